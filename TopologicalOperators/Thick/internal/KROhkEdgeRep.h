#ifndef KROhkEdgeRep_h
#define KROhkEdgeRep_h
// Edge reps: the edges of the offset result while they are computed, a piece
// of an edge curve between two vertex reps with one p-curve rep on each
// offset surface that carries it. KROhkBasicEdgeRep is the base of every
// edge-like rep, KROhkEdgeRep the edge rep of the result.
//
// What reads face reps (incident cells, dangling marks by face, the
// instantiation into the result body) raises KROTopOpIntError 14
// "TopOpIntNotImplemented" until the rebuild is built.
#include <cstdint>

#include "KROBrepOpsExport.h"
#include "KROMathBox.h"
#include "KROhkCellRep.h"

class KROBody;
class KROEdge;
class KROEdgeCurve;
class KROPCurve;
class KROPointOnEdgeCurve;
class KROSurface;
class KROFace;
class KROLoop;
class KROhkAccuPt;
class KROhkEdgeRepBreak;
class KROhkEdgCrvRep;
class KROhkInitEdgeRep;
class KROhkPCurveRep;
class KROhkSurfRep;
class KROhkVertexRep;

class KRO_BREPOPS_EXPORT KROhkBasicEdgeRep : public KROhkCellRep {
 public:
  enum Status { Dead = -1, Final = 0, Initial = 1, Dangling = 2, Unknown = -2 };
  // Status Unknown, the given ends (none when null; the same non-null rep
  // at both ends is an internal error), then SetCurEdge with the edge.
  KROhkBasicEdgeRep(KROhkContext* context, KROhkChainMaster* chain, KROhkVertexRep* const* endVReps,
                    KROEdge* edge);
  KROhkBasicEdgeRep(const KROhkBasicEdgeRep&) = delete;
  KROhkBasicEdgeRep& operator=(const KROhkBasicEdgeRep&) = delete;
  // Clean.
  ~KROhkBasicEdgeRep() override;

  void Dump(KROPLXOutput& output, int level, int flags) const override;
  int16_t GetDimension() const override { return 1; }
  int32_t GetStatus() const override { return _status; }
  void SetStatus(int32_t status) { _status = status; }
  // 2, or 1 when both ends are one rep; fewer than two ends is an internal
  // error.
  int32_t GetNbBoundingCells() const override;
  // The ends, orientation 1 for the start and -1 for the end, 0 for both
  // of a closed rep; the flag is 0.
  KROhkCellRep* NextBoundingCell(KROhkCellRepIter*& iter, int16_t* orientation = nullptr,
                                 int16_t* flag = nullptr) const override;
  // None (orientation 2) unless a kind of edge rep bounds face reps.
  int32_t GetNbIncidentCells() const override { return 0; }
  KROhkCellRep* NextIncidentCell(KROhkCellRepIter*& iter, int16_t* orientation = nullptr,
                                 int16_t* flag = nullptr) const override;

  // The start (0) or end (1) vertex rep; another index is an internal
  // error.
  KROhkVertexRep* GetEndVRep(int end) const;
  // Replaces the start (0) or end (1) vertex rep; another index is an
  // internal error. (The ends of an initial edge rep are the reps of its
  // edge's vertices, given by the vertex homotopy stage.)
  void SetEndVRep(int end, KROhkVertexRep* rep);
  KROEdge* GetCurEdge() const { return _curEdge; }
  // Records the rep on the edge under its chain's key (and locks the edge
  // for the run), leaving the former edge; the same edge changes nothing.
  // An attribute the modeler refuses is an internal error.
  void SetCurEdge(KROEdge* edge);
  // Takes the record off the current edge (when it is still a live object
  // carrying this rep) and forgets the edge.
  void Clean();

 protected:
  void SetEndVRepField(int end, KROhkVertexRep* rep) { _endVRep[end] = rep; }

 private:
  KROEdge* _curEdge = nullptr;
  KROhkVertexRep* _endVRep[2] = {nullptr, nullptr};
  int32_t _status = Unknown;
};

class KRO_BREPOPS_EXPORT KROhkEdgeRep : public KROhkBasicEdgeRep {
 public:
  // An edge rep of the run's "ERep" chain between the two vertex reps (the
  // same non-null rep at both ends is an internal error), on the edge
  // curve (its edge-curve rep found or made; the rep joins its ring), with
  // the points on edge curve at its ends (locked for the run), standing
  // for the edge when given. The edge curve's largest gap is checked
  // against the edge's own curve and the run's resolution, and reported on
  // the error output when too large (the rep stays).
  KROhkEdgeRep(KROhkContext* context, KROhkVertexRep* const* endVReps, KROEdgeCurve* edgeCurve,
               KROPointOnEdgeCurve* const* endPoecs, int16_t oriECrvVsERep, KROhkInitEdgeRep* initERep,
               int16_t oriVsInitERep, KROEdge* edge);
  // Leaves the ring of its edge curve and deletes its p-curve reps (unless
  // their chains go as a whole).
  ~KROhkEdgeRep() override;

  static KROhkEdgeRep* Find(KROhkContext* context, KROEdge* edge);
  static KROhkEdgeRep* Cast(KROhkAlgoElt* element);
  // The process-wide switch of the journal reports' traces (0 at load; the
  // run context sets it from "KROThicknessJournalTracesOn"). The journal
  // reports come with the rebuild.
  static void SetJournalTraces(int16_t on);
  static int16_t GetJournalTraces();
  // From the newest: the first rep (final only when asked) on the edge, as
  // its input edge (fromInputEdge) or current edge; with the input edge
  // and two vertex reps, each of the two must be an initial ancestor of
  // one of the rep's ends.
  static KROhkEdgeRep* FindByEdge(KROEdge* edge, KROhkContext* context, int16_t fromInputEdge,
                                  KROhkVertexRep* const* endVReps, int16_t finalOnly);
  // The newest rep between the two vertex reps (orientation 1 in that
  // order, -1 swapped), on the edge curve and of the initial edge rep when
  // given; null and 0 when none or an end is null.
  static KROhkEdgeRep* AlreadyExists(KROhkContext* context, KROhkVertexRep* start, KROhkVertexRep* end,
                                     KROEdgeCurve* edgeCurve, KROhkInitEdgeRep* initERep, int16_t& orientation);
  static void ReplaceEndVRep(KROhkContext* context, KROhkVertexRep* oldRep, KROhkVertexRep* newRep);
  // Needs the face reps: raises KROTopOpIntError 14.
  static void MarkDanglingEReps(KROhkContext* context);
  // From every final vertex rep with exactly one final edge rep, that
  // rep turns Dangling and the walk goes on at its other end.
  static void DeactivateDanglingEdgesBeforeDisconnect(KROhkContext* context);
  // Filter of the vertex reps' edge-rep walk: the rep is final.
  static int IsFinalFilter(KROhkEdgeRep* edgeRep, void* data);

  void SetECrv(KROEdgeCurve* edgeCurve);
  void SetECrvRep(KROhkEdgCrvRep* edgeCurveRep);
  void SetEndPOEC(int index, KROPointOnEdgeCurve* point);
  // The break that cuts the rep, or that made it (null when none).
  void SetBreak(KROhkEdgeRepBreak* edgeRepBreak) { _break = edgeRepBreak; }
  KROhkEdgeRepBreak* GetBreak() const { return _break; }
  KROPointOnEdgeCurve* GetEndPOEC(int index) const;
  // The initial edge rep of the input edge (null for null); an edge
  // without one is an internal error.
  void SetInitERep(KROEdge* inputEdge);
  KROhkInitEdgeRep* GetInitERep() const { return _initERep; }
  int16_t GetOriVsInitERep() const { return _oriVsInitERep; }
  // Stores the flag; once face reps exist, they would recompute theirs
  // (not built: KROTopOpIntError 14).
  void SetIsoTopological(int16_t flag);
  int16_t GetIsoTopological() const { return _isoTopological; }
  // A p-curve of the rep on an offset surface: a new p-curve rep, or the
  // guesses merged into the rep's p-curve rep on the same p-curve (special
  // case 10); recorded on the surface rep (unless its initial faces are
  // untouched on both sides) and its end accumulation points given the
  // rep's end vertex reps. A closure number below 0 is computed.
  KROhkPCurveRep* AppendPCurve(KROPCurve* pcurve, int16_t orientation, int16_t faceSideGuess, int16_t volSideGuess,
                               KROhkSurfRep* surfRep, KROhkAccuPt* const* endAccuPts, KROFace* initFace,
                               int16_t initFaceSide, KROLoop* initLoop, int16_t closureNumber = -1,
                               int16_t closureIso = 0, int16_t closurePos = 0);
  // Makes the p-curve rep the first of the rep's list (leaving its former
  // rep) with the orientation, and locks its p-curve.
  void AttachPCRep(KROhkPCurveRep* pcRep, int16_t orientation);
  // Unlinks the p-curve rep from the list (internal error when absent).
  void UnlinkPCRep(KROhkPCurveRep* pcRep);
  KROhkPCurveRep* GetFirstPCRep() const { return _firstPCRep; }
  KROEdgeCurve* GetEdgeCurve() const;
  KROhkEdgCrvRep* GetECrvRep() const { return _eCrvRep; }
  int16_t GetOriECrvVsERep() const { return _oriECrvVsERep; }
  // Ring of the reps on one edge-curve rep.
  KROhkEdgeRep* GetNextInRing() const { return _next; }
  KROhkEdgeRep* GetPrevInRing() const { return _prev; }
  int16_t IsFinal() const;
  int32_t GetNbPCReps() const;
  KROEdge* GetInitEdge() const;
  // The face-side guesses against the rep of its p-curve reps on the
  // surface: the first known one, 0 when two known ones differ, 2 when
  // none is known. Two-sided: two known ones differ or the guess is 0.
  int16_t GetFaceSideGuess(const KROSurface* surface) const;
  // Between the surfaces of two p-curve reps: at each end, the first thick
  // point of its vertex rep on which they are consecutive with a known
  // pair sharpness; 1 when an end is sharp, else -1 when an end is smooth,
  // else 0 (also without both ends or surfaces).
  int16_t GetSharpness(const KROhkPCurveRep* first, const KROhkPCurveRep* second) const;
  int16_t IsTwoSidedOn(const KROSurface* surface) const;
  // The 3D box of the current edge, else of the edge curve between the
  // parameters of its end points; computed once.
  const KROMathBox& GetBoundingBox();
  // Depth 1 and more: each end's point on edge curve lies within
  // HomTptMaxDiam x resolution of its vertex rep's barycentre on every
  // curve of the edge curve; each hole is reported on the error output,
  // and any raises the internal error.
  void CheckValid(int depth);
  // The result edge, made when needed.
  KROEdge* Instanciation(KROBody* resultBody);

  void Dump(KROPLXOutput& output, int level, int flags) const override;

 private:
  void LeaveRing();
  void JoinRing(KROhkEdgCrvRep* edgeCurveRep);
  void CheckGap(KROEdge* edge) const;

  KROhkInitEdgeRep* _initERep = nullptr;
  int16_t _oriVsInitERep = 1;
  int16_t _isoTopological = 0;
  KROPointOnEdgeCurve* _endPOEC[2] = {nullptr, nullptr};
  int16_t _oriECrvVsERep = 1;
  KROhkEdgCrvRep* _eCrvRep = nullptr;
  KROhkEdgeRep* _prev;
  KROhkEdgeRep* _next;
  KROhkPCurveRep* _firstPCRep = nullptr;
  KROhkEdgeRepBreak* _break = nullptr;
  bool _boxValid = false;
  KROMathBox _box;
};

#endif
