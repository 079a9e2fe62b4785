/*
 * Raises error objects through the KRO_TRY family of macros and checks which handler takes them,
 * how they travel outward and how long they live. What is thrown in C++ terms is a KROErrorThrow
 * carrying the error, so a plain catch can receive what no macro handler matched. Errors are
 * reference counted: a handler that keeps one beyond its block adds a reference, and Flush frees
 * one that was never raised. The last test compares static identifiers and names with the
 * registered metaobjects.
 */
#include <gtest/gtest.h>

#include "KROError.h"

namespace {

KRO_DECLARE_ERROR_CLASS(TestInputError, KROInputError, )
KRO_IMPLEMENT_ERROR_CLASS(TestInputError, KROInputError, "Tests")

void RaiseInput() { KRO_THROW(new TestInputError(7, "TestKey", "TestCatalog")); }

TEST(Errors, CaughtByKindAlongTheClassChain) {
  int which = 0;
  KRO_TRY { RaiseInput(); }
  // Handlers are matched by class, and TestInputError does not derive from KROInternalError, so
  // this one is passed over and the next sets which to 2.
  KRO_CATCH(KROInternalError, e) { which = 1; }
  KRO_AND_CATCH(KROInputError, e) {
    which = 2;
    EXPECT_STREQ(e->IsA(), "TestInputError");
    EXPECT_TRUE(e->IsAKindOf("KROError"));
    EXPECT_TRUE(e->IsAKindOf("KROInputError"));
    EXPECT_FALSE(e->IsAKindOf("KROInternalError"));
    EXPECT_EQ(e->GetId(), 7);
    EXPECT_STREQ(e->GetMsgId(), "TestKey");
    EXPECT_STREQ(e->GetCatalogName(), "TestCatalog");
    e->Flush();
  }
  KRO_ENDTRY
  EXPECT_EQ(which, 2);
}

TEST(Errors, ReRaisedUnchangedThroughNestedBlocksAndKept) {
  KROError* kept = nullptr;
  int line = 0;
  KRO_TRY {
    KRO_TRY {
      line = __LINE__ + 1;
      KRO_THROW(new KROInputError(3, "Inner", "Cat"));
    }
    KRO_CATCH(KROError, e) { e->Throw(nullptr, 0, nullptr); }
    KRO_ENDTRY
  }
  KRO_CATCH(KROInputError, e) {
    EXPECT_EQ(e->GetLine(), line);
    // The position is relative to the source tree, whoever built the library.
    EXPECT_STREQ(e->GetFileName(), "Platform/SysCore/tests/test_errors.cpp");
    // Without this reference the pointer kept for use after the block could outlive the error.
    e->AddRef();
    kept = e;
  }
  KRO_ENDTRY
  ASSERT_NE(kept, nullptr);
  EXPECT_STREQ(kept->GetMsgId(), "Inner");
  // The block has given up its own reference by now, so the one added in the handler is the last
  // and the Release below frees the error.
  EXPECT_EQ(kept->GetRefCount(), 1u);
  kept->Release();
}

TEST(Errors, UnmatchedErrorGoesToTheCallerAndCatchAllTakesAnything) {
  bool outer = false;
  try {
    KRO_TRY { RaiseInput(); }
    KRO_CATCH(KROInternalError, e) { FAIL(); }
    KRO_ENDTRY
  } catch (KROErrorThrow& t) {
    outer = t.Get()->IsAKindOf("TestInputError");
  }
  EXPECT_TRUE(outer);

  bool others = false;
  // An int carries no KROError, so the class handler is skipped and the caught error reads as null
  // in the handler for others.
  KRO_TRY { throw 42; }
  KRO_CATCH(KROError, e) { FAIL(); }
  KRO_AND_CATCH_OTHERS { others = (KRO_CAUGHT_ERROR == nullptr); }
  KRO_ENDTRY
  EXPECT_TRUE(others);

  bool all = false;
  KRO_TRY { RaiseInput(); }
  KRO_CATCH_ALL { all = KRO_CAUGHT_ERROR != nullptr; }
  KRO_ENDTRY
  EXPECT_TRUE(all);
}

TEST(Errors, FlushOfAnUnraisedErrorAndCloneSelf) {
  KROError* e = new TestInputError(9, "K", "C");
  e->AddNLSParameter("p1");
  KROError* c = e->CloneSelf();
  EXPECT_STREQ(c->IsA(), "TestInputError");
  // Parameters are numbered from 1, as in the /p1 of message texts.
  EXPECT_STREQ(c->GetNLSParameter(1), "p1");
  EXPECT_EQ(c->GetId(), 9);
  e->Flush();  // frees it: leak checkers would flag otherwise
  // The clone is an object of its own and outlives the original, so it needs its own Flush.
  c->Flush();
}

}  // namespace

// Every class declared with the class macro answers its own static
// identifier and name, those of its metaobject.
TEST(Errors, EachClassAnswersItsOwnIdentifierAndName) {
  struct Case {
    const char* name;
    const KROGUID& (*id)();
    const char* (*className)();
  } cases[] = {{"KROError", &KROError::ClassId, &KROError::ClassName},
               {"KROInputError", &KROInputError::ClassId, &KROInputError::ClassName},
               {"KROInternalError", &KROInternalError::ClassId, &KROInternalError::ClassName},
               {"KROResourceError", &KROResourceError::ClassId, &KROResourceError::ClassName}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.id() == KROMetaClass::Find(c.name)->ClassId());
    // Static functions are inherited, so a class lacking its own ClassId would silently answer
    // with a base's; this catches the root's.
    EXPECT_FALSE(c.id() == KROBaseUnknown::ClassId());
    EXPECT_STREQ(c.className(), c.name);
  }
  EXPECT_STREQ(KROBaseUnknown::ClassName(), "KROBaseUnknown");
}
