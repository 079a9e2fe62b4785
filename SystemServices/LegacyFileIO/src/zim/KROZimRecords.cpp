// Reading and writing records: length cards and data parts in turn.
#include <cerrno>
#include <cstring>

#include "KROZimInternal.h"

using kro_zim::Report;

namespace {

const char kRead[] = "KROZimRead";
const char kWrite[] = "KROZimWrite";

int ReadMessage(int result) {
  switch (result) {
    case 3: return 35;
    case 14: return 24;
    case 25: return 12;
    default: return 22;
  }
}

int ReadFail(int result) { return Report(kRead, result, ReadMessage(result)); }

// Result of a failed fmread.
int FromReadService() {
  // Code 33 is reported as the end of the member (3) and code 19 as 15; anything else becomes the
  // general read failure 16.
  const int code = fmerror();
  return code == 33 ? 3 : (code == 19 ? 15 : 16);
}

// Pads to a whole card: with 80-byte cards a length of 100 needs 60 more. The outer remainder
// turns a full card into 0, so 160 needs none. A clfile member has no filler.
int64_t Filler(const KROZimFile* m, int64_t length) {
  return m->clfile ? 0 : (kro_zim::kCard - length % kro_zim::kCard) % kro_zim::kCard;
}

int WriteFail(int result, int systemError = 0) {
  // A full disk changes only the traced message; the caller still receives the result passed in.
  const int message = result == 21 ? 19 : (result == 14 ? 24 : (result == 25 ? 12 : (systemError == ENOSPC ? 21 : 20)));
  return Report(kWrite, result, message);
}

// Writes bytes and the filler after them; false on failure.
bool WritePart(KROZimFile* m, const void* bytes, int64_t length) {
  static const unsigned char kBlanks[kro_zim::kCard] = {
#define KRO_B8 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40
      KRO_B8, KRO_B8, KRO_B8, KRO_B8, KRO_B8, KRO_B8, KRO_B8, KRO_B8, KRO_B8, KRO_B8
#undef KRO_B8
  };
  if (fmwrite(m->handle, bytes, length) != 0) return false;
  const int64_t fill = Filler(m, length);
  return fill == 0 || fmwrite(m->handle, kBlanks, fill) == 0;
}

}  // namespace

// Calls alternate: state 2 reads a length card into buffer, state 1 reads or skips the data it
// announced. The state changes only after success, so a failed call does not move on to the other
// half.
int KROZimRead(KROZimFile* m, void* buffer, int32_t* length) {
  if (!m || !m->handle) return ReadFail(25);
  if (!length || !buffer) return ReadFail(14);
  if (m->readState == 2) {
    // A length card always delivers four bytes, so a positive length must be 4; zero or less is
    // replaced by 4.
    if (*length != 4 && *length >= 1) return ReadFail(14);
    if (*length < 1) *length = 4;
    const int64_t cardSize = m->clfile ? 4 : kro_zim::kCard;
    unsigned char card[kro_zim::kCard];
    if (fmread(m->handle, card, cardSize) != 0) return ReadFail(FromReadService());
    const bool end = card[0] == 0xFF && card[1] == 0xFF && card[2] == 0xFF && card[3] == 0xFF;
    const int32_t recordLength = static_cast<int32_t>((uint32_t(card[0]) << 24) | (uint32_t(card[1]) << 16) |
                                                      (uint32_t(card[2]) << 8) | card[3]);
    const int64_t size = kro_fm::DataSize(m->handle);
    // The position is already past the card here, so this is what remains for data. A card
    // announcing 500 bytes with 300 left is refused with 16, before the caller sizes a buffer from
    // it.
    const int64_t left = size - kro_fm::Position(m->handle);
    if (end || recordLength < 0 || size < 0 || recordLength > left) {
      // Not a record: stay before the card, so the member reads the same again.
      fmlseek(m->handle, -cardSize, 1);
      return ReadFail(end ? 3 : 16);
    }
    m->recordLength = recordLength;
    std::memcpy(buffer, &recordLength, 4);
    m->readState = 1;
    return Report(kRead, 0, 0);
  }
  // Zero takes the whole record and returns its length, a positive length must match exactly, and
  // a negative one skips the data without touching buffer or length.
  if (*length > 0 && *length != m->recordLength) return ReadFail(14);
  if (*length < 0) {
    if (fmlseek(m->handle, m->recordLength, 1) < 0) return ReadFail(15);
  } else {
    if (fmread(m->handle, buffer, m->recordLength) != 0) return ReadFail(FromReadService());
    *length = m->recordLength;
  }
  const int64_t fill = Filler(m, m->recordLength);
  // The filler has to be passed over, or the next call would read blanks as a length card.
  if (fill && fmlseek(m->handle, fill, 1) < 0) return ReadFail(15);
  m->readState = 2;
  return Report(kRead, 0, 0);
}

// The first call of a pair only keeps the length card in memory; the second writes card and data
// together. A length without its data therefore never reaches the file.
int KROZimWrite(KROZimFile* m, const void* buffer, int32_t* length) {
  if (!m || !m->handle) return WriteFail(25);
  if (m->mode == 3) return WriteFail(21);
  if (!length || !buffer) return WriteFail(14);
  if (m->writeAlternation == 0) {
    int32_t recordLength = 0;
    // The caller's length is in machine byte order; the card stores it high byte first, as
    // KROZimRead expects.
    if (*length == 4) std::memcpy(&recordLength, buffer, 4);
    // A record holds at least one byte (its data part cannot be empty).
    if (*length != 4 || recordLength < 1) return WriteFail(14);
    m->pendingCard[0] = static_cast<unsigned char>(uint32_t(recordLength) >> 24);
    m->pendingCard[1] = static_cast<unsigned char>(uint32_t(recordLength) >> 16);
    m->pendingCard[2] = static_cast<unsigned char>(uint32_t(recordLength) >> 8);
    m->pendingCard[3] = static_cast<unsigned char>(recordLength);
    m->announcedLength = recordLength;
    m->writeAlternation = 1;
    return Report(kWrite, 0, 0);
  }
  // The data must be the record that its length card announced.
  if (*length < 1 || *length != m->announcedLength) return WriteFail(14);
  // Taken before the card is written, so that a failure can go back to the start of the whole
  // record.
  const int64_t at = kro_fm::Position(m->handle);
  if (!WritePart(m, m->pendingCard, 4) || !WritePart(m, buffer, *length)) {
    // errno is saved first because the seek may change it. writeAlternation stays 1, so a retry
    // passes only the data again.
    const int e = errno;
    fmlseek(m->handle, at, 0);  // the next attempt writes the record again from its start
    return WriteFail(22, e);
  }
  // Keeps the lowest offset written. KROZimClose uses it as the commit offset, and its negative
  // start value means that nothing was written.
  if (m->firstRecordWrite < 0 || at < m->firstRecordWrite) m->firstRecordWrite = at;
  m->writeAlternation = 0;
  return Report(kWrite, 0, 0);
}
