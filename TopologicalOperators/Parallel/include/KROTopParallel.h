#ifndef KROTopParallel_h
#define KROTopParallel_h
// The parallel of a wire on a shell: the curve of the shell at a law
// distance from the wire, measured in the wire's normal plane, on one side
// of it (side +1 on N x T, N the shell's normal, T the wire's tangent).
//
// Run lays the wire onto the shell; a constant law of a value below the
// factory's resolution gives the laid wire. Otherwise the wire is cut into
// tangent-continuous pieces, the parallel of each is rolled on the ribbon
// framework, and the parallels are joined. The result is a new body that
// belongs to the caller; each parallel edge is reported created (21) from
// its guiding edge, the result a copy (41) of the wire and of the shell.
#include <cstdint>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROTopOperator.h"

class KROBody;
class KROError;
class KROGeoFactory;
class KROLaw;
class KROPLXJournalList;

class KRO_BREPOPS_EXPORT KROTopParallel : public KROTopOperator {
 public:
  ~KROTopParallel() override;
  // Computes the result; answers 0. Errors: KROTopOpInError 35
  // "TopOpInNotLyingOn" (the wire does not lie on the shell), 100
  // "TopOpInDiscontinuousGeometry", 48 "TopOpInParallelLoop" (the parallel
  // crosses itself), KROTopOpIntError 48 "TopOpIntCornerTooManySolutions";
  // the factory then holds exactly its former objects.
  int Run() override = 0;
  virtual KROBody* GetResult() = 0;
  using KROTopOperator::GetResult;
  // 1 when consecutive edges of every result wire meet within the
  // resolution (the closing junction of a closed wire included); otherwise
  // 0 with one KROTopOpInError 13 "TopOpInTooLargeGapBody" per gap in
  // `errors` (the caller's: Release each, delete[] the array).
  unsigned char HasConsistentResult(int32_t& count, KROError**& errors) const override = 0;

 protected:
  KROTopParallel(KROGeoFactory* factory, KROPLXJournalList* journal);
  KROTopParallel(const KROTopParallel&) = delete;
  KROTopParallel& operator=(const KROTopParallel&) = delete;
};

// The operator on a wire body and a shell body (one domain each), the law
// (not owned) and its side; per-edge laws (one per cell of the wire, not
// owned; the array is copied) or null. Errors: KROTopOpInError 0
// "TopOpInNull" (a null body), 12 "TopOpInNonConnectedBody" (a body without
// exactly one domain), 7 "TopOpInInvalidDimension" with "1" (the wire's
// domain not of dimension 1) or "2" (the shell's not of dimension 2).
KRO_BREPOPS_EXPORT KROTopParallel* CreateTopOpParallel(KROGeoFactory* factory, KROBody* wire, KROBody* shell,
                                                       KROLaw* law, short side, KROPLXJournalList* journal,
                                                       KROLaw** edgeLaws = nullptr);

#endif
