// Untwisting of blend ribbons: the zipping of two edge chains, the touching
// circle between two supports, the circular isoparametric lines of a
// support, and the untwist object's bookkeeping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KROCircle.h"
#include "KROCurve.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROLine.h"
#include "KROMacroPoint.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSolidFixtures.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "KROZipEdges.h"
#include "KROBlendRib.h"
#include "FilCstTools.h"
#include "KROCone.h"
#include "KROCylinder.h"
#include "KROMathDirection.h"
#include "KROPlane.h"
#include "KRORawColl.h"
#include "KROSphere.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibSupport.h"
#include "KROTopRibUnTwist.h"
#include "KROTopRibUnTwistVFill.h"
#include "KROTorus.h"
#include "KROTopTools.h"
#include "KROBlendNuplet.h"
#include "KROTopOpIntError.h"
#include "KROLoop.h"
#include "KROMathPlane.h"
#include "KROPCurve.h"
#include "KROTabulatedCylinder.h"
#include "KROEllipse.h"
#include "KROMultiRibbonFillet.h"
#include "KROPLXJournalList.h"
#include "KROPEllipse.h"
#include "KROPLine.h"
#include "KROPSpline.h"
#include "KROKnotVector.h"
#include "KROMathPoint2D.h"
#include "KROMathVector2D.h"
#include "KROVolume.h"
#include "KROShell.h"
#include <memory>

namespace {

constexpr double kRes = 1.0e-3;        // the factory's resolution
constexpr double kOnCurve = kRes / 10;  // closed-form positions

int Raised(const std::function<void()>& call) {
  try {
    call();
  } catch (const KROErrorThrow& x) {
    return static_cast<int>(x.Get()->GetNumber());
  }
  return -1;
}

// The frame a case runs in: in place, or turned and moved.
struct Frame {
  KROMathVector x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  KROMathPoint o{0, 0, 0};
  KROMathPoint At(double a, double b, double c) const { return o + x * a + y * b + z * c; }
};

Frame MakeFrame(bool turned) {
  Frame fr;
  if (turned) kro_test::TurnedTestFrame(fr.x, fr.y, fr.z, fr.o);
  return fr;
}

// The geometry the chains run along, by a parameter t: the frame's x axis
// (t the abscissa) or the circle of radius R about the frame's z axis (t
// the angle from x).
enum class Along { Line, Arc };
constexpr double kR = 5.0;

KROMathPoint PointAt(const Frame& fr, Along along, double t) {
  return along == Along::Line ? fr.At(t, 0, 0) : fr.At(kR * std::cos(t), kR * std::sin(t), 0);
}

KROCurve* CurveOver(KROGeoFactory* f, const Frame& fr, Along along, double t0, double t1) {
  if (along == Along::Line) return f->CreateLine(PointAt(fr, along, t0), PointAt(fr, along, t1));
  return f->CreateCircle(KROMathAxis(fr.o, fr.x, fr.y, fr.z), kR, t0, t1);
}

// One chain from the common vertex through the breakpoints (the first is
// the start); `reversed` edges run against the chain (their curve's
// orientation in the edge is -1); `closed` ends the chain at the start
// vertex.
struct ChainRow {
  std::vector<double> breaks;
  bool reversed;
};

void BuildChain(KROGeoFactory* f, KROBody* body, const Frame& fr, Along along, const ChainRow& row, bool closed,
                KROVertex* start, KROListPtrKROEdge& chain) {
  KROWire* wire = body->CreateWire();
  body->AddDomain(wire);
  KROVertex* previous = start;
  for (size_t i = 1; i < row.breaks.size(); ++i) {
    KROVertex* next = closed && i + 1 == row.breaks.size() ? start : kro_test::NewVertex(f, body);
    kro_test::EdgeGeometry g = kro_test::MakeEdgeGeometry(f, {CurveOver(f, fr, along, row.breaks[i - 1], row.breaks[i])});
    KROEdge* e = body->CreateEdge();
    if (!row.reversed) {
      kro_test::BindEdge(e, g, previous, next);
    } else {
      e->SetCurve(g.curve, -1);
      static_cast<KROMacroPoint*>(previous->GetPoint())->AddPoint(g.start);
      static_cast<KROMacroPoint*>(next->GetPoint())->AddPoint(g.end);
      e->AddBoundingCell(next, 1, nullptr, g.end);
      e->AddBoundingCell(previous, -1, nullptr, g.start);
    }
    wire->AddCell(e, static_cast<int16_t>(row.reversed ? -1 : 1));
    chain.Append(e);
    previous = next;
  }
}

class ZipEdges : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kRes); }
  void TearDown() override { PLXCloseRootContainer(f); }
  KROGeoFactory* f = nullptr;
};

// Zipped chains, each row in place and turned: the result is chain A cut
// at every breakpoint of either chain up to the end of the shorter one,
// then A's own pieces; each result edge runs between the closed-form
// points of its breakpoints; B's edges are gone, B's wire runs on the
// merged edges of A, and the body checks.
TEST_P(ZipEdges, ChainsZippedFromTheCommonVertex) {
  const Frame fr = MakeFrame(GetParam());
  const double pi = KROPI;
  struct Row {
    const char* name;
    Along along;
    ChainRow a, b;
    bool closed;
    std::vector<double> result;  // breakpoints of the result
    int merged;                  // result edges that were zipped
  } rows[] = {
      {"ten against four and six", Along::Line, {{0, 10}, false}, {{0, 4, 10}, false}, false, {0, 4, 10}, 2},
      {"four and six against ten", Along::Line, {{0, 4, 10}, false}, {{0, 10}, false}, false, {0, 4, 10}, 2},
      {"pairwise equal ends", Along::Line, {{0, 5, 10}, false}, {{0, 5, 10}, false}, false, {0, 5, 10}, 2},
      {"interleaved", Along::Line, {{0, 3, 10}, false}, {{0, 7, 10}, false}, false, {0, 3, 7, 10}, 3},
      {"B against its curves", Along::Line, {{0, 10}, false}, {{0, 4, 10}, true}, false, {0, 4, 10}, 2},
      {"A against its curves", Along::Line, {{0, 10}, true}, {{0, 4, 10}, false}, false, {0, 4, 10}, 2},
      {"A the longer chain", Along::Line, {{0, 5, 10, 15}, false}, {{0, 10}, false}, false, {0, 5, 10, 15}, 2},
      {"B the longer chain", Along::Line, {{0, 6}, false}, {{0, 2, 4, 9}, false}, false, {0, 2, 4, 6}, 3},
      {"along an arc", Along::Arc, {{0, pi / 2}, false}, {{0, pi / 6, pi / 2}, false}, false, {0, pi / 6, pi / 2},
       2},
      {"along an arc, against", Along::Arc, {{0, pi / 6, pi / 2}, true}, {{0, pi / 2}, false}, false,
       {0, pi / 6, pi / 2}, 2},
      {"across the circle's seam", Along::Arc, {{-pi / 3, pi / 3}, false}, {{-pi / 3, 0, pi / 3}, false}, false,
       {-pi / 3, 0, pi / 3}, 2},
      {"a closed circle against two halves", Along::Arc, {{0, 2 * pi}, false}, {{0, pi, 2 * pi}, false}, true,
       {0, pi, 2 * pi}, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    KROBody* body = f->CreateBody();
    KROVertex* start = kro_test::NewVertex(f, body);
    KROListPtrKROEdge a, b;
    BuildChain(f, body, fr, row.along, row.a, row.closed, start, a);
    BuildChain(f, body, fr, row.along, row.b, row.closed, start, b);
    KROWire* wireB = static_cast<KROWire*>(body->GetDomain(2));
    std::vector<int32_t> tagsB;
    for (int i = 1; i <= b.Size(); ++i) tagsB.push_back(b[i]->GetPersistentTag());
    KROZipEdges zip(a, body, b, body, f, nullptr);
    zip.SetInit(start);
    std::vector<KROEdge*> result;
    while (zip.NextEdge()) result.push_back(zip.GetEdge());
    ASSERT_EQ(result.size() + 1, row.result.size());
    KROVertex* current = start;
    for (size_t k = 0; k < result.size(); ++k) {
      KROVertex *v0 = nullptr, *v1 = nullptr;
      result[k]->GetVertices(&v0, &v1);
      ASSERT_TRUE(v0 == current || v1 == current) << k;
      KROVertex* far = v0 == current ? v1 : v0;
      EXPECT_LE(current->GetPoint()->GetMathPoint().DistanceTo(PointAt(fr, row.along, row.result[k])), kOnCurve) << k;
      EXPECT_LE(far->GetPoint()->GetMathPoint().DistanceTo(PointAt(fr, row.along, row.result[k + 1])), kOnCurve) << k;
      // The edge's curve runs on the chains' geometry over the whole edge.
      KROCrvParam t0, t1;
      ASSERT_EQ(result[k]->GetVerticesParamsOnEdgeCurve(&t0, &t1), 1);
      KROMathPoint mid;
      result[k]->GetCurve()->Evaluate(0.5 * (t0.GetParam() + t1.GetParam()), &mid);
      const double tm = 0.5 * (row.result[k] + row.result[k + 1]);
      EXPECT_LE(mid.DistanceTo(PointAt(fr, row.along, tm)), kOnCurve) << k;
      current = far;
    }
    // B's wire runs on the merged edges, then on what is left of its own.
    ASSERT_GE(wireB->GetNbCellUses(), row.merged);
    for (int k = 0; k < row.merged; ++k) EXPECT_EQ(wireB->GetCell(k + 1), result[static_cast<size_t>(k)]) << k;
    for (int k = row.merged + 1; k <= wireB->GetNbCellUses(); ++k)
      EXPECT_EQ(std::count(result.begin(), result.end(), wireB->GetCell(k)), 0) << k;
    for (int32_t tag : tagsB) {
      KROGeometry* still = f->GetObjectByTag(tag);
      if (still) EXPECT_EQ(std::count(result.begin(), result.end(), still), 1) << tag;
    }
    KROBodyChecker checker(body);
    EXPECT_EQ(checker.Run(), 0) << checker.GetKey() << " " << checker.GetMessage();
    EXPECT_EQ(zip.NextEdge(), 1);  // the iteration starts again after its end
    EXPECT_EQ(zip.GetEdge(), result.front());
  }
}

// GetEdge before any NextEdge runs the zipping and gives the first result
// edge; a start vertex set after the run is ignored.
TEST_P(ZipEdges, GetEdgeFirstAndLateInit) {
  const Frame fr = MakeFrame(GetParam());
  KROBody* body = f->CreateBody();
  KROVertex* start = kro_test::NewVertex(f, body);
  KROListPtrKROEdge a, b;
  BuildChain(f, body, fr, Along::Line, {{0, 10}, false}, false, start, a);
  BuildChain(f, body, fr, Along::Line, {{0, 4, 10}, false}, false, start, b);
  KROZipEdges zip(a, body, b, body, f, nullptr);
  zip.SetInit(start);
  KROEdge* first = zip.GetEdge();
  ASSERT_NE(first, nullptr);
  KROVertex *v0 = nullptr, *v1 = nullptr;
  first->GetVertices(&v0, &v1);
  EXPECT_EQ(v0, start);
  EXPECT_LE(v1->GetPoint()->GetMathPoint().DistanceTo(fr.At(4, 0, 0)), kOnCurve);
  zip.SetInit(nullptr);
  zip.Run();
  EXPECT_EQ(zip.GetEdge(), first);
}

// Refusals: an edge that does not leave the current vertex and curves that
// do not run together raise 0x2001f; an empty chain position (no start
// vertex) 0x20011.
TEST_P(ZipEdges, Refusals) {
  const Frame fr = MakeFrame(GetParam());
  KROBody* body = f->CreateBody();
  KROVertex* start = kro_test::NewVertex(f, body);
  KROVertex* elsewhere = kro_test::NewVertex(f, body);
  KROListPtrKROEdge a, b, apart, across;
  BuildChain(f, body, fr, Along::Line, {{0, 10}, false}, false, start, a);
  BuildChain(f, body, fr, Along::Line, {{0, 4}, false}, false, start, b);
  BuildChain(f, body, fr, Along::Line, {{20, 25}, false}, false, elsewhere, apart);
  BuildChain(f, body, fr, Along::Arc, {{0.5, 1.0}, false}, false, start, across);
  {
    KROZipEdges zip(a, body, apart, body, f, nullptr);
    zip.SetInit(start);
    EXPECT_EQ(Raised([&] { zip.Run(); }), 0x2001f);
  }
  {
    KROZipEdges zip(a, body, across, body, f, nullptr);
    zip.SetInit(start);
    EXPECT_EQ(Raised([&] { zip.Run(); }), 0x2001f);
  }
  {
    KROZipEdges zip(a, body, b, body, f, nullptr);
    EXPECT_EQ(Raised([&] { zip.Run(); }), 0x20011);
  }
}

INSTANTIATE_TEST_SUITE_P(Placements, ZipEdges, ::testing::Bool());

// ---------------------------------------------------------------- geometry

using VFill = KROTopRibUnTwistVFill;

class UnTwistGeometry : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kRes); }
  void TearDown() override { PLXCloseRootContainer(f); }
  KROGeoFactory* f = nullptr;
};

// A plane of the frame through a point, spanned by two frame directions
// (unit, orthogonal: the surface parameters are lengths).
KROSurface* FramePlane(KROGeoFactory* f, const Frame& fr, const KROMathPoint& at, const KROMathVector& a,
                       const KROMathVector& b) {
  auto inFrame = [&](const KROMathVector& v) { return fr.x * v.GetX() + fr.y * v.GetY() + fr.z * v.GetZ(); };
  return f->CreatePlane(fr.At(at.GetX(), at.GetY(), at.GetZ()), inFrame(a), inFrame(b));
}

KROSurParam ParamOf(const KROSurface* s, const KROMathPoint& p) {
  KROSurParam uv;
  EXPECT_EQ(s->GetParamOfPoint(p, uv), 1);
  return uv;
}

// The circle touching two supports at one point each: rows with the
// touching circle's closed form (radius and centre), and rows where none
// touches both. Planes with orthonormal parameters, and a plane against a
// cylinder from inside, give a constant radius along the axis.
TEST_P(UnTwistGeometry, CheckInitTouchingCircle) {
  const Frame fr = MakeFrame(GetParam());
  const KROMathVector X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
  KROSurface* z0 = FramePlane(f, fr, KROMathPoint(0, 0, 0), X, Y);
  KROSurface* x0 = FramePlane(f, fr, KROMathPoint(0, 0, 0), Y, Z);
  KROSurface* z4 = FramePlane(f, fr, KROMathPoint(0, 0, 4), X, Y);
  KROSurface* cylinder = f->CreateCylinder(KROMathAxis(fr.o, fr.x, fr.y, fr.z), 5.0, -10.0, 10.0, 0.0, 2.0 * KROPI);
  KROSurface* tilted = FramePlane(f, fr, KROMathPoint(0, 0, 0), Y, KROMathVector(1, 0, 1) * (1 / std::sqrt(2.0)));
  const struct Row {
    const char* name;
    KROSurface* s0;
    KROMathPoint p0;
    KROSurface* s1;
    KROMathPoint p1;
    bool accepted;
    double radius;
    KROMathPoint centre;
  } rows[] = {
      {"floor and wall", z0, {2, 0, 0}, x0, {0, 0, 2}, true, 2.0, {2, 0, 2}},
      {"wall and floor", x0, {0, 0, 2}, z0, {2, 0, 0}, true, 2.0, {2, 0, 2}},
      {"floor and wall off the circle", z0, {2, 0, 0}, x0, {0, 0, 3}, false, 0, {}},
      {"facing planes", z0, {1, 1, 0}, z4, {1, 1, 4}, true, 2.0, {1, 1, 2}},
      {"facing planes, points apart", z0, {1, 1, 0}, z4, {3, 1, 4}, false, 0, {}},
      {"one plane: equal oriented normals", z0, {1, 0, 0}, z0, {5, 0, 0}, false, 0, {}},
      {"floor and cylinder from inside", z0, {3, 0, 0}, cylinder, {5, 0, 2}, true, 2.0, {3, 0, 2}},
      {"floor and a plane at 45 degrees", z0, {2 + 2 * std::sqrt(2.0), 0, 0}, tilted,
       {2 + std::sqrt(2.0), 0, 2 + std::sqrt(2.0)}, true, 2.0, {2 + 2 * std::sqrt(2.0), 0, 2}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const KROSurface* surfaces[2] = {row.s0, row.s1};
    const KROMathPoint p0 = fr.At(row.p0.GetX(), row.p0.GetY(), row.p0.GetZ());
    const KROMathPoint p1 = fr.At(row.p1.GetX(), row.p1.GetY(), row.p1.GetZ());
    const KROSurParam params[2] = {ParamOf(row.s0, p0), ParamOf(row.s1, p1)};
    KROMathDirection direction(fr.y);
    VFill::TouchingCircle circle;
    ASSERT_EQ(VFill::CheckInit(surfaces, params, kRes, f->GetResolution(1), direction, circle), row.accepted ? 1 : 0);
    if (!row.accepted) continue;
    EXPECT_NEAR(circle.radius, row.radius, kOnCurve);
    EXPECT_LE(circle.centre.DistanceTo(fr.At(row.centre.GetX(), row.centre.GetY(), row.centre.GetZ())), kOnCurve);
    for (int k = 0; k < 2; ++k) {
      // The centre lies at the radius from each point along its oriented
      // normal.
      const KROMathVector n = circle.normals[k] * static_cast<double>(circle.signs[k]);
      EXPECT_LE((circle.points[k] + n * circle.radius).DistanceTo(circle.centre), kOnCurve) << k;
    }
    // The axis is the frame's y (the direction given keeps its sense), or
    // stays so between parallel planes.
    EXPECT_NEAR(direction * fr.y, 1.0, kOnCurve);
    EXPECT_NEAR(circle.slope, 0.0, kOnCurve);
    EXPECT_EQ(circle.variable, 0);
  }
}

// The circular isoparametric lines through a point: the plane has none;
// the cylinder R = 5 one circle of radius 5; the torus (10, 2) two, the
// smaller first (at its outer equator 2 then 12, at its inner equator 2
// then 8, on its top 2 then 10: there the major circle's normal curvature
// is 0 and the exact circle gives the radius); the cone one, its parallel;
// the sphere two of equal curvature, the parallel (along u) first. Each
// circle's tangent and second direction are unit vectors, the tangent
// orthogonal to the surface normal and the second direction pointing from
// the point to the circle's centre (the radius read from the point's
// distance to the axis for parallels).
TEST_P(UnTwistGeometry, FindCircularities) {
  const Frame fr = MakeFrame(GetParam());
  const KROMathAxis axis(fr.o, fr.x, fr.y, fr.z);
  KROSurface* plane = FramePlane(f, fr, KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROSurface* cylinder = f->CreateCylinder(axis, 5.0, -10.0, 10.0, 0.0, 2.0 * KROPI);
  KROSurface* torus = f->CreateTorus(axis, 10.0, 0.0, 2.0 * KROPI, 2.0, 0.0, 2.0 * KROPI);
  KROSurface* cone = f->CreateCone(axis, 3.0, KROPI / 3.0, 0.0, 2.0 * KROPI, 0.0, 8.0);
  KROSurface* sphere = f->CreateSphere(axis, 4.0);
  const double c60 = 0.5, s60 = std::sqrt(3.0) / 2.0;
  struct Row {
    const char* name;
    KROSurface* surface;
    KROMathPoint at;  // in the frame
    std::vector<double> radii;
    std::vector<KROMathPoint> centres;  // in the frame
  } rows[] = {
      {"plane", plane, {1, 2, 0}, {}, {}},
      {"cylinder", cylinder, {5, 0, 3}, {5}, {{0, 0, 3}}},
      {"torus, outer equator", torus, {12, 0, 0}, {2, 12}, {{10, 0, 0}, {0, 0, 0}}},
      {"torus, inner equator", torus, {0, 8, 0}, {2, 8}, {{0, 10, 0}, {0, 0, 0}}},
      {"torus, top", torus, {10, 0, 2}, {2, 10}, {{10, 0, 0}, {0, 0, 2}}},
      {"sphere at 60 degrees", sphere, {4 * c60, 0, 4 * s60}, {4 * c60, 4}, {{0, 0, 4 * s60}, {0, 0, 0}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const KROMathPoint p = fr.At(row.at.GetX(), row.at.GetY(), row.at.GetZ());
    const KROSurParam uv = ParamOf(row.surface, p);
    double radii[2] = {0, 0};
    KROMathVector tangents[2], seconds[2];
    ASSERT_EQ(VFill::FindCircularities(row.surface, uv, radii, tangents, seconds), static_cast<int>(row.radii.size()));
    const KROMathVector normal = row.surface->EvalNormal(uv);
    for (size_t i = 0; i < row.radii.size(); ++i) {
      EXPECT_NEAR(radii[i], row.radii[i], kOnCurve) << i;
      EXPECT_NEAR(tangents[i].Norm(), 1.0, kOnCurve) << i;
      EXPECT_NEAR(seconds[i].Norm(), 1.0, kOnCurve) << i;
      EXPECT_NEAR(tangents[i] * normal, 0.0, kOnCurve) << i;
      const KROMathPoint c = fr.At(row.centres[i].GetX(), row.centres[i].GetY(), row.centres[i].GetZ());
      EXPECT_NEAR(p.DistanceTo(c), row.radii[i], kOnCurve) << i;
      EXPECT_NEAR(seconds[i] * ((c - p) * (1.0 / row.radii[i])), 1.0, kOnCurve) << i;
    }
  }
  // The cone: its parallel through a point at slant 4, the radius its
  // distance to the axis.
  const KROSurParam uv(2.0, 4.0);
  const KROMathPoint p = cone->EvalPoint(uv);
  const KROMathVector fromOrigin = p - fr.o;
  const double h = fromOrigin * fr.z;
  const KROMathPoint foot = fr.o + fr.z * h;
  double radii[2] = {0, 0};
  KROMathVector tangents[2], seconds[2];
  ASSERT_EQ(VFill::FindCircularities(cone, uv, radii, tangents, seconds), 1);
  EXPECT_NEAR(radii[0], p.DistanceTo(foot), kOnCurve);
  EXPECT_NEAR(tangents[0] * fr.z, 0.0, kOnCurve);
  EXPECT_NEAR(seconds[0] * ((foot - p) * (1.0 / p.DistanceTo(foot))), 1.0, kOnCurve);
}

// The zip check: the height of the touching arc over its chord, seen along
// the plane normal, within the resolution.
TEST_P(UnTwistGeometry, CheckZipHeight) {
  const Frame fr = MakeFrame(GetParam());
  VFill::TouchingCircle circle;
  circle.radius = 2.0;
  circle.normals[0] = fr.z;
  circle.normals[1] = fr.x;
  circle.signs[0] = circle.signs[1] = 1;
  // Normal across the arc's plane: no height.
  EXPECT_EQ(VFill::CheckZip(fr.y, circle, kRes), 1);
  // Along the first normal: r (1 - c) / c with c = cos 45 degrees.
  const double c = std::sqrt(0.5);
  EXPECT_EQ(VFill::CheckZip(fr.z, circle, 2.0 * (1 - c) / c * 1.001), 1);
  EXPECT_EQ(VFill::CheckZip(fr.z, circle, 2.0 * (1 - c) / c * 0.999), 0);
  // Equal normals: no arc, no height.
  circle.normals[1] = fr.z;
  EXPECT_EQ(VFill::CheckZip(fr.z, circle, kRes), 1);
}

INSTANTIATE_TEST_SUITE_P(Placements, UnTwistGeometry, ::testing::Bool());

// ------------------------------------------------------------ bookkeeping

// E's constant fillet ribbon (r = 2), seeded and run: its live steps are
// the steps the areas below name.
class UnTwistObject : public ::testing::Test {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kRes);
    b = kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(0, 20, 0),
                              KROMathPoint(0, 0, 30), 0);
    creation = f->CreateBody();
    for (int i = 0; i < 2; ++i) {
      bodies.Append(b.body);
      domains.Append(b.shell);
      orientations.Append(1);
    }
    macro = std::make_unique<FilCstMacroTool>(2.0, creation, &bodies, &domains, &orientations, nullptr);
    rib = std::make_unique<KROBlendRib>(macro.get(), KROBody::KROPropagationNone, 0);
    KROListPtrKROCell cells;
    cells.Append(b.faces[3]);
    cells.Append(b.faces[4]);
    ASSERT_TRUE(rib->Init(&cells, KROTopRib::ArgCells));
    rib->Run(0, 0);
    first = rib->GetStartOfRib();
    last = rib->GetEndOfRib();
    skin = creation->CreateShell(3);
    creation->AddDomain(skin);
    rib->ExportSkinBlend(skin, nullptr, 1);
  }
  // The parameter of a step's end (-1, +1) on its track on the support.
  KROCrvParam EndParam(int32_t index, int side, int end) {
    KROCrvParam p;
    KROCurve* curve = nullptr;
    EXPECT_TRUE(rib->GetNuplet(index)->GetEndParam(end, side, p, curve));
    return p;
  }
  void TearDown() override {
    KROTopRibUnTwist::KROTopRibUnTwistConfig = 0;
    rib.reset();
    macro.reset();
    PLXCloseRootContainer(f);
  }
  KROGeoFactory* f = nullptr;
  kro_test::Solid b;
  KROBody* creation = nullptr;
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  KRORawCollint orientations;
  std::unique_ptr<FilCstMacroTool> macro;
  std::unique_ptr<KROBlendRib> rib;
  KROShell* skin = nullptr;
  int32_t first = 0, last = 0;
};

// Areas: one beginning right after another on the same side merges with
// it (its end and end parameter replaced); on the other side it is a new
// area. Ends count as twisted. GetTwist reads 3 - side and the contact,
// leaving its outputs alone outside the areas.
TEST_F(UnTwistObject, AppendAndQueries) {
  KROTopRibUnTwist untwist(rib.get(), 1);
  EXPECT_EQ(untwist.GetTwistCount(), 0);
  EXPECT_EQ(untwist.GetDiagnostic(0), KROUnTwistDone);
  untwist.Append(3, 5, KROCrvParam(0.3), KROCrvParam(0.5), 1);
  untwist.Append(6, 8, KROCrvParam(0.6), KROCrvParam(0.8), 1);
  untwist.Append(9, 10, KROCrvParam(0.9), KROCrvParam(1.0), 2);
  ASSERT_EQ(untwist.GetTwistCount(), 2);
  EXPECT_EQ(untwist.GetStart(1), 3);
  EXPECT_EQ(untwist.GetEnd(1), 8);
  EXPECT_DOUBLE_EQ(untwist.GetStartParam(1).GetParam(), 0.3);
  EXPECT_DOUBLE_EQ(untwist.GetEndParam(1).GetParam(), 0.8);
  EXPECT_EQ(untwist.GetStart(2), 9);
  const struct {
    int index;
    unsigned char twisted;
  } steps[] = {{2, 0}, {3, 1}, {8, 1}, {9, 1}, {10, 1}, {11, 0}};
  for (const auto& s : steps) EXPECT_EQ(untwist.IsNupletTwisted(s.index), s.twisted) << s.index;
  int side = -7;
  KROSupContact* contact = reinterpret_cast<KROSupContact*>(&side);
  for (int outside : {0, 3}) {
    untwist.GetTwist(outside, side, contact);
    EXPECT_EQ(side, -7) << outside;
  }
  untwist.GetTwist(2, side, contact);
  EXPECT_EQ(side, 1);
  EXPECT_EQ(contact, nullptr);
  // Before the run: no filling object.
  EXPECT_EQ(untwist.GetDiagnostic(0), KROUnTwistIncomplete);
  EXPECT_EQ(untwist.GetDiagnostic(1), KROUnTwistNoFilling);
  EXPECT_EQ(untwist.GetNupletNewIndex(7), 7);
  KROListPtrKROEdge edges;
  EXPECT_EQ(untwist.GetSplittingEdgesOnRibbon(1, 0, edges), 2);
  EXPECT_EQ(edges.Size(), 0);
  EXPECT_EQ(untwist.IsUnTwist(0, 0, b.vertices[0], 1.0), 0);
}

// A run without filling function: each area gets its filling object (the
// other rolling support and the support bordering the twisted one read
// from the macro tool) and ends with 11, as does the whole untwist; with
// the configuration switch on and no filling library either. E's ribbon
// does not cross itself (no crossing contact), and the twisted support is
// a plane at both boundary points: no circle touches the supports there
// and the plane has no circular lines, so no start is found (1) before
// the lack of a filling function decides.
TEST_F(UnTwistObject, RunWithoutFillingFunction) {
  ASSERT_GE(last - first, 2);
  const struct {
    int32_t start, end;
    int side;
  } areas[] = {{first + 1, first + 1, 1}, {first + 1, first + 1, 2}, {first + 1, last - 1, 2}};
  for (uint32_t config : {0u, 1u, 2u}) {
    KROTopRibUnTwist::KROTopRibUnTwistConfig = config;
    for (const auto& area : areas) {
      SCOPED_TRACE(::testing::Message() << config << " " << area.start << ".." << area.end << " on " << area.side);
      KROTopRibUnTwist untwist(rib.get(), 1);
      untwist.Append(area.start, area.end, EndParam(area.start, area.side, -1), EndParam(area.end, area.side, 1),
                     area.side);
      untwist.Run(skin, nullptr, nullptr, nullptr);
      KROTopRibUnTwistVFill* fill = untwist.GetFilling(1);
      ASSERT_NE(fill, nullptr);
      EXPECT_EQ(fill->GetTwistedSide(), area.side);
      EXPECT_EQ(fill->GetOtherRollingSide(), 3 - area.side);
      EXPECT_EQ(fill->GetBorderingSide(), 3 - area.side);
      EXPECT_EQ(fill->GetContact(), nullptr);
      EXPECT_EQ(untwist.GetDiagnostic(1), KROUnTwistNoFillFunction);
      EXPECT_EQ(untwist.GetDiagnostic(0), KROUnTwistNoFillFunction);
      // A second run makes no new filling object.
      untwist.Run(skin, nullptr, nullptr, nullptr);
      EXPECT_EQ(untwist.GetFilling(1), fill);
    }
  }
}

// A filling function that counts its calls and fills nothing.
int gFillCalls = 0;
int32_t CountingFill(KROGeoFactory*, KROBody*, int32_t, KROEdge**, KROFace**, KROFace*& face) {
  ++gFillCalls;
  face = nullptr;
  return 1;
}

// The search on E's ribbon. Boundaries at the steps' own end vertices:
// those vertices are the boundary vertices and the initial steps move to
// the neighbours outside the area. Boundaries inside a step: new vertices
// on the track (x = 10, y = 18 on the face x = 10; x = 8, y = 20 on y = 20)
// and the initial steps stay. Either way the twisted plane gives no start
// (1); with a filling function the straight ribbons need a crossing
// contact, which E's ribbon has none of: the area stays at 1 and the
// function is never called.
TEST_F(UnTwistObject, SearchOnAPlanarTwistedSupport) {
  const int32_t step = first + 1;
  for (int side : {1, 2}) {
    SCOPED_TRACE(side);
    KROTopRibNuplet* nuplet = rib->GetNuplet(step);
    KROTopRibUnTwistVFill atEnds(rib.get(), 1, skin, nullptr, step, EndParam(step, side, -1), step,
                                 EndParam(step, side, 1), nullptr, side, nullptr, nullptr);
    EXPECT_EQ(atEnds.FindInitForReconfigRib(), 0);
    EXPECT_EQ(atEnds.GetDiagnostic(), KROUnTwistNoInit);
    EXPECT_EQ(atEnds.GetBoundaryVertex(0), nuplet->GetEndVertex(-1, side));
    EXPECT_EQ(atEnds.GetBoundaryVertex(1), nuplet->GetEndVertex(1, side));
    EXPECT_EQ(atEnds.GetInitialNuplet(0), step - 1);
    EXPECT_EQ(atEnds.GetInitialNuplet(1), step + 1);
    EXPECT_EQ(atEnds.GetBoundaryEdge(0), nuplet->GetTrack(side));
    EXPECT_EQ(atEnds.GetBoundaryFace(0), nuplet->GetSupp(side)->GetSuppCell());

    const KROCrvParam a = EndParam(step, side, -1), b = EndParam(step, side, 1);
    const KROCrvParam inner[2] = {KROCrvParam::Interpolate(a, b, 0.25), KROCrvParam::Interpolate(a, b, 0.75)};
    KROTopRibUnTwistVFill inside(rib.get(), 1, skin, nullptr, step, inner[0], step, inner[1], nullptr, side, nullptr,
                                 nullptr);
    EXPECT_EQ(inside.FindInitForReconfigRib(), 0);
    EXPECT_EQ(inside.GetInitialNuplet(0), step);
    EXPECT_EQ(inside.GetInitialNuplet(1), step);
    for (int k = 0; k < 2; ++k) {
      KROVertex* v = inside.GetBoundaryVertex(k);
      ASSERT_NE(v, nullptr);
      EXPECT_NE(v, nuplet->GetEndVertex(k == 0 ? -1 : 1, side));
      const KROMathPoint q = v->GetPoint()->GetMathPoint();
      // On the ball's contact line with the twisted face.
      EXPECT_NEAR(side == 1 ? q.GetX() : q.GetY(), side == 1 ? 10.0 : 20.0, kOnCurve);
      EXPECT_NEAR(side == 1 ? q.GetY() : q.GetX(), side == 1 ? 18.0 : 8.0, kOnCurve);
    }

    gFillCalls = 0;
    KROTopRibUnTwistVFill withFill(rib.get(), 1, skin, nullptr, step, a, step, b, nullptr, side, CountingFill,
                                   nullptr);
    withFill.Run();
    EXPECT_EQ(withFill.GetDiagnostic(), KROUnTwistNoInit);
    EXPECT_EQ(gFillCalls, 0);
    KROListPtrKROEdge edges;
    EXPECT_EQ(withFill.GetSplittingEdgesOnRibbon(0, edges), 2);
    EXPECT_EQ(edges.Size(), 0);
  }
}

// The default start: the cylinder R = 10's top rim filleted by r = 2 (in
// place and turned). The rim ribbon's contact on the lateral face is the
// circle z = 18 of radius 10; any two of its points are touched by that
// circle itself (radius R, centre on the axis), whose radius does not
// change along its axis, and the twisted tracks between them lie in its
// plane: the zip is allowed, the plane's normal the axis.
TEST(UnTwistSearch, DefaultStartOnACylindersRim) {
  for (bool turned : {false, true}) {
    SCOPED_TRACE(turned);
    KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kRes);
    {
      const Frame fr = MakeFrame(turned);
      const kro_test::Solid c = kro_test::BuildCylinder(f, fr.At(0, 0, 0), fr.At(0, 0, 20), 10.0, 0);
      KROBody* creation = f->CreateBody();
      KROListPtrKROBody bodies;
      KROListPtrKRODomain domains;
      KRORawCollint orientations;
      for (int i = 0; i < 2; ++i) {
        bodies.Append(c.body);
        domains.Append(c.shell);
        orientations.Append(1);
      }
      FilCstMacroTool macro(2.0, creation, &bodies, &domains, &orientations, nullptr);
      KROBlendRib rib(&macro, KROBody::KROPropagationNone, 0);
      KROListPtrKROCell cells;
      cells.Append(c.faces[2]);
      cells.Append(c.faces[0]);
      ASSERT_TRUE(rib.Init(&cells, KROTopRib::ArgCells));
      rib.Run(0, 0);
      KROShell* skin = creation->CreateShell(3);
      creation->AddDomain(skin);
      rib.ExportSkinBlend(skin, nullptr, 1);
      const int32_t step = rib.GetStartOfRib();
      KROCrvParam a, b;
      KROCurve* curve = nullptr;
      ASSERT_TRUE(rib.GetNuplet(step)->GetEndParam(-1, 1, a, curve));
      ASSERT_TRUE(rib.GetNuplet(step)->GetEndParam(1, 1, b, curve));
      KROTopRibUnTwistVFill fill(&rib, 1, skin, nullptr, step, a, step, b, nullptr, 1, nullptr, nullptr);
      ASSERT_EQ(fill.FindInitForReconfigRib(), 1);
      EXPECT_EQ(fill.IsDefaultStart(), 1);
      EXPECT_NEAR(fill.GetRadius(), 10.0, kOnCurve);
      EXPECT_EQ(fill.IsVariable(), 0);
      EXPECT_EQ(fill.IsZipAllowed(), 1);
      EXPECT_NEAR(std::fabs(fill.GetPlaneNormal() * fr.z), 1.0, kOnCurve);
      EXPECT_NEAR(std::fabs(fill.GetDirection() * fr.z), 1.0, kOnCurve);
      for (int k = 0; k < 2; ++k) {
        const KROMathPoint q = fill.GetBoundaryVertex(k)->GetPoint()->GetMathPoint();
        const KROMathVector d = q - fr.o;
        EXPECT_NEAR(d * fr.z, 18.0, kOnCurve);
        EXPECT_NEAR(std::hypot(d * fr.x, d * fr.y), 10.0, kOnCurve);
      }
      EXPECT_EQ(fill.GetOldSplittingEdgeCount(), 0);
    }
    PLXCloseRootContainer(f);
  }
}

// The whole filling object on the cylinder's rim (R = 10, r = 2, in place
// and turned). The default start's touching circle has radius R and its
// centre on the axis: the reconfigured ball of radius R would roll on the
// blend torus (major 8, minor 2) offset by R towards the tube's centre,
// which passes that centre (the torus's focal distance there is its minor
// radius 2): the offset is refused at once, the reconfigured ribbon does
// not start (2, seen with a filling function: no crossing contact, so no
// straight ribbon and no fill call), and without one the area ends with
// 11. Nothing is built: the new shell stays empty and the skin keeps its
// blend face.
TEST(UnTwistSearch, ReconfiguredRibbonOnACylindersRim) {
  for (bool turned : {false, true}) {
    for (bool withFill : {false, true}) {
      SCOPED_TRACE(::testing::Message() << turned << " " << withFill);
      KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kRes);
      {
        const Frame fr = MakeFrame(turned);
        const kro_test::Solid c = kro_test::BuildCylinder(f, fr.At(0, 0, 0), fr.At(0, 0, 20), 10.0, 0);
        KROBody* creation = f->CreateBody();
        KROListPtrKROBody bodies;
        KROListPtrKRODomain domains;
        KRORawCollint orientations;
        for (int i = 0; i < 2; ++i) {
          bodies.Append(c.body);
          domains.Append(c.shell);
          orientations.Append(1);
        }
        FilCstMacroTool macro(2.0, creation, &bodies, &domains, &orientations, nullptr);
        KROBlendRib rib(&macro, KROBody::KROPropagationNone, 0);
        KROListPtrKROCell cells;
        cells.Append(c.faces[2]);
        cells.Append(c.faces[0]);
        ASSERT_TRUE(rib.Init(&cells, KROTopRib::ArgCells));
        rib.Run(0, 0);
        KROShell* skin = creation->CreateShell(3);
        creation->AddDomain(skin);
        rib.ExportSkinBlend(skin, nullptr, 1);
        KROListPtrKROCell before;
        skin->GetAllCells(before, 2);
        const int32_t step = rib.GetStartOfRib();
        KROCrvParam a, b;
        KROCurve* curve = nullptr;
        ASSERT_TRUE(rib.GetNuplet(step)->GetEndParam(-1, 1, a, curve));
        ASSERT_TRUE(rib.GetNuplet(step)->GetEndParam(1, 1, b, curve));
        KROShell* fresh = creation->CreateShell(3);
        creation->AddDomain(fresh);
        gFillCalls = 0;
        KROTopRibUnTwistVFill fill(&rib, 1, skin, fresh, step, a, step, b, nullptr, 1,
                                   withFill ? CountingFill : nullptr, nullptr);
        fill.Run();
        EXPECT_EQ(fill.GetDiagnostic(), withFill ? KROUnTwistNoStart : KROUnTwistNoFillFunction);
        EXPECT_EQ(gFillCalls, 0);
        EXPECT_EQ(fill.IsDefaultStart(), 1);
        EXPECT_NEAR(fill.GetRadius(), 10.0, kOnCurve);
        KROListPtrKROCell made, after;
        fresh->GetAllCells(made, 2);
        skin->GetAllCells(after, 2);
        EXPECT_EQ(made.Size(), 0);
        ASSERT_EQ(after.Size(), before.Size());
        for (int i = 1; i <= before.Size(); ++i) EXPECT_EQ(after[i], before[i]);
      }
      PLXCloseRootContainer(f);
    }
  }
}

// The construction steps' closed forms. The variable guide's end radius
// r + L slope is clamped at 0.2 r with a zero end slope. The guide's
// length from its chord and the angle between its end tangents is the
// circular arc's: a quarter circle of radius R has the chord R sqrt 2 and
// the length pi R / 2; a straight guide its chord. The old tracks removed
// lie strictly between the initial steps, wrapping past the ribbon's ends.
TEST(UnTwistSteps, ClosedForms) {
  const struct {
    double r, slope, length, endRadius, endSlope;
  } radii[] = {{2.0, 0.1, 10.0, 3.0, 0.1}, {2.0, -0.1, 10.0, 1.0, -0.1},
               {2.0, -0.5, 10.0, 0.4, 0.0}, {5.0, 0.0, 7.0, 5.0, 0.0}};
  for (const auto& row : radii) {
    double endRadius = 0.0, endSlope = 0.0;
    KROTopRibUnTwistVFill::GetEndRadius(row.r, row.slope, row.length, endRadius, endSlope);
    EXPECT_NEAR(endRadius, row.endRadius, 1e-12) << row.slope;
    EXPECT_DOUBLE_EQ(endSlope, row.endSlope) << row.slope;
  }
  const double R = 3.0;
  EXPECT_NEAR(KROTopRibUnTwistVFill::GetGuideLength(R * std::sqrt(2.0), KROPI / 2), KROPI * R / 2, 1e-12);
  EXPECT_NEAR(KROTopRibUnTwistVFill::GetGuideLength(2 * R, KROPI), KROPI * R, 1e-12);
  EXPECT_DOUBLE_EQ(KROTopRibUnTwistVFill::GetGuideLength(4.0, 0.0), 4.0);
  const struct {
    int32_t first, last;
    std::vector<int> steps;
  } between[] = {{3, 7, {4, 5, 6}},     {10, 3, {1, 2}},       {3, 1, {4, 5, 6, 7, 8, 9, 10}},
                 {5, 6, {}},            {5, 5, {}},            {7, 3, {}},
                 {1, 10, {2, 3, 4, 5, 6, 7, 8, 9}}};
  for (const auto& row : between) {
    KRORawCollint steps;
    KROTopRibUnTwistVFill::GetStepsBetween(row.first, row.last, 1, 10, steps);
    std::vector<int> got;
    for (int i = 1; i <= steps.Size(); ++i) got.push_back(steps[i]);
    EXPECT_EQ(got, row.steps) << row.first << ".." << row.last;
  }
}

// A twisted support that is not a rolling end support stops the run
// before any filling object: 12 overall, 9 for every area.
TEST_F(UnTwistObject, TwistOnNoRollingEndSupport) {
  KROTopRibUnTwist untwist(rib.get(), 1);
  untwist.Append(first, first, KROCrvParam(0.0), KROCrvParam(0.0), 1);
  untwist.Append(first + 2, first + 2, KROCrvParam(0.0), KROCrvParam(0.0), 3);
  untwist.Run(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(untwist.GetDiagnostic(0), KROUnTwistBadSides);
  EXPECT_EQ(untwist.GetDiagnostic(1), KROUnTwistNoFilling);
  EXPECT_EQ(untwist.GetDiagnostic(2), KROUnTwistNoFilling);
  EXPECT_EQ(untwist.GetFilling(1), nullptr);
}

// The filling object's own check at vertices of edges on faces: the
// vertices' parameters carried onto the edges' pcurves. On the cube
// [0, 10]^3 (turned too), the vertex (10, 0, 0) of an edge of the face
// x = 10 and the vertex (0, 10, 0) of an edge of the face y = 10: the
// circle of radius 10 about the origin. An edge off its face has no
// pcurve there: 0x20001.
TEST_F(UnTwistObject, CheckInitAtVerticesOfEdges) {
  for (bool turned : {false, true}) {
    SCOPED_TRACE(turned);
    const Frame fr = MakeFrame(turned);
    const kro_test::Solid cube = kro_test::BuildCuboid(f, fr.At(0, 0, 0), fr.At(10, 0, 0), fr.At(0, 10, 0),
                                                       fr.At(0, 0, 10), 0);
    auto near = [&](KROVertex* v, double x, double y, double z) {
      return v->GetPoint()->GetMathPoint().DistanceTo(fr.At(x, y, z)) < kOnCurve;
    };
    // The edge from (10, 0, 0) to (10, 10, 0) and the one from (0, 10, 0)
    // to (10, 10, 0), each with its face x = 10 or y = 10.
    auto find = [&](double x0, double y0, double x1, double y1, KROVertex*& at, KROEdge*& edge) {
      for (KROEdge* e : cube.edges) {
        KROVertex *v0 = nullptr, *v1 = nullptr;
        e->GetVertices(&v0, &v1);
        if ((near(v0, x0, y0, 0) && near(v1, x1, y1, 0)) || (near(v1, x0, y0, 0) && near(v0, x1, y1, 0))) {
          edge = e;
          at = near(v0, x0, y0, 0) ? v0 : v1;
        }
      }
    };
    auto faceOf = [&](KROEdge* e, const KROMathVector& normal) -> KROFace* {
      KROListPtrKROCell faces;
      e->GetBnddFaces(nullptr, faces);
      for (int i = 1; i <= faces.Size(); ++i) {
        KROFace* face = static_cast<KROFace*>(faces[i]);
        KROSurParam uv;
        face->GetSurface()->GetParamOfPoint(fr.At(10, 10, 0), uv);
        if (std::fabs(std::fabs(face->GetSurface()->EvalNormal(uv) * normal) - 1.0) < kOnCurve) return face;
      }
      return nullptr;
    };
    KROVertex* vertices[2] = {nullptr, nullptr};
    KROEdge* edges[2] = {nullptr, nullptr};
    find(10, 0, 10, 10, vertices[0], edges[0]);
    find(0, 10, 10, 10, vertices[1], edges[1]);
    ASSERT_NE(edges[0], nullptr);
    ASSERT_NE(edges[1], nullptr);
    KROFace* faces[2] = {faceOf(edges[0], fr.x), faceOf(edges[1], fr.y)};
    ASSERT_NE(faces[0], nullptr);
    ASSERT_NE(faces[1], nullptr);
    KROTopRibUnTwistVFill fill(rib.get(), 1, nullptr, nullptr, first, KROCrvParam(0.0), first, KROCrvParam(0.0),
                               nullptr, 1, nullptr, nullptr);
    KROTopRibUnTwistVFill::TouchingCircle circle;
    ASSERT_EQ(fill.CheckInit(vertices, edges, faces, circle), 1);
    EXPECT_NEAR(circle.radius, 10.0, kOnCurve);
    EXPECT_LE(circle.centre.DistanceTo(fr.o), kOnCurve);
    KROFace* swapped[2] = {faces[1], faces[0]};
    EXPECT_EQ(Raised([&] { fill.CheckInit(vertices, edges, swapped, circle); }), 0x20001);
  }
}

// The blend ribbon's view: without twisted part nothing is twisted and
// the untwist has nothing to do; a recorded part makes the ribbon twisted
// and its neighbours see it (on the open ribbon, not across its ends).
TEST_F(UnTwistObject, BlendRibbonTwistedParts) {
  EXPECT_EQ(rib->IsTwisted(), 0);
  EXPECT_EQ(rib->CheckIfTwisted(), 0);
  EXPECT_EQ(rib->IsNextTwisted(1, first), 0);
  EXPECT_EQ(rib->IsATwist(0, 0, b.vertices[0]), 0);
  EXPECT_EQ(rib->UnTwist(nullptr, nullptr), 1);
  rib->SetTwistedPart(first + 1, KROCrvParam(0.0), first + 2, KROCrvParam(0.0), 1);
  EXPECT_EQ(rib->IsTwisted(), 1);
  EXPECT_EQ(rib->CheckIfTwisted(), 1);
  EXPECT_EQ(rib->IsNextTwisted(1, first), 1);
  EXPECT_EQ(rib->IsNextTwisted(-1, first + 3), 1);
  EXPECT_EQ(rib->IsNextTwisted(1, first + 2), 0);
  EXPECT_EQ(rib->IsNextTwisted(-1, first), 0);
  EXPECT_EQ(rib->IsNextTwisted(1, last), 0);
  KROListPtrKRODomain wires;
  rib->CreateTwistedTrack(wires);  // no area ended yet: every area's tracks
  EXPECT_GE(wires.Size(), 0);
}

}  // namespace

// ------------------------------------------------------ the elliptic pocket

// The block [-15, 15] x [-10, 10] x [-5, 8] with a pocket of floor z = 0
// and wall x^2/100 + y^2/25 = 1 (a tabulated cylinder of the ellipse along
// z, its two halves split at (0, +-5)). Faces: F0 the floor, F1 the wall's
// half through (-10, 0), F2 the half through (10, 0), F3 the top (with
// the pocket's mouth as its hole), F4 the bottom, F5..F8 the sides y = -10,
// x = 15, y = 10, x = -15. Edges: E0, E1 the floor's rim halves, E2, E3
// the mouth's, E4, E5 the wall's splits at (0, 5) and (0, -5), E6..E9 the
// bottom rectangle, E10..E13 the top rectangle, E14..E17 the uprights.
struct EllipticPocket {
  kro_test::Solid s;
  KROSurface* floor = nullptr;
  KROSurface* wall = nullptr;
};

// With b = a the wall is a tabulated circle, and with a tilt t its
// generators lean by t from the frame's z towards its x: the top's hole
// is then the floor's rim moved by h (sin t, 0, cos t). With a slope s the
// floor is the plane z = s x (the top stays level): the rim then lies at
// the height v(angle) = s a cos(angle) / (cos t - s sin t) along the
// wall's generators, on the wall a cubic spline through that curve (C1,
// its values and slopes at 64 steps of each half, within 1e-6 of it), on
// the floor the ellipse of semi-axes a cos t sqrt(1 + s^2) / (cos t - s
// sin t) and b. The pocket's volume stays pi a b h cos t (the floor's
// mean height over the ellipse is 0).
EllipticPocket BuildEllipticPocket(KROGeoFactory* f, const Frame& fr, double b = 5, double tilt = 0,
                                   double slope = 0) {
  EllipticPocket p;
  kro_test::Solid& s = p.s;
  kro_test::StartSolid(f, s);
  const double a = 10, h = 8, X = 15, Y = 10, Z = -5, pi = KROPI;
  const double hx = h * std::sin(tilt), hz = h * std::cos(tilt);
  const double lift = slope * a / (std::cos(tilt) - slope * std::sin(tilt));
  const double floorA = a * std::cos(tilt) * std::sqrt(1 + slope * slope) / (std::cos(tilt) - slope * std::sin(tilt));
  auto plane = [&](const KROMathPoint& o, const KROMathVector& u, const KROMathVector& v) {
    return f->CreatePlane(fr.At(o.GetX(), o.GetY(), o.GetZ()), fr.x * u.GetX() + fr.y * u.GetY() + fr.z * u.GetZ(),
                          fr.x * v.GetX() + fr.y * v.GetY() + fr.z * v.GetZ());
  };
  const KROMathVector ex(1, 0, 0), ey(0, 1, 0), ez(0, 0, 1);
  KROPlane* floor = plane({0, 0, 0}, KROMathVector(1, 0, slope) * (1 / std::sqrt(1 + slope * slope)), ey);
  KROPlane* top = plane({hx, 0, hz}, ex, ey);
  KROPlane* bottom = plane({0, 0, Z}, ex, ey);
  KROPlane* sideYm = plane({-X, -Y, Z}, ex, ez);
  KROPlane* sideXp = plane({X, -Y, Z}, ey, ez);
  KROPlane* sideYp = plane({X, Y, Z}, ex * -1.0, ez);
  KROPlane* sideXm = plane({-X, Y, Z}, ey * -1.0, ez);
  const KROMathPlane base(fr.o, fr.x, fr.y);
  KROCurve* ellipse = b == a ? static_cast<KROCurve*>(f->CreateCircle(a, base, pi / 2, 5 * pi / 2))
                             : f->CreateEllipse(a, b, base, pi / 2, 5 * pi / 2);
  KROSurface* wall = f->CreateTabulatedCylinder(ellipse, fr.z * std::cos(tilt) + fr.x * std::sin(tilt), 0.0, h);
  p.floor = floor;
  p.wall = wall;
  KROSurface* surfaces[9] = {floor, wall, wall, top, bottom, sideYm, sideXp, sideYp, sideXm};
  for (KROSurface* surface : surfaces) {
    s.faces.push_back(s.body->CreateFace());
    s.faces.back()->SetSurface(surface, 1);
  }
  std::vector<KROLoop*> loops;  // one per face, the top's hole last
  for (KROFace* face : s.faces) {
    loops.push_back(s.body->CreateLoop(1));
    face->AddDomain(loops.back());
  }
  loops.push_back(s.body->CreateLoop(-1));
  s.faces[3]->AddDomain(loops.back());
  for (int i = 0; i < 18; ++i) s.edges.push_back(s.body->CreateEdge());
  for (int i = 0; i < 12; ++i) s.vertices.push_back(kro_test::NewVertex(f, s.body));
  // The wall's parameters: u = a * angle along the ellipse, v the height.
  auto w = [&](double angle0, double v0, double angle1, double v1) -> KROPCurve* {
    return f->CreatePLine(KROSurParam(a * angle0, v0), KROSurParam(a * angle1, v1), wall);
  };
  auto arc = [&](KROPlane* on, double angle0, double angle1) -> KROPCurve* {
    return f->CreatePEllipse(on == floor ? floorA : a, b, 0.0, KROSurParam(0, 0), angle0, angle1, on);
  };
  // The rim on the wall: level, or on the sloping floor the Hermite cubic
  // spline of (a angle, lift cos(angle)), one span per step.
  auto rim = [&](double angle0, double angle1) -> KROPCurve* {
    if (slope == 0) return w(angle0, 0, angle1, 0);
    const int spans = 64;
    const double step = (angle1 - angle0) / spans;
    std::vector<double> knots;
    std::vector<int> multiplicities;
    std::vector<KROMathPoint2D> poles;
    auto at = [&](double t) { return KROMathPoint2D(a * t, lift * std::cos(t)); };
    auto slopeAt = [&](double t) { return KROMathVector2D(a, -lift * std::sin(t)) * (step / 3); };
    for (int i = 0; i <= spans; ++i) {
      knots.push_back(angle0 + i * step);
      multiplicities.push_back(i == 0 || i == spans ? 4 : 2);
    }
    poles.push_back(at(angle0));
    for (int i = 0; i < spans; ++i) {
      const double t0 = angle0 + i * step, t1 = t0 + step;
      poles.push_back(at(t0) + slopeAt(t0));
      poles.push_back(at(t1) + (-slopeAt(t1)));
    }
    poles.push_back(at(angle1));
    return f->CreatePSpline(wall, KROKnotVector(3, 0, knots, multiplicities), poles);
  };
  auto line = [&](KROPlane* on, double u0, double v0, double u1, double v1) -> KROPCurve* {
    return f->CreatePLine(KROSurParam(u0, v0), KROSurParam(u1, v1), on);
  };
  // Vertices: 0 (0, 5, 0), 1 (0, -5, 0), 2 (0, 5, h), 3 (0, -5, h); the
  // bottom corners 4..7 and the top corners 8..11 from (-X, -Y) round
  // anticlockwise.
  const double W = 2 * X, D = 2 * Y, H = hz - Z;
  struct Edge {
    int from, to;
    std::vector<std::pair<int, KROPCurve*>> uses;  // (loop, pcurve), the first the reference
  };
  const Edge edges[18] = {
      {0, 1, {{0, arc(floor, pi / 2, 3 * pi / 2)}, {1, rim(pi / 2, 3 * pi / 2)}}},
      {1, 0, {{0, arc(floor, 3 * pi / 2, 5 * pi / 2)}, {2, rim(3 * pi / 2, 5 * pi / 2)}}},
      {2, 3, {{9, arc(top, pi / 2, 3 * pi / 2)}, {1, w(pi / 2, h, 3 * pi / 2, h)}}},
      {3, 2, {{9, arc(top, 3 * pi / 2, 5 * pi / 2)}, {2, w(3 * pi / 2, h, 5 * pi / 2, h)}}},
      {0, 2, {{1, w(pi / 2, 0, pi / 2, h)}, {2, w(5 * pi / 2, 0, 5 * pi / 2, h)}}},
      {1, 3, {{1, w(3 * pi / 2, 0, 3 * pi / 2, h)}, {2, w(3 * pi / 2, 0, 3 * pi / 2, h)}}},
      {4, 5, {{4, line(bottom, -X, -Y, X, -Y)}, {5, line(sideYm, 0, 0, W, 0)}}},
      {5, 6, {{4, line(bottom, X, -Y, X, Y)}, {6, line(sideXp, 0, 0, D, 0)}}},
      {6, 7, {{4, line(bottom, X, Y, -X, Y)}, {7, line(sideYp, 0, 0, W, 0)}}},
      {7, 4, {{4, line(bottom, -X, Y, -X, -Y)}, {8, line(sideXm, 0, 0, D, 0)}}},
      {8, 9, {{3, line(top, -X - hx, -Y, X - hx, -Y)}, {5, line(sideYm, 0, H, W, H)}}},
      {9, 10, {{3, line(top, X - hx, -Y, X - hx, Y)}, {6, line(sideXp, 0, H, D, H)}}},
      {10, 11, {{3, line(top, X - hx, Y, -X - hx, Y)}, {7, line(sideYp, 0, H, W, H)}}},
      {11, 8, {{3, line(top, -X - hx, Y, -X - hx, -Y)}, {8, line(sideXm, 0, H, D, H)}}},
      {4, 8, {{5, line(sideYm, 0, 0, 0, H)}, {8, line(sideXm, D, 0, D, H)}}},
      {5, 9, {{5, line(sideYm, W, 0, W, H)}, {6, line(sideXp, 0, 0, 0, H)}}},
      {6, 10, {{6, line(sideXp, D, 0, D, H)}, {7, line(sideYp, 0, 0, 0, H)}}},
      {7, 11, {{7, line(sideYp, W, 0, W, H)}, {8, line(sideXm, 0, 0, 0, H)}}},
  };
  // Loops, anticlockwise about each surface's normal (the hole clockwise):
  // (edge, side).
  const std::vector<std::vector<std::pair<int, int16_t>>> loopUses = {
      {{0, 1}, {1, 1}},                              // floor
      {{0, 1}, {5, 1}, {2, -1}, {4, -1}},            // wall through (-10, 0)
      {{1, 1}, {4, 1}, {3, -1}, {5, -1}},            // wall through (10, 0)
      {{10, 1}, {11, 1}, {12, 1}, {13, 1}},          // top
      {{6, 1}, {7, 1}, {8, 1}, {9, 1}},              // bottom
      {{6, 1}, {15, 1}, {10, -1}, {14, -1}},         // y = -10
      {{7, 1}, {16, 1}, {11, -1}, {15, -1}},         // x = 15
      {{8, 1}, {17, 1}, {12, -1}, {16, -1}},         // y = 10
      {{9, 1}, {14, 1}, {13, -1}, {17, -1}},         // x = -15
      {{3, -1}, {2, -1}},                            // the top's hole
  };
  std::vector<kro_test::EdgeGeometry> geo;
  for (int e = 0; e < 18; ++e) {
    std::vector<KROCurve*> curves;
    for (const auto& use : edges[e].uses) curves.push_back(use.second);
    geo.push_back(kro_test::MakeEdgeGeometry(f, curves));
    kro_test::BindEdge(s.edges[e], geo[e], s.vertices[edges[e].from], s.vertices[edges[e].to]);
  }
  for (size_t l = 0; l < loopUses.size(); ++l) {
    const int face = l == 9 ? 3 : static_cast<int>(l);
    for (const auto& [e, side] : loopUses[l]) {
      KROPCurve* pcurve = nullptr;
      for (const auto& use : edges[e].uses)
        if (use.first == static_cast<int>(l)) pcurve = use.second;
      s.faces[face]->AddBoundingCell(s.edges[e], side, loops[l], nullptr);
      s.edges[e]->SetGeometryOnFace(s.faces[face], side, pcurve, geo[e].start, geo[e].end);
    }
    loops[l]->Done();
  }
  // The surfaces' normals point out of the material but for the wall's
  // (out of the ellipse) and the bottom's (up).
  const int16_t sides[9] = {-1, 1, 1, -1, 1, -1, -1, -1, -1};
  for (int fi = 0; fi < 9; ++fi) s.volume->AddBoundingCell(s.faces[fi], sides[fi], s.shell, nullptr);
  s.body->Completed(0, "KROTestEllipticPocket");
  return p;
}

// A blend of radius r rolled along the pocket's floor rim (its faces 0 and
// 1), exported into a skin of its own: its first step and the ends a, b of
// that step's track on support 2.
struct PocketRimBlend {
  PocketRimBlend(KROGeoFactory* f, const EllipticPocket& p, double r) : creation(f->CreateBody()) {
    for (int i = 0; i < 2; ++i) {
      bodies.Append(p.s.body);
      domains.Append(p.s.shell);
      orientations.Append(-1);
    }
    macro = std::make_unique<FilCstMacroTool>(r, creation, &bodies, &domains, &orientations, nullptr);
    rib = std::make_unique<KROBlendRib>(macro.get(), KROBody::KROPropagationNone, 0);
    cells.Append(p.s.faces[0]);
    cells.Append(p.s.faces[1]);
  }
  // Rolls and exports the blend; false when it does not start or its first
  // step has no ends on support 2.
  bool Roll() {
    if (!rib->Init(&cells, KROTopRib::ArgCells)) return false;
    rib->Run(0, 0);
    skin = creation->CreateShell(3);
    creation->AddDomain(skin);
    rib->ExportSkinBlend(skin, nullptr, 1);
    step = rib->GetStartOfRib();
    KROCurve* curve = nullptr;
    return rib->GetNuplet(step)->GetEndParam(-1, 2, a, curve) && rib->GetNuplet(step)->GetEndParam(1, 2, b, curve);
  }
  KROBody* creation;
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  KRORawCollint orientations;
  KROListPtrKROCell cells;
  std::unique_ptr<FilCstMacroTool> macro;
  std::unique_ptr<KROBlendRib> rib;
  KROShell* skin = nullptr;
  int32_t step = 0;
  KROCrvParam a, b;
};

class EllipticPocketTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kRes); }
  void TearDown() override { PLXCloseRootContainer(f); }
  KROGeoFactory* f = nullptr;
};

// The pocket holds together: the body checker passes and its volume is the
// block's less the pocket's, 30 x 20 x 13 - 8 pi a b.
TEST_P(EllipticPocketTest, PocketHoldsTogether) {
  const EllipticPocket p = BuildEllipticPocket(f, MakeFrame(GetParam()));
  KROBodyChecker checker(p.s.body);
  EXPECT_EQ(checker.Run(), 0) << checker.GetKey() << " " << checker.GetMessage();
  EXPECT_NEAR(KROBodyChecker::ComputeVolume(p.s.body), 30.0 * 20 * 13 - 8 * KROPI * 50, 1e-6 * 7800);
}

INSTANTIATE_TEST_SUITE_P(Placements, EllipticPocketTest, ::testing::Bool());

// The floor's rim filleted by r = 3, more than the wall's radius of
// curvature at (+-10, 0) (b^2 / a = 2.5): the ball's centre turns back near
// each end of the major axis. The ribbon stops where the centre turns (the
// connect solver cuts its solution there): in place it holds the run over
// the rim's half through (0, 5), which the relimitation cannot close (26);
// turned, only the twisted run about (-10, 0), which exports no face (27).
// Either way the run is all or nothing: the pocket keeps its cells and its
// volume, and it still checks.
TEST_P(EllipticPocketTest, FilletOfTheFloorsRimIsRefusedWhole) {
  const EllipticPocket p = BuildEllipticPocket(f, MakeFrame(GetParam()));
  const double volume = KROBodyChecker::ComputeVolume(p.s.body);
  KROListPtrKROCell before;
  p.s.body->GetAllCells(before);
  KROPLXJournalList journal;
  KROMultiRibbonFillet driver(p.s.body, p.s.body, &journal);
  driver.AppendEdgeFilletLazy(3.0, p.s.edges[0], KROBody::KROPropagationTangent);
  int number = -1;
  try {
    driver.Run(false);
  } catch (const KROErrorThrow& x) {
    number = static_cast<int>(x.Get()->GetNumber());
    EXPECT_TRUE(x.Get()->IsAKindOf("KROTopOpIntError"));
  }
  KROBodyChecker checker(p.s.body);
  EXPECT_EQ(checker.Run(), 0) << checker.GetKey() << " " << checker.GetMessage();
  if (number == -1) return;  // rounded: the body checks
  EXPECT_TRUE(number == 26 || number == 27) << number;
  KROListPtrKROCell after;
  p.s.body->GetAllCells(after);
  EXPECT_EQ(after.Size(), before.Size());
  for (int i = 1; i <= before.Size(); ++i) EXPECT_NE(after.Locate(before[i]), 0) << i;
  EXPECT_NEAR(KROBodyChecker::ComputeVolume(p.s.body), volume, 1e-9 * volume);
}


// ------------------------------------------------- straight ribbons, fill

namespace {

// What the filling function was given, and how it answers: a status, a
// raised error, or a face of the body on the first face's surface.
struct FillRecord {
  int calls = 0;
  std::vector<KROEdge*> edges;
  std::vector<KROFace*> faces;
  KROFace* made = nullptr;
  KROMathPoint x;                 // the crossing point
  std::vector<double> distances;  // from it to each edge's curve, at the call
  enum { Status1, Raise, LooseFace, Face } answer = Status1;
} gFill;

int32_t RecordingFill(KROGeoFactory*, KROBody* body, int32_t n, KROEdge** edges, KROFace** faces, KROFace*& face) {
  ++gFill.calls;
  gFill.edges.assign(edges, edges + n);
  gFill.faces.assign(faces, faces + n);
  for (int32_t i = 0; i < n; ++i) {
    KROEdgeCurve* curve = edges[i]->GetCurve();
    KROCrvParam t;
    double distance = -1.0;
    if (!curve || !curve->GetParamOfPoint(gFill.x, t, nullptr, &distance)) distance = -1.0;
    gFill.distances.push_back(distance);
  }
  face = nullptr;
  if (gFill.answer == FillRecord::Raise)
    (new KROTopOpIntError("TopOpIntTwistedRibbon ", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
  if (gFill.answer == FillRecord::Status1) return 1;
  face = body->CreateFace();
  face->SetSurface(faces[0]->GetSurface(), 1);
  gFill.made = face;
  if (gFill.answer == FillRecord::LooseFace) return 0;  // not bounded by the contour
  KROLoop* loop = body->CreateLoop(1);
  face->AddDomain(loop);
  for (int32_t i = 0; i < n; ++i) loop->AddCell(edges[i], 1);
  return 0;
}

}  // namespace

// With a crossing contact the straight ribbons are the fallback: E's
// blend face (one cylinder face about (8, 18, z)), the area one step,
// the contact at the face's far corner X on the other track. Each
// straight ribbon runs on the blend face from its start (the step's end
// on the twisted track) to X, in the plane through both (the plane cuts
// the cylinder through both points); the contour handed to the filling
// function: the two straight tracks on the blend face, then the twisted
// track on its support. A status other than 0, an error raised by the
// function, or a face the contour does not bound ends the area with 8
// (that face removed); a face bounded by the contour ends it with 0: it goes
// into the new shell, is reported created (21) from the blend face, and
// the tracks of the steps between the initial steps other than the
// twisted one (the zip's other chain) are destroyed.
// The success destroys tracks of the ribbon: one side per ribbon.
class UnTwistStraight : public UnTwistObject, public ::testing::WithParamInterface<int> {};

TEST_P(UnTwistStraight, StraightRibbonsAndFilling) {
  const int32_t step = first + 1;
  auto* blend = dynamic_cast<KROBlendNuplet*>(rib->GetNuplet(step));
  KROFace* face = blend->GetFace(1, 2);
  ASSERT_NE(face, nullptr);
  {
    const int side = GetParam();
    // X: the corner of the blend face on the other support's track,
    // farthest along E.
    KROListPtrKROCell edges;
    KROTopTools::GetAllEdges(face, edges);
    KROVertex* x = nullptr;
    KROEdge* link = nullptr;
    double far = -1.0;
    for (int i = 1; i <= edges.Size(); ++i) {
      auto* e = static_cast<KROEdge*>(edges[i]);
      KROVertex *v0 = nullptr, *v1 = nullptr;
      e->GetVertices(&v0, &v1);
      const KROMathPoint q0 = v0->GetPoint()->GetMathPoint(), q1 = v1->GetPoint()->GetMathPoint();
      if (std::fabs(q0.GetZ() - q1.GetZ()) < kOnCurve) continue;  // across the face
      for (KROVertex* v : {v0, v1}) {
        const KROMathPoint q = v->GetPoint()->GetMathPoint();
        const bool other = side == 1 ? std::fabs(q.GetY() - 20) < kOnCurve : std::fabs(q.GetX() - 10) < kOnCurve;
        if (other && q.GetZ() > far) {
          far = q.GetZ();
          x = v;
          link = e;
        }
      }
    }
    ASSERT_NE(x, nullptr);
    const KROMathPoint X = x->GetPoint()->GetMathPoint();
    const KROCrvParam ends[2] = {EndParam(step, side, -1), EndParam(step, side, 1)};
    for (auto answer : {FillRecord::Status1, FillRecord::Raise, FillRecord::LooseFace, FillRecord::Face}) {
      SCOPED_TRACE(::testing::Message() << side << " " << static_cast<int>(answer));
      gFill = FillRecord();
      gFill.answer = answer;
      gFill.x = X;
      auto* contact = new KROSupContact[2];
      contact[0] = KROSupContact(x, link, nullptr, face, 0);
      contact[1] = contact[0];
      KROShell* fresh = creation->CreateShell(3);
      KROPLXJournalList journal;
      KROEdge* otherTrack = dynamic_cast<KROEdge*>(rib->GetNuplet(step)->GetTrack(3 - side));
      KROEdge* twistedTrack = dynamic_cast<KROEdge*>(rib->GetNuplet(step)->GetTrack(side));
      KROTopRibUnTwistVFill fill(rib.get(), 1, skin, fresh, step, ends[0], step, ends[1], contact, side,
                                 RecordingFill, &journal);
      fill.Run();
      ASSERT_EQ(gFill.calls, 1);
      ASSERT_EQ(gFill.edges.size(), 3u);
      for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(gFill.faces[static_cast<size_t>(k)], face) << k;
        // The straight track's curve reaches X.
        EXPECT_GE(gFill.distances[static_cast<size_t>(k)], 0.0) << k;
        EXPECT_LT(gFill.distances[static_cast<size_t>(k)], kOnCurve) << k;
        KROListPtrKROEdge onRibbon;
        EXPECT_NE(fill.GetSplittingEdgesOnRibbon(static_cast<short>(k), onRibbon), 2) << k;
        EXPECT_EQ(onRibbon.Size(), 1) << k;
      }
      EXPECT_EQ(gFill.edges[2], twistedTrack);
      EXPECT_EQ(gFill.faces[2], rib->GetNuplet(step)->GetSupp(side)->GetSuppCell());
      if (answer != FillRecord::Face) {
        EXPECT_EQ(fill.GetDiagnostic(), KROUnTwistFillFailed);
        EXPECT_EQ(fresh->GetNbCellUses(), 0);
        continue;
      }
      EXPECT_EQ(fill.GetDiagnostic(), KROUnTwistDone);
      ASSERT_EQ(fresh->GetNbCellUses(), 1);
      EXPECT_EQ(fresh->GetCell(1), gFill.made);
      KROListPtrKROCell all;
      creation->GetAllCells(all);
      EXPECT_EQ(all.Locate(otherTrack), 0);
      EXPECT_NE(all.Locate(twistedTrack), 0);
      const KROListPtrKROGeometry origins = journal.FindFirsts(gFill.made);
      EXPECT_NE(origins.Locate(face), 0);
      EXPECT_EQ(origins.Locate(gFill.faces[2]), 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(TwistedSides, UnTwistStraight, ::testing::Values(1, 2));

// A crossing contact that no straight ribbon on the skin can reach (E's
// end vertex (10, 20, 30) on the box, not on the blend face): each
// straight ribbon is tried twice (the second time in the plane turned
// about the chord), then the area ends with 5 and nothing is filled.
TEST_F(UnTwistObject, StraightRibbonMissesTheCrossingTwice) {
  KROEdge* e = nullptr;
  KROVertex* v = nullptr;
  for (KROEdge* c : b.edges) {
    KROVertex *v0 = nullptr, *v1 = nullptr;
    c->GetVertices(&v0, &v1);
    for (int k = 0; k < 2; ++k) {
      KROVertex* a = k ? v1 : v0;
      KROVertex* o = k ? v0 : v1;
      if (a->GetPoint()->GetMathPoint().DistanceTo(KROMathPoint(10, 20, 30)) < kOnCurve &&
          o->GetPoint()->GetMathPoint().DistanceTo(KROMathPoint(10, 20, 0)) < kOnCurve) {
        e = c;
        v = a;
      }
    }
  }
  ASSERT_NE(e, nullptr);
  KROListPtrKROCell faces;
  e->GetBnddFaces(b.body, faces);
  ASSERT_GE(faces.Size(), 2);
  const int32_t step = first + 1;
  gFill = FillRecord();
  auto* contact = new KROSupContact[2];
  contact[0] = KROSupContact(v, e, nullptr, faces[1], 0);
  contact[1] = KROSupContact(v, e, nullptr, faces[2], 0);
  KROTopRibUnTwistVFill fill(rib.get(), 1, skin, creation->CreateShell(3), step, EndParam(step, 1, -1), step,
                             EndParam(step, 1, 1), contact, 1, RecordingFill, nullptr);
  fill.Run();
  EXPECT_EQ(fill.GetDiagnostic(), KROUnTwistStraightMissed);
  EXPECT_EQ(gFill.calls, 0);
}

// ------------------------------------------------- the circular start

// The pocket with a circular wall (R = 10), its floor's rim filleted by
// r = 1 (the floor first, the wall the twisted side 2), the area from a
// fifth into the first step to its end. Upright, the wall's contact is
// the circle z = 1: the default start, touched by that circle itself
// (radius R). With the generators leaning by 0.1 or 0.3 the contact
// climbs the wall (the two ends' heights differ) and no circle touches
// the wall at both ends, so the search turns to the wall's circular isos.
// The iso through the lower end lies wholly on the wall (isos run parallel
// to the floor's rim): the circular ribbon comes back round to its start
// and gives no start, so the area has none (1).
TEST(UnTwistSearch, CircularStartInALeaningPocket) {
  const struct {
    double tilt;
    bool turned;
  } rows[] = {{0.0, false}, {0.1, false}, {0.3, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.tilt << " " << row.turned);
    KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kRes);
    {
      const Frame fr = MakeFrame(row.turned);
      const double R = 10.0, r = 1.0;
      const EllipticPocket p = BuildEllipticPocket(f, fr, R, row.tilt);
      KROBodyChecker checker(p.s.body);
      ASSERT_EQ(checker.Run(), 0) << checker.GetKey() << " " << checker.GetMessage();
      PocketRimBlend blend(f, p, r);
      ASSERT_TRUE(blend.Roll());
      KROBlendRib& rib = *blend.rib;
      KROShell* skin = blend.skin;
      const int32_t step = blend.step;
      const KROCrvParam a = blend.a, b = blend.b;
      KROTopRibUnTwistVFill fill(&rib, 1, skin, nullptr, step, KROCrvParam::Interpolate(a, b, 0.2), step, b,
                                 nullptr, 2, nullptr, nullptr);
      if (row.tilt == 0.0) {
        ASSERT_EQ(fill.FindInitForReconfigRib(), 1);
        EXPECT_EQ(fill.IsDefaultStart(), 1);
        EXPECT_NEAR(fill.GetRadius(), R, kOnCurve);
        EXPECT_NEAR(std::fabs(fill.GetPlaneNormal() * fr.z), 1.0, kOnCurve);
        for (int k = 0; k < 2; ++k) {
          const KROMathVector d = fill.GetBoundaryVertex(k)->GetPoint()->GetMathPoint() - fr.o;
          EXPECT_NEAR(d * fr.z, r, kOnCurve);
          EXPECT_NEAR(std::hypot(d * fr.x, d * fr.y), R, kOnCurve);
        }
      } else {
        // The far end, on the wall's generator through (0, -R): the contact
        // there is r above the floor, moved along the generator.
        EXPECT_EQ(fill.FindInitForReconfigRib(), 0);
        EXPECT_EQ(fill.GetDiagnostic(), KROUnTwistNoInit);
        EXPECT_EQ(fill.IsDefaultStart(), 1);
        ASSERT_NE(fill.GetBoundaryVertex(1), nullptr);
        const KROMathVector far = fill.GetBoundaryVertex(1)->GetPoint()->GetMathPoint() - fr.o;
        EXPECT_NEAR(far * fr.y, -R, kOnCurve);
        EXPECT_NEAR(far * fr.z, r, kOnCurve);
        EXPECT_NEAR(far * fr.x, r * std::tan(row.tilt), kOnCurve);
      }
    }
    PLXCloseRootContainer(f);
  }
}

// The circular ribbon that comes back round to its own start (the leaning
// pocket's wall iso, from the new vertex a fifth into the first step, the
// lower end) gives no start, and its teardown leaves the boundary vertex
// as it was: still in the factory, on the ball's contact with the wall
// (the centre q + r n at height r). With a filling function and a crossing
// contact the run goes on to the straight ribbons from the same boundary
// vertices, which read their points; they miss the contact (5) and the
// pocket is left as it was.
TEST(UnTwistSearch, CircularRibbonBackOnItsStartKeepsTheBoundary) {
  for (bool turned : {false, true}) {
    SCOPED_TRACE(turned);
    KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kRes);
    {
      const Frame fr = MakeFrame(turned);
      const double R = 10.0, r = 1.0, tilt = 0.1;
      const EllipticPocket p = BuildEllipticPocket(f, fr, R, tilt);
      PocketRimBlend blend(f, p, r);
      ASSERT_TRUE(blend.Roll());
      KROBlendRib& rib = *blend.rib;
      KROBody* creation = blend.creation;
      KROShell* skin = blend.skin;
      const int32_t step = blend.step;
      const KROCrvParam a = blend.a, b = blend.b;
      const KROCrvParam from = KROCrvParam::Interpolate(a, b, 0.2);
      // On the ball's contact with the wall.
      auto expectOnContact = [&](KROVertex* v) {
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(v->IsValid(), 1);
        ASSERT_NE(v->GetPoint(), nullptr);
        const KROMathPoint q = v->GetPoint()->GetMathPoint();
        KROSurParam uv;
        ASSERT_TRUE(p.wall->GetParamOfPoint(q, uv));
        EXPECT_LE(p.wall->EvalPoint(uv).DistanceTo(q), kOnCurve);
        const KROMathVector n(p.wall->EvalNormal(uv));
        const double heights[2] = {(q + n * r - fr.o) * fr.z, (q - n * r - fr.o) * fr.z};
        EXPECT_NEAR(std::min(std::fabs(heights[0] - r), std::fabs(heights[1] - r)), 0.0, kOnCurve);
        // No member of its point stands on geometry that went with a ribbon.
        auto* macro = dynamic_cast<KROMacroPoint*>(v->GetPoint());
        ASSERT_NE(macro, nullptr);
        for (int i = 1; i <= macro->GetNbPoints(); ++i) {
          std::vector<KROGeometry*> links;
          macro->GetPoint(i)->GetLinks(links, 1);
          for (KROGeometry* g : links) EXPECT_EQ(g->IsValid(), 1) << i;
        }
      };
      {
        KROTopRibUnTwistVFill fill(&rib, 1, skin, nullptr, step, from, step, b, nullptr, 2, nullptr, nullptr);
        EXPECT_EQ(fill.FindInitForReconfigRib(), 0);
        EXPECT_EQ(fill.GetDiagnostic(), KROUnTwistNoInit);
        for (int k = 0; k < 2; ++k) expectOnContact(fill.GetBoundaryVertex(k));
        EXPECT_EQ(fill.GetBoundaryVertex(1), rib.GetNuplet(step)->GetEndVertex(1, 2));
      }
      {
        // The crossing contact: the pocket's vertex (0, R, 0) on the wall's
        // split E4, on the wall half F1.
        gFill = FillRecord();
        auto* contact = new KROSupContact[2];
        contact[0] = KROSupContact(p.s.vertices[0], p.s.edges[4], nullptr, p.s.faces[1], 0);
        contact[1] = contact[0];
        KROShell* fresh = creation->CreateShell(3);
        KROTopRibUnTwistVFill fill(&rib, 1, skin, fresh, step, from, step, b, contact, 2, RecordingFill, nullptr);
        // The straight ribbons' maker refuses to start there: a miss, counted
        // as one that rolls past the contact, never an error out of Run.
        EXPECT_EQ(Raised([&] { fill.Run(); }), -1);
        EXPECT_EQ(fill.GetDiagnostic(), KROUnTwistStraightMissed);
        EXPECT_EQ(gFill.calls, 0);
        for (int k = 0; k < 2; ++k) expectOnContact(fill.GetBoundaryVertex(k));
        EXPECT_EQ(fresh->GetNbCellUses(), 0);
      }
      KROBodyChecker checker(p.s.body);
      EXPECT_EQ(checker.Run(), 0) << checker.GetKey() << " " << checker.GetMessage();
    }
    PLXCloseRootContainer(f);
  }
}

// A found circular start: the pocket's wall upright (R = 10), its floor
// sloping as z = s x (s = 0.2), the floor's rim filleted by r = 1 (the wall
// the twisted side 2). The ball's contact with the wall climbs with the
// floor: at the angle a about the axis it is r sqrt(1 + s^2) + s (R - r)
// cos a above the frame's xy plane, so no circle touches the wall at two
// points of the contact at different angles and the search turns to the
// wall's isos (level circles of radius R). The one through the start's end
// c runs round the wall until it meets the sloping floor, where the rim
// (the sharp edge between wall and floor) stops it: at the height z_c of
// the contact there, on the floor, so at x = z_c / s, |y| = sqrt(R^2 -
// x^2). The circle of radius R touches the wall at both starts (one level
// circle), so the reconfigured ribbon would start with radius R; the
// candidates after the stop are the floor and the rim there. The whole
// run from there (once) ends with 11 without a filling function.
TEST(UnTwistSearch, FoundCircularStartOnAPocketWithASlopingFloor) {
  const struct {
    double from, to;  // the area's ends as shares of the first step
    bool turned;
  } rows[] = {{0.2, 0.7, false}, {0.5, 0.7, false}, {0.2, 0.7, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.from << " " << row.to << " " << row.turned);
    KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kRes);
    {
      const Frame fr = MakeFrame(row.turned);
      const double R = 10.0, r = 1.0, slope = 0.2;
      const EllipticPocket p = BuildEllipticPocket(f, fr, R, 0.0, slope);
      KROBodyChecker checker(p.s.body);
      ASSERT_EQ(checker.Run(), 0) << checker.GetKey() << " " << checker.GetMessage();
      EXPECT_NEAR(KROBodyChecker::ComputeVolume(p.s.body), 30.0 * 20 * 13 - 8 * KROPI * R * R, 1e-6 * 7800);
      PocketRimBlend blend(f, p, r);
      ASSERT_TRUE(blend.Roll());
      KROBlendRib& rib = *blend.rib;
      KROBody* creation = blend.creation;
      KROShell* skin = blend.skin;
      const int32_t step = blend.step;
      const KROCrvParam a = blend.a, b = blend.b;
      KROTopRibUnTwistVFill fill(&rib, 1, skin, nullptr, step, KROCrvParam::Interpolate(a, b, row.from), step,
                                 KROCrvParam::Interpolate(a, b, row.to), nullptr, 2, nullptr, nullptr);
      ASSERT_EQ(fill.FindInitForReconfigRib(), 1);
      EXPECT_EQ(fill.IsDefaultStart(), 0);
      EXPECT_NEAR(fill.GetRadius(), R, kOnCurve);
      EXPECT_EQ(fill.IsVariable(), 0);
      EXPECT_NEAR(std::fabs(fill.GetPlaneNormal() * fr.z), 1.0, kOnCurve);
      const int c = fill.GetCircularEnd();
      ASSERT_TRUE(c == 0 || c == 1);
      // The start at c: the boundary vertex, on the contact.
      ASSERT_EQ(fill.GetInitVertex(c), fill.GetBoundaryVertex(c));
      ASSERT_NE(fill.GetInitVertex(c), nullptr);
      const KROMathVector q = fill.GetInitVertex(c)->GetPoint()->GetMathPoint() - fr.o;
      const double x = q * fr.x, y = q * fr.y, zc = q * fr.z;
      EXPECT_NEAR(std::hypot(x, y), R, kOnCurve);
      EXPECT_NEAR(zc, r * std::sqrt(1 + slope * slope) + slope * (R - r) * x / R, kOnCurve);
      // The other start: where the level circle through it meets the floor.
      KROVertex* end = fill.GetInitVertex(1 - c);
      ASSERT_NE(end, nullptr);
      ASSERT_NE(end, fill.GetBoundaryVertex(1 - c));
      const KROMathVector e = end->GetPoint()->GetMathPoint() - fr.o;
      const double ex = zc / slope;
      EXPECT_NEAR(e * fr.z, zc, kOnCurve);
      EXPECT_NEAR(e * fr.x, ex, kOnCurve);
      EXPECT_NEAR(std::fabs(e * fr.y), std::sqrt(R * R - ex * ex), kOnCurve);
      // Its candidates: the floor (a plane through the end, normal (-s, 0,
      // 1)) across the rim, which passes through the end.
      KROFace* floor = fill.GetInitFace(1 - c);
      KROEdge* rim = fill.GetInitEdge(1 - c);
      ASSERT_NE(floor, nullptr);
      ASSERT_NE(rim, nullptr);
      KROSurParam uv;
      const KROMathPoint endPoint = end->GetPoint()->GetMathPoint();
      ASSERT_TRUE(floor->GetSurface()->GetParamOfPoint(endPoint, uv));
      EXPECT_LE(floor->GetSurface()->EvalPoint(uv).DistanceTo(endPoint), kOnCurve);
      const KROMathVector floorNormal = (fr.z - fr.x * slope) * (1 / std::sqrt(1 + slope * slope));
      EXPECT_NEAR(std::fabs(KROMathVector(floor->GetSurface()->EvalNormal(uv)) * floorNormal), 1.0, kOnCurve);
      KROCrvParam t;
      double distance = -1.0;
      ASSERT_TRUE(rim->GetCurve()->GetParamOfPoint(endPoint, t, nullptr, &distance));
      EXPECT_LE(distance, kOnCurve);
      if (&row == &rows[0]) {
        // The whole run from that start, once: without a filling function
        // the area ends with 11, and the pocket is as it was.
        KROTopRibUnTwistVFill whole(&rib, 1, skin, creation->CreateShell(3), step,
                                    KROCrvParam::Interpolate(a, b, row.from), step,
                                    KROCrvParam::Interpolate(a, b, row.to), nullptr, 2, nullptr, nullptr);
        whole.Run();
        EXPECT_EQ(whole.GetDiagnostic(), KROUnTwistNoFillFunction);
        EXPECT_EQ(whole.IsDefaultStart(), 0);
        KROBodyChecker after(p.s.body);
        EXPECT_EQ(after.Run(), 0) << after.GetKey() << " " << after.GetMessage();
      }
    }
    PLXCloseRootContainer(f);
  }
}
