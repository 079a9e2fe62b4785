#ifndef KROGUID_h
#define KROGUID_h
#include <cstdint>
#include <cstring>
#include "KROSysCoreExport.h"

// A 16-byte identifier, laid out as on the wire and in files.
struct KROGUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
typedef KROGUID IID;
typedef KROGUID CLSID;

inline bool operator==(const KROGUID& a, const KROGUID& b) { return std::memcmp(&a, &b, sizeof(KROGUID)) == 0; }
inline bool operator!=(const KROGUID& a, const KROGUID& b) { return !(a == b); }

// Identifier derived from a name: stable across runs and builds.
KRO_SYSCORE_EXPORT KROGUID KROGuidFromName(const char* name);
#endif
