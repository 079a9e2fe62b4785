#ifndef OptimizerCommonExport_h
#define OptimizerCommonExport_h
// Symbols of the optimizer's common library are exported explicitly.
#define KRO_OPTIMIZERCOMMON_EXPORT __attribute__((visibility("default")))
#endif
