#ifndef KROMathAdvancedExport_h
#define KROMathAdvancedExport_h
// Symbols of the advanced mathematics library are exported explicitly.
#define KRO_MATHADVANCED_EXPORT __attribute__((visibility("default")))
#endif
