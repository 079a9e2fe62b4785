// The log book: recording state, replay stream, replay identifiers, and the
// replay text of platform values.
#include "KROPLXLogBook.h"

#include <unistd.h>

#include <map>
#include <string>
#include <unordered_map>

#include "KROEnvironment.h"
#include "KROGeoFactory.h"
#include "KROGeometry.h"
#include "KROHistoryRefs.h"
#include "KROMathBox.h"
#include "KROMathDirection.h"
#include "KROPLXOutput.h"

using kro_history::HeldObject;
using kro_kernel::FactoryImpl;

// Read once, during static initialization; a later change of the environment variable has no
// effect on it.
int KROPLXLogBook::JournalKey = KROGetEnvInt("KROPLT_JOURNAL_KEY", 0);
KROPLXJournalList* KROPLXLogBook::journal = nullptr;
const char* KROPLXLogBook::ReplayString = "Replay";

namespace {

// The replay stream: in memory, optionally copied to a file.
class LogStream : public KROPLXOutput {
 public:
  ~LogStream() override { StopMirror(); }
  // Takes over the descriptor and closes the one in use before; the caller must not close it.
  void StartMirror(int fd) {
    StopMirror();
    _fd = fd;
  }
  void StopMirror() {
    if (_fd >= 0) ::close(_fd);
    _fd = -1;
  }

 protected:
  void DoWrite(const char* data, size_t size) override {
    // The memory copy is written first and does not depend on the file.
    KROPLXOutput::DoWrite(data, size);
    size_t done = 0;
    while (_fd >= 0 && done < size) {
      ssize_t n = ::write(_fd, data + done, size - done);
      // write may take only part of the data: with 60 of 100 bytes done, the loop goes round for
      // the other 40. An error ends mirroring, while recording in memory goes on.
      if (n <= 0) {
        StopMirror();
        break;
      }
      done += static_cast<size_t>(n);
    }
  }

 private:
  int _fd = -1;
};

// Either held or other is set, depending on the object. There is no destructor to release them, so
// Let must run before an entry is erased.
struct Known {
  std::string name;
  HeldObject held;                      // for factory objects
  // For other components (one reference; a factory of ours kept this way
  // stays a valid, closed object after its owner closes it).
  KROBaseUnknown* other = nullptr;
};

struct LogBookState {
  int recording = 0;
  int depth = 0;
  long counter = 0;
  LogStream* stream = new LogStream;
  // Objects with a stored name.
  std::unordered_map<const void*, Known> known;
  // Numbers of factories (for persistent identifiers) and of other components.
  std::map<FactoryImpl*, int> factories;  // one reference each
  std::unordered_map<const void*, std::pair<KROBaseUnknown*, int>> others;
  int nextOther = 1;

  static LogBookState& Get() {
    // Never deleted, so the log book can still be used by destructors that run at exit.
    static LogBookState* s = new LogBookState;  // lives for the process
    return *s;
  }

  static void Let(Known& k) {
    if (k.held.object) kro_history::Drop(k.held);
    if (k.other) k.other->Release();
    k.other = nullptr;
  }

  // Objects of closed factories are gone: forget them.
  void Purge() {
    // The cheap look at the factories comes first, so the names are scanned only when one has
    // closed. Closed factories keep their entry in factories, and so their number.
    bool anyClosed = false;
    for (auto& f : factories)
      if (f.first->Closing()) anyClosed = true;
    if (!anyClosed) return;
    for (auto it = known.begin(); it != known.end();) {
      FactoryImpl* f = it->second.held.factory;
      if (f && f->Closing()) {
        Let(it->second);
        // erase returns the next entry, so the iterator is advanced only in the other branch.
        it = known.erase(it);
      } else {
        ++it;
      }
    }
  }

  int FactoryNumber(FactoryImpl* f) {
    auto it = factories.find(f);
    if (it != factories.end()) return it->second;
    f->AddRef();
    // Size plus one is free because entries leave only all together in Clear. The reference taken
    // above keeps the address from passing to another factory and inheriting this number.
    int n = static_cast<int>(factories.size()) + 1;
    factories[f] = n;
    return n;
  }

  void Clear() {
    // The names go first, so that the factories are still referenced while their held objects are
    // dropped.
    for (auto& kv : known) Let(kv.second);
    known.clear();
    for (auto& kv : others) kv.second.first->Release();
    others.clear();
    nextOther = 1;
    for (auto& f : factories) f.first->Release();
    factories.clear();
  }
};

// The interface a component answers for: the nearest interface metaobject
// of its class chain.
std::string InterfaceName(const KROBaseUnknown* object) {
  // Climbs from the object's own class to its bases; if no interface is found, the name from IsA
  // is used.
  for (const KROMetaClass* m = object->GetMetaObject(); m; m = m->GetBase())
    if (m->GetKind() == KROMetaKindInterface) return m->ClassName();
  return object->IsA();
}

std::string Stripped(const std::string& name) {
  // "KROGeometry" becomes "Geometry", while a bare "KRO" stays as it is so that the result is not
  // empty.
  return name.compare(0, 3, "KRO") == 0 && name.size() > 3 ? name.substr(3) : name;
}

const KROGeometry* AsGeometry(const KROBaseUnknown* object) {
  if (!object || !object->IsAKindOf(KROGeometry::MetaObject())) return nullptr;
  return static_cast<const KROGeometry*>(object);
}

KROGeoFactory* AsFactory(const KROBaseUnknown* object) {
  if (!object || !object->IsAKindOf(KROGeoFactory::MetaObject())) return nullptr;
  return const_cast<KROGeoFactory*>(static_cast<const KROGeoFactory*>(object));
}

std::string Num(double d) {
  // Formatted by the same output class as the replay stream, so numbers in the text look like
  // those written to it directly.
  KROPLXOutput s;
  s << d;
  return s.GetText();
}

void Write(const std::string& text) { KROPLXLogBook::GetStream() << text; }

}  // namespace

void KROPLXLogBook::SetRecording(int on) { LogBookState::Get().recording = on ? 1 : 0; }
int KROPLXLogBook::IsRecording() { return LogBookState::Get().recording; }
int KROPLXLogBook::GetStatus() { return LogBookState::Get().depth; }

int KROPLXLogBook::BeginItem() {
  LogBookState& s = LogBookState::Get();
  // With recording off, nothing is counted and 0 is returned. CloseItem lowers the depth
  // regardless, so it should follow only a nonzero result, or it would close an outer item.
  if (!s.recording) return 0;
  return ++s.depth;
}

void KROPLXLogBook::CloseItem(const void*) {
  LogBookState& s = LogBookState::Get();
  if (s.depth > 0) --s.depth;
  // Flushed only when the outermost item closes, not after each nested one.
  if (s.depth == 0) s.stream->Flush();
}

KROPLXOutput& KROPLXLogBook::GetStream() { return *LogBookState::Get().stream; }

int KROPLXLogBook::MirrorToFile(const char* name) {
  LogBookState& s = LogBookState::Get();
  if (!name) {
    s.stream->StopMirror();
    return 0;
  }
  int fd = KROCreateDebugFile(name);
  // When the file cannot be created, a mirror already running stays in place. A null name stops it
  // and also returns 0.
  if (fd < 0) return 0;
  s.stream->StartMirror(fd);
  return 1;
}

KROString KROPLXLogBook::GetPersistentId(const KROBaseUnknown* object) {
  if (!object) return KROString("NULL");
  LogBookState& s = LogBookState::Get();
  // Must come before the lookup: the table is keyed by address, and names of objects from closed
  // factories have to be gone first.
  s.Purge();
  auto it = s.known.find(object);
  if (it != s.known.end()) return KROString(it->second.name);
  std::string name = Stripped(InterfaceName(object));
  if (const KROGeometry* g = AsGeometry(object)) {
    name += std::to_string(g->GetPersistentTag());
    if (FactoryImpl* f = kro_history::FactoryOf(g)) {
      int n = s.FactoryNumber(f);
      // The first numbered factory adds no suffix: tag 12 of interface KROGeometry gives
      // "Geometry12" there and "Geometry12f2" in the second.
      if (n > 1) name += "f" + std::to_string(n);
    }
    return KROString(name);
  }
  auto o = s.others.find(object);
  if (o == s.others.end()) {
    KROBaseUnknown* u = const_cast<KROBaseUnknown*>(object);
    // The reference keeps the component alive, so its address cannot come back as another object
    // with the same number. It is held until Clear.
    u->AddRef();
    o = s.others.emplace(object, std::make_pair(u, s.nextOther++)).first;
  }
  return KROString(name + "o" + std::to_string(o->second.second));
}

int KROPLXLogBook::IsLogged(const KROBaseUnknown* object) {
  if (!object) return 0;
  LogBookState& s = LogBookState::Get();
  s.Purge();
  return s.known.count(object) ? 1 : 0;
}

void KROPLXLogBook::StoreRef(const KROBaseUnknown* object, const char* name) {
  if (!object) return;
  // A null or empty name falls back on the persistent identifier.
  std::string text = (name && *name) ? std::string(name) : std::string(GetPersistentId(object).str());
  LogBookState& s = LogBookState::Get();
  auto it = s.known.find(object);
  if (it != s.known.end()) {
    // Storing again only renames; the reference taken the first time is kept and no second one is
    // added.
    it->second.name = text;
    return;
  }
  Known k;
  k.name = text;
  if (const KROGeometry* g = AsGeometry(object)) {
    k.held = kro_history::Hold(g);
    // Purge looks for closed factories only among the numbered ones, so the factory must be
    // entered here for this name ever to be dropped.
    if (k.held.factory) s.FactoryNumber(k.held.factory);
  } else {
    k.other = const_cast<KROBaseUnknown*>(object);
    k.other->AddRef();
  }
  s.known.emplace(object, k);
}

KROString KROPLXLogBook::GetTemporaryId(const char* prefix) {
  LogBookState& s = LogBookState::Get();
  std::string name = prefix ? prefix : "";
  // One counter serves all prefixes, so names stay distinct: "KROMathBox_1" is followed by
  // "KROMathDirection_2". A null prefix gives "_1".
  name += "_" + std::to_string(++s.counter);
  return KROString(name);
}

void KROPLXLogBook::Reset() {
  LogBookState& s = LogBookState::Get();
  // Returns to the starting state, so temporary names begin at _1 again and names from before no
  // longer count as logged.
  s.recording = 0;
  s.depth = 0;
  s.counter = 0;
  s.stream->StopMirror();
  s.stream->Clear();
  s.Clear();
}

// ------------------------------------------------------------------ replay text

KROString KROPLXInitItem(const KROBaseUnknown* object, const KROBaseUnknown* owner) {
  if (!object) return KROString("NULL");
  // A logged object writes nothing and returns its stored name. Any other gets one declaration and
  // is then stored, so later uses share the variable.
  if (KROPLXLogBook::IsLogged(object)) return KROPLXLogBook::GetPersistentId(object);
  const std::string cls = InterfaceName(object);
  if (KROGeoFactory* f = AsFactory(object)) {
    // The replay creates a new factory with the resolution of this one, passed as the creation
    // argument.
    KROString name = KROPLXLogBook::GetTemporaryId(cls.c_str());
    Write("      " + cls + " * " + name.str() + " = PLXCreateRootContainer(NULL, \"KROGeoFactory\", " +
          Num(f->GetResolution(0)) + ");\n");
    KROPLXLogBook::StoreRef(object, name.c_str());
    return name;
  }
  const KROGeometry* g = AsGeometry(object);
  if (!g) {
    KROString name = KROPLXLogBook::GetTemporaryId(cls.c_str());
    // A component that is neither a factory nor a geometry cannot be fetched by tag, so the replay
    // declares it as a null pointer.
    Write("      " + cls + " * " + name.str() + " = NULL;\n");
    KROPLXLogBook::StoreRef(object, name.c_str());
    return name;
  }
  // The way to the object: through its owner when that is a factory object,
  // else through its factory.
  std::string access;
  if (AsGeometry(owner)) {
    // The nested call may write lines of its own, which must precede the line that uses them. An
    // owner named KROGeometry_1 gives the access text "KROGeometry_1->GetFactory()".
    access = KROPLXInitItem(owner, nullptr).str() + "->GetFactory()";
  } else {
    KROGeoFactory* f = g->GetFactory();
    access = f ? KROPLXInitItem(f, nullptr).str() : std::string("NULL");
  }
  // Drawn after the access text, so the numbers rise in the order in which the variables are
  // declared.
  KROString name = KROPLXLogBook::GetTemporaryId(cls.c_str());
  Write("      " + cls + " * " + name.str() + " = (" + cls + " *) " + access + "->GetObjectByTag(" +
        std::to_string(g->GetPersistentTag()) + ");\n");
  KROPLXLogBook::StoreRef(object, name.c_str());
  return name;
}

KROString KROPLXInitItem(const KROMathDirection& d) {
  // A direction is a plain value and is not stored: each call writes a new variable, even for
  // equal coordinates.
  KROString name = KROPLXLogBook::GetTemporaryId("KROMathDirection");
  Write("      KROMathDirection " + name.str() + "(" + Num(d.GetX()) + "," + Num(d.GetY()) + "," + Num(d.GetZ()) +
        ");\n");
  return name;
}

KROString KROPLXInitItem(const KROMathBox& box) {
  KROString name = KROPLXLogBook::GetTemporaryId("KROMathBox");
  // An empty box is declared without arguments, and its extremities are not asked for.
  if (box.IsEmpty()) {
    Write("      KROMathBox " + name.str() + ";\n");
    return name;
  }
  double x0, x1, y0, y1, z0, z1;
  box.GetExtremities(x0, x1, y0, y1, z0, z1);
  Write("      KROMathBox " + name.str() + "(" + Num(x0) + "," + Num(x1) + "," + Num(y0) + "," + Num(y1) + "," +
        Num(z0) + "," + Num(z1) + ");\n");
  return name;
}

KROString kro_platform::InitItemArray(const KROBaseUnknown* const* objects, int count, const KROBaseUnknown* owner) {
  if (!objects || count < 1) return KROString("NULL");
  std::string cls;
  std::string list;
  for (int i = 0; i < count; ++i) {
    // The first object that is not null sets the element type for the whole array.
    if (cls.empty() && objects[i]) cls = InterfaceName(objects[i]);
    if (i) list += ",";
    // Each element writes its declaration now, ahead of the array line that names it; null entries
    // appear as NULL.
    list += KROPLXInitItem(objects[i], owner).str();
  }
  // Reached only when every entry is null.
  if (cls.empty()) cls = "KROGeometry";
  KROString name = KROPLXLogBook::GetTemporaryId(cls.c_str());
  Write("      " + cls + " * " + name.str() + "[" + std::to_string(count) + "] = {" + list + "};\n");
  return name;
}

KROString KROPLXDeclarItem(const char* type) {
  std::string cls = (type && *type) ? type : "KROBaseUnknown";
  // Only declares the variable. No object is tied to the name until the caller passes both to
  // KROPLXStoreItem.
  KROString name = KROPLXLogBook::GetTemporaryId(cls.c_str());
  Write("      " + cls + " * " + name.str() + ";\n");
  return name;
}

void KROPLXStoreItem(const KROBaseUnknown* object, const KROString& name) {
  // From here on, later replay text refers to the object by this name; a null object is ignored.
  KROPLXLogBook::StoreRef(object, name.c_str());
}
