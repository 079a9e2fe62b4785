#ifndef KRODisconnectLists_h
#define KRODisconnectLists_h
// Lists and iteration sets of the geometry-free disconnect engine.
//
// KROBasicList<T, Tag> is a growable array with room for ten elements inside
// the object, order-preserving removal and membership by identity. It never
// raises: a misuse writes a line on the error stream of the modeler's output
// and answers the instance's error element (the null element). Tag keeps one
// error element per instance class.
//
// KROSet<List> is a list with a loop cursor that survives removals during a
// loop and reports a nested loop over the same set.
#include <algorithm>
#include <new>
#include <string>

#include "KROBrepOpsExport.h"

// Writes one error line of the lists on the modeler's error stream.
KRO_BREPOPS_EXPORT void KRODisconnectListMessage(const char* text);
// Writes one line of the iteration sets on the modeler's standard stream.
KRO_BREPOPS_EXPORT void KRODisconnectSetMessage(const char* text);

template <class T, class Tag>
class KROBasicList {
 public:
  KROBasicList() = default;
  explicit KROBasicList(int n) { SetSize(n); }
  KROBasicList(const KROBasicList& other) { Set(other); }
  ~KROBasicList() { Release(); }
  KROBasicList& operator=(const KROBasicList& other) {
    if (this != &other) Set(other);
    return *this;
  }

  // Position of the first element equal to e, -1 when absent.
  int Index(const T& e) const {
    for (int i = 0; i < _count; ++i)
      if (_storage[i] == e) return i;
    return -1;
  }
  void Add(const T& e) {
    Resize();
    _storage[_count++] = e;
  }
  // Appends a non-null element not yet present: 1 when appended, else 0.
  int AddIfNotPresentAndNonzero(const T& e) {
    if (!e || Index(e) >= 0) return 0;
    Add(e);
    return 1;
  }
  T InsertByIndex(const T& e, int i) {
    Resize();
    if (i < 0) i = 0;
    if (i > _count) i = _count;
    for (int k = _count; k > i; --k) _storage[k] = _storage[k - 1];
    _storage[i] = e;
    ++_count;
    return e;
  }
  // Removes the first equal element keeping the order; its former position
  // or -1.
  int Remove(const T& e) {
    int i = Index(e);
    if (i >= 0) RemoveAt(i);
    return i;
  }
  T Remove() {
    if (_count == 0) {
      KRODisconnectListMessage("ERROR: BasicList::Remove, list is empty");
      return ErrorElement();
    }
    return _storage[--_count];
  }
  T RemoveByIndex(int i) {
    if (!ValidIndex(i)) {
      KRODisconnectListMessage("ERROR: BasicList::RemoveByIndex, bad index or empty loop");
      return T();
    }
    T e = _storage[i];
    RemoveAt(i);
    return e;
  }
  T operator[](int i) const { return ValidIndex(i) ? _storage[i] : ErrorElement(); }
  T& operator[](int i) {
    if (ValidIndex(i)) return _storage[i];
    ErrorElement() = T();
    return ErrorElement();
  }
  int ValidIndex(int i) const { return i >= 0 && i < _count ? 1 : 0; }
  int Size() const { return _count; }
  int Capacity() const { return _capacity; }
  // True while the elements live in the array inside the object.
  bool IsInline() const { return _storage == _inline; }
  void Release() { SetSize(0); }
  void Empty() { _count = 0; }
  void SetSize(int n) {
    if (n < 0) {
      KRODisconnectListMessage("ERROR: bad size argument, BasicList::SetSize");
      return;
    }
    if (n == 0) {
      ReleaseArray();
      _capacity = 0;
      _count = 0;
      return;
    }
    T* storage = GetArray(n);
    if (!storage) {
      KRODisconnectListMessage("ERROR: bad allocation, BasicList::SetSize");
      return;
    }
    _capacity = n;
    if (_count > n) _count = n;
    if (storage != _storage) {
      for (int i = 0; i < _count; ++i) storage[i] = _storage[i];
      ReleaseArray();
      _storage = storage;
    }
  }
  int IsIncludedIn(const KROBasicList& other) const {
    for (int i = 0; i < _count; ++i)
      if (other.Index(_storage[i]) < 0) return 0;
    return 1;
  }
  void Intersection(const KROBasicList& other, KROBasicList& out) const {
    for (int i = 0; i < _count; ++i)
      if (other.Index(_storage[i]) >= 0) out.Add(_storage[i]);
  }
  void FillArray(T* out) const {
    for (int i = 0; i < _count; ++i) out[i] = _storage[i];
  }
  void InvertOrder() { std::reverse(_storage, _storage + _count); }
  void Swap(int i, int j) {
    if (!ValidIndex(i) || !ValidIndex(j)) {
      KRODisconnectListMessage("Error, bad index, BasicList::swap");
      return;
    }
    std::swap(_storage[i], _storage[j]);
  }

 private:
  static T& ErrorElement() {
    static T error = T();
    return error;
  }
  void RemoveAt(int i) {
    for (int k = i; k + 1 < _count; ++k) _storage[k] = _storage[k + 1];
    --_count;
  }
  void Resize() {
    if (_count == _capacity) SetSize(_capacity == 0 ? 10 : 2 * _capacity);
  }
  void Set(const KROBasicList& other) {
    ReleaseArray();
    _count = 0;
    _capacity = 0;
    if (other._capacity == 0) return;
    T* storage = GetArray(other._capacity);
    if (!storage) {
      KRODisconnectListMessage("ERROR: bad allocation, BasicList::Set");
      return;
    }
    _storage = storage;
    _capacity = other._capacity;
    _count = other._count;
    for (int i = 0; i < _count; ++i) _storage[i] = other._storage[i];
  }
  T* GetArray(int n) {
    if (n <= 10) return _inline;
    return new (std::nothrow) T[n]();
  }
  void ReleaseArray() {
    if (_storage && _storage != _inline) delete[] _storage;
    _storage = nullptr;
  }

  int _count = 0;
  int _capacity = 0;
  T* _storage = nullptr;
  T _inline[10] = {};
};

// A list element of the value lists: a pointer and a count; equality and
// nullity by the pointer alone.
template <class P>
struct KROCountedPointer {
  P* pointer = nullptr;
  int count = 0;
  KROCountedPointer() = default;
  KROCountedPointer(P* p) : pointer(p), count(1) {}  // NOLINT: built from a pointer as the lists do
  bool operator==(const KROCountedPointer& o) const { return pointer == o.pointer; }
  bool operator!() const { return pointer == nullptr; }
  explicit operator bool() const { return pointer != nullptr; }
  KROCountedPointer& operator=(int n) {
    count = n;
    if (n == 0) pointer = nullptr;
    return *this;
  }
};

class KROBoundaryLink;
class KRODisconnectCell;
class KROSkinCell;
class KROWorkCell;
class KROConnectionCreationRequest;
class KRODiscoConnector;
class KRODiscoSkin;
class KRODiscoRegion;
struct KROCcrPair {
  int first = 0;
  int second = 0;
};

using IntSkinPair = KROCountedPointer<KRODiscoSkin>;
using IVPair = KROCountedPointer<void>;

#define KRO_DISCONNECT_LIST(Name, Element)                             \
  class KRO_BREPOPS_EXPORT Name : public KROBasicList<Element, Name> { \
   public:                                                             \
    using KROBasicList<Element, Name>::KROBasicList;                   \
  }

KRO_DISCONNECT_LIST(KROBoundaryLinkList, KROBoundaryLink*);
KRO_DISCONNECT_LIST(KRODisconnectCellList, KRODisconnectCell*);
KRO_DISCONNECT_LIST(KROSkinCellList, KROSkinCell*);
KRO_DISCONNECT_LIST(KROWorkCellList, KROWorkCell*);
KRO_DISCONNECT_LIST(ConnectorList, KRODiscoConnector*);
KRO_DISCONNECT_LIST(DiscoSkinList, KRODiscoSkin*);
KRO_DISCONNECT_LIST(RegionList, KRODiscoRegion*);
KRO_DISCONNECT_LIST(IntSkinPairList, IntSkinPair);
KRO_DISCONNECT_LIST(KROConnectionCreationRequestList, KROConnectionCreationRequest*);
KRO_DISCONNECT_LIST(CcrPairList, KROCcrPair*);
KRO_DISCONNECT_LIST(IVPairBasicList, IVPair);
KRO_DISCONNECT_LIST(VoidBasicList, void*);
KRO_DISCONNECT_LIST(VoidList, void*);
#undef KRO_DISCONNECT_LIST

// A request record no engine path creates: pairs (first, second) looked up
// by their first value.
class KRO_BREPOPS_EXPORT KROConnectionCreationRequest {
 public:
  KROConnectionCreationRequest(int count, const int* firsts, const int* seconds);
  ~KROConnectionCreationRequest();
  KROConnectionCreationRequest(const KROConnectionCreationRequest&) = delete;
  KROConnectionCreationRequest& operator=(const KROConnectionCreationRequest&) = delete;
  // 1 and the second value of the first pair whose first value is key, else 0.
  int Find(int key, int& second) const;

 private:
  [[maybe_unused]] int _count;
  CcrPairList _pairs;
};

// An iteration set over a list of T: Begin, Next until null, Abandon to
// leave a loop early. A Begin while a loop is in progress reports a possible
// nested loop (and the name of the loop that was left running).
template <class List, class T>
class KROSet {
 public:
  List& GetList() { return _list; }
  const List& GetList() const { return _list; }
  void Begin(const char* problem = nullptr) {
    if (_cursor != -1000) {
      if (_problem) KRODisconnectSetMessage((std::string("Set.h, origin of problem: ") + _problem).c_str());
      KRODisconnectSetMessage("Stop, message: Set.h: Warning: possible nested loop bug");
    }
    _cursor = 0;
    _problem = problem;
  }
  T Next() {
    if (_cursor == -1000) return T();
    if (_cursor >= _list.Size()) {
      _cursor = -1000;
      return T();
    }
    return static_cast<const List&>(_list)[_cursor++];
  }
  void Abandon() { _cursor = -1000; }
  bool InLoop() const { return _cursor != -1000; }
  // Removal that keeps a running loop on the next element.
  int Remove(T e) {
    int i = _list.Remove(e);
    if (i >= 0 && _cursor != -1000 && i < _cursor) --_cursor;
    return i;
  }

 private:
  int _cursor = -1000;
  List _list;
  const char* _problem = nullptr;
};

#endif
