#ifndef KROQTOWorkbench_h
#define KROQTOWorkbench_h
#include <vector>

#include "KROBaseUnknown.h"
#include "OptimizerStudioExport.h"

class KROIComputationProgressFeedBack;
class KROPrdProduct;

// The process-wide cache of the voxel maps of representation files, one map
// per file at the current cell size, built on first use (through
// Compute3DmapFromDoc) and kept until the cell size changes or Clean.
class KRO_OPTIMIZERSTUDIO_EXPORT KROQTOMapCache {
 public:
  // A positive size other than the current one becomes current and empties
  // the cache; anything else changes nothing.
  static void SetCurrentVoxSize(float size);
  static void Clean();
  // Files with an entry, and those whose map was built (a null map counts).
  static int GetElementCount();
  static int GetBuiltCount();
  // The bytes of the cached maps' data.
  static long long SizeInByte();
};

// The optimizer's script entry point for one assembly: the products a
// command chose, and the neighbour query.
class KRO_OPTIMIZERSTUDIO_EXPORT KROQTOWorkbench {
 public:
  // The progress feedback stepped by the neighbour query (may be null; the
  // workbench keeps a reference).
  explicit KROQTOWorkbench(KROIComputationProgressFeedBack* progress = nullptr);
  ~KROQTOWorkbench();
  KROQTOWorkbench(const KROQTOWorkbench&) = delete;
  KROQTOWorkbench& operator=(const KROQTOWorkbench&) = delete;

  // The neighbours of `chosen` among the products below `root` (their
  // representation files' maps at cell `voxelSize`, each placed at its
  // position in the root's frame, the chosen ones grown by `clearance`):
  // mode 1 the neighbours, 2 the chosen products and their neighbours, 3 the
  // products with a representation that are neither, any other mode none;
  // products without a representation file are in no result. `count`
  // receives the number found. An unchanged command's call (`fromScript`
  // false) answers the former result without computing; a script's call
  // always computes next time. S_OK; E_INVALIDARG for a null root or a cell
  // size or clearance that is not finite or a cell size <= 0 (cache and
  // stored inputs untouched); E_OUTOFMEMORY when a map would pass the voxel
  // budget, after which nothing is found and the stored inputs are reset, so
  // the next call computes again.
  HRESULT QueryNeighbours(KROPrdProduct* root, double voxelSize, double clearance,
                          const std::vector<KROPrdProduct*>& chosen, int mode, int& count, bool fromScript);
  // The products found by the last query, in the assembly's order. The
  // workbench holds a reference on every product it lists or compares, so
  // a product taken out of its assembly stays valid here (and is never
  // mistaken for a new product made at its address).
  const std::vector<KROPrdProduct*>& GetListProducts() const { return _found; }
  // The products chosen by a command or passed to the last query.
  const std::vector<KROPrdProduct*>& GetListProductsSEL() const { return _chosen; }
  void SetListProducts(const std::vector<KROPrdProduct*>& products);

 private:
  void ResetInputs();
  void HoldProducts();

  KROIComputationProgressFeedBack* _progress;
  double _lastVoxelSize = -1.0;
  double _lastClearance = 0.0;
  int _lastMode = -1;
  std::vector<KROPrdProduct*> _lastChosen, _chosen, _found;
  std::vector<KROBaseUnknown_var> _held;  // a reference on each product above
};
#endif
