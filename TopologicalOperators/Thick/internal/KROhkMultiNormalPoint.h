#ifndef KROhkMultiNormalPoint_h
#define KROhkMultiNormalPoint_h
// Multi-normal points: the thick point of a vertex whose faces form one
// sector on one axial surface but have different normals there (the apex
// of a cone, or of another surface of revolution meeting its axis
// obliquely). The vertex cannot follow each face's offset on its own: its
// image moves along the axis, to where the offset surface meets it, and
// each face takes the parameter there that lies on its meridian through
// the vertex (the catch-up parameter).
//
// Which way the offset moves the point along the axis, compared with the
// edges leaving the vertex, decides when the catch-ups are made:
// - the edges leave on the other side (a cone offset outwards): in Run,
//   on the initial surfaces; the son waits there, its parameters beyond
//   the apex, outside the faces, and is put on the offset surfaces by the
//   base Update;
// - the edges leave on that side (a cone offset inwards): in Update, once
//   the offset surfaces exist; the son is put on them at the parameters
//   where their apex lies (where the inward offset collapses the cone's
//   circles).
#include <cstdint>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROhkUniSectorPoint.h"

class KROEdgeCurve;
class KROPointOnEdgeCurve;
class KROSurface;

class KRO_BREPOPS_EXPORT KROhkMultiNormalPoint : public KROhkUniSectorPoint {
 public:
  // Catch-up parameters unset, edge orientations 0, offset type unknown.
  KROhkMultiNormalPoint(KROhkContext* context, KROhkPoint* father, KROhkVertexRep* vertexRep, int32_t n,
                        double singleTarget);
  // A son of `other` (see the uni-sector copy) with its parameters, edge
  // orientations and offset type.
  KROhkMultiNormalPoint(const KROhkMultiNormalPoint& other);
  KROhkMultiNormalPoint& operator=(const KROhkMultiNormalPoint&) = delete;

  static KROhkMultiNormalPoint* Cast(KROhkAlgoElt* element);

  // Both parameters of the vertex on face i (the single one twice).
  void SetMultiParams(int i, const KROSurParam& first, const KROSurParam& second);
  KROSurParam GetMultiParam(int i, int k) const;
  // The orientation at the vertex (+1 leaving it along its edge curve, -1
  // against it) of edge i (between faces i - 1 and i) and, for the last
  // face, of edge i + 1 too (`next`, 0 to leave it).
  void SetEdgeOrient(int i, int16_t orient, int16_t next = 0);
  int16_t GetEdgeOrient(int k) const;
  // -1 not yet known; 1 when the edges leave the vertex on the side towards
  // which the offset moves the point along the axis; 0 otherwise.
  int16_t GetIsOffsetOutside() const { return _isOffsetOutside; }
  // 1 when the faces do not turn around the vertex.
  int16_t GetIsOpen() const { return _isOpen; }
  const KROSurParam& GetCatchUpParam(int i) const;
  // The catch-up poec k (0 <= k <= n) on edge k: on the edge's own curve
  // when the catch-ups are made in Run, on its offset edge curve when they
  // are made in Update; null before the catch-ups (and poec 0 of an open
  // sector's first edge when it has none). A closed sector shares poec 0
  // and poec n. The poecs are handed to the point they are reported on.
  KROPointOnEdgeCurve* GetCatchUpPoec(int k) const;

  // The data at the vertex along edge i (-1 <= i < n), read on the father
  // once the son is put on its offset surfaces: the edge curve and its
  // parameter, the axis direction A of surface max(i, 0), its normal N
  // there turned where its offset goes, the vertex M and the edge's
  // tangent T leaving it (unit vectors).
  struct LocalVar {
    KROEdgeCurve* curve = nullptr;
    double t = 0.0;
    KROMathVector axis, normal, tangent;
    KROMathPoint point;
  };
  void ComputeLocalVar(int i, LocalVar& local) const;
  // 1 when the axis turned to the side of the normal and the tangent of
  // edge i make a non-negative dot product, else 0.
  int16_t ComputeOffsetType(int i) const;
  // The offset edge of edge i (-1 <= i < n), read on the father: the
  // surfaces on each side of the edge replaced by their offset surfaces at
  // the father's target + done offset (one side only for edge -1 and for
  // the last edge of an open sector; one surface on both sides is given
  // once), the edge-curve rep of that offset on the edge curve gets, when
  // it has none yet, the edge-curve offset operator and its curve as its
  // final edge curve. Answers that final curve. A missing offset surface,
  // initial edge-curve object or edge-curve rep is an internal error.
  KROEdgeCurve* CreateOffsetEdge(int i) const;

  // The catch-up point of edge i (-1 <= i < n) for catch-ups made in Run
  // (edges leaving against the move): a work plane through the vertex M
  // holding the axis A and A x D (D the normal N, or the tangent T when N
  // is within half a degree of the axis), an existing homotopy plane lying
  // there or a new one given a homotopy attribute; then a curve/surface
  // tri-point on the two faces along the edge and the plane (the edge's own
  // curve, the faces' parameters at the edge, the single target on the
  // curve with the faces' signs, 0 on the plane), or for edge -1 and the
  // last edge of an open sector a curve/surface bi-point on its one face
  // and the plane (targets: the face's target offset and 0). Catch-ups
  // made in Update (edges leaving with the move), read on the father, run
  // on the edge's offset edge curve (CreateOffsetEdge, the vertex's
  // parameter carried by its offset operator), each face replaced by its
  // offset surface at the same parameter with the offset to come undone
  // (done offset -sign x single target). The caller owns the point.
  KROhkPoint* CreatehkPoint(int i, const LocalVar& local);
  // The catch-up homotopy of edge i: its catch-up point is run, its result
  // validated (ValidRattrapPoint), the curve parameter reached on the
  // catch-up's curve (CatchUpCurve) gives the catch-up parameter of surface
  // max(i, 0) (the curve's pcurve on the result's surface 0; on an offset
  // edge curve without one there, the result's own parameter on it) and a
  // new catch-up poec i + 1 on that curve (poec 0 too when
  // the sector is closed and i + 1 = n; a poec already there is removed
  // first). The catch-up point and its result are left in status Work.
  // Answers the curve parameter reached.
  double HomotopyRattrap(int i, int16_t flag);
  // The son of a run catch-up point: exactly one Waiting son holding the
  // point's last surface (the work plane) exactly once; an internal error
  // otherwise. With no rescues built, the run's son is its only
  // descendant.
  KROhkPoint* ValidRattrapPoint(KROhkPoint* catchUp) const;
  // The curve a catch-up of edge i runs on, with the vertex's parameter
  // there: the edge's own curve, or its offset edge curve once the offset
  // type is 1 (a missing offset operator is an internal error).
  KROEdgeCurve* CatchUpCurve(int i, const LocalVar& local, double& t) const;

  // - single target below KROEpsg: a copy, Waiting when a done offset is not
  //   below KROEpsg, else Final;
  // - else every surface must be the same axial surface (one that is not
  //   axial, or different surfaces, is an internal error); each face's
  //   image is the apex of the cone offset by its own offset (target +
  //   done) for a cone, else where its offset meridian crosses the axis
  //   (MeridianAxisCrossing): faces of different offsets each go to their
  //   own point of the axis; edges leaving against the move on
  //   a surface other than a cone put the feet beyond the apex (a closed
  //   meridian's moved into its one period): unless the kernel's offset
  //   surface stands at each face's image there (OffsetHoldsImages; the
  //   offset of a surface of revolution of a profile in a plane through
  //   its axis does, carrying the profile's normal across), they raise
  //   KROTopOpIntError 14 before any son is made; the son is Waiting, with the
  //   catch-up parameters and the done offsets grown by sign x single
  //   target when the offset is not outside, else still at the vertex;
  //   each offset surface rep's box is widened by the parameter the son
  //   will stand at.
  void Run(int16_t flag) override;
  // On the son: outside offsets are caught up on the offset surfaces and
  // the son becomes Final on them; otherwise the base Update. Either way
  // every surface of a Final son must stand at its face's apex image within
  // the run's resolution (an internal error otherwise). An offset type already
  // known, or no father, is an internal error.
  void Update(int16_t handle) override;
  int16_t IsAPole() const override { return 1; }

  // On an axial surface whose apex (a point of its axis) is at `start`,
  // for the face that leaves the apex along `into` (its side of the
  // meridian gives the normal's sense): along the meridian through it, the
  // parameter `foot` nearest the apex on either side whose offset point
  // S + offset N (N kept continuous from the face) lies on the axis, at
  // `image`. Steps double from one resolution until that point crosses the
  // axis, then the bracket is halved until its ends are a millionth of the
  // resolution apart. False when the surface is not axial, `start` is off
  // the axis or no crossing lies within a thousand offsets.
  static bool MeridianAxisCrossing(const KROSurface* surface, const KROSurParam& start, double offset,
                                   double resolution, const KROMathVector& into, KROSurParam& foot,
                                   KROMathPoint& image);
  void Dump(KROPLXOutput& output, int level, int flags) const override;

 private:
  // The apex image of each face of `from` (the father, or this point):
  // where the face's offset surface, at its own offset, meets the axis.
  // Faces of one offset must agree within the resolution; faces of
  // different offsets each meet the axis at their own point.
  std::vector<KROMathPoint> ApexImages(const KROhkMultiNormalPoint* from) const;
  // A parameter of face i of `from` off the vertex: along the edge before
  // the face, one resolution away from the vertex (on a cone, the nappe
  // the face lies on).
  KROSurParam IntoFace(const KROhkMultiNormalPoint* from, int i) const;
  // Whether the faces on either side of edge i of `from` have one offset
  // (an edge with a face on one side only counts as such).
  bool SameOffsetAcross(const KROhkMultiNormalPoint* from, int i) const;
  // The catch-up parameter of surface i: on the meridian through the
  // vertex's parameter, the foot of the apex image (in closed form on a
  // cone); past a periodic direction's maximal limits, moved back into
  // them by whole periods.
  void CatchUp(int i, const KROMathPoint& image);
  void CatchUpAll(const std::vector<KROMathPoint>& images);
  // On a cone offset inwards: whether every face's foot of its image lies
  // on its generatrix within the surface's current limits and at the
  // offset's distance (not when the offset goes past the cone's reach).
  bool ConeFeetReachable(const std::vector<KROMathPoint>& images) const;
  // Whether the offset surface the kernel makes of each face's surface,
  // at the face's offset and over its limits widened by the catch-up
  // parameter, stands at the face's image there within the resolution (a
  // probe, removed at once; an offset the kernel refuses, or a foot
  // outside the surface's maximal limits, answers false).
  bool OffsetHoldsImages(const std::vector<KROMathPoint>& images) const;
  // The catch-up poecs of every edge (edge -1 only when open): where the
  // apex image of the face before it (the first face for edge -1) has its
  // foot on the edge's own curve (catch-ups in Run, the foot at the
  // offset's distance from the image) or on its offset edge curve
  // (catch-ups in Update, the image itself on the curve). An edge between
  // faces of different offsets gets none.
  void CatchUpPoecs(const std::vector<KROMathPoint>& images);
  // Reports the catch-up parameters on the son (outside: on this point, on
  // the offset surfaces).
  void ReportValuesOnSon(KROhkMultiNormalPoint* son, bool outside) const;
  void CheckAtImage(const std::vector<KROMathPoint>& images) const;
  const KROhkMultiNormalPoint* DataPoint() const;

  std::vector<KROSurParam> _multiParams;  // 2 per surface
  std::vector<int16_t> _edgeOrient;       // n + 1
  std::vector<KROSurParam> _catchUpParams;
  std::vector<KROPointOnEdgeCurve*> _catchUpPoecs;  // n + 1, not owned
  int16_t _isOffsetOutside = -1;
  int16_t _isOpen = 0;
  int16_t _getDataOnFather = 0;
};

#endif
