#ifndef KROTopRibUnTwistVFill_h
#define KROTopRibUnTwistVFill_h
// The untwisting of one twisted area of a blend ribbon. The area lies
// between two boundary points on the twisted support's track; the ribbon
// crosses itself beyond it (the crossing contact, possibly unknown). The
// object looks for a circle of one radius touching both supports at the
// two boundary points (CheckInit), or for a circular isoparametric line of
// the twisted support at a boundary point (FindCircularities), from which a
// reconfigured ribbon would roll to the crossing contact; the area is then
// closed by zipping or by a face of the filling function.
//
// The search: at the two boundary points a circle of one radius touching
// both supports gives the default start (the reconfigured ribbon starts
// from both boundary points); otherwise each circular isoparametric line
// of the twisted support at a boundary point is tried as a circular
// ribbon, whose end gives the other start. The reconfigured ribbon (of
// constant radius, or of a radius varying along a guide from the start to
// the crossing contact) then runs to the crossing contact; the area is
// closed by zipping its start edges onto the twisted track when the track
// lies in the circle's plane, else by one face of the filling function
// over the contour of the cells recorded along the way. Without any
// reconfigured ribbon two straight ribbons toward the crossing contact and
// a filling face are tried. The old tracks inside the area go last.
//
// Diagnostics: 0 done, 1 no initialisation, 2 a ribbon does not start, 3
// the reconfigured ribbon is twisted, 4 it misses the crossing contact, 5
// a straight ribbon misses it twice, 6 it does not end in one point, 7
// the zipping failed, 8 the filling failed, 10 nothing to fill, 11 no
// filling function, 12 a contour with more edges than faces.
//
// Errors: 0x20016 (TopologicalOperatorsInternalError) from the constructor
// when the twisted side is not a rolling end support of the ribbon's macro
// tool or borders no blend surface; 0x20001 when CheckInit or the
// reconfigured ribbon finds no pcurve of an edge on its face; 0x20011 out
// of Run for a boundary step without face support, without pcurve of its
// track or with an end parameter on another curve; 0x20008 for an old
// track whose face lies outside the twisted support's domain.
#include <cstdint>
#include <memory>

#include "KROBrepOpsExport.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROListPtr.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KRORawColl.h"
#include "KROSurParam.h"
#include "KROTopRibPool.h"
#include "KROTopRibUnTwist.h"
#include "KROVertex.h"

class KROBlendMacroTool;
class KROBlendRib;
class KROEdgeFilletRibbon;
class KROFilletRadius;
class KROPlanarRibMaker;
class KRORlmRib;
class KROTopRib;
class KROWire;
class KROBody;
class KRODomain;
class KROGeoFactory;
class KROPLXJournalList;
class KROShell;
class KROSupContact;
class KROSurface;
class KROTopRibMacroTool;

class KRO_BREPOPS_EXPORT KROTopRibUnTwistVFill {
  KRO_DECLARE_CLASS_POOL(KROTopRibUnTwistVFill)

 public:
  // The circle touching two supports, each at one point: its radius and
  // centre, the points, unit normals and signs (the side of each normal
  // the circle lies on), and how the radius changes along its axis.
  struct TouchingCircle {
    double radius = 0.0;
    KROMathPoint centre;
    KROMathPoint points[2];
    KROMathVector normals[2];
    int signs[2] = {0, 0};
    double slope = 0.0;
    unsigned char variable = 0;
  };

  // Takes ownership of the contact array (two entries, may be null).
  KROTopRibUnTwistVFill(KROBlendRib* ribbon, short sideToKeep, KROShell* skin, KROShell* newShell, int start,
                        const KROCrvParam& startParam, int end, const KROCrvParam& endParam, KROSupContact* contact,
                        int twistedSide, KROFillingFunction fill, KROPLXJournalList* journal);
  virtual ~KROTopRibUnTwistVFill();
  KROTopRibUnTwistVFill(const KROTopRibUnTwistVFill&) = delete;
  KROTopRibUnTwistVFill& operator=(const KROTopRibUnTwistVFill&) = delete;

  // Untwists the area; the outcome is GetDiagnostic.
  void Run();
  // The diagnostic (written to the standard output stream when not 0,
  // under the fillet trace).
  KROTopRibUnTwistDiagnostic GetDiagnostic() const;
  void GetCreatedNupletsList(KRORawCollint& list) const { list.Append(_created); }
  void GetChangedNupletsList(KRORawCollint& list) const { list.Append(_changed); }
  // A rolling support's (0 or 1) splitting edges on the skin; its side
  // status (2 when none was recorded).
  short GetSplittingEdgesOnRibbon(short support, KROListPtrKROEdge& edges) const;
  void GetSplittingEdgesOnPart(KROListPtrKROEdge& edges) const { edges.Append(_partEdges); }
  void GetSplittingVerticesOnRibbon(KROListPtrKROVertex& vertices, KROListPtrKROEdge& edges) const;

  short GetSideToKeep() const { return _sideToKeep; }
  int GetStart() const { return _start; }
  int GetEnd() const { return _end; }
  int GetTwistedSide() const { return _twistedSide; }
  int GetOtherRollingSide() const { return _otherSide; }
  int GetBorderingSide() const { return _borderingSide; }
  KROSupContact* GetContact() const { return _contact; }

  // ---- the geometry of the initialisation
  // The circle touching two surfaces at one parameter each: sign_k of
  // N_k . (p_(1-k) - p_k), n_k = sign_k N_k, r = (p1 - p0) . (n0 - n1) /
  // |n0 - n1|^2; rejected when |n0 - n1|^2 is at most the platform's
  // epsilon or the centres p_k + r n_k lie farther apart than
  // `resolution`. Accepted: `direction` becomes N0 x N1 (keeping its sense
  // against the direction given), the radius slope along it is set, and the
  // change is variable when |slope| exceeds `slopeResolution`.
  static unsigned char CheckInit(const KROSurface* const surfaces[2], const KROSurParam params[2], double resolution,
                                 double slopeResolution, KROMathDirection& direction, TouchingCircle& circle);
  // The same at vertices of edges on faces: each vertex's parameter on its
  // edge carried onto the pcurve of the edge on its face (0x20001 without
  // one); the factory's resolutions.
  unsigned char CheckInit(KROVertex* const vertices[2], KROEdge* const edges[2], KROFace* const faces[2],
                          TouchingCircle& circle);
  // The circular isoparametric lines of the surface through the parameter,
  // as the surface reports them: their radii (the exact iso circle's when
  // the surface gives one, else the inverse normal curvature), unit
  // tangents and unit second derivatives, the smaller radius first (the
  // circle along u first on a tie). Answers their count, 0 to 2.
  static int FindCircularities(const KROSurface* surface, const KROSurParam& param, double radii[2],
                               KROMathVector tangents[2], KROMathVector seconds[2]);
  // The zip check: the height h = |normal . (r n0)| (1 - c) / c of the
  // touching circle's arc over its chord plane, c = cos(theta / 2), theta
  // the angle between the normals (the factor left out for c = 0); 1 when
  // h is within the resolution.
  static unsigned char CheckZip(const KROMathVector& planeNormal, const TouchingCircle& circle, double resolution);

 // ---- the state of the search, for the tests
  int GetInitialNuplet(int k) const { return k == 0 || k == 1 ? _initial[k] : 0; }
  unsigned char IsDefaultStart() const { return _defaultStart; }
  unsigned char IsZipAllowed() const { return _zip; }
  unsigned char IsVariable() const { return _variable; }
  double GetRadius() const { return _radius; }
  const KROMathVector& GetPlaneNormal() const { return _planeNormal; }
  const KROMathDirection& GetDirection() const { return _direction; }
  KROVertex* GetBoundaryVertex(int k) const { return k == 0 || k == 1 ? _boundaryVertices[k] : nullptr; }
  KROEdge* GetBoundaryEdge(int k) const { return k == 0 || k == 1 ? _boundaryEdges[k] : nullptr; }
  KROFace* GetBoundaryFace(int k) const { return k == 0 || k == 1 ? _boundaryFaces[k] : nullptr; }
  int GetOldSplittingEdgeCount() const { return _oldEdges.Size(); }
  // The reconfigured ribbon's start at each end (0, 1): its vertex, its
  // edge and its face; the end a circular start began from (0 or 1).
  KROVertex* GetInitVertex(int k) const { return k == 0 || k == 1 ? _initVertices[k] : nullptr; }
  KROEdge* GetInitEdge(int k) const { return k == 0 || k == 1 ? _initEdges[k] : nullptr; }
  KROFace* GetInitFace(int k) const { return k == 0 || k == 1 ? _initFaces[k] : nullptr; }
  int GetCircularEnd() const { return _circularEnd; }

  // ---- closed forms of the construction steps
  // The end radius of the variable guide of length `length` from radius r
  // with slope `slope`: r + length slope, clamped to kMinEndRadiusRatio r
  // with a zero end slope below it.
  static void GetEndRadius(double radius, double slope, double length, double& endRadius, double& endSlope);
  // The arc length of the guide from the chord length and the angle phi
  // between its end tangents, as a circular arc's: chord (phi / 2) /
  // sin(phi / 2) (the chord for phi = 0).
  static double GetGuideLength(double chord, double phi);
  // The old-ribbon steps whose tracks go at the end: strictly between the
  // two initial steps of the ribbon's steps ribbonStart..ribbonEnd, from
  // first + 1 (the start past the end) to last - 1 (the end before the
  // start); none when that last one precedes that first one.
  static void GetStepsBetween(int32_t first, int32_t last, int32_t ribbonStart, int32_t ribbonEnd,
                              KRORawCollint& steps);
  // The smallest ratio of the variable guide's end radius to its start.
  static constexpr double kMinEndRadiusRatio = 0.2;

 // ---- the search alone (Run starts with it)
  // The boundary cells at the area's two ends and a start of the
  // reconfigured ribbon: 1 when found, else the diagnostic becomes 1.
  unsigned char FindInitForReconfigRib();

 private:
  void MapNupletParam(int32_t index, const KROCrvParam& param, int sign, KROVertex*& vertex,
                      unsigned char& atEndVertex, KROEdge*& edge, KROFace*& face, KROSurface*& surface,
                      KROSurParam& surParam, KROMathVector& direction);
  void SetDefaultInit();
  unsigned char GetInitFromCandidates(KROEdge*& edge, KROFace*& face);
  unsigned char CheckInitAndStore(KROVertex* const vertices[2], KROEdge* const edges[2], KROFace* const faces[2]);
  unsigned char TryCircularity(const KROMathVector& tangent, const KROMathVector& second);
  void CheckZip();
  KROFace* GetBlendFace(int32_t index) const;

  // ---- the construction steps
  void SetSplittingEdges(int32_t first, int32_t last);
  unsigned char GetExitGeometry(KROMathPoint& point, KROMathDirection& direction) const;
  unsigned char SetEdgeFilletRibbon();
  void CleanEdgeFilletRibbon();
  unsigned char RunReconfigRib();
  unsigned char CleanReconfigRib();
  void SetDisconnectCells(int k, KROTopRib* ribbon, int32_t position);
  void SetZipEdges();
  unsigned char ZipReconfigRibbon();
  void CleanZipRib();
  // Destroys a planar ribbon and its maker (the ribbon first) keeping the
  // boundary vertices, which the ribbon may start or end on but did not
  // make, as they were.
  void ReleaseRibbon(std::unique_ptr<KRORlmRib>& ribbon, std::unique_ptr<KROPlanarRibMaker>& maker);
  unsigned char RunStraightRibs();
  void CleanStraightRibs();
  unsigned char FillReconfigRibbon();
  void RemoveExtraCuttingEdges();

  KROBlendRib* _ribbon;
  short _sideToKeep;
  KROShell* _skin;
  KROBody* _creationBody = nullptr;
  KROTopRibMacroTool* _macroTool = nullptr;
  int _twistedSide;
  int _otherSide = 0;
  int _borderingSide = 0;
  KROSupContact* _contact;
  KROShell* _newShell;
  KROPLXJournalList* _journal;
  int _start, _end;
  KROCrvParam _startParam, _endParam;
  KROBody* _supportBody = nullptr;
  KRODomain* _supportDomain = nullptr;
  KROGeoFactory* _factory = nullptr;
  KROFillingFunction _fill;
  KROMathDirection _direction{1.0, 0.0, 0.0};
  KROMathVector _planeNormal{0.0, 0.0, 0.0};
  int _initial[2] = {0, 0};
  unsigned char _defaultStart = 1;
  int _circularEnd = 0;
  unsigned char _zipAlongRibbon = 0;
  double _radius = 0.0;
  double _slope = 0.0;
  unsigned char _variable = 0;
  unsigned char _zip = 0;
  KROVertex* _boundaryVertices[2] = {nullptr, nullptr};
  KROEdge* _boundaryEdges[2] = {nullptr, nullptr};
  KROFace* _boundaryFaces[2] = {nullptr, nullptr};
  KROVertex* _initVertices[2] = {nullptr, nullptr};
  KROEdge* _initEdges[2] = {nullptr, nullptr};
  KROFace* _initFaces[2] = {nullptr, nullptr};
  KRODomain* _initDomains[2] = {nullptr, nullptr};
  KROMathPoint _points[2];
  KROMathVector _normals[2];
  int _signs[2] = {0, 0};
  KROListPtrKROEdge _candidateEdges;
  KROListPtrKROFace _candidateFaces;
  int _cursor = 0;
  // The zip ribbon and its maker (the maker keeps the plane the ribbon
  // needs, so the ribbon goes first).
  std::unique_ptr<KROPlanarRibMaker> _zipMaker;
  std::unique_ptr<KRORlmRib> _zipRib;
  std::unique_ptr<KROBlendMacroTool> _reconfigMacro;
  std::unique_ptr<KROBlendRib> _reconfigRib;
  int _rolling[2] = {1, 2};
  int _guide = 2;
  unsigned char _flip = 0;
  KROEdgeFilletRibbon* _edgeRibbon = nullptr;
  KROFilletRadius* _radii[2] = {nullptr, nullptr};
  KROEdge* _guideEdge = nullptr;
  KROWire* _guideWire = nullptr;
  KROBody* _guideBody = nullptr;
  std::unique_ptr<KROPlanarRibMaker> _straightMakers[2];
  std::unique_ptr<KRORlmRib> _straightRibs[2];
  KROListPtrKROFace _oldFaces;
  KROListPtrKROEdge _oldEdges;
  KRORawCollint _oldOrientations;
  KROListPtrKROEdge _zipEdges;
  KROListPtrKROFace _zipFaces;
  KROTopRibUnTwistDiagnostic _diagnostic = KROUnTwistIncomplete;
  KRORawCollint _created, _changed;
  KROListPtrKROEdge _ribbonEdges[2];
  KROListPtrKROFace _ribbonFaces[2];
  short _sideStatus[2] = {2, 2};
  KROListPtrKROEdge _partEdges;
  KROListPtrKROFace _partFaces;
  KROListPtrKROVertex _splittingVertices;
  KROListPtrKROEdge _splittingVertexEdges;
};

#endif
