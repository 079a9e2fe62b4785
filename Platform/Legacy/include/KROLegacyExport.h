/*
 * Provides the marker that exports the legacy routines' symbols.
 */
#ifndef KROLegacyExport_h
#define KROLegacyExport_h
/* Overrides -fvisibility=hidden; needs GCC or Clang attribute syntax. */
#define KRO_LEGACY_EXPORT __attribute__((visibility("default")))
#endif
