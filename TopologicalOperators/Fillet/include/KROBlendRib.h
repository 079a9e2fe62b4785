#ifndef KROBlendRib_h
#define KROBlendRib_h
// The ribbon of a blend: a ribbon of the framework whose steps are blend
// steps solved by blend tools between their rolling supports. It is seeded
// from the cells of its supports (Init) and propagated at its ends (Run);
// it steers the rolling (which candidate cell carries it on, where it ends
// in a point, how the request's matching spreads over inserted steps, the
// sides of the bumpers of an edge support) and keeps the part of it already
// exported at each end.
//
// Errors: 0x20006 (TopologicalOperatorsInternalError) for Run on a ribbon
// without live steps, an insertion inside the ribbon (direction 2) and an
// export direction other than +1 or -1; KROTopOpIntError 23 for a
// candidate without factory.
#include <cstdint>

#include "KROBody.h"
#include "KROBrepOpsExport.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROListPtr.h"
#include "KROTopRib.h"

class KROBlendMacroTool;
class KROBlendGeoNuplet;
class KROBlendNuplet;
class KROCrvParam;
class KROPLXJournalList;
class KROShell;
class KROConnect;
class KROEdgeRibbon;
class KROBlendRlm;
class KROBlendRib;
class KROTopRibUnTwist;
class KROTopologicalOperator;
class KROVertex;
KRO_DECLARE_LISTPTR(KROBlendRib);
KRO_DECLARE_LISTPTR(KROConnect);

class KRO_BREPOPS_EXPORT KROBlendRib : public KROTopRib {
 public:
  // An empty ribbon on the macro tool: nothing exported (first 0, last -1
  // at each end), nothing to check, not to be simplified.
  KROBlendRib(KROBlendMacroTool* macroTool, KROBody::KROPropagationTypePr3 propagationType, int propagationMode);
  ~KROBlendRib() override;

  void SetPropagationMode(int mode) { _propagationMode = mode; }
  int GetPropagationMode() const { return _propagationMode; }
  KROBody::KROPropagationTypePr3 GetPropagationType() const { return _propagationType; }
  void SetPropagationType(KROBody::KROPropagationTypePr3 type) { _propagationType = type; }
  void SetAuthorizedEdges(const KROListPtrKROEdge& edges) { _authorizedEdges = edges; }
  const KROListPtrKROEdge& GetAuthorizedEdges() const { return _authorizedEdges; }
  void SetSkinMode() { _skinMode = true; }
  void SetToBeSimplified() { _toBeSimplified = true; }
  unsigned char ShouldBeSimplified() const { return _toBeSimplified ? 1 : 0; }
  KROBlendMacroTool* GetBlendMacroTool() const;

  // Whether a live step lies inside its supports (solution type bit 1):
  // the cached one while it stays in the ribbon, else the first found from
  // the start, cached.
  unsigned char HasNupletIn();
  void SetNupletIn(int32_t index);

  // ---- seeding and propagation
  // The first step on the initial cells (one per support, at most three)
  // with the macro tool's support orientations: false unless exactly one
  // solution is found and some of it is live; the ends whose step lies
  // inside its supports are propagated once.
  unsigned char Init(KROListPtrKROCell* initialCells, int argType);
  // Propagates at one end (+1, -1) or at both (0: the better one first)
  // while an end has to propagate; true when a step was added. 0x20006
  // without live steps.
  unsigned char Run(int direction, int mode);
  // 0 for an open ribbon; for a closed one the end whose last step inside
  // matches the request (0 for both or none).
  int GetBestDirection();
  // Whether the end in the direction still has to propagate: never on a
  // closed ribbon; yes when no face support of the end step is out; with
  // some in and some out, when the run ending there is twisted towards an
  // out support and the twisted side's support is in.
  unsigned char HasToPropag(int direction);
  // Whether the cell is the edge closing the last exported step at that
  // end (or one of its vertices), the ribbon not closed through that end.
  unsigned char IsOnFreeEnd(int direction, KROCell* cell);
  // Whether the rolling contacts of the step at `index` meet in one point
  // at its end (one vertex, or distinct vertices within the resolution of
  // their centroid, then merged): the tracks are cut there and the steps
  // beyond removed.
  unsigned char CheckIfPointedBlend(int direction, int32_t& index);

  // ---- export bookkeeping
  // The range to export in the direction (+1, -1), the live part extended
  // over the steps beyond the end while they lie on the blend's supports;
  // `neighbour` the exported step next to it. `bothEnds` gives the whole
  // range, `reset` forgets the exported part and cuts what lies beyond the
  // end, `checkSelf` cuts where the range runs back over itself. True when
  // first <= last.
  unsigned char PartToExport(int direction, int32_t& first, int32_t& last, int32_t& neighbour, bool bothEnds,
                             bool reset, bool checkSelf);
  using KROTopRib::PartToExport;
  void UpdateExportedPart(int direction, int32_t first, int32_t last, bool drop) override;
  void ClearExportedPart(int direction);
  unsigned char GetExportedPart(int direction, int32_t& first, int32_t& last) const;
  void SetPartToCheck(int direction, int32_t first, int32_t last);
  unsigned char GetPartToCheck(int direction, int32_t& first, int32_t& last, bool clear);

  // ---- blend faces
  // Exports the part of each end (-1, then +1) into the shell: one face per
  // run of steps sharing one solution, on the solution's blend surface,
  // bounded by its two border tracks and the transversal edges at its ends
  // (a neighbour's already exported edge is shared); each face is reported
  // created (21) from its two border supports. A closed ribbon exported at
  // once is cut first (CutIfClosed). 0x20006 for runs whose ends lie on
  // different tracks.
  void ExportSkinBlend(KROShell* shell, KROPLXJournalList* journal, int16_t orientation);
  // A closed ribbon whose live part is first..last is cut: at the first
  // step whose rolling supports are all beyond their borders, else at the
  // step whose end is nearest the middle of the run's parameters; `last`
  // becomes the cut.
  void CutIfClosed(int32_t first, int32_t& last);
  // Every step pointing to oldFace points to newFace; the smallest and
  // largest index changed (count + 1 and 0 when none).
  void SwapFace(KROFace* newFace, KROFace* oldFace, int32_t* first, int32_t* last);

  // ---- reports and orientations
  // Reports (21) in the journal, on an open ribbon, the edges across its
  // ends (from the blend face) and, for the steps first..last not inside
  // their supports, the tracks of their rolling supports beyond their
  // borders (from the support cell), each once; the journal is written out
  // under the trace.
  void RecordBrdrEdges(KROPLXJournalList* journal, int32_t first, int32_t last);
  // Reports (21) the tracks of the live steps' rolling supports inside
  // their supports (from the support cell), each once. Without journal, a
  // track lying on an edge of its face support is kept for
  // CompleteEdgeReporting.
  void RecordInternEdges(KROPLXJournalList* journal);
  // Reports (26, no result) each kept track bounding exactly two faces of
  // the creation body.
  void CompleteEdgeReporting(KROPLXJournalList* journal);
  // On an open ribbon, the edges across its ends reported (21) from the
  // blend face and appended to `edges` (nothing without journal).
  void RecordCreatedTransversalEdges(KROPLXJournalList* journal, KROListPtrKROEdge& edges);
  // The side of the support (0: the first border of blend surface 1) the
  // blend keeps: +1 or -1; 2 for a support of type bit 2 or without bit 1,
  // or without a live step on a face or an edge. 0x20006 for a cell
  // without orientation in its support domain.
  int16_t GetSideToKeep(int32_t support);
  // The ribbon's orientation against its request's chain (+1 or -1), 2
  // without request or chain. 0x20006 for undetermined orientations.
  int16_t GetOriVsSA();

  // ---- the framework's steering
  int32_t InsertAt(int32_t index, int direction, KROTopRibNupletConnexion* connexion,
                   KROListPtrKROTopRibNuplet& list, int32_t first, int32_t last,
                   KROTopRibNupletConnexion* farConnexion = nullptr) override;
  bool IsLastIn(int32_t index, int direction, int count, const int* supports) const override;
  int32_t GetNewNuplets(int direction, int mode) override;
  unsigned char IsNextRolling(int direction, KROTopRibNuplet* nuplet, int32_t index, const KROSupContact& contact,
                              KROCell* candidate, int flag, int& orientation) override;
  unsigned char CheckIfEnded(int direction, int mode, int32_t end) override;
  int ComputeBumpers(int32_t index, KROCell* edge, KROCell* cells[2], int sides[2], int flags[2]) override;
  unsigned char CanAcceptCandidate(KROEdge* edge) override;
  // Every step whose solution type has bit 8 decides its location.
  virtual void UpdateLocation();
  using KROTopRib::UpdateLocation;

  // ---- relimitation ribbons along the exported faces' borders
  // The skin of the relimitation macro tools: the blend face, support 2.
  int GetSkinToRlm() const { return 2; }
  // Along each border of the exported part (both export directions), the
  // relimitation ribbons of the border tracks inside their supports, one
  // per run, appended to the driver (type 4, orientation +1 on a surface's
  // first border and -1 on its second, scar border + 2 (surface - 1));
  // tracks outside their supports become special nuplets of the border's
  // relimitation macro tool (`macroTools` per support position, from 1).
  // A ribbon is propagated at an end where its border track leaves its
  // face across the face's border; two borders meeting at one vertex at
  // an end are connected there and not propagated. `excluded` is an end
  // left alone; with `inactivateOnSpecs`, a last step that does not match
  // the request makes its ribbon end inactive.
  void GetNupletOfRlm(KROBlendRlm* rlm, KRORawCollPV& macroTools, int excluded, unsigned char inactivateOnSpecs);
  bool ClosesAcrossSeam(int32_t from, int32_t to, int32_t k, int e, int b, const KROSupContact& contact);
  // Every live step's relimitation ribbons on the support (its own, then
  // the dual), each free end once: a new contact (the caller's) of the
  // ribbon's end nuplet on its relimiting support, the skin face there,
  // the ribbon and end; with selection lists, only the ends at the first
  // and last steps inside; every free end to the `all` lists.
  void GetEndContacts(int support, KRORawCollPV& contacts, KROListPtrKROFace& faces, KRORawCollPV* ribsAll,
                      KRORawCollint* sidesAll, KRORawCollPV* ribsSel, KRORawCollint* sidesSel);

  // ---- twisted parts (the export records the runs whose blend folds over
  // itself; see KROTopRibUnTwist)
  // Records the steps first..last as twisted on the support at position
  // `which`, the untwist object made on first use.
  void SetTwistedPart(int first, const KROCrvParam& start, int last, const KROCrvParam& end, int which);
  // Whether the step next to `index` in the direction is twisted (wrapping
  // round a closed ribbon; outside the live part of an open one, false).
  unsigned char IsNextTwisted(int direction, int index);
  unsigned char IsTwisted() const { return _untwist ? 1 : 0; }
  // A twisted part recorded, or a live step twisted.
  unsigned char CheckIfTwisted();
  // Whether the vertex lies within the resolution of a crossing vertex.
  unsigned char IsATwist(int, int, KROVertex* vertex) const;
  // Untwists the recorded parts into the skin; true when every part was
  // untwisted (and without twisted part). The skin is disconnected along
  // the splitting edges of the untwisted parts, the ribbon and the
  // caller's journal follow the disconnection (a skin cell changed: 23, cut
  // in several: 24, from the cell).
  unsigned char UnTwist(KROShell* skin, KROPLXJournalList* journal);
  // The tracks of the parts left twisted, as wires of the creation body.
  void CreateTwistedTrack(KROListPtrKRODomain& domains);
  KROTopRibUnTwist* GetUnTwist() const { return _untwist; }

 private:
  KROBlendNuplet* BlendNuplet(int32_t index) const;
  // One face of the run first..last on the solution between the parameters
  // of the track; neighbours (0: none) and the sides their transversal
  // edges are read at; the transversal edges made or shared.
  void CreateFaces(KROShell* shell, KROBlendGeoNuplet* geo, const KROCrvParam& start, const KROCrvParam& end,
                   int track, int32_t first, int32_t last, const int32_t neighbour[2], const int side[2],
                   KROEdge* edges[2], KROPLXJournalList* journal, int16_t orientation);
  KROEdgeRibbon* GetEdgeRibbon() const;
  void ExportUnTwist(KROShell* skin, KROShell* twistShell, KROPLXJournalList* journal, KROTopologicalOperator* op);
  void UpdateRibbonWithJournal(KROPLXJournalList* journal);
  static void UpdateOfficialJournalWithPrivate(KROPLXJournalList* official, KROPLXJournalList* privateJournal,
                                               const KROListPtrKROCell& cells);

  int32_t _exportedFirst[2] = {0, 0};  // [0] direction -1, [1] direction +1
  int32_t _exportedLast[2] = {-1, -1};
  bool _toBeSimplified = false;
  int _propagationMode = 0;
  KROTopRibNuplet* _checkFirst[2] = {nullptr, nullptr};
  KROTopRibNuplet* _checkLast[2] = {nullptr, nullptr};
  KROTopRibNuplet* _nupletIn = nullptr;
  KROListPtrKROEdge _authorizedEdges;
  KROBody::KROPropagationTypePr3 _propagationType = KROBody::KROPropagationNone;
  bool _skinMode = false;
  KROListPtrKROEdge _edgesOnEdges;  // tracks lying on support edges
  KROTopRibUnTwist* _untwist = nullptr;  // owned
};

#endif
