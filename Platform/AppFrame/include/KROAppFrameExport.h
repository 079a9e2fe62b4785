/*
 * Marks declarations whose symbols other shared libraries can link to.
 */
#ifndef KROAppFrameExport_h
#define KROAppFrameExport_h
/* Overrides -fvisibility=hidden; GCC and Clang syntax. */
#define KRO_APPFRAME_EXPORT __attribute__((visibility("default")))
#endif
