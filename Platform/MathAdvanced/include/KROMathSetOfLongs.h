/*
 * Names list operations for 32-bit integers: adding, reading and counting go straight to the
 * KROListVal base, with no test for duplicates or range here.
 */
#ifndef KROMathSetOfLongs_h
#define KROMathSetOfLongs_h
#include <cstdint>

#include "KROListVal.h"

// A growable set of 32-bit integers, positions from 1.
class KROMathSetOfLongs : public KROListVal<int32_t> {
 public:
  explicit KROMathSetOfLongs(int capacity = 0) : KROListVal<int32_t>(capacity) {}
  int GetNumberOfLongs() const { return Size(); }
  int32_t GetLong(int position) const { return (*this)[position]; }
  void AddLong(int32_t value) { Append(value); }
};
#endif
