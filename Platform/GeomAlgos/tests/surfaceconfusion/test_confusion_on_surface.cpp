// Coincidence of two points on a surface: across a seam, at a pole, by
// their parameters or by projection.
#include <gtest/gtest.h>

#include "KROCartesianPoint.h"
#include "KROConfusionOnSurface.h"
#include "KROCylinder.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROPointOnSurface.h"
#include "KROSphere.h"

namespace {

// Opens the container on construction and closes it on destruction, so each test has its own and
// closes it however the body is left. A copy would hold the same f and close it twice.
struct Factory {
  Factory() : f(PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001)) {}
  ~Factory() { PLXCloseRootContainer(f); }
  KROGeoFactory* f;
};

TEST(ConfusionOnSurface, PointsComparedWhereTheyLieOnTheSurface) {
  Factory g;
  KROCylinder* cylinder = g.f->CreateCylinder(KROMathAxis(), 2.0, 0.0, 10.0, 0.0, KRO2PI);
  KROSphere* sphere = g.f->CreateSphere(KROMathPoint(0, 0, 0), 1.0);
  struct Case {
    const char* name;
    KROPoint* a;
    KROPoint* b;
    // Null compares the two points directly in space, as the last row does.
    KROSurface* surface;
    double tolerance;
    int confused;
    // Expected whatever the verdict: 0.5 stands both for the row refused at tolerance 0.0 and for
    // the one accepted at 0.6.
    double distance;
  };
  // The projected and in space rows share the point (3, 0, 5). On the cylinder of radius 2 it
  // drops to (2, 0, 5), giving 0; without a surface the gap stays 3 - 2 = 1.
  const Case cases[] = {
      // The two sides of the seam are one line of points.
      {"across the seam", g.f->CreatePointOnSurface(cylinder, KROSurParam(0.0, 3.0)),
       g.f->CreatePointOnSurface(cylinder, KROSurParam(KRO2PI * 2.0, 3.0)), cylinder, 0.0, 1, 0.0},
      // Every longitude at the pole is one point.
      {"at the pole", g.f->CreatePointOnSurface(sphere, KROSurParam(0.0, KROPIBY2)),
       g.f->CreatePointOnSurface(sphere, KROSurParam(2.0, KROPIBY2)), sphere, 0.0, 1, 0.0},
      // A point off the surface is taken at its projection.
      {"projected", g.f->CreateCartesianPoint(KROMathPoint(3, 0, 5)),
       g.f->CreatePointOnSurface(cylinder, KROSurParam(0.0, 5.0)), cylinder, 0.0, 1, 0.0},
      {"apart", g.f->CreatePointOnSurface(cylinder, KROSurParam(0.0, 3.0)),
       g.f->CreatePointOnSurface(cylinder, KROSurParam(0.0, 3.5)), cylinder, 0.0, 0, 0.5},
      {"within a given tolerance", g.f->CreatePointOnSurface(cylinder, KROSurParam(0.0, 3.0)),
       g.f->CreatePointOnSurface(cylinder, KROSurParam(0.0, 3.5)), cylinder, 0.6, 1, 0.5},
      {"in space", g.f->CreateCartesianPoint(KROMathPoint(3, 0, 5)), g.f->CreateCartesianPoint(KROMathPoint(2, 0, 5)),
       nullptr, 0.0, 0, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KROConfusionOnSurface* op = CreateConfusionOnSurface(c.a, c.b, c.tolerance, c.surface);
    EXPECT_EQ(op->IsConfused(), c.confused);
    EXPECT_NEAR(op->GetDistance(), c.distance, 1e-9);
    // Reached even after a mismatch, because the EXPECT checks above do not leave the loop.
    op->Remove();
  }
}

TEST(ConfusionOnSurface, NullPointsAndNegativeTolerancesAreRefused) {
  Factory g;
  KROPoint* p = g.f->CreateCartesianPoint(KROMathPoint(0, 0, 0));
  // Each pass spoils one argument only, so the message identifies the check that refused it.
  for (int k = 0; k < 2; ++k) {
    // Without this flag a call that raised nothing would pass, as the message is compared only
    // inside the handler.
    bool raised = false;
    KRO_TRY { CreateConfusionOnSurface(k == 0 ? nullptr : p, p, k == 0 ? 0.0 : -1.0); }
    KRO_CATCH(KROGeoOpInError, e) {
      raised = true;
      EXPECT_STREQ(e->GetMsgId(), k == 0 ? "GeoOpInNullPoint" : "GeoOpInTolerance");
    }
    KRO_ENDTRY
    EXPECT_TRUE(raised);
  }
}

}  // namespace
