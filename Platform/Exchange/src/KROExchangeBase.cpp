// Exchange interfaces, the writer mapping, the result registry, the report
// and the platform level.
#include <memory>
#include <unordered_map>

#include "KROEnvironment.h"
#include "KROExchangeMapping.h"
#include "KROExchangeResults.h"
#include "KROIConvert.h"

// Holds the shared state of an exchange in function-local statics: the writer mapping, the results
// by element and the report. Construct turns an element into a new writer through the registered
// constructors; PutResult files a writer and its status under the element, where GetResult finds
// them until ClearResults empties the table.
KRO_IMPLEMENT_INTERFACE(KROIExchangeInterface, KROBaseUnknown, "ExchangeBase")
KRO_IMPLEMENT_INTERFACE(KROIExchangeElement, KROBaseUnknown, "ExchangeBase")
KRO_IMPLEMENT_INTERFACE(KROIExchangeProperty, KROBaseUnknown, "ExchangeBase")
KRO_IMPLEMENT_INTERFACE(KROIConvert, KROBaseUnknown, "ExchangeBase")

int KRODXGetNovraLevel() { return KROGetEnvInt("KROPLT_NOVRA_LEVEL", 5); }

void KROExchangeMapping::Add(KROExchangeInstanceConstructor* constructor) {
  if (constructor) _constructors.emplace_back(constructor);
}

// Constructors are tried in the order they were added and the first whose class the element
// answers wins, so a specific interface must be added before a more general one.
KROIExchangeElement_var KROExchangeMapping::Construct(KROBaseUnknown_var& element) const {
  if (element.IsNull()) return KROIExchangeElement_var();
  for (const auto& c : _constructors) {
    void* answered = nullptr;
    if (element->QueryInterface(c->ClassId(), &answered) < 0 || !answered) continue;
    // Only the answer matters; the reference it came with is given back.
    static_cast<KROBaseUnknown*>(answered)->Release();
    if (!c->Factory()) return KROIExchangeElement_var();
    KROBaseUnknown* writer = c->Factory()();
    if (!writer) return KROIExchangeElement_var();
    KROIExchangeElement_var w(writer);
    writer->Release();  // the handle holds the only reference
    return w;
  }
  return KROIExchangeElement_var();
}

KROExchangeMapping* KROExchangeMapping::StaticMapping() {
  static KROExchangeMapping mapping;
  return &mapping;
}

namespace {
struct Result {
  KROBaseUnknown_var element;  // keeps the key alive
  KROBaseUnknown_var writer;
  int status;
};
std::unordered_map<KROBaseUnknown*, Result>& Results() {
  static std::unordered_map<KROBaseUnknown*, Result> results;
  return results;
}
}  // namespace

// Keyed by the implementation object, so that handles on different interfaces of one element share
// an entry; a second put replaces the first.
void PutResult(KROBaseUnknown_var& element, KROBaseUnknown_var& writer, int status) {
  if (element.IsNull()) return;
  KROBaseUnknown* key = element->GetImpl(0);
  Results()[key] = Result{element, writer, status};
}

// `status` is left untouched when nothing is found.
KROBaseUnknown_var GetResult(KROBaseUnknown_var& element, int* status) {
  if (element.IsNull()) return KROBaseUnknown_var();
  auto it = Results().find(element->GetImpl(0));
  if (it == Results().end()) return KROBaseUnknown_var();
  if (status) *status = it->second.status;
  return it->second.writer;
}

void ClearResults() { Results().clear(); }

void KROReport::PutReport(KROIExchangeProperty_var& property, int status, int detail) {
  Line l{"", status, detail};
  if (!property.IsNull()) {
    std::unique_ptr<char[]> name(property->GetName());
    if (name) l.name = name.get();
  }
  _lines.push_back(l);
}

KROReport* StaticReport() {
  static KROReport report;
  return &report;
}
