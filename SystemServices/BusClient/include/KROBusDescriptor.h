#ifndef KROBusDescriptor_h
#define KROBusDescriptor_h
#include <cstdint>
#include "KROBusClientExport.h"

// Identification of a bus: four 32-bit words, compared word by word.
// The default bus has four zero words. A named bus has word 0 equal to 0 and
// the first 12 characters of its name in bytes 4 to 15, zero-filled.
struct KROBusDescriptor {
  uint32_t word[4];
};

inline bool operator==(const KROBusDescriptor& a, const KROBusDescriptor& b) {
  return a.word[0] == b.word[0] && a.word[1] == b.word[1] && a.word[2] == b.word[2] && a.word[3] == b.word[3];
}
inline bool operator!=(const KROBusDescriptor& a, const KROBusDescriptor& b) { return !(a == b); }

// The default bus: all four words zero.
KRO_BUSCLIENT_EXPORT KROBusDescriptor KROGetDefaultBus();

#endif
