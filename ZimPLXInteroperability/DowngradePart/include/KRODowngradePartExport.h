/*
 * Gives marked declarations default symbol visibility, so that other libraries can link to them.
 */
#ifndef KRODowngradePartExport_h
#define KRODowngradePartExport_h
#define KRO_DOWNGRADEPART_EXPORT __attribute__((visibility("default")))
#endif
