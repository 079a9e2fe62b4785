#ifndef KROHybSkinWire_h
#define KROHybSkinWire_h
// The second-generation (docked) assembly operators: shells from faces,
// wires from edges, into a target body the caller may name.
#include <vector>

#include "KROBody.h"
#include "KROFace.h"
#include "KROHybOperatorCx2.h"
#include "KROHybShellGraph.h"
#include "KROHybSkinInputs.h"

class KROHybAssembly : public KROHybOperatorCx2 {
 public:
  KROHybAssembly(KROGeoFactory* factory, KROBody* target, KROPLXJournalList* journal);
  ~KROHybAssembly() override;
  short IsAssembleDumpActive() const;
  short IsAssembleBoundaryModeActive() const;

 protected:
  void ComputeBoundaries(KROBody* body);
  // The copy item of the input body and, when the journal check is on,
  // the verification of the journal against it.
  void CheckInputJournal(KROBody* input);
};

class KROHybSkin : public KROHybAssembly {
 public:
  KROHybSkin(KROGeoFactory* factory, KROBody* input, KROBody* target, KROPLXJournalList* journal);
  KROHybSkin(KROGeoFactory* factory, KROFace** faces, int count, KROBody* target, KROPLXJournalList* journal);
  KROHybSkin(KROGeoFactory* factory, KROListPtrKROFace& faces, KROBody* target, KROPLXJournalList* journal);
  KROHybSkin(KROGeoFactory* factory, KROBody** bodies, int count, KROBody* target, KROPLXJournalList* journal);
  ~KROHybSkin() override;
  void Run() override;
  // Bodies that hold the input faces for this operator alone: removed from
  // the factory with the operator.
  void AdoptInputBodies(const std::vector<KROBody*>& bodies) { _adopted = bodies; }
  // The graph of the input faces, built on first use (unfit faces raise
  // as at Run).
  KROHybShellGraph& GetGraph();
  // An edge of the graph whose two vertices become one before the
  // vertices are merged (its cell reported deleted).
  void AddDegeneratedEdge(KROHybEdge* edge);

 private:
  void AddShellFaces(KROBody* body);
  KROBody* _inputBody = nullptr;
  std::vector<KROBody*> _adopted;
  std::vector<KROHybSkinInputs::Input> _faces;
  std::unique_ptr<KROHybShellGraph> _graph;
};

class KROHybWire : public KROHybAssembly {
 public:
  KROHybWire(KROGeoFactory* factory, KROBody* input, KROBody* target, KROPLXJournalList* journal);
  KROHybWire(KROGeoFactory* factory, KROEdge** edges, int count, KROBody* target, KROPLXJournalList* journal);
  ~KROHybWire() override;
  void Run() override;

 private:
  void Collect(KROEdge* edge, int16_t orientation);
  KROBody* _inputBody = nullptr;
  KROBody* _duplicateBody = nullptr;
  std::unique_ptr<class KROHybWireChainer> _chainer;
};

#endif
