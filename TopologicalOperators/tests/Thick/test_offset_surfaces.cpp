// The offset-surface stage of a thickness run: one attribute per initial
// surface, one surface rep per signed offset value, offset surfaces built
// over the reps' boxes and refused past the curvature limit; and the
// accumulation points laid on the reps.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KRODomain.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROLocalOrientationInvert.h"
#include "KROManThick.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathVector.h"
#include "KROOffSurAtt.h"
#include "KROParaboloidPatch.h"
#include "KROKnotVector.h"
#include "KRONurbsSurface.h"
#include "KROSurClosure.h"
#include "KROSurParam.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidFixtures.h"
#include "KROSurface.h"
#include "KROhkAccuPt.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkInitEdgCrv.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROEdgeCurveOffset.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROhkPoint.h"
#include "KROhkTestPoints.h"
#include "KROhkSurfRep.h"
#include "KROhkUtil.h"
#include "KROhkUtilAttrib.h"
#include "KROhkUtilOffset.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::CatchError;
using kro_fixtures::CaughtError;
using kro_fixtures::FactoryScope;

namespace {

double SignedValue(const KROhkContext& context, KROFace* face) {
  return KROhkUtilOffset::GetSignedOffset(&context, face);
}

// A run on a body whose faces are given their offsets (by face, without
// propagation), with the domain driver's offset-surface stage built.
struct OffsetRun {
  KROhkDbgPilot debug{1, 0};
  KROhkContext context;
  KROManThick driver;
  KROBody* body;
  OffsetRun(KROBody* b, double (*offsetOf)(KROFace*))
      : context(b, 1, &debug), driver(&context, b->GetDomain(1)), body(b) {
    KROhkUtilAttrib::CreateInitEdgeReps(&context, b);
    const int32_t visit = KROGiveUniqueAttributeKey();
    for (KROFace* f : kro_fixtures::FacesOf(b)) KROhkUtilAttrib::SetOffset(&context, f, visit, offsetOf(f), 0);
    KROhkUtilAttrib::RemoveKeyOnCells(b, 0, visit, 2);
    driver.MakeOffSur();
  }
  // What the vertex homotopy leaves: each touched face's rep sized to the
  // face's parameter box.
  void SizeRepsToFaces() {
    for (KROFace* f : kro_fixtures::FacesOf(body)) {
      if (!KROhkUtilAttrib::GetTouchFlag(&context, f)) continue;
      KROOffSurAtt* att = KROOffSurAtt::Find(&context, f->GetSurface());
      ASSERT_NE(att, nullptr);
      KROhkSurfRep* rep = att->GetSurfRep(SignedValue(context, f), 0);
      ASSERT_NE(rep, nullptr);
      KROSurLimits box;
      f->Get2DBoundingBox(box);
      rep->ExtendUVBox(box);
    }
  }
  KROSurface* OffsetOf(KROFace* face) const { return KROhkUtilOffset::GetFaceOffsetSurface(&context, face); }
};

// The largest distance from samples of the offset surface over the rep's
// box to the expected shape.
template <class Distance>
double WorstOver(const KROSurface* s, const KROSurLimits& box, Distance distance) {
  double worst = 0.0;
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 4; ++j) worst = std::fmax(worst, distance(s->EvalPoint(box.GetParamAtRatio(i / 4.0, j / 4.0))));
  return worst;
}

class BoxOffset : public ::testing::TestWithParam<double> {};

// Box [0,10]x[0,20]x[0,30] by +2 / -2: six attributes of one rep each,
// valued +-d by the face's orientation on its plane; the faces' offset
// surfaces are the planes moved outward (inward) by d.
TEST_P(BoxOffset, SixPlanesMovedAlongTheOutwardNormal) {
  static double d;
  d = GetParam();
  FactoryScope f;
  KROBody* box = kro_fixtures::MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30));
  OffsetRun run(box, [](KROFace*) { return d; });
  EXPECT_EQ(KROhkAlgoElt::GetNbElements(run.context.GetChain(KROhkContext::OfSur)), 6);
  EXPECT_EQ(KROhkAlgoElt::GetNbElements(run.context.GetChain(KROhkContext::SRep)), 6);
  EXPECT_DOUBLE_EQ(run.driver.GetOffSur()->GetMaxOffset(), std::fabs(d));
  for (KROFace* face : kro_fixtures::FacesOf(box)) {
    KROOffSurAtt* att = KROOffSurAtt::Find(&run.context, face->GetSurface());
    ASSERT_NE(att, nullptr);
    ASSERT_EQ(att->GetNbSurfReps(), 1);
    EXPECT_DOUBLE_EQ(att->GetValueAt(0), SignedValue(run.context, face));
    EXPECT_DOUBLE_EQ(std::fabs(att->GetValueAt(0)), std::fabs(d));
    EXPECT_EQ(att->GetSurfRepAt(0)->GetStatus(), KROhkSurfRep::Waiting);
    EXPECT_EQ(att->GetClosureLevel(0) + att->GetClosureLevel(1), 0);
  }
  run.SizeRepsToFaces();
  run.driver.GetOffSur()->CreateAllOffsetSurfaces();
  EXPECT_EQ(run.driver.GetOffsetFailure(), 0);
  const KROMathBox grown(KROMathPoint(-d, -d, -d), KROMathPoint(10 + d, 20 + d, 30 + d));
  for (KROFace* face : kro_fixtures::FacesOf(box)) {
    KROSurface* image = run.OffsetOf(face);
    ASSERT_NE(image, nullptr);
    KROhkSurfRep* rep = KROhkSurfRep::Find(&run.context, image);
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(rep->GetStatus(), KROhkSurfRep::Final);
    EXPECT_EQ(run.context.IsGeometryLocked(image), 1);
    // Every sample lies on one face plane of the grown box, the one whose
    // face the rep offsets.
    KROMathBox faceBox;
    face->GetBoundingBox(faceBox);
    int axis = 0;
    for (int a = 0; a < 3; ++a)
      if (faceBox.GetMax(a) - faceBox.GetMin(a) < 1e-9) axis = a;
    const double target = faceBox.GetMin(axis) < 1e-9 ? grown.GetMin(axis) : grown.GetMax(axis);
    EXPECT_LT(WorstOver(image, rep->GetUVBox(), [&](const KROMathPoint& p) { return std::fabs(p.GetCoord(axis) - target); }),
              1e-9);
  }
}
INSTANTIATE_TEST_SUITE_P(OutwardAndInward, BoxOffset, ::testing::Values(2.0, -2.0));

// Cylinder r = 5, h = 10 by +1 / -1 on every face: the lateral surface is
// closed in u (level 2), the caps open; the lateral image has radius 6 / 4
// and the caps go outward (inward) whatever their orientation in the
// body: the bottom one (turned over in its body) to z = -1 (1), the top one
// to z = 11 (9).
TEST(OffsetSurfaceStage, CylinderClosureLevelsAndRadii) {
  for (double d : {1.0, -1.0}) {
    FactoryScope f;
    KROBody* cyl = kro_fixtures::MakeCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0);
    static double value;
    value = d;
    OffsetRun run(cyl, [](KROFace*) { return value; });
    int lateral = 0, caps = 0;
    for (KROhkAlgoElt* e = KROhkAlgoElt::Next(run.context.GetChain(KROhkContext::OfSur), nullptr); e;
         e = KROhkAlgoElt::Next(run.context.GetChain(KROhkContext::OfSur), e)) {
      KROOffSurAtt* att = KROOffSurAtt::Cast(e);
      ASSERT_NE(att, nullptr);
      if (att->GetInitSurface()->IsATypeOf(KROTypePlane)) {
        ++caps;
        EXPECT_EQ(att->GetClosureLevel(0), 0);
        EXPECT_EQ(att->GetClosureLevel(1), 0);
      } else {
        ++lateral;
        EXPECT_EQ(att->GetClosureLevel(0), 2);
        EXPECT_EQ(att->GetClosureLevel(1), 0);
        EXPECT_EQ(att->IsClosed(0, 1), 1);
        EXPECT_EQ(att->GetNbSurfReps(), 1);
      }
    }
    EXPECT_EQ(caps, 2);
    EXPECT_GE(lateral, 1);
    run.SizeRepsToFaces();
    run.driver.GetOffSur()->CreateAllOffsetSurfaces();
    for (KROFace* face : kro_fixtures::FacesOf(cyl)) {
      KROSurface* image = run.OffsetOf(face);
      ASSERT_NE(image, nullptr);
      const KROhkSurfRep* rep = KROhkSurfRep::Find(&run.context, image);
      if (face->GetSurface()->IsATypeOf(KROTypePlane)) {
        KROMathBox faceBox;
        face->GetBoundingBox(faceBox);
        const double z = faceBox.GetMin(2) < 5.0 ? -d : 10.0 + d;
        EXPECT_LT(WorstOver(image, rep->GetUVBox(), [&](const KROMathPoint& p) { return std::fabs(p.GetZ() - z); }),
                  1e-9)
            << d << " " << faceBox.GetMin(2);
        continue;
      }
      EXPECT_LT(WorstOver(image, rep->GetUVBox(),
                          [&](const KROMathPoint& p) { return std::fabs(std::hypot(p.GetX(), p.GetY()) - (5 + d)); }),
                1e-9);
    }
  }
}

// An offset set on one lateral half of the cylinder and passed across the
// smooth edges goes outward on both halves, also when the body holds one
// half the other way (a copy with that half inverted): every lateral
// face's signed offset moves its surface's points away from the axis, and
// the edges between the halves are smooth edges of one offset.
TEST(OffsetSurfaceStage, PropagatedValuesStayOutward) {
  for (bool invert : {false, true}) {
    FactoryScope f;
    KROBody* cyl = kro_fixtures::MakeCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0);
    std::unique_ptr<KROLocalOrientationInvert> op;
    if (invert) {
      op = std::make_unique<KROLocalOrientationInvert>(cyl, nullptr);
      for (KROFace* face : kro_fixtures::FacesOf(cyl))
        if (!face->GetSurface()->IsATypeOf(KROTypePlane)) {
          op->AppendCellToInvert(face);
          break;
        }
      op->Run();
      ASSERT_NE(op->GetResult(), nullptr);
      cyl = op->GetResult();
    }
    KROhkDbgPilot debug{1, 0};
    KROhkContext context(cyl, 1, &debug);
    KROhkUtilAttrib::CreateInitEdgeReps(&context, cyl);
    std::vector<KROFace*> lateral;
    for (KROFace* face : kro_fixtures::FacesOf(cyl))
      if (!face->GetSurface()->IsATypeOf(KROTypePlane)) lateral.push_back(face);
    ASSERT_EQ(lateral.size(), 2u);
    const int32_t visit = KROGiveUniqueAttributeKey();
    KROhkUtilAttrib::SetOffset(&context, lateral[invert ? 1 : 0], visit, 1.0, 1);
    KROhkUtilAttrib::RemoveKeyOnCells(cyl, 0, visit, 2);
    KROhkUtilAttrib::PropagateTouchFlagsToEdges(&context, cyl);
    int16_t held[2];
    for (int i = 0; i < 2; ++i) {
      KROFace* face = lateral[static_cast<size_t>(i)];
      held[i] = KROhkUtil::GetFaceOrientationInBody(face, cyl, 0);
      KROSurLimits box;
      face->Get2DBoundingBox(box);
      const KROSurParam p = box.GetParamAtRatio(0.5, 0.5);
      const KROMathPoint at = face->GetSurface()->EvalPoint(p);
      const KROMathVector radial(at.GetX() / 5.0, at.GetY() / 5.0, 0.0);
      const double moved = KROhkUtilOffset::GetSignedOffset(&context, face) *
                           (KROMathVector(face->GetSurface()->EvalNormal(p)) * radial);
      EXPECT_NEAR(moved, 1.0, 1e-9) << invert << " " << i;
    }
    if (invert) {
      EXPECT_NE(held[0], held[1]);
    }
    // The smooth edges between the halves are offset with one value.
    int between = 0;
    for (KROCell* c : kro_fixtures::CellsOf(cyl, 1)) {
      KROEdge* e = static_cast<KROEdge*>(c);
      if (!e->IsOnBorder(lateral[0]) || !e->IsOnBorder(lateral[1])) continue;
      ++between;
      EXPECT_EQ(KROhkUtilOffset::GetEdgeOperationType(&context, e), 2) << invert;
    }
    EXPECT_EQ(between, 2);
  }
}

// Offsets past the curvature limit: the rep turns Degener while degeneracy
// is allowed, else the run's input error 15; the exact collapse (-5) is
// built; the factory holds no new object after a refusal.
TEST(OffsetSurfaceStage, PastTheCurvatureLimit) {
  FactoryScope f;
  KROBody* cyl = kro_fixtures::MakeCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0);
  KROhkDbgPilot debug{1, 0};
  KROhkContext context(cyl, 1, &debug);
  KROSurface* lateral = nullptr;
  KROFace* lateralFace = nullptr;
  for (KROFace* face : kro_fixtures::FacesOf(cyl))
    if (!face->GetSurface()->IsATypeOf(KROTypePlane)) lateralFace = face, lateral = face->GetSurface();
  ASSERT_NE(lateral, nullptr);
  KROOffSurAtt* att = new KROOffSurAtt(&context, lateral);
  KROSurLimits box;
  lateralFace->Get2DBoundingBox(box);
  struct Case {
    double value;
    int allowed;
    int status;
    const char* error;
  };
  // The sign that shrinks: the lateral surface's normal points outward
  // (radius grows with a positive value) for the fixtures' cylinders.
  const Case cases[] = {{-6.0, 1, KROhkSurfRep::Degener, ""},
                        {-7.0, 0, KROhkSurfRep::Waiting, "TopOpInOffsetValue"},
                        {-5.0, 1, KROhkSurfRep::Final, ""},
                        {3.0, 0, KROhkSurfRep::Final, ""}};
  for (const Case& c : cases) {
    KROhkSurfRep* rep = att->GetSurfRep(c.value, 1);
    rep->ExtendUVBox(box);
    rep->SetDegeneracyAllowed(static_cast<int16_t>(c.allowed));
    const int before = f.Get()->GetNbObjects();
    CapturedStreams quiet;
    const CaughtError e = CatchError([&] { att->UpdateSurfRep(rep); });
    quiet.End();
    EXPECT_EQ(e.key, c.error) << c.value;
    if (*c.error) {
      EXPECT_EQ(e.number, 15);
    }
    EXPECT_EQ(rep->GetStatus(), c.status) << c.value;
    EXPECT_EQ(att->IsNotOffsetable(c.value), c.status == KROhkSurfRep::Degener ? 1 : 0);
    if (c.status != KROhkSurfRep::Final) {
      EXPECT_EQ(f.Get()->GetNbObjects(), before) << c.value;
      EXPECT_EQ(rep->GetImage(), nullptr);
    } else {
      ASSERT_NE(rep->GetImage(), nullptr);
      EXPECT_EQ(KROhkSurfRep::Find(&context, rep->GetImage()), rep);
      const KROMathPoint p = rep->GetImage()->EvalPoint(box.GetParamAtRatio(0.3, 0.6));
      EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), 5.0 + c.value, 1e-9);
    }
  }
}

// Past the curvature limit on a sphere R = 10, a torus (10, 2) and the
// biquadratic patch z = ((x - 1.1)^2 + (y - 0.7)^2) / 8 over [-10, 10]^2
// (normal +z, radius 4 at its vertex), each rep sized to its surface's
// limits: a rep whose degeneracy is allowed turns Degener, else the run's
// input error 15; neither makes anything. Values inside the limit are
// built: the sphere by -4 (R = 6), the torus by 3 (tube 5), the patch by
// 3.9.
TEST(OffsetSurfaceStage, PastTheCurvatureLimitOnSpheresToriAndPatches) {
  FactoryScope f;
  KROBody* box = kro_fixtures::MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30));
  KROhkDbgPilot debug{1, 0};
  KROhkContext context(box, 1, &debug);
  KROSurface* sphere = f.Get()->CreateSphere(KROMathPoint(0, 0, 0), 10.0);
  KROSurface* torus = f.Get()->CreateTorus(KROMathAxis(), 10.0, 0.0, 2.0 * KROPI, 2.0, 0.0, 2.0 * KROPI);
  KROSurface* patch = kro_test::MakeParaboloidPatch(f);
  const struct {
    KROSurface* surface;
    double value;
  } refused[] = {{sphere, -12.0}, {torus, -3.0}, {torus, 9.0}, {patch, 4.1}};
  for (const auto& c : refused)
    for (int16_t allowed : {1, 0}) {
      SCOPED_TRACE(std::to_string(c.value) + (allowed ? " allowed" : " not allowed"));
      KROOffSurAtt* att = KROOffSurAtt::Find(&context, c.surface);
      if (!att) att = new KROOffSurAtt(&context, c.surface);
      KROhkSurfRep* rep = att->GetSurfRep(c.value + (allowed ? 0.0 : 0.25), 1);
      KROSurLimits limits;
      c.surface->GetLimits(limits);
      rep->ExtendUVBox(limits);
      rep->SetDegeneracyAllowed(allowed);
      const int before = f.Get()->GetNbObjects();
      CapturedStreams quiet;
      const CaughtError e = CatchError([&] { att->UpdateSurfRep(rep); });
      quiet.End();
      EXPECT_EQ(e.key, allowed ? "" : "TopOpInOffsetValue");
      if (!allowed) {
        EXPECT_EQ(e.className, "KROTopOpInError");
        EXPECT_EQ(e.number, 15);
      }
      EXPECT_EQ(rep->GetStatus(), allowed ? KROhkSurfRep::Degener : KROhkSurfRep::Waiting);
      EXPECT_EQ(rep->GetImage(), nullptr);
      EXPECT_EQ(f.Get()->GetNbObjects(), before);
    }
  const struct {
    KROSurface* surface;
    double value;
    std::function<double(const KROMathPoint&)> distance;
  } built[] = {{sphere, -4.0, [](const KROMathPoint& p) { return std::fabs(p.DistanceTo(KROMathPoint()) - 6.0); }},
               {torus, 3.0,
                [](const KROMathPoint& p) {
                  return std::fabs(std::hypot(std::hypot(p.GetX(), p.GetY()) - 10.0, p.GetZ()) - 5.0);
                }},
               {patch, 3.9, nullptr}};
  for (const auto& c : built) {
    SCOPED_TRACE(c.value);
    KROOffSurAtt* att = KROOffSurAtt::Find(&context, c.surface);
    KROhkSurfRep* rep = att->GetSurfRep(c.value, 1);
    KROSurLimits limits;
    c.surface->GetLimits(limits);
    rep->ExtendUVBox(limits);
    rep->SetDegeneracyAllowed(0);
    att->UpdateSurfRep(rep);
    EXPECT_EQ(rep->GetStatus(), KROhkSurfRep::Final);
    ASSERT_NE(rep->GetImage(), nullptr);
    if (c.distance) {
      EXPECT_LT(WorstOver(rep->GetImage(), limits, c.distance), 1e-9);
    }
  }
}

// Closures a surface does not declare, found over its limits: splines
// whose last row of poles stands 1e-4 (a tenth of the resolution) off the
// first, so that the surface does not declare the closure, while its
// border isos meet within the resolution. A cylinder of radius 5 (a
// rational quadratic circle of nine poles swept along z) closes with
// tangent continuity in u: level 2; a square tube of straight pieces
// closes in position only (a kink along the seam): level 1. Neither closes
// in v. The report pairs u = 0 and u = 1 at the same v, on one 3D point
// within the resolution.
TEST(OffSurAtt, ClosuresTheSurfaceDoesNotDeclare) {
  FactoryScope f;
  KROBody* box = kro_fixtures::MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30));
  KROhkDbgPilot debug{1, 0};
  KROhkContext context(box, 1, &debug);
  const double res = f.Get()->GetResolution(0), w = std::sqrt(0.5);
  const double ring[9][3] = {{1, 0, 1},   {1, 1, w},  {0, 1, 1},  {-1, 1, w}, {-1, 0, 1},
                             {-1, -1, w}, {0, -1, 1}, {1, -1, w}, {1, 0, 1}};
  const double square[5][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 0}};
  std::vector<KROMathPoint> roundPoles, squarePoles;
  std::vector<double> weights;
  for (int i = 0; i < 9; ++i)
    for (double z : {0.0, 10.0}) {
      roundPoles.emplace_back(5 * ring[i][0] + (i == 8 ? 0.1 * res : 0.0), 5 * ring[i][1], z);
      weights.push_back(ring[i][2]);
    }
  for (int i = 0; i < 5; ++i)
    for (double z : {0.0, 10.0}) squarePoles.emplace_back(5 * square[i][0] + (i == 4 ? 0.1 * res : 0.0), 5 * square[i][1], z);
  const KROKnotVector line(1, 0, {0.0, 1.0}, {2, 2});
  KROSurface* round = f.Get()->CreateNurbsSurface(KROKnotVector(2, 0, {0.0, 0.25, 0.5, 0.75, 1.0}, {3, 2, 2, 2, 3}),
                                                  line, roundPoles, &weights);
  KROSurface* kinked = f.Get()->CreateNurbsSurface(KROKnotVector(1, 0, {0.0, 0.25, 0.5, 0.75, 1.0}, {2, 1, 1, 1, 2}),
                                                   line, squarePoles);
  const struct {
    KROSurface* surface;
    int16_t level;
  } cases[] = {{round, KROOffSurAtt::ClosedG1}, {kinked, KROOffSurAtt::ClosedG0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    ASSERT_EQ(KROSurClosure::GetNbClosures(c.surface), 0);
    KROOffSurAtt* att = new KROOffSurAtt(&context, c.surface);
    EXPECT_EQ(att->GetClosureLevel(0), c.level);
    EXPECT_EQ(att->GetClosureLevel(1), KROOffSurAtt::Open);
    EXPECT_EQ(att->IsClosed(0, 0), 1);
    EXPECT_EQ(att->IsClosed(0, 1), c.level == KROOffSurAtt::ClosedG1 ? 1 : 0);
    for (double u : {0.0, 1.0}) {
      KROSurParam report;
      ASSERT_EQ(att->GetClosureReport(0, KROSurParam(u, 0.3, c.surface), report), 1);
      EXPECT_NEAR(report.GetU(), 1.0 - u, 1e-9);
      EXPECT_NEAR(report.GetV(), 0.3, 1e-9);
      KROMathPoint a, b;
      c.surface->Evaluate(u, 0.3, &a);
      c.surface->Evaluate(report.GetU(), report.GetV(), &b);
      EXPECT_LT(a.DistanceTo(b), res);
    }
    KROSurParam report;
    EXPECT_EQ(att->GetClosureReport(1, KROSurParam(0.5, 0.0, c.surface), report), 0);
    KROSurLimits current;
    c.surface->GetLimits(current);
    EXPECT_EQ(att->GetReferenceLimits().GetUMax(), current.GetUMax());
  }
}

// The attribute's tables: one rep per value (told apart by KROEpsg), the
// conflicts refused, the compiled sides, reps of the homotopy's attributes
// start as Work, a zero value lies on the initial surface.
TEST(OffSurAtt, SurfRepTableAndSides) {
  FactoryScope f;
  KROBody* box = kro_fixtures::MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30));
  KROhkDbgPilot debug{1, 0};
  KROhkContext context(box, 1, &debug);
  KROSurface* plane = kro_fixtures::FacesOf(box)[0]->GetSurface();
  KROOffSurAtt* att = new KROOffSurAtt(&context, plane);
  EXPECT_EQ(KROOffSurAtt::Find(&context, plane), att);
  KROhkSurfRep* a = att->GetSurfRep(2.0, 1);
  EXPECT_EQ(att->GetSurfRep(2.0 + KROEpsg / 2, 1), a);
  KROhkSurfRep* b = att->GetSurfRep(-2.0, 1);
  EXPECT_NE(a, b);
  KROhkSurfRep* zero = att->GetSurfRep(0.0, 1);
  EXPECT_EQ(zero->GetImage(), plane);
  EXPECT_EQ(zero->GetStatus(), KROhkSurfRep::Final);
  EXPECT_EQ(att->FindOffset(0.0), plane);
  EXPECT_EQ(att->FindOffset(2.0), nullptr);
  double v = 0;
  int index = -1;
  EXPECT_EQ(att->GetOffsetValue(b, v, &index), 1);
  EXPECT_EQ(v, -2.0);
  EXPECT_EQ(index, 1);
  att->AppendSurfRep(a, 2.0);  // already there: nothing
  EXPECT_EQ(att->GetNbSurfReps(), 3);
  CapturedStreams quiet;
  EXPECT_EQ(CatchError([&] { att->AppendSurfRep(a, 3.0); }).key, "TopOpIntShell");
  EXPECT_EQ(CatchError([&] { att->AppendSurfRep(b, 2.0); }).key, "TopOpIntShell");
  EXPECT_EQ(CatchError([&] { new KROOffSurAtt(&context, plane); }).key, "TopOpIntShell");
  quiet.End();
  // A rep that goes leaves its slot empty.
  delete b;
  EXPECT_EQ(att->GetSurfRepAt(1), nullptr);
  EXPECT_EQ(att->GetSurfRep(-2.0, 0), nullptr);

  const struct {
    std::vector<int16_t> sides;
    int16_t compiled;
  } sides[] = {{{}, 2}, {{1}, 1}, {{1, 1}, 1}, {{1, -1}, 0}, {{-1, -1}, -1}, {{0, 1}, 0}, {{-1, 1, -1}, 0}};
  KROSurface* other = kro_fixtures::FacesOf(box)[1]->GetSurface();
  for (const auto& c : sides) {
    KROOffSurAtt* s = new KROOffSurAtt(&context, other, KROOffSurAtt::ForHomotopy);
    for (int16_t side : c.sides) s->UpdateCompilInitSides(side);
    EXPECT_EQ(s->GetCompilInitSides(), c.compiled);
    EXPECT_EQ(s->GetSurfRep(1.0, 1)->GetStatus(), KROhkSurfRep::Work);
    delete s;
  }
}

// A face of offset exactly 0 without touch code is untouched; the box of
// the untouched faces grows with the zero-offset rep's box unless asked
// alone; a rep whose box is thinner than the resolution in u is widened
// by it on both sides before its surface is built.
TEST(OffSurAtt, UntouchedFacesAndThinBoxes) {
  FactoryScope f;
  KROBody* box = kro_fixtures::MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30));
  KROhkDbgPilot debug{1, 0};
  KROhkContext context(box, 1, &debug);
  const std::vector<KROFace*> faces = kro_fixtures::FacesOf(box);
  const int32_t offsetKey = context.GetKey(KROhkContext::FaceOffsetKey);
  for (KROFace* face : faces) face->PutAttribute(offsetKey, 0.0);
  KROOffSurAtt* att = KROhkUtilOffset::CreateOffsetSurface(&context, faces[0], 0.0, 1);
  EXPECT_EQ(att->GetNbUntouchedFaces(), 1);
  EXPECT_EQ(att->GetUntouchedFace(0), faces[0]);
  KROOffSurAtt* small = KROhkUtilOffset::CreateOffsetSurface(&context, faces[1], KROEpsg / 10, 1);
  EXPECT_EQ(small->GetNbUntouchedFaces(), 0);
  KROhkUtilAttrib::UpdateTouchFlag(&context, faces[2], 8);
  EXPECT_EQ(KROhkUtilOffset::CreateOffsetSurface(&context, faces[2], 0.0, 1)->GetNbUntouchedFaces(), 0);

  KROSurLimits faceBox, untouched;
  faces[0]->Get2DBoundingBox(faceBox);
  att->GetUntouchedBox(untouched);
  EXPECT_EQ(untouched.IsEqual(faceBox, 1e-12), 1);
  EXPECT_FALSE(att->GetUntouchedMathBox().IsEmpty());
  KROhkSurfRep* zero = att->GetSurfRep(0.0, 1);
  const KROSurLimits wider(faceBox.GetUMin() - 7, faceBox.GetUMax(), faceBox.GetVMin(), faceBox.GetVMax());
  zero->ExtendUVBox(wider);
  att->GetUntouchedBox(untouched);
  EXPECT_NEAR(untouched.GetUMin(), faceBox.GetUMin() - 7, 1e-12);
  att->GetUntouchedBox(untouched, 1);
  EXPECT_EQ(untouched.IsEqual(faceBox, 1e-12), 1);
  att->RemoveUntouchedFace(faces[0]);
  EXPECT_EQ(att->GetNbUntouchedFaces(), 0);
  CapturedStreams quiet;
  EXPECT_EQ(CatchError([&] { att->GetUntouchedFace(0); }).key, "TopOpIntShell");
  quiet.End();

  KROhkSurfRep* thin = att->GetSurfRep(1.0, 1);
  const double u = 0.5 * (faceBox.GetUMin() + faceBox.GetUMax());
  thin->ExtendUVBox(KROSurLimits(u, u, faceBox.GetVMin(), faceBox.GetVMax()));
  att->UpdateSurfRep(thin);
  ASSERT_EQ(thin->GetStatus(), KROhkSurfRep::Final);
  const double r = context.GetTolerance();
  EXPECT_NEAR(thin->GetUVBox().GetUMin(), u - r, 1e-12);
  EXPECT_NEAR(thin->GetUVBox().GetUMax(), u + r, 1e-12);
  EXPECT_NEAR(thin->GetUVBox().GetVMin(), faceBox.GetVMin(), 1e-12);
}

// Accumulation points: rings of twins, the gathering at the mean position,
// the seam and pole flags.
TEST(AccuPt, TwinRingsGatherAndFlags) {
  FactoryScope f;
  KROBody* sphere = kro_fixtures::MakeSphere(f, KROMathPoint(0, 0, 0), 10.0);
  KROhkDbgPilot debug{1, 0};
  KROhkContext context(sphere, 1, &debug);
  KROSurface* s = kro_fixtures::FacesOf(sphere)[0]->GetSurface();
  KROOffSurAtt* att = new KROOffSurAtt(&context, s);
  KROhkSurfRep* rep = att->GetSurfRep(0.0, 1);
  std::vector<KROhkAccuPt*> p;
  for (int i = 0; i < 3; ++i) {
    p.push_back(new KROhkAccuPt(&context, rep, 1));
    p.back()->SetSurParam(KROSurParam(0.1 * i, 0.2, s));
  }
  EXPECT_EQ(rep->GetNbAccuPts(), 3);
  EXPECT_EQ(rep->GetGathered(), 0);
  int joined = -1;
  p[0]->MergeWithChain(p[1], &joined);
  EXPECT_EQ(joined, 0);
  p[1]->MergeWithChain(p[0], &joined);
  EXPECT_EQ(joined, 1);
  EXPECT_EQ(p[0]->GetNextTwin()->GetNextTwin(), p[0]);
  p[2]->MergeWithChain(p[0], &joined);
  EXPECT_EQ(p[0]->IsTwinOf(p[2]), 1);
  int ring = 1;
  for (KROhkAccuPt* q = p[0]->GetNextTwin(); q != p[0]; q = q->GetNextTwin()) ++ring;
  EXPECT_EQ(ring, 3);
  delete p[1];
  EXPECT_EQ(rep->GetNbAccuPts(), 2);
  EXPECT_EQ(p[0]->GetNextTwin()->GetNextTwin(), p[0]);

  // The mean of (0,0), (1,0), (2,0) whatever their thick points.
  std::vector<KROhkPoint*> tpts;
  for (int k = 0; k < 3; ++k) tpts.push_back(new kro_fixtures::StillPoint(&context, 3));
  std::vector<KROhkAccuPt*> g;
  for (int i = 0; i < 3; ++i) {
    KROhkAccuPt* q = new KROhkAccuPt(&context, rep, 1);
    q->SetSurParam(KROSurParam(i, 0.0, s));
    for (int k = 0; k <= i; ++k) tpts[static_cast<size_t>(k)]->SetAccuPtBackRef(i, q);
    tpts[0]->SetAccuPtBackRef(i, q);
    g.push_back(q);
  }
  EXPECT_EQ(g[2]->GetNbThkPoints(), 3);
  KROhkAccuPt* mean = KROhkAccuPt::Gather(&context, rep, g);
  EXPECT_NEAR(mean->GetSurParam().GetU(), 1.0, 1e-15);
  EXPECT_NEAR(mean->GetSurParam().GetV(), 0.0, 1e-15);
  EXPECT_EQ(mean->GetNbThkPoints(), 6);
  // The thick points now refer to the gathered point.
  EXPECT_EQ(tpts[2]->GetAccuPt(2), mean);
  EXPECT_EQ(tpts[0]->GetAccuPt(0), mean);
  EXPECT_EQ(rep->GetNbAccuPts(), 2);
  EXPECT_EQ(rep->IndexOfAccuPt(mean), -1);

  // Pole and seam flags of the sphere: at the pole v = vmax, on the seam
  // u = umin; moved off them, both drop.
  KROSurLimits max;
  s->GetMaxLimits(max);
  KROhkAccuPt* q = new KROhkAccuPt(&context, rep, 0);
  q->SetSurParam(KROSurParam(max.GetUMin(), max.GetVMax(), s));
  EXPECT_EQ(q->IsAPole(), 1);
  EXPECT_EQ(q->IsOnBorder(KROhkAccuPt::UMin), 1);
  q->SetSurParam(KROSurParam(0.5 * (max.GetUMin() + max.GetUMax()), 0.0, s));
  EXPECT_EQ(q->IsAPole(), 0);
  EXPECT_EQ(q->IsOnBorder(-1), 0);
  EXPECT_NEAR(q->GetPoint().DistanceTo(KROMathPoint(0, 0, 0)), 10.0, 1e-9);
}

// The kinds of the input edges: the box's twelve sharp edges between
// offset faces are recomputed by intersection (4); the cylinder's rims are
// too, its two lateral edges are offset (2), or intersected with a
// directional surface (5) when the halves have different offsets; without
// offsets the rims are relimited (3) and the lateral edges relimited or
// extrapolated (1); an untouched edge is 0. Kinds up to 3 give their edge
// curve an initial edge-curve object holding the offset.
TEST(EdgeKinds, BoxAndCylinder) {
  {
    FactoryScope f;
    KROBody* box = kro_fixtures::MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30));
    OffsetRun run(box, [](KROFace*) { return 2.0; });
    KROhkUtilAttrib::PropagateTouchFlagsToEdges(&run.context, box);
    for (KROCell* e : kro_fixtures::CellsOf(box, 1))
      EXPECT_EQ(KROhkUtilOffset::GetEdgeOperationType(&run.context, static_cast<KROEdge*>(e)), 4);
    KROhkUtilOffset::CreateInitEdgCrvObjects(&run.context, box->GetDomain(1));
    EXPECT_EQ(KROhkAlgoElt::GetNbElements(run.context.GetChain(KROhkContext::ItECrv)), 0);
  }
  struct Case {
    double lateral0, lateral1, caps;
    int rims, laterals;
  } cases[] = {{1, 1, 1, 4, 2}, {1, 2, 1, 4, 5}, {0, 0, 0, 3, 1}};
  for (const Case& c : cases) {
    FactoryScope f;
    KROBody* cyl = kro_fixtures::MakeCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0);
    static const Case* current;
    static KROFace* firstHalf;
    current = &c;
    firstHalf = nullptr;
    OffsetRun run(cyl, [](KROFace* face) {
      if (face->GetSurface()->IsATypeOf(KROTypePlane)) return current->caps;
      if (!firstHalf) firstHalf = face;
      return face == firstHalf ? current->lateral0 : current->lateral1;
    });
    KROhkUtilAttrib::TouchAllInputCells(&run.context);
    KROhkUtilAttrib::PropagateTouchFlagsToEdges(&run.context, cyl);
    int rims = 0, laterals = 0;
    for (KROCell* cell : kro_fixtures::CellsOf(cyl, 1)) {
      KROEdge* e = static_cast<KROEdge*>(cell);
      KROListPtrKROCell faces;
      e->GetBnddFaces(cyl, faces);
      const bool rim = static_cast<KROFace*>(faces[1])->GetSurface()->IsATypeOf(KROTypePlane) ||
                       static_cast<KROFace*>(faces[2])->GetSurface()->IsATypeOf(KROTypePlane);
      const int16_t k = KROhkUtilOffset::GetEdgeOperationType(&run.context, e);
      if (rim && k == c.rims) ++rims;
      if (!rim && k == c.laterals) ++laterals;
    }
    EXPECT_EQ(rims, 4) << c.lateral1;
    EXPECT_EQ(laterals, 2) << c.lateral1;
    KROhkUtilOffset::CreateInitEdgCrvObjects(&run.context, cyl->GetDomain(1));
    const int objects = KROhkAlgoElt::GetNbElements(run.context.GetChain(KROhkContext::ItECrv));
    EXPECT_EQ(objects, (c.rims <= 3 ? 4 : 0) + (c.laterals <= 3 ? 2 : 0));
    if (c.laterals == 2)
      for (KROCell* cell : kro_fixtures::CellsOf(cyl, 1)) {
        KROhkInitEdgCrv* object = KROhkInitEdgCrv::Find(&run.context, static_cast<KROEdge*>(cell));
        if (!object) continue;
        EXPECT_EQ(object->GetNbOffsets(), 1);
        KROListPtrKROCell faces;
        static_cast<KROEdge*>(cell)->GetBnddFaces(cyl, faces);
        int16_t g = 0;
        KROSurface* lateral = static_cast<KROFace*>(faces[1])->GetSurface(&g);
        EXPECT_NE(object->GetOffsetEdgeCurve(g == 1 ? 1.0 : -1.0, lateral), nullptr);
      }
  }
}

// The import of untouched points: nothing to import without a request or
// an iso-curve; a seam whose import is requested goes to the import of
// untouched faces (here without a seam surface: the import's internal
// error), and the request is read on every attribute of the run.
TEST(OffsetSurfaceAttribute, ImportUntouchedOnlyWhereRequested) {
  kro_fixtures::ThickRun run(kro_fixtures::Cylinder);
  std::vector<KROOffSurAtt*> atts;
  for (KROFace* face : kro_fixtures::FacesOf(run.body))
    if (!KROOffSurAtt::Find(&run.context, face->GetSurface()))
      atts.push_back(new KROOffSurAtt(&run.context, face->GetSurface()));
  ASSERT_GE(atts.size(), 2u);
  KROOffSurAtt::ImportUntouched(&run.context);
  for (KROOffSurAtt* att : {atts.front(), atts.back()}) {
    att->SetSeamImportRequest(1, 1);
    CapturedStreams quiet;
    const CaughtError e = CatchError([&] { KROOffSurAtt::ImportUntouched(&run.context); });
    EXPECT_EQ(e.key, "TopOpIntShell");
    EXPECT_EQ(e.number, 13);
    att->SetSeamImportRequest(1, 0);
  }
  KROOffSurAtt::ImportUntouched(&run.context);
}

// The offset records of an initial edge curve (the box's edge x = 10,
// y = 20 between its faces' planes A and B): one record per couple and
// signed value, the couple taken in either order with the sign given for
// the record's first surface; each surface's signed offset finds its
// record.
TEST(InitialEdgeCurve, OneRecordPerCoupleAndSignedValue) {
  kro_fixtures::ThickRun run(kro_fixtures::Box);
  KROSurface* a = run.FaceAt(0, 10)->GetSurface();
  KROSurface* b = run.FaceAt(1, 20)->GetSurface();
  KROSurface* c = run.FaceAt(2, 30)->GetSurface();
  KROEdge* edge = nullptr;
  for (KROCell* e : kro_fixtures::CellsOf(run.body, 1)) {
    KROListPtrKROCell faces;
    static_cast<KROEdge*>(e)->GetBnddFaces(run.body, faces);
    if ((faces[1] == run.FaceAt(0, 10) && faces[2] == run.FaceAt(1, 20)) ||
        (faces[2] == run.FaceAt(0, 10) && faces[1] == run.FaceAt(1, 20)))
      edge = static_cast<KROEdge*>(e);
  }
  ASSERT_NE(edge, nullptr);
  KROhkInitEdgCrv* object = new KROhkInitEdgCrv(&run.context, edge->GetCurve());
  struct Case {
    double value;
    KROSurface *s0, *s1;
    int16_t sign0, sign1;
    int records;
  } cases[] = {
      {2, a, b, 1, -1, 1},   // a at +2, b at -2
      {2, a, b, 1, -1, 1},   // the same again
      {2, b, a, -1, 1, 1},   // swapped, a's sign given second
      {-2, b, a, 1, -1, 1},  // swapped, value and signs turned
      {2, a, b, -1, 1, 2},   // a at -2: another record
      {3, b, c, 1, 1, 3},    // another couple
  };
  for (const Case& k : cases) {
    object->AddOffset(k.value, k.s0, k.s1, k.sign0, k.sign1, edge, 0);
    EXPECT_EQ(object->GetNbOffsets(), k.records) << k.value;
  }
  KROhkEdgCrvRep* first = object->GetOffsetEdgeCurve(2, a);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(object->GetOffsetEdgeCurve(-2, b), first);
  EXPECT_EQ(first->GetStatus(), KROhkEdgCrvRep::Waiting);
  EXPECT_EQ(first->GetInitECrvObj(), object);
  KROhkEdgCrvRep* second = object->GetOffsetEdgeCurve(-2, a);
  EXPECT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(object->GetOffsetEdgeCurve(2, b), second);
  EXPECT_EQ(object->GetOffsetEdgeCurve(3, a), nullptr);
  EXPECT_EQ(object->GetOffsetEdgeCurve(-3, c), nullptr);
  EXPECT_EQ(object->FindOffsetEdgeCurve(2, a), nullptr);
  struct Lookup {
    KROSurface* surface;
    bool found;
    double value;
  } lookups[] = {{a, true, 2}, {b, true, -2}, {c, true, 3}, {run.FaceAt(0, 0)->GetSurface(), false, 0}};
  for (const Lookup& l : lookups) {
    double v = 0;
    EXPECT_EQ(object->GetOffsetValue(l.surface, v), l.found);
    EXPECT_DOUBLE_EQ(v, l.value);
  }
  EXPECT_TRUE(object->GetEdges(false).empty());
  const std::string dump = kro_fixtures::DumpOf(*object);
  EXPECT_NE(dump.find("_DeleteInitEdgCrv=0 _InitType=1 _NbOffset =3"), std::string::npos) << dump;
  EXPECT_NE(dump.find("offset #1 : valeur=2 ,edgCrv.off.= NULL ! ,status=Waiting    ecrvrep:"), std::string::npos)
      << dump;
  CapturedStreams quiet;
  for (const CaughtError& e : {CatchError([&] { object->GetOffsetEdgeCurve(2, nullptr); }),
                               CatchError([&] {
                                 double v;
                                 object->GetOffsetValue(nullptr, v);
                               })}) {
    EXPECT_EQ(e.className, "KROTopOpIntError");
    EXPECT_EQ(e.number, 13);
  }
}

// The zero offset of the box's edge x = 10, y = 20: its rep holds the
// input curve, Final, and the parameters the curve's edges use run from
// (10,20,0) to (10,20,30); an edge added twice counts once; the object
// goes and leaves the input curve in the factory.
TEST(InitialEdgeCurve, ZeroOffsetKeepsTheInputCurve) {
  kro_fixtures::ThickRun run(kro_fixtures::Box);
  KROSurface* a = run.FaceAt(0, 10)->GetSurface();
  KROSurface* b = run.FaceAt(1, 20)->GetSurface();
  std::vector<KROEdge*> edges;
  for (KROCell* e : kro_fixtures::CellsOf(run.body, 1)) edges.push_back(static_cast<KROEdge*>(e));
  KROEdge* edge = nullptr;
  for (KROEdge* e : edges) {
    KROMathBox box;
    e->GetBoundingBox(box);
    if (box.GetMin(0) > 10 - 1e-9 && box.GetMin(1) > 20 - 1e-9) edge = e;
  }
  ASSERT_NE(edge, nullptr);
  KROEdgeCurve* curve = edge->GetCurve();
  KROhkInitEdgCrv* object = new KROhkInitEdgCrv(&run.context, curve);
  object->AddOffset(0, a, b, 1, 1, edge, 0);
  object->AddOffset(0, b, a, 1, 1, edge, 0);
  ASSERT_EQ(object->GetNbOffsets(), 1);
  KROhkEdgCrvRep* rep = object->GetOffsetEdgeCurve(0, a);
  ASSERT_NE(rep, nullptr);
  EXPECT_EQ(rep->GetStatus(), KROhkEdgCrvRep::Final);
  EXPECT_EQ(object->FindOffsetEdgeCurve(0, b), curve);
  EXPECT_EQ(KROhkEdgCrvRep::FindOrCreate(&run.context, curve), rep);
  EXPECT_EQ(object->DeletesEdgeCurve(), 0);
  EXPECT_EQ(object->GetEdges(false), std::vector<KROEdge*>{edge});
  EXPECT_NE(kro_fixtures::DumpOf(*object).find("offset #0 : valeur=0 ,edgCrv.off.=" +
                                              std::to_string(curve->GetPersistentTag()) + " ,status=Final      ecrvrep:"),
            std::string::npos);
  EXPECT_NE(kro_fixtures::DumpOf(*rep).find("Statut = Final     "), std::string::npos);

  KROCrvLimits used;
  rep->GetUsedLimits(used);
  ASSERT_FALSE(used.IsEmpty());
  const KROMathPoint low = curve->EvalPoint(used.GetLow()), high = curve->EvalPoint(used.GetHigh());
  const KROMathPoint bottom(10, 20, 0), top(10, 20, 30);
  EXPECT_LT(std::fmin(std::fmax(low.DistanceTo(bottom), high.DistanceTo(top)),
                      std::fmax(low.DistanceTo(top), high.DistanceTo(bottom))),
            1e-9);

  // A second edge on the record, of operation code 1.
  KROEdge* other = edges.front() == edge ? edges.back() : edges.front();
  object->AddOffset(0, a, b, 1, 1, other, 1);
  EXPECT_EQ(object->GetEdges(false), (std::vector<KROEdge*>{edge, other}));
  EXPECT_EQ(object->GetEdges(true), std::vector<KROEdge*>{edge});

  EXPECT_EQ(rep->IsOnSkinBorder(), 0);
  rep->SetAbsorbed(object);
  EXPECT_EQ(rep->GetStatus(), KROhkEdgCrvRep::Absorbed);
  EXPECT_EQ(rep->GetAbsorber(), object);
  EXPECT_NE(kro_fixtures::DumpOf(*rep).find("Absorbed  "), std::string::npos);

  delete object;
  EXPECT_EQ(run.context.IsValidObject(curve), 1);
  EXPECT_EQ(KROhkInitEdgCrv::Find(&run.context, curve), nullptr);
}

// Cylinder r = 5, h = 10 by +1: each seam line between the lateral halves
// has an initial edge-curve object whose record is +-1 on the lateral
// surface (the face's side), Waiting; the edge-curve offset computed on the
// offset lateral surface becomes its final curve, and reports each point
// (x, 0, z) of the seam at (6x/5, 0, z); the rep owns the operator, and a
// second one is refused.
TEST(EdgeCurveRep, CylinderSeamOffsetOnTheOffsetLateralSurface) {
  FactoryScope f;
  KROBody* cyl = kro_fixtures::Cylinder(f);
  OffsetRun run(cyl, [](KROFace*) { return 1.0; });
  KROhkUtilAttrib::TouchAllInputCells(&run.context);
  KROhkUtilAttrib::PropagateTouchFlagsToEdges(&run.context, cyl);
  KROhkUtilOffset::CreateInitEdgCrvObjects(&run.context, cyl->GetDomain(1));
  run.SizeRepsToFaces();
  run.driver.GetOffSur()->CreateAllOffsetSurfaces();
  ASSERT_EQ(run.driver.GetOffsetFailure(), 0);
  int seams = 0;
  for (KROCell* cell : kro_fixtures::CellsOf(cyl, 1)) {
    KROEdge* edge = static_cast<KROEdge*>(cell);
    KROhkInitEdgCrv* object = KROhkInitEdgCrv::Find(&run.context, edge);
    if (!object) continue;
    ++seams;
    KROListPtrKROCell faces;
    edge->GetBnddFaces(cyl, faces);
    KROFace* face = static_cast<KROFace*>(faces[1]);
    KROSurface* lateral = face->GetSurface();
    double value = 0;
    ASSERT_TRUE(object->GetOffsetValue(lateral, value));
    EXPECT_DOUBLE_EQ(value, SignedValue(run.context, face));
    KROhkEdgCrvRep* rep = object->GetOffsetEdgeCurve(value, lateral);
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(rep->GetStatus(), KROhkEdgCrvRep::Waiting);
    EXPECT_EQ(object->FindOffsetEdgeCurve(value, lateral), nullptr);

    KROEdgeCurve* curve = edge->GetCurve();
    KROEdgeCurveOffset* op = CreateEdgeCurveOffset(f, curve, run.OffsetOf(face), nullptr, 0);
    KROEdgeCurve* image = op->GetEdgeCurve();
    rep->SetFinalECrv(image);
    rep->SetOffsetOperator(op);
    rep->SetOffsetOperator(op);
    EXPECT_EQ(rep->GetStatus(), KROhkEdgCrvRep::Final);
    EXPECT_EQ(rep->GetOffsetOperator(), op);
    EXPECT_EQ(object->FindOffsetEdgeCurve(value, lateral), image);
    EXPECT_EQ(KROhkEdgCrvRep::Find(&run.context, image), rep);
    EXPECT_EQ(KROhkEdgCrvRep::FindOrCreate(&run.context, image), rep);

    KROCrvParam start, end;
    ASSERT_TRUE(edge->GetVerticesParamsOnEdgeCurve(&start, &end));
    const KROCrvLimits range(start, end);
    double worst = 0;
    for (int i = 0; i <= 4; ++i) {
      const double t = range.GetParamAtRatio(i / 4.0).GetParam();
      const KROMathPoint p = curve->EvalPoint(t);
      worst = std::fmax(worst, image->EvalPoint(op->Report(t))
                                   .DistanceTo(KROMathPoint(p.GetCoord(0) * 6 / 5, p.GetCoord(1) * 6 / 5, p.GetCoord(2))));
    }
    EXPECT_LT(worst, 1e-9);
    // Not the input curve, and no edge rep on it yet: no parameter used.
    KROCrvLimits used;
    rep->GetUsedLimits(used);
    EXPECT_TRUE(used.IsEmpty());

    KROEdgeCurveOffset* second = CreateEdgeCurveOffset(f, curve, run.OffsetOf(face), nullptr, 0);
    CapturedStreams quiet;
    const CaughtError e = CatchError([&] { rep->SetOffsetOperator(second); });
    quiet.End();
    EXPECT_EQ(e.number, 13);
    EXPECT_EQ(rep->GetOffsetOperator(), op);
    second->Remove();
  }
  EXPECT_EQ(seams, 2);
}

}  // namespace
