// Older curves translated without a document.
#include "KROZimTransfert.h"

#include "KROCurve.h"
#include "KROError.h"
#include "KROGeometry.h"
#include "KROTrace.h"
#include "KROZimToPyxCopy.h"

namespace {

KROTrace& Trace() {
  static KROTrace trace("ZimTransfert", "[ZimTransfert] ", KROTraModeLine, "STDOUT", 1024);
  return trace;
}

void WriteCount(const std::vector<int>& elements) {
  if (Trace().IsActive()) Trace().TraPrint(" NbJele in ListJele = %d\n", static_cast<int>(elements.size()));
}

}  // namespace

std::vector<KROCurve*> KROZimTransfertCurve(KROGeoFactory*& factory, NOVRAModel*& model, std::vector<int>& elements) {
  WriteCount(elements);
  std::vector<KROCurve*> curves;
  if (elements.empty()) return curves;
  // The copy ends at a failing element with what came before it.
  for (KROGeometry* g : KROZimToPyxCopy(model, elements, factory))
    if (auto* c = dynamic_cast<KROCurve*>(g)) curves.push_back(c);
  return curves;
}

std::vector<KROCurve*> KROZimTransfertCCV(KROGeoFactory*& factory, NOVRAModel*& model, std::vector<int>& elements,
                                          std::vector<int>& counts) {
  WriteCount(elements);
  if (elements.empty()) return {};
  std::vector<KROCurve*> curves;
  KRO_TRY { curves = KROZimToPyxCopyCCV(model, elements, factory, counts); }
  KRO_CATCH(KROError, e) { curves.clear(); }
  KRO_ENDTRY
  return curves;
}
