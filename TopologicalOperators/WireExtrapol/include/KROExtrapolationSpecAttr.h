#ifndef KROExtrapolationSpecAttr_h
#define KROExtrapolationSpecAttr_h
// The length by which the wire extrapolation operator lengthens a wire at a
// free end, carried by the end vertex. Identity: class
// "KROExtrapolationSpecAttr", domain "KROExtrapolationSpecAttrSchmurz",
// parent the base attribute's identity, flag 1; the definition is loaded
// when the library loads and the domain bound to its late type for the
// modeler (KROIPLXDomainBinder).
#include "KROBrepOpsExport.h"
#include "KROPLXAttrId.h"
#include "KROPLXAttribute.h"
#include "KROPLXAttributeDef.h"

class KRO_BREPOPS_EXPORT KROExtrapolationSpecAttr : public KROPLXAttribute {
 public:
  explicit KROExtrapolationSpecAttr(double length = 0.0) : _length(length) {}
  ~KROExtrapolationSpecAttr() override;
  double GetLength() const { return _length; }
  const KROPLXAttributeDef* GetAttributeDef() const override;
  const KROPLXAttrId* GetPLXAttrId() const override;

  static KROPLXAttrId _UAID;
  static const KROPLXAttributeDef* const KROExtrapolationSpecAttrDef;

 private:
  double _length;
};

#endif
