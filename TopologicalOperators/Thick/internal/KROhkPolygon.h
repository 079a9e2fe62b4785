#ifndef KROhkPolygon_h
#define KROhkPolygon_h
// Polygons: a small figure on the surfaces that meet at a vertex rep, one
// side per surface given by two surface parameters, built around a thick
// point of the rep or around the input vertex, and cut by knife surfaces.
//
// Declared only: every operation raises KROTopOpIntError 14
// "TopOpIntNotImplemented" until the polygons are built.
#include <cstdint>

#include "KROBrepOpsExport.h"

class KROPLXOutput;
class KROSurLimits;
class KROSurParam;
class KROSurface;
class KROhkContext;
class KROhkPoint;
class KROhkVertexRep;

class KRO_BREPOPS_EXPORT KROhkPolygon {
 public:
  // Around the thick point, or around the rep's input vertex when null.
  KROhkPolygon(KROhkContext* context, KROhkVertexRep* vertexRep, KROhkPoint* thickPoint);
  KROhkPolygon(const KROhkPolygon&) = delete;
  KROhkPolygon& operator=(const KROhkPolygon&) = delete;
  ~KROhkPolygon() = default;

  // Appends the cuts of the polygon by the knife; tells whether any was found.
  int16_t IntersectSurface(KROSurface* knife, const KROSurLimits* limits);
  // The number of cuts by the knife and their mean parameter on it.
  void GetMeanCutParam(KROSurface* knife, int32_t& count, KROSurParam& meanParam) const;
  void Clean();
  void Dump(KROPLXOutput& output, int withCuts) const;
};

#endif
