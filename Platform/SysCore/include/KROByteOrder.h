/*
 * Reorders integers in two independent ways: the swap functions work on whole values, with the
 * host's order chosen at compile time, while the Put and Get functions move single bytes by shifts
 * and so give the same layout on every host. Put takes and Get returns plain host values; passing
 * one through KROHtonl first would reverse it twice on a little-endian host. The caller provides
 * 2, 4 or 8 accessible bytes at the given position.
 */
#ifndef KROByteOrder_h
#define KROByteOrder_h
#include <cstdint>
#include <cstring>

// Conversion between host and network byte order (most significant byte
// first), and big-endian reads and writes at any byte position of a buffer.

inline uint16_t KROSwap16(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }
inline uint32_t KROSwap32(uint32_t v) { return __builtin_bswap32(v); }
inline uint64_t KROSwap64(uint64_t v) { return __builtin_bswap64(v); }

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
inline uint16_t KROHtons(uint16_t v) { return v; }
inline uint32_t KROHtonl(uint32_t v) { return v; }
inline uint64_t KROHtonll(uint64_t v) { return v; }
#else
// On a little-endian host 0x1234 becomes 0x3412, whose bytes lie in memory as 12 34.
inline uint16_t KROHtons(uint16_t v) { return KROSwap16(v); }
inline uint32_t KROHtonl(uint32_t v) { return KROSwap32(v); }
inline uint64_t KROHtonll(uint64_t v) { return KROSwap64(v); }
#endif
// Swapping is its own inverse, so the same function serves both directions.
inline uint16_t KRONtohs(uint16_t v) { return KROHtons(v); }
inline uint32_t KRONtohl(uint32_t v) { return KROHtonl(v); }
inline uint64_t KRONtohll(uint64_t v) { return KROHtonll(v); }

// Big-endian values at an unaligned byte position.
inline void KROPutBE16(void* at, uint16_t v) {
  unsigned char* p = static_cast<unsigned char*>(at);
  p[0] = static_cast<unsigned char>(v >> 8);
  p[1] = static_cast<unsigned char>(v);
}
inline void KROPutBE32(void* at, uint32_t v) {
  unsigned char* p = static_cast<unsigned char*>(at);
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}
inline void KROPutBE64(void* at, uint64_t v) {
  // The high half goes first, at offsets 0 to 3.
  KROPutBE32(at, static_cast<uint32_t>(v >> 32));
  KROPutBE32(static_cast<unsigned char*>(at) + 4, static_cast<uint32_t>(v));
}
inline uint16_t KROGetBE16(const void* at) {
  const unsigned char* p = static_cast<const unsigned char*>(at);
  return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
inline uint32_t KROGetBE32(const void* at) {
  const unsigned char* p = static_cast<const unsigned char*>(at);
  // Each byte is widened before shifting: as a promoted signed int, 0x80 << 24 would not fit.
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}
inline uint64_t KROGetBE64(const void* at) {
  const unsigned char* p = static_cast<const unsigned char*>(at);
  // Without the 64-bit cast, shifting a 32-bit value by 32 would be undefined.
  return (static_cast<uint64_t>(KROGetBE32(p)) << 32) | KROGetBE32(p + 4);
}
// Little-endian 32-bit value at an unaligned byte position.
inline void KROPutLE32(void* at, uint32_t v) {
  unsigned char* p = static_cast<unsigned char*>(at);
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}
inline uint32_t KROGetLE32(const void* at) {
  const unsigned char* p = static_cast<const unsigned char*>(at);
  // Bytes 78 56 34 12 give 0x12345678.
  return (static_cast<uint32_t>(p[3]) << 24) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[1]) << 8) | static_cast<uint32_t>(p[0]);
}

#endif
