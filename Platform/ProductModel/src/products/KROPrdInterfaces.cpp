// The adapters through which products (and the names of replays and
// shuttles) answer their interfaces.
#include "KROPrdInterfaces.h"

#include "KROLateTypes.h"
#include "KROPrdProduct.h"
#include "KROPrdSimulation.h"
#include "KROTie.h"

KRO_IMPLEMENT_INTERFACE(KROIAlias, KROBaseUnknown, "ProductModel")
KRO_IMPLEMENT_INTERFACE(KROIMovable, KROBaseUnknown, "ProductModel")
KRO_IMPLEMENT_INTERFACE(KROIProductInSession, KROBaseUnknown, "ProductModel")
KRO_IMPLEMENT_INTERFACE(KROIProductContext, KROBaseUnknown, "ProductModel")
KRO_IMPLEMENT_INTERFACE(KROIAsmNavigateStruct, KROBaseUnknown, "ProductModel")

namespace {

// The product behind a component, or null.
KROPrdProduct* ProductOf(KROBaseUnknown* object) {
  KROBaseUnknown* impl = object ? object->GetImpl(0) : nullptr;
  if (!impl || !impl->IsAKindOf(KROPrdProduct::MetaObject())) return nullptr;
  return static_cast<KROPrdProduct*>(impl);
}

template <class Itf>
class ProductTie : public KROTieBase<Itf> {
 protected:
  explicit ProductTie(KROBaseUnknown* o) : KROTieBase<Itf>(o) {}
  KROPrdProduct* Product() const { return static_cast<KROPrdProduct*>(this->_impl); }
  KROPrdReference* Reference() const { return Product()->GetReference(); }
};

class TIEKROIAliasKROPrdProduct : public ProductTie<KROIAlias> {
 public:
  explicit TIEKROIAliasKROPrdProduct(KROBaseUnknown* o) : ProductTie<KROIAlias>(o) {}
  KROUnicodeString GetAlias() override { return KROUnicodeString(Product()->GetName()); }
  HRESULT SetAlias(const KROUnicodeString& alias) override { return Product()->SetName(alias.ConvertToUTF8()); }
};

// Replays and shuttles: a name that may be anything but empty.
template <class Impl>
class TIEKROIAliasNamed : public KROTieBase<KROIAlias> {
 public:
  explicit TIEKROIAliasNamed(KROBaseUnknown* o) : KROTieBase<KROIAlias>(o) {}
  KROUnicodeString GetAlias() override { return KROUnicodeString(Named()->GetAlias()); }
  HRESULT SetAlias(const KROUnicodeString& alias) override {
    const std::string a = alias.ConvertToUTF8();
    if (a.empty()) return E_INVALIDARG;
    Named()->SetAlias(a);
    return S_OK;
  }

 private:
  Impl* Named() const { return static_cast<Impl*>(_impl); }
};

class TIEKROIMovableKROPrdProduct : public ProductTie<KROIMovable> {
 public:
  explicit TIEKROIMovableKROPrdProduct(KROBaseUnknown* o) : ProductTie<KROIMovable>(o) {}
  HRESULT GetPosition(KROMathTransformation& position, KROBaseUnknown* reference, int) override {
    position = KROMathTransformation();
    KROPrdProduct* frame = nullptr;
    if (reference && !Frame(reference, frame)) return E_INVALIDARG;
    if (!frame) {
      double c[12];
      Product()->GetPosition(c);
      position = KROMathTransformation(c);
    } else {
      position = frame->GetAbsolutePosition().Inverse() * Product()->GetAbsolutePosition();
    }
    return S_OK;
  }
  HRESULT SetPosition(const KROMathTransformation& position, KROBaseUnknown* reference,
                      KROMathTransformation* applied, int) override {
    KROPrdProduct* frame = nullptr;
    if (reference && !Frame(reference, frame)) return E_INVALIDARG;
    KROMathTransformation local = position;
    if (frame) {
      // Absolute placement wanted: frame * position = father's absolute * local.
      const KROPrdProduct* father = Product()->GetFather();
      const KROMathTransformation above = father ? father->GetAbsolutePosition() : KROMathTransformation();
      local = above.Inverse() * frame->GetAbsolutePosition() * position;
    }
    double c[12];
    local.GetCoef(c);
    const HRESULT hr = Product()->SetPosition(c);
    if (hr < 0) return hr;
    if (applied) {
      Product()->GetPosition(c);
      *applied = KROMathTransformation(c);
    }
    return S_OK;
  }

 private:
  // The reference product, when it belongs to the same assembly.
  bool Frame(KROBaseUnknown* reference, KROPrdProduct*& frame) const {
    frame = ProductOf(reference);
    return frame && frame->GetRoot() == Product()->GetRoot();
  }
};

class TIEKROIProductInSessionKROPrdProduct : public ProductTie<KROIProductInSession> {
 public:
  explicit TIEKROIProductInSessionKROPrdProduct(KROBaseUnknown* o) : ProductTie<KROIProductInSession>(o) {}
  HRESULT GetActiveShapeName(KROUnicodeString& name, int&, int) override {
    name = KROUnicodeString(Reference()->GetActiveShape());
    return S_OK;
  }
  HRESULT IsShapeExisting(const KROUnicodeString& name) override {
    return Reference()->GetShape(name.ConvertToUTF8()) ? S_OK : S_FALSE;
  }
  const KRO3DBagRep* GetShape(const KROUnicodeString& name) override {
    return Reference()->GetShape(name.ConvertToUTF8());
  }
  HRESULT AddShape(const KROUnicodeString& name, std::unique_ptr<KRO3DBagRep> shape) override {
    return Reference()->SetShape(name.ConvertToUTF8(), std::move(shape));
  }
  HRESULT RemoveShape(const KROUnicodeString& name) override {
    return Reference()->RemoveShape(name.ConvertToUTF8());
  }
  HRESULT ActivateShape(const KROUnicodeString& name, int, int) override {
    const std::string n = name.ConvertToUTF8();
    return Reference()->SetActiveShape(n.empty() ? Reference()->GetDefaultShape() : n);
  }
  HRESULT SetDefaultShape(const KROUnicodeString& name) override {
    return Reference()->SetDefaultShape(name.ConvertToUTF8());
  }
};

class TIEKROIProductContextKROPrdProduct : public ProductTie<KROIProductContext> {
 public:
  explicit TIEKROIProductContextKROPrdProduct(KROBaseUnknown* o) : ProductTie<KROIProductContext>(o) {}
  int GetContextKind() override {
    if (!Reference()->GetRepresentationFile().empty()) return 1;
    return Reference()->GetRepresentation() ? 2 : 0;
  }
};

class TIEKROIAsmNavigateStructKROPrdProduct : public ProductTie<KROIAsmNavigateStruct> {
 public:
  explicit TIEKROIAsmNavigateStructKROPrdProduct(KROBaseUnknown* o) : ProductTie<KROIAsmNavigateStruct>(o) {}
  KROListValKROUnicodeString* ListNames() override {
    auto* names = new KROListValKROUnicodeString;
    names->Append(KROUnicodeString(Product()->GetName()));
    names->Append(KROUnicodeString(Reference()->GetPartNumber()));
    for (const KROPrdProduct* f = Product()->GetFather(); f; f = f->GetFather())
      names->Append(KROUnicodeString(f->GetName()));
    return names;
  }
};

}  // namespace

#define KRO_PRD_TIE(Itf)                                                                           \
  KRO_PRODUCTMODEL_EXPORT KROBaseUnknown* CreateTIE##Itf##KROPrdProduct(KROBaseUnknown* o) {       \
    return KROMakeTie<TIE##Itf##KROPrdProduct>(o);                                                 \
  }                                                                                                \
  static KROFillLateTypeDictionary kro_prd_##Itf("KROPrdProduct", Itf::MetaObject(),               \
                                                 &CreateTIE##Itf##KROPrdProduct);

KRO_PRD_TIE(KROIAlias)
KRO_PRODUCTMODEL_EXPORT KROBaseUnknown* CreateTIEKROIAliasNOVRAReplay(KROBaseUnknown* o) {
  return KROMakeTie<TIEKROIAliasNamed<NOVRAReplay>>(o);
}
static KROFillLateTypeDictionary kro_replay_alias("NOVRAReplay", KROIAlias::MetaObject(),
                                                  &CreateTIEKROIAliasNOVRAReplay);
KRO_PRODUCTMODEL_EXPORT KROBaseUnknown* CreateTIEKROIAliasKROSiShuttle(KROBaseUnknown* o) {
  return KROMakeTie<TIEKROIAliasNamed<KROSiShuttle>>(o);
}
static KROFillLateTypeDictionary kro_shuttle_alias("KROSiShuttle", KROIAlias::MetaObject(),
                                                   &CreateTIEKROIAliasKROSiShuttle);
KRO_PRD_TIE(KROIMovable)
KRO_PRD_TIE(KROIProductInSession)
KRO_PRD_TIE(KROIProductContext)
KRO_PRD_TIE(KROIAsmNavigateStruct)
