#ifndef KROSweepEngine_h
#define KROSweepEngine_h
// The sweep's engine behind the installed KROSweep: the state of one sweep
// and its stages, each defined in a file of its own under src/ (settings
// and the run's pipeline in KROSweep.cpp, the profile's checks in
// KROSweepProfileCheck.cpp, the topological extrusion in KROSweepTopo.cpp,
// the geometric extrusion and the mitres in KROSweepGeom.cpp, the profile's
// extension and closure in KROSweepClosure.cpp, the relimitation and the
// boolean in KROSweepRelimit.cpp (the graph of pieces in
// KROSweepRelimit2.cpp), the reference plane in KROSweepRefPlane.cpp).
// The kinds' engines (KROSweepKinds.h) replace virtual steps. Hosts never
// see it: KROSweep and its kinds hand every operation to the engine they
// own.
#include <functional>
#include <memory>
#include <vector>

#include "KROBoolType.h"
#include "KROBrepOpsExport.h"
#include "KROCell.h"
#include "KROListPtr.h"
#include "KROMathAxis.h"
#include "KROMathDirection.h"
#include "KROMathPlane.h"
#include "KROMathPoint.h"
#include "KROMathTransformation.h"
#include "KROSweepGeo2.h"
#include "KROSweepLimit.h"

class KROBody;
class KRODomain;
class KROEdge;
class KROSetOfCrvParams;
class KROFace;
class KROGeoFactory;
class KROMathBox;
class KROPCurve;
class KROPLXJournalList;
class KROPlane;
class KROSurface;
class KROVertex;

namespace kro_brepops {
class Brep;
class BrepCell;
class Journal;
class Spec;
class SpecCell;
}  // namespace kro_brepops

class KRO_BREPOPS_EXPORT KROSweepEngine {
 public:
  // Makes the (empty) result body in the factory and the sweep's journal as
  // a child of the caller's; Start and End are offset limits at 0.
  KROSweepEngine(KROGeoFactory* factory, KROBody* profile, KROBody* center, KROPLXJournalList* journal);
  virtual ~KROSweepEngine();
  // The sweep owns its limits, operand, journal and tables: no copies.
  KROSweepEngine(const KROSweepEngine&) = delete;
  KROSweepEngine& operator=(const KROSweepEngine&) = delete;

  void SetProfile(KROBody* profile);
  KROBody* GetProfile() const { return _profile; }
  KROBody* GetCenter() const { return _center; }

  // Replaces the limit at the position (nothing outside 0..3).
  void SetLimit(KROLimit id, KROLimitType type, unsigned char axisReverted, double offset, KROGeometry* limit,
                KROBody* propagationBody, KROPropagationType propagation, unsigned char thickness);
  void SetLimit(KROLimit id, KROLimitType type, unsigned char axisReverted, double offset, KROListPtrKROCell& cells,
                KROBody* propagationBody, KROPropagationType propagation, unsigned char thickness);
  // Null outside 0..3 or when unset. Limits live until the sweep is deleted.
  KROSweepLimit* GetLimit(int id) const;
  // During Run: whether the analysis before the relimitation made the
  // center limit `id` a location (an Until limit on a body besides the
  // reference), which the relimitation then splits off; the limit keeps
  // its Until type.
  bool IsLocation(int id) const { return id >= Start && id <= EndProfile && _location[id]; }
  // Unless the sweep is a revolution, closure on makes both profile limits
  // LastAlongAxis limits on the closure body; off removes them.
  void SetProfileClosure(unsigned char closure, KROBody* body);
  unsigned char GetProfileClosure() const { return _closure; }
  // Whether the profile closure's limits cut the swept solid: a prism or a
  // general sweep with closure on and a profile limit on a body (its
  // propagation body, or an Until limit's own body); the sweep is then
  // relimited on the graph of pieces.
  bool ClosureCuts() const;
  void SetBoolean(KROBoolType type, KROBody* operand);
  KROBody* GetBoolean(int& type) const;
  void SetVirtualBoolean(unsigned char on) { _virtual = on; }
  unsigned char IsOperationVirtual() const { return _virtual; }
  void SetBothResult(unsigned char on) { _both = on; }
  unsigned char IsBothResult() const { return _both; }
  void SetExtrapolationOnly(unsigned char on) { _extrapolationOnly = on; }
  // The old shape: where the relimitation would combine the operand of a
  // virtual boolean asking for both results (the analysis of the limits
  // leaves the operand to it), it builds the relimited sweep alone and no
  // boolean result; "KROPLXOldShapeOn" does the same for every sweep.
  void SetOldShapeRequested(unsigned char on) { _oldShape = on; }
  void SetSimplification(unsigned char on) { _simplification = on; }
  void SetFreezeMode(unsigned char on) { _freeze = on; }

  // The pipeline: profile and center checked, topology, geometry, limit
  // cells, loops closed, journal. On an error the run's records are
  // released and the error goes on to the caller.
  void Run();

  // Raises KROTopOpInError 10 "TopOpInInvalidGeometry" when there is no
  // result or it holds no cell.
  KROBody* GetResult() const;
  // Raises TopologicalOperatorsInternalError 0x20005 ("BadSweepTopology")
  // when there is no boolean result or it holds no cell.
  KROBody* GetBooleanResult() const;
  unsigned char InvariantResult() const { return _invariant; }
  KROPLXJournalList* GetTopReport() const { return _topReport; }
  KROPLXJournalList* GetBooleanTopReport() const { return _booleanReport; }
  KROListPtrKROCell GetTopCellList() const { return _top; }
  KROListPtrKROCell GetBottomCellList() const { return _bottom; }
  KROSweepType GetSweepType() const;
  // The profile's plane, its normal along the sweep: for a revolution the
  // plane through the axis origin spanned by the axis's first two
  // directions; otherwise the plane of the profile's first face
  // ("TopOpInInvalidProfileBody" without a planar one), its normal turned
  // along the prism's direction, or, for the other kinds, along the center
  // where the center crosses the profile (a crossing on exactly one center
  // cell, else "TopOpInInvalidProfileBody"). A turned plane keeps its origin.
  KROMathPlane GetRefPlane();
  // First and last vertex of a one-wire body, the edges there and the
  // vertices' sides on them.
  void GetBodyExtremities(KROBody* body, KROVertex*& first, KROEdge*& firstEdge, int16_t& firstSide, KROVertex*& last,
                          KROEdge*& lastEdge, int16_t& lastSide) const;
  // The same of the swept profile: during Run the profile the closure
  // built, else the given one.
  void GetProfileExtremities(KROVertex*& first, KROEdge*& firstEdge, int16_t& firstSide, KROVertex*& last,
                             KROEdge*& lastEdge, int16_t& lastSide) const;
  // With the profile closure on, after Run: the edges of the swept profile
  // the closure added are appended to `added`, those that lie on an edge of
  // the given profile to `given`. Closure off: both lists stay as they are.
  virtual void GetProfileCell(KROListPtrKROCell& added, KROListPtrKROCell& given);

 protected:
  // ---- virtual steps
  virtual void SetVerifCenter();
  virtual void SetVerifProfile();
  virtual void Report();
  virtual void Clear();
  virtual void Clear2();
  // The co-operand surfaces: the surfaces of the faces of the operand body
  // and of each limit's body (its limiting element when a body, and its
  // propagation body; offsets from the profile aside), each body once, and
  // a limit's limiting element when it is a surface; each surface once.
  void CoOperandsSurface(KROListPtr<KROSurface>& surfaces);
  // The surfaces of the faces of the body added to the list, each once.
  static void CoOperandsSurface(KROBody* body, KROListPtr<KROSurface>& surfaces);
  virtual KROBody* SweepCnt(KROGeoFactory* factory);
  virtual KROBody* SweepProf(KROGeoFactory* factory);
  virtual void SetCenter() {}
  virtual KRODomain* TopoMerge(KRODomain* center, KRODomain* profile, KRODomain* created);
  virtual void MakeSelfSafe() {}
  virtual void FixDegenerateCells() {}
  virtual bool IsDegenerate(KRODomain*) { return false; }
  virtual bool IsDegenerate(KROCell*) { return false; }
  virtual void PostGeoExtrude();
  virtual void NonIsoExtrude() {}
  virtual bool IsCenterVertexC1(KROVertex*) { return true; }
  virtual void GetCenterEdgeLimits(KROEdge* edge, KROCrvLimits& limits);
  virtual void GeoExtrude(kro_brepops::BrepCell* record);
  virtual void GeoExtrude();
  virtual void GeoExtrudeLate(kro_brepops::BrepCell* record);
  virtual void CenterExtrapole() {}
  // The open profile wire extended at its ends up to the profile limits
  // (their propagation body when it closes, else their limiting element;
  // "TopOpInInvalidProfileBody" without either): to pass a plane, or the
  // element's box. A revolution's Next/Thru/Last profile limit learns its
  // axis reversal from the end tangent, and status 1 when that tangent lies
  // in the reference plane. Answers the profile itself when no profile
  // limit stops anywhere, else a new body.
  virtual KROBody* ProfileExtrapole(KROBody* profile);
  KROBody* ProfileExtrapoleBasic(KROBody* profile, double length);
  // The extended open wire closed into one planar face: by a straight
  // segment when its end tangents are within half a degree of each other,
  // else by an arc bulging along the turn of the tangents, of the radius
  // of the profile limits' elements ("TopOpInInvalidProfileBody" for a
  // profile other than one wire, or one that spans no plane).
  virtual KROBody* ProfileClose(KROBody* profile);
  // With the profile closure on, a profile of wires that is not one open
  // wire must bound faces: the profile checker's first error for an empty
  // wire ("TopOpIntExtrudeEmptyWire", 42), an open wire among several
  // ("TopOpInExtrudeOpenProfile", 30) or wires that meet
  // ("TopOpInExtrudeOverlappingProfiles", 28); then the faces of its closed
  // wires on the surface all their edges have pcurves on
  // ("TopOpInInvalidProfileBody" without one), refused with
  // "TopOpInInvalidProfileBody" when a face's boundary crosses itself or
  // two faces cross. Answers those faces in a new body (reported made from
  // the wires' edges), or the profile itself when no face is needed (one
  // open wire for the closure, or a profile holding faces).
  KROBody* FaceProfile(KROBody* profile);
  // With the simplification on, after the topological and geometric steps:
  // the faces of the result that several profile edges made on one surface
  // (their last images in the sweep's journal) merge, each group with the
  // kernel's KROSimplifyOperator, the merges reported in the sweep's
  // journal. Answers whether there was a group.
  bool SimplifyBySurface();
  // How a chain runs from one corner to the next: straight (radius 0 and
  // no curve), along the circle of that centre and radius through
  // `middle`, the point halfway along the edge, or along `curve`, the
  // edge's curve of another kind as a NURBS of the model (defined with the
  // closure; `middle` halfway along the edge).
  struct ChainCurve;
  struct ChainArc {
    double radius = 0.0;
    KROMathPoint centre, middle;
    std::shared_ptr<const ChainCurve> curve;
  };
  // The planar face of `normal` (a unit vector) bounded by the chain's
  // segments and a closing curve from its last corner back to its first:
  // the segment when `radius` is 0, else an arc bulging across the chord
  // toward `bulge`, through both ends and the point at (1 + cos a) radius
  // from the chord's middle, sin a = chord / (2 radius) (a right angle for
  // a longer chord): for a short chord the far point of the circle of that
  // radius through both ends. "TopOpInInvalidProfileBody" for a chain off
  // the plane or closing on itself.
  KROBody* ClosedProfileFace(const std::vector<KROMathPoint>& chain, const KROMathVector& normal, double radius,
                             const KROMathVector& bulge, const std::vector<ChainArc>* arcs = nullptr);
  // Whether the profile, one wire ("TopOpInInvalidProfileBody" otherwise),
  // has two ends.
  bool IsOpenWire(KROBody* profile) const;
  // The sum of the cross products of the chain's fan from its first corner:
  // along the normal of a planar chain, zero for corners on one line.
  static KROMathVector ChainNormal(const std::vector<KROMathPoint>& chain);
  // ReportClosedProfile for the one face of `closed`, cells at `wireEnd`
  // coming from the wire's last edge.
  void ReportClosedFace(KROBody* profile, KROBody* closed, const KROMathPoint& wireEnd);
  // The profile limits' vertices: the closed face's corners at the
  // extended start and end.
  void SetProfileLimitCorners(KROBody* closed, const KROMathPoint& start, const KROMathPoint& end);
  // The corners of a one-wire profile in the wire's order, edges of any
  // curve: `arcs` gets one entry per step of the chain
  // ("TopOpInInvalidProfileBody" for an edge without vertices or curve).
  std::vector<KROMathPoint> ProfileChain(KROBody* profile, std::vector<ChainArc>& arcs) const;
  // Reports, in the sweep's journal, each cell of the face that closes the
  // one-wire profile `wire` as made from the wire: an edge from the wire's
  // edges lying along it (straight edges only), else from the wire's last
  // edge when it touches `wireEnd`, else from its first; a vertex from the
  // wire's vertex there, else from the last edge at `wireEnd` or `tail`,
  // else from the first; the face from every edge of the wire.
  void ReportClosedProfile(KROBody* wire, KROFace* face, const KROMathPoint& wireEnd, const KROMathPoint& tail);
  // The corners of the profile extended up to its profile limits (as
  // ProfileChain); the extended wire is removed, with what its extension
  // reported.
  std::vector<KROMathPoint> ExtendedChain(KROBody* profile, std::vector<ChainArc>& arcs);
  // For a chain step along a curve: the lowest value of (p - origin) .
  // across over it (within the resolution), and its cut where, going from
  // its first end (`atStart`) or its last toward its other end, it first
  // reaches that value 0: the step is shortened to end there, `tip` set to
  // the point; false when it does not reach it.
  double ChainCurveLowest(const ChainArc& step, const KROMathPoint& origin, const KROMathVector& across) const;
  bool CutChainCurve(ChainArc& step, bool atStart, const KROMathPoint& origin, const KROMathVector& across,
                     KROMathPoint& tip) const;
  // Removes the items reported into the sweep's journal after its first
  // `reported` ones (what a removed working body reported).
  void DropReportsSince(int reported);
  void RemoveClosedProfile();
  // The swept body combined with the operand by the kernel's booleans
  // (union, intersection, or the operand minus the swept body): the
  // combination replaces the result, or, for a virtual operation with both
  // results asked, becomes the boolean result with a report list of its
  // own. An empty combination raises "TopOpInInvalidGeometry" and leaves
  // an empty result.
  void RelimitBoolean();

 public:
  // Reached by the module's tests too.
  // What the relimitation leaves to the steps after it (split, thickness,
  // boolean), from the distinct bodies of the limits (the limiting element
  // when it is a body, else the propagation body; a limit without either
  // takes the previous limit's) and the operand. The reference body is the
  // operand, else the first Next/Thru/Last or cell limit's body. No body:
  // 0. One body: without operand 0 (1 with a thickness flag); the operand
  // itself 0 (2 with thickness); another operand 1 (2 with thickness). Two
  // or more: the operand among them 2; another operand 1 (2 with
  // thickness); no operand 1 for exactly two Until bodies, else 2. Where 2
  // comes with two or more bodies and no thickness decides it, the Until
  // limits on a body other than the reference become LocationAlongAxis.
  // Raises "TopOpInInvalidProfileBody" (2) for a Next/Thru/Last or Until
  // limit without a body.
  int RelimitAnalyse() { return RelimitAnalyse(false); }
  // The same, a surface or face Until limit not made a skin counting as a
  // body of its own when `surfacesAsBodies` is set (the prism, which cuts
  // at its planes and faces itself).
  int RelimitAnalyse(bool surfacesAsBodies);

 protected:
  // Until limits on a plane, or on a face without a propagation body, of
  // the sweeps relimited on the graph of pieces: each becomes a skin body
  // (a plane's over the result's box and 0.2 beyond, reported made from
  // the plane; a face's holding the face itself), set as the limit; one
  // skin serves every limit on one surface. RestoreSurfaceLimits gives the
  // limits their own geometry back and removes the skins.
  void PrepareSurfaceLimits();
  void RestoreSurfaceLimits();
  // Until center limits on a surface other than a plane, or on a list of
  // faces without a propagation body, of every kind: each becomes a skin
  // body, set as the limit, relimited on the graph as a body is (a
  // surface's skin covers it whole within its limits, at most four faces,
  // reported made from the surface; a list's holds the faces themselves).
  // Skins are shared as PrepareSurfaceLimits' are and go with them.
  void PrepareLimitSkins();
  // Whether the result is relimited on the graph of the pieces its limits'
  // bodies cut it into: the general sweep and the revolution at any center
  // limit stopping at a body, a plane or a face.
  virtual bool RelimitsOnGraph() const;
  // The relimitation on the graph of pieces (KROSweepRelimit2): the
  // result cut by the bodies of its center limits, the pieces each limit
  // keeps chosen, and the result built from them.
  void RelimitByGraph();
  // One try of it: the relimited result (and, in the two-results mode,
  // the boolean result); `split` gets the split skin made for it, if any.
  KROBody* RelimitOnce(KROBody*& split);
  // The body replaces the result, which goes; a body without cells raises
  // "TopOpInInvalidGeometry", leaving an empty result. While a profile
  // location waits for its trim, the swept body the first replacement
  // leaves stays (its cells mark the side beyond the location) until
  // ReleaseSwept.
  void ReplaceResult(KROBody* body);
  void ReleaseSwept();
  // A sweep closed on itself (a full turn) has no ends: where it starts,
  // a point on the swept profile and the sweep's way there, one for each
  // domain of the profile that holds faces. False for an open sweep.
  virtual bool SplitAtStart(std::vector<KROMathPoint>& at, std::vector<KROMathVector>& along);
  // A closed sweep may be split away from its profile instead: a skin
  // there (the sweep's to remove, reported made from the profile), for
  // each domain of the profile that holds faces a point on it and the
  // sweep's way there, and a point of the profile, which `fromProfile`
  // tells the searches to start from (else they start at the split). Null
  // when the sweep is not split so.
  virtual KROBody* SplitAway(std::vector<KROMathPoint>& at, std::vector<KROMathVector>& along,
                             std::vector<KROMathPoint>& profile, bool& fromProfile);
  // After a cut that failed across that skin: whether a narrower skin, its
  // margin past the profile halved, is left to try (false by default).
  virtual bool NarrowSplit() { return false; }
  // The body a center limit stops at: the Next, Thru, Last or Until
  // limit's own body, else its propagation body.
  static KROBody* StopBody(const KROSweepLimit* limit);
  // Whether a center limit stops at a body, a plane or a face.
  static bool StopsOnGraph(const KROSweepLimit* limit);

 public:
  // Reached by the module's tests too.
  // The first surface, among those of the pcurves of the body's first edge,
  // that every edge of the body has a pcurve on; null when none.
  KROSurface* GetBodyCommonSupport(KROBody* body) const;

 protected:
  // The kernel's boolean of a and b (union, intersection, or a minus b),
  // reported into journal: an edge or vertex made where a cell of the
  // current result meets another body's cell comes from the other's cells
  // only (kro_brepops::Journal::Transfer). Sets the invariant-result flag:
  // whether a comes out as it was (no face of the result from b's alone).
  KROBody* Combine(KROBoolType type, KROBody* a, KROBody* b, KROPLXJournalList* journal);
  // The result cut at the center limits given by a plane or a face (Until,
  // no offset), for every kind: trimmed by the face, or by a skin of the
  // plane over the result (TrimByFace); a sweep stopping at a body is
  // relimited on the graph instead. The prism cuts at planes its own way.
  virtual void RelimitByLimits();
  // A skin of the plane covering the shadow of the result's box along
  // `along` (not parallel to the plane), reported made from the plane into
  // the sweep's report; the caller removes it.
  KROBody* PlaneSkin(KROPlane* plane, const KROMathVector& along);
  // A center limit stopping at a plane, which the prism cuts at.
  static KROPlane* UntilPlane(const KROSweepLimit* limit);
  // The face of a center limit stopping at a face (Until, no offset); not
  // for a list of several cells.
  static KROFace* UntilFace(const KROSweepLimit* limit);
  // The surface, not a plane, of a center limit stopping at it (Until, no
  // offset).
  static KROSurface* UntilSurface(const KROSweepLimit* limit);
  // Whether a center limit stops at a list of several faces without a
  // propagation body (Until, no offset).
  static bool UntilFaces(const KROSweepLimit* limit);
  // Whether a limit given by cells, one of them not a face, has no
  // propagation body to stand for them.
  static bool CellsWithoutBody(const KROSweepLimit* limit);
  // The result trimmed by the face: the result is cut by the face, and the
  // cells holding a piece of the cells swept beyond it (`beyond`, the
  // generated cells at the far center vertex) go; the cut is reported into
  // the sweep's report. Raises "TopOpInInvalidGeometry" (10) when nothing
  // is left (a face that does not cut the result through) or when no cell
  // lies beyond (a full turn has no far end).
  void TrimByFace(KROFace* face, const KROListPtrKROCell& beyond);
  // Trims the result by the bodies of the profile limits marked as
  // locations, the side beyond each told by the cells its limit generated.
  void TrimAtProfileLocations();
  // The straight edges of a trimmed result split by the trim and left end
  // to end on one line merged into one (reported 25 into `journal`); the
  // tool and the bodies before the trim stay as they are.
  void MergeTrimmedEdges(KROBody* trimmed, KROBody* tool, KROPLXJournalList* journal);

  // ---- mapping between operand cells and generated cells
  kro_brepops::SpecCell* GetCenter(const KROCell* cell) const;
  kro_brepops::SpecCell* GetProfile(const KROCell* cell) const;
  void CreateBrep();
  kro_brepops::Brep* GetTable(int center, int profile) const { return _tables[3 * center + profile].get(); }
  kro_brepops::BrepCell* GetBrepCell(kro_brepops::SpecCell* center, kro_brepops::SpecCell* profile);
  kro_brepops::BrepCell* GetBrepCell(const KROCell* generated) const;
  KROCell* GetAssociateCntBrep(KRODomain* profileDomain, KROCell* center);
  KROCell* GetAssociateProfBrep(KROCell* profile);
  void GetCenterExtremities(KROVertex*& start, KROVertex*& end) const;
  void SetLimitBrep();

  // ---- topological extrusion
  KROBody* TopoExtrude(KROBody* center, KROBody* profile);
  KRODomain* TopoExtrude(KRODomain* center, KRODomain* profile);
  kro_brepops::BrepCell* TopoExtrude(kro_brepops::SpecCell* center, kro_brepops::SpecCell* profile);
  KRODomain* DomainExtrude(KRODomain* source, int increase, KROCell* created, KRODomain* fallback);
  // Visits the bounding cells of `of` with their sides and the bounding
  // domain of `created` taking their images: DomainExtrude at each new
  // domain of the walk, by `increase` (negative: the bounding cell's
  // dimension). visit(cell, side, domain) is called in place (no wrapper
  // object is made per walk).
  template <class Visit>
  void WalkBoundary(KROCell* of, int increase, KROCell* created, KRODomain* fallback, const Visit& visit);
  int16_t GetOrientation(KROCell* center, KROCell* profile);
  static int16_t GetSide(int16_t orientation, int16_t side, const KROCell* cell);
  KROSurParam GetPointOnFace(KROCell* face);
  void AddLoop(KRODomain* loop);
  void CloseLoops();
  // Every pcurve of a result edge on its faces held by the edge's curve.
  void HoldPCurves();

  // The geometry linking two records sharing one side (null otherwise).
  static KROGeometry* LinkingGeometry(kro_brepops::BrepCell* a, kro_brepops::BrepCell* b);

  // Removes a center body the kind built (in the construction factory) and
  // forgets it.
  void RemoveCenter(KROBody*& center);
  // Extent of the result along the direction from the point, 0.1 in from
  // each end.
  void LengthAlong(const KROMathPoint& point, const KROMathDirection& direction, double& min, double& max) const;
  // Input and internal errors of the sweeps (never return).
  [[noreturn]] static void RaiseInput(int number, const char* key);
  [[noreturn]] static void RaiseInternal(int number, const char* key);
  // Whether a domain of the body holds a cell (false for no body).
  static bool HoldsCells(KROBody* body);

  int _type = 0;
  KROPLXJournalList* _topReport = nullptr;
  KROPLXJournalList* _booleanReport = nullptr;
  std::unique_ptr<kro_brepops::Journal> _journal;
  KROGeoFactory* _factory;
  std::unique_ptr<KROSweepGeo2Def> _geoDef;
  KROBody* _givenProfile;
  KROBody* _closedProfile = nullptr;  // the last run's closed profile, removed with the sweep
  KROBody* _givenCenter;
  KROBody* _profile;
  KROBody* _center;
  unsigned char _closure = 0;
  std::unique_ptr<KROSweepLimit> _limits[4];
  std::unique_ptr<kro_brepops::SweepOper> _operand;
  unsigned char _virtual = 0;
  unsigned char _both = 0;
  unsigned char _extrapolationOnly = 0;
  std::unique_ptr<kro_brepops::Spec> _profileSpec;
  std::unique_ptr<kro_brepops::Spec> _centerSpec;
  std::unique_ptr<kro_brepops::Brep> _tables[6];
  KROListPtrKROCell _top;
  KROListPtrKROCell _bottom;
  std::vector<KRODomain*> _loops;
  KROBody* _result = nullptr;
  KROBody* _booleanResult = nullptr;
  std::unique_ptr<KROPLXJournalList> _ownBooleanReport;
  // The relimitation on the graph combined the operand already (a virtual
  // boolean with both results).
  bool _combinedOnGraph = false;
  unsigned char _invariant = 0;
  unsigned char _oldShape = 0;
  // What the analysis of the limits' bodies answered for this run (0: the
  // relimitation does everything, the operand's combination included).
  int _analysis = 0;
  unsigned char _simplification = 0;
  unsigned char _freeze = 1;
  unsigned char _existingOff = 1;
  // The surfaces of the operand and of the limits' bodies and surfaces that
  // the geometric extrusion may take in place of identical swept ones
  // (collected by `Run` when the existing-surfaces-off flag is clear).
  KROListPtr<KROSurface> _coOperands;
  // During the geometric extrusion's passes: the limits of the profile and
  // center edges, each read once for all the cells it makes.
  struct EdgeLimits {
    KROCell* edge;
    bool center;
    KROCrvLimits limits;
  };
  std::vector<EdgeLimits>* _edgeLimits = nullptr;
  // During the same passes: the edges around a profile or center vertex
  // in its body, with the vertex's side and geometry on each (a profile
  // edge closed on the vertex twice, once per side), each vertex's read
  // once for all the cells it makes.
  struct VertexUse {
    KROCell* edge;
    int16_t side;
    KROGeometry* onEdge;
  };
  struct VertexUses {
    KROCell* vertex;
    bool center;
    std::vector<VertexUse> uses;
  };
  std::vector<VertexUses>* _vertexUses = nullptr;
  const std::vector<VertexUse>& UsesAround(KROCell* vertex, bool center, std::vector<VertexUse>& scratch);
  // During the topological extrusion: the orientation of each (center
  // edge, profile face) pair, worked out once for the volume and its faces.
  struct PairOrientation {
    KROCell* center;
    KROCell* profile;
    int16_t orientation;
  };
  std::vector<PairOrientation>* _orientations = nullptr;
  // From a prism's geometric extrusion to the joining of its pcurves: the
  // pcurve set on each (edge, face, side) use, in the order set, so that
  // neither the extrusion's last pass nor the joining asks the edges for
  // them again. `_pcurvesKnown` is cleared when anything else may have
  // changed them (a revolution's merges, a general sweep's own pcurves,
  // cells removed after the extrusion).
  struct SetPCurve {
    KROCell* edge;
    KROCell* face;
    int16_t side;
    KROPCurve* pcurve;
  };
  std::vector<SetPCurve> _setPCurves;
  // With them, the faces each generated edge bounds, in the body's order,
  // as the extrusion's last pass read them (an edge bounding none with a
  // null face).
  struct EdgeFace {
    KROCell* edge;
    KROCell* face;
  };
  std::vector<EdgeFace> _edgeFaces;
  bool _pcurvesKnown = false;
  // Whether the topological extrusion merged volumes into one no record
  // holds (a profile of several faces).
  bool _mergedVolume = false;
  void SetPCurveOn(KROEdge* edge, KROFace* face, int16_t side, KROPCurve* pcurve);
  // The pcurve this run set on the use, or null.
  KROPCurve* KnownPCurve(const KROCell* edge, const KROCell* face, int16_t side) const;
  KROListPtr<KROSurface> _coSurfaces;
  // The limits PrepareSurfaceLimits gave a skin: their own geometry and
  // initial geometry, and the skin.
  struct PreparedLimit {
    KROSweepLimit* limit;
    KROGeometry* given;
    KROGeometry* initial;
    KROBody* skin;
  };
  std::vector<PreparedLimit> _prepared;
  bool _location[4] = {false, false, false, false};
  // A profile location's trim is to come: the swept body stays as
  // _sweptKept once a relimitation replaces it.
  bool _keepSwept = false;
  KROBody* _sweptKept = nullptr;
};
#endif
