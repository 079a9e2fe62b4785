#ifndef KROMathBaseExport_h
#define KROMathBaseExport_h
// Symbols of the mathematics base library are exported explicitly.
#define KRO_MATHBASE_EXPORT __attribute__((visibility("default")))
#endif
