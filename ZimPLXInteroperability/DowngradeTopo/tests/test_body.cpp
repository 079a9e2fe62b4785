// Newer bodies written as older solids: the box from the primitives, in
// place and turned about an oblique axis, counted and measured through the
// older routines (faces, loops, face uses, shared edges and their codes,
// edge lengths, volume and centre by the divergence theorem), the model
// saved and read back to the same bytes, the newer body unchanged; a body
// in build mode 0 gives its older volume.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROBoundaryIterator.h"
#include "KROError.h"
#include "KROSurParam.h"
#include "KROPLine.h"
#include "KROMathConstants.h"
#include "KROMathAxis.h"
#include "KROCylinder.h"
#include "KROGeoFactory.h"
#include "KROHybridFixtures.h"
#include "KROLegacyBridge.h"
#include "KROLegacyCreate.h"
#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KROLegacySolidBuild.h"
#include "KROLegacyTypes.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPrimitiveFixtures.h"
#include "KROPyxToZimTranslate.h"
#include "KROSolidFixtures.h"
#include "KROZimBodyBuild.h"
#include "KROZimViews.h"
#include "NOVRAModel.h"
#include "KROOlderModelTest.h"

namespace {

// Volumes and lengths against their closed forms, as a share.
constexpr double kShare = 1.0e-6;

struct OlderCounts {
  int lumps = 0, faces = 0, loops = 0, uses = 0, edges = 0;
  double length = 0;
  std::set<int32_t> codes;
};

class BodyToSolid : public ::testing::Test {
 protected:
  void SetUp() override {
    model = NOVRAModel::Create("body to solid");
    factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    int32_t err = 0;
    EXPECT_EQ(giwpt(model, 0, 0, 0, anchor, err), 0);
    zim = KROLegacyContainerFactoryOf(model->GetNumber(), anchor);
  }
  void TearDown() override {
    PLXCloseRootContainer(factory);
    NOVRAModel::Close(model);
  }
  std::vector<int32_t> Links(int32_t element) {
    std::vector<int32_t> out;
    EXPECT_EQ(KROLegacyLinks(element, out), 0);
    return out;
  }
  // The older solid walked through the store's routines.
  OlderCounts Count(int32_t solid) {
    OlderCounts c;
    model->EntityFromJele(solid)->MakeCurrent();
    std::set<int32_t> curves;
    int32_t previous = 0, next = 0;
    for (int guard = 0; guard < 100; ++guard) {
      if (lecchn(KROLegacyChainMembers, solid, previous, next) || next == solid) break;
      previous = next;
      ++c.lumps;
      for (int32_t face : Links(next)) {
        ++c.faces;
        for (int32_t loop : Links(face)) {
          ++c.loops;
          for (int32_t use : Links(loop)) {
            ++c.uses;
            int32_t curve = 0, existing = 0, err = 0;
            EXPECT_EQ(gscted(model, use, curve, existing, err), 0);
            if (!curves.insert(curve).second) continue;
            double length = 0;
            EXPECT_EQ(ysismp(use, length, err), 0);
            c.length += length;
            int32_t code = 0;
            EXPECT_EQ(KROLegacyEdgeCode(model, curve, code, err), 0);
            c.codes.insert(code);
          }
        }
      }
    }
    c.edges = static_cast<int>(curves.size());
    return c;
  }
  NOVRAModel* model = nullptr;
  KROGeoFactory* factory = nullptr;
  KROGeoFactory* zim = nullptr;
  int32_t anchor = 0;
};

}  // namespace

TEST_F(BodyToSolid, BoxInPlaceAndTurnedBecomesOneOlderSolid) {
  // The box 10 x 20 x 30 at the origin, then spanned by a turned frame.
  const KROMathVector axis = KROMathVector(1, 2, 2) * (1.0 / 3.0);
  const double angle = 0.9, cs = std::cos(angle), sn = std::sin(angle);
  auto turn = [&](const KROMathVector& v) {
    // Rodrigues' rotation about the axis.
    return v * cs + (axis ^ v) * sn + axis * ((axis * v) * (1 - cs));
  };
  const KROMathPoint o(2, -3, 5);
  struct Case {
    const char* name;
    KROMathPoint origin;
    KROMathVector x, y, z;
  };
  const Case cases[] = {
      {"in place", KROMathPoint(0, 0, 0), KROMathVector(10, 0, 0), KROMathVector(0, 20, 0), KROMathVector(0, 0, 30)},
      {"turned", o, turn(KROMathVector(10, 0, 0)), turn(KROMathVector(0, 20, 0)), turn(KROMathVector(0, 0, 30))},
  };
  for (const Case& c : cases) {
    KROBody* box = kro_fixtures::MakeCuboid(factory, c.origin, c.origin + c.x, c.origin + c.y, c.origin + c.z);
    ASSERT_NE(box, nullptr) << c.name;
    KROListPtrKROCell before;
    box->GetAllCells(before);
    const int objectsBefore = factory->GetNbObjects();
    KROListPtrKROBaseUnknown objects;
    objects.Append(box);
    int code = -1;
    KROListPtrKROBaseUnknown r = PyxToZimGeometryTranslate(factory, objects, 1, 1, zim, code);
    ASSERT_EQ(r.Size(), 1) << c.name;
    ASSERT_NE(r[1], nullptr) << c.name;
    EXPECT_EQ(code, 0) << c.name;
    const int32_t solid = GetNOVRAJele(r[1]);
    model->EntityFromJele(solid)->MakeCurrent();
    int32_t type = 0, subtype = 0;
    ASSERT_EQ(lectyp(solid, type, subtype), 0);
    EXPECT_EQ(type, 254);
    EXPECT_EQ(subtype, 1);
    const OlderCounts n = Count(solid);
    EXPECT_EQ(n.lumps, 1) << c.name;
    EXPECT_EQ(n.faces, 6) << c.name;
    EXPECT_EQ(n.loops, 6) << c.name;
    EXPECT_EQ(n.uses, 24) << c.name;  // two face uses per edge
    EXPECT_EQ(n.edges, 12) << c.name;
    EXPECT_NEAR(n.length, 240, 240 * kShare) << c.name;
    EXPECT_EQ(n.codes, std::set<int32_t>{126}) << c.name;
    double volume = 0, centre[3];
    int32_t err = 0;
    ASSERT_EQ(ansvo(model, solid, volume, centre, err), 0);
    EXPECT_NEAR(volume, 6000, 6000 * kShare) << c.name;
    const KROMathPoint expected = c.origin + (c.x + c.y + c.z) * 0.5;
    EXPECT_LT(KROMathPoint(centre[0], centre[1], centre[2]).DistanceTo(expected), 30 * kShare) << c.name;
    // Read back through the older views: the box's cells.
    auto* older = dynamic_cast<KROBody*>(r[1]);
    ASSERT_NE(older, nullptr) << c.name;
    for (int16_t dim : {2, 1, 0}) {
      KROListPtrKROCell cells;
      older->GetAllCells(cells, dim);
      EXPECT_EQ(cells.Size(), dim == 2 ? 6 : dim == 1 ? 12 : 8) << c.name << " " << dim;
    }
    // The newer body keeps its cells.
    KROListPtrKROCell after;
    box->GetAllCells(after);
    EXPECT_EQ(after.Size(), before.Size());
    // No scratch geometry left in the newer factory.
    EXPECT_EQ(factory->GetNbObjects(), objectsBefore) << c.name;
    for (int i = 1; i <= r.Size(); ++i) r[i]->Release();
  }
  KROZimReleaseViews(model->GetNumber());
  ExpectSavesAndReadsBackToTheSameBytes(model);
}

TEST_F(BodyToSolid, BuildModeZeroGivesTheOlderVolume) {
  KROBody* box = kro_fixtures::MakeBox(factory, KROMathPoint(1, 2, 3), KROMathPoint(5, 7, 9));
  KROListPtrKROBaseUnknown objects;
  objects.Append(box);
  int code = -1;
  KROListPtrKROBaseUnknown r = PyxToZimGeometryTranslate(factory, objects, 0, 0, zim, code);
  ASSERT_EQ(r.Size(), 1);
  ASSERT_NE(r[1], nullptr);
  EXPECT_EQ(code, 0);
  const int32_t volume = GetNOVRAJele(r[1]);
  model->EntityFromJele(volume)->MakeCurrent();
  int32_t type = 0, subtype = 0;
  ASSERT_EQ(lectyp(volume, type, subtype), 0);
  EXPECT_EQ(type, KROLegacyVolume);
  double v = 0;
  int32_t err = 0;
  ASSERT_EQ(ansvo(model, volume, v, nullptr, err), 0);
  EXPECT_NEAR(v, 120, 120 * kShare);
  for (int i = 1; i <= r.Size(); ++i) r[i]->Release();
}

TEST_F(BodyToSolid, CylinderAndSphereKeepTheirCellsAsOneClosedOlderSolid) {
  // Faces on fitted older surfaces, edges on fitted curves: each newer face
  // and edge once, every edge shared by two face uses on one curve, the
  // volume and centre those of the newer solid within the fitting.
  struct Case {
    const char* name;
    KROBody* body;
    double length;  // of all edges, 0 when not checked
    double volume, area;
    KROMathPoint centre;
  };
  const double pi = std::acos(-1.0);
  const Case cases[] = {
      {"cylinder r 5 h 10", kro_fixtures::MakeCylinder(factory, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5),
       20 * pi + 20, 250 * pi, 150 * pi, KROMathPoint(0, 0, 5)},
      {"sphere r 3", kro_fixtures::MakeSphere(factory, KROMathPoint(1, 2, 3), 3), 0, 0, 36 * pi,
       KROMathPoint(1, 2, 3)},
      // A frustum r 5 to 2 over h 10 (narrowing along its axis): pi h / 3
      // (R^2 + R r + r^2), the centre h (R^2 + 2 R r + 3 r^2) / (4 (R^2 + R r
      // + r^2)) up.
      {"frustum r 5 to 2 h 10",
       kro_test::BuildCylinder(factory, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5, 1, 2).body, 0, 130 * pi,
       29 * pi + 7 * pi * std::sqrt(109.0), KROMathPoint(0, 0, 570.0 / 156)},
  };
  // The older curve tolerance the fitting keeps.
  double pointTolerance = 0, curveTolerance = 0, t3 = 0, t4 = 0, t5 = 0;
  int32_t err = 0;
  ASSERT_EQ(girtol(model, pointTolerance, curveTolerance, t3, t4, t5, err), 0);
  for (const Case& c : cases) {
    ASSERT_NE(c.body, nullptr) << c.name;
    KROListPtrKROCell faces, edges;
    c.body->GetAllCells(faces, 2);
    c.body->GetAllCells(edges, 1);
    const int objectsBefore = factory->GetNbObjects();
    KROListPtrKROBaseUnknown objects;
    objects.Append(c.body);
    int code = -1;
    KROListPtrKROBaseUnknown r = PyxToZimGeometryTranslate(factory, objects, 1, 1, zim, code);
    ASSERT_EQ(r.Size(), 1) << c.name;
    ASSERT_NE(r[1], nullptr) << c.name;
    EXPECT_EQ(code, 0) << c.name;
    const OlderCounts n = Count(GetNOVRAJele(r[1]));
    EXPECT_EQ(n.lumps, 1) << c.name;
    EXPECT_EQ(n.faces, faces.Size()) << c.name;
    EXPECT_EQ(n.edges, edges.Size()) << c.name;
    EXPECT_EQ(n.uses, 2 * edges.Size()) << c.name;
    // Edges turning sharply between faces 126, the seams (a face meeting
    // itself smoothly) 127.
    EXPECT_EQ(n.codes, (std::set<int32_t>{126, 127})) << c.name;
    // Fitted within the older curve tolerance.
    if (c.length > 0) EXPECT_NEAR(n.length, c.length, 0.01) << c.name;
    // The volume by the divergence theorem within A t of the newer one (not
    // on the fitted sphere yet: its integration is too slow for a test).
    if (c.volume == 0) {
      EXPECT_EQ(factory->GetNbObjects(), objectsBefore) << c.name;
      for (int i = 1; i <= r.Size(); ++i) r[i]->Release();
      continue;
    }
    double volume = 0, centre[3];
    ASSERT_EQ(ansvo(model, GetNOVRAJele(r[1]), volume, centre, err), 0) << c.name;
    EXPECT_NEAR(volume, c.volume, c.area * curveTolerance) << c.name;
    EXPECT_LT(KROMathPoint(centre[0], centre[1], centre[2]).DistanceTo(c.centre), curveTolerance) << c.name;
    EXPECT_EQ(factory->GetNbObjects(), objectsBefore) << c.name;
    for (int i = 1; i <= r.Size(); ++i) r[i]->Release();
  }
  KROZimReleaseViews(model->GetNumber());
}

TEST_F(BodyToSolid, FacesAndEdgesGivenByThemselves) {
  // A face and one of its edges together (the edge's converter made by the
  // face, found by the edge's own entry), the face twice; an edge of
  // another box alone becomes its older curve.
  KROBody* box = kro_fixtures::MakeBox(factory, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30));
  KROBody* other = kro_fixtures::MakeBox(factory, KROMathPoint(50, 0, 0), KROMathPoint(60, 20, 30));
  KROListPtrKROCell faces, edges, otherEdges;
  box->GetAllCells(faces, 2);
  {
    std::unique_ptr<KROBoundaryIterator> it(faces[1]->CreateBoundaryIterator());
    while (KROCell* cell = it->Next()) edges.Append(cell);
  }
  other->GetAllCells(otherEdges, 1);
  ASSERT_GT(edges.Size(), 0);
  KROListPtrKROBaseUnknown objects;
  objects.Append(faces[1]);
  objects.Append(edges[1]);
  objects.Append(faces[1]);
  objects.Append(otherEdges[1]);
  int code = -1;
  KROListPtrKROBaseUnknown r = PyxToZimGeometryTranslate(factory, objects, 0, 0, zim, code);
  ASSERT_EQ(r.Size(), 4);
  EXPECT_EQ(code, 0);
  for (int i = 1; i <= 4; ++i) ASSERT_NE(r[i], nullptr) << i;
  EXPECT_EQ(GetNOVRAJele(r[1]), GetNOVRAJele(r[3]));
  int32_t type = 0, subtype = 0;
  model->EntityFromJele(GetNOVRAJele(r[1]))->MakeCurrent();
  ASSERT_EQ(lectyp(GetNOVRAJele(r[1]), type, subtype), 0);
  EXPECT_EQ(type, KROLegacyFace);
  // The face's edges: one loop of four face uses.
  const std::vector<int32_t> loops = Links(GetNOVRAJele(r[1]));
  ASSERT_EQ(loops.size(), 1u);
  EXPECT_EQ(Links(loops[0]).size(), 4u);
  // Both edges as older curves of their lengths.
  for (int i : {2, 4}) {
    const int32_t curve = GetNOVRAJele(r[i]);
    ASSERT_EQ(lectyp(curve, type, subtype), 0) << i;
    EXPECT_EQ(type, KROLegacyLine) << i;
    double range[2];
    int32_t err = 0;
    ASSERT_EQ(KROLegacyCurveEval(model, curve, 0, nullptr, nullptr, range, err), 0);
    double a[3], b[3];
    KROLegacyCurveEval(model, curve, range[0], a, nullptr, nullptr, err);
    KROLegacyCurveEval(model, curve, range[1], b, nullptr, nullptr, err);
    const double length = std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
    EXPECT_TRUE(std::fabs(length - 10) < kShare || std::fabs(length - 20) < kShare ||
                std::fabs(length - 30) < kShare)
        << i << " " << length;
  }
  for (int i = 1; i <= r.Size(); ++i) r[i]->Release();
  KROZimReleaseViews(model->GetNumber());
}

namespace {

// A planar quadrilateral face whose third side's pcurve is moved by gap
// across the plane (it no longer meets its neighbours' though the edges
// share their vertices), each side an edge of its own.
KROFace* GappedSquare(KROGeoFactory* f, double gap) {
  const KROMathPoint p[4] = {KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(10, 10, 0),
                             KROMathPoint(0, 10, 0)};
  KROPlane* plane = f->CreatePlane(p[0], p[1], p[3]);
  KROBody* body = f->CreateBody();
  KROShell* shell = body->CreateShell(3);
  body->AddDomain(shell);
  KROFace* face = body->CreateFace();
  face->SetSurface(plane, 1);
  KROLoop* loop = body->CreateLoop(1);
  face->AddDomain(loop);
  KROVertex* v[4] = {nullptr, nullptr, nullptr, nullptr};
  for (int i = 0; i < 4; ++i) {
    const KROMathVector shift(0, i == 2 ? gap : 0, 0);
    KROSurParam a, b;
    plane->GetParamOfPoint(p[i] + shift, a);
    plane->GetParamOfPoint(p[(i + 1) % 4] + shift, b);
    KROPLine* side = f->CreatePLine(a, b, plane);
    KROEdge* e = hyb_test::PCurveEdge(f, body, side, v[i], v[(i + 1) % 4]);
    face->AddBoundingCell(e, 1, loop, side);
  }
  loop->Done();
  shell->AddCell(face, 1);
  return face;
}

}  // namespace

TEST_F(BodyToSolid, FaceThatCannotBeBuiltGivesANullEntryAndCode5) {
  // The older face refuses a loop whose sides do not meet: that face's
  // entry is null, the code 5, and the next face is still translated.
  KROListPtrKROBaseUnknown objects;
  objects.Append(GappedSquare(factory, 1.0));
  objects.Append(GappedSquare(factory, 0.0));
  int code = -1;
  KROListPtrKROBaseUnknown r = PyxToZimGeometryTranslate(factory, objects, 0, 0, zim, code);
  ASSERT_EQ(r.Size(), 2);
  EXPECT_EQ(r[1], nullptr);
  ASSERT_NE(r[2], nullptr);
  EXPECT_EQ(code, 5);
  int32_t type = 0, subtype = 0;
  model->EntityFromJele(GetNOVRAJele(r[2]))->MakeCurrent();
  ASSERT_EQ(lectyp(GetNOVRAJele(r[2]), type, subtype), 0);
  EXPECT_EQ(type, KROLegacyFace);
  r[2]->Release();
  KROZimReleaseViews(model->GetNumber());
}

namespace {

// A helical strip on a cylinder of radius 2: the band between two helices
// rising 3 a turn, 1 apart, over the given turns, closed by two segments
// of the cylinder's rulings.
KROFace* HelicalStrip(KROGeoFactory* f, double turns) {
  KROCylinder* cylinder = f->CreateCylinder(KROMathAxis(), 2.0, 0.0, 20.0, 0.0, 2.0 * KROPI);
  const double p = cylinder->GetUPeriod(), rise = 3.0 * turns;
  const KROSurParam corners[4] = {KROSurParam(0, 0), KROSurParam(turns * p, rise), KROSurParam(turns * p, rise + 1),
                                  KROSurParam(0, 1)};
  KROBody* body = f->CreateBody();
  KROShell* shell = body->CreateShell(3);
  body->AddDomain(shell);
  KROFace* face = body->CreateFace();
  face->SetSurface(cylinder, 1);
  KROLoop* loop = body->CreateLoop(1);
  face->AddDomain(loop);
  KROVertex* v[4] = {nullptr, nullptr, nullptr, nullptr};
  for (int i = 0; i < 4; ++i) {
    KROPLine* side = f->CreatePLine(corners[i], corners[(i + 1) % 4], cylinder);
    KROEdge* e = hyb_test::PCurveEdge(f, body, side, v[i], v[(i + 1) % 4]);
    face->AddBoundingCell(e, 1, loop, side);
  }
  loop->Done();
  shell->AddCell(face, 1);
  return face;
}

}  // namespace

// A face whose boundary runs more than one period round its periodic
// surface (a helical strip of 1.5 turns on a cylinder, from the seam) lies
// on no older surface made over one period: it is cut at the seam line
// into two older faces, answered as one older skin of both; a strip of
// half a turn stays one older face. (It was refused with code 5.)
TEST_F(BodyToSolid, FaceRunningMoreThanOnePeriodRoundItsSurfaceIsSplit) {
  KROListPtrKROBaseUnknown objects;
  objects.Append(HelicalStrip(factory, 1.5));
  objects.Append(HelicalStrip(factory, 0.5));
  int code = -1;
  KROListPtrKROBaseUnknown r = PyxToZimGeometryTranslate(factory, objects, 0, 0, zim, code);
  ASSERT_EQ(r.Size(), 2);
  ASSERT_NE(r[1], nullptr);
  ASSERT_NE(r[2], nullptr);
  EXPECT_EQ(code, 0);
  int32_t type = 0, subtype = 0;
  model->EntityFromJele(GetNOVRAJele(r[1]))->MakeCurrent();
  ASSERT_EQ(lectyp(GetNOVRAJele(r[1]), type, subtype), 0);
  EXPECT_EQ(type, KROLegacySkin);
  ASSERT_EQ(lectyp(GetNOVRAJele(r[2]), type, subtype), 0);
  EXPECT_EQ(type, KROLegacyFace);
  // The split strip's eight older edges (two helices of two pieces, two
  // ends, the cut's two uses) and the other strip's four.
  int edges = 0;
  for (int32_t e = anchor + 1; e <= GetNOVRAJele(r[2]); ++e)
    if (lectyp(e, type, subtype) == 0 && type == KROLegacyEdgeUse) ++edges;
  EXPECT_EQ(edges, 8 + 4);
  r[1]->Release();
  r[2]->Release();
  KROZimReleaseViews(model->GetNumber());
}

namespace {

// A planar face whose loop runs along one line there and back (three
// collinear corners): its loop closes but encloses no area.
KROFace* FlatTriangle(KROGeoFactory* f) {
  const KROMathPoint p[3] = {KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(20, 0, 0)};
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  KROBody* body = f->CreateBody();
  KROShell* shell = body->CreateShell(3);
  body->AddDomain(shell);
  KROFace* face = body->CreateFace();
  face->SetSurface(plane, 1);
  KROLoop* loop = body->CreateLoop(1);
  face->AddDomain(loop);
  KROVertex* v[3] = {nullptr, nullptr, nullptr};
  for (int i = 0; i < 3; ++i) {
    KROSurParam a, b;
    plane->GetParamOfPoint(p[i], a);
    plane->GetParamOfPoint(p[(i + 1) % 3], b);
    KROPLine* side = f->CreatePLine(a, b, plane);
    KROEdge* e = hyb_test::PCurveEdge(f, body, side, v[i], v[(i + 1) % 3]);
    face->AddBoundingCell(e, 1, loop, side);
  }
  loop->Done();
  shell->AddCell(face, 1);
  return face;
}

}  // namespace

// A face the older model refuses though its own loop closes (no area) is
// accepted imperfect: a null entry with the warning code 1, where a face
// whose loop does not close gives code 5.
TEST_F(BodyToSolid, FaceWhoseLoopClosesAcceptedImperfect) {
  KROListPtrKROBaseUnknown objects;
  objects.Append(FlatTriangle(factory));
  int code = -1;
  KROListPtrKROBaseUnknown r = PyxToZimGeometryTranslate(factory, objects, 0, 0, zim, code);
  ASSERT_EQ(r.Size(), 1);
  EXPECT_EQ(r[1], nullptr);
  EXPECT_EQ(code, 1);
  objects.RemoveAll();
  objects.Append(GappedSquare(factory, 1.0));
  code = -1;
  r = PyxToZimGeometryTranslate(factory, objects, 0, 0, zim, code);
  ASSERT_EQ(r.Size(), 1);
  EXPECT_EQ(r[1], nullptr);
  EXPECT_EQ(code, 5);
  // Neither face leaves its older edges behind: no face use, no edge
  // record, no curve; the planes stay.
  std::map<int32_t, int> live;
  model->EntityFromJele(anchor)->MakeCurrent();
  for (int32_t e = anchor + 1;; ++e) {
    int32_t type = 0, subtype = 0;
    const int32_t answer = lectyp(e, type, subtype);
    if (answer == KROLegacyErrErased) continue;
    if (answer) break;
    ++live[type];
  }
  EXPECT_EQ(live, (std::map<int32_t, int>{{KROLegacyPlane, 2}}));
  KROZimReleaseViews(model->GetNumber());
}

TEST_F(BodyToSolid, HoledPlateInBuildModeZeroGivesOneSkin) {
  // A skin of one face with an outer square and two holes of two arcs each
  // (fitted pcurves): the outer loop first.
  KROBody* plate = hyb_test::HoledPlate(factory);
  KROListPtrKROBaseUnknown objects;
  objects.Append(plate);
  int code = -1;
  KROListPtrKROBaseUnknown r = PyxToZimGeometryTranslate(factory, objects, 0, 0, zim, code);
  ASSERT_EQ(r.Size(), 1);
  ASSERT_NE(r[1], nullptr);
  EXPECT_EQ(code, 0);
  const int32_t skin = GetNOVRAJele(r[1]);
  model->EntityFromJele(skin)->MakeCurrent();
  int32_t type = 0, subtype = 0;
  ASSERT_EQ(lectyp(skin, type, subtype), 0);
  EXPECT_EQ(type, KROLegacySkin);
  const std::vector<int32_t> faces = Links(skin);
  ASSERT_EQ(faces.size(), 1u);
  const std::vector<int32_t> loops = Links(faces[0]);
  ASSERT_EQ(loops.size(), 3u);
  EXPECT_EQ(Links(loops[0]).size(), 4u);
  EXPECT_EQ(Links(loops[1]).size(), 2u);
  EXPECT_EQ(Links(loops[2]).size(), 2u);
  for (int i = 1; i <= r.Size(); ++i) r[i]->Release();
  KROZimReleaseViews(model->GetNumber());
}

namespace {

// The points turned 0.7 about (1, 1, 1)/sqrt 3 and moved by (3, -2, 5).
std::vector<KROMathPoint> Turned(const std::vector<KROMathPoint>& points) {
  std::vector<KROMathPoint> out;
  const double a = 0.7, c = std::cos(a), s = std::sin(a), u = 1 / std::sqrt(3.0);
  for (const KROMathPoint& p : points) {
    const double x = p.GetX(), y = p.GetY(), z = p.GetZ(), dot = u * (x + y + z);
    const double cross[3] = {u * (z - y), u * (x - z), u * (y - x)};
    out.emplace_back(x * c + cross[0] * s + u * dot * (1 - c) + 3, y * c + cross[1] * s + u * dot * (1 - c) - 2,
                     z * c + cross[2] * s + u * dot * (1 - c) + 5);
  }
  return out;
}

// The length of an older line or curve between its ends' points.
double Chord(NOVRAModel* model, int32_t curve) {
  double range[2], a[3], b[3];
  int32_t err = 0;
  EXPECT_EQ(KROLegacyCurveEval(model, curve, 0, nullptr, nullptr, range, err), 0);
  EXPECT_EQ(KROLegacyCurveEval(model, curve, range[0], a, nullptr, nullptr, err), 0);
  EXPECT_EQ(KROLegacyCurveEval(model, curve, range[1], b, nullptr, nullptr, err), 0);
  return std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) + (b[2] - a[2]) * (b[2] - a[2]));
}

}  // namespace

// Wire bodies (an L of lengths 5 and 7, a closed square of side 3), in
// place and turned: in build mode 1 one older solid whose one member is a
// wireframe of their edges' older lines, lengths adding up to 12; in build
// mode 0 one older composite curve of the same lines. The model saves and
// reads back to the same bytes.
TEST_F(BodyToSolid, WireBodiesBecomeOlderWires) {
  const std::vector<KROMathPoint> l = {KROMathPoint(0, 0, 0), KROMathPoint(5, 0, 0), KROMathPoint(5, 7, 0)};
  const std::vector<KROMathPoint> square = {KROMathPoint(0, 0, 1), KROMathPoint(3, 0, 1), KROMathPoint(3, 3, 1),
                                            KROMathPoint(0, 3, 1), KROMathPoint(0, 0, 1)};
  for (bool turned : {false, true}) {
    for (const auto& points : {l, square}) {
      const size_t edges = points.size() - 1;
      for (int mode : {1, 0}) {
        SCOPED_TRACE(testing::Message() << "turned " << turned << " edges " << edges << " mode " << mode);
        KROBody* wire = kro_fixtures::MakePolyline(factory, turned ? Turned(points) : points);
        ASSERT_NE(wire, nullptr);
        KROListPtrKROBaseUnknown objects;
        objects.Append(wire);
        int code = -1;
        KROListPtrKROBaseUnknown r = PyxToZimGeometryTranslate(factory, objects, mode, mode, zim, code);
        ASSERT_EQ(r.Size(), 1);
        ASSERT_NE(r[1], nullptr);
        EXPECT_EQ(code, 0);
        int32_t element = GetNOVRAJele(r[1]);
        model->EntityFromJele(element)->MakeCurrent();
        int32_t type = 0, subtype = 0;
        ASSERT_EQ(lectyp(element, type, subtype), 0);
        if (mode == 1) {
          EXPECT_EQ(type, KROLegacySolidRoot);
          // Seen as a newer body, the solid holds no lump to walk.
          auto* seen = dynamic_cast<KROBody*>(r[1]);
          ASSERT_NE(seen, nullptr);
          KRO_TRY { seen->GetNbDomains(); }
          KRO_CATCH(KROError, e) { e->Flush(); }
          KRO_ENDTRY
          int32_t next = 0;
          ASSERT_EQ(lecchn(KROLegacyChainMembers, element, 0, next), 0);
          element = next;
          ASSERT_EQ(lectyp(element, type, subtype), 0);
          EXPECT_EQ(type, KROLegacySolidPart);
          EXPECT_EQ(subtype, 51);
        } else {
          EXPECT_EQ(type, KROLegacyComposite);
        }
        const std::vector<int32_t> curves = Links(element);
        ASSERT_EQ(curves.size(), edges);
        double total = 0;
        for (int32_t c : curves) total += Chord(model, c);
        EXPECT_NEAR(total, 12, 12 * kShare);
        r[1]->Release();
      }
    }
  }
  KROZimReleaseViews(model->GetNumber());
  ExpectSavesAndReadsBackToTheSameBytes(model);
}

// The mass check, with its trace on: a box's older solid agrees with the
// newer box (nothing written); against older boxes of other sizes, a
// volume ratio of exactly 0.04 writes nothing, a larger one the ratio line,
// and centres far apart the distance line. With the trace off nothing is
// written.
TEST_F(BodyToSolid, MassCheckWritesOnlyMismatches) {
  KROBody* box = kro_fixtures::MakeBox(factory, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30));
  // Older boxes about the same centre (5, 10, 15) but the tall one.
  auto older = [&](const double lengths[3]) {
    const double corner[3] = {5 - lengths[0] / 2, 10 - lengths[1] / 2, lengths[2] == 40 ? 0 : 15 - lengths[2] / 2};
    int32_t lump = 0, solid = 0, err = 0;
    EXPECT_EQ(KROLegacyMakeBoxLump(model, corner, lengths, lump, err), 0);
    EXPECT_EQ(KROLegacyMakeSolid(model, 1, &lump, solid, err), 0);
    return solid;
  };
  const double same[3] = {10, 20, 30}, ratio4[3] = {10, 24, 26}, tall[3] = {10, 20, 40};
  const int32_t solids[3] = {older(same), older(ratio4), older(tall)};
  auto written = [&](int32_t solid) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(CheckMassProperties(box, model->GetNumber(), solid), 0);
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
  };
  setenv("MassProperties", "1", 1);
  EXPECT_EQ(written(solids[0]), "");
  EXPECT_EQ(written(solids[1]), "");  // 6240 against 6000: a ratio of 0.04
  const std::string tallLines = written(solids[2]);
  EXPECT_NE(tallLines.find("Too large ratio between volumes : 0.333333"), std::string::npos) << tallLines;
  EXPECT_NE(tallLines.find("Too large distance between gravitycenters : 5.000000"), std::string::npos)
      << tallLines;
  // Through the translation: the box's own older solid agrees.
  KROListPtrKROBaseUnknown objects;
  objects.Append(box);
  int code = -1;
  testing::internal::CaptureStdout();
  KROListPtrKROBaseUnknown r = PyxToZimGeometryTranslate(factory, objects, 1, 1, zim, code);
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_EQ(r.Size(), 1);
  r[1]->Release();
  unsetenv("MassProperties");
  EXPECT_EQ(written(solids[2]), "");
  KROZimReleaseViews(model->GetNumber());
}
