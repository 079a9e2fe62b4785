// The two translation passes of a part: datums into the datum container,
// bodies into the solid container.
#include <set>

#include "KROBaseUnknown.h"
#include "KROPyxToZimPart.h"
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
  // Pass 1: datums and other geometry, each as its own older element.
  KROListPtrKROBaseUnknown first;
  if (datums) first.Append(*datums);
  KROListPtrKROBaseUnknown made = PyxToZimGeometryTranslate(source, first, 0, 0, geo3d, code);
  ReleaseDistinct(made);
  if (!solids) return 0;  // a part without bodies
  // Pass 2: the nodes' geometry, then the bodies, each one older solid.
  KROListPtrKROBaseUnknown second;
  second.Append(nodeGeometry);
  second.Append(*solids);
  const int firstCode = code;
  made = PyxToZimGeometryTranslate(source, second, 1, 1, solcr, code);
  ReleaseDistinct(made);
  if (firstCode != 0) code = firstCode;
  return 0;
}
