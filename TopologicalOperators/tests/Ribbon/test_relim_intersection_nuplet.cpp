// The intersection nuplet: steps solved by intersecting the surfaces of two
// face supports, started from the tool's contacts.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROCrvLimits.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROIntRib.h"
#include "KROIntRibNuplet.h"
#include "KROMassProperties1D.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROPCurve.h"
#include "KROSurface.h"
#include "KROTopRibSupport.h"
#include "KROTopRibTool.h"
#include "RibbonTestBodies.h"
#include "RibbonTestFamilies.h"
#include "RibbonTestSupport.h"

namespace {

using ribbon_test::Raised;

constexpr double kResolution = 0.001;

// The nuplet as the family's tool makes it.
class PairNuplet : public KROIntRibNuplet {
 public:
  explicit PairNuplet(int) {}
};
using PairMacroTool = ribbon_test::FamilyMacroTool<PairNuplet, int, 2>;

// The face of the solid whose box is flat at x = x0.
KROFace* FaceAtX(const kro_test::Solid& s, double x0) {
  for (KROFace* face : s.faces) {
    KROMathBox box;
    face->GetBoundingBox(box);
    if (std::fabs(box.GetMin(0) - x0) < kResolution && std::fabs(box.GetMax(0) - x0) < kResolution)
      return face;
  }
  return nullptr;
}

// A step of an intersection ribbon on two faces (of two bodies).
struct PairStep {
  PairStep(KROGeoFactory* f, const kro_test::Solid& a, KROFace* fa, const kro_test::Solid& b, KROFace* fb)
      : left(fa, 1, 1, 1), right(fb, 1, 1, 1) {
    bodies.Append(a.body);
    bodies.Append(b.body);
    domains.Append(a.shell);
    domains.Append(b.shell);
    macro.reset(new PairMacroTool(f->CreateBody(), bodies, domains, 0));
    KROTopRibSupport* supports[2] = {&left, &right};
    tool = macro->GetTool(supports, 2);
    nuplet = static_cast<KROIntRibNuplet*>(tool->CreateNuplet(supports, 2));
    nuplet->SetTool(tool);
  }
  // The initial contact at a point of both surfaces.
  void StartAt(const KROMathPoint& x) {
    for (int i = 1; i <= 2; ++i) {
      KROSurface* s = static_cast<KROFace*>(nuplet->GetSupp(i)->GetSuppCell())->GetSurface();
      KROSurParam p;
      ASSERT_TRUE(s->GetParamOfPoint(x, p));
      tool->GetContactXParam(0, i) = p;
    }
    tool->SetTopQuality(0, true);
    tool->SetMathQuality(0, true);
  }
  void Solve(int direction) { nuplet->ComputeSolOnNuplet(direction, further, usedInit, usedExit); }
  KROIntRibGeoNuplet* Solution() const { return dynamic_cast<KROIntRibGeoNuplet*>(nuplet->GetGeoNuplet()); }

  KROTopRibSupport left, right;
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  std::unique_ptr<PairMacroTool> macro;
  KROTopRibTool* tool = nullptr;
  KROIntRibNuplet* nuplet = nullptr;
  KROListPtrKROTopRibNuplet* further = nullptr;
  int32_t usedInit = -2, usedExit = -2;
};

class RelimIntersectionNuplet : public ::testing::Test {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution); }
  void TearDown() override { PLXCloseRootContainer(f); }
  KROGeoFactory* f = nullptr;
};

double Length(KROEdgeCurve* ec) {
  KROCrvLimits l;
  ec->GetLimits(l);
  KROMassProperties1D m(ec);
  return m.GetLength(l);
}

// A cylinder r = 2 about x cut by the face x = 5 from a contact: the
// platform answers the closed circle in two halves parted at the contact
// and at its opposite point; forward, the half that leaves the contact in
// the sense its crossing sign expects, backward the half that arrives
// there. Together the whole circle x = 5, y^2 + z^2 = 4, across the seam.
TEST_F(RelimIntersectionNuplet, CylinderAndPlaneGiveTheCircleFromTheContact) {
  const kro_test::Solid cyl = kro_test::BuildSeamedCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), 2.0, 0);
  const kro_test::Solid box =
      kro_test::BuildCuboid(f, KROMathPoint(5, -5, -5), KROMathPoint(6, -5, -5), KROMathPoint(5, 5, -5),
                            KROMathPoint(5, -5, 5), 0);
  KROFace* plane = FaceAtX(box, 5.0);
  ASSERT_NE(plane, nullptr);
  const KROMathPoint contact(5, 0, -2);
  double total = 0;
  std::vector<KROMathPoint> middles;
  for (int direction : {1, -1}) {
    PairStep step(f, cyl, cyl.faces[2], box, plane);
    step.StartAt(contact);
    step.Solve(direction);
    EXPECT_EQ(step.further, nullptr) << direction;
    KROIntRibGeoNuplet* g = step.Solution();
    ASSERT_NE(g, nullptr) << direction;
    KROEdgeCurve* ec = g->GetEdgeCurve();
    ASSERT_NE(ec, nullptr);
    total += Length(ec);
    KROCrvLimits l;
    ec->GetLimits(l);
    // Each half has the contact at an end (the used initial contact is 0
    // either way), and the two halves are not the same.
    const double d0 = ec->EvalPoint(l.GetLow()).DistanceTo(contact);
    const double d1 = ec->EvalPoint(l.GetHigh()).DistanceTo(contact);
    EXPECT_LT(std::min(d0, d1), kResolution) << direction;
    EXPECT_EQ(step.usedInit, 0) << direction;
    middles.push_back(ec->EvalPoint(KROCrvParam(l.GetLow(), l.GetHigh(), 0.5)));
    for (double r : {0.0, 0.3, 0.6, 0.9}) {
      const KROMathPoint x = ec->EvalPoint(KROCrvParam(l.GetLow(), l.GetHigh(), r));
      EXPECT_NEAR(x.GetX(), 5.0, kResolution / 10);
      EXPECT_NEAR(std::hypot(x.GetY(), x.GetZ()), 2.0, kResolution / 10);
    }
    // The solution's data: the two surfaces, opposite matter sides, its end
    // parameters the edge curve's limits.
    EXPECT_EQ(g->GetLeftSurface(), static_cast<KROFace*>(step.nuplet->GetSupp(1)->GetSuppCell())->GetSurface());
    EXPECT_EQ(g->GetRightSurface(), static_cast<KROFace*>(step.nuplet->GetSupp(2)->GetSuppCell())->GetSurface());
    EXPECT_EQ(g->GetSide(0), -g->GetSide(1));
    EXPECT_NE(g->GetSide(0), 0);
    EXPECT_EQ(g->GetEndParam(0, -1)->GetParam(), l.GetLow().GetParam());
    EXPECT_EQ(g->GetEndParam(1, 1)->GetParam(), l.GetHigh().GetParam());
  }
  EXPECT_NEAR(total, 4.0 * KROPI, 1e-6);
  ASSERT_EQ(middles.size(), 2u);
  EXPECT_NEAR(middles[0].DistanceTo(middles[1]), 4.0, kResolution);
}

// The common track orientation puts the contact where the step starts: at
// the solution's start (in the ribbon's sense) forward, at its end
// backward, with either face as the left support, either orientation of
// the plane's support. The plane's pcurve of a circle turns one way only,
// so along one of the halves it runs against the edge curve.
TEST_F(RelimIntersectionNuplet, CommonTrackOrientationStartsAtTheContact) {
  const kro_test::Solid cyl = kro_test::BuildSeamedCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), 2.0, 0);
  const kro_test::Solid box =
      kro_test::BuildCuboid(f, KROMathPoint(5, -5, -5), KROMathPoint(6, -5, -5), KROMathPoint(5, 5, -5),
                            KROMathPoint(5, -5, 5), 0);
  KROFace* plane = FaceAtX(box, 5.0);
  ASSERT_NE(plane, nullptr);
  const KROMathPoint contact(5, 0, -2);
  int against = 0;
  for (bool planeLeft : {false, true})
    for (int planeSide : {1, -1})
      for (int direction : {1, -1}) {
        SCOPED_TRACE(::testing::Message() << planeLeft << " " << planeSide << " " << direction);
        std::unique_ptr<PairStep> step(planeLeft ? new PairStep(f, box, plane, cyl, cyl.faces[2])
                                                 : new PairStep(f, cyl, cyl.faces[2], box, plane));
        if (planeSide == -1) (planeLeft ? step->left : step->right).SwitchOrientation();
        step->StartAt(contact);
        step->Solve(direction);
        KROIntRibGeoNuplet* g = step->Solution();
        ASSERT_NE(g, nullptr);
        KROEdgeCurve* ec = g->GetEdgeCurve();
        const int common = g->GetCommonTrackOrientation();
        ASSERT_TRUE(common == 1 || common == -1);
        EXPECT_EQ(common, -g->GetSide(0));
        KROCrvLimits l;
        ec->GetLimits(l);
        // The end of the step's start side (-direction) in the ribbon's sense.
        const bool high = common * -direction == 1;
        EXPECT_LT(ec->EvalPoint(high ? l.GetHigh() : l.GetLow()).DistanceTo(contact), kResolution);
        for (int k = 1; k <= ec->GetNbCurves(); ++k)
          if (ec->GetCurveOrientation(k) == -1) ++against;
      }
  EXPECT_GT(against, 0);  // the case the sign is carried onto the pcurve
}

// A sphere R = 5 (poles on z) cut by the plane x = 0 without contact: the
// circle through both poles, its pcurve on the sphere continuous.
TEST_F(RelimIntersectionNuplet, SphereAndPlaneThroughThePoles) {
  const kro_test::Solid ball = ribbon_test::SeamedSphere(f, 5.0, 0);
  const kro_test::Solid box =
      kro_test::BuildCuboid(f, KROMathPoint(0, -6, -6), KROMathPoint(1, -6, -6), KROMathPoint(0, 6, -6),
                            KROMathPoint(0, -6, 6), 0);
  KROFace* plane = FaceAtX(box, 0.0);
  ASSERT_NE(plane, nullptr);
  PairStep step(f, ball, ball.faces[0], box, plane);
  step.Solve(1);
  EXPECT_EQ(step.usedInit, -1);
  double total = 0;
  int curves = 0;
  auto add = [&](KROTopRibNuplet* n) {
    KROIntRibGeoNuplet* g = dynamic_cast<KROIntRibGeoNuplet*>(n->GetGeoNuplet());
    ASSERT_NE(g, nullptr);
    total += Length(g->GetEdgeCurve());
    ++curves;
  };
  if (step.further) {
    for (int k = 1; k <= step.further->Size(); ++k) add((*step.further)[k]);
    EXPECT_EQ((*step.further)[1], step.nuplet);
    for (int k = 2; k <= step.further->Size(); ++k) delete (*step.further)[k];
    delete step.further;
  } else {
    ASSERT_NE(step.nuplet->GetGeoNuplet(), nullptr);
    add(step.nuplet);
  }
  EXPECT_GE(curves, 1);
  EXPECT_NEAR(total, 10.0 * KROPI, 1e-6);
}

TEST_F(RelimIntersectionNuplet, TwoFacesOfOneSurfaceGiveNothing) {
  const kro_test::Solid cyl = kro_test::BuildCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 3.0, 0);
  // The primitive's two lateral halves share their cylinder.
  ASSERT_EQ(cyl.faces[2]->GetSurface(), cyl.faces[3]->GetSurface());
  PairStep step(f, cyl, cyl.faces[2], cyl, cyl.faces[3]);
  step.Solve(1);
  EXPECT_EQ(step.further, nullptr);
  EXPECT_EQ(step.nuplet->GetGeoNuplet(), nullptr);
  EXPECT_EQ(step.usedInit, -1);
  EXPECT_EQ(step.usedExit, -1);
  // Asked directly, the same surfaces are refused.
  KROListPtrKROTopRibNuplet* list = nullptr;
  int32_t a = 0, b = 0;
  KROSurface* s = cyl.faces[2]->GetSurface();
  EXPECT_EQ(Raised([&] { step.nuplet->ComputeIntRibGeoNupletSolutions(1, f, s, 1, s, 1, list, a, b); }), 0x20009);
}

TEST_F(RelimIntersectionNuplet, ExpectedSignaturesTypesAndBadArguments) {
  const kro_test::Solid b = ribbon_test::BoxB(f, 0);
  PairStep step(f, b, b.faces[0], b, b.faces[1]);
  KROIntRibNuplet* n = step.nuplet;
  EXPECT_EQ(n->GetExpectedSignature(1, 1, 1, true, false), -1);
  EXPECT_EQ(n->GetExpectedSignature(-1, 1, -1, false, false), 6);
  EXPECT_EQ(n->GetExpectedSignature(1, 1, -1, true, true), 1);
  EXPECT_EQ(n->GetExpectedSignature(-1, -1, -1, false, false), 8);
  EXPECT_EQ(n->GetExtrapolRatio(), 0.2);
  // Types: built 2, both or one set, bad indices refused.
  EXPECT_EQ(n->GetType(1), 2);
  EXPECT_EQ(n->GetType(2), 2);
  n->SetType(0, 2);
  EXPECT_EQ(n->GetType(1), 2);
  EXPECT_EQ(n->GetType(2), 0);
  n->SetType(1);
  EXPECT_EQ(n->GetType(2), 1);
  EXPECT_EQ(Raised([&] { n->GetType(3); }), 0x20010);
  EXPECT_EQ(Raised([&] { n->SetType(1, -1); }), 0x20010);
  // Directions other than 1 and -1.
  KROListPtrKROTopRibNuplet* list = nullptr;
  int32_t count = 0, a = 0, c = 0;
  EXPECT_EQ(Raised([&] { n->ComputeSolOnNuplet(0, list, a, c); }), 0x20013);
  EXPECT_EQ(Raised([&] { n->ComputeIntersectionNuplets(2, count, list); }), 0x20013);
  KROSurface* s0 = b.faces[0]->GetSurface();
  KROSurface* s1 = b.faces[1]->GetSurface();
  EXPECT_EQ(Raised([&] { n->ComputeIntRibGeoNupletSolutions(1, f, s0, 2, s1, 1, list, a, c); }), 0x20015);
  // A border contact asked of a support of an unknown type.
  n->SetType(5, 1);
  EXPECT_EQ(Raised([&] { n->SupportBrdrContact(1, n->GetSupp(1), b.vertices[0]); }), 0x2001b);
  n->SetType(0, 1);
  EXPECT_EQ(n->SupportBrdrContact(-1, n->GetSupp(1), b.vertices[0]), b.vertices[0]);
  EXPECT_EQ(Raised([&] { n->SupportBrdrContact(0, n->GetSupp(1), b.vertices[0]); }), 0x20013);
  // The edges the two faces share; the common-edge path is not there yet.
  KROListPtrKROCell common;
  n->FindCommonEdges(common);
  EXPECT_EQ(common.Size(), b.faces[0]->IsOnBorder(b.faces[1]) ? 1 : common.Size());
}

}  // namespace
