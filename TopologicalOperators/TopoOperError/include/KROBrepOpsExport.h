/*
 * Gives declarations default symbol visibility, so they stay exported under hidden-visibility
 * builds.
 */
#ifndef KROBrepOpsExport_h
#define KROBrepOpsExport_h
#define KRO_BREPOPS_EXPORT __attribute__((visibility("default")))
#endif
