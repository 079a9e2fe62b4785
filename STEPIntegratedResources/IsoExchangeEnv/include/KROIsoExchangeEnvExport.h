/*
 * Exports the marked classes and variables from their shared library.
 */
#ifndef KROIsoExchangeEnvExport_h
#define KROIsoExchangeEnvExport_h
/* Holds even under -fvisibility=hidden. */
#define KRO_ISOEXCHANGEENV_EXPORT __attribute__((visibility("default")))
#endif
