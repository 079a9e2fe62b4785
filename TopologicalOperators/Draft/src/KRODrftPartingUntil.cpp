// The cut of a drafted shell where the draft stops, and the ledge that
// joins the drafted part to the part above.
#include "KRODrftPartingUntil.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "KROAxialSurface.h"
#include "KROBody.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROIntersectionCrvSur.h"
#include "KROLoop.h"
#include "KROMacroPoint.h"
#include "KROMathAxis.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROMathPlane.h"
#include "KROPCircle.h"
#include "KROPCurve.h"
#include "KROPLXJournalList.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPoint.h"
#include "KROPointOnEdgeCurve.h"
#include "KRORibTopoCleanUp.h"
#include "KROShell.h"
#include "KROSurface.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROTopOpErrors.h"
#include "KROTopTools.h"
#include "KROTopologicalOperator.h"
#include "KROTopologicalUtilities.h"
#include "KROTypeCodes.h"
#include "KROVertex.h"

namespace {

[[noreturn]] void Refuse() {
  (new KROTopOpIntError(38, "TopOpIntDraftRelimitation", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
  __builtin_unreachable();
}

[[noreturn]] void Internal() {
  (new KROTopOpIntError(35, "TopOpIntDraftInternalError", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
  __builtin_unreachable();
}

// A face's orientation in the shell: two faces of a shell use the edge
// between them with opposite sides times these.
int16_t Sense(KRODomain* domain, KROFace* face) {
  int16_t inShell = 0;
  domain->Owns(face, &inShell);
  return inShell;
}

// The side an edge is used with in the face's loops (0 when not once).
int16_t SideIn(KROEdge* edge, KROFace* face) {
  int16_t side = 0;
  return edge->IsOnBorder(face, &side) && (side == 1 || side == -1) ? side : 0;
}

// An edge between two vertices on the merged curve of its pcurves.
KROEdge* NewEdge(KROBody* body, KROVertex* from, KROVertex* to, KROCurve* onFace, KROCurve* onPlane) {
  KROGeoFactory* f = body->GetFactory();
  KROCurve* curves[2] = {onFace, onPlane};
  KROEdgeCurve* curve = f->CreateMergedCurve(2, curves, nullptr, 0.0);
  KROCrvLimits limits;
  curve->GetLimits(limits);
  KROPointOnEdgeCurve* start = f->CreatePointOnEdgeCurve(curve, limits.GetLow(), curve);
  KROPointOnEdgeCurve* end = f->CreatePointOnEdgeCurve(curve, limits.GetHigh(), curve);
  KROEdge* edge = body->CreateEdge();
  edge->SetCurve(curve, 1);
  static_cast<KROMacroPoint*>(from->GetPoint())->AddPoint(start);
  static_cast<KROMacroPoint*>(to->GetPoint())->AddPoint(end);
  edge->AddBoundingCell(from, 1, nullptr, start);
  edge->AddBoundingCell(to, -1, nullptr, end);
  return edge;
}

KROMathPoint PointOf(KROVertex* v) { return v->GetPoint()->GetMathPoint(); }

// The pcurve the edge's curve holds on the surface, else null.
KROPCurve* PCurveOn(KROEdge* edge, const KROSurface* surface) {
  KROEdgeCurve* curve = edge->GetCurve();
  for (int k = 1; curve && k <= curve->GetNbCurves(); ++k)
    if (auto* pc = dynamic_cast<KROPCurve*>(curve->GetCurve(k)); pc && pc->GetSurface() == surface) return pc;
  return nullptr;
}

// The vertex an edge starts from along its use with the side, and where it
// ends.
void Ends(KROEdge* edge, int16_t side, KROVertex*& from, KROVertex*& to) {
  KROVertex *a = nullptr, *b = nullptr;
  edge->GetVertices(&a, &b);
  from = side == 1 ? a : b;
  to = side == 1 ? b : a;
}

// Lays the edges into a new loop of the face, in chain order, each with its
// side and its pcurve on the plane; refuses edges that do not close.
void AddLoop(KROBody* body, KROFace* face, int16_t location, std::vector<KROEdge*> edges, std::vector<int16_t> sides,
             const std::vector<KROPCurve*>& pcurves) {
  KROLoop* loop = body->CreateLoop(location);
  face->AddDomain(loop);
  std::vector<bool> used(edges.size(), false);
  size_t at = 0;
  KROVertex *first = nullptr, *end = nullptr;
  for (size_t n = 0; n < edges.size(); ++n) {
    used[at] = true;
    KROVertex* from = nullptr;
    Ends(edges[at], sides[at], from, end);
    if (!first) first = from;
    face->AddBoundingCell(edges[at], sides[at], loop, pcurves[at]);
    size_t next = edges.size();
    for (size_t k = 0; k < edges.size() && next == edges.size(); ++k) {
      KROVertex *a = nullptr, *b = nullptr;
      if (used[k]) continue;
      Ends(edges[k], sides[k], a, b);
      if (a == end) next = k;
    }
    if (next == edges.size()) break;
    at = next;
  }
  if (std::count(used.begin(), used.end(), false) != 0 || end != first) Internal();
  loop->Done();
}

}  // namespace

bool KRODrftPartingUntil::OnOnePlane(const std::vector<KROFace*>& faces, double resolution) {
  if (faces.empty()) return false;
  const KROSurface* first = faces.front() ? faces.front()->GetSurface() : nullptr;
  if (!first || !first->IsATypeOf(KROTypePlane)) return false;
  const KROMathPlane plane = static_cast<const KROPlane*>(first)->GetMathPlane();
  const KROMathVector n(plane.GetNormal());
  for (KROFace* face : faces) {
    const KROSurface* s = face ? face->GetSurface() : nullptr;
    if (!s || !s->IsATypeOf(KROTypePlane)) return false;
    const KROMathPlane other = static_cast<const KROPlane*>(s)->GetMathPlane();
    if (std::fabs(std::fabs(KROMathVector(other.GetNormal()) * n) - 1.0) > KROEpsg ||
        std::fabs((other.GetOrigin() - plane.GetOrigin()) * n) > resolution)
      return false;
  }
  return true;
}

KRODrftPartingUntil::KRODrftPartingUntil(KROBody* body, const std::vector<KROFace*>& partingFaces,
                                         KROPLXJournalList* journal)
    : _body(body), _parting(partingFaces), _journal(journal), _resolution(body->GetFactory()->GetResolution(0)) {
  const KROMathPlane plane = static_cast<const KROPlane*>(partingFaces.front()->GetSurface())->GetMathPlane();
  _origin = plane.GetOrigin();
  _normal = KROMathVector(plane.GetNormal());
}

void KRODrftPartingUntil::Heights(const KROFace* face, double& low, double& high) const {
  KROMathBox box;
  face->GetBoundingBox(box);
  low = KROMathInfinite;
  high = -KROMathInfinite;
  for (int corner = 0; corner < 8; ++corner) {
    const KROMathPoint p((corner & 1) ? box.GetMax(0) : box.GetMin(0), (corner & 2) ? box.GetMax(1) : box.GetMin(1),
                         (corner & 4) ? box.GetMax(2) : box.GetMin(2));
    low = std::min(low, Height(p));
    high = std::max(high, Height(p));
  }
}

bool KRODrftPartingUntil::InElement(const KROMathPoint& p) const {
  KROTopologicalOperator op(_body->GetFactory(), nullptr, nullptr);
  for (KROFace* face : _parting) {
    KROSurParam uv;
    if (face->GetSurface()->GetParamOfPoint(p, uv) && op.CalculatePosition(face, uv) != 1) return true;
  }
  return false;
}

bool KRODrftPartingUntil::OnPlane(KROFace* face) const {
  const KROSurface* s = face ? face->GetSurface() : nullptr;
  if (!s || !s->IsATypeOf(KROTypePlane)) return false;
  const KROMathPlane plane = static_cast<const KROPlane*>(s)->GetMathPlane();
  return std::fabs(std::fabs(KROMathVector(plane.GetNormal()) * _normal) - 1.0) <= KROEpsg &&
         std::fabs(Height(plane.GetOrigin())) <= _resolution;
}

void KRODrftPartingUntil::Cut(KRODomain* shell, std::vector<KROFace*>& faces, const std::vector<KROFace*>& neutral,
                              const KROMathVector& pull) {
  KROGeoFactory* factory = _body->GetFactory();
  // Heights grow along the pull.
  const double along = _normal * pull;
  if (std::fabs(along) <= KROSqrtEpsg) Refuse();
  if (along < 0.0) _normal = _normal * -1.0;
  // A frame of the plane, its normal the pull's side.
  _first = std::fabs(_normal.GetX()) < std::fabs(_normal.GetY()) ? KROMathVector(1, 0, 0) ^ _normal
                                                                   : KROMathVector(0, 1, 0) ^ _normal;
  _first.Normalize();
  _second = _normal ^ _first;
  // Where each edge lies: below the plane, above it, or crossing it once
  // between ends strictly on either side (an end on the plane, a touch, a
  // second crossing or a piece on the plane are refused).
  std::vector<KROEdge*> seen, crossing;
  std::vector<int> sideOf;
  std::vector<KROMathPoint> at;
  KROPlane* cutter = factory->CreatePlane(_origin, _first, _second);
  auto edgeSide = [&](KROEdge* edge) {
    const auto known = std::find(seen.begin(), seen.end(), edge);
    if (known != seen.end()) return sideOf[static_cast<size_t>(known - seen.begin())];
    KROVertex *a = nullptr, *b = nullptr;
    edge->GetVertices(&a, &b);
    if (!a || !b || !edge->GetCurve()) Refuse();
    const double ha = Height(PointOf(a)), hb = Height(PointOf(b));
    KROMathBox box;
    edge->GetBoundingBox(box);
    double low = std::min(ha, hb), high = std::max(ha, hb);
    for (int corner = 0; corner < 8; ++corner) {
      const KROMathPoint p((corner & 1) ? box.GetMax(0) : box.GetMin(0), (corner & 2) ? box.GetMax(1) : box.GetMin(1),
                           (corner & 4) ? box.GetMax(2) : box.GetMin(2));
      low = std::min(low, Height(p));
      high = std::max(high, Height(p));
    }
    int side = high < -_resolution ? -1 : low > _resolution ? 1 : 2;
    if (side == 2) {
      if (std::fabs(ha) <= _resolution || std::fabs(hb) <= _resolution) Refuse();
      KROCrvParam first, last;
      if (!edge->GetVerticesParamsOnEdgeCurve(&first, &last)) Refuse();
      std::unique_ptr<KROIntersectionCrvSur> x(CreateIntersection(factory, edge->GetCurve(), cutter));
      x->SetCurveLimits(KROCrvLimits(first.GetParam(), last.GetParam(), 1));
      x->Run();
      const int points = x->GetNumberOfPoints();
      if (x->IsConfused() || points > 1 || (points == 1) != (ha * hb < 0.0)) Refuse();
      side = ha < 0.0 ? -1 : 1;
      if (points == 1) {
        x->BeginningPoint();
        if (!x->NextPoint()) Refuse();
        side = 0;
        crossing.push_back(edge);
        at.push_back(x->GetPointPosition());
      }
    }
    seen.push_back(edge);
    sideOf.push_back(side);
    return side;
  };
  // Where each face lies, by its edges: a plane's, or a cylinder's or a
  // cone's about the plane's normal, bounded by edges on one side lies
  // there; other faces must lie there by their boxes.
  auto faceSide = [&](KROFace* face) {
    double low = 0.0, high = 0.0;
    Heights(face, low, high);
    if (high < -_resolution) return -1;
    if (low > _resolution) return 1;
    KROSurface* surface = face->GetSurface();
    bool bounded = surface && surface->IsATypeOf(KROTypePlane);
    if (surface && (surface->IsATypeOf(KROTypeCylinder) || surface->IsATypeOf(KROTypeCone)))
      bounded = std::fabs(std::fabs(KROMathVector(static_cast<KROAxialSurface*>(surface)->GetAxis().GetThirdDirection()) *
                                    _normal) -
                          1.0) <= KROEpsg;
    if (!bounded) Refuse();
    KROListPtrKROCell edges;
    KROTopTools::GetAllEdges(face, edges);
    if (edges.Size() == 0) Refuse();
    int below = 0, above = 0, across = 0;
    for (int32_t e = 1; e <= edges.Size(); ++e) {
      const int side = edgeSide(static_cast<KROEdge*>(edges[e]));
      below += side == -1 ? 1 : 0;
      above += side == 1 ? 1 : 0;
      across += side == 0 ? 1 : 0;
    }
    if (across) return 0;
    if (below && above) Refuse();
    return below ? -1 : 1;
  };
  // The neutral element lies wholly below the plane.
  for (KROFace* face : neutral)
    if (faceSide(face) != -1) Refuse();
  // The faces of the shell: below, above or crossed.
  std::vector<KROFace*> crossed, above;
  for (int32_t u = 1; u <= shell->GetNbCellUses(); ++u) {
    auto* face = static_cast<KROFace*>(shell->GetCell(u));
    const int side = faceSide(face);
    if (side == 1) above.push_back(face);
    if (side == 0) crossed.push_back(face);
  }
  factory->Remove(cutter);
  bool drafted = false;
  for (KROFace* face : faces) {
    if (std::find(above.begin(), above.end(), face) != above.end()) Refuse();
    drafted = drafted || std::find(crossed.begin(), crossed.end(), face) != crossed.end();
  }
  if (!drafted) Refuse();
  // The ledge joins the drafted faces' ends to the section: every face the
  // plane crosses is drafted (a face crossed and kept would be cut by the
  // drafted faces across the section, a ledge of another shape).
  for (KROFace* face : crossed)
    if (std::find(faces.begin(), faces.end(), face) == faces.end()) Refuse();
  // Each crossed face's section: a segment between two crossings on a
  // plane, a whole circle through one crossing (its seam) on a cylinder or
  // a cone about the plane's normal; inside the face and the element.
  KROTopologicalOperator classifier(factory, nullptr, _body);
  struct Section {
    KROFace* face;
    std::vector<size_t> crossings;
    bool circle;
  };
  std::vector<Section> sections;
  for (KROFace* face : crossed) {
    Section s{face, {}, false};
    KROListPtrKROCell edges;
    KROTopTools::GetAllEdges(face, edges);
    for (size_t k = 0; k < crossing.size(); ++k)
      if (edges.Locate(crossing[k]) != 0) s.crossings.push_back(k);
    KROSurface* surface = face->GetSurface();
    std::vector<KROMathPoint> inner;
    if (surface->IsATypeOf(KROTypePlane)) {
      if (s.crossings.size() != 2) Refuse();
      inner.push_back(at[s.crossings[0]] + (at[s.crossings[1]] - at[s.crossings[0]]) * 0.5);
    } else if (surface->IsATypeOf(KROTypeCylinder) || surface->IsATypeOf(KROTypeCone)) {
      const KROMathAxis axis = static_cast<KROAxialSurface*>(surface)->GetAxis();
      if (s.crossings.size() != 1 || std::fabs(std::fabs(KROMathVector(axis.GetThirdDirection()) * _normal) - 1.0) > KROEpsg)
        Refuse();
      s.circle = true;
      const KROMathPoint p = at[s.crossings[0]];
      const KROMathPoint centre = axis.GetOrigin() + _normal * -Height(axis.GetOrigin());
      inner.push_back(centre + (centre - p));
      // The face runs once round its surface, on which the circle is a
      // line of constant v.
      KROSurLimits box;
      face->Get2DBoundingBox(box);
      KROSurParam up;
      const double period = surface->IsUPeriodic() ? surface->GetUPeriod() : 0.0;
      if (p.DistanceTo(centre) <= _resolution || period <= 0.0 || !surface->GetParamOfPoint(p, up) ||
          std::fabs(box.GetUMax() - box.GetUMin() - period) > KROSqrtEpsg * period)
        Refuse();
      constexpr int kQuarters = 4;
      for (int k = 1; k < kQuarters; ++k)
        if (std::fabs(Height(surface->EvalPoint(box.GetUMin() + period * k / kQuarters, up.GetV()))) > _resolution)
          Refuse();
    } else {
      Refuse();
    }
    for (const KROMathPoint& p : inner) {
      KROSurParam uv;
      if (!surface->GetParamOfPoint(p, uv) || surface->EvalPoint(uv).DistanceTo(p) > _resolution ||
          classifier.CalculatePosition(face, uv) != -1 || !InElement(p))
        Refuse();
    }
    for (size_t k : s.crossings)
      if (!InElement(at[k])) Refuse();
    sections.push_back(s);
  }

  // The body changes from here on.
  _plane = factory->CreatePlane(_origin, _first, _second);
  // The faces cut are reported, and the edges split that bound one face
  // (a seam); the edges between two faces are not reportable.
  KROTopologicalOperator op(factory, _journal, _body);
  op.SetEdgeReporting(0);
  op.SetVertexReporting(0);
  KROTopologicalOperator quiet(factory, nullptr, _body);
  std::vector<KROVertex*> vertices;
  for (size_t k = 0; k < crossing.size(); ++k)
    vertices.push_back((crossing[k]->GetNbBoundedCells(_body) > 1 ? quiet : op).SplitEdge(crossing[k], at[k]));
  auto onPlane = [&](const KROMathPoint& p) {
    double u = 0.0, v = 0.0;
    _plane->GetMathPlane().GetParameters(p, u, v);
    return KROSurParam(u, v);
  };
  for (const Section& s : sections) {
    KROSurface* surface = s.face->GetSurface();
    std::vector<KROEdge*> edges;
    std::vector<KROPCurve*> onFace;
    if (!s.circle) {
      KROVertex* a = vertices[s.crossings[0]];
      KROVertex* b = vertices[s.crossings[1]];
      KROSurParam ua, ub;
      if (!surface->GetParamOfPoint(PointOf(a), ua) || !surface->GetParamOfPoint(PointOf(b), ub)) Internal();
      KROPCurve* pc = factory->CreatePLine(ua, ub, surface);
      edges.push_back(NewEdge(_body, a, b, pc, factory->CreatePLine(onPlane(PointOf(a)), onPlane(PointOf(b)), _plane)));
      onFace.push_back(pc);
    } else {
      // Two half circles from the seam's crossing, the same way round on
      // the face's surface and on the plane.
      KROVertex* a = vertices[s.crossings[0]];
      const KROMathPoint p = PointOf(a);
      const KROMathAxis axis = static_cast<KROAxialSurface*>(surface)->GetAxis();
      const KROMathPoint centre = axis.GetOrigin() + _normal * -Height(axis.GetOrigin());
      const double radius = p.DistanceTo(centre);
      KROSurLimits box;
      s.face->Get2DBoundingBox(box);
      KROSurParam up;
      if (!surface->GetParamOfPoint(p, up)) Internal();
      const double period = surface->GetUPeriod(), half = 0.5 * period;
      const double low = box.GetUMin(), high = box.GetUMax();
      const double v = up.GetV();
      const KROMathPoint quarter = surface->EvalPoint(low + 0.5 * half, v);
      const int dir = (((p - centre) ^ (quarter - centre)) * _normal) > 0.0 ? 1 : -1;
      const double start = dir == 1 ? low : high;
      const KROSurParam c = onPlane(centre), q = onPlane(p);
      const double a0 = std::atan2(q.GetV() - c.GetV(), q.GetU() - c.GetU());
      KROVertex* w = _body->CreateVertex();
      w->SetPoint(factory->CreateMacroPoint());
      for (int k = 0; k < 2; ++k) {
        KROPCurve* pc = factory->CreatePLine(KROSurParam(start + dir * half * k, v),
                                             KROSurParam(start + dir * half * (k + 1), v), surface);
        KROPCurve* arc = factory->CreatePCircle(radius, c, a0 + KROPI * k, a0 + KROPI * (k + 1), _plane);
        edges.push_back(NewEdge(_body, k == 0 ? a : w, k == 0 ? w : a, pc, arc));
        onFace.push_back(pc);
      }
    }
    for (size_t k = 0; k < edges.size(); ++k) {
      op.SetCutting(s.face, edges[k], onFace[k]);
      _section.push_back(edges[k]);
    }
    int count = 0;
    KROFace** pieces = op.DisconnectFace(s.face, count);
    std::unique_ptr<KROFace*[]> hold(pieces);
    if (count != 2) Internal();
    const bool drafted = std::find(faces.begin(), faces.end(), s.face) != faces.end();
    if (drafted) faces.erase(std::find(faces.begin(), faces.end(), s.face));
    for (int k = 0; k < count; ++k) {
      // The side of the piece: that of its vertices off the plane.
      KROListPtrKROCell edges;
      KROTopTools::GetAllEdges(pieces[k], edges);
      double farthest = 0.0;
      for (int32_t e = 1; e <= edges.Size(); ++e) {
        KROVertex *p = nullptr, *q = nullptr;
        static_cast<KROEdge*>(edges[e])->GetVertices(&p, &q);
        for (KROVertex* v : {p, q})
          if (v && std::fabs(Height(PointOf(v))) > std::fabs(farthest)) farthest = Height(PointOf(v));
      }
      if (std::fabs(farthest) <= _resolution) Internal();
      if (farthest < 0.0) {
        if (drafted) faces.push_back(pieces[k]);
        continue;
      }
      above.push_back(pieces[k]);
    }
  }
  // The faces above leave the shell for a skin of their own.
  _above = _body->CreateShell(3);
  _body->AddDomain(_above);
  for (KROFace* face : above) {
    int16_t o = 0;
    if (!shell->Owns(face, &o)) Internal();
    shell->RemoveCell(face);
    _above->AddCell(face, o);
  }
  // The cap closes the shell below: its normal along the pull leaves the
  // solid (a face's orientation in a shell is -1 where it does), each
  // section edge used against the piece below it.
  KROFace* cap = _body->CreateFace();
  cap->SetSurface(_plane, 1);
  const int16_t capSense = -1;
  std::vector<int16_t> sides;
  std::vector<KROPCurve*> pcurves;
  for (KROEdge* edge : _section) {
    KROFace* piece = nullptr;
    for (KROFace* face : faces)
      if (SideIn(edge, face)) piece = face;
    KROListPtrKROCell bounded;
    if (!piece) {
      edge->GetBnddFaces(_body, bounded);
      for (int32_t k = 1; k <= bounded.Size() && !piece; ++k)
        if (shell->Owns(bounded[k])) piece = static_cast<KROFace*>(bounded[k]);
    }
    if (!piece || !SideIn(edge, piece)) Internal();
    sides.push_back(static_cast<int16_t>(-SideIn(edge, piece) * Sense(shell, piece) * capSense));
    pcurves.push_back(PCurveOn(edge, _plane));
  }
  AddLoop(_body, cap, 1, _section, sides, pcurves);
  shell->GetOwningCell()->AddBoundingCell(cap, capSense, shell, nullptr);
  if (_journal) _journal->ReportCreation(cap);
}

void KRODrftPartingUntil::Join(KRODomain* shell) {
  KROTopologicalOperator op(_body->GetFactory(), nullptr, _body);
  // The section as the faces above bound it now: the edges that bound one
  // of them once (a seam bounds its face twice), all on the plane.
  _section.clear();
  for (int32_t u = 1; u <= _above->GetNbCellUses(); ++u) {
    KROListPtrKROCell edges;
    KROTopTools::GetAllEdges(static_cast<KROFace*>(_above->GetCell(u)), edges);
    for (int32_t e = 1; e <= edges.Size(); ++e) {
      auto* edge = static_cast<KROEdge*>(edges[e]);
      int uses = 0;
      for (int32_t k = 1; k <= _above->GetNbCellUses(); ++k) {
        int16_t side = 0;
        if (edge->IsOnBorder(_above->GetCell(k), &side)) uses += side == 1 || side == -1 ? 1 : 2;
      }
      if (uses != 1 || std::find(_section.begin(), _section.end(), edge) != _section.end()) continue;
      KROVertex *p = nullptr, *q = nullptr;
      edge->GetVertices(&p, &q);
      if (!p || !q || std::fabs(Height(PointOf(p))) > _resolution || std::fabs(Height(PointOf(q))) > _resolution)
        Internal();
      _section.push_back(edge);
    }
  }
  if (_section.empty()) Internal();
  // The faces of the shell on the plane, and their border towards the
  // drafted faces.
  std::vector<KROFace*> on;
  for (int32_t u = 1; u <= shell->GetNbCellUses(); ++u) {
    auto* face = static_cast<KROFace*>(shell->GetCell(u));
    if (OnPlane(face)) on.push_back(face);
  }
  if (on.empty()) Internal();
  for (KROFace* face : on)
    if (face->GetSurface() != _plane) Internal();
  std::vector<KROEdge*> border;
  std::vector<KROFace*> beyond, within;
  for (KROFace* face : on) {
    KROListPtrKROCell edges;
    KROTopTools::GetAllEdges(face, edges);
    for (int32_t e = 1; e <= edges.Size(); ++e) {
      auto* edge = static_cast<KROEdge*>(edges[e]);
      if (std::find(_section.begin(), _section.end(), edge) != _section.end()) continue;
      KROListPtrKROCell bounded;
      edge->GetBnddFaces(_body, bounded);
      KROFace* other = nullptr;
      int onPlane = 0;
      for (int32_t k = 1; k <= bounded.Size(); ++k) {
        auto* f = static_cast<KROFace*>(bounded[k]);
        if (!shell->Owns(f)) continue;
        if (std::find(on.begin(), on.end(), f) != on.end())
          ++onPlane;
        else
          other = f;
      }
      if (onPlane != 1) continue;
      if (!other) Internal();
      border.push_back(edge);
      beyond.push_back(other);
      within.push_back(face);
    }
  }
  // The drafted faces ended inside the section (the ledge looks against the
  // pull, the section its outer loop) or beyond it (along the pull, the
  // section inside).
  KROVertex *a = nullptr, *b = nullptr;
  _section.front()->GetVertices(&a, &b);
  bool covered = false;
  for (KROFace* face : on) {
    KROSurParam uv;
    covered = covered || (_plane->GetParamOfPoint(PointOf(a), uv) && op.CalculatePosition(face, uv) != 1);
  }
  for (KROEdge* edge : border) {
    KROMathPoint middle;
    KROVertex *p = nullptr, *q = nullptr;
    edge->GetVertices(&p, &q);
    if (!InElement(PointOf(p)) || !GetEdgeMiddle(edge, middle) || !InElement(middle)) Refuse();
  }
  const int16_t sense = covered ? 1 : -1;  // the ledge's normal along the pull or against it
  const int16_t ledgeInShell = -1;
  KROFace* ledge = _body->CreateFace();
  ledge->SetSurface(_plane, sense);
  auto sidesOf = [&](const std::vector<KROEdge*>& edges, const std::vector<KROFace*>& across, KRODomain* domain,
                     const std::vector<KROFace*>* from) {
    std::vector<int16_t> sides;
    std::vector<KROPCurve*> pcurves;
    for (size_t k = 0; k < edges.size(); ++k) {
      const int16_t s = SideIn(edges[k], across[k]);
      if (!s) Internal();
      sides.push_back(static_cast<int16_t>(-s * Sense(domain, across[k]) * ledgeInShell));
      KROPCurve* pc = PCurveOn(edges[k], _plane);
      if (!pc && from) pc = edges[k]->GetGeometryOnFace((*from)[k]);
      if (!pc) Internal();
      pcurves.push_back(pc);
    }
    return std::make_pair(sides, pcurves);
  };
  std::vector<KROFace*> aboveFaces;
  for (KROEdge* edge : _section) {
    KROFace* face = nullptr;
    for (int32_t u = 1; u <= _above->GetNbCellUses() && !face; ++u)
      if (SideIn(edge, static_cast<KROFace*>(_above->GetCell(u)))) face = static_cast<KROFace*>(_above->GetCell(u));
    if (!face) Internal();
    aboveFaces.push_back(face);
  }
  const auto inner = sidesOf(border, beyond, shell, &within);
  const auto section = sidesOf(_section, aboveFaces, _above, nullptr);
  if (covered) {
    AddLoop(_body, ledge, 1, border, inner.first, inner.second);
    AddLoop(_body, ledge, -1, _section, section.first, section.second);
  } else {
    AddLoop(_body, ledge, 1, _section, section.first, section.second);
    AddLoop(_body, ledge, -1, border, inner.first, inner.second);
  }
  // The faces on the plane give way to the ledge; the faces above join the
  // shell again.
  KROCell* volume = shell->GetOwningCell();
  volume->AddBoundingCell(ledge, ledgeInShell, shell, nullptr);
  if (_journal) {
    KROListPtrKROGeometry olds, news;
    for (KROFace* face : on) olds.Append(face);
    news.Append(ledge);
    _journal->Report(on.size() == 1 ? 23 : 25, olds, news, nullptr);
  }
  for (KROFace* face : on) {
    shell->RemoveCell(face);
    CleanAndRemove(_body, face, nullptr, nullptr, nullptr, 0);
  }
  for (int32_t u = _above->GetNbCellUses(); u >= 1; --u) {
    int16_t o = 0;
    KROCell* face = _above->GetCell(u, &o);
    _above->RemoveCell(face);
    volume->AddBoundingCell(face, o, shell, nullptr);
  }
  _body->RemoveDomain(_above);
  _body->GetFactory()->Remove(_above);
  _above = nullptr;
}
