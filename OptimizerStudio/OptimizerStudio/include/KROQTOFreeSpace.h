#ifndef KROQTOFreeSpace_h
#define KROQTOFreeSpace_h
#include <string>
#include <vector>

#include "KROBaseUnknown.h"
#include "OptimizerStudioExport.h"

class KRO3DMAPDocument;
class KROPrdProduct;

// The free space in a region of an assembly. The region is the box
// {xmin, xmax, ymin, ymax, zmin, zmax}; `accuracy` is the cell size. The
// products whose representation (in the root's frame) meets the region are
// voxelised, each in its own place, and united inside the region; type 1
// keeps every empty cell of the region, type 2 only the empty cells reached
// from the region's border (closed cavities left out). Products without a
// representation are skipped; so is the root while its active shape is the
// result itself (`resultName`).
//
// On success (S_OK) a new "3dmap" document "FreeSpace.3dmap" in the folder
// named by QBL_ZRT_TMP (else the current folder), not yet saved, holds the
// free space; it becomes the shape `resultName` of the root, made active
// (replacing a former shape of that name), and `document` (when given)
// receives it with one reference for the caller.
// Failures change nothing: E_INVALIDARG for a null root, a cell size that is
// not finite and positive, a type other than 1 and 2, an empty result name
// or a region that is empty or not finite; E_OUTOFMEMORY past the voxel
// budget (before any large allocation); E_FAIL when no document is made
// (no product in the region, or no free space).
KRO_OPTIMIZERSTUDIO_EXPORT HRESULT KROQTOComputeFreeSpace(KROPrdProduct* root, const std::vector<KROPrdProduct*>& products,
                                                          double accuracy, const double region[6],
                                                          const std::string& resultName, int type,
                                                          KRO3DMAPDocument** document);
#endif
