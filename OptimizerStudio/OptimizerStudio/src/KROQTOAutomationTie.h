#ifndef KROQTOAutomationTie_h
#define KROQTOAutomationTie_h
// Dispatch adapters of the optimizer's automation objects: each operation
// is forwarded to the data extension and bracketed by the journal's hooks
// with its number.
#include <vector>

#include "KROAutomation.h"
#include "KROTie.h"

// Brackets one automation call.
class KROQTOCallScope {
 public:
  KROQTOCallScope(KROBaseUnknown* object, const char* interfaceName, int operation)
      : _object(object), _interface(interfaceName), _operation(operation) {
    ExitBeforeCall(_object, _interface, _operation);
  }
  ~KROQTOCallScope() { ExitAfterCall(_object, _interface, _operation); }
  KROQTOCallScope(const KROQTOCallScope&) = delete;
  KROQTOCallScope& operator=(const KROQTOCallScope&) = delete;

 private:
  KROBaseUnknown* _object;
  const char* _interface;
  int _operation;
};

// The base automation operations of an interface Itf over the KROBaseObject
// extension Ext; `numbers` are those of get_Application, get_Parent,
// get_Name, put_Name and GetItem.
template <class Itf, class Ext>
class KROQTOAutomationTie : public KROExtTie<Itf, Ext> {
 public:
  HRESULT get_Application(KROBaseUnknown*& application) override {
    KROQTOCallScope call(this, _name, _numbers[0]);
    return this->_ext->get_Application(application);
  }
  HRESULT get_Parent(KROBaseUnknown*& parent) override {
    KROQTOCallScope call(this, _name, _numbers[1]);
    return this->_ext->get_Parent(parent);
  }
  HRESULT get_Name(KROUnicodeString& name) override {
    KROQTOCallScope call(this, _name, _numbers[2]);
    return this->_ext->get_Name(name);
  }
  HRESULT put_Name(const KROUnicodeString& name) override {
    KROQTOCallScope call(this, _name, _numbers[3]);
    return this->_ext->put_Name(name);
  }
  HRESULT GetItem(const KROUnicodeString& id, KROBaseUnknown*& item) override {
    KROQTOCallScope call(this, _name, _numbers[4]);
    return this->_ext->GetItem(id, item);
  }

 protected:
  KROQTOAutomationTie(KROBaseUnknown* object, const char* interfaceName, const int (&numbers)[5])
      : KROExtTie<Itf, Ext>(object), _name(interfaceName) {
    for (int i = 0; i < 5; ++i) _numbers[i] = numbers[i];
  }
  const char* _name;

 private:
  int _numbers[5];
};

// The objects of an automation array (each with one reference), empty when
// the value is no array of objects or a second reading disagrees.
std::vector<KROBaseUnknown_var> KROQTOObjectsOfArray(const KROVariant& array);

#endif
