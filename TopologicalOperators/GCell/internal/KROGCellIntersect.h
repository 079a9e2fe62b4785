#ifndef KROGCellIntersect_h
#define KROGCellIntersect_h
// Geometric intersection of one cell of the first body with one cell of the
// second body. Result vertices and edges are made in the result body of the
// cell-by-cell intersection; the intersectors of the pairs on the borders of
// the two cells seed and filter the computation through their traces and
// init points, and results already found on the borders are reused.
// Cases by dimension: face/face (with coincident faces partitioned), edge/
// face (with an edge lying on the face), edge/edge (crossings, and the
// common edge of two overlapping edges neither of which bounds a face),
// vertex/face; vertex/edge and vertex/vertex make nothing.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROCrvLimits.h"
#include "KROCell.h"
#include "KROGCellTrace.h"

class KROBody;
class KROCell;
class KROGeoFactory;
class KROMathPoint;
class KROPoint;
class KROGeometry;
class FaceLocationData;

class KRO_BREPOPS_EXPORT KROGCellIntersect {
 public:
  KROGCellIntersect(KROGeoFactory* factory, KROBody* result, KROCell* cell1, KROBody* body1, KROCell* cell2,
                    KROBody* body2);
  ~KROGCellIntersect();
  KROGCellIntersect(const KROGCellIntersect&) = delete;
  KROGCellIntersect& operator=(const KROGCellIntersect&) = delete;

  void AddOnBorder(KROGCellIntersect* border) { _borders.Append(border); }
  void Run();
  // Appends the result cell of every own trace, then the results of the
  // border intersectors.
  void GetResult(KROListPtrKROCell& cells) const;
  // 0 nothing made by an edge or a partition, 1 an edge made, 2 faces made.
  int16_t GetState() const { return _state; }
  const KROListPtrKROGCellTrace& GetTraces() const { return _traces; }
  KROCell* GetCell1() const { return _cell1; }
  KROCell* GetCell2() const { return _cell2; }

  // Location data of a face, cached on the face under FaceLimitsKey.
  static FaceLocationData* GetFaceLocationData(KROGeoFactory* factory, KROFace* face);
  // Parameters of an edge's two vertices on its curve (smaller first),
  // cached under EdgeLimitsKey.
  static void GetLimits(KROEdge* edge, KROCrvLimits& limits);
  // Direction of the intersection of two surfaces at a point, in both
  // parameter planes (du1, dv1, du2, dv2); 0 when the normals are parallel
  // or a derivative vanishes.
  static int ComputeDirection(const KROSurface* s1, const KROSurface* s2, const KROSurParam& uv1,
                              const KROSurParam& uv2, double duv[4]);
  static void PutColor(KROGeometry* geometry, int red, int green, int blue);
  static int32_t EdgeLimitsKey();
  static int32_t FaceLimitsKey();
  // On an input vertex: its image among the result vertices, shared by
  // every pair that finds the vertex.
  static int32_t VertexImageKey();
  // Frees the list of images kept on the result body of an intersection.
  static void ReleaseImages(KROBody* result);
  // Frees the fan of edges and faces kept on an input vertex: a vertex's
  // fan (with the sharpness of its edges) is built once per intersection,
  // at its first vertex/face pair, and read by the others.
  static void ReleaseFan(KROCell* vertex);

 private:
  struct Registry;
  void GetInitsOn(const KROCell* c1, const KROCell* c2, KROListPtrKROGCellInit& inits) const;
  KROCell* MakeEdge(KROCell* v1, KROCell* v2, KROEdgeCurve* curve, int16_t orientation, KROPointOnEdgeCurve* p1,
                    KROPointOnEdgeCurve* p2);
  KROGCellTrace* MakeVertex(KROPoint* point);
  // A trace of the image of an input vertex (made on first use); the points
  // given join its macro point.
  KROGCellTrace* ImageTrace(KROCell* input, KROPoint* p1, KROPoint* p2);
  // A vertex of the edges given lying within resolution of the point, or null.
  KROCell* InputVertexAt(const KROMathPoint& point, std::initializer_list<KROEdge*> edges) const;
  // A new vertex for the points, or the image of an end vertex of the edges
  // where the point lies on one.
  KROEdge* PairEdge() const {
    return reinterpret_cast<KROEdge*>(_cell1->GetDimension() == 1 ? _cell1 : _cell2);
  }
  KROGCellTrace* VertexOrImage(KROPoint* p1, KROPoint* p2, std::initializer_list<KROEdge*> edges);
  bool MakeTrace(KROGCellTrace*& trace, KROFace* face, KROCell* vertex, const KROSurParam& uv);
  void X22(KROFace* f1, KROFace* f2, const KROListPtrKROGCellInit& inits);
  int C22();
  // Faces of one surface meeting along the edges their border pairs made
  // and nowhere else (C22 closed no common part from them).
  bool TouchOnlyAlongBorders() const;
  bool CrossesAlong(KROFace* f1, KROFace* f2, const KROListPtrKROCell& edges) const;
  // The start of the face/face registry lying on the curve's start (or end)
  // within the resolution: `index` when it does, else the nearest one that
  // does, else `index`.
  int StartAtCurveEnd(const Registry& registry, int index, KROEdgeCurve* curve, bool start) const;
  bool SameAsCollected(KROCell* edge, const KROListPtrKROCell& edges) const;
  // Whether the face/face curve between v1 and v2 runs along an edge the
  // border pairs made, or along a border edge of one of `faces`.
  bool RunsAlongBorderEdge(KROEdgeCurve* curve, KROCell* v1, KROCell* v2, std::initializer_list<KROFace*> faces) const;
  // An edge of one body lying on the other's edge is found by the pair of
  // the edge with each face that edge bounds: the first pair makes the
  // result edge, kept on the result body, and the others take it (a trace
  // of it), so that those pairs report one edge. Null when none is kept
  // between the two vertices through the point.
  KROCell* LyingEdgeImage(KROCell* v1, KROCell* v2, const KROMathPoint& mid);
  void KeepLyingEdge(KROCell* edge);
  void X12(KROEdge* edge, KROBody* body, KROFace* face, const KROListPtrKROGCellInit& inits);
  void X12Conf(KROEdgeCurve* curve, int16_t oc, std::vector<KROGCellEBF>& ebfs, KROFace* face, KROSurface* s,
               class KROIntersectionEdgeCrvSur& op, const KROListPtrKROGCellInit& inits);
  void X11(KROEdge* e1, KROBody* b1, KROEdge* e2, KROBody* b2, const KROListPtrKROGCellInit& inits);
  void X02(KROCell* vertex, KROBody* body, KROFace* face, const KROListPtrKROGCellInit& inits);
  int Compare(const KROPointOnEdgeCurve* p1, const KROPointOnEdgeCurve* p2) const;
  void GetEBF(KROEdge* edge, KROBody* body, std::vector<KROGCellEBF>& ebfs) const;

  KROGeoFactory* _factory;
  KROBody* _result;
  KROBody* _body1;
  KROBody* _body2;
  KROCell* _cell1;
  KROCell* _cell2;
  int16_t _state = 0;
  KROListPtrKROGCellIntersect _borders;
  KROListPtrKROGCellTrace _traces;
};

#endif
