// Moving older elements in place: an element and everything it is made of,
// each once, by a similarity (a rotation times a uniform scale, then a
// translation). Every new record is made and checked before any is kept.
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "KROLegacyGeom.h"
#include "KROLegacyStore.h"
#include "KROMathConstants.h"

using kro_legacy::Element;
using kro_legacy::ModelStore;

namespace {

struct Similarity {
  double m[9];  // by rows
  double t[3];
  double scale;

  void Point(std::vector<double>& r, size_t at) const { Apply(r, at, 1, true); }
  void Vector(std::vector<double>& r, size_t at) const { Apply(r, at, 1, false); }
  // A direction of a matrix stored by rows: column c of the 3x3 block at.
  void Column(std::vector<double>& r, size_t at, size_t c) const { Apply(r, at + c, 3, false, 1 / scale); }

 private:
  void Apply(std::vector<double>& r, size_t at, size_t stride, bool point, double factor = 1) const {
    const double x = r[at], y = r[at + stride], z = r[at + 2 * stride];
    for (size_t k = 0; k < 3; ++k)
      r[at + k * stride] = factor * (m[3 * k] * x + m[3 * k + 1] * y + m[3 * k + 2] * z) + (point ? t[k] : 0.0);
  }
};

// A rotation times a uniform scale above zero (no mirror), else false.
bool ReadSimilarity(const double v[12], Similarity& s) {
  for (int i = 0; i < 12; ++i)
    if (!std::isfinite(v[i])) return false;
  std::copy(v, v + 9, s.m);
  std::copy(v + 9, v + 12, s.t);
  const double* m = s.m;
  const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                     m[2] * (m[3] * m[7] - m[4] * m[6]);
  if (!(det > 0)) return false;
  s.scale = std::cbrt(det);
  const double s2 = s.scale * s.scale;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const double dot = m[i] * m[j] + m[3 + i] * m[3 + j] + m[6 + i] * m[6 + j];
      if (std::fabs(dot - (i == j ? s2 : 0.0)) > KROEpsg * s2) return false;
    }
  return true;
}

// The record of a geometric element moved, or an error word for a kind
// that cannot be moved.
int32_t Moved(const Element& e, const Similarity& s, std::vector<double>& r) {
  r = e.record;
  const size_t n = r.size();
  auto points = [&](size_t from) {
    if (from > n || (n - from) % 3) return false;
    for (size_t i = from; i < n; i += 3) s.Point(r, i);
    return true;
  };
  switch (e.userType) {
    case KROLegacyPoint:
      return n == 3 && points(0) ? KROLegacyOk : KROLegacyErrRecordSize;
    case KROLegacyLine:
      if (n != 8) return KROLegacyErrRecordSize;
      r[0] *= s.scale;
      r[1] *= s.scale;
      s.Vector(r, 2);
      for (size_t k = 2; k < 5; ++k) r[k] /= s.scale;
      s.Point(r, 5);
      return KROLegacyOk;
    case KROLegacyPlane:
      if (n != 9) return KROLegacyErrRecordSize;
      s.Column(r, 0, 1);
      s.Column(r, 0, 2);
      for (size_t k = 1; k < 9; k += 3)
        for (size_t c = 1; c < 3; ++c) r[k + c - 1] *= s.scale;
      {
        // The origin (column 0) as a point.
        std::vector<double> o = {r[0], r[3], r[6]};
        s.Point(o, 0);
        r[0] = o[0], r[3] = o[1], r[6] = o[2];
      }
      return KROLegacyOk;
    case KROLegacyCircle:
    case KROLegacyEllipse: {
      const bool circle = e.userType == KROLegacyCircle;
      if (n != (circle ? 15u : 17u)) return KROLegacyErrRecordSize;
      for (size_t c = 0; c < 3; ++c) s.Column(r, 0, c);
      s.Point(r, 9);
      r[12] *= s.scale;
      if (!circle) r[13] *= s.scale;
      return KROLegacyOk;
    }
    case KROLegacyPolynomialCurve:
    case KROLegacyParabola:
    case KROLegacyHyperbola: {
      if (n < 2) return KROLegacyErrRecordSize;
      const size_t arcs = static_cast<size_t>(r[0]), terms = static_cast<size_t>(r[1]) + 1;
      if (n != 2 + arcs * terms * 3) return KROLegacyErrRecordSize;
      for (size_t a = 0; a < arcs; ++a)
        for (size_t c = 0; c < terms; ++c) {
          const size_t at = 2 + (a * terms + c) * 3;
          if (c == 0)
            s.Point(r, at);
          else
            s.Vector(r, at);
        }
      return KROLegacyOk;
    }
    case KROLegacySurface:
      switch (kro_legacy::SurfaceKind(e)) {
        case KROLegacyPolynomialSurface: {
          if (n < 4) return KROLegacyErrRecordSize;
          const size_t patches = static_cast<size_t>(r[0]) * static_cast<size_t>(r[1]);
          const size_t terms = (static_cast<size_t>(r[2]) + 1) * (static_cast<size_t>(r[3]) + 1);
          if (n != 4 + patches * terms * 3) return KROLegacyErrRecordSize;
          for (size_t p = 0; p < patches; ++p)
            for (size_t c = 0; c < terms; ++c) {
              const size_t at = 4 + (p * terms + c) * 3;
              if (c == 0)
                s.Point(r, at);
              else
                s.Vector(r, at);
            }
          return KROLegacyOk;
        }
        case KROLegacyCylinder:
        case KROLegacyCone:
          if (n != 12) return KROLegacyErrRecordSize;
          s.Point(r, 1);
          s.Point(r, 4);
          r[7] *= s.scale;
          r[8] *= s.scale;
          s.Vector(r, 9);
          return KROLegacyOk;
        case KROLegacySphere:
          if (n != 12) return KROLegacyErrRecordSize;
          s.Point(r, 1);
          r[4] *= s.scale;
          s.Vector(r, 6);
          s.Vector(r, 9);
          return KROLegacyOk;
        case KROLegacyTorus:
          if (n != 12) return KROLegacyErrRecordSize;
          s.Point(r, 1);
          r[4] *= s.scale;
          r[5] *= s.scale;
          s.Vector(r, 6);
          s.Point(r, 9);
          return KROLegacyOk;
        case KROLegacyTabulatedCylinder:
          return KROLegacyOk;  // moved through its directrix and points
        default:
          return KROLegacyErrWrongType;
      }
    case KROLegacyNurbsCurve: {
      kro_legacy::NurbsCurveData d;
      if (int32_t err = kro_legacy::ReadNurbsCurve(r, 3, d)) return err;
      for (int32_t i = 0; i < d.poleCount; ++i) s.Point(r, 6 + 3 * static_cast<size_t>(i));
      return KROLegacyOk;
    }
    case KROLegacyNurbsSurface: {
      kro_legacy::NurbsSurfaceData d;
      if (int32_t err = kro_legacy::ReadNurbsSurface(r, d)) return err;
      const size_t count = static_cast<size_t>(d.count[0]) * static_cast<size_t>(d.count[1]);
      for (size_t i = 0; i < count; ++i) s.Point(r, 11 + 3 * i);
      return KROLegacyOk;
    }
    case KROLegacyCloud:
      if (n < 1) return KROLegacyErrRecordSize;
      r[0] *= s.scale;
      return points(1) ? KROLegacyOk : KROLegacyErrRecordSize;
    case KROLegacyNet:
      return n >= 2 && points(2) ? KROLegacyOk : KROLegacyErrRecordSize;
    default:
      return KROLegacyOk;  // topology, composites and pcurves: moved through what they are made of
  }
}

// The element and everything it is made of: links, supports, the edge's
// record and curve of a face use (not the edge's other uses), the lumps of a solid, the curve of a
// record. Each once; the walk is bounded by the store.
std::vector<int32_t> Closure(ModelStore& store, int32_t element, bool lumpsOfSolids = true) {
  std::vector<int32_t> order, pending{element};
  std::set<int32_t> seen;
  auto ring = [&](int32_t number, int32_t chain, std::vector<int32_t>& out) {
    const size_t bound = store.elements.size();
    int32_t at = number;
    for (size_t steps = 0; steps < bound; ++steps) {
      const Element* x = store.Find(at);
      if (!x) return;
      const auto it = x->chains.find(chain);
      if (it == x->chains.end() || (at = it->second.next) == number) return;
      out.push_back(at);
    }
  };
  while (!pending.empty()) {
    const int32_t number = pending.back();
    pending.pop_back();
    Element* e = store.Find(number);
    if (!e || !seen.insert(number).second) continue;
    order.push_back(number);
    pending.insert(pending.end(), e->links.begin(), e->links.end());
    if (e->support) pending.push_back(e->support);
    if (e->type == KROLegacyEdgeUse) {
      // Its edge's record, not the edge's uses in other faces.
      std::vector<int32_t> members;
      ring(number, KROLegacyChainEdge, members);
      for (int32_t m : members) {
        const Element* x = store.Find(m);
        if (x && x->type >= KROLegacyEdgeRecord && x->type <= KROLegacyEdgeRecordLast) pending.push_back(m);
      }
    }
    if (e->type >= KROLegacyEdgeRecord && e->type <= KROLegacyEdgeRecordLast) ring(number, KROLegacyChainMembers, pending);
    if (lumpsOfSolids && e->type == KROLegacySolidRoot && e->subtype == KROLegacySolidSubtype)
      ring(number, KROLegacyChainMembers, pending);
  }
  return order;
}

// The members of element's ring of that code in ring order, element first
// (just element when it is in no such ring); bounded by the store.
std::vector<int32_t> RingOf(const ModelStore& store, int32_t element, int32_t chain) {
  std::vector<int32_t> members{element};
  int32_t at = element;
  for (size_t steps = 0; steps < store.elements.size(); ++steps) {
    const Element* x = at >= 1 && static_cast<size_t>(at) <= store.elements.size()
                           ? &store.elements[static_cast<size_t>(at) - 1]
                           : nullptr;
    if (!x || x->erased) break;
    const auto it = x->chains.find(chain);
    if (it == x->chains.end() || (at = it->second.next) == element) break;
    members.push_back(at);
  }
  return members;
}

}  // namespace

int32_t KROLegacyCopyElement(NOVRAModel* source, int32_t element, NOVRAModel* target, int32_t& copy,
                             int32_t& error) {
  copy = 0;
  int32_t err = KROLegacyOk;
  ModelStore* from = nullptr;
  const Element* top = kro_legacy::FindElement(source, element, err, &from);
  if (!top) return error = err;
  // Containers (workspaces, sets) are not elements to copy.
  if (top->userType == KROLegacyWorkspace || top->userType == KROLegacySet) return error = KROLegacyErrWrongType;
  ModelStore* into = kro_legacy::StoreOf(target);
  if (!into) return error = KROLegacyErrNoModel;
  // What is copied, and the number each copy takes.
  const std::vector<int32_t> order = Closure(*from, element, false);
  std::map<int32_t, int32_t> numbers;
  int32_t next = static_cast<int32_t>(into->elements.size());
  for (int32_t n : order) numbers[n] = ++next;
  auto renumber = [&](int32_t n) {
    const auto it = numbers.find(n);
    return it == numbers.end() ? 0 : it->second;
  };
  std::vector<Element> copies;
  copies.reserve(order.size());
  for (int32_t n : order) {
    const Element& e = from->elements[static_cast<size_t>(n) - 1];
    Element c;
    c.number = numbers[n];
    c.type = e.type;
    c.subtype = e.subtype;
    c.userType = e.userType;
    c.userSubtype = e.userSubtype;
    c.visual = e.visual;
    c.workspace = into->currentWorkspace;
    c.support = e.support ? renumber(e.support) : 0;
    c.record = e.record;
    const kro_legacy::ElementExtras& extras = e.Extras();
    if (!extras.limits.empty() || !extras.blocks.empty() || !extras.descriptors.empty() || !extras.data.empty()) {
      kro_legacy::ElementExtras& to = c.EditExtras();
      to.limits = extras.limits;
      to.blocks = extras.blocks;
      to.descriptors = extras.descriptors;
      to.data = extras.data;
    }
    for (int32_t l : e.links) c.links.push_back(renumber(l));
    copies.push_back(std::move(c));
  }
  // Each ring among the copies: the copied members of the source's ring, in
  // its order (a copied lump leaves its solid's ring behind).
  for (int32_t n : order) {
    const Element& e = from->elements[static_cast<size_t>(n) - 1];
    for (const auto& chain : e.chains) {
      std::vector<int32_t> members;
      for (int32_t m : RingOf(*from, n, chain.first))
        if (renumber(m)) members.push_back(renumber(m));
      Element& c = copies[static_cast<size_t>(numbers[n] - numbers[order.front()])];
      if (members.size() < 2) continue;
      c.chains[chain.first] = kro_legacy::ChainLink{members.back(), members[1]};
    }
  }
  // The copies hold in the target as its own elements do: checked against
  // its resolution (a curve short for the target's tolerance is refused),
  // else taken back, the target left as it was.
  const size_t held = into->elements.size();
  for (Element& c : copies) into->elements.push_back(std::move(c));
  for (size_t i = held; i < into->elements.size(); ++i)
    if (int32_t err = kro_legacy::ValidateElement(*into, into->elements[i], into->tolerances[0])) {
      into->elements.resize(held);
      return error = err;
    }
  copy = numbers[element];
  return error = KROLegacyOk;
}

int32_t ytelfx(int32_t element, const double transformation[12], int32_t, int32_t, int32_t& first, int32_t& second,
               int32_t& third, int32_t& error) {
  first = second = third = 0;
  ModelStore* store = nullptr;
  if (!kro_legacy::FindElement(nullptr, element, error, &store)) return error;
  Similarity s;
  if (!transformation || !ReadSimilarity(transformation, s)) return error = KROLegacyErrArgument;
  const std::vector<int32_t> elements = Closure(*store, element);
  std::map<int32_t, std::vector<double>> records;
  for (int32_t number : elements) {
    const Element& e = *store->Find(number);
    std::vector<double> r;
    if (int32_t err = Moved(e, s, r)) return error = err;
    if (r != e.record) records.emplace(number, std::move(r));
  }
  // Checked as made, against the resolution, before any is kept.
  for (auto& [number, record] : records) {
    Element candidate = *store->Find(number);
    candidate.record = record;
    if (int32_t err = kro_legacy::ValidateElement(*store, candidate, store->tolerances[0])) return error = err;
  }
  for (auto& [number, record] : records) store->Find(number)->record = std::move(record);
  return error = KROLegacyOk;
}
