#ifndef KROBlendRlm_h
#define KROBlendRlm_h
// The relimitation driver. It holds the relimitation ribbons that cut one
// or more computed ribbons (blends, drafts) along the curves where they
// meet the faces around them, propagates both ends of every ribbon until
// each end is joined to an end of a ribbon (or to its own other end),
// stopped by a stopping edge or found invalid, checks that the ribbons
// close, and finishes by merging the joined ends or by splitting the skin
// along the tracks. Connexions record which ribbon follows which: the end
// (+1) of the first ribbon of a connexion is joined to the start (-1) of
// the second.
//
// The main loop of Run is bounded: a set of ribbons that is still being
// rewound or redirected after KROBlendRlm::kMaxPropagationRounds rounds is
// answered as ribbons that stay open.
//
// Errors are the operators' numbered internal errors: 0x20013 ribbons that
// stay open when Run is asked to raise, and an end test in a direction
// other than +1 or -1; 0x20002 a connexion index out of range, a seed whose
// initial solutions are not covered, a self-intersection that cannot be
// made by a derived driver.
#include <cstdint>
#include <memory>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KRORawColl.h"
#include "KRORibLists.h"
#include "KROSewing.h"
#include "KROTopRibMacroTool.h"
#include "KROTopRibObject.h"

class KROComplFace;
class KROPLXActivateDebug;
class KROPLXJournalList;
class KROSelfIntersect;
class KROSupContact;
class KRORlmMacroTool;
class KRORlmNuplet;
class KRORlmRib;
class KROTopRibNuplet;

KRO_DECLARE_LISTPTR(KRORlmRib);

// An ordered set of ribbons, numbered from 1. The set does not own them.
class KRO_BREPOPS_EXPORT KROMultiRib : public KROTopRibObject {
 public:
  KROMultiRib() = default;
  KROMultiRib(const KROMultiRib&) = delete;
  KROMultiRib& operator=(const KROMultiRib&) = delete;
  ~KROMultiRib() override;

  virtual void Add(KROTopRib* ribbon) { _ribs.Append(ribbon); }
  // The ribbon's macro tool forgets the exits recorded under its number,
  // then the position goes (the ribbon is not deleted).
  virtual void RemovePosition(int32_t position);
  // Propagates, checks closure and finishes; 1 when the ribbons close.
  virtual int Run(KROPLXJournalList* journal, bool raiseIfOpen, bool noFinishing) = 0;
  // Every ribbon's tracks and the ends still to propagate.
  virtual void Show(KROPLXActivateDebug* debug);

  void Insert(KROTopRib* ribbon, int32_t position) { _ribs.InsertAt(position, ribbon); }
  int GetNumberOfRibs() const { return _ribs.Size(); }
  // The ribbon at a position from 1, null outside.
  KROTopRib* GetRib(int index) const;
  // The position of the ribbon, 0 when absent.
  int32_t Locate(const KROTopRib* ribbon) const { return _ribs.Locate(ribbon); }

 protected:
  KROListPtrKROTopRib _ribs;
};

class KRO_BREPOPS_EXPORT KROBlendRlm : public KROMultiRib {
 public:
  // The number of propagation rounds Run makes at most after the short
  // runs: each round propagates every end once, then rewinds or redirects
  // the ends that stay open.
  static constexpr int kMaxPropagationRounds = 64;

  explicit KROBlendRlm(bool relimitSkin = false);
  // Deletes every ribbon still held, the stopping edges, the edges to keep
  // and the splitting-face collections taken over from an inactive ribbon.
  ~KROBlendRlm() override;

  // Appends the ribbon (the driver owns it); answers the number of ribbons.
  int Append(KRORlmRib* ribbon);
  // The ribbon's tracks leave the sewing complement first.
  void RemovePosition(int32_t position) override;
  // Removes every position (the ribbons are not deleted).
  virtual void RemoveAll();
  KRORlmRib* GetRlmRib(int index) const;

  void SetSplitSkinToRlm() { _splitSkin = 1; }
  bool HasSkinToBeSplitted() const { return _splitSkin != 0; }
  void SetSelfIntersectMode(int mode) { _selfIntersectMode = mode; }
  int GetSelfIntersectMode() const { return _selfIntersectMode; }
  bool GetRelimitSkinMode() const { return _relimitSkin != 0; }
  // Taken over.
  void AddEdgeToKeep(KROListPtrKROEdge* edges);
  KROListPtrKROEdge* GetEdgeToKeep() const { return _edgesToKeep; }
  // The skin index of the first ribbon's macro tool, 0 without ribbon.
  int GetPosSkinToRlm() const;

  // Splits the ribbons at their relimitation borders; removes the
  // self-intersections when the mode's bit 1 is set; gives every ribbon
  // its short run, then propagates every end, rewinds or redirects the
  // ends that stay open and propagates again, at most
  // kMaxPropagationRounds rounds. Open ribbons raise 0x20013 when asked,
  // else answer 0 and clear the relimit skin mode. Closed ribbons (1) are
  // finished unless told not to: merged ends, or the skin split.
  int Run(KROPLXJournalList* journal, bool raiseIfOpen, bool noFinishing) override;
  // Seeds ribbon i from the initial cells (each support's domain when no
  // faces are given) and propagates both its ends; 1 when seeded, 0 when
  // no initial solution was found, 0x20002 when the solutions found are
  // not covered.
  virtual int SelfInitialize(int i, KROListPtrKROFace* faces1, KROListPtrKROFace* faces2);
  // Propagates one end (s01 0 the start, 1 the end) of ribbon i; 1 when
  // that end is closed or cannot be propagated.
  virtual int RunAway(int s01, int i);
  // The first, permissive propagation of both ends (solution type 8); 1
  // when both ends close; 0 without running when the macro tool's default
  // type already is 8.
  virtual int ShortRun(int i);
  // One step of ribbon i at s and its end test: 1 to go on; `ended` set
  // when the end was closed; `a` and `b` accumulate whether a step was
  // made, `c` receives whether the step ended the propagation.
  int RunOneStep(int i, int s, int kind, unsigned char& ended, unsigned char* a, unsigned char* b, unsigned char* c,
                 bool check);
  // 1 when no end is still to propagate; `status` 1 when ends were
  // rewound, 2 when an end was redirected to another ribbon, else 0.
  virtual int CheckIfClosed(int& status);
  // Steps the ends of ribbons whose last nuplets are incomplete.
  void CompleteInitialNuplets();

  // ---- the end test
  // 1 joined to its own other end, 4 stopped or joined to another ribbon,
  // 8 to propagate further, 16 invalid, or a special nuplet's code.
  int CheckIfEnded(int i, int s);
  // 4 may be joined, 8 not yet, 16 never.
  virtual int CanBeConnected(KRORlmRib* a, KROTopRibNuplet* na, int da, KRORlmRib* b, KROTopRibNuplet* nb, int db,
                             bool check);
  // 1 when both ribbons share one macro tool.
  virtual int HasCompatibleNumScar(KRORlmRib* a, KRORlmRib* b);
  // 1 when the nuplet's end lies on the ribbon's exported tracks (the
  // ribbon's end s is then invalid for reason 2).
  virtual int CheckIfYetExported(KRORlmNuplet* nuplet, KRORlmRib* ribbon, int s);
  // 0, 1, 4, 16 or a special nuplet's code; 0x20013 for s not +-1.
  int CheckIfValid(int s, KRORlmMacroTool* tool, KRORlmRib* ribbon, int32_t end, KROTopRibNuplet* nuplet,
                   const KROSupContact& contact);
  // 1 when the contact's link reaches a stopping edge (the edge, or one of
  // its vertices); the ribbon is then cut back to that nuplet.
  int IsStoppedByCuttingEdges(int s, KRORlmRib* ribbon, int32_t index, const KROSupContact& contact,
                              KROEdge** edge = nullptr);
  // Clones ribbon x when another end still needs it beyond nuplet k.
  void DuplicateRlmRib(int t, KRORlmRib* x, int32_t k, KRORlmRib* r, int32_t c);
  // Gives the end nuplet two contacts to extrapolate from towards ribbon x.
  void SetContactForExtrapolation(int s, KRORlmRib* r, int32_t c, int x, int32_t j);

  // A kept piece's end at the far end of a self-relimitation ribbon that
  // ends inside a step of a relimitation ribbon (the step cut there): the
  // other blend's ribbon propagating along its skin's end stops at the
  // vertex (an exit contact of the piece's macro tool on the vertex's
  // faces) and is joined there to the piece once it has run.
  void AddMitreEnd(KRORlmRib* piece, int end, KROVertex* vertex);
  // 4 when the ribbon's end s, just stepped, lies at such a vertex of
  // another ribbon's piece: the two are joined there; 0 otherwise.
  int JoinAtMitreEnd(KRORlmRib* ribbon, int s);

  // ---- connexions
  void SetConnexion(KRORlmRib* first, KRORlmRib* second);
  int32_t GetNbConnexion() const { return _firsts.Size(); }
  // `shared` 1 when both ribbons' end vertices at the joint (support
  // other than the skin) are one vertex.
  void GetConnexion(int32_t index, KRORlmRib*& first, KRORlmRib*& second, int* shared = nullptr) const;
  void SwapConnexion(int32_t index, KRORlmRib* first, KRORlmRib* second);
  // 0x20002 outside 1..count.
  void RemoveConnexion(int32_t index);
  virtual KRORlmRib* GetNextRib(int d, KRORlmRib* ribbon, bool needSharedVertex);
  // Cuts the ribbon at the (nuplet index, vertex) pairs and chains the
  // pieces by connexions; the caller owns the array (new[]) and the
  // pieces. Under the ribbon trace, the pieces' first track tags are
  // written.
  KRORlmRib** CutRlmRib(KRORlmRib* ribbon, const std::vector<std::pair<int32_t, KROVertex*>>& pairs, int& count);
  // The first ribbon holding a nuplet whose track or support is the cell,
  // with its index and support; null when none.
  KRORlmRib* LocateCell(KROCell* cell, KROCell* second, int32_t& index, int32_t& support) const;

  // ---- self-intersection (made by CreateSelfIntersect)
  // A new self-intersection analysis on this driver (the caller owns it);
  // derived drivers make their own kind.
  virtual KROSelfIntersect* CreateSelfIntersect();
  // Makes the driver's self-intersection analysis when it has none (null
  // raises 0x20002) and runs it with x.
  void RemoveSelfIntersecting(int x);
  // The driver's self-intersection analysis, null before the first
  // RemoveSelfIntersecting.
  KROSelfIntersect* GetSelfIntersect() const { return _selfIntersect.get(); }
  // The analysis whose self-relimitation ribbons cut the skin with the
  // driver's ribbons: this driver's own; a derived driver that keeps its
  // own kind of analysis answers that one.
  virtual KROSelfIntersect* GetSkinCuttingSelfIntersect() const { return _selfIntersect.get(); }
  // The skin faces the self-relimitation ribbons cut away (nothing
  // without a self-intersection analysis).
  void ComputeSelfRelimFacesToDelete(KROPLXJournalList* journal, KROListPtrKROFace& faces);
  // Destroys the vertices the self-relimitation left at the ribbons' ends
  // (those of its list that end a support of a ribbon's first or last live
  // nuplet); a missing end vertex raises 0x20002.
  void RemoveSelfRelimVertices();

  // ---- finishing
  virtual void UpdateCuttingsAndMerge();
  // An exit nuplet stepping on a face's plane beyond that face's border
  // (the face begins only past a concave edge) may end inside the track of
  // the ribbon on the face it reaches there: that track is ended at the
  // exit's end, and the line where the two faces' planes meet, from there
  // to the vertex of the reached face on the crossed face's border, is made
  // an edge that cuts both (a second cutting edge of the complementary
  // face's entry). Plane faces only; anything else is left as it is.
  // Answers how many such corners were closed.
  int CloseExitsInsideTracks();
  // The edges CloseExitsInsideTracks made join their complementary faces'
  // entries (after the exit tracks, which come first there).
  void AppendCornerCuts(KROSewingCompl& complement);
  // Disconnects the skin's shell and removes its faces on the wrong side
  // of the splitting edges; nothing unless the skin is to be split.
  void RelimitSkin(KROPLXJournalList* journal, KROListPtrKROEdge* extra, bool keep);
  // The skin tracks still to export, and the splitting orientation (1 for
  // skin 1, -1 for skin 2, reversed by the first ribbon's orientation). A
  // closed ribbon gives no track: nothing lies beyond its ends.
  void GetSplittingEdge(KROListPtrKROEdge& edges, int16_t& orientation);
  // The same tracks grouped by their own ribbon's splitting orientation
  // (ribbons joined across a self-relimitation run along two skins, each
  // with its own side): `plus` for 1, `minus` for -1.
  void GetSplittingEdgesBySide(KROListPtrKROEdge& plus, KROListPtrKROEdge& minus);

  // ---- sewing complement
  // Every live exit nuplet's extrapolation edge ribbons (at -1, then +1)
  // add their complement, their live part then exported both ways; the
  // complement is answered.
  KROSewingCompl& GetCompl();
  // For the ribbon at the position (when it has more than one live
  // nuplet), the track on support 1 of every live nuplet whose relimiting
  // support has a complementary face leaves that face's entry; a face left
  // without edges is unexported.
  void RemoveRibTracksFromSewingCompl(int32_t position);

  // ---- stopping and cutting edges
  void SetStoppingEdge(KROFace* face, KROEdge* edge, int16_t orientation, KRORlmMacroTool* tool,
                       const int* flag = nullptr);
  void UnsetStoppingEdge(KRORlmMacroTool* tool);
  KROListPtrKROEdge* GetStoppingEdges() const { return _stoppingEdges; }
  // Takes over ribbon i's splitting edges (giving its macro tool copies)
  // and adds the tracks of the ribbons on the same skin as splitting edges.
  void CuttingEdgesForInactiveRib(int i);
  void CuttingEdgesForOneRib(KRORlmRib* ribbon);
  // The splitting edges taken over (empty before CuttingEdgesForInactiveRib).
  const KROTopRibMacroTool::SplittingEdges& GetTakenSplittingEdges() const { return _splitting; }

 private:
  // SetExit of Run: the ribbon's macro tool forgets its exits, and every
  // other compatible ribbon records its live nuplets as exits of it.
  void SetExit(KRORlmRib* ribbon, int s);
  void SplitRibbonsAtRelimBorders();
  int SplitRibbonAtRelimBorders(int i, int& pieces);
  // The end index of a ribbon at a direction.
  static int32_t EndIndex(const KROTopRib* ribbon, int d);
  int SkinOf(const KROTopRib* ribbon) const;

  unsigned char _splitSkin = 0;
  KROTopRibMacroTool::SplittingEdges _splitting;
  KROListPtrKROEdge* _stoppingEdges = nullptr;
  KROListPtrKRORlmRib _firsts;
  KROListPtrKRORlmRib _seconds;
  KROTopRibMacroTool* _inactiveTool = nullptr;
  int _selfIntersectMode = 1;
  unsigned char _relimitSkin;
  KROListPtrKROEdge* _edgesToKeep = nullptr;
  KROSewingCompl _compl;
  std::unique_ptr<KROSelfIntersect> _selfIntersect;
  struct MitreEnd {
    KRORlmRib* piece;
    int end;
    KROVertex* vertex;
  };
  std::vector<MitreEnd> _mitreEnds;
  // The edges CloseExitsInsideTracks made, with the complementary face they
  // cut and their side there.
  struct CornerCut {
    KROEdge* edge;
    KROComplFace* face;
    short kind;
  };
  std::vector<CornerCut> _cornerCuts;
  // Such ends were held in this run: the tracks of the pieces read whole
  // beyond their nuplets' ends cut the relimiting faces at those ends only.
  bool _heldMitreEnds = false;
};

#endif
