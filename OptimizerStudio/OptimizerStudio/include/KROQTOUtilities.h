#ifndef KROQTOUtilities_h
#define KROQTOUtilities_h
#include <memory>

#include "KROBaseUnknown.h"
#include "KROUnicodeString.h"
#include "OptimizerStudioExport.h"

class KRO3DBagRep;
class KROPathElement;
class KROPrdProduct;
class KROSiIn3DMap;

// The optimizer's settings, in the setting repository "VMKOptimizer", each
// key of one type with a default:
//   double: "Thickness1" 2, "Thickness2" -2, "FreeSpace_xmin", "_ymin",
//     "_zmin" -10, "FreeSpace_xmax", "_ymax", "_zmax" 10;
//   float: "Silhouette_grain" 20, "Wrapping_grain" 20, "Wrapping_ratio" 0.1,
//     "Offset" 2, "Comp_acc" 5, "Displ_acc" 5, "Query_clearance" 0,
//     "Query_accuracy" 20, "FreeSpace_accuracy" 10;
//   int: "Compar_type" 2, "Query_type" 2, "FreeSpace_type" 1.
// With `write` 0 the key's value (its default when none is stored) goes to
// `value`, which points to the key's type; otherwise the value `value`
// points to is stored. Every call saves the repository. An unknown key, a
// null key or a null value reads and writes nothing.
KRO_OPTIMIZERSTUDIO_EXPORT void GetValFromSettings(const char* key, void* value, int write);

// The voxel map of a representation document at cell `voxelSize`, owned
// by the caller, or null. The document is named by its storage name
// (KROStorageName.h), whose file (GetFileFromName_B) is read. When that file
// cannot be read, the name's hint, when it has one, names a shape manager
// (of a listed kind only, KROShapeManager.h) and the document it manages
// (found with KRODocumentServices::FindDocumentPath, else the name as it
// is): the document's tessellation is the "vzm" file the file cache keeps
// for it, written by the manager when the cache has none. A "3dmap" file is
// read (and resampled when its cell size
// differs); a "vzm" file is read and voxelised (closed meshes filled). With
// the file cache on (the int setting "CacheActivation" of the repository
// "NOVRAPyxCache" non-zero), a map of the file saved in the cache at the
// same cell size is the answer without voxelising, and a map computed is
// saved there (replacing one of another cell size). Null for a file that is
// missing, foreign or damaged, of another kind, a cell size that is not
// positive and finite, or a map over the voxel budget; nothing is raised.
KRO_OPTIMIZERSTUDIO_EXPORT KROSiIn3DMap* Compute3DmapFromDoc(const char* storageName, float voxelSize);

// Hands `bag` to a "vzm" document as its representation
// (KROIVZMDocumentEditRep): S_OK; S_FALSE, the bag dropped, for a null
// document or one that takes no representation; E_INVALIDARG for a null
// bag.
KRO_OPTIMIZERSTUDIO_EXPORT HRESULT AddRepToDocument(std::unique_ptr<KRO3DBagRep> bag, KROBaseUnknown* document);

// Results of ManageRepresentation.
enum KROQTOManageCode {
  kManageDone = 0,
  kManageNoSession = -1,  // the product does not answer KROIProductInSession
  kManageNoDocument = -2, // no representation document (KROILinkableObject) or no shape
  kManageEmptyName = -3,  // the name is empty once blanks are stripped
};
// Makes `shape` the shape `name` of the product (through
// KROIProductInSession), standing for the representation document
// `representation`: a former shape of that name is replaced; `activate` 1
// makes it the active shape, `isDefault` 1 the default one. When the
// product belongs to a document, that document then saves the
// representation document with itself (SetDocumentToSave). The name is
// used as given. Answers a KROQTOManageCode, nothing changed unless done.
KRO_OPTIMIZERSTUDIO_EXPORT int ManageRepresentation(KROBaseUnknown* product, KROBaseUnknown* representation,
                                                    const KROUnicodeString& name, int activate, int isDefault,
                                                    std::unique_ptr<KRO3DBagRep> shape);

// The path of a product from its root down through its fathers (one
// reference for the caller), or null for a null product.
KRO_OPTIMIZERSTUDIO_EXPORT KROPathElement* MakePathElement(KROPrdProduct* product);

// The axis-aligned box of what a bag shows (its meshes, planes and
// primitives, hidden representations left out) in the bag's parent frame,
// as the bounding-box render measures it; false when it shows nothing.
KRO_OPTIMIZERSTUDIO_EXPORT bool KROQTORepBox(const KRO3DBagRep& bag, double low[3], double high[3]);
#endif
