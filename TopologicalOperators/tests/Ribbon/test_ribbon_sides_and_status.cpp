// The bumpers of an edge support split by the side the macro tool keeps,
// the relimitation states of initial exit nuplets, and the preparation of
// a link vertex by the cutting update, on the test families rolled on
// B = [0,10] x [0,20] x [0,30].
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KROEdge.h"
#include "KROFace.h"
#include "KRORlmClasses.h"
#include "KROSupContact.h"
#include "KROTopRib.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibSupport.h"
#include "KROTopRibTool.h"
#include "KROTopRibUtilities.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"
#include "RibbonAlongEdge.h"
#include "RibbonBoxSide.h"
#include "RibbonTestFamilies.h"
#include "RibbonTestSupport.h"
#include "RibbonWires.h"

namespace {

using ribbon_test::At;
using ribbon_test::Raised;

constexpr int kBottom = 0, kFront = 1;
constexpr int kNotAnEdge = 0x20006;
constexpr int kBadIndex = 0x20010;
constexpr int kBadSupportNumber = 0x2001a;
constexpr int kBadTopology = 0x20002;

// The along-edge family whose macro tool keeps the side it is told.
class KeepingMacroTool : public ribbon_test::AlongEdgeMacroTool {
 public:
  using ribbon_test::AlongEdgeMacroTool::AlongEdgeMacroTool;
  int16_t GetSideToKeep(int32_t) override { return keep; }
  int16_t keep = 1;
};

// The side of an edge in a face read along the face's loops (+1 when a
// loop runs it from its start vertex), 0 when no loop holds it.
int SideInLoops(KROEdge* edge, KROFace* face) {
  for (int32_t d = 1; d <= face->GetNbDomains(); ++d) {
    KRODomain* loop = face->GetDomain(d);
    if (!loop || loop->GetLowDimension() != 1) continue;
    for (int32_t u = 1; u <= loop->GetNbCellUses(); ++u) {
      int16_t o = 0;
      if (loop->GetCell(u, &o) == edge) return o;
    }
  }
  return 0;
}

// A step along B's edge from the origin to (10, 0, 0), its support given
// the bottom and the front as bumpers with their sides; the inside piece
// of the step keeps its track along the edge.
class RibbonBumpersOnSides : public ribbon_test::WithFactory<::testing::Test> {
 protected:
  void Solve(int bottomSide, int frontSide, bool bumpers = true) {
    box = ribbon_test::BoxB(f);
    bodies.Append(box.body);
    domains.Append(box.shell);
    macro.reset(new KeepingMacroTool(f->CreateBody(), bodies, domains, 0));
    KROEdge* edge = ribbon_test::EdgeBetween(box, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
    ASSERT_NE(edge, nullptr);
    support = KROTopRibSupport(edge, 1, 1, 1);
    if (bumpers) {
      support.AddBumper(box.faces[kBottom], bottomSide);
      support.AddBumper(box.faces[kFront], frontSide);
    }
    KROTopRibSupport* supports[1] = {&support};
    step = ribbon_test::SolveStep(*macro, supports, 1, count, lists);
    ASSERT_EQ(count, 1);
    const int32_t inner = ribbon_test::InsidePiece(lists[0]);
    ASSERT_NE(inner, 0);
    piece = lists[0][inner];
    ASSERT_NE(piece->GetTrack(1), nullptr);
    ASSERT_EQ(piece->GetTrack(1)->GetDimension(), 1);
    bottom = macro->GetSupportImage(box.faces[kBottom]);
    front = macro->GetSupportImage(box.faces[kFront]);
  }
  void TearDown() override {
    for (int32_t j = 0; lists && j < count; ++j)
      for (int32_t i = 1; i <= lists[j].Size(); ++i) delete lists[j][i];
    delete[] lists;
    macro.reset();
    WithFactory::TearDown();
  }
  kro_test::Solid box;
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  std::unique_ptr<KeepingMacroTool> macro;
  KROTopRibSupport support;
  KROTopRibNuplet* step = nullptr;
  int32_t count = 0;
  KROListPtrKROTopRibNuplet* lists = nullptr;
  KROTopRibNuplet* piece = nullptr;
  KROFace* bottom = nullptr;
  KROFace* front = nullptr;
};

// The two faces of the edge lie on its two sides, so with equal sides
// given one bumper is kept and the other is not; which one is the face
// whose loop runs the edge the way the rule asks (its loops read here,
// not its side query). Turning the side to keep, or the nuplet along its
// track, swaps them; giving one face the other side puts both on one side,
// the later (the front) written there and nothing on the other side, whose
// side is left as it was.
TEST_F(RibbonBumpersOnSides, KeptAndOtherFollowTheSideToKeep) {
  Solve(1, 1);
  if (HasFatalFailure()) return;
  KROTopRibSupport* s = piece->GetSupp(1);
  ASSERT_EQ(s->GetNumberOfBumpers(), 2);
  ASSERT_EQ(s->GetBumper(1), bottom);
  ASSERT_EQ(s->GetBumper(2), front);
  KROEdge* edge = static_cast<KROEdge*>(s->GetSuppCell());
  const int inBottom = SideInLoops(edge, bottom), inFront = SideInLoops(edge, front);
  ASSERT_EQ(inBottom * inFront, -1);  // one loop runs it each way
  int orientation = 0;
  KROCell* track = piece->GetTrack(1, &orientation);
  const int pi = edge->GetGeometryOrientation() * orientation * track->GetGeometryOrientation();
  ASSERT_EQ(pi * pi, 1);
  // With sides (1, 1) and side 1 kept, the kept face is the one whose loop
  // side times pi is 1.
  KROFace* keptFace = pi * inBottom == 1 ? bottom : front;
  KROFace* otherFace = keptFace == bottom ? front : bottom;
  struct Case {
    const char* name;
    int16_t keep;
    int nupletTurn;
    int bottomSide, frontSide;
    KROCell* kept;
    KROCell* other;
    int keptSide, otherSide;  // 9: left as it was
  };
  const std::vector<Case> cases = {
      {"Sides11Keep1", 1, 1, 1, 1, keptFace, otherFace, 1, 1},
      {"Sides11KeepMinus1", -1, 1, 1, 1, otherFace, keptFace, 1, 1},
      {"Sides11NupletTurned", 1, -1, 1, 1, otherFace, keptFace, 1, 1},
      {"BothSidesTurned", 1, 1, -1, -1, otherFace, keptFace, -1, -1},
      {"FrontTurnedKeep1", 1, 1, 1, -1, keptFace == front ? nullptr : front, keptFace == front ? front : nullptr,
       keptFace == front ? 9 : -1, keptFace == front ? -1 : 9},
      {"KeepNeither", 2, 1, 1, 1, nullptr, front, 9, 1},
  };
  const int own = piece->GetOrientation();
  const KROTopRibSupport saved(*s);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    macro->keep = c.keep;
    piece->SetOrientation(own * c.nupletTurn);
    // The piece's own support given the case's sides, in place (the track
    // stays).
    KROTopRibSupport sided(s->GetSuppCell(), s->GetOrientation(), s->GetSupportType(), s->GetSolType());
    sided.AddBumper(bottom, c.bottomSide);
    sided.AddBumper(front, c.frontSide);
    *s = sided;
    ASSERT_EQ(piece->GetTrack(1), track);
    // The outputs start null: the faces of the given B (no bumper) stand
    // in them before the call.
    KROCell* keptCell = box.faces[kBottom];
    KROCell* otherCell = box.faces[kFront];
    int keptSide = 9, otherSide = 9;
    GetBumpersOnSides(macro.get(), piece, 1, keptCell, otherCell, &keptSide, &otherSide);
    EXPECT_EQ(keptCell, c.kept);
    EXPECT_EQ(otherCell, c.other);
    EXPECT_EQ(keptSide, c.keptSide);
    EXPECT_EQ(otherSide, c.otherSide);
    // The side outputs are optional.
    GetBumpersOnSides(macro.get(), piece, 1, keptCell, otherCell, nullptr, nullptr);
    EXPECT_EQ(keptCell, c.kept);
    EXPECT_EQ(otherCell, c.other);
  }
  *s = saved;
  piece->SetOrientation(own);
}

// Without macro tool the side to keep is 2, as the tool answers: nothing
// is kept and both bumpers go to the other side, the later written.
TEST_F(RibbonBumpersOnSides, WithoutMacroToolNothingIsKept) {
  Solve(1, 1);
  if (HasFatalFailure()) return;
  KROCell *kept = nullptr, *other = nullptr;
  int keptSide = 9, otherSide = 9;
  GetBumpersOnSides(nullptr, piece, 1, kept, other, &keptSide, &otherSide);
  EXPECT_EQ(kept, nullptr);
  EXPECT_EQ(other, front);
  EXPECT_EQ(keptSide, 9);
  EXPECT_EQ(otherSide, 1);
}

// An edge support without bumpers gives two null bumpers and writes no
// side.
TEST_F(RibbonBumpersOnSides, NoBumpersNoSides) {
  Solve(0, 0, false);
  if (HasFatalFailure()) return;
  ASSERT_EQ(piece->GetSupp(1)->GetNumberOfBumpers(), 0);
  KROCell* kept = box.faces[kBottom];
  KROCell* other = box.faces[kFront];
  int keptSide = 9, otherSide = 9;
  GetBumpersOnSides(macro.get(), piece, 1, kept, other, &keptSide, &otherSide);
  EXPECT_EQ(kept, nullptr);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(keptSide, 9);
  EXPECT_EQ(otherSide, 9);
}

// Refused: a null nuplet, a nuplet on the edge support not solved yet (no
// track), a face support's nuplet (0x20006); a support outside 1..n
// (0x2001a). The outputs start null all the same; the sides stay.
TEST_F(RibbonBumpersOnSides, OnlyEdgeTracksOnEdgeSupports) {
  Solve(1, 1);
  if (HasFatalFailure()) return;
  ribbon_test::SectionStep section(f, ribbon_test::BoxB(f), 2, KROMathPoint(0, 0, 15), KROMathVector(0, 0, 1));
  const int32_t inside = section.SolveInside();
  ASSERT_NE(inside, 0);
  // A nuplet on the same edge support, not solved: no track yet.
  KROTopRibSupport* supports[1] = {&support};
  KROTopRibTool* tool = macro->GetTool(supports, 1);
  std::unique_ptr<KROTopRibNuplet> bare(tool->CreateNuplet(supports, 1));
  bare->SetTool(tool);
  struct Case {
    const char* name;
    KROTopRibNuplet* nuplet;
    int32_t support;
    int error;
  };
  const std::vector<Case> cases = {
      {"NullNuplet", nullptr, 1, kNotAnEdge},
      {"NoTrackYet", bare.get(), 1, kNotAnEdge},
      {"FaceSupport", section.lists[0][inside], 1, kNotAnEdge},
      {"SupportZero", piece, 0, kBadSupportNumber},
      {"SupportTwo", piece, 2, kBadSupportNumber},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KROCell* kept = box.faces[kBottom];
    KROCell* other = box.faces[kFront];
    int keptSide = 9, otherSide = 9;
    EXPECT_EQ(Raised([&] { GetBumpersOnSides(macro.get(), c.nuplet, c.support, kept, other, &keptSide, &otherSide); }),
              c.error);
    EXPECT_EQ(kept, nullptr);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(keptSide, 9);
    EXPECT_EQ(otherSide, 9);
  }
}

// ------------------------------------------------ initial exit nuplets

// What the status of a list may change: each nuplet's solution type and
// the type, link and end vertex of its contacts at both ends.
std::vector<std::vector<const void*>> StateOf(KROListPtrKROTopRibNuplet& list) {
  std::vector<std::vector<const void*>> s;
  for (int32_t i = 1; i <= list.Size(); ++i) {
    KROTopRibNuplet* n = list[i];
    std::vector<const void*> row;
    row.push_back(reinterpret_cast<const void*>(static_cast<intptr_t>(n->GetSolType())));
    for (int end : {-1, 1}) {
      KROSupContact c;
      n->GetSupContact(end, 0, 1, c);
      row.push_back(reinterpret_cast<const void*>(static_cast<intptr_t>(c.GetContactType())));
      row.push_back(c.GetLinkCell());
      row.push_back(c.GetEndVertex());
      row.push_back(n->GetTrack(1));
    }
    s.push_back(row);
  }
  return s;
}

using RibbonInitialStatus = ribbon_test::BoxSideTest;

// The section of B's side x = 0 by z = 15 gives three nuplets, none an
// exit nuplet of a relimitation: their status is left as it is, on either
// side, with or without candidates, restricted or not, and the candidates
// (whose operations are the relimitation's) are never asked.
TEST_F(RibbonInitialStatus, FamilyNupletsAreNoExitNuplets) {
  SolveBoxSide();
  if (HasFatalFailure()) return;
  KROListPtrKROTopRibNuplet& list = step->lists[0];
  const auto before = StateOf(list);
  const int objects = f->GetNbObjects();
  KRORelimCandidateFaces candidates;
  for (int side : {1, 2})
    for (bool restricted : {false, true}) {
      SCOPED_TRACE(std::to_string(side) + (restricted ? " restricted" : ""));
      SetInitialNupletsStatus(list, side, &candidates, restricted);
      SetInitialNupletsStatus(list, side, nullptr, restricted);
      EXPECT_EQ(StateOf(list), before);
    }
  EXPECT_EQ(f->GetNbObjects(), objects);
  // An empty list is nothing to do.
  KROListPtrKROTopRibNuplet none;
  SetInitialNupletsStatus(none, 1, &candidates, false);
}

// An exit nuplet of a relimitation among them has both ends decided
// complete (state 0) without candidate faces, restricted or not, unless
// its solution lies beyond its support (bit 2), which leaves it undecided
// (2); the family's nuplets are left as they are. A side other than 1 or 2
// is refused first (0x20010), nothing changed.
TEST_F(RibbonInitialStatus, ExitNupletsAreTheRelimitations) {
  SolveBoxSide();
  if (HasFatalFailure()) return;
  KROListPtrKROTopRibNuplet& list = step->lists[0];
  const auto before = StateOf(list);
  KROTopRibSupport support(*inner->GetSupp(1));
  KROListPtrKROTopRibNuplet withExit;
  withExit.Append(list);
  for (int side : {0, 3, -1}) {
    SCOPED_TRACE(side);
    KRORlmOutNuplet leaving;
    leaving.SetSupport(1, &support);
    leaving.SetSupport(2, &support);
    KROListPtrKROTopRibNuplet one;
    one.Append(withExit);
    one.Append(&leaving);
    EXPECT_EQ(Raised([&] { SetInitialNupletsStatus(one, side, nullptr, false); }), kBadIndex);
    EXPECT_EQ(leaving.GetRelimState(-1), 2);
    EXPECT_EQ(leaving.GetRelimState(1), 2);
  }
  for (int side : {1, 2})
    for (bool restricted : {false, true}) {
      SCOPED_TRACE(std::to_string(side) + (restricted ? " restricted" : ""));
      KRORlmOutNuplet leaving;
      leaving.SetSupport(1, &support);
      leaving.SetSupport(2, &support);
      KROListPtrKROTopRibNuplet one;
    one.Append(withExit);
      one.Append(&leaving);
      EXPECT_EQ(Raised([&] { SetInitialNupletsStatus(one, side, nullptr, restricted); }), -1);
      EXPECT_EQ(leaving.GetRelimState(-1), 0);
      EXPECT_EQ(leaving.GetRelimState(1), 0);
      EXPECT_TRUE(leaving.IsComplete(-1));
      EXPECT_TRUE(leaving.IsComplete(1));
    }
  KRORlmOutNuplet beyond;
  beyond.SetSupport(1, &support);
  beyond.SetSupport(2, &support);
  beyond.SetSolType(2);  // beyond its support
  withExit.Append(&beyond);
  EXPECT_EQ(Raised([&] { SetInitialNupletsStatus(withExit, 1, nullptr, false); }), -1);
  EXPECT_EQ(beyond.GetRelimState(-1), 2);
  EXPECT_EQ(StateOf(list), before);
}

// ------------------------------------------------ a link vertex

class RibbonLinkVertex : public ribbon_test::BoxSideTest {
 protected:
  // The inside piece's end +1 made a cutting contact on `link`.
  void LinkAt(KROCell* link) {
    inner->SetLinkCell(1, link, 1);
    inner->SetContactType(1, KROContactOnLink, 1);
  }
  // Whether each vertex of the copy of B is marked modified in the body.
  std::vector<int> Touched(KROBody* body) const {
    std::vector<int> t;
    for (KROVertex* v : copy.vertices) t.push_back(v->IsTouched(body));
    return t;
  }
};

// A cutting contact whose link is a vertex of the face other than its end
// vertex: the update cuts no face (nothing made) and marks that vertex,
// and that vertex alone, modified in the support body, ready for its
// duplication. A link that is the end vertex, or an edge ending at it, is
// passed over. Either argument place, support 1 or every support.
TEST_F(RibbonLinkVertex, LinkVertexIsMarkedInTheSupportBody) {
  SolveBoxSide();
  if (HasFatalFailure()) return;
  KROBody* body = inner->GetSupportBody(1);
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(body, step->macro->GetCreationBody());
  KROSupContact contact;
  inner->GetSupContact(1, 0, 1, contact);
  KROVertex* end = contact.GetEndVertex();
  ASSERT_NE(end, nullptr);
  const std::vector<int> untouched(copy.vertices.size(), 0);
  const KROMathPoint corner(0, 20, 0);
  size_t at = copy.vertices.size();
  for (size_t i = 0; i < copy.vertices.size(); ++i)
    if (At(copy.vertices[i]).DistanceTo(corner) < 1e-9) at = i;
  ASSERT_LT(at, copy.vertices.size());
  KROVertex* vertex = copy.vertices[at];
  std::vector<int> marked = untouched;
  marked[at] = 1;
  struct Case {
    const char* name;
    bool first;
    int32_t support;
  };
  const std::vector<Case> cases = {{"FirstSupport1", true, 1}, {"FirstAll", true, 0}, {"SecondSupport1", false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (KROVertex* v : copy.vertices) v->ClearTouch();
    ASSERT_EQ(Touched(body), untouched);
    LinkAt(vertex);
    const int objects = f->GetNbObjects();
    if (c.first)
      UpdateCutting(inner, 1, nullptr, 0, c.support);
    else
      UpdateCutting(nullptr, 0, inner, 1, c.support);
    EXPECT_EQ(Touched(body), marked);
    EXPECT_EQ(f->GetNbObjects(), objects);
  }
  // The end vertex itself, or an edge it bounds, as the link: passed over.
  for (KROVertex* v : copy.vertices) v->ClearTouch();
  LinkAt(end);
  UpdateCutting(inner, 1, nullptr, 0, 1);
  EXPECT_EQ(end->IsTouched(body), 0);
  EXPECT_EQ(Touched(body), untouched);
  KROCell* track = inner->GetTrack(1);
  ASSERT_NE(track, nullptr);
  ASSERT_TRUE(end->IsOnBorder(track));
  LinkAt(track);
  UpdateCutting(inner, 1, nullptr, 0, 1);
  EXPECT_EQ(end->IsTouched(body), 0);
  EXPECT_EQ(Touched(body), untouched);
}

// Two nuplets meeting at different link vertices on one support domain
// are refused (0x20002) before either vertex is marked.
TEST_F(RibbonLinkVertex, TwoLinkVerticesOnOneDomainAreRefused) {
  SolveBoxSide();
  if (HasFatalFailure()) return;
  KROBody* body = inner->GetSupportBody(1);
  KROTopRibNuplet* after = step->lists[0][3];
  ASSERT_EQ(after->GetSupportDomain(1), inner->GetSupportDomain(1));
  LinkAt(copy.vertices[0]);
  after->SetLinkCell(-1, copy.vertices[1], 1);
  after->SetContactType(-1, KROContactOnLink, 1);
  for (KROVertex* v : copy.vertices) v->ClearTouch();
  EXPECT_EQ(Raised([&] { UpdateCutting(inner, 1, after, -1, 1); }), kBadTopology);
  EXPECT_EQ(Touched(body), std::vector<int>(copy.vertices.size(), 0));
}

}  // namespace
