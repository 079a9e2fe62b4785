/*
 * Declares a typed stream that works both ways. A writer calls BeginStream, then the Stream
 * operations, then EndStream to get the bytes; a reader gives such bytes to BeginUnstream, takes
 * the values out and closes with EndUnstream. In KROBBDataMessage the bytes carry no type marks,
 * so a reader must ask for the same types in the same order as they were written.
 */
#ifndef KROIBBStreamer_h
#define KROIBBStreamer_h
#include "KROBaseUnknown.h"
#include "KROBusClientExport.h"

// The typed data stream offered to any component (see KROBBDataMessage for
// the meaning of each operation). Every operation answers 0 or E_FAIL unless
// stated.
class KRO_BUSCLIENT_EXPORT KROIBBStreamer : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIBBStreamer)
 public:
  virtual HRESULT BeginStream() = 0;
  virtual HRESULT StreamByte(char value) = 0;
  virtual HRESULT StreamShort(short value) = 0;
  virtual HRESULT StreamUnsignedShort(unsigned short value) = 0;
  virtual HRESULT StreamInt(int value) = 0;
  virtual HRESULT StreamUnsigned(unsigned int value) = 0;
  virtual HRESULT StreamFloat(float value) = 0;
  virtual HRESULT StreamDouble(double value) = 0;
  virtual HRESULT StreamString(const char* text) = 0;
  // A fixed array is written as bare elements, so the reader must already know the count; a
  // variable one puts its count in front as an int.
  virtual HRESULT StreamFixedByteArray(const char* values, unsigned int count) = 0;
  virtual HRESULT StreamVariableByteArray(const char* values, unsigned int count) = 0;
  virtual HRESULT StreamFixedIntArray(const int* values, unsigned int count) = 0;
  virtual HRESULT StreamVariableIntArray(const int* values, unsigned int count) = 0;
  virtual HRESULT StreamFixedUnsignedArray(const unsigned int* values, unsigned int count) = 0;
  virtual HRESULT StreamVariableUnsignedArray(const unsigned int* values, unsigned int count) = 0;
  virtual HRESULT StreamFixedShortArray(const short* values, unsigned int count) = 0;
  virtual HRESULT StreamVariableShortArray(const short* values, unsigned int count) = 0;
  virtual HRESULT StreamFixedUnsignedShortArray(const unsigned short* values, unsigned int count) = 0;
  virtual HRESULT StreamVariableUnsignedShortArray(const unsigned short* values, unsigned int count) = 0;
  virtual HRESULT StreamFixedFloatArray(const float* values, unsigned int count) = 0;
  virtual HRESULT StreamVariableFloatArray(const float* values, unsigned int count) = 0;
  virtual HRESULT StreamFixedDoubleArray(const double* values, unsigned int count) = 0;
  virtual HRESULT StreamVariableDoubleArray(const double* values, unsigned int count) = 0;
  // The written buffer (none when not streaming); *length gets its size.
  virtual char* EndStream(unsigned int* length) = 0;
  // In KROBBDataMessage this frees every buffer that EndStream has handed out, so those pointers
  // must no longer be used afterwards.
  virtual HRESULT ResetStreamData() = 0;
  // KROBBDataMessage reads straight from data without copying it, so the caller keeps it alive and
  // unchanged until the last read.
  virtual HRESULT BeginUnstream(const char* data, unsigned int length) = 0;
  virtual HRESULT UnstreamByte(char* value) = 0;
  virtual HRESULT UnstreamShort(short* value) = 0;
  virtual HRESULT UnstreamUnsignedShort(unsigned short* value) = 0;
  virtual HRESULT UnstreamInt(int* value) = 0;
  virtual HRESULT UnstreamUnsigned(unsigned int* value) = 0;
  virtual HRESULT UnstreamFloat(float* value) = 0;
  virtual HRESULT UnstreamDouble(double* value) = 0;
  // Copies a text into a destination of capacity bytes (terminator included).
  virtual HRESULT UnstreamString(char* text, unsigned int capacity) = 0;
  virtual HRESULT UnstreamFixedByteArray(char* values, unsigned int count) = 0;
  // Reads the count in front of a variable array; the elements are then read with the
  // UnstreamFixed operation of their type.
  virtual HRESULT UnstreamVariableArrayLength(int* count) = 0;
  // Tells the capacity that the next UnstreamString needs, terminator included, without moving the
  // reading position.
  virtual HRESULT UnstreamNeededStringLength(unsigned int* size) = 0;
  virtual HRESULT UnstreamFixedFloatArray(float* values, unsigned int count) = 0;
  virtual HRESULT UnstreamFixedDoubleArray(double* values, unsigned int count) = 0;
  virtual HRESULT UnstreamFixedShortArray(short* values, unsigned int count) = 0;
  virtual HRESULT UnstreamFixedUnsignedShortArray(unsigned short* values, unsigned int count) = 0;
  virtual HRESULT UnstreamFixedIntArray(int* values, unsigned int count) = 0;
  virtual HRESULT UnstreamFixedUnsignedArray(unsigned int* values, unsigned int count) = 0;
  virtual HRESULT EndUnstream() = 0;
};
KRO_DECLARE_HANDLER(KROIBBStreamer);

#endif
