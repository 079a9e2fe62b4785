#ifndef NOVRAQTOSilhouettesImpl_h
#define NOVRAQTOSilhouettesImpl_h
#include <vector>

#include "KROAutomation.h"
#include "KROQTOCompute.h"
#include "NOVRASpaceTools.h"
#include "OptimizerStudioExport.h"

class KRO3DBagRep;
class KROIComputationProgressFeedBack;

// What the silhouette and wrapping collections keep between calls, and
// their computation: the product's representation (its reference's, in the
// reference's frame) turned into a voxel-map shape at a grain by the maker,
// with the collection's numbers (directions, or the ratio); the result is a
// new "vzm" document "<scriptName>.vzm" (a script's call) or
// "<product>_<shape name setting>.vzm" (a command's), in QBL_ZRT_TMP (else
// the current folder), not yet saved, listed alone as the workbench
// object's result document; a non-empty shape name also makes it a shape
// of the product's reference.
//
// A call whose product, grain and numbers equal those of the last
// computation that succeeded (while the first-time mark is clear) computes
// nothing and lists this collection's former document again. Failures
// change nothing: E_INVALIDARG for no product or a grain that is not
// positive and finite; E_FAIL for numbers that are not an array of finite
// numbers or a product without representation; E_OUTOFMEMORY for a
// representation with no triangle, a map past the voxel budget or no
// result. The workbench object's progress feedback is on while computing.
class KRO_OPTIMIZERSTUDIO_EXPORT KROQTOShapeComputation {
 public:
  typedef KRO3DBagRep* (*Maker)(const KRO3DBagRep* rep, double grain, const std::vector<float>& numbers,
                                KROIComputationProgressFeedBack* progress);
  KROQTOShapeComputation(Maker maker, const char* scriptName, const char* shapeNameKey)
      : _maker(maker), _scriptName(scriptName), _shapeNameKey(shapeNameKey) {}
  HRESULT Add(KROBaseUnknown* workbench, KROBaseUnknown* product, double grain, const std::vector<float>& numbers,
              const KROUnicodeString& shapeName, int32_t activate, int32_t isDefault);

 private:
  Maker _maker;
  const char* _scriptName;
  const char* _shapeNameKey;
  bool _computed = false;
  KROBaseUnknown_var _lastProduct;  // held, so never taken for a new product at its address
  double _lastGrain = 0.0;
  std::vector<float> _lastNumbers;
  KROQTOObjectList _documents;
};

// The silhouette collection ("Silhouettes"): ComputeSilhouette along the
// directions given, "SILHOUETTE_result" for a script.
class KRO_OPTIMIZERSTUDIO_EXPORT NOVRASilhouettesImpl : public KROBaseCollection {
  KRO_DECLARE_CLASS(NOVRASilhouettesImpl)
 public:
  static KROBaseUnknown* CreateItself();
  HRESULT get_Name(KROUnicodeString& name) override;
  HRESULT get_Count(int32_t& count) override;
  HRESULT Add(KROBaseUnknown* product, double grain, const KROVariant& directions, const KROUnicodeString& shapeName,
              int32_t activate, int32_t isDefault, NOVRASilhouette*& item);

 protected:
  NOVRASilhouettesImpl();
  ~NOVRASilhouettesImpl() override;

 private:
  KROQTOShapeComputation _computation;
};

class KRO_OPTIMIZERSTUDIO_EXPORT NOVRASilhouetteImpl : public KROBaseObject {
  KRO_DECLARE_CLASS(NOVRASilhouetteImpl)
 public:
  static KROBaseUnknown* CreateItself();

 protected:
  ~NOVRASilhouetteImpl() override = default;
};

// The wrapping collection ("QTOWrappings"): ComputeEnveloppe closed by a
// ball of radius grain * ratio (a ratio that is not finite or negative is
// E_INVALIDARG), "WRAPPING_result" for a script.
class KRO_OPTIMIZERSTUDIO_EXPORT NOVRAQTOWrappingsImpl : public KROBaseCollection {
  KRO_DECLARE_CLASS(NOVRAQTOWrappingsImpl)
 public:
  static KROBaseUnknown* CreateItself();
  HRESULT get_Name(KROUnicodeString& name) override;
  HRESULT get_Count(int32_t& count) override;
  HRESULT Add(KROBaseUnknown* product, double grain, double ratio, const KROUnicodeString& shapeName,
              int32_t activate, int32_t isDefault, NOVRAQTOWrapping*& item);

 protected:
  NOVRAQTOWrappingsImpl();
  ~NOVRAQTOWrappingsImpl() override;

 private:
  KROQTOShapeComputation _computation;
};

class KRO_OPTIMIZERSTUDIO_EXPORT NOVRAQTOWrappingImpl : public KROBaseObject {
  KRO_DECLARE_CLASS(NOVRAQTOWrappingImpl)
 public:
  static KROBaseUnknown* CreateItself();

 protected:
  ~NOVRAQTOWrappingImpl() override = default;
};

#endif
