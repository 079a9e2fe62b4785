#ifndef KROhkSkinRebuild_h
#define KROhkSkinRebuild_h
// The rebuild of a skin domain: the face reps of the run trusted at level 2
// or more, split into their connected manifold components, of which those
// that belong to the result (every component not born at one vertex rep,
// and a single face born at a vertex rep when it closes one hole of such a
// component) make one shell rep. Each face rep gets the side of the matter
// from its single ancestor face when it can; the undecided ones take it
// from their neighbours (KROhkShellRep::PropagateOrientations).
//
// The rebuild owns nothing: its subsets and the shell rep are elements of
// the run's chains.
#include <cstdint>
#include <vector>

#include "KROBrepOpsExport.h"

class KROhkContext;
class KROhkShellRep;
class KROhkSubset;
class KROhkSubset2D;

class KRO_BREPOPS_EXPORT KROhkSkinRebuild {
 public:
  explicit KROhkSkinRebuild(KROhkContext* context);
  KROhkSkinRebuild(const KROhkSkinRebuild&) = delete;
  KROhkSkinRebuild& operator=(const KROhkSkinRebuild&) = delete;
  ~KROhkSkinRebuild();

  // The shell rep of the result into `shellRep`: 1 when one was made, 0
  // (shellRep unchanged) when no face rep is trusted enough. Internal
  // errors 13: a component that cannot join the result (11401), face reps
  // without any known side (11402, 11406), a count that changed (11405), a
  // hole closed twice (11407).
  int16_t Run(KROhkShellRep*& shellRep);
  // Marks 1 the components that go into the result, else 0.
  void SelectSubsets2D(KROhkSubset* const* components, int32_t count, int16_t* marks);
  // Gives every face rep of the result subset its side (2 undecided) and
  // counts the undecided and the known ones.
  void GuessSides(int32_t& undecided, int32_t& known);
  // Forgets the context and the result subset.
  void Clean();

  KROhkSubset2D* GetResultSubset() const { return _result; }

 private:
  KROhkContext* _context;
  KROhkSubset2D* _result = nullptr;
};

#endif
