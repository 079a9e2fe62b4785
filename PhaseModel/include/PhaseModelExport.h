/*
 * Keeps marked symbols exported even when the build hides symbols by default.
 */
#ifndef PhaseModelExport_h
#define PhaseModelExport_h
#define KRO_PHASEMODEL_EXPORT __attribute__((visibility("default")))
#endif
