/*
 * Gives marked classes and functions default ELF visibility, so they stay exported under
 * -fvisibility=hidden.
 */
#ifndef KROGeomAlgosExport_h
#define KROGeomAlgosExport_h
#define KRO_GEOMALGOS_EXPORT __attribute__((visibility("default")))
#endif
