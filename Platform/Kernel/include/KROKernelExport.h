/*
 * Supplies the marker that exports kernel declarations.
 */
#ifndef KROKernelExport_h
#define KROKernelExport_h
/* Overrides -fvisibility=hidden, so marked symbols still link from outside. */
#define KRO_KERNEL_EXPORT __attribute__((visibility("default")))
#endif
