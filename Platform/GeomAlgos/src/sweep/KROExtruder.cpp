// Extruders: swept cells for a whole sweep, with co-operand surface reuse
// and the corners of the center.
#include "KROExtruder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "KROBody.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROGeomAlgosErrors.h"
#include "KROKindCast.h"
#include "KROLine.h"
#include "KROPoint.h"
#include "KROSetOfCrvParams.h"
#include "KROSurface.h"
#include "KROSweepFrames.h"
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

namespace {

// One edge of a center wire as the wire uses it.
struct Use {
  KROEdge* edge;
  int16_t orientation;
};

std::vector<Use> WireUses(KROBody* center) {
  std::vector<Use> uses;
  if (!center || center->GetNbDomains() < 1) return uses;
  KRODomain* wire = center->GetDomain(1);
  for (int32_t i = 1; i <= wire->GetNbCellUses(); ++i) {
    int16_t o = 1;
    if (auto* e = dynamic_cast<KROEdge*>(wire->GetCell(i, &o))) uses.push_back({e, o});
  }
  return uses;
}

// Tangent of an edge at its first (last = false) or last vertex in the
// wire's sense, and that vertex.
void EndOf(const Use& u, bool last, KROVertex** v, KROMathVector& tangent) {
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
}

// Every vertex where an edge of the wire meets the next one, with the
// incoming and outgoing tangents and the two uses: visit(v, in, out, a, b).
template <class Visit>
void ForEachJoint(const std::vector<Use>& uses, Visit visit) {
  const size_t n = uses.size();
  if (n < 2) return;
  for (size_t i = 0; i < n; ++i) {
    const Use& a = uses[i];
    const Use& b = uses[i + 1 == n ? 0 : i + 1];
    KROVertex *va = nullptr, *vb = nullptr;
    KROMathVector ta, tb;
    EndOf(a, true, &va, ta);
    EndOf(b, false, &vb, tb);
    if (!va || va != vb) continue;  // an open end
    visit(va, ta, tb, a, b);
  }
}

bool Smooth(const KROMathVector& ta, const KROMathVector& tb, double ang) {
  const double na = ta.Norm(), nb = tb.Norm();
  return na > 0.0 && nb > 0.0 && (ta ^ tb).Norm() <= ang * na * nb && ta * tb > 0.0;
}

}  // namespace

void KROExtruder::GetDiscontinuityVerticesOnCenter(KROListPtr<KROVertex>& vertices, KROListPtr<KROEdge>& edges,
                                                   std::vector<KROCrvLimits>& limits) const {
  const double ang = kro_platform::ga::AngularResolution(GetFactory());
  auto rangeOf = [](KROEdge* e) {
    KROCrvParam ps, pe;
    e->GetVerticesParamsOnEdgeCurve(&ps, &pe);
    return ps.GetParam() <= pe.GetParam() ? KROCrvLimits(ps, pe) : KROCrvLimits(pe, ps);
  };
  ForEachJoint(WireUses(_center),
               [&](KROVertex* v, const KROMathVector& ta, const KROMathVector& tb, const Use& a, const Use& b) {
                 if (Smooth(ta, tb, ang)) return;
                 vertices.Append(v);
                 for (const Use* u : {&a, &b}) {
                   if (edges.Locate(u->edge) > 0) continue;
                   edges.Append(u->edge);
                   limits.push_back(rangeOf(u->edge));
                 }
               });
}

KROExtruded* KROExtruder::CreateExtruded(KROGeometry* profile, const KROCrvLimits* profileLimits,
                                         KROGeometry* center, const KROCrvLimits* centerLimits,
                                         const KROListPtr<KROExtruded>&, const KROListPtr<KROGeometry>&,
                                         const std::vector<int>&, int continuity) {
  std::unique_ptr<kro_platform::sweep::SweptCell> cell(
      new kro_platform::sweep::SweptCell(*_def, profile, profileLimits, center, centerLimits));
  cell->SetExistingSurfaces(_existing);
  std::unique_ptr<KROExtruded> extruded(new KROExtruded(std::move(cell), continuity));
  // A profile curve placed at a corner of the center: the corner's hinge
  // plane, from the tangents of the two center edges meeting there.
  auto* point = KROKindCast<KROPoint>(center);
  // A general sweep turns its frame at a corner and carries the profile
  // onto the bisecting plane there: both legs end on that whole copy, which
  // is not cut.
  const bool mitred = point && _def->GetKind() == 4 && _def->GetNbCenterCurves() > 0 &&
                      kro_platform::sweep::MitredJointAt(static_cast<const KROExtrudeDefSweep&>(*_def),
                                                         point->GetMathPoint(), nullptr) >= 0;
  if (continuity == 0 && point && !mitred && KROKindCast<KROCurve>(profile)) {
    const KROMathPoint p = point->GetMathPoint();
    const double res = kro_platform::ga::LengthResolution(GetFactory());
    const double ang = kro_platform::ga::AngularResolution(GetFactory());
    ForEachJoint(WireUses(_center),
                 [&](KROVertex* v, const KROMathVector& ta, const KROMathVector& tb, const Use&, const Use&) {
                   if (extruded->_atCorner || Smooth(ta, tb, ang) || !v->GetPoint()) return;
                   if ((v->GetPoint()->GetMathPoint() - p).Norm() > res) return;
                   const double na2 = ta * ta;
                   if (na2 <= 0.0) return;
                   // The part of the outgoing tangent across the incoming one;
                   // none at a reversal.
                   const KROMathVector across = tb - ta * ((tb * ta) / na2);
                   if (across.Norm() <= ang * tb.Norm()) return;
                   extruded->_atCorner = true;
                   extruded->_corner = p;
                   extruded->_hingeNormal = across * (1.0 / across.Norm());
                 });
  }
  return extruded.release();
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

namespace {

// The parameters in [lo, hi] where the curve crosses (or touches within
// `res`) the zero set of the affine function f(x) = n . (x - o), |n| = 1.
// A line is solved exactly. Any other curve is cut in halves until each
// piece is flat (its middle point within the resolution of its chord, its
// end tangents within 45 degrees of each other): a flat piece crosses at
// most where f changes sign between its ends, the crossing then found by
// bisection.
void Crossings(const KROCurve* curve, double lo, double hi, const KROMathPoint& o, const KROMathVector& n,
               double res, std::vector<double>& out) {
  auto f = [&](double t) {
    KROMathPoint x;
    curve->Evaluate(t, &x);
    return n * (x - o);
  };
  const double flo = f(lo), fhi = f(hi);
  if (std::fabs(flo) <= res) out.push_back(lo);
  if (KROKindCast<KROLine>(const_cast<KROCurve*>(curve))) {
    if (std::fabs(flo) > res && std::fabs(fhi) > res && (flo < 0.0) != (fhi < 0.0))
      out.push_back(lo + (hi - lo) * flo / (flo - fhi));
  } else {
    const double span = std::fabs(hi - lo);
    const double tiny = span * 16.0 * std::numeric_limits<double>::epsilon() + std::numeric_limits<double>::min();
    struct Piece {
      double a, b, fa, fb;
    };
    std::vector<Piece> todo{{lo, hi, flo, fhi}};
    std::vector<double> found;
    while (!todo.empty()) {
      const Piece pc = todo.back();
      todo.pop_back();
      const double m = 0.5 * (pc.a + pc.b);
      KROMathPoint pa, pb, pm;
      KROMathVector da, db;
      curve->Evaluate(pc.a, &pa, &da);
      curve->Evaluate(pc.b, &pb, &db);
      curve->Evaluate(m, &pm);
      const KROMathVector chord = pb - pa;
      const double len = chord.Norm();
      const double off = len > 0.0 ? ((pm - pa) ^ chord).Norm() / len : (pm - pa).Norm();
      const double nda = da.Norm(), ndb = db.Norm();
      const bool turned = nda > 0.0 && ndb > 0.0 && da * db < 0.7071 * nda * ndb;
      if ((off > res || turned) && pc.b - pc.a > tiny) {
        const double fm = n * (pm - o);
        todo.push_back({m, pc.b, fm, pc.fb});
        todo.push_back({pc.a, m, pc.fa, fm});
        continue;
      }
      if (std::fabs(pc.fb) <= res || (pc.fa < 0.0) == (pc.fb < 0.0) || std::fabs(pc.fa) <= res) continue;
      double a = pc.a, b = pc.b, fa = pc.fa;
      while (b - a > tiny) {
        const double c = 0.5 * (a + b), fc = f(c);
        if (std::fabs(fc) <= res / 1024.0) {
          a = b = c;
          break;
        }
        if ((fc < 0.0) == (fa < 0.0))
          a = c, fa = fc;
        else
          b = c;
      }
      found.push_back(0.5 * (a + b));
    }
    std::sort(found.begin(), found.end());
    out.insert(out.end(), found.begin(), found.end());
  }
  if (std::fabs(fhi) <= res && hi != lo) out.push_back(hi);
}

}  // namespace

KROSetOfCrvParams* KROExtruded::GetCuttingParams() const {
  if (!_atCorner) return nullptr;
  if (_cutsDone) return _cuts.get();
  _cutsDone = true;
  auto* curve = KROKindCast<KROCurve>(_cell->Result());
  if (!curve) return nullptr;
  KROCrvLimits lim;
  curve->GetLimits(lim);
  const double lo = std::min(lim.GetLowValue(), lim.GetHighValue());
  const double hi = std::max(lim.GetLowValue(), lim.GetHighValue());
  std::vector<double> params;
  Crossings(curve, lo, hi, _corner, _hingeNormal, kro_platform::ga::LengthResolution(curve->GetFactory()), params);
  if (params.empty()) return nullptr;
  _cuts.reset(new KROSetOfCrvParams(curve));
  for (double t : params) _cuts->AddParam(KROCrvParam(t, curve));
  return _cuts.get();
}
