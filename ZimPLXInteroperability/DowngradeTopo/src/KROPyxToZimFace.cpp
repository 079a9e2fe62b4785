// Faces written as older faces on their surfaces' older elements, bounded
// by the older edges their edges made on them.
#include <algorithm>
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

// The periodic directions (bit 0 u, bit 1 v) in which a face of one loop
// runs more than a period round its surface: its loop, each edge's pcurve
// carried by whole periods to start where the one before ends (an edge
// run from its first vertex to its second for side 1, the other way for
// -1), closes in the surface's parameters and spans more than a period
// there. 0 for a face of several loops, or whose loop closes only round
// the surface (a circle round a cylinder).
int SplitDirections(const KROSurface* surface, const std::vector<KROPCurve*>& pcurves,
                    const std::vector<KROCrvParam>& starts, const std::vector<KROCrvParam>& ends,
                    const std::vector<int>& sides, const std::vector<int>& loopSizes) {
  if (loopSizes.size() != 1 || pcurves.empty()) return 0;
  const bool periodic[2] = {surface->IsUPeriodic() != 0, surface->IsVPeriodic() != 0};
  if (!periodic[0] && !periodic[1]) return 0;
  const double period[2] = {periodic[0] ? surface->GetUPeriod() : 1.0, periodic[1] ? surface->GetVPeriod() : 1.0};
  if (!(period[0] > 0) || !(period[1] > 0)) return 0;
  double low[2] = {0, 0}, high[2] = {0, 0}, offset[2] = {0, 0};
  KROSurParam first, last;
  for (size_t k = 0; k < pcurves.size(); ++k) {
    const double a = sides[k] == 1 ? starts[k].GetParam() : ends[k].GetParam();
    const double b = sides[k] == 1 ? ends[k].GetParam() : starts[k].GetParam();
    const KROSurParam pa = pcurves[k]->EvalSurParam(a), pb = pcurves[k]->EvalSurParam(b);
    if (k == 0) {
      first = pa;
    } else {
      Carry(pa, last, periodic, period, offset);
      if (!Meet(pa, offset, last, periodic, period)) return 0;
    }
    KROSurLimits box;
    const KROCrvLimits range{KROCrvParam(std::fmin(a, b), pcurves[k]), KROCrvParam(std::fmax(a, b), pcurves[k])};
    pcurves[k]->GetParamBox(box, &range);
    for (int d : {0, 1}) {
      const double l = Coord(box.GetLow(), d) + offset[d], h = Coord(box.GetHigh(), d) + offset[d];
      low[d] = k == 0 ? l : std::fmin(low[d], l);
      high[d] = k == 0 ? h : std::fmax(high[d], h);
    }
    last = KROSurParam(pb.GetU() + offset[0], pb.GetV() + offset[1]);
  }
  const double none[2] = {0, 0};
  if (!Meet(first, none, last, periodic, period)) return 0;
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
  _split = SplitDirections(surface, pcurves, starts, ends, _sides, _loopSizes);
  for (size_t k = 0; k < edges.size(); ++k) {
    auto* converter = dynamic_cast<PyxToZimEdge*>(FindAssociation(_key, _list, edges[k]));
    if (!converter) PyxToZimRaiseInternal(PyxToZimMiscError, __FILE__, __LINE__);
    converter->AddPCurve(pcurves[k], starts[k], ends[k], _sides[k], face, _split);
  }
  auto* support = dynamic_cast<PyxToZimSurface*>(FindAssociation(_key, _list, surface));
  if (!support) PyxToZimRaiseInternal(PyxToZimMiscError, __FILE__, __LINE__);
  support->MarkAsFace();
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
  bool onLine = false;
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
};

[[noreturn]] void Refuse(int diagnostic = 0) {
  PyxToZimRaiseInternal(PyxToZimFaceCreation, __FILE__, __LINE__, diagnostic);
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
// faces meet smoothly). The face's loop, unwrapped in its surface's
// parameters, meets each seam line at points paired in order along the
// line; each older face's loop follows the face's loop within its period
// and the cut from a crossing to its partner where the loop leaves the
// period. Refused as a face that cannot be built (0x20007), with nothing
// left in the older model, where that does not hold: a face split in both
// directions, a piece along a seam line that lies on the wrong side of the
// older surface, crossings that do not pair.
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
  // The stretches of the loop, edge by edge in loop order.
  std::vector<Stretch> loop;
  for (size_t k = 0; k < _sides.size(); ++k) {
    auto* edge = dynamic_cast<PyxToZimEdge*>(FindAssociation(_key, _list, _subObjects[static_cast<int>(k) + 2]));
    if (!edge) PyxToZimRaiseInternal(PyxToZimMiscError, __FILE__, __LINE__);
    std::vector<PyxToZimEdge::Piece> pieces = edge->GetPiecesOn(face, _sides[k]);
    for (const PyxToZimEdge::Piece& p : pieces) made.uses.push_back(p.use);
    // An edge too small for the older model leaves a gap in the loop.
    if (pieces.empty()) PyxToZimRaiseInternal(PyxToZimElementTooSmall, __FILE__, __LINE__);
    if (_sides[k] != 1) std::reverse(pieces.begin(), pieces.end());
    for (const PyxToZimEdge::Piece& p : pieces) {
      Stretch s;
      s.use = p.use;
      s.pcurve = p.pcurve;
      s.edge = edge;
      s.side = _sides[k];
      s.from = p.from;
      s.to = p.to;
      s.sense = p.sense;
      s.a = _sides[k] == 1 ? p.from : p.to;
      s.b = _sides[k] == 1 ? p.to : p.from;
      loop.push_back(s);
    }
  }
  if (_split != 1 && _split != 2) Refuse();
  const int d = _split == 1 ? 0 : 1;
  const int other = 1 - d;
  KROSurLimits max;
  surface->GetMaxLimits(max);
  const double min = Coord(max.GetLow(), d), p = period[d];
  const double slack = KROEpsg * std::fmax(1.0, p);
  // The older surface is made over one period from a seam line.
  const KROSurLimits& window = converter->GetAccumulatedLimits();
  const double low = Coord(window.GetLow(), d), high = Coord(window.GetHigh(), d);
  if (std::fabs(low - (min + std::round((low - min) / p) * p)) > slack || high - low > p + slack) Refuse();
  // Unwrapped, each stretch in its period.
  KROSurParam last;
  for (size_t i = 0; i < loop.size(); ++i) {
    Stretch& s = loop[i];
    const KROSurParam a = s.pcurve->EvalSurParam(s.a), b = s.pcurve->EvalSurParam(s.b);
    if (i > 0) Carry(a, last, periodic, period, s.offset);
    s.start = KROSurParam(a.GetU() + s.offset[0], a.GetV() + s.offset[1]);
    s.end = KROSurParam(b.GetU() + s.offset[0], b.GetV() + s.offset[1]);
    last = s.end;
    KROSurLimits box;
    const KROCrvLimits range{KROCrvParam(std::fmin(s.a, s.b), s.pcurve), KROCrvParam(std::fmax(s.a, s.b), s.pcurve)};
    s.pcurve->GetParamBox(box, &range);
    const double l = Coord(box.GetLow(), d) + s.offset[d], h = Coord(box.GetHigh(), d) + s.offset[d];
    s.onLine = h - l <= slack && std::fabs(l - (min + std::round((l - min) / p) * p)) <= slack;
    s.cell = std::floor((0.5 * (l + h) - min) / p);
    if (!s.onLine && (l < min + s.cell * p - slack || h > min + (s.cell + 1) * p + slack)) Refuse();
  }
  // A stretch along a seam line belongs to the period of the stretch before
  // it.
  size_t anchor = loop.size();
  for (size_t i = 0; i < loop.size(); ++i)
    if (!loop[i].onLine) anchor = i;
  if (anchor == loop.size()) Refuse();
  for (size_t n = 1; n <= loop.size(); ++n) {
    const size_t i = (anchor + n) % loop.size();
    if (loop[i].onLine) loop[i].cell = loop[(i + loop.size() - 1) % loop.size()].cell;
  }
  // Each piece was written onto the older surface by the whole periods that
  // place it there; its period must be the one it lies in here. A piece
  // along a seam line is placed on the older surface's first seam line,
  // which bounds the period on the line's other side: where it bounds the
  // period before, it is written again on the last seam line and merged
  // onto the same curve (the edge's other face sides keep their uses).
  for (Stretch& s : loop) {
    const KROCrvParam first(s.a, s.pcurve), second(s.b, s.pcurve);
    double shift[2] = {0, 0};
    converter->GetPeriodShift(s.pcurve, &first, &second, shift[0], shift[1]);
    const double wanted = s.offset[d] + low - min - s.cell * p;
    if (std::fabs(shift[d] - wanted) <= slack) continue;
    if (!s.onLine) Refuse();
    shift[d] = wanted;
    KROMathTransformation1D tu(1.0, shift[0]), tv(1.0, shift[1]);
    PyxToZimPCurveConvert convert(_factory, model, s.pcurve, s.sense, KROCrvParam(s.from, s.pcurve),
                                  KROCrvParam(s.to, s.pcurve), support, converter->GetFittedSurface(), &tu, &tv);
    convert.EdgeConvert();
    const int replacement = convert.GetZimEdge();
    made.uses.push_back(replacement);
    int32_t merged = 0, error = 0;
    if (int32_t code = klumer(m, replacement, s.use, merged, error, PyxToZimErasable(_key)))
      PyxToZimRaiseCreation(code, __FILE__, __LINE__);
    if (!merged) Refuse();
    // The first use left alone on the curve goes.
    gieras(m, s.use, error);
    made.uses.erase(std::remove(made.uses.begin(), made.uses.end(), s.use), made.uses.end());
    s.edge->ReplacePiece(face, s.side, s.use, replacement);
    s.use = replacement;
  }
  // The crossings, paired in order along each seam line.
  std::vector<Crossing> crossings;
  for (size_t i = 0; i < loop.size(); ++i) {
    const Stretch& s = loop[i];
    const Stretch& next = loop[(i + 1) % loop.size()];
    if (next.cell == s.cell) continue;
    if (std::fabs(next.cell - s.cell) != 1) Refuse();
    crossings.push_back(Crossing{i, std::fmax(s.cell, next.cell), Coord(s.end, other), s.cell, next.cell});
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
  // One older face per loop traced within a period.
  std::vector<bool> visited(loop.size(), false);
  for (size_t start = 0; start < loop.size(); ++start) {
    if (visited[start]) continue;
    std::vector<int32_t> uses;
    size_t i = start;
    for (size_t guard = 0;; ++guard) {
      if (guard > loop.size() + crossings.size() || visited[i]) Refuse();
      visited[i] = true;
      uses.push_back(loop[i].use);
      const size_t c = crossingAfter[i];
      size_t next = (i + 1) % loop.size();
      if (c < crossings.size()) {
        // Along the cut to the partner crossing, where the loop comes back
        // into this period.
        const Crossing& x = crossings[c];
        const Crossing& back = crossings[x.partner];
        uses.push_back(cuts[x.cut].uses[x.from == x.line - 1 ? 0 : 1]);
        next = (back.after + 1) % loop.size();
      }
      if (next == start) break;
      i = next;
    }
    const int32_t size = static_cast<int32_t>(uses.size());
    int32_t built = 0, diagnostic = 0, error = 0;
    const int32_t code = crefa2(m, 1, &size, uses.data(), support, supportType, built, diagnostic, error);
    if (code != 0 && code != 1) PyxToZimRaiseCreation(code, __FILE__, __LINE__);
    if (diagnostic != 0) Refuse(diagnostic);
    made.faces.push_back(built);
  }
  made.kept = true;
  for (int32_t f : made.faces) {
    modtys(f, 0);
    AddResult(f, PyxToZimBind(f, "KROFace", model));
  }
}
