// The typed data stream of messages.
#include "KROBBDataMessage.h"

#include <cstdlib>
#include <cstring>

#include "KROByteOrder.h"
#include "KROSockets.h"

KRO_IMPLEMENT_CLASS(KROBBDataMessage, KROBBMessage, "System")

namespace {
// No data of one message can exceed what the socket layer carries.
const unsigned long long kMaxData = KRO_SOCKET_MAX_MESSAGE;

// Rounds up to a multiple of 1024: 0 stays 0, 1 gives 1024, 1024 stays 1024 and 1025 gives 2048.
unsigned long long RoundUp1024(unsigned long long n) { return ((n + 1023) / 1024) * 1024; }

// Single values and array elements go through the same encoders, so an array has the same bytes as
// its elements streamed one by one.
void Enc16(unsigned char* at, uint16_t v) { KROPutBE16(at, v); }
void Enc32(unsigned char* at, uint32_t v) { KROPutBE32(at, v); }
// The bits are copied with memcpy because reading a float through an integer pointer would break
// the aliasing rules. No numeric conversion takes place: with IEEE floats, 1.0f becomes
// 0x3F800000.
uint32_t FloatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}
uint64_t DoubleBits(double d) {
  uint64_t u;
  std::memcpy(&u, &d, 8);
  return u;
}
float BitsFloat(uint32_t u) {
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}
double BitsDouble(uint64_t u) {
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}
}  // namespace

// _mode is 0 when idle, 1 while writing and 2 while reading. _owned is the block this object
// allocated; _buffer is the one in use, which is _owned when writing but the caller's data when
// reading. _capacity is the allocated size when writing and the length of the data when reading.
KROBBDataMessage::KROBBDataMessage() : _mode(0), _buffer(nullptr), _position(0), _capacity(0), _owned(nullptr) {}

// Buffers obtained from EndStream die with the object.
KROBBDataMessage::~KROBBDataMessage() { ResetStreamData(); }

// ------------------------------------------------------------------ writing

HRESULT KROBBDataMessage::BeginStream() {
  // The caller may still read the buffer the last EndStream handed out.
  if (_owned) _earlier.push_back(_owned);
  // The pointer must be cleared once the block is in _earlier: otherwise the next Grow would
  // realloc that block, and a pointer given out by EndStream could become stale.
  _owned = nullptr;
  _buffer = nullptr;
  _position = 0;
  _capacity = 0;
  _mode = 1;
  return S_OK;
}

// Makes room for need bytes in total by adding step to the capacity, not by doubling it. With 1024
// bytes allocated and 1022 used, a 4-byte value needs 1026, so the capacity becomes 2048. The
// block may move, so addresses into _buffer must be computed after this call.
bool KROBBDataMessage::Grow(unsigned long long need, unsigned long long step) {
  if (need <= _capacity) return true;
  unsigned long long capacity = _capacity + step;
  // The limit applies to the enlarged capacity, not just to the bytes needed. Refusing here leaves
  // the buffer and its contents as they were.
  if (capacity < need || capacity > kMaxData) return false;
  char* grown = static_cast<char*>(std::realloc(_owned, static_cast<size_t>(capacity)));
  // A failed realloc keeps the old block valid, so _owned is replaced only after this test and
  // what was already written survives.
  if (!grown) return false;
  _owned = grown;
  _buffer = grown;
  _capacity = static_cast<unsigned int>(capacity);
  return true;
}

// Common path of the single values: appends n bytes with no padding or alignment, so a byte
// followed by an int takes 5 bytes. The sum is made in 64 bits so that it cannot wrap. On failure
// the position does not move.
HRESULT KROBBDataMessage::Put(const void* bytes, unsigned int n) {
  if (_mode != 1) return E_FAIL;
  if (!Grow(static_cast<unsigned long long>(_position) + n, 1024)) return E_FAIL;
  std::memcpy(_buffer + _position, bytes, n);
  _position += n;
  return S_OK;
}

HRESULT KROBBDataMessage::StreamByte(char value) { return Put(&value, 1); }

HRESULT KROBBDataMessage::StreamShort(short value) {
  unsigned char b[2];
  Enc16(b, static_cast<uint16_t>(value));
  return Put(b, 2);
}

HRESULT KROBBDataMessage::StreamUnsignedShort(unsigned short value) {
  unsigned char b[2];
  Enc16(b, value);
  return Put(b, 2);
}

HRESULT KROBBDataMessage::StreamInt(int value) {
  unsigned char b[4];
  Enc32(b, static_cast<uint32_t>(value));
  return Put(b, 4);
}

HRESULT KROBBDataMessage::StreamUnsigned(unsigned int value) {
  unsigned char b[4];
  Enc32(b, value);
  return Put(b, 4);
}

HRESULT KROBBDataMessage::StreamFloat(float value) {
  unsigned char b[4];
  Enc32(b, FloatBits(value));
  return Put(b, 4);
}

HRESULT KROBBDataMessage::StreamDouble(double value) {
  unsigned char b[8];
  KROPutBE64(b, DoubleBits(value));
  return Put(b, 8);
}

// Writes the characters and their terminator, without a length in front; the terminator is how the
// reader finds the end. An empty text takes one byte, while a null one is refused.
HRESULT KROBBDataMessage::StreamString(const char* text) {
  if (_mode != 1 || !text) return E_FAIL;
  size_t len = std::strlen(text);
  if (len >= kMaxData) return E_FAIL;
  unsigned long long need = static_cast<unsigned long long>(_position) + len + 1;
  // The step is len + 1 rounded up to 1024, which counts the terminator: 1023 characters give
  // 1024, and 1024 characters give 2048.
  if (_capacity < need && !Grow(need, ((len + 1024) / 1024) * 1024)) return E_FAIL;
  std::memcpy(_buffer + _position, text, len + 1);
  _position += static_cast<unsigned int>(len + 1);
  return S_OK;
}

HRESULT KROBBDataMessage::StreamFixedByteArray(const char* values, unsigned int count) {
  if (_mode != 1 || (!values && count)) return E_FAIL;
  unsigned long long need = static_cast<unsigned long long>(_position) + count;
  if (_capacity < need && !Grow(need, ((static_cast<unsigned long long>(count) + 1023) / 1024) * 1024)) return E_FAIL;
  // With a count of 0, values may be null and _buffer may not be allocated yet, and memcpy must
  // not be given null pointers even for zero bytes.
  if (count) std::memcpy(_buffer + _position, values, count);
  _position += count;
  return S_OK;
}

// Appends count elements, each converted by enc directly in the buffer. Space for the whole array
// is obtained first, so a failure writes no element. The byte count is computed in 64 bits because
// count * sizeof(T) can exceed 32 bits.
template <class T, class Enc>
HRESULT KROBBDataMessage::PutArray(const T* values, unsigned int count, Enc enc) {
  if (_mode != 1 || (!values && count)) return E_FAIL;
  unsigned long long bytes = static_cast<unsigned long long>(count) * sizeof(T);
  unsigned long long need = _position + bytes;
  if (need > _capacity && !Grow(need, RoundUp1024(bytes))) return E_FAIL;
  unsigned char* at = reinterpret_cast<unsigned char*>(_buffer) + _position;
  for (unsigned int i = 0; i < count; ++i, at += sizeof(T)) enc(at, values[i]);
  _position += static_cast<unsigned int>(bytes);
  return S_OK;
}

// Each typed array operation only supplies its encoder. The cast to unsigned keeps the bits of
// negative values, and the reading side casts them back.
HRESULT KROBBDataMessage::StreamFixedIntArray(const int* values, unsigned int count) {
  return PutArray(values, count, [](unsigned char* at, int v) { Enc32(at, static_cast<uint32_t>(v)); });
}
HRESULT KROBBDataMessage::StreamFixedUnsignedArray(const unsigned int* values, unsigned int count) {
  return PutArray(values, count, [](unsigned char* at, unsigned int v) { Enc32(at, v); });
}
HRESULT KROBBDataMessage::StreamFixedShortArray(const short* values, unsigned int count) {
  return PutArray(values, count, [](unsigned char* at, short v) { Enc16(at, static_cast<uint16_t>(v)); });
}
HRESULT KROBBDataMessage::StreamFixedUnsignedShortArray(const unsigned short* values, unsigned int count) {
  return PutArray(values, count, [](unsigned char* at, unsigned short v) { Enc16(at, v); });
}
HRESULT KROBBDataMessage::StreamFixedFloatArray(const float* values, unsigned int count) {
  return PutArray(values, count, [](unsigned char* at, float v) { Enc32(at, FloatBits(v)); });
}
HRESULT KROBBDataMessage::StreamFixedDoubleArray(const double* values, unsigned int count) {
  return PutArray(values, count, [](unsigned char* at, double v) { KROPutBE64(at, DoubleBits(v)); });
}

// A variable array: its count as an int, then the elements. Nothing is
// written when the elements cannot be.
#define KRO_BB_VARIABLE(Name, Fixed, T)                                                        \
  HRESULT KROBBDataMessage::Name(const T* values, unsigned int count) {                        \
    if (_mode != 1 || (!values && count) || count > 0x7FFFFFFFu) return E_FAIL;                \
    unsigned int position = _position;                                                         \
    if (StreamInt(static_cast<int>(count)) != S_OK) return E_FAIL;                             \
    HRESULT hr = Fixed(values, count);                                                         \
    if (hr != S_OK) _position = position;                                                      \
    return hr;                                                                                 \
  }
// The count travels as an int, hence the refusal above 0x7FFFFFFF. Three shorts take 4 + 6 = 10
// bytes. If the elements fail after the count was written, restoring _position drops the count,
// though the capacity gained is kept.
KRO_BB_VARIABLE(StreamVariableByteArray, StreamFixedByteArray, char)
KRO_BB_VARIABLE(StreamVariableIntArray, StreamFixedIntArray, int)
KRO_BB_VARIABLE(StreamVariableUnsignedArray, StreamFixedUnsignedArray, unsigned int)
KRO_BB_VARIABLE(StreamVariableShortArray, StreamFixedShortArray, short)
KRO_BB_VARIABLE(StreamVariableUnsignedShortArray, StreamFixedUnsignedShortArray, unsigned short)
KRO_BB_VARIABLE(StreamVariableFloatArray, StreamFixedFloatArray, float)
KRO_BB_VARIABLE(StreamVariableDoubleArray, StreamFixedDoubleArray, double)
#undef KRO_BB_VARIABLE

char* KROBBDataMessage::EndStream(unsigned int* length) {
  // A second call without a new BeginStream gives null and leaves *length untouched.
  if (_mode != 1) return nullptr;
  if (length) *length = _position;
  _mode = 0;
  // The object keeps ownership: the caller must not free the buffer, which lasts until
  // ResetStreamData or destruction. When nothing was written no block exists, so the result is
  // null with a length of 0.
  return _buffer;
}

// Frees the current block and those set aside by BeginStream. _mode is left alone: a write in
// progress can go on from an empty buffer, while reads fail until a new BeginUnstream because
// _buffer is null.
HRESULT KROBBDataMessage::ResetStreamData() {
  for (char* b : _earlier) std::free(b);
  _earlier.clear();
  std::free(_owned);
  _owned = nullptr;
  _buffer = nullptr;
  _position = 0;
  _capacity = 0;
  return S_OK;
}

// ------------------------------------------------------------------ reading

HRESULT KROBBDataMessage::BeginUnstream(const char* data, unsigned int length) {
  // A new read starts only from idle, so a previous write or read must first be closed with
  // EndStream or EndUnstream.
  if (_mode != 0 || (!data && length)) return E_FAIL;
  // The data stays the caller's. The const is cast away only because _buffer also serves for
  // writing; BeginStream clears _buffer before any write can happen.
  _buffer = const_cast<char*>(data);
  _position = 0;
  _capacity = length;
  _mode = 2;
  return S_OK;
}

// True when n more bytes can be read. Comparing n with the remainder, instead of adding it to
// _position, avoids an overflow: with a capacity of 10 and a position of 7, 3 bytes pass and 4 do
// not.
bool KROBBDataMessage::Remains(unsigned long long n) const {
  return _mode == 2 && _buffer && _position <= _capacity && n <= _capacity - _position;
}

// The single-value reads share one pattern: the test comes first, so on failure neither *value nor
// the position changes and the caller may try another read.
HRESULT KROBBDataMessage::UnstreamByte(char* value) {
  if (!value || !Remains(1)) return E_FAIL;
  *value = _buffer[_position];
  _position += 1;
  return S_OK;
}

HRESULT KROBBDataMessage::UnstreamShort(short* value) {
  if (!value || !Remains(2)) return E_FAIL;
  *value = static_cast<short>(KROGetBE16(_buffer + _position));
  _position += 2;
  return S_OK;
}

HRESULT KROBBDataMessage::UnstreamUnsignedShort(unsigned short* value) {
  if (!value || !Remains(2)) return E_FAIL;
  *value = KROGetBE16(_buffer + _position);
  _position += 2;
  return S_OK;
}

HRESULT KROBBDataMessage::UnstreamInt(int* value) {
  if (!value || !Remains(4)) return E_FAIL;
  *value = static_cast<int>(KROGetBE32(_buffer + _position));
  _position += 4;
  return S_OK;
}

HRESULT KROBBDataMessage::UnstreamUnsigned(unsigned int* value) {
  if (!value || !Remains(4)) return E_FAIL;
  *value = KROGetBE32(_buffer + _position);
  _position += 4;
  return S_OK;
}

HRESULT KROBBDataMessage::UnstreamFloat(float* value) {
  if (!value || !Remains(4)) return E_FAIL;
  *value = BitsFloat(KROGetBE32(_buffer + _position));
  _position += 4;
  return S_OK;
}

HRESULT KROBBDataMessage::UnstreamDouble(double* value) {
  if (!value || !Remains(8)) return E_FAIL;
  *value = BitsDouble(KROGetBE64(_buffer + _position));
  _position += 8;
  return S_OK;
}

// Looks for the terminator from the current position. For "abc" the size is 4; when no terminator
// is found, all the remaining bytes count as characters, plus one for the terminator that
// UnstreamString adds.
HRESULT KROBBDataMessage::UnstreamNeededStringLength(unsigned int* size) {
  if (!size || !_buffer || _position > _capacity) return E_FAIL;
  const char* start = _buffer + _position;
  const void* end = std::memchr(start, 0, _capacity - _position);
  unsigned int chars = end ? static_cast<unsigned int>(static_cast<const char*>(end) - start) : _capacity - _position;
  *size = chars + 1;
  return S_OK;
}

// Copies up to the terminator or, without one, to the end of the data, and always terminates the
// result on success. At the very end of the data it gives an empty text.
HRESULT KROBBDataMessage::UnstreamString(char* text, unsigned int capacity) {
  if (!text || !_buffer || _mode != 2 || _position > _capacity) return E_FAIL;
  const char* start = _buffer + _position;
  unsigned int left = _capacity - _position;
  const void* end = std::memchr(start, 0, left);
  unsigned int chars = end ? static_cast<unsigned int>(static_cast<const char*>(end) - start) : left;
  // A text that does not fit is refused rather than cut, and the position stays put, so the caller
  // can retry with a larger destination.
  if (static_cast<unsigned long long>(chars) + 1 > capacity) return E_FAIL;
  std::memcpy(text, start, chars);
  text[chars] = 0;
  // Steps over the terminator only if there was one; otherwise the position would pass the end of
  // the data.
  _position += chars + (end ? 1 : 0);
  return S_OK;
}

HRESULT KROBBDataMessage::UnstreamFixedByteArray(char* values, unsigned int count) {
  // Unlike the other array reads, this one refuses a count of 0, so a caller must skip it for an
  // empty array.
  if (!values || count == 0 || !Remains(count)) return E_FAIL;
  std::memcpy(values, _buffer + _position, count);
  _position += count;
  return S_OK;
}

HRESULT KROBBDataMessage::UnstreamVariableArrayLength(int* count) {
  if (!count || !_buffer || _mode != 2) return E_FAIL;
  // When fewer than 4 bytes are left, the result is an empty array and S_OK, not a failure.
  // Otherwise the count is given as received, without comparing it with the bytes left.
  if (UnstreamInt(count) != S_OK) *count = 0;
  return S_OK;
}

// Reads count elements through dec, the counterpart of PutArray. The size of the whole array is
// tested first, so a short buffer leaves values and the position unchanged.
template <class T, class Dec>
HRESULT KROBBDataMessage::GetArray(T* values, unsigned int count, Dec dec) {
  unsigned long long bytes = static_cast<unsigned long long>(count) * sizeof(T);
  if ((!values && count) || !Remains(bytes)) return E_FAIL;
  const unsigned char* at = reinterpret_cast<const unsigned char*>(_buffer) + _position;
  for (unsigned int i = 0; i < count; ++i, at += sizeof(T)) values[i] = dec(at);
  _position += static_cast<unsigned int>(bytes);
  return S_OK;
}

// Each decoder must undo the encoder of the matching Stream operation, here the bits of a float
// carried as a 32-bit integer.
HRESULT KROBBDataMessage::UnstreamFixedFloatArray(float* values, unsigned int count) {
  return GetArray(values, count, [](const unsigned char* at) { return BitsFloat(KROGetBE32(at)); });
}
HRESULT KROBBDataMessage::UnstreamFixedDoubleArray(double* values, unsigned int count) {
  return GetArray(values, count, [](const unsigned char* at) { return BitsDouble(KROGetBE64(at)); });
}
HRESULT KROBBDataMessage::UnstreamFixedShortArray(short* values, unsigned int count) {
  return GetArray(values, count, [](const unsigned char* at) { return static_cast<short>(KROGetBE16(at)); });
}
HRESULT KROBBDataMessage::UnstreamFixedUnsignedShortArray(unsigned short* values, unsigned int count) {
  return GetArray(values, count, [](const unsigned char* at) { return static_cast<unsigned short>(KROGetBE16(at)); });
}
HRESULT KROBBDataMessage::UnstreamFixedIntArray(int* values, unsigned int count) {
  return GetArray(values, count, [](const unsigned char* at) { return static_cast<int>(KROGetBE32(at)); });
}
HRESULT KROBBDataMessage::UnstreamFixedUnsignedArray(unsigned int* values, unsigned int count) {
  return GetArray(values, count, [](const unsigned char* at) { return KROGetBE32(at); });
}

// Bytes left unread are not an error. Returning to idle is what lets BeginUnstream be called
// again.
HRESULT KROBBDataMessage::EndUnstream() {
  if (_mode != 2) return E_FAIL;
  _mode = 0;
  return S_OK;
}
