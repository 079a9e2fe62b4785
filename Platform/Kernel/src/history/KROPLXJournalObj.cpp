// Names of result cells and the naming registry.
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <unordered_set>

#include "KROGeometry.h"
#include "KROHistoryRefs.h"
#include "KROKernelErrors.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalObj.h"
#include "KROPLXJournalOperator.h"

namespace {

// The copy comes from malloc and must be released with std::free. Null stays null, which GetText
// later turns into an empty string.
char* CopyText(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text) + 1;
  char* p = static_cast<char*>(std::malloc(n));
  if (!p) throw std::bad_alloc();
  std::memcpy(p, text, n);
  return p;
}

// Every live record, so that records held only by cells of a factory that
// was never closed stay reachable.
std::unordered_set<KROPLXJournalObj*>& Records() {
  // The set is never destroyed, so a record released during static destruction at exit can still
  // erase itself from it.
  static std::unordered_set<KROPLXJournalObj*>* r = new std::unordered_set<KROPLXJournalObj*>;
  return *r;
}

// A cell's name hangs on the cell under a reserved key and holds one
// reference on its record. It stays reachable through the cell's tombstone.
class NameData : public kro_history::SideData {
 public:
  explicit NameData(KROPLXJournalObj* record) : _record(record) { _record->AddRecordRef(); }
  ~NameData() override { _record->ReleaseRecordRef(); }
  bool KeepOnRemoval() const override { return true; }
  KROPLXJournalObj* Record() const { return _record; }

 private:
  KROPLXJournalObj* _record;
};

int32_t NameKey() {
  static const int32_t key = kro_history::NewSideDataKey();
  return key;
}
// Draws the key while this file's statics are initialized instead of at the first naming.
const int32_t g_nameKeyAtLoad __attribute__((unused)) = NameKey();

}  // namespace

// ------------------------------------------------------------------ names

KROPLXJournalObj::KROPLXJournalObj(int kind, KROPLXJournalOperator* namingOperator, KROGeometry* object)
    : _kind(kind), _operator(nullptr), _object(object), _text(nullptr) {
  // Goes through SetOperator so that the text is taken from the operator's name; without an
  // operator the text stays null.
  SetOperator(namingOperator);
}

KROPLXJournalObj::KROPLXJournalObj(const KROPLXJournalObj& other)
    : _kind(other._kind), _operator(other._operator), _object(other._object), _text(CopyText(other._text)) {
  // Takes a reference of its own on each origin. The record flag and the reference count are not
  // carried over from the other name.
  SetFromList(other._from);
}

KROPLXJournalObj& KROPLXJournalObj::operator=(const KROPLXJournalObj& other) {
  if (this == &other) return *this;
  // The record flag and count of the target stay untouched, since its holders do not change with
  // its content.
  _kind = other._kind;
  _operator = other._operator;
  _object = other._object;
  SetText(other._text);
  SetFromList(other._from);
  return *this;
}

KROPLXJournalObj::~KROPLXJournalObj() {
  // Dropping the origins can delete records whose last holder was this name, and so on down the
  // chain.
  ReleaseFrom();
  std::free(_text);
  if (_record) Records().erase(this);
}

void KROPLXJournalObj::SetOperator(KROPLXJournalOperator* namingOperator) {
  _operator = namingOperator;
  // A null operator leaves the present text in place.
  if (namingOperator) SetText(namingOperator->GetName());
}

const char* KROPLXJournalObj::GetText() const { return _text ? _text : ""; }

void KROPLXJournalObj::SetText(const char* text) {
  // Copied before the old text is freed, so the argument may point into the present text, as in
  // SetText(GetText()).
  char* t = CopyText(text);
  std::free(_text);
  _text = t;
}

// The new origins are referenced before the old ones are released, so an origin in both lists
// never drops to zero in between. Null entries are left out.
void KROPLXJournalObj::SetFromList(const KROListPtrKROPLXJournalObj& origins) {
  KROListPtrKROPLXJournalObj held;
  for (int i = 1; i <= origins.Size(); ++i) {
    KROPLXJournalObj* o = origins[i];
    if (!o) continue;
    // An origin that is not a record, such as a name on the stack, may die before this one; a
    // record copied from it is held instead.
    if (!o->_record) o = NewRecord(*o);
    o->AddRecordRef();
    held.Append(o);
  }
  ReleaseFrom();
  _from = held;
}

void KROPLXJournalObj::ReleaseFrom() {
  // The member is emptied first, so that releases which lead back to this name find no origins
  // left to release twice.
  KROListPtrKROPLXJournalObj from = _from;
  _from.RemoveAll();
  for (int i = 1; i <= from.Size(); ++i) from[i]->ReleaseRecordRef();
}

void KROPLXJournalObj::AddRecordRef() { ++_refs; }

void KROPLXJournalObj::ReleaseRecordRef() {
  // Only records delete themselves; names on the stack or owned by a caller are left to their
  // owner.
  if (--_refs <= 0 && _record) delete this;
}

KROPLXJournalObj* KROPLXJournalObj::NewRecord(const KROPLXJournalObj& model) {
  // Makes a registered copy but takes no reference on it; the caller must add one, as SetFromList
  // and NameData do.
  KROPLXJournalObj* r = new KROPLXJournalObj(model);
  r->_record = true;
  Records().insert(r);
  return r;
}

int KROPLXJournalObj::Compare(const KROPLXJournalObj* a, const KROPLXJournalObj* b, int mode) {
  return CompareDepth(a, b, mode, 0);
}

int KROPLXJournalObj::CompareDepth(const KROPLXJournalObj* a, const KROPLXJournalObj* b, int mode, int depth) {
  // Also covers two nulls. After that the order is null first, then kind, then text, then the
  // origins one by one.
  if (a == b) return 0;
  if (!a) return -1;
  if (!b) return 1;
  if (a->_kind != b->_kind) return a->_kind < b->_kind ? -1 : 1;
  int c = std::strcmp(a->GetText(), b->GetText());
  if (c) return c < 0 ? -1 : 1;
  // Origin chains are finite in practice; a depth bound guards against a
  // name that ends up among its own origins.
  if (mode != 0 || depth > 256) return 0;
  const int na = a->_from.Size(), nb = b->_from.Size();
  for (int i = 1; i <= na && i <= nb; ++i) {
    c = CompareDepth(a->_from[i], b->_from[i], mode, depth + 1);
    if (c) return c;
  }
  // When all shared positions are equal, the shorter list comes first: origins {A} against {A, B}
  // gives -1.
  return na == nb ? 0 : (na < nb ? -1 : 1);
}

KROPLXJournalObj* GetJournalObj(const KROGeometry* object) {
  // The cast holds because this file attaches only NameData under this key. The record is
  // borrowed: the caller gets no reference.
  NameData* d = static_cast<NameData*>(kro_history::FindSideData(object, NameKey()));
  return d ? d->Record() : nullptr;
}

KROPLXJournalObj* SetJournalObj(const KROPLXJournalObj* name, KROGeometry* object) {
  if (!object) KRORaiseGeoObIn("GeoObInNull", "the cell to name is null");
  if (!name) {
    kro_history::DetachSideData(object, NameKey());
    return nullptr;
  }
  // The cell gets its own record, so later changes to the passed name do not reach it. A null name
  // removes the present one instead.
  KROPLXJournalObj* record = KROPLXJournalObj::NewRecord(*name);
  record->SetObject(object);
  NameData* d = new NameData(record);
  kro_history::AttachSideData(object, NameKey(), d);
  return record;
}

KROPLXJournalObj* GiveJournalObj(KROGeometry* object) {
  if (!object) KRORaiseGeoObIn("GeoObInNull", "the cell to name is null");
  if (KROPLXJournalObj* r = GetJournalObj(object)) return r;
  // A cell without a name becomes a primitive whose text is its persistent tag: tag 42 gives "42".
  // The name is stored, so the next call returns the same record.
  KROPLXJournalObj primitive(KROPLXJournalObj::PRIMITIVE, nullptr, object);
  primitive.SetText(std::to_string(object->GetPersistentTag()).c_str());
  return SetJournalObj(&primitive, object);
}

// ------------------------------------------------------------------ naming operators

namespace {
std::map<int, KROPLXJournalOperatorCreateFct>& Registry() {
  // Created on first use, so operators can be registered from static initializers that run before
  // this file's own.
  static std::map<int, KROPLXJournalOperatorCreateFct>* r = new std::map<int, KROPLXJournalOperatorCreateFct>;
  return *r;
}
// Naming objects alive; the system never deletes the ones it names cells with.
std::unordered_set<void*>& LiveOperators() {
  static std::unordered_set<void*>* s = new std::unordered_set<void*>;
  return *s;
}
}  // namespace

void* KROPLXJournalOperator::operator new(size_t size) {
  // Enters each operator made with new, derived classes included, by its address; operators on the
  // stack do not pass through here.
  void* p = ::operator new(size);
  LiveOperators().insert(p);
  return p;
}

void KROPLXJournalOperator::operator delete(void* p) {
  // Erased before the memory goes back, since the address may be handed out again at once.
  LiveOperators().erase(p);
  ::operator delete(p);
}

KROPLXJournalOperator::KROPLXJournalOperator(KROBaseUnknown* body) : _body(body) {}
KROPLXJournalOperator::KROPLXJournalOperator(const char* name) : _name(CopyText(name)) {}
KROPLXJournalOperator::KROPLXJournalOperator(const KROPLXJournalOperator& other)
    : _body(other._body), _name(CopyText(other._name)) {}

KROPLXJournalOperator& KROPLXJournalOperator::operator=(const KROPLXJournalOperator& other) {
  if (this != &other) {
    _body = other._body;
    SetName(other._name);
  }
  return *this;
}

KROPLXJournalOperator::~KROPLXJournalOperator() { std::free(_name); }

int KROPLXJournalOperator::Compare(const KROPLXJournalObj* a, const KROPLXJournalObj* b, int mode) const {
  return KROPLXJournalObj::Compare(a, b, mode);
}

const char* KROPLXJournalOperator::GetName() const { return _name ? _name : ""; }

void KROPLXJournalOperator::SetName(const char* name) {
  // Copy first, then free: the name passed in may be the present one.
  char* n = CopyText(name);
  std::free(_name);
  _name = n;
}

void KROPLXJournalOperator::SetPLXOperator(int code, KROPLXJournalOperatorCreateFct creation) {
  // A second registration under the same code replaces the first, and a null function removes it.
  if (creation)
    Registry()[code] = creation;
  else
    Registry().erase(code);
}

KROPLXJournalOperator* KROPLXJournalOperator::CreateInstance(const char* name, int code, int) {
  auto it = Registry().find(code);
  // A code with no registered function gives null, which the caller must check.
  if (it == Registry().end() || !it->second) return nullptr;
  return it->second(name, code);
}

int KROPLXJournalOperator::NameNewObjects(const KROPLXJournalItem* item, int kind) {
  // Returns 0 on success and 1 for a null item, no new objects or a null among them. All of this
  // is checked before any cell is named, so a refused item changes no names.
  if (!item) return 1;
  if (!item->IsActive()) return 0;  // switched off: nothing to name, nothing wrong
  const KROListPtrKROGeometry& news = item->GetNewObjects();
  if (news.Size() == 0) return 1;
  for (int j = 1; j <= news.Size(); ++j)
    if (!news[j]) return 1;
  // The origins are read before any new name is given, so that an object
  // both old and new names its former self.
  KROListPtrKROPLXJournalObj origins;
  const KROListPtrKROGeometry& olds = item->GetOldObjects();
  // Old cells without a name get a primitive one here. If unnamed cell 7 is modified into cell 9,
  // 7 is named "7" and 9 gets a modification name whose origin is that record.
  for (int i = 1; i <= olds.Size(); ++i)
    if (olds[i]) origins.Append(GiveJournalObj(olds[i]));
  KROPLXJournalObj name(kind, this);
  // This local name holds references on the origins until the method returns, so they survive even
  // when a cell in both lists has its old name replaced below.
  name.SetFromList(origins);
  for (int j = 1; j <= news.Size(); ++j) {
    name.SetObject(news[j]);
    SetJournalObj(&name, news[j]);
  }
  return 0;
}

int KROPLXJournalOperator::Creation(const KROPLXJournalItem* item) {
  // The four report methods differ only in the kind they pass, which Compare later tests ahead of
  // text and origins.
  return NameNewObjects(item, KROPLXJournalObj::CREATION);
}
int KROPLXJournalOperator::Modification(const KROPLXJournalItem* item) {
  return NameNewObjects(item, KROPLXJournalObj::MODIFICATION);
}
int KROPLXJournalOperator::Subdivision(const KROPLXJournalItem* item) {
  return NameNewObjects(item, KROPLXJournalObj::SUBDIVISION);
}
int KROPLXJournalOperator::Absorption(const KROPLXJournalItem* item) {
  return NameNewObjects(item, KROPLXJournalObj::ABSORPTION);
}
