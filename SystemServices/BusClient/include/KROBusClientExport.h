#ifndef KROBusClientExport_h
#define KROBusClientExport_h
// Symbols of the message-bus client are exported explicitly; everything else is hidden.
#define KRO_BUSCLIENT_EXPORT __attribute__((visibility("default")))
#define KRO_BUSCLIENT_EXTERN_C extern "C" __attribute__((visibility("default")))
#endif
