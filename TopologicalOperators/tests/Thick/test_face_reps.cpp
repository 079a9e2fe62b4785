// Face reps on a plane surface rep: an annulus of two loops (the outer one
// counter-clockwise, the hole walked the other way), the walk over their
// edge reps, their initial faces, matter orientation, simplifiable
// partners, and the face of the result they stand for.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "KRODynMassProperties3DPLX.h"
#include "KROFace.h"
#include "KROMathPoint.h"
#include "KROSurface.h"
#include "KROhkFaceRep.h"
#include "KROhkLoopRep.h"
#include "KROhkTestFaceReps.h"

using kro_fixtures::CatchError;
using kro_fixtures::CaughtError;
using kro_fixtures::PlaneReps;

namespace {

template <class F>
int Site(F call) {
  kro_fixtures::CapturedStreams quiet;
  const CaughtError e = CatchError(call);
  quiet.End();
  if (!e.raised) return -1;
  EXPECT_EQ(e.className, "KROTopOpIntError");
  EXPECT_EQ(e.number, 13);
  const size_t at = quiet.out.find("BFTIER ");
  return at == std::string::npos ? 0 : std::atoi(quiet.out.c_str() + at + 7);
}

// Area of the region the loops bound in the parameter plane, by Green's
// formula over the straight p-curve reps in walking order.
double UVArea(KROhkFaceRep* face) {
  double twice = 0;
  for (int32_t i = 0; i < face->GetNbLoops(); ++i) {
    std::vector<KROPCurve*> pcurves;
    std::vector<KROCrvParam> starts, ends;
    face->GetLoop(i)->GetPCurves(pcurves, starts, ends);
    for (size_t k = 0; k < pcurves.size(); ++k) {
      const KROSurParam a = pcurves[k]->EvalSurParam(starts[k]), b = pcurves[k]->EvalSurParam(ends[k]);
      twice += a.GetU() * b.GetV() - b.GetU() * a.GetV();
    }
  }
  return 0.5 * twice;
}

struct Annulus {
  PlaneReps run;
  std::vector<KROhkPCurveRep*> outerSides, innerSides;
  KROhkLoopRep* outer;
  KROhkLoopRep* hole;
  KROhkFaceRep* face;
  explicit Annulus(int16_t outerGuess = 2, int16_t innerGuess = 2)
      : outerSides(run.Polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, outerGuess)),
        innerSides(run.Polygon({{1, 1}, {3, 1}, {3, 3}, {1, 3}}, innerGuess)),
        outer(run.Loop(outerSides)), hole(run.ReversedLoop(innerSides)),
        face(new KROhkFaceRep(&run.context, run.plane, 1)) {
    face->AddLoop(outer);
    face->AddLoop(hole);
  }
};

// The annulus: the face rep lies left of the outer sides and right of the
// hole's (walked backwards); the outer loop is counter-clockwise and the
// hole clockwise, both taken from the sides, not computed; the UV area is
// 16 - 4 = 12 and the limits are the outer square's. The walk gives the
// eight edge reps, a new loop at the first and the fifth, each with the
// face rep's side on it; as a cell it is of dimension 2, status 0, bounded
// by those eight, and bounds nothing yet.
TEST(FaceReps, AnnulusOfTwoLoops) {
  Annulus a;
  KROhkFaceRep* face = a.face;
  EXPECT_EQ(face->GetNbLoops(), 2);
  EXPECT_EQ(face->LoopRank(a.outer), 1);
  EXPECT_EQ(face->LoopRank(a.hole), -1);
  KROhkLoopRep* stranger = a.run.Loop(a.run.Polygon({{10, 10}, {11, 10}, {11, 11}}));
  EXPECT_EQ(face->LoopRank(stranger), 10);
  EXPECT_EQ(face->GetLoop(2), nullptr);
  EXPECT_EQ(a.outer->GetOwningFRep(), face);
  EXPECT_EQ(a.outer->GetKnownCCW(), 1);
  EXPECT_EQ(a.hole->GetKnownCCW(), -1);
  EXPECT_EQ(a.hole->GetCCW(), -1);  // the platform agrees
  for (KROhkPCurveRep* p : a.outerSides) EXPECT_EQ(p->GetSideOfFRep(face, 0), 1);
  for (KROhkPCurveRep* p : a.innerSides) EXPECT_EQ(p->GetSideOfFRep(face, 0), -1);
  EXPECT_EQ(a.outer->GetSideOfFRep(face, 0), 1);
  EXPECT_EQ(a.hole->GetSideOfFRep(face, 1), 1);
  EXPECT_NEAR(UVArea(face), 12.0, 1e-12);
  const KROSurLimits& uv = face->GetUVLimits();
  EXPECT_NEAR(uv.GetUMin(), 0, 1e-12);
  EXPECT_NEAR(uv.GetUMax(), 4, 1e-12);
  EXPECT_NEAR(uv.GetVMin(), 0, 1e-12);
  EXPECT_NEAR(uv.GetVMax(), 4, 1e-12);

  std::vector<KROhkEdgeRep*> expected;
  for (KROhkPCurveRep* p : a.outerSides) expected.push_back(p->GetOwningERep());
  for (auto it = a.innerSides.rbegin(); it != a.innerSides.rend(); ++it) expected.push_back((*it)->GetOwningERep());
  KROhkFRepEdgeIter* state = nullptr;
  KROhkEdgeRep* e = nullptr;
  KROhkPCurveRep* pc = nullptr;
  int16_t side = 0, newLoop = 0;
  std::vector<KROhkEdgeRep*> walked;
  while (face->NextEdgeRep(state, e, nullptr, &pc, &side, &newLoop)) {
    const size_t i = walked.size();
    walked.push_back(e);
    EXPECT_EQ(pc->GetOwningERep(), e);
    EXPECT_EQ(side, i < 4 ? 1 : -1) << i;
    EXPECT_EQ(newLoop, i == 0 || i == 4 ? 1 : 0) << i;
  }
  EXPECT_EQ(state, nullptr);
  EXPECT_EQ(e, nullptr);
  EXPECT_EQ(walked, expected);

  EXPECT_EQ(face->GetDimension(), 2);
  EXPECT_EQ(face->GetStatus(), 0);
  EXPECT_EQ(face->GetNbBoundingCells(), 8);
  EXPECT_EQ(face->GetNbEdges(), 8);
  KROhkCellRepIter* iter = nullptr;
  std::vector<KROhkCellRep*> bounding;
  int16_t o = 0, flag = 0;
  while (KROhkCellRep* c = face->NextBoundingCell(iter, &o, &flag)) {
    EXPECT_EQ(o, bounding.size() < 4 ? 1 : -1);
    EXPECT_EQ(flag, bounding.size() % 4 == 0 ? 1 : 0);
    bounding.push_back(c);
  }
  EXPECT_EQ(iter, nullptr);
  EXPECT_EQ(bounding, std::vector<KROhkCellRep*>(expected.begin(), expected.end()));
  // A walk stopped early: its state goes with the caller's delete.
  face->NextBoundingCell(iter);
  ASSERT_NE(iter, nullptr);
  delete iter;
  EXPECT_EQ(face->GetNbIncidentCells(), 0);
  iter = nullptr;
  EXPECT_EQ(face->NextIncidentCell(iter, &o), nullptr);
  EXPECT_EQ(iter, nullptr);

  // Forgetting the loops clears every side.
  face->ClearLoops();
  EXPECT_EQ(face->GetNbLoops(), 0);
  EXPECT_EQ(a.outer->GetOwningFRep(), nullptr);
  for (const auto* list : {&a.outerSides, &a.innerSides})
    for (KROhkPCurveRep* p : *list) EXPECT_EQ(p->GetSideOfFRep(face, 0), 2);
  EXPECT_EQ(Site([&] { face->GetUVLimits(); }), 2804);
  KROhkFRepEdgeIter* none = nullptr;
  EXPECT_EQ(Site([&] { face->NextEdgeRep(none, e); }), 2803);
  EXPECT_EQ(Site([&] { face->GetNbEdges(); }), 2813);
}

// A loop walked backwards as the first loop puts the face rep on the right
// of its reps; its orientation, taken from those sides, says the face rep
// lies left of the walk as an outer loop's (1), although the platform finds
// the walk clockwise in the parameter plane.
TEST(FaceReps, BackwardsOuterLoop) {
  PlaneReps run;
  const std::vector<KROhkPCurveRep*> sides = run.Polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
  KROhkFaceRep* face = new KROhkFaceRep(&run.context, run.plane, 1);
  KROhkLoopRep* loop = run.ReversedLoop(sides);
  face->AddLoop(loop);
  for (KROhkPCurveRep* p : sides) EXPECT_EQ(p->GetSideOfFRep(face, 0), -1);
  EXPECT_EQ(loop->GetKnownCCW(), 1);
  loop->SetCCW(0);
  EXPECT_EQ(loop->GetCCW(), -1);
  EXPECT_NEAR(UVArea(face), -16.0, 1e-12);
}

// The face-side guesses of the bounding reps against the face rep's sides:
// none leaves the volume side; agreeing ones give 1; opposite ones -1 and
// the side inverted; conflicting ones -2 and no side.
TEST(FaceReps, MatterOrientationFromTheGuesses) {
  struct Case {
    int16_t outerGuess, innerGuess;
    int16_t relative, vSide;
  } cases[] = {{2, 2, 0, 1}, {1, -1, 1, 1}, {-1, 1, -1, -1}, {1, 1, -2, 2}, {2, 1, -1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.outerGuess << " " << c.innerGuess);
    Annulus a(c.outerGuess, c.innerGuess);
    a.face->ComputeInitMatterRelativeOri();
    EXPECT_EQ(a.face->GetInitMatterRelativeOri(), c.relative);
    EXPECT_EQ(a.face->GetVSideVsFRep(), c.vSide);
    EXPECT_EQ(a.face->GetVSideVsSurf(), c.vSide);
  }
}

// Initial faces: null and repeated ones change nothing; one is the single
// ancestor, a second moves both into the list; indexes outside are
// refused. A face rep of two initial faces is not iso-topological; one not
// computed yet is refused; an untouched face taken over as its own single
// ancestor is.
TEST(FaceReps, InitialFacesAndIsoTopology) {
  Annulus a;
  KROFace* top = a.run.FaceAt(2, 30);
  KROFace* bottom = a.run.FaceAt(2, 0);
  ASSERT_TRUE(top && bottom);
  EXPECT_EQ(Site([&] { a.face->IsIsoTopological(); }), 2833);
  a.face->AddInitialFace(nullptr);
  a.face->AddInitialFace(top);
  a.face->AddInitialFace(top);
  EXPECT_EQ(a.face->GetNbInitialFaces(), 1);
  EXPECT_EQ(a.face->GetSingleAncestorFace(), top);
  EXPECT_EQ(a.face->GetInitialFace(0), top);
  a.face->AddInitialFace(bottom);
  EXPECT_EQ(a.face->GetNbInitialFaces(), 2);
  EXPECT_EQ(a.face->GetSingleAncestorFace(), nullptr);
  EXPECT_EQ(a.face->GetInitialFace(1), bottom);
  EXPECT_EQ(Site([&] { a.face->GetInitialFace(2); }), 2837);
  a.face->ComputeIsoTopological();
  EXPECT_EQ(a.face->IsIsoTopological(), 0);

  // The loops' reps name the initial faces on their sides.
  for (KROhkPCurveRep* p : a.outerSides) p->SetInitFace(1, top);
  for (KROhkPCurveRep* p : a.innerSides) p->SetInitFace(-1, top);
  for (KROhkPCurveRep* p : a.innerSides) p->SetInitFace(1, bottom);
  KROhkFaceRep* collected = new KROhkFaceRep(&a.run.context, a.run.plane, 1);
  KROhkLoopRep* outer = a.run.Loop(a.outerSides);
  KROhkLoopRep* hole = a.run.ReversedLoop(a.innerSides);
  a.face->ClearLoops();
  collected->AddLoop(outer);
  collected->AddLoop(hole);
  outer->CollectInitialFaces(collected);
  hole->CollectInitialFaces(collected);
  EXPECT_EQ(collected->GetNbInitialFaces(), 1);
  EXPECT_EQ(collected->GetSingleAncestorFace(), top);

  KROhkFaceRep* untouched = new KROhkFaceRep(&a.run.context, bottom->GetSurface(), 1);
  untouched->AddInitialFace(bottom);
  untouched->SetFace(bottom);
  untouched->ComputeIsoTopological();
  EXPECT_EQ(untouched->IsIsoTopological(), 1);
  EXPECT_EQ(untouched->GetTrustLevel(), 3);
  EXPECT_EQ(untouched->GetNbEdges(), 4);
}

// The face a face rep stands for: found again through its attribute, its
// orientation against the surface answered; the same face again changes
// nothing; a face another face rep names is refused. Dropping an initial
// face leaves it in the factory; a face rep that goes takes its record off.
TEST(FaceReps, FaceOfTheResult) {
  PlaneReps run;
  KROFace* bottom = run.FaceAt(2, 0);
  int16_t ori = 0;
  KROSurface* surface = bottom->GetSurface(&ori);
  KROhkFaceRep* first = new KROhkFaceRep(&run.context, surface, 1);
  first->AddInitialFace(bottom);
  EXPECT_EQ(first->SetFace(bottom), ori);
  EXPECT_EQ(first->GetOrientation(), ori);
  EXPECT_EQ(KROhkFaceRep::Find(&run.context, bottom), first);
  EXPECT_EQ(first->SetFace(bottom), 0);
  KROhkFaceRep* second = new KROhkFaceRep(&run.context, surface, 1);
  EXPECT_EQ(Site([&] { second->SetFace(bottom); }), 2812);
  EXPECT_EQ(second->GetFace(), nullptr);
  EXPECT_EQ(first->SetFace(nullptr), 1);
  EXPECT_EQ(KROhkFaceRep::Find(&run.context, bottom), nullptr);
  EXPECT_TRUE(run.context.IsValidObject(bottom));
  EXPECT_EQ(second->SetFace(bottom), ori);
  const KROMathBox& box = second->GetBox();  // the face's
  EXPECT_NEAR(box.GetMax(0), 10, 1e-9);
  EXPECT_NEAR(box.GetMax(1), 20, 1e-9);
  EXPECT_NEAR(box.GetMax(2), 0, 1e-9);
  delete second;
  EXPECT_EQ(KROhkFaceRep::Find(&run.context, bottom), nullptr);
  EXPECT_TRUE(run.context.IsValidObject(bottom));
  EXPECT_EQ(Site([&] { first->GetBox(); }), 2804);  // neither face nor loop
  delete first;
}

// Simplifiable partners: kept once each; removing one that is not there
// and reading from an empty list are refused; a face rep that goes leaves
// its partners' lists.
TEST(FaceReps, SimplifiablePartners) {
  PlaneReps run;
  KROhkFaceRep* a = new KROhkFaceRep(&run.context, run.plane, 1);
  KROhkFaceRep* b = new KROhkFaceRep(&run.context, run.plane, 1);
  EXPECT_EQ(Site([&] { a->GetSimplifiableFace(0); }), 2829);
  a->AddSimplifiableFace(b);
  a->AddSimplifiableFace(b);
  b->AddSimplifiableFace(a);
  EXPECT_EQ(a->GetNbSimplifiableFaces(), 1);
  EXPECT_EQ(a->GetSimplifiableFace(0), b);
  EXPECT_EQ(Site([&] { a->GetSimplifiableFace(1); }), 2830);
  EXPECT_EQ(Site([&] { a->RemoveSimplifiableFace(a); }), 2828);
  delete b;
  EXPECT_EQ(a->GetNbSimplifiableFaces(), 0);
  delete a;
}

// Points against the annulus: inside the ring 1, in the hole and outside
// -1, on either loop 0 with the p-curve rep there; the first grid point
// inside is found ((0.8, 0.8) on the 5x5 grid, the coarser ones falling in
// the hole or on the boundary); its area by the mass properties, the face
// rep handed over as a client face, is 16 - 4 = 12.
TEST(FaceReps, PointsAndAreaOfTheAnnulus) {
  Annulus a;
  KROhkPCurveRep* on = nullptr;
  KROCrvParam t;
  struct Case {
    double u, v;
    int16_t position;
    KROhkPCurveRep* frontier;
  } cases[] = {{0.5, 0.5, 1, nullptr},  {2, 2, -1, nullptr},   {5, 5, -1, nullptr}, {-1, 2, -1, nullptr},
               {4, 2, 0, a.outerSides[1]}, {3, 2, 0, a.innerSides[1]}, {3.5, 3.9, 1, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.u << " " << c.v);
    EXPECT_EQ(a.face->PointIsInside(KROSurParam(c.u, c.v, a.run.plane), &on, &t), c.position);
    EXPECT_EQ(on, c.frontier);
  }
  KROSurParam inside;
  a.face->GiveInsidePoint(inside);
  EXPECT_NEAR(inside.GetU(), 0.8, 1e-12);
  EXPECT_NEAR(inside.GetV(), 0.8, 1e-12);

  KRODynMassProperties3DPLX mass(a.run.body, 1e-9);
  double volume = 0, area = 0;
  KROMathPoint moments;
  a.face->CalculateMassProperties(mass, &volume, &area, &moments, nullptr);
  EXPECT_NEAR(area, 12.0, 1e-9);
}

// A frame so thin that every grid point falls in its hole or on its
// border: sampling alone refuses; with the pilot's option the semi-line
// from a side finds the middle of the frame's width.
TEST(FaceReps, InsidePointOfAThinFrameBySemiLines) {
  for (int withOption = 0; withOption < 2; ++withOption) {
    SCOPED_TRACE(withOption);
    if (withOption) {
      setenv("KROPLXDebugThickPilot", "GetEnv", 1);
      setenv("KROPLXDebugThickSearchInsidePtInFRepWithNewAlgo", "1", 1);
    }
    PlaneReps run;
    unsetenv("KROPLXDebugThickPilot");
    unsetenv("KROPLXDebugThickSearchInsidePtInFRepWithNewAlgo");
    const double w = 0.01;  // ten times the run's resolution
    KROhkFaceRep* frame = new KROhkFaceRep(&run.context, run.plane, 1);
    frame->AddLoop(run.Loop(run.Polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}})));
    frame->AddLoop(run.ReversedLoop(run.Polygon({{w, w}, {4 - w, w}, {4 - w, 4 - w}, {w, 4 - w}})));
    KROSurParam inside;
    if (!withOption) {
      EXPECT_EQ(Site([&] { frame->GiveInsidePoint(inside); }), 2807);
      continue;
    }
    frame->GiveInsidePoint(inside);
    EXPECT_EQ(frame->PointIsInside(inside), 1);
    const double u = inside.GetU(), v = inside.GetV();
    const double toBorder = std::min(std::min(u, 4 - u), std::min(v, 4 - v));
    EXPECT_NEAR(toBorder, w / 2, 1e-9);
  }
}

// Vertex reps around face reps: two triangles sharing an edge rep bound
// one chain of four (and one alone one of three); the common ancestor of
// the ends of a face rep's edge reps, when there is exactly one.
TEST(FaceReps, BoundariesAndAncestors) {
  PlaneReps run;
  KROhkVertexRep* v[4];
  for (KROhkVertexRep*& r : v) r = run.VRep();
  const KROSurParam p[4] = {KROSurParam(0, 0), KROSurParam(1, 0), KROSurParam(1, 1), KROSurParam(0, 1)};
  KROhkPCurveRep* e01 = run.Edge(v[0], v[1], p[0], p[1]);
  KROhkPCurveRep* e12 = run.Edge(v[1], v[2], p[1], p[2]);
  KROhkPCurveRep* e20 = run.Edge(v[2], v[0], p[2], p[0]);
  KROhkPCurveRep* e23 = run.Edge(v[2], v[3], p[2], p[3]);
  KROhkPCurveRep* e30 = run.Edge(v[3], v[0], p[3], p[0]);
  // The shared diagonal has one p-curve rep per face rep.
  KROhkPCurveRep* e02 =
      new KROhkPCurveRep(&run.context, nullptr, e20->GetPCurve(), 2, 2, nullptr, nullptr, 0, nullptr, 0, 0, 0);
  e20->GetOwningERep()->AttachPCRep(e02, 1);
  KROhkFaceRep* lower = new KROhkFaceRep(&run.context, run.plane, 1);
  lower->AddLoop(run.Loop({e01, e12, e20}));
  KROhkFaceRep* upper = new KROhkFaceRep(&run.context, run.plane, 1);
  KROhkLoopRep* up = new KROhkLoopRep(&run.context);
  up->Append(e02, -1, 0, 0);
  up->Append(e23, 0, 0, 0);
  up->Append(e30, 0, 0, 0);
  ASSERT_EQ(up->IsClosed(), 1);
  upper->AddLoop(up);
  KROhkFaceRep* both[2] = {lower, upper};
  EXPECT_EQ(KROhkFaceRep::IsSingleClosedBoundary(both, 2), 1);
  EXPECT_EQ(KROhkFaceRep::IsSingleClosedBoundary(both, 1), 1);

  // Without ancestors each end is its own: three different ends, none.
  EXPECT_EQ(lower->GetCommonAncestorVRep(), nullptr);
  EXPECT_EQ(lower->AllEdgesDescendFrom(v[0]), 0);
}

}  // namespace
