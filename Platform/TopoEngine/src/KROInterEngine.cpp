// The intersection engine on the system's cell-by-cell intersection.
//
// Every call runs the intersection of two bodies, copies the input cells
// each result cell lies on with their sides, maps result vertices lying
// within resolution of an input vertex onto that vertex, and destroys the
// intersection, which removes its attributes from every cell. The running
// accounts the intersection writes are silenced unless tracing is on.
#include <algorithm>
#include <map>
#include <memory>

#include "KROBody.h"
#include "KROBoundaryIterator.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROFactoryTransaction.h"
#include "KROGeoFactory.h"
#include "KROInter.h"
#include "KROObjectArgument.h"
#include "KROTopOpErrorConverter.h"
#include "KROPLXDebug.h"
#include "KROPLXOutput.h"
#include "KROPoint.h"
#include "KROPointOnEdgeCurve.h"
#include "KROTopEngineRegistry.h"
#include "KROTopoEngine.h"
#include "KROVertex.h"

namespace {

// Silences the modeler's standard streams for the life of the object unless
// the platform's trace level is positive.
class QuietStreams {
 public:
  QuietStreams() : _quiet(KROPLXDebug::TraceOn <= 0) {
    if (!_quiet) return;
    KROPLXOutput* streams[3] = {&KROPLXOutput::_std_out, &KROPLXOutput::_std_err, &KROPLXOutput::_std_errtrace};
    for (int i = 0; i < 3; ++i) {
      _active[i] = streams[i]->IsActive();
      streams[i]->SetActive(0);
    }
  }
  ~QuietStreams() {
    if (!_quiet) return;
    KROPLXOutput* streams[3] = {&KROPLXOutput::_std_out, &KROPLXOutput::_std_err, &KROPLXOutput::_std_errtrace};
    for (int i = 0; i < 3; ++i) streams[i]->SetActive(_active[i]);
  }
  QuietStreams(const QuietStreams&) = delete;
  QuietStreams& operator=(const QuietStreams&) = delete;

 private:
  bool _quiet;
  int _active[3] = {1, 1, 1};
};

class InterEngine : public KROTopEngine {
 public:
  void Intersect(KROGeoFactory* factory, KROBody* first, KROBody* second, KROPLXJournalList* journal,
                 KROTopEngineIntersection& out) override {
    out.result = nullptr;
    out.cells.clear();
    QuietStreams quiet;
    KROFactoryTransaction made(factory);
    KRO_TRY {
      if (!factory) KROCheckObjectArgument(nullptr, "factory");
      KROCheckObjectArgument(first, "first", factory);
      KROCheckObjectArgument(second, "second", factory);
      for (KROCell* c : Run(factory, first, second, journal, out))
        if (factory->IsValidObject(c)) factory->Remove(c, 0);
    }
    KRO_CATCH(KROError, e) {
      out.result = nullptr;
      out.cells.clear();
      KROTopOpErrorConverter(e);
      e->Throw(nullptr, 0, nullptr);
    }
    KRO_ENDTRY
    made.Commit();
  }

  void GetAttributeKeys(std::vector<int32_t>& keys) const override { keys = _keys; }

 private:
  // Answers the result vertices replaced by input vertices; they leave the
  // factory once the intersection is gone.
  std::vector<KROCell*> Run(KROGeoFactory* factory, KROBody* first, KROBody* second, KROPLXJournalList* journal,
                            KROTopEngineIntersection& out) {
    KROInter inter(factory, first, second, journal);
    _keys = {inter.GetKeyGround(), inter.GetKeyLying()};
    inter.Run();
    inter.CompleteResult();
    KROBody* result = inter.GetResult();
    KROListPtrKROCell cells = inter.GetIntersectionCells();
    cells.RemoveDuplicates();
    const double resolution = factory->GetResolution();
    std::vector<KROCell*> removed;
    for (int i = 1; i <= cells.Size(); ++i) {
      KROCell* r = cells[i];
      KROTopEngineCell record;
      record.cell = r;
      KROCell** on = nullptr;
      int16_t* sides = nullptr;
      const int32_t n = inter.GetIntersectingCells(r, on, sides);
      for (KROBody* body : {first, second}) {
        for (int32_t k = 0; k < n; ++k) {
          if (!body->HoldsCell(on[k])) continue;
          const bool known = std::any_of(record.supports.begin(), record.supports.end(),
                                         [&](const KROTopEngineSupport& s) { return s.cell == on[k]; });
          if (!known) record.supports.push_back({on[k], sides[k]});
        }
      }
      if (r->GetDimension() == 0) {
        if (KROVertex* input = InputVertexAt(static_cast<KROVertex*>(r), record, resolution)) {
          Substitute(result, static_cast<KROVertex*>(r), input);
          removed.push_back(r);
          // The record names the input vertex; it lies on the other body's
          // cells and on itself.
          KROBody* own = first->HoldsCell(input) ? first : second;
          std::vector<KROTopEngineSupport> supports;
          for (const KROTopEngineSupport& s : record.supports)
            if (!own->HoldsCell(s.cell)) supports.push_back(s);
          supports.push_back({input, 2});
          if (own == first) std::rotate(supports.begin(), supports.end() - 1, supports.end());
          record.cell = input;
          record.supports = supports;
        }
      }
      out.cells.push_back(record);
    }
    MergeDuplicateEdges(result, out, resolution, removed);
    for (KROTopEngineCell& c : out.cells)
      std::stable_partition(c.supports.begin(), c.supports.end(),
                            [first](const KROTopEngineSupport& s) { return first->HoldsCell(s.cell) != 0; });
    out.result = result;
    return removed;
    // The intersection's destructor removes its attributes from every cell.
  }

  static KROMathPoint Middle(KROEdge* e) {
    KROCrvParam a(0.0), b(0.0);
    KROMathPoint m(0, 0, 0);
    if (e->GetCurve() && e->GetVerticesParamsOnEdgeCurve(&a, &b))
      e->GetCurve()->Evaluate(0.5 * (a.GetParam() + b.GetParam()), &m);
    return m;
  }

  // Records of one cell merge; edges found by several cell pairs along one place (between the same two
  // vertices, their middles within resolution) are one edge: the first keeps
  // the supports of all, the others leave the result.
  static void MergeDuplicateEdges(KROBody* result, KROTopEngineIntersection& out, double resolution,
                                  std::vector<KROCell*>& removed) {
    std::vector<KROTopEngineCell> kept;
    const auto merge = [](KROTopEngineCell& into, const KROTopEngineCell& from) {
      for (const KROTopEngineSupport& s : from.supports) {
        const bool known = std::any_of(into.supports.begin(), into.supports.end(),
                                       [&](const KROTopEngineSupport& t) { return t.cell == s.cell; });
        if (!known) into.supports.push_back(s);
      }
    };
    for (KROTopEngineCell& c : out.cells) {
      if (c.cell->GetDimension() != 1) {
        // Several result vertices standing for one input vertex: one record.
        auto same = std::find_if(kept.begin(), kept.end(), [&](const KROTopEngineCell& k) { return k.cell == c.cell; });
        if (same != kept.end())
          merge(*same, c);
        else
          kept.push_back(c);
        continue;
      }
      auto* e = static_cast<KROEdge*>(c.cell);
      KROVertex *a = nullptr, *b = nullptr;
      e->GetVertices(&a, &b);
      const KROMathPoint m = Middle(e);
      KROTopEngineCell* same = nullptr;
      for (KROTopEngineCell& k : kept) {
        if (k.cell->GetDimension() != 1) continue;
        auto* f = static_cast<KROEdge*>(k.cell);
        KROVertex *c1 = nullptr, *c2 = nullptr;
        f->GetVertices(&c1, &c2);
        if (!((c1 == a && c2 == b) || (c1 == b && c2 == a))) continue;
        if (Middle(f).DistanceTo(m) <= resolution) {
          same = &k;
          break;
        }
      }
      if (!same) {
        kept.push_back(c);
        continue;
      }
      merge(*same, c);
      for (int32_t d = 1; d <= result->GetNbDomains(); ++d)
        if (result->GetDomain(d)->Owns(e)) result->GetDomain(d)->RemoveCell(e);
      removed.push_back(e);
    }
    out.cells = kept;
  }

  // An input vertex of either body within resolution of the result vertex:
  // among the vertices the vertex lies on, or that bound the cells it lies on.
  static KROVertex* InputVertexAt(KROVertex* r, const KROTopEngineCell& record, double resolution) {
    const KROMathPoint p = r->GetPoint()->GetMathPoint();
    for (const KROTopEngineSupport& s : record.supports) {
      std::vector<KROVertex*> candidates;
      if (s.cell->GetDimension() == 0) {
        candidates.push_back(static_cast<KROVertex*>(s.cell));
      } else if (s.cell->GetDimension() == 1) {
        KROVertex *a = nullptr, *b = nullptr;
        static_cast<KROEdge*>(s.cell)->GetVertices(&a, &b);
        candidates = {a, b};
      } else if (s.cell->GetDimension() == 2) {
        std::unique_ptr<KROBoundaryIterator> it(s.cell->CreateBoundaryIterator());
        while (KROCell* e = it->Next()) {
          if (e->GetDimension() == 0) {
            candidates.push_back(static_cast<KROVertex*>(e));
          } else if (e->GetDimension() == 1) {
            KROVertex *a = nullptr, *b = nullptr;
            static_cast<KROEdge*>(e)->GetVertices(&a, &b);
            candidates.push_back(a);
            candidates.push_back(b);
          }
        }
      }
      for (KROVertex* v : candidates)
        if (v && v->GetPoint() && v->GetPoint()->GetMathPoint().DistanceTo(p) <= resolution) return v;
    }
    return nullptr;
  }

  // The input vertex takes the result vertex's place in the result body.
  static void Substitute(KROBody* result, KROVertex* r, KROVertex* input) {
    KROListPtrKROCell edges;
    r->GetBnddCells(result, edges, 1);
    for (int i = 1; i <= edges.Size(); ++i) {
      auto* e = static_cast<KROEdge*>(edges[i]);
      KROVertex *a = nullptr, *b = nullptr;
      e->GetVertices(&a, &b);
      for (int16_t side : {static_cast<int16_t>(1), static_cast<int16_t>(-1)}) {
        if ((side == 1 ? a : b) != r) continue;
        KROPointOnEdgeCurve* p = r->GetGeometryOnEdge(e, side);
        e->RemoveBoundingCell(r);
        e->AddBoundingCell(input, side, nullptr, p);
      }
    }
    for (int32_t d = 1; d <= result->GetNbDomains(); ++d) {
      KRODomain* domain = result->GetDomain(d);
      if (domain->GetLowDimension() == 0 && domain->Owns(r)) {
        domain->RemoveCell(r);
        domain->AddCell(input, 1);
      }
    }
  }

 private:
  std::vector<int32_t> _keys;
};

InterEngine& Engine() {
  static InterEngine engine;
  return engine;
}

}  // namespace

extern "C" void KROPltRegisterTopoEngine() { KROTopEngineRegistry::Register(&Engine()); }
