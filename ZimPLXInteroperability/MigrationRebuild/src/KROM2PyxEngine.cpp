// The migration engine, the migration objects, their list, its iterator
// and the table of migration objects by id.
#include "KROM2PyxEngine.h"

#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KROGeoFactory.h"
#include "KROInteropErrors.h"
#include "KROMMMObject.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROEnvironment.h"
#include "KROM2PyxTrace.h"

namespace {

// The counter sits in a function static, so it exists from the first call, even one made while
// other static objects are being initialised.
int& FacesTotal() {
  static int count = 0;
  return count;
}

}  // namespace

// Mode 0 resets the count, 1 adds a face, and another value such as -1 just reads it. The count
// belongs to the process, not to an engine: building a second engine sets it back to zero for the
// first one too.
int KROM2PyxNbFacesTotal(int mode) {
  int& count = FacesTotal();
  if (mode == 0) count = 0;
  if (mode == 1) ++count;
  return count;
}

// Gives the first number from n upward that none of the listed primes smaller than itself divides.
// It need not be prime: 1000 leads to 1009, which is prime, but 2018 leads to 2021 = 43 * 47. A
// negative n counts as 0, and 0 is returned as it is.
int KROM2PyxNiceModulo(int n) {
  static const int primes[] = {2, 3, 5, 7, 11, 13, 17, 19};
  for (int m = n < 0 ? 0 : n;; ++m) {
    bool nice = true;
    for (int p : primes)
      if (p < m && m % p == 0) nice = false;
    if (nice) return m;
  }
}

// ------------------------------------------------------------ list, iterator

KROM2PyxObjects::~KROM2PyxObjects() = default;

// Positions run from 1 to the size, with 0 before the first element and size + 1 after the last.
// The size is noted here and again by First, Last, Update, SetTo, Reset and End; Next does not see
// elements appended in between.
KROM2PyxObjectsIter::KROM2PyxObjectsIter(const KROM2PyxObjects& list) : _list(&list), _size(list.Size()) {}

// A start that is absent from the list gives position 0, so the next step forward reaches element
// 1.
KROM2PyxObjectsIter::KROM2PyxObjectsIter(const KROM2PyxObjects& list, KROM2PyxObject* start)
    : _list(&list), _current(start), _size(list.Size()), _position(start ? list.Locate(start) : 0) {}

// The position stops at size + 1, so repeated calls at the end keep returning null and one Prev
// from there returns the last element. The current object stays the last one reached.
KROM2PyxObject* KROM2PyxObjectsIter::Next() {
  if (_position <= _size) ++_position;
  if (_position > _size) return nullptr;
  return _current = (*_list)[_position];
}

// Mirror of Next: the position stops at 0, from where Next returns element 1.
KROM2PyxObject* KROM2PyxObjectsIter::Prev() {
  if (_position >= 1) --_position;
  if (_position < 1) return nullptr;
  return _current = (*_list)[_position];
}

KROM2PyxObject* KROM2PyxObjectsIter::First() {
  _size = _list->Size();
  if (_size == 0) return nullptr;
  _position = 1;
  return _current = (*_list)[1];
}

KROM2PyxObject* KROM2PyxObjectsIter::Last() {
  _size = _list->Size();
  if (_size == 0) return nullptr;
  _position = _size;
  return _current = (*_list)[_size];
}

// The index is tested against the noted size and the live one, since the list may have shrunk
// since the size was noted. A refused index leaves the position where it was.
KROM2PyxObject* KROM2PyxObjectsIter::GetValue(int i) {
  if (i < 1 || i > _size || i > _list->Size()) return nullptr;
  _position = i;
  return _current = (*_list)[i];
}

// To be called after the list has changed: the current object is looked up again because its
// position may have shifted. If it has gone, the iterator stands before the first element.
void KROM2PyxObjectsIter::Update() {
  _size = _list->Size();
  _position = _current ? _list->Locate(_current) : 0;
  if (_position == 0) _current = nullptr;
}

// An object that is not in the list has the same effect as Reset.
void KROM2PyxObjectsIter::SetTo(KROM2PyxObject* object) {
  _size = _list->Size();
  _position = object ? _list->Locate(object) : 0;
  _current = _position ? object : nullptr;
}

void KROM2PyxObjectsIter::Reset() {
  _size = _list->Size();
  _position = 0;
  _current = nullptr;
}

// Standing one past the last element lets a backward walk start with Prev.
void KROM2PyxObjectsIter::End() {
  _size = _list->Size();
  _position = _size + 1;
  _current = nullptr;
}

// ------------------------------------------------------------------ id table

unsigned KROM2PyxMigrObjectKey(KROM2PyxMigrObject* object) { return object ? object->GetId() : 0u; }

// Zero means equal, as the table expects. Two distinct objects with the same id are equal here, so
// a caller that needs one particular object must compare pointers as well.
int KROM2PyxMigrObjectCompare(KROM2PyxMigrObject* a, KROM2PyxMigrObject* b) {
  if (a == b) return 0;
  return a && b && a->GetId() == b->GetId() ? 0 : 1;
}

// A dimension under the inline one uses the arrays inside the table; a larger one is raised to a
// number that spreads ids well, 1000 becoming 1009.
KROM2PyxMigrObjectHTab::KROM2PyxMigrObjectHTab(KROM2PyxMigrObjectKeyFct key, KROM2PyxMigrObjectCompareFct compare,
                                               int dimension)
    : _compare(compare), _key(key) {
  Allocate(dimension < kInline ? kInline : KROM2PyxNiceModulo(dimension));
}

// Releases the arrays alone; the migration objects do not belong to the table.
KROM2PyxMigrObjectHTab::~KROM2PyxMigrObjectHTab() { Allocate(0); }

// The block for dimension buckets and entries (the inline one for 31;
// none for 0), cleared; the previous block is released.
void KROM2PyxMigrObjectHTab::Allocate(int dimension) {
  // The inline arrays are part of the table and must not be deleted. Heads and entries are
  // allocated together, so testing the heads covers both.
  if (_heads && _heads != _inlineHeads) {
    delete[] _heads;
    delete[] _entries;
  }
  _heads = nullptr;
  _entries = nullptr;
  _dimension = dimension;
  _size = 0;
  if (dimension == 0) return;
  if (dimension == kInline) {
    _heads = _inlineHeads;
    _entries = _inlineEntries;
  } else {
    _heads = new Entry*[static_cast<size_t>(dimension)];
    _entries = new Entry[static_cast<size_t>(dimension)];
  }
  // The heads come from new without a value, and the inline arrays may hold old links, so both are
  // cleared before use.
  for (int i = 0; i < dimension; ++i) {
    _heads[i] = nullptr;
    _entries[i] = {nullptr, nullptr};
  }
}

// The dimension must not be zero here, which holds from construction until the destructor.
unsigned KROM2PyxMigrObjectHTab::Bucket(KROM2PyxMigrObject* object) const {
  return _key(object) % static_cast<unsigned>(_dimension);
}

// The objects are copied out first because Allocate frees the entries. They go back in their
// stored order, so indexes used with Get stay the same. A table of 31 grows to 67, the first
// accepted number from 62.
void KROM2PyxMigrObjectHTab::Grow() {
  std::vector<KROM2PyxMigrObject*> objects;
  for (int i = 0; i < _size; ++i) objects.push_back(_entries[i].object);
  const int dimension = KROM2PyxNiceModulo(2 * _dimension);
  Allocate(dimension);
  for (KROM2PyxMigrObject* object : objects) Insert(object);
}

// Walks the chain to its end, keeping the address of the link to fill. An object equal to a stored
// one is ignored and the first stays.
void KROM2PyxMigrObjectHTab::Insert(KROM2PyxMigrObject* object) {
  Entry** link = &_heads[Bucket(object)];
  for (; *link; link = &(*link)->next)
    if (_compare((*link)->object, object) == 0) return;
  // Growing frees the block that link points into, so the insertion starts again from the new
  // bucket instead of going on with the old link.
  if (_size == _dimension) {
    Grow();
    Insert(object);
    return;
  }
  // Entries are taken in order, which keeps them packed from 0 to size - 1 for Get and for the
  // walks by index.
  Entry* entry = &_entries[_size++];
  *entry = {object, nullptr};
  *link = entry;
}

// Returns the stored object, which may be another one than the argument when both have the same
// id.
KROM2PyxMigrObject* KROM2PyxMigrObjectHTab::Locate(KROM2PyxMigrObject* object) const {
  for (Entry* e = _heads[Bucket(object)]; e; e = e->next)
    if (_compare(e->object, object) == 0) return e->object;
  return nullptr;
}

KROM2PyxMigrObject* KROM2PyxMigrObjectHTab::KeyLocate(unsigned key) const {
  for (Entry* e = _heads[key % static_cast<unsigned>(_dimension)]; e; e = e->next)
    if (_key(e->object) == key) return e->object;
  return nullptr;
}

// Indexes start at 0 here, unlike those of the object lists, and one out of range gives null.
KROM2PyxMigrObject* KROM2PyxMigrObjectHTab::Get(int i) const {
  return i >= 0 && i < _size ? _entries[i].object : nullptr;
}

// Null starts the walk. The object is searched by pointer from the beginning at each call, so a
// full walk costs the square of the size.
KROM2PyxMigrObject* KROM2PyxMigrObjectHTab::Next(KROM2PyxMigrObject* object) const {
  if (!object) return Get(0);
  for (int i = 0; i < _size; ++i)
    if (_entries[i].object == object) return Get(i + 1);
  return nullptr;
}

void KROM2PyxMigrObjectHTab::Remove(KROM2PyxMigrObject* object) {
  Entry** link = &_heads[Bucket(object)];
  while (*link && _compare((*link)->object, object) != 0) link = &(*link)->next;
  Entry* entry = *link;
  if (!entry) return;
  *link = entry->next;
  // Filling the hole with the last entry keeps the entries packed but changes their order, so a
  // walk by index must not remove objects as it goes. The removed entry is unlinked before this,
  // so no chain passes through it any more.
  Entry* last = &_entries[_size - 1];
  if (entry != last) {
    // The last entry moves into the freed one; the link that led to it
    // follows.
    Entry** toLast = &_heads[Bucket(last->object)];
    while (*toLast != last) toLast = &(*toLast)->next;
    *entry = *last;
    *toLast = entry;
  }
  *last = {nullptr, nullptr};
  --_size;
}

// The block is kept at its present dimension, ready for new insertions.
void KROM2PyxMigrObjectHTab::RemoveAll() {
  for (int i = 0; i < _dimension; ++i) {
    _heads[i] = nullptr;
    _entries[i] = {nullptr, nullptr};
  }
  _size = 0;
}

void KROM2PyxMigrObjectHTab::PrintStats(KROPLXOutput& out) const {
  out << "  ____________ KROM2PyxMigrObjectHTab::PrintStats() ___________ " << "\n";
  out << " DimArray = " << _dimension << "\n";
  out << "  NbCellStocke = " << _size << "\n";
  for (int i = 0; i < _size; ++i)
    out << " valeur " << i << "  stock\xe9 =" << static_cast<const void*>(_entries[i].object) << "\n";
  // Slots 1 to 10 count the chains of exactly that length and slot 11 the longer ones; empty
  // buckets are skipped below.
  int lengths[12] = {0};
  for (int b = 0; b < _dimension; ++b) {
    if (!_heads[b]) continue;
    out << "pour hash [" << b << "]    ; startBucket = " << static_cast<const void*>(_heads[b]) << "\n";
    int length = 0;
    for (Entry* e = _heads[b]; e; e = e->next, ++length)
      out << "next  bucket =" << static_cast<const void*>(e) << "  /  contenu ="
          << static_cast<const void*>(e->object) << "  et  " << static_cast<const void*>(e->next) << "\n";
    ++lengths[length > 10 ? 11 : length];
  }
  for (int k = 1; k <= 10; ++k) out << "nombre de buckets  avec " << k << " elements  =" << lengths[k] << "\n";
  out << "nombre de buckets avec plus de 10 elements  =" << lengths[11] << "\n";
}

// -------------------------------------------------------------------- engine

KROM2PyxEngine::KROM2PyxEngine(KROGeoFactory* factory, double tolerance, double confusion)
    : _factory(factory), _tolerance(tolerance), _confusion(confusion) {
  Init();
}

// The confusion distance is derived here: a tolerance of 0.001 gives 0.1.
KROM2PyxEngine::KROM2PyxEngine(KROGeoFactory* factory, double tolerance, KROPLXJournalList* journal)
    : _factory(factory), _tolerance(tolerance), _confusion(100 * tolerance), _journal(journal) {
  Init();
}

// Without a factory there is no working body. Resetting the face count starts the progress measure
// afresh, so this must come before the faces of the transfer are created.
void KROM2PyxEngine::Init() {
  _working = _factory ? _factory->CreateBody() : nullptr;
  KROM2PyxNbFacesTotal(0);
  _table = new KROM2PyxMigrObjectHTab(&KROM2PyxMigrObjectKey, &KROM2PyxMigrObjectCompare, 1000);
}

KROM2PyxEngine::~KROM2PyxEngine() {
  // The edges and the geometry first, then everything left.
  for (int type : {int(KROMMMEdgeType), int(KROMMMPCurveType), int(KROMMMSurfaceType), int(KROMMMCurveType), 0})
    DeleteType(type);
  if (_working && _factory) _factory->Remove(_working);
  _working = nullptr;
  // Bodies not frozen yet are frozen now, while the engine still knows them.
  LeastTransferDone();
  // Gives back the references taken by AddUnsuccessfullObject; an entry is null when a failure was
  // recorded without an error. The table goes last because migration objects destroyed above take
  // themselves out of it.
  if (_errors)
    for (int i = 1; i <= _errors->Size(); ++i)
      if ((*_errors)[i]) (*_errors)[i]->Release();
  delete _unsuccessful;
  delete _errors;
  delete _table;
}

// Deletes the intermediate objects of that type (every type for 0) of the
// objects stored when the walk starts; deleting one may remove migration
// objects from the table.
void KROM2PyxEngine::DeleteType(int type) {
  // The objects are gathered before any is deleted: a removal moves the last entry into the freed
  // place, and a walk by index would pass over it.
  std::vector<KROMMMObject*> doomed;
  for (int i = 0; i < _table->Size(); ++i) {
    KROMMMObject* object = _table->Get(i)->GetInterface();
    if (object && (type == 0 || object->GetType() == type)) doomed.push_back(object);
  }
  for (KROMMMObject* object : doomed) delete object;
}

// Does nothing here; UpdateProgressStatus calls it once the step has been counted.
void KROM2PyxEngine::ProgressStatus() {}

// The working body is not inactivated, since the shells are created in it. Null clears the target.
void KROM2PyxEngine::SetTargetBody(KROBody* body) {
  if (body && body != _working) body->Inactivate();
  _target = body;
}

// A second object with a stored id is traced and then ignored by Insert, so the first one remains
// the one Find returns.
void KROM2PyxEngine::Store(KROM2PyxMigrObject* object) {
  if (!object) return;
  if (_table->Locate(object))
    KROM2PyxObject::GetErrorTrace()->Print(2, "Element already stored :%u\n", object->GetId());
  _table->Insert(object);
}

// Id 0 marks an object that was not registered, so it is never looked up.
KROM2PyxMigrObject* KROM2PyxEngine::Find(unsigned id) const { return id ? _table->KeyLocate(id) : nullptr; }

void KROM2PyxEngine::Remove(unsigned id) {
  if (id == 0) return;
  KROM2PyxMigrObject* object = _table->KeyLocate(id);
  if (!object) {
    KROM2PyxObject::GetErrorTrace()->Print(2, "Element already removed :%u\n", id);
    return;
  }
  _table->Remove(object);
}

void KROM2PyxEngine::Remove(KROM2PyxMigrObject* object) {
  // By pointer: an object sharing the id of a stored one is not removed in
  // its place.
  if (object && _table->Locate(object) == object) _table->Remove(object);
}

// Migrates one object into a body and returns that body, or null if it fails or stays empty. In
// both of those cases the body is removed from the factory even when the caller supplied it, so
// the caller must use the returned pointer. Migrate runs before the protected block: an error it
// lets out goes to the caller.
KROBody* KROM2PyxEngine::MakeTransfer(KROM2PyxMigrObject* object, KROBody* body) {
  if (!body) body = _factory->CreateBody();
  SetTargetBody(body);
  object->Migrate(body);
  KROBody* result = body;
  KRO_TRY {
    body->Completed(0, "");
    // A completed body the checker refuses is a failure of this object, not
    // a result: it is recorded like any other error of the completion.
    if (body->GetNbDomains() > 0) {
      KROBodyChecker checker(body);
      if (checker.Run()) {
        KROM2PyxObject::GetErrorTrace()->Print(2,
                                               "KROM2PyxEngine::MakeTransfer: body refused by the checker (%s: %s)\n",
                                               checker.GetKey(), checker.GetMessage());
        (new KROInteropInternalError(KROInteropMiscError))->Setup(__FILE__, __LINE__)->Throw(__FILE__, __LINE__);
      }
    }
  }
  KRO_CATCH(KROError, e) {
    AddUnsuccessfullObject(object, e);
    _factory->Remove(body);
    result = nullptr;
  }
  KRO_ENDTRY
  if (result && result->GetNbDomains() == 0) {
    _factory->Remove(result);
    result = nullptr;
  }
  // The engine must not keep a target that has just been removed. Another target set during the
  // migration is left alone.
  if (_target == body && !result) _target = nullptr;
  // Remembered so that LeastTransferDone can freeze it later.
  if (result) _made.Append(result);
  return result;
}

// Keeps two parallel lists: the error at a position belongs to the object at the same position. An
// object is entered once, and its first non-null error wins. KROM2PyxFace::Disable, for example,
// records a null error that a later failure of the face can fill in.
void KROM2PyxEngine::AddUnsuccessfullObject(KROM2PyxMigrObject* object, KROError* error) {
  if (!_unsuccessful) {
    _unsuccessful = new KROM2PyxObjects;
    _errors = new KROListPtrKROError;
  }
  const int at = _unsuccessful->Locate(object);
  if (at == 0) {
    _unsuccessful->Append(object);
    // The list holds its own reference, released in the destructor; the caller keeps its own.
    if (error) error->AddRef();
    _errors->Append(error);
    return;
  }
  if (error && !(*_errors)[at]) {
    error->AddRef();
    (*_errors)[at] = error;
  }
}

// Hands out the engine's own lists, which the caller must not delete. Both are null until a first
// failure; the geometry list is left untouched.
KROM2PyxObjects* KROM2PyxEngine::GetUnsuccessfullObjects(KROListPtrKROGeometry&, KROListPtrKROError*& errors) const {
  errors = _errors;
  return _unsuccessful;
}

void KROM2PyxEngine::Report(int type, const KROGeometry* oldObject, const KROGeometry* newObject,
                            KROPLXJournalInfo* info) {
  // With no journal to receive it, the information is deleted here, so the caller must not use it
  // after the call.
  if (!_journal) {
    delete info;
    return;
  }
  KROListPtrKROGeometry olds, news;
  olds.Append(const_cast<KROGeometry*>(oldObject));
  news.Append(const_cast<KROGeometry*>(newObject));
  _journal->Report(type, olds, news, info);
}

// Bodies that are no longer valid are skipped. The list is then emptied, so a second call, such as
// the destructor's, does not freeze them again.
void KROM2PyxEngine::LeastTransferDone() {
  for (int i = 1; i <= _made.Size(); ++i)
    if (_made[i]->IsValid()) _made[i]->Freeze();
  _made.RemoveAll();
}

void KROM2PyxEngine::UpdateProgressStatus() {
  ++_steps;
  ProgressStatus();
}

// A face counts for three steps, one after each stage of KROM2PyxFace::Migrate. With 4 faces and 6
// steps done the fraction is 6 / 12 = 0.5; with no face it is 1.
void KROM2PyxEngine::GetProgressStatus(double& fraction) const {
  const int total = 3 * KROM2PyxNbFacesTotal(-1);
  fraction = total <= 0 ? 1.0 : static_cast<double>(_steps) / static_cast<double>(total);
}

// ------------------------------------------------------------------ objects

KROM2PyxObject::~KROM2PyxObject() = default;

namespace {

struct Traces {
  KROM2PyxTrace* output = nullptr;
  KROM2PyxTrace* error = nullptr;
};

// Made once, kept for the process.
Traces& TheTraces() {
  // The traces are never deleted, so destructors that run at the end of the process can still
  // print.
  static Traces* traces = [] {
    auto* t = new Traces;
    // With the variable set, both pointers share one trace, and messages and errors follow each
    // other in the same file.
    if (KROGetEnv("KROM2PyxTracesInFile")) {
      t->output = t->error = new KROM2PyxTrace("M2ToPyx", "Interoperability", 0, "FICm2pyxout.txt");
    } else {
      t->output = new KROM2PyxTrace("M2ToPyx", "Interoperability", 0, "STDERR");
      t->error = new KROM2PyxTrace("M2ToPyxError", "Interoperability errors", 1, "STDERR");
    }
    return t;
  }();
  return *traces;
}

}  // namespace

// The returned value exists so that a static constant can be initialised with the call, which
// makes the traces at start-up.
int KROM2PyxObject::KROM2PyxTracesInit() {
  TheTraces();
  return 1;
}

KROM2PyxTrace* KROM2PyxObject::GetTrace() { return TheTraces().output; }

KROM2PyxTrace* KROM2PyxObject::GetErrorTrace() { return TheTraces().error; }

namespace {
[[maybe_unused]] const int kTracesSet = KROM2PyxObject::KROM2PyxTracesInit();
}  // namespace

// The id must be set before Store, which reads it to find the bucket. The derived part does not
// exist yet at that moment. An object with id 0 or without an engine stays unregistered.
KROM2PyxMigrObject::KROM2PyxMigrObject(KROM2PyxEngine* engine, KROMMMObject* object, unsigned id)
    : KROM2PyxObject(engine), _object(object), _id(id) {
  if (id && engine) engine->Store(this);
}

// Removal goes by pointer, so an object refused at storage for a duplicate id does not take out
// the one that holds the place.
KROM2PyxMigrObject::~KROM2PyxMigrObject() {
  if (GetEngine()) GetEngine()->Remove(this);
  _object = nullptr;
}

// Sets the target and nothing else; KROM2PyxFace::Migrate calls it before its own work.
void KROM2PyxMigrObject::Migrate(KROBody* body) {
  if (GetEngine()) GetEngine()->SetTargetBody(body);
}

void KROM2PyxMigrObject::GetResultingCells(KROListPtrKROCell&) {}
