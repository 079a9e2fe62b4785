#ifndef KROPrimitiveFixtures_h
#define KROPrimitiveFixtures_h
// Reusable builders of small bodies for the operators' tests, made with the
// library's own primitives and skin operator, and the checks the tests of
// those bodies share. Header only; include it by its path from another
// test folder ("../Primitives/KROPrimitiveFixtures.h").
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KROCell.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMathAxis.h"
#include "KROMathBox.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROPCurve.h"
#include "KROPLXOutput.h"
#include "KROPlane.h"
#include "KROPoint.h"
#include "KROShell.h"
#include "KROSkinOperator.h"
#include "KROSolidCuboid.h"
#include "KROSolidCylinder.h"
#include "KROSolidPyramid.h"
#include "KROSolidSphere.h"
#include "KROSolidTorus.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROVertex.h"
#include "KROWirePolyline.h"

namespace kro_fixtures {

// A standalone factory, closed (with everything in it) at the end of the scope.
class FactoryScope {
 public:
  explicit FactoryScope(double resolution = 0.001)
      : _factory(PLXCreateRootContainer(nullptr, "KROGeoFactory", resolution)) {}
  ~FactoryScope() { PLXCloseRootContainer(_factory); }
  FactoryScope(const FactoryScope&) = delete;
  FactoryScope& operator=(const FactoryScope&) = delete;
  KROGeoFactory* Get() const { return _factory; }
  operator KROGeoFactory*() const { return _factory; }

 private:
  KROGeoFactory* _factory;
};

// The standard streams captured from construction until End (or the end of
// the scope), silencing the operators' banners and traces; out and err hold
// what was written.
struct CapturedStreams {
  CapturedStreams() {
    KROPLXOutput::std_out.BeginCapture();
    KROPLXOutput::std_err.BeginCapture();
  }
  ~CapturedStreams() { End(); }
  CapturedStreams(const CapturedStreams&) = delete;
  CapturedStreams& operator=(const CapturedStreams&) = delete;
  void End() {
    if (done) return;
    out = KROPLXOutput::std_out.EndCapture();
    err = KROPLXOutput::std_err.EndCapture();
    done = true;
  }
  std::string out, err;
  bool done = false;
};

// ---- builders (each answers the body, completed and frozen)

// Parallelepiped from the origin spanned by three corners.
inline KROBody* MakeCuboid(KROGeoFactory* f, const KROMathPoint& o, const KROMathPoint& p1, const KROMathPoint& p2,
                           const KROMathPoint& p3) {
  return KROSolidCuboid(f, o, p1, p2, p3).GetResult();
}
// Axis-aligned box between two corners.
inline KROBody* MakeBox(KROGeoFactory* f, const KROMathPoint& low, const KROMathPoint& high) {
  const double dx = high.GetX() - low.GetX(), dy = high.GetY() - low.GetY(), dz = high.GetZ() - low.GetZ();
  return MakeCuboid(f, low, low + KROMathVector(dx, 0, 0), low + KROMathVector(0, dy, 0),
                    low + KROMathVector(0, 0, dz));
}
inline KROBody* MakeCylinder(KROGeoFactory* f, const KROMathPoint& base, const KROMathPoint& top, double radius) {
  return KROSolidCylinder(f, base, top, radius).GetResult();
}
inline KROBody* MakeSphere(KROGeoFactory* f, const KROMathPoint& center, double radius) {
  return KROSolidSphere(f, center, radius).GetResult();
}
// Torus about the z axis through `center`, radii R (centre circle) and m (tube).
inline KROBody* MakeTorus(KROGeoFactory* f, const KROMathPoint& center, double R, double m) {
  const KROMathAxis axis(center);
  return KROSolidTorus(f, axis, center + KROMathVector(R, 0, 0), center + KROMathVector(R + m, 0, 0)).GetResult();
}
inline KROBody* MakePyramid(KROGeoFactory* f, const KROMathPoint& p0, const KROMathPoint& p1,
                            const KROMathPoint& p2, const KROMathPoint& apex) {
  return KROSolidPyramid(f, p0, p1, p2, apex).GetResult();
}
// Polyline wire body through the points (closed when the last equals the first).
inline KROBody* MakePolyline(KROGeoFactory* f, std::vector<KROMathPoint> points) {
  std::vector<KROMathPoint*> p;
  for (KROMathPoint& q : points) p.push_back(&q);
  return KROWirePolyline(f, static_cast<int>(p.size()), p.data()).GetResult();
}
// Planar skin: the part of the plane inside the box (one face).
inline KROBody* MakePlanarSkin(KROGeoFactory* f, const KROMathPoint& origin, const KROMathVector& normal,
                               const KROMathBox& box) {
  KROPlane* plane = f->CreatePlane(origin, normal);
  KROSkinOperator op(f, plane, box);
  op.Run();
  return op.GetResult();
}
// A whole surface as a skin (two or four faces on a closed surface).
inline KROBody* MakeSurfaceSkin(KROGeoFactory* f, KROSurface* surface) {
  KROSkinOperator op(f, surface);
  op.Run();
  return op.GetResult();
}

// ---- reading bodies

struct TopologyCounts {
  int lumps = 0, volumes = 0, shells = 0, faces = 0, loops = 0, edges = 0, vertices = 0, wires = 0;
};

inline int CountCells(const KROBody* body, int16_t dim) {
  KROListPtrKROCell cells;
  body->GetAllCells(cells, dim);
  return cells.Size();
}

inline TopologyCounts CountTopology(const KROBody* body) {
  TopologyCounts c;
  for (int32_t i = 1; i <= body->GetNbDomains(); ++i) {
    const KRODomain* d = body->GetDomain(i);
    if (d->GetLowDimension() == 3) ++c.lumps;
    if (d->GetLowDimension() == 2) ++c.shells;
    if (d->GetLowDimension() == 1) ++c.wires;
  }
  KROListPtrKROCell volumes, faces;
  body->GetAllCells(volumes, 3);
  for (int i = 1; i <= volumes.Size(); ++i) c.shells += volumes[i]->GetNbDomains();
  body->GetAllCells(faces, 2);
  for (int i = 1; i <= faces.Size(); ++i) c.loops += faces[i]->GetNbDomains();
  c.volumes = volumes.Size();
  c.faces = faces.Size();
  c.edges = CountCells(body, 1);
  c.vertices = CountCells(body, 0);
  return c;
}

inline KROMathPoint VertexPoint(KROCell* vertex) {
  KROPoint* p = static_cast<KROVertex*>(vertex)->GetPoint();
  return p ? p->GetMathPoint() : KROMathPoint();
}

// Largest distance, over every edge of the body and every face it bounds,
// between the edge curve's point and the point of the edge's pcurve on that
// face evaluated on the face's surface, at `samples` parameters spread
// between the edge's vertices.
inline double MaxPCurveGap(KROBody* body, int samples = 11) {
  double worst = 0.0;
  KROListPtrKROCell edges;
  body->GetAllCells(edges, 1);
  for (int i = 1; i <= edges.Size(); ++i) {
    KROEdge* edge = static_cast<KROEdge*>(edges[i]);
    KROEdgeCurve* curve = edge->GetCurve();
    KROCrvParam ps, pe;
    if (!curve || !edge->GetVerticesParamsOnEdgeCurve(&ps, &pe)) return 1e300;
    KROListPtrKROCell faces;
    edge->GetBnddFaces(body, faces);
    for (int j = 1; j <= faces.Size(); ++j) {
      KROFace* face = static_cast<KROFace*>(faces[j]);
      for (int16_t side : {int16_t(1), int16_t(-1)}) {
        KROPCurve* pcurve = edge->GetGeometryOnFace(face, side);
        if (!pcurve) continue;
        for (int k = 0; k < samples; ++k) {
          const KROCrvParam t(ps, pe, static_cast<double>(k) / (samples - 1));
          const KROMathPoint p3 = curve->EvalPoint(t);
          const KROCrvParam tp = curve->GetParamOnCurve(t, pcurve);
          const KROMathPoint p2 = face->GetSurface()->EvalPoint(pcurve->EvalSurParam(tp));
          worst = std::fmax(worst, p3.DistanceTo(p2));
        }
      }
    }
  }
  return worst;
}

// A point inside a face and the face's normal there pointing out of its
// volume (minus the face's side in the volume times its face normal): the
// face's parameter point at the mean of its pcurves' middles.
inline bool FaceOutwardNormal(KROBody* body, KROFace* face, KROMathPoint& point, KROMathVector& outward) {
  double u = 0.0, v = 0.0;
  int n = 0;
  KROListPtrKROCell edges;
  for (int32_t d = 1; d <= face->GetNbDomains(); ++d) {
    KRODomain* loop = face->GetDomain(d);
    for (int32_t k = 1; k <= loop->GetNbCellUses(); ++k) {
      int16_t o = 1;
      KROEdge* edge = static_cast<KROEdge*>(loop->GetCell(k, &o));
      KROCrvParam a, b;
      KROPCurve* pc = edge->GetGeometryOnFace(face, o, nullptr, &a, &b);
      if (!pc) return false;
      const KROSurParam uv = pc->EvalSurParam(KROCrvParam(a, b, 0.5));
      u += uv.GetU();
      v += uv.GetV();
      ++n;
    }
  }
  if (n == 0) return false;
  const KROSurParam uv(u / n, v / n);
  int16_t sense = 1;
  KROSurface* s = face->GetSurface(&sense);
  point = s->EvalPoint(uv);
  KROMathDirection normal;
  if (!s->EvaluateNormal(uv.GetU(), uv.GetV(), normal)) return false;
  KROListPtrKROCell volumes;
  face->GetBnddCells(body, volumes, 3);
  if (volumes.Size() != 1) return false;
  const int16_t side = face->GetMatterSide(volumes[1]);
  outward = normal * static_cast<double>(-side * sense);
  return true;
}

// ---- checks

// The kernel's checker finds nothing wrong with the body.
inline void ExpectValid(KROBody* body) {
  KROBodyChecker checker(body);
  EXPECT_EQ(checker.Run(), 0) << checker.GetKey() << ": " << checker.GetMessage();
}

// Every face's outward normal points away from `inside` (a point from which
// the whole solid is seen: convex solids).
inline void ExpectNormalsAwayFrom(KROBody* body, const KROMathPoint& inside) {
  KROListPtrKROCell faces;
  body->GetAllCells(faces, 2);
  for (int i = 1; i <= faces.Size(); ++i) {
    KROMathPoint p;
    KROMathVector n;
    ASSERT_TRUE(FaceOutwardNormal(body, static_cast<KROFace*>(faces[i]), p, n)) << "face " << i;
    EXPECT_GT((p - inside) * n, 0.0) << "face " << i;
  }
}

// What a call raised: class, key, catalog and number (raised false when
// nothing was raised).
struct CaughtError {
  bool raised = false;
  std::string className, key, catalog;
  int number = -1;
};

template <class F>
CaughtError CatchError(F call) {
  CaughtError c;
  KRO_TRY { call(); }
  KRO_CATCH(KROError, e) {
    c.raised = true;
    c.className = e->IsA();
    c.key = e->GetMsgId();
    c.catalog = e->GetCatalogName();
    c.number = e->GetId();
  }
  KRO_ENDTRY
  return c;
}

}  // namespace kro_fixtures

#endif
