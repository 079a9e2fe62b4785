#ifndef NOVRAPartCompsImpl_h
#define NOVRAPartCompsImpl_h
#include "KROAutomation.h"
#include "KROQTOCompute.h"
#include "NOVRASpaceTools.h"
#include "OptimizerStudioExport.h"

// The part-comparison collection ("PartComps") of the workbench object:
// KROSiIn3DMapCompar2 of the two products' representations (in the root's
// frame, or each in its own frame for a type of 3 or more) at the
// accuracy; maps resampled at the display accuracy when it differs; the
// added material as "AddedMaterial.3dmap" and the removed material as
// "RemovedMaterial.3dmap" in QBL_ZRT_TMP (else the current folder), new
// and unsaved, listed as the workbench object's result documents.
//
// A call with the products, accuracies and type of the last comparison that
// succeeded compares nothing and lists that comparison's documents again.
// Failures change nothing (inputs, result documents): E_INVALIDARG for a
// missing product, an accuracy that is not positive and finite or a type
// outside 0 to 5; E_FAIL for a product without representation or a failed
// comparison; E_OUTOFMEMORY past the voxel budget. The workbench object's
// progress feedback is on while comparing.
class KRO_OPTIMIZERSTUDIO_EXPORT NOVRAPartCompsImpl : public KROBaseCollection {
  KRO_DECLARE_CLASS(NOVRAPartCompsImpl)
 public:
  static KROBaseUnknown* CreateItself();
  HRESULT get_Name(KROUnicodeString& name) override;
  HRESULT get_Count(int32_t& count) override;
  HRESULT Add(KROBaseUnknown* oldProduct, KROBaseUnknown* newProduct, double accuracy, double displayAccuracy,
              int32_t type, NOVRAPartComp*& item);

 protected:
  NOVRAPartCompsImpl() = default;
  ~NOVRAPartCompsImpl() override = default;

 private:
  HRESULT Compare(KROBaseUnknown* oldProduct, KROBaseUnknown* newProduct, double accuracy, double displayAccuracy,
                  int32_t type);
  bool _computed = false;
  KROBaseUnknown_var _lastOld, _lastNew;  // held, so never taken for new products at their addresses
  double _lastAccuracy = 0.0, _lastDisplay = 0.0;
  int32_t _lastType = -1;
  KROQTOObjectList _documents;
};

class KRO_OPTIMIZERSTUDIO_EXPORT NOVRAPartCompImpl : public KROBaseObject {
  KRO_DECLARE_CLASS(NOVRAPartCompImpl)
 public:
  static KROBaseUnknown* CreateItself();

 protected:
  ~NOVRAPartCompImpl() override = default;
};

#endif
