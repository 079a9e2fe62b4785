#ifndef KROHybTestShapes_h
#define KROHybTestShapes_h
// The shapes the hybrid operators' tests share: the square skin z = 0,
// [x-10, x+10] x [-10, 10], and the cylinder skin r = 5 about z, z in
// [-5, 5]; the length of a body's edges; and a fixture that runs every
// test with the journal checker on.
#include <gtest/gtest.h>

#include <memory>

#include "KRODynMassProperties1DOnEdge.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROEdge.h"

#include "KROCylinder.h"
#include "KROMathAxis.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROPrimitiveFixtures.h"
#include "KROTopCheckJournal.h"

namespace kro_hyb_test {

inline KROBody* Square(KROGeoFactory* f, double x = 0.0) {
  return kro_fixtures::MakePlanarSkin(f, KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1),
                                      KROMathBox(KROMathPoint(x - 10, -10, -1), KROMathPoint(x + 10, 10, 1)));
}

inline KROBody* Tube(KROGeoFactory* f) {
  return kro_fixtures::MakeSurfaceSkin(
      f, f->CreateCylinder(KROMathAxis(KROMathPoint(0, 0, -5)), 5.0, 0.0, 10.0, 0.0, 2.0 * KROPI));
}

// The total length of the edges of a body.
inline double EdgesLength(const KROBody* body) {
  double total = 0.0;
  for (KROCell* e : kro_fixtures::CellsOf(body, 1)) {
    std::unique_ptr<KRODynMassProperties1DOnEdge> mp(KRODynCreateMassProperties1DOnEdge(static_cast<KROEdge*>(e)));
    total += mp->GetLength();
  }
  return total;
}

class CheckedJournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _check = KROTopCheckJournal::CheckOn;
    KROTopCheckJournal::CheckOn = 1;
  }
  void TearDown() override { KROTopCheckJournal::CheckOn = _check; }

 private:
  int _check = 0;
};

}  // namespace kro_hyb_test

#endif
