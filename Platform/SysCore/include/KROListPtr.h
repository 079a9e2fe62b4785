#ifndef KROListPtr_h
#define KROListPtr_h
#include "KROCollecRoot.h"
#include "KROSysCoreExport.h"

namespace kro_platform {

// Untyped core of the pointer lists: positions from 1, room for 10 pointers
// inside the object, a heap array beyond (the capacity doubles when a full
// list grows). Lists hold pointers only and never delete what they point to.
// A position outside its range raises KROInternalError naming the failed
// condition. The typed lists (KROListPtr<T>) add nothing but casts.
class KRO_SYSCORE_EXPORT PtrListCore : public KROCollecRoot {
 public:
  enum { InlineCapacity = 10 };
  // Comparison of two elements with a caller context: negative, 0, positive.
  typedef int (*CompareFct)(void* context, void* a, void* b);

  int Size() const { return _Size; }
  int Capacity() const { return _Capacity; }

 protected:
  explicit PtrListCore(int capacity = 0);
  PtrListCore(const PtrListCore& other);
  PtrListCore& operator=(const PtrListCore& other);
  ~PtrListCore() override;

  void SetSize(int n);                   // truncates, or extends with nulls
  void*& At(int position);               // 1..size
  void* At(int position) const;
  void AppendCore(void* element);
  void AppendCore(const PtrListCore& other);
  void InsertAtCore(int position, void* element);  // 1..size+1
  int LocateCore(const void* element, int from) const;
  int RemoveValueCore(const void* element);
  int RemoveCore(const PtrListCore& other);
  void RemovePositionCore(int position);  // 1..size
  void RemoveAllCore(int mode);
  int RemoveNullsCore();
  int RemoveDuplicatesCore(PtrListCore* removed);
  bool EqualCore(const PtrListCore& other) const;
  void SwapCore(int position1, int position2);
  void QuickSortCore(CompareFct compare, void* context);
  int NbOccurCore(const void* element) const;
  void** StorageCore() { return _Storage; }
  static int CompareCore(const PtrListCore& l1, const PtrListCore& l2, CompareFct compare, void* context);
  static void IntersectionCore(const PtrListCore& l1, const PtrListCore& l2, PtrListCore& out);

 private:
  void Reserve(int capacity);

  int _Size;
  int _Capacity;
  void* _Inline[InlineCapacity];
  void** _Storage;  // _Inline or a heap array
};

inline void* ToVoid(const void* p) { return const_cast<void*>(p); }

}  // namespace kro_platform

// Typed pointer list. See kro_platform::PtrListCore for the rules.
template <class T>
class KROListPtr : public kro_platform::PtrListCore {
 public:
  explicit KROListPtr(int capacity = 0) : PtrListCore(capacity) {}
  KROListPtr(T* const* array, int count) : PtrListCore(count) {
    for (int i = 0; array && i < count; ++i) AppendCore(kro_platform::ToVoid(array[i]));
  }
  KROListPtr(const KROListPtr&) = default;
  KROListPtr& operator=(const KROListPtr&) = default;
  ~KROListPtr() override = default;

  using PtrListCore::Size;
  void Size(int n) { SetSize(n); }

  // 1-based access.
  T*& operator[](int position) { return reinterpret_cast<T*&>(At(position)); }
  T* operator[](int position) const { return static_cast<T*>(At(position)); }

  void Append(T* element) { AppendCore(kro_platform::ToVoid(element)); }
  void Append(const KROListPtr& other) { AppendCore(other); }
  void InsertAt(int position, T* element) { InsertAtCore(position, kro_platform::ToVoid(element)); }
  // First position at or after from holding element; 0 when absent.
  int Locate(const T* element, int from = 1) const { return LocateCore(element, from); }
  // Removes the first occurrence; answers its position, 0 when absent.
  int RemoveValue(const T* element) { return RemoveValueCore(element); }
  // Removes the first occurrence of each element of other (everything when
  // other is this list); answers the number removed.
  int Remove(const KROListPtr& other) { return RemoveCore(other); }
  void RemovePosition(int position) { RemovePositionCore(position); }
  void RemoveAll(int mode = KROCollecReleaseMemory) { RemoveAllCore(mode); }
  int RemoveNulls() { return RemoveNullsCore(); }
  // Keeps first occurrences; the removed pointers go to removed when given.
  int RemoveDuplicates(KROListPtr* removed = nullptr) { return RemoveDuplicatesCore(removed); }
  bool operator==(const KROListPtr& other) const { return EqualCore(other); }
  bool operator!=(const KROListPtr& other) const { return !EqualCore(other); }
  void Swap(int position1, int position2) { SwapCore(position1, position2); }
  // Sorts with the caller's comparison cmp(T*, T*) -> int (not stable).
  template <class F>
  void QuickSort(F compare) {
    QuickSortCore(&Trampoline<F>, &compare);
  }
  // Copies at most max pointers into array; answers how many.
  int FillArray(T** array, int max) const {
    int n = (max < Size()) ? max : Size();
    for (int i = 0; i < n; ++i) array[i] = (*this)[i + 1];
    return n < 0 ? 0 : n;
  }
  int NbOccur(const T* element) const { return NbOccurCore(element); }
  T** Storage() { return reinterpret_cast<T**>(StorageCore()); }

  // -1 when l1 is shorter, 1 when longer, else the first non-zero result of
  // compare on the elements in order, else 0.
  template <class F>
  static int Compare(const KROListPtr& l1, const KROListPtr& l2, F compare) {
    return CompareCore(l1, l2, &Trampoline<F>, &compare);
  }
  // Appends to out the elements of l1 found in l2 (all of l1 when both are
  // the same list).
  static void Intersection(const KROListPtr& l1, const KROListPtr& l2, KROListPtr& out) {
    IntersectionCore(l1, l2, out);
  }

 private:
  template <class F>
  static int Trampoline(void* context, void* a, void* b) {
    return (*static_cast<F*>(context))(static_cast<T*>(a), static_cast<T*>(b));
  }
};

// KRO_DECLARE_LISTPTR(KROFace) names KROListPtr<KROFace> KROListPtrKROFace.
// The element class needs no definition (a declaration is enough).
#define KRO_DECLARE_LISTPTR(Class) typedef KROListPtr<Class> KROListPtr##Class

class KROBaseUnknown;
KRO_DECLARE_LISTPTR(KROBaseUnknown);

#endif
