#ifndef KROReflectDrftRib_h
#define KROReflectDrftRib_h
// The reflect-line draft ribbon: faces tilted about their reflect lines,
// where the surface normal makes 90 degrees plus the draft angle with the
// pull direction. The ribbon has one support (the faces to draft); each
// step solves the reflect condition on one face with the platform's
// reflect curve, or follows an edge between two faces where the reflect
// line runs along it, between reflect points.
#include <cstdint>
#include <memory>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROCrvParam.h"
#include "KROMathBox.h"
#include "KROMathVector.h"
#include "KROTopRib.h"
#include "KROTopRibGeoNuplet.h"
#include "KROTopRibMacroTool.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibPool.h"
#include "KROTopRibTool.h"

class KRODraftSurfaceComputer;
class KROCrvLimits;
class KROCurve;
class KRODomain;
class KROEdgeCurve;
class KROFace;
class KROGeoFactory;
class KRORibMultiInitManager;
class KROReflectDrftRibMacroTool;
class KROSurface;

// The solution of a step: one track, an edge curve on the support
// surface, with the side of the reflect curve and the draft data the
// draft surface is built from.
class KRO_BREPOPS_EXPORT KROReflectDrftRibGeoNuplet : public KROTopRibGeoNuplet {
  KRO_DECLARE_CLASS_POOL(KROReflectDrftRibGeoNuplet)
 public:
  KROReflectDrftRibGeoNuplet() = default;
  // Takes over the factory, side, draft data, selected side, special
  // flag, draft surface computer (shared, released once with the last
  // holder), diagnostics and end parameters (copies), and rebuilds the
  // track from the source's pcurve; not the support surface.
  explicit KROReflectDrftRibGeoNuplet(const KROReflectDrftRibGeoNuplet* from);
  ~KROReflectDrftRibGeoNuplet() override;

  int32_t GetDimension() override { return 1; }
  // Index 0 only, else TopologicalOperatorsInternalError 0x2001a.
  KROGeometry* GetTrack(int i) override;
  int16_t GetTrackDimension(int) override { return 1; }
  KROCrvParam* GetEndParam(int i, int side) override;
  // A curve only (0x2001a otherwise), through SetTrackCurve.
  void SetTrack(int i, KROGeometry* track) override;
  int32_t GetSide(int i) override;

  void SetSide(int side) { _side = side; }
  void SetFactory(KROGeoFactory* factory) { _factory = factory; }
  // An edge curve is used as it is; another curve gets a merged edge curve
  // of its own in the factory (the draft's support edges add the draft
  // surface's pcurve to it), holding it with orientation 1 (else
  // KROTopOpIntError 15). The pcurve becomes the edge curve's curve on the
  // support surface.
  void SetTrackCurve(KROCurve* curve);
  KROEdgeCurve* GetEdgeCurve() const { return _edgeCurve; }
  void SetSupportSurface(KROSurface* surface) { _surface = surface; }
  void SetSurfaceOrientation(int orientation) { _surfaceOrientation = orientation; }
  KROSurface* GetInitialSurface() const { return _surface; }
  int GetInitialSurfaceOrientation() const { return _surfaceOrientation; }
  void SetDraftDirection(const KROMathVector& pull) { _pull = pull; }
  const KROMathVector& GetDraftDirection() const { return _pull; }
  void SetDraftAngle(double angle) { _angle = angle; }
  double GetDraftAngle() const { return _angle; }
  void SetHeight(double low, double high) {
    _heights[0] = low;
    _heights[1] = high;
  }
  void GetHeight(double& low, double& high) const {
    low = _heights[0];
    high = _heights[1];
  }
  int GetPCurveOrientation() const { return _pcurveOrientation; }
  void SetPCurve(KROCurve* curve) { _pcurve = curve; }
  KROCurve* GetPCurve() const { return _pcurve; }
  KROCurve* GetTrackPCurve() const { return _pcurve; }
  // Between the edge curve and the pcurve.
  KROCrvParam GetParameterOnPCurve(const KROCrvParam& param) const;
  // The first derivative's norm of the edge curve at the parameter.
  double ComputeFirstDerivNormOfPCurve(const KROCrvParam& param, KROMathVector* d1 = nullptr) const;
  // Side 0 only (KROTopOpIntError 15 otherwise).
  void SetSupportForDraftSurf(int side);
  int GetSupportForDraftSurf() const { return _selected; }
  void SetDSC(KRODraftSurfaceComputer* computer);
  KRODraftSurfaceComputer* GetDSC() const { return _dsc.get(); }
  // Nothing without a computer.
  void RemoveDSC() { _dsc.reset(); }
  // The computer's diagnostics (KROTopOpIntError 15 without one, or for
  // -1); the side-1 one answered.
  int SetDSCDiags();
  int GetDSCDiag(int side) const;
  // Copies of the parameter as the start (-1) or end parameter.
  void SetEndParam(int end, const KROCrvParam& param);
  bool IsSpecialKeepEdge() const { return _specialKeepEdge; }

 private:
  KROSurface* _surface = nullptr;
  int _surfaceOrientation = 0;
  KROEdgeCurve* _edgeCurve = nullptr;
  KROGeoFactory* _factory = nullptr;
  int _side = 0;
  KROCurve* _pcurve = nullptr;
  int _pcurveOrientation = 0;
  KROMathVector _pull{0, 0, 1};
  double _angle = 0.0;
  double _heights[2] = {0.0, 0.0};
  int _selected = -1;
  std::shared_ptr<KRODraftSurfaceComputer> _dsc;
  int _diags[2] = {-1, -1};
  std::unique_ptr<KROCrvParam> _ends[2];
  bool _specialKeepEdge = false;
};

// A step of the reflect-line ribbon on its one support.
class KRO_BREPOPS_EXPORT KROReflectDrftRibNuplet : private KROTopRibNupletStorage<1>, public KROTopRibNuplet {
  KRO_DECLARE_CLASS_POOL(KROReflectDrftRibNuplet)
 public:
  KROReflectDrftRibNuplet() : KROTopRibNuplet(1, _nupletSlots) {}

  // The base copy, the relimitation flag, edge type, draft side and the
  // ends without reflect point.
  void DuplicateContents(KROTopRibNuplet* other) override;
  // Along an edge: whether the reflect-point search found no further point
  // at that end.
  bool IsStillRolling(int side, int32_t index) override;
  // On a face: a step per reflect curve of its surface (the first this
  // one, the others made by the tool as copies of it). Along an edge
  // between two faces: the edge from the previous step's end to the next
  // reflect point of the first face (the edge's far end when there is
  // none, the end then marked as still rolling). A direction other than
  // +-1 raises TopologicalOperatorsInternalError 0x20013, a support cell
  // of another geometry or an orientation other than +-1 0x20015; other
  // inconsistencies KROTopOpIntError 15.
  void ComputeSolOnNuplet(int direction, KROListPtrKROTopRibNuplet*& further, int32_t& usedInit,
                          int32_t& usedExit) override;
  KROTopRibGeoNuplet* CreateGeoNuplet(const KROReflectDrftRibGeoNuplet* from);
  KROTopRibGeoNuplet* CreateGeoNuplet();
  // The tool's (0 without a reflect tool).
  int GetInitialIndex() const;

  // No cone analysis on this ribbon: always inside, never twisted.
  int16_t GetTrackVsConeLocation() const { return 1; }
  bool GetTwistAboveTrack() const { return false; }
  bool GetTwistBelowTrack() const { return false; }
  bool IsNupletFromOut() const { return false; }
  void SetNupletRelimStatus(bool used) { _usedInRelim = used; }
  bool IsNupletUsedInRelim() const { return _usedInRelim; }
  int GetStoredEdgeType() const { return _edgeType; }
  void SetEdgeType(int type) { _edgeType = type; }
  bool HasNoReflectPoint(int end) const { return _noReflectPoint[end == 1 ? 1 : 0]; }
  // Computed once: the sign of the face's curvature across the track
  // along the pull (GetCurvatureSignAlongDraft): 1 gives 0, -1 gives 1. A
  // track that is no edge on a face, or without pcurve there, raises
  // KROTopOpIntError 15.
  int GetEdgeType();
  // Computed once: from the edge type e and the solution's side s (e 0 or
  // 1 and s +-1, else TopologicalOperatorsInternalError 0x20002), 1 when
  // (s = -1 and e = 1) or (s != -1 and e = 0), else -1, times the step's
  // orientation, the common track orientation and the support's
  // orientation.
  int GetDraftSide();
  // Along an edge (else KROTopOpIntError 15): whether the edge's convexity
  // between its two faces agrees with the edge type (convex and 0, or
  // concave and 1).
  bool WithSpecialFace();

 private:
  bool _usedInRelim = false;
  int _edgeType = 3;
  int16_t _draftSide = 2;
  bool _noReflectPoint[2] = {false, false};
};

class KRO_BREPOPS_EXPORT KROReflectDrftRibTool : public KROTopRibTool {
  KRO_DECLARE_CLASS_POOL(KROReflectDrftRibTool)
 public:
  KROReflectDrftRibTool(KROReflectDrftRibMacroTool* macroTool, KROBody* creationBody, const KROListPtrKROBody& bodies,
                        const KROListPtrKRODomain& domains);
  using KROTopRibTool::CreateNuplet;
  KROTopRibNuplet* CreateNuplet() override;
  // The macro tool's values; without it (0, 0, 1), 0, an empty box,
  // (0, 0) and index 0.
  KROMathVector GetDirection() const;
  double GetAngle() const;
  KROMathBox GetBox() const;
  void GetDraftExtent(double& low, double& high) const;
  int GetInitialIndex() const { return _reflect ? 1 : 0; }
  KROReflectDrftRibMacroTool* GetReflectMacroTool() const { return _reflect; }

 private:
  KROReflectDrftRibMacroTool* _reflect;
};

class KRO_BREPOPS_EXPORT KROReflectDrftRibMacroTool : public KROTopRibMacroTool {
  KRO_DECLARE_CLASS_POOL(KROReflectDrftRibMacroTool)
 public:
  // One support; the box is that of its domain, the pull +z, the angle 0.
  KROReflectDrftRibMacroTool(KROBody* creationBody, const KROListPtrKROBody& bodies, const KROListPtrKRODomain* domains,
                             const KRORawCollint* orientations);
  // One support (else TopologicalOperatorsInternalError 0x2000e): the one
  // tool, cleared.
  KROTopRibTool* GetTool(KROTopRibSupport** supports, int32_t count) override;
  int16_t GetSideToKeep(int32_t) override { return 2; }
  bool IsStoppedByFreeEdge(int32_t) override { return true; }

  void AddFaceToDraft(KROFace* face) { _toDraft.push_back(face); }
  const std::vector<KROFace*>& GetFacesToDraft() const { return _toDraft; }
  // The direction (normalised) and the box recompute the draft extent:
  // 1.2 times the box's extent along the direction, both ways.
  void SetDirection(const KROMathVector& direction);
  const KROMathVector& GetDirection() const { return _pull; }
  void SetAngle(double angle) { _angle = angle; }
  double GetAngle() const { return _angle; }
  void SetBox(const KROMathBox& box);
  const KROMathBox& GetBox() const { return _box; }
  void SetDraftExtent(double low, double high) {
    _extent[0] = low;
    _extent[1] = high;
  }
  void GetDraftExtent(double& low, double& high) const {
    low = _extent[0];
    high = _extent[1];
  }
  bool CheckValidity() const { return true; }
  int GetInitialIndex() const { return 1; }

 private:
  void UpdateDraftExtent();

  std::vector<KROFace*> _toDraft;
  KROMathVector _pull{0, 0, 1};
  double _angle = 0.0;
  KROMathBox _box;
  double _extent[2] = {0.0, 0.0};
  KROReflectDrftRibTool* _tool = nullptr;
};

class KRO_BREPOPS_EXPORT KROReflectDrftRib : public KROTopRib {
  KRO_DECLARE_CLASS_POOL(KROReflectDrftRib)
 public:
  KROReflectDrftRib() = default;

  KROReflectDrftRibMacroTool* GetReflectMacroTool() const;
  // Seeds the ribbon on the faces to draft: the first solution list with a
  // run inside its supports is installed, its live range extended over the
  // confused steps at both ends, and a manager holding every solution
  // appended to `managers`. No face to draft, or no solution, raise
  // KROTopOpIntError 15 with nothing kept.
  void FindInitialNuplets(std::vector<KRORibMultiInitManager*>& managers);
  // Forwards, then backwards; then, unless every other initial solution is
  // covered, once more both ways from the unlocked ends. A ribbon left open
  // with one step that runs round a face from a seam back to it is closed
  // across the seam (`CloseRoundASeam`).
  void Propagate(std::vector<KRORibMultiInitManager*>& managers);
  bool IsPropagated() const { return _propagated; }
  // The framework's candidates; in the second pass also: along an edge
  // (two bumpers, else KROTopOpIntError 15) that still rolls, the next
  // edge of the first bumper at the end vertex, when it runs between the
  // same faces, else across a smooth edge the edge of the next face
  // through that vertex; along an edge that stops rolling, the first
  // bumper (inserted first); on a face without candidates, the edge of the
  // contact between that face and the next, oriented by the draft side.
  void GetSupportCandidates(int direction, int mode, KROTopRibNuplet* nuplet, const KROSupContact& contact,
                            int32_t index, KROTopRibSupCand* set) override;
  using KROTopRib::GetSupportCandidates;

  // 1 when the angle lies at or above the margin 0.0087266463 (read in
  // degrees), -1 at or below its opposite; within it KROTopOpIntError 15.
  // Computed once.
  int GetAngleAnalysis();
  // When the analysis is -1 the pull and the angle are negated.
  void InvertAngleAndDirectionIfNecessary();
  // With bit 2 of the mode 3; otherwise the steps' common edge type (3
  // without steps), types that differ raising KROTopOpIntError 15.
  int ComputeSupportEdgesType(int32_t first, int32_t last, int mode);
  void SetSupportEdgesType(int type) { _supportEdgesType = type; }
  int GetSupportEdgesType() const { return _supportEdgesType; }

 private:
  // The framework never steps across a seam onto the face it leaves: a
  // reflect line that runs once round a face closed on a seam (a barrel's
  // circle) is one step whose two ends lie at one point of the seam, and
  // the ribbon stays open. Such a step is split in the middle of its track,
  // its second half given a solution of its own (as two faces would give
  // two), and the ribbon closed across the seam. Answers whether it closed.
  bool CloseRoundASeam();

  int _supportEdgesType = 3;
  int _angleAnalysis = -2;
  bool _propagated = false;
};

// The sign of the face's normal curvature, at 20 evenly spread places of
// the pcurve over the limits, along the direction that leaves the surface
// against the pull (the opposite of the pull's tangential part), times the
// face's orientation on its surface and in the shell. A zero curvature, a
// sign that changes, a degenerate tangent plane or a face the shell does
// not hold raise KROTopOpIntError 15.
KRO_BREPOPS_EXPORT int GetCurvatureSignAlongDraft(KRODomain* shell, KROFace* face, KROCurve* pcurve,
                                                  const KROCrvLimits& limits, const KROMathVector& pull);

// The reflect angle of a face for the platform's reflect operators: the
// face's orientation on its surface times its orientation in the shell
// (the shell must hold it, KROTopOpIntError 15 otherwise) times the angle
// in degrees, in radians, plus a right angle.
KRO_BREPOPS_EXPORT double GetReflectAngle(KROFace* face, KRODomain* shell, double angle);

#endif
