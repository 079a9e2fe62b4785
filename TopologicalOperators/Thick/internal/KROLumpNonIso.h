#ifndef KROLumpNonIso_h
#define KROLumpNonIso_h
// The volume rebuild of one domain of a thickness run, once its face reps
// exist: every final edge rep closed by active face reps, space cut into
// volume reps by the 3D disconnect (KROhkVolRepGen), which are then
// selected, grouped into lumps, cleared of non-manifold edges and merged.
// It makes no topology: the driver instantiates the lumps afterwards
// (KROhkVolRep::InstanciateLumps).
#include <cstdint>
#include <memory>

#include "KROBrepOpsExport.h"

class KROBody;
class KRODomain;
class KROhkContext;
class KROhkVolRepGen;

class KRO_BREPOPS_EXPORT KROLumpNonIso {
 public:
  // On the run context, the domain rebuilt and the result body (none
  // owned).
  KROLumpNonIso(KROhkContext* context, KRODomain* domain, KROBody* result);
  KROLumpNonIso(const KROLumpNonIso&) = delete;
  KROLumpNonIso& operator=(const KROLumpNonIso&) = delete;
  ~KROLumpNonIso();

  // The whole volume rebuild: true when at least one lump is left to
  // instantiate. A count of lumps gone below zero is the internal error
  // 13 (failure point 208); the steps' errors go through.
  bool Run();
  // A final edge rep of an input edge that the run touched, with exactly
  // one active face rep and one at trust level 1, gets the latter raised
  // to level 2 (special case 13), until no edge rep asks for it.
  void AddMissingFaceReps();
  KROhkVolRepGen* GetGenerator() const { return _generator.get(); }

 private:
  KROhkContext* _context;
  KRODomain* _domain;
  KROBody* _result;
  std::unique_ptr<KROhkVolRepGen> _generator;
};

#endif
