// Reading the older topology: links, skins, volumes, the loops of a face,
// its loop turns and centre.
#include "KROLegacyTopology.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "KROError.h"
#include "KROKernelTolerances.h"
#include "KROLegacyForms.h"
#include "KROLegacyGeom.h"
#include "KROLegacyStore.h"
#include "store/KROLegacyWorkAreas.h"

using kro_legacy::Element;
using kro_legacy::ModelStore;

namespace {

// Stores the code in error and returns the same value, so a function that reports both ways cannot
// have the two disagree.
int32_t Answer(int32_t& error, int32_t value) { return error = value; }

// A null result comes with the reason in error, so callers return error as it stands. On success
// they still finish through Answer, which sets the final code.
const Element* OfUserType(NOVRAModel* model, int32_t number, int32_t type, int32_t& error) {
  const Element* e = kro_legacy::FindElement(model, number, error);
  if (!e) return nullptr;
  if (e->userType != type) {
    error = KROLegacyErrWrongType;
    return nullptr;
  }
  return e;
}

// Elements with a list of what they point to.
bool PointsToOthers(const Element& e) {
  switch (e.userType) {
    case KROLegacyVolume:
    case KROLegacySkin:
    case KROLegacyFace:
    case KROLegacyLoop:
    case KROLegacyComposite:
      return true;
    // The user type alone does not settle these two cases: a solid must also have the solid's
    // internal type, and a solid root must have the lump subtype.
    case KROLegacySolid:
      return e.type == KROLegacySolid;
    case KROLegacySolidRoot:
      return e.subtype == KROLegacyLumpSubtype;
    default:
      return false;
  }
}

// Gauss-Legendre rule of 5 points on [-1, 1].
const double kNodes[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831, 0.9061798459386640};
// The weights sum to 2, the length of [-1, 1], which is why Rule multiplies each by the half-width
// of its span.
const double kWeights[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                            0.2369268850561891};
// Halvings of a span before its integrals are taken as they stand.
constexpr int kMaxDepth = 24;

// Green's integrals of a pcurve over [a, b]: the signed area, and the
// moments that give the centroid (u^2 dv / 2, -v^2 du / 2).
using Moments = std::array<double, 3>;

// Maps the nodes onto [a, b]: for [2, 4], h is 1, mid is 3 and the first node falls near 2.094.
// The ends themselves are not sampled, so a derivative that jumps at a knot does no harm when
// spans are cut there. The moment integrand of a non-rational cubic has degree 8, within the
// degree 9 this rule integrates exactly.
Moments Rule(const KROFrFNurbsMultiForm& c, double a, double b) {
  Moments m{0, 0, 0};
  const double h = (b - a) / 2, mid = (a + b) / 2;
  for (int i = 0; i < 5; ++i) {
    double p[2], d[2];
    c.Evaluate(mid + h * kNodes[i], p, d);
    const double w = kWeights[i] * h;
    // Half of u dv - v du, positive when the curve turns counterclockwise about the origin of the
    // parameter plane.
    m[0] += w * (p[0] * d[1] - p[1] * d[0]) / 2;
    m[1] += w * p[0] * p[0] * d[1] / 2;
    m[2] -= w * p[1] * p[1] * d[0] / 2;
  }
  return m;
}

// Halvings of all the spans of one loop together: past them the halves
// are taken as they stand, so a loop of pathological pcurves costs at
// most this many rule pairs.
constexpr int kMaxLoopHalvings = 1 << 14;

// Halves the span until the rule on the halves agrees with the whole
// within tolerance (the depth, and the loop's halvings, bounded).
Moments Integrate(const KROFrFNurbsMultiForm& c, double a, double b, const Moments& whole, double tolerance,
                  int depth, int& budget) {
  const double mid = (a + b) / 2;
  const Moments left = Rule(c, a, mid), right = Rule(c, mid, b);
  // The budget is passed by reference and shared by both branches of the recursion and by later
  // spans of the loop. Calls still pending when it runs out each do this one halving and then
  // stop.
  --budget;
  bool agree = true;
  // A NaN fails this comparison, so it counts as disagreement, and only the depth and budget
  // limits end the recursion.
  for (int k = 0; k < 3; ++k) agree = agree && std::fabs(left[k] + right[k] - whole[k]) <= tolerance;
  if (agree || depth >= kMaxDepth || budget <= 0) return {left[0] + right[0], left[1] + right[1], left[2] + right[2]};
  // Each half gets half the tolerance, so the errors allowed in the two add up to no more than the
  // parent's. Its rule value is passed down as the new whole and is not computed twice.
  const Moments l = Integrate(c, a, mid, left, tolerance / 2, depth + 1, budget);
  const Moments r = Integrate(c, mid, b, right, tolerance / 2, depth + 1, budget);
  return {l[0] + r[0], l[1] + r[1], l[2] + r[2]};
}

// Green's integrals of a straight pcurve, in closed form: each span of a
// curve of degree 1 is the segment between its ends (a rational one only
// runs along it at another speed), and a span of no length is a jump the
// curve does not cross, as in the rule's integration.
Moments SegmentMoments(const kro_legacy::NurbsCurveData& d) {
  // The knots written out by multiplicity: knots 0, 1, 3 with multiplicities 2, 1, 2 become 0, 0,
  // 1, 3, 3. With three poles, j = 1 is the span (0, 1) on poles 0 and 1, and j = 2 is (1, 3) on
  // poles 1 and 2.
  std::vector<double> flat;
  for (int32_t k = 0; k < d.knotCount; ++k)
    flat.insert(flat.end(), static_cast<size_t>(d.multiplicities[k]), d.knots[k]);
  // Span j (flat[j], flat[j + 1]) blends poles j - 1 and j.
  auto at = [&](size_t j, double s, double p[2]) {
    const double a = flat[j], b = flat[j + 1];
    // The factors are not divided by the span length because it cancels in the quotient. With unit
    // weights on the span (0, 2), s = 0.5 gives 1.5 and 0.5, a point a quarter of the way along.
    const double w0 = d.weights[j - 1] * (b - s), w1 = d.weights[j] * (s - a);
    for (size_t c = 0; c < 2; ++c) p[c] = (w0 * d.poles[2 * (j - 1) + c] + w1 * d.poles[2 * j + c]) / (w0 + w1);
  };
  Moments m{0, 0, 0};
  for (size_t j = 1; j + 1 < flat.size() && j < static_cast<size_t>(d.poleCount); ++j) {
    // Clips the span to the limits of the curve, which may start or end inside it.
    const double a = std::max(flat[j], d.start), b = std::min(flat[j + 1], d.end);
    // Skips spans outside the limits and those of no length, for which the blend would divide zero
    // by zero.
    if (!(b > a)) continue;
    double p[2], q[2];
    at(j, a, p);
    at(j, b, q);
    const double du = q[0] - p[0], dv = q[1] - p[1];
    // Exact integrals along the segment from p to q. Around the unit square, counterclockwise from
    // the origin, the sums are 1, 0.5 and 0.5, which puts the centroid at (0.5, 0.5).
    m[0] += (p[0] * q[1] - p[1] * q[0]) / 2;
    m[1] += dv / 2 * (p[0] * p[0] + p[0] * du + du * du / 3);
    m[2] -= du / 2 * (p[1] * p[1] + p[1] * dv + dv * dv / 3);
  }
  return m;
}

// Green's integrals of one loop, each use along the loop's sense.
int32_t LoopMoments(const ModelStore& store, const Element& loop, Moments& sum) {
  // An empty loop keeps these zeros and returns success; callers find it through their test of the
  // area. After an error the sum may be partial and must not be used.
  sum = {0, 0, 0};
  int budget = kMaxLoopHalvings;
  for (size_t i = 0; i < loop.links.size(); ++i) {
    const Element* use = const_cast<ModelStore&>(store).Find(loop.links[i]);
    // Entry i of the loop's record is the sense of link i, so the two lists must have equal length
    // before record[i] is read.
    if (!use || use->type != KROLegacyEdgeUse || loop.record.size() != loop.links.size()) return KROLegacyErrLink;
    kro_legacy::NurbsCurveData d;
    if (int32_t e = kro_legacy::ReadNurbsCurve(use->record, 2, d)) return e;
    // A straight pcurve whose limits lie in its knots' domain: closed form.
    if (d.degree == 1 && d.multiplicities[0] == 2 && d.multiplicities[d.knotCount - 1] == 2) {
      const Moments m = SegmentMoments(d);
      // The sense multiplies the moments, so a use run backwards contributes with the opposite
      // sign.
      for (size_t j = 0; j < 3; ++j) sum[j] += loop.record[i] * m[j];
      continue;
    }
    try {
      const KROFrFNurbsMultiForm c = kro_legacy::CurveForm(d, 2);
      // The scale of the pcurve: its poles' box.
      double size = 0;
      for (int32_t p = 0; p < d.poleCount; ++p)
        size = std::max({size, std::fabs(d.poles[2 * p]), std::fabs(d.poles[2 * p + 1])});
      // First moments grow with the cube of the coordinates, so the tolerance does too: a largest
      // coordinate of 10 allows 1000 times the base value. It does not shrink below the base for
      // small pcurves.
      const double tolerance = kro_tol::kAccumulatedRounding * std::max(1.0, size * size * size);
      // Cuts at the knots strictly inside the limits, since the rule loses accuracy across a break
      // in the derivatives. Limits 0.5 and 3 with knots 0, 1, 2, 3 give 0.5, 1, 2, 3.
      std::vector<double> cuts{d.start};
      for (int32_t k = 0; k < d.knotCount; ++k)
        if (d.knots[k] > d.start && d.knots[k] < d.end) cuts.push_back(d.knots[k]);
      cuts.push_back(d.end);
      for (size_t k = 0; k + 1 < cuts.size(); ++k) {
        const Moments m = Integrate(c, cuts[k], cuts[k + 1], Rule(c, cuts[k], cuts[k + 1]), tolerance, 0, budget);
        for (int j = 0; j < 3; ++j) sum[static_cast<size_t>(j)] += loop.record[i] * m[static_cast<size_t>(j)];
      }
    } catch (const KROErrorThrow&) {
      return KROLegacyErrKnots;
    }
  }
  return KROLegacyOk;
}

// Also hands back the store holding the face, which callers need to look up its loops and support.
const Element* Face(int32_t face, ModelStore*& store, int32_t& error) {
  const Element* f = kro_legacy::FindElement(nullptr, face, error, &store);
  if (!f) return nullptr;
  if (f->userType != KROLegacyFace) {
    error = KROLegacyErrWrongType;
    return nullptr;
  }
  return f;
}

}  // namespace

int32_t lectp0(int32_t element, int32_t& count) {
  count = 0;
  int32_t error = 0;
  const Element* e = kro_legacy::FindElement(nullptr, element, error);
  if (!e) return error;
  if (!PointsToOthers(*e)) return KROLegacyErrWrongType;
  count = static_cast<int32_t>(e->links.size());
  return KROLegacyOk;
}

// Copies the first count links; count may be less than the total lectp0 reports, and a null array
// is accepted when it is zero.
int32_t lectp1(int32_t element, int32_t count, int32_t* elements) {
  int32_t error = 0;
  const Element* e = kro_legacy::FindElement(nullptr, element, error);
  if (!e) return error;
  if (!PointsToOthers(*e)) return KROLegacyErrWrongType;
  if (count < 0 || static_cast<size_t>(count) > e->links.size() || (count && !elements))
    return KROLegacyErrArgument;
  std::copy(e->links.begin(), e->links.begin() + count, elements);
  return KROLegacyOk;
}

int32_t skifac(int32_t skin, int32_t& count) {
  count = 0;
  int32_t error = 0;
  const Element* s = OfUserType(nullptr, skin, KROLegacySkin, error);
  if (!s) return error;
  count = static_cast<int32_t>(s->links.size());
  return KROLegacyOk;
}

// The index starts at 1, and the orientation is the record entry at the same position as the
// face's link. The argument other stays 0.
int32_t skirfa(int32_t skin, int32_t index, int32_t& face, int16_t& orientation, int32_t& other, int32_t& error) {
  face = other = 0;
  orientation = 0;
  const Element* s = OfUserType(nullptr, skin, KROLegacySkin, error);
  if (!s) return error;
  if (index < 1 || static_cast<size_t>(index) > s->links.size()) return Answer(error, KROLegacyErrArgument);
  face = s->links[static_cast<size_t>(index) - 1];
  orientation = static_cast<int16_t>(s->record[static_cast<size_t>(index) - 1]);
  return Answer(error, KROLegacyOk);
}

int32_t gsrvol(NOVRAModel* model, int32_t volume, int32_t& shells, int32_t& faceUses, int32_t& error) {
  shells = faceUses = 0;
  const Element* v = OfUserType(model, volume, KROLegacyVolume, error);
  if (!v) return error;
  shells = static_cast<int32_t>(v->record[0]);
  faceUses = static_cast<int32_t>(v->links.size());
  return Answer(error, KROLegacyOk);
}

// The record holds the number of shells, then the faces in each shell, then one sense per face use
// in link order. With 2 shells the senses start at entry 3. The arrays must have room for the
// counts gsrvol gives.
int32_t gsvofa(NOVRAModel* model, int32_t volume, int32_t& other, int32_t* facesPerShell, int32_t* faces,
               int32_t* senses, int32_t& error) {
  other = 0;
  const Element* v = OfUserType(model, volume, KROLegacyVolume, error);
  if (!v) return error;
  if (!facesPerShell || !faces || !senses) return Answer(error, KROLegacyErrArgument);
  const size_t shells = static_cast<size_t>(v->record[0]);
  for (size_t i = 0; i < shells; ++i) facesPerShell[i] = static_cast<int32_t>(v->record[1 + i]);
  for (size_t i = 0; i < v->links.size(); ++i) {
    faces[i] = v->links[i];
    // Senses here are 1 and 2, unlike the 1 and -1 that gsfaed gives.
    senses[i] = v->record[1 + shells + i] > 0 ? 1 : 2;
  }
  return Answer(error, KROLegacyOk);
}

int32_t gsfaed(NOVRAModel* model, int32_t face, int32_t& loops, int32_t& other, KROLegacyWorkArea& counts,
               KROLegacyWorkArea& uses, KROLegacyWorkArea& senses, int32_t& error) {
  loops = other = 0;
  ModelStore* store = nullptr;
  const Element* f = kro_legacy::FindElement(model, face, error, &store);
  if (!f) return error;
  if (f->userType != KROLegacyFace) return Answer(error, KROLegacyErrWrongType);
  // Filled locally first, so a bad loop leaves the caller's areas unassigned. Uses and senses run
  // on from loop to loop: with counts 4 and 2, the second loop's uses are the fifth and sixth.
  std::vector<int32_t> c, u, s;
  for (int32_t l : f->links) {
    const Element* loop = store->Find(l);
    if (!loop || loop->record.size() != loop->links.size()) return Answer(error, KROLegacyErrLink);
    c.push_back(static_cast<int32_t>(loop->links.size()));
    u.insert(u.end(), loop->links.begin(), loop->links.end());
    for (double sense : loop->record) s.push_back(sense > 0 ? 1 : -1);
  }
  loops = static_cast<int32_t>(c.size());
  counts = kro_legacy::NewIntegerArea(c);
  uses = kro_legacy::NewIntegerArea(u);
  senses = kro_legacy::NewIntegerArea(s);
  return Answer(error, KROLegacyOk);
}

int32_t lecpil(const KROLegacyWorkArea& stack, int32_t index, int32_t& value) {
  value = 0;
  const int32_t* values = lecwai(stack);
  if (!values) return KROLegacyErrWorkArea;
  // Positions start at 1, and the fourth word of the area is the upper bound.
  if (index < 1 || index > stack.words[3]) return KROLegacyErrArgument;
  value = values[index - 1];
  return KROLegacyOk;
}

int32_t finpil(KROLegacyWorkArea& stack) { return detes(stack); }

// Gives one byte per loop in link order: 1 for counterclockwise in the parameter plane, 0 for
// clockwise. The bytes stay empty unless every loop succeeds.
int32_t pptfax(int32_t face, std::vector<unsigned char>& bytes, int32_t& error) {
  bytes.clear();
  ModelStore* store = nullptr;
  const Element* f = Face(face, store, error);
  if (!f) return error;
  std::vector<unsigned char> turns;
  for (int32_t l : f->links) {
    const Element* loop = store->Find(l);
    if (!loop) return Answer(error, KROLegacyErrLink);
    Moments m;
    if (int32_t e = LoopMoments(*store, *loop, m)) return Answer(error, e);
    // Written as a negated comparison so that a NaN area is refused along with one too small to
    // have a reliable sign.
    if (!(std::fabs(m[0]) > kro_tol::kAccumulatedRounding)) return Answer(error, KROLegacyErrDegenerate);
    turns.push_back(m[0] > 0 ? 1 : 0);
  }
  bytes = std::move(turns);
  return Answer(error, KROLegacyOk);
}

int32_t facpt(int32_t face, double centre[3], int32_t& error) {
  if (!centre) return Answer(error, KROLegacyErrArgument);
  std::fill(centre, centre + 3, 0.0);
  ModelStore* store = nullptr;
  const Element* f = Face(face, store, error);
  if (!f) return error;
  Moments total{0, 0, 0};
  for (int32_t l : f->links) {
    const Element* loop = store->Find(l);
    if (!loop) return Answer(error, KROLegacyErrLink);
    Moments m;
    if (int32_t e = LoopMoments(*store, *loop, m)) return Answer(error, e);
    // Signed sums let a hole of opposite turn subtract itself. A 4 by 4 square from the origin
    // gives 16, 32, 32; a unit hole centred at (3, 2) leaves 15, 29, 30, so the centroid is about
    // (1.93, 2).
    for (size_t k = 0; k < 3; ++k) total[k] += m[k];
  }
  if (!(std::fabs(total[0]) > kro_tol::kAccumulatedRounding)) return Answer(error, KROLegacyErrDegenerate);
  double uv[2] = {total[1] / total[0], total[2] / total[0]};
  // A polynomial surface is evaluated in the local parameters of the patch
  // holding the centroid.
  int32_t patch = 1;
  const Element* support = store->Find(f->support);
  if (support && support->userType == KROLegacySurface && kro_legacy::SurfaceKind(*support) == 0 &&
      support->record.size() >= 2) {
    const int32_t nu = static_cast<int32_t>(support->record[0]), nv = static_cast<int32_t>(support->record[1]);
    // Clamping keeps a centroid on the upper border in the last patch: with nu = 3 and u = 3, i is
    // 2 and the local parameter becomes 1.
    const int32_t i = std::clamp(static_cast<int32_t>(std::floor(uv[0])), 0, nu - 1);
    const int32_t j = std::clamp(static_cast<int32_t>(std::floor(uv[1])), 0, nv - 1);
    // Patches are numbered from 1 with u running fastest: nu = 3, i = 2, j = 1 gives patch 6.
    patch = j * nu + i + 1;
    uv[0] -= i;
    uv[1] -= j;
  }
  double values[9];
  if (int32_t e = ypreva(f->support, patch, 1, uv, 1, values, error)) return Answer(error, e);
  // Only the first three values, the point, are kept; until here the centre is still zero.
  std::copy(values, values + 3, centre);
  return Answer(error, KROLegacyOk);
}
