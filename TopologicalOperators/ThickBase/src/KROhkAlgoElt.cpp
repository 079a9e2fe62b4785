// Bookkeeping objects of a thickness run, their chains and observers.
#include "KROhkAlgoElt.h"

#include <algorithm>
#include <cstring>

#include "KROGeometry.h"
#include "KROPLXOutput.h"
#include "KROhkDbgPilot.h"

namespace {

// Keeps elements on a doubly linked chain, one chain for each chain master, and tells observers
// about events on them. A new element links itself in as the newest and takes the next number, so
// numbers fall from _root to _oldest; its destructor notifies the observers and unlinks it. The
// chain master holds the shared state: both ends of the chain, the last number given, the mark
// slots in use and the chain's observers. Slots are reserved on the chain, while their values sit
// in the elements.
const char kEltUnit[] = "TopologicalOperators/Thick.m/src/KROhkAlgoElt";
const char kChainUnit[] = "TopologicalOperators/Thick.m/src/KROhkChainMaster";
// The inline accessors report the bare unit name.
const char kAccessorUnit[] = "KROhkAlgoElt";
const int kObserverStep = 10;
const int32_t kMaxDumpedNumber = 100000;

[[noreturn]] void Fail(int number) { KROhkFail(number, kEltUnit); }
[[noreturn]] void FailChain(int number) { KROhkFail(number, kChainUnit); }

void Rule(KROPLXOutput& out, int n) {
  for (int i = 0; i < n; ++i) out << '-';
}

// A name and number in fields of width 4; four blanks, " " and 0 without an
// element.
void NameAndNumber(KROPLXOutput& out, const KROhkAlgoElt* e) {
  char buf[64];
  if (e)
    std::snprintf(buf, sizeof(buf), "%4s#%4d", e->GetShortClassName(), static_cast<int>(e->GetNumber()));
  else
    std::snprintf(buf, sizeof(buf), "%4s %4d", "", 0);
  out << buf;
}

}  // namespace

// ---------------------------------------------------------------- observers

int KROhkObserverList::Add(void* client, KROhkObserverFct callback) {
  if (_entries.size() == _entries.capacity()) _entries.reserve(_entries.size() + kObserverStep);
  _entries.push_back({client, callback});
  // The index holds until an earlier entry is removed, which shifts those behind it down.
  return static_cast<int>(_entries.size()) - 1;
}

// A client may be registered several times; passing the last hit plus one as from finds the next
// registration.
int KROhkObserverList::FindClient(void* client, int from) const {
  for (size_t i = static_cast<size_t>(std::max(from, 0)); i < _entries.size(); ++i)
    if (_entries[i].client == client) return static_cast<int>(i);
  return -1;
}

void KROhkObserverList::RemoveAt(int index) {
  if (index >= 0 && static_cast<size_t>(index) < _entries.size()) _entries.erase(_entries.begin() + index);
}

void KROhkObserverList::RemoveClient(void* client) {
  _entries.erase(std::remove_if(_entries.begin(), _entries.end(), [client](const Entry& e) { return e.client == client; }),
                 _entries.end());
}

// A registration removed during the round is still called in it, and one added has to wait for the
// next event.
void KROhkObserverList::Notify(KROhkAlgoElt* element, int eventCode, void* data) {
  // A call-back may remove its own registration: walk a copy.
  const std::vector<Entry> entries = _entries;
  for (const Entry& e : entries)
    if (e.callback) e.callback(e.client, element, eventCode, data);
}

// ------------------------------------------------------------- chain master

KROhkChainMaster::KROhkChainMaster(int16_t numberOfMarkSlots, const char* shortClassName)
    : _nbMarks(numberOfMarkSlots) {
  const char* name = shortClassName ? shortClassName : "Algo?-";
  std::strncpy(_name, name, NameSize - 1);
  // strncpy writes no terminator when the name fills all the characters it may copy, so it is set
  // here.
  _name[NameSize - 1] = '\0';
}

// The elements are not deleted here. They keep their pointer to the chain and their destructor
// uses it, so they have to be destroyed first, for example with DeleteAll.
KROhkChainMaster::~KROhkChainMaster() {
  delete _observers;
  _observers = nullptr;
  _root = _oldest = nullptr;
}

void KROhkChainMaster::Check(int) const {
  if (_lastNumber < 0) FailChain(17001);
  if (_nbMarks < 0 || _nbMarks > MaxMarks) FailChain(17002);
  // A newest element that points to another chain means that the links are corrupt.
  if (_root && _root->_chain != this) FailChain(17003);
  for (int16_t f : _markInUse)
    if (f != 0 && f != 1) FailChain(17004);
  if (std::strlen(_name) > static_cast<size_t>(NameSize)) FailChain(17006);
}

void KROhkChainMaster::Dump(KROPLXOutput& out) const {
  out << " KROhkChainMaster ";
  KROhkTraceAddress(out, this, _name);
  out << " : _Root=";
  NameAndNumber(out, _root);
  out << " : _Oldest=";
  NameAndNumber(out, _oldest);
  out << " _LastId=" << _lastNumber << " _NbZtr=" << _nbMarks << " _ShortClassName=" << _name << "\n";
}

// Walks from newest to oldest and dumps elements with numbers above threshold that pass the
// filter. The heading gives _lastNumber as an upper limit, since that also counts elements deleted
// in the meantime.
void KROhkChainMaster::DumpClass(KROPLXOutput& out, int32_t threshold, int level,
                                 bool (*filter)(KROhkAlgoElt*, void*), void* userData) const {
  out << "KROhkAlgoElt(" << _name << ")::DumpClass ";
  if (filter)
    out << "avec fonction de filtrage\n";
  else
    out << "====> " << _lastNumber << " objet(s) au plus\n";
  bool dumped = false;
  for (KROhkAlgoElt* e = _root; e; e = e->_older) {
    if (e->_number <= threshold) continue;
    if (filter && !filter(e, userData)) continue;
    e->Dump(out, level, 1);
    dumped = true;
  }
  if (!dumped) out << (filter || threshold != 0 ? " serie a dumper vide\n" : " classe vide (_Root = NULL)\n");
  Rule(out, 62);
  out << "\n";
}

KROhkAlgoElt* KROhkChainMaster::FindByNumber(int32_t n) const { return KROhkAlgoElt::FindByNumber(this, n); }

// The attribute stored under _key is cast without a type check, so that key must hold nothing but
// elements. One that belongs to another chain fails with 17007.
KROhkAlgoElt* KROhkChainMaster::GetElementOfObject(const KROGeometry* object) const {
  if (!object || _key == 0) return nullptr;
  KROhkAlgoElt* e = static_cast<KROhkAlgoElt*>(object->GetAttribute(static_cast<int32_t>(_key)));
  if (e && e->_chain != this) FailChain(17007);
  return e;
}

// Can be lower than _lastNumber: after 1, 2, 3 are created and 3 is deleted this gives 2, yet the
// next element becomes 4.
int32_t KROhkChainMaster::GetNewestNumber() const { return _root ? _root->_number : 0; }

void KROhkChainMaster::AddObserver(void* client, KROhkObserverFct callback) {
  if (!_observers) _observers = new KROhkObserverList(nullptr, this);
  _observers->Add(client, callback);
}

void KROhkChainMaster::RemoveObserver(void* client) {
  if (_observers) _observers->RemoveClient(client);
}

// ------------------------------------------------------------------ element

KROhkAlgoElt::KROhkAlgoElt(KROhkContext* context, KROhkChainMaster* chain) : _context(context), _chain(chain) {
  Link();
}

// The copy joins the chain as a new element with its own number. It takes over the mark values but
// not the observers.
KROhkAlgoElt::KROhkAlgoElt(const KROhkAlgoElt& other) : _context(other._context), _chain(other._chain) {
  if (!_chain || !_chain->_root) Fail(1401);
  Link();
  std::copy(other._marks, other._marks + KROhkChainMaster::MaxMarks, _marks);
}

// The old newest element must be linked before _root is overwritten. The number is incremented
// first, so the first element gets 1; without a chain nothing is linked or numbered.
void KROhkAlgoElt::Link() {
  if (!_chain) return;
  if (_chain->_root) {
    _chain->_root->_newer = this;
    _older = _chain->_root;
  } else {
    _chain->_oldest = this;
  }
  _chain->_root = this;
  _newer = nullptr;
  _number = ++_chain->_lastNumber;
}

KROhkAlgoElt::~KROhkAlgoElt() {
  if (_observers) {
    // Observers are told with event 0 while the element is still linked, its own before the
    // chain's. Any derived part is already destroyed by then, so call-backs can rely only on the
    // base.
    _observers->Notify(this, 0, nullptr);
    delete _observers;
    _observers = nullptr;
  }
  if (_chain) {
    if (_chain->_observers) _chain->_observers->Notify(this, 0, nullptr);
    // The ends of the chain move to the neighbours here, which has to happen before _older and
    // _newer are cleared.
    if (_chain->_root == this) _chain->_root = _older;
    if (_chain->_oldest == this) _chain->_oldest = _newer;
  }
  if (_older) _older->_newer = _newer;
  if (_newer) _newer->_older = _older;
  _older = _newer = nullptr;
  _context = nullptr;
  _chain = nullptr;
}

// From depth 1 the chain master is checked too, so CheckAll then repeats that check for each
// element.
void KROhkAlgoElt::Check(int depth) const {
  if (_number < 0) Fail(1411);
  if (_chain && _number > _chain->_lastNumber) Fail(1412);
  if (depth >= 1 && _chain) _chain->Check(depth);
}

int32_t KROhkAlgoElt::GetNumber() const {
  if (_number <= 0) KROhkFail(1120, kAccessorUnit);
  return _number;
}

// Slots count from 1. The limit is MaxMarks, not the chain's own number of slots, and whether the
// slot is reserved is not tested.
int32_t KROhkAlgoElt::GetMark(int i) const {
  if (i < 1 || i > KROhkChainMaster::MaxMarks) KROhkFail(1002, kAccessorUnit);
  return _marks[i - 1];
}

void KROhkAlgoElt::SetMark(int i, int32_t value) {
  if (i < 1 || i > KROhkChainMaster::MaxMarks) KROhkFail(1001, kAccessorUnit);
  _marks[i - 1] = value;
}

const char* KROhkAlgoElt::GetShortClassName() const { return _chain ? _chain->_name : "Algo?-"; }

void KROhkAlgoElt::AddObserver(void* client, KROhkObserverFct callback) {
  if (!_observers) _observers = new KROhkObserverList(this, nullptr);
  _observers->Add(client, callback);
}

void KROhkAlgoElt::RemoveObserver(void* client) {
  if (_observers) _observers->RemoveClient(client);
}

// The chain is read after the element's own observers have run, so their call-backs must not
// delete the element.
void KROhkAlgoElt::NotifyObservers(int eventCode, void* data) {
  if (_observers) _observers->Notify(this, eventCode, data);
  if (_chain && _chain->_observers) _chain->_observers->Notify(this, eventCode, data);
}

void KROhkAlgoElt::DumpHeader(KROPLXOutput& out, int level) const {
  out << " " << GetShortClassName() << "#" << _number << ":";
  Rule(out, 70);
  out << "\n";
  if (level == 0 && _chain) {
    bool any = false;
    for (int i = 1; i <= _chain->_nbMarks && i <= KROhkChainMaster::MaxMarks; ++i) {
      if (!_chain->_markInUse[i - 1]) continue;
      if (!any) out << "              Ztravs:";
      any = true;
      out << "  ZT" << i << ": " << _marks[i - 1];
    }
    if (any) out << "\n";
  }
  // Tested after printing, so the header is already out when a number outside the range fails.
  if (_number < 1 || _number > kMaxDumpedNumber) Fail(1410);
}

// A null element starts the walk; afterwards only the element's link counts and chain is ignored.
// Fetch the next element before deleting the current one.
KROhkAlgoElt* KROhkAlgoElt::Next(const KROhkChainMaster* chain, const KROhkAlgoElt* element) {
  if (!element) return chain ? chain->_root : nullptr;
  return element->_older;
}

KROhkAlgoElt* KROhkAlgoElt::NextFromOldest(const KROhkChainMaster* chain, const KROhkAlgoElt* element) {
  if (!element) return chain ? chain->_oldest : nullptr;
  return element->_newer;
}

int32_t KROhkAlgoElt::GetNbElements(const KROhkChainMaster* chain) {
  int32_t n = 0;
  for (KROhkAlgoElt* e = Next(chain, nullptr); e; e = e->_older) ++n;
  return n;
}

KROhkAlgoElt* KROhkAlgoElt::FindByNumber(const KROhkChainMaster* chain, int32_t n) {
  if (n <= 0) Fail(1408);
  for (KROhkAlgoElt* e = Next(chain, nullptr); e; e = e->_older) {
    if (e->_number == n) return e;
    // Numbers decrease toward the oldest.
    if (e->_number < n) return nullptr;
  }
  return nullptr;
}

// Each destructor moves _root on to the next older element, which is what ends the loop. All slots
// are then released and numbering restarts at 1.
void KROhkAlgoElt::DeleteAll(KROhkChainMaster* chain) {
  if (!chain) return;
  while (chain->_root) delete chain->_root;
  ReleaseMark(chain, 0, "KROhkAlgoElt::DeleteAll");
  chain->_lastNumber = 0;
}

// Returns the lowest free slot or 0, without reserving it. ReserveMark has to follow, and it
// rejects 0 with 1404.
int KROhkAlgoElt::FindFreeMark(const KROhkChainMaster* chain) {
  for (int i = 1; i <= chain->_nbMarks && i <= KROhkChainMaster::MaxMarks; ++i)
    if (!chain->_markInUse[i - 1]) return i;
  return 0;
}

// Values left in the elements by an earlier use of the slot remain; SetMarkOnAll gives them a
// common start.
void KROhkAlgoElt::ReserveMark(KROhkChainMaster* chain, int i) {
  if (i < 1 || i > chain->_nbMarks) Fail(1404);
  if (chain->_markInUse[i - 1]) Fail(1405);
  chain->_markInUse[i - 1] = 1;
}

// Slot 0 stands for all slots of the chain.
void KROhkAlgoElt::SetMarkOnAll(KROhkChainMaster* chain, int i, int32_t value) {
  if (i < 0 || i > chain->_nbMarks) Fail(1403);
  for (KROhkAlgoElt* e = chain->_root; e; e = e->_older) {
    if (i != 0) {
      e->_marks[i - 1] = value;
      continue;
    }
    for (int s = 0; s < chain->_nbMarks; ++s) e->_marks[s] = value;
  }
}

// Slot 0 releases the whole table. Only the reservation is dropped, and the values in the elements
// stay.
void KROhkAlgoElt::ReleaseMark(KROhkChainMaster* chain, int i, const char*) {
  if (i < 0 || i > chain->_nbMarks) Fail(1406);
  if (i == 0)
    std::fill(chain->_markInUse, chain->_markInUse + KROhkChainMaster::MaxMarks, int16_t(0));
  else
    chain->_markInUse[i - 1] = 0;
}

void KROhkAlgoElt::DumpAlgoElt(KROPLXOutput& out, const KROhkAlgoElt* element) {
  Rule(out, 62);
  out << "\n";
  if (element) element->Dump(out, 0, 0);
  Rule(out, 62);
  out << "\n";
}

void KROhkAlgoElt::DumpClass(const KROhkChainMaster* chain, int level, bool (*filter)(KROhkAlgoElt*, void*),
                             void* userData) {
  DumpClass(KROPLXOutput::std_out, chain, level, filter, userData);
}

void KROhkAlgoElt::DumpClass(KROPLXOutput& out, const KROhkChainMaster* chain, int level,
                             bool (*filter)(KROhkAlgoElt*, void*), void* userData) {
  // Numbers start at 1, so threshold 0 leaves no numbered element out.
  if (chain) chain->DumpClass(out, 0, level, filter, userData);
}

void KROhkAlgoElt::CheckAll(const KROhkChainMaster* chain, int depth) {
  chain->Check(depth);
  for (KROhkAlgoElt* e = chain->_root; e; e = e->_older) e->Check(depth);
}
