/*
 * Marks declarations as visible outside the shared library that defines them.
 */
#ifndef KROExchangeExport_h
#define KROExchangeExport_h
#define KRO_EXCHANGE_EXPORT __attribute__((visibility("default")))
#endif
