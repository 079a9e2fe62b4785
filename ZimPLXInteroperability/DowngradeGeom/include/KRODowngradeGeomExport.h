/*
 * Marks what the shared library exports, by giving it default symbol visibility.
 */
#ifndef KRODowngradeGeomExport_h
#define KRODowngradeGeomExport_h
#define KRO_DOWNGRADEGEOM_EXPORT __attribute__((visibility("default")))
#endif
