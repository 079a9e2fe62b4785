#ifndef KROhkSurfRep_h
#define KROhkSurfRep_h
// The surface rep of a thickness run: one offset value of one initial
// surface (its offset-surface attribute), with the offset surface once
// built ("image"), the parameter box the run needs on it and the
// accumulation points of the thick points lying on it. Recorded on its
// image under the context's surface-rep key (chain "SRep").
#include <cstdint>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROMathBox.h"
#include "KROSurLimits.h"
#include "KROhkAlgoElt.h"

class KROEdge;
class KROFace;
class KROSurface;
class KROhkAccuPt;
class KROhkEdgeRep;
class KROhkFaceRep;
class KROhkRebuild2D;
class KROhkSubset;
class KROhkPCurveRep;
class KROhkVertexRep;
class KROhkContext;
class KROhkPoint;
class KROOffSurAtt;
class KROhkDegenSurfAnomaly;

class KRO_BREPOPS_EXPORT KROhkSurfRep : public KROhkAlgoElt {
 public:
  enum Status { Unknown = -1, Degener = 0, Waiting = 1, Work = 2, Final = 3 };

  // A rep of the attribute; on the attribute's initial surface it records
  // itself there with the value 0. With a surface it becomes Final (see
  // SetSurface), without it waits. An attribute without initial surface is
  // an internal error.
  KROhkSurfRep(KROhkContext* context, KROOffSurAtt* attribute, KROSurface* image = nullptr);
  // Takes the record off its image and forgets itself in its attribute
  // (unless the attributes go as a whole); deletes its accumulation points.
  ~KROhkSurfRep() override;
  KROhkSurfRep(const KROhkSurfRep&) = delete;
  KROhkSurfRep& operator=(const KROhkSurfRep&) = delete;

  // The rep whose image is the surface, null when none.
  static KROhkSurfRep* Find(const KROhkContext* context, const KROSurface* surface);
  static KROhkSurfRep* Cast(KROhkAlgoElt* element);

  KROSurface* GetImage() const { return _image; }
  // Records the image, binds the UV box to it, records the rep on it
  // (a refused record is an internal error), locks it for the run, and
  // turns Unknown or Waiting into Final (Degener and Work stay).
  void SetSurface(KROSurface* surface);
  int GetStatus() const { return _status; }
  void SetStatus(int status) { _status = status; }
  int IsNotFinal() const { return _status != Final ? 1 : 0; }
  KROOffSurAtt* GetOffSurAtt() const { return _attribute; }
  // Called by the attribute that goes.
  void ForgetOffSurAtt() { _attribute = nullptr; }
  // 1 unless the degenerate-point code requires the image to exist.
  int16_t GetDegeneracyAllowed() const { return _degeneracyAllowed; }
  void SetDegeneracyAllowed(int16_t flag) { _degeneracyAllowed = flag; }
  // The anomaly of a degenerate rep (owned by its chain; null when none).
  KROhkDegenSurfAnomaly* GetDgnSurfAnomaly() const { return _dgnSurfAnomaly; }
  void SetDgnSurfAnomaly(KROhkDegenSurfAnomaly* anomaly) { _dgnSurfAnomaly = anomaly; }

  // The parameter box the run needs (in the initial surface's parameters,
  // which the image keeps). Widening invalidates the 3D box.
  const KROSurLimits& GetUVBox() const { return _uvBox; }
  void ExtendUVBox(const KROSurLimits& box);
  void ExtendUVBoxByParam(const KROSurParam& param);
  // The image's 3D box over the UV box, computed once (empty without
  // image or box).
  const KROMathBox& GetBox();

  // Accumulation points: owned by their chain, listed here.
  int GetNbAccuPts() const { return static_cast<int>(_accuPts.size()); }
  KROhkAccuPt* GetAccuPt(int index) const;
  // Appends the point (the gathered flag drops); the thick point (when
  // given) records it at its index; with `widen`, the UV box grows by the
  // thick point's parameter (the point's own without thick point).
  void AppendAccuPt(KROhkAccuPt* point, int widen) { AppendAccuPt(point, nullptr, 0, widen); }
  void AppendAccuPt(KROhkAccuPt* point, KROhkPoint* thickPoint, int index, int widen);
  // Unless a point of the rep holds parameter i of the thick point, a new
  // point for it. Answers the number of points.
  int AppendThkPoint(KROhkPoint* thickPoint, int index, int widen);
  // 1-based position of the (last) point holding the thick point (at
  // index + 1 when `indexPlusOne` is not 0); 0 when none.
  int FindAccuPtOfThkPoint(const KROhkPoint* thickPoint, int indexPlusOne) const;
  // Groups the accumulation points closer than the tolerance in 3D, then
  // in UV within each group: each UV group of several points becomes one
  // point at their mean; the points of one 3D group left apart in UV (both
  // sides of a seam, a pole) join one ring of twins. Nothing when no thick
  // point was added since the last gathering. Answers the number of
  // points removed.
  int GatherCoincidentThkPoints(double tolerance);
  // 0-based index, -1 when absent.
  int IndexOfAccuPt(const KROhkAccuPt* point) const;
  // The point nearest in UV (with its distance), null when none.
  KROhkAccuPt* FindNearestAccuPt(const KROSurParam& param, double* distance = nullptr) const;
  // Replaces the list (the gathering of coincident points).
  void SetAccuPts(const std::vector<KROhkAccuPt*>& points);
  // Forgets the points (they stay in their chain).
  void ResetAccuPts();
  // Each point takes its vertex rep again from its thick points.
  void UpdateAccuPtsVReps();
  void RemoveAccuPt(const KROhkAccuPt* point);
  int16_t GetGathered() const { return _gathered; }
  void SetGathered(int16_t flag) { _gathered = flag; }

  // The edge table: the edge reps laid on the rep, each with one or two
  // p-curve reps. A new edge rep gets an entry (the table grows by 100
  // entries when full); the p-curve rep's limits become the box of its
  // p-curve between the edge rep's end points, which widens the UV box. A
  // p-curve rep already in the entry changes nothing; a third one is an
  // internal error. Answers the number of entries.
  int AppendEdgeAndPCRep(KROhkEdgeRep* edgeRep, KROhkPCurveRep* pcRep);
  // Removes the edge rep's entry (nothing when absent).
  void RemoveEdge(const KROhkEdgeRep* edgeRep);
  // 1 with the entry's index when the edge rep is laid on the rep, else 0
  // with -1.
  int FindERep(const KROhkEdgeRep* edgeRep, int* index = nullptr) const;
  int GetNbEReps() const { return static_cast<int>(_eReps.size()); }
  int GetERepCapacity() const { return static_cast<int>(_eReps.capacity()); }
  // Entry i: its edge rep, the number of its p-curve reps and the first or
  // second (which = 0 or 1).
  KROhkEdgeRep* GetERep(int index) const { return _eReps.at(static_cast<size_t>(index)).edgeRep; }
  int GetNbPCRepsOfERep(int index) const { return _eReps.at(static_cast<size_t>(index)).count; }
  KROhkPCurveRep* GetPCRepOfERep(int index, int which) const {
    return _eReps.at(static_cast<size_t>(index)).pcReps[which & 1];
  }
  void ResetEReps() { std::vector<ERepEntry>().swap(_eReps); }
  // Removes from the factory each point on edge curve at an end of an
  // edge rep laid on the rep, and clears it at every end (of every entry's
  // edge rep) that holds it.
  void RemoveEndPOECs();
  // The face reps of the rep (the rebuild's): added once, removed keeping
  // the order of the others (1 when it was there).
  // Face reps of the edge reps laid on the rep that the allowed subset
  // holds (KROhkSurfRepInst.cpp): the 2D rebuild in simple mode, else in
  // general mode (its containment failure tolerated: no face rep, answer
  // 0), reusing the caller's rebuild (made on the first call, the caller's
  // to delete). The rep takes the face reps built.
  int16_t Instanciation(KROhkRebuild2D*& rebuild, KROhkSubset* allowed);
  // The surface's current limits widened to the UV box, within its
  // maximal limits.
  void SetCurrentLimits();
  // Face reps above level 0: 4 iso-topological, else 1 for guesses
  // opposite or in conflict, 3 agreeing, 2 none.
  void ComputeTrustLevels();
  // On a skin, face reps around a skin-border vertex rep are distrusted
  // (level 0) unless they meet both border faces there (level 1 raised to
  // 2).
  static void DowngradeTrustAtVertices(KROhkContext* context);
  // The two trusted face reps of this surface beside an edge rep that lets
  // them be joined become each other's simplifiable partners.
  void MarkSimplifiableFaces();
  void SetMarkOnAccuPts(int mark, int32_t value);
  // The pair of edge reps (the tested one, the one of the cycle it lies
  // along) of the last containment question of a 2D rebuild that could not
  // be answered; nulls when none.
  void SetContainmentFailure(KROhkEdgeRep* tested, KROhkEdgeRep* along) {
    _containmentFailure[0] = tested;
    _containmentFailure[1] = along;
  }
  KROhkEdgeRep* GetContainmentFailure(int which) const { return _containmentFailure[which & 1]; }
  int GetNbFaceReps() const { return static_cast<int>(_faceReps.size()); }
  KROhkFaceRep* GetFaceRep(int index) const { return _faceReps.at(static_cast<size_t>(index)); }
  void AddFaceRep(KROhkFaceRep* faceRep);
  int RemoveFaceRep(const KROhkFaceRep* faceRep);
  void ResetFaceReps() { std::vector<KROhkFaceRep*>().swap(_faceReps); }
  // Forgets the accumulation points, the edge table and the face reps.
  void FreeTables() {
    ResetAccuPts();
    ResetEReps();
    ResetFaceReps();
  }
  // The distinct vertex reps of the accumulation points, in first-met order.
  std::vector<KROhkVertexRep*> GetVReps() const;
  // Deletes every rep of the chain that is not Final and frees the tables
  // of the Final ones.
  static void DeleteNonFinal(KROhkChainMaster* chain);

  // 0 (u) for a wish of 0 when the initial surface is closed in u, else 1;
  // the direction when the initial surface is closed with tangent
  // continuity in it, else -1. A wish other than 0 or 1 is an internal
  // error.
  int GetClosedDirection(int wish) const;
  // Where an end (0 start, 1 end) of the edge rep of entry `entry` lies
  // against the seam of the closed direction (GetClosedDirection(0)), seen
  // through its p-curve rep `pcIndex` (0 or 1): `side` 0 on the seam's low
  // border, 1 on its high border, -1 on neither. The accumulation point at
  // that end of the p-curve rep answers from its border flags; without
  // one (or with flags unknown) the p-curve's point at the end is measured
  // against the reference limits of the attribute (in 3D, within the run's
  // resolution). Answers the direction; -1 (side -1) when the initial
  // surface is not closed with tangent continuity. An entry, end or
  // p-curve rep index out of range is an internal error.
  int GetSeamSide(int entry, int end, int pcIndex, int16_t& side) const;
  // The entry's p-curve reps whose `end` lies on the low and on the high
  // border of the seam (null when none); answers how many were found.
  int GetSeamPCurves(int entry, int end, KROhkPCurveRep*& low, KROhkPCurveRep*& high) const;

  // What a new edge rep between this rep and a neighbour follows: the
  // side of the edge rep on this rep, the input edge and the side on the
  // neighbour (2 and null while unknown). Nothing here; a directional rep
  // answers from its bounding edges.
  virtual void UpdateEdgeRepSides(KROhkEdgeRep* edgeRep, const KROhkSurfRep* neighbour, int16_t& side,
                                  KROEdge*& inputEdge, int16_t& neighbourSide);

  void Dump(KROPLXOutput& output, int level, int flags) const override;
  // Trace dumps: the edge reps of the edge table (each once), the p-curve
  // reps of its entries, the vertex reps of the accumulation points (each
  // once, through a mark slot of the vertex-rep chain; none free is
  // written on the output and nothing else is dumped).
  void DumpERepsOnSRep(KROPLXOutput& output, int level) const;
  void DumpPCRepsOnSRep(KROPLXOutput& output, int level) const;
  void DumpVRepsOnSRep(KROPLXOutput& output, int level) const;

 private:
  KROSurface* _image = nullptr;
  int _status = Unknown;
  KROOffSurAtt* _attribute;
  std::vector<KROhkAccuPt*> _accuPts;
  int16_t _gathered = 1;
  KROSurLimits _uvBox;
  bool _boxValid = false;
  KROMathBox _box;
  int16_t _degeneracyAllowed = 1;
  KROhkDegenSurfAnomaly* _dgnSurfAnomaly = nullptr;
  struct ERepEntry {
    KROhkEdgeRep* edgeRep;
    int count;
    KROhkPCurveRep* pcReps[2];
  };
  std::vector<ERepEntry> _eReps;
  std::vector<KROhkFaceRep*> _faceReps;
  KROhkEdgeRep* _containmentFailure[2] = {nullptr, nullptr};
};

// The rep of a directional surface, built across a smooth edge whose two
// faces have different offsets: it records the input edges that bound it,
// each with the face on its side, that face's offset value and two sides,
// and tells new edge reps laid on it which input edge and sides they
// follow.
class KRO_BREPOPS_EXPORT KROhkDirectionalSurfRep : public KROhkSurfRep {
 public:
  KROhkDirectionalSurfRep(KROhkContext* context, KROOffSurAtt* attribute, KROSurface* image = nullptr);

  static KROhkDirectionalSurfRep* Cast(KROhkAlgoElt* element);

  // Appends a record unless an identical one exists (FindBoundingEdge);
  // answers the record's number (from 1). The table grows by two records
  // at a time.
  int AddBoundingEdge(KROEdge* edge, KROFace* face, double offsetValue, int16_t edgeCurveSide, int16_t secondSide);
  // The number of the record of that edge, face and sides whose offset is
  // within KROEpsg of the value; 0 when none.
  int FindBoundingEdge(const KROEdge* edge, const KROFace* face, double offsetValue, int16_t edgeCurveSide,
                       int16_t secondSide) const;
  int GetNbEdgeInforms() const { return static_cast<int>(_tabEdgeInform.size()); }
  int GetEdgeInformCapacity() const { return static_cast<int>(_tabEdgeInform.capacity()); }
  // Record `number` (1..n; another number is an internal error).
  void GetEdgeInform(int number, KROEdge*& edge, KROFace*& face, double& offsetValue, int16_t& edgeCurveSide,
                     int16_t& secondSide) const;
  // The record that the edge rep follows towards the neighbour: among the
  // records whose input edge the edge rep runs along in either direction
  // and whose face's offset surface at the record's value is the
  // neighbour's image, the one whose edge's tangent at its start best
  // agrees with the edge rep's curve at its start (ties keep the first).
  // Answers its number with the direction as orientation, 0 when none.
  int FindEdgeInformNum(KROhkEdgeRep* edgeRep, const KROhkSurfRep* neighbour, int16_t& orientation) const;
  // Nothing when the side, the input edge and the neighbour side are all
  // known. Else the record found gives the input edge E and the sides a
  // and b (inverted when E runs against the found orientation on its
  // curve): the input edge becomes E when unset, the sides take a and b
  // when unknown; a different known input edge or side is an internal
  // error. The edge rep then follows E.
  void UpdateEdgeRepSides(KROhkEdgeRep* edgeRep, const KROhkSurfRep* neighbour, int16_t& side, KROEdge*& inputEdge,
                          int16_t& neighbourSide) override;

  void Dump(KROPLXOutput& output, int level, int flags) const override;

 private:
  struct EdgeInform {
    KROEdge* edge;
    KROFace* face;
    double offsetValue;
    int16_t edgeCurveSide;
    int16_t secondSide;
  };
  std::vector<EdgeInform> _tabEdgeInform;
};

#endif
