#ifndef KRORlmNuplet_h
#define KRORlmNuplet_h
// The nuplets of a relimitation ribbon: intersection nuplets between a face
// of the skin to relimit (the support the relimitation macro tool names,
// 1 or 2) and a relimiting face (the other support). The base keeps per end
// (-1 the start, +1 the end) the candidate supports beyond the relimiting
// face's border with a direction and a contact pair each, and the contact
// pair from which to extrapolate, and evaluates the sharpness of the two
// faces at an end of the track. The entry nuplet is always complete; the
// exit nuplet decides per end whether the relimitation is complete and,
// when it is not, extrapolates the relimiting face across its border by an
// edge ribbon chosen by a strategy that advances on each attempt.
//
// Errors are the operators' numbered internal errors: 0x20002 a skin or
// relimiting support that is no face, an entry nuplet asked to complete, an
// edge ribbon given without a direction and an orientation of +1 or -1,
// partial edge-ribbon data; 0x20007 every call of GetExtrapolationEdge;
// 0x20013 an end other than +1 or -1, a copy from a nuplet that is no exit
// nuplet, a strategy advanced past 3. A contact cell that is an edge
// without a vertex raises KROTopOpIntError 23.
#include <cstdint>
#include <memory>

#include "KROBrepOpsExport.h"
#include "KROIntRibNuplet.h"
#include "KROMathDirection.h"
#include "KRORawColl.h"
#include "KROTopRibPool.h"

class KROCell;
class KRORlmRib;
class KROSupContact;
class KROTopRibSupCand;
class KROTopRibSupport;
class KROVertex;

class KRO_BREPOPS_EXPORT KRORlmNuplet : public KROIntRibNuplet {
 public:
  KRORlmNuplet() = default;
  KRORlmNuplet(const KRORlmNuplet&) = delete;
  KRORlmNuplet& operator=(const KRORlmNuplet&) = delete;
  ~KRORlmNuplet() override;

  // 1 the entry nuplet, 2 the exit nuplet.
  virtual int GetRlmType() const = 0;
  virtual bool IsComplete(int end) = 0;
  // Completes the end: the edge ribbon extrapolating the relimiting face
  // there (when allowed), its direction and orientation, and whether the
  // extrapolation vertex reached the other end.
  virtual void Complete(int end, bool allowEdgeRibbon, KRORlmRib*& ribbon, int& direction, int16_t& orientation,
                        bool& reached) = 0;
  virtual bool UnsetCompletion(int end);
  int GetStandardDisplay() override { return 1; }
  // Per contact of the tool in the direction: found or not (topological
  // quality); its parameters on both faces; for a nuplet not solved yet,
  // a contact where the surfaces do not cross is singular when their
  // normals lie within half a degree, and a contact on an edge of one
  // support is reported onto the other support (ReportOnNextByEdge); the
  // outcome is the mathematical quality. Always true.
  bool ComputeInitAndExitData(int direction) override;
  // Moves the contact of support k (1 or 2) lying on an edge of its face
  // onto the other support's surface: the edge's curve (the link edge, or
  // the edges at the link vertex on both faces) reported onto that surface
  // nearest the vertex, within the faces' box widened by the extrapolation
  // ratio. True when one edge gives an isolated point; the two parameters
  // are written to the tool's contact `index`.
  bool ReportOnNextByEdge(int k, const KROSupContact* contacts, int32_t index);

  // The skin the macro tool relimits (1 or 2; 0 when the tool's macro tool
  // is no relimitation macro tool; error 23 without tool) and the
  // relimiting support (3 minus it).
  int GetSkinIndex() const;
  int GetRlmIndex() const { return 3 - GetSkinIndex(); }
  KROFace* GetSkinFace() const;
  KROFace* GetRlmFace() const;

  void SetInitialSuppCellForRlm(KROCell* cell) { _initialCell = cell; }
  KROCell* GetInitialSuppCellForRlm() const { return _initialCell; }

  // The end's contact pair (two contacts, new[]), taken over; the former
  // pair goes unless it is the same.
  void SetContactForExtrapolation(int end, KROSupContact* pair);
  // The end's pair, or with copy a new pair of copies (the caller's, new[]).
  KROSupContact* GetContactForExtrapolation(int end, bool copy) const;
  // The three are taken over; former candidates other than the new go.
  // The contacts are pairs (new[]) the nuplet deletes with the collection.
  void SetExtrapolationCandidates(int end, KROTopRibSupCand* candidates, KRORawCollint* directions,
                                  KRORawCollPV* contacts);
  // The end's three; with create, empty ones are made when there are no
  // candidates (the outputs asked for included).
  KROTopRibSupCand* GetExtrapolationCandidates(int end, KRORawCollint** directions = nullptr,
                                               KRORawCollPV** contacts = nullptr, bool create = false);
  // The end's candidates, directions, contact pair and contacts go.
  void DestroyExtrapolData(int end);

  // At each end where the skin support's contact lies on a link vertex
  // other than its end vertex (type 16) and the kernel accepts the merge,
  // the end vertex is merged into that vertex, which becomes the end
  // vertex. Nothing without skin.
  void MergeEndVertexWithLinkCell();

  // The sharpness of the two support faces at an end of support 1's track
  // (kind, sign): (2, 0) the oriented normals agree within half a degree,
  // (1, 1) or (1, -1) by the sense in which the second turns from the
  // first about the track's tangent, (0, 0) undecided or not evaluable.
  void EvalSharpness(int end, int16_t sharpness[2]) const;

 protected:
  static int Slot(int end);
  static void DeleteContacts(KRORawCollPV* contacts);

 private:
  KROTopRibSupCand* _candidates[2] = {nullptr, nullptr};
  KRORawCollint* _directions[2] = {nullptr, nullptr};
  KRORawCollPV* _contacts[2] = {nullptr, nullptr};
  KROSupContact* _extrapolationContacts[2] = {nullptr, nullptr};
  KROCell* _initialCell = nullptr;
};

// The entry nuplet of a relimitation: complete at both ends.
class KRO_BREPOPS_EXPORT KRORlmInNuplet : public KRORlmNuplet {
  KRO_DECLARE_CLASS_POOL(KRORlmInNuplet)
 public:
  KRORlmInNuplet() = default;
  int GetRlmType() const override { return 1; }
  bool IsComplete(int) override { return true; }
  // Raises 0x20002: an entry nuplet is never completed.
  void Complete(int end, bool allowEdgeRibbon, KRORlmRib*& ribbon, int& direction, int16_t& orientation,
                bool& reached) override;
  void SetInitialNuplet(KROTopRibNuplet* nuplet) { _initial = nuplet; }
  KROTopRibNuplet* GetInitialNuplet() const { return _initial; }

 private:
  KROTopRibNuplet* _initial = nullptr;
};

// The exit nuplet of a relimitation. Per end: the relimitation state (2 to
// be decided, 0 complete, anything else not complete), the edge ribbon that
// runs along the relimiting face's border beyond the end (owned with its
// macro tool) with its direction and orientation, the border cell where
// the extrapolation starts, the tangents of the candidates, the supports to
// switch to, the vertex the candidates were built for and the strategy (0,
// then 1, 2, 3 on successive attempts).
class KRO_BREPOPS_EXPORT KRORlmOutNuplet : public KRORlmNuplet {
  KRO_DECLARE_CLASS_POOL(KRORlmOutNuplet)
 public:
  KRORlmOutNuplet() = default;
  ~KRORlmOutNuplet() override;

  int GetRlmType() const override { return 2; }
  // The state decides (0 complete); with state 2 an end whose edge
  // extrapolation is done and that is not confused on the complementary
  // loop is complete; otherwise the end's link cell decides: off the
  // relimiting face's (complementary) loop, complete without a next
  // extrapolation vertex; on it, complete without a cell at the other
  // end, else by where that cell lies along the loop (ahead with a vertex
  // between: incomplete when the tool extrapolates edges, else complete
  // unless the relimiting support's candidates cover the vertex). A
  // complete end without contact cell records its link cell (or, when the
  // vertex is the link, the edge before it).
  bool IsComplete(int end) override;
  // The end's edge ribbon when it has one. Otherwise the next extrapolation
  // vertex, recorded as the end's contact cell: `reached` when it is the
  // relimiting support's end vertex or link at the other end; else the
  // relimitation supports round it are made (once per vertex) as the
  // end's candidates, with their directions and tangents, the supports
  // offered aside kept for a switch; without those, and when allowed, the
  // next extrapolation edge ribbon is made and kept for the end.
  void Complete(int end, bool allowEdgeRibbon, KRORlmRib*& ribbon, int& direction, int16_t& orientation,
                bool& reached) override;
  // Whether the relimiting face at the end's extrapolation vertex (along
  // its border there) runs into one of the end's candidates.
  bool IsIntersecting(int end);
  // The next edge ribbon from the end's candidates: each candidate is tried
  // with the strategies 1, 2 and 3 in turn before the next one. Null (0, 2)
  // when none is left.
  void GetNextExtrapolationEdgeRibbon(int end, KRORlmRib*& ribbon, int& direction, int16_t& orientation);
  // A complete end of an exit nuplet whose edge ribbon can go loses its
  // completion data and returns to state 2.
  bool UnsetCompletion(int end) override;
  // The intersection nuplet's copy, then the other exit nuplet's states.
  void DuplicateContents(KROTopRibNuplet* other) override;

  void SetRelimState(int end, int state);
  int GetRelimState(int end) const;

  // The ribbon (taken over with its macro tool), its direction and
  // orientation (+1 or -1 with a ribbon). Without a contact cell recorded
  // for the end, the link cell of the ribbon's relimiting support at its
  // end nuplet towards -direction becomes it.
  void SetExtrapolationEdgeRibbon(int end, KRORlmRib* ribbon, int direction, int16_t orientation);
  KRORlmRib* GetExtrapolationEdgeRibbon(int end, int& direction, int16_t& orientation) const;
  // An edge not bounding the relimiting face is replaced by the one of its
  // vertices that does (nothing stored when both or neither do).
  void SetExtrapolationContactCell(int end, KROCell* cell, bool flag);
  KROCell* GetExtrapolationContactCell(int end, bool* flag = nullptr) const;

  // Taken over (new[]); the former array goes.
  void SetExtrapolationTangents(int end, KROMathDirection* tangents);
  KROMathDirection* GetExtrapolationTangents(int end) const { return _tangents[Slot(end)]; }
  void SetPrevExtrVertex(int end, KROVertex* vertex) { _previousVertex[Slot(end)] = vertex; }
  KROVertex* GetPrevExtrVertex(int end) const { return _previousVertex[Slot(end)]; }
  void SetExtrapolationStrategy(int end, int strategy) { _strategy[Slot(end)] = strategy; }
  int GetExtrapolationStrategy(int end) const { return _strategy[Slot(end)]; }
  void ResetExtrapolationStrategy(int end) { _strategy[Slot(end)] = 0; }
  // 0 -> 1 -> 2 -> 3; past 3 raises 0x20013.
  void IncreaseExtrapolationStrategy(int end);
  // Taken over; the former supports go.
  void SetSupportForSwitch(int end, KROTopRibSupCand* supports);
  // With take the caller owns them and the field is cleared.
  KROTopRibSupCand* GetSupportForSwitch(int end, bool take);
  // Raises 0x20007 on every call.
  KROCell* GetExtrapolationEdge(int end);

  // With flag 2, or once the edge extrapolation at the end is done: support
  // 1 of the edge ribbon's last nuplet (index 1), or its support 2 (index 2)
  // when support 1 is the relimiting support; with flag 1 a new copy (the
  // caller's). Otherwise null, index 0.
  virtual KROTopRibSupport* GetNextRelimSupport(int end, int flags, int& index);
  // The end has an edge ribbon whose last nuplet (in its direction) ends
  // support 1's track at this nuplet's end vertex there.
  virtual bool QueryEdgeExtrapolationDone(int end);
  KROTopRibNuplet* GetLastExtrapolationEdgeNuplet(int end, int32_t* index = nullptr) const;
  // The edge ribbon's tracks are split on its end nuplet in its direction
  // and the nuplets beyond it removed.
  void DisconnectExtrapolationEdgeRibbon(int end);
  // With onlyIfNotDone and the extrapolation done, the ribbon stays (false);
  // otherwise it goes with its macro tool (true).
  bool RemoveExtrapolationEdgeRibbon(int end, bool onlyIfNotDone);
  // The extrapolation vertex of the end with the relimiting face's border
  // edges before and after it, and the location of the other end's cell
  // against it: the end's contact cell when it is a vertex recorded with
  // its flag, else the relimitation utility's next stop from the cell
  // towards the other end's cell (recorded first from the relimiting
  // contact's link there when missing).
  KROVertex* GetExtrapolationVertex(int end, KROCell*& before, KROCell*& after, KROCell* cell, int* location);
  KROVertex* GetExtrapolationVertex(int end, KROCell* cell, int& location);
  // On the link of the relimiting support's complementary face, else on the
  // border of its cell.
  bool IsCellOnRlmComplLoop(KROCell* cell) const;
  // The relimiting support's track runs along the body (solution bits 4 or
  // 8) on a cell of the complementary loop.
  bool IsConfusedOnComplLoop() const;

 private:
  void DeleteEdgeRibbon(int slot);

  KROMathDirection* _tangents[2] = {nullptr, nullptr};
  KROTopRibSupCand* _switch[2] = {nullptr, nullptr};
  KROVertex* _previousVertex[2] = {nullptr, nullptr};
  KRORlmRib* _edgeRibbon[2] = {nullptr, nullptr};
  int _edgeDirection[2] = {0, 0};
  int16_t _edgeOrientation[2] = {2, 2};
  KROCell* _contactCell[2] = {nullptr, nullptr};
  bool _contactFlag[2] = {false, false};
  int _state[2] = {2, 2};
  int _strategy[2] = {0, 0};
};

#endif
