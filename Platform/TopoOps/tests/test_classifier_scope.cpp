// The classifiers' shared outlines within a scope of the topological
// services: the same answers as classifiers of their own, and a face made
// in place of a removed one (its pcurves and surface possibly at the same
// addresses, over the same ranges) not answered with the removed one's
// polygons.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosCores.h"
#include "KROMathPoint.h"
#include "KROSolidFixtures.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopClassifierScope.h"

namespace {

// The face of a box whose surface is the plane at the height z: three
// points of that plane off one line lie on it.
KROFace* FaceAtHeight(const kro_test::Solid& box, double z) {
  for (KROFace* face : box.faces) {
    KROSurface* s = face->GetSurface();
    bool on = true;
    for (const KROMathPoint& p : {KROMathPoint(0.5, 0.5, z), KROMathPoint(9.5, 0.5, z), KROMathPoint(0.5, 9.5, z)}) {
      KROSurParam uv;
      KROSurLimits whole;
      s->GetMaxLimits(whole);
      on = on && s->GetParamOfPoint(p, uv, &whole) && s->EvalPoint(uv).DistanceTo(p) < 1.0e-9;
    }
    if (on) return face;
  }
  return nullptr;
}

// Inside 1, outside -1, on the boundary 0: the point's class against the
// face's loops.
int ClassOf(KROFace* face, const KROMathPoint& p) {
  KROSurParam uv;
  KROSurLimits whole;
  face->GetSurface()->GetMaxLimits(whole);
  EXPECT_TRUE(face->GetSurface()->GetParamOfPoint(p, uv, &whole));
  const kro_platform::KROClassifier2D classifier(face, 0.001);
  return classifier.Classify(uv);
}

kro_test::Solid Box(KROGeoFactory* f, double x0) {
  const KROMathPoint o(x0, 0, 0);
  return kro_test::BuildCuboid(f, o, o + KROMathVector(10, 0, 0), o + KROMathVector(0, 10, 0),
                               o + KROMathVector(0, 0, 10), 0);
}

}  // namespace

TEST(ClassifierScope, SharedOutlinesAnswerAsOwnOnesAcrossARemovedFace) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  // Points of the top plane: inside the first box's top only, on both tops'
  // common edge, inside the second box's top only.
  const std::vector<KROMathPoint> points = {KROMathPoint(3, 4, 10), KROMathPoint(10, 4, 10),
                                            KROMathPoint(17, 6, 10), KROMathPoint(-2, 5, 10)};
  const int firstTruth[] = {1, 0, -1, -1}, secondTruth[] = {-1, 0, 1, -1};
  {
    const KROTopClassifierScope scope;
    kro_test::Solid first = Box(f, 0.0);
    KROFace* top = FaceAtHeight(first, 10.0);
    ASSERT_NE(top, nullptr);
    for (size_t i = 0; i < points.size(); ++i) {
      EXPECT_EQ(ClassOf(top, points[i]), firstTruth[i]) << i;
      EXPECT_EQ(ClassOf(top, points[i]), firstTruth[i]) << i;  // the shared polygons
    }
    ASSERT_EQ(f->Remove(first.body, 0), 1);
    // The same box moved along x by its side: its top's pcurves run over the
    // same ranges as the removed one's.
    kro_test::Solid second = Box(f, 10.0);
    top = FaceAtHeight(second, 10.0);
    ASSERT_NE(top, nullptr);
    for (size_t i = 0; i < points.size(); ++i) EXPECT_EQ(ClassOf(top, points[i]), secondTruth[i]) << i;
  }
  PLXCloseRootContainer(f);
}
