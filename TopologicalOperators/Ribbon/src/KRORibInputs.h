#ifndef KRORibInputs_h
#define KRORibInputs_h
// Checks of the objects given to the ribbon's entry points. An object is
// usable when its factory holds it and it was not removed: the factory
// looks its address up and never reads it, so a removed object (whose
// memory the factory keeps) or an object of another factory is refused
// before anything is read or made.
#include "KROBody.h"
#include "KROCell.h"
#include "KRODomain.h"
#include "KROGeoFactory.h"

// The object exists in the factory and was not removed; false for null.
inline bool KRORibIsLive(const KROGeometry* object, const KROGeoFactory* factory) {
  return object && factory && factory->IsValidObject(object) != 0;
}

// The domain belongs to the body: one of its domains or a domain bounding
// one of its cells, or a domain made elsewhere (a wire, a skin) over the
// body's own cells.
inline bool KRORibDomainOfBody(KRODomain* domain, KROBody* body) {
  if (!domain || !body) return false;
  if (body->HoldsDomain(domain)) return true;
  if (domain->GetNbCellUses() == 0) return false;
  for (int32_t u = 1; u <= domain->GetNbCellUses(); ++u)
    if (!body->HoldsCell(domain->GetCell(u))) return false;
  return true;
}

#endif
