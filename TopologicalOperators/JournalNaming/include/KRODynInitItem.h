#ifndef KRODynInitItem_h
#define KRODynInitItem_h
#include "KROBody.h"
#include "KROBrepOpsExport.h"
#include "KRODynDraftDomain.h"
#include "KRODynFilletRibbon.h"
#include "KRODynTypes.h"
#include "KROPLXLogBook.h"
#include "KROString.h"
#include "KROTopReplayItems.h"

// Replay text of the inputs of the dynamic operators. Each writer writes to
// the log book's stream the statements that rebuild its value (first those
// of the values it holds, so that every name is declared before it is used)
// and answers the text by which later statements refer to it: a variable
// name, or "NULL" for a null record (which writes nothing). Records are
// declared as named objects, fillet radii as pointers. The body is the body
// whose cells the record refers to; it is handed to the writers of face and
// edge lists. Callers write inside a log-book item they opened.
KRO_BREPOPS_EXPORT KROString KROPLXInitItem(const KRODynFilletRadius* radius);
KRO_BREPOPS_EXPORT KROString KROPLXInitItem(const KROListPtrKRODynFilletRadius& radii);
KRO_BREPOPS_EXPORT KROString KROPLXInitItem(const KRODynFaceFaceFilletRibbon* ribbon, const KROBaseUnknown* body);
KRO_BREPOPS_EXPORT KROString KROPLXInitItem(const KRODynEdgeFilletRibbon* ribbon, const KROBaseUnknown* body);
KRO_BREPOPS_EXPORT KROString KROPLXInitItem(const KRODynRemoveFaceFilletRibbon* ribbon, const KROBaseUnknown* body);
KRO_BREPOPS_EXPORT KROString KROPLXInitItem(const KRODynChamferRibbon* ribbon, const KROBaseUnknown* body);
KRO_BREPOPS_EXPORT KROString KROPLXInitItem(const KRODynDraftDomain* domain, const KROBaseUnknown* body);
KRO_BREPOPS_EXPORT KROString KROPLXInitItem(const KROListPtrKRODynDraftRibbon& ribbons, const KROBaseUnknown* body);
KRO_BREPOPS_EXPORT KROString KROPLXInitItem(const KRODynDraftRibbon* ribbon, const KROBaseUnknown* body);
KRO_BREPOPS_EXPORT KROString KROPLXInitItem(const KROListPtrKRODynDraftAngle& angles, const KROBaseUnknown* body);
KRO_BREPOPS_EXPORT KROString KROPLXInitItem(const KRODynDraftAngle* angle, const KROBaseUnknown* body);

// Enumerator names; nothing is written, and a value outside the enumeration
// answers an empty text.
KRO_BREPOPS_EXPORT KROString KROPLXInitItem(KRODynEdgeCrossing value);
KRO_BREPOPS_EXPORT KROString KROPLXInitItem(KRODynLimit value);
KRO_BREPOPS_EXPORT KROString KROPLXInitItem(KRODynLimitType value);
KRO_BREPOPS_EXPORT KROString KROPLXInitItem(KRODynPropagationType value);
KRO_BREPOPS_EXPORT KROString KROPLXInitItem(KRODynTypeChamfer value);
KRO_BREPOPS_EXPORT KROString KROPLXInitItem(KRODynBooleanType value);
KRO_BREPOPS_EXPORT KROString KROPLXInitItem(KROBodyFreezeMode value);

#endif
