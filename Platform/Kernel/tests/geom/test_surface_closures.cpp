// The closures surfaces report themselves: their count, the seam iso and
// its direction, the seam as a PLine and the recognition of pcurves lying
// on a seam.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "GeomTestUtil.h"
#include "KROCone.h"
#include "KROCylinder.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROSphere.h"
#include "KROSurClosure.h"
#include "KROSurface.h"
#include "KROTorus.h"

namespace {

const double kPi = 3.14159265358979323846;

struct ClosureCase {
  std::string name;
  std::function<KROSurface*(KROGeoFactory*)> make;
  std::vector<int> kinds;  // iso kind of each closure, in order
  std::vector<double> periods;
};

std::vector<ClosureCase> Cases() {
  const KROMathAxis z;
  return {
      {"plane", [](KROGeoFactory* f) { return f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1)); }, {}, {}},
      {"half_cylinder",
       [z](KROGeoFactory* f) { return f->CreateCylinder(z, 5.0, 0.0, 10.0, 0.0, kPi); },
       {1},
       {10.0 * kPi}},
      {"cone", [z](KROGeoFactory* f) { return f->CreateCone(z, 5.0, 1.0, 0.0, 2.0 * kPi, -3.0, 3.0); }, {1}, {10.0 * kPi}},
      {"sphere", [](KROGeoFactory* f) { return f->CreateSphere(KROMathPoint(1, 2, 3), 10.0); }, {1}, {20.0 * kPi}},
      {"torus",
       [z](KROGeoFactory* f) { return f->CreateTorus(z, 10.0, 0.0, 2.0 * kPi, 2.0, 0.0, 2.0 * kPi); },
       {1, 2},
       {20.0 * kPi, 4.0 * kPi}},
  };
}

class SurfaceClosures : public GeomTest, public ::testing::WithParamInterface<ClosureCase> {};

// Count, kinds and periods; the seam's two borders meet in 3D all along it,
// its 3D direction is the derivative along the seam, and its PLine runs on
// the seam over the whole maximal limits.
TEST_P(SurfaceClosures, SeamsCloseTheSurface) {
  const ClosureCase& c = GetParam();
  KROSurface* s = c.make(f);
  ASSERT_EQ(KROSurClosure::GetNbClosures(s), static_cast<int>(c.kinds.size()));
  for (int i = 0; i < KROSurClosure::GetNbClosures(s); ++i) {
    KROSurClosure cl = KROSurClosure::Get(s, i);
    EXPECT_EQ(cl.GetSurface(), s);
    EXPECT_EQ(cl.GetIsoKind(), c.kinds[i]);
    EXPECT_NEAR(cl.GetPeriod(), c.periods[i], 1e-9);
    KROSurLimits m;
    s->GetMaxLimits(m);
    double u0, u1, v0, v1;
    m.GetExtremities(u0, u1, v0, v1);
    EXPECT_DOUBLE_EQ(cl.GetSeamValue(), cl.GetIsoKind() == 1 ? u0 : v0);
    KROPLine* seam = cl.CreateSeamPLine();
    ASSERT_NE(seam, nullptr);
    EXPECT_EQ(seam->GetSurface(), s);
    int sense = 0;
    EXPECT_EQ(cl.IsCarriedBy(seam, &sense), 1);
    EXPECT_EQ(sense, 1);
    KROCrvLimits l;
    seam->GetLimits(l);
    for (double r : {0.0, 0.3, 0.7, 1.0}) {
      const double t = l.GetLowValue() + r * (l.GetHighValue() - l.GetLowValue());
      KROMathPoint2D uv;
      KROMathVector2D d;
      seam->EvaluateUV(t, &uv, &d);
      KROSurParam p(uv.GetX(), uv.GetY(), s);
      KROSurParam across = cl.GetIsoKind() == 1 ? KROSurParam(uv.GetX() + cl.GetPeriod(), uv.GetY(), s)
                                                : KROSurParam(uv.GetX(), uv.GetY() + cl.GetPeriod(), s);
      EXPECT_TRUE(Near(s->EvalPoint(p), s->EvalPoint(across), 1e-9));
      KROMathVector2D dir = cl.GetDirection();
      EXPECT_NEAR(d.GetX() * dir.GetX() + d.GetY() * dir.GetY(), 1.0, 1e-12);
      KROMathVector su, sv;
      s->Eval(p, nullptr, &su, &sv);
      EXPECT_TRUE(Near(cl.GetDirection3D(p), cl.GetIsoKind() == 1 ? sv : su));
    }
  }
  EXPECT_THROW(KROSurClosure::Get(s, KROSurClosure::GetNbClosures(s)), KROErrorThrow);
  EXPECT_THROW(KROSurClosure::Get(s, -1), KROErrorThrow);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SurfaceClosures, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ClosureCase>& i) { return i.param.name; });

// Pcurves of a cylinder r = 5: on the seam at either border (u = 0 or
// u = 10 pi), either way round; off it by a few resolutions, or on
// another surface, they are not carried.
TEST_F(GeomTest, SeamRecognisesPCurvesOnEitherBorder) {
  KROCylinder* c = f->CreateCylinder(KROMathAxis(), 5.0, 0.0, 10.0, 0.0, 2.0 * kPi);
  KROCylinder* other = f->CreateCylinder(KROMathAxis(), 5.0, 0.0, 10.0, 0.0, 2.0 * kPi);
  KROSurClosure cl = KROSurClosure::Get(c, 0);
  const double high = 10.0 * kPi;
  struct Line {
    double u0, v0, u1, v1;
    int carried, sense;
  };
  const Line lines[] = {
      {0.0, 0.0, 0.0, 10.0, 1, 1},          {high, 10.0, high, 0.0, 1, -1},
      {high, 2.0, high, 4.0, 1, 1},         {0.005, 0.0, 0.005, 10.0, 0, 0},
      {0.0, 0.0, 0.01, 10.0, 0, 0},         {0.0005, 0.0, 0.0005, 10.0, 1, 1},
  };
  for (const Line& l : lines) {
    KROPLine* p = f->CreatePLine(KROSurParam(l.u0, l.v0, c), KROSurParam(l.u1, l.v1, c), c);
    int sense = 7;
    EXPECT_EQ(cl.IsCarriedBy(p, &sense), l.carried) << l.u0 << " " << l.u1;
    EXPECT_EQ(sense, l.sense);
  }
  KROPLine* foreign = f->CreatePLine(KROSurParam(0.0, 0.0, other), KROSurParam(0.0, 10.0, other), other);
  EXPECT_EQ(cl.IsCarriedBy(foreign), 0);
  EXPECT_EQ(cl.IsCarriedBy(nullptr), 0);
  EXPECT_EQ(KROSurClosure::GetNbClosures(nullptr), 0);
  EXPECT_THROW(KROSurClosure::Get(nullptr, 0), KROErrorThrow);
}

}  // namespace
