// Interface aliases, generic factories, initialisation and life cycle, and
// the dictionary of command creation functions.
#include <map>
#include <mutex>
#include <string>

#include "KROCommandDictionary.h"
#include "KROEntryPoint.h"
#include "KROIGenericFactory.h"
#include "KROInit.h"
#include "KROMetaAlias.h"

KRO_IMPLEMENT_INTERFACE(KROIGenericFactory, KROBaseUnknown, "ObjectModel")
KRO_IMPLEMENT_INTERFACE(KROInit, KROBaseUnknown, "ObjectModel")
KRO_IMPLEMENT_INTERFACE(LifeCycleObject, KROBaseUnknown, "ObjectModel")

namespace {
// One map for each direction, both changed under the same lock so that a reader never sees only
// half of a registration.
struct Aliases {
  std::mutex lock;
  std::map<const KROMetaClass*, std::string> byMeta;
  std::map<std::string, const KROMetaClass*> byAlias;
};
Aliases& AllAliases() {
  static Aliases* a = new Aliases;
  return *a;
}
struct Commands {
  std::mutex lock;
  std::map<std::string, KROCommandCreateFct> byClass;
};
// Built on first use, so static objects of other files can register at load time in any order, and
// never freed, so lookups still work during exit.
Commands& AllCommands() {
  static Commands* c = new Commands;
  return *c;
}
}  // namespace

// A class given alias A and then B is found under both names, while KROGetMetaAlias answers B.
void KROSetMetaAlias(const KROMetaClass* meta, const char* alias) {
  if (!meta || !alias || !*alias) return;
  Aliases& a = AllAliases();
  std::lock_guard<std::mutex> g(a.lock);
  a.byMeta[meta] = alias;
  a.byAlias[alias] = meta;
}

// The pointer leads into the map's own string: it outlasts the lock and registrations of other
// classes, but not a new alias for the same class.
const char* KROGetMetaAlias(const KROMetaClass* meta) {
  Aliases& a = AllAliases();
  std::lock_guard<std::mutex> g(a.lock);
  auto it = a.byMeta.find(meta);
  return it == a.byMeta.end() ? nullptr : it->second.c_str();
}

const KROMetaClass* KROFindMetaByAlias(const char* alias) {
  if (!alias) return nullptr;
  Aliases& a = AllAliases();
  std::lock_guard<std::mutex> g(a.lock);
  auto it = a.byAlias.find(alias);
  return it == a.byAlias.end() ? nullptr : it->second;
}

// Constructing the object is the registration; it keeps nothing itself. The last one for a class
// name wins.
KROFillCommandDictionary::KROFillCommandDictionary(const char* className, KROCommandCreateFct create) {
  if (!className || !create) return;
  Commands& c = AllCommands();
  std::lock_guard<std::mutex> g(c.lock);
  c.byClass[className] = create;
}

KROCommandCreateFct KROFindCommandCreator(const char* className) {
  if (!className) return nullptr;
  Commands& c = AllCommands();
  std::lock_guard<std::mutex> g(c.lock);
  auto it = c.byClass.find(className);
  return it == c.byClass.end() ? nullptr : it->second;
}

// For class "Zoom" the library is asked for the symbol "fctCreateZoom". Without a library name, or
// when the symbol is not found, the dictionary answers, possibly with null.
KROCommandCreateFct KROLocateCommandCreator(const char* library, const char* className) {
  if (!className || !*className) return nullptr;
  if (library && *library) {
    const std::string symbol = std::string("fctCreate") + className;
    KROFunctionAddress f = KROGetFunctionAddress(library, symbol.c_str(), nullptr, 1, 1);
    if (f.address) return reinterpret_cast<KROCommandCreateFct>(f.address);
  }
  return KROFindCommandCreator(className);
}

// A null metaobject, like any kind other than interface or extension, is reported as an
// implementation.
ENUMTypeOfClass KROGetTypeOfClass(const KROMetaClass* meta) {
  if (meta && meta->GetKind() == KROMetaKindInterface) return TypeOfClassInterface;
  if (meta && meta->GetKind() == KROMetaKindExtension) return TypeOfClassExtension;
  return TypeOfClassImplementation;
}
