// The self-intersection of relimitation ribbons: the direction a
// self-relimitation ribbon leaves a crossing in, from the face normal and
// the two base edges' tangents; the object's ownership and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <type_traits>
#include <vector>

#include "KROBlendRlm.h"
#include "KROCartesianPoint.h"
#include "KROPoint.h"
#include "KROEdge.h"
#include "KRORlmMacroTool.h"
#include "KRORlmRib.h"
#include "KROTopRibTool.h"
#include "KROMathConstants.h"
#include "KRORlmClasses.h"
#include "KRORlmNuplet.h"
#include "KROSelfIntersect.h"
#include "KROSupContact.h"
#include "KROTopRibSupport.h"
#include "KROTopologicalUtilities.h"
#include "KROVertex.h"
#include "RibbonAlongEdge.h"
#include "RibbonStrips.h"
#include "RibbonTestSupport.h"

namespace {

using ribbon_test::Raised;

// The object owns its macro tool and ribbons: it is not copied.
static_assert(!std::is_copy_constructible<KROSelfIntersect>::value &&
                  !std::is_copy_assignable<KROSelfIntersect>::value,
              "a self-intersection is not copied");

KROMathPoint At(KROVertex* v) { return v->GetPoint()->GetMathPoint(); }

// B, turned by 30 degrees about (1, 2, 3) / sqrt(14) and moved by
// (7, -4, 2) when asked.
KROMathPoint Place(const KROMathPoint& p, bool turned) {
  if (!turned) return p;
  const KROMathVector axis = KROMathVector(1, 2, 3) * (1.0 / std::sqrt(14.0));
  const double a = KROPI / 6.0, c = std::cos(a), s = std::sin(a);
  const KROMathVector v = p - KROMathPoint(0, 0, 0);
  return KROMathPoint(7, -4, 2) + v * c + (axis ^ v) * s + axis * ((axis * v) * (1.0 - c));
}

class SelfRelimDirection : public ribbon_test::WithFactory<::testing::TestWithParam<bool>> {
 protected:
  void SetUp() override {
    WithFactory::SetUp();
    const bool t = GetParam();
    b = kro_test::BuildCuboid(f, Place(KROMathPoint(0, 0, 0), t), Place(KROMathPoint(10, 0, 0), t),
                              Place(KROMathPoint(0, 20, 0), t), Place(KROMathPoint(0, 0, 30), t), 0);
    const double r = f->GetResolution();
    for (KROVertex* v : b.vertices)
      if (At(v).DistanceTo(Place(KROMathPoint(0, 0, 30), t)) <= r) corner = v;
    for (KROEdge* e : b.edges) {
      KROVertex *s = nullptr, *x = nullptr;
      e->GetVertices(&s, &x);
      if (s != corner && x != corner) continue;
      const KROMathPoint far = At(s == corner ? x : s);
      if (far.DistanceTo(Place(KROMathPoint(10, 0, 30), t)) <= r) alongX = e;
      if (far.DistanceTo(Place(KROMathPoint(0, 20, 30), t)) <= r) alongY = e;
    }
    top = b.faces[5];
    ASSERT_TRUE(corner && alongX && alongY);
  }
  // The nuplet orientation that turns the edge's tangent at the corner
  // along `towards`.
  int Towards(KROEdge* e, const KROMathPoint& towards) {
    KROMathVector t;
    EXPECT_TRUE(EvalOnCell(corner, e, e, KROEvalVector, nullptr, &t, true));
    return t * (Place(towards, GetParam()) - At(corner)) > 0.0 ? 1 : -1;
  }
  // The direction for base edges e1, e2 (each seen along +x or +y), with
  // the supports given.
  int Direction(KROEdge* e1, KROEdge* e2, KROTopRibSupport& s1, KROTopRibSupport& s2, KROCell* track2 = nullptr) {
    KROSupContact pair[2] = {KROSupContact(corner, top, top, e1, 2),
                             KROSupContact(corner, top, track2 ? track2 : top, e2, 2)};
    KRORlmInNuplet n1, n2;
    n1.SetSupport(1, &s1);
    n2.SetSupport(1, &s2);
    n1.SetOrientation(Towards(e1, e1 == alongX ? KROMathPoint(10, 0, 30) : KROMathPoint(0, 20, 30)));
    n2.SetOrientation(Towards(e2, e2 == alongX ? KROMathPoint(10, 0, 30) : KROMathPoint(0, 20, 30)));
    KROSelfIntersect self(reinterpret_cast<KROBlendRlm*>(&driverStandIn));
    int d = 7;
    self.ComputeSelfRelimDirection(pair, &n1, &n2, 1, 1, d);
    return d;
  }
  kro_test::Solid b;
  KROVertex* corner = nullptr;
  KROEdge *alongX = nullptr, *alongY = nullptr;
  KROFace* top = nullptr;
  int driverStandIn = 0;  // the direction reads no driver
};

// On B's top face (N = +z): T1 = x, T2 = y gives -1, swapped +1, parallel
// 0; support 1 reversed flips N; a second support that is an edge bumping
// into the top face counts as the face; contacts on two tracks, or a
// vertex support, give 0.
TEST_P(SelfRelimDirection, SignOfTheCrossProductAgainstTheNormal) {
  KROTopRibSupport face(top, 1, 2, 1), reversed(top, -1, 2, 1);
  KROTopRibSupport edge(alongX, top, 1, b.faces[1], 1);
  KROTopRibSupport vertex(corner, 1, 2, 1);
  EXPECT_EQ(Direction(alongX, alongY, face, face), -1);
  EXPECT_EQ(Direction(alongY, alongX, face, face), 1);
  EXPECT_EQ(Direction(alongX, alongX, face, face), 0);
  EXPECT_EQ(Direction(alongX, alongY, reversed, face), 1);
  EXPECT_EQ(Direction(alongX, alongY, face, edge), -1);
  EXPECT_EQ(Direction(alongX, alongY, face, face, b.faces[1]), 0);
  EXPECT_EQ(Direction(alongX, alongY, vertex, face), 0);
}

INSTANTIATE_TEST_SUITE_P(InPlaceAndTurned, SelfRelimDirection, ::testing::Values(false, true));

// A null driver is refused (0x20002); a macro tool given is owned.
TEST(SelfIntersect, NullDriverAndOwnership) {
  EXPECT_EQ(Raised([] { KROSelfIntersect self(nullptr); }), 0x20002);
  int standIn = 0;
  KROSelfIntersect self(reinterpret_cast<KROBlendRlm*>(&standIn));
  EXPECT_EQ(self.GetSelfRelimVerticesToRemove(), nullptr);
  EXPECT_EQ(self.GetNumberOfSelfRelimRibs(), 0);
  EXPECT_FALSE(self.CheckTwisted(nullptr, nullptr, nullptr));
  EXPECT_TRUE(self.CheckIntersectRib(nullptr, nullptr, nullptr, false));
  self.PartialClean();
}

// Stand-in pieces of relimitation ribbons for the selection: each ribbon
// is one nuplet on B's faces z = 30 (its skin, support 1) and x = 10,
// from one named vertex to another; the driver chains them.
class SelfRelimSelection : public ribbon_test::WithFactory<::testing::Test> {
 protected:
  void SetUp() override {
    WithFactory::SetUp();
    b = ribbon_test::BoxB(f, 0);
    KROListPtrKROBody bodies;
    bodies.Append(b.body);
    bodies.Append(b.body);
    KROListPtrKRODomain domains;
    domains.Append(b.shell);
    domains.Append(b.shell);
    tool.reset(new KRORlmMacroTool(f->CreateBody(), 1, 1, bodies, &domains, nullptr));
    copy = ribbon_test::InCreationBody(b, *tool);
    for (int i = 0; i < 6; ++i) v.push_back(kro_test::NewVertex(f, tool->GetCreationBody()));
  }
  void TearDown() override {
    self.reset();
    driver.reset();
    owned.clear();
    tool.reset();
    WithFactory::TearDown();
  }
  // A ribbon from vertex `from` to vertex `to` (indices into v).
  KRORlmRib* Rib(int from, int to, bool inDriver = true, int skinFace = 5) {
    auto* r = new KRORlmRib(nullptr, 1);
    r->SetMacroTool(tool.get());
    KROTopRibSupport skin(copy.faces[static_cast<size_t>(skinFace)], 1, 2, 1), other(copy.faces[3], 1, 2, 1);
    KROTopRibSupport* supports[2] = {&skin, &other};
    KROTopRibTool* t = tool->GetTool(supports, 2);
    KROTopRibNuplet* n = t->CreateNuplet(supports, 2);
    n->SetTool(t);
    for (int32_t k = 1; k <= 2; ++k) {
      n->SwapEndVertex(v[static_cast<size_t>(from)], k, -1);
      n->SwapEndVertex(v[static_cast<size_t>(to)], k, 1);
    }
    r->GetNupletList().Append(n);
    r->SetStartOfRib(1);
    r->SetEndOfRib(1, 1);
    if (inDriver)
      driver->Append(r);
    else
      owned.emplace_back(r);
    return r;
  }
  void Start() {
    self.reset();
    driver.reset(new KROBlendRlm);
    self.reset(new KROSelfIntersect(driver.get()));
  }
  kro_test::Solid b, copy;
  std::unique_ptr<KRORlmMacroTool> tool;
  std::unique_ptr<KROBlendRlm> driver;
  std::unique_ptr<KROSelfIntersect> self;
  std::vector<std::unique_ptr<KRORlmRib>> owned;
  std::vector<KROVertex*> v;
};

// The self-relimitation ribbon runs (direction +1) from v0 to v1.
// A bridge against it (a piece from v1 to v0 between A and C) is removed,
// its neighbours kept, and the anchor is the bridge's skin face at v0; a
// loop at v0 is kept, its neighbours removed; pieces that do not reach v0
// are passed over; a chain from v0 that returns to it keeps its two ends.
TEST_F(SelfRelimSelection, BridgeLoopAndReturningChain) {
  {
    Start();
    KRORlmRib* a = Rib(2, 1);
    KRORlmRib* bridge = Rib(1, 0);
    KRORlmRib* c = Rib(0, 3);
    driver->SetConnexion(a, bridge);
    driver->SetConnexion(bridge, c);
    KRORlmRib* s = Rib(0, 1, false);
    std::vector<KRORlmRib*> pieces{a, bridge, c}, removed, kept;
    EXPECT_TRUE(self->SelectRibsSingle(1, s, pieces, removed, kept));
    EXPECT_EQ(removed, std::vector<KRORlmRib*>{bridge});
    EXPECT_EQ(kept, (std::vector<KRORlmRib*>{a, c}));
    // Run the other way (from v1), the bridge leaves v1 and is removed
    // too, but nothing ends at v1 to anchor the kept side.
    removed.clear();
    kept.clear();
    EXPECT_FALSE(self->SelectRibsSingle(-1, s, pieces, removed, kept));
    EXPECT_EQ(removed, std::vector<KRORlmRib*>{bridge});
    EXPECT_EQ(kept, (std::vector<KRORlmRib*>{c, a}));
  }
  {
    Start();
    KRORlmRib* a = Rib(2, 0);
    KRORlmRib* loop = Rib(0, 0);
    KRORlmRib* c = Rib(0, 3);
    driver->SetConnexion(a, loop);
    driver->SetConnexion(loop, c);
    KRORlmRib* s = Rib(0, 1, false);
    std::vector<KRORlmRib*> pieces{loop}, removed, kept;
    EXPECT_TRUE(self->SelectRibsSingle(1, s, pieces, removed, kept));
    EXPECT_EQ(kept, std::vector<KRORlmRib*>{loop});
    EXPECT_EQ(removed, (std::vector<KRORlmRib*>{a, c}));
  }
  {
    // v0 -> v4 -> v0 (two pieces) between A and C.
    Start();
    KRORlmRib* a = Rib(2, 0);
    KRORlmRib* out = Rib(0, 4);
    KRORlmRib* back = Rib(4, 0);
    KRORlmRib* c = Rib(0, 3);
    driver->SetConnexion(a, out);
    driver->SetConnexion(out, back);
    driver->SetConnexion(back, c);
    KRORlmRib* s = Rib(0, 1, false);
    std::vector<KRORlmRib*> pieces{out}, removed, kept;
    EXPECT_TRUE(self->SelectRibsSingle(1, s, pieces, removed, kept));
    EXPECT_EQ(kept, (std::vector<KRORlmRib*>{out, back}));
    EXPECT_EQ(removed, (std::vector<KRORlmRib*>{c, a}));
    // The rest of each chain joins the class of the ribbon it leaves.
    KRORlmRib* d = Rib(3, 5);
    driver->SetConnexion(c, d);
    std::vector<KRORlmRib*> r2{c}, k2;
    self->PropagateTilFreeEnd(1, c, 0, r2, k2);
    EXPECT_EQ(r2, (std::vector<KRORlmRib*>{c, d}));
    // A chain meeting a classified ribbon changes nothing.
    std::vector<KRORlmRib*> r3{a, c}, k3;
    self->PropagateTilFreeEnd(1, a, 1, r3, k3);
    self->PropagateTilFreeEnd(-1, d, 1, r3, k3);
    EXPECT_TRUE(k3.empty());
  }
  {
    // Nothing reaches v0: no anchor.
    Start();
    KRORlmRib* a = Rib(2, 3);
    KRORlmRib* s = Rib(0, 1, false);
    std::vector<KRORlmRib*> pieces{a}, removed, kept;
    EXPECT_FALSE(self->SelectRibsSingle(1, s, pieces, removed, kept));
    // A ribbon without end vertices is refused.
    auto* bare = new KRORlmRib(nullptr, 1);
    owned.emplace_back(bare);
    EXPECT_EQ(Raised([&] { self->SelectRibsSingle(1, bare, pieces, removed, kept); }), 0x20002);
  }
}

// Round a closed chain of mitres every piece at the start G (v0) of a
// self-relimitation ribbon runs on to another crossing (here free ends at
// v4 and v5): the choice is made from its end S (v1) instead, where a
// chain leaving S and coming back to it keeps its two ends and removes its
// outer neighbours; the pieces at G are left to their own crossings. When
// neither end resolves a piece, nothing is chosen.
TEST_F(SelfRelimSelection, ChoiceFromTheEndWhenNothingAtTheStartResolves) {
  {
    Start();
    KRORlmRib* g1 = Rib(4, 0);
    KRORlmRib* g2 = Rib(0, 5);
    KRORlmRib* a = Rib(2, 1);
    KRORlmRib* out = Rib(1, 3);
    KRORlmRib* back = Rib(3, 1);
    KRORlmRib* c = Rib(1, 2);
    driver->SetConnexion(a, out);
    driver->SetConnexion(out, back);
    driver->SetConnexion(back, c);
    KRORlmRib* s = Rib(0, 1, false);
    std::vector<KRORlmRib*> pieces{g1, g2, a, out, back, c}, removed, kept;
    EXPECT_TRUE(self->SelectRibsSingle(1, s, pieces, removed, kept));
    EXPECT_EQ(kept, (std::vector<KRORlmRib*>{out, back}));
    EXPECT_EQ(removed, (std::vector<KRORlmRib*>{c, a}));
    EXPECT_EQ(self->GetKeptSkinFace(1), copy.faces[5]);
    // Read the other way (from v1), the same chain is found from the start.
    removed.clear();
    kept.clear();
    EXPECT_TRUE(self->SelectRibsSingle(-1, s, pieces, removed, kept));
    EXPECT_EQ(kept, (std::vector<KRORlmRib*>{out, back}));
    EXPECT_EQ(removed, (std::vector<KRORlmRib*>{c, a}));
  }
  {
    // Free ends at both ends of the self-relimitation ribbon.
    Start();
    KRORlmRib* g1 = Rib(4, 0);
    KRORlmRib* s1 = Rib(1, 5);
    KRORlmRib* s = Rib(0, 1, false);
    std::vector<KRORlmRib*> pieces{g1, s1}, removed, kept;
    EXPECT_FALSE(self->SelectRibsSingle(1, s, pieces, removed, kept));
    EXPECT_TRUE(removed.empty());
    EXPECT_TRUE(kept.empty());
    EXPECT_EQ(self->GetNumberOfSelfRelimRibs(), 0);
  }
}

// A crossing needs the self-relimitation macro tool and base edges
// (0x20002). At B's corner (10, 20, 30), on the skins z = 30 and y = 20,
// both contacts on the edge between them: one start direction leaves the
// crossing on both skins, but the two base tangents are parallel, so the
// direction is 0 and the crossing raises 0x20002, making no ribbon,
// leaving the pair to its owner and the bodies and the factory as they
// were.
TEST_F(SelfRelimSelection, CrossingRefusals) {
  Start();
  KRORlmRib* a = Rib(2, 3);
  KRORlmRib* c = Rib(3, 4, true, 4);
  KROVertex* corner = nullptr;
  for (KROVertex* x : copy.vertices)
    if (At(x).DistanceTo(KROMathPoint(10, 20, 30)) <= f->GetResolution()) corner = x;
  KROEdge* edge = ribbon_test::EdgeBetween(copy, KROMathPoint(10, 20, 30), KROMathPoint(0, 20, 30));
  ASSERT_TRUE(corner && edge);
  auto crossing = [&](KROCell* base) {
    KROSelfIntersect::Crossings x;
    x.pairs.push_back(new KROSupContact[2]{KROSupContact(corner, nullptr, copy.faces[5], base, 2),
                                           KROSupContact(corner, nullptr, copy.faces[5], base, 2)});
    x.firsts.push_back(a);
    x.seconds.push_back(c);
    x.firstIndices.push_back(1);
    x.secondIndices.push_back(1);
    return x;
  };
  KROSelfIntersect::Crossings noTool = crossing(edge);
  EXPECT_EQ(Raised([&] { self->CreateIntersectRibs(noTool); }), 0x20002);
  delete[] noTool.pairs[0];
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  for (int k = 0; k < 2; ++k) {
    bodies.Append(b.body);
    domains.Append(b.shell);
  }
  self->SetMToolSelfRelim(new KRORlmMacroTool(tool->GetCreationBody(), 0, 1, bodies, &domains, nullptr));
  KROSelfIntersect::Crossings onFace = crossing(copy.faces[5]);
  EXPECT_EQ(Raised([&] { self->CreateIntersectRibs(onFace); }), 0x20002);
  delete[] onFace.pairs[0];
  KROSelfIntersect::Crossings parallel = crossing(edge);
  const int objects = f->GetNbObjects();
  const std::vector<KRODomain*> domains0 = ribbon_test::Domains(b.body), domains1 = ribbon_test::Domains(copy.body);
  EXPECT_EQ(Raised([&] { self->CreateIntersectRibs(parallel); }), 0x20002);
  EXPECT_EQ(f->GetNbObjects(), objects);
  EXPECT_EQ(ribbon_test::Domains(b.body), domains0);
  EXPECT_EQ(ribbon_test::Domains(copy.body), domains1);
  EXPECT_EQ(parallel.Size(), 1u);
  EXPECT_EQ(self->GetNumberOfSelfRelimRibs(), 0);
  EXPECT_EQ(self->GetMToolSelfRelim()->GetNbExitContact(), 0);
  delete[] parallel.pairs[0];
  // Cutting the ribbons at a crossing on a base edge that no step of them
  // touches is bad topology too (0x20002), the driver's ribbons left whole.
  KROSelfIntersect::Crossings untouched = crossing(edge);
  std::vector<KRORlmRib*> pieces;
  EXPECT_EQ(Raised([&] { self->DuplicateRibs(untouched, pieces); }), 0x20002);
  EXPECT_TRUE(pieces.empty());
  EXPECT_EQ(driver->GetNumberOfRibs(), 2);
  EXPECT_EQ(driver->GetRlmRib(1), a);
  delete[] untouched.pairs[0];
}

// Without self-relimitation ribbons there is nothing to delete; the
// driver's ribbons of scar number 0 are not examined without the flag.
TEST_F(SelfRelimSelection, NothingToDoLeavesTheDriverAsItWas) {
  Start();
  KRORlmRib* a = Rib(2, 3);
  KRORlmRib* c = Rib(3, 4);
  driver->SetConnexion(a, c);
  self->Run(0);
  EXPECT_EQ(self->GetMToolSelfRelim(), nullptr);
  EXPECT_EQ(driver->GetNumberOfRibs(), 2);
  EXPECT_EQ(driver->GetNbConnexion(), 1);
  EXPECT_FALSE(driver->HasSkinToBeSplitted());
  KROListPtrKROFace faces;
  faces.Append(b.faces[0]);
  self->ComputeFacesToDelete(nullptr, faces);
  EXPECT_EQ(faces.Size(), 0);
}

// The flat strip d = 2 on E relimited by z = 0 and z = 30 (skin 1 or 2,
// in place and turned): its two relimitation ribbons do not cross, with
// themselves or each other, over their whole range: the examination makes
// no macro tool, marks nothing more for splitting and leaves the driver's
// ribbons, their connexions and the factory's objects as they were.
class SelfIntersectStrips : public ribbon_test::WithFactory<::testing::TestWithParam<std::tuple<int, bool>>> {};

TEST_P(SelfIntersectStrips, RelimitationRibbonsOfOneStripDoNotCross) {
  const int skin = std::get<0>(GetParam()), other = 3 - skin;
  const ribbon_test::Placement place =
      std::get<1>(GetParam()) ? ribbon_test::TurnedPlacement(KROMathVector(1, 2, 3) / std::sqrt(14.0), KROPI / 6,
                                                             KROMathVector(7, -4, 2))
                              : ribbon_test::Placement();
  const kro_test::Solid b = ribbon_test::PlacedB(f, place);
  const kro_test::Solid strip = ribbon_test::FlatStrip(f, 2.0, place);
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  for (int k = 1; k <= 2; ++k) {
    bodies.Append(k == skin ? strip.body : b.body);
    domains.Append(k == skin ? strip.shell : b.shell);
  }
  std::unique_ptr<KRORlmMacroTool> macro(new KRORlmMacroTool(f->CreateBody(), skin, 1, bodies, &domains, nullptr));
  const kro_test::Solid sc = ribbon_test::InCreationBody(strip, *macro);
  const kro_test::Solid bc = ribbon_test::InCreationBody(b, *macro);
  KROBlendRlm driver;
  driver.SetSelfIntersectMode(0);
  for (KROEdge* e : ribbon_test::StripTracks(sc)) driver.SetStoppingEdge(sc.faces[0], e, 1, macro.get());
  for (int end : {0, 1}) {
    auto* ribbon = new KRORlmRib(nullptr, 1);
    ribbon->SetMacroTool(macro.get());
    ribbon->SetTypeOfRlmRib(4);
    driver.Append(ribbon);
    KROVertex* mid = macro->GetCreationBody()->CreateVertex();
    mid->SetPoint(f->CreateMacroPoint(f->CreateCartesianPoint(place.At(9, 19, end ? 30 : 0))));
    const int kinds[2] = {2, 2}, solTypes[2] = {1, 1}, types[2] = {0, 0};
    int orientations[2] = {1, 1};
    orientations[skin - 1] = -1;
    KROCell* faces[2] = {nullptr, nullptr};
    faces[skin - 1] = sc.faces[0];
    faces[other - 1] = bc.faces[end ? 5 : 0];
    KROVertex* vertices[2] = {mid, mid};
    KROCell* links[2] = {nullptr, nullptr};
    int seeded = 0;
    for (int d : {1, -1})
      if (!seeded &&
          ribbon->MakeAndAddNupletWithInits(d, kinds, solTypes, orientations, faces, types, vertices, links, nullptr))
        seeded = d;
    ASSERT_NE(seeded, 0);
    ribbon->SetDirection(-seeded);
  }
  ASSERT_EQ(driver.Run(nullptr, true, false), 1);
  ASSERT_EQ(driver.GetNumberOfRibs(), 2);
  KRORlmRib* ribs[2] = {driver.GetRlmRib(1), driver.GetRlmRib(2)};
  const int32_t connexions = driver.GetNbConnexion();
  const int32_t objects = f->GetNbObjects();
  const bool split = driver.HasSkinToBeSplitted();
  KROSelfIntersect self(&driver);
  for (int all : {0, 1}) {
    self.Run(all);
    EXPECT_EQ(self.GetMToolSelfRelim(), nullptr);
    EXPECT_EQ(self.GetNumberOfSelfRelimRibs(), 0);
    EXPECT_EQ(driver.HasSkinToBeSplitted(), split);
    ASSERT_EQ(driver.GetNumberOfRibs(), 2);
    EXPECT_EQ(driver.GetRlmRib(1), ribs[0]);
    EXPECT_EQ(driver.GetRlmRib(2), ribs[1]);
    EXPECT_EQ(driver.GetNbConnexion(), connexions);
    EXPECT_EQ(f->GetNbObjects(), objects);
  }
}

INSTANTIATE_TEST_SUITE_P(SkinAndPlacement, SelfIntersectStrips,
                         ::testing::Combine(::testing::Values(1, 2), ::testing::Bool()));

}  // namespace
