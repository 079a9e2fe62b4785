// Merges of chosen neighbouring faces on one plane, and of edges on one
// line or one circle.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "KROBodyChecker.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROPCircle.h"
#include "KROPoint.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSurParam.h"
#include "KROLoop.h"
#include "KROMathDirection.h"
#include "KROMathPlane.h"
#include "KROMathPoint2D.h"
#include "KROPlane.h"
#include "KROPLine.h"
#include "KROKnotVector.h"
#include "KROPNurbs.h"
#include "KROMathConstants.h"
#include "KROCubeFixture.h"
#include "KROFace.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROSimplifyOperator.h"
#include "KROSolidFixtures.h"
#include "KROTopBodyTools.h"
#include "KROTopSimplify.h"
#include "KROVertex.h"
#include "KROTopTestRaise.h"

namespace {

class SimplifyOperatorTest : public ::testing::Test {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001); }
  void TearDown() override { PLXCloseRootContainer(f); }
  // The box [0,10]^3 whose top is two faces, x <= 5 (face 1) and x >= 5
  // (face 2); face 0 is the bottom, face 3 the front (y = 0).
  kro_test::Solid SplitTopBox() {
    const std::vector<KROMathPoint> points = {
        KROMathPoint(0, 0, 0),   KROMathPoint(10, 0, 0), KROMathPoint(10, 10, 0), KROMathPoint(0, 10, 0),
        KROMathPoint(0, 0, 10),  KROMathPoint(5, 0, 10), KROMathPoint(10, 0, 10), KROMathPoint(10, 10, 10),
        KROMathPoint(5, 10, 10), KROMathPoint(0, 10, 10)};
    const std::vector<std::vector<int>> faces = {{0, 3, 2, 1},    {4, 5, 8, 9},    {5, 6, 7, 8}, {0, 1, 6, 5, 4},
                                                 {2, 3, 9, 8, 7}, {0, 4, 9, 3},    {1, 2, 7, 6}};
    return kro_test::BuildPolyhedron(f, points, faces, 0);
  }
  static int Faces(KROBody* body) {
    KROListPtrKROCell cells;
    body->GetAllCells(cells, 2);
    return cells.Size();
  }
  // Runs a simplification of the chosen faces of the box's body; the
  // faces left go to `left`.
  int SimplifyChosen(kro_test::Solid& box, KROPLXJournalList* journal, const std::vector<int>& chosen,
                     KROListPtrKROCell& left) {
    KROSimplifyOperator simplify(f, journal);
    simplify.SetBody(box.body);
    KROListPtrKROCell cells;
    for (int i : chosen) cells.Append(box.faces[static_cast<size_t>(i)]);
    simplify.SimplifyCells(cells);
    const int merges = simplify.Run();
    simplify.RegisterOutputCellsInTable(left);
    return merges;
  }
  KROGeoFactory* f = nullptr;
};

TEST_F(SimplifyOperatorTest, TwoCoplanarFacesBecomeOne) {
  kro_test::Solid box = SplitTopBox();
  KROPLXJournalList journal;
  KROListPtrKROCell left;
  // The bottom has no coplanar neighbour: it stays.
  EXPECT_EQ(SimplifyChosen(box, &journal, {1, 2, 0}, left), 1);
  ASSERT_EQ(left.Size(), 2);
  EXPECT_EQ(left[1], box.faces[0]);
  auto* top = static_cast<KROFace*>(left[2]);
  EXPECT_NE(top, box.faces[1]);
  EXPECT_EQ(Faces(box.body), 6);
  // The merged face is the square of the top in one loop: the shared edge
  // went, the edges of the front and back tops stay two each.
  ASSERT_EQ(top->GetNbDomains(), 1);
  EXPECT_EQ(top->GetDomain(1)->GetNbCellUses(), 6);
  KROBodyChecker checker(box.body);
  EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
  ASSERT_EQ(journal.GetNbChildren(), 1);
  const KROPLXJournalItem* item = journal.GetChild(1)->CastToReportItem();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetType(), KROPLXJournal::Absorption);
  EXPECT_EQ(item->GetNewObjects()[1], top);
}

TEST_F(SimplifyOperatorTest, OnlyChosenFacesOnOneSurfaceMerge) {
  kro_test::Solid box = SplitTopBox();
  KROPLXJournalList journal;
  KROListPtrKROCell left;
  // A top face and the front share an edge on different planes.
  EXPECT_EQ(SimplifyChosen(box, &journal, {1, 3}, left), 0);
  EXPECT_EQ(left.Size(), 2);
  EXPECT_EQ(Faces(box.body), 7);
  EXPECT_EQ(journal.GetNbChildren(), 0);
  // Without a choice every face may merge: the top's two.
  KROSimplifyOperator all(f, nullptr);
  all.SetBody(box.body);
  EXPECT_EQ(all.Run(), 1);
  EXPECT_EQ(Faces(box.body), 6);
}

// ---- faces on one surface joined along their shared edges

// A skin of faces built from pcurves: vertices, edges (ends and pcurves,
// the first one the reference of the edge curve) and faces (surface,
// orientation, loops of uses, the first loop outer).
struct SheetEdge {
  int from, to;
  std::vector<KROPCurve*> pcurves;
};
struct SheetUse {
  int edge;
  int16_t side;
  KROPCurve* pcurve;
};
struct SheetFace {
  KROSurface* surface;
  int16_t orientation;
  std::vector<std::vector<SheetUse>> loops;
};

// The loop run the other way (for a face reversed on its surface).
std::vector<SheetUse> Reversed(std::vector<SheetUse> loop) {
  std::vector<SheetUse> out(loop.rbegin(), loop.rend());
  for (SheetUse& u : out) u.side = static_cast<int16_t>(-u.side);
  return out;
}

kro_test::Solid BuildSheet(KROGeoFactory* f, int vertices, const std::vector<SheetEdge>& edges,
                           const std::vector<SheetFace>& faces) {
  kro_test::Solid s;
  s.body = f->CreateBody();
  s.shell = s.body->CreateShell(3);
  s.body->AddDomain(s.shell);
  for (int i = 0; i < vertices; ++i) s.vertices.push_back(kro_test::NewVertex(f, s.body));
  std::vector<kro_test::EdgeGeometry> geo;
  for (const SheetEdge& e : edges) {
    geo.push_back(kro_test::MakeEdgeGeometry(f, std::vector<KROCurve*>(e.pcurves.begin(), e.pcurves.end())));
    s.edges.push_back(s.body->CreateEdge());
    kro_test::BindEdge(s.edges.back(), geo.back(), s.vertices[static_cast<size_t>(e.from)],
                       s.vertices[static_cast<size_t>(e.to)]);
  }
  for (const SheetFace& sf : faces) {
    KROFace* face = s.body->CreateFace();
    face->SetSurface(sf.surface, sf.orientation);
    s.faces.push_back(face);
    for (size_t l = 0; l < sf.loops.size(); ++l) {
      KROLoop* loop = s.body->CreateLoop(l == 0 ? 1 : -1);
      face->AddDomain(loop);
      for (const SheetUse& u : sf.loops[l]) {
        const size_t e = static_cast<size_t>(u.edge);
        face->AddBoundingCell(s.edges[e], u.side, loop, nullptr);
        s.edges[e]->SetGeometryOnFace(face, u.side, u.pcurve, geo[e].start, geo[e].end);
      }
      loop->Done();
    }
    s.shell->AddCell(face, 1);
  }
  s.body->Completed(0, "KROTestSheet");
  return s;
}

int Cells(KROBody* body, int16_t dim) {
  KROListPtrKROCell cells;
  body->GetAllCells(cells, dim);
  return cells.Size();
}

// The face's loops as (location, number of uses, CalcArea), in order.
struct LoopShape {
  int16_t location;
  int32_t uses;
  double area;
};
std::vector<LoopShape> Loops(KROFace* face) {
  std::vector<LoopShape> out;
  for (int32_t d = 1; d <= face->GetNbDomains(); ++d) {
    auto* loop = static_cast<KROLoop*>(face->GetDomain(d));
    out.push_back({loop->GetLocation(), loop->GetNbCellUses(), loop->CalcArea()});
  }
  return out;
}

class JoinFacesTest : public SimplifyOperatorTest {
 protected:
  // Merges the two faces of the body; answers the merges and the faces left.
  int Merge(KROBody* body, KROFace* first, KROFace* second, KROPLXJournalList* journal, KROListPtrKROCell& left) {
    KROSimplifyOperator simplify(f, journal);
    simplify.SetBody(body);
    KROListPtrKROCell pair;
    pair.Append(first);
    pair.Append(second);
    simplify.SimplifyCells(pair);
    const int merges = simplify.Run();
    simplify.RegisterOutputCellsInTable(left);
    return merges;
  }
  // The annulus 2 <= r <= 4 of the plane through o along u, v in two
  // halves (upper, then lower) sharing the radial edges at angles 0 and pi;
  // with ownPlane the lower half lies on a coincident plane of its own.
  // Vertices (4, 0), (-4, 0), (2, 0), (-2, 0); edges: outer arcs, inner
  // arcs, the radial edges at 0 and pi.
  kro_test::Solid HalfAnnuli(const KROMathPoint& o, const KROMathVector& u, const KROMathVector& v, bool ownPlane,
                             int16_t sense) {
    KROPlane* upper = f->CreatePlane(o, u, v);
    KROPlane* lower = ownPlane ? f->CreatePlane(o, u, v) : upper;
    auto arc = [&](KROPlane* p, double r, double a0, double a1) {
      return f->CreatePCircle(r, KROSurParam(0, 0), a0, a1, p);
    };
    auto line = [&](KROPlane* p, double u0, double u1) {
      return f->CreatePLine(KROSurParam(u0, 0), KROSurParam(u1, 0), p);
    };
    KROPCurve* arcs[4] = {arc(upper, 4, 0, KROPI), arc(lower, 4, KROPI, 2 * KROPI), arc(upper, 2, 0, KROPI),
                          arc(lower, 2, KROPI, 2 * KROPI)};
    KROPCurve* r0[2] = {line(upper, 2, 4), ownPlane ? line(lower, 2, 4) : nullptr};
    KROPCurve* rpi[2] = {line(upper, -4, -2), ownPlane ? line(lower, -4, -2) : nullptr};
    if (!ownPlane) {
      r0[1] = r0[0];
      rpi[1] = rpi[0];
    }
    std::vector<SheetEdge> edges = {{0, 1, {arcs[0]}}, {1, 0, {arcs[1]}}, {2, 3, {arcs[2]}}, {3, 2, {arcs[3]}},
                                    {2, 0, {r0[0]}},   {1, 3, {rpi[0]}}};
    if (ownPlane) {
      edges[4].pcurves.push_back(r0[1]);
      edges[5].pcurves.push_back(rpi[1]);
    }
    std::vector<SheetUse> a = {{0, 1, arcs[0]}, {5, 1, rpi[0]}, {2, -1, arcs[2]}, {4, 1, r0[0]}};
    std::vector<SheetUse> b = {{1, 1, arcs[1]}, {4, -1, r0[1]}, {3, -1, arcs[3]}, {5, -1, rpi[1]}};
    if (sense < 0) {
      a = Reversed(a);
      b = Reversed(b);
    }
    return BuildSheet(f, 4, edges, {{upper, sense, {a}}, {lower, sense, {b}}});
  }
};

// The annulus 2 <= r <= 4 of a plane in two halves (upper, then lower)
// sharing the radial edges at angles 0 and pi. The merged face is the
// annulus: an outer loop of the two outer arcs, a hole of the two inner
// ones, area 12 pi; the radial edges and nothing else go. The lower half
// lies on the upper half's plane, or on a plane of its own coincident with
// it (merged through the face splitter): the same face either way, in
// every placement, face sense and order of the two faces.
TEST_F(JoinFacesTest, HalfAnnuliOnOnePlaneMakeTheAnnulus) {
  const double s2 = std::sqrt(2.0), s6 = std::sqrt(6.0);
  struct Placement {
    const char* name;
    KROMathPoint origin;
    KROMathVector u, v;
  };
  const Placement placements[] = {
      {"xy", KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0)},
      {"turned", KROMathPoint(1, -2, 3), KROMathVector(1 / s2, 1 / s2, 0), KROMathVector(-1 / s6, 1 / s6, 2 / s6)},
  };
  for (const Placement& at : placements)
    for (bool ownPlane : {false, true})
      for (int16_t sense : {1, -1})
        for (bool swapped : {false, true}) {
          const std::string name = std::string(at.name) + (ownPlane ? " own plane" : " one plane") +
                                   (sense > 0 ? " +" : " -") + (swapped ? " swapped" : "");
          kro_test::Solid sheet = HalfAnnuli(at.origin, at.u, at.v, ownPlane, sense);
          KROSurface* upper = sheet.faces[0]->GetSurface();
          KROEdge* radial[2] = {sheet.edges[4], sheet.edges[5]};
          // With one order the journal already names the radial edge at 0
          // (as an edge made where the faces were cut): it is absorbed with
          // the two faces.
          KROPLXJournalList journal;
          if (swapped) {
            KROListPtrKROGeometry none, made;
            made.Append(radial[0]);
            journal.Report(KROPLXJournal::Creation, none, made);
          }
          KROListPtrKROCell left;
          KROFace* first = sheet.faces[swapped ? 1 : 0];
          KROFace* second = sheet.faces[swapped ? 0 : 1];
          ASSERT_EQ(Merge(sheet.body, first, second, &journal, left), 1) << name;
          ASSERT_EQ(left.Size(), 1) << name;
          auto* ring = static_cast<KROFace*>(left[1]);
          int16_t o = 0;
          EXPECT_EQ(ring->GetSurface(&o), upper) << name;
          EXPECT_EQ(o, sense) << name;
          const std::vector<LoopShape> loops = Loops(ring);
          ASSERT_EQ(loops.size(), 2u) << name;
          EXPECT_EQ(loops[0].location, 1) << name;
          EXPECT_EQ(loops[0].uses, 2) << name;
          EXPECT_NEAR(loops[0].area, 16 * KROPI, 1e-9) << name;
          EXPECT_EQ(loops[1].location, -1) << name;
          EXPECT_EQ(loops[1].uses, 2) << name;
          EXPECT_NEAR(loops[1].area, -4 * KROPI, 1e-9) << name;
          EXPECT_EQ(Cells(sheet.body, 2), 1) << name;
          EXPECT_EQ(Cells(sheet.body, 1), 4) << name;
          EXPECT_EQ(Cells(sheet.body, 0), 4) << name;
          EXPECT_FALSE(sheet.body->HoldsCell(radial[0]) || sheet.body->HoldsCell(radial[1])) << name;
          EXPECT_EQ(ring->Check(), 0) << name;
          KROBodyChecker checker(sheet.body);
          EXPECT_EQ(checker.Run(), 0) << name << " " << checker.GetKey();
          ASSERT_EQ(journal.GetNbChildren(), swapped ? 2 : 1) << name;
          const KROPLXJournalItem* item = journal.GetChild(journal.GetNbChildren())->CastToReportItem();
          ASSERT_NE(item, nullptr) << name;
          EXPECT_EQ(item->GetType(), KROPLXJournal::Absorption) << name;
          ASSERT_EQ(item->GetNewObjects().Size(), 1) << name;
          EXPECT_EQ(item->GetNewObjects()[1], ring) << name;
          EXPECT_EQ(item->GetOldObjects().Size(), swapped ? 3 : 2) << name;
          if (swapped) {
            EXPECT_GT(item->GetOldObjects().Locate(radial[0]), 0) << name;
          }
          EXPECT_GT(item->GetOldObjects().Locate(sheet.faces[0]), 0) << name;
          EXPECT_GT(item->GetOldObjects().Locate(sheet.faces[1]), 0) << name;
        }
}

// Two bands of one cylinder skin (r = 2, heights 0 to 3 and 3 to 5), each
// closing on its own seam edge at angle 0, sharing the two arcs of the
// circle at height 3. The merged face is the whole band, its two seam
// edges used on both sides: one loop of 8 uses, area 2 pi r h; the middle
// arcs and the vertex at angle pi between them go, the seam vertex stays.
TEST_F(JoinFacesTest, CylinderBandsJoinAcrossTheirCircle) {
  const double r = 2.0, h1 = 3.0, h2 = 5.0, pr = KROPI * r, tr = 2 * KROPI * r;
  KROCylinder* cyl = f->CreateCylinder(KROMathAxis(), r, 0.0, h2, 0.0, 2 * KROPI);
  auto line = [&](double u0, double v0, double u1, double v1) {
    return f->CreatePLine(KROSurParam(u0, v0), KROSurParam(u1, v1), cyl);
  };
  // Vertices at angles 0 and pi on the heights 0, h1 and h2.
  KROPCurve* arcs[6] = {line(0, 0, pr, 0),   line(pr, 0, tr, 0),   line(0, h1, pr, h1),
                        line(pr, h1, tr, h1), line(0, h2, pr, h2), line(pr, h2, tr, h2)};
  KROPCurve* seams[2][2] = {{line(0, 0, 0, h1), line(tr, 0, tr, h1)}, {line(0, h1, 0, h2), line(tr, h1, tr, h2)}};
  const std::vector<SheetEdge> edges = {{0, 1, {arcs[0]}}, {1, 0, {arcs[1]}}, {2, 3, {arcs[2]}},
                                        {3, 2, {arcs[3]}}, {4, 5, {arcs[4]}}, {5, 4, {arcs[5]}},
                                        {0, 2, {seams[0][0], seams[0][1]}}, {2, 4, {seams[1][0], seams[1][1]}}};
  const std::vector<SheetUse> low = {{0, 1, arcs[0]},  {1, 1, arcs[1]},  {6, 1, seams[0][1]},
                                     {3, -1, arcs[3]}, {2, -1, arcs[2]}, {6, -1, seams[0][0]}};
  const std::vector<SheetUse> high = {{2, 1, arcs[2]},  {3, 1, arcs[3]},  {7, 1, seams[1][1]},
                                      {5, -1, arcs[5]}, {4, -1, arcs[4]}, {7, -1, seams[1][0]}};
  kro_test::Solid sheet = BuildSheet(f, 6, edges, {{cyl, 1, {low}}, {cyl, 1, {high}}});
  KROPLXJournalList journal;
  KROListPtrKROCell left;
  ASSERT_EQ(Merge(sheet.body, sheet.faces[0], sheet.faces[1], &journal, left), 1);
  ASSERT_EQ(left.Size(), 1);
  auto* band = static_cast<KROFace*>(left[1]);
  EXPECT_EQ(band->GetSurface(), cyl);
  const std::vector<LoopShape> loops = Loops(band);
  ASSERT_EQ(loops.size(), 1u);
  EXPECT_EQ(loops[0].location, 1);
  EXPECT_EQ(loops[0].uses, 8);
  EXPECT_NEAR(loops[0].area, tr * h2, 1e-9);
  EXPECT_EQ(Cells(sheet.body, 1), 6);
  EXPECT_EQ(Cells(sheet.body, 0), 5);
  EXPECT_TRUE(sheet.body->HoldsCell(sheet.vertices[2]));
  EXPECT_FALSE(sheet.body->HoldsCell(sheet.vertices[3]));
  EXPECT_EQ(band->Check(), 0);
  KROBodyChecker checker(sheet.body);
  EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
}

// Two lunes of a sphere (radius 3, parameters in lengths), longitudes 0 to
// pi/2 and pi/2 to pi, each bounded by two meridians from the south pole
// to the north pole (their other sides lie on the poles, with no edge).
// The merged face is the half sphere between the meridians at 0 and pi:
// the loop crosses the poles, the middle meridian goes, the pole vertices
// stay; its parameter area is pi r times pi r.
TEST_F(JoinFacesTest, SphereLunesJoinAcrossThePoles) {
  const double r = 3.0, hr = KROPI * r / 2, qr = hr, pr = KROPI * r;
  for (int16_t sense : {1, -1}) {
    KROSphere* sphere = f->CreateSphere(KROMathAxis(), r);
    auto meridian = [&](double u) { return f->CreatePLine(KROSurParam(u, -hr), KROSurParam(u, hr), sphere); };
    KROPCurve* m[3] = {meridian(0), meridian(qr), meridian(pr)};
    const std::vector<SheetEdge> edges = {{0, 1, {m[0]}}, {0, 1, {m[1]}}, {0, 1, {m[2]}}};
    std::vector<SheetUse> west = {{1, 1, m[1]}, {0, -1, m[0]}};
    std::vector<SheetUse> east = {{2, 1, m[2]}, {1, -1, m[1]}};
    if (sense < 0) {
      west = Reversed(west);
      east = Reversed(east);
    }
    kro_test::Solid sheet = BuildSheet(f, 2, edges, {{sphere, sense, {west}}, {sphere, sense, {east}}});
    KROListPtrKROCell left;
    ASSERT_EQ(Merge(sheet.body, sheet.faces[1], sheet.faces[0], nullptr, left), 1) << sense;
    ASSERT_EQ(left.Size(), 1) << sense;
    auto* half = static_cast<KROFace*>(left[1]);
    const std::vector<LoopShape> loops = Loops(half);
    ASSERT_EQ(loops.size(), 1u) << sense;
    EXPECT_EQ(loops[0].uses, 2) << sense;
    EXPECT_NEAR(loops[0].area, pr * pr, 1e-9) << sense;
    EXPECT_EQ(Cells(sheet.body, 1), 2) << sense;
    EXPECT_EQ(Cells(sheet.body, 0), 2) << sense;
    EXPECT_FALSE(sheet.body->HoldsCell(sheet.edges[1])) << sense;
    EXPECT_EQ(half->Check(), 0) << sense;
    KROBodyChecker checker(sheet.body);
    EXPECT_EQ(checker.Run(), 0) << sense << " " << checker.GetKey();
  }
}

// Two faces of one closed surface meeting along two edges, one of them the
// seam (the cylinder's lateral halves, the sphere's two northern quarters
// with the pole between them): no single face without a seam covers them,
// so both stay, unchanged and valid, and nothing is reported.
TEST_F(JoinFacesTest, HalvesOfAClosedSurfaceMeetingTwiceStayTwoFaces) {
  struct Case {
    const char* name;
    kro_test::Solid solid;
    int first, second;
  };
  Case cases[] = {
      {"cylinder", kro_test::BuildCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 4), 2.0, 0), 2, 3},
      {"sphere", kro_test::BuildSphere(f, KROMathPoint(1, 2, 3), 2.0, 0), 0, 1},
  };
  for (Case& c : cases) {
    const int faces = Cells(c.solid.body, 2);
    KROFace* a = c.solid.faces[static_cast<size_t>(c.first)];
    KROFace* b = c.solid.faces[static_cast<size_t>(c.second)];
    ASSERT_EQ(a->GetSurface(), b->GetSurface()) << c.name;
    KROPLXJournalList journal;
    KROListPtrKROCell left;
    EXPECT_EQ(Merge(c.solid.body, a, b, &journal, left), 0) << c.name;
    EXPECT_EQ(left.Size(), 2) << c.name;
    EXPECT_EQ(Cells(c.solid.body, 2), faces) << c.name;
    EXPECT_TRUE(c.solid.body->HoldsCell(a) && c.solid.body->HoldsCell(b)) << c.name;
    EXPECT_EQ(journal.GetNbChildren(), 0) << c.name;
    KROBodyChecker checker(c.solid.body);
    EXPECT_EQ(checker.Run(), 0) << c.name << " " << checker.GetKey();
  }
}

// Asked to, the lateral halves of a cylinder or cone frustum (in place,
// along an oblique axis) join into one band round the axis: one loop of
// the two bottom arcs, the two top arcs and the ruling where the halves'
// parameters lie a period apart, used on both sides as the band's seam;
// the ruling between them at one place goes. The faces' and body's checks
// pass and the merge is reported once.
TEST_F(JoinFacesTest, HalvesOfACylinderJoinIntoASeamedBandWhenAsked) {
  struct Row {
    const char* name;
    KROMathPoint b, t;
    double r, rTop;
  };
  const Row rows[] = {
      {"cylinder", KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 4), 2.0, -1.0},
      {"oblique cylinder", KROMathPoint(1, -2, 3), KROMathPoint(4, 2, 8), 1.5, -1.0},
      {"cone frustum", KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 5), 3.0, 1.0},
      {"oblique cone frustum", KROMathPoint(-1, 2, 0), KROMathPoint(2, 3, -4), 2.0, 3.5},
  };
  for (const Row& row : rows) {
    kro_test::Solid solid = kro_test::BuildCylinder(f, row.b, row.t, row.r, 0, row.rTop);
    KROFace* a = solid.faces[2];
    KROFace* b = solid.faces[3];
    ASSERT_EQ(a->GetSurface(), b->GetSurface()) << row.name;
    KROListPtrKROCell shared;
    a->GetCommonBorderCells(b, shared, 1);
    ASSERT_EQ(shared.Size(), 2) << row.name;
    KROPLXJournalList journal;
    KROSimplifyOperator simplify(f, &journal);
    simplify.SetBody(solid.body);
    KROListPtrKROCell pair, left;
    pair.Append(a);
    pair.Append(b);
    simplify.SimplifyCells(pair);
    simplify.JoinAcrossSeams();
    EXPECT_EQ(simplify.Run(), 1) << row.name;
    simplify.RegisterOutputCellsInTable(left);
    ASSERT_EQ(left.Size(), 1) << row.name;
    auto* band = static_cast<KROFace*>(left[1]);
    EXPECT_EQ(Cells(solid.body, 2), 3) << row.name;
    EXPECT_EQ(Cells(solid.body, 1), 5) << row.name;
    ASSERT_EQ(band->GetNbDomains(), 1) << row.name;
    KRODomain* loop = band->GetDomain(1);
    EXPECT_EQ(loop->GetNbCellUses(), 6) << row.name;
    int seams = 0, kept = 0;
    for (int32_t k = 1; k <= shared.Size(); ++k) {
      if (!solid.body->HoldsCell(shared[k])) continue;
      ++kept;
      int uses = 0;
      for (int32_t u = 1; u <= loop->GetNbCellUses(); ++u) uses += loop->GetCell(u) == shared[k] ? 1 : 0;
      seams += uses == 2 ? 1 : 0;
    }
    EXPECT_EQ(kept, 1) << row.name;
    EXPECT_EQ(seams, 1) << row.name;
    EXPECT_EQ(band->Check(), 0) << row.name;
    EXPECT_EQ(journal.GetNbChildren(), 1) << row.name;
    KROBodyChecker checker(solid.body);
    EXPECT_EQ(checker.Run(), 0) << row.name << " " << checker.GetKey();
  }
}

// The direct join answers only for faces of one surface object meeting at
// one place of the parameter plane (the faces given stay as they are); the
// merge takes the face splitter for coincident planes and for halves of a
// closed surface sharing its seam.
TEST_F(JoinFacesTest, DirectJoinOnlyOnOneSurfaceObjectAwayFromSeams) {
  const KROMathPoint o(0, 0, 0);
  const KROMathVector x(1, 0, 0), y(0, 1, 0);
  struct Case {
    const char* name;
    kro_test::Solid solid;
    size_t first, second;
    bool joins;
  };
  Case cases[] = {
      {"one plane", HalfAnnuli(o, x, y, false, 1), 0, 1, true},
      {"one plane, reversed faces", HalfAnnuli(o, x, y, false, -1), 1, 0, true},
      {"coincident planes", HalfAnnuli(o, x, y, true, 1), 0, 1, false},
      {"cylinder halves", kro_test::BuildCylinder(f, o, KROMathPoint(0, 0, 4), 2.0, 0), 2, 3, false},
      {"sphere quarters", kro_test::BuildSphere(f, KROMathPoint(1, 2, 3), 2.0, 0), 0, 1, false},
  };
  for (Case& c : cases) {
    KROFace* a = c.solid.faces[c.first];
    KROFace* b = c.solid.faces[c.second];
    const int32_t usesA = a->GetDomain(1)->GetNbCellUses(), usesB = b->GetDomain(1)->GetNbCellUses();
    KROFace* joined = kro_topoops::KROTopJoinFaces(f, c.solid.body, a, b);
    EXPECT_EQ(joined != nullptr, c.joins) << c.name;
    if (joined) {
      EXPECT_EQ(joined->Check(), 0) << c.name;
      EXPECT_EQ(joined->GetNbDomains(), 2) << c.name;
      EXPECT_EQ(joined->GetSurface(), a->GetSurface()) << c.name;
    }
    EXPECT_EQ(a->GetNbDomains(), 1) << c.name;
    EXPECT_EQ(a->GetDomain(1)->GetNbCellUses(), usesA) << c.name;
    EXPECT_EQ(b->GetDomain(1)->GetNbCellUses(), usesB) << c.name;
    EXPECT_EQ(a->Check(), 0) << c.name;
    EXPECT_EQ(b->Check(), 0) << c.name;
  }
}

TEST_F(SimplifyOperatorTest, NoBodyIsRefused) {
  KROSimplifyOperator simplify(f, nullptr);
  EXPECT_EQ(KROTopRaisedKey([&] { simplify.Run(); }), "TopObInNull");
  EXPECT_EQ(KROTopRaisedKey([&] { simplify.MergeStraightEdges(); }), "TopObInNull");
}

// ---- straight edges on one line merged

// The box from o along u, v, w (edge length 10, a direct frame) with three
// of its edges along w split: at o by vertex 8 (0.4 w), at o + u by
// vertices 9 and 10 (0.3 w and 0.7 w), and its top face (far w) parted by
// the edge from 11 (middle of 3-5) to 12 (middle of 6-7), so that 11 and
// 12 bound three edges each. 7 faces, 18 edges, 13 vertices.
class StraightEdgeMergeTest : public SimplifyOperatorTest, public ::testing::WithParamInterface<int> {
 protected:
  kro_test::Solid SplitEdgeBox() {
    // Axis-aligned, or turned about (1, 2, 3) by 0.7 rad and moved.
    KROMathVector u(10, 0, 0), v(0, 10, 0), w(0, 0, 10);
    KROMathPoint o(0, 0, 0);
    if (GetParam() == 1) {
      const KROMathVector k = KROMathVector(1, 2, 3) * (1.0 / std::sqrt(14.0));
      const double c = std::cos(0.7), sn = std::sin(0.7);
      const auto turn = [&](const KROMathVector& x) { return x * c + (k ^ x) * sn + k * ((k * x) * (1.0 - c)); };
      u = turn(u);
      v = turn(v);
      w = turn(w);
      o = KROMathPoint(3, -2, 5);
    }
    std::vector<KROMathPoint> points = kro_test::BoxCorners(o, u, v, w);
    points.push_back(o + w * 0.4);                   // 8
    points.push_back(o + u + w * 0.3);               // 9
    points.push_back(o + u + w * 0.7);               // 10
    points.push_back(o + w + u * 0.5);               // 11
    points.push_back(o + v + w + u * 0.5);           // 12
    std::vector<std::vector<int>> faces = kro_test::BoxFaces();
    faces[1] = {0, 1, 9, 10, 5, 11, 3, 8};  // F2
    faces[2] = {0, 8, 3, 6, 2};             // F3
    faces[3] = {7, 5, 10, 9, 1, 4};         // F4
    faces[4] = {7, 4, 2, 6, 12};            // F5
    faces[5] = {12, 6, 3, 11};              // F6, x <= 5
    faces.push_back({7, 12, 11, 5});        // F6, x >= 5
    return kro_test::BuildPolyhedron(f, points, faces, 0);
  }
  static void Counts(KROBody* body, int& faces, int& edges, int& vertices) {
    KROListPtrKROCell cells;
    body->GetAllCells(cells, 2);
    faces = cells.Size();
    cells.Size(0);
    body->GetAllCells(cells, 1);
    edges = cells.Size();
    cells.Size(0);
    body->GetAllCells(cells, 0);
    vertices = cells.Size();
  }
  static double Length(KROCell* cell) {
    KROVertex *a = nullptr, *b = nullptr;
    static_cast<KROEdge*>(cell)->GetVertices(&a, &b);
    return a->GetPoint()->GetMathPoint().DistanceTo(b->GetPoint()->GetMathPoint());
  }
};

// Every edge may merge: the two pieces at o and the three at o + u become
// one edge of 10 each (3 merges, 15 edges, 10 vertices); 11 and 12 stay,
// bounding a third edge. Each merge is an absorption of its two edges,
// the last images of every piece one edge of 10; the vertex between them
// goes with them only where the journal named it (8, reported made first).
TEST_P(StraightEdgeMergeTest, PiecesOnOneLineBecomeOneEdge) {
  kro_test::Solid box = SplitEdgeBox();
  KROPLXJournalList journal;
  KROListPtrKROGeometry none, made;
  made.Append(box.vertices[8]);
  journal.Report(KROPLXJournal::Creation, none, made);
  const std::vector<KROEdge*> pieces = box.edges;
  KROSimplifyOperator simplify(f, &journal);
  simplify.SetBody(box.body);
  EXPECT_EQ(simplify.MergeStraightEdges(), 3);
  int faces = 0, edges = 0, vertices = 0;
  Counts(box.body, faces, edges, vertices);
  EXPECT_EQ(faces, 7);
  EXPECT_EQ(edges, 15);
  EXPECT_EQ(vertices, 10);
  KROBodyChecker checker(box.body);
  EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
  EXPECT_NEAR(KROBodyChecker::ComputeVolume(box.body), 1000.0, 1e-9 * 1000.0);
  ASSERT_EQ(journal.GetNbChildren(), 4);
  int withVertex = 0;
  for (int i = 2; i <= 4; ++i) {
    const KROPLXJournalItem* item = journal.GetChild(i)->CastToReportItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetType(), KROPLXJournal::Absorption);
    ASSERT_EQ(item->GetNewObjects().Size(), 1);
    const int olds = item->GetOldObjects().Size();
    EXPECT_TRUE(olds == 2 || olds == 3);
    if (olds == 3) {
      EXPECT_EQ(item->GetOldObjects()[3], static_cast<KROGeometry*>(box.vertices[8]));
      ++withVertex;
    }
  }
  EXPECT_EQ(withVertex, 1);
  // Every piece along w at o and o + u ends in one edge of 10 of the body.
  int merged = 0;
  for (KROEdge* piece : pieces) {
    if (box.body->HoldsCell(piece)) continue;
    const KROListPtrKROGeometry lasts = journal.FindLasts(piece);
    ASSERT_EQ(lasts.Size(), 1);
    auto* edge = dynamic_cast<KROEdge*>(lasts[1]);
    ASSERT_NE(edge, nullptr);
    EXPECT_TRUE(box.body->HoldsCell(edge));
    EXPECT_NEAR(Length(edge), 10.0, 1e-9);
    ++merged;
  }
  EXPECT_EQ(merged, 5);
  // Nothing is left to merge.
  KROSimplifyOperator again(f, nullptr);
  again.SetBody(box.body);
  EXPECT_EQ(again.MergeStraightEdges(), 0);
}

// Only the edges given merge (the three pieces at o + u: 2 merges, the one
// edge left of them listed); two edges bounding a face a body left as it
// is holds stay (a skin sharing the face at o + u's side, F4, or the front
// F2 both chains bound).
TEST_P(StraightEdgeMergeTest, ChosenEdgesAndUntouchedFaces) {
  struct Case {
    const char* name;
    bool chosen;     // the three pieces at o + u given
    int untouched;   // the face a skin shares: -1 none, else its index
    int merges;
  } cases[] = {{"chosen", true, -1, 2}, {"beside F4", false, 3, 1}, {"beside F2", false, 1, 0},
               {"chosen beside F4", true, 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kro_test::Solid box = SplitEdgeBox();
    KROSimplifyOperator simplify(f, nullptr);
    simplify.SetBody(box.body);
    KROListPtrKROCell given;
    if (c.chosen)
      for (KROEdge* e : box.edges) {
        KROVertex *a = nullptr, *b = nullptr;
        e->GetVertices(&a, &b);
        const auto at = [&](KROVertex* x) {
          return x == box.vertices[1] || x == box.vertices[5] || x == box.vertices[9] || x == box.vertices[10];
        };
        if (at(a) && at(b)) given.Append(e);
      }
    if (c.chosen) {
      ASSERT_EQ(given.Size(), 3);
    }
    simplify.SimplifyCells(given);
    KROBody* skin = nullptr;
    if (c.untouched >= 0) {
      KROListPtrKROCell shared;
      shared.Append(box.faces[static_cast<size_t>(c.untouched)]);
      skin = KROTopBodyTools::BuildBody(f, shared);
      KROListPtrKROBody bodies;
      bodies.Append(skin);
      simplify.SetUntouchedBodies(bodies);
    }
    EXPECT_EQ(simplify.MergeStraightEdges(), c.merges);
    int faces = 0, edges = 0, vertices = 0;
    Counts(box.body, faces, edges, vertices);
    EXPECT_EQ(faces, 7);
    EXPECT_EQ(edges, 18 - c.merges);
    EXPECT_EQ(vertices, 13 - c.merges);
    KROBodyChecker checker(box.body);
    EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
    EXPECT_NEAR(KROBodyChecker::ComputeVolume(box.body), 1000.0, 1e-9 * 1000.0);
    KROListPtrKROCell left;
    simplify.RegisterOutputCellsInTable(left);
    if (c.chosen && c.merges == 2) {
      // The faces were free: none listed; the one edge of 10 made of the
      // three.
      ASSERT_EQ(left.Size(), 1);
      EXPECT_TRUE(box.body->HoldsCell(left[1]));
      EXPECT_NEAR(Length(left[1]), 10.0, 1e-9);
    }
    // A skin sharing a face keeps it as it was: the face's loop unchanged.
    if (skin) {
      EXPECT_EQ(box.faces[static_cast<size_t>(c.untouched)]->GetDomain(1)->GetNbCellUses(), c.untouched == 1 ? 8 : 6);
    }
  }
}

// The skin [0, 10] x [0, 5] of a plane turned at random whose bottom side is
// two edges meeting at (5, 0): the right one a line, the left one a cubic
// from (0, 0) whose poles (5/3, d) and (10/3, -d) make it wave across the
// chord, y = 3 t (1 - t)(1 - 2 t) d at x = 5 t. Its middle lies on the
// chord, its farthest points 0.2887 d from it: the two edges become one
// line only when the cubic lies within the resolution of it. A line the
// middle alone decided replaced a cubic 0.0029 away.
TEST_F(SimplifyOperatorTest, WavyEdgeOnTheChordStays) {
  struct Row {
    const char* name;
    double d;
    int merges;
  } rows[] = {{"0.0029 off", 0.01, 0}, {"0.00058 off", 0.002, 1}, {"straight", 0.0, 1}};
  const KROMathVector k = KROMathVector(2, -1, 3) * (1.0 / std::sqrt(14.0));
  const double c = std::cos(0.9), sn = std::sin(0.9);
  const auto turn = [&](const KROMathVector& x) { return x * c + (k ^ x) * sn + k * ((k * x) * (1.0 - c)); };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    KROPlane* plane = f->CreatePlane(KROMathPoint(1, -2, 3), turn(KROMathVector(1, 0, 0)), turn(KROMathVector(0, 1, 0)));
    KROBody* body = f->CreateBody();
    KRODomain* shell = body->CreateShell(3);
    body->AddDomain(shell);
    KROFace* face = body->CreateFace();
    face->SetSurface(plane, 1);
    KROLoop* loop = body->CreateLoop(1);
    face->AddDomain(loop);
    const double corners[5][2] = {{0, 0}, {5, 0}, {10, 0}, {10, 5}, {0, 5}};
    std::vector<KROVertex*> v;
    for (int i = 0; i < 5; ++i) v.push_back(kro_test::NewVertex(f, body));
    for (int i = 0; i < 5; ++i) {
      const double* p = corners[i];
      const double* q = corners[(i + 1) % 5];
      KROPCurve* pc = nullptr;
      if (i == 0) {
        const std::vector<KROMathPoint2D> poles = {KROMathPoint2D(0, 0), KROMathPoint2D(5.0 / 3.0, row.d),
                                                   KROMathPoint2D(10.0 / 3.0, -row.d), KROMathPoint2D(5, 0)};
        pc = f->CreatePNurbs(plane, KROKnotVector(3, 0, {0.0, 1.0}, {4, 4}), poles);
      } else {
        pc = f->CreatePLine(KROSurParam(p[0], p[1]), KROSurParam(q[0], q[1]), plane);
      }
      KROEdge* e = body->CreateEdge();
      kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {pc}), v[static_cast<size_t>(i)],
                         v[static_cast<size_t>((i + 1) % 5)]);
      face->AddBoundingCell(e, 1, loop, pc);
    }
    loop->Done();
    shell->AddCell(face, 1);
    body->Completed(0, "wavy");
    KROSimplifyOperator simplify(f, nullptr);
    simplify.SetBody(body);
    EXPECT_EQ(simplify.MergeStraightEdges(), row.merges);
    KROListPtrKROCell edges;
    body->GetAllCells(edges, 1);
    EXPECT_EQ(edges.Size(), 5 - row.merges);
    KROBodyChecker checker(body);
    EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
  }
}

INSTANTIATE_TEST_SUITE_P(Placements, StraightEdgeMergeTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param ? "Turned" : "AxisAligned");
                         });

}  // namespace

namespace {

// Edges on one circle: a skin of one face on a turned plane bounded by arcs
// of circles of its parameters (each run counter-clockwise from the end of
// the one before), closed by a line back to the first arc's start where the
// arcs do not close on their own.
class CircularEdgeMergeTest : public SimplifyOperatorTest {
 protected:
  struct Arc {
    double cu, cv, radius, from, to;  // angles in degrees
  };
  static double Rad(double degrees) { return degrees * KROPI / 180.0; }
  static KROSurParam On(const Arc& a, double degrees) {
    return KROSurParam(a.cu + a.radius * std::cos(Rad(degrees)), a.cv + a.radius * std::sin(Rad(degrees)));
  }
  KROBody* ArcSkin(const std::vector<Arc>& arcs, KROPlane*& plane) {
    const KROMathVector k = KROMathVector(2, -1, 3) * (1.0 / std::sqrt(14.0));
    const double c = std::cos(0.9), sn = std::sin(0.9);
    const auto turn = [&](const KROMathVector& x) { return x * c + (k ^ x) * sn + k * ((k * x) * (1.0 - c)); };
    kro_test::Solid s;
    plane = kro_test::StartPlanarSkin(f, s, KROMathPoint(1, -2, 3), turn(KROMathVector(1, 0, 0)),
                                      turn(KROMathVector(0, 1, 0)));
    KROFace* face = s.faces[0];
    KROLoop* loop = s.body->CreateLoop(1);
    face->AddDomain(loop);
    const KROSurParam first = On(arcs.front(), arcs.front().from), last = On(arcs.back(), arcs.back().to);
    const bool closes = std::hypot(first.GetU() - last.GetU(), first.GetV() - last.GetV()) < 1e-9;
    std::vector<KROVertex*> v;
    for (size_t i = 0; i < arcs.size() + (closes ? 0 : 1); ++i) v.push_back(kro_test::NewVertex(f, s.body));
    const auto add = [&](KROPCurve* pc, size_t from, size_t to) {
      KROEdge* e = s.body->CreateEdge();
      kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {pc}), v[from], v[to % v.size()]);
      face->AddBoundingCell(e, 1, loop, pc);
    };
    for (size_t i = 0; i < arcs.size(); ++i) {
      const Arc& a = arcs[i];
      add(f->CreatePCircle(a.radius, KROSurParam(a.cu, a.cv), Rad(a.from), Rad(a.to), plane), i, i + 1);
    }
    if (!closes) add(f->CreatePLine(last, first, plane), arcs.size(), 0);
    loop->Done();
    s.shell->AddCell(face, 1);
    s.body->Completed(0, "arcs");
    return s.body;
  }
  static KROMathPoint Middle(KROEdge* e) {
    KROCrvParam a, b;
    e->GetVerticesParamsOnEdgeCurve(&a, &b);
    return e->GetCurve()->EvalPoint(0.5 * (a.GetParam() + b.GetParam()));
  }
};

// Arcs of one circle of radius 5 merge into one arc (whose middle is the
// circle's point half way round the two), also where the second starts
// again from angle 0 past the parameter circle's seam and where its centre
// and radius differ from the first's within the resolution; a circle cut
// in two or three arcs becomes one edge closing on one of their vertices
// (the edge's middle then the point opposite it; within the resolution the
// arc ends at the second arc's far end). Arcs of different
// circles stay: another radius (the two tangent where they meet), another
// centre, or one 0.002 off (twice the resolution).
TEST_F(CircularEdgeMergeTest, ArcsOfOneCircleBecomeOneEdge) {
  struct Row {
    const char* name;
    std::vector<Arc> arcs;
    int merges;
    double middle;  // degrees on the first arc's circle, where the merged arc's middle lies
    double near = 1e-9;
  } rows[] = {
      {"one circle", {{0, 0, 5, 0, 60}, {0, 0, 5, 60, 150}}, 1, 75},
      {"three pieces", {{2, 1, 5, -40, 10}, {2, 1, 5, 10, 30}, {2, 1, 5, 30, 200}}, 2, 80},
      {"across the seam", {{0, 0, 5, 300, 360}, {0, 0, 5, 0, 80}}, 1, 10},
      {"within the resolution", {{0, 0, 5, 0, 90}, {0, 0.0004, 4.9996, 90, 180}}, 1, 90, 1e-3},
      {"whole circle in two", {{0, 0, 5, 0, 180}, {0, 0, 5, 180, 360}}, 1, 0},
      {"whole circle in three across the seam", {{1, 1, 5, 200, 330}, {1, 1, 5, 330, 360}, {1, 1, 5, 0, 200}}, 2, 0},
      {"another radius", {{0, 0, 5, 0, 90}, {0, 1, 4, 90, 180}}, 0, 0},
      {"another centre", {{0, 0, 5, 0, 90}, {-5, 5, 5, 0, 90}}, 0, 0},
      {"0.002 off", {{0, 0, 5, 0, 90}, {0, 0.002, 4.998, 90, 180}}, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    KROPlane* plane = nullptr;
    KROBody* body = ArcSkin(row.arcs, plane);
    KROListPtrKROCell edges, vertices;
    body->GetAllCells(edges, 1);
    body->GetAllCells(vertices, 0);
    const int edgesBefore = edges.Size(), verticesBefore = vertices.Size();
    KROSimplifyOperator simplify(f, nullptr);
    simplify.SetBody(body);
    EXPECT_EQ(simplify.MergeCircularEdges(), row.merges);
    edges.Size(0);
    vertices.Size(0);
    body->GetAllCells(edges, 1);
    body->GetAllCells(vertices, 0);
    EXPECT_EQ(edges.Size(), edgesBefore - row.merges);
    EXPECT_EQ(vertices.Size(), verticesBefore - row.merges);
    KROBodyChecker checker(body);
    EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
    if (row.merges == 0) continue;
    const Arc& circle = row.arcs.front();
    const bool whole = edges.Size() == 1;
    // The merged arc: the edge whose middle lies on the circle.
    KROMathPoint expected = plane->EvalPoint(On(circle, row.middle));
    if (whole) {
      const KROMathPoint at = static_cast<KROVertex*>(vertices[1])->GetPoint()->GetMathPoint();
      KROSurParam uv;
      ASSERT_TRUE(plane->GetParamOfPoint(at, uv));
      const double angle = std::atan2(uv.GetV() - circle.cv, uv.GetU() - circle.cu) * 180.0 / KROPI;
      expected = plane->EvalPoint(On(circle, angle + 180.0));
    }
    int found = 0;
    for (int32_t k = 1; k <= edges.Size(); ++k)
      found += Middle(static_cast<KROEdge*>(edges[k])).DistanceTo(expected) < row.near ? 1 : 0;
    EXPECT_EQ(found, 1);
  }
}

// The D-shaped prism (r = 5, h = 4, in place and turned) whose top arc, on
// the top plane and the cylinder, is cut in pieces: the pieces become the
// arc again (its ends the top corners, its middle at angle pi / 2), the
// volume pi r^2 h / 2 and the body checker's pass unchanged. Cut with a
// journal, the merged edge's first image is the prism's top arc; a journal
// that names none of the pieces gets no report.
TEST_F(CircularEdgeMergeTest, PiecesOfTheDPrismsTopArcMerge) {
  struct Row {
    std::vector<double> cuts;  // fractions of the arc
    bool named;
  } rows[] = {{{0.5}, true}, {{0.15, 0.7}, true}, {{0.1, 0.4, 0.9}, false}};
  for (const bool turned : {false, true}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(turned);
      SCOPED_TRACE(row.cuts.size());
      KROMathVector x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
      KROMathPoint o(0, 0, 0);
      if (turned) kro_test::TurnedTestFrame(x, y, z, o);
      const double r = 5.0, h = 4.0;
      const kro_test::Solid prism = kro_test::BuildDPrism(f, o, z, r, h);
      // The arc's middle direction from the axis.
      const KROMathVector top(KROMathPlane(o, KROMathDirection(z)).GetSecondDirection());
      KROEdge* arc = prism.edges[2];
      KROCrvParam a, b;
      ASSERT_TRUE(arc->GetVerticesParamsOnEdgeCurve(&a, &b));
      std::vector<double> at;
      for (double c : row.cuts) at.push_back(a.GetParam() + c * (b.GetParam() - a.GetParam()));
      KROPLXJournalList journal;
      const KROListPtrKROCell pieces = KROTopBodyTools::SplitEdge(f, prism.body, arc, at, &journal);
      ASSERT_EQ(pieces.Size(), static_cast<int32_t>(row.cuts.size()) + 1);
      KROPLXJournalList unnamed;
      KROPLXJournalList* reports = row.named ? &journal : &unnamed;
      const int before = reports->GetNbChildren();
      KROSimplifyOperator simplify(f, reports);
      simplify.SetBody(prism.body);
      EXPECT_EQ(simplify.MergeCircularEdges(), static_cast<int>(row.cuts.size()));
      // Nothing else merges: no other two edges lie on one circle.
      KROListPtrKROCell edges, vertices;
      prism.body->GetAllCells(edges, 1);
      prism.body->GetAllCells(vertices, 0);
      EXPECT_EQ(edges.Size(), 6);
      EXPECT_EQ(vertices.Size(), 4);
      KROBodyChecker checker(prism.body);
      EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
      EXPECT_NEAR(KROBodyChecker::ComputeVolume(prism.body), KROPI * r * r * h / 2.0, 1e-9 * KROPI * r * r * h);
      KROEdge* merged = nullptr;
      for (int32_t k = 1; k <= edges.Size(); ++k)
        if (Middle(static_cast<KROEdge*>(edges[k])).DistanceTo(o + top * r + z * h) < 1e-9)
          merged = static_cast<KROEdge*>(edges[k]);
      ASSERT_NE(merged, nullptr);
      KROVertex *from = nullptr, *to = nullptr;
      merged->GetVertices(&from, &to);
      EXPECT_TRUE((from == prism.vertices[2] && to == prism.vertices[3]) ||
                  (from == prism.vertices[3] && to == prism.vertices[2]));
      if (row.named) {
        EXPECT_EQ(reports->GetNbChildren() - before, static_cast<int>(row.cuts.size()));
        const KROListPtrKROGeometry firsts = journal.FindFirsts(merged);
        ASSERT_EQ(firsts.Size(), 1);
        EXPECT_EQ(firsts[1], static_cast<KROGeometry*>(arc));
      } else {
        EXPECT_EQ(reports->GetNbChildren(), 0);
      }
    }
  }
}

// A cylinder closing on a seam (r = 3, h = 5), and a barrel (a ball of
// radius 5 between the planes at +-3) also closing on a seam: each disc's
// two half circles (on the disc's plane and the side's cylinder or
// sphere) meet at the vertex opposite the seam, which bounds no other
// edge; they close into one edge round the whole circle from the seam's
// end. With the seam winding once round the cylinder, the side's pcurves
// of the top circle lie a period on. Volumes pi r^2 h and the zone's
// pi h (r^2 - h^2 / 12) unchanged.
TEST_F(CircularEdgeMergeTest, HalfCirclesCloseRoundTheSeam) {
  struct Row {
    const char* name;
    int kind;  // 0 cylinder, 1 seam winding once, 2 barrel
    double volume;
  } rows[] = {{"cylinder", 0, KROPI * 9.0 * 5.0},
              {"winding seam", 1, KROPI * 9.0 * 5.0},
              {"barrel", 2, KROPI * 6.0 * (25.0 - 36.0 / 12.0)},
              {"top arc a period on", 3, KROPI * 9.0 * 5.0}};
  for (const bool turned : {false, true}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(turned);
      SCOPED_TRACE(row.name);
      KROMathVector x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
      KROMathPoint o(0, 0, 0);
      if (turned) kro_test::TurnedTestFrame(x, y, z, o);
      const kro_test::Solid s = row.kind == 2 ? kro_test::BuildBarrel(f, o, z, 5.0, 3.0, 0)
                                              : kro_test::BuildSeamedCylinder(f, o, o + z * 5.0, 3.0, 0, row.kind % 3);
      if (row.kind == 3) {
        // The side's pcurve of the first top half circle a period on.
        KROFace* side = s.faces[2];
        KROPointOnEdgeCurve *from = nullptr, *to = nullptr;
        s.edges[2]->GetPointsOnFace(side, -1, &from, &to);
        const double pr = KROPI * 3.0, tr = 2.0 * pr;
        s.edges[2]->SetGeometryOnFace(side, -1,
                                      f->CreatePLine(KROSurParam(tr, 5.0), KROSurParam(tr + pr, 5.0), side->GetSurface()),
                                      from, to);
        KROBodyChecker input(s.body);
        EXPECT_EQ(input.Run(), 0) << input.GetKey();
      }
      KROSimplifyOperator simplify(f, nullptr);
      simplify.SetBody(s.body);
      EXPECT_EQ(simplify.MergeCircularEdges(), 2);
      KROListPtrKROCell edges, vertices;
      s.body->GetAllCells(edges, 1);
      s.body->GetAllCells(vertices, 0);
      EXPECT_EQ(edges.Size(), 3);
      EXPECT_EQ(vertices.Size(), 2);
      KROBodyChecker checker(s.body);
      EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
      EXPECT_NEAR(KROBodyChecker::ComputeVolume(s.body), row.volume, 1e-9 * row.volume);
      // Each circle: one edge from the seam's end round to it, its middle
      // opposite.
      for (KROVertex* end : {s.vertices[0], s.vertices[2]}) {
        int closing = 0;
        for (int32_t k = 1; k <= edges.Size(); ++k) {
          auto* e = static_cast<KROEdge*>(edges[k]);
          KROVertex *a = nullptr, *b = nullptr;
          e->GetVertices(&a, &b);
          if (a != end || b != end) continue;
          ++closing;
          const KROMathPoint p = end->GetPoint()->GetMathPoint();
          const KROMathVector along = z * ((p - o) * z);
          const KROMathPoint centre = o + along;
          EXPECT_NEAR(Middle(e).DistanceTo(centre + (centre - p)), 0.0, 1e-9);
        }
        EXPECT_EQ(closing, 1);
      }
    }
  }
}

}  // namespace
