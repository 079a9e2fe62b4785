// STEP files opened as documents: the assembly import, else the geometry.
#include "KROStpExchangeDocu.h"

#include <string>

#include "KRODocumentServices.h"
#include "KROError.h"
#include "KROExchangeEngine.h"
#include "KROStepTraceLine.h"
#include "KROStpToAsmMonitor.h"

KRO_IMPLEMENT_CLASS(KROStpExchangeDocu, KRODocument, "StepDataExchange")

namespace {

KRODocument* MakeStepDocument() { return new KROStpExchangeDocu; }
HRESULT LoadStepDocument(KRODocument* document, const char* path) {
  return static_cast<KROStpExchangeDocu*>(document)->Load(path);
}

const int kroStepDocumentKinds = [] {
  KRORegisterDocumentKind("stp", &MakeStepDocument, &LoadStepDocument);
  KRORegisterDocumentKind("step", &MakeStepDocument, &LoadStepDocument);
  return 0;
}();

}  // namespace

KROStpExchangeDocu::~KROStpExchangeDocu() {
  if (_loaded) _loaded->Release();
}

std::vector<KROBaseUnknown*> KROStpExchangeDocu::ListRoots() const {
  return _loaded ? _loaded->ListRoots() : std::vector<KROBaseUnknown*>();
}

HRESULT KROStpExchangeDocu::Load(const char* path) {
  if (_loaded) _loaded->Release();
  _loaded = nullptr;
  if (!path || !*path) return E_FAIL;
  KRO_TRY {
    KROStpToAsmMonitor monitor;
    if (monitor.ReadStpFile(path) > 0 && monitor.GetDocument()) {
      _loaded = monitor.GetDocument();
      _loaded->AddRef();
    } else {
      // The geometry: the path split at the dot of its suffix only, so that
      // the engine opens this very file.
      const std::string whole(path);
      const size_t slash = whole.find_last_of("/\\");
      const size_t dot = whole.find_last_of('.');
      if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return E_FAIL;
      KROExchangeEngine engine(KROUnicodeString(whole.substr(0, dot).c_str()),
                               KROUnicodeString(whole.substr(dot + 1).c_str()), KROUnicodeString("KROPart"));
      if (engine.RunTranscription() == S_OK && engine.GetDoc()) {
        _loaded = engine.GetDoc();
        _loaded->AddRef();
      }
    }
  }
  KRO_CATCH(KROError, e) {
    KROStepTraceLine(3, "<E> STEP document not loaded: %s\n", path);
    if (_loaded) _loaded->Release();
    _loaded = nullptr;
  }
  KRO_ENDTRY
  return _loaded ? S_OK : E_FAIL;
}
