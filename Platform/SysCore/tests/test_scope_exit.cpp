#include <gtest/gtest.h>

#include <string>

#include "KROError.h"
#include "KROScopeExit.h"

namespace {

void Raise(const char* key) { KRO_THROW(new KROInputError(1, key, "ScopeExitTests")); }

// The key of the error a call raises, or "" when it returns.
template <class F>
std::string RaisedKey(F f) {
  std::string key;
  KRO_TRY { f(); }
  KRO_CATCH(KROError, e) { key = e->GetMsgId(); }
  KRO_ENDTRY
  return key;
}

TEST(ScopeExit, RunsOnceOnEveryWayOutInReverseOrder) {
  std::string log;
  auto body = [&](int way) {
    KROScopeExit first([&] { log += "a"; });
    KROScopeExit second([&] { log += "b"; });
    if (way == 0) return;
    if (way == 1) Raise("Way");
    for (int i = 0; i < 3; ++i) {
      KROScopeExit inLoop([&] { log += "l"; });
      if (i == 1) break;
    }
  };
  body(0);
  EXPECT_EQ(log, "ba");
  log.clear();
  EXPECT_EQ(RaisedKey([&] { body(1); }), "Way");
  EXPECT_EQ(log, "ba");
  log.clear();
  body(2);
  EXPECT_EQ(log, "llba");
}

TEST(ScopeExit, DismissedGuardUndoesOnlyAFailedStep) {
  std::string list = "kept";
  auto step = [&](bool fail) {
    const size_t before = list.size();
    KROScopeExit undo([&] { list.resize(before); });
    list += "+new";
    if (fail) Raise("Step");
    EXPECT_TRUE(undo.Armed());
    undo.Dismiss();
    EXPECT_FALSE(undo.Armed());
  };
  EXPECT_EQ(RaisedKey([&] { step(true); }), "Step");
  EXPECT_EQ(list, "kept");
  step(false);
  EXPECT_EQ(list, "kept+new");
}

TEST(ScopeExit, CleanupErrorGoesOnOnlyWhenNoErrorUnwinds) {
  // On a normal exit the clean-up's error reaches the caller.
  EXPECT_EQ(RaisedKey([] { KROScopeExit g([] { Raise("Cleanup"); }); }), "Cleanup");
  // While an error unwinds, the clean-up still runs and the first error wins.
  bool ran = false;
  EXPECT_EQ(RaisedKey([&] {
              KROScopeExit g([&] {
                ran = true;
                Raise("Cleanup");
              });
              Raise("First");
            }),
            "First");
  EXPECT_TRUE(ran);
  // A guard made inside a handler (an error already being handled) still
  // lets its clean-up's error go on when its own scope ends normally.
  std::string seen;
  KRO_TRY { Raise("Outer"); }
  KRO_CATCH(KROError, e) {
    seen = RaisedKey([] { KROScopeExit g([] { Raise("Inner"); }); });
    e->Flush();
  }
  KRO_ENDTRY
  EXPECT_EQ(seen, "Inner");
}

}  // namespace
