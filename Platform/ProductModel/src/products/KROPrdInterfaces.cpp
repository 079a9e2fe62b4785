// The adapters through which products (and the names of replays and
// shuttles) answer their interfaces.
#include "KROPrdInterfaces.h"

#include "KROAutomation.h"
#include "KROI3DGeoVisu.h"
#include "KROLateTypes.h"
#include "KROPrdProduct.h"
#include "KROPrdSimulation.h"
#include "KROTie.h"

// Lets products, replays and shuttles answer interfaces through small adapters that forward to the
// object behind them. Name and position calls reach the single product, while shape, part number
// and file calls reach its reference, so a change there shows in the other products sharing it.
// What a viewer shows needs lasting state, which is kept in an extension and not in the adapter.
// Static objects register a factory per class and interface at library load; the KRO_PRD_TIE macro
// writes that code for products, and the others have it by hand.
KRO_IMPLEMENT_INTERFACE(KROIAlias, KROBaseUnknown, "ProductModel")
KRO_IMPLEMENT_INTERFACE(KROIMovable, KROBaseUnknown, "ProductModel")
KRO_IMPLEMENT_INTERFACE(KROIProductInSession, KROBaseUnknown, "ProductModel")
KRO_IMPLEMENT_INTERFACE(KROIProductContext, KROBaseUnknown, "ProductModel")
KRO_IMPLEMENT_INTERFACE(KROIAsmNavigateStruct, KROBaseUnknown, "ProductModel")
KRO_IMPLEMENT_INTERFACE(KROIPrsRep, KROBaseUnknown, "ProductModel")
KRO_IMPLEMENT_INTERFACE(KROIBaseAccess, KROBaseUnknown, "ProductModel")
KRO_IMPLEMENT_INTERFACE(NOVRAProduct, NOVRAAutomationObject, "InfraAutomation")

namespace {

// The product behind a component, or null.
KROPrdProduct* ProductOf(KROBaseUnknown* object) {
  // Resolves an adapter to its implementation first, so a product passed as one of its interfaces
  // is recognised too.
  KROBaseUnknown* impl = object ? object->GetImpl(0) : nullptr;
  if (!impl || !impl->IsAKindOf(KROPrdProduct::MetaObject())) return nullptr;
  return static_cast<KROPrdProduct*>(impl);
}

// The cast in Product is unchecked. It holds because the factories for these ties are registered
// under "KROPrdProduct".
template <class Itf>
class ProductTie : public KROTieBase<Itf> {
 protected:
  explicit ProductTie(KROBaseUnknown* o) : KROTieBase<Itf>(o) {}
  // The this-> is required: the base depends on the template parameter, so a bare _impl would not
  // be looked up there.
  KROPrdProduct* Product() const { return static_cast<KROPrdProduct*>(this->_impl); }
  KROPrdReference* Reference() const { return Product()->GetReference(); }
};

class TIEKROIAliasKROPrdProduct : public ProductTie<KROIAlias> {
 public:
  explicit TIEKROIAliasKROPrdProduct(KROBaseUnknown* o) : ProductTie<KROIAlias>(o) {}
  KROUnicodeString GetAlias() override { return KROUnicodeString(Product()->GetName()); }
  // The product decides whether the name is acceptable, and its result goes back unchanged.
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
  // Impl must be the class the factory is registered for, as nothing checks the cast. It needs
  // GetAlias and SetAlias working with std::string.
  Impl* Named() const { return static_cast<Impl*>(_impl); }
};

class TIEKROIMovableKROPrdProduct : public ProductTie<KROIMovable> {
 public:
  explicit TIEKROIMovableKROPrdProduct(KROBaseUnknown* o) : ProductTie<KROIMovable>(o) {}
  HRESULT GetPosition(KROMathTransformation& position, KROBaseUnknown* reference, int) override {
    // Reset before the reference is checked, so a refused call does not leave an old value in the
    // output.
    position = KROMathTransformation();
    KROPrdProduct* frame = nullptr;
    if (reference && !Frame(reference, frame)) return E_INVALIDARG;
    if (!frame) {
      double c[12];
      Product()->GetPosition(c);
      position = KROMathTransformation(c);
    } else {
      // Expresses the product in the frame's axes. Without rotation, a frame at x = 100 and a
      // product at x = 130, both absolute, give x = 30.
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
      // The product stores a position relative to its father, so the wanted absolute placement is
      // brought back into the father's frame. Without rotation, a father at x = 100, a frame at x
      // = 40 and a position of 10 give -100 + 40 + 10 = -50, which is 50 absolute and 10 from the
      // frame. The order of the factors matters once rotations are involved.
      local = above.Inverse() * frame->GetAbsolutePosition() * position;
    }
    double c[12];
    local.GetCoef(c);
    const HRESULT hr = Product()->SetPosition(c);
    // A refused position leaves applied untouched.
    if (hr < 0) return hr;
    if (applied) {
      // Read back from the product, so that the caller sees what is actually kept and not what was
      // asked for.
      Product()->GetPosition(c);
      *applied = KROMathTransformation(c);
    }
    return S_OK;
  }

 private:
  // The reference product, when it belongs to the same assembly.
  bool Frame(KROBaseUnknown* reference, KROPrdProduct*& frame) const {
    frame = ProductOf(reference);
    // Absolute positions can be compared only under a common root, so a product of another
    // assembly is refused, as is an object that is no product.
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
    // S_FALSE is a success code, so callers must compare with S_OK; a test for a negative result
    // would take a missing shape as present.
    return Reference()->GetShape(name.ConvertToUTF8()) ? S_OK : S_FALSE;
  }
  const KRO3DBagRep* GetShape(const KROUnicodeString& name) override {
    return Reference()->GetShape(name.ConvertToUTF8());
  }
  const KRO3DBagRep* GetCurrentShape() override { return Reference()->GetRepresentation(); }
  HRESULT AddShape(const KROUnicodeString& name, std::unique_ptr<KRO3DBagRep> shape,
                   KROBaseUnknown* linkable) override {
    // Ownership of the bag moves on to the reference, and the caller's pointer is empty
    // afterwards.
    return Reference()->SetShape(name.ConvertToUTF8(), std::move(shape), linkable);
  }
  KROBaseUnknown* GetShapeLinkable(const KROUnicodeString& name) override {
    return Reference()->GetShapeLinkable(name.ConvertToUTF8());
  }
  HRESULT RemoveShape(const KROUnicodeString& name) override {
    return Reference()->RemoveShape(name.ConvertToUTF8());
  }
  HRESULT ActivateShape(const KROUnicodeString& name, int, int) override {
    const std::string n = name.ConvertToUTF8();
    // An empty name asks for the default shape to become the active one.
    return Reference()->SetActiveShape(n.empty() ? Reference()->GetDefaultShape() : n);
  }
  HRESULT SetDefaultShape(const KROUnicodeString& name) override {
    return Reference()->SetDefaultShape(name.ConvertToUTF8());
  }
};

// What a product shows in a viewer: one bag that stays the same object for
// the product's life, holding a copy of the product's representation in its
// root's frame. The copy is made again when the assembly changed since it
// was made, so a viewer holding the bag always shows the current shape and
// never a freed one.
class KROPrdVisuExt : public KROExtension {
  KRO_DECLARE_CLASS(KROPrdVisuExt)
 public:
  static KROBaseUnknown* CreateItself() { return new KROPrdVisuExt; }
  KRO3DBagRep* GiveRep(KROPrdProduct* product) {
    const unsigned long revision = product->GetRevision();
    // The flag is needed beside the revision: _revision starts at 0, so a product whose revision
    // is also 0 would otherwise pass as already built.
    if (!_built || revision != _revision) {
      while (_root.GetChildCount() > 0) _root.RemoveChild(_root.GetChild(0));
      // The children were emptied just before, so the bag holds at most this one copy. The product
      // may have no representation, and the bag then stays empty.
      if (std::unique_ptr<KRO3DBagRep> rep = product->GiveRep()) _root.AddChild(std::move(rep));
      _built = true;
      _revision = revision;
    }
    // Null tells the viewer that there is nothing to show. Otherwise the pointer leads into the
    // extension, which keeps ownership, so the caller must not delete it.
    return _root.GetChildCount() > 0 ? &_root : nullptr;
  }

 private:
  KRO3DBagRep _root;
  unsigned long _revision = 0;
  bool _built = false;
};

class TIEKROI3DGeoVisuKROPrdProduct : public KROExtTie<KROI3DGeoVisu, KROPrdVisuExt> {
 public:
  explicit TIEKROI3DGeoVisuKROPrdProduct(KROBaseUnknown* o) : KROExtTie<KROI3DGeoVisu, KROPrdVisuExt>(o) {}
  // The bag is kept in the extension and not in this tie, so its address does not depend on the
  // adapter through which it was asked for.
  KRO3DBagRep* GiveRep() override { return _ext->GiveRep(static_cast<KROPrdProduct*>(_impl)); }
};

class TIEKROIProductContextKROPrdProduct : public ProductTie<KROIProductContext> {
 public:
  explicit TIEKROIProductContextKROPrdProduct(KROBaseUnknown* o) : ProductTie<KROIProductContext>(o) {}
  int GetContextKind() override {
    // The file is tested first: a reference with both a file and a representation gives 1. A
    // representation alone gives 2, and neither gives 0.
    if (!Reference()->GetRepresentationFile().empty()) return 1;
    return Reference()->GetRepresentation() ? 2 : 0;
  }
};

class TIEKROIAsmNavigateStructKROPrdProduct : public ProductTie<KROIAsmNavigateStruct> {
 public:
  explicit TIEKROIAsmNavigateStructKROPrdProduct(KROBaseUnknown* o) : ProductTie<KROIAsmNavigateStruct>(o) {}
  KROListValKROUnicodeString* ListNames() override {
    // The product's own name comes first, then its part number, then the names of its fathers up
    // to the root. A product "Bolt.1" of part "Bolt" inside "Arm.1" under "Robot" gives Bolt.1,
    // Bolt, Arm.1, Robot. The list is allocated for the caller.
    auto* names = new KROListValKROUnicodeString;
    names->Append(KROUnicodeString(Product()->GetName()));
    names->Append(KROUnicodeString(Reference()->GetPartNumber()));
    for (const KROPrdProduct* f = Product()->GetFather(); f; f = f->GetFather())
      names->Append(KROUnicodeString(f->GetName()));
    return names;
  }
};

class TIEKROIPrsRepKROPrdProduct : public ProductTie<KROIPrsRep> {
 public:
  explicit TIEKROIPrsRepKROPrdProduct(KROBaseUnknown* o) : ProductTie<KROIPrsRep>(o) {}
  // As with IsShapeExisting, the negative answer is the success code S_FALSE and has to be
  // compared with S_OK.
  HRESULT IsARepresentation() override { return Reference()->GetRepresentationFile().empty() ? S_FALSE : S_OK; }
  std::string GetStorageName() override { return Reference()->GetRepresentationFile(); }
};

// Hands `found` (a product or null) to a script, as its NOVRAProduct.
HRESULT AnswerProduct(KROPrdProduct* found, KROBaseUnknown*& out) {
  // Cleared first, so the script finds null after either failure. A null product is an ordinary
  // case: the father of a root, or an id that FindChild does not know.
  out = nullptr;
  if (!found) return E_FAIL;
  NOVRAProduct_var automation(found);
  if (automation.IsNull()) return E_FAIL;
  out = automation.get();
  // The local handle gives up its reference on return, so the script needs one of its own.
  out->AddRef();
  return S_OK;
}

class TIEKROIBaseAccessKROPrdProduct : public ProductTie<KROIBaseAccess> {
 public:
  explicit TIEKROIBaseAccessKROPrdProduct(KROBaseUnknown* o) : ProductTie<KROIBaseAccess>(o) {}
  HRESULT GetAutomationObject(KROBaseUnknown*& object) override { return AnswerProduct(Product(), object); }
};

// A replay is its own automation object.
class TIEKROIBaseAccessNOVRAReplay : public KROTieBase<KROIBaseAccess> {
 public:
  explicit TIEKROIBaseAccessNOVRAReplay(KROBaseUnknown* o) : KROTieBase<KROIBaseAccess>(o) {}
  HRESULT GetAutomationObject(KROBaseUnknown*& object) override {
    object = _impl;
    // The object handed out is the replay itself, so the caller gets its own reference to release.
    object->AddRef();
    return S_OK;
  }
};

class TIENOVRAProductKROPrdProduct : public ProductTie<NOVRAProduct> {
 public:
  explicit TIENOVRAProductKROPrdProduct(KROBaseUnknown* o) : ProductTie<NOVRAProduct>(o) {}
  HRESULT get_Application(KROBaseUnknown*& application) override {
    // The variable has to be named: an unnamed temporary would be destroyed at once and close the
    // journal's bracket before the work is done. The number identifies the operation within
    // NOVRAProduct and differs for each method.
    const Call call(this, 1);
    application = KROBaseObject::GetApplication();
    if (!application) return E_FAIL;
    application->AddRef();
    return S_OK;
  }
  HRESULT get_Parent(KROBaseUnknown*& parent) override {
    const Call call(this, 2);
    return AnswerProduct(Product()->GetFather(), parent);
  }
  HRESULT get_Name(KROUnicodeString& name) override {
    const Call call(this, 3);
    name = KROUnicodeString(Product()->GetName());
    return S_OK;
  }
  HRESULT put_Name(const KROUnicodeString& name) override {
    const Call call(this, 4);
    return Product()->SetName(name.ConvertToUTF8());
  }
  HRESULT GetItem(const KROUnicodeString& id, KROBaseUnknown*& item) override {
    const Call call(this, 5);
    return AnswerProduct(Product()->FindChild(id.ConvertToUTF8()), item);
  }
  HRESULT get_PartNumber(KROUnicodeString& partNumber) override {
    const Call call(this, 6);
    partNumber = KROUnicodeString(Reference()->GetPartNumber());
    return S_OK;
  }
  HRESULT put_PartNumber(const KROUnicodeString& partNumber) override {
    const Call call(this, 7);
    const std::string number = partNumber.ConvertToUTF8();
    // Rejected here, before the reference is touched.
    if (number.empty()) return E_INVALIDARG;
    // The part number belongs to the reference, so the other products using that reference report
    // the new number too.
    Reference()->SetPartNumber(number);
    return S_OK;
  }
  HRESULT get_Count(int32_t& count) override {
    const Call call(this, 8);
    count = Product()->GetChildCount();
    return S_OK;
  }

 private:
  // The journal's brackets around one operation.
  struct Call {
    Call(KROBaseUnknown* object, int operation) : _object(object), _operation(operation) {
      ExitBeforeCall(_object, "NOVRAProduct", _operation);
    }
    // Closing in the destructor covers the early returns as well, so each opening call gets its
    // closing one with the same number.
    ~Call() { ExitAfterCall(_object, "NOVRAProduct", _operation); }
    KROBaseUnknown* _object;
    int _operation;
  };
};

}  // namespace

// The interface name is pasted into the identifiers, so a class TIE<Itf>KROPrdProduct must exist
// beforehand. KROIAlias yields the exported factory CreateTIEKROIAliasKROPrdProduct and the static
// object kro_prd_KROIAlias, which registers it. One use per interface is the limit, as a second
// would define the same names again.
#define KRO_PRD_TIE(Itf)                                                                           \
  KRO_PRODUCTMODEL_EXPORT KROBaseUnknown* CreateTIE##Itf##KROPrdProduct(KROBaseUnknown* o) {       \
    return KROMakeTie<TIE##Itf##KROPrdProduct>(o);                                                 \
  }                                                                                                \
  static KROFillLateTypeDictionary kro_prd_##Itf("KROPrdProduct", Itf::MetaObject(),               \
                                                 &CreateTIE##Itf##KROPrdProduct);

KRO_PRD_TIE(KROIAlias)
KRO_PRODUCTMODEL_EXPORT KROBaseUnknown* CreateTIEKROIAliasNOVRAReplay(KROBaseUnknown* o) {
  // Written out because the macro fixes both the class "KROPrdProduct" and the tie's name, while
  // this tie is a template shared with the shuttles.
  return KROMakeTie<TIEKROIAliasNamed<NOVRAReplay>>(o);
}
static KROFillLateTypeDictionary kro_replay_alias("NOVRAReplay", KROIAlias::MetaObject(),
                                                  &CreateTIEKROIAliasNOVRAReplay);
KRO_PRODUCTMODEL_EXPORT KROBaseUnknown* CreateTIEKROIAliasKROSiShuttle(KROBaseUnknown* o) {
  return KROMakeTie<TIEKROIAliasNamed<KROSiShuttle>>(o);
}
// The string must name the class that the factory's tie casts to, here KROSiShuttle.
static KROFillLateTypeDictionary kro_shuttle_alias("KROSiShuttle", KROIAlias::MetaObject(),
                                                   &CreateTIEKROIAliasKROSiShuttle);
KRO_PRD_TIE(KROIMovable)
KRO_PRD_TIE(KROIProductInSession)
KRO_PRD_TIE(KROIProductContext)
KRO_PRD_TIE(KROIAsmNavigateStruct)
KRO_PRD_TIE(KROIPrsRep)
KRO_PRD_TIE(KROIBaseAccess)
KRO_PRD_TIE(NOVRAProduct)
KRO_IMPLEMENT_CLASS_KIND(KROPrdVisuExt, KROExtension, KROMetaKindExtension, "KROPrdProduct", "ProductModel")
KRO_PRD_TIE(KROI3DGeoVisu)
KRO_PRODUCTMODEL_EXPORT KROBaseUnknown* CreateTIEKROIBaseAccessNOVRAReplay(KROBaseUnknown* o) {
  return KROMakeTie<TIEKROIBaseAccessNOVRAReplay>(o);
}
// Replays answer KROIBaseAccess with their own tie, so code asking for the automation object can
// treat them like products.
static KROFillLateTypeDictionary kro_replay_access("NOVRAReplay", KROIBaseAccess::MetaObject(),
                                                   &CreateTIEKROIBaseAccessNOVRAReplay);
