// Variable-radius fillets through the driver, in place and turned 30
// degrees about (1,2,3)/sqrt(14) and moved by (7,-4,2).
//
// An edge of length L between two planes at interior angle t, with a radius
// linear in the arc length (r1 at its start, r2 at its end, r' = (r2 -
// r1) / L): the section plane of the spine's point s is the plane across
// the edge there, the ball of radius r(s) touches both planes at r cot(t/2)
// from the edge, its centre on the bisector at r / sin(t/2), and the section
// the fillet takes off is r^2 (cot(t/2) - (pi - t)/2) (the kite between the
// edge, the two contacts and the centre, less the ball's sector of angle
// pi - t). Where the end faces stand square to the edge,
//   V = V0 - (cot(t/2) - (pi - t)/2) L (r1^2 + r1 r2 + r2^2) / 3;
// the blend face P(s, phi) = C(s) + r(s) u(phi), u at phi from the
// direction back to the edge, |P_s x P_phi| = r sqrt(1 + r'^2 (1 - cos phi /
// sin(t/2))^2), so its area is L (r1 + r2) / 2 times the integral of that
// root over |phi| <= (pi - t) / 2. On B = [0,10]x[0,20]x[0,30] and its edge
// E (x = 10, y = 20), radii 1 at z = 0 and 3 at z = 30: r = 1 + z/15 (2 at
// mid-edge), centres (10 - r, 20 - r, z), V = 5972.101761.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FilletTestChecks.h"
#include "../Ribbon/RibbonStrips.h"
#include "KROBlendParams.h"
#include "KROBodyChecker.h"
#include "KROCrvParam.h"
#include "KROCurve.h"
#include "KRODomain.h"
#include "KRODynFilletRibbon.h"
#include "KRODynMassPropertiesCreate.h"
#include "KRODynSolidCreate.h"
#include "FilVarTools.h"
#include "KROBlendRib.h"
#include "KROEdge.h"
#include "KROEdgeFilletRibbon.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROLaw.h"
#include "KROMathConstants.h"
#include "KROMultiRibbonFillet.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPoint.h"
#include "KROPrimitiveFixtures.h"
#include "KROShell.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROTopCheckJournal.h"
#include "KROVariableFillet.h"
#include "KROVariableFilletLaw.h"
#include "KROVertex.h"

namespace {

using ribbon_test::Placement;

using fillet_test::Integrate;

constexpr double kResolution = 1.0e-3;
constexpr double kAreaRelative = 1.0e-4;

using fillet_test::Kind;

// The fillet of an edge between planes at interior angle t, radius linear
// from r1 to r2 over the length L, in the edge's frame: start S, unit
// direction along the edge, unit bisector into the solid, and the unit
// directions from the edge into each face, square to the edge.
struct LinearFillet {
  KROMathPoint start;
  KROMathVector along, bisector, faces[2];
  double t, L, r1, r2;

  double Radius(double s) const { return r1 + (r2 - r1) * s / L; }
  double Section() const { return 1 / std::tan(t / 2) - (KROPI - t) / 2; }
  // What the fillet takes off between end faces square to the edge.
  double Removed() const { return Section() * L * (r1 * r1 + r1 * r2 + r2 * r2) / 3; }
  double BlendArea() const {
    const double k = (r2 - r1) / L, half = (KROPI - t) / 2;
    const double root = Integrate(
        [&](double phi) {
          const double c = 1 - std::cos(phi) / std::sin(t / 2);
          return std::sqrt(1 + k * k * c * c);
        },
        -half, half, 1e-12);
    return L * (r1 + r2) / 2 * root;
  }
  // How far the point lies off its section's circle, and off the section's
  // plane, where it lies along the edge (s).
  void Off(const KROMathPoint& p, double& s, double& offCircle, double& offPlane) const {
    s = (p - start) * along;
    const double r = Radius(s);
    const KROMathPoint centre = start + along * s + bisector * (r / std::sin(t / 2));
    const KROMathVector d = p - centre;
    offPlane = d * along;
    offCircle = d.Norm() - r;
  }
  // The contact at s on face k.
  KROMathPoint Contact(double s, int k) const {
    return start + along * s + faces[k] * (Radius(s) / std::tan(t / 2));
  }
};

class VariableDriver : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
    place = GetParam() ? ribbon_test::TurnedPlacement(KROMathVector(1, 2, 3) / std::sqrt(14.0), KROPI / 6,
                                                      KROMathVector(7, -4, 2))
                       : Placement();
    Build(KROMathVector(10, 0, 0), KROMathVector(0, 20, 0), KROMathVector(0, 0, 30));
  }
  void TearDown() override { PLXCloseRootContainer(f); }
  // The box spanned by U, V, W from B's origin, in a fresh factory when one
  // was built already.
  void Build(const KROMathVector& u, const KROMathVector& v, const KROMathVector& w) {
    if (b.body) {
      PLXCloseRootContainer(f);
      f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
    }
    b = kro_test::BuildCuboid(f, place.At(0, 0, 0), place.At(u.GetX(), u.GetY(), u.GetZ()),
                              place.At(v.GetX(), v.GetY(), v.GetZ()), place.At(w.GetX(), w.GetY(), w.GetZ()), 0);
  }
  KROMathPoint Local(const KROMathPoint& p) const {
    const KROMathVector q = p - place.origin;
    return KROMathPoint(q * place.ex, q * place.ey, q * place.ez);
  }
  KROMathPoint Local(KROVertex* v) const { return Local(v->GetPoint()->GetMathPoint()); }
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
  // The ratio along the edge (in its own direction) of the point of B's
  // frame at the distance s from p0 along the edge p0 -> p1.
  double RatioAt(KROEdge* edge, const KROMathPoint& p0, const KROMathPoint& p1, double s) const {
    KROVertex *v0 = nullptr, *v1 = nullptr;
    edge->GetVertices(&v0, &v1);
    const double L = p0.DistanceTo(p1);
    return Local(v0).DistanceTo(p0) < kResolution ? s / L : 1 - s / L;
  }
  // B after the run: one closed shell of `faces` faces enclosing `volume`,
  // passing the body checker.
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
  }
  // Where the journal says a face comes from: 21 when (an image of) a face
  // reported created from B's faces, 23 when an image of one of B's faces,
  // 0 when the journal does not account for it.
  int Origin(KROPLXJournalList& journal, KROGeometry* face) const {
    return fillet_test::JournalOrigin(journal, face, b.faces);
  }
  // Every face of B's shell accounted for (`blends` made, `cut` cut); the
  // blend faces returned.
  std::vector<KROFace*> ExpectJournalAccounts(KROPLXJournalList& journal, int blends, int cut) const {
    KROListPtrKROCell cells;
    b.shell->GetAllCells(cells, 2);
    int changed = 0;
    std::vector<KROFace*> made;
    for (int32_t i = 1; i <= cells.Size(); ++i) {
      auto* face = static_cast<KROFace*>(cells[i]);
      if (std::find(b.faces.begin(), b.faces.end(), face) != b.faces.end()) continue;
      const int found = Origin(journal, face);
      EXPECT_NE(found, 0) << "face " << i << " not accounted for";
      if (found == 21) made.push_back(face);
      changed += found == 23;
    }
    EXPECT_EQ(static_cast<int>(made.size()), blends);
    EXPECT_EQ(changed, cut);
    return made;
  }
  double Area(KROFace* face) const {
    std::unique_ptr<KRODynMassProperties2D> mp(KRODynCreateMassProperties2D(face));
    return mp->GetArea();
  }
  // The blend face against the closed form: points of its surface over a
  // grid of its limits lie on their sections' circles (those between the
  // end faces), its four corners are the contacts at both ends, its area.
  void ExpectBlendFace(KROFace* face, const LinearFillet& fillet) const {
    const KROSurface* surface = face->GetSurface();
    KROSurLimits limits;
    surface->GetLimits(limits);
    double worstCircle = 0, worstPlane = 0;
    int inside = 0;
    for (int i = 0; i <= 8; ++i)
      for (int j = 0; j <= 8; ++j) {
        const double u = limits.GetUMin() + (limits.GetUMax() - limits.GetUMin()) * i / 8;
        const double v = limits.GetVMin() + (limits.GetVMax() - limits.GetVMin()) * j / 8;
        KROMathPoint p;
        surface->Evaluate(u, v, &p);
        double s = 0, circle = 0, plane = 0;
        fillet.Off(Local(p), s, circle, plane);
        if (s < 0 || s > fillet.L) continue;
        ++inside;
        worstCircle = std::max(worstCircle, std::fabs(circle));
        worstPlane = std::max(worstPlane, std::fabs(plane));
      }
    EXPECT_GT(inside, 20);
    EXPECT_LE(worstCircle, kResolution / 10);
    EXPECT_LE(worstPlane, kResolution / 10);
    // The corners: the contacts at both ends, each on its face at r
    // cot(t/2) from the edge (the circles tangent to both faces).
    KROListPtrKROCell vertices;
    face->GetDomain(1)->GetAllCells(vertices, 0);
    // A null radius at an end: the face ends in a point there.
    ASSERT_EQ(vertices.Size(), (fillet.r1 > 0 ? 2 : 1) + (fillet.r2 > 0 ? 2 : 1));
    for (double s : {0.0, fillet.L})
      for (int k = 0; k < 2; ++k) {
        double nearest = 1e300;
        for (int32_t i = 1; i <= vertices.Size(); ++i)
          nearest = std::min(nearest, Local(static_cast<KROVertex*>(vertices[i])).DistanceTo(fillet.Contact(s, k)));
        EXPECT_LE(nearest, kResolution / 10) << "s = " << s << ", face " << k;
      }
    const double area = fillet.BlendArea();
    EXPECT_NEAR(Area(face), area, kAreaRelative * area);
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
};

// The radius points of a linear law: (distance from p0 along the edge,
// radius), in the order they are given to the request.
struct RadiusPoint {
  double s, r;
};

// E with radii at its ends, increasing and decreasing, given in either
// order, with a third point on the line between them (the law's spline
// through collinear points is that line), and from 0 (the fillet ends in a
// point at the edge's vertex, the end face z = 0 kept whole): 7 faces, the closed
// form's volume, the blend face on the sections' circles with the contacts
// at r from the edge, the journal accounting for every face and passing
// the checker.
TEST_P(VariableDriver, LinearRadiusAlongE) {
  const struct {
    const char* name;
    std::vector<RadiusPoint> points;
    double r1, r2;  // at z = 0 and z = 30
  } cases[] = {
      {"1 to 3", {{0, 1}, {30, 3}}, 1, 3},
      {"1 to 3, the end first", {{30, 3}, {0, 1}}, 1, 3},
      {"3 to 1 (decreasing)", {{0, 3}, {30, 1}}, 3, 1},
      {"1, 2, 3 at both ends and mid-edge", {{0, 1}, {15, 2}, {30, 3}}, 1, 3},
      {"0.5 to 4", {{30, 4}, {0, 0.5}}, 0.5, 4},
      {"0 to 2 (a pointed end)", {{0, 0}, {30, 2}}, 0, 2},
  };
  const KROMathPoint p0(10, 20, 0), p1(10, 20, 30);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Build(KROMathVector(10, 0, 0), KROMathVector(0, 20, 0), KROMathVector(0, 0, 30));
    KROEdge* e = EdgeThrough(p0, p1);
    ASSERT_NE(e, nullptr);
    std::vector<double> ratios;
    for (const RadiusPoint& p : c.points) ratios.push_back(RatioAt(e, p0, p1, p.s));
    std::vector<std::unique_ptr<KROFilletRadius>> radii;
    for (size_t k = 0; k < c.points.size(); ++k)
      radii.emplace_back(new KROFilletRadius(c.points[k].r, e, &ratios[k]));
    KROEdgeFilletRibbon request(radii[0].get(), b.body, nullptr, KROBody::KROPropagationTangent, nullptr);
    for (size_t k = 1; k < radii.size(); ++k) ASSERT_TRUE(request.AddSpec(radii[k].get()));
    ASSERT_TRUE(request.IsVariable());
    KROPLXJournalList journal;
    {
      KROMultiRibbonFillet driver(b.body, b.body, &journal);
      driver.AppendEdgeFillet(&request, nullptr);
      EXPECT_EQ(driver.GetNbInitialisations(), 1);
      EXPECT_EQ(Kind([&] { driver.Run(false); }), std::make_pair(std::string(), -1));
    }
    const LinearFillet fillet{p0, KROMathVector(0, 0, 1), KROMathVector(-1, -1, 0) / std::sqrt(2.0),
                              {KROMathVector(0, -1, 0), KROMathVector(-1, 0, 0)}, KROPI / 2, 30, c.r1, c.r2};
    ExpectClosedSolid(7, 6000 - fillet.Removed(), fillet.BlendArea());
    // An end face the fillet only touches at its corner is not cut.
    const std::vector<KROFace*> made = ExpectJournalAccounts(journal, 1, 2 + (c.r1 > 0) + (c.r2 > 0));
    ASSERT_EQ(made.size(), 1u);
    ExpectBlendFace(made[0], fillet);
  }
}

// The acceptance figures of E (1 at z = 0, 3 at z = 30): the volume
// 5972.101761, the law's radius 2 and mapping 0.5 at mid-edge.
TEST_P(VariableDriver, MidEdgeOfE) {
  const KROMathPoint p0(10, 20, 0), p1(10, 20, 30);
  KROEdge* e = EdgeThrough(p0, p1);
  ASSERT_NE(e, nullptr);
  const double a = RatioAt(e, p0, p1, 0), z = RatioAt(e, p0, p1, 30);
  KROFilletRadius one(1.0, e, &a), three(3.0, e, &z);
  KROEdgeFilletRibbon request(&one, b.body, nullptr, KROBody::KROPropagationTangent, nullptr);
  ASSERT_TRUE(request.AddSpec(&three));
  KROMultiRibbonFillet driver(b.body, b.body, nullptr);
  driver.AppendEdgeFillet(&request, nullptr);
  driver.Run(false);
  std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(b.body));
  EXPECT_NEAR(mp->GetVolume(), 5972.101761, 1e-6 * 6000 + 94 * kResolution / 10);
  KROVariableFilletLaw* law = request.GetLaw();
  ASSERT_NE(law, nullptr);
  long orientation = 1;
  KROCurve* spine = law->GetOneCleanedCurve(0, orientation);
  KROCrvParam middle;
  ASSERT_TRUE(spine->GetParamOfPoint(place.At(10, 20, 15), middle));
  const double t = law->GetOneMappingLaw(0)->Evaluate(middle.GetParam());
  // Along the chain from z = 0: 0.5 either way the spine runs.
  EXPECT_NEAR(t, 0.5, 1e-9);
  EXPECT_NEAR(law->GetRadiusLaw()->Evaluate(t), 2.0, 1e-9);
}

// An edge of a straight prism over a parallelogram (end faces square to
// the edge), faces meeting at an acute or an obtuse angle, radius
// increasing or decreasing: the closed form's volume and blend face.
TEST_P(VariableDriver, EdgeOfAShearedPrism) {
  const struct {
    const char* name;
    KROMathVector u, v;
    int corner;  // the edge along W from i U + j V: bit 0 i, bit 1 j
    double r1, r2;
  } cases[] = {
      {"acute, 1 to 2.5", {10, 0, 0}, {6, 20, 0}, 0, 1, 2.5},
      {"obtuse, 2 to 0.8", {10, 0, 0}, {6, 20, 0}, 1, 2, 0.8},
      {"60 degrees, 0.6 to 1.8", {12, 0, 0}, {10, 17.320508075688775, 0}, 0, 0.6, 1.8},
      {"120 degrees, 3 to 1", {12, 0, 0}, {10, 17.320508075688775, 0}, 1, 3, 1},
  };
  const KROMathVector w(0, 0, 30);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Build(c.u, c.v, w);
    const int i = c.corner & 1, j = c.corner >> 1;
    const KROMathVector s = c.u * double(i) + c.v * double(j);
    const KROMathPoint p0(s.GetX(), s.GetY(), 0), p1(s.GetX(), s.GetY(), 30);
    KROEdge* e = EdgeThrough(p0, p1);
    ASSERT_NE(e, nullptr);
    const double a = RatioAt(e, p0, p1, 0), z = RatioAt(e, p0, p1, 30);
    KROFilletRadius first(c.r1, e, &a), last(c.r2, e, &z);
    KROEdgeFilletRibbon request(&first, b.body, nullptr, KROBody::KROPropagationTangent, nullptr);
    ASSERT_TRUE(request.AddSpec(&last));
    KROPLXJournalList journal;
    {
      KROMultiRibbonFillet driver(b.body, b.body, &journal);
      driver.AppendEdgeFillet(&request, nullptr);
      EXPECT_EQ(Kind([&] { driver.Run(false); }), std::make_pair(std::string(), -1));
    }
    const KROMathVector p = c.u * double(1 - 2 * i), q = c.v * double(1 - 2 * j);
    const KROMathVector pu = p / p.Norm(), qu = q / q.Norm();
    const KROMathVector bisector = (pu + qu) / (pu + qu).Norm();
    const LinearFillet fillet{p0, KROMathVector(0, 0, 1), bisector, {pu, qu}, std::acos(pu * qu), 30, c.r1, c.r2};
    ExpectClosedSolid(7, ((c.u ^ c.v) * w) - fillet.Removed(), fillet.BlendArea());
    const std::vector<KROFace*> made = ExpectJournalAccounts(journal, 1, 4);
    ASSERT_EQ(made.size(), 1u);
    ExpectBlendFace(made[0], fillet);
  }
}

// Refused, B, the journal and the factory as they were: a variable fillet
// meeting another fillet at a vertex (52), an interior radius 0 (26
// "TopOpInRibbonNullRadius").
TEST_P(VariableDriver, RefusedRequestsLeaveB) {
  const KROMathPoint p0(10, 20, 0), p1(10, 20, 30);
  KROEdge* e = EdgeThrough(p0, p1);
  KROEdge* top = EdgeThrough(KROMathPoint(10, 0, 30), KROMathPoint(10, 20, 30));
  ASSERT_NE(e, nullptr);
  ASSERT_NE(top, nullptr);
  const double a = RatioAt(e, p0, p1, 0), mid = 0.5, z = RatioAt(e, p0, p1, 30);
  const struct {
    const char* name;
    bool meeting;
    double middle;  // the radius at mid-edge, negative for none
    std::pair<std::string, int> error;
  } cases[] = {
      {"meeting a constant fillet at (10, 20, 30)", true, -1, {"KROTopOpInError", 52}},
      {"radius 0 at mid-edge", false, 0, {"KROTopOpInError", 26}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KROFilletRadius one(1.0, e, &a), three(3.0, e, &z), middle(c.middle, e, &mid);
    KROEdgeFilletRibbon request(&one, b.body, nullptr, KROBody::KROPropagationTangent, nullptr);
    ASSERT_TRUE(request.AddSpec(&three));
    if (c.middle >= 0) ASSERT_TRUE(request.AddSpec(&middle));
    KROPLXJournalList journal;
    const Snapshot before = Take();
    {
      KROMultiRibbonFillet driver(b.body, b.body, &journal);
      driver.AppendEdgeFillet(&request, nullptr);
      if (c.meeting) driver.AppendEdgeFilletLazy(2.0, top, KROBody::KROPropagationTangent);
      EXPECT_EQ(Kind([&] { driver.Run(false); }), c.error);
    }
    EXPECT_EQ(journal.Next(), nullptr);
    ExpectUnchanged(before);
  }
}

// E's variable fillet through the dynamic fillet (one record, its radii
// with their ratios): a new body passing the body checker, its journal the
// journal checker, the closed form's volume, B unchanged.
TEST_P(VariableDriver, ThroughTheDynamicFillet) {
  const KROMathPoint p0(10, 20, 0), p1(10, 20, 30);
  KROEdge* e = EdgeThrough(p0, p1);
  ASSERT_NE(e, nullptr);
  const double a = RatioAt(e, p0, p1, 0), z = RatioAt(e, p0, p1, 30);
  KRODynFilletRadius one(1.0, e, &a, nullptr), three(3.0, e, &z, nullptr);
  KROListPtrKRODynFilletRadius radii;
  radii.Append(&one);
  radii.Append(&three);
  KROListPtrKROEdge edges;
  edges.Append(e);
  KRODynEdgeFilletRibbon record(edges, radii, KROBody::KROPropagationTangent, KROListPtrKROEdge(), KRODynRolling);
  KROPLXJournalList journal;
  std::unique_ptr<KRODynFillet> op(KRODynCreateFillet(f, b.body, &journal));
  op->Append(&record);
  EXPECT_EQ(Kind([&] { op->Run(); }), std::make_pair(std::string(), -1));
  KROBody* result = op->GetResult();
  ASSERT_NE(result, nullptr);
  KROBodyChecker checker(result);
  EXPECT_EQ(checker.Run(), 0) << checker.GetKey() << " " << checker.GetMessage();
  KROTopCheckJournal journalChecker(&journal, result, b.body, 0);
  EXPECT_EQ(Kind([&] { journalChecker.Check(); }), std::make_pair(std::string(), -1));
  const LinearFillet fillet{p0, KROMathVector(0, 0, 1), KROMathVector(-1, -1, 0) / std::sqrt(2.0),
                            {KROMathVector(0, -1, 0), KROMathVector(-1, 0, 0)}, KROPI / 2, 30, 1, 3};
  std::unique_ptr<KRODynMassProperties3D> made(KRODynCreateMassProperties3D(result));
  EXPECT_NEAR(made->GetVolume(), 6000 - fillet.Removed(), fillet.BlendArea() * kResolution / 10);
  std::unique_ptr<KRODynMassProperties3D> kept(KRODynCreateMassProperties3D(b.body));
  EXPECT_NEAR(kept->GetVolume(), 6000, 1e-6);
}

// The initialisation alone on E (1 at z = 0, 3 at z = 30), its ribbon
// propagated: three supports, the faces rolling at 1 and 3, the clean edge
// guiding at 2; each step's local radius at both ends is the law's at the
// height of its contact (1 + z/15); the macro tool makes a new tool at
// every call; the guide is asked for by its rank, 1 only.
TEST_P(VariableDriver, InitialisationOnE) {
  const KROMathPoint p0(10, 20, 0), p1(10, 20, 30);
  KROEdge* e = EdgeThrough(p0, p1);
  ASSERT_NE(e, nullptr);
  const double a = RatioAt(e, p0, p1, 0), z = RatioAt(e, p0, p1, 30);
  KROFilletRadius one(1.0, e, &a), three(3.0, e, &z);
  KROEdgeFilletRibbon request(&one, b.body, nullptr, KROBody::KROPropagationTangent, nullptr);
  ASSERT_TRUE(request.AddSpec(&three));
  KROVariableFillet init(&request, f->CreateBody(), nullptr);
  init.Run();
  auto* macro = dynamic_cast<FilVarMacroTool*>(init.GetMacroTool());
  ASSERT_NE(macro, nullptr);
  EXPECT_EQ(macro->GetNbSupports(), 3);
  EXPECT_EQ(macro->GetBlendType(), 2);
  int b1 = 0, b2 = 0;
  macro->GetSurfBrdr(1, b1, b2);
  EXPECT_EQ(std::make_pair(b1, b2), std::make_pair(1, 3));
  EXPECT_EQ(macro->GetPosGuide(1), 2);
  const std::pair<std::string, int> badSupport("TopologicalOperatorsInternalError", 0x2001a);
  EXPECT_EQ(Kind([&] { macro->GetPosGuide(2); }), badSupport);
  EXPECT_EQ(Kind([&] { macro->SetPosGuide(3); }), badSupport);
  EXPECT_EQ(macro->GetSupportType(2), 2);
  EXPECT_EQ(macro->GetSupportType(1), 1);
  ASSERT_EQ(init.GetCleanEdges().Size(), 1);
  auto* ribbon = dynamic_cast<KROBlendRib*>(init.GetRib(0));
  ASSERT_NE(ribbon, nullptr);
  ribbon->Run(0, 0);
  ASSERT_GT(ribbon->GetNbNuplets(), 0);
  int inside = 0;
  for (int32_t k = 1; k <= ribbon->GetNbNuplets(); ++k) {
    auto* n = dynamic_cast<FilVarNuplet*>(ribbon->GetNuplet(k));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->GetDimension(), 3);
    if (!(n->GetSolType() & KROBlendNuplet::SolIn)) continue;
    ++inside;
    for (int side : {-1, 1}) {
      KROMathPoint contact;
      ASSERT_TRUE(n->EvalOnNuplet(side, 1, 1, &contact, nullptr));
      EXPECT_NEAR(n->GetLocalRadius(side), 1 + Local(contact).GetZ() / 15, kResolution / 10) << k << " " << side;
    }
  }
  EXPECT_GT(inside, 0);
  // A new tool at every call, on the step's supports.
  KROTopRibNuplet* n = ribbon->GetNuplet(1);
  KROTopRibSupport* supports[3] = {n->GetSupp(1), n->GetSupp(2), n->GetSupp(3)};
  KROTopRibTool* first = macro->GetTool(supports, 3);
  KROTopRibTool* second = macro->GetTool(supports, 3);
  EXPECT_NE(first, second);
  EXPECT_NE(first, n->GetTool());
}

INSTANTIATE_TEST_SUITE_P(InPlaceAndTurned, VariableDriver, ::testing::Bool());

}  // namespace
