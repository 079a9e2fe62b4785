#ifndef KROLegacyBridge_h
#define KROLegacyBridge_h
// The component bridge's side of older elements: the late type under which
// an older element is an object of the component model.
#include <cstdint>
#include <string>

#include "KROLegacyExport.h"

class NOVRAModel;

// Late type of an element of model (the current model when null): "KRO",
// a container part, "_", the element's type, "_", its subtype (as lectyp
// answers them). The container part is "KROSOLCR" for an element of the
// solid container (a solid 254/1, and the lumps 254/0, shells 253/52 and
// wireframes 253/51 its chain 122 holds), "_" for a 253 or 254 element
// outside it (a lump of a solid of lump records, a lump alone), and none
// for every other type: "KRO_7_1" (a volume), "KROKROSOLCR_254_1",
// "KRO__254_0". Answers an error word; the late type is empty on failure.
KRO_LEGACY_EXPORT int32_t KROLegacyLateType(NOVRAModel* model, int32_t element, std::string& lateType,
                                            int32_t& error);

#endif
