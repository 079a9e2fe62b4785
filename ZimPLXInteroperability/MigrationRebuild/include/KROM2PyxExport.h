/*
 * Supplies the mark that exports declarations from their shared library.
 */
#ifndef KROM2PyxExport_h
#define KROM2PyxExport_h
/* Overrides -fvisibility=hidden, so marked symbols still link from outside. */
#define KRO_M2PYX_EXPORT __attribute__((visibility("default")))
#endif
