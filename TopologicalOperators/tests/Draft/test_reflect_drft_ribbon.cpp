// The reflect-line draft ribbon on the sphere R = 10 (four faces on two
// spheres), in place and turned 30 degrees about (1, 2, 3) / sqrt(14),
// moved by (7, -4, 2), pulled along its polar axis at 5 degrees: the
// reflect line is the circle where the sphere slopes 5 degrees to the
// pull, the outer normal leaning 5 degrees towards the pull: z =
// 0.8715574 (10 sin 5 degrees) of radius 9.9619470, the circle the cone
// that replaces the barrel's undercut below it is tangent along; the angle
// analysis; the macro tool and tool.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "KROCrvLimits.h"
#include "KRODraftSurfaceComputer.h"
#include "KROPCurve.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROReflectDrftRib.h"
#include "KRORibInit.h"
#include "KROSolidFixtures.h"
#include "KROPoint.h"
#include "KROTopRibSupport.h"
#include "KROVertex.h"

namespace {

int Raised(const std::function<void()>& call) {
  try {
    call();
  } catch (const KROErrorThrow& e) {
    return e.Get()->GetNumber();
  }
  return -1;
}

// 10 sin 5 degrees and 10 cos 5 degrees.
constexpr double kCircleHeight = 0.8715574;
constexpr double kCircleRadius = 9.9619470;
// The closed forms above are given to 7 decimals.
constexpr double kDecimals = 1e-7;

class ReflectDrftRibbon : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    if (GetParam()) {
      kro_test::TurnedTestFrame(x, y, z, o);
    }
    sphere = kro_test::BuildSphere(f, KROMathAxis(o, x, y, z), 10.0);
    KROListPtrKROBody bodies;
    KROListPtrKRODomain domains;
    bodies.Append(sphere.body);
    domains.Append(sphere.shell);
    macro.reset(new KROReflectDrftRibMacroTool(f->CreateBody(), bodies, &domains, nullptr));
    macro->SetDirection(z);
    for (KROFace* face : sphere.faces) macro->AddFaceToDraft(macro->GetSupportImage(face));
  }
  void TearDown() override {
    for (KRORibMultiInitManager* m : managers) delete m;
    managers.clear();
    ribbon.reset();
    macro.reset();
    PLXCloseRootContainer(f);
  }
  KROGeoFactory* f = nullptr;
  KROMathPoint o{0, 0, 0};
  KROMathVector x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  kro_test::Solid sphere;
  std::unique_ptr<KROReflectDrftRibMacroTool> macro;
  std::unique_ptr<KROReflectDrftRib> ribbon;
  std::vector<KRORibMultiInitManager*> managers;
};

}  // namespace

// Seeded on the sphere's faces and propagated, the ribbon runs round the
// reflect circle and closes: every step's track lies on it.
TEST_P(ReflectDrftRibbon, RoundTheReflectCircle) {
  macro->SetAngle(5.0);
  ribbon.reset(new KROReflectDrftRib);
  ribbon->SetMacroTool(macro.get());
  ribbon->FindInitialNuplets(managers);
  ASSERT_GE(ribbon->GetNbNuplets(), 1);
  ribbon->Propagate(managers);
  EXPECT_TRUE(ribbon->IsClosed());
  for (int32_t k = ribbon->GetStartOfRib(); k >= 1 && k <= ribbon->GetEndOfRib(); ++k) {
    auto* step = dynamic_cast<KROReflectDrftRibNuplet*>(ribbon->GetNuplet(k));
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->GetTrackVsConeLocation(), 1);
    auto* geo = dynamic_cast<KROReflectDrftRibGeoNuplet*>(step->GetGeoNuplet());
    ASSERT_NE(geo, nullptr);
    KROEdgeCurve* curve = geo->GetEdgeCurve();
    ASSERT_NE(curve, nullptr);
    KROCrvLimits l;
    curve->GetLimits(l);
    for (int i = 0; i <= 8; ++i) {
      const KROMathPoint p = curve->EvalPoint(l.GetLowValue() + (l.GetHighValue() - l.GetLowValue()) * i / 8);
      const KROMathVector r = p - o;
      const double height = r * z;
      EXPECT_NEAR(height, kCircleHeight, kDecimals) << k << " " << i;
      EXPECT_NEAR((r - z * height).Norm(), kCircleRadius, kDecimals) << k << " " << i;
    }
  }
  EXPECT_EQ(ribbon->ComputeSupportEdgesType(1, ribbon->GetNbNuplets(), 2), 3);
  // The sphere bends away from its outer side across the circle, the same
  // way all round: one edge type; the draft side follows the steps.
  int type = -1;
  for (int32_t k = ribbon->GetStartOfRib(); k >= 1 && k <= ribbon->GetEndOfRib(); ++k) {
    auto* step = dynamic_cast<KROReflectDrftRibNuplet*>(ribbon->GetNuplet(k));
    const int t = step->GetEdgeType();
    if (type == -1) type = t;
    EXPECT_EQ(t, type) << k;
    const int side = step->GetDraftSide();
    EXPECT_TRUE(side == 1 || side == -1) << k;
    EXPECT_EQ(Raised([&] { step->WithSpecialFace(); }), 15);  // on a face
  }
  // The sphere bends away from its outer side: above the circle it slopes
  // more than 5 degrees, below it less, and the cone replaces the part
  // below, against the pull: the convex side (type 1).
  EXPECT_EQ(type, 1);
  EXPECT_EQ(ribbon->ComputeSupportEdgesType(ribbon->GetStartOfRib(), ribbon->GetEndOfRib(), 0), type);
}

// Within half a degree of zero the angle is refused; 0.6 degrees gives 1,
// -0.6 gives -1 and turns the pull and the angle over.
TEST_P(ReflectDrftRibbon, AngleAnalysis) {
  struct Row {
    double angle;
    int expected;  // 0: refused
  };
  for (const Row& r : {Row{0.5, 0}, Row{-0.5, 0}, Row{0.0, 0}, Row{0.6, 1}, Row{-0.6, -1}}) {
    SCOPED_TRACE(r.angle);
    macro->SetDirection(z);
    macro->SetAngle(r.angle);
    KROReflectDrftRib one;
    one.SetMacroTool(macro.get());
    if (r.expected == 0) {
      EXPECT_EQ(Raised([&] { one.GetAngleAnalysis(); }), 15);
      continue;
    }
    EXPECT_EQ(one.GetAngleAnalysis(), r.expected);
    one.InvertAngleAndDirectionIfNecessary();
    EXPECT_LT((macro->GetDirection() - z * static_cast<double>(r.expected)).Norm(), 1e-12);
    EXPECT_EQ(macro->GetAngle(), r.angle * r.expected);
  }
}

// One support only, one tool reused; the draft data read through it, the
// defaults without a macro tool; seeding wants faces to draft.
TEST_P(ReflectDrftRibbon, MacroToolAndTool) {
  KROTopRibSupport support(macro->GetSupportImage(sphere.faces[0]), 1, 1, 1);
  KROTopRibSupport* supports[1] = {&support};
  auto* tool = dynamic_cast<KROReflectDrftRibTool*>(macro->GetTool(supports, 1));
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(macro->GetTool(supports, 1), tool);
  EXPECT_EQ(Raised([&] { macro->GetTool(supports, 2); }), 0x2000e);
  EXPECT_EQ(tool->GetInitialIndex(), 1);
  macro->SetAngle(3.0);
  EXPECT_EQ(tool->GetAngle(), 3.0);
  EXPECT_LT((tool->GetDirection() - z).Norm(), 1e-12);
  double low = 0, high = 0;
  tool->GetDraftExtent(low, high);
  EXPECT_EQ(low, -high);
  if (!GetParam()) EXPECT_NEAR(high, 24.0, 0.01);  // 1.2 times the sphere's box
  EXPECT_EQ(macro->GetSideToKeep(1), 2);
  EXPECT_TRUE(macro->IsStoppedByFreeEdge(1));
  EXPECT_TRUE(macro->CheckValidity());
  std::unique_ptr<KROTopRibNuplet> step(tool->CreateNuplet());
  EXPECT_NE(dynamic_cast<KROReflectDrftRibNuplet*>(step.get()), nullptr);
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  KROReflectDrftRibMacroTool empty(macro->GetCreationBody(), bodies, &domains, nullptr);
  KROReflectDrftRib bare;
  bare.SetMacroTool(&empty);
  EXPECT_EQ(Raised([&] { bare.FindInitialNuplets(managers); }), 15);
  EXPECT_TRUE(managers.empty());
}

// The seamed cylinder r = 5, h = 10 pulled across its axis at 30 degrees:
// its reflect lines are the generators where the outer normal makes 60
// degrees with the pull (x = 2.5). The seed is one of them; the other
// initial solution is not covered, so the second pass runs and the ribbon
// rolls from the generator's ends along the circles bounding the face
// (every step on the cylinder, the steps along edges on its circles).
TEST_P(ReflectDrftRibbon, GeneratorsOfACylinderAcrossThePull) {
  const kro_test::Solid cylinder = kro_test::BuildSeamedCylinder(f, o, o + z * 10.0, 5.0);
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  bodies.Append(cylinder.body);
  domains.Append(cylinder.shell);
  KROReflectDrftRibMacroTool across(f->CreateBody(), bodies, &domains, nullptr);
  across.SetDirection(x);
  across.SetAngle(30.0);
  across.AddFaceToDraft(across.GetSupportImage(cylinder.faces[2]));
  KROReflectDrftRib one;
  one.SetMacroTool(&across);
  one.FindInitialNuplets(managers);
  ASSERT_EQ(one.GetNbNuplets(), 1);
  one.Propagate(managers);
  EXPECT_TRUE(one.IsPropagated());
  int generators = 0;
  for (int32_t k = 1; k <= one.GetNbNuplets(); ++k) {
    KROTopRibNuplet* step = one.GetNuplet(k);
    const bool onFace = step->GetSupp(1)->GetDimension() == 2;
    for (int end : {-1, 1}) {
      KROVertex* v = step->GetEndVertex(end, 1);
      ASSERT_NE(v, nullptr);
      const KROMathVector d = v->GetPoint()->GetMathPoint() - o;
      const double h = d * z;
      EXPECT_NEAR((d - z * h).Norm(), 5.0, 1e-9) << k;
      if (onFace) {
        EXPECT_NEAR(d * x, 2.5, 1e-7) << k;  // 5 cos 60 degrees
      } else {
        EXPECT_TRUE(std::fabs(h) < 1e-9 || std::fabs(h - 10.0) < 1e-9) << k << " " << h;
      }
    }
    generators += onFace ? 1 : 0;
  }
  EXPECT_EQ(generators, 1);
  for (KRORibMultiInitManager* m : managers) delete m;
  managers.clear();
}

// A solution on the sphere's reflect circle: its track an edge curve of its
// own on the circle's pcurve; copies share the draft surface computer
// (removed once, with the last holder, whichever goes first) and own
// copies of the end parameters; only side 0 may be chosen.
TEST_P(ReflectDrftRibbon, SolutionCopiesShareTheComputer) {
  macro->SetAngle(5.0);
  ribbon.reset(new KROReflectDrftRib);
  ribbon->SetMacroTool(macro.get());
  ribbon->FindInitialNuplets(managers);
  auto* source = dynamic_cast<KROReflectDrftRibGeoNuplet*>(ribbon->GetNuplet(ribbon->GetStartOfRib())->GetGeoNuplet());
  ASSERT_NE(source, nullptr);
  KROCurve* pcurve = source->GetPCurve();
  ASSERT_NE(pcurve, nullptr);
  auto g = std::make_unique<KROReflectDrftRibGeoNuplet>();
  g->SetFactory(f);
  g->SetSupportSurface(source->GetInitialSurface());
  g->SetSurfaceOrientation(source->GetInitialSurfaceOrientation());
  g->SetTrackCurve(pcurve);
  EXPECT_EQ(g->GetPCurve(), pcurve);
  EXPECT_EQ(g->GetEdgeCurve()->GetOrientation(pcurve), 1);
  EXPECT_EQ(g->GetDimension(), 1);
  EXPECT_EQ(g->GetTrack(0), g->GetEdgeCurve());
  EXPECT_EQ(Raised([&] { g->GetTrack(1); }), 0x2001a);
  EXPECT_EQ(Raised([&] { g->SetSupportForDraftSurf(1); }), 15);
  g->SetSupportForDraftSurf(0);
  g->SetSide(-1);
  g->SetDraftDirection(z);
  g->SetDraftAngle(5.0);
  KROCrvLimits l;
  g->GetEdgeCurve()->GetLimits(l);
  g->SetEndParam(-1, KROCrvParam(l.GetLowValue() + 0.25 * (l.GetHighValue() - l.GetLowValue()), g->GetEdgeCurve()));
  g->SetDSC(CreateDraftSurfaceComputer(f, static_cast<KROPCurve*>(pcurve), 1, z, 5.0 * KRODegreeToRadian, -24.0, 24.0,
                                       KROCrvLimits(), nullptr, 0));
  KRODraftSurfaceComputer* shared = g->GetDSC();
  ASSERT_NE(shared, nullptr);
  const int diagnostic = g->SetDSCDiags();
  EXPECT_EQ(diagnostic, g->GetDSCDiag(1));
  EXPECT_GE(diagnostic, 0);
  auto copy = std::make_unique<KROReflectDrftRibGeoNuplet>(g.get());
  EXPECT_EQ(copy->GetDSC(), shared);
  EXPECT_EQ(copy->GetSide(0), -1);
  EXPECT_EQ(copy->GetSupportForDraftSurf(), 0);
  EXPECT_EQ(copy->GetDraftAngle(), 5.0);
  ASSERT_NE(copy->GetEndParam(0, -1), nullptr);
  EXPECT_NE(copy->GetEndParam(0, -1), g->GetEndParam(0, -1));
  EXPECT_EQ(copy->GetEndParam(0, -1)->GetParam(), g->GetEndParam(0, -1)->GetParam());
  g.reset();  // the source first: the copy still reads the computer
  EXPECT_GE(copy->GetDSC()->GetDiagnostic(1), 0);
  copy->RemoveDSC();
  copy->RemoveDSC();  // nothing without a computer
  EXPECT_EQ(copy->GetDSC(), nullptr);
}

// The barrel (the sphere R = 10 cut at heights -5 and 5, its zone one face
// closing on a seam) pulled along its axis at 5 degrees: the reflect circle
// runs once round the zone from the seam back to it. The framework does not
// step across the seam onto the zone again, so the ribbon is closed across
// it: two steps, each half the circle on a solution of its own, the first
// starting where the second ends, on the seam, and ending where the second
// starts. By 30 degrees the circle is the top cap's edge, met at the seam's
// vertex there: closed the same way, at that vertex.
TEST_P(ReflectDrftRibbon, ClosedAcrossTheBarrelsSeam) {
  struct Circle {
    double angle, height, radius;
  };
  // 10 sin 30 degrees and 10 cos 30 degrees.
  for (const Circle& circle : {Circle{5.0, kCircleHeight, kCircleRadius}, Circle{30.0, 5.0, 8.6602540}}) {
    SCOPED_TRACE(circle.angle);
    const kro_test::Solid barrel = kro_test::BuildBarrel(f, o, z, 10.0, 5.0, 0);
    KROListPtrKROBody bodies;
    KROListPtrKRODomain domains;
    bodies.Append(barrel.body);
    domains.Append(barrel.shell);
    KROReflectDrftRibMacroTool zone(f->CreateBody(), bodies, &domains, nullptr);
    zone.SetDirection(z);
    zone.SetAngle(circle.angle);
    zone.AddFaceToDraft(zone.GetSupportImage(barrel.faces[2]));
    KROReflectDrftRib one;
    one.SetMacroTool(&zone);
    // The last circle's managers go with its ribbon.
    for (KRORibMultiInitManager* m : managers) delete m;
    managers.clear();
    one.FindInitialNuplets(managers);
    one.Propagate(managers);
    ASSERT_EQ(one.IsClosed(), 1);
    ASSERT_EQ(one.GetNbNuplets(), 2);
    EXPECT_EQ(one.GetStartOfRib(), 1);
    EXPECT_EQ(one.GetEndOfRib(), 2);
    KROTopRibNuplet* first = one.GetNuplet(1);
    KROTopRibNuplet* second = one.GetNuplet(2);
    EXPECT_NE(first->GetGeoNuplet(), second->GetGeoNuplet());
    EXPECT_NE(first->GetTrack(1), second->GetTrack(1));
    EXPECT_EQ(first->GetEndVertex(-1, 1), second->GetEndVertex(1, 1));
    EXPECT_EQ(first->GetEndVertex(1, 1), second->GetEndVertex(-1, 1));
    EXPECT_NE(first->GetEndVertex(-1, 1), first->GetEndVertex(1, 1));
    // The closure on the seam: at longitude 0, the seam's.
    const KROMathVector seam = barrel.vertices[0]->GetPoint()->GetMathPoint() - o;
    const KROMathVector at = first->GetEndVertex(-1, 1)->GetPoint()->GetMathPoint() - o;
    EXPECT_NEAR(at * z, circle.height, kDecimals);
    EXPECT_NEAR((at - z * (at * z)).Normalized() * (seam - z * (seam * z)).Normalized(), 1.0, 1e-12);
    // Each half on the circle, half its length.
    for (KROTopRibNuplet* step : {first, second}) {
      auto* edge = dynamic_cast<KROEdge*>(step->GetTrack(1));
      ASSERT_NE(edge, nullptr);
      KROCrvLimits l;
      edge->GetCurve()->GetLimits(l);
      KROVertex *a = nullptr, *b = nullptr;
      edge->GetVertices(&a, &b);
      KROCrvParam pa, pb;
      ASSERT_TRUE(a->GetParamOnEdgeCurve(edge, pa));
      ASSERT_TRUE(b->GetParamOnEdgeCurve(edge, pb));
      double length = 0.0;
      KROMathPoint previous = edge->GetCurve()->EvalPoint(pa.GetParam());
      const int pieces = 256;
      for (int i = 0; i <= pieces; ++i) {
        const KROMathPoint p = edge->GetCurve()->EvalPoint(pa.GetParam() + (pb.GetParam() - pa.GetParam()) * i / pieces);
        const KROMathVector r = p - o;
        EXPECT_NEAR(r * z, circle.height, kDecimals);
        EXPECT_NEAR((r - z * (r * z)).Norm(), circle.radius, kDecimals);
        length += p.DistanceTo(previous);
        previous = p;
      }
      // The chords of 256 pieces of half the circle fall short of it by
      // about (pi / 256)^2 / 24 of its length (2e-4 here).
      EXPECT_NEAR(length, KROPI * circle.radius, 1e-3);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Placements, ReflectDrftRibbon, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Turned" : "InPlace"; });
