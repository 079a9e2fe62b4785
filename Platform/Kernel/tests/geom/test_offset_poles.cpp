// Offsets of spheres, cones and tori where their bases are singular or
// where the offset nears the axis (poles, apex, inner equator), against the
// closed form.
#include <gtest/gtest.h>

#include <cmath>

#include "GeomTestUtil.h"
#include "KROCone.h"
#include "KROIsoCurve.h"
#include "KROOffsetSurface.h"
#include "KROPLine.h"
#include "KROSphere.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTorus.h"

namespace {

const double kPi = 3.14159265358979323846;

KROMathVector Dir(const KROMathDirection& d) { return KROMathVector(d); }

// Longitude and latitude (or the two angles) of a surface made over whole
// turns, in its own parameters, which run linearly with them.
struct AngleScale {
  explicit AngleScale(const KROSurface* s, double uSpan, double vSpan) {
    KROSurLimits l;
    s->GetLimits(l);
    u0 = l.GetUMin();
    v0 = l.GetVMin();
    ku = (l.GetUMax() - l.GetUMin()) / uSpan;
    kv = (l.GetVMax() - l.GetVMin()) / vSpan;
  }
  double u0, v0, ku, kv;
};

// The offset sphere's closed form in the frame a: centre + r (cos v cos u X + cos v sin u Y + sin v Z).
void SphereForm(const KROMathAxis& a, double r, double u, double v, KROMathPoint& p, KROMathVector& su,
                KROMathVector& sv, KROMathVector& radial) {
  const KROMathVector X = Dir(a.GetFirstDirection()), Y = Dir(a.GetSecondDirection()), Z = Dir(a.GetThirdDirection());
  radial = X * (std::cos(v) * std::cos(u)) + Y * (std::cos(v) * std::sin(u)) + Z * std::sin(v);
  p = a.GetOrigin() + radial * r;
  su = (X * (-std::cos(v) * std::sin(u)) + Y * (std::cos(v) * std::cos(u))) * r;
  sv = (X * (-std::sin(v) * std::cos(u)) + Y * (-std::sin(v) * std::sin(u)) + Z * std::cos(v)) * r;
}

TEST_F(GeomTest, OffsetSpheresAtAndNearTheirPoles) {
  const KROMathAxis frames[2] = {KROMathAxis(), TiltedAxis(KROMathPoint(1, -2, 3))};
  const double R = 4.0;
  struct Off {
    double first, second;  // second 0: a single offset
  };
  const Off offs[] = {{1.0, 0.0}, {4.0, 0.0}, {-1.0, 0.0}, {1.0, 2.0}, {-1.0, 3.0}, {2.0, -1.5}};
  const double eps[] = {0.0, 1e-12, 1e-9, 1e-6, 1e-3, 0.1};
  const double us[] = {0.0, 0.7, kPi, 4.0, 2 * kPi};
  for (const KROMathAxis& a : frames) {
    for (const Off& o : offs) {
      KROSphere* s = f->CreateSphere(a, R);
      KROSurface* off = f->CreateOffsetSurface(s, o.first);
      if (o.second != 0.0) off = f->CreateOffsetSurface(off, o.second);
      const double r = R + o.first + o.second;
      // The offset keeps its base's parameters: arc lengths on the base,
      // R times longitude and latitude (the poles at v = -R pi/2 and R pi/2,
      // not at the angles themselves).
      const AngleScale sc(off, 2 * kPi, kPi);
      const double ku = sc.ku, kv = sc.kv;
      EXPECT_NEAR(ku, R, 1e-12);
      EXPECT_NEAR(kv, R, 1e-12);
      EXPECT_NEAR(sc.v0, -R * kPi / 2, 1e-12);
      // The whole meridian as a pcurve: its ends are the poles, and each pole
      // projects onto it at its end.
      for (double u : us) {
        SCOPED_TRACE(::testing::Message() << "meridian u " << u);
        const double pu = sc.u0 + ku * u;
        KROPLine* meridian = f->CreatePLine(KROSurParam(pu, -R * kPi / 2), KROSurParam(pu, R * kPi / 2), off);
        const KROCrvParam ends[2] = {meridian->GetStartParam(), meridian->GetEndParam()};
        for (int i = 0; i < 2; ++i) {
          const KROMathPoint pole = a.GetOrigin() + Dir(a.GetThirdDirection()) * (i == 0 ? -r : r);
          EXPECT_TRUE(Near(meridian->EvalPoint(ends[i]), pole, 1e-12));
          KROCrvParam t;
          double cd = -1.0;
          ASSERT_EQ(meridian->GetParamOfPoint(pole, t, nullptr, &cd), 1);
          EXPECT_LT(cd, 1e-6);
          EXPECT_NEAR(t.GetParam(), ends[i].GetParam(), 1e-3 * std::fabs(ends[1].GetParam() - ends[0].GetParam()));
        }
      }
      for (double side : {-1.0, 1.0}) {
        for (double e : eps) {
          for (double u : us) {
            const double lat = side * (kPi / 2 - e);
            const double pu = sc.u0 + ku * u, pv = sc.v0 + kv * (lat + kPi / 2);
            SCOPED_TRACE(::testing::Message() << "d " << o.first << "+" << o.second << " lat " << lat << " u " << u);
            KROMathPoint p, pt;
            KROMathVector su, sv, suu, suv, svv, tsu, tsv, radial;
            off->Evaluate(pu, pv, &p, &su, &sv, &suu, &suv, &svv);
            SphereForm(a, r, u, lat, pt, tsu, tsv, radial);
            tsu = tsu / ku;
            tsv = tsv / kv;
            EXPECT_TRUE(Near(p, pt, 1e-12));
            EXPECT_TRUE(Near(su, tsu, 1e-9));
            EXPECT_TRUE(Near(sv, tsv, 1e-9));
            const KROMathVector X = Dir(a.GetFirstDirection()), Y = Dir(a.GetSecondDirection());
            const KROMathVector flat = X * std::cos(u) + Y * std::sin(u), turn = X * std::sin(u) - Y * std::cos(u);
            EXPECT_TRUE(Near(suu, flat * (-r * std::cos(lat) / (ku * ku)), 1e-9));
            EXPECT_TRUE(Near(suv, turn * (r * std::sin(lat) / (ku * kv)), 1e-9));
            EXPECT_TRUE(Near(svv, radial * (-r / (kv * kv)), 1e-9));
            KROMathDirection n;
            ASSERT_EQ(off->EvaluateNormal(pu, pv, n), 1);
            EXPECT_TRUE(Near(Dir(n), radial, 1e-6));
            // The point projected back onto the surface and onto its meridian.
            KROSurParam q;
            double dist = -1.0;
            ASSERT_EQ(off->GetParamOfPoint(pt, q, nullptr, &dist), 1);
            EXPECT_LT(dist, 1e-9);
            EXPECT_TRUE(Near(off->EvalPoint(q), pt, 1e-9));
            KROIsoCurve* iso = KROCreateIsoCurve(f, off, 1, KROSurParam(pu, pv));
            KROCrvParam t;
            double cd = -1.0;
            ASSERT_EQ(iso->GetParamOfPoint(pt, t, nullptr, &cd), 1);
            EXPECT_LT(cd, 1e-9);
            EXPECT_NEAR(t.GetParam(), pv, 1e-6 * kv);
            EXPECT_TRUE(Near(iso->EvalPoint(t), pt, 1e-9));
            // The pole itself onto the meridian.
            const KROMathPoint pole = a.GetOrigin() + Dir(a.GetThirdDirection()) * (side * r);
            ASSERT_EQ(iso->GetParamOfPoint(pole, t, nullptr, &cd), 1);
            EXPECT_LT(cd, 1e-6);
            EXPECT_NEAR(t.GetParam(), side * R * kPi / 2, 1e-3 * kv);
          }
        }
      }
    }
  }
}

}  // namespace

namespace {

// The outward radial direction and the axis of a frame at angle t.
KROMathVector Radial(const KROMathAxis& a, double t) {
  return Dir(a.GetFirstDirection()) * std::cos(t) + Dir(a.GetSecondDirection()) * std::sin(t);
}

TEST_F(GeomTest, OffsetConesAtTheirApex) {
  const KROMathAxis frames[2] = {KROMathAxis(), TiltedAxis(KROMathPoint(1, -2, 3))};
  const double r0 = 2.0, c = 1.0;  // generatrix at 1 rad from the plane normal to the axis
  const double apex = -r0 / std::cos(c);
  for (const KROMathAxis& a : frames) {
    for (double d : {0.5, 3.0}) {
      KROCone* cone = f->CreateCone(a, r0, c, 0.0, 2 * kPi, apex, 5.0);
      KROSurface* off = f->CreateOffsetSurface(cone, d);
      const KROMathVector Z = Dir(a.GetThirdDirection());
      const KROMathPoint top = a.GetOrigin() + Z * (apex * std::sin(c));
      // Which side the normal takes, read at a regular point.
      const double side = KROMathVector(cone->EvalNormal(KROSurParam(0.0, 2.0))) * Radial(a, 0.0) > 0 ? 1.0 : -1.0;
      KROSurLimits l;
      cone->GetLimits(l);
      const double ku = (l.GetUMax() - l.GetUMin()) / (2 * kPi);
      for (double e : {0.0, 1e-12, 1e-9, 1e-6, 1e-3}) {
        for (double t : {0.0, 0.7, kPi, 4.0, 2 * kPi}) {
          const double u = l.GetUMin() + ku * t, v = apex + e;
          SCOPED_TRACE(::testing::Message() << "d " << d << " e " << e << " t " << t);
          const KROMathVector n = (Radial(a, t) * std::sin(c) - Z * std::cos(c)) * side;
          const KROMathPoint truth =
              top + Radial(a, t) * (e * std::cos(c)) + Z * (e * std::sin(c)) + n * d;
          KROMathPoint p;
          off->Evaluate(u, v, &p);
          EXPECT_TRUE(Near(p, truth, 1e-9));
          KROMathDirection on;
          ASSERT_EQ(off->EvaluateNormal(u, v, on), 1);
          EXPECT_TRUE(Near(Dir(on), n, 1e-6));
          KROSurParam q;
          double dist = -1.0;
          ASSERT_EQ(off->GetParamOfPoint(truth, q, nullptr, &dist), 1);
          EXPECT_LT(dist, 1e-9);
        }
      }
    }
  }
}

TEST_F(GeomTest, OffsetToriOfSmallTubeAtTheirInnerEquator) {
  const KROMathAxis frames[2] = {KROMathAxis(), TiltedAxis(KROMathPoint(1, -2, 3))};
  struct Case {
    double major, minor, d;
  };
  const Case cases[] = {{10.0, 0.5, 1.0}, {10.0, 0.5, -0.4}, {3.0, 1.0, 1.5}, {3.0, 1.0, 1.99}, {3.0, 0.05, 1.9}};
  for (const KROMathAxis& a : frames) {
    for (const Case& k : cases) {
      KROTorus* torus = f->CreateTorus(a, k.major, 0.0, 2 * kPi, k.minor, 0.0, 2 * kPi);
      KROSurface* off = f->CreateOffsetSurface(torus, k.d);
      const AngleScale sc(torus, 2 * kPi, 2 * kPi);
      const KROMathVector Z = Dir(a.GetThirdDirection());
      const double side = KROMathVector(torus->EvalNormal(KROSurParam(sc.u0, sc.v0))) * Radial(a, 0.0) > 0 ? 1.0 : -1.0;
      const double rho = k.minor + side * k.d;
      for (double e : {0.0, 1e-9, 1e-6, 1e-3, 0.1}) {
        for (double t : {0.0, 0.7, kPi, 4.0}) {
          const double phi = kPi + e;
          SCOPED_TRACE(::testing::Message() << "torus " << k.major << " " << k.minor << " by " << k.d << " e " << e
                                            << " t " << t);
          const double u = sc.u0 + sc.ku * t, v = sc.v0 + sc.kv * phi;
          const KROMathPoint truth =
              a.GetOrigin() + Radial(a, t) * (k.major + rho * std::cos(phi)) + Z * (rho * std::sin(phi));
          KROMathPoint p;
          off->Evaluate(u, v, &p);
          EXPECT_TRUE(Near(p, truth, 1e-12));
          KROMathDirection n;
          ASSERT_EQ(off->EvaluateNormal(u, v, n), 1);
          EXPECT_TRUE(Near(Dir(n), (Radial(a, t) * std::cos(phi) + Z * std::sin(phi)) * side, 1e-9));
          KROSurParam q;
          double dist = -1.0;
          ASSERT_EQ(off->GetParamOfPoint(truth, q, nullptr, &dist), 1);
          EXPECT_LT(dist, 1e-9);
        }
      }
    }
  }
}

}  // namespace
