// The silhouette and wrapping collections of the optimizer's workbench object.
#include "NOVRAQTOSilhouettesImpl.h"

#include <cmath>

#include "KROPrdDocument.h"
#include "KROPrdProduct.h"
#include "KROQTOProgress.h"
#include "KROQTOResultSupport.h"
#include "KROQTOUtilities.h"
#include "KROSettingRepository.h"
#include "KROSiIn3DMap.h"
#include "NOVRAOptimizerWorkBenchImpl.h"

// Computes silhouettes and wrappings of a product's representation and delivers them as documents,
// optionally also as an alternate shape. Both collections check their own parameters, flatten them
// into a list of floats and pass it to a shared computation that was given a maker function at
// construction. The computation handles reuse, file naming, documents and alternate shapes; only
// the maker knows what the numbers mean. The last inputs and documents are kept per collection and
// replaced after a successful run.
KRO_IMPLEMENT_CLASS_KIND(NOVRASilhouettesImpl, KROBaseCollection, KROMetaKindExtension, "NOVRAWorkbenchImpl",
                         "OptimizerStudio")
KRO_IMPLEMENT_CLASS_KIND(NOVRASilhouetteImpl, KROBaseObject, KROMetaKindExtension, "NOVRAWorkbenchImpl",
                         "OptimizerStudio")
KRO_IMPLEMENT_CLASS_KIND(NOVRAQTOWrappingsImpl, KROBaseCollection, KROMetaKindExtension, "NOVRAWorkbenchImpl",
                         "OptimizerStudio")
KRO_IMPLEMENT_CLASS_KIND(NOVRAQTOWrappingImpl, KROBaseObject, KROMetaKindExtension, "NOVRAWorkbenchImpl",
                         "OptimizerStudio")

using namespace kro_qto_results;

// The order of steps is validation, reuse, computation, document, alternate shape, and finally
// storing. The meaning of numbers is not checked here, so each collection has to guarantee the
// layout its maker expects before calling.
HRESULT KROQTOShapeComputation::Add(KROBaseUnknown* workbench, KROBaseUnknown* productObject, double grain,
                                    const std::vector<float>& numbers, const KROUnicodeString& shapeName,
                                    int32_t activate, int32_t isDefault) {
  const bool fromScript = KROQTOComputeFlags::GetComputeToDoFlag() == -1;
  KROIProduct_var asProduct(productObject);
  KROPrdProduct* product = asProduct.IsNull() ? nullptr : asProduct->GetProduct();
  // The grain must be a finite number above zero; a NaN is caught by isfinite, since the
  // comparison with zero would let it through.
  if (!product || !std::isfinite(grain) || grain <= 0) return E_INVALIDARG;
  KROIQTOListDocuments_var results(workbench);
  // The numbers are compared as floats, exactly and in order, so the same silhouette directions
  // listed in another order are computed again.
  const bool unchanged = _computed && KROQTOComputeFlags::GetFirstTime() == 0 && product == _lastProduct.get() &&
                         grain == _lastGrain && numbers == _lastNumbers;
  if (unchanged) {
    if (!results.IsNull()) results->SetListDocuments(_documents);  // this collection's own document
    return S_OK;
  }

  ProgressScope progress(NOVRAOptimizerWorkBenchImpl::ProgressOf(workbench));
  const KROPrdReference* reference = product->GetReference();
  const KRO3DBagRep* rep = reference ? reference->GetRepresentation() : nullptr;
  if (!rep) return E_FAIL;
  if (TriangleCount(*rep) == 0) return E_OUTOFMEMORY;
  std::unique_ptr<KRO3DBagRep> shape;
  try {
    // The maker returns a raw pointer that shape takes over, so the maker must hand out an object
    // nobody else deletes.
    shape.reset(_maker(rep, grain, numbers, progress.get()));
  } catch (const KROErrorThrow&) {
    return E_OUTOFMEMORY;  // past the voxel budget; the voxel library's error stays here
  }
  // A null or triangle-free result ends the run here, before a document is made or the stored
  // result is replaced.
  if (!shape || TriangleCount(*shape) == 0) return E_OUTOFMEMORY;

  std::string file;
  if (fromScript) {
    file = std::string(_scriptName) + ".vzm";
  } else {
    std::string suffix;
    if (KROSettingRepository* repo = KROSettingRepository::GetRepository("VMKOptimizer"))
      repo->ReadSetting(_shapeNameKey, &suffix);
    // Product Wheel with the setting value wrapping gives Wheel_wrapping.vzm. Without the settings
    // repository the suffix stays empty, but the underscore is still added.
    file = SafeFileName(product->GetName() + "_" + suffix) + ".vzm";
  }
  const std::string name = Trim(shapeName.ConvertToUTF8());
  // Copied before shape is moved into the document below, so that the document and the alternate
  // shape each own their geometry.
  std::unique_ptr<KRO3DBagRep> alternate = name.empty() ? nullptr : std::make_unique<KRO3DBagRep>(*shape);
  KROVzmDocument* document = NewVzmDocument(InFolder(file), std::move(shape));
  if (!document) return E_FAIL;
  KROQTOObjectList made{KROAdopt(static_cast<KROBaseUnknown*>(document))};
  const bool forAPart = KROPrdIsAProductFromKROPart(product);
  // Needs both a shape name that is not blank after trimming and a product that does not come from
  // a part document. The activate and default flags are reduced to 0 or 1, so an argument of -1
  // counts as 1.
  if (alternate && !forAPart)
    ManageRepresentation(product, document, KROUnicodeString(name), activate ? 1 : 0, isDefault ? 1 : 0,
                         std::move(alternate));
  // Reached only when the document exists, so _computed never vouches for inputs whose run failed.
  _computed = true;
  _lastProduct = KROBaseUnknown_var(product);
  _lastGrain = grain;
  _lastNumbers = numbers;
  _documents = made;
  if (!results.IsNull()) results->SetListDocuments(_documents);
  return forAPart && !name.empty() ? kMadeForAPart : S_OK;
}

// ----------------------------------------------------------------- makers

namespace {

// numbers holds three values per direction. The caller has made sure the length is a multiple of
// three, so six values give two directions and nothing is cut off by the division. They are
// widened to double because ComputeSilhouette reads doubles.
KRO3DBagRep* MakeSilhouette(const KRO3DBagRep* rep, double grain, const std::vector<float>& numbers,
                            KROIComputationProgressFeedBack* progress) {
  const std::vector<double> directions(numbers.begin(), numbers.end());
  return ComputeSilhouette(rep, grain, directions.data(), static_cast<int>(directions.size() / 3), nullptr, nullptr,
                           progress);
}

// numbers: the ratio.
KRO3DBagRep* MakeWrapping(const KRO3DBagRep* rep, double grain, const std::vector<float>& numbers,
                          KROIComputationProgressFeedBack* progress) {
  // The radius scales with the grain: a grain of 2 and a ratio of 0.5 give a radius of 1. Reading
  // numbers[0] relies on the wrapping collection's Add, which always passes exactly one number.
  const float radius = static_cast<float>(grain) * numbers[0];
  return ComputeEnveloppe(rep, grain, radius, nullptr, nullptr, nullptr, progress);
}

}  // namespace

// ------------------------------------------------------------ collections

KROBaseUnknown* NOVRASilhouettesImpl::CreateItself() { return new NOVRASilhouettesImpl; }
// The maker given here fixes how numbers is read from then on, so it must match the check made in
// this collection's Add.
NOVRASilhouettesImpl::NOVRASilhouettesImpl()
    : _computation(&MakeSilhouette, "SILHOUETTE_result", "Alternate_Shape_Name_silhouette") {}
NOVRASilhouettesImpl::~NOVRASilhouettesImpl() = default;

HRESULT NOVRASilhouettesImpl::get_Name(KROUnicodeString& name) {
  name = "Silhouettes";
  return S_OK;
}

HRESULT NOVRASilhouettesImpl::get_Count(int32_t& count) {
  count = 1;
  return S_OK;
}

// Directions that cannot be read, or whose count is not a multiple of three, fail before the
// computation starts: seven numbers are refused, six are two directions. The grain is left to the
// computation to check.
HRESULT NOVRASilhouettesImpl::Add(KROBaseUnknown* product, double grain, const KROVariant& directions,
                                  const KROUnicodeString& shapeName, int32_t activate, int32_t isDefault,
                                  NOVRASilhouette*& item) {
  KROBaseUnknown* self = GetExtendedObject();
  std::vector<float> numbers;
  const HRESULT status = !Numbers(directions, numbers) || numbers.size() % 3 != 0
                             ? E_FAIL
                             : _computation.Add(self, product, grain, numbers, shapeName, activate, isDefault);
  return AnswerItem(self, status, item);
}

KROBaseUnknown* NOVRASilhouetteImpl::CreateItself() { return new NOVRASilhouetteImpl; }

KROBaseUnknown* NOVRAQTOWrappingsImpl::CreateItself() { return new NOVRAQTOWrappingsImpl; }
NOVRAQTOWrappingsImpl::NOVRAQTOWrappingsImpl()
    : _computation(&MakeWrapping, "WRAPPING_result", "Alternate_Shape_Name_wrapping") {}
NOVRAQTOWrappingsImpl::~NOVRAQTOWrappingsImpl() = default;

HRESULT NOVRAQTOWrappingsImpl::get_Name(KROUnicodeString& name) {
  name = "QTOWrappings";
  return S_OK;
}

HRESULT NOVRAQTOWrappingsImpl::get_Count(int32_t& count) {
  count = 1;
  return S_OK;
}

// The ratio is checked here because the shared computation does not know what its numbers stand
// for. Zero is allowed and gives a radius of zero, while negative and non-finite ratios are
// answered with E_INVALIDARG. The ratio is narrowed to float, so two ratios that round to the same
// float count as the same request.
HRESULT NOVRAQTOWrappingsImpl::Add(KROBaseUnknown* product, double grain, double ratio,
                                   const KROUnicodeString& shapeName, int32_t activate, int32_t isDefault,
                                   NOVRAQTOWrapping*& item) {
  KROBaseUnknown* self = GetExtendedObject();
  const HRESULT status =
      !std::isfinite(ratio) || ratio < 0
          ? E_INVALIDARG
          : _computation.Add(self, product, grain, {static_cast<float>(ratio)}, shapeName, activate, isDefault);
  // Also called after a refused ratio, so the status and item of a failure take the same path as
  // those of a success.
  return AnswerItem(self, status, item);
}

KROBaseUnknown* NOVRAQTOWrappingImpl::CreateItself() { return new NOVRAQTOWrappingImpl; }

// ------------------------------------------------------------------ adapters

namespace {

class TIENOVRASilhouettesNOVRASilhouettesImpl : public CollectionTie<NOVRASilhouettes, NOVRASilhouettesImpl> {
 public:
  explicit TIENOVRASilhouettesNOVRASilhouettesImpl(KROBaseUnknown* o) : CollectionTie(o, "NOVRASilhouettes") {}
  HRESULT Add(KROBaseUnknown* product, double grain, const KROVariant& directions, const KROUnicodeString& name,
              int32_t activate, int32_t isDefault, NOVRASilhouette*& item) override {
    KROQTOCallScope call(this, _name, 8);
    return _ext->Add(product, grain, directions, name, activate, isDefault, item);
  }
};

class TIENOVRAQTOWrappingsNOVRAQTOWrappingsImpl : public CollectionTie<NOVRAQTOWrappings, NOVRAQTOWrappingsImpl> {
 public:
  explicit TIENOVRAQTOWrappingsNOVRAQTOWrappingsImpl(KROBaseUnknown* o) : CollectionTie(o, "NOVRAQTOWrappings") {}
  HRESULT Add(KROBaseUnknown* product, double grain, double ratio, const KROUnicodeString& name, int32_t activate,
              int32_t isDefault, NOVRAQTOWrapping*& item) override {
    // Constructed before forwarding and destroyed after the result is known, so the collection's
    // whole Add runs inside it.
    KROQTOCallScope call(this, _name, 8);
    return _ext->Add(product, grain, ratio, name, activate, isDefault, item);
  }
};

}  // namespace

KRO_QTO_WORKBENCH_TIE(NOVRASilhouettes, NOVRASilhouettesImpl)
KRO_QTO_WORKBENCH_TIE(NOVRAQTOWrappings, NOVRAQTOWrappingsImpl)
KRO_QTO_ITEM_TIE(NOVRASilhouette, NOVRASilhouetteImpl)
KRO_QTO_ITEM_TIE(NOVRAQTOWrapping, NOVRAQTOWrappingImpl)
