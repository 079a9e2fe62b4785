#ifndef KROHybAssemble_h
#define KROHybAssemble_h
// The first-generation assembly operators: shells from the faces of a list
// of bodies, wires from the edges of a list of bodies.
#include <vector>

#include "KROBody.h"
#include "KROHybOperatorImp.h"
#include "KROHybWireChainer.h"

class KROHybAssemble : public KROHybOperatorImp {
 public:
  KROHybAssemble(KROGeoFactory* factory, KROListPtrKROBody* bodies, KROPLXJournalList* journal);
  ~KROHybAssemble() override;

  short IsAssembleDumpActive() const;
  short IsAssembleBoundaryModeActive() const;

 protected:
  // Every input body is registered with the check type 1; with a caller's
  // journal each is reported copied (40) into the result.
  void SetInputsToReportChecker() override;
  // Boundary debug mode: the boundary of each domain of the body, counted
  // on the standard output stream.
  void ComputeBoundaries(KROBody* body);

  KROListPtrKROBody* _bodies;
};

class KROHybAssembleShell : public KROHybAssemble {
 public:
  KROHybAssembleShell(KROGeoFactory* factory, KROListPtrKROBody* bodies, KROPLXJournalList* journal);
  ~KROHybAssembleShell() override;
  void Run() override;
};

class KROHybAssembleWire : public KROHybAssemble {
 public:
  KROHybAssembleWire(KROGeoFactory* factory, KROListPtrKROBody* bodies, KROPLXJournalList* journal);
  ~KROHybAssembleWire() override;
  void Run() override;

 private:
  KROBody* _duplicateBody = nullptr;
};

// Shared by both families: the boundary debug mode on one body.
void KROHybComputeBoundaries(KROGeoFactory* factory, KROBody* body);

#endif
