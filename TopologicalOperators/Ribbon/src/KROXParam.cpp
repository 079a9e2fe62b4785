/*
 * Holds either a curve or a surface parameter: each assignment stores one and sets the dimension,
 * 1 or 2, by which the output operator picks what to print.
 */
#include "KROXParam.h"

#include "KROPLXOutput.h"

KRO_DEFINE_CLASS_POOL(KROXParam, 100)

KROXParam& KROXParam::operator=(const KROCrvParam& p) {
  _dimension = 1;
  _crv = p;
  // Resetting the other member leaves no stale surface parameter behind.
  _sur = KROSurParam();
  return *this;
}

KROXParam& KROXParam::operator=(const KROSurParam& p) {
  _dimension = 2;
  _sur = p;
  _crv = KROCrvParam();
  return *this;
}

KROPLXOutput& operator<<(KROPLXOutput& out, const KROXParam& p) {
  switch (p.GetDimension()) {
    case 1:
      return out << " KROCrvParam ( " << p.GetCrvParam().GetIndex() << " , " << p.GetCrvParam().GetParam() << " ) ";
    case 2:
      return out << " KROSurParam ( " << p.GetSurParam().GetUIndex() << " , " << p.GetSurParam().GetU() << " ; "
                 << p.GetSurParam().GetVIndex() << " , " << p.GetSurParam().GetV() << " ) ";
    // For any other dimension neither parameter is read.
    default:
      return out << " Empty KROXParam ";
  }
}
