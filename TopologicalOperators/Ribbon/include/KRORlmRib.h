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
class KRORlmNuplet;
class KRORlmOutNuplet;
class KROEdge;
class KROFace;
class KROSupContact;
class KROSewingCompl;
class KROTopRibSupCand;
class KROTopRibSupport;
class KROTopRibNupletConnexion;
class KROCell;
class KRODomain;
class KROPLXJournalList;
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
  // The sewing complement of the ribbon: for every live nuplet, the
  // complementary face of its relimiting support (else of its skin
  // support) gets the nuplet's track there as a cutting edge, of the side
  // the macro tool keeps of that support times the support's orientation,
  // and is exported. Nothing without a skin index.
  void GetCompl(KROSewingCompl& complement);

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
  // Every live nuplet merges its end vertices into its link cells.
  void MergeEndVertexWithLinkCell();
  // Adds to the wire the track on the relimiting support (when an edge) of
  // every nuplet whose relimitation type is its solution type. A null
  // domain raises 0x2001d, a macro tool without skin 1 or 2 0x20010.
  void PutEdgesInWire(KRODomain* wire);
  // The framework's, then an exit nuplet made first records the link cell
  // given for its support as its extrapolation contact cell at -d.
  unsigned char MakeAndAddNupletWithInits(int direction, const int* kinds, const int* solTypes,
                                          const int* orientations, KROCell* const* faces, const int* contactTypes,
                                          KROVertex* const* endVertices, KROCell* const* linkCells,
                                          KROCell* const* trackCells) override;
  // The framework's, never with the ribbon's two end vertices.
  void RecordCreatedEdges(KROPLXJournalList* journal, int32_t index, bool vertices,
                          KROListPtrKROCell* edges = nullptr) override;

  // ---- ends to propagate again
  // Moves the end d back to the nearest nuplet (down to the exported part)
  // that still has support candidates; false when the end nuplet is not
  // complete or none has. Found: direction d is set and its invalid reasons
  // cleared.
  bool Rewind(int d);
  // The same test on one nuplet (0x20002 for an index outside the live
  // part); a candidate of the relimiting support lying on the surface of
  // the nuplet's relimiting face does not count.
  bool RewindFrom(int d, int32_t index);
  // The end to propagate first: the end whose next relimitation support is
  // known, else the end whose next support lies on a complementary face
  // while the other's does not; 0 otherwise.
  int GetBestDirection();

  // ---- propagation: one step of the framework, preceded by the
  // completion of the end nuplet when it must be completed first
  int32_t GetNewNuplets(int d, int mode) override;
  // Whether the end nuplet at d must be completed first; `complete` its
  // completeness, `vertex` the vertex at which an entry nuplet switches.
  bool HasToBeCompleted(int d, unsigned char& complete, KROVertex*& vertex);
  // Whether the entry nuplet must leave the relimitation candidate face it
  // stands on for the next one across a sharp border edge (its
  // extrapolation candidates are then set); `vertex` receives the vertex
  // between the two border edges. An inconsistent shared vertex raises
  // 0x20002, a null edge in the faces' common border error 23.
  bool InNupletHasToBeCompleted(int d, KRORlmNuplet* nuplet, KROVertex** vertex, KRORlmNuplet* exit);
  // The index of the new end, 0 when nothing was completed; `stop` set
  // when the exit nuplet's completion reached its end.
  int32_t Complete(int d, unsigned char& stop, KROVertex* vertex);
  // From the entry nuplet k's extrapolation candidates: an exit nuplet
  // completed by its edge ribbon and the solution that continues the
  // ribbon at d; the index of the new end, 0 when none.
  int32_t ComputeAndComplete(int d, int32_t k, KROCell* vertex);
  // Cuts the ribbon's end by the exit nuplet's extrapolation edge ribbon:
  // at most three tries (one when sharp edges may not be extrapolated).
  bool SplitLastNupletWithExtrapolationEdgeRibbon(int d, int32_t& k, KRORlmOutNuplet* exit, int e);
  // Cuts this ribbon or the edge ribbon where they cross.
  bool CutRibWithExtrapolationRib(int d, KRORlmRib* edgeRibbon, int f, int32_t support, int g);
  bool UnsetCompletionOfLastNuplets(int d);
  void GetSupportCandidates(int direction, int mode, KROTopRibNuplet* nuplet, const KROSupContact& contact,
                            int32_t index, KROTopRibSupCand* set) override;
  using KROIntRib::GetSupportCandidates;
  // False when the candidate face lies on the wrong side at a link vertex.
  bool IsCandidateConnected(KROTopRibNuplet* nuplet, const KROSupContact& contact, int d,
                            KROTopRibSupport* candidate);
  unsigned char IsNextRolling(int direction, KROTopRibNuplet* nuplet, int32_t index, const KROSupContact& contact,
                              KROCell* candidate, int flag, int& orientation) override;
  // Hands the extrapolation data of an exit nuplet over to the nuplet that
  // replaces it (nothing for d = 2).
  void TransferComplementData(int direction, KROTopRibNuplet* end, KROTopRibNuplet* next) override;
  // The framework's join, then the extrapolation edge ribbons of the two
  // nuplets settled (0x20002 for contradictory ribbons).
  void ConnectNuplet(KROTopRibNuplet* first, int endA, KROTopRibNuplet* second, int endB,
                     KROTopRibNupletConnexion* connexion) override;
  // ---- isotopological supports (on the relimitation candidate faces)
  void GetIsotopRelimSupports(int d, KROTopRibNuplet* nuplet, const KROSupContact& contact, KROTopRibSupCand* set,
                              int& count, int& type, int32_t& index, bool add);
  // 0x20002 for d not +-1.
  void GetNextRelimSupportFromIsotopCandidates(int d, KROTopRibNuplet* nuplet, const KROSupContact* contact,
                                               KROTopRibSupport*& support);
  void GetSupportDataForIsotopRelimFace(KROFace*& face, KROEdge* edge, int side, KROTopRibNuplet* nuplet,
                                        int& type, int& orientation, int& flags);
  void GetRelimCandFacesFromMacroTool(int d, KROTopRibNuplet* nuplet, const KROSupContact* contact,
                                      KRORelimCandidateFaces*& faces, int32_t& border);
  void GetSetRelimCandFacesFromMacroTool(int d, KROTopRibNuplet* nuplet, const KROSupContact* contact,
                                         KRORelimCandidateFaces*& faces, int32_t& border);
  // Drops the nuplets of the last step that only split the former end
  // nuplet's track (its edge extrapolation done); n comes back 0 then.
  void RemoveSplitUpNuplets(int d, int32_t count, KROTopRibNuplet* former, int32_t& k, int32_t& n);
  // Spreads a relimitation state or a contact cell over the exit nuplets
  // on the same relimiting cell from k in step t; both given raise 0x20002.
  void UpdateNupletsOnSameSupport(int32_t k, int t, int d, const int* state, KROCell* cell);
  KROCell* GetExtrapolationContactCellOnNextNuplet(int d, KRORlmOutNuplet* exit, KRORlmNuplet* next,
                                                   bool* flag = nullptr);
  // The run of nuplets from k in direction d whose support `support` rests
  // on the same cell (live ones only when asked): its far index.
  int32_t SameSupportRun(int d, int32_t k, int32_t support, bool liveOnly) const;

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
