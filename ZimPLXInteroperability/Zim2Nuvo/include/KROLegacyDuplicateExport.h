/*
 * Marks functions as exported, even when the library hides symbols by default.
 */
#ifndef KROLegacyDuplicateExport_h
#define KROLegacyDuplicateExport_h
#define KRO_LEGACYDUPLICATE_EXPORT __attribute__((visibility("default")))
#endif
