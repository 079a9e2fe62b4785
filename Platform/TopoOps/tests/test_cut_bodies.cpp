// Cuts of bodies into cells: the regions of a box cut by two boxes that cut
// each other, their classes, adjacency and selection, the bodies built from
// selected cells with their journals, and trimming by a skin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KRODomain.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROLoop.h"
#include "KROMathBox.h"
#include "KROPLXJournalList.h"
#include "KROSolidFixtures.h"
#include "KROSurface.h"
#include "KROTestEngines.h"
#include "KROTestRaised.h"
#include "KROTopCheckJournal.h"
#include "KROTopEngineRegistry.h"
#include "KROTopologicalOperator.h"
#include "KROTypeCodes.h"
#include "KROBoundaryIterator.h"
#include "KROVertex.h"
#include "KROPoint.h"

namespace {

std::string Catch(const std::function<void()>& fn) { return kro_test_support::RaisedError(fn); }

// The volume of one cell, through a body of its own holding it.
double VolumeOfCell(KROGeoFactory* f, KROCell* cell) {
  KROBody* b = f->CreateBody();
  KRODomain* lump = b->CreateDomain(3, 3, 3);
  b->AddDomain(lump);
  lump->AddCell(cell, 1);
  const double v = KROBodyChecker::ComputeVolume(b);
  lump->RemoveCell(cell);
  return v;
}

class CutBodiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef KRO_WITHOUT_ENGINE_LIBRARY
    GTEST_SKIP() << "the intersection engine is not part of this build";
#endif
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    KROTopEngineRegistry::Register(kro_fixtures::LoadedEngine());
  }
  void TearDown() override {
    if (f) PLXCloseRootContainer(f);
  }
  KROBody* Box(double x0, double y0, double z0, double x1, double y1, double z1) {
    return kro_test::BuildCuboid(f, KROMathPoint(x0, y0, z0), KROMathPoint(x1, y0, z0), KROMathPoint(x0, y1, z0),
                                 KROMathPoint(x0, y0, z1))
        .body;
  }
  double CellVolume(KROCell* cell) { return VolumeOfCell(f, cell); }
  std::vector<double> Volumes(const KROListPtrKROCell& cells) {
    std::vector<double> v;
    for (int i = 1; i <= cells.Size(); ++i) v.push_back(CellVolume(cells[i]));
    std::sort(v.begin(), v.end());
    return v;
  }
  static void ExpectVolumes(const std::vector<double>& got, const std::vector<double>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-7 * expected[i]) << i;
  }
  static int Count(KROBody* b, int dim) {
    KROListPtrKROCell cells;
    b->GetAllCells(cells, static_cast<int16_t>(dim));
    return cells.Size();
  }
  // The cut of one body to trim by one trimming body.
  static KROBody* CutByOne(KROTopologicalOperator& op, KROBody* toTrim, KROBody* tool, KROListPtrKROCell& cells1,
                           KROListPtrKROCell& cells2, KROListPtrKROCell& cells12) {
    KROListPtrKROBody trimmed, tools;
    trimmed.Append(toTrim);
    tools.Append(tool);
    return op.CutBodies(trimmed, tools, cells1, cells2, cells12);
  }
  static void CheckJournal(KROPLXJournalList* journal, KROBody* result, KROBody* input) {
    KROTopCheckJournal checker(journal, result, input, 1);
    EXPECT_EQ(Catch([&] { checker.Check(); }), "");
  }

  KROGeoFactory* f = nullptr;
};

// T = [0,10]^3 cut by U1 = [6,16]x[-2,12]x[-2,12] and U2 = [-2,12]x[-1,11]x[7,17]:
// the regions by inclusion-exclusion of the boxes.
TEST_F(CutBodiesTest, ABoxCutByTwoBoxesThatCutEachOther) {
  KROBody* t = Box(0, 0, 0, 10, 10, 10);
  KROBody* u1 = Box(6, -2, -2, 16, 12, 12);
  KROBody* u2 = Box(-2, -1, 7, 12, 11, 17);
  KROPLXJournalList journal;
  KROTopologicalOperator op(f, &journal);
  KROListPtrKROBody toTrim, tools;
  toTrim.Append(t);
  tools.Append(u1);
  tools.Append(u2);
  KROListPtrKROCell cells1, cells2, cells12;
  KROBody* cut = op.CutBodies(toTrim, tools, cells1, cells2, cells12);
  ASSERT_NE(cut, nullptr);
  ExpectVolumes(Volumes(cells1), {420});
  ExpectVolumes(Volumes(cells12), {120, 180, 280});
  ExpectVolumes(Volumes(cells2), {240, 1140, 1320});
  EXPECT_EQ(Count(cut, 3), 7);
  {
    KROTopCheckJournal checker(&journal, cut, t, 1);
    checker.AddInputBody(u1, 1);
    checker.AddInputBody(u2, 1);
    EXPECT_EQ(Catch([&] { checker.Check(); }), "");
  }

  // The 420 cell touches the 280 and 180 cells by faces, the 120 cell by an
  // edge only.
  KROListPtrKROCell adjacent;
  EXPECT_EQ(op.GetAdjacentTrimmedCells(cells1[1], adjacent), 2);
  ExpectVolumes(Volumes(adjacent), {180, 280});

  for (const KROListPtrKROCell* list : {&cells2, &cells12})
    for (int i = 1; i <= list->Size(); ++i) op.ToggleSelection((*list)[i]);
  EXPECT_EQ(op.IsSelected(cells1[1]), 1);
  EXPECT_EQ(op.IsSelected(cells2[1]), 0);
  KROBody* built = f->CreateBody();
  op.BuildTrimmedBody(built);
  EXPECT_NEAR(KROBodyChecker::ComputeVolume(built), 420, 1e-7 * 420);
  EXPECT_EQ(Count(built, 3), 1);
  EXPECT_EQ(Count(built, 2), 6);
  EXPECT_EQ(Count(built, 1), 12);
  EXPECT_NO_THROW(built->Check());

  // Every cell selected again but the 120 one: the body to trim less that
  // corner, one lump of 880.
  for (const KROListPtrKROCell* list : {&cells2, &cells12})
    for (int i = 1; i <= list->Size(); ++i) op.ToggleSelection((*list)[i]);
  for (int i = 1; i <= cells2.Size(); ++i) op.ToggleSelection(cells2[i]);
  for (int i = 1; i <= cells12.Size(); ++i)
    if (CellVolume(cells12[i]) < 150) op.ToggleSelection(cells12[i]);
  KROBody* notched = f->CreateBody();
  op.BuildTrimmedBody(notched);
  EXPECT_NEAR(KROBodyChecker::ComputeVolume(notched), 880, 1e-7 * 880);
  EXPECT_EQ(Count(notched, 3), 1);
  EXPECT_NO_THROW(notched->Check());
}

// The box [0,10]^3 and one tool placed apart, around it, or against one of
// its faces: the cells and which of them touch by a face.
TEST_F(CutBodiesTest, ToolsApartAroundAndAgainst) {
  const struct {
    const char* name;
    double x0, y0, z0, x1, y1, z1;
    std::vector<double> cells1, cells12, cells2;
    int adjacent;  // cells sharing a face with the first cell of the box
  } cases[] = {
      {"apart", 20, 0, 0, 30, 10, 10, {1000}, {}, {1000}, 0},
      {"around", -1, -1, -1, 11, 11, 11, {}, {1000}, {728}, 1},
      {"against", 10, 0, 0, 20, 10, 10, {1000}, {}, {1000}, 1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    KROBody* t = Box(0, 0, 0, 10, 10, 10);
    KROBody* u = Box(k.x0, k.y0, k.z0, k.x1, k.y1, k.z1);
    KROTopologicalOperator op(f);
    KROListPtrKROCell cells1, cells2, cells12;
    KROBody* cut = CutByOne(op, t, u, cells1, cells2, cells12);
    ExpectVolumes(Volumes(cells1), k.cells1);
    ExpectVolumes(Volumes(cells12), k.cells12);
    ExpectVolumes(Volumes(cells2), k.cells2);
    KROListPtrKROCell adjacent;
    EXPECT_EQ(op.GetAdjacentTrimmedCells(cells1.Size() ? cells1[1] : cells12[1], adjacent), k.adjacent);
    // The tool's cells alone make a body of the tool's volume less the box.
    for (const KROListPtrKROCell* list : {&cells1, &cells12})
      for (int i = 1; i <= list->Size(); ++i) op.ToggleSelection((*list)[i]);
    KROBody* built = f->CreateBody();
    op.BuildTrimmedBody(built);
    EXPECT_NEAR(KROBodyChecker::ComputeVolume(built), k.cells2[0], 1e-7 * k.cells2[0]);
    EXPECT_NO_THROW(built->Check());
    op.RemoveBody(cut);
  }
}

// The box [0,10]^3 with the operand [5,15]x[0,10]x[0,10]: the result of each
// operation and the intermediate body (the box), whose journal names it from
// the box's faces.
TEST_F(CutBodiesTest, TrimmedAndIntermediateBodiesOfEachOperation) {
  const struct {
    int32_t operation;
    double volume;
  } cases[] = {{1, 500}, {2, 1500}, {3, 500}, {4, 1000}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.operation);
    KROBody* t = Box(0, 0, 0, 10, 10, 10);
    KROBody* u = Box(5, 0, 0, 15, 10, 10);
    KROTopologicalOperator op(f);
    KROListPtrKROBody toTrim, tools;
    toTrim.Append(t);
    tools.Append(u);
    KROListPtrKROCell cells1, cells2, cells12;
    KROBody* cut = op.CutBodies(toTrim, tools, cells1, cells2, cells12);
    ExpectVolumes(Volumes(cells1), {500});
    ExpectVolumes(Volumes(cells12), {500});
    ExpectVolumes(Volumes(cells2), {500});
    KROBody* result = f->CreateBody();
    KROBody* intermediate = nullptr;
    op.BuildTrimmedAndIntermediateBodies(result, toTrim, tools, cells1, cells2, cells12, k.operation, intermediate);
    ASSERT_NE(intermediate, nullptr);
    EXPECT_NEAR(KROBodyChecker::ComputeVolume(result), k.volume, 1e-7 * k.volume);
    EXPECT_NEAR(KROBodyChecker::ComputeVolume(intermediate), 1000, 1e-7 * 1000);
    // Cells sharing a face make one box again: six faces.
    EXPECT_EQ(Count(intermediate, 2), 6);
    EXPECT_EQ(Count(result, 2), 6);
    EXPECT_NO_THROW(result->Check());
    ASSERT_NE(op.GetIntermediateJournal(), nullptr);
    CheckJournal(op.GetIntermediateJournal(), intermediate, t);
    op.RemoveBody(cut);
  }
}

// A skin across the box [0,10]^2 x [-4,6] at z = 0 splits it into cells of
// 400 and 600; trimming with the box's top face in the first array leaves
// the cell below.
TEST_F(CutBodiesTest, ASkinSplitsAndTrims) {
  kro_test::Solid box = kro_test::BuildCuboid(f, KROMathPoint(0, 0, -4), KROMathPoint(10, 0, -4),
                                              KROMathPoint(0, 10, -4), KROMathPoint(0, 0, 6));
  KROBody* skin = kro_test::BuildRectangleSkin(f, -5, -5, 15, 15).body;
  KROTopologicalOperator op(f);
  KROListPtrKROBody toTrim, tools;
  toTrim.Append(box.body);
  tools.Append(skin);
  KROListPtrKROCell cells1, cells2, cells12;
  KROBody* cut = op.CutBodies(toTrim, tools, cells1, cells2, cells12);
  ExpectVolumes(Volumes(cells1), {400, 600});
  EXPECT_EQ(cells2.Size() + cells12.Size(), 0);
  op.RemoveBody(cut);

  KROListPtrKROCell a, b;
  for (KROFace* face : box.faces) {
    KROMathBox fb;
    face->GetBoundingBox(fb);
    if (fb.GetLow().GetZ() > 5) a.Append(face);
  }
  ASSERT_EQ(a.Size(), 1);
  KROBody* trimmed = op.Trim(toTrim, tools, a, b);
  EXPECT_NEAR(KROBodyChecker::ComputeVolume(trimmed), 400, 1e-7 * 400);
  EXPECT_EQ(Count(trimmed, 3), 1);
  EXPECT_EQ(Count(trimmed, 2), 6);
  EXPECT_NO_THROW(trimmed->Check());
  // With the top face in the second array only, the lower cell stays alone
  // too; with the top and the bottom faces there, both cells hold a piece of
  // B and both stay.
  KROBody* again = op.Trim(toTrim, tools, b, a);
  EXPECT_NEAR(KROBodyChecker::ComputeVolume(again), 400, 1e-7 * 400);
  for (KROFace* face : box.faces) {
    KROMathBox fb;
    face->GetBoundingBox(fb);
    if (fb.GetHigh().GetZ() < -3) a.Append(face);
  }
  KROBody* both = op.Trim(toTrim, tools, b, a);
  EXPECT_NEAR(KROBodyChecker::ComputeVolume(both), 1000, 1e-7 * 1000);
  // The journal of a trim accounts for the result and for every cell of
  // the body to trim: the cells left out are reported gone.
  KROListPtrKROCell top;
  top.Append(a[1]);
  KROPLXJournalList journal;
  KROTopologicalOperator reporting(f, &journal);
  KROBody* reported = reporting.Trim(toTrim, tools, top, b);
  EXPECT_NEAR(KROBodyChecker::ComputeVolume(reported), 400, 1e-7 * 400);
  KROTopCheckJournal checker(&journal, reported, box.body, 1);
  checker.AddInputBody(skin, 0);
  EXPECT_EQ(Catch([&] { checker.Check(); }), "");
}

TEST_F(CutBodiesTest, BadInput) {
  KROBody* t = Box(0, 0, 0, 10, 10, 10);
  KROBody* skin = kro_test::BuildRectangleSkin(f, -5, -5, 15, 15).body;
  KROTopologicalOperator op(f);
  KROListPtrKROBody none, boxes, skins;
  boxes.Append(t);
  skins.Append(skin);
  KROListPtrKROCell c1, c2, c12;
  EXPECT_EQ(Catch([&] { op.CutBodies(none, skins, c1, c2, c12); }), "KROTopObInError:TopObInNull");
  EXPECT_EQ(Catch([&] { op.CutBodies(boxes, none, c1, c2, c12); }), "KROTopObInError:TopObInNull");
  EXPECT_EQ(Catch([&] { op.CutBodies(skins, boxes, c1, c2, c12); }), "KROTopObInError:TopObInDimension");
  KROListPtrKROCell faces;
  t->GetAllCells(faces, 2);
  EXPECT_EQ(Catch([&] { op.ToggleSelection(faces[1]); }), "KROTopObInError:TopObInNotFound");
  EXPECT_EQ(Catch([&] { op.BuildTrimmedBody(f->CreateBody()); }), "KROTopObInError:TopObInNotFound");
  EXPECT_EQ(c1.Size() + c2.Size() + c12.Size(), 0);
  EXPECT_EQ(op.GetIntermediateJournal(), nullptr);
}

// A prism of a polygon with a thin corner, cut by a slab z in [1, 2] wider
// than it: the slab's face keeps the polygon as a hole with that corner,
// and a point a hundredth of the face away from a hole edge near the
// corner lies across the corner, in the face again. The cells still part
// where the pieces meet around each edge: the prism's area A times 1 and 2
// outside the slab, A inside, the slab's volume less A. Polygons: the
// triangle (0,0), (20,0), (20,0.4) (4), and a spiral closed by a chord
// meeting its ends at about 43 degrees (351.05); the triangle also turned
// about (1,2,3) by 0.7 rad with its slab. Both argument orders.
struct SliverCase {
  const char* name;
  // Counter-clockwise about +z, convex at its first and third corners (the
  // fixture's planes pass through a face's first, second and last corners).
  std::vector<KROMathPoint> polygon;
  double area;
  double slab[4];                     // x0, y0, x1, y1
  bool turned;
};

KROMathPoint Turned(const KROMathPoint& p, bool turned) {
  if (!turned) return p;
  // Rodrigues' rotation about the unit axis k by the angle a.
  const KROMathVector k = KROMathVector(1, 2, 3) * (1.0 / std::sqrt(14.0));
  const double a = 0.7;
  const KROMathVector v = p - KROMathPoint(0, 0, 0);
  const KROMathVector r = v * std::cos(a) + (k ^ v) * std::sin(a) + k * ((k * v) * (1.0 - std::cos(a)));
  return KROMathPoint(r.GetX(), r.GetY(), r.GetZ());
}

TEST_F(CutBodiesTest, PrismWithAThinCornerCutByASlab) {
  const SliverCase cases[] = {
      {"triangle", {KROMathPoint(0, 0, 0), KROMathPoint(20, 0, 0), KROMathPoint(20, 0.4, 0)}, 4.0, {-5, -5, 25, 5}, false},
      {"spiral",
       {KROMathPoint(-0.41, 0, 0), KROMathPoint(20, 0, 0), KROMathPoint(20, 20, 0), KROMathPoint(0, 20, 0),
        KROMathPoint(0, 10, 0), KROMathPoint(10.2, 10, 0)},
       351.05,
       {-5, -5, 25, 25},
       false},
      {"triangle turned",
       {KROMathPoint(0, 0, 0), KROMathPoint(20, 0, 0), KROMathPoint(20, 0.4, 0)},
       4.0,
       {-5, -5, 25, 5},
       true},
  };
  for (const SliverCase& k : cases)
    for (bool prismTrimmed : {true, false}) {
      SCOPED_TRACE(std::string(k.name) + (prismTrimmed ? ", prism trimmed" : ", slab trimmed"));
      const size_t n = k.polygon.size();
      std::vector<KROMathPoint> points;
      for (double z : {0.0, 4.0})
        for (const KROMathPoint& p : k.polygon) points.push_back(Turned(KROMathPoint(p.GetX(), p.GetY(), z), k.turned));
      std::vector<std::vector<int>> faces(2);
      for (size_t i = 0; i < n; ++i) {
        faces[0].push_back(static_cast<int>((n + 2 - i) % n));
        faces[1].push_back(static_cast<int>(n + i));
        const int j = static_cast<int>((i + 1) % n);
        faces.push_back({static_cast<int>(i), j, static_cast<int>(n) + j, static_cast<int>(n + i)});
      }
      KROBody* prism = kro_test::BuildPolyhedron(f, points, faces).body;
      ASSERT_NEAR(CellVolume(prism->GetDomain(1)->GetCell(1)), 4.0 * k.area, 4.0 * k.area * 1e-9);
      const double x0 = k.slab[0], y0 = k.slab[1], x1 = k.slab[2], y1 = k.slab[3];
      KROBody* slab = kro_test::BuildCuboid(f, Turned(KROMathPoint(x0, y0, 1), k.turned),
                                            Turned(KROMathPoint(x1, y0, 1), k.turned),
                                            Turned(KROMathPoint(x0, y1, 1), k.turned),
                                            Turned(KROMathPoint(x0, y0, 2), k.turned))
                          .body;
      const double slabVolume = (x1 - x0) * (y1 - y0);
      KROTopologicalOperator op(f);
      KROListPtrKROCell cells1, cells2, cells12;
      KROBody* cut = CutByOne(op, prismTrimmed ? prism : slab, prismTrimmed ? slab : prism, cells1, cells2, cells12);
      const std::vector<double> ofPrism = {k.area, 2.0 * k.area}, ofSlab = {slabVolume - k.area};
      ExpectVolumes(Volumes(cells1), prismTrimmed ? ofPrism : ofSlab);
      ExpectVolumes(Volumes(cells12), {k.area});
      ExpectVolumes(Volumes(cells2), prismTrimmed ? ofSlab : ofPrism);
      EXPECT_EQ(Count(cut, 3), 4);
      // The slab's ring alone: one lump with the polygon's hole through it.
      for (const KROListPtrKROCell* list : {prismTrimmed ? &cells1 : &cells2, &cells12})
        for (int i = 1; i <= list->Size(); ++i) op.ToggleSelection((*list)[i]);
      KROBody* ring = f->CreateBody();
      op.BuildTrimmedBody(ring);
      EXPECT_NO_THROW(ring->Check());
      EXPECT_EQ(Count(ring, 3), 1);
      EXPECT_EQ(Count(ring, 2), static_cast<int>(n) + 6);
      EXPECT_NEAR(KROBodyChecker::ComputeVolume(ring), slabVolume - k.area, 1e-7 * slabVolume);
      op.RemoveBody(cut);
    }
}


// A skin of one face covering the cylinder of the axis system `axis` and
// radius r between the heights v0 and v1, closing on a seam at longitude 0
// (the cylinder skin fixture with a placement and a height range).
KROBody* CylinderSkin(KROGeoFactory* f, const KROMathAxis& axis, double r, double v0, double v1) {
  KROBody* body = f->CreateBody();
  KROShell* shell = body->CreateShell(3);
  body->AddDomain(shell);
  KROCylinder* cyl = f->CreateCylinder(axis, r, v0, v1, 0.0, 2.0 * KROPI);
  KROFace* face = body->CreateFace();
  face->SetSurface(cyl, 1);
  KROLoop* loop = body->CreateLoop(1);
  face->AddDomain(loop);
  std::vector<KROVertex*> vertices;
  std::vector<KROEdge*> edges;
  for (int i = 0; i < 4; ++i) vertices.push_back(kro_test::NewVertex(f, body));
  const double pr = KROPI * r, tr = 2.0 * KROPI * r;
  auto line = [&](double u0, double w0, double u1, double w1) {
    return f->CreatePLine(KROSurParam(u0, w0), KROSurParam(u1, w1), cyl);
  };
  for (int i = 0; i < 5; ++i) edges.push_back(body->CreateEdge());
  KROPLine* l[5] = {line(0, v0, pr, v0), line(pr, v0, tr, v0), line(0, v1, pr, v1), line(pr, v1, tr, v1),
                    line(0, v0, 0, v1)};
  KROPLine* seamRight = line(tr, v0, tr, v1);
  const int ends[5][2] = {{0, 1}, {1, 0}, {2, 3}, {3, 2}, {0, 2}};
  std::vector<kro_test::EdgeGeometry> geo;
  for (int e = 0; e < 5; ++e) {
    std::vector<KROCurve*> cs = {l[e]};
    if (e == 4) cs.push_back(seamRight);
    geo.push_back(kro_test::MakeEdgeGeometry(f, cs));
    kro_test::BindEdge(edges[e], geo[e], vertices[ends[e][0]], vertices[ends[e][1]]);
  }
  const int order[6] = {0, 1, 4, 3, 2, 4};
  const int16_t orient[6] = {1, 1, 1, -1, -1, -1};
  for (int k = 0; k < 6; ++k) {
    const int e = order[k];
    KROPCurve* pc = (e == 4) ? (orient[k] > 0 ? static_cast<KROPCurve*>(seamRight) : l[4]) : l[e];
    face->AddBoundingCell(edges[e], orient[k], loop, nullptr);
    edges[e]->SetGeometryOnFace(face, orient[k], pc, geo[e].start, geo[e].end);
  }
  loop->Done();
  shell->AddCell(face, 1);
  body->Completed(1, "KROTestCylinderSkin");
  return body;
}

// A skin of the whole sphere of the axis system `axis` and radius r: the
// sphere fixture's four faces (two per hemisphere, poles on the third
// direction) in a shell with no volume.
KROBody* SphereSkin(KROGeoFactory* f, const KROMathAxis& axis, double r) {
  KROBody* body = f->CreateBody();
  KROShell* shell = body->CreateShell(3);
  body->AddDomain(shell);
  KROSphere* s1 = f->CreateSphere(axis, r, 0.0, 2.0 * KROPI, -KROPI / 2.0, KROPI / 2.0);
  KROSphere* s2 = f->CreateSphere(axis, r, 0.0, 2.0 * KROPI, -KROPI / 2.0, KROPI / 2.0);
  std::vector<KROVertex*> vertices;
  std::vector<KROEdge*> edges;
  for (int i = 0; i < 4; ++i) vertices.push_back(kro_test::NewVertex(f, body));
  const int ends[6][2] = {{0, 2}, {1, 2}, {0, 3}, {1, 3}, {0, 1}, {1, 0}};
  for (int i = 0; i < 6; ++i) edges.push_back(body->CreateEdge());
  const double pr = KROPI * r, hr = KROPI * r / 2.0;
  struct FaceRow {
    KROSphere* surf;
    double c[4][2];
    int edge[3];
    int16_t orient[3];
  };
  const FaceRow rows[4] = {
      {s1, {{0, 0}, {pr, 0}, {pr, hr}, {0, hr}}, {4, 1, 0}, {1, 1, -1}},
      {s1, {{pr, 0}, {2 * pr, 0}, {2 * pr, hr}, {pr, hr}}, {5, 0, 1}, {1, 1, -1}},
      {s2, {{pr, 0}, {0, 0}, {0, -hr}, {pr, -hr}}, {4, 2, 3}, {-1, 1, -1}},
      {s2, {{2 * pr, 0}, {pr, 0}, {pr, -hr}, {2 * pr, -hr}}, {5, 3, 2}, {-1, 1, -1}},
  };
  std::vector<KROEdgeCurve*> curves(6, nullptr);
  for (const FaceRow& row : rows) {
    KROFace* face = body->CreateFace();
    face->SetSurface(row.surf, 1);
    KROLoop* loop = body->CreateLoop(1);
    face->AddDomain(loop);
    const int sideCorners[3][2] = {{0, 1}, {1, 2}, {3, 0}};
    for (int k = 0; k < 3; ++k) {
      const double* a = row.c[sideCorners[k][0]];
      const double* b = row.c[sideCorners[k][1]];
      const int16_t o = row.orient[k];
      KROPLine* pl = o > 0 ? f->CreatePLine(KROSurParam(a[0], a[1]), KROSurParam(b[0], b[1]), row.surf)
                           : f->CreatePLine(KROSurParam(b[0], b[1]), KROSurParam(a[0], a[1]), row.surf);
      const int e = row.edge[k];
      if (!curves[e]) {
        curves[e] = f->CreateEdgeCurve(pl, 1);
        edges[e]->SetGeometry(curves[e], 1);
      } else {
        curves[e]->AddCurve(pl, 0.0, 1);
      }
      face->AddBoundingCell(edges[e], o, loop, pl);
    }
    loop->Done();
    shell->AddCell(face, 1);
  }
  for (int e = 0; e < 6; ++e) {
    KROCrvLimits lim;
    curves[e]->GetLimits(lim);
    KROPointOnEdgeCurve* p0 = f->CreatePointOnEdgeCurve(curves[e], lim.GetLow(), curves[e]);
    KROPointOnEdgeCurve* p1 = f->CreatePointOnEdgeCurve(curves[e], lim.GetHigh(), curves[e]);
    static_cast<KROMacroPoint*>(vertices[ends[e][0]]->GetPoint())->AddPoint(p0);
    static_cast<KROMacroPoint*>(vertices[ends[e][1]]->GetPoint())->AddPoint(p1);
    edges[e]->AddBoundingCell(vertices[ends[e][0]], 1, nullptr, p0);
    edges[e]->AddBoundingCell(vertices[ends[e][1]], -1, nullptr, p1);
  }
  body->Completed(1, "KROTestSphereSkin");
  return body;
}

// The trapezoid rule on a smooth periodic integrand over one period, the
// step halved until two rounds agree to a part in 1e14 of the larger.
double PeriodicIntegral(const std::function<double(double)>& g, double a, double b) {
  double previous = 0.0;
  for (int n = 8;; n *= 2) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += g(a + (b - a) * i / n);
    const double value = sum * (b - a) / n;
    if (n > 8 && std::fabs(value - previous) <= 1e-14 * std::fabs(value)) return value;
    previous = value;
  }
}

// The cylinder of radius 2 about the z axis, z in [0, 20], with a seam (a
// disc swept along z), cut by the skin of a curved surface that crosses it
// once near z = 5 or z = 7: the cells below and above the skin (a skin
// owns no region: both are cells 1), the body of the cell below, and the
// cut's journal; each with the whole placement turned about (1,2,3). The
// skins' seams lie away from the cylinder or across it, a pole of the
// sphere inside it or away.
//  - Cylinder skin x^2 + (z-25)^2 = 400 (axis along y), y in [-30, 30]:
//    the cell below holds the integral over the disc of 25 - sqrt(400 - x^2),
//    that is 100 pi - 2 I with I the integral over [-2,2] of
//    sqrt((4 - x^2)(400 - x^2)); with x = 2 sin t, I is the integral over
//    one period of 2 cos^2 t sqrt(400 - 4 sin^2 t), a smooth periodic
//    integrand (trapezoid rule, error far below 1e-12).
//  - Sphere skin of radius 13 about (0,0,20): the cell below holds
//    2 pi (40 + (165^1.5 - 2197) / 3), closed form.
TEST_F(CutBodiesTest, DiscPrismCutByACurvedSkin) {
  const double I = PeriodicIntegral(
      [](double t) { return 2.0 * std::cos(t) * std::cos(t) * std::sqrt(400.0 - 4.0 * std::sin(t) * std::sin(t)); },
      -KROPI, KROPI);
  const double total = 80.0 * KROPI;
  const double belowCylinder = 100.0 * KROPI - 2.0 * I;
  const double belowSphere = 2.0 * KROPI * (40.0 + (std::pow(165.0, 1.5) - 2197.0) / 3.0);
  auto dir = [](double x, double y, double z, bool turned) {
    const KROMathPoint p = Turned(KROMathPoint(x, y, z), turned), o = Turned(KROMathPoint(0, 0, 0), turned);
    return KROMathDirection(p - o);
  };
  const struct {
    const char* name;
    std::function<KROBody*(KROGeoFactory*, bool)> skin;
    double below;
  } cases[] = {
      {"cylinder, seam away",
       [&](KROGeoFactory* g, bool t) {
         return CylinderSkin(g, KROMathAxis(Turned(KROMathPoint(0, 0, 25), t), dir(1, 0, 0, t), dir(0, 0, -1, t),
                                            dir(0, 1, 0, t)),
                             20.0, -30.0, 30.0);
       },
       belowCylinder},
      {"cylinder, seam across",
       [&](KROGeoFactory* g, bool t) {
         return CylinderSkin(g, KROMathAxis(Turned(KROMathPoint(0, 0, 25), t), dir(0, 0, -1, t), dir(-1, 0, 0, t),
                                            dir(0, 1, 0, t)),
                             20.0, -30.0, 30.0);
       },
       belowCylinder},
      {"sphere, poles on y",
       [&](KROGeoFactory* g, bool t) {
         return SphereSkin(g, KROMathAxis(Turned(KROMathPoint(0, 0, 20), t), dir(0, 0, 1, t), dir(1, 0, 0, t),
                                          dir(0, 1, 0, t)),
                           13.0);
       },
       belowSphere},
      {"sphere, pole inside",
       [&](KROGeoFactory* g, bool t) {
         return SphereSkin(g, KROMathAxis(Turned(KROMathPoint(0, 0, 20), t), dir(1, 0, 0, t), dir(0, 1, 0, t),
                                          dir(0, 0, 1, t)),
                           13.0);
       },
       belowSphere},
  };
  for (const auto& k : cases)
    for (bool turned : {false, true}) {
      SCOPED_TRACE(std::string(k.name) + (turned ? ", turned" : ""));
      KROBody* prism = kro_test::BuildSeamedCylinder(f, Turned(KROMathPoint(0, 0, 0), turned),
                                                     Turned(KROMathPoint(0, 0, 20), turned), 2.0)
                           .body;
      KROBody* skin = k.skin(f, turned);
      EXPECT_NO_THROW(skin->Check());
      KROPLXJournalList journal;
      KROTopologicalOperator op(f, &journal);
      KROListPtrKROCell cells1, cells2, cells12;
      KROBody* cut = nullptr;
      const std::string error = Catch([&] { cut = CutByOne(op, prism, skin, cells1, cells2, cells12); });
      EXPECT_EQ(error, "");
      if (!error.empty()) continue;
      ExpectVolumes(Volumes(cells1), {k.below, total - k.below});
      EXPECT_EQ(cells12.Size() + cells2.Size(), 0);
      KROTopCheckJournal checker(&journal, cut, prism, 1);
      checker.AddInputBody(skin, 0);
      EXPECT_EQ(Catch([&] { checker.Check(); }), "");
      // The cell below alone: a body of that volume.
      for (int i = 1; i <= cells1.Size(); ++i)
        if (CellVolume(cells1[i]) > total / 2) op.ToggleSelection(cells1[i]);
      KROBody* built = f->CreateBody();
      op.BuildTrimmedBody(built);
      EXPECT_NO_THROW(built->Check());
      EXPECT_EQ(Count(built, 3), 1);
      EXPECT_NEAR(KROBodyChecker::ComputeVolume(built), k.below, 1e-7 * k.below);
      op.RemoveBody(cut);
    }
}

// The same cylinder and the solids bounded by those surfaces, in both
// argument orders: the cylinder of radius 20 about y (y in [-30, 30], with
// a seam) and the sphere of radius 13 (pole inside the cylinder). The
// cells: the cylinder below the surface, the cylinder inside the solid,
// and the solid less the cylinder; as cells 1, 12 and 2 with the cylinder
// trimmed, 2, 12 and 1 with the solid trimmed.
TEST_F(CutBodiesTest, DiscPrismAndCurvedSolidsInBothOrders) {
  const double I = PeriodicIntegral(
      [](double t) { return 2.0 * std::cos(t) * std::cos(t) * std::sqrt(400.0 - 4.0 * std::sin(t) * std::sin(t)); },
      -KROPI, KROPI);
  const double total = 80.0 * KROPI;
  const double belowCylinder = 100.0 * KROPI - 2.0 * I;
  const double belowSphere = 2.0 * KROPI * (40.0 + (std::pow(165.0, 1.5) - 2197.0) / 3.0);
  const struct {
    const char* name;
    std::function<KROBody*(KROGeoFactory*, bool)> solid;
    double below, volume;
  } cases[] = {
      {"cylinder",
       [](KROGeoFactory* g, bool t) {
         return kro_test::BuildSeamedCylinder(g, Turned(KROMathPoint(0, -30, 25), t), Turned(KROMathPoint(0, 30, 25), t),
                                              20.0)
             .body;
       },
       belowCylinder, 400.0 * KROPI * 60.0},
      {"sphere",
       [](KROGeoFactory* g, bool t) { return kro_test::BuildSphere(g, Turned(KROMathPoint(0, 0, 20), t), 13.0).body; },
       belowSphere, 4.0 / 3.0 * KROPI * 13.0 * 13.0 * 13.0},
  };
  for (const auto& k : cases)
    for (bool turned : {false, true})
      for (bool prismTrimmed : {true, false}) {
        SCOPED_TRACE(std::string(k.name) + (turned ? ", turned" : "") +
                     (prismTrimmed ? ", cylinder trimmed" : ", solid trimmed"));
        KROBody* prism = kro_test::BuildSeamedCylinder(f, Turned(KROMathPoint(0, 0, 0), turned),
                                                       Turned(KROMathPoint(0, 0, 20), turned), 2.0)
                             .body;
        KROBody* solid = k.solid(f, turned);
        KROPLXJournalList journal;
        KROTopologicalOperator op(f, &journal);
        KROListPtrKROCell cells1, cells2, cells12;
        KROBody* cut = nullptr;
        const std::string error = Catch([&] {
          cut = CutByOne(op, prismTrimmed ? prism : solid, prismTrimmed ? solid : prism, cells1, cells2, cells12);
        });
        EXPECT_EQ(error, "");
        if (!error.empty()) continue;
        const std::vector<double> ofPrism = {k.below}, ofSolid = {k.volume - (total - k.below)};
        ExpectVolumes(Volumes(cells1), prismTrimmed ? ofPrism : ofSolid);
        ExpectVolumes(Volumes(cells12), {total - k.below});
        ExpectVolumes(Volumes(cells2), prismTrimmed ? ofSolid : ofPrism);
        KROTopCheckJournal checker(&journal, cut, prismTrimmed ? prism : solid, 1);
        checker.AddInputBody(prismTrimmed ? solid : prism, 1);
        EXPECT_EQ(Catch([&] { checker.Check(); }), "");
        // The union of the two: every cell kept, one lump.
        KROBody* both = f->CreateBody();
        op.BuildTrimmedBody(both);
        EXPECT_NO_THROW(both->Check());
        EXPECT_EQ(Count(both, 3), 1);
        EXPECT_NEAR(KROBodyChecker::ComputeVolume(both), k.volume + k.below, 1e-7 * k.volume);
        op.RemoveBody(cut);
      }
}

}  // namespace

namespace {

// Faces of the body's volumes.
std::vector<KROFace*> FacesOfBody(KROBody* body) {
  KROListPtrKROCell faces;
  body->GetAllCells(faces, 2);
  std::vector<KROFace*> out;
  for (int i = 1; i <= faces.Size(); ++i) out.push_back(static_cast<KROFace*>(faces[i]));
  return out;
}

double FaceArea(KROFace* face) {
  double a = 0.0;
  for (int32_t d = 1; d <= face->GetNbDomains(); ++d) a += static_cast<KROLoop*>(face->GetDomain(d))->CalcArea();
  return std::fabs(a);
}

// A ball of radius r about the origin (the sphere fixture: four faces on
// two sphere objects) split by the plane through o spanned by the unit
// vectors u and v, made in g: the side the normal u ^ v points into, or
// the other one, as a body of its own (null when the cut fails or leaves
// other than two cells).
KROBody* HalfOfABall(KROGeoFactory* g, double r, const KROMathPoint& o, const KROMathVector& u, const KROMathVector& v,
                     bool alongNormal, KROPLXJournalList* journal = nullptr) {
  KROBody* ball = kro_test::BuildSphere(g, KROMathPoint(0, 0, 0), r).body;
  KROBody* skin = kro_test::BuildRectangleSkin(g, -2 * r, -2 * r, 2 * r, 2 * r, o, u, v).body;
  KROTopologicalOperator op(g, journal);
  KROListPtrKROBody trimmed, tools;
  trimmed.Append(ball);
  tools.Append(skin);
  KROListPtrKROCell cells1, cells2, cells12;
  KROBody* cut = op.CutBodies(trimmed, tools, cells1, cells2, cells12);
  if (!cut || cells1.Size() != 2) return nullptr;
  // Both cells start selected: the one of the other side goes. A cell's
  // side: that of its vertices off the plane, else (all on it) its volume
  // against the other's (the larger holds the centre).
  const KROMathVector n = u ^ v;
  auto side = [&](KROCell* cell) {
    double sum = 0.0;
    for (int32_t s = 1; s <= cell->GetNbDomains(); ++s) {
      KRODomain* shell = cell->GetDomain(s);
      for (int32_t k = 1; k <= shell->GetNbCellUses(); ++k) {
        std::unique_ptr<KROBoundaryIterator> edges(shell->GetCell(k)->CreateBoundaryIterator());
        while (KROCell* e = edges->Next()) {
          std::unique_ptr<KROBoundaryIterator> ends(e->CreateBoundaryIterator());
          while (KROCell* vertex = ends->Next())
            sum += (static_cast<KROVertex*>(vertex)->GetPoint()->GetMathPoint() - o) * n;
        }
      }
    }
    return sum;
  };
  auto volume = [&](KROCell* cell) { return VolumeOfCell(g, cell); };
  double first = side(cells1[1]);
  if (std::fabs(first) <= r * 1e-9)
    first = (volume(cells1[1]) - volume(cells1[2])) * ((KROMathPoint(0, 0, 0) - o) * n >= 0 ? 1 : -1);
  op.ToggleSelection(cells1[(first > 0) == alongNormal ? 2 : 1]);
  KROBody* half = g->CreateBody();
  op.BuildTrimmedBody(half);
  op.RemoveBody(cut);
  return half;
}

}  // namespace

// Balls split by planes through the centre and off it, through the poles
// and oblique: a half ball's sphere part is one face where no seam of the
// sphere runs inside it, else the two faces either side of the seam (a
// merged face holds no seam inside it); the volume is the cap's
// pi h^2 (3 r - h) / 3.
TEST_F(CutBodiesTest, TheSpherePartOfAHalfBallIsOneFaceAwayFromTheSeam) {
  const double r = 10.0;
  const KROMathVector x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  const KROMathVector a = KROMathVector(2, -1, 0) * (1 / std::sqrt(5.0)),
                      b = KROMathVector(2, 4, -5) * (1 / std::sqrt(45.0));
  const struct {
    const char* name;
    KROMathPoint o;
    KROMathVector u, v;
    double d;            // signed distance of the centre to the plane along the normal
    int along, against;  // sphere faces of the half on each side
  } cases[] = {
      // The seam (longitude 0, on +x) inside the half x > 0.
      {"through the poles", KROMathPoint(0, 0, 0), y, z, 0.0, 2, 1},
      {"through the poles along the seam", KROMathPoint(0, 0, 0), z, x, 0.0, 1, 1},
      {"across the axis above the equator", KROMathPoint(0, 0, 3), x, y, -3.0, 2, 2},
      {"oblique off the centre", KROMathPoint(1, 2, 2), a, b, -3.0, 2, 2},
  };
  for (const auto& k : cases)
    for (bool alongNormal : {true, false}) {
      SCOPED_TRACE(std::string(k.name) + (alongNormal ? ", along the normal" : ", against it"));
      KROPLXJournalList journal;
      KROBody* half = nullptr;
      ASSERT_EQ(Catch([&] { half = HalfOfABall(f, r, k.o, k.u, k.v, alongNormal, &journal); }), "");
      ASSERT_NE(half, nullptr);
      KROBodyChecker checker(half);
      EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
      // The cap's height on its side of the plane.
      const double h = alongNormal ? r + k.d : r - k.d;
      int onSphere = 0;
      for (KROFace* face : FacesOfBody(half)) onSphere += face->GetSurface()->IsATypeOf(KROTypeSphere);
      EXPECT_EQ(onSphere, alongNormal ? k.along : k.against);
      EXPECT_NEAR(KROBodyChecker::ComputeVolume(half), KROPI * h * h * (3 * r - h) / 3, 1e-6 * r * r * r);
    }
}

namespace {

// The faces of a half of the ball split by an oblique plane, made in g:
// their surface kinds and areas in their parameters (to 1e-6), sorted.
std::vector<std::pair<int, long long>> FacesOfSplitBall(KROGeoFactory* g) {
  const double r = 10.0;
  std::vector<std::pair<int, long long>> out;
  KROBody* half = HalfOfABall(g, r, KROMathPoint(1, 2, 2), KROMathVector(2, -1, 0) * (1 / std::sqrt(5.0)),
                              KROMathVector(2, 4, -5) * (1 / std::sqrt(45.0)), true);
  if (!half) return out;
  const double unit = 1e-6;
  for (KROFace* face : FacesOfBody(half))
    out.push_back({face->GetSurface()->GetTypeCode(), std::llround(FaceArea(face) / unit)});
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

// The same split after different earlier work in the process (objects made
// and removed before it in its factory, memory held in between, another
// factory alive beside it): the same faces every time.
TEST_F(CutBodiesTest, TheSameSplitGivesTheSameFacesWhateverRanBefore) {
  const std::vector<std::pair<int, long long>> first = FacesOfSplitBall(f);
  // The plane's disc and the sphere's faces either side of its seam.
  EXPECT_EQ(first.size(), 3u);
  const int kVariants = 6;
  for (int variant = 0; variant < kVariants; ++variant) {
    SCOPED_TRACE(variant);
    std::vector<std::unique_ptr<char[]>> held;
    KROGeoFactory* g = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    KROGeoFactory* other = variant % 2 ? PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001) : nullptr;
    for (int k = 0; k < 3 * variant; ++k) {
      // Blocks of many sizes held across the split, bodies made and dropped
      // in the split's factory and in the other one.
      held.emplace_back(new char[static_cast<size_t>(16 + 48 * ((k * 7 + variant) % 11))]);
      KROBody* box = kro_test::BuildCuboid(g, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0), KROMathPoint(0, 1, 0),
                                           KROMathPoint(0, 0, 1 + k))
                         .body;
      if (k % 2) KROTopologicalOperator(g).RemoveBody(box);
      if (other) kro_test::BuildSphere(other, KROMathPoint(0, 0, 0), 1 + k);
    }
    EXPECT_EQ(FacesOfSplitBall(g), first);
    EXPECT_EQ(FacesOfSplitBall(f), first);
    if (other) PLXCloseRootContainer(other);
    PLXCloseRootContainer(g);
  }
}
