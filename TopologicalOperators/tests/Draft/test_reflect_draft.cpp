// The reflect draft of the barrel: the sphere R = 10 about the origin cut by
// the planes at heights -5 and 5 along its axis, its zone one face closing
// on a seam. Pulled along the axis at the angle a, the zone's reflect line
// is the circle where its outer normal leans a towards the pull, at the
// height z0 = R sin a along the pull (radius r0 = R cos a), across the seam.
// Below it the zone narrows along the pull by less than a (beyond the
// equator it widens), and the draft replaces that part by the cone tangent
// to the sphere along the circle, of half-angle a, which meets the far cap
// at the radius rf = r0 + (z0 + h) tan a, the far disc growing to it. The
// volume is the sphere's segment beyond the circle and the frustum below
// it: V = pi (R^2 (h - z0) - (h^3 - z0^3) / 3) + pi (z0 + h) / 3 (rf^2 +
// rf r0 + r0^2). By 5 degrees: z0 = 0.8715574, r0 = 9.9619470, rf =
// 10.4756417 (8.6602540 before), V = 3093.392703 (the barrel 2879.793266).
// By 30 degrees the circle is the near cap's edge (z0 = h = 5, r0 =
// 8.6602540): the whole zone goes, the cone from that edge to the far cap,
// rf = 14.4337567, V = pi (z0 + h) / 3 (rf^2 + rf r0 + r0^2) = 4276.056667.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KRODomain.h"
#include "KRODraft.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROMultiDraft.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPoint.h"
#include "KROShell.h"
#include "KROSolidFixtures.h"
#include "KROSurface.h"
#include "KROSurParam.h"
#include "KROTopologicalOperator.h"
#include "KROTopTools.h"
#include "KROTypeCodes.h"
#include "KROVertex.h"
#include "KROVolume.h"
#include "KROTopOpErrors.h"
#include "../Thick/KROhkBallCap.h"
#include "../Thick/KROhkCutBall.h"

namespace {

constexpr double kRadius = 10.0, kHalfHeight = 5.0;
// Volumes of drafted cones, relative; points on their closed forms.
constexpr double kCurved = 1e-7;
constexpr double kOn = 1e-7;
// Normals against their closed form.
constexpr double kNormal = 1e-9;
// The parameter grid on each face: 2^4 intervals a side.
constexpr int kGrid = 16;

// The barrel drafted by the angle (degrees) under the pull: the closed forms
// for the angle and pull that remain once a negative angle has turned the
// pull over.
struct Barrel {
  double a, z0, r0, rf, volume;
  explicit Barrel(double degrees) {
    a = std::fabs(degrees) * KROPI / 180.0;
    z0 = kRadius * std::sin(a);
    r0 = kRadius * std::cos(a);
    const double h = kHalfHeight;
    rf = r0 + (z0 + h) * std::tan(a);
    volume = KROPI * (kRadius * kRadius * (h - z0) - (h * h * h - z0 * z0 * z0) / 3.0) +
             KROPI * (z0 + h) / 3.0 * (rf * rf + rf * r0 + r0 * r0);
  }
};

struct Row {
  const char* name;
  double sense;  // the pull along the barrel's axis (1) or against it (-1)
  double angle;  // degrees
  // 0 in place, 1 the turned test frame, 2 the axis along (0.3, 0.4,
  // 0.8660254) through (7, -4, 2), where the cone's two halves, drafted up
  // to their apex beyond the circle, were compared by subdivision for
  // minutes before the merge read them as one cone.
  int frame;
};

// The journal's items, lists walked into.
void Items(const KROPLXJournalList& list, std::vector<const KROPLXJournalItem*>& items) {
  for (const KROPLXJournal* node = list.Next(); node; node = list.Next(node)) {
    if (const KROPLXJournalList* inner = node->CastToReportList())
      Items(*inner, items);
    else if (const KROPLXJournalItem* item = node->CastToReportItem())
      items.push_back(item);
  }
}

class ReflectDraftOfTheBarrel : public ::testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    if (GetParam().frame == 1) kro_test::TurnedTestFrame(x, y, z, o);
    if (GetParam().frame == 2) {
      z = KROMathVector(0.3, 0.4, std::sqrt(1.0 - 0.3 * 0.3 - 0.4 * 0.4));
      o = KROMathPoint(7.0, -4.0, 2.0);
    }
  }
  void TearDown() override { PLXCloseRootContainer(f); }
  KROGeoFactory* f = nullptr;
  KROMathPoint o{0, 0, 0};
  KROMathVector x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
};

}  // namespace

// The closed forms above, by 5 and 30 degrees.
TEST(ReflectDraftOfTheBarrelClosedForms, FiveAndThirtyDegrees) {
  const Barrel b(5.0);
  EXPECT_NEAR(b.z0, 0.8715574, 1e-7);
  EXPECT_NEAR(b.r0, 9.9619470, 1e-7);
  EXPECT_NEAR(b.rf, 10.4756417, 1e-7);
  EXPECT_NEAR(std::sqrt(kRadius * kRadius - kHalfHeight * kHalfHeight), 8.6602540, 1e-7);
  EXPECT_NEAR(b.volume, 3093.392703, 1e-6);
  EXPECT_NEAR(KROPI * (kRadius * kRadius * 2.0 * kHalfHeight - 2.0 * std::pow(kHalfHeight, 3) / 3.0), 2879.793266,
              1e-6);
  const Barrel edge(30.0);
  EXPECT_NEAR(edge.z0, kHalfHeight, 1e-12);
  EXPECT_NEAR(edge.r0, 8.6602540, 1e-7);
  EXPECT_NEAR(edge.rf, 14.4337567, 1e-7);
  EXPECT_NEAR(edge.volume, 4276.056667, 1e-6);
}

// The draft in place on the barrel's body: the volume; the body checker;
// every vertex on the near cap's circle, the reflect circle or the far
// cap's circle of radius rf, the edges between the zone (the near cap,
// where the circle is its edge and no zone stays) and the cone on the
// reflect circle; on a grid of each curved face's parameters, the
// outer normal leaning at least a towards the pull (the zone's points at R
// from the centre beyond the circle; the cone's exactly a, each point at
// the radius r0 + (z0 - height) tan a); the cone's faces made from the
// zone, reported created from it (21).
TEST_P(ReflectDraftOfTheBarrel, ConeBelowTheReflectCircle) {
  const Row& row = GetParam();
  const Barrel closed(row.angle);
  // The pull the draft keeps: a negative angle turns it over.
  const KROMathVector w = z * (row.sense * (row.angle < 0.0 ? -1.0 : 1.0));
  const double h = kHalfHeight, rc = std::sqrt(kRadius * kRadius - h * h);
  const kro_test::Solid barrel = kro_test::BuildBarrel(f, o, z, kRadius, h, 0);
  KROFace* zone = barrel.faces[2];
  KROPLXJournalList journal;
  KROMultiDraft multi(barrel.body, barrel.body, &journal);
  multi.AppendMonoDraft({zone}, z * row.sense, row.angle, KRODraft::Reflect, nullptr, nullptr);
  multi.Run(1);
  EXPECT_EQ(multi.GetNbQueued(), 0);
  ASSERT_EQ(barrel.body->GetNbDomains(), 1);
  ASSERT_EQ(multi.GetDraftLumps().size(), 1u);
  std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(barrel.body));
  EXPECT_NEAR(mass->GetVolume(), closed.volume, kCurved * closed.volume);
  KROBodyChecker checker(barrel.body);
  EXPECT_EQ(checker.Run(), 0) << checker.GetKey();

  auto height = [&](const KROMathPoint& p) { return (p - o) * w; };
  auto radius = [&](const KROMathPoint& p) {
    const KROMathVector d = p - o;
    return (d - w * (d * w)).Norm();
  };
  // The cells: the faces by their surfaces, every vertex on a circle.
  std::vector<KROFace*> spheres, cones, planes;
  KROListPtrKROCell edges;
  for (int32_t u = 1; u <= barrel.shell->GetNbCellUses(); ++u) {
    auto* face = static_cast<KROFace*>(barrel.shell->GetCell(u));
    KROSurface* surface = face->GetSurface();
    ASSERT_NE(surface, nullptr);
    if (surface->IsATypeOf(KROTypePlane))
      planes.push_back(face);
    else if (surface->IsATypeOf(KROTypeSphere))
      spheres.push_back(face);
    else
      cones.push_back(face);
    KROListPtrKROCell of;
    KROTopTools::GetAllEdges(face, of);
    for (int32_t e = 1; e <= of.Size(); ++e)
      if (edges.Locate(of[e]) == 0) edges.Append(of[e]);
  }
  // The reflect circle on the near cap's edge: the zone goes whole.
  const bool atTheCap = std::fabs(closed.z0 - h) < kOn;
  EXPECT_EQ(planes.size(), 2u);
  EXPECT_EQ(spheres.size(), atTheCap ? 0u : 1u);
  EXPECT_GE(cones.size(), 1u);
  int onReflectCircle = 0;
  for (int32_t e = 1; e <= edges.Size(); ++e) {
    auto* edge = static_cast<KROEdge*>(edges[e]);
    KROVertex *p = nullptr, *q = nullptr;
    edge->GetVertices(&p, &q);
    for (KROVertex* v : {p, q}) {
      const KROMathPoint at = v->GetPoint()->GetMathPoint();
      const double hv = height(at), rv = radius(at);
      const bool near = std::fabs(hv - h) < kOn && std::fabs(rv - rc) < kOn;
      const bool reflect = std::fabs(hv - closed.z0) < kOn && std::fabs(rv - closed.r0) < kOn;
      const bool far = std::fabs(hv + h) < kOn && std::fabs(rv - closed.rf) < kOn;
      EXPECT_TRUE(near || reflect || far) << hv << " " << rv;
    }
    // An edge between the zone (the near cap where the circle is its
    // edge) and the cone runs on the reflect circle.
    KROListPtrKROCell bounded;
    edge->GetBnddCells(barrel.body, bounded, 2);
    const bool onNearCap = atTheCap && std::fabs(height(p->GetPoint()->GetMathPoint()) - h) < kOn;
    bool sphere = false, cone = false;
    for (int32_t b = 1; b <= bounded.Size(); ++b) {
      sphere = sphere || std::find(spheres.begin(), spheres.end(), bounded[b]) != spheres.end() ||
               (onNearCap && std::find(planes.begin(), planes.end(), bounded[b]) != planes.end());
      cone = cone || std::find(cones.begin(), cones.end(), bounded[b]) != cones.end();
    }
    if (!sphere || !cone) continue;
    ++onReflectCircle;
    KROCrvLimits limits;
    edge->GetCurve()->GetLimits(limits);
    for (int i = 0; i <= kGrid; ++i) {
      const KROMathPoint at = edge->GetCurve()->EvalPoint(limits.GetLowValue() +
                                                          (limits.GetHighValue() - limits.GetLowValue()) * i / kGrid);
      EXPECT_NEAR(height(at), closed.z0, kOn);
      EXPECT_NEAR(radius(at), closed.r0, kOn);
    }
  }
  EXPECT_GE(onReflectCircle, 1);
  // The curved faces' normals on a grid of their parameters.
  KROTopologicalOperator op(f, nullptr, barrel.body);
  const double lean = std::sin(closed.a);
  for (const std::vector<KROFace*>* group : {&spheres, &cones}) {
    const bool onCone = group == &cones;
    for (KROFace* face : *group) {
      int16_t inShell = 0;
      ASSERT_EQ(barrel.shell->Owns(face, &inShell), 1);
      KROSurLimits box;
      face->Get2DBoundingBox(box);
      double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
      box.GetExtremities(u0, u1, v0, v1);
      int inside = 0;
      for (int i = 0; i <= kGrid; ++i)
        for (int j = 0; j <= kGrid; ++j) {
          const KROSurParam uv(u0 + (u1 - u0) * i / kGrid, v0 + (v1 - v0) * j / kGrid);
          if (op.CalculatePosition(face, uv) != -1) continue;
          ++inside;
          KROMathDirection n;
          ASSERT_TRUE(face->EvalNormal(uv, n));
          const double along = (KROMathVector(n) * static_cast<double>(-inShell)) * w;
          const KROMathPoint p = face->GetSurface()->EvalPoint(uv);
          EXPECT_GE(along, lean - kNormal);
          if (onCone) {
            EXPECT_NEAR(along, lean, kNormal);
            EXPECT_NEAR(radius(p), closed.r0 + (closed.z0 - height(p)) * std::tan(closed.a), kOn);
            EXPECT_LE(height(p), closed.z0 + kOn);
            EXPECT_GE(height(p), -h - kOn);
          } else {
            EXPECT_NEAR(p.DistanceTo(o), kRadius, kOn);
            EXPECT_GE(height(p), closed.z0 - kOn);
          }
        }
      EXPECT_GE(inside, kGrid) << (onCone ? "cone" : "zone");
    }
  }
  // The cone's faces were made from the zone, reported created (21).
  std::vector<const KROPLXJournalItem*> items;
  Items(journal, items);
  int created = 0;
  for (const KROPLXJournalItem* item : items)
    if (item->GetType() == KROPLXJournal::Creation && item->GetOldObjects().Locate(zone) >= 1) ++created;
  EXPECT_GE(created, 1);
  for (KROFace* face : cones) EXPECT_GE(journal.FindFirsts(face).Locate(zone), 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, ReflectDraftOfTheBarrel,
                         ::testing::Values(Row{"AlongTheAxis", 1.0, 5.0, 0}, Row{"AgainstTheAxis", -1.0, 5.0, 0},
                                           Row{"NegativeAngle", 1.0, -5.0, 0}, Row{"JustAboveTheMargin", 1.0, 0.6, 0},
                                           Row{"Steep", 1.0, 25.0, 0}, Row{"AlongTheAxisTurned", 1.0, 5.0, 1},
                                           Row{"AgainstTheAxisTurned", -1.0, 5.0, 1},
                                           Row{"SteepOnALeaningAxis", 1.0, 20.0, 2},
                                           Row{"AtTheCapsEdge", 1.0, 30.0, 0},
                                           Row{"AtTheCapsEdgeAgainstTheAxis", -1.0, 30.0, 0},
                                           Row{"AtTheCapsEdgeNegativeAngle", 1.0, -30.0, 0},
                                           Row{"AtTheCapsEdgeTurned", 1.0, 30.0, 1},
                                           Row{"AtTheCapsEdgeOnALeaningAxis", -1.0, 30.0, 2}),
                         [](const ::testing::TestParamInfo<Row>& i) { return std::string(i.param.name); });

// Refused with the barrel as it was (its cells, the factory's objects, its
// volume) and the caller's journal empty: an angle within half a degree of
// 0 (the ribbon's angle analysis, 39); steeper than the zone leans
// anywhere (31 degrees, beyond its lean of 30 at its caps' edges: the zone
// has no reflect line, 39).
TEST(ReflectDraftOfTheBarrelRefused, LeavesItAsItWas) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  {
    struct Refusal {
      double angle;
      int number;
      const char* key;
    };
    for (const Refusal& r : {Refusal{0.5, 39, "TopOpIntDraftInitialization"},
                             Refusal{-0.5, 39, "TopOpIntDraftInitialization"},
                             Refusal{31.0, 39, "TopOpIntDraftInitialization"}}) {
      SCOPED_TRACE(r.angle);
      const kro_test::Solid barrel = kro_test::BuildBarrel(f, KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), kRadius,
                                                           kHalfHeight, 0);
      KROListPtrKROCell before;
      barrel.body->GetAllCells(before, -1);
      const int objects = f->GetNbObjects();
      KROPLXJournalList journal;
      KROMultiDraft multi(barrel.body, barrel.body, &journal);
      multi.AppendMonoDraft({barrel.faces[2]}, KROMathVector(0, 0, 1), r.angle, KRODraft::Reflect, nullptr, nullptr);
      int number = -1;
      std::string key;
      try {
        multi.Run(1);
      } catch (const KROErrorThrow& e) {
        number = e.Get()->GetNumber();
        key = e.Get()->GetMsgId();
      }
      EXPECT_EQ(number, r.number);
      EXPECT_EQ(key, r.key);
      EXPECT_EQ(multi.GetNbQueued(), 0);
      EXPECT_EQ(journal.GetNbChildren(), 0);
      KROListPtrKROCell after;
      barrel.body->GetAllCells(after, -1);
      EXPECT_TRUE(after == before);
      EXPECT_EQ(f->GetNbObjects(), objects);
      std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(barrel.body));
      EXPECT_NEAR(mass->GetVolume(), 2879.793266, 1e-6);
    }
  }
  PLXCloseRootContainer(f);
}

// The zone queued twice on the barrel: the first draft splits the zone at
// its reflect circle and creates the cone's faces from it, the journal
// telling no information of them; the second finds the zone drafted and is
// skipped, the body the first draft's (its volume, the checker, one lump,
// the cone's faces reported created from the zone). The second again by
// another angle, against the pull, and in the turned frame.
TEST(ReflectDraftOfTheBarrelQueuedTwice, TheSecondIsSkipped) {
  struct Second {
    double sense, angle;
    bool turned;
  };
  for (const Second& second : {Second{1.0, 10.0, false}, Second{-1.0, 5.0, false}, Second{1.0, 5.0, true}}) {
    SCOPED_TRACE(second.sense * second.angle);
    KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    {
      KROMathPoint o(0, 0, 0);
      KROMathVector x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
      if (second.turned) kro_test::TurnedTestFrame(x, y, z, o);
      const kro_test::Solid barrel = kro_test::BuildBarrel(f, o, z, kRadius, kHalfHeight, 0);
      KROFace* zone = barrel.faces[2];
      KROPLXJournalList journal;
      KROMultiDraft multi(barrel.body, barrel.body, &journal);
      multi.AppendMonoDraft({zone}, z, 5.0, KRODraft::Reflect, nullptr, nullptr);
      multi.AppendMonoDraft({zone}, z * second.sense, second.angle, KRODraft::Reflect, nullptr, nullptr);
      EXPECT_EQ(multi.GetNbQueued(), 2);
      multi.Run(1);
      EXPECT_EQ(multi.GetNbQueued(), 0);
      ASSERT_EQ(barrel.body->GetNbDomains(), 1);
      EXPECT_EQ(multi.GetDraftLumps().size(), 1u);
      std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(barrel.body));
      EXPECT_NEAR(mass->GetVolume(), Barrel(5.0).volume, kCurved * Barrel(5.0).volume);
      KROBodyChecker checker(barrel.body);
      EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
      int cones = 0;
      for (int32_t u = 1; u <= barrel.shell->GetNbCellUses(); ++u) {
        auto* face = static_cast<KROFace*>(barrel.shell->GetCell(u));
        KROSurface* surface = face->GetSurface();
        if (surface->IsATypeOf(KROTypePlane) || surface->IsATypeOf(KROTypeSphere)) continue;
        ++cones;
        EXPECT_GE(journal.FindFirsts(face).Locate(zone), 1);
      }
      EXPECT_GE(cones, 1);
    }
    PLXCloseRootContainer(f);
  }
}

// The ball R = 10 cut by a plane at the distance c from its centre (tilted
// by t towards the pole, the cap x' >= c kept), its sphere's two faces
// drafted from their reflect line by a, pulled along (cos p, 0, sin p): the
// geometry kernel raises an internal error inside the run (its surface
// fitting), which reaches the caller as the draft's own refusal, 35
// "TopOpIntDraftInternalError", never as the kernel's error; the single
// draft is tried on copies first, so the cap keeps its three faces in their
// order and sides, its volume as it was (pi (R - c)^2 (2R + c) / 3 =
// 654.498469 for c = 5, 254.469005 for c = 7, 1474.454152 for c = 2, within
// what the rim's spline on the sphere departs from the circle), the body
// checker's pass, the caller's journal empty and the factory its objects.
TEST(ReflectDraftOfACutBallRefused, LeavesItAsItWas) {
  // The cut ball's volume against its closed form (its rim a spline on the
  // sphere), and after the refusal against before it.
  constexpr double kRim = 1e-5, kSame = 1e-12;
  struct Row {
    double c, tilt, pull, angle;
  };
  for (const Row& r : {Row{5.0, 0.0, 30.0, 5.0}, Row{7.0, 8.0, 45.0, 15.0}, Row{2.0, 8.0, 0.0, 5.0}}) {
    SCOPED_TRACE(r.c);
    KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    {
      const double degree = KROPI / 180.0;
      KROBody* body = kro_fixtures::CutBall(f, kRadius, r.c, KROMathAxis(), r.tilt * degree);
      body->Freeze(KROBodyFreezeOff);
      KRODomain* lump = body->GetDomain(1);
      KROShell* shell = nullptr;
      for (int32_t k = 1; k <= lump->GetNbCellUses(); ++k)
        if (lump->GetCell(k)->GetDimension() == 3) shell = static_cast<KROShell*>(lump->GetCell(k)->GetDomain(1));
      ASSERT_NE(shell, nullptr);
      ASSERT_EQ(shell->GetNbCellUses(), 3);
      std::vector<std::pair<KROCell*, int16_t>> uses;
      for (int32_t u = 1; u <= shell->GetNbCellUses(); ++u) {
        int16_t side = 0;
        KROCell* face = shell->GetCell(u, &side);
        uses.emplace_back(face, side);
      }
      std::vector<KROFace*> zone;
      for (const auto& use : uses)
        if (static_cast<KROFace*>(use.first)->GetSurface()->IsATypeOf(KROTypeSphere))
          zone.push_back(static_cast<KROFace*>(use.first));
      ASSERT_EQ(zone.size(), 2u);
      const int objects = f->GetNbObjects();
      const double h = kRadius - r.c, cap = KROPI * h * h * (2.0 * kRadius + r.c) / 3.0;
      double before = 0.0;
      {
        std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(body));
        before = mass->GetVolume();
      }
      EXPECT_NEAR(before, cap, kRim * cap);
      const KROMathVector pull(std::cos(r.pull * degree), 0.0, std::sin(r.pull * degree));
      KROPLXJournalList journal;
      KROMultiDraft multi(body, body, &journal);
      multi.AppendMonoDraft(zone, pull, r.angle, KRODraft::Reflect, nullptr, nullptr);
      int number = -1;
      std::string key, catalog;
      bool internal = true;
      try {
        multi.Run(1);
      } catch (const KROErrorThrow& e) {
        number = e.Get()->GetNumber();
        key = e.Get()->GetMsgId();
        catalog = e.Get()->GetCatalogName();
        internal = dynamic_cast<TopologicalOperatorsInternalError*>(e.Get()) != nullptr;
      }
      EXPECT_EQ(number, 35);
      EXPECT_EQ(key, "TopOpIntDraftInternalError");
      EXPECT_EQ(catalog, KRO_BREPOPS_CATALOG);
      EXPECT_FALSE(internal);
      EXPECT_EQ(multi.GetNbQueued(), 0);
      EXPECT_TRUE(multi.GetDraftLumps().empty());
      EXPECT_EQ(journal.GetNbChildren(), 0);
      EXPECT_EQ(f->GetNbObjects(), objects);
      ASSERT_EQ(shell->GetNbCellUses(), 3);
      for (int32_t u = 1; u <= shell->GetNbCellUses(); ++u) {
        int16_t side = 0;
        EXPECT_EQ(shell->GetCell(u, &side), uses[static_cast<size_t>(u - 1)].first);
        EXPECT_EQ(side, uses[static_cast<size_t>(u - 1)].second);
      }
      std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(body));
      EXPECT_NEAR(mass->GetVolume(), before, kSame * before);
      KROBodyChecker checker(body);
      EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
    }
    PLXCloseRootContainer(f);
  }
}

// The cap of the ball R = 10 above z = -5 (its sphere's face closing on a
// seam from the rim to the pole), drafted from its reflect line by 20
// degrees along -(sin 20, 0, cos 20) degrees: the walk along the face's
// boundary from one contact edge of a step to the other met the seam at
// its first use and went round the part of the loop beyond it for ever.
// The walk is bounded by the loop: the draft is refused, the cap as it was
// (its cells, volume pi (R - c)^2 (2R + c) / 3 with c = -5, i.e.
// pi 225 15 / 3 = 3534.291735, the journal, the factory).
TEST(ReflectDraftOfABallCap, AWalkRoundTheSeamEnds) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  {
    const double c = -5.0, lean = 20.0 * KROPI / 180.0;
    KROBody* body = kro_fixtures::BallCap(f, kRadius, c);
    body->Freeze(KROBodyFreezeOff);
    KROListPtrKROCell before;
    body->GetAllCells(before, -1);
    const int objects = f->GetNbObjects();
    KROFace* zone = nullptr;
    for (int32_t k = 1; k <= before.Size(); ++k)
      if (before[k]->GetDimension() == 2 && static_cast<KROFace*>(before[k])->GetSurface()->IsATypeOf(KROTypeSphere))
        zone = static_cast<KROFace*>(before[k]);
    ASSERT_NE(zone, nullptr);
    KROPLXJournalList journal;
    KROMultiDraft multi(body, body, &journal);
    multi.AppendMonoDraft({zone}, KROMathVector(-std::sin(lean), 0.0, -std::cos(lean)), 20.0, KRODraft::Reflect,
                          nullptr, nullptr);
    int number = -1;
    std::string key;
    try {
      multi.Run(1);
    } catch (const KROErrorThrow& e) {
      number = e.Get()->GetNumber();
      key = e.Get()->GetMsgId();
    }
    EXPECT_EQ(number, 38);
    EXPECT_EQ(key, "TopOpIntDraftRelimitation");
    EXPECT_EQ(journal.GetNbChildren(), 0);
    EXPECT_EQ(f->GetNbObjects(), objects);
    KROListPtrKROCell after;
    body->GetAllCells(after, -1);
    EXPECT_TRUE(after == before);
    const double cap = KROPI * (kRadius - c) * (kRadius - c) * (2.0 * kRadius + c) / 3.0;
    std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(body));
    EXPECT_NEAR(mass->GetVolume(), cap, kCurved * cap);
  }
  PLXCloseRootContainer(f);
}
