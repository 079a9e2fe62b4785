/*
 * Marks classes and functions as visible outside their shared library.
 */
#ifndef KROLegacyGeomUpgradeExport_h
#define KROLegacyGeomUpgradeExport_h
#define KRO_LEGACYGEOMUPGRADE_EXPORT __attribute__((visibility("default")))
#endif
