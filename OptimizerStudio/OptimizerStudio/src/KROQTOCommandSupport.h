#ifndef KROQTOCommandSupport_h
#define KROQTOCommandSupport_h
// Small helpers of the optimizer's commands.
#include <memory>
#include <string>
#include <vector>

#include "KROApplicationFrame.h"
#include "KROMsgCatalog.h"
#include "KROPathElement.h"
#include "KROQTOCompute.h"
#include "KROPrdDocument.h"
#include "KROPrdInterfaces.h"
#include "KROQTOUtilities.h"
#include "KROSettingRepository.h"
#include "NOVRASpaceTools.h"
#include "KROStateCommand.h"

namespace kro_qto {

inline KRODialogAgent* NewAgent(const char* name) { return new KRODialogAgent(name); }

inline void ReleaseAgent(KRODialogAgent*& agent) {
  if (agent) agent->Release();
  agent = nullptr;
}

// The message of a key in a catalog, empty when the catalog has none.
inline std::string Message(const char* catalog, const char* key) {
  return KROMsgCatalog::BuildMessage(key, catalog, "").ConvertToUTF8();
}

// The alternate-shape settings of a computation kind ("offset",
// "thickness", "silhouette", "wrapping") in the repository "VMKOptimizer":
// the shape name given to the collection (empty unless
// "Manage_<kind>_As_Alternate_Shape" is set; "Alternate_Shape_Name_<kind>",
// else the kind in capitals) and the activate and default flags.
struct AlternateShape {
  std::string name;
  int activate = 1, isDefault = 0;
};
inline AlternateShape ReadAlternateShape(const std::string& kind) {
  AlternateShape shape;
  for (char c : kind) shape.name += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  int manage = 0;
  if (KROSettingRepository* repo = KROSettingRepository::GetRepository("VMKOptimizer")) {
    repo->ReadSetting(("Manage_" + kind + "_As_Alternate_Shape").c_str(), &manage);
    repo->ReadSetting(("Alternate_Shape_Name_" + kind).c_str(), &shape.name);
    repo->ReadSetting(("Activate_Alternate_Shape_" + kind).c_str(), &shape.activate);
    repo->ReadSetting(("Default_Alternate_Shape_" + kind).c_str(), &shape.isDefault);
  }
  if (manage == 0) shape.name.clear();
  return shape;
}

// The optimizer's workbench object of a document, null when there is none.
inline KROHandle<NOVRAOptimizerWorkBench> OptimizerOf(KROBaseUnknown* document) {
  NOVRADocument_var d(document);
  KROBaseUnknown* workbench = nullptr;
  if (!d.IsNull()) d->GetWorkbench(KROUnicodeString("OptimizerWorkBench"), workbench);
  KROHandle<NOVRAOptimizerWorkBench> optimizer(workbench);
  if (workbench) workbench->Release();
  return optimizer;
}

// The product an object stands for, or null.
inline KROPrdProduct* AsProduct(KROBaseUnknown* object) {
  KROIProduct_var product(object);
  return product.IsNull() ? nullptr : product->GetProduct();
}

// The name an object is shown under (KROIAlias of its implementation
// object), empty when it has none.
inline std::string AliasOf(KROBaseUnknown* object) {
  KROIAlias_var alias(object ? object->GetImpl(0) : nullptr);
  return alias.IsNull() ? std::string() : alias->GetAlias().ConvertToUTF8();
}

// The first text of a product's structure names (KROIAsmNavigateStruct,
// its name), empty when it does not answer.
inline std::string StructureName(KROBaseUnknown* object) {
  KROIAsmNavigateStruct_var nav(object);
  if (nav.IsNull()) return std::string();
  std::unique_ptr<KROListValKROUnicodeString> names(nav->ListNames());
  return names && names->Size() > 0 ? (*names)[1].ConvertToUTF8() : std::string();
}

// The automation objects scripts see for the objects (KROIBaseAccess), in
// order, each held; an object that gives none is left out.
inline std::vector<KROBaseUnknown_var> AutomationObjects(const std::vector<KROBaseUnknown*>& objects) {
  std::vector<KROBaseUnknown_var> automation;
  for (KROBaseUnknown* o : objects) {
    KROIBaseAccess_var access(o);
    KROBaseUnknown* object = nullptr;
    if (!access.IsNull() && access->GetAutomationObject(object) >= 0 && object)
      automation.push_back(KROHandle<KROBaseUnknown>(object, 0));
  }
  return automation;
}

// An automation array of the objects' automation objects, which `held`
// keeps for the time of the call.
inline void AutomationArray(const std::vector<KROBaseUnknown*>& objects, std::vector<KROBaseUnknown_var>& held,
                            KROVariant& array) {
  held = AutomationObjects(objects);
  std::vector<KROBaseUnknown*> raw;
  for (const KROBaseUnknown_var& o : held) raw.push_back(o.get());
  BuildSafeArrayVariant(raw.data(), static_cast<int>(raw.size()), array);
}

// Adds to a selection set (current or highlighted) each product of the
// list by its path from the root.
template <class Set>
void AddProductPaths(Set* set, const KROQTOObjectList& products) {
  for (const KROBaseUnknown_var& c : products) {
    KROPathElement* path = MakePathElement(AsProduct(c.get()));
    if (!path) continue;
    set->AddElement(path);
    path->Release();
  }
}

// The products of the current selection (at most `most` of them), in
// order; the selection is then emptied.
inline KROQTOObjectList TakeSelectedProducts(size_t most) {
  KROQTOObjectList products;
  KROCSO* cso = KROApplicationFrame::GetFrame()->GetEditor()->GetCSO();
  for (int i = 1; i <= cso->GetSize() && products.size() < most; ++i) {
    KROPathElement* path = cso->GetElement(i);
    KROBaseUnknown* found = path ? path->FindElement("KROIProduct") : nullptr;
    if (!found) continue;
    if (KROPrdProduct* p = AsProduct(found)) products.emplace_back(p);
    found->Release();
  }
  cso->Empty();
  return products;
}

}  // namespace kro_qto
#endif
