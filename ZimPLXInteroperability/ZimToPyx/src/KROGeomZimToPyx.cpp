// The translation front: one table per front, errors of the translators
// discarded, empty results turned into the NoResult errors, the trace level
// restored on every way out.
#include "KROGeomZimToPyx.h"

#include <algorithm>

#include "KROCurve.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROGeometry.h"
#include "KROInteropErrors.h"
#include "KROLegacyRoutines.h"
#include "KROMathPoint.h"
#include "KROZimToPyxCommon.h"
#include "KROZimToPyxPCurve.h"
#include "KROZimToPyxPNurbs.h"
#include "KROZimToPyxSurface.h"
#include "NOVRAModel.h"

namespace {

using kro_zimtopyx::Bracket;
using kro_zimtopyx::Level;
using kro_zimtopyx::Raise;

double FirstTolerance(NOVRAModel* model) {
  double t1 = 0, t2;
  kro_zimtopyx::Tolerances(model, t1, t2);
  return t1;
}

}  // namespace

KROGeomZimToPyx::KROGeomZimToPyx(NOVRAModel* model, KROGeoFactory*& factory)
    : _model(model), _factory(factory), _tolerance(FirstTolerance(model)) {}

KROGeomZimToPyx::KROGeomZimToPyx(int& modelNumber, KROGeoFactory*& factory)
    : KROGeomZimToPyx(NOVRAModel::FromNumber(modelNumber), factory) {}

KROGeomZimToPyx::~KROGeomZimToPyx() = default;

KROZimToPyx* KROGeomZimToPyx::Run(int element, bool& ran, int mode, bool edgeOnly) {
  ran = false;
  try {
    std::vector<KROZimToPyx*> list;
    AddObject(_model, element, _factory, _table, list);
    if (list.empty()) return nullptr;
    KROZimToPyxPCurve* edge = dynamic_cast<KROZimToPyxPCurve*>(list.front());
    if (edgeOnly && !edge) return nullptr;
    ran = true;
    if (edge) edge->SetTransfertMode(mode);
    list.front()->Run(_table);
    return list.front();
  } catch (const KROErrorThrow&) {
    // Discarded: the caller sees the NoResult error of an empty result.
    ran = true;
    return _table.RetrieveKROZimToPyx(element);
  }
}

std::vector<KROGeometry*> KROGeomZimToPyx::TransfertSurface(int& element, long& nbU, long& nbV,
                                                            std::vector<int>* cutIndicesU,
                                                            std::vector<int>* cutIndicesV,
                                                            std::vector<double>* cutParamsU,
                                                            std::vector<double>* cutParamsV, int& orientation) {
  Level level(" >> TransfertSurface", element, " << TransfertSurface(main)");
  bool ran = false;
  KROZimToPyx* t = Run(element, ran);
  std::vector<KROGeometry*> results;
  if (KROZimToPyxSurface* s = dynamic_cast<KROZimToPyxSurface*>(t)) {
    results = s->GetResults();
    nbU = s->GetNbSurfaceInU();
    nbV = s->GetNbSurfaceInV();
    if (cutIndicesU && cutIndicesV) {
      *cutIndicesU = s->GetIthNodalCutU();
      *cutIndicesV = s->GetIthNodalCutV();
    }
    if (cutParamsU && cutParamsV) {
      *cutParamsU = s->GetRthNodalCutU();
      *cutParamsV = s->GetRthNodalCutV();
    }
    orientation = s->GetOrientation();
  } else if (dynamic_cast<KROZimToPyxPlane*>(t)) {
    // A plane is one patch, without nodal cuts.
    results = t->GetResults();
    nbU = nbV = 1;
    if (cutIndicesU && cutIndicesV) cutIndicesU->clear(), cutIndicesV->clear();
    if (cutParamsU && cutParamsV) cutParamsU->clear(), cutParamsV->clear();
    orientation = t->GetOrientation();
  }
  if (results.empty()) Raise(KROInteropNoResultForSurface, __FILE__, __LINE__);
  return results;
}

std::vector<KROGeometry*> KROGeomZimToPyx::TransfertSurface(int& element, long& nbU, long& nbV, int& orientation) {
  return TransfertSurface(element, nbU, nbV, nullptr, nullptr, nullptr, nullptr, orientation);
}

std::vector<KROGeometry*> KROGeomZimToPyx::TransfertSurface(int& element, long& nbU, long& nbV,
                                                            std::vector<int>& cutsU, std::vector<int>& cutsV,
                                                            int& orientation) {
  return TransfertSurface(element, nbU, nbV, &cutsU, &cutsV, nullptr, nullptr, orientation);
}

std::vector<KROGeometry*> KROGeomZimToPyx::TransfertSurface(int& element, long& nbU, long& nbV,
                                                            std::vector<double>& cutsU, std::vector<double>& cutsV,
                                                            int& orientation) {
  return TransfertSurface(element, nbU, nbV, nullptr, nullptr, &cutsU, &cutsV, orientation);
}

namespace {

// The results of a translator that ran, with its orientation; none raises
// the NoResult error given.
std::vector<KROGeometry*> ResultsOrRaise(KROZimToPyx* t, int& orientation, unsigned noResult) {
  std::vector<KROGeometry*> results;
  if (t) {
    results = t->GetResults();
    orientation = t->GetOrientation();
  }
  if (results.empty()) Raise(noResult, __FILE__, __LINE__);
  return results;
}

}  // namespace

std::vector<KROGeometry*> KROGeomZimToPyx::TransfertCurve(int& element, int& orientation) {
  Level level(" >> TransfertCurve()", element, " << TransfertCurve()");
  bool ran = false;
  KROZimToPyx* t = Run(element, ran);
  if (!ran) return {};
  return ResultsOrRaise(t, orientation, KROInteropNoResultForCurve);
}

std::vector<KROGeometry*> KROGeomZimToPyx::TransfertEdge(int& element, int& orientation, TransfertMode mode) {
  Level level(" >> TransfertEdge()", element, " << TransfertEdge()");
  bool ran = false;
  KROZimToPyx* t = Run(element, ran, mode, true);
  if (!ran) {
    orientation = 0;
    return {};
  }
  std::vector<KROGeometry*> results = ResultsOrRaise(t, orientation, KROInteropNoResultForEdge);
  if (!CheckPCurveZimWithPCurvePyx(element, results) || !CheckContinuityPyx(results)) {
    // A chain that is not the edge's is no translation of it: the factory
    // loses it, and a later transfer tries again.
    dynamic_cast<KROZimToPyxPCurve*>(t)->DiscardResults();
    Raise(KROInteropWrongResultForEdge, __FILE__, __LINE__);
  }
  return results;
}

bool KROGeomZimToPyx::CheckPCurveZimWithPCurvePyx(int element, const std::vector<KROGeometry*>& results) const {
  KROMathPoint start, end, first, last, unused;
  GetZimCurveEnds(_model, element, start, end);
  GetCurveEnds(dynamic_cast<KROCurve*>(results.front()), first, unused);
  GetCurveEnds(dynamic_cast<KROCurve*>(results.back()), unused, last);
  return (first.DistanceTo(start) <= _tolerance && last.DistanceTo(end) <= _tolerance) ||
         (first.DistanceTo(end) <= _tolerance && last.DistanceTo(start) <= _tolerance);
}

bool KROGeomZimToPyx::CheckContinuityPyx(const std::vector<KROGeometry*>& results) const {
  for (size_t i = 1; i < results.size(); ++i) {
    KROMathPoint a, b, unused;
    GetCurveEnds(dynamic_cast<KROCurve*>(results[i - 1]), unused, a);
    GetCurveEnds(dynamic_cast<KROCurve*>(results[i]), b, unused);
    if (a.DistanceTo(b) > _tolerance) return false;
  }
  return true;
}

namespace {

// What a removal of `g` can leave unused: the objects it links, and those
// linked by each one the removal's cascade may take with it (linked from
// the same factory and not kept), each once, appended to `reached`. Answers
// false, the list left incomplete, past `kMaxReached` objects (a caller
// then assumes the worst). The links are read directly, one object at a
// time: a geometry result reaches few objects.
constexpr size_t kMaxReached = 64;

bool CollectReachable(KROGeometry* g, std::vector<KROGeometry*>& reached, std::vector<KROGeometry*>& walk,
                      std::vector<KROGeometry*>& links) {
  walk.assign(1, g);
  const size_t first = reached.size();
  for (size_t i = 0; i < walk.size(); ++i) {
    KROGeometry* from = walk[i];
    from->GetLinks(links, 0);
    for (KROGeometry* l : links) {
      if (!l || std::find(reached.begin() + static_cast<std::ptrdiff_t>(first), reached.end(), l) != reached.end())
        continue;
      if (reached.size() - first >= kMaxReached) return false;
      reached.push_back(l);
      if (l->GetFactory() == from->GetFactory() && l->GetMode() != 1) walk.push_back(l);
    }
  }
  return true;
}

}  // namespace

int KROGeomZimToPyx::ReleaseUnused() {
  int released = 0;
  // A removal takes with a result what only it used, and may leave another
  // result unused: again until none goes. Each result is looked up in its
  // factory first (a cascade may have taken it).
  // The translators, in element order: removals change the factory, not
  // the table.
  // A result skipped in a pass (used) can go in a later one only if a
  // removal of that pass dropped one of its uses: it is then reached from
  // the result removed, and left unused yet not taken by the cascade (which
  // stays in its own factory). The objects each removal can reach are
  // noted; when none of them is left unused and unkept after the pass, a
  // further pass would release nothing and is not made.
  const std::vector<KROZimToPyx*> translators = _table.GetTranslators();
  std::vector<KROGeometry*> reached, walk, links;
  for (bool again = true; again;) {
    again = false;
    bool complete = true;
    reached.clear();
    for (const KROZimToPyx* t : translators) {
      for (KROGeometry* g : t->GetResults()) {
        KROGeoFactory* f = t->GetFactory();
        if (!g || !f) continue;
        if (!f->IsValidObject(g)) {
          // Made in the implicit factory (a hidden element), or gone.
          KROGeoFactory* implicit = f->GetImplicitFactory();
          if (!implicit || !implicit->IsValidObject(g)) continue;
          f = implicit;
        }
        if (g->GetUseCount() != 0 || g->GetMode() == 1) continue;
        const size_t noted = reached.size();
        const bool whole = complete && CollectReachable(g, reached, walk, links);
        if (f->Remove(g, 1)) {
          ++released;
          complete = whole;
        } else {
          reached.resize(noted);
        }
      }
    }
    // A removed object stays readable (a tombstone) while its factory is
    // open.
    again = !complete;
    for (size_t i = 0; !again && i < reached.size(); ++i) {
      const KROGeometry* r = reached[i];
      again = r->IsValid() && r->GetUseCount() == 0 && r->GetMode() != 1;
    }
  }
  return released;
}
