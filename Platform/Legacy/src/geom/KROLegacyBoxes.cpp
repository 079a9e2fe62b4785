// Boxes of older elements, never smaller than the element: lines and arcs
// exactly, polynomial curves and surfaces by their Bernstein hulls, NURBS
// by their poles, faces by their edges and their surface over the face's
// parameter box.
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "KROLegacyGeom.h"
#include "KROLegacyStore.h"
#include "KROMathConstants.h"

using kro_legacy::Element;
using kro_legacy::ModelStore;

namespace {

// Starts inverted, lo at plus infinity and hi at minus infinity, so the first point added sets
// both bounds and no separate "has points" flag is needed.
struct Box {
  double lo[3] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                  std::numeric_limits<double>::infinity()};
  double hi[3] = {-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                  -std::numeric_limits<double>::infinity()};
  void Add(const double p[3]) {
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], p[k]);
      hi[k] = std::max(hi[k], p[k]);
    }
  }
  void Add(const double p[3], double margin) {
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], p[k] - margin);
      hi[k] = std::max(hi[k], p[k] + margin);
    }
  }
  // Testing x alone is enough, because the code that fills a box sets its three axes together. The
  // negated comparison reports a box that received nothing, where lo is still above hi.
  bool Empty() const { return !(lo[0] <= hi[0]); }
};

// The arc centre + a cos(u) x + b sin(u) y for u in [u0, u1] (radians):
// its ends and each coordinate's extremes inside the range.
void AddArc(Box& box, const double centre[3], const double x[3], const double y[3], double a, double b, double u0,
            double u1) {
  // Each point goes in whole. It lies on the arc, so an extreme found for one coordinate cannot
  // push the other two beyond the arc.
  auto point = [&](double u) {
    double p[3];
    for (int k = 0; k < 3; ++k) p[k] = centre[k] + a * x[k] * std::cos(u) + b * y[k] * std::sin(u);
    box.Add(p);
  };
  point(u0);
  point(u1);
  for (int k = 0; k < 3; ++k) {
    // A coordinate is centre + A cos u + B sin u, a single cosine peaking at phi = atan2(B, A) and
    // lowest half a turn later. When A and B are both zero, phi is 0 and the extra point changes
    // nothing.
    const double phi = std::atan2(b * y[k], a * x[k]);
    for (double base : {phi, phi + KROPI}) {
      // Every turn of base inside [u0, u1].
      double u = base + 2 * KROPI * std::ceil((u0 - base) / (2 * KROPI));
      // Needs u0 <= u1, which the callers ensure. With phi = 0 and the range [pi/2, 3pi/2], base 0
      // starts at 2 pi and is skipped, while base pi starts at pi and adds the low extreme.
      // Further turns repeat the same point, so the cap of 8 loses nothing.
      for (int turns = 0; u <= u1 && turns < 8; u += 2 * KROPI, ++turns) point(u);
    }
  }
}

// Bernstein coefficients of one power-basis polynomial on [0, 1] of degree d
// (coefficients c[i * stride]), into b.
void ToBernstein(const double* c, size_t stride, int d, std::vector<double>& b) {
  // Coefficient i is the sum over k <= i of C(i,k) / C(d,k) c[k]. For 2t - 2t^2 (c = 0, 2, -2)
  // this gives 0, 1, 0: the curve peaks at 0.5 and the hull reaches 1, so the box may be larger
  // than the curve but not smaller.
  b.assign(static_cast<size_t>(d) + 1, 0.0);
  auto choose = [](int n, int k) {
    double r = 1;
    // Multiplying before dividing keeps each step a whole number: C(4,2) goes 1, 3, 6.
    for (int i = 1; i <= k; ++i) r = r * (n - k + i) / i;
    return r;
  };
  for (int i = 0; i <= d; ++i)
    for (int k = 0; k <= i; ++k)
      b[static_cast<size_t>(i)] += choose(i, k) / choose(d, k) * c[static_cast<size_t>(k) * stride];
}

// Points of a record from offset on, 3 values each.
void AddPoints(Box& box, const std::vector<double>& r, size_t from, size_t count) {
  for (size_t i = 0; i < count && from + 3 * i + 2 < r.size(); ++i) box.Add(&r[from + 3 * i]);
}

// Adds one curve element according to its userType. On an error the box may be partly filled;
// tpgbox then discards it.
int32_t AddCurve(Box& box, const Element& e) {
  const std::vector<double>& r = e.record;
  switch (e.userType) {
    case KROLegacyPoint:
      box.Add(r.data());
      return KROLegacyOk;
    // r[0] and r[1] are the end parameters, r[2..4] the direction and r[5..7] the origin. With
    // parameters 0 and 2, direction (1,0,0) and origin (5,0,0), the ends are (5,0,0) and (7,0,0).
    case KROLegacyLine: {
      double p[3], q[3];
      for (int k = 0; k < 3; ++k) {
        p[k] = r[5 + k] + r[0] * r[2 + k];
        q[k] = r[5 + k] + r[1] * r[2 + k];
      }
      box.Add(p);
      box.Add(q);
      return KROLegacyOk;
    }
    case KROLegacyCircle:
    case KROLegacyEllipse: {
      const bool circle = e.userType == KROLegacyCircle;
      // The two directions are stored interleaved, so each takes every third value. They are then
      // made orthonormal, x keeping its direction and y losing its part along x, since AddArc
      // takes a and b as the true radii.
      double x[3] = {r[1], r[4], r[7]}, y[3] = {r[2], r[5], r[8]};
      const double nx = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
      for (double& v : x) v /= nx;
      const double dot = x[0] * y[0] + x[1] * y[1] + x[2] * y[2];
      for (int k = 0; k < 3; ++k) y[k] -= dot * x[k];
      const double ny = std::sqrt(y[0] * y[0] + y[1] * y[1] + y[2] * y[2]);
      for (double& v : y) v /= ny;
      const double rot = circle ? 0.0 : r[14];
      double X[3], Y[3];
      for (int k = 0; k < 3; ++k) {
        X[k] = std::cos(rot) * x[k] + std::sin(rot) * y[k];
        Y[k] = -std::sin(rot) * x[k] + std::cos(rot) * y[k];
      }
      const double a = r[12], b = circle ? r[12] : r[13];
      // An ellipse has two more values than a circle, its second radius and its rotation, which
      // moves its limits from 13 and 14 to 15 and 16.
      const double u0 = r[circle ? 13 : 15] * KRODegreeToRadian, u1 = r[circle ? 14 : 16] * KRODegreeToRadian;
      AddArc(box, &r[9], X, Y, a, b, std::min(u0, u1), std::max(u0, u1));
      return KROLegacyOk;
    }
    case KROLegacyPolynomialCurve:
    case KROLegacyParabola:
    case KROLegacyHyperbola: {
      const size_t arcs = static_cast<size_t>(r[0]);
      const int d = static_cast<int>(r[1]);
      std::vector<double> b[3];
      for (size_t a = 0; a < arcs; ++a) {
        // Each arc holds (d + 1) * 3 values with x, y and z interleaved, so c + k with stride 3
        // reads one coordinate. Each arc has its own local parameter on [0, 1], the interval
        // ToBernstein works on.
        const double* c = &r[2 + a * static_cast<size_t>(d + 1) * 3];
        for (int k = 0; k < 3; ++k) ToBernstein(c + k, 3, d, b[k]);
        for (size_t i = 0; i <= static_cast<size_t>(d); ++i) {
          const double p[3] = {b[0][i], b[1][i], b[2][i]};
          box.Add(p);
        }
      }
      return KROLegacyOk;
    }
    case KROLegacyNurbsCurve: {
      kro_legacy::NurbsCurveData d;
      if (int32_t err = kro_legacy::ReadNurbsCurve(r, 3, d)) return err;
      // All poles are taken, even if the curve's start and end cut off part of it, so a trimmed
      // curve can get a larger box than it fills.
      AddPoints(box, r, 6, static_cast<size_t>(d.poleCount));
      return KROLegacyOk;
    }
    default:
      return KROLegacyErrWrongType;
  }
}

// The support's part over the parameter box [s0, s1] x [t0, t1].
int32_t AddSurface(Box& box, const Element& e, const double s[2], const double t[2]) {
  // Only the cylinder and cone use s and t. Polynomial and NURBS surfaces, spheres and tori are
  // bounded whole, which still covers the part asked for.
  const std::vector<double>& r = e.record;
  switch (e.userType) {
    case KROLegacyPlane:
      return KROLegacyOk;  // inside the box of its edges
    case KROLegacyNurbsSurface: {
      kro_legacy::NurbsSurfaceData d;
      if (int32_t err = kro_legacy::ReadNurbsSurface(r, d)) return err;
      AddPoints(box, r, 11, static_cast<size_t>(d.count[0]) * static_cast<size_t>(d.count[1]));
      return KROLegacyOk;
    }
    case KROLegacySurface:
      break;
    default:
      return KROLegacyErrWrongType;
  }
  switch (kro_legacy::SurfaceKind(e)) {
    case KROLegacyPolynomialSurface: {
      const size_t patches = static_cast<size_t>(r[0]) * static_cast<size_t>(r[1]);
      const int du = static_cast<int>(r[2]), dv = static_cast<int>(r[3]);
      const size_t terms = static_cast<size_t>((du + 1) * (dv + 1));
      for (size_t p = 0; p < patches; ++p) {
        const double* c = &r[4 + p * terms * 3];
        for (int k = 0; k < 3; ++k) {
          // Rows of constant j to Bernstein in u, then columns in v.
          std::vector<double> mixed(terms), row, col;
          // The conversion is separable: the u pass leaves coefficients in mixed that are
          // Bernstein in u and still powers in v. Index i runs fastest, so the v pass starts at i
          // and strides by du + 1.
          for (int j = 0; j <= dv; ++j) {
            ToBernstein(c + (static_cast<size_t>(j) * static_cast<size_t>(du + 1)) * 3 + static_cast<size_t>(k), 3,
                        du, row);
            for (int i = 0; i <= du; ++i)
              mixed[static_cast<size_t>(j * (du + 1) + i)] = row[static_cast<size_t>(i)];
          }
          for (int i = 0; i <= du; ++i) {
            ToBernstein(&mixed[static_cast<size_t>(i)], static_cast<size_t>(du + 1), dv, col);
            for (double v : col) {
              box.lo[k] = std::min(box.lo[k], v);
              box.hi[k] = std::max(box.hi[k], v);
            }
          }
        }
      }
      return KROLegacyOk;
    }
    case KROLegacyCylinder:
    case KROLegacyCone: {
      // Straight along t: the arcs at the parameter box's two ends bound it.
      const double* o = &r[1];
      double axis[3], z[3], x[3], y[3];
      // The axis keeps its length, so t = 0 is the first axis point and t = 1 the second; only z
      // is normalised, for building x and y.
      for (int k = 0; k < 3; ++k) axis[k] = r[4 + k] - o[k];
      const double na = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
      for (int k = 0; k < 3; ++k) z[k] = axis[k] / na;
      const double dot = r[9] * z[0] + r[10] * z[1] + r[11] * z[2];
      for (int k = 0; k < 3; ++k) x[k] = r[9 + k] - dot * z[k];
      const double nx = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
      for (double& v : x) v /= nx;
      y[0] = z[1] * x[2] - z[2] * x[1];
      y[1] = z[2] * x[0] - z[0] * x[2];
      y[2] = z[0] * x[1] - z[1] * x[0];
      const double a0 = e.Extras().limits[0], da = e.Extras().limits[1] - e.Extras().limits[0];
      // The radius runs linearly along t: with r[7] = 2 and r[8] = 6, dr is 4 and t = 0.5 gives a
      // radius of 4. A cylinder ignores r[8].
      const double dr = kro_legacy::SurfaceKind(e) == KROLegacyCone ? r[8] - r[7] : 0.0;
      for (double tt : {t[0], t[1]}) {
        double centre[3];
        for (int k = 0; k < 3; ++k) centre[k] = o[k] + tt * axis[k];
        const double rho = std::fabs(r[7] + tt * dr);
        const double u0 = a0 + s[0] * da, u1 = a0 + s[1] * da;
        AddArc(box, centre, x, y, rho, rho, std::min(u0, u1), std::max(u0, u1));
      }
      return KROLegacyOk;
    }
    case KROLegacySphere:
      box.Add(&r[1], r[4]);
      return KROLegacyOk;
    case KROLegacyTorus:
      // The sum of the two radii is the torus's farthest reach from its centre. It is applied on
      // every axis whatever the torus's orientation, so the box is loose along the torus's own
      // axis.
      box.Add(&r[1], r[4] + r[5]);
      return KROLegacyOk;
    default:
      return KROLegacyErrWrongType;  // no bound of its own: refused
  }
}

// Declared ahead because AddFace and AddElement call each other, passing on the same seen set.
int32_t AddElement(ModelStore& store, Box& box, int32_t number, std::set<int32_t>& seen, int depth);

// A face: the curves of its edges and its surface over the box of its
// pcurves' poles (which holds the pcurves).
int32_t AddFace(ModelStore& store, Box& box, const Element& face, std::set<int32_t>& seen, int depth) {
  double s[2] = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  double t[2] = {s[0], s[1]};
  for (int32_t l : face.links) {
    const Element* loop = store.Find(l);
    if (!loop) return KROLegacyErrLink;
    for (int32_t u : loop->links) {
      const Element* use = store.Find(u);
      if (!use) return KROLegacyErrLink;
      kro_legacy::NurbsCurveData d;
      // The use's own record is its pcurve, a curve in two dimensions whose poles alternate s and
      // t.
      if (int32_t err = kro_legacy::ReadNurbsCurve(use->record, 2, d)) return err;
      for (int32_t i = 0; i < d.poleCount; ++i) {
        s[0] = std::min(s[0], d.poles[2 * i]);
        s[1] = std::max(s[1], d.poles[2 * i]);
        t[0] = std::min(t[0], d.poles[2 * i + 1]);
        t[1] = std::max(t[1], d.poles[2 * i + 1]);
      }
      if (int32_t err = AddElement(store, box, u, seen, depth + 1)) return err;
    }
  }
  // The edges alone are not enough, as a curved face can bulge past them: a hemisphere's single
  // circular edge has a flat box.
  const Element* support = store.Find(face.support);
  if (!support) return KROLegacyErrLink;
  return AddSurface(box, *support, s, t);
}

// The curve of a face use: its edge's curve along its record.
int32_t AddUse(ModelStore& store, Box& box, int32_t number) {
  // The ring normally closes on the starting use; the element count bounds the walk if it does
  // not.
  const size_t bound = store.elements.size();
  int32_t at = number;
  for (size_t steps = 0; steps < bound; ++steps) {
    const Element* x = store.Find(at);
    const auto it = x->chains.find(KROLegacyChainEdge);
    if (it == x->chains.end() || (at = it->second.next) == number) break;
    const Element* y = store.Find(at);
    // The edge's record is recognised by its type range among the ring's members. Only the first
    // member of the record's own chain is tried as the curve.
    if (y && y->type >= KROLegacyEdgeRecord && y->type <= KROLegacyEdgeRecordLast) {
      const auto c = y->chains.find(KROLegacyChainMembers);
      const Element* curve = c == y->chains.end() ? nullptr : store.Find(c->second.next);
      if (!curve) break;
      return AddCurve(box, *curve);
    }
  }
  return KROLegacyErrNoElement;  // an edge without a curve
}

int32_t AddElement(ModelStore& store, Box& box, int32_t number, std::set<int32_t>& seen, int depth) {
  // An element reached again adds nothing and counts as success, which also stops cycles in the
  // links.
  if (!seen.insert(number).second) return KROLegacyOk;
  const Element* e = store.Find(number);
  if (!e) return KROLegacyErrLink;
  if (depth > 8) return KROLegacyErrArgument;  // topology is never this deep
  // Tested on type before the userType switch, so a use is resolved through its ring and not read
  // as a curve.
  if (e->type == KROLegacyEdgeUse) return AddUse(store, box, number);
  switch (e->userType) {
    case KROLegacyFace:
      return AddFace(store, box, *e, seen, depth);
    case KROLegacyVolume:
    case KROLegacySkin:
    case KROLegacySolid:
    case KROLegacySolidRoot:
      if (e->type == KROLegacySolidRoot && e->subtype == KROLegacySolidSubtype) {
        // The lumps of its chain 122.
        int32_t at = number;
        for (size_t steps = 0; steps < store.elements.size(); ++steps) {
          const auto it = store.Find(at)->chains.find(KROLegacyChainMembers);
          // The left side is evaluated before at moves on, so both iterators come from the same
          // element's chains; element numbers start at 1, hence the - 1.
          if (it == store.elements[static_cast<size_t>(at) - 1].chains.end() || (at = it->second.next) == number)
            break;
          if (int32_t err = AddElement(store, box, at, seen, depth + 1)) return err;
        }
        return KROLegacyOk;
      }
      for (int32_t l : e->links)
        if (int32_t err = AddElement(store, box, l, seen, depth + 1)) return err;
      return KROLegacyOk;
    case KROLegacyComposite:
      for (int32_t l : e->links)
        if (int32_t err = AddElement(store, box, l, seen, depth + 1)) return err;
      return KROLegacyOk;
    default:
      // Whatever is not topology must be a curve or point here. A surface given on its own is
      // refused, as AddCurve has no case for it.
      return AddCurve(box, *e);
  }
}

}  // namespace

int32_t tpgbox(int32_t element, int32_t, double box[6], int32_t& error) {
  if (!box) return error = KROLegacyErrArgument;
  // Cleared first, so a failure after this point leaves zeros in the caller's box.
  std::fill(box, box + 6, 0.0);
  ModelStore* store = nullptr;
  if (!kro_legacy::FindElement(nullptr, element, error, &store)) return error;
  Box b;
  std::set<int32_t> seen;
  if (int32_t err = AddElement(*store, b, element, seen, 0)) return error = err;
  // Reached for example by a composite without links, which succeeds but adds no point.
  if (b.Empty()) return error = KROLegacyErrDegenerate;
  for (int k = 0; k < 3; ++k) {
    // The output alternates low and high per axis: lo (1,2,3) and hi (4,5,6) come out as 1, 4, 2,
    // 5, 3, 6.
    box[2 * k] = b.lo[k];
    box[2 * k + 1] = b.hi[k];
  }
  return error = KROLegacyOk;
}
