// The macro tool's bookkeeping of exits, exit contacts and splitting edges,
// the domain and orientation rules for candidate cells, and the parting
// element's forwarding (a parting element set on the macro tool is asked,
// and raises until the relimitation classes are defined).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KRORlmClasses.h"
#include "KROShell.h"
#include "KROSolidFixtures.h"
#include "KROSupContact.h"
#include "KROTopRib.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibSupport.h"
#include "KROTopTools.h"
#include "KROVertex.h"
#include "RibbonTestFamilies.h"
#include "RibbonTestSupport.h"

namespace {

using ribbon_test::Raised;
using ribbon_test::SectionMacroTool;
using ribbon_test::SectionPlane;

constexpr int kBadTopology = 0x20002;
constexpr int kUndefined = 23;

// A macro tool of one support on a solid; a frozen solid is copied into a
// creation body of its own, so every cell given is read as its copy.
struct OneSupport {
  OneSupport(KROGeoFactory* f, const kro_test::Solid& s, KROBody* creation = nullptr, KRODomain* domain = nullptr)
      : solid(s) {
    bodies.Append(s.body);
    domains.Append(domain ? domain : s.shell);
    macro.reset(new SectionMacroTool(creation ? creation : f->CreateBody(), bodies, domains,
                                     SectionPlane{KROMathPoint(0, 0, 15), KROMathVector(0, 0, 1)}));
  }
  // A nuplet on the face, kept by the macro tool.
  KROTopRibNuplet* Nuplet(KROFace* face) {
    KROTopRibSupport support(face, 1, 1, 1);
    KROTopRibSupport* supports[1] = {&support};
    KROTopRibTool* tool = macro->GetTool(supports, 1);
    KROTopRibNuplet* n = tool->CreateNuplet(supports, 1);
    n->SetTool(tool);
    return n;
  }
  kro_test::Solid solid;
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  std::unique_ptr<SectionMacroTool> macro;
};

class RibbonMacroTool : public ribbon_test::WithFactory<::testing::Test> {};

// Exits are found, replaced and removed by their ribbon number, the three
// lists staying parallel.
TEST_F(RibbonMacroTool, ExitsByRibbonNumber) {
  OneSupport s(f, ribbon_test::BoxB(f));
  SectionMacroTool& m = *s.macro;
  KROTopRib r1, r2, r3;
  std::vector<KROTopRibNuplet*> n;
  for (int i = 0; i < 6; ++i) n.push_back(s.Nuplet(s.solid.faces[static_cast<size_t>(i)]));
  m.SetExitNuplet(n[0], 1, &r1);
  m.SetExitNuplet(n[1], 2, &r2);
  m.SetExitNuplet(n[2], 1, &r1);
  EXPECT_EQ(m.SetExitNuplet(n[3], 3, nullptr), 4);
  // The first exit of a number, or of a ribbon.
  m.SwapExitNuplet(n[4], 1);
  m.SwapExitNuplet(n[5], 7);  // no such number: nothing
  const std::vector<KROTopRibNuplet*> swapped = {n[4], n[1], n[2], n[3]};
  for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(m.GetExitNuplet(i), swapped[static_cast<size_t>(i - 1)]) << i;
  m.SwapExitNuplet(2, n[5]);
  EXPECT_EQ(m.GetExitNuplet(2), n[5]);
  EXPECT_EQ(m.GetNumRibOfExit(&r1), 1);
  EXPECT_EQ(m.GetNumRibOfExit(&r2), 2);
  EXPECT_EQ(m.GetNumRibOfExit(&r3), 0);
  EXPECT_EQ(m.GetNumRibOfExit(4), 3);
  EXPECT_EQ(Raised([&] { m.GetNumRibOfExit(5); }), 0x20010);
  // Removing by number: nothing for 0, a negative or an absent number.
  for (int32_t number : {0, -1, 9}) {
    m.ClearExitNupletsFromRibbon(number);
    EXPECT_EQ(m.GetNbExitNuplet(), 4) << number;
  }
  m.ClearExitNupletsFromRibbon(1);
  ASSERT_EQ(m.GetNbExitNuplet(), 2);
  KROTopRib* ribbon = nullptr;
  EXPECT_EQ(m.GetExitNuplet(1, &ribbon), n[5]);
  EXPECT_EQ(ribbon, &r2);
  EXPECT_EQ(m.GetNumRibOfExit(1), 2);
  EXPECT_EQ(m.GetExitNuplet(2, &ribbon), n[3]);
  EXPECT_EQ(ribbon, nullptr);
  EXPECT_EQ(m.GetNumRibOfExit(2), 3);
  EXPECT_EQ(m.GetNumRibOfExit(&r1), 0);
}

// Released exit contacts are the caller's: the macro tool forgets them and
// deletes only those it still holds (the leak checker sees both sides).
TEST_F(RibbonMacroTool, ReleasedExitContactsPassToTheCaller) {
  OneSupport s(f, ribbon_test::BoxB(f));
  SectionMacroTool& m = *s.macro;
  std::vector<KROSupContact*> arrays;
  for (int i = 0; i < 4; ++i) {
    arrays.push_back(new KROSupContact[1]);
    m.SetExitContact(arrays.back());
  }
  for (int32_t index : {-1, 5}) {
    m.ReleaseExitContact(index);
    m.ClearExitContact(index);
    EXPECT_EQ(m.GetNbExitContact(), 4) << index;
  }
  m.ReleaseExitContact(2);
  ASSERT_EQ(m.GetNbExitContact(), 3);
  EXPECT_EQ(m.GetExitContact(2), arrays[2]);
  delete[] arrays[1];
  m.ClearExitContact(1);  // deleted by the macro tool
  ASSERT_EQ(m.GetNbExitContact(), 2);
  EXPECT_EQ(m.GetExitContact(1), arrays[2]);
  m.ReleaseExitContact(0);
  EXPECT_EQ(m.GetNbExitContact(), 0);
  delete[] arrays[2];
  delete[] arrays[3];
  // The emptied collection takes arrays again, deleted with the macro tool.
  m.SetExitContact(new KROSupContact[1]);
  EXPECT_EQ(m.GetNbExitContact(), 1);
}

// Splitting edges handed out and back, taken or copied, on the copies of
// the support body.
TEST_F(RibbonMacroTool, SplittingEdgesHandedOutAndBack) {
  OneSupport s(f, ribbon_test::BoxB(f));
  SectionMacroTool& m = *s.macro;
  const kro_test::Solid& b = s.solid;
  KROFace* top = b.faces[5];
  const int flag = 3;
  m.AddSplittingEdge(top, b.edges[0], 1, &flag);
  m.AddSplittingEdge(b.faces[0], b.edges[1], -1);
  m.AddSplittingEdge(b.faces[0], b.edges[2], 0);
  SectionMacroTool::SplittingEdges held = m.ReleaseSplittingEdge();
  EXPECT_EQ(m.GetNbCuttingEdges(top), 0);
  EXPECT_EQ(m.GetNbCuttingEdges(b.faces[0]), 0);
  ASSERT_EQ(held.size(), 2u);
  EXPECT_EQ(held[0].face, m.GetSupportImage(top));
  ASSERT_EQ(held[1].edges.size(), 2u);
  EXPECT_EQ(held[1].edges[1].edge, m.GetSupportImage(b.edges[2]));
  // Copied: the caller keeps its own.
  m.AddSplittingEdge(b.faces[1], b.edges[3], 1);
  m.SetSplittingEdge(true, held);
  EXPECT_EQ(held.size(), 2u);
  EXPECT_EQ(m.GetNbCuttingEdges(b.faces[1]), 0);  // replaced
  EXPECT_EQ(m.GetNbCuttingEdges(b.faces[0]), 2);
  int16_t o = 0;
  int got = 0;
  EXPECT_EQ(m.GetCuttingEdge(top, 1, &o, &got), m.GetSupportImage(b.edges[0]));
  EXPECT_EQ(o, 1);
  EXPECT_EQ(got, flag);
  EXPECT_TRUE(m.IsACuttingEdge(b.faces[0], b.edges[1], &o));
  EXPECT_EQ(o, -1);
  // Taken: the caller's are left empty. Cells of the body given read as
  // their copies.
  SectionMacroTool::SplittingEdges given = {{b.faces[2], {{b.edges[4], -1, 0}, {b.edges[5], 1, 2}}}};
  m.SetSplittingEdge(false, given);
  EXPECT_TRUE(given.empty());
  EXPECT_EQ(m.GetNbCuttingEdges(top), 0);
  EXPECT_EQ(m.GetNbCuttingEdges(b.faces[2]), 2);
  EXPECT_EQ(m.GetCuttingEdge(m.GetSupportImage(b.faces[2]), 2, &o, &got), m.GetSupportImage(b.edges[5]));
  EXPECT_EQ(o, 1);
  EXPECT_EQ(got, 2);
  EXPECT_EQ(m.GetCuttingEdge(b.faces[2], 3, &o, &got), nullptr);
  EXPECT_EQ(o, 2);
  EXPECT_EQ(got, 0);
}

// The domain a candidate may carry the support in: the support domain,
// else the additional domain (then whether the previous cell is in it
// too), else anywhere only without either domain.
TEST_F(RibbonMacroTool, CandidateDomains) {
  kro_test::Solid box = ribbon_test::BoxB(f, 0);
  kro_test::Solid skin = ribbon_test::CornerSkinB(f);
  kro_test::Solid other = kro_test::BuildCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5);
  OneSupport inShell(f, box, box.body);
  ASSERT_FALSE(inShell.macro->HasSupportCopies());
  // A support without domain: built from a null domain entry.
  KROListPtrKRODomain nullDomain;
  nullDomain.Append(nullptr);
  SectionMacroTool noDomain(box.body, inShell.bodies, nullDomain, SectionPlane{});
  struct Case {
    const char* name;
    SectionMacroTool* macro;
    int32_t index;
    KROCell* candidate;
    KROCell* previous;
    bool answer, inDomain;
  };
  KROCell* b0 = box.faces[0];
  KROCell* s0 = skin.faces[0];
  KROCell* s1 = skin.faces[1];
  KROCell* o0 = other.faces[0];
  const std::vector<Case> alone = {
      {"in the shell", inShell.macro.get(), 1, b0, nullptr, true, true},
      {"an edge of the shell", inShell.macro.get(), 1, box.edges[0], b0, false, false},
      {"outside the shell", inShell.macro.get(), 1, s0, b0, false, false},
      {"no candidate", inShell.macro.get(), 1, nullptr, b0, false, false},
      {"no domain", &noDomain, 1, s0, b0, true, false},
      {"index beyond the supports", inShell.macro.get(), 2, s0, b0, true, false},
  };
  auto check = [](const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      bool inDomain = !c.inDomain;
      EXPECT_EQ(c.macro->IsInGoodDomain(c.index, c.candidate, c.previous, nullptr, inDomain), c.answer) << c.name;
      EXPECT_EQ(inDomain, c.inDomain) << c.name;
    }
  };
  check(alone);
  inShell.macro->SetAdditionalDomain(1, skin.shell);
  noDomain.SetAdditionalDomain(1, skin.shell);
  const std::vector<Case> withAdditional = {
      {"in the shell", inShell.macro.get(), 1, b0, s0, true, true},
      {"additional, from it", inShell.macro.get(), 1, s0, s1, true, true},
      {"additional, from the shell", inShell.macro.get(), 1, s0, b0, true, false},
      {"additional, from nothing", inShell.macro.get(), 1, s1, nullptr, true, false},
      {"in neither", inShell.macro.get(), 1, o0, s0, false, false},
      {"no domain, in the additional", &noDomain, 1, s0, s1, true, true},
      {"no domain, outside the additional", &noDomain, 1, o0, s1, false, false},
  };
  check(withAdditional);
  // The two-argument question asks the domains alone: the additional
  // domain admits its cells too, a cell in neither domain is refused.
  EXPECT_TRUE(inShell.macro->IsInGoodDomain(1, s0));
  EXPECT_TRUE(inShell.macro->IsInGoodDomain(1, b0));
  EXPECT_FALSE(inShell.macro->IsInGoodDomain(1, o0));
  EXPECT_FALSE(noDomain.IsInGoodDomain(1, o0));
  EXPECT_TRUE(noDomain.IsInGoodDomain(1, s1));
}

// Orientation through a vertex: +1 when candidate and current cell have
// the same orientation in the support domain. In a closed shell this is
// the kernel's answer across the edge the two faces share, which the
// edge contact gives: both are checked against it over every edge, both
// orders, of solids whose faces are used both ways in their shells.
struct OrientationSolid {
  const char* name;
  std::function<kro_test::Solid(KROGeoFactory*)> build;
};

class RibbonGoodOrientation : public ribbon_test::WithFactory<::testing::TestWithParam<OrientationSolid>> {};

TEST_P(RibbonGoodOrientation, ThroughAVertexAsAcrossTheEdge) {
  OneSupport s(f, GetParam().build(f));
  SectionMacroTool& m = *s.macro;
  const kro_test::Solid& b = s.solid;
  int pairs = 0;
  for (KROEdge* e : b.edges) {
    KROListPtrKROCell faces;
    e->GetBnddCells(b.body, faces, 2);
    if (faces.Size() != 2 || faces[1] == faces[2]) continue;  // a seam
    for (int order = 0; order < 2; ++order) {
      KROFace* a = static_cast<KROFace*>(faces[order ? 2 : 1]);
      KROFace* x = static_cast<KROFace*>(faces[order ? 1 : 2]);
      const int truth = KROTopTools::GetGoodOrientation(a, x, e);
      ASSERT_NE(truth, 0);
      KROListPtrKROCell ends;
      a->GetCommonBorderCells(x, ends, 0);
      ASSERT_GE(ends.Size(), 1);
      EXPECT_EQ(m.CalculateGoodOrientation(1, nullptr, a, x, ends[1], false), truth) << e->GetPersistentTag();
      EXPECT_EQ(m.CalculateGoodOrientation(1, nullptr, a, x, e, true), truth) << e->GetPersistentTag();
      ++pairs;
    }
  }
  EXPECT_GT(pairs, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Solids, RibbonGoodOrientation,
    ::testing::Values(OrientationSolid{"BoxB", [](KROGeoFactory* f) { return ribbon_test::BoxB(f); }},
                      OrientationSolid{"TurnedCube",
                                       [](KROGeoFactory* f) {
                                         return kro_test::BuildTurnedCube(f, KROMathPoint(1, 2, 3), 4, 0.7, 0.4);
                                       }},
                      OrientationSolid{"Cylinder",
                                       [](KROGeoFactory* f) {
                                         return kro_test::BuildCylinder(f, KROMathPoint(0, 0, 0),
                                                                        KROMathPoint(0, 0, 10), 5);
                                       }},
                      OrientationSolid{"Cone", [](KROGeoFactory* f) {
                                         return kro_test::BuildCone(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 6),
                                                                    3);
                                       }}),
    [](const ::testing::TestParamInfo<OrientationSolid>& info) { return std::string(info.param.name); });

// In a domain whose uses disagree, the vertex rule follows the domain; a
// candidate it does not hold agrees with anything.
TEST_F(RibbonMacroTool, OrientationFollowsTheSupportDomain) {
  kro_test::Solid box = ribbon_test::BoxB(f, 0);
  KRODomain* skin = box.body->CreateShell(3);
  skin->AddCell(box.faces[0], 1);
  skin->AddCell(box.faces[1], -1);
  skin->AddCell(box.faces[2], -1);
  OneSupport s(f, box, box.body, skin);
  SectionMacroTool& m = *s.macro;
  KROVertex* v = box.vertices[0];
  struct Case {
    int a, x, expected;
  };
  const std::vector<Case> cases = {
      {0, 1, -1}, {1, 0, -1}, {1, 2, 1}, {0, 3, 1},  // face 3 is not in the skin
      {1, 3, 1}, {3, 2, -1}, {3, 0, 1},  // a current cell it does not hold counts as +1
  };
  for (const Case& c : cases)
    EXPECT_EQ(m.CalculateGoodOrientation(1, nullptr, box.faces[static_cast<size_t>(c.a)],
                                         box.faces[static_cast<size_t>(c.x)], v, false),
              c.expected)
        << c.a << " to " << c.x;
}

TEST_F(RibbonMacroTool, OrientationRefusesWhatItCannotDecide) {
  OneSupport s(f, ribbon_test::BoxB(f));
  SectionMacroTool& m = *s.macro;
  const kro_test::Solid& b = s.solid;
  const std::vector<std::function<void()>> calls = {
      [&] { m.CalculateGoodOrientation(1, nullptr, b.faces[0], b.faces[1], nullptr, false); },
      [&] { m.CalculateGoodOrientation(1, nullptr, b.faces[0], b.faces[1], b.faces[2], false); },
      [&] { m.CalculateGoodOrientation(1, nullptr, b.edges[0], b.faces[1], b.edges[0], false); },
      [&] { m.CalculateGoodOrientation(1, nullptr, b.faces[0], b.edges[1], b.edges[0], false); },
  };
  for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(Raised(calls[i]), kBadTopology) << i;
}

// Without a parting element the parting questions answer false and null
// and add nothing; once one is set, each asks it (and so raises 23 while
// the relimitation classes are undefined), except where the domains decide
// alone: a mask of 0, a cell that is not a face, a skipped parting, and a
// face recorded with splitting edges of its own.
TEST_F(RibbonMacroTool, PartingElementAskedOnlyWhereItDecides) {
  OneSupport s(f, ribbon_test::BoxB(f));
  SectionMacroTool& m = *s.macro;
  const kro_test::Solid& b = s.solid;
  KROFace* a = b.faces[0];
  KROFace* x = b.faces[1];
  KROEdge* e = b.edges[0];
  EXPECT_EQ(m.GetPartingElement(), nullptr);
  KROCell* cell = a;
  KRODomain* shell = b.shell;
  EXPECT_FALSE(m.IsCuttingEdge(e, cell));
  EXPECT_EQ(cell, nullptr);
  EXPECT_EQ(m.GetOutFace(a, e, shell), nullptr);
  EXPECT_EQ(shell, nullptr);
  KROListPtrKROCell edges, faces;
  m.GetSupportCandidatesOfInitialShell(a, a, edges, faces);
  EXPECT_EQ(edges.Size() + faces.Size(), 0);
  m.AddSplittingEdge(a, e, 1);
  EXPECT_EQ(m.GetNbCuttingEdges(a), 1);
  EXPECT_FALSE(m.IsACuttingEdge(x, e));

  // A mask needs an option; the three are kept all the same.
  KROParting parting;
  EXPECT_EQ(Raised([&] { m.SetPartingElement(&parting, 1, 0); }), kBadTopology);
  EXPECT_EQ(m.GetPartingElement(), &parting);
  EXPECT_EQ(m.GetPartingSideMask(), 1);
  EXPECT_EQ(m.GetPartingOption(), 0);
  m.SetPartingElement(&parting, 0, 0);
  bool inDomain = false;
  // Mask 0: the domains alone.
  EXPECT_TRUE(m.IsInGoodDomain(1, x, a, e, inDomain));
  EXPECT_TRUE(inDomain);
  m.SetPartingElement(&parting, 3, 1);
  EXPECT_EQ(m.GetPartingSideMask(), 3);
  EXPECT_EQ(m.GetPartingOption(), 1);
  struct Call {
    const char* name;
    std::function<void()> call;
    int raised;
  };
  const std::vector<Call> calls = {
      {"IsInGoodDomain, two faces", [&] { m.IsInGoodDomain(1, x, a, e, inDomain); }, kUndefined},
      {"IsInGoodDomain, an edge", [&] { m.IsInGoodDomain(1, e, a, e, inDomain); }, -1},
      {"CalculateGoodOrientation", [&] { m.CalculateGoodOrientation(1, nullptr, a, x, e, false); }, kUndefined},
      {"CalculateGoodOrientation, skipped", [&] { m.CalculateGoodOrientation(1, nullptr, a, x, e, true); }, -1},
      {"CalculateGoodOrientation, an edge", [&] { m.CalculateGoodOrientation(1, nullptr, e, x, e, false); },
       kBadTopology},
      {"IsCuttingEdge", [&] { m.IsCuttingEdge(e, cell); }, kUndefined},
      {"GetOutFace", [&] { m.GetOutFace(a, e, shell); }, kUndefined},
      {"GetSupportCandidatesOfInitialShell", [&] { m.GetSupportCandidatesOfInitialShell(a, a, edges, faces); },
       kUndefined},
      {"GetNbCuttingEdges", [&] { m.GetNbCuttingEdges(a); }, kUndefined},
      {"GetCuttingEdge, own", [&] { m.GetCuttingEdge(a, 1); }, -1},
      {"GetCuttingEdge, beyond", [&] { m.GetCuttingEdge(a, 2); }, kUndefined},
      {"IsACuttingEdge, recorded", [&] { m.IsACuttingEdge(a, b.edges[1]); }, -1},
      {"IsACuttingEdge, not recorded", [&] { m.IsACuttingEdge(x, e); }, kUndefined},
  };
  for (const Call& c : calls) EXPECT_EQ(Raised(c.call), c.raised) << c.name;
  EXPECT_EQ(edges.Size() + faces.Size(), 0);
  m.SetPartingElement(nullptr, 0, 0);
  EXPECT_EQ(m.GetNbCuttingEdges(a), 1);
}

}  // namespace
