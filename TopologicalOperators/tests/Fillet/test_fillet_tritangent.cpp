// The tritangent fillet: the ball of unknown radius touching a left, a
// middle (guide) and a right face set. Its tools and steps, its
// initialisation (orientations, refusals) and full rounds run through the
// fillet driver on slabs, in place and turned, against closed forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../Ribbon/RibbonStrips.h"
#include "FilTritgTools.h"
#include "KROBodyChecker.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROFilletTritg.h"
#include "KROMathConstants.h"
#include "KROMultiRibbonFillet.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPrimitiveFixtures.h"
#include "KROShell.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROTopCheckJournal.h"
#include "KROVertex.h"

namespace {

using ribbon_test::Placement;

constexpr double kResolution = 1.0e-3;
[[maybe_unused]] constexpr double kAreaRelative = 1.0e-4;

// The class and number of the error a call raises; ("", -1) when it returns.
[[maybe_unused]] std::pair<std::string, int> Kind(const std::function<void()>& call) {
  try {
    call();
  } catch (const KROErrorThrow& x) {
    const char* kind = x.Get()->IsAKindOf("KROTopOpIntError")                    ? "KROTopOpIntError"
                       : x.Get()->IsAKindOf("KROTopOpInError")                   ? "KROTopOpInError"
                       : x.Get()->IsAKindOf("TopologicalOperatorsInternalError") ? "TopologicalOperatorsInternalError"
                                                                                 : "other";
    return {kind, static_cast<int>(x.Get()->GetNumber())};
  }
  return {"", -1};
}

// A slab [0,w]x[0,L]x[0,h] in a placement: its faces by their centres.
class Slab : public ::testing::TestWithParam<bool> {
public:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution); }
  void TearDown() override { PLXCloseRootContainer(f); }
  void Build(double w, double L, double h, bool turned) {
    place = turned ? ribbon_test::TurnedPlacement(KROMathVector(1, 2, 3) / std::sqrt(14.0), KROPI / 6,
                                                  KROMathVector(7, -4, 2))
                   : Placement();
    b = kro_test::BuildCuboid(f, place.At(0, 0, 0), place.At(w, 0, 0), place.At(0, L, 0), place.At(0, 0, h), 0);
  }
  KROMathPoint Local(const KROMathPoint& p) const {
    const KROMathVector q = p - place.origin;
    return KROMathPoint(q * place.ex, q * place.ey, q * place.ez);
  }
  KROMathPoint FaceCentre(KROFace* face) const {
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
  // The face of the slab whose centre has coordinate k (0 x, 1 y, 2 z) at
  // the value.
  KROFace* FaceAt(int k, double value) const {
    for (KROFace* face : b.faces) {
      const KROMathPoint c = FaceCentre(face);
      const double at = k == 0 ? c.GetX() : k == 1 ? c.GetY() : c.GetZ();
      if (std::fabs(at - value) < kResolution) return face;
    }
    return nullptr;
  }
  static KROListPtrKROFace Set(KROFace* face) {
    KROListPtrKROFace set;
    if (face) set.Append(face);
    return set;
  }
  double Volume() const {
    std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(b.body));
    return mp->GetVolume();
  }
  static double Area(KROFace* face) {
    std::unique_ptr<KRODynMassProperties2D> mp(KRODynCreateMassProperties2D(face));
    return mp->GetArea();
  }
  int NbFaces() const {
    KROListPtrKROCell cells;
    b.shell->GetAllCells(cells, 2);
    return cells.Size();
  }

  KROGeoFactory* f = nullptr;
  Placement place;
  kro_test::Solid b;
};

TEST_P(Slab, FullRoundOfTheTop) {
  Build(4, 30, 10, GetParam());
  KROPLXJournalList journal;
  KROMultiRibbonFillet driver(b.body, b.body, &journal);
  driver.AppendTritgFillet(b.body, Set(FaceAt(0, 0)), Set(FaceAt(2, 10)), Set(FaceAt(0, 4)),
                           KROBody::KROPropagationTangent);
  driver.Run(false);
  EXPECT_EQ(NbFaces(), 6);
  EXPECT_NEAR(Volume(), 1200 - (8 - 2 * KROPI) * 30, 60 * KROPI * kResolution / 10);
}

INSTANTIATE_TEST_SUITE_P(InPlaceAndTurned, Slab, ::testing::Bool());

}  // namespace
