// STEP files opened as documents: the assembly import, else the geometry.
#include "KROStpExchangeDocu.h"

#include <string>

#include "KRODocumentInterfaces.h"
#include "KRODocumentServices.h"
#include "KROError.h"
#include "KROExchangeEngine.h"
#include "KROIPersistent.h"
#include "KROInit.h"
#include "KROStepTraceLine.h"
#include "KROStpToAsmMonitor.h"
#include "KROTie.h"
#include "KROTrace.h"

// Opens a STEP file as a document that wraps another one: loading builds a product or part
// document from the file and keeps it, and requests for roots, containers and the editor go on to
// that inner document. Static initialisers register the file kinds and the interface adapters, so
// a host reaches the class through the document registry or a queried interface. Until a load
// succeeds there is no inner document, and those requests return empty or null.
KRO_IMPLEMENT_CLASS(KROStpExchangeDocu, KRODocument, "StepDataExchange")

namespace {

KRODocument* MakeStepDocument() { return new KROStpExchangeDocu; }
HRESULT LoadStepDocument(KRODocument* document, const char* path) {
  // The cast is unchecked: it relies on the registry passing a document that MakeStepDocument made
  // for the same kind.
  return static_cast<KROStpExchangeDocu*>(document)->Load(path);
}

// The constant exists for its initialiser, which registers the kinds during static initialisation;
// the 0 carries no meaning.
const int kroStepDocumentKinds = [] {
  for (const char* kind : {"stp", "step", "STP", "STEP"})
    KRORegisterDocumentKind(kind, &MakeStepDocument, &LoadStepDocument);
  return 0;
}();

// Also unchecked, so the adapters below may only be created on a KROStpExchangeDocu.
KROStpExchangeDocu* Docu(KROBaseUnknown* impl) { return static_cast<KROStpExchangeDocu*>(impl); }

class TIEKROInitKROStpExchangeDocu : public KROTieBase<KROInit> {
 public:
  explicit TIEKROInitKROStpExchangeDocu(KROBaseUnknown* o) : KROTieBase<KROInit>(o) {}
  void Init(bool flag) override { Docu(_impl)->Init(flag); }
  KROBaseUnknown* GetRootContainer(const char* name) override { return Docu(_impl)->GetRootContainer(name); }
};

class TIEKROIPersistentKROStpExchangeDocu : public KROTieBase<KROIPersistent> {
 public:
  explicit TIEKROIPersistentKROStpExchangeDocu(KROBaseUnknown* o) : KROTieBase<KROIPersistent>(o) {}
  bool IsDirty() override { return Docu(_impl)->IsDirty(); }
  HRESULT Save() override { return Docu(_impl)->Save(); }
  HRESULT Load(const char* path) override { return Docu(_impl)->Load(path); }
};

class TIEKROIEditorKROStpExchangeDocu : public KROTieBase<KROIEditor> {
 public:
  explicit TIEKROIEditorKROStpExchangeDocu(KROBaseUnknown* o) : KROTieBase<KROIEditor>(o) {}
  KROBaseUnknown* GetEditor() override { return Docu(_impl)->GetEditor(); }
};

class TIEKROIExchangeDocumentKROStpExchangeDocu : public KROTieBase<KROIExchangeDocument> {
 public:
  explicit TIEKROIExchangeDocumentKROStpExchangeDocu(KROBaseUnknown* o) : KROTieBase<KROIExchangeDocument>(o) {}
  HRESULT EndExchange() override { return Docu(_impl)->EndExchange(); }
};

}  // namespace

// The adapters, exported for the component model and registered at load for
// this class (before the documents' own KROIEditor).
#define KRO_STEP_DOCUMENT_TIE(Itf)                                                                   \
  KRO_ISOASSEMBLY_EXPORT KROBaseUnknown* CreateTIE##Itf##KROStpExchangeDocu(KROBaseUnknown* o) {    \
    return KROMakeTie<TIE##Itf##KROStpExchangeDocu>(o);                                             \
  }                                                                                                 \
  static const KROFillLateTypeDictionary kro_stp_##Itf("KROStpExchangeDocu", Itf::MetaObject(),    \
                                                       &CreateTIE##Itf##KROStpExchangeDocu);

// The macro pastes the interface name into the adapter's class name, so KROIPersistent needs a
// class called TIEKROIPersistentKROStpExchangeDocu. A further interface needs both such a class
// and a line here.
KRO_STEP_DOCUMENT_TIE(KROIPersistent)
KRO_STEP_DOCUMENT_TIE(KROInit)
KRO_STEP_DOCUMENT_TIE(KROIEditor)
KRO_STEP_DOCUMENT_TIE(KROIExchangeDocument)

KROStpExchangeDocu::~KROStpExchangeDocu() {
  if (_loaded) _loaded->Release();
}

std::vector<KROBaseUnknown*> KROStpExchangeDocu::ListRoots() const {
  return _loaded ? _loaded->ListRoots() : std::vector<KROBaseUnknown*>();
}

void KROStpExchangeDocu::Init(bool) {}

// The inner document answers through its own KROInit, so product and part documents need no
// separate handling; null also when it offers no such interface.
KROBaseUnknown* KROStpExchangeDocu::GetRootContainer(const char* interfaceName) {
  if (!_loaded) return nullptr;
  KROInit_var init(_loaded);
  return init ? init->GetRootContainer(interfaceName) : nullptr;
}

KROBaseUnknown* KROStpExchangeDocu::GetEditor() {
  if (!_loaded) return nullptr;
  KROIEditor_var editor(_loaded);
  return editor ? editor->GetEditor() : nullptr;
}

// Ends the exchange by removing this document through its life cycle interface. No member is
// touched after the call, and S_OK does not reflect the outcome of the removal.
HRESULT KROStpExchangeDocu::EndExchange() {
  LifeCycleObject_var life(this);
  if (!life) return E_FAIL;
  life->remove(0);
  return S_OK;
}

// Drops the earlier inner document first, so a failed reload leaves none rather than the old one.
HRESULT KROStpExchangeDocu::Load(const char* path) {
  if (_loaded) _loaded->Release();
  _loaded = nullptr;
  if (!path || !*path) return E_FAIL;
  KRO_TRY {
    KROStpToAsmMonitor monitor;
    if (monitor.ReadStpFile(path) > 0 && monitor.GetDocument()) {
      // The monitor releases its document when it goes out of scope, so a reference of our own
      // must be taken here.
      _loaded = monitor.GetDocument();
      _loaded->AddRef();
    } else {
      // The geometry: the path split at the dot of its suffix only, so that
      // the engine opens this very file.
      const std::string whole(path);
      const size_t slash = whole.find_last_of("/\\");
      const size_t dot = whole.find_last_of('.');
      // The last dot must lie in the file name: "/data/v1.2/bracket" has its dot at 8 and its last
      // slash at 10, so it has no suffix and fails.
      if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return E_FAIL;
      KROTrace trace("STEPDocTrace", "STEPDoc Traces", KROTraModeLine, "STDERR", 1024);
      // A banner: a line of stars, two blank lines, the title, two blank
      // lines, stars.
      auto banner = [&trace](const char* title) {
        static const char stars[] = "**************************************************************\n";
        static const char blank[] = "**                                                          **\n";
        for (const char* line : {stars, blank, blank, title, blank, blank, stars}) trace.traput(3, line);
      };
      banner("**                 DEBUT FILE OPEN STEP                     **\n");
      trace.traput(3, "\tLoading Step Document ... \n");
      trace.TraPrint(3, "\tReal FileName = %s \n", whole.substr(0, dot).c_str());
      // For "/data/v1.2/bracket.stp" the engine gets "/data/v1.2/bracket" and "stp", with KROPart
      // as the target type.
      KROExchangeEngine engine(KROUnicodeString(whole.substr(0, dot).c_str()),
                               KROUnicodeString(whole.substr(dot + 1).c_str()), KROUnicodeString("KROPart"));
      const HRESULT run = engine.RunTranscription();
      banner("**                 FIN FILE OPEN STEP                       **\n");
      if (run == S_OK && engine.GetDoc()) {
        _loaded = engine.GetDoc();
        _loaded->AddRef();
      }
    }
  }
  KRO_CATCH(KROError, e) {
    KROStepTraceLine(3, "<E> STEP document not loaded: %s\n", path);
    // An error may come after the inner document was set; clearing it makes the result below
    // E_FAIL.
    if (_loaded) _loaded->Release();
    _loaded = nullptr;
  }
  KRO_ENDTRY
  if (_loaded) _loaded->SetModificationTimer(KROTime::Now());
  return _loaded ? S_OK : E_FAIL;
}
