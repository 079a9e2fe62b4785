// The specifications of the extension of a wire lying on a shell:
// identities, definitions loaded at library load in the order abstract,
// border, length, and the binding of their domains to their late types.
#include "KROWireOnShellExtrSpecAttr.h"

#include "KROHybDomainBinder.h"
#include "KROTopOpSpecAttr.h"

// Gives the extension specifications of a wire on a shell their run-time identities, and answers
// the length an extension has to reach. The C++ classes form a chain, length deriving from border
// and border from the abstract specification, but the identities do not: the abstract one hangs
// under KROTopOpSpecAttr, the other two directly under KROPLXAttribute. Statics of one source file
// are initialised in the order they are written, so the identities must stay above the definitions
// that load them.
KROPLXAttrId KROWireOnShellExtrSpecAttr::_UAID("KROWireOnShellExtrSpecAttr", "KROWireOnShellExtrSpecAttrSchmurz",
                                               &KROTopOpSpecAttr::_UAID);
KROPLXAttrId KROWireOnShellExtrSpecBorderAttr::_UAID("KROWireOnShellExtrSpecBorderAttr",
                                                     "KROWireOnShellExtrSpecBorderAttrSchmurz");
KROPLXAttrId KROWireOnShellExtrSpecLengthAttr::_UAID("KROWireOnShellExtrSpecLengthAttr",
                                                     "KROWireOnShellExtrSpecLengthAttrSchmurz");

namespace {

// The abstract specification has no object of its own to create, so its definition is loaded with
// a function that answers null.
KROPLXAttribute* CreateNoSpecAttr() { return nullptr; }
KROPLXAttribute* CreateBorderSpecAttr() { return new KROWireOnShellExtrSpecBorderAttr(nullptr, nullptr); }
// An object made through the definition starts with a null wire, a null shell and length 0.0, for
// which GetLengthToAchieve answers 0.0.
KROPLXAttribute* CreateLengthSpecAttr() { return new KROWireOnShellExtrSpecLengthAttr(nullptr, nullptr, 0.0); }

// The parent of the border and length identities is set when their
// definitions load.
const KROPLXAttributeDef* LoadWithBaseParent(KROPLXAttrId* id, KROPLXAttrCreateFct create) {
  // Set before the load, so that the definition is loaded from an identity that already has its
  // parent.
  id->SetParent(&KROPLXAttribute::_UAID);
  return LoadAttributeDef(id, create);
}

}  // namespace

const KROPLXAttributeDef* const KROWireOnShellExtrSpecAttr::KROWireOnShellExtrSpecAttrDef =
    LoadAttributeDef(&KROWireOnShellExtrSpecAttr::_UAID, &CreateNoSpecAttr);
const KROPLXAttributeDef* const KROWireOnShellExtrSpecBorderAttr::KROWireOnShellExtrSpecBorderAttrDef =
    LoadWithBaseParent(&KROWireOnShellExtrSpecBorderAttr::_UAID, &CreateBorderSpecAttr);
const KROPLXAttributeDef* const KROWireOnShellExtrSpecLengthAttr::KROWireOnShellExtrSpecLengthAttrDef =
    LoadWithBaseParent(&KROWireOnShellExtrSpecLengthAttr::_UAID, &CreateLengthSpecAttr);

KROWireOnShellExtrSpecAttr::KROWireOnShellExtrSpecAttr(KROWire* wire, KROShell* shell) : _Wire(wire), _Shell(shell) {}
KROWireOnShellExtrSpecAttr::~KROWireOnShellExtrSpecAttr() {
  // The pointers are only cleared, neither deleted nor released: the specification does not own
  // the wire or the shell.
  _Wire = nullptr;
  _Shell = nullptr;
}
const KROPLXAttributeDef* KROWireOnShellExtrSpecAttr::GetAttributeDef() const { return KROWireOnShellExtrSpecAttrDef; }
const KROPLXAttrId* KROWireOnShellExtrSpecAttr::GetPLXAttrId() const { return &_UAID; }

KROWireOnShellExtrSpecBorderAttr::KROWireOnShellExtrSpecBorderAttr(KROWire* wire, KROShell* shell)
    : KROWireOnShellExtrSpecAttr(wire, shell) {}
KROWireOnShellExtrSpecBorderAttr::~KROWireOnShellExtrSpecBorderAttr() = default;
const KROPLXAttributeDef* KROWireOnShellExtrSpecBorderAttr::GetAttributeDef() const {
  return KROWireOnShellExtrSpecBorderAttrDef;
}
const KROPLXAttrId* KROWireOnShellExtrSpecBorderAttr::GetPLXAttrId() const { return &_UAID; }
// A border extension carries no length. A length specification can answer the same 0.0, so the
// value alone does not tell the two apart.
double KROWireOnShellExtrSpecBorderAttr::GetLengthToAchieve() const { return 0.0; }

KROWireOnShellExtrSpecLengthAttr::KROWireOnShellExtrSpecLengthAttr(KROWire* wire, KROShell* shell, double length)
    : KROWireOnShellExtrSpecBorderAttr(wire, shell), _Length(length) {}
KROWireOnShellExtrSpecLengthAttr::~KROWireOnShellExtrSpecLengthAttr() = default;
const KROPLXAttributeDef* KROWireOnShellExtrSpecLengthAttr::GetAttributeDef() const {
  return KROWireOnShellExtrSpecLengthAttrDef;
}
const KROPLXAttrId* KROWireOnShellExtrSpecLengthAttr::GetPLXAttrId() const { return &_UAID; }
// Negative lengths count as zero: 5.0 gives 5.0, -2.0 gives 0.0. A NaN also gives 0.0, because its
// comparison with 0.0 is false.
double KROWireOnShellExtrSpecLengthAttr::GetLengthToAchieve() const { return _Length > 0.0 ? _Length : 0.0; }

KRO_HYB_BIND_ATTRIBUTE_DOMAIN(KROWireOnShellExtrSpecAttrSchmurz);
KRO_HYB_BIND_ATTRIBUTE_DOMAIN(KROWireOnShellExtrSpecBorderAttrSchmurz);
KRO_HYB_BIND_ATTRIBUTE_DOMAIN(KROWireOnShellExtrSpecLengthAttrSchmurz);
