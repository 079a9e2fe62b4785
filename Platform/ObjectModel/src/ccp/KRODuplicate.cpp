// Duplication interfaces.
#include "KRODuplicate.h"

#include "KROMetaClass.h"

// Both derive straight from KROBaseUnknown, so neither interface converts to the other.
KRO_IMPLEMENT_INTERFACE(KROIDuplicate, KROBaseUnknown, "ObjectModel")
KRO_IMPLEMENT_INTERFACE(KROINewDuplicate, KROBaseUnknown, "ObjectModel")
