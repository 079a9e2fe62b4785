// The edge ribbon: tangent chains from an edge (a stadium's
// rim closes in four edges of total length 20 + 4 pi, a cylinder's top rim
// in two, a box edge stays alone), the two faces of chain edges in the
// chain's order, the next edge with stopping faces, constant and variable
// radii, reference faces, the move onto a new body, and bad input.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KROBlendParams.h"
#include "KROCellHashTable.h"
#include "KROEdgeRibbon.h"
#include "KROLoop.h"
#include "KROMassProperties1D.h"
#include "KROMathConstants.h"
#include "KROPCircle.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPropagationEdge.h"
#include "KROSolidFixtures.h"
#include "KROTopTools.h"
#include "KROTopologicalUtilities.h"
#include "RibbonTestBodies.h"
#include "RibbonTestSupport.h"

namespace {

using ribbon_test::Raised;

using ribbon_test::EdgeLength;

struct ChainCase {
  const char* name;
  std::function<kro_test::Solid(KROGeoFactory*)> solid;
  int edge;
  int edges;
  bool closed;
  double length;
  bool skin;
};

class EdgeRibbonChains : public ribbon_test::WithFactory<::testing::TestWithParam<ChainCase>> {};

TEST_P(EdgeRibbonChains, PropagatedFromOneEdge) {
  const ChainCase& c = GetParam();
  kro_test::Solid s = c.solid(f);
  KROEdge* start = s.edges[static_cast<size_t>(c.edge)];
  KROEdgeRibbon ribbon(start, s.body, nullptr, KROBody::KROPropagationTangent, nullptr);
  EXPECT_EQ(ribbon.GetRibbonType(), KROEdgeRibbon::RibbonBase);
  EXPECT_EQ(ribbon.GetInitEdge(), start);
  EXPECT_EQ(ribbon.GetInitialShell(), s.shell);
  KROListPtrKROEdge& chain = ribbon.GetMacroEdge();
  ASSERT_EQ(chain.Size(), c.edges);
  ASSERT_EQ(ribbon.GetOriEdge().Size(), c.edges);
  EXPECT_EQ(ribbon.GetSA()->IsClosed() != 0, c.closed);
  EXPECT_EQ(ribbon.GetStartVertex() == ribbon.GetEndVertex(), c.closed);
  double length = 0.0;
  for (int32_t i = 1; i <= chain.Size(); ++i) length += EdgeLength(chain[i]);
  EXPECT_NEAR(length, c.length, 1e-9 * c.length);
  // Consecutive edges meet where the chain's orientations say.
  for (int32_t i = 1; i < chain.Size(); ++i) {
    KROVertex *a0, *a1, *b0, *b1;
    chain[i]->GetVertices(&a0, &a1);
    chain[i + 1]->GetVertices(&b0, &b1);
    EXPECT_EQ(ribbon.GetOriEdge()[i] == 1 ? a1 : a0, ribbon.GetOriEdge()[i + 1] == 1 ? b0 : b1) << i;
  }
  EXPECT_EQ(ribbon.IsOnSkinSupport(), c.skin);
  // Every edge of the chain lies on it; an edge elsewhere does not.
  for (int32_t i = 1; i <= chain.Size(); ++i) EXPECT_TRUE(ribbon.IsLyingOn(chain[i])) << i;
  for (KROEdge* e : s.edges)
    if (chain.Locate(e) == 0) {
      EXPECT_FALSE(ribbon.AddEdge(e));
    }
  // A ribbon from any edge of the chain is contained, and contains it.
  KROEdgeRibbon other(chain[chain.Size()], s.body, nullptr, KROBody::KROPropagationTangent, nullptr);
  EXPECT_TRUE(ribbon.Contains(&other));
  EXPECT_TRUE(other.Contains(&ribbon));
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, EdgeRibbonChains,
    ::testing::Values(
        ChainCase{"StadiumRim", ribbon_test::Stadium, 0, 4, true, 20.0 + 4.0 * KROPI, true},
        ChainCase{"StadiumRimFromAnArc", ribbon_test::Stadium, 3, 4, true, 20.0 + 4.0 * KROPI, true},
        // The top rim of [-5,5] x [-2,2] x [0,3] with the half cylinders of
        // radius 2 about x = +-5; its vertical edges stay alone.
        ChainCase{"StadiumPrismTopRim", [](KROGeoFactory* g) { return ribbon_test::StadiumPrism(g); }, 0, 4, true,
                  20.0 + 4.0 * KROPI, false},
        ChainCase{"StadiumPrismTopRimFromAnArc", [](KROGeoFactory* g) { return ribbon_test::StadiumPrism(g); }, 1, 4,
                  true, 20.0 + 4.0 * KROPI, false},
        ChainCase{"StadiumPrismVerticalEdge", [](KROGeoFactory* g) { return ribbon_test::StadiumPrism(g); }, 9, 1,
                  false, 3.0, false},
        ChainCase{"CylinderTopRim",
                  [](KROGeoFactory* g) {
                    return kro_test::BuildSeamedCylinder(g, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0);
                  },
                  2, 2, true, 10.0 * KROPI, false},
        ChainCase{"CylinderSeamAlone",
                  [](KROGeoFactory* g) {
                    return kro_test::BuildSeamedCylinder(g, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0);
                  },
                  4, 1, false, 10.0, false},
        ChainCase{"BoxEdgeAlone", [](KROGeoFactory* g) { return ribbon_test::BoxB(g); }, 0, 1, false, 20.0, false}),
    [](const ::testing::TestParamInfo<ChainCase>& i) { return std::string(i.param.name); });

class EdgeRibbon : public ribbon_test::WithFactory<::testing::Test> {};

// The stadium prism is a valid body, its faces' sharpness as built: the
// rims sharp, the vertical edges smooth.
TEST_F(EdgeRibbon, StadiumPrismIsValid) {
  kro_test::Solid p = ribbon_test::StadiumPrism(f);
  EXPECT_NO_THROW(p.body->Check());
  for (size_t e = 0; e < p.edges.size(); ++e) {
    KROListPtrKROCell faces;
    KROTopTools::GetBnddFacesOnShell(p.edges[e], p.shell, faces);
    ASSERT_EQ(faces.Size(), 2) << e;
    EXPECT_EQ(IsSmoothEdge(p.edges[e], static_cast<KROFace*>(faces[1]), p.body), e >= 8) << e;
  }
}

// The side a face's loop runs the edge with.
int16_t Side(KROEdge* e, KROFace* face) {
  int16_t o = 0;
  if (KRODomain* loop = GetDomainOfBorderCell(nullptr, nullptr, e, face)) loop->Owns(e, &o);
  return o;
}

// The faces of chain edges come in the chain's order: the first face runs
// the edge along the chain, on every edge of the chain and both ways
// round; the walk stops at the chain's ends and at stopping faces.
TEST_F(EdgeRibbon, FacesInChainOrderAndNextEdges) {
  kro_test::Solid cyl = kro_test::BuildSeamedCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0);
  KROEdgeRibbon ribbon(cyl.edges[2], cyl.body, nullptr, KROBody::KROPropagationTangent, nullptr);
  KROFace *f1 = nullptr, *f2 = nullptr;
  EXPECT_EQ(ribbon.GetInitEdge(f1, f2), cyl.edges[2]);
  ASSERT_NE(f1, nullptr);
  ASSERT_NE(f2, nullptr);
  int16_t along = 0;
  ribbon.GetSA()->GetEdge(1, &along);
  EXPECT_EQ(Side(cyl.edges[2], f1), along);
  EXPECT_EQ(Side(cyl.edges[2], f2), -along);
  // The top disc and the side: which is first is kept along the chain.
  KROEdge* next = ribbon.GetNextAuthorizedEdge(cyl.edges[2], 1, f1, f2);
  ASSERT_EQ(next, ribbon.GetSA()->GetEdge(2));
  ribbon.GetSA()->GetEdge(2, &along);
  EXPECT_EQ(Side(next, f1), along);
  KROFace *g1 = nullptr, *g2 = nullptr;
  EXPECT_EQ(ribbon.GetNextAuthorizedEdge(next, -1, g1, g2), cyl.edges[2]);
  EXPECT_EQ(ribbon.GetNextAuthorizedEdge(cyl.edges[2], -1, g1, g2), nullptr);
  EXPECT_EQ(ribbon.GetNextAuthorizedEdge(next, 1, g1, g2), nullptr);
  // A stopping face on the next edge stops the walk there.
  KROListPtrKROFace stop;
  stop.Append(cyl.faces[0]);
  ribbon.SetStoppingFaces(stop);
  EXPECT_EQ(ribbon.GetNextAuthorizedEdge(cyl.edges[2], 1, g1, g2), nullptr);
  // An edge outside the chain: null.
  EXPECT_EQ(ribbon.GetNextAuthorizedEdge(cyl.edges[0], 1, g1, g2), nullptr);
}

// Radii 5, 5 and 5 + half the resolution stay constant; 5 + the
// resolution makes the ribbon variable for good; a radius on an edge
// outside the chain is refused (and still deleted with the ribbon).
TEST_F(EdgeRibbon, ConstantAndVariableRadii) {
  kro_test::Solid s = ribbon_test::Stadium(f);
  KROEdgeRibbon ribbon(s.edges[0], s.body, nullptr, KROBody::KROPropagationTangent, nullptr);
  const double r = f->GetResolution(0);
  EXPECT_TRUE(ribbon.AddSpec(5.0, s.edges[0]));
  EXPECT_TRUE(ribbon.AddSpec(5.0, s.edges[1]));
  EXPECT_TRUE(ribbon.AddSpec(5.0 + 0.5 * r, s.edges[2]));
  EXPECT_FALSE(ribbon.IsVariable());
  EXPECT_TRUE(ribbon.AddSpec(5.0 + r, s.edges[3]));
  EXPECT_TRUE(ribbon.IsVariable());
  EXPECT_TRUE(ribbon.AddSpec(5.0, s.edges[0]));
  EXPECT_TRUE(ribbon.IsVariable());
  kro_test::Solid box = ribbon_test::BoxB(f);
  EXPECT_FALSE(ribbon.AddSpec(5.0, box.edges[0]));
  KROListPtrKROFilletRadius radii;
  ribbon.GetRadii(radii);
  ASSERT_EQ(radii.Size(), 5);
  EXPECT_EQ(radii[4]->GetLocation(), s.edges[3]);
  EXPECT_DOUBLE_EQ(radii[4]->GetRadius(), 5.0 + r);
  // A radius given from outside stays the caller's.
  KROFilletRadius given(7.0, s.edges[1]);
  EXPECT_TRUE(ribbon.AddSpec(&given));
}

// Reference faces put a pair in order; incoherent pairs.
TEST_F(EdgeRibbon, ReferenceFacesOrderAPair) {
  kro_test::Solid box = ribbon_test::BoxB(f);
  KROEdgeRibbon ribbon(box.edges[0], box.body, nullptr, KROBody::KROPropagationTangent, nullptr);
  KROListPtrKROFace pair;
  pair.Append(box.faces[1]);
  pair.Append(box.faces[0]);
  EXPECT_FALSE(ribbon.SwapSup(pair));  // no reference faces yet
  KROListPtrKROFace refs;
  refs.Append(box.faces[0]);
  refs.Append(box.faces[5]);
  ribbon.SetRefElements(refs);
  EXPECT_EQ(Raised([&] { ribbon.SetRefElements(refs); }), 0x20020);
  EXPECT_TRUE(ribbon.SwapSup(pair));
  EXPECT_EQ(pair[1], box.faces[0]);
  EXPECT_EQ(pair[2], box.faces[1]);
  EXPECT_FALSE(ribbon.SwapSup(pair));  // already first
  KROListPtrKROFace neither;
  neither.Append(box.faces[1]);
  neither.Append(box.faces[2]);
  // The warning is written whatever the traces.
  const char* warning = "\nKROEdgeRibbon : Attention EdgeRibbon sans face de reference coherente !\n\n";
  KROPLXOutput::_std_out.BeginCapture();
  EXPECT_FALSE(ribbon.SwapSup(neither));
  EXPECT_EQ(KROPLXOutput::_std_out.EndCapture(), warning);
  EXPECT_EQ(neither[1], box.faces[1]);
  KROListPtrKROFace both;
  both.Append(box.faces[0]);
  both.Append(box.faces[5]);
  KROPLXOutput::_std_out.BeginCapture();
  EXPECT_EQ(Raised([&] { ribbon.SwapSup(both); }), 0x20002);
  EXPECT_EQ(KROPLXOutput::_std_out.EndCapture(), warning);
  // Images of the reference faces join them.
  kro_test::Solid copy = ribbon_test::BoxB(f);
  KROPLXJournalList journal;
  KROListPtrKROGeometry from, to;
  from.Append(box.faces[0]);
  to.Append(copy.faces[0]);
  journal.Report(23, from, to);
  ribbon.Update(&journal);
  ASSERT_EQ(ribbon.GetRefElements()->Size(), 3);
  EXPECT_EQ((*ribbon.GetRefElements())[3], copy.faces[0]);
}

// Moved onto a copy of the body: the initial edges follow their images in
// the table, the chain is propagated again there; an initial edge whose
// image leaves the chain raises 0x20008.
TEST_F(EdgeRibbon, SetMovesTheChainToANewBody) {
  kro_test::Solid s = ribbon_test::Stadium(f);
  kro_test::Solid copy = ribbon_test::Stadium(f);
  KROEdgeRibbon ribbon(s.edges[0], s.body, nullptr, KROBody::KROPropagationTangent, nullptr);
  ribbon.AddInitialEdge(s.edges[2]);
  ASSERT_EQ(ribbon.GetMacroEdge().Size(), 4);
  KROCellHashTable table;
  for (KROEdge* e : copy.edges) table.Insert(e);
  KROPLXJournalList journal;
  for (int k : {0, 2}) {
    KROListPtrKROGeometry from, to;
    from.Append(s.edges[static_cast<size_t>(k)]);
    to.Append(copy.edges[static_cast<size_t>(k)]);
    journal.Report(23, from, to);
  }
  ribbon.Set(copy.body, &journal, &table);
  EXPECT_EQ(ribbon.GetSupportBody(), copy.body);
  EXPECT_EQ(ribbon.GetInitialShell(), copy.shell);
  ASSERT_EQ(ribbon.GetInitialEdges().Size(), 2);
  EXPECT_EQ(ribbon.GetInitialEdges()[1], copy.edges[0]);
  EXPECT_EQ(ribbon.GetInitialEdges()[2], copy.edges[2]);
  KROListPtrKROEdge& chain = ribbon.GetMacroEdge();
  ASSERT_EQ(chain.Size(), 4);
  for (int32_t i = 1; i <= 4; ++i) EXPECT_NE(table.Locate(chain[i]), nullptr) << i;
  // The second initial edge's image on another chain.
  kro_test::Solid box = ribbon_test::BoxB(f);
  kro_test::Solid third = ribbon_test::Stadium(f);
  KROCellHashTable other;
  other.Insert(third.edges[0]);
  other.Insert(box.edges[0]);
  KROPLXJournalList lost;
  KROListPtrKROGeometry a, b, c, d;
  a.Append(copy.edges[0]);
  b.Append(third.edges[0]);
  lost.Report(23, a, b);
  c.Append(copy.edges[2]);
  d.Append(box.edges[0]);
  lost.Report(23, c, d);
  EXPECT_EQ(Raised([&] { ribbon.Set(third.body, &lost, &other); }), 0x20008);
}

// Bad input and the base class's answers.
TEST_F(EdgeRibbon, BadInput) {
  kro_test::Solid s = ribbon_test::Stadium(f);
  kro_test::Solid box = ribbon_test::BoxB(f);
  EXPECT_EQ(Raised([&] { KROEdgeRibbon r(nullptr, s.body, nullptr, KROBody::KROPropagationTangent, nullptr); }),
            0x20020);
  // Not propagated yet: no initial edge, an empty chain.
  KROEdgeRibbon empty(s.body, nullptr, KROBody::KROPropagationTangent, nullptr);
  EXPECT_EQ(Raised([&] { empty.GetInitEdge(); }), 0x20020);
  EXPECT_EQ(Raised([&] { empty.GetMacroEdge(); }), 0x20020);
  EXPECT_EQ(empty.GetSA(), nullptr);
  EXPECT_EQ(empty.GetStartVertex(), nullptr);
  // The first edge added starts the chain.
  EXPECT_TRUE(empty.AddEdge(s.edges[1]));
  EXPECT_EQ(empty.GetInitEdge(), s.edges[1]);
  EXPECT_EQ(empty.GetMacroEdge().Size(), 4);
  EXPECT_EQ(Raised([&] { empty.AddInitialEdge(box.edges[0]); }), 0x20020);
  EXPECT_EQ(Raised([&] { empty.GetCleanEdges(s.body); }), 0x20006);
  EXPECT_EQ(empty.GetCleanEdgesWire(), nullptr);
  EXPECT_FALSE(empty.IsLyingOnClean(s.edges[0]));
  int32_t type = -1;
  empty.GetPropagationMode(type);
  EXPECT_EQ(type, KROBody::KROPropagationTangent);
  EXPECT_FALSE(empty.IsInversed());
  empty.SetInversion();
  EXPECT_TRUE(empty.IsInversed());
  empty.SetInversion();
  EXPECT_FALSE(empty.IsInversed());
  // The options' edges to keep reach the chain as rolling edges; the chain
  // itself is the kernel's tangent propagation.
  KROBlendParams params;
  params.GetEdgesToKeep().Append(s.edges[0]);
  KROEdgeRibbon withParams(s.edges[0], s.body, nullptr, KROBody::KROPropagationTangent, &params);
  EXPECT_EQ(withParams.GetMacroEdge().Size(), 4);
}

}  // namespace
