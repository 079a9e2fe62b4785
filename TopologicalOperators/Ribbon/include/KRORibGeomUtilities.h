#ifndef KRORibGeomUtilities_h
#define KRORibGeomUtilities_h
// Geometric services of the ribbon framework: where a parameter lies
// against limits and which limit is nearest, the parameter of a limit, the
// extent of a box along a direction, the initial directions where two
// surfaces meet, and a walk on the vertices of a face's loop that stops
// where its rules say.
//
// Positions: 0 strictly inside, 1 on the start (low U), 2 on the end (high
// U), 4 low V, 8 high V (or-ed), 15 outside.
#include <cstdint>

#include "KROBrepOpsExport.h"
#include "KROTopSharpness.h"

class KROBody;
class KROCell;
class KROCrvLimits;
class KROCrvParam;
class KROCurve;
class KRODomain;
class KROEdge;
class KROFace;
class KROGeometry;
class KROBoundaryIterator;
class KROMathBox;
class KROMathVector;
class KROSurface;
class KROSurLimits;
class KROSurParam;
class KROVertex;

enum KROLimitPosition { KROPosInside = 0, KROPosStart = 1, KROPosEnd = 2, KROPosLowV = 4, KROPosHighV = 8,
                        KROPosOutside = 15 };

KRO_BREPOPS_EXPORT int GetPosition(const KROCrvParam& p, const KROCrvLimits& limits);
KRO_BREPOPS_EXPORT int GetPosition(const KROSurParam& p, const KROSurLimits& limits);
// The position when on a limit; otherwise the limit whose point is nearest
// in space (ties to the first of start, end, low V, high V).
KRO_BREPOPS_EXPORT int GetNearestLimit(const KROCrvParam& p, const KROCurve* curve, const KROCrvLimits& limits);
KRO_BREPOPS_EXPORT int GetNearestLimit(const KROSurParam& p, const KROSurface* surface, const KROSurLimits& limits);
// The parameter of a limit; a position naming none raises 0x20018.
KRO_BREPOPS_EXPORT KROCrvParam GetParam(int position, const KROCrvLimits& limits);
// The surface parameter of a position (middle in a direction it leaves
// free); 0 and 15 raise 0x20018.
KRO_BREPOPS_EXPORT KROSurParam GetParam(int position, const KROSurLimits& limits);
// Extent of the box along the direction; lowest and highest projections of
// its corners when asked.
KRO_BREPOPS_EXPORT void ComputeBoxExtension(const KROMathVector& direction, const KROMathBox& box, double& extent,
                                            double* lowest = nullptr, double* highest = nullptr);
// The framework builds no extrapolation object: null.
KRO_BREPOPS_EXPORT KROGeometry* CreateExtrapolation(KROCurve* curve, int position);
KRO_BREPOPS_EXPORT KROGeometry* CreateExtrapolation(KROSurface* surface, int position);
// The directions in which the surfaces leave their common point: one (their
// normals' cross product, sharpness (1, 1)) where they cross, the singular
// tangents (at most 2, sharpness kind 2) where they touch. Answers the number
// of directions written into `directions`.
// The surface two faces share through their supports, or null. A face on a
// blend surface offers its two supports with their signed values, a face
// on a based surface (offset, draft) its bases; a face on another surface
// offers nothing, unless one of its edges (or its initial face's, when
// given) is tangent to a face lying on a support of the other face's blend:
// it then offers that support, valued by the comparison of the two faces'
// curvatures across the edge. Exactly one matching support is the answer;
// two matches, or a face offering nothing while `deep` is false, give null.
// With `deep`, the search goes down the supports of one side up to two
// levels.
KRO_BREPOPS_EXPORT KROSurface* GetCommonSurface(KROFace* face0, KROFace* face1, KROFace* initial0,
                                                KROFace* initial1, KROBody* body, bool deep);

KRO_BREPOPS_EXPORT int GetInitDataOnIntersection(KROSurface* s1, const KROSurParam& p1, KROSurface* s2,
                                                 const KROSurParam& p2, KROMathVector directions[2],
                                                 KROTopSharpness& sharpness);

// Walk on the vertices of a face's loop, from an edge or a vertex, in a
// direction (+1 along the loop, -1 against it), stopping at the vertices
// the rules select (StopOnVertex, which derived walks may override).
class KRO_BREPOPS_EXPORT KROVertexOnFaceIterator {
 public:
  // Rules: stop at a vertex where another edge of the shell is sharp
  // (sharpEdge), where no other edge meets it (otherEdge), at concave or
  // convex corners, and only when the next edge is smooth (smoothNext).
  KROVertexOnFaceIterator(KROBody* body, KRODomain* shell, KROCell* start, KROFace* face, KRODomain* loop,
                          int direction, unsigned char sharpEdge, unsigned char otherEdge, unsigned char concave,
                          unsigned char convex, unsigned char smoothNext);
  virtual ~KROVertexOnFaceIterator();
  // Copies hold a boundary iterator of their own.
  KROVertexOnFaceIterator(const KROVertexOnFaceIterator& other) = default;
  KROVertexOnFaceIterator& operator=(const KROVertexOnFaceIterator& other) = default;

  // The next stopping vertex, null after a full turn. status (when asked):
  // 1 when a cell is watched, -1 when the walk passed it, 2 when it stops on
  // it, 0 after a full turn with a watched cell; 0 without one.
  KROVertex* GetNextVertex(KROCell* watched = nullptr, int* status = nullptr);
  KROEdge* GetCurrentEdge() const { return _currentEdge; }
  // The edge or vertex the walk started from.
  KROCell* GetStartCell() const { return _startCell; }
  KROEdge* GetPreviousEdge() const { return _previousEdge; }
  virtual bool StopOnVertex(KROVertex* v, KROEdge* before, KROEdge* after);

 protected:
  KROBody* GetBody() const { return _body; }
  KRODomain* GetShell() const { return _shell; }
  KROFace* GetFace() const { return _face; }
  // The fifth rule (stop only where the next edge is smooth).
  unsigned char GetSmoothNextRule() const { return _smoothNext; }

 private:
  KROEdge* OnlyEdge(KROVertex* v, int direction) const;

  KROBody* _body;
  KRODomain* _shell;
  KROCell* _startCell;
  KROFace* _face;
  KRODomain* _loop;
  int32_t _direction;
  unsigned char _sharpEdge, _otherEdge, _concave, _convex, _smoothNext;
  KROVertex* _startVertex = nullptr;
  KROEdge* _startEdge = nullptr;
  KROVertex* _currentVertex = nullptr;
  KROEdge* _currentEdge = nullptr;
  KROEdge* _previousEdge = nullptr;
  // The face's boundary iterator, owned; copies duplicate it.
  class Boundary {
   public:
    Boundary() = default;
    Boundary(const Boundary& o);
    Boundary& operator=(const Boundary& o);
    ~Boundary();
    KROBoundaryIterator* iterator = nullptr;
  };
  Boundary _boundary;
};

#endif
