#ifndef KROUuid_h
#define KROUuid_h
#include "KROSysCoreExport.h"

// Fills the 16 bytes at id with a fresh random identifier (random version
// and variant bits set as for random identifiers). 0 on success, non-zero
// when the system gave no randomness (the bytes are then zero).
KRO_EXTERN_C_EXPORT int getuuid(void* id);

#endif
