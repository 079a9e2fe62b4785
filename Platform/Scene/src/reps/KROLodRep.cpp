/*
 * Keeps levels of detail as child bags, with the sag passed for each level stored in parallel.
 */
#include "KRO3DLodRep.h"

void KRO3DLodRep::AddLod(std::unique_ptr<KRO3DBagRep> level, double sag) {
  if (!level) return;
  AddChild(std::move(level));
  _sags.push_back(sag);
}

const KRO3DBagRep* KRO3DLodRep::GetLod(int index) const {
  return index >= 0 && index < GetLodCount() ? static_cast<const KRO3DBagRep*>(GetChild(index)) : nullptr;
}
