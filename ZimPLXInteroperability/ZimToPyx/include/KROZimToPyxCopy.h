#ifndef KROZimToPyxCopy_h
#define KROZimToPyxCopy_h
// Batches of older elements translated in one go, each call with its own
// translator table: prerequisites first, each element once (an element
// listed twice gives its results twice), the translators deleted before
// returning. The geometry belongs to the factory; the lists to the caller.
#include <vector>

#include "KROLegacyGeomUpgradeExport.h"

class KROCurve;
class KROGeoFactory;
class KROGeometry;
class KROSurface;
class NOVRAModel;

// Every result of the elements, in order. A platform error ends the batch:
// the answer is what the elements before the failing one gave (the failing
// translator leaves nothing of its own in the factory).
KRO_LEGACYGEOMUPGRADE_EXPORT std::vector<KROGeometry*> KROZimToPyxCopy(NOVRAModel*& model,
                                                                       const std::vector<int>& elements,
                                                                       KROGeoFactory*& factory);
// The curves of composite curves, and per composite the number of results
// each of its sub-curves gave, appended to subElementCounts. Errors pass.
KRO_LEGACYGEOMUPGRADE_EXPORT std::vector<KROCurve*> KROZimToPyxCopyCCV(NOVRAModel*& model,
                                                                       const std::vector<int>& elements,
                                                                       KROGeoFactory*& factory,
                                                                       std::vector<int>& subElementCounts);
// The surfaces of the elements; when all six outputs are given they
// receive the last surface translator's counts and nodal cuts. Errors pass.
KRO_LEGACYGEOMUPGRADE_EXPORT std::vector<KROSurface*> KROZimToPyxCopySurface(
    NOVRAModel*& model, const std::vector<int>& elements, KROGeoFactory*& factory, long* nbU, long* nbV,
    std::vector<int>* cutIndicesU, std::vector<int>* cutIndicesV, std::vector<double>* cutParamsU,
    std::vector<double>* cutParamsV);
// The geometry of one element for cut and paste: nothing for topology and
// containers (girtps kinds 5 and 6) or element 0. Errors pass.
KRO_LEGACYGEOMUPGRADE_EXPORT std::vector<KROGeometry*> KROZimToPyxCutPaste(NOVRAModel*& model, int& element,
                                                                           KROGeoFactory*& factory);

#endif
