// The part-comparison collection of the optimizer's workbench object.
#include "NOVRAPartCompsImpl.h"

#include <cmath>
#include <memory>

#include "KRO3DMAPDocument.h"
#include "KROPrdDocument.h"
#include "KROPrdProduct.h"
#include "KROQTOProgress.h"
#include "KROQTOResultSupport.h"
#include "KROSiIn3DMap.h"
#include "NOVRAOptimizerWorkBenchImpl.h"

// Compares two products as voxel maps and stores the added and removed material as 3dmap
// documents. Add passes its arguments to Compare, which checks them, reuses the previous documents
// if the inputs are the same, and otherwise computes, resamples and saves the maps. Compare
// publishes the documents in the object's list, and AnswerItem then turns its status into the item
// for the caller. The remembered inputs and documents belong to the collection extension, so they
// last from one call to the next.
KRO_IMPLEMENT_CLASS_KIND(NOVRAPartCompsImpl, KROBaseCollection, KROMetaKindExtension, "NOVRAWorkbenchImpl",
                         "OptimizerStudio")
KRO_IMPLEMENT_CLASS_KIND(NOVRAPartCompImpl, KROBaseObject, KROMetaKindExtension, "NOVRAWorkbenchImpl",
                         "OptimizerStudio")

using namespace kro_qto_results;

namespace {

const int kTypes = 6;          // 0 to 5
const int kStepPerResult = 30;  // progress per result document

// Goes through the KROIProduct interface; an object that does not offer it gives null, which
// Compare rejects as an invalid argument.
KROPrdProduct* ProductOf(KROBaseUnknown* object) {
  KROIProduct_var product(object);
  return product.IsNull() ? nullptr : product->GetProduct();
}

// A new "3dmap" document at the path holding a copy of the map (one
// reference for the caller), or null when it has no representation.
KROBaseUnknown* NewMapDocument(const std::string& path, const KROSiIn3DMap& map) {
  KRODocument* made = KRODocument::Create("3dmap", KROUnicodeString(path.c_str()));
  if (!made) return nullptr;
  auto* document = static_cast<KRO3DMAPDocument*>(made);
  document->LoadFromMemory(map);
  if (!document->GiveRep()) {
    // The caller gets only null in this case, so the reference from Create has to be dropped here.
    made->Release();
    return nullptr;
  }
  return made;
}

}  // namespace

KROBaseUnknown* NOVRAPartCompsImpl::CreateItself() { return new NOVRAPartCompsImpl; }

HRESULT NOVRAPartCompsImpl::get_Name(KROUnicodeString& name) {
  name = "PartComps";
  return S_OK;
}

HRESULT NOVRAPartCompsImpl::get_Count(int32_t& count) {
  count = 1;
  return S_OK;
}

HRESULT NOVRAPartCompsImpl::Add(KROBaseUnknown* oldProduct, KROBaseUnknown* newProduct, double accuracy,
                                double displayAccuracy, int32_t type, NOVRAPartComp*& item) {
  KROBaseUnknown* self = GetExtendedObject();
  return AnswerItem(self, Compare(oldProduct, newProduct, accuracy, displayAccuracy, type), item);
}

HRESULT NOVRAPartCompsImpl::Compare(KROBaseUnknown* oldObject, KROBaseUnknown* newObject, double accuracy,
                                    double displayAccuracy, int32_t type) {
  KROPrdProduct* oldProduct = ProductOf(oldObject);
  KROPrdProduct* newProduct = ProductOf(newObject);
  // The isfinite tests are needed beside the range tests because a NaN compares false with
  // everything: NaN <= 0 is false and would pass.
  if (!oldProduct || !newProduct || !std::isfinite(accuracy) || accuracy <= 0 || !std::isfinite(displayAccuracy) ||
      displayAccuracy <= 0 || type < 0 || type >= kTypes)
    return E_INVALIDARG;
  KROBaseUnknown* self = GetExtendedObject();
  KROIQTOListDocuments_var results(self);
  // Repeating the last successful comparison costs nothing: the same two product objects,
  // accuracies and type give back the stored documents. They are published again because another
  // computation may have replaced the list in between.
  if (_computed && oldProduct == _lastOld.get() && newProduct == _lastNew.get() && accuracy == _lastAccuracy &&
      displayAccuracy == _lastDisplay && type == _lastType) {
    if (!results.IsNull()) results->SetListDocuments(_documents);  // this collection's own documents
    return S_OK;
  }

  ProgressScope progress(NOVRAOptimizerWorkBenchImpl::ProgressOf(self));
  const std::unique_ptr<KRO3DBagRep> oldRep = oldProduct->GiveRep(), newRep = newProduct->GiveRep();
  if (!oldRep || !newRep) return E_FAIL;
  // The type packs two choices. The remainder by 3 selects the output: 0 added, 1 removed, 2 both.
  // Types from 3 up also set the position option. Type 4 gives 4 % 3 = 1 and option 1, so only
  // removed material is written.
  const int choice = type % 3, positionOption = type >= 3 ? 1 : 0;
  KROSiIn3DMap *addedMap = nullptr, *removedMap = nullptr;
  try {
    if (!KROSiIn3DMapCompar2(oldRep.get(), newRep.get(), accuracy, nullptr, nullptr, &addedMap, &removedMap, nullptr,
                             nullptr, 1, positionOption, progress.get())) {
      // The comparison says no more: a map of either version that is
      // refused over the voxel budget (before any allocation) tells why.
      for (const KRO3DBagRep* rep : {oldRep.get(), newRep.get()}) {
        // Built only for the exception it may throw, which the handler below turns into
        // E_OUTOFMEMORY if it concerns the budget. If neither map throws, the answer is E_FAIL.
        const KROSiIn3DMap probe(rep, 1, 2, 3, accuracy, nullptr, nullptr, 1);
        (void)probe;
      }
      return E_FAIL;
    }
  } catch (const KROErrorThrow& e) {
    return IsOverBudget(e) ? E_OUTOFMEMORY : E_FAIL;
  }
  // The comparison hands over raw pointers, and from here on they are freed on every path out.
  std::unique_ptr<KROSiIn3DMap> added(addedMap), removed(removedMap);
  if (displayAccuracy != accuracy)
    for (std::unique_ptr<KROSiIn3DMap>* map : {&added, &removed})
      if (KROSiIn3DMap* coarse = CreateKROSiIn3DMapVoxsizeChange(map->get(), displayAccuracy)) map->reset(coarse);

  KROQTOObjectList made;
  const struct {
    bool wanted;
    const char* file;
    const KROSiIn3DMap* map;
  } outputs[] = {{choice != 1, "AddedMaterial.3dmap", added.get()}, {choice != 0, "RemovedMaterial.3dmap", removed.get()}};
  for (const auto& o : outputs) {
    if (!o.wanted) continue;
    KROBaseUnknown* document = NewMapDocument(InFolder(o.file), *o.map);
    if (!document) return E_FAIL;
    made.push_back(KROAdopt(document));
    if (progress.get()) progress.get()->StepForward(kStepPerResult);
  }
  // The inputs are remembered only after the wanted documents exist, so a failed run leaves the
  // previous result and its key untouched.
  _computed = true;
  _lastOld = KROBaseUnknown_var(oldProduct);
  _lastNew = KROBaseUnknown_var(newProduct);
  _lastAccuracy = accuracy;
  _lastDisplay = displayAccuracy;
  _lastType = type;
  _documents = made;
  if (!results.IsNull()) results->SetListDocuments(_documents);
  return S_OK;
}

KROBaseUnknown* NOVRAPartCompImpl::CreateItself() { return new NOVRAPartCompImpl; }

// ------------------------------------------------------------------ adapters

namespace {

// Adds the comparison call to what CollectionTie supplies, under operation number 8.
class TIENOVRAPartCompsNOVRAPartCompsImpl : public CollectionTie<NOVRAPartComps, NOVRAPartCompsImpl> {
 public:
  explicit TIENOVRAPartCompsNOVRAPartCompsImpl(KROBaseUnknown* o) : CollectionTie(o, "NOVRAPartComps") {}
  HRESULT Add(KROBaseUnknown* oldProduct, KROBaseUnknown* newProduct, double accuracy, double displayAccuracy,
              int32_t type, NOVRAPartComp*& item) override {
    KROQTOCallScope call(this, _name, 8);
    return _ext->Add(oldProduct, newProduct, accuracy, displayAccuracy, type, item);
  }
};

}  // namespace

KRO_QTO_WORKBENCH_TIE(NOVRAPartComps, NOVRAPartCompsImpl)
KRO_QTO_ITEM_TIE(NOVRAPartComp, NOVRAPartCompImpl)
