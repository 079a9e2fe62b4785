#ifndef KROPyxToZimTranslate_h
#define KROPyxToZimTranslate_h
// The translation of a list of newer objects into an older model.
#include "KRODowngradeTopoExport.h"
#include "KROListPtr.h"

class KROBaseUnknown;
class KROGeoFactory;

// Translates objects (surfaces, pcurves and plain geometry; bodies, faces,
// edges and vertices are not translated yet and raise
// PyxToZimGeometryInternalError 0x20001) into the older model of zimFactory,
// each shared object once. Answers, in input order, the older elements
// bound as newer objects (references for the caller) and nulls; code
// receives 3, 4 or 5 for the last object refused as too small (0x2000a),
// as a point too small (0x2000b) or as a face not made (0x20007), else the
// warning flag (1 or 0). Any other error goes on to the caller.
KRO_DOWNGRADETOPO_EXPORT KROListPtrKROBaseUnknown PyxToZimGeometryTranslate(KROGeoFactory* factory,
                                                                            KROListPtrKROBaseUnknown& objects,
                                                                            int oneResultPerBody, int buildMode,
                                                                            KROGeoFactory* zimFactory, int& code);

#endif
