// Full turns of profiles with holes: the hole sweeps into a cavity, an
// inner shell of the volume, against closed forms (Pappus).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KROCylinder.h"
#include "KRODomain.h"
#include "KRODynMassProperties3DPLX.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROLoop.h"
#include "KROMathConstants.h"
#include "KROOperatorTestSupport.h"
#include "KROPCircle.h"
#include "KROPLine.h"
#include "KROPLXJournalList.h"
#include "KROPlane.h"
#include "KROSolidFixtures.h"
#include "KROSurLimits.h"
#include "KROSweep.h"
#include "KROTestRaised.h"
#include "KROTopCheckJournal.h"
#include "KROTorus.h"
#include "KROVertex.h"

namespace {

using RevolShellTest = OperatorTest;

// The annulus between the circles of radii r and R about (cx, cz) in the
// xz-plane, each circle one closed edge; the inner loop runs clockwise.
KROBody* XZAnnulus(KROGeoFactory* f, double cx, double cz, double r, double R) {
  kro_test::Solid s;
  kro_test::StartPlanarSkin(f, s);
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 0, 1));
  KROFace* face = s.faces[0];
  face->SetSurface(plane, 1);
  KROLoop* outer = s.body->CreateLoop(1);
  KROLoop* inner = s.body->CreateLoop(-1);
  face->AddDomain(outer);
  face->AddDomain(inner);
  KROPCircle* big = f->CreatePCircle(R, KROSurParam(cx, cz), 0.0, 2.0 * KROPI, plane);
  KROPCircle* small = f->CreatePCircle(r, KROSurParam(cx, cz), 0.0, 2.0 * KROPI, plane);
  KROVertex* vb = kro_test::NewVertex(f, s.body);
  KROVertex* vs = kro_test::NewVertex(f, s.body);
  KROEdge* eb = s.body->CreateEdge();
  KROEdge* es = s.body->CreateEdge();
  kro_test::BindEdge(eb, kro_test::MakeEdgeGeometry(f, {static_cast<KROCurve*>(big)}), vb, vb);
  kro_test::BindEdge(es, kro_test::MakeEdgeGeometry(f, {static_cast<KROCurve*>(small)}), vs, vs);
  face->AddBoundingCell(eb, 1, outer, big);
  outer->Done();
  face->AddBoundingCell(es, -1, inner, small);
  inner->Done();
  s.shell->AddCell(face, 1);
  s.body->Completed(1, "annulus");
  return s.body;
}

// The square ring of the xz-plane between the squares of half sides r and
// R about (cx, cz), four straight edges a loop; the inner loop runs
// clockwise.
KROBody* XZSquareRing(KROGeoFactory* f, double cx, double cz, double r, double R) {
  kro_test::Solid s;
  kro_test::StartPlanarSkin(f, s);
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 0, 1));
  KROFace* face = s.faces[0];
  face->SetSurface(plane, 1);
  for (double h : {R, r}) {
    KROLoop* loop = s.body->CreateLoop(h == R ? 1 : -1);
    face->AddDomain(loop);
    const double corners[4][2] = {{cx - h, cz - h}, {cx + h, cz - h}, {cx + h, cz + h}, {cx - h, cz + h}};
    KROVertex* v[4];
    for (KROVertex*& vertex : v) vertex = kro_test::NewVertex(f, s.body);
    // The inner loop takes its edges backwards, head to tail.
    for (int i = 0; i < 4; ++i) {
      const int k = h == R ? i : 3 - i;
      const double* p = corners[k];
      const double* q = corners[(k + 1) % 4];
      KROPLine* pl = f->CreatePLine(KROSurParam(p[0], p[1]), KROSurParam(q[0], q[1]), plane);
      KROEdge* e = s.body->CreateEdge();
      kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {static_cast<KROCurve*>(pl)}), v[k], v[(k + 1) % 4]);
      face->AddBoundingCell(e, static_cast<int16_t>(h == R ? 1 : -1), loop, pl);
    }
    loop->Done();
  }
  s.shell->AddCell(face, 1);
  s.body->Completed(1, "square ring");
  return s.body;
}

// The shells (domains of dimension 2 in a volume) and their locations.
struct Shells {
  int outer = 0, inner = 0, volumes = 0;
};

Shells CountShells(KROBody* body) {
  Shells out;
  KROListPtrKROCell volumes;
  body->GetAllCells(volumes, 3);
  out.volumes = volumes.Size();
  for (int32_t i = 1; i <= volumes.Size(); ++i)
    for (int32_t k = 1; k <= volumes[i]->GetNbDomains(); ++k) {
      KRODomain* shell = volumes[i]->GetDomain(k);
      if (shell->GetLocation() == 1) ++out.outer;
      if (shell->GetLocation() == -1) ++out.inner;
    }
  return out;
}

// The largest distance from the z axis a shell's faces reach, from their
// surfaces: a torus about z its major plus minor radius (its major radius
// checked against the profile's centre), a cylinder about z its radius.
double Reach(KRODomain* shell, double cx) {
  double reach = 0.0;
  for (int32_t i = 1; i <= shell->GetNbCellUses(); ++i) {
    KROSurface* surface = static_cast<KROFace*>(shell->GetCell(i))->GetSurface();
    if (auto* torus = dynamic_cast<KROTorus*>(surface)) {
      EXPECT_NEAR(torus->GetMajorRadius(), cx, 1e-9);
      reach = std::max(reach, torus->GetMajorRadius() + torus->GetMinorRadius());
    } else if (auto* cylinder = dynamic_cast<KROCylinder*>(surface)) {
      reach = std::max(reach, cylinder->GetRadius());
    } else {
      EXPECT_NE(dynamic_cast<KROPlane*>(surface), nullptr);
    }
  }
  return reach;
}

struct AnnulusCase {
  const char* name;
  bool square;  // the square ring, else the annulus
  double cx, cz, r, R;
  double start, end;
  int faces;
};

class AnnulusTurn : public OperatorTest, public ::testing::WithParamInterface<AnnulusCase> {};

// A full turn of an annulus about z: a torus with a toroidal cavity.
// Volume by Pappus: 2 pi cx times the annulus' area pi (R^2 - r^2); the
// outer shell is the torus of tube R, the inner one that of tube r, each
// of the two faces the center's halves sweep. A cavity bound the wrong way
// would add its volume instead of taking it away (2 pi cx pi (R^2 + r^2)).
TEST_P(AnnulusTurn, HollowTorus) {
  const AnnulusCase& c = GetParam();
  KROBody* profile =
      c.square ? XZSquareRing(factory, c.cx, c.cz, c.r, c.R) : XZAnnulus(factory, c.cx, c.cz, c.r, c.R);
  KROPLXJournalList journal;
  KRORevol revol(factory, profile, KROMathAxis(), c.start, c.end, &journal);
  revol.Run();
  KROBody* result = revol.GetResult();
  KROBodyChecker checker(result);
  EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
  const double area = (c.square ? 4.0 : KROPI) * (c.R * c.R - c.r * c.r);
  const double volume = 2.0 * KROPI * c.cx * area;
  KRODynMassProperties3DPLX mass(result, 1e-9);
  EXPECT_NEAR(mass.GetVolume(), volume, volume * 1e-7);
  ASSERT_EQ(result->GetNbDomains(), 1);
  const Shells shells = CountShells(result);
  EXPECT_EQ(shells.volumes, 1);
  EXPECT_EQ(shells.outer, 1);
  EXPECT_EQ(shells.inner, 1);
  KROListPtrKROCell volumes, faces;
  result->GetAllCells(volumes, 3);
  ASSERT_EQ(volumes.Size(), 1);
  ASSERT_EQ(volumes[1]->GetNbDomains(), 2);
  double sense = 0.0;
  for (int32_t k = 1; k <= 2; ++k) {
    KRODomain* shell = volumes[1]->GetDomain(k);
    const bool outer = shell->GetLocation() == 1;
    // The outer shell reaches cx + R from the axis, the cavity cx + r; each
    // has half the faces.
    EXPECT_NEAR(Reach(shell, c.cx), c.cx + (outer ? c.R : c.r), 1e-9) << (outer ? "outer" : "inner");
    EXPECT_EQ(shell->GetNbCellUses(), c.faces / 2) << (outer ? "outer" : "inner");
    // Each torus face's normal, times its side in the shell, points away
    // from the tube's centre circle on the outer shell and toward it on
    // the cavity's: the same sign as the outer shell's faces with the
    // sign of the location.
    for (int32_t i = 1; i <= shell->GetNbCellUses(); ++i) {
      int16_t side = 1;
      auto* face = static_cast<KROFace*>(shell->GetCell(i, &side));
      if (!dynamic_cast<KROTorus*>(face->GetSurface())) continue;
      KROSurLimits limits;
      face->GetSurface()->GetLimits(limits);
      const KROSurParam mid = limits.GetParamAtRatio(0.5, 0.5);
      KROMathPoint p;
      KROMathVector su, sv;
      face->GetSurface()->Evaluate(mid.GetU(), mid.GetV(), &p, &su, &sv);
      const double rho = std::hypot(p.GetX(), p.GetY());
      const KROMathPoint tube(c.cx * p.GetX() / rho, c.cx * p.GetY() / rho, c.cz);
      const double away = side * ((su ^ sv) * (p - tube)) * (outer ? 1.0 : -1.0);
      if (sense == 0.0) sense = away > 0.0 ? 1.0 : -1.0;
      EXPECT_GT(away * sense, 0.0) << (outer ? "outer" : "inner") << " face " << i;
    }
  }
  result->GetAllCells(faces, 2);
  EXPECT_EQ(faces.Size(), c.faces);
  // The whole journal is consistent.
  KROTopCheckJournal check(&journal, result, profile, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { check.Check(); }), "");
}

// The square ring's planar sides sweep into rings, one face each (two
// per shell), beside the four half cylinders of each shell.
INSTANTIATE_TEST_SUITE_P(
    Profiles, AnnulusTurn,
    ::testing::Values(AnnulusCase{"CentredAtFive", false, 5.0, 0.0, 1.0, 2.0, 0.0, 2.0 * KROPI, 4},
                      AnnulusCase{"RaisedAndThin", false, 7.0, 3.0, 2.5, 3.0, 0.0, 2.0 * KROPI, 4},
                      AnnulusCase{"ShiftedStart", false, 5.0, 0.0, 1.0, 2.0, 1.0, 1.0 + 2.0 * KROPI, 4},
                      AnnulusCase{"SquareRing", true, 5.0, 0.0, 1.0, 2.0, 0.0, 2.0 * KROPI, 12}),
    [](const ::testing::TestParamInfo<AnnulusCase>& info) { return std::string(info.param.name); });

}  // namespace
