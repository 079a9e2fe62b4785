#ifndef SdaiInternal_h
#define SdaiInternal_h
// Stored values, the model's arena and the model's private data.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "StepRuntimeSession.h"

namespace kro_platform {

// Tags of stored values.
enum SdaiTag : uint8_t {
  TagUnset = 0,
  TagInteger,
  TagReal,
  TagBoolean,
  TagLogical,
  TagString,
  TagBinary,
  TagEnum,
  TagSelect,    // a typed value: p -> SelectRep
  TagInstance,
  TagAggr,
  TagRef        // unresolved reference to a label while a file is read
};

struct StringRep {
  uint32_t length;
  char text[1];  // length bytes and a zero
};

struct SelectRep;

// One stored value: 16 bytes, no allocation for scalars.
struct SdaiValue {
  uint8_t tag;
  uint8_t pad[3];
  uint32_t aux;  // enumerations: the position (the union holds the type)
  union {
    int64_t i;
    double r;
    StringRep* s;
    SelectRep* sel;
    SdaiAppInstance* inst;
    SdaiAggrInstance* aggr;
    const SdaiType* type;
  };
};
static_assert(sizeof(SdaiValue) == 16, "compact values");

struct SelectRep {
  const SdaiType* type;  // the chosen defined type (or enumeration/entity)
  SdaiValue value;       // enumerations keep their type in the chosen type
  const SdaiType* enumType;
};

// Lets the system back the 2 MB pages within [p, p + bytes) with huge pages:
// large arrays filled at once then take a page fault per 2 MB, not per 4 KB.
void AdviseHugePages(const void* p, size_t bytes);

// Bump allocator: blocks of 1 MB and more, given back together with the
// model. Blocks given back are kept for the next models (up to a bound), so
// that reading file after file reuses memory the process already holds.
class Arena {
 public:
  Arena() = default;
  ~Arena();
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  void* Allocate(size_t bytes) {
    bytes = (bytes + 7) & ~size_t(7);
    if (bytes > _left) Grow(bytes);
    void* p = _next;
    _next += bytes;
    _left -= bytes;
    return p;
  }
  size_t Reserved() const { return _reserved; }

 private:
  void Grow(size_t bytes);
  struct Block {
    char* p;
    size_t size;
  };
  std::vector<Block> _blocks;
  char* _next = nullptr;
  size_t _left = 0;
  size_t _reserved = 0;
};

class SdaiModelData {
 public:
  std::string name;
  SdaiRepo* repo = nullptr;
  const SdaiSchema* schema = nullptr;
  Arena arena;
  std::vector<SdaiAppInstance*> instances;
  long long nextLabel = 1;
  // Label index, built on the first lookup and kept up to date afterwards.
  mutable std::unordered_map<long long, SdaiAppInstance*> byLabel;
  mutable bool indexed = false;

  StringRep* MakeString(const char* text, size_t length);
  // Registers a new instance (label already set).
  void Add(SdaiAppInstance* instance);
};

// The enumeration type behind a type (through defined types), or null.
const SdaiType* EnumerationOf(const SdaiType* type);
// Conversions between handles and stored values. ToStored answers false
// (with an error event) when the value does not fit the type (null type: any).
bool ToStored(SdaiModel* model, const SdaiType* type, const SdaiPrimitiveH& value, SdaiValue& out);
void RaiseEvent(int code, const std::string& message);

// Accessors on handles for the file writer.
const char* SelectTypeName(const SdaiValue& v);

}  // namespace kro_platform

#endif
