#ifndef KROCSPState_h
#define KROCSPState_h
#include <memory>

#include "KROICSPMetaState.h"
#include "KROSpecObjectExt.h"
#include "KROTrace.h"

// The behaviour of every state feature (late type "State").
class KROCSPState : public KROSpecObjectExt {
  KRO_DECLARE_CLASS(KROCSPState)
 public:
  KROCSPState();
  static KROBaseUnknown* CreateItself();

  virtual KROICSPMetaState_var GetMotherState();
  virtual void SetLabel(const KROUnicodeString& label);
  virtual KROUnicodeString GetLabel();
  virtual KROListValKROUnicodeString* GetListOfInfos();
  virtual void AddInfo(const KROUnicodeString& name, const KROUnicodeString& type);
  virtual void RemoveInfo(const KROUnicodeString& name);
  virtual KROIAny_var GetInfoValue(const KROUnicodeString& name);
  virtual KROUnicodeString GetTypeOfInfo(const KROUnicodeString& name);
  virtual KROMathTransformation GetPositionInfo();
  virtual void SetPositionInfo(KROMathTransformation& position);

  KROISpecObject* Instanciate(const KROUnicodeString& name, const KROIContainer_var& container, int flag) override;
  void remove(int mode) override;

 protected:
  ~KROCSPState() override;
  // The extended feature as a spec object (null once it died).
  KROISpecObject_var Feature();

 private:
  std::unique_ptr<KROTrace> _trace;
};

// The operations of KROICSPState for an adapter over a state extension:
// GetType from the feature, the others from the extension's operations.
template <class Itf, class Ext>
class KROCSPStateTie : public KROExtTie<Itf, Ext> {
 public:
  explicit KROCSPStateTie(KROBaseUnknown* o) : KROExtTie<Itf, Ext>(o) {}
  KROUnicodeString GetType() const override { return this->_ext->GetType(); }
  void SetLabel(const KROUnicodeString& l) override { this->_ext->SetLabel(l); }
  KROUnicodeString GetLabel() const override { return this->_ext->GetLabel(); }
  KROICSPMetaState_var GetMotherState() const override { return this->_ext->GetMotherState(); }
  KROListValKROUnicodeString* GetListOfInfos() const override { return this->_ext->GetListOfInfos(); }
  void AddInfo(const KROUnicodeString& n, const KROUnicodeString& t) override { this->_ext->AddInfo(n, t); }
  void RemoveInfo(const KROUnicodeString& n) override { this->_ext->RemoveInfo(n); }
  KROIAny_var GetInfoValue(const KROUnicodeString& n) const override { return this->_ext->GetInfoValue(n); }
  KROUnicodeString GetTypeOfInfo(const KROUnicodeString& n) const override { return this->_ext->GetTypeOfInfo(n); }
  KROMathTransformation GetPositionInfo() override { return this->_ext->GetPositionInfo(); }
  void SetPositionInfo(KROMathTransformation& p) override { this->_ext->SetPositionInfo(p); }
};

// The name of the information that keeps coefficient k (0 to 11) of the
// position: "Position" followed by the characters of codes 0 to k.
KROUnicodeString PhasePositionInfoName(int k);

#endif
