// The product document's shape manager ("ShapeMng_KROProduct"): the
// tessellation of a product document is every product's representation in
// the root's frame, gathered in one bag and written as a vzm file.
#include <memory>
#include <string>

#include "KRODictionary.h"
#include "KRODocumentServices.h"
#include "KROError.h"
#include "KROLateTypes.h"
#include "KROPrdDocument.h"
#include "KROPrdProduct.h"
#include "KROShapeManager.h"
#include "KROVzmFile.h"

namespace {

class KROPrdShapeManager : public KROIShapeManager {
  KRO_DECLARE_CLASS(KROPrdShapeManager)
 public:
  HRESULT WriteTessellation(const char* document, const char* file) override {
    if (!document || !*document || !file || !*file) return E_INVALIDARG;
    // The document in session, else opened for the time of the call.
    KRODocument* opened = nullptr;
    KRODocument* doc = KRODocumentServices::GetDocumentInSession(document);
    if (!doc) {
      if (KRODocumentServices::Open(document, opened) < 0 || !opened) return E_FAIL;
      doc = opened;
    }
    HRESULT status = E_FAIL;
    const KROPrdProduct* root = VMKGiveDocRootProduct(doc);
    if (root) {
      KRO3DBagRep all;
      int shown = 0;
      for (const KROPrdProduct* p : root->ListDescendants(true))
        if (std::unique_ptr<KRO3DBagRep> rep = p->GiveRep()) {
          all.AddChild(std::move(rep));
          ++shown;
        }
      if (shown > 0) {
        try {
          KROWriteVzmFile(all, file);
          status = S_OK;
        } catch (const KROErrorThrow&) {
          status = E_FAIL;  // the scene library's error stays here
        }
      }
    }
    if (opened) {
      KRODocumentServices::Remove(opened);
      opened->Release();
    }
    return status;
  }
};

class KROPrdShapeManagerCreator : public KROICreateInstance {
  KRO_DECLARE_CLASS(KROPrdShapeManagerCreator)
 public:
  HRESULT CreateInstance(void** instance) override {
    if (!instance) return E_INVALIDARG;
    *instance = static_cast<KROBaseUnknown*>(new KROPrdShapeManager);
    return S_OK;
  }
};

}  // namespace

KRO_IMPLEMENT_CLASS(KROPrdShapeManager, KROIShapeManager, "ProductModel")
KRO_IMPLEMENT_CLASS(KROPrdShapeManagerCreator, KROICreateInstance, "ProductModel")

namespace {
KROBaseUnknown* CreatePrdShapeManagerCreator(KROBaseUnknown*) { return new KROPrdShapeManagerCreator; }
const KROFillDictionary kro_prd_shape_manager("ShapeMng_KROProduct", "KROICreateInstance",
                                              CreatePrdShapeManagerCreator);
}  // namespace
