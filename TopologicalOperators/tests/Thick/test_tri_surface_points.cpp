// Tri-surface points in the vertex homotopy: a prism whose corner edge is
// a convex circular arc (sharp against both neighbouring planes), offset
// inwards past the arc's radius. The arc's offset collapses, and the three
// offset planes around it meet where no input vertex goes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KROBody.h"
#include "KROCylinder.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROLoop.h"
#include "KROManThick.h"
#include "KROMathConstants.h"
#include "KROOffSurAtt.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidFixtures.h"
#include "KROSurface.h"
#include "KROhkAnomaly.h"
#include "KROhkContext.h"
#include "KROhkDegenPoint.h"
#include "KROhkDbgPilot.h"
#include "KROhkHomotp.h"
#include "KROhkPoint.h"
#include "KROhkSurfRep.h"
#include "KROhkTestPoints.h"
#include "KROhkUtilAttrib.h"
#include "KROhkVertexRep.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::CatchError;
using kro_fixtures::FactoryScope;

namespace {

// Cross-section (counter-clockwise from +z): (0,0), (30,0), (30,36), the arc
// of centre (24,34) and radius sqrt 40 to (26,40), then (0,40); extruded over
// z in [0,50]. At both ends of the arc its tangent turns left of the
// neighbouring side's: sharp convex edges.
const double kArcRadius = 4.0;
const double kSection[5][2] = {{0, 0}, {30, 0}, {30, 36}, {26, 40}, {0, 40}};
const double kHeight = 50.0;

KROBody* ArcPrism(KROGeoFactory* f) {
  kro_test::Solid s;
  kro_test::StartSolid(f, s);
  const KROMathVector ex(1, 0, 0), ey(0, 1, 0), ez(0, 0, 1);
  KROSurface* bottom = f->CreatePlane(KROMathPoint(0, 0, 0), ex, ey);
  KROSurface* top = f->CreatePlane(KROMathPoint(0, 0, kHeight), ex, ey);
  const double a0 = 0.0, a1 = KROPI / 2.0;
  KROSurface* arc = f->CreateCylinder(KROMathAxis(KROMathPoint(26, 36, 0)), kArcRadius, 0.0, kHeight, a0, a1);
  std::vector<KROSurface*> surfaces = {bottom, top};
  for (int k = 0; k < 5; ++k) {
    if (k == 2) {
      surfaces.push_back(arc);
      continue;
    }
    const double* p = kSection[k];
    const double* q = kSection[(k + 1) % 5];
    const KROMathVector along(q[0] - p[0], q[1] - p[1], 0.0);
    surfaces.push_back(f->CreatePlane(KROMathPoint(p[0], p[1], 0), along * (1.0 / along.Norm()), ez));
  }
  std::vector<KROLoop*> loops;
  for (KROSurface* surface : surfaces) {
    KROFace* face = s.body->CreateFace();
    face->SetSurface(surface, 1);
    s.faces.push_back(face);
    loops.push_back(s.body->CreateLoop(1));
    face->AddDomain(loops.back());
  }
  std::vector<KROMathPoint> corners;
  for (double z : {0.0, kHeight})
    for (const double* p : kSection) corners.push_back(KROMathPoint(p[0], p[1], z));
  for (size_t i = 0; i < corners.size(); ++i) s.vertices.push_back(kro_test::NewVertex(f, s.body));
  for (int i = 0; i < 15; ++i) s.edges.push_back(s.body->CreateEdge());
  auto at = [&](KROSurface* surface, int corner) {
    KROSurParam p;
    surface->GetParamOfPoint(corners[static_cast<size_t>(corner)], p);
    return p;
  };
  auto line = [&](KROSurface* surface, int from, int to) {
    return static_cast<KROPCurve*>(f->CreatePLine(at(surface, from), at(surface, to), surface));
  };
  auto cap = [&](KROSurface* plane, int k) {
    const int z = plane == top ? 5 : 0;
    if (k != 2) return line(plane, z + k, z + (k + 1) % 5);
    const KROSurParam o = at(plane, z);  // the plane's parameters are x and y from its origin
    return static_cast<KROPCurve*>(
        f->CreatePCircle(kArcRadius, KROSurParam(o.GetU() + 26, o.GetV() + 36), a0, a1, plane));
  };
  // Edges: B0..B4 on the bottom, T0..T4 on the top, L0..L4 upwards from
  // corner k. Side face k (face 2 + k) runs Bk, L(k+1), Tk backwards, Lk
  // backwards.
  std::vector<kro_test::EdgeRow> rows;
  std::vector<kro_test::EdgeUseRow> uses;
  for (int k = 0; k < 5; ++k) {
    KROSurface* side = surfaces[static_cast<size_t>(2 + k)];
    rows.push_back({k, (k + 1) % 5, {cap(bottom, k), line(side, k, (k + 1) % 5)}});
  }
  for (int k = 0; k < 5; ++k) {
    KROSurface* side = surfaces[static_cast<size_t>(2 + k)];
    rows.push_back({5 + k, 5 + (k + 1) % 5, {cap(top, k), line(side, 5 + k, 5 + (k + 1) % 5)}});
  }
  for (int k = 0; k < 5; ++k) {
    KROSurface* before = surfaces[static_cast<size_t>(2 + (k + 4) % 5)];
    KROSurface* after = surfaces[static_cast<size_t>(2 + k)];
    rows.push_back({k, 5 + k, {line(before, k, 5 + k), line(after, k, 5 + k)}});
  }
  for (int k = 0; k < 5; ++k) {
    uses.push_back({0, k, 1, rows[static_cast<size_t>(k)].pcurves[0]});
    uses.push_back({1, 5 + k, 1, rows[static_cast<size_t>(5 + k)].pcurves[0]});
    const int face = 2 + k;
    uses.push_back({face, k, 1, rows[static_cast<size_t>(k)].pcurves[1]});
    uses.push_back({face, 10 + (k + 1) % 5, 1, rows[static_cast<size_t>(10 + (k + 1) % 5)].pcurves[0]});
    uses.push_back({face, 5 + k, -1, rows[static_cast<size_t>(5 + k)].pcurves[1]});
    uses.push_back({face, 10 + k, -1, rows[static_cast<size_t>(10 + k)].pcurves[1]});
  }
  kro_test::BindRows(f, s, loops, rows, uses, {1, -1, -1, -1, -1, -1, -1});
  s.body->Completed(1, "KROTestArcPrism");
  return s.body;
}

// The vertex homotopy of the prism, every face offset by d (outward
// normal), the arc's offset allowed to degenerate.
struct PrismRun : kro_fixtures::OffsetFacesRun {
  explicit PrismRun(double d) : OffsetFacesRun(ArcPrism, d) {}
  KROhkSurfRep* ArcRep() {
    for (KROFace* face : kro_fixtures::FacesOf(body)) {
      KROOffSurAtt* att = KROOffSurAtt::Find(&context, face->GetSurface());
      if (att && dynamic_cast<KROCylinder*>(face->GetSurface()))
        if (att->GetNbSurfReps() > 0) return att->GetSurfRepAt(0);
    }
    return nullptr;
  }
};

TEST(TriSurfacePoints, FixtureIsAValidSolid) {
  FactoryScope f;
  KROBody* body = ArcPrism(f);
  kro_fixtures::ExpectValid(body);
  kro_fixtures::ExpectNormalsAwayFrom(body, KROMathPoint(15, 20, 25));
}

template <class T>
std::vector<T*> All(KROhkContext& context, KROhkContext::Chain chain, T* (*cast)(KROhkAlgoElt*)) {
  std::vector<T*> out;
  KROhkChainMaster* c = context.GetChain(chain);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(c, nullptr); e; e = KROhkAlgoElt::Next(c, e))
    if (T* t = cast(e)) out.push_back(t);
  return out;
}

bool Holds(const std::vector<KROMathPoint>& points, const KROMathPoint& p, double tol) {
  for (const KROMathPoint& q : points)
    if (q.DistanceTo(p) <= tol) return true;
  return false;
}

// The images of the prism's corners by an inward offset d (d > 0), away
// from the arc: the corners of the box [d, 30 - d] x [d, 40 - d] x [d, 50 - d]
// that do not stand at the arc's corner.
std::vector<KROMathPoint> PlaneCorners(double d) {
  std::vector<KROMathPoint> corners;
  for (double z : {d, kHeight - d})
    for (const KROMathPoint& p : {KROMathPoint(d, d, z), KROMathPoint(30 - d, d, z), KROMathPoint(d, 40 - d, z)})
      corners.push_back(p);
  return corners;
}

// Inwards by 7, past the arc's radius 4: the arc's offset collapses (its
// rep Degener, an anomaly triggering tri-surface points, level 2), and its
// neighbours are the offsets of the planes x = 30, y = 40 and of both caps.
// Of the four triples of neighbours, the two with both side planes meet at
// (23, 33, 7) and (23, 33, 43), where the offset box keeps its corner
// although no input vertex goes there; each becomes a Final sharp
// tri-point without father, in a final vertex rep of its own point, and
// joins a degenerate tri-surface point at that place. The other corners
// of the offset box come from the plane corners' homotopy.
TEST(TriSurfacePoints, PlanesMeetWhereTheArcCollapsed) {
  const double d = 7.0;
  PrismRun run(-d);
  KROhkSurfRep* arc = run.ArcRep();
  ASSERT_NE(arc, nullptr);
  arc->SetDegeneracyAllowed(1);
  KROhkHomotp homotopy(&run.driver, run.body->GetDomain(1), nullptr);
  homotopy.Init();
  CapturedStreams quiet;
  const kro_fixtures::CaughtError e = CatchError([&] { homotopy.Run(); });
  quiet.End();
  ASSERT_FALSE(e.raised) << e.className << " " << e.key << " " << e.number;
  const double res = run.context.GetTolerance();
  EXPECT_EQ(arc->GetStatus(), KROhkSurfRep::Degener);
  KROhkDegenSurfAnomaly* anomaly = KROhkDegenSurfAnomaly::Of(arc);
  ASSERT_NE(anomaly, nullptr);
  EXPECT_EQ(anomaly->IsTriSurfTrigger(), 1);
  // The neighbours: four offset planes, x = 23, y = 33, z = 7 and z = 43;
  // three hold each meeting point, the two side planes both.
  const std::vector<KROhkSurfRep*>& neighbours = anomaly->GetNeighbourSReps();
  ASSERT_EQ(neighbours.size(), 4u);
  auto holds = [](KROSurface* s, const KROMathPoint& m) {
    KROSurParam p;
    s->GetParamOfPoint(m, p);
    return s->EvalPoint(p).DistanceTo(m) <= 1e-9;
  };
  int low = 0, high = 0, both = 0;
  for (KROhkSurfRep* r : neighbours) {
    ASSERT_NE(r->GetImage(), nullptr);
    const bool l = holds(r->GetImage(), KROMathPoint(23, 33, 7)), h = holds(r->GetImage(), KROMathPoint(23, 33, 43));
    low += l;
    high += h;
    both += l && h;
  }
  EXPECT_EQ(low, 3);
  EXPECT_EQ(high, 3);
  EXPECT_EQ(both, 2);
  EXPECT_EQ(KROhkAlgoElt::GetNbElements(run.context.GetChain(KROhkContext::TriSurPt)), 4);
  std::vector<KROhkPoint*> tri;
  for (KROhkTriSurPtOp* op : All(run.context, KROhkContext::TriSurPt, KROhkTriSurPtOp::Cast)) {
    EXPECT_EQ(op->GetTriggerAnomalies(), std::vector<KROhkAnomaly*>{anomaly});
    for (int i = 0; i < op->GetNbIntersectionPoints(); ++i) tri.push_back(op->GetIntersectionPoint(i));
  }
  ASSERT_EQ(tri.size(), 2u);
  EXPECT_EQ(anomaly->GetTriSurPts(), tri);
  const KROMathPoint meeting[2] = {KROMathPoint(30 - d, 40 - d, d), KROMathPoint(30 - d, 40 - d, kHeight - d)};
  std::vector<KROMathPoint> finals;
  for (KROhkVertexRep* v : kro_fixtures::FinalVReps(run.context)) finals.push_back(v->GetBarycenter(true));
  for (const KROMathPoint& m : meeting) {
    KROhkPoint* t = nullptr;
    for (KROhkPoint* p : tri)
      if (p->GetSurface(0)->EvalPoint(p->GetSurParam(0)).DistanceTo(m) <= 1e-9) t = p;
    ASSERT_NE(t, nullptr) << m.GetX() << " " << m.GetY() << " " << m.GetZ();
    for (int k = 1; k < 3; ++k) EXPECT_LE(t->GetSurface(k)->EvalPoint(t->GetSurParam(k)).DistanceTo(m), 1e-9);
    EXPECT_EQ(t->GetStatus(), KROhkPoint::Final);
    EXPECT_EQ(t->GetFatherTpt(), nullptr);
    ASSERT_NE(t->GetVertexRep(), nullptr);
    EXPECT_LE(t->GetVertexRep()->GetBarycenter(true).DistanceTo(m), res);
    ASSERT_NE(t->GetDegenPt(), nullptr);
    EXPECT_LE(t->GetDegenPt()->GetPointXYZ().DistanceTo(m), res);
    EXPECT_TRUE(Holds(finals, m, res));
  }
  for (const KROMathPoint& c : PlaneCorners(d)) EXPECT_TRUE(Holds(finals, c, res)) << c.GetX() << " " << c.GetY();
}

// Inwards by 2 (short of the radius 4) and outwards by 2, the arc's
// offset is a cylinder of radius 2 or 6: no anomaly, no tri-surface
// operator, and the final reps at the arc's corners stand on the offset
// arc, at (28, 36, z) and (26, 38, z) inwards.
TEST(TriSurfacePoints, NoneWhileTheArcKeepsItsOffset) {
  for (double d : {-2.0, 2.0}) {
    PrismRun run(d);
    KROhkHomotp homotopy(&run.driver, run.body->GetDomain(1), nullptr);
    homotopy.Init();
    CapturedStreams quiet;
    const kro_fixtures::CaughtError e = CatchError([&] { homotopy.Run(); });
    quiet.End();
    ASSERT_FALSE(e.raised) << d << " " << e.className << " " << e.key << " " << e.number;
    EXPECT_EQ(KROhkAlgoElt::GetNbElements(run.context.GetChain(KROhkContext::Anomaly)), 0) << d;
    EXPECT_EQ(KROhkAlgoElt::GetNbElements(run.context.GetChain(KROhkContext::TriSurPt)), 0) << d;
    EXPECT_NE(run.ArcRep()->GetImage(), nullptr) << d;
    const double res = run.context.GetTolerance();
    std::vector<KROMathPoint> finals;
    for (KROhkVertexRep* v : kro_fixtures::FinalVReps(run.context)) finals.push_back(v->GetBarycenter(true));
    EXPECT_EQ(finals.size(), 10u) << d;
    for (double z : {-d, kHeight + d}) {
      EXPECT_TRUE(Holds(finals, KROMathPoint(30 + d, 36, z), res)) << d;
      EXPECT_TRUE(Holds(finals, KROMathPoint(26, 40 + d, z), res)) << d;
      EXPECT_TRUE(Holds(finals, KROMathPoint(-d, -d, z), res)) << d;
    }
  }
}

}  // namespace
