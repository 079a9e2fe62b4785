#ifndef KROICheckGeometry_h
#define KROICheckGeometry_h
// The status of an object's geometry, as its checks report it: a status
// (0 when sound) and a text. Older bodies, lumps, skins, wires, faces and
// edges answer it (their checks always pass but for an offset skin and a
// wire whose curves cannot be read).
#include "KROBaseUnknown.h"
#include "KROCutAndPaste.h"
#include "KROLegacyTopoViewExport.h"
#include "KROListPtr.h"
#include "KROListVal.h"
#include "KROUnicodeString.h"

KRO_DECLARE_LISTPTR(KROFormat);

class KRO_LEGACYTOPOVIEW_EXPORT KROICheckGeometry : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROICheckGeometry)
 public:
  // The status; text receives (or, for an edge, is extended by) the check's
  // line. The formats are not read.
  virtual int GetGeometryStatus(KROListPtrKROFormat& formats, KROFormat* format, KROUnicodeString& text) = 0;
  // The status; the check's line is appended to texts.
  virtual int GetGeometryStatus(const KROFormat* format, KROListValKROUnicodeString& texts) = 0;
};
KRO_DECLARE_HANDLER(KROICheckGeometry);

// The status of an older geometric element behind an object (its
// KROImplementationNOVRA): 0 when it can be evaluated (a curve over its
// range, a support at its parameters' corner, a point), 2 when it cannot
// or is no older geometry.
KRO_LEGACYTOPOVIEW_EXPORT int KROGeometryZimStatus(KROBaseUnknown* geometry);

#endif
