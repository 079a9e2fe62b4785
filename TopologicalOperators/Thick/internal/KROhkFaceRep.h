#ifndef KROhkFaceRep_h
#define KROhkFaceRep_h
// Face reps: one face of a thickness result before the result body
// exists, a region of one offset surface bounded by loop reps (the first
// one the outer loop), or an untouched input face taken over unchanged.
// A face rep carries what the 3D rebuild reads: the initial faces it
// descends from, the side of the result's matter, a trust level (4 keeps
// the topology of its single initial face or is an untouched face, 3 the
// face-side guesses agree, 2 no guess, 1 guesses opposite or conflicting,
// 0 never touched again) and whether it keeps the topology of its single
// ancestor face. Its face, once set, carries the "FRep" chain's attribute.
//
// The face rep owns its loop, initial-face and simplifiable-face arrays,
// never the loop reps, faces or surfaces.
#include <cstdint>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROCrvParam.h"
#include "KROMathBox.h"
#include "KROSurLimits.h"
#include "KROhkCellRep.h"
#include "KROhkGEdge.h"

class KROBody;
class KROCellHashTable;
class KRODynMassProperties3DPLX;
class KROFace;
class KROMathPoint;
class KROPCurve;
class KROPLXJournalInfo;
class KROPLXJournalList;
class KROSurParam;
class KROSurface;
class KROhkEdgeRep;
class KROhkLoopRep;
class KROhkRebuild2D;
class KROhkShellRep;
class KROhkSurfRep;

// The state of a walk over the bounding edge reps of a face rep (through
// NextEdgeRep): its loop reps' p-curve reps, or its face's edges.
class KRO_BREPOPS_EXPORT KROhkFRepEdgeIter {
 public:
  KROhkFRepEdgeIter() = default;
  KROhkFRepEdgeIter(const KROhkFRepEdgeIter&) = delete;
  KROhkFRepEdgeIter& operator=(const KROhkFRepEdgeIter&) = delete;

 private:
  friend class KROhkFaceRep;
  int32_t _loop = 0;
  int32_t _cell = 0;
  KROhkPCurveRep* _previous = nullptr;
  KROhkPCIter _stack;
};

class KRO_BREPOPS_EXPORT KROhkFaceRep : public KROhkCellRep {
 public:
  // A face rep of the run's "FRep" chain on the surface, with the volume
  // side relative to itself; trust level 3, iso-topology not computed.
  KROhkFaceRep(KROhkContext* context, KROSurface* surface, int16_t vSide);
  KROhkFaceRep(const KROhkFaceRep&) = delete;
  KROhkFaceRep& operator=(const KROhkFaceRep&) = delete;
  // Leaves its shell reps (unless they go as a whole), its simplifiable
  // partners, its face (a face the run made goes
  // from the factory), its surface rep (unless the surface reps go as a
  // whole) and its loops.
  ~KROhkFaceRep() override;
  static KROhkFaceRep* Cast(KROhkAlgoElt* element);
  // The face rep the face's attribute names, null when none.
  static KROhkFaceRep* Find(KROhkContext* context, const KROFace* face);
  void Dump(KROPLXOutput& output, int level, int flags) const override;

  int16_t GetDimension() const override { return 2; }
  int32_t GetStatus() const override { return 0; }
  // The edges of the face's loops, else the p-curve reps of the loop reps.
  int32_t GetNbBoundingCells() const override;
  // The next edge rep (NextEdgeRep): orientation the face rep's side on
  // it, flag 1 on the first edge rep of each loop.
  KROhkCellRep* NextBoundingCell(KROhkCellRepIter*& iter, int16_t* orientation = nullptr,
                                 int16_t* flag = nullptr) const override;
  // The volume reps of its shell reps: the left one's (orientation 1),
  // then the right one's (-1), one with orientation 0 when they are the
  // same.
  int32_t GetNbIncidentCells() const override;
  KROhkCellRep* NextIncidentCell(KROhkCellRepIter*& iter, int16_t* orientation = nullptr,
                                 int16_t* flag = nullptr) const override;

  // Shell reps: the left one on side 1, the right one on side -1 (none on
  // another side). Setting one on side 1 or -1 answers, with `detach`, what
  // a former other shell rep there answered when it dropped the face rep
  // (its position counted from 1); any other side does nothing.
  KROhkShellRep* GetShellRep(int side) const;
  int16_t SetShellRep(KROhkShellRep* shellRep, int side, int16_t detach);
  // 1 when one of its shell reps goes into the result.
  int16_t IsInResult() const;

  // Loops.
  // Appends the loop (the first one is the outer loop), puts the face rep
  // on the side of each of its p-curve reps the loop walks (left forwards,
  // right backwards) and, when the loop's orientation is not known, takes
  // it from the first p-curve rep that has the face rep on one side only.
  void AddLoop(KROhkLoopRep* loop);
  int32_t GetNbLoops() const { return static_cast<int32_t>(_loops.size()); }
  KROhkLoopRep* GetLoop(int32_t index) const;
  // 1 the outer loop, -1 another of its loops, 10 not one of its loops.
  int16_t LoopRank(const KROhkLoopRep* loop) const;
  // Every loop forgets the face rep (as do the sides of their p-curve
  // reps); no loop is left.
  void ClearLoops();
  // The p-curve reps of the loop reps, else the edges of the face.
  int32_t GetNbEdges() const;
  // The face rep's side along the loop: from the first p-curve rep that
  // has it on one side only, turned with the walk.
  int16_t GetLoopMatterSide(KROhkLoopRep* loop) const;
  // Where several closed loops pass through one meeting point of the 2D
  // rebuild's connectors, sews them into one loop (the outer one, else the
  // one starting there, absorbing the others at that point), so that no
  // two loops of the face rep meet. `flatten` puts the absorbed loops'
  // components in place of each absorbed loop.
  void MinimizeNumberOfLoopsInNonManifoldSituations(int16_t flatten, const KROhkRebuild2D* rebuild);

  // Initial faces.
  void AddInitialFace(KROFace* face);
  int32_t GetNbInitialFaces() const { return _nbInitialFaces; }
  KROFace* GetInitialFace(int32_t index) const;
  // The initial face while there is exactly one.
  KROFace* GetSingleAncestorFace() const { return _singleAncestorFace; }

  // The bounding edge reps, one per call (1 while one is given, 0 at the
  // end, where the state goes and the pointer is reset): over the loop
  // reps' p-curve reps, or over the face's edges when there is no loop
  // rep. `side` the face rep's side on the edge rep (0 both, 2 neither),
  // `newLoop` 1 on the first of each loop.
  int16_t NextEdgeRep(KROhkFRepEdgeIter*& state, KROhkEdgeRep*& edgeRep, KROPCurve** pcurve = nullptr,
                      KROhkPCurveRep** pcRep = nullptr, int16_t* side = nullptr, int16_t* newLoop = nullptr,
                      KROCrvParam* start = nullptr, KROCrvParam* end = nullptr) const;

  // The face's UV limits, else those of the outer loop's p-curve reps.
  const KROSurLimits& GetUVLimits();
  // The face's box, else the surface's on the UV limits.
  const KROMathBox& GetBox();

  // The volume side relative to the face rep, and relative to its surface.
  int16_t GetVSideVsFRep() const { return _vSideVsFRep; }
  void SetVSideVsFRep(int16_t side) { _vSideVsFRep = side; }
  int16_t GetVSideVsSurf() const;
  void SetVSideVsSurf(int16_t side);

  // Iso-topology and matter orientation.
  int16_t IsIsoTopological() const;
  void ComputeIsoTopological();
  int16_t GetInitMatterRelativeOri() const { return _initMatterRelativeOri; }
  void SetInitMatterRelativeOri(int16_t value) { _initMatterRelativeOri = value; }
  void ComputeInitMatterRelativeOri();
  int16_t GetTrustLevel() const { return _trustLevel; }
  void SetTrustLevel(int16_t level) { _trustLevel = level; }

  // Finds the face reps of the run lying on one another with the same
  // loops (identical surfaces, else sixteen samples each way within the
  // run's tolerance), groups them and keeps at most one of each group: the
  // one of a single initial face, else of a known matter side, else the
  // most trusted; none when trusted members put the matter on both sides.
  // Coincident face reps on both sides of their edges are complementary
  // and stay. The others are deleted, their edge reps no longer
  // iso-topological. Answers the number of confused pairs.
  static int32_t EliminateConfusedFaces(KROhkContext* context);

  // Simplifiable faces: face reps to merge with this one.
  void AddSimplifiableFace(KROhkFaceRep* faceRep);
  void RemoveSimplifiableFace(KROhkFaceRep* faceRep);
  int32_t GetNbSimplifiableFaces() const { return static_cast<int32_t>(_simplifiableFaces.size()); }
  KROhkFaceRep* GetSimplifiableFace(int32_t index) const;
  // While the face rep has a face: its face and the face of each
  // simplifiable partner that goes into the result with a face, into the
  // table (each once), the link removed on both sides and the partner's
  // own partners collected the same way.
  void CollectSimplifiableFaces(KROCellHashTable& cells);
  // Merges the faces of the result body that face reps of the run trusted
  // above level 1 marked as simplifiable together (one merge operation per
  // such face rep and its partners), each merge reported in the journal
  // when one is given (the faces it merges reported before). Answers 1.
  static int16_t SimplifyFaces(KROhkContext* context, KROBody* resultBody, KROPLXJournalList* journal = nullptr);

  // The journal's report of its face (for a face that is not its single
  // ancestor face): from its initial faces to the face, type 21 without
  // initial face, 23 when the last one's offset value is 0, else
  // `offsetType` with a copy of `info` (may be null). The initial faces of
  // offset 0 (every one when `offsetType` is 23) get the integer 1 under
  // `markerKey` (0: none) unless they have it. An untouched face among
  // several initial faces logs special case 25; a null one is an internal
  // error.
  void ReportInJournal(KROPLXJournalList* journal, int16_t offsetType, const KROPLXJournalInfo* info,
                       int32_t markerKey);

  // Result body: the face (its orientation relative to its surface
  // answered, 0 for the same face again). The former face leaves the face
  // rep, and goes from the factory when the run made it.
  int16_t SetFace(KROFace* face);
  KROFace* GetFace() const { return _face; }
  // The face rep's face in the result body: its face when it has one,
  // else a new face on its surface (orientation 1) bounded by its loop
  // reps' loops, the outer one first.
  KROFace* Instanciation(KROBody* resultBody);
  KROSurface* GetSurface() const { return _surface; }
  int16_t GetOrientation() const { return _orientation; }
  KROhkSurfRep* GetSurfRep() const;

  // Point and vertex queries.
  // A UV point against the face rep: 1 inside, 0 on its boundary (the
  // p-curve rep and parameter there when asked; not for a face without
  // loop reps), -1 outside.
  int16_t PointIsInside(const KROSurParam& uv, KROhkPCurveRep** pcRep = nullptr, KROCrvParam* param = nullptr);
  // A UV point inside the face rep: from grids of 2x2 to 29x29 points over
  // its UV limits, then (when the pilot's "SearchInsidePtInFRepWithNewAlgo"
  // is on) halfway along semi-lines from its boundary into it; none is an
  // internal error.
  void GiveInsidePoint(KROSurParam& uv);
  // Integrates over the face rep (over its face when it has no loop rep).
  void CalculateMassProperties(KRODynMassProperties3DPLX& properties, double* volume, double* area,
                               KROMathPoint* firstMoments, double* secondMoments);
  // The one vertex rep every end of its bounding edge reps descends from
  // (itself counting for a rep without ancestors), null when not one.
  KROhkVertexRep* GetCommonAncestorVRep() const;
  // 1 when every end of its bounding edge reps descends from the rep.
  int16_t AllEdgesDescendFrom(KROhkVertexRep* vertexRep) const;
  // On a skin, the common ancestor when it has a skin-border vertex rep.
  KROhkVertexRep* GetCommonSkinBorderVRep() const;
  // On a skin: whether the face reps beside its bounding edge reps meet
  // the input faces of both border edges of the rep's skin-border vertex
  // rep, on different edge reps.
  int16_t IsAroundSkinBorderVRep(KROhkVertexRep* vertexRep) const;
  // Whether the bounding edge reps of the face reps, less those two of
  // them share, make one chain.
  static int16_t IsSingleClosedBoundary(KROhkFaceRep* const* faceReps, int32_t count);

 private:
  int16_t SideOn(KROhkPCurveRep* pcRep) const;
  bool IsInitialFace(const KROFace* face) const;

  KROFace* _face = nullptr;
  KROSurface* _surface;
  int16_t _orientation = 1;
  bool _uvValid = false;
  KROSurLimits _uvLimits;
  bool _boxValid = false;
  KROMathBox _box;
  KROFace* _singleAncestorFace = nullptr;
  std::vector<KROFace*> _initialFaces;
  int32_t _nbInitialFaces = 0;
  std::vector<KROhkFaceRep*> _simplifiableFaces;
  int16_t _initMatterRelativeOri = 0;
  int16_t _vSideVsFRep;
  int16_t _trustLevel = 3;
  int16_t _isIsoTopological = -1;
  std::vector<KROhkLoopRep*> _loops;
  KROhkShellRep* _leftShellRep = nullptr;
  KROhkShellRep* _rightShellRep = nullptr;
};

#endif
