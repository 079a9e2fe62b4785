// Faces that run more than a period round their surface (helical bands on
// a cylinder, a cone and a torus, in place and on a turned axis) written
// as one older face per period: the older faces' areas, integrated along
// their loops, add up to the band's closed form; their loops are sound
// (no gap, every cut used by two of them on one curve); two bands sharing
// a helix share its pieces; a band winding round both directions of a
// torus is cut into one older face per cell of both seam lines, and one
// lying over itself is refused with nothing left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <set>
#include <vector>

#include "KROBody.h"
#include "KROCone.h"
#include "KROCrvLimits.h"
#include "KROCylinder.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROMacroPoint.h"
#include "KROPointOnEdgeCurve.h"
#include "KROVertex.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROHybridFixtures.h"
#include "KROLegacyBridge.h"
#include "KROLegacyCreate.h"
#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KROLegacySolidBuild.h"
#include "KROLegacyTypes.h"
#include "KROOlderModelTest.h"
#include "KROLoop.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathPoint.h"
#include "KROMathPoint2D.h"
#include "KROMathVector2D.h"
#include "KROMathVector.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROPyxToZimTranslate.h"
#include "KROShell.h"
#include "KROSolidFixtures.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROTorus.h"
#include "KROZimViews.h"
#include "NOVRAModel.h"

namespace {

enum Kind { kCylinder, kCone, kTorus };

// Dimensions of the supports: cylinder radius 2; cone radius 3 at its
// origin, 1.2 between its generatrix and the plane normal to its axis;
// torus radii 5 and 1.5.
constexpr double kCylinderRadius = 2.0, kConeRadius = 3.0, kConeAngle = 1.2;
constexpr double kMajor = 5.0, kMinor = 1.5;

// A band: from u0 (in periods from the start of the maximal limits) over
// turns periods, rising by rise over them, w wide across; v0 its start
// across.
struct Band {
  const char* name;
  Kind kind;
  bool turned;
  double u0, turns, v0, rise, w;
  int faces;  // older faces expected
};

KROMathAxis Axis(bool turned) {
  if (!turned)
    return KROMathAxis(KROMathPoint(0, 0, 0), KROMathDirection(1, 0, 0), KROMathDirection(0, 1, 0),
                       KROMathDirection(0, 0, 1));
  const KROMathVector z(1, 2, 3), x(3, 0, -1);
  return KROMathAxis(KROMathPoint(7, -4, 2), KROMathDirection(x), KROMathDirection(z ^ x), KROMathDirection(z));
}

KROSurface* Support(KROGeoFactory* f, Kind kind, bool turned) {
  switch (kind) {
    case kCylinder:
      return f->CreateCylinder(Axis(turned), kCylinderRadius, 0.0, 20.0, 0.0, 2.0 * KROPI);
    case kCone:
      return f->CreateCone(Axis(turned), kConeRadius, kConeAngle, 0.0, 2.0 * KROPI, 0.0, 10.0);
    case kTorus:
      return f->CreateTorus(Axis(turned), kMajor, 0.0, 2.0 * KROPI, kMinor, 0.0, 2.0 * KROPI);
  }
  return nullptr;
}

// |Su x Sv| of the support at v (the same at every u): the cylinder's
// parameters are lengths; the cone's u is r0 times the angle, v the slant
// length; the torus's u is R times the major angle, v m times the minor.
double Density(Kind kind, double v) {
  switch (kind) {
    case kCylinder:
      return 1.0;
    case kCone:
      return 1.0 + v * std::cos(kConeAngle) / kConeRadius;
    case kTorus:
      return 1.0 + kMinor / kMajor * std::cos(v / kMinor);
  }
  return 0;
}

// The band's area in closed form: the density over {0 <= s <= U,
// v0 + k s <= v <= v0 + k s + w}, k = rise / U.
double BandArea(Kind kind, double U, double v0, double rise, double w) {
  const double k = rise / U;
  switch (kind) {
    case kCylinder:
      return U * w;
    case kCone: {
      const double c = std::cos(kConeAngle) / kConeRadius;
      return U * w + c * (w * v0 * U + w * k * U * U / 2 + w * w * U / 2);
    }
    case kTorus: {
      const double m = kMinor;
      return U * w + kMinor / kMajor * (m * m / k) *
                         (std::cos((v0 + w) / m) - std::cos((v0 + w + rise) / m) + std::cos((v0 + rise) / m) -
                          std::cos(v0 / m));
    }
  }
  return 0;
}

// The band's face in a body of one shell, on the surface given, bounded by
// four lines of its parameters (the two long ones helices).
KROFace* MakeBand(KROGeoFactory* f, KROBody* body, KROShell* shell, KROSurface* surface, const KROSurParam corners[4]) {
  KROFace* face = body->CreateFace();
  face->SetSurface(surface, 1);
  KROLoop* loop = body->CreateLoop(1);
  face->AddDomain(loop);
  KROVertex* v[4] = {nullptr, nullptr, nullptr, nullptr};
  for (int i = 0; i < 4; ++i) {
    KROPLine* side = f->CreatePLine(corners[i], corners[(i + 1) % 4], surface);
    KROEdge* e = hyb_test::PCurveEdge(f, body, side, v[i], v[(i + 1) % 4]);
    face->AddBoundingCell(e, 1, loop, side);
  }
  loop->Done();
  shell->AddCell(face, 1);
  return face;
}

class SplitFaces : public OlderModelTest {
 protected:
  SplitFaces() : OlderModelTest("split faces") {}
  // The face translated alone: one older skin (code 0) whose faces' areas
  // go to `areas` in the skin's order; no older curve used more than
  // twice, the skin valid, nothing newer left in the factory.
  void TranslateAlone(KROFace* face, Kind kind, std::vector<double>& areas) {
    const int objectsBefore = factory->GetNbObjects();
    KROListPtrKROBaseUnknown objects;
    objects.Append(face);
    int code = -1;
    KROListPtrKROBaseUnknown r = PyxToZimGeometryTranslate(factory, objects, 0, 0, zim, code);
    ASSERT_EQ(r.Size(), 1);
    ASSERT_NE(r[1], nullptr);
    EXPECT_EQ(code, 0);
    const int32_t skin = GetNOVRAJele(r[1]);
    model->EntityFromJele(skin)->MakeCurrent();
    std::vector<int32_t> perShell, faces, senses;
    int32_t err = 0;
    ASSERT_EQ(expfr2(model, skin, perShell, faces, senses, err), 0);
    std::multiset<int32_t> used;
    std::set<int32_t> curves;
    for (int32_t f : faces) {
      areas.push_back(Area(f, kind));
      for (int32_t loop : Links(f))
        for (int32_t use : Links(loop)) {
          int32_t c = 0, existing = 0;
          EXPECT_EQ(gscted(model, use, c, existing, err), 0);
          curves.insert(c);
          used.insert(c);
        }
    }
    for (int32_t c : curves) EXPECT_LE(used.count(c), 2u);
    int32_t gaps[5] = {0, 0, 0, 0, 0}, merges[5] = {0, 0, 0, 0, 0}, status = -1;
    ASSERT_EQ(valvom(model, skin, 1, gaps, merges, status, err), 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(gaps[4], 0);
    EXPECT_EQ(merges[4], 0);
    EXPECT_EQ(factory->GetNbObjects(), objectsBefore);
    r[1]->Release();
  }
  // The area of an older face: the density times du dv over its region,
  // its outer loop's less its holes', each the integral of u density(v) dv
  // round the loop (Green),
  // each use's older pcurve read through the older views, run the way the
  // loop goes (its end meeting the next one's start), by 5-point
  // Gauss-Legendre on 64 spans.
  double Area(int32_t face, Kind kind) {
    // The outer loop first, then the holes.
    const std::vector<int32_t> loops = Links(face);
    double area = 0;
    for (size_t l = 0; l < loops.size(); ++l) area += (l == 0 ? 1 : -1) * LoopArea(loops[l], kind);
    return area;
  }
  double LoopArea(int32_t loop, Kind kind) {
    const std::vector<int32_t> uses = Links(loop);
    const int32_t m = model->GetNumber();
    struct Run {
      KROHandle<KROPCurve> pcurve;
      double a, b;
    };
    std::vector<Run> runs;
    for (int32_t use : uses) {
      KROHandle<KROPCurve> pcurve(static_cast<KROPCurve*>(NOVRABindInterface(use, "KROPCurve", m)), 0);
      EXPECT_TRUE(pcurve.get());
      if (!pcurve.get()) return 0;
      KROCrvLimits limits;
      pcurve->GetLimits(limits);
      runs.push_back(Run{pcurve, limits.GetLowValue(), limits.GetHighValue()});
    }
    auto at = [](const Run& r, double t) {
      KROMathPoint2D uv;
      r.pcurve->EvaluateUV(t, &uv);
      return uv;
    };
    auto apart = [](const KROMathPoint2D& p, const KROMathPoint2D& q) {
      return std::hypot(p.GetX() - q.GetX(), p.GetY() - q.GetY());
    };
    // Each run turned to start where the one before ends.
    const size_t n = runs.size();
    if (n >= 2) {
      const KROMathPoint2D s1 = at(runs[1], runs[1].a), e1 = at(runs[1], runs[1].b);
      const KROMathPoint2D e0 = at(runs[0], runs[0].b), s0 = at(runs[0], runs[0].a);
      if (std::fmin(apart(s0, s1), apart(s0, e1)) < std::fmin(apart(e0, s1), apart(e0, e1)))
        std::swap(runs[0].a, runs[0].b);
      for (size_t i = 1; i < n; ++i) {
        const KROMathPoint2D end = at(runs[i - 1], runs[i - 1].b);
        if (apart(at(runs[i], runs[i].b), end) < apart(at(runs[i], runs[i].a), end)) std::swap(runs[i].a, runs[i].b);
        EXPECT_LT(apart(at(runs[i], runs[i].a), end), 1e-6);
      }
      EXPECT_LT(apart(at(runs[n - 1], runs[n - 1].b), at(runs[0], runs[0].a)), 1e-6);
    }
    const double x[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831, 0.9061798459386640};
    const double w[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                         0.2369268850561891};
    const int spans = 64;
    double sum = 0;
    for (const Run& r : runs) {
      const double h = (r.b - r.a) / spans;
      for (int i = 0; i < spans; ++i)
        for (int g = 0; g < 5; ++g) {
          const double t = r.a + h * (i + 0.5 + 0.5 * x[g]);
          KROMathPoint2D uv;
          KROMathVector2D d;
          r.pcurve->EvaluateUV(t, &uv, &d);
          sum += w[g] * uv.GetX() * Density(kind, uv.GetY()) * d.GetY() * h / 2;
        }
    }
    return std::fabs(sum);
  }
};

}  // namespace

// A band given by itself becomes one older skin of one older face per
// period it covers (from the seam line to the seam line: its end along a
// seam line written on the older surface's last one); the faces' areas add up to the band's; the skin is
// sound (its faces joined across the cuts, every cut's two uses on one
// curve); the older edges: each helix one per period, the two ends, one
// curve per cut.
TEST_F(SplitFaces, BandOfMoreThanATurnBecomesOneOlderFacePerPeriod) {
  const Band bands[] = {
      {"cylinder, 1.5 turns from the seam", kCylinder, false, 0.0, 1.5, 0.0, 4.5, 1.0, 2},
      {"cylinder, 2 turns from the seam to the seam", kCylinder, false, 0.0, 2.0, 0.0, 6.0, 1.0, 2},
      {"cylinder, 2.5 turns from 0.3, turned", kCylinder, true, 0.3, 2.5, 1.0, 7.5, 1.0, 3},
      {"cone, 1.25 turns from 0.5", kCone, false, 0.5, 1.25, 1.0, 3.0, 1.0, 2},
      {"torus, 1.5 turns round the axis from 0.2, turned", kTorus, true, 0.2, 1.5, 1.0, 1.8, 0.8, 2},
  };
  for (const Band& band : bands) {
    SCOPED_TRACE(band.name);
    KROSurface* surface = Support(factory, band.kind, band.turned);
    KROSurLimits max;
    surface->GetMaxLimits(max);
    const double p = surface->GetUPeriod(), s = max.GetLow().GetU() + band.u0 * p, U = band.turns * p;
    const KROSurParam corners[4] = {KROSurParam(s, band.v0), KROSurParam(s + U, band.v0 + band.rise),
                                    KROSurParam(s + U, band.v0 + band.rise + band.w),
                                    KROSurParam(s, band.v0 + band.w)};
    KROBody* body = factory->CreateBody();
    KROShell* shell = body->CreateShell(3);
    body->AddDomain(shell);
    KROFace* face = MakeBand(factory, body, shell, surface, corners);
    const int objectsBefore = factory->GetNbObjects();
    KROSurLimits own;
    surface->GetLimits(own);
    const int usesBefore = Live(KROLegacyEdgeUse);
    KROListPtrKROBaseUnknown objects;
    objects.Append(face);
    int code = -1;
    KROListPtrKROBaseUnknown r = PyxToZimGeometryTranslate(factory, objects, 0, 0, zim, code);
    ASSERT_EQ(r.Size(), 1);
    ASSERT_NE(r[1], nullptr);
    EXPECT_EQ(code, 0);
    const int32_t skin = GetNOVRAJele(r[1]);
    model->EntityFromJele(skin)->MakeCurrent();
    int32_t type = 0, subtype = 0, err = 0;
    ASSERT_EQ(lectyp(skin, type, subtype), 0);
    EXPECT_EQ(type, KROLegacySkin);
    std::vector<int32_t> perShell, faces, senses;
    ASSERT_EQ(expfr2(model, skin, perShell, faces, senses, err), 0);
    ASSERT_EQ(static_cast<int>(faces.size()), band.faces);
    double total = 0;
    std::set<int32_t> curves;
    int uses = 0;
    for (int32_t f : faces) {
      const double area = Area(f, band.kind);
      EXPECT_GT(area, 0);
      total += area;
      for (int32_t loop : Links(f))
        for (int32_t use : Links(loop)) {
          ++uses;
          int32_t curve = 0, existing = 0;
          EXPECT_EQ(gscted(model, use, curve, existing, err), 0);
          curves.insert(curve);
        }
    }
    const double expected = BandArea(band.kind, U, band.v0, band.rise, band.w);
    EXPECT_NEAR(total, expected, 1e-4 * expected);
    // Helices cut once per period, two ends, one curve per cut; each cut
    // used by the two faces beside it.
    EXPECT_EQ(static_cast<int>(curves.size()), 3 * band.faces + 1);
    EXPECT_EQ(uses, 4 * band.faces);
    EXPECT_EQ(Live(KROLegacyEdgeUse) - usesBefore, uses);
    int32_t gaps[5] = {0, 0, 0, 0, 0}, merges[5] = {0, 0, 0, 0, 0}, status = -1;
    ASSERT_EQ(valvom(model, skin, 1, gaps, merges, status, err), 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(gaps[4], 0);
    EXPECT_EQ(merges[4], 0);
    // No scratch geometry (the cuts' lines) left in the newer factory; the
    // surface keeps its limits and maximal limits.
    EXPECT_EQ(factory->GetNbObjects(), objectsBefore);
    KROSurLimits ownAfter, maxAfter;
    surface->GetLimits(ownAfter);
    surface->GetMaxLimits(maxAfter);
    EXPECT_TRUE(ownAfter.IsContaining(own, 0.0) && own.IsContaining(ownAfter, 0.0));
    EXPECT_TRUE(maxAfter.IsContaining(max, 0.0) && max.IsContaining(maxAfter, 0.0));
    r[1]->Release();
  }
  KROZimReleaseViews(model->GetNumber());
  ExpectSavesAndReadsBackToTheSameBytes(model);
}

// Two bands sharing the helix between them, a skin body in build mode 1:
// on one cylinder, or the upper band on a copy of the cylinder turned 0.4
// of a turn about its axis (its seam elsewhere). The shared helix is cut
// at the seam lines of both supports, the same points for both faces, each
// piece merged onto one curve (127 where the faces meet smoothly on one
// surface, 126 across two surfaces), the cuts too (127); one older solid
// holding one open lump of one older face per period of each band.
TEST_F(SplitFaces, BandsSharingAHelixShareItsPieces) {
  struct Row {
    const char* name;
    double turn;  // of the upper band's support, in periods
    int faces, curves, twice;
    std::set<int32_t> codes;  // of the curves used twice
  };
  const Row rows[] = {
      // Two helices of two pieces, the shared one of two, four ends, a cut
      // per band.
      {"one cylinder", 0.0, 4, 3 * 2 + 4 + 2, 2 + 2, {127}},
      // The shared helix cut at both seams (4 pieces); the lower band's
      // bottom helix at its own (2), the upper band's top helix at its own
      // (3); four ends; one cut in the lower band, two in the upper.
      {"the upper band on a turned copy", 0.4, 2 + 3, 4 + 2 + 3 + 4 + 1 + 2, 4 + 1 + 2, {126, 127}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    KROSurface* surface = Support(factory, kCylinder, false);
    KROSurLimits max;
    surface->GetMaxLimits(max);
    const double p = surface->GetUPeriod(), s = max.GetLow().GetU() + 0.25 * p, U = 1.5 * p;
    // The turned copy: its first direction turned by the row's share of a
    // turn about the axis, so that its u is the first's less turn x p.
    const double angle = 2.0 * KROPI * row.turn, back = row.turn * p;
    KROSurface* other =
        row.turn == 0.0
            ? surface
            : factory->CreateCylinder(KROMathAxis(KROMathPoint(0, 0, 0), KROMathDirection(std::cos(angle), std::sin(angle), 0),
                                                  KROMathDirection(-std::sin(angle), std::cos(angle), 0),
                                                  KROMathDirection(0, 0, 1)),
                                      kCylinderRadius, 0.0, 20.0, 0.0, 2.0 * KROPI);
    KROBody* body = factory->CreateBody();
    KROShell* shell = body->CreateShell(3);
    body->AddDomain(shell);
    // The shared helix from a = (s, 1) to b = (s + U, 7): one pcurve on
    // each band's support.
    KROCurve* pcurves[2] = {factory->CreatePLine(KROSurParam(s, 1.0), KROSurParam(s + U, 7.0), surface),
                            factory->CreatePLine(KROSurParam(s - back, 1.0), KROSurParam(s + U - back, 7.0), other)};
    KROEdgeCurve* curve = factory->CreateMergedCurve(2, pcurves, nullptr, 0.0);
    KROEdge* helix = body->CreateEdge();
    helix->SetCurve(curve, 1);
    KROVertex* a = body->CreateVertex();
    KROVertex* b = body->CreateVertex();
    a->SetPoint(factory->CreateMacroPoint());
    b->SetPoint(factory->CreateMacroPoint());
    KROPointOnEdgeCurve* at[2] = {factory->CreatePointOnEdgeCurve(curve, curve->GetStartParam(), curve),
                                  factory->CreatePointOnEdgeCurve(curve, curve->GetEndParam(), curve)};
    static_cast<KROMacroPoint*>(a->GetPoint())->AddPoint(at[0]);
    static_cast<KROMacroPoint*>(b->GetPoint())->AddPoint(at[1]);
    helix->AddBoundingCell(a, 1, nullptr, at[0]);
    helix->AddBoundingCell(b, -1, nullptr, at[1]);
    // Each band's loop counterclockwise in its parameters: the lower one
    // runs the helix from b to a, the upper one from a to b.
    auto band = [&](KROSurface* support, const KROSurParam corners[4], KROVertex* first, KROVertex* second,
                    int helixAt, int side, KROCurve* own) {
      KROFace* face = body->CreateFace();
      face->SetSurface(support, 1);
      KROLoop* loop = body->CreateLoop(1);
      face->AddDomain(loop);
      KROVertex* v[4] = {nullptr, nullptr, nullptr, nullptr};
      v[helixAt] = first;
      v[(helixAt + 1) % 4] = second;
      for (int i = 0; i < 4; ++i) {
        if (i == helixAt) {
          face->AddBoundingCell(helix, static_cast<int16_t>(side), loop, own);
          continue;
        }
        KROPLine* line = factory->CreatePLine(corners[i], corners[(i + 1) % 4], support);
        face->AddBoundingCell(hyb_test::PCurveEdge(factory, body, line, v[i], v[(i + 1) % 4]), 1, loop, line);
      }
      loop->Done();
      shell->AddCell(face, 1);
    };
    const KROSurParam lower[4] = {KROSurParam(s, 0.0), KROSurParam(s + U, 6.0), KROSurParam(s + U, 7.0),
                                  KROSurParam(s, 1.0)};
    const KROSurParam upper[4] = {KROSurParam(s - back, 1.0), KROSurParam(s + U - back, 7.0),
                                  KROSurParam(s + U - back, 8.5), KROSurParam(s - back, 2.5)};
    band(surface, lower, b, a, 2, -1, pcurves[0]);
    band(other, upper, a, b, 0, 1, pcurves[1]);
    KROListPtrKROBaseUnknown objects;
    objects.Append(body);
    int code = -1;
    KROListPtrKROBaseUnknown r = PyxToZimGeometryTranslate(factory, objects, 1, 1, zim, code);
    ASSERT_EQ(r.Size(), 1);
    ASSERT_NE(r[1], nullptr);
    EXPECT_EQ(code, 0);
    const int32_t solid = GetNOVRAJele(r[1]);
    model->EntityFromJele(solid)->MakeCurrent();
    int32_t previous = 0, lump = 0, err = 0;
    ASSERT_EQ(lecchn(KROLegacyChainMembers, solid, previous, lump), 0);
    std::vector<int32_t> faces = Links(lump);
    EXPECT_EQ(static_cast<int>(faces.size()), row.faces);
    std::set<int32_t> curves;
    std::multiset<int32_t> used;
    std::set<int32_t> codes;
    for (int32_t f : faces)
      for (int32_t loop : Links(f))
        for (int32_t use : Links(loop)) {
          int32_t c = 0, existing = 0;
          EXPECT_EQ(gscted(model, use, c, existing, err), 0);
          curves.insert(c);
          used.insert(c);
        }
    int twice = 0;
    for (int32_t c : curves) {
      EXPECT_LE(used.count(c), 2u);
      if (used.count(c) != 2) continue;
      ++twice;
      int32_t edgeCode = 0;
      EXPECT_EQ(KROLegacyEdgeCode(model, c, edgeCode, err), 0);
      codes.insert(edgeCode);
    }
    EXPECT_EQ(static_cast<int>(curves.size()), row.curves);
    EXPECT_EQ(twice, row.twice);
    EXPECT_EQ(codes, row.codes);
    int32_t gaps[5] = {0, 0, 0, 0, 0}, merges[5] = {0, 0, 0, 0, 0}, status = -1;
    ASSERT_EQ(valvom(model, solid, 1, gaps, merges, status, err), 0);
    EXPECT_EQ(gaps[4], 0);
    EXPECT_EQ(merges[4], 0);
    r[1]->Release();
  }
}

// A band winding round both directions of a torus becomes one older face
// per cell (a period in u by a period in v) it covers, cut along the seam
// lines of both directions: where a grid corner lies inside the band the
// cuts along its two seam lines meet there, four older faces round it. The
// faces' areas add up to the band's closed form; the skin is sound, every
// cut used by the two faces beside it on one curve; the model saves to the
// same bytes. In place, turned and run the other way round (its loop
// clockwise, the face against the surface's normal).
TEST_F(SplitFaces, BandWindingBothWaysRoundATorusBecomesOneOlderFacePerCell) {
  struct Row {
    const char* name;
    bool turned;
    int way;  // round the axis: 1, or -1 against the surface's normal
    double u0, v0, turns, risen, w;  // u0 and turns in u periods, risen in v periods, v0 and w lengths
    int faces;                       // older faces, one per cell (the cells round a corner inside the band)
  };
  // The band's lower helix passes below the grid corner (1, 1) (the other
  // way round, (0, 1)) by half its width. 1.5 turns by 1.25: no copy of the
  // band moved by whole periods meets it (the nearest, by one period each
  // way, lies a sixth of a v period off, more than its width).
  KROSurface* probe = Support(factory, kTorus, false);
  const double pv = probe->GetVPeriod(), slope = 1.25 / 1.5;
  const Row rows[] = {
      {"1.5 turns round the axis by 1.25 round the tube, a corner inside", false, 1, 0.1,
       (1 - 0.9 * slope) * pv - 0.25, 1.5, 1.25, 0.5, 4},
      {"the same turned, the other way round, a corner inside", true, -1, 0.1, (1 - 0.1 * slope) * pv - 0.25, 1.5,
       1.25, 0.5, 6},
      {"1.25 turns round the axis by 2.25 round the tube", false, 1, 0.3, 2.0, 1.25, 2.25, 0.5, 4},
  };
  double point = 0, curve = 0, t3 = 0, t4 = 0, t5 = 0;
  int32_t err = 0;
  ASSERT_EQ(girtol(model, point, curve, t3, t4, t5, err), 0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    KROSurface* torus = Support(factory, kTorus, row.turned);
    KROSurLimits max;
    torus->GetMaxLimits(max);
    const double pu = torus->GetUPeriod(), U = row.turns * pu, rise = row.risen * pv;
    const double su = max.GetLow().GetU() + row.u0 * pu, sv = max.GetLow().GetV() + row.v0;
    const KROSurParam corners[4] = {KROSurParam(su, sv), KROSurParam(su + row.way * U, sv + rise),
                                    KROSurParam(su + row.way * U, sv + rise + row.w), KROSurParam(su, sv + row.w)};
    KROBody* body = factory->CreateBody();
    KROShell* shell = body->CreateShell(3);
    body->AddDomain(shell);
    KROFace* face = MakeBand(factory, body, shell, torus, corners);
    if (row.way < 0) face->SetSurface(torus, -1);
    std::vector<double> areas;
    TranslateAlone(face, kTorus, areas);
    if (HasFatalFailure()) return;
    EXPECT_EQ(static_cast<int>(areas.size()), row.faces);
    double total = 0;
    for (double area : areas) {
      EXPECT_GT(area, 0);
      total += area;
    }
    const double expected = BandArea(kTorus, U, sv, rise, row.w);
    EXPECT_NEAR(total, expected, expected * curve);
  }
  KROZimReleaseViews(model->GetNumber());
  ExpectSavesAndReadsBackToTheSameBytes(model);
}

namespace {

// A polygon of the torus's parameters (straight sides) clipped to the
// rectangle [u0, u1] x [v0, v1] (one side at a time).
std::vector<KROMathPoint2D> Clip(std::vector<KROMathPoint2D> polygon, double u0, double u1, double v0, double v1) {
  for (int side = 0; side < 4; ++side) {
    auto inside = [&](const KROMathPoint2D& p) {
      switch (side) {
        case 0: return p.GetX() >= u0;
        case 1: return p.GetX() <= u1;
        case 2: return p.GetY() >= v0;
        default: return p.GetY() <= v1;
      }
    };
    auto meet = [&](const KROMathPoint2D& p, const KROMathPoint2D& q) {
      const double at = side < 2 ? (side == 0 ? u0 : u1) : (side == 2 ? v0 : v1);
      const double t = side < 2 ? (at - p.GetX()) / (q.GetX() - p.GetX()) : (at - p.GetY()) / (q.GetY() - p.GetY());
      return KROMathPoint2D(p.GetX() + t * (q.GetX() - p.GetX()), p.GetY() + t * (q.GetY() - p.GetY()));
    };
    std::vector<KROMathPoint2D> kept;
    for (size_t i = 0; i < polygon.size(); ++i) {
      const KROMathPoint2D &p = polygon[i], &q = polygon[(i + 1) % polygon.size()];
      if (inside(p)) kept.push_back(p);
      if (inside(p) != inside(q)) kept.push_back(meet(p, q));
    }
    polygon = kept;
  }
  return polygon;
}

// The torus's area over a polygon of its parameters, in closed form: by
// Green, the sum over its sides of the integral of u density(v) dv, u
// linear in v along each side (signed: positive counterclockwise).
double TorusPolygonArea(const std::vector<KROMathPoint2D>& polygon) {
  const double m = kMinor, c = kMinor / kMajor;
  double sum = 0;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const KROMathPoint2D &p = polygon[i], &q = polygon[(i + 1) % polygon.size()];
    const double v1 = p.GetY(), v2 = q.GetY();
    if (v1 == v2) continue;
    const double beta = (q.GetX() - p.GetX()) / (v2 - v1), alpha = p.GetX() - beta * v1;
    auto primitive = [&](double v) {
      return alpha * v + beta * v * v / 2 +
             c * (alpha * m * std::sin(v / m) + beta * (m * v * std::sin(v / m) + m * m * std::cos(v / m)));
    };
    sum += primitive(v2) - primitive(v1);
  }
  return sum;
}

}  // namespace

// Bands on a torus winding round both directions that start on a seam line
// (their end along a u seam line, along a v seam line, from a grid corner,
// along a u seam line across a grid corner, from a seam line to the one
// two turns on) or whose loop passes
// through a grid corner (their lower or upper helix), in place and turned,
// either way round: one older face per cell (a period of u by a period of
// v) the band covers, each face's area that of the band clipped to its
// cell in closed form (the band's straight sides in the parameters, the
// torus's area density integrated round them), the skin sound, the model
// saving to the same bytes. A piece along a seam line is written once, as
// the border of the cell on the face's side; a loop through a grid corner
// meets the cuts along both seam lines there.
TEST_F(SplitFaces, BandsOnSeamLinesAndThroughGridCornersRoundATorusBecomeOneOlderFacePerCell) {
  KROSurface* probe = Support(factory, kTorus, false);
  const double pu = probe->GetUPeriod(), pv = probe->GetVPeriod(), slope = 1.25 / 1.5;
  struct Row {
    const char* name;
    bool turned;
    // The corners, in periods of u and v from the start of the maximal
    // limits; clockwise, the face goes against the surface's normal.
    double corners[4][2];
  };
  const double w = 0.5 / pv, wu = 0.5 / pu;  // the bands' widths, in periods
  const Row rows[] = {
      {"from a u seam line", false, {{0, 0.3}, {1.5, 1.55}, {1.5, 1.55 + w}, {0, 0.3 + w}}},
      {"from a u seam line, turned, the other way round", true, {{1, 0.3}, {-0.5, 1.55}, {-0.5, 1.55 + w}, {1, 0.3 + w}}},
      {"from a v seam line", false, {{0.2, 0}, {0.2 + wu, 0}, {1.45 + wu, 1.5}, {1.45, 1.5}}},
      {"from a v seam line, turned", true, {{0.2, 1}, {0.2 + wu, 1}, {1.45 + wu, 2.5}, {1.45, 2.5}}},
      {"from a grid corner", false, {{0, 0}, {1.5, 1.25}, {1.5, 1.25 + w}, {0, w}}},
      {"from a u seam line across a grid corner", false,
       {{0, -w / 2}, {1.5, 1.25 - w / 2}, {1.5, 1.25 + w / 2}, {0, w / 2}}},
      {"the same turned, the other way round", true,
       {{1, -w / 2}, {-0.5, 1.25 - w / 2}, {-0.5, 1.25 + w / 2}, {1, w / 2}}},
      {"from a u seam line to the one two turns on", true, {{0, 0.2}, {2, 1.5}, {2, 1.5 + w}, {0, 0.2 + w}}},
      {"the lower helix through a grid corner", false,
       {{0.1, 1 - 0.9 * slope}, {1.6, 2 - 0.9 * slope + 0.25}, {1.6, 2.25 - 0.9 * slope + w}, {0.1, 1 - 0.9 * slope + w}}},
      {"the upper helix through a grid corner, turned, the other way round", true,
       {{0.1, 1 - 0.1 * slope - w}, {-1.4, 2.25 - 0.1 * slope - w}, {-1.4, 2.25 - 0.1 * slope}, {0.1, 1 - 0.1 * slope}}},
  };
  double point = 0, curve = 0, t3 = 0, t4 = 0, t5 = 0;
  int32_t err = 0;
  ASSERT_EQ(girtol(model, point, curve, t3, t4, t5, err), 0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    KROSurface* torus = Support(factory, kTorus, row.turned);
    KROSurLimits max;
    torus->GetMaxLimits(max);
    const double umin = max.GetLow().GetU(), vmin = max.GetLow().GetV();
    KROSurParam corners[4];
    std::vector<KROMathPoint2D> polygon;
    for (int i = 0; i < 4; ++i) {
      corners[i] = KROSurParam(umin + row.corners[i][0] * pu, vmin + row.corners[i][1] * pv);
      polygon.emplace_back(corners[i].GetU(), corners[i].GetV());
    }
    const double signedArea = TorusPolygonArea(polygon);
    // Each cell's share of the band.
    std::vector<double> cells;
    for (int i = -2; i < 3; ++i)
      for (int j = -1; j < 4; ++j) {
        const double share = std::fabs(TorusPolygonArea(
            Clip(polygon, umin + i * pu, umin + (i + 1) * pu, vmin + j * pv, vmin + (j + 1) * pv)));
        if (share > 1e-9 * std::fabs(signedArea)) cells.push_back(share);
      }
    std::sort(cells.begin(), cells.end());
    KROBody* body = factory->CreateBody();
    KROShell* shell = body->CreateShell(3);
    body->AddDomain(shell);
    KROFace* face = MakeBand(factory, body, shell, torus, corners);
    if (signedArea < 0) face->SetSurface(torus, -1);
    std::vector<double> areas;
    TranslateAlone(face, kTorus, areas);
    if (HasFatalFailure()) return;
    std::sort(areas.begin(), areas.end());
    ASSERT_EQ(areas.size(), cells.size());
    const double total = std::fabs(signedArea);
    for (size_t i = 0; i < areas.size(); ++i) EXPECT_NEAR(areas[i], cells[i], total * curve);
  }
  KROZimReleaseViews(model->GetNumber());
  ExpectSavesAndReadsBackToTheSameBytes(model);
}

// A band winding 1.5 turns round both directions of a torus, as many of
// each, lies over itself (moved a period each way, its helices run on
// themselves), its helices through grid corners or not; so does one 1.2
// of a period wide round the tube (moved a period round the tube, it
// overlaps itself by a fifth of a period): each is refused as a face
// that cannot be built (a null entry, code 5), no older face nor edge
// left; the band after it is translated.
TEST_F(SplitFaces, BandLyingOverItselfRoundATorusIsRefused) {
  struct Row {
    const char* name;
    double u0, v0, turns, risen, w;  // in periods (w in v periods)
  };
  const Row rows[] = {
      {"its helices through grid corners", 0.1, 0.1, 1.5, 1.5, 0.08},
      {"its helices off the grid corners", 0.1, 0.15, 1.5, 1.5, 0.08},
      {"wider than the gap to its copy", 0.1, 0.15, 1.5, 0.75, 1.2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const int facesBefore = Live(KROLegacyFace), usesBefore = Live(KROLegacyEdgeUse);
    KROSurface* torus = Support(factory, kTorus, false);
    KROSurLimits max;
    torus->GetMaxLimits(max);
    const double pu = torus->GetUPeriod(), pv = torus->GetVPeriod();
    const double su = max.GetLow().GetU() + row.u0 * pu, sv = max.GetLow().GetV() + row.v0 * pv;
    const double U = row.turns * pu, R = row.risen * pv, w = row.w * pv;
    KROBody* body = factory->CreateBody();
    KROShell* shell = body->CreateShell(3);
    body->AddDomain(shell);
    const KROSurParam both[4] = {KROSurParam(su, sv), KROSurParam(su + U, sv + R), KROSurParam(su + U, sv + R + w),
                                 KROSurParam(su, sv + w)};
    KROFace* refused = MakeBand(factory, body, shell, torus, both);
    KROSurface* cylinder = Support(factory, kCylinder, false);
    const double p = cylinder->GetUPeriod();
    const KROSurParam band[4] = {KROSurParam(0.2 * p, 0.0), KROSurParam(1.7 * p, 4.5), KROSurParam(1.7 * p, 5.5),
                                 KROSurParam(0.2 * p, 1.0)};
    KROBody* other = factory->CreateBody();
    KROShell* otherShell = other->CreateShell(3);
    other->AddDomain(otherShell);
    KROFace* kept = MakeBand(factory, other, otherShell, cylinder, band);
    KROListPtrKROBaseUnknown objects;
    objects.Append(refused);
    objects.Append(kept);
    int code = -1;
    KROListPtrKROBaseUnknown r = PyxToZimGeometryTranslate(factory, objects, 0, 0, zim, code);
    ASSERT_EQ(r.Size(), 2);
    EXPECT_EQ(r[1], nullptr);
    ASSERT_NE(r[2], nullptr);
    EXPECT_EQ(code, 5);
    // Only the kept band's two faces and eight edge uses.
    EXPECT_EQ(Live(KROLegacyFace) - facesBefore, 2);
    EXPECT_EQ(Live(KROLegacyEdgeUse) - usesBefore, 8);
    r[2]->Release();
  }
}


// A closed cylinder whose lateral face closes on a helical seam of one or
// two turns, in place and on an oblique axis, in build mode 1: one closed
// older solid, the lateral face cut into one older face per period it
// runs round (turns + 1), its seam into one piece per turn, one cut edge
// per seam line crossed, every edge used by two faces; the faces' areas
// (and, for one turn, the volume by the divergence theorem) within A t of
// the closed forms.
TEST_F(SplitFaces, CylinderWithAHelicalSeamBecomesOneClosedOlderSolid) {
  const double r = 2.0, h = 10.0;
  const KROMathVector oblique = KROMathVector(1, 1, 2) * (h / std::sqrt(6.0));
  struct Row {
    const char* name;
    int turns;
    KROMathPoint b, t;
    bool volume;  // measured (the divergence theorem over fitted faces takes seconds)
  };
  const Row rows[] = {
      {"one turn", 1, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, h), true},
      {"two turns, oblique axis", 2, KROMathPoint(1, 2, 3), KROMathPoint(1, 2, 3) + oblique, false},
  };
  double point = 0, curve = 0, t3 = 0, t4 = 0, t5 = 0;
  int32_t err = 0;
  ASSERT_EQ(girtol(model, point, curve, t3, t4, t5, err), 0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const kro_test::Solid cylinder = kro_test::BuildSeamedCylinder(factory, row.b, row.t, r, 1, row.turns);
    KROListPtrKROBaseUnknown objects;
    objects.Append(cylinder.body);
    int code = -1;
    KROListPtrKROBaseUnknown made = PyxToZimGeometryTranslate(factory, objects, 1, 1, zim, code);
    ASSERT_EQ(made.Size(), 1);
    ASSERT_NE(made[1], nullptr);
    EXPECT_EQ(code, 0);
    const int32_t solid = GetNOVRAJele(made[1]);
    model->EntityFromJele(solid)->MakeCurrent();
    int32_t previous = 0, lump = 0;
    ASSERT_EQ(lecchn(KROLegacyChainMembers, solid, previous, lump), 0);
    const std::vector<int32_t> faces = Links(lump);
    EXPECT_EQ(static_cast<int>(faces.size()), 2 + row.turns + 1);
    std::multiset<int32_t> used;
    std::set<int32_t> curves;
    double area = 0;
    for (int32_t f : faces) {
      area += Area(f, kCylinder);
      for (int32_t loop : Links(f))
        for (int32_t use : Links(loop)) {
          int32_t c = 0, existing = 0;
          EXPECT_EQ(gscted(model, use, c, existing, err), 0);
          curves.insert(c);
          used.insert(c);
        }
    }
    // Two arcs at each end, the seam in one piece per turn, one cut per
    // seam line crossed; each used twice.
    EXPECT_EQ(static_cast<int>(curves.size()), 4 + 2 * row.turns);
    for (int32_t c : curves) EXPECT_EQ(used.count(c), 2u);
    const double wet = 2 * KROPI * r * r + 2 * KROPI * r * h;
    EXPECT_NEAR(area, wet, wet * curve);
    if (row.volume) {
      double volume = 0, centre[3];
      ASSERT_EQ(ansvo(model, solid, volume, centre, err), 0);
      EXPECT_NEAR(volume, KROPI * r * r * h, wet * curve);
    }
    made[1]->Release();
  }
}

// A band of 1.5 turns on a cylinder, 2 wide, with square holes (clockwise
// loops): in its first turn; in its second turn, its pcurves given a
// period back (where the band's first turn does not reach: the hole is
// carried into the band); across the seam line between the turns (the
// hole cut there too, its halves in the two older faces' outer loops).
// The older faces' areas add up to the band's less the holes'.
TEST_F(SplitFaces, BandWithHolesKeepsThemInTheRightPeriod) {
  struct Row {
    const char* name;
    double u0, v0;   // the hole's corner, u in periods
    double back;     // periods the hole's pcurves are given back by
    int holesKept;   // holes that stay whole loops of an older face
  };
  const Row rows[] = {
      {"in the first turn", 0.3, 1.5, 0, 1},
      {"in the second turn, given a period back", 1.2, 4.2, 1, 1},
      {"across the seam line", 0.95, 3.5, 0, 0},
  };
  const double side = 0.1, height = 0.5;  // of the holes: side in periods
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    KROSurface* surface = Support(factory, kCylinder, false);
    KROSurLimits max;
    surface->GetMaxLimits(max);
    const double p = surface->GetUPeriod(), s = max.GetLow().GetU();
    const KROSurParam corners[4] = {KROSurParam(s, 0.0), KROSurParam(s + 1.5 * p, 4.5),
                                    KROSurParam(s + 1.5 * p, 6.5), KROSurParam(s, 2.0)};
    KROBody* body = factory->CreateBody();
    KROShell* shell = body->CreateShell(3);
    body->AddDomain(shell);
    KROFace* face = MakeBand(factory, body, shell, surface, corners);
    const double hu = s + (row.u0 - row.back) * p;
    const KROSurParam hole[4] = {KROSurParam(hu, row.v0), KROSurParam(hu, row.v0 + height),
                                 KROSurParam(hu + side * p, row.v0 + height), KROSurParam(hu + side * p, row.v0)};
    KROLoop* inner = body->CreateLoop(-1);
    face->AddDomain(inner);
    KROVertex* v[4] = {nullptr, nullptr, nullptr, nullptr};
    for (int i = 0; i < 4; ++i) {
      KROPLine* line = factory->CreatePLine(hole[i], hole[(i + 1) % 4], surface);
      face->AddBoundingCell(hyb_test::PCurveEdge(factory, body, line, v[i], v[(i + 1) % 4]), 1, inner, line);
    }
    inner->Done();
    KROListPtrKROBaseUnknown objects;
    objects.Append(face);
    int code = -1;
    KROListPtrKROBaseUnknown r = PyxToZimGeometryTranslate(factory, objects, 0, 0, zim, code);
    ASSERT_EQ(r.Size(), 1);
    ASSERT_NE(r[1], nullptr);
    EXPECT_EQ(code, 0);
    const int32_t skin = GetNOVRAJele(r[1]);
    model->EntityFromJele(skin)->MakeCurrent();
    int32_t err = 0;
    std::vector<int32_t> perShell, faces, senses;
    ASSERT_EQ(expfr2(model, skin, perShell, faces, senses, err), 0);
    ASSERT_EQ(faces.size(), 2u);
    double total = 0;
    int holes = 0;
    for (int32_t f : faces) {
      total += Area(f, kCylinder);
      holes += static_cast<int>(Links(f).size()) - 1;
    }
    EXPECT_EQ(holes, row.holesKept);
    const double expected = 1.5 * p * 2.0 - side * p * height;
    EXPECT_NEAR(total, expected, 1e-6 * expected);
    int32_t gaps[5] = {0, 0, 0, 0, 0}, merges[5] = {0, 0, 0, 0, 0}, status = -1;
    ASSERT_EQ(valvom(model, skin, 1, gaps, merges, status, err), 0);
    EXPECT_EQ(status, 0);
    r[1]->Release();
  }
}
