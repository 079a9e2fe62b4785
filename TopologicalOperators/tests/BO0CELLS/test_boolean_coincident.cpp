// Cell booleans of solids whose faces lie on one another where the common
// part of the two faces has a hole: a ring or a square frame standing on a
// plate (a box or a disc), or sunk into it down to its bottom. What is left
// of the plate's face is its part outside the common part and the island
// inside the common part's hole: two faces, none crossed by a cut; sunk, the
// plate less the ring is two lumps, the plug inside the ring apart. Volumes
// are in closed form.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "BooleanCellChecks.h"
#include "KROCell.h"
#include "KRODomain.h"
#include "KROMathConstants.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidFixtures.h"

namespace {
using namespace kro_fixtures;
using namespace boolean_cell_test;

// The plate spans [-kHalf, kHalf] across and [-kThick, 0] in height; rings
// and frames reach kOuter out from the axis and kInner in.
constexpr double kHalf = 5.0, kThick = 1.0, kOuter = 3.0, kInner = 1.0, kTall = 2.0;

struct Maker {
  FactoryScope& f;
  bool turned;
  KROMathPoint P(double x, double y, double z) const { return Turned(KROMathPoint(x, y, z), turned); }
  KROBody* Box(double x0, double y0, double z0, double x1, double y1, double z1) const {
    return kro_test::BuildCuboid(f, P(x0, y0, z0), P(x1, y0, z0), P(x0, y1, z0), P(x0, y0, z1)).body;
  }
  KROBody* Disc(double r, double z0, double z1) const {
    return kro_test::BuildCylinder(f, P(0, 0, z0), P(0, 0, z1), r).body;
  }
  // A less B, checked against its closed-form volume.
  KROBody* Less(KROBody* a, KROBody* b, double volume) const {
    KROBody* r = RunChecked(f, 3, a, b, volume, 1, volume);
    EXPECT_TRUE(r);
    return r;
  }
  // A ring and a square frame between the heights z0 and z1, the hole cut
  // by a tool reaching past both ends.
  KROBody* Ring(double z0, double z1) const {
    return Less(Disc(kOuter, z0, z1), Disc(kInner, z0 - 1.0, z1 + 1.0),
                KROPI * (kOuter * kOuter - kInner * kInner) * (z1 - z0));
  }
  KROBody* Frame(double z0, double z1) const {
    return Less(Box(-kOuter, -kOuter, z0, kOuter, kOuter, z1),
                Box(-kInner, -kInner, z0 - 1.0, kInner, kInner, z1 + 1.0),
                4.0 * (kOuter * kOuter - kInner * kInner) * (z1 - z0));
  }
};

// The most outer domains any face or volume of the body has: one unless
// what is left of a cell went whole into one cell.
int MostOuterDomains(KROBody* body) {
  int most = 0;
  for (int16_t dim : {2, 3}) {
    KROListPtrKROCell cells;
    body->GetAllCells(cells, dim);
    for (int i = 1; i <= cells.Size(); ++i) {
      int outer = 0;
      for (int32_t k = 1; k <= cells[i]->GetNbDomains(); ++k) outer += cells[i]->GetDomain(k)->GetLocation() == 1;
      most = std::max(most, outer);
    }
  }
  return most;
}

// The boolean checked, and each of its cells one piece.
void RunWhole(KROGeoFactory* f, int type, KROBody* a, KROBody* b, double volume, int lumps, double scale) {
  if (KROBody* r = RunChecked(f, type, a, b, volume, lumps, scale))
    if (lumps > 0) EXPECT_EQ(MostOuterDomains(r), 1);
}

TEST(BooleanCellCoincident, RingsAndFramesOnPlatesLeaveAnIslandInTheCommonPartsHole) {
  const double ring = KROPI * (kOuter * kOuter - kInner * kInner), frame = 4.0 * (kOuter * kOuter - kInner * kInner);
  const double box = 4.0 * kHalf * kHalf * kThick, disc = KROPI * kHalf * kHalf * kThick;
  const struct {
    const char* name;
    std::function<KROBody*(const Maker&)> plate, other;
    double va, vb, shared;
    int lumpsAMinusB;
  } cases[] = {
      {"ring standing on a box", [](const Maker& m) { return m.Box(-kHalf, -kHalf, -kThick, kHalf, kHalf, 0.0); },
       [](const Maker& m) { return m.Ring(0.0, kTall); }, box, ring * kTall, 0.0, 1},
      {"square frame standing on a box",
       [](const Maker& m) { return m.Box(-kHalf, -kHalf, -kThick, kHalf, kHalf, 0.0); },
       [](const Maker& m) { return m.Frame(0.0, kTall); }, box, frame * kTall, 0.0, 1},
      {"ring standing on a disc", [](const Maker& m) { return m.Disc(kHalf, -kThick, 0.0); },
       [](const Maker& m) { return m.Ring(0.0, kTall); }, disc, ring * kTall, 0.0, 1},
      // The plate's bottom face holds the common part; the island is a lump
      // of the plate less the ring.
      {"ring sunk to a box's bottom", [](const Maker& m) { return m.Box(-kHalf, -kHalf, -kThick, kHalf, kHalf, 0.0); },
       [](const Maker& m) { return m.Ring(-kThick, kTall); }, box, ring * (kTall + kThick), ring * kThick, 2},
      {"square frame sunk to a disc's bottom", [](const Maker& m) { return m.Disc(kHalf, -kThick, 0.0); },
       [](const Maker& m) { return m.Frame(-kThick, kTall); }, disc, frame * (kTall + kThick), frame * kThick, 2},
  };
  for (const auto& c : cases)
    for (bool turned : {false, true})
      for (bool swapped : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + (turned ? ", turned" : "") + (swapped ? ", swapped" : ""));
        FactoryScope f;
        const Maker m{f, turned};
        KROBody* a = c.plate(m);
        KROBody* b = c.other(m);
        ASSERT_TRUE(a && b);
        const double va = swapped ? c.vb : c.va, vb = swapped ? c.va : c.vb;
        const int lumps = swapped ? 1 : c.lumpsAMinusB;
        const double scale = c.va + c.vb;
        KROBody* first = swapped ? b : a;
        KROBody* second = swapped ? a : b;
        {
          SCOPED_TRACE("union");
          RunWhole(f, 1, first, second, va + vb - c.shared, 1, scale);
        }
        {
          SCOPED_TRACE("intersection");
          RunWhole(f, 2, first, second, c.shared, c.shared > 0.0 ? 1 : 0, scale);
        }
        {
          SCOPED_TRACE("removal");
          RunWhole(f, 3, first, second, va - c.shared, lumps, scale);
        }
      }
}

}  // namespace
