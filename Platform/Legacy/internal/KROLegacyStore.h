#ifndef KROLegacyStore_h
#define KROLegacyStore_h
// The element store behind a model.
#include <algorithm>
#include <cstdint>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "NOVRAModel.h"
#include "KROLegacyTypes.h"

namespace kro_legacy {

// Place of an element in one ring.
struct ChainLink {
  int32_t previous = 0;
  int32_t next = 0;
};

struct ChainEntry {
  int32_t first = 0;  // the ring's code
  ChainLink second;
};

// An element's places in its rings, by code in increasing order. Most
// elements are in one or two rings (122, 124): those are held in the
// element itself; more go to one array of their own (whose address and
// room then take the place of the two held).
class ChainTable {
 public:
  using value_type = ChainEntry;
  using iterator = ChainEntry*;
  using const_iterator = const ChainEntry*;

  ChainTable() = default;
  ChainTable(const ChainTable& other) { *this = other; }
  ChainTable(ChainTable&& other) noexcept { Take(other); }
  ChainTable& operator=(const ChainTable& other) {
    if (this == &other) return *this;
    clear();
    Reserve(other.size_);
    std::memcpy(data(), other.data(), other.size_ * sizeof(ChainEntry));
    size_ = other.size_;
    return *this;
  }
  ChainTable& operator=(ChainTable&& other) noexcept {
    if (this != &other) {
      Free();
      Take(other);
    }
    return *this;
  }
  ~ChainTable() { Free(); }

  iterator begin() { return data(); }
  iterator end() { return data() + size_; }
  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + size_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() { size_ = 0; }

  iterator find(int32_t code) {
    iterator it = LowerBound(code);
    return it != end() && it->first == code ? it : end();
  }
  const_iterator find(int32_t code) const { return const_cast<ChainTable*>(this)->find(code); }
  size_t count(int32_t code) const { return find(code) != end() ? 1 : 0; }
  ChainLink& at(int32_t code) {
    iterator it = find(code);
    if (it == end()) throw std::out_of_range("ChainTable::at");
    return it->second;
  }
  const ChainLink& at(int32_t code) const { return const_cast<ChainTable*>(this)->at(code); }
  ChainLink& operator[](int32_t code) { return Insert(code, ChainLink{}).first->second; }
  std::pair<iterator, bool> emplace(int32_t code, const ChainLink& link) { return Insert(code, link); }
  iterator erase(const_iterator at) {
    iterator it = begin() + (at - begin());
    std::memmove(it, it + 1, static_cast<size_t>(end() - it - 1) * sizeof(ChainEntry));
    --size_;
    return it;
  }
  size_t erase(int32_t code) {
    const_iterator it = find(code);
    if (it == end()) return 0;
    erase(it);
    return 1;
  }

 private:
  static constexpr uint32_t kInline = 2;

  ChainEntry* data() { return onHeap_ ? storage_.heap.entries : storage_.held; }
  const ChainEntry* data() const { return onHeap_ ? storage_.heap.entries : storage_.held; }
  uint32_t Capacity() const { return onHeap_ ? storage_.heap.capacity : kInline; }
  iterator LowerBound(int32_t code) {
    iterator it = begin();
    while (it != end() && it->first < code) ++it;
    return it;
  }
  std::pair<iterator, bool> Insert(int32_t code, const ChainLink& link) {
    iterator it = LowerBound(code);
    if (it != end() && it->first == code) return {it, false};
    const size_t at = static_cast<size_t>(it - begin());
    Reserve(size_ + 1);
    it = begin() + at;
    std::memmove(it + 1, it, (size_ - at) * sizeof(ChainEntry));
    it->first = code;
    it->second = link;
    ++size_;
    return {it, true};
  }
  void Reserve(uint32_t wanted) {
    const uint32_t room = Capacity();
    if (wanted <= room) return;
    const uint32_t capacity = std::max(wanted, 2 * room);
    auto* grown = new ChainEntry[capacity];
    std::memcpy(grown, data(), size_ * sizeof(ChainEntry));
    if (onHeap_) delete[] storage_.heap.entries;
    storage_.heap.entries = grown;
    storage_.heap.capacity = capacity;
    onHeap_ = true;
  }
  void Free() {
    if (onHeap_) delete[] storage_.heap.entries;
    onHeap_ = false;
    size_ = 0;
  }
  void Take(ChainTable& other) {
    std::memcpy(static_cast<void*>(&storage_), static_cast<const void*>(&other.storage_), sizeof(storage_));
    size_ = other.size_;
    onHeap_ = other.onHeap_;
    other.onHeap_ = false;
    other.size_ = 0;
  }

  union Storage {
    ChainEntry held[kInline];
    struct {
      ChainEntry* entries;
      uint32_t capacity;
    } heap;
    Storage() : held() {}
  } storage_;
  uint32_t size_ = 0;
  bool onHeap_ = false;
};

// Values by code in increasing order, for what few elements carry (data
// blocks, descriptors, numbered data, marks): one pointer in the element,
// a sorted array of its own once the first value is set.
template <class V>
class SparseTable {
 public:
  using value_type = std::pair<int32_t, V>;
  using Entries = std::vector<value_type>;
  using iterator = value_type*;
  using const_iterator = const value_type*;

  SparseTable() = default;
  SparseTable(const SparseTable& other) : entries_(other.entries_ ? new Entries(*other.entries_) : nullptr) {}
  SparseTable(SparseTable&&) noexcept = default;
  SparseTable& operator=(const SparseTable& other) {
    if (this != &other) entries_.reset(other.entries_ && !other.entries_->empty() ? new Entries(*other.entries_) : nullptr);
    return *this;
  }
  SparseTable& operator=(SparseTable&&) noexcept = default;

  iterator begin() { return entries_ ? entries_->data() : nullptr; }
  iterator end() { return entries_ ? entries_->data() + entries_->size() : nullptr; }
  const_iterator begin() const { return entries_ ? entries_->data() : nullptr; }
  const_iterator end() const { return entries_ ? entries_->data() + entries_->size() : nullptr; }
  size_t size() const { return entries_ ? entries_->size() : 0; }
  bool empty() const { return size() == 0; }
  void clear() { entries_.reset(); }

  iterator find(int32_t code) {
    iterator it = LowerBound(code);
    return it != end() && it->first == code ? it : end();
  }
  const_iterator find(int32_t code) const { return const_cast<SparseTable*>(this)->find(code); }
  size_t count(int32_t code) const { return find(code) != end() ? 1 : 0; }
  V& at(int32_t code) {
    iterator it = find(code);
    if (it == end()) throw std::out_of_range("SparseTable::at");
    return it->second;
  }
  const V& at(int32_t code) const { return const_cast<SparseTable*>(this)->at(code); }
  V& operator[](int32_t code) { return Insert(code, V()).first->second; }
  std::pair<iterator, bool> emplace(int32_t code, V value) { return Insert(code, std::move(value)); }
  iterator erase(const_iterator at) {
    const auto offset = at - begin();
    entries_->erase(entries_->begin() + offset);
    if (entries_->empty()) {
      entries_.reset();
      return nullptr;
    }
    return begin() + offset;
  }
  size_t erase(int32_t code) {
    const_iterator it = find(code);
    if (it == end()) return 0;
    erase(it);
    return 1;
  }

  friend bool operator==(const SparseTable& a, const SparseTable& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }
  friend bool operator!=(const SparseTable& a, const SparseTable& b) { return !(a == b); }

 private:
  iterator LowerBound(int32_t code) {
    return std::lower_bound(begin(), end(), code, [](const value_type& e, int32_t c) { return e.first < c; });
  }
  std::pair<iterator, bool> Insert(int32_t code, V value) {
    iterator it = LowerBound(code);
    if (it != end() && it->first == code) return {it, false};
    if (!entries_) entries_.reset(new Entries);
    const auto offset = it - begin();
    auto placed = entries_->emplace(entries_->begin() + offset, code, std::move(value));
    return {&*placed, true};
  }

  std::unique_ptr<Entries> entries_;
};

// What few elements carry: limits (type-5 surfaces), data blocks,
// descriptors, numbered data, and data set as marks (markDatb), which the
// model does not save.
struct ElementExtras {
  std::vector<double> limits;
  SparseTable<std::vector<double>> blocks;
  SparseTable<std::vector<double>> descriptors;
  SparseTable<double> data;
  SparseTable<double> marks;
};

// One element of the store: two cache lines, what a walk over the topology
// reads (kinds, rings, record, links) in place and the rest out of line,
// so that walking a large model stays in cache.
struct alignas(64) Element {
  int32_t number = 0;
  int32_t type = 0;  // stored type and subtype (lectyp)
  int32_t subtype = 0;
  int32_t userType = 0;  // giuuty
  int32_t userSubtype = 0;
  int32_t visual = KROLegacyShown;
  int32_t workspace = 0;
  int32_t support = 0;
  bool erased = false;
  // The element itself is not saved when the views made it for their own
  // use (KROLegacyKeepUnsaved).
  bool unsaved = false;
  ChainTable chains;
  std::vector<double> record;
  std::vector<int32_t> links;

  Element() = default;
  Element(const Element& other)
      : number(other.number), type(other.type), subtype(other.subtype), userType(other.userType),
        userSubtype(other.userSubtype), visual(other.visual), workspace(other.workspace), support(other.support),
        erased(other.erased), unsaved(other.unsaved), chains(other.chains), record(other.record),
        links(other.links), extras_(other.extras_ ? new ElementExtras(*other.extras_) : nullptr) {}
  Element(Element&&) noexcept = default;
  Element& operator=(const Element& other) {
    if (this != &other) *this = Element(other);
    return *this;
  }
  Element& operator=(Element&&) noexcept = default;

  // The extras to read (empty ones when the element has none) and to
  // write (made on the first write).
  const ElementExtras& Extras() const { return extras_ ? *extras_ : NoExtras(); }
  ElementExtras& EditExtras() {
    if (!extras_) extras_.reset(new ElementExtras);
    return *extras_;
  }
  void DropExtras() { extras_.reset(); }

 private:
  static const ElementExtras& NoExtras() {
    static const ElementExtras none;
    return none;
  }
  std::unique_ptr<ElementExtras> extras_;
};
static_assert(sizeof(Element) == 128, "an element is two cache lines");
static_assert(std::is_nothrow_move_constructible<Element>::value, "elements move in and out of their places cheaply");

// The elements of a store, element n at index n - 1, in blocks of a fixed
// number of elements that never move once made (a reserve puts its blocks
// in one piece of memory). A table grown by doubling
// moved every element each time it outgrew its room, reading and writing
// the whole model again from cold memory once it outgrew the caches; here
// adding an element touches only its own block, and an element keeps its
// address while others are added.
class ElementTable {
 public:
  static constexpr size_t kBlockShift = 8;
  static constexpr size_t kBlockSize = size_t{1} << kBlockShift;

  template <class T>
  class Iterator {
   public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = Element;
    using difference_type = std::ptrdiff_t;
    using pointer = T*;
    using reference = T&;
    Iterator(const ElementTable* table, size_t at) : table_(table), at_(at) {}
    reference operator*() const { return const_cast<T&>((*table_)[at_]); }
    pointer operator->() const { return &**this; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    Iterator& operator--() {
      --at_;
      return *this;
    }
    bool operator==(const Iterator& other) const { return at_ == other.at_; }
    bool operator!=(const Iterator& other) const { return at_ != other.at_; }

   private:
    const ElementTable* table_;
    size_t at_;
  };
  using iterator = Iterator<Element>;
  using const_iterator = Iterator<const Element>;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  ElementTable() = default;
  ElementTable(ElementTable&& other) noexcept { Swap(other); }
  ElementTable& operator=(ElementTable&& other) noexcept {
    if (this != &other) {
      ElementTable gone;
      Swap(other);
      gone.Swap(other);
    }
    return *this;
  }
  ElementTable(const ElementTable& other) { *this = other; }
  ElementTable& operator=(const ElementTable& other) {
    if (this == &other) return *this;
    resize(0);
    reserve(other.size());
    for (const Element& e : other) push_back(e);
    return *this;
  }
  ~ElementTable() {
    resize(0);
    for (Element* room : rooms_) ::operator delete(room, std::align_val_t(alignof(Element)));
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  Element& operator[](size_t at) { return blocks_[at >> kBlockShift][at & (kBlockSize - 1)]; }
  const Element& operator[](size_t at) const { return blocks_[at >> kBlockShift][at & (kBlockSize - 1)]; }
  Element& front() { return (*this)[0]; }
  const Element& front() const { return (*this)[0]; }
  Element& back() { return (*this)[size_ - 1]; }
  const Element& back() const { return (*this)[size_ - 1]; }
  iterator begin() { return iterator(this, 0); }
  iterator end() { return iterator(this, size_); }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size_); }
  reverse_iterator rbegin() { return reverse_iterator(end()); }
  reverse_iterator rend() { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

  // Makes room for count elements in all, in one piece of memory (a reader
  // that knows its count asks once; elements are made only when added).
  void reserve(size_t count) {
    const size_t wanted = (count + kBlockSize - 1) >> kBlockShift;
    if (wanted > blocks_.size()) Grow(wanted - blocks_.size());
  }
  Element& emplace_back() {
    Element* e = new (Next()) Element();
    ++size_;
    return *e;
  }
  void push_back(Element&& element) {
    new (Next()) Element(std::move(element));
    ++size_;
  }
  void push_back(const Element& element) {
    new (Next()) Element(element);
    ++size_;
  }
  // Drops the elements past count (their room kept for reuse) or adds
  // empty ones up to it.
  void resize(size_t count) {
    while (size_ > count) (*this)[--size_].~Element();
    while (size_ < count) emplace_back();
  }

 private:
  // Room for the next element, a new block when the last one is full.
  Element* Next() {
    if ((size_ >> kBlockShift) == blocks_.size()) Grow(1);
    return &(*this)[size_];
  }
  // Adds count blocks, unmade, in one piece of memory.
  void Grow(size_t count) {
    blocks_.reserve(blocks_.size() + count);
    rooms_.reserve(rooms_.size() + 1);
    auto* room = static_cast<Element*>(
        ::operator new(count * kBlockSize * sizeof(Element), std::align_val_t(alignof(Element))));
    rooms_.push_back(room);
    for (size_t i = 0; i < count; ++i) blocks_.push_back(room + i * kBlockSize);
  }
  void Swap(ElementTable& other) noexcept {
    blocks_.swap(other.blocks_);
    rooms_.swap(other.rooms_);
    std::swap(size_, other.size_);
  }

  std::vector<Element*> blocks_;  // kBlockSize elements' room each
  std::vector<Element*> rooms_;  // the pieces of memory the blocks lie in
  size_t size_ = 0;
};

struct ModelStore {
  NOVRAModel* owner = nullptr;
  int32_t number = 0;
  std::string name;
  double tolerances[5] = {0.001, 0.001, 1.0e6, 0.001, 0.001};
  int32_t currentWorkspace = 0;
  ElementTable elements;  // element n at index n - 1
  std::vector<std::unique_ptr<NOVRAEntity>> entities;  // element n's at index n - 1, made when asked

  // The live element of that number, or null.
  Element* Find(int32_t element);
  // The error word of a lookup: 0, KROLegacyErrNoElement or KROLegacyErrErased.
  int32_t Check(int32_t element) const;
  // A new element in the current workspace.
  Element& Add(int32_t type, int32_t subtype, int32_t userType, int32_t userSubtype);
  NOVRAEntity* Entity(int32_t element);
  // Drops the entity of an erased element.
  void DropEntity(int32_t element);
  // Removes element from its ring of that code.
  void Unlink(Element& element, int32_t chain);
  // Links element into owner's ring, before owner.
  int32_t Link(int32_t chain, int32_t element, int32_t owner);
};

// The current model's store, or null.
ModelStore* Current();
void SetCurrent(NOVRAModel* model);
// The store of a model argument: the model's, or the current one when null.
ModelStore* StoreOf(NOVRAModel* model);
// The live element of that number in the model's store (the current
// model's when null), or null with the error word in error; storeOut
// receives the store when there is one.
Element* FindElement(NOVRAModel* model, int32_t number, int32_t& error, ModelStore** storeOut = nullptr);

// Erases a live element as gieras does once it has found that no element is
// made of it, no set holds it and it is no workspace: unlinked from its
// rings, its contents dropped, its number kept erased. For a routine that
// made the element itself and knows this, without gieras's walks over the
// whole model.
void EraseUnheld(ModelStore& store, Element& element);

// Checks an element's record, limits and links as its type requires:
// finite values, radii and semi-axes above zero, non-zero directions,
// increasing knots, multiplicities at most degree + 1, counts matching the
// record's length, links to live elements. Answers an error word.
int32_t ValidateElement(const ModelStore& store, const Element& element, double resolution);

// Decoded NURBS data of a record at offset (curve: dimension 2 or 3).
struct NurbsCurveData {
  int32_t degree = 0;
  int32_t poleCount = 0;
  int32_t knotCount = 0;
  bool rational = false;
  double start = 0;
  double end = 0;
  const double* poles = nullptr;
  const double* weights = nullptr;
  const double* knots = nullptr;
  const double* multiplicities = nullptr;
};
// Reads and checks NURBS curve data of the given dimension from record.
int32_t ReadNurbsCurve(const std::vector<double>& record, int dimension, NurbsCurveData& data);

struct NurbsSurfaceData {
  int32_t degree[2] = {0, 0};
  int32_t count[2] = {0, 0};
  int32_t knotCount[2] = {0, 0};
  bool rational = false;
  double limits[4] = {0, 0, 0, 0};
  const double* poles = nullptr;
  const double* weights = nullptr;
  const double* knots[2] = {nullptr, nullptr};
  const double* multiplicities[2] = {nullptr, nullptr};
};
int32_t ReadNurbsSurface(const std::vector<double>& record, NurbsSurfaceData& data);

// Kind of a type-5 surface as stored (the surface-class block), -1 when none.
int32_t SurfaceKind(const Element& element);

}  // namespace kro_legacy

#endif
