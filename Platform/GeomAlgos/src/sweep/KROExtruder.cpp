// Extruders: swept cells for a whole sweep, with co-operand surface reuse
// and the corners of the center.
#include "KROExtruder.h"

#include "KROBody.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROGeomAlgosErrors.h"
#include "KROSurface.h"
#include "KROSweptCell.h"
#include "KROVertex.h"
#include "core/KROTolerances.h"

KROExtruder::KROExtruder(std::unique_ptr<KROExtrudeDef> definition) : _def(std::move(definition)) {}

KROExtruder::~KROExtruder() = default;

void KROExtruder::SetExistingSurfaces(const KROListPtr<KROSurface>* surfaces) {
  _existing.clear();
  if (!surfaces) return;
  for (int i = 1; i <= surfaces->Size(); ++i)
    if ((*surfaces)[i]) _existing.push_back((*surfaces)[i]);
}

void KROExtruder::GetDiscontinuityVerticesOnCenter(KROListPtr<KROVertex>& vertices, KROListPtr<KROEdge>& edges,
                                                   std::vector<KROCrvLimits>& limits) const {
  if (!_center || _center->GetNbDomains() < 1) return;
  KRODomain* wire = _center->GetDomain(1);
  struct Use {
    KROEdge* edge;
    int16_t orientation;
  };
  std::vector<Use> uses;
  for (int32_t i = 1; i <= wire->GetNbCellUses(); ++i) {
    int16_t o = 1;
    if (auto* e = dynamic_cast<KROEdge*>(wire->GetCell(i, &o))) uses.push_back({e, o});
  }
  const double ang = kro_platform::ga::AngularResolution(GetFactory());
  // Tangent of an edge at its first (end = false) or last vertex in the
  // wire's sense, and that vertex.
  auto endOf = [](const Use& u, bool last, KROVertex** v, KROMathVector& tangent) {
    KROVertex *s = nullptr, *e = nullptr;
    u.edge->GetVertices(&s, &e);
    KROCrvParam ps, pe;
    u.edge->GetVerticesParamsOnEdgeCurve(&ps, &pe);
    int16_t co = 1;
    KROEdgeCurve* c = u.edge->GetCurve(&co);
    const int sense = u.orientation * co;
    const bool atEnd = (sense > 0) == last;
    *v = atEnd ? e : s;
    tangent = c->EvalFirstDeriv(atEnd ? pe : ps) * static_cast<double>(sense);
  };
  auto rangeOf = [](KROEdge* e) {
    KROCrvParam ps, pe;
    e->GetVerticesParamsOnEdgeCurve(&ps, &pe);
    return ps.GetParam() <= pe.GetParam() ? KROCrvLimits(ps, pe) : KROCrvLimits(pe, ps);
  };
  const size_t n = uses.size();
  for (size_t i = 0; i < n; ++i) {
    const bool wraps = i + 1 == n;
    const Use& a = uses[i];
    const Use& b = uses[wraps ? 0 : i + 1];
    if (n < 2 || (wraps && n < 2)) break;
    KROVertex *va = nullptr, *vb = nullptr;
    KROMathVector ta, tb;
    endOf(a, true, &va, ta);
    endOf(b, false, &vb, tb);
    if (!va || va != vb) continue;  // an open end
    const double na = ta.Norm(), nb = tb.Norm();
    if (na > 0.0 && nb > 0.0 && (ta ^ tb).Norm() <= ang * na * nb && ta * tb > 0.0) continue;
    vertices.Append(va);
    for (const Use* u : {&a, &b}) {
      if (edges.Locate(u->edge) > 0) continue;
      edges.Append(u->edge);
      limits.push_back(rangeOf(u->edge));
    }
  }
}

KROExtruded* KROExtruder::CreateExtruded(KROGeometry* profile, const KROCrvLimits* profileLimits,
                                         KROGeometry* center, const KROCrvLimits* centerLimits,
                                         const KROListPtr<KROExtruded>&, const KROListPtr<KROGeometry>&,
                                         const std::vector<int>&, int continuity) {
  std::unique_ptr<kro_platform::sweep::SweptCell> cell(
      new kro_platform::sweep::SweptCell(*_def, profile, profileLimits, center, centerLimits));
  cell->SetExistingSurfaces(_existing);
  return new KROExtruded(std::move(cell), continuity);
}

KROExtruderByLine::KROExtruderByLine(KROGeoFactory* factory, const KROMathPoint& origin)
    : KROExtruder(std::unique_ptr<KROExtrudeDef>(new KROExtrudeDefLinear(factory, origin))) {}

KROExtruderByCircle::KROExtruderByCircle(KROGeoFactory* factory, const KROMathAxis& axis)
    : KROExtruder(std::unique_ptr<KROExtrudeDef>(new KROExtrudeDefCircular(factory, axis))) {}

KROExtruderBySweep::KROExtruderBySweep(KROGeoFactory* factory)
    : KROExtruder(std::unique_ptr<KROExtrudeDef>(new KROExtrudeDefSweep(factory))) {}

KROExtruded::KROExtruded(std::unique_ptr<kro_platform::sweep::SweptCell> cell, int continuity)
    : _cell(std::move(cell)), _continuity(continuity) {}

KROExtruded::~KROExtruded() = default;

KROGeometry* KROExtruded::GetResult(KROGeometry* g1, KROGeometry* g2, KROExtruded* other, KROGeometry*) {
  if (!other) return _cell->Result();
  return _cell->Trace(g1, g2, other->_cell.get());
}

int KROExtruded::IsOrientationChanged() { return _cell->OrientationChanged() ? 1 : 0; }
