#ifndef KROhkUniSectorPoint_h
#define KROhkUniSectorPoint_h
// Uni-sector points: thick points whose surfaces are the faces around an
// input vertex that all move by one offset along one line. The point
// carries a single target offset; surface i takes it with its own sign
// (its target is sign(i) x the single target). Between surface k - 1 and
// surface k lies poec k (the vertex's point on the edge curve between the
// two faces): poec 0 before the first surface, poec n after the last, the
// same poec when the faces turn fully around the vertex.
//
// - KROhkUniSectorPoint: the surfaces, signs and poecs (abstract).
// - KROhkUniNormalPoint: the faces share one normal at the vertex; the
//   offset image is the vertex moved along that normal, so no homotopy is
//   needed.
//
// KROhkUtilDistrict makes the initial uni-normal points of a vertex.
#include <cstdint>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROhkPoint.h"

class KROCone;
class KROCrvParam;
class KROMathPlane;
class KROMathPoint;
class KRODomain;
class KROEdgeCurve;
class KROPointOnEdgeCurve;
class KRORadialIterator;
class KROhkDistrict;

class KRO_BREPOPS_EXPORT KROhkUniSectorPoint : public KROhkPoint {
 public:
  ~KROhkUniSectorPoint() override;
  KROhkUniSectorPoint& operator=(const KROhkUniSectorPoint&) = delete;

  // The uni-sector point of an element of the run, null for anything else.
  static KROhkUniSectorPoint* Cast(KROhkAlgoElt* element);

  double GetSingleTarget() const { return _singleTarget; }
  int16_t GetSign(int i) const;
  // Surface i, its parameter and done offset, and its sign unless `sign`
  // is 0. Poec i takes poecs[0] and poec i + 1 poecs[1]: a null poec
  // clears the slot, a different poec in an occupied slot is an internal
  // error. With sides: the second side of poec i takes sides[0] and the
  // first side of poec i + 1 sides[1]; an undetermined side (2) gives way,
  // two different known sides are an internal error.
  void SetSurfaceData(int i, KROSurface* surface, const KROSurParam& param, KROPointOnEdgeCurve* const poecs[2],
                      const int16_t* sides, int16_t sign, double done);
  // The poecs are released by the point (handed to the run's removal).
  void SetOwnsPoecs(int16_t owns) { _ownsPoecs = owns; }
  KROPointOnEdgeCurve* GetPoec(int k) const;
  // 1 when the faces turn around the vertex (poec 0 is poec n, not null).
  bool TurnsAround() const;

  // True when the single target is below KROEpsg.
  int16_t IsClone() const override;
  // -1 (smooth) for adjacent surfaces, 0 for any other pair.
  int32_t GetPairSharpness(int i, int j) const override;
  // Adjacent: consecutive indexes, or the first and last surfaces.
  int16_t AreAdjacent(int i, int j) const override;
  // Poec i + 1 for -1 <= i < n, else null.
  KROPointOnEdgeCurve* GetCommonPoec(int i) const override;
  // The next non-null poec after the iterator (start at 0), with the
  // surfaces on its sides (-1 at a free end) and its two sides; poec n is
  // not given again when the point turns around the vertex.
  KROPointOnEdgeCurve* NextPoec(int& iterator, int indexes[2], int16_t sides[2]) const override;
  // The parameter on the curve (any curve when null) of the poec between
  // surfaces i and j (-1 for a free border): 1 found, 2 two candidates on
  // a free border that differ, 0 none. Read on the father when this point
  // has no poecs; neither is an internal error.
  int16_t GetCrvParam(int i, int j, KROCrvParam& param, KROEdgeCurve* curve) const;
  // The edge curve of the poec between surfaces i and j (null between
  // surfaces that are not adjacent); on a Final point without it, its
  // father's.
  KROEdgeCurve* GetEdgeCurve(int i, int j) const;
  KROEdgeCurve* GetJoiningEdgeCurve(int i, int j) const override;
  int16_t GetJoiningCrvParam(int i, int j, KROCrvParam& param) const override;

  void Dump(KROPLXOutput& output, int level, int flags) const override;

 protected:
  // n surfaces (0 is an internal error), signs 0, poecs null, sides 2.
  KROhkUniSectorPoint(KROhkContext* context, KROhkPoint* father, KROhkVertexRep* vertexRep, int32_t n,
                      double singleTarget);
  // A son of `other` with its surfaces, signs and poecs (not owned).
  KROhkUniSectorPoint(const KROhkUniSectorPoint& other);
  void SetSingleTarget(double target);
  const KROhkUniSectorPoint* PoecHolder() const;

 private:
  double _singleTarget;
  std::vector<int16_t> _sign;
  std::vector<KROPointOnEdgeCurve*> _poec;
  std::vector<int16_t> _poecSide;  // 2 per poec
  int16_t _ownsPoecs = 0;
};

class KRO_BREPOPS_EXPORT KROhkUniNormalPoint : public KROhkUniSectorPoint {
 public:
  KROhkUniNormalPoint(KROhkContext* context, KROhkPoint* father, KROhkVertexRep* vertexRep, int32_t n,
                      double singleTarget);
  // A son of `other` (see the uni-sector copy), with its action and
  // sectors.
  KROhkUniNormalPoint(const KROhkUniNormalPoint& other);
  KROhkUniNormalPoint& operator=(const KROhkUniNormalPoint&) = delete;

  // How a son too large is handled (the values of ActionIfTooBigHomTpt;
  // -1 takes the option).
  int16_t GetActionIfTooBig() const { return _actionIfTooBig; }
  void SetActionIfTooBig(int16_t action) { _actionIfTooBig = action; }
  // The radial sector (from 1) of the face of surface i, used to split the
  // point by sector.
  void SetSector(int i, int32_t sector);
  int32_t GetSector(int i) const;

  // The son is recorded as the result:
  // - single target below KROEpsg: a copy, Waiting when a done offset is
  //   not below KROEpsg, else Final;
  // - else the son stands at the same parameters with done offsets grown
  //   by sign x single target, Waiting, each surface knowing how far its
  //   offset goes against its curvature; for every surface whose offset
  //   goes past its collapse on the way, a Degener point at the offset
  //   where it collapses (nearest first) goes to the degenerate-point
  //   handling.
  // A son too large: action 1 is an internal error, 2 makes no son, 3
  // makes none and splits the point into one point per sector (action 2),
  // run at once.
  void Run(int16_t flag) override;
  void Dump(KROPLXOutput& output, int level, int flags) const override;

 private:
  void CreateDegeneratePoints(const std::vector<int16_t>& states, const std::vector<double>& thresholds);
  void SplitBySector();

  int16_t _actionIfTooBig = -1;
  std::vector<int32_t> _sector;
};

// The initial thick points of a vertex from its district.
class KRO_BREPOPS_EXPORT KROhkUtilDistrict {
 public:
  // Nothing (0) unless the district is uni-normal. Otherwise one
  // uni-normal point over the faces of every sector in district order
  // (action 3 when there are several sectors), the single target the
  // first sector's offset, each face signed by its side (turned over from
  // the first sector whose normal turns more than a right angle); or with
  // `perSector` one point per sector (action 2) with that sector's offset.
  // A face's parameter is the midpoint of its two parameters when it has
  // two; its poecs and their sides come from the edges before and after
  // it. The points go into the vertex rep, Initial, and are appended to
  // `made` when given; answers their number.
  static int SetUniNormalPt(KROhkContext* context, const KROhkDistrict* district, KROhkVertexRep* vertexRep,
                            bool perSector, std::vector<KROhkUniNormalPoint*>* made = nullptr);
  // The multi-normal point of a district of one sector without a common
  // normal: over its faces, at each face's first parameter (both kept),
  // signed by the faces' sides, with the orientations of the edges at the
  // vertex and the poecs and their sides; put in the vertex rep, Initial.
  // Answers 1, or 0 for another district.
  static int SetMultiNormalPt(KROhkContext* context, const KROhkDistrict* district, KROhkVertexRep* vertexRep);
  // Sharp tri-points: for every triple of sectors that may carry one
  // point, every face of each (on three different surfaces unless the
  // option CreateSharp3PtWith2IdentSurf allows two alike) and every
  // combination of their parameters, aiming at the faces' offsets, each
  // surface with the poecs of its face's two edges.
  static int SetSharpTriPts(KROhkContext* context, const KROhkDistrict* district, KROhkVertexRep* vertexRep);
  // Curve/surface tri-points: each edge inside a sector (between its faces
  // e - 1 and e, at their parameters, the midpoint of two) carried by the
  // sector's offset along face e - 1's side (face e signed by its side
  // relative to it), against every face and parameter of each other
  // sector that may carry one point with it.
  static int SetCrvSurTriPts(KROhkContext* context, const KROhkDistrict* district, KROhkVertexRep* vertexRep);
  // Curve/surface bi-points where the skin's border (the first edge of the
  // first sector, the last edge of the last, of end type SkinBorder) is
  // carried along its face onto every face and parameter of each other
  // sector that may carry one point with it; targets the two faces'
  // offsets. A border edge without its point on the curve is an internal
  // error.
  static int SetCrvSurBiPts(KROhkContext* context, const KROhkDistrict* district, KROhkVertexRep* vertexRep);
  // The last resort: two sectors of one face each on different radial
  // sectors give a sharp bi-point for every pair of their parameters.
  static int SetSharpBiPts(KROhkContext* context, const KROhkDistrict* district, KROhkVertexRep* vertexRep);
  // Where the offset planes of a multi-normal vertex meet: plane i moved by
  // offsets[i] along its normal. The point of least squares, answered when
  // the normals span space and every offset plane passes within
  // `tolerance` of it (three or more planes meeting at a pyramid's apex);
  // false otherwise, `image` unchanged.
  static bool PlanesMeetingPoint(const std::vector<KROMathPlane>& planes, const std::vector<double>& offsets,
                                 double tolerance, KROMathPoint& image);
  // The apex of a cone offset by `offset` along its own normal on the
  // nappe of `onNappe` (a parameter off the apex: the normal turns over
  // across it): the apex moved along the axis by offset / sin(half-angle),
  // towards the opening when the normal faces the axis. False when the
  // cone has no normal at `onNappe`, `image` unchanged.
  static bool ConeApexImage(const KROCone* cone, const KROSurParam& onNappe, double offset, KROMathPoint& image);
};

#endif
