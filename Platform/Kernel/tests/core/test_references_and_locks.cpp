// References taken on geometry from outside the factory, and preservation
// sets that lock objects for the life of a run.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROKernelErrors.h"
#include "KROTestRaised.h"
#include "KROLine.h"
#include "KROMathPoint.h"
#include "KROPLXFormol.h"

namespace {

class References : public ::testing::Test {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001); }
  void TearDown() override {
    if (f) PLXCloseRootContainer(f);
  }
  KROLine* Line(int i) { return f->CreateLine(KROMathPoint(i, 0, 0), KROMathPoint(i, 1, 0)); }
  KROGeoFactory* f = nullptr;
};

// A referenced object survives a conditional removal and the cascade of
// the edge curve that held it; once released it goes with a conditional
// removal. Releasing never removes.
TEST_F(References, KeepAnObjectInUseUntilReleased) {
  KROLine* line = Line(0);
  KROEdgeCurve* ec = f->CreateEdgeCurve(line);
  KROTakeReference(line);
  EXPECT_EQ(line->GetUseCount(), 2);
  EXPECT_EQ(f->Remove(ec, 0), 1);
  EXPECT_EQ(f->IsValidObject(line), 1);
  EXPECT_EQ(f->Remove(line, 1), 0);
  KROReleaseReference(line);
  EXPECT_EQ(line->GetUseCount(), 0);
  EXPECT_EQ(f->IsValidObject(line), 1);
  KROReleaseReference(line);  // none held: nothing happens
  EXPECT_EQ(line->GetUseCount(), 0);
  EXPECT_EQ(f->Remove(line, 1), 1);
  EXPECT_EQ(kro_test_support::RaisedError([&] { KROTakeReference(line); }), "KROGeoObInError:GeoObInRemoved");
}

// A lock holds one reference however often the object is locked, and the
// set lets every lock go when destroyed, latest first.
TEST_F(References, PreservationSetLocksOnceAndReleasesAll) {
  KROLine* a = Line(0);
  KROLine* b = Line(1);
  {
    KROPLXFormol locks;
    EXPECT_EQ(locks.lock(a), 1);
    EXPECT_EQ(locks.lock(a), 0);
    EXPECT_EQ(locks.lock(nullptr), 0);
    EXPECT_EQ(locks.lock(b), 1);
    EXPECT_EQ(locks.GetNbLocked(), 2);
    EXPECT_EQ(locks.IsLocked(a), 1);
    EXPECT_EQ(locks.IsLocked(nullptr), 0);
    EXPECT_EQ(a->GetUseCount(), 1);
    EXPECT_EQ(f->Remove(a, 1), 0);
    // An unconditional removal still goes through; the lock then lets the
    // tombstone go without harm.
    EXPECT_EQ(f->Remove(b, 0), 1);
  }
  EXPECT_EQ(a->GetUseCount(), 0);
  EXPECT_EQ(f->Remove(a, 1), 1);
  EXPECT_EQ(f->ReclaimRemoved(), 2);
}

// A set that outlives its factory does not touch the freed objects.
TEST_F(References, PreservationSetOutlivingItsFactory) {
  KROPLXFormol locks;
  locks.lock(Line(0));
  locks.lock(Line(1));
  PLXCloseRootContainer(f);
  f = nullptr;
  locks.UnlockAll();
  EXPECT_EQ(locks.GetNbLocked(), 0);
}

// Locking a removed object is refused and leaves the set unchanged.
TEST_F(References, LockingARemovedObjectIsRefused) {
  KROPLXFormol locks;
  KROLine* a = Line(0);
  f->Remove(a, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { locks.lock(a); }), "KROGeoObInError:GeoObInRemoved");
  EXPECT_EQ(locks.GetNbLocked(), 0);
  EXPECT_EQ(locks.IsLocked(a), 0);
}

}  // namespace
