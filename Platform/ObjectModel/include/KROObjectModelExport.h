/*
 * Keeps marked declarations visible to other shared libraries.
 */
#ifndef KROObjectModelExport_h
#define KROObjectModelExport_h
/* Overrides -fvisibility=hidden; on a class, covers its vtable and typeinfo too. */
#define KRO_OBJECTMODEL_EXPORT __attribute__((visibility("default")))
#endif
