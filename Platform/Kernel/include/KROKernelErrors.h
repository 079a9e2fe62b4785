#ifndef KROKernelErrors_h
#define KROKernelErrors_h
#include "KROError.h"
#include "KROKernelExport.h"

// Errors of the geometry kernel (catalog "GeomKernel") and of the B-rep
// kernel (catalog "BrepKernel"), new and old style.
KRO_DECLARE_ERROR_CLASS(KROGeoObInError, KROInputError, KRO_KERNEL_EXPORT)
KRO_DECLARE_ERROR_CLASS(KROGeoObIntError, KROInternalError, KRO_KERNEL_EXPORT)
KRO_DECLARE_ERROR_CLASS(KROTopObInError, KROInputError, KRO_KERNEL_EXPORT)
KRO_DECLARE_ERROR_CLASS(KROTopObIntError, KROInternalError, KRO_KERNEL_EXPORT)
KRO_DECLARE_ERROR_CLASS(GeomKernelInputError, KROInputError, KRO_KERNEL_EXPORT)
KRO_DECLARE_ERROR_CLASS(GeomKernelInternalError, KROInternalError, KRO_KERNEL_EXPORT)
KRO_DECLARE_ERROR_CLASS(KROTopObjInputError, KROInputError, KRO_KERNEL_EXPORT)
KRO_DECLARE_ERROR_CLASS(KROTopObjInternalError, KROInternalError, KRO_KERNEL_EXPORT)
KRO_DECLARE_ERROR_CLASS(KROSubdInternalError, KROInternalError, KRO_KERNEL_EXPORT)
KRO_DECLARE_ERROR_CLASS(KROGeometricObjectsInputError, KROInputError, KRO_KERNEL_EXPORT)
KRO_DECLARE_ERROR_CLASS(KROSubdPropagatePositionIntError, KROInternalError, KRO_KERNEL_EXPORT)

#define KRO_GEOMKERNEL_CATALOG "GeomKernel"
#define KRO_BREPKERNEL_CATALOG "BrepKernel"

// Raise helpers: the key names the defect, the text (optional) is the first
// message parameter.
[[noreturn]] KRO_KERNEL_EXPORT void KRORaiseGeoObIn(const char* key, const char* text = nullptr);
[[noreturn]] KRO_KERNEL_EXPORT void KRORaiseGeoObInt(const char* key, const char* text = nullptr);
[[noreturn]] KRO_KERNEL_EXPORT void KRORaiseTopObIn(const char* key, const char* text = nullptr);
[[noreturn]] KRO_KERNEL_EXPORT void KRORaiseTopObInt(const char* key, const char* text = nullptr, int number = 0);
#endif
