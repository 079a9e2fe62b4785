#ifndef KROSysCoreExport_h
#define KROSysCoreExport_h
// Symbols of the platform core are exported explicitly; everything else is hidden.
#define KRO_SYSCORE_EXPORT __attribute__((visibility("default")))
#define KRO_EXTERN_C_EXPORT extern "C" __attribute__((visibility("default")))
#endif
