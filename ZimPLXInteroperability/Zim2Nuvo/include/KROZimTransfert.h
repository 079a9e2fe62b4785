#ifndef KROZimTransfert_h
#define KROZimTransfert_h
// Older curves of a loaded model translated into newer curves, without a
// document.
#include <vector>

#include "KROLegacyDuplicateExport.h"

class KROCurve;
class KROGeoFactory;
class NOVRAModel;

// The newer curves made from the elements (prerequisites first, each
// once), in order: the geometry made that is a curve. A translation error
// ends the list with the curves made before it. The element count is
// written on the trace "ZimTransfert".
KRO_LEGACYDUPLICATE_EXPORT std::vector<KROCurve*> KROZimTransfertCurve(KROGeoFactory*& factory, NOVRAModel*& model,
                                                                       std::vector<int>& elements);
// The newer curves of composite curve elements; counts receives, per
// composite, the number of results each of its sub-curves gave. A
// translation error gives an empty list.
KRO_LEGACYDUPLICATE_EXPORT std::vector<KROCurve*> KROZimTransfertCCV(KROGeoFactory*& factory, NOVRAModel*& model,
                                                                     std::vector<int>& elements,
                                                                     std::vector<int>& counts);

#endif
