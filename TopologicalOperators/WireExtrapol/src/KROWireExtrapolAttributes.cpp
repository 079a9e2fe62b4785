// The wire extrapolation's attributes: identities, definitions loaded when
// the library loads, and the binding of their domains to their late types.
#include "KROExtrapolationSpecAttr.h"
#include "KROHybDomainBinder.h"
#include "KROObjectHasRepAttr.h"

KROPLXAttrId KROExtrapolationSpecAttr::_UAID("KROExtrapolationSpecAttr", "KROExtrapolationSpecAttrSchmurz");
KROPLXAttrId KROObjectHasRepAttr::_UAID("KROObjectHasRepAttr", "KROObjectHasRepAttrSchmurz");

namespace {

KROPLXAttribute* CreateExtrapolationSpecAttr() { return new KROExtrapolationSpecAttr; }
KROPLXAttribute* CreateObjectHasRepAttr() { return new KROObjectHasRepAttr; }

// The parent (the base attribute's identity) and the flag are set when the
// definitions load.
const KROPLXAttributeDef* LoadWithBaseParent(KROPLXAttrId* id, KROPLXAttrCreateFct create) {
  id->SetParent(&KROPLXAttribute::_UAID);
  id->SetFlag(1);
  return LoadAttributeDef(id, create);
}

}  // namespace

const KROPLXAttributeDef* const KROExtrapolationSpecAttr::KROExtrapolationSpecAttrDef =
    LoadWithBaseParent(&KROExtrapolationSpecAttr::_UAID, &CreateExtrapolationSpecAttr);
const KROPLXAttributeDef* const KROObjectHasRepAttr::KROObjectHasRepAttrDef =
    LoadWithBaseParent(&KROObjectHasRepAttr::_UAID, &CreateObjectHasRepAttr);

KROExtrapolationSpecAttr::~KROExtrapolationSpecAttr() = default;
const KROPLXAttributeDef* KROExtrapolationSpecAttr::GetAttributeDef() const { return KROExtrapolationSpecAttrDef; }
const KROPLXAttrId* KROExtrapolationSpecAttr::GetPLXAttrId() const { return &_UAID; }

KROObjectHasRepAttr::~KROObjectHasRepAttr() { _representation = nullptr; }
const KROPLXAttributeDef* KROObjectHasRepAttr::GetAttributeDef() const { return KROObjectHasRepAttrDef; }
const KROPLXAttrId* KROObjectHasRepAttr::GetPLXAttrId() const { return &_UAID; }

KRO_HYB_BIND_ATTRIBUTE_DOMAIN(KROExtrapolationSpecAttrSchmurz);
KRO_HYB_BIND_ATTRIBUTE_DOMAIN(KROObjectHasRepAttrSchmurz);
