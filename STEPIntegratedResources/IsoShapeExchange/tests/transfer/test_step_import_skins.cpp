// Skins and wires exported and imported back: open shells come in as skins
// keeping their surfaces' kinds, areas and normals, faces read one by one
// as skins of one face, edge sets as wires keeping their lengths.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "KROCircle.h"
#include "KROCone.h"
#include "KROCrvLimits.h"
#include "KRODynMassProperties3DPLX.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROEllipse.h"
#include "KROExchangeEngine.h"
#include "KROExchangeResults.h"
#include "KROFace.h"
#include "KROKnotVector.h"
#include "KROLine.h"
#include "KROMassProperties1D.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathPlane.h"
#include "KRONurbsCurve.h"
#include "KRONurbsSurface.h"
#include "KROPCurve.h"
#include "KROPrimitiveFixtures.h"
#include "KROSurLimits.h"
#include "KRORevolutionSurface.h"
#include "KROTabulatedCylinder.h"
#include "KROSurface.h"
#include "KROTypeCodes.h"
#include "KROWireOperator.h"
#include "StepExchangeTestSupport.h"
#include "StepTransferTestSupport.h"

using kro_fixtures::FactoryScope;
using namespace step_transfer_test;
using step_env_test::Switches;

namespace {

// Each test builds bodies with the factory, hands them to RoundTrip and compares the part that
// comes back with what it built or with a value known in closed form. The returned part belongs to
// the document of the engine held here, so it must not be used after that engine is reset or
// replaced by another RoundTrip.
class StepImportSkins : public ::testing::Test {
 protected:
  // The bodies exported, then the file imported into a new part at the
  // platform level given; every element read is built.
  KROPart* RoundTrip(const std::vector<KROBody*>& bodies, const char* level = "5", bool facesOnly = false) {
    // The same base name serves each call, so a second round trip in one test reads the file it
    // has just written, not the earlier one.
    const std::string base = dir.File("skins");
    EXPECT_EQ(ExportBodies(bodies, base), S_OK);
    // Set up after the export, so the level and the faces-only choice govern the import alone and
    // end with this function.
    Switches s(level, facesOnly);
    engine = std::make_unique<KROExchangeEngine>(KROUnicodeString(base.c_str()), KROUnicodeString("stp"),
                                                 KROUnicodeString("KROPart"));
    // EXPECT and not ASSERT, because a GoogleTest ASSERT can't be used in a function that returns
    // a value. Execution therefore goes on after a failure, and the loop over the bodies has to
    // allow for a null part.
    EXPECT_EQ(engine->RunTranscription(), S_OK);
    for (int i = 0; i < StaticReport()->GetCount(); ++i) EXPECT_EQ(StaticReport()->GetLine(i).status, KROExchangeWritten);
    auto* part = static_cast<KROPart*>(engine->GetDoc());
    for (int i = 0; part && i < part->GetBodyCount(); ++i) kro_fixtures::ExpectValid(static_cast<KROBody*>(part->GetBody(i)));
    return part;
  }
  // Cells of dimension 2 are the faces. The cell list counts from 1, unlike GetBody, which counts
  // from 0.
  static std::vector<KROFace*> Faces(KROBody* body) {
    KROListPtrKROCell cells;
    body->GetAllCells(cells, 2);
    std::vector<KROFace*> faces;
    for (int i = 1; i <= cells.Size(); ++i) faces.push_back(static_cast<KROFace*>(cells[i]));
    return faces;
  }
  static double Area(KROBody* body) { return KRODynMassProperties3DPLX(body, 1e-9).GetWetArea(); }
  // The results hold the bodies the engine's part holds: cleared first.
  void TearDown() override {
    ClearResults();
    engine.reset();
    SdaiErrorEvent::SetErrorHandler(nullptr);
  }

  kro_test_support::KROTestTempDir dir{"step-import-skins"};
  FactoryScope factory;
  std::unique_ptr<KROExchangeEngine> engine;
};

TEST_F(StepImportSkins, AConeFrustumSkinComesBackOnConesWithItsArea) {
  // Radii 2 and 5, height 4: slant 5, area pi (2 + 5) 5.
  const double half = std::atan2(3.0, 4.0);
  // The angle passed is measured from the plane across the axis, not from the axis: pi/2 -
  // atan2(3, 4) is about 0.927. Over a length of 5 along the slant the radius grows by 5
  // cos(0.927) = 3, from 2 to 5, and the height by 5 sin(0.927) = 4.
  KROCone* cone = factory.Get()->CreateCone(KROMathAxis(), 2, KROPI / 2 - half, 0, KRO2PI, 0, 5);
  KROPart* part = RoundTrip({kro_fixtures::MakeSurfaceSkin(factory, cone)});
  ASSERT_EQ(part->GetBodyCount(), 1);
  auto* skin = static_cast<KROBody*>(part->GetBody(0));
  // No volume cell: the open shell must stay a sheet and not be closed into a solid.
  EXPECT_EQ(kro_fixtures::CountTopology(skin).volumes, 0);
  for (KROFace* f : Faces(skin)) EXPECT_EQ(f->GetSurface()->GetTypeCode(), KROTypeCone);
  EXPECT_NEAR(Area(skin), 35.0 * KROPI, 35.0 * KROPI * 1e-9);
}

TEST_F(StepImportSkins, ASkinOfRevolutionKeepsItsAreaAndItsNormal) {
  // A line parallel to the axis at distance 5 sweeps a cylinder of radius 5 and height 10, area 2
  // pi 5 * 10 = 100 pi. The faces must still come back on revolution surfaces, although a plain
  // cylinder would have the same shape.
  KROCurve* profile = factory.Get()->CreateLine(KROMathPoint(5, 0, 0), KROMathPoint(5, 0, 10));
  KROBody* original = kro_fixtures::MakeSurfaceSkin(
      factory, factory.Get()->CreateRevolutionSurface(profile, KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), 0, KRO2PI));
  // The normal of each face of a skin at (5, 0, 5).
  auto normals = [](KROBody* body) {
    std::vector<KROMathVector> out;
    for (KROFace* f : Faces(body)) {
      KROSurParam uv;
      // Starts above the tolerance, so a face is passed over if the distance is never filled in.
      double distance = 1;
      KROMathDirection n;
      if (f->GetSurface()->GetParamOfPoint(KROMathPoint(5, 0, 5), uv, nullptr, &distance) && distance <= 1e-9 &&
          f->EvalNormal(uv, n))
        out.push_back(n);
    }
    return out;
  };
  const std::vector<KROMathVector> before = normals(original);
  ASSERT_FALSE(before.empty());
  KROPart* part = RoundTrip({original});
  ASSERT_EQ(part->GetBodyCount(), 1);
  auto* skin = static_cast<KROBody*>(part->GetBody(0));
  for (KROFace* f : Faces(skin)) EXPECT_EQ(f->GetSurface()->GetTypeCode(), KROTypeRevolutionSurface);
  EXPECT_NEAR(Area(skin), 100.0 * KROPI, 100.0 * KROPI * 1e-9);
  const std::vector<KROMathVector> after = normals(skin);
  ASSERT_FALSE(after.empty());
  // Both normals have unit length, so their product is the cosine of the angle between them: near
  // 1 when the side is kept, near -1 when the skin is turned over.
  for (const KROMathVector& n : after) EXPECT_GT(n * before[0], 1 - 1e-12);
}

TEST_F(StepImportSkins, ARationalBSplineSkinComesBackBitForBit) {
  const SplineGrid grid;
  const KROKnotVector &u = grid.u, &v = grid.v;
  const std::vector<KROMathPoint>& poles = grid.poles;
  const std::vector<double>& weights = grid.weights;
  KRONurbsSurface* nurbs = factory.Get()->CreateNurbsSurface(u, v, poles, &weights);
  KROPart* part = RoundTrip({kro_fixtures::MakeSurfaceSkin(factory, nurbs)});
  ASSERT_EQ(part->GetBodyCount(), 1);
  const std::vector<KROFace*> faces = Faces(static_cast<KROBody*>(part->GetBody(0)));
  ASSERT_FALSE(faces.empty());
  for (KROFace* f : faces) {
    auto* back = dynamic_cast<KRONurbsSurface*>(f->GetSurface());
    ASSERT_NE(back, nullptr);
    // Knots, multiplicities, poles and weights are compared exactly, with no tolerance, so the
    // numbers written to the file must read back as the very same doubles.
    EXPECT_EQ(back->GetUKnotVector().GetKnots(), u.GetKnots());
    EXPECT_EQ(back->GetUKnotVector().GetMultiplicities(), u.GetMultiplicities());
    EXPECT_EQ(back->GetVKnotVector().GetKnots(), v.GetKnots());
    EXPECT_EQ(back->GetVKnotVector().GetMultiplicities(), v.GetMultiplicities());
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < 4; ++j) {
        // The poles lie row by row with v running fastest, while GetPole and GetWeight count from
        // 1: i = 2, j = 3 is poles[11] and GetPole(3, 4).
        const size_t k = static_cast<size_t>(i * 4 + j);
        const KROMathPoint p = back->GetPole(i + 1, j + 1);
        EXPECT_EQ(p.GetX(), poles[k].GetX());
        EXPECT_EQ(p.GetY(), poles[k].GetY());
        EXPECT_EQ(p.GetZ(), poles[k].GetZ());
        EXPECT_EQ(back->GetWeight(i + 1, j + 1), weights[k]);
      }
  }
}

// The extrusion of a closed B-spline that is not periodic (the rational
// quadratic circle of radius 5, nine poles, first and last alike) by 10:
// the skin comes back with its cells and its area 100 pi, and the edge on
// the B-spline's seam has its pcurves on the two ends of the parameter
// range (u = 0 on one side, u = 4 on the other), none reversed across it.
TEST_F(StepImportSkins, AnExtrusionOfAClosedBSplineKeepsItsSeam) {
  // The weight cos 45° makes each quarter a true arc. Halfway along the first one, x = (5 + 2w * 5
  // + 0) / (2 + 2w) = 12.071 / 3.414 = 3.536, which is 5 / sqrt(2).
  const double w = std::sqrt(0.5);
  const std::vector<KROMathPoint> poles{KROMathPoint(5, 0, 0),  KROMathPoint(5, 5, 0),   KROMathPoint(0, 5, 0),
                                        KROMathPoint(-5, 5, 0), KROMathPoint(-5, 0, 0),  KROMathPoint(-5, -5, 0),
                                        KROMathPoint(0, -5, 0), KROMathPoint(5, -5, 0),  KROMathPoint(5, 0, 0)};
  const std::vector<double> weights{1, w, 1, w, 1, w, 1, w, 1};
  KROCurve* circle =
      factory.Get()->CreateNurbsCurve(KROKnotVector(2, 0, {0, 1, 2, 3, 4}, {3, 2, 2, 2, 3}), poles, &weights);
  KROSurface* extrusion = factory.Get()->CreateTabulatedCylinder(circle, KROMathVector(0, 0, 1), 0, 10);
  // Without these two conditions the surface would not be the closed but non-periodic case under
  // test.
  ASSERT_FALSE(extrusion->IsUPeriodic());
  ASSERT_TRUE(extrusion->IsUClosed());
  KROBody* original = kro_fixtures::MakeSurfaceSkin(factory, extrusion);
  ASSERT_NEAR(Area(original), 100.0 * KROPI, 100.0 * KROPI * 1e-9);
  const kro_fixtures::TopologyCounts before = kro_fixtures::CountTopology(original);
  KROPart* part = RoundTrip({original});
  ASSERT_EQ(part->GetBodyCount(), 1);
  auto* skin = static_cast<KROBody*>(part->GetBody(0));
  const std::vector<KROFace*> faces = Faces(skin);
  for (KROFace* f : faces) EXPECT_EQ(f->GetSurface()->GetTypeCode(), KROTypeTabulatedCylinder);
  EXPECT_NEAR(Area(skin), 100.0 * KROPI, 100.0 * KROPI * 1e-9);
  const kro_fixtures::TopologyCounts after = kro_fixtures::CountTopology(skin);
  EXPECT_EQ(after.faces, before.faces);
  EXPECT_EQ(after.edges, before.edges);
  EXPECT_EQ(after.vertices, before.vertices);
  // The edges along the extrusion: each pcurve an iso-u line; the seam's
  // at u = 0 and u = 4.
  int seams = 0;
  for (KROCell* cell : kro_fixtures::CellsOf(skin, 1)) {
    auto* edge = static_cast<KROEdge*>(cell);
    std::vector<double> us;
    for (KROFace* f : faces)
      for (int16_t side : {1, -1}) {
        KROPCurve* pc = edge->GetGeometryOnFace(f, side);
        if (!pc) continue;
        KROSurLimits box;
        pc->GetParamBox(box);
        if (std::fabs(box.GetLow().GetU() - box.GetHigh().GetU()) > 1e-9) continue;  // along the directrix
        us.push_back(box.GetLow().GetU());
      }
    std::sort(us.begin(), us.end());
    // Two equal values mean an edge between neighbouring faces inside the range, such as u = 1
    // seen from both, and not the seam.
    if (us.size() == 2 && std::fabs(us[1] - us[0]) > 1e-9) {
      ++seams;
      EXPECT_NEAR(us[0], 0, 1e-9);
      EXPECT_NEAR(us[1], 4, 1e-9);
    }
  }
  // Were both pcurves of the seam put on the same end, their difference would be 0 and the edge
  // would not be counted, so this count catches that error.
  EXPECT_EQ(seams, 1);
}

TEST_F(StepImportSkins, FacesReadOneByOneComeBackAsSkinsOfOneFace) {
  KROBody* box = kro_fixtures::MakeBox(factory, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30));
  // Two settings lead to separate faces: level 3 by itself, and level 5 with faces only. Each must
  // turn the one box into six bodies with a total area of 2 (10 * 20 + 10 * 30 + 20 * 30) = 2200.
  for (const auto& mode : {std::make_pair("3", false), std::make_pair("5", true)}) {
    KROPart* part = RoundTrip({box}, mode.first, mode.second);
    ASSERT_EQ(part->GetBodyCount(), 6) << mode.first;
    double area = 0;
    for (int i = 0; i < 6; ++i) {
      auto* skin = static_cast<KROBody*>(part->GetBody(i));
      EXPECT_EQ(Faces(skin).size(), 1u);
      area += Area(skin);
    }
    EXPECT_NEAR(area, 2200.0, 2200.0 * 1e-9) << mode.first;
    // The same order as in TearDown, done here so that the first document is gone before the
    // second import begins.
    ClearResults();
    engine.reset();
  }
}

TEST_F(StepImportSkins, EdgeSetsComeBackAsWiresOfTheirLengths) {
  std::vector<KROCurve*> curves;
  const std::vector<KROBody*> wires = WiresOfFourKinds(factory.Get(), &curves);
  std::vector<double> lengths;
  for (KROCurve* c : curves) lengths.push_back(KROMassProperties1D(c).GetLength());
  // Two lengths known beforehand check the measuring itself before its results serve as the
  // reference.
  EXPECT_NEAR(lengths[0], 10.0, 1e-12);
  EXPECT_NEAR(lengths[1], 2.0 * KROPI, 1e-12);
  KROPart* part = RoundTrip(wires);
  ASSERT_EQ(part->GetBodyCount(), 4);
  std::vector<double> back;
  for (int i = 0; i < 4; ++i) {
    auto* wire = static_cast<KROBody*>(part->GetBody(i));
    EXPECT_EQ(kro_fixtures::CountTopology(wire).wires, 1);
    back.push_back(WireLength(wire));
  }
  // The wires are matched by length and not by position, so the order in which they come back does
  // not matter.
  std::sort(lengths.begin(), lengths.end());
  std::sort(back.begin(), back.end());
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(back[i], lengths[i], lengths[i] * 1e-9) << i;
}

}  // namespace
