#ifndef KROTopRib_h
#define KROTopRib_h
// A ribbon: the ordered chain of the nuplets solved by the tools of one
// macro tool. Nuplets are numbered from 1; the live range runs from the
// start index to the end index (0: no live nuplet), the others stay in the
// list to be reused. Slot i of the connexions holds the joint between
// nuplets i-1 and i. A direction is +1 (towards the end of the list) or -1.
// The ribbon owns its nuplets, its connexions and, when so marked, the
// alternative solutions left over by the last step.
#include <cstdint>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROCell.h"
#include "KRODomain.h"
#include "KROPLXAttribute.h"
#include "KRORawColl.h"
#include "KRORibLists.h"
#include "KROTopRibObject.h"

class KROBody;
class KROCell;
class KROCrvParam;
class KRODomain;
class KROEdge;
class KROSupContact;
class KROTopRibNupletCand;
class KROTopRibSupCand;
class KROGeoFactory;
class KROPLXActivateDebug;
class KROPLXJournalList;
class KROTopRibGeoNuplet;
class KROTopRibMacroTool;
class KROTopRibNuplet;
class KROTopRibNupletConnexion;
class KROTopRibSupport;
class KROTopRibTool;
class KROVertex;

class KRO_BREPOPS_EXPORT KROTopRib : public KROTopRibObject {
 public:
  // Closure state.
  enum { TypeUnknown = 0, TypeClosed = 1, TypeOpen = 2 };

  KROTopRib() = default;
  // The ribbon owns its nuplets and connexions: it is never copied
  // (DuplicateContents clones what is needed).
  KROTopRib(const KROTopRib&) = delete;
  KROTopRib& operator=(const KROTopRib&) = delete;
  // Removes every nuplet and the debug geometry. Never raises.
  ~KROTopRib() override;

  void Check() override;
  virtual void SetMacroTool(KROTopRibMacroTool* macroTool) { _macroTool = macroTool; }
  virtual KROTopRibMacroTool* GetMacroTool() const { return _macroTool; }
  // The macro tool's creation body and its factory (KROTopOpIntError 23
  // without).
  KROBody* GetCreationBody() const;
  KROGeoFactory* GetFactory() const;

  // ---- indices and state
  void SetStartOfRib(int32_t index);
  int32_t GetStartOfRib() const { return _start; }
  // +1 sets the end index and answers it; any other direction sets the
  // start index and answers 0.
  int32_t SetEndOfRib(int32_t index, int direction);
  int32_t GetEndOfRib() const { return _end; }
  int32_t GetEndNupletIndex(int direction) const { return direction == 1 ? _end : _start; }
  KROTopRibNuplet* GetEndNuplet(int direction, int32_t* index = nullptr) const;
  // As GetEndNuplet, null outside the list.
  KROTopRibNuplet* GetLastNupletInList(int direction, int32_t* index = nullptr) const;
  // The live neighbour in the direction; past an end the other end on a
  // closed ribbon, else 0.
  int32_t GetAdjacentNupletIndex(int direction, int32_t index) const;
  int IsClosed() const { return _type; }
  int GetType() const { return _type; }
  void SetType(int type) { _type = type; }
  void SetDirection(int direction) { _directions |= DirectionBit(direction); }
  void UnsetDirection(int direction) { _directions &= ~DirectionBit(direction); }
  bool HasToPropag(int direction) const { return (_directions & DirectionBit(direction)) != 0; }

  // ---- nuplets
  int32_t GetNbNuplets() const { return _nuplets.Size(); }
  // 0x20011 outside 1..count.
  KROTopRibNuplet* GetNuplet(int32_t index) const;
  int32_t GetNupletIndex(const KROTopRibNuplet* nuplet) const { return _nuplets.Locate(nuplet); }
  KROListPtrKROTopRibNuplet& GetNupletList() { return _nuplets; }
  KROTopRibNupletConnexion* GetConnexion(int32_t index) const;
  // Fills an empty ribbon (0x20012 otherwise, or for a direction not +-1);
  // -1 takes the list reversed, its range mirrored. The ribbon takes the
  // nuplets.
  virtual void SetList(KROListPtrKROTopRibNuplet& list, int32_t start, int32_t end, int direction);
  // Attaches nuplets first..last of the list (read from first towards
  // last) at the end of the ribbon in the direction from the nuplet at
  // index (what lies beyond becomes its extra nuplets), or, with direction
  // 2, inside after it. A run inside or outside its supports extends the
  // live range onto its first nuplet. The ribbon takes the nuplets and the
  // connexions. Answers the index of the run's first nuplet.
  virtual int32_t InsertAt(int32_t index, int direction, KROTopRibNupletConnexion* connexion,
                           KROListPtrKROTopRibNuplet& list, int32_t first, int32_t last,
                           KROTopRibNupletConnexion* farConnexion = nullptr);
  // Called before a nuplet is attached after the end nuplet.
  virtual void TransferComplementData(int direction, KROTopRibNuplet* end, KROTopRibNuplet* next);
  // Takes out every nuplet beyond the index in the direction: kept as
  // extra nuplets of the nuplet at index with `retain`, else deleted.
  void RemoveFrom(int32_t index, int direction, bool retain);
  void RemoveAllNuplets();
  // Keeps only what the live range uses: at each end asked (both for 0)
  // the end nuplet's tracks are cut at its stored end vertex and the
  // nuplets beyond become its extra nuplets; for both ends the extra
  // nuplets of every live nuplet go, then the last step's alternatives.
  void RemoveUnusedNuplets(int direction);
  // Splits the nuplet at index at a parameter of the track of `support`:
  // the part after it is inserted next (the outs index and index + 1); at
  // an end of the nuplet nothing is split and the out on that side is 0.
  void Split(int32_t index, const KROCrvParam& param, int32_t support, int32_t& first, int32_t& second);
  // Cuts the tracks of the nuplet at index at its stored end vertices of
  // that end; the piece beyond goes to the neighbour in that direction when
  // asked (where it held the same track), else goes unless used. False for
  // an absent nuplet or one of the exported part.
  bool SplitTrackOnNuplet(int direction, int32_t index, bool updateNeighbour);
  // Moves every nuplet into the list; the ribbon is left empty.
  void ExtractNuplets(KROListPtrKROTopRibNuplet& list);
  // Reports the cuttings of the nuplets first..last (0: the start or the
  // end index) on support `support` (every support for 0), then records the
  // cuttings the contacts make between each pair of neighbours in the run
  // (end +1 of one against end -1 of the next). An index outside the list
  // or first after last raises 0x20011 before anything is done.
  void UpdateInternalCutting(int32_t first, int32_t last, int32_t support);

  // ---- runs of nuplets
  // The nuplets from index + direction onwards that lie on their supports'
  // boundary (bit 8) with solutions compatible with the first of them.
  void GetConfusedPart(int direction, int32_t index, int32_t& first, int32_t& last) const;
  // Gives the confused part behind the nuplet at index (opposite to the
  // direction) the solution type of the nuplet beyond it.
  void UpdateLocation(int direction, int32_t index);
  // The solution of the nuplet at index; `last` the furthest index in the
  // direction sharing it.
  virtual KROTopRibGeoNuplet* SameGeometry(int32_t index, int32_t& last, int direction);
  // The curve parameters at the start and end of a run sharing one
  // solution (0x20011 otherwise), swapped with the orientation -1; the
  // parameter between consecutive nuplets to `inner` when given.
  virtual void GetParameters(int32_t first, int32_t last, KROCrvParam& start, KROCrvParam& end, int& orientation,
                             std::vector<KROCrvParam>* inner = nullptr);
  // Every (nuplet, support) whose support cell is the cell.
  void NupletsUsingCell(const KROCell* cell, KRORawCollint& nuplets, KRORawCollint& supports) const;
  virtual bool IsLastIn(int32_t index, int direction, int count, const int* supports) const;
  // Among relimitation ribbons (`ribs`, each a KRORlmRib, with their sides),
  // the 1-based position of the one whose original nuplet on this ribbon
  // comes first in the direction: each nuplet index is read with its sign
  // and compared along sign x side x direction. 0 for empty or unequal
  // lists, signed products that disagree, or two ribbons starting from the
  // same nuplet.
  virtual int GetSmallestRlmRib(KRORawCollint& sides, KRORawCollPV& ribs, int direction);
  int32_t GetLastIn(int direction) const;
  // Records the live nuplets as exit nuplets of the macro tool (this
  // ribbon's when null) under the ribbon number, in place of those it
  // recorded under that number before.
  void SetExit(int direction, KROTopRibMacroTool* macroTool, int32_t ribbonNumber);
  bool IsVertexIn(int32_t index, int32_t support, int direction) const;

  // ---- exported part
  int32_t LastExported(int direction) const;
  // The range still to export at that end; false when empty.
  bool PartToExport(int direction, int32_t& first, int32_t& last) const;
  virtual void UpdateExportedPart(int direction, int32_t first, int32_t last, bool drop);
  KROTopRibNuplet* GetFirstExported() const { return _firstExported; }
  KROTopRibNuplet* GetLastExported() const { return _lastExported; }
  void SetRecordInnerEdges(KROPLXJournalList* journal) { _innerEdges = journal; }
  KROPLXJournalList* GetRecordInnerEdges() const { return _innerEdges; }

  // ---- propagation (mode 0 over the supports; 1 one step at a time,
  // extra nuplets re-inserted and supports extended across their border)
  // Propagates at one end until a step adds nothing or the ribbon closes;
  // true when a nuplet was added.
  virtual unsigned char ContinueRibbon(int direction, int mode);
  // At most `count` ordinary steps; true when one added a nuplet.
  virtual unsigned char StepOver(int direction, int count);
  // One step: the index of the new end nuplet, 0 when nothing was added.
  virtual int32_t GetNewNuplets(int direction, int mode);
  virtual unsigned char CanContinue(int direction);
  virtual unsigned char HasCandidate(int direction, int mode, KROTopRibNuplet* nuplet);
  // The candidate set of the nuplet's end, brought up to date for the mode.
  virtual KROTopRibNupletCand* GetSupportCandidates(int direction, int mode, KROTopRibNuplet* nuplet);
  // Fills the candidate set of support `index` from the cells next to its
  // contact.
  virtual void GetSupportCandidates(int direction, int mode, KROTopRibNuplet* nuplet, const KROSupContact& contact,
                                    int32_t index, KROTopRibSupCand* set);
  // The edge through which a cutting contact on a link vertex passes on:
  // for support `index` of the nuplet, whose track is an edge ending at the
  // vertex, the edge of a face next to the support (across the edge the
  // track runs along when the support's solution has bit 4, else the
  // support face) through the vertex, on the side `sense` keeps. The
  // contact is rewritten (base cell that face, link cell that edge, end
  // vertex the vertex) and true answered; `orientation` receives the face's
  // sense against the support's, `edge` (when given) the edge the track
  // runs along, or null. Other contacts are left as they are (false). Two
  // such edges on one face raise 0x20006.
  static bool FindEdgeAsLink(int end, KROTopRibNuplet* nuplet, int32_t index, int16_t sense, KROSupContact& contact,
                             int* orientation, KROEdge** edge);
  // Widens the search when the candidates are exhausted; false when
  // nothing was added.
  virtual unsigned char FindOtherCandidates(int direction, int mode, int32_t end);
  // Whether rolling passes from the contact's base cell onto the candidate
  // cell, with the orientation there (0 when it cannot tell).
  virtual unsigned char IsNextRolling(int direction, KROTopRibNuplet* nuplet, int32_t index,
                                      const KROSupContact& contact, KROCell* candidate, int flag, int& orientation);
  virtual unsigned char IsValidAsNext(int32_t index, KROTopRibSupport* support, const KROSupContact& contact,
                                      KROCell* candidate);
  // Whether an edge next to a contact may become a support: not here.
  virtual unsigned char CanAcceptCandidate(KROEdge*) { return 0; }
  virtual unsigned char CheckIfEnded(int direction, int mode, int32_t end);
  // Whether the ribbon closes on itself (type 1), joining its ends when
  // `connect`.
  virtual unsigned char CheckIfClosed(int mode, bool connect);
  // The nuplet beyond the end when it already carries a compatible solution
  // on the candidate's cells: the live range reaches it (its index), else 0.
  virtual int32_t AddSolIfFound(int direction, int32_t end, KROTopRibNuplet* nuplet);
  virtual int32_t ExtrapolWithExtraNuplets(int direction);
  // The index of the ribbon nuplet the new nuplet attaches to in the
  // direction (what: bit 1 the confused part beyond the end, bit 2 the end
  // nuplet), the joint to `connexion` (owned by the caller); 0 when none.
  virtual int32_t AdvCheckContinuity(int32_t index, int direction, int what, KROTopRibNuplet* nuplet,
                                     KROTopRibNupletConnexion*& connexion);
  // The repetition guard of one direction.
  struct LoopGuard {
    int32_t repeated = 0;
    int32_t endAtFind = 0;
    int32_t count = 0;
  };
  // 0x20006 on the 17th step repeating the supports of earlier ones.
  void CheckInfiniteLoop(int direction, LoopGuard& guard);
  // Whether the nuplets at the indices differ in their supports.
  virtual unsigned char CompareNuplets(int32_t first, int32_t second);

  // ---- initial nuplets
  // Kinds of initial data: cells, or supports (their cell and
  // complementary face taken).
  enum RibArgType { ArgCells = 0, ArgSupports = 1 };
  // The faces of the support's shell that the edge bounds (at most two),
  // sides 2 and flags 0 here; 0x20006 for a cell that is not an edge.
  virtual int ComputeBumpers(int32_t index, KROCell* edge, KROCell* cells[2], int sides[2], int flags[2]);
  // Solves the initial data (at most 3, else 0x20002) with their
  // orientations (+1 for each when not given, both signs tried when asked
  // or when none are given), appending to `lists` (`count` in use) the
  // solution lists found with the first and last index of the run inside
  // the supports of each. Each datum is checked first (0x20002, nothing
  // solved): a cell (or a support's cell) null, removed, of another
  // factory, or lying neither in its support's body nor in the creation
  // body is refused; a kind of data other than cells or supports raises
  // 0x20006.
  void FindInitialNuplet(const std::vector<void*>& data, const KRORawCollint* orientations, int32_t& count,
                         KROListPtrKROTopRibNuplet*& lists, KRORawCollint& firsts, KRORawCollint& lasts,
                         bool tryBoth, int argType);
  // The same with alternatives: each position holds an initial datum (null
  // when its alternatives stand in for it) and may list alternative data
  // with one orientation each (a list whose orientations do not match in
  // number is ignored). The first position with alternatives is replaced
  // by each of them in turn, with its orientation, and the rest searched
  // again; each combination is solved once, with the orientations given
  // (both signs are not tried). The four collections have one item per
  // position and `flag` is 0 (cells) or 1 (supports), else 0x20002. Every
  // datum and alternative given is checked, as above, before any is solved.
  void FindInitialNuplet(const std::vector<void*>& data, const std::vector<std::vector<void*>>& alternatives,
                         const std::vector<int>& orientations,
                         const std::vector<std::vector<int>>& alternativeOrientations, int32_t& count,
                         KROListPtrKROTopRibNuplet*& lists, KRORawCollint& firsts, KRORawCollint& lasts, int argType,
                         int flag);
  // Makes the first nuplet on the macro tool's supports from per-support
  // faces, orientations, kinds, solution flags and initial contacts, and
  // fills the empty ribbon with the solution starting at the contacts;
  // false when there is none. Before the tool takes the contacts: a
  // direction other than +-1 raises 0x20013; a missing array, a missing
  // face, a face that is removed, of another factory or of neither the
  // support's body nor the creation body, and an end vertex, link or track
  // cell that is removed or of another factory raise 0x20002.
  virtual unsigned char MakeAndAddNupletWithInits(int direction, const int* kinds, const int* solTypes,
                                                  const int* orientations, KROCell* const* faces,
                                                  const int* contactTypes, KROVertex* const* endVertices,
                                                  KROCell* const* linkCells, KROCell* const* trackCells);
  // Solves a nuplet (given, or made by the tool on the supports) in the
  // direction and fills the empty ribbon with the last solution list whose
  // first compatible nuplet starts at the tool's initial contacts (0x20006
  // without them); false when none does. A direction other than +-1
  // raises 0x20013 before anything is made.
  unsigned char MakeAndAddNuplets(int direction, KROTopRibTool* tool, KROTopRibSupport** supports, int32_t count,
                                  KROTopRibGeoNuplet* solution, KROTopRibNuplet* nuplet);

  // ---- continuity and joining
  // Whether end `endA` of A meets end `endB` of B support by support (the
  // same vertex, or vertices meeting on a cell common to both tracks); the
  // joint when one is needed (owned by the caller), else null. Vertices
  // further apart than ten resolutions and the tracks' errors need a
  // deformation: allowed below the largest gap of the other supports plus
  // the tracks' errors plus the larger of the nuplets' gaps to their next
  // supports (the joint is then kept for deformation when its largest gap
  // is above KROEpsg), refused above.
  virtual unsigned char CheckContinuity(KROTopRibNuplet* a, int endA, KROTopRibNuplet* b, int endB,
                                        KROTopRibNupletConnexion*& connexion);
  // Joins the two ends into shared vertices (0x20006 when both solutions
  // are locked and their vertices differ); with the joint, the tracks it
  // marks are cut at the common cell.
  virtual void ConnectNuplet(KROTopRibNuplet* first, int endA, KROTopRibNuplet* second, int endB,
                             KROTopRibNupletConnexion* connexion);
  // Two different support cells of one geometry count as one support when
  // both lie outside their faces with no link cell, or one does and the
  // other nuplet has no candidate left at its end.
  bool IsOneSupportByGeometry(KROTopRibNuplet* a, int endA, const KROSupContact& ca, KROTopRibNuplet* b, int endB,
                           const KROSupContact& cb, int32_t k);
  // Whether the ribbon holds a nuplet equivalent to the given one: one
  // solution compatible with the other and both ends meeting (one end
  // enough for a nuplet of `list`); with `confusion`, also confused with
  // the same edges support by support (0x20002 for another number of
  // supports). The last such nuplet goes to `found` when given.
  unsigned char Contains(KROTopRibNuplet* nuplet, const KROListPtrKROTopRibNuplet* list = nullptr,
                         bool confusion = false, KROTopRibNuplet** found = nullptr);
  // The first nuplet after `index` (0: from the first) whose track on a
  // support is the cell, or, for a vertex, one of whose track end vertices
  // is it; with a support cell, only the support whose cell or track it is
  // (nuplets without such a support are passed over). Answers 1 with the
  // support number and the nuplet's index, 0 (both unchanged) otherwise.
  unsigned char LocateNuplet(KROCell* cell, KROCell* supportCell, int32_t& support, int32_t& index) const;
  // The first nuplet whose track on some support is the edge (its support,
  // index and orientation); with a vertex, of the nuplets following it on
  // that edge, the one whose track ends at the vertex. Nothing found: 0,
  // or error 23 when asked to raise.
  unsigned char TouchRib(KROEdge* edge, KROVertex* vertex, int32_t& support, int32_t& index, int& orientation,
                         bool raise) const;
  // Cuts the ribbon where it runs back over itself, at one or two ends
  // (`count`; end i read in directions[i] over the indices ranges[2i] to
  // ranges[2i+1]; 0 with more than two ends). A nuplet P of a range runs
  // over a nuplet Q before it (one end: between the range and the other
  // end; two ends: of the other range) when Q has another solution, every
  // support of both carries the same geometry (one cell, one surface, or
  // two surfaces of one kind lying on each other), for two ends both
  // solutions accept each other, neighbours are not continuous, and P's
  // tracks hold Q's facing end: P's end moves there (P goes when Q's end is
  // P's own other end) and becomes the ribbon's end; with two ends Q
  // becomes the other end and the ribbon is closed when it can be. Unless
  // it closed, what lies beyond the new ends is removed. The ranges are
  // written back in the new indices. 1 when the ribbon was cut; 0x20013
  // for a direction not +-1, 0x20011 for a range outside the list, before
  // any change. `force` changes nothing here.
  unsigned char RemoveSelfIntersecting(int count, const int* directions, int32_t* ranges, bool force);
  // Whether the end nuplet's track of support `index` ends on a free
  // border of its shell.
  unsigned char IsOnFreeBrdr(int direction, int32_t index);

  // ---- export
  // The tracks of the live nuplets (within first..last when given) become
  // wires of the creation body, one per support while it has tracks
  // (every support with `all`, else those of kind bit 1); the wires go to
  // `domains` (a new list when null, the caller's), the creation goes to
  // the journal. 0x20006 for a nuplet of more than 3 supports.
  virtual void ExportRibbonTracks(KROPLXJournalList* journal, KROListPtrKRODomain*& domains, bool all,
                                  int32_t first, int32_t last);
  // Reports the live tracks (of support `index`, every one for 0) as
  // created from their support cells, and the ribbon's two end vertices
  // with `vertices`; the edges to `edges` when given.
  virtual void RecordCreatedEdges(KROPLXJournalList* journal, int32_t index, bool vertices,
                                  KROListPtrKROCell* edges = nullptr);

  // ---- deformation of the tracks at the joints
  // Records, at every joint of the live range kept for deformation (its
  // tracks meet within the tolerances but not exactly), the target each
  // side's track end is to reach: on the link edge when both sides end on
  // one (at the share of the two tracks' lengths between their ends, or at
  // the other side's end when one side is locked), else in the face's
  // parameters. A side is locked when its solution is, when its track in
  // the face is a line or a circle of the face's parameters, or when the
  // two sides end on different links. Joints left without data are freed.
  virtual void ComputeDataForDeformation();
  // Deforms the solution shared by the nuplets first..last towards the
  // targets of the joints before and after them (a side without target
  // keeps its end), and moves the end vertices' points on the link edges
  // with it; the data used are removed. 1 when a joint around them had
  // data, else 0.
  virtual int32_t ComputeDeformation(KROTopRibGeoNuplet* solution, int32_t first, int32_t last);
  // The length of the nuplet's track of support `index` between its end
  // parameters; 0 when an end parameter is missing or the track is no
  // curve.
  virtual double GetLengthOfATrack(KROTopRibNuplet* nuplet, int32_t index) const;

  // ---- debug displays (under the debug switches): the geometry shown is
  // the ribbon's until CleanDebug or its destruction
  // Every live nuplet's tracks; stops at "Entire Ribbon" when given a
  // break-point object.
  void ShowTrack(KROGeoFactory* factory, KROPLXActivateDebug* debug);
  // The end vertex of each track of the end nuplet in the direction, on
  // its track.
  void ShowEndOfRib(int direction, KROGeoFactory* factory, KROPLXActivateDebug* debug);
  // Removes the debug geometry from its factory.
  void CleanDebug();
  int32_t GetNbDebugGeometry() const { return _debug.Size(); }

  // ---- alternative solutions of the last step
  // Each list runs in the sense of travel of `direction`, the propagation
  // direction it was computed for (the initial lists run along the ribbon,
  // direction 1).
  void SetLastSolNuplet(KROListPtrKROTopRibNuplet* lists, int32_t count, bool owned, int direction = 1);
  int32_t GetNbLastSolNuplet() const;
  void RemoveLastSolNuplet();
  // Turns the kept solutions' lists round when they were computed for the
  // other direction.
  void OrderLastSolFor(int direction);

 private:
  static int DirectionBit(int direction) { return direction == -1 ? 1 : (direction == 1 ? 2 : 0); }
  // Every combination of one candidate per position (pass 2), or each
  // candidate of a single position (pass 1).
  void FindInitialNupletHi(int argType, const std::vector<std::vector<void*>>& candidates,
                           const std::vector<int>& orientations, int32_t& count, KROListPtrKROTopRibNuplet*& lists,
                           KRORawCollint& firsts, KRORawCollint& lasts, int pass);
  // Solves one combination.
  virtual void FindInitialNupletLow(int argType, const std::vector<void*>& data, const std::vector<int>& orientations,
                                    int32_t& count, KROListPtrKROTopRibNuplet*& lists, KRORawCollint& firsts,
                                    KRORawCollint& lasts);
  void FreeConnexion(int32_t slot);
  // From `from`, the first index of the live range that is no transition
  // nuplet (the end index at most).
  int32_t FirstJointIndex(int32_t from) const;
  // The deformation targets of the joint in slot h between nuplets s and h,
  // and of one support of it (sides canonical as given).
  void RecordJointTargets(int32_t s, int32_t h);
  void RecordSupportTargets(KROTopRibNupletConnexion* joint, KROTopRibNuplet* o, KROTopRibNuplet* t, int32_t v,
                            const bool canonical[2]);
  // The nuplet list was emptied: no connexion, live range or export left.
  void Emptied();
  KROTopRibNuplet* Take(KROListPtrKROTopRibNuplet& list, int32_t position);

  int32_t _start = 0;
  int32_t _end = 0;
  int32_t _type = TypeUnknown;
  int32_t _directions = 0;
  KROListPtrKROTopRibNuplet* _lastSol = nullptr;
  int32_t _nbLastSol = 0;
  unsigned char _lastSolOwned = 1;
  int _lastSolDirection = 1;
  KROListPtrKROTopRibNuplet _nuplets;
  KRORawCollPV _connexions;
  KROTopRibMacroTool* _macroTool = nullptr;
  KROTopRibNuplet* _firstExported = nullptr;
  KROTopRibNuplet* _lastExported = nullptr;
  KROPLXJournalList* _innerEdges = nullptr;
  KROListPtrKROGeometry _debug;
};

#endif
