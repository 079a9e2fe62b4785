// Pointer lists and the collection root.
#include "KROListPtr.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "KROError.h"

KROCollecRoot::~KROCollecRoot() = default;

namespace kro_platform {

// Builds the error with three parameters in a fixed order (condition, position, size) and throws
// it. Callers index their storage on the very next statement, so they depend on this function
// never returning. A null condition becomes an empty text.
void RaisePositionError(const char* condition, long position, long size) {
  KROInternalError* e = new KROInternalError(1, "PositionOutOfRange", "System");
  e->AddNLSParameter(condition ? condition : "");
  e->AddNLSParameter(std::to_string(position).c_str());
  e->AddNLSParameter(std::to_string(size).c_str());
  KRO_THROW(e);
}

// The list starts on its built-in array. From here on, _Storage == _Inline is the mark that no
// heap block is owned, and every release of memory tests it.
PtrListCore::PtrListCore(int capacity) : _Size(0), _Capacity(InlineCapacity), _Storage(_Inline) {
  std::memset(_Inline, 0, sizeof _Inline);
  if (capacity > InlineCapacity) Reserve(capacity);
}

// Delegating with other's size, not its capacity, makes the block just large enough before the
// copy. Only the pointers are copied, so both lists then refer to the same objects.
PtrListCore::PtrListCore(const PtrListCore& other) : PtrListCore(other._Size) {
  if (other._Size) std::memcpy(_Storage, other._Storage, sizeof(void*) * static_cast<size_t>(other._Size));
  _Size = other._Size;
}

// Existing storage is reused when it is large enough, so assigning a short list to a long one
// leaves the capacity as it was.
PtrListCore& PtrListCore::operator=(const PtrListCore& other) {
  if (this == &other) return *this;
  if (other._Size > _Capacity) Reserve(other._Size);
  if (other._Size) std::memcpy(_Storage, other._Storage, sizeof(void*) * static_cast<size_t>(other._Size));
  _Size = other._Size;
  return *this;
}

// Frees only the pointer array; the objects pointed to are left alone.
PtrListCore::~PtrListCore() {
  if (_Storage != _Inline) delete[] _Storage;
}

// Grows only, never shrinks. The old block is released after its contents are copied, and a failed
// allocation throws before any member has changed. Slots from _Size upwards stay uninitialised, so
// code that raises _Size must fill them.
void PtrListCore::Reserve(int capacity) {
  if (capacity <= _Capacity) return;
  void** fresh = new void*[static_cast<size_t>(capacity)];
  if (_Size) std::memcpy(fresh, _Storage, sizeof(void*) * static_cast<size_t>(_Size));
  if (_Storage != _Inline) delete[] _Storage;
  _Storage = fresh;
  _Capacity = capacity;
}

// Growing from 2 to 5 sets indexes 2, 3 and 4 to null, which also clears leftovers of elements
// removed earlier. Shrinking just lowers the count.
void PtrListCore::SetSize(int n) {
  if (n < 0) RaisePositionError("iSize >= 0", n, _Size);
  if (n > _Capacity) Reserve(n);
  for (int i = _Size; i < n; ++i) _Storage[i] = nullptr;
  _Size = n;
}

// Positions run from 1 to _Size, so position 1 is index 0. The returned reference points into the
// storage and is invalid once the list reallocates.
void*& PtrListCore::At(int position) {
  if (position < 1 || position > _Size) RaisePositionError("iPos > 0 && iPos <= _Size", position, _Size);
  return _Storage[position - 1];
}

void* PtrListCore::At(int position) const {
  if (position < 1 || position > _Size) RaisePositionError("iPos > 0 && iPos <= _Size", position, _Size);
  return _Storage[position - 1];
}

void PtrListCore::AppendCore(void* element) {
  if (_Size == _Capacity) Reserve(2 * _Capacity);
  _Storage[_Size++] = element;
}

// Capacity doubles until the sum fits: with capacity 10, 8 elements plus 15 need 23, so it goes
// 10, 20, 40.
void PtrListCore::AppendCore(const PtrListCore& other) {
  const int n = other._Size;  // read first: other may be this list
  if (_Size + n > _Capacity) {
    int c = _Capacity;
    while (c < _Size + n) c *= 2;
    Reserve(c);
  }
  // other._Storage is read after Reserve because a self-append has just moved that block too. The
  // copy then goes from indexes 0..n-1 to n..2n-1.
  if (n) std::memmove(_Storage + _Size, other._Storage, sizeof(void*) * static_cast<size_t>(n));
  _Size += n;
}

// Position _Size + 1 is allowed and appends, moving nothing. With 4 elements and position 2, the
// three pointers from index 1 move to index 2 and the new one takes index 1; the ranges overlap,
// hence memmove.
void PtrListCore::InsertAtCore(int position, void* element) {
  if (position < 1 || position > _Size + 1) RaisePositionError("iPos >= 1 && iPos <= _Size+1", position, _Size);
  if (_Size == _Capacity) Reserve(2 * _Capacity);
  std::memmove(_Storage + position, _Storage + position - 1, sizeof(void*) * static_cast<size_t>(_Size - position + 1));
  _Storage[position - 1] = element;
  ++_Size;
}

// Compares addresses, not the objects behind them. A start below 1 is taken as 1, a start past the
// end finds nothing, and 0 means not found, which no valid position can be.
int PtrListCore::LocateCore(const void* element, int from) const {
  for (int i = (from < 1 ? 1 : from); i <= _Size; ++i)
    if (_Storage[i - 1] == element) return i;
  return 0;
}

// Takes out the first occurrence only and answers the position it had, or 0 when it was absent.
int PtrListCore::RemoveValueCore(const void* element) {
  const int position = LocateCore(element, 1);
  if (position) RemovePositionCore(position);
  return position;
}

// Each entry of other removes at most one match: {A, A, B} minus {A} leaves {A, B} and answers 1.
int PtrListCore::RemoveCore(const PtrListCore& other) {
  // The loop below would walk a list that shrinks under it: {A, B, C} minus itself would remove A,
  // then C, and leave B. Emptying the list at once avoids that.
  if (&other == this) {
    const int n = _Size;
    _Size = 0;
    return n;
  }
  int count = 0;
  for (int i = 0; i < other._Size; ++i)
    if (RemoveValueCore(other._Storage[i])) ++count;
  return count;
}

void PtrListCore::RemovePositionCore(int position) {
  if (position < 1 || position > _Size) RaisePositionError("iPos > 0 && iPos <= _Size", position, _Size);
  std::memmove(_Storage + position - 1, _Storage + position, sizeof(void*) * static_cast<size_t>(_Size - position));
  --_Size;
}

// Any mode other than KROCollecReleaseMemory keeps the heap block for later appends. Releasing
// must also restore the inline pointer and its capacity, since the next append writes through
// them.
void PtrListCore::RemoveAllCore(int mode) {
  _Size = 0;
  if (mode == KROCollecReleaseMemory && _Storage != _Inline) {
    delete[] _Storage;
    _Storage = _Inline;
    _Capacity = InlineCapacity;
  }
}

// Compacts in place and keeps the order. kept never passes i, so no unread slot is overwritten:
// {A, null, B} becomes {A, B} and the answer is 1.
int PtrListCore::RemoveNullsCore() {
  int kept = 0;
  for (int i = 0; i < _Size; ++i)
    if (_Storage[i]) _Storage[kept++] = _Storage[i];
  const int removed = _Size - kept;
  _Size = kept;
  return removed;
}

// Keeps the first occurrence of each pointer in order: {A, B, A, A} becomes {A, B} and the answer
// is 2. Each element is compared with those kept so far, so the time grows with the square of the
// size.
int PtrListCore::RemoveDuplicatesCore(PtrListCore* removed) {
  std::vector<void*> gone;
  int kept = 0;
  for (int i = 0; i < _Size; ++i) {
    void* p = _Storage[i];
    bool seen = false;
    for (int j = 0; j < kept && !seen; ++j) seen = (_Storage[j] == p);
    if (seen)
      gone.push_back(p);
    else
      _Storage[kept++] = p;
  }
  // The new size is set before the duplicates are appended, so even when removed is this same list
  // they land after the kept elements.
  _Size = kept;
  if (removed)
    for (void* p : gone) removed->AppendCore(p);
  return static_cast<int>(gone.size());
}

bool PtrListCore::EqualCore(const PtrListCore& other) const {
  if (_Size != other._Size) return false;
  for (int i = 0; i < _Size; ++i)
    if (_Storage[i] != other._Storage[i]) return false;
  return true;
}

// Both positions are checked before anything moves, and the error carries the first one out of
// range.
void PtrListCore::SwapCore(int position1, int position2) {
  if (position1 < 1 || position1 > _Size || position2 < 1 || position2 > _Size)
    RaisePositionError("iPos1 > 0 && iPos1 <= _Size && iPos2 > 0 && iPos2 <= _Size",
                       (position1 < 1 || position1 > _Size) ? position1 : position2, _Size);
  void* t = _Storage[position1 - 1];
  _Storage[position1 - 1] = _Storage[position2 - 1];
  _Storage[position2 - 1] = t;
}

namespace {
struct SortContext {
  PtrListCore::CompareFct compare;
  void* context;
};
// qsort_r hands over the addresses of two slots. One dereference turns them into the stored
// pointers, so compare sees the elements themselves.
int SortThunk(const void* a, const void* b, void* arg) {
  const SortContext* c = static_cast<const SortContext*>(arg);
  return c->compare(c->context, *static_cast<void* const*>(a), *static_cast<void* const*>(b));
}
}  // namespace

// The context lives on the stack, which is enough because qsort_r finishes before this returns.
// Elements that compare equal may end up in any order. Without a compare function the list stays
// unsorted.
void PtrListCore::QuickSortCore(CompareFct compare, void* context) {
  if (_Size < 2 || !compare) return;
  SortContext c{compare, context};
  qsort_r(_Storage, static_cast<size_t>(_Size), sizeof(void*), &SortThunk, &c);
}

int PtrListCore::NbOccurCore(const void* element) const {
  int n = 0;
  for (int i = 0; i < _Size; ++i)
    if (_Storage[i] == element) ++n;
  return n;
}

// Size decides first, so a list of one element comes before any list of two, whatever they hold.
// Without a compare function, a difference gives 1 whichever list is first, so that result only
// separates equal from different.
int PtrListCore::CompareCore(const PtrListCore& l1, const PtrListCore& l2, CompareFct compare, void* context) {
  if (l1._Size < l2._Size) return -1;
  if (l1._Size > l2._Size) return 1;
  for (int i = 0; i < l1._Size; ++i) {
    const int r = compare ? compare(context, l1._Storage[i], l2._Storage[i])
                          : (l1._Storage[i] == l2._Storage[i] ? 0 : 1);
    if (r) return r;
  }
  return 0;
}

// Follows the order and repetitions of l1: {A, B, A} with {A} gives A, A. Matches are gathered
// first, so out may be l1 or l2, and they are added after whatever out already holds.
void PtrListCore::IntersectionCore(const PtrListCore& l1, const PtrListCore& l2, PtrListCore& out) {
  std::vector<void*> common;
  for (int i = 0; i < l1._Size; ++i)
    if (&l1 == &l2 || l2.LocateCore(l1._Storage[i], 1)) common.push_back(l1._Storage[i]);
  for (void* p : common) out.AppendCore(p);
}

}  // namespace kro_platform
