// The cut of a face along its cutting marks, its pieces sorted by sided
// edges: areas against the polygons and bands they must be, the sides from
// the face's normal, the untouched pieces, the journal, and refused input
// leaving the face, its marks and the lists as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "RibbonTestSupport.h"
#include "KROEdgeCurve.h"
#include "KROLoop.h"
#include "KROMathConstants.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROPLine.h"
#include "KROShell.h"
#include "KROSolidFixtures.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopRibObject.h"
#include "KROTopTools.h"
#include "KROTopologicalOperator.h"
#include "KROTopologicalUtilities.h"
#include "KROWire.h"

namespace {

using ribbon_test::Raised;

KROVertex* Start(const KROEdge* e) {
  KROVertex* v = nullptr;
  e->GetVertices(&v, nullptr);
  return v;
}
KROVertex* End(const KROEdge* e) {
  KROVertex* v = nullptr;
  e->GetVertices(nullptr, &v);
  return v;
}
KROMathPoint At(KROVertex* v) { return v->GetPoint()->GetMathPoint(); }

// The points of the face's first loop in the loop's order: the vertex each
// edge use leaves.
std::vector<KROMathPoint> LoopPoints(const KROFace* face) {
  std::vector<KROMathPoint> points;
  const KRODomain* loop = face->GetDomain(1);
  for (int32_t r = 1; loop && r <= loop->GetNbCellUses(); ++r) {
    int16_t o = 1;
    const KROEdge* e = static_cast<const KROEdge*>(loop->GetCell(r, &o));
    points.push_back(At(o == -1 ? End(e) : Start(e)));
  }
  return points;
}

// Area of a planar polygon in space: half the norm of the sum of the
// cross products of consecutive corners.
double PolygonArea(const std::vector<KROMathPoint>& p) {
  KROMathVector sum(0, 0, 0);
  const KROMathPoint o(0, 0, 0);
  for (size_t i = 0; i < p.size(); ++i) sum += (p[i] - o) ^ (p[(i + 1) % p.size()] - o);
  return 0.5 * sum.Norm();
}

double PieceArea(const KROCell* piece) { return PolygonArea(LoopPoints(static_cast<const KROFace*>(piece))); }

std::vector<double> Areas(const KROListPtrKROCell& pieces, const std::function<double(const KROCell*)>& area) {
  std::vector<double> out;
  for (int32_t i = 1; i <= pieces.Size(); ++i) out.push_back(area(pieces[i]));
  std::sort(out.begin(), out.end());
  return out;
}

void ExpectAreas(const KROListPtrKROCell& pieces, std::vector<double> expected) {
  const std::vector<double> areas = Areas(pieces, PieceArea);
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(areas.size(), expected.size());
  for (size_t i = 0; i < areas.size(); ++i) EXPECT_NEAR(areas[i], expected[i], 1e-9);
}

std::vector<KROCell*> Cells(const KRODomain* domain) {
  std::vector<KROCell*> out;
  for (int32_t i = 1; i <= domain->GetNbCellUses(); ++i) out.push_back(domain->GetCell(i));
  return out;
}

// The straight boundary edge of the face through the point.
KROEdge* EdgeThrough(KROFace* face, const KROMathPoint& p, double tolerance) {
  KROListPtrKROCell edges;
  KROTopTools::GetAllEdges(face, edges);
  for (int32_t i = 1; i <= edges.Size(); ++i) {
    KROEdge* e = static_cast<KROEdge*>(edges[i]);
    const KROMathPoint a = At(Start(e)), b = At(End(e));
    if (a.DistanceTo(p) + p.DistanceTo(b) <= a.DistanceTo(b) + tolerance) return e;
  }
  return nullptr;
}

class SplitFaceSort : public ::testing::Test {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    r = f->GetResolution();
    tracks = f->CreateBody();
    tracksWire = tracks->CreateWire();
    tracks->AddDomain(tracksWire);
    trace = KROTopRibObject::_TraceOption;
  }
  void TearDown() override {
    KROTopRibObject::_TraceOption = trace;
    PLXCloseRootContainer(f);
  }

  // The square [0, a]^2 of the plane z = 0 as a skin of one face: corners
  // V0..V3 counter-clockwise from the origin, edges Ek from Vk to Vk+1.
  kro_test::Solid Square(double a, int freeze = 0) {
    kro_test::Solid s;
    KROPlane* plane = kro_test::StartPlanarSkin(f, s);
    KROLoop* loop = s.body->CreateLoop(1);
    s.faces[0]->AddDomain(loop);
    const double c[4][2] = {{0, 0}, {a, 0}, {a, a}, {0, a}};
    for (int k = 0; k < 4; ++k) s.vertices.push_back(kro_test::NewVertex(f, s.body));
    for (int k = 0; k < 4; ++k) {
      KROPLine* pl = f->CreatePLine(KROSurParam(c[k][0], c[k][1]),
                                    KROSurParam(c[(k + 1) % 4][0], c[(k + 1) % 4][1]), plane);
      KROEdge* e = s.body->CreateEdge();
      kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {pl}), s.vertices[k], s.vertices[(k + 1) % 4]);
      s.edges.push_back(e);
      s.faces[0]->AddBoundingCell(e, 1, loop, pl);
    }
    loop->Done();
    s.shell->AddCell(s.faces[0], 1);
    s.body->Completed(freeze, "Square");
    return s;
  }

  // A track on the surface along the line of parameters from a to b: an
  // edge of the tracks' wire between two vertices of its own.
  KROEdge* Track(KROSurface* surface, const KROSurParam& a, const KROSurParam& b) {
    KROPLine* pl = f->CreatePLine(a, b, surface);
    KROEdge* e = tracks->CreateEdge();
    kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {pl}), kro_test::NewVertex(f, tracks),
                       kro_test::NewVertex(f, tracks));
    tracksWire->AddCell(e, 1);
    return e;
  }
  // The straight track from p to q on the face's plane, marked on the face:
  // inside, and on the boundary edges its ends lie on.
  KROEdge* MarkChord(KROTopologicalOperator& op, KROFace* face, const KROMathPoint& p, const KROMathPoint& q) {
    KROSurface* surface = face->GetSurface();
    KROSurParam a, b;
    EXPECT_TRUE(surface->GetParamOfPoint(p, a));
    EXPECT_TRUE(surface->GetParamOfPoint(q, b));
    KROEdge* chord = Track(surface, a, b);
    KROEdge* from = EdgeThrough(face, p, r);
    KROEdge* to = EdgeThrough(face, q, r);
    EXPECT_NE(from, nullptr);
    EXPECT_NE(to, nullptr);
    op.SetCutting(face, from, 2, Start(chord), nullptr, chord);
    op.SetCutting(face, to, 2, End(chord), nullptr, chord);
    op.SetCutting(face, chord, nullptr);
    return chord;
  }

  KROGeoFactory* f = nullptr;
  double r = 0.0;
  KROBody* tracks = nullptr;
  KROWire* tracksWire = nullptr;
  unsigned int trace = 0;
};

}  // namespace

// [0,10]^2 cut along x = 4: the pieces of 40 and 60 lie on opposite sides.
// The chord bounds the piece on its left (seen from +z) with side +1, so
// the piece of 40 is on the same side when side x code x the chord's
// direction is +1; swapping either sign swaps the lists.
TEST_F(SplitFaceSort, SquareAlongXEquals4SortsBothPiecesByEverySign) {
  struct Case {
    int side, code, up;
  };
  for (const Case c : {Case{1, 1, 1}, Case{1, -1, 1}, Case{-1, 1, 1}, Case{-1, -1, 1}, Case{1, 1, -1},
                       Case{-1, 1, -1}}) {
    SCOPED_TRACE(::testing::Message() << "side " << c.side << " code " << c.code << " up " << c.up);
    kro_test::Solid s = Square(10.0);
    KROTopologicalOperator op(f, nullptr, s.body);
    const KROMathPoint low(4, 0, 0), high(4, 10, 0);
    KROEdge* chord = c.up == 1 ? MarkChord(op, s.faces[0], low, high) : MarkChord(op, s.faces[0], high, low);
    KROListPtrKROEdge edges;
    edges.Append(chord);
    KRORawCollint codes;
    codes.Append(c.code);
    KROListPtrKROCell same, opposite, untouched;
    SplitFaceAndSort(s.body, s.shell, c.side, s.faces[0], edges, codes, same, opposite, nullptr, &untouched);
    ASSERT_EQ(same.Size(), 1);
    ASSERT_EQ(opposite.Size(), 1);
    EXPECT_EQ(untouched.Size(), 0);
    const bool fortySame = c.side * c.code * c.up == 1;
    EXPECT_NEAR(PieceArea(same[1]), fortySame ? 40.0 : 60.0, 1e-9);
    EXPECT_NEAR(PieceArea(opposite[1]), fortySame ? 60.0 : 40.0, 1e-9);
    // The piece x < 4 lies on the left of the chord going up: side +1 there.
    int16_t o = 0;
    ASSERT_TRUE(chord->IsOnBorder(fortySame ? same[1] : opposite[1], &o));
    EXPECT_EQ(o, c.up);
    // The pieces replace the face in the skin; the marks are used.
    std::vector<KROCell*> held = Cells(s.shell), expected = {same[1], opposite[1]};
    std::sort(held.begin(), held.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(held, expected);
    EXPECT_EQ(op.RetrieveCuttingStatus(s.faces[0]), 0);
    for (KROCell* p : held) EXPECT_EQ(static_cast<KROFace*>(p)->Check(), 0);
  }
}

// A face of a solid cut by a chord lying on it, parallel to two of its
// sides at a fraction t of the way: the pieces of t A and (1 - t) A replace
// the face in the volume's shell, on the sides the face's outward normal
// gives (the piece on the chord's left about it is on the same side for
// side and code +1), and the two cut edges are split in the faces next to
// it too.
TEST_F(SplitFaceSort, FaceOfASolidCutByAnEdgeLyingOnIt) {
  struct Case {
    const char* name;
    std::function<kro_test::Solid()> build;
    int face;
    double t;
  };
  const std::vector<Case> cases = {
      {"BoxBottom", [&] { return ribbon_test::BoxB(f, 0); }, 0, 0.4},
      {"BoxFarX", [&] { return ribbon_test::BoxB(f, 0); }, 3, 0.25},
      {"TurnedCube",
       [&] { return kro_test::BuildTurnedCube(f, KROMathPoint(1, -2, 3), 6.0, 0.5, 0.9, 0); }, 5, 0.7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kro_test::Solid s = c.build();
    KROFace* face = s.faces[static_cast<size_t>(c.face)];
    const std::vector<KROMathPoint> k = LoopPoints(face);
    ASSERT_EQ(k.size(), 4u);
    const double whole = PolygonArea(k);
    const KROMathPoint p = k[0] + (k[1] - k[0]) * c.t, q = k[3] + (k[2] - k[3]) * c.t;
    // The side of k[0] against the chord, about the face's outward normal.
    KROSurParam uv;
    ASSERT_TRUE(face->GetSurface()->GetParamOfPoint(p, uv));
    KROMathVector n;
    ASSERT_TRUE(EvalOnFace(uv, face, KROEvalVector, nullptr, &n));
    const bool cornerOnLeft = ((n ^ (q - p)) * (k[0] - p)) > 0.0;

    const int before = s.shell->GetNbCellUses();
    KROTopologicalOperator op(f, nullptr, s.body);
    KROEdge* chord = MarkChord(op, face, p, q);
    KROEdge* cut1 = EdgeThrough(face, p, r);
    KROEdge* cut2 = EdgeThrough(face, q, r);
    KROListPtrKROCell next1, next2;
    op.GetBoundedCellsOnSide(cut1, 0, next1, s.body);
    op.GetBoundedCellsOnSide(cut2, 0, next2, s.body);
    ASSERT_EQ(next1.Size(), 2);
    ASSERT_EQ(next2.Size(), 2);
    KROFace* neighbour1 = static_cast<KROFace*>(next1[1] == face ? next1[2] : next1[1]);
    KROFace* neighbour2 = static_cast<KROFace*>(next2[1] == face ? next2[2] : next2[1]);
    const int16_t faceSide = face->GetMatterSide(s.volume);

    KROListPtrKROEdge edges;
    edges.Append(chord);
    KRORawCollint codes;
    codes.Append(1);
    KROListPtrKROCell same, opposite;
    SplitFaceAndSort(s.body, s.shell, 1, face, edges, codes, same, opposite, nullptr, nullptr);
    ASSERT_EQ(same.Size(), 1);
    ASSERT_EQ(opposite.Size(), 1);
    const double cornerPiece = c.t * whole, otherPiece = (1.0 - c.t) * whole;
    EXPECT_NEAR(PieceArea(same[1]), cornerOnLeft ? cornerPiece : otherPiece, 1e-9 * whole);
    EXPECT_NEAR(PieceArea(opposite[1]), cornerOnLeft ? otherPiece : cornerPiece, 1e-9 * whole);
    EXPECT_EQ(s.shell->GetNbCellUses(), before + 1);
    EXPECT_FALSE(s.shell->Owns(face));
    for (KROCell* piece : {same[1], opposite[1]}) {
      EXPECT_TRUE(s.shell->Owns(piece));
      EXPECT_EQ(piece->GetMatterSide(s.volume), faceSide);
      EXPECT_EQ(static_cast<KROFace*>(piece)->Check(), 0);
    }
    // The neighbours across the cut edges now hold its two pieces.
    for (KROFace* nb : {neighbour1, neighbour2}) {
      EXPECT_EQ(nb->Check(), 0);
      KROListPtrKROCell around;
      KROTopTools::GetAllEdges(nb, around);
      EXPECT_EQ(around.Size(), 5);
    }
  }
}

// A cylindrical face is cut along a circle or a generatrix (curved pieces,
// a seam on the way): the band below the circle v = 2 on a cylinder r = 2,
// h = 5 measures 2 x 2 pi r, the band above 3 x 2 pi r; the generatrix at
// u = a splits the lateral face into strips of a h and (2 pi r - a) h. About
// the outward normal, the circle (running with u) leaves the band above on
// its left, the upward generatrix the strip [0, a].
TEST_F(SplitFaceSort, CylinderFaceCutAlongACircleOrAGeneratrix) {
  const double radius = 2.0, h = 5.0, tr = 2.0 * KROPI * radius, a = 3.0;
  for (const bool circle : {true, false}) {
    SCOPED_TRACE(circle ? "circle" : "generatrix");
    kro_test::Solid s = kro_test::BuildCylinderSkin(f, radius, h, 0);
    KROFace* face = s.faces[0];
    KROSurface* cyl = face->GetSurface();
    KROTopologicalOperator op(f, nullptr, s.body);
    KROEdge* track = nullptr;
    if (circle) {
      // A closed track from the seam back to it, cutting the seam at v = 2.
      KROVertex* c = kro_test::NewVertex(f, tracks);
      KROPLine* ring = f->CreatePLine(KROSurParam(0, 2), KROSurParam(tr, 2), cyl);
      track = tracks->CreateEdge();
      kro_test::BindEdge(track, kro_test::MakeEdgeGeometry(f, {ring}), c, c);
      tracksWire->AddCell(track, 1);
      KROEdgeCurve* seam = s.edges[4]->GetCurve();
      KROPointOnEdgeCurve* on = f->CreatePointOnEdgeCurve(seam, KROCrvParam(2.0, seam), seam);
      op.SetCutting(face, s.edges[4], 2, c, on, track);
      op.SetCutting(face, track, ring);
    } else {
      track = Track(cyl, KROSurParam(a, 0), KROSurParam(a, h));
      op.SetCutting(face, s.edges[0], 2, Start(track), nullptr, track);
      op.SetCutting(face, s.edges[2], 2, End(track), nullptr, track);
      op.SetCutting(face, track, nullptr);
    }
    KROListPtrKROEdge edges;
    edges.Append(track);
    KRORawCollint codes;
    codes.Append(1);
    KROListPtrKROCell same, opposite, untouched;
    SplitFaceAndSort(s.body, s.shell, 1, face, edges, codes, same, opposite, nullptr, &untouched);
    ASSERT_EQ(same.Size(), 1);
    ASSERT_EQ(opposite.Size(), 1);
    EXPECT_EQ(untouched.Size(), 0);
    if (circle) {
      // Heights of the pieces' vertices give the bands.
      auto band = [&](const KROCell* piece) {
        double lo = h, hi = 0.0;
        KROListPtrKROCell edgesOf;
        KROTopTools::GetAllEdges(static_cast<KROFace*>(const_cast<KROCell*>(piece)), edgesOf);
        for (int32_t i = 1; i <= edgesOf.Size(); ++i)
          for (KROVertex* v : {Start(static_cast<KROEdge*>(edgesOf[i])), End(static_cast<KROEdge*>(edgesOf[i]))}) {
            lo = std::min(lo, At(v).GetZ());
            hi = std::max(hi, At(v).GetZ());
          }
        return tr * (hi - lo);
      };
      EXPECT_NEAR(band(same[1]), 3.0 * tr, 1e-9);
      EXPECT_NEAR(band(opposite[1]), 2.0 * tr, 1e-9);
    }
    // The kernel's parameter areas agree (the cylinder's u runs along the
    // circle at unit speed).
    auto area = [](const KROCell* piece) {
      return static_cast<const KROLoop*>(static_cast<const KROFace*>(piece)->GetDomain(1))->CalcArea();
    };
    EXPECT_NEAR(area(same[1]), circle ? 3.0 * tr : a * h, 1e-9);
    EXPECT_NEAR(area(opposite[1]), circle ? 2.0 * tr : (tr - a) * h, 1e-9);
    int16_t o = 0;
    ASSERT_TRUE(track->IsOnBorder(same[1], &o));
    EXPECT_EQ(o, 1);
    ASSERT_TRUE(track->IsOnBorder(opposite[1], &o));
    EXPECT_EQ(o, -1);
    for (KROCell* p : Cells(s.shell)) EXPECT_EQ(static_cast<KROFace*>(p)->Check(), 0);
  }
}

// [0,10]^2 holed by a circle r = 2 about (4, 5), cut along x = 4 by two
// chords up to the hole and on from it: the hole opens into both pieces,
// x < 4 of 40 - 2 pi on the left of both chords, x > 4 of 60 - 2 pi on their
// right. Both chords agree, whichever of them is given first.
TEST_F(SplitFaceSort, HoledSquareCutThroughItsHole) {
  for (const bool lowerFirst : {true, false}) {
    SCOPED_TRACE(lowerFirst ? "lower chord first" : "upper chord first");
    kro_test::Solid s = kro_test::BuildHoledSquare(f, 10.0, 4.0, 5.0, 2.0, 0);
    KROFace* face = s.faces[0];
    KROSurface* plane = face->GetSurface();
    KROTopologicalOperator op(f, nullptr, s.body);
    // The lower chord ends on the hole's lower half (E6), the upper one
    // starts on its upper half (E5).
    KROEdge* lower = Track(plane, KROSurParam(4, 0), KROSurParam(4, 3));
    KROEdge* upper = Track(plane, KROSurParam(4, 7), KROSurParam(4, 10));
    op.SetCutting(face, s.edges[0], 2, Start(lower), nullptr, lower);
    op.SetCutting(face, s.edges[5], 2, End(lower), nullptr, lower);
    op.SetCutting(face, s.edges[4], 2, Start(upper), nullptr, upper);
    op.SetCutting(face, s.edges[2], 2, End(upper), nullptr, upper);
    op.SetCutting(face, lower, nullptr);
    op.SetCutting(face, upper, nullptr);
    KROListPtrKROEdge edges;
    edges.Append(lowerFirst ? lower : upper);
    edges.Append(lowerFirst ? upper : lower);
    KRORawCollint codes;
    codes.Append(1);
    codes.Append(1);
    KROListPtrKROCell same, opposite, untouched;
    SplitFaceAndSort(s.body, s.shell, 1, face, edges, codes, same, opposite, nullptr, &untouched);
    ASSERT_EQ(same.Size(), 1);
    ASSERT_EQ(opposite.Size(), 1);
    EXPECT_EQ(untouched.Size(), 0);
    auto area = [](const KROCell* piece) {
      const KROFace* p = static_cast<const KROFace*>(piece);
      double sum = 0.0;
      for (int32_t i = 1; i <= p->GetNbDomains(); ++i)
        if (const KROLoop* loop = dynamic_cast<const KROLoop*>(p->GetDomain(i))) sum += loop->CalcArea();
      return sum;
    };
    EXPECT_NEAR(area(same[1]), 40.0 - 2.0 * KROPI, 1e-9);
    EXPECT_NEAR(area(opposite[1]), 60.0 - 2.0 * KROPI, 1e-9);
    for (KROCell* piece : {same[1], opposite[1]}) {
      EXPECT_EQ(piece->GetNbDomains(), 1);  // the hole opened into the outer loop
      EXPECT_TRUE(lower->IsOnBorder(piece) && upper->IsOnBorder(piece));
      EXPECT_EQ(static_cast<KROFace*>(piece)->Check(), 0);
    }
  }
}

// Two chords x = 4 and x = 7 cut [0,10]^2 in three; only x = 4 is sided.
// The piece right of x = 7 is bounded by no sided edge: untouched (when
// asked for), as it is when x = 7 is given with code 2. Without edges every
// piece is on the same side.
TEST_F(SplitFaceSort, UntouchedPiecesAndPiecesWithoutSidedEdges) {
  struct Case {
    const char* name;
    bool seventh;  // x = 7 given with code 2
    bool askUntouched;
    bool noEdges;
  };
  for (const Case c : {Case{"untouched listed", false, true, false}, Case{"untouched dropped", false, false, false},
                       Case{"code 2 left out", true, true, false}, Case{"no edges", false, true, true}}) {
    SCOPED_TRACE(c.name);
    kro_test::Solid s = Square(10.0);
    KROTopologicalOperator op(f, nullptr, s.body);
    KROEdge* x4 = MarkChord(op, s.faces[0], KROMathPoint(4, 0, 0), KROMathPoint(4, 10, 0));
    KROEdge* x7 = MarkChord(op, s.faces[0], KROMathPoint(7, 0, 0), KROMathPoint(7, 10, 0));
    KROListPtrKROEdge edges;
    KRORawCollint codes;
    if (!c.noEdges) {
      edges.Append(x4);
      codes.Append(1);
      if (c.seventh) {
        edges.Append(x7);
        codes.Append(2);
      }
    }
    KROListPtrKROCell same, opposite, untouched;
    SplitFaceAndSort(s.body, s.shell, 1, s.faces[0], edges, codes, same, opposite, nullptr,
                     c.askUntouched ? &untouched : nullptr);
    EXPECT_EQ(s.shell->GetNbCellUses(), 3);
    if (c.noEdges) {
      ExpectAreas(same, {30.0, 30.0, 40.0});
      EXPECT_EQ(opposite.Size(), 0);
      EXPECT_EQ(untouched.Size(), 0);
      continue;
    }
    ASSERT_EQ(same.Size(), 1);
    ASSERT_EQ(opposite.Size(), 1);
    EXPECT_NEAR(PieceArea(same[1]), 40.0, 1e-9);
    EXPECT_NEAR(PieceArea(opposite[1]), 30.0, 1e-9);
    EXPECT_TRUE(x4->IsOnBorder(opposite[1]) && x7->IsOnBorder(opposite[1]));
    if (!c.askUntouched) continue;
    ASSERT_EQ(untouched.Size(), 1);
    EXPECT_NEAR(PieceArea(untouched[1]), 30.0, 1e-9);
    EXPECT_TRUE(x7->IsOnBorder(untouched[1]));
    EXPECT_FALSE(x4->IsOnBorder(untouched[1]));
  }
}

// With a journal the cut reports the two boundary edges it splits, each
// into its pieces of 4 and 6 along the chord x = 4, and nothing about the
// face (its history is the caller's to report); without one nothing is
// reported and the sort is the same.
TEST_F(SplitFaceSort, JournalGetsTheSplitEdgesNotTheFace) {
  for (const bool withJournal : {true, false}) {
    SCOPED_TRACE(withJournal ? "journal" : "no journal");
    kro_test::Solid s = Square(10.0);
    KROPLXJournalList journal;
    KROTopologicalOperator op(f, nullptr, s.body);
    KROEdge* chord = MarkChord(op, s.faces[0], KROMathPoint(4, 0, 0), KROMathPoint(4, 10, 0));
    KROListPtrKROEdge edges;
    edges.Append(chord);
    KRORawCollint codes;
    codes.Append(-1);
    KROListPtrKROCell same, opposite;
    SplitFaceAndSort(s.body, s.shell, 1, s.faces[0], edges, codes, same, opposite, withJournal ? &journal : nullptr,
                     nullptr);
    ASSERT_EQ(same.Size(), 1);
    ASSERT_EQ(opposite.Size(), 1);
    EXPECT_NEAR(PieceArea(same[1]), 60.0, 1e-9);
    EXPECT_NEAR(PieceArea(opposite[1]), 40.0, 1e-9);
    if (!withJournal) {
      EXPECT_EQ(journal.GetNbChildren(), 0);
      continue;
    }
    EXPECT_EQ(journal.SearchReportsAbout(s.faces[0]), 0);
    EXPECT_EQ(journal.SearchReportsAbout(same[1]), 0);
    ASSERT_EQ(journal.GetNbChildren(), 2);
    std::vector<const KROGeometry*> split;
    for (int i = 1; i <= 2; ++i) {
      const KROPLXJournalItem* item = journal.GetChild(i)->CastToReportItem();
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->GetType(), 24);
      ASSERT_EQ(item->GetOldObjects().Size(), 1);
      split.push_back(item->GetOldObjects()[1]);
      ASSERT_EQ(item->GetNewObjects().Size(), 2);
      std::vector<double> lengths;
      for (int j = 1; j <= 2; ++j) {
        const KROEdge* piece = static_cast<const KROEdge*>(item->GetNewObjects()[j]);
        lengths.push_back(At(Start(piece)).DistanceTo(At(End(piece))));
        // Each piece bounds one of the sorted pieces.
        EXPECT_TRUE(piece->IsOnBorder(same[1]) || piece->IsOnBorder(opposite[1]));
      }
      std::sort(lengths.begin(), lengths.end());
      EXPECT_NEAR(lengths[0], 4.0, 1e-9);
      EXPECT_NEAR(lengths[1], 6.0, 1e-9);
    }
    std::sort(split.begin(), split.end());
    std::vector<const KROGeometry*> expected = {s.edges[0], s.edges[2]};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(split, expected);
  }
}

// Bad input is refused before anything changes: the face stays the skin's
// only cell with its marks, the lists stay empty.
TEST_F(SplitFaceSort, BadInputRaisesThePartsErrorAndChangesNothing) {
  kro_test::Solid s = Square(10.0);
  KROTopologicalOperator op(f, nullptr, s.body);
  KROEdge* chord = MarkChord(op, s.faces[0], KROMathPoint(4, 0, 0), KROMathPoint(4, 10, 0));
  const int status = op.RetrieveCuttingStatus(s.faces[0]);
  ASSERT_EQ(status, 1 | 2);

  kro_test::Solid other = Square(5.0);
  kro_test::Solid frozen = Square(5.0, 1);
  KROFace* gone = s.body->CreateFace();
  KROEdge* goneEdge = s.body->CreateEdge();
  f->Remove(gone, 0);
  f->Remove(goneEdge, 0);
  KROShell* emptySkin = s.body->CreateShell(3);
  s.body->AddDomain(emptySkin);
  KROWire* wire = s.body->CreateWire();
  s.body->AddDomain(wire);
  KROGeoFactory* g = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  kro_test::Solid foreign;
  KROPlane* foreignPlane = kro_test::StartPlanarSkin(g, foreign);
  (void)foreignPlane;

  KROListPtrKROEdge one;
  one.Append(chord);
  KROListPtrKROEdge withNull(one);
  withNull.Append(static_cast<KROEdge*>(nullptr));
  KROListPtrKROEdge withGone(one);
  withGone.Append(goneEdge);
  KRORawCollint plus, plusPlus, zero, three;
  plus.Append(1);
  plusPlus.Append(1);
  plusPlus.Append(1);
  zero.Append(0);
  three.Append(3);

  struct Case {
    const char* name;
    KROBody* body;
    KRODomain* domain;
    int side;
    KROFace* face;
    const KROListPtrKROEdge* edges;
    const KRORawCollint* codes;
    int error;
  };
  const std::vector<Case> cases = {
      {"null body", nullptr, s.shell, 1, s.faces[0], &one, &plus, 0x20020},
      {"null face", s.body, s.shell, 1, nullptr, &one, &plus, 0x20020},
      {"removed face", s.body, s.shell, 1, gone, &one, &plus, 0x20008},
      {"foreign face", s.body, s.shell, 1, foreign.faces[0], &one, &plus, 0x20008},
      {"face of another body", s.body, s.shell, 1, other.faces[0], &one, &plus, 0x20008},
      {"frozen face", frozen.body, frozen.shell, 1, frozen.faces[0], &one, &plus, 0x20008},
      {"domain without the face", s.body, emptySkin, 1, s.faces[0], &one, &plus, 0x20008},
      {"domain of another body", s.body, other.shell, 1, s.faces[0], &one, &plus, 0x20008},
      {"wire as domain", s.body, wire, 1, s.faces[0], &one, &plus, 0x20014},
      {"side 0", s.body, s.shell, 0, s.faces[0], &one, &plus, 0x20016},
      {"side 2", s.body, s.shell, 2, s.faces[0], &one, &plus, 0x20016},
      {"fewer codes than edges", s.body, s.shell, 1, s.faces[0], &withNull, &plus, 0x20012},
      {"more codes than edges", s.body, s.shell, 1, s.faces[0], &one, &plusPlus, 0x20012},
      {"null edge", s.body, s.shell, 1, s.faces[0], &withNull, &plusPlus, 0x20020},
      {"removed edge", s.body, s.shell, 1, s.faces[0], &withGone, &plusPlus, 0x20008},
      {"code 0", s.body, s.shell, 1, s.faces[0], &one, &zero, 0x20016},
      {"code 3", s.body, s.shell, 1, s.faces[0], &one, &three, 0x20016},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KROListPtrKROCell same, opposite, untouched;
    EXPECT_EQ(Raised([&] {
                SplitFaceAndSort(c.body, c.domain, c.side, c.face, *c.edges, *c.codes, same, opposite, nullptr,
                                 &untouched);
              }),
              c.error);
    EXPECT_EQ(same.Size() + opposite.Size() + untouched.Size(), 0);
    EXPECT_EQ(Cells(s.shell), std::vector<KROCell*>{s.faces[0]});
    EXPECT_EQ(op.RetrieveCuttingStatus(s.faces[0]), status);
    EXPECT_EQ(Cells(frozen.shell), std::vector<KROCell*>{frozen.faces[0]});
  }
  PLXCloseRootContainer(g);
  // Still whole: the cut goes through after all that.
  KROListPtrKROCell same, opposite;
  SplitFaceAndSort(s.body, s.shell, 1, s.faces[0], one, plus, same, opposite, nullptr, nullptr);
  ExpectAreas(same, {40.0});
  ExpectAreas(opposite, {60.0});
}

// Sides that contradict each other can only be seen on the pieces. The
// seam of a whole cylindrical face bounds it on both sides (side 2), with
// or without a cut; chords x = 4 and x = 7 run the same way, both coded
// +1, put the middle piece on both sides. Both raise 0x20016 and leave the
// lists alone; the cut made stays. The seam's line is written under the
// ribbon trace only.
TEST_F(SplitFaceSort, ContradictorySidesRaiseAfterTheCut) {
  for (const unsigned int level : {0u, 1u}) {
    SCOPED_TRACE(::testing::Message() << "trace " << level);
    KROTopRibObject::_TraceOption = level;
    kro_test::Solid cyl = kro_test::BuildCylinderSkin(f, 2.0, 5.0, 0);
    KROListPtrKROEdge seam;
    seam.Append(cyl.edges[4]);
    KRORawCollint plus;
    plus.Append(1);
    KROListPtrKROCell same, opposite, untouched;
    KROPLXOutput::_std_out.BeginCapture();
    const int error = Raised(
        [&] { SplitFaceAndSort(cyl.body, cyl.shell, 1, cyl.faces[0], seam, plus, same, opposite, nullptr, &untouched); });
    const std::string text = KROPLXOutput::_std_out.EndCapture();
    EXPECT_EQ(error, 0x20016);
    EXPECT_EQ(same.Size() + opposite.Size() + untouched.Size(), 0);
    // Without marks the face is its own piece: nothing changed.
    EXPECT_EQ(Cells(cyl.shell), std::vector<KROCell*>{cyl.faces[0]});
    EXPECT_EQ(text, level ? "ERREUR SplitFacesAndSort : side ko " +
                                std::to_string(cyl.faces[0]->GetPersistentTag()) + "\n"
                          : std::string());
  }
  KROTopRibObject::_TraceOption = 0;
  kro_test::Solid s = Square(10.0);
  KROTopologicalOperator op(f, nullptr, s.body);
  KROListPtrKROEdge edges;
  edges.Append(MarkChord(op, s.faces[0], KROMathPoint(4, 0, 0), KROMathPoint(4, 10, 0)));
  edges.Append(MarkChord(op, s.faces[0], KROMathPoint(7, 0, 0), KROMathPoint(7, 10, 0)));
  KRORawCollint codes;
  codes.Append(1);
  codes.Append(1);
  KROListPtrKROCell same, opposite, untouched;
  KROPLXOutput::_std_out.BeginCapture();
  EXPECT_EQ(Raised([&] {
              SplitFaceAndSort(s.body, s.shell, 1, s.faces[0], edges, codes, same, opposite, nullptr, &untouched);
            }),
            0x20016);
  EXPECT_EQ(KROPLXOutput::_std_out.EndCapture(), "");
  EXPECT_EQ(same.Size() + opposite.Size() + untouched.Size(), 0);
  KROListPtrKROCell pieces;
  for (KROCell* p : Cells(s.shell)) pieces.Append(p);
  ExpectAreas(pieces, {30.0, 30.0, 40.0});
}
