#ifndef KROAttributeStore_h
#define KROAttributeStore_h
#include <cstddef>
#include <cstdint>
#include <vector>

#include "KROKernelExport.h"

// Keyed values on one factory object. One value per key; putting replaces;
// getting a missing key answers absent and never raises. A value is an int32,
// an int16, a double, a pointer-sized word, six doubles (a box) or a byte
// block copied in.
class KRO_KERNEL_EXPORT KROAttributeStore {
 public:
  enum Kind { None = 0, Int32 = 1, Int16 = 2, Double = 3, Pointer = 4, Box = 5, Bytes = 6 };

  struct Value {
    int32_t key = 0;
    int kind = None;
    int mode = 0;
    int32_t i32 = 0;
    int16_t i16 = 0;
    double d = 0.0;
    intptr_t ptr = 0;
    double box[6] = {0, 0, 0, 0, 0, 0};
    std::vector<unsigned char> bytes;
  };

  KROAttributeStore() = default;
  ~KROAttributeStore();

  void Put(const Value& v);
  const Value* Find(int32_t key) const;
  // Removes the value; the key's clean-up call-back runs first when one is registered.
  int Delete(int32_t key, void* owner);
  void DeleteAll(void* owner);
  int GetCount() const { return static_cast<int>(_values.size()); }
  const Value& GetValue(int i) const { return _values[i]; }  // 0-based, internal
  bool Empty() const { return _values.empty(); }

 private:
  std::vector<Value> _values;  // in insertion order
};

// Call-back run when a value under its key is deleted or its object removed:
// (owner object, value, caller data).
typedef void (*KROAttributeCleanUp)(void* owner, const KROAttributeStore::Value& value, void* callerData);

// Process-wide attribute keys, unique, starting at 1,000,000.
KRO_KERNEL_EXPORT int32_t KROGiveUniqueAttributeKey();
KRO_KERNEL_EXPORT void KROSetAttributeCleanUp(int32_t key, KROAttributeCleanUp fct, void* callerData);
#endif
