// The offset and thickness collections of the optimizer's workbench object.
#include "NOVRAQTOOffsetsImpl.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "KRO3DBagRep.h"
#include "KROError.h"
#include "KROPrdDocument.h"
#include "KROPrdProduct.h"
#include "KROQTOAutomationTie.h"
#include "KROQTOResultSupport.h"
#include "KROQTOUtilities.h"
#include "NOVRAOptimizerWorkBenchImpl.h"
#include "KROQTOProgress.h"
#include "KROSettingRepository.h"
#include "KROSiIn3DMap.h"
#include "KROSurfacicRep.h"
#include "KROVzmDocument.h"

// Computes offset and thickness surfaces of a product's representation and delivers them as
// documents, optionally also as an alternate shape of the product. Both collections hand their Add
// to one shared computation, each with its own mode and result names, and wrap its status into an
// item through AnswerItem. The computation validates the input, answers a repeated request from
// its stored documents, or else runs optional normal reorientation, then the offset, then document
// creation. Its stored inputs and documents change only after a run has succeeded. The adapters at
// the end forward interface calls to the collections.
KRO_IMPLEMENT_CLASS_KIND(NOVRAQTOOffsetsImpl, KROBaseCollection, KROMetaKindExtension, "NOVRAWorkbenchImpl",
                         "OptimizerStudio")
KRO_IMPLEMENT_CLASS_KIND(NOVRAQTOOffsetImpl, KROBaseObject, KROMetaKindExtension, "NOVRAWorkbenchImpl",
                         "OptimizerStudio")
KRO_IMPLEMENT_CLASS_KIND(NOVRAQTOThicknessesImpl, KROBaseCollection, KROMetaKindExtension, "NOVRAWorkbenchImpl",
                         "OptimizerStudio")
KRO_IMPLEMENT_CLASS_KIND(NOVRAQTOThicknessImpl, KROBaseObject, KROMetaKindExtension, "NOVRAWorkbenchImpl",
                         "OptimizerStudio")

using namespace kro_qto_results;

// The checks run before the stored result is considered, so unreadable constraints fail even when
// constraintSwitch is 0 and they would not be used. For a single offset, second arrives as 0.0;
// for a thickness, first and second are the two distances.
HRESULT KROQTOOffsetComputation::Add(KROBaseUnknown* workbench, KROBaseUnknown* productObject, double first,
                                     double second, int32_t constraintSwitch, const KROVariant& constraints,
                                     const KROUnicodeString& shapeName, int32_t activate, int32_t isDefault) {
  const bool fromScript = KROQTOComputeFlags::GetComputeToDoFlag() == -1;
  KROIProduct_var asProduct(productObject);
  KROPrdProduct* product = asProduct.IsNull() ? nullptr : asProduct->GetProduct();
  if (!product || !std::isfinite(first) || !std::isfinite(second)) return E_INVALIDARG;
  std::vector<float> values;
  if (!Numbers(constraints, values)) return E_FAIL;
  KROIQTOListDocuments_var results(workbench);
  // Reuse needs exact equality of every compared input, and a nonzero GetFirstTime forces a new
  // run. The finite check above matters here too, since a NaN would never equal its stored copy.
  // Thickness distances are compared in order, so 1 and 3 followed by 3 and 1 computes again.
  const bool unchanged = _computed && KROQTOComputeFlags::GetFirstTime() == 0 && product == _lastProduct &&
                         first == _lastFirst && second == _lastSecond && constraintSwitch == _lastSwitch &&
                         values == _lastValues;
  if (unchanged) {
    if (!results.IsNull()) results->SetListDocuments(_documents);  // this collection's own documents
    return S_OK;
  }

  // The workbench object's progress feedback, on while computing.
  ProgressScope progress(NOVRAOptimizerWorkBenchImpl::ProgressOf(workbench));
  // The geometry comes from the product's reference and no placement is applied to it, so the
  // result stays in the reference's frame and can be attached to the product without a
  // transformation.
  const KROPrdReference* reference = product->GetReference();
  const KRO3DBagRep* rep = reference ? reference->GetRepresentation() : nullptr;
  if (!rep) return E_FAIL;
  if (TriangleCount(*rep) == 0) return E_OUTOFMEMORY;
  // Declared outside the try block because the results are still needed after it; whichever return
  // is taken, the unique_ptrs free what was built so far.
  std::unique_ptr<KRO3DBagRep> reoriented, warning(new KRO3DBagRep), offset;
  int status = 0, turned = 0;
  try {
    if (constraintSwitch != 0) {
      // Six numbers make one constraint, a point followed by a direction. With 12 values there are
      // two records, and record 1 takes its point from values 6 to 8 and its direction from values
      // 9 to 11. The integer division drops an incomplete tail: 13 values still give two records.
      std::vector<KROSiOffsetConst> records(values.size() / 6);
      for (size_t k = 0; k < records.size(); ++k) {
        for (int i = 0; i < 3; ++i) {
          records[k].point[i] = values[6 * k + static_cast<size_t>(i)];
          records[k].direction[i] = values[6 * k + 3 + static_cast<size_t>(i)];
        }
        records[k].zero = 0.0f;
        records[k].unset[0] = records[k].unset[1] = 0.0f;
      }
      reoriented.reset(InversionNormalesBagRep(rep, 5.0, records.data(), static_cast<int>(records.size()), &status,
                                               warning.get(), progress.get(), &turned));
      if (!reoriented) return E_FAIL;
    }
    // Without constraints reoriented is null and the product's own representation is offset
    // directly.
    offset.reset(ComputeOffset(reoriented ? reoriented.get() : rep, first, second, _mode, progress.get(), 0));
  } catch (const KROErrorThrow& e) {
    // A run that exceeds the budget is told apart from other library errors, and neither exception
    // leaves this method. Nothing has been stored yet, so the previous result stays valid.
    return IsOverBudget(e) ? E_OUTOFMEMORY : E_FAIL;
  }
  if (!offset) return E_FAIL;

  std::string file;
  // A script gets a fixed file name it can rely on, such as OFFSET_result.vzm. Otherwise the name
  // is built from the product and a setting: product Wheel with the setting value offset gives
  // Wheel_offset.vzm, after SafeFileName has treated the part before the extension.
  if (fromScript) {
    file = std::string(_scriptName) + ".vzm";
  } else {
    std::string suffix;
    if (KROSettingRepository* repo = KROSettingRepository::GetRepository("VMKOptimizer"))
      repo->ReadSetting(_shapeNameKey, &suffix);
    file = SafeFileName(product->GetName() + "_" + suffix) + ".vzm";
  }
  KROQTOObjectList made;
  const std::string name = Trim(shapeName.ConvertToUTF8());
  // The copy for the alternate shape has to be taken before the next line, which moves offset into
  // the document and leaves the pointer null.
  std::unique_ptr<KRO3DBagRep> shape = name.empty() ? nullptr : std::make_unique<KRO3DBagRep>(*offset);
  KROVzmDocument* document = NewVzmDocument(InFolder(file), std::move(offset));
  if (!document) return E_FAIL;
  made.push_back(KROAdopt(static_cast<KROBaseUnknown*>(document)));
  // Only the reorientation step can set status to 2, so a run with constraintSwitch 0 never adds a
  // warning document. The warning follows the result in the list, and failing to create it does
  // not fail the run.
  if (status == 2) {
    if (KROVzmDocument* warn = NewVzmDocument(InFolder(std::string(_warningName) + ".vzm"), std::move(warning)))
      made.push_back(KROAdopt(static_cast<KROBaseUnknown*>(warn)));
  }
  const bool forAPart = KROPrdIsAProductFromKROPart(product);
  // A product made from a part document gets no alternate shape; its result document is still made
  // and listed.
  if (shape && !forAPart)
    ManageRepresentation(product, document, KROUnicodeString(name), activate ? 1 : 0, isDefault ? 1 : 0,
                         std::move(shape));
  // Stored only now, past every failing return, so a failed request leaves the former inputs and
  // documents paired and still reusable.
  _computed = true;
  _lastProduct = product;
  _lastFirst = first;
  _lastSecond = second;
  _lastSwitch = constraintSwitch;
  _lastValues = values;
  _documents = made;
  if (!results.IsNull()) results->SetListDocuments(_documents);
  // kMadeForAPart tells the caller that a shape name was given but could not be honoured; without
  // a name the same product gives S_OK.
  return forAPart && !name.empty() ? kMadeForAPart : S_OK;
}

// ------------------------------------------------------------- collections

KROBaseUnknown* NOVRAQTOOffsetsImpl::CreateItself() { return new NOVRAQTOOffsetsImpl; }
// Mode 0 selects the offset; the strings are the script file name, the settings key for the file
// suffix and the warning document's name.
NOVRAQTOOffsetsImpl::NOVRAQTOOffsetsImpl() : _computation(0, "OFFSET_result", "Alternate_Shape_Name_offset", "WarnDocOffset") {}
NOVRAQTOOffsetsImpl::~NOVRAQTOOffsetsImpl() = default;

HRESULT NOVRAQTOOffsetsImpl::get_Name(KROUnicodeString& name) {
  name = "QTOOffsets";
  return S_OK;
}

HRESULT NOVRAQTOOffsetsImpl::get_Count(int32_t& count) {
  count = 1;
  return S_OK;
}


// A zero distance is refused before the computation is entered, so its stored result is untouched.
// A NaN is not equal to zero, passes this test and is answered with E_INVALIDARG by the
// computation. AnswerItem is called in either case.
HRESULT NOVRAQTOOffsetsImpl::Add(KROBaseUnknown* product, double distance, int32_t constraintSwitch,
                                 const KROVariant& constraints, const KROUnicodeString& shapeName, int32_t activate,
                                 int32_t isDefault, NOVRAQTOOffset*& item) {
  KROBaseUnknown* self = GetExtendedObject();
  // A zero distance has no offset surface.
  const HRESULT status = distance == 0.0 ? E_FAIL
                                         : _computation.Add(self, product, distance, 0.0, constraintSwitch,
                                                            constraints, shapeName, activate, isDefault);
  return AnswerItem(self, status, item);
}

KROBaseUnknown* NOVRAQTOOffsetImpl::CreateItself() { return new NOVRAQTOOffsetImpl; }

KROBaseUnknown* NOVRAQTOThicknessesImpl::CreateItself() { return new NOVRAQTOThicknessesImpl; }
NOVRAQTOThicknessesImpl::NOVRAQTOThicknessesImpl()
    : _computation(2, "THICKNESS_result", "Alternate_Shape_Name_thickness", "WarnDocThickness") {}
NOVRAQTOThicknessesImpl::~NOVRAQTOThicknessesImpl() = default;

HRESULT NOVRAQTOThicknessesImpl::get_Name(KROUnicodeString& name) {
  name = "QTOThicknesses";
  return S_OK;
}

// The count is fixed at 1, whether or not anything has been computed.
HRESULT NOVRAQTOThicknessesImpl::get_Count(int32_t& count) {
  count = 1;
  return S_OK;
}

// Only exactly equal distances are refused here: 2 and 2 fail, while -1 and 2 go on to the
// computation. Either distance may be zero or negative as far as this check goes.
HRESULT NOVRAQTOThicknessesImpl::Add(KROBaseUnknown* product, double first, double second, int32_t constraintSwitch,
                                     const KROVariant& constraints, const KROUnicodeString& shapeName,
                                     int32_t activate, int32_t isDefault, NOVRAQTOThickness*& item) {
  KROBaseUnknown* self = GetExtendedObject();
  // Equal distances bound no shell.
  const HRESULT status = first == second ? E_FAIL
                                         : _computation.Add(self, product, first, second, constraintSwitch,
                                                            constraints, shapeName, activate, isDefault);
  return AnswerItem(self, status, item);
}

KROBaseUnknown* NOVRAQTOThicknessImpl::CreateItself() { return new NOVRAQTOThicknessImpl; }

// ------------------------------------------------------------------ adapters

namespace {

class TIENOVRAQTOOffsetsNOVRAQTOOffsetsImpl : public CollectionTie<NOVRAQTOOffsets, NOVRAQTOOffsetsImpl> {
 public:
  explicit TIENOVRAQTOOffsetsNOVRAQTOOffsetsImpl(KROBaseUnknown* o) : CollectionTie(o, "NOVRAQTOOffsets") {}
  HRESULT Add(KROBaseUnknown* product, double distance, int32_t sw, const KROVariant& constraints,
              const KROUnicodeString& name, int32_t activate, int32_t isDefault, NOVRAQTOOffset*& item) override {
    // The scope object lives until the return, so it spans the whole forwarded call.
    KROQTOCallScope call(this, _name, 8);
    return _ext->Add(product, distance, sw, constraints, name, activate, isDefault, item);
  }
};

class TIENOVRAQTOThicknessesNOVRAQTOThicknessesImpl
    : public CollectionTie<NOVRAQTOThicknesses, NOVRAQTOThicknessesImpl> {
 public:
  explicit TIENOVRAQTOThicknessesNOVRAQTOThicknessesImpl(KROBaseUnknown* o)
      : CollectionTie(o, "NOVRAQTOThicknesses") {}
  HRESULT Add(KROBaseUnknown* product, double first, double second, int32_t sw, const KROVariant& constraints,
              const KROUnicodeString& name, int32_t activate, int32_t isDefault, NOVRAQTOThickness*& item) override {
    KROQTOCallScope call(this, _name, 8);
    return _ext->Add(product, first, second, sw, constraints, name, activate, isDefault, item);
  }
};

}  // namespace

KRO_QTO_WORKBENCH_TIE(NOVRAQTOOffsets, NOVRAQTOOffsetsImpl)
KRO_QTO_WORKBENCH_TIE(NOVRAQTOThicknesses, NOVRAQTOThicknessesImpl)
KRO_QTO_ITEM_TIE(NOVRAQTOOffset, NOVRAQTOOffsetImpl)
KRO_QTO_ITEM_TIE(NOVRAQTOThickness, NOVRAQTOThicknessImpl)
