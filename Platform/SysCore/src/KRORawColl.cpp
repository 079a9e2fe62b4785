// Raw collections of plain values.
#include "KRORawColl.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace kro_platform {

// Without a positive capacity nothing is allocated and _data stays null until the first growth.
template <class T>
RawColl<T>::RawColl(int capacity) : _data(nullptr), _size(0), _capacity(0) {
  if (capacity > 0) Reserve(capacity);
}

// A null array leaves the collection empty, although room for count values has already been
// reserved.
template <class T>
RawColl<T>::RawColl(const T* array, int count) : RawColl(count) {
  for (int i = 0; array && i < count; ++i) _data[i] = array[i];
  _size = (array && count > 0) ? count : 0;
}

// Copying an empty collection allocates nothing, because Reserve(0) returns at once.
template <class T>
RawColl<T>::RawColl(const RawColl& other) : KROCollecRoot(other), _data(nullptr), _size(0), _capacity(0) {
  Reserve(other._size);
  for (int i = 0; i < other._size; ++i) _data[i] = other._data[i];
  _size = other._size;
}

template <class T>
RawColl<T>& RawColl<T>::operator=(const RawColl& other) {
  if (this == &other) return *this;
  Reserve(other._size);
  for (int i = 0; i < other._size; ++i) _data[i] = other._data[i];
  _size = other._size;
  return *this;
}

template <class T>
RawColl<T>::~RawColl() {
  delete[] _data;
}

// The values are copied before the old block is deleted. Slots from _size upwards hold
// indeterminate values after this, and callers fill them before raising _size.
template <class T>
void RawColl<T>::Reserve(int capacity) {
  if (capacity <= _capacity) return;
  T* fresh = new T[static_cast<size_t>(capacity)];
  for (int i = 0; i < _size; ++i) fresh[i] = _data[i];
  delete[] _data;
  _data = fresh;
  _capacity = capacity;
}

template <class T>
void RawColl<T>::Size(int n) {
  if (n < 0) RaisePositionError("iSize >= 0", n, _size);
  Reserve(n);
  // Slots past the old size may hold removed or uninitialised values, so each is set to zero or
  // null as it comes into use.
  for (int i = _size; i < n; ++i) _data[i] = T();
  _size = n;
}

template <class T>
T& RawColl<T>::operator[](int position) {
  if (position < 1 || position > _size) RaisePositionError("iPos > 0 && iPos <= _Size", position, _size);
  return _data[position - 1];
}

template <class T>
T RawColl<T>::operator[](int position) const {
  if (position < 1 || position > _size) RaisePositionError("iPos > 0 && iPos <= _Size", position, _size);
  return _data[position - 1];
}

template <class T>
void RawColl<T>::Append(T value) {
  // Grows 0, 10, 20, 40 and so on. The fixed first step is needed because doubling a capacity of 0
  // would leave it at 0.
  if (_size == _capacity) Reserve(_capacity < 5 ? 10 : 2 * _capacity);
  _data[_size++] = value;
}

template <class T>
void RawColl<T>::Append(const RawColl& other) {
  const int n = other._size;  // other may be this collection
  // With capacity 10, 8 values plus 15 need 23, so the capacity goes to 40. On a self-append, the
  // loop below reads the new block and writes only from index n on, past the values it still has
  // to read.
  if (_size + n > _capacity) {
    int c = _capacity < 5 ? 10 : _capacity;
    while (c < _size + n) c *= 2;
    Reserve(c);
  }
  for (int i = 0; i < n; ++i) _data[_size + i] = other._data[i];
  _size += n;
}

template <class T>
void RawColl<T>::InsertAt(int position, T value) {
  if (position < 1 || position > _size + 1) RaisePositionError("iPos >= 1 && iPos <= _Size+1", position, _size);
  if (_size == _capacity) Reserve(_capacity < 5 ? 10 : 2 * _capacity);
  // Runs from the end downwards; going upwards would spread one value over all the slots after it.
  // The argument is a copy, so it survives the shift even if it came from this collection.
  for (int i = _size; i >= position; --i) _data[i] = _data[i - 1];
  _data[position - 1] = value;
  ++_size;
}

// Uses the == of T, so in the float and double collections a NaN is never found, and RemoveValue
// cannot take it out.
template <class T>
int RawColl<T>::Locate(T value, int from) const {
  for (int i = (from < 1 ? 1 : from); i <= _size; ++i)
    if (_data[i - 1] == value) return i;
  return 0;
}

template <class T>
int RawColl<T>::RemoveValue(T value) {
  const int position = Locate(value, 1);
  if (position) RemovePosition(position);
  return position;
}

template <class T>
int RawColl<T>::Remove(const RawColl& other) {
  // Emptying at once replaces a loop that would skip values as the collection shrinks: {1, 2, 3}
  // would lose 1 and 3 but keep 2.
  if (&other == this) {
    const int n = _size;
    _size = 0;
    return n;
  }
  int count = 0;
  for (int i = 0; i < other._size; ++i)
    if (RemoveValue(other._data[i])) ++count;
  return count;
}

// Closes the gap by moving each later value down one slot; the capacity is unchanged.
template <class T>
void RawColl<T>::RemovePosition(int position) {
  if (position < 1 || position > _size) RaisePositionError("iPos > 0 && iPos <= _Size", position, _size);
  for (int i = position; i < _size; ++i) _data[i - 1] = _data[i];
  --_size;
}

template <class T>
void RawColl<T>::RemoveAll(int mode) {
  _size = 0;
  if (mode == KROCollecReleaseMemory) {
    // The pointer and capacity must be reset together with the delete: the destructor deletes
    // _data again, and Append trusts _capacity when it decides whether to grow.
    delete[] _data;
    _data = nullptr;
    _capacity = 0;
  }
}

// {1, 2, 1} becomes {1, 2} and the answer is 1. A NaN equals nothing, itself included, so each one
// is kept.
template <class T>
int RawColl<T>::RemoveDuplicates(RawColl* removed) {
  std::vector<T> gone;
  int kept = 0;
  for (int i = 0; i < _size; ++i) {
    const T v = _data[i];
    bool seen = false;
    for (int j = 0; j < kept && !seen; ++j) seen = (_data[j] == v);
    if (seen)
      gone.push_back(v);
    else
      _data[kept++] = v;
  }
  _size = kept;
  if (removed)
    for (const T& v : gone) removed->Append(v);
  return static_cast<int>(gone.size());
}

// Equal means the same values in the same order. A collection holding a NaN is not even equal to
// itself.
template <class T>
bool RawColl<T>::operator==(const RawColl& other) const {
  if (_size != other._size) return false;
  for (int i = 0; i < _size; ++i)
    if (!(_data[i] == other._data[i])) return false;
  return true;
}

template <class T>
void RawColl<T>::Swap(int position1, int position2) {
  if (position1 < 1 || position1 > _size || position2 < 1 || position2 > _size)
    RaisePositionError("iPos1 > 0 && iPos1 <= _Size && iPos2 > 0 && iPos2 <= _Size",
                       (position1 < 1 || position1 > _size) ? position1 : position2, _size);
  const T t = _data[position1 - 1];
  _data[position1 - 1] = _data[position2 - 1];
  _data[position2 - 1] = t;
}

namespace {
template <class T>
struct RawSortContext {
  typename RawColl<T>::CompareFct compare;
  void* context;
};
// Passes the slot addresses straight on, so compare receives pointers to the values. For
// RawColl<void*> that is a pointer to the stored pointer, unlike in PtrListCore.
template <class T>
int RawSortThunk(const void* a, const void* b, void* arg) {
  const RawSortContext<T>* c = static_cast<const RawSortContext<T>*>(arg);
  return c->compare(c->context, static_cast<const T*>(a), static_cast<const T*>(b));
}
}  // namespace

// Sorts in place through a context on the stack that lasts for the call. The order of values that
// compare equal is not defined.
template <class T>
void RawColl<T>::QuickSortCore(CompareFct compare, void* context) {
  if (_size < 2 || !compare) return;
  RawSortContext<T> c{compare, context};
  qsort_r(_data, static_cast<size_t>(_size), sizeof(T), &RawSortThunk<T>, &c);
}

// Answers how many values fit: size 8 with max 5 gives 5. A null array gives the same count
// without copying, and a negative max gives 0.
template <class T>
int RawColl<T>::FillArray(T* array, int max) const {
  const int n = max < _size ? max : _size;
  for (int i = 0; array && i < n; ++i) array[i] = _data[i];
  return n < 0 ? 0 : n;
}

template <class T>
int RawColl<T>::NbOccur(T value) const {
  int n = 0;
  for (int i = 0; i < _size; ++i)
    if (_data[i] == value) ++n;
  return n;
}

// The smaller collection comes first whatever it holds, so {9} precedes {1, 2}. Only equal sizes
// are compared value by value, and the first difference decides.
template <class T>
int RawColl<T>::Compare(const RawColl& c1, const RawColl& c2, CompareFct compare, void* context) {
  if (c1._size < c2._size) return -1;
  if (c1._size > c2._size) return 1;
  for (int i = 0; i < c1._size; ++i) {
    int r;
    if (compare) {
      r = compare(context, &c1._data[i], &c2._data[i]);
    } else {
      const T a = c1._data[i], b = c2._data[i];
      // Uses only the < of T, so a NaN counts as equal to any number here, unlike in operator==.
      r = (a < b) ? -1 : (b < a) ? 1 : 0;
    }
    if (r) return r;
  }
  return 0;
}

// Keeps the order and repetitions of c1. The matches are gathered before the first Append, so out
// may be either input, and its existing values stay in front.
template <class T>
void RawColl<T>::Intersection(const RawColl& c1, const RawColl& c2, RawColl& out) {
  std::vector<T> common;
  for (int i = 0; i < c1._size; ++i)
    if (&c1 == &c2 || c2.Locate(c1._data[i], 1)) common.push_back(c1._data[i]);
  for (const T& v : common) out.Append(v);
}

// The member bodies are in this source file, so only the element types instantiated here can be
// linked from elsewhere.
template class RawColl<void*>;
template class RawColl<int>;
template class RawColl<long>;
template class RawColl<double>;
template class RawColl<float>;

}  // namespace kro_platform
