#ifndef KROListVal_h
#define KROListVal_h
#include <utility>
#include <vector>

#include "KROBaseUnknown.h"
#include "KROCollecRoot.h"
#include "KROUnicodeString.h"

// List of values (interface handles, strings) held by copy, positions from 1.
// Values are compared with ==, so handles compare as components. A position
// outside its range raises KROInternalError naming the failed condition.
template <class T>
class KROListVal : public KROCollecRoot {
 public:
  explicit KROListVal(int capacity = 0) {
    if (capacity > 0) _items.reserve(static_cast<size_t>(capacity));
  }
  KROListVal(const T* array, int count) {
    for (int i = 0; array && i < count; ++i) _items.push_back(array[i]);
  }
  KROListVal(const KROListVal&) = default;
  KROListVal& operator=(const KROListVal&) = default;
  ~KROListVal() override = default;

  int Size() const { return static_cast<int>(_items.size()); }
  void Size(int n) {
    if (n < 0) kro_platform::RaisePositionError("iSize >= 0", n, Size());
    _items.resize(static_cast<size_t>(n));
  }

  T& operator[](int position) {
    Check(position);
    return _items[static_cast<size_t>(position - 1)];
  }
  const T& operator[](int position) const {
    Check(position);
    return _items[static_cast<size_t>(position - 1)];
  }

  void Append(const T& value) { _items.push_back(value); }
  void Append(const KROListVal& other) {
    std::vector<T> copy(other._items);  // other may be this list
    _items.insert(_items.end(), copy.begin(), copy.end());
  }
  void InsertAt(int position, const T& value) {
    if (position < 1 || position > Size() + 1)
      kro_platform::RaisePositionError("iPos >= 1 && iPos <= _Size+1", position, Size());
    _items.insert(_items.begin() + (position - 1), value);
  }
  // First position at or after from holding an equal value; 0 when absent.
  int Locate(const T& value, int from = 1) const {
    for (int i = (from < 1 ? 1 : from); i <= Size(); ++i)
      if (_items[static_cast<size_t>(i - 1)] == value) return i;
    return 0;
  }
  // Removes the first equal value; answers its position, 0 when absent.
  int RemoveValue(const T& value) {
    const int position = Locate(value);
    if (position) _items.erase(_items.begin() + (position - 1));
    return position;
  }
  // Removes the first equal value of each value of other (everything when
  // other is this list); answers the number removed.
  int Remove(const KROListVal& other) {
    if (&other == this) {
      const int n = Size();
      _items.clear();
      return n;
    }
    int count = 0;
    for (const T& v : other._items)
      if (RemoveValue(v)) ++count;
    return count;
  }
  void RemovePosition(int position) {
    Check(position);
    _items.erase(_items.begin() + (position - 1));
  }
  void RemoveAll(int mode = KROCollecReleaseMemory) {
    _items.clear();
    if (mode == KROCollecReleaseMemory) _items.shrink_to_fit();
  }
  void Swap(int position1, int position2) {
    if (position1 < 1 || position1 > Size() || position2 < 1 || position2 > Size())
      kro_platform::RaisePositionError("iPos1 > 0 && iPos1 <= _Size && iPos2 > 0 && iPos2 <= _Size",
                                       (position1 < 1 || position1 > Size()) ? position1 : position2, Size());
    std::swap(_items[static_cast<size_t>(position1 - 1)], _items[static_cast<size_t>(position2 - 1)]);
  }
  bool operator==(const KROListVal& other) const {
    if (Size() != other.Size()) return false;
    for (size_t i = 0; i < _items.size(); ++i)
      if (!(_items[i] == other._items[i])) return false;
    return true;
  }
  bool operator!=(const KROListVal& other) const { return !(*this == other); }

 private:
  void Check(int position) const {
    if (position < 1 || position > Size()) kro_platform::RaisePositionError("iPos > 0 && iPos <= _Size", position, Size());
  }
  std::vector<T> _items;
};

// KRO_DECLARE_LISTVAL(KROUnicodeString) names KROListVal<KROUnicodeString>
// KROListValKROUnicodeString.
#define KRO_DECLARE_LISTVAL(Type) typedef KROListVal<Type> KROListVal##Type

KRO_DECLARE_LISTVAL(KROBaseUnknown_var);
KRO_DECLARE_LISTVAL(KROUnicodeString);

#endif
