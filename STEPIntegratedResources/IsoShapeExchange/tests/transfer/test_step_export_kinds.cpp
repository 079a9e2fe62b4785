// Each kind of curve and surface reaches the file as its own entity with its
// defining data: cones, surfaces of revolution, rational B-spline surfaces,
// and the curves of wires.
#include <memory>

#include "KROCircle.h"
#include "KROCone.h"
#include "KROCylinder.h"
#include "KROOffsetSurface.h"
#include "KROCrvLimits.h"
#include "KROEllipse.h"
#include "KROLine.h"
#include "KRONurbsCurve.h"
#include "KROKnotVector.h"
#include "KROMathAxis.h"
#include "KROMathPlane.h"
#include "KRONurbsSurface.h"
#include "KROPrimitiveFixtures.h"
#include "KRORevolutionSurface.h"
#include "KROWireOperator.h"
#include "StepTransferTestSupport.h"

using kro_fixtures::FactoryScope;
using namespace step_transfer_test;

namespace {

// Each test builds its bodies in the fixture's own factory, sends them through Export, and then
// inspects the entities of the file that comes back. The static readers below fetch attributes and
// do not check that they are set, so they are for attributes the entity must carry.
class StepExportKinds : public ::testing::Test {
 protected:
  // Exports the bodies and reads the file back.
  std::unique_ptr<ReadBack> Export(const std::vector<KROBody*>& bodies) {
    const std::string base = dir.File("kinds");
    // This function returns a value, so gtest's ASSERT macros cannot be used in it. A failed check
    // is recorded and the test still goes on with whatever was read.
    EXPECT_EQ(ExportBodies(bodies, base), S_OK);
    // Every element, down to each face and curve, was written.
    for (int i = 0; i < StaticReport()->GetCount(); ++i) EXPECT_EQ(StaticReport()->GetLine(i).status, KROExchangeWritten);
    // Wires add no faces to this sum, so the count compared at the end also proves that a file of
    // wires holds no face at all.
    int faces = 0;
    for (KROBody* b : bodies) faces += kro_fixtures::CountTopology(b).faces;
    auto file = std::make_unique<ReadBack>(base + ".stp");
    EXPECT_EQ(file->rc, 0);
    EXPECT_TRUE(file->events.empty());
    EXPECT_EQ(DictionaryFault(file->model), "");
    EXPECT_EQ(file->Count("ADVANCED_FACE"), faces);
    return file;
  }
  static double Real(SdaiAppInstance* inst, const char* attr) { return inst->GetAttr(attr).AsReal(); }
  // Reads an aggregate of reals in file order, with members counted from 0. The attribute must
  // hold an aggregate, as the pointer is used unchecked.
  static std::vector<double> Reals(SdaiAppInstance* inst, const char* attr) {
    std::vector<double> out;
    SdaiAggrInstance* a = inst->GetAttr(attr).AsAggr();
    for (long i = 0; i < a->GetMemberCount(); ++i) out.push_back(a->GetMember(i).AsReal());
    return out;
  }
  static std::vector<long> Integers(SdaiAppInstance* inst, const char* attr) {
    std::vector<long> out;
    SdaiAggrInstance* a = inst->GetAttr(attr).AsAggr();
    for (long i = 0; i < a->GetMemberCount(); ++i) out.push_back(a->GetMember(i).AsInteger());
    return out;
  }

  kro_test_support::KROTestTempDir dir{"step-kinds"};
  FactoryScope factory;
};

TEST_F(StepExportKinds, AConeFrustumIsWrittenAsACone) {
  // Radii 2 and 5, height 4: the half angle at the apex is atan(3 / 4).
  const double half = std::atan2(3.0, 4.0);
  // The third argument is the complement of the half angle: half is about 0.6435, so about 0.9273
  // is passed. The last two are lengths along the slanted side, sqrt(3 * 3 + 4 * 4) = 5, over
  // which the radius grows from 2 to 2 + 5 * 3/5 = 5.
  KROCone* cone = factory.Get()->CreateCone(KROMathAxis(), 2, KROPI / 2 - half, 0, KRO2PI, 0, 5);
  auto file = Export({kro_fixtures::MakeSurfaceSkin(factory, cone)});
  // The number of faces the skin is split into is left open, but one surface is required, or the
  // loop would pass without checking anything.
  ASSERT_GE(file->Count("CONICAL_SURFACE"), 1);
  for (SdaiAppInstance* c : file->All("CONICAL_SURFACE")) {
    EXPECT_EQ(Real(c, "RADIUS"), 2.0);
    EXPECT_NEAR(Real(c, "SEMI_ANGLE"), half, 1e-15);
    SdaiAppInstance* axis = Ref(Ref(c, "POSITION"), "AXIS");
    EXPECT_EQ(Ratios(axis).GetZ(), 1.0);  // the cone widens along its axis
  }
  // A skin bounds no volume, so its faces must arrive in an open shell and not as a solid.
  EXPECT_GE(file->Count("OPEN_SHELL"), 1);
  EXPECT_EQ(file->Count("MANIFOLD_SOLID_BREP"), 0);
}

TEST_F(StepExportKinds, ASurfaceOfRevolutionKeepsItsProfileAndItsFacesNormal) {
  // A line parallel to the axis sweeps a shape that is also a cylinder of radius 5. The test asks
  // that it still be written as a surface of revolution.
  KROCurve* profile = factory.Get()->CreateLine(KROMathPoint(5, 0, 0), KROMathPoint(5, 0, 10));
  KRORevolutionSurface* surface =
      factory.Get()->CreateRevolutionSurface(profile, KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), 0, KRO2PI);
  KROBody* skin = kro_fixtures::MakeSurfaceSkin(factory, surface);
  auto file = Export({skin});
  ASSERT_GE(file->Count("SURFACE_OF_REVOLUTION"), 1);
  for (SdaiAppInstance* s : file->All("SURFACE_OF_REVOLUTION")) {
    SdaiAppInstance* trimmed = Ref(s, "SWEPT_CURVE");
    ASSERT_TRUE(trimmed->IsKindOf("TRIMMED_CURVE"));
    EXPECT_TRUE(Ref(trimmed, "BASIS_CURVE")->IsKindOf("LINE"));
  }
  // The face's normal at (5, 0, 5) as the file gives it (ISO's normal of a
  // surface of revolution: the angle's tangent across the profile's, times
  // the face's sense) is the kernel face's normal there.
  KROListPtrKROCell faces;
  // Cells of dimension 2 are the faces; this list is indexed from 1.
  skin->GetAllCells(faces, 2);
  int compared = 0;
  for (SdaiAppInstance* face : file->All("ADVANCED_FACE")) {
    SdaiAppInstance* s = Ref(face, "FACE_GEOMETRY");
    SdaiAppInstance* line = Ref(Ref(s, "SWEPT_CURVE"), "BASIS_CURVE");
    const KROMathVector d = Ratios(Ref(Ref(line, "DIR"), "ORIENTATION"));
    const KROMathVector axis = Ratios(Ref(Ref(s, "AXIS_POSITION"), "AXIS"));
    for (int i = 1; i <= faces.Size(); ++i) {
      KROFace* f = static_cast<KROFace*>(faces[i]);
      KROSurParam uv;
      // Starts above the tolerance, so a distance that is never filled in makes the face be
      // skipped.
      double distance = 1;
      if (!f->GetSurface()->GetParamOfPoint(KROMathPoint(5, 0, 5), uv, nullptr, &distance) || distance > 1e-9) continue;
      KROMathDirection kernel;
      ASSERT_TRUE(f->EvalNormal(uv, kernel));
      // With the axis (0,0,1) and a profile running up, (0,0,1) ^ (5,0,0) = (0,5,0), and (0,5,0) ^
      // (0,0,1) = (5,0,0), pointing away from the axis. A profile running down would turn it
      // inwards, which is why the direction is read from the file.
      KROMathVector iso = (axis ^ KROMathVector(5, 0, 0)) ^ d;
      if (!Flag(face, "SAME_SENSE")) iso = -iso;
      // Both vectors have unit length, so the product is the cosine of the angle between them, and
      // the bound allows about 1.4e-6 radians.
      EXPECT_GT(iso.Normalized() * kernel, 1 - 1e-12);
      ++compared;
    }
  }
  // Guards against every pair having been skipped above.
  EXPECT_GT(compared, 0);
}

TEST_F(StepExportKinds, ARationalBSplineSurfaceKeepsItsKnotsPolesAndWeightsExactly) {
  const SplineGrid grid;
  const KROKnotVector &u = grid.u, &v = grid.v;
  const std::vector<KROMathPoint>& poles = grid.poles;
  const std::vector<double>& weights = grid.weights;
  KRONurbsSurface* nurbs = factory.Get()->CreateNurbsSurface(u, v, poles, &weights);
  auto file = Export({kro_fixtures::MakeSurfaceSkin(factory, nurbs)});
  const std::vector<SdaiAppInstance*> surfaces = file->All("RATIONAL_B_SPLINE_SURFACE");
  ASSERT_GE(surfaces.size(), 1u);
  for (SdaiAppInstance* s : surfaces) {
    // Knots, poles and weights are all read from this one instance, which is of a complex entity
    // type.
    EXPECT_TRUE(s->GetEntity()->IsComplex());
    EXPECT_EQ(Reals(s, "U_KNOTS"), (std::vector<double>{0, 1, 2}));
    // The multiplicities add up to poles + degree + 1: 4 + 1 + 4 = 5 + 3 + 1 in u, and 4 + 4 = 4 +
    // 3 + 1 in v.
    EXPECT_EQ(Integers(s, "U_MULTIPLICITIES"), (std::vector<long>{4, 1, 4}));
    EXPECT_EQ(Reals(s, "V_KNOTS"), (std::vector<double>{0, 1}));
    EXPECT_EQ(Integers(s, "V_MULTIPLICITIES"), (std::vector<long>{4, 4}));
    SdaiAggrInstance* rows = s->GetAttr("CONTROL_POINTS_LIST").AsAggr();
    SdaiAggrInstance* wrows = s->GetAttr("WEIGHTS_DATA").AsAggr();
    ASSERT_EQ(rows->GetMemberCount(), 5);
    for (int i = 0; i < 5; ++i) {
      SdaiAggrInstance* row = rows->GetMember(i).AsAggr();
      SdaiAggrInstance* wrow = wrows->GetMember(i).AsAggr();
      ASSERT_EQ(row->GetMemberCount(), 4);
      for (int j = 0; j < 4; ++j) {
        const KROMathPoint p = Coordinates(row->GetMember(j).AsInstance());
        // The grid is stored row by row, with u choosing the row and v the place in it: i = 2, j =
        // 3 gives 11, and the last pole is 19.
        const size_t k = static_cast<size_t>(i * 4 + j);
        // Compared without a tolerance, so the reals written as text must read back to the same
        // doubles.
        EXPECT_EQ(p.GetX(), poles[k].GetX());
        EXPECT_EQ(p.GetY(), poles[k].GetY());
        EXPECT_EQ(p.GetZ(), poles[k].GetZ());
        EXPECT_EQ(wrow->GetMember(j).AsReal(), weights[k]);
      }
    }
  }
}

TEST_F(StepExportKinds, ASurfaceWithoutAKindOfItsOwnIsWrittenByItsBSplineForm) {
  KROCylinder* cylinder = factory.Get()->CreateCylinder(KROMathAxis(), 3, 0, 5, 0, KROPI);
  // The offset of a cylinder is again cylindrical in shape. The zero count below therefore shows
  // that the exporter goes by the kind of surface and does not recognise the shape.
  KROSurface* offset = factory.Get()->CreateOffsetSurface(cylinder, 1);
  auto file = Export({kro_fixtures::MakeSurfaceSkin(factory, offset)});
  EXPECT_GE(file->Count("B_SPLINE_SURFACE"), 1);
  EXPECT_EQ(file->Count("CYLINDRICAL_SURFACE"), 0);
}

TEST_F(StepExportKinds, WiresAreWrittenAsEdgeSetsOnTheirOwnCurves) {
  auto file = Export(WiresOfFourKinds(factory.Get()));
  // Each wire gets its own edge set and model, while a single representation serves all four.
  EXPECT_EQ(file->Count("CONNECTED_EDGE_SET"), 4);
  EXPECT_EQ(file->Count("EDGE_BASED_WIREFRAME_MODEL"), 4);
  EXPECT_EQ(file->Count("EDGE_BASED_WIREFRAME_SHAPE_REPRESENTATION"), 1);
  // These counts are asserted because the first instance of the entities is taken by index below.
  ASSERT_EQ(file->Count("LINE"), 1);
  ASSERT_EQ(file->Count("CIRCLE"), 1);
  ASSERT_EQ(file->Count("ELLIPSE"), 1);
  ASSERT_EQ(file->Count("B_SPLINE_CURVE_WITH_KNOTS"), 1);
  SdaiAppInstance* circle = file->All("CIRCLE")[0];
  EXPECT_EQ(Real(circle, "RADIUS"), 4.0);
  EXPECT_TRUE(Ref(circle, "POSITION")->TestAttr("REF_DIRECTION"));
  SdaiAppInstance* ellipse = file->All("ELLIPSE")[0];
  EXPECT_EQ(Real(ellipse, "SEMI_AXIS_1"), 6.0);
  EXPECT_EQ(Real(ellipse, "SEMI_AXIS_2"), 3.0);
  SdaiAppInstance* spline = file->All("B_SPLINE_CURVE_WITH_KNOTS")[0];
  EXPECT_EQ(Reals(spline, "KNOTS"), (std::vector<double>{0, 1}));
  EXPECT_EQ(Integers(spline, "KNOT_MULTIPLICITIES"), (std::vector<long>{4, 4}));
  // Each edge runs from its start vertex to its end vertex: on the line, along its direction.
  for (SdaiAppInstance* edge : file->All("EDGE_CURVE")) {
    SdaiAppInstance* curve = Ref(edge, "EDGE_GEOMETRY");
    // Only a line has one direction along its whole length to compare with the run between the
    // vertices.
    if (!curve->IsKindOf("LINE")) continue;
    const KROMathVector run = Coordinates(Ref(Ref(edge, "EDGE_END"), "VERTEX_GEOMETRY")) -
                              Coordinates(Ref(Ref(edge, "EDGE_START"), "VERTEX_GEOMETRY"));
    const KROMathVector dir = Ratios(Ref(Ref(curve, "DIR"), "ORIENTATION"));
    // An edge against its line has a negative product and a false sense, which multiply to a
    // positive number. An edge of no length gives 0 and fails.
    EXPECT_GT((run * dir) * (Flag(edge, "SAME_SENSE") ? 1 : -1), 0);
  }
}

}  // namespace
