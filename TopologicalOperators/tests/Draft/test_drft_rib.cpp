// The draft ribbon over both kinds: B = [0,10]x[0,20]x[0,30] drafted from
// its bottom (neutral) and the sphere R = 10 by its reflect line, in place
// and turned 30 degrees about (1, 2, 3) / sqrt(14), moved by (7, -4, 2):
// what each kind answers, what it refuses, the bookkeeping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "KRODrftRib.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathSetOfPointsND.h"
#include "KROLine.h"
#include "KRODraftSurface.h"
#include "KRODraftSurfaceComputer.h"
#include "KRONtrlDrftRibGeoNuplet.h"
#include "KROSurLimits.h"
#include "KROCrvLimits.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPoint.h"
#include "KROVertex.h"
#include "KRORibInit.h"
#include "KRORlmNuplet.h"
#include "KROSolidFixtures.h"
#include "KROTopRibMacroTool.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibSupport.h"

namespace {

int Raised(const std::function<void()>& call) {
  try {
    call();
  } catch (const KROErrorThrow& e) {
    return e.Get()->GetNumber();
  }
  return -1;
}

class DrftRib : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    if (GetParam()) {
      const KROMathVector k = KROMathVector(1.0, 2.0, 3.0).Normalized();
      const double c = std::cos(KROPI / 6.0), s = std::sin(KROPI / 6.0);
      auto turn = [&](const KROMathVector& v) { return v * c + (k ^ v) * s + k * ((k * v) * (1.0 - c)); };
      x = turn(KROMathVector(1, 0, 0)), y = turn(KROMathVector(0, 1, 0)), z = turn(KROMathVector(0, 0, 1));
      o = KROMathPoint(7.0, -4.0, 2.0);
    }
    creation = f->CreateBody();
  }
  void TearDown() override {
    for (KRORibMultiInitManager* m : managers) delete m;
    managers.clear();
    PLXCloseRootContainer(f);
  }
  // A draft ribbon and, after it, its macro tool go.
  struct Made {
    std::unique_ptr<KROTopRibMacroTool> macro;
    std::unique_ptr<KRODrftRib> ribbon;
  };
  Made Make(const kro_test::Solid& solid, const std::vector<KROFace*>& toDraft, int type,
            const std::vector<KROFace*>& neutral, double angle = 5.0) {
    KROListPtrKROBody bodies;
    KROListPtrKRODomain domains;
    for (int i = 0; i < (type == 0 ? 2 : 1); ++i) {
      bodies.Append(solid.body);
      domains.Append(solid.shell);
    }
    Made made;
    made.ribbon.reset(
        new KRODrftRib(creation, toDraft, bodies, domains, nullptr, z, angle, type, nullptr, neutral));
    made.macro.reset(made.ribbon->GetMacroTool());
    return made;
  }
  KROGeoFactory* f = nullptr;
  KROBody* creation = nullptr;
  KROMathPoint o{0, 0, 0};
  KROMathVector x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  std::vector<KRORibMultiInitManager*> managers;
};

}  // namespace

// B's four sides from its bottom: seeded and propagated through the
// wrapper, the ribbon closes round the bottom with one step on each side;
// the neutral kind answers its indices, faces and heights.
TEST_P(DrftRib, NeutralKind) {
  const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + x * 10.0, o + y * 20.0, o + z * 30.0);
  const std::vector<KROFace*> sides = {box.faces[1], box.faces[2], box.faces[3], box.faces[4]};
  Made made = Make(box, sides, KRODrftRib::NeutralDraft, {box.faces[0]});
  KRODrftRib& ribbon = *made.ribbon;
  EXPECT_EQ(ribbon.GetDraftRibbonType(), 0);
  EXPECT_EQ(ribbon.GetSelfXType(), -1);
  EXPECT_EQ(ribbon.GetSkin(), nullptr);
  EXPECT_EQ(ribbon.GetInitialIndex(), 1);
  EXPECT_EQ(ribbon.GetNeutralIndex(), 2);
  EXPECT_EQ(ribbon.GetListOfNeutralFaces().size(), 1u);
  EXPECT_EQ(ribbon.GetDraftAngle(), 5.0);
  KROMathVector pull;
  ribbon.GetDraftDirection(pull);
  EXPECT_LT((pull - z).Norm(), 1e-12);
  double heights[2] = {0, 0};
  ribbon.GetGlobalHeight(heights);
  EXPECT_EQ(heights[0], -heights[1]);
  EXPECT_GT(heights[1], 0.0);
  ribbon.FindInitialNuplet(managers);
  ASSERT_GT(ribbon.GetNbNuplets(), 0);
  ribbon.Propagate(managers);
  EXPECT_EQ(ribbon.IsClosed(), 1);
  EXPECT_EQ(ribbon.GetEndOfRib() - ribbon.GetStartOfRib() + 1, 4);
  // Closed across B's sharp corners: not smoothly.
  EXPECT_FALSE(ribbon.IsSmoothlyClosed());
  EXPECT_EQ(ribbon.GetSupportEdgesType(), 1);
  EXPECT_EQ(ribbon.GetAngleAnalysis(), 1);
  EXPECT_FALSE(ribbon.IsRibbonCompletelyOutside());
  for (int32_t k = ribbon.GetStartOfRib(); k <= ribbon.GetEndOfRib(); ++k) {
    KROTopRibNuplet* step = ribbon.GetNuplet(k);
    EXPECT_EQ(ribbon.GetTrackVsConeLocation(step), 1);
    EXPECT_FALSE(ribbon.IsNupletFromOut(step));
    EXPECT_FALSE(ribbon.IsSpecialKeepEdge(step));
    EXPECT_EQ(ribbon.GetEdgeType(step), 1);
    EXPECT_EQ(ribbon.GetInitialSupportIndex(step), 1);
    EXPECT_FALSE(ribbon.IsNupletUsedInRelim(step));
    ribbon.SetNupletRelimStatus(step, true);
    EXPECT_TRUE(ribbon.IsNupletUsedInRelim(step));
    EXPECT_EQ(Raised([&] { ribbon.WithSpecialFace(step); }), 15);
  }
  EXPECT_EQ(Raised([&] { ribbon.GetNuplet(0); }), 0x20011);
  EXPECT_EQ(Raised([&] { ribbon.GetNuplet(ribbon.GetNbNuplets() + 1); }), 0x20011);
  // The steps along the bottom edges lie along their supports: each side
  // once.
  ribbon.StoreInitialSupports();
  EXPECT_EQ(ribbon.GetListOfInitialSupports().size(), 4u);
  ribbon.StoreInitialSupports();
  EXPECT_EQ(ribbon.GetListOfInitialSupports().size(), 4u);
  // One candidate set stored once.
  auto* faces = reinterpret_cast<KRORelimCandidateFaces*>(&ribbon);
  ribbon.AddOuterRCF(faces);
  ribbon.AddOuterRCF(faces);
  EXPECT_EQ(ribbon.GetOuterRCF().size(), 1u);
  // The second side of a bi draft: the other way, another angle.
  ribbon.UpdateMacroTool(z * -1.0, 9.0);
  ribbon.GetDraftDirection(pull);
  EXPECT_LT((pull + z).Norm(), 1e-12);
  EXPECT_EQ(ribbon.GetDraftAngle(), 9.0);
  // Drafting one side is included in the four sides' ribbon.
  Made one = Make(box, {box.faces[3]}, KRODrftRib::NeutralDraft, {box.faces[0]});
  EXPECT_TRUE(one.ribbon->IsIncludedIn(ribbon));
}

// Wire edges along pcurves: a new edge on the pcurve's own edge curve,
// bounded at the pcurve's ends (swapped for orientation -1), or at the
// parameters given; an edge that exists takes a further pcurve; sides and
// orientations other than +-1 are refused.
TEST_P(DrftRib, WireEdges) {
  const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + x * 10.0, o + y * 20.0, o + z * 30.0);
  Made made = Make(box, {box.faces[2]}, KRODrftRib::NeutralDraft, {box.faces[0]});
  made.ribbon->FindInitialNuplet(managers);
  ASSERT_GT(made.ribbon->GetNbNuplets(), 0);
  KROTopRibNuplet* step = made.ribbon->GetNuplet(made.ribbon->GetStartOfRib());
  KROPlane* side = f->CreatePlane(o, y, z);    // (u, v) = (y, z)
  KROPlane* bottom = f->CreatePlane(o, x, y);  // (u, v) = (x, y)
  KROPCurve* along = f->CreatePLine(KROSurParam(0.0, 0.0), KROSurParam(20.0, 0.0), side);
  auto ends = [&](KROEdge* e) {
    KROVertex *a = nullptr, *b = nullptr;
    e->GetVertices(&a, &b);
    return std::make_pair(a->GetPoint()->GetMathPoint(), b->GetPoint()->GetMathPoint());
  };
  for (int orientation : {1, -1}) {
    KROEdge* edge = nullptr;
    CreateWireEdge(step, 1, edge, along, orientation, nullptr, nullptr);
    ASSERT_NE(edge, nullptr);
    const auto e = ends(edge);
    const KROMathPoint first = orientation == 1 ? o : o + y * 20.0, last = orientation == 1 ? o + y * 20.0 : o;
    EXPECT_LT(e.first.DistanceTo(first), 1e-9) << orientation;
    EXPECT_LT(e.second.DistanceTo(last), 1e-9) << orientation;
  }
  KROEdge* edge = nullptr;
  const KROCrvParam a(5.0, along), b(15.0, along);
  CreateWireEdge(step, -1, edge, along, 1, &a, &b);
  const auto e = ends(edge);
  EXPECT_LT(e.first.DistanceTo(o + y * 5.0), 1e-9);
  EXPECT_LT(e.second.DistanceTo(o + y * 15.0), 1e-9);
  // The bottom's line along the same stretch joins the edge.
  KROPCurve* under = f->CreatePLine(KROSurParam(0.0, 0.0), KROSurParam(0.0, 20.0), bottom);
  CreateWireEdge(step, 1, edge, under, 1, nullptr, nullptr);
  EXPECT_NE(edge->GetCurve()->GetPCurveOn(bottom), nullptr);
  KROEdge* none = nullptr;
  EXPECT_EQ(Raised([&] { CreateWireEdge(step, 0, none, along, 1, nullptr, nullptr); }), 15);
  EXPECT_EQ(Raised([&] { CreateWireEdge(step, 1, none, along, 2, nullptr, nullptr); }), 15);
  EXPECT_EQ(none, nullptr);
}

// B's four sides cut into export segments: one per side (the ribbon closes
// across sharp corners: not smoothly, so open for the export), each with a
// draft surface computer whose surface is the plane through the side's
// bottom edge leaning 5 degrees: at height 30 it lies 30 tan 5 degrees =
// 2.6246599 from the side, inwards for all four (the top narrows to
// 10 - 2 x 2.6246599 by 20 - 2 x 2.6246599). Equal heights: one
// transversal edge at every junction.
TEST_P(DrftRib, ExportSegmentsOfTheBox) {
  const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + x * 10.0, o + y * 20.0, o + z * 30.0);
  const std::vector<KROFace*> sides = {box.faces[1], box.faces[2], box.faces[3], box.faces[4]};
  Made made = Make(box, sides, KRODrftRib::NeutralDraft, {box.faces[0]});
  KRODrftRib& ribbon = *made.ribbon;
  ribbon.FindInitialNuplet(managers);
  ribbon.Propagate(managers);
  bool closed = true;
  std::vector<KRODrftRibExportData> segments;
  int32_t count = 0;
  ribbon.UpdateGeoNupletsForExport(closed, segments, count);
  EXPECT_FALSE(closed);
  EXPECT_EQ(count, ribbon.GetNbNuplets());
  ASSERT_EQ(segments.size(), 4u);
  const double t = std::tan(5.0 * KRODegreeToRadian);
  std::vector<KROFace*> seen;
  for (const KRODrftRibExportData& segment : segments) {
    EXPECT_EQ(segment.start, segment.end);
    for (int k : {0, 1}) {
      EXPECT_EQ(segment.startCount[k], 1);
      EXPECT_EQ(segment.endCount[k], 1);
      EXPECT_TRUE(segment.topEdge[k]);
    }
    EXPECT_TRUE(segment.relimitationOrientation == 1 || segment.relimitationOrientation == -1);
    KROTopRibNuplet* step = ribbon.GetNuplet(segment.start);
    auto* geo = dynamic_cast<KRONtrlDrftRibGeoNuplet*>(step->GetGeoNuplet());
    ASSERT_NE(geo, nullptr);
    KRODraftSurfaceComputer* computer = geo->GetDSC();
    ASSERT_NE(computer, nullptr);
    EXPECT_EQ(computer->GetBasisKind(), 1);  // a plane
    double low = 0, high = 0;
    geo->GetHeight(low, high);
    EXPECT_LT(low, 0.0);
    EXPECT_GT(high, 30.0);
    // The side and its outer normal.
    KROFace* face = nullptr;
    for (KROFace* s : sides)
      if (made.macro->GetSupportImage(s) == step->GetSupp(1)->GetSuppCell()) face = s;
    ASSERT_NE(face, nullptr);
    seen.push_back(face);
    const KROMathVector outer = face == box.faces[1]   ? y * -1.0
                                : face == box.faces[2] ? x * -1.0
                                : face == box.faces[3] ? x
                                                       : y;
    const KROMathPoint onSide = face == box.faces[3] || face == box.faces[4] ? o + x * 10.0 + y * 20.0 : o;
    const double middle = 0.5 * (segment.startParam.GetParam() + segment.endParam.GetParam());
    const KROSurParam uv = computer->GetSurfaceParam(KROCrvParam(middle, geo->GetPCurve()));
    KROMathPoint p;
    computer->GetSurface()->Evaluate(uv.GetU(), 30.0, &p);
    EXPECT_NEAR((p - o) * z, 30.0, 1e-9);
    EXPECT_NEAR((p - onSide) * outer, -30.0 * t, 1e-9);  // inwards
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
  bool same = true;
  EXPECT_EQ(ribbon.GetGeoExtrapolationDirection(false, 1, 1, 3, 1, same), -1);
  EXPECT_EQ(ribbon.GetGeoExtrapolationDirection(false, 1, 1, 3, -1, same), 1);
  EXPECT_EQ(ribbon.GetGeoExtrapolationDirection(false, 2, 3, 3, 1, same), 1);
  EXPECT_EQ(ribbon.GetGeoExtrapolationDirection(false, 1, 3, 3, 1, same), 2);
  EXPECT_FALSE(same);
  EXPECT_EQ(ribbon.GetGeoExtrapolationDirection(true, 1, 1, 3, 1, same), 0);
}

// The cylinder r = 5, h = 10 from its bottom disc: the ribbon closes
// smoothly round the circle; every segment's surface lies on the cone of
// half-angle 5 degrees through the bottom circle, narrowing along the pull:
// radius 5 - 10 tan 5 degrees = 4.1251134 at height 10 (apex at
// 57.150262).
TEST_P(DrftRib, ExportSegmentsOfTheCylinder) {
  const kro_test::Solid cylinder = kro_test::BuildSeamedCylinder(f, o, o + z * 10.0, 5.0);
  Made made = Make(cylinder, {cylinder.faces[2]}, KRODrftRib::NeutralDraft, {cylinder.faces[1]});
  KRODrftRib& ribbon = *made.ribbon;
  ribbon.FindInitialNuplet(managers);
  ribbon.Propagate(managers);
  bool closed = false;
  std::vector<KRODrftRibExportData> segments;
  int32_t count = 0;
  ribbon.UpdateGeoNupletsForExport(closed, segments, count);
  EXPECT_TRUE(closed);
  ASSERT_GE(segments.size(), 1u);
  const double t = std::tan(5.0 * KRODegreeToRadian);
  for (const KRODrftRibExportData& segment : segments) {
    auto* geo = dynamic_cast<KRONtrlDrftRibGeoNuplet*>(ribbon.GetNuplet(segment.start)->GetGeoNuplet());
    ASSERT_NE(geo, nullptr);
    KRODraftSurfaceComputer* computer = geo->GetDSC();
    ASSERT_NE(computer, nullptr);
    EXPECT_EQ(computer->GetBasisKind(), 2);  // a cone
    for (double f : {0.25, 0.5, 0.75}) {
      const double at = segment.startParam.GetParam() + f * (segment.endParam.GetParam() - segment.startParam.GetParam());
      const KROSurParam uv = computer->GetSurfaceParam(KROCrvParam(at, geo->GetPCurve()));
      KROMathPoint p;
      computer->GetSurface()->Evaluate(uv.GetU(), 10.0, &p);
      const KROMathVector d = p - o;
      const double h = d * z;
      EXPECT_NEAR(h, 10.0, 1e-9);
      EXPECT_NEAR((d - z * h).Norm(), 5.0 - 10.0 * t, 1e-9);
    }
  }
}

// The draft surfaces of the segments: B's four sides (the ribbon meets
// itself, nothing to extend) keep their computers' planes; B's side x = 0
// alone is an open ribbon of one step: its plane is extended at both ends
// by a tenth of its width (nothing to reach beyond the real faces).
TEST_P(DrftRib, DraftSurfacesOfTheSegments) {
  const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + x * 10.0, o + y * 20.0, o + z * 30.0);
  {
    const std::vector<KROFace*> sides = {box.faces[1], box.faces[2], box.faces[3], box.faces[4]};
    Made made = Make(box, sides, KRODrftRib::NeutralDraft, {box.faces[0]});
    made.ribbon->FindInitialNuplet(managers);
    made.ribbon->Propagate(managers);
    bool closed = false;
    std::vector<KRODrftRibExportData> segments;
    int32_t count = 0;
    made.ribbon->UpdateGeoNupletsForExport(closed, segments, count);
    made.ribbon->CreateAndStoreDraftSurfaces(segments, closed);
    for (const KRODrftRibExportData& segment : segments) {
      auto* geo = dynamic_cast<KRONtrlDrftRibGeoNuplet*>(made.ribbon->GetNuplet(segment.start)->GetGeoNuplet());
      EXPECT_EQ(segment.surface, geo->GetDSC()->GetSurface());
      EXPECT_EQ(segment.code, 0);
      EXPECT_TRUE(segment.surfaceOrientation == 1 || segment.surfaceOrientation == -1);
      EXPECT_NE(segment.map, nullptr);
      EXPECT_GE(geo->GetDSCDiag(1), 0);
    }
  }
  Made one = Make(box, {box.faces[2]}, KRODrftRib::NeutralDraft, {box.faces[0]});
  one.ribbon->FindInitialNuplet(managers);
  one.ribbon->RemoveUnusedNuplets(0);
  ASSERT_EQ(one.ribbon->GetNbNuplets(), 1);
  bool closed = true;
  std::vector<KRODrftRibExportData> segments;
  int32_t count = 0;
  one.ribbon->UpdateGeoNupletsForExport(closed, segments, count);
  EXPECT_FALSE(closed);
  ASSERT_EQ(segments.size(), 1u);
  auto* geo = dynamic_cast<KRONtrlDrftRibGeoNuplet*>(one.ribbon->GetNuplet(1)->GetGeoNuplet());
  KROSurLimits before;
  geo->GetDSC()->GetSurface()->GetLimits(before);
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  before.GetExtremities(u0, u1, v0, v1);
  one.ribbon->CreateAndStoreDraftSurfaces(segments, closed);
  EXPECT_EQ(segments[0].code, 2);
  KROSurLimits after;
  segments[0].surface->GetLimits(after);
  double a0 = 0, a1 = 0, b0 = 0, b1 = 0;
  after.GetExtremities(a0, a1, b0, b1);
  EXPECT_NEAR(a0, u0 - 0.1 * (u1 - u0), 1e-9);
  EXPECT_NEAR(a1, u1 + 0.1 * (u1 - u0), 1e-9);
  EXPECT_EQ(b0, v0);
  EXPECT_EQ(b1, v1);
}

// What the relimitation of B's drafted sides starts from: every step lies
// along its side (in or confused) with edge type 1, so on the convex side
// (type 1 in play) one list of four entry nuplets, the draft face at
// support 1 and the side at support 2, each on the step's track; the
// concave side is never used (its all-inside flag cleared). A step outside
// in the middle splits the list in two (in, out, in, in: one and two). The
// inverted first side of a bi draft puts the draft face at support 2.
TEST_P(DrftRib, InitialRelimitationNuplets) {
  const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + x * 10.0, o + y * 20.0, o + z * 30.0);
  const std::vector<KROFace*> sides = {box.faces[1], box.faces[2], box.faces[3], box.faces[4]};
  Made made = Make(box, sides, KRODrftRib::NeutralDraft, {box.faces[0]});
  KRODrftRib& ribbon = *made.ribbon;
  ribbon.FindInitialNuplet(managers);
  ribbon.Propagate(managers);
  const int32_t start = ribbon.GetStartOfRib(), end = ribbon.GetEndOfRib();
  ASSERT_EQ(end - start, 3);
  EXPECT_EQ(ribbon.GetNupletOrientation(start, end), ribbon.GetNuplet(start)->GetOrientation());
  KROFace* draft[2] = {box.faces[5], box.faces[0]};  // stand-ins for the draft faces
  auto release = [](KRODrftRib& r) {
    for (int32_t i = 0; i < r.GetNbOfInitialConvexRelimNupletLists(); ++i) {
      KROListPtrKROTopRibNuplet* list = r.GetInitialConvexRelimNuplet(i);
      for (int32_t k = 1; k <= list->Size(); ++k) delete (*list)[k];
      list->RemoveAll();
    }
  };
  int states[2] = {2, 2};
  bool inserted[2] = {true, true};
  int32_t convex = 0, concave = 0;
  ribbon.CreateInitialRelimNuplets(start, end, draft, 1, states, 1, inserted, convex, concave);
  EXPECT_EQ(convex, 4);
  EXPECT_EQ(concave, 0);
  EXPECT_FALSE(inserted[0] || inserted[1]);
  EXPECT_EQ(states[0], 1);
  EXPECT_EQ(states[1], 2);
  EXPECT_TRUE(ribbon.RelimUsesAllInsideNuplets(1));
  EXPECT_FALSE(ribbon.RelimUsesAllInsideNuplets(-1));
  EXPECT_EQ(ribbon.GetConvexRlmDrftSpprtIndex(), 1);
  EXPECT_EQ(ribbon.GetConcavRlmDrftSpprtIndex(), 2);
  ASSERT_EQ(ribbon.GetNbOfInitialConvexRelimNupletLists(), 1);
  EXPECT_EQ(ribbon.GetNbOfInitialConcavRelimNupletLists(), 0);
  KROListPtrKROTopRibNuplet* list = ribbon.GetInitialConvexRelimNuplet(0);
  ASSERT_EQ(list->Size(), 4);
  for (int32_t k = 1; k <= 4; ++k) {
    auto* n = dynamic_cast<KRORlmInNuplet*>((*list)[k]);
    ASSERT_NE(n, nullptr);
    KROTopRibNuplet* step = ribbon.GetNuplet(start + k - 1);
    EXPECT_EQ(n->GetInitialNuplet(), step);
    EXPECT_EQ(n->GetSupp(1)->GetSuppCell(), draft[0]);
    EXPECT_EQ(n->GetSupp(2)->GetSuppCell(), step->GetSupp(1)->GetSuppCell());
    EXPECT_EQ(n->GetTrack(1), step->GetTrack(1));
    EXPECT_TRUE(ribbon.IsNupletUsedInRelim(step));
  }
  EXPECT_FALSE(ribbon.GetListOfContactEdges().empty());
  EXPECT_EQ(Raised([&] { ribbon.GetInitialConvexRelimNuplet(1); }), 15);
  int bad[2] = {0, 2};
  EXPECT_EQ(Raised([&] { ribbon.CreateInitialRelimNuplets(start, end, draft, 1, bad, 1, inserted, convex, concave); }),
            15);
  EXPECT_EQ(Raised([&] { ribbon.CreateInitialRelimNuplets(start, end, draft, 1, states, 0, inserted, convex, concave); }),
            15);
  release(ribbon);
  // In, out, in, in: two lists; inverted and along the orientation, the
  // convex nuplets go to the front.
  Made second = Make(box, sides, KRODrftRib::NeutralDraft, {box.faces[0]});
  second.ribbon->FindInitialNuplet(managers);
  second.ribbon->Propagate(managers);
  const int32_t s2 = second.ribbon->GetStartOfRib();
  second.ribbon->GetNuplet(s2 + 1)->SetSolType(2, 0);  // on the extrapolation: not in its support
  second.ribbon->SetInvertRelimNuplet(true);
  int fresh[2] = {2, 2};
  second.ribbon->CreateInitialRelimNuplets(s2, s2 + 3, draft, 1, fresh, 1, inserted, convex, concave);
  EXPECT_EQ(convex, 3);
  ASSERT_EQ(second.ribbon->GetNbOfInitialConvexRelimNupletLists(), 2);
  EXPECT_EQ(second.ribbon->GetInitialConvexRelimNuplet(0)->Size(), 1);
  EXPECT_EQ(second.ribbon->GetInitialConvexRelimNuplet(1)->Size(), 2);
  EXPECT_TRUE(inserted[0]);
  EXPECT_EQ(second.ribbon->GetConvexRlmDrftSpprtIndex(), 2);
  auto* front = dynamic_cast<KRORlmInNuplet*>((*second.ribbon->GetInitialConvexRelimNuplet(1))[1]);
  EXPECT_EQ(front->GetInitialNuplet(), second.ribbon->GetNuplet(s2 + 3));
  EXPECT_EQ(front->GetSupp(2)->GetSuppCell(), draft[0]);
  release(*second.ribbon);
}

// Relimited faces replace the draft faces position by position; a face in
// neither list changes nothing; lists of different sizes are refused.
TEST_P(DrftRib, DraftFacesReplacedByRelimitedOnes) {
  const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + x * 10.0, o + y * 20.0, o + z * 30.0);
  Made made = Make(box, {box.faces[2]}, KRODrftRib::NeutralDraft, {box.faces[0]});
  KRODrftRib& ribbon = *made.ribbon;
  ribbon.AddDraftFace(true, box.faces[3]);
  ribbon.AddDraftFace(false, box.faces[4]);
  ribbon.MajDraftFacesForRelim({box.faces[3], box.faces[5]}, {box.faces[1], box.faces[0]});
  const std::vector<KROFace*>* extra = nullptr;
  EXPECT_EQ(ribbon.GetDraftFacesForRelim(1, &extra), std::vector<KROFace*>({box.faces[1]}));
  EXPECT_EQ(ribbon.GetDraftFacesForRelim(-1), std::vector<KROFace*>({box.faces[4]}));
  ASSERT_NE(extra, nullptr);
  EXPECT_TRUE(extra->empty());
  EXPECT_EQ(Raised([&] { ribbon.MajDraftFacesForRelim({box.faces[3]}, {}); }), 0x20002);
  EXPECT_EQ(ribbon.GetRuleLineForHighRelim(), nullptr);
  EXPECT_EQ(ribbon.GetRuleLineForLowRelim(), nullptr);
}

// The support edges of B's segments: each segment's steps roll on one
// track, the side's bottom edge: one support edge and two break
// parameters, strictly monotonic; equal consecutive breaks, or a segment
// out of range, are refused.
TEST_P(DrftRib, SupportEdgesOfTheSegments) {
  const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + x * 10.0, o + y * 20.0, o + z * 30.0);
  const std::vector<KROFace*> sides = {box.faces[1], box.faces[2], box.faces[3], box.faces[4]};
  Made made = Make(box, sides, KRODrftRib::NeutralDraft, {box.faces[0]});
  KRODrftRib& ribbon = *made.ribbon;
  ribbon.FindInitialNuplet(managers);
  ribbon.Propagate(managers);
  bool closed = false;
  std::vector<KRODrftRibExportData> segments;
  int32_t count = 0;
  ribbon.UpdateGeoNupletsForExport(closed, segments, count);
  for (int32_t i = 0; i < static_cast<int32_t>(segments.size()); ++i) {
    KRODrftSupportEdges edges;
    ribbon.InitializeDrftSupportEdges(edges, i, segments);
    ASSERT_EQ(edges.breaks.size(), 2u);
    std::vector<int> types;
    int direction = 0;
    ribbon.GetSupportEdges(segments[i].start, segments[i].end, edges, types, direction);
    ASSERT_EQ(edges.trackEdges.size(), 1u);
    EXPECT_EQ(edges.trackEdges[0], ribbon.GetNuplet(segments[i].start)->GetTrack(1));
    EXPECT_EQ(edges.supportFaces[0], ribbon.GetNuplet(segments[i].start)->GetSupp(1)->GetSuppCell());
    EXPECT_EQ(types.size(), 1u);
    EXPECT_EQ(direction, edges.breaks[0].GetParam() < edges.breaks[1].GetParam() ? 1 : -1);
  }
  KRODrftSupportEdges edges;
  EXPECT_EQ(Raised([&] { ribbon.InitializeDrftSupportEdges(edges, static_cast<int32_t>(segments.size()), segments); }),
            15);
  edges.breaks = {KROCrvParam(0.0), KROCrvParam(0.5), KROCrvParam(0.5), KROCrvParam(1.0)};
  std::vector<int> types;
  int direction = 0;
  EXPECT_EQ(Raised([&] {
              ribbon.GetSupportEdges(segments[0].start, segments[0].end, edges, types, direction);
            }),
            15);
  edges.breaks = {KROCrvParam(1.0), KROCrvParam(0.5), KROCrvParam(0.7)};
  EXPECT_EQ(Raised([&] {
              ribbon.GetSupportEdges(segments[0].start, segments[0].end, edges, types, direction);
            }),
            15);
}

// The maps between curves: a bi draft's second draft maps 10 parameters at
// 1/11 to 10/11 of the interval, the gap the distance between the curves
// (two lines 2 apart); a pcurve against itself through its merged edge
// curve maps identically with no gap; a curve that does not hold the
// pcurve, or a target of another kind, are refused.
TEST_P(DrftRib, MapsBetweenCurves) {
  KROPlane* plane = f->CreatePlane(o, x, y);
  KROPCurve* a = f->CreatePLine(KROSurParam(0.0, 0.0), KROSurParam(10.0, 0.0), plane);
  KROPCurve* b = f->CreatePLine(KROSurParam(0.0, 2.0), KROSurParam(10.0, 2.0), plane);
  KROMathSetOfPointsND map(2);
  double gap = -1;
  KRODrftRib::Get2ndMappingForBiDraft(a, b, 0.0, 11.0, 10, map, gap);
  ASSERT_EQ(map.GetNumberOfPoints(), 10);
  for (int i = 1; i <= 10; ++i) {
    EXPECT_NEAR(map.GetPoint(i)[0], i, 1e-12);
    EXPECT_EQ(map.GetPoint(i)[0], map.GetPoint(i)[1]);
  }
  EXPECT_NEAR(gap, 2.0, 1e-9);
  KROCurve* const curves[1] = {a};
  KROEdgeCurve* merged = f->CreateMergedCurve(1, curves, nullptr, 0.0);
  KROMathSetOfPointsND input(2), output(2);
  for (double t : {0.0, 2.5, 10.0}) {
    const double pair[2] = {t, t};
    input.AddPoint(pair);
  }
  KRODrftRib::GetMappingForDraftMergedCurve(merged, a, merged, input, output, gap);
  ASSERT_EQ(output.GetNumberOfPoints(), 3);
  EXPECT_LT(gap, 1e-9);
  KRODrftRib::GetMappingForDraftMergedCurve(a, a, a, input, output, gap);
  EXPECT_LT(gap, 1e-9);
  KROMathSetOfPointsND more(2);
  EXPECT_EQ(Raised([&] { KRODrftRib::GetMappingForDraftMergedCurve(merged, b, a, input, more, gap); }), 15);
  KROLine* line = f->CreateLine(o, o + x);
  EXPECT_EQ(Raised([&] { KRODrftRib::GetMappingForDraftMergedCurve(a, a, line, input, more, gap); }), 15);
  EXPECT_EQ(Raised([&] { KRODrftRib::GetMappingForDraftMergedCurve(nullptr, a, a, input, more, gap); }), 15);
}

// Edges made on a draft surface between two of its parameters, and the
// breaks kept within a valid area.
TEST_P(DrftRib, EdgesOnADraftSurface) {
  const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + x * 10.0, o + y * 20.0, o + z * 30.0);
  Made made = Make(box, {box.faces[2]}, KRODrftRib::NeutralDraft, {box.faces[0]});
  KROPlane* plane = f->CreatePlane(o, x, y);
  for (int16_t orientation : {1, -1}) {
    KROPCurve* pcurve = nullptr;
    KROEdge* edge = nullptr;
    made.ribbon->CreateEdgeOnDraft(plane, KROSurParam(0.0, 0.0), KROSurParam(5.0, 0.0), orientation, pcurve, edge);
    ASSERT_NE(edge, nullptr);
    ASSERT_NE(pcurve, nullptr);
    KROVertex *a = nullptr, *b = nullptr;
    edge->GetVertices(&a, &b);
    const KROMathPoint from = orientation == 1 ? o : o + x * 5.0, to = orientation == 1 ? o + x * 5.0 : o;
    EXPECT_LT(a->GetPoint()->GetMathPoint().DistanceTo(from), 1e-9);
    EXPECT_LT(b->GetPoint()->GetMathPoint().DistanceTo(to), 1e-9);
  }
  KROPCurve* pcurve = nullptr;
  KROEdge* edge = nullptr;
  EXPECT_EQ(Raised([&] {
              made.ribbon->CreateEdgeOnDraft(plane, KROSurParam(0, 0), KROSurParam(1, 0), 0, pcurve, edge);
            }),
            15);
  for (int orientation : {1, -1}) {
    std::vector<KROCrvParam> params;
    for (double t : {0.0, 0.2, 1.0, 2.0, 3.0, 4.0}) params.emplace_back(t);
    int32_t first = 10, second = 10;
    // Two below, one above.
    KRODrftRib::ResetIntervallOnValidArea(0.5, 3.5, orientation, params, first, second);
    ASSERT_EQ(params.size(), 3u);
    EXPECT_EQ(params.front().GetParam(), 1.0);
    EXPECT_EQ(params.back().GetParam(), 3.0);
    EXPECT_EQ(first, orientation == 1 ? 12 : 11);
    EXPECT_EQ(second, orientation == 1 ? 9 : 8);
  }
}

// Neighbouring segments whose heights on one side are 10 and 5: the taller
// gets 2 transversal edges there with ratio 0.5, the other 1; heights within
// the resolution leave 1 on both.
TEST_P(DrftRib, TransversalEdgesWhereHeightsDiffer) {
  const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + x * 10.0, o + y * 20.0, o + z * 30.0);
  const std::vector<KROFace*> sides = {box.faces[1], box.faces[2], box.faces[3], box.faces[4]};
  Made made = Make(box, sides, KRODrftRib::NeutralDraft, {box.faces[0]});
  KRODrftRib& ribbon = *made.ribbon;
  ribbon.FindInitialNuplet(managers);
  ribbon.Propagate(managers);
  bool closed = false;
  std::vector<KRODrftRibExportData> segments;
  int32_t count = 0;
  ribbon.UpdateGeoNupletsForExport(closed, segments, count);
  ASSERT_GE(segments.size(), 3u);
  auto geo = [&](size_t i) {
    return dynamic_cast<KRONtrlDrftRibGeoNuplet*>(ribbon.GetNuplet(segments[i].start)->GetGeoNuplet());
  };
  geo(0)->SetHeight(-10.0, 10.0);
  geo(1)->SetHeight(-5.0, 10.0 + 1e-4);
  geo(2)->SetHeight(-5.0, 10.0);
  for (KRODrftRibExportData& s : segments)
    for (int k : {0, 1}) s.startCount[k] = s.endCount[k] = 1;
  const int32_t second = 1;
  ribbon.UpdateExportDataForTransversalEdges(segments, false, &second);
  EXPECT_EQ(segments[0].endCount[0], 2);
  EXPECT_EQ(segments[1].startCount[0], 1);
  EXPECT_NEAR(segments[0].endRatio[0], 0.5, 1e-12);
  EXPECT_EQ(segments[0].endCount[1], 1);  // 10 and 10.0001: within the resolution
  EXPECT_EQ(segments[1].startCount[1], 1);
  EXPECT_EQ(segments[1].endCount[0], 1);  // 5 and 5
  EXPECT_EQ(segments[2].startCount[0], 1);
}

// The sphere by its reflect line: the reflect kind answers index 1, no
// neutral faces, never from outside, and refuses the neutral questions.
TEST_P(DrftRib, ReflectKind) {
  const kro_test::Solid sphere = kro_test::BuildSphere(f, KROMathAxis(o, x, y, z), 10.0);
  Made made = Make(sphere, sphere.faces, KRODrftRib::ReflectDraft, {});
  KRODrftRib& ribbon = *made.ribbon;
  EXPECT_EQ(ribbon.GetInitialIndex(), 1);
  EXPECT_EQ(Raised([&] { ribbon.GetNeutralIndex(); }), 15);
  EXPECT_EQ(Raised([&] { ribbon.IsIncludedIn(ribbon); }), 15);
  EXPECT_TRUE(ribbon.GetListOfNeutralFaces().empty());
  EXPECT_TRUE(ribbon.GetListOfEquivNeutralFaces().empty());
  ribbon.FindInitialNuplet(managers);
  ribbon.Propagate(managers);
  EXPECT_EQ(ribbon.IsClosed(), 1);
  EXPECT_FALSE(ribbon.IsRibbonCompletelyOutside());
  for (int32_t k = ribbon.GetStartOfRib(); k <= ribbon.GetEndOfRib(); ++k) {
    KROTopRibNuplet* step = ribbon.GetNuplet(k);
    EXPECT_FALSE(ribbon.IsNupletFromOut(step));
    EXPECT_EQ(ribbon.GetTrackVsConeLocation(step), 1);
    EXPECT_FALSE(ribbon.GetTwistAboveTrack(step) || ribbon.GetTwistBelowTrack(step));
    EXPECT_FALSE(ribbon.IsSpecialKeepEdge(step));  // on faces
    EXPECT_EQ(Raised([&] { ribbon.WithSpecialFace(step); }), 15);
  }
  KROListPtrKROCell edges;
  ribbon.GetEdgesFromOut(edges);
  EXPECT_EQ(edges.Size(), 0);
  EXPECT_EQ(ribbon.GetAngleAnalysis(), 1);
}

// Bad input: a type that is neither neutral nor reflect, a neutral draft
// without neutral faces, a face to draft outside the supports: refused,
// nothing built (the sanitizer sees any macro tool left).
TEST_P(DrftRib, RefusedAtConstruction) {
  const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + x * 10.0, o + y * 20.0, o + z * 30.0);
  const kro_test::Solid other = kro_test::BuildCuboid(f, o + x * 20.0, o + x * 30.0, o + x * 20.0 + y * 10.0,
                                                      o + x * 20.0 + z * 10.0);
  EXPECT_EQ(Raised([&] { Make(box, {box.faces[2]}, 3, {box.faces[0]}); }), 15);
  EXPECT_EQ(Raised([&] { Make(box, {box.faces[2]}, KRODrftRib::NeutralDraft, {}); }), 15);
  EXPECT_EQ(Raised([&] { Make(box, {other.faces[2]}, KRODrftRib::NeutralDraft, {box.faces[0]}); }), 15);
}

// The orientations of a draft surface from the generator's start: on the
// side plane of B (normal x, the generator along y) pulled along z, e = x .
// (y ^ z) = 1 gives -1, -1 and the track's sense; the surface reversed gives
// 1, 1 and the other; a pull along the normal lies in the plane of the
// tangent and the normal, refused.
TEST_P(DrftRib, OrientationsOfADraftSurface) {
  const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + x * 10.0, o + y * 20.0, o + z * 30.0);
  Made made = Make(box, {box.faces[2]}, KRODrftRib::NeutralDraft, {box.faces[0]});
  KROPlane* side = f->CreatePlane(o, y, z);    // (u, v) = (y, z), normal x
  KROPlane* bottom = f->CreatePlane(o, x, y);  // (u, v) = (x, y)
  KROPCurve* left = f->CreatePLine(KROSurParam(0.0, 0.0), KROSurParam(20.0, 0.0), side);
  KROPCurve* right = f->CreatePLine(KROSurParam(0.0, 0.0), KROSurParam(0.0, 20.0), bottom);
  KROCrvLimits l, r;
  left->GetLimits(l);
  right->GetLimits(r);
  KRONtrlDrftRibGeoNuplet geo(false, false);
  geo.SetGeoFactory(f);
  geo.SetLeftSurface(side);
  geo.SetRightSurface(bottom);
  geo.SetLeftSurfaceOrientation(1);
  geo.SetRightSurfaceOrientation(1);
  geo.SetEdgeCurve(f->CreateEdgeCurveFromTwoCurves(left, l, right, r, 1));
  geo.SetCommonTrackOrientation(1);
  geo.SetDraftDirection(z);
  ASSERT_EQ(geo.GetEdgeCurveOrient(), 1);
  int first = 0, second = 0;
  int16_t relimitation = 0;
  made.ribbon->ComputeDataForDraftSurface(&geo, KROCrvParam(5.0, left), first, second, relimitation);
  EXPECT_EQ(first, -1);
  EXPECT_EQ(second, -1);
  EXPECT_EQ(relimitation, 1);
  geo.SetLeftSurfaceOrientation(-1);
  made.ribbon->ComputeDataForDraftSurface(&geo, KROCrvParam(5.0, left), first, second, relimitation);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(relimitation, -1);
  geo.SetCommonTrackOrientation(-1);
  made.ribbon->ComputeDataForDraftSurface(&geo, KROCrvParam(5.0, left), first, second, relimitation);
  EXPECT_EQ(relimitation, 1);
  geo.SetDraftDirection(x);
  EXPECT_EQ(Raised([&] { made.ribbon->ComputeDataForDraftSurface(&geo, KROCrvParam(5.0, left), first, second,
                                                                  relimitation); }),
            15);
}

// Extending a surface's u range: by 1.25 times the extension asked (2 in a
// range of 10: a quarter of it), at least a tenth of the range (0.1 asked:
// 1), nothing beyond 100 ranges (1500 asked) or when the gain, times the
// derivative, is not above the resolution. A request of both ends where
// only the high one could be extended ends with code 1.
TEST(DrftRibSurfaces, ExtensionOfTheURange) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  auto range = [&] {
    KROSurLimits l;
    plane->GetLimits(l);
    double u0, u1, v0, v1;
    l.GetExtremities(u0, u1, v0, v1);
    return std::make_pair(u0, u1);
  };
  const KROMathVector unit(1, 0, 0);
  struct Row {
    double extension;
    int side;
    bool extended;
    double u0, u1;
  };
  for (const Row& r : {Row{2.0, 2, true, 0.0, 12.5}, Row{0.1, 1, true, -1.0, 10.0}, Row{1500.0, 2, false, 0.0, 10.0}}) {
    plane->SetLimits(KROSurLimits(0.0, 10.0, 0.0, 5.0));
    EXPECT_EQ(KRODrftRib::ExtrU(f, plane, r.extension, unit, r.side), r.extended) << r.extension;
    EXPECT_NEAR(range().first, r.u0, 1e-12) << r.extension;
    EXPECT_NEAR(range().second, r.u1, 1e-12) << r.extension;
  }
  plane->SetLimits(KROSurLimits(0.0, 10.0, 0.0, 5.0));
  EXPECT_FALSE(KRODrftRib::ExtrU(f, plane, 0.1, unit * 1e-4, 2));  // 1 x 1e-4 is below the resolution
  EXPECT_EQ(range().second, 10.0);
  const KROMathVector ends[2] = {unit, unit};
  int code = 0;
  KRODrftRib::MinMaxExtrU(f, plane, 1500.0, 2.0, ends, code);
  EXPECT_EQ(code, 1);
  code = 0;
  plane->SetLimits(KROSurLimits(0.0, 10.0, 0.0, 5.0));
  KRODrftRib::MinMaxExtrU(f, plane, 2.0, 2.0, ends, code);
  EXPECT_EQ(code, 2);
  PLXCloseRootContainer(f);
}

// A planar draft surface widened to targets: u at the ends asked by 1.25
// times the gap (at least a tenth of the width), v both ways; a target of
// exactly 0 (a bound on B's face x = 0) is a target like any other, and
// targets not set change nothing.
TEST(DrftRibSurfaces, PlaneWidenedToItsTargets) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  auto limits = [&] {
    KROSurLimits l;
    plane->GetLimits(l);
    std::vector<double> e(4);
    l.GetExtremities(e[0], e[1], e[2], e[3]);
    return e;
  };
  plane->SetLimits(KROSurLimits(2.0, 10.0, 1.0, 5.0));
  const double targets[4] = {0.0, 0.0, 0.0, 7.0};
  const bool lowUAndHighV[4] = {true, false, false, true};
  int code = 0;
  KRODrftRib::ExtrPlane(plane, targets, lowUAndHighV, 2, code, nullptr);
  EXPECT_EQ(code, -1);
  std::vector<double> e = limits();
  EXPECT_NEAR(e[0], 2.0 - 1.25 * 2.0, 1e-12);  // the gap to 0, by 1.25
  EXPECT_EQ(e[1], 10.0);
  EXPECT_EQ(e[2], 1.0);
  EXPECT_NEAR(e[3], 5.0 + 1.25 * 2.0, 1e-12);
  // Only the high end asked: the low target waits.
  plane->SetLimits(KROSurLimits(2.0, 10.0, 1.0, 5.0));
  code = 0;
  KRODrftRib::ExtrPlane(plane, targets, lowUAndHighV, 1, code, nullptr);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(limits()[0], 2.0);
  const bool none[4] = {false, false, false, false};
  plane->SetLimits(KROSurLimits(2.0, 10.0, 1.0, 5.0));
  KRODrftRib::ExtrPlane(plane, targets, none, 2, code, nullptr);
  EXPECT_EQ(limits(), std::vector<double>({2.0, 10.0, 1.0, 5.0}));
  PLXCloseRootContainer(f);
}

// The opposite of the pull's part along a plane: on z = 0 (normal z) the
// pull (1, 0, 1) leaves -x.
TEST(DrftRibUtilities, OppositeTangentDirection) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  const KROMathVector w = ComputeOppositeTangentDirection(plane, 0.3, 0.7, KROMathVector(1, 0, 1));
  EXPECT_LT((w - KROMathVector(-1, 0, 0)).Norm(), 1e-12);
  EXPECT_EQ(Raised([&] { ComputeOppositeTangentDirection(plane, 0, 0, KROMathVector(0, 0, 2)); }), 15);
  EXPECT_EQ(Raised([&] { ComputeOppositeTangentDirection(nullptr, 0, 0, KROMathVector(1, 0, 0)); }), 15);
  PLXCloseRootContainer(f);
}

INSTANTIATE_TEST_SUITE_P(Placements, DrftRib, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Turned" : "InPlace"; });
