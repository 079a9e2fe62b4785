// The exchange engine: export of a part document's bodies through the
// writers of the output exchange, import of a file into a new document.
#include "KROExchangeEngine.h"

#include <memory>
#include <string>

#include "KROBody.h"
#include "KRODocument.h"
#include "KROError.h"
#include "KROExchangeBuilder.h"
#include "KROExchangeGeometry.h"
#include "KROExchangeMapping.h"
#include "KROGeoFactory.h"
#include "KROKernelTolerances.h"
#include "KROExchangeResults.h"
#include "KROLateTypes.h"

namespace {

// The exchange an import hands out: it answers the document it made.
class KROExchangeOfDocument : public KROIExchangeInterface {
  KRO_DECLARE_CLASS(KROExchangeOfDocument)
 public:
  explicit KROExchangeOfDocument(KRODocument* document) : _document(document) { _document->AddRef(); }
  KROExchangeOfDocument(const KROExchangeOfDocument&) = delete;
  KROExchangeOfDocument& operator=(const KROExchangeOfDocument&) = delete;
  HRESULT InitializeAsInput(KRODocument*) override { return E_NOINTERFACE; }
  HRESULT InitializeAsInput(const KROUnicodeString&, const KROUnicodeString&) override { return E_NOINTERFACE; }
  HRESULT InitializeAsInput(const KROUnicodeString&) override { return E_NOINTERFACE; }
  HRESULT InitializeAsOutput(const KROUnicodeString&) override { return E_NOINTERFACE; }
  HRESULT InitializeMapping(KROExchangeMapping*) override { return E_NOINTERFACE; }
  HRESULT Close() override { return S_OK; }
  HRESULT Clean() override { return S_OK; }
  KROListValKROBaseUnknown_var* GetListOfElements() override { return new KROListValKROBaseUnknown_var; }
  char* GetInfo() override { return nullptr; }
  KROUnicodeString GetDocName() override { return _document->StorageName(); }
  KRODocument* GetDoc() override { return _document; }

 protected:
  ~KROExchangeOfDocument() override { _document->Release(); }

 private:
  KRODocument* _document;
};
KRO_IMPLEMENT_CLASS(KROExchangeOfDocument, KROIExchangeInterface, "ExchangeBase")

void Report(KROBaseUnknown_var& element, int status) {
  KROIExchangeProperty_var property(element.get());
  StaticReport()->PutReport(property, status, 0);
}

// The body the builder makes of an element read; false for an element of
// a kind without a builder.
bool BuildOf(KROGeoFactory* factory, const KROBaseUnknown_var& element, KROBody*& body) {
  if (KROIExchangeVolume_var volume(element.get()); !volume.IsNull())
    body = KROExchangeBuildSolid(factory, volume.get());
  else if (KROIExchangeShell_var shell(element.get()); !shell.IsNull())
    body = KROExchangeBuildSkin(factory, shell.get());
  else if (KROIExchangeFace_var face(element.get()); !face.IsNull())
    body = KROExchangeBuildFace(factory, face.get());
  else if (KROIExchangeEdge_var edge(element.get()); !edge.IsNull())
    body = KROExchangeBuildWire(factory, edge.get());
  else if (KROIExchangeCurve_var curve(element.get()); !curve.IsNull())
    body = KROExchangeBuildCurve(factory, curve.get());
  else if (KROIExchangeSurface_var surface(element.get()); !surface.IsNull())
    body = KROExchangeBuildSurface(factory, surface.get());
  else if (KROIExchangePoint_var point(element.get()); !point.IsNull())
    body = KROExchangeBuildPoint(factory, point.get());
  else
    return false;
  return true;
}

// A skin of a volume's outer shell, for a volume that makes no solid; null
// when the shell makes no skin either.
KROBody* SkinOfOuterShell(KROGeoFactory* factory, const KROBaseUnknown_var& element) {
  KROIExchangeVolume_var volume(element.get());
  if (volume.IsNull()) return nullptr;
  KROBody* body = nullptr;
  KRO_TRY {
    std::unique_ptr<KROListValKROIExchangeShell_var> shells(volume->EnumShells());
    if (shells && shells->Size() > 0) body = KROExchangeBuildSkin(factory, (*shells)[1].get());
  }
  KRO_CATCH(KROError, e) { body = nullptr; }
  KRO_ENDTRY
  return body;
}

}  // namespace

KROExchangeEngine::KROExchangeEngine(KRODocument* document, KROIExchangeInterface_var& output)
    : _import(false), _document(document), _output(output) {
  if (_document) _document->AddRef();
}

KROExchangeEngine::KROExchangeEngine(const KROUnicodeString& name, const KROUnicodeString& extension,
                                     const KROUnicodeString& kind)
    : _import(true), _document(nullptr), _name(name), _extension(extension), _kind(kind) {}

KROExchangeEngine::KROExchangeEngine(KROIExchangeInterface_var& input, const KROUnicodeString& name,
                                     const KROUnicodeString& kind)
    : _import(true), _document(nullptr), _input(input), _name(name), _kind(kind) {}

KROExchangeEngine::~KROExchangeEngine() {
  if (_document) _document->Release();
}

HRESULT KROExchangeEngine::RunTranscription() { return _import ? Import() : Export(); }

HRESULT KROExchangeEngine::Export() {
  KROPart* part = _document && _document->IsAKindOf(KROPart::MetaObject()) ? static_cast<KROPart*>(_document) : nullptr;
  if (!part || _output.IsNull()) return E_FAIL;
  ClearResults();
  StaticReport()->Clear();
  KROExchangeMapping* mapping = KROExchangeMapping::StaticMapping();
  mapping->RemoveAll();
  if (_output->InitializeMapping(mapping) != S_OK || mapping->GetCount() == 0) return E_FAIL;
  for (int i = 0; i < part->GetBodyCount(); ++i) {
    KROBaseUnknown_var element(part->GetBody(i));
    KROIExchangeElement_var writer = mapping->Construct(element);
    int status = KROExchangeNoWriter;
    if (writer.IsNull()) {
      KROBaseUnknown_var none;
      PutResult(element, none, status);
    } else {
      KROBaseUnknown_var w(writer.get());
      bool raised = false;
      KRO_TRY { writer->Create(element, _output); }
      KRO_CATCH(KROError, e) { raised = true; }
      KRO_ENDTRY
      // A writer records its own outcome; one that recorded none wrote its element.
      int recorded = KROExchangeWritten;
      if (raised) PutResult(element, w, recorded = KROExchangeError);
      else if (GetResult(element, &recorded).IsNull() && recorded == KROExchangeWritten) PutResult(element, w, recorded);
      status = recorded;
    }
    Report(element, status);
  }
  return _output->Close() == S_OK ? S_OK : E_FAIL;
}

HRESULT KROExchangeEngine::Import() {
  if (_document) return E_FAIL;  // run once
  KROIExchangeInterface_var input = _input;
  if (input.IsNull()) {
    const std::string type = _extension.ConvertToUTF8();
    void* made = nullptr;
    if (KROCreateClassInstance(type.c_str(), nullptr, 0, KROIExchangeInterface::ClassId(), &made) != 0 || !made)
      return E_FAIL;
    KROBaseUnknown* object = static_cast<KROBaseUnknown*>(made);
    input = KROIExchangeInterface_var(object);
    object->Release();
    if (input.IsNull() || input->InitializeAsInput(_name, _extension) != S_OK) return E_FAIL;
  }
  const std::string kind = _kind.ConvertToUTF8();
  KRODocument* document =
      KRODocument::Create(kind.c_str(), _input.IsNull() ? _name + "." + _extension : _name);
  if (!document) return E_FAIL;
  ClearResults();
  StaticReport()->Clear();
  std::unique_ptr<KROListValKROBaseUnknown_var> elements(input->GetListOfElements());
  // A part gets a factory of its own, and a body of each volume (a solid,
  // or a skin of its outer shell when that does not close), shell, face or
  // surface (a skin), edge or curve (a wire) and point (a
  // vertex) read; other elements have no builder.
  KROPart* part = document->IsAKindOf(KROPart::MetaObject()) ? static_cast<KROPart*>(document) : nullptr;
  KROGeoFactory* factory = nullptr;
  if (part) {
    factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", kro_tol::kRootLengthResolution);
    part->SetFactory(factory);
    factory->Release();  // the part holds it
  }
  _failed = 0;
  for (int i = 1; elements && i <= elements->Size(); ++i) {
    KROBaseUnknown_var element = (*elements)[i];
    KROBaseUnknown_var made;
    int status = KROExchangeNoWriter;
    KROBody* body = nullptr;
    bool built = false;
    KRO_TRY { built = factory && BuildOf(factory, element, body); }
    KRO_CATCH(KROError, e) { built = true, body = nullptr; }
    KRO_ENDTRY
    if (built) {
      status = body ? KROExchangeWritten : KROExchangeFailed;
      // A volume that makes no solid (its outer shell does not close, a void
      // fails) comes in as a skin of its outer shell when that makes one:
      // its solid is not made (status 4).
      if (!body && (body = SkinOfOuterShell(factory, element)) != nullptr) status = KROExchangeSubElementFailed;
      if (body) {
        part->AddBody(body);
        made = KROBaseUnknown_var(body);
      }
    }
    if (status != KROExchangeWritten) ++_failed;
    PutResult(element, made, status);
    Report(element, status);
  }
  // The results served the elements of this file only: nothing outside the
  // import holds them, and the bodies they hold belong to the new document,
  // which the caller may release before the next transcription.
  ClearResults();
  // A file whose elements made no body at all is a failed import: no
  // document. A file without elements (no shape in it) makes an empty part.
  if (_failed > 0 && (!part || part->GetBodyCount() == 0)) {
    document->Release();
    return E_FAIL;
  }
  _document = document;
  KROExchangeOfDocument* output = new KROExchangeOfDocument(document);
  _output = KROIExchangeInterface_var(output);
  output->Release();
  return S_OK;
}
