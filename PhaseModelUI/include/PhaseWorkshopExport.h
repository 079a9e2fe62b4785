/*
 * Marks classes and functions as visible outside their shared library.
 */
#ifndef PhaseWorkshopExport_h
#define PhaseWorkshopExport_h
#define KRO_PHASEWORKSHOP_EXPORT __attribute__((visibility("default")))
#endif
