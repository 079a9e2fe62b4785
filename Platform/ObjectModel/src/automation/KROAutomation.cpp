/*
 * Builds and reads array variants, journals automation calls, and gives the automation base
 * classes their default answers. The journal state and the application object are process-wide,
 * each reached through an accessor. ExitBeforeCall and ExitAfterCall must bracket every call in
 * pairs, because the depth they share decides which call reaches Record. Record then keeps a line
 * only while the log is on and no prohibition is outstanding.
 */
#include "KROAutomation.h"

#include <algorithm>

namespace {
struct ExecLog {
  int on = 0;
  int forbidden = 0;
  int depth = 0;
  std::vector<std::string> journal;
};
// Allocated on first use and never freed, so the journal stays usable while static objects are
// being destroyed at exit.
ExecLog& Log() {
  static ExecLog* l = new ExecLog;
  return *l;
}
KROBaseUnknown_var& Application() {
  static KROBaseUnknown_var* a = new KROBaseUnknown_var;
  return *a;
}
}  // namespace

// -------------------------------------------------------------------- values

KROVariant KROVariant::MakeArray(int elementKind, const std::vector<KROVariant>& elements) {
  // The element kind is stored beside the elements, so an empty array still has a type. It is not
  // checked against the elements: the caller must make them agree.
  KROVariant v;
  v._kind = Array;
  v._elementKind = elementKind;
  v._elements = elements;
  return v;
}

// A null `objects` is accepted only with a count of 0, which gives an empty array of kind Object.
// On E_INVALIDARG `out` is untouched.
HRESULT BuildSafeArrayVariant(KROBaseUnknown* const* objects, int count, KROVariant& out) {
  if (count < 0 || (count > 0 && !objects)) return E_INVALIDARG;
  std::vector<KROVariant> e;
  for (int i = 0; i < count; ++i) e.emplace_back(objects[i]);
  out = KROVariant::MakeArray(KROVariant::Object, e);
  return S_OK;
}

HRESULT BuildSafeArrayVariant(const double* values, int count, KROVariant& out) {
  if (count < 0 || (count > 0 && !values)) return E_INVALIDARG;
  std::vector<KROVariant> e;
  for (int i = 0; i < count; ++i) e.emplace_back(values[i]);
  out = KROVariant::MakeArray(KROVariant::Double, e);
  return S_OK;
}

// Meant to be called twice: with null `objects` it only reports the size, otherwise `count` is the
// capacity on entry and the number written on return. With 5 elements and a count of 3, three are
// written and `count` stays 3. The caller must release each non-null object it receives.
HRESULT ConvertSafeArrayVariant(const KROVariant& array, KROBaseUnknown** objects, int& count) {
  if (array.GetKind() != KROVariant::Array || array.GetElementKind() != KROVariant::Object) return E_INVALIDARG;
  const std::vector<KROVariant>& e = array.GetElements();
  if (!objects) {
    count = static_cast<int>(e.size());
    return S_OK;
  }
  const int n = std::min(count, static_cast<int>(e.size()));
  for (int i = 0; i < n; ++i) {
    objects[i] = e[static_cast<size_t>(i)].GetObject();
    if (objects[i]) objects[i]->AddRef();
  }
  // A negative capacity makes n negative: the loop copies nothing and the count is reported as 0.
  count = n < 0 ? 0 : n;
  return S_OK;
}

// Answers 0 both for an empty array and for a variant that is no array; test the kind to tell them
// apart.
int GetVariantArraySize(const KROVariant& array) {
  return array.GetKind() == KROVariant::Array ? static_cast<int>(array.GetElements().size()) : 0;
}

// Entries past the end of the array keep their former values, and the number copied is not
// reported; GetVariantArraySize gives it.
HRESULT ConvertToVariantArray(const KROVariant& array, KROVariant* values, int capacity) {
  if (array.GetKind() != KROVariant::Array || (capacity > 0 && !values)) return E_INVALIDARG;
  const std::vector<KROVariant>& e = array.GetElements();
  for (int i = 0; i < capacity && i < static_cast<int>(e.size()); ++i) values[i] = e[static_cast<size_t>(i)];
  return S_OK;
}

HRESULT BuildAnyFromVariant(const KROVariant& value, double& out) {
  switch (value.GetKind()) {
    case KROVariant::Double:
      out = value.GetDouble();
      return S_OK;
    case KROVariant::Integer:
      out = value.GetInteger();
      return S_OK;
    default:
      return E_INVALIDARG;
  }
}

// ------------------------------------------------------------------- journal

int KROIExecLogEnv::IsLogActive() { return Log().on && Log().forbidden == 0 ? 1 : 0; }
void KROIExecLogEnv::SetLogOn(int on) { Log().on = on; }
// Prohibitions nest: two calls need two LogAuthorized calls before recording resumes, whatever
// SetLogOn says meanwhile.
void KROIExecLogEnv::LogForbidden() { ++Log().forbidden; }
void KROIExecLogEnv::LogAuthorized() {
  // A surplus authorisation is ignored; a negative count would keep IsLogActive false, as it asks
  // for exactly 0.
  if (Log().forbidden > 0) --Log().forbidden;
}
void KROIExecLogEnv::Record(const std::string& line) {
  if (IsLogActive()) Log().journal.push_back(line);
}
const std::vector<std::string>& KROIExecLogEnv::GetJournal() { return Log().journal; }
void KROIExecLogEnv::ClearJournal() { Log().journal.clear(); }

// Only the outermost call is journalled: interface "Shape" and operation 3 give "Shape#3" at depth
// 0, and calls made from inside it find a depth of 1 or more. The depth is counted even with the
// log off, so switching it during a call keeps the pairs balanced.
void ExitBeforeCall(KROBaseUnknown*, const char* interfaceName, int operation) {
  if (Log().depth++ == 0) KROIExecLogEnv::Record(std::string(interfaceName ? interfaceName : "") + "#" + std::to_string(operation));
}

void ExitAfterCall(KROBaseUnknown*, const char*, int) {
  if (Log().depth > 0) --Log().depth;
}

// --------------------------------------------------------- automation bases

KRO_IMPLEMENT_CLASS_KIND(KROBaseObject, KROExtension, KROMetaKindExtension, "KRONull", "InfraAutomation")
KRO_IMPLEMENT_CLASS_KIND(KROBaseCollection, KROBaseObject, KROMetaKindExtension, "KRONull", "InfraAutomation")

KROBaseObject::KROBaseObject() = default;
KROBaseObject::~KROBaseObject() = default;
void KROBaseObject::SetApplication(KROBaseUnknown* application) { Application() = KROBaseUnknown_var(application); }

// Lends the pointer without a reference, whereas get_Application adds one that its caller must
// release.
KROBaseUnknown* KROBaseObject::GetApplication() { return Application().get(); }

HRESULT KROBaseObject::get_Application(KROBaseUnknown*& application) {
  application = Application().get();
  if (!application) return E_FAIL;
  application->AddRef();
  return S_OK;
}

HRESULT KROBaseObject::get_Parent(KROBaseUnknown*& parent) {
  parent = _parent.get();
  if (!parent) return E_FAIL;
  parent->AddRef();
  return S_OK;
}

HRESULT KROBaseObject::get_Name(KROUnicodeString& name) {
  name = _name;
  return S_OK;
}

HRESULT KROBaseObject::put_Name(const KROUnicodeString& name) {
  _name = name;
  return S_OK;
}

HRESULT KROBaseObject::GetItem(const KROUnicodeString&, KROBaseUnknown*& item) {
  item = nullptr;
  return E_FAIL;
}

KROBaseCollection::KROBaseCollection() = default;
KROBaseCollection::~KROBaseCollection() = default;

HRESULT KROBaseCollection::get_Count(int32_t& count) {
  count = 0;
  return S_OK;
}

// Succeeds with a null enumerator, so callers must test the pointer and not only the result.
HRESULT KROBaseCollection::get__NewEnum(KROBaseUnknown*& enumerator) {
  enumerator = nullptr;
  return S_OK;
}
