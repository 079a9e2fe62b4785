// Sides, vectors, resolutions and confusions in the parameter boxes of a
// turned plane, a cylinder about an oblique axis and a sphere with poles.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "KROCrvLimits.h"
#include "KROCylinder.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROInteropErrors.h"
#include "KROM2PyxSurfUtility.h"
#include "KROM2PyxSurfaceSkip.h"
#include "KROMathAxis.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROSphere.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"

namespace {

constexpr double kResolution = 0.001;
// Computed values agree with their closed forms to this.
constexpr double kClose = 1.0e-9;
constexpr double kPi = 3.14159265358979323846;

unsigned RaisedNumber(const std::function<void()>& call) {
  unsigned raised = 0;
  KRO_TRY { call(); }
  KRO_CATCH(KROInteropInternalError, e) { raised = static_cast<unsigned>(e->GetNumber()); }
  KRO_ENDTRY
  return raised;
}

class M2PyxSurfUtility : public ::testing::Test {
 protected:
  void SetUp() override {
    factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
    // A plane turned about an oblique axis, its box [0,10]x[0,4].
    const KROMathDirection first(KROMathVector(1, 1, 0)), second(KROMathVector(-1, 1, 1));
    plane = factory->CreatePlane(KROMathPoint(3, -2, 7), first, second);
    plane->SetLimits(KROSurLimits(0, 10, 0, 4, plane));
    const KROMathDirection z(KROMathVector(1, 2, 2)), x(KROMathVector(2, -1, 0));
    const KROMathAxis axis(KROMathPoint(1, 1, 1), x, KROMathDirection(z ^ x), z);
    cylinder = factory->CreateCylinder(axis, 5, 0, 10, 0, 2 * kPi);
    sphere = factory->CreateSphere(axis, 3);
    // Kept by their owner when the p-lines on them go.
    for (KROSurface* s : {static_cast<KROSurface*>(plane), static_cast<KROSurface*>(cylinder), static_cast<KROSurface*>(sphere)})
      s->SetMode(1);
    objects = factory->GetNbObjects();
  }
  void TearDown() override {
    // Nothing made for a question stays behind.
    EXPECT_EQ(factory->GetNbObjects(), objects);
    PLXCloseRootContainer(factory);
  }
  static KROSurLimits Box(const KROSurface* s) {
    KROSurLimits limits;
    s->GetLimits(limits);
    return limits;
  }
  KROM2PyxSurfUtility& util = *KROM2PyxSurfaceUtility;
  KROGeoFactory* factory = nullptr;
  KROPlane* plane = nullptr;
  KROCylinder* cylinder = nullptr;
  KROSphere* sphere = nullptr;
  int objects = 0;
};

TEST_F(M2PyxSurfUtility, SidesOfParametersAndTheirCorners) {
  struct Row {
    double u, v;
    KROM2PyxSide side;
  };
  const Row rows[] = {{10, 0, KROM2PyxSideUMax},       {0, 4, KROM2PyxSideUMin},  {0, 0, KROM2PyxSideVMin},
                      {10, 4, KROM2PyxSideVMax},       {5, 0.00005, KROM2PyxSideVMin}, {9.99995, 2, KROM2PyxSideUMax},
                      {5, 3.99995, KROM2PyxSideVMax},   {0.0001, 2, KROM2PyxSideUMin}, {5, 2, KROM2PyxSideNone},
                      {0.0002, 0.0002, KROM2PyxSideNone}};
  for (const Row& row : rows) EXPECT_EQ(util.GetSide(plane, KROSurParam(row.u, row.v)), row.side) << row.u << "," << row.v;
  for (int s = 0; s < 4; ++s) {
    const auto side = static_cast<KROM2PyxSide>(s);
    EXPECT_EQ(util.Opposite(util.Opposite(side)), side);
    EXPECT_EQ(util.Opposite(side), (s + 2) % 4);
    // Each side starts at the corner that belongs to it and ends where the next starts.
    KROSurParam start, end, nextStart, nextEnd;
    util.GetSurfBorderParams(plane, side, start, end);
    util.GetSurfBorderParams(plane, static_cast<KROM2PyxSide>((s + 1) % 4), nextStart, nextEnd);
    EXPECT_EQ(util.GetSide(plane, start), side);
    EXPECT_TRUE(end.IsEqual(nextStart, 0));
  }
  EXPECT_EQ(util.Opposite(KROM2PyxSideNone), KROM2PyxSideNone);
  double low[2], high[2];
  util.GetGlobalExtremities(plane, low, high);
  EXPECT_EQ(low[0], 0);
  EXPECT_EQ(high[1], 4);
  // A u span below 0.0002: the tolerance is half of it.
  plane->SetLimits(KROSurLimits(0, 0.0001, 0, 4, plane));
  EXPECT_EQ(util.GetSide(plane, KROSurParam(0.00004, 2)), KROM2PyxSideUMin);
  EXPECT_EQ(util.GetSide(plane, KROSurParam(0.00006, 2)), KROM2PyxSideUMax);
}

TEST_F(M2PyxSurfUtility, NearestSideAndProjection) {
  // Within the resolution of side 2: v set to vMax.
  KROSurParam projected;
  EXPECT_EQ(util.ComputeNearestSide(plane, KROSurParam(5, 3.9995), projected), KROM2PyxSideVMax);
  EXPECT_EQ(projected.GetV(), 4);
  EXPECT_EQ(projected.GetU(), 5);
  EXPECT_EQ(projected.GetReference(), plane);
  // Deep inside, by distance in space: side 2 at 0.5, then side 3 at 1.
  EXPECT_EQ(util.ComputeNearestSide(plane, KROSurParam(2, 3.5), projected), KROM2PyxSideVMax);
  EXPECT_EQ(projected.GetV(), 4);
  EXPECT_EQ(util.GetNearestSide(plane, KROSurParam(1, 2.5)), KROM2PyxSideUMin);
  EXPECT_EQ(util.GetNearestSide(plane, KROSurParam(9.9, 2)), KROM2PyxSideUMax);
  // On the cylinder about an oblique axis, nearer the top circle.
  const KROSurLimits c = Box(cylinder);
  const KROSurParam high(c.GetUMin() + 0.3 * (c.GetUMax() - c.GetUMin()), c.GetVMax() - 0.1 * (c.GetVMax() - c.GetVMin()));
  EXPECT_EQ(util.ComputeNearestSide(cylinder, high, projected), KROM2PyxSideVMax);
  EXPECT_NEAR(projected.GetV(), c.GetVMax(), kClose);
  EXPECT_NEAR(projected.GetU(), high.GetU(), kClose);
  // A surface nothing else uses outlives the sides measured on it.
  KROPlane* loose = factory->CreatePlane(KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0), KROMathPoint(0, 1, 0));
  loose->SetLimits(KROSurLimits(0, 1, 0, 1, loose));
  EXPECT_EQ(util.ComputeNearestSide(loose, KROSurParam(0.5, 0.4), projected), KROM2PyxSideVMin);
  KROPLine* onSide = factory->CreatePLine(KROSurParam(0, 0.5), KROSurParam(0.0001, 1), loose);
  EXPECT_EQ(util.ComputeConfusedSide(onSide, kResolution), KROM2PyxSideUMin);
  EXPECT_TRUE(factory->IsValidObject(loose));
  factory->Remove(onSide);
  factory->Remove(loose);
}

TEST_F(M2PyxSurfUtility, VectorsAlongAndAcrossSides) {
  const KROSurParam p(3, 1);
  KROMathVector du, dv, out;
  plane->Eval(p, nullptr, &du, &dv);
  const KROMathVector expected[4] = {-dv, du, dv, -du};
  const KROMathVector along[4] = {du, dv, -du, -dv};
  for (int s = 0; s < 4; ++s) {
    util.GetVectorOut(plane, p, static_cast<KROM2PyxSide>(s), out);
    EXPECT_LT((out - expected[s]).Norm(), kClose) << s;
    util.GetDirectBorderVector(plane, p, static_cast<KROM2PyxSide>(s), out);
    EXPECT_LT((out - along[s]).Norm(), kClose) << s;
  }
  // The sphere's south pole: the u derivative vanishes; leaving across
  // side 3 is rebuilt from the normal, tangent to the sphere and pointing
  // where -dS/du points just beside the pole.
  const KROSurLimits b = Box(sphere);
  const KROSurParam pole(b.GetUMin() + 1.0, b.GetVMin());
  util.GetVectorOut(sphere, pole, KROM2PyxSideUMin, out);
  sphere->Eval(pole, nullptr, &du, &dv);
  const KROMathDirection normal = sphere->EvalNormal(pole);
  EXPECT_GT(out.Norm(), 0.1);
  EXPECT_LT(std::fabs(out * normal), kClose * out.Norm());
  EXPECT_LT(std::fabs(out * dv), kClose * out.Norm() * dv.Norm());
  KROMathVector nearDu, nearDv;
  sphere->Eval(KROSurParam(pole.GetU(), pole.GetV() + 0.01), nullptr, &nearDu, &nearDv);
  EXPECT_GT(out * -nearDu, 0.99 * out.Norm() * nearDu.Norm());
  // Side 0 of the sphere is its south pole: its border vector is side 1's.
  EXPECT_TRUE(util.ComputeDegeneration(sphere, KROM2PyxSideVMin));
  EXPECT_TRUE(util.ComputeDegeneration(sphere, KROM2PyxSideVMax));
  EXPECT_FALSE(util.ComputeDegeneration(sphere, KROM2PyxSideUMax));
  EXPECT_FALSE(util.ComputeDegeneration(plane, KROM2PyxSideVMin));
  const KROSurParam onSide0(b.GetUMin() + 2.0, b.GetVMin());
  util.GetDirectBorderVector(sphere, onSide0, KROM2PyxSideVMin, out);
  sphere->Eval(onSide0, nullptr, &du, &dv);
  EXPECT_LT((out - dv).Norm(), kClose);
  // A segment of the plane shorter than a tolerance given.
  const KROSurParam a(1, 1), c(1.0005, 1);
  const double loose = 0.001, tight = 0.0001;
  EXPECT_TRUE(util.ComputeDegeneration(plane, KROM2PyxSideNone, &a, &c, &loose));
  EXPECT_FALSE(util.ComputeDegeneration(plane, KROM2PyxSideNone, &a, &c, &tight));
}

TEST_F(M2PyxSurfUtility, ClosuresAndPLinesOfTheBox) {
  int inU = -1, inV = -1;
  util.GetClosure(cylinder, inU, inV);
  EXPECT_EQ(inU, 1);
  EXPECT_EQ(inV, 0);
  util.GetClosure(plane, inU, inV);
  EXPECT_EQ(inU + inV, 0);
  util.GetClosure(sphere, inU, inV);
  EXPECT_EQ(inU, 1);
  EXPECT_EQ(inV, 0);

  KROPLine* sides[4] = {};
  ASSERT_EQ(util.GetSurfaceBoundaries(plane, sides), 4);
  for (int s = 0; s < 4; ++s) {
    KROSurParam start, end;
    util.GetSurfBorderParams(plane, static_cast<KROM2PyxSide>(s), start, end);
    KROCrvLimits l;
    sides[s]->GetLimits(l);
    EXPECT_TRUE(sides[s]->EvalSurParam(l.GetLow()).IsEqual(start, kClose));
    EXPECT_TRUE(sides[s]->EvalSurParam(l.GetHigh()).IsEqual(end, kClose));
    factory->Remove(sides[s]);
  }
  // Across the box through (3, 1), ending on the side named.
  struct Row {
    KROM2PyxSide side;
    double u0, v0, u1, v1;
  };
  const Row rows[] = {{KROM2PyxSideUMax, 0, 1, 10, 1}, {KROM2PyxSideUMin, 10, 1, 0, 1}, {KROM2PyxSideVMin, 3, 0, 3, 4},
                      {KROM2PyxSideVMax, 3, 4, 3, 0}, {KROM2PyxSideNone, 0, 0, 10, 4}};
  for (const Row& row : rows) {
    KROPLine* line = util.CreateNormalUVPLine(plane, KROSurParam(3, 1), row.side);
    KROCrvLimits l;
    line->GetLimits(l);
    EXPECT_TRUE(line->EvalSurParam(l.GetLow()).IsEqual(KROSurParam(row.u0, row.v0), kClose)) << row.side;
    EXPECT_TRUE(line->EvalSurParam(l.GetHigh()).IsEqual(KROSurParam(row.u1, row.v1), kClose)) << row.side;
    factory->Remove(line);
  }
}

TEST_F(M2PyxSurfUtility, ResolutionsInParameterSpace) {
  // Planes and cylinders by their parameter scales; others by the
  // derivatives at the parameter: on the sphere at latitude 60 degrees the
  // u resolution doubles against the v one.
  struct Row {
    KROSurface* surface;
    double u, v;
  };
  const KROSurLimits s = Box(sphere), c = Box(cylinder);
  const Row rows[] = {{plane, 3, 1}, {cylinder, c.GetUMin() + 1, c.GetVMin() + 2}, {sphere, s.GetUMin() + 1, 3 * kPi / 3}};
  for (const Row& row : rows) {
    KROMathVector du, dv;
    row.surface->Eval(KROSurParam(row.u, row.v), nullptr, &du, &dv);
    double ru = 0, rv = 0;
    util.GetUVResolution(row.surface, KROSurParam(row.u, row.v), kResolution, ru, rv);
    EXPECT_NEAR(ru * du.Norm(), kResolution, kClose);
    EXPECT_NEAR(rv * dv.Norm(), kResolution, kClose);
  }
  double ru = 0, rv = 0;
  util.GetUVResolution(sphere, KROSurParam(s.GetUMin() + 1, kPi), kResolution, ru, rv);
  EXPECT_NEAR(ru, 2 * rv, kClose);
  // Over a pcurve along latitude 60 degrees: the largest derivative at its
  // ends divides where it is below 1 (along u), not where it is 1 (along v).
  KROPLine* parallel = factory->CreatePLine(KROSurParam(s.GetUMin() + 1, kPi), KROSurParam(s.GetUMin() + 2, kPi), sphere);
  util.GetUVResolution(sphere, parallel, kResolution, ru, rv);
  EXPECT_NEAR(ru, 2 * kResolution, kClose);
  EXPECT_NEAR(rv, kResolution, kClose);
  factory->Remove(parallel);
}

TEST_F(M2PyxSurfUtility, PCurvesAlongSidesAndTheirConfusion) {
  struct Row {
    double u0, v0, u1, v1;
    KROM2PyxSide side, nearest, confused;
  };
  // On the box [0,10]x[0,4] at resolution 0.001.
  const Row rows[] = {
      {9.99995, 0.5, 9.99995, 3.5, KROM2PyxSideUMax, KROM2PyxSideUMax, KROM2PyxSideUMax},
      {0.00015, 3, 0.00015, 1, KROM2PyxSideUMin, KROM2PyxSideUMin, KROM2PyxSideUMin},
      {1, 0.0005, 4, 0.0005, KROM2PyxSideNone, KROM2PyxSideVMin, KROM2PyxSideVMin},
      {8, 3.9999, 2, 3.9999, KROM2PyxSideVMax, KROM2PyxSideVMax, KROM2PyxSideVMax},
      {0.3, 1, 0.3, 3, KROM2PyxSideNone, KROM2PyxSideUMin, KROM2PyxSideNone},
      {9.7, 1, 9.7, 3, KROM2PyxSideNone, KROM2PyxSideUMax, KROM2PyxSideNone},
      {1, 1, 9, 3, KROM2PyxSideNone, KROM2PyxSideNone, KROM2PyxSideNone},
  };
  for (const Row& row : rows) {
    KROPLine* line = factory->CreatePLine(KROSurParam(row.u0, row.v0), KROSurParam(row.u1, row.v1), plane);
    EXPECT_EQ(util.GetSide(line), row.side) << row.u0 << "," << row.v0;
    EXPECT_EQ(util.GetNearestSide(line), row.nearest) << row.u0 << "," << row.v0;
    EXPECT_EQ(util.ComputeConfusedSide(line, kResolution), row.confused) << row.u0 << "," << row.v0;
    factory->Remove(line);
  }
  // 0.05 from side 1: confused only once the tolerance has grown.
  KROPLine* line = factory->CreatePLine(KROSurParam(9.95, 1), KROSurParam(9.95, 3), plane);
  KROPLine* border = nullptr;
  EXPECT_EQ(util.GetPotentiallyConfusedEdge(line, plane, border), KROM2PyxSideUMax);
  ASSERT_NE(border, nullptr);
  KROCrvLimits l;
  border->GetLimits(l);
  EXPECT_TRUE(border->EvalSurParam(l.GetLow()).IsEqual(KROSurParam(10, 0), kClose));
  factory->Remove(border);
  EXPECT_EQ(util.ComputeConfusedSide(line, kResolution), KROM2PyxSideNone);
  factory->Remove(line);
}

TEST_F(M2PyxSurfUtility, GridNeighboursAndBorders) {
  const double p[2] = {0.2, 0.5};
  const double candidates[3][2] = {{0.6, 1.5}, {3, 1.5}, {0.6, 1.5}};
  double q[2];
  util.GetNearestUVOppositeParam(p, 3, candidates, q);
  EXPECT_EQ(q[0], 0.6);
  EXPECT_EQ(RaisedNumber([&] { util.GetNearestUVOppositeParam(p, 0, candidates, q); }), 0x20001u);

  // The plane cut to the unit box, its neighbour in the next column.
  plane->SetLimits(KROSurLimits(0, 1, 0, 1, plane));
  const int here[2] = {0, 0}, right[2] = {0, 1}, diagonal[2] = {1, 1}, same[2] = {0, 0};
  KROSurParam out;
  int flags[2] = {};
  util.GetParamNearOppositeSurface(p, plane, here, 1, candidates, plane, right, out, flags);
  EXPECT_NEAR(out.GetU(), 0.4, kClose);
  EXPECT_EQ(out.GetV(), 1);
  EXPECT_EQ(flags[0], 10);
  EXPECT_EQ(flags[1], 1);
  // Beyond the box: clamped to its high u, flagged high.
  util.GetParamNearOppositeSurface(p, plane, here, 1, candidates + 1, plane, right, out, flags);
  EXPECT_EQ(out.GetU(), 1);
  EXPECT_EQ(flags[0], 1);
  util.GetParamNearOppositeSurface(p, plane, diagonal, 1, candidates, plane, here, out, flags);
  EXPECT_EQ(out.GetU(), 0);
  EXPECT_EQ(out.GetV(), 0);
  EXPECT_EQ(flags[0] + flags[1], 0);
  EXPECT_EQ(RaisedNumber([&] { util.GetParamNearOppositeSurface(p, plane, here, 1, candidates, plane, same, out, flags); }),
            0x20001u);

  const double first[2] = {1, 2}, last[2] = {3, 6}, flat[2] = {1, 9};
  double point[2];
  util.ComputeOnBorder(first, last, 0, 2, point);
  EXPECT_EQ(point[1], 4);
  util.ComputeOnBorder(first, last, 1, 5, point);
  EXPECT_EQ(point[0], 2.5);
  util.ComputeOnBorder(first, flat, 0, 1, point);
  EXPECT_EQ(point[1], 2);
}

// Grid surfaces of one plane, row i over u in [i, i+1], column j over v in
// [j, j+1]; the skips each collects, deleted with the grid.
class M2PyxSurfacesSkip : public M2PyxSurfUtility {
 protected:
  void Grid(int r, int c) {
    rows = r;
    columns = c;
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < columns; ++j) {
        KROPlane* patch = factory->CreatePlane(KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0), KROMathPoint(0, 1, 0));
        patch->SetLimits(KROSurLimits(i, i + 1, j, j + 1, patch));
        surfaces.push_back(patch);
      }
    skips.resize(surfaces.size());
    objects = factory->GetNbObjects();
  }
  void Jump(int from, double u0, double v0, int to, double u1, double v1) {
    const int grid[2] = {from, to};
    const KROSurParam params[2] = {KROSurParam(u0, v0, surfaces[from]), KROSurParam(u1, v1, surfaces[to])};
    util.GetSurfacesSkip(grid, params, rows, columns, surfaces.data(), skips.data());
  }
  // Skip k of surface index: its two parameters and sides.
  void ExpectSkip(int index, int k, double u0, double v0, KROM2PyxSide s0, double u1, double v1, KROM2PyxSide s1) {
    ASSERT_GT(skips[index].Size(), k - 1);
    KROSurParam from, to;
    KROM2PyxSide fromSide = KROM2PyxSideNone, toSide = KROM2PyxSideNone;
    skips[index][k]->GetSurfaceSkip(from, fromSide, to, toSide);
    EXPECT_TRUE(from.IsEqual(KROSurParam(u0, v0), kClose)) << index;
    EXPECT_TRUE(to.IsEqual(KROSurParam(u1, v1), kClose)) << index;
    EXPECT_EQ(fromSide, s0) << index;
    EXPECT_EQ(toSide, s1) << index;
    EXPECT_EQ(from.GetReference(), surfaces[index]);
  }
  int Count() const {
    int n = 0;
    for (const auto& list : skips) n += list.Size();
    return n;
  }
  void Clear() {
    for (auto& list : skips) {
      for (int k = 1; k <= list.Size(); ++k) delete list[k];
      list.RemoveAll();
    }
  }
  void TearDown() override {
    Clear();
    M2PyxSurfUtility::TearDown();
  }
  int rows = 0, columns = 0;
  std::vector<KROSurface*> surfaces;
  std::vector<KROListPtr<KROM2PyxSurfaceSkip>> skips;
};

TEST_F(M2PyxSurfacesSkip, OnlyTheSurfacesPassedOverBetweenTheEnds) {
  // One row of four: from the first to the fourth, skips on the second and
  // third only, entering through side 0 and leaving through side 2.
  Grid(1, 4);
  Jump(0, 0.5, 0.9, 3, 0.5, 3.2);
  EXPECT_EQ(Count(), 2);
  ExpectSkip(1, 1, 0.5, 1, KROM2PyxSideVMin, 0.5, 2, KROM2PyxSideVMax);
  ExpectSkip(2, 1, 0.5, 2, KROM2PyxSideVMin, 0.5, 3, KROM2PyxSideVMax);
  Clear();
  // Back the other way, oblique: through side 2 in, side 0 out.
  Jump(3, 0.8, 3.5, 0, 0.2, 0.5);
  EXPECT_EQ(Count(), 2);
  ExpectSkip(2, 1, 0.7, 3, KROM2PyxSideVMax, 0.5, 2, KROM2PyxSideVMin);
  ExpectSkip(1, 1, 0.5, 2, KROM2PyxSideVMax, 0.3, 1, KROM2PyxSideVMin);
  Clear();
  // Neighbours: nothing passed over.
  Jump(1, 0.5, 1.5, 2, 0.5, 2.5);
  EXPECT_EQ(Count(), 0);
}

TEST_F(M2PyxSurfacesSkip, DiagonalJumpsAndExactCorners) {
  Grid(2, 2);
  // Across u = 1 at v = 0.7 before v = 1 at u = 1.3: over the surface of
  // row 1, column 0, in through side 3 and out through side 2.
  Jump(0, 0.5, 0.2, 3, 1.5, 1.2);
  EXPECT_EQ(Count(), 1);
  ExpectSkip(2, 1, 1, 0.7, KROM2PyxSideUMin, 1.3, 1, KROM2PyxSideVMax);
  Clear();
  // Across v = 1 first: over row 0, column 1, out through side 1.
  Jump(0, 0.2, 0.5, 3, 1.2, 1.5);
  EXPECT_EQ(Count(), 1);
  ExpectSkip(1, 1, 0.7, 1, KROM2PyxSideVMin, 1, 1.3, KROM2PyxSideUMax);
  Clear();
  // Through the grid's middle corner exactly: nothing passed over.
  Jump(0, 0.5, 0.5, 3, 1.5, 1.5);
  EXPECT_EQ(Count(), 0);
  Jump(2, 1.5, 0.5, 1, 0.5, 1.5);
  EXPECT_EQ(Count(), 0);
}

}  // namespace
