// Identifiers of the space tools' automation interfaces.
#include "NOVRASpaceTools.h"

// Gives the space tools' automation interfaces their run-time identity, with no behaviour of their
// own. The second argument names the base and so forms the hierarchy: NOVRAAutomationObject stands
// on KROBaseUnknown, the collections stand on NOVRACollection, and the single objects and the
// workbench stand directly on NOVRAAutomationObject. NOVRAProduct, implemented with the product
// adapters, uses that same base. All of them carry the library name "SpaceToolsItf".
KRO_IMPLEMENT_INTERFACE(NOVRAAutomationObject, KROBaseUnknown, "SpaceToolsItf")
KRO_IMPLEMENT_INTERFACE(NOVRACollection, NOVRAAutomationObject, "SpaceToolsItf")
KRO_IMPLEMENT_INTERFACE(NOVRASilhouettes, NOVRACollection, "SpaceToolsItf")
KRO_IMPLEMENT_INTERFACE(NOVRAQTOWrappings, NOVRACollection, "SpaceToolsItf")
KRO_IMPLEMENT_INTERFACE(NOVRAQTOThicknesses, NOVRACollection, "SpaceToolsItf")
KRO_IMPLEMENT_INTERFACE(NOVRAQTOOffsets, NOVRACollection, "SpaceToolsItf")
KRO_IMPLEMENT_INTERFACE(NOVRAPartComps, NOVRACollection, "SpaceToolsItf")
KRO_IMPLEMENT_INTERFACE(NOVRASweptVolumes, NOVRACollection, "SpaceToolsItf")
KRO_IMPLEMENT_INTERFACE(NOVRAFreeSpace, NOVRAAutomationObject, "SpaceToolsItf")
KRO_IMPLEMENT_INTERFACE(NOVRAFreeSpaces, NOVRACollection, "SpaceToolsItf")
KRO_IMPLEMENT_INTERFACE(NOVRAOptimizerWorkBench, NOVRAAutomationObject, "SpaceToolsItf")
KRO_IMPLEMENT_INTERFACE(NOVRAQTOOffset, NOVRAAutomationObject, "SpaceToolsItf")
KRO_IMPLEMENT_INTERFACE(NOVRAQTOThickness, NOVRAAutomationObject, "SpaceToolsItf")
KRO_IMPLEMENT_INTERFACE(NOVRASilhouette, NOVRAAutomationObject, "SpaceToolsItf")
KRO_IMPLEMENT_INTERFACE(NOVRAQTOWrapping, NOVRAAutomationObject, "SpaceToolsItf")
KRO_IMPLEMENT_INTERFACE(NOVRAPartComp, NOVRAAutomationObject, "SpaceToolsItf")
