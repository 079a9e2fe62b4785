#ifndef KROWireTopOp_h
#define KROWireTopOp_h
// The driver of the ribbons of wire initialisations: it runs each
// initialisation's ribbons in turn and turns every exportable stretch of a
// ribbon into one wire of the result body.
#include <cstdint>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KRORibLists.h"

class KROBody;
class KROCell;
class KROCrvParam;
class KROEdge;
class KROEdgeCurve;
class KROGeoFactory;
class KROPLXJournalList;
class KROParallelRib;
class KRORibInit;
class KROVertex;
class KROWire;

class KRO_BREPOPS_EXPORT KROWireTopOp {
 public:
  KROWireTopOp(KROGeoFactory* factory, KROPLXJournalList* journal, KROBody* result);
  KROWireTopOp(const KROWireTopOp&) = delete;
  KROWireTopOp& operator=(const KROWireTopOp&) = delete;
  // Cleans the initialisations up and removes their working bodies; deletes
  // neither the initialisations nor the ribbons.
  virtual ~KROWireTopOp();

  // The initialisation is not owned.
  void Append(KRORibInit* init);
  // Checks the inputs, propagates every ribbon, exports their stretches as
  // wires of the result body. With finish non-zero the ribbons are then
  // cleaned up and the result body completed; with 0 they stay alive for
  // ReportVertex. Errors met are raised as they are.
  virtual void Run(int finish);
  virtual void CheckBodies();

  // The vertex of a created wire reported onto the guide of the first
  // ribbon: the wire (1-based domain of the result body) and edge (1-based
  // in the wire) carrying it, and the parameter on the guiding edge's curve
  // (the guiding edge's curve to `track` when asked). Raises 0x20002 when
  // no created wire carries the vertex.
  void ReportVertex(KROVertex* vertex, int& wireIndex, int& edgeIndex, KROCrvParam& param, KROEdgeCurve** track);

  const std::vector<KROWire*>& GetCreatedWires() const { return _wires; }
  const std::vector<KROParallelRib*>& GetRibs() const { return _ribs; }

 protected:
  int ComputeParallelRibbon();
  KROParallelRib* GetNextParallelRib();
  KROWire* CreateWireParallel();
  void CleanUp();
  void CleanBodies();

 private:
  // The guiding edge (of an initialisation's wire) of the parallel track.
  KROCell* GuideOf(KROParallelRib* rib, KROCell* track) const;

  KROGeoFactory* _factory;
  KROParallelRib* _current = nullptr;
  KROBody* _result;
  std::vector<KROWire*> _wires;
  KROPLXJournalList* _journal;
  int _finish = 0;
  std::vector<KRORibInit*> _inits;
  std::vector<bool> _done;
  size_t _exhausted = 0;
  std::vector<KROParallelRib*> _ribs;
  bool _cleaned = false;
};

#endif
