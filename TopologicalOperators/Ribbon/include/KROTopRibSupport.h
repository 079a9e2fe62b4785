#ifndef KROTopRibSupport_h
#define KROTopRibSupport_h
// Supports of nuplets: the face, edge or vertex on which a rolling solution
// must lie, with its orientation, kind, solution-type bits, bumper cells of
// an edge support and optional extended limits; the sets of candidate next
// supports; and the data recorded per support between two consecutive
// nuplets.
#include <cstdint>

#include "KROBrepOpsExport.h"
#include "KROCell.h"
#include "KRORawColl.h"
#include "KRORibLists.h"
#include "KROTopRibObject.h"
#include "KROTopRibPool.h"

class KROComplFace;
class KROCrvLimits;
class KROCurve;
class KROEdge;
class KROEdgeCurve;
class KROFace;
class KROSupContact;
class KROSurface;
class KROCrvParam;
class KROSurLimits;
class KROSurParam;
class KROTopRibMacroTool;
class KROTopRibNuplet;
class KROTopRibTool;

class KRO_BREPOPS_EXPORT KROTopRibSupport : public KROTopRibObject {
  KRO_DECLARE_CLASS_POOL(KROTopRibSupport)
 public:
  // Solution type 8, no cell.
  KROTopRibSupport() = default;
  KROTopRibSupport(KROCell* cell, int orientation, int kind, int solType);
  // An edge support bounded by up to two bumper cells (null ones skipped):
  // kind 1, solution type 1.
  KROTopRibSupport(KROCell* edge, KROCell* bumper1, int side1, KROCell* bumper2, int side2);
  // The other's data with another solution type, without extended limits.
  KROTopRibSupport(const KROTopRibSupport& other, int solType);
  // Copies everything, the extended limits as limits of their own.
  KROTopRibSupport(const KROTopRibSupport& other);
  KROTopRibSupport& operator=(const KROTopRibSupport& other);
  ~KROTopRibSupport() override;

  void Set(KROCell* cell, int orientation, int kind, int solType);
  // The cell and the bumpers become their copies in the macro tool's
  // creation body, when the support bodies were copied there (a support
  // switched to a complementary face keeps it).
  void TakeSupportImages(const KROTopRibMacroTool& macro);
  // A new pooled support from this one and its solution type.
  KROTopRibSupport* Clone() const;

  KROCell* GetSuppCell() const { return _cell; }
  int GetSupportType() const { return _kind; }
  int GetOrientation() const { return _orientation; }
  int GetSolType() const { return _solType; }
  void SetSolType(int t) { _solType = t; }
  int GetDimension() const { return _cell ? _cell->GetDimension() : -1; }
  unsigned char IsSplitWithFaceMode() const { return _splitWithFace; }
  void UnsetSplitWithFaceMode() { _splitWithFace = 0; }
  KROComplFace* GetComplFace() const { return _complFace; }
  void SetComplFace(KROComplFace* c) { _complFace = c; }
  void SwitchOrientation() { _orientation = -_orientation; }
  // Raises 0x20002 while the support is switched to a complementary face.
  void SetSuppCell(KROCell* cell);

  // ---- switch to the complement across a loop of the face (or beyond a
  // vertex of the edge) the ribbon leaves. A switch, to or back, reverses
  // the orientation and trades the solution types 1 and 2 (bit 2 set: minus
  // 1; else bit 1 set: plus 1, but not back from a type holding bit 4).
  // The built face while switched, else null.
  KROFace* GetComplementaryFace() const;
  // The face left while switched, else the cell when a face, else null.
  KROFace* GetInitialFace() const;
  // The face left while switched, else null.
  KROFace* GetOldSuppCell() const;
  // To that complementary face; 0x20002 when already switched.
  void SwitchToComplement(KROComplFace* complement);
  // Across the contact cell (a boundary edge or vertex of the support's
  // cell): a face support is extrapolated on that border, then switched to
  // the complementary face of its loop there, the one the macro tool holds
  // or a new one; an edge support moves to the complement of its edge
  // beyond the contact vertex, made in the creation body. Nothing found
  // raises 0x20002.
  void SwitchToComplement(KROTopRibMacroTool* macro, int32_t index, KROCell* contact, KROCurve* trackCurve,
                          const KROCrvLimits* trackLimits);
  void SwitchToComplement(KROTopRibTool* tool, int32_t index, KROCell* contact, KROCurve* trackCurve,
                          const KROCrvLimits* trackLimits);
  // Back to the face left; nothing when not switched.
  void SwitchBackToInitial();
  // Extrapolates the face's surface beyond the border the contact cell lies
  // on (the nearest sides of the face's limits to its vertices) by at least
  // the minimal ratio, more when a track leaving there needs room. A
  // support without cell raises error 23; other than a face, no change.
  void ExtrapolSupportOnBorder(double minimalRatio, KROCell* contact, KROEdge* edge, KROCurve* trackCurve,
                               const KROCrvLimits* trackLimits);
  // Extended limits (a surface box for a face, curve limits otherwise);
  // null when the cell's own limits serve.
  const KROSurLimits* GetExtendedSurLimits() const;
  const KROCrvLimits* GetExtendedCrvLimits() const;
  void SetExtendedLimits(const KROSurLimits& limits);
  void SetExtendedLimits(const KROCrvLimits& limits);

  // The face, its surface, the orientation (the face's on its surface times
  // the support's) and the limits widened by the ratio within the surface's
  // valid box (extended limits when set, else the surface's). A support
  // that is not a face raises 0x20006; a surface without factory error 23.
  void GetGeometry(KROFace*& face, KROSurface*& surface, int& orientation, double ratio, KROSurLimits& limits,
                   int extrapolate = 0) const;
  // The edge, its edge curve, the orientation and the limits widened by the
  // ratio within the edge curve's limits (extended limits when set, else
  // those of the edge's vertices). A support that is not an edge raises
  // 0x20006.
  void GetGeometry(KROEdge*& edge, KROEdgeCurve*& curve, int& orientation, double ratio, KROCrvLimits& limits) const;
  // A clone whose extended limits hold the contact's parameter (across the
  // seam of a closed surface when the contact lies on the far side: then
  // of solution type 8). The caller owns it.
  static KROTopRibSupport* Create(const KROTopRibSupport& support, const KROSupContact& contact);

  // Same cell, solution type and orientation; or one face seen through its
  // complement (one support switched, the other on the face it left) with
  // opposite orientations and solution types whose sum holds bit 1 or 2.
  bool IsEquivalentTo(const KROTopRibSupport& other) const;

  // Appends a bumper (at most two, null cells refused); answers the number
  // of bumpers, 0 when none was added.
  int AddBumper(KROCell* cell, int side);
  KROCell* GetBumper(int index, int* side = nullptr) const;
  int GetNumberOfBumpers() const { return _bumpers.Size(); }
  // Raises 0x20006 outside 1..number of bumpers.
  void SetCoveredBumper(int index);
  int GetCoveredBumper() const { return _coveredBumper; }

 private:
  void CopyFrom(const KROTopRibSupport& other, bool limits);
  void FreeLimits();
  void TradeSolTypes(bool back);

  KROCell* _cell = nullptr;
  KROComplFace* _complFace = nullptr;
  int32_t _orientation = 0;
  int32_t _kind = 0;
  int32_t _solType = 8;
  void* _limits = nullptr;
  bool _limitsOnSurface = false;
  unsigned char _splitWithFace = 1;
  KROListPtrKROCell _bumpers;
  KRORawCollint _bumperSides;
  int32_t _coveredBumper = 0;
};

// Candidate next supports of one support of a nuplet (positions from 1).
class KRO_BREPOPS_EXPORT KROTopRibSupCand {
  KRO_DECLARE_CLASS_POOL(KROTopRibSupCand)
 public:
  enum { Unlocked = 4 };
  KROTopRibSupCand() = default;
  ~KROTopRibSupCand();
  KROTopRibSupCand(const KROTopRibSupCand&) = delete;
  KROTopRibSupCand& operator=(const KROTopRibSupCand&) = delete;

  void Clear();
  int IsUpToDate(int mode) const { return _lock == mode; }
  void Lock(int mode) { _lock = mode; }
  void UnLock() { _lock = Unlocked; }
  int HasNewSupport() const { return GetNbSupportCandidates() > _position ? _position + 1 : 0; }
  int GetCurrentSupportPosition() const { return _position; }
  int GetNbSupportCandidates() const { return _candidates ? _candidates->Size() : 0; }
  KROTopRibSupport* ReadSupportCandidate(int position) const;
  void SetSupportCandidate(int position, KROTopRibSupport* support);
  void InsertSupportCandidate(int position, KROTopRibSupport* support);
  KROListPtrKROTopRibSupport* GetSupportCandidatesList();
  void ClearSupportCandidates(int first, int last);
  void Remove(int position);
  bool RemoveIfOld(int position);
  // Adds the support unless an equivalent one is held (a copy with the copy
  // flag; otherwise the set takes it, and deletes it when not added).
  bool AddIfNew(KROTopRibSupport* support, bool copy);
  int AddIfNew(KROListPtrKROTopRibSupport& supports, bool copy);
  // The candidate at the position (made current); with a nuplet, outside
  // the candidates, the nuplet's own support at that index (a copy kept by
  // the set). With a nuplet, a candidate outside its support (type bit 2,
  // not switched) takes type 2 when the nuplet's support is outside too,
  // else is switched to the complement across the contact's link cell at
  // that end and takes type 1.
  KROTopRibSupport* GetSupportCandidate(int position, int supportIndex, KROTopRibNuplet* nuplet, int end);
  KROTopRibSupport* GetSupportCandidateOnly(int position, int supportIndex, KROTopRibNuplet* nuplet, int end);
  void Freeze() { _frozen = 1; }
  bool IsFrozen() const { return _frozen && GetNbSupportCandidates() > 0; }

 private:
  KROListPtrKROTopRibSupport* _candidates = nullptr;
  int32_t _position = 0;
  int32_t _lock = Unlocked;
  unsigned char _frozen = 0;
  KROTopRibSupport* _default = nullptr;
};

// Data recorded per support between two consecutive nuplets: the common
// cell of their tracks, the status of each side and of the joint, the gaps,
// and the parameters used to deform a track at its start or end. Copies
// hold parameters of their own.
class KRO_BREPOPS_EXPORT KROTopRibSuppConnexion {
 public:
  KROTopRibSuppConnexion() = default;
  KROTopRibSuppConnexion(const KROTopRibSuppConnexion& other);
  KROTopRibSuppConnexion& operator=(const KROTopRibSuppConnexion& other);
  ~KROTopRibSuppConnexion();

  KROCell* GetCell() const { return _cell; }
  KROCell* GetSecondCell() const { return _secondCell; }
  // The common cell, the link vertex recorded with it, and the parameter on
  // the cell (a surface or a curve parameter by the cell's geometry).
  void SetCell(KROCell* cell, KROCell* second = nullptr);
  void SetParamOnCell(const KROSurParam& p);
  void SetParamOnCell(const KROCrvParam& p);
  const KROSurParam* GetSurParamOnCell() const;
  const KROCrvParam* GetCrvParamOnCell() const;
  // Status of side 1, side 2 (the two nuplets) and the joint (3): bit 4 the
  // side's track is cut at the common cell, bit 2 a deformation is needed.
  unsigned int& Status(int which) { return _status[which - 1]; }
  // Gaps: first side, second side, their sum and the largest.
  double& Gap(int which) { return _gaps[which - 1]; }
  bool HasDefGeo() const;

  void SetDataForDeformationStart(const KROCrvParam& onTrack, const KROSurParam& target, const KROCrvParam* onEC);
  void SetDataForDeformationEnd(const KROCrvParam& onTrack, const KROSurParam& target, const KROCrvParam* onEC);
  void RemoveDataForDeformationStart();
  void RemoveDataForDeformationEnd();
  unsigned char IsStartDeformationSet() const { return _startSet; }
  unsigned char IsEndDeformationSet() const { return _endSet; }
  const KROCrvParam* GetStartParamOnTrack() const { return _startOnTrack; }
  const KROCrvParam* GetEndParamOnTrack() const { return _endOnTrack; }
  const KROCrvParam* GetStartParamOnEdgeCurve() const { return _startOnEC; }
  const KROCrvParam* GetEndParamOnEdgeCurve() const { return _endOnEC; }
  const KROSurParam* GetStartTarget() const { return _startTarget; }
  const KROSurParam* GetEndTarget() const { return _endTarget; }

 private:
  void Free();
  void CopyFrom(const KROTopRibSuppConnexion& o);
  static void SetDeformation(const char* name, const KROCrvParam& onTrack, const KROSurParam& target,
                             const KROCrvParam* onEC, unsigned char& set, KROCrvParam*& heldOnTrack,
                             KROSurParam*& heldTarget, KROCrvParam*& heldOnEC);
  static void RemoveDeformation(const char* name, unsigned char& set, KROCrvParam*& onTrack, KROSurParam*& target,
                                KROCrvParam*& onEC);

  KROCell* _cell = nullptr;
  KROCell* _secondCell = nullptr;
  KROSurParam* _surOnCell = nullptr;
  KROCrvParam* _crvOnCell = nullptr;
  unsigned int _status[3] = {1, 1, 1};
  double _gaps[4] = {0, 0, 0, 0};
  unsigned char _startSet = 0;
  unsigned char _endSet = 0;
  KROCrvParam* _startOnTrack = nullptr;
  KROCrvParam* _endOnTrack = nullptr;
  KROCrvParam* _startOnEC = nullptr;
  KROCrvParam* _endOnEC = nullptr;
  KROSurParam* _startTarget = nullptr;
  KROSurParam* _endTarget = nullptr;
};

#endif
