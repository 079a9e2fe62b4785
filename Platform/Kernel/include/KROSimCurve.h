#ifndef KROSimCurve_h
#define KROSimCurve_h
#include "KROCurve.h"
#include "KROKernelExport.h"

class KROGeoFactory;
class KROPCurve;

// The image S(p(t)) of a pcurve on its surface as a 3D curve, exact, in
// the pcurve's parameter: its points and derivatives are the pcurve's 3D
// ones, so it follows the pcurve (which it holds) wherever its surface
// goes. Its limits start as the pcurve's and stay within the pcurve's
// maximal limits; it has no OCCT curve of its own (as pcurves and edge
// curves have none).
class KRO_KERNEL_EXPORT KROSimCurve : public KROCurve {
  KRO_DECLARE_INTERFACE(KROSimCurve)
 public:
  virtual KROPCurve* GetPCurve() const = 0;

 protected:
  KROSimCurve() = default;
};

// The sim curve of the pcurve, in the pcurve's factory. Raises
// KROGeoObInError "GeoObInNull" for a null factory or pcurve,
// "GeoObInForeign" for a pcurve of another factory or kernel.
KRO_KERNEL_EXPORT KROSimCurve* KROCreateSimCurve(KROGeoFactory* factory, KROPCurve* pcurve);

#endif
