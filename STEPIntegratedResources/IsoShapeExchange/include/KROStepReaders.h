#ifndef KROStepReaders_h
#define KROStepReaders_h
// The STEP readers: each stands for one instance of the read model and
// answers the exchange interface of its kind, in the model's terms converted
// to ours (lengths in millimetres by the length factor, angles in radians by
// the angle factor, directions normalised, placements completed as ISO
// 10303-42's build_axes does). Readers of the instances an instance refers
// to are made through the read map. A reader that cannot evaluate what it
// is asked for (an attribute unset or of another kind, a value out of its
// range) traces the instance and raises KROStepError.
#include "KROStepError.h"
#include "KROStepMapping.h"
#include "StepRuntimeTypes.h"

// What every reader holds: its instance and the unit factors of its
// representation's context.
class KRO_ISOSHAPE_EXPORT KROStepImpElement {
 public:
  KROStepImpElement(SdaiAppInstance* instance, double angleFactor, double lengthFactor)
      : _instance(instance), _angle(angleFactor), _length(lengthFactor) {}
  virtual ~KROStepImpElement() = default;
  SdaiAppInstance* GetSdaiInstance() const { return _instance; }
  double GetAngleFactor() const { return _angle; }
  double GetLengthFactor() const { return _length; }

 protected:
  KROStepImpElement(const KROStepImpElement&) = default;
  KROStepImpElement& operator=(const KROStepImpElement&) = default;
  SdaiAppInstance* _instance;
  double _angle, _length;
};

// The reader behind an exchange element made by the read map, or null.
KRO_ISOSHAPE_EXPORT KROStepImpElement* KROStepImpElementOf(KROBaseUnknown* reader);

// Builds the read map anew (its entity names, in the order searched).
KRO_EXTERN_C_EXPORT void InitializeInternalMapping();
// The read map, built on the first call.
KRO_EXTERN_C_EXPORT KROStepMapping* InternalMapping();

#endif
