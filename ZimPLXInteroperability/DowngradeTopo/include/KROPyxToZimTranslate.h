#ifndef KROPyxToZimTranslate_h
#define KROPyxToZimTranslate_h
// The translation of a list of newer objects into an older model.
#include "KRODowngradeTopoExport.h"
#include "KROListPtr.h"

class KROBaseUnknown;
class KROGeoFactory;

// Translates objects (bodies, faces, edges, vertices, surfaces, pcurves and
// plain geometry) into the older model of zimFactory, each shared object
// once; with oneResultPerBody, a body giving another count than one
// raises PyxToZimGeometryInternalError 0x20005. Answers, in input order, the older elements
// bound as newer objects (references for the caller) and nulls; code
// receives 3, 4 or 5 for the last object refused as too small (0x2000a),
// as a point too small (0x2000b) or as a face not made (0x20007), else the
// warning flag (1 or 0). Any other error goes on to the caller.
KRO_DOWNGRADETOPO_EXPORT KROListPtrKROBaseUnknown PyxToZimGeometryTranslate(KROGeoFactory* factory,
                                                                            KROListPtrKROBaseUnknown& objects,
                                                                            int oneResultPerBody, int buildMode,
                                                                            KROGeoFactory* zimFactory, int& code);

#endif
