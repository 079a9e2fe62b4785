#ifndef KROM2PyxVEdge_h
#define KROM2PyxVEdge_h
// A v-edge: one stretch of a newer edge before it exists. It rests on an
// edge curve (a merged curve of an older edge's pcurves, or a curve along a
// side of a grid surface) with an orientation, is chained on every face
// that uses it to the v-edges before and after it, receives its two
// vertices as they are decided and finally becomes one newer edge. Borders
// and contours may hold the same v-edge: it counts its holders.
#include <vector>

#include "KROM2PyxEngine.h"
#include "KROM2PyxExport.h"
#include "KROM2PyxSurfUtility.h"

class KROCrvParam;
class KROEdge;
class KROEdgeCurve;
class KROMathPoint;
class KROMathVector;
class KROPCurve;
class KROPointOnEdgeCurve;
class KROSurface;
class KROSurParam;
class KROVertex;
class KROM2PyxCurveBuilder;
class KROM2PyxEdge;
class KROM2PyxFace;
class KROM2PyxVContour;
class KROM2PyxVertex;
class KROM2PyxVFace;

class KRO_M2PYX_EXPORT KROM2PyxVEdge : public KROM2PyxObject {
 public:
  // orientation: +1 along the edge curve, -1 against; father: the older
  // edge's migration object (none along surface sides). The builder's ends
  // are made in the implicit factory.
  KROM2PyxVEdge(KROM2PyxEngine* engine, KROEdgeCurve* edgeCurve, int orientation, KROM2PyxEdge* father);
  ~KROM2PyxVEdge() override;
  KROM2PyxVEdge(const KROM2PyxVEdge&) = delete;
  KROM2PyxVEdge& operator=(const KROM2PyxVEdge&) = delete;

  // Holders: AddRef takes one more; Delete releases one and deletes the
  // v-edge with the last.
  void AddRef() { ++_references; }
  void Delete();
  int GetReferences() const { return _references; }

  // Chaining on a face (a link made for the face when missing). Setting a
  // neighbour other than the one set raises KROInteropInternalError
  // 0x20001 ("Pb Chainage").
  void SetNext(KROM2PyxVEdge* next, KROM2PyxFace* face);
  void SetPrev(KROM2PyxVEdge* prev, KROM2PyxFace* face);
  KROM2PyxVEdge* Prev(const KROM2PyxFace* face) const;
  KROM2PyxVEdge* Next(const KROM2PyxFace* face) const;
  // Prev and Next in the face's sense of the father edge (swapped when the
  // face uses it against).
  KROM2PyxVEdge* OrientedPrev(const KROM2PyxFace* face) const;
  KROM2PyxVEdge* OrientedNext(const KROM2PyxFace* face) const;
  int GetNbFaces() const { return static_cast<int>(_links.size()); }
  KROM2PyxFace* GetFace(int index) const;
  bool IsOnFace(const KROM2PyxFace* face) const;
  bool IsNextTo(const KROM2PyxVEdge* other) const;
  void Unlink(const KROM2PyxFace* face);
  void ReplaceLink(KROM2PyxVEdge* oldVEdge, KROM2PyxVEdge* newVEdge, const KROM2PyxFace* face);
  // Takes itself out of every chain (its neighbours joined) and out of the
  // faces' contours.
  void Suppress();
  // Every face using it is disabled because of it.
  void Disable();
  // 1 when the face uses the father edge with orientation 1, else -1.
  int GetVEdgeOrientation(const KROM2PyxFace* face) const;
  // The third v-edge meeting this one at the end it shares with other,
  // through the next face using it; code: 0 its start, 1 its end, 10 none.
  KROM2PyxVEdge* GetOtherNextMatching(const KROM2PyxVEdge* other, int& code) const;
  // 1 when, on every face, this v-edge and its neighbours lie on one grid
  // surface each and the first of those agree.
  int IsSharingSurfWithNeighbs() const;

  // Surfaces and pcurves.
  void SetExcludedSurface(KROSurface* surface, KROM2PyxFace* face);
  int IsOnSurface(const KROSurface* surface, const KROM2PyxFace* face = nullptr) const;
  KROM2PyxVEdge* GetEdgeOn(const KROSurface* surface) const;
  // The neighbours on the v-face's surface: with two or more, the first
  // chained on the v-face's father face.
  KROM2PyxVEdge* GetEdgeOn(const KROM2PyxVFace* vFace) const;
  int GetEdgesOn(const KROSurface* surface, std::vector<KROM2PyxVEdge*>& out) const;
  // The builder's limits carried onto the pcurve (the edge curve's first on
  // the surface when none given; none raises 0x20001).
  void GetParamsOn(KROSurface* surface, KROPCurve*& pcurve, KROCrvParam& w0, KROCrvParam& w1, KROSurParam& s0,
                   KROSurParam& s1) const;
  void GetSurParams(const KROM2PyxFace* face, KROSurface* surface, KROSurParam& s0, KROSurParam& s1);
  // The pcurve on the surface; on a seam, the one on the side where the
  // face's material lies.
  KROPCurve* GetPCurve(const KROM2PyxFace* face, KROSurface* surface);
  // The same on the contour's surface for the contour's father face; null
  // without pcurve there.
  KROPCurve* GetPCurve(const KROM2PyxVContour* contour);
  void GetSurParams(const KROM2PyxVContour* contour, KROSurParam& s0, KROSurParam& s1);
  // The builder's end (end non-zero) or start carried onto the contour's
  // pcurve and evaluated.
  void GetExtremityOnSide(const KROM2PyxVContour* contour, int end, KROSurParam& param);
  // The contour's pcurve and its limits in the v-edge's direction.
  void GetLimitsOn(const KROM2PyxVContour* contour, KROPCurve*& pcurve, KROCrvParam& w0, KROCrvParam& w1);
  // Whether the v-edge lies on a closure of the surface (a lone pcurve on
  // one side of it is carried onto the opposite side first).
  int IsOnSeam(KROSurface* surface);
  int IsOnSeamOld(KROSurface* surface) const;
  KROM2PyxSide IsOnBorder(KROSurface* surface, KROM2PyxSide hint = KROM2PyxSideNone) const;
  KROM2PyxSide GetNearestSide(KROSurface* surface) const;
  // N x T at the middle of the pcurve: the direction into the face's
  // material, and the surface parameter there.
  void GetMatterVector(const KROM2PyxFace* face, KROSurface* surface, KROMathVector& vector, KROSurParam& param) const;
  // Rebuilds the v-edge on the edge curve uniting its curve with the side.
  void MigrOnSurface(KROSurface* surface, KROM2PyxSide side);

  // Points and vertices.
  const KROMathPoint* GetStartPoint() const;
  const KROMathPoint* GetEndPoint() const;
  const KROMathPoint* GetIntersectionPoint(const KROM2PyxVEdge& other) const;
  double GetLength();
  KROPointOnEdgeCurve* GetMatchingPoec(const KROMathPoint& point) const;
  KROPointOnEdgeCurve* GetMatchingPoec(int code) const;
  // The nearest end's point when within 1e-7 of the point, else none.
  KROPointOnEdgeCurve* GetExactMatchingPoec(const KROMathPoint& point) const;
  void SetInputStartVertex(KROM2PyxVertex* vertex) { _inputStart = vertex; }
  void SetInputEndVertex(KROM2PyxVertex* vertex) { _inputEnd = vertex; }
  KROVertex* GetStartVertex();
  KROVertex* GetEndVertex();
  // Each answers whether a vertex was set, then checks the two ends.
  int SetVertex(KROVertex* oldVertex, KROVertex* newVertex, int& checked, int& suppressed);
  int SetVertex(KROVertex* vertex, const KROMathPoint& point, int& suppressed);
  int SetVertex(KROVertex* vertex, int code, int& suppressed);
  int ReplaceVertex(KROVertex* oldVertex, KROVertex* newVertex, int& suppressed);
  // 1 unless the two ends got one vertex: a small v-edge is then
  // suppressed (suppressed 1), any other disables itself (0).
  int CheckVertex(int& suppressed);
  bool IsSmall();
  // Its ends one point within the engine's tolerance, its length above a
  // hundred tolerances: a whole closed edge, one vertex at both ends.
  bool IsClosed();
  void UpdateVertices();
  KROVertex* GetVertex(const KROMathPoint& point);
  // The newer edge in the working body, once; a missing or single vertex
  // raises 0x20001.
  void MakeEdge();
  void Dump() const;
  KROEdge* GetEdge() const { return _edge; }
  KROM2PyxEdge* GetFatherEdge() const { return _father; }
  // Two v-edges on one edge curve for the two uses of a seam edge by one
  // face: they share their ends (a vertex given to one is the other's) and
  // their newer edge; each is chained on the face for its own use.
  void SetTwin(KROM2PyxVEdge* twin);
  KROM2PyxVEdge* GetTwin() const { return _twin; }
  KROEdgeCurve* GetEdgeCurve() const;
  KROM2PyxCurveBuilder* GetBuilder() const { return _builder; }

 private:
  struct Link {
    KROM2PyxVEdge* prev;
    KROM2PyxVEdge* next;
    KROM2PyxFace* face;
  };
  Link* FindLink(const KROM2PyxFace* face);
  const Link* FindLink(const KROM2PyxFace* face) const;
  void SetChain(KROM2PyxVEdge* neighbour, KROM2PyxFace* face, bool next);
  void MakeBuilder(KROEdgeCurve* edgeCurve, int orientation);
  [[noreturn]] void Fail(const char* message, const char* file, int line) const;
  int SetStart(KROVertex* vertex);
  int SetEnd(KROVertex* vertex);
  static KROPointOnEdgeCurve* NearestEnd(const KROM2PyxCurveBuilder* builder, const KROMathPoint& point, bool& start);

  KROM2PyxCurveBuilder* _builder = nullptr;
  std::vector<Link> _links;
  KROVertex* _start = nullptr;
  KROVertex* _end = nullptr;
  KROM2PyxVertex* _inputStart = nullptr;
  KROM2PyxVertex* _inputEnd = nullptr;
  KROEdge* _edge = nullptr;
  KROM2PyxEdge* _father;
  short _references = 1;
  KROSurface* _excludedSurface = nullptr;
  KROM2PyxFace* _excludedFace = nullptr;
  KROM2PyxVEdge* _twin = nullptr;
  double _length = -1.0;
};

#endif
