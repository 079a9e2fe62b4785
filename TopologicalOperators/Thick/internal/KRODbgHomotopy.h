#ifndef KRODbgHomotopy_h
#define KRODbgHomotopy_h
// A debugging operator over the vertex homotopy: it prepares a thickness
// run on a body (run context, initial edge reps, face offsets, one domain
// driver per domain) and, instead of the whole run, runs the homotopy of
// one vertex at a time, showing in the factory what it did: the offset
// surfaces met (coloured), the positions reached on them (green points;
// red where a point stopped short), the target lines along the normals
// and the iso-curves where points stopped. GetHomotopyDiagnostic sums the
// diagnostics of the vertex's initial thick points; CleanAll removes the
// geometry it made and ends the run.
//
// Traces: the debug row of the unit (read when a call starts).
#include <cstdint>
#include <memory>
#include <vector>

#include "KROBrepOpsExport.h"

class KROBody;
class KROEdge;
class KROFace;
class KROGeoFactory;
class KROGeometry;
class KRODomain;
class KROManThick;
class KROSurface;
class KROVertex;
class KROhkContext;
class KROhkDbgPilot;
class KROhkPoint;
class KROhkVertexRep;

class KRO_BREPOPS_EXPORT KRODbgHomotopy {
 public:
  // The run context on the body (its option ActionIfTooBigHomTpt set to 4:
  // a thick point whose spread is too large is kept), the initial edge
  // reps, every face given offset x its orientation in the body with
  // propagation `propagate`, one domain driver per domain. debugPilot:
  // the run's options (the process-wide pilot when null).
  KRODbgHomotopy(KROGeoFactory* factory, KROBody* body, double offset, int16_t propagate,
                 KROhkDbgPilot* debugPilot = nullptr);
  KRODbgHomotopy(const KRODbgHomotopy&) = delete;
  KRODbgHomotopy& operator=(const KRODbgHomotopy&) = delete;
  // Ends the run (the drivers and the context go); the geometry made stays
  // in the factory.
  ~KRODbgHomotopy();

  // Each face its value times its orientation in the body, with its flag
  // (the object's when no flags are given).
  void SetOffsetFaces(KROFace* const* faces, const double* values, int32_t count, const int16_t* propagate = nullptr);
  // Every border edge (an edge of one face) of every skin domain its
  // extrapolation value, with propagation.
  void SetDefaultExtrapolationValue(double value);
  // Each edge its extrapolation value with its flag (the object's when no
  // flags are given).
  void SetExtrapolationEdges(KROEdge* const* edges, const double* values, int32_t count,
                             const int16_t* propagate = nullptr);
  // Runs the homotopy of the vertex in the first domain that holds it and
  // shows what its initial thick points became; a vertex of no domain of
  // the body changes nothing.
  void RunOnVertex(KROVertex* vertex);
  KROhkVertexRep* GetVertexRep() const { return _vertexRep; }
  // 1 before any vertex rep; else the sum of the diagnostics of the vertex
  // rep's initial thick points (0: every one reached its offsets).
  int32_t GetHomotopyDiagnostic() const;
  // Removes every point, line and iso-curve made from the factory, deletes
  // the drivers and ends the run; a second call finds nothing left.
  void CleanAll();

  // What was made (for the callers' checks).
  const std::vector<KROGeometry*>& GetVisualPoints() const { return _points; }
  const std::vector<KROGeometry*>& GetVisualLines() const { return _lines; }
  const std::vector<KROGeometry*>& GetVisualIsoCurves() const { return _isoCurves; }
  // The offset surfaces shown, in the order they were coloured.
  const std::vector<KROSurface*>& GetShownSurfaces() const { return _shown; }
  KROhkContext* GetContext() const { return _context.get(); }

 private:
  void CreateVisualOffsetElements(KROhkPoint* point);
  void CreateVisuCartesianPoint(KROhkPoint* point, int i);
  void CreateVisuTargetLine(KROhkPoint* point, int i);
  void CreateVisuIsoCurve(KROhkPoint* point, int i);
  void EndRun();

  std::unique_ptr<KROhkContext> _context;
  std::vector<std::unique_ptr<KROManThick>> _drivers;
  std::vector<KRODomain*> _domains;
  KROhkVertexRep* _vertexRep = nullptr;
  KROGeoFactory* _factory;
  KROBody* _body;
  KROVertex* _vertex = nullptr;
  int16_t _propagate;
  std::vector<KROGeometry*> _points;
  std::vector<KROGeometry*> _lines;
  std::vector<KROGeometry*> _isoCurves;
  std::vector<KROSurface*> _shown;
};

#endif
