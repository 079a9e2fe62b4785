#ifndef KRORawColl_h
#define KRORawColl_h
#include "KROCollecRoot.h"
#include "KROSysCoreExport.h"

namespace kro_platform {

// Growable array of plain values, positions from 1. A position outside its
// range raises KROInternalError naming the failed condition. The value
// kinds are fixed: KRORawCollPV (untyped pointers, never owned),
// KRORawCollint, KRORawColllong, KRORawColldouble, KRORawCollfloat.
template <class T>
class KRO_SYSCORE_EXPORT RawColl : public KROCollecRoot {
 public:
  typedef int (*CompareFct)(void* context, const T* a, const T* b);

  explicit RawColl(int capacity = 0);
  RawColl(const T* array, int count);
  RawColl(const RawColl& other);
  RawColl& operator=(const RawColl& other);
  ~RawColl() override;

  int Size() const { return _size; }
  void Size(int n);  // truncates, or extends with zeros
  int Capacity() const { return _capacity; }

  T& operator[](int position);  // 1..size
  T operator[](int position) const;

  void Append(T value);
  void Append(const RawColl& other);
  void InsertAt(int position, T value);  // 1..size+1
  // First position at or after from holding value; 0 when absent.
  int Locate(T value, int from = 1) const;
  // Removes the first occurrence; answers its position, 0 when absent.
  int RemoveValue(T value);
  // Removes the first occurrence of each value of other (everything when
  // other is this collection); answers the number removed.
  int Remove(const RawColl& other);
  void RemovePosition(int position);  // 1..size
  void RemoveAll(int mode = KROCollecReleaseMemory);
  // Keeps first occurrences; the removed values go to removed when given.
  int RemoveDuplicates(RawColl* removed = nullptr);
  bool operator==(const RawColl& other) const;
  bool operator!=(const RawColl& other) const { return !(*this == other); }
  void Swap(int position1, int position2);
  // Sorts with the caller's comparison cmp(const T*, const T*) -> int (not stable).
  template <class F>
  void QuickSort(F compare) {
    QuickSortCore(&Trampoline<F>, &compare);
  }
  void QuickSortCore(CompareFct compare, void* context);
  // Copies at most max values into array; answers how many.
  int FillArray(T* array, int max) const;
  int NbOccur(T value) const;
  T* Storage() { return _data; }
  const T* Storage() const { return _data; }

  // -1 when c1 is shorter, 1 when longer, else the first non-zero result of
  // compare in order (plain value order without a comparison), else 0.
  static int Compare(const RawColl& c1, const RawColl& c2, CompareFct compare = nullptr, void* context = nullptr);
  template <class F>
  static int Compare(const RawColl& c1, const RawColl& c2, F compare) {
    return Compare(c1, c2, &Trampoline<F>, &compare);
  }
  // Appends to out the values of c1 found in c2 (all of c1 when both are the same).
  static void Intersection(const RawColl& c1, const RawColl& c2, RawColl& out);

 private:
  template <class F>
  static int Trampoline(void* context, const T* a, const T* b) {
    return (*static_cast<F*>(context))(a, b);
  }
  void Reserve(int capacity);

  T* _data;
  int _size;
  int _capacity;
};

extern template class RawColl<void*>;
extern template class RawColl<int>;
extern template class RawColl<long>;
extern template class RawColl<double>;
extern template class RawColl<float>;

}  // namespace kro_platform

#define KRO_DEFINE_RAWCOLL(Name, Type)                          \
  class KRO_SYSCORE_EXPORT Name : public kro_platform::RawColl<Type> { \
   public:                                                      \
    using kro_platform::RawColl<Type>::RawColl;                 \
  };

KRO_DEFINE_RAWCOLL(KRORawCollPV, void*)
KRO_DEFINE_RAWCOLL(KRORawCollint, int)
KRO_DEFINE_RAWCOLL(KRORawColllong, long)
KRO_DEFINE_RAWCOLL(KRORawColldouble, double)
KRO_DEFINE_RAWCOLL(KRORawCollfloat, float)
#undef KRO_DEFINE_RAWCOLL

#endif
