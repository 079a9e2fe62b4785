// Active boxes, cell numbering and the pair matrix of the cell-by-cell
// intersection.
#include "KROInterBoxes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "KROAddCurveAlong.h"
#include "KROAttributeStore.h"
#include "KROBody.h"
#include "KROBoundaryIterator.h"
#include "KROCellLocationData.h"
#include "KROCurve.h"
#include "KROSurface.h"
#include "KROFace.h"
#include "KROEdge.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROPNurbs.h"
#include "KROPSpline.h"
#include "KROProjectionOperators.h"
#include "KROCrvLimits.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROPointOnEdgeCurve.h"
#include "KROBoundedCellsIterator.h"
#include "KRODiscTrace.h"
#include "KRODomain.h"
#include "KROLoop.h"
#include "KROMathConstants.h"
#include "KROGCellIntersect.h"
#include "KROGeoFactory.h"
#include "KROKernelTolerances.h"
#include "KROPLXDebug.h"
#include "KROPLXOutput.h"
#include "KROPoint.h"
#include "KROVertex.h"

namespace {
KROPLXOutput& Out() { return KROPLXOutput::std_out; }

double Resolution(KROBody* body) { return body && body->GetFactory() ? body->GetFactory()->GetResolution() : 0.0; }
}  // namespace

// ------------------------------------------------------------------- records

void Cellule::Dump(int32_t number) const {
  Out() << "KROInterHelp::DUMP de cellule " << number << "\n";
  Out() << "KROCell = " << static_cast<unsigned>(_cell->GetPersistentTag()) << "\n";
  if (_borders.empty()) {
    Out() << "Nb de bordantes = 0 " << "\n";
  } else {
    Out() << "Nb de bordantes = " << static_cast<int>(_borders.size()) << "\n";
    for (int32_t b : _borders) Out() << "cellule  = " << b << "\n";
  }
  Out() << "Box = " << _box.GetMin(0) << " " << _box.GetMax(0) << " " << _box.GetMin(1) << " " << _box.GetMax(1)
        << " " << _box.GetMin(2) << " " << _box.GetMax(2) << "\n";
}

InterCell::~InterCell() { delete _geometry; }

void InterCell::SetBGeo(KROGCellIntersect* geometry) {
  if (_geometry != geometry) delete _geometry;
  _geometry = geometry;
}

void InterCell::Dump() const {
  Out() << "==============================================" << "\n";
  Out() << "InterCell : " << "\n";
  Out() << "   Cell 1 = " << static_cast<unsigned>(_cell1->GetPersistentTag()) << " (" << _cell1->GetDimension() << ")"
        << "      Cell 2 = " << static_cast<unsigned>(_cell2->GetPersistentTag()) << " (" << _cell2->GetDimension()
        << ")" << "\n";
  Out() << "nb de Cellules resultat  = " << static_cast<int>(_results.size()) << "\n";
  for (KROCell* c : _results)
    Out() << "Cellule resultat " << static_cast<unsigned>(c->GetPersistentTag()) << " (" << c->GetDimension() << ")"
          << "\n";
  Out() << "Liste 1 = " << " [size=" << _list1.Size() << "]" << "\n";
  Out() << "Liste 2 = " << " [size=" << _list2.Size() << "]" << "\n";
}

// ------------------------------------------------------------------- structure

Intersection::Intersection(KROBody* body1, KROBody* body2) : _body1(body1), _body2(body2) {
  _key1 = KROGiveUniqueAttributeKey();
  _key2 = KROGiveUniqueAttributeKey();
  _keyBox = KROGiveUniqueAttributeKey();
  ListOfActiveBox();
  if (_activeBoxes.empty()) return;
  KROBody* bodies[2] = {body1, body2};
  for (int b = 0; b < 2; ++b) {
    for (int32_t d = 1; d <= bodies[b]->GetNbDomains(); ++d) {
      KRODomain* domain = bodies[b]->GetDomain(d);
      for (int32_t i = 1; i <= domain->GetNbCellUses(); ++i) Numerote(b, domain->GetCell(i));
    }
  }
  _count1 = static_cast<int32_t>(_cellules[0].size());
  _count2 = static_cast<int32_t>(_cellules[1].size());
  _matrix.assign(static_cast<size_t>(_count1) * static_cast<size_t>(_count2), 0u);
  _interCells.reserve(100);
}

Intersection::~Intersection() {
  _matrix.clear();
  _interCells.clear();
  Denumerote(_body1, _key1);
  Denumerote(_body2, _key2);
}

void Intersection::ListOfActiveBox() {
  // Each domain's box is made once: a body's box is the union of its
  // domains' boxes, in their order.
  std::vector<KROMathBox> domains[2];
  KROMathBox box1, box2;
  KROBody* bodies[2] = {_body1, _body2};
  KROMathBox* boxes[2] = {&box1, &box2};
  for (int b = 0; b < 2; ++b) {
    boxes[b]->SetToEmpty();
    for (int32_t i = 1; i <= bodies[b]->GetNbDomains(); ++i) {
      KROMathBox d;
      bodies[b]->GetDomain(i)->GetBoundingBox(d);
      boxes[b]->AddInside(d);
      domains[b].push_back(d);
    }
  }
  bool bypass = false;
  const KROMathBox all(-1e12, 1e12, -1e12, 1e12, -1e12, 1e12);
  if (box1.IsEmpty()) {
    if (KROPLXDebug::TraceOn > 0) Out() << "Box body1 topologique vide " << "\n";
    box1 = all;
    bypass = true;
  }
  if (box2.IsEmpty()) {
    if (KROPLXDebug::TraceOn > 0) Out() << "Box body2 topologique vide " << "\n";
    box2 = all;
    bypass = true;
  }
  const double tol = Resolution(_body1);
  box1.Inflate(tol);
  box2.Inflate(tol);
  const KROMathBox common = box1.Intersection(box2);
  if (common.IsEmpty()) return;
  if (bypass) {
    if (KROPLXDebug::TraceOn > 0) Out() << "zone active by-passee " << "\n";
    _activeBoxes.push_back(common);
    return;
  }
  for (const KROMathBox& own1 : domains[0]) {
    KROMathBox d1 = own1;
    d1.Inflate(tol);
    for (const KROMathBox& own2 : domains[1]) {
      KROMathBox d2 = own2;
      d2.Inflate(tol);
      const KROMathBox c = d1.Intersection(d2);
      if (!c.IsEmpty()) _activeBoxes.push_back(c);
    }
  }
}

bool Intersection::IsIntersecting(const KROMathBox& box) const {
  for (const KROMathBox& a : _activeBoxes)
    if (a.IsIntersecting(box)) return true;
  return false;
}

namespace {

// A volume's box is the union of its faces' boxes, and the widening by the
// resolution goes through the union: when every cell of its domains is a
// face of its factory with a box of its own, each face's box is made (and
// kept, as it is asked next) and the volume's is their union, instead of
// making them all a second time. False, keeping nothing more, otherwise.
bool UnionOfFaces(int32_t keyBox, KROCell* volume, KROMathBox& box) {
  KROGeoFactory* factory = volume->GetFactory();
  if (!factory) return false;
  const double tol = factory->GetResolution();
  std::vector<std::pair<KROCell*, KROMathBox>> made;
  for (int32_t d = 1; d <= volume->GetNbDomains(); ++d) {
    KRODomain* domain = volume->GetDomain(d);
    for (int32_t i = 1; i <= domain->GetNbCellUses(); ++i) {
      KROCell* face = domain->GetCell(i);
      if (face->GetDimension() != 2 || face->GetFactory() != factory) return false;
      const auto known = std::find_if(made.begin(), made.end(), [face](const auto& m) { return m.first == face; });
      if (known == made.end()) {
        double e[6];
        if (face->GetAttributeBox(keyBox, e)) return false;
        KROMathBox b;
        face->GetBoundingBox(b);
        if (b.IsEmpty()) return false;
        b.Inflate(tol);
        made.emplace_back(face, b);
      }
    }
  }
  if (made.empty()) return false;
  box.SetToEmpty();
  for (const auto& m : made) {
    double x[6];
    m.second.GetExtremities(x[0], x[1], x[2], x[3], x[4], x[5]);
    m.first->PutAttributeBox(keyBox, x);
    box.AddInside(m.second);
  }
  return true;
}

}  // namespace

KROMathBox Intersection::GetCachedCellBox(int32_t keyBox, KROCell* cell) {
  double e[6];
  if (cell->GetAttributeBox(keyBox, e)) return KROMathBox(e[0], e[1], e[2], e[3], e[4], e[5]);
  KROMathBox box;
  if (cell->GetDimension() == 3 && UnionOfFaces(keyBox, cell, box)) {
    double x[6];
    box.GetExtremities(x[0], x[1], x[2], x[3], x[4], x[5]);
    cell->PutAttributeBox(keyBox, x);
    return box;
  }
  if (cell->GetDimension() == 0) {
    KROPoint* p = static_cast<KROVertex*>(cell)->GetPoint();
    if (p) box.AddInside(p->GetMathPoint());
  } else {
    cell->GetBoundingBox(box);
    if (box.IsEmpty()) {
      if (KROPLXDebug::TraceOn > 0) Out() << "Box cellule topologique vide " << "\n";
      if (KROGeometry* g = cell->GetGeometry()) {
        if (auto* c = dynamic_cast<KROCurve*>(g)) c->GetBoundingBox(box);
        else if (auto* s = dynamic_cast<KROSurface*>(g)) s->GetBoundingBox(box);
      }
    }
  }
  if (!box.IsEmpty() && cell->GetFactory()) box.Inflate(cell->GetFactory()->GetResolution());
  double x[6];
  box.GetExtremities(x[0], x[1], x[2], x[3], x[4], x[5]);
  cell->PutAttributeBox(keyBox, x);
  return box;
}

int32_t Intersection::Numerote(int bodyIndex, KROCell* cell) {
  const int32_t key = bodyIndex == 0 ? _key1 : _key2;
  int32_t number = -1;
  if (cell->GetAttribute(key, number)) return number;
  const KROMathBox box = GetCachedCellBox(_keyBox, cell);
  if (!IsIntersecting(box)) return -1;
  std::vector<int32_t> borders;
  if (cell->GetDimension() > 0) {
    std::unique_ptr<KROBoundaryIterator> it(cell->CreateBoundaryIterator());
    while (KROCell* b = it->Next()) {
      const int32_t n = Numerote(bodyIndex, b);
      if (n != -1) borders.push_back(n);
    }
  }
  auto& list = _cellules[bodyIndex];
  list.push_back(std::make_unique<Cellule>(cell, cell->GetDimension(), std::move(borders), box));
  number = static_cast<int32_t>(list.size()) - 1;
  cell->PutAttribute(key, number);
  return number;
}

int32_t Intersection::GetNum1(const KROCell* cell) const {
  int32_t n = -1;
  return cell && cell->GetAttribute(_key1, n) ? n : -1;
}

int32_t Intersection::GetNum2(const KROCell* cell) const {
  int32_t n = -1;
  return cell && cell->GetAttribute(_key2, n) ? n : -1;
}

const Cellule* Intersection::GetCellule(int bodyIndex, int32_t number) const {
  const auto& list = _cellules[bodyIndex];
  return number >= 0 && number < static_cast<int32_t>(list.size()) ? list[number].get() : nullptr;
}

void Intersection::SetBCell(int32_t n1, int32_t n2, InterCell* interCell) {
  uint32_t& entry = _matrix[static_cast<size_t>(n1) * _count2 + n2];
  if (!interCell) {
    entry = 1;
    return;
  }
  _interCells.emplace_back(interCell);
  entry = static_cast<uint32_t>(_interCells.size() - 1) + 2;
}

int Intersection::GetBCell(int32_t n1, int32_t n2, InterCell*& interCell) const {
  interCell = nullptr;
  const uint32_t entry = _matrix[static_cast<size_t>(n1) * _count2 + n2];
  if (entry < 2) return static_cast<int>(entry);
  interCell = _interCells[entry - 2].get();
  return 2;
}

void Intersection::ResetBCell(KROCell* cell1, int32_t n1, KROCell* cell2, int32_t n2) {
  if (n1 < 0 || n2 < 0) return;
  uint32_t& entry = _matrix[static_cast<size_t>(n1) * _count2 + n2];
  if (entry >= 2) _interCells[entry - 2].reset();
  entry = 0;
  if (cell1->GetDimension() > 0) {
    std::unique_ptr<KROBoundaryIterator> it(cell1->CreateBoundaryIterator());
    while (KROCell* b = it->Next()) {
      const int32_t nb = GetNum1(b);
      if (nb != -1) ResetBCell(b, nb, cell2, n2);
    }
  }
  if (cell2->GetDimension() > 0) {
    std::unique_ptr<KROBoundaryIterator> it(cell2->CreateBoundaryIterator());
    while (KROCell* b = it->Next()) {
      const int32_t nb = GetNum2(b);
      if (nb != -1) ResetBCell(cell1, n1, b, nb);
    }
  }
}

void Intersection::Denumerote(KROBody* body, int32_t key) {
  KROListPtrKROCell cells;
  body->GetAllCells(cells, -1);
  const int32_t edgeKey = KROGCellIntersect::EdgeLimitsKey(), faceKey = KROGCellIntersect::FaceLimitsKey();
  for (int i = 1; i <= cells.Size(); ++i) {
    KROCell* c = cells[i];
    c->DeleteAttribute(key);
    c->DeleteAttribute(_keyBox);
    c->DeleteAttribute(edgeKey);
    c->DeleteAttribute(KROGCellIntersect::VertexImageKey());
    if (c->GetDimension() == 0) KROGCellIntersect::ReleaseFan(c);
    if (c->GetDimension() == 2) {
      if (auto* data = static_cast<FaceLocationData*>(c->GetAttribute(faceKey))) {
        delete data;
        c->DeleteAttribute(faceKey);
      }
    }
  }
}

void Intersection::Dump() const {
  Out() << "==============================================" << "\n";
  Out() << "KROInterHelp::DUMP d'Intersection " << "\n";
  Out() << "nb d'intersection non vides  = " << static_cast<int>(_interCells.size()) << "\n";
  for (const auto& ic : _interCells) {
    if (!ic) continue;
    Out() << "InterCell resultat " << "\n";
    ic->Dump();
  }
}

// ------------------------------------------------------------------- partition

namespace {

int32_t PartitionKey() {
  static const int32_t key = KROGiveUniqueAttributeKey();
  return key;
}

struct Chain {
  std::vector<KROEdge*> edges;
  std::vector<int16_t> orientations;
  // The pcurve of each use on the first face's surface, when the chain
  // was walked in its parameters.
  std::vector<KROPCurve*> pcurves;
  int16_t location = 1;
};

// The edge's pcurve on the surface; an edge made on the other of two
// coincident surfaces gets one by projection of its curve, added to its
// edge curve.
KROPCurve* PCurveOn(KROEdge* e, KROSurface* surface) {
  KROEdgeCurve* curve = e->GetCurve();
  if (!curve) return nullptr;
  if (KROPCurve* pc = curve->GetPCurveOn(surface)) return pc;
  KROCrvParam a(0.0), b(0.0);
  if (!e->GetVerticesParamsOnEdgeCurve(&a, &b)) return nullptr;
  KROCurve* reference = curve->GetReferenceCurve();
  const KROCrvParam ra = curve->GetParamOnCurve(a, reference), rb = curve->GetParamOnCurve(b, reference);
  if (ra.GetParam() == rb.GetParam()) return nullptr;
  // The edge curve is given a pcurve over its whole reference: an edge
  // holding a piece of a longer curve (a piece of the other solid's border
  // cut where it crosses an edge of this one) could not take the pcurve of
  // its piece alone ("TopObInNoPCurve" once the new face's loop was read).
  // A closed reference, or a projection of the whole that fails, is
  // projected over the piece.
  const auto project = [&](const KROCrvLimits& limits) -> KROPCurve* {
    KROProjectionCrvSur projection(e->GetFactory(), reference, surface);
    projection.SetCurveLimits(limits);
    projection.Run();
    if (projection.GetNumberOfSolutions() != 1) return nullptr;
    projection.Beginning();
    projection.NextSolution();
    KROPCurve* pc = projection.GetPCurve();
    if (!pc || projection.GetDistance() > e->GetFactory()->GetResolution()) return nullptr;
    // A projection that does not follow the curve (a closed curve carried
    // across the surface's seam) gives no pcurve.
    bool added = false;
    KRO_TRY {
      curve->AddCurve(pc, e->GetFactory()->GetResolution(), curve->GetOrientation(reference));
      added = true;
    }
    KRO_CATCH(KROError, err) { (void)err; }
    KRO_ENDTRY
    return added ? curve->GetPCurveOn(surface) : nullptr;
  };
  KROCrvLimits whole;
  reference->GetLimits(whole);
  const KROCrvLimits piece(std::min(ra.GetParam(), rb.GetParam()), std::max(ra.GetParam(), rb.GetParam()));
  const bool longer = !reference->IsPeriodic() &&
                      (whole.GetLowValue() < piece.GetLowValue() || whole.GetHighValue() > piece.GetHighValue());
  if (longer)
    if (KROPCurve* pc = project(whole)) return pc;
  return project(piece);
}

// The middle of the edge's piece of a pcurve, read through its ends.
bool MiddleOn(KROEdge* e, KROPCurve* pc, KROMathPoint2D& middle) {
  KROPointOnEdgeCurve *a = nullptr, *b = nullptr;
  e->GetVerticesPointsOnEdgeCurve(&a, &b);
  KROCrvParam ta(0.0), tb(0.0);
  if (!a || !b || !KROParamOnEdgePCurve(a, pc, true, ta) || !KROParamOnEdgePCurve(b, pc, true, tb)) return false;
  pc->EvaluateUV(0.5 * (ta.GetParam() + tb.GetParam()), &middle);
  return true;
}

// The edge's pcurve on the surface of the face `on`, on the side of the
// parameter window where that face lies. An edge on the closing line of a
// closed surface (a piece of a ball's closing meridian, where two pieces
// of one ball overlap) may hold the pcurve of one side only: on a face
// lying at the other side, the chain jumped across the window, its area
// had the wrong sign and the new face's loop was turned clockwise. The
// edge's curve is then given its straight pcurve moved by the period.
KROPCurve* PCurveInFace(KROEdge* e, KROFace* on, KROSurface* surface) {
  KROPCurve* pc = PCurveOn(e, surface);
  if (!pc) return nullptr;
  const double period[2] = {surface->IsUPeriodic() ? surface->GetUPeriod() : 0.0,
                            surface->IsVPeriodic() ? surface->GetVPeriod() : 0.0};
  if (!(period[0] > 0.0) && !(period[1] > 0.0)) return pc;
  KROSurLimits box;
  on->Get2DBoundingBox(box);
  const double low[2] = {box.GetUMin(), box.GetVMin()}, high[2] = {box.GetUMax(), box.GetVMax()};
  // The periods to add to a coordinate to bring it into the face's box
  // (0 when it is there or no number of periods does).
  const auto shift = [&](int k, double at) {
    if (!(period[k] > 0.0)) return 0.0;
    const double slack = KROSqrtEpsg * period[k];
    if (at >= low[k] - slack && at <= high[k] + slack) return 0.0;
    const double moved = at + std::ceil((low[k] - slack - at) / period[k]) * period[k];
    return moved <= high[k] + slack ? moved - at : 0.0;
  };
  const auto inside = [&](const KROMathPoint2D& m) {
    const double slack[2] = {KROSqrtEpsg * period[0], KROSqrtEpsg * period[1]};
    return (!(period[0] > 0.0) || (m.GetX() >= low[0] - slack[0] && m.GetX() <= high[0] + slack[0])) &&
           (!(period[1] > 0.0) || (m.GetY() >= low[1] - slack[1] && m.GetY() <= high[1] + slack[1]));
  };
  KROEdgeCurve* curve = e->GetCurve();
  KROListPtr<KROPCurve> held;
  curve->GetPCurvesOn(surface, held);
  KROMathPoint2D middle;
  for (int k = 1; k <= held.Size(); ++k)
    if (MiddleOn(e, held[k], middle) && inside(middle)) return held[k];
  // A straight pcurve moves as its ends do.
  if (!pc->IsATypeOf(KROTypePLine) || !MiddleOn(e, pc, middle)) return pc;
  const double du = shift(0, middle.GetX()), dv = shift(1, middle.GetY());
  if (du == 0.0 && dv == 0.0) return pc;
  KROCrvLimits l;
  pc->GetLimits(l);
  KROMathPoint2D lo, hi;
  pc->EvaluateUV(l.GetLowValue(), &lo);
  pc->EvaluateUV(l.GetHighValue(), &hi);
  KROCurve* moved = e->GetFactory()->CreatePLine(KROSurParam(lo.GetX() + du, lo.GetY() + dv),
                                                  KROSurParam(hi.GetX() + du, hi.GetY() + dv), surface);
  KROAddCurveAlong(curve, moved, curve->GetTolerance());
  held.RemoveAll();
  curve->GetPCurvesOn(surface, held);
  for (int k = 1; k <= held.Size(); ++k)
    if (MiddleOn(e, held[k], middle) && inside(middle)) return held[k];
  return pc;
}

// The projection of the edge's piece of its curve onto the surface within
// a box of its parameters, added to the edge's curve; null when it is not
// one pcurve within the resolution or the curve refuses it.
KROPCurve* ProjectInBox(KROEdge* e, KROSurface* surface, const KROSurLimits& box) {
  KROEdgeCurve* curve = e->GetCurve();
  KROCrvParam a(0.0), b(0.0);
  if (!curve || !e->GetVerticesParamsOnEdgeCurve(&a, &b)) return nullptr;
  KROCurve* reference = curve->GetReferenceCurve();
  const KROCrvParam ra = curve->GetParamOnCurve(a, reference), rb = curve->GetParamOnCurve(b, reference);
  if (ra.GetParam() == rb.GetParam()) return nullptr;
  const double res = e->GetFactory()->GetResolution();
  KROProjectionCrvSur projection(e->GetFactory(), reference, surface);
  projection.SetLimits(KROCrvLimits(std::min(ra.GetParam(), rb.GetParam()), std::max(ra.GetParam(), rb.GetParam())),
                       box);
  projection.Run();
  if (projection.GetNumberOfSolutions() != 1) return nullptr;
  projection.Beginning();
  projection.NextSolution();
  KROPCurve* pc = projection.GetPCurve();
  if (!pc || projection.GetDistance() > res) return nullptr;
  bool added = false;
  KRO_TRY {
    curve->AddCurve(pc, res, curve->GetOrientation(reference));
    added = true;
  }
  KRO_CATCH(KROError, err) { (void)err; }
  KRO_ENDTRY
  return added ? pc : nullptr;
}

// The pcurve moved by (du, dv) in the surface's parameters, with the same
// parameters and limits (lines and polynomial or rational splines); null
// for another kind.
KROPCurve* MovedPCurve(KROPCurve* pc, double du, double dv) {
  KROSurface* surface = pc->GetSurface();
  KROGeoFactory* factory = pc->GetFactory();
  KROCrvLimits limits;
  pc->GetLimits(limits);
  KROPCurve* moved = nullptr;
  if (pc->IsATypeOf(KROTypePLine)) {
    auto* line = static_cast<KROPLine*>(pc);
    const KROSurParam o = line->GetOrigin();
    return factory->CreatePLine(surface, KROSurParam(o.GetU() + du, o.GetV() + dv, surface), line->GetDirection(),
                                &limits);
  }
  if (pc->IsATypeOf(KROTypePNurbs)) {
    auto* nurbs = static_cast<KROPNurbs*>(pc);
    std::vector<KROMathPoint2D> poles;
    std::vector<double> weights;
    for (int i = 1; i <= nurbs->GetNbPoles(); ++i) {
      const KROMathPoint2D p = nurbs->GetPole(i);
      poles.emplace_back(p.GetX() + du, p.GetY() + dv);
      weights.push_back(nurbs->GetWeight(i));
    }
    moved = factory->CreatePNurbs(surface, nurbs->GetKnotVector(), poles, nurbs->IsRational() ? &weights : nullptr);
  } else if (pc->IsATypeOf(KROTypePSpline)) {
    auto* spline = static_cast<KROPSpline*>(pc);
    std::vector<KROMathPoint2D> poles;
    for (int i = 1; i <= spline->GetNbPoles(); ++i) {
      const KROMathPoint2D p = spline->GetPole(i);
      poles.emplace_back(p.GetX() + du, p.GetY() + dv);
    }
    moved = factory->CreatePSpline(surface, spline->GetKnotVector(), poles);
  }
  if (moved) moved->SetLimits(limits);
  return moved;
}

// The pcurves of an edge on the surface lying in the face's box in its
// parameters. An edge on the closing line of the surface, where the face
// lies on both sides of that line (its box spans a whole period), gets the
// copy of its straight pcurve on the other side as well.
std::vector<KROPCurve*> PCurvesInFace(KROEdge* e, KROFace* on, KROSurface* surface, bool bothSides) {
  std::vector<KROPCurve*> out;
  KROPCurve* pc = PCurveInFace(e, on, surface);
  if (!pc) return out;
  KROSurLimits box;
  on->Get2DBoundingBox(box);
  const double period[2] = {surface->IsUPeriodic() ? surface->GetUPeriod() : 0.0,
                            surface->IsVPeriodic() ? surface->GetVPeriod() : 0.0};
  const double low[2] = {box.GetUMin(), box.GetVMin()}, high[2] = {box.GetUMax(), box.GetVMax()};
  const auto inside = [&](const KROMathPoint2D& m) {
    for (int k = 0; k < 2; ++k) {
      if (!(period[k] > 0.0)) continue;
      const double slack = KROSqrtEpsg * period[k], at = k == 0 ? m.GetX() : m.GetY();
      if (at < low[k] - slack || at > high[k] + slack) return false;
    }
    return true;
  };
  const auto held = [&]() {
    KROListPtr<KROPCurve> list;
    e->GetCurve()->GetPCurvesOn(surface, list);
    std::vector<KROPCurve*> in;
    KROMathPoint2D m;
    for (int k = 1; k <= list.Size(); ++k)
      if (MiddleOn(e, list[k], m) && inside(m)) in.push_back(list[k]);
    return in;
  };
  out = held();
  if (out.empty()) {
    // A pcurve found by projection may run beyond the window (the piece of
    // an ellipse of an equal cylinder past its closing line): the piece is
    // projected again within the face's box, and its curve holds both.
    if (KROPCurve* inBox = ProjectInBox(e, surface, box)) out.push_back(inBox);
  }
  if (out.empty()) {
    // The edge is a piece of a longer edge curve whose pcurve runs beyond
    // the window past the piece (an ellipse of an equal cylinder going
    // round it, cut where it crosses the face's edges): projected alone,
    // the piece cannot be added to that curve. The curve's pcurve moved by
    // whole periods, the piece lying inside the box on it, is added.
    KROMathPoint2D m;
    if (MiddleOn(e, pc, m)) {
      double shift[2] = {0.0, 0.0};
      const double at[2] = {m.GetX(), m.GetY()};
      for (int k = 0; k < 2; ++k)
        if (period[k] > 0.0 && (at[k] < low[k] || at[k] > high[k]))
          shift[k] = period[k] * std::ceil((low[k] - at[k]) / period[k] - KROSqrtEpsg);
      if ((shift[0] != 0.0 || shift[1] != 0.0) && inside(KROMathPoint2D(at[0] + shift[0], at[1] + shift[1])))
        if (KROPCurve* moved = MovedPCurve(pc, shift[0], shift[1])) {
          KRO_TRY { KROAddCurveAlong(e->GetCurve(), moved, e->GetCurve()->GetTolerance()); }
          KRO_CATCH(KROError, err) { (void)err; }
          KRO_ENDTRY
          out = held();
        }
    }
  }
  if (out.empty()) out.push_back(pc);
  if (!bothSides) return out;
  // The straight pcurve on one border of the box, a whole period from the
  // other: its copy on that other border, unless one is held there.
  for (int k = 0; k < 2; ++k) {
    if (!(period[k] > 0.0) || high[k] - low[k] < period[k] * (1.0 - KROSqrtEpsg)) continue;
    const double slack = KROSqrtEpsg * period[k];
    KROPCurve* line = nullptr;
    double move = 0.0;
    bool atLow = false, atHigh = false;
    for (KROPCurve* candidate : out) {
      if (!candidate->IsATypeOf(KROTypePLine)) continue;
      KROMathPoint2D lo, hi;
      KROCrvLimits l;
      candidate->GetLimits(l);
      candidate->EvaluateUV(l.GetLowValue(), &lo);
      candidate->EvaluateUV(l.GetHighValue(), &hi);
      const double a = k == 0 ? lo.GetX() : lo.GetY(), b = k == 0 ? hi.GetX() : hi.GetY();
      if (std::fabs(a - b) > slack) continue;
      if (std::fabs(a - low[k]) <= slack) {
        atLow = true;
        line = candidate;
        move = period[k];
      } else if (std::fabs(a - high[k]) <= slack) {
        atHigh = true;
        line = candidate;
        move = -period[k];
      }
    }
    if (!line || (atLow && atHigh)) continue;
    KROMathPoint2D lo, hi;
    KROCrvLimits l;
    line->GetLimits(l);
    line->EvaluateUV(l.GetLowValue(), &lo);
    line->EvaluateUV(l.GetHighValue(), &hi);
    const double du = k == 0 ? move : 0.0, dv = k == 1 ? move : 0.0;
    KROCurve* moved = e->GetFactory()->CreatePLine(KROSurParam(lo.GetX() + du, lo.GetY() + dv),
                                                    KROSurParam(hi.GetX() + du, hi.GetY() + dv), surface);
    KROEdgeCurve* curve = e->GetCurve();
    KROAddCurveAlong(curve, moved, curve->GetTolerance());
    out = held();
    break;
  }
  return out;
}

// The ends of an edge's use in the surface's parameters on a pcurve: where
// the use enters the edge and where it leaves it.
bool UseEnds(KROEdge* e, KROPCurve* pc, int16_t o, KROMathPoint2D& from, KROMathPoint2D& to) {
  KROPointOnEdgeCurve *a = nullptr, *b = nullptr;
  e->GetVerticesPointsOnEdgeCurve(&a, &b);
  KROCrvParam ta(0.0), tb(0.0);
  if (!a || !b || !KROParamOnEdgePCurve(a, pc, true, ta) || !KROParamOnEdgePCurve(b, pc, true, tb)) return false;
  pc->EvaluateUV((o == 1 ? ta : tb).GetParam(), &from);
  pc->EvaluateUV((o == 1 ? tb : ta).GetParam(), &to);
  return true;
}

bool OnClosingLine(KROEdge* e, KROFace* on);

// For each use of the chain, the pcurve on the surface continuing the one
// before in the parameters (the first use of an edge used once taking its
// only one); empty when some use has none.
std::vector<KROPCurve*> ContinuingPCurves(KROFace* on, KROSurface* surface, const Chain& chain) {
  const size_t n = chain.edges.size();
  std::vector<std::vector<KROPCurve*>> candidates(n);
  size_t first = n;
  for (size_t i = 0; i < n; ++i) {
    const bool twice = std::count(chain.edges.begin(), chain.edges.end(), chain.edges[i]) > 1;
    candidates[i] = PCurvesInFace(chain.edges[i], on, surface, twice);
    // A piece of the closing line used once here may bound the common part
    // on either side of the window, the other side going to another chain.
    // Made on the other of two equal surfaces, it holds one pcurve on this
    // one, on one side only: both sides are candidates, the one continuing
    // the chain taken.
    if (!twice && OnClosingLine(chain.edges[i], on)) candidates[i] = PCurvesInFace(chain.edges[i], on, surface, true);
    if (candidates[i].empty()) return {};
    if (first == n && !twice && candidates[i].size() == 1) first = i;
  }
  if (first == n) return {};
  std::vector<KROPCurve*> out(n, nullptr);
  KROMathPoint2D from, last;
  out[first] = candidates[first][0];
  if (!UseEnds(chain.edges[first], out[first], chain.orientations[first], from, last)) return {};
  for (size_t step = 1; step < n; ++step) {
    const size_t i = (first + step) % n;
    double best = -1.0;
    KROMathPoint2D bestEnd;
    for (KROPCurve* pc : candidates[i]) {
      KROMathPoint2D a, b;
      if (!UseEnds(chain.edges[i], pc, chain.orientations[i], a, b)) continue;
      const double d = a.DistanceTo(last);
      if (best < 0.0 || d < best) {
        best = d;
        out[i] = pc;
        bestEnd = b;
      }
    }
    if (!out[i]) return {};
    last = bestEnd;
  }
  return out;
}

// Whether the chain uses an edge twice (a piece of the closing line of the
// surface, the common part lying on both sides of it).
bool UsesAnEdgeTwice(const Chain& chain) {
  for (size_t i = 0; i < chain.edges.size(); ++i)
    for (size_t j = i + 1; j < chain.edges.size(); ++j)
      if (chain.edges[i] == chain.edges[j]) return true;
  return false;
}

// The face on `on`'s surface bounded by the outer chain and the holes'
// chains lying inside it.
KROFace* MakeFaceOn(KROBody* body, KROFace* on, KROFace* first, const Chain& outer,
                    const std::vector<const Chain*>& holes) {
  int16_t orientation = 1;
  KROSurface* surface = on->GetSurface(&orientation);
  KROFace* face = body->CreateFace();
  face->SetSurface(surface, orientation);
  const auto addLoop = [&](const Chain& chain, int16_t location) {
    KRODomain* loop = body->CreateLoop(location);
    // A loop using a piece of the closing line twice takes for each use the
    // pcurve continuing the one before, one on each side of the window.
    std::vector<KROPCurve*> chosen;
    bool closingLine = UsesAnEdgeTwice(chain);
    for (size_t i = 0; i < chain.edges.size() && !closingLine; ++i)
      closingLine = chain.pcurves.size() == chain.edges.size() && OnClosingLine(chain.edges[i], first);
    if (closingLine) chosen = on == first ? chain.pcurves : ContinuingPCurves(on, surface, chain);
    for (size_t i = 0; i < chain.edges.size(); ++i) {
      KROEdge* e = chain.edges[i];
      KROPCurve* pc = i < chosen.size() && chosen[i] ? chosen[i] : PCurveInFace(e, on, surface);
      if (pc) {
        KROPointOnEdgeCurve *a = nullptr, *b = nullptr;
        e->GetVerticesPointsOnEdgeCurve(&a, &b);
        e->SetGeometryOnFace(face, chain.orientations[i], pc, a, b);
      }
      face->AddBoundingCell(e, chain.orientations[i], loop, pc);
    }
  };
  addLoop(outer, 1);
  for (const Chain* hole : holes) addLoop(*hole, -1);
  return face;
}

// Whether the edge lies on the closing line of the face's surface where the
// face lies on both sides of it (its box spanning a whole period): its
// straight pcurve at a border of the box.
bool OnClosingLine(KROEdge* e, KROFace* on) {
  KROSurface* surface = on->GetSurface();
  KROEdgeCurve* curve = e->GetCurve();
  if (!curve) return false;
  KROPCurve* pc = curve->GetPCurveOn(surface);
  if (!pc || !pc->IsATypeOf(KROTypePLine)) return false;
  KROSurLimits box;
  on->Get2DBoundingBox(box);
  const double period[2] = {surface->IsUPeriodic() ? surface->GetUPeriod() : 0.0,
                            surface->IsVPeriodic() ? surface->GetVPeriod() : 0.0};
  const double low[2] = {box.GetUMin(), box.GetVMin()}, high[2] = {box.GetUMax(), box.GetVMax()};
  KROCrvLimits l;
  pc->GetLimits(l);
  KROMathPoint2D lo, hi;
  pc->EvaluateUV(l.GetLowValue(), &lo);
  pc->EvaluateUV(l.GetHighValue(), &hi);
  for (int k = 0; k < 2; ++k) {
    if (!(period[k] > 0.0) || high[k] - low[k] < period[k] * (1.0 - KROSqrtEpsg)) continue;
    const double a = k == 0 ? lo.GetX() : lo.GetY(), b = k == 0 ? hi.GetX() : hi.GetY();
    const double slack = KROSqrtEpsg * period[k];
    if (std::fabs(a - b) > slack) continue;
    // The line at either border, or a whole number of periods from it.
    const double from = std::remainder(a - low[k], period[k]);
    if (std::fabs(from) <= slack) return true;
  }
  return false;
}

// The larger period of a closed surface (1 when it has none).
double Span(KROSurface* surface) {
  const double u = surface->IsUPeriodic() ? surface->GetUPeriod() : 0.0;
  const double v = surface->IsVPeriodic() ? surface->GetVPeriod() : 0.0;
  return std::max(1.0, std::max(u, v));
}

// The chain from `start` walked in the parameters of the face's closed
// surface: at each vertex the next use is the one (an edge of the set and
// one of its pcurves lying in the face's box) starting nearest where the
// last one ended, and the chain closes where it comes back to its first
// point. A piece of the closing line bounds a common part lying on both
// sides of that line twice, once on each side of the window (a seamed
// cylinder's piece lying on an equal one across its seam); walked by its
// vertices, the chain closed at the start's vertex reached along the seam
// before the rest of the border was taken, or took the first edge found
// there across the window. False when the chain does not close.
// `taken` holds the sides of pieces of the closing line earlier chains
// took (a piece and the middle of the pcurve it was walked on, in the
// parameters): the other side of such a piece is left to the chain beyond
// it.
bool WalkInParameters(KROFace* face, KROEdge* start, int16_t o, int32_t key, size_t bound,
                      const std::multimap<KROEdge*, KROMathPoint2D>& taken, Chain& chain) {
  KROSurface* surface = face->GetSurface();
  const auto candidates = [&](KROEdge* e) {
    std::vector<KROPCurve*> out = PCurvesInFace(e, face, surface, OnClosingLine(e, face));
    const auto range = taken.equal_range(e);
    if (range.first == range.second) return out;
    out.erase(std::remove_if(out.begin(), out.end(),
                             [&](KROPCurve* pc) {
                               KROMathPoint2D m;
                               if (!MiddleOn(e, pc, m)) return true;
                               for (auto t = range.first; t != range.second; ++t)
                                 if (m.DistanceTo(t->second) <= KROSqrtEpsg * Span(surface)) return true;
                               return false;
                             }),
              out.end());
    return out;
  };
  std::vector<KROPCurve*> first = candidates(start);
  if (first.empty()) return false;
  KROVertex *v1 = nullptr, *v2 = nullptr;
  start->GetVertices(&v1, &v2);
  KROVertex* startVertex = o == 1 ? v1 : v2;
  KROMathPoint2D startUV, lastUV;
  if (!UseEnds(start, first[0], o, startUV, lastUV)) return false;
  KROEdge* current = start;
  KROPCurve* pc = first[0];
  std::set<std::pair<KROEdge*, KROPCurve*>> used;
  // Each edge is used twice at most.
  for (size_t guard = 0; guard <= bound; ++guard) {
    chain.edges.push_back(current);
    chain.orientations.push_back(o);
    chain.pcurves.push_back(pc);
    used.insert({current, pc});
    current->GetVertices(&v1, &v2);
    KROVertex* end = o == 1 ? v2 : v1;
    KROEdge* next = nullptr;
    KROPCurve* nextPC = nullptr;
    int16_t nextO = 1;
    double best = -1.0;
    KROMathPoint2D nextEnd;
    std::unique_ptr<KROBoundedCellsIterator> it(end->CreateBoundedCellsIterator(nullptr));
    while (KROCell* c = it->Next()) {
      if (c->GetDimension() != 1 || !c->HasAttribute(key)) continue;
      auto* e = static_cast<KROEdge*>(c);
      KROVertex *a = nullptr, *b = nullptr;
      e->GetVertices(&a, &b);
      // An edge used already is taken again only on the closing line, the
      // other way round, on the other side of the window.
      const auto before = std::find(chain.edges.begin(), chain.edges.end(), e);
      const size_t uses = static_cast<size_t>(std::count(chain.edges.begin(), chain.edges.end(), e));
      if (uses >= 2) continue;
      KROMathPoint2D usedMiddle;
      const bool again = uses == 1;
      if (again && (!OnClosingLine(e, face) ||
                    !MiddleOn(e, chain.pcurves[static_cast<size_t>(before - chain.edges.begin())], usedMiddle)))
        continue;
      for (KROPCurve* candidate : candidates(e)) {
        if (used.count({e, candidate})) continue;
        KROMathPoint2D middle;
        if (again && (!MiddleOn(e, candidate, middle) || middle.DistanceTo(usedMiddle) <= KROSqrtEpsg * Span(surface)))
          continue;
        for (int16_t way : {static_cast<int16_t>(1), static_cast<int16_t>(-1)}) {
          if ((way == 1 ? a : b) != end) continue;
          if (again && way == chain.orientations[static_cast<size_t>(before - chain.edges.begin())]) continue;
          KROMathPoint2D from, to;
          if (!UseEnds(e, candidate, way, from, to)) continue;
          const double d = from.DistanceTo(lastUV);
          if (best < 0.0 || d < best) {
            best = d;
            next = e;
            nextPC = candidate;
            nextO = way;
            nextEnd = to;
          }
        }
      }
    }
    // Back at the first vertex: the chain closes there when it comes back
    // to the first point too (not a period away, across the window: the
    // line along which a plane touches a cylinder on its seam, walked up
    // on one side and down on the other, bounds nothing).
    const double back = lastUV.DistanceTo(startUV);
    const double near = std::max(kro_tol::kSameParamShare * Span(surface), face->GetFactory()->GetResolution());
    if (end == startVertex && back <= near && (!next || back <= best)) return true;
    if (!next) return false;
    current = next;
    pc = nextPC;
    o = nextO;
    lastUV = nextEnd;
  }
  return false;
}

}  // namespace

void KROPartitionnement(KROBody* body, KROFace* face1, KROFace* face2, const KROListPtrKROCell& edges,
                        const std::vector<int16_t>& orientations, KROListPtrKROCell& newFaces1,
                        KROListPtrKROCell& newFaces2) {
  if (edges.Size() == 0) return;
  const int32_t key = PartitionKey();
  std::vector<Chain> loops;
  // The chains by the edges' vertices; `sound` is cleared when one does not
  // close, or closes at the first edge reached from its other end.
  const auto walkByVertices = [&](bool& sound) {
    for (int i = 1; i <= edges.Size(); ++i) {
      auto* start = static_cast<KROEdge*>(edges[i]);
      if (!start->HasAttribute(key)) continue;
      Chain chain;
      KROEdge* current = start;
      int16_t o = static_cast<size_t>(i - 1) < orientations.size() ? orientations[i - 1] : 1;
      KROVertex* startVertex = nullptr;
      {
        KROVertex *v1 = nullptr, *v2 = nullptr;
        start->GetVertices(&v1, &v2);
        startVertex = o == 1 ? v1 : v2;
      }
      bool closed = false;
      for (size_t guard = 0; guard <= static_cast<size_t>(edges.Size()); ++guard) {
        chain.edges.push_back(current);
        chain.orientations.push_back(o);
        if (KRODiscTrace().IsActive())
          KRODiscTrace().TraPrint(1, "%u (%d) ", static_cast<unsigned>(current->GetPersistentTag()), o);
        KROVertex *v1 = nullptr, *v2 = nullptr;
        current->GetVertices(&v1, &v2);
        KROVertex* end = o == 1 ? v2 : v1;
        KROEdge* next = nullptr;
        // Every cell the vertex bounds: the chain's edges may not be gathered
        // into a domain of the body yet; the mark selects them.
        std::unique_ptr<KROBoundedCellsIterator> it(end->CreateBoundedCellsIterator(nullptr));
        while (KROCell* c = it->Next()) {
          if (c != current && c->GetDimension() == 1 && c->HasAttribute(key) &&
              (c == start || std::find(chain.edges.begin(), chain.edges.end(), c) == chain.edges.end())) {
            next = static_cast<KROEdge*>(c);
            break;
          }
        }
        if (!next) break;
        KROVertex* nf = nullptr;
        next->GetVertices(&nf, nullptr);
        const int16_t no = nf == end ? 1 : -1;
        if (next == start) {
          closed = true;
          if (end != startVertex) sound = false;
          break;
        }
        current = next;
        o = no;
      }
      if (!closed) sound = false;
      for (KROEdge* e : chain.edges) e->DeleteAttribute(key);
      if (closed) loops.push_back(std::move(chain));
    }
  };
  // On a closed surface a common part lying on both sides of the closing
  // line is bounded twice by a piece of that line (a seamed cylinder's
  // piece lying on an equal one across its seam): chained by the vertices,
  // the loop closed at the seam's far end, a period away from its start,
  // or did not close, and the partition made no common face or a wrong
  // one. There the chains are walked again in the surface's parameters.
  // A piece of the closing line lying inside the common part may bound it
  // once on each side of the window, in two chains: the part on one side
  // closed along the piece, and the part a period away (a seamed
  // cylinder's piece whose cut crosses the seam, lying on another piece
  // of it) is closed by the same piece's other side. Such a piece stays
  // marked for the other chain once one took it, on its other pcurve.
  const auto walkInParameters = [&]() {
    std::multimap<KROEdge*, KROMathPoint2D> taken;
    for (int i = 1; i <= edges.Size(); ++i) {
      auto* start = static_cast<KROEdge*>(edges[i]);
      if (!start->HasAttribute(key)) continue;
      Chain chain;
      const int16_t o = static_cast<size_t>(i - 1) < orientations.size() ? orientations[i - 1] : 1;
      const bool closed =
          WalkInParameters(face1, start, o, key, 2 * static_cast<size_t>(edges.Size()), taken, chain);
      for (size_t k = 0; k < chain.edges.size(); ++k) {
        KROEdge* e = chain.edges[k];
        const bool once = std::count(chain.edges.begin(), chain.edges.end(), e) == 1;
        KROMathPoint2D middle;
        const bool sideLeft = closed && once && k < chain.pcurves.size() && taken.count(e) == 0 &&
                              OnClosingLine(e, face1) && MiddleOn(e, chain.pcurves[k], middle);
        if (sideLeft) taken.insert({e, middle});
        if (!sideLeft) e->DeleteAttribute(key);
      }
      if (closed) loops.push_back(std::move(chain));
    }
  };
  for (int i = 1; i <= edges.Size(); ++i) edges[i]->PutAttribute(key, static_cast<int32_t>(1));
  bool sound = true;
  walkByVertices(sound);
  KROSurface* surface1 = face1->GetSurface();
  if (!sound && (surface1->IsUPeriodic() || surface1->IsVPeriodic())) {
    loops.clear();
    for (int i = 1; i <= edges.Size(); ++i) edges[i]->PutAttribute(key, static_cast<int32_t>(1));
    walkInParameters();
  }
  for (int i = 1; i <= edges.Size(); ++i) edges[i]->DeleteAttribute(key);
  // Nesting: a loop whose first edge lies inside an odd number of the
  // others is inner, a hole of the loop holding it directly (the one inside
  // one fewer of the others). The common part of a face with a hole inside
  // the other face (a circle where a plane cuts a cap off a ball's piece,
  // lying on the other piece's face) is bounded by that hole too: made
  // without it, the common face covered the cap, and the cap went with the
  // common volume.
  std::vector<std::unique_ptr<FaceLocationData>> data(loops.size());
  std::vector<std::vector<bool>> inside(loops.size(), std::vector<bool>(loops.size(), false));
  std::vector<size_t> depth(loops.size(), 0);
  for (size_t a = 0; a < loops.size(); ++a) {
    for (size_t b = 0; b < loops.size(); ++b) {
      if (a == b) continue;
      if (!data[b]) {
        // Edges made on the other surface get their pcurve on face1's first.
        KROListPtrKROCell chainEdges;
        bool located = true;
        for (KROEdge* e : loops[b].edges) {
          chainEdges.Append(e);
          located = located && PCurveOn(e, face1->GetSurface()) != nullptr;
        }
        if (!located) continue;
        data[b].reset(static_cast<FaceLocationData*>(
            BuildCellLocationData(body->GetFactory(), chainEdges, face1, body)));
      }
      if (data[b] && data[b]->GetLocation(loops[a].edges[0]) == -1) {
        inside[a][b] = true;
        ++depth[a];
      }
    }
    if (depth[a] % 2 == 1) loops[a].location = -1;
  }
  std::vector<std::vector<const Chain*>> holes(loops.size());
  for (size_t a = 0; a < loops.size(); ++a) {
    if (loops[a].location == 1) continue;
    for (size_t b = 0; b < loops.size(); ++b)
      if (inside[a][b] && loops[b].location == 1 && depth[b] + 1 == depth[a]) {
        holes[b].push_back(&loops[a]);
        break;
      }
  }
  for (size_t k = 0; k < loops.size(); ++k) {
    if (loops[k].location != 1) continue;
    newFaces1.Append(MakeFaceOn(body, face1, face1, loops[k], holes[k]));
    newFaces2.Append(MakeFaceOn(body, face2, face1, loops[k], holes[k]));
  }
}
