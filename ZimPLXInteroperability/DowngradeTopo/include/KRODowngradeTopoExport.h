/*
 * Keeps marked classes and functions exported even under -fvisibility=hidden.
 */
#ifndef KRODowngradeTopoExport_h
#define KRODowngradeTopoExport_h
#define KRO_DOWNGRADETOPO_EXPORT __attribute__((visibility("default")))
#endif
