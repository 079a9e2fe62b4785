#ifndef KROProductModelExport_h
#define KROProductModelExport_h
// Symbols of the product library are exported explicitly.
#define KRO_PRODUCTMODEL_EXPORT __attribute__((visibility("default")))
#endif
