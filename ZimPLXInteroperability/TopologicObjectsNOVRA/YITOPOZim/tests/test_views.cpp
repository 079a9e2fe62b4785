// The kept solids, skins and volumes through the newer topology interfaces:
// bound with NOVRABindInterface, walked as KROBody, KROFace, KROEdge, ...
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROCurve.h"
#include "KROICheckGeometry.h"
#include "KROPoint.h"
#include "KROBoundaryIterator.h"
#include "KROBoundedCellsIterator.h"
#include "KROEdge.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROKernelErrors.h"
#include "KROLegacyBridge.h"
#include "KROLegacyFixtures.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyTopology.h"
#include "KROLegacyTypes.h"
#include "KROLump.h"
#include "KROMathDirection.h"
#include "KROMathPlane.h"
#include "KROPCurve.h"
#include "KROPlane.h"
#include "KROTestTempDir.h"
#include "KROShell.h"
#include "KROSurParam.h"
#include "KROVertex.h"
#include "KROVolume.h"
#include "KROWire.h"
#include "KROZimEdgeUses.h"
#include "KROZimTopErrors.h"
#include "KROZimViews.h"
#include "NOVRAModel.h"

namespace {

// Coordinates computed through the older routines agree to this share of
// the fixtures' size.
constexpr double kLengthShare = 1.0e-9;

struct Point {
  double x, y, z;
};

Point Centre(const KROCell* cell) {
  double c[3];
  KROZimEstimateCenter(cell, c);
  return {c[0], c[1], c[2]};
}

bool Near(const Point& a, const Point& b) {
  return std::fabs(a.x - b.x) < kLengthShare && std::fabs(a.y - b.y) < kLengthShare &&
         std::fabs(a.z - b.z) < kLengthShare;
}

// The older topology's error number raised by f, or "" when none.
std::string Raised(const std::function<void()>& f) {
  std::string raised;
  KRO_TRY { f(); }
  KRO_CATCH(KROTopObIntError, e) { raised = e->GetNLSParameter(1); }
  KRO_ENDTRY
  return raised;
}

class ZimViews : public ::testing::Test {
 protected:
  // The last element of that type and subtype in the fixture's model.
  int32_t Open(const char* name, int32_t type, int32_t subtype, NOVRAModel*& into) {
    int32_t err = 0, found = 0;
    EXPECT_EQ(gimread(kro_legacy_fixtures::FixturePath(name).c_str(), into, err), 0);
    if (!into) return 0;
    for (int32_t e = 1; e < 2000; ++e) {
      int32_t t = 0, s = 0;
      if (into->EntityFromJele(e) && lectyp(e, t, s) == 0 && t == type && s == subtype) found = e;
    }
    return found;
  }
  int32_t Open(const char* name, int32_t type, int32_t subtype) { return Open(name, type, subtype, model); }
  // The element under interface I, counted (released with the handle).
  template <class I>
  KROHandle<I> Bind(int32_t element, NOVRAModel* in = nullptr) {
    KROBaseUnknown* object = NOVRABindInterface(element, I::ClassName(), (in ? in : model)->GetNumber());
    return KROHandle<I>(static_cast<I*>(object), 0);
  }
  std::vector<KROCell*> Cells(KROBody* body, int16_t dim) {
    KROListPtrKROCell list;
    body->GetAllCells(list, dim);
    std::vector<KROCell*> cells;
    for (int i = 1; i <= list.Size(); ++i) cells.push_back(list[i]);
    return cells;
  }
  void TearDown() override {
    for (NOVRAModel** m : {&model, &other})
      if (*m) {
        const int32_t number = (*m)->GetNumber();
        NOVRAModel::Close(*m);
        EXPECT_EQ(KROZimKeptViewCount(number), 0);
      }
  }
  NOVRAModel* model = nullptr;
  NOVRAModel* other = nullptr;
};

TEST_F(ZimViews, BoxBodyCountsBoxLengthsAndOutwardFaces) {
  const int32_t solid = Open("B", KROLegacySolidRoot, KROLegacySolidSubtype);
  ASSERT_NE(solid, 0);
  KROHandle<KROBody> body = Bind<KROBody>(solid);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->GetNbDomains(), 1);
  const auto faces = Cells(body, 2), edges = Cells(body, 1), vertices = Cells(body, 0), volumes = Cells(body, 3);
  ASSERT_EQ(faces.size(), 6u);
  // Every cell answers the factory of the older container holding it, which
  // hands out the geometry of its elements by number.
  for (KROCell* cell : {faces[0], edges[0], vertices[0]}) {
    KROGeoFactory* factory = cell->GetFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory, body->GetFactory());
    EXPECT_EQ(factory->GetResolution(0), 0.001);
  }
  KROGeometry* line = body->GetFactory()->GetObjectByTag(GetNOVRAJele(edges[0]));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line, static_cast<KROEdge*>(edges[0])->GetGeometry());
  EXPECT_EQ(edges.size(), 12u);
  EXPECT_EQ(vertices.size(), 8u);
  ASSERT_EQ(volumes.size(), 1u);
  EXPECT_EQ(Cells(body, -1).size(), 27u);
  KROMathBox box;
  body->GetBoundingBox(box);
  double b[6];
  box.GetExtremities(b);
  const double expected[6] = {0, 10, 0, 20, 0, 30};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(b[i], expected[i], kLengthShare) << i;
  // The edges run between two of the eight vertices; the lines' lengths.
  double total = 0;
  for (KROCell* cell : edges) {
    KROVertex *start = nullptr, *end = nullptr;
    static_cast<KROEdge*>(cell)->GetVertices(&start, &end);
    ASSERT_TRUE(start && end);
    EXPECT_NE(std::find(vertices.begin(), vertices.end(), start), vertices.end());
    EXPECT_NE(std::find(vertices.begin(), vertices.end(), end), vertices.end());
    const Point a = Centre(start), c = Centre(end);
    total += std::sqrt((a.x - c.x) * (a.x - c.x) + (a.y - c.y) * (a.y - c.y) + (a.z - c.z) * (a.z - c.z));
  }
  EXPECT_NEAR(total, 240.0, 240.0 * kLengthShare);
  // The edges' geometry is their older line, from vertex to vertex.
  for (KROCell* cell : edges) {
    KROHandle<KROCurve> curve(cell->GetGeometry());
    ASSERT_TRUE(curve);
    KROVertex *start = nullptr, *end = nullptr;
    static_cast<KROEdge*>(cell)->GetVertices(&start, &end);
    const KROMathPoint a = curve->EvalPoint(curve->GetStartParam()), e = curve->EvalPoint(curve->GetEndParam());
    const KROMathPoint pa = start->GetPoint()->GetMathPoint(), pe = end->GetPoint()->GetMathPoint();
    EXPECT_LT((a - pa).Norm(), kLengthShare);
    EXPECT_LT((e - pe).Norm(), kLengthShare);
  }
  // Minus a face's orientation in the shell times its normal is its
  // outward axis.
  KRODomain* shell = volumes[0]->GetDomain(1);
  ASSERT_EQ(shell->GetLocation(), 1);
  for (KROCell* cell : faces) {
    int16_t o = 0;
    ASSERT_EQ(shell->Owns(cell, &o), 1);
    ASSERT_TRUE(o == 1 || o == -1);
    KROMathDirection n;
    ASSERT_EQ(static_cast<KROFace*>(cell)->EvalNormal(KROSurParam(0.25, 0.75), n), 1);
    const Point c = Centre(cell);
    const double away[3] = {c.x - 5, c.y - 10, c.z - 15};
    const double out[3] = {-o * n.GetX(), -o * n.GetY(), -o * n.GetZ()};
    for (int k = 0; k < 3; ++k) {
      const double axis = std::fabs(away[k]) > 1 ? (away[k] > 0 ? 1.0 : -1.0) : 0.0;
      EXPECT_NEAR(out[k], axis, kLengthShare) << "face centre " << c.x << " " << c.y << " " << c.z;
    }
    EXPECT_EQ(static_cast<KROFace*>(cell)->GetMatterSide(volumes[0]), o);
  }
}

TEST_F(ZimViews, BoxEdgesOnTheirFacesLoopsAndCommonEdges) {
  const int32_t solid = Open("B", KROLegacySolidRoot, KROLegacySolidSubtype);
  KROHandle<KROBody> body = Bind<KROBody>(solid);
  ASSERT_TRUE(body);
  const auto faces = Cells(body, 2), edges = Cells(body, 1);
  // Each edge's bounded-cells iterator gives its two faces; its geometry on
  // each is its use on that face's support, on any other face 9005.
  for (KROCell* cell : edges) {
    auto* edge = static_cast<KROEdge*>(cell);
    std::unique_ptr<KROBoundedCellsIterator> it(edge->CreateBoundedCellsIterator(body));
    std::vector<KROCell*> bounded;
    int16_t side = 0;
    while (KROCell* face = it->Next(&side)) {
      bounded.push_back(face);
      EXPECT_TRUE(side == 1 || side == -1);
    }
    ASSERT_EQ(bounded.size(), 2u);
    EXPECT_NE(bounded[0], bounded[1]);
    for (KROCell* face : faces) {
      const bool bounds = face == bounded[0] || face == bounded[1];
      EXPECT_EQ(edge->IsOnBorder(face) != 0, bounds);
      if (!bounds) {
        EXPECT_EQ(Raised([&] { edge->GetGeometryOnCell(face); }), "9005");
        continue;
      }
      // A pcurve on the face's plane whose image runs between the edge's
      // vertices.
      KROGeometry* use = edge->GetGeometryOnCell(face);
      ASSERT_NE(use, nullptr);
      KROHandle<KROPCurve> pcurve(use);
      ASSERT_TRUE(pcurve);
      EXPECT_EQ(edge->GetGeometryOnFace(static_cast<KROFace*>(face)), pcurve.get());
      KROHandle<KROPlane> plane(pcurve->GetSurface());
      ASSERT_TRUE(plane);
      EXPECT_TRUE(plane->IsEqual(static_cast<KROFace*>(face)->GetSurface()));
      const KROMathPoint p0 = pcurve->EvalPoint(pcurve->GetStartParam());
      const KROMathPoint p1 = pcurve->EvalPoint(pcurve->GetEndParam());
      KROVertex *a = nullptr, *b = nullptr;
      edge->GetVertices(&a, &b);
      const Point q0 = {p0.GetX(), p0.GetY(), p0.GetZ()}, q1 = {p1.GetX(), p1.GetY(), p1.GetZ()};
      EXPECT_TRUE((Near(q0, Centre(a)) && Near(q1, Centre(b))) || (Near(q1, Centre(a)) && Near(q0, Centre(b))));
      // Its image lies in the plane.
      const KROMathPlane frame = plane->GetMathPlane();
      EXPECT_NEAR((p0 - frame.GetOrigin()) * frame.GetNormal(), 0, kLengthShare);
    }
  }
  // The top face and the face y = 0 share the edge (0,0,30)-(10,0,30).
  KROCell *top = nullptr, *front = nullptr;
  for (KROCell* face : faces) {
    const Point c = Centre(face);
    if (std::fabs(c.z - 30) < kLengthShare) top = face;
    if (std::fabs(c.y) < kLengthShare) front = face;
  }
  ASSERT_TRUE(top && front);
  KROListPtrKROCell list1, list2, common;
  list1.Append(top);
  list2.Append(front);
  std::vector<int32_t> values;
  KROZimCommonEdges(body, list1, list2, common, values);
  ASSERT_EQ(common.Size(), 1);
  EXPECT_EQ(values, std::vector<int32_t>({2}));
  KROVertex *a = nullptr, *b = nullptr;
  static_cast<KROEdge*>(common[1])->GetVertices(&a, &b);
  const Point pa = Centre(a), pb = Centre(b);
  EXPECT_TRUE((Near(pa, {0, 0, 30}) && Near(pb, {10, 0, 30})) || (Near(pb, {0, 0, 30}) && Near(pa, {10, 0, 30})));
  // The top face's loop: the last edge's next is the first, the first's
  // previous the fourth; direction 2 is refused.
  ASSERT_EQ(top->GetNbDomains(), 1);
  KRODomain* loop = top->GetDomain(1);
  ASSERT_EQ(loop->GetNbCellUses(), 4);
  auto* first = static_cast<KROEdge*>(loop->GetCell(1));
  auto* fourth = static_cast<KROEdge*>(loop->GetCell(4));
  KROEdge* next = nullptr;
  fourth->GetNextInLoop(1, static_cast<KROFace*>(top), &next);
  EXPECT_EQ(next, first);
  first->GetNextInLoop(-1, static_cast<KROFace*>(top), &next);
  EXPECT_EQ(next, fourth);
  first->GetPreviousInLoop(1, static_cast<KROFace*>(top), &next);
  EXPECT_EQ(next, fourth);
  EXPECT_EQ(Raised([&] { first->GetNextInLoop(2, static_cast<KROFace*>(top), &next); }), "9510");
  // Every loop use is an edge of the body, with the face's boundary
  // iterator walking the same uses.
  std::unique_ptr<KROBoundaryIterator> walk(top->CreateBoundaryIterator());
  int16_t newDomain = 0;
  for (int32_t k = 1; k <= 4; ++k) {
    int16_t o = 0, expectedSide = 0;
    EXPECT_EQ(walk->Next(&o, nullptr, &newDomain), loop->GetCell(k, &expectedSide));
    EXPECT_EQ(o, expectedSide);
    EXPECT_EQ(newDomain, 0);  // one loop: no move to another domain
  }
  EXPECT_EQ(walk->Next(), nullptr);
}

TEST_F(ZimViews, OneElementSeveralInterfacesAndRefusals) {
  const int32_t volume = Open("C", KROLegacyVolume, 1);
  ASSERT_NE(volume, 0);
  KROHandle<KROBody> body = Bind<KROBody>(volume);
  KROHandle<KROLump> lump = Bind<KROLump>(volume);
  KROHandle<KROVolume> cell = Bind<KROVolume>(volume);
  ASSERT_TRUE(body && lump && cell);
  // Three adapters of one component; asked again, the same ones.
  EXPECT_NE(static_cast<void*>(body.get()), static_cast<void*>(lump.get()));
  EXPECT_NE(static_cast<void*>(lump.get()), static_cast<void*>(cell.get()));
  EXPECT_TRUE(body->IsEqual(lump) && lump->IsEqual(cell));
  EXPECT_EQ(Bind<KROBody>(volume).get(), body.get());
  EXPECT_EQ(Bind<KROVolume>(volume).get(), cell.get());
  EXPECT_EQ(GetNOVRAJele(lump), volume);
  EXPECT_EQ(GetNOVRAMnum(cell), model->GetNumber());
  EXPECT_EQ(body->GetDomain(1), static_cast<KRODomain*>(lump.get()));
  EXPECT_EQ(lump->GetCell(1), static_cast<KROCell*>(cell.get()));
  // The refusals, a row each: the code raised.
  const auto faces = Cells(body, 2);
  const auto edges = Cells(body, 1);
  ASSERT_EQ(faces.size(), 3u);
  ASSERT_EQ(edges.size(), 3u);
  const std::vector<std::pair<std::function<void()>, std::string>> rows = {
      {[&] { body->GetDomain(2); }, "9508"},
      {[&] { body->CreateFace(); }, "9004"},
      {[&] { body->Freeze(); }, "9004"},
      {[&] { body->AddDomain(nullptr); }, "9004"},
      {[&] { KROListPtrKROCell l; body->GetAllCells(l, 4); }, "9511"},
      {[&] { cell->GetDomain(2); }, "9508"},
      {[&] { cell->GetGeometry(); }, "9004"},
      {[&] { lump->AddCell(cell); }, "9004"},
      {[&] { lump->GetCell(2); }, "9511"},
      {[&] { faces[0]->GetDomain(faces[0]->GetNbDomains() + 1); }, "9508"},
      {[&] { faces[0]->GetMatterSide(edges[0]); }, "9503"},
      {[&] { edges[0]->GetDomain(2); }, "9508"},
      {[&] { edges[0]->GetGeometryOnCell(nullptr); }, "9500"},
      {[&] { edges[0]->GetMatterSide(cell); }, "9502"},
      {[&] { edges[0]->CreateBoundedCellsIterator(nullptr); }, "9500"},
      {[&] { double c[3]; KROZimEstimateCenter(cell, c); }, "9000"},
  };
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(Raised(rows[i].first), rows[i].second) << "row " << i;
  // An element that is no older topology answers no body.
  int32_t point = 0, err = 0;
  ASSERT_EQ(giwpt(model, 1, 2, 3, point, err), 0);
  EXPECT_FALSE(Bind<KROBody>(point));
  EXPECT_TRUE(Bind<KROVertex>(point));
  EXPECT_FALSE(Bind<KROBody>(0));
}

TEST(ZimTopObjErrors, OneEmptyEntryAndACopyOfItsOwnClass) {
  KROTopObjNOVRAErrors* error = new KROTopObjNOVRAErrors(9004);
  int count = 0;
  const KROErrDsc* table = nullptr;
  error->GetErrorTable(count, table);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(table[0].number, 0);
  EXPECT_EQ(table[0].key, nullptr);
  EXPECT_EQ(table[0].text, nullptr);
  KROError* copy = error->CloneSelf();
  EXPECT_TRUE(copy->IsAKindOf(KROTopObjNOVRAErrors::MetaObject()));
  EXPECT_EQ(copy->GetNumber(), 9004);
  copy->Release();
  error->Release();
}

TEST_F(ZimViews, CylinderLateralFaceOutwardAndCircleCentres) {
  const int32_t volume = Open("C", KROLegacyVolume, 1);
  KROHandle<KROBody> body = Bind<KROBody>(volume);
  ASSERT_TRUE(body);
  KRODomain* shell = Cells(body, 3)[0]->GetDomain(1);
  int laterals = 0;
  for (KROCell* face : Cells(body, 2)) {
    const Point c = Centre(face);
    if (std::fabs(c.z - 5) > kLengthShare) continue;
    ++laterals;
    // At the parameters of its centre (half turn, half height) the outward
    // normal is the radial direction of the centre.
    int16_t o = 0;
    ASSERT_EQ(shell->Owns(face, &o), 1);
    KROMathDirection n;
    ASSERT_EQ(static_cast<KROFace*>(face)->EvalNormal(KROSurParam(0.5, 0.5), n), 1);
    EXPECT_NEAR(-o * n.GetX(), c.x / 5, kLengthShare);
    EXPECT_NEAR(-o * n.GetY(), c.y / 5, kLengthShare);
    EXPECT_NEAR(-o * n.GetZ(), 0, kLengthShare);
    // Its support: a full turn, closed and periodic in its first
    // parameter, not a plane; the normal the face gives is its own.
    KROSurface* surface = static_cast<KROFace*>(face)->GetSurface();
    EXPECT_EQ(surface->IsUClosed(), 1);
    EXPECT_EQ(surface->IsVClosed(), 0);
    EXPECT_FALSE(KROHandle<KROPlane>(surface));
    KROMathDirection sn;
    ASSERT_EQ(surface->EvaluateNormal(0.5, 0.5, sn), 1);
    const int16_t g = face->GetGeometryOrientation();
    EXPECT_NEAR(g * sn.GetX(), n.GetX(), kLengthShare);
    EXPECT_NEAR(g * sn.GetY(), n.GetY(), kLengthShare);
    // The seam: one loop holding an edge twice, once each way.
    ASSERT_EQ(face->GetNbDomains(), 1);
    KRODomain* loop = face->GetDomain(1);
    ASSERT_EQ(loop->GetNbCellUses(), 4);
    int seams = 0;
    for (int32_t k = 1; k <= 4; ++k) {
      int16_t side = 0;
      loop->Owns(loop->GetCell(k), &side);
      if (side == 2) ++seams;
    }
    EXPECT_EQ(seams, 2);
    // The seam bounds the lateral face twice: its bounded-cells iterator
    // gives the face once, with 0.
    for (int32_t k = 1; k <= 4; ++k) {
      int16_t side = 0;
      KROCell* edge = loop->GetCell(k);
      loop->Owns(edge, &side);
      if (side != 2) continue;
      // Its geometry on the face it bounds twice is the first of its two
      // uses there: a pcurve on the lateral support, running along the seam
      // between the edge's vertices.
      auto* seam = static_cast<KROEdge*>(edge);
      KROHandle<KROPCurve> pcurve(seam->GetGeometryOnCell(face));
      ASSERT_TRUE(pcurve);
      EXPECT_TRUE(pcurve->GetSurface()->IsEqual(static_cast<KROFace*>(face)->GetSurface()));
      KROVertex *a = nullptr, *b = nullptr;
      seam->GetVertices(&a, &b);
      for (const KROMathPoint& p : {pcurve->EvalPoint(pcurve->GetStartParam()),
                                    pcurve->EvalPoint(pcurve->GetEndParam())}) {
        const Point q = {p.GetX(), p.GetY(), p.GetZ()};
        EXPECT_TRUE(Near(q, Centre(a)) || Near(q, Centre(b)));
        EXPECT_NEAR(std::hypot(q.x, q.y), 5, kLengthShare);
      }
      EXPECT_EQ(seam->GetGeometryOnFace(static_cast<KROFace*>(face)), pcurve.get());
      std::unique_ptr<KROBoundedCellsIterator> it(edge->CreateBoundedCellsIterator(body));
      int16_t o = 5;
      EXPECT_EQ(it->Next(&o), face);
      EXPECT_EQ(o, 0);
      EXPECT_EQ(it->Next(), nullptr);
    }
  }
  EXPECT_EQ(laterals, 1);
  int circles = 0;
  for (KROCell* edge : Cells(body, 1)) {
    const Point c = Centre(edge);
    if (Near(c, {0, 0, 0}) || Near(c, {0, 0, 10})) ++circles;
  }
  EXPECT_EQ(circles, 2);
}

// Top, bottom and front (y = 0) of a box: the front touches both others,
// which do not touch. A solid of the solid container keeps the first group
// it joins; a solid of lump records places connected faces together.
TEST_F(ZimViews, GroupCellsTheWayEachSolidGroupsThem) {
  struct Row {
    const char* fixture;
    int32_t type, subtype;
    std::vector<int32_t> counts;
  };
  const Row rows[] = {{"B", KROLegacySolidRoot, KROLegacySolidSubtype, {2, 1}}, {"T", KROLegacySolid, 1, {3}}};
  for (const Row& row : rows) {
    NOVRAModel*& in = row.type == KROLegacySolid ? other : model;
    const int32_t solid = Open(row.fixture, row.type, row.subtype, in);
    KROHandle<KROBody> body = Bind<KROBody>(solid, in);
    ASSERT_TRUE(body);
    KROCell *top = nullptr, *bottom = nullptr, *front = nullptr;
    for (KROCell* face : Cells(body, 2)) {
      const Point c = Centre(face);
      if (c.x > 10) continue;  // T's second lump
      if (std::fabs(c.z - 30) < kLengthShare) top = face;
      if (std::fabs(c.z) < kLengthShare) bottom = face;
      if (std::fabs(c.y) < kLengthShare) front = face;
    }
    ASSERT_TRUE(top && bottom && front);
    KROListPtrKROCell faces, grouped;
    faces.Append(top);
    faces.Append(bottom);
    faces.Append(front);
    std::vector<int32_t> counts = {7};
    KROZimGroupCells(body, faces, grouped, counts);
    EXPECT_EQ(counts, row.counts) << row.fixture;
    ASSERT_EQ(grouped.Size(), 3);
    // Either way the order is top, front, bottom: (top, front), (bottom)
    // or one group placed from top through front.
    EXPECT_EQ(grouped[1], top);
    EXPECT_EQ(grouped[2], front);
    EXPECT_EQ(grouped[3], bottom);
    // No faces: counts left alone.
    KROListPtrKROCell none, nothing;
    KROZimGroupCells(body, none, nothing, counts);
    EXPECT_EQ(counts, row.counts);
    EXPECT_EQ(nothing.Size(), 0);
  }
}

TEST_F(ZimViews, SkinWithAHoleAndSolidOfTwoLumps) {
  const int32_t skin = Open("P", KROLegacySkin, 1);
  ASSERT_NE(skin, 0);
  KROHandle<KROBody> body = Bind<KROBody>(skin);
  KROHandle<KROShell> shell = Bind<KROShell>(skin);
  ASSERT_TRUE(body && shell);
  ASSERT_EQ(body->GetNbDomains(), 1);
  EXPECT_EQ(body->GetDomain(1), static_cast<KRODomain*>(shell.get()));
  EXPECT_EQ(shell->GetLocation(), 3);
  ASSERT_EQ(shell->GetNbCellUses(), 1);
  KROCell* face = shell->GetCell(1);
  ASSERT_EQ(face->GetNbDomains(), 2);
  EXPECT_EQ(face->GetDomain(1)->GetLocation(), 1);
  EXPECT_EQ(face->GetDomain(2)->GetLocation(), -1);
  // Five edges, each used once by the loops.
  const auto edges = Cells(body, 1);
  EXPECT_EQ(edges.size(), 5u);
  EXPECT_EQ(face->GetDomain(1)->GetNbCellUses() + face->GetDomain(2)->GetNbCellUses(), 5);
  KROListPtrKROCell faces, free;
  faces.Append(face);
  body->SelectEdgesFromFaces(faces, free);
  EXPECT_EQ(free.Size(), 5);
  // An edge of a single face: its uses are not an edge's two.
  EXPECT_EQ(Raised([&] { edges[0]->GetGeometryOnCell(face); }), "9005");
  // A position in the skin is a face's, and only of a face it holds.
  int16_t held = 0, ranked = 0;
  shell->GetCell(1, &held);
  EXPECT_EQ(shell->GetCellRank(face, &ranked), 1);
  EXPECT_EQ(ranked, held);
  EXPECT_EQ(Raised([&] { shell->GetCellRank(edges[0]); }), "9502");

  const int32_t solid = Open("T", KROLegacySolid, 1, other);
  ASSERT_NE(solid, 0);
  KROHandle<KROBody> two = Bind<KROBody>(solid, other);
  ASSERT_TRUE(two);
  EXPECT_EQ(two->GetNbDomains(), 2);
  EXPECT_EQ(Cells(two, 3).size(), 2u);
  EXPECT_EQ(Cells(two, 2).size(), 12u);
  EXPECT_EQ(Cells(two, 1).size(), 24u);
  EXPECT_EQ(Raised([&] { shell->GetCellRank(Cells(two, 2)[0]); }), "9522");
  KROListPtrKROCell neither, second, common;
  neither.Append(face);  // a face of another model
  second.Append(Cells(two, 2)[0]);
  std::vector<int32_t> values;
  EXPECT_EQ(Raised([&] { KROZimCommonEdges(two, neither, second, common, values); }), "27");
  EXPECT_EQ(Raised([&] { KROZimCommonEdges(two, KROListPtrKROCell(), second, common, values); }), "9500");
  // The faces of one lump have no free edge; of both, none either.
  KROListPtrKROCell lumpFaces, none;
  const auto all = Cells(two, 2);
  for (size_t i = 0; i < 6; ++i) lumpFaces.Append(all[i]);
  two->SelectEdgesFromFaces(lumpFaces, none);
  EXPECT_EQ(none.Size(), 0);
}

// The translation (1, 2, 3) as ytelfx takes it: a matrix by rows, then the
// translation.
const double kMove[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3};

TEST_F(ZimViews, BodiesAndVolumesMovedInPlace) {
  const int32_t solid = Open("B", KROLegacySolidRoot, KROLegacySolidSubtype);
  KROHandle<KROBody> body = Bind<KROBody>(solid);
  ASSERT_TRUE(body);
  std::vector<Point> faceCentres, vertexPoints;
  for (KROCell* face : Cells(body, 2)) faceCentres.push_back(Centre(face));
  std::vector<std::pair<Point, Point>> ends;
  for (KROCell* edge : Cells(body, 1)) {
    KROVertex *a = nullptr, *b = nullptr;
    static_cast<KROEdge*>(edge)->GetVertices(&a, &b);
    ends.push_back({Centre(a), Centre(b)});
  }
  // A shear is refused, nothing moved.
  const double shear[12] = {1, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  EXPECT_NE(Raised([&] { KROZimApplyTransformation(body, shear); }), "");
  KROZimApplyTransformation(body, kMove);
  const KROMathBox box = KROZimBoundingBox(body);
  double b[6];
  box.GetExtremities(b);
  const double expected[6] = {1, 11, 2, 22, 3, 33};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(b[i], expected[i], kLengthShare) << i;
  const auto faces = Cells(body, 2), edges = Cells(body, 1);
  ASSERT_EQ(faces.size(), 6u);
  ASSERT_EQ(edges.size(), 12u);
  EXPECT_EQ(Cells(body, 0).size(), 8u);
  for (size_t i = 0; i < faces.size(); ++i) {
    const Point c = Centre(faces[i]);
    EXPECT_DOUBLE_EQ(c.x, faceCentres[i].x + 1);
    EXPECT_DOUBLE_EQ(c.y, faceCentres[i].y + 2);
    EXPECT_DOUBLE_EQ(c.z, faceCentres[i].z + 3);
  }
  for (size_t i = 0; i < edges.size(); ++i) {
    KROVertex *a = nullptr, *e = nullptr;
    static_cast<KROEdge*>(edges[i])->GetVertices(&a, &e);
    const Point pa = Centre(a), pe = Centre(e);
    EXPECT_DOUBLE_EQ(pa.x, ends[i].first.x + 1);
    EXPECT_DOUBLE_EQ(pa.y, ends[i].first.y + 2);
    EXPECT_DOUBLE_EQ(pe.z, ends[i].second.z + 3);
  }

  // C's volume moved through its volume view: the body's box follows.
  const int32_t volume = Open("C", KROLegacyVolume, 1, other);
  KROHandle<KROBody> cylinder = Bind<KROBody>(volume, other);
  KROHandle<KROVolume> cell = Bind<KROVolume>(volume, other);
  ASSERT_TRUE(cylinder && cell);
  double before[6], after[6];
  KROZimBoundingBox(cylinder).GetExtremities(before);
  KROZimApplyTransformation(cell, kMove);
  KROZimBoundingBox(cylinder).GetExtremities(after);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(after[i], before[i] + kMove[9 + i / 2], kLengthShare) << i;
  EXPECT_EQ(Cells(cylinder, 2).size(), 3u);
  // A face is not moved through a view.
  EXPECT_EQ(Raised([&] { KROZimApplyTransformation(Cells(cylinder, 2)[0], kMove); }), "9004");
}

TEST_F(ZimViews, CompositeAsAClosedWireMovedInPlace) {
  const int32_t composite = Open("W", KROLegacyComposite, 1);
  ASSERT_NE(composite, 0);
  KROHandle<KROBody> body = Bind<KROBody>(composite);
  KROHandle<KROWire> wire = Bind<KROWire>(composite);
  ASSERT_TRUE(body && wire);
  ASSERT_EQ(body->GetNbDomains(), 1);
  EXPECT_EQ(body->GetDomain(1), static_cast<KRODomain*>(wire.get()));
  ASSERT_EQ(wire->GetNbCellUses(), 3);
  EXPECT_EQ(Cells(body, 1).size(), 3u);
  EXPECT_EQ(Cells(body, 0).size(), 3u);
  // Segments 3, 4 and 5, the second reversed: a closed triangle, each
  // use ending where the next starts.
  const int16_t senses[3] = {1, -1, 1};
  double length = 0;
  for (int32_t i = 1; i <= 3; ++i) {
    int16_t o = 0;
    auto* edge = static_cast<KROEdge*>(wire->GetCell(i, &o));
    EXPECT_EQ(o, senses[i - 1]) << i;
    KROVertex *a = nullptr, *b = nullptr;
    edge->GetVertices(&a, &b);
    const Point pa = Centre(a), pb = Centre(b);
    length += std::sqrt((pa.x - pb.x) * (pa.x - pb.x) + (pa.y - pb.y) * (pa.y - pb.y) + (pa.z - pb.z) * (pa.z - pb.z));
    EXPECT_EQ(wire->GetVertex(i), o == 1 ? a : b);
  }
  EXPECT_NEAR(length, 12.0, 12.0 * kLengthShare);
  // Read as a wire's edges, the component curves carry the wire's mark,
  // which tells them as edges though no edge record uses them.
  std::vector<int32_t> components;
  ASSERT_EQ(KROLegacyLinks(composite, components), 0);
  ASSERT_EQ(components.size(), 3u);
  for (int32_t curve : components) {
    EXPECT_EQ(KROZimIsEdgeElement(model->GetNumber(), curve), 1) << curve;
    KROHandle<NOVRAPlug> plug(model->EntityFromJele(curve)->GetPlug(), 0);
    EXPECT_EQ(KROZimEdgePreCond(plug), 1) << curve;
    EXPECT_EQ(plug->GetEntity(), model->EntityFromJele(curve));
    double mark = 0;
    EXPECT_EQ(model->EntityFromJele(curve)->adressDatb(KROLegacyDatumWireComponent, mark), 0);
    EXPECT_EQ(mark, 1.0);
  }
  EXPECT_EQ(wire->IsClosed(), 1);
  EXPECT_EQ(wire->GetNbVertices(), 3);
  KROVertex *start = nullptr, *end = nullptr;
  wire->GetExtremities(&start, &end);
  EXPECT_TRUE(!start && !end);
  EXPECT_EQ(Raised([&] { wire->InsertEdge(nullptr, 1, 1); }), "9004");
  // Moved by (1, 2, 3): every end moves with it.
  std::vector<Point> before;
  for (int32_t i = 1; i <= 3; ++i) before.push_back(Centre(wire->GetVertex(i)));
  KROZimApplyTransformation(body, kMove);
  for (int32_t i = 1; i <= 3; ++i) {
    const Point p = Centre(wire->GetVertex(i));
    EXPECT_DOUBLE_EQ(p.x, before[static_cast<size_t>(i - 1)].x + 1);
    EXPECT_DOUBLE_EQ(p.y, before[static_cast<size_t>(i - 1)].y + 2);
    EXPECT_DOUBLE_EQ(p.z, before[static_cast<size_t>(i - 1)].z + 3);
  }
  EXPECT_EQ(Cells(body, 1).size(), 3u);

  // P's skin moved likewise: its box follows.
  const int32_t skin = Open("P", KROLegacySkin, 1, other);
  KROHandle<KROBody> plate = Bind<KROBody>(skin, other);
  ASSERT_TRUE(plate);
  double was[6], now[6];
  KROZimBoundingBox(plate).GetExtremities(was);
  KROZimApplyTransformation(plate, kMove);
  KROZimBoundingBox(plate).GetExtremities(now);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(now[i], was[i] + kMove[9 + i / 2], kLengthShare) << i;
  EXPECT_EQ(Cells(plate, 1).size(), 5u);
}

// Each fixture built in memory and read from its kept file: its body
// answers the same counts and box through the views.
TEST_F(ZimViews, BuiltAndReadFixturesAnswerAlike) {
  for (const kro_legacy_fixtures::Fixture& fixture : kro_legacy_fixtures::Fixtures()) {
    NOVRAModel* built = NOVRAModel::Create(fixture.name);
    const int32_t top = fixture.build(built);
    int32_t type = 0, subtype = 0;
    ASSERT_EQ(lectyp(top, type, subtype), 0) << fixture.name;
    if (other) NOVRAModel::Close(other);
    const int32_t read = Open(fixture.name, type, subtype, other);
    ASSERT_NE(read, 0) << fixture.name;
    {
      KROHandle<KROBody> a = Bind<KROBody>(top, built), b = Bind<KROBody>(read, other);
      ASSERT_TRUE(a && b) << fixture.name;
      EXPECT_EQ(a->GetNbDomains(), b->GetNbDomains()) << fixture.name;
      for (int16_t dim = 0; dim <= 3; ++dim) EXPECT_EQ(Cells(a, dim).size(), Cells(b, dim).size()) << fixture.name;
      double boxA[6], boxB[6];
      KROZimBoundingBox(a).GetExtremities(boxA);
      KROZimBoundingBox(b).GetExtremities(boxB);
      for (int i = 0; i < 6; ++i) EXPECT_EQ(boxA[i], boxB[i]) << fixture.name << " " << i;
    }
    NOVRAModel::Close(built);
  }
}

TEST_F(ZimViews, KeptViewsReleasedWithTheModel) {
  const int32_t solid = Open("B", KROLegacySolidRoot, KROLegacySolidSubtype);
  const int32_t number = model->GetNumber();
  {
    KROHandle<KROBody> body = Bind<KROBody>(solid);
    ASSERT_TRUE(body);
    EXPECT_EQ(Cells(body, -1).size(), 27u);
    EXPECT_GE(KROZimKeptViewCount(number), 27);
  }
  // A face the caller holds keeps what it is made of past the release.
  int32_t top = 0;
  {
    KROHandle<KROBody> body = Bind<KROBody>(solid);
    for (KROCell* face : Cells(body, 2))
      if (std::fabs(Centre(face).z - 30) < kLengthShare) top = GetNOVRAJele(face);
  }
  KROHandle<KROFace> face = Bind<KROFace>(top);
  ASSERT_TRUE(face);
  KROZimReleaseViews(number);
  EXPECT_EQ(KROZimKeptViewCount(number), 0);
  ASSERT_EQ(face->GetNbDomains(), 1);
  KRODomain* loop = face->GetDomain(1);
  ASSERT_EQ(loop->GetNbCellUses(), 4);
  for (int32_t k = 1; k <= 4; ++k) {
    KROVertex *a = nullptr, *b = nullptr;
    static_cast<KROEdge*>(loop->GetCell(k))->GetVertices(&a, &b);
    EXPECT_NEAR(Centre(a).z, 30, kLengthShare);
    EXPECT_NEAR(Centre(b).z, 30, kLengthShare);
  }
  face.Reset();
  KROZimReleaseViews(number);
  // Read again after the release: the same answers.
  KROHandle<KROBody> body = Bind<KROBody>(solid);
  EXPECT_EQ(Cells(body, 1).size(), 12u);
}

}  // namespace

namespace {

// A member's bytes but for the creation stamp its header takes at every
// write (bytes 160 to 173).
std::string SavedBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() >= 174) bytes.replace(160, 14, 14, '\0');
  return bytes;
}

// Everything a caller can ask of a body's cells: their domains, geometry,
// vertices, uses on the faces they bound, next edges in loops.
void WalkEverything(KROBody* body) {
  KROListPtrKROCell list;
  body->GetAllCells(list, -1);
  for (int i = 1; i <= list.Size(); ++i) {
    KROCell* cell = list[i];
    for (int32_t d = 1; d <= cell->GetNbDomains(); ++d) cell->GetDomain(d)->GetNbCellUses();
    if (cell->GetDimension() == 2) (void)static_cast<KROFace*>(cell)->GetSurface();
    if (cell->GetDimension() != 1) continue;
    auto* edge = static_cast<KROEdge*>(cell);
    KROVertex *a = nullptr, *b = nullptr;
    edge->GetVertices(&a, &b);
    (void)edge->GetGeometry();
    std::unique_ptr<KROBoundedCellsIterator> it(edge->CreateBoundedCellsIterator(body));
    while (KROCell* face = it->Next()) {
      Raised([&] { (void)edge->GetGeometryOnCell(face); });  // an edge of one face: 9005
      KROEdge* next = nullptr;
      edge->GetNextInLoop(1, static_cast<KROFace*>(face), &next);
    }
  }
}

}  // namespace

// Walked through the views, every fixture's model still saves to the bytes
// it was read from: the views keep their marks and the vertices they make
// out of the saved model. An element made after them keeps its number.
TEST_F(ZimViews, WalkedModelsSaveToTheirOriginalBytes) {
  kro_test_support::KROTestTempDir dir("kro-zim-views-save");
  for (const kro_legacy_fixtures::Fixture& fixture : kro_legacy_fixtures::Fixtures()) {
    SCOPED_TRACE(fixture.name);
    NOVRAModel* built = NOVRAModel::Create(fixture.name);
    const int32_t top = fixture.build(built);
    int32_t type = 0, subtype = 0;
    ASSERT_EQ(lectyp(top, type, subtype), 0);
    NOVRAModel::Close(built);
    if (model) NOVRAModel::Close(model);
    const int32_t element = Open(fixture.name, type, subtype);
    ASSERT_NE(element, 0);
    {
      KROHandle<KROBody> body = Bind<KROBody>(element);
      ASSERT_TRUE(body);
      WalkEverything(body);
    }
    const std::string kept = SavedBytes(kro_legacy_fixtures::FixturePath(fixture.name));
    const std::string saved = dir.File(std::string(fixture.name) + ".walked");
    int32_t err = 0;
    ASSERT_EQ(gimwrite(saved.c_str(), model, err), 0);
    EXPECT_TRUE(SavedBytes(saved) == kept) << "walked through the views, the model saves other bytes";
  }
  // A point made after the views' vertices: saved, and read back with its
  // number and coordinates.
  const int32_t composite = Open("W", KROLegacyComposite, 1, other);
  {
    KROHandle<KROBody> body = Bind<KROBody>(composite, other);
    WalkEverything(body);
  }
  int32_t point = 0, err = 0;
  ASSERT_EQ(giwpt(other, 7, 8, 9, point, err), 0);
  const std::string saved = dir.File("W.more");
  ASSERT_EQ(gimwrite(saved.c_str(), other, err), 0);
  NOVRAModel* again = nullptr;
  ASSERT_EQ(gimread(saved.c_str(), again, err), 0);
  std::vector<double> record;
  int32_t kind = 0;
  ASSERT_EQ(girmat(again, point, kind, record, err), 0);
  ASSERT_GE(record.size(), 3u);
  EXPECT_EQ(record[0], 7);
  EXPECT_EQ(record[2], 9);
  {
    KROHandle<KROBody> body = Bind<KROBody>(composite, again);
    ASSERT_TRUE(body);
    EXPECT_EQ(Cells(body, 0).size(), 3u);
  }
  NOVRAModel::Close(again);
}

namespace {

std::string Text(const KROUnicodeString& s) {
  char buffer[128] = {0};
  s.ConvertToChar(buffer, sizeof buffer);
  return buffer;
}

}  // namespace

// The geometry status of each older object through KROICheckGeometry, in
// both forms: the solid, its lump, a face and an edge of B; C's volume; P's
// skin, then P made an offset skin (the list form refuses it); W's wire.
// Older geometry's own status.
TEST_F(ZimViews, GeometryStatusOfEveryKind) {
  struct Row {
    const char* fixture;
    int32_t type, subtype;
    const char* text;  // text form, from an empty text
    const char* line;  // list form
  };
  const Row rows[] = {
      {"B", KROLegacySolidRoot, KROLegacySolidSubtype, " Boundary representation check is Ok",
       " Boundary representation check is Ok"},
      {"B", KROLegacySolidRoot, KROLegacyLumpSubtype, " Volume check is OK", " Volume check is Ok"},
      {"B", KROLegacyFace, 1, " Face check OK ", " Face check OK "},
      {"B", KROLegacyLine, 1, " Edge check OK", " Edge check OK"},
      {"C", KROLegacyVolume, 1, " Volume Check OK", " Volume check Ok"},
      {"P", KROLegacySkin, 1, " Skin Check is OK", "Skin check is Ok"},
      {"W", KROLegacyComposite, 1, " Topology check OK", " Topology check OK"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.fixture) + " " + std::to_string(row.type));
    const int32_t e = Open(row.fixture, row.type, row.subtype);
    ASSERT_NE(e, 0);
    KROHandle<KROICheckGeometry> check = Bind<KROICheckGeometry>(e);
    ASSERT_TRUE(check);
    KROListPtrKROFormat formats;
    KROUnicodeString text;
    EXPECT_EQ(check->GetGeometryStatus(formats, nullptr, text), 0);
    EXPECT_EQ(Text(text), row.text);
    KROListValKROUnicodeString lines;
    EXPECT_EQ(check->GetGeometryStatus(nullptr, lines), 0);
    ASSERT_EQ(lines.Size(), 1);
    EXPECT_EQ(Text(lines[1]), row.line);
    if (row.type == KROLegacyLine) {
      // An edge's line is added to what the text holds.
      KROUnicodeString more("before");
      check->GetGeometryStatus(formats, nullptr, more);
      EXPECT_EQ(Text(more), "before Edge check OK");
      EXPECT_EQ(KROGeometryZimStatus(check), 0);
    }
    if (row.type == KROLegacySkin) {
      // An offset skin: refused in the list form only.
      const double offset[1] = {1};
      ASSERT_EQ(ecresc(e, KROLegacyBlockOffsetSkin, 1, offset), 0);
      KROListValKROUnicodeString refused;
      EXPECT_EQ(check->GetGeometryStatus(nullptr, refused), 2);
      ASSERT_EQ(refused.Size(), 1);
      EXPECT_EQ(Text(refused[1]), "Skin Offset couldn't be converted");
      KROUnicodeString still;
      EXPECT_EQ(check->GetGeometryStatus(formats, nullptr, still), 0);
      // A face is no geometry of its own.
      std::vector<int32_t> faces;
      ASSERT_EQ(KROLegacyLinks(e, faces), 0);
      KROBaseUnknown_var face(NOVRABindInterface(faces.front(), KROBaseUnknown::ClassName(), model->GetNumber()), 0);
      EXPECT_EQ(KROGeometryZimStatus(face), 2);
    }
    check = KROHandle<KROICheckGeometry>();
    NOVRAModel::Close(model);
  }
  EXPECT_EQ(KROGeometryZimStatus(nullptr), 2);
}
