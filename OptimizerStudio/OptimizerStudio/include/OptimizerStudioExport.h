#ifndef OptimizerStudioExport_h
#define OptimizerStudioExport_h
// Symbols of the optimizer library are exported explicitly.
#define KRO_OPTIMIZERSTUDIO_EXPORT __attribute__((visibility("default")))
#endif
