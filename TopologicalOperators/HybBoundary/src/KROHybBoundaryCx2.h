/*
 * Declares a common base that holds what to process and two operators, one for shells and one for
 * wires, that fill the target body from it. The derived classes read the input through the
 * protected getters, and their own fields carry the state of a run from one private method to the
 * next. Each object serves one domain and one completed run.
 */
#ifndef KROHybBoundaryCx2_h
#define KROHybBoundaryCx2_h
// Boundary extraction of one domain of a body: the free border of a shell
// as wires of the shell's own edges, or the end vertices of a wire.
#include "KROEdge.h"
#include "KROHybOperatorCx2.h"

class KROShell;
class KROVertex;
class KROWire;

class KROHybBoundaryCx2 : public KROHybOperatorCx2 {
 public:
  KROHybBoundaryCx2(KROGeoFactory* factory, KROBody* body, KRODomain* domain, KROCell* cell, KROHybPropagateMode mode,
                    KROPLXJournalList* journal);
  ~KROHybBoundaryCx2() override;

 protected:
  KROBody* GetBodyToProceed() const { return _BodyToProceed; }
  KRODomain* GetDomainToProceed() const { return _DomainToProceed; }
  KROCell* GetCellToPropagate() const { return _CellToPropagate; }
  KROHybPropagateMode GetPropagateMode() const { return _PropagateMode; }

 private:
  KROBody* _BodyToProceed;
  KRODomain* _DomainToProceed;
  // May be null for a shell in mode 0 and for a wire whose two ends are both wanted.
  KROCell* _CellToPropagate;
  KROHybPropagateMode _PropagateMode;
};

class KROHybShellBoundaryCx2 : public KROHybBoundaryCx2 {
 public:
  KROHybShellBoundaryCx2(KROGeoFactory* factory, KROBody* body, KRODomain* shell, KROCell* cell,
                         KROHybPropagateMode mode, KROPLXJournalList* journal);
  ~KROHybShellBoundaryCx2() override;
  void Run() override;

 private:
  short IsBoundingShell(KRODomain* domain, KROCell* cell);
  void FillWireWithEdges(KRODomain* wire);
  void ForcePropagateUntilAmbiguity(KROEdge* a, KROEdge* b, KROVertex* v, std::vector<std::pair<KROEdge*, int16_t>>& uses,
                                    int direction);
  void GetEdgeWithCommonVertex(KROEdge* edge, KROVertex* vertex, int mode, KROEdge*& next, KROVertex*& nextVertex,
                               short& ambiguity);
  void GetFreeEdges();
  void GetFreeEdges(KROCell* face);
  int GetNbBoundedFaces(KROEdge* edge, int16_t* orientation = nullptr);
  short GetStableOrientation(KROEdge* edge);
  void MakeReport();

  // Border edges not yet placed in a wire; Run fills the list and goes on making wires until it is
  // empty.
  KROListPtrKROEdge _FreeEdges;
  short _TraceLevel = 0;
};

class KROHybWireBoundaryCx2 : public KROHybBoundaryCx2 {
 public:
  KROHybWireBoundaryCx2(KROGeoFactory* factory, KROBody* body, KRODomain* wire, KROCell* cell,
                        KROHybPropagateMode mode, KROPLXJournalList* journal);
  ~KROHybWireBoundaryCx2() override;
  void Run() override;

 private:
  void KeepClosestVertex();
  KROVertex* CreateVertexInBody(KROVertex* vertex, KROBody* body);
  void MakeReport();

  KROVertex* _StartVertex = nullptr;
  KROVertex* _EndVertex = nullptr;
  // Null means that this end is not in the result. Run sets both pointers, then KeepClosestVertex
  // clears one if a cell was given.
  KROVertex* _KeepStart = nullptr;
  KROVertex* _KeepEnd = nullptr;
};

#endif
