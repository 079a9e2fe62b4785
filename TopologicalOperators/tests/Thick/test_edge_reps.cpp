// Edge reps of the result: the offset edges the two-surface generator makes
// between the final vertex reps of the box and the cylinder (ends and
// lengths against closed forms), their rings, p-curve reps, the surface
// reps' edge tables and the final vertex reps' incident edge reps; and the
// edge rep's own rules (refused ends, merged p-curves, dangling chains).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KRODebugAttributes.h"
#include "KRODebugThick.h"
#include "KROCrvLimits.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROManThick.h"
#include "KROOffSurAtt.h"
#include "KROMathConstants.h"
#include "KROMathPoint2D.h"
#include "KROPCurve.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidFixtures.h"
#include "KROSurface.h"
#include "KROMathBox.h"
#include "KROTopTools.h"
#include "KROPoint.h"
#include "KROVertex.h"
#include "KROhkAccuPt.h"
#include "KROhkPoint.h"
#include "KROhkMultiNormalPoint.h"
#include "KROhkUniSectorPoint.h"
#include "KROhkBiPoint.h"
#include "KROSharpTriPoint.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkGEdge.h"
#include "KROhkHomEdgGen.h"
#include "KROhkHomEdgIter.h"
#include "KROhkHomotp.h"
#include "KROhkInitEdgCrv.h"
#include "KROhkInitEdgeRep.h"
#include "KROhkSurfRep.h"
#include "KROhkTestPoints.h"
#include "KROhkUtilAttrib.h"
#include "KROhkUtilDump.h"
#include "KROPLXOutput.h"
#include "KROhkUtilOffset.h"
#include "KROhkUtilRun.h"
#include "KROhkVertexRep.h"
#include "KROhkVisualDebug.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::CatchError;
using kro_fixtures::FactoryScope;

namespace {

// A run through the vertex homotopy on a fixture body, every face offset
// by d along its outward normal; or, through the driver, the whole run up
// the stop after the face reps (edge reps made by the driver's edge stage).
struct EdgeRun {
  FactoryScope f;
  KROBody* body;
  KROhkDbgPilot debug{1, 0};
  KROhkContext context;
  KROManThick driver;
  kro_fixtures::CaughtError driverError;
  // Without the edges' initial edge-curve objects (`edgeCurves` false) the
  // smooth edges' offsets have no record to come from.
  EdgeRun(KROBody* (*make)(KROGeoFactory*), double d, bool throughDriver = false, bool edgeCurves = true)
      : body(make(f)), context(body, 1, &debug), driver(&context, body->GetDomain(1)) {
    KROhkUtilAttrib::CreateInitEdgeReps(&context, body);
    const int32_t visit = KROGiveUniqueAttributeKey();
    for (KROFace* face : kro_fixtures::FacesOf(body)) KROhkUtilAttrib::SetOffset(&context, face, visit, d, 0);
    KROhkUtilAttrib::RemoveKeyOnCells(body, 0, visit, 2);
    KROhkUtilAttrib::PropagateTouchFlagsToEdges(&context, body);
    if (edgeCurves) KROhkUtilOffset::CreateInitEdgCrvObjects(&context, body->GetDomain(1));
    if (throughDriver) {
      CapturedStreams quiet;
      driverError = CatchError([&] { driver.RunThroughFaceReps(); });
      quiet.End();
      return;
    }
    driver.MakeOffSur();
    KROhkHomotp homotopy(&driver, body->GetDomain(1), nullptr);
    homotopy.Init();
    homotopy.Run();
  }
  // The edge reps made: by the driver (through the face reps), or by the
  // couples' generators.
  int32_t Generate(bool throughDriver) {
    if (!throughDriver) return KROhkHomEdgGen2Sur::GenerateAllCouples(&context);
    EXPECT_EQ(driverError.number, -1) << driverError.key;
    return driver.GetNbEdgeReps();
  }
  // The elements of a chain, oldest first.
  template <class T>
  std::vector<T*> ChainOf(KROhkContext::Chain which) {
    std::vector<T*> elements;
    KROhkChainMaster* chain = context.GetChain(which);
    for (KROhkAlgoElt* e = KROhkAlgoElt::NextFromOldest(chain, nullptr); e; e = KROhkAlgoElt::NextFromOldest(chain, e))
      elements.push_back(static_cast<T*>(e));
    return elements;
  }
  std::vector<KROhkEdgeRep*> EdgeReps() { return ChainOf<KROhkEdgeRep>(KROhkContext::ERep); }
  std::vector<KROhkSurfRep*> SurfReps() { return ChainOf<KROhkSurfRep>(KROhkContext::SRep); }
};

// Length of the curve over [a, b] by adaptive Simpson on |C'|, split until
// two halves agree within 1e-12.
double Length(const KROCurve* c, double a, double b) {
  auto speed = [c](double t) {
    KROMathPoint p;
    KROMathVector d;
    c->Evaluate(t, &p, &d);
    return d.Norm();
  };
  std::function<double(double, double, double, double, double, int)> simpson =
      [&](double lo, double hi, double flo, double fmid, double fhi, int depth) {
        const double m = 0.5 * (lo + hi), lm = 0.5 * (lo + m), rm = 0.5 * (m + hi);
        const double flm = speed(lm), frm = speed(rm);
        const double whole = (hi - lo) / 6 * (flo + 4 * fmid + fhi);
        const double left = (m - lo) / 6 * (flo + 4 * flm + fmid), right = (hi - m) / 6 * (fmid + 4 * frm + fhi);
        if (depth > 40 || std::fabs(left + right - whole) < 1e-12) return left + right;
        return simpson(lo, m, flo, flm, fmid, depth + 1) + simpson(m, hi, fmid, frm, fhi, depth + 1);
      };
  return simpson(a, b, speed(a), speed(0.5 * (a + b)), speed(b), 0);
}

// The parameters of the rep's ends on its edge curve, the second moved by
// a period when the rep's sense crosses the period of a closed curve.
std::pair<double, double> EndParams(KROhkEdgeRep* rep) {
  KROEdgeCurve* c = rep->GetEdgeCurve();
  KROCrvParam p0, p1;
  EXPECT_TRUE(rep->GetEndPOEC(0)->GetParamOnCurve(c, p0));
  EXPECT_TRUE(rep->GetEndPOEC(1)->GetParamOnCurve(c, p1));
  double a = p0.GetParam(), b = p1.GetParam();
  const int16_t o = rep->GetOriECrvVsERep();
  if (o * (b - a) < 0 && c->IsPeriodic()) b += o * c->GetPeriod();
  return {a, b};
}

// The piece of the rep's edge curve between its end points, walked in the
// rep's sense.
double LengthOf(KROhkEdgeRep* rep) {
  const auto [a, b] = EndParams(rep);
  return Length(rep->GetEdgeCurve(), std::fmin(a, b), std::fmax(a, b));
}

KROMathPoint EndPoint(KROhkEdgeRep* rep, int end) {
  KROCrvParam p;
  rep->GetEndPOEC(end)->GetParamOnCurve(rep->GetEdgeCurve(), p);
  return rep->GetEdgeCurve()->EvalPoint(p);
}

// Every final vertex rep meets `expected` edge reps, each walked once with
// orientation 1 at its start and -1 at its end; every edge rep lies in a
// ring of its own, its p-curve reps hang on their surface reps' tables and
// its ends stand at their vertex reps.
// With `expected` 0, a vertex rep meets the edge reps that end at it.
void CheckTopology(EdgeRun& run, size_t expected, double tol) {
  const size_t given = expected;
  for (KROhkVertexRep* v : kro_fixtures::FinalVReps(run.context)) {
    if (!given) {
      expected = 0;
      for (KROhkEdgeRep* e : run.EdgeReps()) expected += (e->GetEndVRep(0) == v) + (e->GetEndVRep(1) == v);
    }
    EXPECT_EQ(v->GetNbIncidentCells(), static_cast<int32_t>(expected));
    KROhkCellRepIter* iter = nullptr;
    int16_t o = 0;
    size_t walked = 0;
    while (KROhkCellRep* cell = v->NextIncidentCell(iter, &o)) {
      KROhkEdgeRep* e = KROhkEdgeRep::Cast(cell);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(o, e->GetEndVRep(0) == v ? 1 : -1);
      ++walked;
    }
    EXPECT_EQ(iter, nullptr);
    EXPECT_EQ(walked, expected);
  }
  for (KROhkEdgeRep* e : run.EdgeReps()) {
    EXPECT_EQ(e->GetStatus(), KROhkBasicEdgeRep::Final);
    EXPECT_EQ(e->GetNextInRing(), e);
    EXPECT_EQ(e->GetECrvRep()->GetRootERep(), e);
    EXPECT_NE(e->GetInitEdge(), nullptr);
    EXPECT_NO_THROW(e->CheckValid(1));
    for (int end = 0; end < 2; ++end)
      EXPECT_LT(EndPoint(e, end).DistanceTo(e->GetEndVRep(end)->GetBarycenter()), tol);
    KROCrvLimits used;
    e->GetECrvRep()->GetUsedLimits(used);
    for (int end = 0; end < 2; ++end) {
      KROCrvParam p;
      e->GetEndPOEC(end)->GetParamOnCurve(e->GetEdgeCurve(), p);
      EXPECT_LE(used.GetLowValue(), p.GetParam() + 1e-12);
      EXPECT_GE(used.GetHighValue(), p.GetParam() - 1e-12);
    }
    for (KROhkPCurveRep* pc = e->GetFirstPCRep(); pc; pc = pc->GetNextInERep()) {
      EXPECT_EQ(pc->GetOwningERep(), e);
      KROhkSurfRep* s = pc->GetSurfRep();
      ASSERT_NE(s, nullptr);
      int index = -1;
      ASSERT_EQ(s->FindERep(e, &index), 1);
      // A seam's second p-curve rep takes the entry's second slot.
      EXPECT_TRUE(s->GetPCRepOfERep(index, 0) == pc || s->GetPCRepOfERep(index, 1) == pc);
      for (int end = 0; end < 2; ++end) {
        KROhkGEdge* self = nullptr;
        int16_t so = 0;
        ASSERT_NE(pc->GetEndAccuPt(end), nullptr);
        EXPECT_EQ(pc->GetEndAccuPt(end)->GetVRep(), pc->GetEndVRep(end, self, so));
      }
    }
  }
}

// The offset, and whether the edge reps come from the driver's edge stage
// or from the generators run directly.
class BoxEdges : public ::testing::TestWithParam<std::tuple<double, bool>> {};

// Box [0,10]x[0,20]x[0,30], faces by d: 12 edge reps along the edges of
// [-d,10+d]x[-d,20+d]x[-d,30+d], 4 each of lengths 10+2d, 20+2d, 30+2d,
// each on the intersection of its two offset planes with one p-curve rep
// on each; each offset face's rep lays 4 of them, each corner meets 3. A
// second generation makes none.
TEST_P(BoxEdges, OffsetEdgesBetweenTheCorners) {
  const double d = std::get<0>(GetParam());
  const bool throughDriver = std::get<1>(GetParam());
  EdgeRun run(kro_fixtures::Box, d, throughDriver);
  ASSERT_EQ(kro_fixtures::FinalVReps(run.context).size(), 8u);
  EXPECT_EQ(run.Generate(throughDriver), 12);
  const std::vector<KROhkEdgeRep*> reps = run.EdgeReps();
  ASSERT_EQ(reps.size(), 12u);
  int byLength[3] = {0, 0, 0};
  const double sizes[3] = {10, 20, 30};
  for (KROhkEdgeRep* e : reps) {
    const KROMathPoint a = EndPoint(e, 0), b = EndPoint(e, 1);
    for (const KROMathPoint& p : {a, b})
      for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(std::fabs(p.GetCoord(k) + d) < 1e-9 || std::fabs(p.GetCoord(k) - sizes[k] - d) < 1e-9)
            << p.GetCoord(k);
    const double length = LengthOf(e);
    EXPECT_NEAR(length, a.DistanceTo(b), 1e-9);
    for (int k = 0; k < 3; ++k)
      if (std::fabs(length - (sizes[k] + 2 * d)) < 1e-9) ++byLength[k];
    EXPECT_EQ(e->GetNbPCReps(), 2);
  }
  EXPECT_EQ(byLength[0], 4);
  EXPECT_EQ(byLength[1], 4);
  EXPECT_EQ(byLength[2], 4);
  for (KROhkSurfRep* s : run.SurfReps()) {
    if (!s->GetImage() || !s->GetNbAccuPts()) continue;
    EXPECT_EQ(s->GetNbEReps(), 4);
  }
  CheckTopology(run, 3, 1e-9);
  EXPECT_EQ(KROhkHomEdgGen2Sur::GenerateAllCouples(&run.context), 0);
}
INSTANTIATE_TEST_SUITE_P(PlusAndMinusTwo, BoxEdges, ::testing::Combine(::testing::Values(2.0, -2.0), ::testing::Bool()));

class CylinderEdges : public ::testing::TestWithParam<std::tuple<double, bool>> {};

// Cylinder r = 5, h = 10, faces by d: 4 half circles of radius 5+d at
// z = -d and 10+d, length pi (5+d), between (+-(5+d), 0, z); 2 lateral
// lines at x = +-(5+d), y = 0 from z = -d to 10+d (length 10+2d) on the
// offset lateral surface alone. Each rim vertex meets 3. The arcs lie on
// the intersection engine's curve of the offset cylinder and cap, which
// holds the circle within 1e-7.
TEST_P(CylinderEdges, OffsetArcsAndLateralLines) {
  const double d = std::get<0>(GetParam()), r = 5 + d, tol = 1e-7;
  const bool throughDriver = std::get<1>(GetParam());
  EdgeRun run(kro_fixtures::Cylinder, d, throughDriver);
  ASSERT_EQ(kro_fixtures::FinalVReps(run.context).size(), 4u);
  EXPECT_EQ(run.Generate(throughDriver), 6);
  int arcs = 0, lines = 0;
  for (KROhkEdgeRep* e : run.EdgeReps()) {
    const KROMathPoint a = EndPoint(e, 0), b = EndPoint(e, 1);
    for (const KROMathPoint& p : {a, b}) {
      EXPECT_NEAR(std::fabs(p.GetX()), r, tol);
      EXPECT_NEAR(p.GetY(), 0, tol);
      EXPECT_TRUE(std::fabs(p.GetZ() + d) < tol || std::fabs(p.GetZ() - 10 - d) < tol) << p.GetZ();
    }
    const double length = LengthOf(e);
    if (std::fabs(a.GetZ() - b.GetZ()) < tol) {
      ++arcs;
      // Each end within tol of its place along the circle.
      EXPECT_NEAR(length, KROPI * r, 2 * tol);
      EXPECT_EQ(e->GetNbPCReps(), 2);
      EXPECT_NEAR(a.GetX(), -b.GetX(), tol);
    } else {
      ++lines;
      EXPECT_NEAR(length, 10 + 2 * d, tol);
      EXPECT_NEAR(a.GetX(), b.GetX(), tol);
      // The seam (x > 0) has a p-curve rep on each side.
      EXPECT_EQ(e->GetNbPCReps(), a.GetX() > 0 ? 2 : 1);
      // The offset curve is the final curve of the edge's initial object.
      EXPECT_EQ(e->GetECrvRep()->GetInitECrvObj(), KROhkInitEdgCrv::Find(&run.context, e->GetInitEdge()));
    }
  }
  EXPECT_EQ(arcs, 4);
  EXPECT_EQ(lines, 2);
  CheckTopology(run, 3, tol);
}
INSTANTIATE_TEST_SUITE_P(PlusAndMinusOne, CylinderEdges,
                         ::testing::Combine(::testing::Values(1.0, -1.0), ::testing::Bool()));

KROBody* Sphere(KROGeoFactory* f) { return kro_fixtures::MakeSphere(f, KROMathPoint(0, 0, 0), 10.0); }

// A seam's rep has two p-curve reps on one surface rep, on two different
// pcurves of its image, each tracing the rep's curve within tol between
// its ends; us gets each one's u at three quarters of the way.
void SeamSidesTraceTheCurve(KROhkEdgeRep* e, double tol, double us[2]) {
  ASSERT_EQ(e->GetNbPCReps(), 2);
  const KROhkPCurveRep* first = e->GetFirstPCRep();
  const KROhkPCurveRep* second = first->GetNextInERep();
  EXPECT_EQ(first->GetSurfRep(), second->GetSurfRep());
  EXPECT_NE(first->GetPCurve(), second->GetPCurve());
  KROCrvParam p0, p1;
  ASSERT_TRUE(e->GetEndPOEC(0)->GetParamOnCurve(e->GetEdgeCurve(), p0));
  ASSERT_TRUE(e->GetEndPOEC(1)->GetParamOnCurve(e->GetEdgeCurve(), p1));
  int k = 0;
  for (const KROhkPCurveRep* pc : {first, second}) {
    KROPCurve* c = pc->GetPCurve();
    EXPECT_EQ(c->GetSurface(), pc->GetSurfRep()->GetImage());
    for (double w : {0.25, 0.5, 0.75}) {
      const double t = p0.GetParam() + w * (p1.GetParam() - p0.GetParam());
      KROMathPoint2D uv;
      c->EvaluateUV(t, &uv);
      EXPECT_LT(c->GetSurface()->EvalPoint(uv.GetX(), uv.GetY()).DistanceTo(e->GetEdgeCurve()->EvalPoint(t)), tol);
      us[k] = uv.GetX();
    }
    ++k;
  }
}

class SphereEdges : public ::testing::TestWithParam<double> {};

// Sphere R = 10 through the driver's edge stage, faces by d: its four
// faces lie on two spheres meeting on the equator, each sphere's seam
// (u = 0) and its line u = pi a quarter meridian between the equator and
// a pole. Six edge reps on the sphere of radius 10 + d: four quarter
// meridians (length pi (10 + d) / 2) from (+-(10 + d), 0, 0) to a pole,
// two half equators (length pi (10 + d)). A seam's rep has a p-curve rep
// on each side, both on the offset sphere at u = 0 and 2 pi R (the
// sphere's u is a length on its base), each tracing
// the rep's curve; the other meridians one, the equator one per sphere.
// Each pole meets two reps, each vertex of the equator four.
TEST_P(SphereEdges, QuarterMeridiansAndHalfEquators) {
  const double d = GetParam(), r = 10 + d, tol = 1e-9;
  EdgeRun run(Sphere, d, true);
  ASSERT_EQ(kro_fixtures::FinalVReps(run.context).size(), 4u);
  EXPECT_EQ(run.Generate(true), 6);
  int meridians = 0, equators = 0, seams = 0;
  for (KROhkEdgeRep* e : run.EdgeReps()) {
    const KROMathPoint a = EndPoint(e, 0), b = EndPoint(e, 1);
    for (const KROMathPoint& p : {a, b}) {
      EXPECT_NEAR(p.DistanceTo(KROMathPoint(0, 0, 0)), r, tol);
      EXPECT_NEAR(p.GetY(), 0, tol);
    }
    const double length = LengthOf(e);
    if (std::fabs(a.GetZ()) < tol && std::fabs(b.GetZ()) < tol) {
      ++equators;
      EXPECT_NEAR(length, KROPI * r, tol);
      EXPECT_NEAR(a.GetX(), -b.GetX(), tol);
      EXPECT_EQ(e->GetNbPCReps(), 2);
    } else {
      ++meridians;
      EXPECT_NEAR(length, KROPI * r / 2, tol);
      EXPECT_NEAR(std::fabs(a.GetX() + b.GetX()), r, tol);
      EXPECT_NEAR(std::fabs(a.GetZ() + b.GetZ()), r, tol);
      ASSERT_GE(e->GetNbPCReps(), 1);
      if (e->GetNbPCReps() == 2) {
        ++seams;
        EXPECT_GT(a.GetX() + b.GetX(), 0);
        // Both sides trace the curve; one at u = 0, the other at u = 2 pi.
        double us[2] = {0, 0};
        SeamSidesTraceTheCurve(e, tol, us);
        EXPECT_NEAR(std::fabs(us[0] - us[1]), 2 * KROPI * 10, tol);
      } else {
        EXPECT_LT(a.GetX() + b.GetX(), 0);
      }
    }
  }
  EXPECT_EQ(meridians, 4);
  EXPECT_EQ(equators, 2);
  EXPECT_EQ(seams, 2);
  // Poles meet 2, the equator's vertices 4.
  CheckTopology(run, 0, tol);
}
INSTANTIATE_TEST_SUITE_P(PlusAndMinusTwo, SphereEdges, ::testing::Values(2.0, -2.0));

// The sphere's run (+2) through the edge stage, its context then deleted:
// the input carries none of the run's attributes and the factory still
// holds every former object.
// A run leaves nothing behind once its context is deleted but its result
// (removed here with what it alone uses): whether it succeeds (the box,
// the cylinder r = 5, the ball, the cone) or its volume rebuild keeps
// nothing (error 22: the cylinder and the cone offset inwards by 6, past
// their axis, with no edge rep), the factory holds exactly the objects
// it held before the run (same count, same objects) and no cell, face
// surface or edge curve of the input keeps any of the run's keys.
struct LeftoverCase {
  const char* name;
  KROBody* (*make)(KROGeoFactory*);
  double d;
  int error;
  bool edgeReps;
};
class RunLeftovers : public ::testing::TestWithParam<LeftoverCase> {};

KROBody* Cone(KROGeoFactory* f);

TEST_P(RunLeftovers, FactoryAndInputAsBeforeTheRun) {
  const LeftoverCase& c = GetParam();
  FactoryScope f;
  KROBody* body = c.make(f);
  KROGeometryVector former;
  f.Get()->GetObjects(former);
  std::vector<int32_t> keys;
  KROBody* result = nullptr;
  {
    KROhkDbgPilot debug(1, 0);
    KROhkContext context(body, 1, &debug);
    KROManThick driver(&context, body->GetDomain(1));
    KROhkUtilAttrib::CreateInitEdgeReps(&context, body);
    const int32_t visit = KROGiveUniqueAttributeKey();
    for (KROFace* face : kro_fixtures::FacesOf(body)) KROhkUtilAttrib::SetOffset(&context, face, visit, c.d, 0);
    KROhkUtilAttrib::RemoveKeyOnCells(body, 0, visit, 2);
    KROhkUtilAttrib::PropagateTouchFlagsToEdges(&context, body);
    KROhkUtilOffset::CreateInitEdgCrvObjects(&context, body->GetDomain(1));
    CapturedStreams quiet;
    const auto e = CatchError([&] { driver.Run(); });
    quiet.End();
    EXPECT_EQ(e.raised, c.error != -1);
    EXPECT_EQ(e.number, c.error) << e.className << " " << e.key;
    EXPECT_EQ(driver.GetResult() != nullptr, c.error == -1);
    result = driver.GetResult();
    EXPECT_EQ(driver.GetNbEdgeReps() > 0, c.edgeReps);
    EXPECT_GT(f.Get()->GetNbObjects(), static_cast<int>(former.size()));
    for (int k = 0; k < KROhkContext::NbKeys; ++k) keys.push_back(context.GetKey(static_cast<KROhkContext::Key>(k)));
  }
  if (result) {
    EXPECT_NO_THROW(result->Check());
    static_cast<KROGeoFactory*>(f)->Remove(result, 0);
  }
  KROGeometryVector now;
  f.Get()->GetObjects(now);
  EXPECT_EQ(now.size(), former.size());
  EXPECT_EQ(now, former);
  for (KROCell* cell : kro_fixtures::CellsOf(body, -1))
    for (int32_t key : keys) {
      EXPECT_FALSE(cell->HasAttribute(key)) << key;
      if (cell->GetDimension() == 2) {
        EXPECT_FALSE(static_cast<KROFace*>(cell)->GetSurface()->HasAttribute(key)) << key;
      } else if (cell->GetDimension() == 1) {
        EXPECT_FALSE(static_cast<KROEdge*>(cell)->GetCurve()->HasAttribute(key)) << key;
      }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RunLeftovers,
    ::testing::Values(LeftoverCase{"BoxOut", kro_fixtures::Box, 2.0, -1, true},
                      LeftoverCase{"BoxIn", kro_fixtures::Box, -2.0, -1, true},
                      LeftoverCase{"CylinderOut", kro_fixtures::Cylinder, 1.0, -1, true},
                      LeftoverCase{"CylinderIn", kro_fixtures::Cylinder, -1.0, -1, true},
                      LeftoverCase{"SphereOut", Sphere, 2.0, -1, true}, LeftoverCase{"ConeOut", Cone, 1.0, -1, true},
                      LeftoverCase{"CylinderPastItsAxis", kro_fixtures::Cylinder, -6.0, 15, false},
                      LeftoverCase{"ConePastItsAxis", Cone, -6.0, 22, false}),
    [](const ::testing::TestParamInfo<LeftoverCase>& i) { return std::string(i.param.name); });

// The couples of the box (+2) as the edge stage walks them: each pair of
// adjacent offset faces once (12), whichever face comes first, each with
// the thick points of its edge's two corners once (the duplicates on the
// same two accumulation points removed), also when the walk restarts
// after its accumulation point went. The same pass again delivers
// nothing; a later pass takes again only a couple whose generations made
// nothing; counting an unlogged couple is an internal error.
TEST(EdgeStage, CouplesOfTheBoxOncePerPass) {
  EdgeRun run(kro_fixtures::Box, 2.0);
  KROhkHomEdgIter iter(&run.driver, 0);
  std::vector<std::pair<KROSurface*, KROSurface*>> couples;
  while (iter.NextCoupleOfSurfaces()) {
    const KROhkHomEdgGenData& data = iter.GetData();
    ASSERT_NE(data._Srep[0], nullptr);
    ASSERT_NE(data._Srep[1], nullptr);
    EXPECT_NE(data._ImageSur[0], data._ImageSur[1]);
    EXPECT_EQ(data._ImageSur[1], data._Srep[1]->GetImage());
    EXPECT_EQ(data._InitSur[1], data._Srep[1]->GetOffSurAtt()->GetInitSurface());
    EXPECT_EQ(iter.GetKind(), 2);
    EXPECT_EQ(data.GetNbDoublons(), 0);
    // The two corners of the edge between the two faces.
    ASSERT_EQ(data.GetTptList().size(), 2u);
    const KROhkPoint* t0 = data.GetTptList()[0].tpt;
    const KROhkPoint* t1 = data.GetTptList()[1].tpt;
    EXPECT_NE(t0->GetAccuPt(data.GetTptList()[0].ind[0]), t1->GetAccuPt(data.GetTptList()[1].ind[0]));
    for (const KROhkHomEdgGenData::TptItem& item : data.GetTptList()) {
      EXPECT_EQ(item.tpt->GetSurface(item.ind[0]), data._ImageSur[0]);
      EXPECT_EQ(item.tpt->GetSurface(item.ind[1]), data._ImageSur[1]);
      EXPECT_EQ(item.exit, 0);
    }
    for (const auto& c : couples)
      EXPECT_FALSE((c.first == data._ImageSur[0] && c.second == data._ImageSur[1]) ||
                   (c.first == data._ImageSur[1] && c.second == data._ImageSur[0]));
    couples.emplace_back(data._ImageSur[0], data._ImageSur[1]);
    EXPECT_EQ(iter.FindBiSurf(data._ImageSur[1], data._ImageSur[0]), static_cast<int32_t>(couples.size()));
    if (couples.size() == 3) {
      // The current accumulation point goes: the walk starts again from
      // the first surface rep, skipping the couples of this pass.
      KROhkChainMaster* chain = run.context.GetChain(KROhkContext::AcPt);
      for (KROhkAlgoElt* a = KROhkAlgoElt::NextFromOldest(chain, nullptr); a; a = KROhkAlgoElt::NextFromOldest(chain, a))
        a->NotifyObservers(0, nullptr);
      EXPECT_EQ(iter.GetFinished(), -1);
    }
  }
  EXPECT_EQ(couples.size(), 12u);
  EXPECT_EQ(iter.GetFinished(), 1);
  EXPECT_EQ(iter.GetNbBiSurf(), 12);
  EXPECT_FALSE(iter.NextCoupleOfSurfaces());
  iter.Restart();
  EXPECT_FALSE(iter.NextCoupleOfSurfaces());

  // Pass 2: only the couple that made nothing comes back, once.
  iter.CountEmptyGeneration(couples[4].second, couples[4].first);
  EXPECT_EQ(iter.GetBiSurfCount(5), 1);
  iter.SetPassNumber(2);
  iter.Restart();
  ASSERT_TRUE(iter.NextCoupleOfSurfaces());
  EXPECT_EQ(iter.FindBiSurf(iter.GetData()._ImageSur[0], iter.GetData()._ImageSur[1]), 5);
  EXPECT_FALSE(iter.NextCoupleOfSurfaces());
  // Pass 3 with only thick points newer than every existing one: none.
  iter.SetPassNumber(3);
  iter.SetTptOldNum(run.context.GetChain(KROhkContext::Tp)->GetNewestNumber());
  iter.Restart();
  EXPECT_FALSE(iter.NextCoupleOfSurfaces());

  CapturedStreams quiet;
  const auto e = CatchError([&] { iter.CountEmptyGeneration(couples[0].first, couples[0].first); });
  quiet.End();
  EXPECT_EQ(e.number, 13);
  EXPECT_EQ(iter.LogBiSurf(couples[0].second, couples[0].first), 0);
  EXPECT_EQ(iter.GetNbBiSurf(), 12);
}

// The generation data of each couple of the box (outwards and inwards):
// the corners of the edge between the two faces are the vertices, that
// edge the one init edge (convex: its signature is -VolSide[1] FacSide[0]),
// its ends the best initial thick points of its corners (on the two initial
// surfaces, in the couple's order), its sides at the corners opposite and
// signed by its signature; both thick points relate to it, and each stands
// at one of its ends on its edge curve.
class GenerationData : public ::testing::TestWithParam<double> {};

TEST_P(GenerationData, OfTheBox) {
  EdgeRun run(kro_fixtures::Box, GetParam());
  KROhkHomEdgIter iter(&run.driver, 0);
  int couples = 0;
  while (iter.NextCoupleOfSurfaces()) {
    ++couples;
    // The iterator filled the lists; the points moved: the two-surface
    // generator.
    const KROhkHomEdgGenData& data = iter.GetData();
    EXPECT_FALSE(data.IsTptListUntouched());
    EXPECT_EQ(iter.GetKind(), 2);
    ASSERT_EQ(data.GetVertexList().size(), 2u);
    for (const KROhkHomEdgGenData::TptItem& item : data.GetTptList()) {
      ASSERT_NE(item.ancTpt, nullptr);
      EXPECT_EQ(item.initVRep, item.ancTpt->GetVertexRep());
      ASSERT_GE(item.vlistIndex, 0);
      EXPECT_EQ(data.GetVertexList()[static_cast<size_t>(item.vlistIndex)].vertex, item.initVRep->GetVertex());
    }
    ASSERT_EQ(data.GetInitEdgList().size(), 1u);
    const KROhkHomEdgGenData::InitEdgItem& e = data.GetInitEdgList()[0];
    ASSERT_NE(e.edge, nullptr);
    // The edge lies on both initial surfaces.
    for (int w = 0; w < 2; ++w) {
      ASSERT_NE(e._InitAdjFace[w], nullptr);
      EXPECT_EQ(e._InitAdjFace[w]->GetSurface(), data._InitSur[w]);
      EXPECT_NE(e.loop[w], nullptr);
      EXPECT_NE(e.pcurve[w], nullptr);
      EXPECT_EQ(std::abs(e.FacSide[w]), 1);
      EXPECT_EQ(std::abs(e.VolSide[w]), 1);
    }
    EXPECT_EQ(std::abs(e.signature), 1);
    EXPECT_EQ(e.signature, -e.VolSide[1] * e.FacSide[0]);
    const KROhkInitEdgeRep* rep = KROhkInitEdgeRep::Find(&run.context, e.edge);
    ASSERT_NE(rep, nullptr);
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(e.vreps[k], rep->GetEndVRep(k));
      ASSERT_NE(e.tpts[k], nullptr) << k;
      EXPECT_EQ(e.tpts[k]->GetVertexRep(), e.vreps[k]);
      EXPECT_EQ(e.tpts[k]->GetSurface(e.tptInd[k][0]), data._InitSur[0]);
      EXPECT_EQ(e.tpts[k]->GetSurface(e.tptInd[k][1]), data._InitSur[1]);
    }
    // Sides at the two corners: opposite, signed by the signature.
    int16_t sides[2] = {0, 0};
    for (int v = 0; v < 2; ++v) {
      ASSERT_EQ(data.GetVertexList()[static_cast<size_t>(v)].entries.size(), 1u);
      int32_t initEdge = -1;
      int16_t sign = 0;
      data.GetVertexEdge(v, 0, initEdge, sides[v], sign);
      EXPECT_EQ(initEdge, 0);
      EXPECT_EQ(std::abs(sides[v]), 1);
      EXPECT_EQ(sign, sides[v] * e.signature);
      EXPECT_EQ(data.GetEdgeSideAtVertex(data.GetVertexList()[static_cast<size_t>(v)].vertex, 0), sides[v]);
    }
    EXPECT_EQ(sides[0], -sides[1]);
    EXPECT_EQ(data.GetDetSign(0, 1), e.signature);
    EXPECT_EQ(data.GetDetSign(0, -1), -e.signature);
    EXPECT_EQ(data.GetEdgeSideAtVertex(nullptr, 0), 2);
    EXPECT_EQ(data.GetEdgeSideAtVertex(data.GetVertexList()[0].vertex, 3), 2);
    // Each thick point relates to the edge and stands at one of its ends.
    int16_t orientation = 1;
    const KROEdgeCurve* curve = e.edge->GetCurve(&orientation);
    int leaving = 0, arriving = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(data.GetTptList().size()); ++i) {
      int32_t best[2] = {-1, -1}, bestItem = -1;
      EXPECT_TRUE(data.IsRelatedTo(i, 2, 0, best, 0, &bestItem));
      EXPECT_EQ(bestItem, i);
      int32_t arr = -1, lea = -1;
      data.FindInitEdgeItemsAtTpt(i, curve, arr, lea);
      EXPECT_EQ((arr == 0) + (lea == 0), 1) << arr << " " << lea;
      arriving += arr == 0;
      leaving += lea == 0;
    }
    EXPECT_EQ(arriving, 1);
    EXPECT_EQ(leaving, 1);
    // An edge curve that is not the edge's: none.
    int32_t arr = 0, lea = 0;
    data.FindInitEdgeItemsAtTpt(0, nullptr, arr, lea);
    EXPECT_EQ(arr, -1);
    EXPECT_EQ(lea, -1);

    // Side guesses of a new edge from the item at the edge's start to the
    // one at its end, and back: the matter sides are the edge's; the face
    // sides the edge's along it, inverted against it.
    int32_t startItem = -1;
    for (int32_t i = 0; i < 2; ++i) {
      int32_t best[2], bi = -1;
      if (data.IsRelatedTo(i, 1, 0, best, 0, &bi)) startItem = i;
    }
    ASSERT_GE(startItem, 0);
    const int32_t along[2] = {startItem, 1 - startItem}, against[2] = {1 - startItem, startItem};
    for (const int32_t* ends : {along, against}) {
      const int16_t sense = ends == along ? 1 : -1;
      SCOPED_TRACE(sense);
      int16_t vol[2] = {0, 0}, face[2] = {0, 0};
      data.FindVolSideGuesses(ends, vol);
      EXPECT_EQ(vol[0], e.VolSide[0]);
      EXPECT_EQ(vol[1], e.VolSide[1]);
      data.FindFaceSideGuesses(ends, 0, vol, face);
      EXPECT_EQ(face[0], sense * e.FacSide[0]);
      EXPECT_EQ(face[1], sense * e.FacSide[1]);
      // With the new edge's signature (the edge's, times the sense) the
      // signs at the vertices give the same sides; with the opposite one no
      // init edge of the right sign relates, and nothing is guessed.
      const int16_t sigma = static_cast<int16_t>(sense * e.signature);
      int16_t bySigns[2] = {0, 0}, wrong[2] = {0, 0};
      data.FindFaceSideGuesses(ends, sigma, vol, bySigns);
      data.FindFaceSideGuesses(ends, static_cast<int16_t>(-sigma), vol, wrong);
      for (int w = 0; w < 2; ++w) {
        EXPECT_EQ(bySigns[w], face[w]);
        EXPECT_EQ(wrong[w], 2);
      }
      KROFace* faces[2] = {nullptr, nullptr};
      KRODomain* loops[2] = {nullptr, nullptr};
      KROPCurve* pcurves[2] = {nullptr, nullptr};
      data.FindInitFaces(ends, 0, faces);
      data.FindInitLoops(ends, 0, loops);
      data.FindInitPCurves(ends, 0, pcurves);
      for (int w = 0; w < 2; ++w) {
        EXPECT_EQ(faces[w], e._InitAdjFace[w]);
        EXPECT_EQ(loops[w], e.loop[w]);
        EXPECT_EQ(pcurves[w], e.pcurve[w]);
      }
      int16_t sign = 9, spans = 9;
      EXPECT_EQ(data.FindCommonInitEdge(ends, 0, nullptr, sign, spans), e.edge);
      EXPECT_EQ(spans, 1);
    }
    // Both ends from one input vertex: nothing is guessed.
    const int32_t same[2] = {0, 0};
    int16_t vol[2] = {0, 0}, face[2] = {0, 0};
    data.FindVolSideGuesses(same, vol);
    data.FindFaceSideGuesses(same, 1, e.VolSide, face);
    EXPECT_EQ(vol[0], 2);
    EXPECT_EQ(vol[1], 2);
    EXPECT_EQ(face[0], 2);
    EXPECT_EQ(face[1], 2);
  }
  EXPECT_EQ(couples, 12);
}

INSTANTIATE_TEST_SUITE_P(Box, GenerationData, ::testing::Values(2.0, -2.0),
                         [](const ::testing::TestParamInfo<double>& i) {
                           return std::string(i.param > 0 ? "Outwards" : "Inwards");
                         });

// An edge rep's debug attribute, with the wire switch on, goes on its
// current edge once: it dumps the rep, tells its two p-curve reps' face
// sides with their offset surfaces, shows the rep's number (the option's
// default 2), and goes with the context; with the switch off, or without a
// current edge, nothing is put.
TEST(EdgeStage, EdgeRepDebugAttribute) {
  struct Restore {
    ~Restore() { KRODebugThick::SetShowWire(0); }
  } restore;
  {
    EdgeRun run(kro_fixtures::Box, 2.0);
    ASSERT_GT(KROhkHomEdgGen2Sur::GenerateAllCouples(&run.context), 0);
    KROhkEdgeRep* rep = run.EdgeReps().front();
    KROhkVisualDebug* visual = run.context.GetVisualDebug();
    KROEdge* edge = rep->GetInitEdge();
    ASSERT_NE(edge, nullptr);
    KRODebugThick::SetShowWire(1);
    visual->AttachEdgeRepAttribute(rep);  // no current edge
    EXPECT_EQ(KROGetAttributeObject(edge, &KROAttribEdgeRep::_UAID), nullptr);
    rep->SetCurEdge(edge);
    KRODebugThick::SetShowWire(0);
    visual->AttachEdgeRepAttribute(rep);
    EXPECT_EQ(KROGetAttributeObject(edge, &KROAttribEdgeRep::_UAID), nullptr);
    KRODebugThick::SetShowWire(1);
    visual->AttachEdgeRepAttribute(rep);
    visual->AttachEdgeRepAttribute(rep);
    KROListPtrKROPLXAttribute on;
    KROGetListAttributeObjects(edge, on, &KROAttribEdgeRep::_UAID);
    ASSERT_EQ(on.Size(), 1);
    const KROAttribEdgeRep* a = static_cast<const KROAttribEdgeRep*>(on[1]);
    EXPECT_EQ(a->GetRep(), rep);
    EXPECT_EQ(a->GetShown(), rep);
    EXPECT_EQ(a->GetNumber(), rep->GetNumber());
    ASSERT_EQ(a->GetNbSides(), 2);
    for (int i = 0; i < 2; ++i) {
      KROSurface* s = nullptr;
      const int side = a->GetSide(i, &s);
      EXPECT_TRUE(side == 1 || side == -1) << side;
      EXPECT_TRUE(s == rep->GetFirstPCRep()->GetSurfRep()->GetImage() ||
                  s == rep->GetFirstPCRep()->GetNextInERep()->GetSurfRep()->GetImage());
    }
    KROSurface* none = nullptr;
    EXPECT_EQ(a->GetSide(2, &none), 2);
    EXPECT_EQ(none, nullptr);
    KROPLXOutput out;
    a->Dump(out);
    EXPECT_FALSE(std::string(out.GetText()).empty());
    rep->SetCurEdge(nullptr);
    // The context's teardown resets its visual debug, which takes them off.
    visual->Reset();
    EXPECT_EQ(KROGetAttributeObject(edge, &KROAttribEdgeRep::_UAID), nullptr);
  }
}

// The iterator's dump: its state, one row per logged couple with its pass
// and count, then the current couple's data.
TEST(EdgeStage, IteratorDumpListsTheLog) {
  EdgeRun run(kro_fixtures::Box, 2.0);
  KROhkHomEdgIter iter(&run.driver, 0);
  bool first = true;
  while (iter.NextCoupleOfSurfaces()) {
    if (first) iter.CountEmptyGeneration(iter.GetData()._ImageSur[0], iter.GetData()._ImageSur[1]);
    first = false;
  }
  KROPLXOutput out;
  iter.DumpHomEdgIter(out);
  const std::string text = out.GetText();
  EXPECT_NE(text.find("_PassNumber = 1 | _TptOldNum = 0 | _Finished = 1"), std::string::npos) << text;
  EXPECT_NE(text.find("_NBiSurf = 12 |"), std::string::npos) << text;
  // Every couple of the first pass, the first one with an empty generation.
  EXPECT_NE(text.find("| 12 | "), std::string::npos);
  EXPECT_NE(text.find(" | 1 | 1 |\n| 2 | "), std::string::npos) << text;
  EXPECT_NE(text.find(" | 1 | 0 |\n+---"), std::string::npos) << text;
  EXPECT_NE(text.find("_ImageSur = "), std::string::npos);
}

// Empty generation data dump their lists as empty.
TEST(EdgeStage, EmptyGenerationDataDump) {
  EdgeRun run(kro_fixtures::Box, 2.0);
  KROhkHomEdgGenData data(&run.context);
  KROPLXOutput out;
  data.Dump(out, true);
  const std::string text = out.GetText();
  EXPECT_NE(text.find("Liste vide (_TptListSize = 0)"), std::string::npos);
  EXPECT_NE(text.find("Liste vide (_VertexListSize = 0)"), std::string::npos);
  EXPECT_NE(text.find("Liste vide (_InitEdgListSize = 0)"), std::string::npos);
  EXPECT_TRUE(data.IsTptListUntouched());
}

// An error raised inside the edge stage leaves it unchanged and leaves no
// iterator watching the accumulation points (the sphere's smooth edges
// without their initial edge-curve objects, which the driver makes before
// the homotopy but this run does not: internal error, failure point
// 12604). The points' events then reach no one.
TEST(EdgeStage, AnErrorOfAGeneratorLeavesTheStage) {
  EdgeRun run(Sphere, 2.0, false, false);
  KROhkEdgeOff edges(&run.driver, run.body->GetDomain(1));
  CapturedStreams quiet;
  const auto error = CatchError([&] { edges.Run(); });
  quiet.End();
  EXPECT_EQ(error.number, 13);
  EXPECT_EQ(error.key, "TopOpIntShell");
  EXPECT_NE(quiet.out.find("BFTIER 12604 in "), std::string::npos);
  EXPECT_EQ(edges.GetNbMade(), 0);
  KROhkChainMaster* chain = run.context.GetChain(KROhkContext::AcPt);
  ASSERT_NE(chain->GetRoot(), nullptr);
  for (KROhkAlgoElt* e = KROhkAlgoElt::NextFromOldest(chain, nullptr); e; e = KROhkAlgoElt::NextFromOldest(chain, e))
    e->NotifyObservers(0, nullptr);
}

KROBody* Cone(KROGeoFactory* f) {
  return kro_test::BuildCone(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0).body;
}

// Points of the rep's edge curve from its start to its end, at the
// fractions given.
std::vector<KROMathPoint> Samples(KROhkEdgeRep* rep, std::initializer_list<double> fractions) {
  const auto [a, b] = EndParams(rep);
  std::vector<KROMathPoint> points;
  for (double w : fractions) points.push_back(rep->GetEdgeCurve()->EvalPoint(a + w * (b - a)));
  return points;
}

class ConeEdges : public ::testing::TestWithParam<std::tuple<double, bool>> {};

// Cone with apex (0,0,10) over the circle r = 5 on z = 0 (half-angle
// atan 1/2), faces by d. The offset cone has its apex at zA = 10 + d sqrt 5
// and radius (zA - z) / 2 at height z; it meets the offset base plane
// z = -d on the circle of radius r = 5 + d phi (phi the golden ratio).
// Four edge reps: two half circles of radius r on z = -d (length pi r)
// between (+-r, 0, -d), each with a p-curve rep on the offset cone and
// the offset plane; the images of the generatrices at angles 0 (the seam)
// and pi, the lines y = 0 on the offset cone from (+-r, 0, -d) to its apex
// (length r sqrt 5), the seam's with a p-curve rep on each side of the
// cone, each tracing the curve, the other with one. The apex's vertex rep
// meets two reps, each base vertex's three.
TEST_P(ConeEdges, BaseCirclesAndGeneratricesOnTheOffsetCone) {
  const double d = std::get<0>(GetParam()), tol = 1e-7;
  const bool throughDriver = std::get<1>(GetParam());
  const double phi = 0.5 * (1 + std::sqrt(5.0)), r = 5 + d * phi, apex = 10 + d * std::sqrt(5.0);
  EdgeRun run(Cone, d, throughDriver);
  ASSERT_EQ(kro_fixtures::FinalVReps(run.context).size(), 3u);
  EXPECT_EQ(run.Generate(throughDriver), 4);
  int arcs = 0, lines = 0, seams = 0;
  for (KROhkEdgeRep* e : run.EdgeReps()) {
    const KROMathPoint a = EndPoint(e, 0), b = EndPoint(e, 1);
    const double length = LengthOf(e);
    const std::vector<KROMathPoint> along = Samples(e, {0.0, 0.2, 0.4, 0.6, 0.8, 1.0});
    if (std::fabs(a.GetZ() + d) < tol && std::fabs(b.GetZ() + d) < tol) {
      ++arcs;
      for (const KROMathPoint& p : {a, b}) {
        EXPECT_NEAR(std::fabs(p.GetX()), r, tol);
        EXPECT_NEAR(p.GetY(), 0, tol);
      }
      EXPECT_NEAR(a.GetX(), -b.GetX(), tol);
      for (const KROMathPoint& p : along) {
        EXPECT_NEAR(p.GetZ(), -d, tol);
        EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), r, tol);
      }
      EXPECT_NEAR(length, KROPI * r, tol);
      EXPECT_EQ(e->GetNbPCReps(), 2);
      EXPECT_NE(e->GetFirstPCRep()->GetSurfRep(), e->GetFirstPCRep()->GetNextInERep()->GetSurfRep());
      continue;
    }
    ++lines;
    // One end at the offset apex, the other on the base circle's image.
    const KROMathPoint& top = a.GetZ() > b.GetZ() ? a : b;
    const KROMathPoint& foot = a.GetZ() > b.GetZ() ? b : a;
    EXPECT_LT(top.DistanceTo(KROMathPoint(0, 0, apex)), tol);
    EXPECT_NEAR(std::fabs(foot.GetX()), r, tol);
    EXPECT_NEAR(foot.GetY(), 0, tol);
    EXPECT_NEAR(foot.GetZ(), -d, tol);
    EXPECT_NEAR(length, r * std::sqrt(5.0), tol);
    // On the offset cone, on the foot's side of the axis, in the plane y = 0.
    for (const KROMathPoint& p : along) {
      EXPECT_NEAR(p.GetY(), 0, tol);
      EXPECT_NEAR(p.GetX() * (foot.GetX() > 0 ? 1 : -1), (apex - p.GetZ()) / 2, tol);
    }
    EXPECT_EQ(e->GetNbPCReps(), foot.GetX() > 0 ? 2 : 1);
    if (e->GetNbPCReps() == 2) {
      ++seams;
      double us[2] = {0, 0};
      SeamSidesTraceTheCurve(e, tol, us);
    }
  }
  EXPECT_EQ(arcs, 2);
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(seams, 1);
  CheckTopology(run, 0, tol);
}
INSTANTIATE_TEST_SUITE_P(PlusAndMinusOne, ConeEdges, ::testing::Combine(::testing::Values(1.0, -1.0), ::testing::Bool()));

// Every thick point of the homotopy on the box, cylinder, sphere and cone
// (+1) answers whether two of its surfaces are neighbours by its kind:
// tri-points and bi-points always (their surfaces meet pairwise at the
// vertex), uni-sector points (uni-normal and multi-normal) when the
// indexes follow each other around the vertex, the last and the first
// included. Each kind but the bi-points (their own tests build them) is
// met at least once; a kind with no answer of its own fails. Both
// argument orders.
TEST(ThickPointAdjacency, EachKindByItsRule) {
  struct Kind {
    const char* name;
    bool (*is)(const KROhkPoint*);
    bool cyclic;
    int met;
  };
  Kind kinds[] = {
      {"sharp tri-point", [](const KROhkPoint* t) { return dynamic_cast<const KROSharpTriPoint*>(t) != nullptr; },
       false, 0},
      {"curve/surface tri-point",
       [](const KROhkPoint* t) { return dynamic_cast<const KROCrvSurTriPoint*>(t) != nullptr; }, false, 0},
      {"bi-point", [](const KROhkPoint* t) { return dynamic_cast<const KROhkBiPoint*>(t) != nullptr; }, false, 0},
      {"uni-normal point", [](const KROhkPoint* t) { return dynamic_cast<const KROhkUniNormalPoint*>(t) != nullptr; },
       true, 0},
      {"multi-normal point",
       [](const KROhkPoint* t) { return dynamic_cast<const KROhkMultiNormalPoint*>(t) != nullptr; }, true, 0},
  };
  for (KROBody* (*make)(KROGeoFactory*) : {+[](KROGeoFactory* f) { return kro_fixtures::Box(f); },
                                           +[](KROGeoFactory* f) { return kro_fixtures::Cylinder(f); }, &Sphere,
                                           &Cone}) {
    EdgeRun run(make, 1.0);
    for (KROhkPoint* t : run.ChainOf<KROhkPoint>(KROhkContext::Tp)) {
      Kind* kind = nullptr;
      for (Kind& k : kinds)
        if (k.is(t)) kind = &k;
      ASSERT_NE(kind, nullptr) << "a thick point of a kind without its own answer";
      ++kind->met;
      const int n = t->GetNbSurfaces();
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
          if (i == j) continue;
          const int lo = std::min(i, j), hi = std::max(i, j);
          const int16_t expected = !kind->cyclic || hi == lo + 1 || (lo == 0 && hi == n - 1) ? 1 : 0;
          EXPECT_EQ(t->AreAdjacent(i, j), expected) << kind->name << " " << i << " " << j << " of " << n;
        }
    }
  }
  for (const Kind& k : kinds) {
    if (k.is != kinds[2].is) {
      EXPECT_GT(k.met, 0) << k.name;
    }
  }
}

// Combining two guesses: equal values stay, undetermined (2) gives way,
// full (0) wins over a definite side, left and right conflict into full.
TEST(SideGuesses, CombineSides) {
  struct Case {
    int16_t a, b, result;
    bool ok;
  };
  const Case cases[] = {{1, 1, 1, true},   {-1, -1, -1, true}, {2, 1, 1, true},  {-1, 2, -1, true}, {2, 2, 2, true},
                        {0, 1, 0, true},   {-1, 0, 0, true},   {0, 2, 0, true},  {2, 0, 0, true},   {0, 0, 0, true},
                        {1, -1, 0, false}, {-1, 1, 0, false}};
  for (const Case& c : cases) {
    int16_t r = 7;
    EXPECT_EQ(KROhkHomEdgGenData::CombineSides(c.a, c.b, r), c.ok) << c.a << " " << c.b;
    EXPECT_EQ(r, c.result) << c.a << " " << c.b;
  }
}

// The side guesses of a generated rep's p-curve reps against the input:
// the face side (seen along the initial surface's own normal n at the
// edge's middle m, walking from the rep's start) is the side of the face's
// centre c, the sign of (n x t).(c - m) for the chord t; the matter side
// is the side of the body's centre, the sign of n.(centre - m). One
// p-curve rep for both faces (one offset surface) has faces on both sides
// (0).
void CheckSideGuesses(EdgeRun& run, const KROMathPoint& centre) {
  auto sign = [](double x) { return static_cast<int16_t>(x > 0 ? 1 : -1); };
  for (KROhkEdgeRep* e : run.EdgeReps()) {
    KROEdge* edge = e->GetInitEdge();
    KROVertex* v[2] = {nullptr, nullptr};
    edge->GetVertices(&v[0], &v[1]);
    // The rep may run either way along its input edge (an intersection
    // solution runs in its own sense): t follows the rep.
    KROMathVector t = v[1]->GetPoint()->GetMathPoint() - v[0]->GetPoint()->GetMathPoint();
    if (t * (EndPoint(e, 1) - EndPoint(e, 0)) < 0) t = -t;
    const KROMathPoint m = KROTopTools::EvalMiddle(edge);
    KROListPtrKROCell faces;
    edge->GetBnddFaces(run.body, faces);
    for (KROhkPCurveRep* pc = e->GetFirstPCRep(); pc; pc = pc->GetNextInERep()) {
      KROSurface* init = pc->GetSurfRep()->GetOffSurAtt()->GetInitSurface();
      KROSurParam uv;
      ASSERT_TRUE(init->GetParamOfPoint(m, uv));
      const KROMathVector n(init->EvalNormal(uv));
      EXPECT_EQ(pc->GetVolSideGuess(), sign(n * (centre - m)));
      if (e->GetNbPCReps() == 1) {
        EXPECT_EQ(pc->GetFaceSideVsERep(), 0);
        continue;
      }
      // The face of this p-curve rep: on a seam (both faces on one
      // surface), the one whose pcurve the offset keeps at its (u, v).
      KROFace* face = nullptr;
      for (int i = 1; i <= faces.Size(); ++i) {
        KROFace* candidate = static_cast<KROFace*>(faces[i]);
        if (candidate->GetSurface() != init) continue;
        const KROPCurve* input = edge->GetGeometryOnFace(candidate);
        KROCrvLimits l;
        input->GetLimits(l);
        const double tm = 0.5 * (l.GetLowValue() + l.GetHighValue());
        KROMathPoint2D a, b;
        input->EvaluateUV(tm, &a);
        pc->GetPCurve()->EvaluateUV(tm, &b);
        if (!face || std::hypot(a.GetX() - b.GetX(), a.GetY() - b.GetY()) < 1e-9) face = candidate;
      }
      ASSERT_NE(face, nullptr);
      KROMathBox box;
      face->GetBoundingBox(box);
      EXPECT_EQ(pc->GetFaceSideVsERep(), sign((n ^ t) * (box.GetCenter() - m)));
    }
  }
}

// The side guesses on the box, +2 and -2 (the input decides them, not the
// offset). At the corner (0,0,0), worked out by hand: the planes x = 0,
// y = 0, z = 0 have the faces' outward normals, so the matter is on their
// right (-1); walking y from the corner, the face x = 0 (n = -x, n x t =
// -z, face above) is on the right and z = 0 (n x t = +x) on the left;
// walking -x into the corner, y = 0 (n x t = -z) right, z = 0 (n x t =
// +y) left; walking +z, x = 0 (n x t = +y) left, y = 0 (n x t = -x) right.
class BoxSideGuesses : public ::testing::TestWithParam<double> {};
TEST_P(BoxSideGuesses, CornerByHandAndEveryEdgeByItsFaces) {
  EdgeRun run(kro_fixtures::Box, GetParam());
  ASSERT_EQ(KROhkHomEdgGen2Sur::GenerateAllCouples(&run.context), 12);
  struct Case {
    KROMathPoint from, to;
    KROMathVector normal[2];
    int16_t face[2];
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 20, 0}, {{-1, 0, 0}, {0, 0, -1}}, {-1, 1}},
      {{10, 0, 0}, {0, 0, 0}, {{0, -1, 0}, {0, 0, -1}}, {-1, 1}},
      {{0, 0, 0}, {0, 0, 30}, {{-1, 0, 0}, {0, -1, 0}}, {1, -1}},
  };
  int seen = 0;
  for (KROhkEdgeRep* e : run.EdgeReps()) {
    KROVertex* v[2] = {nullptr, nullptr};
    e->GetInitEdge()->GetVertices(&v[0], &v[1]);
    for (const Case& c : cases) {
      if (v[0]->GetPoint()->GetMathPoint().DistanceTo(c.from) > 1e-9 ||
          v[1]->GetPoint()->GetMathPoint().DistanceTo(c.to) > 1e-9)
        continue;
      ++seen;
      ASSERT_EQ(e->GetNbPCReps(), 2);
      // The sides by hand walk the input edge; a rep running against it
      // has them the other way round.
      const int16_t along = (c.to - c.from) * (EndPoint(e, 1) - EndPoint(e, 0)) > 0 ? 1 : -1;
      for (KROhkPCurveRep* pc = e->GetFirstPCRep(); pc; pc = pc->GetNextInERep()) {
        const KROSurface* init = pc->GetSurfRep()->GetOffSurAtt()->GetInitSurface();
        const KROMathVector n(init->EvalNormal(KROSurParam(0, 0)));
        const int w = (n - c.normal[0]).Norm() < 1e-12 ? 0 : 1;
        EXPECT_LT((n - c.normal[w]).Norm(), 1e-12);
        EXPECT_EQ(pc->GetFaceSideVsERep(), along * c.face[w]);
        EXPECT_EQ(pc->GetVolSideGuess(), -1);
      }
    }
  }
  EXPECT_EQ(seen, 3);
  CheckSideGuesses(run, KROMathPoint(5, 10, 15));
}
INSTANTIATE_TEST_SUITE_P(PlusAndMinusTwo, BoxSideGuesses, ::testing::Values(2.0, -2.0));

// The cylinder r = 5, h = 10, +1 and -1: the arcs' faces by their sides;
// the lateral lines, inside the one offset surface, have it on both sides
// and the matter inside.
class CylinderSideGuesses : public ::testing::TestWithParam<double> {};
TEST_P(CylinderSideGuesses, ArcsByTheirFacesLinesOnBothSides) {
  EdgeRun run(kro_fixtures::Cylinder, GetParam());
  ASSERT_EQ(KROhkHomEdgGen2Sur::GenerateAllCouples(&run.context), 6);
  CheckSideGuesses(run, KROMathPoint(0, 0, 5));
}
INSTANTIATE_TEST_SUITE_P(PlusAndMinusOne, CylinderSideGuesses, ::testing::Values(1.0, -1.0));

// The rules of the edge reps on the generated box (+2): a p-curve given
// again merges its guesses into the same p-curve rep (2 keeps the
// generator's guess, the opposite one gives 0); the same vertex rep at both ends is refused, leaving the chain
// as it was; a second rep on an edge curve joins its ring and leaves it when
// deleted; deleting a rep takes its p-curve reps off the surface reps'
// tables and the accumulation points, so its corner meets one edge rep
// less; the side filter answers from the face-side guesses.
TEST(EdgeReps, RulesOnTheGeneratedBox) {
  EdgeRun run(kro_fixtures::Box, 2.0);
  ASSERT_EQ(KROhkHomEdgGen2Sur::GenerateAllCouples(&run.context), 12);
  KROhkEdgeRep* e = run.EdgeReps().front();
  KROhkPCurveRep* pc = e->GetFirstPCRep();
  ASSERT_NE(pc, nullptr);
  KROhkSurfRep* s = pc->GetSurfRep();
  const int16_t o = pc->GetOriVsERep();
  // The generator guessed the side; an undetermined guess leaves it, the
  // opposite one makes it two-sided.
  const int16_t g = pc->GetFaceSideVsERep();
  ASSERT_TRUE(g == 1 || g == -1) << g;
  EXPECT_TRUE(KROhkUtilRun::ERepSideKnownFilter(e, nullptr));
  EXPECT_EQ(e->AppendPCurve(pc->GetPCurve(), o, 2, 2, s, nullptr, nullptr, 0, nullptr), pc);
  EXPECT_EQ(pc->GetFaceSideVsERep(), g);
  EXPECT_EQ(e->GetFaceSideGuess(pc->GetSurface()), g);
  EXPECT_EQ(e->AppendPCurve(pc->GetPCurve(), o, static_cast<int16_t>(-g), 2, s, nullptr, nullptr, 0, nullptr), pc);
  EXPECT_EQ(pc->GetFaceSideVsERep(), 0);
  EXPECT_EQ(e->IsTwoSidedOn(pc->GetSurface()), 1);
  EXPECT_EQ(e->GetNbPCReps(), 2);
  int index = -1;
  ASSERT_EQ(s->FindERep(e, &index), 1);
  EXPECT_EQ(s->GetNbPCRepsOfERep(index), 1);

  KROhkChainMaster* chain = run.context.GetChain(KROhkContext::ERep);
  const int32_t before = KROhkAlgoElt::GetNbElements(chain);
  KROhkVertexRep* same[2] = {e->GetEndVRep(0), e->GetEndVRep(0)};
  {
    CapturedStreams quiet;
    EXPECT_EQ(CatchError([&] { new KROhkEdgeRep(&run.context, same, e->GetEdgeCurve(), nullptr, 1, nullptr, 1, nullptr); })
                  .number,
              13);
  }
  EXPECT_EQ(KROhkAlgoElt::GetNbElements(chain), before);

  KROhkVertexRep* ends[2] = {e->GetEndVRep(0), e->GetEndVRep(1)};
  KROhkEdgeRep* twin = new KROhkEdgeRep(&run.context, ends, e->GetEdgeCurve(), nullptr, 1, nullptr, 1, nullptr);
  EXPECT_EQ(twin->GetECrvRep(), e->GetECrvRep());
  EXPECT_EQ(e->GetNextInRing(), twin);
  EXPECT_EQ(twin->GetNextInRing(), e);
  EXPECT_EQ(e->GetECrvRep()->GetRootERep(), e);
  int16_t orientation = 0;
  EXPECT_EQ(KROhkEdgeRep::AlreadyExists(&run.context, ends[1], ends[0], e->GetEdgeCurve(), nullptr, orientation), twin);
  EXPECT_EQ(orientation, -1);
  delete twin;
  EXPECT_EQ(e->GetNextInRing(), e);
  EXPECT_EQ(e->GetPrevInRing(), e);

  KROhkVertexRep* corner = e->GetEndVRep(0);
  KROhkAccuPt* end = pc->GetEndAccuPt(o > 0 ? 0 : 1);
  ASSERT_NE(end, nullptr);
  const int adjacent = end->GetNbAdjPCReps();
  const int entries = s->GetNbEReps();
  delete e;
  EXPECT_EQ(KROhkAlgoElt::GetNbElements(chain), before - 1);
  EXPECT_EQ(s->GetNbEReps(), entries - 1);
  EXPECT_EQ(end->GetNbAdjPCReps(), adjacent - 1);
  EXPECT_EQ(corner->GetNbIncidentCells(), 2);
  EXPECT_EQ(KROhkAlgoElt::GetNbElements(run.context.GetChain(KROhkContext::PCRep)), 22);
}

// A corner left with one final edge rep: that rep turns Dangling and the
// walk stops at its other end, which keeps two; a network where every
// vertex rep meets three final reps is left alone.
TEST(EdgeReps, DanglingEdgeRepsPeeledFromTheirFreeEnd) {
  EdgeRun run(kro_fixtures::Box, 2.0);
  ASSERT_EQ(KROhkHomEdgGen2Sur::GenerateAllCouples(&run.context), 12);
  auto dangling = [&] {
    int n = 0;
    for (KROhkEdgeRep* e : run.EdgeReps()) n += e->GetStatus() == KROhkBasicEdgeRep::Dangling ? 1 : 0;
    return n;
  };
  KROhkEdgeRep::DeactivateDanglingEdgesBeforeDisconnect(&run.context);
  EXPECT_EQ(dangling(), 0);
  KROhkVertexRep* corner = kro_fixtures::FinalVReps(run.context).front();
  const std::vector<KROhkEdgeRep*> at = corner->GetEReps();
  ASSERT_EQ(at.size(), 3u);
  at[0]->SetStatus(KROhkBasicEdgeRep::Dead);
  at[1]->SetStatus(KROhkBasicEdgeRep::Dead);
  KROhkEdgeRep::DeactivateDanglingEdgesBeforeDisconnect(&run.context);
  EXPECT_EQ(at[2]->GetStatus(), KROhkBasicEdgeRep::Dangling);
  EXPECT_EQ(dangling(), 1);
}

// The surface rep's edge table grows by 100 entries: the 101st edge rep
// makes room for 200; an edge rep given twice keeps one entry, and a third
// p-curve rep for one entry is refused. No break exists, so the walk over
// the breaks' thick points ends at once.
TEST(EdgeReps, SurfaceRepTableAndCollisionWalk) {
  EdgeRun run(kro_fixtures::Box, 2.0);
  KROhkSurfRep* s = run.SurfReps().back();
  std::vector<KROhkEdgeRep*> made;
  for (int i = 0; i < 101; ++i) {
    made.push_back(new KROhkEdgeRep(&run.context, nullptr, nullptr, nullptr, 1, nullptr, 1, nullptr));
    s->AppendEdgeAndPCRep(made.back(), nullptr);
    EXPECT_EQ(s->GetERepCapacity(), i < 100 ? 100 : 200) << i;
  }
  EXPECT_EQ(s->AppendEdgeAndPCRep(made.front(), nullptr), 101);
  s->RemoveEdge(made[50]);
  EXPECT_EQ(s->GetNbEReps(), 100);
  EXPECT_EQ(s->FindERep(made[50]), 0);
  EXPECT_EQ(s->GetERep(50), made[51]);

  KROhkCollisionTptsCursor cursor;
  EXPECT_EQ(KROhkUtilScanCollisionTpts(&run.context, cursor), nullptr);
  EXPECT_EQ(cursor.edgeRepBreak, nullptr);
}

// What a surface rep lets go of at the end of a domain, on the generated
// box +2: the end points of its own edge reps (a point two of its entries
// share leaves both, edge reps laid elsewhere keep theirs), its tables
// (the elements stay in their chains), and the vertex reps its points take
// again from their thick points (none, or two different ones, are
// refused). The whole teardown then leaves nothing but the initial edge
// reps.
TEST(EdgeReps, SurfaceRepLetsGoOfTheDomainsElements) {
  EdgeRun run(kro_fixtures::Box, 2.0);
  ASSERT_EQ(KROhkHomEdgGen2Sur::GenerateAllCouples(&run.context), 12);
  KROhkSurfRep* s = run.SurfReps().back();
  ASSERT_EQ(s->GetNbEReps(), 4);
  std::vector<KROhkEdgeRep*> on, off;
  for (KROhkEdgeRep* e : run.EdgeReps()) (s->FindERep(e) ? on : off).push_back(e);
  ASSERT_EQ(off.size(), 8u);
  std::vector<KROPointOnEdgeCurve*> offEnds;
  for (KROhkEdgeRep* e : off)
    for (int end = 0; end < 2; ++end) offEnds.push_back(e->GetEndPOEC(end));
  for (KROhkEdgeRep* e : on) ASSERT_TRUE(e->GetEndPOEC(0) && e->GetEndPOEC(1));
  KROPointOnEdgeCurve* shared = offEnds.front();
  KROhkEdgeRep* first = new KROhkEdgeRep(&run.context, nullptr, nullptr, nullptr, 1, nullptr, 1, nullptr);
  KROhkEdgeRep* second = new KROhkEdgeRep(&run.context, nullptr, nullptr, nullptr, 1, nullptr, 1, nullptr);
  first->SetEndPOEC(0, shared);
  second->SetEndPOEC(1, shared);
  s->AppendEdgeAndPCRep(first, nullptr);
  s->AppendEdgeAndPCRep(second, nullptr);

  s->RemoveEndPOECs();
  for (KROhkEdgeRep* e : on) EXPECT_TRUE(!e->GetEndPOEC(0) && !e->GetEndPOEC(1));
  EXPECT_TRUE(!first->GetEndPOEC(0) && !second->GetEndPOEC(1));
  for (size_t i = 0; i < off.size(); ++i)
    for (int end = 0; end < 2; ++end) EXPECT_EQ(off[i]->GetEndPOEC(end), offEnds[2 * i + end]) << i;
  s->RemoveEdge(first);
  s->RemoveEdge(second);
  delete first;
  delete second;

  ASSERT_EQ(s->GetNbAccuPts(), 4);
  std::vector<KROhkVertexRep*> before;
  for (int i = 0; i < s->GetNbAccuPts(); ++i) {
    before.push_back(s->GetAccuPt(i)->GetVRep());
    ASSERT_NE(before.back(), nullptr);
    s->GetAccuPt(i)->SetVRepField(nullptr);
  }
  s->UpdateAccuPtsVReps();
  for (int i = 0; i < s->GetNbAccuPts(); ++i) EXPECT_EQ(s->GetAccuPt(i)->GetVRep(), before[static_cast<size_t>(i)]);
  // Two thick points of two corners in one point; a point with none.
  int32_t i0 = 0, i1 = 0;
  KROhkPoint* t0 = s->GetAccuPt(0)->GetThkPoint(0, &i0);
  KROhkPoint* t1 = s->GetAccuPt(1)->GetThkPoint(0, &i1);
  KROhkAccuPt* mixed = new KROhkAccuPt(&run.context, s, 0);
  mixed->AddThkPoint(t0, i0);
  mixed->AddThkPoint(t1, i1);
  KROhkAccuPt* empty = new KROhkAccuPt(&run.context, s, 1);
  CapturedStreams quiet;
  const kro_fixtures::CaughtError two = CatchError([&] { mixed->UpdateVRep(); });
  const kro_fixtures::CaughtError none = CatchError([&] { s->UpdateAccuPtsVReps(); });
  quiet.End();
  EXPECT_EQ(two.key, "TopOpIntShell");
  EXPECT_EQ(none.key, "TopOpIntShell");
  EXPECT_NE(quiet.out.find("BFTIER 5307 in "), std::string::npos);
  EXPECT_NE(quiet.out.find("BFTIER 5308 in "), std::string::npos);
  s->RemoveAccuPt(empty);
  delete empty;
  delete mixed;

  const int32_t points = KROhkAlgoElt::GetNbElements(run.context.GetChain(KROhkContext::AcPt));
  s->FreeTables();
  EXPECT_EQ(s->GetNbAccuPts(), 0);
  EXPECT_EQ(s->GetNbEReps(), 0);
  EXPECT_EQ(s->GetNbFaceReps(), 0);
  EXPECT_EQ(KROhkAlgoElt::GetNbElements(run.context.GetChain(KROhkContext::AcPt)), points);

  run.context.EndWorkingWithDomain();
  for (int c = 0; c < KROhkContext::GetNbChains(); ++c)
    EXPECT_EQ(KROhkAlgoElt::GetNbElements(run.context.GetChain(c)) == 0, c != KROhkContext::IERep) << c;
}

// A directional rep told about the box edge x = 10, y = 20 (+2) towards
// the offset of its face y = 20: the generated edge rep on that edge finds
// the record of that edge and face (not those of another face or edge;
// two records scoring alike keep the first), and takes from it its input
// edge and sides.
TEST(EdgeReps, DirectionalRepGivesTheEdgeAndSides) {
  EdgeRun run(kro_fixtures::Box, 2.0);
  ASSERT_EQ(KROhkHomEdgGen2Sur::GenerateAllCouples(&run.context), 12);
  KROFace* a = kro_fixtures::FaceInPlane(run.body, 0, 10.0);
  KROFace* b = kro_fixtures::FaceInPlane(run.body, 1, 20.0);
  KROEdge* edge = nullptr;
  KROEdge* other = nullptr;
  for (KROCell* c : kro_fixtures::CellsOf(run.body, 1)) {
    KROListPtrKROCell faces;
    static_cast<KROEdge*>(c)->GetBnddFaces(run.body, faces);
    const bool onA = faces[1] == a || faces[2] == a, onB = faces[1] == b || faces[2] == b;
    if (onA && onB) edge = static_cast<KROEdge*>(c);
    if (onB && !onA && !other) other = static_cast<KROEdge*>(c);
  }
  ASSERT_NE(edge, nullptr);
  ASSERT_NE(other, nullptr);
  KROhkEdgeRep* e = KROhkEdgeRep::FindByEdge(edge, &run.context, 1, nullptr, 1);
  ASSERT_NE(e, nullptr);
  KROSurface* imageB = KROhkUtilOffset::GetFaceOffsetSurface(&run.context, b);
  KROhkSurfRep* repB = KROhkSurfRep::Find(&run.context, imageB);
  ASSERT_NE(repB, nullptr);
  KROOffSurAtt* att = KROOffSurAtt::Find(&run.context, a->GetSurface());
  ASSERT_NE(att, nullptr);
  KROhkDirectionalSurfRep* d = new KROhkDirectionalSurfRep(&run.context, att);
  att->AppendSurfRep(d, 5.0);
  const double valueA = KROhkUtilOffset::GetSignedOffset(&run.context, a);
  const double valueB = KROhkUtilOffset::GetSignedOffset(&run.context, b);
  d->AddBoundingEdge(edge, a, valueA, -1, 1);   // towards A's offset: not B's
  d->AddBoundingEdge(other, b, valueB, -1, 1);  // an edge e does not follow
  d->AddBoundingEdge(edge, b, valueB, 1, -1);   // the one
  d->AddBoundingEdge(edge, b, valueB, -1, 1);   // same score: the first stays
  int16_t orientation = 0;
  EXPECT_EQ(d->FindEdgeInformNum(e, repB, orientation), 3);
  EXPECT_EQ(orientation, 1);
  int16_t side = 2, neighbourSide = 2;
  KROEdge* input = nullptr;
  d->UpdateEdgeRepSides(e, repB, side, input, neighbourSide);
  int16_t along = 1;
  edge->GetCurve(&along);
  EXPECT_EQ(input, edge);
  EXPECT_EQ(side, along > 0 ? 1 : -1);
  EXPECT_EQ(neighbourSide, along > 0 ? -1 : 1);
  EXPECT_EQ(e->GetInitEdge(), edge);
}

// A copy of a p-curve rep of the generated box is detached (no edge rep,
// orientation 0, no next) with the same p-curve, surface, guesses, closure,
// end parameters, UV box and end accumulation points, which list it beside
// the original; deleting it leaves the original, its edge rep and its ends
// as they were.
TEST(PCurveReps, CopyIsDetachedWithTheSameData) {
  EdgeRun run(kro_fixtures::Box, 2.0);
  ASSERT_EQ(KROhkHomEdgGen2Sur::GenerateAllCouples(&run.context), 12);
  KROhkEdgeRep* e = run.EdgeReps().front();
  KROhkPCurveRep* pc = e->GetFirstPCRep();
  ASSERT_NE(pc, nullptr);
  const KROSurLimits box = pc->GetUVLimits();
  KROhkChainMaster* chain = run.context.GetChain(KROhkContext::PCRep);
  const int32_t before = KROhkAlgoElt::GetNbElements(chain);
  auto adjacent = [](KROhkAccuPt* a) {
    std::vector<KROhkPCurveRep*> reps;
    for (int i = 0; i < a->GetNbAdjPCReps(); ++i) reps.push_back(a->GetAdjPCRep(i));
    return reps;
  };
  KROhkPCurveRep* copy = new KROhkPCurveRep(*pc);
  EXPECT_EQ(KROhkAlgoElt::GetNbElements(chain), before + 1);
  EXPECT_NE(copy->GetNumber(), pc->GetNumber());
  EXPECT_EQ(copy->GetOwningERep(), nullptr);
  EXPECT_EQ(copy->GetOriVsERep(), 0);
  EXPECT_EQ(copy->GetNextInERep(), nullptr);
  EXPECT_EQ(copy->GetPCurve(), pc->GetPCurve());
  EXPECT_EQ(copy->GetSurface(), pc->GetSurface());
  EXPECT_EQ(copy->GetFaceSideGuess(), pc->GetFaceSideGuess());
  EXPECT_EQ(copy->GetVolSideGuess(), pc->GetVolSideGuess());
  EXPECT_EQ(copy->GetClosureNumber(), pc->GetClosureNumber());
  for (int end = 0; end < 2; ++end) {
    EXPECT_EQ(copy->GetEndCrvParm(end).GetParam(), pc->GetEndCrvParm(end).GetParam());
    KROhkAccuPt* a = pc->GetEndAccuPt(end);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(copy->GetEndAccuPt(end), a);
    const std::vector<KROhkPCurveRep*> reps = adjacent(a);
    EXPECT_EQ(std::count(reps.begin(), reps.end(), copy), 1);
    EXPECT_EQ(std::count(reps.begin(), reps.end(), pc), 1);
  }
  const KROSurLimits copied = copy->GetUVLimits();
  EXPECT_EQ(copied.GetUMin(), box.GetUMin());
  EXPECT_EQ(copied.GetUMax(), box.GetUMax());
  EXPECT_EQ(copied.GetVMin(), box.GetVMin());
  EXPECT_EQ(copied.GetVMax(), box.GetVMax());
  delete copy;
  EXPECT_EQ(KROhkAlgoElt::GetNbElements(chain), before);
  EXPECT_EQ(e->GetFirstPCRep(), pc);
  EXPECT_EQ(e->GetNbPCReps(), 2);
  for (int end = 0; end < 2; ++end) {
    const std::vector<KROhkPCurveRep*> reps = adjacent(pc->GetEndAccuPt(end));
    EXPECT_EQ(std::count(reps.begin(), reps.end(), pc), 1);
    EXPECT_EQ(std::count(reps.begin(), reps.end(), copy), 0);
  }
}

// A composite graph edge of the test: its components in order, each with
// its orientation in it.
class Composite : public KROhkGEdge {
 public:
  Composite(KROhkContext* context, std::vector<std::pair<KROhkGEdge*, int16_t>> components)
      : KROhkGEdge(context, context->GetChain(KROhkContext::LRep), nullptr), _components(std::move(components)) {}
  int16_t IsClosed() const override { return 0; }
  KROhkPCurveRep* GetPCurveRep() override { return nullptr; }
  int16_t Contains(KROhkGEdge*, int16_t& o, KROhkGEdge*& a, KROhkGEdge*& b, int16_t& oa, int16_t& ob) override {
    o = oa = ob = 0;
    a = b = nullptr;
    return 0;
  }
  int16_t IsSameAs(KROhkGEdge*, int16_t& o) override { return o = 0; }
  KROhkVertexRep* GetEndVRep(int, KROhkGEdge*& edge, int16_t& o) override {
    edge = nullptr;
    o = 0;
    return nullptr;
  }
  int32_t GetNbComponents() const override { return static_cast<int32_t>(_components.size()); }
  KROhkGEdge* GetComponent(int32_t i, int16_t& o) override {
    o = _components.at(static_cast<size_t>(i)).second;
    return _components.at(static_cast<size_t>(i)).first;
  }
  int32_t GetNbPCReps() const override { return 0; }
  KROhkPCurveRep* GetPCRep(int32_t, int16_t& o) override { return (o = 0, nullptr); }
  KROhkPCurveRep* GetLastPCRep(int16_t& o) override { return (o = 0, nullptr); }
  KROhkPCurveRep* NextPCRep(KROhkPCIter&, KROhkPCurveRep*, int16_t& o) override { return (o = 0, nullptr); }

 private:
  std::vector<std::pair<KROhkGEdge*, int16_t>> _components;
};

std::string DumpOf(const KROhkPCIter& stack) {
  KROPLXOutput::std_out.BeginCapture();
  stack.Dump(KROPLXOutput::std_out);
  return KROPLXOutput::std_out.EndCapture();
}

// The walk stack: depth first through nested composites, each p-curve rep
// with the product of the orientations down to it, in both senses of the
// whole; an empty composite is passed over; a nesting deeper than the five
// entries the stack holds in itself grows it while walking; pops come back
// in reverse order; the dump shows tags, orientations and indexes.
TEST(PCurveWalk, DepthFirstThroughComposites) {
  EdgeRun run(kro_fixtures::Box, 2.0);
  ASSERT_EQ(KROhkHomEdgGen2Sur::GenerateAllCouples(&run.context), 12);
  std::vector<KROhkPCurveRep*> pc;
  for (KROhkEdgeRep* e : run.EdgeReps()) pc.push_back(e->GetFirstPCRep());
  ASSERT_GE(pc.size(), 4u);
  KROhkContext* c = &run.context;
  // A = [pc0 +1, B -1, (empty) +1, pc3 +1], B = [pc1 +1, pc2 -1].
  Composite* b = new Composite(c, {{pc[1], 1}, {pc[2], -1}});
  Composite* empty = new Composite(c, {});
  Composite* a = new Composite(c, {{pc[0], 1}, {b, -1}, {empty, 1}, {pc[3], 1}});
  for (int16_t sense : {1, -1}) {
    KROhkPCIter stack;
    stack.Push(a, sense);
    std::vector<std::pair<KROhkPCurveRep*, int>> walked;
    int16_t o = 0;
    while (KROhkPCurveRep* r = stack.Next(o)) walked.push_back({r, o});
    const std::vector<std::pair<KROhkPCurveRep*, int>> expected = {
        {pc[0], sense}, {pc[1], -sense}, {pc[2], sense}, {pc[3], sense}};
    EXPECT_EQ(walked, expected) << sense;
    EXPECT_EQ(o, 0);
    EXPECT_EQ(stack.GetSize(), 0);
  }
  // Seven composites nested, each holding the next backwards, the last
  // holding pc0: reached with orientation (-1)^6 x 1 inside, then done.
  KROhkGEdge* inner = pc[0];
  for (int i = 0; i < 7; ++i) inner = new Composite(c, {{inner, static_cast<int16_t>(i == 0 ? 1 : -1)}});
  KROhkPCIter deep;
  deep.Push(inner, 1);
  int16_t o = 0;
  EXPECT_EQ(deep.Next(o), pc[0]);
  EXPECT_EQ(o, 1);
  EXPECT_EQ(deep.GetSize(), 7);
  EXPECT_EQ(deep.GetCapacity(), 10);
  EXPECT_EQ(deep.Next(o), nullptr);
  EXPECT_EQ(o, 0);
  EXPECT_EQ(deep.GetSize(), 0);
  // Push and pop past the inline room.
  KROhkPCIter stack;
  EXPECT_EQ(DumpOf(stack), "< empty PCIter (_CurSize=0) >");
  for (int i = 0; i < 12; ++i) stack.Push(pc[static_cast<size_t>(i % 4)], static_cast<int16_t>(i % 2 ? -1 : 1));
  EXPECT_EQ(stack.GetCapacity(), 15);
  for (int i = 11; i >= 0; --i) {
    EXPECT_EQ(stack.Pop(o), pc[static_cast<size_t>(i % 4)]);
    EXPECT_EQ(o, i % 2 ? -1 : 1);
  }
  EXPECT_EQ(stack.Pop(o), nullptr);
  EXPECT_EQ(o, 0);
  stack.Push(a, 1);
  stack.Next(o);
  stack.Push(pc[3], -1);
  EXPECT_EQ(DumpOf(stack), "<" + std::to_string(a->GetNumber()) + "(1)#0 - " + std::to_string(pc[3]->GetNumber()) +
                               "(-1)#-1>");
  CapturedStreams quiet;
  const int refused = kro_fixtures::CatchError([&] { stack.Push(nullptr, 1); }).number;
  quiet.End();
  EXPECT_EQ(refused, 13);
  EXPECT_EQ(stack.GetSize(), 2);
}

}  // namespace


// Occurrences of a text in another.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// The context's full dump after the edge stage, on the standard trace
// stream: the nine chains in order, each after its heading with its class
// dump (the count of its elements, or empty), then the input body's cells
// with the run's attributes, then the closing line. Box +2: 16 thick
// points, 6 surface reps, 16 vertex reps, 12 edge reps, the rest empty; 1
// volume, 6 faces (offset 2, moved, each image on its own surface rep), 12
// sharp edges, 8 vertices with their vertex rep. Cylinder +1: 4 faces, 4
// sharp arcs and 2 smooth lines, 4 vertices.
TEST(ContextDumpAll, ChainsThenTheCellsOfTheBody) {
  struct Case {
    KROBody* (*make)(KROGeoFactory*);
    double d;
    size_t faces, sharp, smooth, vertices;
  };
  for (const Case& c : {Case{kro_fixtures::Box, 2.0, 6, 12, 0, 8}, Case{kro_fixtures::Cylinder, 1.0, 4, 4, 2, 4}}) {
    EdgeRun run(c.make, c.d, true);
    CapturedStreams out;
    run.context.DumpAll();
    out.End();
    const std::string& text = out.out;
    EXPECT_TRUE(out.err.empty());
    const struct {
      const char* heading;
      KROhkContext::Chain chain;
    } chains[] = {{"de tous les KROhkPoint", KROhkContext::Tp}, {"des SReps", KROhkContext::SRep},
                  {"des KROhkVertexRep", KROhkContext::VRep},   {"des KROhkSkinBorderVRep", KROhkContext::Skbv},
                  {"des KROhkEdgeRep", KROhkContext::ERep},     {"des KROhkMultiERep", KROhkContext::MErp},
                  {"des KROhkFaceRep", KROhkContext::FRep},     {"des KROhkShellRep", KROhkContext::ShellRep},
                  {"des KROhkVolRep", KROhkContext::VolRep}};
    size_t at = 0;
    for (const auto& chain : chains) {
      KROhkChainMaster* master = run.context.GetChain(chain.chain);
      const std::string heading = std::string("KROhkContext::DumpAll - sortie : liste ") + chain.heading + "\nKROhkAlgoElt(" +
                                  master->GetShortClassName() + ")::DumpClass ====> " +
                                  std::to_string(master->GetLastNumber()) + " objet(s) au plus\n";
      const size_t found = text.find(heading, at);
      ASSERT_NE(found, std::string::npos) << heading;
      at = found + heading.size();
      EXPECT_EQ(text.compare(at, 27, " classe vide (_Root = NULL)") == 0, master->GetRoot() == nullptr) << heading;
    }
    for (KROhkContext::Chain chain : {KROhkContext::Tp, KROhkContext::SRep, KROhkContext::VRep, KROhkContext::ERep})
      EXPECT_GT(run.context.GetChain(chain)->GetLastNumber(), 0);
    const std::string tag = std::to_string(run.body->GetPersistentTag());
    const size_t body = text.find("--- Dump des cellules & attributs du body " + tag + " ---", at);
    ASSERT_NE(body, std::string::npos);
    const std::string cells = text.substr(body);
    EXPECT_EQ(Count(cells, "\n  vol "), 1u);
    EXPECT_EQ(Count(cells, "\n  fac "), c.faces);
    EXPECT_EQ(Count(cells, "\n  edg "), c.sharp + c.smooth);
    EXPECT_EQ(Count(cells, "\n     vtx "), c.vertices);
    std::ostringstream offset;
    offset << "- - Offset=" << c.d << "\n";
    EXPECT_EQ(Count(cells, offset.str()), c.faces);
    EXPECT_EQ(Count(cells, "touch=YES"), c.faces + c.sharp + c.smooth);
    EXPECT_EQ(Count(cells, "edge vive "), c.sharp);
    EXPECT_EQ(Count(cells, "edge morte "), c.smooth);
    EXPECT_EQ(Count(cells, "[NO ATT]"), 0u);
    EXPECT_EQ(Count(cells, "[image sur=EMPTY]"), 0u);
    // Each face's image has its surface rep.
    EXPECT_EQ(Count(cells, "->SRep#"), c.faces);
    const std::string end = "--- Fin du Dump (Body " + tag + ") ---";
    ASSERT_NE(cells.find(end), std::string::npos);
    const std::string last = "KROhkContext::DumpAll - sortie\n";
    ASSERT_GE(text.size(), last.size());
    EXPECT_EQ(text.compare(text.size() - last.size(), last.size(), last), 0);
    EXPECT_EQ(text.find("0x"), std::string::npos);
    // The volume alone, with its faces one column further in; the faces
    // alone, with their edges two columns further in, each bounding cell
    // with its side there. On the box every face's normal leaves the
    // matter (R), and each edge runs along one face's loop (L) and against
    // the other's (R).
    CapturedStreams volume;
    KROhkUtilDump::DumpBody(run.body, KROPLXOutput::std_out, &run.context, 3);
    KROhkUtilDump::DumpBody(run.body, KROPLXOutput::std_out, &run.context, 2);
    volume.End();
    EXPECT_EQ(Count(volume.out, "\n  vol "), 1u);
    EXPECT_EQ(Count(volume.out, "\n   fac "), c.faces);
    EXPECT_EQ(Count(volume.out, "\n  -----------------------------------------------------------\n   fac "), c.faces - 1);
    EXPECT_EQ(Count(volume.out, "\n  fac "), c.faces);
    EXPECT_EQ(Count(volume.out, "\n    edg "), 2 * (c.sharp + c.smooth));
    if (c.make == kro_fixtures::Box) {
      EXPECT_EQ(Count(volume.out, " (L) touch"), c.sharp);
      EXPECT_EQ(Count(volume.out, " (R) touch"), c.faces + c.sharp);
    }
  }
}

// The box's top face alone offset by +2: the couples of faces of null
// offset whose thick points are all untouched go to the copy generator.
// The bottom face's four edges are copied: each gets a final, iso-topological
// edge rep on its own edge curve and edge, between the final vertex reps
// of its ends (at the input vertices, z = 0), with the edge's own pcurves
// on the surface reps of its two faces. The driver goes on through the
// face reps (RunThroughFaceReps: the volume rebuild would give the edge
// reps edges).
TEST(EdgeStage, UntouchedCouplesAreCopied) {
  FactoryScope f;
  KROBody* body = kro_fixtures::Box(f);
  KROhkDbgPilot debug{1, 0};
  KROhkContext context(body, 1, &debug);
  KROManThick driver(&context, body->GetDomain(1));
  KROhkUtilAttrib::CreateInitEdgeReps(&context, body);
  const int32_t visit = KROGiveUniqueAttributeKey();
  KROFace* top = nullptr;
  KROFace* bottom = nullptr;
  for (KROFace* face : kro_fixtures::FacesOf(body)) {
    KROMathBox b;
    face->GetBoundingBox(b);
    if (b.GetMin(2) > 1.0) top = face;
    if (b.GetMax(2) < 1.0) bottom = face;
  }
  ASSERT_TRUE(top && bottom);
  for (KROFace* face : kro_fixtures::FacesOf(body))
    KROhkUtilAttrib::SetOffset(&context, face, visit, face == top ? 2.0 : 0.0, 0);
  KROhkUtilAttrib::RemoveKeyOnCells(body, 0, visit, 2);
  KROhkUtilAttrib::PropagateTouchFlagsToEdges(&context, body);
  KROhkUtilOffset::CreateInitEdgCrvObjects(&context, body->GetDomain(1));
  CapturedStreams quiet;
  const auto error = CatchError([&] { driver.RunThroughFaceReps(); });
  quiet.End();
  EXPECT_EQ(error.number, -1) << error.key;
  EXPECT_EQ(quiet.out.find("BFTIER 1262"), std::string::npos) << quiet.out;
  std::vector<KROEdge*> edges;
  for (KROCell* c : kro_fixtures::CellsOf(body, 1)) {
    KROMathBox b;
    static_cast<KROEdge*>(c)->GetCurve()->GetBoundingBox(b);
    if (b.GetMax(2) < 1.0) edges.push_back(static_cast<KROEdge*>(c));
  }
  ASSERT_EQ(edges.size(), 4u);
  for (KROEdge* edge : edges) {
    KROhkEdgeRep* rep = KROhkEdgeRep::Find(&context, edge);
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(rep->GetStatus(), KROhkBasicEdgeRep::Final);
    EXPECT_EQ(rep->GetIsoTopological(), 1);
    EXPECT_EQ(rep->GetEdgeCurve(), edge->GetCurve());
    EXPECT_EQ(rep->GetCurEdge(), edge);
    EXPECT_EQ(rep->GetNbPCReps(), 2);
    for (int end = 0; end < 2; ++end) {
      const KROMathPoint p = rep->GetEndVRep(end)->GetBarycenter();
      EXPECT_NEAR(p.GetZ(), 0.0, context.GetTolerance());
    }
    for (KROhkPCurveRep* pc = rep->GetFirstPCRep(); pc; pc = pc->GetNextInERep()) {
      // On the input faces' own surfaces (their offset is null).
      EXPECT_EQ(pc->GetPCurve(), edge->GetGeometryOnFace(pc->GetInitFace(1) ? pc->GetInitFace(1) : pc->GetInitFace(-1)));
      if (pc->GetSurfRep()) EXPECT_EQ(pc->GetSurfRep()->GetImage(), pc->GetPCurve()->GetSurface());
    }
  }
}
