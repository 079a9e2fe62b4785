// Classification services of the topological operator: position of a
// surface parameter in a face, and the cut of an edge by a face.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROBoundedCellsIterator.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosCores.h"
#include "KROGeomAlgosErrors.h"
#include "KROInclusionOperators.h"
#include "KROKernelErrors.h"
#include "KROListPtr.h"
#include "KROMacroPoint.h"
#include "KROPCurve.h"
#include "KROPLXJournalList.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSurface.h"
#include "KROTopCutting.h"
#include "KROTopEngineRegistry.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"
#include "KROGeomAlgosSolver.h"

using kro_platform::KROBoundaryElement;
using kro_platform::KROClassifier2D;

namespace {

KROSurface* FaceSurface(KROFace* face) {
  if (!face) KRORaiseTopObIn("TopObInNull", "the face is null");
  KROSurface* s = face->GetSurface();
  if (!s) KRORaiseTopObIn("TopObInNoSurface", "the face has no surface");
  return s;
}

// The classifier of a face, raising the kernel's error for a missing pcurve.
std::unique_ptr<KROClassifier2D> MakeClassifier(KROFace* face, double tol, const KRODomain* loop = nullptr) {
  FaceSurface(face);
  try {
    return std::unique_ptr<KROClassifier2D>(new KROClassifier2D(face, tol, loop));
  } catch (KROErrorThrow& e) {
    if (e.Get() && e.Get()->IsAKindOf("KROGeoOpInError") && std::string(e.Get()->GetMsgId()) == "GeoOpInNoPCurve")
      KRORaiseTopObIn("TopObInNoPCurve", "an edge of the face has no pcurve on it");
    throw;
  }
}

// The edge-curve parameter of a point of a boundary element.
KROCrvParam EdgeCurveParam(const KROBoundaryElement& el, double t) {
  KROEdgeCurve* ec = el.edge ? el.edge->GetCurve() : nullptr;
  const KROCrvParam onPCurve(t, el.pcurve);
  if (!ec) return onPCurve;
  if (ec->IsHolding(el.pcurve)) {
    KROCrvParam r;
    ec->TransferParam(el.pcurve, onPCurve, ec, r, 1);
    return r;
  }
  KROCrvParam r;
  ec->GetParamOfPoint(el.pcurve->EvalPoint(t), r);
  return r;
}

}  // namespace

int KROTopologicalOperator::CalculatePosition(KROFace* face, const KROSurParam& uv) {
  std::unique_ptr<KROClassifier2D> c = MakeClassifier(face, _factory->GetResolution(0));
  const int p = c->Classify(uv);
  return p > 0 ? -1 : (p < 0 ? 1 : 2);
}

int KROTopologicalOperator::CalculatePosition(KROFace* face, const KROSurParam& uv, KROEdge*& edge,
                                              KROCrvParam& param) {
  std::unique_ptr<KROClassifier2D> c = MakeClassifier(face, _factory->GetResolution(0));
  int element = -1;
  double t = 0.0;
  const int p = c->Classify(uv, &element, &t);
  if (p != 0) return p > 0 ? -1 : 1;
  const KROBoundaryElement& el = c->GetElement(element);
  edge = el.edge;
  param = EdgeCurveParam(el, t);
  return 0;
}

// ---- the position operator

struct KROPositionPtFaceOperator::Data {
  KROGeoFactory* factory = nullptr;
  KROFace* face = nullptr;
  KROSurParam uv;
  std::unique_ptr<KROClassifier2D> classifier;
  KROEdge* edge = nullptr;
  KROCrvParam param;
};

KROPositionPtFaceOperator::KROPositionPtFaceOperator(KROGeoFactory* factory, const KROSurParam& uv, KROFace* face)
    : _d(new Data) {
  _d->factory = factory;
  _d->face = face;
  _d->uv = uv;
}

KROPositionPtFaceOperator::~KROPositionPtFaceOperator() { delete _d; }

void KROPositionPtFaceOperator::SetParam(const KROSurParam& uv) {
  _d->uv = uv;
  _position = 10;
}

void KROPositionPtFaceOperator::Run() {
  if (!_d->classifier) _d->classifier = MakeClassifier(_d->face, _d->factory->GetResolution(0));
  int element = -1;
  double t = 0.0;
  const int p = _d->classifier->Classify(_d->uv, &element, &t);
  _d->edge = nullptr;
  if (p == 0) {
    const KROBoundaryElement& el = _d->classifier->GetElement(element);
    _d->edge = el.edge;
    _d->param = EdgeCurveParam(el, t);
  }
  _position = p > 0 ? -1 : (p < 0 ? 1 : 2);
}

int KROPositionPtFaceOperator::GetPositionOnFrontier(KROEdge*& edge, KROCrvParam& param) const {
  if (_position != 2 || !_d->edge) return 0;
  edge = _d->edge;
  param = _d->param;
  return 1;
}

KROPositionPtFaceOperator* KROCreatePositionPtFaceOperator(KROGeoFactory* factory, const KROSurParam& uv,
                                                           KROFace* face) {
  if (!face || !face->GetSurface()) return nullptr;
  if (!factory) factory = face->GetFactory();
  if (!factory) return nullptr;
  return new KROPositionPtFaceOperator(factory, uv, face);
}

KROPositionPtFaceOperator* KROCreatePositionPtFaceOperator(const KROSurParam& uv, KROFace* face) {
  return KROCreatePositionPtFaceOperator(nullptr, uv, face);
}

// ---- cut of an edge by a face

namespace {

struct Piece {
  double a, b;  // edge-curve parameters, in the edge's direction
  int16_t position;
};

// Parameters (on the curve c, within [lo, hi]) where c meets the other
// object within tol: local minima of their distance, searched only where
// the two come within tol (a curve equidistant from the other object, as a
// parallel of a sphere from its pole, is then not subdivided throughout).
// The curve's pieces are made once for all the searches against it.
void Meetings(const kro_platform::ga::LocalMinimaSearch& c, const kro_platform::ga::ParamObject& other, double tol,
              std::vector<double>& out) {
  for (const kro_platform::ga::PairSolution& s : c.Against(other, tol))
    if (s.distance <= tol) out.push_back(s.x[0]);
}

}  // namespace

KROEdge** KROTopologicalOperator::SplitEdge(KROEdge* edge, KROFace* face, int& count, int16_t*& positions,
                                            int option1, int /*option2*/, int /*option3*/, KRODomain* loop) {
  count = 0;
  positions = nullptr;
  if (!edge) KRORaiseTopObIn("TopObInNull", "the edge is null");
  KROSurface* surface = FaceSurface(face);
  int16_t oe = 1;
  KROEdgeCurve* ec = edge->GetCurve(&oe);
  if (!ec) KRORaiseTopObIn("TopObInNoCurve", "the edge has no curve");
  const double tol = _factory->GetResolution(0);
  KROCrvParam ps, pe;
  if (!edge->GetVerticesParamsOnEdgeCurve(&ps, &pe)) {
    KROCrvLimits lim;
    ec->GetLimits(lim);
    ps = oe > 0 ? lim.GetLow() : lim.GetHigh();
    pe = oe > 0 ? lim.GetHigh() : lim.GetLow();
  }
  std::unique_ptr<KROClassifier2D> cls = MakeClassifier(face, tol, loop);
  KROPCurve* pc = ec->GetPCurveOn(surface);
  if (!pc) {
    int16_t o = 0;
    KROPCurve* sup = edge->GetGeometryOnSupport(&o);
    if (sup && sup->GetSurface() == surface && ec->IsHolding(sup)) pc = sup;
  }

  // Cut parameters on the edge curve, strictly inside the edge.
  std::vector<double> cuts;
  // The boundary edges met, with the edge-curve parameters where they are.
  std::vector<std::pair<double, KROEdge*>> met;
  using kro_platform::ga::ParamObject;
  if (pc) {
    const double a = ec->GetParamOnCurve(ps, pc).GetParam(), b = ec->GetParamOnCurve(pe, pc).GetParam();
    const kro_platform::ga::LocalMinimaSearch curve(ParamObject::Curve(pc, a, b), tol);
    std::vector<double> onPc;
    for (int e = 0; e < cls->GetNbElements(); ++e) {
      const KROBoundaryElement& el = cls->GetElement(e);
      const size_t before = onPc.size();
      Meetings(curve, ParamObject::Curve(el.pcurve, el.start, el.end), tol, onPc);
      // The element's ends (the loop's vertices) where the curve passes.
      for (double t : {el.start, el.end})
        Meetings(curve, ParamObject::Point(el.pcurve->EvalPoint(t)), tol, onPc);
      for (size_t k = before; k < onPc.size(); ++k)
        met.push_back({ec->GetParamFromCurve(pc, KROCrvParam(onPc[k], pc)).GetParam(), el.edge});
    }
    for (double t : onPc) cuts.push_back(ec->GetParamFromCurve(pc, KROCrvParam(t, pc)).GetParam());
  } else {
    // No pcurve: the edge meets the surface at isolated points, which cut
    // it when they lie in the face.
    KROSurLimits box;
    face->Get2DBoundingBox(box);
    double u0, u1, v0, v1;
    box.GetExtremities(u0, u1, v0, v1);
    const ParamObject curve = ParamObject::Curve(ec, ps.GetParam(), pe.GetParam());
    for (const kro_platform::ga::PairSolution& s :
         kro_platform::ga::FindLocalMinima(curve, ParamObject::Surface(surface, u0, u1, v0, v1), tol, tol))
      if (s.distance <= tol && cls->Classify(s.x[1], s.x[2]) >= 0) cuts.push_back(s.x[0]);
  }
  // Sort along the edge, drop cuts at the ends or within the tolerance of
  // the previous one (measured in 3D).
  const double dir = pe.GetParam() >= ps.GetParam() ? 1.0 : -1.0;
  std::sort(cuts.begin(), cuts.end(), [dir](double x, double y) { return dir * x < dir * y; });
  std::vector<double> params = {ps.GetParam()};
  const KROMathPoint endPoint = ec->EvalPoint(pe.GetParam());
  for (double t : cuts) {
    if (dir * (t - params.back()) <= 0.0 || dir * (t - pe.GetParam()) >= 0.0) continue;
    const KROMathPoint p = ec->EvalPoint(t);
    if (p.DistanceTo(ec->EvalPoint(params.back())) <= tol || p.DistanceTo(endPoint) <= tol) continue;
    params.push_back(t);
  }
  params.push_back(pe.GetParam());

  // Where the edge crosses a seam of the face (an edge the face uses with
  // both sides), it leaves the face by one side of the seam and comes back
  // by the other: the cut stays even between pieces of one position.
  std::vector<bool> onSeam(params.size(), false);
  for (size_t k = 1; k + 1 < params.size(); ++k) {
    const KROMathPoint at = ec->EvalPoint(params[k]);
    for (const auto& m : met)
      if (m.second && m.second->GetSideOnFace(face) == 2 && ec->EvalPoint(m.first).DistanceTo(at) <= tol)
        onSeam[k] = true;
  }
  // Position of each piece by its middle point; equal neighbours merge.
  std::vector<Piece> pieces;
  for (size_t k = 0; k + 1 < params.size(); ++k) {
    const double m = 0.5 * (params[k] + params[k + 1]);
    int16_t pos = 1;
    if (pc) {
      const KROSurParam uv = pc->EvalSurParam(ec->GetParamOnCurve(KROCrvParam(m, ec), pc));
      const int c = cls->Classify(uv);
      pos = static_cast<int16_t>(c > 0 ? -1 : (c < 0 ? 1 : 0));
    }
    if (pc && !pieces.empty() && pieces.back().position == pos && !onSeam[k])
      pieces.back().b = params[k + 1];
    else
      pieces.push_back({params[k], params[k + 1], pos});
  }

  // With the first option, the pieces inside the face become its cutting
  // edges (the cuts of the boundary at their ends are the caller's).
  auto markInside = [&](const std::vector<KROEdge*>& made) {
    if (!option1) return;
    for (size_t k = 0; k < pieces.size(); ++k)
      if (pieces[k].position == -1 && made[k]) SetCutting(face, made[k], pc);
  };
  if (pieces.size() == 1) {
    count = 1;
    positions = new int16_t[1]{pieces[0].position};
    markInside({edge});
    return new KROEdge* [1] { edge };
  }
  if (!_body) KRORaiseTopObIn("TopObInNoBody", "splitting an edge needs the operator's working body");
  std::vector<double> cutParams = {pieces[0].a};
  for (const Piece& piece : pieces) cutParams.push_back(piece.b);
  std::vector<KROVertex*> inner;
  const std::vector<KROEdge*> newEdges = ReplaceEdgeByPieces(edge, _body, cutParams, &inner);
  // Each new vertex lies on the boundary cells met there: the loop's vertex
  // when it is one, else the boundary edge.
  for (size_t k = 0; k < inner.size(); ++k) {
    const KROMathPoint at = ec->EvalPoint(cutParams[k + 1]);
    KROTopEngineCell record;
    record.cell = inner[k];
    for (const auto& m : met) {
      if (!m.second || ec->EvalPoint(m.first).DistanceTo(at) > tol) continue;
      KROCell* on = m.second;
      KROVertex *v0 = nullptr, *v1 = nullptr;
      m.second->GetVertices(&v0, &v1);
      for (KROVertex* v : {v0, v1})
        if (v && v->GetPoint() && v->GetPoint()->GetMathPoint().DistanceTo(at) <= tol) on = v;
      const bool known = std::any_of(record.supports.begin(), record.supports.end(),
                                     [on](const KROTopEngineSupport& s) { return s.cell == on; });
      if (!known) record.supports.push_back(KROTopEngineSupport{on, 2});
    }
    if (!record.supports.empty()) kro_topoops::KROTopRecordLyingOn(record);
  }

  markInside(newEdges);
  count = static_cast<int>(pieces.size());
  positions = new int16_t[pieces.size()];
  KROEdge** out = new KROEdge*[pieces.size()];
  for (size_t k = 0; k < pieces.size(); ++k) {
    positions[k] = pieces[k].position;
    out[k] = newEdges[k];
  }
  return out;
}
