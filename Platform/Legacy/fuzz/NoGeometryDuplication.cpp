// The fuzzer's stand-in for the duplication of older elements into a
// container of newer geometry, which runs the migration engine and the
// topological operators the fuzzer does not compile in: nothing is made.
// The fuzzer duplicates into older containers only.
#include "KROElementIntoGeometry.h"

void KROLegacyDuplicateIntoGeometry(NOVRAModel*, int32_t, KROGeoFactory*, KROListValKROBaseUnknown_var&) {}
