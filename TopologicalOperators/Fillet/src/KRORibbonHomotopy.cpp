// The start section of a connect at a point of a sharp edge.
#include "KRORibbonHomotopy.h"

#include <memory>

#include "KROBoundedCellsIterator.h"
#include "KROConnectStartHomotopy.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KRODistanceOperators.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROPCurve.h"
#include "KROTopOpErrorCommon.h"
#include "KROTopOpIntError.h"
#include "KROTopSharpness.h"

namespace {

// Turns a point on a sharp edge into the start section of a connect. The constructor resolves the
// edge's two faces, the shell that holds them, the side to work on and the point's parameter on
// both pcurves, then hands these to one homotopy object. Anything missing or unsuitable ends in a
// throw from BadGeometry. Run, GetCurve and GetDiagnostic just forward to the homotopy.
[[noreturn]] void BadGeometry() {
  (new KROTopOpIntError(16, "TopOpIntBadGeometry", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
  __builtin_unreachable();
}

}  // namespace

KRORibbonHomotopy::KRORibbonHomotopy(KROBody* body, KROEdge* edge, KROMathPoint point, KROGeoFactory* factory,
                                     const KROConnectTool* tool)
    : _body(body), _edge(edge), _point(point), _factory(factory) {
  if (!body || !edge || !factory) BadGeometry();
  // The edge's two faces, their geometry orientations and its pcurves.
  KROFace* faces[2] = {nullptr, nullptr};
  int g[2] = {0, 0};
  KROPCurve* pcurves[2] = {nullptr, nullptr};
  {
    std::unique_ptr<KROBoundedCellsIterator> it(edge->CreateBoundedCellsIterator(body));
    int count = 0;
    int16_t side = 0;
    while (KROCell* cell = it->Next(&side)) {
      KROFace* face = dynamic_cast<KROFace*>(cell);
      if (!face) continue;
      // The arrays hold two faces, so a third face use is refused here and fewer than two after
      // the loop.
      if (count == 2) BadGeometry();
      faces[count] = face;
      g[count] = face->GetGeometryOrientation();
      pcurves[count] = edge->GetGeometryOnFace(face, side);
      ++count;
    }
    if (count < 2 || !pcurves[0] || !pcurves[1]) BadGeometry();
  }
  // The shell holding both faces, with their sides in it.
  KRODomain* shell = nullptr;
  int16_t s1 = 0, s2 = 0;
  {
    std::unique_ptr<KROBoundedCellsIterator> it(faces[0]->CreateBoundedCellsIterator(body));
    KRODomain* domain = nullptr;
    int16_t side = 0;
    while (it->Next(&side, &domain)) {
      int16_t o = 0;
      if (domain && domain->Owns(faces[1], &o) == 1) {
        shell = domain;
        s1 = side;
        s2 = o;
        break;
      }
    }
    // The call that ends the loop can still have set a domain, so the last one is tested once
    // more.
    if (!shell && domain) {
      int16_t o = 0;
      if (domain->Owns(faces[1], &o) == 1) {
        shell = domain;
        s1 = side;
        s2 = o;
      }
    }
  }
  if (!shell) BadGeometry();
  KROTopSharpness sharpness;
  KROEvalGlobalSharpness(edge, faces[0], faces[1], sharpness, nullptr, shell);
  if (sharpness.sharpness != 1) BadGeometry();
  // Convexity 1 keeps the sign and any other value flips it. With sign -1, a face side of 1 and a
  // geometry orientation of -1, the side passed on is 1.
  const int sign = sharpness.convexity == 1 ? 1 : -1;
  const int side1 = sign * s1 * g[0], side2 = sign * s2 * g[1];
  // The point's parameter on the edge curve, then on each pcurve.
  KROEdgeCurve* curve = edge->GetCurve();
  KROCrvLimits limits;
  curve->GetLimits(limits);
  KROCrvParam t;
  {
    // The search is bounded by the curve's limits, so t stays within the edge curve even when the
    // point lies a little off it.
    std::unique_ptr<KRODistanceMinPtCrv> nearest(CreateDistanceMin(factory, point, curve, 1, &limits));
    nearest->Run();
    nearest->GetParam(t);
  }
  const KROCrvParam t1 = curve->GetParamOnCurve(t, pcurves[0], 1);
  const KROCrvParam t2 = curve->GetParamOnCurve(t, pcurves[1], 1);
  _homotopy.reset(CreateConnectStartHomotopy(factory, pcurves[0], t1.GetParam(), side1, pcurves[1], t2.GetParam(),
                                             side2, tool, 1));
}

KRORibbonHomotopy::~KRORibbonHomotopy() {
  // Only the homotopy is owned; the body, edge and factory are merely forgotten.
  _homotopy.reset();
  _body = nullptr;
  _edge = nullptr;
  _factory = nullptr;
}

void KRORibbonHomotopy::Run() {
  if (_homotopy) _homotopy->Run();
}

KROCurve* KRORibbonHomotopy::GetCurve() { return _homotopy ? _homotopy->GetCurve() : nullptr; }

// Without a homotopy the diagnostic is 2 and GetCurve gives null.
long KRORibbonHomotopy::GetDiagnostic() const { return _homotopy ? _homotopy->GetDiagnostic() : 2; }
