/*
 * Gives declarations default symbol visibility for use across shared libraries.
 */
#ifndef KROTopoOpsExport_h
#define KROTopoOpsExport_h
/* Overrides -fvisibility=hidden; needs GCC or Clang. */
#define KRO_TOPOOPS_EXPORT __attribute__((visibility("default")))
#endif
