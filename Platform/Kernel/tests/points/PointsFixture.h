#ifndef PointsFixture_h
#define PointsFixture_h
// Shared set-up of the point and edge-curve tests: a factory with the root
// resolution, and small helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "KROCartesianPoint.h"
#include "KROCircle.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROCurve.h"
#include "KROEdgeCurve.h"
#include "KROEdgeCurveIterator.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROKernelErrors.h"
#include "KROKnotVector.h"
#include "KROLine.h"
#include "KROMacroPoint.h"
#include "KROMathAxis.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROMathPlane.h"
#include "KROMathPoint.h"
#include "KROMathPoint2D.h"
#include "KRONurbsCurve.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROPNurbs.h"
#include "KROPlane.h"
#include "KROPointOnCurve.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPointOnSurface.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTypeCodes.h"

class PointsTest : public ::testing::Test {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001); }
  void TearDown() override { PLXCloseRootContainer(f); }

  double Res() const { return f->GetResolution(0); }

  // The key of the KROGeoObInError raised by fn, "" when nothing is raised
  // and "<other>" for any other error.
  static std::string GeoInKey(const std::function<void()>& fn) {
    try {
      fn();
    } catch (KROErrorThrow& e) {
      KROError* err = e.Get();
      return (err && err->IsAKindOf("KROGeoObInError")) ? err->GetMsgId() : "<other>";
    }
    return "";
  }

  KROGeoFactory* f = nullptr;
};

inline double Dist(const KROMathPoint& a, const KROMathPoint& b) { return a.DistanceTo(b); }

#endif
