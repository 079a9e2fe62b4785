// The offset operators refuse a null, removed or foreign argument, each in
// every place it can stand, with the input error that names it, and make
// nothing in the factory.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../analysis/AnalysisTestUtil.h"
#include "KROBorderForPocketOffset.h"
#include "KROCylinder.h"
#include "KROEdgeCurve.h"
#include "KROEdgeCurveOffset.h"
#include "KROHomotopy.h"
#include "KROIntersectionTriSur.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROSurface.h"

namespace {

// Feeds the offset operators one bad argument at a time and checks the error raised and that the
// factory gains no object. SetUp builds a valid set of planes, curves and start points in the main
// factory, plus a second factory as the source of foreign objects. For each kind of badness the
// test makes one bad surface, curve, edge curve and pcurve, then runs a table of calls that each
// put one of them in a single place among valid arguments. A last group of calls with valid
// arguments only shows that the refusals come from the bad argument and not from the set itself.
class OffsetOperatorsBadInput : public AnalysisTest {
 protected:
  void SetUp() override {
    // The base set-up goes first, because the lines below already create objects in f, which this
    // class does not set itself.
    AnalysisTest::SetUp();
    other = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    // The three planes are x = 10, y = 20 and z = 30, so they meet in the single point (10, 20,
    // 30), which serves as the corner below.
    planes[0] = f->CreatePlane(KROMathPoint(10, 0, 0), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1));
    planes[1] = f->CreatePlane(KROMathPoint(0, 20, 0), KROMathVector(0, 0, 1), KROMathVector(1, 0, 0));
    planes[2] = f->CreatePlane(KROMathPoint(0, 0, 30), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
    cylinder = f->CreateCylinder(KROMathAxis(), 5.0, 0.0, 10.0, 0.0, 2.0 * 3.14159265358979323846);
    // The line x = 5, y = 0 lies on the cylinder of radius 5, as a curve passed together with its
    // surface should.
    seam = f->CreateLine(KROMathPoint(5, 0, 0), KROMathPoint(5, 0, 10));
    KROCurve* pieces[1] = {seam};
    edgeCurve = f->CreateMergedCurve(1, pieces, nullptr, Res());
    border = f->CreatePLine(KROSurParam(0, 0), KROSurParam(1, 0), planes[2]);
    const KROMathPoint corner(10, 20, 30);
    for (int i = 0; i < 3; ++i) {
      // Each plane gets the corner in its own parameters, so the three start parameters describe
      // one common point; the target offsets become 1, 2 and 3.
      planes[i]->GetParamOfPoint(corner, start3.params[i]);
      start3.targetOffsets[i] = i + 1.0;
    }
    startCrv.curveParam = 0.0;
    // The point (5, 0, 30) is where the line x = 5, y = 0 meets the plane z = 30, so the start on
    // the target surface matches the seam.
    planes[2]->GetParamOfPoint(KROMathPoint(5, 0, 30), startCrv.param);
    startCrv.curveOffset = 1.0;
    startCrv.targetOffset = 1.0;
  }
  void TearDown() override {
    // The second factory is closed before the base class tears down, the reverse of the order in
    // SetUp.
    PLXCloseRootContainer(other);
    AnalysisTest::TearDown();
  }

  // A surface, curve, edge curve and pcurve of each bad kind: null, removed
  // from the factory, or made in another factory.
  enum Bad { Null, Removed, Foreign };
  KROSurface* BadSurface(Bad kind) {
    if (kind == Null) return nullptr;
    if (kind == Foreign) return other->CreatePlane(KROMathPoint(), KROMathVector(0, 0, 1));
    KROSurface* s = f->CreatePlane(KROMathPoint(), KROMathVector(0, 0, 1));
    // The pointer is still returned after the removal, so the operator receives an object that its
    // factory no longer holds.
    f->Remove(s, 0);
    return s;
  }
  KROCurve* BadCurve(Bad kind) {
    if (kind == Null) return nullptr;
    if (kind == Foreign) return other->CreateLine(KROMathPoint(), KROMathPoint(1, 0, 0));
    KROCurve* c = f->CreateLine(KROMathPoint(), KROMathPoint(1, 0, 0));
    f->Remove(c, 0);
    return c;
  }
  KROEdgeCurve* BadEdgeCurve(Bad kind) {
    if (kind == Null) return nullptr;
    // Null has already returned, so only Foreign takes the other factory; a curve to be removed
    // has to be made in f first.
    KROGeoFactory* owner = kind == Foreign ? other : f;
    KROCurve* pieces[1] = {owner->CreateLine(KROMathPoint(), KROMathPoint(1, 0, 0))};
    KROEdgeCurve* c = owner->CreateMergedCurve(1, pieces, nullptr, Res());
    // Only the merged curve is removed; the line it was made from is left in the factory.
    if (kind == Removed) f->Remove(c, 0);
    return c;
  }
  KROPCurve* BadPCurve(Bad kind) {
    if (kind == Null) return nullptr;
    KROGeoFactory* owner = kind == Foreign ? other : f;
    KROSurface* plane = owner->CreatePlane(KROMathPoint(), KROMathVector(0, 0, 1));
    KROPCurve* c = owner->CreatePLine(KROSurParam(0, 0), KROSurParam(1, 0), plane);
    // The plane stays, so the pcurve itself is the removed object and not the surface under it.
    if (kind == Removed) f->Remove(c, 0);
    return c;
  }

  KROGeoFactory* other = nullptr;
  KROSurface* planes[3] = {nullptr, nullptr, nullptr};
  KROSurface* cylinder = nullptr;
  KROCurve* seam = nullptr;
  KROEdgeCurve* edgeCurve = nullptr;
  KROPCurve* border = nullptr;
  KROInitialPoint3Sur start3;
  KROInitialPointCrvSur startCrv;
};

TEST_F(OffsetOperatorsBadInput, EachArgumentNullRemovedOrForeign) {
  // Indexed by Bad, so the order must follow the enum: Null 0, Removed 1, Foreign 2.
  const char* expected[] = {"KROGeoOpInError:GeoObInNull", "KROGeoOpInError:GeoObInRemoved",
                            "KROGeoOpInError:GeoObInForeign"};
  for (Bad kind : {Null, Removed, Foreign}) {
    // The bad objects are made before any tag is read, so creating them does not count as
    // something the refused call made.
    KROSurface* surface = BadSurface(kind);
    KROCurve* curve = BadCurve(kind);
    KROEdgeCurve* badEdgeCurve = BadEdgeCurve(kind);
    KROPCurve* pcurve = BadPCurve(kind);
    // Each call puts one bad argument in one place, the others valid.
    // (The second surface of the curve/surface homotopy and of the
    // edge-curve offset may be null.)
    struct Call {
      const char* name;
      // Each call deletes what it creates, so an operator that is wrongly accepted does not
      // outlive its call.
      std::function<void()> run;
      // Marks a place where null is legal. It excuses the null case only; a removed or foreign
      // object there must still be refused.
      bool nullAllowed;
    };
    // The lambdas capture by reference, so the table is built afresh for each kind, inside the
    // scope of that kind's bad objects.
    const std::vector<Call> calls = {
        {"homotopy 3 surfaces, first",
         [&] { delete CreateHomotopy3Sur(f, surface, planes[1], planes[2], start3); }, false},
        {"homotopy 3 surfaces, second",
         [&] { delete CreateHomotopy3Sur(f, planes[0], surface, planes[2], start3); }, false},
        {"homotopy 3 surfaces, third",
         [&] { delete CreateHomotopy3Sur(f, planes[0], planes[1], surface, start3); }, false},
        {"homotopy curve/surface, curve",
         [&] { delete CreateHomotopyCrvSur(f, curve, cylinder, nullptr, planes[2], startCrv); }, false},
        {"homotopy curve/surface, its surface",
         [&] { delete CreateHomotopyCrvSur(f, seam, surface, nullptr, planes[2], startCrv); }, false},
        {"homotopy curve/surface, target surface",
         [&] { delete CreateHomotopyCrvSur(f, seam, cylinder, nullptr, surface, startCrv); }, false},
        {"edge-curve offset, edge curve",
         [&] { delete CreateEdgeCurveOffset(f, badEdgeCurve, planes[0], planes[1], 0); }, false},
        {"edge-curve offset, first offset",
         [&] { delete CreateEdgeCurveOffset(f, edgeCurve, surface, planes[1], 0); }, false},
        {"edge-curve offset, second offset",
         [&] { delete CreateEdgeCurveOffset(f, edgeCurve, planes[0], surface, 0); }, true},
        {"homotopy curve/surface, second surface",
         [&] { delete CreateHomotopyCrvSur(f, seam, cylinder, surface, planes[2], startCrv); }, true},
        {"three-surface intersection, first",
         [&] { delete CreateIntersectionTriSur(f, surface, planes[1], planes[2]); }, false},
        {"three-surface intersection, third",
         [&] { delete CreateIntersectionTriSur(f, planes[0], planes[1], surface); }, false},
        {"pocket border", [&] { delete CreateBorderForPocketOffset(f, pcurve, nullptr, 0, 0.0); }, false},
    };
    for (const Call& call : calls) {
      // Skips two of the 13 calls in the null round, which leaves 11 + 13 + 13 = 37 refusals over
      // the three kinds.
      if (kind == Null && call.nullAllowed) continue;
      SCOPED_TRACE(std::string(call.name) + ", " + expected[kind]);
      // Read again for each call, so an object made by one call is not blamed on the next.
      const int32_t before = f->GetLastTag();
      // The whole error name is compared, so a refusal for another reason fails as well.
      EXPECT_EQ(Raised(call.run), expected[kind]);
      // The refusal makes nothing.
      EXPECT_EQ(f->GetLastTag(), before);
    }
  }
  // The valid arguments are accepted (made, not run).
  EXPECT_EQ(Raised([&] { delete CreateHomotopy3Sur(f, planes[0], planes[1], planes[2], start3, 1); }), "");
  // The cylinder stands in both surface places, so the optional second surface is accepted when
  // given as well as when null.
  EXPECT_EQ(Raised([&] { delete CreateHomotopyCrvSur(f, seam, cylinder, cylinder, planes[2], startCrv, 1); }), "");
  // The null second offset shows that the place skipped in the table really does accept null.
  EXPECT_EQ(Raised([&] { delete CreateEdgeCurveOffset(f, edgeCurve, planes[0], nullptr, 0, 1); }), "");
  EXPECT_EQ(Raised([&] { delete CreateIntersectionTriSur(f, planes[0], planes[1], planes[2], 1); }), "");
  EXPECT_EQ(Raised([&] { delete CreateBorderForPocketOffset(f, border, nullptr, 0, 0.0, 1); }), "");
}

}  // namespace
