// Solving a step of the section ribbon: the raw track is cut by its face
// support into the nuplets of one list, coded inside (1) or outside (2),
// joined end to end; tracks cut by an edge support; end data and
// evaluation at the ends of a nuplet.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KROCurve.h"
#include "KROLine.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROMassProperties1D.h"
#include "KROMathConstants.h"
#include "KROPoint.h"
#include "KROSupContact.h"
#include "KROFace.h"
#include "KROTopRib.h"
#include "KROTopRibSupport.h"
#include "KROSolidFixtures.h"
#include "KROComplFace.h"
#include "KROTopRibTool.h"
#include "KROTopologicalOperator.h"
#include "RibbonBoxSide.h"
#include "RibbonTestFamilies.h"
#include "RibbonTestSupport.h"

namespace {

KROMathPoint At(KROVertex* v) { return v->GetPoint()->GetMathPoint(); }

struct CutCase {
  const char* name;
  std::function<kro_test::Solid(KROGeoFactory*)> solid;
  int face;
  KROMathPoint origin;
  KROMathVector normal;
  int direction;
  std::vector<double> lengths;
  std::vector<int> codes;
};

class RibbonCut : public ribbon_test::WithFactory<::testing::TestWithParam<CutCase>> {};

TEST_P(RibbonCut, PiecesFollowTheNupletInTheDirection) {
  const CutCase& c = GetParam();
  kro_test::Solid s = c.solid(f);
  ribbon_test::SectionStep step(f, s, c.face, c.origin, c.normal);
  step.Solve(c.direction);
  ASSERT_EQ(step.count, 1);
  KROListPtrKROTopRibNuplet& out = step.lists[0];
  ASSERT_EQ(out.Size(), static_cast<int>(c.lengths.size()));
  // The solved nuplet gave its solution to the pieces' nuplets.
  EXPECT_EQ(step.solved->GetGeoNuplet(), nullptr);
  ASSERT_NE(out[1]->GetGeoNuplet(), nullptr);
  EXPECT_EQ(out[1]->GetGeoNuplet()->GetNbOfUsers(), out.Size());
  for (int k = 1; k <= out.Size(); ++k) {
    KROTopRibNuplet* n = out[k];
    KROCell* track = n->GetTrack(1);
    ASSERT_NE(track, nullptr) << k;
    EXPECT_EQ(track->GetDimension(), 1) << k;
    EXPECT_EQ(n->GetSolType(), c.codes[static_cast<size_t>(k - 1)]) << k;
    KROVertex* from = n->GetEndVertex(-1, 1);
    KROVertex* to = n->GetEndVertex(1, 1);
    ASSERT_TRUE(from && to) << k;
    EXPECT_NEAR(At(from).DistanceTo(At(to)), c.lengths[static_cast<size_t>(k - 1)], 1e-9) << k;
    for (KROVertex* v : {from, to}) EXPECT_NEAR((At(v) - c.origin) * c.normal, 0.0, 1e-9) << k;
    // Consecutive nuplets share the vertex between them, in the direction.
    if (k > 1) {
      KROTopRibNuplet* before = out[k - 1];
      if (c.direction == 1)
        EXPECT_EQ(before->GetEndVertex(1, 1), from) << k;
      else
        EXPECT_EQ(before->GetEndVertex(-1, 1), to) << k;
    }
  }
}

kro_test::Solid Box(KROGeoFactory* f) { return ribbon_test::BoxB(f); }
// A 20 x 20 plate with a hole of radius 2 centred at (10, 10) or (6, 10).
kro_test::Solid Plate(KROGeoFactory* f) { return kro_test::BuildHoledSquare(f, 20, 10, 10, 2); }
kro_test::Solid OffPlate(KROGeoFactory* f) { return kro_test::BuildHoledSquare(f, 20, 6, 10, 2); }

INSTANTIATE_TEST_SUITE_P(
    Sections, RibbonCut,
    ::testing::Values(CutCase{"BoxSide", Box, 2, {0, 0, 15}, {0, 0, 1}, 1, {4, 20, 4}, {2, 1, 2}},
                      CutCase{"HoledPlate", Plate, 0, {0, 10, 0}, {0, 1, 0}, 1, {4, 8, 4, 8, 4}, {2, 1, 2, 1, 2}},
                      // The section runs towards -x: past the hole last.
                      CutCase{"OffHoleForward", OffPlate, 0, {0, 10, 0}, {0, 1, 0}, 1, {4, 12, 4, 4, 4},
                              {2, 1, 2, 1, 2}},
                      CutCase{"OffHoleBackward", OffPlate, 0, {0, 10, 0}, {0, 1, 0}, -1, {4, 4, 4, 12, 4},
                              {2, 1, 2, 1, 2}}),
    [](const ::testing::TestParamInfo<CutCase>& i) { return std::string(i.param.name); });

using RibbonNupletEnds = ribbon_test::BoxSideTest;

TEST_F(RibbonNupletEnds, EndParametersAndEvaluationMeetTheEndVertices) {
  SolveBoxSide();
  if (HasFatalFailure()) return;
  ribbon_test::SectionStep& step = *this->step;
  KROTopRibNuplet* inner = step.lists[0][2];
  KROCurve* curve = static_cast<KROCurve*>(inner->GetGeoNuplet()->GetTrack(0));
  for (int side : {-1, 1}) {
    KROCrvParam p;
    int32_t index = 0;
    inner->GetEndParam(side, p, index);
    EXPECT_EQ(index, 1);
    KROCrvParam q;
    KROCurve* on = nullptr;
    EXPECT_TRUE(inner->GetEndParam(side, 1, q, on));
    EXPECT_EQ(on, curve);
    EXPECT_NEAR(p.GetParam(), q.GetParam(), 1e-12);
    KROVertex* v = inner->GetEndVertex(side, 1);
    EXPECT_NEAR(curve->EvalPoint(p).DistanceTo(At(v)), 0.0, 1e-9) << side;
    // The point and the support's normal there (face x = 0, outwards).
    KROMathPoint point;
    KROMathVector normal;
    EXPECT_TRUE(inner->EvalOnNuplet(side, 1, 3, &point, &normal));
    EXPECT_NEAR(point.DistanceTo(At(v)), 0.0, 1e-9);
    EXPECT_NEAR(normal * KROMathVector(-1, 0, 0), 1.0, 1e-12);
    // Nothing asked answers at once.
    EXPECT_TRUE(inner->EvalOnNuplet(side, 1, 0, nullptr, nullptr));
  }
  int32_t count = 0;
  KROListPtrKROTopRibNuplet* lists = nullptr;
  EXPECT_EQ(ribbon_test::Raised([&] { inner->ComputeNuplets(0, count, lists); }), 0x20013);
  // A list array without its count is refused.
  KROTopRibNuplet* fresh = step.tool->CreateNuplet();
  fresh->SetSupport(1, &step.support);
  fresh->SetTool(step.tool);
  lists = new KROListPtrKROTopRibNuplet[1];
  EXPECT_EQ(ribbon_test::Raised([&] { fresh->ComputeNuplets(1, count, lists); }), 0x20011);
  delete[] lists;
}

TEST_F(RibbonNupletEnds, ParallelTracksAreCutAtTheSamePlaces) {
  // Support 1: the plate z = 0, [0,20]^2 holed by r = 1 at (2,10); support
  // 2: the face x = 0 of B. The lines 2 from x = z = 0 cross the hole.
  kro_test::Solid plate = kro_test::BuildHoledSquare(f, 20, 2, 10, 1);
  kro_test::Solid box = ribbon_test::BoxB(f);
  KROListPtrKROBody bodies;
  bodies.Append(plate.body);
  bodies.Append(box.body);
  KROListPtrKRODomain domains;
  domains.Append(plate.shell);
  domains.Append(box.shell);
  ribbon_test::ParallelLines lines{{0, 0, 0}, {0, 20, 0}, {{1, 0, 0}, {0, 0, 1}}, 2.0};
  ribbon_test::ParallelMacroTool macro(f->CreateBody(), bodies, domains, lines);
  KROTopRibSupport onPlate(plate.faces[0], 1, 1, 1), onBox(box.faces[2], 1, 1, 1);
  KROTopRibSupport* supports[2] = {&onPlate, &onBox};
  int32_t count = 0;
  KROListPtrKROTopRibNuplet* lists = nullptr;
  ribbon_test::SolveStep(macro, supports, 2, count, lists);
  std::unique_ptr<KROListPtrKROTopRibNuplet[]> owner(lists);
  ASSERT_EQ(count, 1);
  KROListPtrKROTopRibNuplet& out = lists[0];
  ASSERT_EQ(out.Size(), 5);
  const double ys[6] = {-4, 0, 9, 11, 20, 24};
  const int plateCodes[5] = {2, 1, 2, 1, 2}, boxCodes[5] = {2, 1, 1, 1, 2};
  for (int k = 1; k <= 5; ++k) {
    KROTopRibNuplet* n = out[k];
    EXPECT_EQ(n->GetSolTypeOnSupport(1), plateCodes[k - 1]) << k;
    EXPECT_EQ(n->GetSolTypeOnSupport(2), boxCodes[k - 1]) << k;
    EXPECT_EQ(n->GetSolType(), plateCodes[k - 1]) << k;
    for (int i = 1; i <= 2; ++i) {
      const KROMathPoint from = At(n->GetEndVertex(-1, i)), to = At(n->GetEndVertex(1, i));
      EXPECT_NEAR(from.GetY(), ys[k - 1], 1e-9) << k << " " << i;
      EXPECT_NEAR(to.GetY(), ys[k], 1e-9) << k << " " << i;
      EXPECT_NEAR(from.DistanceTo(to), ys[k] - ys[k - 1], 1e-9) << k << " " << i;
    }
  }
  // The face x = 0 has no hole: its inner track is one edge shared by the
  // three middle nuplets, cut by stored end vertices at y = 9 and 11.
  EXPECT_EQ(out[2]->GetTrack(2), out[3]->GetTrack(2));
  EXPECT_EQ(out[3]->GetTrack(2), out[4]->GetTrack(2));
  EXPECT_EQ(KROTopRibNuplet::GetNbReferences(out[3]->GetTrack(2)), 3);
  unsigned char bounding = 1;
  out[3]->GetEndVertex(-1, 2, &bounding);
  EXPECT_EQ(bounding, 0);
  EXPECT_NE(out[3]->GetTrack(1), out[2]->GetTrack(1));
}

TEST_F(RibbonNupletEnds, ContactsGapsAndSplitsAtTheBoxEdges) {
  SolveBoxSide();
  if (HasFatalFailure()) return;
  kro_test::Solid& s = copy;
  ribbon_test::SectionStep& step = *this->step;
  KROTopRibNuplet* inner = step.lists[0][2];
  KROTopRibNuplet* outer = step.lists[0][1];
  // Both ends of the inner piece lie on vertical edges of B (x = 0, y = 0
  // or 20), which are their link cells.
  for (int side : {-1, 1}) {
    KROSupContact c;
    inner->GetSupContact(side, 1, 1, c);
    EXPECT_EQ(c.GetContactType(), KROContactOnLink) << side;
    ASSERT_NE(c.GetLinkCell(), nullptr);
    ASSERT_EQ(c.GetLinkCell()->GetDimension(), 1);
    KROVertex *a = nullptr, *b = nullptr;
    static_cast<KROEdge*>(c.GetLinkCell())->GetVertices(&a, &b);
    EXPECT_NEAR(At(a).GetX(), 0.0, 1e-12);
    EXPECT_NEAR(At(a).GetY(), At(c.GetEndVertex()).GetY(), 1e-9);
    EXPECT_NEAR(std::fabs(At(a).GetZ() - At(b).GetZ()), 30.0, 1e-9);
    EXPECT_EQ(c.GetEndVertex(), inner->GetEndVertex(side, 1));
    // Stored: read back without computing.
    EXPECT_EQ(inner->ReadContactType(side, 1), KROContactOnLink);
    KROSupContact again;
    inner->GetSupContact(side, 0, 1, again);
    EXPECT_EQ(again.GetLinkCell(), c.GetLinkCell());
  }
  // The outer piece's free end touches nothing.
  KROSupContact free;
  const int away = outer->GetEndVertex(1, 1) == inner->GetEndVertex(-1, 1) ? -1 : 1;
  outer->GetSupContact(away, 1, 1, free);
  EXPECT_EQ(free.GetContactType(), KROContactNone);
  EXPECT_EQ(free.GetLinkCell(), nullptr);
  // Gaps: none measured without candidates; with the face y = 0 or y = 20
  // across the link edge, no distance and a right angle between normals.
  double gap = -1.0;
  EXPECT_FALSE(inner->GetGapMax(-1, gap));
  EXPECT_EQ(gap, 0.0);
  KROSupContact start;
  inner->GetSupContact(-1, 0, 1, start);
  KROFace* across = At(start.GetEndVertex()).GetY() < 10 ? s.faces[1] : s.faces[4];
  KROTopRibSupport next(across, 1, 1, 1);
  inner->GetSupCand(-1, 1)->AddIfNew(&next, true);
  double distance = -1.0, angle = -1.0;
  ASSERT_TRUE(inner->GetGapMax(-1, 1, 3, distance, angle));
  EXPECT_NEAR(angle, 1.0, 1e-9);
  EXPECT_NEAR(distance, 1.0, 1e-9);
  EXPECT_TRUE(inner->GetGapMax(-1, gap));
  EXPECT_NEAR(gap, 0.0, 1e-9);
  // An end that has its vertex refuses the contacts of an init.
  KROSupContact init[1];
  EXPECT_EQ(ribbon_test::Raised([&] { inner->SetInitOrExitVertices(-1, init); }), 0x20011);

  // Split at the middle of the track: the two parts share a new vertex.
  KROCrvParam p0, p1;
  KROCurve* curve = nullptr;
  ASSERT_TRUE(inner->GetEndParam(-1, 1, p0, curve));
  ASSERT_TRUE(inner->GetEndParam(1, 1, p1, curve));
  KROVertex* end = inner->GetEndVertex(1, 1);
  KROTopRibNuplet* second = nullptr;
  int degenerate = 0;
  inner->SplitAtParam(p0, 1, second, degenerate);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(degenerate, -1);
  inner->SplitAtParam(KROCrvParam(p0, p1, 0.5), 1, second, degenerate);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(degenerate, 0);
  KROVertex* middle = inner->GetEndVertex(1, 1);
  EXPECT_EQ(second->GetEndVertex(-1, 1), middle);
  EXPECT_EQ(second->GetEndVertex(1, 1), end);
  EXPECT_NEAR(At(middle).DistanceTo(At(inner->GetEndVertex(-1, 1))), 10.0, 1e-9);
  EXPECT_NEAR(At(middle).DistanceTo(At(end)), 10.0, 1e-9);
  EXPECT_EQ(second->GetTrack(1), inner->GetTrack(1));
}

TEST_F(RibbonNupletEnds, CuttingMarksFollowTheContacts) {
  SolveBoxSide();
  if (HasFatalFailure()) return;
  kro_test::Solid& s = copy;
  ribbon_test::SectionStep& step = *this->step;
  KROTopRibNuplet* inner = step.lists[0][2];
  KROFace* face = s.faces[2];
  KROSupContact c;
  inner->GetSupContact(-1, 1, 1, c);
  KROEdge* link = static_cast<KROEdge*>(c.GetLinkCell());
  KROVertex* v = c.GetEndVertex();
  ASSERT_TRUE(link && v);
  KROTopologicalOperator op(f, nullptr, step.macro->GetCreationBody());
  // The current link changes nothing; no cell removes the contact.
  inner->SetCutting(-1, 1, link);
  EXPECT_EQ(op.RetrieveCuttingStatus(face, link, 2, v) & 2, 0);
  inner->SetCutting(-1, 1, nullptr);
  EXPECT_EQ(inner->ReadContactType(-1, 1), KROContactNone);
  EXPECT_EQ(inner->ReadLinkCell(-1, 1), nullptr);
  // Marked along the boundary edge at the vertex.
  inner->SetCutting(-1, 1, link);
  EXPECT_EQ(inner->ReadContactType(-1, 1), KROContactOnLink);
  EXPECT_EQ(inner->ReadLinkCell(-1, 1), link);
  EXPECT_EQ(op.RetrieveCuttingStatus(face, link, 2, v) & 0xff, 2);
  EXPECT_EQ(inner->GetCuttingStatus(-1, 1), 0);
  inner->GetSupp(1)->SetSolType(5);
  EXPECT_EQ(inner->GetCuttingStatus(-1, 1), 2);
  // A cell off the support is ignored; no cell takes the mark away.
  KROEdge* far = nullptr;
  for (KROEdge* e : s.edges)
    if (!e->IsOnBorder(face)) far = e;
  ASSERT_NE(far, nullptr);
  inner->SetCutting(-1, 1, far);
  EXPECT_EQ(inner->ReadLinkCell(-1, 1), link);
  inner->SetCutting(-1, 1, nullptr);
  EXPECT_EQ(op.RetrieveCuttingStatus(face, link, 2, v) & 0xff, 0);
  EXPECT_EQ(inner->ReadContactType(-1, 1), KROContactNone);
  // Every track is there to report; a nuplet without one is refused.
  EXPECT_EQ(ribbon_test::Raised([&] { inner->ReportCutting(0); }), -1);
  KROTopRibNuplet* bare = step.tool->CreateNuplet();
  bare->SetSupport(1, &step.support);
  bare->SetTool(step.tool);
  EXPECT_EQ(ribbon_test::Raised([&] { bare->ReportCutting(1); }), 23);
}

// The support switched to the complementary face of its outer loop: the
// track lies on the old face and its ends on the side edges, which the
// complement shares; nothing new is marked, the old marks stay, and the
// switch back (the complement given) changes nothing either. A non-face
// support or a nuplet without edge track is left alone.
TEST_F(RibbonNupletEnds, SwitchedCuttingKeepsTheMarksSeenThroughSharedEdges) {
  SolveBoxSide();
  if (HasFatalFailure()) return;
  KROFace* face = copy.faces[2];
  KROSupContact c;
  inner->GetSupContact(-1, 1, 1, c);
  KROEdge* link = static_cast<KROEdge*>(c.GetLinkCell());
  KROVertex* v = c.GetEndVertex();
  ASSERT_TRUE(link && v);
  inner->SetCutting(-1, 1, nullptr);
  inner->SetCutting(-1, 1, link);
  KROTopologicalOperator op(f, nullptr, step->macro->GetCreationBody());
  ASSERT_EQ(op.RetrieveCuttingStatus(face, link, 2, v) & 0xff, 2);
  KROComplFace complement(step->macro->GetCreationBody(), face, ribbon_test::LoopAt(face, 1));
  KROFace* made = complement.GetComplementaryFace();
  ASSERT_NE(made, nullptr);
  KROTopRibSupport* s = inner->GetSupp(1);
  s->SwitchToComplement(&complement);
  ASSERT_EQ(s->GetSuppCell(), made);
  inner->SwitchCuttingOnSupport(1, nullptr);
  EXPECT_EQ(op.RetrieveCuttingStatus(face, link, 2, v) & 0xff, 2);
  EXPECT_EQ(op.RetrieveCuttingStatus(made, link, 2, v) & 0xff, 0);
  s->SwitchBackToInitial();
  inner->SwitchCuttingOnSupport(1, &complement);
  EXPECT_EQ(op.RetrieveCuttingStatus(face, link, 2, v) & 0xff, 2);
  // Without a complement nor a switch there is no old face.
  inner->SwitchCuttingOnSupport(1, nullptr);
  EXPECT_EQ(op.RetrieveCuttingStatus(face, link, 2, v) & 0xff, 2);
  inner->SetCutting(-1, 1, nullptr);
}

// The tool's hooks for drafts: the base tool never extrapolates a
// support's surface; across an edge it offers the edge and the faces it
// bounds (the parting element adds nothing without one).
TEST_F(RibbonNupletEnds, ToolAnswersAcrossAnEdgeAndNoExtrapolation) {
  SolveBoxSide();
  if (HasFatalFailure()) return;
  KROTopRibTool* tool = inner->GetTool();
  ASSERT_NE(tool, nullptr);
  EXPECT_FALSE(tool->QueryExtrapolSupportSurface(1));
  EXPECT_FALSE(tool->QueryExtrapolSupportSurface(2));
  KROFace* face = copy.faces[2];
  KROSupContact c;
  inner->GetSupContact(-1, 1, 1, c);
  KROEdge* link = static_cast<KROEdge*>(c.GetLinkCell());
  ASSERT_NE(link, nullptr);
  KROListPtrKROCell edges, faces;
  tool->GetAdjacentCells(inner->GetSupportBody(1), link, face, edges, faces);
  ASSERT_EQ(edges.Size(), 1);
  EXPECT_EQ(edges[1], link);
  ASSERT_EQ(faces.Size(), 2);
  EXPECT_NE(faces.Locate(face), 0);
  for (int i = 1; i <= faces.Size(); ++i) EXPECT_TRUE(link->IsOnBorder(faces[i]));
  KROListPtrKROCell none;
  tool->GetAdjacentCells(nullptr, link, face, none, none);
  EXPECT_EQ(none.Size(), 0);
}

// The box side's inner nuplet cut 0.3 along its track into `before` and
// `after`: each holds its own piece of the old track (gone), bounded by the
// cut vertex, 6 and 14 long, used once.
void ExpectCutInTwo(KROGeoFactory* f, KROTopRibNuplet* before, KROTopRibNuplet* after, KROCell* whole,
                    KROVertex* cut) {
  KROCell* kept = before->GetTrack(1);
  KROCell* beyond = after->GetTrack(1);
  ASSERT_TRUE(kept && beyond);
  EXPECT_NE(kept, whole);
  EXPECT_NE(beyond, kept);
  EXPECT_FALSE(f->IsValidObject(whole));
  unsigned char bounding = 0;
  EXPECT_EQ(before->GetEndVertex(1, 1, &bounding), cut);
  EXPECT_EQ(bounding, 1);
  EXPECT_EQ(after->GetEndVertex(-1, 1, &bounding), cut);
  EXPECT_EQ(bounding, 1);
  EXPECT_NEAR(At(before->GetEndVertex(-1, 1)).DistanceTo(At(cut)), 6.0, 1e-9);
  EXPECT_NEAR(At(after->GetEndVertex(1, 1)).DistanceTo(At(cut)), 14.0, 1e-9);
  EXPECT_EQ(KROTopRibNuplet::GetNbReferences(kept), 1);
  EXPECT_EQ(KROTopRibNuplet::GetNbReferences(beyond), 1);
}

TEST_F(RibbonNupletEnds, TracksTrimmedAtStoredEndVertices) {
  SolveBoxSide();
  if (HasFatalFailure()) return;
  ribbon_test::SectionStep& step = *this->step;
  KROTopRibNuplet* inner = step.lists[0][2];
  KROCrvParam p0, p1;
  KROCurve* curve = nullptr;
  ASSERT_TRUE(inner->GetEndParam(-1, 1, p0, curve));
  ASSERT_TRUE(inner->GetEndParam(1, 1, p1, curve));
  KROTopRibNuplet* second = nullptr;
  int degenerate = 0;
  inner->SplitAtParam(KROCrvParam(p0, p1, 0.3), 1, second, degenerate);
  ASSERT_NE(second, nullptr);
  KROVertex* cut = inner->GetEndVertex(1, 1);
  KROCell* whole = inner->GetTrack(1);
  EXPECT_EQ(inner->IsTrackToSplit(1, 1), cut);
  EXPECT_EQ(inner->IsTrackToSplit(-1, 1), nullptr);
  // The part beyond the cut follows as an extra nuplet and takes the piece
  // there.
  inner->SetExtraNuplet(1, second);
  inner->TrimTracks(1);
  ExpectCutInTwo(f, inner, second, whole, cut);
}

// A ribbon cuts the tracks of a nuplet split inside it at the split, the
// nuplet after it taking the piece beyond; not on its exported part.
TEST_F(RibbonNupletEnds, RibbonSplitsTheTracksOfANuplet) {
  KROTopRib r;
  int32_t first = 0, second = 0;
  SplitRibbonOfInner(r, first, second);
  if (HasFatalFailure()) return;
  ASSERT_EQ(first, 2);
  ASSERT_EQ(second, 3);
  KROTopRibNuplet* before = r.GetNuplet(2);
  KROTopRibNuplet* after = r.GetNuplet(3);
  KROCell* whole = before->GetTrack(1);
  KROVertex* cut = before->GetEndVertex(1, 1);
  ASSERT_EQ(after->GetTrack(1), whole);
  EXPECT_FALSE(r.SplitTrackOnNuplet(1, 9, true));
  EXPECT_EQ(ribbon_test::Raised([&] { r.SplitTrackOnNuplet(0, 2, true); }), 0x20013);
  ASSERT_TRUE(r.SplitTrackOnNuplet(1, 2, true));
  ExpectCutInTwo(f, before, after, whole, cut);
  // Exported nuplets keep their tracks.
  r.UpdateExportedPart(1, 2, 3, false);
  EXPECT_FALSE(r.SplitTrackOnNuplet(-1, 3, true));
}

// The section of the plate [-10,10]^2 by y = 0 (widened to x in
// [-14,14]) with the splitting edge x = 4 of the plate, run along +y: the
// inside piece is cut there, the side of the edge to keep deciding which
// part stays inside.
struct SplittingCase {
  const char* name;
  int16_t side;
  // The codes of the inside parts left (x < 4) and right of the edge.
  int32_t left, right;
};

class RibbonSplittingEdge : public ribbon_test::WithFactory<::testing::TestWithParam<SplittingCase>> {};

TEST_P(RibbonSplittingEdge, InsidePieceCutOnTheSideToKeep) {
  const SplittingCase& c = GetParam();
  kro_test::Solid plate = kro_test::BuildRectangleSkin(f, -10, -10, 10, 10);
  ribbon_test::SectionStep step(f, plate, 0, KROMathPoint(0, 0, 0), KROMathVector(0, 1, 0));
  KROSurface* plane = plate.faces[0]->GetSurface();
  KROBody* creation = step.macro->GetCreationBody();
  KROEdge* splitting = creation->CreateEdge();
  kro_test::BindEdge(splitting,
                     kro_test::MakeEdgeGeometry(f, {f->CreatePLine(KROSurParam(4, -10), KROSurParam(4, 10), plane)}),
                     kro_test::NewVertex(f, creation), kro_test::NewVertex(f, creation));
  // Recorded once per face.
  step.macro->AddSplittingEdge(plate.faces[0], splitting, c.side);
  step.macro->AddSplittingEdge(plate.faces[0], splitting, static_cast<int16_t>(-c.side));
  ASSERT_EQ(step.macro->GetNbCuttingEdges(plate.faces[0]), 1);
  int16_t side = 0;
  EXPECT_TRUE(step.macro->IsACuttingEdge(plate.faces[0], splitting, &side));
  EXPECT_EQ(side, c.side);
  EXPECT_EQ(step.macro->GetCuttingEdge(plate.faces[0], 2, &side), nullptr);
  EXPECT_EQ(side, 2);
  step.Solve(1);
  ASSERT_EQ(step.count, 1);
  ASSERT_EQ(step.lists[0].Size(), 4);
  for (int32_t k = 1; k <= 4; ++k) {
    KROTopRibNuplet* n = step.lists[0][k];
    KROVertex *a = n->GetEndVertex(-1, 1), *b = n->GetEndVertex(1, 1);
    ASSERT_TRUE(a && b) << k;
    const double middle = 0.5 * (At(a).GetX() + At(b).GetX());
    const bool outside = std::fabs(middle) > 10.0;
    const double length = outside ? 4.0 : (middle < 4.0 ? 14.0 : 6.0);
    const int32_t code = outside ? 2 : (middle < 4.0 ? c.left : c.right);
    EXPECT_EQ(n->GetSolType(), code) << k;
    EXPECT_NEAR(At(a).DistanceTo(At(b)), length, 1e-9) << k;
  }
}

// What lies beyond a ribbon's end goes only once the end nuplet's tracks
// are cut at its stored end vertex there: the nuplets beyond become its
// extra nuplets, the next one (the other half of a split, which shared the
// track) holding the piece beyond. Either by an export that drops the rest
// (forward the split's first half is exported, backward its second) or by
// removing what the live range does not use (forward the range ends on the
// first half, backward it starts on the second).
struct BeyondCase {
  const char* name;
  int d;
  bool remove;  // RemoveUnusedNuplets, else UpdateExportedPart with drop
  int32_t left;  // the nuplets left
};

class RibbonEndCutBeforeDropping : public ribbon_test::BoxSideTest,
                                   public ::testing::WithParamInterface<BeyondCase> {};

TEST_P(RibbonEndCutBeforeDropping, NextNupletTakesThePieceBeyond) {
  const BeyondCase& c = GetParam();
  const int d = c.d;
  KROTopRib r;
  int32_t first = 0, second = 0;
  SplitRibbonOfInner(r, first, second);
  if (HasFatalFailure()) return;
  KROTopRibNuplet* before = r.GetNuplet(2);
  KROTopRibNuplet* after = r.GetNuplet(3);
  KROCell* whole = before->GetTrack(1);
  ASSERT_EQ(after->GetTrack(1), whole);
  KROVertex* cut = before->GetEndVertex(1, 1);
  KROTopRibNuplet* kept = d == 1 ? before : after;
  if (c.remove) {
    if (d == 1)
      r.SetEndOfRib(2, 1);
    else
      r.SetStartOfRib(3);
    r.RemoveUnusedNuplets(d);
    EXPECT_EQ(r.GetNuplet(d == 1 ? r.GetEndOfRib() : r.GetStartOfRib()), kept);
  } else {
    if (d == 1)
      r.UpdateExportedPart(1, 2, 2, true);
    else
      r.UpdateExportedPart(-1, 3, 0, true);
    EXPECT_EQ(d == 1 ? r.GetLastExported() : r.GetFirstExported(), kept);
  }
  // Only the far side is cleared, except that a first export forward
  // starts there too (nothing was exported): the outside piece before it
  // goes as well.
  EXPECT_EQ(r.GetNbNuplets(), c.left);
  EXPECT_EQ(kept->NextExtraNuplet(d), d == 1 ? after : before);
  ExpectCutInTwo(f, before, after, whole, cut);
}

INSTANTIATE_TEST_SUITE_P(Ends, RibbonEndCutBeforeDropping,
                         ::testing::Values(BeyondCase{"ExportForward", 1, false, 1},
                                           BeyondCase{"ExportBackward", -1, false, 2},
                                           BeyondCase{"RemoveUnusedForward", 1, true, 2},
                                           BeyondCase{"RemoveUnusedBackward", -1, true, 2}),
                         [](const ::testing::TestParamInfo<BeyondCase>& i) { return std::string(i.param.name); });

INSTANTIATE_TEST_SUITE_P(Sides, RibbonSplittingEdge,
                         ::testing::Values(SplittingCase{"KeepLeft", 1, 1, 2}, SplittingCase{"KeepRight", -1, 2, 1},
                                           SplittingCase{"KeepBoth", 2, 1, 1}),
                         [](const ::testing::TestParamInfo<SplittingCase>& i) { return std::string(i.param.name); });

// A track edge on a line of the creation body from a to b.
KROEdge* LineEdge(KROGeoFactory* f, KROBody* body, const KROMathPoint& a, const KROMathPoint& b) {
  KROLine* line = f->CreateLine(a, b);
  kro_test::EdgeGeometry g = kro_test::MakeEdgeGeometry(f, {line});
  KROEdge* e = body->CreateEdge();
  kro_test::BindEdge(e, g, kro_test::NewVertex(f, body), kro_test::NewVertex(f, body));
  return e;
}

struct EdgeCutCase {
  const char* name;
  double from, to;
  std::vector<double> lengths;
  std::vector<int> codes;
};

class RibbonEdgeCut : public ribbon_test::WithFactory<::testing::TestWithParam<EdgeCutCase>> {};

TEST_P(RibbonEdgeCut, TrackAlongAnEdgeIsCutAtItsEnds) {
  const EdgeCutCase& c = GetParam();
  kro_test::Solid s = ribbon_test::BoxB(f);
  // The edge of B from (0,0,0) to (10,0,0).
  KROEdge* edge = nullptr;
  for (KROEdge* e : s.edges) {
    KROVertex *a = nullptr, *b = nullptr;
    e->GetVertices(&a, &b);
    const KROMathPoint pa = At(a), pb = At(b);
    if (pa.DistanceTo(KROMathPoint(0, 0, 0)) + pb.DistanceTo(KROMathPoint(10, 0, 0)) < 1e-9 ||
        pb.DistanceTo(KROMathPoint(0, 0, 0)) + pa.DistanceTo(KROMathPoint(10, 0, 0)) < 1e-9)
      edge = e;
  }
  ASSERT_NE(edge, nullptr);
  ribbon_test::SectionStep step(f, s, 0, KROMathPoint(0, 0, 0), KROMathVector(0, 1, 0));
  KROTopRibSupport along(edge, 1, 1, 1);
  KROEdge* track =
      LineEdge(f, step.macro->GetCreationBody(), KROMathPoint(c.from, 0, 0), KROMathPoint(c.to, 0, 0));
  KROListPtrKROCell pieces;
  KRORawCollint codes;
  step.solved->CutEdgeWithEdge(track, edge, 1, &along, pieces, codes);
  ASSERT_EQ(pieces.Size(), static_cast<int>(c.lengths.size()));
  ASSERT_EQ(codes.Size(), pieces.Size());
  KROVertex* previous = nullptr;
  for (int k = 1; k <= pieces.Size(); ++k) {
    KROEdge* piece = static_cast<KROEdge*>(pieces[k]);
    KROVertex *a = nullptr, *b = nullptr;
    piece->GetVertices(&a, &b);
    ASSERT_TRUE(a && b) << k;
    EXPECT_NEAR(At(a).DistanceTo(At(b)), c.lengths[static_cast<size_t>(k - 1)], 1e-9) << k;
    EXPECT_EQ(codes[k], c.codes[static_cast<size_t>(k - 1)]) << k;
    if (previous) {
      EXPECT_EQ(previous, a) << k;
    }
    previous = b;
    // The inside piece ends within the edge, at its ends where it goes on.
    if (codes[k] == 1) {
      for (KROVertex* v : {a, b}) EXPECT_TRUE(At(v).GetX() > -1e-9 && At(v).GetX() < 10 + 1e-9) << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Tracks, RibbonEdgeCut,
                         ::testing::Values(EdgeCutCase{"BeyondBothEnds", -3, 13, {3, 10, 3}, {2, 1, 2}},
                                           EdgeCutCase{"BeyondTheStart", -3, 5, {3, 5}, {2, 1}},
                                           EdgeCutCase{"Within", 2, 7, {5}, {1}},
                                           EdgeCutCase{"WhollyBeyondOneEnd", 12, 15, {3}, {2}},
                                           EdgeCutCase{"BackwardsBeyondBothEnds", 13, -3, {3, 10, 3}, {2, 1, 2}}),
                         [](const ::testing::TestParamInfo<EdgeCutCase>& i) { return std::string(i.param.name); });

// A circle about the origin of a face of the plane z = 0, one closed
// pcurve track; its tool halves closed tracks when asked.
struct CircleDatum {
  double radius;
  bool halve;
};

class CircleNuplet : private KROTopRibNupletStorage<1>, public KROTopRibNuplet {
 public:
  explicit CircleNuplet(const CircleDatum& c) : KROTopRibNuplet(1, _nupletSlots), _radius(c.radius) {}
  bool ComputeInitAndExitData(int direction) override { return ribbon_test::RecordContactPoints(this, direction); }
  void ComputeSolOnNuplet(int, KROListPtrKROTopRibNuplet*& further, int32_t& usedInit, int32_t& usedExit) override {
    further = nullptr;
    usedInit = usedExit = -1;
    KROSurface* plane = static_cast<KROFace*>(GetSupp(1)->GetSuppCell())->GetSurface();
    SetGeoNuplet(new ribbon_test::SectionGeoNuplet(
        GetFactory()->CreatePCircle(_radius, KROSurParam(0.0, 0.0), 0.0, 2.0 * KROPI, plane)));
  }

 private:
  double _radius;
};

class CircleTool : public ribbon_test::FamilyTool<CircleNuplet, CircleDatum> {
 public:
  using FamilyTool::FamilyTool;
  bool CutClosedEdge() override { return _datum.halve; }
};

using CircleMacroTool = ribbon_test::FamilyMacroTool<CircleNuplet, CircleDatum, 1, CircleTool>;

class RibbonClosedTrack : public ribbon_test::WithFactory<::testing::TestWithParam<bool>> {};

// A circle inside the plate [-10,10]^2: one closed track, halved into two
// nuplets of half its length meeting at the middle when the tool asks.
TEST_P(RibbonClosedTrack, HalvedWhenTheToolAsks) {
  const bool halve = GetParam();
  kro_test::Solid plate = kro_test::BuildRectangleSkin(f, -10, -10, 10, 10);
  KROListPtrKROBody bodies;
  bodies.Append(plate.body);
  KROListPtrKRODomain domains;
  domains.Append(plate.shell);
  CircleMacroTool macro(f->CreateBody(), bodies, domains, CircleDatum{2.0, halve});
  KROTopRibSupport support(plate.faces[0], 1, 1, 1);
  KROTopRibSupport* supports[1] = {&support};
  int32_t count = 0;
  KROListPtrKROTopRibNuplet* lists = nullptr;
  ribbon_test::SolveStep(macro, supports, 1, count, lists);
  ASSERT_EQ(count, 1);
  const int32_t pieces = halve ? 2 : 1;
  ASSERT_EQ(lists[0].Size(), pieces);
  for (int32_t k = 1; k <= pieces; ++k) {
    KROTopRibNuplet* n = lists[0][k];
    EXPECT_EQ(n->GetSolType(), 1) << k;
    EXPECT_EQ(n->GetGeoNuplet()->IsClosed(), halve ? 1 : 0) << k;
    KROEdge* track = static_cast<KROEdge*>(n->GetTrack(1));
    KROCrvParam a, b;
    track->GetVerticesParamsOnEdgeCurve(&a, &b);
    KROMassProperties1D m(track->GetCurve());
    EXPECT_NEAR(m.GetLengthFromParams(a, b), 4.0 * KROPI / pieces, 1e-9) << k;
  }
  if (halve) {
    // The halves meet at the middle; their far ends lie at one point.
    EXPECT_EQ(lists[0][1]->GetEndVertex(1, 1), lists[0][2]->GetEndVertex(-1, 1));
    EXPECT_NEAR(lists[0][2]->GetEndVertex(1, 1)->GetPoint()->GetMathPoint().DistanceTo(
                    lists[0][1]->GetEndVertex(-1, 1)->GetPoint()->GetMathPoint()),
                0.0, 1e-9);
  }
  for (int32_t k = 1; k <= lists[0].Size(); ++k) delete lists[0][k];
  delete[] lists;
}

INSTANTIATE_TEST_SUITE_P(ToolAsks, RibbonClosedTrack, ::testing::Bool());

}  // namespace
