// The optimizer's automation objects on the workbench late type: the
// workbench object itself and the free-space collection with its item.
#include "NOVRAOptimizerWorkBenchImpl.h"

#include <string>

#include "KRO3DMAPDocument.h"
#include "KROPrdDocument.h"
#include "KROPrdProduct.h"
#include "KROQTOAutomationTie.h"
#include "KROQTOFreeSpace.h"
#include "KROQTOProgress.h"
#include "KROQTOWorkbench.h"

// Implements the workbench object, its free-space collection and the free-space item as extensions
// of one late type, so they share one extended object and reach each other through QueryInterface.
// An automation call enters through a tie, which opens a call scope where it has its own method
// and forwards to the extension. Static dictionary entries connect each interface with the factory
// of its tie. The workbench extension makes its KROQTOWorkbench and progress feedback on first
// use. A free-space run puts its result document in the object's document list before it answers
// with the item.
KRO_IMPLEMENT_CLASS_KIND(NOVRAOptimizerWorkBenchImpl, KROBaseObject, KROMetaKindExtension, "NOVRAWorkbenchImpl",
                         "OptimizerStudio")
KRO_IMPLEMENT_CLASS_KIND(NOVRAFreeSpacesImpl, KROBaseObject, KROMetaKindExtension, "NOVRAWorkbenchImpl",
                         "OptimizerStudio")
KRO_IMPLEMENT_CLASS_KIND(NOVRAFreeSpaceImpl, KROBaseObject, KROMetaKindExtension, "NOVRAWorkbenchImpl",
                         "OptimizerStudio")

std::vector<KROBaseUnknown_var> KROQTOObjectsOfArray(const KROVariant& array) {
  // Reads the array in two passes: a call with a null buffer gives the size, then a second call
  // fills a buffer of that size. A failed or empty first pass gives an empty list.
  std::vector<KROBaseUnknown_var> objects;
  int count = 0;
  if (ConvertSafeArrayVariant(array, nullptr, count) < 0 || count <= 0) return objects;
  std::vector<KROBaseUnknown*> buffer(static_cast<size_t>(count), nullptr);
  int filled = count;
  const HRESULT status = ConvertSafeArrayVariant(array, buffer.data(), filled);
  // The second pass leaves references that this function owns, so each non-null entry is either
  // adopted by the list or released. The entries are kept only if the call succeeded and filled
  // the expected number: with count 3 and filled 2, both entries are released and the list stays
  // empty. Null entries are dropped, so the list can be shorter than the array.
  for (int i = 0; i < filled; ++i) {
    if (status >= 0 && filled == count && buffer[static_cast<size_t>(i)])
      objects.push_back(KROAdopt(buffer[static_cast<size_t>(i)]));
    else if (buffer[static_cast<size_t>(i)])
      buffer[static_cast<size_t>(i)]->Release();
  }
  return objects;
}

namespace {

// The product an automation object stands for, or null.
KROPrdProduct* AsProduct(KROBaseUnknown* object) {
  // The type test runs on the implementation object, not on the interface pointer passed in, and
  // it is what makes the static_cast valid. No reference is added here, so the caller must not
  // release the result.
  KROBaseUnknown* impl = object ? object->GetImpl(0) : nullptr;
  return impl && impl->IsAKindOf(KROPrdProduct::MetaObject()) ? static_cast<KROPrdProduct*>(impl) : nullptr;
}

KROQTOObjectList ToObjects(const std::vector<KROPrdProduct*>& products) {
  KROQTOObjectList objects;
  for (KROPrdProduct* p : products) objects.emplace_back(p);
  return objects;
}

std::vector<KROPrdProduct*> ToProducts(const KROQTOObjectList& objects) {
  std::vector<KROPrdProduct*> products;
  // Objects that are not products are skipped without an error, so the result can be shorter than
  // the input and positions need not match.
  for (const KROBaseUnknown_var& o : objects)
    if (KROPrdProduct* p = AsProduct(o.get())) products.push_back(p);
  return products;
}

}  // namespace

// ------------------------------------------------------------ the workbench

KROBaseUnknown* NOVRAOptimizerWorkBenchImpl::CreateItself() { return new NOVRAOptimizerWorkBenchImpl; }
NOVRAOptimizerWorkBenchImpl::NOVRAOptimizerWorkBenchImpl() = default;

// The workbench goes first because it was constructed with the raw _progress pointer; the feedback
// must outlive it. Both are unset if Workbench() never ran, which the null test allows for.
NOVRAOptimizerWorkBenchImpl::~NOVRAOptimizerWorkBenchImpl() {
  _workbench.reset();
  if (_progress) _progress->Release();
}

HRESULT NOVRAOptimizerWorkBenchImpl::get_Parent(KROBaseUnknown*& parent) {
  parent = KROPrdFindDocument(GetExtendedObject());
  if (!parent) return E_FAIL;
  // The document is only looked up, so the reference handed to the caller is added here. The
  // caller releases it.
  parent->AddRef();
  return S_OK;
}

HRESULT NOVRAOptimizerWorkBenchImpl::get_Name(KROUnicodeString& name) {
  name = "OptimizerWorkBench";
  return S_OK;
}

// Creates the feedback and the workbench together on the first call and returns the same workbench
// afterwards. The feedback comes first because the workbench constructor takes it. Other methods
// should come through here and not read _workbench directly, since it is null until then.
KROQTOWorkbench& NOVRAOptimizerWorkBenchImpl::Workbench() {
  if (!_workbench) {
    _progress = new KROQTOProgressFeedBack;
    _workbench = std::make_unique<KROQTOWorkbench>(_progress);
  }
  return *_workbench;
}

HRESULT NOVRAOptimizerWorkBenchImpl::QueryNeighbours(double voxelSize, double clearance, const KROVariant& products,
                                                     int32_t mode, int32_t& count) {
  // Set before anything can fail, so the early return for a missing root product leaves a count of
  // 0.
  count = 0;
  // A flag of -1 marks a call from a script; other values mean a command is driving the
  // computation. AddAroundProducts below makes the same test.
  const bool fromScript = KROQTOComputeFlags::GetComputeToDoFlag() == -1;
  std::vector<KROPrdProduct*> chosen;
  for (const KROBaseUnknown_var& o : KROQTOObjectsOfArray(products))
    if (KROPrdProduct* p = AsProduct(o.get())) chosen.push_back(p);
  KROPrdProduct* root = VMKGiveDocRootProduct(GetExtendedObject());
  if (!root) return E_FAIL;
  int found = 0;
  const HRESULT status = Workbench().QueryNeighbours(root, voxelSize, clearance, chosen, mode, found, fromScript);
  // Copied whatever the status is, so a failing query still passes on the number it had found.
  count = found;
  return status;
}

// Finds the workbench extension behind any interface of the object and returns its feedback, or
// null if the object is not of the workbench late type. The pointer is borrowed: it lives as long
// as the extension does, and the caller must not release it.
KROQTOProgressFeedBack* NOVRAOptimizerWorkBenchImpl::ProgressOf(KROBaseUnknown* workbenchObject) {
  KROBaseUnknown* object = workbenchObject ? workbenchObject->GetImpl(0) : nullptr;
  if (!object || !object->IsAKindOf(NOVRAWorkbenchImpl::MetaObject())) return nullptr;
  auto* self = static_cast<NOVRAOptimizerWorkBenchImpl*>(
      KROGetDataExtension(object, NOVRAOptimizerWorkBenchImpl::MetaObject(), &NOVRAOptimizerWorkBenchImpl::CreateItself));
  if (!self) return nullptr;
  // Needed even though the result is ignored, because _progress is null until Workbench() has run
  // once.
  self->Workbench();  // makes the feedback
  KROQTOProgressFeedBack* progress = self->_progress;
  self->Release();  // the workbench object keeps its extension
  return progress;
}

// The collections are not separate objects. They are further interfaces of the object this
// extension belongs to, so asking for one is a QueryInterface on that object. The output is
// cleared first, so a missing extended object leaves null together with E_FAIL.
HRESULT NOVRAOptimizerWorkBenchImpl::GetCollection(const KROGUID& iid, void** collection) {
  if (!collection) return E_INVALIDARG;
  *collection = nullptr;
  KROBaseUnknown* object = GetExtendedObject();
  return object ? object->QueryInterface(iid, collection) : E_FAIL;
}

// The workbench works with KROPrdProduct pointers while the interface carries object lists, so the
// three list methods convert at this border. Setting a list passes through ToProducts, which drops
// entries that are not products.
void NOVRAOptimizerWorkBenchImpl::GetListProducts(KROQTOObjectList& products) {
  products = ToObjects(Workbench().GetListProducts());
}

void NOVRAOptimizerWorkBenchImpl::GetListProductsSEL(KROQTOObjectList& products) {
  products = ToObjects(Workbench().GetListProductsSEL());
}

void NOVRAOptimizerWorkBenchImpl::SetListProducts(const KROQTOObjectList& products) {
  Workbench().SetListProducts(ToProducts(products));
}

namespace {

// Operation numbers handed to the base tie. They take 1 to 5, and the methods below use 6 to 13,
// so no number occurs twice. A new method needs a number of its own.
const int kWorkbenchBase[5] = {1, 2, 3, 4, 5};

// Adapter between the automation interface and the extension. Each method opens a call scope under
// its operation number, and the scope lasts until the forwarded call has returned.
class TIENOVRAOptimizerWorkBenchNOVRAOptimizerWorkBenchImpl
    : public KROQTOAutomationTie<NOVRAOptimizerWorkBench, NOVRAOptimizerWorkBenchImpl> {
 public:
  explicit TIENOVRAOptimizerWorkBenchNOVRAOptimizerWorkBenchImpl(KROBaseUnknown* o)
      : KROQTOAutomationTie(o, "NOVRAOptimizerWorkBench", kWorkbenchBase) {}
  HRESULT QueryNeighbours(double voxelSize, double clearance, const KROVariant& products, int32_t mode,
                          int32_t& count) override {
    KROQTOCallScope call(this, _name, 6);
    return _ext->QueryNeighbours(voxelSize, clearance, products, mode, count);
  }
  HRESULT get_Silhouettes(NOVRASilhouettes*& c) override { return Get(7, c); }
  HRESULT get_Wrappings(NOVRAQTOWrappings*& c) override { return Get(8, c); }
  HRESULT get_Thicknesses(NOVRAQTOThicknesses*& c) override { return Get(9, c); }
  HRESULT get_Offsets(NOVRAQTOOffsets*& c) override { return Get(10, c); }
  HRESULT get_PartComps(NOVRAPartComps*& c) override { return Get(11, c); }
  HRESULT get_SweptVolumes(NOVRASweptVolumes*& c) override { return Get(12, c); }
  HRESULT get_FreeSpaces(NOVRAFreeSpaces*& c) override { return Get(13, c); }

 private:
  // Shared body of the collection getters: the type of the argument selects the interface id
  // through C::ClassId(), so a getter only supplies its number. The void pointer is read back as
  // KROBaseUnknown first and then cast down to C. It starts as null, so a failure that yields no
  // object gives a null collection.
  template <class C>
  HRESULT Get(int operation, C*& collection) {
    KROQTOCallScope call(this, _name, operation);
    void* out = nullptr;
    const HRESULT status = _ext->GetCollection(C::ClassId(), &out);
    collection = static_cast<C*>(static_cast<KROBaseUnknown*>(out));
    return status;
  }
};

// Gives other code in the program access to the product lists through KROIQTOListProducts. Unlike
// the automation tie, it forwards without a call scope.
class TIEKROIQTOListProductsNOVRAOptimizerWorkBenchImpl
    : public KROExtTie<KROIQTOListProducts, NOVRAOptimizerWorkBenchImpl> {
 public:
  explicit TIEKROIQTOListProductsNOVRAOptimizerWorkBenchImpl(KROBaseUnknown* o) : KROExtTie(o) {}
  void GetListProducts(KROQTOObjectList& products) override { _ext->GetListProducts(products); }
  void GetListProductsSEL(KROQTOObjectList& products) override { _ext->GetListProductsSEL(products); }
  void SetListProducts(const KROQTOObjectList& products) override { _ext->SetListProducts(products); }
};

}  // namespace

KRO_OPTIMIZERSTUDIO_EXPORT KROBaseUnknown* CreateTIENOVRAOptimizerWorkBenchNOVRAOptimizerWorkBenchImpl(
    KROBaseUnknown* o) {
  return KROMakeTie<TIENOVRAOptimizerWorkBenchNOVRAOptimizerWorkBenchImpl>(o);
}
KRO_OPTIMIZERSTUDIO_EXPORT KROBaseUnknown* CreateTIEKROIQTOListProductsNOVRAOptimizerWorkBenchImpl(KROBaseUnknown* o) {
  return KROMakeTie<TIEKROIQTOListProductsNOVRAOptimizerWorkBenchImpl>(o);
}
// Registers the factory while the library loads, under the same late type name that the extension
// classes declare. The name, the interface and the factory must agree, or a query for the
// interface would not lead to this tie.
static KROFillLateTypeDictionary kro_workbench("NOVRAWorkbenchImpl", NOVRAOptimizerWorkBench::MetaObject(),
                                               &CreateTIENOVRAOptimizerWorkBenchNOVRAOptimizerWorkBenchImpl);
static KROFillLateTypeDictionary kro_list_products("NOVRAWorkbenchImpl", KROIQTOListProducts::MetaObject(),
                                                   &CreateTIEKROIQTOListProductsNOVRAOptimizerWorkBenchImpl);

// ------------------------------------------------------------- free space

KROBaseUnknown* NOVRAFreeSpacesImpl::CreateItself() { return new NOVRAFreeSpacesImpl; }
NOVRAFreeSpacesImpl::NOVRAFreeSpacesImpl() = default;
NOVRAFreeSpacesImpl::~NOVRAFreeSpacesImpl() = default;

HRESULT NOVRAFreeSpacesImpl::get_Name(KROUnicodeString& name) {
  name = "FreeSpaces";
  return S_OK;
}

// The count is fixed at 1 and does not depend on how many computations have run.
HRESULT NOVRAFreeSpacesImpl::get_Count(int32_t& count) {
  count = 1;
  return S_OK;
}

HRESULT NOVRAFreeSpacesImpl::get__NewEnum(KROBaseUnknown*& enumerator) {
  enumerator = nullptr;
  return S_OK;
}

// Uses the descendants of the document's root product as the product list, then shares
// ComputeFreeSpace with AddAroundProducts.
HRESULT NOVRAFreeSpacesImpl::AddAroundAny(double accuracy, const double box[6], const KROUnicodeString& resultName,
                                          int32_t type, NOVRAFreeSpace*& item) {
  item = nullptr;
  KROPrdProduct* root = VMKGiveDocRootProduct(GetExtendedObject());
  if (!root) return E_FAIL;
  return ComputeFreeSpace(accuracy, box, resultName, type, ToObjects(root->ListDescendants(false)), item);
}

HRESULT NOVRAFreeSpacesImpl::AddAroundProducts(double accuracy, const double box[6],
                                               const KROUnicodeString& resultName, int32_t type,
                                               const KROVariant& products, NOVRAFreeSpace*& item) {
  item = nullptr;
  KROQTOObjectList list;
  // A script passes its products in the array, while a command leaves them on the workbench
  // object, so the array is ignored in that case. Entries that are not products are filtered out
  // here.
  if (KROQTOComputeFlags::GetComputeToDoFlag() == -1) {
    for (const KROBaseUnknown_var& o : KROQTOObjectsOfArray(products))
      if (AsProduct(o.get())) list.push_back(o);
  } else {
    // A command's call: the products the command chose on the document's
    // optimizer workbench object.
    KROPrdDocument* document = KROPrdFindDocument(GetExtendedObject());
    // If the document, its workbench object or the list interface is missing, the list stays empty
    // and the computation is still called with it.
    KROIQTOListProducts_var chosen(document ? document->GetWorkbench(KROUnicodeString("OptimizerWorkBench"))
                                            : nullptr);
    if (!chosen.IsNull()) chosen->GetListProductsSEL(list);
  }
  return ComputeFreeSpace(accuracy, box, resultName, type, list, item);
}

// Common end of both Add methods: computes the document, publishes it on the extended object, then
// returns the item interface of that same object. The item carries no result of its own; the
// document is reached through the object's document list.
HRESULT NOVRAFreeSpacesImpl::ComputeFreeSpace(double accuracy, const double box[6],
                                              const KROUnicodeString& resultName, int32_t type,
                                              const KROQTOObjectList& products, NOVRAFreeSpace*& item) {
  item = nullptr;
  KROBaseUnknown* self = GetExtendedObject();
  KROPrdProduct* root = VMKGiveDocRootProduct(self);
  if (!root) return E_FAIL;
  KRO3DMAPDocument* document = nullptr;
  const HRESULT status = KROQTOComputeFreeSpace(root, ToProducts(products), accuracy, box,
                                                resultName.ConvertToUTF8(), type, &document);
  if (status < 0) return status;
  // Takes over the reference that the computation returned, so it is released when this method
  // ends. The list gets its own handle to the document.
  KROBaseUnknown_var held = KROAdopt(static_cast<KROBaseUnknown*>(document));
  KROIQTOListDocuments_var results(self);
  // The new list holds just this one document. An object without the list interface is tolerated,
  // and the run then still goes on to answer with an item.
  if (!results.IsNull()) results->SetListDocuments({held});
  void* out = nullptr;
  const HRESULT query = self->QueryInterface(NOVRAFreeSpace::ClassId(), &out);
  item = static_cast<NOVRAFreeSpace*>(static_cast<KROBaseUnknown*>(out));
  return query;
}

KROBaseUnknown* NOVRAFreeSpaceImpl::CreateItself() { return new NOVRAFreeSpaceImpl; }
NOVRAFreeSpaceImpl::NOVRAFreeSpaceImpl() = default;
NOVRAFreeSpaceImpl::~NOVRAFreeSpaceImpl() = default;

namespace {

// The collection's own methods use 7, 8, 1 and 2, so the base methods get the numbers left over:
// together they cover 1 to 9 without a repeat.
const int kFreeSpacesBase[5] = {3, 4, 6, 9, 5};
const int kFreeSpaceBase[5] = {1, 2, 3, 4, 5};

class TIENOVRAFreeSpacesNOVRAFreeSpacesImpl : public KROQTOAutomationTie<NOVRAFreeSpaces, NOVRAFreeSpacesImpl> {
 public:
  explicit TIENOVRAFreeSpacesNOVRAFreeSpacesImpl(KROBaseUnknown* o)
      : KROQTOAutomationTie(o, "NOVRAFreeSpaces", kFreeSpacesBase) {}
  HRESULT get_Count(int32_t& count) override {
    KROQTOCallScope call(this, _name, 7);
    return _ext->get_Count(count);
  }
  HRESULT get__NewEnum(KROBaseUnknown*& enumerator) override {
    KROQTOCallScope call(this, _name, 8);
    return _ext->get__NewEnum(enumerator);
  }
  HRESULT AddAroundAny(double accuracy, double xmin, double xmax, double ymin, double ymax, double zmin, double zmax,
                       const KROUnicodeString& resultName, int32_t type, const KROVariant&,
                       NOVRAFreeSpace*& item) override {
    KROQTOCallScope call(this, _name, 1);
    // The extension takes the limits as one array, minimum before maximum for each axis. For x
    // from 0 to 100 and y from 10 to 50 the array starts 0, 100, 10, 50. The unnamed variant
    // parameter is not passed on.
    const double box[6] = {xmin, xmax, ymin, ymax, zmin, zmax};
    return _ext->AddAroundAny(accuracy, box, resultName, type, item);
  }
  HRESULT AddAroundProducts(double accuracy, double xmin, double xmax, double ymin, double ymax, double zmin,
                            double zmax, const KROUnicodeString& resultName, int32_t type, const KROVariant&,
                            const KROVariant& products, NOVRAFreeSpace*& item) override {
    KROQTOCallScope call(this, _name, 2);
    const double box[6] = {xmin, xmax, ymin, ymax, zmin, zmax};
    return _ext->AddAroundProducts(accuracy, box, resultName, type, products, item);
  }
};

// The item has no operations of its own, so the base tie does all the work with the numbers 1 to
// 5.
class TIENOVRAFreeSpaceNOVRAFreeSpaceImpl : public KROQTOAutomationTie<NOVRAFreeSpace, NOVRAFreeSpaceImpl> {
 public:
  explicit TIENOVRAFreeSpaceNOVRAFreeSpaceImpl(KROBaseUnknown* o)
      : KROQTOAutomationTie(o, "NOVRAFreeSpace", kFreeSpaceBase) {}
};

}  // namespace

KRO_OPTIMIZERSTUDIO_EXPORT KROBaseUnknown* CreateTIENOVRAFreeSpacesNOVRAFreeSpacesImpl(KROBaseUnknown* o) {
  return KROMakeTie<TIENOVRAFreeSpacesNOVRAFreeSpacesImpl>(o);
}
KRO_OPTIMIZERSTUDIO_EXPORT KROBaseUnknown* CreateTIENOVRAFreeSpaceNOVRAFreeSpaceImpl(KROBaseUnknown* o) {
  return KROMakeTie<TIENOVRAFreeSpaceNOVRAFreeSpaceImpl>(o);
}
static KROFillLateTypeDictionary kro_free_spaces("NOVRAWorkbenchImpl", NOVRAFreeSpaces::MetaObject(),
                                                 &CreateTIENOVRAFreeSpacesNOVRAFreeSpacesImpl);
static KROFillLateTypeDictionary kro_free_space("NOVRAWorkbenchImpl", NOVRAFreeSpace::MetaObject(),
                                                &CreateTIENOVRAFreeSpaceNOVRAFreeSpaceImpl);
