// Late types of older elements.
#include <string>

#include "KROLegacyBridge.h"
#include "KROLegacyStore.h"

using kro_legacy::Element;
using kro_legacy::ModelStore;

namespace {

// Whether a 253 or 254 element belongs to the solid container: a solid, or
// a member of a solid's ring 122.
bool InSolidContainer(ModelStore& store, const Element& e) {
  if (e.type == KROLegacySolidRoot && e.subtype == KROLegacySolidSubtype) return true;
  int32_t at = e.number;
  // The walk takes at most as many steps as the store has elements, so a ring that does not lead
  // back to e still ends, with false. The element itself is tested before the walk, because the
  // walk stops on reaching it again.
  for (size_t steps = 0; steps < store.elements.size(); ++steps) {
    const Element* x = store.Find(at);
    const auto it = x->chains.find(KROLegacyChainMembers);
    if (it == x->chains.end() || (at = it->second.next) == e.number) return false;
    const Element* y = store.Find(at);
    if (y && y->type == KROLegacySolidRoot && y->subtype == KROLegacySolidSubtype) return true;
  }
  return false;
}

}  // namespace

int32_t KROLegacyLateType(NOVRAModel* model, int32_t element, std::string& lateType, int32_t& error) {
  lateType.clear();
  ModelStore* store = nullptr;
  const Element* e = kro_legacy::FindElement(model, element, error, &store);
  if (!e) return error;
  std::string container;
  if (e->type == KROLegacySolidPart || e->type == KROLegacySolidRoot)
    container = InSolidContainer(*store, *e) ? "KROSOLCR" : "_";
  // Outside the two solid types the container stays empty, so type 12 with subtype 3 gives
  // KRO_12_3. A 253 element of subtype 3 outside a solid gives KRO__253_3, with two underscores.
  lateType = "KRO" + container + "_" + std::to_string(e->type) + "_" + std::to_string(e->subtype);
  return error = KROLegacyOk;
}
