// The report of an edge's curve onto a surface nearest a vertex's point:
// B's edge x = 10, z = 30 onto the plane y = 20 (a crossing) and onto the
// plane x = 10 (the edge lies on it).
#include <gtest/gtest.h>

#include <cmath>

#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROMacroPoint.h"
#include "KROMathBox.h"
#include "KROPCurve.h"
#include "KROPlane.h"
#include "KROPointOnEdgeCurve.h"
#include "KROReportEdgeCrvSur.h"
#include "KROSolidFixtures.h"
#include "KROVertex.h"

namespace {

// Projects one edge of a 10 x 20 x 30 cuboid onto planes and checks whether a solution is found,
// whether it is isolated, and its parameters and gap. The fixture builds a new cuboid for each
// test and finds the edge and its two faces by their bounding boxes. The tests then pass the
// edge's curve, end points and curves on those faces to the report. Run has to come before the
// results are read, and reading surface parameters without a solution throws.
constexpr double kResolution = 0.001;

class ReportEdgeCrvSur : public ::testing::Test {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
    b = kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(0, 20, 0),
                              KROMathPoint(0, 0, 30), 0);
    // Of the twelve edges only the one from (10, 0, 30) to (10, 20, 30) is flat in both x and z at
    // these values. If none matches, edge stays null.
    for (KROEdge* e : b.edges) {
      KROMathBox box;
      e->GetBoundingBox(box);
      if (Flat(box, 0, 10) && Flat(box, 2, 30)) edge = e;
    }
    for (KROFace* face : b.faces) {
      KROMathBox box;
      face->GetBoundingBox(box);
      // These two faces meet along the chosen edge, so each can supply the edge's curve on it.
      if (Flat(box, 0, 10)) side = face;
      if (Flat(box, 2, 30)) top = face;
    }
  }
  void TearDown() override { PLXCloseRootContainer(f); }
  // Both ends of the box must sit at the value: an edge running from x = 0 to 10 has its maximum
  // at 10 but fails on its minimum.
  static bool Flat(const KROMathBox& box, int axis, double at) {
    return std::fabs(box.GetMin(axis) - at) < kResolution && std::fabs(box.GetMax(axis) - at) < kResolution;
  }
  // The end's point as held on this edge's curve, or null when the vertex's point is not a macro
  // point.
  KROPointOnEdgeCurve* End(int which) {
    KROVertex *v0 = nullptr, *v1 = nullptr;
    edge->GetVertices(&v0, &v1);
    KROMacroPoint* m = dynamic_cast<KROMacroPoint*>((which == 0 ? v0 : v1)->GetPoint());
    return m ? m->GetPointOnEdgeCurve(edge->GetCurve()) : nullptr;
  }
  KROGeoFactory* f = nullptr;
  kro_test::Solid b;
  KROEdge* edge = nullptr;
  KROFace* side = nullptr;
  KROFace* top = nullptr;
};

TEST_F(ReportEdgeCrvSur, ACrossingIsIsolatedWithinTheGap) {
  ASSERT_NE(edge, nullptr);
  ASSERT_NE(End(0), nullptr);
  KROPlane* y20 = f->CreatePlane(KROMathPoint(0, 20, 0), KROMathVector(0, 1, 0));
  {
    KROReportEdgeCrvSur r(f, edge->GetCurve(), End(0), End(1), edge->GetGeometryOnFace(side, 0),
                          edge->GetGeometryOnFace(top, 0), y20, KROMathPoint(10, 20, 30), 0.0);
    // Counted after construction, so the check is that Run itself leaves no extra objects in the
    // factory.
    const int before = f->GetNbObjects();
    r.Run();
    EXPECT_EQ(f->GetNbObjects(), before);
    ASSERT_EQ(r.IsSolution(), 1);
    EXPECT_EQ(r.IsIsolatedSolution(), 1);
    KROSurParam uv;
    r.GetSurParam(uv);
    EXPECT_LT(y20->EvalPoint(uv).DistanceTo(KROMathPoint(10, 20, 30)), kResolution);
    KROCrvParam t;
    r.GetCrvParam(t);
    EXPECT_LT(edge->GetCurve()->EvalPoint(t).DistanceTo(KROMathPoint(10, 20, 30)), kResolution);
    EXPECT_LT(r.GetGap(), kResolution);
  }
  // Half a unit away: found within a gap of 0.6, not within 0.
  struct Row {
    double gap;
    int found;
  };
  // The crossing is at y = 20 and the point at y = 19.5, so the distance is 0.5: 0.6 admits it,
  // 0.45 and 0 do not.
  for (const Row& row : {Row{0.6, 1}, Row{0.0, 0}, Row{0.45, 0}}) {
    KROReportEdgeCrvSur r(f, edge->GetCurve(), End(0), End(1), edge->GetGeometryOnFace(side, 0),
                          edge->GetGeometryOnFace(top, 0), y20, KROMathPoint(10, 19.5, 30), row.gap);
    r.Run();
    EXPECT_EQ(r.IsSolution(), row.found) << row.gap;
    EXPECT_EQ(r.IsIsolatedSolution(), row.found) << row.gap;
    // The reported gap is the measured distance, not the 0.6 allowed.
    if (row.found) EXPECT_NEAR(r.GetGap(), 0.5, kResolution);
    if (!row.found) {
      KROSurParam uv;
      EXPECT_THROW(r.GetSurParam(uv), KROErrorThrow);
    }
  }
}

TEST_F(ReportEdgeCrvSur, ThePieceOnTheSurfaceIsAnInterval) {
  KROPlane* x10 = f->CreatePlane(KROMathPoint(10, 0, 0), KROMathVector(1, 0, 0));
  // The whole edge lies in x = 10, so the given point is itself a solution, but not an isolated
  // one.
  KROReportEdgeCrvSur r(f, edge->GetCurve(), End(0), End(1), edge->GetGeometryOnFace(side, 0),
                        edge->GetGeometryOnFace(top, 0), x10, KROMathPoint(10, 7, 30), 0.0);
  r.Run();
  ASSERT_EQ(r.IsSolution(), 1);
  EXPECT_EQ(r.IsIsolatedSolution(), 0);
  KROSurParam uv;
  r.GetSurParam(uv);
  EXPECT_LT(x10->EvalPoint(uv).DistanceTo(KROMathPoint(10, 7, 30)), kResolution);
  // A plane the edge neither meets nor lies on.
  KROPlane* far = f->CreatePlane(KROMathPoint(0, 0, 40), KROMathVector(0, 0, 1));
  // The plane z = 40 runs parallel to the edge, 10 above it, beyond the allowed gap of 5.
  KROReportEdgeCrvSur none(f, edge->GetCurve(), End(0), End(1), nullptr, nullptr, far, KROMathPoint(10, 7, 30), 5.0);
  none.Run();
  EXPECT_EQ(none.IsSolution(), 0);
}

TEST_F(ReportEdgeCrvSur, BadArgumentsAreRefused) {
  KROPlane* y20 = f->CreatePlane(KROMathPoint(0, 20, 0), KROMathVector(0, 1, 0));
  EXPECT_THROW(KROReportEdgeCrvSur(f, nullptr, End(0), End(1), nullptr, nullptr, y20, KROMathPoint(), 0.0),
               KROErrorThrow);
  EXPECT_THROW(KROReportEdgeCrvSur(f, edge->GetCurve(), End(0), End(1), nullptr, nullptr, nullptr, KROMathPoint(), 0.0),
               KROErrorThrow);
  EXPECT_THROW(KROReportEdgeCrvSur(f, edge->GetCurve(), End(0), End(1), nullptr, nullptr, y20, KROMathPoint(), -1.0),
               KROErrorThrow);
  // The null curves on the faces are accepted here, so the throws above come from the null curve,
  // the null surface and the negative gap.
  KROReportEdgeCrvSur r(f, edge->GetCurve(), End(0), End(1), nullptr, nullptr, y20, KROMathPoint(), 0.0);
  EXPECT_THROW(r.IsSolution(), KROErrorThrow);  // not run yet
}

}  // namespace
