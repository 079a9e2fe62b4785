#ifndef KROProductFrameExport_h
#define KROProductFrameExport_h
// Symbols of the product frame library are exported explicitly.
#define KRO_PRODUCTFRAME_EXPORT __attribute__((visibility("default")))
#endif
