// The intersection nuplet along the edges its two faces share: the
// solutions are the edges' curves, carried on past free ends within the
// faces' widened boxes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "KROCrvLimits.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROIntRib.h"
#include "KROIntRibNuplet.h"
#include "KROLine.h"
#include "KROPLine.h"
#include "KROSurface.h"
#include "KROMassProperties1D.h"
#include "KROMathBox.h"
#include "KROPoint.h"
#include "KROTopRibSupport.h"
#include "KROTopRibTool.h"
#include "KROVertex.h"
#include "RibbonAlongEdge.h"
#include "RibbonTestFamilies.h"
#include "RibbonTestSupport.h"

namespace {

using ribbon_test::Raised;

constexpr double kResolution = 0.001;

class CommonNuplet : public KROIntRibNuplet {
 public:
  explicit CommonNuplet(int) {}
};
using CommonMacroTool = ribbon_test::FamilyMacroTool<CommonNuplet, int, 2>;

KROMathPoint At(KROVertex* v) { return v->GetPoint()->GetMathPoint(); }

// B's faces x = 10 and y = 20 as the two supports of one nuplet (copies in
// the creation body).
class RelimCommonEdges : public ::testing::Test {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
    box = ribbon_test::BoxB(f);
    for (int k = 0; k < 2; ++k) {
      bodies.Append(box.body);
      domains.Append(box.shell);
    }
    macro.reset(new CommonMacroTool(f->CreateBody(), bodies, domains, 0));
    copy = ribbon_test::InCreationBody(box, *macro);
    left.Set(copy.faces[3], 1, 2, 1);
    right.Set(copy.faces[4], 1, 2, 1);
    KROTopRibSupport* supports[2] = {&left, &right};
    tool = macro->GetTool(supports, 2);
    nuplet.reset(static_cast<KROIntRibNuplet*>(tool->CreateNuplet(supports, 2)));
    nuplet->SetTool(tool);
    e = ribbon_test::EdgeBetween(copy, KROMathPoint(10, 20, 0), KROMathPoint(10, 20, 30));
  }
  void TearDown() override {
    nuplet.reset();
    macro.reset();
    PLXCloseRootContainer(f);
  }
  KROGeoFactory* f = nullptr;
  kro_test::Solid box, copy;
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  std::unique_ptr<CommonMacroTool> macro;
  KROTopRibSupport left, right;
  KROTopRibTool* tool = nullptr;
  std::unique_ptr<KROIntRibNuplet> nuplet;
  KROEdge* e = nullptr;
};

// One common edge E: its solution is E's curve, free at both ends, carried
// on to the faces' boxes widened by 0.2 (z from -6 to 36); the matter lies
// on the faces' inner sides. An edge named twice gets one solution.
TEST_F(RelimCommonEdges, OneSolutionPerCurve) {
  ASSERT_NE(e, nullptr);
  KROListPtrKROCell common;
  nuplet->FindCommonEdges(common);
  ASSERT_EQ(common.Size(), 1);
  EXPECT_EQ(common[1], e);
  std::vector<KROIntRibGeoNuplet*> geos;
  std::vector<std::pair<int, int>> pairs;
  {
    // Named twice: the second gets no solution, and each continues the
    // other at both vertices (neither end is carried on).
    KROListPtrKROCell twice = common;
    twice.Append(e);
    nuplet->ComputeSimpleGeoNuplet(1, twice, geos, pairs);
    ASSERT_EQ(geos.size(), 2u);
    ASSERT_NE(geos[0], nullptr);
    EXPECT_EQ(geos[1], nullptr);
    EXPECT_EQ(pairs[0], std::make_pair(1, 1));
    delete geos[0];
  }
  nuplet->ComputeSimpleGeoNuplet(1, common, geos, pairs);
  ASSERT_EQ(geos.size(), 1u);
  std::unique_ptr<KROIntRibGeoNuplet> owned(geos[0]);
  EXPECT_EQ(pairs[0], std::make_pair(-1, -1));
  EXPECT_EQ(owned->GetEdgeCurve(), e->GetCurve());
  double z[2];
  for (int side : {-1, 1}) {
    KROMathPoint p;
    KROEdgeCurve* ec = owned->GetEdgeCurve();
    ec->EvaluateCurve(ec->GetReferenceCurve(), *owned->GetEndParam(0, side), &p);
    EXPECT_NEAR(p.GetX(), 10, kResolution);
    EXPECT_NEAR(p.GetY(), 20, kResolution);
    z[side == -1 ? 0 : 1] = p.GetZ();
  }
  EXPECT_NEAR(std::min(z[0], z[1]), -6, kResolution);
  EXPECT_NEAR(std::max(z[0], z[1]), 36, kResolution);
  // The sides of the matter are opposite on the two surfaces.
  EXPECT_EQ(owned->GetSide(0), -owned->GetSide(1));
  EXPECT_NE(owned->GetSide(0), 0);
}

// With the common edges used, the step gives a nuplet along E (from z = 0
// to z = 30) between the two pieces carried on beyond E's ends.
TEST_F(RelimCommonEdges, StepAlongTheCommonEdge) {
  nuplet->SetUseCommonEdges(true);
  int32_t count = 0;
  KROListPtrKROTopRibNuplet* lists = nullptr;
  nuplet->ComputeNuplets(1, count, lists);
  std::unique_ptr<KROListPtrKROTopRibNuplet[]> owned(lists);
  ASSERT_EQ(count, 1);
  ASSERT_EQ(lists[0].Size(), 3);
  EXPECT_EQ(lists[0][1]->GetSolType(), 2);
  EXPECT_EQ(lists[0][3]->GetSolType(), 2);
  bool along = false;
  for (int32_t j = 0; j < count; ++j)
    for (int32_t k = 1; k <= lists[j].Size(); ++k) {
      KROTopRibNuplet* n = lists[j][k];
      // The piece along E lies on both faces' boundary (4 and 8); the
      // pieces carried on beyond its ends lie outside (2).
      if (!n || !(n->GetSolType() & 4)) continue;
      KROVertex* a = n->GetEndVertex(-1, 1);
      KROVertex* b = n->GetEndVertex(1, 1);
      auto* track = dynamic_cast<KROEdge*>(n->GetTrack(1));
      if (!track) continue;
      KROVertex *s = nullptr, *t = nullptr;
      track->GetVertices(&s, &t);
      a = a ? a : s;
      b = b ? b : t;
      if (!a || !b) continue;
      const double lo = std::min(At(a).GetZ(), At(b).GetZ()), hi = std::max(At(a).GetZ(), At(b).GetZ());
      if (std::fabs(lo) < kResolution && std::fabs(hi - 30) < kResolution &&
          std::fabs(At(a).GetX() - 10) < kResolution && std::fabs(At(a).GetY() - 20) < kResolution)
        along = true;
    }
  for (int32_t j = 0; j < count; ++j)
    for (int32_t k = 1; k <= lists[j].Size(); ++k) delete lists[j][k];
  EXPECT_TRUE(along);
}

// Refusals before anything is made; the track curve on an edge of the same
// curve is that curve.
TEST_F(RelimCommonEdges, Refusals) {
  KROListPtrKROCell none;
  int32_t count = 0;
  KROListPtrKROTopRibNuplet* lists = nullptr;
  EXPECT_EQ(Raised([&] { nuplet->ComputeSimpleNuplets(1, none, count, lists); }), 0x2000c);
  KROListPtrKROCell common;
  common.Append(e);
  for (int d : {0, 2}) {
    SCOPED_TRACE(d);
    EXPECT_EQ(Raised([&] { nuplet->ComputeSimpleNuplets(d, common, count, lists); }), 0x20013);
    std::vector<KROIntRibGeoNuplet*> geos;
    std::vector<std::pair<int, int>> pairs;
    EXPECT_EQ(Raised([&] { nuplet->ComputeSimpleGeoNuplet(d, common, geos, pairs); }), 0x20013);
  }
  EXPECT_EQ(lists, nullptr);
  KROCurve* curve = e->GetCurve()->GetReferenceCurve();
  KROCurve* out = nullptr;
  int o = 0;
  EXPECT_TRUE(nuplet->GetTrackCurveForEdgeOnEdge(curve, curve, -1, out, o));
  EXPECT_EQ(out, curve);
  EXPECT_EQ(o, -1);
  nuplet->GetTrackCurveForEdgeOnFace(curve, 1, out, o);
  EXPECT_EQ(out, curve);
  EXPECT_EQ(o, 1);
}

// A simple edge along E on its solution's curve: a new edge of the
// creation body between E's vertex points, E its support edge and the
// solution's curve its common curve; placed once in its run (the same
// range again cannot be placed); the nuplet made on it has the new edge
// as the track of both supports and E as its common edge; between it and
// its common curve's limits (E's) there is nothing to make. A support edge
// off the track curve is refused.
TEST_F(RelimCommonEdges, SimpleEdgeAlongTheCommonEdge) {
  KROListPtrKROCell common;
  nuplet->FindCommonEdges(common);
  std::vector<KROIntRibGeoNuplet*> geos;
  std::vector<std::pair<int, int>> pairs;
  nuplet->ComputeSimpleGeoNuplet(1, common, geos, pairs);
  ASSERT_EQ(geos.size(), 1u);
  KROIntRibGeoNuplet* geo = geos[0];
  KROListPtrKROSmplIntEdge simple;
  int32_t remaining = 0;
  nuplet->CreateSimpleTrackEdges(geo, 1, geos, common, remaining, simple);
  EXPECT_EQ(remaining, 1);
  ASSERT_EQ(simple.Size(), 1);
  std::unique_ptr<KROSmplIntEdge> made(simple[1]);
  KROEdge* edge = made->GetNewEdge();
  ASSERT_NE(edge, nullptr);
  EXPECT_NE(edge, e);
  EXPECT_EQ(made->GetSupportEdge(), e);
  EXPECT_EQ(made->GetCommonCurve(), geo->GetEdgeCurve());
  KROVertex *a = nullptr, *b = nullptr;
  edge->GetVertices(&a, &b);
  ASSERT_TRUE(a && b);
  EXPECT_NEAR(std::min(At(a).GetZ(), At(b).GetZ()), 0, kResolution);
  EXPECT_NEAR(std::max(At(a).GetZ(), At(b).GetZ()), 30, kResolution);
  EXPECT_NEAR(At(a).GetX(), 10, kResolution);
  EXPECT_NEAR(At(a).GetY(), 20, kResolution);
  // Its start and end cells are E's vertices.
  KROVertex *ea = nullptr, *eb = nullptr;
  e->GetVertices(&ea, &eb);
  EXPECT_TRUE((made->GetStartCell() == ea && made->GetEndCell() == eb) ||
              (made->GetStartCell() == eb && made->GetEndCell() == ea));
  KROSmplIntEdge again(*made);
  EXPECT_EQ(Raised([&] { again.InsertInList(simple); }), 0x20015);
  EXPECT_EQ(simple.Size(), 1);
  KROListPtrKROTopRibNuplet* lists = nullptr;
  int32_t count = 0;
  nuplet->CreateNupletsOnCommonEdges(simple, geo, lists, count);
  std::unique_ptr<KROListPtrKROTopRibNuplet[]> owned(lists);
  ASSERT_EQ(count, 1);
  ASSERT_EQ(lists[0].Size(), 1);
  auto* on = dynamic_cast<KROIntRibNuplet*>(lists[0][1]);
  ASSERT_NE(on, nullptr);
  EXPECT_EQ(on->GetTrack(1), edge);
  EXPECT_EQ(on->GetTrack(2), edge);
  EXPECT_EQ(on->GetCommonEdge(), e);
  EXPECT_EQ(on->GetGeoNuplet(), geo);
  // Between the simple edge and the common curve's limits (E's own):
  // nothing, the gaps are empty.
  KROListPtrKROTopRibNuplet* gaps = nullptr;
  int32_t nbGaps = -1;
  const int before = f->GetNbObjects();
  nuplet->CreateNupletsBetweenCommonEdges(simple, geo, gaps, nbGaps);
  std::unique_ptr<KROListPtrKROTopRibNuplet[]> ownedGaps(gaps);
  EXPECT_EQ(nbGaps, 0);
  EXPECT_EQ(f->GetNbObjects(), before);
  delete lists[0][1];
  // An edge of B off E's line.
  KROEdge* off = ribbon_test::EdgeBetween(copy, KROMathPoint(10, 0, 0), KROMathPoint(10, 20, 0));
  ASSERT_NE(off, nullptr);
  KROSmplIntEdge refused;
  EXPECT_EQ(Raised([&] {
              refused.CreateNewEdge(macro->GetCreationBody(), e->GetCurve(), 1, off, nullptr, nullptr);
            }),
            0x20008);
}

// A simple edge along E on a longer line (z from -6 to 36, E's line
// carried on past both ends): the nuplets between it and the line's ends
// are the two pieces beyond E, 6 each, outside the faces.
TEST_F(RelimCommonEdges, NupletsBetweenTheSimpleEdges) {
  KROListPtrKROCell common;
  nuplet->FindCommonEdges(common);
  std::vector<KROIntRibGeoNuplet*> geos;
  std::vector<std::pair<int, int>> pairs;
  nuplet->ComputeSimpleGeoNuplet(1, common, geos, pairs);
  ASSERT_EQ(geos.size(), 1u);
  KROIntRibGeoNuplet* geo = geos[0];
  KROLine* line = f->CreateLine(KROMathPoint(10, 20, -6), KROMathPoint(10, 20, 36));
  KROListPtrKROSmplIntEdge simple;
  ASSERT_TRUE(nuplet->CreateSimpleTrackEdge(line, geo->GetCommonTrackOrientation(), e, simple));
  ASSERT_EQ(simple.Size(), 1);
  std::unique_ptr<KROSmplIntEdge> made(simple[1]);
  EXPECT_EQ(made->GetCommonCurve(), line);
  // The line with its pcurves on both faces' surfaces.
  std::vector<KROCurve*> curves = {line};
  const KROMathPoint low(10, 20, -6), high(10, 20, 36);
  for (KROFace* face : {copy.faces[3], copy.faces[4]}) {
    KROSurface* surface = face->GetSurface();
    KROSurParam p, q;
    ASSERT_TRUE(surface->GetParamOfPoint(low, p) && surface->GetParamOfPoint(high, q));
    curves.push_back(f->CreatePLine(p, q, surface));
  }
  KROIntRibGeoNuplet* onLine = new KROIntRibGeoNuplet(geo);
  onLine->SetEdgeCurve(f->CreateMergedCurve(3, curves.data(), nullptr, kResolution));
  KROListPtrKROTopRibNuplet* gaps = nullptr;
  int32_t nbGaps = 0;
  nuplet->CreateNupletsBetweenCommonEdges(simple, onLine, gaps, nbGaps);
  std::unique_ptr<KROListPtrKROTopRibNuplet[]> ownedGaps(gaps);
  EXPECT_EQ(nbGaps, 2);
  double beyond = 0;
  for (int32_t j = 0; j < nbGaps; ++j)
    for (int32_t k = 1; k <= gaps[j].Size(); ++k) {
      auto* track = dynamic_cast<KROEdge*>(gaps[j][k]->GetTrack(1));
      ASSERT_NE(track, nullptr);
      KROVertex *s0 = nullptr, *t0 = nullptr;
      track->GetVertices(&s0, &t0);
      beyond += At(s0).DistanceTo(At(t0));
      EXPECT_TRUE(std::max(At(s0).GetZ(), At(t0).GetZ()) <= kResolution ||
                  std::min(At(s0).GetZ(), At(t0).GetZ()) >= 30 - kResolution);
    }
  EXPECT_NEAR(beyond, 12, 2 * kResolution);
  for (int32_t j = 0; j < nbGaps; ++j)
    for (int32_t k = 1; k <= gaps[j].Size(); ++k) delete gaps[j][k];
  delete geo;
}

}  // namespace
