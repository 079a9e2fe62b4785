#ifndef KROAsmToStepMonitor_h
#define KROAsmToStepMonitor_h
#include "KROAP203Dictionary.h"
#include "KROBaseUnknown.h"

class KROStreamArea;

// Writes one document as a CONFIG_CONTROL_DESIGN STEP file: a product
// document as a product structure (a product, formation and definition per
// reference, an occurrence with its placement per product below the root,
// the bodies of the part documents the references hold), a part document
// as one product "Part" with its bodies. Answers KROIConvert for the late
// type "stp". Failures raise KROStepError: the target file is then left as
// it was.
class KRO_ISOASSEMBLY_EXPORT KROAsmToStepMonitor : public KROBaseUnknown {
  KRO_DECLARE_CLASS(KROAsmToStepMonitor)
 public:
  KROAsmToStepMonitor() = default;
  // Writes the document to the target's path. A document that is neither a
  // product nor a part document writes nothing.
  virtual void Transcript(KROBaseUnknown* document, KROStreamArea* target);

 protected:
  ~KROAsmToStepMonitor() override = default;
};

#endif
