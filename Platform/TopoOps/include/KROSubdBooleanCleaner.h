#ifndef KROSubdBooleanCleaner_h
#define KROSubdBooleanCleaner_h
// Clean-up after a failed cutting call: removes from every cell of each
// body the attributes under the intersection engine's keys (without
// reading them), the cutting marks on its faces and shells and those its
// cells made, the disconnection data of its cells, and the cutting
// contexts between the bodies given together. Other attributes stay.
// Null entries are skipped.
#include "KROBody.h"
#include "KROTopoOpsExport.h"

KRO_TOPOOPS_EXPORT void KROSubdBooleanCleaner(const KROListPtrKROBody& bodies);
// The same for two bodies (either may be null); the flag is accepted for
// callers.
KRO_TOPOOPS_EXPORT void KROSubdBooleanCleaner(KROBody* first, KROBody* second, int flag = 0);

#endif
