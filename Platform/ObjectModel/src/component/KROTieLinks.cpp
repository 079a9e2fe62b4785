/*
 * Keeps one process-wide map from an object and a tie class to the tie that joins them. A tie
 * entered with LinkTie can be found again through FindLinkedTie until UnlinkTie takes it out, and
 * all three work under the same mutex. The map holds plain pointers without a reference of its
 * own, so a tie must be unlinked before it is destroyed.
 */
#include <map>
#include <mutex>
#include <utility>

#include "KROTie.h"

namespace kro_platform {
namespace {
struct Links {
  std::mutex lock;
  std::map<std::pair<KROBaseUnknown*, const void*>, KROBaseUnknown*> ties;
};
// Allocated once and not deleted, so the map is still usable while other statics are being
// destroyed.
Links& All() {
  static Links* l = new Links;
  return *l;
}
}  // namespace

KROBaseUnknown* FindLinkedTie(KROBaseUnknown* object, const void* tieClass) {
  Links& l = All();
  std::lock_guard<std::mutex> g(l.lock);
  auto it = l.ties.find({object, tieClass});
  if (it == l.ties.end()) return nullptr;
  // The caller receives its own reference and has to release it.
  it->second->AddRef();
  return it->second;
}

void LinkTie(KROBaseUnknown* object, const void* tieClass, KROBaseUnknown* tie) {
  Links& l = All();
  std::lock_guard<std::mutex> g(l.lock);
  l.ties[{object, tieClass}] = tie;
}

void UnlinkTie(KROBaseUnknown* object, const void* tieClass, KROBaseUnknown* tie) {
  Links& l = All();
  std::lock_guard<std::mutex> g(l.lock);
  auto it = l.ties.find({object, tieClass});
  // The tie is compared too: if LinkTie has since put another tie under the same key, that newer
  // entry stays.
  if (it != l.ties.end() && it->second == tie) l.ties.erase(it);
}
}  // namespace kro_platform

KROFillLateTypeDictionary::KROFillLateTypeDictionary(const char* classOrLateType, const KROMetaClass* interfaceMeta,
                                                     KROAdapterCreateFct create) {
  // A null interfaceMeta enters nothing in the dictionary.
  if (interfaceMeta) KROFillDictionary(classOrLateType, interfaceMeta->ClassName(), create);
}
