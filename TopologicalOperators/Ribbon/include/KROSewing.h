#ifndef KROSewing_h
#define KROSewing_h
// Sewing: the last step of a ribbon-based operator. The faces of a relimited
// ribbon skin are put into the shell of the body the ribbon rolls on; the
// faces of that shell are cut along the free borders of the skin and the
// pieces on the side cut away go, together with every face they reach
// without crossing a cutting edge.
//
// KROSewingCompl records, while a skin is relimited, the complementary
// faces that replace support faces near the ribbon ends, with the cutting
// edges that bound them. KROSewing sews one skin domain into one shell.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROCell.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KRORawColl.h"

class KROBody;
class KROCell;
class KROComplFace;
class KRODomain;
class KROPLXJournalList;
class KROShell;
class KROTopologicalOperator;

// The complementary faces of a relimitation. Entries are numbered from 1;
// entry i holds the initial face the complementary face replaces, the
// complementary face, the loop of the initial face across which it was
// built (the link loop, by which an entry is found), and the cutting edges
// with their kinds: +1 or -1 (the side of the edge to keep is given) or 2
// (the side is computed while sewing).
//
// A copy shares the entries' edge and kind lists with its source; only the
// complement that made a list deletes it.
class KRO_BREPOPS_EXPORT KROSewingCompl {
 public:
  KROSewingCompl() = default;
  ~KROSewingCompl();
  // Copies the entries; the copy owns none of their lists.
  KROSewingCompl(const KROSewingCompl& other);
  // Copies the entries; the lists this complement made stay its own.
  KROSewingCompl& operator=(const KROSewingCompl& other);

  // Adds the edge with its kind to the entry of the object's link loop (a
  // new entry when there is none, made also for a null edge). A kind-2
  // edge first takes out every edge of another kind. Answers the entry.
  int AddComplFace(KROComplFace& complement, KROEdge* edge, short kind);
  // Takes the edge out of the entry of the object's link loop; answers true
  // when the entry is left without edge and goes with it.
  bool RemoveEdge(KROEdge* edge, KROComplFace& complement);
  bool IsSharedByCuttingEdges(KROEdge* edge) const;
  bool IsSharedByCuttingEdges(const KROListPtrKROEdge* edges) const;

  int GetNbEntries() const { return static_cast<int>(_initialFaces.size()); }
  // Entry i, from 1.
  KROFace* GetInitialFace(int i) const { return _initialFaces[Index(i)]; }
  KROFace* GetComplFace(int i) const { return _complFaces[Index(i)]; }
  KRODomain* GetLinkLoop(int i) const { return _linkLoops[Index(i)]; }
  KROListPtrKROEdge* GetCuttingEdges(int i) const { return _edges[Index(i)]; }
  KRORawCollint* GetEdgeKinds(int i) const { return _kinds[Index(i)]; }
  // The entry whose link loop (initial face) it is, 0 when none.
  int FindByLinkLoop(const KRODomain* loop) const;
  int FindByInitialFace(const KROFace* face) const;

 private:
  friend class KROSewing;
  static size_t Index(int i) { return static_cast<size_t>(i - 1); }
  void Append(KROFace* initial, KROFace* complement, KRODomain* loop, KROListPtrKROEdge* edges,
              KRORawCollint* kinds);
  void RemoveEntry(int i);

  std::vector<KROFace*> _initialFaces;
  std::vector<KROFace*> _complFaces;
  std::vector<KRODomain*> _linkLoops;
  std::vector<KROListPtrKROEdge*> _edges;
  std::vector<KRORawCollint*> _kinds;
  std::vector<std::unique_ptr<KROListPtrKROEdge>> _ownedEdges;
  std::vector<std::unique_ptr<KRORawCollint>> _ownedKinds;
};

// Sews one ribbon skin domain into one shell (or skin) of a body. Calling
// order: construct; SetComplement (once or more); optionally
// SetEdgeReporting, KeepCoveredFaces, SetAdditionalSplittingEdges; Run
// once; destroy. After Run the skin's faces belong to the shell, the skin
// domain is empty (the caller removes it from the body), the faces cut
// away are gone from the body, each reported deleted (26) in the journal
// and each cut face reported against its kept pieces (23 for one piece,
// 24 otherwise). A sewing is used once; it is not copied.
//
// The free border edges of the skin cut the faces of the shell they lie on
// (their lying-on records, GetAllCellSupports) along the cutting marks
// those faces carry; faces carrying marks, or touched in the body, are the
// faces to split. The side of the shell each border edge keeps follows
// GetSideEdgeVsShell (about the face's own normal) and the orientation the
// shell's faces take when they look out (-1 in a volume, +1 in a skin),
// times the side of the run: a face whose surface looks into the solid
// keeps the same piece as one looking out. With SidesFromSkinLoops, each border edge keeps instead
// the pieces that run it against the skin face it bounds once that face
// joins the shell (its side on the skin face, times the face's orientation
// in the skin, the cut face's in the shell and the side of the run): the
// shell stays one oriented manifold whatever the angle between the skin
// and the face it cuts (a face crossing the skin at right angles, or two
// faces on either side of one border edge, which the geometric reading
// cannot part).
//
// Refusals, checked before the body changes: a complement entry without
// cutting edge, TopologicalOperatorsInternalError 0x20006; a skin that
// holds a cell other than once with orientation +1 or -1, 0x20008; a skin
// without free border, KROTopOpIntError 23 "TopOpIntRibbonInternalError".
// When the cut-away side covers the whole shell, KROTopOpInError
// "TopOpInFilletTooLargeImpact_ERR_6100" is raised once the cut is known.
class KRO_BREPOPS_EXPORT KROSewing {
 public:
  // Null domains or body raise KROTopOpIntError 23.
  KROSewing(KRODomain* skin, KRODomain* initialShell, KROBody* body, KROBody* supportBody,
            KROPLXJournalList* journal);
  // Cleans what a run left. After an error, or without a run, only what
  // the sewing made goes: the faces that were in the body before it (a
  // face it took out of the shell or cut) stay in the factory, for the
  // caller to put back.
  ~KROSewing();
  KROSewing(const KROSewing&) = delete;
  KROSewing& operator=(const KROSewing&) = delete;

  // Takes the entries of the complement (shared lists).
  void SetComplement(KROSewingCompl& complement);
  void SetEdgeReporting(KROPLXJournalList* journal) { _edgeJournal = journal; }
  void KeepCoveredFaces() { _keepCovered = 1; }
  // The faces that were in the body before the sewing and that it gives up
  // or cuts away leave the body's domains but stay in the factory, appended
  // to `held`, for a caller whose own checks come after the sewing: it puts
  // them back when it fails, removes them (RemoveCellFromBody) when it
  // holds. Without it they are removed at once.
  void HoldRemovedFaces(std::vector<KROFace*>* held) { _held = held; }
  void SidesFromSkinLoops() { _sidesFromLoops = true; }
  // The side read from where the skin leans over a cut face keeps its sign
  // whatever the run's side: it names the piece under the skin itself
  // (a blend adding matter joins with the other side and still removes the
  // strip it leans over).
  void LeanedSidesUnturned() { _leanedUnturned = true; }
  // Splitting edges ahead of the skin's free border, each with its kind
  // (the sizes must agree, else 0x20006). The lists are copied.
  void SetAdditionalSplittingEdges(KROListPtrKROEdge* edges, KRORawCollint* kinds);
  // Sews; side +1 or -1 multiplies every side computed from geometry.
  void Run(int side);

  // The attribute keys of this sewing (fresh per sewing).
  int32_t GetSplitEdgesKey() const { return _splitKey; }
  int32_t GetEdgeMarkKey() const { return _markKey; }
  int32_t GetReachKey() const { return _reachKey; }
  // The support body given at construction (recorded, not read).
  KROBody* GetSupportBody() const { return _supportBody; }
  // The splitting edges: the additional ones first, then the skin's free
  // border edges that lie on the shell (emptied by the clean-up).
  const std::vector<KROEdge*>& GetSplittingEdges() const { return _splitting; }

 private:
  void Validate() const;
  // The edge's side on the one skin face it bounds times that face's
  // orientation in the skin; 0 when no single face tells.
  int SideFromSkinLoop(KROEdge* edge) const;
  void UpdateComplement();
  void DupliSmartMAJ();
  void FindListPOfFace();
  // Faces of the shell a frozen body holds too, which the cut would change,
  // replaced by faces of their own (see the source).
  void CopyFrozenFaces();
  KROFace* CopyFrozenFace(KROFace* face);
  void CopyFrozenVertices();
  // The face the shell holds in place of a frozen one (the face itself when
  // it was not copied), and the other way round.
  KROFace* ImageOf(KROFace* face) const;
  KROFace* OriginalOf(KROFace* face) const;
  void GetSupports(KROEdge* edge, KROListPtrKROCell& supports);
  void AddFaceToSplitCand(KROEdge* edge, KROFace* face, bool check);
  void AddCuttingEdge(KROEdge* edge);
  void ReportCutting(KROFace* initial, KROFace* face, KROListPtrKROEdge& edges, bool transfer);
  void SplitFace(KROFace* face, std::vector<KROFace*>& kept, std::vector<KROFace*>& removed, KROFace* initial);
  bool AjouteFacesCompl(std::vector<KROFace*>& kept, int entry, std::vector<KROFace*>& merged,
                        std::vector<KROFace*>& toSplit);
  void AjouteFaces(const std::vector<KROFace*>& faces, int16_t orientation);
  void EnleveFaces(const std::vector<KROFace*>& faces);
  void StoreFacesInWorkDom(const std::vector<KROFace*>& faces);
  void RemoveFacesInWorkDom(KROFace* face);
  void Journal(int type, const std::vector<KROFace*>& old, const std::vector<KROFace*>& made);
  void GetCoveredFaces(std::vector<const KROGeometry*>& covered) const;
  // Spreads the removal from the removed faces across the edges no cut
  // sides, never across an edge bounding one of the faces kept apart.
  void Propagate(const std::vector<KROFace*>& removed, const std::vector<KROFace*>& apart,
                 std::vector<KROFace*>& reached);
  KROListPtrKROEdge* SplitEdgesOf(const KROFace* face) const;
  void PutMark(KROGeometry* object, int32_t key, int32_t value);
  // Drops the sewing's marks and work shells and removes the faces it gave
  // up or cut away from the body; abandoning an unfinished run, those that
  // were there before the sewing stay (out of the work shells).
  void Clean(bool abandon = false);
  bool MadeHere(const KROGeometry* object) const;
  void TakeOutOfBody(KROFace* face);

  int _side = 1;
  int32_t _splitKey, _markKey, _reachKey;
  std::vector<KROFace*> _toSplit;
  KROSewingCompl _complement;
  std::vector<int16_t> _complSides;
  std::vector<KROEdge*> _splitting;
  int _additional = 0;
  std::vector<int> _additionalKinds;
  std::vector<KROFace*> _replaced;
  std::vector<KROFace*> _deleted;
  KRODomain* _skin;
  KRODomain* _shell;
  KROShell* _complShell = nullptr;
  KROBody* _body;
  KROBody* _supportBody;
  KROCell* _volume = nullptr;
  std::unique_ptr<KROTopologicalOperator> _op;
  const int32_t _complementMark = 2;
  const int32_t _splittingMark = 1;
  KROPLXJournalList* _journal;
  KROPLXJournalList* _edgeJournal = nullptr;
  std::vector<std::unique_ptr<KROListPtrKROEdge>> _ownedLists;
  // Faces cut while the faces to split are split, with their pieces.
  std::vector<std::pair<KROFace*, std::vector<KROFace*>>> _cuts;
  // The faces the journal knows: the shell's when the run starts, and
  // those the sewing reported made; only their removal is reported.
  std::unordered_set<const KROFace*> _known;
  int _keepCovered = 0;
  std::vector<KROFace*>* _held = nullptr;
  bool _sidesFromLoops = false;
  bool _leanedUnturned = false;
  KROShell* _removedShell = nullptr;
  // Frozen faces replaced in the shell by their copies, both ways.
  std::unordered_map<const KROFace*, KROFace*> _images, _originals;
  // The factory's last tag when the sewing began: objects above it are the
  // sewing's (or its caller's since then).
  int32_t _mark = 0;
  // Set once the run reached its clean-up.
  bool _ran = false;
};

#endif
