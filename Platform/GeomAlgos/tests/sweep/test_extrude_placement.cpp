// The general sweep's profile placed further on than the chain's start: the
// frame is the identity where the profile lies, and before it, along the
// straight first piece, the translation back along that piece.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "../analysis/AnalysisTestUtil.h"
#include "KROCircle.h"
#include "KROCurve.h"
#include "KROExtrude.h"
#include "KROExtruder.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROMathTransformation.h"

namespace {

using ExtrudePlacement = AnalysisTest;

// The chain: the segment from (10, -10, 0) to (10, 0, 0), then the quarter
// circle of radius 10 about z to (0, 10, 0). With the profile placed at
// (10, -4, 0), the probe (11, -4, 2) (one off the center along x, two up)
// goes to (11, -10, 2) at the chain's start, stays at the placement, goes
// to (11, 0, 2) at the arc's start and, the frame turning with the arc, to
// (0, 11, 2) at its end. In place and turned, through a definition and an
// extruder. The placement is kept until changed, and null places the
// profile at the start again.
TEST_F(ExtrudePlacement, FrameIsTheIdentityWhereTheProfileLies) {
  const KROMathTransformation turned =
      KROMathTransformation::Translation(KROMathVector(3, -7, 2)) *
      KROMathTransformation::Rotation(KROMathPoint(1, 2, 3), KROMathVector(1, 2, 2), 0.9);
  const double pi = std::acos(-1.0);
  for (const bool isTurned : {false, true}) {
    SCOPED_TRACE(isTurned ? "turned" : "in place");
    const KROMathTransformation t = isTurned ? turned : KROMathTransformation();
    for (const bool extruder : {false, true}) {
      SCOPED_TRACE(extruder ? "extruder" : "definition");
      KROExtruderBySweep byExtruder(f);
      KROExtrudeDefSweep own(f);
      KROCurve* line = f->CreateLine(t * KROMathPoint(10, -10, 0), t * KROMathPoint(10, 0, 0));
      KROCurve* arc = f->CreateCircle(t * KROMathAxis(), 10.0, 0.0, pi / 2);
      KROListPtr<KROCurve> curves;
      curves.Append(line);
      curves.Append(arc);
      const KROMathPoint placed = t * KROMathPoint(10, -4, 0);
      if (extruder) {
        byExtruder.SetCenterCurves(curves, {1, 1});
        byExtruder.SetPlacement(&placed);
      } else {
        own.SetCenterCurves(curves, {1, 1});
        own.SetPlacement(&placed);
      }
      const KROExtrudeDef& def = extruder ? byExtruder.GetDefinition() : own;
      ASSERT_NE(def.GetPlacement(), nullptr);
      const KROMathPoint probe = t * KROMathPoint(11, -4, 2);
      const std::pair<KROMathPoint, KROMathPoint> expected[] = {
          {KROMathPoint(10, -10, 0), KROMathPoint(11, -10, 2)},
          {KROMathPoint(10, -4, 0), KROMathPoint(11, -4, 2)},
          {KROMathPoint(10, 0, 0), KROMathPoint(11, 0, 2)},
          {KROMathPoint(0, 10, 0), KROMathPoint(0, 11, 2)},
      };
      for (const auto& e : expected)
        EXPECT_LE((def.GetFrame(t * e.first) * probe - t * e.second).Norm(), Res());
      // Back at the start: the frame there is the identity.
      if (extruder)
        byExtruder.SetPlacement(nullptr);
      else
        own.SetPlacement(nullptr);
      EXPECT_EQ(def.GetPlacement(), nullptr);
      const KROMathPoint start = t * KROMathPoint(10, -10, 0);
      EXPECT_LE((def.GetFrame(start) * probe - probe).Norm(), Res());
    }
  }
}

// A placement off the straight first piece has no frame: on the arc after
// it, off the chain, or on a chain that starts with an arc
// ("GeoOpInBadCenter").
TEST_F(ExtrudePlacement, PlacementOffAStraightStartIsRefused) {
  const double pi = std::acos(-1.0);
  KROCurve* line = f->CreateLine(KROMathPoint(10, -10, 0), KROMathPoint(10, 0, 0));
  KROCurve* arc = f->CreateCircle(KROMathAxis(), 10.0, 0.0, pi / 2);
  const KROMathPoint onArc(0, 10, 0), off(20, 0, 0), arcStart(10, 0, 0);
  struct Case {
    bool lineFirst;
    const KROMathPoint* placed;
  };
  const Case cases[] = {{true, &onArc}, {true, &off}, {false, &onArc}};
  for (const Case& c : cases) {
    KROExtrudeDefSweep def(f);
    KROListPtr<KROCurve> curves;
    curves.Append(c.lineFirst ? line : arc);
    if (c.lineFirst) curves.Append(arc);
    def.SetCenterCurves(curves, std::vector<int>(static_cast<size_t>(curves.Size()), 1));
    def.SetPlacement(c.placed);
    EXPECT_EQ(Raised([&] { def.GetFrame(arcStart); }), "KROGeoOpInError:GeoOpInBadCenter");
  }
}

}  // namespace
