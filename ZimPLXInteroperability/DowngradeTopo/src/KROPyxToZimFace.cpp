// Faces written as older faces on their surfaces' older elements, bounded
// by the older edges their edges made on them.
#include <algorithm>
#include <array>
#include <map>
#include <tuple>
#include <cmath>
#include <memory>
#include <vector>

#include "KROBoundaryIterator.h"
#include "KROCrvLimits.h"
#include "KROGeoFactory.h"
#include "KROKernelTolerances.h"
#include "KROMathTransformation.h"
#include "KROPLine.h"
#include "KROPyxToZimPCurve.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KRODomain.h"
#include "KRODowngradeErrors.h"
#include "KRODowngradeRoutines.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyTypes.h"
#include "KROLegacySolidBuild.h"
#include "KROPCurve.h"
#include "KROPyxToZimBind.h"
#include "KROPyxToZimCheckingFace.h"
#include "KROPyxToZimEraseUses.h"
#include "KROPyxToZimRaise.h"
#include "KROPyxToZimSurface.h"
#include "KROPyxToZimTopology.h"
#include "KROSurface.h"
#include "NOVRAModel.h"

PyxToZimFace::PyxToZimFace(KROGeoFactory* factory, KROFace* face, KROGeoFactory* zimFactory, int key, int buildMode,
                           KROListPtrPyxToZimAssociation& list)
    : PyxToZimAssociation(factory, face, zimFactory, key, buildMode, list) {}

PyxToZimFace::~PyxToZimFace() = default;

void PyxToZimFace::AddDomain(int orientation, KRODomain* domain) {
  _domains.push_back(domain);
  _domainOrientations.push_back(orientation);
}

void PyxToZimFace::GetDomains(std::vector<KRODomain*>& domains, std::vector<int>& orientations) const {
  domains = _domains;
  orientations = _domainOrientations;
}

// The older face uses made for a face that gave no older face are erased,
// and with each the edge record and curve it alone used: the older model
// keeps only complete elements.
void PyxToZimEraseEdgeUses(NOVRAModel* m, const std::vector<int32_t>& uses) {
  for (int32_t use : uses) {
    NOVRAEntity* entity = m->EntityFromJele(use);
    if (!entity) continue;
    entity->MakeCurrent();
    // The use's ring 124: its edge record and the other uses of the edge.
    int32_t record = 0, others = 0;
    for (int32_t previous = 0, next = 0, guard = 0; guard < 1000; ++guard, previous = next) {
      if (lecchn(KROLegacyChainEdge, use, previous, next) || next == use || next == 0) break;
      int32_t type = 0, subtype = 0;
      lectyp(next, type, subtype);
      if (type >= KROLegacyEdgeRecord && type <= KROLegacyEdgeRecordLast)
        record = next;
      else
        ++others;
    }
    int32_t curve = 0, existing = 0, error = 0;
    if (gscted(m, use, curve, existing, error)) curve = 0;
    gieras(m, use, error);
    if (others == 0 && record) {
      gieras(m, record, error);
      if (curve) gieras(m, curve, error);
    }
  }
}

namespace {

// Share of a period (or of their size) by which the ends of two edges that
// follow each other round a loop may differ in the surface's parameters,
// once carried by whole periods: they are one vertex's.
constexpr double kChainShare = kro_tol::kSameParamShare;
// Share of a period by which a face's extent must pass the period to be
// split.
constexpr double kLongerThanAPeriod = kro_tol::kSameParamShare;
// Code of an older edge two faces share smoothly.
constexpr int32_t kSmoothEdge = 127;

double Coord(const KROSurParam& p, int d) { return d == 0 ? p.GetU() : p.GetV(); }

// The whole periods that carry y onto the point `to` in each periodic
// direction.
void Carry(const KROSurParam& from, const KROSurParam& to, const bool periodic[2], const double period[2],
           double offset[2]) {
  for (int d : {0, 1})
    offset[d] = periodic[d] ? std::round((Coord(to, d) - Coord(from, d)) / period[d]) * period[d] : 0.0;
}

// Whether two parameter pairs agree, the first carried by offset.
bool Meet(const KROSurParam& a, const double offset[2], const KROSurParam& b, const bool periodic[2],
          const double period[2]) {
  for (int d : {0, 1}) {
    const double scale = periodic[d] ? period[d] : std::fmax(1.0, std::fabs(Coord(b, d)));
    if (std::fabs(Coord(a, d) + offset[d] - Coord(b, d)) > kChainShare * scale) return false;
  }
  return true;
}

// The face's loops unwrapped in its surface's parameters: each edge's
// pcurve carried by whole periods (offsets) to start where the one before
// it ends round its loop (an edge run from its first vertex to its second
// for side 1, the other way for -1); closes tells for each loop whether it
// then ends where it starts (a loop going once round the surface, a circle
// round a cylinder, does not). False where two edges that follow each
// other do not meet.
struct Unwrapping {
  std::vector<std::array<double, 2>> offsets;
  std::vector<bool> closes;
};

bool UnwrapLoops(const KROSurface* surface, const std::vector<KROPCurve*>& pcurves,
                 const std::vector<KROCrvParam>& starts, const std::vector<KROCrvParam>& ends,
                 const std::vector<int>& sides, const std::vector<int>& loopSizes, Unwrapping& out) {
  const bool periodic[2] = {surface->IsUPeriodic() != 0, surface->IsVPeriodic() != 0};
  const double period[2] = {periodic[0] ? surface->GetUPeriod() : 1.0, periodic[1] ? surface->GetVPeriod() : 1.0};
  if (!(period[0] > 0) || !(period[1] > 0)) return false;
  out.offsets.assign(pcurves.size(), {0.0, 0.0});
  out.closes.assign(loopSizes.size(), false);
  size_t k = 0;
  for (size_t l = 0; l < loopSizes.size(); ++l) {
    double offset[2] = {0, 0};
    KROSurParam first, last;
    for (int e = 0; e < loopSizes[l]; ++e, ++k) {
      if (k >= pcurves.size()) return false;
      const double a = sides[k] == 1 ? starts[k].GetParam() : ends[k].GetParam();
      const double b = sides[k] == 1 ? ends[k].GetParam() : starts[k].GetParam();
      const KROSurParam pa = pcurves[k]->EvalSurParam(a), pb = pcurves[k]->EvalSurParam(b);
      if (e == 0) {
        first = pa;
      } else {
        Carry(pa, last, periodic, period, offset);
        if (!Meet(pa, offset, last, periodic, period)) return false;
      }
      out.offsets[k] = {offset[0], offset[1]};
      last = KROSurParam(pb.GetU() + offset[0], pb.GetV() + offset[1]);
    }
    const double none[2] = {0, 0};
    out.closes[l] = loopSizes[l] > 0 && Meet(first, none, last, periodic, period);
  }
  return true;
}

// The periodic directions (bit 0 u, bit 1 v) in which a face runs more
// than a period round its surface: each loop, unwrapped (above), closes in
// the surface's parameters, and the outer one spans more than a period
// there. 0 for a face some loop of which closes only round the surface (a
// circle round a cylinder), or without an outer loop.
int SplitDirections(const KROSurface* surface, const std::vector<KROPCurve*>& pcurves,
                    const std::vector<KROCrvParam>& starts, const std::vector<KROCrvParam>& ends,
                    const std::vector<int>& sides, const std::vector<int>& loopSizes, const std::vector<bool>& outer,
                    const Unwrapping& unwrapped) {
  if (pcurves.empty() || outer.size() != loopSizes.size()) return 0;
  const bool periodic[2] = {surface->IsUPeriodic() != 0, surface->IsVPeriodic() != 0};
  if (!periodic[0] && !periodic[1]) return 0;
  const double period[2] = {periodic[0] ? surface->GetUPeriod() : 1.0, periodic[1] ? surface->GetVPeriod() : 1.0};
  if (!(period[0] > 0) || !(period[1] > 0)) return 0;
  for (bool closes : unwrapped.closes)
    if (!closes) return 0;
  double low[2] = {0, 0}, high[2] = {0, 0};
  bool outerSeen = false;
  size_t first = 0;
  for (size_t l = 0; l < loopSizes.size(); first += static_cast<size_t>(loopSizes[l]), ++l) {
    if (!outer[l] || outerSeen) continue;
    outerSeen = true;
    for (int e = 0; e < loopSizes[l]; ++e) {
      const size_t i = first + static_cast<size_t>(e);
      const double a = std::fmin(starts[i].GetParam(), ends[i].GetParam());
      const double b = std::fmax(starts[i].GetParam(), ends[i].GetParam());
      KROSurLimits box;
      const KROCrvLimits range{KROCrvParam(a, pcurves[i]), KROCrvParam(b, pcurves[i])};
      pcurves[i]->GetParamBox(box, &range);
      for (int d : {0, 1}) {
        const double lo = Coord(box.GetLow(), d) + unwrapped.offsets[i][d];
        const double hi = Coord(box.GetHigh(), d) + unwrapped.offsets[i][d];
        low[d] = e == 0 ? lo : std::fmin(low[d], lo);
        high[d] = e == 0 ? hi : std::fmax(high[d], hi);
      }
    }
  }
  if (!outerSeen) return 0;
  int split = 0;
  for (int d : {0, 1})
    if (periodic[d] && high[d] - low[d] > period[d] * (1 + kLongerThanAPeriod)) split |= 1 << d;
  return split;
}

}  // namespace

void PyxToZimFace::CollectSubObjects() {
  auto* face = static_cast<KROFace*>(_object);
  KROSurface* surface = face->GetSurface();
  if (!surface) PyxToZimRaiseInternal(PyxToZimMissingGeometry, __FILE__, __LINE__);
  _subObjects.Append(surface);
  std::unique_ptr<KROBoundaryIterator> it(face->CreateBoundaryIterator());
  std::vector<KROEdge*> edges;
  int16_t side = 0, fresh = 0;
  KRODomain* loop = nullptr;
  while (KROCell* cell = it->Next(&side, &loop, &fresh)) {
    auto* edge = dynamic_cast<KROEdge*>(cell);
    if (side == 0 || !edge || cell->GetDimension() != 1)
      PyxToZimRaiseInternal(PyxToZimMixedTopology, __FILE__, __LINE__);
    if (fresh || _loopSizes.empty()) {
      _loopSizes.push_back(1);
      _outer.push_back(loop && loop->GetLocation() == 1);
    } else {
      ++_loopSizes.back();
    }
    _sides.push_back(side);
    edges.push_back(edge);
    _subObjects.Append(edge);
  }
  it.reset();
  CreateSubConverters();
  std::vector<KROPCurve*> pcurves(edges.size(), nullptr);
  std::vector<KROCrvParam> starts(edges.size()), ends(edges.size());
  for (size_t k = 0; k < edges.size(); ++k) {
    pcurves[k] = edges[k]->GetGeometryOnFace(face, static_cast<int16_t>(_sides[k]), nullptr, &starts[k], &ends[k]);
    if (!pcurves[k]) PyxToZimRaiseInternal(PyxToZimMissingGeometry, __FILE__, __LINE__);
  }
  Unwrapping unwrapped;
  const bool periodic = surface->IsUPeriodic() || surface->IsVPeriodic();
  const bool unwraps = periodic && UnwrapLoops(surface, pcurves, starts, ends, _sides, _loopSizes, unwrapped);
  _split = unwraps ? SplitDirections(surface, pcurves, starts, ends, _sides, _loopSizes, _outer, unwrapped) : 0;
  for (size_t k = 0; k < edges.size(); ++k) {
    auto* converter = dynamic_cast<PyxToZimEdge*>(FindAssociation(_key, _list, edges[k]));
    if (!converter) PyxToZimRaiseInternal(PyxToZimMiscError, __FILE__, __LINE__);
    converter->AddPCurve(pcurves[k], starts[k], ends[k], _sides[k], face, _split);
  }
  auto* support = dynamic_cast<PyxToZimSurface*>(FindAssociation(_key, _list, surface));
  if (!support) PyxToZimRaiseInternal(PyxToZimMiscError, __FILE__, __LINE__);
  support->MarkAsFace();
  // A loop within one period that crosses a seam line of the surface's
  // maximal limits (a face merged across the seam of its torus) is written
  // whole: the older surface is made over a stretch that holds it
  // unwrapped, and each of its pcurves goes there by the loop's own whole
  // periods. Carried pcurve by pcurve, the loop would break at the older
  // surface's border and the older face cover the wrong part of it.
  if (unwraps && !_split) {
    size_t k = 0;
    for (size_t l = 0; l < _loopSizes.size(); ++l) {
      std::vector<PyxToZimSurface::LoopPCurve> loop;
      for (int e = 0; e < _loopSizes[l]; ++e, ++k)
        loop.push_back({pcurves[k], starts[k], ends[k], unwrapped.offsets[k][0], unwrapped.offsets[k][1]});
      if (unwrapped.closes[l]) support->AddLoop(loop);
    }
  }
}

void PyxToZimFace::Convert() {
  if (_results.Size() > 0) return;
  ConvertSubObjects();
  const int model = ModelNumber();
  NOVRAModel* m = NOVRAModel::FromNumber(model);
  auto* face = static_cast<KROFace*>(_object);
  PyxToZimAssociation* surface = FindAssociation(_key, _list, _subObjects[1]);
  if (!surface || surface->GetZimNumbers().size() != 1)
    PyxToZimRaiseInternal(PyxToZimMissingTopology, __FILE__, __LINE__);
  const int support = surface->GetZimNumbers().front();
  int32_t type = 0, subtype = 0;
  m->EntityFromJele(support)->MakeCurrent();
  lectyp(support, type, subtype);
  if (_split) {
    ConvertSplit(support, type);
    return;
  }
  // The older edges on this face, loop by loop; an edge too small for the
  // older model (a single null result) is left out of its loop.
  std::vector<int32_t> sizes, uses;
  int skipped = 0;
  size_t k = 0;
  for (int size : _loopSizes) {
    int kept = 0;
    for (int i = 0; i < size; ++i, ++k) {
      auto* edge = dynamic_cast<PyxToZimEdge*>(FindAssociation(_key, _list, _subObjects[static_cast<int>(k) + 2]));
      if (!edge) PyxToZimRaiseInternal(PyxToZimMiscError, __FILE__, __LINE__);
      const int use = edge->GetZimEdgeOn(face, _sides[k]);
      if (!use) {
        KROListPtrKROGeometry made = edge->GetResults();
        if (made.Size() > 0 && made[1]) PyxToZimRaiseInternal(PyxToZimMissingTopology, __FILE__, __LINE__);
        ++skipped;
        continue;
      }
      uses.push_back(use);
      ++kept;
    }
    if (!kept) PyxToZimRaiseInternal(PyxToZimElementTooSmall, __FILE__, __LINE__);
    sizes.push_back(kept);
  }
  // The outer loop first, as the older face takes its loops.
  size_t outer = 0;
  for (size_t l = 0; l < _outer.size() && l < sizes.size(); ++l)
    if (_outer[l]) {
      outer = l;
      break;
    }
  if (outer > 0 && _outer.size() == sizes.size()) {
    size_t from = 0;
    for (size_t l = 0; l < outer; ++l) from += static_cast<size_t>(sizes[l]);
    std::vector<int32_t> first(uses.begin() + static_cast<std::ptrdiff_t>(from),
                               uses.begin() + static_cast<std::ptrdiff_t>(from) + sizes[outer]);
    uses.erase(uses.begin() + static_cast<std::ptrdiff_t>(from),
               uses.begin() + static_cast<std::ptrdiff_t>(from) + sizes[outer]);
    uses.insert(uses.begin(), first.begin(), first.end());
    const int32_t size = sizes[outer];
    sizes.erase(sizes.begin() + static_cast<std::ptrdiff_t>(outer));
    sizes.insert(sizes.begin(), size);
  }
  int32_t made = 0, diagnostic = 0, error = 0;
  const int32_t code = crefa2(m, static_cast<int32_t>(sizes.size()), sizes.data(), uses.data(), support, type, made,
                              diagnostic, error);
  if (code != 0 && code != 1) PyxToZimRaiseCreation(code, __FILE__, __LINE__);
  if (diagnostic != 0 && !_warning) {
    // A face the older model refuses though its own loops close is
    // accepted imperfect: a warning and no older face.
    double pointTolerance = 0, t2 = 0, t3 = 0, t4 = 0, t5 = 0;
    if (int32_t answer = girtol(m, pointTolerance, t2, t3, t4, t5, error))
      PyxToZimRaiseCreation(answer, __FILE__, __LINE__);
    if (CheckingFaceOperator(face, pointTolerance).IsMaterialClosedWithinValue() == 1) _warning = 1;
  }
  if (diagnostic == 0) {
    modtys(made, 0);
    AddResult(made, PyxToZimBind(made, "KROFace", model));
    return;
  }
  PyxToZimEraseEdgeUses(m, uses);
  if (_warning) {
    AddResult(0, nullptr);
    return;
  }
  if (skipped) PyxToZimRaiseInternal(PyxToZimElementTooSmall, __FILE__, __LINE__);
  // A face that cannot be built is refused as such (the translation turns
  // it into a null entry with its code).
  PyxToZimRaiseInternal(PyxToZimFaceCreation, __FILE__, __LINE__, diagnostic);
}

namespace {

// No stretch (a loop passing a cell at a grid corner has none in it).
constexpr size_t kNone = static_cast<size_t>(-1);

// A stretch of a split face's loop: a piece of one of its edges, or a cut
// along a seam line. Its older edge, and for an edge's piece its pcurve
// run from a to b, carried by offset (whole periods) into the loop's
// unwrapped parameters, and the period (cell) across the split direction
// it lies in.
struct Stretch {
  int use = 0;
  KROPCurve* pcurve = nullptr;
  PyxToZimEdge* edge = nullptr;  // the edge it is a piece of, its side and how it was written
  int side = 0;
  double from = 0, to = 0;
  short sense = 1;
  double a = 0, b = 0;
  double offset[2] = {0, 0};
  KROSurParam start, end;  // unwrapped
  double cell = 0;
  double cells[2] = {0, 0};  // split both ways: the period in u and in v
  bool onLine = false;
  int seam = -1;  // split both ways: the direction of the seam line it lies along, if any
  size_t loop = 0;  // the face's loop it belongs to
};

// Where the loop passes from one period to the next: after stretch
// `after`, at w (the unwrapped parameter along the seam line) on seam line
// `line` (between the periods line - 1 and line).
struct Crossing {
  size_t after;
  double line, w, from, to;
  size_t partner = 0;
  size_t cut = 0;  // the cut between this crossing and its partner
};

// The two older edges of one cut, one for the period on each side of its
// seam line (merged onto one curve).
struct Cut {
  double line;
  int uses[2] = {0, 0};  // for the periods line - 1 and line
  double w[2] = {0, 0};  // its ends along the seam line, unwrapped
};

// The stretch's box in the loop's unwrapped parameters.
KROSurLimits BoxOf(const Stretch& s) {
  KROSurLimits box;
  const KROCrvLimits range{KROCrvParam(std::fmin(s.a, s.b), s.pcurve), KROCrvParam(std::fmax(s.a, s.b), s.pcurve)};
  s.pcurve->GetParamBox(box, &range);
  return KROSurLimits(box.GetLow().GetU() + s.offset[0], box.GetHigh().GetU() + s.offset[0],
                      box.GetLow().GetV() + s.offset[1], box.GetHigh().GetV() + s.offset[1], nullptr);
}

// Most pieces the classification of a face's holes looks at, all its tests
// together: a loop running through the point tested is refused, not
// searched further.
constexpr int kMostParityPieces = 4096;

// The parity of the crossings of a stretch (unwrapped) with the ray from
// (along, across) in direction d, increasing: the stretch is halved until
// each piece lies wholly beyond the point along the ray (its crossings
// then as many, to parity, as its ends lie on either side of the ray's
// line, an end on the line counting above), wholly behind it, or wholly to
// one side of the line. -1 where budget pieces do not tell (the stretch
// passes through the point).
int RayParity(const Stretch& s, double along, double across, int d, int& budget) {
  const int other = 1 - d;
  auto above = [&](double t) { return Coord(s.pcurve->EvalSurParam(t), other) + s.offset[other] >= across; };
  int parity = 0;
  std::vector<std::pair<double, double>> pending{{s.a, s.b}};
  while (!pending.empty()) {
    const std::pair<double, double> part = pending.back();
    pending.pop_back();
    if (--budget < 0) return -1;
    KROSurLimits box;
    const KROCrvLimits range{KROCrvParam(std::fmin(part.first, part.second), s.pcurve),
                             KROCrvParam(std::fmax(part.first, part.second), s.pcurve)};
    s.pcurve->GetParamBox(box, &range);
    const double alongLow = Coord(box.GetLow(), d) + s.offset[d], alongHigh = Coord(box.GetHigh(), d) + s.offset[d];
    const double acrossLow = Coord(box.GetLow(), other) + s.offset[other];
    const double acrossHigh = Coord(box.GetHigh(), other) + s.offset[other];
    if (acrossHigh < across || acrossLow > across || alongHigh < along) continue;
    if (alongLow > along) {
      parity ^= above(part.first) != above(part.second) ? 1 : 0;
      continue;
    }
    const double middle = 0.5 * (part.first + part.second);
    if (!(middle > std::fmin(part.first, part.second) && middle < std::fmax(part.first, part.second))) return -1;
    pending.emplace_back(part.first, middle);
    pending.emplace_back(middle, part.second);
  }
  return parity;
}

// Most pairs of pieces the check that a face split both ways does not lie
// over itself looks at: two stretches whose pieces have not parted by then
// are taken to meet.
constexpr int kMostOverlapPieces = 1 << 18;

// The box of a stretch between its parameters s and t, moved by the whole
// periods `move` from the loop's unwrapped parameters.
KROSurLimits MovedBox(const Stretch& x, double s, double t, const double move[2]) {
  KROSurLimits box;
  const KROCrvLimits range{KROCrvParam(std::fmin(s, t), x.pcurve), KROCrvParam(std::fmax(s, t), x.pcurve)};
  x.pcurve->GetParamBox(box, &range);
  const double dx = x.offset[0] + move[0], dy = x.offset[1] + move[1];
  return KROSurLimits(box.GetLow().GetU() + dx, box.GetHigh().GetU() + dx, box.GetLow().GetV() + dy,
                      box.GetHigh().GetV() + dy, nullptr);
}

// Whether two stretches, moved by mx and my, stay apart: halved, the
// larger piece first, until the boxes of every two pieces lie more than
// slack apart in u or v. False where budget pieces do not tell (they meet,
// or come nearer than that).
bool Apart(const Stretch& x, const double mx[2], const Stretch& y, const double my[2], const double slack[2],
           int& budget) {
  std::vector<std::array<double, 4>> pending{{x.a, x.b, y.a, y.b}};
  while (!pending.empty()) {
    const std::array<double, 4> p = pending.back();
    pending.pop_back();
    const KROSurLimits bx = MovedBox(x, p[0], p[1], mx), by = MovedBox(y, p[2], p[3], my);
    bool parted = false;
    double size[2] = {0, 0};
    for (int c : {0, 1}) {
      const double xl = Coord(bx.GetLow(), c), xh = Coord(bx.GetHigh(), c);
      const double yl = Coord(by.GetLow(), c), yh = Coord(by.GetHigh(), c);
      if (xl > yh + slack[c] || yl > xh + slack[c]) parted = true;
      size[0] = std::fmax(size[0], (xh - xl) / slack[c]);
      size[1] = std::fmax(size[1], (yh - yl) / slack[c]);
    }
    if (parted) continue;
    if (--budget < 0) return false;
    const int half = size[0] >= size[1] ? 0 : 2;
    const double middle = 0.5 * (p[half] + p[half + 1]);
    if (!(middle > std::fmin(p[half], p[half + 1]) && middle < std::fmax(p[half], p[half + 1]))) return false;
    std::array<double, 4> one = p, two = p;
    one[half + 1] = middle;
    two[half] = middle;
    pending.push_back(one);
    pending.push_back(two);
  }
  return true;
}

[[noreturn]] void Refuse(int diagnostic = 0) {
  PyxToZimRaiseInternal(PyxToZimFaceCreation, __FILE__, __LINE__, diagnostic);
}

// The older face on the support bounded by an outer loop's edge uses and
// its holes' after it: its number (a creation failure raised, a diagnostic
// refused).
int32_t MakeOlderFace(NOVRAModel* m, const std::vector<int32_t>& outer,
                      const std::vector<std::vector<int32_t>>& holes, int support, int supportType) {
  std::vector<int32_t> sizes{static_cast<int32_t>(outer.size())}, uses = outer;
  for (const std::vector<int32_t>& hole : holes) {
    sizes.push_back(static_cast<int32_t>(hole.size()));
    uses.insert(uses.end(), hole.begin(), hole.end());
  }
  int32_t built = 0, diagnostic = 0, error = 0;
  const int32_t code = crefa2(m, static_cast<int32_t>(sizes.size()), sizes.data(), uses.data(), support, supportType,
                              built, diagnostic, error);
  if (code != 0 && code != 1) PyxToZimRaiseCreation(code, __FILE__, __LINE__);
  if (diagnostic != 0) Refuse(diagnostic);
  return built;
}

// A loop of a split face traced within one period (one cell when split
// both ways; split one way, the period in cells[0]): its older edge uses,
// the stretches and cuts it runs along. One that runs along a cut is the
// outer loop of an older face, its holes after it; one along no cut, a
// hole.
struct Traced {
  double cells[2] = {0, 0};
  bool cut = false;
  std::vector<int32_t> uses;
  std::vector<size_t> stretches;
  std::vector<size_t> cuts;
  std::vector<std::vector<int32_t>> holes;
};

// Each hole given to the older face of its period that holds it: the only
// one there, else the one whose outer loop holds the hole's first point by
// the parity of the crossings of a ray from it in direction d (increasing)
// with its stretches and its cuts; crosses(cut, along, across) tells
// whether a cut crosses the ray from (along, across). Refused (0x20007)
// where none or several do, a crossing is not told, or the face's outer
// loop closes within a period.
template <class Crosses>
void PlaceHoles(std::vector<Traced>& traced, const std::vector<Stretch>& loop, size_t outer, int d, int& budget,
                Crosses crosses) {
  const int other = 1 - d;
  for (const Traced& hole : traced) {
    if (hole.cut) continue;
    if (loop[hole.stretches.front()].loop == outer) Refuse();
    std::vector<size_t> candidates;
    for (size_t t = 0; t < traced.size(); ++t)
      if (traced[t].cut && traced[t].cells[0] == hole.cells[0] && traced[t].cells[1] == hole.cells[1])
        candidates.push_back(t);
    if (candidates.size() > 1) {
      const KROSurParam q = loop[hole.stretches.front()].start;
      const double along = Coord(q, d), across = Coord(q, other);
      std::vector<size_t> holding;
      for (size_t t : candidates) {
        int parity = 0;
        for (size_t i : traced[t].stretches) {
          const int crossing = RayParity(loop[i], along, across, d, budget);
          if (crossing < 0) Refuse();
          parity ^= crossing;
        }
        for (size_t c : traced[t].cuts)
          if (crosses(c, along, across)) parity ^= 1;
        if (parity) holding.push_back(t);
      }
      candidates = holding;
    }
    if (candidates.size() != 1) Refuse();
    traced[candidates.front()].holes.push_back(hole.uses);
  }
}

// What the split of a face both ways writes with: the newer factory, the
// older model (its number and itself), the build mode and the key of the
// translation's erasable elements.
struct SplitContext {
  KROGeoFactory* factory;
  int model;
  NOVRAModel* m;
  int buildMode;
  int key;
  KROFace* face;
};

// A piece along a seam line is written by the edge on the older
// surface's first seam line, which bounds the period (or cell) on the
// line's far side; where its face lies on the near side it is written
// again by the whole periods `shift` (on the older surface's last seam
// line) and merged onto the curve of the first writing, whose use goes
// (the edge's other face sides keep theirs). made: the uses made for the
// face, kept up to date.
void RewriteAlongSeam(const SplitContext& ctx, int support, PyxToZimSurface* converter, Stretch& s,
                      const double shift[2], std::vector<int32_t>& made) {
  KROMathTransformation1D tu(1.0, shift[0]), tv(1.0, shift[1]);
  PyxToZimPCurveConvert convert(ctx.factory, ctx.model, s.pcurve, s.sense, KROCrvParam(s.from, s.pcurve),
                                KROCrvParam(s.to, s.pcurve), support, converter->GetFittedSurface(), &tu, &tv);
  convert.EdgeConvert();
  const int replacement = convert.GetZimEdge();
  made.push_back(replacement);
  int32_t merged = 0, error = 0;
  if (int32_t code = klumer(ctx.m, replacement, s.use, merged, error, PyxToZimErasable(ctx.key)))
    PyxToZimRaiseCreation(code, __FILE__, __LINE__);
  if (!merged) Refuse();
  // The first use left alone on the curve goes.
  gieras(ctx.m, s.use, error);
  made.erase(std::remove(made.begin(), made.end(), s.use), made.end());
  s.edge->ReplacePiece(ctx.face, s.side, s.use, replacement);
  s.use = replacement;
}

// A point where a cell's boundary is passed along a cut: a crossing of a
// loop (its index) or a corner of the grid (its seam lines in u and v).
struct CutEnd {
  bool corner;
  double a, b;
  bool operator<(const CutEnd& o) const {
    return corner != o.corner ? corner < o.corner : a != o.a ? a < o.a : b < o.b;
  }
  bool operator==(const CutEnd& o) const { return corner == o.corner && a == o.a && b == o.b; }
};

// A stretch of a seam line inside the face between two cells: on seam line
// `line` of direction c (0: u = const, 1: v = const), in the row or column
// `across` of the other direction, from along[0] to along[1]; its older
// edge for the cell on either side (line - 1 and line) and how often each
// was used.
struct GridCut {
  int c;
  double line, across;
  double along[2];
  int uses[2] = {0, 0};
  int used[2] = {0, 0};
};

// Where a loop passes from one cell to the next: after stretch `exit`,
// before `entry`, across seam line `line` of direction c, at `along` on it.
// Through a grid corner (corner set, grid its seam lines in u and v) the
// loop passes from a cell to the one diagonally across by the cell beside
// both on the face's side: two crossings at the corner, the first with no
// entry stretch, `then` the second (which has no exit stretch).
struct GridCrossing {
  size_t exit, entry;
  int c;
  double line, along;
  bool corner = false;
  double grid[2] = {0, 0};
  size_t then = kNone;
};

// A face that runs more than a period round its surface in both
// directions (a band winding round a torus both ways), cut along the seam
// lines of both directions into one older face per cell (a period in u by
// a period in v) it covers. Its edges come cut at every seam line; each
// stretch of a seam line inside the face, between two crossings of its
// loops or grid corners, becomes an older edge for the cell on either side
// of the line, the two merged onto one curve (code 127 in build mode). In
// each cell the older faces' outer loops follow the face's loops inside
// the cell and, where a loop leaves it, the cell's border the way the
// face's outer loop turns in the parameters (its geometry orientation)
// to the next point where a loop comes back in, round the cell's corners
// where the border turns there. A piece along a seam line belongs to the
// cell on the face's side of it (the left of the way the loop runs when
// the loop turns counterclockwise), written on that cell's border line. A
// loop through a grid corner passes by the cell beside the corner on the
// face's side: its crossings there are ordered by the loop's own
// direction on the two seam lines. Holes within one cell go to the older
// face there that holds them. Refused (0x20007, nothing left) where the
// face lies over itself (its parts in two cells meet once moved into one
// cell), a border walk meets a loop leaving where one should come back, a
// cell passed at a grid corner is walked by no loop, or a seam line's
// stretch inside the face is not used by the cells on both sides.
void SplitBothWays(const SplitContext& ctx, int support, int supportType, KROSurface* surface,
                   PyxToZimSurface* converter, std::vector<Stretch>& loop, const std::vector<size_t>& first,
                   const std::vector<size_t>& next, size_t outer, int turn, int& budget,
                   std::vector<int32_t>& made, std::vector<int32_t>& faces) {
  const double period[2] = {surface->GetUPeriod(), surface->GetVPeriod()};
  KROSurLimits max;
  surface->GetMaxLimits(max);
  const double min[2] = {max.GetLow().GetU(), max.GetLow().GetV()};
  const KROSurLimits& window = converter->GetAccumulatedLimits();
  const double low[2] = {window.GetLow().GetU(), window.GetLow().GetV()};
  const double slack[2] = {KROEpsg * std::fmax(1.0, period[0]), KROEpsg * std::fmax(1.0, period[1])};
  auto line = [&](int c, double k) { return min[c] + k * period[c]; };
  // Each stretch within its cell; one along a seam line in the cell on the
  // face's side of it.
  for (Stretch& s : loop) {
    const KROSurParam a = s.pcurve->EvalSurParam(s.a), b = s.pcurve->EvalSurParam(s.b);
    s.start = KROSurParam(a.GetU() + s.offset[0], a.GetV() + s.offset[1]);
    s.end = KROSurParam(b.GetU() + s.offset[0], b.GetV() + s.offset[1]);
    const KROSurLimits box = BoxOf(s);
    int along = -1;  // the direction of the seam line it lies along
    for (int c : {0, 1}) {
      const double l = Coord(box.GetLow(), c), h = Coord(box.GetHigh(), c);
      const double k = std::round((l - min[c]) / period[c]);
      if (h - l <= slack[c] && std::fabs(l - line(c, k)) <= slack[c]) {
        // Along a seam line (both: no length).
        if (along >= 0) Refuse();
        along = c;
        const double run = Coord(s.end, 1 - c) - Coord(s.start, 1 - c);
        if (!(std::fabs(run) > slack[1 - c])) Refuse();
        // The face lies on the left of the way the loop runs (turning
        // counterclockwise): the lower u of a run up a u line, the higher v
        // of a run along a v line towards the higher u.
        const bool left = run * turn > 0;
        s.cells[c] = c == 0 ? (left ? k - 1 : k) : (left ? k : k - 1);
        s.seam = c;
        continue;
      }
      s.cells[c] = std::floor((0.5 * (l + h) - min[c]) / period[c]);
      if (l < line(c, s.cells[c]) - slack[c] || h > line(c, s.cells[c] + 1) + slack[c]) Refuse();
    }
    // Written on the older surface by the whole periods that place its cell
    // there; a piece along a seam line written on the line bounding the
    // other cell is written again.
    const KROCrvParam from(s.a, s.pcurve), to(s.b, s.pcurve);
    double shift[2] = {0, 0};
    converter->GetPeriodShift(s.pcurve, &from, &to, shift[0], shift[1]);
    bool again = false;
    for (int c : {0, 1}) {
      const double wanted = s.offset[c] + low[c] - min[c] - s.cells[c] * period[c];
      if (std::fabs(shift[c] - wanted) <= slack[c]) continue;
      if (c != along) Refuse();
      shift[c] = wanted;
      again = true;
    }
    if (again) RewriteAlongSeam(ctx, support, converter, s, shift, made);
  }
  // Moved into one cell, the parts of the face in two cells must not meet
  // (a face lying over itself, a band running onto its own copy moved by
  // whole periods, is no face): their stretches kept apart by halving; the
  // cuts and the stretches along seam lines on each border line of the
  // cell are checked below.
  {
    int pieces = kMostOverlapPieces;
    for (size_t i = 0; i < loop.size(); ++i)
      for (size_t j = i + 1; j < loop.size(); ++j) {
        const Stretch &x = loop[i], &y = loop[j];
        if (x.cells[0] == y.cells[0] && x.cells[1] == y.cells[1]) continue;
        const double mx[2] = {-x.cells[0] * period[0], -x.cells[1] * period[1]};
        const double my[2] = {-y.cells[0] * period[0], -y.cells[1] * period[1]};
        if (!Apart(x, mx, y, my, slack, pieces)) Refuse();
      }
  }
  // The crossings, and each cell's border events: where a loop leaves it
  // and where one comes back in, at their place round the border
  // (counterclockwise from its corner at the lowest u and v).
  const double perimeter = 2 * (period[0] + period[1]);
  // The corners round a cell's border: at 0, period u, period u + period v
  // and 2 period u + period v, the grid corner each is (its u and v
  // offsets from the cell's).
  const double cornerAt[4] = {0, period[0], period[0] + period[1], 2 * period[0] + period[1]};
  const int cornerOffset[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  std::vector<GridCrossing> crossings;
  auto round = [&](const double cells[2], const GridCrossing& x) {
    if (x.corner) {
      for (int q = 0; q < 4; ++q)
        if (x.grid[0] == cells[0] + cornerOffset[q][0] && x.grid[1] == cells[1] + cornerOffset[q][1])
          return cornerAt[q];
      Refuse();
    }
    const double u0 = line(0, cells[0]), v0 = line(1, cells[1]);
    if (x.c == 0)
      return x.line == cells[0] ? 2 * period[0] + period[1] + (v0 + period[1] - x.along)
                                : period[0] + (x.along - v0);
    return x.line == cells[1] ? x.along - u0 : period[0] + period[1] + (u0 + period[0] - x.along);
  };
  struct Event {
    double at;
    bool entry;
    size_t crossing;
  };
  std::map<std::pair<double, double>, std::vector<Event>> borders;
  // A crossing from the cell `from` to its neighbour `to` across a seam
  // line of direction c at along on it: a grid corner where it lies on a
  // seam line of the other direction.
  auto cross = [&](size_t exit, size_t entry, const double from[2], const double to[2], int c, double along) {
    if (std::fabs(from[c] - to[c]) != 1 || from[1 - c] != to[1 - c]) Refuse();
    GridCrossing x{exit, entry, c, std::fmax(from[c], to[c]), along};
    const double j = std::round((along - min[1 - c]) / period[1 - c]);
    if (std::fabs(along - line(1 - c, j)) <= slack[1 - c]) {
      x.corner = true;
      x.along = line(1 - c, j);
      x.grid[c] = x.line;
      x.grid[1 - c] = j;
    }
    const size_t index = crossings.size();
    crossings.push_back(x);
    borders[{from[0], from[1]}].push_back(Event{round(from, x), false, index});
    borders[{to[0], to[1]}].push_back(Event{round(to, x), true, index});
    return index;
  };
  for (size_t i = 0; i < loop.size(); ++i) {
    const Stretch& s = loop[i];
    const Stretch& t = loop[next[i]];
    const bool acrossU = s.cells[0] != t.cells[0], acrossV = s.cells[1] != t.cells[1];
    if (!acrossU && !acrossV) continue;
    if (!(acrossU && acrossV)) {
      const int c = acrossU ? 0 : 1;
      cross(i, next[i], s.cells, t.cells, c, Coord(s.end, 1 - c));
      continue;
    }
    // Through a grid corner, to the cell diagonally across: by the cell
    // beside both on the face's side. Running up and to the higher u (or
    // down and to the lower), that is the one across the v line first when
    // the face lies on the loop's left.
    const double corner[2] = {std::fmax(s.cells[0], t.cells[0]), std::fmax(s.cells[1], t.cells[1])};
    for (int c : {0, 1})
      if (std::fabs(s.cells[c] - t.cells[c]) != 1 || std::fabs(Coord(s.end, c) - line(c, corner[c])) > slack[c])
        Refuse();
    const bool alike = (t.cells[0] - s.cells[0]) == (t.cells[1] - s.cells[1]);
    const int firstLine = alike == (turn > 0) ? 1 : 0;
    double beside[2];
    beside[firstLine] = t.cells[firstLine];
    beside[1 - firstLine] = s.cells[1 - firstLine];
    const size_t in = cross(i, kNone, s.cells, beside, firstLine, line(1 - firstLine, corner[1 - firstLine]));
    const size_t out = cross(kNone, next[i], beside, t.cells, 1 - firstLine, line(firstLine, corner[firstLine]));
    crossings[in].then = out;
  }
  // Round each border; at one place (a loop passing a grid corner by the
  // cell), the walk's way meets the loop coming in before it leaves.
  for (auto& b : borders)
    std::sort(b.second.begin(), b.second.end(), [turn](const Event& x, const Event& y) {
      if (x.at != y.at) return x.at < y.at;
      return turn > 0 ? (x.entry && !y.entry) : (!x.entry && y.entry);
    });
  // A crossing's end of a cut: the grid corner it lies at, else itself.
  auto endOf = [&](size_t x) {
    const GridCrossing& g = crossings[x];
    return g.corner ? CutEnd{true, g.grid[0], g.grid[1]} : CutEnd{false, static_cast<double>(x), 0};
  };
  // The cuts, made once each, with their older edge for either side.
  std::map<std::tuple<int, double, double, CutEnd, CutEnd>, size_t> cutIndex;
  std::vector<GridCut> cuts;
  auto cutOf = [&](int c, double k, double across, const CutEnd& e0, double a0, const CutEnd& e1, double a1) {
    const bool swap = a1 < a0;
    const auto key = std::make_tuple(c, k, across, swap ? e1 : e0, swap ? e0 : e1);
    const auto found = cutIndex.find(key);
    if (found != cutIndex.end()) return found->second;
    GridCut cut{c, k, across, {std::fmin(a0, a1), std::fmax(a0, a1)}};
    if (!(cut.along[1] - cut.along[0] > slack[1 - c])) Refuse();
    KROSurParam ends[2];
    for (int e : {0, 1}) {
      double uv[2];
      uv[c] = line(c, k);
      uv[1 - c] = cut.along[e];
      ends[e] = KROSurParam(uv[0], uv[1]);
    }
    KROPLine* pline = ctx.factory->CreatePLine(ends[0], ends[1], surface);
    if (!pline) Refuse();
    struct Scratch {
      KROGeoFactory* factory;
      KROGeometry* line;
      ~Scratch() { factory->Remove(line); }
    } scratch{ctx.factory, pline};
    int32_t curve = 0;
    for (int side : {0, 1}) {
      double shift[2];
      shift[c] = low[c] - min[c] - (k - 1 + side) * period[c];
      shift[1 - c] = low[1 - c] - min[1 - c] - across * period[1 - c];
      KROMathTransformation1D tu(1.0, shift[0]), tv(1.0, shift[1]);
      PyxToZimPCurveConvert convert(ctx.factory, ctx.model, pline, 1, support, converter->GetFittedSurface(), &tu,
                                    &tv);
      convert.EdgeConvert();
      cut.uses[side] = convert.GetZimEdge();
      made.push_back(cut.uses[side]);
      if (side == 0) curve = convert.GetZimCurve();
    }
    int32_t merged = 0, error = 0;
    if (int32_t code = klumer(ctx.m, cut.uses[1], cut.uses[0], merged, error, PyxToZimErasable(ctx.key)))
      PyxToZimRaiseCreation(code, __FILE__, __LINE__);
    if (!merged) Refuse();
    if (ctx.buildMode)
      if (int32_t code = soacvf(ctx.m, curve, 1, 2, kSmoothEdge, error)) PyxToZimRaiseCreation(code, __FILE__, __LINE__);
    cutIndex[key] = cuts.size();
    cuts.push_back(cut);
    return cuts.size() - 1;
  };
  // The walk round a cell's border from the crossing where a loop leaves
  // it to the next where one comes back in: the cuts it runs along (each
  // with the side of its line the cell lies on) and that crossing.
  auto walk = [&](const double cells[2], size_t exitCrossing, std::vector<std::pair<size_t, int>>& along) {
    const std::vector<Event>& events = borders[{cells[0], cells[1]}];
    size_t from = events.size();
    for (size_t e = 0; e < events.size(); ++e)
      if (!events[e].entry && events[e].crossing == exitCrossing) from = e;
    if (from == events.size() || events.size() < 2) Refuse();
    const size_t to = turn > 0 ? (from + 1) % events.size() : (from + events.size() - 1) % events.size();
    if (!events[to].entry) Refuse();
    const double start = events[from].at;
    // How far round the border, the way the walk goes.
    double span = turn > 0 ? events[to].at - start : start - events[to].at;
    if (span < 0) span += perimeter;
    if (!(span > 0)) Refuse();
    // The points passed: the crossing, the corners, the crossing back in.
    struct Stop {
      double at;
      CutEnd end;
    };
    std::vector<Stop> stops{{start, endOf(exitCrossing)}};
    std::vector<std::pair<double, int>> corners;
    for (int q = 0; q < 4; ++q) {
      double gone = turn > 0 ? cornerAt[q] - start : start - cornerAt[q];
      if (gone < 0) gone += perimeter;
      if (gone > 0 && gone < span) corners.emplace_back(gone, q);
    }
    std::sort(corners.begin(), corners.end());
    for (const auto& q : corners)
      stops.push_back(Stop{cornerAt[q.second], CutEnd{true, cells[0] + cornerOffset[q.second][0],
                                                       cells[1] + cornerOffset[q.second][1]}});
    stops.push_back(Stop{events[to].at, endOf(events[to].crossing)});
    auto alongOf = [&](const CutEnd& e, int c) {
      return e.corner ? line(1 - c, c == 0 ? e.b : e.a) : crossings[static_cast<size_t>(e.a)].along;
    };
    for (size_t k = 0; k + 1 < stops.size(); ++k) {
      // The side of the border between two stops: its middle, counterclockwise.
      double middle = turn > 0 ? stops[k].at + 0.5 * (stops[k + 1].at - stops[k].at + (stops[k + 1].at < stops[k].at ? perimeter : 0))
                               : stops[k].at - 0.5 * (stops[k].at - stops[k + 1].at + (stops[k + 1].at > stops[k].at ? perimeter : 0));
      middle = std::fmod(middle + perimeter, perimeter);
      int side = 3;
      for (int q = 3; q >= 0; --q)
        if (middle >= cornerAt[q]) {
          side = q;
          break;
        }
      // Sides 0 and 2 lie on v lines (the cell's own and the next), 1 and 3
      // on u lines (the next and its own).
      const int c = side == 0 || side == 2 ? 1 : 0;
      const double k0 = c == 0 ? cells[0] + (side == 1 ? 1 : 0) : cells[1] + (side == 2 ? 1 : 0);
      const double across = cells[1 - c];
      const size_t cut = cutOf(c, k0, across, stops[k].end, alongOf(stops[k].end, c), stops[k + 1].end,
                               alongOf(stops[k + 1].end, c));
      // The cell lies on the high side of its own line, the low side of the
      // next.
      along.emplace_back(cut, k0 == cells[c] ? 1 : 0);
    }
    return events[to].crossing;
  };
  std::vector<size_t> crossingAfter(loop.size(), crossings.size());
  for (size_t x = 0; x < crossings.size(); ++x)
    if (crossings[x].exit != kNone) crossingAfter[crossings[x].exit] = x;
  // The crossings into a cell passed at a grid corner the walks reached.
  std::vector<bool> reached(crossings.size(), false);
  std::vector<Traced> traced;
  std::vector<bool> visited(loop.size(), false);
  for (size_t start = 0; start < loop.size(); ++start) {
    if (visited[start]) continue;
    Traced t;
    t.cells[0] = loop[start].cells[0];
    t.cells[1] = loop[start].cells[1];
    size_t i = start;
    for (size_t guard = 0;; ++guard) {
      if (guard > loop.size() + crossings.size() || visited[i]) Refuse();
      visited[i] = true;
      t.uses.push_back(loop[i].use);
      t.stretches.push_back(i);
      size_t following = next[i];
      // Round the border from each crossing out to the next one in; where
      // a loop passes the cell at a grid corner, out again at once.
      for (size_t x = crossingAfter[i], passes = 0; x < crossings.size(); ++passes) {
        if (passes > crossings.size()) Refuse();
        std::vector<std::pair<size_t, int>> along;
        const size_t back = walk(t.cells, x, along);
        for (const auto& a : along) {
          GridCut& cut = cuts[a.first];
          if (cut.used[a.second]++) Refuse();
          t.uses.push_back(cut.uses[a.second]);
          t.cuts.push_back(a.first);
        }
        t.cut = true;
        x = crossings.size();
        if (crossings[back].then == kNone) {
          following = crossings[back].entry;
        } else {
          if (reached[back]) Refuse();
          reached[back] = true;
          x = crossings[back].then;
        }
      }
      if (following == start) break;
      i = following;
    }
    traced.push_back(std::move(t));
  }
  // Every cell passed at a grid corner is walked, and every stretch of a
  // seam line inside the face bounds the cells on both of its sides.
  for (size_t x = 0; x < crossings.size(); ++x)
    if (crossings[x].then != kNone && !reached[x]) Refuse();
  for (const GridCut& cut : cuts)
    if (cut.used[0] != 1 || cut.used[1] != 1) Refuse();
  // Moved into one cell, what lies along each of its border lines with the
  // face on the cell's side (each cut for the cells on both sides of its
  // line, each stretch along a seam line) does not overlap: the border
  // line (direction, 0 the cell's own, 1 the next) and the stretch along
  // it.
  {
    std::vector<std::tuple<int, int, double, double>> alongBorders;
    for (const GridCut& cut : cuts)
      for (int side : {0, 1}) {
        const double move = cut.across * period[1 - cut.c];
        alongBorders.emplace_back(cut.c, 1 - side, cut.along[0] - move, cut.along[1] - move);
      }
    for (const Stretch& s : loop) {
      if (s.seam < 0) continue;
      const int c = s.seam, o = 1 - c;
      const double move = s.cells[o] * period[o];
      const double k = std::round((Coord(s.start, c) - min[c]) / period[c]);
      const double a = Coord(s.start, o) - move, b = Coord(s.end, o) - move;
      alongBorders.emplace_back(c, k == s.cells[c] ? 0 : 1, std::fmin(a, b), std::fmax(a, b));
    }
    for (size_t i = 0; i < alongBorders.size(); ++i)
      for (size_t j = i + 1; j < alongBorders.size(); ++j) {
        const auto &x = alongBorders[i], &y = alongBorders[j];
        if (std::get<0>(x) != std::get<0>(y) || std::get<1>(x) != std::get<1>(y)) continue;
        const int o = 1 - std::get<0>(x);
        if (std::fmin(std::get<3>(x), std::get<3>(y)) - std::fmax(std::get<2>(x), std::get<2>(y)) > slack[o])
          Refuse();
      }
  }
  // Each hole goes to the older face of its cell that holds it. The ray
  // runs along u: the cuts along u lines beyond the point whose ends lie
  // on either side of it cross it.
  PlaceHoles(traced, loop, outer, 0, budget, [&](size_t c, double along, double across) {
    return cuts[c].c == 0 && line(0, cuts[c].line) > along &&
           (cuts[c].along[0] >= across) != (cuts[c].along[1] >= across);
  });
  for (const Traced& t : traced)
    if (t.cut) faces.push_back(MakeOlderFace(ctx.m, t.uses, t.holes, support, supportType));
}

}  // namespace

// A face that runs more than a period round its surface (a helical band
// of more than a turn) lies on no older surface made over one period. It
// is cut along the seam lines of the split direction, moved by whole
// periods, into one older face per period it covers: its edges come cut
// at those lines already (each piece within one period, carried onto the
// older surface by its own whole periods); each stretch of a seam line
// that runs inside the face becomes an older edge for the period on either
// side, the two merged onto one curve (code 127 in build mode: the two
// faces meet smoothly). The face's loops, unwrapped in its surface's
// parameters (each hole carried by the whole periods that put it inside
// the outer loop), meet each seam line at points paired in order along
// the line; each older face's outer loop follows the face's loops within
// its period and the cut from a crossing to its partner where a loop
// leaves the period; a hole that stays within one period goes to the
// older face there that holds it. Refused as a face that cannot be built
// (0x20007), with nothing left in the older model, where that does not
// hold (a face split in both directions goes to SplitBothWays, above): a
// hole no copy or several copies of which the outer loop holds, a piece
// across a seam line, crossings that do not pair.
void PyxToZimFace::ConvertSplit(int support, int supportType) {
  const int model = ModelNumber();
  NOVRAModel* m = NOVRAModel::FromNumber(model);
  auto* face = static_cast<KROFace*>(_object);
  auto* surface = static_cast<KROSurface*>(_subObjects[1]);
  auto* converter = dynamic_cast<PyxToZimSurface*>(FindAssociation(_key, _list, surface));
  if (!converter) PyxToZimRaiseInternal(PyxToZimMissingTopology, __FILE__, __LINE__);
  // What is made here goes again when the face is refused.
  struct Made {
    NOVRAModel* m;
    std::vector<int32_t> uses, faces;
    bool kept = false;
    ~Made() {
      if (kept) return;
      int32_t error = 0;
      for (int32_t f : faces) {
        std::vector<int32_t> loops;
        if (KROLegacyLinks(f, loops) == 0)
          for (int32_t loop : loops) gieras(m, loop, error);
        gieras(m, f, error);
      }
      PyxToZimEraseEdgeUses(m, uses);
    }
  } made{m, {}, {}};
  const bool periodic[2] = {surface->IsUPeriodic() != 0, surface->IsVPeriodic() != 0};
  const double period[2] = {periodic[0] ? surface->GetUPeriod() : 1.0, periodic[1] ? surface->GetVPeriod() : 1.0};
  // The stretches of the loops, edge by edge in loop order; each loop's
  // first stretch at first[l], the next stretch round its loop at next[i].
  std::vector<Stretch> loop;
  std::vector<size_t> first;
  size_t k = 0;
  for (size_t l = 0; l < _loopSizes.size(); ++l) {
    first.push_back(loop.size());
    for (int e = 0; e < _loopSizes[l]; ++e, ++k) {
      auto* edge = dynamic_cast<PyxToZimEdge*>(FindAssociation(_key, _list, _subObjects[static_cast<int>(k) + 2]));
      if (!edge) PyxToZimRaiseInternal(PyxToZimMiscError, __FILE__, __LINE__);
      std::vector<PyxToZimEdge::Piece> pieces = edge->GetPiecesOn(face, _sides[k]);
      for (const PyxToZimEdge::Piece& piece : pieces) made.uses.push_back(piece.use);
      // An edge too small for the older model leaves a gap in the loop.
      if (pieces.empty()) PyxToZimRaiseInternal(PyxToZimElementTooSmall, __FILE__, __LINE__);
      if (_sides[k] != 1) std::reverse(pieces.begin(), pieces.end());
      for (const PyxToZimEdge::Piece& piece : pieces) {
        Stretch s;
        s.use = piece.use;
        s.pcurve = piece.pcurve;
        s.edge = edge;
        s.side = _sides[k];
        s.from = piece.from;
        s.to = piece.to;
        s.sense = piece.sense;
        s.a = _sides[k] == 1 ? piece.from : piece.to;
        s.b = _sides[k] == 1 ? piece.to : piece.from;
        s.loop = l;
        loop.push_back(s);
      }
    }
  }
  first.push_back(loop.size());
  std::vector<size_t> next(loop.size());
  for (size_t l = 0; l + 1 < first.size(); ++l)
    for (size_t i = first[l]; i < first[l + 1]; ++i) next[i] = i + 1 < first[l + 1] ? i + 1 : first[l];
  size_t outer = _outer.size();
  for (size_t l = 0; l < _outer.size() && l + 1 < first.size(); ++l)
    if (_outer[l]) {
      outer = l;
      break;
    }
  if (_split < 1 || _split > 3 || outer == _outer.size()) Refuse();
  const bool both = _split == 3;
  // Split both ways, the rays of the holes' classification run along u.
  const int d = _split == 2 ? 1 : 0;
  const int other = 1 - d;
  KROSurLimits max;
  surface->GetMaxLimits(max);
  const double min = Coord(max.GetLow(), d), p = period[d];
  const double slack = KROEpsg * std::fmax(1.0, p);
  // The older surface is made over one period from a seam line (in each
  // direction the face is split in).
  const KROSurLimits& window = converter->GetAccumulatedLimits();
  const double low = Coord(window.GetLow(), d);
  for (int c : {0, 1}) {
    if (!(_split & (1 << c))) continue;
    const double from = Coord(window.GetLow(), c), to = Coord(window.GetHigh(), c), start = Coord(max.GetLow(), c);
    const double margin = KROEpsg * std::fmax(1.0, period[c]);
    if (std::fabs(from - (start + std::round((from - start) / period[c]) * period[c])) > margin ||
        to - from > period[c] + margin)
      Refuse();
  }
  // Unwrapped, loop by loop from its first stretch.
  for (size_t l = 0; l + 1 < first.size(); ++l) {
    KROSurParam last;
    for (size_t i = first[l]; i < first[l + 1]; ++i) {
      Stretch& s = loop[i];
      const KROSurParam a = s.pcurve->EvalSurParam(s.a);
      if (i > first[l]) Carry(a, last, periodic, period, s.offset);
      last = KROSurParam(s.pcurve->EvalSurParam(s.b).GetU() + s.offset[0],
                         s.pcurve->EvalSurParam(s.b).GetV() + s.offset[1]);
    }
  }
  // A hole is moved by the whole periods that put it inside the outer loop
  // (the copy of its first point the outer loop holds: exactly one, else
  // the face is refused).
  int budget = kMostParityPieces;
  for (size_t l = 0; l + 1 < first.size(); ++l) {
    if (l == outer) continue;
    const KROSurParam q = loop[first[l]].pcurve->EvalSurParam(loop[first[l]].a);
    double extent[2][2] = {{0, 0}, {0, 0}};
    for (size_t i = first[outer]; i < first[outer + 1]; ++i) {
      const KROSurLimits box = BoxOf(loop[i]);
      for (int c : {0, 1}) {
        const double lo = Coord(box.GetLow(), c), hi = Coord(box.GetHigh(), c);
        extent[c][0] = i == first[outer] ? lo : std::fmin(extent[c][0], lo);
        extent[c][1] = i == first[outer] ? hi : std::fmax(extent[c][1], hi);
      }
    }
    double range[2][2];
    for (int c : {0, 1}) {
      range[c][0] = periodic[c] ? std::floor((extent[c][0] - Coord(q, c)) / period[c]) : 0;
      range[c][1] = periodic[c] ? std::ceil((extent[c][1] - Coord(q, c)) / period[c]) : 0;
    }
    int inside = 0;
    double shift[2] = {0, 0};
    for (double ku = range[0][0]; ku <= range[0][1]; ++ku)
      for (double kv = range[1][0]; kv <= range[1][1]; ++kv) {
        const double moved[2] = {Coord(q, 0) + ku * period[0], Coord(q, 1) + kv * period[1]};
        int parity = 0;
        for (size_t i = first[outer]; i < first[outer + 1]; ++i) {
          const int crossing = RayParity(loop[i], moved[d], moved[other], d, budget);
          if (crossing < 0) Refuse();
          parity ^= crossing;
        }
        if (!parity) continue;
        ++inside;
        shift[0] = ku * period[0];
        shift[1] = kv * period[1];
      }
    if (inside != 1) Refuse();
    for (size_t i = first[l]; i < first[l + 1]; ++i) {
      loop[i].offset[0] += shift[0];
      loop[i].offset[1] += shift[1];
    }
  }
  if (both) {
    int16_t orientation = 1;
    face->GetSurface(&orientation);
    SplitBothWays(SplitContext{_factory, model, m, _buildMode, _key, face}, support, supportType, surface, converter, loop,
                  first, next, outer, orientation, budget, made.uses, made.faces);
    made.kept = true;
    for (int32_t f : made.faces) {
      modtys(f, 0);
      AddResult(f, PyxToZimBind(f, "KROFace", model));
    }
    return;
  }
  // Each stretch in its period.
  for (Stretch& s : loop) {
    const KROSurParam a = s.pcurve->EvalSurParam(s.a), b = s.pcurve->EvalSurParam(s.b);
    s.start = KROSurParam(a.GetU() + s.offset[0], a.GetV() + s.offset[1]);
    s.end = KROSurParam(b.GetU() + s.offset[0], b.GetV() + s.offset[1]);
    const KROSurLimits box = BoxOf(s);
    const double l = Coord(box.GetLow(), d), h = Coord(box.GetHigh(), d);
    s.onLine = h - l <= slack && std::fabs(l - (min + std::round((l - min) / p) * p)) <= slack;
    s.cell = std::floor((0.5 * (l + h) - min) / p);
    if (!s.onLine && (l < min + s.cell * p - slack || h > min + (s.cell + 1) * p + slack)) Refuse();
  }
  // A stretch along a seam line belongs to the period of the stretch before
  // it in its loop.
  for (size_t l = 0; l + 1 < first.size(); ++l) {
    size_t anchor = first[l + 1];
    for (size_t i = first[l]; i < first[l + 1]; ++i)
      if (!loop[i].onLine) anchor = i;
    if (anchor == first[l + 1]) Refuse();
    for (size_t i = next[anchor]; i != anchor; i = next[i]) {
      size_t before = first[l];
      for (size_t j = first[l]; j < first[l + 1]; ++j)
        if (next[j] == i) before = j;
      if (loop[i].onLine) loop[i].cell = loop[before].cell;
    }
  }
  // Each piece was written onto the older surface by the whole periods that
  // place it there; its period must be the one it lies in here. A piece
  // along a seam line is placed on the older surface's first seam line,
  // which bounds the period on the line's other side: where it bounds the
  // period before, it is written again on the last seam line and merged
  // onto the same curve (the edge's other face sides keep their uses).
  for (Stretch& s : loop) {
    const KROCrvParam start(s.a, s.pcurve), end(s.b, s.pcurve);
    double shift[2] = {0, 0};
    converter->GetPeriodShift(s.pcurve, &start, &end, shift[0], shift[1]);
    const double wanted = s.offset[d] + low - min - s.cell * p;
    if (std::fabs(shift[d] - wanted) <= slack) continue;
    if (!s.onLine) Refuse();
    shift[d] = wanted;
    RewriteAlongSeam(SplitContext{_factory, model, m, _buildMode, _key, face}, support,
                     converter, s, shift, made.uses);
  }
  // The crossings, paired in order along each seam line.
  std::vector<Crossing> crossings;
  for (size_t i = 0; i < loop.size(); ++i) {
    const Stretch& s = loop[i];
    const Stretch& after = loop[next[i]];
    if (after.cell == s.cell) continue;
    if (std::fabs(after.cell - s.cell) != 1) Refuse();
    crossings.push_back(Crossing{i, std::fmax(s.cell, after.cell), Coord(s.end, other), s.cell, after.cell});
  }
  std::vector<size_t> order(crossings.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t x, size_t y) {
    const Crossing &a = crossings[x], &b = crossings[y];
    return a.line < b.line || (a.line == b.line && a.w < b.w);
  });
  std::vector<Cut> cuts;
  for (size_t i = 0; i < order.size(); i += 2) {
    if (i + 1 >= order.size()) Refuse();
    Crossing &a = crossings[order[i]], &b = crossings[order[i + 1]];
    if (a.line != b.line || a.from != b.to || a.to != b.from) Refuse();
    a.partner = order[i + 1];
    b.partner = order[i];
    a.cut = b.cut = cuts.size();
    cuts.push_back(Cut{a.line});
    cuts.back().w[0] = a.w;
    cuts.back().w[1] = b.w;
    // The cut's older edge for each period beside the seam line: a line of
    // the surface's parameters along it, written with that period's whole
    // periods.
    KROSurParam ends[2];
    for (int e : {0, 1}) {
      double uv[2];
      uv[d] = min + a.line * p;
      uv[other] = e == 0 ? a.w : b.w;
      ends[e] = KROSurParam(uv[0], uv[1]);
    }
    KROPLine* line = _factory->CreatePLine(ends[0], ends[1], surface);
    if (!line) Refuse();
    struct Scratch {
      KROGeoFactory* factory;
      KROGeometry* line;
      ~Scratch() { factory->Remove(line); }
    } scratch{_factory, line};
    double shift[2] = {0, 0};
    converter->GetPeriodShift(line, nullptr, nullptr, shift[0], shift[1]);
    int32_t curve = 0;
    for (int side : {0, 1}) {
      shift[d] = low - min - (a.line - 1 + side) * p;
      KROMathTransformation1D tu(1.0, shift[0]), tv(1.0, shift[1]);
      PyxToZimPCurveConvert convert(_factory, model, line, 1, support, converter->GetFittedSurface(), &tu, &tv);
      convert.EdgeConvert();
      cuts.back().uses[side] = convert.GetZimEdge();
      made.uses.push_back(convert.GetZimEdge());
      if (side == 0) curve = convert.GetZimCurve();
    }
    int32_t merged = 0, error = 0;
    if (int32_t code = klumer(m, cuts.back().uses[1], cuts.back().uses[0], merged, error, PyxToZimErasable(_key)))
      PyxToZimRaiseCreation(code, __FILE__, __LINE__);
    if (!merged) Refuse();
    if (_buildMode)
      if (int32_t code = soacvf(m, curve, 1, 2, kSmoothEdge, error)) PyxToZimRaiseCreation(code, __FILE__, __LINE__);
  }
  std::vector<size_t> crossingAfter(loop.size(), crossings.size());
  for (size_t c = 0; c < crossings.size(); ++c) crossingAfter[crossings[c].after] = c;
  // The loops traced within a period: those that run along a cut are the
  // outer loops of the older faces; the others, holes inside one period.
  std::vector<Traced> traced;
  std::vector<bool> visited(loop.size(), false);
  for (size_t start = 0; start < loop.size(); ++start) {
    if (visited[start]) continue;
    Traced t;
    t.cells[0] = loop[start].cell;
    size_t i = start;
    for (size_t guard = 0;; ++guard) {
      if (guard > loop.size() + crossings.size() || visited[i]) Refuse();
      visited[i] = true;
      t.uses.push_back(loop[i].use);
      t.stretches.push_back(i);
      const size_t c = crossingAfter[i];
      size_t following = next[i];
      if (c < crossings.size()) {
        // Along the cut to the partner crossing, where the loop comes back
        // into this period.
        const Crossing& x = crossings[c];
        const Crossing& back = crossings[x.partner];
        t.uses.push_back(cuts[x.cut].uses[x.from == x.line - 1 ? 0 : 1]);
        t.cuts.push_back(x.cut);
        t.cut = true;
        following = next[back.after];
      }
      if (following == start) break;
      i = following;
    }
    traced.push_back(std::move(t));
  }
  // Each hole goes to the older face of its period that holds it. The
  // cuts lie along seam lines: they cross the ray beyond the point where
  // their ends lie on either side of it.
  PlaceHoles(traced, loop, outer, d, budget, [&](size_t c, double along, double across) {
    return min + cuts[c].line * p > along && (cuts[c].w[0] >= across) != (cuts[c].w[1] >= across);
  });
  // One older face per outer loop, its holes after it.
  for (const Traced& t : traced)
    if (t.cut) made.faces.push_back(MakeOlderFace(m, t.uses, t.holes, support, supportType));
  made.kept = true;
  for (int32_t f : made.faces) {
    modtys(f, 0);
    AddResult(f, PyxToZimBind(f, "KROFace", model));
  }
}
