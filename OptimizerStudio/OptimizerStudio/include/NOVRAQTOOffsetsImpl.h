#ifndef NOVRAQTOOffsetsImpl_h
#define NOVRAQTOOffsetsImpl_h
#include <string>
#include <vector>

#include "KROAutomation.h"
#include "KROQTOCompute.h"
#include "NOVRASpaceTools.h"
#include "OptimizerStudioExport.h"

// What the offset and thickness collections keep between calls, and their
// computation: the product's representation (in its reference's frame)
// reoriented by the constraints when the switch is on, offset by `first`
// (mode 0) or thickened between `first` and `second` (mode 2), kept in a
// new "vzm" document "<scriptName>.vzm" (a script's call) or
// "<product>_<shape name setting>.vzm" (a command's call, the name reduced
// to letters, digits, '-', '_' and '.'), in the folder QBL_ZRT_TMP (else
// the current one), not yet saved; a warning document joins it when a
// constraint overruled the outward orientation. The documents become the
// workbench object's result documents.
//
// A call whose product, distances, switch and constraints equal those of
// the last computation that succeeded (and while the first-time mark is
// clear) computes nothing and lists this collection's former documents
// again. Failures change nothing (inputs, result documents): E_INVALIDARG
// for a null product, an object that is no product or distances that are
// not finite, E_FAIL for a product without representation, an unreadable
// constraint array or an empty result, E_OUTOFMEMORY for a representation
// with no triangle.
class KRO_OPTIMIZERSTUDIO_EXPORT KROQTOOffsetComputation {
 public:
  KROQTOOffsetComputation(int mode, const char* scriptName, const char* shapeNameKey, const char* warningName)
      : _mode(mode), _scriptName(scriptName), _shapeNameKey(shapeNameKey), _warningName(warningName) {}
  HRESULT Add(KROBaseUnknown* workbench, KROBaseUnknown* product, double first, double second,
              int32_t constraintSwitch, const KROVariant& constraints, const KROUnicodeString& shapeName,
              int32_t activate, int32_t isDefault);

 private:
  int _mode;
  const char* _scriptName;
  const char* _shapeNameKey;
  const char* _warningName;
  bool _computed = false;
  KROBaseUnknown* _lastProduct = nullptr;  // compared only, never followed
  double _lastFirst = 0.0, _lastSecond = 0.0;
  int32_t _lastSwitch = 0;
  std::vector<float> _lastValues;
  KROQTOObjectList _documents;
};

// The offset collection ("QTOOffsets") and its item, data extensions of the
// workbench late type.
class KRO_OPTIMIZERSTUDIO_EXPORT NOVRAQTOOffsetsImpl : public KROBaseCollection {
  KRO_DECLARE_CLASS(NOVRAQTOOffsetsImpl)
 public:
  static KROBaseUnknown* CreateItself();
  HRESULT get_Name(KROUnicodeString& name) override;
  HRESULT get_Count(int32_t& count) override;
  HRESULT Add(KROBaseUnknown* product, double distance, int32_t constraintSwitch, const KROVariant& constraints,
              const KROUnicodeString& shapeName, int32_t activate, int32_t isDefault, NOVRAQTOOffset*& item);

 protected:
  NOVRAQTOOffsetsImpl();
  ~NOVRAQTOOffsetsImpl() override;

 private:
  KROQTOOffsetComputation _computation;
};

class KRO_OPTIMIZERSTUDIO_EXPORT NOVRAQTOOffsetImpl : public KROBaseObject {
  KRO_DECLARE_CLASS(NOVRAQTOOffsetImpl)
 public:
  static KROBaseUnknown* CreateItself();

 protected:
  ~NOVRAQTOOffsetImpl() override = default;
};

// The thickness collection ("QTOThicknesses") and its item.
class KRO_OPTIMIZERSTUDIO_EXPORT NOVRAQTOThicknessesImpl : public KROBaseCollection {
  KRO_DECLARE_CLASS(NOVRAQTOThicknessesImpl)
 public:
  static KROBaseUnknown* CreateItself();
  HRESULT get_Name(KROUnicodeString& name) override;
  HRESULT get_Count(int32_t& count) override;
  HRESULT Add(KROBaseUnknown* product, double first, double second, int32_t constraintSwitch,
              const KROVariant& constraints, const KROUnicodeString& shapeName, int32_t activate, int32_t isDefault,
              NOVRAQTOThickness*& item);

 protected:
  NOVRAQTOThicknessesImpl();
  ~NOVRAQTOThicknessesImpl() override;

 private:
  KROQTOOffsetComputation _computation;
};

class KRO_OPTIMIZERSTUDIO_EXPORT NOVRAQTOThicknessImpl : public KROBaseObject {
  KRO_DECLARE_CLASS(NOVRAQTOThicknessImpl)
 public:
  static KROBaseUnknown* CreateItself();

 protected:
  ~NOVRAQTOThicknessImpl() override = default;
};

#endif
