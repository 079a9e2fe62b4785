#ifndef KROGraphicAttributeSet_h
#define KROGraphicAttributeSet_h
#include <cstdint>

#include "KROSceneExport.h"

// The graphic attributes of a representation as two words. The first word
// carries the look: its top byte is a colour index (0 when none), bit 8 hides
// the representation, and bits 4 and 5 (mask 0x30) carry the display mode of
// surfaces. The second word carries the transparency and line settings (255
// for an opaque default). A new set is the two words 0 and 255.
class KRO_SCENE_EXPORT KROGraphicAttributeSet {
 public:
  static constexpr uint32_t kHideBit = 0x100;
  static constexpr uint32_t kDisplayModeMask = 0x30;
  static constexpr int kColourShift = 24;

  KROGraphicAttributeSet() = default;
  KROGraphicAttributeSet(uint32_t first, uint32_t second) : _first(first), _second(second) {}

  uint32_t GetFirstWord() const { return _first; }
  uint32_t GetSecondWord() const { return _second; }
  void SetFirstWord(uint32_t word) { _first = word; }
  void SetSecondWord(uint32_t word) { _second = word; }

  // 1 while the hide bit is set.
  int IsHidden() const { return (_first & kHideBit) ? 1 : 0; }
  void SetHidden(int hidden) { _first = hidden ? (_first | kHideBit) : (_first & ~kHideBit); }
  // The colour index of the top byte; setting it keeps the lower 24 bits.
  unsigned int GetColourIndex() const { return _first >> kColourShift; }
  void SetColourIndex(unsigned int index) {
    _first = (_first & ((1u << kColourShift) - 1u)) | ((index & 0xFFu) << kColourShift);
  }

  bool operator==(const KROGraphicAttributeSet& other) const {
    return _first == other._first && _second == other._second;
  }
  bool operator!=(const KROGraphicAttributeSet& other) const { return !(*this == other); }

 private:
  uint32_t _first = 0;
  uint32_t _second = 255;
};

#endif
