#ifndef KROPyxToZimPart_h
#define KROPyxToZimPart_h
// The part layer of the newer-to-older translation.
#include "KRODowngradePartExport.h"
#include "KROListPtr.h"

class KROBaseUnknown;
class KROError;
class KROGeoFactory;

// The result code of a run for an error a caller caught: by the error's
// exact class name, then its number. Geometry internal errors: 0x20009 2,
// 0x2000a 3, 0x2000b 4, any other 5; geometry creation errors 5;
// transformation internal errors: 0x20001 20, 0x20002 21, 0x20003, 0x20004
// and 0x20006 22, 0x20005 23, 0x20007 25, any other 24; transformation
// creation errors 24; an error of any other class (a derived class
// included), or none, 1. Never fails.
KRO_DOWNGRADEPART_EXPORT int PyxToZimGetErrorNum(KROError* error);

// The two translation passes of a part, from the newer factory source:
// its datums and other geometry (null: none) into the datum container's
// factory geo3d (build mode 0); then, only when the part has bodies
// (solids not null), the geometry of its scopes' nodes followed by its
// bodies into the solid container's factory solcr (build mode 1, one
// result per body). code receives the first pass's code when that is not
// 0, else the second's. Each distinct object a pass returns is released
// once; the callers keep their lists. Errors of the passes go on to the
// caller, the first pass's elements staying in its model. Answers 0.
KRO_DOWNGRADEPART_EXPORT int MigrPart(KROGeoFactory* source, const KROListPtrKROBaseUnknown* datums,
                                      const KROListPtrKROBaseUnknown* solids,
                                      const KROListPtrKROBaseUnknown& nodeGeometry, KROGeoFactory* geo3d,
                                      KROGeoFactory* solcr, int& code);

#endif
