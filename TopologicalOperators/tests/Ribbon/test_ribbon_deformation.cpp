// The length of a track, and the deformation of the
// tracks at the joints: a family whose step on each face is the horizontal
// line at a height of its own, so that consecutive tracks end apart on the
// edge they share; the joints are allowed by the tracks' errors and gaps,
// the targets lie on the shared edges at the share of the two tracks'
// lengths, and each solution is deformed onto them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KRODistanceOperators.h"
#include "KROEdgeCurve.h"
#include "KROKnotVector.h"
#include "KROMacroPoint.h"
#include "KROMathConstants.h"
#include "KROMathPoint2D.h"
#include "KROPNurbs.h"
#include "KROPointOnEdgeCurve.h"
#include "KROTopRib.h"
#include "KROTopRibNupletCand.h"
#include "KROTopologicalUtilities.h"
#include "RibbonBoxSide.h"
#include "RibbonTestFamilies.h"
#include "RibbonTestSupport.h"
#include "RibbonWires.h"

namespace {

using ribbon_test::At;
using ribbon_test::EdgeLength;

// ---------------------------------------------------------------- lengths

class RibbonTrackLength : public ribbon_test::BoxSideTest {};

// The inside piece of the section of B's face x = 0: its track is 20 long
// between its end parameters, while its solution's curve runs over the
// face's widened box, 1.4 times as long. No nuplet, or a support it does
// not have: 0. (The closed sections' lengths are checked with their
// closing.)
TEST_F(RibbonTrackLength, BetweenTheEndParameters) {
  SolveBoxSide();
  if (HasFatalFailure()) return;
  KROTopRib r;
  r.SetMacroTool(step->macro.get());
  EXPECT_NEAR(r.GetLengthOfATrack(inner, 1), 20.0, 1e-9);
  auto* curve = static_cast<KROCurve*>(inner->GetGeoNuplet()->GetTrack(0));
  KROCrvLimits whole;
  curve->GetLimits(whole);
  EXPECT_NEAR(KROMassProperties1D(curve).GetLength(whole), 28.0, 1e-9);
  EXPECT_EQ(r.GetLengthOfATrack(nullptr, 1), 0.0);
  EXPECT_EQ(r.GetLengthOfATrack(inner, 0), 0.0);
  EXPECT_EQ(r.GetLengthOfATrack(inner, 2), 0.0);
}

// ---------------------------------------------------------------- the stepped family

// Heights: on a face whose centre lies at y, the track runs at
// base + step * y / 10; each nuplet reports `error` on its tracks and
// `gapMax` as its gap to the next supports. The tracks run as a section by
// a horizontal plane does round the skin when `side` is -1, against it (the
// solution then runs against its nuplets) when +1.
struct Steps {
  double base, step, error, gapMax;
  int side = -1;
  // Tracks made as lines of the face's parameters (never deformed).
  bool lines = false;
};

// One degree-1 spline pcurve track (not a line of the face's parameters to
// the framework's eyes, so it may be deformed). Deforming moves it by the
// affine law that takes the points of the two given parameters onto their
// targets: it stays a straight segment.
class StepGeoNuplet : public ribbon_test::SectionGeoNuplet {
 public:
  StepGeoNuplet(KROPCurve* track, int side) : SectionGeoNuplet(track), _side(side) {}
  int32_t GetSide(int) override { return _side; }
  int32_t Deform(KROCrvParam* start, KROCrvParam* end, KROSurParam* startTarget, KROSurParam* endTarget,
                 KROMathVector2D*, KROMathVector2D*, KROMathVector2D*, KROMathVector2D*) override {
    ++deformations;
    // The ends come in the solution's own sense.
    ordered = ordered && start[0].GetParam() < end[0].GetParam();
    auto* track = static_cast<KROPCurve*>(GetTrack(0));
    auto uv = [track](double t) {
      KROMathPoint2D p;
      track->EvaluateUV(t, &p);
      return p;
    };
    const double t0 = GetEndParam(0, -1)->GetParam(), t1 = GetEndParam(0, 1)->GetParam();
    const double a = start[0].GetParam(), b = end[0].GetParam();
    const KROMathPoint2D pa = uv(a), pb = uv(b);
    const double ma[2] = {startTarget[0].GetU() - pa.GetX(), startTarget[0].GetV() - pa.GetY()};
    const double mb[2] = {endTarget[0].GetU() - pb.GetX(), endTarget[0].GetV() - pb.GetY()};
    auto moved = [&](double t) {
      const double w = (t - a) / (b - a);
      const KROMathPoint2D p = uv(t);
      return KROMathPoint2D(p.GetX() + ma[0] + w * (mb[0] - ma[0]), p.GetY() + ma[1] + w * (mb[1] - ma[1]));
    };
    SetTrack(0, track->GetFactory()->CreatePNurbs(track->GetSurface(), KROKnotVector(1, 0, {t0, t1}, {2, 2}),
                                                  {moved(t0), moved(t1)}));
    return 1;
  }
  int deformations = 0;
  bool ordered = true;

 private:
  int _side;
};

class StepNuplet : private KROTopRibNupletStorage<1>, public KROTopRibNuplet {
 public:
  explicit StepNuplet(const Steps& steps) : KROTopRibNuplet(1, _nupletSlots), _steps(steps) {}
  bool ComputeInitAndExitData(int direction) override { return ribbon_test::RecordContactPoints(this, direction); }
  void ComputeSolOnNuplet(int, KROListPtrKROTopRibNuplet*& further, int32_t& usedInit, int32_t& usedExit) override {
    further = nullptr;
    usedInit = usedExit = -1;
    KROFace* face = static_cast<KROFace*>(GetSupp(1)->GetSuppCell());
    KROSurface* surface = face->GetSurface();
    double u0, u1, v0, v1;
    ribbon_test::FaceBox(face).GetExtremities(u0, u1, v0, v1);
    // The face's lowest corners, raised to the face's height, widened.
    std::vector<KROMathPoint> corners = {
        surface->EvalPoint(KROSurParam(u0, v0)), surface->EvalPoint(KROSurParam(u1, v0)),
        surface->EvalPoint(KROSurParam(u0, v1)), surface->EvalPoint(KROSurParam(u1, v1))};
    std::sort(corners.begin(), corners.end(), [](const KROMathPoint& p, const KROMathPoint& q) {
      return p.GetZ() < q.GetZ() || (p.GetZ() == q.GetZ() && p.GetX() + p.GetY() < q.GetX() + q.GetY());
    });
    const double y = 0.25 * (corners[0].GetY() + corners[1].GetY() + corners[2].GetY() + corners[3].GetY());
    const KROMathVector up(0, 0, _steps.base + _steps.step * y / 10.0);
    // Along the face as its normal turns round the vertical (as a section
    // by a horizontal plane runs).
    KROMathPoint centre;
    KROMathVector normal;
    EvalOnFace(KROSurParam(0.5 * (u0 + u1), 0.5 * (v0 + v1)), face, 2, &centre, &normal);
    if ((corners[1] - corners[0]) * (normal ^ KROMathVector(0, 0, 1)) * -_steps.side < 0)
      std::swap(corners[0], corners[1]);
    const KROMathVector along = corners[1] - corners[0];
    KROSurLimits max;
    surface->GetMaxLimits(max);
    KROSurParam a, b;
    surface->GetParamOfPoint(corners[0] + up - ribbon_test::kSectionRatio * along, a, &max);
    surface->GetParamOfPoint(corners[1] + up + ribbon_test::kSectionRatio * along, b, &max);
    KROPCurve* track = _steps.lines ? static_cast<KROPCurve*>(GetFactory()->CreatePLine(a, b, surface))
                                    : GetFactory()->CreatePNurbs(
                                          surface, KROKnotVector(1, 0, {0.0, 1.0}, {2, 2}),
                                          {KROMathPoint2D(a.GetU(), a.GetV()), KROMathPoint2D(b.GetU(), b.GetV())});
    SetGeoNuplet(new StepGeoNuplet(track, _steps.side));
  }
  double GetErrorOnTracks(int) override { return _steps.error; }
  unsigned char GetGapMax(int, double& gap) override {
    gap = _steps.gapMax;
    return 1;
  }

 private:
  Steps _steps;
};

using StepMacroTool = ribbon_test::FamilyMacroTool<StepNuplet, Steps, 1>;

// B's faces y = 0, x = 0 and y = 20 (in that order) as one open skin.
kro_test::Solid USkinB(KROGeoFactory* f) { return ribbon_test::SkinOfB(f, {1, 2, 4}); }

constexpr double kBase = 15.0;
constexpr double kStep = 0.3;

// A stepped ribbon seeded on one face of a solid (x = 0 of the U skin by
// default) and rolled both ways, or, to close, forward until it closes.
class StepRibbon {
 public:
  StepRibbon(KROGeoFactory* f, const kro_test::Solid& solid, const Steps& steps, int face = 1, bool closing = false)
      : support(solid.faces[static_cast<size_t>(face)], 1, 1, 1) {
    bodies.Append(solid.body);
    domains.Append(solid.shell);
    macro.reset(new StepMacroTool(f->CreateBody(), bodies, domains, steps));
    KROTopRibSupport* supports[1] = {&support};
    int32_t count = 0;
    KROListPtrKROTopRibNuplet* lists = nullptr;
    ribbon_test::SolveStep(*macro, supports, 1, count, lists);
    const int32_t inner = count == 1 ? ribbon_test::InsidePiece(lists[0]) : 0;
    ribbon.reset(new KROTopRib);
    ribbon->SetMacroTool(macro.get());
    if (inner != 0) {
      ribbon->SetList(lists[0], inner, inner, 1);
      if (closing) {
        for (int k = 0; k < 6 && ribbon->IsClosed() != KROTopRib::TypeClosed; ++k) ribbon->ContinueRibbon(1, 0);
      } else {
        ribbon->ContinueRibbon(1, 0);
        ribbon->ContinueRibbon(-1, 0);
      }
    }
    delete[] lists;
  }
  ~StepRibbon() {
    ribbon.reset();
    macro.reset();
  }
  StepRibbon(const StepRibbon&) = delete;
  StepRibbon& operator=(const StepRibbon&) = delete;

  int32_t Live() const { return ribbon->GetEndOfRib() - ribbon->GetStartOfRib() + 1; }
  // The live nuplet on the face of B whose centre has that y (0, 10, 20).
  int32_t On(double y) const {
    for (int32_t i = ribbon->GetStartOfRib(); i <= ribbon->GetEndOfRib(); ++i) {
      KROFace* face = static_cast<KROFace*>(ribbon->GetNuplet(i)->GetSupp(1)->GetSuppCell());
      double u0, u1, v0, v1;
      ribbon_test::FaceBox(face).GetExtremities(u0, u1, v0, v1);
      const KROMathPoint centre = face->GetSurface()->EvalPoint(KROSurParam(0.5 * (u0 + u1), 0.5 * (v0 + v1)));
      if (std::fabs(centre.GetY() - y) < 1e-9) return i;
    }
    return 0;
  }

  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  KROTopRibSupport support;
  std::unique_ptr<StepMacroTool> macro;
  std::unique_ptr<KROTopRib> ribbon;
};

// The distance from a point to a curve.
double Off(KROGeoFactory* f, const KROMathPoint& p, KROCurve* c) {
  KRODistanceMinPtCrv d(f, p, c);
  d.Run();
  return d.GetNumberOfSolutions() > 0 ? d.GetDistance(1) : 1e30;
}

// Whether the joints are allowed: tracks 0.3 apart on each shared edge.
struct JointCase {
  const char* name;
  double error, gapMax;
  int32_t live;   // live nuplets after rolling both ways
  bool retained;  // the joints are kept for deformation
};

class RibbonJointBounds : public ribbon_test::WithFactory<::testing::TestWithParam<JointCase>> {};

TEST_P(RibbonJointBounds, GapAgainstTheBounds) {
  const JointCase& c = GetParam();
  kro_test::Solid skin = USkinB(f);
  StepRibbon s(f, skin, Steps{kBase, kStep, c.error, c.gapMax});
  KROTopRib& r = *s.ribbon;
  ASSERT_EQ(s.Live(), c.live);
  for (int32_t i = r.GetStartOfRib() + 1; i <= r.GetEndOfRib(); ++i) {
    KROTopRibNupletConnexion* joint = r.GetConnexion(i);
    ASSERT_EQ(joint != nullptr, c.retained) << i;
    if (!joint) continue;
    EXPECT_TRUE(joint->IsRetained()) << i;
    EXPECT_FALSE(joint->HasDefGeo()) << i;
    EXPECT_NEAR(joint->GetTangencyGap(), kStep, 1e-9) << i;
    // The two track ends stay apart, on the edge they share.
    KROVertex* a = r.GetNuplet(i - 1)->GetEndVertex(1, 1);
    KROVertex* b = r.GetNuplet(i)->GetEndVertex(-1, 1);
    ASSERT_NE(a, b);
    EXPECT_NEAR(At(a).DistanceTo(At(b)), kStep, 1e-9);
  }
  // A joint that still needs its deformation is refused; within the
  // errors, none is needed.
  if (c.live == 3) {
    KROTopRibNupletConnexion* joint = nullptr;
    EXPECT_TRUE(r.CheckContinuity(r.GetNuplet(r.GetStartOfRib()), 1, r.GetNuplet(r.GetStartOfRib() + 1), -1, joint));
    EXPECT_EQ(joint != nullptr, c.retained);
    delete joint;
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, RibbonJointBounds,
                         ::testing::Values(
                             // 0.3 above the errors 2 x 0.075, below them plus the gap 0.3.
                             JointCase{"AllowedByTheGaps", 0.075, 0.3, 3, true},
                             // Above the errors and no gap to allow it: the ribbon stays on its
                             // seed.
                             JointCase{"Refused", 0.075, 0.0, 1, false},
                             // Within the errors 2 x 0.2: no deformation needed.
                             JointCase{"WithinTheErrors", 0.2, 0.0, 3, false}),
                         [](const ::testing::TestParamInfo<JointCase>& i) { return std::string(i.param.name); });

// The deformation on the U skin, the solutions running with the nuplets
// or against them. Heights
// 15 (y = 0, 10 long), 15.3 (x = 0, 20 long), 15.6 (y = 20, 10 long). At
// the edge x = y = 0 the target lies at the share 10 / 30 of the way from
// the y = 0 end to the x = 0 end: z = 15.1; at x = 0, y = 20 at 20 / 30 of
// the way from 15.3 to 15.6: z = 15.5. Each track ends on the targets after
// its deformation, a free end stays, and the data are used up.
class RibbonDeformation : public ribbon_test::WithFactory<::testing::TestWithParam<int>> {};

TEST_P(RibbonDeformation, TracksMeetAtTheLengthShareOnTheSharedEdges) {
  kro_test::Solid skin = USkinB(f);
  // Quiet without the ribbon trace, rolling as deforming.
  ribbon_test::Trace off(0);
  std::unique_ptr<StepRibbon> rolled;
  EXPECT_EQ(ribbon_test::Written([&] {
              rolled.reset(new StepRibbon(f, skin, Steps{kBase, kStep, 0.075, 0.3, GetParam()}));
            }),
            "");
  StepRibbon& s = *rolled;
  KROTopRib& r = *s.ribbon;
  ASSERT_EQ(s.Live(), 3);
  const int32_t y0 = s.On(0), x0 = s.On(10), y20 = s.On(20);
  ASSERT_TRUE(y0 && x0 && y20);
  EXPECT_EQ(r.GetNuplet(x0)->GetGeoNuplet()->GetCommonTrackOrientation(), -GetParam());
  ASSERT_EQ(std::abs(y0 - y20), 2);
  ASSERT_EQ(x0, r.GetStartOfRib() + 1);
  EXPECT_NEAR(r.GetLengthOfATrack(r.GetNuplet(x0), 1), 20.0, 1e-9);
  EXPECT_NEAR(r.GetLengthOfATrack(r.GetNuplet(y0), 1), 10.0, 1e-9);
  const KROMathPoint atA(0, 0, kBase + kStep / 3), atB(0, 20, kBase + 5 * kStep / 3);

  EXPECT_EQ(ribbon_test::Written([&] { r.ComputeDataForDeformation(); }), "");
  // Joint slots: the later nuplet's. Both sides have a target on the shared
  // edge, the same point seen from each face.
  const int32_t slots[2] = {r.GetStartOfRib() + 1, r.GetEndOfRib()};
  for (int32_t slot : slots) {
    KROTopRibNupletConnexion* joint = r.GetConnexion(slot);
    ASSERT_NE(joint, nullptr) << slot;
    EXPECT_TRUE(joint->IsRetained());
    KROTopRibSuppConnexion* sc = joint->GetSupp(0);
    ASSERT_NE(sc, nullptr);
    ASSERT_TRUE(sc->IsStartDeformationSet() && sc->IsEndDeformationSet());
    const KROMathPoint expected = (slot == x0) == (y0 < x0) ? atA : atB;
    KROFace* before = static_cast<KROFace*>(r.GetNuplet(slot - 1)->GetSupp(1)->GetSuppCell());
    KROFace* after = static_cast<KROFace*>(r.GetNuplet(slot)->GetSupp(1)->GetSuppCell());
    EXPECT_LT(before->GetSurface()->EvalPoint(*sc->GetStartTarget()).DistanceTo(expected), 1e-9);
    EXPECT_LT(after->GetSurface()->EvalPoint(*sc->GetEndTarget()).DistanceTo(expected), 1e-9);
    KROEdge* link = static_cast<KROEdge*>(sc->GetCell());
    ASSERT_NE(link, nullptr);
    ASSERT_NE(sc->GetStartParamOnEdgeCurve(), nullptr);
    EXPECT_LT(link->GetCurve()->EvalPoint(*sc->GetStartParamOnEdgeCurve()).DistanceTo(expected), 1e-9);
  }
  // Nothing around a nuplet of another ribbon position: no joint, no call.
  EXPECT_EQ(r.ComputeDeformation(nullptr, x0, x0), 0);

  // Each solution deformed onto the targets of its joints.
  for (int32_t i = r.GetStartOfRib(); i <= r.GetEndOfRib(); ++i) {
    auto* geo = static_cast<StepGeoNuplet*>(r.GetNuplet(i)->GetGeoNuplet());
    int32_t answer = 0;
    EXPECT_EQ(ribbon_test::Written([&] { answer = r.ComputeDeformation(geo, i, i); }), "") << i;
    EXPECT_EQ(answer, 1) << i;
    EXPECT_EQ(geo->deformations, 1) << i;
    EXPECT_TRUE(geo->ordered) << i;
  }
  auto track = [&](int32_t i) { return static_cast<KROCurve*>(r.GetNuplet(i)->GetGeoNuplet()->GetTrack(0)); };
  EXPECT_LT(Off(f, atA, track(y0)), 1e-9);
  EXPECT_LT(Off(f, KROMathPoint(10, 0, kBase), track(y0)), 1e-9);
  EXPECT_LT(Off(f, atA, track(x0)), 1e-9);
  EXPECT_LT(Off(f, atB, track(x0)), 1e-9);
  EXPECT_LT(Off(f, atB, track(y20)), 1e-9);
  EXPECT_LT(Off(f, KROMathPoint(10, 20, kBase + 2 * kStep), track(y20)), 1e-9);
  // The end vertices at the joints follow onto the shared edges' targets.
  for (int32_t i = r.GetStartOfRib(); i <= r.GetEndOfRib(); ++i) {
    for (int side : {-1, 1}) {
      KROSupContact c;
      r.GetNuplet(i)->GetSupContact(side, 0, 1, c);
      const bool atJoint = (side == -1 && i > r.GetStartOfRib()) || (side == 1 && i < r.GetEndOfRib());
      if (!atJoint) continue;
      KROEdge* link = static_cast<KROEdge*>(c.GetLinkCell());
      ASSERT_NE(link, nullptr);
      auto* macro = dynamic_cast<KROMacroPoint*>(c.GetEndVertex()->GetPoint());
      ASSERT_NE(macro, nullptr);
      KROPointOnEdgeCurve* p = macro->GetPointOnEdgeCurve(link->GetCurve());
      ASSERT_NE(p, nullptr);
      const bool onA = std::fabs(p->GetMathPoint().GetY()) < 1e-9;
      EXPECT_LT(p->GetMathPoint().DistanceTo(onA ? atA : atB), 1e-9) << i << " " << side;
    }
  }
  // The data are used up: the joints are freed.
  for (int32_t slot : slots) EXPECT_EQ(r.GetConnexion(slot), nullptr) << slot;
  EXPECT_EQ(r.ComputeDeformation(r.GetNuplet(x0)->GetGeoNuplet(), x0, x0), 0);
}

INSTANTIATE_TEST_SUITE_P(Orientations, RibbonDeformation, ::testing::Values(-1, 1),
                         [](const ::testing::TestParamInfo<int>& i) { return i.param == -1 ? "Along" : "Against"; });

// Round the whole box B from x = 0 (heights 15.3 on x = 0 and x = 10, 20
// long; 15.6 on y = 20 and 15 on y = 0, 10 long): the ribbon closes over a
// joint kept for deformation, and every joint, the closing one included,
// gets its target at the share of the lengths: z = 15.5 on the edges at
// y = 20, 15.1 on those at y = 0. Every track then runs through the targets
// at both its ends.
class RibbonDeformationClosed : public ribbon_test::WithFactory<::testing::Test> {};

TEST_F(RibbonDeformationClosed, EveryJointOfTheClosedBoxGetsItsTarget) {
  kro_test::Solid box = ribbon_test::BoxB(f);
  StepRibbon s(f, box, Steps{kBase, kStep, 0.075, 0.3}, 2, true);
  KROTopRib& r = *s.ribbon;
  ASSERT_EQ(r.IsClosed(), KROTopRib::TypeClosed);
  const int32_t S = r.GetStartOfRib(), E = r.GetEndOfRib();
  ASSERT_EQ(E - S + 1, 4);
  // The closing joint is kept with the first nuplet.
  ASSERT_NE(r.GetConnexion(S), nullptr);
  EXPECT_TRUE(r.GetConnexion(S)->IsRetained());
  r.ComputeDataForDeformation();
  for (int32_t i = S; i <= E; ++i) ASSERT_NE(r.GetConnexion(i), nullptr) << i;
  for (int32_t i = S; i <= E; ++i) EXPECT_EQ(r.ComputeDeformation(r.GetNuplet(i)->GetGeoNuplet(), i, i), 1) << i;
  for (int32_t i = S; i <= E; ++i) {
    auto* track = static_cast<KROCurve*>(r.GetNuplet(i)->GetGeoNuplet()->GetTrack(0));
    int through = 0;
    for (double x : {0.0, 10.0})
      for (double y : {0.0, 20.0})
        if (Off(f, KROMathPoint(x, y, y == 0.0 ? kBase + kStep / 3 : kBase + 5 * kStep / 3), track) < 1e-9) ++through;
    EXPECT_EQ(through, 2) << i;
    EXPECT_EQ(r.GetConnexion(i), nullptr) << i;
  }
}

// The stepped ribbon rolled on the U skin: three live nuplets, the middle
// one on x = 0.
class RibbonUSkinTest : public ribbon_test::WithFactory<::testing::Test> {
 protected:
  void Roll(const Steps& steps) {
    skin = USkinB(f);
    rolled.reset(new StepRibbon(f, skin, steps));
    ASSERT_EQ(rolled->Live(), 3);
    x0 = rolled->On(10);
  }
  void TearDown() override {
    rolled.reset();
    WithFactory::TearDown();
  }
  kro_test::Solid skin;
  std::unique_ptr<StepRibbon> rolled;
  int32_t x0 = 0;
};

// A locked solution keeps its ends: the tracks next to it go to its ends
// (z = 15.3 on both edges of x = 0), and it gets no data of its own.
class RibbonDeformationLocks : public RibbonUSkinTest {};

TEST_F(RibbonDeformationLocks, TheOtherSideGoesToALockedSolution) {
  Roll(Steps{kBase, kStep, 0.075, 0.3});
  if (HasFatalFailure()) return;
  StepRibbon& s = *rolled;
  KROTopRib& r = *s.ribbon;
  r.GetNuplet(x0)->LockSol();
  r.ComputeDataForDeformation();
  for (int32_t slot : {x0, x0 + 1}) {
    KROTopRibSuppConnexion* sc = r.GetConnexion(slot) ? r.GetConnexion(slot)->GetSupp(0) : nullptr;
    ASSERT_NE(sc, nullptr) << slot;
    // Only the side away from x = 0 moves.
    EXPECT_EQ(sc->IsStartDeformationSet() != 0, slot != x0 + 1) << slot;
    EXPECT_EQ(sc->IsEndDeformationSet() != 0, slot != x0) << slot;
  }
  for (int32_t i = r.GetStartOfRib(); i <= r.GetEndOfRib(); ++i)
    EXPECT_EQ(r.ComputeDeformation(r.GetNuplet(i)->GetGeoNuplet(), i, i), 1) << i;
  EXPECT_EQ(static_cast<StepGeoNuplet*>(r.GetNuplet(x0)->GetGeoNuplet())->deformations, 1);
  auto track = [&](int32_t i) { return static_cast<KROCurve*>(r.GetNuplet(i)->GetGeoNuplet()->GetTrack(0)); };
  const KROMathPoint atA(0, 0, kBase + kStep), atB(0, 20, kBase + kStep);
  EXPECT_LT(Off(f, atA, track(x0)), 1e-9);
  EXPECT_LT(Off(f, atB, track(x0)), 1e-9);
  EXPECT_LT(Off(f, atA, track(s.On(0))), 1e-9);
  EXPECT_LT(Off(f, atB, track(s.On(20))), 1e-9);
}

// Tracks that are lines of their faces' parameters are not deformed: the
// joints kept by the continuity get no data and are freed.
TEST_F(RibbonDeformationLocks, LinesOfTheFacesAreLeftAsTheyAre) {
  Steps steps{kBase, kStep, 0.075, 0.3};
  steps.lines = true;
  Roll(steps);
  if (HasFatalFailure()) return;
  KROTopRib& r = *rolled->ribbon;
  for (int32_t i = r.GetStartOfRib() + 1; i <= r.GetEndOfRib(); ++i) ASSERT_NE(r.GetConnexion(i), nullptr) << i;
  r.ComputeDataForDeformation();
  for (int32_t i = r.GetStartOfRib(); i <= r.GetEndOfRib(); ++i) {
    EXPECT_EQ(r.GetConnexion(i), nullptr) << i;
    EXPECT_EQ(r.ComputeDeformation(r.GetNuplet(i)->GetGeoNuplet(), i, i), 0) << i;
    EXPECT_EQ(static_cast<StepGeoNuplet*>(r.GetNuplet(i)->GetGeoNuplet())->deformations, 0) << i;
  }
}

// What the joints and the deformation write under the ribbon trace: the
// kept joints' two lines and the data's lines (without the trace nothing,
// see above).
class RibbonDeformationTrace : public RibbonUSkinTest {};

TEST_F(RibbonDeformationTrace, KeptJointsAndDataAreTraced) {
  ribbon_test::Trace on(1);
  const std::string rolling = ribbon_test::Written([&] { Roll(Steps{kBase, kStep, 0.075, 0.3}); });
  if (HasFatalFailure()) return;
  EXPECT_NE(rolling.find("Le pointeur de la connexion : "), std::string::npos);
  // Each kept joint is named by the tags of the two tracks it joins, never
  // by an address.
  const std::string key = "Le pointeur de la connexion : ";
  int joints = 0;
  for (size_t at = rolling.find(key); at != std::string::npos; at = rolling.find(key, at + 1)) {
    const size_t from = at + key.size(), end = rolling.find('\n', from);
    const std::string name = rolling.substr(from, end - from);
    ++joints;
    EXPECT_TRUE(std::regex_match(name, std::regex("[0-9]+-[0-9]+"))) << name;
    EXPECT_EQ(name.find("0x"), std::string::npos) << name;
  }
  EXPECT_GE(joints, 1);
  EXPECT_NE(rolling.find("KeyForGrepAbC - Flag TopRib For Deformation : Gap tang = "), std::string::npos);
  const std::string data = ribbon_test::Written([&] { rolled->ribbon->ComputeDataForDeformation(); });
  EXPECT_EQ(data.find("SetDataForDeformation : 2   ->   4\nIsClosed ?  :  0\nOn travaille sur : 2  et  3\n"), 0u);
  EXPECT_NE(data.find("KROTopRibSuppConnexion::SetDataForDeformationStart"), std::string::npos);
}

// One solution shared by two nuplets (the track on x = 0 split at a
// quarter, pieces 5 and 15 long): deformed once over both, from the target
// of the joint before the first to that of the joint after the last. The
// joints weigh the pieces next to them: at y = 0, 15 + 0.3 * 10 / 15 = 15.2;
// at y = 20, 15.3 + 0.3 * 15 / 25 = 15.48. The split keeps the joint after
// the nuplet it splits.
class RibbonDeformationShared : public RibbonUSkinTest {};

TEST_F(RibbonDeformationShared, OneSolutionOverTwoNuplets) {
  Roll(Steps{kBase, kStep, 0.075, 0.3});
  if (HasFatalFailure()) return;
  StepRibbon& s = *rolled;
  KROTopRib& r = *s.ribbon;
  KROCrvParam p0, p1;
  KROCurve* curve = nullptr;
  ASSERT_TRUE(r.GetNuplet(x0)->GetEndParam(-1, 1, p0, curve) && r.GetNuplet(x0)->GetEndParam(1, 1, p1, curve));
  int32_t first = 0, second = 0;
  r.Split(x0, KROCrvParam(p0, p1, 0.25), 1, first, second);
  ASSERT_EQ(second, first + 1);
  ASSERT_EQ(s.Live(), 4);
  int32_t last = 0;
  auto* geo = static_cast<StepGeoNuplet*>(r.SameGeometry(first, last, 1));
  ASSERT_EQ(last, second);
  ASSERT_NE(r.GetConnexion(second + 1), nullptr);
  EXPECT_TRUE(r.GetConnexion(second + 1)->IsRetained());
  r.ComputeDataForDeformation();
  // The split shares its vertex: no joint there.
  EXPECT_EQ(r.GetConnexion(second), nullptr);
  EXPECT_EQ(r.ComputeDeformation(geo, first, second), 1);
  EXPECT_EQ(geo->deformations, 1);
  EXPECT_TRUE(geo->ordered);
  auto* track = static_cast<KROCurve*>(geo->GetTrack(0));
  EXPECT_LT(Off(f, KROMathPoint(0, 0, 15.2), track), 1e-9);
  EXPECT_LT(Off(f, KROMathPoint(0, 20, 15.48), track), 1e-9);
  // The targets of x = 0's sides are used up; its neighbours' wait.
  for (int32_t slot : {first, second + 1}) {
    ASSERT_NE(r.GetConnexion(slot), nullptr) << slot;
    KROTopRibSuppConnexion* sc = r.GetConnexion(slot)->GetSupp(0);
    ASSERT_NE(sc, nullptr) << slot;
    EXPECT_EQ(sc->IsStartDeformationSet() != 0, slot == first) << slot;
    EXPECT_EQ(sc->IsEndDeformationSet() != 0, slot != first) << slot;
  }
}

// Two sections of B's face x = 0 solved apart end at two vertices on the
// same edge (y = 20). Joined, the first's vertex stays, the second's goes
// and both nuplets end at the one kept; when only one of the two contacts
// has its link cell, the other's contact is to be computed again (128).
class RibbonJoining : public ribbon_test::BoxSideTest {
 protected:
  void SolveTwice() {
    SolveBoxSide();
    if (HasFatalFailure()) return;
    KROTopRibSupport* supports[1] = {&step->support};
    int32_t count = 0;
    ribbon_test::SolveStep(*step->macro, supports, 1, count, lists);
    ASSERT_EQ(count, 1);
    ASSERT_EQ(lists[0].Size(), 3);
    other = lists[0][2];
    KROSupContact a, b;
    inner->GetSupContact(1, 0, 1, a);
    other->GetSupContact(1, 0, 1, b);
    ASSERT_NE(a.GetLinkCell(), nullptr);
    ASSERT_EQ(a.GetLinkCell(), b.GetLinkCell());
    kept = a.GetEndVertex();
    merged = b.GetEndVertex();
    ASSERT_NE(kept, merged);
  }
  void TearDown() override {
    delete[] lists;
    BoxSideTest::TearDown();
  }
  KROListPtrKROTopRibNuplet* lists = nullptr;
  KROTopRibNuplet* other = nullptr;
  KROVertex* kept = nullptr;
  KROVertex* merged = nullptr;
};

TEST_F(RibbonJoining, VerticesOnOneLinkMergeIntoTheFirst) {
  SolveTwice();
  if (HasFatalFailure()) return;
  KROTopRib r;
  r.SetMacroTool(step->macro.get());
  r.ConnectNuplet(inner, 1, other, 1, nullptr);
  EXPECT_EQ(inner->GetEndVertex(1, 1), kept);
  EXPECT_EQ(other->GetEndVertex(1, 1), kept);
  EXPECT_TRUE(f->IsValidObject(kept));
  EXPECT_FALSE(f->IsValidObject(merged));
  EXPECT_EQ(other->ReadContactType(1, 1) & KROContactOnLink, KROContactOnLink);
}

TEST_F(RibbonJoining, AContactWithoutLinkFacingOneWithIsComputedAgain) {
  SolveTwice();
  if (HasFatalFailure()) return;
  other->SetLinkCell(1, nullptr, 1);
  KROTopRib r;
  r.SetMacroTool(step->macro.get());
  r.ConnectNuplet(inner, 1, other, 1, nullptr);
  EXPECT_EQ(other->ReadContactType(1, 1), KROContactUnknown);
  EXPECT_NE(inner->ReadContactType(1, 1), KROContactUnknown);
  EXPECT_EQ(other->GetEndVertex(1, 1), kept);
}

}  // namespace
