/*
 * Finds how a surface, the knife, passes through a vertex where n sides meet, working from the
 * normals and tangent directions at that point. Compute projects the vertex on the knife, then
 * sorts the directions in which the section leaves it into three lists: inside a side, along an
 * edge as seen from both its sides, or along an edge as seen from one side only. Counts and cursor
 * moves run the computation when it is still due, while the point getters just read the current
 * item of a list.
 */
#include "KROIntersectionVertexSur.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROSurface.h"
#include "core/KROTolerances.h"
#include "core/KROGeomAlgosLocal.h"
#include "core/KROOperatorHelpers.h"
#include "intersection/KROSurSurIntersector.h"

using namespace kro_platform;

namespace {

// The unit normal Su x Sv, or its limit where a derivative vanishes (a
// pole); null where neither is defined.
KROMathVector UnitNormal(const KROSurface* s, double u, double v, const KROMathVector& su, const KROMathVector& sv) {
  KROMathVector n = su ^ sv;
  if (n.Normalize() > KROEpsg) return n;
  KROMathDirection d;
  if (s->EvaluateNormal(u, v, d)) return KROMathVector(d.GetX(), d.GetY(), d.GetZ());
  // A null normal makes its cross products null too, so Compute gives the adjoining edges no
  // direction and sends the side to the tangent case.
  return KROMathVector();
}

}  // namespace

struct KROIntersectionVertexSur::Impl {
  KROGeoFactory* f;
  std::vector<KROSurface*> sides;
  // Two entries per side: 2 * i belongs to edge i, where side i starts, and 2 * i + 1 to edge i +
  // 1, where it ends.
  std::vector<KROSurParam> params;
  KROSurface* knife;
  KROSurLimits box;
  bool ran = false;
  bool onKnife = false;
  bool compact = false;
  KROSurParam knifeUV;
  struct VBF {
    int side;
    KROSurParam onSide;
    int sign;
  };
  struct Idx {
    int index;
    int sign;
    KROSurParam onSide;
  };
  std::vector<VBF> vbf;
  std::vector<Idx> vbe, mixed;
  KROSolutionCursor cf{KROSolutionCursor::Clear}, ce{KROSolutionCursor::Clear}, cm{KROSolutionCursor::Clear};

  template <class Items>
  static auto& Cur(Items& items, const KROSolutionCursor& cursor) {
    return ga::CurrentItem(items, cursor, "GeoOpInNoCurrentPoint", "no point is current");
  }

  void Compute() {
    vbf.clear();
    vbe.clear();
    mixed.clear();
    cf.Beginning();
    ce.Beginning();
    cm.Beginning();
    onKnife = compact = false;
    const double res = ga::LengthResolution(f);
    const double ang = ga::AngularResolution(f);
    const double sinAng = std::sin(ang);
    const int n = static_cast<int>(sides.size());
    // The first side alone gives the vertex's point, so the caller must pass parameters that all
    // meet there.
    const KROMathPoint v = sides[0]->EvalPoint(params[0]);
    KROSurLimits b = LimitsOr(knife, box);
    double ku = 0.5 * (b.GetUMin() + b.GetUMax()), kv = 0.5 * (b.GetVMin() + b.GetVMax());
    double d = ProjectOnSurface(knife, v, ku, kv, b, false, 0.0);
    // A negative distance is a failed projection. Like a vertex too far away, it ends as a
    // completed run with empty lists, after which GetSurfaceParam raises.
    if (d < 0.0 || d > res) {
      ran = true;
      return;
    }
    onKnife = true;
    knifeUV = KROSurParam(ku, kv, knife);
    KROMathPoint q;
    KROMathVector ksu, ksv;
    knife->Evaluate(ku, kv, &q, &ksu, &ksv);
    // At a pole Su x Sv vanishes: the normal is its limit there.
    const KROMathVector nS = UnitNormal(knife, ku, kv, ksu, ksv);
    // Normals of the sides at the vertex and the edge directions.
    std::vector<KROMathVector> nrm(n), su(n), sv(n);
    for (int i = 0; i < n; ++i) {
      KROMathPoint p;
      sides[i]->Evaluate(params[2 * i].GetU(), params[2 * i].GetV(), &p, &su[i], &sv[i]);
      nrm[i] = UnitNormal(sides[i], params[2 * i].GetU(), params[2 * i].GetV(), su[i], sv[i]);
    }
    // Edge i: between side i - 1 and side i.
    std::vector<KROMathVector> edge(n);
    for (int i = 0; i < n; ++i) {
      // The sides must come in order round the vertex, since the product sets which way an edge
      // points. With normals X, Y, Z: edge[0] = Z ^ X = Y and edge[1] = X ^ Y = Z, so side 0 lies
      // between Y and Z.
      edge[i] = nrm[(i + n - 1) % n] ^ nrm[i];
      // The product of two unit normals has the sine of their angle as its length, hence sinAng
      // and not ang.
      if (edge[i].Norm() > sinAng)
        edge[i].Normalize();
      else
        edge[i] = KROMathVector();  // a smooth edge: no direction of its own
    }
    // Accurate for tiny angles, and an opposite direction gives pi, so only one half of a line can
    // align with an edge.
    auto angleTo = [](const KROMathVector& a, const KROMathVector& b) {
      return std::atan2((a ^ b).Norm(), a * b);
    };
    // Alignment with an edge per side: alongStart[i] from side i, alongEnd[i] from side i on edge i + 1.
    std::vector<int> startSign(n, 0), endSign(n, 0);
    std::vector<char> startAligned(n, 0), endAligned(n, 0);
    bool decided = false;
    for (int i = 0; i < n; ++i) {
      std::vector<KROMathVector> halves;
      // Where the tangent planes cross, the section runs perpendicular to both normals and leaves
      // the vertex both ways; each half is tested on its own.
      KROMathVector c = nS ^ nrm[i];
      if (c.Norm() > sinAng) {
        c.Normalize();
        halves.push_back(c);
        halves.push_back(-c);
      } else {
        double t[2][4];
        int nt = 0;
        // With parallel normals the planes give no direction. A failure here counts as no tangent
        // for this side and leaves the other sides to be examined.
        KRO_TRY {
          nt = std::max(0, TrySingularTangents(knife, ku, kv, sides[i], params[2 * i].GetU(), params[2 * i].GetV(), t));
        }
        KRO_CATCH(KROError, e) { nt = 0; }
        KRO_ENDTRY
        for (int k = 0; k < nt; ++k) {
          // Columns 2 and 3 are the tangent's components on the side's own derivatives, which
          // carry it into space.
          KROMathVector dir = su[i] * t[k][2] + sv[i] * t[k][3];
          if (dir.IsNull(0.0)) continue;
          dir.Normalize();
          halves.push_back(dir);
          halves.push_back(-dir);
        }
      }
      const KROMathVector& e0 = edge[i];
      const KROMathVector& e1 = edge[(i + 1) % n];
      for (const KROMathVector& t : halves) {
        decided = true;
        const double sg = (nrm[i] ^ nS) * t;
        // Where the planes cross, t = c gives -1 and t = -c gives 1, because nrm ^ nS is the
        // reverse of nS ^ nrm.
        const int sign = sg > 0.0 ? 1 : (sg < 0.0 ? -1 : 0);
        // Tested before the cone, so that a half running along an edge is not also counted as a
        // point inside the side.
        if (!e0.IsNull(0.0) && angleTo(t, e0) <= ang) {
          startAligned[i] = 1;
          startSign[i] = sign;
          continue;
        }
        if (!e1.IsNull(0.0) && angleTo(t, e1) <= ang) {
          endAligned[i] = 1;
          endSign[i] = sign;
          continue;
        }
        // Strictly inside the convex cone of the two edges.
        if (e0.IsNull(0.0) || e1.IsNull(0.0)) continue;
        // t is inside when the turns from e0 to t and from t to e1 both go the way of e0 to e1.
        // For e0 = Y, e1 = Z and t along (0, 1, 1) both products are positive; for -t both are
        // negative.
        KROMathVector a = e0 ^ t, b = t ^ e1, s = e0 ^ e1;
        if (s.Norm() <= sinAng) continue;
        if (a * s > 0.0 && b * s > 0.0) vbf.push_back({i, params[2 * i], sign});
      }
    }
    // Edges: aligned from both adjoining sides, a vertex-by-edge point;
    // from one side only, a mixed point.
    for (int i = 0; i < n; ++i) {
      const int prev = (i + n - 1) % n;
      const bool fromSide = startAligned[i] != 0, fromPrev = endAligned[prev] != 0;
      // With normals X, Y, Z and a knife normal along (0, 1, -1), direction X is the end of side 1
      // and the start of side 2: one entry for edge 2, besides the vbf entry on side 0.
      if (fromSide && fromPrev) {
        vbe.push_back({i, startSign[i], params[2 * i]});
      } else if (fromSide) {
        mixed.push_back({2 * i, startSign[i], params[2 * i]});
      } else if (fromPrev) {
        mixed.push_back({2 * prev + 1, endSign[prev], params[2 * prev + 1]});
      }
    }
    // Set only if no side yielded a direction; one that was found but falls outside the sides
    // still counts as decided.
    if (!decided) compact = true;
    ran = true;
  }
};

KROIntersectionVertexSur::KROIntersectionVertexSur(KROGeoFactory* factory, int n, KROSurface* const surfaces[],
                                                   const KROSurParam params[], KROSurface* knife)
    : KROGeoOperator(factory) {
  if (n < 1 || !surfaces || !params || !knife) KRORaiseGeoOpIn("GeoOpInNull", "missing sides or knife");
  for (int i = 0; i < n; ++i)
    if (!surfaces[i] || !params[2 * i].IsValuable() || !params[2 * i + 1].IsValuable())
      KRORaiseGeoOpIn("GeoOpInNull", "a side has no surface or no parameters");
  _impl = std::make_unique<Impl>();
  _impl->f = factory;
  _impl->sides.assign(surfaces, surfaces + n);
  _impl->params.assign(params, params + 2 * n);
  _impl->knife = knife;
}

KROIntersectionVertexSur::~KROIntersectionVertexSur() = default;

void KROIntersectionVertexSur::HoldDomain(const KROSurLimits& box) {
  if (box.IsEmpty()) KRORaiseGeoOpIn("GeoOpInEmptyLimits", "the held box is empty");
  _impl->box = box;
  // Makes the next count or cursor call compute again within the new box.
  _impl->ran = false;
}

void KROIntersectionVertexSur::Run() {
  _impl->Compute();
  SetRun(true);
}

int KROIntersectionVertexSur::IsVertexSolution() {
  if (!_impl->ran) Run();
  return _impl->compact ? 1 : 0;
}

void KROIntersectionVertexSur::GetSurfaceParam(KROSurParam& onKnife) {
  if (!_impl->ran) Run();
  if (!_impl->onKnife) KRORaiseGeoOpIn("GeoOpInNoSolution", "the vertex does not lie on the knife");
  onKnife = _impl->knifeUV;
}

int KROIntersectionVertexSur::GetNumberOfVBFPoints() {
  if (!_impl->ran) Run();
  return static_cast<int>(_impl->vbf.size());
}

void KROIntersectionVertexSur::BeginningVBFPoint() {
  if (!_impl->ran) Run();
  _impl->cf.Beginning();
}

int KROIntersectionVertexSur::NextVBFPoint() {
  if (!_impl->ran) Run();
  return _impl->cf.Next(static_cast<int>(_impl->vbf.size()));
}

void KROIntersectionVertexSur::GetVBFPoint(int& side, KROSurParam& onSide, KROIntersectionSign& signature) {
  // Does not start a run: a Next call must have made a point current, otherwise Cur raises.
  const auto& p = _impl->Cur(_impl->vbf, _impl->cf);
  side = p.side;
  onSide = p.onSide;
  signature = static_cast<KROIntersectionSign>(p.sign);
}

int KROIntersectionVertexSur::GetNumberOfVBEPoints() {
  if (!_impl->ran) Run();
  return static_cast<int>(_impl->vbe.size());
}

void KROIntersectionVertexSur::BeginningVBEPoint() {
  if (!_impl->ran) Run();
  _impl->ce.Beginning();
}

int KROIntersectionVertexSur::NextVBEPoint() {
  if (!_impl->ran) Run();
  return _impl->ce.Next(static_cast<int>(_impl->vbe.size()));
}

void KROIntersectionVertexSur::GetVBEPoint(int& index, KROIntersectionSign& signature) {
  const auto& p = _impl->Cur(_impl->vbe, _impl->ce);
  index = p.index;
  signature = static_cast<KROIntersectionSign>(p.sign);
}

int KROIntersectionVertexSur::GetNumberOfMixedPoints() {
  if (!_impl->ran) Run();
  return static_cast<int>(_impl->mixed.size());
}

void KROIntersectionVertexSur::BeginningMixedPoint() {
  if (!_impl->ran) Run();
  _impl->cm.Beginning();
}

int KROIntersectionVertexSur::NextMixedPoint() {
  if (!_impl->ran) Run();
  return _impl->cm.Next(static_cast<int>(_impl->mixed.size()));
}

void KROIntersectionVertexSur::GetMixedPoint(int& index, KROIntersectionSign& signature) {
  const auto& p = _impl->Cur(_impl->mixed, _impl->cm);
  // Numbered like the constructor's params: with three sides, 5 is side 2 at its end, on edge 0.
  index = p.index;
  signature = static_cast<KROIntersectionSign>(p.sign);
}

void KROIntersectionVertexSur::GetSurfaceParamMixed(KROSurParam& onSide) {
  onSide = _impl->Cur(_impl->mixed, _impl->cm).onSide;
}

KROIntersectionVertexSur* CreateIntersection(KROGeoFactory* factory, int n, KROSurface* const surfaces[],
                                             const KROSurParam params[], KROSurface* knife, int skill) {
  // The caller receives a raw pointer. If the run is deferred, the first count or cursor call does
  // it.
  KROIntersectionVertexSur* op = new KROIntersectionVertexSur(factory, n, surfaces, params, knife);
  return kro_platform::ga::RunUnlessDeferred(op, skill);
}
