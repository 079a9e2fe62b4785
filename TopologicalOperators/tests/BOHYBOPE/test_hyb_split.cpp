// Split, trim and disconnection against closed forms: the square skin
// z = 0, [-10,10]^2, cut by the cylinder skin r = 5 about z, z in [-5,5],
// along their circle of intersection. Areas and boundary lengths of the
// kept pieces, the groups and sides of a disconnection,
// the journal through the checker, refused input leaving nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROCartesianPoint.h"
#include "KROCylinder.h"
#include "KRODomain.h"
#include "KRODynMassProperties1DOnEdge.h"
#include "KRODynMassProperties2D.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROHybAssembly.h"
#include "KROHybIntersect.h"
#include "KROHybTestShapes.h"
#include "KROHybSplit.h"
#include "KROLoop.h"
#include "KROMacroPoint.h"
#include "KROMathAxis.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROPLXJournalList.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidFixtures.h"
#include "KROSurParam.h"
#include "KROTopCheckJournal.h"
#include "KROVertex.h"
#include "KROVertexInVolume.h"
#include "KROWire.h"

using namespace kro_fixtures;
using kro_hyb_test::Square;
using kro_hyb_test::Tube;

namespace {

class HybSplitTest : public kro_hyb_test::CheckedJournalTest {
 protected:
  // The circle where the square meets the tube.
  static KROBody* Circle(KROGeoFactory* f, KROBody* square, KROBody* tube) {
    std::unique_ptr<KROHybOperator> op(CreateHybIntersect(f, square, tube, nullptr));
    op->SetFreezeMode(0);
    op->Run();
    return op->GetResult();
  }
};

std::vector<KROFace*> Faces(const KROBody* body) {
  std::vector<KROFace*> out;
  KROListPtrKROCell cells;
  body->GetAllCells(cells, 2);
  for (int i = 1; i <= cells.Size(); ++i) out.push_back(static_cast<KROFace*>(cells[i]));
  return out;
}

double Area(KROFace* face) {
  std::unique_ptr<KRODynMassProperties2D> mp(KRODynCreateMassProperties2D(face));
  return mp->GetArea();
}

double TotalArea(const KROBody* body) {
  double total = 0.0;
  for (KROFace* face : Faces(body)) total += Area(face);
  return total;
}

double Length(KROEdge* e) {
  std::unique_ptr<KRODynMassProperties1DOnEdge> mp(KRODynCreateMassProperties1DOnEdge(e));
  return mp->GetLength();
}

// Lengths of the loops of a face, sorted.
std::vector<double> LoopLengths(KROFace* face) {
  std::vector<double> out;
  for (int32_t i = 1; i <= face->GetNbDomains(); ++i) {
    KRODomain* loop = face->GetDomain(i);
    double l = 0.0;
    for (int32_t k = 1; k <= loop->GetNbCellUses(); ++k) l += Length(static_cast<KROEdge*>(loop->GetCell(k)));
    out.push_back(l);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The one face the split of the shell by the cutter with the mode keeps
// (null, and a failure, when it keeps another number of faces).
KROFace* OnlyFaceOfSplit(KROGeoFactory* f, KROBody* shell, KROBody* cutter, int mode, KROPLXJournalList* journal) {
  std::unique_ptr<KROHybOperator> op(CreateHybSplitShell(f, shell, cutter, static_cast<KROHybSelectionMode>(mode),
                                                         KROHybExtrapolationNone, 0, journal));
  KROBody* result = op ? op->GetResult() : nullptr;
  const std::vector<KROFace*> faces = result ? Faces(result) : std::vector<KROFace*>();
  EXPECT_EQ(faces.size(), 1u);
  return faces.size() == 1 ? faces[0] : nullptr;
}

constexpr double kDisc = 25.0 * KROPI;
constexpr double kCircle = 10.0 * KROPI;
constexpr double kRel = 1e-9;

// Modes 1 and 2 keep opposite sides: one the disc, the other the square
// with its hole; modes 3 and 4 keep what 1 and 2 keep.
class SplitShellModes : public HybSplitTest, public ::testing::WithParamInterface<int> {};

TEST_P(SplitShellModes, SquareByCylinder) {
  FactoryScope f;
  KROBody* square = Square(f);
  KROBody* tube = Tube(f);
  const int tubeFaces = CountCells(tube, 2);
  KROPLXJournalList journal;
  std::vector<double> areas;
  for (int mode : {GetParam(), GetParam() + 1}) {
    KROFace* face = OnlyFaceOfSplit(f, square, tube, mode, &journal);
    ASSERT_NE(face, nullptr);
    const double a = Area(face);
    areas.push_back(a);
    const std::vector<double> loops = LoopLengths(face);
    if (a < 200.0) {
      EXPECT_NEAR(a, kDisc, kRel * kDisc);
      ASSERT_EQ(loops.size(), 1u);
      EXPECT_NEAR(loops[0], kCircle, kRel * kCircle);
    } else {
      EXPECT_NEAR(a, 400.0 - kDisc, kRel * 400.0);
      ASSERT_EQ(loops.size(), 2u);
      EXPECT_NEAR(loops[0], kCircle, kRel * kCircle);
      EXPECT_NEAR(loops[1], 80.0, kRel * 80.0);
    }
  }
  EXPECT_NEAR(areas[0] + areas[1], 400.0, kRel * 400.0);
  EXPECT_GT(std::fabs(areas[0] - areas[1]), 1.0);
  // The inputs keep their one face each.
  EXPECT_EQ(Faces(square).size(), 1u);
  EXPECT_EQ(CountCells(tube, 2), tubeFaces);
}

INSTANTIATE_TEST_SUITE_P(Modes, SplitShellModes, ::testing::Values(1, 3));

// The sum of the y of the vertices of a face's loops: which side of the
// plane y = 0 the face lies on.
double SumOfY(KROFace* face) {
  double y = 0.0;
  for (int32_t i = 1; i <= face->GetNbDomains(); ++i) {
    KRODomain* loop = face->GetDomain(i);
    for (int32_t k = 1; k <= loop->GetNbCellUses(); ++k) {
      KROVertex *a = nullptr, *b = nullptr;
      static_cast<KROEdge*>(loop->GetCell(k))->GetVertices(&a, &b);
      y += VertexPoint(a).GetY() + VertexPoint(b).GetY();
    }
  }
  return y;
}

// The square split along y = 0 by a cutter meeting it from x = -5 to 5
// only: the cut is extended to x = -10 and x = 10 first, so each side kept
// is one 20 x 10 face with a boundary of 60, the two on opposite sides.
void ExpectHalvesOfSquare(KROGeoFactory* f, KROBody* square, KROBody* cutter, KROPLXJournalList* journal) {
  std::vector<double> ys;
  for (int mode : {1, 2}) {
    KROFace* face = OnlyFaceOfSplit(f, square, cutter, mode, journal);
    ASSERT_NE(face, nullptr);
    EXPECT_NEAR(Area(face), 200.0, kRel * 400.0);
    const std::vector<double> loops = LoopLengths(face);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_NEAR(loops[0], 60.0, kRel * 60.0);
    ys.push_back(SumOfY(face));
  }
  EXPECT_LT(ys[0] * ys[1], 0.0);
  EXPECT_EQ(Faces(square).size(), 1u);
}

// The vertical plate y = 0 over [x0, x1] x [z0, z1].
KROBody* Plate(KROGeoFactory* f, double x0, double x1, double z0, double z1) {
  return MakePlanarSkin(f, KROMathPoint(0, 0, 0), KROMathVector(0, 1, 0),
                        KROMathBox(KROMathPoint(x0, -1, z0), KROMathPoint(x1, 1, z1)));
}

// The square split by a segment lying on it from (-5,0,0) to (5,0,0). A
// segment off the square meets nothing: no operator, nothing left behind.
TEST_F(HybSplitTest, SquareSplitByLyingSegment) {
  FactoryScope f;
  KROBody* square = Square(f);
  KROBody* segment = MakePolyline(f, {KROMathPoint(-5, 0, 0), KROMathPoint(5, 0, 0)});
  KROPLXJournalList journal;
  ExpectHalvesOfSquare(f, square, segment, &journal);
  EXPECT_EQ(CountCells(segment, 1), 1);
  KROBody* lifted = MakePolyline(f, {KROMathPoint(-5, 0, 1), KROMathPoint(5, 0, 1)});
  const int before = f.Get()->GetNbObjects();
  EXPECT_EQ(CreateHybSplitShell(f, square, lifted, KROHybSelection1, KROHybExtrapolationNone, 0, nullptr), nullptr);
  EXPECT_EQ(f.Get()->GetNbObjects(), before);
}

// A segment along x through the tube's seam at (5,0,0) and its other side
// at (-5,0,0): one point each, met once though two faces' boundaries pass
// there; the split keeps the two outer pieces with mode 1 and the inner
// one with mode 2, one wire each.
TEST_F(HybSplitTest, SegmentThroughTheTubeSeam) {
  FactoryScope f;
  KROBody* tube = Tube(f);
  KROBody* segment = MakePolyline(f, {KROMathPoint(-10, 0, 0), KROMathPoint(10, 0, 0)});
  {
    std::unique_ptr<KROHybOperator> op(CreateHybIntersect(f, segment, tube, nullptr));
    op->Run();
    KROBody* points = op->GetResult();
    ASSERT_NE(points, nullptr);
    std::vector<double> xs;
    for (KROCell* v : CellsOf(points, 0)) xs.push_back(VertexPoint(v).GetX());
    std::sort(xs.begin(), xs.end());
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_NEAR(xs[0], -5.0, kRel * 5.0);
    EXPECT_NEAR(xs[1], 5.0, kRel * 5.0);
  }
  const struct {
    int mode;
    int wires;
  } cases[] = {{1, 2}, {2, 1}};
  for (const auto& c : cases) {
    std::unique_ptr<KROHybOperator> op(
        CreateHybSplitWire(f, segment, tube, static_cast<KROHybSelectionMode>(c.mode), 0, nullptr));
    ASSERT_NE(op, nullptr);
    KROBody* result = op->GetResult();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetNbDomains(), c.wires);
    EXPECT_EQ(CountCells(result, 1), c.wires);
    EXPECT_NEAR(kro_hyb_test::EdgesLength(result), 10.0, kRel * 10.0);
  }
}

// A skin of 50 faces (a 5 x 10 grid of 4 x 4 tiles over [-10,10] x
// [-20,20]) split by the tube: one side keeps the disc's area 25 pi in the
// pieces of the tiles it crosses, the other the rest of the 800.
TEST_F(HybSplitTest, FiftyFacesByCylinder) {
  FactoryScope f;
  KROListPtrKROBody tiles;
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 10; ++j) {
      const double x = -10.0 + 4.0 * i, y = -20.0 + 4.0 * j;
      tiles.Append(MakePlanarSkin(f, KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1),
                                  KROMathBox(KROMathPoint(x, y, -1), KROMathPoint(x + 4, y + 4, 1))));
    }
  std::unique_ptr<KROHybOperator> sew(CreateHybSkinAssembly(f, &tiles, nullptr));
  sew->SetFreezeMode(0);
  sew->Run();
  KROBody* skin = sew->GetResult();
  ASSERT_NE(skin, nullptr);
  ASSERT_EQ(Faces(skin).size(), 50u);
  KROBody* tube = Tube(f);
  std::vector<double> areas;
  for (int mode : {1, 2}) {
    std::unique_ptr<KROHybOperator> op(CreateHybSplitShell(f, skin, tube, static_cast<KROHybSelectionMode>(mode),
                                                           KROHybExtrapolationNone, 0, nullptr));
    ASSERT_NE(op, nullptr);
    KROBody* result = op->GetResult();
    ASSERT_NE(result, nullptr);
    areas.push_back(TotalArea(result));
  }
  std::sort(areas.begin(), areas.end());
  EXPECT_NEAR(areas[0], kDisc, kRel * 800.0);
  EXPECT_NEAR(areas[1], 800.0 - kDisc, kRel * 800.0);
}

// Mode 1 keeps what mode 3 keeps.
TEST_F(HybSplitTest, ModesOneAndThreeAgree) {
  FactoryScope f;
  KROBody* square = Square(f);
  KROBody* tube = Tube(f);
  std::vector<double> areas;
  for (KROHybSelectionMode mode : {KROHybSelection1, KROHybSelection3}) {
    std::unique_ptr<KROHybOperator> op(CreateHybSplitShell(f, square, tube, mode, KROHybExtrapolationNone, 0, nullptr));
    areas.push_back(Area(Faces(op->GetResult())[0]));
  }
  EXPECT_DOUBLE_EQ(areas[0], areas[1]);
}

// The trim keeps one side of each skin: the square with its hole or the
// disc, joined with the upper or lower half of the tube (area 50 pi).
TEST_F(HybSplitTest, TrimSquareAndCylinder) {
  FactoryScope f;
  KROBody* square = Square(f);
  KROBody* tube = Tube(f);
  KROPLXJournalList journal;
  std::vector<double> totals;
  for (KROHybSelectionMode mode : {KROHybSelection1, KROHybSelection2, KROHybSelection3, KROHybSelection4}) {
    std::unique_ptr<KROHybOperator> op(CreateHybTrimShell(f, square, tube, mode, KROHybExtrapolationNone, 0, &journal));
    ASSERT_NE(op, nullptr);
    KROBody* result = op->GetResult();
    ASSERT_NE(result, nullptr);
    const double total = TotalArea(result);
    totals.push_back(total);
    const double half = 50.0 * KROPI;
    const bool holed = std::fabs(total - (400.0 - kDisc + half)) < kRel * total;
    const bool disc = std::fabs(total - (kDisc + half)) < kRel * total;
    EXPECT_TRUE(holed || disc) << "mode " << mode << " total " << total;
  }
  // Modes 1 and 2 differ in the square's side only, 1 and 3 in the tube's.
  EXPECT_GT(std::fabs(totals[0] - totals[1]), 1.0);
  EXPECT_NEAR(totals[0], totals[2], kRel * totals[0]);
}

// The square split by the plate y = 0, [-5,5] x [-5,5]: their open
// intersection is extended on the square as a lying wire is.
TEST_F(HybSplitTest, SquareSplitByShortPlate) {
  FactoryScope f;
  KROBody* square = Square(f);
  KROBody* plate = Plate(f, -5, 5, -5, 5);
  const int plateFaces = CountCells(plate, 2);
  KROPLXJournalList journal;
  ExpectHalvesOfSquare(f, square, plate, &journal);
  EXPECT_EQ(CountCells(plate, 2), plateFaces);
}

// The trim of the square and a plate y = 0, [x0,x1] x [z0,z1]: their
// intersection is extended on the square to its border, then on the plate
// to the plate's border, so each keeps one side: a half square of 200
// joined with the plate's upper or lower part. The long plate reaches
// past the square (its extension is made on the plate), the short one
// stops inside it (its extension on the square leaves the plate).
struct PlateCase {
  const char* name;
  double x0, x1, z0, z1;
};

class TrimSquareAndPlate : public HybSplitTest, public ::testing::WithParamInterface<PlateCase> {};

TEST_P(TrimSquareAndPlate, EachKeepsOneSide) {
  const PlateCase& c = GetParam();
  FactoryScope f;
  KROBody* square = Square(f);
  KROBody* plate = Plate(f, c.x0, c.x1, c.z0, c.z1);
  const double upper = (c.x1 - c.x0) * c.z1, lower = -(c.x1 - c.x0) * c.z0;
  KROPLXJournalList journal;
  struct Kept {
    double square, plate, y;
  };
  std::vector<Kept> kept;
  for (KROHybSelectionMode mode : {KROHybSelection1, KROHybSelection2, KROHybSelection3, KROHybSelection4}) {
    std::unique_ptr<KROHybOperator> op(
        CreateHybTrimShell(f, square, plate, mode, KROHybExtrapolationNone, 0, &journal));
    ASSERT_NE(op, nullptr);
    KROBody* result = op->GetResult();
    ASSERT_NE(result, nullptr);
    Kept k{0.0, 0.0, 0.0};
    for (KROFace* face : Faces(result)) {
      // The square's faces have y off 0, the plate's y = 0 everywhere.
      const double y = SumOfY(face);
      (std::fabs(y) > 1.0 ? k.square : k.plate) += Area(face);
      k.y += y;
    }
    kept.push_back(k);
  }
  for (const Kept& k : kept) {
    EXPECT_NEAR(k.square, 200.0, kRel * 400.0);
    EXPECT_TRUE(std::fabs(k.plate - upper) < kRel * upper || std::fabs(k.plate - lower) < kRel * upper) << k.plate;
  }
  // Modes 1 and 2 differ in the square's side only, 1 and 3 in the plate's.
  EXPECT_LT(kept[0].y * kept[1].y, 0.0);
  EXPECT_NEAR(kept[0].plate, kept[1].plate, kRel * upper);
  EXPECT_NEAR(std::fabs(kept[0].plate - kept[2].plate), std::fabs(upper - lower), kRel * upper);
  EXPECT_NEAR(kept[2].plate, kept[3].plate, kRel * upper);
  EXPECT_EQ(Faces(square).size(), 1u);
  EXPECT_EQ(Faces(plate).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Plates, TrimSquareAndPlate,
                         ::testing::Values(PlateCase{"Long", -20, 20, -5, 10}, PlateCase{"Short", -5, 5, -5, 10}),
                         [](const ::testing::TestParamInfo<PlateCase>& info) { return info.param.name; });

// Disconnection keeps both pieces, each its own group with the side of
// the cut it lies on; the cut's edge is found in the result.
TEST_F(HybSplitTest, DisconnectSquareAlongCircle) {
  FactoryScope f;
  KROBody* square = Square(f);
  KROBody* tube = Tube(f);
  KROBody* circle = Circle(f, square, tube);
  ASSERT_NE(circle, nullptr);
  std::unique_ptr<KROHybOperator> op(CreateHybDisconnect(f, square, tube, circle, nullptr));
  ASSERT_NE(op, nullptr);
  KROHybDisconnect* queries = dynamic_cast<KROHybDisconnect*>(op.get());
  ASSERT_NE(queries, nullptr);
  EXPECT_EQ(queries->GetQueryMode(), 1);
  op->Run();
  KROBody* result = op->GetResult();
  ASSERT_NE(result, nullptr);
  const std::vector<KROFace*> faces = Faces(result);
  ASSERT_EQ(faces.size(), 2u);
  std::vector<double> areas{Area(faces[0]), Area(faces[1])};
  std::sort(areas.begin(), areas.end());
  EXPECT_NEAR(areas[0], kDisc, kRel * kDisc);
  EXPECT_NEAR(areas[1], 400.0 - kDisc, kRel * 400.0);
  const int p0 = queries->GetCorrespondingPackNumber(faces[0]), p1 = queries->GetCorrespondingPackNumber(faces[1]);
  EXPECT_TRUE((p0 == 1 && p1 == 2) || (p0 == 2 && p1 == 1));
  EXPECT_EQ(queries->GetCorrespondingSide(faces[0]), -queries->GetCorrespondingSide(faces[1]));
  EXPECT_EQ(std::abs(queries->GetCorrespondingSide(faces[0])), 1);
  // A face of the input was never stored.
  EXPECT_EQ(queries->GetCorrespondingPackNumber(Faces(square)[0]), 0);
  // The circle's edge has its image in the result.
  KROListPtrKROCell edges;
  circle->GetAllCells(edges, 1);
  ASSERT_GE(edges.Size(), 1);
  KROCell* image = queries->GetCorrespondingCell(edges[1]);
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(result->HoldsCell(image));
  f.Get()->Remove(result, 0);
}


// The edges of a disconnection's result as (length, side), shortest first.
std::vector<std::pair<double, int>> EdgesWithSides(KROHybOperator* op, KROBody* result) {
  KROHybDisconnect* queries = dynamic_cast<KROHybDisconnect*>(op);
  std::vector<std::pair<double, int>> pieces;
  for (KROCell* e : CellsOf(result, 1))
    pieces.emplace_back(Length(static_cast<KROEdge*>(e)), queries->GetCorrespondingSide(e));
  std::sort(pieces.begin(), pieces.end());
  return pieces;
}

// A wire split at the points where it crosses the tube keeps the pieces of
// one side: from the wire's start (a closed wire's first cut) the pieces
// lie on the sides -1, +1, ... in turn, so the two modes share the wire.
// The segment y in [-10, 20] on x = 0 crosses at y = -5 and 5; the closed rectangle
// [-8, 8] x [-1, 1] at x = +-sqrt(24) on both long sides.
TEST_F(HybSplitTest, WireSplitKeepsTheSideAsked) {
  const double chord = 2.0 * std::sqrt(24.0);
  struct Case {
    const char* name;
    std::vector<KROMathPoint> points;
    double side1, side2;  // kept lengths, modes 1 and 2
    int pieces1, pieces2;
  } cases[] = {
      {"segment", {KROMathPoint(0, -10, 0), KROMathPoint(0, 20, 0)}, 20.0, 10.0, 2, 1},
      {"closed rectangle",
       {KROMathPoint(-8, -1, 0), KROMathPoint(8, -1, 0), KROMathPoint(8, 1, 0), KROMathPoint(-8, 1, 0),
        KROMathPoint(-8, -1, 0)},
       2.0 * chord, 36.0 - 2.0 * chord, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FactoryScope f;
    KROBody* tube = Tube(f);
    KROBody* wire = MakePolyline(f, c.points);
    const int edges = CountCells(wire, 1);
    KROPLXJournalList journal;
    for (KROHybSelectionMode mode : {KROHybSelection1, KROHybSelection2}) {
      std::unique_ptr<KROHybOperator> op(CreateHybSplitWire(f, wire, tube, mode, 0, &journal));
      ASSERT_NE(op, nullptr);
      KROBody* result = op->GetResult();
      ASSERT_NE(result, nullptr);
      const double expected = mode == KROHybSelection1 ? c.side1 : c.side2;
      EXPECT_NEAR(kro_hyb_test::EdgesLength(result), expected, kRel * 40.0);
      int pieces = 0;
      for (int32_t i = 1; i <= result->GetNbDomains(); ++i) pieces += result->GetDomain(i)->GetLowDimension() == 1;
      EXPECT_EQ(pieces, mode == KROHybSelection1 ? c.pieces1 : c.pieces2);
    }
    EXPECT_EQ(CountCells(wire, 1), edges);
  }
}

// The disconnection of a wire keeps every piece, sides alternating.
TEST_F(HybSplitTest, DisconnectWireGivesAlternateSides) {
  FactoryScope f;
  KROBody* tube = Tube(f);
  KROBody* wire = MakePolyline(f, {KROMathPoint(0, -10, 0), KROMathPoint(0, 20, 0)});
  std::unique_ptr<KROHybOperator> cutter(CreateHybIntersect(f, wire, tube, nullptr));
  cutter->SetFreezeMode(0);
  cutter->Run();
  KROBody* points = cutter->GetResult();
  ASSERT_NE(points, nullptr);
  std::unique_ptr<KROHybOperator> op(CreateHybDisconnect(f, wire, tube, points, nullptr));
  op->Run();
  KROBody* result = op->GetResult();
  ASSERT_NE(result, nullptr);
  const std::vector<std::pair<double, int>> pieces = EdgesWithSides(op.get(), result);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_NEAR(pieces[0].first, 5.0, kRel * 5.0);
  EXPECT_EQ(pieces[0].second, -1);
  EXPECT_NEAR(pieces[1].first, 10.0, kRel * 10.0);
  EXPECT_EQ(pieces[1].second, 1);
  EXPECT_NEAR(pieces[2].first, 15.0, kRel * 15.0);
  EXPECT_EQ(pieces[2].second, -1);
  f.Get()->Remove(result, 0);
}

// A body of points: one vertex domain holding a vertex at each point.
KROBody* Points(KROGeoFactory* f, const std::vector<KROMathPoint>& points) {
  KROBody* body = f->CreateBody();
  KROVertexInVolume* domain = body->CreateVertexInVolume();
  body->AddDomain(domain);
  for (const KROMathPoint& p : points) {
    KROVertex* v = body->CreateVertex();
    v->SetPoint(f->CreateMacroPoint(f->CreateCartesianPoint(p)));
    domain->AddCell(v, 1);
  }
  return body;
}

// A wire cut by the points lying on it (the point off it ignored): the
// disconnection gives the pieces 5, 10, 15 on the sides -1, +1, -1; the
// split by the same points keeps 5 + 15 or 10; the domain form agrees.
TEST_F(HybSplitTest, WireCutByPointsLaidOnIt) {
  FactoryScope f;
  KROBody* wire = MakePolyline(f, {KROMathPoint(0, -10, 0), KROMathPoint(0, 20, 0)});
  KROBody* points = Points(f, {KROMathPoint(0, -5, 0), KROMathPoint(0, 5, 0), KROMathPoint(7, 7, 7)});
  const int before = f.Get()->GetNbObjects();
  {
    std::unique_ptr<KROHybOperator> op(CreateHybDisconnectWire(f, wire, points, nullptr));
    ASSERT_NE(op, nullptr);
    op->Run();
    KROBody* result = op->GetResult();
    ASSERT_NE(result, nullptr);
    const std::vector<std::pair<double, int>> pieces = EdgesWithSides(op.get(), result);
    ASSERT_EQ(pieces.size(), 3u);
    const std::pair<double, int> expected[] = {{5.0, -1}, {10.0, 1}, {15.0, -1}};
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(pieces[i].first, expected[i].first, kRel * 20.0);
      EXPECT_EQ(pieces[i].second, expected[i].second);
    }
    op.reset();
    f.Get()->Remove(result, 0);
  }
  EXPECT_EQ(f.Get()->GetNbObjects(), before);
  for (KROHybSelectionMode mode : {KROHybSelection1, KROHybSelection2}) {
    std::unique_ptr<KROHybOperator> body(CreateHybSplitWire(f, wire, points, mode, 0, nullptr));
    std::unique_ptr<KROHybOperator> domain(
        CreateHybSplitWire(f, wire, static_cast<KROWire*>(wire->GetDomain(1)), points, points->GetDomain(1), mode, 0,
                           nullptr));
    const double a = kro_hyb_test::EdgesLength(body->GetResult()), b = kro_hyb_test::EdgesLength(domain->GetResult());
    EXPECT_NEAR(a, mode == KROHybSelection1 ? 20.0 : 10.0, kRel * 20.0);
    EXPECT_DOUBLE_EQ(a, b);
  }
  EXPECT_EQ(CountCells(wire, 1), 1);
}

// The square disconnected along a closed square wire lying on it: the
// inner face (36) and the outer one (364), two groups on opposite sides.
// The input keeps its one face and no cut: a second disconnection along
// another wire gives its own two faces only, and so does one after an
// operator deleted unrun.
TEST_F(HybSplitTest, DisconnectShellAlongLyingWire) {
  FactoryScope f;
  KROBody* square = Square(f);
  auto ring = [&](double x, double half) {
    return MakePolyline(f, {KROMathPoint(x - half, -half, 0), KROMathPoint(x + half, -half, 0),
                            KROMathPoint(x + half, half, 0), KROMathPoint(x - half, half, 0),
                            KROMathPoint(x - half, -half, 0)});
  };
  // An operator deleted unrun leaves no cut on the square either.
  delete CreateHybDisconnectShell(f, square, ring(-5.0, 2.0), nullptr);
  const struct {
    double x, half;
  } rings[] = {{0.0, 3.0}, {4.0, 1.0}};
  for (const auto& r : rings) {
    KROBody* wire = ring(r.x, r.half);
    KROPLXJournalList journal;
    std::unique_ptr<KROHybOperator> op(CreateHybDisconnectShell(f, square, wire, &journal));
    ASSERT_NE(op, nullptr);
    op->Run();
    KROBody* result = op->GetResult();
    ASSERT_NE(result, nullptr);
    KROHybDisconnect* queries = dynamic_cast<KROHybDisconnect*>(op.get());
    std::vector<std::pair<double, int>> pieces;
    for (KROFace* face : Faces(result)) pieces.emplace_back(Area(face), queries->GetCorrespondingSide(face));
    std::sort(pieces.begin(), pieces.end());
    ASSERT_EQ(pieces.size(), 2u);
    const double inner = 4.0 * r.half * r.half;
    EXPECT_NEAR(pieces[0].first, inner, kRel * 400.0);
    EXPECT_NEAR(pieces[1].first, 400.0 - inner, kRel * 400.0);
    EXPECT_EQ(pieces[0].second, -pieces[1].second);
    EXPECT_EQ(Faces(square).size(), 1u);
    op.reset();
    f.Get()->Remove(result, 0);
  }
}

TEST_F(HybSplitTest, DisconnectionCompositionsRefuseBadInput) {
  FactoryScope f;
  KROBody* square = Square(f);
  KROBody* wire = MakePolyline(f, {KROMathPoint(-5, 0, 0), KROMathPoint(5, 0, 0)});
  KROBody* points = Points(f, {KROMathPoint(0, 0, 0)});
  const int before = f.Get()->GetNbObjects();
  auto number = [](auto call) { return CatchError(call).number; };
  EXPECT_EQ(number([&] { delete CreateHybDisconnectShell(f, nullptr, wire, nullptr); }), 0x20002);
  EXPECT_EQ(number([&] { delete CreateHybDisconnectWire(f, wire, nullptr, nullptr); }), 0x20002);
  EXPECT_EQ(number([&] { delete CreateHybDisconnectShell(f, wire, square, nullptr); }), 0x20002);
  EXPECT_EQ(number([&] { delete CreateHybDisconnectWire(f, wire, square, nullptr); }), 0x20002);
  EXPECT_EQ(number([&] { delete CreateHybDisconnectShell(f, square, points, nullptr); }), 0x20002);
  EXPECT_EQ(f.Get()->GetNbObjects(), before);
  // Points lying nowhere on the wire: nothing to disconnect.
  KROBody* off = Points(f, {KROMathPoint(0, 3, 0)});
  const int withOff = f.Get()->GetNbObjects();
  EXPECT_EQ(CreateHybDisconnectWire(f, wire, off, nullptr), nullptr);
  EXPECT_EQ(f.Get()->GetNbObjects(), withOff);
}

TEST_F(HybSplitTest, QueriesRefusedWithQueryModeOff) {
  FactoryScope f;
  KROBody* square = Square(f);
  KROBody* tube = Tube(f);
  KROBody* circle = Circle(f, square, tube);
  std::unique_ptr<KROHybOperator> op(CreateHybDisconnect(f, square, tube, circle, nullptr));
  KROHybDisconnect* queries = dynamic_cast<KROHybDisconnect*>(op.get());
  queries->SetQueryMode(0);
  op->Run();
  KROBody* result = op->GetResult();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(Faces(result).size(), 2u);
  EXPECT_EQ(CatchError([&] { queries->GetCorrespondingSide(Faces(result)[0]); }).number, 0x20009);
  EXPECT_EQ(CatchError([&] { queries->GetCorrespondingPackNumber(Faces(result)[0]); }).number, 0x20009);
  EXPECT_EQ(CatchError([&] { queries->GetCorrespondingCell(Faces(result)[0]); }).number, 0x20009);
  queries->SetQueryMode(7);
  EXPECT_EQ(queries->GetQueryMode(), 1);
}

// A planar skin of several domains cut by a plane that misses one of them:
// the domain missed lies on one side of the plane and goes with the pieces
// on that side only. Both sides add up to the skin, and each lies wholly
// on its side of the plane (its vertices on one side, within the
// resolution), so the domain missed is in its side's result, once. The case of the shapes drawn by the
// invariant harness, the same with the plane turned over, and with the
// shell the plane cuts facing the other way (its pieces' sides swap, the
// domain missed still goes to its side).
using Polygon = std::vector<std::pair<double, double>>;

// One face per polygon on the plane (o, u, v), each in a shell of its own;
// the first used with `firstUse` (-1: that shell faces the other way).
KROBody* PolygonsOnPlane(KROGeoFactory* f, const KROMathPoint& o, const KROMathVector& u, const KROMathVector& v,
                         const std::vector<Polygon>& polygons, int16_t firstUse = 1) {
  KROBody* body = f->CreateBody();
  KROPlane* plane = f->CreatePlane(o, u, v);
  for (const Polygon& p : polygons) {
    KRODomain* shell = body->CreateShell(3);
    body->AddDomain(shell);
    KROFace* face = body->CreateFace();
    face->SetSurface(plane, 1);
    KROLoop* loop = body->CreateLoop(1);
    face->AddDomain(loop);
    std::vector<KROVertex*> corners;
    for (size_t i = 0; i < p.size(); ++i) corners.push_back(kro_test::NewVertex(f, body));
    for (size_t i = 0; i < p.size(); ++i) {
      const size_t j = (i + 1) % p.size();
      KROPLine* line =
          f->CreatePLine(KROSurParam(p[i].first, p[i].second), KROSurParam(p[j].first, p[j].second), plane);
      KROEdge* e = body->CreateEdge();
      kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {line}), corners[i], corners[j]);
      face->AddBoundingCell(e, 1, loop, line);
    }
    loop->Done();
    shell->AddCell(face, &p == &polygons.front() ? firstUse : int16_t(1));
  }
  body->Completed(1, "polygons");
  return body;
}

double ShoelaceArea(const Polygon& p) {
  double twice = 0.0;
  for (size_t i = 0; i < p.size(); ++i) {
    const size_t j = (i + 1) % p.size();
    twice += p[i].first * p[j].second - p[j].first * p[i].second;
  }
  return std::fabs(twice) / 2.0;
}

// -1 or +1 when every vertex of the body lies on that side of the plane
// (or on it), 0 when they lie on both.
int SideOfPlane(const KROBody* body, const KROMathPoint& origin, const KROMathVector& normal, double resolution) {
  bool below = false, above = false;
  for (KROCell* v : CellsOf(body, 0)) {
    const double d = (VertexPoint(v) - origin) * normal;
    below = below || d < -resolution;
    above = above || d > resolution;
  }
  return below == above ? 0 : above ? 1 : -1;
}

TEST_F(HybSplitTest, DomainTheCutMissesGoesToItsSideOnly) {
  const KROMathPoint o(-0.37592612268489178, -1.3717160925595804, -1.1485251062921613);
  const KROMathVector u(0.49257285299201831, -0.53828654972044887, -0.68382715278450168);
  const KROMathVector v(0.67000257775124972, 0.73602573994635756, -0.096760818222550657);
  const std::vector<Polygon> polygons{
      {{0.64117506470873642, 1.7378214861655965},
       {-0.95797779728860677, 1.9208978182437648},
       {-2.8466652093900726, -0.70110576063138019},
       {-1.3955014759379287, -3.340497729756565},
       {0.77916035399211703, -1.6601777606183392},
       {3.2903177273104935, -0.4855896902728441}},
      {{11.889643177782624, 1.2716831947070057},
       {12.106748682592912, -1.813954569198136},
       {16.334825911821703, -1.7337449974455581},
       {15.368558297194312, 2.5190468197809532}}};
  const KROMathPoint origin(-0.32009969089586432, -1.9090445317214044, -1.9101816927594737);
  const KROMathBox box(KROMathPoint(-58.320099690895866, -59.909044531721406, -59.910181692759473),
                       KROMathPoint(57.679900309104134, 56.090955468278594, 56.089818307240527));
  const double whole = ShoelaceArea(polygons[0]) + ShoelaceArea(polygons[1]);
  for (auto [turn, firstUse] : {std::pair<int, int16_t>{1, 1}, {-1, 1}, {1, -1}}) {
    SCOPED_TRACE(testing::Message() << "turn " << turn << ", first use " << firstUse);
    FactoryScope f;
    const double resolution = f.Get()->GetResolution(0);
    const KROMathVector normal =
        KROMathVector(-0.05978493876338286, 0.57542900023618682, 0.81566367259075667) * static_cast<double>(turn);
    KROBody* skin = PolygonsOnPlane(f, o, u, v, polygons, firstUse);
    KROBody* plane = MakePlanarSkin(f, origin, normal, box);
    // The plane misses the second polygon, on its negative side (positive
    // once turned over).
    KROBody* missed = PolygonsOnPlane(f, o, u, v, {polygons[1]});
    EXPECT_EQ(SideOfPlane(missed, origin, normal, resolution), -turn);
    double total = 0.0;
    std::vector<int> sides;
    for (KROHybSelectionMode mode : {KROHybSelection1, KROHybSelection2}) {
      std::unique_ptr<KROHybOperator> op(
          CreateHybSplitShell(f, skin, plane, mode, KROHybExtrapolationNone, 0, nullptr));
      ASSERT_NE(op, nullptr);
      KROBody* result = op->GetResult();
      ASSERT_NE(result, nullptr);
      total += TotalArea(result);
      sides.push_back(SideOfPlane(result, origin, normal, resolution));
    }
    EXPECT_NEAR(total, whole, kRel * whole);
    EXPECT_NE(sides[0], 0);
    EXPECT_EQ(sides[0], -sides[1]);
    EXPECT_EQ(Faces(skin).size(), 2u);
  }
}

TEST_F(HybSplitTest, NothingMetAnswersNull) {
  FactoryScope f;
  KROBody* square = Square(f, 100.0);
  KROBody* tube = Tube(f);
  const int before = f.Get()->GetNbObjects();
  EXPECT_EQ(CreateHybSplitShell(f, square, tube, KROHybSelection1, KROHybExtrapolationNone, 0, nullptr), nullptr);
  EXPECT_EQ(CreateHybTrimShell(f, square, tube, KROHybSelection1, KROHybExtrapolationNone, 0, nullptr), nullptr);
  KROBody* a = MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0)});
  KROBody* b = MakePolyline(f, {KROMathPoint(0, 5, 0), KROMathPoint(1, 5, 0)});
  const int withWires = f.Get()->GetNbObjects();
  EXPECT_EQ(CatchError([&] { delete CreateHybTrimWire(f, a, b, KROHybSelection1, 0, nullptr); }).number, 0x20002);
  EXPECT_EQ(f.Get()->GetNbObjects(), withWires);
  EXPECT_GT(withWires, before);
}

// Bad input: the input errors, nothing made left in the factory, the
// inputs unchanged.
TEST_F(HybSplitTest, BadInputLeavesNothing) {
  FactoryScope f;
  KROBody* square = Square(f);
  KROBody* tube = Tube(f);
  KROBody* segment = MakePolyline(f, {KROMathPoint(-10, 0, 0), KROMathPoint(20, 0, 0)});
  KROBody* circle = Circle(f, square, tube);
  const int before = f.Get()->GetNbObjects();
  auto number = [](auto call) { return CatchError(call).number; };
  EXPECT_EQ(number([&] { CreateHybSplitShell(f, nullptr, tube, KROHybSelection1, KROHybExtrapolationNone, 0, nullptr); }),
            0x20002);
  EXPECT_EQ(CreateHybTrimShell(f, square, nullptr, KROHybSelection1, KROHybExtrapolationNone, 0, nullptr), nullptr);
  for (int mode : {0, 5})
    EXPECT_EQ(number([&] {
                delete CreateHybSplitShell(f, square, tube, static_cast<KROHybSelectionMode>(mode),
                                           KROHybExtrapolationNone, 0, nullptr);
              }),
              0x20002);
  // A wire where a shell is expected and the reverse.
  EXPECT_EQ(number([&] { delete CreateHybSplitShell(f, segment, tube, KROHybSelection1, KROHybExtrapolationNone, 0, nullptr); }),
            0x20002);
  EXPECT_EQ(number([&] { delete CreateHybSplitWire(f, square, tube, KROHybSelection1, 0, nullptr); }), 0x20002);
  EXPECT_EQ(number([&] { delete CreateHybSplit(f, square, -1, square, circle, nullptr); }), 0x20002);
  EXPECT_EQ(number([&] { delete CreateHybDisconnect(f, square, tube, tube, nullptr); }), 0x20002);
  EXPECT_EQ(number([&] { delete CreateHybTrim(f, square, -1, segment, 1, circle, nullptr); }), 0x20002);
  EXPECT_EQ(CreateHybSplit(f, nullptr, -1, tube, circle, nullptr), nullptr);
  EXPECT_EQ(CreateHybDisconnect(f, square, tube, nullptr, nullptr), nullptr);
  EXPECT_EQ(f.Get()->GetNbObjects(), before);
  // A run twice; the result never taken goes with the operator.
  std::unique_ptr<KROHybOperator> op(CreateHybSplit(f, square, -1, tube, circle, nullptr));
  op->Run();
  EXPECT_EQ(number([&] { op->Run(); }), 0x20008);
  op.reset();
  EXPECT_EQ(f.Get()->GetNbObjects(), before);
  EXPECT_EQ(Faces(square).size(), 1u);
  // A body of another factory.
  FactoryScope g;
  KROBody* foreign = Square(g);
  const int held = f.Get()->GetNbObjects();
  EXPECT_EQ(number([&] { delete CreateHybSplitShell(f, foreign, tube, KROHybSelection1, KROHybExtrapolationNone, 0, nullptr); }),
            0x20002);
  EXPECT_EQ(f.Get()->GetNbObjects(), held);
}

}  // namespace
