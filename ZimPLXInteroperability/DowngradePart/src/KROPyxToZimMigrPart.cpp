// The two translation passes of a part: datums into the datum container,
// bodies into the solid container.
#include <set>

#include "KROBaseUnknown.h"
#include "KROPyxToZimPart.h"
#include "KROPyxToZimTrace.h"
#include "KROPyxToZimTranslate.h"

namespace {

// Releases each distinct object of a pass's answer once.
void ReleaseDistinct(KROListPtrKROBaseUnknown& made) {
  std::set<KROBaseUnknown*> seen;
  for (int i = made.Size(); i >= 1; --i)
    if (made[i] && seen.insert(made[i]).second) made[i]->Release();
}

}  // namespace

int MigrPart(KROGeoFactory* source, const KROListPtrKROBaseUnknown* datums, const KROListPtrKROBaseUnknown* solids,
             const KROListPtrKROBaseUnknown& nodeGeometry, KROGeoFactory* geo3d, KROGeoFactory* solcr, int& code) {
  PyxToZimTraceScope trace("MigrPart");
  // Pass 1: datums and other geometry, each as its own older element.
  KROListPtrKROBaseUnknown first;
  if (datums) first.Append(*datums);
  PyxToZimTraceMessage("--- Lancement de PyxToZimGeometryTranslate #1 ---\n");
  KROListPtrKROBaseUnknown made = PyxToZimGeometryTranslate(source, first, 0, 0, geo3d, code);
  PyxToZimTraceMessage("---      PyxToZimGeometryTranslate #1 OK      ---\n");
  ReleaseDistinct(made);
  if (!solids) {  // a part without bodies
    PyxToZimTraceMessage("Part sans Body\n");
    trace.Done();
    return 0;
  }
  // Pass 2: the nodes' geometry, then the bodies, each one older solid.
  KROListPtrKROBaseUnknown second;
  second.Append(nodeGeometry);
  second.Append(*solids);
  const int firstCode = code;
  PyxToZimTraceMessage("--- Lancement de PyxToZimGeometryTranslate #2 ---\n");
  made = PyxToZimGeometryTranslate(source, second, 1, 1, solcr, code);
  if (firstCode != 0) code = firstCode;
  PyxToZimTraceMessage("---      PyxToZimGeometryTranslate #2 OK      ---\n");
  ReleaseDistinct(made);
  trace.Done();
  return 0;
}
