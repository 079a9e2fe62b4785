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

TEST(ScopeExit, OnErrorGuardUndoesOnlyAFailedStep) {
  std::string list = "kept";
  // 0: fails, 1: returns early, 2: breaks out of a loop, 3: runs through.
  auto step = [&](int way) {
    const size_t before = list.size();
    KROScopeExit undo(KROOnError, [&] { list.resize(before); });
    list += "+" + std::to_string(way);
    if (way == 0) Raise("Step");
    if (way == 1) return;
    for (int i = 0; i < 2; ++i) {
      KROScopeExit inLoop(KROOnError, [&] { list += "!"; });
      if (way == 2) break;
    }
  };
  EXPECT_EQ(RaisedKey([&] { step(0); }), "Step");
  EXPECT_EQ(list, "kept");
  step(1);
  step(2);
  step(3);
  EXPECT_EQ(list, "kept+1+2+3");
}

TEST(ScopeExit, DismissedGuardRunsNothing) {
  std::string log;
  auto body = [&](bool fail) {
    KROScopeExit g([&] { log += "g"; });
    KROScopeExit e(KROOnError, [&] { log += "e"; });
    EXPECT_TRUE(g.Armed());
    g.Dismiss();
    e.Dismiss();
    EXPECT_FALSE(g.Armed());
    if (fail) Raise("Dismissed");
  };
  body(false);
  EXPECT_EQ(RaisedKey([&] { body(true); }), "Dismissed");
  EXPECT_EQ(log, "");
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
  ran = false;
  EXPECT_EQ(RaisedKey([&] {
              KROScopeExit g(KROOnError, [&] {
                ran = true;
                Raise("Cleanup");
              });
              Raise("First");
            }),
            "First");
  EXPECT_TRUE(ran);
  // Inside a handler (an error caught, not unwinding) a guard's scope that
  // ends normally is a normal exit: its clean-up's error goes on, and an
  // on-error guard does not run.
  std::string seen;
  ran = false;
  KRO_TRY { Raise("Outer"); }
  KRO_CATCH(KROError, e) {
    seen = RaisedKey([] { KROScopeExit g([] { Raise("Inner"); }); });
    { KROScopeExit g(KROOnError, [&] { ran = true; }); }
    e->Flush();
  }
  KRO_ENDTRY
  EXPECT_EQ(seen, "Inner");
  EXPECT_FALSE(ran);
}

}  // namespace
