// Until limits on curved surfaces (the skin of the whole surface cuts the
// swept solid) and on cells of a body (only where the pieces meet on those
// cells does the limit part them), against closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KRODynMassProperties3DPLX.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROOperatorTestSupport.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPlane.h"
#include "KROPolygon.h"
#include "KROSolidFixtures.h"
#include "KROSphere.h"
#include "KROCylinder.h"
#include "KROSweep.h"
#include "KROSweepLimit.h"
#include "KROTestRaised.h"
#include "KROTopCheckJournal.h"
#include "KROSweepTestSupport.h"

namespace {

using namespace kro_sweep_test;

using UntilSurfaceTest = OperatorTest;

// The area under the arc: the integral of sqrt(a^2 - x^2) from 0 to c.
double G(double c, double a) { return 0.5 * (c * std::sqrt(a * a - c * c) + a * a * std::asin(c / a)); }

// The square [0,w]^2 of the plane z = h, turned.
KROBody* Square(KROGeoFactory* f, double w, double h, const Turn& turn = Turn()) {
  KROPlane* plane = f->CreatePlane(turn.Apply(KROMathPoint(0, 0, h)), turn.Apply(KROMathVector(1, 0, 0)),
                                   turn.Apply(KROMathVector(0, 1, 0)));
  const KROSurParam corners[4] = {KROSurParam(0, 0), KROSurParam(w, 0), KROSurParam(w, w), KROSurParam(0, w)};
  return KROPolygon(f, plane, corners, 4, nullptr);
}

double Simpson(const std::function<double(double)>& f, double a, double b);

// The integral over [0,6]^2 of sqrt(169 - x^2 - y^2): the inner integral
// in closed form (G), the outer one by Simpson's rule.
double UnderTheSphere() {
  return Simpson([](double x) { return G(6.0, std::sqrt(169.0 - x * x)); }, 0.0, 6.0);
}

// A cylinder about the line through (x, 0, z) along y, heights -5 to 15.
KROSurface* CylinderAlongY(KROGeoFactory* f, double x, double z, double r, const Turn& turn = Turn()) {
  const KROMathAxis axis(turn.Apply(KROMathPoint(x, 0, z)), turn.Dir(KROMathVector(0, 0, 1)),
                         turn.Dir(KROMathVector(1, 0, 0)), turn.Dir(KROMathVector(0, 1, 0)));
  return f->CreateCylinder(axis, r, -5.0, 15.0, 0.0, 2.0 * KROPI);
}

// The type-21 items of the report naming the object as an origin.
int ItemsFrom(KROPLXJournalList* list, const KROGeometry* origin) {
  int n = 0;
  for (int i = 1; i <= list->GetNbChildren(); ++i)
    if (KROPLXJournalItem* item = list->GetChild(i)->CastToReportItem())
      for (int32_t k = 1; item->GetType() == 21 && k <= item->GetOldObjects().Size(); ++k)
        if (item->GetOldObjects()[k] == origin) ++n;
  return n;
}

bool SameLimits(const KROSurLimits& a, const KROSurLimits& b) {
  return a.GetUMin() == b.GetUMin() && a.GetUMax() == b.GetUMax() && a.GetVMin() == b.GetVMin() &&
         a.GetVMax() == b.GetVMax();
}

struct SurfaceCase {
  const char* name;
  // The profile, the direction, the limits' places and the surface.
  bool sphere;
  bool turned;
  KROLimit at;  // the Until limit; the other is an offset of 0
  double z;     // the surface's centre height
  double volume;
};

class UntilCurvedSurface : public OperatorTest, public ::testing::WithParamInterface<SurfaceCase> {};

// Square [0,10]^2 along +z until the cylinder x^2 + (z - 25)^2 = 400 (along
// y): the height under the arc, 10 (250 - G(10, 20)); the same turned, and
// with the cylinder below the profile as the start limit. The square
// [0,6]^2 until the sphere of radius 13 about (0, 0, 20): its lower cap
// z = 20 - sqrt(169 - x^2 - y^2) over the square, 720 minus the integral
// of the root.
TEST_P(UntilCurvedSurface, StopsAtTheSurface) {
  const SurfaceCase& c = GetParam();
  Turn turn;
  turn.on = c.turned;
  KROSurface* surface = nullptr;
  if (c.sphere) {
    // Its poles on y, away from the prism.
    const KROMathAxis axis(KROMathPoint(0, 0, c.z), KROMathDirection(KROMathVector(1, 0, 0)),
                           KROMathDirection(KROMathVector(0, 0, -1)), KROMathDirection(KROMathVector(0, 1, 0)));
    surface = factory->CreateSphere(axis, 13.0);
  } else {
    surface = CylinderAlongY(factory, 0.0, c.z, 20.0, turn);
  }
  KROSurLimits before;
  surface->GetLimits(before);
  KROBody* profile = c.sphere ? Square(factory, 6.0, 0.0, turn) : Square(factory, 10.0, 0.0, turn);
  const int bodies = Bodies(factory);
  KROPLXJournalList journal;
  {
    KROPrism prism(factory, profile, turn.Dir(KROMathVector(0, 0, 1)), 0.0, 0.0, &journal);
    prism.SetLimit(c.at, Until, 0, 0.0, surface, nullptr, Single, 0);
    ASSERT_EQ(kro_test_support::RaisedError([&] { prism.Run(); }), "");
    KROBody* result = prism.GetResult();
    EXPECT_EQ(Defect(result), "");
    EXPECT_NEAR(Volume(result), c.volume, c.volume * 1e-7);
    // The surface is reported as the origin of its skin; the limit has it
    // back, unchanged, and the skin is gone: the factory gained the result.
    EXPECT_EQ(ItemsFrom(prism.GetTopReport(), surface), 1);
    EXPECT_EQ(prism.GetLimit(c.at)->GetLimit(), surface);
    EXPECT_EQ(Bodies(factory), bodies + 1);
    KROTopCheckJournal checker(&journal, result, profile, 0);
    EXPECT_EQ(kro_test_support::RaisedError([&] { checker.Check(); }), "");
  }
  KROSurLimits after;
  surface->GetLimits(after);
  EXPECT_TRUE(SameLimits(before, after));
  EXPECT_EQ(Count(profile, 2), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Surfaces, UntilCurvedSurface,
    ::testing::Values(SurfaceCase{"Cylinder", false, false, End, 25.0, 10.0 * (250.0 - G(10.0, 20.0))},
                      SurfaceCase{"TurnedCylinder", false, true, End, 25.0, 10.0 * (250.0 - G(10.0, 20.0))},
                      SurfaceCase{"CylinderAtTheStart", false, false, Start, -25.0, 10.0 * (250.0 - G(10.0, 20.0))},
                      SurfaceCase{"Sphere", true, false, End, 20.0, 720.0 - UnderTheSphere()}),
    [](const ::testing::TestParamInfo<SurfaceCase>& info) { return std::string(info.param.name); });

// Both ends on one cylinder about y through (5, 0, 10), radius 8: the
// prism keeps what lies inside it, 40 G(5, 8); one skin serves both.
TEST_F(UntilSurfaceTest, BothEndsOnOneSurfaceShareItsSkin) {
  KROSurface* surface = CylinderAlongY(factory, 5.0, 10.0, 8.0);
  KROBody* profile = Square(factory, 10.0, 0.0);
  const int bodies = Bodies(factory);
  KROPLXJournalList journal;
  KROPrism prism(factory, profile, KROMathDirection(KROMathVector(0, 0, 1)), 0.0, 1.0, &journal);
  prism.SetLimit(Start, Until, 0, 0.0, surface, nullptr, Single, 0);
  prism.SetLimit(End, Until, 0, 0.0, surface, nullptr, Single, 0);
  prism.Run();
  KROBody* result = prism.GetResult();
  EXPECT_EQ(Defect(result), "");
  const double volume = 40.0 * G(5.0, 8.0);
  EXPECT_NEAR(Volume(result), volume, volume * 1e-7);
  EXPECT_EQ(ItemsFrom(prism.GetTopReport(), surface), 1);
  EXPECT_EQ(Bodies(factory), bodies + 1);
}

// The integral of f over [a, b] by Simpson's rule on halves until two
// rounds agree to 1e-13 of the value.
double Simpson(const std::function<double(double)>& f, double a, double b) {
  double previous = 0.0;
  for (int n = 2;; n *= 2) {
    const double h = (b - a) / n;
    double sum = f(a) + f(b);
    for (int i = 1; i < n; ++i) sum += f(a + i * h) * (i % 2 ? 4.0 : 2.0);
    const double value = sum * h / 3.0;
    if (n > 2 && std::fabs(value - previous) <= 1e-13 * std::fabs(value)) return value;
    previous = value;
  }
}

// The rectangle [2,4] x [0,3] of the xz-plane turned about z from the +x
// side until the cylinder about the vertical through (0, 3), radius 1.5:
// at radius r the turn stops at the angle pi/2 - acos((r^2 + 6.75) / 6r)
// where it meets the cylinder's near side, so the volume is 3 times the
// integral of r times that angle over [2, 4].
TEST_F(UntilSurfaceTest, ATurnStopsAtACylinderAcrossIt) {
  const KROMathAxis axis(KROMathPoint(0, 3, -5), KROMathDirection(KROMathVector(0, 1, 0)),
                         KROMathDirection(KROMathVector(-1, 0, 0)), KROMathDirection(KROMathVector(0, 0, 1)));
  KROSurface* surface = factory->CreateCylinder(axis, 1.5, 0.0, 15.0, 0.0, 2.0 * KROPI);
  KROPlane* plane = factory->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 0, 1));
  const KROSurParam corners[4] = {KROSurParam(2, 0), KROSurParam(4, 0), KROSurParam(4, 3), KROSurParam(2, 3)};
  KROBody* profile = KROPolygon(factory, plane, corners, 4, nullptr);
  const int bodies = Bodies(factory);
  KROPLXJournalList journal;
  KRORevol revol(factory, profile, KROMathAxis(), 0.0, KROPI / 6.0, &journal);
  revol.SetLimit(End, Until, 0, 0.0, surface, nullptr, Single, 0);
  revol.Run();
  KROBody* result = revol.GetResult();
  EXPECT_EQ(Defect(result), "");
  const double volume =
      3.0 * Simpson([](double r) { return r * (0.5 * KROPI - std::acos((r * r + 6.75) / (6.0 * r))); }, 2.0, 4.0);
  EXPECT_NEAR(Volume(result), volume, volume * 1e-7);
  EXPECT_EQ(ItemsFrom(revol.GetTopReport(), surface), 1);
  EXPECT_EQ(revol.GetLimit(End)->GetLimit(), surface);
  EXPECT_EQ(Bodies(factory), bodies + 1);
}

// A surface the prism does not cross through does not part its ends:
// refused, the surface and the factory as they were but for the empty
// result.
TEST_F(UntilSurfaceTest, ASurfaceBesideThePrismIsRefused) {
  KROSurface* surface = CylinderAlongY(factory, 30.0, 5.0, 5.0);
  KROBody* profile = Square(factory, 10.0, 0.0);
  const int bodies = Bodies(factory);
  KROPrism prism(factory, profile, KROMathDirection(KROMathVector(0, 0, 1)), 0.0, 1.0, nullptr);
  prism.SetLimit(End, Until, 0, 0.0, surface, nullptr, Single, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { prism.Run(); }), "KROTopOpInError:TopOpInInvalidGeometry");
  EXPECT_EQ(prism.GetLimit(End)->GetLimit(), surface);
  EXPECT_EQ(Bodies(factory), bodies + 1);
}

// ---------------------------------------------------------------- cells

// The face of the body lying in the plane z = h (a box's face).
KROFace* FaceAtHeight(KROBody* body, double h) {
  KROListPtrKROCell faces;
  body->GetAllCells(faces, 2);
  for (int32_t i = 1; i <= faces.Size(); ++i) {
    KROMathBox box;
    faces[i]->GetBoundingBox(box);
    if (std::fabs(box.GetMin(2) - h) < 0.05 && std::fabs(box.GetMax(2) - h) < 0.05) return static_cast<KROFace*>(faces[i]);
  }
  return nullptr;
}

struct CellCase {
  const char* name;
  double profileAt;             // the square [0,10]^2's height
  double direction;             // +1 or -1 along z
  KROLimit at;                  // the Until limit, the other an offset 0
  std::vector<double> heights;  // the block's faces given (z = 7 or 12); none: the block itself
  bool withBody;                // the block as the propagation body
  KROBoolType boolean;          // with the block as the operand
  double volume;
};

class UntilCells : public OperatorTest, public ::testing::WithParamInterface<CellCase> {};

// The block B = [-5,15]^2 x [7,12] and the square [0,10]^2 swept along z.
// Given as the block, or its bottom face, the limit stops the prism at
// z = 7 (700); given as the top face only, the prism passes the bottom face
// (not a limit) and stops at z = 12 (1200). From above (z = 20, down, or
// up from a start limit) the mirror figures. With the block as the operand
// of a removal, B minus the prism: 1500 through the top face, 2000 (the
// block as it was) up to the bottom one; through the top face the union
// is 700 + 2000 and the intersection the 500 inside the block.
TEST_P(UntilCells, OnlyTheGivenCellsStopThePrism) {
  const CellCase& c = GetParam();
  kro_test::Solid block = kro_test::BuildCuboid(factory, KROMathPoint(-5, -5, 7), KROMathPoint(15, -5, 7),
                                                KROMathPoint(-5, 15, 7), KROMathPoint(-5, -5, 12));
  KROListPtrKROCell cells;
  for (double h : c.heights) cells.Append(FaceAtHeight(block.body, h));
  KROBody* profile = Square(factory, 10.0, c.profileAt);
  const int bodies = Bodies(factory);
  KROPLXJournalList journal;
  {
    KROPrism prism(factory, profile, KROMathDirection(KROMathVector(0, 0, c.direction)), 0.0, 0.0, &journal);
    if (cells.Size())
      prism.SetLimit(c.at, Until, 0, 0.0, cells, c.withBody ? block.body : nullptr, Single, 0);
    else
      prism.SetLimit(c.at, Until, 0, 0.0, block.body, nullptr, Single, 0);
    if (c.boolean != KROBoolNone) prism.SetBoolean(c.boolean, block.body);
    prism.Run();
    KROBody* result = prism.GetResult();
    EXPECT_EQ(Defect(result), "");
    EXPECT_NEAR(Volume(result), c.volume, c.volume * 1e-7);
    EXPECT_EQ(Bodies(factory), bodies + 1);
    // Only the pocket that never enters the block leaves it as it was.
    EXPECT_EQ(prism.InvariantResult() != 0, c.boolean == KROBoolRemoval && c.volume == 2000.0);
    if (c.boolean == KROBoolNone) {
      KROTopCheckJournal checker(&journal, result, profile, 0);
      checker.AddInputBody(block.body, 0);
      EXPECT_EQ(kro_test_support::RaisedError([&] { checker.Check(); }), "");
    }
  }
  // The block is left as it was.
  EXPECT_EQ(Defect(block.body), "");
  EXPECT_EQ(Count(block.body, 2), 6);
  EXPECT_NEAR(Volume(block.body), 2000.0, 2000.0 * 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, UntilCells,
    ::testing::Values(CellCase{"Block", 0.0, 1.0, End, {}, false, KROBoolNone, 700.0},
                      CellCase{"BottomFace", 0.0, 1.0, End, {7.0}, true, KROBoolNone, 700.0},
                      CellCase{"TopFace", 0.0, 1.0, End, {12.0}, true, KROBoolNone, 1200.0},
                      CellCase{"BothFaces", 0.0, 1.0, End, {12.0, 7.0}, true, KROBoolNone, 700.0},
                      CellCase{"BothFacesWithoutBody", 0.0, 1.0, End, {12.0, 7.0}, false, KROBoolNone, 700.0},
                      CellCase{"TopFaceFromAbove", 20.0, -1.0, End, {12.0}, true, KROBoolNone, 800.0},
                      CellCase{"BottomFaceFromAbove", 20.0, -1.0, End, {7.0}, true, KROBoolNone, 1300.0},
                      CellCase{"BottomFaceAtTheStart", 20.0, 1.0, Start, {7.0}, true, KROBoolNone, 1300.0},
                      CellCase{"TopFaceAtTheStart", 20.0, 1.0, Start, {12.0}, true, KROBoolNone, 800.0},
                      CellCase{"PocketThroughTheTopFace", 0.0, 1.0, End, {12.0}, true, KROBoolRemoval, 1500.0},
                      CellCase{"PocketUpToTheBottomFace", 0.0, 1.0, End, {7.0}, true, KROBoolRemoval, 2000.0},
                      CellCase{"UnionThroughTheTopFace", 0.0, 1.0, End, {12.0}, true, KROBoolUnion, 2700.0},
                      CellCase{"CommonThroughTheTopFace", 0.0, 1.0, End, {12.0}, true, KROBoolIntersection, 500.0}),
    [](const ::testing::TestParamInfo<CellCase>& info) { return std::string(info.param.name); });

// A face of a block the prism does not meet parts nothing: refused, the
// factory as it was but for the empty result. Cells other than faces
// without a propagation body stand for no body.
TEST_F(UntilSurfaceTest, CellsThatPartNothingOrStandForNoBodyAreRefused) {
  kro_test::Solid block = kro_test::BuildCuboid(factory, KROMathPoint(20, -5, 7), KROMathPoint(40, -5, 7),
                                                KROMathPoint(20, 15, 7), KROMathPoint(20, -5, 12));
  KROBody* profile = Square(factory, 10.0, 0.0);
  const int bodies = Bodies(factory);
  {
    KROListPtrKROCell top;
    top.Append(FaceAtHeight(block.body, 12.0));
    ASSERT_NE(top[1], nullptr);
    KROPrism prism(factory, profile, KROMathDirection(KROMathVector(0, 0, 1)), 0.0, 1.0, nullptr);
    prism.SetLimit(End, Until, 0, 0.0, top, block.body, Single, 0);
    EXPECT_EQ(kro_test_support::RaisedError([&] { prism.Run(); }), "KROTopOpInError:TopOpInInvalidGeometry");
    EXPECT_EQ(Bodies(factory), bodies + 1);
  }
  {
    KROListPtrKROCell edges;
    block.body->GetAllCells(edges, 1);
    KROPrism prism(factory, profile, KROMathDirection(KROMathVector(0, 0, 1)), 0.0, 1.0, nullptr);
    prism.SetLimit(End, Until, 0, 0.0, edges, nullptr, Single, 0);
    EXPECT_EQ(kro_test_support::RaisedError([&] { prism.Run(); }), "KROTopOpInError:TopOpInInvalidProfileBody");
  }
  EXPECT_EQ(Count(block.body, 2), 6);
}

}  // namespace
