#ifndef KROTopOpSpecAttr_h
#define KROTopOpSpecAttr_h
#include "KROBrepOpsExport.h"
#include "KROPLXAttrId.h"
#include "KROPLXAttribute.h"
#include "KROPLXAttributeDef.h"

// Attribute of the specifications of topological operators: an attribute
// object with no data of its own, the parent of the specification
// attributes that operators put on cells. Its identity (class
// "KROTopOpSpecAttr", domain "KROTopOpSpecAttrSchmurz", parent the base
// attribute's identity, flag 1) and its definition are loaded when the
// library loads; the domain is bound to its late type for the modeler
// (KROIPLXDomainBinder).
class KRO_BREPOPS_EXPORT KROTopOpSpecAttr : public KROPLXAttribute {
 public:
  KROTopOpSpecAttr();
  KROTopOpSpecAttr(const KROTopOpSpecAttr& other);
  KROTopOpSpecAttr& operator=(const KROTopOpSpecAttr& other);
  ~KROTopOpSpecAttr() override;
  // The class's definition.
  const KROPLXAttributeDef* GetAttributeDef() const override;
  // The class's identity (_UAID).
  const KROPLXAttrId* GetPLXAttrId() const override;

  static KROPLXAttrId _UAID;
  static const KROPLXAttributeDef* const KROTopOpSpecAttrDef;
};

#endif
