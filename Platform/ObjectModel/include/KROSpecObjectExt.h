#ifndef KROSpecObjectExt_h
#define KROSpecObjectExt_h
#include "KROFeatureSpecs.h"
#include "KROLateTypes.h"
#include "KROTie.h"

// Base of the data extensions of feature types. Its operations work on the
// extended feature as the feature modeler does; a derived extension overrides
// some of them (Instanciate, remove) and registers its own adapters.
class KRO_OBJECTMODEL_EXPORT KROSpecObjectExt : public KROExtension {
  KRO_DECLARE_CLASS(KROSpecObjectExt)
 public:
  KROSpecObjectExt();
  static KROBaseUnknown* CreateItself();

  virtual KROUnicodeString GetName();
  virtual KROUnicodeString GetType();
  virtual int IsSubTypeOf(const KROUnicodeString& typeName);
  virtual int IsStartUp();
  virtual KROISpecAttribute* AddAttribute(const KROUnicodeString& name, int kind, int quality);
  virtual KROISpecAttribute* AddAttribute(const KROUnicodeString& name, int listKind, int elementKind, int quality);
  virtual void MakeDefinitionReady();
  virtual KROISpecObject* Instanciate(const KROUnicodeString& name, const KROIContainer_var& container, int flag);
  virtual KROISpecObject* GetFather();
  virtual KROIContainer* GetFeatContainer();
  virtual KROISpecAttribute* GetAttribute(const KROUnicodeString& name);
  virtual KROListValKROISpecAttribute_var* ListAttributes();
  virtual void RemoveAttribute(const KROISpecAttribute_var& attribute);
  virtual void Remove(const KROISpecObject_var& object);
  // The feature modeler's deletion of the feature: out of its father's lists,
  // out of its container, with the children it holds.
  virtual void remove(int mode);

 protected:
  ~KROSpecObjectExt() override;
};

// Base of the data extensions of container types.
class KRO_OBJECTMODEL_EXPORT KROSpecContExt : public KROExtension {
  KRO_DECLARE_CLASS(KROSpecContExt)
 public:
  KROSpecContExt();
  // The extended container (one reference for the caller), or null.
  KROIContainer* GetContainer();

 protected:
  ~KROSpecContExt() override;
};

// The adapter of KROISpecObject over an extension class Ext (derived from
// KROSpecObjectExt): every operation goes to the extension.
template <class Ext>
class KROTieSpecObject : public KROExtTie<KROISpecObject, Ext> {
 public:
  explicit KROTieSpecObject(KROBaseUnknown* o) : KROExtTie<KROISpecObject, Ext>(o) {}
  KROUnicodeString GetName() override { return this->_ext->GetName(); }
  KROUnicodeString GetType() override { return this->_ext->GetType(); }
  int IsSubTypeOf(const KROUnicodeString& t) override { return this->_ext->IsSubTypeOf(t); }
  int IsStartUp() override { return this->_ext->IsStartUp(); }
  KROISpecAttribute* AddAttribute(const KROUnicodeString& n, int k, int q) override {
    return this->_ext->AddAttribute(n, k, q);
  }
  KROISpecAttribute* AddAttribute(const KROUnicodeString& n, int l, int e, int q) override {
    return this->_ext->AddAttribute(n, l, e, q);
  }
  void MakeDefinitionReady() override { this->_ext->MakeDefinitionReady(); }
  KROISpecObject* Instanciate(const KROUnicodeString& n, const KROIContainer_var& c, int f) override {
    return this->_ext->Instanciate(n, c, f);
  }
  KROISpecObject* GetFather() override { return this->_ext->GetFather(); }
  KROIContainer* GetFeatContainer() override { return this->_ext->GetFeatContainer(); }
  KROISpecAttribute* GetAttribute(const KROUnicodeString& n) override { return this->_ext->GetAttribute(n); }
  KROListValKROISpecAttribute_var* ListAttributes() override { return this->_ext->ListAttributes(); }
  void RemoveAttribute(const KROISpecAttribute_var& a) override { this->_ext->RemoveAttribute(a); }
  void Remove(const KROISpecObject_var& o) override { this->_ext->Remove(o); }
};

#endif
