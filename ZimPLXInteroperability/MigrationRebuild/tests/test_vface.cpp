// V-faces made into newer faces on a turned plane: a square with a square
// hole on one patch, and a strip over two neighbour patches sharing the
// border edge where the face crosses from one to the other.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROCell.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROEdge.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROInteropErrors.h"
#include "KROM2PyxBorder.h"
#include "KROM2PyxCurveBuilder.h"
#include "KROM2PyxEdge.h"
#include "KROM2PyxEngine.h"
#include "KROM2PyxFace.h"
#include "KROM2PyxSurface.h"
#include "KROM2PyxVEdge.h"
#include "KROM2PyxVFace.h"
#include "KROMMMObject.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPoint.h"
#include "KROShell.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROVertex.h"
#include "KROCartesianPoint.h"
#include "KROCylinder.h"
#include "KRODomain.h"
#include "KROMathAxis.h"
#include "KROCrvParam.h"
#include "KROM2PyxTrace.h"
#include "KROTrace.h"

namespace {

constexpr double kResolution = 0.001;
// Areas agree with their closed forms to this share.
constexpr double kArea = 1.0e-6;

class GivenSurface : public KROMMMSurface {
 public:
  GivenSurface() : KROMMMSurface(nullptr, 0) {}
  std::vector<KROSurface*> patches;
  int nbU = 0, nbV = 0;
  void MakeC2(KROListPtrKROSurface& surfaces, int& u, int& v, int16_t& orientation) override {
    for (KROSurface* s : patches) surfaces.Append(s);
    u = nbU;
    v = nbV;
    orientation = 1;
  }
};

class GivenPCurve : public KROMMMPCurve {
 public:
  GivenPCurve() : KROMMMPCurve(nullptr, 0) {}
  std::vector<KROPCurve*> pieces;
  void MakeC2(KROListPtrKROPCurve& list, int& orientation) override {
    for (KROPCurve* p : pieces) list.Append(p);
    orientation = 1;
  }
};

struct Point2 {
  double u, v;
};

class M2PyxVFace : public ::testing::Test {
 protected:
  void SetUp() override {
    factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
    engine = std::make_unique<KROM2PyxEngine>(factory, kResolution, 100 * kResolution);
  }
  void TearDown() override {
    face.reset();
    loops.clear();
    edges.clear();
    pcurves.clear();
    given.clear();
    surface.reset();
    engine.reset();
    PLXCloseRootContainer(factory);
  }
  // A patch [u0, u1] x [0, 4] of one turned plane.
  KROPlane* Plane(double u0, double u1) {
    const KROMathDirection first(KROMathVector(1, 1, 0)), second(KROMathVector(-1, 1, 1));
    KROPlane* p = factory->CreatePlane(KROMathPoint(3, -2, 7), first, second);
    p->SetLimits(KROSurLimits(u0, u1, 0, 4, p));
    return p;
  }
  // The face over the patches (rows by u).
  void Face(const std::vector<KROSurface*>& patches, int sense = 1) {
    givenSurface.patches = patches;
    givenSurface.nbU = static_cast<int>(patches.size());
    givenSurface.nbV = 1;
    surface = std::make_unique<KROM2PyxSurface>(engine.get(), &givenSurface, 0);
    face = std::make_unique<KROM2PyxFace>(engine.get(), nullptr, 0);
    face->SetSurface(surface.get(), sense);
  }
  // A loop through the points, each edge's pcurve cut where it crosses
  // u = cut (on the patch below or above).
  KROM2PyxLoop* Loop(const std::vector<Point2>& points, const std::vector<KROSurface*>& patches, double cut) {
    loops.push_back(std::make_unique<KROM2PyxLoop>(engine.get(), face.get(), nullptr, 0));
    KROM2PyxLoop* loop = loops.back().get();
    for (size_t k = 0; k < points.size(); ++k) {
      const Point2 a = points[k], b = points[(k + 1) % points.size()];
      given.push_back(std::make_unique<GivenPCurve>());
      const auto on = [&](double u0, double u1) { return patches.size() > 1 && (u0 + u1) / 2 > cut ? patches[1] : patches[0]; };
      if (patches.size() > 1 && (a.u - cut) * (b.u - cut) < 0) {
        const double t = (cut - a.u) / (b.u - a.u);
        const double v = a.v + t * (b.v - a.v);
        given.back()->pieces.push_back(factory->CreatePLine(KROSurParam(a.u, a.v), KROSurParam(cut, v), on(a.u, cut)));
        given.back()->pieces.push_back(factory->CreatePLine(KROSurParam(cut, v), KROSurParam(b.u, b.v), on(cut, b.u)));
      } else {
        given.back()->pieces.push_back(factory->CreatePLine(KROSurParam(a.u, a.v), KROSurParam(b.u, b.v), on(a.u, b.u)));
      }
      pcurves.push_back(std::make_unique<KROM2PyxPCurve>(engine.get(), given.back().get(), 0));
      edges.push_back(std::make_unique<KROM2PyxEdge>(engine.get(), nullptr, 0));
      edges.back()->AddPCurve(pcurves.back().get(), 1);
      loop->AddEdge(edges.back().get(), 1);
    }
    face->AddLoop(loop);
    return loop;
  }
  std::vector<KROM2PyxVEdge*> On(KROSurface* s) {
    std::vector<KROM2PyxVEdge*> out;
    for (auto& loop : loops) loop->GetEdgesOnSurf(s, out);
    return out;
  }
  // Faces, edges, edges of two faces, vertices and the area of the shell.
  void Expect(KROShell* shell, int faces, int edgeCount, int shared, int vertices, double area) {
    KROBody* body = engine->GetWorkingBody();
    body->AddDomain(shell);
    KROListPtrKROCell cells;
    shell->GetAllCells(cells, 2);
    cells.RemoveDuplicates();
    EXPECT_EQ(cells.Size(), faces);
    KROListPtrKROFace asFaces;
    for (int k = 1; k <= cells.Size(); ++k) {
      asFaces.Append(static_cast<KROFace*>(cells[k]));
      EXPECT_EQ(static_cast<KROFace*>(cells[k])->Check(), 0);
    }
    std::unique_ptr<KRODynMassProperties2D> mass(KRODynCreateMassProperties2D(asFaces));
    EXPECT_NEAR(mass->GetArea(), area, kArea * area);
    cells.RemoveAll();
    shell->GetAllCells(cells, 1);
    cells.RemoveDuplicates();
    EXPECT_EQ(cells.Size(), edgeCount);
    int twice = 0;
    for (int k = 1; k <= cells.Size(); ++k) twice += static_cast<KROEdge*>(cells[k])->GetNbBoundedCells(body) == 2;
    EXPECT_EQ(twice, shared);
    cells.RemoveAll();
    shell->GetAllCells(cells, 0);
    cells.RemoveDuplicates();
    EXPECT_EQ(cells.Size(), vertices);
    for (int a = 1; a <= cells.Size(); ++a)
      for (int b = a + 1; b <= cells.Size(); ++b) {
        const KROMathPoint pa = static_cast<KROVertex*>(cells[a])->GetPoint()->GetMathPoint();
        const KROMathPoint pb = static_cast<KROVertex*>(cells[b])->GetPoint()->GetMathPoint();
        EXPECT_GT((pa - pb).Norm(), kResolution) << a << " " << b;
      }
  }
  KROGeoFactory* factory = nullptr;
  std::unique_ptr<KROM2PyxEngine> engine;
  GivenSurface givenSurface;
  std::unique_ptr<KROM2PyxSurface> surface;
  std::unique_ptr<KROM2PyxFace> face;
  std::vector<std::unique_ptr<GivenPCurve>> given;
  std::vector<std::unique_ptr<KROM2PyxPCurve>> pcurves;
  std::vector<std::unique_ptr<KROM2PyxEdge>> edges;
  std::vector<std::unique_ptr<KROM2PyxLoop>> loops;
};

TEST_F(M2PyxVFace, ASquareWithAHoleOnOnePatch) {
  KROPlane* plane = Plane(0, 10);
  Face({plane});
  Loop({{1, 0.5}, {9, 0.5}, {9, 3.5}, {1, 3.5}}, {plane}, 0);
  // The hole runs clockwise.
  Loop({{3, 1}, {3, 3}, {7, 3}, {7, 1}}, {plane}, 0);
  face->MakeLoops();
  auto* vFace = new KROM2PyxVFace(engine.get(), face.get(), plane, On(plane), 1, nullptr);
  face->SetVFace(0, 0, vFace);
  ASSERT_EQ(vFace->GetContours().size(), 2u);
  for (KROM2PyxVContour* c : vFace->GetContours()) EXPECT_TRUE(c->IsInternal());
  vFace->MakeVEdges();
  vFace->Make();
  // The hole is an inner loop of the outer contour's face.
  KROFace* made = vFace->GetContours()[0]->GetFace();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(vFace->GetContours()[1]->GetFace(), made);
  EXPECT_EQ(made->GetNbDomains(), 2);
  KROShell* shell = engine->GetWorkingBody()->CreateShell(3);
  vFace->AddFacesIn(shell, 1);
  Expect(shell, 1, 8, 0, 8, 8 * 3 - 4 * 2);
  KROListPtrKROCell cells;
  face->GetResultingCells(cells);
  EXPECT_EQ(cells.Size(), 1);
  EXPECT_TRUE(face->IsFatherOf(made));
  // Disabled by one of its v-edges: its face leaves the shell.
  face->SetTargetShell(shell);
  face->Disable(vFace->GetContours()[0]->GetVEdges().front());
  EXPECT_EQ(face->IsStillOK(), 0);
  EXPECT_EQ(shell->Owns(made), 0);
  EXPECT_EQ(vFace->GetContours()[0]->GetFace(), nullptr);
  KROListPtrKROGeometry geometry;
  KROListPtrKROError* errors = nullptr;
  KROM2PyxObjects* failed = engine->GetUnsuccessfullObjects(geometry, errors);
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ((*failed)[1], face.get());
}

TEST_F(M2PyxVFace, AStripOverTwoPatches) {
  KROPlane* low = Plane(0, 5);
  KROPlane* high = Plane(5, 10);
  Face({low, high});
  Loop({{1, 1}, {9, 1}, {9, 3}, {1, 3}}, {low, high}, 5);
  face->MakeLoops();
  ASSERT_EQ(face->GetNbU(), 2);
  auto* a = new KROM2PyxVFace(engine.get(), face.get(), low, On(low), 1, nullptr);
  face->SetVFace(0, 0, a);
  auto* b = new KROM2PyxVFace(engine.get(), face.get(), high, On(high), 1, nullptr);
  face->SetVFace(1, 0, b);
  ASSERT_EQ(a->GetContours().size(), 1u);
  EXPECT_FALSE(a->GetContours()[0]->IsClosed());
  EXPECT_EQ(a->GetContours()[0]->GetVEdges().size(), 3u);
  a->AdjFace(KROM2PyxSideUMax, b);
  b->AdjFace(KROM2PyxSideUMin, a);
  EXPECT_TRUE(face->CanHaveAdjFace(a, KROM2PyxSideUMax));
  EXPECT_FALSE(face->CanHaveAdjFace(a, KROM2PyxSideUMin));
  a->MakeVEdges();
  b->MakeVEdges();
  KROM2PyxBorder* border = a->GetContours()[0]->GetBorder();
  ASSERT_NE(border, nullptr);
  ASSERT_EQ(border->GetNbCouples(), 1);
  KROM2PyxVEdge* shared = border->GetCouple(0)->_borderVEdge;
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(b->GetContours()[0]->GetBorder()->GetCouple(0)->_borderVEdge, shared);
  EXPECT_NEAR(shared->GetLength(), 2.0, kResolution);
  // The contour's first v-edge, the top's piece on the low patch: it
  // continues on the high patch through the top's other piece.
  KROM2PyxVContour* onLow = a->GetContours()[0];
  KROM2PyxVEdge* top = onLow->GetVEdges().front();
  KROSurParam s0, s1, e;
  top->GetSurParams(onLow, s0, s1);
  EXPECT_NEAR(s0.GetU(), 5, 1.0e-9);
  EXPECT_NEAR(s1.GetU(), 1, 1.0e-9);
  top->GetExtremityOnSide(onLow, 1, e);
  EXPECT_NEAR(e.GetU(), 1, 1.0e-9);
  KROM2PyxVEdge* across = top->GetEdgeOn(b);
  ASSERT_NE(across, nullptr);
  EXPECT_EQ(across->IsOnSurface(high), 1);
  EXPECT_EQ(top->GetEdgeOn(a), onLow->GetVEdges()[1]);
  a->Make();
  b->Make();
  KROShell* shell = engine->GetWorkingBody()->CreateShell(3);
  a->AddFacesIn(shell, 1);
  b->AddFacesIn(shell, 1);
  Expect(shell, 2, 7, 1, 6, 16);
}

TEST_F(M2PyxVFace, WholeFacesIntoTheTargetBody) {
  // The strip over two patches, its face with the surface's sense or
  // against it (its loop counterclockwise about the face's normal, so
  // clockwise in the parameters); the square with its hole.
  struct Row {
    int patches;
    int sense;
    int faces, edgeCount, shared, vertices;
    double area;
  };
  const Row rows[] = {{2, 1, 2, 7, 1, 6, 16}, {2, -1, 2, 7, 1, 6, 16}, {1, 1, 1, 8, 0, 8, 16}};
  for (const Row& r : rows) {
    SetUp();
    std::vector<KROSurface*> patches;
    if (r.patches == 2)
      patches = {Plane(0, 5), Plane(5, 10)};
    else
      patches = {Plane(0, 10)};
    Face(patches, r.sense);
    if (r.patches == 2) {
      if (r.sense == 1)
        Loop({{1, 1}, {9, 1}, {9, 3}, {1, 3}}, patches, 5);
      else
        Loop({{1, 1}, {1, 3}, {9, 3}, {9, 1}}, patches, 5);
    } else {
      Loop({{1, 0.5}, {9, 0.5}, {9, 3.5}, {1, 3.5}}, patches, 0);
      Loop({{3, 1}, {3, 3}, {7, 3}, {7, 1}}, patches, 0);
    }
    KROBody* target = factory->CreateBody();
    // The traces on for one row: the same results.
    const int on = r.sense == -1 ? 2 : 0;
    KROM2PyxObject::GetErrorTrace()->GetSysTrace()->SetActivation(on);
    KROM2PyxObject::GetTrace()->GetSysTrace()->SetActivation(on);
    face->Migrate(target);
    KROM2PyxObject::GetErrorTrace()->GetSysTrace()->SetActivation(0);
    KROM2PyxObject::GetTrace()->GetSysTrace()->SetActivation(0);
    KROListPtrKROGeometry geometry;
    KROListPtrKROError* errors = nullptr;
    EXPECT_EQ(engine->GetUnsuccessfullObjects(geometry, errors), nullptr) << r.patches << " " << r.sense;
    ASSERT_EQ(target->GetNbDomains(), 1);
    auto* shell = static_cast<KROShell*>(target->GetDomain(1));
    Expect(shell, r.faces, r.edgeCount, r.shared, r.vertices, r.area);
    KROListPtrKROCell cells;
    shell->GetAllCells(cells, 2);
    for (int k = 1; k <= cells.Size(); ++k) {
      int16_t sense = 0;
      static_cast<KROFace*>(cells[k])->GetSurface(&sense);
      EXPECT_EQ(sense, r.sense);
    }
    TearDown();
  }
  SetUp();
}

TEST_F(M2PyxVFace, AFaceCrossingItselfIsRecorded) {
  KROPlane* plane = Plane(0, 10);
  Face({plane});
  // A bow tie: its second and fourth edges cross.
  Loop({{1, 1}, {9, 1}, {1, 3}, {9, 3}}, {plane}, 0);
  KROBody* target = factory->CreateBody();
  face->Migrate(target);
  KROListPtrKROGeometry geometry;
  KROListPtrKROError* errors = nullptr;
  KROM2PyxObjects* failed = engine->GetUnsuccessfullObjects(geometry, errors);
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ((*failed)[1], face.get());
  EXPECT_EQ(target->GetNbDomains(), 0);
  EXPECT_TRUE(face->IsSelfCrossed());
  KROError* analysed = face->SelfAnalyze();
  ASSERT_NE(analysed, nullptr);
  EXPECT_EQ(analysed->GetNumber(), 0x20003u);
  analysed->Release();
}

// The lateral face of a cylinder r = 5 about an oblique axis, h = 10, on one
// patch closed in u: its loop runs along the bottom, up the seam at the high
// side of the closure, back along the top and down the same seam edge at
// the low side. The loop takes the seam's second use as an edge of its own:
// one face of area 2 pi r h bounded by the seam twice, in opposite senses,
// and by the two circles; it does not cross itself. Each circle is two
// older edges (two edges each, 4 vertices), or one older edge whose pcurve
// comes in two pieces: the pieces' join is no vertex, each circle one
// closed edge (2 vertices).
TEST_F(M2PyxVFace, ACylinderFaceBoundedByItsSeamTwice) {
  const double pi = std::acos(-1.0), top = 10 * pi;
  for (const bool halves : {true, false}) {
    SCOPED_TRACE(halves ? "circles of two edges" : "circles of one edge in two pieces");
    const KROMathDirection z(KROMathVector(1, 2, 2)), x(KROMathVector(2, -1, 0));
    const KROMathAxis axis(KROMathPoint(1, 1, 1), x, KROMathDirection(z ^ x), z);
    KROCylinder* cylinder = factory->CreateCylinder(axis, 5, 0, 10, 0, 2 * pi);
    Face({cylinder});
    loops.push_back(std::make_unique<KROM2PyxLoop>(engine.get(), face.get(), nullptr, 0));
    KROM2PyxLoop* loop = loops.back().get();
    const auto edge = [&](std::vector<std::vector<Point2>> uses) {
      edges.push_back(std::make_unique<KROM2PyxEdge>(engine.get(), nullptr, 0));
      for (const std::vector<Point2>& use : uses) {
        given.push_back(std::make_unique<GivenPCurve>());
        for (size_t k = 0; k + 1 < use.size(); ++k)
          given.back()->pieces.push_back(factory->CreatePLine(KROSurParam(use[k].u, use[k].v),
                                                              KROSurParam(use[k + 1].u, use[k + 1].v), cylinder));
        pcurves.push_back(std::make_unique<KROM2PyxPCurve>(engine.get(), given.back().get(), 0));
        edges.back()->AddPCurve(pcurves.back().get(), 1);
      }
      return edges.back().get();
    };
    // The seam's two pcurves run the same way, from the bottom to the top.
    KROM2PyxEdge* seam = edge({{{top, 0}, {top, 10}}, {{0, 0}, {0, 10}}});
    if (halves) {
      loop->AddEdge(edge({{{0, 0}, {top / 2, 0}}}), 1);
      loop->AddEdge(edge({{{top / 2, 0}, {top, 0}}}), 1);
    } else {
      loop->AddEdge(edge({{{0, 0}, {top / 2, 0}, {top, 0}}}), 1);
    }
    loop->AddEdge(seam, 1);
    if (halves) {
      loop->AddEdge(edge({{{top / 2, 10}, {top, 10}}}), -1);
      loop->AddEdge(edge({{{0, 10}, {top / 2, 10}}}), -1);
    } else {
      loop->AddEdge(edge({{{0, 10}, {top / 2, 10}, {top, 10}}}), -1);
    }
    loop->AddEdge(seam, -1);
    face->AddLoop(loop);
    const size_t uses = halves ? 6 : 4;
    ASSERT_EQ(loop->GetEdges().size(), uses);
    EXPECT_EQ(loop->GetEdges()[uses - 1]->GetFirstUse(), seam);
    KROBody* target = factory->CreateBody();
    face->Migrate(target);
    KROListPtrKROGeometry geometry;
    KROListPtrKROError* errors = nullptr;
    EXPECT_EQ(engine->GetUnsuccessfullObjects(geometry, errors), nullptr);
    // Measured on the surface, the seam's two uses lie on one stretch and
    // the circles' ends at the low side meet the seam at the high side: no
    // crossing for all that.
    EXPECT_FALSE(face->IsSelfCrossed());
    EXPECT_EQ(face->SelfAnalyze(), nullptr);
    ASSERT_EQ(target->GetNbDomains(), 1);
    auto* shell = static_cast<KROShell*>(target->GetDomain(1));
    Expect(shell, 1, halves ? 5 : 3, 0, halves ? 4 : 2, 100 * pi);
    KROListPtrKROCell cells;
    shell->GetAllCells(cells, 2);
    ASSERT_EQ(cells.Size(), 1);
    KRODomain* made = static_cast<KROFace*>(cells[1])->GetDomain(1);
    ASSERT_EQ(made->GetNbCellUses(), static_cast<int>(uses));
    int twice = 0;
    for (int u = 1; u <= made->GetNbCellUses(); ++u)
      for (int v = u + 1; v <= made->GetNbCellUses(); ++v) {
        int16_t a = 0, b = 0;
        if (made->GetCell(u, &a) != made->GetCell(v, &b)) continue;
        ++twice;
        EXPECT_EQ(a, -b);
      }
    EXPECT_EQ(twice, 1);
    TearDown();
    SetUp();
  }
}

}  // namespace

// Two v-edges meeting where merging their vertices would close a v-edge
// of no edge of the face that is neither small nor closed (both its ends
// taken into one vertex): the merge is refused as an unmerged edge
// (0x20005).
TEST_F(M2PyxVFace, AVertexMergeClosingAnOpenEdgeIsAnUnmergedEdge) {
  KROPlane* plane = Plane(0, 10);
  Face({plane});
  Loop({{1, 0.5}, {9, 0.5}, {9, 3.5}, {1, 3.5}}, {plane}, 0);
  face->MakeLoops();
  auto* vFace = new KROM2PyxVFace(engine.get(), face.get(), plane, On(plane), 1, nullptr);
  face->SetVFace(0, 0, vFace);
  ASSERT_EQ(vFace->GetContours().size(), 1u);
  KROM2PyxVContour* contour = vFace->GetContours()[0];
  auto loose = [&](double x0, double y0, double x1, double y1) {
    KROPLine* line = factory->CreatePLine(KROSurParam(x0, y0), KROSurParam(x1, y1), plane);
    return new KROM2PyxVEdge(engine.get(), factory->CreateEdgeCurve(line, 1), 1, nullptr);
  };
  // The first runs from one vertex to another; the second ends on the
  // first's end vertex.
  KROM2PyxVEdge* a = loose(2, 1, 6, 1);
  KROM2PyxVEdge* b = loose(6, 3, 6, 1);
  KROBody* working = engine->GetWorkingBody();
  KROVertex* first = working->CreateVertex();
  first->SetPoint(factory->CreateCartesianPoint(*a->GetStartPoint()));
  KROVertex* second = working->CreateVertex();
  second->SetPoint(factory->CreateCartesianPoint(*a->GetEndPoint()));
  int suppressed = 0;
  ASSERT_EQ(a->SetVertex(first, 0, suppressed), 1);
  ASSERT_EQ(a->SetVertex(second, 1, suppressed), 1);
  ASSERT_EQ(b->SetVertex(second, 1, suppressed), 1);
  KROM2PyxVEdge* const pair[2] = {a, b};
  const int codes[2] = {0, 1};
  const KROMathPoint at = *a->GetStartPoint();
  short redo = 0;
  unsigned raised = 0;
  KRO_TRY { contour->BuildVertexBetween(pair, codes, 2, &at, redo); }
  KRO_CATCH(KROInteropInputError, e) { raised = static_cast<unsigned>(e->GetNumber()); }
  KRO_ENDTRY
  EXPECT_EQ(raised, static_cast<unsigned>(KROInteropUnMergedEdge));
  EXPECT_EQ(raised, 0x20005u);
  EXPECT_FALSE(a->IsClosed());
  a->Delete();
  b->Delete();
}
