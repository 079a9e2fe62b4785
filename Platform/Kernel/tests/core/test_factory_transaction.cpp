/*
 * Checks that a transaction over a geometry factory undoes a step's creations unless it is
 * committed, and that a forced creation failure leaves the factory unchanged. The main test runs a
 * table of steps, each on a fresh factory with the same older objects: it records tags, use counts
 * and contents, runs the step inside a transaction, lets the scope end, then compares. The other
 * tests cover nested transactions, a null factory and the failure hook.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KROCartesianPoint.h"
#include "KROCubeFixture.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFactoryFailure.h"
#include "KROFactoryTransaction.h"
#include "KROGeoFactory.h"
#include "KROKernelErrors.h"
#include "KROLine.h"
#include "KROMacroPoint.h"
#include "KROMathPoint.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPointOnCurve.h"
#include "KROSurParam.h"
#include "KROWire.h"

namespace {

// Closes the factory at scope end. Declare it before any transaction on it: locals are destroyed
// in reverse order, so the transaction ends while the factory is still open.
struct FactoryHolder {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  ~FactoryHolder() { PLXCloseRootContainer(f); }
};

// Objects a step finds in place: a plane nothing uses, a line, a macro point
// holding a point on the line.
struct Inputs {
  KROPlane* plane;
  KROLine* line;
  KROMacroPoint* macro;
  KROBody* body;
};

Inputs MakeInputs(KROGeoFactory* f) {
  Inputs in;
  in.plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0), KROMathPoint(0, 1, 0));
  in.line = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0));
  in.macro = f->CreateMacroPoint(f->CreateCartesianPoint(KROMathPoint(0, 0, 0)));
  in.body = f->CreateBody();
  return in;
}

// A pcurve on the input plane and an edge curve merging it with the input
// line: removing them must not take the plane or the line with them.
void MakeCurvesOnInputs(KROGeoFactory* f, const Inputs& in) {
  // This pcurve and the merged curve below are the two new objects behind the count of 2 in the
  // committed case and in the nested test's first rollback.
  KROPCurve* p = f->CreatePLine(KROSurParam(0, 0), KROSurParam(1, 0), in.plane);
  KROCurve* members[2] = {in.line, p};
  f->CreateMergedCurve(2, members, nullptr, 0.0);
}

struct Case {
  const char* name;
  std::function<void(KROGeoFactory*, const Inputs&)> step;
  bool commit;
  int kept;  // new objects left after the transaction ends
};

}  // namespace

TEST(FactoryTransaction, RemovesWhatTheStepMadeUnlessCommittedAndKeepsEverythingOlder) {
  const Case cases[] = {
      {"nothing made", [](KROGeoFactory*, const Inputs&) {}, false, 0},
      {"curves on the inputs", MakeCurvesOnInputs, false, 0},
      {"curves on the inputs, committed", MakeCurvesOnInputs, true, 2},
      {"a whole body",
       [](KROGeoFactory* f, const Inputs&) { kro_fixtures::BuildCube(f); }, false, 0},
      {"a new object in explicit mode",
       [](KROGeoFactory* f, const Inputs& in) {
         // Explicit mode must not shield a new object from the rollback.
         f->CreatePointOnCurve(in.line, KROCrvParam(0.5, in.line))->SetMode(1);
       },
       false, 0},
      {"a domain added to an input body",
       [](KROGeoFactory* f, const Inputs& in) {
         KROBody* body = in.body;
         KRODomain* wire = body->CreateWire();
         // The body is older than the transaction and must survive, but without this wire: the
         // domain count is compared afterwards.
         body->AddDomain(wire);
         KROEdge* e = body->CreateEdge();
         e->SetCurve(f->CreateEdgeCurve(in.line), 1);
         wire->AddCell(e, 1);
       },
       false, 0},
      {"a body, then a raise",
       [](KROGeoFactory* f, const Inputs& in) {
         kro_fixtures::BuildCube(f);
         MakeCurvesOnInputs(f, in);
         // The raise comes after both groups of objects exist, so the rollback has a full step to
         // undo.
         KRORaiseGeoObInt("GeoObIntTest", "step failed");
       },
       false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FactoryHolder h;
    const Inputs in = MakeInputs(h.f);
    const std::vector<int32_t> before = KROFactoryLiveTags(h.f);
    const int usesBefore[3] = {in.plane->GetUseCount(), in.line->GetUseCount(), in.macro->GetUseCount()};
    const int pointsBefore = in.macro->GetNbPoints(), domainsBefore = in.body->GetNbDomains();
    {
      KROFactoryTransaction txn(h.f);
      EXPECT_EQ(txn.GetMark(), h.f->GetLastTag());
      // The catch sits inside the transaction's scope, so a raise skips Commit and the transaction
      // then ends normally, not during unwinding.
      try {
        c.step(h.f, in);
        if (c.commit) txn.Commit();
      } catch (const KROErrorThrow&) {
      }
    }
    const std::vector<int32_t> after = KROFactoryLiveTags(h.f);
    // Stops the test here if older objects were lost, as the prefix comparison below would
    // otherwise run past the end of the vector.
    ASSERT_GE(after.size(), before.size());
    EXPECT_EQ(std::vector<int32_t>(after.begin(), after.begin() + before.size()), before);
    EXPECT_EQ(static_cast<int>(after.size() - before.size()), c.kept);
    // The inputs are as they were: alive, in their own mode, used as before
    // (the new objects that remain use none of the plane and line).
    for (KROGeometry* g : {static_cast<KROGeometry*>(in.plane), static_cast<KROGeometry*>(in.line),
                           static_cast<KROGeometry*>(in.macro), static_cast<KROGeometry*>(in.body)}) {
      EXPECT_EQ(h.f->IsValidObject(g), 1);
      EXPECT_EQ(g->GetMode(), 0);
    }
    // Compared only for undone steps: the committed one leaves a pcurve on the plane and a merged
    // curve over the line.
    if (!c.commit) {
      EXPECT_EQ(in.plane->GetUseCount(), usesBefore[0]);
      EXPECT_EQ(in.line->GetUseCount(), usesBefore[1]);
      EXPECT_EQ(in.macro->GetNbPoints(), pointsBefore);
      EXPECT_EQ(in.body->GetNbDomains(), domainsBefore);
    }
  }
}

TEST(FactoryTransaction, InputsAlreadyExplicitStaySoAndNestedStepsUndoOnlyTheirOwn) {
  FactoryHolder h;
  const Inputs in = MakeInputs(h.f);
  // Set before either transaction starts, so a rollback must not put the plane back to mode 0.
  in.plane->SetMode(1);
  KROFactoryTransaction outer(h.f);
  KROLine* kept = h.f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 1));
  {
    KROFactoryTransaction inner(h.f);
    MakeCurvesOnInputs(h.f, in);
    EXPECT_EQ(inner.RollBack(), 2);
    EXPECT_EQ(inner.RollBack(), 0);
    // Made after the explicit rollbacks, yet still covered: the inner destructor has to remove it.
    h.f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(0, 1, 1));
  }
  EXPECT_EQ(in.plane->GetMode(), 1);
  EXPECT_EQ(h.f->IsValidObject(kept), 1);
  // This also needs the last tag not to step back after a removal: if it fell to the tag of the
  // kept line, the lookup would find that line.
  EXPECT_EQ(h.f->GetObjectByTag(h.f->GetLastTag()), nullptr);  // the inner step's last line went
  outer.Commit();
  EXPECT_TRUE(outer.Committed());
}

TEST(FactoryTransaction, NullFactoryDoesNothing) {
  KROFactoryTransaction txn(nullptr);
  EXPECT_EQ(txn.GetMark(), 0);
  EXPECT_EQ(txn.RollBack(), 0);
}

TEST(FactoryFailureHook, RaisesOnceAtTheNthCreationBeforeMakingIt) {
  FactoryHolder h;
  // With 3, the first two lines below are made and the third creation raises.
  KROFactoryRaiseAtCreation(h.f, 3);
  h.f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0));
  h.f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(0, 1, 0));
  const int32_t last = h.f->GetLastTag();
  std::string key;
  KRO_TRY { h.f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 1)); }
  KRO_CATCH(KROGeoObIntError, e) { key = e->GetMsgId(); }
  KRO_ENDTRY
  EXPECT_EQ(key, "GeoObIntForcedFailure");
  // An unchanged last tag shows the failed creation did not even use up a tag.
  EXPECT_EQ(h.f->GetLastTag(), last);
  EXPECT_EQ(h.f->GetNbObjects(), 2);
  h.f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 1));  // once only
  EXPECT_EQ(h.f->GetNbObjects(), 3);
}
