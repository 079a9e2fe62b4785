// Swept cells of linear and circular sweeps, against the moved profile
// computed here independently: a translation by the center point, or a
// rotation by the center circle's angle (its parameter over its radius).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../analysis/AnalysisTestUtil.h"
#include "KROBody.h"
#include "KROCartesianPoint.h"
#include "KROCircle.h"
#include "KROCone.h"
#include "KROCylinder.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROEllipse.h"
#include "KROExtrude.h"
#include "KROExtruder.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathTransformation.h"
#include "KROPCurve.h"
#include "KROKnotVector.h"
#include "KROMathPoint2D.h"
#include "KROPEllipse.h"
#include "KROPLine.h"
#include "KROPSpline.h"
#include "KROPlane.h"
#include "KROPoint.h"
#include "KROPointOnCurve.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSetOfCrvParams.h"
#include "KRORevolutionSurface.h"
#include "KROSolidFixtures.h"
#include "KROSphere.h"
#include "KROTabulatedCylinder.h"
#include "KROTorus.h"
#include "KROTransfoManager.h"
#include "KROVertex.h"
#include "KROWire.h"

namespace {

const double kPi = 3.14159265358979323846;
const double kCenterRadius = 10.0;

enum class Kind { Plane, Cylinder, Cone, Sphere, Torus, Tabulated, Revolution };

Kind KindOf(KROGeometry* g) {
  if (dynamic_cast<KROPlane*>(g)) return Kind::Plane;
  if (dynamic_cast<KROCylinder*>(g)) return Kind::Cylinder;
  if (dynamic_cast<KROCone*>(g)) return Kind::Cone;
  if (dynamic_cast<KROSphere*>(g)) return Kind::Sphere;
  if (dynamic_cast<KROTorus*>(g)) return Kind::Torus;
  if (dynamic_cast<KROTabulatedCylinder*>(g)) return Kind::Tabulated;
  if (dynamic_cast<KRORevolutionSurface*>(g)) return Kind::Revolution;
  ADD_FAILURE() << "not a swept surface";
  return Kind::Plane;
}

KROMathAxis Frame(const KROMathPoint& o, const KROMathVector& first, const KROMathVector& normal) {
  const KROMathDirection x(first), z(normal);
  return KROMathAxis(o, x, KROMathDirection(z ^ x), z);
}

struct Case {
  std::string name;
  bool circular;
  // A center running against the axis (circular) or along -z (linear).
  bool backwards;
  std::function<KROCurve*(KROGeoFactory*)> profile;
  Kind expected;
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

class SweptFamily : public AnalysisTest, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    AnalysisTest::SetUp();
    const Case& c = GetParam();
    if (c.circular) {
      const KROMathAxis z(KROMathPoint(0, 0, 0), KROMathDirection(1, 0, 0), KROMathDirection(0, 1, 0),
                          KROMathDirection(0, 0, 1));
      def.reset(new KROExtrudeDefCircular(f, z));
      // From 0.5 rad over 100 degrees, about +z or -z.
      const KROMathAxis turn = c.backwards ? Frame(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0),
                                                   KROMathVector(0, 0, -1))
                                           : z;
      center = f->CreateCircle(turn, kCenterRadius, 0.5, 0.5 + 100.0 * kPi / 180.0);
    } else {
      def.reset(new KROExtrudeDefLinear(f));
      center = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(0, 0, c.backwards ? -30.0 : 30.0));
    }
    profile = c.profile(f);
    profile->GetLimits(plim);
    center->GetLimits(clim);
  }

  // The profile point at t moved to the center point at s.
  KROMathPoint Swept(double t, double s) const {
    const KROMathPoint x = profile->EvalPoint(t);
    if (!GetParam().circular) return x + (center->EvalPoint(s) - KROMathPoint(0, 0, 0));
    const double sense = GetParam().backwards ? -1.0 : 1.0;
    const double angle = sense * s / kCenterRadius;
    const double c = std::cos(angle), sn = std::sin(angle);
    return KROMathPoint(c * x.GetX() - sn * x.GetY(), sn * x.GetX() + c * x.GetY(), x.GetZ());
  }

  double T(double r) const { return plim.GetLowValue() + r * plim.GetLength(); }
  double S(double r) const { return clim.GetLowValue() + r * clim.GetLength(); }

  KROMathPoint OnPCurve(KROGeometry* g, double r) const {
    auto* pc = dynamic_cast<KROPCurve*>(g);
    EXPECT_NE(pc, nullptr);
    if (!pc) return KROMathPoint();
    KROCrvLimits l;
    pc->GetLimits(l);
    return pc->EvalPoint(l.GetLowValue() + r * l.GetLength());
  }

  void ExpectNear(const KROMathPoint& a, const KROMathPoint& b, const std::string& what) const {
    EXPECT_LE((a - b).Norm(), Res()) << what << ": " << a.GetX() << " " << a.GetY() << " " << a.GetZ() << " vs "
                                     << b.GetX() << " " << b.GetY() << " " << b.GetZ();
  }

  std::unique_ptr<KROExtrudeDef> def;
  KROCurve* center = nullptr;
  KROCurve* profile = nullptr;
  KROCrvLimits plim, clim;
};

TEST_P(SweptFamily, SurfaceEdgesAndVerticesFollowTheMovedProfile) {
  const KROListPtr<KROExtrude> none;
  KROPoint* a = f->CreatePointOnCurve(profile, KROCrvParam(T(0.0)));
  KROPoint* b = f->CreatePointOnCurve(profile, KROCrvParam(T(1.0)));
  KROPoint* cs = f->CreatePointOnCurve(center, KROCrvParam(S(0.0)));
  KROPoint* ce = f->CreatePointOnCurve(center, KROCrvParam(S(1.0)));
  KROExtrude face(profile, center, none, def.get());
  KROExtrude trailA(a, center, none, def.get()), trailB(b, center, none, def.get());
  KROExtrude atStart(profile, cs, none, def.get()), atEnd(profile, ce, none, def.get());
  KROExtrude cornerAS(a, cs, none, def.get()), cornerBE(b, ce, none, def.get());

  auto* surface = dynamic_cast<KROSurface*>(face.GetResult());
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(KindOf(surface), GetParam().expected);
  KROSurLimits lim;
  surface->GetLimits(lim);
  // Every swept point lies on the surface within its limits.
  for (double rt : {0.0, 0.3, 0.5, 1.0})
    for (double rs : {0.0, 0.6, 1.0}) {
      KROSurParam uv;
      double d = 1.0;
      ASSERT_TRUE(surface->GetParamOfPoint(Swept(T(rt), S(rs)), uv, &lim, &d));
      EXPECT_LE(d, Res()) << rt << " " << rs;
    }
  // Side pcurves: the trails of the profile's ends and the profile at the
  // center's ends, each evaluated on the surface.
  // A profile end on a circular sweep's axis has no trail.
  auto onAxis = [&](double t) {
    const KROMathPoint x = profile->EvalPoint(t);
    return GetParam().circular && std::hypot(x.GetX(), x.GetY()) <= Res();
  };
  const bool axisA = onAxis(T(0.0)), axisB = onAxis(T(1.0));
  KROGeometry* sideA = trailA.GetResult(a, center, &face);
  KROGeometry* sideB = trailB.GetResult(b, center, &face);
  KROGeometry* sideS = atStart.GetResult(profile, cs, &face);
  KROGeometry* sideE = atEnd.GetResult(profile, ce, &face);
  EXPECT_EQ(trailA.GetResult() == nullptr, axisA);
  EXPECT_EQ(trailB.GetResult() == nullptr, axisB);
  for (double r : {0.0, 0.5, 1.0}) {
    if (!axisA) ExpectNear(OnPCurve(sideA, r), Swept(T(0.0), S(r)), "trail of the start");
    if (!axisB) ExpectNear(OnPCurve(sideB, r), Swept(T(1.0), S(r)), "trail of the end");
    ExpectNear(OnPCurve(sideS, r), Swept(T(r), S(0.0)), "profile at the center start");
    ExpectNear(OnPCurve(sideE, r), Swept(T(r), S(1.0)), "profile at the center end");
  }
  // The edge curves run the same way as their pcurves.
  auto* edgeS = dynamic_cast<KROEdgeCurve*>(atStart.GetResult());
  ASSERT_NE(edgeS, nullptr);
  EXPECT_EQ(atStart.IsOrientationChanged(), 0);
  ExpectNear(edgeS->EvalPoint(edgeS->GetStartParam()), Swept(T(0.0), S(0.0)), "copy start");
  ExpectNear(edgeS->EvalPoint(edgeS->GetEndParam()), Swept(T(1.0), S(0.0)), "copy end");
  if (!axisA) {
    auto* edgeA = dynamic_cast<KROEdgeCurve*>(trailA.GetResult());
    ASSERT_NE(edgeA, nullptr);
    EXPECT_EQ(trailA.IsOrientationChanged(), 0);
    ExpectNear(edgeA->EvalPoint(edgeA->GetStartParam()), Swept(T(0.0), S(0.0)), "trail start");
    ExpectNear(edgeA->EvalPoint(edgeA->GetEndParam()), Swept(T(0.0), S(1.0)), "trail end");
    auto* onTrail = dynamic_cast<KROPointOnEdgeCurve*>(cornerAS.GetResult(a, cs, &trailA));
    ASSERT_NE(onTrail, nullptr);
    ExpectNear(onTrail->GetMathPoint(), Swept(T(0.0), S(0.0)), "on the trail");
  }
  // Vertices: Cartesian points, and their points on both edge curves.
  ExpectNear(static_cast<KROPoint*>(cornerAS.GetResult())->GetMathPoint(), Swept(T(0.0), S(0.0)), "corner");
  ExpectNear(static_cast<KROPoint*>(cornerBE.GetResult())->GetMathPoint(), Swept(T(1.0), S(1.0)), "corner");
  auto* onCopy = dynamic_cast<KROPointOnEdgeCurve*>(cornerAS.GetResult(a, cs, &atStart));
  auto* onEnd = dynamic_cast<KROPointOnEdgeCurve*>(cornerBE.GetResult(b, ce, &atEnd));
  ASSERT_NE(onCopy, nullptr);
  ASSERT_NE(onEnd, nullptr);
  ExpectNear(onCopy->GetMathPoint(), Swept(T(0.0), S(0.0)), "on the copy");
  ExpectNear(onEnd->GetMathPoint(), Swept(T(1.0), S(1.0)), "on the end copy");
  // Orientation: the surface's normal against profile tangent x sweep
  // velocity, both from chords of the independent formula.
  const double h = 0.01;
  const KROMathVector xt = Swept(T(0.5 + h), S(0.5)) - Swept(T(0.5 - h), S(0.5));
  const KROMathVector xs = Swept(T(0.5), S(0.5 + h)) - Swept(T(0.5), S(0.5 - h));
  KROSurParam mid;
  ASSERT_TRUE(surface->GetParamOfPoint(Swept(T(0.5), S(0.5)), mid, &lim));
  const double agree = surface->EvalNormal(mid) * (xt ^ xs);
  EXPECT_EQ(face.IsOrientationChanged(), agree < 0.0 ? 1 : 0);
  // The sweep direction at that point is the velocity's.
  const KROMathDirection d = def->GetDeriv(surface, mid, center);
  EXPECT_NEAR(d * KROMathDirection(xs), 1.0, Res());
}

KROCurve* Segment(KROGeoFactory* f, double x0, double y0, double z0, double x1, double y1, double z1) {
  return f->CreateLine(KROMathPoint(x0, y0, z0), KROMathPoint(x1, y1, z1));
}

// Circle in the xz half plane x > 0 about a centre, with normal -y (angle
// 0 along +x, pi/2 along +z) or +y.
KROCurve* MeridianArc(KROGeoFactory* f, double cx, double r, double a0, double a1, double normalY = -1.0) {
  return f->CreateCircle(Frame(KROMathPoint(cx, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, normalY, 0)), r,
                         a0, a1);
}

const Case kCases[] = {
    {"LineAlongZ", false, false, [](KROGeoFactory* f) { return Segment(f, 0, 0, 0, 10, 0, 0); }, Kind::Plane},
    {"SlantLineDownwards", false, true, [](KROGeoFactory* f) { return Segment(f, 0, 0, 0, 10, 5, 0); },
     Kind::Plane},
    {"CircleAlongItsNormal", false, false,
     [](KROGeoFactory* f) { return f->CreateCircle(Frame(KROMathPoint(1, 2, 0), KROMathVector(1, 0, 0), KROMathVector(0, 0, 1)), 5.0, 0.0, 2.0); },
     Kind::Cylinder},
    {"CircleAgainstItsNormal", false, false,
     [](KROGeoFactory* f) { return f->CreateCircle(Frame(KROMathPoint(1, 2, 0), KROMathVector(0, 1, 0), KROMathVector(0, 0, -1)), 5.0, 0.5, 4.0); },
     Kind::Cylinder},
    {"TiltedCircle", false, false,
     [](KROGeoFactory* f) { return f->CreateCircle(Frame(KROMathPoint(0, 0, 0), KROMathVector(0, 1, 0), KROMathVector(1, 0, 1)), 5.0, 0.0, 3.0); },
     Kind::Tabulated},
    {"Ellipse", false, false,
     [](KROGeoFactory* f) {
       return f->CreateEllipse(6.0, 3.0, KROMathPlane(KROMathPoint(0, 0, 0), KROMathDirection(0, 0, 1)), 0.0, 2.0);
     },
     Kind::Tabulated},
    {"LineParallelToAxis", true, false, [](KROGeoFactory* f) { return Segment(f, 2, 0, 0, 2, 0, 3); },
     Kind::Cylinder},
    {"LineDownParallelToAxis", true, true, [](KROGeoFactory* f) { return Segment(f, 4, 0, 3, 4, 0, 0); },
     Kind::Cylinder},
    {"RadialLine", true, false, [](KROGeoFactory* f) { return Segment(f, 2, 0, 1, 4, 0, 1); }, Kind::Plane},
    {"RadialLineTurnedBack", true, true, [](KROGeoFactory* f) { return Segment(f, 4, 0, 2, 1, 0, 2); },
     Kind::Plane},
    {"SkewLineNormalToAxis", true, false, [](KROGeoFactory* f) { return Segment(f, 2, 1, 1, 4, 3, 1); },
     Kind::Plane},
    {"InclinedLineInAMeridian", true, false, [](KROGeoFactory* f) { return Segment(f, 2, 0, 0, 4, 0, 3); },
     Kind::Cone},
    {"LineFromTheAxis", true, true, [](KROGeoFactory* f) { return Segment(f, 0, 0, 5, 3, 0, 2); }, Kind::Cone},
    {"SkewLine", true, false, [](KROGeoFactory* f) { return Segment(f, 2, 0, 0, 2, 3, 3); }, Kind::Revolution},
    {"HalfMeridianOfASphere", true, false,
     [](KROGeoFactory* f) { return MeridianArc(f, 0.0, 5.0, -kPi / 2, kPi / 2); }, Kind::Sphere},
    {"SphereArcTurnedOtherWay", true, true,
     [](KROGeoFactory* f) { return MeridianArc(f, 0.0, 5.0, 0.2, 1.2, 1.0); }, Kind::Sphere},
    {"TorusArc", true, false, [](KROGeoFactory* f) { return MeridianArc(f, 6.0, 1.5, 0.3, 4.0); }, Kind::Torus},
    {"TorusArcOtherNormal", true, true,
     [](KROGeoFactory* f) { return MeridianArc(f, 6.0, 1.5, -2.0, 2.5, 1.0); }, Kind::Torus},
    {"ArcCrossingTheAxis", true, false, [](KROGeoFactory* f) { return MeridianArc(f, 0.0, 5.0, 0.0, 2.5); },
     Kind::Revolution},
    {"EllipseInAMeridian", true, false,
     [](KROGeoFactory* f) {
       return f->CreateEllipse(2.0, 1.0, KROMathPlane(KROMathPoint(5, 0, 0), KROMathDirection(0, 1, 0)), 0.0, 1.5);
     },
     Kind::Revolution},
};

INSTANTIATE_TEST_SUITE_P(Sweeps, SweptFamily, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return i.param.name; });

using ExtrudeTest = AnalysisTest;

// Cells that sweep into nothing have no geometry.
TEST_F(ExtrudeTest, CollapsedCellsHaveNoResult) {
  const KROListPtr<KROExtrude> none;
  KROExtrudeDefLinear lin(f);
  KROCurve* up = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 30));
  KROCurve* alongUp = Segment(f, 1, 1, 0, 1, 1, 5);
  EXPECT_EQ(KROExtrude(alongUp, up, none, &lin).GetResult(), nullptr);
  KROSurface* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  EXPECT_EQ(KROExtrude(plane, up, none, &lin).GetResult(), nullptr);  // a volume
  KROExtrudeDefCircular circ(f, KROMathAxis());
  KROCurve* turn = f->CreateCircle(KROMathAxis(), kCenterRadius, 0.0, 1.0);
  KROPoint* onAxis = f->CreateCartesianPoint(KROMathPoint(0, 0, 4));
  EXPECT_EQ(KROExtrude(onAxis, turn, none, &circ).GetResult(), nullptr);
  EXPECT_EQ(KROExtrude(Segment(f, 0, 0, 1, 0, 0, 6), turn, none, &circ).GetResult(), nullptr);
}

TEST_F(ExtrudeTest, BadInputIsRefused) {
  const KROListPtr<KROExtrude> none;
  KROExtrudeDefLinear lin(f);
  KROCurve* arc = f->CreateCircle(KROMathAxis(), 3.0, 0.0, 1.0);
  KROCurve* seg = Segment(f, 0, 0, 0, 1, 0, 0);
  const int before = f->GetNbObjects();
  EXPECT_EQ(Raised([&] { KROExtrude(nullptr, seg, none, &lin); }), "KROGeoOpInError:GeoOpInNullObject");
  EXPECT_EQ(Raised([&] { KROExtrude(seg, seg, none, nullptr); }), "KROGeoOpInError:GeoOpInNullObject");
  // A linear sweep along an arc, a circular one along a circle off its axis.
  EXPECT_EQ(Raised([&] { KROExtrude(seg, arc, none, &lin); }), "KROGeoOpInError:GeoOpInBadCenter");
  KROExtrudeDefCircular circ(f, KROMathAxis(KROMathPoint(1, 0, 0)));
  EXPECT_EQ(Raised([&] { KROExtrude(seg, arc, none, &circ); }), "KROGeoOpInError:GeoOpInBadCenter");
  // A pcurve with no exact 3D image (off a plane).
  KROSurface* tube = f->CreateCylinder(KROMathAxis(), 2.0, 0.0, 5.0, 0.0, 6.0);
  KROCurve* helix = f->CreatePLine(KROSurParam(0, 0), KROSurParam(1, 1), tube);
  EXPECT_EQ(Raised([&] { KROExtrude(helix, seg, none, &lin); }), "KROGeoOpInError:GeoOpInBadProfile");
  EXPECT_EQ(Raised([&] { KROExtrudeDefLinear bad(nullptr); }), "KROGeoOpInError:GeoOpInNullFactory");
  // A circular motion is null on its axis.
  EXPECT_EQ(Raised([&] { circ.GetVelocity(KROMathPoint(), KROMathPoint(1, 0, 3), KROMathVector(0, 1, 0)); }),
            "KROGeoOpInError:GeoOpInOnAxis");
  EXPECT_EQ(f->GetNbObjects(), before + 2);  // the tube and pcurve only: nothing from the refusals
}

// A linear sweep along the z axis, up to 30, of a profile on the plane
// z = 0 (its own frame) with the edge (0,0,0)-(10,0,0) as a PLine on it.
class ProfileOnGround : public ExtrudeTest {
 protected:
  void SetUp() override {
    ExtrudeTest::SetUp();
    lin.reset(new KROExtrudeDefLinear(f));
    up = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 30));
    plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
    side = f->CreatePLine(KROSurParam(0, 0), KROSurParam(10, 0), plane);
  }
  const KROListPtr<KROExtrude> none;
  std::unique_ptr<KROExtrudeDefLinear> lin;
  KROCurve* up = nullptr;
  KROSurface* plane = nullptr;
  KROPLine* side = nullptr;
};

// A cap: the profile face's surface moved to a center point keeps its
// parameters, so the profile edge's pcurve carries over unchanged.
TEST_F(ProfileOnGround, CapKeepsTheProfilePCurves) {
  KROPoint* top = f->CreatePointOnCurve(up, KROCrvParam(30.0));
  KROExtrude cap(plane, top, none, lin.get());
  KROExtrude edge(side, top, none, lin.get());
  auto* moved = dynamic_cast<KROPlane*>(cap.GetResult());
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(cap.IsOrientationChanged(), 0);
  auto* pc = dynamic_cast<KROPCurve*>(edge.GetResult(side, top, &cap));
  ASSERT_NE(pc, nullptr);
  EXPECT_EQ(pc->GetSurface(), moved);
  KROCrvLimits l;
  pc->GetLimits(l);
  EXPECT_LE((pc->EvalPoint(l.GetHighValue()) - KROMathPoint(10, 0, 30)).Norm(), Res());
}

// The cells of one linear definition share the 3D image of a planar profile
// pcurve: it is made once, and again only when the pcurve's limits change
// or the image was removed. Every result still follows the profile.
TEST_F(ProfileOnGround, LinearCellsShareTheImageOfAPlanarPCurve) {
  // A cell placed at height z: the edge from (x0, 0, z) to (x1, 0, z), and
  // how many objects it made.
  auto placed = [&](double z, double x0, double x1) {
    const int before = f->GetNbObjects();
    KROPoint* at = f->CreatePointOnCurve(up, KROCrvParam(z));
    KROExtrude cell(side, at, none, lin.get());
    auto* edge = dynamic_cast<KROEdgeCurve*>(cell.GetResult());
    EXPECT_NE(edge, nullptr);
    if (edge) {
      KROCrvLimits l;
      edge->GetLimits(l);
      EXPECT_LE((edge->EvalPoint(l.GetLowValue()) - KROMathPoint(x0, 0, z)).Norm(), Res());
      EXPECT_LE((edge->EvalPoint(l.GetHighValue()) - KROMathPoint(x1, 0, z)).Norm(), Res());
    }
    return f->GetNbObjects() - before - 1;  // the point of the center aside
  };
  const int32_t firstTag = f->GetLastTag() + 2;  // the image comes after the center point
  const int first = placed(0.0, 0.0, 10.0);
  EXPECT_EQ(placed(30.0, 0.0, 10.0), first - 1);
  EXPECT_EQ(placed(12.5, 0.0, 10.0), first - 1);
  // The face swept along the center reads the same image.
  const int before = f->GetNbObjects();
  KROExtrude wall(side, up, none, lin.get());
  auto* surface = dynamic_cast<KROPlane*>(wall.GetResult());
  ASSERT_NE(surface, nullptr);
  EXPECT_LE(std::fabs((surface->EvalPoint(0.0, 0.0) - KROMathPoint(5, 0, 15)) * KROMathVector(0, 1, 0)), Res());
  EXPECT_EQ(f->GetNbObjects(), before + 1);
  // New limits: a new image; then shared again.
  side->SetLimits(KROCrvLimits(2.0, 6.0, 1));
  EXPECT_EQ(placed(30.0, 2.0, 6.0), first);
  EXPECT_EQ(placed(0.0, 2.0, 6.0), first - 1);
  // The first image removed by someone else is never handed out again.
  KROGeometry* image = f->GetObjectByTag(firstTag);
  ASSERT_NE(dynamic_cast<KROLine*>(image), nullptr);
  side->SetLimits(KROCrvLimits(0.0, 10.0, 1));
  const int32_t secondTag = f->GetLastTag() + 2;
  EXPECT_EQ(placed(3.0, 0.0, 10.0), first);
  ASSERT_NE(dynamic_cast<KROLine*>(f->GetObjectByTag(secondTag)), nullptr);
  f->Remove(f->GetObjectByTag(secondTag));
  EXPECT_EQ(placed(4.0, 0.0, 10.0), first);
}

// The cells of one circular definition share the 3D image of a planar
// profile pcurve as a linear one's do; a surface of revolution, which
// references its profile curve, gets an image of its own, so the shared one
// is referenced by nothing. Every result follows the turned profile.
TEST_F(ExtrudeTest, CircularCellsShareTheImageButASurfaceOfRevolutionOwnsItsProfile) {
  KROExtrudeDefCircular circ(f, KROMathAxis());
  const KROListPtr<KROExtrude> none;
  const KROMathVector z(0, 0, 1);
  // The quarter turn of the unit circle about z from (1, 0, 0), and a
  // segment skew to the axis on the plane y = 1, from (2, 1, 0) to (3, 1, 4):
  // its turn is no quadric, a surface of revolution.
  KROCurve* turn = f->CreateCircle(KROMathAxis(), 1.0, 0.0, KROPIBY2);
  KROSurface* ground = f->CreatePlane(KROMathPoint(0, 1, 0), KROMathVector(1, 0, 0), KROMathVector(0, 0, 1));
  KROPLine* skew = f->CreatePLine(KROSurParam(2, 0), KROSurParam(3, 4), ground);
  const KROMathPoint p0(2, 1, 0), p1(3, 1, 4);
  // A cell placed at angle a: the segment turned by a; how many objects it made.
  auto placed = [&](double a) {
    const int before = f->GetNbObjects();
    KROPoint* at = f->CreatePointOnCurve(turn, KROCrvParam(a));
    KROExtrude cell(skew, at, none, &circ);
    auto* edge = dynamic_cast<KROEdgeCurve*>(cell.GetResult());
    EXPECT_NE(edge, nullptr);
    if (edge) {
      const KROMathTransformation r = KROMathTransformation::Rotation(KROMathPoint(), z, a);
      KROCrvLimits l;
      edge->GetLimits(l);
      EXPECT_LE((edge->EvalPoint(l.GetLowValue()) - r * p0).Norm(), Res()) << a;
      EXPECT_LE((edge->EvalPoint(l.GetHighValue()) - r * p1).Norm(), Res()) << a;
    }
    return f->GetNbObjects() - before - 1;  // the point of the center aside
  };
  const int32_t imageTag = f->GetLastTag() + 2;  // the image comes after the center point
  const int first = placed(0.0);
  EXPECT_EQ(placed(KROPIBY2), first - 1);
  KROGeometry* image = f->GetObjectByTag(imageTag);
  ASSERT_NE(dynamic_cast<KROLine*>(image), nullptr);
  // The surface swept along the turn: its own image and the surface.
  const int before = f->GetNbObjects();
  KROExtrude wall(skew, turn, none, &circ);
  auto* surface = dynamic_cast<KRORevolutionSurface*>(wall.GetResult());
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(f->GetNbObjects(), before + 2);
  KROCurve* own = surface->GetProfile();
  ASSERT_NE(dynamic_cast<KROLine*>(own), nullptr);
  EXPECT_NE(own, image);
  // The next cell still reads the shared image; removing it leaves the
  // surface and its profile whole.
  EXPECT_EQ(placed(0.5), first - 1);
  f->Remove(image);
  EXPECT_TRUE(f->IsValidObject(own));
  for (double a : {0.0, 0.7, KROPIBY2})
    for (double r : {0.0, 0.3, 1.0}) {
      const KROMathPoint p = KROMathTransformation::Rotation(KROMathPoint(), z, a) * (p0 + (p1 - p0) * r);
      KROSurParam uv;
      double dist = 1.0;
      EXPECT_TRUE(surface->GetParamOfPoint(p, uv, nullptr, &dist)) << a << " " << r;
      EXPECT_LE(dist, Res()) << a << " " << r;
    }
}

// An extruder reuses a co-operand's surface that the swept one lies on, and
// its pcurves are then on that surface.
TEST_F(ExtrudeTest, ExtruderReusesAnIdenticalSurface) {
  KROExtruderByLine extruder(f, KROMathPoint(0, 0, 0));
  KROSurface* wall = f->CreatePlane(KROMathPoint(10, -5, -5), KROMathVector(0, 0, 1), KROMathVector(0, 1, 0));
  KROSurLimits big(-50, 50, -50, 50);
  wall->SetLimits(big);
  KROListPtr<KROSurface> existing;
  existing.Append(wall);
  extruder.SetExistingSurfaces(&existing);
  KROCurve* up = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 30));
  KROCurve* side = Segment(f, 10, 0, 0, 10, 20, 0);
  const KROListPtr<KROExtruded> none;
  const KROListPtr<KROGeometry> noGeometry;
  std::unique_ptr<KROExtruded> face(extruder.CreateExtruded(side, nullptr, up, nullptr, none, noGeometry, {}, 1));
  EXPECT_EQ(face->GetResult(), wall);
  // Profile (0, 1, 0) x sweep (0, 0, 1) is +x; the wall's normal is -x.
  EXPECT_EQ(face->IsOrientationChanged(), 1);
  KROPoint* a = f->CreateCartesianPoint(KROMathPoint(10, 20, 0));
  std::unique_ptr<KROExtruded> trail(extruder.CreateExtruded(a, nullptr, up, nullptr, none, noGeometry, {}, 1));
  auto* pc = dynamic_cast<KROPCurve*>(trail->GetResult(a, up, face.get()));
  ASSERT_NE(pc, nullptr);
  EXPECT_EQ(pc->GetSurface(), wall);
  KROCrvLimits l;
  pc->GetLimits(l);
  EXPECT_LE((pc->EvalPoint(l.GetHighValue()) - KROMathPoint(10, 20, 30)).Norm(), Res());
  EXPECT_EQ(trail->GetCuttingParams(), nullptr);
  // A surface that only touches the swept one is not taken.
  KROExtruderByLine other(f, KROMathPoint(0, 0, 0));
  existing[1] = f->CreatePlane(KROMathPoint(10, 0, 0), KROMathVector(1, 0, 1));
  other.SetExistingSurfaces(&existing);
  std::unique_ptr<KROExtruded> own(other.CreateExtruded(side, nullptr, up, nullptr, none, noGeometry, {}, 1));
  EXPECT_NE(own->GetResult(), existing[1]);
}

// While a caller keeps the points' positions, the swept cells read each
// point once: a point moved meanwhile (which the caller promises not to do)
// keeps its first position for them. Switching either way reads it anew.
TEST_F(ExtrudeTest, KeptPointPositionsLastUntilSwitched) {
  KROExtruderByLine extruder(f, KROMathPoint(0, 0, 0));
  const KROExtrudeDef& def = extruder.GetDefinition();
  KROPoint* a = f->CreateCartesianPoint(KROMathPoint(10, 20, 0));
  KROCurve* up = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 30));
  const KROListPtr<KROExtruded> none;
  const KROListPtr<KROGeometry> noGeometry;
  auto moveBy = [&](double dx) {
    KROTransfoManager mover(KROMathTransformation::Translation(KROMathVector(dx, 0, 0)), nullptr, 2);
    mover.Add(a);
    mover.Run();
    ASSERT_EQ(mover.GetImage(a), a);
  };
  // The x of the trail the point sweeps, at its start.
  auto trailX = [&]() {
    std::unique_ptr<KROExtruded> trail(extruder.CreateExtruded(a, nullptr, up, nullptr, none, noGeometry, {}, 1));
    auto* curve = dynamic_cast<KROCurve*>(trail->GetResult());
    EXPECT_NE(curve, nullptr);
    if (!curve) return -1.0;
    KROCrvLimits l;
    curve->GetLimits(l);
    return curve->EvalPoint(l.GetLowValue()).GetX();
  };
  EXPECT_EQ(def.PointPosition(a).GetX(), 10.0);
  def.KeepPointPositions(true);
  EXPECT_EQ(def.PointPosition(a).GetX(), 10.0);
  moveBy(1.0);
  EXPECT_EQ(a->GetMathPoint().GetX(), 11.0);
  EXPECT_EQ(def.PointPosition(a).GetX(), 10.0);
  EXPECT_NEAR(trailX(), 10.0, Res());
  def.KeepPointPositions(false);
  EXPECT_EQ(def.PointPosition(a).GetX(), 11.0);
  EXPECT_NEAR(trailX(), 11.0, Res());
  moveBy(1.0);
  def.KeepPointPositions(true);
  EXPECT_EQ(def.PointPosition(a).GetX(), 12.0);
  EXPECT_NEAR(trailX(), 12.0, Res());
  def.KeepPointPositions(false);
}

// Extruded cells made and dropped by the hundred (more than a thread keeps
// for reuse) answer as the first one did, whether their blocks are new or
// given back.
TEST_F(ExtrudeTest, ExtrudedCellsMadeAgainAnswerAlike) {
  KROExtruderByLine extruder(f, KROMathPoint(0, 0, 0));
  KROCurve* up = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 30));
  KROCurve* side = Segment(f, 10, 0, 0, 10, 20, 0);
  const KROListPtr<KROExtruded> none;
  const KROListPtr<KROGeometry> noGeometry;
  auto wallAt = [&](KROExtruded* wall) {
    auto* plane = dynamic_cast<KROSurface*>(wall->GetResult());
    EXPECT_NE(plane, nullptr);
    return plane ? plane->EvalPoint(1.5, 2.5) : KROMathPoint();
  };
  std::unique_ptr<KROExtruded> first(extruder.CreateExtruded(side, nullptr, up, nullptr, none, noGeometry, {}, 1));
  const KROMathPoint expected = wallAt(first.get());
  const int reversed = first->IsOrientationChanged();
  first.reset();
  for (int round = 0; round < 2; ++round) {
    std::vector<std::unique_ptr<KROExtruded>> walls;
    for (int i = 0; i < 300; ++i)
      walls.emplace_back(extruder.CreateExtruded(side, nullptr, up, nullptr, none, noGeometry, {}, 1));
    for (auto& wall : walls) {
      EXPECT_EQ(wall->IsOrientationChanged(), reversed);
      EXPECT_EQ((wallAt(wall.get()) - expected).Norm(), 0.0);
    }
  }
}

// Scales the surface in place about the centre (the same object, its
// parameters stretched by the scale).
void ScaleInPlace(KROSurface* surface, const KROMathPoint& centre, double scale) {
  KROTransfoManager mover(KROMathTransformation::Scaling(centre, scale), nullptr, 2);
  mover.Add(surface);
  mover.Run();
  ASSERT_EQ(mover.GetImage(surface), surface);
  KROMathVector su, sv;
  surface->Evaluate(0.0, 0.0, nullptr, &su, &sv);
  EXPECT_NEAR(su.Norm(), scale, 1e-12);
}

// A linear extruder's wall (the segment (10,0,0)-(10,20,0) moved by 30
// along z) reuses a given plane that holds the whole wall, whatever its
// origin and the lengths of its parameters; the wall's trails and moved
// edges then lie on it, at the swept points.
TEST_F(ExtrudeTest, LinearExtruderChartsAReusedPlaneOfAnyParameters) {
  struct Candidate {
    const char* name;
    KROMathPoint origin;
    KROMathVector normal;
    bool reused;
    double scale = 1.0;  // moved in place by this scaling about (10, 7, 3)
  };
  const double off = 10.0 * Res();
  const Candidate candidates[] = {
      {"same plane, another origin", KROMathPoint(10, -3, 8), KROMathVector(-1, 0, 0), true},
      {"same plane, origin far away", KROMathPoint(10, 900, -650), KROMathVector(1, 0, 0), true},
      {"same plane, parameters scaled by 3", KROMathPoint(10, 2, -4), KROMathVector(1, 0, 0), true, 3.0},
      {"same plane, parameters scaled by 1/4", KROMathPoint(10, 5, 5), KROMathVector(-1, 0, 0), true, 0.25},
      {"half a resolution aside", KROMathPoint(10 + 0.5 * Res(), 0, 0), KROMathVector(1, 0, 0), true},
      {"parallel plane ten resolutions aside", KROMathPoint(10 + off, 0, 0), KROMathVector(1, 0, 0), false},
      {"scaled parallel plane ten resolutions aside", KROMathPoint(10 + off, 0, 0), KROMathVector(1, 0, 0), false,
       3.0},
  };
  KROCurve* up = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 30));
  KROCurve* side = Segment(f, 10, 0, 0, 10, 20, 0);
  KROPoint* end = f->CreateCartesianPoint(KROMathPoint(10, 20, 0));
  KROPoint* top = f->CreateCartesianPoint(KROMathPoint(0, 0, 30));
  const KROListPtr<KROExtruded> none;
  const KROListPtr<KROGeometry> noGeometry;
  for (const Candidate& c : candidates) {
    SCOPED_TRACE(c.name);
    KROSurface* plane = f->CreatePlane(c.origin, c.normal);
    KROSurLimits big(-2000, 2000, -2000, 2000);  // bounded, as a face's plane
    plane->SetLimits(big);
    if (c.scale != 1.0) ScaleInPlace(plane, KROMathPoint(10, 7, 3), c.scale);
    if (HasFatalFailure()) return;
    KROListPtr<KROSurface> existing;
    existing.Append(plane);
    KROExtruderByLine extruder(f, KROMathPoint(0, 0, 0));
    extruder.SetExistingSurfaces(&existing);
    std::unique_ptr<KROExtruded> face(extruder.CreateExtruded(side, nullptr, up, nullptr, none, noGeometry, {}, 1));
    EXPECT_EQ(face->GetResult() == plane, c.reused);
    if (!c.reused) continue;
    // Profile (0, 1, 0) x sweep (0, 0, 1) is +x.
    const double nx = static_cast<KROPlane*>(plane)->GetNormal().GetX();
    EXPECT_GT(face->IsOrientationChanged() ? -nx : nx, 0.0);
    // The end point's trail, (10,20,0) to (10,20,30), and the moved side,
    // (10,0,30) to (10,20,30), as pcurves of the plane.
    std::unique_ptr<KROExtruded> trail(extruder.CreateExtruded(end, nullptr, up, nullptr, none, noGeometry, {}, 1));
    std::unique_ptr<KROExtruded> moved(extruder.CreateExtruded(side, nullptr, top, nullptr, none, noGeometry, {}, 1));
    struct Expected {
      KROPCurve* pc;
      KROMathPoint a, b;
    };
    const Expected expected[] = {
        {dynamic_cast<KROPCurve*>(trail->GetResult(end, up, face.get())), KROMathPoint(10, 20, 0),
         KROMathPoint(10, 20, 30)},
        {dynamic_cast<KROPCurve*>(moved->GetResult(side, top, face.get())), KROMathPoint(10, 0, 30),
         KROMathPoint(10, 20, 30)},
    };
    for (const Expected& e : expected) {
      ASSERT_NE(e.pc, nullptr);
      EXPECT_EQ(e.pc->GetSurface(), plane);
      KROCrvLimits l;
      e.pc->GetLimits(l);
      const KROMathPoint p0 = e.pc->EvalPoint(l.GetLowValue()), p1 = e.pc->EvalPoint(l.GetHighValue());
      const bool forward = (p0 - e.a).Norm() <= Res();
      EXPECT_LE(((forward ? p0 : p1) - e.a).Norm(), Res());
      EXPECT_LE(((forward ? p1 : p0) - e.b).Norm(), Res());
      const KROMathPoint mid = e.pc->EvalPoint(0.5 * (l.GetLowValue() + l.GetHighValue()));
      EXPECT_LE((mid - KROMathPoint(10, 0.5 * (e.a.GetY() + e.b.GetY()), 0.5 * (e.a.GetZ() + e.b.GetZ()))).Norm(),
                Res());
    }
  }
}

// A circular extruder's half ring (the radial segment (2,0,1)-(4,0,1)
// turned the second half of a turn about z) reuses a given plane only
// when it is the ring's own plane, facing along the turn: then its
// orientation and trails are those of the plane it would have made.
TEST_F(ExtrudeTest, CircularExtruderReusesOnlyTheRingsOwnPlane) {
  struct Candidate {
    const char* name;
    KROMathPoint origin;
    KROMathVector normal;
    bool reused;
    // Moved in place by the scaling of this factor about (0, 0, 1): the
    // same plane, its parameters no longer lengths.
    double scale = 1.0;
  };
  // Off by ten resolutions at most 4 from the axis: another plane.
  const double off = 10.0 * Res();
  const Candidate candidates[] = {
      {"same plane, another origin", KROMathPoint(7, -3, 1), KROMathVector(0, 0, 1), true},
      {"same plane, origin far away", KROMathPoint(900, -650, 1), KROMathVector(0, 0, 1), true},
      {"same plane, parameters scaled by 3", KROMathPoint(7, -3, 1), KROMathVector(0, 0, 1), true, 3.0},
      {"same plane, parameters scaled by 1/4", KROMathPoint(-2, 5, 1), KROMathVector(0, 0, 1), true, 0.25},
      {"half a resolution above", KROMathPoint(0, 0, 1 + 0.5 * Res()), KROMathVector(0, 0, 1), true},
      {"same plane facing down", KROMathPoint(0, 0, 1), KROMathVector(0, 0, -1), false},
      {"parallel plane ten resolutions above", KROMathPoint(0, 0, 1 + off), KROMathVector(0, 0, 1), false},
      {"scaled parallel plane ten resolutions above", KROMathPoint(0, 0, 1 + off), KROMathVector(0, 0, 1), false,
       3.0},
      {"plane through the profile, tilted", KROMathPoint(3, 0, 1), KROMathVector(off / 7.0, 0, 1), false},
  };
  KROCurve* half = f->CreateCircle(KROMathAxis(), 10.0, kPi, 2.0 * kPi);
  KROCurve* radial = Segment(f, 2, 0, 1, 4, 0, 1);
  KROPoint* outer = f->CreateCartesianPoint(KROMathPoint(4, 0, 1));
  const KROListPtr<KROExtruded> none;
  const KROListPtr<KROGeometry> noGeometry;
  KROExtruderByCircle own(f, KROMathAxis());
  std::unique_ptr<KROExtruded> ownFace(own.CreateExtruded(radial, nullptr, half, nullptr, none, noGeometry, {}, 1));
  auto* ownPlane = dynamic_cast<KROPlane*>(ownFace->GetResult());
  ASSERT_NE(ownPlane, nullptr);
  const double ownSide = (ownFace->IsOrientationChanged() ? -1.0 : 1.0) * ownPlane->GetNormal().GetZ();
  for (const Candidate& c : candidates) {
    SCOPED_TRACE(c.name);
    KROSurface* plane = f->CreatePlane(c.origin, c.normal);
    if (c.scale != 1.0) ScaleInPlace(plane, KROMathPoint(0, 0, 1), c.scale);
    if (HasFatalFailure()) return;
    KROListPtr<KROSurface> existing;
    existing.Append(plane);
    KROExtruderByCircle extruder(f, KROMathAxis());
    extruder.SetExistingSurfaces(&existing);
    std::unique_ptr<KROExtruded> face(
        extruder.CreateExtruded(radial, nullptr, half, nullptr, none, noGeometry, {}, 1));
    EXPECT_EQ(face->GetResult() == plane, c.reused);
    if (!c.reused) continue;
    // The face keeps the side of the plane it would have made.
    EXPECT_EQ((face->IsOrientationChanged() ? -1.0 : 1.0) * static_cast<KROPlane*>(plane)->GetNormal().GetZ(),
              ownSide);
    // The outer vertex's trail: the half circle of radius 4 from (-4,0,1)
    // to (4,0,1), on the reused plane.
    std::unique_ptr<KROExtruded> trail(
        extruder.CreateExtruded(outer, nullptr, half, nullptr, none, noGeometry, {}, 1));
    auto* pc = dynamic_cast<KROPCurve*>(trail->GetResult(outer, half, face.get()));
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(pc->GetSurface(), plane);
    KROCrvLimits l;
    pc->GetLimits(l);
    const KROMathPoint ends[2] = {pc->EvalPoint(l.GetLowValue()), pc->EvalPoint(l.GetHighValue())};
    const bool forward = (ends[0] - KROMathPoint(-4, 0, 1)).Norm() <= Res();
    EXPECT_LE((ends[forward ? 0 : 1] - KROMathPoint(-4, 0, 1)).Norm(), Res());
    EXPECT_LE((ends[forward ? 1 : 0] - KROMathPoint(4, 0, 1)).Norm(), Res());
    EXPECT_LE((pc->EvalPoint(0.5 * (l.GetLowValue() + l.GetHighValue())) - KROMathPoint(0, -4, 1)).Norm(), Res());
  }
}

// The corners of a center wire: an L of two segments and a tangent arc.
TEST_F(ExtrudeTest, DiscontinuityVerticesOfTheCenter) {
  KROBody* body = f->CreateBody();
  KROWire* wire = body->CreateWire();
  body->AddDomain(wire);
  std::vector<KROVertex*> v;
  for (int i = 0; i < 4; ++i) v.push_back(kro_test::NewVertex(f, body));
  auto add = [&](KROCurve* c, int i) {
    KROEdge* e = body->CreateEdge();
    kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {c}), v[static_cast<size_t>(i)],
                       v[static_cast<size_t>(i + 1)]);
    wire->AddCell(e, 1);
    return e;
  };
  KROEdge* e1 = add(Segment(f, 0, 0, 0, 10, 0, 0), 0);
  KROEdge* e2 = add(Segment(f, 10, 0, 0, 10, 10, 0), 1);
  // A quarter circle leaving (10, 10) along +y, tangent to e2.
  add(f->CreateCircle(Frame(KROMathPoint(5, 10, 0), KROMathVector(1, 0, 0), KROMathVector(0, 0, 1)), 5.0, 0.0,
                      kPi / 2),
      2);
  KROExtruderByLine extruder(f, KROMathPoint(0, 0, 0));
  extruder.SetCenterBody(body);
  KROListPtr<KROVertex> corners;
  KROListPtr<KROEdge> edges;
  std::vector<KROCrvLimits> limits;
  extruder.GetDiscontinuityVerticesOnCenter(corners, edges, limits);
  ASSERT_EQ(corners.Size(), 1);
  EXPECT_EQ(corners[1], v[1]);
  ASSERT_EQ(edges.Size(), 2);
  EXPECT_EQ(edges[1], e1);
  EXPECT_EQ(edges[2], e2);
  ASSERT_EQ(limits.size(), 2u);
  EXPECT_NEAR(limits[1].GetLength(), 10.0, Res());
}

// A profile curve placed at a corner of the center is cut where it crosses
// the corner's hinge plane. The L (0,0,0)-(10,0,0)-(10,10,0) turns about z
// at (10,0,0): the hinge plane is y = 0 there. Each case, also moved by a
// turned placement, gives the points of the cuts on the placed curve.
TEST_F(ExtrudeTest, CuttingParamsAtACornerOfTheCenter) {
  const KROMathTransformation turned =
      KROMathTransformation::Translation(KROMathVector(3, -7, 2)) *
      KROMathTransformation::Rotation(KROMathPoint(1, 2, 3), KROMathVector(1, 2, 2), 0.9);
  struct Case {
    const char* name;
    std::function<KROCurve*(const KROMathTransformation&)> profile;
    std::vector<KROMathPoint> cuts;  // placed, before the placement
  };
  auto segment = [this](KROMathPoint a, KROMathPoint b) {
    return [this, a, b](const KROMathTransformation& t) -> KROCurve* { return f->CreateLine(t * a, t * b); };
  };
  const std::vector<Case> cases = {
      {"across", segment(KROMathPoint(0, -2, 0), KROMathPoint(0, 2, 0)), {KROMathPoint(10, 0, 0)}},
      {"oblique", segment(KROMathPoint(0, -1, -3), KROMathPoint(0, 3, 1)), {KROMathPoint(10, 0, -2)}},
      {"ending on it", segment(KROMathPoint(0, 0, 1), KROMathPoint(0, 2, 1)), {KROMathPoint(10, 0, 1)}},
      {"beside it", segment(KROMathPoint(0, 1, -1), KROMathPoint(0, 3, 1)), {}},
      {"circle", [this](const KROMathTransformation& t) -> KROCurve* {
         return f->CreateCircle(Frame(t * KROMathPoint(0, 0.5, 0), t * KROMathVector(0, 1, 0),
                                      t * KROMathVector(1, 0, 0)),
                                2.0, 0.0, 2.0 * kPi);
       },
       {KROMathPoint(10, 0, std::sqrt(3.75)), KROMathPoint(10, 0, -std::sqrt(3.75))}},
  };
  for (const KROMathTransformation& t : {KROMathTransformation(), turned}) {
    KROBody* body = f->CreateBody();
    KROWire* wire = body->CreateWire();
    body->AddDomain(wire);
    std::vector<KROVertex*> v;
    for (int i = 0; i < 3; ++i) v.push_back(kro_test::NewVertex(f, body));
    const KROMathPoint corners[3] = {t * KROMathPoint(0, 0, 0), t * KROMathPoint(10, 0, 0),
                                     t * KROMathPoint(10, 10, 0)};
    for (int i = 0; i < 2; ++i) {
      KROEdge* e = body->CreateEdge();
      kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {f->CreateLine(corners[i], corners[i + 1])}),
                         v[static_cast<size_t>(i)], v[static_cast<size_t>(i + 1)]);
      wire->AddCell(e, 1);
    }
    KROExtruderByLine extruder(f, corners[0]);
    extruder.SetCenterBody(body);
    KROPoint* corner = f->CreateCartesianPoint(corners[1]);
    KROPoint* start = f->CreateCartesianPoint(corners[0]);
    const KROListPtr<KROExtruded> none;
    const KROListPtr<KROGeometry> noGeometry;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      KROCurve* profile = c.profile(t);
      std::unique_ptr<KROExtruded> placed(
          extruder.CreateExtruded(profile, nullptr, corner, nullptr, none, noGeometry, {}, 0));
      KROSetOfCrvParams* cuts = placed->GetCuttingParams();
      if (c.cuts.empty()) {
        EXPECT_EQ(cuts, nullptr);
      } else {
        ASSERT_NE(cuts, nullptr);
        ASSERT_EQ(cuts->GetNumberOfParams(), static_cast<int>(c.cuts.size()));
        auto* curve = dynamic_cast<KROCurve*>(placed->GetResult());
        ASSERT_NE(curve, nullptr);
        std::vector<bool> met(c.cuts.size(), false);
        for (int i = 1; i <= cuts->GetNumberOfParams(); ++i) {
          if (i > 1) EXPECT_LT(cuts->GetParam(i - 1).GetParam(), cuts->GetParam(i).GetParam());
          const KROMathPoint at = curve->EvalPoint(cuts->GetParam(i).GetParam());
          for (size_t k = 0; k < c.cuts.size(); ++k)
            if ((at - t * c.cuts[k]).Norm() <= Res()) met[k] = true;
        }
        for (size_t k = 0; k < c.cuts.size(); ++k) EXPECT_TRUE(met[k]) << k;
        // Asked again, the same set.
        EXPECT_EQ(placed->GetCuttingParams(), cuts);
      }
      // Not at a corner (continuity 1, or the center's open end), or along
      // the center: never cut.
      std::unique_ptr<KROExtruded> smooth(
          extruder.CreateExtruded(profile, nullptr, corner, nullptr, none, noGeometry, {}, 1));
      EXPECT_EQ(smooth->GetCuttingParams(), nullptr);
      std::unique_ptr<KROExtruded> atStart(
          extruder.CreateExtruded(profile, nullptr, start, nullptr, none, noGeometry, {}, 0));
      EXPECT_EQ(atStart->GetCuttingParams(), nullptr);
    }
    // A profile point at the corner is not cut.
    KROPoint* a = f->CreateCartesianPoint(t * KROMathPoint(0, 0, 0));
    std::unique_ptr<KROExtruded> point(extruder.CreateExtruded(a, nullptr, corner, nullptr, none, noGeometry, {}, 0));
    EXPECT_EQ(point->GetCuttingParams(), nullptr);
  }
}

}  // namespace

namespace {

// The quarter circle of radius kCenterRadius about z, from +x to +y, set as
// the one center curve of a general sweep.
KROCurve* QuarterArcCenter(KROGeoFactory* factory, KROExtrudeDefSweep& def) {
  KROCurve* path = factory->CreateCircle(KROMathAxis(), kCenterRadius, 0.0, kPi / 2);
  KROListPtr<KROCurve> curves;
  curves.Append(path);
  def.SetCenterCurves(curves, {1});
  return path;
}

// General sweep of a circle of radius 1, normal to the path at its start,
// along a quarter circle of radius 10 about z: the rotation-minimising frame
// along a planar circle turns with it, so the swept profile at path angle a
// is the profile turned by a about z.
TEST_F(ExtrudeTest, GeneralSweepAlongAnArcTurnsWithIt) {
  const KROListPtr<KROExtrude> none;
  KROExtrudeDefSweep def(f);
  KROCurve* path = QuarterArcCenter(f, def);
  // The profile about (10, 0, 0) in the xz plane (normal +y, the path's
  // tangent there).
  KROCurve* ring = f->CreateCircle(Frame(KROMathPoint(10, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0)),
                                   1.0, 0.0, 2.0 * kPi / 3);
  auto turned = [](const KROMathPoint& x, double a) {
    return KROMathPoint(std::cos(a) * x.GetX() - std::sin(a) * x.GetY(),
                        std::sin(a) * x.GetX() + std::cos(a) * x.GetY(), x.GetZ());
  };
  const KROMathPoint probe(11, 0, 0.5);
  EXPECT_LE((def.GetFrame(path->EvalPoint(KROCrvParam(5.0))) * probe - turned(probe, 0.5)).Norm(), Res());
  KROExtrude face(ring, path, none, &def);
  auto* surface = dynamic_cast<KROSurface*>(face.GetResult());
  ASSERT_NE(surface, nullptr);
  KROSurLimits lim;
  surface->GetLimits(lim);
  KROCrvLimits rl;
  ring->GetLimits(rl);
  for (double rt : {0.0, 0.25, 0.5, 1.0})
    for (double a : {0.0, 0.3, 0.9, kPi / 2}) {
      KROSurParam uv;
      double d = 1.0;
      const KROMathPoint x = turned(ring->EvalPoint(KROCrvParam(rl.GetLowValue() + rt * rl.GetLength())), a);
      ASSERT_TRUE(surface->GetParamOfPoint(x, uv, &lim, &d));
      EXPECT_LE(d, Res()) << rt << " " << a;
    }
  // A profile point's trail is its circle about z; its pcurve on the
  // surface is an iso through the same points.
  KROPoint* start = f->CreatePointOnCurve(ring, KROCrvParam(rl.GetLowValue()));
  KROExtrude trail(start, path, none, &def);
  auto* edge = dynamic_cast<KROEdgeCurve*>(trail.GetResult());
  ASSERT_NE(edge, nullptr);
  KROCrvLimits el;
  edge->GetLimits(el);
  auto* pc = dynamic_cast<KROPCurve*>(trail.GetResult(start, path, &face));
  ASSERT_NE(pc, nullptr);
  KROCrvLimits pl;
  pc->GetLimits(pl);
  for (double r : {0.0, 0.4, 1.0}) {
    const KROMathPoint expected = turned(ring->EvalPoint(KROCrvParam(rl.GetLowValue())), r * kPi / 2);
    EXPECT_LE((edge->EvalPoint(el.GetLowValue() + r * el.GetLength()) - expected).Norm(), Res()) << r;
    EXPECT_LE((pc->EvalPoint(pl.GetLowValue() + r * pl.GetLength()) - expected).Norm(), Res()) << r;
  }
  // Without center curves there is no frame.
  KROExtrudeDefSweep empty(f);
  EXPECT_EQ(Raised([&] { empty.GetFrame(KROMathPoint()); }), "KROGeoOpInError:GeoOpInNoCenter");
}

// Profile curves drawn in the parameters of a plane, an arc of an ellipse
// with a turned major axis and a cubic spline of two spans, swept along the
// quarter arc: the swept surface holds the turned points of the pcurve, and
// a cell at a center point is the turned curve with the pcurve's own
// parameters (the kernel's evaluation of the pcurve at the same t).
TEST_F(ExtrudeTest, GeneralSweepOfPCurvesOnAPlaneKeepsTheirParameters) {
  const KROListPtr<KROExtrude> none;
  KROExtrudeDefSweep def(f);
  KROCurve* path = QuarterArcCenter(f, def);
  // The xz plane through (10, 0, 0), u along x and v along z.
  KROPlane* plane = f->CreatePlane(KROMathPoint(10, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 0, 1));
  const KROKnotVector knots(3, 0, {0.0, 1.0, 2.5}, {4, 1, 4});
  const std::vector<KROPCurve*> profiles = {
      f->CreatePEllipse(1.0, 0.5, 0.4, KROSurParam(0.2, -0.1), 0.3, 4.0, plane),
      f->CreatePSpline(plane, knots,
                       {KROMathPoint2D(-1, -1), KROMathPoint2D(-0.5, 0.8), KROMathPoint2D(0.3, -0.6),
                        KROMathPoint2D(0.9, 0.7), KROMathPoint2D(1, 1.2)})};
  auto turned = [](const KROMathPoint& x, double a) {
    return KROMathPoint(std::cos(a) * x.GetX() - std::sin(a) * x.GetY(),
                        std::sin(a) * x.GetX() + std::cos(a) * x.GetY(), x.GetZ());
  };
  for (KROPCurve* pc : profiles) {
    KROCrvLimits pl;
    pc->GetLimits(pl);
    KROExtrude face(pc, path, none, &def);
    auto* surface = dynamic_cast<KROSurface*>(face.GetResult());
    ASSERT_NE(surface, nullptr);
    KROSurLimits lim;
    surface->GetLimits(lim);
    for (double a : {0.0, 0.3, 0.9, kPi / 2}) {
      KROPoint* at = f->CreatePointOnCurve(path, KROCrvParam(kCenterRadius * a));
      KROExtrude cell(pc, at, none, &def);
      auto* image = dynamic_cast<KROCurve*>(cell.GetResult());
      ASSERT_NE(image, nullptr);
      for (double r : {0.0, 0.17, 0.5, 0.71, 1.0}) {
        const double t = pl.GetLowValue() + r * pl.GetLength();
        const KROMathPoint x = turned(pc->EvalPoint(KROCrvParam(t)), a);
        KROSurParam uv;
        double d = 1.0;
        ASSERT_TRUE(surface->GetParamOfPoint(x, uv, &lim, &d));
        EXPECT_LE(d, Res()) << r << " " << a;
        EXPECT_LE((image->EvalPoint(KROCrvParam(t)) - x).Norm(), Res()) << r << " " << a;
      }
    }
  }
}

// Along a chain of two straight pieces at a right angle the frame does not
// turn on the pieces, and turns with the chain at the corner: up z, then
// along x, the turn is a quarter turn about y at (0, 0, 10), which takes
// the offset (1, 2, 0) of the probe from the start to (0, 2, -1). At the
// corner itself the frame is the outgoing piece's.
TEST_F(ExtrudeTest, GeneralSweepFrameTurnsAtACorner) {
  KROExtrudeDefSweep def(f);
  KROCurve* up = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10));
  KROCurve* across = f->CreateLine(KROMathPoint(0, 0, 10), KROMathPoint(10, 0, 10));
  KROListPtr<KROCurve> curves;
  curves.Append(up);
  curves.Append(across);
  def.SetCenterCurves(curves, {1, 1});
  const KROMathPoint probe(1, 2, 0);
  const std::pair<KROMathPoint, KROMathPoint> expected[] = {
      {KROMathPoint(0, 0, 4), KROMathPoint(1, 2, 4)},
      {KROMathPoint(0, 0, 10), KROMathPoint(0, 2, 9)},
      {KROMathPoint(6, 0, 10), KROMathPoint(6, 2, 9)},
  };
  for (const auto& e : expected) EXPECT_LE((def.GetFrame(e.first) * probe - e.second).Norm(), Res());
  // The velocity along the second piece is the center's.
  const KROMathVector v = def.GetVelocity(KROMathPoint(7, 2, 10), KROMathPoint(6, 0, 10), KROMathVector(1, 0, 0));
  EXPECT_LE((v - KROMathVector(1, 0, 0)).Norm(), Res());
}

// The mitre at a corner of the chain, for chains of two pieces turning by
// 90, 60 and 135 degrees, out of the plane, with a piece given backwards, and
// after an arc, each in place and in a turned placement. Truth: the corner
// and the two unit tangents from the chain's own points. The turn fixes the
// corner and its axis and brings the incoming tangent onto the outgoing
// one; the mitre puts every profile point on the bisecting plane, along the
// incoming tangent from where the frame carries it at the corner, and at
// the point the turned frame carries it to, projected along the outgoing
// tangent onto that plane (the two legs meet there).
TEST_F(ExtrudeTest, GeneralSweepMitreAtACornerOfTheChain) {
  const KROMathTransformation turned =
      KROMathTransformation::Translation(KROMathVector(3, -7, 2)) *
      KROMathTransformation::Rotation(KROMathPoint(1, 2, 3), KROMathVector(1, 2, 2), 0.9);
  const double r3 = std::sqrt(3.0), r2 = std::sqrt(2.0);
  struct Case {
    const char* name;
    bool arc;                 // the first piece is the quarter circle of radius 10 about z
    KROMathPoint a, c, b;     // the chain a-c-b (a unused after an arc)
    bool backwards;           // the second piece is made b-c, orientation -1
    std::vector<KROMathPoint> mitred;  // closed form of the probes' mitres
  };
  // Probes in the plane normal to the first tangent at the start (x = 0,
  // or y = 0 at (10, 0, 0) for the arc), and one off it.
  const std::vector<KROMathPoint> lineProbes = {KROMathPoint(0, 1, 1), KROMathPoint(0, -1, 1), KROMathPoint(0, 2, -3),
                                                KROMathPoint(1, 0.5, 0)};
  const std::vector<KROMathPoint> arcProbes = {KROMathPoint(11, 0, 1), KROMathPoint(9, 0, -1)};
  const std::vector<Case> cases = {
      {"right angle", false, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(10, 10, 0), false,
       {KROMathPoint(9, 1, 1), KROMathPoint(11, -1, 1), KROMathPoint(8, 2, -3), KROMathPoint(9.5, 0.5, 0)}},
      {"60 degrees", false, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(15, 5 * r3, 0), false, {}},
      {"135 degrees", false, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(5, 5, 0), false, {}},
      {"out of the plane", false, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(14, 3, 6), false, {}},
      {"second piece backwards", false, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(10, 10, 0), true,
       {KROMathPoint(9, 1, 1), KROMathPoint(11, -1, 1), KROMathPoint(8, 2, -3), KROMathPoint(9.5, 0.5, 0)}},
      {"after an arc", true, KROMathPoint(), KROMathPoint(0, 10, 0), KROMathPoint(5, 10 + 5 * r2, 5 * r2), false, {}},
  };
  for (const Case& k : cases)
    for (int placed = 0; placed < 2; ++placed) {
      const KROMathTransformation t = placed ? turned : KROMathTransformation();
      SCOPED_TRACE(std::string(k.name) + (placed ? " turned" : ""));
      KROExtrudeDefSweep def(f);
      KROListPtr<KROCurve> curves;
      KROMathVector in;
      if (k.arc) {
        curves.Append(f->CreateCircle(Frame(t * KROMathPoint(0, 0, 0), t * KROMathVector(1, 0, 0),
                                            t * KROMathVector(0, 0, 1)),
                                      kCenterRadius, 0.0, kPi / 2));
        in = t * KROMathVector(-1, 0, 0);
      } else {
        curves.Append(f->CreateLine(t * k.a, t * k.c));
        in = (t * (k.c - k.a)).Normalized();
      }
      const KROMathPoint corner = t * k.c;
      curves.Append(k.backwards ? f->CreateLine(t * k.b, corner) : f->CreateLine(corner, t * k.b));
      def.SetCenterCurves(curves, {1, k.backwards ? -1 : 1});
      const KROMathVector out = (t * (k.b - k.c)).Normalized();
      const KROMathVector n = in + out;
      KROMathTransformation turn, mitre;
      ASSERT_TRUE(def.GetCornerMitre(1, turn, mitre));
      EXPECT_LE((turn * corner - corner).Norm(), Res());
      EXPECT_LE((turn * (corner + in) - (corner + out)).Norm(), Res());
      const KROMathVector normal = (in ^ out).Normalized();
      EXPECT_LE((turn * (corner + normal) - (corner + normal)).Norm(), Res());
      // At the corner the frame is the outgoing piece's, already turned:
      // the incoming piece's frame there is that with the turn undone.
      const KROMathTransformation carried = turn.Inverse() * def.GetFrame(corner);
      const std::vector<KROMathPoint>& probes = k.arc ? arcProbes : lineProbes;
      for (size_t i = 0; i < probes.size(); ++i) {
        const KROMathPoint x = t * probes[i];
        const KROMathPoint m = mitre * x;
        EXPECT_LE(std::abs((m - corner) * n) / n.Norm(), Res()) << i;
        const KROMathVector along = m - carried * x;
        EXPECT_LE((along - in * (along * in)).Norm(), Res()) << i;
        const KROMathPoint y = turn * (carried * x);
        const KROMathPoint projected = y + out * (((corner - y) * n) / (out * n));
        EXPECT_LE((m - projected).Norm(), Res()) << i;
        if (!k.mitred.empty()) EXPECT_LE((m - t * k.mitred[i]).Norm(), Res()) << i;
      }
    }
  // No mitre where the chain is tangent or reverses; no joint 0 or 2.
  KROExtrudeDefSweep def(f);
  KROListPtr<KROCurve> curves;
  curves.Append(f->CreateCircle(KROMathAxis(), kCenterRadius, 0.0, kPi / 2));
  curves.Append(f->CreateLine(KROMathPoint(0, 10, 0), KROMathPoint(-10, 10, 0)));
  curves.Append(f->CreateLine(KROMathPoint(-10, 10, 0), KROMathPoint(-4, 10, 0)));
  def.SetCenterCurves(curves, {1, 1, 1});
  KROMathTransformation turn, mitre;
  const KROMathPoint probe(5, 5, 5);
  EXPECT_FALSE(def.GetCornerMitre(1, turn, mitre));
  EXPECT_FALSE(def.GetCornerMitre(2, turn, mitre));
  EXPECT_LE((mitre * probe - probe).Norm(), Res());
  EXPECT_EQ(Raised([&] { def.GetCornerMitre(0, turn, mitre); }), "KROGeoOpInError:GeoOpInBadCenter");
  EXPECT_EQ(Raised([&] { def.GetCornerMitre(3, turn, mitre); }), "KROGeoOpInError:GeoOpInBadCenter");
  KROExtrudeDefSweep empty(f);
  EXPECT_EQ(Raised([&] { empty.GetCornerMitre(1, turn, mitre); }), "KROGeoOpInError:GeoOpInNoCenter");
}

}  // namespace

namespace {

// Whether the curve runs between p and q (either way), within tol.
bool RunsBetween(KROCurve* c, const KROMathPoint& p, const KROMathPoint& q, double tol) {
  KROCrvLimits l;
  c->GetLimits(l);
  const KROMathPoint a = c->EvalPoint(l.GetLowValue()), b = c->EvalPoint(l.GetHighValue());
  return std::min(std::max((a - p).Norm(), (b - q).Norm()), std::max((a - q).Norm(), (b - p).Norm())) <= tol;
}

// The cells of a general sweep along the L (0,0,0)-(10,0,0)-(10,10,0)
// (its second piece also given backwards), in place and in a turned
// placement. The frame turns by a quarter turn about z at the corner, so
// the start-profile point (0, y, z) lands on the bisecting plane
// x + y = 10 at (10 - y, y, z) and ends at (10 - y, 10, z). Each leg's
// trail of a point runs from where it enters to where it leaves (the
// mitred point at the corner), the trail's pcurve on the leg's wall ends
// at the same points, the point and the profile line placed at the corner
// are on the mitre, and a sweep extruder does not cut a profile curve
// there. Truth: the closed forms above.
TEST_F(ExtrudeTest, GeneralSweepLegsRunToTheMitre) {
  const KROMathTransformation turned =
      KROMathTransformation::Translation(KROMathVector(3, -7, 2)) *
      KROMathTransformation::Rotation(KROMathPoint(1, 2, 3), KROMathVector(1, 2, 2), 0.9);
  const KROListPtr<KROExtrude> none;
  auto mitred = [](const KROMathPoint& x) { return KROMathPoint(10 - x.GetY(), x.GetY(), x.GetZ()); };
  auto atEnd = [](const KROMathPoint& x) { return KROMathPoint(10 - x.GetY(), 10, x.GetZ()); };
  const KROMathPoint probes[] = {KROMathPoint(0, 1, 1), KROMathPoint(0, -1, -1), KROMathPoint(0, 2.5, 0.5)};
  for (const bool backwards : {false, true})
    for (int placed = 0; placed < 2; ++placed) {
      SCOPED_TRACE(std::string(backwards ? "backwards" : "forwards") + (placed ? " turned" : ""));
      const KROMathTransformation t = placed ? turned : KROMathTransformation();
      KROExtruderBySweep extruder(f);
      KROCurve* first = f->CreateLine(t * KROMathPoint(0, 0, 0), t * KROMathPoint(10, 0, 0));
      KROCurve* second = backwards ? f->CreateLine(t * KROMathPoint(10, 10, 0), t * KROMathPoint(10, 0, 0))
                                   : f->CreateLine(t * KROMathPoint(10, 0, 0), t * KROMathPoint(10, 10, 0));
      KROListPtr<KROCurve> curves;
      curves.Append(first);
      curves.Append(second);
      extruder.SetCenterCurves(curves, {1, backwards ? -1 : 1});
      KROExtrudeDefSweep def(f);
      def.SetCenterCurves(curves, {1, backwards ? -1 : 1});
      KROPoint* corner = f->CreateCartesianPoint(t * KROMathPoint(10, 0, 0));
      KROCurve* line = f->CreateLine(t * probes[0], t * probes[1]);
      KROExtrude wall1(line, first, none, &def), wall2(line, second, none, &def);
      for (const KROMathPoint& x : probes) {
        SCOPED_TRACE(x.GetY());
        KROPoint* start = f->CreateCartesianPoint(t * x);
        KROExtrude leg1(start, first, none, &def), leg2(start, second, none, &def);
        auto* trail1 = dynamic_cast<KROCurve*>(leg1.GetResult());
        auto* trail2 = dynamic_cast<KROCurve*>(leg2.GetResult());
        ASSERT_NE(trail1, nullptr);
        ASSERT_NE(trail2, nullptr);
        EXPECT_TRUE(RunsBetween(trail1, t * x, t * mitred(x), Res()));
        EXPECT_TRUE(RunsBetween(trail2, t * mitred(x), t * atEnd(x), Res()));
        KROExtrude placedPoint(start, corner, none, &def);
        auto* p = dynamic_cast<KROPoint*>(placedPoint.GetResult());
        ASSERT_NE(p, nullptr);
        EXPECT_LE((p->GetMathPoint() - t * mitred(x)).Norm(), Res());
      }
      // The trails of the line's ends: their pcurves on the walls end on the
      // mitre too.
      KROCrvLimits ll;
      line->GetLimits(ll);
      for (int e = 0; e < 2; ++e) {
        KROPoint* end = f->CreatePointOnCurve(line, KROCrvParam(e ? ll.GetHighValue() : ll.GetLowValue()));
        const KROMathPoint x = probes[e];
        for (int leg = 0; leg < 2; ++leg) {
          KROExtrude trail(end, leg ? second : first, none, &def);
          KROExtrude& wall = leg ? wall2 : wall1;
          auto* pc = dynamic_cast<KROPCurve*>(trail.GetResult(end, leg ? second : first, &wall));
          ASSERT_NE(pc, nullptr);
          EXPECT_TRUE(leg ? RunsBetween(pc, t * mitred(x), t * atEnd(x), Res())
                          : RunsBetween(pc, t * x, t * mitred(x), Res()))
              << e << " " << leg;
        }
      }
      // The line placed at the corner: on the mitre, whole.
      const KROListPtr<KROExtruded> noCells;
      const KROListPtr<KROGeometry> noGeometry;
      std::unique_ptr<KROExtruded> copy(
          extruder.CreateExtruded(line, nullptr, corner, nullptr, noCells, noGeometry, {}, 0));
      auto* curve = dynamic_cast<KROCurve*>(copy->GetResult());
      ASSERT_NE(curve, nullptr);
      EXPECT_TRUE(RunsBetween(curve, t * mitred(probes[0]), t * mitred(probes[1]), Res()));
      EXPECT_EQ(copy->GetCuttingParams(), nullptr);
    }
}

// A curved leg at a turning corner: the arc of radius 10 about z from
// (10, 0, 0) to (0, 10, 0), then a line of 10 up along z from its end.
// The turn takes -x onto +z about y; the bisecting plane is -x + z = 0
// through (0, 10, 0). Below the arc's plane lies the corner's outer side:
// the start-profile point (r, 0, -1) reaches the arc's end at (0, r, -1)
// and runs on along -x to the mitre at (-1, r, -1), where the second leg's
// trail starts, running up to (-1, r, 10). The wall of the segment
// (9..11, 0, -1) holds its trails' points: on the arc, at the arc's end
// and along the tangent plane to the mitre (exact there). Above the arc's
// plane the trails would cross the bisecting plane before the arc's end:
// refused, and so is a wall reaching above. A profile point 12 from a leg
// of 10 is refused too (its trail along the first leg would run
// backwards). Truth: the closed forms above.
TEST_F(ExtrudeTest, GeneralSweepCurvedLegAtACorner) {
  const KROListPtr<KROExtrude> none;
  auto distance = [](KROCurve* c, const KROMathPoint& p) {
    KROCrvParam t;
    double d = 1.0e300;
    c->GetParamOfPoint(p, t, nullptr, &d);
    return d;
  };
  {
    KROExtrudeDefSweep def(f);
    KROCurve* arc = f->CreateCircle(KROMathAxis(), kCenterRadius, 0.0, kPi / 2);
    KROCurve* line = f->CreateLine(KROMathPoint(0, 10, 0), KROMathPoint(0, 10, 10));
    KROListPtr<KROCurve> curves;
    curves.Append(arc);
    curves.Append(line);
    def.SetCenterCurves(curves, {1, 1});
    KROCurve* profile = f->CreateLine(KROMathPoint(9, 0, -1), KROMathPoint(11, 0, -1));
    KROExtrude wall(profile, arc, none, &def);
    auto* surface = dynamic_cast<KROSurface*>(wall.GetResult());
    ASSERT_NE(surface, nullptr);
    for (const double r : {9.0, 10.0, 11.0}) {
      SCOPED_TRACE(r);
      const double h = std::sqrt(0.5);
      for (const KROMathPoint& p : {KROMathPoint(r * h, r * h, -1), KROMathPoint(0, r, -1),
                                    KROMathPoint(-0.5, r, -1), KROMathPoint(-1, r, -1)}) {
        KROSurParam uv;
        double d = 1.0e300;
        surface->GetParamOfPoint(p, uv, nullptr, &d);
        EXPECT_LE(d, Res()) << p.GetX() << " " << p.GetY();
      }
    }
    for (const double r : {9.0, 11.0}) {
      SCOPED_TRACE(r);
      KROPoint* x = f->CreateCartesianPoint(KROMathPoint(r, 0, -1));
      KROExtrude leg1(x, arc, none, &def), leg2(x, line, none, &def);
      auto* trail1 = dynamic_cast<KROCurve*>(leg1.GetResult());
      auto* trail2 = dynamic_cast<KROCurve*>(leg2.GetResult());
      ASSERT_NE(trail1, nullptr);
      ASSERT_NE(trail2, nullptr);
      EXPECT_TRUE(RunsBetween(trail1, KROMathPoint(r, 0, -1), KROMathPoint(-1, r, -1), Res()));
      EXPECT_LE(distance(trail1, KROMathPoint(0, r, -1)), Res());
      EXPECT_LE(distance(trail1, KROMathPoint(-0.5, r, -1)), Res());
      EXPECT_LE(distance(trail1, KROMathPoint(r * std::sqrt(0.5), r * std::sqrt(0.5), -1)), Res());
      EXPECT_TRUE(RunsBetween(trail2, KROMathPoint(-1, r, -1), KROMathPoint(-1, r, 10), Res()));
    }
    KROPoint* above = f->CreateCartesianPoint(KROMathPoint(9, 0, 1));
    KROExtrude trail(above, arc, none, &def);
    EXPECT_EQ(Raised([&] { trail.GetResult(); }), "KROGeoOpIntError:GeoOpIntSweepMitre");
    KROCurve* across = f->CreateLine(KROMathPoint(9, 0, -1), KROMathPoint(9, 0, 1));
    KROExtrude acrossWall(across, arc, none, &def);
    EXPECT_EQ(Raised([&] { acrossWall.GetResult(); }), "KROGeoOpIntError:GeoOpIntSweepMitre");
  }
  {
    KROExtrudeDefSweep def(f);
    KROCurve* first = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
    KROCurve* second = f->CreateLine(KROMathPoint(10, 0, 0), KROMathPoint(10, 10, 0));
    KROListPtr<KROCurve> curves;
    curves.Append(first);
    curves.Append(second);
    def.SetCenterCurves(curves, {1, 1});
    KROPoint* far = f->CreateCartesianPoint(KROMathPoint(0, 12, 0));
    KROExtrude trail(far, first, none, &def);
    EXPECT_EQ(Raised([&] { trail.GetResult(); }), "KROGeoOpInError:GeoOpInBadProfile");
  }
}

}  // namespace
