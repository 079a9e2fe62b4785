#ifndef KROBBDataMessage_h
#define KROBBDataMessage_h
#include <vector>

#include "KROBBMessage.h"
#include "KROBusClientExport.h"

// Typed data of a message: writes bytes, 16- and 32-bit integers, IEEE 754
// single and double floats, zero-terminated texts and arrays, all most
// significant byte first, into a growing buffer, and reads them back from a
// received buffer with bounds checks.
//
// Modes: 0 idle, 1 writing (BeginStream .. EndStream), 2 reading
// (BeginUnstream .. EndUnstream). An operation of the wrong mode, or one that
// does not fit, answers E_FAIL and changes nothing. Fixed arrays carry no
// count; variable arrays carry their count as an int first.
class KRO_BUSCLIENT_EXPORT KROBBDataMessage : public KROBBMessage {
  KRO_DECLARE_CLASS(KROBBDataMessage)
 public:
  KROBBDataMessage();
  KROBBDataMessage(const KROBBDataMessage&) = delete;
  KROBBDataMessage& operator=(const KROBBDataMessage&) = delete;

  // Writing. BeginStream starts a new empty buffer in any mode; a buffer
  // left from an earlier stream (one EndStream handed out) stays readable
  // until ResetStreamData.
  virtual HRESULT BeginStream();
  virtual HRESULT StreamByte(char value);
  virtual HRESULT StreamShort(short value);
  virtual HRESULT StreamUnsignedShort(unsigned short value);
  virtual HRESULT StreamInt(int value);
  virtual HRESULT StreamUnsigned(unsigned int value);
  virtual HRESULT StreamFloat(float value);
  virtual HRESULT StreamDouble(double value);
  virtual HRESULT StreamString(const char* text);
  virtual HRESULT StreamFixedByteArray(const char* values, unsigned int count);
  virtual HRESULT StreamVariableByteArray(const char* values, unsigned int count);
  virtual HRESULT StreamFixedIntArray(const int* values, unsigned int count);
  virtual HRESULT StreamVariableIntArray(const int* values, unsigned int count);
  virtual HRESULT StreamFixedUnsignedArray(const unsigned int* values, unsigned int count);
  virtual HRESULT StreamVariableUnsignedArray(const unsigned int* values, unsigned int count);
  virtual HRESULT StreamFixedShortArray(const short* values, unsigned int count);
  virtual HRESULT StreamVariableShortArray(const short* values, unsigned int count);
  virtual HRESULT StreamFixedUnsignedShortArray(const unsigned short* values, unsigned int count);
  virtual HRESULT StreamVariableUnsignedShortArray(const unsigned short* values, unsigned int count);
  virtual HRESULT StreamFixedFloatArray(const float* values, unsigned int count);
  virtual HRESULT StreamVariableFloatArray(const float* values, unsigned int count);
  virtual HRESULT StreamFixedDoubleArray(const double* values, unsigned int count);
  virtual HRESULT StreamVariableDoubleArray(const double* values, unsigned int count);
  // Ends writing: the buffer (it stays with this object until
  // ResetStreamData), its length in *length when given; none when not writing.
  virtual char* EndStream(unsigned int* length);
  // Releases the written buffers, if any (the current one and those of
  // earlier streams); a buffer being read is only forgotten.
  virtual HRESULT ResetStreamData();

  // Reading, in place, from a buffer that the caller keeps.
  virtual HRESULT BeginUnstream(const char* data, unsigned int length);
  virtual HRESULT UnstreamByte(char* value);
  virtual HRESULT UnstreamShort(short* value);
  virtual HRESULT UnstreamUnsignedShort(unsigned short* value);
  virtual HRESULT UnstreamInt(int* value);
  virtual HRESULT UnstreamUnsigned(unsigned int* value);
  virtual HRESULT UnstreamFloat(float* value);
  virtual HRESULT UnstreamDouble(double* value);
  // Copies the characters up to the terminator (or to the end of the data
  // when none follows) into text and terminates the copy; fails when the copy
  // and its terminator need more than capacity bytes.
  virtual HRESULT UnstreamString(char* text, unsigned int capacity);
  // count bytes (count > 0).
  virtual HRESULT UnstreamFixedByteArray(char* values, unsigned int count);
  // The count of a variable array; 0 (and success) when too few bytes remain.
  virtual HRESULT UnstreamVariableArrayLength(int* count);
  // Size a destination needs for UnstreamString at the current position:
  // the characters up to the terminator or the end of the data, plus one.
  virtual HRESULT UnstreamNeededStringLength(unsigned int* size);
  virtual HRESULT UnstreamFixedFloatArray(float* values, unsigned int count);
  virtual HRESULT UnstreamFixedDoubleArray(double* values, unsigned int count);
  virtual HRESULT UnstreamFixedShortArray(short* values, unsigned int count);
  virtual HRESULT UnstreamFixedUnsignedShortArray(unsigned short* values, unsigned int count);
  virtual HRESULT UnstreamFixedIntArray(int* values, unsigned int count);
  virtual HRESULT UnstreamFixedUnsignedArray(unsigned int* values, unsigned int count);
  virtual HRESULT EndUnstream();

  int GetMode() const { return _mode; }
  unsigned int GetPosition() const { return _position; }
  unsigned int GetCapacity() const { return _capacity; }

 protected:
  ~KROBBDataMessage() override;

 private:
  // Makes room for n more bytes by the growth step given; false when it cannot.
  bool Grow(unsigned long long need, unsigned long long step);
  HRESULT Put(const void* bytes, unsigned int n);
  bool Remains(unsigned long long n) const;
  template <class T, class Enc>
  HRESULT PutArray(const T* values, unsigned int count, Enc enc);
  template <class T, class Dec>
  HRESULT GetArray(T* values, unsigned int count, Dec dec);

  int _mode;
  char* _buffer;          // written buffer, or the data being read
  unsigned int _position;  // bytes written or read so far
  unsigned int _capacity;  // size of the written buffer, or length of the data being read
  char* _owned;           // the buffer this object allocated, until ResetStreamData
  std::vector<char*> _earlier;  // buffers of earlier streams, until ResetStreamData
};

#endif
