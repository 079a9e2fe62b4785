// The general sweep through a corner of its center: the moving frame turns
// with the center there, and the two legs meet on the profile's copy on
// the corner's bisecting plane (the mitre), each leg run to that plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KROCircle.h"
#include "KRODomain.h"
#include "KRODynMassProperties3DPLX.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROExtrude.h"
#include "KROExtruder.h"
#include "KROFace.h"
#include "KROKnotVector.h"
#include "KRONurbsCurve.h"
#include "KROLine.h"
#include "KROLoop.h"
#include "KROMathPoint2D.h"
#include "KROMathTransformation.h"
#include "KROOperatorTestSupport.h"
#include "KROPCircle.h"
#include "KROPCurve.h"
#include "KROPLXJournalList.h"
#include "KROPlane.h"
#include "KROPolygon.h"
#include "KROSolidFixtures.h"
#include "KROSurface.h"
#include "KROSweep.h"
#include "KROTestRaised.h"
#include "KROTopCheckJournal.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "KROSweepTestSupport.h"

namespace {

using namespace kro_sweep_test;

using SweepMitre = OperatorTest;

// The limits of every edge curve of a body, in the body's order: what a
// refused sweep must leave as it found.
std::vector<double> LimitsOf(KROBody* body) {
  std::vector<double> out;
  KROListPtrKROCell edges;
  body->GetAllCells(edges, 1);
  for (int32_t i = 1; i <= edges.Size(); ++i) {
    KROCrvLimits l;
    static_cast<KROEdge*>(edges[i])->GetCurve()->GetLimits(l);
    out.push_back(l.GetLowValue());
    out.push_back(l.GetHighValue());
  }
  return out;
}

// A refused sweep leaves its square profile (one face, four edges) and its
// two-edge center as they were, both checking clean.
void ExpectSquareAndCenterWhole(KROBody* profile, KROBody* center) {
  EXPECT_EQ(Defect(profile), "");
  EXPECT_EQ(Defect(center), "");
  EXPECT_EQ(Count(profile, 2), 1);
  EXPECT_EQ(Count(profile, 1), 4);
  EXPECT_EQ(Count(center, 1), 2);
}

// The farthest that a pcurve of an edge on a face it bounds strays from
// the edge's curve, read at sixteenths of the pcurve (ends included).
double WorstPCurveDeviation(KROBody* body) {
  double worst = 0.0;
  KROListPtrKROCell edges;
  body->GetAllCells(edges, 1);
  for (int32_t i = 1; i <= edges.Size(); ++i) {
    auto* edge = static_cast<KROEdge*>(edges[i]);
    KROEdgeCurve* curve = edge->GetCurve();
    KROListPtrKROCell faces;
    edge->GetBnddFaces(body, faces);
    for (int32_t k = 1; k <= faces.Size(); ++k) {
      auto* face = static_cast<KROFace*>(faces[k]);
      for (const int16_t use : {int16_t(1), int16_t(-1)}) {
        KROPCurve* pcurve = nullptr;
        try {
          pcurve = edge->GetGeometryOnFace(face, use);
        } catch (KROError*) {
          pcurve = nullptr;
        }
        if (!pcurve) continue;
        KROCrvLimits lim;
        pcurve->GetLimits(lim);
        for (int j = 0; j <= 16; ++j) {
          KROMathPoint2D uv;
          pcurve->EvaluateUV(lim.GetLowValue() + lim.GetLength() * j / 16.0, &uv);
          KROMathPoint p;
          face->GetSurface()->Evaluate(uv.GetX(), uv.GetY(), &p);
          KROCrvParam t;
          double d = 1.0e300;
          curve->GetParamOfPoint(p, t, nullptr, &d);
          worst = std::max(worst, d);
        }
      }
    }
  }
  return worst;
}

// A square of side 2 normal to the first leg at the start of a center of
// two straight legs of 10, (0,0,0)-(10,0,0) then on along the unit vector
// (cos a, sin a, 0): the frame turns by a about z at the corner. The square
// spans y in [c - 1, c + 1], z in [-1, 1]. Each leg is the straight prism
// of the square cut by the bisecting plane; its volume is the area times
// the length of its centroid's path, which meets that plane at
// lambda = -c sin a / (1 + cos a) past the first leg's end and as far short
// of the second's start: in all 4 (20 - 2 c tan(a / 2)). Both legs keep
// their walls' planes across the corner, so the top and bottom walls of
// the two legs are coplanar when the turn is in their plane (they stay
// two faces each: the sweep does not merge them). The square's corners
// land on the bisecting plane at C + y + x lambda(y): for the L centred,
// (9, 1, +-1) and (11, -1, +-1). Each case in place and turned.
struct MitreCase {
  const char* name;
  double angle;   // the turn, radians
  double c;       // the square's offset along y
  std::vector<KROMathPoint> mitred;  // some of the mitre's vertices, in place
};

TEST_F(SweepMitre, SquareAlongTwoStraightLegs) {
  const KROMathTransformation turned =
      KROMathTransformation::Translation(KROMathVector(-4, 6, 1.5)) *
      KROMathTransformation::Rotation(KROMathPoint(2, -1, 0), KROMathVector(2, -1, 3), 1.1);
  const double pi = std::acos(-1.0);
  const MitreCase cases[] = {
      {"right angle, centred", pi / 2, 0.0,
       {KROMathPoint(9, 1, 1), KROMathPoint(9, 1, -1), KROMathPoint(11, -1, 1), KROMathPoint(11, -1, -1)}},
      {"right angle, outwards", pi / 2, -0.5, {KROMathPoint(9.5, 0.5, 1), KROMathPoint(11.5, -1.5, -1)}},
      {"60 degrees, outwards", pi / 3, -0.5, {}},
      {"135 degrees, outwards", 3 * pi / 4, -0.5, {}},
  };
  for (const MitreCase& k : cases)
    for (const bool isTurned : {false, true}) {
      SCOPED_TRACE(std::string(k.name) + (isTurned ? ", turned" : ", in place"));
      const KROMathTransformation t = isTurned ? turned : KROMathTransformation();
      KROPlane* start = factory->CreatePlane(t * KROMathPoint(0, 0, 0), t * KROMathVector(0, 1, 0),
                                             t * KROMathVector(0, 0, 1));
      const KROSurParam corners[4] = {KROSurParam(k.c - 1, -1), KROSurParam(k.c + 1, -1), KROSurParam(k.c + 1, 1),
                                      KROSurParam(k.c - 1, 1)};
      KROBody* profile = KROPolygon(factory, start, corners, 4, nullptr);
      const KROMathPoint end(10 + 10 * std::cos(k.angle), 10 * std::sin(k.angle), 0);
      KROBody* center = Polyline(factory, {t * KROMathPoint(0, 0, 0), t * KROMathPoint(10, 0, 0), t * end});
      KROPLXJournalList journal;
      SweptAlong swept(factory, profile, center, &journal);
      KROBody* result = swept.sweep.GetResult();
      ASSERT_NE(result, nullptr);
      EXPECT_EQ(Defect(result), "");
      ExpectJournal(&journal, result, profile, center);
      // 4 walls per leg and the two caps; 4 profile edges at each of the
      // three center vertices and 8 trails; 4 vertices at each.
      ExpectCounts(result, 10, 20, 12);
      KROListPtrKROCell vertices;
      result->GetAllCells(vertices, 0);
      // Every vertex at the corner lies on the bisecting plane, as the
      // closed form places it.
      const KROMathVector a(1, 0, 0), b(std::cos(k.angle), std::sin(k.angle), 0);
      const KROMathVector n = t * (a + b);
      const KROMathPoint corner = t * KROMathPoint(10, 0, 0);
      int onMitre = 0;
      for (int32_t i = 1; i <= vertices.Size(); ++i) {
        const KROMathPoint p = At(vertices[i]);
        if (std::fabs((p - corner) * n) <= factory->GetResolution() * n.Norm()) ++onMitre;
      }
      EXPECT_EQ(onMitre, 4);
      for (const KROMathPoint& m : k.mitred) {
        int found = 0;
        for (int32_t i = 1; i <= vertices.Size(); ++i)
          if ((At(vertices[i]) - t * m).Norm() <= factory->GetResolution()) ++found;
        EXPECT_EQ(found, 1) << m.GetX() << " " << m.GetY() << " " << m.GetZ();
      }
      EXPECT_LE(WorstGap(result, true), factory->GetResolution());
      EXPECT_LE(WorstPCurveDeviation(result), factory->GetResolution());
      KRODynMassProperties3DPLX mass(result, 1e-12);
      const double volume = 4.0 * (20.0 - 2.0 * k.c * std::tan(k.angle / 2));
      EXPECT_NEAR(mass.GetVolume(), volume, volume * 1e-7);
    }
}

}  // namespace

namespace {

// The disc of radius r about the origin of the plane, bounded by one
// closed edge.
KROBody* DiscOn(KROGeoFactory* f, double r, KROPlane* plane) {
  kro_test::Solid s;
  kro_test::StartPlanarSkin(f, s);
  s.faces[0]->SetSurface(plane, 1);
  KROFace* face = s.faces[0];
  KROLoop* loop = s.body->CreateLoop(1);
  face->AddDomain(loop);
  KROVertex* v = kro_test::NewVertex(f, s.body);
  KROPCircle* circle = f->CreatePCircle(r, KROSurParam(0, 0), 0.0, 2.0 * std::acos(-1.0), plane);
  KROEdge* e = s.body->CreateEdge();
  kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {static_cast<KROCurve*>(circle)}), v, v);
  face->AddBoundingCell(e, 1, loop, circle);
  loop->Done();
  s.shell->AddCell(face, 1);
  s.body->Completed(1, "disc");
  return s.body;
}

// A disc of radius 1 normal to the first leg, centred on the L
// (0,0,0)-(10,0,0)-(10,10,0): two straight cylinders cut by the bisecting
// plane, pi x 20 in all (the centroid's path). The mitre is an ellipse;
// its pcurves on the two legs' walls are projected within the resolution.
// One closed edge and its vertex: 2 walls and 2 caps, 3 copies of the
// circle and 2 trails (each wall's seam), 3 vertices.
TEST_F(SweepMitre, DiscAlongTwoStraightLegs) {
  const KROMathTransformation turned =
      KROMathTransformation::Translation(KROMathVector(-4, 6, 1.5)) *
      KROMathTransformation::Rotation(KROMathPoint(2, -1, 0), KROMathVector(2, -1, 3), 1.1);
  const double pi = std::acos(-1.0);
  for (const bool isTurned : {false, true}) {
    SCOPED_TRACE(isTurned ? "turned" : "in place");
    const KROMathTransformation t = isTurned ? turned : KROMathTransformation();
    KROPlane* start =
        factory->CreatePlane(t * KROMathPoint(0, 0, 0), t * KROMathVector(0, 1, 0), t * KROMathVector(0, 0, 1));
    KROBody* profile = DiscOn(factory, 1.0, start);
    KROBody* center =
        Polyline(factory, {t * KROMathPoint(0, 0, 0), t * KROMathPoint(10, 0, 0), t * KROMathPoint(10, 10, 0)});
    KROPLXJournalList journal;
    SweptAlong swept(factory, profile, center, &journal);
    KROBody* result = swept.sweep.GetResult();
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(Defect(result), "");
    ExpectCounts(result, 4, 5, 3);
    KROListPtrKROCell vertices;
    result->GetAllCells(vertices, 0);
    EXPECT_LE(WorstGap(result, true), factory->GetResolution());
    EXPECT_LE(WorstPCurveDeviation(result), factory->GetResolution());
    ExpectJournal(&journal, result, profile, center);
    // The circle's vertex, on top of the disc, lands on the bisecting plane
    // at (10 - y, y, z) like every point of it.
    KROMathPoint top;
    int onMitre = 0;
    for (int32_t i = 1; i <= vertices.Size(); ++i) {
      const KROMathPoint p = t.Inverse() * At(vertices[i]);
      if (std::fabs(p.GetX() + p.GetY() - 10.0) <= factory->GetResolution()) ++onMitre, top = p;
    }
    EXPECT_EQ(onMitre, 1);
    EXPECT_NEAR(top.GetY() * top.GetY() + top.GetZ() * top.GetZ(), 1.0, factory->GetResolution());
    KRODynMassProperties3DPLX mass(result, 1e-12);
    EXPECT_NEAR(mass.GetVolume(), 20.0 * pi, 20.0 * pi * 1e-7);
  }
}

}  // namespace

namespace {

// A square of side 24 centred on the L of legs 10 reaches past the corner's
// bisecting plane on the inner side: its inner corners would have to run
// 2 backwards along the first leg. The sweep refuses it; the caller's
// profile and center keep their cells and curve limits.
TEST_F(SweepMitre, ProfileReachingPastTheBisectingPlaneIsRefused) {
  KROPlane* start = factory->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1));
  const KROSurParam corners[4] = {KROSurParam(-12, -1), KROSurParam(12, -1), KROSurParam(12, 1), KROSurParam(-12, 1)};
  KROBody* profile = KROPolygon(factory, start, corners, 4, nullptr);
  KROBody* center = Polyline(factory, {KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(10, 10, 0)});
  const std::vector<double> profileLimits = LimitsOf(profile), centerLimits = LimitsOf(center);
  KROExtruderBySweep extruder(factory);
  KROSweepDef sweep(factory, profile, center, &extruder, nullptr);
  const int objects = factory->GetNbObjects();
  EXPECT_EQ(kro_test_support::RaisedError([&] { sweep.Run(); }), "KROGeoOpInError:GeoOpInBadProfile");
  // The failed run leaves its empty result, which was there before, and
  // nothing else: no half-built body, no geometry made for it.
  EXPECT_EQ(factory->GetNbObjects(), objects);
  EXPECT_EQ(kro_test_support::RaisedError([&] { sweep.GetResult(); }), "KROTopOpInError:TopOpInInvalidGeometry");
  for (KROBody* body : {profile, center}) {
    KROBodyChecker checker(body);
    EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
  }
  KROListPtrKROCell faces, edges, centerEdges;
  profile->GetAllCells(faces, 2);
  profile->GetAllCells(edges, 1);
  EXPECT_EQ(faces.Size(), 1);
  EXPECT_EQ(edges.Size(), 4);
  center->GetAllCells(centerEdges, 1);
  EXPECT_EQ(centerEdges.Size(), 2);
  EXPECT_EQ(LimitsOf(profile), profileLimits);
  EXPECT_EQ(LimitsOf(center), centerLimits);
}

}  // namespace

namespace {

// Three legs of 10, the frame turning at two corners: a U in one plane and
// a chain leaving that plane at its second corner. The square of side 2
// normal to the first leg, its centroid offset by (0, -0.5, 0) from the
// center (outwards at the first corner): each corner adds to the
// centroid's path 2 x 0.5 x tan(45 degrees) times the share of the offset,
// carried by the turned frame, against the side the chain turns to. The U
// turns left twice and the offset stays on the outer side: 32, volume 128.
// Leaving the plane the chain turns up about x, while the offset, turned
// by the first corner to (0.5, 0, 0), lies along that axis: 31, volume
// 124. At each corner 4
// vertices lie on its bisecting plane (the sum of the two unit tangents
// as normal); 4 walls per leg and 2 caps, 16 profile edges at the 4
// center vertices and 12 trails, 16 vertices. In place and turned.
TEST_F(SweepMitre, SquareAlongThreeLegs) {
  const KROMathTransformation turned =
      KROMathTransformation::Translation(KROMathVector(-4, 6, 1.5)) *
      KROMathTransformation::Rotation(KROMathPoint(2, -1, 0), KROMathVector(2, -1, 3), 1.1);
  struct Chain {
    const char* name;
    std::vector<KROMathPoint> points;
    double volume;
  };
  const Chain chains[] = {
      {"U", {KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(10, 10, 0), KROMathPoint(0, 10, 0)}, 128.0},
      {"out of the plane",
       {KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(10, 10, 0), KROMathPoint(10, 10, 10)},
       124.0},
  };
  for (const Chain& chain : chains)
    for (const bool isTurned : {false, true}) {
      SCOPED_TRACE(std::string(chain.name) + (isTurned ? ", turned" : ", in place"));
      const KROMathTransformation t = isTurned ? turned : KROMathTransformation();
      KROPlane* start = factory->CreatePlane(t * KROMathPoint(0, 0, 0), t * KROMathVector(0, 1, 0),
                                             t * KROMathVector(0, 0, 1));
      const KROSurParam corners[4] = {KROSurParam(-1.5, -1), KROSurParam(0.5, -1), KROSurParam(0.5, 1),
                                      KROSurParam(-1.5, 1)};
      KROBody* profile = KROPolygon(factory, start, corners, 4, nullptr);
      std::vector<KROMathPoint> points;
      for (const KROMathPoint& p : chain.points) points.push_back(t * p);
      KROBody* center = Polyline(factory, points);
      KROPLXJournalList journal;
      SweptAlong swept(factory, profile, center, &journal);
      KROBody* result = swept.sweep.GetResult();
      ASSERT_NE(result, nullptr);
      ASSERT_EQ(Defect(result), "");
      ExpectJournal(&journal, result, profile, center);
      ExpectCounts(result, 14, 28, 16);
      KROListPtrKROCell vertices;
      result->GetAllCells(vertices, 0);
      for (size_t c = 1; c + 1 < points.size(); ++c) {
        const KROMathVector a = points[c] - points[c - 1], b = points[c + 1] - points[c];
        const KROMathVector n = a * (1.0 / a.Norm()) + b * (1.0 / b.Norm());
        int onMitre = 0;
        for (int32_t i = 1; i <= vertices.Size(); ++i)
          if (std::fabs((At(vertices[i]) - points[c]) * n) <= factory->GetResolution() * n.Norm()) ++onMitre;
        EXPECT_EQ(onMitre, 4) << c;
      }
      EXPECT_LE(WorstGap(result, true), factory->GetResolution());
      EXPECT_LE(WorstPCurveDeviation(result), factory->GetResolution());
      KRODynMassProperties3DPLX mass(result, 1e-12);
      EXPECT_NEAR(mass.GetVolume(), chain.volume, chain.volume * 1e-7);
    }
}

}  // namespace

namespace {

// The closed wire through the points, in order.
KROBody* Loop(KROGeoFactory* f, const std::vector<KROMathPoint>& points) {
  KROBody* body = f->CreateBody();
  KROWire* wire = body->CreateWire();
  body->AddDomain(wire);
  std::vector<KROVertex*> v;
  for (size_t i = 0; i < points.size(); ++i) v.push_back(kro_test::NewVertex(f, body));
  for (size_t i = 0; i < points.size(); ++i) {
    const size_t next = (i + 1) % points.size();
    KROEdge* e = body->CreateEdge();
    KROCurve* line = f->CreateLine(points[i], points[next]);
    kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {line}), v[i], v[next]);
    wire->AddCell(e, 1);
  }
  body->Completed(1, "loop");
  return body;
}

// A closed center of straight legs turning left in one plane: the frame
// comes back to the start's after the last corner, which is mitred like
// the others, and the sweep is a closed ring (no caps). The square of side
// 2 normal to the first leg, its centroid offset by (0, -0.5, 0), outwards:
// each corner of turn a adds tan(a / 2) to the centroid's path. The square
// of 10: 40 + 4, volume 176; the equilateral triangle of 10: 30 + 3 sqrt(3),
// volume 4 (30 + 3 sqrt(3)). A loop out of one plane whose frame comes
// back untwisted, (0,0,0)-(10,0,0)-(10,10,0)-(10,10,10)-(0,0,10), with the
// square centred: 4 (40 + 10 sqrt(2)). 4 walls per leg, 4 profile edges
// and 4 vertices at each corner, 4 trails per leg. A loop that twists the
// frame on its way round, (0,0,0)-(10,0,0)-(10,10,0)-(10,10,10), cannot
// be closed by a mitre: refused.
TEST_F(SweepMitre, SquareAroundAClosedCenter) {
  const KROMathTransformation turned =
      KROMathTransformation::Translation(KROMathVector(-4, 6, 1.5)) *
      KROMathTransformation::Rotation(KROMathPoint(2, -1, 0), KROMathVector(2, -1, 3), 1.1);
  const double r3 = std::sqrt(3.0);
  struct Ring {
    const char* name;
    std::vector<KROMathPoint> points;
    double c;  // the square's offset along y
    double volume;
  };
  const Ring rings[] = {
      {"square", {KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(10, 10, 0), KROMathPoint(0, 10, 0)},
       -0.5, 176.0},
      {"triangle", {KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(5, 5 * r3, 0)}, -0.5,
       4.0 * (30.0 + 3.0 * r3)},
      {"out of a plane",
       {KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(10, 10, 0), KROMathPoint(10, 10, 10),
        KROMathPoint(0, 0, 10)},
       0.0, 4.0 * (40.0 + 10.0 * std::sqrt(2.0))},
  };
  for (const Ring& ring : rings)
    for (const bool isTurned : {false, true}) {
      SCOPED_TRACE(std::string(ring.name) + (isTurned ? ", turned" : ", in place"));
      const KROMathTransformation t = isTurned ? turned : KROMathTransformation();
      KROPlane* start = factory->CreatePlane(t * KROMathPoint(0, 0, 0), t * KROMathVector(0, 1, 0),
                                             t * KROMathVector(0, 0, 1));
      const KROSurParam corners[4] = {KROSurParam(ring.c - 1, -1), KROSurParam(ring.c + 1, -1),
                                      KROSurParam(ring.c + 1, 1), KROSurParam(ring.c - 1, 1)};
      KROBody* profile = KROPolygon(factory, start, corners, 4, nullptr);
      std::vector<KROMathPoint> points;
      for (const KROMathPoint& p : ring.points) points.push_back(t * p);
      KROBody* center = Loop(factory, points);
      KROExtruderBySweep extruder(factory);
      KROPLXJournalList journal;
      KROSweepDef sweep(factory, profile, center, &extruder, &journal);
      sweep.Run();
      KROBody* result = sweep.GetResult();
      ASSERT_NE(result, nullptr);
      KROBodyChecker checker(result);
      ASSERT_EQ(checker.Run(), 0) << checker.GetKey();
      ExpectJournal(&journal, result, profile, center);
      const int legs = static_cast<int>(points.size());
      ExpectCounts(result, 4 * legs, 8 * legs, 4 * legs);
      KROListPtrKROCell vertices;
      result->GetAllCells(vertices, 0);
      for (size_t c = 0; c < points.size(); ++c) {
        const KROMathPoint& before = points[(c + points.size() - 1) % points.size()];
        const KROMathPoint& after = points[(c + 1) % points.size()];
        const KROMathVector a = points[c] - before, b = after - points[c];
        const KROMathVector n = a * (1.0 / a.Norm()) + b * (1.0 / b.Norm());
        // Near the corner (the square's bisecting planes also hold the
        // opposite corner).
        int onMitre = 0;
        for (int32_t i = 1; i <= vertices.Size(); ++i) {
          const KROMathVector w = At(vertices[i]) - points[c];
          if (w.Norm() < 5.0 && std::fabs(w * n) <= factory->GetResolution() * n.Norm()) ++onMitre;
        }
        EXPECT_EQ(onMitre, 4) << c;
      }
      EXPECT_LE(WorstGap(result, true), factory->GetResolution());
      EXPECT_LE(WorstPCurveDeviation(result), factory->GetResolution());
      KRODynMassProperties3DPLX mass(result, 1e-12);
      EXPECT_NEAR(mass.GetVolume(), ring.volume, ring.volume * 1e-7);
    }
  // The twisting loop.
  KROPlane* start = factory->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1));
  const KROSurParam corners[4] = {KROSurParam(-1, -1), KROSurParam(1, -1), KROSurParam(1, 1), KROSurParam(-1, 1)};
  KROBody* profile = KROPolygon(factory, start, corners, 4, nullptr);
  KROBody* center =
      Loop(factory, {KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(10, 10, 0), KROMathPoint(10, 10, 10)});
  KROExtruderBySweep extruder(factory);
  KROSweepDef sweep(factory, profile, center, &extruder, nullptr);
  EXPECT_EQ(kro_test_support::RaisedError([&] { sweep.Run(); }), "KROGeoOpIntError:GeoOpIntSweepMitre");
}

}  // namespace

namespace {

// A curved leg at a corner: an arc of radius 10 bending left through 90
// degrees and a segment of 10, in either order, the segment turning left
// or right by 60, 90 or 135 degrees from the arc's tangent at the corner,
// all in z = 0. The square of side 2, normal to the chain at its start,
// lies on the corner's outer side: its sides at 0.5 and 2.5 from the
// center (on the right of the first leg for a left turn, on its left for
// a right turn) and z in [-1, 1]. Its walls are two planes (z = +-1) and,
// along the arc, two cylinders about the arc's axis (radii 10 +- 0.5 and
// 10 +- 2.5: outside the arc where the outer side is the arc's right,
// inside where it is its left), along the segment two planes. The arc's
// walls run on along their tangent planes past the corner to the
// bisecting plane, the segment's back past its start: at the offset d
// from the center each leg gains d tan(phi / 2). So the solid is 2 high
// over a plane region: the annular sector of the arc, pi / 4 (r2^2 - r1^2),
// the strip of the segment, 2 x 10, and on each leg the trapezoid
// tan(phi / 2) (2.5^2 - 0.5^2) / 2. The arc also drawn as a rational
// B-spline (a spline leg): the same solid.
struct CurvedLegCase {
  bool arcFirst;
  bool left;
  double turn;          // degrees
  bool spline = false;  // the arc given as its rational quadratic B-spline
};

std::string Name(const CurvedLegCase& k) {
  return std::string(k.arcFirst ? "arc then segment" : "segment then arc") + (k.left ? ", left " : ", right ") +
         std::to_string(static_cast<int>(k.turn)) + (k.spline ? ", spline" : "");
}

// The quarter circle from p0 to p2 whose tangents meet at p1, as a
// rational quadratic B-spline (exact).
KROCurve* QuarterSpline(KROGeoFactory* f, const KROMathPoint& p0, const KROMathPoint& p1, const KROMathPoint& p2) {
  const std::vector<double> weights = {1.0, std::sqrt(0.5), 1.0};
  return f->CreateNurbsCurve(KROKnotVector(2, 0, {0.0, 1.0}, {3, 3}), {p0, p1, p2}, &weights);
}

struct CurvedLegChain {
  KROBody* center;
  KROMathPoint start, corner;
  KROMathVector tangent;  // at the start
  KROMathVector a, b;     // the unit tangents at the corner
};

// The chain, the corner at the origin and the first leg arriving along +x,
// moved by t. The arc is drawn counterclockwise about its axis (+z).
CurvedLegChain CurvedLeg(KROGeoFactory* f, const CurvedLegCase& k, double radius, const KROMathTransformation& t) {
  const double pi = std::acos(-1.0), phi = k.turn * pi / 180.0, s = k.left ? 1.0 : -1.0;
  const KROMathVector a(1, 0, 0), b(std::cos(phi), s * std::sin(phi), 0);
  const KROMathPoint c(0, 0, 0);
  const KROMathDirection z(KROMathVector(0, 0, 1));
  KROCurve* first = nullptr;
  KROCurve* second = nullptr;
  KROMathPoint start;
  KROMathVector tangent;
  if (k.arcFirst) {
    // About (0, R): from the polar angle -180 to -90 degrees, ending at
    // the corner along +x.
    const KROMathPoint o(0, radius, 0);
    first = k.spline ? QuarterSpline(f, t * KROMathPoint(-radius, radius, 0), t * KROMathPoint(-radius, 0, 0), t * c)
                     : f->CreateCircle(t * KROMathAxis(o, KROMathDirection(KROMathVector(1, 0, 0)),
                                            KROMathDirection(KROMathVector(0, 1, 0)), z),
                            radius, -pi, -pi / 2);
    start = KROMathPoint(-radius, radius, 0);
    tangent = KROMathVector(0, -1, 0);
    second = f->CreateLine(t * c, t * (c + b * 10.0));
  } else {
    first = f->CreateLine(t * KROMathPoint(-10, 0, 0), t * c);
    start = KROMathPoint(-10, 0, 0);
    tangent = a;
    // About the point R to the left of b, from the corner on through 90
    // degrees.
    const KROMathVector leftOfB(-b.GetY(), b.GetX(), 0);
    const KROMathPoint o = c + leftOfB * radius;
    const double a0 = std::atan2(-leftOfB.GetY(), -leftOfB.GetX());
    second = k.spline ? QuarterSpline(f, t * c, t * (c + b * radius), t * (o + b * radius))
                      : f->CreateCircle(t * KROMathAxis(o, KROMathDirection(KROMathVector(1, 0, 0)),
                                                        KROMathDirection(KROMathVector(0, 1, 0)), z),
                                        radius, a0, a0 + pi / 2);
  }
  KROBody* center = f->CreateBody();
  KROWire* wire = center->CreateWire();
  center->AddDomain(wire);
  KROVertex* v[3] = {kro_test::NewVertex(f, center), kro_test::NewVertex(f, center), kro_test::NewVertex(f, center)};
  KROCurve* curves[2] = {first, second};
  for (int i = 0; i < 2; ++i) {
    KROEdge* e = center->CreateEdge();
    kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {curves[i]}), v[i], v[i + 1]);
    wire->AddCell(e, 1);
  }
  center->Completed(1, "curved leg");
  return {center, t * start, t * c, t * tangent, t * a, t * b};
}

// The square on the start plane, on the outer side of the corner: u runs
// away from the center towards that side, u x v along the tangent.
KROBody* OuterSquare(KROGeoFactory* f, const CurvedLegChain& chain, bool left, const KROMathTransformation& t,
                     double near, double far) {
  const KROMathVector z = t * KROMathVector(0, 0, 1);
  const KROMathVector right = chain.tangent ^ z;
  const KROMathVector u = left ? right : right * -1.0;
  const KROMathVector v = left ? z * -1.0 : z;
  KROPlane* plane = f->CreatePlane(chain.start, u, v);
  const KROSurParam corners[4] = {KROSurParam(near, -1), KROSurParam(far, -1), KROSurParam(far, 1),
                                  KROSurParam(near, 1)};
  return KROPolygon(f, plane, corners, 4, nullptr);
}

TEST_F(SweepMitre, SquareWithACurvedLeg) {
  const KROMathTransformation turned =
      KROMathTransformation::Translation(KROMathVector(-4, 6, 1.5)) *
      KROMathTransformation::Rotation(KROMathPoint(2, -1, 0), KROMathVector(2, -1, 3), 1.1);
  const double pi = std::acos(-1.0), radius = 10.0, d1 = 0.5, d2 = 2.5;
  std::vector<CurvedLegCase> cases;
  for (const bool arcFirst : {true, false})
    for (const bool left : {true, false})
      for (const double turn : {60.0, 90.0, 135.0}) cases.push_back({arcFirst, left, turn});
  // A spline leg: the same arcs drawn as B-splines.
  for (const bool arcFirst : {true, false}) cases.push_back({arcFirst, !arcFirst, 90.0, true});
  for (const CurvedLegCase& k : cases)
    for (const bool isTurned : {false, true}) {
      SCOPED_TRACE(Name(k) + (isTurned ? ", turned" : ", in place"));
      const KROMathTransformation t = isTurned ? turned : KROMathTransformation();
      const CurvedLegChain chain = CurvedLeg(factory, k, radius, t);
      KROBody* profile = OuterSquare(factory, chain, k.left, t, d1, d2);
      KROExtruderBySweep extruder(factory);
      KROPLXJournalList journal;
      KROSweepDef sweep(factory, profile, chain.center, &extruder, &journal);
      const std::string raised = kro_test_support::RaisedError([&] { sweep.Run(); });
      ASSERT_EQ(raised, "");
      KROBody* result = sweep.GetResult();
      ASSERT_NE(result, nullptr);
      EXPECT_EQ(Defect(result), "");
      KROTopCheckJournal journalChecker(&journal, result, profile, 0);
      journalChecker.AddInputBody(chain.center, 0);
      EXPECT_EQ(kro_test_support::RaisedError([&] { journalChecker.Check(); }), "");
      EXPECT_EQ(Count(result, 2), 10);
      EXPECT_EQ(Count(result, 1), 20);
      EXPECT_EQ(Count(result, 0), 12);
      // The 4 vertices at the corner on the bisecting plane, at the
      // closed form's points: C + w + a d tan(phi / 2) for the square's
      // corner w there (the first leg's end copy).
      const KROMathVector n = chain.a + chain.b;
      const double half = std::tan(k.turn * pi / 360.0);
      const KROMathVector z = t * KROMathVector(0, 0, 1);
      const KROMathVector outer = k.left ? chain.a ^ z : z ^ chain.a;
      KROListPtrKROCell vertices;
      result->GetAllCells(vertices, 0);
      int onMitre = 0;
      for (int32_t i = 1; i <= vertices.Size(); ++i)
        if (std::fabs((At(vertices[i]) - chain.corner) * n) <= factory->GetResolution() * n.Norm()) ++onMitre;
      EXPECT_EQ(onMitre, 4);
      for (const double d : {d1, d2})
        for (const double h : {-1.0, 1.0}) {
          const KROMathPoint m = chain.corner + outer * d + z * h + chain.a * (d * half);
          int found = 0;
          for (int32_t i = 1; i <= vertices.Size(); ++i)
            if ((At(vertices[i]) - m).Norm() <= factory->GetResolution()) ++found;
          EXPECT_EQ(found, 1) << d << " " << h;
        }
      EXPECT_LE(WorstGap(result, true), factory->GetResolution());
      EXPECT_LE(WorstPCurveDeviation(result), factory->GetResolution());
      // The arc bends left: the outer side of a left turn is its outside.
      const double r1 = k.left ? radius + d1 : radius - d2, r2 = k.left ? radius + d2 : radius - d1;
      const double area = pi / 4 * (r2 * r2 - r1 * r1) + 2.0 * 10.0 + half * (d2 * d2 - d1 * d1);
      EXPECT_NEAR(Volume(result), 2.0 * area, 2.0 * area * 1e-7);
    }
}

// The disc of radius 1 centred 3 from the center on the outer side, along
// the same chains (90 degrees): a torus part, a cylinder, and the tangent
// cylinders past the corner, the mitre an ellipse whose pcurves on the
// fitted wall are projected within the resolution. By Pappus the volume is
// pi times its centre's path: the arc at the radius 10 +- 3, the segment's
// 10, and 3 tan(45 degrees) on each leg.
TEST_F(SweepMitre, DiscWithACurvedLeg) {
  const KROMathTransformation turned =
      KROMathTransformation::Translation(KROMathVector(-4, 6, 1.5)) *
      KROMathTransformation::Rotation(KROMathPoint(2, -1, 0), KROMathVector(2, -1, 3), 1.1);
  const double pi = std::acos(-1.0), radius = 10.0, offset = 3.0;
  for (const bool arcFirst : {true, false})
    for (const bool left : {true, false})
      for (const bool isTurned : {false, true}) {
        const CurvedLegCase k{arcFirst, left, 90.0};
        SCOPED_TRACE(Name(k) + (isTurned ? ", turned" : ", in place"));
        const KROMathTransformation t = isTurned ? turned : KROMathTransformation();
        const CurvedLegChain chain = CurvedLeg(factory, k, radius, t);
        const KROMathVector z = t * KROMathVector(0, 0, 1);
        const KROMathVector right = chain.tangent ^ z;
        const KROMathVector u = left ? right : right * -1.0;
        KROPlane* plane = factory->CreatePlane(chain.start + u * offset, u, left ? z * -1.0 : z);
        KROBody* profile = DiscOn(factory, 1.0, plane);
        KROExtruderBySweep extruder(factory);
        KROPLXJournalList journal;
        KROSweepDef sweep(factory, profile, chain.center, &extruder, &journal);
        ASSERT_EQ(kro_test_support::RaisedError([&] { sweep.Run(); }), "");
        KROBody* result = sweep.GetResult();
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(Defect(result), "");
        KROTopCheckJournal journalChecker(&journal, result, profile, 0);
        journalChecker.AddInputBody(chain.center, 0);
        EXPECT_EQ(kro_test_support::RaisedError([&] { journalChecker.Check(); }), "");
        EXPECT_EQ(Count(result, 2), 4);
        EXPECT_EQ(Count(result, 1), 5);
        EXPECT_EQ(Count(result, 0), 3);
        EXPECT_LE(WorstGap(result, true), factory->GetResolution());
        EXPECT_LE(WorstPCurveDeviation(result), factory->GetResolution());
        const double path = pi / 2 * (left ? radius + offset : radius - offset) + 10.0 + 2.0 * offset;
        EXPECT_NEAR(Volume(result), pi * path, pi * path * 1e-7);
      }
}

// What a curved leg cannot carry to the mitre, refused with
// "GeoOpIntSweepMitre" and nothing gained: a square across the arc (its
// inner half's trails would cross the bisecting plane on the arc, where the
// segment's do not), the same along the arc drawn as a spline, and a
// square inside the arc (circle or spline) past its centre of curvature
// (radius 10, the square from 10.5 to 12 inside). The
// caller's profile and center pass the checker with their cells.
TEST_F(SweepMitre, CurvedLegRefusals) {
  struct Refused {
    const char* name;
    bool left;
    double near, far;
    bool spline;
  };
  const Refused cases[] = {{"across the arc", true, -1.0, 1.0, false},
                           {"across the spline", true, -1.0, 1.0, true},
                           {"past the centre of curvature", false, 10.5, 12.0, false},
                           {"past the spline's centre of curvature", false, 10.5, 12.0, true}};
  for (const Refused& k : cases) {
    SCOPED_TRACE(k.name);
    const CurvedLegChain chain = CurvedLeg(factory, {true, k.left, 90.0, k.spline}, 10.0, KROMathTransformation());
    KROBody* profile = OuterSquare(factory, chain, k.left, KROMathTransformation(), k.near, k.far);
    KROExtruderBySweep extruder(factory);
    KROSweepDef sweep(factory, profile, chain.center, &extruder, nullptr);
    const int objects = factory->GetNbObjects();
    EXPECT_EQ(kro_test_support::RaisedError([&] { sweep.Run(); }), "KROGeoOpIntError:GeoOpIntSweepMitre");
    EXPECT_EQ(factory->GetNbObjects(), objects);
    ExpectSquareAndCenterWhole(profile, chain.center);
  }
}

// The inner side of a curved leg's corner, in every arrangement the outer
// side is built in: the arc before or after the segment, turning with the
// corner (its centre of curvature on the inner side) or against it, at 60,
// 90 and 135 degrees, the square across the center line or wholly on the
// inner side (0.2 to 0.7 from it: at 135 degrees a trail farther in than
// 10 (1 - sin 67.5 degrees) = 0.76 would not meet the bisecting plane at
// all), in place and turned. Each run raises "GeoOpIntSweepMitre" before
// it gains a factory object; the caller's profile and center keep their
// cells and their curves' limits.
TEST_F(SweepMitre, CurvedLegInnerSideRefusals) {
  const KROMathTransformation turned =
      KROMathTransformation::Translation(KROMathVector(-4, 6, 1.5)) *
      KROMathTransformation::Rotation(KROMathPoint(2, -1, 0), KROMathVector(2, -1, 3), 1.1);
  struct Offsets {
    const char* name;
    double near, far;
  };
  const Offsets offsets[] = {{"across", -1.0, 1.0}, {"inside", -0.7, -0.2}};
  for (const bool arcFirst : {true, false})
    for (const bool left : {true, false})
      for (const double turn : {60.0, 90.0, 135.0})
        for (const Offsets& o : offsets)
          for (const bool isTurned : {false, true}) {
            const CurvedLegCase k{arcFirst, left, turn};
            SCOPED_TRACE(Name(k) + ", " + o.name + (isTurned ? ", turned" : ", in place"));
            const KROMathTransformation t = isTurned ? turned : KROMathTransformation();
            const CurvedLegChain chain = CurvedLeg(factory, k, 10.0, t);
            KROBody* profile = OuterSquare(factory, chain, k.left, t, o.near, o.far);
            const std::vector<double> profileLimits = LimitsOf(profile), centerLimits = LimitsOf(chain.center);
            KROExtruderBySweep extruder(factory);
            KROPLXJournalList journal;
            KROSweepDef sweep(factory, profile, chain.center, &extruder, &journal);
            const int objects = factory->GetNbObjects();
            EXPECT_EQ(kro_test_support::RaisedError([&] { sweep.Run(); }), "KROGeoOpIntError:GeoOpIntSweepMitre");
            EXPECT_EQ(factory->GetNbObjects(), objects);
            ExpectSquareAndCenterWhole(profile, chain.center);
            EXPECT_EQ(LimitsOf(profile), profileLimits);
            EXPECT_EQ(LimitsOf(chain.center), centerLimits);
          }
}

}  // namespace
