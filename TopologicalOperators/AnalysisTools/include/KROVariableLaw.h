#ifndef KROVariableLaw_h
#define KROVariableLaw_h
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROEdge.h"

class KROGeoFactory;
class KROLaw;

// A radius law along a chain of edges, given by radius points: each names
// an edge (0-based index in the chain), a ratio along it (0 at its start, 1
// at its end, in the edge's own direction), a radius and optionally a slope
// of the law there. The radius law runs over the normalised arc length of
// the chain (0 at its start, 1 at its end); each edge has a mapping law from
// its curve's parameter to that arc length. An orientation below 1 means
// the edge runs against the chain. The laws live in the factory; the
// destructor removes them.
class KRO_BREPOPS_EXPORT KROVariableLaw {
 public:
  KROVariableLaw();
  // Copies the chain and the points; computes nothing.
  KROVariableLaw(KROGeoFactory* factory, long nbEdges, const KROListPtrKROEdge& edges, const long* orientations,
                 long closure, long nbPoints, const long* edgeIndices, const double* ratios, const double* radii,
                 const long* directionFlags, const double* directions);
  virtual ~KROVariableLaw();
  // The laws are owned: a copy would remove them twice.
  KROVariableLaw(const KROVariableLaw&) = delete;
  KROVariableLaw& operator=(const KROVariableLaw&) = delete;

  // The mapping law of edge i (0-based); null outside the chain or before
  // it is computed.
  virtual KROLaw* GetOneMappingLaw(long i);
  // Normalised arc length to radius.
  virtual KROLaw* GetRadiusLaw();

 protected:
  // The length of each edge between its vertices, and the lengths of the
  // chain up to each edge (from 0; the last is the whole length).
  void ComputePartialLengths();
  // Nothing here: the parallel law makes one mapping law per edge.
  virtual void ComputeCurveMapping();
  // The spline through the points at their positions along the chain (one
  // point per position; a closed chain's first point repeated one unit on;
  // a single point made constant over [0, 1]), made a law of its own.
  void ComputeRadiusLaw();

  KROGeoFactory* _factory = nullptr;
  long _nbEdges = 0;
  KROListPtrKROEdge _edges;
  std::vector<long> _orientations;
  long _closure = 0;
  long _nbPoints = 0;
  std::vector<long> _pointEdges;
  std::vector<double> _pointRatios;
  std::vector<double> _pointRadii;
  std::vector<long> _pointDirectionFlags;
  std::vector<double> _pointDirections;
  std::vector<KROLaw*> _mappingLaws;
  KROLaw* _radiusLaw = nullptr;
  std::vector<double> _edgeLengths;
  std::vector<double> _cumulatedLengths;
};

// The variable law whose per-edge mapping laws are quintics matching the
// arc length, its speed and its acceleration at both ends of each edge.
class KRO_BREPOPS_EXPORT KROVariableParallelLaw : public KROVariableLaw {
 public:
  KROVariableParallelLaw();
  // Computes the lengths, the mapping laws and the radius law.
  KROVariableParallelLaw(KROGeoFactory* factory, long nbEdges, const KROListPtrKROEdge& edges,
                         const long* orientations, long closure, long nbPoints, const long* edgeIndices,
                         const double* ratios, const double* radii, const long* directionFlags,
                         const double* directions);
  ~KROVariableParallelLaw() override;

 protected:
  void ComputeCurveMapping() override;
};

#endif
