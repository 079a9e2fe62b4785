#ifndef KROGeomAlgosErrors_h
#define KROGeomAlgosErrors_h
#include "KROError.h"
#include "KROGeomAlgosExport.h"

// Errors of the geometric operators (catalog "GeomAlgos"): invalid input and
// numerical failure, new and old style.
KRO_DECLARE_ERROR_CLASS(KROGeoOpInError, KROInputError, KRO_GEOMALGOS_EXPORT)
KRO_DECLARE_ERROR_CLASS(KROGeoOpIntError, KROInternalError, KRO_GEOMALGOS_EXPORT)
KRO_DECLARE_ERROR_CLASS(KROGeoOpeInputError, KROInputError, KRO_GEOMALGOS_EXPORT)
KRO_DECLARE_ERROR_CLASS(KROGeoOpeInternError, KROInternalError, KRO_GEOMALGOS_EXPORT)

#define KRO_GEOMALGOS_CATALOG "GeomAlgos"

[[noreturn]] KRO_GEOMALGOS_EXPORT void KRORaiseGeoOpIn(const char* key, const char* text = nullptr);
[[noreturn]] KRO_GEOMALGOS_EXPORT void KRORaiseGeoOpInt(const char* key, const char* text = nullptr);
#endif
