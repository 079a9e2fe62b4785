// The 3dmap workshop "CD03DMAP" and its factory on the frame.
#include "KROApplicationFrame.h"
#include "KROICD03DMAPWorkshopFactory.h"
#include "KROTie.h"

// Makes a workshop object reachable through the late-type dictionary when the library loads. A
// query on the frame's "AppShell" type for the factory interface gets a tie that forwards to
// CD03DMAPFactory. The CD03DMAP object has no behaviour of its own: its KROIWorkshop tie supplies
// the access tree and names the interfaces for configurations and add-ins. Those names come from
// the meta objects defined here.
const IID IID_KROICD03DMAPConfiguration = {0x488DC3B8, 0x8391, 0x11D2, {0xBC, 0x36, 0x00, 0x60, 0x94, 0xB9, 0x3B, 0xB8}};
const IID IID_KROICD03DMAPWorkshopFactory = {0x488DC3B9, 0x8391, 0x11D2, {0xBC, 0x36, 0x00, 0x60, 0x94, 0xB9, 0x3B, 0xB8}};
const IID IID_KROI3DMAPAddin = {0x6F60E0DE, 0x8EAB, 0x11D2, {0xBC, 0x38, 0x00, 0x60, 0x94, 0xB9, 0x3B, 0xB8}};

// The function-local static registers the interface on the first call and answers the same meta
// object afterwards. A call made during another static's initialisation therefore still gets a
// registered interface, whatever the order.
const KROMetaClass* KROICD03DMAPConfiguration::MetaObject() {
  static const KROMetaClass* m = fct_RetrieveInterfaceMetaObject(
      "KROICD03DMAPConfiguration", KROBaseUnknown::MetaObject(), &IID_KROICD03DMAPConfiguration, "OptimizerStudio");
  return m;
}
const KROMetaClass* KROICD03DMAPWorkshopFactory::MetaObject() {
  static const KROMetaClass* m =
      fct_RetrieveInterfaceMetaObject("KROICD03DMAPWorkshopFactory", KROIGenericFactory::MetaObject(),
                                      &IID_KROICD03DMAPWorkshopFactory, "OptimizerStudio");
  return m;
}
const KROMetaClass* KROI3DMAPAddin::MetaObject() {
  static const KROMetaClass* m = fct_RetrieveInterfaceMetaObject("KROI3DMAPAddin", KROIWorkbenchAddin::MetaObject(),
                                                                 &IID_KROI3DMAPAddin, "OptimizerStudio");
  return m;
}
// These variables are never read. Their initialisers call MetaObject() at library load, so the
// three interfaces are registered even if no code has asked for them yet.
static const KROMetaClass* kro_reg_configuration __attribute__((unused)) = KROICD03DMAPConfiguration::MetaObject();
static const KROMetaClass* kro_reg_factory __attribute__((unused)) = KROICD03DMAPWorkshopFactory::MetaObject();
static const KROMetaClass* kro_reg_addin __attribute__((unused)) = KROI3DMAPAddin::MetaObject();

// The workshop: no command headers, an access tree without toolbars or menus.
class CD03DMAP : public KROBaseUnknown {
  KRO_DECLARE_CLASS(CD03DMAP)
 public:
  CD03DMAP() = default;

 protected:
  ~CD03DMAP() override = default;
};

KRO_IMPLEMENT_CLASS(CD03DMAP, KROBaseUnknown, "OptimizerStudio")

KRO_DEFINE_WORKSHOP_FACTORY(CD03DMAP, "OptimizerStudio")

namespace {

class TIEKROIWorkshopCD03DMAP : public KROTieBase<KROIWorkshop> {
 public:
  explicit TIEKROIWorkshopCD03DMAP(KROBaseUnknown* o) : KROTieBase<KROIWorkshop>(o) {}
  void CreateCommands() override {}
  // Each call allocates a new tree and the tie keeps no pointer to it.
  KROCmdWorkshop* CreateWorkshop() override { return new KROCmdWorkshop("CD03DMAP", 1); }
  KROUnicodeString GetWorkbenchInterface() override {
    // Taking the name from the meta object keeps it equal to the registered one; a separate
    // literal could drift from it.
    return KROUnicodeString(KROICD03DMAPConfiguration::MetaObject()->ClassName());
  }
  KROUnicodeString GetAddinInterface() override { return KROUnicodeString(KROI3DMAPAddin::MetaObject()->ClassName()); }
};

class TIEKROICD03DMAPWorkshopFactoryCD03DMAPFactory
    : public KROExtTie<KROICD03DMAPWorkshopFactory, CD03DMAPFactory> {
 public:
  explicit TIEKROICD03DMAPWorkshopFactoryCD03DMAPFactory(KROBaseUnknown* o)
      : KROExtTie<KROICD03DMAPWorkshopFactory, CD03DMAPFactory>(o) {}
  // Both calls go to the CD03DMAPFactory extension in _ext, not to the frame object the tie is
  // made for.
  bool Support(const KROUnicodeString& name) override { return _ext->Support(name); }
  KROBaseUnknown* Create(const KROUnicodeString& name) override { return _ext->Create(name); }
};

}  // namespace

KRO_OPTIMIZERSTUDIO_EXPORT KROBaseUnknown* CreateTIEKROIWorkshopCD03DMAP(KROBaseUnknown* o) {
  return KROMakeTie<TIEKROIWorkshopCD03DMAP>(o);
}
KRO_OPTIMIZERSTUDIO_EXPORT KROBaseUnknown* CreateTIEKROICD03DMAPWorkshopFactoryCD03DMAPFactory(KROBaseUnknown* o) {
  return KROMakeTie<TIEKROICD03DMAPWorkshopFactoryCD03DMAPFactory>(o);
}

// The type name must match the class name given to KRO_IMPLEMENT_CLASS, or a query on a CD03DMAP
// object would not find this tie.
static KROFillLateTypeDictionary kro_ws_tie("CD03DMAP", KROIWorkshop::MetaObject(), &CreateTIEKROIWorkshopCD03DMAP);
static KROFillLateTypeDictionary kro_ws_factory("AppShell", KROICD03DMAPWorkshopFactory::MetaObject(),
                                                &CreateTIEKROICD03DMAPWorkshopFactoryCD03DMAPFactory);
