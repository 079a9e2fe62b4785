// The fillet and chamfer driver on B = [0,10]x[0,20]x[0,30] and its edge E
// (x = 10, y = 20, L = 30), in place and turned 30 degrees about
// (1,2,3)/sqrt(14) and moved by (7,-4,2): requests appended, merged,
// refused, and run through to a closed solid against closed forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ConvexPolyhedron.h"
#include "FilletTestChecks.h"
#include "../Ribbon/RibbonStrips.h"
#include "../Ribbon/RibbonTestSupport.h"
#include "KROBlendParams.h"
#include "KROBodyChecker.h"
#include "KROCartesianPoint.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROEdge.h"
#include "KROEdgeFilletRibbon.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROMathConstants.h"
#include "KROMultiRibbonFillet.h"
#include "KROChamfer.h"
#include "FilCstTools.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPoint.h"
#include "KROPrimitiveFixtures.h"
#include "KRORibInit.h"
#include "KROShell.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROVariableFillet.h"
#include "KROVertex.h"

namespace {

using ribbon_test::Placement;

// The class and number of the error a call raises; ("", -1) when it returns.
using fillet_test::Kind;

constexpr double kResolution = 1.0e-3;
constexpr double kAreaRelative = 1.0e-4;  // areas, relative
constexpr int kBadInput = 0x2000f;
constexpr int kNullCell = 0x20020;

using fillet_test::ConvexVolume;
using fillet_test::HalfSpace;

// The area of a plane polygon given by its vertices in order.
double PolygonArea(const std::vector<KROMathVector>& corners) {
  KROMathVector twice(0, 0, 0);
  for (size_t k = 0; k < corners.size(); ++k) twice = twice + (corners[k] ^ corners[(k + 1) % corners.size()]);
  return twice.Norm() / 2;
}

// Chamfers at B's corner (10, 20, 30): with u = 10 - x, v = 20 - y,
// w = 30 - z, the chamfer of E at (p on y = 20, q on x = 10) keeps
// u / p + v / q >= 1, the one of the edge along y (p on z = 30, q on
// x = 10) keeps u / p + w / q >= 1, the one of the edge along x (p on
// z = 30, q on y = 20) v / p + w / q >= 1. Of equal distances d, the
// prisms cut off the edges, d^2 / 2 over each length, overlap pairwise in
// { u + v < d, u + w < d }, of volume integral over u of (d - u)^2 = d^3 / 3,
// and all three in d^3 / 4 (six times the part u >= v >= w, where
// u + v < d is the only bound: integral over v < d / 2 of (d - 2 v) v =
// d^3 / 24). Two chamfers: V = 6000 - d^2 / 2 (30 + 20) + d^3 / 3; three:
// V = 6000 - d^2 / 2 (30 + 20 + 10) + 3 d^3 / 4. The polyhedron the planes
// cut off B is convex, and its volume from its vertices is the independent
// truth.
double ChamferedCornerVolume(int count, const double (&p)[3], const double (&q)[3],
                             std::vector<double>* areas = nullptr) {
  // In (u, v, w): 0 <= u <= 10, 0 <= v <= 20, 0 <= w <= 30.
  std::vector<HalfSpace> planes = {{KROMathVector(-1, 0, 0), 0}, {KROMathVector(1, 0, 0), 10},
                                   {KROMathVector(0, -1, 0), 0}, {KROMathVector(0, 1, 0), 20},
                                   {KROMathVector(0, 0, -1), 0}, {KROMathVector(0, 0, 1), 30}};
  const KROMathVector along[3][2] = {{KROMathVector(1, 0, 0), KROMathVector(0, 1, 0)},
                                     {KROMathVector(1, 0, 0), KROMathVector(0, 0, 1)},
                                     {KROMathVector(0, 1, 0), KROMathVector(0, 0, 1)}};
  for (int k = 0; k < count; ++k) planes.push_back({-(along[k][0] / p[k] + along[k][1] / q[k]), -1});
  return ConvexVolume(planes, areas);
}

class Driver : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
    place = GetParam() ? ribbon_test::TurnedPlacement(KROMathVector(1, 2, 3) / std::sqrt(14.0), KROPI / 6,
                                                      KROMathVector(7, -4, 2))
                       : Placement();
    b = kro_test::BuildCuboid(f, place.At(0, 0, 0), place.At(10, 0, 0), place.At(0, 20, 0), place.At(0, 0, 30), 0);
    e = EdgeThrough(10, 20, 0, 10, 20, 30);
    for (KROFace* face : b.faces) {
      const KROMathPoint c = FaceCentre(face);
      if (std::fabs(c.GetX() - 10) < kResolution) x10 = face;
      if (std::fabs(c.GetY() - 20) < kResolution) y20 = face;
    }
  }
  void TearDown() override { PLXCloseRootContainer(f); }
  KROMathPoint Local(const KROMathPoint& p) const {
    const KROMathVector q = p - place.origin;
    return KROMathPoint(q * place.ex, q * place.ey, q * place.ez);
  }
  KROMathPoint Local(KROVertex* v) const { return Local(v->GetPoint()->GetMathPoint()); }
  // The last of b's edges whose two vertices lie at the height z (a rim of
  // a solid of revolution about the local z axis), or null.
  KROEdge* RimAt(double z) const {
    KROEdge* rim = nullptr;
    for (KROEdge* edge : b.edges) {
      KROVertex *v0 = nullptr, *v1 = nullptr;
      edge->GetVertices(&v0, &v1);
      if (std::fabs(Local(v0).GetZ() - z) < kResolution && std::fabs(Local(v1).GetZ() - z) < kResolution) rim = edge;
    }
    return rim;
  }
  // The edge of B from (x0,y0,z0) to (x1,y1,z1) either way, in B's frame.
  KROEdge* EdgeThrough(double x0, double y0, double z0, double x1, double y1, double z1) const {
    for (KROEdge* edge : b.edges) {
      KROVertex *v0 = nullptr, *v1 = nullptr;
      edge->GetVertices(&v0, &v1);
      const KROMathPoint p = Local(v0), q = Local(v1);
      auto d = [](const KROMathPoint& a, double x, double y, double z) {
        return std::fabs(a.GetX() - x) + std::fabs(a.GetY() - y) + std::fabs(a.GetZ() - z);
      };
      if (d(p, x0, y0, z0) + d(q, x1, y1, z1) < kResolution || d(p, x1, y1, z1) + d(q, x0, y0, z0) < kResolution)
        return edge;
    }
    return nullptr;
  }
  KROMathPoint FaceCentre(KROFace* face) const {
    KROListPtrKROCell vertices;
    face->GetDomain(1)->GetAllCells(vertices, 0);
    double x = 0, y = 0, z = 0;
    for (int32_t i = 1; i <= vertices.Size(); ++i) {
      const KROMathPoint p = Local(static_cast<KROVertex*>(vertices[i]));
      x += p.GetX();
      y += p.GetY();
      z += p.GetZ();
    }
    const double n = vertices.Size();
    return KROMathPoint(x / n, y / n, z / n);
  }
  // B after the run: one closed shell of `faces` faces enclosing `volume`.
  void ExpectClosedSolid(int faces, double volume, double blendArea) const {
    ASSERT_EQ(b.body->GetNbDomains(), 1);
    EXPECT_TRUE(b.shell->IsClosed());
    KROListPtrKROCell cells;
    b.shell->GetAllCells(cells, 2);
    EXPECT_EQ(cells.Size(), faces);
    std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(b.body));
    EXPECT_NEAR(mp->GetVolume(), volume, blendArea * kResolution / 10);
    KROBodyChecker checker(b.body);
    EXPECT_EQ(checker.Run(), 0) << checker.GetKey() << " " << checker.GetMessage();
    // The checker's enclosed volume, integrated its own way over the
    // faces, is the same closed form.
    EXPECT_NEAR(checker.GetVolume(), volume, blendArea * kResolution / 10);
    // No face a cut replaced by its pieces is left on an edge: each face
    // an edge bounds is one of the shell's.
    KROListPtrKROCell edges;
    b.shell->GetAllCells(edges, 1);
    for (int32_t k = 1; k <= edges.Size(); ++k) {
      KROListPtrKROCell bounded;
      edges[k]->GetBnddCells(nullptr, bounded, 2);
      for (int32_t i = 1; i <= bounded.Size(); ++i) EXPECT_EQ(b.shell->Owns(bounded[i]), 1) << "edge " << k;
    }
  }
  // A blend between planes along a straight edge lies on its exact
  // cylinder or plane: the volume is the closed form's to rounding.
  void ExpectExactVolume(double volume) const {
    std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(b.body));
    EXPECT_NEAR(mp->GetVolume(), volume, 1e-9 * volume);
  }
  // Where the journal says a face comes from: 21 when it is (an image
  // through changes and splits, 23 and 24, of) a face reported created (21)
  // from its supports, B's faces or their images; 23 when it is an image of one of B's faces;
  // 0 when the journal does not account for it.
  int Origin(KROPLXJournalList& journal, KROGeometry* face) const {
    return fillet_test::JournalOrigin(journal, face, b.faces);
  }
  // The report journal accounts for every face of B's shell: untouched, or
  // `blends` blend faces and `cut` cut faces of B.
  void ExpectJournalAccounts(KROPLXJournalList& journal, int blends, int cut) const {
    KROListPtrKROCell cells;
    b.shell->GetAllCells(cells, 2);
    int created = 0, changed = 0;
    for (int32_t i = 1; i <= cells.Size(); ++i) {
      auto* face = static_cast<KROFace*>(cells[i]);
      if (std::find(b.faces.begin(), b.faces.end(), face) != b.faces.end()) continue;
      const int found = Origin(journal, face);
      EXPECT_NE(found, 0) << "face " << i << " not accounted for";
      created += found == 21;
      changed += found == 23;
    }
    EXPECT_EQ(created, blends);
    EXPECT_EQ(changed, cut);

  }
  // The largest of `off` over a 9 x 9 grid of the face's surface (over its
  // limits), in B's frame.
  double WorstOnSurface(KROFace* face, const std::function<double(const KROMathPoint&)>& off) const {
    return fillet_test::WorstOnSurface(face, off, [this](const KROMathPoint& p) { return Local(p); });
  }
  double Area(KROFace* face) const {
    std::unique_ptr<KRODynMassProperties2D> mp(KRODynCreateMassProperties2D(face));
    return mp->GetArea();
  }
  // Each face made lies on one of the surfaces (`off` within a tenth of the
  // resolution over it), one face on each, with that surface's area.
  using Off = std::function<double(const KROMathPoint&)>;
  void ExpectOneFaceOnEach(const std::vector<KROFace*>& made, const Off (&surfaces)[4], const double (&areas)[4],
                           double blend) const {
    ASSERT_EQ(made.size(), 4u);
    int found[4] = {0, 0, 0, 0};
    for (KROFace* face : made) {
      int on = -1;
      for (int k = 0; k < 4 && on < 0; ++k)
        if (WorstOnSurface(face, surfaces[k]) <= kResolution / 10) on = k;
      ASSERT_GE(on, 0);
      ++found[on];
      EXPECT_NEAR(Area(face), areas[on], kAreaRelative * blend) << on;
    }
    for (int k = 0; k < 4; ++k) EXPECT_EQ(found[k], 1) << k;
  }
  // B has exactly one vertex at `meet` (in the model frame), and it bounds
  // every face of `faces`.
  void ExpectOneVertexOnEvery(const KROMathPoint& meet, const std::vector<KROFace*>& faces) const {
    KROListPtrKROCell vertices;
    b.shell->GetAllCells(vertices, 0);
    KROVertex* there = nullptr;
    int count = 0;
    for (int32_t i = 1; i <= vertices.Size(); ++i)
      if (Local(static_cast<KROVertex*>(vertices[i])).DistanceTo(meet) < kResolution) {
        there = static_cast<KROVertex*>(vertices[i]);
        ++count;
      }
    ASSERT_EQ(count, 1);
    for (KROFace* face : faces) {
      KROListPtrKROCell on;
      face->GetDomain(1)->GetAllCells(on, 0);
      EXPECT_GE(on.Locate(there), 1);
    }
  }
  // Three chamfers at B's corner: one closed solid of nine faces of the
  // volume, the journal accounting for three chamfer faces and six cut
  // ones, the chamfer faces' areas, smallest first, the expected ones (to
  // a share of the blend's area). Answers the chamfer faces (none unless
  // there are three).
  std::vector<KROFace*> ExpectThreeChamfers(KROPLXJournalList& journal, double volume, double blend,
                                            const std::vector<double>& expected) const {
    ExpectClosedSolid(9, volume, blend);
    ExpectJournalAccounts(journal, 3, 6);
    std::vector<KROFace*> made = Created(journal);
    EXPECT_EQ(made.size(), 3u);
    if (made.size() != 3 || expected.size() != 3) return {};
    std::vector<double> areas;
    for (KROFace* face : made) areas.push_back(Area(face));
    std::sort(areas.begin(), areas.end());
    for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(areas[k], expected[k], kAreaRelative * blend) << k;
    return made;
  }
  // The faces of B's shell that the journal reports created (21), through
  // their last images.
  std::vector<KROFace*> Created(KROPLXJournalList& journal) const {
    KROListPtrKROCell cells;
    b.shell->GetAllCells(cells, 2);
    std::vector<KROFace*> made;
    for (KROPLXJournal* child = journal.Next(); child; child = journal.Next(child))
      if (const KROPLXJournalItem* item = child->CastToReportItem())
        if (item->GetType() == 21)
          for (int32_t k = 1; k <= item->GetNewObjects().Size(); ++k) {
            KROListPtrKROGeometry lasts = journal.FindLasts(item->GetNewObjects()[k]);
            if (lasts.Size() == 0) lasts.Append(item->GetNewObjects()[k]);
            for (int32_t i = 1; i <= lasts.Size(); ++i) {
              auto* face = dynamic_cast<KROFace*>(lasts[i]);
              if (face && cells.Locate(face) != 0 && std::find(made.begin(), made.end(), face) == made.end())
                made.push_back(face);
            }
          }
    return made;
  }
  // B's cells and domain, and the factory's objects, as they were.
  struct Snapshot {
    KRODomain* domain;
    KROListPtrKROCell cells;
    int objects;
  };
  Snapshot Take() const {
    Snapshot s{b.body->GetDomain(1), KROListPtrKROCell(), f->GetNbObjects()};
    s.domain->GetAllCells(s.cells, -1);
    return s;
  }
  void ExpectUnchanged(const Snapshot& s) const {
    EXPECT_EQ(f->GetNbObjects(), s.objects);
    ASSERT_EQ(b.body->GetNbDomains(), 1);
    EXPECT_EQ(b.body->GetDomain(1), s.domain);
    KROListPtrKROCell cells;
    s.domain->GetAllCells(cells, -1);
    ASSERT_EQ(cells.Size(), s.cells.Size());
    for (int32_t i = 1; i <= cells.Size(); ++i) EXPECT_EQ(cells[i], s.cells[i]) << i;
  }

  KROGeoFactory* f = nullptr;
  Placement place;
  kro_test::Solid b;
  KROEdge* e = nullptr;
  KROFace* x10 = nullptr;
  KROFace* y20 = nullptr;
};

// E with r = 2 given by edge and radius: one closed shell of 7 faces,
// V = 6000 - (1 - pi/4) r^2 L, the blend face 30 pi reported created and
// handed back as the one generated face.
TEST_P(Driver, EdgeFilletRunToAClosedSolid) {
  ASSERT_NE(e, nullptr);
  KROPLXJournalList journal;
  KROMultiRibbonFillet driver(b.body, b.body, &journal);
  driver.AppendEdgeFilletLazy(2.0, e, KROBody::KROPropagationTangent);
  EXPECT_EQ(driver.GetNbInitialisations(), 1);
  driver.Run(false);
  const double blend = 30 * KROPI;
  ExpectClosedSolid(7, 6000 - (1 - KROPI / 4) * 4 * 30, blend);
  ExpectExactVolume(6000 - (1 - KROPI / 4) * 4 * 30);
  ExpectJournalAccounts(journal, 1, 4);
  const std::vector<KROFace*> made = Created(journal);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_NEAR(Area(made[0]), blend, 1e-9 * blend);
  // Its surface: the cylinder of radius 2 about (8, 18, z), exactly.
  EXPECT_LE(WorstOnSurface(made[0], [](const KROMathPoint& p) { return std::hypot(p.GetX() - 8, p.GetY() - 18) - 2; }),
            1e-9);
  EXPECT_EQ(driver.GetNbInitialisations(), 0);
}

// r = 9.9 leaves 0.1 of the face y = 20; the same edge requested twice
// with the same radius (the caller's requests, one with parameters) makes
// one initialisation and one fillet.
TEST_P(Driver, SameEdgeTwiceMakesOneFillet) {
  ASSERT_NE(e, nullptr);
  KROBlendParams params;
  KROEdgeFilletRibbon first(9.9, e, b.body, nullptr, KROBody::KROPropagationTangent, &params);
  KROEdgeFilletRibbon again(9.9, e, b.body, nullptr, KROBody::KROPropagationTangent, nullptr);
  KROMultiRibbonFillet driver(b.body, b.body, nullptr);
  driver.AppendEdgeFillet(&first, &params);
  driver.AppendEdgeFillet(&again, nullptr);
  EXPECT_EQ(driver.GetNbInitialisations(), 1);
  driver.Run(false);
  const double r = 9.9;
  ExpectClosedSolid(7, 6000 - (1 - KROPI / 4) * r * r * 30, 15 * KROPI * r);
  ExpectExactVolume(6000 - (1 - KROPI / 4) * r * r * 30);
}

// Refused appends leave the driver with its former requests and B and
// the factory as they were: a request without chain (an empty edge list),
// the same edge again with another radius, an edge of another body (the
// request cannot be made on the driver's support body), a segmented
// request after an unsegmented one.
TEST_P(Driver, RefusedAppends) {
  ASSERT_NE(e, nullptr);
  KROBlendParams params;
  KROEdgeFilletRibbon empty(b.body, nullptr, KROBody::KROPropagationTangent, &params);
  KROEdgeFilletRibbon two(2.0, e, b.body, nullptr, KROBody::KROPropagationTangent, nullptr);
  KROEdgeFilletRibbon three(3.0, e, b.body, nullptr, KROBody::KROPropagationTangent, nullptr);
  const kro_test::Solid other = kro_test::BuildCuboid(f, place.At(50, 0, 0), place.At(60, 0, 0), place.At(50, 20, 0),
                                                      place.At(50, 0, 30), 0);
  const Snapshot before = Take();
  KROMultiRibbonFillet driver(b.body, b.body, nullptr);
  EXPECT_EQ(Kind([&] { driver.AppendEdgeFillet(&empty, nullptr); }),
            std::make_pair(std::string("TopologicalOperatorsInternalError"), kBadInput));
  EXPECT_EQ(Kind([&] { driver.AppendEdgeFilletLazy({}, KROListPtrKROEdge(), KROBody::KROPropagationTangent); }),
            std::make_pair(std::string(""), -1));
  EXPECT_EQ(driver.GetNbInitialisations(), 0);
  driver.AppendEdgeFillet(&two, nullptr);
  EXPECT_EQ(Kind([&] { driver.AppendEdgeFillet(&three, nullptr); }),
            std::make_pair(std::string("TopologicalOperatorsInternalError"), kBadInput));
  EXPECT_EQ(Kind([&] { driver.AppendEdgeFilletLazy(2.0, other.edges[0], KROBody::KROPropagationTangent); }),
            std::make_pair(std::string("TopologicalOperatorsInternalError"), kNullCell));
  // A fillet whose radius varies (1 and 3 on the top edge x = 10, z = 30)
  // gets an initialisation of its own, the variable fillet's (it computes
  // nothing before the run).
  KROEdge* ridge = EdgeThrough(10, 0, 30, 10, 20, 30);
  ASSERT_NE(ridge, nullptr);
  KROEdgeFilletRibbon varying(1.0, ridge, b.body, nullptr, KROBody::KROPropagationTangent, nullptr);
  ASSERT_TRUE(varying.AddSpec(3.0, ridge));
  ASSERT_TRUE(varying.IsVariable());
  EXPECT_EQ(Kind([&] { driver.AppendEdgeFillet(&varying, nullptr); }), std::make_pair(std::string(""), -1));
  ASSERT_EQ(driver.GetNbInitialisations(), 2);
  EXPECT_NE(dynamic_cast<KROVariableFillet*>(driver.GetInitialisation(2)), nullptr);
  KROBlendParams segmented(2, 1, 2, 0, 0, nullptr);
  KROEdgeFilletRibbon top(1.0, EdgeThrough(10, 0, 30, 10, 20, 30), b.body, nullptr, KROBody::KROPropagationTangent,
                          nullptr);
  EXPECT_EQ(Kind([&] { driver.AppendEdgeFillet(&top, &segmented); }),
            std::make_pair(std::string("TopologicalOperatorsInternalError"), kBadInput));
  EXPECT_EQ(driver.GetNbInitialisations(), 2);
  EXPECT_EQ(driver.GetInitialisation(1)->GetRibbon(), &two);
  const int withRequests = f->GetNbObjects();
  EXPECT_EQ(withRequests, before.objects);
}

// r = 12 on E: the face y = 20 is 10 wide, the fillet cannot lie on it.
// The run raises, B keeps its cells and its domain and the factory its
// objects.
TEST_P(Driver, RadiusTooLargeRefused) {
  ASSERT_NE(e, nullptr);
  const Snapshot before = Take();
  {
    KROMultiRibbonFillet driver(b.body, b.body, nullptr);
    driver.AppendEdgeFilletLazy(12.0, e, KROBody::KROPropagationTangent);
    EXPECT_EQ(Kind([&] { driver.Run(false); }), std::make_pair(std::string("KROTopOpIntError"), 28));
  }
  ExpectUnchanged(before);
}

// A run whose later request fails (r = 12 on the edge x = 0, z = 0 along
// y, whose face z = 0 is 10 wide) after E's fillet (r = 2) went through,
// either request first: the run raises 28 and B keeps its cells and its
// domain, the factory its objects and the journal its former items (one
// report made before the run).
TEST_P(Driver, LaterRequestFailingLeavesTheBodyAsItWas) {
  ASSERT_NE(e, nullptr);
  KROEdge* other = EdgeThrough(0, 0, 0, 0, 20, 0);
  ASSERT_NE(other, nullptr);
  for (bool swapped : {false, true}) {
    SCOPED_TRACE(swapped ? "the failing request first" : "E first");
    KROPLXJournalList journal;
    journal.ReportKeep(b.faces[0]);
    const Snapshot before = Take();
    {
      KROMultiRibbonFillet driver(b.body, b.body, &journal);
      KROListPtrKROEdge edges;
      edges.Append(swapped ? other : e);
      edges.Append(swapped ? e : other);
      driver.AppendEdgeFilletLazy(swapped ? std::vector<double>{12.0, 2.0} : std::vector<double>{2.0, 12.0}, edges,
                                  KROBody::KROPropagationTangent);
      ASSERT_EQ(driver.GetNbInitialisations(), 2);
      EXPECT_EQ(Kind([&] { driver.Run(false); }), std::make_pair(std::string("KROTopOpIntError"), 28));
    }
    ExpectUnchanged(before);
    EXPECT_EQ(journal.GetNbChildren(), 1);
    KROBodyChecker checker(b.body);
    EXPECT_EQ(checker.Run(), 0) << checker.GetKey() << " " << checker.GetMessage();
    std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(b.body));
    EXPECT_NEAR(mp->GetVolume(), 6000, kResolution);
  }
}

// The chamfer's initialisation on E: its macro tool takes the request's
// two values in order (swapped when the request is inverted) and its type
// (geometric type 4 for a distance and an angle from side 1, else 3); a
// request of one value is refused with 0x20002.
TEST_P(Driver, ChamferInitialisation) {
  ASSERT_NE(e, nullptr);
  struct Row {
    KRODynTypeChamfer type;
    bool inverted;
    double first, second;
    int geometric;
  };
  for (const Row& row : {Row{KRODynd1d2, false, 2, 3, 3}, Row{KRODynd1d2, true, 3, 2, 3},
                         Row{KRODynd1a1, false, 2, 3, 4}, Row{KRODynd2a2, false, 2, 3, 4}}) {
    KROChamferRibbon request(2.0, e, b.body, nullptr, row.type, KROBody::KROPropagationTangent, nullptr);
    ASSERT_TRUE(request.AddSpec(3.0, e));
    if (row.inverted) request.SetInversion();
    KROChamfer init(&request, b.body, nullptr);
    init.Run();
    const auto* macro = dynamic_cast<const ChamferMacroTool*>(init.GetMacroTool());
    ASSERT_NE(macro, nullptr);
    EXPECT_EQ(macro->GetValue(1), row.first);
    EXPECT_EQ(macro->GetValue(2), row.second);
    EXPECT_EQ(macro->GetChamferType(), static_cast<int32_t>(row.type));
    EXPECT_EQ(macro->GetChamferGeoType(), row.geometric);
    EXPECT_EQ(init.GetNbRibs(), 1);
  }
  KROChamferRibbon single(2.0, e, b.body, nullptr, KRODynd1d2, KROBody::KROPropagationTangent, nullptr);
  KROChamfer init(&single, b.body, nullptr);
  EXPECT_EQ(Kind([&] { init.Run(); }), std::make_pair(std::string("TopologicalOperatorsInternalError"), 0x20002));
}

// Chamfers of E through the driver: one closed shell of 7 faces, the
// chamfer face a plane strip of length 30 whose contacts lie at `onX`
// from E on the face x = 10 (the line y = 20 - onX) and at `onY` on the
// face y = 20 (x = 10 - onY); V = 6000 - 30 onX onY / 2.
struct ChamferCase {
  const char* name;
  KRODynTypeChamfer type;
  double v1, v2;
  int reference;  // 0 none, 1 the face x = 10, 2 the face y = 20
  double onX, onY;
  bool inverted = false;  // the request inverted: its values swapped
};

TEST_P(Driver, ChamfersOfE) {
  ASSERT_NE(e, nullptr);
  ASSERT_NE(x10, nullptr);
  ASSERT_NE(y20, nullptr);
  const double r3 = std::sqrt(3.0);
  const ChamferCase cases[] = {
      {"(2, 2)", KRODynd1d2, 2, 2, 0, 2, 2},
      {"(2, 3) from x = 10", KRODynd1d2, 2, 3, 1, 2, 3},
      {"(2, 3) from y = 20", KRODynd1d2, 2, 3, 2, 3, 2},
      {"(3, 30 deg) from x = 10", KRODynd1a1, 3, 30, 1, 3, r3},
      {"(2, 3) from x = 10, inverted", KRODynd1d2, 2, 3, 1, 3, 2, true},
  };
  for (const ChamferCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh B for each case.
    PLXCloseRootContainer(f);
    SetUp();
    KROChamferRibbon request(c.v1, e, b.body, nullptr, c.type, KROBody::KROPropagationTangent, nullptr);
    ASSERT_TRUE(request.AddSpec(c.v2, e));
    if (c.reference) {
      KROListPtrKROFace refs;
      refs.Append(c.reference == 1 ? x10 : y20);
      request.SetRefElements(refs);
    }
    if (c.inverted) request.SetInversion();
    KROPLXJournalList journal;
    KROMultiRibbonFillet driver(b.body, b.body, &journal);
    driver.AppendChamfer(&request, nullptr);
    EXPECT_FALSE(driver.IsGroupedByWire());
    ASSERT_NO_THROW(driver.Run(false));
    const double width = std::hypot(c.onX, c.onY);
    ExpectClosedSolid(7, 6000 - 15 * c.onX * c.onY, 30 * width);
    ExpectJournalAccounts(journal, 1, 4);
    const std::vector<KROFace*> made = Created(journal);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_NEAR(Area(made[0]), 30 * width, kAreaRelative * 30 * width);
    // Its surface: the plane through the two tracks, (10 - x)/onY + (20 - y)/onX = 1.
    EXPECT_LE(WorstOnSurface(made[0],
                             [&](const KROMathPoint& p) {
                               return ((10 - p.GetX()) / c.onY + (20 - p.GetY()) / c.onX - 1) * c.onX * c.onY / width;
                             }),
              kResolution / 10);
    KROListPtrKROCell vertices;
    made[0]->GetDomain(1)->GetAllCells(vertices, 0);
    EXPECT_EQ(vertices.Size(), 4);
    for (int32_t i = 1; i <= vertices.Size(); ++i) {
      const KROMathPoint p = Local(static_cast<KROVertex*>(vertices[i]));
      const bool onFaceX = std::fabs(p.GetX() - 10) + std::fabs(p.GetY() - (20 - c.onX)) < kResolution / 10;
      const bool onFaceY = std::fabs(p.GetY() - 20) + std::fabs(p.GetX() - (10 - c.onY)) < kResolution / 10;
      EXPECT_TRUE(onFaceX || onFaceY) << p.GetX() << " " << p.GetY() << " " << p.GetZ();
      EXPECT_TRUE(std::fabs(p.GetZ()) < kResolution / 10 || std::fabs(p.GetZ() - 30) < kResolution / 10) << p.GetZ();
    }
  }
}

// Two edges apart, each its own operator: E (r = 2) and the edge x = 0,
// z = 0 along y (r = 3), given in either order; the driver follows the
// second through the first fillet and moves it onto its result: one
// closed shell of 8 faces, V = 6000 - (1 - pi/4)(4 * 30 + 9 * 20), both
// blend faces 30 pi.
TEST_P(Driver, TwoEdgesApartOneAfterTheOther) {
  for (bool swapped : {false, true}) {
    SCOPED_TRACE(swapped ? "the edge along y first" : "E first");
    PLXCloseRootContainer(f);
    SetUp();
    KROEdge* other = EdgeThrough(0, 0, 0, 0, 20, 0);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(other, nullptr);
    KROPLXJournalList journal;
    KROMultiRibbonFillet driver(b.body, b.body, &journal);
    KROListPtrKROEdge edges;
    edges.Append(swapped ? other : e);
    edges.Append(swapped ? e : other);
    driver.AppendEdgeFilletLazy(swapped ? std::vector<double>{3.0, 2.0} : std::vector<double>{2.0, 3.0}, edges,
                                KROBody::KROPropagationTangent);
    EXPECT_EQ(driver.GetNbInitialisations(), 2);
    driver.Run(false);
    const double blend = 30 * KROPI + 30 * KROPI;
    ExpectClosedSolid(8, 6000 - (1 - KROPI / 4) * (4 * 30 + 9 * 20), blend);
    ExpectJournalAccounts(journal, 2, 6);
    const std::vector<KROFace*> made = Created(journal);
    ASSERT_EQ(made.size(), 2u);
    for (KROFace* face : made) EXPECT_NEAR(Area(face), 30 * KROPI, kAreaRelative * 30 * KROPI);
  }
}

// A chamfer (2, 2) of E and a fillet r = 3 of the edge x = 0, z = 0, in one
// driver: two operators, the fillet's request moved onto the chamfer's
// result; one closed shell of 8 faces, V = 6000 - 30 * 2 - (1 - pi/4) 9 * 20.
TEST_P(Driver, ChamferAndFilletApart) {
  KROEdge* other = EdgeThrough(0, 0, 0, 0, 20, 0);
  ASSERT_NE(e, nullptr);
  ASSERT_NE(other, nullptr);
  KROChamferRibbon bevel(2.0, e, b.body, nullptr, KRODynd1d2, KROBody::KROPropagationTangent, nullptr);
  ASSERT_TRUE(bevel.AddSpec(2.0, e));
  KROPLXJournalList journal;
  KROMultiRibbonFillet driver(b.body, b.body, &journal);
  driver.AppendChamfer(&bevel, nullptr);
  driver.AppendEdgeFilletLazy(3.0, other, KROBody::KROPropagationTangent);
  EXPECT_EQ(driver.GetNbInitialisations(), 2);
  driver.Run(false);
  ExpectClosedSolid(8, 6000 - 60 - (1 - KROPI / 4) * 9 * 20, 60 * std::sqrt(2.0) + 30 * KROPI);
  ExpectExactVolume(6000 - 60 - (1 - KROPI / 4) * 9 * 20);
  ExpectJournalAccounts(journal, 2, 6);
}

// Lazy requests given as lists: pairs whose edges continue one tangent
// chain (the two arcs of a cylinder's top rim) make one request, the next
// pair off the chain (a bottom arc) starts another, a radius without edge
// is left; the requests are the driver's and go with it.
TEST_P(Driver, LazyListsFollowTheChains) {
  PLXCloseRootContainer(f);
  f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
  b = kro_test::BuildCylinder(f, place.At(0, 0, 0), place.At(0, 0, 20), 10.0, 0);
  KROListPtrKROEdge top, bottom;
  for (KROEdge* edge : b.edges) {
    KROVertex *v0 = nullptr, *v1 = nullptr;
    edge->GetVertices(&v0, &v1);
    const double z0 = Local(v0).GetZ(), z1 = Local(v1).GetZ();
    if (std::fabs(z0 - 20) < kResolution && std::fabs(z1 - 20) < kResolution) top.Append(edge);
    if (std::fabs(z0) < kResolution && std::fabs(z1) < kResolution) bottom.Append(edge);
  }
  ASSERT_EQ(top.Size(), 2);
  ASSERT_EQ(bottom.Size(), 2);
  KROListPtrKROEdge edges;
  edges.Append(top[1]);
  edges.Append(top[2]);
  edges.Append(bottom[1]);
  const int objects = f->GetNbObjects();
  {
    KROMultiRibbonFillet driver(b.body, b.body, nullptr);
    driver.AppendEdgeFilletLazy({2.0, 2.0, 1.0, 5.0}, edges, KROBody::KROPropagationTangent);
    ASSERT_EQ(driver.GetNbInitialisations(), 2);
    KROEdgeRibbon* rim = driver.GetInitialisation(1)->GetRibbon();
    ASSERT_NE(rim, nullptr);
    EXPECT_EQ(rim->GetMacroEdge().Size(), 2);
    KROListPtrKROFilletRadius radii;
    rim->GetRadii(radii);
    EXPECT_EQ(radii.Size(), 2);
    EXPECT_FALSE(rim->IsVariable());
    KROListPtrKROFilletRadius other;
    driver.GetInitialisation(2)->GetRibbon()->GetRadii(other);
    ASSERT_EQ(other.Size(), 1);
    EXPECT_EQ(other[1]->GetRadius(), 1.0);
  }
  EXPECT_EQ(f->GetNbObjects(), objects);
}

// B with a fin on E (a third face x - y = -10 from E outwards): a request
// on E is refused with 0x2000f when the driver runs, rather than losing
// its fillet; B keeps its cells and the factory its objects.
TEST_P(Driver, EdgeOfThreeFacesRefused) {
  PLXCloseRootContainer(f);
  f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
  std::vector<KROMathPoint> corners = kro_test::BoxCorners(place.At(0, 0, 0), place.At(10, 0, 0) - place.At(0, 0, 0),
                                                           place.At(0, 20, 0) - place.At(0, 0, 0),
                                                           place.At(0, 0, 30) - place.At(0, 0, 0));
  corners.push_back(place.At(15, 25, 0));
  corners.push_back(place.At(15, 25, 30));
  std::vector<std::vector<int>> faces = kro_test::BoxFaces();
  faces.push_back({7, 4, 8, 9});
  b = kro_test::BuildPolyhedron(f, corners, faces, 0);
  e = EdgeThrough(10, 20, 0, 10, 20, 30);
  ASSERT_NE(e, nullptr);
  KROListPtrKROCell bounding;
  e->GetBnddFaces(b.body, bounding);
  ASSERT_EQ(bounding.Size(), 3);
  const Snapshot before = Take();
  {
    KROEdgeFilletRibbon request(2.0, e, b.body, nullptr, KROBody::KROPropagationTangent, nullptr);
    const int withRequest = f->GetNbObjects();
    KROMultiRibbonFillet driver(b.body, b.body, nullptr);
    driver.AppendEdgeFillet(&request, nullptr);
    EXPECT_EQ(Kind([&] { driver.Run(false); }),
              std::make_pair(std::string("TopologicalOperatorsInternalError"), kBadInput));
    EXPECT_EQ(f->GetNbObjects(), withRequest);
  }
  ExpectUnchanged(before);
}

// Segmentation: a first request of segmentation 2 makes the driver
// segmented and a later request of segmentation 1 is refused (0x2000f),
// one of segmentation 2 accepted.
TEST_P(Driver, SegmentationRule) {
  KROEdge* top = EdgeThrough(10, 0, 30, 10, 20, 30);
  ASSERT_NE(e, nullptr);
  ASSERT_NE(top, nullptr);
  KROBlendParams segmented(2, 1, 2, 0, 0, nullptr), whole(1, 1, 2, 0, 0, nullptr);
  KROEdgeFilletRibbon first(2.0, e, b.body, nullptr, KROBody::KROPropagationTangent, nullptr);
  KROEdgeFilletRibbon second(1.0, top, b.body, nullptr, KROBody::KROPropagationTangent, nullptr);
  KROMultiRibbonFillet driver(b.body, b.body, nullptr);
  driver.AppendEdgeFillet(&first, &segmented);
  EXPECT_TRUE(driver.IsSegmented());
  EXPECT_EQ(Kind([&] { driver.AppendEdgeFillet(&second, &whole); }),
            std::make_pair(std::string("TopologicalOperatorsInternalError"), kBadInput));
  driver.AppendEdgeFillet(&second, &segmented);
  EXPECT_EQ(driver.GetNbInitialisations(), 2);
}

// Edges of prisms 30 high whose faces meet at other angles, through the
// driver: a fillet of radius r on an edge of interior angle t takes
// r^2 (cot(t/2) - (pi - t)/2) off the section, a chamfer of d on both faces
// d^2 sin(t) / 2.
struct PrismEdgeCase {
  const char* name;
  std::vector<std::pair<double, double>> profile;  // counter-clockwise
  double x, y;                                     // the edge
  bool chamfer;
  double value;
  double section;  // the section's area removed
};

TEST_P(Driver, EdgesOfPrisms) {
  const double s3 = std::sqrt(3.0);
  auto fillet = [](double r, double t) { return r * r * (1 / std::tan(t / 2) - (KROPI - t) / 2); };
  const PrismEdgeCase cases[] = {
      {"60 degrees, fillet", {{0, 0}, {20, 0}, {10, 10 * s3}}, 20, 0, false, 2, fillet(2, KROPI / 3)},
      {"60 degrees, chamfer", {{0, 0}, {20, 0}, {10, 10 * s3}}, 20, 0, true, 2, 4 * s3 / 4},
      {"120 degrees, fillet", {{0, 0}, {20, 0}, {15, 5 * s3}, {5, 5 * s3}}, 15, 5 * s3, false, 2,
       fillet(2, 2 * KROPI / 3)},
      {"120 degrees, chamfer", {{0, 0}, {20, 0}, {15, 5 * s3}, {5, 5 * s3}}, 15, 5 * s3, true, 3, 9 * s3 / 4},
  };
  for (const PrismEdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    PLXCloseRootContainer(f);
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
    const int n = static_cast<int>(c.profile.size());
    std::vector<KROMathPoint> points;
    double area = 0;
    for (double z : {0.0, 30.0})
      for (const auto& q : c.profile) points.push_back(place.At(q.first, q.second, z));
    for (int i = 0; i < n; ++i) {
      const auto& p = c.profile[static_cast<size_t>(i)];
      const auto& q = c.profile[static_cast<size_t>((i + 1) % n)];
      area += (p.first * q.second - q.first * p.second) / 2;
    }
    std::vector<std::vector<int>> faces(2);
    for (int i = n - 1; i >= 0; --i) faces[0].push_back(i);
    for (int i = 0; i < n; ++i) faces[1].push_back(i + n);
    for (int i = 0; i < n; ++i) faces.push_back({i, (i + 1) % n, (i + 1) % n + n, i + n});
    b = kro_test::BuildPolyhedron(f, points, faces, 0);
    KROEdge* edge = EdgeThrough(c.x, c.y, 0, c.x, c.y, 30);
    ASSERT_NE(edge, nullptr);
    KROPLXJournalList journal;
    KROMultiRibbonFillet driver(b.body, b.body, &journal);
    std::unique_ptr<KROEdgeRibbon> request;
    if (c.chamfer) {
      auto* chamfer = new KROChamferRibbon(c.value, edge, b.body, nullptr, KRODynd1d2, KROBody::KROPropagationTangent,
                                           nullptr);
      request.reset(chamfer);
      ASSERT_TRUE(chamfer->AddSpec(c.value, edge));
      driver.AppendChamfer(chamfer, nullptr);
    } else {
      request.reset(new KROEdgeFilletRibbon(c.value, edge, b.body, nullptr, KROBody::KROPropagationTangent, nullptr));
      driver.AppendEdgeFillet(request.get(), nullptr);
    }
    ASSERT_NO_THROW(driver.Run(false));
    ExpectClosedSolid(n + 3, 30 * (area - c.section), 30 * 2 * c.value);
    ExpectJournalAccounts(journal, 1, 4);
  }
}

// The top rim of the cylinder R = 10, H = 20 (two arcs, a closed tangent
// chain across the lateral faces' seams): the ribbon closes and nothing is
// cut off its skin; one closed shell of 6 faces (the discs, the two
// lateral halves, the blend in two halves). The fillet r = 2 on the torus
// (8, 2): blend area pi^2 r (R - r) + 2 pi r^2,
// V = 2000 pi - 2 pi [(R - r)(1 - pi/4) r^2 + r^3 / 6]; the chamfer (2, 2)
// on the cone from radius 8 on the top to 10 at z = 18: area 36 sqrt(2) pi,
// V = 2000 pi - 2 pi (R - 2/3) 2 (Pappus).
TEST_P(Driver, TopRimOfACylinder) {
  for (bool chamfer : {false, true}) {
    SCOPED_TRACE(chamfer ? "chamfer" : "fillet");
    PLXCloseRootContainer(f);
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
    b = kro_test::BuildCylinder(f, place.At(0, 0, 0), place.At(0, 0, 20), 10.0, 0);
    KROEdge* rim = RimAt(20);
    ASSERT_NE(rim, nullptr);
    KROPLXJournalList journal;
    KROMultiRibbonFillet driver(b.body, b.body, &journal);
    KROChamferRibbon bevel(2.0, rim, b.body, nullptr, KRODynd1d2, KROBody::KROPropagationTangent, nullptr);
    ASSERT_TRUE(bevel.AddSpec(2.0, rim));
    if (chamfer)
      driver.AppendChamfer(&bevel, nullptr);
    else
      driver.AppendEdgeFilletLazy(2.0, rim, KROBody::KROPropagationTangent);
    ASSERT_NO_THROW(driver.Run(false));
    const double R = 10, r = 2;
    const double blend = chamfer ? 36 * std::sqrt(2.0) * KROPI : KROPI * KROPI * r * (R - r) + 2 * KROPI * r * r;
    const double removed =
        chamfer ? 2 * KROPI * (R - 2.0 / 3) * 2 : 2 * KROPI * ((R - r) * (1 - KROPI / 4) * r * r + r * r * r / 6);
    ExpectClosedSolid(6, 2000 * KROPI - removed, blend);
    const std::vector<KROFace*> made = Created(journal);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_NEAR(Area(made[0]) + Area(made[1]), blend, kAreaRelative * blend);
    ExpectJournalAccounts(journal, 2, 3);
  }
}

// The top rim by larger radii (the primitive, two lateral halves; each
// blend face's track a stretch of its contact's longer edge curve), and on
// the cylinder of one lateral face closing on a seam (the lateral track
// closes through a vertex on the seam, which is cut there): the same
// closed forms, V = 2000 pi - 2 pi [(R - r)(1 - pi/4) r^2 +
// r^3 / 6], the blend pi^2 r (R - r) + 2 pi r^2 on the torus (R - r, r).
TEST_P(Driver, TopRimByLargerRadii) {
  struct Row {
    const char* name;
    bool seamed;
    double r;
    double volume;
  };
  for (const Row& row :
       {Row{"two halves, 5", false, 5.0, 5983.737725}, Row{"two halves, 7", false, 7.0, 5725.784230},
        Row{"seamed, 2", true, 2.0, 6231.659467}, Row{"seamed, 5", true, 5.0, 5983.737725}}) {
    SCOPED_TRACE(row.name);
    PLXCloseRootContainer(f);
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
    b = row.seamed ? kro_test::BuildSeamedCylinder(f, place.At(0, 0, 0), place.At(0, 0, 20), 10.0, 0)
                   : kro_test::BuildCylinder(f, place.At(0, 0, 0), place.At(0, 0, 20), 10.0, 0);
    const double R = 10, r = row.r;
    const double removed = 2 * KROPI * ((R - r) * (1 - KROPI / 4) * r * r + r * r * r / 6);
    const double blend = KROPI * KROPI * r * (R - r) + 2 * KROPI * r * r;
    EXPECT_NEAR(2000 * KROPI - removed, row.volume, 1e-6);
    KROEdge* rim = RimAt(20);
    ASSERT_NE(rim, nullptr);
    KROPLXJournalList journal;
    std::pair<std::string, int> raised;
    {
      KROMultiRibbonFillet driver(b.body, b.body, &journal);
      driver.AppendEdgeFilletLazy(r, rim, KROBody::KROPropagationTangent);
      raised = Kind([&] { driver.Run(false); });
    }
    ASSERT_EQ(raised.second, -1) << raised.first;
    KROListPtrKROCell faces;
    b.shell->GetAllCells(faces, 2);
    ExpectClosedSolid(faces.Size(), row.volume, blend);
    const std::vector<KROFace*> made = Created(journal);
    double area = 0;
    for (KROFace* face : made) area += Area(face);
    EXPECT_NEAR(area, blend, kAreaRelative * blend);
  }
}

// The bottom rim of the same cylinder: its disc's plane looks along the
// axis, into the solid, and the disc is held with the other side in the
// shell; its loop runs the rim the other way round. The supports' sides,
// the ring's closing and the sewing's choice of the disc's piece do not
// depend on which way the disc's surface looks: the fillet r = 2 gives the
// top's closed forms (the torus (8, 2) at z = 2, the same volume), the disc
// keeps its inner piece of radius 8. In place and turned.
TEST_P(Driver, BottomRimOfACylinder) {
  PLXCloseRootContainer(f);
  f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
  b = kro_test::BuildCylinder(f, place.At(0, 0, 0), place.At(0, 0, 20), 10.0, 0);
  KROEdge* rim = RimAt(0);
  ASSERT_NE(rim, nullptr);
  KROPLXJournalList journal;
  const double R = 10, r = 2;
  const double volume = 2000 * KROPI - 2 * KROPI * ((R - r) * (1 - KROPI / 4) * r * r + r * r * r / 6);
  const double blend = KROPI * KROPI * r * (R - r) + 2 * KROPI * r * r;
  std::pair<std::string, int> raised;
  {
    KROMultiRibbonFillet driver(b.body, b.body, &journal);
    driver.AppendEdgeFilletLazy(r, rim, KROBody::KROPropagationTangent);
    raised = Kind([&] { driver.Run(false); });
  }
  ASSERT_EQ(raised.second, -1) << raised.first;
  ExpectClosedSolid(6, volume, blend);
  const std::vector<KROFace*> made = Created(journal);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_NEAR(Area(made[0]) + Area(made[1]), blend, kAreaRelative * blend);
  // The disc keeps the piece of radius 8 within the blend's tracks.
  KROListPtrKROCell faces;
  b.shell->GetAllCells(faces, 2);
  int discs = 0;
  for (int32_t i = 1; i <= faces.Size(); ++i) {
    KROFace* face = static_cast<KROFace*>(faces[i]);
    if (std::fabs(FaceCentre(face).GetZ()) > kResolution) continue;
    ++discs;
    EXPECT_NEAR(Area(face), 64 * KROPI, kAreaRelative * 64 * KROPI);
  }
  EXPECT_EQ(discs, 1);
  ExpectJournalAccounts(journal, 2, 3);
}

// Both rims of the same cylinder, r = 2, the top first: two operators,
// both holding in place and turned (twice the rim's volume and blend; each
// blend on its exact torus, the volume the closed form's to 1e-9). (Turned,
// with the approximated blend, the bottom's operator was refused, 23, and
// the run rolled back.)
TEST_P(Driver, BothRimsOfACylinderHoldOrLeaveItWhole) {
  PLXCloseRootContainer(f);
  f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
  b = kro_test::BuildCylinder(f, place.At(0, 0, 0), place.At(0, 0, 20), 10.0, 0);
  KROEdge* top = RimAt(20);
  KROEdge* bottom = RimAt(0);
  ASSERT_TRUE(top && bottom);
  const double R = 10, r = 2;
  const double removed = 2 * KROPI * ((R - r) * (1 - KROPI / 4) * r * r + r * r * r / 6);
  const double blend = KROPI * KROPI * r * (R - r) + 2 * KROPI * r * r;
  KROPLXJournalList journal;
  std::pair<std::string, int> raised;
  {
    KROMultiRibbonFillet driver(b.body, b.body, &journal);
    driver.AppendEdgeFilletLazy(r, top, KROBody::KROPropagationTangent);
    driver.AppendEdgeFilletLazy(r, bottom, KROBody::KROPropagationTangent);
    raised = Kind([&] { driver.Run(false); });
  }
  ASSERT_EQ(raised.second, -1) << raised.first;
  ExpectClosedSolid(8, 2000 * KROPI - 2 * removed, 2 * blend);
  ExpectExactVolume(2000 * KROPI - 2 * removed);
  ExpectJournalAccounts(journal, 4, 4);
}

// Requests meeting at a vertex run in one operator, their blend faces cut
// along their crossing (a mitre). The section cut off an edge, r^2 (1 -
// pi/4), has its centroid c = r (5/6 - pi/4) / (1 - pi/4) from both faces;
// two fillets of one radius meeting in a mitre sweep it along a path
// turning the corner through that centroid, so each mitred corner gives
// back 2 r^3 (5/6 - pi/4) of r^2 (1 - pi/4) (L1 + L2). Each blend face is a
// quarter cylinder of radius r cut by the mitre plane at its mitred ends:
// pi r / 2 per unit of length, less 2 pi - 4 (r = 2) per mitred end.
//
// The two edges at (10,20,30) along z (E) and along y, the third edge there
// left sharp, given in either order: one closed shell of 8 faces (the two
// blend faces and B's six, five of them cut), V = 6000 - 50 (4 - pi) +
// 8 (5/3 - pi/2), blend faces 28 pi + 4 about (8, 18, z) and 18 pi + 4
// about (8, y, 28).
TEST_P(Driver, TwoFilletsMeetingAtACornerMitred) {
  ASSERT_NE(e, nullptr);
  KROEdge* y = EdgeThrough(10, 0, 30, 10, 20, 30);
  ASSERT_NE(y, nullptr);
  const double r = 2;
  const double volume = 6000 - 50 * (4 - KROPI) + 8 * (5.0 / 3 - KROPI / 2);
  ASSERT_NEAR(volume, 5957.846595, 1e-6);
  for (bool yFirst : {false, true}) {
    SCOPED_TRACE(yFirst);
    if (yFirst) {  // a fresh B
      TearDown();
      SetUp();
      y = EdgeThrough(10, 0, 30, 10, 20, 30);
    }
    KROPLXJournalList journal;
    {
      KROMultiRibbonFillet driver(b.body, b.body, &journal);
      for (KROEdge* edge : yFirst ? std::vector<KROEdge*>{y, e} : std::vector<KROEdge*>{e, y})
        driver.AppendEdgeFilletLazy(r, edge, KROBody::KROPropagationTangent);
      EXPECT_EQ(driver.GetNbInitialisations(), 2);
      driver.Run(false);
      EXPECT_EQ(driver.GetGeneratedFaces().Size(), 2);
    }
    const double blend = 46 * KROPI + 8;
    ExpectClosedSolid(8, volume, blend);
    ExpectJournalAccounts(journal, 2, 5);
    const std::vector<KROFace*> made = Created(journal);
    ASSERT_EQ(made.size(), 2u);
    const std::function<double(const KROMathPoint&)> alongZ = [](const KROMathPoint& p) {
      return std::hypot(p.GetX() - 8, p.GetY() - 18) - 2;
    };
    const std::function<double(const KROMathPoint&)> alongY = [](const KROMathPoint& p) {
      return std::hypot(p.GetX() - 8, p.GetZ() - 28) - 2;
    };
    double areas[2] = {0, 0};
    for (KROFace* face : made) {
      const bool onZ = WorstOnSurface(face, alongZ) <= kResolution / 10;
      EXPECT_TRUE(onZ || WorstOnSurface(face, alongY) <= kResolution / 10);
      areas[onZ ? 0 : 1] += Area(face);
    }
    EXPECT_NEAR(areas[0], 28 * KROPI + 4, kAreaRelative * blend);
    EXPECT_NEAR(areas[1], 18 * KROPI + 4, kAreaRelative * blend);
  }
}

// The four edges of the top face z = 30, a closed chain of four requests
// (given round the face, or in another order), four mitred corners: one
// closed shell of 10 faces, V = a b h - 2 (a + b) r^2 (1 - pi/4) +
// 8 r^3 (5/6 - pi/4), blend faces pi r (a + b) less 4 (2 pi - 4) per
// corner. Each crossing's pieces on the side faces run on to the next
// corner's, so the relimitation chooses from the crossings on the top face.
TEST_P(Driver, FilletsRoundATopFaceMitred) {
  const double r = 2, a = 10, w = 20, h = 30;
  const double volume = a * w * h - 2 * (a + w) * r * r * (1 - KROPI / 4) + 8 * r * r * r * (5.0 / 6 - KROPI / 4);
  ASSERT_NEAR(volume, 5951.563410, 1e-6);
  for (bool shuffled : {false, true}) {
    SCOPED_TRACE(shuffled);
    if (shuffled) {  // a fresh B
      TearDown();
      SetUp();
    }
    KROEdge* top[4] = {EdgeThrough(0, 0, 30, 10, 0, 30), EdgeThrough(10, 0, 30, 10, 20, 30),
                       EdgeThrough(10, 20, 30, 0, 20, 30), EdgeThrough(0, 20, 30, 0, 0, 30)};
    for (KROEdge* edge : top) ASSERT_NE(edge, nullptr);
    const std::vector<KROEdge*> edges =
        shuffled ? std::vector<KROEdge*>{top[2], top[0], top[3], top[1]} : std::vector<KROEdge*>{top[0], top[1], top[2], top[3]};
    KROPLXJournalList journal;
    {
      KROMultiRibbonFillet driver(b.body, b.body, &journal);
      for (KROEdge* edge : edges) driver.AppendEdgeFilletLazy(r, edge, KROBody::KROPropagationTangent);
      EXPECT_EQ(driver.GetNbInitialisations(), 4);
      driver.Run(false);
    }
    const double blend = KROPI * r * (a + w) - 4 * (4 * KROPI - 8);
    ExpectClosedSolid(10, volume, blend);
    ExpectJournalAccounts(journal, 4, 5);
    const std::vector<KROFace*> made = Created(journal);
    ASSERT_EQ(made.size(), 4u);
    // Each blend face on its own cylinder of radius r about the line r in
    // from its edge on both faces, a quarter cylinder less 2 pi - 4 at each
    // of its two mitred ends: 6 pi + 8 along the edges of 10, 16 pi + 8
    // along those of 20.
    const std::function<double(const KROMathPoint&)> cylinders[4] = {
        [](const KROMathPoint& p) { return std::hypot(p.GetY() - 2, p.GetZ() - 28) - 2; },
        [](const KROMathPoint& p) { return std::hypot(p.GetX() - 8, p.GetZ() - 28) - 2; },
        [](const KROMathPoint& p) { return std::hypot(p.GetY() - 18, p.GetZ() - 28) - 2; },
        [](const KROMathPoint& p) { return std::hypot(p.GetX() - 2, p.GetZ() - 28) - 2; }};
    const double expected[4] = {6 * KROPI + 8, 16 * KROPI + 8, 6 * KROPI + 8, 16 * KROPI + 8};
    ExpectOneFaceOnEach(made, cylinders, expected, blend);
    double area = 0;
    for (KROFace* face : made) area += Area(face);
    EXPECT_NEAR(area, blend, kAreaRelative * blend);
  }
}

// The four edges round the top face z = h of boxes turned and moved at
// random (the invariant row's seeds, exact to the last digit), the requests
// in the row's order: one closed shell of 10 faces passing the body checker,
// V = a b h - 2 (a + b) r^2 (1 - pi/4) + 8 r^3 (5/6 - pi/4). Seed 5: the
// mitre's pcurve on a blend face, fitted through points marched up to the
// crossing on the top face where both blends touch it, ended in a span
// whose end tangent pointed out of the face, and the face's cut lost its
// way there.
struct TurnedTopCase {
  int seed;
  double origin[3];
  double u[3], v[3], w[3];
  double a, b, h, r;
  int order;
};

void PrintTo(const TurnedTopCase& c, std::ostream* os) { *os << "seed " << c.seed; }

class FilletsRoundATurnedTop : public ::testing::TestWithParam<TurnedTopCase> {};

TEST_P(FilletsRoundATurnedTop, FourMitres) {
  const TurnedTopCase& c = GetParam();
  kro_fixtures::FactoryScope f(kResolution);
  const KROMathPoint o(c.origin[0], c.origin[1], c.origin[2]);
  const KROMathVector u(c.u[0], c.u[1], c.u[2]), v(c.v[0], c.v[1], c.v[2]), w(c.w[0], c.w[1], c.w[2]);
  const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + c.a * u, o + c.b * v, o + c.h * w, 0);
  auto edgeOf = [&](const KROMathPoint& p, const KROMathPoint& q) -> KROEdge* {
    for (KROEdge* e : box.edges) {
      KROVertex *v0 = nullptr, *v1 = nullptr;
      e->GetVertices(&v0, &v1);
      const KROMathVector d0 = v0->GetPoint()->GetMathPoint() - o, d1 = v1->GetPoint()->GetMathPoint() - o;
      const KROMathPoint l0(d0 * u, d0 * v, d0 * w), l1(d1 * u, d1 * v, d1 * w);
      if ((l0.DistanceTo(p) < kResolution && l1.DistanceTo(q) < kResolution) ||
          (l0.DistanceTo(q) < kResolution && l1.DistanceTo(p) < kResolution))
        return e;
    }
    return nullptr;
  };
  const double a = c.a, b = c.b, h = c.h, r = c.r;
  std::vector<KROEdge*> edges = {
      edgeOf(KROMathPoint(0, 0, h), KROMathPoint(a, 0, h)), edgeOf(KROMathPoint(a, 0, h), KROMathPoint(a, b, h)),
      edgeOf(KROMathPoint(a, b, h), KROMathPoint(0, b, h)), edgeOf(KROMathPoint(0, b, h), KROMathPoint(0, 0, h))};
  for (KROEdge* e : edges) ASSERT_NE(e, nullptr);
  std::rotate(edges.begin(), edges.begin() + c.order % 4, edges.end());
  if (c.order % 2) std::swap(edges[1], edges[2]);
  {
    KROMultiRibbonFillet driver(box.body, box.body, nullptr);
    for (KROEdge* e : edges) driver.AppendEdgeFilletLazy(r, e, KROBody::KROPropagationTangent);
    driver.Run(false);
  }
  ASSERT_EQ(box.body->GetNbDomains(), 1);
  EXPECT_TRUE(box.shell->IsClosed());
  KROListPtrKROCell faces;
  box.shell->GetAllCells(faces, 2);
  EXPECT_EQ(faces.Size(), 10);
  KROBodyChecker checker(box.body);
  EXPECT_EQ(checker.Run(), 0) << checker.GetKey() << " " << checker.GetMessage();
  std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(box.body));
  const double volume = a * b * h - 2 * (a + b) * r * r * (1 - KROPI / 4) + 8 * r * r * r * (5.0 / 6 - KROPI / 4);
  EXPECT_NEAR(mp->GetVolume(), volume, kAreaRelative * volume);
}

const TurnedTopCase kTurnedTops[] = {
    {5, {-4.5292781606426402, 10.092280633528958, -10.691633372901528},
     {-0.71242696575653974, -0.46648617763265177, -0.52425038344345387},
     {-0.66390237067498026, 0.69006357389533557, 0.28817686616891713},
     {0.2273355684336954, 0.55335604276132644, -0.80132117734679498},
     29.639088096496316, 17.777537218212302, 15.661283476631835, 4.4510738372414105, 1},
};

INSTANTIATE_TEST_SUITE_P(Seeds, FilletsRoundATurnedTop, ::testing::ValuesIn(kTurnedTops),
                         [](const ::testing::TestParamInfo<TurnedTopCase>& info) {
                           return "seed" + std::to_string(info.param.seed);
                         });

// A corner pair whose radius fits on no face (r = 12): the run raises 28
// and B keeps its cells and its domain, the factory its objects.
TEST_P(Driver, CornerTooLargeLeavesB) {
  ASSERT_NE(e, nullptr);
  KROEdge* y = EdgeThrough(10, 0, 30, 10, 20, 30);
  ASSERT_NE(y, nullptr);
  const Snapshot before = Take();
  {
    KROPLXJournalList journal;
    KROMultiRibbonFillet driver(b.body, b.body, &journal);
    driver.AppendEdgeFilletLazy(12.0, e, KROBody::KROPropagationTangent);
    driver.AppendEdgeFilletLazy(12.0, y, KROBody::KROPropagationTangent);
    EXPECT_EQ(Kind([&] { driver.Run(false); }), std::make_pair(std::string("KROTopOpIntError"), 28));
  }
  ExpectUnchanged(before);
}

// The three edges of B at (10, 20, 30), one radius r, in one run: the ball
// of radius r about (10 - r, 20 - r, 30 - r), touching the three faces,
// rounds the corner. One closed shell of 10 faces (B's six, all cut, the
// three blend faces and the ball's face), passing the body checker. The
// closed form: along each edge of length L the fillet takes the section
// r^2 (1 - pi/4) over L - r, up to the plane through the ball's centre
// across the edge; the cube of side r at the corner keeps the ball's
// octant, losing r^3 (1 - pi/6); so for the corner of a x b x c,
// V = a b c - r^2 (1 - pi/4)(a + b + c - 3 r) - r^3 (1 - pi/6) (5949.834793
// for r = 2). Each blend face is the quarter cylinder of radius r about
// the line r in from its edge on both faces over L - r (pi r (L - r) / 2),
// the ball's face the octant of its sphere (pi r^2 / 2). r = 2 in each of
// the six orders of the requests; r = 9.5, 0.5 short of the edge along x,
// in one.
TEST_P(Driver, ThreeFilletsAtACornerMeetInABall) {
  ASSERT_NE(e, nullptr);
  const double a = 10, w = 20, h = 30;
  const double volume2 = a * w * h - 4 * (1 - KROPI / 4) * (a + w + h - 6) - 8 * (1 - KROPI / 6);
  ASSERT_NEAR(volume2, 5949.834793, 1e-6);
  for (double r : {2.0, 9.5}) {
    const double volume = a * w * h - r * r * (1 - KROPI / 4) * (a + w + h - 3 * r) - r * r * r * (1 - KROPI / 6);
    const std::function<double(const KROMathPoint&)> surfaces[4] = {
        [r](const KROMathPoint& p) { return std::hypot(p.GetY() - 20 + r, p.GetZ() - 30 + r) - r; },  // along x
        [r](const KROMathPoint& p) { return std::hypot(p.GetX() - 10 + r, p.GetZ() - 30 + r) - r; },  // along y
        [r](const KROMathPoint& p) { return std::hypot(p.GetX() - 10 + r, p.GetY() - 20 + r) - r; },  // along z
        [r](const KROMathPoint& p) { return p.DistanceTo(KROMathPoint(10 - r, 20 - r, 30 - r)) - r; }};
    const double areas[4] = {KROPI * r * (a - r) / 2, KROPI * r * (w - r) / 2, KROPI * r * (h - r) / 2,
                             KROPI * r * r / 2};
    const double blend = areas[0] + areas[1] + areas[2] + areas[3];
    std::vector<int> order = {0, 1, 2};
    do {
      SCOPED_TRACE(::testing::Message() << "r " << r << ", order " << order[0] << order[1] << order[2]);
      TearDown();
      SetUp();
      KROEdge* edges[3] = {EdgeThrough(0, 20, 30, 10, 20, 30), EdgeThrough(10, 0, 30, 10, 20, 30), e};
      for (KROEdge* edge : edges) ASSERT_NE(edge, nullptr);
      KROPLXJournalList journal;
      {
        KROMultiRibbonFillet driver(b.body, b.body, &journal);
        for (int k : order) driver.AppendEdgeFilletLazy(r, edges[k], KROBody::KROPropagationTangent);
        EXPECT_EQ(driver.GetNbInitialisations(), 3);
        driver.Run(false);
        EXPECT_EQ(driver.GetGeneratedFaces().Size(), 4);
      }
      ExpectClosedSolid(10, volume, blend);
      ExpectJournalAccounts(journal, 4, 6);
      ExpectOneFaceOnEach(Created(journal), surfaces, areas, blend);
    } while (r == 2.0 && std::next_permutation(order.begin(), order.end()));
  }
}

// The apex of a prism 30 high on a kite (apex P0 = (0, 0) of interior angle
// t, sides of length 20 along (1, 0) and (cos t, sin t), right angles at
// their other ends, area 400 tan(t/2)), the three edges at (0, 0, 30), one
// radius r: the ball of radius r about (r cot(t/2), r, 30 - r) touches the
// three planes. The sides' normals make the angle pi - t, both at right
// angles to the top's: the ball's face is the spherical triangle with two
// right angles and pi - t at the pole (its contact with the top), of area
// (pi - t) r^2. The closed form: the
// vertical edge loses r^2 (cot(t/2) - (pi - t)/2) over 30 - r, each top
// edge r^2 (1 - pi/4) over 20 - r cot(t/2) (up to the section through the
// ball's centre); at the corner the prism r cot(t/2) r^2 (the kite of the
// sides' contacts times r) keeps the ball's wedge of (pi - t) r^3 / 3.
// The blend faces: (pi - t) r (30 - r) on the vertical cylinder, pi r (20 -
// r cot(t/2)) / 2 on each top one. t = 90 degrees is the box's corner.
TEST_P(Driver, ThreeFilletsAtAnOblongCornerMeetInABall) {
  const double r = 2, H = 30, L = 20;
  for (double degrees : {60.0, 75.0, 120.0}) {
    SCOPED_TRACE(::testing::Message() << "apex " << degrees);
    const double t = degrees * KROPI / 180, k = 1 / std::tan(t / 2);
    const double volume = L * L * std::tan(t / 2) * H - r * r * (k - (KROPI - t) / 2) * (H - r) -
                          2 * r * r * (1 - KROPI / 4) * (L - r * k) - r * r * r * (k - (KROPI - t) / 3);
    const KROMathPoint centre(r * k, r, H - r);
    const double ct = std::cos(t), st = std::sin(t);
    const std::function<double(const KROMathPoint&)> surfaces[4] = {
        [=](const KROMathPoint& p) { return std::hypot(p.GetX() - centre.GetX(), p.GetY() - centre.GetY()) - r; },
        [=](const KROMathPoint& p) { return std::hypot(p.GetY() - r, p.GetZ() - H + r) - r; },  // along (1, 0)
        [=](const KROMathPoint& p) {  // along (cos t, sin t)
          return std::hypot(p.GetX() * st - p.GetY() * ct - r, p.GetZ() - H + r) - r;
        },
        [=](const KROMathPoint& p) { return p.DistanceTo(centre) - r; }};
    const double areas[4] = {(KROPI - t) * r * (H - r), KROPI * r * (L - r * k) / 2, KROPI * r * (L - r * k) / 2,
                             (KROPI - t) * r * r};
    const double blend = areas[0] + areas[1] + areas[2] + areas[3];
    const std::pair<double, double> profile[4] = {
        {0, 0}, {L, 0}, {L, L * std::tan(t / 2)}, {L * ct, L * st}};
    std::vector<int> order = {0, 1, 2};
    do {
      SCOPED_TRACE(::testing::Message() << "order " << order[0] << order[1] << order[2]);
      PLXCloseRootContainer(f);
      f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
      std::vector<KROMathPoint> points;
      for (double z : {0.0, H})
        for (const auto& q : profile) points.push_back(place.At(q.first, q.second, z));
      b = kro_test::BuildPolyhedron(f, points, {{3, 2, 1, 0}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6},
                                                {3, 0, 4, 7}},
                                    0);
      KROEdge* edges[3] = {EdgeThrough(0, 0, 0, 0, 0, H), EdgeThrough(0, 0, H, L, 0, H),
                           EdgeThrough(0, 0, H, L * ct, L * st, H)};
      for (KROEdge* edge : edges) ASSERT_NE(edge, nullptr);
      KROPLXJournalList journal;
      {
        KROMultiRibbonFillet driver(b.body, b.body, &journal);
        for (int i : order) driver.AppendEdgeFilletLazy(r, edges[i], KROBody::KROPropagationTangent);
        ASSERT_NO_THROW(driver.Run(false));
        EXPECT_EQ(driver.GetGeneratedFaces().Size(), 4);
      }
      ExpectClosedSolid(10, volume, blend);
      ExpectJournalAccounts(journal, 4, 6);
      ExpectOneFaceOnEach(Created(journal), surfaces, areas, blend);
    } while (std::next_permutation(order.begin(), order.end()));
  }
}

// The corner O of solids whose faces at O meet at no right angle: the cone
// of the unit edge directions d1, d2, d3 cut by the planes d_k . x = L_k
// across its edges (their vertices where three of the six planes meet),
// the three edges at O, one radius r. With n1, n2, n3 the outward normals
// of the faces at O (n_k opposite d_k), the ball's centre C solves n_k . C
// = -r; its face is the spherical triangle of the contacts C + r n_k, of
// area W r^2 (tan(W/2) = |n1 . n2 x n3| / (1 + n1 . n2 + n2 . n3 + n3 .
// n1)), whose side opposite the first contact is no iso-line of its
// sphere. The closed form, from the nearest points on the solid shrunk by
// r: along edge k (faces i, j, interior angle t) the section, the kite of
// 0, r n_i, r (n_i + n_j) / (1 + n_i . n_j), r n_j (area r^2 cot(t/2))
// less the ball's sector (angle pi - t), over L_k - d_k . C; at the corner
// the solid T of the points C + y, y in the cone of the normals with n_k .
// y <= r for all k (three pyramids of height r on its faces n_k . y = r)
// keeps the ball's part W r^3 / 3. Each blend face is the arc (pi - t) r
// over L_k - d_k . C.
TEST_P(Driver, ThreeFilletsAtAnObliqueCornerMeetInABall) {
  const double r = 2;
  auto unit = [](const KROMathVector& v) { return v / v.Norm(); };
  const struct {
    KROMathVector d[3];
    double L[3];
  } cases[] = {
      {{{1, 0, 0}, {std::cos(75 * KROPI / 180), std::sin(75 * KROPI / 180), 0}, unit({0.2, 0.15, 1})}, {20, 20, 25}},
      {{unit({1, 0.1, 0}), unit({0.3, 1, 0.1}), unit({-0.2, 0.25, 1})}, {25, 20, 20}},
  };
  auto det = [](const KROMathVector& a, const KROMathVector& b, const KROMathVector& c) { return (a ^ b) * c; };
  for (const auto& cs : cases) {
    const KROMathVector* d = cs.d;
    ASSERT_GT(det(d[0], d[1], d[2]), 0);
    KROMathVector n[3];
    for (int k = 0; k < 3; ++k) n[k] = unit(d[(k + 1) % 3] ^ d[(k + 2) % 3]) * -1;
    for (int k = 0; k < 3; ++k) ASSERT_GT(std::fabs(n[k] * n[(k + 1) % 3]), 0.05);  // no right angle
    // The solid: n_k . x <= 0 and d_k . x <= L_k.
    KROMathVector normals[6];
    double offsets[6];
    for (int k = 0; k < 3; ++k) {
      normals[k] = n[k];
      offsets[k] = 0;
      normals[k + 3] = d[k];
      offsets[k + 3] = cs.L[k];
    }
    std::vector<KROMathVector> corners;
    for (int i = 0; i < 6; ++i)
      for (int j = i + 1; j < 6; ++j)
        for (int k = j + 1; k < 6; ++k) {
          const double D = det(normals[i], normals[j], normals[k]);
          if (std::fabs(D) < 1e-9) continue;
          const KROMathVector x = ((normals[j] ^ normals[k]) * offsets[i] + (normals[k] ^ normals[i]) * offsets[j] +
                                   (normals[i] ^ normals[j]) * offsets[k]) /
                                  D;
          bool inside = true;
          for (int m = 0; m < 6; ++m) inside = inside && normals[m] * x <= offsets[m] + 1e-9;
          if (!inside) continue;
          bool seen = false;
          for (const KROMathVector& y : corners) seen = seen || (y - x).Norm() < 1e-9;
          ASSERT_FALSE(seen) << "four planes through a vertex";
          corners.push_back(x);
        }
    std::vector<std::vector<int>> faces;
    for (int m = 0; m < 6; ++m) {
      std::vector<int> face;
      KROMathVector mean(0, 0, 0);
      for (size_t i = 0; i < corners.size(); ++i)
        if (std::fabs(normals[m] * corners[i] - offsets[m]) < 1e-9) {
          face.push_back(static_cast<int>(i));
          mean = mean + corners[i];
        }
      ASSERT_GE(face.size(), 3u);
      mean = mean / static_cast<double>(face.size());
      const KROMathVector u = unit(corners[static_cast<size_t>(face[0])] - mean), v = normals[m] ^ u;
      auto angle = [&](int i) {
        const KROMathVector w = corners[static_cast<size_t>(i)] - mean;
        return std::atan2(w * v, w * u);
      };
      std::sort(face.begin(), face.end(), [&](int p, int q) { return angle(p) < angle(q); });
      faces.push_back(face);
    }
    const KROMathVector centre = ((n[1] ^ n[2]) + (n[2] ^ n[0]) + (n[0] ^ n[1])) * (-r / det(n[0], n[1], n[2]));
    for (int k = 0; k < 3; ++k) ASSERT_NEAR(n[k] * centre, -r, 1e-12);
    const KROMathVector q = centre * -1;  // O - C, in the cone of the normals
    for (int k = 0; k < 3; ++k)
      ASSERT_GT(det(q, n[(k + 1) % 3], n[(k + 2) % 3]) / det(n[k], n[(k + 1) % 3], n[(k + 2) % 3]), 0);
    // The solid's volume: pyramids from O on its faces.
    double volume = 0;
    for (const auto& face : faces)
      for (size_t i = 1; i + 1 < face.size(); ++i)
        volume += det(corners[static_cast<size_t>(face[0])], corners[static_cast<size_t>(face[i])],
                      corners[static_cast<size_t>(face[i + 1])]) /
                  6;
    double areas[4], blend = 0;
    std::function<double(const KROMathPoint&)> surfaces[4];
    const KROMathPoint c = KROMathPoint(0, 0, 0) + centre;
    for (int k = 0; k < 3; ++k) {
      const KROMathVector ni = n[(k + 1) % 3], nj = n[(k + 2) % 3];  // the faces through edge k
      const double g = ni * nj, beta = std::acos(g);                   // beta = pi - t
      const double kite = r * r * std::sqrt((1 - g) / (1 + g)), sector = beta * r * r / 2;
      const double length = cs.L[k] - d[k] * centre;
      volume -= (kite - sector) * length;
      areas[k] = beta * r * length;
      const KROMathVector dk = d[k];
      surfaces[k] = [=](const KROMathPoint& x) { return ((x - c) ^ dk).Norm() - r; };
    }
    double corner = 0;
    for (int k = 0; k < 3; ++k) {
      const KROMathVector na = n[(k + 1) % 3], nb = n[(k + 2) % 3];
      const KROMathVector pa = (n[k] + na) * (r / (1 + n[k] * na)), pb = (n[k] + nb) * (r / (1 + n[k] * nb));
      corner += r * ((q - n[k] * r) ^ (pb - pa)).Norm() / 2 / 3;
    }
    const double omega =
        2 * std::atan2(std::fabs(det(n[0], n[1], n[2])), 1 + n[0] * n[1] + n[1] * n[2] + n[2] * n[0]);
    volume -= corner - omega * r * r * r / 3;
    areas[3] = omega * r * r;
    surfaces[3] = [=](const KROMathPoint& x) { return x.DistanceTo(c) - r; };
    for (double area : areas) blend += area;
    std::vector<int> order = {0, 1, 2};
    do {
      SCOPED_TRACE(::testing::Message() << "case " << (&cs - cases) << ", order " << order[0] << order[1] << order[2]);
      PLXCloseRootContainer(f);
      f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
      std::vector<KROMathPoint> points;
      for (const KROMathVector& x : corners) points.push_back(place.At(x.GetX(), x.GetY(), x.GetZ()));
      b = kro_test::BuildPolyhedron(f, points, faces, 0);
      KROEdge* edges[3];
      for (int k = 0; k < 3; ++k) {
        const KROMathVector end = d[k] * cs.L[k];
        edges[k] = EdgeThrough(0, 0, 0, end.GetX(), end.GetY(), end.GetZ());
        ASSERT_NE(edges[k], nullptr);
      }
      KROPLXJournalList journal;
      {
        KROMultiRibbonFillet driver(b.body, b.body, &journal);
        for (int i : order) driver.AppendEdgeFilletLazy(r, edges[i], KROBody::KROPropagationTangent);
        EXPECT_EQ(Kind([&] { driver.Run(false); }), std::make_pair(std::string(), -1));
        EXPECT_EQ(driver.GetGeneratedFaces().Size(), 4);
      }
      ExpectClosedSolid(static_cast<int>(faces.size()) + 4, volume, blend);
      ExpectJournalAccounts(journal, 4, 6);
      ExpectOneFaceOnEach(Created(journal), surfaces, areas, blend);
    } while (std::next_permutation(order.begin(), order.end()));
  }
}

// Corners the run refuses, in any order of the requests, B keeping its
// cells and its domain, the factory its objects: with the edge along x
// given r = 3 (the others 2), or the radii 1, 2 and 3 given to the three
// edges in each of the six ways, the ribbons close round the vertex but no
// one ball rounds it, and the corner is not filled (26
// "TopOpIntRibbonRelimitation"; the corner patch's geometry exists, its
// face does not); with r = 10.5 on all three, only the
// fillet along x fits between its faces (the others' contacts would lie
// 0.5 beyond x = 0), and the requests that fit nowhere are refused rather
// than dropped (28 "TopOpIntRibbonInitialization").
TEST_P(Driver, CornersRefused) {
  ASSERT_NE(e, nullptr);
  const struct {
    double radii[3];
    int error;
  } cases[] = {{{3, 2, 2}, 26}, {{1, 2, 3}, 26}, {{1, 3, 2}, 26}, {{2, 1, 3}, 26},
               {{2, 3, 1}, 26}, {{3, 1, 2}, 26}, {{3, 2, 1}, 26}, {{10.5, 10.5, 10.5}, 28}};
  for (const auto& c : cases) {
    std::vector<int> order = {0, 1, 2};
    do {
      SCOPED_TRACE(::testing::Message() << "r " << c.radii[0] << ", " << c.radii[1] << ", " << c.radii[2]
                                        << ", order " << order[0] << order[1] << order[2]);
      TearDown();
      SetUp();
      KROEdge* edges[3] = {EdgeThrough(0, 20, 30, 10, 20, 30), EdgeThrough(10, 0, 30, 10, 20, 30), e};
      for (KROEdge* edge : edges) ASSERT_NE(edge, nullptr);
      const Snapshot before = Take();
      {
        KROPLXJournalList journal;
        KROMultiRibbonFillet driver(b.body, b.body, &journal);
        for (int k : order) driver.AppendEdgeFilletLazy(c.radii[k], edges[k], KROBody::KROPropagationTangent);
        EXPECT_EQ(Kind([&] { driver.Run(false); }), std::make_pair(std::string("KROTopOpIntError"), c.error));
        EXPECT_EQ(journal.Next(), nullptr);
      }
      ExpectUnchanged(before);
    } while (std::next_permutation(order.begin(), order.end()));
  }
}

// The ball corner of B near the radius's limit (r = 9.99, 0.01 short of
// the edge along x): the run either rounds the corner (the closed form of
// ThreeFilletsAtACornerMeetInABall) or refuses it with an operator's
// internal error (26 "TopOpIntRibbonRelimitation", or 23
// "TopOpIntRibbonInternalError" from the ribbon framework), B keeping its
// cells and its domain; a kernel's internal error (the split of the sliver
// edge left along x, turned) never reaches the caller.
TEST_P(Driver, BallCornerNearTheLimitSucceedsOrIsRefused) {
  ASSERT_NE(e, nullptr);
  const double r = 9.99, a = 10, w = 20, h = 30;
  const double volume = a * w * h - r * r * (1 - KROPI / 4) * (a + w + h - 3 * r) - r * r * r * (1 - KROPI / 6);
  const double blend = KROPI * r * (a + w + h - 3 * r) / 2 + KROPI * r * r / 2;
  KROEdge* edges[3] = {EdgeThrough(0, 20, 30, 10, 20, 30), EdgeThrough(10, 0, 30, 10, 20, 30), e};
  for (KROEdge* edge : edges) ASSERT_NE(edge, nullptr);
  const Snapshot before = Take();
  std::pair<std::string, int> kind;
  {
    KROPLXJournalList journal;
    KROMultiRibbonFillet driver(b.body, b.body, &journal);
    for (KROEdge* edge : edges) driver.AppendEdgeFilletLazy(r, edge, KROBody::KROPropagationTangent);
    kind = Kind([&] { driver.Run(false); });
    if (kind.second != -1) EXPECT_EQ(journal.Next(), nullptr);
  }
  if (kind.second == -1) {
    ExpectClosedSolid(10, volume, blend);
  } else {
    EXPECT_EQ(kind.first, "KROTopOpIntError");
    EXPECT_TRUE(kind.second == 26 || kind.second == 23) << kind.second;
    ExpectUnchanged(before);
  }
}


// One edge of a box whose faces do not meet at right angles, its end faces
// oblique to it: the parallelepiped spanned by U, V, W, the edge along one
// of them from the corner s = i a + j c (a and c the other two). The
// contacts leave their faces at the end faces one after the other. With t
// the edge's interior angle (of the faces' directions away from the edge,
// square to it) the section r^2 (cot(t/2) - (pi - t)/2) goes over the
// edge's length L between the parallel end faces (a slanted prism), and
// the blend face is the arc (pi - t) r over L. A chamfer (d, d) takes the
// section d^2 sin(t) / 2, its face the chord 2 d sin(t/2) over L.
struct ObliqueEdgeCase {
  const char* name;
  KROMathVector u, v, w;
  int along;   // 0: U, 1: V, 2: W
  int corner;  // bit 0: i, bit 1: j
  double r;    // the radius, or a chamfer's length
  bool chamfer;
};

TEST_P(Driver, EdgeOfAShearedBox) {
  const ObliqueEdgeCase cases[] = {
      {"acute, oblique ends", {10, 0, 0}, {4, 20, 0}, {3, 5, 30}, 2, 0, 2, false},
      {"obtuse, oblique ends", {10, 0, 0}, {4, 20, 0}, {3, 5, 30}, 2, 1, 2, false},
      {"along U, far corner", {10, 0, 0}, {4, 20, 0}, {3, 5, 30}, 0, 3, 1.5, false},
      {"along V", {10, 0, 0}, {4, 20, 0}, {3, 5, 30}, 1, 2, 2, false},
      {"right angle, ends leaning 27 degrees", {10, 0, 0}, {0, 20, 0}, {0, 15, 30}, 1, 0, 2, false},
      {"right angle, ends leaning the other way", {10, 0, 0}, {0, 20, 0}, {0, 15, 30}, 1, 2, 2, false},
      {"63 degrees, ends leaning", {10, 0, 0}, {0, 20, 0}, {0, 15, 30}, 0, 0, 2, false},
      {"117 degrees, ends leaning", {10, 0, 0}, {0, 20, 0}, {0, 15, 30}, 0, 1, 1, false},
      {"chamfer, acute, oblique ends", {10, 0, 0}, {4, 20, 0}, {3, 5, 30}, 2, 0, 2, true},
      {"chamfer, obtuse, oblique ends", {10, 0, 0}, {4, 20, 0}, {3, 5, 30}, 2, 1, 2, true},
      {"chamfer, right angle, ends leaning", {10, 0, 0}, {0, 20, 0}, {0, 15, 30}, 1, 2, 3, true},
  };
  auto det = [](const KROMathVector& a, const KROMathVector& b, const KROMathVector& c) { return (a ^ b) * c; };
  for (const ObliqueEdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    PLXCloseRootContainer(f);
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
    const KROMathVector dirs[3] = {c.u, c.v, c.w};
    ASSERT_GT(det(c.u, c.v, c.w), 0);
    b = kro_test::BuildCuboid(f, place.At(0, 0, 0), place.At(c.u.GetX(), c.u.GetY(), c.u.GetZ()),
                              place.At(c.v.GetX(), c.v.GetY(), c.v.GetZ()),
                              place.At(c.w.GetX(), c.w.GetY(), c.w.GetZ()), 0);
    const KROMathVector e = dirs[c.along], a = dirs[(c.along + 1) % 3], d = dirs[(c.along + 2) % 3];
    const int i = c.corner & 1, j = (c.corner >> 1) & 1;
    const KROMathVector s = a * double(i) + d * double(j), end = s + e;
    KROEdge* edge = EdgeThrough(s.GetX(), s.GetY(), s.GetZ(), end.GetX(), end.GetY(), end.GetZ());
    ASSERT_NE(edge, nullptr);
    const KROMathVector unit = e / e.Norm();
    auto square = [&](const KROMathVector& x) { return x - unit * (x * unit); };
    const KROMathVector p = square(a * double(1 - 2 * i)), q = square(d * double(1 - 2 * j));
    const double t = std::acos(p * q / (p.Norm() * q.Norm())), L = e.Norm();
    const double section = c.chamfer ? c.r * c.r * std::sin(t) / 2
                                     : c.r * c.r * (1 / std::tan(t / 2) - (KROPI - t) / 2);
    KROPLXJournalList journal;
    {
      KROMultiRibbonFillet driver(b.body, b.body, &journal);
      std::unique_ptr<KROChamferRibbon> chamfer;
      if (c.chamfer) {
        chamfer.reset(new KROChamferRibbon(c.r, edge, b.body, nullptr, KRODynd1d2, KROBody::KROPropagationTangent,
                                           nullptr));
        ASSERT_TRUE(chamfer->AddSpec(c.r, edge));
        driver.AppendChamfer(chamfer.get(), nullptr);
      } else {
        driver.AppendEdgeFilletLazy(c.r, edge, KROBody::KROPropagationTangent);
      }
      EXPECT_EQ(Kind([&] { driver.Run(false); }), std::make_pair(std::string(), -1));
    }
    const double blend = c.chamfer ? 2 * c.r * std::sin(t / 2) * L : (KROPI - t) * c.r * L;
    ExpectClosedSolid(7, det(c.u, c.v, c.w) - section * L, blend);
    ExpectJournalAccounts(journal, 1, 4);
    const std::vector<KROFace*> made = Created(journal);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_NEAR(Area(made[0]), blend, kAreaRelative * blend);
  }
}


// Requests meeting at the far corner of the sheared box U = (10, 0, 0),
// V = (4, 20, 0), W = (3, 5, 30), whose faces there meet at no right angle
// and whose other ends lean over the edges: two fillets (a mitre), three
// of one radius (the ball corner), three of two radii, two and three
// chamfers. Each run either holds (one closed shell passing the body
// checker) or is refused with an operator's internal error (23 or 26),
// B keeping its cells, its domain and the factory its objects; no kernel
// error and no other class reaches the caller.
TEST_P(Driver, RequestsAtAShearedCornerHoldOrAreRefused) {
  const KROMathVector U(10, 0, 0), V(4, 20, 0), W(3, 5, 30);
  const KROMathVector far = U + V + W;
  const struct {
    const char* name;
    int count;
    double r[3];
    bool chamfer;
  } cases[] = {{"two fillets", 2, {2, 2, 2}, false},
               {"three fillets", 3, {2, 2, 2}, false},
               {"three fillets, two radii", 3, {3, 2, 2}, false},
               {"two chamfers", 2, {2, 2, 2}, true},
               {"three chamfers", 3, {2, 2, 2}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PLXCloseRootContainer(f);
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
    b = kro_test::BuildCuboid(f, place.At(0, 0, 0), place.At(U.GetX(), U.GetY(), U.GetZ()),
                              place.At(V.GetX(), V.GetY(), V.GetZ()), place.At(W.GetX(), W.GetY(), W.GetZ()), 0);
    const KROMathVector ends[3] = {far - U, far - V, far - W};
    const Snapshot before = Take();
    std::vector<std::unique_ptr<KROChamferRibbon>> chamfers;
    std::pair<std::string, int> kind;
    {
      KROPLXJournalList journal;
      KROMultiRibbonFillet driver(b.body, b.body, &journal);
      for (int i = 0; i < c.count; ++i) {
        KROEdge* edge =
            EdgeThrough(ends[i].GetX(), ends[i].GetY(), ends[i].GetZ(), far.GetX(), far.GetY(), far.GetZ());
        ASSERT_NE(edge, nullptr);
        if (c.chamfer) {
          chamfers.emplace_back(new KROChamferRibbon(c.r[i], edge, b.body, nullptr, KRODynd1d2,
                                                     KROBody::KROPropagationTangent, nullptr));
          ASSERT_TRUE(chamfers.back()->AddSpec(c.r[i], edge));
          driver.AppendChamfer(chamfers.back().get(), nullptr);
        } else {
          driver.AppendEdgeFilletLazy(c.r[i], edge, KROBody::KROPropagationTangent);
        }
      }
      kind = Kind([&] { driver.Run(false); });
      if (kind.second != -1) EXPECT_EQ(journal.Next(), nullptr);
    }
    if (kind.second == -1) {
      ASSERT_EQ(b.body->GetNbDomains(), 1);
      EXPECT_TRUE(b.shell->IsClosed());
      KROBodyChecker checker(b.body);
      EXPECT_EQ(checker.Run(), 0) << checker.GetKey() << " " << checker.GetMessage();
    } else {
      EXPECT_EQ(kind.first, "KROTopOpIntError");
      EXPECT_TRUE(kind.second == 23 || kind.second == 26) << kind.second;
      ExpectUnchanged(before);
    }
  }
}


// Two chamfers meeting at B's corner (10, 20, 30), E and the edge along y,
// the edge along x left sharp, either order: their planes cross in one
// mitre from (10, 20 - d, 30 - d) on x = 10 to (10 - d, 20, 30) on the
// sharp edge. One closed shell of 8 faces (five of B's cut, the two
// chamfer faces), V = 6000 - 25 d^2 + d^3 / 3 (ChamferedCornerVolume);
// each chamfer face the strip of width d sqrt(2) over its edge less the
// mitre's triangle, sqrt(2) (L d - d^2 / 2). Unequal distances measured
// from x = 10 keep the polyhedron's volume. Both 2 on x = 10 but 2 and 3
// on their other faces (u = 10 - x, v = 20 - y, w = 30 - z): the mitre
// from (10, 18, 28) leaves the skin inside the track of the chamfer of
// distance 2, at (8, 20, 29.333) on y = 20 (or (8, 19.333, 30) on
// z = 30), and the other chamfer's face ends there along that face; the
// polyhedron still has 8 faces.
TEST_P(Driver, TwoChamfersMeetingAtACornerMitred) {
  const struct {
    const char* name;
    double onX[2];     // each chamfer's distance on x = 10 (its reference face)
    double onOther[2]; // and on its other face (y = 20 for E, z = 30 for the other)
  } cases[] = {{"(2, 2)", {2, 2}, {2, 2}},
               {"(1, 1)", {1, 1}, {1, 1}},
               {"(2, 3) from x = 10", {2, 2}, {3, 3}},
               {"E 2 on y = 20, the other 3 on z = 30", {2, 2}, {2, 3}},
               {"E 3 on y = 20, the other 2 on z = 30", {2, 2}, {3, 2}}};
  {
    const double d = 2, volume = 6000 - 25 * d * d + d * d * d / 3;
    ASSERT_NEAR(volume, 5902.666667, 1e-6);
    EXPECT_NEAR(ChamferedCornerVolume(2, {d, d, d}, {d, d, d}), volume, 1e-9);
    EXPECT_NEAR(ChamferedCornerVolume(3, {d, d, d}, {d, d, d}), 6000 - 30 * d * d + 0.75 * d * d * d, 1e-9);
  }
  for (const auto& c : cases)
    for (bool yFirst : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.name << (yFirst ? ", y first" : ""));
      PLXCloseRootContainer(f);
      SetUp();
      KROEdge* edges[2] = {e, EdgeThrough(10, 0, 30, 10, 20, 30)};
      ASSERT_NE(edges[1], nullptr);
      const double p[3] = {c.onOther[0], c.onOther[1], 0}, q[3] = {c.onX[0], c.onX[1], 0};
      const double volume = ChamferedCornerVolume(2, p, q);
      std::vector<std::unique_ptr<KROChamferRibbon>> chamfers;
      KROPLXJournalList journal;
      {
        KROMultiRibbonFillet driver(b.body, b.body, &journal);
        for (int k : yFirst ? std::vector<int>{1, 0} : std::vector<int>{0, 1}) {
          chamfers.emplace_back(new KROChamferRibbon(c.onX[k], edges[k], b.body, nullptr, KRODynd1d2,
                                                     KROBody::KROPropagationTangent, nullptr));
          ASSERT_TRUE(chamfers.back()->AddSpec(c.onOther[k], edges[k]));
          KROListPtrKROFace refs;
          refs.Append(x10);
          chamfers.back()->SetRefElements(refs);
          driver.AppendChamfer(chamfers.back().get(), nullptr);
        }
        ASSERT_NO_THROW(driver.Run(false));
        EXPECT_EQ(driver.GetGeneratedFaces().Size(), 2);
      }
      const double w[2] = {std::hypot(c.onX[0], c.onOther[0]), std::hypot(c.onX[1], c.onOther[1])};
      const double blend = 30 * w[0] + 20 * w[1];
      ExpectClosedSolid(8, volume, blend);
      ExpectJournalAccounts(journal, 2, 5);
      const std::vector<KROFace*> made = Created(journal);
      ASSERT_EQ(made.size(), 2u);
      if (c.onX[0] == c.onOther[0] && c.onX[1] == c.onOther[1]) {
        const double d = c.onX[0];
        double areas[2] = {Area(made[0]), Area(made[1])};
        if (areas[0] < areas[1]) std::swap(areas[0], areas[1]);
        EXPECT_NEAR(areas[0], std::sqrt(2.0) * (30 * d - d * d / 2), kAreaRelative * blend);
        EXPECT_NEAR(areas[1], std::sqrt(2.0) * (20 * d - d * d / 2), kAreaRelative * blend);
      }
    }
}

// Three chamfers at B's corner (10, 20, 30), in every order, each of
// distance q on its reference face and p on the other: with u, v, w the
// distances from x = 10, y = 20, z = 30 the three planes u / p + v / q = 1
// (E), u / p + w / q = 1 (the edge along y) and v / p + w / q = 1 (the edge
// along x) meet at u = v = w = m = p q / (p + q), inside the skin, where
// the three mitres end (each self-relimitation ribbon ends where another's
// track crosses it, the three ends one vertex). One closed shell of 9
// faces (B's six, all cut, and the three chamfer faces), of the volume
// ChamferedCornerVolume gives (6000 - 30 d^2 + 3 d^3 / 4 for p = q = d);
// each chamfer face is the pentagon of its two tracks' ends, the point
// where its tracks cross the others' and that meeting point. With p = 3,
// q = 2 one mitre, run from (7, 20, 28) on y = 20, leaves the skin at
// (10, 18, 29.333) inside E's chamfer's track on x = 10, at no crossing:
// every piece at its start runs to a free end that no connexion carries
// on, and the side each leaves on decides.
TEST_P(Driver, ThreeChamfersAtACornerMeetInAPoint) {
  const struct {
    const char* name;
    double first, second;  // on the reference face, on the other
    bool everyOrder;
  } cases[] = {{"(2, 2)", 2, 2, true}, {"(1, 1)", 1, 1, false}, {"(2, 3)", 2, 3, true}};
  {
    const double d = 2;
    ASSERT_NEAR(6000 - 30 * d * d + 0.75 * d * d * d, 5886.0, 1e-9);
  }
  for (const auto& c : cases) {
    // The pentagons in (u, v, w), E's, the edge along y's, the edge along x's.
    const double p = c.second, q = c.first, m = p * q / (p + q);
    using V = KROMathVector;
    std::vector<double> expected = {
        PolygonArea({V(0, q, 30), V(p, 0, 30), V(p, 0, q), V(m, m, m), V(0, q, q)}),
        PolygonArea({V(0, 20, q), V(p, 20, 0), V(p, p, 0), V(m, m, m), V(0, q, q)}),
        PolygonArea({V(10, 0, q), V(10, p, 0), V(p, p, 0), V(m, m, m), V(p, 0, q)})};
    std::sort(expected.begin(), expected.end());
    if (p == q)
      for (int k = 0; k < 3; ++k)
        ASSERT_NEAR(expected[static_cast<size_t>(k)], std::sqrt(2.0) * (10 * (k + 1) * p - 0.75 * p * p), 1e-9);
    std::vector<int> order = {0, 1, 2};
    do {
      SCOPED_TRACE(::testing::Message() << c.name << ", order " << order[0] << order[1] << order[2]);
      PLXCloseRootContainer(f);
      SetUp();
      KROEdge* edges[3] = {e, EdgeThrough(10, 0, 30, 10, 20, 30), EdgeThrough(0, 20, 30, 10, 20, 30)};
      for (KROEdge* edge : edges) ASSERT_NE(edge, nullptr);
      KROFace* references[3] = {x10, x10, y20};
      // In ChamferedCornerVolume's terms each reference face holds q.
      const double ps[3] = {p, p, p}, qs[3] = {q, q, q};
      const double volume = ChamferedCornerVolume(3, ps, qs);
      std::vector<std::unique_ptr<KROChamferRibbon>> chamfers;
      KROPLXJournalList journal;
      {
        KROMultiRibbonFillet driver(b.body, b.body, &journal);
        for (int k : order) {
          chamfers.emplace_back(new KROChamferRibbon(c.first, edges[k], b.body, nullptr, KRODynd1d2,
                                                     KROBody::KROPropagationTangent, nullptr));
          ASSERT_TRUE(chamfers.back()->AddSpec(c.second, edges[k]));
          KROListPtrKROFace refs;
          refs.Append(references[k]);
          chamfers.back()->SetRefElements(refs);
          driver.AppendChamfer(chamfers.back().get(), nullptr);
        }
        ASSERT_NO_THROW(driver.Run(false));
        EXPECT_EQ(driver.GetGeneratedFaces().Size(), 3);
      }
      const double width = std::hypot(c.first, c.second), blend = 60 * width;
      const std::vector<KROFace*> made = ExpectThreeChamfers(journal, volume, blend, expected);
      ASSERT_EQ(made.size(), 3u);
      // The three mitres were cut where they cross one another and their
      // ends made one vertex: B has one vertex at the point the three
      // planes meet, on all three chamfer faces.
      const KROMathPoint meet(10 - m, 20 - m, 30 - m);
      ExpectOneVertexOnEvery(meet, made);
      if (!c.everyOrder) break;
    } while (std::next_permutation(order.begin(), order.end()));
  }
}

// The two chamfers of TwoChamfersMeetingAtACornerMitred's unequal rows (2
// on x = 10, 2 and 3 on their other faces, either way) with a third of
// 0.5 on B's edge along x (or 0.25 on y = 20 and 0.4 on z = 30, or 0.5
// and 1.2), in every order, in place and turned: the three
// planes meet outside B. With E 2 on y = 20 (the other 3 on z = 30) the
// first two's mitre ends inside E's track on y = 20 at (8, 20, 29.333),
// below that track's crossing with the third's at (8, 20, 29.5), and the
// third's mitre with the second ends inside the third's track at
// (7.75, 20, 29.5): both ends cut ribbons the crossings cut too, and the
// second chamfer's face ends between them along y = 20; the mitre of the
// first and the third lies in what the second cuts away. With E 3 on
// y = 20 (the other 2 on z = 30) the same happens on z = 30, E's face
// ending there between (8, 19.333, 30) and (7.75, 19.5, 30). One closed
// shell of 9 faces (B's six, all cut, and the three chamfer faces), the
// convex solid's volume and chamfer faces' areas from its vertices, one
// vertex at each mitre end on the two chamfer faces it bounds, the body
// and journal checkers.
TEST_P(Driver, TwoUnequalChamfersAndAThirdMitred) {
  // Per chamfer (E, the edge along y, the edge along x): the distance on
  // its reference face (x = 10, x = 10, y = 20), then on its other face;
  // the third of 0.5 both ways, or 0.25 on y = 20 and 0.4 on z = 30, or
  // 0.5 and 1.2 one way or the other (the larger on the face the mitres
  // do not end on).
  const double rows[][2][3] = {{{2, 2, 0.5}, {2, 3, 0.5}},  {{2, 2, 0.5}, {3, 2, 0.5}},
                               {{2, 2, 0.25}, {2, 3, 0.4}}, {{2, 2, 0.25}, {3, 2, 0.4}},
                               {{2, 2, 0.5}, {2, 3, 1.2}},  {{2, 2, 1.2}, {3, 2, 0.5}}};
  for (const auto& r : rows) {
    // In ChamferedCornerVolume's terms each reference face holds q.
    const double p[3] = {r[1][0], r[1][1], r[1][2]}, q[3] = {r[0][0], r[0][1], r[0][2]};
    // With u = 10 - x, v = 20 - y, w = 30 - z the planes are u / p0 + v / 2
    // = 1 (E), u / p1 + w / 2 = 1 and v / p2 + w / q2 = 1. With p0 < p1 the
    // first two's mitre ends on y = 20 (v = 0) at u = p0, and the second
    // chamfer's face ends there, up to the second and third's mitre end at
    // w = q2; else on z = 30 (w = 0) at u = p1, E's face ending there up to
    // E and the third's mitre end at v = p2. Each end is one vertex of the
    // two chamfer faces it bounds: E's and the second's, then the one whose
    // face ends between the two ends and the third's.
    const bool onY = p[0] < p[1];
    const KROMathPoint ends[2] = {
        onY ? KROMathPoint(10 - p[0], 20, 30 - 2 * (1 - p[0] / p[1]))
            : KROMathPoint(10 - p[1], 20 - 2 * (1 - p[1] / p[0]), 30),
        onY ? KROMathPoint(10 - p[1] * (1 - q[2] / 2), 20, 30 - q[2])
            : KROMathPoint(10 - p[0] * (1 - p[2] / 2), 20 - p[2], 30)};
    const size_t between = onY ? 1 : 0;
    std::vector<double> planeAreas;
    const double volume = ChamferedCornerVolume(3, p, q, &planeAreas);
    ASSERT_EQ(planeAreas.size(), 9u);
    // Every plane bounds the solid: nine faces.
    for (double a : planeAreas) ASSERT_GT(a, 0.01);
    std::vector<double> expected(planeAreas.begin() + 6, planeAreas.end());
    std::sort(expected.begin(), expected.end());
    const double blend = 30 * std::hypot(p[0], q[0]) + 20 * std::hypot(p[1], q[1]) + 10 * std::hypot(p[2], q[2]);
    std::vector<int> order = {0, 1, 2};
    do {
      SCOPED_TRACE(::testing::Message() << "E " << r[1][0] << ", the other " << r[1][1] << ", the third " << r[0][2]
                                        << " and " << r[1][2] << ", order " << order[0] << order[1] << order[2]);
      PLXCloseRootContainer(f);
      SetUp();
      KROEdge* edges[3] = {e, EdgeThrough(10, 0, 30, 10, 20, 30), EdgeThrough(0, 20, 30, 10, 20, 30)};
      for (KROEdge* edge : edges) ASSERT_NE(edge, nullptr);
      KROFace* references[3] = {x10, x10, y20};
      std::vector<std::unique_ptr<KROChamferRibbon>> chamfers;
      KROPLXJournalList journal;
      {
        KROMultiRibbonFillet driver(b.body, b.body, &journal);
        for (int k : order) {
          chamfers.emplace_back(new KROChamferRibbon(r[0][k], edges[k], b.body, nullptr, KRODynd1d2,
                                                     KROBody::KROPropagationTangent, nullptr));
          ASSERT_TRUE(chamfers.back()->AddSpec(r[1][k], edges[k]));
          KROListPtrKROFace refs;
          refs.Append(references[k]);
          chamfers.back()->SetRefElements(refs);
          driver.AppendChamfer(chamfers.back().get(), nullptr);
        }
        ASSERT_NO_THROW(driver.Run(false));
        EXPECT_EQ(driver.GetGeneratedFaces().Size(), 3);
      }
      const std::vector<KROFace*> made = ExpectThreeChamfers(journal, volume, blend, expected);
      ASSERT_EQ(made.size(), 3u);
      // Each mitre's end is one vertex of B on the two chamfer faces it
      // bounds (the faces told apart by their areas).
      KROFace* faces[3] = {nullptr, nullptr, nullptr};
      for (size_t k = 0; k < 3; ++k)
        for (KROFace* face : made)
          if (std::fabs(Area(face) - planeAreas[6 + k]) < kAreaRelative * blend) faces[k] = face;
      for (KROFace* face : faces) ASSERT_NE(face, nullptr);
      ExpectOneVertexOnEvery(ends[0], {faces[0], faces[1]});
      ExpectOneVertexOnEvery(ends[1], {faces[between], faces[2]});
    } while (std::next_permutation(order.begin(), order.end()));
  }
}

INSTANTIATE_TEST_SUITE_P(Placements, Driver, ::testing::Bool());

}  // namespace


namespace {

// Three chamfers of one distance each at B's corner, a on E, b on the edge
// along y, c on the edge along x, in every order, in place and turned:
// with u = 10 - x, v = 20 - y, w = 30 - z they keep the box part where
// u + v >= a, u + w >= b and v + w >= c, convex (its volume and its faces'
// areas from its vertices), and their planes meet at M, u = (a + b - c) / 2,
// v = (a + c - b) / 2, w = (b + c - a) / 2. For (1, 2, 3), with I(p, q) =
// p q m - (p + q) m^2 / 2 + m^3 / 3, m = min(p, q), the overlap of two
// prisms cut off two edges, V = 6000 - (30 + 80 + 90) / 2 + I(1, 3)
// + I(2, 3) = 5906 (the overlap of the first two lies inside the third,
// since 1 + 2 = 3, and cancels with the triple one). Where a + b = c
// (or a permutation) M lies on a face of B, where two relimitation tracks
// cross: the mitre of those two chamfers shrinks to M (no
// self-relimitation ribbon starts there; the pieces at that crossing are
// read by the side each leaves on) and the two other mitres end there.
// One closed shell of 9 faces (B's six, all cut), M one vertex on the
// three chamfer faces. Where two distances differ by a few resolutions,
// (0.8, 0.87, 0.868) and (1.28, 1.2868, 1.215), a mitre leaves a face
// inside a track a few resolutions short of the track's end on the edge
// it runs to (u = 0.002 on y = 20, w = 0.0068 on y = 20): the cut there
// leaves a single piece, read alone.
TEST_P(Driver, ThreeChamfersOfUnequalDistancesAtACorner) {
  {
    auto overlap = [](double p, double q) {
      const double m = std::min(p, q);
      return p * q * m - (p + q) * m * m / 2 + m * m * m / 3;
    };
    const double closed = 6000 - (30 * 1 + 20 * 4 + 10 * 9) / 2.0 + overlap(1, 3) + overlap(2, 3);
    ASSERT_NEAR(closed, 5906.0, 1e-9);
    ASSERT_NEAR(ChamferedCornerVolume(3, {1, 2, 3}, {1, 2, 3}), closed, 1e-7);
  }
  const double rows[][3] = {{1, 2, 3}, {3, 2, 1}, {2, 3, 1}, {1, 1.5, 2}, {0.8, 0.87, 0.868}, {1.28, 1.2868, 1.215}};
  for (const auto& d : rows) {
    std::vector<double> planeAreas;
    const double volume = ChamferedCornerVolume(3, d, d, &planeAreas);
    std::vector<double> expected(planeAreas.begin() + 6, planeAreas.end());
    std::sort(expected.begin(), expected.end());
    const KROMathPoint meet(10 - (d[0] + d[1] - d[2]) / 2, 20 - (d[0] + d[2] - d[1]) / 2,
                            30 - (d[1] + d[2] - d[0]) / 2);
    std::vector<int> order = {0, 1, 2};
    do {
      SCOPED_TRACE(::testing::Message() << "distances " << d[0] << ", " << d[1] << ", " << d[2] << ", order "
                                        << order[0] << order[1] << order[2]);
      PLXCloseRootContainer(f);
      SetUp();
      KROEdge* edges[3] = {e, EdgeThrough(10, 0, 30, 10, 20, 30), EdgeThrough(0, 20, 30, 10, 20, 30)};
      for (KROEdge* edge : edges) ASSERT_NE(edge, nullptr);
      std::vector<std::unique_ptr<KROChamferRibbon>> chamfers;
      KROPLXJournalList journal;
      {
        KROMultiRibbonFillet driver(b.body, b.body, &journal);
        for (int k : order) {
          chamfers.emplace_back(new KROChamferRibbon(d[k], edges[k], b.body, nullptr, KRODynd1d2,
                                                     KROBody::KROPropagationTangent, nullptr));
          ASSERT_TRUE(chamfers.back()->AddSpec(d[k], edges[k]));
          driver.AppendChamfer(chamfers.back().get(), nullptr);
        }
        ASSERT_NO_THROW(driver.Run(false));
        EXPECT_EQ(driver.GetGeneratedFaces().Size(), 3);
      }
      const double blend = std::sqrt(2.0) * (30 * d[0] + 20 * d[1] + 10 * d[2]);
      const std::vector<KROFace*> made = ExpectThreeChamfers(journal, volume, blend, expected);
      ASSERT_EQ(made.size(), 3u);
      ExpectOneVertexOnEvery(meet, made);
    } while (std::next_permutation(order.begin(), order.end()));
  }
}

// Chamfers of distance 1 on every side edge of a pyramid with its apex 8
// above the centre of its base, one operator, in place and turned: each
// chamfer plane passes through the lines at distance 1 from its edge in the
// edge's two faces. Adjacent chamfers cross in a mitre from the point where
// their tracks cross on their common face. Over the square [0, 10]^2 the
// four planes meet at one point Q of the axis, where the four mitres end;
// the mitres of opposite chamfers (their tracks end together on the edge
// between them) lie in what the two others cut away but for Q, and go.
// Over the rectangle [0, 12] x [0, 10] the planes meet three by three at
// two points; over a regular pentagon of radius 5 the five meet at one
// point of the axis. One closed shell of the base's n faces and its n + 1
// sides, all cut, and the n chamfer faces; the solid is the pyramid cut by
// the n planes, convex: its volume and its faces' areas from its vertices;
// over the square Q is one vertex of all four chamfer faces.
TEST_P(Driver, ChamfersAtAPyramidsApex) {
  using V = KROMathVector;
  std::vector<V> pentagon;
  for (int k = 0; k < 5; ++k)
    pentagon.push_back(V(5 + 5 * std::cos(2 * KROPI * k / 5), 5 + 5 * std::sin(2 * KROPI * k / 5), 0));
  const struct {
    const char* name;
    std::vector<V> corners;  // counterclockwise seen from the apex
  } rows[] = {{"square", {V(0, 0, 0), V(10, 0, 0), V(10, 10, 0), V(0, 10, 0)}},
              {"oblong", {V(0, 0, 0), V(12, 0, 0), V(12, 10, 0), V(0, 10, 0)}},
              {"pentagon", pentagon}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<V>& corners = row.corners;
    const size_t n = corners.size();
    V centre(0, 0, 0);
    for (const V& c : corners) centre = centre + c / static_cast<double>(n);
    const V apex = centre + V(0, 0, 8), inner = centre + V(0, 0, 2);
    std::vector<HalfSpace> planes = {{V(0, 0, -1), 0}};
    auto keepingInner = [&](V normal, const V& on) {
      if (normal * inner > normal * on) normal = -normal;
      return HalfSpace{normal, normal * on};
    };
    for (size_t k = 0; k < n; ++k)
      planes.push_back(keepingInner((corners[(k + 1) % n] - corners[k]) ^ (apex - corners[k]), corners[k]));
    for (size_t k = 0; k < n; ++k) {
      // The lines at distance 1 from the edge in its two faces, towards
      // the neighbouring corners.
      const V edge = (apex - corners[k]) / (apex - corners[k]).Norm();
      V offsets[2];
      for (size_t side = 0; side < 2; ++side) {
        const V to = corners[(k + (side ? 1 : n - 1)) % n] - corners[k];
        offsets[side] = to - edge * (to * edge);
        offsets[side] = offsets[side] / offsets[side].Norm();
      }
      planes.push_back(keepingInner((offsets[1] - offsets[0]) ^ edge, corners[k] + offsets[0]));
    }
    std::vector<double> areas;
    const double volume = ConvexVolume(planes, &areas);
    std::vector<double> expected(areas.begin() + static_cast<std::ptrdiff_t>(n + 1), areas.end());
    ASSERT_EQ(expected.size(), n);
    for (double x : expected) ASSERT_GT(x, 0.0);
    std::sort(expected.begin(), expected.end());
    PLXCloseRootContainer(f);
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
    std::vector<KROMathPoint> points;
    std::vector<std::vector<int>> faces(1);
    for (size_t k = 0; k < n; ++k) {
      points.push_back(place.At(corners[k].GetX(), corners[k].GetY(), 0));
      faces[0].insert(faces[0].begin(), static_cast<int>(k));
      faces.push_back({static_cast<int>(k), static_cast<int>((k + 1) % n), static_cast<int>(n)});
    }
    points.push_back(place.At(apex.GetX(), apex.GetY(), apex.GetZ()));
    b = kro_test::BuildPolyhedron(f, points, faces, 0);
    std::vector<std::unique_ptr<KROChamferRibbon>> chamfers;
    KROPLXJournalList journal;
    {
      KROMultiRibbonFillet driver(b.body, b.body, &journal);
      for (const V& c : corners) {
        KROEdge* edge = EdgeThrough(c.GetX(), c.GetY(), 0, apex.GetX(), apex.GetY(), apex.GetZ());
        ASSERT_NE(edge, nullptr);
        chamfers.emplace_back(new KROChamferRibbon(1, edge, b.body, nullptr, KRODynd1d2,
                                                   KROBody::KROPropagationTangent, nullptr));
        ASSERT_TRUE(chamfers.back()->AddSpec(1, edge));
        driver.AppendChamfer(chamfers.back().get(), nullptr);
      }
      ASSERT_NO_THROW(driver.Run(false));
      EXPECT_EQ(driver.GetGeneratedFaces().Size(), static_cast<int>(n));
    }
    double blend = 0;
    for (double x : expected) blend += x;
    ExpectClosedSolid(static_cast<int>(2 * n + 1), volume, blend);
    ExpectJournalAccounts(journal, static_cast<int>(n), static_cast<int>(n + 1));
    const std::vector<KROFace*> made = Created(journal);
    ASSERT_EQ(made.size(), n);
    std::vector<double> got;
    for (KROFace* face : made) got.push_back(Area(face));
    std::sort(got.begin(), got.end());
    for (size_t k = 0; k < n; ++k) EXPECT_NEAR(got[k], expected[k], kAreaRelative * blend) << k;
    if (std::string(row.name) != "square") continue;
    // Q on the axis, on the first chamfer plane, and on the three others.
    const HalfSpace& first = planes[n + 1];
    const KROMathPoint q(5, 5, (first.c - 5 * first.n.GetX() - 5 * first.n.GetY()) / first.n.GetZ());
    for (size_t k = n + 2; k < planes.size(); ++k)
      ASSERT_NEAR(planes[k].n * V(q.GetX(), q.GetY(), q.GetZ()), planes[k].c, 1e-9);
    ExpectOneVertexOnEvery(q, made);
  }
}

}  // namespace

namespace {

// A chamfer (2, 2) of E and a fillet r = 2 of the edge along y meeting at
// B's corner (10, 20, 30), either given first, one operator: the plane
// u + v = 2 and the cylinder (u - 2)^2 + (w - 2)^2 = 4 cross in one mitre
// from (10, 18, 28) on x = 10 to (8, 20, 30) on the sharp edge. No
// self-relimitation ribbon starts at (10, 18, 28) (no start direction
// enters both skins there); the one from (8, 20, 30) reaches it, and the
// relimitation ribbons on x = 10 are cut there all the same. The prisms
// the chamfer (2 x 30) and the fillet ((1 - pi / 4) 4 x 20) take overlap
// where, with a = 2 - u and b = 2 - w, (a, b) lies in [0, 2]^2 outside the
// quarter disc a^2 + b^2 < 4 and v < a: the integral of a there,
// 4 - 8 / 3 = 4 / 3. One closed shell of 8 faces (x = 0 whole),
// V = 6000 - 60 - 80 (1 - pi / 4) + 4 / 3 = 5924.165186.
TEST_P(Driver, ChamferAndFilletMeetingAtACornerMitred) {
  const double volume = 6000 - 60 - 80 * (1 - KROPI / 4) + 4.0 / 3;
  ASSERT_NEAR(volume, 5924.165186, 1e-6);
  for (bool filletFirst : {false, true}) {
    SCOPED_TRACE(filletFirst ? "fillet first" : "chamfer first");
    PLXCloseRootContainer(f);
    SetUp();
    KROEdge* alongY = EdgeThrough(10, 0, 30, 10, 20, 30);
    ASSERT_NE(alongY, nullptr);
    KROChamferRibbon bevel(2.0, e, b.body, nullptr, KRODynd1d2, KROBody::KROPropagationTangent, nullptr);
    ASSERT_TRUE(bevel.AddSpec(2.0, e));
    KROPLXJournalList journal;
    {
      KROMultiRibbonFillet driver(b.body, b.body, &journal);
      if (filletFirst) driver.AppendEdgeFilletLazy(2.0, alongY, KROBody::KROPropagationTangent);
      driver.AppendChamfer(&bevel, nullptr);
      if (!filletFirst) driver.AppendEdgeFilletLazy(2.0, alongY, KROBody::KROPropagationTangent);
      ASSERT_NO_THROW(driver.Run(false));
      EXPECT_EQ(driver.GetGeneratedFaces().Size(), 2);
    }
    ExpectClosedSolid(8, volume, 60 * std::sqrt(2.0) + 20 * KROPI);
    ExpectJournalAccounts(journal, 2, 5);  // x = 0 stays whole
  }
}

}  // namespace
