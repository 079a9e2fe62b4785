#ifndef KROhkImport_h
#define KROhkImport_h
// Import of untouched faces: a face of offset 0 that the run need not touch
// keeps its geometry; its vertices' thick points are recorded on the surface
// rep of offset 0, or the face is copied into the run.
// Failures raise KROTopOpIntError 13 "TopOpIntShell" after a failure point
// of "KROhkImport".
#include <cstdint>

#include "KROBrepOpsExport.h"

class KROEdgeCurve;
class KROFace;
class KROLoop;
class KROPCurve;
class KROSurface;
class KROhkContext;
class KROhkEdgeRep;
class KROhkPCurveRep;
class KROhkSurfRep;

class KRO_BREPOPS_EXPORT KROhkImport {
 public:
  KROhkImport() = delete;

  static void ImportUntouchedTpts(KROhkContext* context, KROSurface* initSurf, int16_t newVertexRep,
                                  KROEdgeCurve* filterECrv);
  static void AppendThkPtsOnFace(KROhkContext* context, KROhkSurfRep* surfRep, KROFace* face, int16_t newVertexRep);
  static void CopyInitialFace(KROhkContext* context, KROFace* face, int16_t withEdges);
  // The number of accumulation points removed by the grouping.
  static int32_t ImportFace(KROhkContext* context, KROFace* face, KROhkSurfRep*& surfRep, int16_t withEdges);
  static KROhkPCurveRep* CreatePCurveRep(KROhkContext* context, KROhkEdgeRep* edgeRep, KROPCurve* pcurve,
                                         KROhkSurfRep* surfRep, KROLoop* loop, KROFace* face, int16_t faceSide);
};

#endif
