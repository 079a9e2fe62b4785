// The skin-border offsets: each free border edge of an offset skin carried
// onto the offset surface of its face, cut at the vertex reps on it.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROMathPoint.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROEdgeCurveOffset.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROListPtr.h"
#include "KROOffSurAtt.h"
#include "KROPCurve.h"
#include "KROPLXOutput.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSurface.h"
#include "KROVertex.h"
#include "KROhkAccuPt.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkDegenPoint.h"
#include "KROhkEdgeRep.h"
#include "KROhkInitEdgCrv.h"
#include "KROhkInitEdgeRep.h"
#include "KROhkPoint.h"
#include "KROhkSkinBorder.h"
#include "KROhkSurfRep.h"
#include "KROhkVertexRep.h"

namespace {
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkSkinBorderOff";

// The initial ancestor of the thick point, or the one its degenerate point
// gives.
KROhkPoint* AncestorOf(KROhkPoint* tpt) {
  if (KROhkPoint* a = KROhkPoint::GetInitialAncestor(tpt)) return a;
  KROhkDegenPoint* degen = tpt->GetDegenPt();
  return degen && degen->GetNbAncestors() == 1 ? degen->GetAncestor(0) : nullptr;
}

KROPCurve* PCurveOn(const KROEdgeCurve* curve, const KROSurface* surface) {
  for (int i = 1; i <= curve->GetNbCurves(); ++i) {
    KROPCurve* pc = dynamic_cast<KROPCurve*>(curve->GetCurve(i));
    if (pc && pc->GetSurface() == surface) return pc;
  }
  return nullptr;
}
}  // namespace

KROhkSkinBdEdgCrvOff::KROhkSkinBdEdgCrvOff(KROhkContext* context, KROEdgeCurve* initialEdgeCurve,
                                           KROhkSurfRep* surfRep)
    : _context(context), _initial(initialEdgeCurve), _surfRep(surfRep) {
  if (!context || !initialEdgeCurve || !surfRep) KROhkFail(10501, kUnit);
}

void KROhkSkinBdEdgCrvOff::AddPoint(int16_t endFlag, KROhkPoint* thickPoint, KROhkVertexRep* vertexRep,
                                    KROhkAccuPt* accuPt, KROEdge* inputEdge, double curveParam) {
  if (!inputEdge) KROhkFail(10502, kUnit);
  auto known = std::find(_edges.begin(), _edges.end(), inputEdge);
  int32_t e = static_cast<int32_t>(known - _edges.begin());
  int16_t orientation = 1;
  inputEdge->GetCurve(&orientation);
  if (known == _edges.end()) {
    _edges.push_back(inputEdge);
    _edgeOrientations.push_back(orientation < 0 ? -1 : 1);
  }
  // Along the curve, the edge starts at its start when it runs the
  // curve's way, at its end otherwise.
  const int slot = (endFlag == 0) == (orientation >= 0) ? 0 : 1;
  const double r = _context->GetFactory()->GetResolution(0);
  for (Point& p : _points)
    if (p.vRep == vertexRep && std::fabs(p.param - curveParam) <= r) {
      if (p.edges[slot] < 0) p.edges[slot] = e;
      return;
    }
  Point p;
  p.tpt = thickPoint;
  p.vRep = vertexRep;
  p.accuPt = accuPt;
  p.param = curveParam;
  p.endFlag = endFlag;
  p.edges[slot] = e;
  _points.push_back(p);
}

int32_t KROhkSkinBdEdgCrvOff::Compute() {
  std::vector<KROhkVertexRep*> reps;
  for (const Point& p : _points)
    if (std::find(reps.begin(), reps.end(), p.vRep) == reps.end()) reps.push_back(p.vRep);
  if (_points.size() < 2 || reps.size() < 2) return 0;
  const KROOffSurAtt* att = _surfRep->GetOffSurAtt();
  double value = 0.0;
  if (!att || !att->GetOffsetValue(_surfRep, value)) KROhkFail(10503, kUnit);
  KROSurface* surface = _surfRep->GetImage();
  KROSurface* initialSurface = att->GetInitSurface();
  if (!surface || !initialSurface) KROhkFail(10504, kUnit);
  const bool extrapolationOnly = surface == initialSurface;
  KROhkInitEdgCrv* object = KROhkInitEdgCrv::Find(_context, _initial);
  KROhkEdgCrvRep* rep = object ? object->GetOffsetEdgeCurve(value, initialSurface) : nullptr;
  if (!rep) KROhkFail(10505, kUnit);
  KROEdgeCurveOffset* op = nullptr;
  int16_t relOrientation = 1;
  if (extrapolationOnly) {
    _offset = _initial;
  } else {
    op = rep->GetOffsetOperator();
    if (!op) {
      op = CreateEdgeCurveOffset(_context->GetFactory(), _initial, surface, nullptr, 1);
      rep->SetOffsetOperator(op);
    }
    _offset = op->GetEdgeCurve();
    if (!_offset) KROhkFail(10506, kUnit);
    relOrientation = static_cast<int16_t>(op->GetRelativeOrientation() < 0 ? -1 : 1);
  }
  rep->SetFinalECrv(_offset);
  // The points on the offset, in its order; one position per run of one
  // vertex rep, at their mean parameter.
  // The reported parameter, unless the vertex rep lies elsewhere on the
  // offset (a fold's vertex goes past the offset of its border edge's
  // end): then the vertex rep's place on the whole offset curve, whose
  // limits grow to hold it.
  KROCrvLimits whole, current;
  _offset->GetMaxLimits(whole);
  _offset->GetLimits(current);
  KROCrvLimits grown = current;
  const double tolerance = _context->GetTolerance();
  for (Point& p : _points) {
    if (op) p.param = op->Report(p.param);
    const KROMathPoint at = p.vRep->GetBarycenter();
    if (_offset->EvalPoint(KROCrvParam(p.param, _offset)).DistanceTo(at) <= tolerance) continue;
    KROCrvParam t;
    double gap = 0.0;
    if (!_offset->GetParamOfPoint(at, t, &whole, &gap) || gap > tolerance) KROhkFail(10515, kUnit);
    p.param = t.GetParam();
    grown.Widen(t);
  }
  if (!current.IsContaining(grown)) _offset->SetLimits(grown);
  std::stable_sort(_points.begin(), _points.end(), [](const Point& a, const Point& b) { return a.param < b.param; });
  std::vector<Point> positions;
  for (size_t i = 0; i < _points.size();) {
    size_t j = i;
    double sum = 0.0;
    Point at = _points[i];
    if (!at.vRep) KROhkFail(10507, kUnit);
    for (; j < _points.size() && _points[j].vRep == at.vRep; ++j) {
      sum += _points[j].param;
      for (int s = 0; s < 2; ++s) {
        const int32_t e = _points[j].edges[s];
        if (e < 0) continue;
        if (at.edges[s] >= 0 && at.edges[s] != e) KROhkFail(10508, kUnit);
        at.edges[s] = e;
      }
    }
    at.param = sum / static_cast<double>(j - i);
    at.poec = _context->GetFactory()->CreatePointOnEdgeCurve(_offset, KROCrvParam(at.param, _offset), _offset);
    positions.push_back(at);
    i = j;
  }
  // An offset running against the initial curve turns the slots over.
  if (relOrientation < 0)
    for (Point& p : positions) std::swap(p.edges[0], p.edges[1]);
  int32_t made = 0;
  KROBody* body = _context->GetInitialBody();
  for (size_t i = 0; i + 1 < positions.size(); ++i) {
    const Point& a = positions[i];
    const Point& b = positions[i + 1];
    const int32_t e = a.edges[0] >= 0 ? a.edges[0] : b.edges[1];
    if (e < 0) continue;  // between two border edges' runs: no border there
    if (a.vRep == b.vRep) KROhkFail(10509, kUnit);
    KROEdge* edge = _edges[static_cast<size_t>(e)];
    // The rep runs along the offset: against the input edge when the
    // edge runs against the initial curve or the offset against it.
    const int16_t vsEdge = static_cast<int16_t>(_edgeOrientations[static_cast<size_t>(e)] * relOrientation);
    KROhkVertexRep* ends[2] = {a.vRep, b.vRep};
    KROPointOnEdgeCurve* poecs[2] = {a.poec, b.poec};
    KROhkEdgeRep* edgeRep =
        new KROhkEdgeRep(_context, ends, _offset, poecs, 1, KROhkInitEdgeRep::Find(_context, edge), vsEdge, nullptr);
    int16_t clone[2] = {0, 0};
    a.vRep->GetAncestor(&clone[0]);
    b.vRep->GetAncestor(&clone[1]);
    edgeRep->SetIsoTopological(clone[0] && clone[1] ? 1 : 0);
    // The face of the border edge: its side along the rep (the face lies on
    // the left of an edge it uses forwards), seen along the surface's own
    // normal, as the two-surface edges guess it; a skin has no matter
    // side.
    KROListPtrKROCell faces;
    edge->GetBnddFaces(body, faces);
    KROFace* face = faces.Size() ? static_cast<KROFace*>(faces[1]) : nullptr;
    int16_t faceSide = 2;
    if (face) {
      int16_t fgeo = 1, side = 0;
      face->GetSurface(&fgeo);
      edge->IsOnBorder(face, &side);
      faceSide = static_cast<int16_t>(fgeo * (side == 1 ? 1 : side == -1 ? -1 : 0) * vsEdge);
    }
    KROPCurve* pcurve = PCurveOn(_offset, surface);
    if (!pcurve) KROhkFail(10510, kUnit);
    const int16_t orientation = _offset->GetOrientation(pcurve) < 0 ? -1 : 1;
    // On a closed surface each end's point has a twin on each closing
    // border: the one where the p-curve ends (a border edge ending on a
    // seam of the skin ends on that seam's side).
    KROhkAccuPt* accu[2] = {a.accuPt, b.accuPt};
    const Point* at[2] = {&a, &b};
    for (int k = 0; k < 2; ++k)
      if (accu[k]) {
        const KROCrvParam t = _offset->GetParamOnCurve(KROCrvParam(at[k]->param, _offset), pcurve);
        accu[k] = accu[k]->TwinNearestTo(pcurve->EvalSurParam(t));
      }
    if (orientation < 0) std::swap(accu[0], accu[1]);
    edgeRep->AppendPCurve(pcurve, orientation, faceSide, 0, _surfRep, accu, face, faceSide, nullptr, -1, 0, 0);
    edgeRep->SetStatus(KROhkBasicEdgeRep::Final);
    ++made;
  }
  return made;
}

KROhkSkinBorderOffOp::KROhkSkinBorderOffOp(KROhkContext* context) : _context(context) {
  if (!context) KROhkFail(10511, kUnit);
  _toDo = KROhkAlgoElt::GetNbElements(context->GetChain(KROhkContext::Skbv)) > 0 ? 1 : 0;
}

void KROhkSkinBorderOffOp::Collect() {
  const int32_t extrapolationKey = _context->GetKey(KROhkContext::EdgeExtrapolKey);
  const size_t most = static_cast<size_t>(KROhkAlgoElt::GetNbElements(_context->GetChain(KROhkContext::Skbv)));
  KROhkChainMaster* sreps = _context->GetChain(KROhkContext::SRep);
  for (KROhkAlgoElt* el = KROhkAlgoElt::NextFromOldest(sreps, nullptr); el;
       el = KROhkAlgoElt::NextFromOldest(sreps, el)) {
    KROhkSurfRep* s = KROhkSurfRep::Cast(el);
    const KROOffSurAtt* att = s->GetOffSurAtt();
    // Auxiliary surfaces' attributes take no part.
    if (!att || att->GetCreationMode() != 1) continue;
    KROSurface* initialSurface = att->GetInitSurface();
    for (int i = 0; i < s->GetNbAccuPts(); ++i) {
      KROhkAccuPt* accu = s->GetAccuPt(i);
      if (!accu) KROhkFail(10512, kUnit);
      for (int k = 0; k < accu->GetNbThkPoints(); ++k) {
        KROhkPoint* tpt = accu->GetThkPoint(k);
        KROhkPoint* ancestor = tpt ? AncestorOf(tpt) : nullptr;
        KROhkVertexRep* v = ancestor ? ancestor->GetVertexRep() : nullptr;
        KROhkSkinBorderVRep* skbv = v ? v->GetSkinBorderVRep() : nullptr;
        if (!skbv || !v->GetVertex()) continue;
        for (int side = 0; side < 2; ++side) {
          KROEdge* edge = skbv->GetBorderEdge(side);
          if (!edge || edge->HasAttribute(extrapolationKey)) continue;
          KROEdgeCurve* curve = edge->GetCurve();
          if (!curve || !PCurveOn(curve, initialSurface)) continue;
          // The vertex's end of the edge and its parameter on the curve.
          KROVertex* ends[2] = {nullptr, nullptr};
          edge->GetVertices(&ends[0], &ends[1]);
          KROCrvParam params[2];
          edge->GetVerticesParamsOnEdgeCurve(&params[0], &params[1]);
          for (int end = 0; end < 2; ++end) {
            if (ends[end] != v->GetVertex()) continue;
            auto found = std::find_if(_collections.begin(), _collections.end(), [&](const auto& c) {
              return c->GetInitialCurve() == curve && c->GetSurfRep() == s;
            });
            KROhkSkinBdEdgCrvOff* collection = nullptr;
            if (found != _collections.end()) {
              collection = found->get();
            } else {
              if (_collections.size() >= most) KROhkFail(10513, kUnit);
              _collections.push_back(std::make_unique<KROhkSkinBdEdgCrvOff>(_context, curve, s));
              collection = _collections.back().get();
            }
            collection->AddPoint(static_cast<int16_t>(end), tpt, tpt->GetVertexRep(), accu, edge,
                                 params[end].GetParam());
          }
        }
      }
    }
  }
}

int32_t KROhkSkinBorderOffOp::Run() {
  if (!_toDo) KROhkFail(10514, kUnit);
  Collect();
  int32_t made = 0;
  for (const auto& c : _collections) made += c->Compute();
  return made;
}
