// Shape managers created by kind from a fixed list, and the "vzm" one.
#include "KROShapeManager.h"

#include <cstring>
#include <memory>

#include "KRODictionary.h"
#include "KROError.h"
#include "KROLateTypes.h"
#include "KROVzmFile.h"

KRO_IMPLEMENT_INTERFACE(KROIShapeManager, KROBaseUnknown, "ObjectModel")

namespace {

struct AllowedKind {
  const char* kind;
  const char* lateType;
};
// The late type comes from this table, never from the caller's text.
const AllowedKind kKinds[] = {{"vzm", "ShapeMng_vzm"}, {"KROProduct", "ShapeMng_KROProduct"}};

// The match is exact and case-sensitive: "vzm" is found, "VZM" is not. Null answers null, so
// callers need no check of their own.
const AllowedKind* Find(const char* kind) {
  if (!kind) return nullptr;
  for (const AllowedKind& k : kKinds)
    if (std::strcmp(k.kind, kind) == 0) return &k;
  return nullptr;
}

// The "vzm" manager: the document's bag, read and written again.
class KROVzmShapeManager : public KROIShapeManager {
  KRO_DECLARE_CLASS(KROVzmShapeManager)
 public:
  // Both names are checked before anything is read, so a bad argument touches no file.
  HRESULT WriteTessellation(const char* document, const char* file) override {
    if (!document || !*document || !file || !*file) return E_INVALIDARG;
    try {
      // The bag is owned here and freed on every way out, also when the writing throws.
      const std::unique_ptr<KRO3DBagRep> bag = KROReadVzmFile(document);
      if (!bag) return E_FAIL;
      KROWriteVzmFile(*bag, file);
    } catch (const KROErrorThrow&) {
      return E_FAIL;  // the scene library's error stays here
    }
    return S_OK;
  }
};

class KROVzmShapeManagerCreator : public KROICreateInstance {
  KRO_DECLARE_CLASS(KROVzmShapeManagerCreator)
 public:
  // Stores the manager as a KROBaseUnknown pointer, because a void pointer must be cast back to
  // the type it was made from. KROCreateShapeManager makes the matching cast.
  HRESULT CreateInstance(void** instance) override {
    if (!instance) return E_INVALIDARG;
    *instance = static_cast<KROBaseUnknown*>(new KROVzmShapeManager);
    return S_OK;
  }
};

}  // namespace

KRO_IMPLEMENT_CLASS(KROVzmShapeManager, KROIShapeManager, "ObjectModel")
KRO_IMPLEMENT_CLASS(KROVzmShapeManagerCreator, KROICreateInstance, "ObjectModel")

namespace {
KROBaseUnknown* CreateVzmShapeManagerCreator(KROBaseUnknown*) { return new KROVzmShapeManagerCreator; }
// Registered under the same text as the late type in kKinds; if the two differ, "vzm" no longer
// leads to this creator.
const KROFillDictionary kro_vzm_shape_manager("ShapeMng_vzm", "KROICreateInstance", CreateVzmShapeManagerCreator);
}  // namespace

bool KROIsShapeManagerKind(const char* kind) { return Find(kind) != nullptr; }

// A kind outside the table returns null before any class is looked up. A failed creation, or one
// that leaves no object, also gives null.
KROIShapeManager* KROCreateShapeManager(const char* kind) {
  const AllowedKind* allowed = Find(kind);
  if (!allowed) return nullptr;
  void* out = nullptr;
  if (KROCreateClassInstance(allowed->lateType, nullptr, 0, KROIShapeManager::ClassId(), &out) < 0 || !out)
    return nullptr;
  return static_cast<KROIShapeManager*>(static_cast<KROBaseUnknown*>(out));
}
