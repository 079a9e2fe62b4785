/*
 * Exercises the library's error classes without any operator: how an error is built, raised,
 * caught, cloned, assigned, described by its metaobject and turned into message text. A table of
 * class descriptions with maker functions drives the tests that treat the classes alike, while the
 * others build their errors directly. Errors are reference counted, so a test that has caught one
 * gives its reference back with Release, and one that was built but not raised is discarded with
 * Flush. Expected numbers, keys and texts come from the static error tables and the message
 * catalog, so a change there has to be matched here.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "KROMsgCatalog.h"
#include "KROTopOpErrors.h"

namespace {

// Raises the error and answers it caught, with one reference for the caller.
KROError* RaiseAndCatch(KROError* error) {
  // Stays null if the handler is not entered, which the callers check for before they use the
  // result.
  KROError* caught = nullptr;
  KRO_TRY { KRO_THROW(error); }
  KRO_CATCH(KROError, e) {
    // This reference belongs to the caller, who gives it back with Release. The pointer is used
    // after the handler has ended, when the handler's own hold on the error can no longer be
    // counted on.
    e->AddRef();
    caught = e;
  }
  KRO_ENDTRY
  return caught;
}

// Holding the constructor call behind a common signature lets one loop run the same checks over
// classes with different constructors and bases.
struct ClassCase {
  const char* name;
  const char* base;
  // Zero stands for a class without a table; GetErrorTable must then hand back a null pointer.
  unsigned int tableLength;
  // The arguments are number, message key and catalog name. Swapping the last two would still
  // compile, as both are plain strings.
  std::function<KROError*(unsigned int, const char*, const char*)> make;
};

// The base has to be the direct parent, because it is compared with the metaobject's GetBase; a
// remoter ancestor would satisfy IsAKindOf but fail there. KROOperatorError counts one record
// although that record is blank, so its table pointer must not be null.
const ClassCase kClasses[] = {
    {"KROTopOpInError", "KROInputError", 0,
     [](unsigned int n, const char* k, const char* c) { return new KROTopOpInError(n, k, c); }},
    {"KROTopOpIntError", "KROInternalError", 0,
     [](unsigned int n, const char* k, const char* c) { return new KROTopOpIntError(n, k, c); }},
    {"TopologicalOperatorsInputError", "KROInputError", 9,
     [](unsigned int n, const char* k, const char* c) { return new TopologicalOperatorsInputError(n, k, c); }},
    {"TopologicalOperatorsInternalError", "KROInternalError", 51,
     [](unsigned int n, const char* k, const char* c) { return new TopologicalOperatorsInternalError(n, k, c); }},
    {"KROOperatorError", "KROInternalError", 1,
     [](unsigned int n, const char* k, const char* c) { return new KROOperatorError(n, k, c); }},
};

TEST(TopOpErrorClasses, EachRaisesWithItsCatalogKeyNumberAndMetaobject) {
  for (const ClassCase& c : kClasses) {
    SCOPED_TRACE(c.name);
    // The number 23 lies outside the older tables, which start at 0x20001, so this also shows that
    // a number without a record is stored as given.
    KROError* e = RaiseAndCatch(c.make(23, "TopOpIntRibbonInternalError", "BrepOps"));
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->IsA(), c.name);
    EXPECT_TRUE(e->IsAKindOf(c.base));
    EXPECT_TRUE(e->IsAKindOf("KROError"));
    EXPECT_STREQ(e->GetCatalogName(), "BrepOps");
    EXPECT_STREQ(e->GetMsgId(), "TopOpIntRibbonInternalError");
    EXPECT_EQ(e->GetId(), 23);
    // The recorded path may have directories in front that depend on the build, so the name is
    // searched for within it. It is this file's name because KRO_THROW is written in
    // RaiseAndCatch.
    EXPECT_NE(std::string(e->GetFileName()).find("test_error_classes.cpp"), std::string::npos);

    const KROMetaClass* meta = e->GetMetaObject();
    EXPECT_STREQ(meta->ClassName(), c.name);
    EXPECT_EQ(meta->GetKind(), 1);
    EXPECT_STREQ(meta->GetBase()->ClassName(), c.base);
    EXPECT_STREQ(meta->GetLateType(), "KRONull");
    EXPECT_STREQ(meta->GetFramework(), "TopologicalOperators");
    EXPECT_EQ(meta->CreateItself(), nullptr);
    // This compares pointers: the lookup by name has to answer the same metaobject that the
    // instance carries, not an equal one.
    EXPECT_EQ(KROMetaClass::Find(c.name), meta);

    // Starting at -1 tells a true count of 0 from a call that left the argument untouched.
    int count = -1;
    const KROErrDsc* table = nullptr;
    e->GetErrorTable(count, table);
    EXPECT_EQ(count, static_cast<int>(c.tableLength));
    // Both sides are truth values, so one line serves both sorts of class: length 0 demands a null
    // table, and 1, 9 or 51 demands a real one.
    EXPECT_EQ(table == nullptr, c.tableLength == 0);
    e->Release();
  }
}

// The older and the newer input classes are siblings under KROInputError. Code that tests for one
// of them does not recognise the other and has to ask for the common base to get both.
TEST(TopOpErrorClasses, KindsAnswerAlongTheirOwnChainOnly) {
  KROError* oldInput = new TopologicalOperatorsInputError(0x20001u);
  KROError* newInput = new KROTopOpInError(0u);
  KROError* newInternal = new KROTopOpIntError(0u);
  KROError* oldInternal = new TopologicalOperatorsInternalError(0x20001u);
  KROError* withGeometry = new KROOperatorError();
  EXPECT_TRUE(oldInput->IsAKindOf("KROInputError"));
  EXPECT_TRUE(newInput->IsAKindOf("KROInputError"));
  EXPECT_FALSE(oldInput->IsAKindOf("KROTopOpInError"));
  EXPECT_FALSE(newInput->IsAKindOf("TopologicalOperatorsInputError"));
  for (KROError* e : {newInternal, oldInternal, withGeometry}) {
    EXPECT_TRUE(e->IsAKindOf("KROInternalError")) << e->IsA();
    EXPECT_FALSE(e->IsAKindOf("KROInputError")) << e->IsA();
  }
  EXPECT_FALSE(withGeometry->IsAKindOf("KROTopOpIntError"));
  // None of these errors was raised, so no handler takes care of them and they are discarded by
  // hand.
  for (KROError* e : {oldInput, newInput, newInternal, oldInternal, withGeometry}) e->Flush();
}

// The older tables hold their records in number order without gaps.
TEST(TopOpErrorClasses, OlderTablesAreNumberedInOrder) {
  struct TableCase {
    const char* name;
    const KROErrDsc* table;
    unsigned int length;
    const char* firstKey;
    const char* lastKey;
  };
  const TableCase cases[] = {
      {"input", TopologicalOperatorsInputError::errorTable, TopologicalOperatorsInputError::errorTableLength,
       "InvalidGeometry", "ShellIn002InvalidOpdDim"},
      {"internal", TopologicalOperatorsInternalError::errorTable,
       TopologicalOperatorsInternalError::errorTableLength, "BadGeometry", "DisconnectDataStructureMissing"},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.table, nullptr);
    for (unsigned int i = 0; i < c.length; ++i) {
      // The index is the number less 0x20001. With 9 input records the last is 0x20001 + 8 =
      // 0x20009, and with 51 internal ones it is 0x20001 + 0x32 = 0x20033.
      EXPECT_EQ(c.table[i].number, static_cast<int>(0x20001 + i));
      ASSERT_NE(c.table[i].key, nullptr);
      // The text goes into a std::string below, which must not be built from a null pointer, so a
      // failure has to end the test here.
      ASSERT_NE(c.table[i].text, nullptr);
      ASSERT_NE(c.table[i].advice, nullptr);
      EXPECT_GT(std::string(c.table[i].text).size(), 0u);
    }
    EXPECT_STREQ(c.table[0].key, c.firstKey);
    EXPECT_STREQ(c.table[c.length - 1].key, c.lastKey);
  }
  // Index 0x22 is number 0x20001 + 0x22 = 0x20023, where the converter's result changes from
  // TopOpIntAllTopo to TopOpIntShell.
  EXPECT_EQ(TopologicalOperatorsInternalError::errorTable[0x22].number, 0x20023);
  EXPECT_STREQ(TopologicalOperatorsInternalError::errorTable[0x22].key, "ShellInt101NonConnectedBody");
  EXPECT_STREQ(TopologicalOperatorsInputError::errorTable[6].advice, "Illegal attempt to handle a non-manifold body.");

  // Unlike the records of the two older tables, this one has null strings, so a reader of the
  // table must check them before use.
  const KROErrDsc& zero = KROOperatorError::errorTable[0];
  EXPECT_EQ(zero.number, 0);
  EXPECT_EQ(zero.key, nullptr);
  EXPECT_EQ(zero.text, nullptr);
  EXPECT_EQ(zero.advice, nullptr);
  EXPECT_EQ(KROTopOpInError::errorTableLength, 0u);
  EXPECT_EQ(KROTopOpIntError::errorTableLength, 0u);
}

// A clone takes over number, key, catalog and parameters but starts its own life: not thrown and
// with a single reference, although the original has been raised and caught.
TEST(TopOpErrorClasses, CloneAndCopyKeepThePlatformPartOnly) {
  for (const ClassCase& c : kClasses) {
    SCOPED_TRACE(c.name);
    // The lambda is called on the spot, so both parameters are in place before the error is raised
    // and cloned.
    KROError* raised = RaiseAndCatch([&] {
      KROError* e = c.make(42, "TopOpIntExtrudeEmptyWire", "BrepOps");
      e->AddNLSParameter("first");
      e->AddNLSParameter("second");
      return e;
    }());
    ASSERT_NE(raised, nullptr);
    KROError* clone = raised->CloneSelf();
    EXPECT_STREQ(clone->IsA(), c.name);
    EXPECT_EQ(clone->GetId(), 42);
    EXPECT_STREQ(clone->GetMsgId(), "TopOpIntExtrudeEmptyWire");
    EXPECT_STREQ(clone->GetCatalogName(), "BrepOps");
    ASSERT_EQ(clone->GetNLSParameterCount(), 2);
    // Parameters are counted from 1, so position 2 is the last of two.
    EXPECT_STREQ(clone->GetNLSParameter(2), "second");
    EXPECT_EQ(clone->WasThrown(), 0);
    EXPECT_EQ(clone->GetRefCount(), 1u);
    raised->Release();
    clone->Flush();
  }
}

// The target starts with another key, another catalog and two parameters, so a merge would show:
// the result must hold the single parameter "p", not three.
TEST(TopOpErrorClasses, AssignmentCopiesTheErrorDataButNotItsRaisedState) {
  KROTopOpIntError* source = new KROTopOpIntError(13u, "TopOpIntShell", "BrepOps");
  source->AddNLSParameter("p");
  // Setup gives the source a position without raising it, so that the copying of file and line can
  // be checked.
  source->Setup("here.cpp", 12);
  KROTopOpIntError* target = new KROTopOpIntError("Other", "Elsewhere");
  target->AddNLSParameter("a");
  target->AddNLSParameter("b");
  *target = *source;
  EXPECT_EQ(target->GetId(), 13);
  EXPECT_STREQ(target->GetMsgId(), "TopOpIntShell");
  EXPECT_STREQ(target->GetCatalogName(), "BrepOps");
  ASSERT_EQ(target->GetNLSParameterCount(), 1);
  EXPECT_STREQ(target->GetNLSParameter(1), "p");
  EXPECT_STREQ(target->GetFileName(), "here.cpp");
  EXPECT_EQ(target->GetLine(), 12);
  EXPECT_EQ(target->GetRefCount(), 1u);
  EXPECT_EQ(target->WasThrown(), 0);
  source->Flush();
  target->Flush();
}

// The shorter constructors leave defaults behind: a number alone gives an empty key, not a null
// one, and a key with its catalog gives number 0.
TEST(TopOpErrorClasses, ConstructorShapesSetupAndSelf) {
  KROTopOpInError* byNumber = new KROTopOpInError(7u);
  EXPECT_EQ(byNumber->GetId(), 7);
  EXPECT_STREQ(byNumber->GetMsgId(), "");
  KROTopOpIntError* byKey = new KROTopOpIntError("TopOpIntAllGeo", "BrepOps");
  EXPECT_EQ(byKey->GetId(), 0);
  EXPECT_STREQ(byKey->GetMsgId(), "TopOpIntAllGeo");
  TopologicalOperatorsInternalError* old = new TopologicalOperatorsInternalError(0x20027u);
  EXPECT_EQ(old->GetId(), 0x20027);
  KROOperatorError* plain = new KROOperatorError();
  EXPECT_EQ(plain->GetId(), 0);

  // Setup records the position and answers the error itself, typed.
  TopologicalOperatorsInternalError* same = old->Setup("file.cpp", 77);
  EXPECT_EQ(same, old);
  EXPECT_EQ(old->Self(), old);
  EXPECT_STREQ(old->GetFileName(), "file.cpp");
  EXPECT_EQ(old->GetLine(), 77);

  // An error carrying no geometry leaves the lists as they are.
  KROListPtrKROGeometry first;
  KROListPtrKROGeometry second;
  // The address merely supplies a value that is easy to recognise; the test compares it and does
  // not dereference it.
  KROGeometry* marker = reinterpret_cast<KROGeometry*>(&first);
  second.Append(marker);
  // One list goes in empty and the other filled, so both an unwanted append and an unwanted
  // clearing would be noticed.
  plain->GetGeometry(first, second);
  EXPECT_EQ(first.Size(), 0);
  ASSERT_EQ(second.Size(), 1);
  EXPECT_EQ(second[1], marker);

  // The four pointers have different static types, from which a bare braced list could not deduce
  // its element type, so it is spelled out.
  for (KROError* e : std::initializer_list<KROError*>{byNumber, byKey, old, plain}) e->Flush();
}

// Messages come from the library's catalog for the new-style keys, and from
// the class's own table for the older numbered errors.
TEST(TopOpErrorClasses, MessagesComeFromTheCatalogOrTheOlderTables) {
  KROTopOpInError* dimension = new KROTopOpInError(7u, "TopOpInInvalidDimension", KRO_BREPOPS_CATALOG);
  // The parameter is filled into the catalog text, where it appears as "dimension 1 / 2".
  dimension->AddNLSParameter("1 / 2");
  EXPECT_EQ(dimension->GetMessageText(), "A domain of the body has the wrong dimension: dimension 1 / 2 is expected.");
  dimension->Flush();

  // Every key the converter produces has a text of its own.
  const char* const keys[] = {"TopOpInNull", "TopOpInNullProfileBody", "TopOpInInvalidProfileBody",
                              "TopOpInNullCenterBody", "TopOpInInvalidCenterDimension", "TopOpInNonManifold",
                              "TopOpInInvalidShellOperand", "TopOpIntAllTopo", "TopOpIntShell",
                              "TopOpIntDisconnect", "TopOpIntAllGeo", "TopOpIntMath"};
  for (const char* key : keys) {
    // Declared inside the loop, so that a text left over from the previous key cannot pass for
    // this one's.
    std::string text;
    EXPECT_EQ(KROMsgCatalog::GetMessage("BrepOps", key, text), 1) << key;
    EXPECT_FALSE(text.empty()) << key;
  }

  // The number alone leads to the text: 0x20027 is index 0x26 of the internal table, and 0x20004
  // below is index 3 of the input table.
  KROError* oldInternal = new TopologicalOperatorsInternalError(0x20027u);
  EXPECT_EQ(oldInternal->GetMessageText(), "Disconnect Internal Error.");
  oldInternal->Flush();
  KROError* oldInput = new TopologicalOperatorsInputError(0x20004u);
  EXPECT_EQ(oldInput->GetMessageText(), "Volume are not accepted.");
  oldInput->Flush();
}

}  // namespace

// The static identifier and name of each class are its own, as its
// metaobject answers them, and differ from its base's.
TEST(TopOpErrorClasses, StaticIdentifierAndNameAreTheClassesOwn) {
  struct IdCase {
    const char* name;
    const KROGUID& (*id)();
    const char* (*className)();
    // Catches a class that merely inherits ClassId: its identifier would then be the base's and
    // the two would compare equal.
    const KROGUID& (*baseId)();
  } cases[] = {
      {"KROTopOpInError", &KROTopOpInError::ClassId, &KROTopOpInError::ClassName, &KROInputError::ClassId},
      {"KROTopOpIntError", &KROTopOpIntError::ClassId, &KROTopOpIntError::ClassName, &KROInternalError::ClassId},
      {"TopologicalOperatorsInputError", &TopologicalOperatorsInputError::ClassId,
       &TopologicalOperatorsInputError::ClassName, &KROInputError::ClassId},
      {"TopologicalOperatorsInternalError", &TopologicalOperatorsInternalError::ClassId,
       &TopologicalOperatorsInternalError::ClassName, &KROInternalError::ClassId},
      {"KROOperatorError", &KROOperatorError::ClassId, &KROOperatorError::ClassName, &KROInternalError::ClassId},
  };
  for (const IdCase& c : cases) {
    SCOPED_TRACE(c.name);
    const KROMetaClass* meta = KROMetaClass::Find(c.name);
    ASSERT_NE(meta, nullptr);
    EXPECT_TRUE(c.id() == meta->ClassId());
    EXPECT_FALSE(c.id() == c.baseId());
    EXPECT_FALSE(c.id() == KROBaseUnknown::ClassId());
    EXPECT_STREQ(c.className(), c.name);
  }
}
