#ifndef KROZipEdges_h
#define KROZipEdges_h
// Zipping of two chains of edges that leave one common vertex and run along
// the same geometry: edge by edge from the common vertex, the two current
// edges are given one edge curve (the confusion of their curves), the
// longer of the two is split at the far end of the shorter, and the edge of
// the second chain is merged into the edge of the first, until one chain is
// used up. The result is the first chain after the run: the merged edges,
// then the pieces left over when it was the longer chain.
//
// Each chain lists its edges in order from the start vertex, consecutive
// edges sharing a vertex. The operator owns its copies of the two lists
// only; cells and geometry belong to the bodies and the factory.
//
// Errors (TopologicalOperatorsInternalError): 0x20011 for a missing edge in
// a chain (a null start vertex included); 0x2001f for an edge that does not
// touch the current vertex, for curves that do not confuse into one edge
// curve, for two edges that both run beyond the merged end, and for a split
// that does not give two pieces. Edges already split or merged stay so.
#include "KROBrepOpsExport.h"
#include "KROEdge.h"
#include "KROListPtr.h"

class KROBody;
class KROGeoFactory;
class KROPLXJournalList;
class KROVertex;

class KRO_BREPOPS_EXPORT KROZipEdges {
 public:
  // The chains are copied; the start vertex is null and nothing has run.
  KROZipEdges(KROListPtrKROEdge& chainA, KROBody* bodyA, KROListPtrKROEdge& chainB, KROBody* bodyB,
              KROGeoFactory* factory, KROPLXJournalList* journal);
  virtual ~KROZipEdges();
  KROZipEdges(const KROZipEdges&) = delete;
  KROZipEdges& operator=(const KROZipEdges&) = delete;

  // The common vertex of both chains; ignored once the zipping has run.
  void SetInit(KROVertex* start);
  // Zips once; later calls do nothing.
  void Run();
  // Runs when not yet run; advances the cursor and answers 1 while it stays
  // within the result, else resets it to 0 and answers 0.
  int NextEdge();
  // Runs when not yet run; a cursor of 0 becomes 1; the result edge at the
  // cursor, null outside the result.
  KROEdge* GetEdge();

 private:
  KROListPtrKROEdge _chainA;
  KROListPtrKROEdge _chainB;
  bool _run = false;
  int _cursor = 0;
  KROGeoFactory* _factory = nullptr;
  KROVertex* _start = nullptr;
  KROBody* _bodyA = nullptr;
  KROBody* _bodyB = nullptr;
  KROPLXJournalList* _journal = nullptr;
};

#endif
