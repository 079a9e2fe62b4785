// Checks of element records: the same rules for the creation routines and
// for gimread, so that a model read back holds only what could be made.
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "KROLegacyStore.h"
#include "KROMathConstants.h"

namespace kro_legacy {
namespace {

// Decides whether an element's record, links and rings form a shape the store accepts, and returns
// an error code naming the first rule broken. ValidateElement is the entry: it tests for finite
// numbers, then links, ring neighbours and topology, and last the record against the layout of its
// user type. The NURBS readers both check a record and lay out pointers into it. Sizes and counts
// are tested before values are read by index, an order the helpers depend on.
bool Finite(const std::vector<double>& values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

double Norm(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

double Distance(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return Norm(d);
}

// Column c of a 3x3 matrix stored by rows at m.
void Column(const double* m, int c, double* out) {
  // Column 1, for example, is made of entries 1, 4 and 7.
  for (int r = 0; r < 3; ++r) out[r] = m[3 * r + c];
}

// Two directions usable as a plane's: non-zero and not parallel.
int32_t CheckPlaneDirections(const double* a, const double* b) {
  const double na = Norm(a), nb = Norm(b);
  if (na <= KROEpsg || nb <= KROEpsg) return KROLegacyErrDirection;
  const double cross[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  // The cross product's length is na * nb times the sine of the angle between them, so this tests
  // the sine alone and long or short vectors are treated alike. For (2,0,0) and (0,3,0) the length
  // is 6 = 2 * 3, a sine of 1.
  if (Norm(cross) <= KROEpsg * na * nb) return KROLegacyErrDirection;
  return KROLegacyOk;
}

// Takes the second and third columns as the plane's directions. Nine values are read, so the
// caller must have tested the record's size.
int32_t CheckMatrixPlane(const std::vector<double>& r) {
  double a[3], b[3];
  Column(r.data(), 1, a);
  Column(r.data(), 2, b);
  return CheckPlaneDirections(a, b);
}

// True for a whole number from low to high; NaN fails the comparisons. Run it before casting a
// record value to an integer, since casting a double that is out of range is undefined.
bool IsCount(double v, double low, double high) {
  return v >= low && v <= high && v == std::floor(v);
}

// Knots strictly increasing; multiplicities whole, 1..degree + 1, summing
// to poleCount + degree + 1.
int32_t CheckKnots(int32_t degree, int32_t poleCount, int32_t knotCount, const double* knots,
                   const double* multiplicities) {
  if (knotCount < 2) return KROLegacyErrRecordSize;
  double sum = 0;
  for (int32_t i = 0; i < knotCount; ++i) {
    // Written as a negated comparison so that equal knots, and NaN as well, are refused.
    if (i > 0 && !(knots[i] > knots[i - 1])) return KROLegacyErrKnots;
    if (!IsCount(multiplicities[i], 1, degree + 1)) return KROLegacyErrMultiplicity;
    sum += multiplicities[i];
  }
  // For degree 2 and 3 poles, two knots of multiplicity 3 give 6 = 3 + 2 + 1 and pass.
  if (sum != static_cast<double>(poleCount) + degree + 1) return KROLegacyErrMultiplicity;
  return KROLegacyOk;
}

// Limits inside the knots, increasing.
int32_t CheckRange(double start, double end, double first, double last) {
  // No tolerance is given: a limit may equal an end knot but not pass it by the least amount.
  if (!(start < end) || start < first || end > last) return KROLegacyErrArgument;
  return KROLegacyOk;
}

// Requires positive weights, if there are weights, and at least one pole farther than resolution
// from the first. Comparing with the first pole is enough to find a set that all coincides,
// without testing each pair.
int32_t CheckPoles(const double* poles, const double* weights, int32_t count, int dimension,
                   double resolution) {
  bool spread = false;
  for (int32_t i = 0; i < count; ++i) {
    if (weights && !(weights[i] > 0)) return KROLegacyErrArgument;
    double d = 0;
    for (int k = 0; k < dimension; ++k) d += std::pow(poles[dimension * i + k] - poles[k], 2);
    if (std::sqrt(d) > resolution) spread = true;
  }
  return spread ? KROLegacyOk : KROLegacyErrDegenerate;
}

int32_t CheckPolynomialCurve(const std::vector<double>& r, double resolution) {
  if (r.size() < 2 || !IsCount(r[0], 1, 1.0e6) || !IsCount(r[1], 1, 30)) return KROLegacyErrRecordSize;
  const size_t arcs = static_cast<size_t>(r[0]), order = static_cast<size_t>(r[1]) + 1;
  // The record holds the arc count, the degree and then three coordinates for each coefficient.
  // One arc of degree 1 has order 2 and needs 2 + 1 * 2 * 3 = 8 values.
  if (r.size() != 2 + arcs * order * 3) return KROLegacyErrRecordSize;
  // The curve moves when some arc has a non-constant coefficient.
  for (size_t a = 0; a < arcs; ++a)
    for (size_t c = 1; c < order; ++c)
      if (Norm(&r[2 + (a * order + c) * 3]) > KROEpsg) return KROLegacyOk;
  return KROLegacyErrDegenerate;
}

int32_t CheckPolynomialSurface(const std::vector<double>& r) {
  if (r.size() < 4 || !IsCount(r[0], 1, 1.0e5) || !IsCount(r[1], 1, 1.0e5) || !IsCount(r[2], 1, 30) ||
      !IsCount(r[3], 1, 30))
    return KROLegacyErrRecordSize;
  // Worked in doubles, which hold the largest product allowed by the bounds above exactly,
  // whatever the width of size_t. One patch of degrees 1 and 1 needs 4 + 2 * 2 * 3 = 16 values.
  const double per = (r[2] + 1) * (r[3] + 1) * 3;
  if (static_cast<double>(r.size()) != 4 + r[0] * r[1] * per) return KROLegacyErrRecordSize;
  return KROLegacyOk;
}

// Net: counts along U and V (at least 2 each), then the points, U index
// inner; the points must not all coincide.
int32_t CheckNet(const std::vector<double>& r, double resolution) {
  if (r.size() < 2 || !IsCount(r[0], 2, 1.0e5) || !IsCount(r[1], 2, 1.0e5)) return KROLegacyErrRecordSize;
  const size_t count = static_cast<size_t>(r[0]) * static_cast<size_t>(r[1]);
  // A net of 2 by 2 points needs 2 + 3 * 4 = 14 values.
  if (r.size() != 2 + 3 * count) return KROLegacyErrRecordSize;
  return CheckPoles(&r[2], nullptr, static_cast<int32_t>(count), 3, resolution);
}

// A torus's axis is not zero and its angle-0 point Q lies off the axis by
// more than the resolution (Q on the axis gives no angle-0 direction).
int32_t CheckTorusDirections(const std::vector<double>& d, double resolution) {
  const double axis = Norm(&d[6]);
  if (axis <= KROEpsg) return KROLegacyErrDirection;
  const double q[3] = {d[9] - d[1], d[10] - d[2], d[11] - d[3]};
  const double off[3] = {q[1] * d[8] - q[2] * d[7], q[2] * d[6] - q[0] * d[8], q[0] * d[7] - q[1] * d[6]};
  // The cross product's length divided by the axis length is Q's distance from the axis. With axis
  // (0,0,2) and Q at (3,0,5) from the axis point, the product is (0,-6,0) and the distance 6 / 2 =
  // 3. The zero axis was refused above, so the division is defined.
  return Norm(off) / axis > resolution ? KROLegacyOk : KROLegacyErrDirection;
}

// The twelve values mean different things for each kind: a cylinder or cone has two axis points at
// 1 and 4 and radii from 7, a sphere or torus has its radii from 4. The limits come separately
// because they are kept in the element's extras. The second pair of limits must increase only for
// the sphere and torus.
int32_t CheckQuadric(int32_t kind, const std::vector<double>& d, const std::vector<double>& limits,
                     double resolution) {
  if (d.size() != 12 || limits.size() != 4) return KROLegacyErrRecordSize;
  if (!(limits[0] < limits[1])) return KROLegacyErrArgument;
  switch (kind) {
    case KROLegacyCylinder:
      if (!(d[7] > 0)) return KROLegacyErrRadius;
      if (Distance(&d[1], &d[4]) <= KROEpsg) return KROLegacyErrDirection;
      return Norm(&d[9]) > KROEpsg ? KROLegacyOk : KROLegacyErrDirection;
    case KROLegacyCone:
      // One end of a cone may have radius 0, but not both.
      if (d[7] < 0 || d[8] < 0 || !(d[7] > 0 || d[8] > 0)) return KROLegacyErrRadius;
      if (Distance(&d[1], &d[4]) <= KROEpsg) return KROLegacyErrDirection;
      return Norm(&d[9]) > KROEpsg ? KROLegacyOk : KROLegacyErrDirection;
    case KROLegacySphere:
      if (!(d[4] > 0)) return KROLegacyErrRadius;
      if (!(limits[2] < limits[3])) return KROLegacyErrArgument;
      return CheckPlaneDirections(&d[6], &d[9]);
    case KROLegacyTorus:
      if (!(d[4] > 0) || !(d[5] > 0)) return KROLegacyErrRadius;
      if (!(limits[2] < limits[3])) return KROLegacyErrArgument;
      return CheckTorusDirections(d, resolution);
    default:
      return KROLegacyErrWrongType;
  }
}

int32_t CheckLinks(const ModelStore& store, const Element& e) {
  // A link must name a live element other than e itself; 0 is refused here, whereas a support of 0
  // means there is none.
  for (int32_t l : e.links)
    if (store.Check(l) != KROLegacyOk || l == e.number) return KROLegacyErrLink;
  if (e.support && (store.Check(e.support) != KROLegacyOk || e.support == e.number)) return KROLegacyErrLink;
  return KROLegacyOk;
}

// Check has proved the number in range before it is used as an index. Gives null for an erased or
// unknown element.
const Element* Live(const ModelStore& store, int32_t number) {
  return store.Check(number) == KROLegacyOk ? &store.elements[static_cast<size_t>(number) - 1] : nullptr;
}

// Composites nest no deeper than this below a composite.
constexpr int32_t kMaxCompositeNesting = 64;

// The composites a composite reaches through its sub-curves: none may be
// itself (a cycle, which no creation makes but a damaged or forged file
// may hold), and none lie deeper than the nesting allows. Each composite is
// walked once.
int32_t CheckCompositeNesting(const ModelStore& store, const Element& e) {
  // An explicit stack is used instead of recursion, so the depth of the data does not use up the
  // call stack.
  std::vector<std::pair<int32_t, int32_t>> pending;  // composite, its depth
  std::set<int32_t> seen;
  for (int32_t l : e.links) pending.emplace_back(l, 1);
  while (!pending.empty()) {
    // Copied, not bound by reference, because pop_back destroys the entry.
    const auto [number, depth] = pending.back();
    pending.pop_back();
    const Element* sub = Live(store, number);
    // Sub-curves that are not composites end the walk here. The seen set also stops a cycle that
    // does not pass through e; such a cycle is refused when its own members are validated.
    if (!sub || sub->userType != KROLegacyComposite || !seen.insert(number).second) continue;
    if (number == e.number) return KROLegacyErrLink;
    // Direct sub-curves have depth 1, so a composite at depth 64 passes and one at 65 is refused.
    if (depth > kMaxCompositeNesting) return KROLegacyErrArgument;
    for (int32_t l : sub->links) pending.emplace_back(l, depth + 1);
  }
  return KROLegacyOk;
}

// Senses (+1 or -1) from offset on, one per link.
bool SensesMatch(const std::vector<double>& r, size_t offset, size_t count) {
  // The senses must end the record: with offset 3 and 7 links it has exactly 10 values.
  if (r.size() != offset + count) return false;
  for (size_t i = offset; i < r.size(); ++i)
    if (r[i] != 1 && r[i] != -1) return false;
  return true;
}

// Every link of e is a live element of user type type (and, for type 254,
// a lump).
bool LinksOfType(const ModelStore& store, const Element& e, int32_t type) {
  // Refused explicitly, as the loop below would accept an element with no links.
  if (e.links.empty()) return false;
  for (int32_t l : e.links) {
    const Element* x = Live(store, l);
    if (!x || x->userType != type) return false;
    if (type == KROLegacySolidRoot && (x->type != KROLegacySolidRoot || x->subtype != KROLegacyLumpSubtype))
      return false;
  }
  return true;
}

bool IsEdgeRecord(int32_t type) { return type >= KROLegacyEdgeRecord && type <= KROLegacyEdgeRecordLast; }

// A set of isolated points (253/0) or a wireframe (253/51): a member of a
// solid beside its lumps.
bool IsFrame(const Element& e) {
  return e.type == KROLegacySolidPart && (e.subtype == 0 || e.subtype == 51);
}

// An edge a wireframe may link: a 3D curve or an older edge.
bool IsWireEdge(const Element& x) {
  switch (x.userType) {
    case KROLegacyLine:
    case KROLegacyPolynomialCurve:
    case KROLegacyCircle:
    case KROLegacyEllipse:
    case KROLegacyParabola:
    case KROLegacyHyperbola:
    case KROLegacyComposite:
    case KROLegacyNurbsCurve:
      return true;
    default:
      // An older edge is known by its record type, not by its user type.
      return x.type == KROLegacyEdgeUse;
  }
}

// The neighbours of e in its rings are of the kinds the ring holds: ring
// 124 only the records and face uses of one edge; in ring 122 a solid
// 254/1 is followed by lumps, a lump by lumps or its solid, an edge record
// by its curve.
int32_t CheckChainKinds(const ModelStore& store, const Element& e) {
  for (const auto& c : e.chains) {
    // Only the follower is looked at; a ring is covered as a whole when each of its elements is
    // validated.
    const Element* next = Live(store, c.second.next);
    if (!next) return KROLegacyErrLink;
    if (c.first == KROLegacyChainEdge) {
      // Tests e's own type, not the follower's, which is tested when that element is validated in
      // turn. Rings other than the two handled here need only a live follower.
      if (!(IsEdgeRecord(e.type) || e.type == KROLegacyEdgeUse)) return KROLegacyErrLink;
    } else if (c.first == KROLegacyChainMembers) {
      if (e.type == KROLegacyEdgeUse) return KROLegacyErrLink;
      if (e.type == KROLegacySolidRoot || IsFrame(e)) {
        if (next->type != KROLegacySolidRoot && !IsFrame(*next)) return KROLegacyErrLink;
        // From the solid itself the next root element must be a lump. From a lump the solid is
        // allowed as well, since the ring closes on it.
        if (e.subtype == KROLegacySolidSubtype && e.type == KROLegacySolidRoot && next->type == KROLegacySolidRoot &&
            next->subtype != KROLegacyLumpSubtype)
          return KROLegacyErrLink;
      }
      if (IsEdgeRecord(e.type) && next->type > KROLegacyLastGeometryType) return KROLegacyErrLink;
    }
  }
  return KROLegacyOk;
}

// Records and links of the topological elements.
int32_t CheckTopology(const ModelStore& store, const Element& e) {
  const std::vector<double>& r = e.record;
  switch (e.userType) {
    case KROLegacyLoop:
      return LinksOfType(store, e, KROLegacyEdge) && SensesMatch(r, 0, e.links.size()) ? KROLegacyOk
                                                                                          : KROLegacyErrLink;
    case KROLegacyFace: {
      const Element* support = Live(store, e.support);
      // The support is held apart from the links, which list only the face's loops.
      if (!support || !(support->userType == KROLegacyPlane || support->userType == KROLegacySurface ||
                        support->userType == KROLegacyNurbsSurface))
        return KROLegacyErrLink;
      return LinksOfType(store, e, KROLegacyLoop) && r.empty() ? KROLegacyOk : KROLegacyErrLink;
    }
    case KROLegacySkin:
      return LinksOfType(store, e, KROLegacyFace) && SensesMatch(r, 0, e.links.size()) ? KROLegacyOk
                                                                                          : KROLegacyErrLink;
    case KROLegacyVolume: {
      // The record holds the shell count, the number of faces in each shell and one sense per
      // face. Two shells of 6 and 1 faces give 2, 6, 1 and seven senses, 10 values for 7 links.
      if (r.empty() || !IsCount(r[0], 1, static_cast<double>(e.links.size()))) return KROLegacyErrRecordSize;
      const size_t shells = static_cast<size_t>(r[0]);
      // Keeps the loop below from reading face counts beyond the end of the record.
      if (r.size() < 1 + shells) return KROLegacyErrRecordSize;
      double total = 0;
      for (size_t i = 1; i <= shells; ++i) {
        if (!IsCount(r[i], 1, static_cast<double>(e.links.size()))) return KROLegacyErrRecordSize;
        total += r[i];
      }
      // The links are one flat list divided among the shells in order, so the counts must use up
      // all of them.
      if (total != static_cast<double>(e.links.size())) return KROLegacyErrRecordSize;
      return LinksOfType(store, e, KROLegacyFace) && SensesMatch(r, 1 + shells, e.links.size()) ? KROLegacyOk
                                                                                                 : KROLegacyErrLink;
    }
    case KROLegacySolidRoot:  // a lump
      if (e.type != KROLegacySolidRoot || e.subtype != KROLegacyLumpSubtype) return KROLegacyErrWrongType;
      return LinksOfType(store, e, KROLegacyFace) && SensesMatch(r, 0, e.links.size()) ? KROLegacyOk
                                                                                          : KROLegacyErrLink;
    case KROLegacySolidPart:
      if (e.subtype == 0)  // isolated points
        return LinksOfType(store, e, KROLegacyPoint) && r.empty() ? KROLegacyOk : KROLegacyErrLink;
      if (e.subtype == 51) {  // wireframe: wire count, edges per wire, senses; links the edges
        if (r.empty() || !IsCount(r[0], 1, static_cast<double>(e.links.size()))) return KROLegacyErrRecordSize;
        const size_t wires = static_cast<size_t>(r[0]);
        if (r.size() < 1 + wires) return KROLegacyErrRecordSize;
        double total = 0;
        for (size_t i = 1; i <= wires; ++i) {
          if (!IsCount(r[i], 1, static_cast<double>(e.links.size()))) return KROLegacyErrRecordSize;
          total += r[i];
        }
        // As with shells, the edges per wire must add up to the links. Wires of 3 and 1 edges give
        // 2, 3, 1 and four senses.
        if (total != static_cast<double>(e.links.size()) || !SensesMatch(r, 1 + wires, e.links.size()))
          return KROLegacyErrRecordSize;
        for (int32_t l : e.links) {
          const Element* x = Live(store, l);
          if (!x || !IsWireEdge(*x)) return KROLegacyErrLink;
        }
      }
      return KROLegacyOk;
    case KROLegacySolid:
      // A solid comes in two forms. The root form has no links or record, and its lumps and frames
      // follow it in the members ring; the other form links its lumps directly.
      if (e.type == KROLegacySolidRoot)
        return e.subtype == KROLegacySolidSubtype && e.links.empty() && r.empty() ? KROLegacyOk : KROLegacyErrLink;
      return LinksOfType(store, e, KROLegacySolidRoot) && r.empty() ? KROLegacyOk : KROLegacyErrLink;
    default:
      return KROLegacyOk;
  }
}

}  // namespace

// Gives -1 when the class block is missing, does not hold exactly one value, or holds something
// other than a whole number from 0 to 11.
int32_t SurfaceKind(const Element& element) {
  auto it = element.Extras().blocks.find(KROLegacyBlockSurfaceClass);
  if (it == element.Extras().blocks.end() || it->second.size() != 1) return -1;
  const double k = it->second[0];
  return IsCount(k, 0, 11) ? static_cast<int32_t>(k) : -1;
}

// The pointers set in data lead into r, so they are good only while r lives and is not resized. On
// an error data may be partly filled and must not be used.
int32_t ReadNurbsCurve(const std::vector<double>& r, int dimension, NurbsCurveData& data) {
  data = NurbsCurveData();
  if (r.size() < 6 || !IsCount(r[0], 1, 25) || !IsCount(r[1], 2, 1.0e6) || !IsCount(r[2], 2, 1.0e6) ||
      !IsCount(r[3], 0, 1))
    return KROLegacyErrRecordSize;
  data.degree = static_cast<int32_t>(r[0]);
  data.poleCount = static_cast<int32_t>(r[1]);
  data.knotCount = static_cast<int32_t>(r[2]);
  data.rational = r[3] != 0;
  data.start = r[4];
  data.end = r[5];
  const size_t n = static_cast<size_t>(data.poleCount), k = static_cast<size_t>(data.knotCount);
  // Six header values, then poles, weights, knots and multiplicities. Degree 3 with 4 poles in 3D
  // and 2 knots takes 6 + 4 * 4 + 2 * 2 = 26 values. The pointers below are set only once this
  // size is proved.
  if (r.size() != 6 + n * (dimension + 1) + 2 * k) return KROLegacyErrRecordSize;
  if (data.poleCount < data.degree + 1) return KROLegacyErrMultiplicity;
  data.poles = &r[6];
  data.weights = data.poles + n * dimension;
  data.knots = data.weights + n;
  data.multiplicities = data.knots + k;
  // These tests count on KROLegacyOk being zero.
  if (int32_t e = CheckKnots(data.degree, data.poleCount, data.knotCount, data.knots, data.multiplicities))
    return e;
  if (int32_t e = CheckRange(data.start, data.end, data.knots[0], data.knots[k - 1])) return e;
  // With a resolution of 0, poles that differ at all are enough. Weights must be positive even
  // when the rational flag is 0, as the record holds them either way.
  return CheckPoles(data.poles, data.weights, data.poleCount, dimension, 0);
}

int32_t ReadNurbsSurface(const std::vector<double>& r, NurbsSurfaceData& data) {
  data = NurbsSurfaceData();
  if (r.size() < 11) return KROLegacyErrRecordSize;
  // The header lists each property for both directions before the next one: degrees at 0 and 1,
  // pole counts at 2 and 3, knot counts at 4 and 5.
  for (int i = 0; i < 2; ++i) {
    if (!IsCount(r[i], 1, 25) || !IsCount(r[2 + i], 2, 1.0e5) || !IsCount(r[4 + i], 2, 1.0e5))
      return KROLegacyErrRecordSize;
    data.degree[i] = static_cast<int32_t>(r[i]);
    data.count[i] = static_cast<int32_t>(r[2 + i]);
    data.knotCount[i] = static_cast<int32_t>(r[4 + i]);
  }
  if (!IsCount(r[6], 0, 1)) return KROLegacyErrRecordSize;
  data.rational = r[6] != 0;
  for (int i = 0; i < 4; ++i) data.limits[i] = r[7 + i];
  const size_t poles = static_cast<size_t>(data.count[0]) * static_cast<size_t>(data.count[1]);
  const size_t knots = static_cast<size_t>(data.knotCount[0] + data.knotCount[1]);
  // A surface with 2 by 2 poles and 2 knots each way takes 11 + 4 * 4 + 2 * 4 = 35 values.
  if (r.size() != 11 + poles * 4 + 2 * knots) return KROLegacyErrRecordSize;
  data.poles = &r[11];
  data.weights = data.poles + poles * 3;
  // Weights follow all the poles; then come the knots and multiplicities of the first direction,
  // followed by those of the second.
  data.knots[0] = data.weights + poles;
  data.multiplicities[0] = data.knots[0] + data.knotCount[0];
  data.knots[1] = data.multiplicities[0] + data.knotCount[0];
  data.multiplicities[1] = data.knots[1] + data.knotCount[1];
  for (int i = 0; i < 2; ++i) {
    if (data.count[i] < data.degree[i] + 1) return KROLegacyErrMultiplicity;
    if (int32_t e = CheckKnots(data.degree[i], data.count[i], data.knotCount[i], data.knots[i],
                               data.multiplicities[i]))
      return e;
    if (int32_t e = CheckRange(data.limits[2 * i], data.limits[2 * i + 1], data.knots[i][0],
                               data.knots[i][data.knotCount[i] - 1]))
      return e;
  }
  for (size_t i = 0; i < poles; ++i)
    if (!(data.weights[i] > 0)) return KROLegacyErrArgument;
  return KROLegacyOk;
}

int32_t ValidateElement(const ModelStore& store, const Element& e, double resolution) {
  // Must come first, since a NaN can slip through later tests: a cone radius of NaN is not below
  // 0, and the other radius alone may satisfy the rest of that test.
  if (!Finite(e.record) || !Finite(e.Extras().limits)) return KROLegacyErrNotFinite;
  for (const auto& b : e.Extras().blocks)
    if (!Finite(b.second)) return KROLegacyErrNotFinite;
  for (const auto& d : e.Extras().descriptors)
    if (!Finite(d.second)) return KROLegacyErrNotFinite;
  if (int32_t err = CheckLinks(store, e)) return err;
  if (int32_t err = CheckChainKinds(store, e)) return err;
  if (int32_t err = CheckTopology(store, e)) return err;
  const std::vector<double>& r = e.record;
  switch (e.userType) {
    case KROLegacyPoint:
      return r.size() == 3 ? KROLegacyOk : KROLegacyErrRecordSize;
    case KROLegacyLine: {
      if (r.size() != 8) return KROLegacyErrRecordSize;
      const double n = Norm(&r[2]);
      if (n <= KROEpsg) return KROLegacyErrDirection;
      // The length is the parameter span times the direction's length: 0 to 5 along (0,0,2) gives
      // 10. The absolute value lets the parameters run either way.
      return std::fabs(r[1] - r[0]) * n > resolution ? KROLegacyOk : KROLegacyErrDegenerate;
    }
    case KROLegacyPlane:
      return r.size() == 9 ? CheckMatrixPlane(r) : KROLegacyErrRecordSize;
    case KROLegacyCircle:
      if (r.size() != 15) return KROLegacyErrRecordSize;
      if (!(r[12] > 0)) return KROLegacyErrRadius;
      // Radius times angle in radians is the arc length; radius 10 from 0 to 90 degrees gives
      // about 15.7. No absolute value is taken, so the end angle must exceed the start.
      if (r[12] * (r[14] - r[13]) * KRODegreeToRadian <= resolution) return KROLegacyErrDegenerate;
      return CheckMatrixPlane(r);
    case KROLegacyEllipse:
      if (r.size() != 17) return KROLegacyErrRecordSize;
      if (!(r[12] > 0) || !(r[13] > 0)) return KROLegacyErrRadius;
      // The smaller radius puts the test on the strict side: radii 10 and 2 over 90 degrees are
      // judged by about 3.14.
      if (std::fmin(r[12], r[13]) * (r[16] - r[15]) * KRODegreeToRadian <= resolution)
        return KROLegacyErrDegenerate;
      return CheckMatrixPlane(r);
    // These three share one record layout of polynomial arcs.
    case KROLegacyPolynomialCurve:
    case KROLegacyParabola:
    case KROLegacyHyperbola:
      return CheckPolynomialCurve(r, resolution);
    case KROLegacySurface:
      switch (int32_t kind = SurfaceKind(e)) {
        case KROLegacyPolynomialSurface:
          return CheckPolynomialSurface(r);
        case KROLegacySphere:
        case KROLegacyCylinder:
        case KROLegacyCone:
        case KROLegacyTorus:
          return CheckQuadric(kind, r, e.Extras().limits, resolution);
        case KROLegacyRevolution:
          if (r.size() != 11 || e.links.size() != 1) return KROLegacyErrRecordSize;
          return Norm(&r[4]) > KROEpsg ? KROLegacyOk : KROLegacyErrDirection;
        case KROLegacyTabulatedCylinder: {
          if (e.links.size() != 3) return KROLegacyErrRecordSize;
          const Element* a = Live(store, e.links[1]);
          const Element* b = Live(store, e.links[2]);
          // The points' record sizes are tested here because Distance reads three values from
          // each, and validating this element does not validate the points.
          if (!a || !b || a->userType != KROLegacyPoint || b->userType != KROLegacyPoint ||
              a->record.size() != 3 || b->record.size() != 3)
            return KROLegacyErrLink;
          return Distance(a->record.data(), b->record.data()) > resolution ? KROLegacyOk : KROLegacyErrDegenerate;
        }
        default:
          return KROLegacyErrWrongType;
      }
    case KROLegacyNet:
      return CheckNet(r, resolution);
    case KROLegacyCloud:
      // One leading value and then whole points, at least one: 4, 7 or 10 values pass, 5 does not.
      return r.size() >= 4 && (r.size() - 1) % 3 == 0 ? KROLegacyOk : KROLegacyErrRecordSize;
    case KROLegacyComposite:
      if (e.links.empty() || r.size() != e.links.size()) return KROLegacyErrRecordSize;
      // A composite marks its senses with 0 or 1, unlike loops and skins, which use +1 and -1.
      for (double s : r)
        if (s != 0 && s != 1) return KROLegacyErrArgument;
      return CheckCompositeNesting(store, e);
    case KROLegacyNurbsCurve: {
      NurbsCurveData data;
      return ReadNurbsCurve(r, 3, data);
    }
    case KROLegacyNurbsSurface: {
      NurbsSurfaceData data;
      return ReadNurbsSurface(r, data);
    }
    case KROLegacyEdge: {
      if (e.type != KROLegacyEdgeUse) return KROLegacyOk;  // a record of another shape
      // CheckLinks passes a support of 0, so an edge use without one has to be refused here.
      if (!e.support) return KROLegacyErrLink;
      NurbsCurveData data;
      // The edge use holds a curve with two coordinates per pole, hence the dimension of 2.
      return ReadNurbsCurve(r, 2, data);
    }
    default:
      return KROLegacyOk;
  }
}

}  // namespace kro_legacy
