// Thick points (trees, vertex reps, searches, limits of a homotopy), the
// confusion groups of close points and the gathering of accumulation
// points, and the run look-ups of the thickness helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KROBody.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMathConstants.h"
#include "KROMathPlane.h"
#include "KROOffSurAtt.h"
#include "KROPCurve.h"
#include "KROPlane.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidFixtures.h"
#include "KROSurface.h"
#include "KROVertex.h"
#include "KROhkAccuPt.h"
#include "KROhkAnomaly.h"
#include "KROhkContext.h"
#include "KROhkDegenPoint.h"
#include "KROhkDbgPilot.h"
#include "KROhkPoint.h"
#include "KROhkPtConfusion.h"
#include "KROhkSurfRep.h"
#include "KROhkTestPoints.h"
#include "KROhkUtilAttrib.h"
#include "KROhkUtilOffset.h"
#include "KROhkUtilRun.h"
#include "KROhkVertexRep.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::CatchError;
using kro_fixtures::FactoryScope;
using kro_fixtures::StillPoint;

namespace {

KROFace* LateralFace(KROBody* cyl) {
  for (KROFace* f : kro_fixtures::FacesOf(cyl))
    if (!f->GetSurface()->IsATypeOf(KROTypePlane)) return f;
  return nullptr;
}

using kro_fixtures::Box;
using kro_fixtures::Cylinder;
using kro_fixtures::ThickRun;

// Three sons attached one after the other: the last is the first son and
// the walk visits it, then the older ones, then their descendants in
// pre-order; a copy is a son one level down whose initial ancestor is the
// root; a chain of 59 levels is refused.
TEST(ThickPoint, TreesAndInitialAncestors) {
  ThickRun run(Box);
  StillPoint* root = new StillPoint(&run.context, 2);
  root->SetStatus(KROhkPoint::Initial);
  StillPoint* a = new StillPoint(&run.context, 2, root);
  StillPoint* b = new StillPoint(&run.context, 2, root);
  StillPoint* c = new StillPoint(&run.context, 2, root);
  StillPoint* a1 = new StillPoint(&run.context, 2, a);
  EXPECT_EQ(root->GetFirstSon(), c);
  std::vector<KROhkPoint*> walk;
  for (KROhkPoint* p = KROhkPoint::NextInTree(root, true); p; p = KROhkPoint::NextInTree(p, true)) walk.push_back(p);
  // Within the root's tree only: the walk ends when it climbs back above.
  const std::vector<KROhkPoint*> expected = {c, b, a, a1};
  EXPECT_EQ(walk, expected);
  EXPECT_EQ(a1->GetRunLevel(), 2);
  int16_t clone = 0;
  EXPECT_EQ(KROhkPoint::GetInitialAncestor(a1, &clone), root);
  EXPECT_EQ(clone, 0);
  EXPECT_EQ(KROhkPoint::GetInitialAncestor(root, &clone), root);
  EXPECT_EQ(clone, 1);
  StillPoint* copy = new StillPoint(*root);
  EXPECT_EQ(copy->GetRunLevel(), 1);
  EXPECT_EQ(copy->GetStatus(), KROhkPoint::Initial);
  EXPECT_EQ(KROhkPoint::GetInitialAncestor(copy), root);
  // Unhooking b keeps the walk on a and c.
  b->UnsetFather(false);
  walk.clear();
  for (KROhkPoint* p = KROhkPoint::NextInTree(root, true); p; p = KROhkPoint::NextInTree(p, true)) walk.push_back(p);
  EXPECT_EQ(walk, (std::vector<KROhkPoint*>{copy, c, a, a1}));
  // A root that is not Initial has no initial ancestor.
  StillPoint* other = new StillPoint(&run.context, 1);
  EXPECT_EQ(KROhkPoint::GetInitialAncestor(new StillPoint(&run.context, 1, other)), nullptr);

  KROhkPoint* deep = root;
  for (int level = 1; level <= KROhkPoint::MaxRunLevel; ++level) deep = new StillPoint(&run.context, 1, deep);
  EXPECT_EQ(deep->GetRunLevel(), KROhkPoint::MaxRunLevel);
  CapturedStreams quiet;
  EXPECT_EQ(CatchError([&] { new StillPoint(&run.context, 1, deep); }).key, "TopOpIntShell");
  EXPECT_EQ(CatchError([&] { new StillPoint(&run.context, 0); }).key, "TopOpIntShell");
  quiet.End();
  EXPECT_EQ(deep->GetFirstSon(), nullptr);
}

// Vertex reps own their thick points: list heads, removal, the record on
// the vertex and the ancestors.
TEST(ThickPoint, VertexRepLists) {
  ThickRun run(Box);
  KROVertex* v = static_cast<KROVertex*>(kro_fixtures::CellsOf(run.body, 0)[0]);
  KROhkVertexRep* rep = new KROhkVertexRep(&run.context, v, 0);
  EXPECT_EQ(KROhkVertexRep::GetInitVRep(&run.context, v), rep);
  EXPECT_EQ(KROhkVertexRep::GetCurVRep(&run.context, v), rep);
  StillPoint* p = new StillPoint(&run.context, 3, nullptr, rep);
  p->SetStatus(KROhkPoint::Initial);
  StillPoint* q = new StillPoint(&run.context, 3, nullptr, rep);
  EXPECT_EQ(rep->GetFirstThkPoint(), q);
  EXPECT_EQ(KROhkPoint::NextInVRep(nullptr, rep), q);
  EXPECT_EQ(KROhkPoint::NextInVRep(q, rep), p);
  EXPECT_EQ(rep->CountThkPoints(), 2);
  q->RemoveFromVRep();
  EXPECT_EQ(rep->GetFirstThkPoint(), p);
  EXPECT_EQ(rep->CountThkPoints(), 1);
  delete q;
  KROhkVertexRep* final = new KROhkVertexRep(&run.context, nullptr, 1);
  StillPoint* son = new StillPoint(&run.context, 3, p, final);
  EXPECT_EQ(final->GetAncestors(), std::vector<KROhkVertexRep*>{rep});
  final->SetVertex(v);
  EXPECT_EQ(KROhkVertexRep::GetInitVRep(&run.context, v), rep);
  EXPECT_EQ(KROhkVertexRep::GetCurVRep(&run.context, v), final);
  (void)son;
  const int32_t before = KROhkAlgoElt::GetNbElements(run.context.GetChain(KROhkContext::Tp));
  delete final;
  EXPECT_EQ(KROhkAlgoElt::GetNbElements(run.context.GetChain(KROhkContext::Tp)), before - 1);
}

// The first point whose accumulation points are among the given ones:
// with atLeast a point with a null one is passed over and one of more
// surfaces accepted; points of fewer surfaces are passed over (a later
// one still answers).
TEST(ThickPoint, FindByAccuPts) {
  ThickRun run(Box);
  KROOffSurAtt* att = new KROOffSurAtt(&run.context, kro_fixtures::FacesOf(run.body)[0]->GetSurface());
  KROhkSurfRep* rep = att->GetSurfRep(0.0, 1);
  KROhkAccuPt* a = new KROhkAccuPt(&run.context, rep, 1);
  KROhkAccuPt* b = new KROhkAccuPt(&run.context, rep, 1);
  KROhkAccuPt* c = new KROhkAccuPt(&run.context, rep, 1);
  KROhkAccuPt* const given[] = {a, b};
  // Oldest first: a point of three surfaces on a, b, a; one of two with a
  // null; one of two on a, c.
  StillPoint* three = new StillPoint(&run.context, 3);
  three->SetAccuPtBackRef(0, a);
  three->SetAccuPtBackRef(1, b);
  three->SetAccuPtBackRef(2, a);
  StillPoint* withNull = new StillPoint(&run.context, 2);
  withNull->SetAccuPtBackRef(0, a);
  StillPoint* foreign = new StillPoint(&run.context, 2);
  foreign->SetAccuPtBackRef(0, a);
  foreign->SetAccuPtBackRef(1, c);
  EXPECT_EQ(KROhkPoint::FindByAccuPts(&run.context, 2, given, true, nullptr), three);
  // Without atLeast: exactly two surfaces, set ones up to the first null.
  EXPECT_EQ(KROhkPoint::FindByAccuPts(&run.context, 2, given, false, nullptr), withNull);
  // A newer point of one surface does not end the search.
  StillPoint* single = new StillPoint(&run.context, 1);
  single->SetAccuPtBackRef(0, c);
  EXPECT_EQ(KROhkPoint::FindByAccuPts(&run.context, 2, given, true, nullptr), three);
  KROhkAccuPt* const onlyC[] = {c};
  EXPECT_EQ(KROhkPoint::FindByAccuPts(&run.context, 1, onlyC, false, nullptr), single);
  EXPECT_EQ(a->GetNbThkPoints(), 4);
  // A point that goes leaves its accumulation points.
  delete foreign;
  EXPECT_EQ(c->GetNbThkPoints(), 1);
  EXPECT_EQ(a->GetNbThkPoints(), 3);
}

// Update: done offsets all zero leave the point as it is, Final; a done
// offset moves the surface to its offset surface (parameters kept);
// without one the point is Degener; handled, a surface past its collapse
// records the point on a degenerate offset point where its offset stands,
// a regular one records nothing; the rep of the collapsing offset gets its
// anomaly.
TEST(ThickPoint, UpdateOntoOffsetSurfaces) {
  ThickRun run(Box);
  KROFace* face = kro_fixtures::FacesOf(run.body)[0];
  KROSurface* plane = face->GetSurface();
  StillPoint* p = new StillPoint(&run.context, 1);
  const KROSurParam uv(1.5, 2.5, plane);
  p->SetSurface(0, plane, uv, 0.0);
  p->Update(1);
  EXPECT_EQ(p->GetStatus(), KROhkPoint::Final);
  EXPECT_EQ(p->GetSurface(0), plane);

  KROOffSurAtt* att = new KROOffSurAtt(&run.context, plane);
  KROhkSurfRep* rep = att->GetSurfRep(2.0, 1);
  rep->ExtendUVBox(KROSurLimits(0, 5, 0, 5, plane));
  att->UpdateSurfRep(rep);
  ASSERT_NE(rep->GetImage(), nullptr);
  p->SetSurface(0, plane, uv, 2.0);
  p->SetOffsetDegenState(0, 1);
  p->Update(1);
  EXPECT_EQ(p->GetStatus(), KROhkPoint::Final);
  EXPECT_EQ(p->GetSurface(0), rep->GetImage());
  EXPECT_EQ(p->GetDoneOffset(0), 0.0);
  EXPECT_EQ(p->GetOffsetDegenState(0), 0);
  const KROMathPoint moved = rep->GetImage()->EvalPoint(p->GetSurParam(0));
  EXPECT_NEAR(moved.DistanceTo(plane->EvalPoint(uv)), 2.0, 1e-12);

  p->SetSurface(0, plane, uv, 3.0);
  p->Update(0);
  EXPECT_EQ(p->GetStatus(), KROhkPoint::Degener);
  p->Update(1);
  EXPECT_EQ(p->GetStatus(), KROhkPoint::Degener);
  EXPECT_EQ(p->GetDegenPt(), nullptr);
  KROhkSurfRep* past = att->GetSurfRep(3.0, 1);
  p->SetOffsetDegenState(0, 2);
  p->Update(1);
  ASSERT_NE(p->GetDegenPt(), nullptr);
  // The collapsing surface's rep gets its anomaly, which triggers.
  ASSERT_NE(KROhkDegenSurfAnomaly::Of(past), nullptr);
  EXPECT_EQ(KROhkDegenSurfAnomaly::Of(past)->IsTriSurfTrigger(), 1);
  const KROMathPoint expected = plane->EvalPoint(uv) + KROMathVector(plane->EvalNormal(uv)) * 3.0;
  EXPECT_LE(p->GetDegenPt()->GetPointXYZ().DistanceTo(expected), run.context.GetTolerance());
}

// Limits of a homotopy on the cylinder (closed in u): the half period on
// the point's side of the mid-value; at the mid-value the faces of the
// vertex decide, and without a vertex the computation fails. Stored
// limits come first.
TEST(ThickPoint, HomotopyLimitsOnAClosedSurface) {
  ThickRun run(Cylinder);
  KROSurface* s = LateralFace(run.body)->GetSurface();
  new KROOffSurAtt(&run.context, s);
  KROSurLimits l;
  s->GetLimits(l);
  const double m = 0.5 * (l.GetUMin() + l.GetUMax());
  struct Case {
    double u;
    int16_t ok;
    double low, high;
  } cases[] = {{m + 1.0, 1, m, l.GetUMax()}, {m - 1.0, 1, l.GetUMin(), m}, {m, 0, 0, 0}};
  for (const Case& c : cases) {
    StillPoint* p = new StillPoint(&run.context, 1);
    p->SetSurface(0, s, KROSurParam(c.u, 3.0, s), 0.0);
    KROSurLimits out;
    EXPECT_EQ(p->GetHomotopyLimits(0, out, true), 0);
    EXPECT_EQ(p->GetHomotopyLimits(0, out, false), c.ok) << c.u;
    if (!c.ok) continue;
    EXPECT_NEAR(out.GetUMin(), c.low, 1e-12);
    EXPECT_NEAR(out.GetUMax(), c.high, 1e-12);
    EXPECT_NEAR(out.GetVMin(), l.GetVMin(), 1e-12);
    ASSERT_NE(p->GetLimits(0), nullptr);
    EXPECT_EQ(p->GetHomotopyLimits(0, out, true), 1);
  }
}

// The spread of a thick point: the offset images of its surfaces' points.
TEST(ThickPoint, CheckDiameter) {
  ThickRun run(Box);
  std::vector<KROSurface*> planes;
  for (KROFace* f : kro_fixtures::FacesOf(run.body)) planes.push_back(f->GetSurface());
  // Two planes through the corner (10, 20, 30)... any two faces sharing
  // the edge x = 10, y = 20 with the corner as parameter.
  KROSurface *px = nullptr, *py = nullptr;
  for (KROSurface* s : planes) {
    const KROMathPlane m = static_cast<KROPlane*>(s)->GetMathPlane();
    if (std::fabs(m.GetSignedDistance(KROMathPoint(10, 0, 0))) < 1e-12 &&
        std::fabs(KROMathVector(m.GetNormal()).GetX()) > 0.5)
      px = s;
    if (std::fabs(m.GetSignedDistance(KROMathPoint(0, 20, 0))) < 1e-12 &&
        std::fabs(KROMathVector(m.GetNormal()).GetY()) > 0.5)
      py = s;
  }
  ASSERT_TRUE(px && py);
  const KROMathPoint corner(10, 20, 30);
  KROSurParam ux, uy;
  px->GetParamOfPoint(corner, ux);
  py->GetParamOfPoint(corner, uy);
  StillPoint* p = new StillPoint(&run.context, 2);
  p->SetSurface(0, px, ux, 0.0);
  p->SetSurface(1, py, uy, 0.0);
  KROMathPoint centre;
  double diameter = -1;
  EXPECT_EQ(p->CheckDiameter(&centre, &diameter), 1);
  EXPECT_NEAR(centre.DistanceTo(corner), 0.0, 1e-12);
  EXPECT_NEAR(diameter, 0.0, 1e-12);
  p->SetSurface(0, px, ux, 1.0);
  CapturedStreams quiet;
  EXPECT_EQ(p->CheckDiameter(&centre, &diameter), 0);
  quiet.End();
  EXPECT_NEAR(diameter, 1.0, 1e-12);
  EXPECT_NE(quiet.err.find("-> diameter = "), std::string::npos);
}

// ---- confusion groups

struct Line {
  std::vector<double> x;
  std::vector<std::pair<int, int>> forced, forbidden;
};
void LineCoord(void* data, int i, double* c) { c[0] = static_cast<Line*>(data)->x[static_cast<size_t>(i - 1)]; }
int8_t Forced(void* data, int i, int j) {
  for (const auto& p : static_cast<Line*>(data)->forced)
    if ((p.first == i && p.second == j) || (p.first == j && p.second == i)) return 1;
  return 0;
}
int8_t Allowed(void* data, int i, int j) {
  for (const auto& p : static_cast<Line*>(data)->forbidden)
    if ((p.first == i && p.second == j) || (p.first == j && p.second == i)) return 0;
  return 1;
}

TEST(PointConfusion, GroupsAreCliquesCutAtTheirLongestLinks) {
  const struct {
    Line line;
    std::vector<int> groups;
  } cases[] = {
      {{{0, 0.7, 1.6}, {}, {}}, {2, 1, 2, 1, 3}},
      {{{0, 0.8, 1.6}, {}, {}}, {1, 1, 1, 2, 1, 3}},
      // A forced link is never cut, however long: 1 and 2 stay together
      // and the short link (1, 3) goes.
      {{{0, 2.5, 0.5}, {{1, 2}}, {}}, {2, 1, 2, 1, 3}},
      // A forbidden pair stays apart however close.
      {{{0, 0.1}, {}, {{1, 2}}}, {1, 1, 1, 2}},
      {{{5}, {}, {}}, {1, 1}},
      {{{0, 0.1, 0.2, 0.3}, {}, {}}, {4, 1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    Line line = c.line;
    std::vector<int> groups;
    double distance = -1;
    FindPtConfusions(1.0, 1, static_cast<int>(line.x.size()), &line, LineCoord, Allowed, Forced, groups, &distance);
    EXPECT_EQ(groups, c.groups);
    if (c.groups.size() == line.x.size() + 1) {
      EXPECT_EQ(distance, 1e10);
    }
  }
}

// ---- gathering on a surface rep

// On the cylinder's zero-offset rep, points at u = low and u = high (one
// 3D point seen from both sides of the seam) stay two points in one ring;
// two points close in both become one; a second gathering without new
// points merges nothing.
TEST(SurfRepGather, SeamTwinsAndMerges) {
  ThickRun run(Cylinder);
  KROSurface* s = LateralFace(run.body)->GetSurface();
  KROOffSurAtt* att = new KROOffSurAtt(&run.context, s);
  KROhkSurfRep* rep = att->GetSurfRep(0.0, 1);
  KROSurLimits l;
  s->GetMaxLimits(l);
  EXPECT_NEAR(l.GetUMax() - l.GetUMin(), 10 * M_PI, 1e-9);
  const double r = run.context.GetTolerance();
  std::vector<StillPoint*> points;
  const double us[] = {l.GetUMin(), l.GetUMax(), l.GetUMin() + 4, l.GetUMin() + 4 + r / 4};
  for (double u : us) {
    StillPoint* p = new StillPoint(&run.context, 1);
    p->SetSurface(0, s, KROSurParam(u, 3.0, s), 0.0);
    p->RecordOffSurParam(0);
    points.push_back(p);
  }
  EXPECT_EQ(rep->GetNbAccuPts(), 4);
  EXPECT_EQ(points[0]->GetAccuPt(0)->IsOnBorder(KROhkAccuPt::UMin), 1);
  EXPECT_EQ(points[1]->GetAccuPt(0)->IsOnBorder(KROhkAccuPt::UMax), 1);
  EXPECT_EQ(rep->GatherCoincidentThkPoints(run.context.GetPilot().GetHomTptMaxDiam() * r), 1);
  ASSERT_EQ(rep->GetNbAccuPts(), 3);
  KROhkAccuPt* low = points[0]->GetAccuPt(0);
  KROhkAccuPt* high = points[1]->GetAccuPt(0);
  EXPECT_NE(low, high);
  EXPECT_EQ(low->GetNextTwin(), high);
  EXPECT_EQ(high->GetNextTwin(), low);
  EXPECT_EQ(points[2]->GetAccuPt(0), points[3]->GetAccuPt(0));
  EXPECT_NEAR(points[2]->GetAccuPt(0)->GetSurParam().GetU(), l.GetUMin() + 4 + r / 8, 1e-12);
  EXPECT_EQ(rep->GatherCoincidentThkPoints(r), 0);
  // Recording a point again adds nothing.
  EXPECT_EQ(rep->AppendThkPoint(points[0], 0, 1), 3);
}

// ---- run look-ups

TEST(UtilRun, OffsetAttributesAndPlanes) {
  ThickRun run(Box);
  KROSurface* plane = kro_fixtures::FacesOf(run.body)[0]->GetSurface();
  EXPECT_EQ(KROhkUtilRun::GetOffSurAtt(&run.context, plane, 0), nullptr);
  CapturedStreams quiet;
  EXPECT_EQ(CatchError([&] { KROhkUtilRun::GetOffSurAtt(&run.context, plane, 1); }).key, "TopOpIntShell");
  quiet.End();
  KROOffSurAtt* att = new KROOffSurAtt(&run.context, plane);
  KROhkSurfRep* rep = att->GetSurfRep(1.0, 1);
  rep->ExtendUVBox(KROSurLimits(0, 5, 0, 5, plane));
  att->UpdateSurfRep(rep);
  EXPECT_EQ(KROhkUtilRun::GetOffSurAtt(&run.context, plane, 1), att);
  EXPECT_EQ(KROhkUtilRun::GetOffSurAtt(&run.context, rep->GetImage(), 1), att);

  const KROMathPlane m = static_cast<KROPlane*>(plane)->GetMathPlane();
  // The same plane moved within itself and with its normal turned over.
  const KROMathPlane same(m.GetOrigin() + KROMathVector(m.GetFirstDirection()) * 7.0, -KROMathVector(m.GetNormal()));
  EXPECT_EQ(KROhkUtilRun::FindOffsetPlane(&run.context, same, KROOffSurAtt::ForInput), plane);
  EXPECT_EQ(KROhkUtilRun::FindOffsetPlane(&run.context, same, KROOffSurAtt::ForHomotopy), nullptr);
  const KROMathPlane shifted(m.GetOrigin() + KROMathVector(m.GetNormal()) * 0.1, KROMathVector(m.GetNormal()));
  EXPECT_EQ(KROhkUtilRun::FindOffsetPlane(&run.context, shifted, KROOffSurAtt::ForInput), nullptr);

  // Thick points newest first.
  StillPoint* p1 = new StillPoint(&run.context, 1);
  StillPoint* p2 = new StillPoint(&run.context, 1);
  KROhkPoint* last = nullptr;
  EXPECT_EQ(KROhkUtilScanAllTpts(&run.context, &last), p2);
  EXPECT_EQ(KROhkUtilScanAllTpts(&run.context, &last), p1);
  EXPECT_EQ(KROhkUtilScanAllTpts(&run.context, &last), nullptr);
}

bool StopAlways(KROFace*, void*) { return true; }

TEST(UtilRun, CopyInitialFacesNeedsAttributes) {
  ThickRun run(Box);
  KROhkUtilRun::CopyInitialFaces(run.body, &run.context, StopAlways);
  EXPECT_EQ(KROhkAlgoElt::GetNbElements(run.context.GetChain(KROhkContext::SRep)), 0);
  CapturedStreams quiet;
  EXPECT_EQ(CatchError([&] { KROhkUtilRun::CopyInitialFaces(run.body, &run.context); }).key, "TopOpIntShell");
  for (KROFace* f : kro_fixtures::FacesOf(run.body)) new KROOffSurAtt(&run.context, f->GetSurface());
  // No face is untouched: none is copied, no surface rep is made.
  const auto e = CatchError([&] { KROhkUtilRun::CopyInitialFaces(run.body, &run.context); });
  quiet.End();
  EXPECT_FALSE(e.raised) << e.key;
  EXPECT_EQ(KROhkAlgoElt::GetNbElements(run.context.GetChain(KROhkContext::SRep)), 0);
}

// At the seam of the cylinder: the twin on the pcurve's side of the seam
// is taken; far from every twin, a new point joins the ring.
TEST(UtilRun, EndAccumulationPointOnTheSeam) {
  ThickRun run(Cylinder);
  KROFace* face = LateralFace(run.body);
  KROSurface* s = face->GetSurface();
  KROOffSurAtt* att = new KROOffSurAtt(&run.context, s);
  KROhkSurfRep* rep = att->GetSurfRep(0.0, 1);
  KROSurLimits l;
  s->GetMaxLimits(l);
  KROEdge* seam = nullptr;
  for (KROCell* c : kro_fixtures::CellsOf(run.body, 1)) {
    KROEdge* e = static_cast<KROEdge*>(c);
    KROListPtr<KROPCurve> pcs;
    // The seam: its two pcurves lie a period apart.
    if (e->GetCurve()->GetPCurvesOn(s, pcs) == 2 &&
        std::fabs(pcs[1]->EvalSurParam(0.5).GetU() - pcs[2]->EvalSurParam(0.5).GetU()) > 1)
      seam = e;
  }
  ASSERT_NE(seam, nullptr);
  KROListPtr<KROPCurve> pcs;
  seam->GetCurve()->GetPCurvesOn(s, pcs);
  KROPointOnEdgeCurve *start = nullptr, *end = nullptr;
  seam->GetVerticesPointsOnEdgeCurve(&start, &end);
  ASSERT_NE(start, nullptr);
  KROCrvParam t;
  const double v = start->GetParamOnCurve(pcs[1], t) ? pcs[1]->EvalSurParam(t).GetV() : 0.0;

  KROhkAccuPt* alone = new KROhkAccuPt(&run.context, rep, 1);
  alone->SetSurParam(KROSurParam(l.GetUMin(), v, s));
  EXPECT_EQ(KROhkUtilRun::OptimizeEndAccuptIfNeeded(alone, start, pcs[1]), alone);

  KROhkAccuPt* low = alone;
  KROhkAccuPt* high = new KROhkAccuPt(&run.context, rep, 1);
  high->SetSurParam(KROSurParam(l.GetUMax(), v, s));
  low->MergeWithChain(high);
  std::vector<KROhkAccuPt*> chosen;
  for (int k = 1; k <= 2; ++k) {
    KROCrvParam tk;
    ASSERT_TRUE(start->GetParamOnCurve(pcs[k], tk));
    const double u = pcs[k]->EvalSurParam(tk).GetU();
    KROhkAccuPt* expected = std::fabs(u - l.GetUMin()) < std::fabs(u - l.GetUMax()) ? low : high;
    EXPECT_EQ(KROhkUtilRun::OptimizeEndAccuptIfNeeded(low, start, pcs[k]), expected);
    EXPECT_EQ(KROhkUtilRun::OptimizeEndAccuptIfNeeded(high, start, pcs[k]), expected);
    chosen.push_back(expected);
  }
  // One pcurve on each side of the seam.
  EXPECT_NE(chosen[0], chosen[1]);
  // Both twins moved up by 2: the end needs a point of its own.
  low->SetSurParam(KROSurParam(l.GetUMin(), v + 2, s));
  high->SetSurParam(KROSurParam(l.GetUMax(), v + 2, s));
  KROhkAccuPt* created = KROhkUtilRun::OptimizeEndAccuptIfNeeded(low, start, pcs[1]);
  EXPECT_NE(created, low);
  EXPECT_NE(created, high);
  EXPECT_EQ(created->IsTwinOf(low), 1);
  EXPECT_EQ(rep->IndexOfAccuPt(created), 2);
  EXPECT_NEAR(created->GetSurParam().GetV(), v, 1e-9);
}

// The direction of a rep between two vertex reps along an input edge, from
// the single initial ancestor of each end: the edge (0,0,0)-(10,0,0) of the
// box between the reps of its corners, against the edge's own vertices.
TEST(UtilRun, AreInvertedFollowsTheSingleAncestorsOfTheEnds) {
  ThickRun run(Box);
  KROVertex* corner[3] = {nullptr, nullptr, nullptr};
  const KROMathPoint at[3] = {KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(10, 20, 30)};
  for (KROCell* c : kro_fixtures::CellsOf(run.body, 0))
    for (int i = 0; i < 3; ++i)
      if (static_cast<KROVertex*>(c)->GetPoint()->GetMathPoint().DistanceTo(at[i]) < 1e-9)
        corner[i] = static_cast<KROVertex*>(c);
  KROEdge* edge = nullptr;
  for (KROCell* c : kro_fixtures::CellsOf(run.body, 1)) {
    KROVertex* ends[2];
    static_cast<KROEdge*>(c)->GetVertices(&ends[0], &ends[1]);
    if ((ends[0] == corner[0] && ends[1] == corner[1]) || (ends[0] == corner[1] && ends[1] == corner[0]))
      edge = static_cast<KROEdge*>(c);
  }
  ASSERT_NE(edge, nullptr);
  KROVertex* first = nullptr;
  KROVertex* last = nullptr;
  edge->GetVertices(&first, &last);
  const int16_t along = first == corner[0] ? 1 : -1;

  KROhkVertexRep* a = new KROhkVertexRep(&run.context, corner[0], 0);
  KROhkVertexRep* b = new KROhkVertexRep(&run.context, corner[1], 0);
  KROhkVertexRep* c = new KROhkVertexRep(&run.context, corner[2], 0);
  // Final reps: one holding points from a only, one from b only, one from both.
  auto finalRep = [&](std::vector<KROhkVertexRep*> from) {
    KROhkVertexRep* rep = new KROhkVertexRep(&run.context, nullptr, 1);
    for (KROhkVertexRep* initial : from) {
      StillPoint* father = new StillPoint(&run.context, 2, nullptr, initial);
      father->SetStatus(KROhkPoint::Initial);
      new StillPoint(&run.context, 2, father, rep);
    }
    return rep;
  };
  KROhkVertexRep* fromA = finalRep({a});
  KROhkVertexRep* fromB = finalRep({b});
  KROhkVertexRep* mixed = finalRep({a, b});

  struct Case {
    const char* name;
    KROhkVertexRep* start;
    KROhkVertexRep* end;
    const KROEdge* edge;
    int16_t answer;
  };
  const Case cases[] = {
      {"initial reps of the edge's ends", a, b, edge, along},
      {"the same, reversed", b, a, edge, static_cast<int16_t>(-along)},
      {"final reps of single ancestors", fromA, fromB, edge, along},
      {"final rep against its own ancestor's neighbour", fromB, a, edge, static_cast<int16_t>(-along)},
      {"both ends on one vertex", a, fromA, edge, 0},
      {"an end off the edge", a, c, edge, 0},
      {"an end of two ancestors", mixed, b, edge, 0},
      {"no start", nullptr, b, edge, 0},
      {"no edge", a, b, nullptr, 0},
  };
  for (const Case& k : cases) EXPECT_EQ(KROhkUtilRun::AreInverted(k.start, k.end, k.edge), k.answer) << k.name;
}

// The filters fail on a null element, an element of another kind or
// missing data.
TEST(UtilRun, FiltersRefuseMissingOrForeignElements) {
  ThickRun run(Box);
  KROhkVertexRep* rep = new KROhkVertexRep(&run.context, nullptr, 1);
  int32_t threshold = 1;
  struct Case {
    const char* name;
    bool (*filter)(KROhkAlgoElt*, void*);
    KROhkAlgoElt* element;
    void* data;
    const char* key;
  };
  const Case cases[] = {
      {"trust level, null element", KROhkUtilRun::TrustLevelFilter, nullptr, &threshold, "TopOpIntShell"},
      {"trust level, null threshold", KROhkUtilRun::TrustLevelFilter, rep, nullptr, "TopOpIntShell"},
      {"trust level, not a face rep", KROhkUtilRun::TrustLevelFilter, rep, &threshold, "TopOpIntShell"},
      {"edge-rep side, null element", KROhkUtilRun::ERepSideKnownFilter, nullptr, nullptr, "TopOpIntShell"},
      {"edge-rep side, not an edge rep", KROhkUtilRun::ERepSideKnownFilter, rep, nullptr, "TopOpIntShell"},
      {"subset member, null element", KROhkUtilRun::SubsetMemberFilter, nullptr, rep, "TopOpIntShell"},
      {"subset member, null subset", KROhkUtilRun::SubsetMemberFilter, rep, nullptr, "TopOpIntShell"},
      {"subset member, not a subset", KROhkUtilRun::SubsetMemberFilter, rep, rep, "TopOpIntShell"},
  };
  CapturedStreams quiet;
  for (const Case& k : cases) EXPECT_EQ(CatchError([&] { k.filter(k.element, k.data); }).key, k.key) << k.name;
  EXPECT_EQ(CatchError([&] { KROhkUtilRun::AreInverted(static_cast<KROhkBasicEdgeRep*>(nullptr), nullptr); }).key,
            "TopOpIntShell");
}

}  // namespace
