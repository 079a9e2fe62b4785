// The relimitation macro tool and tool: the tool per kind of support (entry
// or exit nuplets), the sides kept, free edges, the steering lists, the
// solution type of a contact, the ribbon from a vertex, and the exit
// nuplet's contact cell read on the relimiting face.
#include <gtest/gtest.h>

#include <memory>

#include "KROCartesianPoint.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROIntRib.h"
#include "KROMathVector.h"
#include "KROPoint.h"
#include "KRORelimCandidateFaces.h"
#include "KRORlmMacroTool.h"
#include "KRORlmNuplet.h"
#include "KRORlmRib.h"
#include "KRORlmUtil.h"
#include "KROSupContact.h"
#include "KROTopRib.h"
#include "KROTopRibSupport.h"
#include "KROTopRibTool.h"
#include "KROTopologicalUtilities.h"
#include "KROVertex.h"
#include "RibbonTestSupport.h"

namespace {

using ribbon_test::Raised;

constexpr int kBadNumberOfSupports = 0x2000e;

KROMathPoint At(KROVertex* v) { return v->GetPoint()->GetMathPoint(); }

// B's faces (copies in the macro tool's creation body): x = 10 is the skin
// (support 1), z = 30 relimits it.
class RelimitationMacroTool : public ribbon_test::WithFactory<::testing::Test> {
 protected:
  void Make(int skin, int16_t best = 1) {
    macro.reset();
    bodies.RemoveAll();
    domains.RemoveAll();
    box = ribbon_test::BoxB(f);
    bodies.Append(box.body);
    bodies.Append(box.body);
    domains.Append(box.shell);
    domains.Append(box.shell);
    macro.reset(new KRORlmMacroTool(f->CreateBody(), skin, best, bodies, &domains, nullptr));
    copy = ribbon_test::InCreationBody(box, *macro);
  }
  KROVertex* VertexAt(const KROMathPoint& p) const {
    for (KROVertex* v : copy.vertices)
      if (At(v).DistanceTo(p) < 1e-9) return v;
    return nullptr;
  }
  KROEdge* EdgeBetween(const KROMathPoint& p, const KROMathPoint& q) const {
    for (KROEdge* e : copy.edges) {
      KROVertex *a = nullptr, *b = nullptr;
      e->GetVertices(&a, &b);
      if ((a == VertexAt(p) && b == VertexAt(q)) || (a == VertexAt(q) && b == VertexAt(p))) return e;
    }
    return nullptr;
  }
  void TearDown() override {
    macro.reset();
    WithFactory::TearDown();
  }
  kro_test::Solid box, copy;
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  std::unique_ptr<KRORlmMacroTool> macro;
};

}  // namespace

// The relimiting support's solution type is the kind: 1 gives entry
// nuplets, 2 (outside its face) exit nuplets; a tool of a kind is reused;
// without skin the kind is 1. Two supports only.
TEST_F(RelimitationMacroTool, ToolPerKind) {
  Make(1);
  KROTopRibSupport skin(copy.faces[3], 1, 2, 1), inside(copy.faces[5], 1, 2, 1), outside(copy.faces[5], 1, 2, 2);
  KROTopRibSupport* in[2] = {&skin, &inside};
  KROTopRibSupport* out[2] = {&skin, &outside};
  for (int count : {1, 3, 0}) {
    SCOPED_TRACE(count);
    EXPECT_EQ(Raised([&] { macro->GetTool(in, count); }), kBadNumberOfSupports);
  }
  auto* entryTool = dynamic_cast<KRORlmTool*>(macro->GetTool(in, 2));
  ASSERT_NE(entryTool, nullptr);
  EXPECT_EQ(entryTool->GetKind(), 1);
  EXPECT_EQ(macro->GetTool(in, 2), entryTool);
  auto* exitTool = dynamic_cast<KRORlmTool*>(macro->GetTool(out, 2));
  ASSERT_NE(exitTool, nullptr);
  EXPECT_NE(exitTool, entryTool);
  EXPECT_EQ(exitTool->GetKind(), 2);
  EXPECT_EQ(exitTool->GetSkinToRlm(), 1);
  EXPECT_TRUE(exitTool->GetExtrapolEdge());
  macro->SetExtrapolEdge(false);
  macro->DoNotUseBadFace();
  macro->SetSharpEdgesMode(false);
  EXPECT_FALSE(exitTool->GetExtrapolEdge());
  EXPECT_FALSE(exitTool->CanBadFaceBeUsed());
  EXPECT_FALSE(exitTool->CanSharpEdgesBeExtrapolated());

  std::unique_ptr<KROTopRibNuplet> entry(entryTool->CreateNuplet(in, 2));
  auto* rin = dynamic_cast<KRORlmInNuplet*>(entry.get());
  ASSERT_NE(rin, nullptr);
  rin->SetTool(entryTool);
  EXPECT_EQ(rin->GetSkinIndex(), 1);
  EXPECT_EQ(rin->GetSkinFace(), copy.faces[3]);
  EXPECT_EQ(rin->GetRlmFace(), copy.faces[5]);
  std::unique_ptr<KROTopRibNuplet> leaving(exitTool->CreateNuplet(out, 2));
  auto* rout = dynamic_cast<KRORlmOutNuplet*>(leaving.get());
  ASSERT_NE(rout, nullptr);
  rout->SetTool(exitTool);

  // The contact cell on the relimiting face z = 30: an edge of it stays;
  // the edge x = 10, y = 20 gives its vertex on z = 30; an edge of z = 0
  // has no vertex there and nothing is stored.
  KROEdge* top = EdgeBetween(KROMathPoint(10, 0, 30), KROMathPoint(10, 20, 30));
  KROEdge* e = EdgeBetween(KROMathPoint(10, 20, 0), KROMathPoint(10, 20, 30));
  KROEdge* bottom = EdgeBetween(KROMathPoint(10, 0, 0), KROMathPoint(10, 20, 0));
  ASSERT_TRUE(top && e && bottom);
  bool flag = false;
  rout->SetExtrapolationContactCell(1, top, true);
  EXPECT_EQ(rout->GetExtrapolationContactCell(1, &flag), top);
  EXPECT_TRUE(flag);
  rout->SetExtrapolationContactCell(1, e, false);
  EXPECT_EQ(rout->GetExtrapolationContactCell(1, &flag), VertexAt(KROMathPoint(10, 20, 30)));
  EXPECT_FALSE(flag);
  rout->SetExtrapolationContactCell(1, bottom, true);
  EXPECT_EQ(rout->GetExtrapolationContactCell(1, &flag), VertexAt(KROMathPoint(10, 20, 30)));
  EXPECT_FALSE(flag);
  leaving.reset();
  entry.reset();

  Make(0);
  KROTopRibSupport a(copy.faces[3], 1, 2, 2), b(copy.faces[5], 1, 2, 2);
  KROTopRibSupport* none[2] = {&a, &b};
  auto* plain = dynamic_cast<KRORlmTool*>(macro->GetTool(none, 2));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetKind(), 1);
  EXPECT_EQ(plain->GetSkinToRlm(), 0);
}

// Sides kept and free edges, reversed and not.
TEST_F(RelimitationMacroTool, SidesAndFreeEdges) {
  Make(2);
  EXPECT_EQ(macro->GetSideToKeep(1), 1);
  EXPECT_EQ(macro->GetSideToKeep(2), -1);
  EXPECT_EQ(macro->GetSideToKeep(3), 2);
  macro->ReverseSides();
  EXPECT_EQ(macro->GetSideToKeep(1), -1);
  EXPECT_EQ(macro->GetSideToKeep(2), 1);
  EXPECT_EQ(macro->GetSideToKeep(3), 2);
  EXPECT_TRUE(macro->IsSkinToRlm(2));
  EXPECT_FALSE(macro->IsSkinToRlm(1));
  EXPECT_FALSE(macro->IsStoppedByFreeEdge(1));
  EXPECT_TRUE(macro->IsStoppedByFreeEdge(2));
  Make(0);
  for (int i : {1, 2, 3}) EXPECT_TRUE(macro->IsStoppedByFreeEdge(i)) << i;
}

// The lists: repeats kept, reset empties; a candidate set added once; a
// ribbon named twice and unset once stays named.
TEST_F(RelimitationMacroTool, SteeringLists) {
  Make(1);
  macro->AddRelimitingFace(copy.faces[5]);
  macro->AddRelimitingFace(copy.faces[5]);
  macro->AddNonRelimitingFace(copy.faces[0]);
  KROListPtrKROFace faces;
  macro->GetListOfRelimitingFaces(faces);
  EXPECT_EQ(faces.Size(), 2);
  EXPECT_TRUE(macro->FaceIsRelimiting(copy.faces[5]));
  EXPECT_FALSE(macro->FaceIsRelimiting(copy.faces[0]));
  EXPECT_TRUE(macro->FaceIsNonRelimiting(copy.faces[0]));
  macro->ResetListOfRelimitingFaces();
  EXPECT_FALSE(macro->FaceIsRelimiting(copy.faces[5]));

  EXPECT_EQ(macro->GetListOfRelimCandidateFaces(), nullptr);
  KRORelimCandidateFaces set;
  macro->AddRelimCandidateFaces(&set);
  macro->AddRelimCandidateFaces(&set);
  ASSERT_NE(macro->GetListOfRelimCandidateFaces(), nullptr);
  EXPECT_EQ(macro->GetListOfRelimCandidateFaces()->Size(), 1);

  KRORlmRib ribbon(nullptr, 1);
  EXPECT_FALSE(macro->QueryPropagateBeforeCompletion(&ribbon));
  macro->SetPropagateBeforeCompletion(&ribbon);
  macro->SetPropagateBeforeCompletion(&ribbon);
  macro->UnsetPropagateBeforeCompletion(&ribbon);
  EXPECT_TRUE(macro->QueryPropagateBeforeCompletion(&ribbon));
  macro->UnsetPropagateBeforeCompletion(&ribbon);
  EXPECT_FALSE(macro->QueryPropagateBeforeCompletion(&ribbon));

  // The remembered ribbon of a vertex, forgotten with the exits.
  KROVertex* v = VertexAt(KROMathPoint(10, 20, 30));
  EXPECT_EQ(macro->GetOriginalRib(v, 1), 0);
  macro->SetOriginalRibForVertex(4, v);
  EXPECT_EQ(macro->GetOriginalRib(v, 1), 4);
  macro->ClearExitNuplet();
  EXPECT_EQ(macro->GetOriginalRib(v, 1), 0);
}

// A contact is of solution type 2 when its track is an edge for exit
// nuplets, or its base face is an initial face of the data for exit
// nuplets with its link one of their border edges or a vertex on one;
// otherwise the macro tool's default.
TEST_F(RelimitationMacroTool, SolutionTypeOfAContact) {
  Make(1);
  const int plain = macro->GetDefaultTypeSol();
  ASSERT_NE(plain, 2);
  KROEdge* top = EdgeBetween(KROMathPoint(10, 0, 30), KROMathPoint(10, 20, 30));
  KROEdge* e = EdgeBetween(KROMathPoint(10, 20, 0), KROMathPoint(10, 20, 30));
  ASSERT_TRUE(top && e);
  KROVertex* corner = VertexAt(KROMathPoint(10, 20, 30));
  KROVertex* far = VertexAt(KROMathPoint(0, 0, 0));
  KROFace* x10 = copy.faces[3];
  const KROSupContact onTop(corner, top, e, x10, 16);
  const KROSupContact atCorner(corner, corner, nullptr, x10, 16);
  const KROSupContact atFar(far, far, nullptr, x10, 16);
  for (const KROSupContact* c : {&onTop, &atCorner, &atFar}) EXPECT_EQ(macro->GetTypeSol(1, c), plain);
  macro->AddEdgeForOutNuplet(e);
  EXPECT_EQ(macro->GetTypeSol(1, &onTop), 2);
  EXPECT_EQ(macro->GetTypeSol(1, &atCorner), plain);
  macro->ResetListOfEdgesForOutNuplet();
  KROListPtrKROEdge edges;
  KROListPtrKROFace faces;
  edges.Append(top);
  faces.Append(x10);
  macro->SetIsotopoInfoForOutNuplet(edges, faces);
  EXPECT_EQ(macro->GetTypeSol(1, &onTop), 2);
  EXPECT_EQ(macro->GetTypeSol(1, &atCorner), 2);
  EXPECT_EQ(macro->GetTypeSol(1, &atFar), plain);
  // Another base face is not in the data.
  const KROSupContact elsewhere(corner, top, nullptr, copy.faces[5], 16);
  EXPECT_EQ(macro->GetTypeSol(1, &elsewhere), plain);
}

// Candidates after the position given: solution type 1 first with best
// type 1, last otherwise, each group in its order; one group alone, or a
// position past the candidates, changes nothing.
TEST_F(RelimitationMacroTool, ReorderCandidates) {
  for (int16_t best : {1, 0}) {
    SCOPED_TRACE(best);
    Make(1, best);
    KROTopRibSupCand set;
    const int types[5] = {2, 1, 2, 1, 8};
    KROTopRibSupport* made[5];
    for (int k = 0; k < 5; ++k) {
      made[k] = new KROTopRibSupport(copy.faces[static_cast<size_t>(k)], 1, 2, types[k]);
      set.GetSupportCandidatesList()->Append(made[k]);
    }
    macro->ReorderCandidates(nullptr, 1, 1, &set);
    const int firstOnes[5] = {0, 1, 3, 2, 4};
    const int lastOnes[5] = {0, 2, 4, 1, 3};
    for (int k = 0; k < 5; ++k)
      EXPECT_EQ(set.ReadSupportCandidate(k + 1), made[(best == 1 ? firstOnes : lastOnes)[k]]) << k;
    // Past the candidates, or within one group: as they stand.
    for (int m : {5, 7, 3}) {
      std::vector<KROTopRibSupport*> before;
      for (int k = 1; k <= 5; ++k) before.push_back(set.ReadSupportCandidate(k));
      macro->ReorderCandidates(nullptr, 1, m, &set);
      for (int k = 1; k <= 5; ++k) EXPECT_EQ(set.ReadSupportCandidate(k), before[static_cast<size_t>(k - 1)]) << m;
    }
  }
}

// The relimitation type at B's convex edge x = 10, z = 30 between the skin
// face x = 10 and the candidate z = 30: 1 when the support turns with the
// edge (orientation +1), else the contact's solution type; at the corner
// vertex an exit nuplet reads the edge from its contact cell there.
TEST_F(RelimitationMacroTool, RelimitationTypeOfACandidate) {
  Make(1);
  const int plain = macro->GetDefaultTypeSol();
  ASSERT_NE(plain, 1);
  KROEdge* top = EdgeBetween(KROMathPoint(10, 0, 30), KROMathPoint(10, 20, 30));
  ASSERT_NE(top, nullptr);
  KROVertex* corner = VertexAt(KROMathPoint(10, 20, 30));
  KROFace* x10 = copy.faces[3];
  KROFace* z30 = copy.faces[5];
  KROTopRibSupport candidate(z30, 1, 2, 1);
  const KROSupContact onEdge(corner, top, nullptr, x10, 16);
  const KROSupContact atCorner(corner, corner, nullptr, x10, 16);
  for (int o : {1, -1}) {
    SCOPED_TRACE(o);
    KROTopRibSupport skin(x10, o, 2, 1), outside(z30, 1, 2, 2);
    KROTopRibSupport* supports[2] = {&skin, &outside};
    KROTopRibTool* tool = macro->GetTool(supports, 2);
    std::unique_ptr<KROTopRibNuplet> n(tool->CreateNuplet(supports, 2));
    n->SetTool(tool);
    auto* out = dynamic_cast<KRORlmOutNuplet*>(n.get());
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(macro->GetTypeOfRlm(1, n.get(), 1, onEdge, &candidate), o == 1 ? 1 : plain);
    // Without a contact cell at the corner there is no edge: the type.
    EXPECT_EQ(macro->GetTypeOfRlm(1, n.get(), 1, atCorner, &candidate), plain);
    out->SetExtrapolationContactCell(1, top, true);
    EXPECT_EQ(macro->GetTypeOfRlm(1, n.get(), 1, atCorner, &candidate), o == 1 ? 1 : plain);
  }
}

// The data of a contact at B's corner (10, 20, 30) between the skin face
// x = 10 and the relimiting face z = 30: its parameters on both faces;
// one face on both supports does not cross itself and is singular; a
// contact on the edge x = 10, y = 20 lying on the face y = 20 is reported
// along that edge onto z = 30 (at the corner), and not from the skin face
// itself.
TEST_F(RelimitationMacroTool, InitialAndExitData) {
  Make(1);
  KROEdge* e = EdgeBetween(KROMathPoint(10, 20, 0), KROMathPoint(10, 20, 30));
  ASSERT_NE(e, nullptr);
  KROVertex* corner = VertexAt(KROMathPoint(10, 20, 30));
  KROFace* x10 = copy.faces[3];
  KROFace* y20 = copy.faces[4];
  KROFace* z30 = copy.faces[5];
  struct Case {
    const char* name;
    KROFace* second;
    KROSupContact first;
    bool math, singular;
  };
  const Case cases[] = {
      {"plain", z30, KROSupContact(corner, nullptr, x10, x10, 8), true, false},
      {"same face", x10, KROSupContact(corner, nullptr, x10, x10, 8), true, true},
      {"reported", z30, KROSupContact(corner, e, y20, x10, 16), true, false},
      {"on its own face", z30, KROSupContact(corner, e, x10, x10, 16), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KROTopRibSupport skin(x10, 1, 2, 1), other(c.second, 1, 2, 1);
    KROTopRibSupport* supports[2] = {&skin, &other};
    KROTopRibTool* tool = macro->GetTool(supports, 2);
    std::unique_ptr<KROTopRibNuplet> n(tool->CreateNuplet(supports, 2));
    n->SetTool(tool);
    auto* contacts = new KROSupContact[2];
    contacts[0] = c.first;
    contacts[1] = KROSupContact(corner, nullptr, c.second, c.second, 8);
    tool->SetInitContact(contacts, nullptr);
    EXPECT_TRUE(n->ComputeInitAndExitData(1));
    bool top = false, math = false, singular = false, status = false;
    tool->GetQuality(0, top, math, singular, status);
    EXPECT_TRUE(top);
    EXPECT_EQ(math, c.math);
    EXPECT_EQ(singular, c.singular);
    if (!c.math) continue;
    for (int k = 1; k <= 2; ++k) {
      KROMathPoint p;
      ASSERT_TRUE(EvalOnFace(tool->GetContactXParam(0, k).GetSurParam(), k == 1 ? x10 : c.second, KROEvalPoint, &p, nullptr));
      EXPECT_LT(p.DistanceTo(KROMathPoint(10, 20, 30)), 1e-6) << k;
    }
  }
}

// An end of the skin's track on a vertex of its own, its contact on a
// link vertex at B's corner made in the creation body (type 16): the end
// vertex is merged into the link vertex, which becomes the end vertex; the
// other end, whose contact is on its own end vertex, keeps it. The corner
// of the support body's copy is never merged into (the copies are held
// frozen by the macro tool).
TEST_F(RelimitationMacroTool, EndVertexMergedIntoTheLinkVertex) {
  Make(1);
  KROFace* x10 = copy.faces[3];
  KROFace* z30 = copy.faces[5];
  KROVertex* corner = VertexAt(KROMathPoint(10, 20, 30));
  KROBody* body = macro->GetCreationBody();
  auto vertexAt = [&](const KROMathPoint& p) {
    KROVertex* v = body->CreateVertex();
    v->SetPoint(f->CreateMacroPoint(f->CreateCartesianPoint(p)));
    return v;
  };
  KROVertex* link = vertexAt(KROMathPoint(10, 20, 30));
  for (KROVertex* target : {corner, link}) {
    SCOPED_TRACE(target == corner ? "corner of the copy" : "link vertex");
    KROTopRibSupport skin(x10, 1, 2, 1), other(z30, 1, 2, 1);
    KROTopRibSupport* supports[2] = {&skin, &other};
    KROTopRibTool* tool = macro->GetTool(supports, 2);
    std::unique_ptr<KROTopRibNuplet> n(tool->CreateNuplet(supports, 2));
    n->SetTool(tool);
    auto* rn = dynamic_cast<KRORlmNuplet*>(n.get());
    ASSERT_NE(rn, nullptr);
    KROVertex* start = vertexAt(KROMathPoint(10, 0, 30));
    KROVertex* end = vertexAt(KROMathPoint(10, 20, 30));
    n->SwapEndVertex(start, 1, -1);
    n->SwapEndVertex(end, 1, 1);
    n->SetLinkCell(-1, start, 1);
    n->SetContactType(-1, KROContactOnLink, 1);
    n->SetLinkCell(1, target, 1);
    n->SetContactType(1, KROContactOnLink, 1);
    rn->MergeEndVertexWithLinkCell();
    EXPECT_EQ(n->GetEndVertex(1, 1), target == link ? link : end);
    EXPECT_EQ(n->GetEndVertex(-1, 1), start);
  }
  EXPECT_LT(At(link).DistanceTo(KROMathPoint(10, 20, 30)), 1e-9);
}

namespace {
// An entry nuplet whose track the test gives.
class ProbeIn : public KRORlmInNuplet {
 public:
  using KROTopRibNuplet::AddTrack;
};
}  // namespace

// Contacts carried from a previous nuplet whose skin track runs along B's
// edge x = 10, z = 30 (on the border of the skin face) and ends at the
// corner without a link of its own: the skin contact links its end vertex
// (type 16) with the previous nuplet's relimiting face z = 30 as its cell.
TEST_F(RelimitationMacroTool, SkinContactLinksItsEndVertex) {
  Make(1);
  KROFace* x10 = copy.faces[3];
  KROFace* z30 = copy.faces[5];
  KROEdge* top = EdgeBetween(KROMathPoint(10, 0, 30), KROMathPoint(10, 20, 30));
  KROVertex* corner = VertexAt(KROMathPoint(10, 20, 30));
  ASSERT_TRUE(top && corner);
  KROTopRibSupport skin(x10, 1, 2, 1), other(z30, 1, 2, 1);
  KROTopRibSupport* supports[2] = {&skin, &other};
  auto* tool = dynamic_cast<KRORlmTool*>(macro->GetTool(supports, 2));
  ASSERT_NE(tool, nullptr);
  ProbeIn previous;
  previous.SetSupport(1, &skin);
  previous.SetSupport(2, &other);
  previous.SetTool(tool);
  previous.AddTrack(top, 1);
  previous.SwapEndVertex(corner, 1, 1);
  previous.SetContactType(1, KROContactOnBase, 1);
  std::unique_ptr<KROTopRibNuplet> next(tool->CreateNuplet(supports, 2));
  next->SetTool(tool);
  KROSupContact contacts[2];
  ASSERT_TRUE(tool->BuildContacts(&previous, next.get(), 1, contacts));
  EXPECT_EQ(contacts[0].GetEndVertex(), corner);
  EXPECT_EQ(contacts[0].GetLinkCell(), corner);
  EXPECT_EQ(contacts[0].GetContactType(), KROContactOnLink);
  EXPECT_EQ(contacts[0].GetBaseCell(), z30);
  EXPECT_EQ(contacts[0].GetTrackCell(), top);
  previous.SetTool(nullptr);
}

// The relimitation utility of an end of a nuplet relimited by z = 30 (skin
// x = 10 as support 1): the search runs against the loop at end +1 and
// along it at end -1, the other way once inverted or with the sides
// reversed; the edges leaving a vertex both ways are its two edges on the
// face; a bad end or null nuplet is refused.
TEST_F(RelimitationMacroTool, RelimitationUtility) {
  Make(1);
  KROFace* x10 = copy.faces[3];
  KROFace* z30 = copy.faces[5];
  KROEdge* top = EdgeBetween(KROMathPoint(10, 0, 30), KROMathPoint(10, 20, 30));
  KROVertex* corner = VertexAt(KROMathPoint(10, 20, 30));
  KROVertex* other = VertexAt(KROMathPoint(10, 0, 30));
  ASSERT_TRUE(top && corner && other);
  KROTopRibSupport skin(x10, 1, 2, 1), relimiting(z30, 1, 2, 1);
  KROTopRibSupport* supports[2] = {&skin, &relimiting};
  auto* tool = dynamic_cast<KRORlmTool*>(macro->GetTool(supports, 2));
  ASSERT_NE(tool, nullptr);
  std::unique_ptr<KROTopRibNuplet> n(tool->CreateNuplet(supports, 2));
  n->SetTool(tool);
  auto* rn = dynamic_cast<KRORlmNuplet*>(n.get());
  ASSERT_NE(rn, nullptr);
  for (int end : {0, 2}) EXPECT_EQ(Raised([&] { delete tool->CreateRlmUtil(rn, end); }), 0x20002) << end;
  EXPECT_EQ(Raised([&] { delete tool->CreateRlmUtil(nullptr, 1); }), 0x20002);

  std::unique_ptr<KRORlmUtil> plus(tool->CreateRlmUtil(rn, 1)), minus(tool->CreateRlmUtil(rn, -1));
  EXPECT_EQ(plus->GetSupportFace(), z30);
  EXPECT_EQ(plus->GetSupportState(), 1);
  KRODomain* loop = nullptr;
  int dPlus = 0, dMinus = 0;
  plus->GetLoopAndDirection(top, loop, dPlus);
  ASSERT_NE(loop, nullptr);
  minus->GetLoopAndDirection(top, loop, dMinus);
  EXPECT_EQ(dPlus, -1);
  EXPECT_EQ(dMinus, 1);
  plus->InvertExtrapolVertexSearchDirection();
  plus->GetLoopAndDirection(top, loop, dPlus);
  EXPECT_EQ(dPlus, 1);
  plus->InvertExtrapolVertexSearchDirection();
  macro->ReverseSides();
  plus->GetLoopAndDirection(top, loop, dPlus);
  EXPECT_EQ(dPlus, 1);
  macro->ReverseSides();

  KROEdge* forward = plus->GetAdjacentEdge(1, corner);
  KROEdge* backward = plus->GetAdjacentEdge(-1, corner);
  ASSERT_TRUE(forward && backward);
  EXPECT_NE(forward, backward);
  EXPECT_TRUE(forward == top || backward == top);
  EXPECT_TRUE(forward->IsOnBorder(z30) && backward->IsOnBorder(z30));
  EXPECT_EQ(Raised([&] { plus->GetAdjacentEdge(0, corner); }), 0x20002);

  // A plain support keeps walking past convex corners met by one other
  // sharp edge: round the box's top face the walk finds no stop in a turn.
  KROEdge *previous = nullptr, *current = nullptr;
  int reason = 7;
  EXPECT_EQ(plus->GetExtrapolationVertex(top, previous, current, corner, &reason), nullptr);
  EXPECT_EQ(reason, 0);

  // Locations along the loop from the corner.
  EXPECT_EQ(plus->GetCellLocation(corner, corner, top), 1);
  EXPECT_EQ(plus->GetCellLocation(corner, corner, corner), 2);
  EXPECT_EQ(plus->GetCellLocation(top, corner, top), -1);
  EXPECT_EQ(plus->GetCellLocation(top, corner, corner), 2);
  EXPECT_EQ(plus->GetCellLocation(forward, corner, backward), -1);
  EXPECT_EQ(plus->GetCellLocation(backward, corner, forward), 1);

  // The convex edge x = 10, z = 30 propagates one way from each end.
  int fromCorner = 0, fromOther = 0;
  KROTopSharpness sharpness;
  plus->ComputePropagationDirection(corner, x10, fromCorner, sharpness, top);
  EXPECT_EQ(sharpness.sharpness, 1);
  plus->ComputePropagationDirection(other, x10, fromOther, sharpness, top);
  EXPECT_EQ(fromCorner * fromOther, -1);
  EXPECT_EQ(Raised([&] { plus->ComputePropagationDirection(corner, x10, fromCorner, sharpness, nullptr); }),
            0x20002);
}

// The extrapolation vertex of an exit nuplet's end recorded as its contact
// cell (with its flag) is the answer, between its two border edges on the
// relimiting face z = 30.
TEST_F(RelimitationMacroTool, ExtrapolationVertexFromTheContactCell) {
  Make(1);
  KROFace* x10 = copy.faces[3];
  KROFace* z30 = copy.faces[5];
  KROVertex* corner = VertexAt(KROMathPoint(10, 20, 30));
  KROTopRibSupport skin(x10, 1, 2, 1), relimiting(z30, 1, 2, 2);
  KROTopRibSupport* supports[2] = {&skin, &relimiting};
  auto* tool = dynamic_cast<KRORlmTool*>(macro->GetTool(supports, 2));
  ASSERT_NE(tool, nullptr);
  std::unique_ptr<KROTopRibNuplet> n(tool->CreateNuplet(supports, 2));
  n->SetTool(tool);
  auto* out = dynamic_cast<KRORlmOutNuplet*>(n.get());
  ASSERT_NE(out, nullptr);
  out->SetRelimState(-1, 0);
  out->SetExtrapolationContactCell(1, corner, true);
  KROCell *before = nullptr, *after = nullptr;
  int location = 9;
  EXPECT_EQ(out->GetExtrapolationVertex(1, before, after, nullptr, &location), corner);
  ASSERT_TRUE(before && after);
  EXPECT_NE(before, after);
  EXPECT_TRUE(before->IsOnBorder(z30) && after->IsOnBorder(z30));
  EXPECT_TRUE(corner->IsOnBorder(before) && corner->IsOnBorder(after));
}

// Completing the end of an exit nuplet at B's corner (10,20,30) of the
// relimiting face z = 30: the corner, recorded as the end's contact cell,
// is the extrapolation vertex; it is not the other end's, so the
// relimitation supports round it become the end's candidates (one: the
// face on the border edge leaving the corner, switched to its
// complement), with one direction, one contact pair and one tangent,
// nothing kept for a switch; asked again at the same vertex, nothing is
// made anew. Without edge ribbons allowed no ribbon is made. The
// candidate's face runs down from the corner, against the relimiting
// face's normal there: the end intersects it. An end in state 0 is
// complete.
TEST_F(RelimitationMacroTool, ExitNupletCompletedAtACorner) {
  Make(1);
  KROFace* x10 = copy.faces[3];
  KROFace* y20 = copy.faces[4];
  KROFace* z30 = copy.faces[5];
  KROVertex* corner = VertexAt(KROMathPoint(10, 20, 30));
  ASSERT_NE(corner, nullptr);
  KROTopRibSupport skin(x10, 1, 2, 1), relimiting(z30, 1, 2, 2);
  KROTopRibSupport* supports[2] = {&skin, &relimiting};
  auto* tool = dynamic_cast<KRORlmTool*>(macro->GetTool(supports, 2));
  ASSERT_NE(tool, nullptr);
  std::unique_ptr<KROTopRibNuplet> n(tool->CreateNuplet(supports, 2));
  n->SetTool(tool);
  auto* out = dynamic_cast<KRORlmOutNuplet*>(n.get());
  ASSERT_NE(out, nullptr);
  out->SetRelimState(-1, 0);
  EXPECT_TRUE(out->IsComplete(-1));
  out->SetExtrapolationContactCell(1, corner, true);
  KRORlmRib* ribbon = nullptr;
  int direction = 9;
  int16_t orientation = 9;
  bool reached = true;
  out->Complete(1, false, ribbon, direction, orientation, reached);
  EXPECT_EQ(ribbon, nullptr);
  EXPECT_EQ(direction, 0);
  EXPECT_EQ(orientation, 2);
  EXPECT_FALSE(reached);
  EXPECT_EQ(out->GetExtrapolationContactCell(1), corner);
  EXPECT_EQ(out->GetPrevExtrVertex(1), corner);
  KRORawCollint* directions = nullptr;
  KRORawCollPV* contacts = nullptr;
  KROTopRibSupCand* candidates = out->GetExtrapolationCandidates(1, &directions, &contacts, false);
  ASSERT_NE(candidates, nullptr);
  ASSERT_EQ(candidates->GetNbSupportCandidates(), 1);
  KROTopRibSupport* s = candidates->ReadSupportCandidate(1);
  EXPECT_TRUE(s->GetOldSuppCell() == x10 || s->GetOldSuppCell() == y20);
  ASSERT_TRUE(directions && contacts);
  EXPECT_EQ(directions->Size(), 1);
  ASSERT_EQ(contacts->Size(), 1);
  auto* pair = static_cast<KROSupContact*>((*contacts)[1]);
  EXPECT_EQ(pair[0].GetEndVertex(), corner);
  EXPECT_EQ(pair[0].GetContactType(), 16);
  ASSERT_NE(out->GetExtrapolationTangents(1), nullptr);
  EXPECT_NEAR(out->GetExtrapolationTangents(1)[0].Norm(), 1.0, 1e-9);
  EXPECT_EQ(out->GetSupportForSwitch(1, false), nullptr);
  out->Complete(1, false, ribbon, direction, orientation, reached);
  EXPECT_EQ(out->GetExtrapolationCandidates(1)->GetNbSupportCandidates(), 1);
  EXPECT_TRUE(out->IsIntersecting(1));
}

// The solution carrying a support on past a vertex along the border edge
// x = 10, z = 30, run on the other support's plane. The edge's box there
// ends at its vertices, so the solution ends at the vertex it was asked
// from (the sense of the run is right), on the edge's own curve: from the
// contact's link edge, or found as the one edge at the vertex on both
// faces. The sign is the same for either support across the convex edge
// and flips with the support's orientation; strategy 3 builds nothing, nor
// does a vertex without edge on the face.
TEST_F(RelimitationMacroTool, ExtrapolationSolutionAlongABorderEdge) {
  Make(1);
  KROFace* x10 = copy.faces[3];
  KROFace* z30 = copy.faces[5];
  KROEdge* top = EdgeBetween(KROMathPoint(10, 0, 30), KROMathPoint(10, 20, 30));
  KROVertex* corner = VertexAt(KROMathPoint(10, 20, 30));
  KROVertex* other = VertexAt(KROMathPoint(10, 0, 30));
  KROVertex* far = VertexAt(KROMathPoint(0, 0, 0));
  ASSERT_TRUE(top && corner && other && far);
  KROTopRibSupport skin(x10, 1, 2, 1), relimiting(z30, 1, 2, 1), reversed(x10, -1, 2, 1);
  KROTopRibSupport* supports[2] = {&skin, &relimiting};
  auto* tool = dynamic_cast<KRORlmTool*>(macro->GetTool(supports, 2));
  ASSERT_NE(tool, nullptr);
  std::unique_ptr<KROTopRibNuplet> n(tool->CreateNuplet(supports, 2));
  n->SetTool(tool);
  auto* rn = dynamic_cast<KRORlmNuplet*>(n.get());
  ASSERT_NE(rn, nullptr);
  std::unique_ptr<KRORlmUtil> util(tool->CreateRlmUtil(rn, 1));

  struct Run {
    KROIntRibGeoNuplet* geo = nullptr;
    int direction = 0;
    int strategy = 0;
    ~Run() { delete geo; }
  };
  auto endPoint = [](const Run& r) {
    KROMathPoint p;
    r.geo->GetEdgeCurve()->Eval(*r.geo->GetEndParam(0, 1), &p);
    return p;
  };
  {
    Run r;
    r.strategy = 3;
    KROSupContact contact(corner, corner, top, x10, 16);
    util->GetExtrapolGeoNuplet(corner, &contact, nullptr, supports, 1, nullptr, r.direction, r.geo, r.strategy);
    EXPECT_EQ(r.geo, nullptr);
    EXPECT_EQ(r.direction, 0);
  }
  int signs[2] = {0, 0};
  for (int index : {1, 2}) {
    for (KROVertex* v : {corner, other}) {
      for (bool linked : {true, false}) {
        Run r;
        KROSupContact contact(v, v, linked ? top : nullptr, x10, 16);
        util->GetExtrapolGeoNuplet(v, &contact, nullptr, supports, index, nullptr, r.direction, r.geo, r.strategy);
        ASSERT_NE(r.geo, nullptr) << index << linked;
        EXPECT_EQ(r.geo->GetEdgeCurve(), top->GetCurve());
        ASSERT_NE(r.geo->GetEndParam(0, 1), nullptr);
        EXPECT_LT(endPoint(r).DistanceTo(At(v)), 1e-6) << index << linked;
        EXPECT_EQ(r.geo->GetSide(0), -r.geo->GetSide(1));
        EXPECT_TRUE(r.geo->GetReference(0) && r.geo->GetReference(1));
        signs[index - 1] = r.direction;
      }
    }
  }
  EXPECT_TRUE(signs[0] == 1 || signs[0] == -1);
  EXPECT_EQ(signs[0], signs[1]);
  {
    Run r;
    KROTopRibSupport* flipped[2] = {&reversed, &relimiting};
    KROSupContact contact(corner, corner, top, x10, 16);
    util->GetExtrapolGeoNuplet(corner, &contact, nullptr, flipped, 1, nullptr, r.direction, r.geo, r.strategy);
    EXPECT_EQ(r.direction, -signs[0]);
  }
  {
    Run r;
    KROSupContact contact(far, nullptr, nullptr, x10, 16);
    util->GetExtrapolGeoNuplet(far, &contact, nullptr, supports, 1, nullptr, r.direction, r.geo, r.strategy);
    EXPECT_EQ(r.geo, nullptr);
  }
  EXPECT_EQ(Raised([&] {
              int d = 0, s = 0;
              KROIntRibGeoNuplet* g = nullptr;
              util->GetExtrapolGeoNuplet(corner, nullptr, nullptr, supports, 3, nullptr, d, g, s);
            }),
            0x20002);
}

// The extrapolation edge ribbon across the relimiting face z = 30 towards
// a next support that never meets it (the parallel face z = 0): no ribbon,
// side 2, the vertex and the factory as they were, in either direction (a
// direction given skips the extrapolation solution: strategy 3). A contact
// ending at another vertex is refused first.
TEST_F(RelimitationMacroTool, ExtrapolationEdgeRibbonThatCannotBeMade) {
  Make(1);
  KROFace* x10 = copy.faces[3];
  KROFace* z30 = copy.faces[5];
  KROVertex* corner = VertexAt(KROMathPoint(10, 20, 30));
  KROVertex* low = VertexAt(KROMathPoint(10, 20, 0));
  ASSERT_TRUE(corner && low);
  KROEdge* a = EdgeBetween(KROMathPoint(0, 20, 0), KROMathPoint(10, 20, 0));
  KROEdge* b = EdgeBetween(KROMathPoint(10, 0, 0), KROMathPoint(10, 20, 0));
  ASSERT_TRUE(a && b);
  KROFace* z0 = nullptr;
  for (KROFace* face : copy.faces)
    if (a->IsOnBorder(face) && b->IsOnBorder(face)) z0 = face;
  ASSERT_NE(z0, nullptr);
  KROTopRibSupport skin(x10, 1, 2, 1), relimiting(z30, 1, 2, 1), next(z0, 1, 2, 1);
  KROTopRibSupport* supports[2] = {&skin, &relimiting};
  auto* tool = dynamic_cast<KRORlmTool*>(macro->GetTool(supports, 2));
  ASSERT_NE(tool, nullptr);
  std::unique_ptr<KROTopRibNuplet> n(tool->CreateNuplet(supports, 2));
  n->SetTool(tool);
  auto* rn = dynamic_cast<KRORlmNuplet*>(n.get());
  ASSERT_NE(rn, nullptr);
  std::unique_ptr<KRORlmUtil> util(tool->CreateRlmUtil(rn, 1));
  KROSupContact contact(corner, nullptr, z30, z30, 8);
  KROBody* body = macro->GetCreationBody();
  const int before = f->GetNbObjects();
  for (int d : {1, -1}) {
    KROVertex* v = corner;
    int direction = d, side = 0, strategy = 0;
    KRORlmRib* rib = nullptr;
    util->CreateExtrapolationEdgeRibbon(body, v, &next, nullptr, direction, rib, side, contact, nullptr, strategy,
                                        nullptr);
    EXPECT_EQ(rib, nullptr) << d;
    EXPECT_EQ(side, 2);
    EXPECT_EQ(v, corner);
    EXPECT_EQ(strategy, 3);
    EXPECT_EQ(f->GetNbObjects(), before) << d;
  }
  KROVertex* v = low;
  int direction = 1, side = 0, strategy = 0;
  KRORlmRib* rib = nullptr;
  EXPECT_EQ(Raised([&] {
              util->CreateExtrapolationEdgeRibbon(body, v, &next, nullptr, direction, rib, side, contact, nullptr,
                                                  strategy, nullptr);
            }),
            0x20002);
  EXPECT_EQ(f->GetNbObjects(), before);
}

// Around the corner (10,20,30) of the relimiting face z = 30, between its
// edges x = 10 and y = 20, the faces x = 10 and y = 20 in turn, chained by
// the vertical edge; planes curve alike whatever the directions. Ordering
// by a contact is refused.
TEST_F(RelimitationMacroTool, SurroundingCandidatesAndCurvatureChoice) {
  Make(1);
  KROFace* x10 = copy.faces[3];
  KROFace* z30 = copy.faces[5];
  KROVertex* corner = VertexAt(KROMathPoint(10, 20, 30));
  KROEdge* e1 = EdgeBetween(KROMathPoint(10, 0, 30), KROMathPoint(10, 20, 30));
  KROEdge* e2 = EdgeBetween(KROMathPoint(0, 20, 30), KROMathPoint(10, 20, 30));
  KROEdge* vertical = EdgeBetween(KROMathPoint(10, 20, 0), KROMathPoint(10, 20, 30));
  ASSERT_TRUE(corner && e1 && e2 && vertical);
  KROTopRibSupport skin(x10, 1, 2, 1), relimiting(z30, 1, 2, 1);
  KROTopRibSupport* supports[2] = {&skin, &relimiting};
  auto* tool = dynamic_cast<KRORlmTool*>(macro->GetTool(supports, 2));
  ASSERT_NE(tool, nullptr);
  std::unique_ptr<KROTopRibNuplet> n(tool->CreateNuplet(supports, 2));
  n->SetTool(tool);
  auto* rn = dynamic_cast<KRORlmNuplet*>(n.get());
  ASSERT_NE(rn, nullptr);
  std::unique_ptr<KRORlmUtil> util(tool->CreateRlmUtil(rn, 1));

  std::vector<KRORlmSurroundingFace> records;
  std::vector<int> flags;
  util->GetSurroundingCandidates(corner, z30, e1, z30, e2, records, flags);
  ASSERT_EQ(records.size(), 2u);
  ASSERT_EQ(flags, (std::vector<int>{1, 1}));
  EXPECT_EQ(records[0].face, x10);
  EXPECT_EQ(records[0].previous, e1);
  EXPECT_EQ(records[0].next, vertical);
  EXPECT_TRUE(e2->IsOnBorder(records[1].face) && records[1].face != z30);
  EXPECT_EQ(records[1].previous, vertical);
  EXPECT_EQ(records[1].next, e2);

  const KROMathVector down(0, 0, -1), west(-1, 0, 0), south(0, -1, 0);
  EXPECT_EQ(util->BestChoiceOfSupports(corner, south, x10, down, records[1].face, west), 0);

  EXPECT_EQ(Raised([&] { util->SortRelimitationSupports(KROSupContact(corner, corner, e1, z30, 16)); }), 0x20002);
  EXPECT_EQ(Raised([&] { util->SortRelimitationSupports(KROSupContact(corner, corner, z30, z30, 16)); }), 0x20002);
}

// At the convex corner (10,20,30) of the relimiting face z = 30, reached
// along one border edge E (the other, E2, leaving it): the faces x = 10 and
// y = 20 both turn away across sharp edges, so each needs its complement;
// the last face round the corner (the one on E) is not kept, the first is
// switched to its complementary face. One candidate: initial face the one
// on E2, inside, leaving along E2 as it arrives at the corner, with a
// contact of type 16 there (E2 its third cell, that face its base).
TEST_F(RelimitationMacroTool, RelimitationSupportsAroundACorner) {
  Make(1);
  KROFace* x10 = copy.faces[3];
  KROFace* y20 = copy.faces[4];
  KROFace* z30 = copy.faces[5];
  KROVertex* corner = VertexAt(KROMathPoint(10, 20, 30));
  KROEdge* e1 = EdgeBetween(KROMathPoint(10, 0, 30), KROMathPoint(10, 20, 30));
  KROEdge* e2 = EdgeBetween(KROMathPoint(0, 20, 30), KROMathPoint(10, 20, 30));
  ASSERT_TRUE(corner && e1 && e2);
  KROTopRibSupport skin(x10, 1, 2, 1), relimiting(z30, 1, 2, 1);
  KROTopRibSupport* supports[2] = {&skin, &relimiting};
  auto* tool = dynamic_cast<KRORlmTool*>(macro->GetTool(supports, 2));
  ASSERT_NE(tool, nullptr);
  std::unique_ptr<KROTopRibNuplet> n(tool->CreateNuplet(supports, 2));
  n->SetTool(tool);
  auto* rn = dynamic_cast<KRORlmNuplet*>(n.get());
  ASSERT_NE(rn, nullptr);
  std::unique_ptr<KRORlmUtil> util(tool->CreateRlmUtil(rn, 1));
  struct Case {
    KROEdge *e, *e2;
    KROFace* face;
    int sign;
    KROMathVector direction;
  };
  for (const Case& c : {Case{e2, e1, x10, -1, KROMathVector(0, 1, 0)}, Case{e1, e2, y20, 1, KROMathVector(1, 0, 0)}}) {
    SCOPED_TRACE(c.face == x10 ? "x = 10" : "y = 20");
    KROTopRibSupCand candidates;
    std::vector<int> signs;
    std::vector<KROMathVector> directions;
    std::vector<std::unique_ptr<KROSupContact>> contacts;
    std::unique_ptr<KROTopRibSupCand> extra;
    util->CreateRelimitationSupports(corner, c.e, c.e2, candidates, signs, directions, contacts, extra);
    ASSERT_EQ(candidates.GetNbSupportCandidates(), 1);
    ASSERT_EQ(signs.size(), 1u);
    ASSERT_EQ(directions.size(), 1u);
    ASSERT_EQ(contacts.size(), 1u);
    EXPECT_EQ(extra, nullptr);
    KROTopRibSupport* s = candidates.ReadSupportCandidate(1);
    EXPECT_EQ(s->GetOldSuppCell(), c.face);
    EXPECT_NE(s->GetSuppCell(), c.face);
    EXPECT_EQ(s->GetSolType(), 1);
    EXPECT_EQ(signs[0], c.sign);
    EXPECT_LT((directions[0] - c.direction).Norm(), 1e-9);
    EXPECT_EQ(contacts[0]->GetEndVertex(), corner);
    EXPECT_EQ(contacts[0]->GetLinkCell(), corner);
    EXPECT_EQ(contacts[0]->GetTrackCell(), c.e2);
    EXPECT_EQ(contacts[0]->GetBaseCell(), c.face);
    EXPECT_EQ(contacts[0]->GetContactType(), 16);
  }
  EXPECT_EQ(Raised([&] {
              KROTopRibSupCand candidates;
              std::vector<int> signs;
              std::vector<KROMathVector> directions;
              std::vector<std::unique_ptr<KROSupContact>> contacts;
              std::unique_ptr<KROTopRibSupCand> extra;
              util->CreateRelimitationSupports(corner, e2, nullptr, candidates, signs, directions, contacts, extra);
            }),
            0x20002);
}

// Ordering at that corner along E (y = 20, z = 30; its tangent leaving the
// corner -x, the face's normal +z): a support leaving along E (on y = 20, a
// plane curving like E's other face) is taken out and offered aside (it
// meets z = 30 regularly there); the others follow by the angle from their
// direction to E's tangent about the normal, +y (90 degrees) before -y
// (270), their signs, directions and contacts with them.
TEST_F(RelimitationMacroTool, RelimitationSupportsOrderedByAngle) {
  Make(1);
  KROFace* x0 = copy.faces[2];
  KROFace* x10 = copy.faces[3];
  KROFace* y20 = copy.faces[4];
  KROFace* z30 = copy.faces[5];
  KROVertex* corner = VertexAt(KROMathPoint(10, 20, 30));
  KROEdge* e2 = EdgeBetween(KROMathPoint(0, 20, 30), KROMathPoint(10, 20, 30));
  ASSERT_TRUE(corner && e2);
  KROTopRibSupport skin(x10, 1, 2, 1), relimiting(z30, 1, 2, 1);
  KROTopRibSupport* supports[2] = {&skin, &relimiting};
  auto* tool = dynamic_cast<KRORlmTool*>(macro->GetTool(supports, 2));
  ASSERT_NE(tool, nullptr);
  std::unique_ptr<KROTopRibNuplet> n(tool->CreateNuplet(supports, 2));
  n->SetTool(tool);
  std::unique_ptr<KRORlmUtil> util(tool->CreateRlmUtil(dynamic_cast<KRORlmNuplet*>(n.get()), 1));
  KROTopRibSupCand candidates;
  candidates.AddIfNew(new KROTopRibSupport(x10, 1, 2, 1), false);
  candidates.AddIfNew(new KROTopRibSupport(y20, 1, 2, 1), false);
  candidates.AddIfNew(new KROTopRibSupport(x0, -1, 2, 1), false);
  std::vector<int> signs = {1, 0, -1};
  std::vector<KROMathVector> directions = {KROMathVector(0, -1, 0), KROMathVector(-1, 0, 0), KROMathVector(0, 1, 0)};
  std::vector<std::unique_ptr<KROSupContact>> contacts;
  std::vector<KROSupContact*> made;
  for (int i = 0; i < 3; ++i) {
    contacts.push_back(std::make_unique<KROSupContact>(corner));
    made.push_back(contacts.back().get());
  }
  std::unique_ptr<KROTopRibSupCand> extra;
  util->SortRelimitationSupports(corner, e2, {}, candidates, 1, signs, contacts, directions, extra);
  ASSERT_EQ(candidates.GetNbSupportCandidates(), 2);
  EXPECT_EQ(candidates.ReadSupportCandidate(1)->GetSuppCell(), x0);
  EXPECT_EQ(candidates.ReadSupportCandidate(2)->GetSuppCell(), x10);
  EXPECT_EQ(signs, (std::vector<int>{-1, 1}));
  ASSERT_EQ(directions.size(), 2u);
  EXPECT_LT((directions[0] - KROMathVector(0, 1, 0)).Norm(), 1e-9);
  EXPECT_LT((directions[1] - KROMathVector(0, -1, 0)).Norm(), 1e-9);
  ASSERT_EQ(contacts.size(), 2u);
  EXPECT_EQ(contacts[0].get(), made[2]);
  EXPECT_EQ(contacts[1].get(), made[0]);
  ASSERT_NE(extra, nullptr);
  ASSERT_EQ(extra->GetNbSupportCandidates(), 1);
  EXPECT_EQ(extra->ReadSupportCandidate(1)->GetSuppCell(), y20);
}
