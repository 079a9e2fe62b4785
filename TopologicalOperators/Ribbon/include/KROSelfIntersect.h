#ifndef KROSelfIntersect_h
#define KROSelfIntersect_h
// Crossings of a blend skin's relimitation ribbons over the skin itself.
// When a blend skin folds back on itself, two relimitation ribbons (or one
// with itself) cross on the skin; at each crossing a self-relimitation
// ribbon follows the skin's intersection with itself, the ribbons are cut
// there and the pieces that bound the part of the skin that stays are
// reconnected through the self-relimitation ribbons.
//
// Every crossing is held as a pair of contacts allocated together (the
// first on the first ribbon, the second on the second).
#include <memory>
#include <utility>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROFace.h"
#include "KRORawColl.h"
#include "KROVertex.h"

class KROBlendRlm;
class KROEdge;
class KROPLXJournalList;
class KRORlmMacroTool;
class KRORlmRib;
class KROMathVector;
class KROSupContact;
class KROSurParam;
class KROTopRibSupport;
class KROTopRib;
class KROTopRibMacroTool;
class KROTopRibNuplet;

class KRO_BREPOPS_EXPORT KROSelfIntersect {
 public:
  // The driver whose ribbons are examined; null raises 0x20002.
  explicit KROSelfIntersect(KROBlendRlm* driver);
  // PartialClean, then the self-relimitation macro tool goes.
  virtual ~KROSelfIntersect();
  // The object owns its ribbons, lists and macro tool: it is not copied.
  KROSelfIntersect(const KROSelfIntersect&) = delete;
  KROSelfIntersect& operator=(const KROSelfIntersect&) = delete;

  // Contact pairs (each the address of two contacts allocated together),
  // the two ribbons of each pair and the indices of their nuplets at the
  // crossing, kept in step.
  struct Crossings {
    std::vector<KROSupContact*> pairs;
    std::vector<KRORlmRib*> firsts, seconds;
    std::vector<int32_t> firstIndices, secondIndices;
    size_t Size() const { return pairs.size(); }
    void Erase(size_t i);
  };

  KROBlendRlm* GetDriver() const { return _driver; }

  // Examines every pair of the driver's ribbons of one scar number (with
  // `all` 0 only scar numbers other than 0) over their whole range (`all`)
  // or their exported part, keeps the crossings on one track face, makes
  // the self-relimitation ribbons from them, cuts the driver's ribbons at
  // the crossings and keeps the pieces that bound what stays.
  void Run(int all);
  // A self-relimitation ribbon from each crossing not reached by another;
  // answers how many were made. Crossings that give none leave the lists.
  int CreateIntersectRibs(Crossings& crossings);
  // The end vertex of a self-relimitation ribbon (made from crossing
  // `from`) merged into another crossing's vertex lying there; the vertex
  // the ribbon ends on afterwards.
  // The two contacts of crossing i on distinct vertices at one point (two
  // faces that do not share the corner they cross at): one vertex, the
  // first contact's, named by the ribbons and every contact pair.
  static void MergeCrossingVertices(Crossings& crossings, size_t i);
  static KROVertex* OntoCrossing(KRORlmRib* self, KROVertex* end, const Crossings& crossings, size_t from);
  // The faces of the skin that the self-relimitation ribbons cut away, in
  // their latest images in the journal.
  void ComputeFacesToDelete(KROPLXJournalList* journal, KROListPtrKROFace& faces);
  // The choice of pieces: each self-relimitation ribbon's selection, then
  // removed and kept together must not outnumber the pieces.
  virtual void SelectRibs(std::vector<KRORlmRib*>& pieces, std::vector<KRORlmRib*>& removed,
                          std::vector<KRORlmRib*>& kept);
  // The driver's ribbons cut at the crossings; the pieces are appended.
  void DuplicateRibs(Crossings& crossings, std::vector<KRORlmRib*>& pieces);
  // Selects among the pieces, drops the removed ones from the driver and
  // reconnects the kept ones through the self-relimitation ribbons.
  void ComputeRibs(std::vector<KRORlmRib*>& pieces);
  // The two pieces at each inside end read by the side each leaves on
  // against the other skin (the one leaving into the side that skin's face
  // points to goes); a lone piece, where the end lay beside the ribbon's
  // free end and the cut left nothing beyond, is read alone. Refused
  // unless the reading is clear.
  void ReadInsideEnds(const std::vector<KRORlmRib*>& pieces, std::vector<KRORlmRib*>& removed,
                      std::vector<KRORlmRib*>& kept);
  // Once the pieces are read, a self-relimitation ribbon with pieces at its
  // ends, all of which go, lies in what the other blends cut away and goes
  // (only in runs with inside ends).
  void DropCutAwaySelfRelimRibs(const std::vector<KRORlmRib*>& pieces, const std::vector<KRORlmRib*>& removed);
  // The kept piece at each inside end: an exit there for the propagation
  // along the other skin's end, and the joint once it has run.
  void HoldInsideEnds(const std::vector<KRORlmRib*>& kept);
  // One self-relimitation ribbon's selection (direction s), from its start
  // G, or from its end S when no piece at G reaches S or comes back to G
  // (each runs on to another crossing), else by the side each piece at G
  // leaves on (every piece there running to a free end that no connexion
  // carries on: three chamfers of unequal distances at a corner); false
  // when it resolves nothing.
  bool SelectRibsSingle(int s, KRORlmRib* self, std::vector<KRORlmRib*>& pieces, std::vector<KRORlmRib*>& removed,
                        std::vector<KRORlmRib*>& kept);
  // Follows the driver's chain from the ribbon in direction d; a chain
  // that meets no removed or kept ribbon joins the class (0 removed, 1
  // kept).
  void PropagateTilFreeEnd(int d, KRORlmRib* ribbon, int kind, std::vector<KRORlmRib*>& removed,
                           std::vector<KRORlmRib*>& kept);
  // The pieces not yet chosen that meet at a crossing of two skins' ribbons
  // (one ending and one starting on each skin) read by the side each
  // leaves on (see SelectBySides); a reading the choice contradicts is left.
  void ReadCrossingsBySides(const std::vector<KRORlmRib*>& pieces, std::vector<KRORlmRib*>& removed,
                            std::vector<KRORlmRib*>& kept);
  // Joins the pieces ending and starting at the self-relimitation ribbon's
  // start vertex (and, for end kind 2, at its end vertex).
  void UpdateConnexions(int s, KRORlmRib* self, int endKind, std::vector<KRORlmRib*>& pieces,
                        std::vector<KRORlmRib*>& removed);

  // Self-relimitation ribbons whose tracks cross on a skin face they share
  // (the mitres of three flat blends closing round a corner, each running
  // on through the point where all three meet to a crossing beyond): each
  // ends at the crossing nearest its start, what lies beyond going with the
  // part of the skin the other cuts away, and the ends meeting there become
  // one vertex (end kind 1). Run once the pieces are chosen, which read the
  // whole ribbons.
  void UpdatePropagations();

  // The end vertex of a ribbon at its end d (its end nuplet's, on the
  // first support that has one).
  static KROVertex* EndVertexOf(const KROTopRib* ribbon, int d);
  // A crossing contact read on its face: the base edge (the base cell, or
  // the track when the base is the face the track lies on, as the ribbon
  // intersection records it) and the face (the track cell, or that base).
  static KROEdge* BaseEdgeOf(const KROSupContact& contact);
  static KROCell* TrackFaceOf(const KROSupContact& contact);
  // Whether the vertex lies on one cell bounding both faces (an edge or a
  // vertex between them).
  static bool OnSharedBorder(KROCell* a, KROCell* b, KROVertex* v);
  // The distance, in resolutions, at which a start direction is tried
  // inside the skin faces at a crossing on a border.
  static constexpr double kBorderCrossingStep = 10.0;
  int GetSelfRelimDirection(int index) const { return _directions[static_cast<size_t>(index - 1)]; }
  // 1 (ended elsewhere) for a ribbon taken over without an end kind.
  int GetSelfRelimEndKind(int index) const {
    return static_cast<size_t>(index - 1) < _endKinds.size() ? _endKinds[static_cast<size_t>(index - 1)] : 1;
  }
  KROFace* GetKeptSkinFace(int index) const { return _keptFaces[static_cast<size_t>(index - 1)]; }
  // Deletes the current self-relimitation macro tool and takes the given
  // one.
  void SetMToolSelfRelim(KRORlmMacroTool* macroTool);
  KROTopRibMacroTool* GetMToolSelfRelim() const { return _macroTool.get(); }
  // The vertices derived classes mark for removal (may be null).
  KROListPtrKROVertex* GetSelfRelimVerticesToRemove() const { return _verticesToRemove.get(); }
  // The self-relimitation ribbons made so far, their directions and end
  // kinds (2: ended on another crossing, 1: elsewhere).
  int GetNumberOfSelfRelimRibs() const { return static_cast<int>(_ribs.size()); }
  KRORlmRib* GetSelfRelimRib(int index) const { return _ribs[static_cast<size_t>(index - 1)].get(); }

  // Deletes the self-relimitation ribbons and the lists.
  virtual void PartialClean();
  // Hooks of derived classes: a twisted crossing is dropped (never here);
  // a self-relimitation ribbon made is kept (always here).
  virtual bool CheckTwisted(KROSupContact* pair, KROTopRib* first, KROTopRib* second);
  virtual bool CheckIntersectRib(KROSupContact* pair, KROTopRib* first, KROTopRib* second, bool reached);
  // The direction in which the self-relimitation ribbon leaves a crossing:
  // both contacts on one track face, which both supports are (a face
  // support, or an edge support bumping into that face); with N the face's
  // normal at the first contact's vertex times support 1's orientation and
  // T1, T2 the tangents of the contacts' base edges at their vertices times
  // their nuplets' orientations, b = (T1 x T2) . N gives +1 when negative,
  // -1 when positive, and 0 when T1 and T2 are parallel (within the angular
  // tolerance) or any of it cannot be read.
  virtual void ComputeSelfRelimDirection(KROSupContact* pair, KROTopRibNuplet* first, KROTopRibNuplet* second,
                                         int firstIndex, int secondIndex, int& direction);

 protected:
  // For derived analyses that close the self-relimitation ribbons: the
  // lengths of the direction and end-kind lists (kept in step with the
  // ribbons by this class), and a further ribbon taken over with its
  // direction and, when given (1 or 2), its end kind; without one the
  // end-kind list is not extended (such a ribbon is read as ending
  // elsewhere).
  int GetNumberOfSelfRelimDirections() const { return static_cast<int>(_directions.size()); }
  int GetNumberOfSelfRelimEndKinds() const { return static_cast<int>(_endKinds.size()); }
  void AppendSelfRelimRib(KRORlmRib* ribbon, int direction, int endKind = 0);
  // A ribbon's direction and end kind set anew (a derived analysis that
  // cuts a ribbon in two); an index outside the lists changes nothing.
  void SetSelfRelimDirection(int index, int direction) {
    if (index >= 1 && static_cast<size_t>(index) <= _directions.size())
      _directions[static_cast<size_t>(index - 1)] = direction;
  }
  void SetSelfRelimEndKind(int index, int endKind) {
    if (index >= 1 && static_cast<size_t>(index) <= _endKinds.size())
      _endKinds[static_cast<size_t>(index - 1)] = endKind;
  }

 private:
  // What one pass of the choice of pieces found: the anchors (l, a ribbon
  // ending at the start; h, one starting there), whether a piece was
  // resolved or left unresolved, whether the kept list grew.
  struct Selection {
    KRORlmRib* l = nullptr;
    KRORlmRib* h = nullptr;
    bool resolved = false, unresolved = false, keptGrew = false;
  };
  // The pieces at vG classified against the self-relimitation ribbon run
  // from vG to vS (its end s).
  Selection SelectFrom(int s, KRORlmRib* self, KROVertex* vG, KROVertex* vS, std::vector<KRORlmRib*>& pieces,
                       std::vector<KRORlmRib*>& removed, std::vector<KRORlmRib*>& kept);
  // The pieces at vG read by the side they leave on (ReadSides in the
  // source): a piece leaving vG along its track into the side of the other
  // skin that skin's face points to (outward of what stays) lies in what
  // the other blend cuts away and goes, the opposite one stays; the
  // anchors as the chains give them. Resolves nothing unless the four
  // pieces there lie on the self-relimitation ribbon's two skins, one
  // ending and one starting on each, read apart, each reading clear of the
  // angular tolerance (never where the two skins touch, as two fillets'
  // do at their crossing).
  Selection SelectBySides(KRORlmRib* self, int s, KROVertex* vG, std::vector<KRORlmRib*>& pieces,
                          std::vector<KRORlmRib*>& removed, std::vector<KRORlmRib*>& kept);
  // The kept skin face and side of the pass's anchor, the self-relimitation
  // ribbon read in direction s from the anchor's crossing; false without
  // anchor, or when the pass from G kept nothing while leaving pieces
  // unresolved (from S, when it resolved nothing).
  bool Anchor(const Selection& selection, int s, bool fromEnd);
  // Whether the ribbon's end d and the self-relimitation ribbon's end s lie
  // on one stopping edge (the skin's border joins them).
  bool MeetsOnStoppingEdge(KRORlmRib* ribbon, int d, KRORlmRib* self, int s) const;
  // Whether the ribbon's free end d and the end at vS of another piece link
  // to cells bounding one face of the body (the skin's border will join
  // them across that face).
  bool MeetsAcrossAFace(KRORlmRib* ribbon, int d, const std::vector<KRORlmRib*>& pieces, KROVertex* vS) const;
  // A kept piece's end held at an inside end: the vertex, the relimiting
  // face, the mitre's other skin face there, the piece's macro tool and end
  // nuplet.
  struct HeldEnd {
    KRORlmRib* piece;
    int end;
    KROVertex* vertex;
    KROCell* relimiting;
    KROFace* other;
    KRORlmMacroTool* tool;
    KROTopRibNuplet* nuplet;
  };
  // Two held ends on one relimiting face whose mitres share their other
  // skin face, a piece ending at the one and another starting at the
  // other: that skin's end runs between them (no ribbon of its own comes
  // there once a third blend has cut its ribbons away), and a relimitation
  // ribbon is made from the first to the second, joined to the first
  // piece there and stopped and joined at the second by the end test.
  void BridgeInsideEnds(const std::vector<HeldEnd>& held);
  void BridgeBetween(const HeldEnd& from, const HeldEnd& to);
  // The self-relimitation ribbon at index i (from 0) leaves every list,
  // with its inside ends.
  void EraseSelfRelimRib(size_t i);
  // A crossing where two ribbons meet on the border between their
  // relimiting faces (two faces, one edge or vertex between them; `border`
  // then set): the direction (+1 or -1) of the self-relimitation ribbon
  // whose start enters both skin faces; 0 for another crossing, or when no
  // start direction, or more than one, enters both.
  static int BorderCrossingDirection(const KROSupContact* pair, KROTopRibNuplet* const* nuplets, const int* skinIndex,
                                     KROFace* const* faces, KROTopRibSupport* const* skins, const KROSurParam* params,
                                     const std::vector<KROMathVector>& directions, bool& border);

  KROBlendRlm* _driver;
  std::unique_ptr<KROTopRibMacroTool> _macroTool;
  std::vector<std::unique_ptr<KRORlmRib>> _ribs;
  std::vector<KROFace*> _keptFaces;
  std::vector<int> _keptSides;  // the side kept of each anchor's skin
  // The direction each self-relimitation ribbon is read in from its
  // anchor's crossing: its own direction, or the opposite when the choice
  // was made from its end.
  std::vector<int> _anchorDirections;
  std::vector<int> _directions;
  std::vector<int> _endKinds;
  // The far ends of self-relimitation ribbons lying inside a step of a
  // relimitation ribbon no crossing cuts (the step cut there), with the
  // self-relimitation ribbon's index.
  std::vector<std::pair<KROVertex*, size_t>> _insideEnds;
  std::unique_ptr<KROListPtrKROVertex> _verticesToRemove;
};

#endif
