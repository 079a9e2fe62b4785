// The copy functions: one table per call, AddObject for every element of
// the batch, each translator run with the table, results gathered in
// batch order.
#include "KROZimToPyxCopy.h"

#include "KROCurve.h"
#include "KROError.h"
#include "KROLegacyRoutines.h"
#include "KROSurface.h"
#include "KROZimToPyx.h"
#include "KROZimToPyxCCV.h"
#include "KROZimToPyxCommon.h"
#include "KROZimToPyxSurface.h"
#include "NOVRAModel.h"

namespace {

// The translators of the batch, in batch order (repeats included).
std::vector<KROZimToPyx*> Translators(NOVRAModel*& model, const std::vector<int>& elements, KROGeoFactory* factory,
                                      KROZimToPyxHashTable& table) {
  // AddObject fills both the table and the list, so the whole batch is registered before the first
  // Run. A translator that looks up a prerequisite in the table can then find one that stands
  // later in the batch.
  std::vector<KROZimToPyx*> list;
  for (int element : elements) AddObject(model, element, factory, table, list);
  return list;
}

// The results of kind T among those given.
template <class T>
std::vector<T*> OfKind(const std::vector<KROGeometry*>& results) {
  std::vector<T*> out;
  for (KROGeometry* g : results)
    if (T* t = dynamic_cast<T*>(g)) out.push_back(t);
  return out;
}

}  // namespace

// Answers as much as could be translated. The translators are built inside the try as well, so an
// error while elements are being added gives an empty answer, while an error in a Run keeps the
// results of the translators before it.
std::vector<KROGeometry*> KROZimToPyxCopy(NOVRAModel*& model, const std::vector<int>& elements,
                                          KROGeoFactory*& factory) {
  std::vector<KROGeometry*> answer;
  if (elements.empty()) return answer;
  KROZimToPyxHashTable table;
  try {
    for (KROZimToPyx* t : Translators(model, elements, factory, table)) {
      t->Run(table);
      answer.insert(answer.end(), t->GetResults().begin(), t->GetResults().end());
    }
  } catch (const KROErrorThrow&) {
    // Dropped: the answer is what the batch gave before the failure.
  }
  return answer;
}

// Has no handler of its own, unlike KROZimToPyxCopy: an error leaves through the caller, and
// subElementCounts then holds what was added up to that point. The counts are appended, so a
// caller who wants this batch alone passes an empty vector.
std::vector<KROCurve*> KROZimToPyxCopyCCV(NOVRAModel*& model, const std::vector<int>& elements,
                                          KROGeoFactory*& factory, std::vector<int>& subElementCounts) {
  if (elements.empty()) return {};
  KROZimToPyxHashTable table;
  std::vector<KROGeometry*> results;
  for (KROZimToPyx* t : Translators(model, elements, factory, table)) {
    t->Run(table);
    results.insert(results.end(), t->GetResults().begin(), t->GetResults().end());
    // Two composites with counts {2, 1} and {3} add 2, 1, 3 in batch order. A curve that is not a
    // composite adds no entry.
    if (const KROZimToPyxCCV* ccv = dynamic_cast<const KROZimToPyxCCV*>(t))
      subElementCounts.insert(subElementCounts.end(), ccv->GetCCVNbSubElement().begin(),
                              ccv->GetCCVNbSubElement().end());
  }
  return OfKind<KROCurve>(results);
}

// The six cut outputs go together: one null pointer among them and none is written.
std::vector<KROSurface*> KROZimToPyxCopySurface(NOVRAModel*& model, const std::vector<int>& elements,
                                                KROGeoFactory*& factory, long* nbU, long* nbV,
                                                std::vector<int>* cutIndicesU, std::vector<int>* cutIndicesV,
                                                std::vector<double>* cutParamsU, std::vector<double>* cutParamsV) {
  if (elements.empty()) return {};
  const bool outputs = nbU && nbV && cutIndicesU && cutIndicesV && cutParamsU && cutParamsV;
  KROZimToPyxHashTable table;
  std::vector<KROGeometry*> results;
  for (KROZimToPyx* t : Translators(model, elements, factory, table)) {
    t->Run(table);
    results.insert(results.end(), t->GetResults().begin(), t->GetResults().end());
    const KROZimToPyxSurface* s = dynamic_cast<const KROZimToPyxSurface*>(t);
    // Assigned and not appended, so after a batch with several surfaces the outputs describe the
    // last one. With no surface translator in the batch they keep the caller's values.
    if (s && outputs) {
      *nbU = s->GetNbSurfaceInU();
      *nbV = s->GetNbSurfaceInV();
      *cutIndicesU = s->GetIthNodalCutU();
      *cutIndicesV = s->GetIthNodalCutV();
      *cutParamsU = s->GetRthNodalCutU();
      *cutParamsV = s->GetRthNodalCutV();
    }
  }
  return OfKind<KROSurface>(results);
}

std::vector<KROGeometry*> KROZimToPyxCutPaste(NOVRAModel*& model, int& element, KROGeoFactory*& factory) {
  int32_t kind = 0, code = 0;
  {
    // The inner block ends the bracket before the translators are built, since they open brackets
    // of their own.
    kro_zimtopyx::Bracket b(model);
    girtps(model, element, kind, code);
  }
  if (code || kind == 5 || kind == 6 || element == 0) return {};
  KROZimToPyxHashTable table;
  const std::vector<KROZimToPyx*> list = Translators(model, {element}, factory, table);
  if (list.empty()) return {};
  // The list comes from one element, so its front is that element's translator; it fetches its
  // prerequisites through the table.
  list.front()->Run(table);
  return list.front()->GetResults();
}
