// Dumps and display geometry of cells: the dumps are silent without the
// ribbon trace (so are the ribbon's displays' checks of vertices),
// ribbon trace and name every vertex, edge and curve with it; Show makes a
// limited curve, end points and an arrow point per edge (the curve as long
// as the edge, on a box and on a cylinder's half circles), NoShow leaves
// the factory as it was; bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "KROCartesianPoint.h"
#include "KROLine.h"
#include "KROMacroPoint.h"
#include "KROPLXDebug.h"
#include "KRORibDisplays.h"
#include "KROTopRib.h"
#include "RibbonParallelStep.h"
#include "RibbonTestFamilies.h"
#include "KROCrvLimits.h"
#include "KROEdgeCurve.h"
#include "KROMassProperties1D.h"
#include "KROMathConstants.h"
#include "KROPLXOutput.h"
#include "KROPoint.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROSolidFixtures.h"
#include "KROTopRibObject.h"
#include "KROTopTools.h"
#include "KROTopologicalDumps.h"
#include "RibbonTestBodies.h"
#include "RibbonTestSupport.h"

namespace {

using ribbon_test::Raised;

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The ribbon trace on for a scope.
using ribbon_test::Trace;
using ribbon_test::Written;

class RibbonDumps : public ribbon_test::WithFactory<::testing::Test> {};

TEST_F(RibbonDumps, DumpsOnlyUnderTheTrace) {
  kro_test::Solid b = ribbon_test::BoxB(f);
  KROFace* face = b.faces[0];
  {
    Trace off(0);
    EXPECT_EQ(Written([&] { DumpGeometryOnFace(face); }), "");
    EXPECT_EQ(Written([&] { DumpGeometryOnEdge(b.edges[0]); }), "");
    EXPECT_EQ(Written([&] { DumpGeometryOnVertex(b.vertices[0], b.edges[0]); }), "");
  }
  Trace on(1);
  const std::string text = Written([&] { DumpGeometryOnFace(face); });
  EXPECT_EQ(Count(text, "   ---> Dump de la face " + std::to_string(face->GetPersistentTag()) + "\n"), 1);
  EXPECT_EQ(Count(text, " Orientation de la surface                "), 1);
  // Four edges, each with its two vertices and its one pcurve per face
  // (two faces per edge of the box).
  EXPECT_EQ(Count(text, "   ---> Dump de l'edge "), 4);
  EXPECT_EQ(Count(text, "   ---> Dump du vertex "), 8);
  EXPECT_EQ(Count(text, " Edge pointe sur une Edge Curve d'adresse "), 4);
  EXPECT_EQ(Count(text, " Addresse de la PCurve                    "), 8);
  EXPECT_EQ(Count(text, " Addresse de la surface pointee           "), 8);
  EXPECT_EQ(Count(text, "                parm   "), 8);
  // One vertex on its edge: its tag, its point's tag and its parameter.
  const std::string vertex = Written([&] { DumpGeometryOnVertex(b.vertices[0], b.edges[0]); });
  EXPECT_EQ(vertex.rfind("\n   ---> Dump du vertex " + std::to_string(b.vertices[0]->GetPersistentTag()) + "\n", 0),
            0u);
  EXPECT_EQ(Count(vertex, "                parm   "), 1);
  // A null edge: nothing; a vertex not on the edge: its lines, then
  // 0x20020.
  EXPECT_EQ(Written([&] { DumpGeometryOnVertex(b.vertices[0], nullptr); }), "");
  KROVertex* far = b.vertices[7];
  std::string lines;
  EXPECT_EQ(Raised([&] { lines = Written([&] { DumpGeometryOnVertex(far, b.edges[0]); }); }), 0x20020);
}

double Length(KROCurve* c) {
  KROCrvLimits l;
  c->GetLimits(l);
  KROMassProperties1D m(c);
  return m.GetLengthFromParams(l.GetLow(), l.GetHigh());
}

using ribbon_test::EdgeLength;

// Per edge: the limited curve, the end points the mode asks for, the arrow
// point; the curve as long as the edge; the points where the vertices are
// and at 0.9 of the way; NoShow removes all of it.
TEST_F(RibbonDumps, ShowAndNoShow) {
  struct Case {
    const char* name;
    int mode;
    int perEdge;
  } cases[] = {{"Curve", 0, 2}, {"Start", 1, 3}, {"End", 2, 3}, {"Both", 3, 4}};
  kro_test::Solid box = ribbon_test::BoxB(f);
  kro_test::Solid cyl = kro_test::BuildSeamedCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0);
  for (const kro_test::Solid* s : {&box, &cyl}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      KROFace* face = s->faces[0];
      KROListPtrKROCell edges;
      KROTopTools::GetAllEdges(face, edges);
      const int before = f->GetNbObjects();
      KROListPtrKROGeometry shown;
      {
        Trace off(0);
        EXPECT_EQ(Written([&] { shown = Show(s->body, face, c.mode, 255, 0, 0); }), "");
      }
      ASSERT_EQ(shown.Size(), c.perEdge * edges.Size());
      for (int32_t i = 1; i <= edges.Size(); ++i) {
        KROEdge* e = static_cast<KROEdge*>(edges[i]);
        const int32_t at = (i - 1) * c.perEdge + 1;
        KROCurve* curve = dynamic_cast<KROCurve*>(shown[at]);
        ASSERT_NE(curve, nullptr) << i;
        EXPECT_NEAR(Length(curve), EdgeLength(e), 1e-9 * EdgeLength(e)) << i;
        KROVertex *v0 = nullptr, *v1 = nullptr;
        e->GetVertices(&v0, &v1);
        int32_t k = at + 1;
        auto position = [&](int32_t j) { return static_cast<KROCartesianPoint*>(shown[j])->GetMathPoint(); };
        if (c.mode == 1 || c.mode == 3) {
          EXPECT_LT(position(k++).DistanceTo(v0->GetPoint()->GetMathPoint()), 1e-9);
        }
        if (c.mode == 2 || c.mode == 3) {
          EXPECT_LT(position(k++).DistanceTo(v1->GetPoint()->GetMathPoint()), 1e-9);
        }
        KROCrvParam a, b;
        e->GetVerticesParamsOnEdgeCurve(&a, &b);
        const KROMathPoint arrow =
            e->GetCurve()->EvalPoint(KROCrvParam(a.GetParam() + 0.9 * (b.GetParam() - a.GetParam()), e->GetCurve()));
        EXPECT_LT(position(k).DistanceTo(arrow), 1e-9) << i;
      }
      // Every display object carries the colour asked for, and keeps it
      // after Show (the display leaves its colours until NoShow).
      std::vector<KROGeometry*> made;
      for (int32_t j = 1; j <= shown.Size(); ++j) {
        int r = -1, g = -1, bl = -1;
        EXPECT_EQ(KROPLXDebug::GetColor(shown[j], r, g, bl), 1) << j;
        EXPECT_EQ(r, 255);
        EXPECT_EQ(g, 0);
        EXPECT_EQ(bl, 0);
        made.push_back(shown[j]);
      }
      NoShow(s->body, shown);
      EXPECT_EQ(shown.Size(), 0);
      EXPECT_EQ(f->GetNbObjects(), before);
      // NoShow forgets the colours of what it removed.
      for (KROGeometry* g : made) {
        int r = -1, gr = -1, bl = -1;
        EXPECT_EQ(KROPLXDebug::GetColor(g, r, gr, bl), 0);
      }
    }
  }
  // Under the trace, each edge writes its unit tangent at the arrow point:
  // a box edge along an axis.
  Trace on(1);
  KROListPtrKROGeometry shown;
  const std::string text = Written([&] { shown = Show(box.body, box.edges[0], 0, 0, 255, 0); });
  EXPECT_EQ(Count(text, " Tangent to Edge at arrow point: Tx = "), 1);
  EXPECT_EQ(Count(text, "                                 Ty = "), 1);
  EXPECT_EQ(Count(text, "                                 Tz = "), 1);
  KROCrvParam a, b;
  box.edges[0]->GetVerticesParamsOnEdgeCurve(&a, &b);
  KROMathPoint p0, p1;
  KROTopTools::EvalExtremities(box.edges[0], p0, p1);
  const KROMathVector d = (p1 - p0) / p0.DistanceTo(p1);
  EXPECT_NE(text.find("Ty = " + std::to_string(static_cast<int>(d.GetY()))), std::string::npos);
  NoShow(box.body, shown);
  // A vertex: one point there.
  shown = Show(box.body, box.vertices[3], 3, 0, 0, 255);
  ASSERT_EQ(shown.Size(), 1);
  EXPECT_LT(
      static_cast<KROCartesianPoint*>(shown[1])->GetMathPoint().DistanceTo(box.vertices[3]->GetPoint()->GetMathPoint()),
      1e-12);
  NoShow(box.body, shown);
}

TEST_F(RibbonDumps, BadInput) {
  kro_test::Solid box = ribbon_test::BoxB(f);
  const int before = f->GetNbObjects();
  EXPECT_EQ(Raised([&] { Show(box.body, box.edges[0], 4, 0, 0, 0); }), 0x20010);
  EXPECT_EQ(Raised([&] { Show(box.body, box.edges[0], -1, 0, 0, 0); }), 0x20010);
  EXPECT_EQ(Raised([&] { Show(static_cast<KROBody*>(nullptr), box.edges[0], 0, 0, 0, 0); }), 0x20020);
  EXPECT_EQ(Raised([&] { Show(static_cast<KROGeoFactory*>(nullptr), box.edges[0], 0, 0, 0, 0); }), 0x20020);
  EXPECT_EQ(Raised([&] { Show(box.body, nullptr, 0, 0, 0, 0); }), 0x20020);
  EXPECT_EQ(Raised([&] { Show(box.body, box.volume, 0, 0, 0, 0); }), 0x20014);
  KROListPtrKROGeometry none;
  EXPECT_EQ(Raised([&] { NoShow(nullptr, none); }), 0x20008);
  EXPECT_EQ(f->GetNbObjects(), before);
}

// The check of a vertex's points: silent without the trace; a box corner
// is whole; a point 1 away, no macro point or an empty one are faults.
TEST_F(RibbonDumps, CheckOfAVertex) {
  kro_test::Solid box = ribbon_test::BoxB(f, 0);
  KROVertex* corner = box.vertices[0];
  {
    Trace off(0);
    EXPECT_EQ(Written([&] { EXPECT_TRUE(CheckIsOK(corner)); }), "");
  }
  Trace on(1);
  std::string text = Written([&] { EXPECT_TRUE(CheckIsOK(corner)); });
  EXPECT_EQ(text.rfind("Entree dans CheckIsOK avec le vertex " + std::to_string(corner->GetPersistentTag()) + "\n", 0),
            0u);
  // Three edges meet there: two points compared with the first.
  EXPECT_EQ(Count(text, "dist entre ref: "), 2);
  EXPECT_EQ(Count(text, " = 0\n"), 2);
  EXPECT_EQ(Count(text, "AIEAIEAIE"), 0);
  static_cast<KROMacroPoint*>(corner->GetPoint())
      ->AddPoint(f->CreateCartesianPoint(corner->GetPoint()->GetMathPoint() + KROMathVector(1, 0, 0)));
  text = Written([&] { EXPECT_FALSE(CheckIsOK(corner)); });
  EXPECT_EQ(Count(text, " = 1\n"), 1);
  EXPECT_EQ(Count(text, "AIEAIEAIE : vertex foireux : " + std::to_string(corner->GetPersistentTag()) + "\n"), 1);
  KROVertex* bare = box.body->CreateVertex();
  text = Written([&] { EXPECT_FALSE(CheckIsOK(bare)); });
  EXPECT_EQ(Count(text, "pas de MacroPoint associe\n"), 1);
  bare->SetPoint(f->CreateMacroPoint());
  text = Written([&] { EXPECT_FALSE(CheckIsOK(bare)); });
  EXPECT_EQ(Count(text, "pas de Point dans le MacroPoint\n"), 1);
}

// The parallel lines at distance 2 from the edge x = y = 0 of the skin of
// B's faces x = 0 and y = 0: 16 lines between the raw tracks, each from
// (0, 2, z) to (2, 0, z), the last coloured (15, 0, 0).
TEST_F(RibbonDumps, RawTracksJoinedByLines) {
  kro_test::Solid skin;
  kro_test::StartSolid(f, skin);
  const std::vector<std::vector<int>> faces = kro_test::BoxFaces();
  kro_test::AddPolyhedronShell(f, skin, skin.shell,
                               kro_test::BoxCorners(KROMathPoint(0, 0, 0), KROMathVector(10, 0, 0),
                                                    KROMathVector(0, 20, 0), KROMathVector(0, 0, 30)),
                               {faces[1], faces[2]});
  skin.body->Completed(1, "RibbonSkin");
  ribbon_test::ParallelStep step(f, skin, 1, 0);
  ASSERT_EQ(step.count, 1);
  const int32_t inner = ribbon_test::InsidePiece(step.lists[0]);
  ASSERT_NE(inner, 0);
  KROTopRibNuplet* solved = step.lists[0][inner];
  const int before = f->GetNbObjects();
  KROListPtrKROGeometry shown;
  ShowRawTracks(f, solved, shown);
  ASSERT_EQ(shown.Size(), 16);
  double lowest = 1e300, highest = -1e300;
  for (int32_t i = 1; i <= 16; ++i) {
    KROLine* line = dynamic_cast<KROLine*>(shown[i]);
    ASSERT_NE(line, nullptr) << i;
    KROCrvLimits l;
    line->GetLimits(l);
    const KROMathPoint a = line->EvalPoint(l.GetLow()), b = line->EvalPoint(l.GetHigh());
    EXPECT_NEAR(a.DistanceTo(b), 2.0 * std::sqrt(2.0), 1e-9) << i;
    EXPECT_NEAR(a.GetX(), 0.0, 1e-9);
    EXPECT_NEAR(a.GetY(), 2.0, 1e-9);
    EXPECT_NEAR(a.GetZ(), b.GetZ(), 1e-9);
    lowest = std::min(lowest, a.GetZ());
    highest = std::max(highest, a.GetZ());
  }
  // Over the widened edge, -6 to 36.
  EXPECT_NEAR(lowest, -6.0, 1e-9);
  EXPECT_NEAR(highest, 36.0, 1e-9);
  int r = -1, g = -1, b = -1;
  KROPLXDebug::GetLastColor(r, g, b);
  EXPECT_EQ(r, 15);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, 0);
  NoShow(skin.body, shown);
  EXPECT_EQ(f->GetNbObjects(), before);
  // One support: nothing.
  ribbon_test::SectionStep one(f, ribbon_test::BoxB(f), 2, KROMathPoint(0, 0, 15), KROMathVector(0, 0, 1));
  one.Solve(1);
  ShowRawTracks(f, one.solved, shown);
  EXPECT_EQ(shown.Size(), 0);
}

// The closed box section shown: each live track with its two end points;
// a healthy ribbon writes no fault.
TEST_F(RibbonDumps, RibbonShownTrackByTrack) {
  kro_test::Solid box = ribbon_test::BoxB(f);
  ribbon_test::SectionStep step(f, box, 2, KROMathPoint(0, 0, 15), KROMathVector(0, 0, 1));
  step.Solve(1);
  ASSERT_EQ(step.count, 1);
  KROTopRib r;
  r.SetMacroTool(step.macro.get());
  r.SetList(step.lists[0], 2, 2, 1);
  ASSERT_TRUE(r.ContinueRibbon(1, 0));
  Trace on(1);
  KROListPtrKROGeometry shown;
  const std::string text = Written([&] { ShowRibbon(f, &r, 2, 3, shown); });
  EXPECT_EQ(shown.Size(), 4 * 4);
  EXPECT_EQ(Count(text, "pb pour"), 0);
  EXPECT_EQ(Count(text, "Entree dans CheckIsOK"), 8);
  // Each track named with its vertices and its face.
  EXPECT_EQ(Count(text, "ShowEdgeOnFace: iEdge = "), 4);
  EXPECT_EQ(Count(text, "ShowEdgeOnFace: Start = "), 4);
  EXPECT_EQ(Count(text, "ShowEdgeOnFace: End   = "), 4);
  for (int32_t i = r.GetStartOfRib(); i <= r.GetEndOfRib(); ++i) {
    const std::string face = std::to_string(r.GetNuplet(i)->GetSupp(1)->GetSuppCell()->GetPersistentTag());
    EXPECT_EQ(Count(text, "ShowEdgeOnFace: iFace = " + face + " -> PersistentTag = " + face + "\n"), 1) << i;
  }
  NoShow(step.macro->GetCreationBody(), shown);
  // The ribbon's own displays: nothing shown while no switch is on; its
  // tracks (curve and arrow each), then its end vertex; all removed again.
  EXPECT_EQ(r.GetNbDebugGeometry(), 0);
  const int before = f->GetNbObjects();
  r.ShowTrack(f, nullptr);
  EXPECT_EQ(r.GetNbDebugGeometry(), 4 * 2);
  r.ShowEndOfRib(1, f, nullptr);
  EXPECT_EQ(r.GetNbDebugGeometry(), 4 * 2 + 1);
  EXPECT_GT(f->GetNbObjects(), before);
  r.CleanDebug();
  EXPECT_EQ(r.GetNbDebugGeometry(), 0);
  EXPECT_EQ(f->GetNbObjects(), before);
  // Shown again: the ribbon's deletion removes it.
  r.ShowTrack(f, nullptr);
}

// A vertex on its edge and a surface's normal: a point where the vertex
// is; on the cylinder r = 5 a unit segment along the radius.
TEST_F(RibbonDumps, VertexAndNormalShown) {
  kro_test::Solid cyl = kro_test::BuildSeamedCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0);
  KROListPtrKROGeometry shown;
  ShowVertexOnEdge(f, cyl.vertices[0], cyl.edges[0], 2, shown);
  ASSERT_EQ(shown.Size(), 1);
  EXPECT_LT(static_cast<KROCartesianPoint*>(shown[1])->GetMathPoint().DistanceTo(
                cyl.vertices[0]->GetPoint()->GetMathPoint()),
            1e-9);
  ShowVertexOnEdge(f, cyl.vertices[0], nullptr, 2, shown);
  EXPECT_EQ(shown.Size(), 1);
  KROSurface* side = cyl.faces[2]->GetSurface();
  KROSurLimits box;
  side->GetLimits(box);
  double u0, u1, v0, v1;
  box.GetExtremities(u0, u1, v0, v1);
  ShowNormal(f, side, KROSurParam(0.3 * u0 + 0.7 * u1, 0.5 * (v0 + v1)), 0, 0, 255, shown);
  ASSERT_EQ(shown.Size(), 3);
  const KROMathPoint at = static_cast<KROCartesianPoint*>(shown[2])->GetMathPoint();
  EXPECT_NEAR(std::hypot(at.GetX(), at.GetY()), 5.0, 1e-9);
  KROLine* segment = dynamic_cast<KROLine*>(shown[3]);
  ASSERT_NE(segment, nullptr);
  KROCrvLimits l;
  segment->GetLimits(l);
  const KROMathPoint a = segment->EvalPoint(l.GetLow()), b = segment->EvalPoint(l.GetHigh());
  EXPECT_NEAR(a.DistanceTo(b), 1.0, 1e-9);
  const KROMathVector along = b - a, radial(at.GetX(), at.GetY(), 0.0);
  EXPECT_NEAR((along ^ radial).Norm(), 0.0, 1e-9);
  NoShow(cyl.body, shown);
}

}  // namespace
