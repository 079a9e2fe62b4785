#ifndef KROProductNavigationExport_h
#define KROProductNavigationExport_h
// Symbols of the product navigation library are exported explicitly.
#define KRO_PRODUCTNAVIGATION_EXPORT __attribute__((visibility("default")))
#endif
