// The surface two faces share through the supports of their surfaces:
// blend surfaces name two supports with signed values, based surfaces
// their bases; a face on another surface may borrow a support of the other
// face's blend through an edge tangent to a face on that support.
#include "KROBody.h"
#include "KROCrvParam.h"
#include "KRODraftSurface.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROFilletSurface.h"
#include "KROGeoFactory.h"
#include "KROOffsetSurface.h"
#include "KRORibErrors.h"
#include "KRORibGeomUtilities.h"
#include "KROSurface.h"
#include "KROTopSharpness.h"
#include "KROTopTools.h"
#include "KROTopologicalUtilities.h"
#include "KROTypeCodes.h"
#include "KROVertex.h"

namespace {

enum SurfaceKind { kPlain = 0, kBased = 1, kTwoSupports = 2 };

SurfaceKind KindOf(const KROSurface* s) {
  if (!s) return kPlain;
  if (s->IsATypeOf(KROTypeFilletSurface)) return kTwoSupports;
  if (s->IsATypeOf(KROTypeBasedSurface)) return kBased;
  return kPlain;
}

// Base i (0 or 1) of a based surface, null when it has none.
KROSurface* BaseOf(KROSurface* s, int i) {
  if (i != 0) return nullptr;
  if (auto* offset = dynamic_cast<KROOffsetSurface*>(s)) return offset->GetBaseSurface();
  if (auto* draft = dynamic_cast<KRODraftSurface*>(s)) return draft->GetBase(0);
  return nullptr;
}

struct Side {
  KROSurface* own = nullptr;      // the face's surface
  KROSurface* current = nullptr;  // the surface read at this level
  bool plain = true;
  bool matched = false;  // supports borrowed across a tangent edge
  KROSurface* support[2] = {nullptr, nullptr};
  double value[2] = {0.0, 0.0};
  KROSurface* aside = nullptr;  // support 1 kept for the last level

  void Set(KROSurface* s0, double v0, KROSurface* s1, double v1) {
    support[0] = s0;
    value[0] = v0;
    support[1] = s1;
    value[1] = v1;
  }
  void ReadSupports() {
    switch (KindOf(current)) {
      case kTwoSupports: {
        auto* blend = static_cast<KROFilletSurface*>(current);
        Set(blend->GetSupport(0), blend->GetSupportValue(0), blend->GetSupport(1), blend->GetSupportValue(1));
        return;
      }
      case kBased:
        if (KROSurface* base = BaseOf(current, 0))
          Set(base, 0.0, BaseOf(current, 1), 0.0);
        else
          Set(current, 0.0, current, 0.0);
        return;
      case kPlain:
        if (matched && current == own && support[0] && support[1] && value[0] != 0.0 && value[1] != 0.0) return;
        Set(current, 0.0, current, 0.0);
        return;
    }
  }
};

// The comparison of the curvatures of F and N across E at one vertex: -1,
// +1, or 0 when undecided or not evaluable.
int CompareAcross(KROEdge* e, KROVertex* v, KROFace* f, KROFace* n, int16_t sigma, bool& valid) {
  valid = false;
  KROCrvParam t;
  if (!v || !v->GetParamOnEdgeCurve(e, t)) return 0;
  int okF = 0, okN = 0;
  double kf = KROTopTools::EvalTransversalCurvature(e, f, t, okF);
  double kn = KROTopTools::EvalTransversalCurvature(e, n, t, okN);
  if (!okF || !okN) return 0;
  valid = true;
  int16_t of = 1, on = 1;
  f->GetSurface(&of);
  KROSurface* sn = n->GetSurface(&on);
  KROGeoFactory* factory = sn ? sn->GetFactory() : nullptr;
  if (!factory) KRO_RIB_RAISE_INTERNAL();
  kf *= sigma * of;
  kn *= on;
  const double tol = factory->GetResolution();
  switch (CompareCurvatures(kf, kn, tol, tol)) {
    case 2:
      return -1;
    case 1:
      return 1;
    default:
      return 0;
  }
}

// Step across the edges of F (side p, plain) to a tangent face on a support
// of side a's blend; the first found gives side p both supports.
void BorrowAcrossTangentEdge(Side& p, KROFace* f, const Side& a, KROBody* body) {
  KROListPtrKROCell edges;
  KROTopTools::GetAllEdges(f, edges);
  for (int32_t i = 1; i <= edges.Size() && p.plain; ++i) {
    auto* e = static_cast<KROEdge*>(edges[i]);
    KROFace* n = GetAdjFace(e, f, body);
    if (!n) continue;
    KROTopSharpness sharpness;
    int16_t sigma = 1;
    if (!KROEvalGlobalSharpness(e, f, n, sharpness, &sigma) || sharpness.sharpness != 2) continue;
    for (int j = 0; j < 2 && p.plain; ++j) {
      if (!a.support[j] || n->GetSurface() != a.support[j]) continue;
      KROVertex *v0 = nullptr, *v1 = nullptr;
      e->GetVertices(&v0, &v1);
      bool valid = false;
      int value = CompareAcross(e, v0, f, n, sigma, valid);
      if (valid) {
        bool secondValid = false;
        const int second = CompareAcross(e, v1, f, n, sigma, secondValid);
        if (!secondValid || second != value) value = 0;
      }
      p.plain = false;
      p.matched = true;
      p.Set(a.support[j], value, a.support[j], value);
    }
  }
}

}  // namespace

KROSurface* GetCommonSurface(KROFace* face0, KROFace* face1, KROFace* initial0, KROFace* initial1, KROBody* body,
                             bool deep) {
  if (!face0 || !face1) KRO_RIB_RAISE_INTERNAL();
  Side side[2];
  KROFace* faces[2] = {face0, face1};
  KROFace* initials[2] = {initial0, initial1};
  int a = -1;
  for (int k = 0; k < 2; ++k) {
    Side& s = side[k];
    s.own = s.current = faces[k]->GetSurface();
    const SurfaceKind kind = KindOf(s.current);
    s.plain = kind == kPlain;
    if (kind == kTwoSupports) {
      s.ReadSupports();
      a = k;
    }
  }
  if (side[0].plain != side[1].plain && a >= 0) {
    const int p = side[0].plain ? 0 : 1;
    BorrowAcrossTangentEdge(side[p], initials[p] ? initials[p] : faces[p], side[a], body);
  }
  if (side[0].plain && side[1].plain) return nullptr;
  if ((side[0].plain || side[1].plain) && !deep) return nullptr;

  KROSurface* result = nullptr;
  for (int level = deep ? 1 : 3;;) {
    // A side still plain offers its own surface, like a surface of no kind.
    for (Side& s : side) s.ReadSupports();
    const Side& other = side[1];
    int matches = 0;
    KROSurface* found = nullptr;
    const int count = side[0].support[0] == side[0].support[1] ? 1 : 2;
    for (int j = 0; j < count; ++j) {
      KROSurface* s = side[0].support[j];
      const double v = side[0].value[j];
      if (!s) continue;
      const bool first = s == other.support[0] && (v == other.value[0] || v == 0.0 || other.value[0] == 0.0);
      const bool second = s == other.support[1] && v == other.value[1];
      if (!first && !second) continue;
      if (++matches == 2) return nullptr;
      found = s;
    }
    if (matches == 1) result = found;
    if (result || level == 3) break;
    Side& t = side[side[0].plain ? 1 : 0];
    if (++level == 2) {
      t.aside = t.support[1];
      t.current = t.support[0];
      if (KindOf(t.current) != kPlain) continue;
      t.plain = true;
      level = 3;
    }
    // Level 3: the support set aside.
    t.current = t.aside;
    if (KindOf(t.current) == kPlain) {
      t.plain = true;
      break;
    }
    t.plain = false;
  }
  return result;
}
