#ifndef KRONtrlDrftRibNuplet_h
#define KRONtrlDrftRibNuplet_h
// The nuplets of a neutral-line draft ribbon: a step intersects the face to
// draft (support 1) with the neutral face (support 2), running along the
// edge the two faces share when they share one. The entry nuplet is a step
// on the real faces, the exit nuplet a step whose face to draft was moved
// onto its extrapolation. Both carry the cone data of the draft surface
// along the track: where the track lies in a regular piece of the surface
// (1), where not (-1), 0 while not computed, and whether the surface
// degenerates on the track above it or below it.
#include <cstdint>

#include "KROBrepOpsExport.h"
#include "KRORlmNuplet.h"
#include "KROTopRibPool.h"

class KROCurve;
class KROIntRibGeoNuplet;
class KROIntersectionSurSur;
class KROSurface;

// The cone data both kinds carry.
struct KRONtrlDrftConeData {
  bool upToDate = false;
  int16_t location = 0;
  bool twistAbove = false;
  bool twistBelow = false;
};

class KRO_BREPOPS_EXPORT KRONtrlDrftRibNuplet : public KRORlmInNuplet {
  KRO_DECLARE_CLASS_POOL(KRONtrlDrftRibNuplet)
 public:
  // Looks for the edges its two faces share before intersecting them.
  KRONtrlDrftRibNuplet();
  // A support whose step was never computed (type 0) lets go of its track
  // before the base goes. Never raises (misuse is reported).
  ~KRONtrlDrftRibNuplet() override;

  // The outputs, then the cone data of an entry or exit nuplet of a
  // neutral-line draft (nothing more from another nuplet).
  void DuplicateOutputs(KROTopRibNuplet* other) override;
  // Draft solutions whose surface orientations are never inverted.
  KROIntRibGeoNuplet* CreateGeoNuplet(const KROIntRibGeoNuplet* other) override;
  KROIntRibGeoNuplet* CreateGeoNuplet() override;
  // Along an edge the two faces share the track keeps that edge's curve:
  // the step's curve must be it or a curve it is made of, else
  // KROTopOpIntError 15 "TopOpIntBadTopology".
  bool GetTrackCurveForEdgeOnEdge(KROCurve* supportCurve, KROCurve* track, int orientation, KROCurve*& out,
                                  int& outOrientation) override;
  double GetExtrapolRatio() override { return 0.2; }
  int GetStandardDisplay() override { return 2; }
  // Supports 2 and 1 replaced by a support on the cell with orientation 1,
  // kind 1 and solution flag 8 (confused with its support).
  void SetNeutralSupportCell(KROCell* cell);
  void SetInitialSupportCell(KROCell* cell);
  // The indices of the neutral and initial supports: the draft tool's, 0
  // without one.
  int GetNeutralIndex() const;
  int GetInitialIndex() const;
  // 0 when the flag is set, else 10.
  int GetCheckCode(int, int, int, bool flag) const { return flag ? 0 : 10; }
  // The intersection's domains: the parameter box of the face of each
  // support widened by the extrapolation ratio within the limits of the
  // surface given for it (surface1 for support 1, surface2 for support 2);
  // unless either surface is a fillet surface, the operator holds the two
  // widened boxes and reaches both surfaces' boundaries. A support that is
  // no face, or a missing operator or surface, raises KROTopOpIntError 15.
  void SetIntersectionLimits(KROIntersectionSurSur* op, KROSurface* surface1, KROSurface* surface2);

  // The support-edge type of the step (0, 1 or 2; 3 while not computed):
  // on which side of the pull direction the neighbouring face lies.
  int GetStoredEdgeType() const { return _edgeType; }
  // The support-edge type, computed once: 2 for a track inside the face to
  // draft; otherwise, across the edge E the track runs on (the edge the
  // two faces share, the edge of the face that carries the track, or the
  // track itself), the neighbour G of the face to draft (the neutral face
  // when both lie in one shell and E bounds it, else the first other face
  // of that shell bounded by E: searched) with its orientation d at E's
  // start (the neutral support's orientation, turned by G's in the shell)
  // and s = d . pull: 0 when E is convex and s < 0 or concave and s > 0,
  // else 1; the neighbour then plays the neutral role. Where s vanishes or
  // the convexity is undecided: 2 for a searched neighbour, else
  // KROTopOpIntError 15, as for supports of different types or a track
  // that is no edge.
  int GetEdgeType();
  // 0 becomes 1 and 1 becomes 0.
  void InvertEdgeType();
  // The inclinations of the face to draft along the track, in degrees:
  // at `samples` (at least 2, else KROTopOpIntError 15) evenly spaced
  // parameters of the track's pcurve on the face from its start to its end,
  // 90 minus the angle between the pull direction and the surface normal
  // times minus the face's orientation in support domain 1: positive where
  // the face's outer side leans along the pull (the sides of a frustum
  // narrowing along it). The lowest in `min`, the highest in `max` (90 and
  // -90 before the first). A nuplet without tool raises the framework's
  // error 23; a tool that is no draft tool, a face outside its support
  // domain, a track that is no edge with a pcurve on the face or a normal
  // not defined raise KROTopOpIntError 15.
  void GetFaceInclinations(int samples, double& min, double& max);
  // The outputs and cone data of a completion ribbon's nuplet, the edge
  // type given, and the solution's surface orientations inverted (1 left,
  // 2 right, 3 both) when asked (above 0).
  void TakeOverFromCompletion(KROTopRibNuplet* source, int edgeType, int surfacesToInvert);

  void SetNupletRelimStatus(bool used) { _usedInRelim = used; }
  bool IsNupletUsedInRelim() const { return _usedInRelim; }
  void SetFromOut(bool fromOut) { _fromOut = fromOut; }
  bool IsNupletFromOut() const { return _fromOut; }
  void SetTrackVsConeLocation(int16_t location) { _cone.location = location; }
  int16_t GetTrackVsConeLocation() const { return _cone.location; }
  void SetTwistAboveTrack(bool twist) { _cone.twistAbove = twist; }
  bool GetTwistAboveTrack() const { return _cone.twistAbove; }
  void SetTwistBelowTrack(bool twist) { _cone.twistBelow = twist; }
  bool GetTwistBelowTrack() const { return _cone.twistBelow; }
  void SetConeDateIsUpToDate(bool upToDate) { _cone.upToDate = upToDate; }
  bool GetConeDateIsUpToDate() const { return _cone.upToDate; }
  const KRONtrlDrftConeData& GetConeData() const { return _cone; }
  void SetConeData(const KRONtrlDrftConeData& cone) { _cone = cone; }

 private:
  bool _usedInRelim = false;
  int _edgeType = 3;
  bool _fromOut = false;
  KRONtrlDrftConeData _cone;
};

class KRO_BREPOPS_EXPORT KRONtrlDrftOutNuplet : public KRORlmOutNuplet {
  KRO_DECLARE_CLASS_POOL(KRONtrlDrftOutNuplet)
 public:
  KRONtrlDrftOutNuplet();

  // The outputs, then the cone data as the entry nuplet does.
  void DuplicateOutputs(KROTopRibNuplet* other) override;
  // Draft solutions whose orientations may be inverted, once per side.
  KROIntRibGeoNuplet* CreateGeoNuplet() override;
  double GetExtrapolRatio() override { return 0.2; }
  int GetStandardDisplay() override { return 3; }
  // The base's next support only once the edge extrapolation of the end is
  // done and the two faces of the edge ribbon's last nuplet meet smoothly
  // at its end in the ribbon's direction (sharpness 2); otherwise none
  // (index 0), whatever the flags.
  KROTopRibSupport* GetNextRelimSupport(int end, int flags, int& index) override;

  void SetTrackVsConeLocation(int16_t location) { _cone.location = location; }
  int16_t GetTrackVsConeLocation() const { return _cone.location; }
  void SetTwistAboveTrack(bool twist) { _cone.twistAbove = twist; }
  bool GetTwistAboveTrack() const { return _cone.twistAbove; }
  void SetTwistBelowTrack(bool twist) { _cone.twistBelow = twist; }
  bool GetTwistBelowTrack() const { return _cone.twistBelow; }
  void SetConeDateIsUpToDate(bool upToDate) { _cone.upToDate = upToDate; }
  bool GetConeDateIsUpToDate() const { return _cone.upToDate; }
  const KRONtrlDrftConeData& GetConeData() const { return _cone; }
  void SetConeData(const KRONtrlDrftConeData& cone) { _cone = cone; }

 private:
  KRONtrlDrftConeData _cone;
};

#endif
