// A draft whose ribbon meets itself: the D-shaped prism (half a disc of
// radius r = 10 standing on y >= 0, height h = 10, its flat side on the
// plane y = 0 and its round side on the cylinder r = 10) whose two sides
// are drafted about its bottom. The ribbon round the bottom closes at the
// corner between the plane and the cylinder, across a sharp edge, where
// the drafted plane and the drafted cone cross each other: the
// relimitation of both sides of that crossing is intersected there. In
// place and turned 30 degrees about (1, 2, 3) / sqrt(14), moved by
// (7, -4, 2).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KROBlendDrftRlm.h"
#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KRODraft.h"
#include "KRODrftDomain.h"
#include "KRODrftRib.h"
#include "KRODrftSelfIntersect.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROMathPlane.h"
#include "KROMathVector.h"
#include "KROMultiDraft.h"
#include "KROPLXJournalList.h"
#include "KROPoint.h"
#include "KRORibInit.h"
#include "KRORlmRib.h"
#include "KROShell.h"
#include "KROSmartBodyDuplicator.h"
#include "KROSolidFixtures.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopCheckJournal.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibSupport.h"
#include "KROVertex.h"

namespace {

int Raised(const std::function<void()>& call) {
  try {
    call();
  } catch (const KROErrorThrow& e) {
    return e.Get()->GetNumber();
  }
  return -1;
}

// A full copy of a body whose every cell bounding that body alone (and the
// cell given besides) is reported as changed into its copy, so that the
// journal of a draft run on the copy names the body's cells and can be
// checked against it.
struct ReportedCopy {
  ReportedCopy(KROGeoFactory* f, KROBody* from, KROCell* besides = nullptr) : original(from), body(f->CreateBody()) {
    images.reset(body->CreateSmartDuplicator(original, nullptr));
    images->SetFullDuplication(1);
    images->Run();
    KROListPtrKROCell all;
    original->GetAllCells(all, -1);
    for (int32_t i = 1; i <= all.Size(); ++i) {
      if (all[i]->GetNbBoundedCells(original) > 1 && all[i] != besides) continue;
      KROListPtrKROGeometry was, is;
      was.Append(all[i]);
      is.Append(images->GetDuplicateCell(all[i]));
      journal.Report(23, was, is);
    }
  }
  KROFace* Image(KROFace* face) const { return static_cast<KROFace*>(images->GetDuplicateCell(face)); }
  // The copy is a solid of the volume (within 1e-7 relative) passing the
  // body checker, with so many faces, edges and vertices; its cells.
  void ExpectSolid(double volume, const std::array<int32_t, 3>& counts, KROListPtrKROCell& faces,
                   KROListPtrKROCell& edges, KROListPtrKROCell& vertices) const {
    std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(body));
    EXPECT_NEAR(mass->GetVolume(), volume, 1e-7 * volume);
    KROBodyChecker checker(body);
    EXPECT_EQ(checker.Run(), 0) << checker.GetKey() << " " << checker.GetMessage();
    body->GetAllCells(faces, 2);
    body->GetAllCells(edges, 1);
    body->GetAllCells(vertices, 0);
    EXPECT_EQ(faces.Size(), counts[0]);
    EXPECT_EQ(edges.Size(), counts[1]);
    EXPECT_EQ(vertices.Size(), counts[2]);
  }
  // The journal checker passes on the copy against the body.
  void ExpectJournalPasses() {
    KROTopCheckJournal checker(&journal, body, original, 0);
    int raised = -1;
    std::string key;
    try {
      checker.Check();
    } catch (const KROErrorThrow& e) {
      raised = e.Get()->GetNumber();
      key = e.Get()->GetMsgId();
    }
    EXPECT_EQ(raised, -1) << key;
  }

  KROBody* original;
  KROBody* body;
  std::unique_ptr<KROSmartBodyDuplicator> images;
  KROPLXJournalList journal;
};

class DraftMeetingItself : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    if (GetParam()) kro_test::TurnedTestFrame(x, y, z, o);
  }
  void TearDown() override { PLXCloseRootContainer(f); }
  KROGeoFactory* f = nullptr;
  KROMathPoint o{0, 0, 0};
  KROMathVector x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
};

// The volume of the D-prism (radius r, height h) whose flat side is drafted
// by the angle whose tangent is t and its round side by the one whose
// tangent is tRound (each narrowing when positive): the integral over the
// height of the segment of the disc of radius R = r - z tRound beyond the
// chord at a = z t, A = R^2 acos(a / R) - a sqrt(R^2 - a^2) (h below the
// apex of the curves where the two drafted sides cross, where the segment
// vanishes), by Simpson's rule on steps halved until two answers agree
// within 1e-12 relative.
double BothSidesVolume(double r, double h, double t, double tRound) {
  auto section = [&](double z) {
    const double R = r - z * tRound, a = z * t;
    return R * R * std::acos(a / R) - a * std::sqrt(R * R - a * a);
  };
  auto simpson = [&](int steps) {
    double sum = section(0.0) + section(h);
    for (int i = 1; i < steps; ++i) sum += (i % 2 ? 4.0 : 2.0) * section(h * i / steps);
    return sum * h / steps / 3.0;
  };
  double previous = simpson(64);
  for (int steps = 128; steps <= (1 << 20); steps *= 2) {
    const double next = simpson(steps);
    if (std::fabs(next - previous) <= 1e-12 * std::fabs(next)) return next;
    previous = next;
  }
  ADD_FAILURE() << "Simpson's rule did not settle";
  return previous;
}

// The bottom and flat faces of the D-prism, or of the D-shaped frustum a
// draft of its round side made of it (whose faces are new): its planar
// faces whose middles lie at the bottom and between the bottom and the top.
void BaseAndFlatFaces(const kro_test::Solid& prism, const KROMathPoint& o, const KROMathVector& z, double h,
                      KROFace*& base, KROFace*& flat) {
  base = flat = nullptr;
  for (int32_t u = 1; u <= prism.shell->GetNbCellUses(); ++u) {
    auto* face = static_cast<KROFace*>(prism.shell->GetCell(u));
    KROSurface* surface = face->GetSurface();
    KROSurLimits box;
    face->Get2DBoundingBox(box);
    if (!surface->IsATypeOf(KROTypePlane)) continue;
    const KROMathPoint middle =
        surface->EvalPoint(KROSurParam(0.5 * (box.GetUMin() + box.GetUMax()), 0.5 * (box.GetVMin() + box.GetVMax())));
    const double along = KROMathVector(middle - o) * z;
    if (std::fabs(along) < 1e-9)
      base = face;
    else if (along < h - 1e-9)
      flat = face;
  }
}

// The integral of f over [from, to] by Simpson's rule on steps halved until
// two answers agree within 1e-12 relative.
double SettledIntegral(const std::function<double(double)>& f, double from, double to) {
  auto simpson = [&](int steps) {
    double sum = f(from) + f(to);
    for (int i = 1; i < steps; ++i) sum += (i % 2 ? 4.0 : 2.0) * f(from + (to - from) * i / steps);
    return sum * (to - from) / steps / 3.0;
  };
  double previous = simpson(64);
  for (int steps = 128; steps <= (1 << 20); steps *= 2) {
    const double next = simpson(steps);
    if (std::fabs(next - previous) <= 1e-12 * std::fabs(next)) return next;
    previous = next;
  }
  ADD_FAILURE() << "Simpson's rule did not settle";
  return previous;
}

// The volume of the D-shaped frustum (the disc of radius R = r - z tRound
// at height z) whose flat side is widened by the angle whose tangent is t
// past the cone, which the plane leaves at z0 = r / (t + tRound) below h:
// the integral of the disc beyond the chord at -z t up to z0, the
// frustum's whole disc above it (its integral checked against its closed
// form pi ((r - z0 tRound)^3 - (r - h tRound)^3) / (3 tRound)).
double PastConeVolume(double r, double h, double t, double tRound) {
  const double z0 = r / (t + tRound);
  auto section = [&](double z) {
    const double R = r - z * tRound, a = std::min(z * t, R);
    return R * R * (KROPI - std::acos(a / R)) + a * std::sqrt(R * R - a * a);
  };
  const double above = SettledIntegral(section, z0, h);
  EXPECT_NEAR(above, KROPI * (std::pow(r - z0 * tRound, 3) - std::pow(r - h * tRound, 3)) / (3.0 * tRound),
              1e-10 * above);
  return SettledIntegral(section, 0.0, z0) + above;
}

struct DrawnPrism {
  KROMathPoint o;
  KROMathVector w;
  double r, h, angle;
};


}  // namespace

// The prism as built: a valid solid of volume pi r^2 h / 2; its ribbon
// round the bottom closes at the corner N1 between the plane and the
// cylinder (not two planes) and passes from one face to the other at N2:
// the drafted faces cross at both corners, two crossings, the closure's
// first (the last step and the first), then the inner one (the last step
// on the first face and the first on the second). The relimitation makes,
// on the concave side, one self-relimitation ribbon from each corner up
// the curve where the drafted plane (d . e2 = z t, narrowing by 5 degrees)
// and the drafted cone (|d - z (d . z)| = r - z t) cross (the parabola
// x^2 = r^2 - 2 r z t in the plane), made to the top of the skin (1.2 h,
// the draft's high height), where both skins end on their top edges: no
// planar end ribbon. The relimitation ribbons of both drafted faces against
// the top stop on them, at x = +-sqrt(r^2 - 2 r h t), and cut them there:
// each runs from its corner to the top. The convex side, without
// relimitation ribbons, makes none. The taller prism (h = 50, h t = 0.44 r)
// ends the same: its parabolas meet over their apex (z = r / 2t =
// 57.150262) below the skin's top, so a single self-relimitation ribbon
// runs from one corner to the other; the top cuts it twice and the part
// between (beyond the top) goes, leaving one ribbon from each corner.
TEST_P(DraftMeetingItself, TheRibbonMeetsItselfAtBothCorners) {
  for (const double h : {10.0, 50.0}) {
  SCOPED_TRACE(h);
  const double r = 10.0, t = std::tan(5.0 * KROPI / 180.0);
  const kro_test::Solid prism = kro_test::BuildDPrism(f, o, z, r, h);
  std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(prism.body));
  EXPECT_NEAR(mass->GetVolume(), KROPI * r * r * h / 2.0, 1e-7 * KROPI * r * r * h);
  const std::vector<KROFace*> bottom = {prism.faces[1]};
  KRODrftDomain domain(prism.body, prism.body, {prism.faces[3], prism.faces[2]}, nullptr, z, 5.0,
                       KRODrftRib::NeutralDraft, nullptr, nullptr, prism.body, &bottom);
  KROBlendDrftRlm convex(1, false), concave(-1, false);
  domain.ComputeRibbon();
  domain.GetDrftSkin();
  KRODrftRib* ribbon = domain.GetRibbon();
  EXPECT_EQ(ribbon->IsClosed(), 1);
  EXPECT_FALSE(ribbon->IsClosedAtACorner());
  std::vector<KROTopRibNuplet*> firsts, seconds;
  ASSERT_TRUE(domain.SearchInitsForSelfXRibs(firsts, seconds));
  ASSERT_EQ(firsts.size(), 2u);
  EXPECT_EQ(firsts.front(), ribbon->GetNuplet(ribbon->GetEndOfRib()));
  EXPECT_EQ(seconds.front(), ribbon->GetNuplet(ribbon->GetStartOfRib()));
  const int initial = ribbon->GetInitialIndex();
  EXPECT_NE(firsts.back()->GetSupp(initial)->GetSuppCell(), seconds.back()->GetSupp(initial)->GetSuppCell());
  const KROMathPlane base(o, KROMathDirection(z));
  const KROMathVector e1(base.GetFirstDirection()), e2(base.GetSecondDirection());
  std::vector<KRORibMultiInitManager*> managers;
  const int raised = Raised([&] { domain.Relimitation(3, &convex, &concave, &managers); });
  for (KRORibMultiInitManager* m : managers) delete m;
  ASSERT_EQ(raised, -1);
  EXPECT_EQ(convex.GetDrftSelfIntersect(), nullptr);
  EXPECT_EQ(concave.GetDrftRib(), ribbon);
  KRODrftSelfIntersect* analysis = concave.GetDrftSelfIntersect();
  ASSERT_NE(analysis, nullptr);
  ASSERT_EQ(analysis->GetNumberOfSelfRelimRibs(), 2);
  EXPECT_EQ(analysis->GetNumberOfPlanarEndRibbons(), 0);
  double heights[2] = {0.0, 0.0};
  ribbon->GetGlobalHeight(heights);
  // From N1 (angle 0), then from N2 (angle pi).
  const KROMathPoint corners[2] = {o + e1 * r, o - e1 * r};
  for (int i = 1; i <= 2; ++i) {
    SCOPED_TRACE(i);
    KRORlmRib* self = analysis->GetSelfRelimRib(i);
    double lowest = 1e300, highest = -1e300;
    for (int32_t j = self->GetStartOfRib(); j >= 1 && j <= self->GetEndOfRib(); ++j)
      for (int end : {-1, 1})
        for (int32_t k = 1; k <= 2; ++k) {
          KROVertex* v = self->GetNuplet(j)->GetEndVertex(end, k);
          ASSERT_NE(v, nullptr);
          const KROMathVector d = v->GetPoint()->GetMathPoint() - o;
          const double height = d * z;
          EXPECT_NEAR(d * e2, height * t, 1e-7);
          EXPECT_NEAR((d - z * height).Norm(), r - height * t, 1e-7);
          // On the parabola, on the side of its corner.
          EXPECT_NEAR(std::fabs(d * e1), std::sqrt(r * r - 2.0 * r * height * t), 1e-7);
          EXPECT_GT((d * e1) * ((corners[i - 1] - o) * e1), 0.0);
          lowest = std::min(lowest, height);
          highest = std::max(highest, height);
        }
    // From the bottom up to the top, where the relimitation of both drafted
    // faces against the top meets it (it is cut there; the skin runs on to
    // the draft's high height, 1.2 h in place).
    EXPECT_NEAR(lowest, 0.0, 1e-7);
    EXPECT_NEAR(highest, h, 1e-7);
    EXPECT_GT(std::max(std::fabs(heights[0]), std::fabs(heights[1])), h);
    // It starts at its corner and leaves the crossing upwards (the
    // bottom's normal and the bottom tracks' tangents there decide it).
    const int direction = analysis->GetSelfRelimDirection(i);
    KROVertex* start = self->GetEndNuplet(-direction)->GetEndVertex(-direction, 1);
    ASSERT_NE(start, nullptr);
    EXPECT_LT(start->GetPoint()->GetMathPoint().DistanceTo(corners[i - 1]), 1e-7);
  }
  }
}

// Both sides drafted together by 5 degrees about the bottom, narrowing:
// the drafted plane (d . e2 = z t) and the drafted cone (radius r - z t)
// cross along the parabolas x^2 = r^2 - 2 r z t from the bottom corners,
// where each cuts the other; each drafted face is relimited by the top and
// by the other drafted face, never by the side the other one replaces. The
// section at height z is the segment of the disc of radius R = r - z t
// beyond the chord at a = z t, A(z) = R^2 acos(a / R) - a sqrt(R^2 - a^2);
// its integral over the height (Simpson's rule, refined until it settles)
// gives V = 1355.051474 for r = h = 10. Four faces, six edges (the two
// slanted ones on the parabolas, meeting the top at x = +-sqrt(r^2 - 2 r h
// t), +-9.083 for h = 10), four vertices; each drafted face reported from
// its side; the body checker passes. Taller prisms hold alike: h = 30 (h t
// = 0.26 r, the parabolas' apex z = r / 2t = 57.150262 above the skin's
// top, 2939.943095) and h = 50 (h t = 0.44 r, the apex below the skin's
// top, 3427.575929).
TEST_P(DraftMeetingItself, BothSidesDraftedTogether) {
  struct Row {
    double h, volume;
  };
  for (const Row& row : {Row{10.0, 1355.051474}, Row{30.0, 2939.943095}, Row{50.0, 3427.575929}}) {
  const double r = 10.0, h = row.h, t = std::tan(5.0 * KROPI / 180.0);
  SCOPED_TRACE(h);
  const double volume = BothSidesVolume(r, h, t, t);
  EXPECT_NEAR(volume, row.volume, 1e-6);
  const kro_test::Solid prism = kro_test::BuildDPrism(f, o, z, r, h);
  KROFace* sides[2] = {prism.faces[3], prism.faces[2]};
  KROPLXJournalList journal;
  KROMultiDraft multi(prism.body, prism.body, &journal);
  const std::vector<KROFace*> bottom = {prism.faces[1]};
  KROMultiDraft::KRONeutralData neutral{prism.body, &bottom};
  multi.AppendMonoDraft({sides[0], sides[1]}, z, 5.0, KRODraft::Neutral, nullptr, &neutral);
  ASSERT_EQ(Raised([&] { multi.Run(1); }), -1);
  std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(prism.body));
  EXPECT_NEAR(mass->GetVolume(), volume, 1e-7 * volume);
  KROBodyChecker checker(prism.body);
  EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
  EXPECT_EQ(prism.shell->GetNbCellUses(), 4);
  KROListPtrKROCell edges, vertices;
  prism.body->GetAllCells(edges, 1);
  prism.body->GetAllCells(vertices, 0);
  EXPECT_EQ(edges.Size(), 6);
  EXPECT_EQ(vertices.Size(), 4);
  // The bottom corners where they were, the top ones on the parabolas.
  const KROMathPlane base(o, KROMathDirection(z));
  const KROMathVector e1(base.GetFirstDirection()), e2(base.GetSecondDirection());
  const double top = std::sqrt(r * r - 2.0 * r * h * t);
  for (int32_t k = 1; k <= vertices.Size(); ++k) {
    const KROMathVector d = static_cast<KROVertex*>(vertices[k])->GetPoint()->GetMathPoint() - o;
    const bool high = d * z > h / 2.0;
    EXPECT_NEAR(d * z, high ? h : 0.0, 1e-7);
    EXPECT_NEAR(std::fabs(d * e1), high ? top : r, 1e-7);
    EXPECT_NEAR(d * e2, high ? h * t : 0.0, 1e-7);
  }
  for (KROFace* side : sides) {
    int made = 0;
    for (int32_t u = 1; u <= prism.shell->GetNbCellUses(); ++u)
      if (journal.FindFirsts(static_cast<KROFace*>(prism.shell->GetCell(u))).Locate(side) >= 1) ++made;
    EXPECT_EQ(made, 1);
  }
  }
}

// Both sides of D-prisms drawn by the invariant harness, turned and moved.
// The first three failed: their crossing at a corner of the flat and round
// sides was read on the two faces' shared border, where no start direction
// entered both drafted faces, so no self-relimitation ribbon left it (the
// sewing then failed once begun, 35, leaving the prism with three faces,
// or split a face badly); the complement test now decides there. The
// fourth, taller (h t = 0.32 r), was refused (38): in its frame the skin
// runs past the parabolas' apex, so one self-relimitation ribbon ran from
// corner to corner and the top, cutting it twice, was not joined to it.
// Each holds: the half cone cut by the drafted plane, four faces, the body
// checker's pass.
TEST(DraftMeetingItselfDrawn, BothSidesHold) {
  const DrawnPrism rows[] = {
      {KROMathPoint(-2.7417672902010501, 15.696273839988734, 14.364685980198644),
       KROMathVector(-0.78843001321121797, 0.61490443430293995, -0.016451472345665019), 14.127479292831634,
       9.4520556286293722, 5.141174967029742},
      {KROMathPoint(-4.4068100643491412, -19.328468218873756, 16.030427224275336),
       KROMathVector(-0.94244860177137002, 0.290311727307558, 0.16586058605615617), 9.1474830464516081,
       7.957696769013352, 4.2965371740675202},
      {KROMathPoint(6.395472241072472, 8.8131689361067771, 8.6918641066960625),
       KROMathVector(0.73373594181281387, -0.57223448424802725, -0.36630487674812273), 10.834973105342151,
       10.46832783294726, 4.0306470564361367},
      {KROMathPoint(15.332432328545707, -2.7388801180596012, -18.94264913629609),
       KROMathVector(0.26395566022920963, 0.20834601035947783, 0.94176395630765697), 5.9125465255565111,
       14.424368296413917, 7.4008258943209686},
  };
  for (const DrawnPrism& row : rows) {
    SCOPED_TRACE(row.r);
    KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    const KROMathVector w = row.w / row.w.Norm();
    const kro_test::Solid prism = kro_test::BuildDPrism(f, row.o, w, row.r, row.h);
    {
      KROPLXJournalList journal;
      KROMultiDraft multi(prism.body, prism.body, &journal);
      const std::vector<KROFace*> bottom = {prism.faces[1]};
      KROMultiDraft::KRONeutralData neutral{prism.body, &bottom};
      multi.AppendMonoDraft({prism.faces[3], prism.faces[2]}, w, row.angle, KRODraft::Neutral, nullptr, &neutral);
      EXPECT_EQ(Raised([&] { multi.Run(1); }), -1);
    }
    KROBodyChecker checker(prism.body);
    EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
    EXPECT_EQ(prism.shell->GetNbCellUses(), 4);
    std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(prism.body));
    const double t = std::tan(row.angle * KROPI / 180.0);
    const double volume = BothSidesVolume(row.r, row.h, t, t);
    EXPECT_NEAR(mass->GetVolume(), volume, 1e-7 * volume);
    mass.reset();
    PLXCloseRootContainer(f);
  }
}

// A D-prism taller than the parabolas' apex (r = 10, h = 60 by 5 degrees:
// the drafted plane and cone meet at z = r / 2t = 57.150262 < h, above
// which nothing is left of the section) is refused with the relimitation's
// error (38), the prism, the factory and the journal as they were.
TEST(DraftMeetingItselfDrawn, PrismPastTheApexRefused) {
  const double r = 10.0, h = 60.0;
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  const kro_test::Solid prism = kro_test::BuildDPrism(f, KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), r, h);
  const int objects = f->GetNbObjects();
  KROPLXJournalList journal;
  {
    KROMultiDraft multi(prism.body, prism.body, &journal);
    const std::vector<KROFace*> bottom = {prism.faces[1]};
    KROMultiDraft::KRONeutralData neutral{prism.body, &bottom};
    multi.AppendMonoDraft({prism.faces[3], prism.faces[2]}, KROMathVector(0, 0, 1), 5.0, KRODraft::Neutral, nullptr,
                          &neutral);
    EXPECT_EQ(Raised([&] { multi.Run(1); }), 38);
  }
  EXPECT_EQ(prism.shell->GetNbCellUses(), 4);
  EXPECT_EQ(f->GetNbObjects(), objects);
  EXPECT_EQ(journal.GetNbChildren(), 0);
  KROBodyChecker checker(prism.body);
  EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
  std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(prism.body));
  const double volume = KROPI * r * r * h / 2.0;
  EXPECT_NEAR(mass->GetVolume(), volume, 1e-7 * volume);
  mass.reset();
  PLXCloseRootContainer(f);
}

// The flat side drafted alone by 5 degrees about the bottom, narrowing: it
// leans in over the half disc along the plane d . e2 = z t and the round
// side relimits it (along the curves where that plane cuts the cylinder)
// with the top. The prism loses the wedge between the two planes,
// W = (F(h t) - F(0)) / t with F(a) = r^2 (a asin(a / r) + sqrt(r^2 - a^2))
// - (r^2 - a^2)^(3/2) / 3 (the half disc's strip 0 <= y <= a has area
// a sqrt(r^2 - a^2) + r^2 asin(a / r)): r = 5 gives 125 pi - 43.632377 =
// 349.066705, r = 10 gives 1483.363511. Four faces still, the flat side
// reported as made into the drafted face; the body checker passes.
TEST_P(DraftMeetingItself, TheFlatSideDraftedAlone) {
  const double h = 10.0, t = std::tan(5.0 * KROPI / 180.0);
  for (const double r : {5.0, 10.0}) {
    SCOPED_TRACE(r);
    auto F = [r](double a) {
      return r * r * (a * std::asin(a / r) + std::sqrt(r * r - a * a)) - std::pow(r * r - a * a, 1.5) / 3.0;
    };
    const double wedge = (F(h * t) - F(0.0)) / t;
    const double volume = KROPI * r * r * h / 2.0 - wedge;
    if (r == 5.0) EXPECT_NEAR(volume, 349.066705, 1e-6);
    const kro_test::Solid prism = kro_test::BuildDPrism(f, o, z, r, h);
    KROFace* flat = prism.faces[3];
    KROPLXJournalList journal;
    KROMultiDraft multi(prism.body, prism.body, &journal);
    const std::vector<KROFace*> bottom = {prism.faces[1]};
    KROMultiDraft::KRONeutralData neutral{prism.body, &bottom};
    multi.AppendMonoDraft({flat}, z, 5.0, KRODraft::Neutral, nullptr, &neutral);
    ASSERT_EQ(Raised([&] { multi.Run(1); }), -1);
    std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(prism.body));
    EXPECT_NEAR(mass->GetVolume(), volume, 1e-7 * volume);
    KROBodyChecker checker(prism.body);
    EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
    EXPECT_EQ(prism.shell->GetNbCellUses(), 4);
    int made = 0;
    for (int32_t u = 1; u <= prism.shell->GetNbCellUses(); ++u)
      if (journal.FindFirsts(static_cast<KROFace*>(prism.shell->GetCell(u))).Locate(flat) >= 1) ++made;
    EXPECT_EQ(made, 1);
  }
}

// The round side drafted alone by 5 degrees about the bottom, narrowing:
// the cone (radius r - z t) meets the unchanged flat side exactly along its
// own end rulings, which become the slanted edges at angles 0 and pi. Each
// cut at height z is the half disc of radius r - z t: V = pi (r^3 - (r - h
// t)^3) / (6 t), 327.993410 for r = 5 (1437.377220 for r = 10; 281.439039
// for r = 5 by 9 degrees). Four faces still, the round side reported as
// made into the drafted face; the body checker passes.
TEST_P(DraftMeetingItself, TheRoundSideDraftedAlone) {
  const double h = 10.0;
  struct Row {
    double r, angle;
  };
  for (const Row row : {Row{5.0, 5.0}, Row{10.0, 5.0}, Row{5.0, 9.0}}) {
    const double r = row.r, t = std::tan(row.angle * KROPI / 180.0);
    SCOPED_TRACE(r);
    SCOPED_TRACE(row.angle);
    const double volume = KROPI * (r * r * r - std::pow(r - h * t, 3.0)) / (6.0 * t);
    if (r == 5.0 && row.angle == 5.0) EXPECT_NEAR(volume, 327.993410, 1e-6);
    const kro_test::Solid prism = kro_test::BuildDPrism(f, o, z, r, h);
    KROFace* round = prism.faces[2];
    KROPLXJournalList journal;
    KROMultiDraft multi(prism.body, prism.body, &journal);
    const std::vector<KROFace*> bottom = {prism.faces[1]};
    KROMultiDraft::KRONeutralData neutral{prism.body, &bottom};
    multi.AppendMonoDraft({round}, z, row.angle, KRODraft::Neutral, nullptr, &neutral);
    ASSERT_EQ(Raised([&] { multi.Run(1); }), -1);
    std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(prism.body));
    EXPECT_NEAR(mass->GetVolume(), volume, 1e-7 * volume);
    KROBodyChecker checker(prism.body);
    EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
    EXPECT_EQ(prism.shell->GetNbCellUses(), 4);
    int made = 0;
    for (int32_t u = 1; u <= prism.shell->GetNbCellUses(); ++u)
      if (journal.FindFirsts(static_cast<KROFace*>(prism.shell->GetCell(u))).Locate(round) >= 1) ++made;
    EXPECT_EQ(made, 1);
  }
}

// The flat side narrowed, then the round side widened, each a draft of its
// own in one queue: the round side's ends run up the complement of the
// face the first draft made of the flat side (a plane, d . e2 = z t1), the
// cone (radius r + z t2) and that plane meeting along the curves x^2 = r^2
// + 2 r z t2 + z^2 (t2^2 - t1^2) from the bottom corners. Each section is
// the segment of the disc of radius r + z t2 beyond the chord at z t1:
// by 5 and 5 degrees V = 1619.691654, by 5 and 9 1736.043856, by 9 and 5
// 1544.918796. Four faces, six edges, four vertices (the top ones at d .
// e2 = h t1 on those curves), the body checker's pass, each side reported
// once; in place and turned. The round side widened first, then the flat
// side narrowed, ends the same (the flat side's draft relimited by the
// cone), by 5 and 5 and by 5 and 9 degrees (the round side narrowed first,
// then the flat side widened: TheFlatSideWidenedBesideACone).
TEST_P(DraftMeetingItself, TheFlatSideNarrowedThenTheRoundSideWidened) {
  struct Row {
    double flat, round, volume;
    bool roundFirst;
  };
  const double r = 10.0, h = 10.0;
  for (const Row row : {Row{5.0, 5.0, 1619.691654, false}, Row{5.0, 9.0, 1736.043856, false},
                        Row{9.0, 5.0, 1544.918796, false}, Row{5.0, 5.0, 1619.691654, true},
                        Row{5.0, 9.0, 1736.043856, true}}) {
    SCOPED_TRACE(row.flat);
    SCOPED_TRACE(row.round);
    SCOPED_TRACE(row.roundFirst);
    const double t1 = std::tan(row.flat * KROPI / 180.0), t2 = std::tan(row.round * KROPI / 180.0);
    const double volume = BothSidesVolume(r, h, t1, -t2);
    EXPECT_NEAR(volume, row.volume, 1e-6);
    const kro_test::Solid prism = kro_test::BuildDPrism(f, o, z, r, h);
    KROFace* sides[2] = {prism.faces[3], prism.faces[2]};
    KROPLXJournalList journal;
    KROMultiDraft multi(prism.body, prism.body, &journal);
    const std::vector<KROFace*> bottom = {prism.faces[1]};
    KROMultiDraft::KRONeutralData neutral{prism.body, &bottom};
    if (row.roundFirst) multi.AppendMonoDraft({sides[1]}, z, -row.round, KRODraft::Neutral, nullptr, &neutral);
    multi.AppendMonoDraft({sides[0]}, z, row.flat, KRODraft::Neutral, nullptr, &neutral);
    if (!row.roundFirst) multi.AppendMonoDraft({sides[1]}, z, -row.round, KRODraft::Neutral, nullptr, &neutral);
    ASSERT_EQ(Raised([&] { multi.Run(1); }), -1);
    std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(prism.body));
    EXPECT_NEAR(mass->GetVolume(), volume, 1e-7 * volume);
    KROBodyChecker checker(prism.body);
    EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
    EXPECT_EQ(prism.shell->GetNbCellUses(), 4);
    KROListPtrKROCell edges, vertices;
    prism.body->GetAllCells(edges, 1);
    prism.body->GetAllCells(vertices, 0);
    EXPECT_EQ(edges.Size(), 6);
    EXPECT_EQ(vertices.Size(), 4);
    const KROMathPlane base(o, KROMathDirection(z));
    const KROMathVector e1(base.GetFirstDirection()), e2(base.GetSecondDirection());
    const double top = std::sqrt(r * r + 2.0 * r * h * t2 + h * h * (t2 * t2 - t1 * t1));
    for (int32_t k = 1; k <= vertices.Size(); ++k) {
      const KROMathVector d = static_cast<KROVertex*>(vertices[k])->GetPoint()->GetMathPoint() - o;
      const bool high = d * z > h / 2.0;
      EXPECT_NEAR(d * z, high ? h : 0.0, 1e-7);
      EXPECT_NEAR(std::fabs(d * e1), high ? top : r, 1e-7);
      EXPECT_NEAR(d * e2, high ? h * t1 : 0.0, 1e-7);
    }
    for (KROFace* side : sides) {
      int made = 0;
      for (int32_t u = 1; u <= prism.shell->GetNbCellUses(); ++u)
        if (journal.FindFirsts(static_cast<KROFace*>(prism.shell->GetCell(u))).Locate(side) >= 1) ++made;
      EXPECT_EQ(made, 1);
    }
  }
}

// The round side widened alone by -5 degrees about the bottom: the cone
// (radius r + z t) meets the unchanged flat side's plane exactly along its
// end rulings, which lie beyond the flat face (|x| = r + z t): the flat side
// grows onto its plane up to them and the top onto its plane out to the
// cone. Each cut at height z is the half disc of radius r + z t: V = pi ((r +
// h t)^3 - r^3) / (6 t), 1712.230963 for r = h = 10 (465.420282 for r = 5;
// 1832.720830 for r = 10 by 9 degrees), the disc-segment integral with the
// chord at 0 agreeing. Four faces, six edges, four vertices (the top ones
// at (+-(r + h t), 0, h)), the body checker's pass, the round side reported
// (through its copy) as made into one face; run on a full copy of
// the prism whose every reportable cell is reported as changed into its
// copy, the journal passes the journal checker; in place and turned. The
// closing cut the skin at one end ruling's top so that the skin kept its
// own ruling beside the track cutting the flat side: sewn so, the cone and
// the flat side met along two edges and the shell was left open (38).
TEST_P(DraftMeetingItself, TheRoundSideWidenedAlone) {
  const double h = 10.0;
  struct Row {
    double r, angle, volume;
  };
  for (const Row row : {Row{10.0, 5.0, 1712.230963}, Row{5.0, 5.0, 465.420282}, Row{10.0, 9.0, 1832.720830}}) {
    const double r = row.r, t = std::tan(row.angle * KROPI / 180.0);
    SCOPED_TRACE(r);
    SCOPED_TRACE(row.angle);
    const double volume = KROPI * (std::pow(r + h * t, 3.0) - r * r * r) / (6.0 * t);
    EXPECT_NEAR(volume, row.volume, 1e-6);
    EXPECT_NEAR(BothSidesVolume(r, h, 0.0, -t), volume, 1e-9 * volume);
    const kro_test::Solid prism = kro_test::BuildDPrism(f, o, z, r, h);
    ReportedCopy reported(f, prism.body);
    KROBody* copy = reported.body;
    KROPLXJournalList& journal = reported.journal;
    auto image = [&](KROFace* face) { return reported.Image(face); };
    KROFace* round = image(prism.faces[2]);
    const std::vector<KROFace*> bottom = {image(prism.faces[1])};
    KROMultiDraft multi(copy, copy, &journal);
    KROMultiDraft::KRONeutralData neutral{copy, &bottom};
    multi.AppendMonoDraft({round}, z, -row.angle, KRODraft::Neutral, nullptr, &neutral);
    ASSERT_EQ(Raised([&] { multi.Run(1); }), -1);
    ASSERT_EQ(multi.GetDraftLumps().size(), 1u);
    KROListPtrKROCell faces, edges, vertices;
    reported.ExpectSolid(volume, {4, 6, 4}, faces, edges, vertices);
    const KROMathPlane base(o, KROMathDirection(z));
    const KROMathVector e1(base.GetFirstDirection()), e2(base.GetSecondDirection());
    for (int32_t k = 1; k <= vertices.Size(); ++k) {
      const KROMathVector d = static_cast<KROVertex*>(vertices[k])->GetPoint()->GetMathPoint() - o;
      const bool high = d * z > h / 2.0;
      EXPECT_NEAR(d * z, high ? h : 0.0, 1e-7);
      EXPECT_NEAR(std::fabs(d * e1), high ? r + h * t : r, 1e-7);
      EXPECT_NEAR(d * e2, 0.0, 1e-7);
    }
    int made = 0;
    for (int32_t k = 1; k <= faces.Size(); ++k)
      if (journal.FindFirsts(static_cast<KROFace*>(faces[k])).Locate(prism.faces[2]) >= 1) ++made;
    EXPECT_EQ(made, 1);
    reported.ExpectJournalPasses();
  }
}

// Both sides widened about the bottom: the drafted plane (d . e2 = -z t)
// and the drafted cone (radius r + z t) lean away from each other at the
// corners, each end ruling behind the other face, so the two grow past the
// corners until they cross, along x^2 = r^2 + 2 r z t (the plane's points
// inside the widened disc end there). The relimitation then finds the
// crossing at each bottom corner and makes one self-relimitation ribbon
// from each, on the side whose driver relimits the skin, up that curve on
// the corner's side, from the bottom to the top, which cuts it. Short and
// tall prisms, small and steep angles (the flat side pushed past the round
// side, h t > r, too: the cone's heights on its other side stop at its
// apex, and the side the skin reaches is read alone), in place and turned.
TEST_P(DraftMeetingItself, WidenedSidesGrowUntilTheyCross) {
  struct Row {
    double r, h, angle;
  };
  for (const Row row : {Row{10.0, 10.0, 5.0}, Row{5.0, 10.0, 2.0}, Row{10.0, 30.0, 9.0}, Row{5.0, 30.0, 15.0}}) {
    const double r = row.r, h = row.h, t = std::tan(row.angle * KROPI / 180.0);
    SCOPED_TRACE(r);
    SCOPED_TRACE(h);
    SCOPED_TRACE(row.angle);
    const kro_test::Solid prism = kro_test::BuildDPrism(f, o, z, r, h);
    const std::vector<KROFace*> bottom = {prism.faces[1]};
    KRODrftDomain domain(prism.body, prism.body, {prism.faces[3], prism.faces[2]}, nullptr, z, -row.angle,
                         KRODrftRib::NeutralDraft, nullptr, nullptr, prism.body, &bottom);
    KROBlendDrftRlm convex(1, false), concave(-1, false);
    domain.ComputeRibbon();
    domain.GetDrftSkin();
    std::vector<KROTopRibNuplet*> firsts, seconds;
    ASSERT_TRUE(domain.SearchInitsForSelfXRibs(firsts, seconds));
    ASSERT_EQ(firsts.size(), 2u);
    std::vector<KRORibMultiInitManager*> managers;
    const int raised = Raised([&] { domain.Relimitation(3, &convex, &concave, &managers); });
    for (KRORibMultiInitManager* m : managers) delete m;
    ASSERT_EQ(raised, -1);
    KRODrftSelfIntersect* analysis = convex.GetDrftSelfIntersect();
    if (!analysis || analysis->GetNumberOfSelfRelimRibs() == 0) analysis = concave.GetDrftSelfIntersect();
    ASSERT_NE(analysis, nullptr);
    ASSERT_EQ(analysis->GetNumberOfSelfRelimRibs(), 2);
    const KROMathPlane base(o, KROMathDirection(z));
    const KROMathVector e1(base.GetFirstDirection()), e2(base.GetSecondDirection());
    const KROMathPoint corners[2] = {o + e1 * r, o - e1 * r};
    bool fromCorner[2] = {false, false};
    for (int i = 1; i <= 2; ++i) {
      SCOPED_TRACE(i);
      KRORlmRib* self = analysis->GetSelfRelimRib(i);
      double lowest = 1e300, highest = -1e300, side = 0.0;
      for (int32_t j = self->GetStartOfRib(); j >= 1 && j <= self->GetEndOfRib(); ++j)
        for (int end : {-1, 1})
          for (int32_t k = 1; k <= 2; ++k) {
            KROVertex* v = self->GetNuplet(j)->GetEndVertex(end, k);
            ASSERT_NE(v, nullptr);
            const KROMathVector d = v->GetPoint()->GetMathPoint() - o;
            const double height = d * z;
            EXPECT_NEAR(d * e2, -height * t, 1e-7);
            EXPECT_NEAR((d - z * height).Norm(), r + height * t, 1e-7);
            EXPECT_NEAR(std::fabs(d * e1), std::sqrt(r * r + 2.0 * r * height * t), 1e-7);
            if (side == 0.0) side = d * e1;
            EXPECT_GT((d * e1) * side, 0.0);
            lowest = std::min(lowest, height);
            highest = std::max(highest, height);
          }
      EXPECT_NEAR(lowest, 0.0, 1e-7);
      EXPECT_NEAR(highest, h, 1e-7);
      // It starts at a bottom corner.
      const int direction = analysis->GetSelfRelimDirection(i);
      KROVertex* start = self->GetEndNuplet(-direction)->GetEndVertex(-direction, 1);
      ASSERT_NE(start, nullptr);
      for (int c = 0; c < 2; ++c)
        if (start->GetPoint()->GetMathPoint().DistanceTo(corners[c]) < 1e-7) fromCorner[c] = true;
    }
    EXPECT_TRUE(fromCorner[0] && fromCorner[1]);
  }
}

// The section of the D-prism (radius r) at height z with both sides
// widened by the angle whose tangent is t: the disc of radius R = r + z t
// on the far side of the chord at a = z t behind the flat side, A = R^2
// (pi - acos(a / R)) + a sqrt(R^2 - a^2); its corners where the drafted
// plane and cone cross, at x = +-sqrt(R^2 - a^2) = +-sqrt(r^2 + 2 r z t).
double WidenedSection(double r, double z, double t) {
  const double R = r + z * t, a = z * t;
  return R * R * (KROPI - std::acos(a / R)) + a * std::sqrt(R * R - a * a);
}

// Both sides widened together about the bottom: the drafted plane
// (d . e2 = -z t) and the drafted cone (radius r + z t) grow past the
// corners until they cross along x^2 = r^2 + 2 r z t, where each cuts the
// other, and the top relimits both grown faces: four faces, six edges,
// four vertices, the bottom corners where they were, the top ones at
// (+-sqrt(r^2 + 2 r h t), -h t, h); each drafted face reported from its
// side (run on a full copy, the journal passes the journal checker); the
// body checker passes. V is the integral of the closed-form
// section over the height (Simpson's rule, refined until it settles),
// the section itself checked against a midpoint count on a fine grid at
// three heights: 1804.770272 for r = h = 10 by 5 degrees. Short and tall
// prisms, small and steep angles (h t > r for r = 5, h = 30 by 15
// degrees), in place and turned.
TEST_P(DraftMeetingItself, BothSidesWidenedTogether) {
  struct Row {
    double r, h, angle;
  };
  for (const Row row : {Row{10.0, 10.0, 5.0}, Row{5.0, 10.0, 2.0}, Row{10.0, 30.0, 9.0}, Row{5.0, 30.0, 15.0}}) {
    const double r = row.r, h = row.h, t = std::tan(row.angle * KROPI / 180.0);
    SCOPED_TRACE(r);
    SCOPED_TRACE(h);
    SCOPED_TRACE(row.angle);
    // The closed-form section against a count of grid cells' middles in
    // the disc beyond the chord.
    for (const double z : {0.0, 0.5 * h, h}) {
      const double R = r + z * t, a = z * t;
      const int cells = 2000;
      const double width = 2.0 * R / cells, height = (R + a) / cells;
      long inside = 0;
      for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j) {
          const double px = -R + (i + 0.5) * width, py = -a + (j + 0.5) * height;
          if (px * px + py * py <= R * R) ++inside;
        }
      EXPECT_NEAR(WidenedSection(r, z, t), inside * width * height, 1e-4 * WidenedSection(r, z, t));
    }
    const double volume = BothSidesVolume(r, h, -t, -t);
    EXPECT_NEAR(BothSidesVolume(r, h, -t, -t),
                [&] {
                  // Simpson's rule on the closed-form section, 4096 steps.
                  const int steps = 4096;
                  double sum = WidenedSection(r, 0.0, t) + WidenedSection(r, h, t);
                  for (int i = 1; i < steps; ++i) sum += (i % 2 ? 4.0 : 2.0) * WidenedSection(r, h * i / steps, t);
                  return sum * h / steps / 3.0;
                }(),
                1e-9 * volume);
    // Run on a full copy of the prism whose every reportable cell is
    // reported as changed into its copy, so that the journal names the
    // prism's cells and can be checked against it.
    const kro_test::Solid prism = kro_test::BuildDPrism(f, o, z, r, h);
    ReportedCopy reported(f, prism.body);
    KROBody* copy = reported.body;
    KROPLXJournalList& journal = reported.journal;
    auto image = [&](KROFace* face) { return reported.Image(face); };
    {
      KROMultiDraft multi(copy, copy, &journal);
      const std::vector<KROFace*> bottom = {image(prism.faces[1])};
      KROMultiDraft::KRONeutralData neutral{copy, &bottom};
      multi.AppendMonoDraft({image(prism.faces[3]), image(prism.faces[2])}, z, -row.angle, KRODraft::Neutral,
                            nullptr, &neutral);
      ASSERT_EQ(Raised([&] { multi.Run(1); }), -1);
      EXPECT_EQ(multi.GetDraftLumps().size(), 1u);
    }
    KROListPtrKROCell faces, edges, vertices;
    reported.ExpectSolid(volume, {4, 6, 4}, faces, edges, vertices);
    const KROMathPlane base(o, KROMathDirection(z));
    const KROMathVector e1(base.GetFirstDirection()), e2(base.GetSecondDirection());
    const double top = std::sqrt(r * r + 2.0 * r * h * t);
    for (int32_t k = 1; k <= vertices.Size(); ++k) {
      const KROMathVector d = static_cast<KROVertex*>(vertices[k])->GetPoint()->GetMathPoint() - o;
      const bool high = d * z > h / 2.0;
      EXPECT_NEAR(d * z, high ? h : 0.0, 1e-7);
      EXPECT_NEAR(std::fabs(d * e1), high ? top : r, 1e-7);
      EXPECT_NEAR(d * e2, high ? -h * t : 0.0, 1e-7);
    }
    for (KROFace* side : {prism.faces[3], prism.faces[2]}) {
      int made = 0;
      for (int32_t k = 1; k <= faces.Size(); ++k)
        if (journal.FindFirsts(static_cast<KROFace*>(faces[k])).Locate(side) >= 1) ++made;
      EXPECT_EQ(made, 1);
    }
    reported.ExpectJournalPasses();
  }
}

INSTANTIATE_TEST_SUITE_P(Placements, DraftMeetingItself, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Turned" : "InPlace"; });

// The flat side widened alone by -a about the bottom: the drafted plane
// (d . e2 = -z t) leaves the flat face's ends, and the unchanged cylinder
// grows past its end rulings to meet it along the ellipse x^2 + z^2 t^2 =
// r^2 (its ends at (+-sqrt(r^2 - h^2 t^2), -h t, h) on the top), the top
// onto its plane out to the cylinder's circle. Each cut at height z is the
// disc of radius r beyond the chord at -z t: V the disc-segment integral
// with the chord on the far side, pi r^2 h / 2 plus what the slab
// -z t <= d . e2 <= 0 holds. The body checker's pass, the top corners where
// the plane and the cylinder meet, the flat side reported (through its
// copy) as made into one face; run on a full copy of the prism whose every
// reportable cell is reported as changed into its copy, the journal passes
// the journal checker; in place and turned, short and tall prisms (h t
// within r).
TEST_P(DraftMeetingItself, TheFlatSideWidenedAlone) {
  struct Row {
    double r, h, angle;
  };
  for (const Row row : {Row{10.0, 10.0, 5.0}, Row{10.0, 10.0, 9.0}, Row{5.0, 10.0, 5.0}, Row{5.0, 30.0, 5.0}}) {
    const double r = row.r, h = row.h, t = std::tan(row.angle * KROPI / 180.0);
    SCOPED_TRACE(r);
    SCOPED_TRACE(h);
    SCOPED_TRACE(row.angle);
    const double volume = BothSidesVolume(r, h, -t, 0.0);
    const kro_test::Solid prism = kro_test::BuildDPrism(f, o, z, r, h);
    // The top arc as well, so that the edge it is merged into is named.
    ReportedCopy reported(f, prism.body, prism.edges[2]);
    KROBody* copy = reported.body;
    KROPLXJournalList& journal = reported.journal;
    auto image = [&](KROFace* face) { return reported.Image(face); };
    const std::vector<KROFace*> bottom = {image(prism.faces[1])};
    KROMultiDraft multi(copy, copy, &journal);
    KROMultiDraft::KRONeutralData neutral{copy, &bottom};
    multi.AppendMonoDraft({image(prism.faces[3])}, z, -row.angle, KRODraft::Neutral, nullptr, &neutral);
    ASSERT_EQ(Raised([&] { multi.Run(1); }), -1);
    ASSERT_EQ(multi.GetDraftLumps().size(), 1u);
    // The least body: the top circle is one edge from crossing to crossing
    // (the cylinder's top edge and the two arcs it grew by merged), the
    // flat face's former top corners gone.
    KROListPtrKROCell faces, edges, vertices;
    reported.ExpectSolid(volume, {4, 6, 4}, faces, edges, vertices);
    const KROMathPlane base(o, KROMathDirection(z));
    const KROMathVector e1(base.GetFirstDirection()), e2(base.GetSecondDirection());
    const double crossing = std::sqrt(r * r - h * h * t * t);
    int crossings = 0;
    for (int32_t k = 1; k <= vertices.Size(); ++k) {
      const KROMathVector d = static_cast<KROVertex*>(vertices[k])->GetPoint()->GetMathPoint() - o;
      const bool high = d * z > h / 2.0;
      EXPECT_NEAR(d * z, high ? h : 0.0, 1e-7);
      crossings += high ? 1 : 0;
      EXPECT_NEAR(std::fabs(d * e1), high ? crossing : r, 1e-7);
      EXPECT_NEAR(d * e2, high ? -h * t : 0.0, 1e-7);
    }
    EXPECT_EQ(crossings, 2);
    // The journal names the top circle's edge from the prism's top arc: its
    // ends the crossings, its middle the circle's point (0, r, h).
    int named = 0;
    for (int32_t k = 1; k <= edges.Size(); ++k) {
      auto* edge = static_cast<KROEdge*>(edges[k]);
      if (journal.FindFirsts(edge).Locate(prism.edges[2]) < 1) continue;
      ++named;
      KROCrvParam from, to;
      ASSERT_TRUE(edge->GetVerticesParamsOnEdgeCurve(&from, &to));
      const KROMathVector d = edge->GetCurve()->EvalPoint(0.5 * (from.GetParam() + to.GetParam())) - o;
      EXPECT_NEAR(d * e1, 0.0, 1e-7);
      EXPECT_NEAR(d * e2, r, 1e-7);
      EXPECT_NEAR(d * z, h, 1e-7);
    }
    EXPECT_EQ(named, 1);
    int made = 0;
    for (int32_t k = 1; k <= faces.Size(); ++k)
      if (journal.FindFirsts(static_cast<KROFace*>(faces[k])).Locate(prism.faces[3]) >= 1) ++made;
    EXPECT_EQ(made, 1);
    reported.ExpectJournalPasses();
  }
  // Then the round side (the grown cylinder) narrowed in the same queue:
  // the disc of radius r - z t2 beyond the chord at -z t1.
  struct Queued {
    double flat, round;
  };
  for (const Queued row : {Queued{5.0, 5.0}, Queued{5.0, 9.0}, Queued{9.0, 5.0}}) {
    SCOPED_TRACE(row.flat);
    SCOPED_TRACE(row.round);
    const double r = 10.0, h = 10.0;
    const double t1 = std::tan(row.flat * KROPI / 180.0), t2 = std::tan(row.round * KROPI / 180.0);
    const double volume = BothSidesVolume(r, h, -t1, t2);
    const kro_test::Solid prism = kro_test::BuildDPrism(f, o, z, r, h);
    KROPLXJournalList journal;
    KROMultiDraft multi(prism.body, prism.body, &journal);
    const std::vector<KROFace*> bottom = {prism.faces[1]};
    KROMultiDraft::KRONeutralData neutral{prism.body, &bottom};
    multi.AppendMonoDraft({prism.faces[3]}, z, -row.flat, KRODraft::Neutral, nullptr, &neutral);
    multi.AppendMonoDraft({prism.faces[2]}, z, row.round, KRODraft::Neutral, nullptr, &neutral);
    ASSERT_EQ(Raised([&] { multi.Run(1); }), -1);
    std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(prism.body));
    EXPECT_NEAR(mass->GetVolume(), volume, 1e-7 * volume);
    KROBodyChecker checker(prism.body);
    EXPECT_EQ(checker.Run(), 0) << checker.GetKey() << " " << checker.GetMessage();
    EXPECT_EQ(prism.shell->GetNbCellUses(), 4);
    for (KROFace* side : {prism.faces[3], prism.faces[2]}) {
      int made = 0;
      for (int32_t u = 1; u <= prism.shell->GetNbCellUses(); ++u)
        if (journal.FindFirsts(static_cast<KROFace*>(prism.shell->GetCell(u))).Locate(side) >= 1) ++made;
      EXPECT_EQ(made, 1);
    }
  }
}


// The flat side widened past the round side (h t > r): the drafted plane
// (d . e2 = -z t) leaves the cylinder at z = r / t along half the ellipse
// x^2 + z^2 t^2 = r^2, the cylinder grows round into a whole ring above
// it and the top into a whole disc. Each cut at height z is the disc of
// radius r beyond the chord at -z t, the whole disc above r / t: V the
// disc-segment integral, by Simpson's rule on each side of r / t (checked
// against its closed form r^3 (pi - 2/3) / t + pi r^2 (h - r / t)). The
// body checker's pass; the least body: 4 faces, 5 edges (the top circle
// one edge, the band round the axis seamed along a ruling), 3 vertices at
// the prism's corners; the flat side reported (through its copy)
// as made into one face, the journal checker's pass on a full copy; in
// place and turned, the plane leaving the cylinder just below the top and
// far below it, gentle and steep angles.
TEST_P(DraftMeetingItself, TheFlatSideWidenedPastTheRoundSide) {
  struct Row {
    double r, h, angle;
  };
  for (const Row row : {Row{5.0, 30.0, 15.0}, Row{5.0, 20.0, 15.0}, Row{10.0, 40.0, 20.0}, Row{3.0, 10.0, 35.0}}) {
    const double r = row.r, h = row.h, t = std::tan(row.angle * KROPI / 180.0), z0 = r / t;
    SCOPED_TRACE(r);
    SCOPED_TRACE(h);
    SCOPED_TRACE(row.angle);
    ASSERT_LT(z0, h);
    auto section = [&](double z) {
      const double a = std::min(z * t, r);
      return r * r * std::acos(-a / r) + a * std::sqrt(r * r - a * a);
    };
    auto integral = [&](double from, double to) {
      auto simpson = [&](int steps) {
        double sum = section(from) + section(to);
        for (int i = 1; i < steps; ++i) sum += (i % 2 ? 4.0 : 2.0) * section(from + (to - from) * i / steps);
        return sum * (to - from) / steps / 3.0;
      };
      double previous = simpson(64);
      for (int steps = 128; steps <= (1 << 20); steps *= 2) {
        const double next = simpson(steps);
        if (std::fabs(next - previous) <= 1e-12 * std::fabs(next)) return next;
        previous = next;
      }
      return previous;
    };
    const double volume = integral(0.0, z0) + integral(z0, h);
    EXPECT_NEAR(volume, r * r * r * (KROPI - 2.0 / 3.0) / t + KROPI * r * r * (h - z0), 1e-8 * volume);
    const kro_test::Solid prism = kro_test::BuildDPrism(f, o, z, r, h);
    ReportedCopy reported(f, prism.body);
    KROBody* copy = reported.body;
    KROPLXJournalList& journal = reported.journal;
    auto image = [&](KROFace* face) { return reported.Image(face); };
    const std::vector<KROFace*> bottom = {image(prism.faces[1])};
    KROMultiDraft multi(copy, copy, &journal);
    KROMultiDraft::KRONeutralData neutral{copy, &bottom};
    multi.AppendMonoDraft({image(prism.faces[3])}, z, -row.angle, KRODraft::Neutral, nullptr, &neutral);
    ASSERT_EQ(Raised([&] { multi.Run(1); }), -1);
    ASSERT_EQ(multi.GetDraftLumps().size(), 1u);
    KROListPtrKROCell faces, edges, vertices;
    reported.ExpectSolid(volume, {4, 5, 3}, faces, edges, vertices);
    const KROMathPlane base(o, KROMathDirection(z));
    const KROMathVector e1(base.GetFirstDirection()), e2(base.GetSecondDirection());
    // The top circle one edge closing on itself (its middle on the circle
    // at the top), the band's seam the one edge bounding a single face, a
    // ruling from the bottom to the top.
    int closedEdges = 0, seams = 0;
    for (int32_t k = 1; k <= edges.Size(); ++k) {
      auto* edge = static_cast<KROEdge*>(edges[k]);
      KROVertex *a = nullptr, *b = nullptr;
      edge->GetVertices(&a, &b);
      const KROMathVector da = a->GetPoint()->GetMathPoint() - o, db = b->GetPoint()->GetMathPoint() - o;
      if (a == b) {
        ++closedEdges;
        KROCrvParam from, to;
        ASSERT_TRUE(edge->GetVerticesParamsOnEdgeCurve(&from, &to));
        const KROMathVector dm = edge->GetCurve()->EvalPoint(0.5 * (from.GetParam() + to.GetParam())) - o;
        EXPECT_NEAR(dm * z, h, 1e-7);
        EXPECT_NEAR((dm - z * (dm * z)).Norm(), r, 1e-7);
        EXPECT_NEAR((dm - da).Norm(), 2.0 * r, 1e-7);
      }
      if (edge->GetNbBoundedCells(copy) == 1) {
        ++seams;
        EXPECT_NEAR(std::fabs(da * z - db * z), h, 1e-7);
        EXPECT_NEAR((da - db - z * ((da - db) * z)).Norm(), 0.0, 1e-7);
      }
    }
    EXPECT_EQ(closedEdges, 1);
    EXPECT_EQ(seams, 1);
    for (int32_t k = 1; k <= vertices.Size(); ++k) {
      const KROMathVector d = static_cast<KROVertex*>(vertices[k])->GetPoint()->GetMathPoint() - o;
      EXPECT_NEAR(d * z, d * z > h / 2.0 ? h : 0.0, 1e-7);
      EXPECT_NEAR(std::fabs(d * e1), r, 1e-7);
      EXPECT_NEAR(d * e2, 0.0, 1e-7);
    }
    int made = 0;
    for (int32_t k = 1; k <= faces.Size(); ++k)
      if (journal.FindFirsts(static_cast<KROFace*>(faces[k])).Locate(prism.faces[3]) >= 1) ++made;
    EXPECT_EQ(made, 1);
    reported.ExpectJournalPasses();
  }
}

// The flat side widened beside a cone: the round side narrowed first by
// tRound about the bottom (the half cone of radius r - z tRound meeting the
// flat side along its end rulings, a D-shaped frustum), then the flat side
// widened by t: in the same queue, or as a draft of its own on that
// frustum. The drafted plane (d . e2 = -z t) leaves the flat face's ends and
// the cone grows past its end rulings to meet it, round towards its turn's
// start at one end and its end at the other. Each cut at height z is the
// disc of radius R = r - z tRound beyond the chord at -z t, A = R^2 (pi -
// acos(a / R)) + a sqrt(R^2 - a^2), a = z t, checked against a midpoint
// count on a fine grid at three heights; V its integral over the height,
// 1519.702966 for r = h = 10 by 5 degrees both. Four faces, six edges, four
// vertices, the top ones at (+-sqrt((r - h tRound)^2 - h^2 t^2), -h t, h);
// the body checker; the flat side reported into one face; run on a full
// copy of the prism (or of the frustum) whose every reportable cell is
// reported as changed into its copy, the journal passes the journal
// checker; in place and turned. The cone's complement was one sheet
// starting at the cone's end ruling at the turn's start, so the contact
// ribbon could not run onto it there and the draft was refused (38).
TEST_P(DraftMeetingItself, TheFlatSideWidenedBesideACone) {
  struct Row {
    double r, h, flat, round;
    bool queued;
  };
  for (const Row row : {Row{10.0, 10.0, 5.0, 5.0, true}, Row{10.0, 10.0, 5.0, 5.0, false},
                        Row{5.0, 10.0, 9.0, 5.0, true}, Row{10.0, 30.0, 3.0, 5.0, false},
                        Row{10.0, 10.0, 2.0, 12.0, true}}) {
    const double r = row.r, h = row.h;
    const double t = std::tan(row.flat * KROPI / 180.0), tRound = std::tan(row.round * KROPI / 180.0);
    SCOPED_TRACE(r);
    SCOPED_TRACE(h);
    SCOPED_TRACE(row.flat);
    SCOPED_TRACE(row.round);
    SCOPED_TRACE(row.queued);
    auto section = [&](double z) {
      const double R = r - z * tRound, a = z * t;
      return R * R * (KROPI - std::acos(a / R)) + a * std::sqrt(R * R - a * a);
    };
    for (const double z : {0.0, 0.5 * h, h}) {
      const double R = r - z * tRound, a = z * t;
      const int cells = 2000;
      const double width = 2.0 * R / cells, height = (R + a) / cells;
      long inside = 0;
      for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j) {
          const double px = -R + (i + 0.5) * width, py = -a + (j + 0.5) * height;
          if (px * px + py * py <= R * R) ++inside;
        }
      EXPECT_NEAR(section(z), inside * width * height, 1e-4 * section(z));
    }
    const double volume = BothSidesVolume(r, h, -t, tRound);
    const kro_test::Solid prism = kro_test::BuildDPrism(f, o, z, r, h);
    const std::vector<KROFace*> bottom = {prism.faces[1]};
    KROMultiDraft::KRONeutralData neutral{prism.body, &bottom};
    if (!row.queued) {
      KROMultiDraft round(prism.body, prism.body, nullptr);
      round.AppendMonoDraft({prism.faces[2]}, z, row.round, KRODraft::Neutral, nullptr, &neutral);
      ASSERT_EQ(Raised([&] { round.Run(1); }), -1);
    }
    KROFace *base = nullptr, *flat = nullptr;
    BaseAndFlatFaces(prism, o, z, h, base, flat);
    ASSERT_TRUE(base && flat);
    ReportedCopy reported(f, prism.body);
    KROBody* copy = reported.body;
    KROPLXJournalList& journal = reported.journal;
    auto image = [&](KROFace* face) { return reported.Image(face); };
    {
      KROMultiDraft multi(copy, copy, &journal);
      const std::vector<KROFace*> onCopy = {image(base)};
      KROMultiDraft::KRONeutralData copied{copy, &onCopy};
      if (row.queued)
        multi.AppendMonoDraft({image(prism.faces[2])}, z, row.round, KRODraft::Neutral, nullptr, &copied);
      multi.AppendMonoDraft({image(flat)}, z, -row.flat, KRODraft::Neutral, nullptr, &copied);
      ASSERT_EQ(Raised([&] { multi.Run(1); }), -1);
    }
    KROListPtrKROCell faces, edges, vertices;
    reported.ExpectSolid(volume, {4, 6, 4}, faces, edges, vertices);
    const KROMathPlane plane(o, KROMathDirection(z));
    const KROMathVector e1(plane.GetFirstDirection()), e2(plane.GetSecondDirection());
    const double R = r - h * tRound, top = std::sqrt(R * R - h * h * t * t);
    for (int32_t k = 1; k <= vertices.Size(); ++k) {
      const KROMathVector d = static_cast<KROVertex*>(vertices[k])->GetPoint()->GetMathPoint() - o;
      const bool high = d * z > h / 2.0;
      EXPECT_NEAR(d * z, high ? h : 0.0, 1e-7);
      EXPECT_NEAR(std::fabs(d * e1), high ? top : r, 1e-7);
      EXPECT_NEAR(d * e2, high ? -h * t : 0.0, 1e-7);
    }
    int made = 0;
    for (int32_t k = 1; k <= faces.Size(); ++k)
      if (journal.FindFirsts(static_cast<KROFace*>(faces[k])).Locate(flat) >= 1) ++made;
    EXPECT_EQ(made, 1);
    reported.ExpectJournalPasses();
  }
}

// The flat side widened past a cone: the round side narrowed first by
// tRound about the bottom (in the same queue, or as a draft of its own
// making a D-shaped frustum), then the flat side widened by t so steeply
// that the drafted plane (d . e2 = -z t) leaves the cone (radius R = r - z
// tRound) below the top, at z0 = r / (t + tRound), along half the conic
// where the two meet. The cone grows round into a whole band above it and
// the top into a whole disc. Each cut at height z is the disc of radius R
// beyond the chord at -z t, the whole disc above z0, checked against a
// midpoint count on a fine grid; V its integral over the height (the part
// above z0 the closed frustum pi ((r - z0 tRound)^3 - (r - h tRound)^3) /
// (3 tRound)). The least body: 4 faces, 5 edges (the top circle one edge,
// the cone's face a band seamed along a generator), 3 vertices (the bottom
// corners and the seam's top); the body checker; the flat side reported
// into one face; run on a full copy of the prism (or of the frustum) whose
// every reportable cell is reported as changed into its copy, the journal
// passes the journal checker; in place and turned. The ring's closing was
// made for cylinders only: the draft was refused (38).
TEST_P(DraftMeetingItself, TheFlatSideWidenedPastACone) {
  struct Row {
    double r, h, flat, round;
    bool queued;
  };
  for (const Row row : {Row{5.0, 20.0, 15.0, 5.0, true}, Row{5.0, 20.0, 15.0, 5.0, false},
                        Row{5.0, 30.0, 15.0, 3.0, true}, Row{10.0, 40.0, 20.0, 5.0, false},
                        Row{3.0, 10.0, 35.0, 9.0, true}}) {
    const double r = row.r, h = row.h;
    const double t = std::tan(row.flat * KROPI / 180.0), tRound = std::tan(row.round * KROPI / 180.0);
    const double z0 = r / (t + tRound);
    SCOPED_TRACE(r);
    SCOPED_TRACE(h);
    SCOPED_TRACE(row.flat);
    SCOPED_TRACE(row.round);
    SCOPED_TRACE(row.queued);
    ASSERT_LT(z0, h);
    ASSERT_GT(r - h * tRound, 0.0);
    auto section = [&](double z) {
      const double R = r - z * tRound, a = std::min(z * t, R);
      return R * R * (KROPI - std::acos(a / R)) + a * std::sqrt(R * R - a * a);
    };
    for (const double z : {0.5 * z0, 0.95 * z0, 0.5 * (z0 + h)}) {
      const double R = r - z * tRound, a = std::min(z * t, R);
      const int cells = 2000;
      const double width = 2.0 * R / cells, height = (R + a) / cells;
      long inside = 0;
      for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j) {
          const double px = -R + (i + 0.5) * width, py = -a + (j + 0.5) * height;
          if (px * px + py * py <= R * R) ++inside;
        }
      EXPECT_NEAR(section(z), inside * width * height, 1e-4 * section(z));
    }
    const double volume = PastConeVolume(r, h, t, tRound);
    const kro_test::Solid prism = kro_test::BuildDPrism(f, o, z, r, h);
    const std::vector<KROFace*> bottom = {prism.faces[1]};
    KROMultiDraft::KRONeutralData neutral{prism.body, &bottom};
    if (!row.queued) {
      KROMultiDraft round(prism.body, prism.body, nullptr);
      round.AppendMonoDraft({prism.faces[2]}, z, row.round, KRODraft::Neutral, nullptr, &neutral);
      ASSERT_EQ(Raised([&] { round.Run(1); }), -1);
    }
    KROFace *base = nullptr, *flat = nullptr;
    BaseAndFlatFaces(prism, o, z, h, base, flat);
    ASSERT_TRUE(base && flat);
    ReportedCopy reported(f, prism.body);
    KROBody* copy = reported.body;
    KROPLXJournalList& journal = reported.journal;
    auto image = [&](KROFace* face) { return reported.Image(face); };
    {
      KROMultiDraft multi(copy, copy, &journal);
      const std::vector<KROFace*> onCopy = {image(base)};
      KROMultiDraft::KRONeutralData copied{copy, &onCopy};
      if (row.queued)
        multi.AppendMonoDraft({image(prism.faces[2])}, z, row.round, KRODraft::Neutral, nullptr, &copied);
      multi.AppendMonoDraft({image(flat)}, z, -row.flat, KRODraft::Neutral, nullptr, &copied);
      ASSERT_EQ(Raised([&] { multi.Run(1); }), -1);
      EXPECT_EQ(multi.GetDraftLumps().size(), 1u);
    }
    KROListPtrKROCell faces, edges, vertices;
    reported.ExpectSolid(volume, {4, 5, 3}, faces, edges, vertices);
    const KROMathPlane plane(o, KROMathDirection(z));
    const KROMathVector e1(plane.GetFirstDirection()), e2(plane.GetSecondDirection());
    const double top = r - h * tRound;
    // Off the axis, in the plane across it.
    auto across = [&](const KROMathVector& d) { return d - z * (d * z); };
    // The top circle one edge closing on itself (its middle across the
    // circle from its vertex), the band's seam the one edge bounding a
    // single face, a generator of the cone from the bottom to the top.
    int closedEdges = 0, seams = 0;
    for (int32_t k = 1; k <= edges.Size(); ++k) {
      auto* edge = static_cast<KROEdge*>(edges[k]);
      KROVertex *a = nullptr, *b = nullptr;
      edge->GetVertices(&a, &b);
      const KROMathVector da = a->GetPoint()->GetMathPoint() - o, db = b->GetPoint()->GetMathPoint() - o;
      if (a == b) {
        ++closedEdges;
        KROCrvParam from, to;
        ASSERT_TRUE(edge->GetVerticesParamsOnEdgeCurve(&from, &to));
        const KROMathVector dm = edge->GetCurve()->EvalPoint(0.5 * (from.GetParam() + to.GetParam())) - o;
        EXPECT_NEAR(dm * z, h, 1e-7);
        EXPECT_NEAR(across(dm).Norm(), top, 1e-7);
        EXPECT_NEAR((dm - da).Norm(), 2.0 * top, 1e-7);
      }
      if (edge->GetNbBoundedCells(copy) == 1) {
        ++seams;
        const KROMathVector low = da * z < db * z ? da : db, high = da * z < db * z ? db : da;
        EXPECT_NEAR(low * z, 0.0, 1e-7);
        EXPECT_NEAR(high * z, h, 1e-7);
        EXPECT_NEAR((across(low) * (top / r) - across(high)).Norm(), 0.0, 1e-7);
      }
    }
    EXPECT_EQ(closedEdges, 1);
    EXPECT_EQ(seams, 1);
    for (int32_t k = 1; k <= vertices.Size(); ++k) {
      const KROMathVector d = static_cast<KROVertex*>(vertices[k])->GetPoint()->GetMathPoint() - o;
      const bool high = d * z > h / 2.0;
      EXPECT_NEAR(d * z, high ? h : 0.0, 1e-7);
      EXPECT_NEAR(std::fabs(d * e1), high ? top : r, 1e-7);
      EXPECT_NEAR(d * e2, 0.0, 1e-7);
    }
    int made = 0;
    for (int32_t k = 1; k <= faces.Size(); ++k)
      if (journal.FindFirsts(static_cast<KROFace*>(faces[k])).Locate(flat) >= 1) ++made;
    EXPECT_EQ(made, 1);
    reported.ExpectJournalPasses();
  }
}

// The D-shaped frustum built on a cone (half the cone from radius r at the
// bottom narrowing by coneAngle, cut by the plane through its axis), its
// sides drafted about the bottom: the flat side alone widened beside the
// cone (which grows past its end rulings to meet the plane, or round into
// a whole band where the plane leaves it below the top), or both sides in
// one draft, narrowing by more than the cone leans or widening. A drafted
// face passes through its bottom edge, so the result is the D-prism's
// drafted alike with the round side at the angle it ends at (the cone's
// own where it is not drafted): each section the disc of radius R = r - z
// tRound beyond the chord at a = z tFlat (the whole disc once a <= -R),
// A = R^2 acos(a / R) - a sqrt(R^2 - a^2), V its integral over the height.
// Four faces, six edges, four vertices (past the cone five edges and
// three vertices, the cone's face a band seamed along a generator); the
// body checker; each drafted side reported into one face; run on a full
// copy whose every reportable cell is reported as changed into its copy,
// the journal passes the journal checker; in place and turned.
TEST_P(DraftMeetingItself, ADShapedFrustumOnACone) {
  struct Row {
    double r, h, cone, flat, round;  // degrees, narrowing when positive; round 0: not drafted
  };
  for (const Row row : {Row{10.0, 10.0, 5.0, -5.0, 0.0}, Row{5.0, 20.0, 5.0, -15.0, 0.0},
                        Row{10.0, 10.0, 3.0, 5.0, 5.0}, Row{10.0, 10.0, 5.0, -5.0, -5.0}}) {
    const double r = row.r, h = row.h;
    auto tangent = [](double degrees) { return std::tan(degrees * KROPI / 180.0); };
    const double tFlat = tangent(row.flat), tRound = tangent(row.round != 0.0 ? row.round : row.cone);
    SCOPED_TRACE(r);
    SCOPED_TRACE(h);
    SCOPED_TRACE(row.cone);
    SCOPED_TRACE(row.flat);
    SCOPED_TRACE(row.round);
    auto section = [&](double z) {
      const double R = r - z * tRound, a = std::max(z * tFlat, -R);
      return R * R * std::acos(a / R) - a * std::sqrt(R * R - a * a);
    };
    // Where the widened plane leaves the cone (z tFlat = -R), if below the
    // top.
    const bool past = tRound - tFlat > 0.0 && r / (tRound - tFlat) < h;
    const double z0 = past ? r / (tRound - tFlat) : h;
    const double volume = SettledIntegral(section, 0.0, z0) + (past ? SettledIntegral(section, z0, h) : 0.0);
    const kro_test::Solid frustum = kro_test::BuildDPrism(f, o, z, r, h, r - h * tangent(row.cone));
    {
      std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(frustum.body));
      const double R = r - h * tangent(row.cone);
      EXPECT_NEAR(mass->GetVolume(), KROPI * h * (r * r + r * R + R * R) / 6.0, 1e-9 * r * r * h);
      KROBodyChecker checker(frustum.body);
      EXPECT_EQ(checker.Run(), 0) << checker.GetKey() << " " << checker.GetMessage();
    }
    ReportedCopy reported(f, frustum.body);
    KROBody* copy = reported.body;
    KROPLXJournalList& journal = reported.journal;
    auto image = [&](KROFace* face) { return reported.Image(face); };
    std::vector<KROFace*> drafted = {frustum.faces[3]};
    if (row.round != 0.0) drafted.push_back(frustum.faces[2]);
    {
      KROMultiDraft multi(copy, copy, &journal);
      const std::vector<KROFace*> bottom = {image(frustum.faces[1])};
      KROMultiDraft::KRONeutralData neutral{copy, &bottom};
      std::vector<KROFace*> images;
      for (KROFace* face : drafted) images.push_back(image(face));
      multi.AppendMonoDraft(images, z, row.flat, KRODraft::Neutral, nullptr, &neutral);
      ASSERT_EQ(Raised([&] { multi.Run(1); }), -1);
      EXPECT_EQ(multi.GetDraftLumps().size(), 1u);
    }
    KROListPtrKROCell faces, edges, vertices;
    reported.ExpectSolid(volume, past ? std::array<int32_t, 3>{4, 5, 3} : std::array<int32_t, 3>{4, 6, 4}, faces,
                         edges, vertices);
    // The top corners where the drafted plane meets the top circle (of
    // the cone past it, the seam's top on the cone's generator).
    const KROMathPlane plane(o, KROMathDirection(z));
    const KROMathVector e1(plane.GetFirstDirection()), e2(plane.GetSecondDirection());
    const double R = r - h * tRound, a = past ? 0.0 : h * tFlat;
    for (int32_t k = 1; k <= vertices.Size(); ++k) {
      const KROMathVector d = static_cast<KROVertex*>(vertices[k])->GetPoint()->GetMathPoint() - o;
      const bool high = d * z > h / 2.0;
      EXPECT_NEAR(d * z, high ? h : 0.0, 1e-7);
      EXPECT_NEAR(std::fabs(d * e1), high ? std::sqrt(R * R - a * a) : r, 1e-7);
      EXPECT_NEAR(d * e2, high ? a : 0.0, 1e-7);
    }
    for (KROFace* side : drafted) {
      int made = 0;
      for (int32_t k = 1; k <= faces.Size(); ++k)
        if (journal.FindFirsts(static_cast<KROFace*>(faces[k])).Locate(side) >= 1) ++made;
      EXPECT_EQ(made, 1);
    }
    reported.ExpectJournalPasses();
  }
}

// The flat side widened past the cone of the round side narrowed first in
// the same queue, as the invariant harness drew it, turned and moved: the
// plane leaves the cone 1.75 below the top (z0 = 24.37, h = 26.12). The
// ring's closing found the track poking above the top's plane, reading its
// heights from a box in space (loose where the axis is oblique), and left
// the draft refused (38). It holds: the volume, the body checker, the
// least body of four faces, five edges and three vertices.
TEST(DraftMeetingItselfDrawn, FlatSideWidenedPastAConeJustBelowTheTop) {
  const KROMathPoint o(2.4256589714572669, 2.304352176091875, 0.33303341868987957);
  const KROMathVector w(0.64142913618338215, -0.47909862496564831, 0.59919376733329366);
  const double r = 14.586638147518206, h = 26.117194149087837, angle = 24.501649809096691,
               roundAngle = 8.1266046504143166;
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  const kro_test::Solid prism = kro_test::BuildDPrism(f, o, w / w.Norm(), r, h);
  {
    KROPLXJournalList journal;
    KROMultiDraft multi(prism.body, prism.body, &journal);
    const std::vector<KROFace*> bottom = {prism.faces[1]};
    KROMultiDraft::KRONeutralData neutral{prism.body, &bottom};
    multi.AppendMonoDraft({prism.faces[2]}, w / w.Norm(), roundAngle, KRODraft::Neutral, nullptr, &neutral);
    multi.AppendMonoDraft({prism.faces[3]}, w / w.Norm(), -angle, KRODraft::Neutral, nullptr, &neutral);
    EXPECT_EQ(Raised([&] { multi.Run(1); }), -1);
  }
  KROBodyChecker checker(prism.body);
  EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
  std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(prism.body));
  const double volume =
      PastConeVolume(r, h, std::tan(angle * KROPI / 180.0), std::tan(roundAngle * KROPI / 180.0));
  EXPECT_NEAR(mass->GetVolume(), volume, 1e-7 * volume);
  KROListPtrKROCell edges, vertices;
  prism.body->GetAllCells(edges, 1);
  prism.body->GetAllCells(vertices, 0);
  EXPECT_EQ(prism.shell->GetNbCellUses(), 4);
  EXPECT_EQ(edges.Size(), 5);
  EXPECT_EQ(vertices.Size(), 3);
  mass.reset();
  PLXCloseRootContainer(f);
}
