#ifndef KROWireExtrapolationOpImpl_h
#define KROWireExtrapolationOpImpl_h
#include <memory>

#include "KROWireExtrapolationOp.h"

class KROEdge;
class KROWire;
class KROxtContext;
class KROxtEdgeRep;
class KROxtVertexRep;

class KRO_BREPOPS_EXPORT KROWireExtrapolationOpImpl : public KROWireExtrapolationOp {
 public:
  KROWireExtrapolationOpImpl(KROBody* body, KROPLXJournalList* journal);
  // Raises failure point 1101: each operator owns its run context.
  KROWireExtrapolationOpImpl(const KROWireExtrapolationOpImpl& other);
  KROWireExtrapolationOpImpl& operator=(const KROWireExtrapolationOpImpl&) = delete;
  ~KROWireExtrapolationOpImpl() override;

  void SetExtrapolation(KROVertex* vertex, double length) override;
  void Run() override;
  KROBody* GetResult() override;
  short GetFreezeMode() override { return _freeze; }
  void SetFreezeMode(short mode) override { _freeze = mode; }

  // The steps of the run: every cell of the body in its order, a vertex
  // (extended when marked), an edge (kept when no vertex of it is marked).
  void Run(KROBody* body);
  void Run(KROVertex* vertex);
  void Run(KROEdge* edge);

 protected:
  KROPLXJournalList* GetJournal() const { return _journal; }
  KROBody* GetInitialBody() const { return _initial; }
  KROBody* CreateResultBody();
  void PropagateWire(KROxtEdgeRep* start, short direction, KROxtVertexRep* vertex, KROWire* wire);
  void ReleaseAttributes();

 private:
  KROBody* _result = nullptr;
  KROBody* _initial;
  short _freeze = 1;
  KROPLXJournalList* _journal;
  std::unique_ptr<KROxtContext> _context;
};

#endif
