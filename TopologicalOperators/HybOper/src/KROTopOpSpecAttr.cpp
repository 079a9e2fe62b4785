// The attribute of operator specifications: identity, definition loaded at
// library load, and the binding of its domain to its late type.
#include "KROTopOpSpecAttr.h"

#include "KROHybDomainBinder.h"

KROPLXAttrId KROTopOpSpecAttr::_UAID("KROTopOpSpecAttr", "KROTopOpSpecAttrSchmurz", &KROPLXAttribute::_UAID, 1);

namespace {
KROPLXAttribute* CreateTopOpSpecAttr() { return new KROTopOpSpecAttr; }
}  // namespace

const KROPLXAttributeDef* const KROTopOpSpecAttr::KROTopOpSpecAttrDef =
    LoadAttributeDef(&KROTopOpSpecAttr::_UAID, &CreateTopOpSpecAttr);

KROTopOpSpecAttr::KROTopOpSpecAttr() = default;
KROTopOpSpecAttr::KROTopOpSpecAttr(const KROTopOpSpecAttr& other) = default;
KROTopOpSpecAttr& KROTopOpSpecAttr::operator=(const KROTopOpSpecAttr& other) = default;
KROTopOpSpecAttr::~KROTopOpSpecAttr() = default;

const KROPLXAttributeDef* KROTopOpSpecAttr::GetAttributeDef() const { return KROTopOpSpecAttrDef; }
const KROPLXAttrId* KROTopOpSpecAttr::GetPLXAttrId() const { return &_UAID; }

KRO_HYB_BIND_ATTRIBUTE_DOMAIN(KROTopOpSpecAttrSchmurz);
