// The homotopic edge generator of two surface reps: offset edges between
// the final vertex reps of the input edges' ends.
#include "KROhkHomEdgGen.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROListPtr.h"
#include "KROMathPoint2D.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROEdgeCurveOffset.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROPCurve.h"
#include "KROPLXOutput.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSurface.h"
#include "KROVertex.h"
#include "KROhkAccuPt.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkHomEdgIter.h"
#include "KROhkInitEdgCrv.h"
#include "KROhkInitEdgeRep.h"
#include "KROhkPoint.h"
#include "KROhkSurfRep.h"
#include "KROhkUtilOffset.h"
#include "KROhkVertexRep.h"

namespace {
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkHomEdgGen";

// The edge curve's pcurve on the surface, null when none.
KROPCurve* PCurveOn(const KROEdgeCurve* curve, const KROSurface* surface) {
  for (int i = 1; i <= curve->GetNbCurves(); ++i) {
    KROPCurve* pc = dynamic_cast<KROPCurve*>(curve->GetCurve(i));
    if (pc && pc->GetSurface() == surface) return pc;
  }
  return nullptr;
}

bool HasAccuPtOf(const KROhkSurfRep* surfRep, const KROhkVertexRep* vRep) {
  for (int i = 0; i < surfRep->GetNbAccuPts(); ++i)
    if (surfRep->GetAccuPt(i)->GetVRep() == vRep) return true;
  return false;
}
}  // namespace

KROhkHomEdgGen2Sur::KROhkHomEdgGen2Sur(int32_t number, KROhkContext* context, KROhkSurfRep* first,
                                       KROhkSurfRep* second)
    : KROhkEdgGen(number, context), _sRep{first, second} {
  if (!first || !second) KROhkFail(12601, kUnit);
  _data = std::make_unique<KROhkHomEdgGenData>(context);
  _data->SetCouple(first, second->GetImage());
}

KROhkHomEdgGen2Sur::~KROhkHomEdgGen2Sur() = default;

KROhkVertexRep* KROhkHomEdgGen2Sur::FindFinalVRep(KROhkContext*, const KROhkSurfRep* first,
                                                  const KROhkSurfRep* second, KROhkVertexRep* initial, int& count) {
  count = 0;
  KROhkVertexRep* found = nullptr;
  for (KROhkVertexRep* v : first->GetVReps()) {
    if (!v->IsFinal() || (second != first && !HasAccuPtOf(second, v))) continue;
    const std::vector<KROhkVertexRep*> ancestors = v->GetAncestors();
    if (std::find(ancestors.begin(), ancestors.end(), initial) == ancestors.end()) continue;
    found = v;
    ++count;
  }
  return count == 1 ? found : nullptr;
}

void KROhkHomEdgGen2Sur::Generate() {
  KROhkContext* context = GetContext();
  KROSurface* images[2] = {_sRep[0]->GetImage(), _sRep[1]->GetImage()};
  if (!images[0] || !images[1]) return;
  KROListPtrKROCell edges;
  context->GetInitialBody()->GetAllCells(edges, 1);
  for (int e = 1; e <= edges.Size(); ++e) {
    KROEdge* edge = static_cast<KROEdge*>(edges[e]);
    KROListPtrKROCell faces;
    edge->GetBnddFaces(context->GetInitialBody(), faces);
    if (faces.Size() != 2) continue;
    KROSurface* at[2] = {KROhkUtilOffset::GetFaceOffsetSurface(context, static_cast<KROFace*>(faces[1])),
                         KROhkUtilOffset::GetFaceOffsetSurface(context, static_cast<KROFace*>(faces[2]))};
    const bool same = (at[0] == images[0] && at[1] == images[1]) || (at[0] == images[1] && at[1] == images[0]);
    if (!same) continue;
    const int16_t kind = KROhkUtilOffset::GetEdgeOperationType(context, edge);
    if (kind != 2 && kind != 4) continue;
    if (MakeEdgeRep(edge, kind)) ++_made;
  }
}

KROhkEdgeRep* KROhkHomEdgGen2Sur::MakeEdgeRep(KROEdge* edge, int16_t kind) {
  KROhkContext* context = GetContext();
  KROGeoFactory* factory = context->GetFactory();
  KROVertex* vertices[2] = {nullptr, nullptr};
  edge->GetVertices(&vertices[0], &vertices[1]);
  // A closed edge would give one vertex rep at both ends (test bodies
  // split closed edges in two).
  if (!vertices[0] || vertices[0] == vertices[1]) KROhkNotImplemented(12602, kUnit);
  KROhkVertexRep* ends[2] = {nullptr, nullptr};
  for (int k = 0; k < 2; ++k) {
    int count = 0;
    ends[k] = FindFinalVRep(context, _sRep[0], _sRep[1], KROhkVertexRep::GetInitVRep(context, vertices[k]), count);
    if (count != 1) KROhkNotImplemented(12603, kUnit);
  }
  KROhkInitEdgeRep* initERep = KROhkInitEdgeRep::Find(context, edge);
  int16_t existing = 0;
  if (KROhkEdgeRep::AlreadyExists(context, ends[0], ends[1], nullptr, initERep, existing)) return nullptr;

  // The offset edge curve and its sense against the input edge.
  KROEdgeCurve* curve = nullptr;
  KROEdgeCurveOffset* op = nullptr;
  int16_t orientation = 1;
  if (kind == 4) {
    op = CreateEdgeCurveOffset(factory, edge->GetCurve(), _sRep[0]->GetImage(), _sRep[1]->GetImage(), 0);
    curve = op->GetEdgeCurve();
    orientation = static_cast<int16_t>(op->GetRelativeOrientation());
  } else {
    KROhkInitEdgCrv* object = KROhkInitEdgCrv::Find(context, edge);
    KROListPtrKROCell faces;
    edge->GetBnddFaces(context->GetInitialBody(), faces);
    KROSurface* base = static_cast<KROFace*>(faces[1])->GetSurface();
    double value = 0.0;
    if (!object || !object->GetOffsetValue(base, value)) KROhkFail(12604, kUnit);
    KROhkEdgCrvRep* rep = object->GetOffsetEdgeCurve(value, base);
    if (!rep) KROhkFail(12605, kUnit);
    if (!rep->GetFinalECrv()) {
      // Pcurves on both offset surfaces (one when both sides share it).
      KROSurface* second = _sRep[1]->GetImage() != _sRep[0]->GetImage() ? _sRep[1]->GetImage() : nullptr;
      KROEdgeCurveOffset* made = CreateEdgeCurveOffset(factory, edge->GetCurve(), _sRep[0]->GetImage(), second, 0);
      rep->SetFinalECrv(made->GetEdgeCurve());
      rep->SetOffsetOperator(made);
    }
    curve = rep->GetFinalECrv();
  }
  KROhkEdgeRep* edgeRep = nullptr;
  try {
    // The ends on the whole curve (an offset edge outgrows its input edge's
    // range); the curve's limits grow to hold them.
    KROCrvLimits whole, current;
    curve->GetMaxLimits(whole);
    curve->GetLimits(current);
    KROCrvParam params[2];
    // Within the current limits first: a curve that winds around a closed
    // surface passes a point again far along its parameter.
    for (int k = 0; k < 2; ++k) {
      double gap = 0.0;
      if (curve->GetParamOfPoint(ends[k]->GetBarycenter(), params[k], &current, &gap) &&
          gap <= context->GetTolerance())
        continue;
      if (!curve->GetParamOfPoint(ends[k]->GetBarycenter(), params[k], &whole)) KROhkFail(12606, kUnit);
    }
    KROCrvLimits grown = current;
    for (const KROCrvParam& p : params) grown.Widen(p);
    if (!current.IsContaining(grown)) curve->SetLimits(grown);
    KROPointOnEdgeCurve* poecs[2] = {nullptr, nullptr};
    for (int k = 0; k < 2; ++k) poecs[k] = factory->CreatePointOnEdgeCurve(curve, params[k], curve);
    edgeRep = new KROhkEdgeRep(context, ends, curve, poecs, orientation, initERep, 1, nullptr);
    if (op) {
      edgeRep->GetECrvRep()->SetOffsetOperator(op);
      op = nullptr;
    }
  } catch (...) {
    if (op) op->Remove();
    throw;
  }
  // The side guesses of the input edge's faces; the rep runs along the
  // input edge. One offset surface on both sides takes both sides' guesses.
  int16_t faceSides[2] = {2, 2}, volSides[2] = {2, 2};
  const int32_t item = _data->AddInitEdge(edge);
  if (item >= 0) {
    _data->FindVolSideGuesses(item, volSides);
    _data->FindFaceSideGuesses(item, 1, faceSides);
  }
  // One offset surface on both sides: a seam gives a p-curve rep to each
  // side (the offset pcurve facing the side's face's input pcurve); a line
  // inside the surface has one for both sides.
  const int sides = _sRep[0] == _sRep[1] ? 1 : 2;
  KROPCurve* pcurves[2] = {nullptr, nullptr};
  if (sides == 1 && item >= 0) SeamPCurves(edge, item, curve, pcurves);
  if (sides == 1 && !pcurves[1]) {
    KROhkHomEdgGenData::CombineSides(faceSides[0], faceSides[1], faceSides[0]);
    KROhkHomEdgGenData::CombineSides(volSides[0], volSides[1], volSides[0]);
  }
  const int reps = pcurves[1] ? 2 : sides;
  for (int w = 0; w < reps; ++w) {
    KROPCurve* pcurve = pcurves[w] ? pcurves[w] : PCurveOn(curve, _sRep[w]->GetImage());
    if (!pcurve) KROhkFail(12607, kUnit);
    edgeRep->AppendPCurve(pcurve, orientation, faceSides[w], volSides[w], _sRep[w], nullptr, nullptr, 0, nullptr);
  }
  edgeRep->SetStatus(KROhkBasicEdgeRep::Final);
  return edgeRep;
}

void KROhkHomEdgGen2Sur::SeamPCurves(KROEdge* edge, int32_t initEdge, const KROEdgeCurve* curve,
                                     KROPCurve* pcurves[2]) const {
  KROSurface* image = _sRep[0]->GetImage();
  KROListPtr<KROPCurve> offsets;
  if (curve->GetPCurvesOn(image, offsets) != 2) return;
  const KROhkHomEdgGenData::InitEdgItem& item = _data->GetInitEdgList().at(static_cast<size_t>(initEdge));
  KROPCurve* found[2] = {nullptr, nullptr};
  for (int w = 0; w < 2; ++w) {
    KROPCurve* input = item._InitAdjFace[w] ? edge->GetGeometryOnFace(item._InitAdjFace[w]) : nullptr;
    if (!input) return;
    // The offset keeps the input's parameters: the offset pcurve at the
    // middle of the input's range is at the input's (u, v).
    KROCrvLimits l;
    input->GetLimits(l);
    const double t = 0.5 * (l.GetLowValue() + l.GetHighValue());
    KROMathPoint2D a;
    input->EvaluateUV(t, &a);
    for (int k = 1; k <= offsets.Size(); ++k) {
      KROMathPoint2D b;
      offsets[k]->EvaluateUV(t, &b);
      if (std::hypot(a.GetX() - b.GetX(), a.GetY() - b.GetY()) <= GetContext()->GetTolerance()) found[w] = offsets[k];
    }
  }
  if (!found[0] || !found[1] || found[0] == found[1]) return;
  pcurves[0] = found[0];
  pcurves[1] = found[1];
}

int32_t KROhkHomEdgGen2Sur::GenerateAllCouples(KROhkContext* context) {
  std::vector<std::pair<KROhkSurfRep*, KROhkSurfRep*>> couples;
  auto add = [&](KROhkSurfRep* a, KROhkSurfRep* b) {
    for (const auto& c : couples)
      if ((c.first == a && c.second == b) || (c.first == b && c.second == a)) return;
    couples.emplace_back(a, b);
  };
  KROhkChainMaster* chain = context->GetChain(KROhkContext::SRep);
  for (KROhkAlgoElt* el = KROhkAlgoElt::NextFromOldest(chain, nullptr); el;
       el = KROhkAlgoElt::NextFromOldest(chain, el)) {
    KROhkSurfRep* s = KROhkSurfRep::Cast(el);
    add(s, s);
    for (int i = 0; i < s->GetNbAccuPts(); ++i) {
      const KROhkAccuPt* a = s->GetAccuPt(i);
      for (int k = 0; k < a->GetNbThkPoints(); ++k) {
        const KROhkPoint* t = a->GetThkPoint(k);
        for (int j = 0; t && j < t->GetNbSurfaces(); ++j)
          if (KROhkSurfRep* other = KROhkSurfRep::Find(context, t->GetSurface(j))) add(s, other);
      }
    }
  }
  int32_t made = 0, number = 0;
  for (const auto& c : couples) {
    KROhkHomEdgGen2Sur generator(++number, context, c.first, c.second);
    generator.Generate();
    made += generator.GetNbMade();
  }
  return made;
}

void KROhkHomEdgGen2Sur::Dump(KROPLXOutput& out, int) const {
  out << "KROhkHomEdgGen2Sur #" << GetNumber() << " : SRep#" << _sRep[0]->GetNumber() << " , SRep#"
      << _sRep[1]->GetNumber() << " ; ereps faites = " << _made << "\n";
}
