// Index checks of the bi-points' per-surface slots, the pole flag of
// accumulation points on surfaces without poles, and the limits of a
// homotopy on a surface closed in both directions.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROOffSurAtt.h"
#include "KROPrimitiveFixtures.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROhkAccuPt.h"
#include "KROhkBiPoint.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkSurfRep.h"
#include "KROhkTestPoints.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::CatchError;
using kro_fixtures::FactoryScope;
using kro_fixtures::ParamOf;

namespace {

KROBody* Torus(KROGeoFactory* f) { return kro_fixtures::MakeTorus(f, KROMathPoint(0, 0, 0), 10.0, 2.0); }
KROBody* Sphere(KROGeoFactory* f) { return kro_fixtures::MakeSphere(f, KROMathPoint(0, 0, 0), 10.0); }

// The surface of the body's first face, or of its first face not on a
// plane.
KROSurface* FirstSurface(KROBody* body, bool curved) {
  for (KROFace* face : kro_fixtures::FacesOf(body))
    if (!curved || !face->GetSurface()->IsATypeOf(KROTypePlane)) return face->GetSurface();
  return nullptr;
}

// Surface setters and getters of a bi-point take index 0 or 1 only, on a
// plain point and on one moved by a homotopy; in range they keep what they
// are given.
TEST(BiPointIndexes, PerSurfaceSlotsRefuseOtherIndexes) {
  kro_fixtures::ThickRun run(kro_fixtures::Box);
  KROSurface* s[2] = {run.FaceAt(0, 10.0)->GetSurface(), run.FaceAt(1, 20.0)->GetSurface()};
  const KROMathPoint at(10, 20, 15);
  const KROSurParam p[2] = {ParamOf(s[0], at), ParamOf(s[1], at)};
  const double targets[2] = {2.0, -2.0};
  const double done[2] = {0.5, 0.25};
  KROhkBiPoint* plain = new KROhkBiPoint(&run.context, s, p);
  KROhkBiPoint* moved = new KROhkHomSharpBiPoint(&run.context, nullptr, nullptr, s, p, targets, done);
  const KROSurLimits box(0, 5, 0, 5, s[0]);
  using Slot = std::function<void(KROhkBiPoint*, int)>;
  const struct {
    const char* name;
    Slot call;
  } slots[] = {
      {"SetSurface", [&](KROhkBiPoint* b, int i) { b->SetSurface(i, s[0], p[0], 0.0); }},
      {"GetDoneOffset", [](KROhkBiPoint* b, int i) { b->GetDoneOffset(i); }},
      {"GetTargetOffset", [](KROhkBiPoint* b, int i) { b->GetTargetOffset(i); }},
      {"GetLimits", [](KROhkBiPoint* b, int i) { b->GetLimits(i); }},
      {"SetLimits", [&](KROhkBiPoint* b, int i) { b->SetLimits(i, box); }},
  };
  CapturedStreams quiet;
  for (KROhkBiPoint* b : {plain, moved})
    for (const auto& slot : slots)
      for (int bad : {-1, 2, 3})
        EXPECT_EQ(CatchError([&] { slot.call(b, bad); }).key, "TopOpIntShell") << slot.name << " " << bad;
  quiet.End();

  // In range, on the moved point.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(moved->GetDoneOffset(i), done[i]);
    EXPECT_EQ(moved->GetTargetOffset(i), targets[i]);
    EXPECT_EQ(moved->GetLimits(i), nullptr);
  }
  moved->SetLimits(1, box);
  ASSERT_NE(moved->GetLimits(1), nullptr);
  EXPECT_EQ(moved->GetLimits(1)->GetUMax(), 5.0);
  EXPECT_EQ(moved->GetLimits(0), nullptr);
  moved->SetSurface(1, s[0], p[0], 0.75);
  EXPECT_EQ(moved->GetSurface(1), s[0]);
  EXPECT_EQ(moved->GetDoneOffset(1), 0.75);
  EXPECT_EQ(moved->GetSurface(0), s[0]);
  EXPECT_EQ(moved->GetDoneOffset(0), done[0]);
  // The plain point was given no offsets.
  EXPECT_EQ(plain->GetDoneOffset(0), 0.0);
  EXPECT_EQ(plain->GetDoneOffset(1), 0.0);
}

// The pole flag of an accumulation point is recomputed when it is placed:
// 0 everywhere on a plane, a cylinder and a torus (corners and seams of
// their limits included), 1 at a pole of the sphere and 0 once moved off.
TEST(AccuPtPoles, NoPoleOnPlanesCylindersAndTori) {
  const struct {
    const char* name;
    KROBody* (*make)(KROGeoFactory*);
    bool curved;  // planar faces passed over
  } cases[] = {
      {"plane", kro_fixtures::Box, false},
      {"cylinder", kro_fixtures::Cylinder, true},
      {"torus", Torus, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kro_fixtures::ThickRun run(c.make);
    KROSurface* s = FirstSurface(run.body, c.curved);
    ASSERT_NE(s, nullptr);
    KROOffSurAtt* att = new KROOffSurAtt(&run.context, s);
    KROhkSurfRep* rep = att->GetSurfRep(0.0, 1);
    KROhkAccuPt* q = new KROhkAccuPt(&run.context, rep, 0);
    KROSurLimits l;
    s->GetMaxLimits(l);
    if (l.GetUMax() - l.GetUMin() > 1e6) l = KROSurLimits(-50, 50, -50, 50, s);
    for (double a : {0.0, 0.25, 0.5, 1.0})
      for (double b : {0.0, 0.5, 1.0}) {
        const double u = l.GetUMin() + a * (l.GetUMax() - l.GetUMin());
        const double v = l.GetVMin() + b * (l.GetVMax() - l.GetVMin());
        q->SetSurParam(KROSurParam(u, v, s));
        EXPECT_EQ(q->IsAPole(), 0) << u << " " << v;
      }
  }
  kro_fixtures::ThickRun run(Sphere);
  KROSurface* s = kro_fixtures::FacesOf(run.body)[0]->GetSurface();
  KROhkAccuPt* q = new KROhkAccuPt(&run.context, (new KROOffSurAtt(&run.context, s))->GetSurfRep(0.0, 1), 0);
  KROSurLimits l;
  s->GetMaxLimits(l);
  for (double v : {l.GetVMin(), l.GetVMax()}) {
    q->SetSurParam(KROSurParam(0.5 * (l.GetUMin() + l.GetUMax()), v, s));
    EXPECT_EQ(q->IsAPole(), 1);
    q->SetSurParam(KROSurParam(0.5 * (l.GetUMin() + l.GetUMax()), 0.5 * v, s));
    EXPECT_EQ(q->IsAPole(), 0);
  }
}

// On the torus, closed in u and in v, the limits of a homotopy are the
// half periods on the point's side of both mid-values; at either
// mid-value, with no vertex to decide, the computation fails, whichever
// direction it is in.
TEST(ThickPointLimits, TorusClosedInBothDirections) {
  kro_fixtures::ThickRun run(Torus);
  KROSurface* s = kro_fixtures::FacesOf(run.body)[0]->GetSurface();
  KROOffSurAtt* att = new KROOffSurAtt(&run.context, s);
  ASSERT_EQ(att->IsClosed(0, 1), 1);
  ASSERT_EQ(att->IsClosed(1, 1), 1);
  KROSurLimits l;
  s->GetLimits(l);
  const double mu = 0.5 * (l.GetUMin() + l.GetUMax()), mv = 0.5 * (l.GetVMin() + l.GetVMax());
  const struct {
    const char* name;
    double u, v;
    int16_t ok;
    double u0, u1, v0, v1;
  } cases[] = {
      {"upper halves", mu + 1, mv + 1, 1, mu, l.GetUMax(), mv, l.GetVMax()},
      {"lower halves", mu - 1, mv - 1, 1, l.GetUMin(), mu, l.GetVMin(), mv},
      {"upper u, lower v", mu + 1, mv - 1, 1, mu, l.GetUMax(), l.GetVMin(), mv},
      {"at the u mid-value", mu, mv + 1, 0, 0, 0, 0, 0},
      {"at the v mid-value", mu + 1, mv, 0, 0, 0, 0, 0},
      {"at both", mu, mv, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kro_fixtures::StillPoint* p = new kro_fixtures::StillPoint(&run.context, 1);
    p->SetSurface(0, s, KROSurParam(c.u, c.v, s), 0.0);
    KROSurLimits out;
    EXPECT_EQ(p->GetHomotopyLimits(0, out, false), c.ok);
    if (!c.ok) {
      EXPECT_EQ(p->GetLimits(0), nullptr);
      continue;
    }
    EXPECT_NEAR(out.GetUMin(), c.u0, 1e-12);
    EXPECT_NEAR(out.GetUMax(), c.u1, 1e-12);
    EXPECT_NEAR(out.GetVMin(), c.v0, 1e-12);
    EXPECT_NEAR(out.GetVMax(), c.v1, 1e-12);
    ASSERT_NE(p->GetLimits(0), nullptr);
  }
}

}  // namespace
