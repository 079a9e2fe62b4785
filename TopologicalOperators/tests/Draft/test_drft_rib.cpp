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
#include "KRONtrlDrftRibNuplet.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathSetOfPointsND.h"
#include "KROLine.h"
#include "KROLoop.h"
#include "KROMathDirection.h"
#include "KROPLXJournalList.h"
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

// The sphere R = 10's reflect circle at 5 degrees: 10 sin 5 degrees and
// 10 cos 5 degrees, given to 7 decimals.
constexpr double kCircleHeight = 0.8715574;
constexpr double kCircleRadius = 9.9619470;
constexpr double kDecimals = 1e-7;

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
      kro_test::TurnedTestFrame(x, y, z, o);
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
  // The sides rise from the bottom along the pull: the concave side only.
  EXPECT_EQ(ribbon.GetSupportEdgesType(), 0);
  EXPECT_EQ(ribbon.GetAngleAnalysis(), 1);
  EXPECT_FALSE(ribbon.IsRibbonCompletelyOutside());
  for (int32_t k = ribbon.GetStartOfRib(); k <= ribbon.GetEndOfRib(); ++k) {
    KROTopRibNuplet* step = ribbon.GetNuplet(k);
    EXPECT_EQ(ribbon.GetTrackVsConeLocation(step), 1);
    EXPECT_FALSE(ribbon.IsNupletFromOut(step));
    EXPECT_FALSE(ribbon.IsSpecialKeepEdge(step));
    EXPECT_EQ(ribbon.GetEdgeType(step), 0);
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
// across a sharp corner between two planes: closed for the export, its
// last and first faces to share the line the planes meet on), each with a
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
  closed = false;
  ribbon.UpdateGeoNupletsForExport(closed, segments, count);
  EXPECT_TRUE(closed);
  EXPECT_FALSE(ribbon.IsSmoothlyClosed());
  EXPECT_TRUE(ribbon.IsClosedAtACorner());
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
// along its side (in or confused); with the steps' edge type turned to 1
// (the sides drafted from their top face, the pull reversed) on the convex side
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
  auto convexSteps = [](KRODrftRib& r) {
    for (int32_t k = r.GetStartOfRib(); k <= r.GetEndOfRib(); ++k) {
      auto* n = dynamic_cast<KRONtrlDrftRibNuplet*>(r.GetNuplet(k));
      ASSERT_NE(n, nullptr);
      ASSERT_EQ(n->GetEdgeType(), 0);
      n->InvertEdgeType();
    }
  };
  convexSteps(ribbon);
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
  convexSteps(*second.ribbon);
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

// B's sides drafted from the bottom: each side's bottom edge gets the
// support line of its draft surface (height 0) as its pcurve there, held by
// its edge curve with the computer's map (every point of the edge lies on
// the line where the edge curve says, within the resolution); the support
// line's corners are the edge's vertices, the extended corners the ends of
// the surface's u range. A bi draft's first side holds its line through a
// merged edge curve of its own, the second side's line added to that at
// the same parameters. A bad direction or skin type is refused.
TEST_P(DrftRib, SupportEdgesOnTheDraftSurfaces) {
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
  ribbon.CreateAndStoreDraftSurfaces(segments, closed);
  ASSERT_EQ(segments.size(), 4u);
  const double res = f->GetResolution();
  double perimeter = 0.0;
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const KRODrftRibExportData& segment = segments[static_cast<size_t>(i)];
    KRODrftSupportEdges edges;
    ribbon.InitializeDrftSupportEdges(edges, i, segments);
    std::vector<int> types;
    int direction = 0;
    ribbon.GetSupportEdges(segment.start, segment.end, edges, types, direction);
    KROTopRibGeoNuplet* geo = ribbon.GetNuplet(segment.start)->GetGeoNuplet();
    KROSurParam extended[2], line[2];
    ribbon.CreateSupportEdgesOnDraft(segment.surface, geo, direction, *segment.map, edges, extended, line);
    ASSERT_EQ(edges.draftSupportEdges, edges.trackEdges);
    ASSERT_EQ(edges.draftPCurves.size(), 1u);
    KROPCurve* pcurve = edges.draftPCurves[0];
    EXPECT_EQ(pcurve->GetSurface(), segment.surface);
    KROEdge* edge = edges.trackEdges[0];
    KROEdgeCurve* curve = edge->GetCurve();
    ASSERT_NE(curve->GetOrientation(pcurve), 0);
    EXPECT_LE(curve->GetMaxGap(), res);
    KROCrvLimits limits;
    curve->GetLimits(limits);
    for (double r : {0.0, 0.25, 0.6, 1.0}) {
      const KROCrvParam s(limits.GetLowValue() + r * limits.GetLength());
      EXPECT_LT(pcurve->EvalPoint(curve->GetParamOnCurve(s, pcurve)).DistanceTo(curve->EvalPoint(s)), res) << r;
    }
    KROVertex *a = nullptr, *b = nullptr;
    edge->GetVertices(&a, &b);
    const KROMathPoint p0 = segment.surface->EvalPoint(line[0]), p1 = segment.surface->EvalPoint(line[1]);
    const KROMathPoint va = a->GetPoint()->GetMathPoint(), vb = b->GetPoint()->GetMathPoint();
    EXPECT_LT(std::min(p0.DistanceTo(va) + p1.DistanceTo(vb), p0.DistanceTo(vb) + p1.DistanceTo(va)), 2 * res);
    KROSurLimits surfaceLimits;
    segment.surface->GetLimits(surfaceLimits);
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    surfaceLimits.GetExtremities(u0, u1, v0, v1);
    EXPECT_EQ(extended[0].GetU(), u0);
    EXPECT_EQ(extended[1].GetU(), u1);
    KROCrvLimits onLine;
    pcurve->GetLimits(onLine);
    EXPECT_NEAR(onLine.GetLength(), std::fabs(line[1].GetU() - line[0].GetU()), 1e-12);
    KROMathPoint at;
    KROMathVector su;
    segment.surface->Evaluate(line[0].GetU(), 0.0, &at, &su);
    perimeter += onLine.GetLength() * su.Norm();  // a plane's u runs at constant speed
  }
  // The four support lines run round the bottom, 10 and 20 long.
  EXPECT_NEAR(perimeter, 60.0, 1e-9);
  // A bi draft on the first side: its line through a merged edge curve,
  // the second line added to that one.
  const KRODrftRibExportData& segment = segments[0];
  KROTopRibGeoNuplet* geo = ribbon.GetNuplet(segment.start)->GetGeoNuplet();
  ribbon.SetSkinType(KRODrftRib::BiSkin);
  KROPCurve* lines[2] = {nullptr, nullptr};
  KROEdgeCurve* support = nullptr;
  for (int side : {0, 1}) {
    KRODrftSupportEdges edges;
    ribbon.InitializeDrftSupportEdges(edges, 0, segments);
    std::vector<int> types;
    int direction = 0;
    ribbon.GetSupportEdges(segment.start, segment.end, edges, types, direction);
    support = edges.trackEdges[0]->GetCurve();
    const int before = support->GetNbCurves();
    KROSurParam extended[2], line[2];
    ribbon.CreateSupportEdgesOnDraft(segment.surface, geo, direction, *segment.map, edges, extended, line);
    lines[side] = edges.draftPCurves[0];
    EXPECT_EQ(support->GetNbCurves(), side == 0 ? before + 1 : before);
    EXPECT_NE(support->GetOrientation(lines[side]), 0);
  }
  auto* held = dynamic_cast<KROEdgeCurve*>(support->GetCurve(support->GetNbCurves()));
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->GetReferenceCurve(), lines[0]);
  EXPECT_EQ(held->GetCurve(2), lines[1]);
  EXPECT_LT(held->GetMaxGap(), res);
  KRODrftSupportEdges edges;
  ribbon.InitializeDrftSupportEdges(edges, 0, segments);
  std::vector<int> types;
  int direction = 0;
  ribbon.GetSupportEdges(segment.start, segment.end, edges, types, direction);
  KROSurParam extended[2], line[2];
  EXPECT_EQ(Raised([&] {
              ribbon.CreateSupportEdgesOnDraft(segment.surface, geo, 0, *segment.map, edges, extended, line);
            }),
            15);
  ribbon.SetSkinType(2);
  EXPECT_EQ(Raised([&] {
              ribbon.CreateSupportEdgesOnDraft(segment.surface, geo, direction, *segment.map, edges, extended, line);
            }),
            15);
}

// The edges bounding B's draft faces. Each border structure bounds a
// closed loop: the ends of its edges pair up, the support line's corners
// are the bottom edge's vertices, and a loop of the convex side walked as
// the face assembly walks it encloses the rectangle of the surface's
// parameters below the support line (u range by the convex height). B's
// sides (one segment each, not extended): a top edge on the convex height,
// one transversal edge at each end, the bottom edge as the support border.
// One side alone, extended at both ends, with faces on both sides: an
// extension edge either side of the support edge on both sides.
TEST_P(DrftRib, BordersOfTheDraftFaces) {
  const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + x * 10.0, o + y * 20.0, o + z * 30.0);
  const double res = f->GetResolution();
  auto endsOf = [](KROEdge* e) {
    KROVertex *a = nullptr, *b = nullptr;
    e->GetVertices(&a, &b);
    return std::make_pair(a->GetPoint()->GetMathPoint(), b->GetPoint()->GetMathPoint());
  };
  // Every end of the edges meets another end: the edges close up.
  auto closesUp = [&](const KRODrftBorderEdges& b) {
    std::vector<KROEdge*> all(b.first);
    all.insert(all.end(), b.second.begin(), b.second.end());
    for (KROEdge* e : {b.start[0], b.start[1], b.end[0], b.end[1]})
      if (e) all.push_back(e);
    std::vector<KROMathPoint> points;
    for (KROEdge* e : all) {
      const auto p = endsOf(e);
      points.push_back(p.first);
      points.push_back(p.second);
    }
    std::vector<bool> used(points.size(), false);
    for (size_t i = 0; i < points.size(); ++i) {
      if (used[i]) continue;
      size_t j = i + 1;
      while (j < points.size() && (used[j] || points[i].DistanceTo(points[j]) > res)) ++j;
      if (j == points.size()) return false;
      used[i] = used[j] = true;
    }
    return all.size() >= 4;
  };
  struct Case {
    const char* name;
    std::vector<KROFace*> sides;
    int type;
    size_t support;  // edges of the support border
  };
  const Case cases[] = {
      {"B's four sides, convex", {box.faces[1], box.faces[2], box.faces[3], box.faces[4]}, 1, 1},
      {"one side, both sides, extended", {box.faces[2]}, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Made made = Make(box, c.sides, KRODrftRib::NeutralDraft, {box.faces[0]});
    KRODrftRib& ribbon = *made.ribbon;
    ribbon.FindInitialNuplet(managers);
    if (c.sides.size() > 1)
      ribbon.Propagate(managers);
    else
      ribbon.RemoveUnusedNuplets(0);
    bool closed = false;
    std::vector<KRODrftRibExportData> segments;
    int32_t count = 0;
    ribbon.UpdateGeoNupletsForExport(closed, segments, count);
    ribbon.CreateAndStoreDraftSurfaces(segments, closed);
    ASSERT_EQ(segments.size(), c.sides.size());
    for (int32_t i = 0; i < static_cast<int32_t>(segments.size()); ++i) {
      const KRODrftRibExportData& segment = segments[static_cast<size_t>(i)];
      KRODrftSupportEdges edges;
      ribbon.InitializeDrftSupportEdges(edges, i, segments);
      std::vector<int> types;
      int direction = 0;
      KRODrftBorderEdges borders[2];
      ribbon.CreateWireEdges(i, segments, closed, c.type, edges, types, direction, borders);
      ASSERT_EQ(edges.supportPCurves.size(), 1u);
      for (int k : {0, 1}) {
        SCOPED_TRACE(k);
        const KRODrftBorderEdges& b = borders[k];
        if (c.type != 2 && c.type != 1 - k) {
          EXPECT_TRUE(b.first.empty() && b.second.empty() && !b.start[0] && !b.end[0]);
          continue;
        }
        const std::vector<KROEdge*>& support = k == 0 ? b.second : b.first;
        const std::vector<KROEdge*>& top = k == 0 ? b.first : b.second;
        ASSERT_EQ(support.size(), c.support);
        EXPECT_EQ(support[c.support / 2], edges.trackEdges[0]);
        EXPECT_EQ(top.size(), segment.topEdge[k] ? 1u : 0u);
        EXPECT_TRUE(b.start[0] && b.end[0] && !b.start[1] && !b.end[1]);
        EXPECT_TRUE(closesUp(b));
      }
      // The convex face's loop, as the face assembly walks it: its area in
      // the surface's parameters is the rectangle under the support line.
      if (!segment.topEdge[0]) continue;
      KROFace* face = creation->CreateFace();
      face->SetSurface(segment.surface, static_cast<int16_t>(segment.surfaceOrientation));
      KROLoop* loop = creation->CreateLoop(1);
      face->AddDomain(loop);
      const int16_t s = direction * segment.surfaceOrientation == 1 ? 1 : -1;
      const KRODrftBorderEdges& b = borders[0];
      KROEdge* previous = nullptr;
      KRODrftRib::AddBorderEdges(face, loop, {b.start[0]}, {b.transversal[0]}, 1, s, previous);
      KRODrftRib::AddBorderEdges(face, loop, s == 1 ? b.first : b.second, s == 1 ? b.firstPCurves : b.secondPCurves, 1,
                                 1, previous);
      KRODrftRib::AddBorderEdges(face, loop, {b.end[0]}, {b.transversal[1]}, 1, static_cast<int16_t>(-s), previous);
      KRODrftRib::AddBorderEdges(face, loop, s == 1 ? b.second : b.first, s == 1 ? b.secondPCurves : b.firstPCurves,
                                 -1, -1, previous);
      EXPECT_EQ(loop->GetNbCellUses(), static_cast<int32_t>(2 + b.first.size() + b.second.size()));
      KROSurLimits limits;
      segment.surface->GetLimits(limits);
      double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
      limits.GetExtremities(u0, u1, v0, v1);
      EXPECT_NEAR(std::fabs(loop->CalcArea()), (u1 - u0) * std::fabs(v0), 1e-6);
      // The same edge twice in a row goes in once; bad walks are refused.
      const int32_t uses = loop->GetNbCellUses();
      KRODrftRib::AddBorderEdges(face, loop, {previous}, {nullptr}, 1, 1, previous);
      EXPECT_EQ(loop->GetNbCellUses(), uses);
      EXPECT_EQ(Raised([&] { KRODrftRib::AddBorderEdges(face, loop, {}, {}, 0, 1, previous); }), 15);
      EXPECT_EQ(Raised([&] { KRODrftRib::AddBorderEdges(face, loop, {}, {}, 1, 2, previous); }), 15);
      EXPECT_EQ(Raised([&] { KRODrftRib::AddBorderEdges(face, loop, {previous}, {}, 1, 1, previous); }), 15);
    }
    KRODrftSupportEdges edges;
    std::vector<int> types;
    int direction = 0;
    KRODrftBorderEdges borders[2];
    EXPECT_EQ(Raised([&] { ribbon.CreateWireEdges(-1, segments, closed, 1, edges, types, direction, borders); }), 15);
    EXPECT_EQ(Raised([&] { ribbon.CreateWireEdges(0, segments, closed, 3, edges, types, direction, borders); }), 15);
  }
}

// The draft faces of B's four sides drafted from the bottom: one convex
// face per side on its draft surface, each bounded by one closed loop
// (transversal edge, top edge, transversal edge, the bottom edge) whose
// consecutive edges share their vertices and which encloses the part of
// the surface's parameters beside the support line between the lines
// where the neighbouring sides' planes meet it; the transversal edges,
// on those lines, are shared by neighbouring sides; each face is
// reported once (type 23) from its side; the relimitation starts from one
// convex list. An empty ribbon is refused. One side alone, both sides of
// it: a convex and a concave face.
TEST_P(DrftRib, DraftFacesOfTheSegments) {
  const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + x * 10.0, o + y * 20.0, o + z * 30.0);
  const std::vector<KROFace*> sides = {box.faces[1], box.faces[2], box.faces[3], box.faces[4]};
  Made made = Make(box, sides, KRODrftRib::NeutralDraft, {box.faces[0]});
  KRODrftRib& ribbon = *made.ribbon;
  ribbon.FindInitialNuplet(managers);
  ribbon.Propagate(managers);
  KROPLXJournalList journal;
  ribbon.CreateDraftFaces(&journal);
  // The sides rise from the bottom along the pull: concave faces only.
  const std::vector<KROFace*>& concave = ribbon.GetDraftFacesForRelim(-1);
  ASSERT_EQ(concave.size(), 4u);
  EXPECT_TRUE(ribbon.GetDraftFacesForRelim(1).empty());
  EXPECT_EQ(journal.GetNbChildren(), 4);
  std::vector<KROEdge*> transversal;
  for (KROFace* face : concave) {
    KROLoop* loop = static_cast<KROLoop*>(face->GetDomain(1));
    ASSERT_EQ(loop->GetNbCellUses(), 4);
    EXPECT_GT(loop->CalcArea(), 0.0);
    // The face stands on B's bottom edge and rises above it, across the
    // whole height of B (the draft extent reaches 1.2 times it).
    double lowest = 1e300, highest = -1e300;
    for (int32_t u = 1; u <= 4; ++u) {
      KROVertex *a = nullptr, *b = nullptr;
      static_cast<KROEdge*>(loop->GetCell(u))->GetVertices(&a, &b);
      for (KROVertex* v : {a, b}) {
        const KROMathPoint p = v->GetPoint()->GetMathPoint();
        const double h = KROMathVector(p.GetX() - o.GetX(), p.GetY() - o.GetY(), p.GetZ() - o.GetZ()) * z;
        lowest = std::min(lowest, h);
        highest = std::max(highest, h);
      }
    }
    EXPECT_NEAR(lowest, 0.0, 1e-9);
    EXPECT_GT(highest, 30.0);
    // The face looks out of B, leaning up as the sides narrow upwards.
    int16_t orientation = 1;
    KROSurface* surface = face->GetSurface(&orientation);
    KROSurLimits limits;
    surface->GetLimits(limits);
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    limits.GetExtremities(u0, u1, v0, v1);
    KROMathDirection normal;
    ASSERT_TRUE(face->EvalNormal(KROSurParam(0.5 * (u0 + u1), 0.0), normal));
    const KROMathPoint middle = surface->EvalPoint(0.5 * (u0 + u1), 0.0);
    const KROMathPoint centre = o + x * 5.0 + y * 10.0 + z * 15.0;
    const KROMathVector out(middle.GetX() - centre.GetX(), middle.GetY() - centre.GetY(),
                            middle.GetZ() - centre.GetZ());
    EXPECT_GT(KROMathVector(normal.GetX(), normal.GetY(), normal.GetZ()) * (out - z * (out * z)), 0.0);
    EXPECT_NEAR(KROMathVector(normal.GetX(), normal.GetY(), normal.GetZ()) * z, std::sin(5.0 * KROPI / 180.0), 1e-9);
    for (int32_t u = 1; u <= 4; ++u) {
      int16_t o1 = 1, o2 = 1;
      auto* e1 = static_cast<KROEdge*>(loop->GetCell(u, &o1));
      auto* e2 = static_cast<KROEdge*>(loop->GetCell(u % 4 + 1, &o2));
      KROVertex *a1 = nullptr, *b1 = nullptr, *a2 = nullptr, *b2 = nullptr;
      e1->GetVertices(&a1, &b1);
      e2->GetVertices(&a2, &b2);
      EXPECT_EQ(o1 == 1 ? b1 : a1, o2 == 1 ? a2 : b2) << u;
      if (u % 2 == 1) transversal.push_back(e1);
    }
  }
  // Neighbouring planes meet along the line through their common bottom
  // corner: each junction's transversal edge lies on it, shared by both
  // faces (across the closure too), its top end h tan 5 degrees inside
  // both sides at its height h.
  std::sort(transversal.begin(), transversal.end());
  transversal.erase(std::unique(transversal.begin(), transversal.end()), transversal.end());
  EXPECT_EQ(transversal.size(), 4u);
  const double t = std::tan(5.0 * KROPI / 180.0);
  for (KROEdge* edge : transversal) {
    KROVertex *a = nullptr, *b = nullptr;
    edge->GetVertices(&a, &b);
    for (KROVertex* v : {a, b}) {
      const KROMathPoint p = v->GetPoint()->GetMathPoint();
      const KROMathVector d(p.GetX() - o.GetX(), p.GetY() - o.GetY(), p.GetZ() - o.GetZ());
      const double inset = (d * z) * t;
      EXPECT_NEAR(std::min(std::fabs(d * x - inset), std::fabs(d * x - (10.0 - inset))), 0.0, 1e-9);
      EXPECT_NEAR(std::min(std::fabs(d * y - inset), std::fabs(d * y - (20.0 - inset))), 0.0, 1e-9);
    }
  }
  EXPECT_EQ(ribbon.GetNbOfInitialConcavRelimNupletLists(), 1);
  EXPECT_EQ(ribbon.GetNbOfInitialConvexRelimNupletLists(), 0);
  // The skin: a new skin shell of the creation body holding the four faces.
  Made skinned = Make(box, sides, KRODrftRib::NeutralDraft, {box.faces[0]});
  skinned.ribbon->FindInitialNuplet(managers);
  skinned.ribbon->Propagate(managers);
  skinned.ribbon->CreateSkin(nullptr);
  KRODomain* skin = skinned.ribbon->GetSkin();
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(skin->GetLocation(), 3);
  EXPECT_EQ(skin->GetNbCellUses(), 4);
  for (KROFace* face : skinned.ribbon->GetDraftFacesForRelim(-1)) EXPECT_TRUE(skin->Owns(face));
  // Without a journal the same faces, nothing reported; an empty ribbon
  // is refused with nothing made.
  Made again = Make(box, sides, KRODrftRib::NeutralDraft, {box.faces[0]});
  again.ribbon->FindInitialNuplet(managers);
  again.ribbon->Propagate(managers);
  again.ribbon->CreateDraftFaces(nullptr);
  EXPECT_EQ(again.ribbon->GetDraftFacesForRelim(-1).size(), 4u);
  Made empty = Make(box, sides, KRODrftRib::NeutralDraft, {box.faces[0]});
  EXPECT_EQ(Raised([&] { empty.ribbon->CreateDraftFaces(&journal); }), 15);
  EXPECT_TRUE(empty.ribbon->GetDraftFacesForRelim(-1).empty());
}

// Widened (the angle -5 degrees): the analysis turns the pull and the
// angle over, and the faces of B's sides and of the cylinder's lateral
// face still stand on the bottom and rise above it, now on the convex
// side (against the turned pull), leaning out of the solid.
TEST_P(DrftRib, WidenedFacesRiseFromTheBottom) {
  const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + x * 10.0, o + y * 20.0, o + z * 30.0);
  const kro_test::Solid cylinder = kro_test::BuildSeamedCylinder(f, o + x * 40.0, o + x * 40.0 + z * 10.0, 5.0);
  struct Case {
    Made made;
    KROMathPoint axis;  // a point of the solid's vertical axis on the bottom
    double height;
  };
  Case cases[] = {
      {Make(box, {box.faces[1], box.faces[2], box.faces[3], box.faces[4]}, KRODrftRib::NeutralDraft, {box.faces[0]},
            -5.0),
       o + x * 5.0 + y * 10.0, 30.0},
      {Make(cylinder, {cylinder.faces[2]}, KRODrftRib::NeutralDraft, {cylinder.faces[1]}, -5.0), o + x * 40.0, 10.0}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.height);
    KRODrftRib& ribbon = *c.made.ribbon;
    ribbon.FindInitialNuplet(managers);
    ribbon.Propagate(managers);
    EXPECT_EQ(ribbon.GetSupportEdgesType(), 0);
    ASSERT_EQ(ribbon.GetAngleAnalysis(), -1);
    ribbon.InvertAngleAndDirectionIfNecessary();
    EXPECT_EQ(ribbon.GetSupportEdgesType(), 1);
    ribbon.CreateDraftFaces(nullptr);
    EXPECT_TRUE(ribbon.GetDraftFacesForRelim(-1).empty());
    const std::vector<KROFace*>& faces = ribbon.GetDraftFacesForRelim(1);
    ASSERT_GE(faces.size(), 1u);
    for (KROFace* face : faces) {
      KROLoop* loop = static_cast<KROLoop*>(face->GetDomain(1));
      EXPECT_GT(loop->CalcArea(), 0.0);
      double lowest = 1e300, highest = -1e300;
      for (int32_t u = 1; u <= loop->GetNbCellUses(); ++u) {
        KROVertex *a = nullptr, *b = nullptr;
        static_cast<KROEdge*>(loop->GetCell(u))->GetVertices(&a, &b);
        for (KROVertex* v : {a, b}) {
          const KROMathPoint p = v->GetPoint()->GetMathPoint();
          const double h = KROMathVector(p.GetX() - o.GetX(), p.GetY() - o.GetY(), p.GetZ() - o.GetZ()) * z;
          lowest = std::min(lowest, h);
          highest = std::max(highest, h);
        }
      }
      EXPECT_NEAR(lowest, 0.0, 1e-9);
      EXPECT_GT(highest, c.height);
      // Leaning out: the face's normal, out of the solid, points down.
      int16_t orientation = 1;
      KROSurface* surface = face->GetSurface(&orientation);
      KROSurLimits limits;
      surface->GetLimits(limits);
      double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
      limits.GetExtremities(u0, u1, v0, v1);
      KROMathDirection normal;
      ASSERT_TRUE(face->EvalNormal(KROSurParam(0.5 * (u0 + u1), 0.0), normal));
      const KROMathPoint p = surface->EvalPoint(0.5 * (u0 + u1), 0.0);
      const KROMathVector d(p.GetX() - c.axis.GetX(), p.GetY() - c.axis.GetY(), p.GetZ() - c.axis.GetZ());
      const KROMathVector n(normal.GetX(), normal.GetY(), normal.GetZ());
      EXPECT_GT(n * (d - z * (d * z)), 0.0);
      EXPECT_NEAR(n * z, -std::sin(5.0 * KROPI / 180.0), 1e-9);
    }
  }
}

// The seamed cylinder r = 5, h = 10 drafted from its bottom: a closed
// ribbon on a cone, its segments' faces each bounded by one closed loop
// (consecutive edges sharing their vertices, enclosing the face), the
// transversal edges where the segments meet shared (each used by two
// faces, or twice by one), each face looking out of the cylinder. At 30
// degrees the cone's apex (5 / tan 30 degrees = 8.66 above the bottom)
// lies inside the draft extent (12): the surface stops there, and the
// faces, on the concave side above the bottom, lose their top edge.
TEST_P(DrftRib, DraftFacesOfTheCylinder) {
  for (double angle : {5.0, 30.0}) {
    SCOPED_TRACE(angle);
    const kro_test::Solid cylinder = kro_test::BuildSeamedCylinder(f, o, o + z * 10.0, 5.0);
    Made made = Make(cylinder, {cylinder.faces[2]}, KRODrftRib::NeutralDraft, {cylinder.faces[1]}, angle);
    KRODrftRib& ribbon = *made.ribbon;
    ribbon.FindInitialNuplet(managers);
    ribbon.Propagate(managers);
    ribbon.CreateDraftFaces(nullptr);
    EXPECT_TRUE(ribbon.GetDraftFacesForRelim(1).empty());
    std::vector<KROFace*> faces = ribbon.GetDraftFacesForRelim(-1);
    ASSERT_GE(faces.size(), 1u);
    std::vector<KROEdge*> all;
    for (KROFace* face : faces) {
      KROLoop* loop = static_cast<KROLoop*>(face->GetDomain(1));
      const int32_t uses = loop->GetNbCellUses();
      EXPECT_GE(uses, angle > 10.0 ? 3 : 4);
      EXPECT_GT(loop->CalcArea(), 0.0);
      // The face looks out of the cylinder; at 30 degrees the surface stops
      // at the apex, 5 / tan 30 degrees above the bottom.
      int16_t orientation = 1;
      KROSurface* surface = face->GetSurface(&orientation);
      KROSurLimits limits;
      surface->GetLimits(limits);
      double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
      limits.GetExtremities(u0, u1, v0, v1);
      KROMathDirection normal;
      ASSERT_TRUE(face->EvalNormal(KROSurParam(0.5 * (u0 + u1), 0.0), normal));
      const KROMathPoint p = surface->EvalPoint(0.5 * (u0 + u1), 0.0);
      const KROMathVector d(p.GetX() - o.GetX(), p.GetY() - o.GetY(), p.GetZ() - o.GetZ());
      EXPECT_GT(KROMathVector(normal.GetX(), normal.GetY(), normal.GetZ()) * (d - z * (d * z)), 0.0);
      // Above the bottom: every vertex between it and the height the face
      // reaches (the apex at 30 degrees), one on the bottom circle.
      double lowest = 1e300, highest = -1e300;
      for (int32_t u = 1; u <= uses; ++u) {
        KROVertex *a = nullptr, *b = nullptr;
        static_cast<KROEdge*>(loop->GetCell(u))->GetVertices(&a, &b);
        for (KROVertex* v : {a, b}) {
          const KROMathPoint q = v->GetPoint()->GetMathPoint();
          const double h = KROMathVector(q.GetX() - o.GetX(), q.GetY() - o.GetY(), q.GetZ() - o.GetZ()) * z;
          lowest = std::min(lowest, h);
          highest = std::max(highest, h);
        }
      }
      EXPECT_NEAR(lowest, 0.0, 1e-9);
      EXPECT_GT(highest, angle > 10.0 ? 8.0 : 10.0);
      if (angle > 10.0) EXPECT_NEAR(v1, 5.0 / std::tan(angle * KRODegreeToRadian), 1e-9);
      for (int32_t u = 1; u <= uses; ++u) {
        int16_t o1 = 1, o2 = 1;
        auto* e1 = static_cast<KROEdge*>(loop->GetCell(u, &o1));
        auto* e2 = static_cast<KROEdge*>(loop->GetCell(u % uses + 1, &o2));
        KROVertex *a1 = nullptr, *b1 = nullptr, *a2 = nullptr, *b2 = nullptr;
        e1->GetVertices(&a1, &b1);
        e2->GetVertices(&a2, &b2);
        EXPECT_EQ(o1 == 1 ? b1 : a1, o2 == 1 ? a2 : b2) << u;
        all.push_back(e1);
      }
    }
    // The transversal edges where the segments meet are shared: at least
    // one per face is used twice.
    std::sort(all.begin(), all.end());
    int twice = 0;
    for (size_t i = 1; i < all.size(); ++i) twice += all[i] == all[i - 1] ? 1 : 0;
    EXPECT_GE(twice, static_cast<int>(faces.size()));
  }
}

// Transversal edges passed from a segment's end to the next one's start:
// aligned at the start on the convex side (0) and at the end on the
// concave side (1). Neighbours with 1 and 2 edges share slot 1 of the side
// with 2 on side 0 and its slot 2 on side 1; the check of shared edges
// agrees; the start and end edges are exchanged where both are set.
TEST_P(DrftRib, TransversalEdgesPassedOn) {
  KROEdge* a = creation->CreateEdge();
  KROEdge* b = creation->CreateEdge();
  struct Case {
    int targetCount, sourceCount, side;
    KROEdge* source[2];
    KROEdge* expected[2];
  };
  const Case cases[] = {
      {2, 1, 0, {a, nullptr}, {a, nullptr}}, {2, 1, 1, {a, nullptr}, {nullptr, a}},
      {1, 2, 0, {a, b}, {a, nullptr}},       {1, 2, 1, {a, b}, {b, nullptr}},
      {2, 2, 1, {a, b}, {a, b}},             {1, 1, 1, {b, nullptr}, {b, nullptr}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.targetCount << " from " << c.sourceCount << ", side " << c.side);
    KROEdge* target[2] = {b, b};
    KRODrftRib::InitializeTransversalEdges(target, c.targetCount, c.source, c.sourceCount, c.side);
    EXPECT_EQ(target[0], c.expected[0]);
    EXPECT_EQ(target[1], c.expected[1]);
    EXPECT_TRUE(KRODrftRib::CheckSharedEdges(target, c.targetCount, c.source, c.sourceCount, c.side));
  }
  KROEdge* other[2] = {b, nullptr};
  KROEdge* source[2] = {a, nullptr};
  EXPECT_FALSE(KRODrftRib::CheckSharedEdges(other, 1, source, 1, 0));
  KRODrftBorderEdges borders[2];
  borders[0].start[0] = a;
  borders[0].end[0] = b;
  borders[1].start[0] = a;
  KRODrftRib::SwapTransversalEdges(borders);
  EXPECT_EQ(borders[0].start[0], b);
  EXPECT_EQ(borders[0].end[0], a);
  EXPECT_EQ(borders[1].start[0], a);
  EXPECT_EQ(borders[1].end[0], nullptr);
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
  // Asked before any step's edge type was: each step works its own out
  // (the sphere's are convex), not the "not computed" it starts with.
  EXPECT_EQ(ribbon.ComputeSupportEdgesType(ribbon.GetStartOfRib(), ribbon.GetEndOfRib(), 8), KRODrftRib::ConvexOnly);
}

// The sphere R = 10 drafted by its reflect line at 5 degrees: the draft
// faces stand on the reflect circle, z = 0.8715574 (10 sin 5 degrees), of
// radius 9.9619470 (10 cos 5 degrees), on its convex side; there each
// face's surface touches the sphere (its normal leaning 5 degrees towards
// the pull), and the support edges are shared with the sphere's faces.
TEST_P(DrftRib, DraftFacesOfTheReflectCircle) {
  const kro_test::Solid sphere = kro_test::BuildSphere(f, KROMathAxis(o, x, y, z), 10.0);
  Made made = Make(sphere, sphere.faces, KRODrftRib::ReflectDraft, {});
  KRODrftRib& ribbon = *made.ribbon;
  ribbon.FindInitialNuplet(managers);
  ribbon.Propagate(managers);
  ASSERT_EQ(ribbon.IsClosed(), 1);
  KROPLXJournalList journal;
  ribbon.CreateDraftFaces(&journal);
  // The sphere bends away from its outer side all round: convex faces only.
  const std::vector<KROFace*>& convex = ribbon.GetDraftFacesForRelim(1);
  ASSERT_GE(convex.size(), 1u);
  EXPECT_TRUE(ribbon.GetDraftFacesForRelim(-1).empty());
  EXPECT_EQ(journal.GetNbChildren(), static_cast<int>(convex.size()));
  const double sine = std::sin(5.0 * KRODegreeToRadian);
  auto onCircle = [&](const KROMathPoint& p, const char* what) {
    const KROMathVector r = p - o;
    const double height = r * z;
    EXPECT_NEAR(height, kCircleHeight, kDecimals) << what;
    EXPECT_NEAR((r - z * height).Norm(), kCircleRadius, kDecimals) << what;
  };
  for (KROFace* face : convex) {
    KROLoop* loop = static_cast<KROLoop*>(face->GetDomain(1));
    const int32_t uses = loop->GetNbCellUses();
    ASSERT_GE(uses, 3);
    EXPECT_GT(loop->CalcArea(), 0.0);
    // Along the support line (height 0 on the surface) the surface runs
    // round the circle and touches the sphere: its normal is the sphere's,
    // leaning 5 degrees towards the pull.
    int16_t orientation = 1;
    KROSurface* surface = face->GetSurface(&orientation);
    KROSurLimits limits;
    surface->GetLimits(limits);
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    limits.GetExtremities(u0, u1, v0, v1);
    for (int i = 0; i <= 4; ++i) {
      const double u = u0 + (u1 - u0) * i / 4;
      const KROMathPoint p = surface->EvalPoint(u, 0.0);
      onCircle(p, "support line");
      KROMathDirection normal;
      ASSERT_TRUE(face->EvalNormal(KROSurParam(u, 0.0), normal));
      const KROMathVector n(normal.GetX(), normal.GetY(), normal.GetZ());
      EXPECT_NEAR(std::fabs(n * ((p - o) * 0.1)), 1.0, kDecimals) << i;
      EXPECT_NEAR(std::fabs(n * z), sine, kDecimals) << i;
    }
    // The support edges lie on the circle and are the sphere's: their edge
    // curve holds the draft surface's pcurve beside the track.
    int support = 0;
    for (int32_t u = 1; u <= uses; ++u) {
      auto* edge = static_cast<KROEdge*>(loop->GetCell(u));
      KROVertex *a = nullptr, *b = nullptr;
      edge->GetVertices(&a, &b);
      const KROMathPoint pa = a->GetPoint()->GetMathPoint(), pb = b->GetPoint()->GetMathPoint();
      if (std::fabs((pa - o) * z - kCircleHeight) > kDecimals || std::fabs((pb - o) * z - kCircleHeight) > kDecimals)
        continue;
      ++support;
      onCircle(pa, "start");
      onCircle(pb, "end");
      KROEdgeCurve* curve = edge->GetCurve();
      ASSERT_NE(curve, nullptr);
      EXPECT_TRUE(curve->IsATypeOf(KROTypeEdgeCurveMerged));
      KROPCurve* onDraft = edge->GetGeometryOnFace(face);
      ASSERT_NE(onDraft, nullptr);
      EXPECT_NE(curve->GetOrientation(onDraft), 0);
      KROCrvLimits l;
      curve->GetLimits(l);
      for (int i = 0; i <= 4; ++i)
        onCircle(curve->EvalPoint(l.GetLowValue() + (l.GetHighValue() - l.GetLowValue()) * i / 4), "support edge");
    }
    EXPECT_GE(support, 1);
  }
}

// The faces a reflect-line draft covers: a cylinder lying across the pull
// (axis along y), its lower half F4 drafted by its reflect lines (the
// generators where the normal leans 5 degrees below the horizontal, from
// one disc's arc to the other's): along F4's boundary between the two arcs
// lies a straight edge, smooth to the other half F3, which is covered
// (position 1, once); the other way round the other straight edge, whose
// two vertices are given. A neutral ribbon has none.
TEST_P(DrftRib, FacesCoveredByAReflectDraft) {
  const kro_test::Solid cylinder = kro_test::BuildCylinder(f, o, o + y * 10.0, 5.0);
  Made made = Make(cylinder, {cylinder.faces[3]}, KRODrftRib::ReflectDraft, {});
  KRODrftRib& ribbon = *made.ribbon;
  ribbon.FindInitialNuplet(managers);
  ribbon.Propagate(managers);
  std::vector<KROFace*> supports, covered;
  std::vector<int> positions;
  std::vector<KROVertex*> vertices;
  ribbon.SearchDRLCoveredFaces(supports, covered, positions, &vertices);
  ASSERT_EQ(supports.size(), 1u);
  EXPECT_EQ(supports[0], made.macro->GetSupportImage(cylinder.faces[3]));
  ASSERT_EQ(covered.size(), 1u);
  EXPECT_EQ(covered[0], made.macro->GetSupportImage(cylinder.faces[2]));
  EXPECT_EQ(positions, std::vector<int>{1});
  ASSERT_EQ(vertices.size(), 2u);
  for (KROVertex* v : vertices) {
    const KROMathVector d = v->GetPoint()->GetMathPoint() - o;
    const double along = d * y;
    EXPECT_NEAR((d - y * along).Norm(), 5.0, 1e-9);
    EXPECT_TRUE(std::fabs(along) < 1e-9 || std::fabs(along - 10.0) < 1e-9) << along;
  }
  // Called again with the support faces given: the same answer.
  ribbon.SearchDRLCoveredFaces(supports, covered, positions);
  EXPECT_EQ(covered.size(), 1u);
  // The managers of a reflect ribbon's solutions go before the ribbon.
  for (KRORibMultiInitManager* m : managers) delete m;
  managers.clear();
  const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + x * 10.0, o + y * 20.0, o + z * 30.0);
  Made neutral = Make(box, {box.faces[2]}, KRODrftRib::NeutralDraft, {box.faces[0]});
  neutral.ribbon->FindInitialNuplet(managers);
  std::vector<KROFace*> none;
  neutral.ribbon->SearchDRLCoveredFaces(none, covered, positions);
  EXPECT_TRUE(none.empty());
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
