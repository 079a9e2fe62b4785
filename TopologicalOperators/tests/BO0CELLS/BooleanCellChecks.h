// Checks shared by the cell booleans' tests: a turned placement, the body
// checker's verdict, and one boolean run with its volume, lumps and
// checkers.
#ifndef BooleanCellChecks_h
#define BooleanCellChecks_h

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "KROBodyChecker.h"
#include "KROBooleanCell.h"
#include "KRODynMassProperties3DPLX.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROPLXJournalList.h"
#include "KROPrimitiveFixtures.h"
#include "KROTopCheckJournal.h"

namespace boolean_cell_test {

// A point of the model frame, or turned about (1, 2, 3) by 0.7 rad and moved
// by (3, -2, 5).
inline KROMathPoint Turned(const KROMathPoint& p, bool turned) {
  if (!turned) return p;
  const KROMathVector k = KROMathVector(1, 2, 3) * (1.0 / std::sqrt(14.0));
  const KROMathVector x = p - KROMathPoint(0, 0, 0);
  const double c = std::cos(0.7), s = std::sin(0.7);
  return KROMathPoint(3, -2, 5) + (x * c + (k ^ x) * s + k * ((k * x) * (1.0 - c)));
}

// The body checker's key and message, empty when the body passes.
inline std::string Defect(KROBody* body) {
  KROBodyChecker checker(body);
  return checker.Run() ? std::string(checker.GetKey()) + " " + checker.GetMessage() : "";
}

// The cell boolean of a and b: no error, `lumps` volumes (no result for
// none), the volume within 1e-9 of `scale`, the body checker, and the
// journal checker with both operands inherited. The result, if any.
inline KROBody* RunChecked(KROGeoFactory* f, int type, KROBody* a, KROBody* b, double volume, int lumps,
                           double scale) {
  using namespace kro_fixtures;
  KROPLXJournalList journal;
  CapturedStreams quiet;
  KROBooleanCell op(f, a, b, type, &journal);
  const CaughtError e = CatchError([&] { op.Run(); });
  quiet.End();
  EXPECT_EQ(e.key, "");
  KROBody* result = op.GetResult();
  if (!result) {
    EXPECT_EQ(lumps, 0) << "no result";
    return nullptr;
  }
  EXPECT_EQ(CountTopology(result).volumes, lumps);
  if (lumps == 0) return result;
  std::unique_ptr<KRODynMassProperties3D> mp(CreateMassProperties3DNUVO(result));
  EXPECT_NEAR(mp->GetVolume(), volume, 1e-9 * scale);
  EXPECT_EQ(Defect(result), "");
  KROTopCheckJournal checker(&journal, result, a, 1);
  checker.AddInputBody(b, 1);
  EXPECT_EQ(CatchError([&] { checker.Check(); }).key, "");
  return result;
}

}  // namespace boolean_cell_test

#endif
