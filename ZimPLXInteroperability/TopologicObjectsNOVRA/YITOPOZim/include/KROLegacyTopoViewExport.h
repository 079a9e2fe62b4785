/*
 * Marks classes and functions as visible outside their shared library.
 */
#ifndef KROLegacyTopoViewExport_h
#define KROLegacyTopoViewExport_h
/* Takes effect even under -fvisibility=hidden; GCC and Clang syntax. */
#define KRO_LEGACYTOPOVIEW_EXPORT __attribute__((visibility("default")))
#endif
