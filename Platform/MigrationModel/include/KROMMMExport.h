/*
 * Defines the attribute that keeps marked symbols visible outside their shared library.
 */
#ifndef KROMMMExport_h
#define KROMMMExport_h
#define KRO_MMM_EXPORT __attribute__((visibility("default")))
#endif
