// Newer skins written as older solids in build mode 1: an open skin of a
// square face and a cylinder's half band sharing an edge, in place and
// turned 30 degrees about (1, 2, 3)/sqrt 14 and moved by (7, -4, 2),
// becomes one older solid holding one open lump of type modifier 52 (its
// skin erased), its shared edge coded 126, the others 123, its faces'
// areas those of the closed forms read back through the older views; the
// model saved and read back to the same bytes; skins and points mixed
// refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <map>
#include <utility>
#include <memory>
#include <set>
#include <vector>

#include "KROBody.h"
#include "KROCrvLimits.h"
#include "KROCylinder.h"
#include "KRODowngradeErrors.h"
#include "KRODowngradeRoutines.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROLegacyBridge.h"
#include "KROLegacyCreate.h"
#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KROLegacySolidBuild.h"
#include "KROLegacyTypes.h"
#include "KROOlderModelTest.h"
#include "KROLoop.h"
#include "KROMacroPoint.h"
#include "KROMathAxis.h"
#include "KROMathPoint.h"
#include "KROMathPoint2D.h"
#include "KROMathVector.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPyxToZimTranslate.h"
#include "KROShell.h"
#include "KROSurface.h"
#include "KROVertex.h"
#include "KROVolume.h"
#include "KROZimBodyBuild.h"
#include "KROZimViews.h"
#include "NOVRAModel.h"

namespace {

const double kPi = std::acos(-1.0);
constexpr double kShare = 1.0e-6;

// In place, or turned 30 degrees about (1, 2, 3)/sqrt 14 and moved by
// (7, -4, 2).
struct Placement {
  bool turned;
  KROMathVector Dir(const KROMathVector& v) const {
    if (!turned) return v;
    const KROMathVector axis = KROMathVector(1, 2, 3) * (1.0 / std::sqrt(14.0));
    const double a = kPi / 6, cs = std::cos(a), sn = std::sin(a);
    return v * cs + (axis ^ v) * sn + axis * ((axis * v) * (1 - cs));
  }
  KROMathPoint Point(double x, double y, double z) const {
    return KROMathPoint(0, 0, 0) + Dir(KROMathVector(x, y, z)) +
           (turned ? KROMathVector(7, -4, 2) : KROMathVector(0, 0, 0));
  }
};

// An edge of one or more pcurves running the same way in space, from
// vertex a to vertex b (made here unless given).
KROEdge* MakeEdge(KROGeoFactory* f, KROBody* body, std::vector<KROCurve*> pcurves, KROVertex*& a, KROVertex*& b,
                  double tolerance = 0.0) {
  KROEdgeCurve* curve = f->CreateMergedCurve(static_cast<int>(pcurves.size()), pcurves.data(), nullptr, tolerance);
  KROEdge* e = body->CreateEdge();
  e->SetCurve(curve, 1);
  for (KROVertex** v : {&a, &b})
    if (!*v) {
      *v = body->CreateVertex();
      (*v)->SetPoint(f->CreateMacroPoint());
    }
  KROPointOnEdgeCurve* s = f->CreatePointOnEdgeCurve(curve, curve->GetStartParam(), curve);
  KROPointOnEdgeCurve* t = f->CreatePointOnEdgeCurve(curve, curve->GetEndParam(), curve);
  static_cast<KROMacroPoint*>(a->GetPoint())->AddPoint(s);
  static_cast<KROMacroPoint*>(b->GetPoint())->AddPoint(t);
  e->AddBoundingCell(a, 1, nullptr, s);
  e->AddBoundingCell(b, -1, nullptr, t);
  return e;
}

// An open skin: the square of side h in the plane y = 0 from x = r to
// x = r + h, z from 0 to h, and the half band of the cylinder of radius r
// about the z axis over angles 0 to pi, z from 0 to h, sharing the line
// x = r, y = 0; normals consistent (the band's out of the axis).
KROBody* SquareAndHalfBand(KROGeoFactory* f, const Placement& at, double r, double h) {
  const KROMathPoint p0 = at.Point(r, 0, 0), p1 = at.Point(r, 0, h), p2 = at.Point(r + h, 0, h),
                     p3 = at.Point(r + h, 0, 0);
  KROPlane* plane = f->CreatePlane(p0, p1, p3);  // normal (p1 - p0) x (p3 - p0): +y
  const KROMathAxis axis(at.Point(0, 0, 0), KROMathDirection(at.Dir(KROMathVector(1, 0, 0))),
                         KROMathDirection(at.Dir(KROMathVector(0, 1, 0))),
                         KROMathDirection(at.Dir(KROMathVector(0, 0, 1))));
  KROCylinder* band = f->CreateCylinder(axis, r, 0, h, 0, kPi);
  auto pline = [&](KROSurface* s, const KROMathPoint& a, const KROMathPoint& b) -> KROCurve* {
    KROSurParam u, v;
    s->GetParamOfPoint(a, u);
    s->GetParamOfPoint(b, v);
    return f->CreatePLine(u, v, s);
  };
  const KROMathPoint q0 = at.Point(-r, 0, 0), q1 = at.Point(-r, 0, h);
  KROBody* body = f->CreateBody();
  KROShell* shell = body->CreateShell(3);
  body->AddDomain(shell);
  KROVertex *v0 = nullptr, *v1 = nullptr, *v2 = nullptr, *v3 = nullptr, *w0 = nullptr, *w1 = nullptr;
  // The shared edge, p0 to p1 on both faces.
  KROCurve* sharedOnPlane = pline(plane, p0, p1);
  KROCurve* sharedOnBand = pline(band, p0, p1);
  KROEdge* shared = MakeEdge(f, body, {sharedOnPlane, sharedOnBand}, v0, v1);
  // The square, counterclockwise about +y: p0, p1, p2, p3.
  KROFace* square = body->CreateFace();
  square->SetSurface(plane, 1);
  KROLoop* loop = body->CreateLoop(1);
  square->AddDomain(loop);
  square->AddBoundingCell(shared, 1, loop, sharedOnPlane);
  const KROMathPoint corners[4] = {p0, p1, p2, p3};
  KROVertex** cv[4] = {&v0, &v1, &v2, &v3};
  for (int i = 1; i < 4; ++i) {
    KROCurve* side = pline(plane, corners[i], corners[(i + 1) % 4]);
    square->AddBoundingCell(MakeEdge(f, body, {side}, *cv[i], *cv[(i + 1) % 4]), 1, loop, side);
  }
  loop->Done();
  shell->AddCell(square, 1);
  // The band, counterclockwise about its outward normal: p1, p0, q0, q1.
  KROFace* half = body->CreateFace();
  half->SetSurface(band, 1);
  KROLoop* bandLoop = body->CreateLoop(1);
  half->AddDomain(bandLoop);
  half->AddBoundingCell(shared, -1, bandLoop, sharedOnBand);
  KROCurve* bottom = pline(band, p0, q0);
  half->AddBoundingCell(MakeEdge(f, body, {bottom}, v0, w0), 1, bandLoop, bottom);
  KROCurve* back = pline(band, q0, q1);
  half->AddBoundingCell(MakeEdge(f, body, {back}, w0, w1), 1, bandLoop, back);
  KROCurve* top = pline(band, q1, p1);
  half->AddBoundingCell(MakeEdge(f, body, {top}, w1, v1), 1, bandLoop, top);
  bandLoop->Done();
  shell->AddCell(half, 1);
  body->Completed(1, "SquareAndHalfBand");
  return body;
}

// Planar faces given as polygons (counterclockwise about their normals),
// each in the skin shell of its index, or all in the one shell of a lump's
// volume (normals out of it); sides joining the same two corners are one
// edge, its pcurves running the same way. With a shift, the first face's
// first side has its pcurve moved by it across the face, the edge curve
// made with ten times that tolerance.
KROBody* PlanarSkins(KROGeoFactory* f, const std::vector<std::vector<KROMathPoint>>& faces,
                     const std::vector<int>& shellOf, bool lump = false, double shift = 0) {
  KROBody* body = f->CreateBody();
  std::vector<KROShell*> shells;
  if (lump) {
    KRODomain* domain = body->CreateDomain(3, 3, 3);
    KROVolume* volume = body->CreateVolume();
    shells.push_back(body->CreateShell(1));
    domain->AddCell(volume, 1);
    body->AddDomain(domain);
    volume->AddDomain(shells.back());
  }
  for (int s : shellOf)
    while (!lump && static_cast<int>(shells.size()) <= s) {
      shells.push_back(body->CreateShell(3));
      body->AddDomain(shells.back());
    }
  std::vector<KROMathPoint> corners;
  auto corner = [&](const KROMathPoint& p) {
    for (size_t i = 0; i < corners.size(); ++i)
      if (corners[i].DistanceTo(p) < 1.0e-9) return static_cast<int>(i);
    corners.push_back(p);
    return static_cast<int>(corners.size() - 1);
  };
  std::vector<KROPlane*> planes;
  // Each side: its face, its corners, and the edge (lower corner first).
  struct Side {
    int face, a, b;
  };
  std::vector<Side> sides;
  for (size_t k = 0; k < faces.size(); ++k) {
    const auto& p = faces[k];
    planes.push_back(f->CreatePlane(p[0], p[1], p[p.size() - 1]));
    for (size_t i = 0; i < p.size(); ++i) sides.push_back({static_cast<int>(k), corner(p[i]), corner(p[(i + 1) % p.size()])});
  }
  std::vector<KROVertex*> vertices(corners.size(), nullptr);
  std::map<std::pair<int, int>, std::pair<KROEdge*, std::vector<KROCurve*>>> edges;
  std::map<std::pair<int, int>, std::vector<int>> users;
  for (size_t i = 0; i < sides.size(); ++i)
    users[{std::min(sides[i].a, sides[i].b), std::max(sides[i].a, sides[i].b)}].push_back(static_cast<int>(i));
  std::vector<KROCurve*> pcurveOf(sides.size(), nullptr);
  const KROMathVector across =
      faces[0].size() > 2 ? (faces[0].back() - faces[0][0]) * (shift / (faces[0].back() - faces[0][0]).Norm())
                          : KROMathVector(0, 0, 0);
  for (auto& u : users) {
    std::vector<KROCurve*> pcurves;
    double tolerance = 0;
    for (int i : u.second) {
      KROPlane* plane = planes[static_cast<size_t>(sides[static_cast<size_t>(i)].face)];
      const KROMathVector moved = i == 0 ? across : KROMathVector(0, 0, 0);
      if (i == 0 && shift > 0) tolerance = 10 * shift;
      KROSurParam a, b;
      plane->GetParamOfPoint(corners[static_cast<size_t>(u.first.first)] + moved, a);
      plane->GetParamOfPoint(corners[static_cast<size_t>(u.first.second)] + moved, b);
      pcurveOf[static_cast<size_t>(i)] = f->CreatePLine(a, b, plane);
      pcurves.push_back(pcurveOf[static_cast<size_t>(i)]);
    }
    KROEdge* e = MakeEdge(f, body, pcurves, vertices[static_cast<size_t>(u.first.first)],
                          vertices[static_cast<size_t>(u.first.second)], tolerance);
    edges[u.first] = {e, pcurves};
  }
  for (size_t k = 0; k < faces.size(); ++k) {
    KROFace* face = body->CreateFace();
    face->SetSurface(planes[k], 1);
    KROLoop* loop = body->CreateLoop(1);
    face->AddDomain(loop);
    for (size_t i = 0; i < sides.size(); ++i) {
      const Side& side = sides[i];
      if (side.face != static_cast<int>(k)) continue;
      KROEdge* e = edges[{std::min(side.a, side.b), std::max(side.a, side.b)}].first;
      face->AddBoundingCell(e, side.a < side.b ? 1 : -1, loop, pcurveOf[i]);
    }
    loop->Done();
    if (lump)
      shells[0]->AddCell(face, -1);  // the normal out of the matter
    else
      shells[static_cast<size_t>(shellOf[k])]->AddCell(face, 1);
  }
  body->Completed(1, "PlanarSkins");
  return body;
}

class SkinToSolid : public OlderModelTest {
 protected:
  SkinToSolid() : OlderModelTest("skin to solid") {}
  // The area of an older face whose region is its face uses' box in its
  // support's parameters (checked): |Su x Sv| integrated over the box by
  // 5-point Gauss-Legendre on 16 x 16 cells.
  double Area(int32_t face) {
    int32_t support = 0, kind = 0;
    const std::vector<int32_t> loops = Links(face);
    EXPECT_EQ(loops.size(), 1u);
    const std::vector<int32_t> uses = Links(loops[0]);
    EXPECT_EQ(recfon(uses[0], support, kind), 0);
    const int32_t m = model->GetNumber();
    KROHandle<KROSurface> surface(static_cast<KROSurface*>(NOVRABindInterface(support, "KROSurface", m)), 0);
    EXPECT_TRUE(surface.get());
    if (!surface.get()) return 0;
    double box[4] = {1e300, -1e300, 1e300, -1e300};
    std::vector<KROMathPoint2D> ends;
    for (int32_t use : uses) {
      KROHandle<KROPCurve> pcurve(static_cast<KROPCurve*>(NOVRABindInterface(use, "KROPCurve", m)), 0);
      EXPECT_TRUE(pcurve.get());
      if (!pcurve.get()) return 0;
      KROCrvLimits limits;
      pcurve->GetLimits(limits);
      for (double t : {limits.GetLowValue(), limits.GetHighValue()}) {
        KROMathPoint2D uv;
        pcurve->EvaluateUV(t, &uv);
        ends.push_back(uv);
        box[0] = std::min(box[0], uv.GetX());
        box[1] = std::max(box[1], uv.GetX());
        box[2] = std::min(box[2], uv.GetY());
        box[3] = std::max(box[3], uv.GetY());
      }
    }
    const double small = 1.0e-9 * (1 + box[1] - box[0] + box[3] - box[2]);
    for (const KROMathPoint2D& uv : ends) {  // every end at a corner of the box
      const bool atU = std::fabs(uv.GetX() - box[0]) < small || std::fabs(uv.GetX() - box[1]) < small;
      const bool atV = std::fabs(uv.GetY() - box[2]) < small || std::fabs(uv.GetY() - box[3]) < small;
      EXPECT_TRUE(atU && atV);
    }
    const double x[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831, 0.9061798459386640};
    const double w[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                         0.2369268850561891};
    const int n = 16;
    const double du = (box[1] - box[0]) / n, dv = (box[3] - box[2]) / n;
    double area = 0;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        for (int a = 0; a < 5; ++a)
          for (int b = 0; b < 5; ++b) {
            const KROSurParam p(box[0] + du * (i + 0.5 + 0.5 * x[a]), box[2] + dv * (j + 0.5 + 0.5 * x[b]));
            KROMathPoint point;
            KROMathVector su, sv;
            surface->Eval(p, &point, &su, &sv);
            area += w[a] * w[b] * (su ^ sv).Norm() * du * dv / 4;
          }
    return area;
  }
};

}  // namespace

TEST_F(SkinToSolid, SquareAndHalfBandBecomeOneOpenLumpInPlaceAndTurned) {
  const double r = 3, h = 4;
  // The older curve tolerance the fitting keeps.
  double pointTolerance = 0, curveTolerance = 0, t3 = 0, t4 = 0, t5 = 0;
  int32_t tolError = 0;
  ASSERT_EQ(girtol(model, pointTolerance, curveTolerance, t3, t4, t5, tolError), 0);
  // In place and turned, then turned again with the checks' traces on
  // (their lines thrown away): the same results.
  const Placement rounds[3] = {Placement{false}, Placement{true}, Placement{true}};
  for (int round = 0; round < 3; ++round) {
    const Placement at = rounds[round];
    const bool traced = round == 2;
    if (traced) {
      setenv("TestTopology", "3", 1);
      setenv("MassProperties", "1", 1);
      testing::internal::CaptureStdout();
    }
    SCOPED_TRACE(at.turned ? (traced ? "turned, traces on" : "turned") : "in place");
    KROBody* skin = SquareAndHalfBand(factory, at, r, h);
    ASSERT_NE(skin, nullptr);
    KROListPtrKROCell before;
    skin->GetAllCells(before);
    const int objectsBefore = factory->GetNbObjects();
    KROListPtrKROBaseUnknown objects;
    objects.Append(skin);
    int code = -1;
    KROListPtrKROBaseUnknown result = PyxToZimGeometryTranslate(factory, objects, 1, 1, zim, code);
    ASSERT_EQ(result.Size(), 1);
    ASSERT_NE(result[1], nullptr);
    EXPECT_EQ(code, 0);
    const int32_t solid = GetNOVRAJele(result[1]);
    model->EntityFromJele(solid)->MakeCurrent();
    int32_t type = 0, subtype = 0;
    ASSERT_EQ(lectyp(solid, type, subtype), 0);
    EXPECT_EQ(type, KROLegacySolidRoot);
    EXPECT_EQ(subtype, KROLegacySolidSubtype);
    // One member: an open lump of type modifier 52; no skin left.
    std::vector<int32_t> members;
    for (int32_t previous = 0, next = 0; members.size() < 10; previous = next) {
      if (lecchn(KROLegacyChainMembers, solid, previous, next) || next == solid) break;
      members.push_back(next);
    }
    ASSERT_EQ(members.size(), 1u);
    const int32_t lump = members[0];
    ASSERT_EQ(lectyp(lump, type, subtype), 0);
    EXPECT_EQ(type, KROLegacySolidRoot);
    EXPECT_EQ(subtype, KROLegacyLumpSubtype);
    int32_t modifier = 0;
    EXPECT_EQ(KROLegacyTypeModifier(lump, modifier), 0);
    EXPECT_EQ(modifier, KROZimSkinLumpModifier);
    EXPECT_EQ(Live(KROLegacySkin), 0);
    // Two faces, seven edges: the shared one coded 126, the others 123.
    const std::vector<int32_t> faces = Links(lump);
    EXPECT_EQ(faces.size(), 2u);
    std::multiset<int32_t> codes;
    std::set<int32_t> curves;
    int uses = 0;
    for (int32_t face : faces)
      for (int32_t loop : Links(face))
        for (int32_t use : Links(loop)) {
          ++uses;
          int32_t curve = 0, existing = 0, err = 0;
          ASSERT_EQ(gscted(model, use, curve, existing, err), 0);
          if (!curves.insert(curve).second) continue;
          int32_t c = 0;
          EXPECT_EQ(KROLegacyEdgeCode(model, curve, c, err), 0);
          codes.insert(c);
        }
    EXPECT_EQ(uses, 8);
    EXPECT_EQ(curves.size(), 7u);
    EXPECT_EQ(codes.count(126), 1u);
    EXPECT_EQ(codes.count(123), 6u);
    // An open lump has no volume.
    double volume = 0;
    int32_t err = 0;
    EXPECT_NE(ansvo(model, lump, volume, nullptr, err), 0);
    // The faces' areas read back through the older views of their
    // supports and face uses: h^2 and pi r h.
    std::vector<double> areas;
    for (int32_t face : faces) areas.push_back(Area(face));
    std::sort(areas.begin(), areas.end());
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_NEAR(areas[0], h * h, h * h * kShare);
    EXPECT_NEAR(areas[1], kPi * r * h, 2 * (kPi * r + h) * curveTolerance);  // within the fitting
    // The newer skin keeps its cells; no scratch geometry is left.
    KROListPtrKROCell after;
    skin->GetAllCells(after);
    EXPECT_EQ(after.Size(), before.Size());
    EXPECT_EQ(factory->GetNbObjects(), objectsBefore);
    result[1]->Release();
    if (traced) {
      fflush(stdout);
      EXPECT_NE(testing::internal::GetCapturedStdout().find("ZimInvalidVolume"), std::string::npos);
      unsetenv("TestTopology");
      unsetenv("MassProperties");
    }
  }
  KROZimReleaseViews(model->GetNumber());
  ExpectSavesAndReadsBackToTheSameBytes(model);
}

// An edge of three faces in two skin shells: the two faces of the first
// shell share one older edge (code 126), the face of the other shell keeps
// an older edge of its own, no warning; in place and turned.
TEST_F(SkinToSolid, EdgeOfThreeFacesInTwoShellsKeepsTheShellsApart) {
  for (const Placement at : {Placement{false}, Placement{true}}) {
    SCOPED_TRACE(at.turned ? "turned" : "in place");
    auto P = [&](double x, double y, double z) { return at.Point(10 * x, 10 * y, 10 * z); };
    KROBody* body = PlanarSkins(factory,
                                {{P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0)},     // z = 0, shell 1
                                 {P(0, 0, 0), P(0, 1, 0), P(0, 1, 1), P(0, 0, 1)},     // x = 0, shell 1
                                 {P(-1, 0, 0), P(0, 0, 0), P(0, 1, 0), P(-1, 1, 0)}},  // z = 0, shell 2
                                {0, 0, 1});
    ASSERT_NE(body, nullptr);
    KROListPtrKROBaseUnknown objects;
    objects.Append(body);
    int code = -1;
    KROListPtrKROBaseUnknown result = PyxToZimGeometryTranslate(factory, objects, 1, 1, zim, code);
    ASSERT_EQ(result.Size(), 1);
    ASSERT_NE(result[1], nullptr);
    EXPECT_EQ(code, 0);  // no warning
    const int32_t solid = GetNOVRAJele(result[1]);
    model->EntityFromJele(solid)->MakeCurrent();
    int32_t previous = 0, lump = 0;
    ASSERT_EQ(lecchn(KROLegacyChainMembers, solid, previous, lump), 0);
    const std::vector<int32_t> faces = Links(lump);
    ASSERT_EQ(faces.size(), 3u);
    std::map<int32_t, int> usesPerCurve;
    for (int32_t face : faces)
      for (int32_t loop : Links(face))
        for (int32_t use : Links(loop)) {
          int32_t curve = 0, existing = 0, err = 0;
          ASSERT_EQ(gscted(model, use, curve, existing, err), 0);
          ++usesPerCurve[curve];
        }
    EXPECT_EQ(usesPerCurve.size(), 11u);  // 12 sides, one edge shared once
    std::multiset<int32_t> codes;
    int shared = 0;
    for (const auto& c : usesPerCurve) {
      shared += c.second == 2;
      int32_t value = 0, err = 0;
      EXPECT_EQ(KROLegacyEdgeCode(model, c.first, value, err), 0);
      codes.insert(value);
    }
    EXPECT_EQ(shared, 1);
    EXPECT_EQ(codes.count(126), 1u);
    EXPECT_EQ(codes.count(123), 9u);
    result[1]->Release();
  }
}

// Shared edges coded by how their faces meet: two coplanar squares (each
// on a plane of its own) smoothly, 127; a square bent up at the next edge
// sharply, 126; the free sides 123; in place and turned.
TEST_F(SkinToSolid, SharedEdgesCodedSmoothOrSharp) {
  for (const Placement at : {Placement{false}, Placement{true}}) {
    SCOPED_TRACE(at.turned ? "turned" : "in place");
    auto P = [&](double x, double y, double z) { return at.Point(10 * x, 10 * y, 10 * z); };
    KROBody* body = PlanarSkins(factory,
                                {{P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0)},
                                 {P(1, 0, 0), P(2, 0, 0), P(2, 1, 0), P(1, 1, 0)},
                                 {P(2, 0, 0), P(2, 0, 1), P(2, 1, 1), P(2, 1, 0)}},
                                {0, 0, 0});
    ASSERT_NE(body, nullptr);
    KROListPtrKROBaseUnknown objects;
    objects.Append(body);
    int code = -1;
    KROListPtrKROBaseUnknown result = PyxToZimGeometryTranslate(factory, objects, 1, 1, zim, code);
    ASSERT_EQ(result.Size(), 1);
    ASSERT_NE(result[1], nullptr);
    EXPECT_EQ(code, 0);
    const int32_t solid = GetNOVRAJele(result[1]);
    model->EntityFromJele(solid)->MakeCurrent();
    int32_t previous = 0, lump = 0;
    ASSERT_EQ(lecchn(KROLegacyChainMembers, solid, previous, lump), 0);
    std::set<int32_t> curves;
    for (int32_t face : Links(lump))
      for (int32_t loop : Links(face))
        for (int32_t use : Links(loop)) {
          int32_t curve = 0, existing = 0, err = 0;
          ASSERT_EQ(gscted(model, use, curve, existing, err), 0);
          curves.insert(curve);
        }
    std::multiset<int32_t> codes;
    for (int32_t curve : curves) {
      int32_t value = 0, err = 0;
      EXPECT_EQ(KROLegacyEdgeCode(model, curve, value, err), 0);
      codes.insert(value);
    }
    EXPECT_EQ(curves.size(), 10u);
    EXPECT_EQ(codes.count(127), 1u);
    EXPECT_EQ(codes.count(126), 1u);
    EXPECT_EQ(codes.count(123), 8u);
    result[1]->Release();
  }
}

// A box one of whose edges has its two pieces apart by 0.005 (within the
// edge's tolerance, beyond the older point tolerance): the edge is accepted
// imperfect, the face whose loop no longer closes gives no older face, and
// the lump, with no certain volume, gives the skins of its faces' connected
// sets; the body one older solid holding one open lump of the five faces;
// code 1 (the warning); in place and turned.
TEST_F(SkinToSolid, BoxWithALooseEdgeGivesSkins) {
  for (const Placement at : {Placement{false}, Placement{true}}) {
    SCOPED_TRACE(at.turned ? "turned" : "in place");
    auto P = [&](double x, double y, double z) { return at.Point(10 * x, 20 * y, 30 * z); };
    KROBody* box = PlanarSkins(factory,
                               {{P(0, 0, 1), P(1, 0, 1), P(1, 1, 1), P(0, 1, 1)},   // top, its first side loose
                                {P(0, 0, 0), P(0, 1, 0), P(1, 1, 0), P(1, 0, 0)},   // bottom
                                {P(0, 0, 0), P(1, 0, 0), P(1, 0, 1), P(0, 0, 1)},   // y = 0
                                {P(0, 1, 0), P(0, 1, 1), P(1, 1, 1), P(1, 1, 0)},   // y = 1
                                {P(0, 0, 0), P(0, 0, 1), P(0, 1, 1), P(0, 1, 0)},   // x = 0
                                {P(1, 0, 0), P(1, 1, 0), P(1, 1, 1), P(1, 0, 1)}},  // x = 1
                               {0, 0, 0, 0, 0, 0}, true, 0.005);
    ASSERT_NE(box, nullptr);
    KROListPtrKROBaseUnknown objects;
    objects.Append(box);
    int code = -1;
    KROListPtrKROBaseUnknown result = PyxToZimGeometryTranslate(factory, objects, 1, 1, zim, code);
    ASSERT_EQ(result.Size(), 1);
    ASSERT_NE(result[1], nullptr);
    EXPECT_EQ(code, 1);
    const int32_t solid = GetNOVRAJele(result[1]);
    model->EntityFromJele(solid)->MakeCurrent();
    std::vector<int32_t> members;
    for (int32_t previous = 0, next = 0; members.size() < 10; previous = next) {
      if (lecchn(KROLegacyChainMembers, solid, previous, next) || next == solid) break;
      members.push_back(next);
    }
    ASSERT_EQ(members.size(), 1u);
    int32_t type = 0, subtype = 0, modifier = 0;
    ASSERT_EQ(lectyp(members[0], type, subtype), 0);
    EXPECT_EQ(type, KROLegacySolidRoot);
    EXPECT_EQ(subtype, KROLegacyLumpSubtype);
    EXPECT_EQ(KROLegacyTypeModifier(members[0], modifier), 0);
    EXPECT_EQ(modifier, KROZimSkinLumpModifier);
    EXPECT_EQ(Links(members[0]).size(), 5u);
    EXPECT_EQ(Live(KROLegacySkin), 0);
    double volume = 0;
    int32_t err = 0;
    EXPECT_EQ(ansvo(model, members[0], volume, nullptr, err), KROLegacyErrWrongType);
    result[1]->Release();
  }
}

// A shell whose middle face gives no older face (its loose side no longer
// closes its loop): the two faces left, which share no edge, become two
// skins, made one open lump of two faces by the body build; code 1. In
// build mode 0 the body gives the two skins.
TEST_F(SkinToSolid, ShellSplitIntoTheConnectedSetsOfItsFaces) {
  for (const Placement at : {Placement{false}, Placement{true}}) {
    SCOPED_TRACE(at.turned ? "turned" : "in place");
    auto P = [&](double x, double y) { return at.Point(10 * x, 10 * y, 0); };
    KROBody* body = PlanarSkins(factory,
                                {{P(0, 0), P(1, 0), P(1, 1), P(0, 1)},     // the middle, its first side loose
                                 {P(0, -1), P(1, -1), P(1, 0), P(0, 0)},   // below it
                                 {P(0, 1), P(1, 1), P(1, 2), P(0, 2)}},    // above it
                                {0, 0, 0}, false, 0.005);
    ASSERT_NE(body, nullptr);
    KROListPtrKROBaseUnknown objects;
    objects.Append(body);
    const int skinsBefore = Live(KROLegacySkin);
    int code = -1;
    KROListPtrKROBaseUnknown result = PyxToZimGeometryTranslate(factory, objects, 1, 1, zim, code);
    ASSERT_EQ(result.Size(), 1);
    ASSERT_NE(result[1], nullptr);
    EXPECT_EQ(code, 1);
    const int32_t solid = GetNOVRAJele(result[1]);
    model->EntityFromJele(solid)->MakeCurrent();
    int32_t previous = 0, lump = 0;
    ASSERT_EQ(lecchn(KROLegacyChainMembers, solid, previous, lump), 0);
    EXPECT_EQ(Links(lump).size(), 2u);
    EXPECT_EQ(Live(KROLegacySkin), skinsBefore);
    result[1]->Release();
    // Build mode 0: the body's results are the two skins.
    code = -1;
    KROListPtrKROBaseUnknown apart = PyxToZimGeometryTranslate(factory, objects, 0, 0, zim, code);
    EXPECT_EQ(apart.Size(), 2);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(Live(KROLegacySkin), skinsBefore + 2);
    for (int i = 1; i <= apart.Size(); ++i)
      if (apart[i]) apart[i]->Release();
  }
}

// A shell of one unbounded face on an oblique plane: its face becomes the
// older plane, returned as the plane itself in build mode 0 and as a skin
// of it (the plane within the model's size) in build mode 1, which the body
// then holds as its open lump.
TEST_F(SkinToSolid, OneUnboundedPlaneFaceGivesThePlaneOrItsSkin) {
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    KROPlane* plane = factory->CreatePlane(KROMathPoint(1, -2, 3), KROMathVector(1, 2, 2));
    KROBody* body = factory->CreateBody();
    KROShell* shell = body->CreateShell(3);
    body->AddDomain(shell);
    KROFace* face = body->CreateFace();
    face->SetSurface(plane, 1);
    face->SetInfinite(1);
    shell->AddCell(face, 1);
    body->Completed(1, "UnboundedPlane");
    KROListPtrKROBaseUnknown objects;
    objects.Append(body);
    int code = -1;
    KROListPtrKROBaseUnknown r = PyxToZimGeometryTranslate(factory, objects, mode, mode, zim, code);
    ASSERT_EQ(r.Size(), 1);
    ASSERT_NE(r[1], nullptr);
    EXPECT_EQ(code, 0);
    const int32_t made = GetNOVRAJele(r[1]);
    model->EntityFromJele(made)->MakeCurrent();
    int32_t type = 0, subtype = 0;
    ASSERT_EQ(lectyp(made, type, subtype), 0);
    if (mode == 0) {
      EXPECT_EQ(type, KROLegacyPlane);
      EXPECT_NE(dynamic_cast<KROPlane*>(r[1]), nullptr);
    } else {
      EXPECT_EQ(type, KROLegacySolidRoot);
      int32_t previous = 0, lump = 0;
      ASSERT_EQ(lecchn(KROLegacyChainMembers, made, previous, lump), 0);
      const std::vector<int32_t> faces = Links(lump);
      ASSERT_EQ(faces.size(), 1u);
      const std::vector<int32_t> loops = Links(faces[0]);
      ASSERT_EQ(loops.size(), 1u);
      EXPECT_EQ(Links(loops[0]).size(), 4u);
      int32_t support = 0, kind = 0;
      ASSERT_EQ(recfon(faces[0], support, kind), 0);
      ASSERT_EQ(lectyp(support, type, subtype), 0);
      EXPECT_EQ(type, KROLegacyPlane);
    }
    for (int i = 1; i <= r.Size(); ++i) r[i]->Release();
    KROZimReleaseViews(model->GetNumber());
  }
}
