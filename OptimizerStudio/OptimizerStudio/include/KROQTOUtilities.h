#ifndef KROQTOUtilities_h
#define KROQTOUtilities_h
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

// The voxel map of a representation file at cell `voxelSize`, owned by the
// caller, or null. A "3dmap" file is read (and resampled when its cell size
// differs); a "vzm" file is read and voxelised (closed meshes filled). With
// the file cache on (the int setting "CacheActivation" of the repository
// "NOVRAPyxCache" non-zero), a map of the file saved in the cache at the
// same cell size is the answer without voxelising, and a map computed is
// saved there (replacing one of another cell size). Null for a file that is
// missing, foreign or damaged, of another kind, a cell size that is not
// positive and finite, or a map over the voxel budget; nothing is raised.
KRO_OPTIMIZERSTUDIO_EXPORT KROSiIn3DMap* Compute3DmapFromDoc(const char* file, float voxelSize);

// The path of a product from its root down through its fathers (one
// reference for the caller), or null for a null product.
KRO_OPTIMIZERSTUDIO_EXPORT KROPathElement* MakePathElement(KROPrdProduct* product);

// The axis-aligned box of what a bag shows (its meshes, planes and
// primitives, hidden representations left out) in the bag's parent frame,
// as the bounding-box render measures it; false when it shows nothing.
KRO_OPTIMIZERSTUDIO_EXPORT bool KROQTORepBox(const KRO3DBagRep& bag, double low[3], double high[3]);
#endif
