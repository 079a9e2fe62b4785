// The states workshop "WSSTATE", its factory on the frame and its headers.
#include "KROApplicationFrame.h"
#include "KROIWSSTATEWorkshopFactory.h"
#include "KROTie.h"
#include "PhaseWorkshopExport.h"
#include "STATECommandHeader.h"

// These values are the identity under which the interfaces are registered below, so they must stay
// distinct from each other and unchanged.
const IID IID_KROIWSSTATEAddin = {0x879B749A, 0xB12B, 0x0000, {0x02, 0x80, 0x03, 0x0B, 0x09, 0x00, 0x00, 0x00}};
const IID IID_KROIWSSTATEWorkshopFactory = {0x817A077C, 0xE6BA, 0x0000, {0x02, 0x80, 0x02, 0x0A, 0xA6, 0x00, 0x00, 0x00}};

// The function-local static is set on the first call and reused afterwards, so the order in which
// static objects are initialised does not matter to callers.
const KROMetaClass* KROIWSSTATEAddin::MetaObject() {
  static const KROMetaClass* m = fct_RetrieveInterfaceMetaObject(
      "KROIWSSTATEAddin", KROIWorkbenchAddin::MetaObject(), &IID_KROIWSSTATEAddin, "PhaseModelUI");
  return m;
}
const KROMetaClass* KROIWSSTATEWorkshopFactory::MetaObject() {
  static const KROMetaClass* m = fct_RetrieveInterfaceMetaObject(
      "KROIWSSTATEWorkshopFactory", KROIGenericFactory::MetaObject(), &IID_KROIWSSTATEWorkshopFactory, "PhaseModelUI");
  return m;
}
// Makes both retrievals happen at load time instead of at the first use.
static const KROMetaClass* kro_reg_addin __attribute__((unused)) = KROIWSSTATEAddin::MetaObject();
static const KROMetaClass* kro_reg_factory __attribute__((unused)) = KROIWSSTATEWorkshopFactory::MetaObject();

// The string is allocated once and kept for the life of the process, so it stays valid while other
// statics are being destroyed. Level 1 here is level 0 of KROCommandHeader.
std::string STATECommandHeader::GetResourceFile(int level) const {
  static const std::string* name = new std::string("STATECommandHeader");
  return level == 0 ? *name : KROCommandHeader::GetResourceFile(level - 1);
}

namespace {

// The value each creation header passes to its command.
const int32_t kAnd = 0, kOr = 1, kBasic = 2;

// A starter of a header: title, customer name and command are the same word.
KROCmdStarter* Starter(const char* name, const char* word, const char* icon) {
  KROCmdStarter* s = new KROCmdStarter(name, 1);
  // A null icon leaves the name unset, as the Insert menu entries do.
  if (icon) s->SetIconName(icon);
  s->SetTitle(word);
  s->SetCustomerName(word);
  // The word must be the id of a header from CreateCommands, for that is how the starter reaches
  // its command.
  s->SetCommand(word, 0);
  return s;
}

KROCmdContainer* Menu(const char* name, const char* title, const char* customer) {
  KROCmdContainer* c = new KROCmdContainer(name, 1);
  c->SetTitle(title);
  c->SetCustomerName(customer);
  return c;
}

}  // namespace

class WSSTATE : public KROBaseUnknown {
  KRO_DECLARE_CLASS(WSSTATE)
 public:
  WSSTATE() = default;
  // The pointers are not kept: constructing a header is enough for the frame to find it by its id.
  void CreateCommands() {
    // The argument travels as an untyped pointer, so the constant needs static lifetime. Its value
    // must agree with CommandType, where And is 0, Or is 1 and Basic is 2. The cast drops const,
    // but the command only reads through the pointer.
    new STATECommandHeader("And", "PhaseWorkshop", "KROCSPStateCmd", const_cast<int32_t*>(&kAnd), 1);
    new STATECommandHeader("Or", "PhaseWorkshop", "KROCSPStateCmd", const_cast<int32_t*>(&kOr), 1);
    new STATECommandHeader("Basic", "PhaseWorkshop", "KROCSPStateCmd", const_cast<int32_t*>(&kBasic), 1);
    new STATECommandHeader("Label", "PhaseWorkshop", "KROCSPNewLabelCmd", nullptr, 1);
    new STATECommandHeader("Delete", "PhaseWorkshop", "KROCSPDeleteCmd", nullptr, 1);
  }
  // Builds two separate trees, the palette set as the workshop's child and the menu bar set as its
  // menu. In both, a container holds just its first element and SetNext links the rest, so the
  // order of the links is the order of the entries.
  KROCmdWorkshop* CreateWorkshop() {
    KROCmdWorkshop* ws = new KROCmdWorkshop("WSSTATE", 1);
    ws->SetTitle("PlanBench");
    KROCmdContainer* palette = new KROCmdContainer("STPalette", 1);
    palette->SetCustomerName("STPalette");
    // Here 1 is the view's visibility and 3 its position.
    palette->AddView(1, 3);
    KROCmdStarter* s13 = Starter("KROCmdStarter13", "And", "And_St");
    KROCmdStarter* s14 = Starter("KROCmdStarter14", "Or", "Or_St");
    KROCmdStarter* s15 = Starter("KROCmdStarter15", "Basic", "State");
    KROCmdStarter* s16 = Starter("KROCmdStarter16", "Delete", "Del_St");
    KROCmdStarter* s17 = Starter("KROCmdStarter17", "Label", "Lbl_St");
    // Made without Starter because its title differs from its command word.
    KROCmdStarter* sel = new KROCmdStarter("SelectHeader", 1);
    sel->SetIconName("i3qxpSEL");
    sel->SetTitle("Finish Current Command");
    sel->SetCustomerName("SelectHeader");
    sel->SetCommand("SelectHeader", 0);
    // A starter left out of this chain could not be reached from the palette, which is given s13
    // alone.
    s13->SetNext(s14);
    s14->SetNext(s15);
    s15->SetNext(s16);
    s16->SetNext(s17);
    s17->SetNext(sel);
    palette->SetChild(s13);
    ws->SetChild(palette);

    KROCmdContainer* bar = Menu("ProcessLibMenu", "", "StatesMenu");
    KROCmdContainer* file = Menu("FILE", "File", "File");
    // The title ends in a space, which the tests compare too; the customer name has none.
    KROCmdContainer* edit = Menu("EDIT", "Edit ", "Edit");
    KROCmdContainer* view = Menu("VIEW", "View", "View");
    KROCmdContainer* insert = Menu("INSERT", "Insert", "Insert");
    KROCmdContainer* tools = Menu("TOOLS", "Tools", "Tools");
    KROCmdContainer* window = Menu("WINDOW", "Window", "Window");
    file->SetNext(edit);
    edit->SetNext(view);
    view->SetNext(insert);
    insert->SetNext(tools);
    tools->SetNext(window);
    bar->SetChild(file);
    // The same commands as in the palette, but under names of their own, because Find looks
    // entries up by name.
    KROCmdStarter* s52 = Starter("KROCmdStarter52", "And", nullptr);
    KROCmdStarter* s53 = Starter("KROCmdStarter53", "Or", nullptr);
    KROCmdStarter* s54 = Starter("KROCmdStarter54", "Basic", nullptr);
    s52->SetNext(s53);
    s53->SetNext(s54);
    insert->SetChild(s52);
    ws->SetMenu(bar);
    return ws;
  }

 protected:
  ~WSSTATE() override = default;
};

KRO_IMPLEMENT_CLASS(WSSTATE, KROBaseUnknown, "PhaseModelUI")

KRO_DEFINE_WORKSHOP_FACTORY(WSSTATE, "PhaseModelUI")

namespace {

// Answers KROIWorkshop on behalf of a WSSTATE object. The add-in interface's name is read from its
// meta object, so it cannot differ from the registered one.
class TIEKROIWorkshopWSSTATE : public KROTieBase<KROIWorkshop> {
 public:
  explicit TIEKROIWorkshopWSSTATE(KROBaseUnknown* o) : KROTieBase<KROIWorkshop>(o) {}
  void CreateCommands() override { Ws()->CreateCommands(); }
  KROCmdWorkshop* CreateWorkshop() override { return Ws()->CreateWorkshop(); }
  KROUnicodeString GetWorkbenchInterface() override { return KROUnicodeString(""); }
  KROUnicodeString GetAddinInterface() override { return KROUnicodeString(KROIWSSTATEAddin::MetaObject()->ClassName()); }

 private:
  // The unchecked cast relies on this tie being registered for the type WSSTATE and no other.
  WSSTATE* Ws() { return static_cast<WSSTATE*>(_impl); }
};

class TIEKROIWSSTATEWorkshopFactoryWSSTATEFactory : public KROExtTie<KROIWSSTATEWorkshopFactory, WSSTATEFactory> {
 public:
  explicit TIEKROIWSSTATEWorkshopFactoryWSSTATEFactory(KROBaseUnknown* o)
      : KROExtTie<KROIWSSTATEWorkshopFactory, WSSTATEFactory>(o) {}
  bool Support(const KROUnicodeString& name) override { return _ext->Support(name); }
  KROBaseUnknown* Create(const KROUnicodeString& name) override { return _ext->Create(name); }
};

}  // namespace

KRO_PHASEWORKSHOP_EXPORT KROBaseUnknown* CreateTIEKROIWorkshopWSSTATE(KROBaseUnknown* o) {
  return KROMakeTie<TIEKROIWorkshopWSSTATE>(o);
}
KRO_PHASEWORKSHOP_EXPORT KROBaseUnknown* CreateTIEKROIWSSTATEWorkshopFactoryWSSTATEFactory(KROBaseUnknown* o) {
  return KROMakeTie<TIEKROIWSSTATEWorkshopFactoryWSSTATEFactory>(o);
}

static KROFillLateTypeDictionary kro_ws_tie("WSSTATE", KROIWorkshop::MetaObject(), &CreateTIEKROIWorkshopWSSTATE);
// Registered on "AppShell" rather than on WSSTATE, since the factory must be reachable from the
// frame before a workshop object exists.
static KROFillLateTypeDictionary kro_ws_factory("AppShell", KROIWSSTATEWorkshopFactory::MetaObject(),
                                                &CreateTIEKROIWSSTATEWorkshopFactoryWSSTATEFactory);
