// The STEP exchange: initialisation for input and output, the items of the
// file's shape representations, unit factors and the writing of the file.
#include "KROSTEPInterface.h"

#include <algorithm>
#include <string>
#include <vector>

#include "KRODictionary.h"
#include "KROEntryPoint.h"
#include "KROEnvironment.h"
#include "KROError.h"
#include "KROExchangeMapping.h"
#include "KROISTEPAPInterface.h"
#include "KROLateTypes.h"
#include "KROSTEPEnvironnement.h"
#include "KROStepMapping.h"
#include "KROStepTools.h"
#include "KROStepTraceLine.h"
#include "KROTieBase.h"
#include "StepFileForm.h"

namespace {
// Makes an exchange that has no model yet. kroStepInterfaceTypes hands this function to the
// metaclass, while creation by late type goes through KROSTEPInterfaceCreator.
KROBaseUnknown* CreateKROSTEPInterface() { return new KROSTEPInterface; }
}  // namespace

KRO_IMPLEMENT_CLASS_KIND(KROSTEPInterface, KROBaseUnknown, KROMetaKindExtension, "stp", "STEPIntegratedResources")

namespace {
// The further late types and the creation function, set when the library loads.
const int kroStepInterfaceTypes = [] {
  // The metaclass is handed out as const, and the cast allows late types to be added. The class
  // macro above already declares "stp"; the HasLateType test keeps the other spellings from being
  // added twice.
  KROMetaClass* meta = const_cast<KROMetaClass*>(KROSTEPInterface::MetaObject());
  for (const char* t : {"step", "STP", "STEP"})
    if (!meta->HasLateType(t)) meta->AddLateType(t);
  meta->SetCreateItself(&CreateKROSTEPInterface);
  return 0;
}();

// The exchange interface, forwarded to the exchange.
class TIEKROIExchangeInterfaceKROSTEPInterface : public KROTieBase<KROIExchangeInterface> {
  KRO_DECLARE_CLASS(TIEKROIExchangeInterfaceKROSTEPInterface)
 public:
  explicit TIEKROIExchangeInterfaceKROSTEPInterface(KROBaseUnknown* impl) : KROTieBase<KROIExchangeInterface>(impl) {}
  HRESULT InitializeAsInput(KRODocument* d) override { return Step()->InitializeAsInput(d); }
  HRESULT InitializeAsInput(const KROUnicodeString& n, const KROUnicodeString& e) override {
    return Step()->InitializeAsInput(n, e);
  }
  HRESULT InitializeAsInput(const KROUnicodeString& n) override { return Step()->InitializeAsInput(n); }
  HRESULT InitializeAsOutput(const KROUnicodeString& n) override { return Step()->InitializeAsOutput(n); }
  HRESULT InitializeMapping(KROExchangeMapping* m) override { return Step()->InitializeMapping(m); }
  HRESULT Close() override { return Step()->Close(); }
  HRESULT Clean() override { return Step()->Clean(); }
  KROListValKROBaseUnknown_var* GetListOfElements() override { return Step()->GetListOfElements(); }
  char* GetInfo() override { return Step()->GetInfo(); }
  KROUnicodeString GetDocName() override { return Step()->GetDocName(); }
  KRODocument* GetDoc() override { return Step()->GetDoc(); }

 private:
  // The cast is unchecked: this adapter may wrap a KROSTEPInterface only, which is the class its
  // dictionary entry names.
  KROSTEPInterface* Step() { return static_cast<KROSTEPInterface*>(_impl); }
};
KRO_IMPLEMENT_CLASS_KIND(TIEKROIExchangeInterfaceKROSTEPInterface, KROIExchangeInterface, KROMetaKindAdapter,
                         "KRONull", "STEPIntegratedResources")

// Creation of an exchange for an object of the late types.
class KROSTEPInterfaceCreator : public KROICreateInstance {
  KRO_DECLARE_CLASS(KROSTEPInterfaceCreator)
 public:
  // The object is stored as a KROBaseUnknown pointer, so whoever reads the void pointer must cast
  // it back to that same type before any other. The exchange still has to be initialised before it
  // is used.
  HRESULT CreateInstance(void** instance) override {
    if (!instance) return E_INVALIDARG;
    *instance = static_cast<KROBaseUnknown*>(new KROSTEPInterface);
    return S_OK;
  }
};
KRO_IMPLEMENT_CLASS(KROSTEPInterfaceCreator, KROICreateInstance, "STEPIntegratedResources")
KROBaseUnknown* CreateStepCreator(KROBaseUnknown*) { return new KROSTEPInterfaceCreator; }

// GetListOfElements walks these names in this order, so the array also sets the order of the
// elements it returns. A name the model's schema does not define is skipped there.
const char* const kRepresentationTypes[] = {
    "GEOMETRICALLY_BOUNDED_SURFACE_SHAPE_REPRESENTATION", "EDGE_BASED_WIREFRAME_SHAPE_REPRESENTATION",
    "MANIFOLD_SURFACE_SHAPE_REPRESENTATION", "ADVANCED_BREP_SHAPE_REPRESENTATION"};

// The read map of the geometry library, when it is present.
typedef KROStepMapping* (*InternalMappingFct)();
KROStepMapping* ReadMap() {
  auto fct = reinterpret_cast<InternalMappingFct>(KROGetEntryPoint("IsoShapeExchange", "InternalMapping"));
  return fct ? fct() : nullptr;
}

// SDAI events of an exchange go to the STEP trace: standard error sees them
// only while the trace is on. A handler the caller installed is kept.
void StepTraceEventHandler(const SdaiErrorEvent& event) {
  // The message is passed as an argument and not as the format, so a percent sign in it is printed
  // as it stands.
  KROStepTraceLine(1, "SDAI error %d: %s\n", event.Code(), event.Message());
}

void InstallEventHandler() {
  SdaiErrorEvent::Handler h = SdaiErrorEvent::GetErrorHandler();
  if (!h || h == &SdaiErrorEvent::DefaultErrorHandler) SdaiErrorEvent::SetErrorHandler(&StepTraceEventHandler);
}

void RemoveEventHandler() {
  // The comparison leaves a handler that the caller installed in the meantime in place.
  if (SdaiErrorEvent::GetErrorHandler() == &StepTraceEventHandler) SdaiErrorEvent::SetErrorHandler(nullptr);
}

// Decides how GetListOfItems treats surface-model shells and solids: true lists each as one item,
// false breaks them into faces. Setting the variable forces faces at level 4 and above; below that
// level it changes nothing.
bool WholeShells() { return KRODXGetNovraLevel() >= 4 && !KROGetEnv("KRODXM2PyxFacesOnly"); }

// The stand-in of an item of the file that has no reader, or whose reader
// could not be made: it keeps the item's place among the elements, so that
// the engine reports it ("ENTITY #label") and counts it as not read.
class KROStepUnreadItem : public KROIExchangeProperty {
  KRO_DECLARE_CLASS(KROStepUnreadItem)
 public:
  explicit KROStepUnreadItem(SdaiAppInstance* item)
      : _name(std::string(item->EntityTypeName()) + " #" + std::to_string(item->GetLabel())),
        _id(static_cast<int>(item->GetLabel())) {}
  char* GetName() override {
    // Each call allocates a new array and keeps no pointer to it, so the caller takes it over.
    // std::string::copy writes no terminator, hence the extra byte: "PLANE #42" has 9 characters
    // and gets 10.
    char* out = new char[_name.size() + 1];
    _name.copy(out, _name.size());
    out[_name.size()] = '\0';
    return out;
  }
  int GetColor(int& r, int& g, int& b) override {
    r = g = b = 0;
    return 0;
  }
  short IsShow() override { return 1; }
  int GetType() override { return static_cast<int>(E_NOINTERFACE); }
  void GetType(KROUnicodeString&) override {}
  char* GetInfo() override { return nullptr; }
  int GetId() override { return _id; }

 private:
  std::string _name;
  int _id;
};
KRO_IMPLEMENT_CLASS(KROStepUnreadItem, KROIExchangeProperty, "STEPIntegratedResources")

// Members of an aggregate attribute (nothing when unset).
template <class F>
void ForEachMember(SdaiAppInstance* inst, const char* attr, F f) {
  if (!inst || !inst->TestAttr(attr)) return;
  SdaiAggrInstance* a = inst->GetAttr(attr).AsAggr();
  if (!a) return;
  SdaiIterator it(a);
  for (it.Beginning(); it.Next();) {
    SdaiPrimitiveH v = it.GetCurrentValue();
    // A member that is not an instance still reaches f, as a null pointer, so each callback has to
    // accept null or pass it on to code that does.
    f(v.Kind() == sdaiINSTANCE ? v.AsInstance() : nullptr);
  }
}
}  // namespace

KRO_EXTERN_C_EXPORT KROBaseUnknown* CreateTIEKROIExchangeInterfaceKROSTEPInterface(KROBaseUnknown* impl) {
  return impl ? new TIEKROIExchangeInterfaceKROSTEPInterface(impl) : nullptr;
}
static KROFillDictionary kroFillStepExchange("KROSTEPInterface", "KROIExchangeInterface",
                                             CreateTIEKROIExchangeInterfaceKROSTEPInterface);
// One entry for each late type of KROSTEPInterface. A new spelling needs both an entry here and a
// late type in kroStepInterfaceTypes.
static KROFillDictionary kroFillStpCreate("stp", "KROICreateInstance", CreateStepCreator);
static KROFillDictionary kroFillStepCreate("step", "KROICreateInstance", CreateStepCreator);
static KROFillDictionary kroFillSTPCreate("STP", "KROICreateInstance", CreateStepCreator);
static KROFillDictionary kroFillSTEPCreate("STEP", "KROICreateInstance", CreateStepCreator);

// ---------------------------------------------------------------------------

KROSTEPInterface::KROSTEPInterface() : _model(nullptr), _context(nullptr), _shapeRep(nullptr), _environment(nullptr) {
  // All pointers are null at this point, so GetListOfElements returns an empty list until one of
  // the initialisers has set a model.
  KROStepTraceLine(1, "Constructor KROStepInterface...\n");
}

KROSTEPInterface::KROSTEPInterface(const KROSTEPInterface& other)
    : KROBaseUnknown(other),
      _fileName(other._fileName),
      _model(other._model),
      _context(other._context),
      _shapeRep(other._shapeRep),
      _environment(other._environment),
      _ownedModel(other._ownedModel),
      _boundInput(other._boundInput) {
  // The copy needs its own reference because its destructor releases one. Copying _ownedModel also
  // raises the share count, which stops either object from deleting the model while the other
  // still holds it.
  if (_environment) _environment->AddRef();
}

KROSTEPInterface& KROSTEPInterface::operator=(const KROSTEPInterface& other) {
  if (this == &other) return *this;
  KROBaseUnknown::operator=(other);
  // The new reference is taken before the old one is dropped; if both objects share one
  // environment, the reverse order could destroy it in between.
  if (other._environment) other._environment->AddRef();
  if (_environment) _environment->Release();
  _fileName = other._fileName;
  _model = other._model;
  _context = other._context;
  _shapeRep = other._shapeRep;
  _environment = other._environment;
  _ownedModel = other._ownedModel;
  _boundInput = other._boundInput;
  return *this;
}

KROSTEPInterface::~KROSTEPInterface() {
  KROStepTraceLine(1, "Destructor KROStepInterface...\n");
  // A model supplied by the caller survives this, because _ownedModel is empty for it.
  ReleaseModel();
  if (_environment) _environment->Release();
}

void KROSTEPInterface::ReleaseModel() {
  // The model is deleted by its last holder only. With an exchange and one copy the count is 2:
  // the first to let go just drops its share, and the second finds 1 and deletes the model. A
  // model bound by the caller has no _ownedModel and is merely forgotten.
  if (!_shapeRep && _model && _ownedModel && _ownedModel.use_count() == 1) {
    SdaiModel* model = *_ownedModel;
    // The repository is fetched first because the model pointer can no longer be used once
    // DeleteModel has run.
    SdaiRepo* repo = model->Repo();
    repo->DeleteModel(model);
    if (repo->GetModelCount() == 0) repo->Close();  // the repository opened for this exchange
    RemoveEventHandler();
  }
  _ownedModel.reset();  // a copy still holding the model keeps it
  _model = nullptr;
  _context = nullptr;
}

void KROSTEPInterface::NewEnvironment() {
  // _environment owns one reference, so the previous environment has to be released before the
  // pointer is overwritten.
  if (_environment) _environment->Release();
  _environment = new KROSTEPEnvironnement;
}

bool KROSTEPInterface::HasAPInterface() {
  // The handle is null when nothing provides KROISTEPAPInterface for the environment, which the
  // callers trace as the AP library not being loaded.
  KROISTEPAPInterface_var ap(_environment);
  return !ap.IsNull();
}

// Shared path of the initialisers that take a file name. It requires the AP interface before any
// session work, then creates a model and either fills it from the file or has the AP interface
// create the output context. The failure text is passed in so the trace names the calling
// initialiser.
HRESULT KROSTEPInterface::Initialize(const KROUnicodeString& fileName, bool input, const char* failureTrace) {
  _fileName = fileName;
  NewEnvironment();
  KROISTEPAPInterface_var ap(_environment);
  if (ap.IsNull()) {
    KROStepTraceLine(1, "%s", failureTrace);
    return E_FAIL;
  }
  // A second initialisation closes the model and repository of the first.
  ReleaseModel();
  _shapeRep = nullptr;
  _boundInput = nullptr;
  SdaiSession* session = SdaiSession::CurrentSession();
  InstallEventHandler();
  session->StartEventLogging();
  SdaiVolatileModelRepo* repo = session->OpenVolatileModelRepo("STEP Exchanges Repo");
  SdaiModel* model = repo->CreateModel("AP203_MODEL", "CONFIG_CONTROL_DESIGN");
  if (!model) {
    // ReleaseModel reaches the repository through its model, and here there is none, so the
    // repository just opened is closed directly.
    repo->Close();
    return E_FAIL;
  }
  _model = model;
  // The shared object is a box holding the model pointer, not the model. Its count tells how many
  // exchanges hold the model, and destroying the box deletes nothing; ReleaseModel does that
  // explicitly.
  _ownedModel = std::make_shared<SdaiModel*>(model);
  if (input) {
    std::string path = _fileName.ConvertToUTF8();
    // Only 0 counts as success. After a failure the model is still held, so the next
    // initialisation or the destructor disposes of it.
    int rc = ReadStepFile(_model, path.c_str(), 0);
    KROStepTraceLine(1, "KROSTEPInterface::InitializeAsInput Fichier STEP lu , rc = %d\n", rc);
    // A file that cannot be read or parsed is a failed import, never an empty success.
    return rc == 0 ? S_OK : E_FAIL;
  }
  // Output only: for input _context stays null, as ReleaseModel left it.
  _context = ap->InitializeContext(_model);
  return S_OK;
}

HRESULT KROSTEPInterface::InitializeAsInput(const KROUnicodeString& name) {
  // The extension is added without looking at the name, so callers pass "part" to read "part.stp".
  return Initialize(name + ".stp", true, "KROSTEPInterface::InitializeAsInput AP Library not Loaded\n");
}

HRESULT KROSTEPInterface::InitializeAsInput(const KROUnicodeString& name, const KROUnicodeString& extension) {
  // The dot is supplied here, so the extension comes without one: "part" and "step" give
  // "part.step".
  return Initialize(name + "." + extension, true, "<E> KROSTEPInterface::InitializeAsInput AP Library not Loaded\n");
}

// A document is not accepted as a source; input needs a file name or a model with a
// representation.
HRESULT KROSTEPInterface::InitializeAsInput(KRODocument*) { return E_NOINTERFACE; }

HRESULT KROSTEPInterface::InitializeAsOutput(const KROUnicodeString& name) {
  return Initialize(name + ".stp", false, "KROSTEPInterface::InitializeAsOutput AP Library not Loaded\n");
}

HRESULT KROSTEPInterface::InitializeAsOutput(SdaiModel* model, SdaiAppInstance* context,
                                             SdaiAppInstance* shapeRepresentation) {
  // ReleaseModel deletes nothing while _shapeRep is set, so it is cleared first to let a model
  // owned from an earlier initialisation go. The new model and context are assigned afterwards
  // because ReleaseModel nulls both fields.
  _shapeRep = nullptr;
  ReleaseModel();
  _model = model;
  _context = context;
  // A non-null representation marks the file as the caller's to write: Close then returns S_OK
  // without writing.
  _shapeRep = shapeRepresentation;
  _boundInput = nullptr;
  _ownedModel.reset();
  NewEnvironment();
  if (!HasAPInterface()) {
    KROStepTraceLine(1, "KROSTEPInterface::InitializeAsOutput AP Library not Loaded\n");
    return E_FAIL;
  }
  return S_OK;
}

// Binds reading to one representation in a model the caller keeps. The earlier model is let go
// before the arguments are checked, so after a refusal the exchange has no model and
// GetListOfElements returns an empty list. No AP interface is required here.
HRESULT KROSTEPInterface::InitializeAsInput(SdaiModel* model, SdaiAppInstance* shapeRepresentation) {
  _shapeRep = nullptr;
  ReleaseModel();
  _boundInput = nullptr;
  if (!model || !shapeRepresentation || !shapeRepresentation->IsKindOf("REPRESENTATION")) return E_FAIL;
  _model = model;
  // From here on GetListOfElements takes its representations from BoundRepresentations and not
  // from the whole model.
  _boundInput = shapeRepresentation;
  NewEnvironment();
  return S_OK;
}

// The representation and those it reaches through relationships that carry
// no transformation, each once, in the order met.
std::vector<SdaiAppInstance*> KROSTEPInterface::BoundRepresentations() const {
  // The vector is both the result and the work list. If R1 is bound and relationships join R1 to
  // R2 and R2 to R3, the pass for R1 appends R2, the pass for R2 appends R3, and the pass for R3
  // adds nothing.
  std::vector<SdaiAppInstance*> reps{_boundInput};
  // If the schema lacks this entity the relation list stays empty and the result is the bound
  // representation alone.
  const SdaiEntity* srr = _model->GetEntityDefinition("SHAPE_REPRESENTATION_RELATIONSHIP");
  KROListPtrSdaiAppInstance relations;
  if (srr) _model->GetExtent(srr, relations);
  for (size_t k = 0; k < reps.size(); ++k)
    for (int i = 1; i <= relations.Size(); ++i) {
      SdaiAppInstance* rel = relations[i];
      if (rel->IsKindOf("REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION")) continue;
      SdaiAppInstance* a = rel->TestAttr("REP_1") ? rel->GetAttr("REP_1").AsInstance() : nullptr;
      SdaiAppInstance* b = rel->TestAttr("REP_2") ? rel->GetAttr("REP_2").AsInstance() : nullptr;
      // A relationship is followed from either end. One that joins a representation to itself
      // yields that same representation, which the search below rejects; the same search ends
      // cycles.
      SdaiAppInstance* other = a == reps[k] ? b : b == reps[k] ? a : nullptr;
      if (other && std::find(reps.begin(), reps.end(), other) == reps.end()) reps.push_back(other);
    }
  return reps;
}

HRESULT KROSTEPInterface::InitializeMapping(KROExchangeMapping* mapping) {
  KROISTEPAPInterface_var ap(_environment);
  if (ap.IsNull() || !mapping) return E_FAIL;
  // The count is compared because the result of the call below is not used: 5 entries before and 5
  // after means no writer was added, and the initialisation fails.
  const int before = mapping->GetCount();
  ap->InitializeMapping(mapping);
  // Without the geometry library's writers an export would write nothing.
  if (mapping->GetCount() == before) {
    KROStepTraceLine(1, "<E> KROSTEPInterface::InitializeMapping no writer registered\n");
    return E_FAIL;
  }
  return S_OK;
}

void KROSTEPInterface::StoreElement(SdaiAppInstance* instance, KROUnicodeString& representationName) {
  // Reached from KROStepElement::Create. The AP interface decides where the instance goes; without
  // one the call has no effect.
  KROISTEPAPInterface_var ap(_environment);
  if (!ap.IsNull()) ap->StoreElement(this, instance, representationName);
}

HRESULT KROSTEPInterface::Close() {
  if (_shapeRep) return S_OK;  // the caller writes the file
  std::string path = _fileName.ConvertToUTF8();
  // WriteExchangeStructure answers 1 or 0, not an HRESULT, so its result has to be translated.
  return KROStepTools::WriteExchangeStructure(_model, SdaiString(path)) ? S_OK : E_FAIL;
}

char* KROSTEPInterface::GetInfo() { return nullptr; }
KRODocument* KROSTEPInterface::GetDoc() { return nullptr; }
KROUnicodeString KROSTEPInterface::GetDocName() { return _fileName; }
HRESULT KROSTEPInterface::Clean() { return S_OK; }

KROListValKROBaseUnknown_var* KROSTEPInterface::GetListOfElements() {
  KROStepTraceLine(2, " ===> KROSTEPInterface::GetListOfElements\n");
  // The list is allocated here and kept nowhere else, so the caller takes it over. It is returned
  // even when empty, never as null.
  auto* result = new KROListValKROBaseUnknown_var;
  KROStepMapping* map = _model ? ReadMap() : nullptr;
  // Worked out once, since the set does not depend on the representation type the loop below is
  // at.
  const std::vector<SdaiAppInstance*> bound = _boundInput && _model ? BoundRepresentations() : std::vector<SdaiAppInstance*>();
  for (const char* type : kRepresentationTypes) {
    const SdaiEntity* e = _model ? _model->GetEntityDefinition(type) : nullptr;
    if (!e) continue;
    KROListPtrSdaiAppInstance extent;
    // A bound exchange lists just the reached representations of this type, in the order they were
    // met; otherwise the whole model's extent is used.
    if (_boundInput) {
      for (SdaiAppInstance* rep : bound)
        if (rep->IsKindOf(e)) extent.Append(rep);
    } else {
      _model->GetExtent(e, extent);
    }
    KROStepTraceLine(3, "\n Nb inst de %s = %d \n", type, extent.Size());
    for (int r = 1; r <= extent.Size(); ++r) {
      SdaiAppInstance* rep = extent[r];
      // Reset for each representation, so that the factors of one context do not carry over to the
      // next.
      double angle = 1.0, length = 1.0;
      if (!rep->TestAttr("CONTEXT_OF_ITEMS")) {
        KROStepTraceLine(2, "<E> ContextofSR invalide: on prend les facteurs de conversion par defaut\n");
        KROStepTraceLine(2, " Facteurs de conversion par defaut : Angle = %lf ; Length = %lf\n", angle, length);
      } else if (GetUnitOfContext(rep->GetAttr("CONTEXT_OF_ITEMS").AsInstance(), &angle, &length) == 1) {
        KROStepTraceLine(2, " Facteurs de conversion recuperes : Angle = %lf ; Length = %lf\n", angle, length);
      } else {
        KROStepTraceLine(2, "<E> GetUnitOfContext a retourne 0\n");
        KROStepTraceLine(2, " Facteurs de conversion par defaut : Angle = %lf ; Length = %lf\n", angle, length);
      }
      // GetListOfItems allocates its list, and the smart pointer frees it at the end of each
      // round.
      std::unique_ptr<KROListPtrSdaiAppInstance> items(GetListOfItems(rep));
      KROStepTraceLine(2, " Nombre d'elements a transferer : %d\n", items->Size());
      for (int i = 1; i <= items->Size(); ++i) {
        // An item whose reader raises while it is made is left out; the
        // others are read (a refused trimmed curve or surface has a reader
        // that fails when it is built, so that it is reported).
        KROBaseUnknown_var reader;
        KRO_TRY {
          if (map) reader = map->Construct((*items)[i], angle, length);
        }
        KRO_CATCH(KROError, e) {
          KROStepTraceLine(2, "<E> item #%ld not read\n", static_cast<long>((*items)[i]->GetLabel()));
          reader = KROBaseUnknown_var();
        }
        KRO_ENDTRY
        if (reader.IsNull()) {
          KROStepTraceLine(7, " NOT SUPPORTED\n");
          if (!(*items)[i]) continue;  // a member that is no instance
          auto* unread = new KROStepUnreadItem((*items)[i]);
          reader = KROBaseUnknown_var(static_cast<KROBaseUnknown*>(unread));
          unread->Release();  // the handle holds the only reference
        }
        result->Append(reader);
      }
    }
  }
  KROStepTraceLine(2, " <=== KROSTEPInterface::GetListOfElements\n");
  return result;
}

KROListPtrSdaiAppInstance* KROSTEPInterface::GetFacesFromShell(SdaiAppInstance* shell) {
  KROStepTraceLine(2, " ===> KROSTEPInterface::GetFacesFromShell\n");
  // The caller owns the list. A null shell, or one without faces set, gives an empty list and not
  // a null pointer.
  auto* faces = new KROListPtrSdaiAppInstance;
  // An oriented closed shell derives its faces from the shell it orients.
  if (shell && shell->IsKindOf("ORIENTED_CLOSED_SHELL") && !shell->TestAttr("CFS_FACES") &&
      shell->TestAttr("CLOSED_SHELL_ELEMENT"))
    shell = shell->GetAttr("CLOSED_SHELL_ELEMENT").AsInstance();
  ForEachMember(shell, "CFS_FACES", [&](SdaiAppInstance* f) { faces->Append(f); });
  KROStepTraceLine(2, " <=== KROSTEPInterface::GetFacesFromShell\n");
  return faces;
}

KROListPtrSdaiAppInstance* KROSTEPInterface::GetListOfItems(SdaiAppInstance* rep) {
  KROStepTraceLine(2, " ===> KROSTEPInterface::GetListOfItems\n");
  // The caller owns the list. Containers are opened and their contents listed; an item of a kind
  // not tested below adds nothing.
  auto* list = new KROListPtrSdaiAppInstance;
  const bool whole = WholeShells();
  auto appendFaces = [&](SdaiAppInstance* shell) {
    // GetFacesFromShell allocates a temporary list; its entries are copied across and the list
    // itself is freed here.
    std::unique_ptr<KROListPtrSdaiAppInstance> faces(GetFacesFromShell(shell));
    for (int k = 1; k <= faces->Size(); ++k) list->Append((*faces)[k]);
  };
  ForEachMember(rep, "ITEMS", [&](SdaiAppInstance* item) {
    if (!item) return;
    if (item->IsKindOf("GEOMETRIC_CURVE_SET") || item->IsKindOf("GEOMETRIC_SET")) {
      // A member that is no instance is appended as null, and GetListOfElements skips it later.
      ForEachMember(item, "ELEMENTS", [&](SdaiAppInstance* m) { list->Append(m); });
    } else if (item->IsKindOf("EDGE_BASED_WIREFRAME_MODEL")) {
      ForEachMember(item, "EBWM_BOUNDARY", [&](SdaiAppInstance* set) {
        ForEachMember(set, "CES_EDGES", [&](SdaiAppInstance* edge) { list->Append(edge); });
      });
    } else if (item->IsKindOf("SHELL_BASED_WIREFRAME_MODEL")) {
      ForEachMember(item, "SBWM_BOUNDARY", [&](SdaiAppInstance* shell) { appendFaces(shell); });
    } else if (item->IsKindOf("SHELL_BASED_SURFACE_MODEL")) {
      ForEachMember(item, "SBSM_BOUNDARY", [&](SdaiAppInstance* shell) {
        if (whole) list->Append(shell);
        else appendFaces(shell);
      });
    } else if (item->IsKindOf("MANIFOLD_SOLID_BREP")) {
      // For a solid with 6 outer faces and one void of 4 faces, the whole form lists 1 item and
      // the face form lists 10.
      if (whole) {
        list->Append(item);
      } else {
        // Face by face: the outer shell's, then each void's.
        if (item->TestAttr("OUTER")) appendFaces(item->GetAttr("OUTER").AsInstance());
        if (item->IsKindOf("BREP_WITH_VOIDS"))
          ForEachMember(item, "VOIDS", [&](SdaiAppInstance* v) { appendFaces(v); });
      }
    }
  });
  KROStepTraceLine(2, " <=== KROSTEPInterface::GetListOfItems\n");
  return list;
}

double KROSTEPInterface::GetConversionFactorByNumber(int prefix) {
  // The index is the position of the prefix in the schema's enumeration, so the order must follow
  // that enumeration. The values suit lengths: position 11 gives 1 where GetUnitOfContext gives an
  // unprefixed SI length 1000. A position outside 0 to 15 gives 1.0.
  static const double factors[] = {1e21, 1e-9, 1e9, 1e-12, 1e-15, 10,   1e-6, 1e5,
                                   0.001, 1e15, 1e12, 1,   1e18,  100, 1e6,  1e4};
  return (prefix >= 0 && prefix < 16) ? factors[prefix] : 1.0;
}

int KROSTEPInterface::GetUnitOfContext(SdaiAppInstance* context, double* angle, double* length) {
  KROStepTraceLine(2, " ===> KROSTEPInterface::GetUnitOfContext\n");
  // The caller sets the defaults beforehand, because a factor is written only when a matching unit
  // is found. A result of 1 therefore does not prove that both were found: an empty unit list also
  // answers 1 and changes neither.
  if (!context || !angle || !length) return 0;
  // This tests for exactly this type, which carries no units of its own. A context that also
  // assigns units is handled by the IsKindOf test that follows.
  if (context->IsInstanceOf("GEOMETRIC_REPRESENTATION_CONTEXT")) {
    KROStepTraceLine(4, " Context is a GEOMETRIC_REPRESENTATION_CONTEXT\n");
    return 0;
  }
  if (context->IsKindOf("GLOBAL_UNIT_ASSIGNED_CONTEXT")) {
    KROStepTraceLine(4, " Context is a GLOBAL_UNIT_ASSIGNED_CONTEXT\n");
    if (!context->TestAttr("UNITS")) return 0;
    SdaiAggrInstance* units = context->GetAttr("UNITS").AsAggr();
    if (units && units->GetMemberCount() > 0) {
      KROStepTraceLine(4, " Unites recuperees\n");
      // Aggregate members are counted from 0 here, unlike the pointer lists, which start at 1. If
      // two units of the same kind occur, the later one overwrites the factor.
      for (long i = 0; i < units->GetMemberCount(); ++i) {
        SdaiPrimitiveH m = units->GetMember(i);
        SdaiAppInstance* unit = m.Kind() == sdaiINSTANCE ? m.AsInstance() : nullptr;
        if (!unit) return 0;
        // A unit that is neither a length nor a plane angle matches no assignment below and
        // changes nothing.
        const bool isLength = unit->IsKindOf("LENGTH_UNIT") != 0;
        const bool isAngle = unit->IsKindOf("PLANE_ANGLE_UNIT") != 0;
        if (unit->IsKindOf("SI_UNIT")) {
          KROStepTraceLine(4, " Unite de type SI_UNIT\n");
          if (unit->TestAttr("PREFIX")) {
            KROStepTraceLine(4, " Unite possedant un Prefix\n");
            double f = GetConversionFactorByNumber(unit->GetAttr("PREFIX").AsEnum().Position());
            // The table already includes the factor 1000 for lengths, which the angle has to undo:
            // position 11 gives 1 for a length and 1 * 0.001 = 0.001 for an angle.
            if (isLength) *length = f;
            else if (isAngle) *angle = f * 0.001;
          } else {
            KROStepTraceLine(4, " Unite sans prefixe\n");
            // The SI length unit is the metre, so 1000 expresses lengths in millimetres; the SI
            // angle unit is the radian, which needs no scaling.
            if (isLength) *length = 1000.0;
            else if (isAngle) *angle = 1.0;
          }
        } else if (unit->IsKindOf("CONVERSION_BASED_UNIT")) {
          KROStepTraceLine(4, " Unite de type CONVERSION_BASED_UNIT\n");
          if (!unit->TestAttr("CONVERSION_FACTOR")) return 0;
          SdaiAppInstance* factor = unit->GetAttr("CONVERSION_FACTOR").AsInstance();
          if (!factor || !factor->TestAttr("VALUE_COMPONENT") || !factor->TestAttr("UNIT_COMPONENT")) return 0;
          // The size of the unit, counted in the component unit read next; both are needed for the
          // factor.
          const double v = factor->GetAttr("VALUE_COMPONENT").AsReal();
          SdaiAppInstance* component = factor->GetAttr("UNIT_COMPONENT").AsInstance();
          if (!component) return 0;
          if (component->TestAttr("PREFIX")) {
            KROStepTraceLine(4, "Unite avec prefix\n");
            double f = GetConversionFactorByNumber(component->GetAttr("PREFIX").AsEnum().Position());
            // An inch given as 25.4 of a component at prefix position 11 yields 1 * 25.4 = 25.4.
            if (isLength) *length = f * v;
            else if (isAngle) *angle = f * v * 0.001;
          } else {
            KROStepTraceLine(4, " Conversion_based sans prefix\n");
            // The same inch given as 0.0254 of an unprefixed unit yields 0.0254 * 1000 = 25.4. A
            // degree given as 0.0174533 radian is taken as it stands.
            if (isLength) *length = v * 1000.0;
            else if (isAngle) *angle = v;
          }
        }
      }
    }
  }
  KROStepTraceLine(4, "Conversion Length : %lf \n", *length);
  KROStepTraceLine(4, "Conversion Angle  : %lf \n", *angle);
  KROStepTraceLine(2, " <=== KROSTEPInterface::GetUnitOfContext\n");
  return 1;
}
