// Fillets through the driver beside the single straight edge: variable
// radii round closed chains and on several edges, the rims of a half ball
// and of a drilled sphere, rims where a ball or a ring meets a plane (and
// those the invariant harness drew that are refused), blends cutting faces
// a frozen body shares, unequal radii at a box's corner. In place and
// turned 30 degrees about (1,2,3)/sqrt(14) and moved by (7,-4,2).
//
// Solids of revolution: where the blend's sections lie in the meridian
// half-planes (the ball's centre, both contacts and the rim's corner in
// one half-plane), what the fillet takes off is the region of the half-plane
// between the corner, the contacts and the ball's arc swept round the axis
// (Pappus: the region's first moment about the axis times the angle), and
// the blend face the ball's arc swept so. A region bounded by lines and
// circular arcs has its area moment in closed form from Green's theorem:
// the integral of rho dA is minus the boundary integral of rho^2 / 2 dx,
// run counter-clockwise in (x, rho).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FilletRimSolids.h"
#include "FilletTestChecks.h"
#include "../Ribbon/RibbonStrips.h"
#include "KROBlendParams.h"
#include "KROBodyChecker.h"
#include "KROBoolType.h"
#include "KROCrvParam.h"
#include "KROCurve.h"
#include "KROCylinder.h"
#include "KRODomain.h"
#include "KRODynFilletRibbon.h"
#include "KRODynMassPropertiesCreate.h"
#include "KRODynOperators.h"
#include "KRODynSolidCreate.h"
#include "KROEdge.h"
#include "KROEdgeFilletRibbon.h"
#include "KRODynTypes.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROLaw.h"
#include "KROMathConstants.h"
#include "KROMultiRibbonFillet.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPlane.h"
#include "KROPoint.h"
#include "KROPrimitiveFixtures.h"
#include "KROShell.h"
#include "KROSolidFixtures.h"
#include "KROSphere.h"
#include "KROLoop.h"
#include "KROPCurve.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROTopCheckJournal.h"
#include "KROTopSharpness.h"
#include "KROTopTools.h"
#include "KROTopologicalOperator.h"
#include "KROVariableFilletLaw.h"
#include "KROVertex.h"
#include "KROVolume.h"

namespace {

using fillet_test::Kind;
using ribbon_test::Placement;

using fillet_test::Integrate;
using fillet_test::BallPlaneRim;
using fillet_test::BuildBandedCylinder;
using fillet_test::Along;
using fillet_test::FilletAtCorner;
using fillet_test::FilletWhereABallMeetsAPlane;
using fillet_test::Meridian;
using fillet_test::MeridianRegion;
using fillet_test::RimSection;
using fillet_test::Segment;

constexpr double kResolution = 1.0e-3;
constexpr double kAreaRelative = 1.0e-4;

// A body's cells gathered as a fixture solid.
kro_test::Solid Gather(KROBody* body) {
  kro_test::Solid s;
  s.body = body;
  KROListPtrKROCell cells;
  body->GetAllCells(cells, -1);
  for (int32_t i = 1; i <= cells.Size(); ++i) {
    if (auto* v = dynamic_cast<KROVolume*>(cells[i])) s.volume = v;
    if (auto* e = dynamic_cast<KROEdge*>(cells[i])) s.edges.push_back(e);
    if (auto* f = dynamic_cast<KROFace*>(cells[i])) s.faces.push_back(f);
  }
  if (s.volume) s.shell = dynamic_cast<KROShell*>(s.volume->GetDomain(1));
  return s;
}

// The half ball x >= 0 of the sphere of radius R about the placement's
// origin, its poles on z: one sphere face (longitude 0 along -x, so that
// the face, longitudes pi/2 to 3 pi/2, holds no seam; its sides at the
// poles have no edge) and the disc on the plane x = 0 (parameters along y
// and z), bounded by the two half circles through the poles: E1 from the
// north pole to the south one through (0, -R, 0), E2 back through
// (0, R, 0). Vertices: the south pole, the north pole.
kro_test::Solid BuildHalfBall(KROGeoFactory* f, const Placement& place, double R) {
  kro_test::Solid s;
  kro_test::StartSolid(f, s);
  const KROMathPoint o = place.At(0, 0, 0);
  KROSphere* sphere = f->CreateSphere(KROMathAxis(o, KROMathDirection(place.ex * -1.0),
                                                  KROMathDirection(place.ey * -1.0), KROMathDirection(place.ez)),
                                      R, 0.0, 2 * KROPI, -KROPI / 2, KROPI / 2);
  KROPlane* disc = f->CreatePlane(o, place.ey, place.ez);
  for (int i = 0; i < 2; ++i) s.vertices.push_back(kro_test::NewVertex(f, s.body));
  for (int i = 0; i < 2; ++i) s.edges.push_back(s.body->CreateEdge());
  s.faces.push_back(s.body->CreateFace());
  s.faces.push_back(s.body->CreateFace());
  s.faces[0]->SetSurface(sphere, 1);
  s.faces[1]->SetSurface(disc, 1);
  const double quarter = KROPI * R / 2;
  KROPCurve* onSphere[2] = {
      f->CreatePLine(KROSurParam(quarter, quarter), KROSurParam(quarter, -quarter), sphere),
      f->CreatePLine(KROSurParam(3 * quarter, -quarter), KROSurParam(3 * quarter, quarter), sphere)};
  KROPCurve* onDisc[2] = {f->CreatePCircle(R, KROSurParam(0, 0), KROPI / 2, 3 * KROPI / 2, disc),
                          f->CreatePCircle(R, KROSurParam(0, 0), -KROPI / 2, KROPI / 2, disc)};
  const int from[2] = {1, 0}, to[2] = {0, 1};
  std::vector<kro_test::EdgeGeometry> geo;
  for (int e = 0; e < 2; ++e) {
    geo.push_back(kro_test::MakeEdgeGeometry(f, {onSphere[e], onDisc[e]}));
    kro_test::BindEdge(s.edges[e], geo[e], s.vertices[from[e]], s.vertices[to[e]]);
  }
  for (int fi = 0; fi < 2; ++fi) {
    KROLoop* loop = s.body->CreateLoop(1);
    s.faces[fi]->AddDomain(loop);
    for (int e : {1, 0}) {
      s.faces[fi]->AddBoundingCell(s.edges[e], 1, loop, nullptr);
      s.edges[e]->SetGeometryOnFace(s.faces[fi], 1, fi == 0 ? onSphere[e] : onDisc[e], geo[e].start, geo[e].end);
    }
    loop->Done();
  }
  s.volume->AddBoundingCell(s.faces[0], -1, s.shell, nullptr);
  s.volume->AddBoundingCell(s.faces[1], 1, s.shell, nullptr);
  s.body->Completed(0, "KROTestHalfBall");
  return s;
}

class Chains : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
    place = GetParam() ? ribbon_test::TurnedPlacement(KROMathVector(1, 2, 3) / std::sqrt(14.0), KROPI / 6,
                                                      KROMathVector(7, -4, 2))
                       : Placement();
  }
  void TearDown() override { PLXCloseRootContainer(f); }
  void Fresh() {
    PLXCloseRootContainer(f);
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
  }
  KROMathPoint Local(const KROMathPoint& p) const {
    const KROMathVector q = p - place.origin;
    return KROMathPoint(q * place.ex, q * place.ey, q * place.ez);
  }
  KROMathPoint Local(KROVertex* v) const { return Local(v->GetPoint()->GetMathPoint()); }
  // Through the dynamic fillet, the top rim (z = H in B's frame) of the
  // cylinder given, with radius points at the ends and middles of its two
  // arcs: a new body of the volume of the cylinder less removed, passing
  // the body checker, its journal the journal checker, the cylinder given
  // unchanged.
  void ExpectDynamicTopRimFillet(const kro_test::Solid& given, double R, double H, const double* radii,
                                 double removed, double blend) {
    static const double ratios[2] = {0, 0.5};
    std::vector<KROEdge*> givenRim;
    for (KROEdge* edge : given.edges) {
      KROVertex *v0 = nullptr, *v1 = nullptr;
      edge->GetVertices(&v0, &v1);
      if (std::fabs(Local(v0).GetZ() - H) < kResolution && std::fabs(Local(v1).GetZ() - H) < kResolution)
        givenRim.push_back(edge);
    }
    ASSERT_EQ(givenRim.size(), 2u);
    std::vector<std::unique_ptr<KRODynFilletRadius>> points;
    KROListPtrKRODynFilletRadius records;
    for (int k = 0; k < 4; ++k) {
      points.emplace_back(new KRODynFilletRadius(radii[k], givenRim[k / 2], &ratios[k % 2], nullptr));
      records.Append(points.back().get());
    }
    KROListPtrKROEdge edges;
    edges.Append(givenRim[0]);
    KRODynEdgeFilletRibbon record(edges, records, KROBody::KROPropagationTangent, KROListPtrKROEdge(), KRODynRolling);
    KROPLXJournalList dynJournal;
    std::unique_ptr<KRODynFillet> op(KRODynCreateFillet(f, given.body, &dynJournal));
    op->Append(&record);
    ASSERT_EQ(Kind([&] { op->Run(); }), std::make_pair(std::string(), -1));
    KROBody* result = op->GetResult();
    ASSERT_NE(result, nullptr);
    KROBodyChecker resultChecker(result);
    EXPECT_EQ(resultChecker.Run(), 0) << resultChecker.GetKey() << " " << resultChecker.GetMessage();
    KROTopCheckJournal journalChecker(&dynJournal, result, given.body, 0);
    EXPECT_EQ(Kind([&] { journalChecker.Check(); }), std::make_pair(std::string(), -1));
    EXPECT_NEAR(Volume(result), KROPI * R * R * H - removed, blend * kResolution / 10);
    EXPECT_NEAR(Volume(given.body), KROPI * R * R * H, 1e-6 * H);
  }
  KROMathAxis Axis(const KROMathPoint& o) const {
    return KROMathAxis(place.At(o.GetX(), o.GetY(), o.GetZ()), KROMathDirection(place.ex),
                       KROMathDirection(place.ey), KROMathDirection(place.ez));
  }
  // The edges of b whose vertices (and middle) pass the test in B's frame.
  std::vector<KROEdge*> EdgesWhere(const std::function<bool(const KROMathPoint&)>& on) const {
    std::vector<KROEdge*> found;
    for (KROEdge* edge : b.edges) {
      KROVertex *v0 = nullptr, *v1 = nullptr;
      edge->GetVertices(&v0, &v1);
      if (on(Local(v0)) && on(Local(v1))) found.push_back(edge);
    }
    return found;
  }
  KROEdge* EdgeThrough(const KROMathPoint& p0, const KROMathPoint& p1) const {
    for (KROEdge* edge : b.edges) {
      KROVertex *v0 = nullptr, *v1 = nullptr;
      edge->GetVertices(&v0, &v1);
      const KROMathPoint p = Local(v0), q = Local(v1);
      if (p.DistanceTo(p0) + q.DistanceTo(p1) < kResolution || p.DistanceTo(p1) + q.DistanceTo(p0) < kResolution)
        return edge;
    }
    return nullptr;
  }
  double Volume(KROBody* body) const {
    std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(body));
    return mp->GetVolume();
  }
  double Area(KROFace* face) const {
    std::unique_ptr<KRODynMassProperties2D> mp(KRODynCreateMassProperties2D(face));
    return mp->GetArea();
  }
  // b after the run: one closed shell enclosing `volume` within the blend's
  // area times a tenth of the resolution, passing the body checker; its
  // face count.
  int ExpectClosedSolid(double volume, double blendArea) const {
    EXPECT_EQ(b.body->GetNbDomains(), 1);
    EXPECT_TRUE(b.shell->IsClosed());
    EXPECT_NEAR(Volume(b.body), volume, blendArea * kResolution / 10);
    KROBodyChecker checker(b.body);
    EXPECT_EQ(checker.Run(), 0) << checker.GetKey() << " " << checker.GetMessage();
    KROListPtrKROCell cells;
    b.shell->GetAllCells(cells, 2);
    return cells.Size();
  }
  // The faces of b's shell the journal reports made (21) from b's faces,
  // and how many are cut faces of b (23); every other face is one of b's.
  std::vector<KROFace*> ExpectJournalAccounts(KROPLXJournalList& journal, int& cut) const {
    KROListPtrKROCell cells;
    b.shell->GetAllCells(cells, 2);
    std::vector<KROFace*> made;
    cut = 0;
    for (int32_t i = 1; i <= cells.Size(); ++i) {
      auto* face = static_cast<KROFace*>(cells[i]);
      if (std::find(b.faces.begin(), b.faces.end(), face) != b.faces.end()) continue;
      const int found = fillet_test::JournalOrigin(journal, face, b.faces);
      EXPECT_NE(found, 0) << "face " << i << " not accounted for";
      if (found == 21) made.push_back(face);
      cut += found == 23;
    }
    return made;
  }
  // The faces the journal reports made (at least one), each within `off`
  // of the torus of minor radius r about the circle `centre` (in the
  // meridian frame `meridianOf` reads a point of the model frame in), and
  // their areas summing to `area` within `relative` of it.
  void ExpectMadeFacesOnTheirTorus(KROPLXJournalList& journal,
                                   const std::function<Meridian(const KROMathPoint&)>& meridianOf,
                                   const Meridian& centre, double r, double off, double area, double relative) {
    int cut = 0;
    const std::vector<KROFace*> made = ExpectJournalAccounts(journal, cut);
    ASSERT_FALSE(made.empty());
    double sum = 0;
    for (KROFace* face : made) {
      sum += Area(face);
      EXPECT_LE(fillet_test::WorstOnSurface(
                    face,
                    [&](const KROMathPoint& l) {
                      const Meridian m = meridianOf(l);
                      return std::hypot(m.x - centre.x, m.rho - centre.rho) - r;
                    },
                    [this](const KROMathPoint& l) { return Local(l); }),
                off);
    }
    EXPECT_NEAR(sum, area, relative * area);
  }
  // The circle of radius `radius` at height `top` about the axis (a rim of
  // the gathered body) filleted by r along its tangent chain: refused with
  // `refused` (0 none), the journal empty and everything as it was, or a
  // closed solid of `volume` whose made faces lie on the torus of the
  // ball's centre circle `centre` with the blend's `area`.
  void RoundCircleAboutTheAxis(double top, double radius, double r, int refused, double volume, double area,
                               const Meridian& centre);
  // The body's cells, the factory's size, the volume and each face's area
  // (a face's geometry put back wrong shows in its area), and whether the
  // body passes the checker.
  struct Snapshot {
    KRODomain* domain;
    KROListPtrKROCell cells;
    int objects;
    double volume;
    std::vector<double> areas;
    bool checked;
  };
  std::vector<double> FaceAreas(const KROListPtrKROCell& cells) const {
    std::vector<double> areas;
    for (int32_t i = 1; i <= cells.Size(); ++i)
      if (cells[i]->GetDimension() == 2) areas.push_back(Area(static_cast<KROFace*>(cells[i])));
    return areas;
  }
  Snapshot Take() const {
    KROBodyChecker checker(b.body);
    Snapshot s{b.body->GetDomain(1), KROListPtrKROCell(), f->GetNbObjects(), Volume(b.body), {}, checker.Run() == 0};
    s.domain->GetAllCells(s.cells, -1);
    s.areas = FaceAreas(s.cells);
    return s;
  }
  // b: the sphere of radius Rs about the origin less the hole of radius a
  // along x.
  void DrillSphere(double Rs, double a) {
    const kro_test::Solid sphere = kro_test::BuildSphere(f, Axis(KROMathPoint(0, 0, 0)), Rs);
    const kro_test::Solid drill = kro_test::BuildCylinder(f, place.At(-12, 0, 0), place.At(12, 0, 0), a);
    std::unique_ptr<KRODynBoolean> op(KRODynCreateBoolean(f, KROBoolRemoval, sphere.body, drill.body, nullptr));
    op->Run();
    ASSERT_NE(op->GetResult(), nullptr);
    b = Gather(op->GetResult());
    ASSERT_NE(b.shell, nullptr);
  }
  void ExpectUnchanged(const Snapshot& s) const {
    EXPECT_EQ(f->GetNbObjects(), s.objects);
    ASSERT_EQ(b.body->GetNbDomains(), 1);
    EXPECT_EQ(b.body->GetDomain(1), s.domain);
    KROListPtrKROCell cells;
    s.domain->GetAllCells(cells, -1);
    ASSERT_EQ(cells.Size(), s.cells.Size());
    for (int32_t i = 1; i <= cells.Size(); ++i) EXPECT_EQ(cells[i], s.cells[i]) << i;
    EXPECT_NEAR(Volume(b.body), s.volume, 1e-9 * s.volume);
    const std::vector<double> areas = FaceAreas(cells);
    ASSERT_EQ(areas.size(), s.areas.size());
    for (size_t i = 0; i < areas.size(); ++i) EXPECT_NEAR(areas[i], s.areas[i], 1e-9 * s.areas[i]) << "face " << i;
    KROBodyChecker checker(b.body);
    EXPECT_EQ(checker.Run() == 0, s.checked) << checker.GetKey() << " " << checker.GetMessage();
  }

  // A frozen body after a run that changed a solid sharing its faces: its
  // cells as they were (`cells`, every dimension in order), its faces'
  // areas (in the order of s.faces) and its volume the closed forms given,
  // the body checker passed, still frozen, and no cutting mark left on its
  // faces.
  void ExpectFrozenAsBuilt(const kro_test::Solid& s, const KROListPtrKROCell& cells, const std::vector<double>& areas,
                           double volume) const {
    EXPECT_EQ(s.body->GetFreezeMode(), KROBodyFreezeOn);
    KROListPtrKROCell now;
    s.body->GetDomain(1)->GetAllCells(now, -1);
    ASSERT_EQ(now.Size(), cells.Size());
    for (int32_t i = 1; i <= now.Size(); ++i) EXPECT_EQ(now[i], cells[i]) << i;
    ASSERT_EQ(s.faces.size(), areas.size());
    KROTopologicalOperator marks(f, nullptr, s.body);
    for (size_t i = 0; i < areas.size(); ++i) {
      EXPECT_NEAR(Area(s.faces[i]), areas[i], 1e-9 * areas[i]) << "face " << i;
      EXPECT_EQ(marks.RetrieveCuttingStatus(s.faces[i]), 0) << "face " << i;
    }
    EXPECT_NEAR(Volume(s.body), volume, 1e-9 * volume);
    KROBodyChecker checker(s.body);
    EXPECT_EQ(checker.Run(), 0) << checker.GetKey() << " " << checker.GetMessage();
  }

  KROGeoFactory* f = nullptr;
  Placement place;
  kro_test::Solid b;
};

// A driver run on b: what it raised.
std::pair<std::string, int> RunDriver(KROBody* body, KROPLXJournalList& journal,
                                      const std::function<void(KROMultiRibbonFillet&)>& append) {
  KROMultiRibbonFillet driver(body, body, &journal);
  append(driver);
  return Kind([&] { driver.Run(false); });
}

void Chains::RoundCircleAboutTheAxis(double top, double radius, double r, int refused, double volume, double area,
                                     const Meridian& centre) {
  std::vector<KROEdge*> rim = EdgesWhere([&](const KROMathPoint& p) {
    return std::fabs(p.GetZ() - top) < kResolution && std::fabs(std::hypot(p.GetX(), p.GetY()) - radius) < kResolution;
  });
  ASSERT_FALSE(rim.empty());
  const Snapshot before = Take();
  KROPLXJournalList journal;
  const auto raised = RunDriver(b.body, journal, [&](KROMultiRibbonFillet& driver) {
    driver.AppendEdgeFilletLazy(r, rim[0], KROBody::KROPropagationTangent);
  });
  if (refused) {
    EXPECT_EQ(raised, std::make_pair(std::string("KROTopOpIntError"), refused));
    EXPECT_EQ(journal.Next(), nullptr);
    ExpectUnchanged(before);
    return;
  }
  EXPECT_EQ(raised, std::make_pair(std::string(), -1));
  if (raised.second != -1) return;
  ExpectClosedSolid(volume, area);
  EXPECT_NEAR(Volume(b.body), volume, 1e-9 * volume);
  ExpectMadeFacesOnTheirTorus(
      journal, [](const KROMathPoint& l) { return Meridian{l.GetZ(), std::hypot(l.GetX(), l.GetY())}; }, centre, r,
      kResolution / 10, area, kAreaRelative);
}

// The fillet of an edge between two faces at right angles whose end faces
// stand square to it, its radius linear in the arc length from r1 to r2
// over the length L: the section r^2 (1 - pi/4) integrated along the edge,
// and the blend face P(s, phi) = C(s) + r(s) u(phi), |P_s x P_phi| =
// r sqrt(1 + r'^2 (1 - sqrt(2) cos phi)^2) over |phi| <= pi/4.
struct SquareEdgeLaw {
  double L, r1, r2;
  double Removed() const { return (1 - KROPI / 4) * L * (r1 * r1 + r1 * r2 + r2 * r2) / 3; }
  double BlendArea() const {
    const double k = (r2 - r1) / L;
    const double root = Integrate(
        [&](double phi) {
          const double c = 1 - std::sqrt(2.0) * std::cos(phi);
          return std::sqrt(1 + k * k * c * c);
        },
        -KROPI / 4, KROPI / 4, 1e-12);
    return L * (r1 + r2) / 2 * root;
  }
};

// Variable fillets on two edges of B apart (E from 1 at z = 0 to 3 at
// z = 30, the edge x = 0, y = 0 from 2.5 to 0.5), given in either order:
// two operators, one closed shell of 8 faces (both blend faces, B's six
// cut), V = 6000 less each edge's closed form, each blend face's area, the
// journal accounting for every face.
TEST_P(Chains, VariableFilletsOnTwoEdgesApart) {
  const SquareEdgeLaw laws[2] = {{30, 1, 3}, {30, 2.5, 0.5}};
  const KROMathPoint ends[2][2] = {{{10, 20, 0}, {10, 20, 30}}, {{0, 0, 0}, {0, 0, 30}}};
  for (bool swapped : {false, true}) {
    SCOPED_TRACE(swapped ? "the edge x = 0, y = 0 first" : "E first");
    Fresh();
    b = kro_test::BuildCuboid(f, place.At(0, 0, 0), place.At(10, 0, 0), place.At(0, 20, 0), place.At(0, 0, 30), 0);
    std::vector<std::unique_ptr<KROFilletRadius>> radii;
    std::vector<std::unique_ptr<KROEdgeFilletRibbon>> requests;
    double ratios[2][2];
    for (int k = 0; k < 2; ++k) {
      KROEdge* edge = EdgeThrough(ends[k][0], ends[k][1]);
      ASSERT_NE(edge, nullptr);
      KROVertex *v0 = nullptr, *v1 = nullptr;
      edge->GetVertices(&v0, &v1);
      const bool along = Local(v0).DistanceTo(ends[k][0]) < kResolution;
      ratios[k][0] = along ? 0 : 1;
      ratios[k][1] = along ? 1 : 0;
      radii.emplace_back(new KROFilletRadius(laws[k].r1, edge, &ratios[k][0]));
      radii.emplace_back(new KROFilletRadius(laws[k].r2, edge, &ratios[k][1]));
      requests.emplace_back(new KROEdgeFilletRibbon(radii[2 * k].get(), b.body, nullptr,
                                                    KROBody::KROPropagationTangent, nullptr));
      ASSERT_TRUE(requests.back()->AddSpec(radii[2 * k + 1].get()));
      ASSERT_TRUE(requests.back()->IsVariable());
    }
    KROPLXJournalList journal;
    const auto raised = RunDriver(b.body, journal, [&](KROMultiRibbonFillet& driver) {
      for (int k : {swapped ? 1 : 0, swapped ? 0 : 1}) driver.AppendEdgeFillet(requests[k].get(), nullptr);
    });
    ASSERT_EQ(raised, std::make_pair(std::string(), -1));
    const double blend = laws[0].BlendArea() + laws[1].BlendArea();
    EXPECT_EQ(ExpectClosedSolid(6000 - laws[0].Removed() - laws[1].Removed(), blend), 8);
    int cut = 0;
    const std::vector<KROFace*> made = ExpectJournalAccounts(journal, cut);
    EXPECT_EQ(cut, 6);
    ASSERT_EQ(made.size(), 2u);
    // The face about E lies at x + y near 30, the other near 0.
    for (KROFace* face : made) {
      KROListPtrKROCell vertices;
      face->GetDomain(1)->GetAllCells(vertices, 0);
      ASSERT_GT(vertices.Size(), 0);
      const KROMathPoint p = Local(static_cast<KROVertex*>(vertices[1]));
      const SquareEdgeLaw& law = laws[p.GetX() + p.GetY() > 15 ? 0 : 1];
      EXPECT_NEAR(Area(face), law.BlendArea(), kAreaRelative * law.BlendArea());
    }
  }
}

// The section the fillet of radius r takes off a right-angled rim of the
// cylinder R, H (the square of side r at the corner less the quarter disc
// about (R - r, H - r)): its first moment about the axis.
double RimSectionMoment(double R, double H, double r) {
  MeridianRegion region;
  const Meridian centre{H - r, R - r};
  region.Line({H - r, R}, {H, R});
  region.Line({H, R}, {H, R - r});
  region.Arc(centre, r, 0, KROPI / 2, false);
  return std::fabs(region.moment);
}

// The volume a fillet takes off the rim of the cylinder R, H under a radius
// law whose sections are circles in the meridian half-planes (the planes
// normal to the rim), r read at the share t of the turn: the section's
// moment integrated round the rim by adaptive Simpson, its tolerance halved
// until two answers agree to 1e-10 of the volume.
double RemovedRoundRim(double R, double H, KROLaw* law) {
  auto moment = [&](double t) { return RimSectionMoment(R, H, law->Evaluate(t)); };
  double previous = 0, removed = 0;
  for (double tolerance = 1e-6; tolerance > 1e-14; tolerance /= 2) {
    previous = removed;
    removed = 2 * KROPI * Integrate(moment, 0, 1, tolerance);
    if (previous != 0 && std::fabs(removed - previous) <= 1e-10 * removed) return removed;
  }
  ADD_FAILURE() << "the quadrature did not settle: " << previous << " " << removed;
  return removed;
}

// How far a point (in the cylinder's frame) lies from the section of the
// fillet round the rim of the cylinder R, H at its angle: the circle of
// radius r about (R - r, H - r) in its meridian half-plane, r read at the
// share of the turn from the angle a0 where the law starts, in the sense of
// the law (+1 counter-clockwise about z).
double OffRimSection(const KROMathPoint& p, double R, double H, double a0, int sense, KROLaw* law) {
  double t = sense * (std::atan2(p.GetY(), p.GetX()) - a0) / (2 * KROPI);
  t -= std::floor(t);
  const double r = law->Evaluate(t);
  return std::hypot(std::hypot(p.GetX(), p.GetY()) - (R - r), p.GetZ() - (H - r)) - r;
}

// The area of a ring round the rim of the cylinder R whose sections are the
// quarter arcs of radius r about (R - r, H - r) in the meridian half-planes,
// r read from the law at the share theta / 2 pi of the turn (the scale of the
// volume's tolerance): P(theta, phi) at rho = R - r + r cos phi, z = H - r +
// r sin phi, its area element |P_theta x P_phi| integrated over the turn.
double RingArea(double R, KROLaw* law) {
  return Integrate(
      [&](double t) {
        double slope = 0;
        const double r = law->Evaluate(t, &slope), dr = slope / (2 * KROPI);
        return 2 * KROPI * Integrate(
                               [&](double phi) {
                                 const double rho = R - r + r * std::cos(phi);
                                 // In the frame (radial, tangential, axial).
                                 const KROMathVector dTheta(dr * (std::cos(phi) - 1), rho, dr * (std::sin(phi) - 1));
                                 const KROMathVector dPhi(-r * std::sin(phi), 0, r * std::cos(phi));
                                 return (dTheta ^ dPhi).Norm();
                               },
                               0, KROPI / 2, 1e-10);
      },
      0, 1, 1e-8);
}

// Radii at the ends and middles of a rim's two arcs: a constant law given by
// points, and a periodic one.
constexpr double kRimLaws[2][4] = {{2, 2, 2, 2}, {2.5, 2, 1.5, 2}};

// Variable laws round the rims of the cylinder R = 10, H = 20 whose lateral
// face closes on a seam (a closed tangent chain of two arcs, radius points
// at the ends and middles of both): the ring rolls on the spine's whole turn
// and closes on the seam. Its sections are circles in the planes normal to
// the rim (the meridian half-planes), of the law's radius at their share of
// the turn. The top rim all 2 (a constant law given by points): Pappus,
// 6231.659467, 183.046412; the top and bottom rims 2.5, 2, 1.5, 2 (a
// periodic law): the sections' moment integrated round the rim, the ring's
// area likewise. A closed shell passing the body checker, the journal
// accounting for every face, the other disc kept; the top rim through the
// dynamic fillet too.
TEST_P(Chains, VariableLawsRoundTheSeamedCylindersRims) {
  const double R = 10, H = 20;
  struct Row {
    const char* name;
    const double* radii;  // at ratios 0 and 0.5 of each arc
    double z;             // the rim's height
  };
  for (const Row& row : {Row{"constant 2 by radius points", kRimLaws[0], H}, Row{"periodic", kRimLaws[1], H},
                         Row{"periodic, the bottom rim", kRimLaws[1], 0}}) {
    SCOPED_TRACE(row.name);
    Fresh();
    b = kro_test::BuildSeamedCylinder(f, place.At(0, 0, 0), place.At(0, 0, H), R, 0);
    std::vector<KROEdge*> rim =
        EdgesWhere([&](const KROMathPoint& p) { return std::fabs(p.GetZ() - row.z) < kResolution; });
    ASSERT_EQ(rim.size(), 2u);
    const double ratios[2] = {0, 0.5};
    std::vector<std::unique_ptr<KROFilletRadius>> radii;
    for (int k = 0; k < 4; ++k) radii.emplace_back(new KROFilletRadius(row.radii[k], rim[k / 2], &ratios[k % 2]));
    KROEdgeFilletRibbon request(radii[0].get(), b.body, nullptr, KROBody::KROPropagationTangent, nullptr);
    for (int k = 1; k < 4; ++k) ASSERT_TRUE(request.AddSpec(radii[k].get()));
    ASSERT_TRUE(request.IsVariable());
    KROPLXJournalList journal;
    const auto raised =
        RunDriver(b.body, journal, [&](KROMultiRibbonFillet& driver) { driver.AppendEdgeFillet(&request, nullptr); });
    ASSERT_EQ(raised, std::make_pair(std::string(), -1));
    ASSERT_NE(request.GetLaw(), nullptr);
    KROLaw* law = request.GetLaw()->GetRadiusLaw();
    // The removed volume and the ring's area: the bottom rim's are the top
    // one's mirrored (the chain running either way round, the law the spline
    // through the same points at the same shares).
    const double removed = RemovedRoundRim(R, H, law), blend = RingArea(R, law);
    if (row.radii[0] == row.radii[1]) {
      EXPECT_NEAR(KROPI * R * R * H - removed, 6231.659467, 1e-6);
      EXPECT_NEAR(blend, 183.046412, 1e-6);
    }
    const int faces = ExpectClosedSolid(KROPI * R * R * H - removed, blend);
    int cut = 0;
    const std::vector<KROFace*> made = ExpectJournalAccounts(journal, cut);
    ASSERT_FALSE(made.empty());
    // The other disc stays as it was.
    EXPECT_EQ(faces, static_cast<int>(made.size()) + cut + 1);
    double area = 0;
    for (KROFace* face : made) area += Area(face);
    EXPECT_NEAR(area, blend, kAreaRelative * blend);
    // Through the dynamic fillet on another such cylinder (the top rim): a
    // new body of the same volume passing the body checker, its journal the
    // journal checker, the cylinder given unchanged.
    if (row.z != H) continue;
    ExpectDynamicTopRimFillet(kro_test::BuildSeamedCylinder(f, place.At(0, 0, 0), place.At(0, 0, H), R, 0), R, H,
                              row.radii, removed, blend);
  }
}

// Variable laws round the top rim of the cylinder R = 10, H = 20 whose
// lateral face is two halves: a closed chain of two clean edges (two arcs),
// the spine closing at the vertex between them, radius points at the ends
// and middles of both arcs. The ring rolls one step per half; the step on
// the second half is guided by the second arc (the guide moves onto the
// clean edge under the step's middle section), the step starts where the
// first one ends, and the ring closes at the joint where it started. All 2
// (a constant law given by points): Pappus, 6231.659467, the ring on the
// torus (8, 2) of area 183.046412; from 1 up to 3 and back (1, 2, 3, 2):
// the sections' moment and the ring's area integrated round the rim, every
// point of the ring on the circle of its angle's radius. A closed shell
// passing the body checker, two blend faces, the three cut faces and the
// other disc kept, the journal accounting for every face; through the
// dynamic fillet the new body's volume, the body and journal checkers, the
// cylinder given unchanged.
TEST_P(Chains, VariableLawsRoundARimOfTwoArcs) {
  const double R = 10, H = 20;
  // All 2; from 1 up to 3 and back; uneven, the radius still changing where
  // the arcs meet.
  const double rising[4] = {1, 2, 3, 2}, uneven[4] = {1, 2.5, 3, 1.5};
  for (const double* law : {kRimLaws[0], rising, uneven}) {
    SCOPED_TRACE(::testing::Message() << "radii " << law[0] << " " << law[1] << " " << law[2] << " " << law[3]);
    Fresh();
    b = kro_test::BuildCylinder(f, place.At(0, 0, 0), place.At(0, 0, H), R, 0);
    std::vector<KROEdge*> rim =
        EdgesWhere([&](const KROMathPoint& p) { return std::fabs(p.GetZ() - H) < kResolution; });
    ASSERT_EQ(rim.size(), 2u);
    const double ratios[2] = {0, 0.5};
    std::vector<std::unique_ptr<KROFilletRadius>> radii;
    for (int k = 0; k < 4; ++k) radii.emplace_back(new KROFilletRadius(law[k], rim[k / 2], &ratios[k % 2]));
    KROEdgeFilletRibbon request(radii[0].get(), b.body, nullptr, KROBody::KROPropagationTangent, nullptr);
    for (int k = 1; k < 4; ++k) ASSERT_TRUE(request.AddSpec(radii[k].get()));
    KROPLXJournalList journal;
    const auto raised =
        RunDriver(b.body, journal, [&](KROMultiRibbonFillet& driver) { driver.AppendEdgeFillet(&request, nullptr); });
    ASSERT_EQ(raised, std::make_pair(std::string(), -1));
    ASSERT_NE(request.GetLaw(), nullptr);
    KROLaw* radius = request.GetLaw()->GetRadiusLaw();
    EXPECT_NEAR(radius->Evaluate(0.5), law[2], 1e-9);
    const double removed = RemovedRoundRim(R, H, radius), blend = RingArea(R, radius);
    if (law == kRimLaws[0]) {
      EXPECT_NEAR(KROPI * R * R * H - removed, 6231.659467, 1e-6);
      EXPECT_NEAR(blend, 183.046412, 1e-6);
    }
    EXPECT_EQ(ExpectClosedSolid(KROPI * R * R * H - removed, blend), 6);
    int cut = 0;
    const std::vector<KROFace*> made = ExpectJournalAccounts(journal, cut);
    EXPECT_EQ(cut, 3);
    ASSERT_EQ(made.size(), 2u);
    // The law's start and sense round the rim: the chain's first vertex and
    // the way its first edge runs from it.
    long orientation = 1;
    KROCurve* spine = request.GetLaw()->GetOneCleanedCurve(1, orientation);
    const KROCrvParam s0 = request.GetLaw()->GetParamAtEdgeStart(0), s1 = request.GetLaw()->GetParamAtEdgeStart(1);
    const KROMathPoint p0 = Local(spine->EvalPoint(s0)), pm = Local(spine->EvalPoint(KROCrvParam::Interpolate(s0, s1, 0.5)));
    const double a0 = std::atan2(p0.GetY(), p0.GetX());
    const int sense = p0.GetX() * pm.GetY() - p0.GetY() * pm.GetX() > 0 ? 1 : -1;
    double area = 0;
    for (KROFace* face : made) {
      area += Area(face);
      const double off = fillet_test::WorstOnSurface(
          face, [&](const KROMathPoint& p) { return OffRimSection(p, R, H, a0, sense, radius); },
          [&](const KROMathPoint& p) { return Local(p); });
      EXPECT_LE(off, kResolution / 10);
    }
    EXPECT_NEAR(area, blend, kAreaRelative * blend);
    if (law != rising) continue;
    ExpectDynamicTopRimFillet(kro_test::BuildCylinder(f, place.At(0, 0, 0), place.At(0, 0, H), R, 0), R, H, law,
                              removed, blend);
  }
}

// A variable law round a closed chain refused, the body, the journal and the
// factory as they were: the four edges round B's top face, each with a
// linear law from its corner's radius to the next one's (1, 2, 3, 2,
// closing): variable fillets meeting others at a vertex, 52.
TEST_P(Chains, VariableLawsRoundClosedChainsRefused) {
  Fresh();
  b = kro_test::BuildCuboid(f, place.At(0, 0, 0), place.At(10, 0, 0), place.At(0, 20, 0), place.At(0, 0, 30), 0);
  const KROMathPoint corners[4] = {{0, 0, 30}, {10, 0, 30}, {10, 20, 30}, {0, 20, 30}};
  const double r[4] = {1, 2, 3, 2};
  std::vector<std::unique_ptr<KROFilletRadius>> radii;
  std::vector<std::unique_ptr<KROEdgeFilletRibbon>> requests;
  double ratios[8];
  for (int k = 0; k < 4; ++k) {
    const KROMathPoint &p0 = corners[k], &p1 = corners[(k + 1) % 4];
    KROEdge* edge = EdgeThrough(p0, p1);
    ASSERT_NE(edge, nullptr);
    KROVertex *v0 = nullptr, *v1 = nullptr;
    edge->GetVertices(&v0, &v1);
    const bool along = Local(v0).DistanceTo(p0) < kResolution;
    ratios[2 * k] = along ? 0 : 1;
    ratios[2 * k + 1] = along ? 1 : 0;
    radii.emplace_back(new KROFilletRadius(r[k], edge, &ratios[2 * k]));
    radii.emplace_back(new KROFilletRadius(r[(k + 1) % 4], edge, &ratios[2 * k + 1]));
    requests.emplace_back(
        new KROEdgeFilletRibbon(radii[2 * k].get(), b.body, nullptr, KROBody::KROPropagationTangent, nullptr));
    ASSERT_TRUE(requests.back()->AddSpec(radii[2 * k + 1].get()));
  }
  const Snapshot before = Take();
  KROPLXJournalList journal;
  const auto raised = RunDriver(b.body, journal, [&](KROMultiRibbonFillet& driver) {
    for (auto& q : requests) driver.AppendEdgeFillet(q.get(), nullptr);
  });
  EXPECT_EQ(raised, std::make_pair(std::string("KROTopOpInError"), 52));
  EXPECT_EQ(journal.Next(), nullptr);
  ExpectUnchanged(before);
}

// The half ball R = 10, x >= 0, its rim through both poles, r = 2. In the
// meridian plane of the x axis the ball about (2, sqrt(60)) touches the
// disc at (0, sqrt(60)) and the sphere at (2.5, 10 sqrt(60) / 8); the
// region between them and the corner (0, 10) swept round x is what the
// fillet takes (73.832594), the ball's arc swept the blend (208.910745, on
// the torus about x of major radius sqrt(60) in the plane x = 2, minor 2).
// The half ball of one sphere face and the disc: a closed shell passing the
// body checker, the poles gone (the blend runs through them), every vertex
// on a contact, the journal accounting for every face. The half ball the
// split makes (the sphere, poles on z, split by the plane x = 0) keeps the
// sphere's part in one face or in two, its halves about the equator (which
// of the sphere's faces its merge meets first follows where they lie in
// memory): on one face, the seam cut away, and on two with the seam kept
// (the ring crossing both halves of the seam), in place and turned, it
// holds (the volume, the blend's area, the checker, the journal). (Two
// faces with the seam cut away are not met here; where they are, they hold
// or are refused, 23, the half ball as it was.)
TEST_P(Chains, RimOfAHalfBall) {
  const double Rs = 10, r = 2, rho = std::sqrt((Rs - r) * (Rs - r) - r * r);
  const Meridian corner{0, Rs}, disc{0, rho}, centre{r, rho};
  const Meridian sphere{centre.x * Rs / (Rs - r), centre.rho * Rs / (Rs - r)};
  MeridianRegion region;
  region.Arc(centre, r, KROPI, std::atan2(sphere.rho - centre.rho, sphere.x - centre.x), true);
  region.Arc({0, 0}, Rs, std::atan2(sphere.rho, sphere.x), KROPI / 2, false);
  region.Line(corner, disc);
  const double removed = std::fabs(region.Volume()), blend = region.SideArea();
  EXPECT_NEAR(removed, 73.832594, 1e-6);
  EXPECT_NEAR(blend, 208.910745, 1e-6);
  EXPECT_NEAR(2000 * KROPI / 3 - removed, 2020.562509, 1e-6);
  {
    SCOPED_TRACE("one sphere face");
    b = BuildHalfBall(f, place, Rs);
    KROBodyChecker input(b.body);
    ASSERT_EQ(input.Run(), 0) << input.GetKey() << " " << input.GetMessage();
    ASSERT_NEAR(Volume(b.body), 2000 * KROPI / 3, 1e-6 * 2000);
    KROPLXJournalList journal;
    const auto raised = RunDriver(b.body, journal, [&](KROMultiRibbonFillet& driver) {
      driver.AppendEdgeFilletLazy(r, b.edges[0], KROBody::KROPropagationTangent);
    });
    ASSERT_EQ(raised, std::make_pair(std::string(), -1));
    const int faces = ExpectClosedSolid(2000 * KROPI / 3 - removed, blend);
    int cut = 0;
    const std::vector<KROFace*> made = ExpectJournalAccounts(journal, cut);
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(cut, 2);
    EXPECT_EQ(faces, static_cast<int>(made.size()) + cut);
    double area = 0;
    for (KROFace* face : made) {
      area += Area(face);
      // On the torus: 2 from the centre circle (x = 2, radius sqrt(60)
      // about x).
      EXPECT_LE(fillet_test::WorstOnSurface(
                    face,
                    [&](const KROMathPoint& p) {
                      const double d = std::hypot(p.GetY(), p.GetZ()) - rho;
                      return std::hypot(p.GetX() - r, d) - r;
                    },
                    [this](const KROMathPoint& p) { return Local(p); }),
                kResolution / 10);
    }
    EXPECT_NEAR(area, blend, kAreaRelative * blend);
    // The poles are gone; every vertex left lies on a contact (x = 0 at
    // sqrt(60) from the axis, or x = 2.5 on the sphere).
    KROListPtrKROCell vertices;
    b.shell->GetAllCells(vertices, 0);
    EXPECT_GT(vertices.Size(), 0);
    for (int32_t i = 1; i <= vertices.Size(); ++i) {
      const KROMathPoint p = Local(static_cast<KROVertex*>(vertices[i]));
      const bool onDisc =
          std::fabs(p.GetX()) < kResolution && std::fabs(std::hypot(p.GetY(), p.GetZ()) - rho) < kResolution;
      const bool onSphere = std::fabs(p.GetX() - sphere.x) < kResolution;
      EXPECT_TRUE(onDisc || onSphere) << p.GetX() << " " << p.GetY() << " " << p.GetZ();
    }
  }
  for (bool seamKept : {false, true}) {
    SCOPED_TRACE(seamKept ? "split, the seam in the half kept" : "split, the seam in the half cut away");
    Fresh();
    // Longitude 0 along x (the seam kept) or along -x.
    const double s = seamKept ? 1 : -1;
    const kro_test::Solid ball = kro_test::BuildSphere(
        f, KROMathAxis(place.At(0, 0, 0), KROMathDirection(place.ex * s), KROMathDirection(place.ey * s),
                       KROMathDirection(place.ez)),
        Rs);
    KROPlane* plane = f->CreatePlane(place.At(0, 0, 0), place.ex);
    std::unique_ptr<KRODynSplit> split(KRODynCreateSplit(f, ball.body, KRODynSplitDefault, nullptr));
    split->SetSplit(plane);
    split->Run();
    ASSERT_NE(split->GetResult(), nullptr);
    b = Gather(split->GetResult());
    ASSERT_NE(b.shell, nullptr);
    ASSERT_NEAR(Volume(b.body), 2000 * KROPI / 3, 1e-6 * 2000);
    ASSERT_TRUE(b.faces.size() == 2 || b.faces.size() == 3) << b.faces.size();
    std::vector<KROEdge*> rim = EdgesWhere([&](const KROMathPoint& p) { return std::fabs(p.GetX()) < kResolution; });
    ASSERT_FALSE(rim.empty());
    const Snapshot before = Take();
    KROPLXJournalList journal;
    const auto raised = RunDriver(b.body, journal, [&](KROMultiRibbonFillet& driver) {
      driver.AppendEdgeFilletLazy(r, rim[0], KROBody::KROPropagationTangent);
    });
    if (!seamKept && b.faces.size() == 3 && !raised.first.empty()) {
      EXPECT_EQ(raised, std::make_pair(std::string("KROTopOpIntError"), 23));
      EXPECT_EQ(journal.Next(), nullptr);
      ExpectUnchanged(before);
      continue;
    }
    ASSERT_EQ(raised, std::make_pair(std::string(), -1));
    ExpectClosedSolid(2000 * KROPI / 3 - removed, blend);
    int cut = 0;
    double area = 0;
    for (KROFace* face : ExpectJournalAccounts(journal, cut)) area += Area(face);
    EXPECT_NEAR(area, blend, kAreaRelative * blend);
  }
}

// The sphere R = 10 drilled along x by a hole of radius 4 (the sphere's
// poles on z kept, its seam crossing both rims), the rim at x = sqrt(84),
// r = 1: in the meridian plane of x the ball about (sqrt(56), 5) touches
// the hole at (sqrt(56), 4) and the sphere at (10/9)(sqrt(56), 5); the
// region swept is 19.025887, the ball's arc 62.628636 (on the torus about
// x of major radius 5 in the plane x = sqrt(56), minor 1). A closed shell
// passing the body checker, the other rim kept, the journal accounting for
// every face.
TEST_P(Chains, RimOfADrilledSphere) {
  const double Rs = 10, a = 4, r = 1, xr = std::sqrt(Rs * Rs - a * a);
  const Meridian centre{std::sqrt((Rs - r) * (Rs - r) - (a + r) * (a + r)), a + r};
  const Meridian corner{xr, a}, hole{centre.x, a};
  MeridianRegion region;
  region.Line(hole, corner);
  region.Arc({0, 0}, Rs, std::atan2(a, xr), std::atan2(centre.rho, centre.x), false);
  region.Arc(centre, r, std::atan2(centre.rho, centre.x), -KROPI / 2, true);
  const double removed = std::fabs(region.Volume()), blend = region.SideArea();
  EXPECT_NEAR(removed, 19.025887, 1e-6);
  EXPECT_NEAR(blend, 62.628636, 1e-6);
  const double ring = KROPI / 6 * std::pow(2 * xr, 3);
  EXPECT_NEAR(ring - removed, 3205.809408, 1e-6);
  ASSERT_NO_FATAL_FAILURE(DrillSphere(Rs, a));
  ASSERT_NEAR(Volume(b.body), ring, 1e-6 * ring);
  std::vector<KROEdge*> rim = EdgesWhere([&](const KROMathPoint& p) { return std::fabs(p.GetX() - xr) < kResolution; });
  ASSERT_FALSE(rim.empty());
  KROPLXJournalList journal;
  const auto raised = RunDriver(b.body, journal, [&](KROMultiRibbonFillet& driver) {
    driver.AppendEdgeFilletLazy(r, rim[0], KROBody::KROPropagationTangent);
  });
  ASSERT_EQ(raised, std::make_pair(std::string(), -1));
  const int faces = ExpectClosedSolid(ring - removed, blend);
  int cut = 0;
  const std::vector<KROFace*> made = ExpectJournalAccounts(journal, cut);
  ASSERT_FALSE(made.empty());
  EXPECT_EQ(faces, static_cast<int>(made.size()) + cut);
  double area = 0;
  for (KROFace* face : made) {
    area += Area(face);
    EXPECT_LE(fillet_test::WorstOnSurface(
                  face,
                  [&](const KROMathPoint& p) {
                    const double d = std::hypot(p.GetY(), p.GetZ()) - centre.rho;
                    return std::hypot(p.GetX() - centre.x, d) - r;
                  },
                  [this](const KROMathPoint& p) { return Local(p); }),
              kResolution / 10);
  }
  EXPECT_NEAR(area, blend, kAreaRelative * blend);
  // Every vertex left lies on the blend's contacts (x = sqrt(56) on the
  // hole, x = (10/9) sqrt(56) on the sphere), on the other rim or at a
  // pole.
  KROListPtrKROCell vertices;
  b.shell->GetAllCells(vertices, 0);
  for (int32_t i = 1; i <= vertices.Size(); ++i) {
    const KROMathPoint p = Local(static_cast<KROVertex*>(vertices[i]));
    const bool onHole = std::fabs(p.GetX() - centre.x) < kResolution;
    const bool onSphere = std::fabs(p.GetX() - centre.x * Rs / (Rs - r)) < kResolution;
    const bool otherRim = std::fabs(p.GetX() + xr) < kResolution;
    const bool pole = std::fabs(p.GetX()) < kResolution && std::fabs(std::fabs(p.GetZ()) - Rs) < kResolution;
    EXPECT_TRUE(onHole || onSphere || otherRim || pole) << p.GetX() << " " << p.GetY() << " " << p.GetZ();
  }
}

// A refusal after a fillet has been sewn rolls the run back whole: both
// rims of the drilled sphere (R = 10, hole of radius 4 along x) in one
// driver, r = 1 at x = sqrt(84) (which holds alone) and r = 6 at x =
// -sqrt(84), where no ball touches both the hole and the sphere (its centre
// would stand 10 from the axis and 4 from the centre): refused (28), the
// drilled sphere's cells, volume, each face's area and its checker, the
// journal and the factory as they were. The first fillet's sewing changes
// the loops of the faces the boolean cut, whose edges' pcurves edge curves
// of their uses hold.
TEST_P(Chains, RefusalAfterARimOfADrilledSphereLeavesItWhole) {
  const double Rs = 10, a = 4, xr = std::sqrt(Rs * Rs - a * a);
  ASSERT_NO_FATAL_FAILURE(DrillSphere(Rs, a));
  std::vector<KROEdge*> rims[2];
  for (int k = 0; k < 2; ++k) {
    const double at = k == 0 ? xr : -xr;
    rims[k] = EdgesWhere([&](const KROMathPoint& p) { return std::fabs(p.GetX() - at) < kResolution; });
    ASSERT_FALSE(rims[k].empty());
  }
  const Snapshot before = Take();
  ASSERT_TRUE(before.checked);
  KROPLXJournalList journal;
  const auto raised = RunDriver(b.body, journal, [&](KROMultiRibbonFillet& driver) {
    driver.AppendEdgeFilletLazy(1, rims[0][0], KROBody::KROPropagationTangent);
    driver.AppendEdgeFilletLazy(6, rims[1][0], KROBody::KROPropagationTangent);
  });
  EXPECT_EQ(raised, std::make_pair(std::string("KROTopOpIntError"), 28));
  EXPECT_EQ(journal.Next(), nullptr);
  ExpectUnchanged(before);
}

// Rims of solids of revolution about the placement's z between a plane and
// a cylinder or cone standing square on it: the ball of constant radius
// rolls round the axis and its blend is a torus, made exactly (the
// piece's parameter the arc length of the centres' circle). Convex rims
// (the material's corner, the region taken off) and concave ones (the
// empty corner, the region added): the cylinder R = 10, H = 20 (the
// primitive's two lateral halves, one lateral face closing on a seam, and
// a side split into two bands by smooth arcs 1 below the top, the ball
// touching below them when r > 1) at its top and bottom rims, r from
// 0.5 to 9 (the torus a spindle one for
// r > 5); the cone of base radius 10 and height 15 at its base; the
// frustum from 10 to 6 over 12 at both rims (obtuse at the top, acute at
// the bottom); the block [-15, 15]^2 x [0, 10] drilled through by the
// radius 4 (the hole's mouth, convex), drilled down to z = 4 (the floor's
// rim, concave) and with a boss of radius 4 up to z = 16 (its foot,
// concave), the hole and the boss also of radius 3, with balls from 1.5 to
// 3 times their radius (the boss then standing 2 above the ball's contact
// on its side); a cone against the block's top face, the corner oblique: a
// countersink (radius 8 at the top, half-angle 45 degrees, convex) and a
// conical boss (radius 14/3 at the top, concave). The volume is the solid's less (or plus) the section swept, to
// 1e-9 of it; each blend face lies on the torus of the ball's centre circle
// and its radius to 1e-9, their areas the arc swept to 1e-9; one closed
// shell passing the body checker, the journal accounting for every face.
// The rims on an inner loop of the block's top face (the hole's mouth, the
// boss's foot) hold the same way, alone and after a fillet of one of the
// block's vertical edges in the same run (both sections taken off or
// added). Each rim holds the same way as a face-face fillet between the
// rim's plane face and every curved face of the solid, either set given
// first (the ring closing round the rim whichever face its first step
// leaves from): the boss's foot and the blind hole's floor are a
// cylinder's rim against a plane other than its own cap (the floor bounds
// more than one volume: the ball's side is read in the sets' shell).
TEST_P(Chains, RimsOnTheirTorus) {
  enum Shape { kCylinder, kSeamed, kBanded, kCone, kFrustum, kThroughHole, kBlindHole, kBoss, kCountersink, kConeBoss };
  struct Row {
    const char* name;
    Shape shape;
    double r;
    Meridian corner, d1, d2;  // the rim's corner, the faces' directions from it
    double sign;              // -1 a convex rim (taken off), +1 a concave one (added)
    bool withCorner;          // run again after the block's edge x = y = 15, r = 2
  };
  const Row rows[] = {
      {"cylinder's top rim, r = 2", kCylinder, 2, {20, 10}, {0, -1}, {-1, 0}, -1, false},
      {"cylinder's top rim, r = 0.5", kCylinder, 0.5, {20, 10}, {0, -1}, {-1, 0}, -1, false},
      {"cylinder's top rim, r = 9", kCylinder, 9, {20, 10}, {0, -1}, {-1, 0}, -1, false},
      {"cylinder's bottom rim, r = 2", kCylinder, 2, {0, 10}, {0, -1}, {1, 0}, -1, false},
      {"seamed cylinder's top rim, r = 2", kSeamed, 2, {20, 10}, {0, -1}, {-1, 0}, -1, false},
      // The side split by smooth arcs at z = 19: with r = 2 the ball
      // touches the side below them, beyond the rim's band, which goes.
      {"banded cylinder's top rim, r = 2", kBanded, 2, {20, 10}, {0, -1}, {-1, 0}, -1, false},
      {"banded cylinder's top rim, r = 0.5", kBanded, 0.5, {20, 10}, {0, -1}, {-1, 0}, -1, false},
      {"banded cylinder's bottom rim, r = 2", kBanded, 2, {0, 10}, {0, -1}, {1, 0}, -1, false},
      {"cone's base rim, r = 2", kCone, 2, {0, 10}, {0, -1}, Along(15, -10), -1, false},
      {"frustum's top rim (obtuse), r = 2", kFrustum, 2, {12, 6}, {0, -1}, Along(-12, 4), -1, false},
      {"frustum's bottom rim (acute), r = 1.5", kFrustum, 1.5, {0, 10}, {0, -1}, Along(12, -4), -1, false},
      {"blind hole's floor, r = 1", kBlindHole, 1, {4, 4}, {0, -1}, {1, 0}, 1, false},
      // The rim an inner loop of the block's top face (the blend's supports
      // in the other order: the wall first, then the top).
      {"hole's mouth, r = 1.5", kThroughHole, 1.5, {10, 4}, {0, 1}, {-1, 0}, -1, true},
      {"hole's mouth, r = 0.5", kThroughHole, 0.5, {10, 4}, {0, 1}, {-1, 0}, -1, false},
      {"hole's mouth, r = 3", kThroughHole, 3, {10, 4}, {0, 1}, {-1, 0}, -1, false},
      {"boss's foot, r = 2", kBoss, 2, {10, 4}, {0, 1}, {1, 0}, 1, true},
      {"boss's foot, r = 0.5", kBoss, 0.5, {10, 4}, {0, 1}, {1, 0}, 1, false},
      {"boss's foot, r = 5", kBoss, 5, {10, 4}, {0, 1}, {1, 0}, 1, false},
      // Balls wider than the hole or the boss: the ring's steps run along
      // the wall's halves, each a part of one turn of the cylinder.
      {"hole's mouth, r = 6 (1.5 a)", kThroughHole, 6, {10, 4}, {0, 1}, {-1, 0}, -1, false},
      {"hole's mouth a = 3, r = 6 (2 a)", kThroughHole, 6, {10, 3}, {0, 1}, {-1, 0}, -1, false},
      {"hole's mouth a = 3, r = 9 (3 a)", kThroughHole, 9, {10, 3}, {0, 1}, {-1, 0}, -1, false},
      {"boss's foot, r = 6 (1.5 a)", kBoss, 6, {10, 4}, {0, 1}, {1, 0}, 1, false},
      {"boss's foot a = 3, r = 7.5 (2.5 a)", kBoss, 7.5, {10, 3}, {0, 1}, {1, 0}, 1, false},
      {"boss's foot a = 3, r = 9 (3 a)", kBoss, 9, {10, 3}, {0, 1}, {1, 0}, 1, false},
      // A cone against a plane other than its base, the corner oblique: a
      // countersink (obtuse, convex) and a conical boss (obtuse, concave).
      {"countersink's mouth, r = 2", kCountersink, 2, {10, 8}, {0, 1}, Along(-1, -1), -1, false},
      {"countersink's mouth, r = 0.5", kCountersink, 0.5, {10, 8}, {0, 1}, Along(-1, -1), -1, false},
      {"conical boss's foot, r = 2", kConeBoss, 2, {10, 14.0 / 3}, {0, 1}, Along(12, -8), 1, false},
  };
  enum Way { kEdge, kCornerFirst, kPlaneFirst, kCurvedFirst };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const Way way : {kEdge, kCornerFirst, kPlaneFirst, kCurvedFirst}) {
      const bool corner = way == kCornerFirst;
      if (corner && !row.withCorner) continue;
      SCOPED_TRACE(way == kEdge          ? "the rim edge alone"
                   : corner             ? "after the block's edge in the same run"
                   : way == kPlaneFirst ? "face-face, the plane's set first"
                                        : "face-face, the curved set first");
      Fresh();
      double full = 0;
      switch (row.shape) {
        case kCylinder:
        case kSeamed:
          b = row.shape == kSeamed ? kro_test::BuildSeamedCylinder(f, place.At(0, 0, 0), place.At(0, 0, 20), 10.0, 0)
                                   : kro_test::BuildCylinder(f, place.At(0, 0, 0), place.At(0, 0, 20), 10.0, 0);
          full = 2000 * KROPI;
          break;
        case kBanded:
          b = BuildBandedCylinder(f, place.At(0, 0, 0), place.At(0, 0, 20), 10.0, 19);
          full = 2000 * KROPI;
          break;
        case kCone:
          b = kro_test::BuildCone(f, place.At(0, 0, 0), place.At(0, 0, 15), 10.0, 0);
          full = 500 * KROPI;
          break;
        case kFrustum:
          b = kro_test::BuildCylinder(f, place.At(0, 0, 0), place.At(0, 0, 12), 10.0, 0, 6.0);
          full = 784 * KROPI;
          break;
        case kThroughHole:
        case kBlindHole:
        case kBoss: {
          const kro_test::Solid block = kro_test::BuildCuboid(f, place.At(-15, -15, 0), place.At(15, -15, 0),
                                                              place.At(-15, 15, 0), place.At(-15, -15, 10), 0);
          // The pin's radius is the rim's; the boss stands 6 above the
          // block, or 2 above the ball's contact on its side.
          const double a = row.corner.rho;
          const double bottom = row.shape == kThroughHole ? -1 : row.shape == kBlindHole ? 4 : 5;
          const double top = row.shape == kBoss ? std::max(16.0, 12 + row.r) : 11;
          const kro_test::Solid pin = kro_test::BuildCylinder(f, place.At(0, 0, bottom), place.At(0, 0, top), a, 0);
          std::unique_ptr<KRODynBoolean> op(KRODynCreateBoolean(f, row.shape == kBoss ? KROBoolUnion : KROBoolRemoval,
                                                                block.body, pin.body, nullptr));
          op->Run();
          ASSERT_NE(op->GetResult(), nullptr);
          b = Gather(op->GetResult());
          full = 9000 + KROPI * a * a *
                            (row.shape == kThroughHole ? -10 : row.shape == kBlindHole ? -6 : top - 10);
          break;
        }
        case kCountersink:
        case kConeBoss: {
          // The countersink: the cone of radius 12 at z = 14 down to its
          // apex at z = 2 (radius 8 at the top face, the cone of height 8
          // below it taken); the boss: radius 8 at z = 5 up to its apex at
          // z = 17 (radius 14/3 at the top face, the cone of height 7 above
          // it added).
          const kro_test::Solid block = kro_test::BuildCuboid(f, place.At(-15, -15, 0), place.At(15, -15, 0),
                                                              place.At(-15, 15, 0), place.At(-15, -15, 10), 0);
          const bool sink = row.shape == kCountersink;
          const kro_test::Solid cone = kro_test::BuildCone(f, place.At(0, 0, sink ? 14 : 5),
                                                           place.At(0, 0, sink ? 2 : 17), sink ? 12.0 : 8.0, 0);
          std::unique_ptr<KRODynBoolean> op(
              KRODynCreateBoolean(f, sink ? KROBoolRemoval : KROBoolUnion, block.body, cone.body, nullptr));
          op->Run();
          ASSERT_NE(op->GetResult(), nullptr);
          b = Gather(op->GetResult());
          const double rho = row.corner.rho, height = sink ? 8 : 7;
          full = 9000 + (sink ? -1 : 1) * KROPI * rho * rho * height / 3;
          break;
        }
      }
      ASSERT_NE(b.shell, nullptr);
      ASSERT_NEAR(Volume(b.body), full, 1e-9 * full);
      const RimSection section = FilletAtCorner(row.corner, row.d1, row.d2, row.r);
      const double volume = full + row.sign * section.volume;
      std::vector<KROEdge*> rim = EdgesWhere([&](const KROMathPoint& p) {
        return std::fabs(p.GetZ() - row.corner.x) < kResolution &&
               std::fabs(std::hypot(p.GetX(), p.GetY()) - row.corner.rho) < kResolution;
      });
      ASSERT_FALSE(rim.empty());
      if (corner) {
        // The block's edge x = y = 15 filleted first in the same run: its
        // section r^2 (1 - pi/4) along the block's height 10 taken off too.
        std::vector<KROEdge*> edge = EdgesWhere([](const KROMathPoint& p) {
          return std::fabs(p.GetX() - 15) < kResolution && std::fabs(p.GetY() - 15) < kResolution;
        });
        ASSERT_EQ(edge.size(), 1u);
        KROPLXJournalList journal;
        const auto raised = RunDriver(b.body, journal, [&](KROMultiRibbonFillet& driver) {
          driver.AppendEdgeFilletLazy(2.0, edge[0], KROBody::KROPropagationTangent);
          driver.AppendEdgeFilletLazy(row.r, rim[0], KROBody::KROPropagationTangent);
        });
        ASSERT_EQ(raised, std::make_pair(std::string(), -1));
        const double both = volume - 10 * 4 * (1 - KROPI / 4);
        ExpectClosedSolid(both, section.area);
        EXPECT_NEAR(Volume(b.body), both, 1e-9 * both);
        continue;
      }
      // The face-face sets: the plane face bounded by the rim, and every
      // curved face (the banded cylinder's ball touches the band below the
      // rim's).
      KROListPtrKROFace plane, curved;
      for (KROFace* face : b.faces) {
        if (!dynamic_cast<KROPlane*>(face->GetSurface())) {
          curved.Append(face);
          continue;
        }
        KROListPtrKROCell bounding;
        for (int32_t d = 1; d <= face->GetNbDomains(); ++d) face->GetDomain(d)->GetAllCells(bounding, 1);
        for (int32_t i = 1; i <= bounding.Size() && plane.Locate(face) == 0; ++i)
          if (std::find(rim.begin(), rim.end(), bounding[i]) != rim.end()) plane.Append(face);
      }
      ASSERT_EQ(plane.Size(), 1);
      KROPLXJournalList journal;
      const auto raised = RunDriver(b.body, journal, [&](KROMultiRibbonFillet& driver) {
        if (way == kEdge)
          driver.AppendEdgeFilletLazy(row.r, rim[0], KROBody::KROPropagationTangent);
        else
          driver.AppendFaceFaceFillet(row.r, b.body, way == kPlaneFirst ? plane : curved, b.body,
                                      way == kPlaneFirst ? curved : plane, nullptr, KROBody::KROPropagationTangent);
      });
      ASSERT_EQ(raised, std::make_pair(std::string(), -1));
      ExpectClosedSolid(volume, section.area);
      EXPECT_NEAR(Volume(b.body), volume, 1e-9 * volume);
      ExpectMadeFacesOnTheirTorus(journal, [](const KROMathPoint& l) { return Meridian{l.GetZ(), std::hypot(l.GetX(), l.GetY())}; }, section.centre, row.r, 1e-9,
                                  section.area, 1e-9);
    }
  }
}

// Face-face fillets between two curved sets about one axis: a cylinder
// against a sphere or a torus. In each meridian half-plane the cylinder is
// the line rho = a and the other surface a circle, so the ball rolls round
// the axis with its centre on a circle and the blend is the torus about it.
// The cylinder a = 3 standing on the ball R = 10 from its centre up to 15
// (their union: the rim concave, the region added); the ball drilled along
// its poles' axis by a = 4 from above down to z = -5 (the material's corner
// convex, the region taken off; with r = 2.5 a second ball fits below
// the equator, refused 28; with r = 3 the two meet on the equator, refused
// 23; both with everything as it was; drilled right through, the sets
// meet along two rims: Chains.OneRequestRoundingEveryRimItsSetsShare); the
// cylinder a = 8 from z = 2 up to 10
// standing through the torus (10, 4) (the rim where its side leaves the
// tube concave). The sets: the faces on the cylinder, the faces on the
// other surface (the plane discs in neither), either set first. The volume
// is the solid's plus or minus the region swept, to the blend's area times
// a tenth of the resolution; each blend face lies within a tenth of the
// resolution of its torus and the areas add up to the arc swept; one
// closed shell passing the body checker, the journal accounting for every
// face.
TEST_P(Chains, CurvedPairsOnTheirTorus) {
  enum Shape { kPinOnBall, kDrilledBall, kPinThroughRing };
  struct Row {
    const char* name;
    Shape shape;
    double r;
    int refused;  // the error number (0 none), the solid, the journal and the factory as they were
  };
  const Row rows[] = {
      {"a cylinder standing on a ball, r = 1", kPinOnBall, 1, 0},
      {"a cylinder standing on a ball, r = 2.5", kPinOnBall, 2.5, 0},
      {"a ball drilled along its poles, r = 1", kDrilledBall, 1, 0},
      {"a ball drilled along its poles, r = 2", kDrilledBall, 2, 0},
      // Between 59/28 and 3 a second ball fits below the equator, its
      // contact on the wall above z = -5: one request, two ribbons.
      {"a ball drilled along its poles, r = 2.5", kDrilledBall, 2.5, 28},
      // r = 3 is where the two balls meet: the centres' circle is where the
      // offset wall (rho = 7) only touches the offset sphere (|C| = 7), and
      // the contact is the equator, the edge between the sphere's faces.
      // The section there is a double root the section solver cannot
      // settle; a hair either way gives two balls or none.
      {"a ball drilled along its poles, r = 3", kDrilledBall, 3, 23},
      {"a cylinder standing through a ring, r = 1", kPinThroughRing, 1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const bool cylinderFirst : {true, false}) {
      SCOPED_TRACE(cylinderFirst ? "the cylinder's set first" : "the other set first");
      Fresh();
      const bool ring = row.shape == kPinThroughRing;
      const double R = ring ? 4 : 10, M = ring ? 10 : 0;
      const bool drilled = row.shape == kDrilledBall;
      const double a = row.shape == kPinOnBall ? 3 : drilled ? 4 : 8;
      const kro_test::Solid round = ring ? kro_test::BuildTorus(f, Axis(KROMathPoint(0, 0, 0)), M, R, 0)
                                         : kro_test::BuildSphere(f, Axis(KROMathPoint(0, 0, 0)), R, 0);
      const double from = row.shape == kPinOnBall ? 0 : drilled ? -5 : 2;
      const double to = row.shape == kPinOnBall ? 15 : drilled ? 12 : 10;
      const kro_test::Solid pin = kro_test::BuildCylinder(f, place.At(0, 0, from), place.At(0, 0, to), a, 0);
      std::unique_ptr<KRODynBoolean> op(KRODynCreateBoolean(
          f, drilled ? KROBoolRemoval : KROBoolUnion, round.body, pin.body, nullptr));
      op->Run();
      ASSERT_NE(op->GetResult(), nullptr);
      b = Gather(op->GetResult());
      ASSERT_NE(b.shell, nullptr);
      // The solid: the ball's part inside the cylinder above its centre is
      // 2 pi/3 (R^3 - (R^2 - a^2)^(3/2)); the ring's part inside the
      // cylinder the tube's disc below rho = a and above z = from swept
      // round (Pappus).
      double full = 0;
      if (ring) {
        const double s = std::sqrt(R * R - (M - a) * (M - a));
        const Meridian low{from, M - std::sqrt(R * R - from * from)};
        MeridianRegion inside;
        inside.Arc({0, M}, R, std::atan2(low.rho - M, low.x), std::atan2(a - M, s), false);
        inside.Line({s, a}, {from, a});
        inside.Line({from, a}, low);
        full = 2 * KROPI * KROPI * M * R * R + KROPI * a * a * (to - from) - inside.Volume();
      } else {
        const double inBall = 2 * KROPI / 3 * (R * R * R - std::pow(R * R - a * a, 1.5));
        full = 4 * KROPI / 3 * R * R * R +
               (row.shape == kPinOnBall ? KROPI * a * a * to - inBall : -inBall + KROPI * a * a * from);
      }
      ASSERT_NEAR(Volume(b.body), full, 1e-9 * full);
      const int e = drilled ? -1 : 1;
      const fillet_test::BallPlaneRim section =
          fillet_test::FilletWhereABallMeetsACylinder(a, Meridian{0, M}, R, row.r, 1, e, 1);
      const double volume = full + e * section.volume;
      KROListPtrKROFace onCylinder, onOther;
      for (KROFace* face : b.faces)
        if (!dynamic_cast<KROPlane*>(face->GetSurface()))
          (dynamic_cast<KROCylinder*>(face->GetSurface()) ? onCylinder : onOther).Append(face);
      ASSERT_GT(onCylinder.Size(), 0);
      ASSERT_GT(onOther.Size(), 0);
      const Snapshot before = Take();
      KROPLXJournalList journal;
      const auto raised = RunDriver(b.body, journal, [&](KROMultiRibbonFillet& driver) {
        driver.AppendFaceFaceFillet(row.r, b.body, cylinderFirst ? onCylinder : onOther, b.body,
                                    cylinderFirst ? onOther : onCylinder, nullptr, KROBody::KROPropagationTangent);
      });
      if (row.refused) {
        EXPECT_EQ(raised, std::make_pair(std::string("KROTopOpIntError"), row.refused));
        EXPECT_EQ(journal.Next(), nullptr);
        ExpectUnchanged(before);
        continue;
      }
      ASSERT_EQ(raised, std::make_pair(std::string(), -1));
      ExpectClosedSolid(volume, section.area);
      ExpectMadeFacesOnTheirTorus(
          journal, [](const KROMathPoint& l) { return Meridian{l.GetZ(), std::hypot(l.GetX(), l.GetY())}; },
          section.centre, row.r, kResolution / 10, section.area, kAreaRelative);
    }
  }
}

// One face-face request whose sets meet along two separate rims rounds
// both, each by its own closed ribbon: the ball R = 10 drilled right
// through along its poles' axis by a = 4 (the cylinder's faces against the
// sphere's; both rims convex, the same section mirrored; at r = 2.5 too,
// where a blind hole's single rim has a second ball below it), the block
// [-15, 15]^2 x [0, 10] drilled through by a = 4 (the wall against the top
// and bottom faces as one set), the cylinder R = 10, H = 20 (its side
// against both caps) and the frustum from 10 to 6 over 12 (its side
// against both caps: an acute and an obtuse rim, two different sections).
// Either set first. The volume is the solid's less both sections swept
// (Pappus; for the drilled ball at r = 1 the edge fillet's figures of one
// rim, 19.025887 off 3205.809408 + 19.025887 and 62.628636 of blend,
// twice), to the blend's area times a tenth of the resolution; each face
// made lies within a tenth of the resolution of the torus of one rim's
// centres' circle, and their areas add up to both arcs swept; one closed
// shell passing the body checker, the journal accounting for every face.
TEST_P(Chains, OneRequestRoundingEveryRimItsSetsShare) {
  enum Shape { kDrilledBall, kDrilledBlock, kCylinder, kFrustum };
  struct Row {
    const char* name;
    Shape shape;
    double r;
    double volume, area;  // the figures known for both rims (0 none)
  };
  const Row rows[] = {
      {"a ball drilled right through, r = 1", kDrilledBall, 1, 3205.809408 - 19.025887, 2 * 62.628636},
      {"a ball drilled right through, r = 2.5", kDrilledBall, 2.5, 0, 0},
      {"a block drilled through, r = 1.5", kDrilledBlock, 1.5, 0, 0},
      {"a block drilled through, r = 3", kDrilledBlock, 3, 0, 0},
      {"a cylinder's side against both caps, r = 2", kCylinder, 2, 0, 0},
      {"a frustum's side against both caps, r = 1.5", kFrustum, 1.5, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const bool curvedFirst : {true, false}) {
      SCOPED_TRACE(curvedFirst ? "the curved set first" : "the plane or sphere set first");
      Fresh();
      double full = 0;
      std::vector<RimSection> rims;
      switch (row.shape) {
        case kDrilledBall: {
          const double R = 10, a = 4;
          const kro_test::Solid ball = kro_test::BuildSphere(f, Axis(KROMathPoint(0, 0, 0)), R, 0);
          const kro_test::Solid pin = kro_test::BuildCylinder(f, place.At(0, 0, -12), place.At(0, 0, 12), a, 0);
          std::unique_ptr<KRODynBoolean> op(KRODynCreateBoolean(f, KROBoolRemoval, ball.body, pin.body, nullptr));
          op->Run();
          ASSERT_NE(op->GetResult(), nullptr);
          b = Gather(op->GetResult());
          full = 4 * KROPI / 3 * R * R * R - 4 * KROPI / 3 * (R * R * R - std::pow(R * R - a * a, 1.5));
          for (const int w : {1, -1}) {
            const fillet_test::BallPlaneRim rim =
                fillet_test::FilletWhereABallMeetsACylinder(a, Meridian{0, 0}, R, row.r, 1, -1, w);
            rims.push_back({rim.centre, rim.volume, rim.area});
          }
          break;
        }
        case kDrilledBlock: {
          const double a = 4;
          const kro_test::Solid block = kro_test::BuildCuboid(f, place.At(-15, -15, 0), place.At(15, -15, 0),
                                                              place.At(-15, 15, 0), place.At(-15, -15, 10), 0);
          const kro_test::Solid pin = kro_test::BuildCylinder(f, place.At(0, 0, -1), place.At(0, 0, 11), a, 0);
          std::unique_ptr<KRODynBoolean> op(KRODynCreateBoolean(f, KROBoolRemoval, block.body, pin.body, nullptr));
          op->Run();
          ASSERT_NE(op->GetResult(), nullptr);
          b = Gather(op->GetResult());
          full = 9000 - KROPI * a * a * 10;
          rims.push_back(FilletAtCorner({10, a}, {0, 1}, {-1, 0}, row.r));
          rims.push_back(FilletAtCorner({0, a}, {0, 1}, {1, 0}, row.r));
          break;
        }
        case kCylinder:
          b = kro_test::BuildCylinder(f, place.At(0, 0, 0), place.At(0, 0, 20), 10.0, 0);
          full = 2000 * KROPI;
          rims.push_back(FilletAtCorner({20, 10}, {0, -1}, {-1, 0}, row.r));
          rims.push_back(FilletAtCorner({0, 10}, {0, -1}, {1, 0}, row.r));
          break;
        case kFrustum:
          b = kro_test::BuildCylinder(f, place.At(0, 0, 0), place.At(0, 0, 12), 10.0, 0, 6.0);
          full = 784 * KROPI;
          rims.push_back(FilletAtCorner({12, 6}, {0, -1}, Along(-12, 4), row.r));
          rims.push_back(FilletAtCorner({0, 10}, {0, -1}, Along(12, -4), row.r));
          break;
      }
      ASSERT_NE(b.shell, nullptr);
      ASSERT_NEAR(Volume(b.body), full, 1e-9 * full);
      double volume = full, area = 0;
      for (const RimSection& rim : rims) {
        volume -= rim.volume;
        area += rim.area;
      }
      // The known figures are given to six places.
      constexpr double kSixPlaces = 1e-6;
      if (row.area > 0) {
        EXPECT_NEAR(volume, row.volume, kSixPlaces);
        EXPECT_NEAR(area, row.area, kSixPlaces);
      }
      // The sets: the faces on the cylinder or cone against the others.
      KROListPtrKROFace curved, other;
      for (KROFace* face : b.faces) {
        const bool side = row.shape == kDrilledBall ? dynamic_cast<KROCylinder*>(face->GetSurface()) != nullptr
                                                    : dynamic_cast<KROPlane*>(face->GetSurface()) == nullptr;
        (side ? curved : other).Append(face);
      }
      ASSERT_GT(curved.Size(), 0);
      ASSERT_GT(other.Size(), 1);
      KROPLXJournalList journal;
      const auto raised = RunDriver(b.body, journal, [&](KROMultiRibbonFillet& driver) {
        driver.AppendFaceFaceFillet(row.r, b.body, curvedFirst ? curved : other, b.body, curvedFirst ? other : curved,
                                    nullptr, KROBody::KROPropagationTangent);
      });
      ASSERT_EQ(raised, std::make_pair(std::string(), -1));
      ExpectClosedSolid(volume, area);
      int cut = 0;
      const std::vector<KROFace*> made = ExpectJournalAccounts(journal, cut);
      ASSERT_GE(made.size(), rims.size());
      double sum = 0;
      for (KROFace* face : made) {
        sum += Area(face);
        // Off the nearer rim's torus.
        EXPECT_LE(fillet_test::WorstOnSurface(
                      face,
                      [&](const KROMathPoint& l) {
                        const Meridian m{l.GetZ(), std::hypot(l.GetX(), l.GetY())};
                        double off = std::numeric_limits<double>::max();
                        for (const RimSection& rim : rims)
                          off = std::min(off, std::fabs(std::hypot(m.x - rim.centre.x, m.rho - rim.centre.rho) - row.r));
                        return off;
                      },
                      [this](const KROMathPoint& l) { return Local(l); }),
                  kResolution / 10);
      }
      EXPECT_NEAR(sum, area, kAreaRelative * area);
    }
  }
}

// The volume of the cap of height h of the ball of radius R.
double Cap(double R, double h) { return KROPI * h * h * (3 * R - h) / 3; }

// Rims where a ball meets a plane, through the driver, r small and larger:
// the ball R = 8 about (0, 0, 16) united with the block [-15, 15]^2 x
// [0, 20] (a cap standing out of the top face, the rim concave, its corner
// obtuse) and about (0, 0, 22) (more than half the ball standing out, the
// corner an undercut); the block less the ball about (0, 0, 24) (a
// dimple, the rim convex) and about (0, 0, 18) (a dimple deeper than half
// the ball); the ball R = 10 about the origin cut by the plane z = 4 (the
// larger part, z <= 4, and the smaller one: the box on the kept side
// intersected with the ball). The spheres' poles lie on z,
// the rims' axis: the blend is the exact torus. The same ball cut by the
// plane x = 4 (its poles off the rim's axis) keeps the approximated blend
// (its contact on the sphere runs along no parameter line). The volume is
// the solid's plus or minus the region swept (to 1e-9 of it on the torus,
// else to the blend's area times a tenth of the resolution), each blend face
// lies on the torus of the centres' circle (to 1e-9, else a tenth of the
// resolution) and their areas are the arc swept; one closed shell passing
// the body checker, the journal accounting for every face. The block's
// rims, and the cut ball's when the boolean takes the sphere first, give
// the sphere's face before the plane's: the ring's relimitation ribbon on
// the sphere then runs along border 1 and closes round the rim by
// rewinding over its steps past the first (see the README).
TEST_P(Chains, RimsWhereABallMeetsAPlane) {
  enum Shape { kBallOnBlock, kDimple, kLargerPart, kSmallerPart };
  struct Row {
    const char* name;
    Shape shape;
    double at;       // the sphere's centre (on the block) or the cutting plane along the rim's axis
    double r;
    bool polesOff;     // the cut ball's poles off the rim's axis: the plane x = at
    bool sphereFirst;  // the cut ball: the sphere the boolean's first body, the box its second
    bool refused;      // 23, the solid as it was (no row now)
  };
  const Row rows[] = {
      {"a cap standing out, r = 1", kBallOnBlock, 16, 1, false, false, false},
      {"a cap standing out, r = 3", kBallOnBlock, 16, 3, false, false, false},
      {"more than half a ball standing out, r = 1", kBallOnBlock, 22, 1, false, false, false},
      {"a dimple, r = 1", kDimple, 24, 1, false, false, false},
      {"a dimple, r = 3", kDimple, 24, 3, false, false, false},
      {"a dimple deeper than half the ball, r = 1", kDimple, 18, 1, false, false, false},
      {"the larger part, r = 1", kLargerPart, 4, 1, false, false, false},
      {"the larger part, r = 3", kLargerPart, 4, 3, false, false, false},
      {"the smaller part, r = 1", kSmallerPart, 4, 1, false, false, false},
      {"the smaller part, r = 2.5", kSmallerPart, 4, 2.5, false, false, false},
      {"the larger part, its poles off the axis, r = 2", kLargerPart, 4, 2, true, false, false},
      {"the smaller part, its poles off the axis, r = 1", kSmallerPart, 4, 1, true, false, false},
      // The same solids from the boolean of the sphere with the box: the
      // rim's faces come the other way round.
      {"the larger part, the sphere first, r = 1", kLargerPart, 4, 1, false, true, false},
      {"the smaller part, the sphere first, r = 1", kSmallerPart, 4, 1, false, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fresh();
    const bool block = row.shape == kBallOnBlock || row.shape == kDimple;
    // The rim's plane along its axis, the sphere's centre and radius, the
    // side of the plane the ball stands on, the sphere touched from outside
    // or inside, material added or taken off.
    const double p = block ? 20 : row.at, s = block ? row.at : 0, R = block ? 8 : 10;
    const int e = row.shape == kBallOnBlock || row.shape == kSmallerPart ? 1 : -1;
    const int q = block ? 1 : -1;
    const double sign = row.shape == kBallOnBlock ? 1 : -1;
    const kro_test::Solid sphere = kro_test::BuildSphere(f, Axis(KROMathPoint(0, 0, s)), R);
    kro_test::Solid other;
    if (block)
      other = kro_test::BuildCuboid(f, place.At(-15, -15, 0), place.At(15, -15, 0), place.At(-15, 15, 0),
                                    place.At(-15, -15, 20), 0);
    else {
      // The box on the kept side of the plane.
      const double lo = row.shape == kLargerPart ? -20 : p, hi = row.shape == kLargerPart ? p : 20;
      other = row.polesOff ? kro_test::BuildCuboid(f, place.At(lo, -20, -20), place.At(hi, -20, -20),
                                                   place.At(lo, 20, -20), place.At(lo, -20, 20), 0)
                           : kro_test::BuildCuboid(f, place.At(-20, -20, lo), place.At(20, -20, lo),
                                                   place.At(-20, 20, lo), place.At(-20, -20, hi), 0);
    }
    // The ball's caps above and below the plane.
    const double above = Cap(R, R + s - p), below = Cap(R, R - s + p);
    struct Boolean {
      KROBoolType type;
      bool sphereFirst;
      double full;
    };
    const Boolean run = row.shape == kBallOnBlock  ? Boolean{KROBoolUnion, false, 18000 + above}
                        : row.shape == kDimple     ? Boolean{KROBoolRemoval, false, 18000 - below}
                        : row.shape == kLargerPart ? Boolean{KROBoolIntersection, row.sphereFirst, below}
                                                   : Boolean{KROBoolIntersection, row.sphereFirst, above};
    std::unique_ptr<KRODynBoolean> op(KRODynCreateBoolean(f, run.type, run.sphereFirst ? sphere.body : other.body,
                                                          run.sphereFirst ? other.body : sphere.body, nullptr));
    op->Run();
    ASSERT_NE(op->GetResult(), nullptr);
    b = Gather(op->GetResult());
    ASSERT_NE(b.shell, nullptr);
    ASSERT_NEAR(Volume(b.body), run.full, 1e-9 * run.full);
    const BallPlaneRim section = FilletWhereABallMeetsAPlane(p, Meridian{s, 0}, R, row.r, e, q);
    // In the rim's meridian frame: along the axis, from it.
    auto meridian = [&](const KROMathPoint& l) {
      return row.polesOff ? Meridian{l.GetX(), std::hypot(l.GetY(), l.GetZ())}
                          : Meridian{l.GetZ(), std::hypot(l.GetX(), l.GetY())};
    };
    std::vector<KROEdge*> rim = EdgesWhere([&](const KROMathPoint& l) {
      const Meridian m = meridian(l);
      return std::fabs(m.x - p) < kResolution && std::fabs(m.rho - section.corner.rho) < kResolution;
    });
    ASSERT_FALSE(rim.empty());
    const Snapshot before = Take();
    KROPLXJournalList journal;
    const auto raised = RunDriver(b.body, journal, [&](KROMultiRibbonFillet& driver) {
      driver.AppendEdgeFilletLazy(row.r, rim[0], KROBody::KROPropagationTangent);
    });
    if (row.refused) {
      EXPECT_EQ(raised, std::make_pair(std::string("KROTopOpIntError"), 23));
      EXPECT_EQ(journal.Next(), nullptr);
      ExpectUnchanged(before);
      continue;
    }
    ASSERT_EQ(raised, std::make_pair(std::string(), -1));
    const double volume = run.full + sign * section.volume;
    ExpectClosedSolid(volume, section.area);
    if (!row.polesOff) EXPECT_NEAR(Volume(b.body), volume, 1e-9 * volume);
    ExpectMadeFacesOnTheirTorus(journal, meridian, section.centre, row.r, row.polesOff ? kResolution / 10 : 1e-9,
                                section.area, row.polesOff ? kAreaRelative : 1e-9);
  }
}

// Rims where a ring meets a plane off its middle plane, through the driver:
// the torus of major radius 10 and minor 3 about z, its middle circle at
// z = 21, united with the block [-15, 15]^2 x [0, 20] (a ring sitting in a
// slot, its two rims on the top face concave), taken out of it (a groove,
// the rims convex) or cut by the plane z = 22 or z = 20.5 (its part above,
// the ball inside the tube), the ball on the far rim from the axis or the
// near one. The volume is the solid's plus or minus the region swept to
// 1e-9 of it, each blend face lies on the torus of the centres' circle to
// 1e-9 and their areas are the arc swept to 1e-9; one closed shell passing
// the body checker, the journal accounting for every face, on the slot's,
// the groove's and the cut ring's rims alike, and where the ball touches
// the tube above its equator, beyond the rim's face across the smooth edge
// the tube's faces meet along (the slot's rims with r = 2, the ring cut at
// z = 20.5 with r = 1). With the ring's body frozen the solid shares with
// it the tube's faces the boolean left whole; where the blend cuts one of
// those, the solid's shell takes a face of its own in its place: the ring
// keeps its cells, its four faces of pi^2 R m each, its volume 2 pi^2 R
// m^2, the body checker and no cutting mark.
TEST_P(Chains, RimsWhereARingMeetsAPlane) {
  enum Kind { kSlot, kGroove, kCut, kCutLow };
  struct Row {
    const char* name;
    Kind kind;
    int w;  // the far rim (1) or the near one (-1)
    double r;
    int refused;  // what the driver raises (the solid as it was), 0 when it holds
    bool frozen;  // the ring's body frozen: the boolean's result shares the faces it leaves whole
  };
  const Row rows[] = {
      {"a ring in a slot, its far rim, r = 0.5", kSlot, 1, 0.5, 0, true},
      {"a ring in a slot, its near rim, r = 0.5", kSlot, -1, 0.5, 0, true},
      // The ball touches the tube above its equator, on the face beyond the
      // rim's face across their smooth edge: the first step is sought
      // there, and the rim's face goes whole.
      {"a ring in a slot, its far rim, r = 2", kSlot, 1, 2, 0, false},
      {"a ring in a slot, its near rim, r = 2", kSlot, -1, 2, 0, false},
      // The same with the ring frozen: the blend cuts the tube's upper
      // faces, which the slot shares with the frozen ring.
      {"a frozen ring in a slot, its far rim, r = 2", kSlot, 1, 2, 0, true},
      {"a frozen ring in a slot, its near rim, r = 2", kSlot, -1, 2, 0, true},
      {"a groove, its far rim, r = 1", kGroove, 1, 1, 0, true},
      {"a groove, its far rim, r = 2", kGroove, 1, 2, 0, true},
      {"a groove, its near rim, r = 0.5", kGroove, -1, 0.5, 0, true},
      {"a ring cut by a plane, its far rim, r = 0.5", kCut, 1, 0.5, 0, true},
      {"a ring cut by a plane, its far rim, r = 0.8", kCut, 1, 0.8, 0, true},
      {"a ring cut by a plane, its near rim, r = 0.5", kCut, -1, 0.5, 0, true},
      // Cut by z = 20.5, below the middle plane: the ball inside the tube
      // touches it above the equator, beyond the rim's face.
      {"a ring cut below its middle plane, its far rim, r = 1", kCutLow, 1, 1, 0, false},
      {"a ring cut below its middle plane, its near rim, r = 1", kCutLow, -1, 1, 0, false},
      {"a frozen ring cut below its middle plane, its far rim, r = 1", kCutLow, 1, 1, 0, true},
      {"a frozen ring cut below its middle plane, its near rim, r = 1", kCutLow, -1, 1, 0, true},
  };
  const double R = 3;
  const Meridian tube{21, 10};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fresh();
    const kro_test::Solid ring =
        kro_test::BuildTorus(f, Axis(KROMathPoint(0, 0, tube.x)), tube.rho, R, row.frozen ? 1 : 0);
    // The ring as built: its cells in order, of every dimension.
    KROListPtrKROCell ringCells;
    ring.body->GetDomain(1)->GetAllCells(ringCells, -1);
    const bool cutRing = row.kind == kCut || row.kind == kCutLow;
    // The plane, the side of it the ball stands on, the ball outside the
    // tube or inside it, material added or taken off.
    const double p = row.kind == kCut ? 22 : row.kind == kCutLow ? 20.5 : 20;
    const int e = row.kind == kGroove ? -1 : 1, q = cutRing ? -1 : 1, sign = row.kind == kSlot ? 1 : -1;
    const kro_test::Solid block =
        cutRing ? kro_test::BuildCuboid(f, place.At(-15, -15, p), place.At(15, -15, p), place.At(-15, 15, p),
                                    place.At(-15, -15, 30), 0)
            : kro_test::BuildCuboid(f, place.At(-15, -15, 0), place.At(15, -15, 0), place.At(-15, 15, 0),
                                    place.At(-15, -15, p), 0);
    // The tube's segments above and below the plane swept round the axis.
    const double above = 2 * KROPI * tube.rho * Segment(R, R + tube.x - p);
    const double below = 2 * KROPI * tube.rho * Segment(R, R - tube.x + p);
    const double full = row.kind == kSlot ? 18000 + above : row.kind == kGroove ? 18000 - below : above;
    const KROBoolType type = row.kind == kSlot ? KROBoolUnion : row.kind == kGroove ? KROBoolRemoval : KROBoolIntersection;
    std::unique_ptr<KRODynBoolean> op(KRODynCreateBoolean(f, type, block.body, ring.body, nullptr));
    op->Run();
    ASSERT_NE(op->GetResult(), nullptr);
    b = Gather(op->GetResult());
    ASSERT_NE(b.shell, nullptr);
    ASSERT_NEAR(Volume(b.body), full, 1e-9 * full);
    const BallPlaneRim section = FilletWhereABallMeetsAPlane(p, tube, R, row.r, e, q, row.w);
    std::vector<KROEdge*> rim = EdgesWhere([&](const KROMathPoint& l) {
      return std::fabs(l.GetZ() - p) < kResolution &&
             std::fabs(std::hypot(l.GetX(), l.GetY()) - section.corner.rho) < kResolution;
    });
    ASSERT_FALSE(rim.empty());
    const Snapshot before = Take();
    KROPLXJournalList journal;
    const auto raised = RunDriver(b.body, journal, [&](KROMultiRibbonFillet& driver) {
      driver.AppendEdgeFilletLazy(row.r, rim[0], KROBody::KROPropagationTangent);
    });
    if (row.refused) {
      EXPECT_EQ(raised, std::make_pair(std::string("KROTopOpIntError"), row.refused));
      EXPECT_EQ(journal.Next(), nullptr);
      ExpectUnchanged(before);
      continue;
    }
    ASSERT_EQ(raised, std::make_pair(std::string(), -1));
    const double volume = full + sign * section.volume;
    ExpectClosedSolid(volume, section.area);
    EXPECT_NEAR(Volume(b.body), volume, 1e-9 * volume);
    ExpectMadeFacesOnTheirTorus(journal, [](const KROMathPoint& l) { return Meridian{l.GetZ(), std::hypot(l.GetX(), l.GetY())}; }, section.centre, row.r, 1e-9,
                                section.area, 1e-9);
    if (row.frozen)
      ExpectFrozenAsBuilt(ring, ringCells, std::vector<double>(4, KROPI * KROPI * tube.rho * R),
                          2 * KROPI * KROPI * tube.rho * R * R);
  }
}

// Rings in a slot drawn by the invariant harness (its rim rows), each in the
// turned frame it was drawn in: the torus of major radius M and minor m
// about the axis through `centre` along w, its middle circle d above the top
// face of the block [-L, L]^2 x [0, 10] (L = M + m + r + 3) of the frame
// (centre - (10 + d) w; u, v, w; its corners as drawn), united with it;
// the fillet of radius r on the far rim or the near one. In these frames
// the union once gave the tube's face that the rim bounds a loop whose
// pcurve along the rim lay a whole period of u away from its neighbours,
// and the run was refused (23); each row now takes the closed form (one
// closed shell, the body checker, the blend on its torus).
TEST_P(Chains, RingsInASlotTurnedAtRandomHold) {
  // The cases carry their own frames.
  if (GetParam()) return;
  struct Row {
    const char* name;
    KROMathPoint centre;
    KROMathVector u, v, w;
    KROMathPoint corners[4];  // the block's corner at (-L, -L, 0) and its ends of the three sides from it
    double M, m, d, r;
    int side;
  };
  const Row rows[] = {
      {"seed 16, the near rim",
       {-11.885027288987143, -25.146074361199929, 15.893705376108628},
       {-0.37332047484107544, 0.076642513537392765, -0.92453109638513764},
       {0.70047853593532949, -0.63011720106916547, -0.33508526319529236},
       {-0.60824472357623571, -0.77270837839085948, 0.18154921703559368},
       {{-10.216627887864956, -8.5548578269268258, 32.747633721775429},
        {-21.366393374809419, -6.2658163468534891, 5.1351516727524418},
        {10.704194651112999, -27.374235532373831, 22.739819110618459},
        {-16.299075123627311, -16.281941610835421, 34.563125892131367}},
       9.3633517457607987,
       1.5000255067525745,
       0.77514966115029982,
       1.0698587181241581,
       -1},
      {"seed 22, the far rim",
       {16.469548770899319, 8.3152965550187492, -13.077925377593857},
       {0.20570724672093157, -0.27936550563267787, -0.93789095470054096},
       {0.86076085853528062, 0.50761983849830539, 0.037587816863460966},
       {0.46559131549042071, -0.81503190969774464, 0.34488797183193687},
       {{-4.6784541020406731, 14.02649581920797, -3.4842306514170454},
        {1.4695796899784899, 5.677015689884672, -31.515257144861945},
        {21.047362219353168, 29.197881224121513, -2.3608323660941628},
        {-0.022540947136466372, 5.8761767222305235, -0.035350933097676673}},
       8.5503187088210328,
       1.88752550874253,
       1.1923862040779525,
       1.5058048031239868,
       1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fresh();
    // The block's corners as drawn (the run turns on their last digits).
    const double p = 10, L = row.M + row.m + row.r + 3;
    const KROMathPoint o = row.corners[0] + (row.u + row.v) * L;
    const kro_test::Solid ring =
        kro_test::BuildTorus(f, KROMathAxis(row.centre, KROMathDirection(row.u), KROMathDirection(row.v),
                                            KROMathDirection(row.w)),
                             row.M, row.m, 0);
    const kro_test::Solid block =
        kro_test::BuildCuboid(f, row.corners[0], row.corners[1], row.corners[2], row.corners[3], 0);
    std::unique_ptr<KRODynBoolean> op(KRODynCreateBoolean(f, KROBoolUnion, block.body, ring.body, nullptr));
    op->Run();
    ASSERT_NE(op->GetResult(), nullptr);
    b = Gather(op->GetResult());
    ASSERT_NE(b.shell, nullptr);
    const double full = 4 * L * L * p + 2 * KROPI * row.M * Segment(row.m, row.m + row.d);
    ASSERT_NEAR(Volume(b.body), full, 1e-9 * full);
    const BallPlaneRim section =
        FilletWhereABallMeetsAPlane(p, Meridian{p + row.d, row.M}, row.m, row.r, 1, 1, row.side);
    KROEdge* rim = nullptr;
    for (KROEdge* edge : b.edges) {
      KROVertex *v0 = nullptr, *v1 = nullptr;
      edge->GetVertices(&v0, &v1);
      bool on = true;
      for (KROVertex* x : {v0, v1}) {
        const KROMathVector q = x->GetPoint()->GetMathPoint() - o;
        const double z = q * row.w;
        on = on && std::fabs(z - p) < 1e-6 && std::fabs((q - row.w * z).Norm() - section.corner.rho) < 1e-6;
      }
      if (on) rim = edge;
    }
    ASSERT_NE(rim, nullptr);
    KROPLXJournalList journal;
    const auto raised = RunDriver(b.body, journal, [&](KROMultiRibbonFillet& driver) {
      driver.AppendEdgeFilletLazy(row.r, rim, KROBody::KROPropagationTangent);
    });
    ASSERT_EQ(raised, std::make_pair(std::string(), -1));
    const double volume = full + section.volume;
    ExpectClosedSolid(volume, section.area);
    EXPECT_NEAR(Volume(b.body), volume, 1e-9 * volume);
    ExpectMadeFacesOnTheirTorus(
        journal,
        [&](const KROMathPoint& l) {
          // l is read in the fixture's frame, here the model's own.
          const KROMathVector q = l - o;
          const double z = q * row.w;
          return Meridian{z, (q - row.w * z).Norm()};
        },
        section.centre, row.r, 1e-9, section.area, 1e-9);
  }
}

// Banded cylinders drawn by the invariant harness (`RimOfABandedCylinder`)
// in the frames they were drawn in (turned at random, or with the axis
// along z): the cylinder of radius R from b to t whose side is split into
// two bands by smooth arcs at zs from the bottom, its bottom rim filleted
// by r > zs (the ball touches the upper band, beyond the arcs). The rim's
// sections cross the side's seam, where the solver was handed a start
// point at the period's end of a face whose limits start at 0 and refused
// the run (23). Each row: one closed shell passing the body checker, V =
// pi R^2 H - 2 pi (R - c) r^2 (1 - pi/4), c = r (5/6 - pi/4) / (1 - pi/4)
// (Pappus), and the faces made on the torus of the ball centres' circle
// (z = r, rho = R - r), their areas adding up to the quarter arc swept,
// pi^2 r (R - r) + 2 pi r^2.
TEST_P(Chains, BandedCylinderBottomRimsHold) {
  // The cases carry their own frames.
  if (GetParam()) return;
  struct Row {
    const char* name;
    KROMathPoint bottom, top;
    double R, zs, r;
  };
  const Row rows[] = {
      {"seed 63",
       {1.9458427156775535, -8.0510595303955412, -0.80066394856034862},
       {1.3894985315327903, -1.5478120026569027, -1.1241983144643117},
       9.4704103246881921,
       0.32722695145820763,
       1.1473187319052447},
      {"seed 74",
       {-8.4434164072640439, -19.47749715508499, -1.4818466229595231},
       {-12.817196772110483, 2.5461367824088761, 6.3287887687527613},
       17.476725302305606,
       1.1516107689178783,
       1.7902224415957007},
      {"seed 84",
       {12.405019469520937, 15.671015385824312, 10.018430565595015},
       {-1.2268746264424948, 23.615893764691663, 10.626586800466519},
       15.100649763919755,
       1.8178317943164084,
       3.3806516024274291},
      {"seed 147",
       {-10.383942884109004, 16.461312553052274, -3.62979945572528},
       {-2.174674062235562, 9.50318463382877, -11.597376944594648},
       14.059670071350352,
       0.61930274019485076,
       0.75088231420357743},
      {"axis along z, seed 41",
       {-17.256764334989075, 3.9355344195238864, -15.68434018883047},
       {-17.256764334989075, 3.9355344195238864, -7.6409350102663094},
       16.984943361018914,
       0.52879027471938089,
       1.8017172521585811},
      {"axis along z, seed 54",
       {9.4181586887071873, -7.7410107458949753, -1.644994359893694},
       {9.4181586887071873, -7.7410107458949753, 8.4304845864740514},
       15.512247821554931,
       0.80453161587092947,
       3.4204883331545659},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fresh();
    b = BuildBandedCylinder(f, row.bottom, row.top, row.R, row.zs);
    const KROMathVector w = (row.top - row.bottom) / (row.top - row.bottom).Norm();
    auto meridian = [&](const KROMathPoint& l) {
      const KROMathVector q = l - row.bottom;
      const double z = q * w;
      return Meridian{z, (q - w * z).Norm()};
    };
    KROEdge* rim = nullptr;
    for (KROEdge* edge : b.edges) {
      KROVertex *v0 = nullptr, *v1 = nullptr;
      edge->GetVertices(&v0, &v1);
      bool on = true;
      for (KROVertex* x : {v0, v1}) {
        const Meridian m = meridian(x->GetPoint()->GetMathPoint());
        on = on && std::fabs(m.x) < 1e-6 && std::fabs(m.rho - row.R) < 1e-6;
      }
      if (on) rim = edge;
    }
    ASSERT_NE(rim, nullptr);
    KROPLXJournalList journal;
    const auto raised = RunDriver(b.body, journal, [&](KROMultiRibbonFillet& driver) {
      driver.AppendEdgeFilletLazy(row.r, rim, KROBody::KROPropagationTangent);
    });
    EXPECT_EQ(raised.second, -1) << raised.first;
    if (raised.second != -1) continue;
    const double H = (row.top - row.bottom).Norm(), c = row.r * (5.0 / 6 - KROPI / 4) / (1 - KROPI / 4);
    const double volume = KROPI * row.R * row.R * H - 2 * KROPI * (row.R - c) * row.r * row.r * (1 - KROPI / 4);
    const double area = KROPI * KROPI * row.r * (row.R - row.r) + 2 * KROPI * row.r * row.r;
    ExpectClosedSolid(volume, area);
    EXPECT_NEAR(Volume(b.body), volume, 1e-9 * volume);
    ExpectMadeFacesOnTheirTorus(journal, meridian, Meridian{row.r, row.R - row.r}, row.r, 1e-9, area, 1e-9);
  }
}

// Blends cutting faces the solid shares with a frozen body: B (frozen)
// united with the box [-5, 3]^2 x [10, 20] standing out of its edge x = 0,
// y = 0 (B's faces x = 10, y = 20, z = 0 and z = 30 stay whole and shared),
// and the cylinder R = 10, H = 20 (frozen) united with the box [-3, 3]^2 x
// [-5, 1] under its bottom disc (its side and top disc shared). E by 2, the
// mitre of E and the edge along y at (10, 20, 30), the ball corner of the
// three edges there, E chamfered by (2, 2), the cylinder's top rim by 2:
// each the closed form of its solid (B's 6000 + 550, the cylinder's 2000 pi
// + 180) less what the blend takes off, one closed shell passing the body
// checker, the journal accounting for every face; the frozen body keeps
// its cells, its faces' areas and its volume, without cutting marks.
TEST_P(Chains, BlendsCuttingFacesAFrozenBodyShares) {
  enum Blend { kFillet, kChamfer };
  struct Row {
    const char* name;
    bool cylinder;
    Blend blend;
    std::vector<std::pair<KROMathPoint, KROMathPoint>> edges;  // B's edges by their ends
    double volume, area;
  };
  const double c = 1 - KROPI / 4, R = 10, H = 20, r = 2;
  const KROMathPoint corner(10, 20, 30);
  const std::pair<KROMathPoint, KROMathPoint> e{{10, 20, 0}, corner}, alongY{{10, 0, 30}, corner},
      alongX{{0, 20, 30}, corner};
  const Row rows[] = {
      {"E, r = 2", false, kFillet, {e}, 6550 - c * 4 * 30, 30 * KROPI},
      {"the mitre at (10, 20, 30), r = 2", false, kFillet, {e, alongY},
       6550 - 50 * (4 - KROPI) + 8 * (5.0 / 3 - KROPI / 2), 46 * KROPI + 8},
      {"the ball corner at (10, 20, 30), r = 2", false, kFillet, {alongX, alongY, e},
       6550 - c * 4 * (60 - 6) - 8 * (1 - KROPI / 6), 56 * KROPI},
      {"E chamfered by (2, 2)", false, kChamfer, {e}, 6550 - 60, 60 * std::sqrt(2.0)},
      {"the cylinder's top rim, r = 2", true, kFillet, {},
       2000 * KROPI + 180 - 2 * KROPI * ((R - r) * c * r * r + r * r * r / 6),
       KROPI * KROPI * r * (R - r) + 2 * KROPI * r * r},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fresh();
    const kro_test::Solid frozen =
        row.cylinder ? kro_test::BuildCylinder(f, place.At(0, 0, 0), place.At(0, 0, H), R, 1)
                     : kro_test::BuildCuboid(f, place.At(0, 0, 0), place.At(10, 0, 0), place.At(0, 20, 0),
                                             place.At(0, 0, 30), 1);
    ASSERT_EQ(frozen.body->GetFreezeMode(), KROBodyFreezeOn);
    KROListPtrKROCell frozenCells;
    frozen.body->GetDomain(1)->GetAllCells(frozenCells, -1);
    const kro_test::Solid box =
        row.cylinder ? kro_test::BuildCuboid(f, place.At(-3, -3, -5), place.At(3, -3, -5), place.At(-3, 3, -5),
                                             place.At(-3, -3, 1), 0)
                     : kro_test::BuildCuboid(f, place.At(-5, -5, 10), place.At(3, -5, 10), place.At(-5, 3, 10),
                                             place.At(-5, -5, 20), 0);
    std::unique_ptr<KRODynBoolean> op(KRODynCreateBoolean(f, KROBoolUnion, box.body, frozen.body, nullptr));
    op->Run();
    ASSERT_NE(op->GetResult(), nullptr);
    b = Gather(op->GetResult());
    ASSERT_NE(b.shell, nullptr);
    const double full = row.cylinder ? 2000 * KROPI + 180 : 6550;
    ASSERT_NEAR(Volume(b.body), full, 1e-9 * full);
    // The solid shares faces with the frozen body.
    int shared = 0;
    for (KROFace* face : frozen.faces) shared += b.shell->Owns(face) ? 1 : 0;
    ASSERT_EQ(shared, row.cylinder ? 3 : 4);
    std::vector<KROEdge*> edges;
    for (const auto& ends : row.edges) edges.push_back(EdgeThrough(ends.first, ends.second));
    if (row.cylinder)
      edges = EdgesWhere([&](const KROMathPoint& l) {
        return std::fabs(l.GetZ() - H) < kResolution && std::fabs(std::hypot(l.GetX(), l.GetY()) - R) < kResolution;
      });
    ASSERT_FALSE(edges.empty());
    for (KROEdge* edge : edges) ASSERT_NE(edge, nullptr);
    std::unique_ptr<KROChamferRibbon> chamfer;
    KROPLXJournalList journal;
    const auto raised = RunDriver(b.body, journal, [&](KROMultiRibbonFillet& driver) {
      if (row.blend == kChamfer) {
        chamfer.reset(new KROChamferRibbon(2, edges[0], b.body, nullptr, KRODynd1d2, KROBody::KROPropagationTangent,
                                           nullptr));
        ASSERT_TRUE(chamfer->AddSpec(2, edges[0]));
        driver.AppendChamfer(chamfer.get(), nullptr);
        return;
      }
      for (KROEdge* edge : edges) driver.AppendEdgeFilletLazy(r, edge, KROBody::KROPropagationTangent);
    });
    ASSERT_EQ(raised, std::make_pair(std::string(), -1));
    ExpectClosedSolid(row.volume, row.area);
    int cut = 0;
    const std::vector<KROFace*> made = ExpectJournalAccounts(journal, cut);
    double sum = 0;
    for (KROFace* face : made) sum += Area(face);
    EXPECT_NEAR(sum, row.area, kAreaRelative * row.area);
    if (row.cylinder)
      ExpectFrozenAsBuilt(frozen, frozenCells, {KROPI * R * R, KROPI * R * R, KROPI * R * H, KROPI * R * H},
                          KROPI * R * R * H);
    else
      ExpectFrozenAsBuilt(frozen, frozenCells, {200, 300, 600, 600, 300, 200}, 6000);
  }
}

// The three edges at B's corner (10, 20, 30) with radii 1, 2 and 3 (along
// x, y and z), in every order: the ribbons close round the vertex with no
// one ball and the corner filler builds no face, refused (26), B, the
// journal and the factory as they were, B passing the body checker.
TEST_P(Chains, UnequalRadiiAtACornerRefused) {
  std::vector<int> order = {0, 1, 2};
  do {
    SCOPED_TRACE(::testing::Message() << "order " << order[0] << order[1] << order[2]);
    Fresh();
    b = kro_test::BuildCuboid(f, place.At(0, 0, 0), place.At(10, 0, 0), place.At(0, 20, 0), place.At(0, 0, 30), 0);
    KROEdge* edges[3] = {EdgeThrough(KROMathPoint(0, 20, 30), KROMathPoint(10, 20, 30)),
                         EdgeThrough(KROMathPoint(10, 0, 30), KROMathPoint(10, 20, 30)),
                         EdgeThrough(KROMathPoint(10, 20, 0), KROMathPoint(10, 20, 30))};
    for (KROEdge* edge : edges) ASSERT_NE(edge, nullptr);
    const double radii[3] = {1, 2, 3};
    const Snapshot before = Take();
    KROPLXJournalList journal;
    const auto raised = RunDriver(b.body, journal, [&](KROMultiRibbonFillet& driver) {
      for (int k : order) driver.AppendEdgeFilletLazy(radii[k], edges[k], KROBody::KROPropagationTangent);
    });
    EXPECT_EQ(raised, std::make_pair(std::string("KROTopOpIntError"), 26));
    EXPECT_EQ(journal.Next(), nullptr);
    ExpectUnchanged(before);
    KROBodyChecker checker(b.body);
    EXPECT_EQ(checker.Run(), 0) << checker.GetKey() << " " << checker.GetMessage();
  } while (std::next_permutation(order.begin(), order.end()));
}

// Blends on E whose track on y = 20 (10 wide) lies on its far edge x = 0,
// y = 20: the face goes whole, the track takes the far edge's place in
// x = 0, so B keeps 6 faces (the blend for y = 20). Chamfers (2, 10) and
// (d1 on x = 10, 10 on y = 20) take off the prism d1 x 10 / 2 x 30, the face
// 30 sqrt(d1^2 + 100); the fillet r = 10 takes off (1 - pi/4) r^2 L, the
// blend a quarter cylinder 15 pi r. Before, the track came out of its cut
// against y = 20 with no mark on it: y = 20 stayed whole with its far edge,
// and the removal spread over it into x = 0 and the whole shell.
TEST_P(Chains, BlendsReachingTheirFacesFarEdge) {
  constexpr double L = 30, w = 10;
  const struct Row {
    const char* name;
    double d1;  // the chamfer's length on x = 10; 0: the fillet r = w
    double volume, area;
  } rows[] = {
      {"chamfer (2, 10)", 2, 6000 - 2 * w / 2 * L, L * std::sqrt(4 + w * w)},
      {"chamfer (5, 10)", 5, 6000 - 5 * w / 2 * L, L * std::sqrt(25 + w * w)},
      {"fillet 10", 0, 6000 - (1 - KROPI / 4) * w * w * L, KROPI / 2 * w * L},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fresh();
    b = kro_test::BuildCuboid(f, place.At(0, 0, 0), place.At(10, 0, 0), place.At(0, 20, 0), place.At(0, 0, 30), 0);
    KROEdge* e = EdgeThrough(KROMathPoint(10, 20, 0), KROMathPoint(10, 20, 30));
    ASSERT_NE(e, nullptr);
    std::unique_ptr<KROChamferRibbon> chamfer;
    KROPLXJournalList journal;
    const auto raised = RunDriver(b.body, journal, [&](KROMultiRibbonFillet& driver) {
      if (row.d1 == 0) {
        driver.AppendEdgeFilletLazy(w, e, KROBody::KROPropagationTangent);
        return;
      }
      chamfer.reset(new KROChamferRibbon(row.d1, e, b.body, nullptr, KRODynd1d2, KROBody::KROPropagationTangent,
                                         nullptr));
      ASSERT_TRUE(chamfer->AddSpec(w, e));
      driver.AppendChamfer(chamfer.get(), nullptr);
    });
    ASSERT_EQ(raised, std::make_pair(std::string(), -1));
    EXPECT_EQ(ExpectClosedSolid(row.volume, row.area), 6);
    int cut = 0;
    const std::vector<KROFace*> made = ExpectJournalAccounts(journal, cut);
    double sum = 0;
    for (KROFace* face : made) sum += Area(face);
    EXPECT_NEAR(sum, row.area, kAreaRelative * row.area);
  }
}

// E chamfered by 2 on x = 10 and d on y = 20 (10 wide), or filleted with
// r = 10, with B frozen or not and united with a box [x0, x1] x [-5, 3] x
// [10, 20]: across x = 0 ([-5, 3], V = 6550) or beside it ([2, 8],
// V = 6300, x = 0 shared with B). d = 9: less 2 d L / 2, the chamfer face
// 30 sqrt(4 + d^2). d = 10 and r = 10 put the track on y = 20 onto its far
// edge, ending on B's vertices (0, 20, 0) and (0, 20, 30): less 300 and
// (1 - pi/4) r^2 L, the blend 30 sqrt(104) and 150 pi, the same faces
// frozen or not, x = 0 across the far edge one face left whole (570 or 600,
// not B's own), and the frozen body as built. Before, with B frozen, the cut
// joining the track's ends to B's vertices was refused (23). (The run once
// read a vertex the end contact linked to as an edge.)
TEST_P(Chains, ChamferReachingAFrozenBodysVertices) {
  constexpr double L = 30, w = 10, deep = 20, depth = 3, high = 10, wide = 8;
  // The box [x0, x1] x [-5, 3] x [10, 20]: across x = 0 (B's x = 0 cut by
  // the union) or only through y = 0 (x = 0 shared with B).
  struct Box {
    double x0, x1;
    double Volume() const { return (x1 - x0) * wide * high - ((x1 < w ? x1 : w) - (x0 > 0 ? x0 : 0)) * depth * high; }
    // B's face x = 0 (deep x L), less the box's section when it crosses it.
    double Wall() const { return deep * L - (x0 < 0 ? depth * high : 0); }
  };
  const Box across{-5, 3}, beside{2, 8};
  const struct Row {
    const char* name;
    double d;  // the chamfer's length on y = 20; 0: the fillet r = w
    Box box;
    int freeze;
    double cut, area;  // the volume the blend takes off, its area
  } rows[] = {
      {"chamfer d 9", 9, across, 1, 9 * L, L * std::sqrt(4 + 81)},
      {"chamfer d 10", w, across, 1, w * L, L * std::sqrt(4 + w * w)},
      {"chamfer d 10", w, across, 0, w * L, L * std::sqrt(4 + w * w)},
      {"fillet 10", 0, across, 1, (1 - KROPI / 4) * w * w * L, KROPI / 2 * w * L},
      {"fillet 10", 0, across, 0, (1 - KROPI / 4) * w * w * L, KROPI / 2 * w * L},
      {"chamfer d 10 beside", w, beside, 1, w * L, L * std::sqrt(4 + w * w)},
      {"chamfer d 10 beside", w, beside, 0, w * L, L * std::sqrt(4 + w * w)},
      {"fillet 10 beside", 0, beside, 1, (1 - KROPI / 4) * w * w * L, KROPI / 2 * w * L},
  };
  std::map<std::string, int> faces;
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.name << (row.freeze ? " frozen" : " not frozen"));
    Fresh();
    const kro_test::Solid frozen = kro_test::BuildCuboid(f, place.At(0, 0, 0), place.At(10, 0, 0), place.At(0, 20, 0),
                                                         place.At(0, 0, 30), row.freeze);
    KROListPtrKROCell frozenCells;
    frozen.body->GetDomain(1)->GetAllCells(frozenCells, -1);
    const double x0 = row.box.x0, x1 = row.box.x1;
    const kro_test::Solid box = kro_test::BuildCuboid(f, place.At(x0, -5, 10), place.At(x1, -5, 10),
                                                      place.At(x0, 3, 10), place.At(x0, -5, 20), 0);
    std::unique_ptr<KRODynBoolean> op(KRODynCreateBoolean(f, KROBoolUnion, box.body, frozen.body, nullptr));
    op->Run();
    ASSERT_NE(op->GetResult(), nullptr);
    b = Gather(op->GetResult());
    ASSERT_NE(b.shell, nullptr);
    KROEdge* e = EdgeThrough(KROMathPoint(10, 20, 0), KROMathPoint(10, 20, 30));
    ASSERT_NE(e, nullptr);
    std::unique_ptr<KROChamferRibbon> chamfer;
    KROPLXJournalList journal;
    const auto raised = RunDriver(b.body, journal, [&](KROMultiRibbonFillet& driver) {
      if (row.d == 0) {
        driver.AppendEdgeFilletLazy(w, e, KROBody::KROPropagationTangent);
        return;
      }
      chamfer.reset(new KROChamferRibbon(2, e, b.body, nullptr, KRODynd1d2, KROBody::KROPropagationTangent, nullptr));
      ASSERT_TRUE(chamfer->AddSpec(row.d, e));
      driver.AppendChamfer(chamfer.get(), nullptr);
    });
    ASSERT_EQ(raised, std::make_pair(std::string(), -1));
    const int n = ExpectClosedSolid(6000 + row.box.Volume() - row.cut, row.area);
    if (!faces.emplace(row.name, n).second) EXPECT_EQ(n, faces[row.name]);
    int cut = 0;
    const std::vector<KROFace*> made = ExpectJournalAccounts(journal, cut);
    double sum = 0;
    for (KROFace* face : made) sum += Area(face);
    EXPECT_NEAR(sum, row.area, kAreaRelative * row.area);
    if (row.d != 9) {
      // x = 0 across the far edge: one face, whole.
      double wall = 0;
      int onWall = 0;
      for (int32_t r = 1; r <= b.shell->GetNbCellUses(); ++r) {
        KROFace* face = dynamic_cast<KROFace*>(b.shell->GetCell(r));
        if (!face) continue;
        KROListPtrKROCell edges;
        KROTopTools::GetAllEdges(face, edges);
        bool on = edges.Size() > 0;
        for (int32_t k = 1; k <= edges.Size() && on; ++k) {
          KROMathPoint p0, p1;
          KROTopTools::EvalExtremities(static_cast<KROEdge*>(edges[k]), p0, p1);
          for (const KROMathPoint& p : {p0, p1}) on = on && std::fabs((p - place.origin) * place.ex) <= kResolution;
        }
        if (on) {
          wall += Area(face);
          ++onWall;
          // Shared with B before the run: copied, B's face left as it was.
          EXPECT_TRUE(face->IsModifiable());
        }
      }
      EXPECT_EQ(onWall, 1);
      EXPECT_NEAR(wall, row.box.Wall(), kAreaRelative * row.box.Wall());
    }
    if (row.freeze) ExpectFrozenAsBuilt(frozen, frozenCells, {200, 300, 600, 600, 300, 200}, 6000);
  }
}

// After a boolean the result shares the faces it does not cut with its
// operands, which keep their volumes: the blind hole's floor is the tool's
// cap, bounding the tool on one side and the result on the other. The
// sharpness of an edge read with no shell compares both faces in one
// volume, so that the floor's rim is concave whichever face comes first,
// as the block's edges and the boss's foot are what their shapes say. A
// hole with a ball's end: the tip, kept whole, meets the wall smoothly.
TEST_P(Chains, SharpnessAfterABooleanReadsBothFacesInOneVolume) {
  struct Row {
    const char* name;
    bool boss, ballEnd;
    double bottom;                 // of the tool's cylinder (the ball's centre)
    double z, rho;                 // the edge's circle (or, rho 0, the block's edge x = y = 15)
    int16_t sharpness, convexity;  // convexity 0 where smooth
  };
  const Row rows[] = {
      {"blind hole's floor rim", false, false, 4, 4, 4, 1, -1},
      {"blind hole's mouth", false, false, 4, 10, 4, 1, 1},
      {"ball-ended hole's tip rim", false, true, 5, 5, 4, 2, 0},
      {"boss's foot", true, false, 5, 10, 4, 1, -1},
      {"boss's top rim", true, false, 5, 16, 4, 1, 1},
      {"block's edge beside the hole", false, false, 4, -1, 0, 1, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fresh();
    const kro_test::Solid block = kro_test::BuildCuboid(f, place.At(-15, -15, 0), place.At(15, -15, 0),
                                                        place.At(-15, 15, 0), place.At(-15, -15, 10), 0);
    const kro_test::Solid pin =
        kro_test::BuildCylinder(f, place.At(0, 0, row.bottom), place.At(0, 0, row.boss ? 16 : 11), 4.0, 0);
    KROBody* tool = pin.body;
    std::unique_ptr<KRODynBoolean> tip;
    if (row.ballEnd) {
      const kro_test::Solid ball = kro_test::BuildSphere(f, Axis(KROMathPoint(0, 0, row.bottom)), 4.0, 0);
      tip.reset(KRODynCreateBoolean(f, KROBoolUnion, pin.body, ball.body, nullptr));
      tip->Run();
      ASSERT_NE(tip->GetResult(), nullptr);
      tool = tip->GetResult();
    }
    std::unique_ptr<KRODynBoolean> op(
        KRODynCreateBoolean(f, row.boss ? KROBoolUnion : KROBoolRemoval, block.body, tool, nullptr));
    op->Run();
    ASSERT_NE(op->GetResult(), nullptr);
    b = Gather(op->GetResult());
    ASSERT_NE(b.shell, nullptr);
    const std::vector<KROEdge*> edges = EdgesWhere([&](const KROMathPoint& p) {
      if (row.rho == 0) return std::fabs(p.GetX() - 15) < kResolution && std::fabs(p.GetY() - 15) < kResolution;
      return std::fabs(p.GetZ() - row.z) < kResolution &&
             std::fabs(std::hypot(p.GetX(), p.GetY()) - row.rho) < kResolution;
    });
    ASSERT_FALSE(edges.empty());
    for (KROEdge* edge : edges) {
      KROListPtrKROCell faces;
      edge->GetBnddFaces(b.body, faces);
      ASSERT_EQ(faces.Size(), 2);
      KROFace* f1 = static_cast<KROFace*>(faces[1]);
      KROFace* f2 = static_cast<KROFace*>(faces[2]);
      for (int order = 0; order < 2; ++order) {
        SCOPED_TRACE(order ? "the faces swapped" : "the faces in their order");
        KROFace* first = order ? f2 : f1;
        KROFace* second = order ? f1 : f2;
        KROTopSharpness bare, inShell;
        ASSERT_EQ(KROEvalGlobalSharpness(edge, first, second, bare), 1);
        ASSERT_EQ(KROEvalGlobalSharpness(edge, first, second, inShell, nullptr, b.shell), 1);
        EXPECT_EQ(bare.sharpness, row.sharpness);
        EXPECT_EQ(inShell.sharpness, row.sharpness);
        EXPECT_EQ(bare.convexity, row.convexity);
        EXPECT_EQ(inShell.convexity, row.convexity);
      }
    }
  }
}

// The mouth of a ball-ended hole: the block [-15, 15]^2 x [0, 10] less the
// cylinder of radius 4 from z = 5 up united with the ball of radius 4 about
// (0, 0, 5), the rim at z = 10 filleted by a ball wider than the wall is
// deep (r = 5.5 and 6): the ball touches the plate at z = 10 and the tip's
// sphere from outside, |C - (0, 0, 5)| = 4 + r, and the wall between them
// goes whole. In the meridian half-plane the region taken off runs from
// the rim's corner along the plate to the ball's contact, round the ball's
// arc to the sphere's contact, up the sphere to its equator and up the
// wall back to the corner (Pappus); the blend is the ball's arc swept, on
// the torus of the centres' circle. With r = 5 the ball's contact is the
// smooth edge where the wall meets the tip, and the sphere's arc has no
// length: a contact running along a smooth edge of its support, on either
// side of it within the resolution. Below 5 the ball touches the wall, and
// the region runs back from its contact up the wall.
TEST_P(Chains, BallEndedHolesMouthSwallowingItsWall) {
  const double R = 4, tipX = 5, top = 10;
  struct Row {
    double r;
    // The error number in place and turned (0 none), the solid, the journal
    // and the factory as they were.
    int refused[2];
  };
  const Row rows[] = {{5.5, {0, 0}},    {6.0, {0, 0}},     {5.0, {0, 26}},  {4.999, {0, 26}}, {4.9995, {0, 26}},
                      {5.0005, {0, 26}}, {5.001, {23, 26}}, {4.99, {0, 0}}, {5.01, {0, 0}}};
  for (const Row& row : rows) {
    const int refused = row.refused[GetParam() ? 1 : 0];
    const double r = row.r;
    SCOPED_TRACE(r);
    Fresh();
    const kro_test::Solid block = kro_test::BuildCuboid(f, place.At(-15, -15, 0), place.At(15, -15, 0),
                                                        place.At(-15, 15, 0), place.At(-15, -15, top), 0);
    const kro_test::Solid pin = kro_test::BuildCylinder(f, place.At(0, 0, tipX), place.At(0, 0, top + 1), R, 0);
    const kro_test::Solid ball = kro_test::BuildSphere(f, Axis(KROMathPoint(0, 0, tipX)), R, 0);
    std::unique_ptr<KRODynBoolean> tip(KRODynCreateBoolean(f, KROBoolUnion, pin.body, ball.body, nullptr));
    tip->Run();
    ASSERT_NE(tip->GetResult(), nullptr);
    std::unique_ptr<KRODynBoolean> op(KRODynCreateBoolean(f, KROBoolRemoval, block.body, tip->GetResult(), nullptr));
    op->Run();
    ASSERT_NE(op->GetResult(), nullptr);
    b = Gather(op->GetResult());
    ASSERT_NE(b.shell, nullptr);
    const double full = 9000 - KROPI * R * R * (top - tipX) - 2 * KROPI * R * R * R / 3;
    ASSERT_NEAR(Volume(b.body), full, 1e-9 * full);
    // The meridian region and the ball's arc.
    const Meridian corner{top, R}, equator{tipX, R}, sphere{tipX, 0};
    const double cx = top - r;
    const bool onTheWall = cx > tipX;
    const double rc = onTheWall ? R + r : std::sqrt((R + r) * (R + r) - (cx - tipX) * (cx - tipX));
    const Meridian centre{cx, rc}, onPlate{top, rc};
    const double k = R / (R + r);
    const Meridian onSphere{tipX + (cx - tipX) * k, rc * k}, onWall{cx, R};
    auto angle = [](const Meridian& c, const Meridian& t) { return std::atan2(t.rho - c.rho, t.x - c.x); };
    MeridianRegion region;
    region.Line(corner, onPlate);
    if (onTheWall) {
      region.Arc(centre, r, angle(centre, onPlate), angle(centre, onWall), true);
      region.Line(onWall, corner);
    } else {
      region.Arc(centre, r, angle(centre, onPlate), angle(centre, onSphere), true);
      region.Arc(sphere, R, angle(sphere, onSphere), angle(sphere, equator), false);
      region.Line(equator, corner);
    }
    const double volume = full - std::fabs(region.Volume()), area = region.SideArea();
    RoundCircleAboutTheAxis(top, R, r, refused, volume, area, centre);
  }
}

// The foot of a boss with a ball's top: the block [-15, 15]^2 x [0, 10]
// united with the cylinder of radius 4 up to z = 15 and the ball of radius
// 4 about (0, 0, 15), the concave rim at z = 10 filleted. Up to r = 5 the
// ball touches the plate and the wall, and the fillet fills the meridian
// corner between them; past 5 it touches the top's sphere from outside,
// |C - (0, 0, 15)| = 4 + r, and the region runs on round the sphere down
// to its equator (Pappus). At r = 5 the contact is the smooth edge where
// the wall meets the top.
TEST_P(Chains, BallToppedBossFootAlongItsTangentEdge) {
  const double R = 4, top = 10, equatorX = 15;
  struct Row {
    double r;
    int refused[2];  // in place and turned, as in the hole's table
  };
  const Row rows[] = {{3.0, {0, 0}}, {4.99, {0, 0}}, {5.0, {0, 26}}, {5.01, {0, 0}}, {6.0, {0, 0}}};
  for (const Row& row : rows) {
    const int refused = row.refused[GetParam() ? 1 : 0];
    const double r = row.r;
    SCOPED_TRACE(r);
    Fresh();
    const kro_test::Solid block = kro_test::BuildCuboid(f, place.At(-15, -15, 0), place.At(15, -15, 0),
                                                        place.At(-15, 15, 0), place.At(-15, -15, top), 0);
    const kro_test::Solid pin =
        kro_test::BuildCylinder(f, place.At(0, 0, top - 1), place.At(0, 0, equatorX), R, 0);
    const kro_test::Solid ball = kro_test::BuildSphere(f, Axis(KROMathPoint(0, 0, equatorX)), R, 0);
    std::unique_ptr<KRODynBoolean> tip(KRODynCreateBoolean(f, KROBoolUnion, pin.body, ball.body, nullptr));
    tip->Run();
    ASSERT_NE(tip->GetResult(), nullptr);
    std::unique_ptr<KRODynBoolean> op(KRODynCreateBoolean(f, KROBoolUnion, block.body, tip->GetResult(), nullptr));
    op->Run();
    ASSERT_NE(op->GetResult(), nullptr);
    b = Gather(op->GetResult());
    ASSERT_NE(b.shell, nullptr);
    const double full = 9000 + KROPI * R * R * (equatorX - top) + 2 * KROPI * R * R * R / 3;
    ASSERT_NEAR(Volume(b.body), full, 1e-9 * full);
    const Meridian corner{top, R}, equator{equatorX, R}, sphere{equatorX, 0};
    const double cx = top + r;
    const bool onTheWall = cx < equatorX;
    const double rc = onTheWall ? R + r : std::sqrt((R + r) * (R + r) - (cx - equatorX) * (cx - equatorX));
    const Meridian centre{cx, rc}, onPlate{top, rc};
    const double k = R / (R + r);
    const Meridian onSphere{equatorX + (cx - equatorX) * k, rc * k}, onWall{cx, R};
    auto angle = [](const Meridian& c, const Meridian& t) { return std::atan2(t.rho - c.rho, t.x - c.x); };
    // The ball's arc runs from the plate round the side facing the corner.
    auto after = [](double a0, double a1) { return a1 < a0 ? a1 + 2 * KROPI : a1; };
    MeridianRegion region;
    region.Line(corner, onPlate);
    const double a0 = angle(centre, onPlate);
    if (onTheWall) {
      region.Arc(centre, r, a0, after(a0, angle(centre, onWall)), true);
      region.Line(onWall, corner);
    } else {
      region.Arc(centre, r, a0, after(a0, angle(centre, onSphere)), true);
      region.Arc(sphere, R, angle(sphere, onSphere), angle(sphere, equator), false);
      region.Line(equator, corner);
    }
    const double volume = full + std::fabs(region.Volume()), area = region.SideArea();
    RoundCircleAboutTheAxis(top, R, r, refused, volume, area, centre);
  }
}

INSTANTIATE_TEST_SUITE_P(InPlaceAndTurned, Chains, ::testing::Bool());

}  // namespace
