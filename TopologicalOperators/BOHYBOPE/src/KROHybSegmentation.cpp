// Segmentation of a wire at vertices. Each cutting vertex is located on
// the wire (an edge it lies inside, at its parameter on the edge's curve,
// or a vertex of the wire); the result wire is built anew from the pieces
// of the edges between the cuts, over the edges' own curves, in the wire's
// order and direction, trimmed to the first and last cut when asked.
#include "KROHybSegmentation.h"

#include "KROHybCurvePieces.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROCurve.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROHybErrors.h"
#include "KROHybOperatorCx2.h"
#include "KROHybTools.h"
#include "KROMassProperties1D.h"
#include "KROMathPoint.h"
#include "KROPLXOutput.h"
#include "KROPoint.h"
#include "KROTopOpErrorCommon.h"
#include "KROTopOpInError.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "KROWireStatus.h"

namespace {

// The operator's input errors, with their numbers and, for a dimension, the
// dimension expected.
[[noreturn]] void Raise(unsigned int number, const char* key, const char* param = nullptr) {
  KROTopOpInError* error = new KROTopOpInError(number, key, KRO_BREPOPS_CATALOG);
  if (param) error->AddNLSParameter(param);
  error->Throw(__FILE__, __LINE__, nullptr);
  __builtin_unreachable();
}

// An edge of the wire over its reference curve, in the wire's direction:
// the parameters where it starts and ends along the wire.
struct WireEdge {
  KROEdge* edge;
  KROCurve* curve;
  double from, to;
  KROVertex *start, *end;  // in the wire's direction
  bool shortEdge;
};

// A cut: the position along the wire (edge index + fraction from the
// edge's start along the wire), the parameter on the edge's curve, the
// vertex, whether it falls inside the edge, and whether it is forced at
// the edge's end (leaving a piece of no length there).
struct Cut {
  double position;
  int edge;
  double param;
  KROVertex* vertex;
  bool inside;
  bool forced = false;
};

class KROHybSegmentWire : public KROHybOperatorCx2 {
 public:
  KROHybSegmentWire(KROGeoFactory* factory, KROWire* wire, std::vector<KROVertex*> vertices,
                    std::vector<KROVertex*> multi, int mode, KROPLXJournalList* journal)
      : KROHybOperatorCx2(factory, nullptr, journal),
        _Wire(wire),
        _Vertices(std::move(vertices)),
        _Multi(std::move(multi)),
        _Mode(mode),
        _Resolution(factory->GetResolution(0)) {}
  ~KROHybSegmentWire() override { _Wire = nullptr; }
  KROHybSegmentWire(const KROHybSegmentWire&) = delete;
  KROHybSegmentWire& operator=(const KROHybSegmentWire&) = delete;

  void Run() override {
    if (IsRunDone()) KRO_HYB_RAISE_INPUT(0x20008);
    ReadEdges();
    MoveOffShortEdges();
    // Only the cutting vertices among the forced ones count.
    _Multi.erase(std::remove_if(_Multi.begin(), _Multi.end(),
                                [&](KROVertex* v) {
                                  return std::find(_Vertices.begin(), _Vertices.end(), v) == _Vertices.end();
                                }),
                 _Multi.end());
    std::vector<Cut> cuts;
    for (KROVertex* v : _Vertices) Locate(v, cuts);
    std::sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) { return a.position < b.position; });
    double first = 0.0, last = static_cast<double>(_Edges.size());
    if (_Mode == 1) {
      // Trimmed to the first and last cut met: nothing between them (fewer
      // than two cuts on the wire, or all at one place) is no result.
      if (cuts.size() < 2 || !(cuts.back().position > cuts.front().position)) RaiseEmpty();
      first = cuts.front().position;
      last = cuts.back().position;
    }
    Build(cuts, first, last);
    SetRunDone(1);
  }

 private:
  void ReadEdges() {
    _Edges.clear();
    for (int32_t i = 1; i <= _Wire->GetNbCellUses(); ++i) {
      int16_t o = 1;
      KROEdge* e = static_cast<KROEdge*>(_Wire->GetCell(i, &o));
      KROEdgeCurve* ec = e->GetCurve();
      KROCurve* curve = ec->GetReferenceCurve();
      KROCrvParam a, b;
      e->GetVerticesParamsOnEdgeCurve(&a, &b);
      double pa = ec->GetParamOnCurve(a, curve).GetParam(), pb = ec->GetParamOnCurve(b, curve).GetParam();
      KROVertex *va = nullptr, *vb = nullptr;
      e->GetVertices(&va, &vb);
      if (o < 0) {
        std::swap(pa, pb);
        std::swap(va, vb);
      }
      const double length = std::fabs(KROMassProperties1D(curve).GetLengthFromParams(pa, pb));
      _Edges.push_back({e, curve, pa, pb, va, vb, length < _Resolution});
    }
  }

  // The point of the vertex, when it has one.
  static bool PointOf(KROVertex* v, KROMathPoint& p) {
    KROPoint* point = v ? v->GetPoint() : nullptr;
    if (point) p = point->GetMathPoint();
    return point != nullptr;
  }

  // The foot of P on the edge's curve within the edge, when P lies on it.
  bool FootOn(const WireEdge& w, const KROMathPoint& p, double& param, KROMathPoint& foot) const {
    KROCrvParam t;
    const KROCrvLimits span(std::min(w.from, w.to), std::max(w.from, w.to));
    if (!w.curve->GetParamOfPoint(p, t, &span)) return false;
    w.curve->Evaluate(t.GetParam(), &foot);
    param = t.GetParam();
    return foot.DistanceTo(p) <= _Resolution;
  }

  // The vertex of the nearest edge of usable length from the short edge at
  // `index` going by `step`, on the side facing it; none past the wire's
  // ends.
  KROVertex* NonDegenerateVertex(long index, long step) const {
    const long n = static_cast<long>(_Edges.size());
    long j = index + step;
    while (j >= 0 && j < n && _Edges[static_cast<size_t>(j)].shortEdge) j += step;
    if (j < 0 || j >= n) return nullptr;
    const WireEdge& w = _Edges[static_cast<size_t>(j)];
    return step < 0 ? w.end : w.start;
  }

  // A cutting vertex lying on an edge too short to be cut is replaced by
  // the nearer of the vertices bounding the run of short edges it lies in,
  // the one after it on a tie; it is dropped when there is neither.
  void MoveOffShortEdges() {
    for (KROVertex*& v : _Vertices) {
      KROMathPoint p;
      if (!PointOf(v, p)) continue;
      for (size_t i = 0; i < _Edges.size(); ++i) {
        double t = 0.0;
        KROMathPoint foot;
        if (!_Edges[i].shortEdge || !FootOn(_Edges[i], p, t, foot)) continue;
        KROVertex* before = NonDegenerateVertex(static_cast<long>(i), -1);
        KROVertex* after = NonDegenerateVertex(static_cast<long>(i), 1);
        KROMathPoint pb, pa;
        if (!before || !PointOf(before, pb))
          v = after;
        else if (!after || !PointOf(after, pa))
          v = before;
        else
          v = pa.DistanceTo(foot) <= pb.DistanceTo(foot) ? after : before;
        break;
      }
    }
  }

  // Whether the vertex forces a cut at an edge's end; a forced vertex
  // forces one cut only.
  bool Forced(KROVertex* v) {
    auto it = std::find(_Multi.begin(), _Multi.end(), v);
    if (it == _Multi.end()) return false;
    _Multi.erase(it);
    return true;
  }

  // The cut of the vertex on the wire, when it lies on it.
  void Locate(KROVertex* v, std::vector<Cut>& cuts) {
    if (!v) return;
    for (size_t i = 0; i < _Edges.size(); ++i) {
      if (v == _Edges[i].start || v == _Edges[i].end) {
        const bool atStart = v == _Edges[i].start;
        const bool forced = Forced(v);
        cuts.push_back({static_cast<double>(atStart ? i : i + 1), static_cast<int>(i),
                        atStart ? _Edges[i].from : _Edges[i].to, v, forced, forced});
        return;
      }
    }
    KROMathPoint p;
    if (!PointOf(v, p)) return;
    for (size_t i = 0; i < _Edges.size(); ++i) {
      const WireEdge& w = _Edges[i];
      double t = 0.0;
      KROMathPoint foot;
      if (w.shortEdge || !FootOn(w, p, t, foot)) continue;
      KROMassProperties1D mp(w.curve);
      const double l1 = std::fabs(mp.GetLengthFromParams(w.from, t));
      const double l2 = std::fabs(mp.GetLengthFromParams(t, w.to));
      if (l1 <= _Resolution || l2 <= _Resolution) {
        const bool atStart = l1 <= _Resolution;
        const bool forced = Forced(v);
        cuts.push_back({static_cast<double>(atStart ? i : i + 1), static_cast<int>(i), atStart ? w.from : w.to, v,
                        forced, forced});
      } else {
        cuts.push_back({i + l1 / (l1 + l2), static_cast<int>(i), t, v, true});
      }
      return;
    }
  }

  // The pieces between `first` and `last` along the wire, cut at the
  // inside cuts, built as one wire; then their names.
  void Build(const std::vector<Cut>& cuts, double first, double last) {
    struct Piece {
      int edge;
      double from, to;
      bool cutStart, cutEnd;  // the piece starts (ends) at a cut inside its edge
    };
    std::vector<Piece> pieces;
    for (size_t i = 0; i < _Edges.size(); ++i) {
      const WireEdge& w = _Edges[i];
      if (w.shortEdge) continue;
      struct At {
        double position, param;
        bool forced;
      };
      std::vector<At> at;
      at.push_back({static_cast<double>(i), w.from, false});
      for (const Cut& c : cuts)
        if (c.inside && c.edge == static_cast<int>(i)) at.push_back({c.position, c.param, c.forced});
      at.push_back({static_cast<double>(i + 1), w.to, false});
      for (size_t k = 0; k + 1 < at.size(); ++k) {
        if (at[k].position < first || at[k + 1].position > last) continue;
        // A piece of no length is kept only beside a forced cut.
        if (std::fabs(at[k + 1].position - at[k].position) <= 0.0 && !at[k].forced && !at[k + 1].forced) continue;
        pieces.push_back({static_cast<int>(i), at[k].param, at[k + 1].param, k > 0, k + 2 < at.size()});
      }
    }
    if (pieces.empty()) RaiseEmpty();
    std::vector<kro_hyb::CurvePiece> parts;
    for (const Piece& p : pieces)
      parts.push_back({_Edges[p.edge].curve, KROCrvLimits(std::min(p.from, p.to), std::max(p.from, p.to)),
                       p.to >= p.from ? int16_t(1) : int16_t(-1)});
    // A closed wire kept whole stays closed, starting where it started.
    const bool closed = _Wire->IsClosed() && first <= 0.0 && last >= static_cast<double>(_Edges.size());
    KROWire* result = kro_hyb::BuildWireOfPieces(GetFactory(), parts, GetTargetBody(), closed);
    // Names: each piece from its edge; its start vertex from the edge cut
    // there, else from the input vertex; the last end likewise.
    KROHybDocker* dock = GetDocker();
    const KROWireStatus out(result);
    std::vector<bool> kept(_Edges.size(), false);
    for (size_t k = 0; k < pieces.size(); ++k) {
      const Piece& p = pieces[k];
      const WireEdge& w = _Edges[p.edge];
      kept[p.edge] = true;
      dock->Report(23, w.edge, result->GetCell(static_cast<int32_t>(k + 1)));
      KROVertex* v = out.GetVertex(static_cast<int32_t>(k));
      if (p.cutStart)
        dock->ReportCreationOnElem(w.edge, v);
      else
        dock->Report(23, w.start, v);
      if (k + 1 == pieces.size() && !closed) {
        KROVertex* e = out.GetVertex(static_cast<int32_t>(k + 1));
        if (p.cutEnd)
          dock->ReportCreationOnElem(w.edge, e);
        else
          dock->Report(23, w.end, e);
      }
    }
    for (size_t i = 0; i < _Edges.size(); ++i)
      if (!kept[i]) dock->ReportDeletionOnElem(_Edges[i].edge);
  }

  // An empty result (nothing was built in the target body yet).
  [[noreturn]] void RaiseEmpty() {
    if (IsDumpActive()) KROPLXOutput::std_out << "          (SegmentWire):: result is empty" << "\n";
    Raise(15, "TopOpIntBadTopology");
  }

  KROWire* _Wire;
  std::vector<KROVertex*> _Vertices;
  std::vector<KROVertex*> _Multi;  // the cutting vertices forcing a cut even at an edge's end
  int _Mode;
  double _Resolution;
  std::vector<WireEdge> _Edges;
};

// The vertices of the body's vertex domains, in order.
std::vector<KROVertex*> VerticesOf(const KROBody* body) {
  std::vector<KROVertex*> out;
  for (KRODomain* d : kro_hyb::DomainsOf(body, 0))
    for (int32_t i = 1; i <= d->GetNbCellUses(); ++i)
      if (KROVertex* v = dynamic_cast<KROVertex*>(d->GetCell(i))) out.push_back(v);
  return out;
}

KROHybOperator* Make(KROGeoFactory* factory, const KROBody* wireBody, const KROBody* pointsBody, KROWire* wire,
                     std::vector<KROVertex*> vertices, int mode, KROSkillValue skill, KROPLXJournalList* journal,
                     std::vector<KROVertex*> multi = {}) {
  if (mode == 1 && vertices.size() == 1) Raise(10, "TopOpInInvalidGeometry");
  std::unique_ptr<KROHybSegmentWire> op(
      new KROHybSegmentWire(factory, wire, std::move(vertices), std::move(multi), mode, journal));
  op->AddBodyReportCopy(const_cast<KROBody*>(wireBody), 40);
  if (pointsBody) op->AddBodyReportCopy(const_cast<KROBody*>(pointsBody), 41);
  if (skill == 0) op->Run();
  return op.release();
}

KROHybOperator* FromBodies(KROGeoFactory* factory, const KROBody* wireBody, const KROBody* pointsBody,
                           KROHybSegmentationMode mode, KROSkillValue skill, KROPLXJournalList* journal,
                           const KROBody* multiBody = nullptr) {
  if (!factory || !wireBody || !pointsBody) Raise(0, "TopOpInNull");
  for (const KROBody* b : {wireBody, pointsBody})
    if (!factory->IsValidObject(b)) Raise(0, "TopOpInNull");
  if (wireBody->GetNbDomains() != 1 || pointsBody->GetNbDomains() < 1) Raise(2, "TopOpInInvalidProfileBody");
  KROWire* wire = dynamic_cast<KROWire*>(wireBody->GetDomain(1));
  if (!wire || wire->GetLowDimension() != 1) Raise(7, "TopOpInInvalidDimension", "1");
  std::vector<KROVertex*> vertices = VerticesOf(pointsBody);
  if (vertices.empty()) Raise(7, "TopOpInInvalidDimension", "0");
  // The vertices of the forcing body; those that cut are kept by the run.
  std::vector<KROVertex*> multi;
  if (multiBody && factory->IsValidObject(multiBody)) {
    KROListPtrKROCell cells;
    multiBody->GetAllCells(cells, 0);
    for (int32_t i = 1; i <= cells.Size(); ++i)
      if (KROVertex* v = dynamic_cast<KROVertex*>(cells[i])) multi.push_back(v);
  }
  return Make(factory, wireBody, pointsBody, wire, std::move(vertices), mode, skill, journal, std::move(multi));
}

}  // namespace

KROHybOperator* CreateHybSegmentation(KROGeoFactory* factory, const KROBody* wireBody, const KROBody* pointsBody,
                                      KROBody*, KROHybSegmentationMode mode, KROSkillValue skill,
                                      KROPLXJournalList* journal, short) {
  return FromBodies(factory, wireBody, pointsBody, mode, skill, journal);
}

KROHybOperator* CreateHybSegmentation(KROGeoFactory* factory, const KROBody* wireBody, KROListPtrKROBody* pointBodies,
                                      KROBody*, KROHybSegmentationMode mode, KROSkillValue skill,
                                      KROPLXJournalList* journal, short) {
  if (!pointBodies || pointBodies->Size() < 1) Raise(0, "TopOpInNull");
  return FromBodies(factory, wireBody, (*pointBodies)[1], mode, skill, journal,
                    pointBodies->Size() >= 2 ? (*pointBodies)[2] : nullptr);
}

KROHybOperator* CreateHybSegmentation(KROGeoFactory* factory, const KROBody* wireBody, const KROBody* pointsBody,
                                      const KROWire* wire, KROVertex** vertices, int count, KROBody*,
                                      KROHybSegmentationMode mode, KROSkillValue skill, KROPLXJournalList* journal) {
  if (!factory || !wire || !vertices || count <= 0) Raise(0, "TopOpInNull");
  return Make(factory, wireBody, pointsBody, const_cast<KROWire*>(wire),
              std::vector<KROVertex*>(vertices, vertices + count), mode, skill, journal);
}
