#include "core/subdivision/KROGlobalMinimum.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <queue>
#include <vector>

#include "KROCurve.h"
#include "KROSurface.h"
#include "core/KROGeomAlgosLocal.h"
#include "core/elementary/KROElementaryInverse.h"
#include "core/subdivision/KROHullPieces.h"

namespace kro_platform {
namespace ga {

namespace {

// The pieces of one object: a point, a curve's spans or a surface's patches.
class Side {
 public:
  Side(const ParamObject& o, double tol) : _o(o) {
    if (o.Dim() == 1) {
      _curve = std::make_unique<CurvePieces>(o.GetCurve(), o.Lo(0), o.Hi(0), tol);
    } else if (o.Dim() == 2) {
      _surface = std::make_unique<SurfacePieces>(o.GetSurface(), o.Lo(0), o.Hi(0), o.Lo(1), o.Hi(1), tol);
      _inverse = std::make_unique<KROElementaryInverse>(o.GetSurface());
    }
  }
  struct Node {
    CurvePiece c;
    SurfacePiece s;
    int depth = 0;
  };
  std::vector<Node> Roots() const {
    std::vector<Node> out;
    if (_curve)
      for (const CurvePiece& p : _curve->Spans()) out.push_back({p, {}, 0});
    else if (_surface)
      for (const SurfacePiece& p : _surface->Spans()) out.push_back({{}, p, 0});
    else
      out.push_back({});
    return out;
  }
  HullBox Box(const Node& n) const {
    if (_curve) return _curve->Box(n.c);
    if (_surface) return _surface->Box(n.s);
    HullBox b;
    b.Add(_o.Value(nullptr));
    return b;
  }
  // The object restricted to the node's stretch, where it is known in the
  // object's own parameters (a corner at a knot is then an end of each
  // stretch, where a bounded minimisation stops exactly).
  ParamObject Restricted(const Node& n) const {
    ParamObject r = _o;
    if (_curve) {
      r.SetBox(0, std::max(_o.Lo(0), n.c.a), std::min(_o.Hi(0), n.c.b));
    } else if (_surface && _surface->Own()) {
      r.SetBox(0, std::max(_o.Lo(0), n.s.u0), std::min(_o.Hi(0), n.s.u1));
      r.SetBox(1, std::max(_o.Lo(1), n.s.v0), std::min(_o.Hi(1), n.s.v1));
    }
    return r;
  }
  bool Splittable(const Node& n) const { return (_curve || _surface) && n.depth < kMaxSplitDepth; }
  void Split(const Node& n, Node& l, Node& r) const {
    if (_curve)
      _curve->Split(n.c, l.c, r.c);
    else
      _surface->Split(n.s, l.s, r.s);
    l.depth = r.depth = n.depth + 1;
  }
  // Parameters of the middle of a node, inside the object's box.
  void Seed(const Node& n, double* x) const {
    if (_curve) {
      x[0] = 0.5 * (n.c.a + n.c.b);
    } else if (_surface) {
      if (_surface->Own()) {
        x[0] = 0.5 * (n.s.u0 + n.s.u1);
        x[1] = 0.5 * (n.s.v0 + n.s.v1);
      } else {
        const KROMathPoint m = _surface->Middle(n.s);
        double u = 0.5 * (_o.Lo(0) + _o.Hi(0)), v = 0.5 * (_o.Lo(1) + _o.Hi(1));
        if (!_inverse->Params(m, u, v, false)) {
          KROSurLimits box(_o.Lo(0), _o.Hi(0), _o.Lo(1), _o.Hi(1));
          ProjectOnSurface(_o.GetSurface(), m, u, v, box, false, -1.0);
        }
        KROSurLimits box(_o.Lo(0), _o.Hi(0), _o.Lo(1), _o.Hi(1));
        InBoxModPeriod(_o.GetSurface(), box, u, v, 0.0);
        x[0] = Clamp(u, _o.Lo(0), _o.Hi(0));
        x[1] = Clamp(v, _o.Lo(1), _o.Hi(1));
      }
    }
  }

 private:
  const ParamObject& _o;
  std::unique_ptr<CurvePieces> _curve;
  std::unique_ptr<SurfacePieces> _surface;
  std::unique_ptr<KROElementaryInverse> _inverse;
};

double BoxGap(const HullBox& a, const HullBox& b) {
  double s = 0.0;
  for (int i = 0; i < 3; ++i) {
    const double g = std::max({0.0, a.lo[i] - b.hi[i], b.lo[i] - a.hi[i]});
    s += g * g;
  }
  return std::sqrt(s);
}

}  // namespace

bool GlobalMinimumBySubdivision(const ParamObject& a, const ParamObject& b, double tol, PairSolution& out,
                                bool& handled) {
  handled = false;
  for (const ParamObject* o : {&a, &b}) {
    if (o->Dim() == 1 && !o->GetCurve()) return false;
    if (o->Dim() == 2 && !o->GetSurface()) return false;
  }
  handled = true;
  const Side sa(a, tol), sb(b, tol);
  struct Item {
    double gap;
    Side::Node a, b;
    HullBox ba, bb;
    bool operator<(const Item& o) const { return gap > o.gap; }  // nearest first
  };
  std::priority_queue<Item> queue;
  for (const Side::Node& x : sa.Roots())
    for (const Side::Node& y : sb.Roots()) {
      HullBox ba = sa.Box(x), bb = sb.Box(y);
      queue.push({BoxGap(ba, bb), x, y, ba, bb});
    }
  bool found = false;
  double best = 0.0;
  while (!queue.empty()) {
    Item it = queue.top();
    queue.pop();
    // Nothing in this pair, nor in any later one, can come closer by more
    // than the tolerance.
    if (found && it.gap >= best - tol) break;
    double x[4] = {0, 0, 0, 0};
    sa.Seed(it.a, x);
    sb.Seed(it.b, x + a.Dim());
    // Within the pair's own stretches first, then over the whole objects
    // from there (a minimum on a stretch's border may lie beyond it).
    PairSolution s;
    bool ok = MinimizePair(sa.Restricted(it.a), sb.Restricted(it.b), x, s);
    if (ok) {
      PairSolution t;
      double y[4] = {x[0], x[1], x[2], x[3]};
      if (MinimizePair(a, b, y, t) && t.distance < s.distance) s = t;
    } else {
      ok = MinimizePair(a, b, x, s);
    }
    if (ok && (!found || s.distance < best)) {
      out = s;
      best = s.distance;
      found = true;
    }
    const double da = it.ba.Diagonal(), db = it.bb.Diagonal();
    const bool splitA = sa.Splittable(it.a) && da > tol && da >= db;
    const bool splitB = !splitA && sb.Splittable(it.b) && db > tol;
    if (!splitA && !splitB) continue;
    Side::Node l, r;
    if (splitA) {
      sa.Split(it.a, l, r);
      for (Side::Node* n : {&l, &r}) {
        HullBox bn = sa.Box(*n);
        queue.push({BoxGap(bn, it.bb), *n, it.b, bn, it.bb});
      }
    } else {
      sb.Split(it.b, l, r);
      for (Side::Node* n : {&l, &r}) {
        HullBox bn = sb.Box(*n);
        queue.push({BoxGap(it.ba, bn), it.a, *n, it.ba, bn});
      }
    }
  }
  return found;
}

}  // namespace ga
}  // namespace kro_platform
