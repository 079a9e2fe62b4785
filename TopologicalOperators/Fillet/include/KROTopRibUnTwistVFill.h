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
// Built: the sides of the area (the other rolling support and the support
// sharing a blend-surface border with the twisted one), the checks of the
// initialisation and of the zipping plane, and the driver's outcome. The
// reconfigured, circular and straight ribbons are not built yet: an area
// ends with diagnostic 11 without filling function and keeps its
// diagnostic 10 (not completed) with one; no splitting edge is recorded.
//
// Errors: 0x20016 (TopologicalOperatorsInternalError) from the constructor
// when the twisted side is not a rolling end support of the ribbon's macro
// tool or borders no blend surface; 0x20001 when CheckInit finds no pcurve
// of an edge on its face.
#include <cstdint>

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

class KROBlendRib;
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

 private:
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
