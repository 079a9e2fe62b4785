#ifndef KROLocationTopology_h
#define KROLocationTopology_h
#include <cstdint>

#include "KROBody.h"
#include "KROBrepOpsExport.h"
#include "KROCell.h"
#include "KROCurve.h"
#include "KRODomain.h"
#include "KROSurface.h"
#include "KROVertex.h"

class KROGeoFactory;
class KROShell;
class KROVertexInVolume;
class KROWire;

// Location of a vertex or a wire of one body on a support domain (a shell
// or a wire) of another body: the support cell (vertex, edge or face) on
// which it lies, found from topology and existing geometry within the
// factory's resolution. Nothing built during a search survives it.
// KROLocationTopology checks the inputs, holds the support's cells and
// geometries and keeps the result; the location classes derive from it.
class KRO_BREPOPS_EXPORT KROLocationTopology {
 public:
  ~KROLocationTopology();
  KROLocationTopology(const KROLocationTopology& other);
  KROLocationTopology& operator=(const KROLocationTopology& other);

  // The located vertex when the argument is null, null otherwise.
  KROVertex* Next(KROVertex* vertex);
  // The support cell found (null when none).
  void GetResult(KROCell** result) const;

 protected:
  // Checks the located pair, then the support pair: a null body or domain
  // raises KROTopOpInError 1 "TopOpInNullProfileBody"; a domain that is not
  // one of the body's (its domains of the domain's dimension, and for
  // dimensions above 0 the domains of the cells of its domains one or two
  // dimensions up) raises 2 "TopOpInInvalidProfileBody", as does, unless
  // noLengthCheck, an edge of a wire shorter than the resolution.
  KROLocationTopology(KROGeoFactory* factory, KROBody* locatedBody, KRODomain* locatedDomain, KROBody* supportBody,
                      KRODomain* supportDomain, long noLengthCheck);

  // 1 when the cell is among the support domain's cells of its dimension.
  int IsInSupport(KROCell* cell);
  // The first support cell on which the cell lies by the kernel's lying-on
  // records, or null.
  KROCell* GetSupportFromLyingOnData(KROCell* cell);
  // The start every vertex location's Run shares: 0 when it ran before or
  // there is no vertex to locate; 1, with the result set, when the vertex is
  // itself a support cell or lies on one by the lying-on records; -1 when the
  // search by geometry has to follow. Marks the run done.
  int LocateVertexByRecords();
  // The distinct surfaces of the shell's faces, in face order.
  void GetSupportGeometries(KRODomain* shell, KROListPtrKROSurface& surfaces);
  // The distinct curves of the domain's edges.
  void GetSupportGeometries(KRODomain* domain, KROListPtrKROCurve& curves);
  // The distinct domains of the cells of a domain, in cell order.
  void GetDomainsOfDomain(KRODomain* domain, KROListPtrKRODomain& domains);

  // A point of the support's surfaces / curves: fill the lists on first need.
  void GatherSupportSurfaces();
  void GatherSupportCurves();

  KROGeoFactory* _factory;
  KROBody* _locatedBody;
  KRODomain* _locatedWire = nullptr;
  KROVertex* _locatedVertex = nullptr;
  KROBody* _supportBody;
  KRODomain* _supportDomain;
  KROCell* _result = nullptr;
  KROListPtrKROSurface _supportSurfaces;
  KROListPtrKROCurve _supportCurves;
  KROListPtrKROCell _supportVertices;
  KROListPtrKROCell _supportEdges;
  KROListPtrKROCell _supportFaces;
  int _currentIndex = 0;
  int _runDone = 0;
  int16_t _traceLevel = 0;
  long _noLengthCheck;

 private:
  void CheckPair(KROBody* body, KRODomain* domain, bool located);
  bool _surfacesDone = false;
  bool _curvesDone = false;
  bool _cellsDone[3] = {false, false, false};
};

// A vertex (the single vertex of a vertex domain) on a shell: the vertex,
// edge or face of the shell on which it lies.
class KRO_BREPOPS_EXPORT KROLocationVertexOnShell : public KROLocationTopology {
 public:
  KROLocationVertexOnShell(KROGeoFactory* factory, KROBody* body, KROVertexInVolume* vertexDomain,
                           KROBody* supportBody, KROShell* shell);
  // 1 when a support cell was found (GetResult gives it), 0 otherwise; a
  // second call answers 0 and changes nothing.
  int Run();

 private:
  KROCell* SearchPointOnSurface(KROSurface* surface, const KROSurParam& uv);
};

// A vertex on a wire: the vertex or edge of the wire on which it lies.
class KRO_BREPOPS_EXPORT KROLocationVertexOnWire : public KROLocationTopology {
 public:
  KROLocationVertexOnWire(KROGeoFactory* factory, KROBody* body, KROVertexInVolume* vertexDomain,
                          KROBody* supportBody, KROWire* wire);
  int Run();
};

#endif
