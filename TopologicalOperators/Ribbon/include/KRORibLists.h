#ifndef KRORibLists_h
#define KRORibLists_h
// Pointer lists of the ribbon framework's objects (the platform's pointer
// lists: positions from 1, a position out of range raises; lists never
// delete their elements).
#include "KROListPtr.h"
#include "KROPointOnNuplet.h"
#include "KROSupContact.h"

class KROComplFace;
class KROTopRib;
class KROTopRibGeoNuplet;
class KROTopRibNuplet;
class KROTopRibSupport;
class KROTopRibTool;

KRO_DECLARE_LISTPTR(KROTopRib);
KRO_DECLARE_LISTPTR(KROTopRibNuplet);
KRO_DECLARE_LISTPTR(KROTopRibSupport);
KRO_DECLARE_LISTPTR(KROComplFace);
KRO_DECLARE_LISTPTR(KROTopRibTool);
KRO_DECLARE_LISTPTR(KROTopRibGeoNuplet);

#endif
