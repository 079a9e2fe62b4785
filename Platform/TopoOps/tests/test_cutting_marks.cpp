// Cutting marks of every form, their contexts and duplication, and the
// disconnection of faces and shells along them: areas of the pieces
// against closed forms, removal of each form's records, refused input.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KROAttributeStore.h"
#include "KROCartesianPoint.h"
#include "KROCircle.h"
#include "KROEdgeCurveTrees.h"
#include "KROLine.h"
#include "KROMacroPoint.h"
#include "KROError.h"
#include "KROKernelErrors.h"
#include "KROLoop.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROSmartBodyDuplicator.h"
#include "KROShell.h"
#include "KROSolidFixtures.h"
#include "KROSubdBooleanCleaner.h"
#include "KROTopBodyTools.h"
#include "KROTopCutting.h"
#include "KROTopCuttingContext.h"
#include "KROTopCuttingMarks.h"
#include "KROTopTestRaise.h"
#include "KROTopTestWires.h"
#include "KROTopologicalOperator.h"
#include "KROUseEdgeCurve.h"
#include "KROVertexInVolume.h"

namespace {

double Area(const KROFace* face) {
  double a = 0.0;
  for (int32_t i = 1; i <= face->GetNbDomains(); ++i)
    if (const KROLoop* loop = dynamic_cast<const KROLoop*>(face->GetDomain(i))) a += loop->CalcArea();
  return a;
}

std::vector<double> SortedAreas(KROFace** pieces, int n) {
  std::vector<double> out;
  for (int i = 0; i < n; ++i) out.push_back(Area(pieces[i]));
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<KROFace*> Faces(const KRODomain* shell) {
  std::vector<KROFace*> out;
  for (int32_t i = 1; i <= shell->GetNbCellUses(); ++i) out.push_back(static_cast<KROFace*>(shell->GetCell(i)));
  return out;
}

class CuttingMarksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    tracks = f->CreateBody();
    tracksWire = tracks->CreateWire();
    tracks->AddDomain(tracksWire);
  }
  void TearDown() override { PLXCloseRootContainer(f); }

  // The square [0, a]^2 of the plane z = 0 as a skin: corners V0..V3
  // counter-clockwise from the origin, edges Ek from Vk to Vk+1.
  kro_test::Solid Square(double a, int freeze = 0) {
    kro_test::Solid s;
    plane = kro_test::StartPlanarSkin(f, s);
    KROLoop* loop = s.body->CreateLoop(1);
    s.faces[0]->AddDomain(loop);
    const double c[4][2] = {{0, 0}, {a, 0}, {a, a}, {0, a}};
    for (int k = 0; k < 4; ++k) s.vertices.push_back(kro_test::NewVertex(f, s.body));
    for (int k = 0; k < 4; ++k) {
      KROEdge* e = Line(s.body, s.vertices[k], s.vertices[(k + 1) % 4], c[k], c[(k + 1) % 4]);
      s.edges.push_back(e);
      s.faces[0]->AddBoundingCell(e, 1, loop, e->GetCurve()->GetPCurveOn(plane));
    }
    loop->Done();
    s.shell->AddCell(s.faces[0], 1);
    s.body->Completed(freeze, "Square");
    return s;
  }
  // A straight edge of the plane between two vertices (new ones when null).
  KROEdge* Line(KROBody* b, KROVertex* v0, KROVertex* v1, const double* p, const double* q) {
    if (!v0) v0 = kro_test::NewVertex(f, b);
    if (!v1) v1 = kro_test::NewVertex(f, b);
    KROPLine* pl = f->CreatePLine(KROSurParam(p[0], p[1]), KROSurParam(q[0], q[1]), plane);
    KROEdge* e = b->CreateEdge();
    kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {pl}), v0, v1);
    // Tracks are cells of their body's wire.
    if (b == tracks) tracksWire->AddCell(e, 1);
    return e;
  }
  static KROVertex* Start(const KROEdge* e) {
    KROVertex* v = nullptr;
    e->GetVertices(&v, nullptr);
    return v;
  }
  static KROVertex* End(const KROEdge* e) {
    KROVertex* v = nullptr;
    e->GetVertices(nullptr, &v);
    return v;
  }
  // A chord of the square at x = c from the bottom edge to the top edge,
  // marked on the face: the two edge cuts and the chord inside.
  KROEdge* MarkChord(KROTopologicalOperator& op, const kro_test::Solid& s, double c, double a) {
    const double p[2] = {c, 0}, q[2] = {c, a};
    KROEdge* chord = Line(tracks, nullptr, nullptr, p, q);
    op.SetCutting(s.faces[0], s.edges[0], 2, Start(chord), nullptr, chord);
    op.SetCutting(s.faces[0], s.edges[2], 2, End(chord), nullptr, chord);
    op.SetCutting(s.faces[0], chord, nullptr);
    return chord;
  }

  KROGeoFactory* f = nullptr;
  KROBody* tracks = nullptr;
  KROWire* tracksWire = nullptr;
  KROPlane* plane = nullptr;
};

TEST_F(CuttingMarksTest, TwoTracksMeetingAtABoundaryVertex) {
  kro_test::Solid s = Square(10.0);
  KROTopologicalOperator op(f, nullptr, s.body);
  op.SetCreationBody(tracks);
  const double m[2] = {5, 0}, c2[2] = {10, 10}, c3[2] = {0, 10};
  KROEdge* t1 = Line(tracks, nullptr, s.vertices[3], m, c3);
  KROEdge* t2 = Line(tracks, Start(t1), nullptr, m, c2);
  // The bottom edge is cut where both tracks start; the second track ends
  // at a vertex of its own, linked to the face's corner.
  op.SetCutting(s.faces[0], s.edges[0], 2, Start(t1), nullptr, t1);
  op.SetCutting(s.faces[0], t1, nullptr);
  op.SetCutting(s.faces[0], t2, nullptr);
  op.SetCutting(s.faces[0], s.vertices[2], End(t2), t2);
  EXPECT_EQ(op.RetrieveCuttingStatus(s.faces[0]), 1 | 2 | 4);
  EXPECT_EQ(op.RetrieveCuttingStatus(s.faces[0], s.edges[0], 2, Start(t1)), 2);
  EXPECT_EQ(op.RetrieveCuttingStatus(s.faces[0], s.vertices[2], End(t2)), 4);
  int n = 0;
  std::unique_ptr<KROFace*[]> pieces(op.DisconnectFace(s.faces[0], n));
  ASSERT_EQ(n, 3);
  const std::vector<double> areas = SortedAreas(pieces.get(), n);
  EXPECT_NEAR(areas[0], 25.0, 1e-9);
  EXPECT_NEAR(areas[1], 25.0, 1e-9);
  EXPECT_NEAR(areas[2], 50.0, 1e-9);
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(pieces[i]->Check(), 0);
    EXPECT_EQ(s.shell->Owns(pieces[i]), 1);
    EXPECT_EQ(t2->IsOnBorder(pieces[i]) || t1->IsOnBorder(pieces[i]), true);
  }
  EXPECT_EQ(End(t2), s.vertices[2]);  // the linked vertex became the corner
  EXPECT_EQ(op.RetrieveCuttingStatus(s.faces[0]), 0);
}

TEST_F(CuttingMarksTest, YJunctionOfThreeChainsThroughTheShellKeepsSides) {
  kro_test::Solid s = Square(10.0);
  KROTopologicalOperator op(f, nullptr, s.body);
  const double c[2] = {4, 6}, m[2] = {4, 0}, k[2] = {2, 8}, c2[2] = {10, 10}, c3[2] = {0, 10}, hair[2] = {6, 5};
  KROEdge* down = Line(tracks, nullptr, nullptr, c, m);
  KROVertex* centre = Start(down);
  KROEdge* knee = Line(tracks, nullptr, centre, k, c);
  KROEdge* up = Line(tracks, Start(knee), s.vertices[3], k, c3);
  KROEdge* right = Line(tracks, centre, s.vertices[2], c, c2);
  KROEdge* loose = Line(tracks, centre, nullptr, c, hair);
  op.SetCutting(s.faces[0], s.edges[0], 2, End(down), nullptr, down);
  for (KROEdge* e : {down, knee, up, right, loose}) op.SetCutting(s.faces[0], e, nullptr);
  EXPECT_EQ(op.DisconnectShell(s.shell, 1), 1);
  const std::vector<KROFace*> pieces = Faces(s.shell);
  ASSERT_EQ(pieces.size(), 3u);
  auto shoelace = [](const std::vector<std::pair<double, double>>& p) {
    double a = 0.0;
    for (size_t i = 0; i < p.size(); ++i) a += p[i].first * p[(i + 1) % p.size()].second - p[(i + 1) % p.size()].first * p[i].second;
    return 0.5 * a;
  };
  const double left = shoelace({{0, 0}, {4, 0}, {4, 6}, {2, 8}, {0, 10}});
  const double lower = shoelace({{4, 0}, {10, 0}, {10, 10}, {4, 6}});
  const double upper = shoelace({{4, 6}, {10, 10}, {0, 10}, {2, 8}});
  std::vector<double> expected = {left, lower, upper}, areas;
  for (KROFace* p : pieces) areas.push_back(Area(p));
  std::sort(expected.begin(), expected.end());
  std::sort(areas.begin(), areas.end());
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(areas[i], expected[i], 1e-9);
  // The edge from the centre to V2 has the upper piece on its left and the
  // lower piece on its right.
  for (KROFace* p : pieces) {
    int16_t side = 0;
    const double a = Area(p);
    const int expected = std::abs(a - upper) < 1e-9 ? 1 : (std::abs(a - lower) < 1e-9 ? -1 : 0);
    EXPECT_EQ(op.GetDisconnectSide(right, p, side), expected != 0 ? 1 : 0);
    EXPECT_EQ(side, expected);
  }
  op.CleanDisconnectInfo(right);
  int16_t side = 0;
  EXPECT_EQ(op.GetDisconnectSide(right, pieces[0], side), 0);
  EXPECT_TRUE(kro_topoops::KROTopHasDisconnectData(up));
  op.CleanDisconnectInfo(s.shell);
  EXPECT_FALSE(kro_topoops::KROTopHasDisconnectData(up));
}

TEST_F(CuttingMarksTest, CylinderFaceCutAcrossItsSeam) {
  const double r = 2.0, h = 5.0, tr = 2.0 * KROPI * r;
  kro_test::Solid s = kro_test::BuildCylinderSkin(f, r, h, 0);
  KROSurface* cyl = s.faces[0]->GetSurface();
  KROVertex* c = kro_test::NewVertex(f, tracks);
  KROPLine* ring = f->CreatePLine(KROSurParam(0, 2), KROSurParam(tr, 2), cyl);
  KROEdge* circle = tracks->CreateEdge();
  kro_test::BindEdge(circle, kro_test::MakeEdgeGeometry(f, {ring}), c, c);
  KROEdgeCurve* seam = s.edges[4]->GetCurve();
  KROPointOnEdgeCurve* at = f->CreatePointOnEdgeCurve(seam, KROCrvParam(2.0, seam), seam);
  KROTopologicalOperator op(f, nullptr, s.body);
  op.SetCutting(s.faces[0], s.edges[4], 2, c, at, circle);
  op.SetCutting(s.faces[0], circle, ring);
  int n = 0;
  std::unique_ptr<KROFace*[]> pieces(op.DisconnectFace(s.faces[0], n));
  ASSERT_EQ(n, 2);
  const std::vector<double> areas = SortedAreas(pieces.get(), n);
  EXPECT_NEAR(areas[0], 2.0 * tr, 1e-9);
  EXPECT_NEAR(areas[1], 3.0 * tr, 1e-9);
  for (int i = 0; i < n; ++i) EXPECT_TRUE(circle->IsOnBorder(pieces[i]));
}

// The same ring marked as one closed edge and halved afterwards (at the
// seam's far side), with no mark on the seam: the halves carry the ring's
// mark, the seam is cut where the ring meets it, and the face comes apart
// as before.
TEST_F(CuttingMarksTest, RingHalvedAfterItsMarkCutsTheFaceAcrossItsSeam) {
  const double r = 2.0, h = 5.0, tr = 2.0 * KROPI * r;
  kro_test::Solid s = kro_test::BuildCylinderSkin(f, r, h, 0);
  KROSurface* cyl = s.faces[0]->GetSurface();
  KROVertex* c = kro_test::NewVertex(f, tracks);
  KROPLine* ring = f->CreatePLine(KROSurParam(0, 2), KROSurParam(tr, 2), cyl);
  KROEdge* circle = tracks->CreateEdge();
  kro_test::BindEdge(circle, kro_test::MakeEdgeGeometry(f, {ring}), c, c);
  tracksWire->AddCell(circle, 1);
  KROTopologicalOperator op(f, nullptr, s.body);
  op.SetCutting(s.faces[0], circle, ring);
  KROCrvParam a, b;
  ASSERT_TRUE(circle->GetVerticesParamsOnEdgeCurve(&a, &b));
  KROEdge *first = nullptr, *second = nullptr;
  KROTopologicalOperator onTracks(f, nullptr, tracks);
  onTracks.SplitEdge(circle, KROCrvParam(0.5 * (a.GetParam() + b.GetParam()), circle->GetCurve()), &first, &second);
  ASSERT_TRUE(first && second);
  KROEdge* seam = s.edges[4];
  int n = 0;
  std::unique_ptr<KROFace*[]> pieces(op.DisconnectFace(s.faces[0], n));
  ASSERT_EQ(n, 2);
  const std::vector<double> areas = SortedAreas(pieces.get(), n);
  EXPECT_NEAR(areas[0], 2.0 * tr, 1e-9);
  EXPECT_NEAR(areas[1], 3.0 * tr, 1e-9);
  for (int i = 0; i < n; ++i) {
    EXPECT_TRUE(first->IsOnBorder(pieces[i]));
    EXPECT_TRUE(second->IsOnBorder(pieces[i]));
    EXPECT_FALSE(seam->IsOnBorder(pieces[i]));  // cut in two
  }
}

// Tracks of another body whose edge curves hold no pcurve on the face, only
// their 3D curves: a line across the square, a circle inside it (a hole and
// its disc), a circle round a cylinder from a point of its seam. The face is
// cut along them in place; the tracks' edge curves stay as they were (the
// pieces' uses hold their pcurves on edge curves of their own, which the
// kernel answers for the use), and the pieces pass the checker.
// Two cutting edges on one edge curve between the same two vertices (a
// track and an edge laid along it, each marked inside) cut the face once:
// two pieces of the chord's closed-form areas, each bounded by one of
// them, where cutting twice leaves a loop of no area with no way round.
TEST_F(CuttingMarksTest, TwoEdgesAlongOneChordCutTheFaceOnce) {
  for (double c : {4.0, 7.5}) {
    SCOPED_TRACE(c);
    kro_test::Solid s = Square(10.0);
    KROTopologicalOperator op(f, nullptr, s.body);
    KROEdge* chord = MarkChord(op, s, c, 10.0);
    KROCrvParam a, b;
    ASSERT_TRUE(chord->GetVerticesParamsOnEdgeCurve(&a, &b));
    KROEdgeCurve* curve = chord->GetCurve();
    kro_test::EdgeGeometry g;
    g.curve = curve;
    g.start = f->CreatePointOnEdgeCurve(curve, a, curve);
    g.end = f->CreatePointOnEdgeCurve(curve, b, curve);
    KROEdge* twin = tracks->CreateEdge();
    kro_test::BindEdge(twin, g, Start(chord), End(chord));
    tracksWire->AddCell(twin, 1);
    op.SetCutting(s.faces[0], twin, nullptr);
    int n = 0;
    std::unique_ptr<KROFace*[]> pieces(op.DisconnectFace(s.faces[0], n));
    ASSERT_EQ(n, 2);
    const std::vector<double> areas = SortedAreas(pieces.get(), n);
    EXPECT_NEAR(areas[0], 10.0 * std::min(c, 10.0 - c), 1e-9);
    EXPECT_NEAR(areas[1], 10.0 * std::max(c, 10.0 - c), 1e-9);
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(pieces[i]->Check(), 0);
      EXPECT_TRUE(chord->IsOnBorder(pieces[i]) || twin->IsOnBorder(pieces[i]));
    }
  }
}

TEST_F(CuttingMarksTest, TracksOfAnotherBodyKeepTheirEdgeCurves) {
  const double r = 2.0, h = 5.0, tr = 2.0 * KROPI * r;
  const auto track = [&](KROCurve* curve, KROVertex* v0, KROVertex* v1) {
    KROEdge* e = tracks->CreateEdge();
    if (!v0) v0 = kro_test::NewVertex(f, tracks);
    if (!v1) v1 = kro_test::NewVertex(f, tracks);
    kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {curve}), v0, v1);
    tracksWire->AddCell(e, 1);
    return e;
  };
  struct Case {
    const char* name;
    // Builds the face's body, marks its tracks on the face and answers it.
    std::function<kro_test::Solid(KROTopologicalOperator*&, std::vector<KROEdge*>&)> mark;
    std::vector<double> areas;
  };
  std::unique_ptr<KROTopologicalOperator> op;
  const auto start = [&](const kro_test::Solid& s, KROTopologicalOperator*& out) {
    op.reset(new KROTopologicalOperator(f, nullptr, s.body));
    out = op.get();
  };
  const Case cases[] = {
      {"a line across the square",
       [&](KROTopologicalOperator*& o, std::vector<KROEdge*>& made) {
         kro_test::Solid s = Square(10.0);
         start(s, o);
         KROEdge* chord = track(f->CreateLine(KROMathPoint(3, 0, 0), KROMathPoint(3, 10, 0)), nullptr, nullptr);
         o->SetCutting(s.faces[0], s.edges[0], 2, Start(chord), nullptr, chord);
         o->SetCutting(s.faces[0], s.edges[2], 2, End(chord), nullptr, chord);
         o->SetCutting(s.faces[0], chord, nullptr);
         made = {chord};
         return s;
       },
       {30.0, 70.0}},
      {"a circle inside the square",
       [&](KROTopologicalOperator*& o, std::vector<KROEdge*>& made) {
         kro_test::Solid s = Square(10.0);
         start(s, o);
         KROVertex* v = kro_test::NewVertex(f, tracks);
         KROEdge* circle = track(f->CreateCircle(KROMathAxis(KROMathPoint(4, 6, 0)), 2.0, 0.0, 2.0 * KROPI), v, v);
         o->SetCutting(s.faces[0], circle, nullptr);
         made = {circle};
         return s;
       },
       {4.0 * KROPI, 100.0 - 4.0 * KROPI}},
      {"a circle round a cylinder from its seam",
       [&](KROTopologicalOperator*& o, std::vector<KROEdge*>& made) {
         kro_test::Solid s = kro_test::BuildCylinderSkin(f, r, h, 0);
         start(s, o);
         KROVertex* v = kro_test::NewVertex(f, tracks);
         KROEdge* circle = track(f->CreateCircle(KROMathAxis(KROMathPoint(0, 0, 2)), r, 0.0, 2.0 * KROPI), v, v);
         KROEdgeCurve* seam = s.edges[4]->GetCurve();
         KROPointOnEdgeCurve* at = f->CreatePointOnEdgeCurve(seam, KROCrvParam(2.0, seam), seam);
         o->SetCutting(s.faces[0], s.edges[4], 2, v, at, circle);
         o->SetCutting(s.faces[0], circle, nullptr);
         made = {circle};
         return s;
       },
       {2.0 * tr, 3.0 * tr}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    KROTopologicalOperator* o = nullptr;
    std::vector<KROEdge*> made;
    kro_test::Solid s = k.mark(o, made);
    const std::vector<kro_test::EdgeCurveTree> before = kro_test::EdgeCurveTrees(tracks);
    int n = 0;
    std::unique_ptr<KROFace*[]> pieces(o->DisconnectFace(s.faces[0], n));
    ASSERT_EQ(n, static_cast<int>(k.areas.size()));
    const std::vector<double> areas = SortedAreas(pieces.get(), n);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(areas[static_cast<size_t>(i)], k.areas[static_cast<size_t>(i)], 1e-9);
    EXPECT_TRUE(kro_test::EdgeCurveTrees(tracks) == before);
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(pieces[i]->Check(), 0);
      for (KROEdge* e : made) {
        if (!e->IsOnBorder(pieces[i])) continue;
        EXPECT_NE(KROGetUseEdgeCurve(e, pieces[i], 0), nullptr);
        EXPECT_EQ(e->GetCurve()->GetPCurveOn(pieces[i]->GetSurface()), nullptr);
      }
    }
    EXPECT_NO_THROW(s.body->Check());
  }
}

// A track along part of the bottom edge, from its corner V0 to x = 6, then
// a cut up to the top edge: marked on the face along E0, or on the shell
// along its support edge.
class AlongTest : public CuttingMarksTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AlongTest, TrackReplacesPartOfABoundaryEdge) {
  const bool onShell = GetParam();
  kro_test::Solid s = Square(10.0);
  KROTopologicalOperator op(f, nullptr, s.body);
  const double o[2] = {0, 0}, m[2] = {6, 0}, t[2] = {6, 10};
  KROEdge* track = Line(tracks, nullptr, nullptr, o, m);
  KROEdge* cut = Line(tracks, End(track), nullptr, m, t);
  if (onShell)
    op.SetCutting(s.shell, s.edges[0], 2, track, s.vertices[0], s.edges[0], nullptr, nullptr);
  else
    op.SetCutting(s.faces[0], s.edges[0], 2, track, s.vertices[0], End(track), nullptr, nullptr);
  op.SetCutting(s.faces[0], s.edges[2], 2, End(cut), nullptr, cut);
  op.SetCutting(s.faces[0], cut, nullptr);
  EXPECT_EQ(op.RetrieveCuttingStatus(onShell ? static_cast<KROGeometry*>(s.shell) : s.faces[0]) & (8 | 16),
            onShell ? 16 : 8);
  EXPECT_EQ(op.DisconnectShell(s.shell, 0), 1);
  const std::vector<KROFace*> pieces = Faces(s.shell);
  ASSERT_EQ(pieces.size(), 2u);
  for (KROFace* p : pieces) {
    const double a = Area(p);
    EXPECT_TRUE(std::abs(a - 60.0) < 1e-9 || std::abs(a - 40.0) < 1e-9) << a;
    EXPECT_EQ(track->IsOnBorder(p) != 0, std::abs(a - 60.0) < 1e-9);
    EXPECT_FALSE(s.edges[0]->IsOnBorder(p));
    EXPECT_EQ(p->Check(), 0);
  }
  EXPECT_EQ(Start(track), s.vertices[0]);
  EXPECT_EQ(op.RetrieveCuttingStatus(s.shell), 0);
}

INSTANTIATE_TEST_SUITE_P(FaceOrShell, AlongTest, ::testing::Bool());

TEST_F(CuttingMarksTest, UnsetCuttingRemovesExactlyTheRecordsOfItsForm) {
  kro_test::Solid s = Square(10.0, 1);
  KROFace* face = s.faces[0];
  kro_test::Solid other = Square(10.0, 1);
  KROTopologicalOperator op(f, nullptr, s.body);
  const double p[2] = {1, 1}, q[2] = {2, 2};
  KROEdge* ta = Line(tracks, nullptr, nullptr, p, q);
  KROEdge* tb = Line(tracks, nullptr, nullptr, p, q);
  KROEdge* tc = Line(tracks, nullptr, nullptr, p, q);
  KROEdge* td = Line(tracks, nullptr, nullptr, p, q);
  KROEdge* te = Line(tracks, nullptr, nullptr, p, q);
  auto mark = [&] {
    kro_topoops::KROTopClearMarks(face);
    kro_topoops::KROTopClearMarks(s.shell);
    op.SetCutting(face, ta, nullptr);
    op.SetCutting(face, s.edges[0], 2, Start(tb), nullptr, tb);
    op.SetCutting(face, s.vertices[2], Start(tc), tc);
    op.SetCutting(face, s.edges[1], 1, td, s.vertices[1], End(td), nullptr, nullptr);
    op.SetCutting(s.shell, s.edges[3], 2, te, s.vertices[3], s.edges[3], nullptr, nullptr);
    kro_topoops::KROTopMark lying;
    lying.kind = kro_topoops::KROTopMarkLyingFace;
    lying.cell = other.faces[0];
    lying.side = 1;
    kro_topoops::KROTopAddMark(face, lying);
  };
  struct Case {
    const char* name;
    std::function<int()> unset;
    int faceStatus, shellStatus;
  };
  const Case cases[] = {
      {"face and track inside", [&] { return op.UnsetCutting(face, ta); }, 2 | 4 | 8 | 32, 16},
      {"face and track of an edge cut", [&] { return op.UnsetCutting(face, tb); }, 1 | 4 | 8 | 32, 16},
      {"edge cut at a vertex", [&] { return op.UnsetCutting(face, s.edges[0], 2, Start(tb)); }, 1 | 4 | 8 | 32, 16},
      {"link of two vertices", [&] { return op.UnsetCutting(face, s.vertices[2], Start(tc)); }, 1 | 2 | 8 | 32, 16},
      {"track along an edge", [&] { return op.UnsetCutting(s.edges[1], td); }, 1 | 2 | 4 | 32, 16},
      {"support edge of the shell", [&] { return op.UnsetCutting(s.shell, s.edges[3]); }, 1 | 2 | 4 | 8 | 32, 0},
      {"track along the support edge", [&] { return op.UnsetCutting(s.edges[3], te); }, 1 | 2 | 4 | 8 | 32, 0},
      {"lying face", [&] { return op.UnsetCutting(s.shell, other.faces[0]); }, 1 | 2 | 4 | 8, 16},
  };
  for (const Case& c : cases) {
    mark();
    ASSERT_EQ(op.RetrieveCuttingStatus(face), 1 | 2 | 4 | 8 | 32);
    ASSERT_EQ(op.RetrieveCuttingStatus(s.shell), 16);
    EXPECT_EQ(c.unset(), 1) << c.name;
    EXPECT_EQ(op.RetrieveCuttingStatus(face), c.faceStatus) << c.name;
    EXPECT_EQ(op.RetrieveCuttingStatus(s.shell), c.shellStatus) << c.name;
    EXPECT_EQ(c.unset(), 0) << c.name;  // nothing left of that form
  }
  // A record repeated on the face goes when its vertex is cleaned up.
  mark();
  op.SetCutting(face, s.edges[0], 2, Start(tb), nullptr, tb);
  EXPECT_EQ(op.EliminateCuttingRedondancies(Start(tb)), 1);
  EXPECT_EQ(op.UnsetCutting(face, s.edges[0], 2, Start(tb)), 1);
}

TEST_F(CuttingMarksTest, BadInputIsRefusedAndLeavesNoMark) {
  kro_test::Solid s = Square(10.0);
  kro_test::Solid frozen = Square(10.0, 1);
  KROTopologicalOperator op(f, nullptr, s.body);
  const double p[2] = {1, 1}, q[2] = {2, 2};
  KROEdge* t = Line(tracks, nullptr, nullptr, p, q);
  KROEdge* removed = Line(tracks, nullptr, nullptr, p, q);
  f->Remove(removed);
  KROGeoFactory* g = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  KROBody* foreignBody = g->CreateBody();
  KROEdge* foreign = foreignBody->CreateEdge();
  KROBody* wireBody = f->CreateBody();
  KROWire* wire = wireBody->CreateWire();
  wireBody->AddDomain(wire);
  wire->AddCell(t, 1);
  KROTopologicalOperator onFrozen(f, nullptr, frozen.body);
  onFrozen.SetCutting(frozen.faces[0], t, nullptr);
  struct Case {
    const char* key;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"TopObInNull", [&] { op.SetCutting(nullptr, t, nullptr); }},
      {"TopObInNull", [&] { op.SetCutting(s.faces[0], static_cast<KROEdge*>(nullptr), nullptr); }},
      {"TopObInRemoved", [&] { op.SetCutting(s.faces[0], removed, nullptr); }},
      {"TopObInForeign", [&] { op.SetCutting(s.faces[0], foreign, nullptr); }},
      {"TopObInNotBounding", [&] { op.SetCutting(s.faces[0], t, 2, Start(t), nullptr, t); }},
      {"TopObInSide", [&] { op.SetCutting(s.faces[0], s.edges[0], 5, Start(t), nullptr, t); }},
      {"TopObInDimension", [&] { op.SetCutting(wire, s.edges[0], 2, t, nullptr, nullptr, nullptr, nullptr); }},
      {"TopObInDimension", [&] { op.DisconnectShell(wire, 0); }},
      {"TopObInMode", [&] { op.DisconnectShell(s.shell, 3); }},
      {"TopObInRemoved", [&] { op.UnsetCutting(s.faces[0], removed); }},
      {"TopObInNull", [&] { KROTopCutting::ActivateCutting(nullptr, tracks); }},
      {"TopObInForeign", [&] { KROTopCutting::ActivateCutting(tracks, foreignBody); }},
      {"TopObInMode", [&] { KROTopCutting::ActivateCutting(s.body, tracks, 7); }},
      {"TopObInNull", [&] { KROTopCutting::ForceActivate(nullptr); }},
      {"TopObInFrozen", [&] { int n = 0; delete[] onFrozen.DisconnectFace(frozen.faces[0], n); }},
  };
  for (const Case& c : cases) EXPECT_EQ(KROTopRaisedKey(c.call), c.key) << c.key;
  EXPECT_EQ(op.RetrieveCuttingStatus(s.faces[0]), 0);
  EXPECT_EQ(op.RetrieveCuttingStatus(s.shell), 0);
  EXPECT_EQ(op.RetrieveCuttingStatus(frozen.faces[0]), 1);  // the refused cut kept its mark
  EXPECT_EQ(Faces(frozen.shell).size(), 1u);
  PLXCloseRootContainer(g);
}

// The square of 10 disconnected along its marked chord x = 3: pieces of 30
// and 70.
void ExpectChordAtThree(KROTopologicalOperator& op, KROFace* face) {
  int n = 0;
  std::unique_ptr<KROFace*[]> two(op.DisconnectFace(face, n));
  ASSERT_EQ(n, 2);
  const std::vector<double> areas = SortedAreas(two.get(), n);
  EXPECT_NEAR(areas[0], 30.0, 1e-9);
  EXPECT_NEAR(areas[1], 70.0, 1e-9);
}

TEST_F(CuttingMarksTest, OnlyActiveContextsCut) {
  kro_test::Solid s = Square(10.0);
  KROTopologicalOperator op(f, nullptr, s.body);
  MarkChord(op, s, 3.0, 10.0);
  KROTopCutting::DesactivateCutting(tracks);
  int n = 0;
  std::unique_ptr<KROFace*[]> none(op.DisconnectFace(s.faces[0], n));
  ASSERT_EQ(n, 1);
  EXPECT_EQ(none[0], s.faces[0]);
  EXPECT_EQ(op.RetrieveCuttingStatus(s.faces[0]), 1 | 2);
  KROTopCutting::ActivateCutting(s.body, tracks, 0);
  ExpectChordAtThree(op, s.faces[0]);
}

TEST_F(CuttingMarksTest, ForceActivateRestoresTheBodyAndEveryContextOfIt) {
  kro_test::Solid s = Square(10.0);
  KROTopologicalOperator op(f, nullptr, s.body);
  MarkChord(op, s, 3.0, 10.0);
  KROTopCutting::DesactivateCutting(tracks);
  KROTopBodyTools::Inactivate(tracks);
  ASSERT_FALSE(tracks->IsActive());
  ASSERT_FALSE(kro_topoops::KROTopIsContextActive(s.body, tracks));
  KROTopCutting::ForceActivate(tracks);
  EXPECT_TRUE(tracks->IsActive());
  EXPECT_TRUE(kro_topoops::KROTopIsContextActive(s.body, tracks));
  ExpectChordAtThree(op, s.faces[0]);  // the reactivated marks cut again
}

// Marks and context settings are kept by factory and tag: a factory made
// after another closed, at its address when the allocator gives it back,
// making the same objects with the same tags, finds none of them.
TEST_F(CuttingMarksTest, ClosedFactoryLeavesNoMarks) {
  kro_test::Solid s = Square(10.0);
  {
    KROTopologicalOperator op(f, nullptr, s.body);
    MarkChord(op, s, 3.0, 10.0);
    EXPECT_EQ(op.RetrieveCuttingStatus(s.faces[0]), 1 | 2);
  }
  KROTopCutting::DesactivateCutting(tracks);
  const KROGeoFactory* closed = f;
  PLXCloseRootContainer(f);
  std::vector<KROGeoFactory*> others;
  f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  while (f != closed && others.size() < 8) {
    others.push_back(f);
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  }
  for (KROGeoFactory* g : others) PLXCloseRootContainer(g);
  tracks = f->CreateBody();
  tracksWire = tracks->CreateWire();
  tracks->AddDomain(tracksWire);
  kro_test::Solid again = Square(10.0);
  KROTopologicalOperator op(f, nullptr, again.body);
  EXPECT_EQ(op.RetrieveCuttingStatus(again.faces[0]), 0);
  std::vector<kro_topoops::KROTopMark> marks;
  kro_topoops::KROTopGetMarks(again.faces[0], marks);
  EXPECT_TRUE(marks.empty());
  EXPECT_TRUE(kro_topoops::KROTopIsContextActive(again.body, tracks));
  std::vector<KROGeometry*> carriers;
  kro_topoops::KROTopGetCarriers(f, carriers);
  EXPECT_TRUE(carriers.empty());
}

// The sizes of the factory's cutting records, as text.
std::string Sizes(KROGeoFactory* f) {
  const kro_topoops::KROTopCuttingSizes s = kro_topoops::KROTopGetCuttingSizes(f);
  return "carriers " + std::to_string(s.carriers) + ", marks " + std::to_string(s.marks) + ", contexts " +
         std::to_string(s.contexts) + ", origins " + std::to_string(s.origins) + ", disconnect " +
         std::to_string(s.disconnect);
}

// A session that cuts one skin again and again with bodies it removes
// afterwards: each run marks the face with a new chord body, duplicates
// that body and the skin (origins, copied marks), sets contexts of the
// chord bodies and removes everything it made. Once the factory
// reclaims the removed objects, what was kept for the factory is what it
// was before the first run, run after run; the skin's own marks, the
// first run's, stay.
TEST_F(CuttingMarksTest, RepeatedRunsLeaveTheTablesAsTheyWereOnceReclaimed) {
  kro_test::Solid s = Square(10.0);
  {
    KROTopologicalOperator op(f, nullptr, s.body);
    MarkChord(op, s, 5.0, 10.0);  // a lasting cut, made by the fixture's tracks
  }
  KROTopCutting::ActivateCutting(s.body, tracks, 0);
  f->ReclaimRemoved();
  const kro_topoops::KROTopCuttingSizes before = kro_topoops::KROTopGetCuttingSizes(f);
  const std::string beforeText = Sizes(f);
  ASSERT_EQ(before.marks, 3u);
  const size_t lyingOn = kro_topoops::KROTopCountLyingOn(f);
  for (int run = 0; run < 12; ++run) {
    SCOPED_TRACE(run);
    KROBody* cutter = f->CreateBody();
    KROWire* wire = cutter->CreateWire();
    cutter->AddDomain(wire);
    const double c = 1.0 + 0.5 * run, p[2] = {c, 0}, q[2] = {c, 10};
    KROEdge* chord = Line(cutter, nullptr, nullptr, p, q);
    wire->AddCell(chord, 1);
    KROBody* copy = f->CreateBody();
    {
      KROTopologicalOperator op(f, nullptr, s.body);
      op.SetCutting(s.faces[0], s.edges[0], 2, Start(chord), nullptr, chord);
      op.SetCutting(s.faces[0], s.edges[2], 2, End(chord), nullptr, chord);
      op.SetCutting(s.faces[0], chord, nullptr);
      std::unique_ptr<KROSmartBodyDuplicator> dup(copy->CreateSmartDuplicator(cutter));
      dup->Run();
      KROTopCutting::ActivateCutting(s.body, copy, 1);
      KROTopCutting::DesactivateCutting(cutter);
      // A copy of the skin carries the face's marks (copied once more).
      KROBody* skin = f->CreateBody();
      std::unique_ptr<KROSmartBodyDuplicator> skinDup(skin->CreateSmartDuplicator(s.body));
      skinDup->Run();
      std::vector<kro_topoops::KROTopMark> copied;
      kro_topoops::KROTopGetMarks(skinDup->GetDuplicateCell(s.faces[0]), copied);
      EXPECT_EQ(copied.size(), 9u);
      std::vector<kro_topoops::KROTopMark> active;
      kro_topoops::KROTopGetActiveMarks(s.faces[0], active);
      EXPECT_EQ(active.size(), 3u);  // the lasting cut's; the chord's and its copy's are off
      const kro_topoops::KROTopCuttingSizes during = kro_topoops::KROTopGetCuttingSizes(f);
      EXPECT_GT(during.marks, before.marks);
      EXPECT_GT(during.origins, before.origins);
      EXPECT_GT(during.contexts, before.contexts);
      KROTopologicalOperator remover(f);
      remover.RemoveBody(skin);
      remover.RemoveBody(copy);
      remover.RemoveBody(cutter);
    }
    f->ReclaimRemoved();
    EXPECT_EQ(Sizes(f), beforeText);
    EXPECT_EQ(kro_topoops::KROTopCountLyingOn(f), lyingOn);
    // The lasting cut still cuts.
    std::vector<kro_topoops::KROTopMark> marks;
    kro_topoops::KROTopGetActiveMarks(s.faces[0], marks);
    EXPECT_EQ(marks.size(), 3u);
  }
}

// What a reclaim keeps: a context naming a removed body is still read
// through a live duplicate of that body, and through a mark on a live face
// naming the removed body; it goes with the last of them.
TEST_F(CuttingMarksTest, ContextsOfRemovedBodiesStayWhileSomethingStillReadsThem) {
  kro_test::Solid s = Square(10.0);
  KROTopologicalOperator op(f, nullptr, s.body);
  MarkChord(op, s, 3.0, 10.0);
  KROBody* copy = f->CreateBody();
  std::unique_ptr<KROSmartBodyDuplicator> dup(copy->CreateSmartDuplicator(tracks));
  dup->Run();
  // Off for the tracks: for their duplicate too, through its origin.
  KROTopCutting::ActivateCutting(s.body, tracks, 1);
  ASSERT_FALSE(kro_topoops::KROTopIsContextActive(s.body, copy));
  // A mark of the face's own edge made by a body that then goes, its
  // context off.
  KROBody* gone = f->CreateBody();
  kro_topoops::KROTopMark m;
  m.kind = kro_topoops::KROTopMarkInside;
  m.cell = s.edges[1];
  m.markedBody = s.body;
  m.markingBody = gone;
  kro_topoops::KROTopAddMark(s.faces[0], m);
  KROTopCutting::ActivateCutting(s.body, gone, 1);
  KROTopologicalOperator remover(f);
  remover.RemoveBody(tracks);
  remover.RemoveBody(gone);
  tracks = nullptr;
  dup.reset();
  f->ReclaimRemoved();
  EXPECT_FALSE(kro_topoops::KROTopIsContextActive(s.body, copy));
  std::vector<kro_topoops::KROTopMark> all, active;
  kro_topoops::KROTopGetMarks(s.faces[0], all);
  kro_topoops::KROTopGetActiveMarks(s.faces[0], active);
  EXPECT_EQ(all.size(), 4u);  // the copy's three and the edge's
  EXPECT_TRUE(active.empty());
  EXPECT_EQ(kro_topoops::KROTopGetCuttingSizes(f).contexts, 4u);
  // The duplicate gone: its marks and the tracks' context go; the edge's
  // mark still reads its context.
  remover.RemoveBody(copy);
  f->ReclaimRemoved();
  kro_topoops::KROTopGetMarks(s.faces[0], all);
  kro_topoops::KROTopGetActiveMarks(s.faces[0], active);
  EXPECT_EQ(all.size(), 1u);
  EXPECT_TRUE(active.empty());
  EXPECT_EQ(kro_topoops::KROTopGetCuttingSizes(f).contexts, 2u);
  EXPECT_EQ(kro_topoops::KROTopGetCuttingSizes(f).origins, 0u);
  kro_topoops::KROTopClearMarks(s.faces[0]);
  f->ReclaimRemoved();
  EXPECT_EQ(Sizes(f), "carriers 0, marks 0, contexts 0, origins 0, disconnect 0");
}

// A face held by two skins cut in one of them: the pieces replace it there
// only, the other skin keeps the whole face.
TEST_F(CuttingMarksTest, FaceDisconnectedInOneDomain) {
  kro_test::Solid s = Square(10.0);
  KROShell* other = s.body->CreateShell(3);
  s.body->AddDomain(other);
  other->AddCell(s.faces[0], 1);
  KROTopologicalOperator op(f, nullptr, s.body);
  MarkChord(op, s, 3.0, 10.0);
  int n = 0;
  EXPECT_EQ(KROTopRaisedKey([&] { op.DisconnectFace(s.faces[0], tracksWire, n); }), "TopObInNotBounding");
  EXPECT_EQ(op.RetrieveCuttingStatus(s.faces[0]), 1 | 2);
  std::unique_ptr<KROFace*[]> two(op.DisconnectFace(s.faces[0], s.shell, n));
  ASSERT_EQ(n, 2);
  const std::vector<double> areas = SortedAreas(two.get(), n);
  EXPECT_NEAR(areas[0], 30.0, 1e-9);
  EXPECT_NEAR(areas[1], 70.0, 1e-9);
  const std::vector<KROFace*> cut = Faces(s.shell);
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_TRUE((cut[0] == two[0] && cut[1] == two[1]) || (cut[0] == two[1] && cut[1] == two[0]));
  const std::vector<KROFace*> kept = Faces(other);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0], s.faces[0]);
  EXPECT_NEAR(Area(kept[0]), 100.0, 1e-9);
}

// The cut of a face by a chord splits the bottom and top edges: each is
// reported subdivided with edge reporting, the face with face reporting.
TEST_F(CuttingMarksTest, DisconnectionReportsFollowTheEdgeAndFaceSwitches) {
  struct Case {
    int edges, faces;
  };
  for (const Case c : {Case{1, 1}, Case{1, 0}, Case{0, 1}, Case{0, 0}}) {
    SCOPED_TRACE(::testing::Message() << "edges " << c.edges << " faces " << c.faces);
    kro_test::Solid s = Square(10.0);
    KROPLXJournalList journal;
    KROTopologicalOperator op(f, &journal, s.body);
    op.SetEdgeReporting(c.edges);
    op.SetFaceReporting(c.faces);
    MarkChord(op, s, 3.0, 10.0);
    int n = 0;
    std::unique_ptr<KROFace*[]> two(op.DisconnectFace(s.faces[0], n));
    ASSERT_EQ(n, 2);
    int edgeReports = 0, faceReports = 0;
    for (int i = 1; i <= journal.GetNbChildren(); ++i) {
      const KROPLXJournalItem* item = journal.GetChild(i)->CastToReportItem();
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->GetType(), 24);
      ASSERT_EQ(item->GetOldObjects().Size(), 1);
      ASSERT_EQ(item->GetNewObjects().Size(), 2);
      const KROGeometry* old = item->GetOldObjects()[1];
      if (old == s.faces[0]) {
        ++faceReports;
      } else {
        EXPECT_TRUE(old == s.edges[0] || old == s.edges[2]);
        ++edgeReports;
      }
    }
    EXPECT_EQ(edgeReports, 2 * c.edges);
    EXPECT_EQ(faceReports, c.faces);
  }
}

TEST_F(CuttingMarksTest, MarksFollowDuplicationAndAFrozenBodyIsCutAsAnActiveCopy) {
  kro_test::Solid s = Square(10.0, 1);
  KROTopologicalOperator op(f, nullptr, s.body);
  KROEdge* chord = MarkChord(op, s, 4.0, 10.0);
  EXPECT_EQ(KROTopCutting::AsksForCuttingActivation(tracks, s.body), 1);
  EXPECT_EQ(KROTopCutting::AsksForCuttingActivation(s.body, tracks), 0);
  // The marking body duplicated: its image chord marks the face too.
  KROBody* tracksCopy = f->CreateBody();
  std::unique_ptr<KROSmartBodyDuplicator> dup(tracksCopy->CreateSmartDuplicator(tracks));
  dup->Run();
  std::vector<kro_topoops::KROTopMark> marks;
  kro_topoops::KROTopGetMarks(s.faces[0], marks);
  EXPECT_EQ(marks.size(), 6u);
  EXPECT_TRUE(std::any_of(marks.begin(), marks.end(), [&](const kro_topoops::KROTopMark& m) {
    return m.cell == dup->GetDuplicateCell(chord) && m.markingBody == tracksCopy;
  }));
  EXPECT_EQ(KROTopCutting::AsksForCuttingActivation(tracksCopy, s.body), 1);
  KROTopCutting::DestroyCutting(s.body, tracksCopy);
  kro_topoops::KROTopGetMarks(s.faces[0], marks);
  EXPECT_EQ(marks.size(), 3u);
  // The frozen body is replaced by an active duplicate carrying the marks.
  KROTopBooleanOperator bop(f);
  KROBody* first = s.body;
  KRODomain* shell = s.shell;
  ASSERT_EQ(bop.ActivateBodies(first, tracks, shell, nullptr), 1);
  ASSERT_NE(first, s.body);
  ASSERT_TRUE(first->HoldsDomain(shell));
  EXPECT_EQ(KROTopCutting::AsksForCuttingActivation(tracks, first), 1);
  bop.SetBody(first);
  EXPECT_EQ(bop.DisconnectShell(shell, 1), 1);
  std::vector<double> areas;
  for (KROFace* p : Faces(shell)) areas.push_back(Area(p));
  std::sort(areas.begin(), areas.end());
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_NEAR(areas[0], 40.0, 1e-9);
  EXPECT_NEAR(areas[1], 60.0, 1e-9);
  // The original is untouched, its marks kept.
  EXPECT_EQ(Faces(s.shell).size(), 1u);
  EXPECT_EQ(op.RetrieveCuttingStatus(s.faces[0]), 1 | 2);
  KROTopCutting::DestroyCutting(first, tracks);
  EXPECT_EQ(KROTopCutting::AsksForCuttingActivation(tracks, first), 1);  // through the original's marks
  KROTopCutting::DestroyCutting(s.body, tracks);
  EXPECT_EQ(KROTopCutting::AsksForCuttingActivation(tracks, first), 0);
}

TEST_F(CuttingMarksTest, CleanersRemoveMarksAndDataButKeepOtherAttributes) {
  kro_test::Solid s = Square(10.0);
  KROTopologicalOperator op(f, nullptr, s.body);
  KROEdge* chord = MarkChord(op, s, 5.0, 10.0);
  const double p[2] = {1, 1}, q[2] = {1, 2};
  KROEdge* second = Line(tracks, nullptr, nullptr, p, q);
  op.SetCutting(s.faces[0], second, nullptr);
  const int32_t key = KROGiveUniqueAttributeKey();
  s.faces[0]->PutAttribute(key, int32_t{7});
  kro_topoops::KROTopAddDisconnectSide(s.edges[1], {s.faces[0], 1, 0});
  KROTopCutting::ActivateCutting(s.body, tracks, 1);
  KROSubdBooleanCleaner(s.body, tracks, 0);
  EXPECT_EQ(op.RetrieveCuttingStatus(s.faces[0]), 0);
  EXPECT_FALSE(kro_topoops::KROTopHasDisconnectData(s.edges[1]));
  EXPECT_TRUE(kro_topoops::KROTopIsContextActive(s.body, tracks));  // the setting is gone
  int32_t value = 0;
  EXPECT_EQ(s.faces[0]->GetAttribute(key, value), 1);
  EXPECT_EQ(value, 7);
  // Marks the body's cells made on another body go with it too.
  kro_test::Solid t = Square(10.0);
  KROTopologicalOperator op2(f, nullptr, t.body);
  op2.SetCutting(t.faces[0], chord, nullptr);
  op.CleanTemporaryBoolean(tracks);
  EXPECT_EQ(op2.RetrieveCuttingStatus(t.faces[0]), 0);
}

}  // namespace

namespace {

class PropagationTest : public CuttingMarksTest {
 protected:
  // The square cut by the chord x = 4 (upwards), its pieces left and right.
  void CutByChord(KROTopologicalOperator& op, kro_test::Solid& s, KROFace*& left, KROFace*& right) {
    s = Square(10.0);
    chord = MarkChord(op, s, 4.0, 10.0);
    op.DisconnectShell(s.shell, 1);
    const std::vector<KROFace*> pieces = Faces(s.shell);
    ASSERT_EQ(pieces.size(), 2u);
    left = Area(pieces[0]) < 50.0 ? pieces[0] : pieces[1];
    right = left == pieces[0] ? pieces[1] : pieces[0];
  }
  KROEdge* chord = nullptr;
};

TEST_F(PropagationTest, GroupsStopAtCuttingEdgesAndTakeTheirSide) {
  kro_test::Solid s;
  KROTopologicalOperator op(f, nullptr, nullptr);
  KROFace *left = nullptr, *right = nullptr;
  CutByChord(op, s, left, right);
  struct Case {
    KROFace* start;
    KROBody* disconnector;
    int position;
  };
  const Case cases[] = {{left, nullptr, 1}, {right, nullptr, -1}, {left, tracks, 1}, {right, tracks, -1}};
  for (const Case& c : cases) {
    int n = 0, position = 0;
    std::unique_ptr<KROCell*[]> group(op.PropagatePositionVsDisconnector(c.start, n, s.shell, position, c.disconnector));
    ASSERT_EQ(n, 1);
    EXPECT_EQ(group[0], c.start);
    EXPECT_EQ(position, c.position);
  }
  // Without the data the whole shell is one group touching no cut.
  op.CleanDisconnectInfo(s.shell);
  int n = 0, position = 0;
  std::unique_ptr<KROCell*[]> all(op.PropagatePositionVsDisconnector(left, n, s.shell, position));
  EXPECT_EQ(n, 2);
  EXPECT_EQ(position, 10);
}

TEST_F(PropagationTest, ContradictorySidesRaiseThePropagationError) {
  // A piece between two parallel cutting edges run the same way lies on
  // the right of one and on the left of the other.
  kro_test::Solid s = Square(10.0);
  KROTopologicalOperator op(f, nullptr, s.body);
  const double a[2] = {4, 0}, b[2] = {4, 10}, c[2] = {6, 0}, d[2] = {6, 10};
  KROEdge* up = Line(tracks, nullptr, nullptr, a, b);
  KROEdge* down = Line(tracks, nullptr, nullptr, c, d);
  op.SetCutting(s.faces[0], s.edges[0], 2, Start(up), nullptr, up);
  op.SetCutting(s.faces[0], s.edges[2], 2, End(up), nullptr, up);
  op.SetCutting(s.faces[0], s.edges[0], 2, Start(down), nullptr, down);
  op.SetCutting(s.faces[0], s.edges[2], 2, End(down), nullptr, down);
  op.SetCutting(s.faces[0], up, nullptr);
  op.SetCutting(s.faces[0], down, nullptr);
  op.DisconnectShell(s.shell, 1);
  KROFace* middle = nullptr;
  for (KROFace* p : Faces(s.shell))
    if (std::abs(Area(p) - 20.0) < 1e-9) middle = p;
  ASSERT_NE(middle, nullptr);
  int number = 0;
  KRO_TRY {
    int n = 0, position = 0;
    delete[] op.PropagatePositionVsDisconnector(middle, n, s.shell, position);
  }
  KRO_CATCH(KROSubdPropagatePositionIntError, e) { number = e->GetNumber(); }
  KRO_ENDTRY
  EXPECT_EQ(number, 0x20008);
}

TEST_F(PropagationTest, ShellDisconnectableByAChordButNotByAHair) {
  kro_test::Solid s = Square(10.0, 1);
  KROTopologicalOperator op(f, nullptr, s.body);
  const double a[2] = {4, 0}, b[2] = {4, 10}, h[2] = {4, 5};
  for (const double* end : {b, h}) {
    KROBody* wb = f->CreateBody();
    KROWire* w = wb->CreateWire();
    wb->AddDomain(w);
    KROEdge* e = Line(wb, nullptr, nullptr, a, end);
    w->AddCell(e, 1);
    op.SetCutting(s.faces[0], s.edges[0], 2, Start(e), nullptr, e);
    if (end == b) op.SetCutting(s.faces[0], s.edges[2], 2, End(e), nullptr, e);
    op.SetCutting(s.faces[0], e, nullptr);
    KROGeometryVector before, after;
    f->GetObjects(before);
    KROCell *l = nullptr, *r = nullptr;
    EXPECT_EQ(op.ShellDisconnectable(s.shell, w, &l, &r), end == b ? 1 : 0);
    EXPECT_EQ(l, end == b ? s.faces[0] : nullptr);
    EXPECT_EQ(r, l);
    f->GetObjects(after);
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(Faces(s.shell).size(), 1u);
    EXPECT_EQ(op.IsCutting(s.body, s.shell, w), 1);
    op.UnsetCutting(s.faces[0], e);
    op.UnsetCutting(s.faces[0], s.edges[0], 2, Start(e));
    op.UnsetCutting(s.faces[0], s.edges[2], 2, End(e));
    EXPECT_EQ(op.IsCutting(s.body, s.shell, w), 0);
  }
}

}  // namespace

namespace {

class SplitAtVerticesTest : public CuttingMarksTest {
 protected:
  KROVertex* PointVertex(KROBody* b, double x, double y) {
    KROVertex* v = b->CreateVertex();
    v->SetPoint(f->CreateMacroPoint(f->CreateCartesianPoint(KROMathPoint(x, y, 0))));
    return v;
  }
  static int32_t LoopSize(const KROFace* face) { return face->GetDomain(1)->GetNbCellUses(); }
};

TEST_F(SplitAtVerticesTest, SplitVertexPutsTheVertexIntoEachKindOfCell) {
  kro_test::Solid s = Square(10.0);
  KROTopologicalOperator op(f, nullptr, s.body);
  struct Case {
    const char* name;
    std::function<KROCell*()> support;
    double x, y;
    int code;
    int32_t loop;  // the face's loop size afterwards
  };
  const Case cases[] = {
      {"outside an edge", [&] { return s.edges[1]; }, 20, 0, 1, 4},
      {"outside the face", [&] { return s.faces[0]; }, 5, -3, 1, 4},
      {"inside an edge", [&] { return s.edges[0]; }, 3, 0, 0, 5},
      {"on a vertex", [&] { return s.vertices[2]; }, 10, 10, 0, 5},
      {"inside the face", [&] { return s.faces[0]; }, 5, 5, 0, 5},
      {"on the face's boundary", [&] { return s.faces[0]; }, 10, 4, 0, 6},
  };
  for (const Case& c : cases) {
    KROVertex* v = PointVertex(tracks, c.x, c.y);
    EXPECT_EQ(op.SplitVertex(c.support(), v), c.code) << c.name;
    EXPECT_EQ(LoopSize(s.faces[0]), c.loop) << c.name;
    EXPECT_NEAR(Area(s.faces[0]), 100.0, 1e-9) << c.name;
  }
  EXPECT_EQ(s.faces[0]->GetNbDomains(), 2);  // the isolated vertex
}

TEST_F(SplitAtVerticesTest, WireSplitAtTheCuttersPointsStopsPropagation) {
  KROBody* wb = f->CreateBody();
  KROWire* w = wb->CreateWire();
  wb->AddDomain(w);
  const double a[2] = {0, 0}, b[2] = {10, 0};
  plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROEdge* e = Line(wb, nullptr, nullptr, a, b);
  w->AddCell(e, 1);
  KROBody* cutter = f->CreateBody();
  KROVertexInVolume* points = cutter->CreateVertexInVolume();
  cutter->AddDomain(points);
  for (double x : {4.0, 10.0, 30.0}) points->AddCell(PointVertex(cutter, x, 0), 1);
  KROTopologicalOperator op(f, nullptr, wb);
  EXPECT_EQ(op.DisconnectWire(w, 1, cutter), 2);
  ASSERT_EQ(w->GetNbCellUses(), 2);
  int n = 0, position = 0;
  std::unique_ptr<KROCell*[]> group(op.PropagatePositionVsDisconnector(w->GetCell(1), n, w, position));
  EXPECT_EQ(n, 1);
  EXPECT_EQ(position, -1);
  std::unique_ptr<KROCell*[]> second(op.PropagatePositionVsDisconnector(w->GetCell(2), n, w, position));
  EXPECT_EQ(n, 1);
  EXPECT_EQ(position, 1);
  op.CleanDisconnectInfo(w);
  std::unique_ptr<KROCell*[]> all(op.PropagatePositionVsDisconnector(w->GetCell(1), n, w, position));
  EXPECT_EQ(n, 2);
  EXPECT_EQ(position, 10);
}

TEST_F(SplitAtVerticesTest, ShellEdgesSplitAtMarkedVerticesWithoutCuttingFaces) {
  kro_test::Solid s = Square(10.0);
  KROTopologicalOperator op(f, nullptr, s.body);
  KROEdge* chord = MarkChord(op, s, 4.0, 10.0);
  EXPECT_EQ(op.DisconnectShellEdges(s.shell, 1), 2);
  EXPECT_EQ(Faces(s.shell).size(), 1u);
  EXPECT_EQ(LoopSize(s.faces[0]), 6);
  EXPECT_NEAR(Area(s.faces[0]), 100.0, 1e-9);
  EXPECT_TRUE(kro_topoops::KROTopHasDisconnectData(Start(chord)));
  EXPECT_TRUE(kro_topoops::KROTopHasDisconnectData(End(chord)));
}

TEST_F(SplitAtVerticesTest, CuttingEdgesChainIntoWires) {
  kro_test::Solid s = Square(10.0);
  KROTopologicalOperator op(f, nullptr, s.body);
  const double p[4][2] = {{1, 1}, {2, 1}, {3, 2}, {3, 4}};
  // A chain of three edges marked out of order (its middle edge reversed),
  // and a lone edge.
  KROEdge* e1 = Line(tracks, nullptr, nullptr, p[0], p[1]);
  KROEdge* e3 = Line(tracks, nullptr, nullptr, p[2], p[3]);
  KROEdge* e2 = Line(tracks, Start(e3), End(e1), p[2], p[1]);
  const double q[2][2] = {{6, 6}, {7, 7}};
  KROEdge* lone = Line(tracks, nullptr, nullptr, q[0], q[1]);
  for (KROEdge* e : {e3, lone, e1, e2}) op.SetCutting(s.faces[0], e, nullptr);
  KROBody* working = f->CreateBody();
  EXPECT_EQ(op.CreateWiresFromCuttings(s.body, s.shell, working), 2);
  ASSERT_EQ(working->GetNbDomains(), 2);
  KRODomain* chain = working->GetDomain(1);
  ASSERT_EQ(chain->GetNbCellUses(), 3);
  int16_t o[3] = {0, 0, 0};
  const KROCell* cells[3] = {chain->GetCell(1, &o[0]), chain->GetCell(2, &o[1]), chain->GetCell(3, &o[2])};
  // Head to tail whichever way it runs.
  const bool forward = cells[0] == e1;
  EXPECT_EQ(cells[1], e2);
  EXPECT_EQ(cells[forward ? 2 : 0], e3);
  EXPECT_EQ(o[1], forward ? -1 : 1);
  EXPECT_EQ(working->GetDomain(2)->GetCell(1), lone);
}

}  // namespace

namespace {

TEST_F(SplitAtVerticesTest, CrossingCuttingEdgesAreSplitWithThePositionsOfTheirPieces) {
  kro_test::Solid s = Square(10.0);
  KROTopologicalOperator op(f, nullptr, s.body);
  op.SetCreationBody(tracks);
  const double a0[2] = {2, 2}, a1[2] = {8, 8}, b0[2] = {2, 8}, b1[2] = {8, 2}, d0[2] = {8, 5}, d1[2] = {12, 5};
  KROEdge* a = Line(tracks, nullptr, nullptr, a0, a1);
  KROEdge* b = Line(tracks, nullptr, nullptr, b0, b1);
  KROEdge* d = Line(tracks, nullptr, nullptr, d0, d1);
  for (KROEdge* e : {a, b}) op.SetCutting(s.faces[0], e, nullptr);
  int n = 0;
  std::unique_ptr<KROVertex*[]> crossing(op.IntersectCuttingEdges(s.faces[0], a, b, n));
  ASSERT_EQ(n, 1);
  const KROMathPoint centre = crossing[0]->GetPoint()->GetMathPoint();
  EXPECT_NEAR(centre.DistanceTo(KROMathPoint(5, 5, 0)), 0.0, 1e-9);
  int16_t* positions = nullptr;
  std::unique_ptr<KROEdge*[]> pieces(op.SplitCuttingEdge(s.faces[0], a, n, positions));
  std::unique_ptr<int16_t[]> owned(positions);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(End(pieces[0]), crossing[0]);
  EXPECT_EQ(positions[0], -1);
  EXPECT_EQ(positions[1], -1);
  std::vector<kro_topoops::KROTopMark> marks;
  kro_topoops::KROTopGetMarks(s.faces[0], marks);
  EXPECT_EQ(marks.size(), 3u);  // b and the two pieces of a
  // A track leaving the face through its right edge: recorded on the track
  // only, its pieces inside and outside.
  std::unique_ptr<KROVertex*[]> exit(op.IntersectCuttingEdges(s.faces[0], d, s.edges[1], n, 1, 0));
  ASSERT_EQ(n, 1);
  std::unique_ptr<KROEdge*[]> parts(op.SplitCuttingEdge(s.faces[0], d, n, positions));
  std::unique_ptr<int16_t[]> ownedToo(positions);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(positions[0], -1);
  EXPECT_EQ(positions[1], 1);
  EXPECT_EQ(LoopSize(s.faces[0]), 4);  // the boundary edge was not split
}

}  // namespace

namespace {

class WireSimplifyTest : public SplitAtVerticesTest {
 protected:
  // A wire body through the points, one straight edge between each two.
  KROWire* Polyline(KROBody*& body, const std::vector<KROMathPoint>& points) {
    return KROTopTestPolyline(f, body, points);
  }
};

TEST_F(WireSimplifyTest, OptionBitsMergeEdgesOnOneLineOrOneCurve) {
  KROBody* body = nullptr;
  KROWire* w = Polyline(body, {KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0), KROMathPoint(3, 0, 0), KROMathPoint(3, 2, 0)});
  KROPLXJournalList journal;
  KROTopologicalOperator op(f, &journal, body);
  int done = -1;
  EXPECT_EQ(op.Simplify(body, w, nullptr, 0, &done), 0);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(op.Simplify(body, w, nullptr, 1), 0);  // no two edges share a curve
  EXPECT_EQ(op.Simplify(body, w, nullptr, 2, &done), 1);
  EXPECT_EQ(done, 1);
  ASSERT_EQ(w->GetNbCellUses(), 2);
  const KROEdge* merged = static_cast<KROEdge*>(w->GetCell(1));
  EXPECT_NEAR(Start(merged)->GetPoint()->GetMathPoint().DistanceTo(KROMathPoint(0, 0, 0)), 0.0, 1e-12);
  EXPECT_NEAR(End(merged)->GetPoint()->GetMathPoint().DistanceTo(KROMathPoint(3, 0, 0)), 0.0, 1e-12);
  EXPECT_EQ(End(merged), Start(static_cast<KROEdge*>(w->GetCell(2))));
  ASSERT_EQ(journal.GetNbChildren(), 1);
  EXPECT_EQ(journal.Next()->CastToReportItem()->GetType(), 25);
  // Pieces of one curve, split at a cutting point, are one edge again.
  KROBody* cutter = f->CreateBody();
  KROVertexInVolume* points = cutter->CreateVertexInVolume();
  cutter->AddDomain(points);
  points->AddCell(PointVertex(cutter, 1.5, 0), 1);
  ASSERT_EQ(op.DisconnectWire(w, 0, cutter), 1);
  ASSERT_EQ(w->GetNbCellUses(), 3);
  EXPECT_EQ(op.Simplify(body, w, nullptr, 1), 1);
  EXPECT_EQ(w->GetNbCellUses(), 2);
  EXPECT_EQ(KROTopRaisedKey([&] { op.Simplify(body, w, nullptr, 4); }), "TopObInOption");
  EXPECT_EQ(KROTopRaisedKey([&] { op.Simplify(body, nullptr, nullptr, 1); }), "TopObInNull");
  EXPECT_EQ(w->GetNbCellUses(), 2);
}

}  // namespace
