// The translation of lists of newer objects: surfaces (widened for the
// pcurves on them, the newer surface kept), isolated pcurves (on a torus a
// period or more away from its box too), plain
// geometry, objects given twice, and older surfaces kept or erased; a
// pcurve longer than one period cut at the periods.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "KROAttributeStore.h"
#include "KROBody.h"
#include "KROCartesianPoint.h"
#include "KROCylinder.h"
#include "KRODowngradeErrors.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROCrvLimits.h"
#include "KROGeometry.h"
#include "KROLegacyBridge.h"
#include "KROLegacyCreate.h"
#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyTypes.h"
#include "KROMathAxis.h"
#include "KROMassProperties1D.h"
#include "KROMathConstants.h"
#include "KROPEllipse.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPyxToZimSurface.h"
#include "KROPyxToZimTranslate.h"
#include "KROSurLimits.h"
#include "KROTorus.h"
#include "NOVRAModel.h"

namespace {

constexpr double kExact = 1.0e-9;

class Translate : public ::testing::Test {
 protected:
  void SetUp() override {
    model = NOVRAModel::Create("translate");
    factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    int32_t err = 0;
    EXPECT_EQ(giwpt(model, 0, 0, 0, anchor, err), 0);
    zim = KROLegacyContainerFactoryOf(model->GetNumber(), anchor);
  }
  void TearDown() override {
    PLXCloseRootContainer(factory);
    NOVRAModel::Close(model);
  }
  // Whether the element lives.
  bool Alive(int element) {
    model->EntityFromJele(anchor)->MakeCurrent();
    int32_t type = 0, subtype = 0;
    return element != 0 && lectyp(element, type, subtype) == 0;
  }
  void ExpectIsolatedLineOnItsSupport(KROPLine* line);
  static void Release(KROListPtrKROBaseUnknown& results) {
    for (int i = 1; i <= results.Size(); ++i)
      if (results[i]) results[i]->Release();
  }
  NOVRAModel* model = nullptr;
  KROGeoFactory* factory = nullptr;
  KROGeoFactory* zim = nullptr;
  int32_t anchor = 0;
};

}  // namespace

TEST_F(Translate, EmptyListAndPlainGeometry) {
  KROListPtrKROBaseUnknown none;
  int code = -1;
  KROListPtrKROBaseUnknown r = PyxToZimGeometryTranslate(factory, none, 0, 0, zim, code);
  EXPECT_EQ(r.Size(), 0);
  EXPECT_EQ(code, 0);

  KROListPtrKROBaseUnknown objects;
  KROCartesianPoint* point = factory->CreateCartesianPoint(KROMathPoint(1, 2, 3));
  objects.Append(point);
  objects.Append(point);
  r = PyxToZimGeometryTranslate(factory, objects, 0, 0, zim, code);
  ASSERT_EQ(r.Size(), 2);
  EXPECT_NE(r[1], nullptr);
  EXPECT_NE(r[2], nullptr);
  EXPECT_EQ(code, 0);
  Release(r);
}

TEST_F(Translate, IsolatedLineOfAPlaneAndThePlaneGivenTwice) {
  KROPlane* plane = factory->CreatePlane(KROMathPoint(0, 0, 1), KROMathVector(0, 1, 1));
  KROPLine* line = factory->CreatePLine(KROSurParam(0, 0), KROSurParam(3, 4), plane);
  KROListPtrKROBaseUnknown objects;
  objects.Append(line);
  objects.Append(plane);
  objects.Append(plane);
  int code = -1;
  KROListPtrKROBaseUnknown r = PyxToZimGeometryTranslate(factory, objects, 0, 0, zim, code);
  ASSERT_EQ(r.Size(), 3);
  EXPECT_EQ(code, 0);
  for (int i = 1; i <= 3; ++i) EXPECT_NE(r[i], nullptr) << i;
  // The plane once: both entries the same older element.
  EXPECT_EQ(GetNOVRAJele(r[2]), GetNOVRAJele(r[3]));
  const int curve = GetNOVRAJele(r[1]);
  int32_t type = 0, subtype = 0;
  lectyp(curve, type, subtype);
  EXPECT_EQ(type, KROLegacyLine);
  // The line runs between the pcurve's ends.
  std::vector<double> record;
  int32_t err = 0;
  ASSERT_EQ(girmat(model, curve, type, record, err), 0);
  const KROMathPoint a = plane->EvalPoint(0, 0), b = plane->EvalPoint(3, 4);
  EXPECT_NEAR(record[5], a.GetX(), kExact);
  EXPECT_NEAR(record[6], a.GetY(), kExact);
  EXPECT_NEAR(record[7], a.GetZ(), kExact);
  EXPECT_NEAR(KROMathPoint(record[5] + record[2], record[6] + record[3], record[7] + record[4]).DistanceTo(b), 0.0,
              kExact);
  Release(r);
}

TEST_F(Translate, OlderSurfaceKeptUnderItsEdgesElseErased) {
  // The plane is not given: its converter is not a face's. An edge lies on
  // its older plane, which therefore stays.
  KROPlane* plane = factory->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  KROPLine* line = factory->CreatePLine(KROSurParam(0, 0), KROSurParam(1, 1), plane);
  KROListPtrKROBaseUnknown objects;
  objects.Append(line);
  int code = -1;
  KROListPtrKROBaseUnknown r = PyxToZimGeometryTranslate(factory, objects, 0, 0, zim, code);
  ASSERT_EQ(r.Size(), 1);
  ASSERT_NE(r[1], nullptr);
  // The edge's support: the element made just before the line.
  int32_t planes = 0;
  for (int32_t e = anchor + 1; e < GetNOVRAJele(r[1]); ++e) {
    int32_t type = 0, subtype = 0;
    if (Alive(e) && lectyp(e, type, subtype) == 0 && type == KROLegacyPlane) ++planes;
  }
  EXPECT_EQ(planes, 1);
  Release(r);

  // A surface converter with nothing on it and no face erases its element.
  KROListPtrPyxToZimAssociation list;
  const int key = KROGiveUniqueAttributeKey();
  auto* alone = new PyxToZimSurface(factory, plane, zim, key, list);
  alone->Convert();
  const int element = alone->GetZimNumbers().front();
  EXPECT_TRUE(Alive(element));
  delete alone;
  EXPECT_FALSE(Alive(element));
}

TEST_F(Translate, SurfaceWidenedForItsPCurvesTheNewerOneKept) {
  // A cylinder limited to heights [0, 5], a pcurve on it reaching 8 (its
  // maximal limits reach 10): the older surface covers [0, 8].
  const KROMathAxis axis(KROMathPoint(0, 0, 0), KROMathDirection(1, 0, 0), KROMathDirection(0, 1, 0),
                         KROMathDirection(0, 0, 1));
  KROCylinder* cylinder = factory->CreateCylinder(axis, 2.0, 0.0, 10.0, 0.0, KROPI);
  KROSurLimits lim;
  cylinder->GetLimits(lim);
  const KROSurLimits limited(lim.GetLow().GetU(), lim.GetHigh().GetU(), 0.0, 5.0, cylinder);
  cylinder->SetLimits(limited);
  KROPLine* line = factory->CreatePLine(KROSurParam(1.0, 1.0), KROSurParam(2.0, 8.0), cylinder);
  KROListPtrPyxToZimAssociation list;
  const int key = KROGiveUniqueAttributeKey();
  auto* converter = new PyxToZimSurface(factory, cylinder, zim, key, list);
  converter->AddPCurveRange(line, nullptr, nullptr);
  converter->MarkAsFace();
  converter->Convert();
  const int element = converter->GetZimNumbers().front();
  int32_t type = 0, err = 0;
  std::vector<double> record;
  ASSERT_EQ(girmat(model, element, type, record, err), 0);
  EXPECT_EQ(type, KROLegacyNurbsSurface);
  // degree U, degree V, nU, nV, kU, kV, rational, u0, u1, v0, v1.
  ASSERT_GT(record.size(), 10u);
  EXPECT_NEAR(record[9], 0.0, kExact);
  EXPECT_NEAR(record[10], 8.0, kExact);
  KROSurLimits after;
  cylinder->GetLimits(after);
  EXPECT_NEAR(after.GetHigh().GetV(), 5.0, kExact);
  delete converter;
  EXPECT_TRUE(Alive(element));  // a face's
}

TEST_F(Translate, EmptyBodyGivesNoSolid) {
  // No older solid is made of nothing: an older routine's failure, not a
  // body to bind; no code is written.
  KROBody* body = factory->CreateBody();
  KROListPtrKROBaseUnknown objects;
  objects.Append(body);
  int code = -1, id = 0;
  KRO_TRY { PyxToZimGeometryTranslate(factory, objects, 1, 1, zim, code); }
  KRO_CATCH(PyxToZimGeometryCreationError, e) { id = e->GetId(); }
  KRO_ENDTRY
  EXPECT_EQ(id, 0x20001);
  EXPECT_EQ(code, -1);
}

TEST_F(Translate, IsolatedPCurveOnACylinder) {
  // A helix piece on a cylinder about a turned axis: the older edge lies on
  // the fitted older cylinder, its 3D curve fitted in the same parameter.
  const KROMathVector z(1, 1, 1), x(1, -1, 0);
  const KROMathAxis axis(KROMathPoint(1, 0, 0), KROMathDirection(x), KROMathDirection(z ^ x), KROMathDirection(z));
  KROCylinder* cylinder = factory->CreateCylinder(axis, 3.0, 0.0, 6.0, 0.0, 2.0 * KROPI);
  KROPLine* helix = factory->CreatePLine(KROSurParam(0.5, 0.5), KROSurParam(7.0, 5.0), cylinder);
  KROListPtrKROBaseUnknown objects;
  objects.Append(helix);
  int code = -1;
  KROListPtrKROBaseUnknown r = PyxToZimGeometryTranslate(factory, objects, 0, 0, zim, code);
  ASSERT_EQ(r.Size(), 1);
  ASSERT_NE(r[1], nullptr);
  EXPECT_EQ(code, 0);
  const int curve = GetNOVRAJele(r[1]);
  int32_t type = 0, subtype = 0;
  model->EntityFromJele(curve)->MakeCurrent();
  lectyp(curve, type, subtype);
  EXPECT_EQ(type, KROLegacyNurbsCurve);
  // The edge: the face use whose record holds the curve, found after it.
  int32_t edge = 0;
  for (int32_t e = curve + 1; Alive(e) && !edge; ++e)
    if (lectyp(e, type, subtype) == 0 && type == KROLegacyEdgeUse) edge = e;
  ASSERT_NE(edge, 0);
  double ends[6];
  int32_t err = 0;
  ASSERT_EQ(tmnext(edge, ends, err), 0);
  KROCrvLimits lim;
  helix->GetLimits(lim);
  EXPECT_LT(KROMathPoint(ends[0], ends[1], ends[2]).DistanceTo(helix->EvalPoint(lim.GetLowValue())), 0.001);
  EXPECT_LT(KROMathPoint(ends[3], ends[4], ends[5]).DistanceTo(helix->EvalPoint(lim.GetHighValue())), 0.001);
  double length = 0;
  ASSERT_EQ(ysismp(edge, length, err), 0);
  // The helix unrolls to a segment of (6.5, 4.5) in (r angle, height).
  EXPECT_NEAR(length, std::hypot(6.5, 4.5), 0.001);
  Release(r);
}

// The older edge of a line pcurve given by itself: translated alone, its
// pcurve on the older support (within the support's box) at its ends and
// middle where the newer one lies in space.
void Translate::ExpectIsolatedLineOnItsSupport(KROPLine* line) {
  KROListPtrKROBaseUnknown objects;
  objects.Append(line);
  int code = -1;
  KROListPtrKROBaseUnknown r = PyxToZimGeometryTranslate(factory, objects, 0, 0, zim, code);
  ASSERT_EQ(r.Size(), 1);
  ASSERT_NE(r[1], nullptr);
  EXPECT_EQ(code, 0);
  const int curve = GetNOVRAJele(r[1]);
  int32_t type = 0, subtype = 0;
  model->EntityFromJele(curve)->MakeCurrent();
  // The older support made first, then the curve and the edge.
  int32_t support = 0, edge = 0;
  for (int32_t e = curve - 1; e > 0 && !support; --e)
    if (lectyp(e, type, subtype) == 0 && type == KROLegacyNurbsSurface) support = e;
  for (int32_t e = curve + 1; Alive(e) && !edge; ++e)
    if (lectyp(e, type, subtype) == 0 && type == KROLegacyEdgeUse) edge = e;
  ASSERT_NE(support, 0);
  ASSERT_NE(edge, 0);
  int32_t err = 0;
  double limits[2];
  ASSERT_EQ(KROLegacyFaceUseEval(model, edge, 0, nullptr, nullptr, limits, err), 0);
  KROCrvLimits lim;
  line->GetLimits(lim);
  for (int k = 0; k < 5; ++k) {
    const double t = limits[0] + 0.25 * k * (limits[1] - limits[0]);
    const double w = lim.GetLowValue() + 0.25 * k * (lim.GetHighValue() - lim.GetLowValue());
    double uv[2], point[9], sbox[4];
    ASSERT_EQ(KROLegacyFaceUseEval(model, edge, t, uv, nullptr, nullptr, err), 0);
    ASSERT_EQ(KROLegacySupportEval(model, support, uv[0], uv[1], point, sbox, nullptr, err), 0);
    EXPECT_GE(uv[0], sbox[0] - kExact) << k;
    EXPECT_LE(uv[0], sbox[1] + kExact) << k;
    EXPECT_GE(uv[1], sbox[2] - kExact) << k;
    EXPECT_LE(uv[1], sbox[3] + kExact) << k;
    EXPECT_LT(KROMathPoint(point[0], point[1], point[2]).DistanceTo(line->EvalPoint(w)), 0.001) << k;
  }
  Release(r);
}

// A pcurve of a torus (periodic both ways) may run a period or more away
// from the torus's box, as a boolean leaves some: the older torus is
// fitted over its box only, so the older edge's pcurve is carried by the
// whole periods into it, and lies on the older support where the newer
// one lies in space. (It was written where it was, off the older surface's
// patches, and its points there were far from the newer ones; a face of
// such pcurves was refused, translated with code 1.)
TEST_F(Translate, IsolatedPCurveAPeriodAwayOnATorus) {
  const KROMathVector z(1, -2, 2), x(2, 1, 0);
  const KROMathAxis axis(KROMathPoint(1, 2, -1), KROMathDirection(x), KROMathDirection(z ^ x), KROMathDirection(z));
  struct Row {
    double du, dv;  // periods away
  };
  const Row rows[] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 2}, {-2, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "periods " << row.du << ", " << row.dv);
    KROTorus* torus = factory->CreateTorus(axis, 5.0, 0.0, 2.0 * KROPI, 1.5, 0.0, 2.0 * KROPI);
    ASSERT_TRUE(torus->IsUPeriodic() && torus->IsVPeriodic());
    const double pu = torus->GetUPeriod(), pv = torus->GetVPeriod();
    KROSurLimits box;
    torus->GetLimits(box);
    const double u0 = box.GetLow().GetU(), v0 = box.GetLow().GetV();
    // An oblique line across a third of the box, moved by whole periods.
    const double su = u0 + row.du * pu, sv = v0 + row.dv * pv;
    const KROSurParam from(su + 0.2 * pu, sv + 0.1 * pv), to(su + 0.55 * pu, sv + 0.6 * pv);
    ExpectIsolatedLineOnItsSupport(factory->CreatePLine(from, to, torus));
  }
}

// A pcurve across the edge of a periodic surface's box (part of it below
// the box's start, or past its end, a period away from the rest) lies on
// no placement of the box by whole periods: the older surface is fitted
// over the stretch of one period that holds it, unwrapped across the
// seam. (It was clamped into the box, the older pcurve written partly off
// its support.) On a full torus either way and both, and on a half
// cylinder about a turned axis, an arc across its seam.
TEST_F(Translate, IsolatedPCurveAcrossTheSeamUnwrapped) {
  const KROMathVector z(1, -2, 2), x(2, 1, 0);
  const KROMathAxis axis(KROMathPoint(1, 2, -1), KROMathDirection(x), KROMathDirection(z ^ x), KROMathDirection(z));
  struct Row {
    double u0, v0, u1, v1;  // ends in periods from the box's low corner
  };
  const Row rows[] = {{-0.15, 0.2, 0.3, 0.4},  {0.8, 0.1, 1.2, 0.3},   {0.3, -0.2, 0.5, 0.25},
                      {0.4, 0.9, 0.6, 1.15},   {-0.1, -0.1, 0.2, 0.3}, {1.3, 0.4, 0.9, -0.05},
                      {-1.2, 0.3, -0.7, 0.5}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "torus " << row.u0 << ", " << row.v0 << " to " << row.u1 << ", " << row.v1);
    KROTorus* torus = factory->CreateTorus(axis, 5.0, 0.0, 2.0 * KROPI, 1.5, 0.0, 2.0 * KROPI);
    const double pu = torus->GetUPeriod(), pv = torus->GetVPeriod();
    KROSurLimits box;
    torus->GetLimits(box);
    const double u0 = box.GetLow().GetU(), v0 = box.GetLow().GetV();
    const KROSurParam from(u0 + row.u0 * pu, v0 + row.v0 * pv), to(u0 + row.u1 * pu, v0 + row.v1 * pv);
    ExpectIsolatedLineOnItsSupport(factory->CreatePLine(from, to, torus));
  }
  for (double start : {-0.6, 2.0 * KROPI - 0.4}) {
    SCOPED_TRACE(testing::Message() << "cylinder from " << start);
    const KROMathVector zc(1, 1, 1), xc(1, -1, 0);
    const KROMathAxis turned(KROMathPoint(1, 0, 0), KROMathDirection(xc), KROMathDirection(zc ^ xc),
                             KROMathDirection(zc));
    KROCylinder* cylinder = factory->CreateCylinder(turned, 3.0, 0.0, 6.0, 0.0, KROPI);
    ASSERT_TRUE(cylinder->IsUPeriodic());
    KROSurLimits own, max;
    cylinder->GetLimits(own);
    cylinder->GetMaxLimits(max);
    ExpectIsolatedLineOnItsSupport(
        factory->CreatePLine(KROSurParam(start, 1.0), KROSurParam(start + 1.2, 4.0), cylinder));
    // The newer cylinder keeps its limits and its maximal ones.
    KROSurLimits ownAfter, maxAfter;
    cylinder->GetLimits(ownAfter);
    cylinder->GetMaxLimits(maxAfter);
    EXPECT_TRUE(ownAfter.IsContaining(own, kExact) && own.IsContaining(ownAfter, kExact));
    EXPECT_TRUE(maxAfter.IsContaining(max, kExact) && max.IsContaining(maxAfter, kExact));
  }
}

// A pcurve longer than one period of its support (a helix of more than a
// turn on a cylinder, a winding of a torus) lies on no older surface made
// over one period: it is cut where it passes from one period to the next,
// one older edge per piece, each on the older support within its box and
// ending where the next starts; the pieces' curves, in order, make one
// older composite curve as long as the pcurve. (It was carried into the
// maximal limits and clamped: the older pcurve ran off its support.) A
// pcurve of exactly one period stays one edge; a pcurve crossing a seam
// line and coming back is cut at each crossing.
TEST_F(Translate, IsolatedPCurveLongerThanAPeriodCutAtThePeriods) {
  const KROMathVector z(1, 1, 1), x(1, -1, 0);
  const KROMathAxis turned(KROMathPoint(1, 0, 0), KROMathDirection(x), KROMathDirection(z ^ x), KROMathDirection(z));
  const KROMathAxis plain(KROMathPoint(0, 0, 0), KROMathDirection(1, 0, 0), KROMathDirection(0, 1, 0),
                          KROMathDirection(0, 0, 1));
  enum Support { kCylinder, kTurnedCylinder, kTorus, kTorusEllipse };
  struct Row {
    const char* name;
    Support support;
    double u0, v0, u1, v1;  // ends: u in periods from the maximal limits' start, v as given (in periods on a torus)
    int pieces;
  };
  const Row rows[] = {
      {"helix of 1.5 turns", kCylinder, 0.1, 1.0, 1.6, 7.0, 2},
      {"helix of 3 turns", kCylinder, 0.2, 0.5, 3.2, 9.5, 4},
      {"helix of 1.5 turns backwards, turned", kTurnedCylinder, 1.6, 5.0, 0.1, 1.0, 2},
      {"helix of 3 turns from the seam to the seam, turned", kTurnedCylinder, 0.0, 0.5, 3.0, 9.0, 3},
      {"torus winding of 1.5 by 2.5 turns", kTorus, 0.1, 0.3, 1.6, 2.8, 4},
      {"helix of exactly one turn", kCylinder, 0.3, 1.0, 1.3, 4.0, 1},
      {"circle of one turn from the seam", kTurnedCylinder, 0.0, 3.0, 1.0, 3.0, 1},
      // An ellipse of the torus's parameters 1.2 periods wide about the
      // middle of its box, from its far end: across the seam lines u = 1
      // and u = 0, then back across u = 0 and u = 1 (the start and the end
      // in one period, the seam lines crossed between them).
      {"ellipse across the seam lines and back", kTorusEllipse, 0, 0, 0, 0, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    KROSurface* surface = nullptr;
    const bool torus = row.support == kTorus || row.support == kTorusEllipse;
    if (torus)
      surface = factory->CreateTorus(turned, 5.0, 0.0, 2.0 * KROPI, 1.5, 0.0, 2.0 * KROPI);
    else
      surface = factory->CreateCylinder(row.support == kCylinder ? plain : turned, 2.0, 0.0, 10.0, 0.0, 2.0 * KROPI);
    KROSurLimits own, max;
    surface->GetLimits(own);
    surface->GetMaxLimits(max);
    const double pu = surface->GetUPeriod(), pv = torus ? surface->GetVPeriod() : 1.0;
    const double su = max.GetLow().GetU(), sv = torus ? max.GetLow().GetV() : 0.0;
    KROPCurve* line = nullptr;
    if (row.support == kTorusEllipse)
      line = factory->CreatePEllipse(0.6 * pu, 0.2 * pv, 0.0, KROSurParam(su + 0.5 * pu, sv + 0.5 * pv), 0.0,
                                     2.0 * KROPI, surface);
    else
      line = factory->CreatePLine(KROSurParam(su + row.u0 * pu, sv + row.v0 * pv),
                                  KROSurParam(su + row.u1 * pu, sv + row.v1 * pv), surface);
    KROCrvLimits lim;
    line->GetLimits(lim);
    KROListPtrKROBaseUnknown objects;
    objects.Append(line);
    int code = -1;
    KROListPtrKROBaseUnknown r = PyxToZimGeometryTranslate(factory, objects, 0, 0, zim, code);
    ASSERT_EQ(r.Size(), 1);
    ASSERT_NE(r[1], nullptr) << code;
    EXPECT_EQ(code, 0);
    const int32_t result = GetNOVRAJele(r[1]);
    int32_t type = 0, subtype = 0, err = 0;
    model->EntityFromJele(result)->MakeCurrent();
    ASSERT_EQ(lectyp(result, type, subtype), 0);
    std::vector<int32_t> curves;
    if (row.pieces == 1) {
      EXPECT_EQ(type, KROLegacyNurbsCurve);
      curves.push_back(result);
    } else {
      EXPECT_EQ(type, KROLegacyComposite);
      ASSERT_EQ(KROLegacyLinks(result, curves), 0);
    }
    ASSERT_EQ(static_cast<int>(curves.size()), row.pieces);
    // The older support made first.
    int32_t support = 0;
    for (int32_t e = curves.front() - 1; e > 0 && !support; --e)
      if (lectyp(e, type, subtype) == 0 && type == KROLegacyNurbsSurface) support = e;
    ASSERT_NE(support, 0);
    double length = 0, previous[3] = {0, 0, 0};
    for (size_t p = 0; p < curves.size(); ++p) {
      SCOPED_TRACE(testing::Message() << "piece " << p);
      // The piece's edge: the face use found after its curve.
      int32_t edge = 0;
      for (int32_t e = curves[p] + 1; Alive(e) && !edge; ++e)
        if (lectyp(e, type, subtype) == 0 && type == KROLegacyEdgeUse) edge = e;
      ASSERT_NE(edge, 0);
      double limits[2], ends[6];
      ASSERT_EQ(KROLegacyFaceUseEval(model, edge, 0, nullptr, nullptr, limits, err), 0);
      ASSERT_EQ(tmnext(edge, ends, err), 0);
      // Ends where the previous piece ends; the first and the last at the
      // pcurve's ends.
      const KROMathPoint start(ends[0], ends[1], ends[2]), end(ends[3], ends[4], ends[5]);
      if (p == 0) EXPECT_LT(start.DistanceTo(line->EvalPoint(lim.GetLowValue())), 0.001);
      if (p > 0) EXPECT_LT(start.DistanceTo(KROMathPoint(previous[0], previous[1], previous[2])), 0.001);
      if (p + 1 == curves.size()) EXPECT_LT(end.DistanceTo(line->EvalPoint(lim.GetHighValue())), 0.001);
      std::copy(ends + 3, ends + 6, previous);
      // Within the older support's box, where the newer pcurve lies in
      // space (the older edge keeps the newer parameter).
      for (int k = 0; k <= 4; ++k) {
        const double t = limits[0] + 0.25 * k * (limits[1] - limits[0]);
        double uv[2], point[9], sbox[4];
        ASSERT_EQ(KROLegacyFaceUseEval(model, edge, t, uv, nullptr, nullptr, err), 0);
        ASSERT_EQ(KROLegacySupportEval(model, support, uv[0], uv[1], point, sbox, nullptr, err), 0);
        EXPECT_GE(uv[0], sbox[0] - kExact) << k;
        EXPECT_LE(uv[0], sbox[1] + kExact) << k;
        EXPECT_GE(uv[1], sbox[2] - kExact) << k;
        EXPECT_LE(uv[1], sbox[3] + kExact) << k;
        EXPECT_LT(KROMathPoint(point[0], point[1], point[2]).DistanceTo(line->EvalPoint(t)), 0.001) << k;
      }
      double piece = 0;
      ASSERT_EQ(ysismp(edge, piece, err), 0);
      length += piece;
    }
    std::unique_ptr<KROMassProperties1D> truth(KRODynCreateMassProperties1D(line));
    EXPECT_NEAR(length, truth->GetLength(), 0.001);
    if (!torus) {
      // A helix unrolls to a segment: its length in closed form.
      const double turns = row.u1 - row.u0, rise = row.v1 - row.v0;
      EXPECT_NEAR(truth->GetLength(), std::hypot(2.0 * KROPI * 2.0 * turns, rise), 1.0e-6);
    }
    // The newer surface keeps its limits.
    KROSurLimits ownAfter;
    surface->GetLimits(ownAfter);
    EXPECT_TRUE(ownAfter.IsContaining(own, kExact) && own.IsContaining(ownAfter, kExact));
    Release(r);
  }
}
