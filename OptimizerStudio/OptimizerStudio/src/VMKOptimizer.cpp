// The optimizer workbench "VMKOptimizer": its factory on the frame, its
// command headers, toolbars and menu.
#include "VMKOptimizer.h"

#include "KROFrmLayout.h"

#include "KROApplicationFrame.h"
#include "KROTie.h"

// The two ids differ in their first word alone, 0x955143DA against 0x955143D9. Each is passed with
// its interface's name to the meta object call below, so changing a digit here changes the
// identity the interface is registered under.
const IID IID_KROIVMKOptimizerConfigurationFactory = {
    0x955143DA, 0xF666, 0x11D2, {0xB7, 0xF0, 0x00, 0x08, 0xC7, 0xBF, 0x20, 0xD9}};
const IID IID_KROIVMKOptimizerAddin = {0x955143D9, 0xF666, 0x11D2, {0xB7, 0xF0, 0x00, 0x08, 0xC7, 0xBF, 0x20, 0xD9}};

// The function-local static makes the registration call once, on first use, and later calls return
// the same pointer. The parent's MetaObject() is evaluated as an argument, so the parent interface
// is set up before this one whichever is asked for first.
const KROMetaClass* KROIVMKOptimizerConfigurationFactory::MetaObject() {
  static const KROMetaClass* m =
      fct_RetrieveInterfaceMetaObject("KROIVMKOptimizerConfigurationFactory", KROIGenericFactory::MetaObject(),
                                      &IID_KROIVMKOptimizerConfigurationFactory, "OptimizerStudio");
  return m;
}
const KROMetaClass* KROIVMKOptimizerAddin::MetaObject() {
  static const KROMetaClass* m = fct_RetrieveInterfaceMetaObject(
      "KROIVMKOptimizerAddin", KROIWorkbenchAddin::MetaObject(), &IID_KROIVMKOptimizerAddin, "OptimizerStudio");
  return m;
}
// These two statics exist for their initialisers: loading the library runs both MetaObject()
// functions, so the interfaces are registered without waiting for a first caller. Nothing reads
// the pointers, hence the attribute.
static const KROMetaClass* kro_reg_vmk_factory __attribute__((unused)) =
    KROIVMKOptimizerConfigurationFactory::MetaObject();
static const KROMetaClass* kro_reg_vmk_addin __attribute__((unused)) = KROIVMKOptimizerAddin::MetaObject();
KRO_IMPLEMENT_INTERFACE(KROIPRDWorkshopConfiguration, KROBaseUnknown, "AssemblyWorkshop")

// ------------------------------------------------------------------- headers

KROOptimizerHeader::KROOptimizerHeader(const char* id, const char* library, const char* className, void* argument,
                                       int state)
    : KROCommandHeader(id, library, className, argument, state) {
  Watch();
}

// The copy calls Watch() itself, so a clone gets callbacks bound to its own this, with ids of its
// own, instead of sharing the original's.
KROOptimizerHeader::KROOptimizerHeader(const KROOptimizerHeader* original) : KROCommandHeader(original) { Watch(); }

KROOptimizerHeader::~KROOptimizerHeader() {
  KROFrmWindow* window = KROFrmLayout::GetCurrentLayout()->GetCurrentWindow();
  for (int id : _watched)
    if (id) window->RemoveCallback(id);
}

// The header follows the current window's switches between the show and
// the no-show space, and its activation.
void KROOptimizerHeader::Watch() {
  if (KROFrmWindow* window = KROFrmLayout::GetCurrentLayout()->GetCurrentWindow()) {
    int n = 0;
    // The ids land in _watched at 0, 1 and 2, so the array must have room for as many ids as this
    // list has events. The lambda holds a bare this; the ids are what the destructor hands to
    // RemoveCallback.
    for (KROFrmWindow::Event e : {KROFrmWindow::VIEWER_NO_SHOW, KROFrmWindow::VIEWER_SHOW, KROFrmWindow::WINDOW_ACTIVATED})
      _watched[n++] = window->AddCallback(e, [this] { UpdateAvailability(); });
  }
  // Reached with or without a window. The hide/show state is not asked here, so a header made
  // while the no-show space is displayed starts available and is corrected at the first watched
  // event.
  BecomeAvailable();
}

// Through the current editor's hide/show state; an editor that does not
// answer it leaves the availability as it is.
void KROOptimizerHeader::UpdateAvailability() {
  KROFrmEditor* editor = KROFrmEditor::GetCurrentEditor();
  KROIHideShow_var hideShow(editor ? editor->GetComponent() : nullptr);
  if (hideShow.IsNull()) return;
  if (hideShow->IsInShowSpace())
    BecomeAvailable();
  else
    BecomeUnavailable();
}

KROCommandHeader* KROOptimizerHeader::Clone() { return new KROOptimizerHeader(this); }

// Level 0 answers this class's own resource file and a higher level goes to the base lowered by
// one: level 2 here is the base's level 1. A caller can so walk up the class chain by counting.
std::string KROOptimizerHeader::GetResourceFile(int level) const {
  return level <= 0 ? "KROOptimizerHeader" : KROCommandHeader::GetResourceFile(level - 1);
}

// ------------------------------------------------------------- configuration

class VMKOptimizer : public KROBaseUnknown {
  KRO_DECLARE_CLASS(VMKOptimizer)
 public:
  VMKOptimizer() = default;

 protected:
  // Protected, so holders give the object up with Release(), as CreateConfiguration does; a local
  // variable or a plain delete outside the class does not compile.
  ~VMKOptimizer() override = default;
};
KRO_IMPLEMENT_CLASS(VMKOptimizer, KROBaseUnknown, "OptimizerStudio")

namespace {

// The starter refers to its header by id text, not by pointer. The second argument must therefore
// match the header's id letter for letter, and a misspelling still compiles.
KROCmdStarter* Starter(const char* name, const char* header) {
  auto* s = new KROCmdStarter(name, 1);
  s->SetCommand(header, 0);
  return s;
}

// A chain of siblings under a parent, in order.
void Chain(KROCmdAccess* parent, std::initializer_list<KROCmdAccess*> children) {
  // The first child hangs on the parent and each later one on its predecessor: for {a, b, c} the
  // parent's child is a, a's next is b and b's next is c. An empty list leaves the parent
  // untouched.
  KROCmdAccess* last = nullptr;
  for (KROCmdAccess* c : children) {
    if (last)
      last->SetNext(c);
    else
      parent->SetChild(c);
    last = c;
  }
}

KROCmdContainer* Toolbar(const char* name, int position, std::initializer_list<KROCmdAccess*> starters) {
  auto* t = new KROCmdContainer(name, 1);
  t->AddView(0, position);
  Chain(t, starters);
  return t;
}

class TIEKROIPRDWorkshopConfigurationVMKOptimizer : public KROTieBase<KROIPRDWorkshopConfiguration> {
 public:
  explicit TIEKROIPRDWorkshopConfigurationVMKOptimizer(KROBaseUnknown* o)
      : KROTieBase<KROIPRDWorkshopConfiguration>(o) {}
  // Library and class are given as text, so the compiler checks neither. The ids are the ones
  // BuildWorkbench's starters name; starters such as "LookAt" or "SpaceSection" name headers that
  // this table does not make.
  void CreateCommands() override {
    const struct {
      const char* id;
      const char* library;
      const char* className;
    } headers[] = {
        {"QTOSweptVol", "OptimizerStudio", "KROQTOSweptVolumeCommand"},
        {"Query3dmapN", "OptimizerStudio", "KROQTOQueryNeighbourCommand"},
        {"Silhouette", "OptimizerStudio", "KROQTOSilhouetteCommand"},
        {"Wrapping", "OptimizerStudio", "KROQTOWrappingCommand"},
        {"Thickness", "OptimizerStudio", "KROQTOThicknessCommand"},
        {"Offset", "OptimizerStudio", "KROQTOOffsetCommand"},
        {"FreeSpaceN", "OptimizerStudio", "KROQZFFreeSpaceCommand"},
        {"PartCompN", "OptimizerStudio", "KROQTOPartCompCommand"},
        {"TestPointsShell", "OptimizerTests", "KROSiVXL3dmapDefinition"},
        {"abcdcy", "OptimizerTests", "KROQTOPipoCommand"},
    };
    for (const auto& h : headers) {
      auto* header = new KROOptimizerHeader(h.id, h.library, h.className, nullptr, 1);  // the frame keeps it
      // Converted to std::string so that the text is compared and not the two pointers. The swept
      // volume is the one command whose repeatability is set to 0.
      if (std::string(h.id) == "QTOSweptVol") header->SetRepeatability(0);
    }
  }
  // The nested calls build from the inside out: starters, then the toolbar that chains them, then
  // the chain of toolbars under the workbench. List order is sibling order, so moving an entry
  // moves it in its toolbar.
  KROCmdWorkbench* BuildWorkbench() override {
    auto* workbench = new KROCmdWorkbench("VMKOptimizer", 1);
    Chain(workbench,
          {Toolbar("VMKViewingToolBar", 1,
                   {Starter("VMKNavigatorLookAt", "LookAt"), Starter("VMKNavigatorPreviewStep", "PreviousView"),
                    Starter("VMKNavigatorNextStep", "NextView"), Starter("VMKNavigatorMagnifier", "Magnifier"),
                    Starter("VMKNavigatorDepthEffect", "DepthEffect"), Starter("VMKNavigatorGround", "Ground"),
                    Starter("VMKNavigatorLighting", "Lighting")}),
           Toolbar("VMKOptimizerToolBar", 3,
                   {Starter("QuadNav_Silhouette", "Silhouette"), Starter("QuadNav_Wrapping", "Wrapping"),
                    Starter("QuadNav_Thickness", "Thickness"), Starter("QuadNav_Offset", "Offset"),
                    Starter("QuadNav_SweptVol", "QTOSweptVol")}),
           Toolbar("VMKCheckForOptimizerToolBar", 3, {Starter("QuadNavSection", "SpaceSection")}),
           Toolbar("VMKOptimizerToolBarPLUSPLUS", 3,
                   {Starter("QuadNav_Query3dmap", "Query3dmapN"), Starter("QuadNav_PartComp", "PartCompN"),
                    Starter("QuadNav_FreeSpace", "FreeSpaceN"),
                    Starter("QuadNav_Definition3dmap", "TestPointsShell")})});
    // The menu is a separate tree, attached with SetMenu and not chained among the toolbars.
    // NavMenu holds INSERT, which gets no children here, followed by ANALYZE with its two
    // starters.
    auto* menu = new KROCmdContainer("NavMenu", 1);
    auto* analyze = new KROCmdContainer("ANALYZE", 1);
    analyze->SetCustomerName("QNVANALYZE");
    Chain(analyze, {Starter("MESSAGE", "KRONavigMessage"),
                    Starter("VMKNavigatorSelection", "KROQuadNavCurSelection")});
    Chain(menu, {new KROCmdContainer("INSERT", 1), analyze});
    workbench->SetMenu(menu);
    return workbench;
  }
  // The name is read from the meta object, so it cannot drift from the one the add-in interface
  // was registered with.
  KROUnicodeString GetAddinInterface() override {
    return KROUnicodeString(KROIVMKOptimizerAddin::MetaObject()->ClassName());
  }
  void GetExtraInterfaces(std::vector<std::string>*, std::vector<std::string>*) override {}
};

}  // namespace

KRO_OPTIMIZERSTUDIO_EXPORT KROBaseUnknown* CreateTIEKROIPRDWorkshopConfigurationVMKOptimizer(KROBaseUnknown* o) {
  return KROMakeTie<TIEKROIPRDWorkshopConfigurationVMKOptimizer>(o);
}
// Ties the component name "VMKOptimizer" and the interface to the creating function. The text must
// stay equal to the class name given to KRO_IMPLEMENT_CLASS, or the configuration object would not
// be matched with its tie.
static KROFillLateTypeDictionary kro_vmk_configuration("VMKOptimizer", KROIPRDWorkshopConfiguration::MetaObject(),
                                                       &CreateTIEKROIPRDWorkshopConfigurationVMKOptimizer);

// ------------------------------------------------------------------- factory

class VMKOptimizerFactory : public KROExtension {
  KRO_DECLARE_CLASS(VMKOptimizerFactory)
 public:
  static KROBaseUnknown* CreateItself() { return new VMKOptimizerFactory; }
  // An exact, case-sensitive comparison: "vmkoptimizer" is refused.
  virtual bool IsConfigurationNamed(const KROUnicodeString& name) {
    return name.ConvertToUTF8() == "VMKOptimizer";
  }
  // The order keeps the object alive: QueryInterface runs while the creation reference is still
  // held, and Release() then drops that reference. What remains is the reference belonging to the
  // returned interface, which the caller must release.
  virtual KROBaseUnknown* CreateConfiguration(const KROUnicodeString& interfaceName) {
    VMKOptimizer* configuration = new VMKOptimizer;
    void* out = nullptr;
    const std::string name = interfaceName.ConvertToUTF8();
    configuration->QueryInterface(name.c_str(), &out);
    configuration->Release();
    return static_cast<KROBaseUnknown*>(out);
  }

 protected:
  ~VMKOptimizerFactory() override = default;
};
KRO_IMPLEMENT_CLASS_KIND(VMKOptimizerFactory, KROExtension, KROMetaKindExtension, "AppShell", "OptimizerStudio")

namespace {
// Both calls are forwarded to the extension, but their name arguments differ in kind: Support
// receives a configuration's name, Create the name of the interface wanted on the new
// configuration. Create does not repeat the Support test.
class TIEKROIVMKOptimizerConfigurationFactoryVMKOptimizerFactory
    : public KROExtTie<KROIVMKOptimizerConfigurationFactory, VMKOptimizerFactory> {
 public:
  explicit TIEKROIVMKOptimizerConfigurationFactoryVMKOptimizerFactory(KROBaseUnknown* o) : KROExtTie(o) {}
  bool Support(const KROUnicodeString& name) override { return _ext->IsConfigurationNamed(name); }
  KROBaseUnknown* Create(const KROUnicodeString& name) override { return _ext->CreateConfiguration(name); }
};
}  // namespace

KRO_OPTIMIZERSTUDIO_EXPORT KROBaseUnknown* CreateTIEKROIVMKOptimizerConfigurationFactoryVMKOptimizerFactory(
    KROBaseUnknown* o) {
  return KROMakeTie<TIEKROIVMKOptimizerConfigurationFactoryVMKOptimizerFactory>(o);
}
// Registered under "AppShell", the component the factory extends, and not under the factory's own
// class name. The interface is therefore asked for on that component.
static KROFillLateTypeDictionary kro_vmk_factory("AppShell", KROIVMKOptimizerConfigurationFactory::MetaObject(),
                                                 &CreateTIEKROIVMKOptimizerConfigurationFactoryVMKOptimizerFactory);
