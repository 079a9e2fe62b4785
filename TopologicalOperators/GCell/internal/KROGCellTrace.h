#ifndef KROGCellTrace_h
#define KROGCellTrace_h
// Traces of the geometric-cell intersection and their init points.
//
// A trace is one result cell (a vertex or an edge of the result body) with
// the init points it offers to the intersections of the cells built on it:
// an init point says that the intersection of its two input cells passes
// through the trace's vertex; it expresses that point on the surfaces and
// edge curves involved, and tells which directions leave it into the matter
// of its cells. Side and selection values: 1 and -1 the two sides, 0 on the
// limit, 2 not determined.
#include <cstdint>

#include "KROBrepOpsExport.h"
#include "KROCrvParam.h"
#include "KROIntersectionSign.h"
#include "KROListPtr.h"
#include "KROMathVector.h"
#include "KROSurParam.h"

class KROCell;
class KROMathVector2D;
class KROCurve;
class KROEdge;
class KROEdgeCurve;
class KROFace;
class KROMacroPoint;
class KROPCurve;
class KROPointOnEdgeCurve;
class KROSurface;
class KROVertex;
class KROGCellInit;
class KROGCellTrace;
class KROGCellIntersect;
class KROGCellEdgeCurveMark;

KRO_DECLARE_LISTPTR(KROGCellInit);
KRO_DECLARE_LISTPTR(KROGCellTrace);
KRO_DECLARE_LISTPTR(KROGCellIntersect);
KRO_DECLARE_LISTPTR(KROGCellEdgeCurveMark);

// An edge bounding a face: the face, the edge's pcurve on it and the side
// of the face's matter with respect to the pcurve.
class KRO_BREPOPS_EXPORT KROGCellEBF {
 public:
  KROGCellEBF() = default;
  KROFace* GetFace() const { return _face; }
  KROPCurve* GetPCurve() const { return _pcurve; }
  KROSurface* GetSurface() const { return _surface; }
  int16_t GetSide() const { return _side; }
  void SetFace(KROFace* face) { _face = face; }
  void SetPCurve(KROPCurve* pcurve);
  void SetSide(int16_t side);
  // The edge curve holding the pcurve: the edge's curve, or an edge curve
  // of the use's own whose reference is the edge's curve (see
  // KROUseEdgeCurve.h).
  KROEdgeCurve* GetHolder() const { return _holder; }
  void SetHolder(KROEdgeCurve* holder) { _holder = holder; }
  // The pcurve's parameter at a point of the edge's curve (or of the
  // holder). Answers 0, leaving t as it is, when it is not known.
  int GetParamOn(const KROPointOnEdgeCurve* point, KROCrvParam& t) const;
  void GetSurParam(const KROCrvParam& t, KROSurParam& uv) const;
  // Whether the direction (du, dv) at t and its opposite go into the face's
  // matter (1), out of it (-1) or along the pcurve (0).
  void Select(const KROCrvParam& t, double du, double dv, int16_t& positive, int16_t& negative) const;

 private:
  KROFace* _face = nullptr;
  KROPCurve* _pcurve = nullptr;
  KROSurface* _surface = nullptr;
  KROEdgeCurve* _holder = nullptr;
  int16_t _side = 2;
};

// A vertex bounding an edge: the vertex's point on the edge's curve and its side.
class KRO_BREPOPS_EXPORT KROGCellVBE {
 public:
  KROGCellVBE() = default;
  KROGCellVBE(KROVertex* vertex, KROEdge* edge);
  KROEdge* GetEdge() const { return _edge; }
  KROPointOnEdgeCurve* GetPointOnEdgeCurve() const { return _point; }
  KROEdgeCurve* GetEdgeCurve() const;
  int16_t GetSide() const { return _side; }

 private:
  KROEdge* _edge = nullptr;
  KROPointOnEdgeCurve* _point = nullptr;
  int16_t _side = 2;
};

// A vertex between two consecutive edges of a face.
class KRO_BREPOPS_EXPORT KROGCellVBF {
 public:
  KROGCellVBF() = default;
  KROGCellVBF(KROVertex* vertex, KROFace* face, KROEdge* edge1, KROEdge* edge2);
  KROFace* GetFace() const { return _face; }
  KROSurface* GetSurface() const { return _surface; }
  // Pcurve of edge 2 when which is non-zero, else of edge 1.
  KROPCurve* GetPCurve(int which) const { return which ? _pcurve2 : _pcurve1; }
  void GetSurParam(KROSurParam& uv1, KROSurParam& uv2) const;
  int16_t GetVBFSide() const { return _vbfSide; }
  // Whether a direction in the surface's parameters, and its opposite, go
  // into the face's sector at the vertex (1), out of it (-1) or along one of
  // its edges (0).
  void Select(double du, double dv, int16_t& positive, int16_t& negative) const;
  // The same for a 3D vector, expressed in the surface's first derivatives.
  void Select(const KROMathVector& vector, int16_t& positive, int16_t& negative) const;

 private:
  void SelectSides(double du, double dv, const KROSurParam& p1, const KROSurParam& p2, KROMathVector2D& t1,
                   KROMathVector2D& t2, int16_t& positive, int16_t& negative) const;

  KROFace* _face = nullptr;
  KROSurface* _surface = nullptr;
  KROPCurve* _pcurve1 = nullptr;
  KROPCurve* _pcurve2 = nullptr;
  KROCrvParam _param1, _param2;
  int16_t _vbfSide = 2, _side1 = 2, _side2 = 2;
};

// A result cell with its init points (owned).
class KRO_BREPOPS_EXPORT KROGCellTrace {
 public:
  explicit KROGCellTrace(KROCell* result);
  ~KROGCellTrace();
  KROGCellTrace(const KROGCellTrace&) = delete;
  KROGCellTrace& operator=(const KROGCellTrace&) = delete;
  void AppendInit(KROGCellInit* init) { _inits.Append(init); }
  // Appends the init points on the pair (either order).
  void GetInitsOn(const KROCell* cell1, const KROCell* cell2, KROListPtrKROGCellInit& list) const;
  KROCell* GetResult() const { return _result; }
  const KROListPtrKROGCellInit& GetInits() const { return _inits; }

 private:
  KROCell* _result;
  KROListPtrKROGCellInit _inits;
};

// Init point: the intersection of cell1 and cell2 passes through the owner
// trace's vertex. Operations a kind cannot answer raise KROTopOpInError 6
// "TopOpInNonManifold".
class KRO_BREPOPS_EXPORT KROGCellInit {
 public:
  virtual ~KROGCellInit();
  KROGCellInit(const KROGCellInit&) = delete;
  KROGCellInit& operator=(const KROGCellInit&) = delete;
  virtual void GetSurParamOn(const KROSurface* surface, KROSurParam& uv) const;
  virtual KROPointOnEdgeCurve* GetPOECOn(const KROCurve* edgeCurve) const;
  virtual KROPCurve* GetWherePreciseOn(const KROCurve* edgeCurve) const;
  virtual void Select(const KROSurface* surface, double du1, double dv1, double du2, double dv2, int16_t& positive,
                      int16_t& negative) const;
  KROGCellTrace* GetOwner() const { return _owner; }
  KROCell* GetResult() const { return _owner->GetResult(); }
  KROCell* GetCell1() const { return _cell1; }
  KROCell* GetCell2() const { return _cell2; }

 protected:
  KROGCellInit(KROGCellTrace* owner, KROCell* cell1, KROCell* cell2);

 private:
  KROGCellTrace* _owner;
  KROCell* _cell1;
  KROCell* _cell2;
};

// Edge/edge: a face of each edge.
class KRO_BREPOPS_EXPORT KROGCellInitEBF2 : public KROGCellInit {
 public:
  KROGCellInitEBF2(KROGCellTrace* owner, const KROGCellEBF& ebf1, const KROCrvParam& t1, const KROGCellEBF& ebf2,
                   const KROCrvParam& t2);
  void GetSurParamOn(const KROSurface* surface, KROSurParam& uv) const override;
  void Select(const KROSurface* surface, double du1, double dv1, double du2, double dv2, int16_t& positive,
              int16_t& negative) const override;

 private:
  KROGCellEBF _ebf1, _ebf2;
  KROCrvParam _t1, _t2;
};

// Edge/edge: a face of one edge against the other edge.
class KRO_BREPOPS_EXPORT KROGCellInitEBFE : public KROGCellInit {
 public:
  KROGCellInitEBFE(KROGCellTrace* owner, const KROGCellEBF& ebf, const KROCrvParam& t, KROEdge* other,
                   KROPCurve* precise, KROPointOnEdgeCurve* pointOnOther);
  void GetSurParamOn(const KROSurface* surface, KROSurParam& uv) const override;
  KROPointOnEdgeCurve* GetPOECOn(const KROCurve* edgeCurve) const override;
  KROPCurve* GetWherePreciseOn(const KROCurve* edgeCurve) const override;

 private:
  KROGCellEBF _ebf;
  KROCrvParam _t;
  KROPCurve* _precise;
  KROPointOnEdgeCurve* _point;
};

// Edge/face: a face of the edge against the intersected face.
class KRO_BREPOPS_EXPORT KROGCellInitSEBF : public KROGCellInit {
 public:
  KROGCellInitSEBF(KROGCellTrace* owner, const KROGCellEBF& ebf, const KROCrvParam& t, KROFace* face,
                   KROSurface* surface, const KROSurParam& uv);
  void GetSurParamOn(const KROSurface* surface, KROSurParam& uv) const override;
  void Select(const KROSurface* surface, double du1, double dv1, double du2, double dv2, int16_t& positive,
              int16_t& negative) const override;

 private:
  KROGCellEBF _ebf;
  KROCrvParam _t;
  KROSurface* _surface;
  KROSurParam _uv;
};

// Vertex/face: an edge of the vertex against the intersected face.
class KRO_BREPOPS_EXPORT KROGCellInitSVBE : public KROGCellInit {
 public:
  KROGCellInitSVBE(KROGCellTrace* owner, const KROGCellVBE& vbe, KROFace* face, KROSurface* surface,
                   KROPCurve* precise, const KROSurParam& uv, KROIntersectionSign signature);
  void GetSurParamOn(const KROSurface* surface, KROSurParam& uv) const override;
  KROPointOnEdgeCurve* GetPOECOn(const KROCurve* edgeCurve) const override;
  KROPCurve* GetWherePreciseOn(const KROCurve* edgeCurve) const override;

 private:
  KROGCellVBE _vbe;
  KROSurface* _surface;
  KROPCurve* _precise;
  KROSurParam _uv;
  [[maybe_unused]] KROIntersectionSign _signature;
};

// Vertex/face: a face of the vertex against the intersected face.
class KRO_BREPOPS_EXPORT KROGCellInitSVBF : public KROGCellInit {
 public:
  KROGCellInitSVBF(KROGCellTrace* owner, const KROGCellVBF& vbf, const KROSurParam& onVbf, KROFace* face,
                   KROSurface* surface, const KROSurParam& uv, KROIntersectionSign signature);
  void GetSurParamOn(const KROSurface* surface, KROSurParam& uv) const override;
  void Select(const KROSurface* surface, double du1, double dv1, double du2, double dv2, int16_t& positive,
              int16_t& negative) const override;

 private:
  KROGCellVBF _vbf;
  KROSurParam _onVbf;
  KROSurface* _surface;
  KROSurParam _uv;
  [[maybe_unused]] KROIntersectionSign _signature;
};

// A point of an interval solution on an edge curve.
class KRO_BREPOPS_EXPORT KROGCellEdgeCurveMark {
 public:
  KROGCellEdgeCurveMark() = default;
  explicit KROGCellEdgeCurveMark(KROEdgeCurve* curve) : _curve(curve) {}
  KROGCellEdgeCurveMark(KROEdgeCurve* curve, KROGCellInit* init);
  // Links the mark to an init point; the mark's own point joins the init
  // vertex's macro point.
  void LinkToInit(KROGCellInit* init);
  // Links the mark to a new vertex (its macro point and trace).
  void LinkToNothing(KROMacroPoint* macroPoint, KROGCellTrace* trace);

  KROPointOnEdgeCurve* point = nullptr;       // on the merged curve
  KROPointOnEdgeCurve* linkedPoint = nullptr;  // the init point's point on the edge curve
  KROEdgeCurve* _curve = nullptr;
  KROCell* vertex = nullptr;
  KROMacroPoint* macroPoint = nullptr;
  KROGCellTrace* owner = nullptr;
  KROGCellInit* init = nullptr;
  KROSurParam uv;
  KROCrvParam param;
  int16_t state = 10;  // 10 free, 1 eliminated, -1 vertex created for it
};

#endif
