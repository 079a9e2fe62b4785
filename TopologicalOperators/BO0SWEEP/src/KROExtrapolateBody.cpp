// Straight extension of a one-wire body at its end vertices.
#include "KROExtrapolateBody.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "KROBody.h"
#include "KRODomain.h"
#include "KRODynIntersectionCrvBodyCreate.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROLine.h"
#include "KROMathConstants.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalInfo.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPoint.h"
#include "KROPLXOutput.h"
#include "KROSweepTrace.h"
#include "KROTopCheckJournal.h"
#include "KROSurParam.h"
#include "KROTopOpErrorCommon.h"
#include "KROTopOpIntError.h"
#include "KROVertex.h"
#include "KROWireOperator.h"
#include "KROWireTools.h"

namespace {

// Ends the call by throwing, so the code after a failed check can rely on the condition having
// held. The number and key together select the message in the catalog.
[[noreturn]] void Bad(int number, const char* key) {
  (new KROTopOpIntError(number, key, KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
}

// Answers from the curve's type first, then through an edge curve's reference curve, and last from
// its mathematical definition. A curve of another class whose definition is a line therefore still
// counts as straight, which lets Run replace its edge instead of adding one.
bool IsStraight(KROCurve* curve) {
  if (dynamic_cast<KROLine*>(curve) || dynamic_cast<KROPLine*>(curve)) return true;
  if (auto* edgeCurve = dynamic_cast<KROEdgeCurve*>(curve)) {
    KROCurve* reference = edgeCurve->GetReferenceCurve();
    // An edge curve that names itself as its reference would recurse without end, so it falls
    // through to the definition test.
    if (reference && reference != curve) return IsStraight(reference);
  }
  // The definition is the caller's to free.
  const std::unique_ptr<KROMathGeometry> definition(curve->GetMathDefinition());
  return dynamic_cast<KROMathLine*>(definition.get()) != nullptr;
}

// Takes over `info`: it is handed to the journal, or freed here when there is none, so callers can
// pass a new one without testing the journal. A null `from` or `to` leaves that side of the report
// empty, as a deletion needs for its results.
void Report(KROPLXJournalList* journal, int type, KROGeometry* from, KROGeometry* to, KROPLXJournalInfo* info) {
  if (!journal) {
    delete info;
    return;
  }
  KROListPtrKROGeometry origins, results;
  if (from) origins.Append(from);
  if (to) results.Append(to);
  journal->Report(type, origins, results, info);
}

// Whether the vertex bounds exactly one edge of the wire.
bool WireEnd(KRODomain* wire, KROVertex* vertex) {
  int uses = 0;
  for (int32_t k = 1; k <= wire->GetNbCellUses(); ++k) {
    KROVertex *s = nullptr, *t = nullptr;
    static_cast<KROEdge*>(wire->GetCell(k))->GetVertices(&s, &t);
    // An edge closed on the vertex adds two, so a vertex where a lone edge closes is not taken for
    // a free end.
    uses += (s == vertex) + (t == vertex);
  }
  return uses == 1;
}

// The eight corners of a box (empty or absent: the origin, eight times).
KROMathPoint Corner(const KROMathBox* box, int i, double bound) {
  // An absent box acts as a zero offset, so the caller can add the corners of two boxes without
  // testing which of them was given.
  if (!box || box->IsEmpty()) return KROMathPoint(0.0, 0.0, 0.0);
  const KROMathPoint lo = box->GetLow(), hi = box->GetHigh();
  auto clamp = [bound](double v) { return std::max(-bound, std::min(bound, v)); };
  // Bits 1, 2 and 4 of `i` pick the high side in X, Y and Z: i = 5 gives high X, low Y, high Z.
  // Each coordinate is held within plus or minus `bound`, so an unbounded box still gives a usable
  // length.
  return KROMathPoint(clamp(i & 1 ? hi.GetX() : lo.GetX()), clamp(i & 2 ? hi.GetY() : lo.GetY()),
                      clamp(i & 4 ? hi.GetZ() : lo.GetZ()));
}

}  // namespace

// The result starts as the input body itself, so a run that extends nothing answers the input, not
// a copy. Code that removes or reports the result must first compare the two pointers.
KROExtrapolateBody::KROExtrapolateBody(KROGeoFactory* factory, KROBody* body, KROSurface* support,
                                       KROPLXJournalList* journal, double defaultLength)
    : _factory(factory), _support(support), _body(body), _default(defaultLength), _result(body), _report(journal) {}

KROExtrapolateBody::~KROExtrapolateBody() = default;

// Records one end for Run to extend. The geometry passed by pointer is copied, with a flag telling
// whether it was given, while the vertex and the limit body are kept as pointers and must live
// until Run has finished.
void KROExtrapolateBody::DefLimitToExtrapolate(KROCell* vertex, const KROMathBox* first,
                                               const KROMathDirection* direction, const KROMathBox* second,
                                               const KROMathPlane* plane, const KROMathLine* line, KROBody* limit,
                                               double length) {
  // A third limit, a null cell or a cell that is not a vertex is dropped without an error.
  if (_count >= 2 || !vertex || vertex->GetDimension() != 0) return;
  Limit& l = _limits[_count++];
  l.vertex = static_cast<KROVertex*>(vertex);
  if ((l.hasFirst = first != nullptr)) l.first = *first;
  if ((l.hasDirection = direction != nullptr)) l.direction = *direction;
  if ((l.hasSecond = second != nullptr)) l.second = *second;
  if ((l.hasPlane = plane != nullptr)) l.plane = *plane;
  if ((l.hasLine = line != nullptr)) l.line = *line;
  l.body = limit;
  l.length = length;
}

void KROExtrapolateBody::SetLimitToExtrapolate(KROCell* vertex, const KROMathBox* box) {
  DefLimitToExtrapolate(vertex, nullptr, nullptr, box, nullptr, nullptr, nullptr, 0.0);
}

void KROExtrapolateBody::SetLimitToExtrapolate(KROCell* vertex, const KROMathBox* box, KROBody* limit) {
  // The flag holds for the whole run, not just this end: both extensions then go through
  // KROWireTools and report into a private journal that PassOn rewrites at the end.
  _limited = 1;
  DefLimitToExtrapolate(vertex, nullptr, nullptr, box, nullptr, nullptr, limit, 0.0);
}

// A positive length is used as given and no geometry is consulted. Zero or less makes Run compute
// a length instead.
void KROExtrapolateBody::SetLimitToExtrapolate(KROCell* vertex, double length) {
  _limited = 1;
  DefLimitToExtrapolate(vertex, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, length);
}

void KROExtrapolateBody::SetLimitToExtrapolate(KROCell* vertex, const KROMathBox* first, const KROMathBox* second) {
  DefLimitToExtrapolate(vertex, first, nullptr, second, nullptr, nullptr, nullptr, 0.0);
}

// Here the box is an offset around the end point, not a place in space: its corners are added to
// that point before the distance to the plane is measured.
void KROExtrapolateBody::SetLimitToExtrapolate(KROCell* vertex, const KROMathBox* first, const KROMathPlane* plane,
                                               const KROMathLine* line) {
  DefLimitToExtrapolate(vertex, first, nullptr, nullptr, plane, line, nullptr, 0.0);
}

void KROExtrapolateBody::SetLimitToExtrapolate(KROCell* vertex, const KROMathDirection* direction,
                                               const KROMathBox* box) {
  DefLimitToExtrapolate(vertex, nullptr, direction, box, nullptr, nullptr, nullptr, 0.0);
}

// Answers how far to go from `p` along `d` for the extension to pass every corner of the boxes, or
// for the offset corners to reach the plane. It takes the largest need over the corners, and 0
// means that nothing has to be added.
double KROExtrapolateBody::ComputeExtrapolationLength(const KROMathPoint& p, const KROMathDirection& d,
                                                      const KROMathBox* first, const KROMathDirection* direction,
                                                      const KROMathBox* second, const KROMathPlane* plane,
                                                      const KROMathLine* line) {
  const double bound = _factory->GetModelSize();
  double result = 0.0;
  auto keep = [&result](double candidate) {
    // Corners level with the point or behind it give no positive length and are ignored, so the
    // result never drops below 0.
    if (candidate > KROEpsg) result = std::max(result, candidate);
  };
  const KROMathVector dv(d);
  if (!direction && !plane) {
    for (int i = 0; i < 8; ++i) {
      const KROMathPoint a = Corner(first, i, bound), b = Corner(second, i, bound);
      // Corners of the same index are added, then projected on the direction. With p = (10, 0, 0),
      // d along X, no first box and a second box from X = 0 to 25, the candidates are -10, which
      // is dropped, and 15, which is kept.
      keep((KROMathPoint(a.GetX() + b.GetX(), a.GetY() + b.GetY(), a.GetZ() + b.GetZ()) - p) * dv);
    }
    return result;
  }
  // A direction takes precedence over a plane. The normal is turned to the side of `d`, so `m`,
  // the cosine between them, is not negative and the divisions by it below keep their sign.
  KROMathVector n = direction ? KROMathVector(*direction) : KROMathVector(plane->GetNormal());
  if (n * dv < 0.0) n = -1.0 * n;
  const double m = n * dv;
  // Square to the direction within the resolution: an end tangent computed
  // at right angles comes out a few ulps off it.
  if (m <= KROEpsg) {
    // At right angles no length along `d` makes progress along `n`. For a direction that means no
    // extension, for a plane it is an error, since the plane can't be reached.
    if (direction) return 0.0;
    Bad(16, "TopOpIntBadGeometry");
  }
  KROMathPoint q;
  if (plane && line) {
    const double along = KROMathVector(line->GetDirection()) * n;
    if (std::fabs(along) <= KROEpsg) Bad(16, "TopOpIntBadGeometry");
    const double t = ((plane->GetOrigin() - line->GetOrigin()) * n) / along;
    // The point where the line pierces the plane. It serves as the plane's origin in the turned
    // case below, and a line parallel to the plane has none, hence the error above.
    q = line->GetOrigin() + t * KROMathVector(line->GetDirection());
  }
  // Without a first box every corner is the origin, so one pass gives the plane's answer. A
  // direction always needs the eight corners of the second box.
  const int corners = direction || first ? 8 : 1;
  for (int i = 0; i < corners; ++i) {
    if (direction) {
      // Dividing by the cosine turns a distance along `n` into a length along `d`: a corner 4
      // ahead along `n` with m = 0.5 needs a length of 8.
      keep((Corner(second, i, bound) - p) * n / m);
      continue;
    }
    const KROMathPoint c = Corner(first, i, bound);
    const KROMathPoint x(p.GetX() + c.GetX(), p.GetY() + c.GetY(), p.GetZ() + c.GetZ());
    if (!line) {
      // A point 3 short of the plane with m = 0.5 needs 6. A point already past the plane gives a
      // negative value, which `keep` drops.
      keep(-((x - plane->GetOrigin()) * n) / m);
      continue;
    }
    // x turned about the line until it lies lowest along n.
    const KROMathVector k(line->GetDirection());
    // The foot of `x` on the line. The turn leaves it fixed, so only the radial part `r0` has to
    // be rotated.
    const KROMathPoint f = line->GetOrigin() + ((x - line->GetOrigin()) * k) * k;
    const KROMathVector r0 = x - f;
    // The length needed after a turn by `t`: the point and the direction are both rotated about
    // the line, then the distance to the plane is measured along the rotated direction. A
    // direction parallel to the plane answers 0 instead of dividing by nearly nothing.
    auto length = [&](double t) {
      const KROMathPoint mt = f + std::cos(t) * r0 + std::sin(t) * (k ^ r0);
      const KROMathVector tt = std::cos(t) * dv + std::sin(t) * (k ^ dv) + ((k * dv) * (1.0 - std::cos(t))) * k;
      const double nt = n * tt;
      return std::fabs(nt) <= KROEpsg ? 0.0 : -(n * (mt - q)) / nt;
    };
    // The turned point's height along `n` varies as w cos t + b sin t, lowest where that sum is
    // most negative. For w = 1 and b = 1, atan gives a quarter of pi, the highest place, so pi is
    // added. For negative `w`, atan gives the lowest place directly. A `w` near zero is handled
    // apart to avoid the division.
    const double w = n * r0, b = n * (k ^ r0);
    double t0;
    if (std::fabs(w) < KROEpsg)
      t0 = b > 0.0 ? 3.0 * KROPIBY2 : KROPIBY2;
    else
      t0 = std::atan(b / w) + (w > 0.0 ? KROPI : 0.0);
    double candidate = length(t0);
    if (length(t0 + KROPI) > candidate) candidate = 4.0 * length(t0 + KROPI);
    keep(candidate);
  }
  return result;
}

// Sets `param` to the crossing of the curve and the body with the smallest parameter: crossings at
// 7, 3 and 5 give 3. No crossing is an error, so a caller must pass a curve long enough to meet
// the body.
void KROExtrapolateBody::TrimWireOnBody(KROGeoFactory* factory, KROCurve* curve, KROBody* limit, KROCrvParam& param) {
  if (!limit) Bad(15, "TopOpIntBadTopology");
  std::unique_ptr<KRODynIntersectionCrvBody> op(KRODynCreateIntersectionCrvBody(factory, curve, limit, nullptr));
  if (!op) Bad(15, "TopOpIntBadTopology");
  op->Run();
  op->Beginning();
  bool found = false;
  while (op->NextSolution()) {
    KROCrvParam p;
    op->GetSolution(p);
    // The first solution is taken whatever `param` held on entry, as the caller's value is no real
    // crossing to compare with.
    if (!found || p.GetParam() < param.GetParam()) param = p;
    found = true;
  }
  if (!found) Bad(15, "TopOpIntBadTopology");
}

// Extends the recorded ends one after the other, each step working on the body the previous one
// made. For each end it finds the edge there, the outward tangent and the length, builds the added
// curve, and has a wire operator join it.
void KROExtrapolateBody::Run() {
  _reached.clear();
  std::unique_ptr<KROPLXJournalList> working;
  if (_limited) working.reset(new KROPLXJournalList());
  // In a limited run the steps' reports name intermediate bodies, so they are kept apart and only
  // their outcome reaches the caller's journal.
  KROPLXJournalList* journal = _limited ? working.get() : _report;
  KROVertex* substitute = nullptr;
  for (int i = 0; i < _count; ++i) {
    const Limit& limit = _limits[i];
    // When the previous step replaced the edge that this vertex bounded, the given vertex is no
    // longer in the wire and its successor is used.
    KROVertex* vertex = substitute ? substitute : limit.vertex;
    substitute = nullptr;
    if (_result->GetNbDomains() != 1 || _result->GetDomain(1)->GetLowDimension() != 1) Bad(15, "TopOpIntBadTopology");
    KRODomain* wire = _result->GetDomain(1);
    KROEdge* edge = nullptr;
    int16_t side = 0;
    for (int32_t k = 1; k <= wire->GetNbCellUses(); ++k) {
      auto* e = static_cast<KROEdge*>(wire->GetCell(k));
      KROVertex *s = nullptr, *t = nullptr;
      e->GetVertices(&s, &t);
      if (s != vertex && t != vertex) continue;
      // A vertex shared by two edges is inside the wire, and an edge closed on one vertex has no
      // free end: neither can be extended.
      if (edge || s == t) Bad(15, "TopOpIntBadTopology");
      edge = e;
      side = s == vertex ? 1 : -1;
    }
    // An earlier extension made a new body: the vertex is its copy at the
    // same point, at one end of the wire.
    for (int32_t k = 1; !edge && i > 0 && vertex->GetPoint() && k <= wire->GetNbCellUses(); ++k) {
      auto* e = static_cast<KROEdge*>(wire->GetCell(k));
      KROVertex *s = nullptr, *t = nullptr;
      e->GetVertices(&s, &t);
      for (KROVertex* copy : {s, t})
        if (copy && copy->GetPoint() &&
            copy->GetPoint()->GetMathPoint().DistanceTo(vertex->GetPoint()->GetMathPoint()) <=
                _factory->GetResolution(0) &&
            WireEnd(wire, copy)) {
          edge = e;
          side = copy == s ? 1 : -1;
          vertex = copy;
        }
    }
    if (!edge) Bad(15, "TopOpIntBadTopology");
    // The curve may run against its edge. At the edge's start with orientation -1 the derivative
    // already points outwards, so the product of side and orientation is -1 and the tangent is
    // kept. With orientation 1 it points into the edge and is reversed.
    int16_t orientation = 1;
    KROEdgeCurve* curve = edge->GetCurve(&orientation);
    if (!curve) Bad(15, "TopOpIntBadTopology");
    const bool straight = IsStraight(curve);
    KROVertex *start = nullptr, *end = nullptr;
    edge->GetVertices(&start, &end);
    KROVertex* far = side == 1 ? end : start;
    KROCrvParam ps, pe;
    edge->GetVerticesParamsOnEdgeCurve(&ps, &pe);
    const KROCrvParam& atVertex = side == 1 ? ps : pe;
    const KROMathPoint p = curve->EvalPoint(atVertex);
    const KROMathPoint pFar = curve->EvalPoint(side == 1 ? pe : ps);
    KROMathVector tangent = curve->EvalFirstDeriv(atVertex);
    if (tangent.Norm() < KROEpsg) Bad(15, "TopOpIntBadTopology");
    // Out of the edge: against the edge's run at its start, along it at its end.
    if (side * orientation == 1) tangent = -1.0 * tangent;
    const KROMathDirection d(tangent);
    double length = limit.length > 0.0
                        ? limit.length
                        : ComputeExtrapolationLength(p, d, limit.hasFirst ? &limit.first : nullptr,
                                                     limit.hasDirection ? &limit.direction : nullptr,
                                                     limit.hasSecond ? &limit.second : nullptr,
                                                     limit.hasPlane ? &limit.plane : nullptr,
                                                     limit.hasLine ? &limit.line : nullptr);
    // The default length is added to a given length as well as to a computed one. A given 10 with
    // a default of 2 extends by 12.
    if (_default != 0.0) length += _default;
    if (length <= 0.0) continue;
    // A straight edge can be replaced by one longer line from its far end, which leaves no vertex
    // at the old end. Any other edge keeps its curve and gets a separate straight edge.
    const bool replacing = _replace && straight;
    const KROMathPoint from = replacing ? pFar : p;
    KROMathPoint to = p + length * KROMathVector(d);
    if (limit.body) {
      KROLine* probe = _factory->CreateLine(from, to);
      KROCrvParam cut;
      // The limit body decides where the extension stops, the length only how far the probe
      // searches. A probe too short to meet the body makes the run fail here.
      TrimWireOnBody(_factory, probe, limit.body, cut);
      to = probe->EvalPoint(cut);
      _factory->Remove(probe, 0);
    }
    KROCurve* added = _factory->CreateLine(from, to);
    if (auto* plane = dynamic_cast<KROPlane*>(_support)) {
      KROSurParam a, b;
      plane->GetParamOfPoint(from, a);
      plane->GetParamOfPoint(to, b);
      // On a planar support the line is rebuilt from the same two points in the plane's
      // parameters, so the new edge's curve lies on the support. The space line is then no longer
      // needed.
      _factory->Remove(added, 0);
      added = _factory->CreatePLine(a, b, plane);
    }
    // The curve is reported as made from the edge and then as gone: it links what is built on it
    // to that edge without staying as a result of its own.
    Report(journal, KROPLXJournal::Creation, edge, added, nullptr);
    Report(journal, KROPLXJournal::Deletion, added, nullptr, nullptr);
    KROBody* next = nullptr;
    if ((straight && (_limited || _replace)) || (!straight && _limited)) {
      KROWireTools tool(_factory, _result, replacing ? far : vertex, added, replacing ? edge : nullptr, journal);
      tool.Run();
      next = tool.GetResult();
      if (_limited) Report(journal, KROPLXJournal::Modification, vertex, tool.GetOtherVertex(), new KROPLXJournalInfo(1));
      // The caller's own vertex is kept here, not the copy this step may have worked on, because
      // PassOn must report the change from a cell of the input.
      if (_limited) _reached.push_back(Reached{limit.vertex, tool.GetOtherVertex(), edge, added});
      // Replacing the edge also replaced its far vertex. If the next limit names that vertex, as
      // when both ends of a one-edge wire are extended, the next step starts from the new one.
      if (replacing && i + 1 < _count && _limits[i + 1].vertex == far) substitute = tool.GetNewVertex();
    } else {
      KROWireOperator op(_factory, _result, vertex, added, KROBodyFreezeOn, journal);
      op.Run();
      next = op.GetResult();
      // The wire's new free end, which the wire operator reports nowhere,
      // comes from the edge extended: a later extension (at the other end)
      // that copies it reports it changed, so it must be made first.
      KROListPtrKROCell vertices;
      if (journal && next) next->GetAllCells(vertices, 0);
      for (int32_t k = 1; k <= vertices.Size(); ++k)
        if (!_body->HoldsCell(vertices[k]) && !journal->SearchReportsAbout(vertices[k]))
          Report(journal, KROPLXJournal::Creation, edge, vertices[k], nullptr);
    }
    // Bodies made by earlier steps are removed once the next one exists. The input body belongs to
    // the caller and stays.
    if (_result != _body) _factory->Remove(_result, 0);
    _result = next;
  }
  if (_limited && _report) PassOn(*working);
}

// Rewrites the private journal for the caller, so that the result's cells are reported straight
// from the input's cells and no intermediate body is named. The order matters: changes and
// creations come first, as the deletions are found by what is still unreported, and the check
// needs the finished report.
void KROExtrapolateBody::PassOn(KROPLXJournalList& working) {
  const bool trace = kro_brepops::SweepTraceOn();
  if (trace) {
    KROPLXOutput::_std_out << "avant duplicate\n";
    working.Dump(KROPLXOutput::_std_out);
  }
  const auto report = [this](int type, KROListPtrKROGeometry& olds, KROGeometry* made, KROPLXJournalInfo* info) {
    KROListPtrKROGeometry news;
    news.Append(made);
    _report->Report(type, olds, news, info);
  };
  // The input's cells a cell of a step's body comes from, through the
  // working journal (the copies, the edges replaced and extended).
  const auto inputOrigins = [&](KROGeometry* cell) {
    KROListPtrKROGeometry olds;
    const KROListPtrKROGeometry firsts = working.FindFirsts(cell);
    for (int32_t k = 1; k <= firsts.Size(); ++k) {
      auto* origin = dynamic_cast<KROCell*>(firsts[k]);
      // Intermediate cells are filtered out, and an origin reached along several paths is listed
      // once.
      if (origin && _body->HoldsCell(origin) && olds.Locate(origin) <= 0) olds.Append(origin);
    }
    return olds;
  };
  // Each extended end: the vertex given, changed into the wire's new end.
  std::vector<KROCell*> ends;
  for (const Reached& reached : _reached) {
    KROCell* end = nullptr;
    const KROListPtrKROGeometry lasts = working.FindLasts(reached.end);
    // A later step may have copied this end, so its last images are searched for one the result
    // holds. If there is none, the end itself is used when it is still in the result.
    for (int32_t k = 1; k <= lasts.Size() && !end; ++k)
      if (auto* cell = dynamic_cast<KROCell*>(lasts[k])) end = _result->HoldsCell(cell) ? cell : nullptr;
    if (!end && _result->HoldsCell(reached.end)) end = reached.end;
    if (end) ends.push_back(end);
  }
  // Every cell of the result the input does not hold comes from the input's
  // cells it was copied or extended from: an edge from one edge is that
  // edge changed; what an extension made from a curve comes from the edge
  // it extends.
  KROListPtrKROCell cells;
  for (int16_t dimension : {1, 0}) {
    cells.RemoveAll();
    _result->GetAllCells(cells, dimension);
    for (int32_t i = 1; i <= cells.Size(); ++i) {
      KROCell* cell = cells[i];
      // Cells shared with the input have not changed, and the extended ends get their own report
      // below. Reporting either here would list it wrongly or twice.
      if (_body->HoldsCell(cell) || std::find(ends.begin(), ends.end(), cell) != ends.end()) continue;
      KROListPtrKROGeometry olds = inputOrigins(cell);
      // A cell with no traceable origin is credited to the edge of the first extension that leads
      // back to the input, together with that edge itself when the input holds it.
      if (olds.Size() == 0)
        for (const Reached& reached : _reached) {
          KROListPtrKROGeometry edges = inputOrigins(reached.edge);
          if (_body->HoldsCell(reached.edge) && edges.Locate(reached.edge) <= 0) edges.Append(reached.edge);
          for (int32_t k = 1; k <= edges.Size(); ++k)
            if (olds.Locate(edges[k]) <= 0) olds.Append(edges[k]);
          if (olds.Size() > 0) break;
        }
      if (olds.Size() == 0) continue;
      // One edge from one edge is a modification. An edge from two edges, or a vertex from an
      // edge, is a creation.
      const bool change = dimension == 1 && olds.Size() == 1 && dynamic_cast<KROCell*>(olds[1])->GetDimension() == 1;
      report(change ? KROPLXJournal::Modification : KROPLXJournal::Creation, olds, cell, nullptr);
    }
  }
  for (size_t i = 0; i < _reached.size() && i < ends.size(); ++i) {
    KROListPtrKROGeometry olds;
    olds.Append(_reached[i].vertex);
    report(KROPLXJournal::Modification, olds, ends[i], new KROPLXJournalInfo(1));
  }
  // The input's cells the result does not hold and nothing above comes
  // from went: an edge replaced whose images all went, say.
  KROListPtrKROCell given;
  _body->GetAllCells(given, 1);
  _body->GetAllCells(given, 0);
  for (int32_t i = 1; i <= given.Size(); ++i)
    if (!_result->HoldsCell(given[i]) && !_report->SearchReportsAbout(given[i])) _report->ReportDeletion(given[i]);
  if (trace) {
    KROPLXOutput::_std_out << "apres duplicate\n";
    _report->Dump(KROPLXOutput::_std_out);
  }
  // When nothing was extended the result is the input itself, and there is no copy to report.
  if (_result != _body) _report->ReportCopy(KROPLXJournal::CopyInherited, _body, _result);
  KROTopCheckJournal check(_report, _result, _body, 1);
  check.Check();
}
