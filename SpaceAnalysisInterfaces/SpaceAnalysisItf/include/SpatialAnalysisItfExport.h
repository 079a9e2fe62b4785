/*
 * Keeps marked symbols visible outside the shared library even when it is built with hidden
 * visibility.
 */
#ifndef SpatialAnalysisItfExport_h
#define SpatialAnalysisItfExport_h
#define KRO_SPATIALANALYSIS_EXPORT __attribute__((visibility("default")))
#endif
