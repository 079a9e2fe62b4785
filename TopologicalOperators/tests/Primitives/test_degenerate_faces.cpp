// The checker against faces that are no faces (too small, edges running
// along each other) and against faces bounded by one or two curved edges,
// which are valid.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "KROCrvLimits.h"
#include "KROMathConstants.h"
#include "KROPCircle.h"
#include "KROPLine.h"
#include "KROPrimitiveFixtures.h"

using namespace kro_fixtures;

namespace {

// The skin of the pcurves on the plane z = 0 (one face), taken in the order
// and along the sense given.
KROBody* SkinOf(KROGeoFactory* f, std::vector<KROPCurve*> pcurves) {
  const int n = static_cast<int>(pcurves.size());
  std::vector<KROCrvLimits> limits(pcurves.size());
  // Every entry is 1, so each pcurve is taken along its own parameter; a case that needs an edge
  // run backwards swaps the ends of the pcurve itself.
  std::vector<int16_t> along(pcurves.size(), 1);
  // The limits come from the pcurves, so an arc made from pi/4 to 3 pi/4 bounds the face with that
  // arc alone.
  for (int i = 0; i < n; ++i) pcurves[i]->GetLimits(limits[i]);
  KROSkinOperator op(f, n, pcurves.data(), limits.data(), along.data(), nullptr, KROBodyFreezeOff, nullptr);
  op.Run();
  return op.GetResult();
}

KROPCurve* Segment(KROGeoFactory* f, KROPlane* plane, double u0, double v0, double u1, double v1) {
  return f->CreatePLine(KROSurParam(u0, v0), KROSurParam(u1, v1), plane);
}

}  // namespace

TEST(DegenerateFaces, TheCheckerRefusesSliversAndCoincidentEdgesAndKeepsDiscsAndLenses) {
  CapturedStreams quiet;
  const double r2 = std::sqrt(2.0);
  struct Case {
    const char* name;
    std::function<std::vector<KROPCurve*>(KROGeoFactory*, KROPlane*)> pcurves;
    const char* key;  // empty: valid
  } cases[] = {
      {"disc",
       [](KROGeoFactory* f, KROPlane* p) {
         return std::vector<KROPCurve*>{f->CreatePCircle(1.0, KROSurParam(0, 0), 0.0, KRO2PI, p)};
       },
       ""},
      {"lens of two arcs",
       [&](KROGeoFactory* f, KROPlane* p) {
         // Both circles pass through (1, 0) and (-1, 0): the upper arc runs from (1, 0) to (-1, 0)
         // and the lower one back again, so the two close on each other.
         return std::vector<KROPCurve*>{
             f->CreatePCircle(r2, KROSurParam(0, -1), KROPI / 4, 3 * KROPI / 4, p),
             f->CreatePCircle(r2, KROSurParam(0, 1), 5 * KROPI / 4, 7 * KROPI / 4, p)};
       },
       ""},
      {"sliver triangle below the resolution squared",
       [](KROGeoFactory* f, KROPlane* p) {
         // Base 1 and height 1e-8 give an area of 5e-9, although no side is shorter than about
         // 0.5.
         return std::vector<KROPCurve*>{Segment(f, p, 0, 0, 1, 0), Segment(f, p, 1, 0, 0.5, 1e-8),
                                        Segment(f, p, 0.5, 1e-8, 0, 0)};
       },
       "TopObIntFaceArea"},
      {"square with a slit whose two edges coincide",
       [](KROGeoFactory* f, KROPlane* p) {
         // The chain goes to (0.5, 0.5) and straight back before it rounds the unit square, so its
         // first two edges coincide while the enclosed area stays 1.
         return std::vector<KROPCurve*>{Segment(f, p, 0, 0, 0.5, 0.5), Segment(f, p, 0.5, 0.5, 0, 0),
                                        Segment(f, p, 0, 0, 1, 0),     Segment(f, p, 1, 0, 1, 1),
                                        Segment(f, p, 1, 1, 0, 1),     Segment(f, p, 0, 1, 0, 0)};
       },
       "TopObIntCoincidentEdges"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FactoryScope f;
    KROPlane* plane = f.Get()->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
    KROBody* body = nullptr;
    // Even the bad outlines have to build without an error, since it is the checker, run on the
    // finished body, that must refuse them.
    const CaughtError e = CatchError([&] { body = SkinOf(f, c.pcurves(f, plane)); });
    ASSERT_FALSE(e.raised) << e.key;
    KROBodyChecker checker(body);
    checker.Run();
    // A null key is turned into an empty string, which is what the valid cases expect and what
    // std::string can be built from.
    EXPECT_EQ(std::string(checker.GetKey() ? checker.GetKey() : ""), c.key) << checker.GetMessage();
  }
}
