// Copies of older bodies, solids and lumps, completed as usable bodies.
#include "KROZimDuplicate.h"

#include "KROLegacyCreate.h"
#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyTypes.h"
#include "NOVRAModel.h"

namespace {

// Older access on for the guard's life; the model current then, and the
// former current model restored at the end.
class ModelAccess {
 public:
  ModelAccess() {
    int32_t error = 0;
    giunum(_former, error);
    autfon();
  }
  ~ModelAccess() {
    int32_t error = 0;
    // With no former model, nothing is restored and the model set last by Use stays current.
    if (_former) giuchg(_former, error);
    autfof();
  }
  ModelAccess(const ModelAccess&) = delete;
  ModelAccess& operator=(const ModelAccess&) = delete;
  // The element routines called below take bare element numbers and no model, so they answer for
  // whichever model was made current last. Call this before each run of them.
  static void Use(NOVRAModel* model) {
    int32_t error = 0;
    giuchg(model, error);
  }

 private:
  NOVRAModel* _former = nullptr;
};

// Leaves the given model current on return, whatever was current before.
bool TypeOf(NOVRAModel* model, int32_t element, int32_t& type, int32_t& subtype) {
  ModelAccess::Use(model);
  return lectyp(element, type, subtype) == 0;
}

// The members of a solid's chain 122, in ring order, bounded by the ring's
// size.
std::vector<int32_t> Lumps(NOVRAModel* model, int32_t solid) {
  ModelAccess::Use(model);
  std::vector<int32_t> lumps;
  int32_t size = 0;
  if (recchn(solid, KROLegacyChainMembers, size) != 0) return lumps;
  int32_t previous = 0, next = 0;
  for (int32_t step = 0; step < size; ++step) {
    if (lecchn(KROLegacyChainMembers, solid, previous, next) != 0 || next == solid) break;
    lumps.push_back(next);
    previous = next;
  }
  return lumps;
}

// The copy of a solid's lump, or 0.
int32_t CopyLump(NOVRAModel* from, int32_t lump, NOVRAModel* into) {
  int32_t type = 0, subtype = 0, copy = 0, error = 0;
  // The type is read in the source model, so that model is current after this test. Anything that
  // is not a lump is refused before a copy is attempted.
  if (!TypeOf(from, lump, type, subtype) || type != KROLegacySolidRoot || subtype != KROLegacyLumpSubtype) return 0;
  if (KROLegacyCopyElement(from, lump, into, copy, error) != 0) return 0;
  return copy;
}

}  // namespace

int32_t KROZimDuplicateLump(int32_t model, int32_t lump, int32_t target) {
  NOVRAModel* from = NOVRAModel::FromNumber(model);
  NOVRAModel* into = NOVRAModel::FromNumber(target);
  if (!from || !into) return 0;
  ModelAccess access;
  const int32_t copy = CopyLump(from, lump, into);
  int32_t solid = 0, error = 0;
  // The solid is made only from a non-zero copy. The 1 is the length of the list, which is the
  // single number held in copy.
  if (!copy || KROLegacyMakeSolid(into, 1, &copy, solid, error) != 0) return 0;
  return solid;
}

// The report list is emptied before the first check, so a refused call leaves it empty. It is
// filled for volumes and skins, while for a solid it stays empty.
int32_t KROZimDuplicateBody(int32_t model, int32_t element, int32_t target, std::vector<KROZimFaceReport>* reports) {
  if (reports) reports->clear();
  NOVRAModel* from = NOVRAModel::FromNumber(model);
  NOVRAModel* into = NOVRAModel::FromNumber(target);
  if (!from || !into) return 0;
  ModelAccess access;
  int32_t type = 0, subtype = 0;
  if (!TypeOf(from, element, type, subtype)) return 0;
  const bool solid = type == KROLegacySolidRoot && subtype == KROLegacySolidSubtype;
  const bool volume = type == KROLegacyVolume || type == KROLegacySkin;
  if (!solid && !volume) return 0;
  const std::vector<int32_t> lumps = solid ? Lumps(from, element) : std::vector<int32_t>();
  int32_t copy = 0, error = 0;
  if (KROLegacyCopyElement(from, element, into, copy, error) != 0) return 0;
  if (solid) {
    // Each lump's copy in the copied solid's chain 122, in the source's order.
    for (int32_t lump : lumps) {
      const int32_t copied = CopyLump(from, lump, into);
      if (!copied) return 0;
      // CopyLump has just made the source model current. Without this switch back, the join would
      // look up both numbers in the source model.
      ModelAccess::Use(into);
      if (ajochn(KROLegacyChainMembers, copied, copy) != 0) return 0;
    }
    return copy;
  }
  // Source and copied faces are paired by their position in the two link lists. If the lists
  // differ in length no pairing can be relied on, so the reports stay empty while the copy is
  // still returned.
  if (reports) {
    std::vector<int32_t> sources, copies;
    ModelAccess::Use(from);
    KROLegacyLinks(element, sources);
    ModelAccess::Use(into);
    KROLegacyLinks(copy, copies);
    if (sources.size() == copies.size())
      for (size_t i = 0; i < sources.size(); ++i) reports->push_back({sources[i], copies[i]});
  }
  return copy;
}
