// Composite curves: sub-curves as prerequisites (copies handed out by the
// older model, erased with the translator), results gathered by sense and
// ordered into a chain.
#include "KROZimToPyxCCV.h"

#include "KROCurve.h"
#include "KROLegacyGeom.h"
#include "KROZimToPyxCommon.h"

namespace {

using kro_zimtopyx::Bracket;

void Ends(KROGeometry* g, KROMathPoint& start, KROMathPoint& end) {
  KROCurve* c = dynamic_cast<KROCurve*>(g);
  if (!c) return;
  KROCrvLimits limits;
  c->GetLimits(limits);
  start = c->EvalPoint(limits.GetLowValue());
  end = c->EvalPoint(limits.GetHighValue());
}

}  // namespace

bool ChainCurves(std::vector<KROGeometry*>& curves, double tolerance) {
  if (curves.size() < 2) return true;
  std::vector<KROMathPoint> starts(curves.size()), ends(curves.size());
  for (size_t i = 0; i < curves.size(); ++i) Ends(curves[i], starts[i], ends[i]);
  std::vector<bool> used(curves.size(), false);
  std::vector<KROGeometry*> chain{curves[0]};
  used[0] = true;
  // The free end of the chain: the end of the first curve, or its start
  // when only the start meets another curve.
  KROMathPoint free = ends[0];
  bool anyFromEnd = false;
  for (size_t j = 1; j < curves.size(); ++j)
    anyFromEnd = anyFromEnd || ends[0].DistanceTo(starts[j]) <= tolerance || ends[0].DistanceTo(ends[j]) <= tolerance;
  if (!anyFromEnd) free = starts[0];
  while (chain.size() < curves.size()) {
    bool found = false;
    for (size_t j = 0; j < curves.size() && !found; ++j) {
      if (used[j]) continue;
      if (free.DistanceTo(starts[j]) <= tolerance) {
        free = ends[j];
        found = true;
      } else if (free.DistanceTo(ends[j]) <= tolerance) {
        free = starts[j];
        found = true;
      }
      if (found) {
        used[j] = true;
        chain.push_back(curves[j]);
      }
    }
    if (!found) return false;
  }
  curves = chain;
  return true;
}

KROZimToPyxCCV::KROZimToPyxCCV(NOVRAModel*& model, int element, KROGeoFactory* factory)
    : KROZimToPyx(model, element, factory) {
  SetPreReqList();
  _counts.clear();
}

KROZimToPyxCCV::~KROZimToPyxCCV() {
  for (int sub : _prereq) kro_zimtopyx::EraseMade(_model, sub, "the sub-curve");
}

void KROZimToPyxCCV::SetPreReqList() {
  // The model works in the composite's workspace while reading and goes
  // back to its current one on every way out.
  int32_t current = 0, workspace = 0, code = 0;
  Bracket b(_model);
  gircur(_model, current, code);
  if (code) return;
  recwsp(_element, workspace);
  const bool switched = workspace && workspace != current;
  if (switched) _model->ChangeWsp(_model->EntityFromJele(workspace));
  int32_t n = 0;
  std::vector<int32_t> subs;
  gsntcc(_model, _element, n, code);
  if (!code) gsctcc(_model, _element, n, subs, code);
  for (size_t i = 0; !code && i < subs.size(); ++i) {
    if (!subs[i]) break;
    int32_t sense = 0;
    _prereq.push_back(subs[i]);
    ccvsen(_element, static_cast<int32_t>(i) + 1, sense);
    _senses.push_back(sense ? 1 : 0);
  }
  if (switched) _model->ChangeWsp(_model->EntityFromJele(current));
}

void KROZimToPyxCCV::Run(KROZimToPyxHashTable& table) {
  if (RunDone()) return;
  RunOnPreReqList(table);
  std::vector<KROGeometry*> gathered;
  std::vector<int> counts;
  for (size_t i = 0; i < _prereq.size(); ++i) {
    KROZimToPyx* t = table.RetrieveKROZimToPyx(_prereq[i]);
    if (!t) return;  // no result
    const std::vector<KROGeometry*>& r = t->GetResults();
    if (_senses[i])
      gathered.insert(gathered.end(), r.rbegin(), r.rend());
    else
      gathered.insert(gathered.end(), r.begin(), r.end());
    counts.push_back(static_cast<int>(r.size()));
  }
  double t1, t2;
  kro_zimtopyx::Tolerances(_model, t1, t2);
  ChainCurves(gathered, t1);
  _counts = counts;
  for (KROGeometry* g : gathered) Append(g);
}
