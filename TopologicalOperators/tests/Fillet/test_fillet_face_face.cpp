// Constant fillets between two sets of faces through the fillet driver:
// the L-block's re-entrant corner (its faces y = 10 and x = 10), faces that
// share no edge, refusals; in place and turned 30 degrees about
// (1,2,3)/sqrt(14) and moved by (7,-4,2).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "FilletTestChecks.h"
#include "../Ribbon/RibbonStrips.h"
#include "KROBodyChecker.h"
#include "KROCartesianPoint.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROEdge.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROFilletFaceFace.h"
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
#include "KROVertex.h"
#include "KROBlendRib.h"
#include "KRODomain.h"

namespace {

using ribbon_test::Placement;

constexpr double kResolution = 1.0e-3;
constexpr double kAreaRelative = 1.0e-4;
constexpr int kBadInput = 0x2000f;

// The class and number of the error a call raises; ("", -1) when it returns.
using fillet_test::Kind;

// A prism of height 30 over a profile (counter-clockwise in x, y).
kro_test::Solid BuildPrism(KROGeoFactory* f, const Placement& p, const std::vector<std::pair<double, double>>& xy,
                           double height) {
  std::vector<KROMathPoint> points;
  const int n = static_cast<int>(xy.size());
  for (double z : {0.0, height})
    for (const auto& [x, y] : xy) points.push_back(p.At(x, y, z));
  std::vector<std::vector<int>> faces(2);
  for (int i = n - 1; i >= 0; --i) faces[0].push_back(i);
  for (int i = 0; i < n; ++i) faces[1].push_back(n + i);
  for (int i = 0; i < n; ++i) faces.push_back({i, (i + 1) % n, (i + 1) % n + n, i + n});
  return kro_test::BuildPolyhedron(f, points, faces, 0);
}

class FaceFace : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
    place = GetParam() ? ribbon_test::TurnedPlacement(KROMathVector(1, 2, 3) / std::sqrt(14.0), KROPI / 6,
                                                      KROMathVector(7, -4, 2))
                       : Placement();
  }
  void TearDown() override { PLXCloseRootContainer(f); }
  KROMathPoint Local(const KROMathPoint& p) const {
    const KROMathVector q = p - place.origin;
    return KROMathPoint(q * place.ex, q * place.ey, q * place.ez);
  }
  KROMathPoint Centre(KROFace* face) const {
    KROListPtrKROCell vertices;
    face->GetDomain(1)->GetAllCells(vertices, 0);
    double x = 0, y = 0, z = 0;
    for (int32_t i = 1; i <= vertices.Size(); ++i) {
      const KROMathPoint p = Local(static_cast<KROVertex*>(vertices[i])->GetPoint()->GetMathPoint());
      x += p.GetX();
      y += p.GetY();
      z += p.GetZ();
    }
    const double n = vertices.Size();
    return KROMathPoint(x / n, y / n, z / n);
  }
  // The face of s whose centre is (x, y, z) in the placement's frame.
  KROFace* FaceAt(const kro_test::Solid& s, double x, double y, double z) const {
    for (KROFace* face : s.faces) {
      const KROMathPoint c = Centre(face);
      if (std::fabs(c.GetX() - x) + std::fabs(c.GetY() - y) + std::fabs(c.GetZ() - z) < kResolution) return face;
    }
    return nullptr;
  }
  double WorstOnSurface(KROFace* face, const std::function<double(const KROMathPoint&)>& off) const {
    return fillet_test::WorstOnSurface(face, off, [this](const KROMathPoint& p) { return Local(p); });
  }
  // The faces of the shell the journal reports created (21), through their
  // last images.
  static std::vector<KROFace*> Created(KROPLXJournalList& journal, KRODomain* shell) {
    KROListPtrKROCell cells;
    shell->GetAllCells(cells, 2);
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
  // Where the journal says a face comes from: 21 when it is (an image of)
  // a face reported created from the body's former faces, 23 when it is an
  // image of one of them; 0 when the journal does not account for it.
  static int Origin(KROPLXJournalList& journal, const std::vector<KROFace*>& former, KROGeometry* face,
                    int depth = 0) {
    auto isFormer = [&](KROGeometry* g) { return std::find(former.begin(), former.end(), g) != former.end(); };
    for (KROPLXJournal* child = journal.Next(); child && depth < 16; child = journal.Next(child)) {
      const KROPLXJournalItem* item = child->CastToReportItem();
      if (!item || item->GetNewObjects().Locate(face) == 0) continue;
      const KROListPtrKROGeometry& old = item->GetOldObjects();
      if (item->GetType() == 21) {
        bool fromFormer = old.Size() > 0;
        for (int32_t k = 1; k <= old.Size(); ++k)
          fromFormer = fromFormer && (isFormer(old[k]) || Origin(journal, former, old[k], depth + 1));
        return fromFormer ? 21 : 0;
      }
      if ((item->GetType() == 23 || item->GetType() == 24) && old.Size() == 1)
        return isFormer(old[1]) ? 23 : Origin(journal, former, old[1], depth + 1);
    }
    return 0;
  }
  // The journal accounts for every face of the shell: one of the former
  // faces untouched, or `blends` blend faces and `cut` changed faces.
  static void ExpectJournalAccounts(KROPLXJournalList& journal, const std::vector<KROFace*>& former, KRODomain* shell,
                                    int blends, int cut) {
    KROListPtrKROCell cells;
    shell->GetAllCells(cells, 2);
    int created = 0, changed = 0;
    for (int32_t i = 1; i <= cells.Size(); ++i) {
      auto* face = static_cast<KROFace*>(cells[i]);
      if (std::find(former.begin(), former.end(), face) != former.end()) continue;
      const int found = Origin(journal, former, face);
      EXPECT_NE(found, 0) << "face " << i << " not accounted for";
      created += found == 21;
      changed += found == 23;
    }
    EXPECT_EQ(created, blends);
    EXPECT_EQ(changed, cut);
  }
  struct Snapshot {
    KRODomain* domain;
    KROListPtrKROCell cells;
    int objects;
  };
  Snapshot Take(const kro_test::Solid& s) const {
    Snapshot t{s.body->GetDomain(1), KROListPtrKROCell(), f->GetNbObjects()};
    t.domain->GetAllCells(t.cells, -1);
    return t;
  }
  void ExpectUnchanged(const kro_test::Solid& s, const Snapshot& t) const {
    EXPECT_EQ(f->GetNbObjects(), t.objects);
    ASSERT_EQ(s.body->GetNbDomains(), 1);
    EXPECT_EQ(s.body->GetDomain(1), t.domain);
    KROListPtrKROCell cells;
    t.domain->GetAllCells(cells, -1);
    ASSERT_EQ(cells.Size(), t.cells.Size());
    for (int32_t i = 1; i <= cells.Size(); ++i) EXPECT_EQ(cells[i], t.cells[i]) << i;
  }
  // The body after the run: one closed shell of `faces` faces enclosing
  // `volume`, passing the body checker.
  void ExpectClosedSolid(const kro_test::Solid& s, int faces, double volume, double blendArea) const {
    ASSERT_EQ(s.body->GetNbDomains(), 1);
    KROListPtrKROCell cells;
    s.body->GetDomain(1)->GetAllCells(cells, 2);
    EXPECT_EQ(cells.Size(), faces);
    std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(s.body));
    EXPECT_NEAR(mp->GetVolume(), volume, blendArea * kResolution / 10);
    KROBodyChecker checker(s.body);
    EXPECT_EQ(checker.Run(), 0) << checker.GetKey() << " " << checker.GetMessage();
  }
  double Area(KROFace* face) const {
    std::unique_ptr<KRODynMassProperties2D> mp(KRODynCreateMassProperties2D(face));
    return mp->GetArea();
  }
  // Runs the face-face request; the journal kept for the checks.
  void RunFaceFace(const kro_test::Solid& s, double r, KROFace* left, KROFace* right, KROPLXJournalList& journal) {
    KROMultiRibbonFillet driver(s.body, s.body, &journal);
    KROListPtrKROFace l, rr;
    l.Append(left);
    rr.Append(right);
    driver.AppendFaceFaceFillet(r, s.body, l, s.body, rr, nullptr, KROBody::KROPropagationTangent);
    driver.Run(false);
  }

  KROGeoFactory* f = nullptr;
  Placement place;
};

const std::vector<std::pair<double, double>> kLProfile = {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}};

// The L-block's re-entrant corner, faces y = 10 and x = 10 in either order,
// r = 2: the quarter cylinder of radius 2 about x = 12, y = 12 fills the
// corner: V = 9000 + (4 - pi) 30, the blend face 30 pi on that cylinder,
// 9 faces (the two side faces and both ends cut, the blend face added).
TEST_P(FaceFace, LBlockReEntrantCorner) {
  for (bool swapped : {false, true}) {
    SCOPED_TRACE(swapped ? "x = 10 first" : "y = 10 first");
    const kro_test::Solid l = BuildPrism(f, place, kLProfile, 30);
    KROFace* y10 = FaceAt(l, 15, 10, 15);
    KROFace* x10 = FaceAt(l, 10, 15, 15);
    ASSERT_NE(y10, nullptr);
    ASSERT_NE(x10, nullptr);
    KROPLXJournalList journal;
    const auto [kind, number] = Kind([&] { RunFaceFace(l, 2.0, swapped ? x10 : y10, swapped ? y10 : x10, journal); });
    ASSERT_EQ(kind, "") << number;
    const double blend = 30 * KROPI;
    ExpectClosedSolid(l, 9, 9000 + (4 - KROPI) * 30, blend);
    // The blend face from its supports; the two side faces cut and the
    // two end faces grown.
    ExpectJournalAccounts(journal, l.faces, l.body->GetDomain(1), 1, 4);
    const std::vector<KROFace*> made = Created(journal, l.body->GetDomain(1));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_LE(WorstOnSurface(made[0], [](const KROMathPoint& p) { return std::hypot(p.GetX() - 12, p.GetY() - 12) - 2; }),
              kResolution / 10);
    EXPECT_NEAR(Area(made[0]), blend, kAreaRelative * blend);
  }
}

// Convex corners along z of 30-high prisms, r = 2, the ball about
// (8, 18, z): on B's faces x = 10 and y = 20 (the edge E between them), and
// on a profile whose corner (10, 20) is cut by the chamfer from (10, 19) to
// (9, 20), whose faces x = 10 and y = 20 share no edge (the ball's contacts
// at y = 18 and x = 8 lie on them, its arc outside the chamfer's triangle,
// x + y = 28 + 2 sqrt(2) < 29 at its nearest): the fillet takes the section
// 4 - pi off the square corner either way, V = 6000 - (4 - pi) 30, the
// chamfer's face replaced by the blend face, 7 faces; the blend face 30 pi
// on the cylinder of radius 2 about x = 8, y = 18. Either order of the sets.
TEST_P(FaceFace, ConvexCornerWithOrWithoutACommonEdge) {
  const std::vector<std::pair<const char*, std::vector<std::pair<double, double>>>> profiles = {
      {"common edge", {{0, 0}, {10, 0}, {10, 20}, {0, 20}}},
      {"no common edge", {{0, 0}, {10, 0}, {10, 19}, {9, 20}, {0, 20}}},
  };
  for (const auto& profile : profiles)
    for (bool swapped : {false, true}) {
      SCOPED_TRACE(std::string(profile.first) + (swapped ? ", y = 20 first" : ", x = 10 first"));
      const kro_test::Solid b = BuildPrism(f, place, profile.second, 30);
      KROFace* x10 = nullptr;
      KROFace* y20 = nullptr;
      for (KROFace* face : b.faces) {
        const KROMathPoint c = Centre(face);
        if (std::fabs(c.GetX() - 10) < kResolution && std::fabs(c.GetZ() - 15) < kResolution) x10 = face;
        if (std::fabs(c.GetY() - 20) < kResolution && std::fabs(c.GetZ() - 15) < kResolution) y20 = face;
      }
      ASSERT_NE(x10, nullptr);
      ASSERT_NE(y20, nullptr);
      KROPLXJournalList journal;
      const auto [kind, number] =
          Kind([&] { RunFaceFace(b, 2.0, swapped ? y20 : x10, swapped ? x10 : y20, journal); });
      ASSERT_EQ(kind, "") << number;
      const double blend = 30 * KROPI;
      ExpectClosedSolid(b, 7, 6000 - (4 - KROPI) * 30, blend);
      ExpectJournalAccounts(journal, b.faces, b.body->GetDomain(1), 1, 4);
      const std::vector<KROFace*> made = Created(journal, b.body->GetDomain(1));
      ASSERT_EQ(made.size(), 1u);
      EXPECT_LE(WorstOnSurface(made[0], [](const KROMathPoint& p) { return std::hypot(p.GetX() - 8, p.GetY() - 18) - 2; }),
                kResolution / 10);
      EXPECT_NEAR(Area(made[0]), blend, kAreaRelative * blend);
    }
}

// The same re-entrant corner as an edge fillet of the L-block's concave
// edge: the same closed form, the end faces grown by the section.
TEST_P(FaceFace, LBlockReEntrantEdgeFilletGrowsTheEndFaces) {
  const kro_test::Solid l = BuildPrism(f, place, kLProfile, 30);
  KROEdge* corner = nullptr;
  for (KROEdge* edge : l.edges) {
    KROVertex *v0 = nullptr, *v1 = nullptr;
    edge->GetVertices(&v0, &v1);
    const KROMathPoint a = Local(v0->GetPoint()->GetMathPoint()), b = Local(v1->GetPoint()->GetMathPoint());
    if (std::hypot(a.GetX() - 10, a.GetY() - 10) + std::hypot(b.GetX() - 10, b.GetY() - 10) < kResolution)
      corner = edge;
  }
  ASSERT_NE(corner, nullptr);
  KROPLXJournalList journal;
  const auto [kind, number] = Kind([&] {
    KROMultiRibbonFillet driver(l.body, l.body, &journal);
    driver.AppendEdgeFilletLazy(2.0, corner, KROBody::KROPropagationTangent);
    driver.Run(false);
  });
  ASSERT_EQ(kind, "") << number;
  const double blend = 30 * KROPI;
  ExpectClosedSolid(l, 9, 9000 + (4 - KROPI) * 30, blend);
  const std::vector<KROFace*> made = Created(journal, l.body->GetDomain(1));
  ASSERT_EQ(made.size(), 1u);
  EXPECT_LE(WorstOnSurface(made[0], [](const KROMathPoint& p) { return std::hypot(p.GetX() - 12, p.GetY() - 12) - 2; }),
            kResolution / 10);
}

// A curved set against a plane: the cylinder R = 10, H = 20 (its lateral
// face in two halves, one set) against its top disc, r = 2, either order:
// the top rim's fillet, the torus (8, 2), blend area pi^2 r (R - r) +
// 2 pi r^2, V = 2000 pi - 2 pi [(R - r)(1 - pi/4) r^2 + r^3 / 6] (Pappus),
// 6 faces, the journal accounting for each (the ring's blend faces made
// from their supports, the disc and both halves cut). The other rims of
// solids of revolution: Chains.RimsOnTheirTorus.
TEST_P(FaceFace, CylinderAgainstItsTopDiscHolds) {
  for (bool swapped : {false, true}) {
    SCOPED_TRACE(swapped ? "disc first" : "lateral faces first");
    const kro_test::Solid c = kro_test::BuildCylinder(f, place.At(0, 0, 0), place.At(0, 0, 20), 10.0, 0);
    KROListPtrKROFace lateral, top;
    for (KROFace* face : c.faces) {
      const double z = Centre(face).GetZ();
      if (std::fabs(z - 20) < kResolution) top.Append(face);
      if (std::fabs(z - 10) < kResolution) lateral.Append(face);
    }
    ASSERT_EQ(top.Size(), 1);
    ASSERT_EQ(lateral.Size(), 2);
    KROPLXJournalList journal;
    const auto [kind, number] = Kind([&] {
      KROMultiRibbonFillet driver(c.body, c.body, &journal);
      driver.AppendFaceFaceFillet(2.0, c.body, swapped ? top : lateral, c.body, swapped ? lateral : top, nullptr,
                                  KROBody::KROPropagationTangent);
      driver.Run(false);
    });
    ASSERT_EQ(kind, "") << number;
    const double R = 10, r = 2;
    const double blend = KROPI * KROPI * r * (R - r) + 2 * KROPI * r * r;
    ExpectClosedSolid(c, 6, 2000 * KROPI - 2 * KROPI * ((R - r) * (1 - KROPI / 4) * r * r + r * r * r / 6), blend);
    const std::vector<KROFace*> made = Created(journal, c.body->GetDomain(1));
    ASSERT_EQ(made.size(), 2u);
    ExpectJournalAccounts(journal, c.faces, c.body->GetDomain(1), 2, 3);
    double area = 0;
    for (KROFace* face : made) {
      area += Area(face);
      EXPECT_LE(WorstOnSurface(face,
                               [&](const KROMathPoint& p) {
                                 return std::hypot(std::hypot(p.GetX(), p.GetY()) - (R - r), p.GetZ() - (20 - r)) - r;
                               }),
                kResolution / 10);
    }
    EXPECT_NEAR(area, blend, kAreaRelative * blend);
  }
}

// Radii too large for the faces: no ball touches both within them (the
// L-block's faces are 10 wide, B's 10 and 20), refused with 28
// "TopOpIntRibbonInitialization"; the body, the journal and the factory as
// they were.
TEST_P(FaceFace, RadiusTooLargeIsRefused) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> profile;
    KROMathPoint onX, onY;  // the centres of the two faces, on x = const and y = const
    double r;
  };
  const std::vector<Case> cases = {
      {"re-entrant corner, r = 12", kLProfile, KROMathPoint(10, 15, 15), KROMathPoint(15, 10, 15), 12},
      {"convex corner, r = 12", {{0, 0}, {10, 0}, {10, 20}, {0, 20}}, KROMathPoint(10, 10, 15),
       KROMathPoint(5, 20, 15), 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const kro_test::Solid s = BuildPrism(f, place, c.profile, 30);
    KROFace* onX = FaceAt(s, c.onX.GetX(), c.onX.GetY(), c.onX.GetZ());
    KROFace* onY = FaceAt(s, c.onY.GetX(), c.onY.GetY(), c.onY.GetZ());
    ASSERT_TRUE(onX && onY);
    const Snapshot before = Take(s);
    KROPLXJournalList journal;
    const auto [kind, number] = Kind([&] { RunFaceFace(s, c.r, onY, onX, journal); });
    EXPECT_EQ(kind, "KROTopOpIntError");
    EXPECT_EQ(number, 28);
    EXPECT_EQ(journal.Next(), nullptr);
    ExpectUnchanged(s, before);
  }
}

// Refusals before anything is made: a body that is not a support body, a
// null shell, an empty set in the short form, an empty right set on the
// left shell (at the run). The body, the journal and the factory stay as
// they were.
TEST_P(FaceFace, BadInputIsRefusedAndLosesNothing) {
  const kro_test::Solid l = BuildPrism(f, place, kLProfile, 30);
  const kro_test::Solid other = BuildPrism(f, place, kLProfile, 10);
  KROFace* y10 = FaceAt(l, 15, 10, 15);
  KROFace* x10 = FaceAt(l, 10, 15, 15);
  KROFace* away = FaceAt(other, 15, 10, 5);
  ASSERT_NE(away, nullptr);
  KROListPtrKROFace left, right, none, far;
  left.Append(y10);
  right.Append(x10);
  far.Append(away);
  KRODomain* shell = l.shell;
  const std::vector<std::pair<const char*, std::function<void(KROMultiRibbonFillet&)>>> cases = {
      {"left body not a support body",
       [&](KROMultiRibbonFillet& d) {
         d.AppendFaceFaceFillet(2.0, other.body, far, l.body, right, nullptr, KROBody::KROPropagationTangent);
       }},
      {"null shell",
       [&](KROMultiRibbonFillet& d) {
         d.AppendFaceFaceFillet(2.0, l.body, nullptr, left, l.body, shell, right, nullptr, nullptr,
                                KROBody::KROPropagationTangent);
       }},
      {"empty set, short form",
       [&](KROMultiRibbonFillet& d) {
         d.AppendFaceFaceFillet(2.0, l.body, none, l.body, right, nullptr, KROBody::KROPropagationTangent);
       }},
      {"empty right set on the left shell",
       [&](KROMultiRibbonFillet& d) {
         d.AppendFaceFaceFillet(2.0, l.body, shell, left, l.body, shell, none, nullptr, nullptr,
                                KROBody::KROPropagationTangent);
         d.Run(false);
       }},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.first);
    const auto& call = item.second;
    const Snapshot before = Take(l);
    KROPLXJournalList journal;
    {
      KROMultiRibbonFillet driver(l.body, l.body, &journal);
      const auto [kind, number] = Kind([&] { call(driver); });
      EXPECT_EQ(kind, "TopologicalOperatorsInternalError");
      EXPECT_EQ(number, kBadInput);
      EXPECT_EQ(driver.GetNbInitialisations(), 0);
    }
    EXPECT_EQ(journal.Next(), nullptr);
    ExpectUnchanged(l, before);
  }
}

// The initialisation owns its rows' steps and its ribbons: never copied.
static_assert(!std::is_copy_constructible_v<KROFilletFaceFace> && !std::is_copy_assignable_v<KROFilletFaceFace>);

// The initialisation on its own.
class Exposed : public KROFilletFaceFace {
 public:
  using KROFilletFaceFace::KROFilletFaceFace;
  using KROFilletFaceFace::Inits;
  using KROFilletFaceFace::Rows;
};

// The sets' shells and kinds: a null shell, a solid against a skin; the
// orientations given for a solid are dropped, for a skin kept only when
// one of them tells a side (1 or -1); on one shell the first pair of faces
// sharing an edge gives them (tuning 0), a pair sharing none (1, 1) with
// the tuning left at 1, two shells none; a face outside its set's shell,
// an empty right set on the left shell refused.
TEST_P(FaceFace, SetsShellsAndOrientations) {
  const kro_test::Solid l = BuildPrism(f, place, kLProfile, 30);
  const kro_test::Solid other = BuildPrism(f, place, kLProfile, 10);
  KRODomain* shell = l.shell;
  KRODomain* otherShell = other.shell;
  KROBody* skinBody = f->CreateBody();
  KRODomain* skin = skinBody->CreateShell(3);
  skinBody->AddDomain(skin);
  KRODomain* skin2 = skinBody->CreateShell(3);
  skinBody->AddDomain(skin2);
  KROFace* y10 = FaceAt(l, 15, 10, 15);
  KROFace* x10 = FaceAt(l, 10, 15, 15);
  KROFace* y20 = FaceAt(l, 5, 20, 15);  // shares no edge with y = 10
  KROFace* away = FaceAt(other, 15, 10, 5);
  ASSERT_TRUE(y10 && x10 && y20 && away);
  auto list = [](std::vector<KROFace*> faces) {
    KROListPtrKROFace out;
    for (KROFace* face : faces) out.Append(face);
    return out;
  };
  auto raw = [](std::vector<int> values) {
    KRORawCollint out;
    for (int v : values) out.Append(v);
    return out;
  };
  const auto tangent = KROBody::KROPropagationTangent;
  {
    SCOPED_TRACE("construction refusals");
    const KROListPtrKROFace a = list({y10}), none;
    EXPECT_EQ(Kind([&] { Exposed(2, l.body, l.body, nullptr, &a, l.body, shell, &a, nullptr, nullptr, tangent); }).second,
              kBadInput);
    EXPECT_EQ(Kind([&] { Exposed(2, l.body, l.body, shell, &a, l.body, nullptr, &a, nullptr, nullptr, tangent); }).second,
              kBadInput);
    EXPECT_EQ(Kind([&] { Exposed(2, l.body, l.body, shell, &a, skinBody, skin, &none, nullptr, nullptr, tangent); }).second,
              0x20008);
    EXPECT_EQ(Kind([&] { Exposed(2, l.body, skinBody, skin, &none, l.body, shell, &a, nullptr, nullptr, tangent); }).second,
              0x20008);
  }
  {
    SCOPED_TRACE("orientations given");
    const KROListPtrKROFace none;
    const KRORawCollint tells = raw({1, 2}), silent = raw({0, 2});
    const KROListPtrKROFace a = list({y10}), b = list({x10});
    EXPECT_EQ(Exposed(2, l.body, l.body, shell, &a, l.body, shell, &b, nullptr, &tells, tangent).GetOrientations().Size(), 0);
    Exposed kept(2, skinBody, skinBody, skin, &none, skinBody, skin2, &none, nullptr, &tells, tangent);
    ASSERT_EQ(kept.GetOrientations().Size(), 2);
    EXPECT_EQ(kept.GetOrientations()[1], 1);
    EXPECT_EQ(kept.GetOrientations()[2], 2);
    EXPECT_EQ(kept.GetSkinMode(), 1);
    EXPECT_EQ(Exposed(2, skinBody, skinBody, skin, &none, skinBody, skin2, &none, nullptr, &silent, tangent)
                  .GetOrientations()
                  .Size(),
              0);
  }
  struct Row {
    const char* name;
    std::vector<KROFace*> left, right;
    KRODomain* rightShell;
    KROBody* rightBody;
    int orientations, tuning, bodies, leftCount, rightCount;
  };
  KROListPtrKROCell all;
  shell->GetAllCells(all, 2);
  const std::vector<Row> rows = {
      {"common edge", {y10}, {x10}, shell, l.body, 2, 0, 2, 1, 1},
      {"no common edge", {y10}, {y20}, shell, l.body, 2, 1, 2, 1, 1},
      {"two shells", {y10}, {away}, otherShell, other.body, 0, 1, 2, 1, 1},
      {"empty left set: every face of the shell", {}, {x10}, shell, l.body, 2, 0, 2, all.Size(), 1},
      {"empty right set on another shell", {y10}, {}, otherShell, other.body, 0, 1, 2, 1, 8},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const KROListPtrKROFace a = list(row.left), b = list(row.right);
    Exposed init(2, l.body, l.body, shell, &a, row.rightBody, row.rightShell, &b, nullptr, nullptr, tangent);
    KROListPtrKROBody bodies;
    KROListPtrKRODomain domains;
    init.InitLocals(bodies, domains);
    EXPECT_EQ(init.GetOrientations().Size(), row.orientations);
    EXPECT_EQ(init.GetOrientationTuning(), row.tuning);
    EXPECT_EQ(bodies.Size(), row.bodies);
    EXPECT_EQ(init.GetLeftFaces().Size(), row.leftCount);
    EXPECT_EQ(init.GetRightFaces().Size(), row.rightCount);
  }
  {
    SCOPED_TRACE("the common edge's orientations: the ball on the concave side of the re-entrant edge");
    const KROListPtrKROFace a = list({y10}), b = list({x10});
    Exposed init(2, l.body, l.body, shell, &a, l.body, shell, &b, nullptr, nullptr, tangent);
    KROListPtrKROBody bodies;
    KROListPtrKRODomain domains;
    init.InitLocals(bodies, domains);
    ASSERT_EQ(init.GetOrientations().Size(), 2);
    EXPECT_EQ(init.GetOrientations()[1], -1);
  }
  {
    SCOPED_TRACE("refused sets");
    const KROListPtrKROFace outside = list({away}), a = list({y10}), none;
    Exposed wrong(2, l.body, l.body, shell, &outside, l.body, shell, &a, nullptr, nullptr, tangent);
    KROListPtrKROBody bodies;
    KROListPtrKRODomain domains;
    EXPECT_EQ(Kind([&] { wrong.InitLocals(bodies, domains); }).second, 0x20002);
    Exposed empty(2, l.body, l.body, shell, &a, l.body, shell, &none, nullptr, nullptr, tangent);
    EXPECT_EQ(Kind([&] { empty.InitLocals(bodies, domains); }).second, kBadInput);
  }
}

// Rows and inits without steps (null entries): the best row is the first
// one whose chosen range holds no step outside, a row without a chosen
// range is never read nor chosen, the inits follow their rows through the
// exchange, a row of one init is continuous, cleaning a row past the last
// does nothing, and a single row leaves no other solution to hand out.
TEST_P(FaceFace, RowsInitsAndTheBestRow) {
  const kro_test::Solid l = BuildPrism(f, place, kLProfile, 30);
  KRODomain* shell = l.shell;
  KROListPtrKROFace a, b;
  a.Append(FaceAt(l, 15, 10, 15));
  b.Append(FaceAt(l, 10, 15, 15));
  auto row = [](int steps, int first, int last, int index) {
    KROFaceFaceInit r;
    for (int k = 0; k < steps; ++k) r.nuplets.Append(nullptr);
    r.firstChosen = first;
    r.lastChosen = last;
    r.row = index;
    return r;
  };
  auto init = [](int first, int last, int index) {
    KROFaceFaceInit i;
    i.firstChosen = i.packetFirst = first;
    i.lastChosen = i.packetLast = last;
    i.row = index;
    return i;
  };
  struct Case {
    const char* name;
    std::vector<KROFaceFaceInit> rows, inits;
    int best;  // the row (before) that comes first
  };
  const std::vector<Case> cases = {
      {"first row undecided, second chosen", {row(1, 1, 1, 0), row(2, 1, 2, 1)}, {init(1, 1, 0), init(1, 2, 1)}, 1},
      {"first row without range", {row(3, 0, 0, 0), row(2, 1, 2, 1), row(1, 1, 1, 2)},
       {init(1, 2, 1), init(1, 1, 2)}, 1},
      {"no row with a range", {row(3, 0, 0, 0), row(2, 0, 0, 1)}, {}, 0},
      {"one row", {row(2, 1, 2, 0)}, {init(1, 2, 0)}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Exposed ff(2, l.body, l.body, shell, &a, l.body, shell, &b, nullptr, nullptr, KROBody::KROPropagationTangent);
    ff.Rows() = c.rows;
    ff.Inits() = c.inits;
    const size_t firstSize = static_cast<size_t>(c.rows[static_cast<size_t>(c.best)].nuplets.Size());
    ff.GetBestInitSelection();
    EXPECT_EQ(static_cast<size_t>(ff.GetRows()[0].nuplets.Size()), firstSize);
    for (size_t k = 0; k < ff.GetRows().size(); ++k) EXPECT_EQ(ff.GetRows()[k].row, static_cast<int32_t>(k));
    // Each init still names the row holding its range.
    for (const KROFaceFaceInit& i : ff.GetInits()) {
      const KROFaceFaceInit& owner = ff.GetRows()[static_cast<size_t>(i.row)];
      EXPECT_LE(i.lastChosen, owner.nuplets.Size());
      EXPECT_GE(i.firstChosen, owner.firstChosen);
    }
    EXPECT_TRUE(ff.ContinuousRibbonSolution(0, nullptr));
    ff.CleanInits(static_cast<int32_t>(ff.GetRows().size()));
    EXPECT_EQ(static_cast<size_t>(ff.GetRows()[0].nuplets.Size()), firstSize);
    if (c.rows.size() == 1) {
      int out = 7;
      EXPECT_FALSE(ff.StillValidInitalSolution(&out));
      EXPECT_EQ(out, 7);
    }
  }
}

// The initialisation run on the L-block's corner: one row seeds the
// ribbon with its chosen steps, every one of them inside both faces and
// matching the sets; the seeded run is continuous; no further solution.
TEST_P(FaceFace, SeedsTheRibbonFromTheBestRow) {
  const kro_test::Solid l = BuildPrism(f, place, kLProfile, 30);
  KRODomain* shell = l.shell;
  KROListPtrKROFace a, b;
  a.Append(FaceAt(l, 15, 10, 15));
  b.Append(FaceAt(l, 10, 15, 15));
  Exposed ff(2, l.body, l.body, shell, &a, l.body, shell, &b, nullptr, nullptr,
             KROBody::KROPropagationTangent);
  ff.Run();
  ASSERT_TRUE(ff.Seeded());
  ASSERT_GE(ff.GetRows().size(), 1u);
  const KROFaceFaceInit& first = ff.GetRows()[0];
  ASSERT_NE(first.ribbon, nullptr);
  EXPECT_EQ(first.ribbon, ff.GetRib(0));
  ASSERT_GE(first.firstChosen, 1);
  for (int32_t i = first.firstChosen; i <= first.lastChosen; ++i) EXPECT_TRUE(ff.IsMatching(first.ribbon->GetNuplet(i)));
  EXPECT_TRUE(ff.ContinuousRibbonSolution(0, first.ribbon));
  int out = -1;
  EXPECT_FALSE(ff.StillValidInitalSolution(&out));
  EXPECT_EQ(out, -1);
}

INSTANTIATE_TEST_SUITE_P(Placements, FaceFace, ::testing::Values(false, true));

}  // namespace
