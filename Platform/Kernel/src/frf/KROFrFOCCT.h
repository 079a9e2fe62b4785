#ifndef KROFrFOCCT_h
#define KROFrFOCCT_h
// Shared by the curve and surface forms: OCCT failures converted into the
// kernel's internal error.
#include <Standard_Failure.hxx>

#include "KROGeomOCCT.h"

namespace kro_frf {

// Runs f; an OCCT failure becomes KROGeoObIntError "GeoObIntOCCT" naming what.
template <class F>
auto Guard(const char* what, F f) -> decltype(f()) {
  try {
    return f();
  } catch (const Standard_Failure& failure) {
    kro_platform::KRORaiseFromOCCT(what, failure);
  }
}

}  // namespace kro_frf

#endif
