// The session of documents opened from files, and the document kinds that
// other libraries register.
#include "KRODocumentServices.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "KRODocumentKinds.h"
#include "KROFileServices.h"
#include "KROVzmDocument.h"

namespace {

// How documents of one kind are made and loaded. A kind without a load function can still be
// created empty, but Open fails for its files.
struct Kind {
  KRODocumentMaker make = nullptr;
  KRODocumentLoader load = nullptr;
};

// One open document. The session owns one reference to it, and Remove refuses to drop it while
// locks is above zero.
struct Entry {
  KRODocument* document = nullptr;
  int locks = 0;
};

// The mutex guards both the kinds and the session. It isn't recursive, so a function that holds it
// must not call another one that takes it, such as FindKind or GetDocumentInSession.
struct Registry {
  std::mutex mutex;
  std::map<std::string, Kind> kinds;
  std::vector<Entry> session;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

KRODocument* MakeVzm() { return new KROVzmDocument; }
HRESULT LoadVzm(KRODocument* d, const char* path) { return static_cast<KROVzmDocument*>(d)->Load(path); }

// Copies the kind out under the lock, so the caller runs make and load without holding the mutex.
// The built-in "vzm" is answered first and needs no registration.
bool FindKind(const std::string& name, Kind& kind) {
  if (name == "vzm") {
    kind = {MakeVzm, LoadVzm};
    return true;
  }
  Registry& r = TheRegistry();
  const std::lock_guard<std::mutex> hold(r.mutex);
  const auto it = r.kinds.find(name);
  if (it == r.kinds.end()) return false;
  kind = it->second;
  return true;
}

// Whether two paths name the same existing file, else the same text.
bool SameFile(const std::string& a, const std::string& b) {
  KROFileInfo ia{}, ib{};
  // Device and inode decide when both files exist, so a link or a relative path still matches. If
  // either can't be read, "./a.vzm" and "a.vzm" count as different.
  if (KROGetFileInfo(a.c_str(), &ia) == 0 && KROGetFileInfo(b.c_str(), &ib) == 0)
    return ia.Device == ib.Device && ia.Inode == ib.Inode;
  return a == b;
}

std::string Suffix(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  // A dot in a folder name is no suffix: "/a.b/part" gives an empty string, while "/a.b/part.vzm"
  // gives "vzm".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  return path.substr(dot + 1);
}

std::string FileName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool Readable(const std::string& path) {
  KROFileInfo info{};
  // The directory test is needed because a folder can pass the access check as well.
  return KROFileAccess(path.c_str(), 4) == 0 && KROGetFileInfo(path.c_str(), &info) == 0 && !info.IsDirectory;
}

}  // namespace

KRODocument* KROCreateRegisteredDocument(const char* kind) {
  Kind k;
  // The null test comes first because FindKind turns the name into a std::string.
  if (!kind || !FindKind(kind, k) || !k.make) return nullptr;
  return k.make();
}

void KRORegisterDocumentKind(const char* kind, KRODocumentMaker make, KRODocumentLoader load) {
  if (!kind || !make) return;
  // These names can't be taken through this function: "vzm" is built in, and "KROProduct" is set
  // through KRORegisterProductDocumentKind.
  for (const char* own : {"KROPart", "KROProduct", "vzm"})
    if (std::strcmp(kind, own) == 0) return;
  Registry& r = TheRegistry();
  const std::lock_guard<std::mutex> hold(r.mutex);
  // Registering a name again replaces its earlier functions.
  r.kinds[kind] = Kind{make, load};
}

void KRORegisterProductDocumentKind(KRODocumentMaker make, KRODocumentLoader load) {
  if (!make) return;
  Registry& r = TheRegistry();
  const std::lock_guard<std::mutex> hold(r.mutex);
  r.kinds["KROProduct"] = Kind{make, load};
}

// Returns a borrowed pointer: no reference is added, unlike in Open. Each session document's
// storage name is compared with the path as a file, not just as text.
KRODocument* KRODocumentServices::GetDocumentInSession(const char* path) {
  if (!path || !*path) return nullptr;
  Registry& r = TheRegistry();
  const std::lock_guard<std::mutex> hold(r.mutex);
  for (const Entry& e : r.session)
    if (SameFile(e.document->StorageName().ConvertToUTF8(), path)) return e.document;
  return nullptr;
}

// On success the caller owns one reference, whether the document was already in the session or has
// just been loaded. On failure document is null.
HRESULT KRODocumentServices::Open(const char* path, KRODocument*& document) {
  document = nullptr;
  if (!path || !*path) return E_INVALIDARG;
  if (KRODocument* found = GetDocumentInSession(path)) {
    found->AddRef();
    document = found;
    return S_OK;
  }
  Kind kind;
  // The file's suffix is the kind's name, compared with its case: "a.vzm" selects the kind "vzm",
  // "a.VZM" does not.
  if (!FindKind(Suffix(path), kind) || !kind.load) return E_FAIL;
  KRODocument* d = kind.make();
  if (!d) return E_FAIL;
  // Anything but S_OK counts as failure, S_FALSE included. The new document isn't in the session
  // yet, so releasing the creation's reference is all the cleanup needed.
  if (kind.load(d, path) != S_OK) {
    d->Release();
    return E_FAIL;
  }
  // GetDocumentInSession compares this name, so it must be set before the document enters the
  // session.
  d->SetStorageName(KROUnicodeString(path));
  Registry& r = TheRegistry();
  {
    const std::lock_guard<std::mutex> hold(r.mutex);
    r.session.push_back(Entry{d, 0});  // the creation's reference is the session's
  }
  d->AddRef();
  document = d;
  return S_OK;
}

// Returns S_OK when the document left the session, S_FALSE when locks keep it there, and E_FAIL
// when it isn't in the session.
HRESULT KRODocumentServices::Remove(KRODocument* document) {
  KRODocument* drop = nullptr;
  {
    Registry& r = TheRegistry();
    const std::lock_guard<std::mutex> hold(r.mutex);
    for (auto it = r.session.begin(); it != r.session.end(); ++it) {
      if (it->document != document) continue;
      if (it->locks > 0) return S_FALSE;
      drop = it->document;
      r.session.erase(it);
      break;
    }
  }
  if (!drop) return E_FAIL;
  // Released after the mutex is let go: this may be the last reference, and a destructor that came
  // back to the registry would block on it.
  drop->Release();
  return S_OK;
}

// Tries the name as a path first, then the file names of the session's documents, then the folders
// in KROPLT_DOCUMENT_PATH. The first readable file wins, and path is left alone on failure.
HRESULT KRODocumentServices::FindDocumentPath(const char* name, std::string& path) {
  if (!name || !*name) return E_FAIL;
  const std::string wanted(name);
  if (Readable(wanted)) {
    path = wanted;
    return S_OK;
  }
  {
    Registry& r = TheRegistry();
    const std::lock_guard<std::mutex> hold(r.mutex);
    for (const Entry& e : r.session) {
      const std::string file = e.document->StorageName().ConvertToUTF8();
      if (FileName(file) == wanted && Readable(file)) {
        path = file;
        return S_OK;
      }
    }
  }
  if (wanted.find('/') != std::string::npos) return E_FAIL;  // folders apply to bare names only
  const char* folders = std::getenv("KROPLT_DOCUMENT_PATH");
  if (!folders) return E_FAIL;
  const std::string list(folders);
  size_t from = 0;
  // With "/a:/b/" and the name "x.vzm" this tries "/a/x.vzm" and then "/b/x.vzm". After the last
  // folder, from is one past the list's size and the loop ends. Empty entries are skipped.
  while (from <= list.size()) {
    size_t to = list.find(':', from);
    if (to == std::string::npos) to = list.size();
    const std::string folder = list.substr(from, to - from);
    if (!folder.empty()) {
      const std::string candidate = folder + (folder.back() == '/' ? "" : "/") + wanted;
      if (Readable(candidate)) {
        path = candidate;
        return S_OK;
      }
    }
    from = to + 1;
  }
  return E_FAIL;
}

int KRODocumentServices::GetSessionCount() {
  Registry& r = TheRegistry();
  const std::lock_guard<std::mutex> hold(r.mutex);
  return static_cast<int>(r.session.size());
}

// Locks are counted, so each one needs its own KROUnlockDocument. A document outside the session
// is ignored.
void KROLockDocument(KRODocument* document) {
  Registry& r = TheRegistry();
  const std::lock_guard<std::mutex> hold(r.mutex);
  for (Entry& e : r.session)
    if (e.document == document) ++e.locks;
}

void KROUnlockDocument(KRODocument* document) {
  Registry& r = TheRegistry();
  const std::lock_guard<std::mutex> hold(r.mutex);
  // The count stops at zero, so a surplus unlock can't cancel a later lock.
  for (Entry& e : r.session)
    if (e.document == document && e.locks > 0) --e.locks;
}

// Finds documents that are already open. A file that exists on disk but isn't in the session gives
// null, and the pointer returned carries no added reference.
KRODocument* PrdFindDocument(const char* name, int, int) {
  std::string path;
  if (KRODocumentServices::FindDocumentPath(name, path) < 0) return nullptr;
  return KRODocumentServices::GetDocumentInSession(path.c_str());
}
