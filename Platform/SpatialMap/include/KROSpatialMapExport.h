#ifndef KROSpatialMapExport_h
#define KROSpatialMapExport_h
// Symbols of the voxel-map library are exported explicitly.
#define KRO_SPATIALMAP_EXPORT __attribute__((visibility("default")))
#endif
