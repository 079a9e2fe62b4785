#ifndef KROXParam_h
#define KROXParam_h
// A parameter that is either a curve parameter or a surface parameter, kept
// by the ribbon tools per contact and support. Allocated from its class pool.
#include <cstdint>

#include "KROBrepOpsExport.h"
#include "KROCrvParam.h"
#include "KROSurParam.h"
#include "KROTopRibPool.h"

class KROPLXOutput;

class KRO_BREPOPS_EXPORT KROXParam {
  KRO_DECLARE_CLASS_POOL(KROXParam)
 public:
  KROXParam() = default;
  KROXParam(const KROCrvParam& p) : _dimension(1), _crv(p) {}
  KROXParam(const KROSurParam& p) : _dimension(2), _sur(p) {}
  KROXParam(const KROXParam&) = default;
  KROXParam& operator=(const KROXParam&) = default;
  KROXParam& operator=(const KROCrvParam& p);
  KROXParam& operator=(const KROSurParam& p);

  int16_t IsEmpty() const { return _dimension == 0 ? 1 : 0; }
  // 0 empty, 1 curve parameter, 2 surface parameter.
  int32_t GetDimension() const { return _dimension; }
  // The parameter for writing; asking makes it of that kind.
  KROCrvParam& GetCrvParam() {
    _dimension = 1;
    return _crv;
  }
  KROSurParam& GetSurParam() {
    _dimension = 2;
    return _sur;
  }
  const KROCrvParam& GetCrvParam() const { return _crv; }
  const KROSurParam& GetSurParam() const { return _sur; }

 private:
  int32_t _dimension = 0;
  KROSurParam _sur;
  KROCrvParam _crv;
};

// " Empty KROXParam " for an empty parameter, else the parameter's values.
KRO_BREPOPS_EXPORT KROPLXOutput& operator<<(KROPLXOutput& out, const KROXParam& p);

#endif
