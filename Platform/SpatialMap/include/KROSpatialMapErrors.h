#ifndef KROSpatialMapErrors_h
#define KROSpatialMapErrors_h
#include "KROError.h"
#include "KROSpatialMapExport.h"

// Errors of the voxel maps (catalog "SpatialMap"). Keys:
// "SiMapEmptyRep"           the representation holds no triangle;
// "SiMapBadCoordinates"     a coordinate or a placement is not finite;
// "SiMapDegenerateTriangle" a triangle repeats a vertex or has no area;
// "SiMapBadCellSize"        a cell size or grain that is not finite and positive;
// "SiMapOverBudget"         the grid would hold more cells than the voxel budget
//                           (KROPLT_SPATIALMAP_MAX_CELLS, 10^10 by default); raised
//                           before anything large is allocated;
// "SiMapBadArgument"        another argument out of its documented range;
// "SiMapBadFile"            a map file that cannot be read or is not ours;
// "SiMapWrite"              a map file that cannot be written.
KRO_DECLARE_ERROR_CLASS(KROSiMapError, KROInputError, KRO_SPATIALMAP_EXPORT)

#define KRO_SPATIALMAP_CATALOG "SpatialMap"
#endif
