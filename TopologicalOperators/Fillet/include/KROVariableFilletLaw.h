#ifndef KROVariableFilletLaw_h
#define KROVariableFilletLaw_h
// The radius law of a variable fillet along a chain of edges. The chain is
// replaced by one smooth cleaned curve (the fillet's spine, interpolated
// through the edges' ends and the middles of strongly turning edges with
// their tangents); a mapping law takes the spine's parameter to the
// normalised arc length (0 at the chain's start, 1 at its end), and the
// radius law the normalised arc length to the radius, a spline through the
// radius points. A radius point names an edge (0-based index in the chain,
// -1 for none: ignored), a ratio along it (0 at its start, 1 at its end, in
// the edge's own direction), a radius and optionally the slope of the law
// there. An orientation below 1 means the edge runs against the chain.
//
// An open chain whose radii are all null, or null at an interior point,
// makes an invalid law: its queries raise KROTopOpInError 26
// "TopOpInRibbonNullRadius". The spine and the laws live in the factory;
// the law removes those that nothing else uses (a wire of clean edges keeps
// the spine).
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROCrvParam.h"
#include "KROEdge.h"

class KROCurve;
class KROGeoFactory;
class KROLaw;
class KRONurbsCurve;

class KRO_BREPOPS_EXPORT KROVariableFilletLaw {
 public:
  // Empty and invalid.
  KROVariableFilletLaw();
  // The spine, the mapping law and the radius law.
  KROVariableFilletLaw(KROGeoFactory* factory, long nbEdges, const KROListPtrKROEdge& edges, const long* orientations,
                       long closure, long nbPoints, const long* edgeIndices, const double* ratios, const double* radii,
                       const long* directionFlags, const double* directions);
  virtual ~KROVariableFilletLaw();
  // The spine and the laws are the law's own: never copied.
  KROVariableFilletLaw(const KROVariableFilletLaw&) = delete;
  KROVariableFilletLaw& operator=(const KROVariableFilletLaw&) = delete;

  bool IsValid() const { return _valid != 0; }
  // 1.
  virtual long GetNumberOfCleanedCurves();
  // The spine and its orientation along the chain, for any index.
  virtual KROCurve* GetOneCleanedCurve(long i, long& orientation);
  // 0 for any edge.
  virtual long GetOneCleanedCurveIndex(long edge) { return 0; }
  // Spine parameter to normalised arc length, for any index.
  virtual KROLaw* GetOneMappingLaw(long i);
  // Normalised arc length to radius (prolonged beyond [0, 1] at an end of
  // an open chain whose radius there is not null).
  virtual KROLaw* GetRadiusLaw();
  // The spine's parameter where edge i starts.
  virtual KROCrvParam GetParamAtEdgeStart(long i);
  // The lengths along the spine: edge i's, and the chain's up to edge i's
  // start (i = N: the whole length).
  double GetEdgeLength(long i) const;
  double GetCumulatedLength(long i) const;

 private:
  void ComputeCleanedCurves();
  // The spine through the chain's edges cut into the given numbers of
  // pieces (their ends with their tangents, at their lengths along the
  // chain); sets the knots, the edges' starts and the pieces per edge.
  KRONurbsCurve* InterpolateSpine(const std::vector<int>& pieces);
  void ComputeCurveMapping();
  void ComputeRadiusLaw(long nbPoints, const long* edgeIndices, const double* ratios, const double* radii,
                        const long* directionFlags, const double* directions);
  // Raises "TopOpInRibbonNullRadius" for an invalid law.
  void CheckValid() const;
  void Release();

  KROGeoFactory* _factory = nullptr;
  long _nbEdges = 0;
  KROListPtrKROEdge _edges;
  std::vector<long> _orientations;
  long _closure = 0;
  unsigned char _valid = 0;
  long _nbCleanedCurves = 0;
  KROCurve* _cleanedCurve = nullptr;
  long _cleanedOrientation = 1;
  KROLaw* _mappingLaw = nullptr;
  KROLaw* _radiusLaw = nullptr;
  // Interpolation parameters of the spine (its knots), per segment.
  std::vector<double> _knots;
  std::vector<double> _edgeStarts;
  std::vector<int> _segments;
  std::vector<double> _edgeLengths;
  std::vector<double> _cumulatedLengths;
};

#endif
