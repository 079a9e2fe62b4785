/*
 * Marks declarations so that they stay exported when the library is built with symbols hidden by
 * default.
 */
#ifndef KROLegacyFileIOExport_h
#define KROLegacyFileIOExport_h
#define KRO_LEGACYFILEIO_EXPORT __attribute__((visibility("default")))
#endif
