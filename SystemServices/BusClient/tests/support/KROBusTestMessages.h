#ifndef KROBusTestMessages_h
#define KROBusTestMessages_h
// Message classes of the bus client's tests, shared by the test program and
// the second client process.
#include <string>
#include <vector>

#include "KROBBDataMessage.h"
#include "KROICommMsg.h"
#include "KROIStreamMsg.h"

// Typed data: an int, an unsigned, a float, a double, a text, a variable
// double array and a variable byte array. Admitted for the bus.
class MsgX : public KROBBDataMessage {
  KRO_DECLARE_CLASS(MsgX)
 public:
  MsgX();
  int i = 0;
  unsigned int u = 0;
  float f = 0;
  double d = 0;
  std::string s;
  std::vector<double> values;
  std::vector<char> blob;

  HRESULT UnstreamData(const char* data, int length);
  HRESULT StreamData(char** data, int* length);
  HRESULT FreeStreamData(char* data, int length);
  HRESULT PrepareToSend();
  // Fails the next StreamData (a message that cannot be streamed out).
  bool failStreaming = false;
};

// A class that can be made by name but was never admitted for the bus.
class MsgHidden : public KROBBDataMessage {
  KRO_DECLARE_CLASS(MsgHidden)
 public:
  HRESULT UnstreamData(const char*, int) { return S_OK; }
  HRESULT StreamData(char** data, int* length) {
    *data = nullptr;
    *length = 0;
    return S_OK;
  }
  HRESULT FreeStreamData(char*, int) { return S_OK; }
  HRESULT PrepareToSend();
};

// The MsgX object behind a received message, or null.
MsgX* AsMsgX(KROICommMsg* message);

#endif
