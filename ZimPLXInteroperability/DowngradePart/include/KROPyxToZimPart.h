#ifndef KROPyxToZimPart_h
#define KROPyxToZimPart_h
// The part layer of the newer-to-older translation.
#include "KRODowngradePartExport.h"

class KROError;

// The result code of a run for an error a caller caught: by the error's
// exact class name, then its number. Geometry internal errors: 0x20009 2,
// 0x2000a 3, 0x2000b 4, any other 5; geometry creation errors 5;
// transformation internal errors: 0x20001 20, 0x20002 21, 0x20003, 0x20004
// and 0x20006 22, 0x20005 23, 0x20007 25, any other 24; transformation
// creation errors 24; an error of any other class (a derived class
// included), or none, 1. Never fails.
KRO_DOWNGRADEPART_EXPORT int PyxToZimGetErrorNum(KROError* error);

#endif
