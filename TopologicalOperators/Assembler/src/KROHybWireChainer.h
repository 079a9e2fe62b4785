#ifndef KROHybWireChainer_h
#define KROHybWireChainer_h
// The steps of the wire assembly shared by both operator families: the
// input edges are put one per wire into the working body, copied into a
// private duplicate body, their coincident ends merged there, and the
// chains of copies made into wires of the target body, each oriented so
// that its reference edge (the first one in the inputs) runs as it did in
// its input wire; a closed wire starts where its reference edge starts.
#include <cstdint>
#include <functional>
#include <vector>

class KROBody;
class KROCell;
class KRODomain;
class KROEdge;
class KROGeoFactory;
class KROPLXJournalList;
class KROTopologicalOperator;

class KROHybWireChainer {
 public:
  using ReportFn = std::function<void(int type, KROCell* origin, KROCell* result)>;

  KROHybWireChainer(KROGeoFactory* factory, KROTopologicalOperator* topo, KROPLXJournalList* journal,
                    ReportFn report);
  KROHybWireChainer(const KROHybWireChainer&) = delete;
  KROHybWireChainer& operator=(const KROHybWireChainer&) = delete;

  // Collecting: an edge not met before gets a wire of its own in the
  // working body (orientation +1); its orientation in its input is kept.
  void Collect(KROBody* working, KROEdge* edge, int16_t orientation);
  // Collects every edge of every wire of the body, with its orientation there.
  void CollectBody(KROBody* working, KROBody* input);
  int GetNbEdges() const { return static_cast<int>(_initial.size()); }
  // The whole chaining: copies, merged ends, (degenerate copies dropped when
  // asked), wires of the target body and their report; the working body is
  // released once copied.
  void Assemble(KROBody* working, KROBody* duplicate, KROBody* target, double tolerance, bool dropDegenerate,
                const std::function<void()>& releaseWorking);
  // Copies the working body's cells into `duplicate` (with the journal).
  void Duplicate(KROBody* working, KROBody* duplicate);
  // Merges the copies' ends that lie within the tolerance.
  void MakeMerges(KROBody* duplicate, double tolerance);
  // Drops the copies whose two ends are one vertex (reported deleted): their
  // wires leave the duplicate body until the chains are made.
  void SuppressInvalidEdges(KROBody* duplicate);
  // One wire of the target body per chain of copies.
  void MakeDomains(KROBody* duplicate, KROBody* target);
  // The inner vertices of the target body's wires are reported deleted.
  void MakeReport(KROBody* target);

 private:
  KRODomain* BuildWire(KROBody* target, const std::vector<KROEdge*>& chain, int16_t firstOrientation);
  void Detach(KROBody* duplicate, KROEdge* edge);

  [[maybe_unused]] KROGeoFactory* _factory;
  KROTopologicalOperator* _topo;
  KROPLXJournalList* _journal;
  ReportFn _report;
  std::vector<KROEdge*> _initial;
  std::vector<KROEdge*> _duplicated;
  std::vector<int16_t> _orientations;
  std::vector<KRODomain*> _detached;
};

#endif
