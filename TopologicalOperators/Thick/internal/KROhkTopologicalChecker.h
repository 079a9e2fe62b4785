#ifndef KROhkTopologicalChecker_h
#define KROhkTopologicalChecker_h
// The topological check of a rebuilt domain: what should keep the topology
// of the input did so. An edge rep that is the faithful image of its input
// edge bounds at least one face rep, and a face rep that is the faithful
// image of its input face, with the matter on the same side, lies on a
// shell rep. A violation is an internal error of the run (the result would
// lose a face or a shell), written to the error output first:
// KROTopOpIntError 22 "TopOpIntShellCurrentVersion" at failure point 10002
// (edges) or 10003 (faces). The first violation stops the check.
//
// Traces (the debug row of the unit, read at construction): construction
// and destruction from level 2.
#include <cstdint>

#include "KROBrepOpsExport.h"

class KROhkContext;
class KROhkEdgeRep;

class KRO_BREPOPS_EXPORT KROhkTopologicalChecker {
 public:
  explicit KROhkTopologicalChecker(KROhkContext* context);
  KROhkTopologicalChecker(const KROhkTopologicalChecker&) = delete;
  KROhkTopologicalChecker& operator=(const KROhkTopologicalChecker&) = delete;
  ~KROhkTopologicalChecker();

  // CheckIsoTopological, then CheckIsoTopologicalData.
  void Run();
  // Every edge rep of the run that is iso-topological, bounds no face rep
  // and whose chain of iso-topological neighbours holds is a violation.
  void CheckIsoTopological();
  // Every face rep of the run that is iso-topological, with the input
  // face's matter side (relative orientation 1) and no shell rep on either
  // side is a violation.
  void CheckIsoTopologicalData();
  // Whether the edge rep is the faithful image of its input edge: alive,
  // flagged iso-topological, along its input edge, every thick point of
  // both ends at run level 1 and the result of a father that lies in a
  // vertex rep of one of the input edge's vertices.
  int16_t IsERepIsoTopological(const KROhkEdgeRep* edgeRep) const;
  // Whether the edge rep is iso-topological and the walks from its two ends
  // along the iso-topological edge reps of the input edges that continue
  // its input edge through vertices of two edges do not fail. A walk
  // longer than the run's vertex reps is an internal error (13, point
  // 10001).
  int16_t CheckIsoTopologicalChain(const KROhkEdgeRep* edgeRep) const;

 private:
  KROhkContext* _context;
  int16_t _trace = 0;
};

#endif
