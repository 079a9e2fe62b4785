#ifndef KROQTOResultSupport_h
#define KROQTOResultSupport_h
// What the optimizer's result collections share: result file names, the
// result document, the answered item and the collections' adapter.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KRO3DBagRep.h"
#include "KROError.h"
#include "KROIComputationProgressFeedBack.h"
#include "KROPrdInterfaces.h"
#include "KROQTOAutomationTie.h"
#include "KROQTOUtilities.h"
#include "KROSurfacicRep.h"
#include "KROVzmDocument.h"

namespace kro_qto_results {

// A progress feedback switched on for a scope (none: nothing).
class ProgressScope {
 public:
  explicit ProgressScope(KROIComputationProgressFeedBack* progress) : _progress(progress) {
    if (_progress) _progress->SetProgressFeedBack(1);
  }
  ~ProgressScope() {
    if (_progress) _progress->SetProgressFeedBack(0);
  }
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;
  KROIComputationProgressFeedBack* get() const { return _progress; }

 private:
  KROIComputationProgressFeedBack* _progress;
};

// Longest file name made from a product's name.
const size_t kMaxNameLength = 200;

inline std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return std::string();
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// A name reduced to letters, digits, '-', '_' and '.', never starting with
// '.', bounded.
inline std::string SafeFileName(const std::string& name) {
  std::string out;
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    out += std::isalnum(u) || c == '-' || c == '_' || (c == '.' && !out.empty()) ? c : '_';
    if (out.size() >= kMaxNameLength) break;
  }
  return out.empty() ? std::string("result") : out;
}

inline std::string InFolder(const std::string& file) {
  const char* folder = std::getenv("QBL_ZRT_TMP");
  std::string path = folder && *folder ? folder : ".";
  if (path.back() != '/') path += '/';
  return path + file;
}

inline int TriangleCount(const KRO3DBagRep& bag) {
  int n = 0;
  bag.ForEachMesh([&](const KROSurfacicRep& mesh, const KROMathTransformation&) {
    n += static_cast<int>(mesh.GetTriangles().size() / 3);
  });
  return n;
}

// A new vzm document at the path holding the bag (one reference for the
// caller), or null.
inline KROVzmDocument* NewVzmDocument(const std::string& path, std::unique_ptr<KRO3DBagRep> bag) {
  KRODocument* made = KRODocument::Create("vzm", KROUnicodeString(path.c_str()));
  if (!made) return nullptr;
  if (!made->IsAKindOf(KROVzmDocument::MetaObject())) {
    made->Release();
    return nullptr;
  }
  auto* document = static_cast<KROVzmDocument*>(made);
  if (bag)
    AddRepToDocument(std::move(bag), document);
  else
    document->SetBag(nullptr);
  return document;
}

// The name of a product's active shape, through KROIProductInSession
// (empty when it has none or does not answer).
inline std::string ActiveShapeName(KROBaseUnknown* product) {
  KROIProductInSession_var session(product);
  if (session.IsNull()) return std::string();
  KROUnicodeString name;
  int index = 0;
  session->GetActiveShapeName(name, index, 1);
  return name.ConvertToUTF8();
}

// The shape a product shows, through KROIProductInSession (borrowed), or null.
inline const KRO3DBagRep* CurrentShape(KROBaseUnknown* product) {
  KROIProductInSession_var session(product);
  return session.IsNull() ? nullptr : session->GetCurrentShape();
}

inline bool IsOverBudget(const KROErrorThrow& e) {
  const KROError* error = e.Get();
  return error && std::strcmp(error->GetMsgId(), "SiMapOverBudget") == 0;
}


// The numbers of an automation array, false when it holds anything else
// than finite numbers.
inline bool Numbers(const KROVariant& array, std::vector<float>& numbers) {
  numbers.clear();
  const int n = GetVariantArraySize(array);
  if (n <= 0) return true;
  std::vector<KROVariant> items(static_cast<size_t>(n));
  if (ConvertToVariantArray(array, items.data(), n) < 0) return false;
  for (const KROVariant& v : items) {
    double d = 0.0;
    if (BuildAnyFromVariant(v, d) < 0 || !std::isfinite(d)) return false;
    numbers.push_back(static_cast<float>(d));
  }
  return true;
}

// What a computation answers when it made its results for a product of a
// part document although a shape name was given (no shape can be added to
// such a product): the results are listed, the item is set, and the call
// answers E_INVALIDARG.
const HRESULT kMadeForAPart = S_FALSE;

// The item interface queried on the collection's object once the status
// is a success; null otherwise.
template <class Item>
HRESULT AnswerItem(KROBaseUnknown* self, HRESULT status, Item*& item) {
  item = nullptr;
  if (status < 0 || !self) return status;
  void* out = nullptr;
  const HRESULT query = self->QueryInterface(Item::ClassId(), &out);
  item = static_cast<Item*>(static_cast<KROBaseUnknown*>(out));
  return status == kMadeForAPart && query >= 0 ? E_INVALIDARG : query;
}

// Collections: get_Application 1, get_Parent 2, get_Name 3, put_Name 4,
// GetItem 5, get_Count 6, get__NewEnum 7, Add 8; items the first five.
const int kCollectionBase[5] = {1, 2, 3, 4, 5};

template <class Itf, class Ext>
class CollectionTie : public KROQTOAutomationTie<Itf, Ext> {
 public:
  HRESULT get_Count(int32_t& count) override {
    KROQTOCallScope call(this, this->_name, 6);
    return this->_ext->get_Count(count);
  }
  HRESULT get__NewEnum(KROBaseUnknown*& enumerator) override {
    KROQTOCallScope call(this, this->_name, 7);
    return this->_ext->get__NewEnum(enumerator);
  }

 protected:
  CollectionTie(KROBaseUnknown* o, const char* name) : KROQTOAutomationTie<Itf, Ext>(o, name, kCollectionBase) {}
};

}  // namespace kro_qto_results

// The adapter creation function CreateTIE<Itf><Impl> of the adapter class
// TIE<Itf><Impl>, registered for the workbench late type.
#define KRO_QTO_WORKBENCH_TIE(Itf, Impl)                                                  \
  KRO_OPTIMIZERSTUDIO_EXPORT KROBaseUnknown* CreateTIE##Itf##Impl(KROBaseUnknown* o) {    \
    return KROMakeTie<TIE##Itf##Impl>(o);                                                 \
  }                                                                                       \
  static KROFillLateTypeDictionary kro_tie_##Itf("NOVRAWorkbenchImpl", Itf::MetaObject(), \
                                                 &CreateTIE##Itf##Impl);

// An item's adapter (the base automation operations only) and its registration.
#define KRO_QTO_ITEM_TIE(Itf, Impl)                                                   \
  namespace {                                                                         \
  class TIE##Itf##Impl : public KROQTOAutomationTie<Itf, Impl> {                      \
   public:                                                                            \
    explicit TIE##Itf##Impl(KROBaseUnknown* o)                                        \
        : KROQTOAutomationTie(o, #Itf, kro_qto_results::kCollectionBase) {}           \
  };                                                                                  \
  }                                                                                   \
  KRO_QTO_WORKBENCH_TIE(Itf, Impl)
#endif
