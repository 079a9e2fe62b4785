// Skin operator: planar faces in boxes, faces bounded by pcurves (with and
// without limits and orientations), inner loops, skins on closed surfaces.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "KROBodyChecker.h"
#include "KROCrvLimits.h"
#include "KROCylinder.h"
#include "KROLoop.h"
#include "KROMassProperties1D.h"
#include "KROMathConstants.h"
#include "KROPCircle.h"
#include "KROPLine.h"
#include "KROPLXOutput.h"
#include "KROPrimitiveFixtures.h"
#include "KROSphere.h"
#include "KROSurLimits.h"
#include "KROTopEngineRegistry.h"
#include "KROTorus.h"
#include "KROTypeCodes.h"

using namespace kro_fixtures;

namespace {

// Builds skins from a surface, a surface with a box, or a ring of pcurves, and checks the faces by
// cell counts, perimeter and area. The two measures complement each other: EdgeLength and
// LoopPerimeter ignore direction, whereas CalcArea is signed and shows which way a loop turns. The
// usual order is constructor, Run, then GetResult or GetShell, with holes added through
// AddInternalLoop. Bad input is mostly refused in the constructor, before Run, and the tests there
// check that no objects are left in the factory.
double EdgeLength(KROEdge* edge) {
  KROCrvParam a, b;
  edge->GetVerticesParamsOnEdgeCurve(&a, &b);
  KROMassProperties1D m(edge->GetCurve());
  // The parameters are those of the edge's start and end, so an edge running against its curve can
  // give a > b; the absolute value keeps its length positive.
  return std::fabs(m.GetLengthFromParams(a, b));
}

// Perimeter of one loop and the edges' orientations in it.
double LoopPerimeter(KRODomain* loop) {
  // Lengths are summed without regard to orientation, so a hole's loop has a positive perimeter
  // even though its area is negative.
  double p = 0.0;
  for (int32_t i = 1; i <= loop->GetNbCellUses(); ++i) p += EdgeLength(static_cast<KROEdge*>(loop->GetCell(i)));
  return p;
}

KROFace* FirstFace(KROShell* shell) { return static_cast<KROFace*>(shell->GetCell(1)); }

// ------------------------------------------------------------------ planar

TEST(SkinOperator, PlaneInBoxGivesOneSquareFace) {
  // Declared before the factory, so it is destroyed after it and still holds the streams while the
  // factory is torn down.
  CapturedStreams quiet;
  FactoryScope f;
  KROPlane* plane = f.Get()->CreatePlane(KROMathPoint(0, 0, 5), KROMathVector(0, 0, 1));
  // The box takes its bounds in pairs, lower then upper, for x, y and z in turn.
  const KROMathBox box(0, 10, 0, 10, 0, 10);
  KROSkinOperator op(f, plane, box);
  op.Run();
  KROBody* body = op.GetResult();
  ASSERT_NE(body, nullptr);
  KROShell* shell = op.GetShell();
  ASSERT_NE(shell, nullptr);
  ASSERT_EQ(shell->GetNbCellUses(), 1);
  KROFace* face = FirstFace(shell);
  ASSERT_EQ(face->GetNbDomains(), 1);
  KRODomain* loop = face->GetDomain(1);
  EXPECT_EQ(loop->GetNbCellUses(), 4);
  EXPECT_NEAR(LoopPerimeter(loop), 40.0, 1e-9);
  EXPECT_NEAR(static_cast<KROLoop*>(loop)->CalcArea(), 100.0, 1e-9);
  EXPECT_EQ(CountCells(body, 0), 4);
  ExpectValid(body);
  // The corners are those of the box at z = 5.
  KROListPtrKROCell vertices;
  body->GetAllCells(vertices, 0);
  for (int i = 1; i <= vertices.Size(); ++i) {
    const KROMathPoint p = VertexPoint(vertices[i]);
    EXPECT_NEAR(p.GetZ(), 5.0, 1e-9);
    // The smaller of x and 10 - x is zero just at the two walls: x = 10 gives 0, x = 4 gives 4,
    // and x = 12, outside the box, gives -2.
    EXPECT_NEAR(std::fmin(p.GetX(), 10 - p.GetX()), 0.0, 1e-9);
    EXPECT_NEAR(std::fmin(p.GetY(), 10 - p.GetY()), 0.0, 1e-9);
  }
}

TEST(SkinOperator, FullPlaneGivesAnInfiniteFaceBoundedByTheSidesOfItsLimits) {
  FactoryScope f;
  KROPlane* plane = f.Get()->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  KROSkinOperator op(f, plane);
  op.Run();
  KROFace* face = FirstFace(op.GetShell());
  EXPECT_EQ(face->GetInfinite(), 1);
  KRODomain* loop = face->GetDomain(1);
  ASSERT_EQ(loop->GetNbCellUses(), 4);
  // The limits reach one model size either way from the origin, so a side is twice that. The
  // tolerance is scaled by the area because a fixed one would mean nothing at this size.
  const double size = 2.0 * f.Get()->GetModelSize();
  EXPECT_NEAR(static_cast<KROLoop*>(loop)->CalcArea(), size * size, 1e-6 * size * size);
}

TEST(SkinOperator, ObliquePlaneThroughBoxGivesTheHexagon) {
  CapturedStreams quiet;
  FactoryScope f;
  // The plane x + y + z = 15 cuts the box [0,10]^3 in a regular hexagon of
  // side 5 sqrt 2.
  KROPlane* plane = f.Get()->CreatePlane(KROMathPoint(5, 5, 5), KROMathVector(1, 1, 1));
  KROSkinOperator op(f, plane, KROMathBox(0, 10, 0, 10, 0, 10));
  op.Run();
  KROFace* face = FirstFace(op.GetShell());
  KRODomain* loop = face->GetDomain(1);
  EXPECT_EQ(loop->GetNbCellUses(), 6);
  // With side squared equal to 50, the perimeter is about 42.43 and the area 1.5 * sqrt(3) * 50,
  // about 129.9.
  const double side = 5.0 * std::sqrt(2.0);
  EXPECT_NEAR(LoopPerimeter(loop), 6 * side, 1e-9);
  EXPECT_NEAR(static_cast<KROLoop*>(loop)->CalcArea(), 1.5 * std::sqrt(3.0) * side * side, 1e-8);
  ExpectValid(op.GetResult());
}

TEST(SkinOperator, PlaneMissingTheBoxRaisesWithTheFaceOperatorsMessage) {
  FactoryScope f;
  KROPlane* plane = f.Get()->CreatePlane(KROMathPoint(0, 0, 50), KROMathVector(0, 0, 1));
  KROPLXOutput::std_err.BeginCapture();
  // There is no Run here: the box is intersected in the constructor, so that is where a miss
  // raises.
  const CaughtError e = CatchError([&] { KROSkinOperator op(f, plane, KROMathBox(0, 10, 0, 10, 0, 10)); });
  const std::string err = KROPLXOutput::std_err.EndCapture();
  EXPECT_EQ(e.key, "TopOpInNull");
  EXPECT_EQ(e.number, 0);
  // The key alone is the general one for null input; the text on the error stream is what ties the
  // failure to the box, so it is matched word for word.
  EXPECT_NE(err.find("Error in KROFaceOperator : Plan does not cross the box "), std::string::npos);
}

// ------------------------------------------------------------------ pcurves

// A square of side 4 in the xy plane, as four line pcurves in loop order,
// each either along the loop or reversed.
struct Square {
  KROPlane* plane;
  KROPCurve* sides[4];
};

Square MakeSquare(KROGeoFactory* f, const bool reversed[4]) {
  Square s;
  s.plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  // The corners go counter-clockwise. Reversing a side swaps its two ends but leaves its place in
  // the array, so the ring order stays valid in every combination.
  const KROSurParam c[4] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  for (int i = 0; i < 4; ++i) {
    const KROSurParam& a = c[i];
    const KROSurParam& b = c[(i + 1) % 4];
    s.sides[i] = reversed[i] ? f->CreatePLine(b, a, s.plane) : f->CreatePLine(a, b, s.plane);
  }
  return s;
}

TEST(SkinOperator, PCurvesWithoutOrientationsAreOrientedByTheArrangement) {
  CapturedStreams quiet;
  // No orientations are passed, so the operator must work them out from which ends meet. In the
  // mixed case sides 2 and 3 run backwards and have to be turned to join sides 1 and 4.
  struct Case {
    const char* name;
    bool reversed[4];
  };
  const Case cases[] = {{"along", {false, false, false, false}},
                        {"all reversed", {true, true, true, true}},
                        {"mixed", {false, true, true, false}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FactoryScope f;
    Square s = MakeSquare(f, c.reversed);
    KROSkinOperator op(f, 4, s.sides, nullptr, KROBodyFreezeOff, nullptr);
    op.Run();
    KROBody* body = op.GetResult();
    ExpectValid(body);
    KROFace* face = FirstFace(op.GetShell());
    KROLoop* loop = static_cast<KROLoop*>(face->GetDomain(1));
    EXPECT_NEAR(loop->CalcArea(), 16.0, 1e-9);
    EXPECT_NEAR(LoopPerimeter(loop), 16.0, 1e-9);
    // Each edge runs against its curve exactly when its pcurve was reversed.
    KROListPtrKROCell edges;
    body->GetAllCells(edges, 1);
    // This relies on the body listing its edges in the order of the input pcurves: edge i belongs
    // to reversed[i - 1].
    for (int i = 1; i <= 4; ++i) {
      KROEdge* e = static_cast<KROEdge*>(edges[i]);
      int16_t o = 0;
      e->GetCurve(&o);
      EXPECT_EQ(o, c.reversed[i - 1] ? -1 : 1) << "edge " << i;
    }
  }
}

TEST(SkinOperator, ClockwiseOrientedInputTurnsTheFaceOver) {
  CapturedStreams quiet;
  FactoryScope f;
  const bool none[4] = {false, false, false, false};
  Square s = MakeSquare(f, none);
  // The loop given backwards: sides in reverse order, each used backwards.
  KROPCurve* sides[4] = {s.sides[3], s.sides[2], s.sides[1], s.sides[0]};
  KROCrvLimits limits[4];
  // Side 4 used backwards runs from (0,0) to (0,4), the next from (0,4) to (4,4), and so on: a
  // closed clockwise walk. With explicit orientations this direction is taken as intended.
  int16_t orientations[4] = {-1, -1, -1, -1};
  for (int i = 0; i < 4; ++i) limits[i] = KROCrvLimits(sides[i]->GetStartParam(), sides[i]->GetEndParam());
  KROSkinOperator op(f, 4, sides, limits, orientations, nullptr, KROBodyFreezeOff, nullptr);
  op.Run();
  KROFace* face = FirstFace(op.GetShell());
  // The operator keeps the given direction and turns the face against its surface, so the loop is
  // counter-clockwise seen from the face and its area is still +16.
  EXPECT_EQ(face->GetGeometryOrientation(), -1);
  EXPECT_NEAR(static_cast<KROLoop*>(face->GetDomain(1))->CalcArea(), 16.0, 1e-9);
  ExpectValid(op.GetResult());
  // The same loop without oriented input has its loop inverted instead.
  KROSkinOperator plain(f, 4, sides, nullptr, KROBodyFreezeOff, nullptr);
  plain.Run();
  EXPECT_EQ(FirstFace(plain.GetShell())->GetGeometryOrientation(), 1);
  EXPECT_NEAR(static_cast<KROLoop*>(FirstFace(plain.GetShell())->GetDomain(1))->CalcArea(), 16.0, 1e-9);
}

TEST(SkinOperator, InnerLoopOfOneCircleGivesAHole) {
  CapturedStreams quiet;
  FactoryScope f;
  const bool none[4] = {false, false, false, false};
  Square s = MakeSquare(f, none);
  KROSkinOperator op(f, 4, s.sides, nullptr, KROBodyFreezeOff, nullptr);
  op.Run();
  KROPCurve* circle = f.Get()->CreatePCircle(1.0, KROSurParam(2, 2), 0.0, KRO2PI, s.plane);
  // The hole is added after Run, so the finished face itself gains a second domain. The circle of
  // radius 1 about (2,2) keeps a distance of 1 from each side of the square.
  op.AddInternalLoop(1, &circle);
  KROFace* face = FirstFace(op.GetShell());
  ASSERT_EQ(face->GetNbDomains(), 2);
  KROLoop* inner = static_cast<KROLoop*>(face->GetDomain(2));
  EXPECT_EQ(inner->GetLocation(), -1);
  EXPECT_EQ(inner->GetNbCellUses(), 2);  // split at its middle
  // The hole runs opposite to the outer loop, so its signed area is -pi, while its perimeter below
  // remains +2 pi.
  EXPECT_NEAR(inner->CalcArea(), -KROPI, 1e-6);
  EXPECT_NEAR(LoopPerimeter(inner), KRO2PI, 1e-9);
  ExpectValid(op.GetResult());
}

TEST(SkinOperator, GapsBetweenPCurvesRaiseBadTopology) {
  FactoryScope f;
  const bool none[4] = {false, false, false, false};
  Square s = MakeSquare(f, none);
  // The last side stops short of the first corner.
  KROPCurve* shortSide = f.Get()->CreatePLine(KROSurParam(0, 4), KROSurParam(0, 1), s.plane);
  KROPCurve* sides[4] = {s.sides[0], s.sides[1], s.sides[2], shortSide};
  KROPLXOutput::std_err.BeginCapture();
  const CaughtError e = CatchError([&] {
    // Constructor and Run are both inside the lambda, so the test accepts the error from either
    // step.
    KROSkinOperator op(f, 4, sides, nullptr, KROBodyFreezeOff, nullptr);
    op.Run();
  });
  const std::string err = KROPLXOutput::std_err.EndCapture();
  EXPECT_EQ(e.className, "KROTopOpIntError");
  EXPECT_EQ(e.key, "TopOpIntBadTopology");
  EXPECT_EQ(e.number, 15);
  EXPECT_NE(err.find("J'ai trouve un trou entre premiere et derniere courbes"), std::string::npos);
}

TEST(SkinOperator, BadPCurveInputRaisesThePartsErrors) {
  FactoryScope f;
  const bool none[4] = {false, false, false, false};
  Square s = MakeSquare(f, none);
  KROPlane* other = f.Get()->CreatePlane(KROMathPoint(0, 0, 1), KROMathVector(0, 0, 1));
  // In parameters this is exactly the square's fourth side; the surface is the one thing wrong
  // with it.
  KROPCurve* foreign = f.Get()->CreatePLine(KROSurParam(0, 4), KROSurParam(0, 0), other);
  KROPCurve* mixed[4] = {s.sides[0], s.sides[1], s.sides[2], foreign};
  KROPCurve* nulls[2] = {nullptr, nullptr};
  const int16_t badOrientations[4] = {1, 1, 0, 1};
  KROCrvLimits limits[4];
  // Default-constructed limits hold no interval and stand for the empty case; the array below
  // covers each pcurve's whole range.
  KROCrvLimits empty[4];
  for (int i = 0; i < 4; ++i) limits[i] = KROCrvLimits(s.sides[i]->GetStartParam(), s.sides[i]->GetEndParam());
  const int16_t good[4] = {1, 1, 1, 1};
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* key;
    int number;
  };
  KROGeoFactory* g = f;
  // Missing input (no surface, no curves, a null entry or null limits) gives TopOpInNull with
  // number 0. Input that is present but unusable gives TopOpIntBadGeometry with number 16. No case
  // calls Run, so the constructor must do all these checks.
  const Case cases[] = {
      {"null surface", [&] { KROSkinOperator(g, static_cast<KROSurface*>(nullptr)); }, "TopOpInNull", 0},
      {"count 0", [&] { KROSkinOperator(g, 0, s.sides, nullptr, KROBodyFreezeOff, nullptr); }, "TopOpInNull", 0},
      {"null pcurve", [&] { KROSkinOperator(g, 2, nulls, nullptr, KROBodyFreezeOff, nullptr); }, "TopOpInNull", 0},
      {"null limits", [&] { KROSkinOperator(g, 4, s.sides, nullptr, good, nullptr, KROBodyFreezeOff, nullptr); },
       "TopOpInNull", 0},
      {"another surface", [&] { KROSkinOperator(g, 4, mixed, nullptr, KROBodyFreezeOff, nullptr); },
       "TopOpIntBadGeometry", 16},
      {"orientation 0", [&] { KROSkinOperator(g, 4, s.sides, limits, badOrientations, nullptr, KROBodyFreezeOff, nullptr); },
       "TopOpIntBadGeometry", 16},
      {"empty limits", [&] { KROSkinOperator(g, 4, s.sides, empty, good, nullptr, KROBodyFreezeOff, nullptr); },
       "TopOpIntBadGeometry", 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CapturedStreams quiet;
    // The count is taken anew for each case, so objects left by one failure cannot upset the cases
    // after it.
    const int before = g->GetNbObjects();
    const CaughtError e = CatchError(c.call);
    ASSERT_TRUE(e.raised);
    EXPECT_EQ(e.key, c.key);
    EXPECT_EQ(e.number, c.number);
    EXPECT_EQ(e.catalog, "BrepOps");
    // The operator's bodies went with it.
    EXPECT_EQ(g->GetNbObjects(), before);
  }
}

// ------------------------------------------------------------------ closed surfaces

TEST(SkinOperator, FullCylinderGivesTwoFacesWhoseSeamCarriesTwoPCurves) {
  CapturedStreams quiet;
  FactoryScope f;
  KROCylinder* cylinder = f.Get()->CreateCylinder(KROMathAxis(), 2.0, 0.0, 10.0, 0.0, KRO2PI);
  KROSkinOperator op(f, cylinder);
  op.Run();
  KROBody* body = op.GetResult();
  const TopologyCounts c = CountTopology(body);
  EXPECT_EQ(c.shells, 1);
  // A full turn is split into two half cylinders. The six edges are the seam, the cut line and two
  // halves of each end circle, and each circle has two vertices.
  EXPECT_EQ(c.faces, 2);
  EXPECT_EQ(c.edges, 6);
  EXPECT_EQ(c.vertices, 4);
  ExpectValid(body);
  EXPECT_LT(MaxPCurveGap(body), 1e-7);
  // The seam (at u = 0 and u = 2 pi r) and the cut line (u = pi r) each
  // carry one pcurve per face; the four circle halves one.
  KROListPtrKROCell edges;
  body->GetAllCells(edges, 1);
  int twoPCurves = 0;
  for (int i = 1; i <= edges.Size(); ++i) {
    KROEdge* e = static_cast<KROEdge*>(edges[i]);
    KROListPtr<KROPCurve> pcs;
    const int n = e->GetCurve()->GetPCurvesOn(cylinder, pcs);
    KROListPtrKROCell faces;
    e->GetBnddFaces(body, faces);
    // An edge shared by two faces needs a pcurve for each of them, even when both lie on the same
    // surface; a border edge needs one.
    EXPECT_EQ(n, faces.Size());
    if (n == 2) ++twoPCurves;
  }
  EXPECT_EQ(twoPCurves, 2);
  // Total area of the lateral surface.
  double area = 0.0;
  KROListPtrKROCell faces;
  body->GetAllCells(faces, 2);
  // Since u is measured as arc length here, the area in parameters equals the true area: 2 pi * 2
  // * 10, about 125.66.
  for (int i = 1; i <= faces.Size(); ++i) area += static_cast<KROLoop*>(faces[i]->GetDomain(1))->CalcArea();
  EXPECT_NEAR(area, KRO2PI * 2.0 * 10.0, 1e-6);
  EXPECT_TRUE(op.GetShell()->IsClosed() == 0);  // open at both ends
}

TEST(SkinOperator, FullTorusGivesFourFacesAndEightSharedEdges) {
  CapturedStreams quiet;
  FactoryScope f;
  KROTorus* torus = f.Get()->CreateTorus(KROMathAxis(), 10.0, 0.0, KRO2PI, 2.0, 0.0, KRO2PI);
  KROSkinOperator op(f, torus);
  op.Run();
  KROBody* body = op.GetResult();
  const TopologyCounts c = CountTopology(body);
  // Both directions close, and each is cut in two, giving 2 * 2 = 4 faces. Their 16 sides are
  // shared in pairs, giving 8 edges, and 4 - 8 + 4 = 0 as a torus requires.
  EXPECT_EQ(c.faces, 4);
  EXPECT_EQ(c.edges, 8);
  EXPECT_EQ(c.vertices, 4);
  ExpectValid(body);
  EXPECT_LT(MaxPCurveGap(body), 1e-7);
  EXPECT_TRUE(op.GetShell()->IsClosed());
  KROListPtrKROCell edges;
  body->GetAllCells(edges, 1);
  for (int i = 1; i <= edges.Size(); ++i) {
    KROListPtr<KROPCurve> pcs;
    // A torus has no border, so every edge lies between two faces and carries two pcurves.
    EXPECT_EQ(static_cast<KROEdge*>(edges[i])->GetCurve()->GetPCurvesOn(torus, pcs), 2);
  }
}

TEST(SkinOperator, FullSphereMergesThePoleVertices) {
  CapturedStreams quiet;
  FactoryScope f;
  KROSphere* sphere = f.Get()->CreateSphere(KROMathPoint(0, 0, 0), 3.0);
  KROSkinOperator op(f, sphere);
  op.Run();
  KROBody* body = op.GetResult();
  const TopologyCounts c = CountTopology(body);
  // The full turn is cut into two halves running from pole to pole. Each pole is one vertex shared
  // by both, and 2 - 2 + 2 = 2 as a sphere requires.
  EXPECT_EQ(c.faces, 2);
  EXPECT_EQ(c.edges, 2);  // the seam and the cut meridian; the pole sides collapse
  EXPECT_EQ(c.vertices, 2);
  ExpectValid(body);
  EXPECT_TRUE(op.GetShell()->IsClosed());
}

TEST(SkinOperator, NarrowerLimitsGiveOneFaceAndSetLimitsSwitchesOnce) {
  CapturedStreams quiet;
  FactoryScope f;
  KROCylinder* cylinder = f.Get()->CreateCylinder(KROMathAxis(), 1.0, 0.0, 5.0, 0.0, KRO2PI);
  KROSurLimits half(0.0, KROPI, 0.0, 5.0, cylinder);
  // The operator goes by the surface's current limits, so they are narrowed before it is
  // constructed. A half turn does not close, hence one face with four edges and no seam.
  cylinder->SetLimits(half);
  KROSkinOperator narrow(f, cylinder);
  narrow.Run();
  EXPECT_EQ(CountCells(narrow.GetResult(), 2), 1);
  EXPECT_EQ(CountCells(narrow.GetResult(), 1), 4);

  // This one also starts from the half limits still set on the cylinder. Two faces at the end show
  // that the first SetLimits widened it and the second had no effect.
  KROSkinOperator switched(f, cylinder);
  KROSurLimits whole;
  cylinder->GetMaxLimits(whole);
  // The radius is 1, so 2 pi is the full turn in u whether read as an angle or as an arc length.
  whole.SetLimits(0.0, KRO2PI, 0.0, 5.0);
  switched.SetLimits(whole);
  switched.SetLimits(half);  // does not switch back
  switched.Run();
  EXPECT_EQ(CountCells(switched.GetResult(), 2), 2);
}

// A hole in a skin on a closed surface is cut by the boolean difference of
// the kernel, which comes with the cutting engine.
TEST(SkinOperator, HoleInFullCylinderIsCutByTheDifference) {
  FactoryScope f;
  KROCylinder* cylinder = f.Get()->CreateCylinder(KROMathAxis(), 2.0, 0.0, 10.0, 0.0, KRO2PI);
  KROSkinOperator op(f, cylinder);
  op.Run();
  // A circle straddling the seam (u = 0) around height 5.
  KROPCurve* circle = f.Get()->CreatePCircle(1.0, KROSurParam(0.0, 5.0), 0.0, KRO2PI, cylinder);
  op.AddInternalLoop(1, &circle);
  KROBody* body = op.GetResult();
  ExpectValid(body);
  double area = 0.0;
  KROListPtrKROCell faces;
  body->GetAllCells(faces, 2);
  // All loops are summed with their signs, so the total is right whether the hole becomes an inner
  // loop or a notch in a face's outer loop.
  for (int i = 1; i <= faces.Size(); ++i)
    for (int32_t d = 1; d <= faces[i]->GetNbDomains(); ++d)
      area += static_cast<KROLoop*>(faces[i]->GetDomain(d))->CalcArea();
  // The full surface is 40 pi and the circle takes away pi, leaving about 122.52.
  EXPECT_NEAR(area, KRO2PI * 2.0 * 10.0 - KROPI, 1e-3);
}

TEST(SkinOperator, HoleInClosedSkinRaisesNoEngineAndKeepsTheSkin) {
  // The engine library may be built beside the platform: its engine is taken
  // away for the engine-less path and given back at the end.
  KROTopEngine* loaded = KROTopEngineRegistry::Find();
  KROTopEngineRegistry::Register(nullptr);
  CapturedStreams quiet;
  FactoryScope f;
  KROCylinder* cylinder = f.Get()->CreateCylinder(KROMathAxis(), 2.0, 0.0, 10.0, 0.0, KRO2PI);
  KROSkinOperator op(f, cylinder);
  op.Run();
  KROBody* body = op.GetResult();
  const int before = f.Get()->GetNbObjects();
  // This circle spans u from 2 to 4, clear of the seam at 0 and the cut at 2 pi, about 6.28. A
  // hole wholly inside one face of a closed skin still needs the engine.
  KROPCurve* circle = f.Get()->CreatePCircle(1.0, KROSurParam(3.0, 5.0), 0.0, KRO2PI, cylinder);
  const CaughtError e = CatchError([&] { op.AddInternalLoop(1, &circle); });
  EXPECT_EQ(e.key, "TopObIntNoEngine");
  // A failed hole must leave the operator usable: the same body is returned, still with its two
  // faces.
  EXPECT_EQ(op.GetResult(), body);
  EXPECT_EQ(CountCells(body, 2), 2);
  // No body of the hole is left behind.
  KROGeometryVector bodies;
  f.Get()->GetObjects(bodies, KROTypeBody);
  EXPECT_EQ(bodies.size(), 1u);
  (void)before;
  // The checks above are EXPECTs, which carry on after a failure. An ASSERT would return early and
  // leave the shared registry empty for later tests.
  KROTopEngineRegistry::Register(loaded);
}

}  // namespace
