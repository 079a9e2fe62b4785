#ifndef KRORlmRib_h
#define KRORlmRib_h
// A relimitation ribbon: an intersection ribbon following the curve where a
// ribbon to relimit meets the faces around it. Besides its nuplets it keeps
// per end whether it is free (not joined or stopped), whether it is invalid
// and for which reasons (1, 2, 4), whether the specifications made it
// inactive, and the relimitation candidate faces and border index where it
// stands. Ribbons are cloned, split after a nuplet, split at several places,
// and asked which nuplet of the ribbon to relimit their last exported track
// touches.
#include <cstdint>
#include <utility>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROIntRib.h"
#include "KROTopRibPool.h"

class KRORelimCandidateFaces;
class KROTopRib;
class KROVertex;

class KRO_BREPOPS_EXPORT KRORlmRib : public KROIntRib {
  KRO_DECLARE_CLASS_POOL(KRORlmRib)
 public:
  KRORlmRib(KROTopRib* toRelimit, int relativeOrientation);
  ~KRORlmRib() override;

  // ---- ends (d = -1 the start, +1 the end)
  void SetFreeEnd(int d) { _free |= Bit(d); }
  // The end is no longer free, and direction d is not propagated.
  void UnsetFreeDir(int d);
  bool HasFreeEnd(int d) const { return (_free & Bit(d)) != 0; }
  // Reasons 1, 2 and 4.
  void SetInvalidEnd(int d, int reason);
  // Clears the reasons of the mask at d (every reason for 0).
  void UnsetInvalidEnd(int d, int mask);
  // True when no end is invalid at all; else false when a reason of the
  // mask (any for 0) is set at d.
  bool HasValidEnd(int d, int mask) const;
  // True when no end is invalid at all; else false when a reason outside
  // the mask is set at d.
  bool HasValidEndExceptFor(int d, int mask) const;
  // d = 0: the ribbon and both ends; otherwise the end d (the ribbon's flag
  // is set either way, and cleared only with d = 0).
  void SetInactiveBecauseOfSpecs(int d);
  void UnsetInactiveBecauseOfSpecs(int d);
  int IsInactiveBecauseOfSpecs(int d) const;

  void SetTypeOfRlmRib(int type) { _type = type; }
  int GetTypeOfRlmRib() const { return _type; }
  void SetTouched() { _touched = 1; }
  int IsTouched() const { return _touched; }
  void SetNumScar(int n) { _scar = n; }
  int GetNumScar() const { return _scar; }
  void SetOrientation(int o) { _orientation = o; }
  int GetOrientation() const { return _orientation; }
  void SetRelativeOrientation(int o) { _relative = o; }
  int GetRelativeOrientation() const { return _relative; }
  void SetRibToRelimit(KROTopRib* ribbon) { _toRelimit = ribbon; }
  KROTopRib* GetRibToRelimit() const { return _toRelimit; }
  void ToggleNupletsToCompleteFlag() { _toComplete = _toComplete ? 0 : 1; }
  unsigned char QueryAnyNupletsToComplete() const { return _toComplete; }
  void SetRelimCandidateFaces(int d, KRORelimCandidateFaces* faces, int border);
  KRORelimCandidateFaces* GetRelimCandidateFaces(int d, int* border = nullptr) const;

  // ---- structure
  // A new ribbon on the same macro tool, ribbon to relimit and relative
  // orientation with clones of the nuplets (all, or those between the two
  // indices) and the same live range within them; the ends' directions,
  // free and inactive states, scar number, type, orientation and touch.
  KRORlmRib* CloneRlmRib();
  KRORlmRib* CloneRlmRib(int32_t first, int32_t last);
  // Cuts after nuplet k: this ribbon keeps 1..k, `second` (new) k + 1 on;
  // the cut ends are no longer free.
  void SplitRibbonAtIndex(int32_t k, KRORlmRib*& second);
  // Cuts after indices[1], indices[3], ... (pairs (k, k + 1)); the pieces,
  // this ribbon first, are appended to `pieces`.
  void MultiSplitRibbonAtIndex(const std::vector<int32_t>& indices, std::vector<KRORlmRib*>& pieces);
  // New ribbons between the vertices of the pairs (nuplet index, vertex on
  // that nuplet's track on support 1): before the first, between
  // consecutive ones, after the last (none where a vertex lies at the
  // ribbon's end, or within the gap of coincidence); each piece's cut ends
  // take the vertices as end vertices. The caller owns the array (new[])
  // and the pieces. A nuplet whose support 1 is no face, whose track there
  // is no edge or has no end parameters, or a missing end vertex raise
  // 0x20002.
  KRORlmRib** CutRib(const std::vector<std::pair<int32_t, KROVertex*>>& pairs, int& count);
  // The index of the nuplet of the ribbon to relimit that the last exported
  // track at d touches (0 without one), with the direction it runs.
  int FindOriginalNuplet(int d, int& direction, int* index = nullptr);

 private:
  static int Bit(int d) { return d == -1 ? 1 : 2; }
  void CopyStateTo(KRORlmRib& clone) const;

  int _type = 0;
  int _free = 3;
  int _invalid = 0;
  int _touched = 0;
  int _scar = 0;
  int _orientation = 1;
  int _relative;
  KROTopRib* _toRelimit;
  unsigned char _toComplete = 0;
  KRORelimCandidateFaces* _candidates[2] = {nullptr, nullptr};
  int _borders[2] = {0, 0};
  int _inactive = 0;
  int _inactiveEnds = 0;
};

#endif
