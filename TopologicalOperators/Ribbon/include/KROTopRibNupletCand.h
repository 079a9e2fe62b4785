#ifndef KROTopRibNupletCand_h
#define KROTopRibNupletCand_h
// Candidate supports at one end of a nuplet, one candidate set per support,
// enumerated one tuple at a time: first the tuples that move the free sets
// together, then their combinations, then every set together, then every
// combination. Index 0 of a set stands for the nuplet's own support. And
// the joint between two consecutive nuplets of a ribbon: one support
// connexion per support and their combined status and gaps.
#include <cstdint>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROTopRibPool.h"

class KROTopRibNuplet;
class KROTopRibSupCand;
class KROTopRibSuppConnexion;
class KROTopRibSupport;

class KRO_BREPOPS_EXPORT KROTopRibNupletCand {
  KRO_DECLARE_CLASS_POOL(KROTopRibNupletCand)
 public:
  // Empty sets for each support of the nuplet at that end (-1 or +1).
  KROTopRibNupletCand(int side, KROTopRibNuplet* nuplet);
  KROTopRibNupletCand(const KROTopRibNupletCand&) = delete;
  KROTopRibNupletCand& operator=(const KROTopRibNupletCand&) = delete;
  ~KROTopRibNupletCand();

  // The set of a 0-based position, null outside.
  KROTopRibSupCand* ReadSupCandidate(int position) const;
  // Empties the set of a 1-based support index and forgets its current
  // support.
  void ClearSupCand(int index);
  bool IsUpToDate(int mode) const;
  void Lock(int mode) { _lock = mode; }
  void UnLock();
  int GetLock() const { return _lock; }
  // Candidates of the set of a 1-based support index; 0x20002 outside 1..n.
  int GetNbSupportCandidates(int index) const;
  // The candidate at the position in that set (owned by the set); false
  // when there is none.
  bool GetSupportCandidate(int position, int index, KROTopRibSupport*& support) const;
  // Inserts a copy of the support into that set unless an equivalent one is
  // there.
  bool Insert(int index, const KROTopRibSupport& support);
  // The next tuple (n supports, owned by this object); false at the end.
  bool GetNextCandidate(KROTopRibSupport**& tuple);
  bool HasCandidate();
  // Back to the state before the last step; false without one.
  bool ResetToPrevCandidate();
  // The current index of each set (0 the nuplet's own support).
  int GetCurrentIndex(int index) const { return _indices[static_cast<size_t>(index - 1)]; }

 private:
  bool GetFirstCandidate(KROTopRibSupport**& tuple);
  void FirstIndex();
  bool NextIndex();
  void SaveIndex();
  bool NextCrossingIndex(int depth);
  bool Frozen(int j) const;
  int Count(int j) const;
  bool AnyCandidate() const;
  // One step of every set (frozen ones too when `all`); true when one moved.
  bool ParallelStep(bool all);
  void ZeroIndices();
  // The candidate (or default support) of set j at its current index.
  KROTopRibSupport* CandidateOf(int j) const;
  void DeleteCurrent();

  std::vector<KROTopRibSupCand*> _sets;
  KROTopRibSupport** _current = nullptr;
  int32_t _n;
  KROTopRibNuplet* _nuplet;
  int32_t _side;
  int32_t _lock = 4;
  std::vector<int32_t> _indices;
  int32_t _mode = 0;
  bool _saved = false;
  KROTopRibSupport** _savedCurrent = nullptr;
  int32_t _savedMode = 0;
  std::vector<int32_t> _savedIndices;
};

class KRO_BREPOPS_EXPORT KROTopRibNupletConnexion {
 public:
  explicit KROTopRibNupletConnexion(int32_t n);
  // Copies the values and gives each support connexion a copy of its own.
  explicit KROTopRibNupletConnexion(const KROTopRibNupletConnexion* other);
  KROTopRibNupletConnexion(const KROTopRibNupletConnexion&) = delete;
  KROTopRibNupletConnexion& operator=(const KROTopRibNupletConnexion&) = delete;
  ~KROTopRibNupletConnexion();

  // The 0-based position takes the connexion (owned) and the combined values
  // take it in at once.
  void SetSupp(int position, KROTopRibSuppConnexion* connexion);
  KROTopRibSuppConnexion* GetSupp(int position) const;
  void RemoveSupp(int position);
  // Recomputes the combined values when not up to date.
  void Completed();
  bool HasDefGeo() const;
  void UnLock() { _completed = 0; }
  bool IsCompleted() const { return _completed != 0; }
  // Status words 1..3 and gaps 1..3, the tangency gap.
  unsigned int GetStatus(int which) const { return _status[which - 1]; }
  double GetGap(int which) const { return _gaps[which - 1]; }
  double GetTangencyGap() const { return _tangency; }
  // Kept for the deformation of the tracks at the joint.
  void SetRetained(bool retained) { _second = retained ? 1 : 0; }
  bool IsRetained() const { return _second != 0; }

 private:
  void Combine(KROTopRibSuppConnexion& c);

  std::vector<KROTopRibSuppConnexion*> _supports;
  int32_t _n;
  unsigned int _status[3] = {1, 1, 1};
  double _gaps[3] = {0, 0, 0};
  double _tangency = 0.0;
  unsigned char _completed = 1;
  unsigned char _second = 0;
};

#endif
