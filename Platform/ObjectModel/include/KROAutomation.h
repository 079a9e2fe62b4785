#ifndef KROAutomation_h
#define KROAutomation_h
#include <string>
#include <vector>
#include "KROBaseUnknown.h"
#include "KROLateTypes.h"
#include "KROObjectModelExport.h"
#include "KROUnicodeString.h"

// Automation: the objects and collections that scripts call, the values they
// exchange, and the journal of recorded calls. A "script" is any caller of
// the automation interfaces (the tests call them directly).

// A value passed to or from automation: empty, a 32-bit integer, a double, a
// string, an object, or an array of values (all of one kind).
class KRO_OBJECTMODEL_EXPORT KROVariant {
 public:
  enum Kind { Empty = 0, Integer = 3, Double = 5, String = 8, Object = 9, Array = 0x2000 };
  KROVariant() = default;
  explicit KROVariant(int32_t v) : _kind(Integer), _int(v) {}
  explicit KROVariant(double v) : _kind(Double), _double(v) {}
  explicit KROVariant(const KROUnicodeString& v) : _kind(String), _string(v) {}
  explicit KROVariant(KROBaseUnknown* v) : _kind(Object), _object(v) {}
  int GetKind() const { return _kind; }
  // The kind of the elements of an array (Empty for other values).
  int GetElementKind() const { return _elementKind; }
  int32_t GetInteger() const { return _int; }
  double GetDouble() const { return _double; }
  const KROUnicodeString& GetString() const { return _string; }
  KROBaseUnknown* GetObject() const { return _object.get(); }
  const std::vector<KROVariant>& GetElements() const { return _elements; }
  // An array of the values given (all of elementKind).
  static KROVariant MakeArray(int elementKind, const std::vector<KROVariant>& elements);

 private:
  int _kind = Empty;
  int _elementKind = Empty;
  int32_t _int = 0;
  double _double = 0.0;
  KROUnicodeString _string;
  KROBaseUnknown_var _object;
  std::vector<KROVariant> _elements;
};

// Arrays of objects or of doubles for automation. Answer 0, or E_INVALIDARG
// for a negative count or missing values.
KRO_OBJECTMODEL_EXPORT HRESULT BuildSafeArrayVariant(KROBaseUnknown* const* objects, int count, KROVariant& out);
KRO_OBJECTMODEL_EXPORT HRESULT BuildSafeArrayVariant(const double* values, int count, KROVariant& out);
// The objects of an array of objects: with a null buffer, only their number
// in count; else at most count objects (each with one reference for the
// caller) and their number in count. E_INVALIDARG for another kind of value.
KRO_OBJECTMODEL_EXPORT HRESULT ConvertSafeArrayVariant(const KROVariant& array, KROBaseUnknown** objects, int& count);
// Number of elements of an array; 0 for any other value.
KRO_OBJECTMODEL_EXPORT int GetVariantArraySize(const KROVariant& array);
// The elements of an array, at most capacity of them; E_INVALIDARG for another value.
KRO_OBJECTMODEL_EXPORT HRESULT ConvertToVariantArray(const KROVariant& array, KROVariant* values, int capacity);
// A double from a number; E_INVALIDARG (value untouched) for anything else.
KRO_OBJECTMODEL_EXPORT HRESULT BuildAnyFromVariant(const KROVariant& value, double& out);

// The journal of recorded automation calls.
class KRO_OBJECTMODEL_EXPORT KROIExecLogEnv {
 public:
  // Recording is on when switched on and not forbidden.
  static int IsLogActive();
  static void SetLogOn(int on);
  // Forbids recording until the matching LogAuthorized (pairs nest).
  static void LogForbidden();
  static void LogAuthorized();
  static void Record(const std::string& line);
  static const std::vector<std::string>& GetJournal();
  static void ClearJournal();
};

// Brackets of every automation operation: the operation's number (from 1 in
// the interface's order) under the interface's name. A call is recorded in
// the journal on entry while recording is on; nested calls (an operation
// calling another) are not recorded again.
KRO_OBJECTMODEL_EXPORT void ExitBeforeCall(KROBaseUnknown* object, const char* interfaceName, int operation);
KRO_OBJECTMODEL_EXPORT void ExitAfterCall(KROBaseUnknown* object, const char* interfaceName, int operation);

// Base of automation objects (data extensions of their late type): the
// application, the parent and a name.
class KRO_OBJECTMODEL_EXPORT KROBaseObject : public KROExtension {
  KRO_DECLARE_CLASS(KROBaseObject)
 public:
  KROBaseObject();
  // Each answers 0, or E_FAIL when there is nothing to answer.
  virtual HRESULT get_Application(KROBaseUnknown*& application);
  virtual HRESULT get_Parent(KROBaseUnknown*& parent);
  virtual HRESULT get_Name(KROUnicodeString& name);
  virtual HRESULT put_Name(const KROUnicodeString& name);
  // An object of the application by identifier: here none (E_FAIL).
  virtual HRESULT GetItem(const KROUnicodeString& id, KROBaseUnknown*& item);
  void SetParent(KROBaseUnknown* parent) { _parent = KROBaseUnknown_var(parent); }
  static void SetApplication(KROBaseUnknown* application);
  // The application set (borrowed), or null.
  static KROBaseUnknown* GetApplication();

 protected:
  ~KROBaseObject() override;

 private:
  KROBaseUnknown_var _parent;
  KROUnicodeString _name;
};

// Base of automation collections.
class KRO_OBJECTMODEL_EXPORT KROBaseCollection : public KROBaseObject {
  KRO_DECLARE_CLASS(KROBaseCollection)
 public:
  KROBaseCollection();
  virtual HRESULT get_Count(int32_t& count);
  virtual HRESULT get__NewEnum(KROBaseUnknown*& enumerator);

 protected:
  ~KROBaseCollection() override;
};

#endif
