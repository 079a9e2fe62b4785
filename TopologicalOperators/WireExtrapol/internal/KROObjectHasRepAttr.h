#ifndef KROObjectHasRepAttr_h
#define KROObjectHasRepAttr_h
// The link from a modeler object (edge curve, point on an edge curve,
// point, vertex) to the representation the wire extrapolation made for it.
// Identity: class "KROObjectHasRepAttr", domain
// "KROObjectHasRepAttrSchmurz", parent the base attribute's identity, flag
// 1; loaded and bound like the other operator attributes.
#include "KROBrepOpsExport.h"
#include "KROPLXAttrId.h"
#include "KROPLXAttribute.h"
#include "KROPLXAttributeDef.h"

class KROhkAlgoElt;

class KRO_BREPOPS_EXPORT KROObjectHasRepAttr : public KROPLXAttribute {
 public:
  explicit KROObjectHasRepAttr(KROhkAlgoElt* representation = nullptr) : _representation(representation) {}
  ~KROObjectHasRepAttr() override;
  KROhkAlgoElt* GetRepresentation() const { return _representation; }
  const KROPLXAttributeDef* GetAttributeDef() const override;
  const KROPLXAttrId* GetPLXAttrId() const override;

  static KROPLXAttrId _UAID;
  static const KROPLXAttributeDef* const KROObjectHasRepAttrDef;

 private:
  KROhkAlgoElt* _representation;
};

#endif
