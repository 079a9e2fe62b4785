#ifndef KROhkFRepGen_h
#define KROhkFRepGen_h
// The face-rep generation of one domain: the untouched faces taken over as
// face reps (trusted at level 4), then every final surface rep rebuilt in
// its parameter plane from the edge reps of the generation's subset (all
// of them in total mode; in partial mode those whose side is known, closed
// surface rep by surface rep), their trust levels set and the confused
// face reps eliminated. A surface rep whose 2D rebuild met two edge reps
// lying along one another hands them to the late collisions instead, and
// the generation's face reps stay provisional.
//
// The generator owns its late-collision processor, 2D rebuild and subset;
// the face reps live in the run's "FRep" chain.
#include <cstdint>
#include <memory>

#include "KROBrepOpsExport.h"

class KROManThick;
class KROhkContext;
class KROhkLateCollisions;
class KROhkRebuild2D;
class KROhkSubset1D;

class KRO_BREPOPS_EXPORT KROhkFRepGen {
 public:
  enum Mode { Partial = 0, Total = 1 };
  explicit KROhkFRepGen(KROManThick* driver);
  KROhkFRepGen(const KROhkFRepGen&) = delete;
  KROhkFRepGen& operator=(const KROhkFRepGen&) = delete;
  ~KROhkFRepGen();

  // Deletes the processor, the rebuild and the subset.
  void Clean();
  // Deletes every face rep of the run first. Answers the face reps made,
  // less the confused pairs when the elimination ran.
  int32_t Run(int16_t mode);
  // Null unless the run met edge reps it assumes confused.
  KROhkLateCollisions* GetLateCollisions() const { return _lateCollisions.get(); }
  KROhkSubset1D* GetSubset() const { return _subset; }
  // The final surface reps of the last run holding edge reps of the
  // generation's subset whose rebuild made no face rep.
  int32_t GetNbEmptySurfReps() const { return _nbEmptySurfReps; }

 private:
  void BuildSubset(int16_t mode);
  int32_t TakeOverUntouchedFaces();
  int32_t MakeFaceRepsOnSurfReps();

  KROManThick* _driver;
  KROhkContext* _context;
  std::unique_ptr<KROhkLateCollisions> _lateCollisions;
  KROhkRebuild2D* _rebuild = nullptr;
  KROhkSubset1D* _subset = nullptr;
  int32_t _nbEmptySurfReps = 0;
};

#endif
