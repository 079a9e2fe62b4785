// The sweeps' closed-form figures cell by cell: which operand cells each
// face of a box prism is named from, the faces of a skin, the poles of a
// sphere, the axis edge and the merged cap of turns touching the axis.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KROCircle.h"
#include "KRODomain.h"
#include "KRODynMassProperties3DPLX.h"
#include "KROEdge.h"
#include "KROExtruder.h"
#include "KROFace.h"
#include "KROLine.h"
#include "KROLoop.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROOperatorTestSupport.h"
#include "KROPCircle.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPolygon.h"
#include "KROSolidFixtures.h"
#include "KROSurface.h"
#include "KROSweep.h"
#include "KROTestRaised.h"
#include "KROTopCheckJournal.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "KROSweepChainSupport.h"
#include "KROSweepTestSupport.h"

namespace {

using namespace kro_sweep_test;

using SweepFigures = OperatorTest;

const KROMathDirection kUp(KROMathVector(0, 0, 1));

// The box of a face's corners.
KROMathBox CornerBox(KROCell* face) {
  KROListPtrKROCell corners;
  face->GetCommonBorderCells(face, corners, 0);
  KROMathBox box;
  for (int32_t i = 1; i <= corners.Size(); ++i) box.AddInside(At(corners[i]));
  return box;
}

KROPlane* PlaneOf(KROCell* face) { return dynamic_cast<KROPlane*>(static_cast<KROFace*>(face)->GetSurface()); }

KROCell* Made(KROPLXJournalItem* item) {
  return item->GetNewObjects().Size() == 1 ? dynamic_cast<KROCell*>(item->GetNewObjects()[1]) : nullptr;
}

KROCell* Old(KROPLXJournalItem* item, int i) {
  return item->GetOldObjects().Size() >= i ? dynamic_cast<KROCell*>(item->GetOldObjects()[i]) : nullptr;
}

void ExpectValid(KROBody* body) {
  KROBodyChecker checker(body);
  EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
}

// The prism of [0,10]x[0,20] from 0 to 30 names exactly its six faces and
// nothing else of dimension below three: each wall from the one center
// edge and the profile edge it stands on (the four profile edges once
// each), the bottom cap from the center's first vertex and the top cap
// from its last, both with the profile face; no edge or vertex item.
TEST_F(SweepFigures, BoxPrismNamesItsSixFaces) {
  KROBody* profile = Rectangle(factory, 10, 20);
  KROListPtrKROCell profileEdges, profileFaces;
  profile->GetAllCells(profileEdges, 1);
  profile->GetAllCells(profileFaces, 2);
  ASSERT_EQ(profileFaces.Size(), 1);
  KROPLXJournalList journal;
  KROPrism prism(factory, profile, kUp, 0.0, 30.0, &journal);
  prism.Run();
  KROBody* result = prism.GetResult();
  const double resolution = factory->GetResolution();
  int faces = 0, lower = 0;
  std::vector<KROCell*> walls, centerCells;
  KROCell* centerEdge = nullptr;
  KROCell* capVertex[2] = {nullptr, nullptr};
  for (KROPLXJournalItem* item : Type21Items(prism.GetTopReport())) {
    KROCell* made = Made(item);
    ASSERT_NE(made, nullptr);
    // The center the prism makes is named too, from nothing: its edge and
    // its two vertices.
    if (!result->HoldsCell(made)) {
      EXPECT_EQ(item->GetOldObjects().Size(), 0);
      centerCells.push_back(made);
      continue;
    }
    if (made->GetDimension() < 2) ++lower;
    if (made->GetDimension() != 2) continue;
    ++faces;
    ASSERT_EQ(item->GetOldObjects().Size(), 2);
    KROCell* center = Old(item, 1);
    KROCell* prof = Old(item, 2);
    ASSERT_TRUE(center && prof);
    KROPlane* plane = PlaneOf(made);
    ASSERT_NE(plane, nullptr);
    const KROMathBox box = CornerBox(made);
    if (center->GetDimension() == 1) {
      // A wall: its plane holds the profile edge it comes from.
      ASSERT_EQ(prof->GetDimension(), 1);
      EXPECT_GT(profileEdges.Locate(prof), 0);
      EXPECT_EQ(std::count(walls.begin(), walls.end(), prof), 0);
      walls.push_back(prof);
      if (!centerEdge) centerEdge = center;
      EXPECT_EQ(center, centerEdge);
      KROVertex *a = nullptr, *b = nullptr;
      static_cast<KROEdge*>(prof)->GetVertices(&a, &b);
      for (KROVertex* v : {a, b})
        EXPECT_NEAR(plane->GetMathPlane().DistanceTo(v->GetPoint()->GetMathPoint()), 0.0, resolution);
      EXPECT_NEAR(box.GetHigh().GetZ() - box.GetLow().GetZ(), 30.0, resolution);
    } else {
      // A cap, at z = 0 from the first center vertex, at z = 30 from the
      // last.
      ASSERT_EQ(center->GetDimension(), 0);
      EXPECT_EQ(prof, profileFaces[1]);
      EXPECT_NEAR(box.GetHigh().GetZ() - box.GetLow().GetZ(), 0.0, resolution);
      const int k = box.GetLow().GetZ() < 15.0 ? 0 : 1;
      EXPECT_EQ(capVertex[k], nullptr);
      capVertex[k] = center;
      EXPECT_EQ(k == 0 ? prism.GetBottomCellList()[1] : prism.GetTopCellList()[1], made);
    }
  }
  EXPECT_EQ(faces, 6);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(walls.size(), 4u);
  ASSERT_TRUE(capVertex[0] && capVertex[1]);
  EXPECT_NE(capVertex[0], capVertex[1]);
  // Vertex 1 and vertex 2 of the center: the vertices named after its edge.
  ASSERT_EQ(centerCells.size(), 3u);
  EXPECT_EQ(std::count(centerCells.begin(), centerCells.end(), centerEdge), 1);
  EXPECT_EQ(std::count(centerCells.begin(), centerCells.end(), capVertex[0]), 1);
  EXPECT_EQ(std::count(centerCells.begin(), centerCells.end(), capVertex[1]), 1);
  ExpectValid(result);
}

// The open wire (0,0)-(10,0)-(10,5) swept up by 4: a face of 10 x 4 on
// y = 0 and one of 5 x 4 on x = 10.
TEST_F(SweepFigures, SkinOfAnOpenWireFaceByFace) {
  KROBody* wire = Polyline(factory, {KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(10, 5, 0)});
  KROPrism prism(factory, wire, kUp, 0.0, 4.0, nullptr);
  prism.Run();
  KROBody* result = prism.GetResult();
  KROListPtrKROCell faces;
  result->GetAllCells(faces, 2);
  ASSERT_EQ(faces.Size(), 2);
  const double resolution = factory->GetResolution();
  std::vector<double> areas;
  for (int32_t i = 1; i <= faces.Size(); ++i) {
    KROPlane* plane = PlaneOf(faces[i]);
    ASSERT_NE(plane, nullptr);
    const KROMathBox box = CornerBox(faces[i]);
    const KROMathVector size = box.GetHigh() - box.GetLow();
    const KROMathVector n(plane->GetNormal());
    if (std::fabs(n.GetY()) > 0.5) {
      // On y = 0.
      EXPECT_NEAR(size.GetY(), 0.0, resolution);
      areas.push_back(size.GetX() * size.GetZ());
    } else {
      // On x = 10.
      EXPECT_NEAR(box.GetLow().GetX(), 10.0, resolution);
      EXPECT_NEAR(size.GetX(), 0.0, resolution);
      areas.push_back(size.GetY() * size.GetZ());
    }
    KROListPtrKROCell corners;
    faces[i]->GetCommonBorderCells(faces[i], corners, 0);
    EXPECT_EQ(corners.Size(), 4);
  }
  std::sort(areas.begin(), areas.end());
  EXPECT_NEAR(areas[0], 20.0, 20.0 * 1e-9);
  EXPECT_NEAR(areas[1], 40.0, 40.0 * 1e-9);
  KRODynMassProperties3DPLX mass(result, 1e-9);
  EXPECT_NEAR(mass.GetWetArea(), 60.0, 60.0 * 1e-7);
}

// The full turn of the half disc of radius 5 on the axis: the sphere's
// two vertices are its poles (0, 0, -5) and (0, 0, 5).
TEST_F(SweepFigures, SphereVerticesAreItsPoles) {
  KRORevol revol(factory, XZHalfDisc(factory, 5.0), KROMathAxis(), 0.0, 2.0 * KROPI, nullptr);
  revol.Run();
  KROBody* result = revol.GetResult();
  ExpectValid(result);
  KROListPtrKROCell vertices;
  result->GetAllCells(vertices, 0);
  ASSERT_EQ(vertices.Size(), 2);
  std::vector<double> z;
  for (int32_t i = 1; i <= 2; ++i) {
    const KROMathPoint p = At(vertices[i]);
    EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), 0.0, factory->GetResolution());
    z.push_back(p.GetZ());
  }
  std::sort(z.begin(), z.end());
  EXPECT_NEAR(z[0], -5.0, factory->GetResolution());
  EXPECT_NEAR(z[1], 5.0, factory->GetResolution());
  KRODynMassProperties3DPLX mass(result, 1e-9);
  EXPECT_NEAR(mass.GetVolume(), 500.0 * KROPI / 3.0, 500.0 * KROPI / 3.0 * 1e-7);
}

// The rectangle [0,5]x[0,10] with its edge on the axis. A quarter turn's
// two caps (on y = 0 and on x = 0) share one edge, the axis from z = 0 to
// z = 10. A half turn's caps lie on y = 0 and are one face, the square
// [-5,5]x[0,10], the straight edges then meeting on the axis merged: a
// half cylinder of 4 faces, 6 edges and 4 vertices.
TEST_F(SweepFigures, QuarterTurnCapsShareTheAxisEdge) {
  KROPLXJournalList journal;
  KROBody* profile = XZRectangle(factory, 0, 0, 5, 10);
  KRORevol revol(factory, profile, KROMathAxis(), 0.0, KROPI / 2.0, &journal);
  revol.Run();
  KROBody* result = revol.GetResult();
  ExpectValid(result);
  std::vector<KROCell*> caps;
  KROListPtrKROCell faces;
  result->GetAllCells(faces, 2);
  for (int32_t i = 1; i <= faces.Size(); ++i) {
    KROPlane* plane = PlaneOf(faces[i]);
    if (plane && std::fabs(KROMathVector(plane->GetNormal()).GetZ()) < 0.5) caps.push_back(faces[i]);
  }
  ASSERT_EQ(caps.size(), 2u);
  KROListPtrKROCell shared;
  caps[0]->GetCommonBorderCells(caps[1], shared, 1);
  ASSERT_EQ(shared.Size(), 1);
  KROVertex *a = nullptr, *b = nullptr;
  static_cast<KROEdge*>(shared[1])->GetVertices(&a, &b);
  ASSERT_TRUE(a && b);
  const double resolution = factory->GetResolution();
  for (KROVertex* v : {a, b}) {
    const KROMathPoint p = v->GetPoint()->GetMathPoint();
    EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), 0.0, resolution);
  }
  EXPECT_NEAR(a->GetPoint()->GetMathPoint().DistanceTo(b->GetPoint()->GetMathPoint()), 10.0, resolution);
  KROTopCheckJournal check(&journal, result, profile, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { check.Check(); }), "");
}

TEST_F(SweepFigures, HalfTurnCapsAreOneFace) {
  KROPLXJournalList journal;
  KROBody* profile = XZRectangle(factory, 0, 0, 5, 10);
  KRORevol revol(factory, profile, KROMathAxis(), 0.0, KROPI, &journal);
  revol.Run();
  KROBody* result = revol.GetResult();
  ExpectValid(result);
  EXPECT_EQ(Count(result, 2), 4);
  EXPECT_EQ(Count(result, 1), 6);
  EXPECT_EQ(Count(result, 0), 4);
  const double resolution = factory->GetResolution();
  KROListPtrKROCell faces;
  result->GetAllCells(faces, 2);
  int onY0 = 0;
  for (int32_t i = 1; i <= faces.Size(); ++i) {
    KROPlane* plane = PlaneOf(faces[i]);
    if (!plane || std::fabs(KROMathVector(plane->GetNormal()).GetY()) < 0.5) continue;
    ++onY0;
    EXPECT_NEAR(plane->GetMathPlane().DistanceTo(KROMathPoint(0, 0, 0)), 0.0, resolution);
    const KROMathBox box = CornerBox(faces[i]);
    EXPECT_NEAR(box.GetLow().GetX(), -5.0, resolution);
    EXPECT_NEAR(box.GetHigh().GetX(), 5.0, resolution);
    EXPECT_NEAR(box.GetLow().GetZ(), 0.0, resolution);
    EXPECT_NEAR(box.GetHigh().GetZ(), 10.0, resolution);
    EXPECT_EQ(faces[i]->GetNbDomains(), 1);
  }
  EXPECT_EQ(onY0, 1);
  KRODynMassProperties3DPLX mass(result, 1e-9);
  EXPECT_NEAR(mass.GetVolume(), 125.0 * KROPI, 125.0 * KROPI * 1e-7);
  KROTopCheckJournal check(&journal, result, profile, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { check.Check(); }), "");
}

}  // namespace

namespace {

// The disc of radius 1 along the quarter circle of radius 10: a quarter
// torus, 5 pi^2 by Pappus. Its wall is a surface fitted by the general
// extruder to a tenth of the resolution: every point of it lies that close
// to the torus, so that the volume is within that distance times the wall's
// area (10 pi^2) of the exact one, 2e-4 of it; the fit does better, about
// 1.2e-7 of it, checked to 1e-6.
TEST_F(SweepFigures, TubeAlongAQuarterCircle) {
  KROPlane* start = factory->CreatePlane(KROMathPoint(10, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 0, 1));
  KROBody* profile = DiscOn(factory, 1.0, start);
  KROBody* center = factory->CreateBody();
  KROWire* wire = center->CreateWire();
  center->AddDomain(wire);
  KROVertex* a = kro_test::NewVertex(factory, center);
  KROVertex* b = kro_test::NewVertex(factory, center);
  KROEdge* arc = center->CreateEdge();
  kro_test::BindEdge(arc,
                     kro_test::MakeEdgeGeometry(
                         factory, {static_cast<KROCurve*>(factory->CreateCircle(KROMathAxis(), 10.0, 0.0, KROPIBY2))}),
                     a, b);
  wire->AddCell(arc, 1);
  center->Completed(1, "arc");
  KROExtruderBySweep extruder(factory);
  KROSweepDef sweep(factory, profile, center, &extruder, nullptr);
  sweep.Run();
  KROBody* result = sweep.GetResult();
  ExpectValid(result);
  KROListPtrKROCell faces;
  result->GetAllCells(faces, 2);
  ASSERT_EQ(faces.Size(), 3);
  const double fit = 0.1 * factory->GetResolution();
  int walls = 0;
  for (int32_t i = 1; i <= faces.Size(); ++i) {
    KROSurface* surface = static_cast<KROFace*>(faces[i])->GetSurface();
    if (dynamic_cast<KROPlane*>(surface)) continue;
    ++walls;
    KROSurLimits limits;
    surface->GetLimits(limits);
    const KROSurParam low = limits.GetLow(), high = limits.GetHigh();
    double worst = 0.0;
    for (int a = 0; a <= 40; ++a)
      for (int b = 0; b <= 40; ++b) {
        KROMathPoint p;
        surface->Evaluate(low.GetU() + (high.GetU() - low.GetU()) * a / 40.0,
                          low.GetV() + (high.GetV() - low.GetV()) * b / 40.0, &p);
        const double off = std::hypot(std::hypot(p.GetX(), p.GetY()) - 10.0, p.GetZ());
        worst = std::max(worst, std::fabs(off - 1.0));
      }
    EXPECT_LE(worst, fit);
  }
  EXPECT_EQ(walls, 1);
  KRODynMassProperties3DPLX mass(result, 1e-12);
  const double volume = 5.0 * KROPI * KROPI;
  EXPECT_NEAR(mass.GetVolume(), volume, 10.0 * KROPI * KROPI * fit);
  EXPECT_NEAR(mass.GetVolume(), volume, volume * 1e-6);
}

}  // namespace
