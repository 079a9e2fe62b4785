// A removed object's address is never handed out again while its factory is
// open, and every check of an object argument is a lookup of its address.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "KROCartesianPoint.h"
#include "KROFactoryCloseFollower.h"
#include "KROGeoFactory.h"
#include "KROKernelErrors.h"
#include "KROLine.h"
#include "KROMacroPoint.h"
#include "KROMathPoint.h"
#include "KROObjectArgument.h"

namespace {

std::string GeoInKey(const std::function<void()>& call) {
  std::string key;
  KRO_TRY { call(); }
  KRO_CATCH(KROGeoObInError, e) { key = e->GetMsgId(); }
  KRO_ENDTRY
  return key;
}

struct Factory {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  ~Factory() { PLXCloseRootContainer(f); }
};

KROGeometry* MakeLine(KROGeoFactory* f, int i) {
  return f->CreateLine(KROMathPoint(i, 0, 0), KROMathPoint(i, 1, 0));
}
KROGeometry* MakePoint(KROGeoFactory* f, int i) { return f->CreateCartesianPoint(KROMathPoint(i, 2, 3)); }

}  // namespace

// Remove one object, make a thousand of its kind, then hand the stale
// pointer to every check the factory makes.
TEST(StaleObjects, ARemovedAddressIsNeverReusedAndEveryCheckRefusesIt) {
  struct Case {
    const char* name;
    std::function<KROGeometry*(KROGeoFactory*, int)> make;
    std::function<void(KROGeoFactory*, KROGeometry*, KROMacroPoint*)> use;
  } cases[] = {
      {"argument check", MakeLine, [](KROGeoFactory*, KROGeometry* g, KROMacroPoint*) { KROCheckObjectArgument(g, "line"); }},
      {"edge curve on the line", MakeLine,
       [](KROGeoFactory* f, KROGeometry* g, KROMacroPoint*) { f->CreateEdgeCurve(static_cast<KROLine*>(g)); }},
      {"macro point of the point", MakePoint,
       [](KROGeoFactory* f, KROGeometry* g, KROMacroPoint*) { f->CreateMacroPoint(static_cast<KROPoint*>(g)); }},
      {"point added to a macro point", MakePoint,
       [](KROGeoFactory*, KROGeometry* g, KROMacroPoint* m) { m->AddPoint(static_cast<KROPoint*>(g)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Factory h;
    KROGeometry* stale = c.make(h.f, 0);
    ASSERT_EQ(h.f->Remove(stale, 0), 1);
    std::vector<KROGeometry*> made;
    for (int i = 1; i <= 1000; ++i) made.push_back(c.make(h.f, i));
    const std::set<KROGeometry*> addresses(made.begin(), made.end());
    EXPECT_EQ(addresses.count(stale), 0u);
    KROMacroPoint* holder = h.f->CreateMacroPoint();
    const int before = h.f->GetNbObjects();
    EXPECT_EQ(GeoInKey([&] { c.use(h.f, stale, holder); }), "GeoObInRemoved");
    EXPECT_EQ(holder->GetNbRepresentations(), 0);
    EXPECT_EQ(h.f->IsValidObject(stale), 0);
    EXPECT_EQ(h.f->Remove(stale, 0), 0);  // already gone: nothing else goes
    EXPECT_EQ(h.f->GetNbObjects(), before);
    for (KROGeometry* g : made) ASSERT_EQ(h.f->IsValidObject(g), 1);
  }
}

TEST(StaleObjects, AnAddressNoFactoryMadeIsForeignWithoutBeingRead) {
  Factory h, other;
  KROGeometry* theirs = MakeLine(other.f, 0);
  // Not an object at all: the check must not read it.
  alignas(16) unsigned char junk[64] = {};
  KROGeometry* never = reinterpret_cast<KROGeometry*>(junk);
  EXPECT_EQ(GeoInKey([&] { KROCheckObjectArgument(never, "object"); }), "GeoObInForeign");
  EXPECT_EQ(GeoInKey([&] { h.f->CreateEdgeCurve(reinterpret_cast<KROCurve*>(junk)); }), "GeoObInForeign");
  EXPECT_EQ(h.f->IsValidObject(never), 0);
  EXPECT_EQ(GeoInKey([&] { KROCheckObjectArgument(theirs, "line", h.f); }), "GeoObInForeign");
  EXPECT_EQ(GeoInKey([&] { KROCheckObjectArgument(nullptr, "line"); }), "GeoObInNull");
  KROCheckObjectArgument(theirs, "line");  // any open factory's live object passes
  KROCheckObjectArgument(theirs, "line", other.f);
}

// A factory's own methods make the same check with the factory itself as
// the one the argument must belong to: another open factory's live object
// is refused there, though it passes the check for any factory, and the
// text names the argument.
TEST(StaleObjects, AFactoryRefusesAnotherFactorysLiveObjectNamingTheArgument) {
  Factory h, other;
  KROGeometry* mine = MakeLine(h.f, 0);
  KROGeometry* theirs = MakeLine(other.f, 0);
  auto refusal = [](const std::function<void()>& call) {
    std::string text;
    KRO_TRY { call(); }
    KRO_CATCH(KROGeoObInError, e) {
      text = std::string(e->GetMsgId()) + ": " + (e->GetNLSParameter(1) ? e->GetNLSParameter(1) : "");
    }
    KRO_ENDTRY
    return text;
  };
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* expected;  // empty: accepted
  } cases[] = {
      {"own line to its factory", [&] { h.f->CreateEdgeCurve(static_cast<KROLine*>(mine)); }, ""},
      {"other line to its factory", [&] { other.f->CreateEdgeCurve(static_cast<KROLine*>(theirs)); }, ""},
      {"other line to this factory", [&] { h.f->CreateEdgeCurve(static_cast<KROLine*>(theirs)); },
       "GeoObInForeign"},
      {"own line to the other factory", [&] { other.f->CreateEdgeCurve(static_cast<KROLine*>(mine)); },
       "GeoObInForeign"},
      {"checked against this factory", [&] { KROCheckObjectArgument(theirs, "the line", h.f); },
       "GeoObInForeign: the line belongs to another factory"},
      {"null", [&] { KROCheckObjectArgument(nullptr, "the line", h.f); }, "GeoObInNull: the line is null"},
      {"null, unnamed", [&] { KROCheckObjectArgument(nullptr, nullptr); }, "GeoObInNull: the object is null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string got = refusal(c.call);
    if (!*c.expected) {
      EXPECT_EQ(got, "");
    } else {
      EXPECT_EQ(got.compare(0, std::string(c.expected).size(), c.expected), 0) << got;
      if (std::string(c.expected) == "GeoObInForeign") {
        EXPECT_NE(got.find("belongs to another factory"), std::string::npos) << got;
      }
    }
  }
  EXPECT_EQ(h.f->IsValidObject(mine), 1);
  EXPECT_EQ(other.f->IsValidObject(theirs), 1);
}

TEST(StaleObjects, ReclaimFreesOnlyTombstonesNothingHolds) {
  Factory h;
  KROGeometry* free1 = MakeLine(h.f, 1);
  KROGeometry* held = MakeLine(h.f, 2);
  KROGeometry* live = MakeLine(h.f, 3);
  h.f->Remove(free1, 0);
  h.f->Remove(held, 0);
  held->AddRef();  // a reference from outside keeps the tombstone readable
  EXPECT_EQ(h.f->ReclaimRemoved(), 1);
  EXPECT_EQ(held->IsValid(), 0);
  EXPECT_EQ(GeoInKey([&] { KROCheckObjectArgument(held, "line"); }), "GeoObInRemoved");
  EXPECT_EQ(h.f->IsValidObject(live), 1);
  EXPECT_EQ(h.f->GetNbObjects(), 1);
  held->Release();
  EXPECT_EQ(h.f->ReclaimRemoved(), 1);
  EXPECT_EQ(h.f->ReclaimRemoved(), 0);
}

// Services keeping data by tag outside the kernel hear of every reclaim, of
// the factory and of its implicit factory, after the tombstones went: the
// removed objects' tags answer nothing any more, the live ones still do.
// A follower added twice is called once; once removed, it is not called.
namespace {
struct Heard {
  const KROGeoFactory* factory;
  bool removedGone, liveKept;
};
std::vector<Heard> heard;
int32_t removedTag = 0, liveTag = 0;
void Listen(const KROGeoFactory* f) {
  heard.push_back({f, f->GetObjectByTag(removedTag) == nullptr, liveTag == 0 || f->GetObjectByTag(liveTag) != nullptr});
}
}  // namespace

TEST(StaleObjects, ReclaimFollowersHearEachReclaimOfTheFactoryAndItsImplicitOne) {
  Factory h;
  KROGeoFactory* scratch = h.f->GetImplicitFactory();
  KROGeometry* gone = MakeLine(h.f, 1);
  KROGeometry* live = MakeLine(h.f, 2);
  removedTag = gone->GetPersistentTag();
  liveTag = live->GetPersistentTag();
  h.f->Remove(gone, 0);
  heard.clear();
  KROAddFactoryReclaimFollower(&Listen);
  KROAddFactoryReclaimFollower(&Listen);
  EXPECT_EQ(h.f->ReclaimRemoved(), 1);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].factory, scratch);
  EXPECT_EQ(heard[1].factory, h.f);
  EXPECT_TRUE(heard[1].removedGone);
  EXPECT_TRUE(heard[1].liveKept);
  KRORemoveFactoryReclaimFollower(&Listen);
  h.f->ReclaimRemoved();
  EXPECT_EQ(heard.size(), 2u);
  liveTag = 0;
}

// The registry of addresses grows and shrinks with thousands of objects in
// two factories: after every other object is removed and reclaimed, each
// remaining one is still valid in its own factory and foreign to the other.
TEST(StaleObjects, RegistryKeepsEveryAddressThroughGrowthAndReclaims) {
  Factory a, b;
  std::vector<KROGeometry*> inA, inB;
  for (int i = 0; i < 3000; ++i) {
    inA.push_back(MakePoint(a.f, i));
    inB.push_back(MakeLine(b.f, i));
  }
  std::vector<KROGeometry*> keptA, keptB;
  for (int i = 0; i < 3000; ++i) {
    if (i % 2) {
      a.f->Remove(inA[i], 0);
      b.f->Remove(inB[i], 0);
    } else {
      keptA.push_back(inA[i]);
      keptB.push_back(inB[i]);
    }
  }
  EXPECT_EQ(a.f->ReclaimRemoved(), 1500);
  EXPECT_EQ(b.f->ReclaimRemoved(), 1500);
  for (size_t i = 0; i < keptA.size(); ++i) {
    ASSERT_EQ(a.f->IsValidObject(keptA[i]), 1);
    ASSERT_EQ(b.f->IsValidObject(keptA[i]), 0);
    ASSERT_EQ(b.f->IsValidObject(keptB[i]), 1);
    ASSERT_EQ(a.f->IsValidObject(keptB[i]), 0);
  }
  // New objects after the reclaims are registered as well.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.f->IsValidObject(MakeLine(a.f, i)), 1);
}
