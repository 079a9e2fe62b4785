// Chamfers and fillets meeting at vertices other than convex corners,
// through the fillet driver, in place and turned 30 degrees about
// (1,2,3)/sqrt(14) and moved by (7,-4,2).
//
// The concave corner: the cube [0,20]^3 less its octant [10,20]^3, whose
// vertex (10,10,10) joins three concave edges of length 10. With u, v, w
// the distances from the three faces there into the empty octant, a
// chamfer of distance d on the edge along x adds { v + w <= d } over its
// length, and so on: the solid left out of the octant [0,10]^3 is the box
// cut by the half-spaces u + v >= a, u + w >= b, v + w >= c, convex, so the
// body's volume is 8000 less that polyhedron's, from its vertices. Fillets
// there mirror the convex corner's closed forms: each edge adds
// (1 - pi / 4) r^2 over its length, two meeting in a mitre give back
// r^3 (5/3 - pi/2), three close round a ball's octant, adding
// (1 - pi / 4) r^2 (L1 + L2 + L3 - 3 r) + r^3 (1 - pi / 6).
//
// The mixed corner: the L-block (profile (0,0) (20,0) (20,10) (10,10)
// (10,20) (0,20), height 30) at (10,10,30), where its re-entrant edge meets
// the top's two convex edges (10,10,30)-(20,10,30) and (10,10,30)-(10,20,30).
// A blend of a convex edge ending there runs past the vertex into the
// material, where the face across its end (x = 10 for the edge along x)
// only begins beyond the concave edge: its end is cut by that face's plane
// carried on past its border, the top cut along that plane to the corner,
// and the section left joins the face. Both convex edges are each cut so;
// the sections are faces of their own, but for different sizes the taller
// one joins its face below the other's. A convex edge with the re-entrant
// edge, or all three, are refused, the body, the journal and the factory
// as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ConvexPolyhedron.h"
#include "FilletTestChecks.h"
#include "../Ribbon/RibbonStrips.h"
#include "KROBodyChecker.h"
#include "KROChamfer.h"
#include "KRODomain.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROEdge.h"
#include "KROEdgeFilletRibbon.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROMathConstants.h"
#include "KROMultiRibbonFillet.h"
#include "KROPLXJournalList.h"
#include "KROPoint.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidFixtures.h"
#include "KROVertex.h"

namespace {

using fillet_test::Kind;
using ribbon_test::Placement;

constexpr double kResolution = 1.0e-3;

// The cube [0,20]^3 less the octant [10,20]^3: 9 faces, 21 edges, 14
// vertices; each loop counter-clockwise seen from outside.
kro_test::Solid BuildConcaveCorner(KROGeoFactory* f, const Placement& p) {
  const double corners[14][3] = {{0, 0, 0},    {0, 20, 0},   {0, 20, 20},  {0, 0, 20},   {20, 0, 0},
                                 {20, 0, 20},  {20, 20, 0},  {20, 20, 10}, {20, 10, 10}, {20, 10, 20},
                                 {10, 20, 10}, {10, 20, 20}, {10, 10, 20}, {10, 10, 10}};
  std::vector<KROMathPoint> points;
  for (const auto& q : corners) points.push_back(p.At(q[0], q[1], q[2]));
  const std::vector<std::vector<int>> faces = {{3, 2, 1, 0},       {0, 4, 5, 3},         {1, 6, 4, 0},
                                               {4, 6, 7, 8, 9, 5}, {2, 11, 10, 7, 6, 1}, {3, 5, 9, 12, 11, 2},
                                               {13, 10, 11, 12},   {12, 9, 8, 13},       {13, 8, 7, 10}};
  return kro_test::BuildPolyhedron(f, points, faces, 0);
}

// The L-block of height 30.
kro_test::Solid BuildLBlock(KROGeoFactory* f, const Placement& p) {
  const double xy[6][2] = {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}};
  std::vector<KROMathPoint> points;
  for (double z : {0.0, 30.0})
    for (const auto& q : xy) points.push_back(p.At(q[0], q[1], z));
  std::vector<std::vector<int>> faces = {{5, 4, 3, 2, 1, 0}, {6, 7, 8, 9, 10, 11}};
  for (int i = 0; i < 6; ++i) faces.push_back({i, (i + 1) % 6, (i + 1) % 6 + 6, i + 6});
  return kro_test::BuildPolyhedron(f, points, faces, 0);
}

// An edge of a test solid by its two ends in the test's frame.
struct EdgeEnds {
  double a[3], b[3];
};

class ConcaveCorners : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
    place = GetParam() ? ribbon_test::TurnedPlacement(KROMathVector(1, 2, 3) / std::sqrt(14.0), KROPI / 6,
                                                      KROMathVector(7, -4, 2))
                       : Placement();
  }
  void TearDown() override { PLXCloseRootContainer(f); }
  void Restart() {
    PLXCloseRootContainer(f);
    SetUp();
  }
  KROMathPoint Local(const KROMathPoint& p) const {
    const KROMathVector q = p - place.origin;
    return KROMathPoint(q * place.ex, q * place.ey, q * place.ez);
  }
  KROEdge* EdgeOf(const kro_test::Solid& s, const EdgeEnds& e) const {
    auto off = [](const KROMathPoint& p, const double (&q)[3]) {
      return std::fabs(p.GetX() - q[0]) + std::fabs(p.GetY() - q[1]) + std::fabs(p.GetZ() - q[2]);
    };
    for (KROEdge* edge : s.edges) {
      KROVertex *v0 = nullptr, *v1 = nullptr;
      edge->GetVertices(&v0, &v1);
      const KROMathPoint p = Local(v0->GetPoint()->GetMathPoint()), q = Local(v1->GetPoint()->GetMathPoint());
      if (off(p, e.a) + off(q, e.b) < kResolution || off(p, e.b) + off(q, e.a) < kResolution) return edge;
    }
    return nullptr;
  }
  static double Volume(const kro_test::Solid& s) {
    std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(s.body));
    return mp->GetVolume();
  }
  // One closed shell of `faces` faces of the volume (to `tolerance`),
  // passing the body checker; the journal accounts for every face that is
  // not one of the former ones, `blends` of them made (21), the others
  // images of former faces (23).
  void ExpectSolid(const kro_test::Solid& s, KROPLXJournalList& journal, int faces, int blends, double volume,
                   double tolerance) const {
    ASSERT_EQ(s.body->GetNbDomains(), 1);
    EXPECT_TRUE(s.shell->IsClosed());
    KROListPtrKROCell cells;
    s.shell->GetAllCells(cells, 2);
    EXPECT_EQ(cells.Size(), faces);
    EXPECT_NEAR(Volume(s), volume, tolerance);
    KROBodyChecker checker(s.body);
    EXPECT_EQ(checker.Run(), 0) << checker.GetKey() << " " << checker.GetMessage();
    int created = 0;
    for (int32_t i = 1; i <= cells.Size(); ++i) {
      auto* face = static_cast<KROFace*>(cells[i]);
      if (std::find(s.faces.begin(), s.faces.end(), face) != s.faces.end()) continue;
      const int origin = fillet_test::JournalOrigin(journal, face, s.faces);
      EXPECT_NE(origin, 0) << "face " << i << " not accounted for";
      created += origin == 21;
    }
    EXPECT_EQ(created, blends);
  }
  // Runs the driver on the edges in the given order, each a chamfer of
  // (first on its first face, second) or, for a radius, a fillet.
  struct Request {
    KROEdge* edge;
    KROFace* reference;  // null: one distance, or a fillet
    double first, second;
    bool fillet;
  };
  void Run(const kro_test::Solid& s, const std::vector<Request>& requests, KROPLXJournalList& journal) {
    std::vector<std::unique_ptr<KROChamferRibbon>> chamfers;
    KROMultiRibbonFillet driver(s.body, s.body, &journal);
    for (const Request& r : requests) {
      if (r.fillet) {
        driver.AppendEdgeFilletLazy(r.first, r.edge, KROBody::KROPropagationTangent);
        continue;
      }
      chamfers.emplace_back(
          new KROChamferRibbon(r.first, r.edge, s.body, nullptr, KRODynd1d2, KROBody::KROPropagationTangent, nullptr));
      ASSERT_TRUE(chamfers.back()->AddSpec(r.second, r.edge));
      if (r.reference) {
        KROListPtrKROFace refs;
        refs.Append(r.reference);
        chamfers.back()->SetRefElements(refs);
      }
      driver.AppendChamfer(chamfers.back().get(), nullptr);
    }
    driver.Run(false);
  }
  // The face of s on the plane n . x = c in the test's frame (n a unit
  // axis), or null.
  KROFace* FaceOn(const kro_test::Solid& s, const KROMathVector& n, double c) const {
    for (KROFace* face : s.faces) {
      KROListPtrKROCell vertices;
      face->GetDomain(1)->GetAllCells(vertices, 0);
      bool on = vertices.Size() > 0;
      for (int32_t i = 1; i <= vertices.Size(); ++i) {
        const KROMathPoint p = Local(static_cast<KROVertex*>(vertices[i])->GetPoint()->GetMathPoint());
        on = on && std::fabs((p - KROMathPoint(0, 0, 0)) * n - c) < kResolution;
      }
      if (on) return face;
    }
    return nullptr;
  }

  KROGeoFactory* f = nullptr;
  Placement place;
};

// The concave corner's edges: along x, along y, along z from (10,10,10);
// the local axes of their two faces (y = 10 and z = 10 for the edge along
// x, and so on).
const EdgeEnds kConcave[3] = {{{10, 10, 10}, {20, 10, 10}}, {{10, 10, 10}, {10, 20, 10}}, {{10, 10, 10}, {10, 10, 20}}};
const int kConcaveFaces[3][2] = {{1, 2}, {0, 2}, {0, 1}};

// Chamfers at the concave corner, one, two or three of its edges, of one
// distance or of two (the first on a reference face), in every order: the
// matter they add fills the octant [0,10]^3 but for the convex polyhedron
// the chamfer planes leave (see the file comment), V = 8000 less its
// volume from its vertices. Equal distances d mirror the convex corner's
// closed forms: 7000 + d^2 / 2 (L1 + L2) - d^3 / 3 for two, 7000 + d^2 / 2
// (L1 + L2 + L3) - 3 d^3 / 4 for three. One closed shell of 9 + n faces,
// the n chamfer faces made, every other new face an image of a former
// one.
TEST_P(ConcaveCorners, ChamfersAtAConcaveCorner) {
  {
    const double d = 2;
    ASSERT_NEAR(7000 + d * d / 2 * 20 - d * d * d / 3, 7037.333333333, 1e-6);
    ASSERT_NEAR(7000 + d * d / 2 * 30 - 0.75 * d * d * d, 7054.0, 1e-9);
  }
  struct Row {
    const char* name;
    int count;             // the first `count` edges
    double first[3];       // on the reference face (the edge's first face)
    double second[3];      // on the other
    bool reference;        // two distances given with a reference face
    double closed;         // the closed form, 0 where none is stated
  };
  const Row rows[] = {
      {"one, 2", 1, {2, 0, 0}, {2, 0, 0}, false, 7020},
      {"two, 2", 2, {2, 2, 0}, {2, 2, 0}, false, 7000 + 40 - 8.0 / 3},
      {"three, 2", 3, {2, 2, 2}, {2, 2, 2}, false, 7054},
      {"three, 1", 3, {1, 1, 1}, {1, 1, 1}, false, 7000 + 15 - 0.75},
      {"three of 1.5, 2, 2.5", 3, {1.5, 2, 2.5}, {1.5, 2, 2.5}, false, 0},
      {"two of (2, 3)", 2, {2, 2, 0}, {3, 3, 0}, true, 0},
      {"three of (2, 3)", 3, {2, 2, 2}, {3, 3, 3}, true, 0},
  };
  for (const Row& row : rows) {
    // The solid left in the octant, in (u, v, w).
    std::vector<fillet_test::HalfSpace> planes;
    const KROMathVector unit[3] = {KROMathVector(1, 0, 0), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1)};
    for (int k = 0; k < 3; ++k) {
      planes.push_back({-unit[k], 0});
      planes.push_back({unit[k], 10});
    }
    for (int k = 0; k < row.count; ++k) {
      const int i = kConcaveFaces[k][0], j = kConcaveFaces[k][1];
      // first on face i (its distance measured along the axis j), second on face j.
      planes.push_back({-(unit[j] / row.first[k] + unit[i] / row.second[k]), -1});
    }
    const double volume = 8000 - fillet_test::ConvexVolume(planes);
    if (row.closed) ASSERT_NEAR(volume, row.closed, 1e-9) << row.name;
    std::vector<int> order;
    for (int k = 0; k < row.count; ++k) order.push_back(k);
    do {
      SCOPED_TRACE(::testing::Message() << row.name << ", order " << ::testing::PrintToString(order));
      Restart();
      const kro_test::Solid s = BuildConcaveCorner(f, place);
      std::vector<Request> requests;
      for (int k : order) {
        KROEdge* edge = EdgeOf(s, kConcave[k]);
        KROFace* reference = row.reference ? FaceOn(s, unit[kConcaveFaces[k][0]], 10) : nullptr;
        ASSERT_NE(edge, nullptr);
        if (row.reference) ASSERT_NE(reference, nullptr);
        requests.push_back({edge, reference, row.first[k], row.second[k], false});
      }
      KROPLXJournalList journal;
      const auto [kind, number] = Kind([&] { Run(s, requests, journal); });
      ASSERT_EQ(kind, "") << number;
      ExpectSolid(s, journal, 9 + row.count, row.count, volume, 1e-9 * volume);
    } while (std::next_permutation(order.begin(), order.end()));
  }
}

// Fillets at the concave corner, r = 2 (and r = 1 on all three), every
// order: one edge 7000 + 10 (1 - pi / 4) r^2; two, mitred,
// 7000 + 20 (1 - pi / 4) r^2 - r^3 (5/3 - pi/2); three round the ball's
// octant, 7000 + (1 - pi / 4) r^2 (30 - 3 r) + r^3 (1 - pi / 6), one face
// more (the ball's). Volumes within the blends' area times a tenth of the
// resolution.
TEST_P(ConcaveCorners, FilletsAtAConcaveCorner) {
  const double q = 1 - KROPI / 4;
  struct Row {
    int count;
    double r;
    int faces;
  };
  const Row rows[] = {{1, 2, 10}, {2, 2, 11}, {3, 2, 13}, {3, 1, 13}};
  for (const Row& row : rows) {
    const double r = row.r;
    const double volume = row.count == 1   ? 7000 + 10 * q * r * r
                          : row.count == 2 ? 7000 + 20 * q * r * r - r * r * r * (5.0 / 3 - KROPI / 2)
                                           : 7000 + q * r * r * (30 - 3 * r) + r * r * r * (1 - KROPI / 6);
    const double blend = row.count * 10 * KROPI * r / 2;
    std::vector<int> order;
    for (int k = 0; k < row.count; ++k) order.push_back(k);
    do {
      SCOPED_TRACE(::testing::Message() << row.count << " edges, r = " << r << ", order "
                                        << ::testing::PrintToString(order));
      Restart();
      const kro_test::Solid s = BuildConcaveCorner(f, place);
      std::vector<Request> requests;
      for (int k : order) {
        KROEdge* edge = EdgeOf(s, kConcave[k]);
        ASSERT_NE(edge, nullptr);
        requests.push_back({edge, nullptr, r, r, true});
      }
      KROPLXJournalList journal;
      const auto [kind, number] = Kind([&] { Run(s, requests, journal); });
      ASSERT_EQ(kind, "") << number;
      ExpectSolid(s, journal, row.faces, row.faces - 9, volume, blend * kResolution / 10);
    } while (std::next_permutation(order.begin(), order.end()));
  }
}

// The L-block's mixed corner (10,10,30): a convex fillet ending there with
// the re-entrant edge blended (its cylinder does not reach past its side
// face, so nothing can end the concave blend on it), and all three edges,
// in either order, r = 2 and chamfers (2, 2). Each is refused with the
// error pinned here; the block keeps its domain and cells, V = 9000, the
// journal stays empty and the factory holds its former objects.
TEST_P(ConcaveCorners, MixedCornerIsRefusedCleanly) {
  const EdgeEnds reEntrant{{10, 10, 0}, {10, 10, 30}}, alongX{{10, 10, 30}, {20, 10, 30}},
      alongY{{10, 10, 30}, {10, 20, 30}};
  struct Row {
    const char* name;
    std::vector<EdgeEnds> edges;
    std::vector<bool> fillets;  // per edge: a fillet r = 2, else a chamfer (2, 2)
    std::pair<std::string, int> refused;
  };
  const std::pair<std::string, int> internal{"KROTopOpIntError", 23};
  const Row rows[] = {
      {"fillets re-entrant, along x", {reEntrant, alongX}, {true, true}, internal},
      {"fillets along y, re-entrant", {alongY, reEntrant}, {true, true}, internal},
      {"chamfer re-entrant, fillet along x", {reEntrant, alongX}, {false, true}, internal},
      {"fillet along y, chamfer re-entrant", {alongY, reEntrant}, {true, false}, internal},
      {"chamfers on all three", {reEntrant, alongX, alongY}, {false, false, false}, internal},
      {"fillets on all three", {reEntrant, alongX, alongY}, {true, true, true}, internal},
      {"chamfers along x and y, fillet re-entrant", {alongX, alongY, reEntrant}, {false, false, true}, internal},
      {"fillets along y and x, chamfer re-entrant", {alongY, reEntrant, alongX}, {true, false, true}, internal},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Restart();
    const kro_test::Solid s = BuildLBlock(f, place);
    std::vector<Request> requests;
    for (size_t k = 0; k < row.edges.size(); ++k) {
      KROEdge* edge = EdgeOf(s, row.edges[k]);
      ASSERT_NE(edge, nullptr);
      requests.push_back({edge, nullptr, 2, 2, row.fillets[k]});
    }
    KRODomain* domain = s.body->GetDomain(1);
    KROListPtrKROCell before;
    domain->GetAllCells(before, -1);
    const int objects = f->GetNbObjects();
    KROPLXJournalList journal;
    const auto [kind, number] = Kind([&] { Run(s, requests, journal); });
    EXPECT_EQ(kind, row.refused.first);
    EXPECT_EQ(number, row.refused.second);
    EXPECT_EQ(journal.Next(), nullptr);
    EXPECT_EQ(f->GetNbObjects(), objects);
    ASSERT_EQ(s.body->GetNbDomains(), 1);
    EXPECT_EQ(s.body->GetDomain(1), domain);
    KROListPtrKROCell after;
    domain->GetAllCells(after, -1);
    // Every row is checked, a failing one does not hide those after it.
    EXPECT_EQ(after.Size(), before.Size());
    for (int32_t i = 1; i <= std::min(after.Size(), before.Size()); ++i) EXPECT_EQ(after[i], before[i]) << i;
    EXPECT_NEAR(Volume(s), 9000, 1e-9 * 9000);
    KROBodyChecker checker(s.body);
    EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
  }
}

// One convex edge of the mixed corner made (its sewing cuts the faces
// there and takes some of the block's faces out), then a request on the
// far edge x = 20, y = 0 refused (r = 12: the face x = 20 is 10 wide). The
// refusal comes after the first sewing ran: the faces it took out come
// back, the block keeps its cells in order and its domain, the factory
// its objects, the journal stays empty, V = 9000 and the body checker
// passes.
TEST_P(ConcaveCorners, RefusalAfterASewingLeavesTheBlock) {
  const EdgeEnds alongX{{10, 10, 30}, {20, 10, 30}}, alongY{{10, 10, 30}, {10, 20, 30}},
      far{{20, 0, 0}, {20, 0, 30}};
  struct Row {
    const char* name;
    EdgeEnds edge;
    bool fillet;
  };
  const Row rows[] = {
      {"chamfer 2 along x", alongX, false},
      {"chamfer 2 along y", alongY, false},
      {"fillet 2 along x", alongX, true},
      {"fillet 2 along y", alongY, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Restart();
    const kro_test::Solid s = BuildLBlock(f, place);
    KROEdge* first = EdgeOf(s, row.edge);
    KROEdge* refused = EdgeOf(s, far);
    ASSERT_TRUE(first && refused);
    const std::vector<Request> requests = {{first, nullptr, 2, 2, row.fillet}, {refused, nullptr, 12, 12, true}};
    KRODomain* domain = s.body->GetDomain(1);
    KROListPtrKROCell before;
    domain->GetAllCells(before, -1);
    const int objects = f->GetNbObjects();
    KROPLXJournalList journal;
    EXPECT_EQ(Kind([&] { Run(s, requests, journal); }), std::make_pair(std::string("KROTopOpIntError"), 28));
    EXPECT_EQ(journal.Next(), nullptr);
    EXPECT_EQ(f->GetNbObjects(), objects);
    ASSERT_EQ(s.body->GetNbDomains(), 1);
    EXPECT_EQ(s.body->GetDomain(1), domain);
    KROListPtrKROCell after;
    domain->GetAllCells(after, -1);
    ASSERT_EQ(after.Size(), before.Size());
    for (int32_t i = 1; i <= after.Size(); ++i) EXPECT_EQ(after[i], before[i]) << i;
    EXPECT_NEAR(Volume(s), 9000, 1e-9 * 9000);
    KROBodyChecker checker(s.body);
    EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
  }
}

// One convex edge of the mixed corner alone, chamfered (d, d) or filleted
// r: the blend is cut at the corner by the plane of the face across its
// end (x = 10 for the edge along x, y = 10 for the edge along y) carried on
// past that face's border, and the section it leaves on that plane joins
// the face. The matter removed is the blend's prism over the edge's length
// 10 only: the chamfer's, the box [10,20] x [10 - d,10] x [30 - d,30] (along
// x) cut by the chamfer plane, measured from its vertices; the fillet's
// (1 - pi / 4) r^2 x 10. One closed shell of 9 faces, the blend made; the
// top and the edge's other face lose the blend's width over 10, the face
// across the end gains the section.
TEST_P(ConcaveCorners, OneConvexEdgeAtTheMixedCorner) {
  const double q = 1 - KROPI / 4;
  struct Row {
    const char* name;
    bool alongX;  // else along y
    bool fillet;
    double d;     // the chamfer's distances, or the radius
  };
  const Row rows[] = {
      {"chamfer 2 along x", true, false, 2},
      {"chamfer 2 along y", false, false, 2},
      {"chamfer 1.5 along y", false, false, 1.5},
      {"chamfer 0.5 along x", true, false, 0.5},
      {"fillet 2 along x", true, true, 2},
      {"fillet 2 along y", false, true, 2},
      {"fillet 1 along y", false, true, 1},
      {"fillet 3 along x", true, true, 3},
  };
  const KROMathVector ex(1, 0, 0), ey(0, 1, 0), ez(0, 0, 1);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const double d = row.d;
    // The removed prism in (a, b, z): a along the edge, b across it into
    // the material.
    const KROMathVector a = row.alongX ? ex : ey, b = row.alongX ? ey : ex;
    double removed = q * d * d * 10;
    if (!row.fillet) {
      const std::vector<fillet_test::HalfSpace> prism = {
          {-a, -10}, {a, 20}, {b, 10}, {ez, 30}, {-(b + ez) / d, 1 - 10 / d - 30 / d}};
      removed = fillet_test::ConvexVolume(prism);
      ASSERT_NEAR(removed, d * d / 2 * 10, 1e-9);
    }
    const double section = row.fillet ? q * d * d : d * d / 2;
    const double blend = row.fillet ? 10 * KROPI * d / 2 : 10 * d * std::sqrt(2.0);
    const EdgeEnds edge = row.alongX ? EdgeEnds{{10, 10, 30}, {20, 10, 30}} : EdgeEnds{{10, 10, 30}, {10, 20, 30}};
    Restart();
    const kro_test::Solid s = BuildLBlock(f, place);
    KROEdge* e = EdgeOf(s, edge);
    ASSERT_NE(e, nullptr);
    KROPLXJournalList journal;
    const auto [kind, number] = Kind([&] { Run(s, {{e, nullptr, d, d, row.fillet}}, journal); });
    EXPECT_EQ(kind, "") << number;
    if (!kind.empty()) continue;
    ExpectSolid(s, journal, 9, 1, 9000 - removed, row.fillet ? blend * kResolution / 10 : 1e-9 * 9000);
    // The faces by their planes: the top, the edge's other face, the face
    // across the end (each a plane face of the result whose vertices all
    // lie on it).
    KROListPtrKROCell cells;
    s.shell->GetAllCells(cells, 2);
    auto areaOn = [&](const KROMathVector& n, double c) {
      for (int32_t i = 1; i <= cells.Size(); ++i) {
        auto* face = static_cast<KROFace*>(cells[i]);
        KROListPtrKROCell vertices;
        face->GetDomain(1)->GetAllCells(vertices, 0);
        bool on = vertices.Size() > 0;
        for (int32_t k = 1; k <= vertices.Size(); ++k) {
          const KROMathPoint p = Local(static_cast<KROVertex*>(vertices[k])->GetPoint()->GetMathPoint());
          on = on && std::fabs((p - KROMathPoint(0, 0, 0)) * n - c) < kResolution;
        }
        if (on) {
          std::unique_ptr<KRODynMassProperties2D> mp(KRODynCreateMassProperties2D(face));
          return mp->GetArea();
        }
      }
      return -1.0;
    };
    EXPECT_NEAR(areaOn(ez, 30), 300 - 10 * d, 1e-4 * 300);
    EXPECT_NEAR(areaOn(b, 10), 300 - 10 * d, 1e-4 * 300);
    EXPECT_NEAR(areaOn(a, 10), 300 + section, 1e-4 * 300);
  }
}

// Both convex edges of the mixed corner, chamfered or filleted, of one size
// or of two, in either order; a chamfer of two distances takes the first on
// the top (its reference face), so its section on the plane across its end
// has the legs (top, side). Each blend's end is cut by the
// plane of the face across it (x = 10 for the edge along x, y = 10 for the
// edge along y), carried on past that face's border. The two removed prisms
// lie on either side of the re-entrant edge's line and only touch along it,
// so the matter removed is the two blends' prisms over the length 10. The
// sections left on the two planes meet along the re-entrant edge's line
// above 30 less the smaller side distance. For equal side distances (to
// the resolution) each
// touches the former faces at one point only and is a face of its own: 8 +
// 2 blends + 2 sections = 12 faces. Otherwise the taller section also
// shares the piece of that line between the two heights with the face
// below the other blend, and joins it: 11 faces. The top loses both blends'
// top widths, each side face the other blend's side width; the faces on x
// = 10 (and on y = 10) add up to the side face's 300 - 10 sy plus the
// section of the blend along x (and the mirror).
TEST_P(ConcaveCorners, BothConvexEdgesAtTheMixedCorner) {
  const double q = 1 - KROPI / 4;
  struct Row {
    const char* name;
    bool xFirst;
    bool fillet;
    double dx, dy;          // the chamfers' distances (on the top), or the radii, along x and y
    double sx = 0, sy = 0;  // a chamfer's distance on its side face, where not dx (dy)
  };
  const Row rows[] = {
      {"chamfers 2, along x first", true, false, 2, 2},
      {"chamfers 2, along y first", false, false, 2, 2},
      {"chamfers 0.5, along x first", true, false, 0.5, 0.5},
      {"chamfers 2 and 1, along x first", true, false, 2, 1},
      {"chamfers 2 and 1, along y first", false, false, 2, 1},
      {"chamfers 1 and 2, along x first", true, false, 1, 2},
      {"chamfers 0.5 and 1.5, along y first", false, false, 0.5, 1.5},
      {"chamfers (2, 1) and 1.5, along x first", true, false, 2, 1.5, 1, 1.5},
      {"chamfers (1, 2) and (2, 1), along y first", false, false, 1, 2, 2, 1},
      {"chamfers (1.5, 1) and (0.5, 1), along x first", true, false, 1.5, 0.5, 1, 1},
      {"fillets 2, along x first", true, true, 2, 2},
      {"fillets 2, along y first", false, true, 2, 2},
      {"fillets 1.5, along y first", false, true, 1.5, 1.5},
      {"fillets 2 and 1.5, along x first", true, true, 2, 1.5},
      {"fillets 1.5 and 2, along y first", false, true, 1.5, 2},
      {"fillets 2 and 1, along y first", false, true, 2, 1},
      {"fillets 3 and 0.5, along x first", true, true, 3, 0.5},
      {"chamfers (3, 0.5) and (0.5, 3), along y first", false, false, 3, 0.5, 0.5, 3},
      // Side distances apart by less than the resolution are one height.
      {"chamfers 1.0005 and 1, along x first", true, false, 1.0005, 1},
  };
  const EdgeEnds alongX{{10, 10, 30}, {20, 10, 30}}, alongY{{10, 10, 30}, {10, 20, 30}};
  const KROMathVector ex(1, 0, 0), ey(0, 1, 0), ez(0, 0, 1);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const double sx = row.sx ? row.sx : row.dx, sy = row.sy ? row.sy : row.dy;
    // One blend's prism over the length 10 and its section, by its top and
    // side distances (a, b); the chamfer's along x from its vertices (along
    // y it is the mirror image in the plane x = y): the plane through
    // (y, z) = (10 - a, 30) and (10, 30 - b).
    auto prism = [&](double a, double b) {
      if (row.fillet) return q * a * a * 10;
      const std::vector<fillet_test::HalfSpace> cut = {
          {-ex, -10}, {ex, 20}, {ey, 10}, {ez, 30}, {-(ey / a + ez / b), 1 - 10 / a - 30 / b}};
      return fillet_test::ConvexVolume(cut);
    };
    auto section = [&](double a, double b) { return row.fillet ? q * a * a : a * b / 2; };
    if (!row.fillet) ASSERT_NEAR(prism(row.dx, sx) + prism(row.dy, sy), 5 * (row.dx * sx + row.dy * sy), 1e-9);
    auto width = [&](double a, double b) { return row.fillet ? KROPI * a / 2 : std::sqrt(a * a + b * b); };
    const double blends = 10 * (width(row.dx, sx) + width(row.dy, sy));
    Restart();
    const kro_test::Solid s = BuildLBlock(f, place);
    KROEdge* x = EdgeOf(s, alongX);
    KROEdge* y = EdgeOf(s, alongY);
    ASSERT_NE(x, nullptr);
    ASSERT_NE(y, nullptr);
    KROFace* top = FaceOn(s, ez, 30);
    ASSERT_NE(top, nullptr);
    std::vector<Request> requests = {{x, row.sx ? top : nullptr, row.dx, sx, row.fillet},
                                     {y, row.sy ? top : nullptr, row.dy, sy, row.fillet}};
    if (!row.xFirst) std::swap(requests[0], requests[1]);
    KROPLXJournalList journal;
    const auto [kind, number] = Kind([&] { Run(s, requests, journal); });
    EXPECT_EQ(kind, "") << number;
    if (!kind.empty()) continue;
    // The taller section, where the side distances differ by more than the
    // resolution: 0 none, 1 along x, 2 along y.
    const int taller = std::fabs(sx - sy) <= kResolution ? 0 : sx > sy ? 1 : 2;
    ExpectSolid(s, journal, taller ? 11 : 12, 2, 9000 - prism(row.dx, sx) - prism(row.dy, sy),
                row.fillet ? blends * kResolution / 10 : 1e-9 * 9000);
    // The area of the faces on the plane n . x = c (every vertex on it).
    KROListPtrKROCell cells;
    s.shell->GetAllCells(cells, 2);
    auto areaOn = [&](const KROMathVector& n, double c, int& count) {
      double area = 0;
      count = 0;
      for (int32_t i = 1; i <= cells.Size(); ++i) {
        auto* face = static_cast<KROFace*>(cells[i]);
        KROListPtrKROCell vertices;
        face->GetDomain(1)->GetAllCells(vertices, 0);
        bool on = vertices.Size() > 0;
        for (int32_t k = 1; k <= vertices.Size(); ++k) {
          const KROMathPoint p = Local(static_cast<KROVertex*>(vertices[k])->GetPoint()->GetMathPoint());
          on = on && std::fabs((p - KROMathPoint(0, 0, 0)) * n - c) < kResolution;
        }
        if (!on) continue;
        std::unique_ptr<KRODynMassProperties2D> mp(KRODynCreateMassProperties2D(face));
        area += mp->GetArea();
        ++count;
      }
      return area;
    };
    int count = 0;
    EXPECT_NEAR(areaOn(ez, 30, count), 300 - 10 * (row.dx + row.dy), 1e-4 * 300);
    EXPECT_EQ(count, 1);
    EXPECT_NEAR(areaOn(ex, 10, count), 300 - 10 * sy + section(row.dx, sx), 1e-4 * 300);
    EXPECT_EQ(count, taller == 1 ? 1 : 2);
    EXPECT_NEAR(areaOn(ey, 10, count), 300 - 10 * sx + section(row.dy, sy), 1e-4 * 300);
    EXPECT_EQ(count, taller == 2 ? 1 : 2);
  }
}

// The re-entrant edge of the mixed corner with one convex edge ending
// there, in either order of the requests. The convex blend is made first:
// its end is cut by the plane of the face across it, as for the convex
// edge alone. The concave blend then stops on the convex one: the matter
// it adds runs up to the convex blend's face carried on past its border
// (the section left on that plane joins that face), so it fills the
// quadrant's corner x, y >= 10 under its section up to that plane. Only a
// convex chamfer offers such a plane: a convex fillet's cylinder does not
// reach past its side face and stays refused (MixedCornerIsRefusedCleanly).
// With (a, b) the convex chamfer's top and side distances, the removed
// prism is 5 a b; the added matter lies between z = 0 and the chamfer's
// plane z = 30 - b - b t / a, t the distance from the side face, over the
// concave section: a chamfer's triangle of legs d, a fillet's corner less
// its quarter disc (its centroid r - r / (6 (1 - pi / 4)) from each face).
// One closed shell of 10 faces, both blends made; the top loses the
// convex chamfer's strip, the bottom gains the concave section, the
// convex edge's side face loses both blends' strips, the face across its
// end gains the convex section and loses the concave strip under the plane.
TEST_P(ConcaveCorners, ReEntrantEdgeWithOneConvexEdge) {
  const double q = 1 - KROPI / 4;
  struct Row {
    const char* name;
    bool alongX;        // the convex edge along x, else along y
    bool convexFirst;   // the order of the requests
    double a, b;        // the convex chamfer's top and side distances
    bool concaveFillet; // the concave blend a fillet of radius w, else a chamfer of distance w
    double w;
  };
  const Row rows[] = {
      {"chamfers 2, along x, convex first", true, true, 2, 2, false, 2},
      {"chamfers 2, along x, re-entrant first", true, false, 2, 2, false, 2},
      {"chamfers 2, along y, re-entrant first", false, false, 2, 2, false, 2},
      {"chamfer 2 along x, re-entrant 1", true, true, 2, 2, false, 1},
      {"chamfer 1 along y, re-entrant 2", false, false, 1, 1, false, 2},
      {"chamfer (2, 1) along x, re-entrant 1.5", true, false, 2, 1, false, 1.5},
      {"chamfer (1, 3) along y, re-entrant 0.5", false, true, 1, 3, false, 0.5},
      {"chamfer 2 along x, re-entrant fillet 2", true, false, 2, 2, true, 2},
      {"chamfer (1, 2) along y, re-entrant fillet 1", false, true, 1, 2, true, 1},
  };
  const KROMathVector ex(1, 0, 0), ey(0, 1, 0), ez(0, 0, 1);
  const EdgeEnds reEntrant{{10, 10, 0}, {10, 10, 30}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const double a = row.a, b = row.b, w = row.w;
    const KROMathVector along = row.alongX ? ex : ey, across = row.alongX ? ey : ex;
    // The convex chamfer's prism and the concave chamfer's added matter
    // from their vertices; the concave fillet's from its section's area
    // and centroid.
    const double removed = fillet_test::ConvexVolume(
        {{-along, -10}, {along, 20}, {across, 10}, {ez, 30}, {-(across / a + ez / b), 1 - 10 / a - 30 / b}});
    ASSERT_NEAR(removed, 5 * a * b, 1e-9);
    const double section = row.concaveFillet ? q * w * w : w * w / 2;
    const double centroid = row.concaveFillet ? w - w / (6 * q) : w / 3;
    const double added = section * (30 - b - b * centroid / a);
    if (!row.concaveFillet)
      ASSERT_NEAR(fillet_test::ConvexVolume({{-ex, -10},
                                             {-ey, -10},
                                             {ex + ey, 20 + w},
                                             {-ez, 0},
                                             {across / a + ez / b, 10 / a + 30 / b - 1}}),
                  added, 1e-9);
    const double blends = 10 * std::sqrt(a * a + b * b) + (row.concaveFillet ? 30 * KROPI * w / 2 : 30 * w * std::sqrt(2.0));
    Restart();
    const kro_test::Solid s = BuildLBlock(f, place);
    KROEdge* convex = EdgeOf(s, row.alongX ? EdgeEnds{{10, 10, 30}, {20, 10, 30}} : EdgeEnds{{10, 10, 30}, {10, 20, 30}});
    KROEdge* concave = EdgeOf(s, reEntrant);
    KROFace* top = FaceOn(s, ez, 30);
    ASSERT_TRUE(convex && concave && top);
    std::vector<Request> requests = {{convex, top, a, b, false}, {concave, nullptr, w, w, row.concaveFillet}};
    if (!row.convexFirst) std::swap(requests[0], requests[1]);
    KROPLXJournalList journal;
    const auto [kind, number] = Kind([&] { Run(s, requests, journal); });
    EXPECT_EQ(kind, "") << number;
    if (!kind.empty()) continue;
    ExpectSolid(s, journal, 10, 2, 9000 - removed + added,
                row.concaveFillet ? blends * kResolution / 10 : 1e-9 * 9000);
    KROListPtrKROCell cells;
    s.shell->GetAllCells(cells, 2);
    auto areaOn = [&](const KROMathVector& n, double c) {
      double area = 0;
      for (int32_t i = 1; i <= cells.Size(); ++i) {
        auto* face = static_cast<KROFace*>(cells[i]);
        KROListPtrKROCell vertices;
        face->GetDomain(1)->GetAllCells(vertices, 0);
        bool on = vertices.Size() > 0;
        for (int32_t k = 1; k <= vertices.Size(); ++k) {
          const KROMathPoint p = Local(static_cast<KROVertex*>(vertices[k])->GetPoint()->GetMathPoint());
          on = on && std::fabs((p - KROMathPoint(0, 0, 0)) * n - c) < kResolution;
        }
        if (!on) continue;
        std::unique_ptr<KRODynMassProperties2D> mp(KRODynCreateMassProperties2D(face));
        area += mp->GetArea();
      }
      return area;
    };
    EXPECT_NEAR(areaOn(ez, 30), 300 - 10 * a, 1e-4 * 300);
    EXPECT_NEAR(areaOn(-ez, 0), 300 + section, 1e-4 * 300);
    EXPECT_NEAR(areaOn(across, 10), 300 - 10 * b - w * (30 - b), 1e-4 * 300);
    EXPECT_NEAR(areaOn(along, 10), 300 + a * b / 2 - w * (30 - b) + b * w * w / (2 * a), 1e-4 * 300);
  }
}

INSTANTIATE_TEST_SUITE_P(Placements, ConcaveCorners, ::testing::Bool());

}  // namespace
