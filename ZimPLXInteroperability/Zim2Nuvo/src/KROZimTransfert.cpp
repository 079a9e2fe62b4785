// Older curves translated without a document.
#include "KROZimTransfert.h"

#include <utility>

#include "KROCurve.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROGeometry.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyTypes.h"
#include "KROPLXContainerFile.h"
#include "KROTrace.h"
#include "KROZimToPyxCopy.h"
#include "NOVRAModel.h"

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

namespace {

// The (type, subtype) pairs translated, in the order they are looked for.
const std::pair<int32_t, int32_t> kTranslated[] = {
    {1, 1},  {2, 1},  {3, 1},  {3, 2},  {4, 1},  {4, 24}, {5, 1},  {5, 2},  {11, 1},
    {12, 1}, {20, 1}, {21, 1}, {22, 1}, {23, 1}, {24, 1}, {46, 1}, {47, 1}, {6, 1}};

bool Translated(int32_t type, int32_t subtype) {
  for (const auto& p : kTranslated)
    if (p.first == type && p.second == subtype) return true;
  return false;
}

// The geometry container, closed when the guard ends.
class RootContainer {
 public:
  RootContainer() : _factory(PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001)) {}
  ~RootContainer() {
    if (_factory) PLXCloseRootContainer(_factory);
  }
  RootContainer(const RootContainer&) = delete;
  RootContainer& operator=(const RootContainer&) = delete;
  KROGeoFactory*& Get() { return _factory; }

 private:
  KROGeoFactory* _factory;
};

}  // namespace

std::string KROZimTransfertOutputName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.find_last_of('.');
  const size_t name = slash == std::string::npos ? 0 : slash + 1;
  // A name that is only its extension (".model") has none.
  if (dot == std::string::npos || dot <= name) return std::string();
  return path.substr(0, dot + 1) + "NPLX";
}

int TransfertZimToPyx(const char* path, NOVRAModel*& model) {
  model = nullptr;
  // Without an extension to replace there is no output: nothing is read.
  const std::string output = path ? KROZimTransfertOutputName(path) : std::string();
  if (path && output.empty()) return KROZimTransfertNoExtension;
  int32_t error = 0;
  if (!path || gimread(path, model, error) != 0 || !model) {
    model = nullptr;
    return KROZimTransfertUnread;
  }
  // The elements of the kinds translated, in their order in the model
  // (erased ones skipped), each kept when it is no container.
  std::vector<int> elements;
  giuchg(model, error);
  for (int32_t e = 1;; ++e) {
    int32_t type = 0, subtype = 0;
    const int32_t word = giuuty(e, type, subtype);
    if (word == KROLegacyErrNoElement) break;
    if (word != KROLegacyOk || !Translated(type, subtype)) continue;
    int32_t kind = 0;
    if (girtps(model, e, kind, error) == KROLegacyOk && kind != 6) elements.push_back(e);
  }
  if (elements.empty()) return KROZimTransfertNoGeometry;
  RootContainer container;
  if (!container.Get()) return KROZimTransfertNoFactory;
  const std::vector<KROGeometry*> made = KROZimToPyxCopy(model, elements, container.Get());
  if (made.empty()) return KROZimTransfertNothingMade;
  std::string why;
  if (KROSavePLXContainer(made, output.c_str(), &why) != 0) {
    if (Trace().IsActive()) Trace().TraPrint("TransfertZimToPyx: %s\n", why.c_str());
    return KROZimTransfertUnsaved;
  }
  return KROZimTransfertDone;
}
