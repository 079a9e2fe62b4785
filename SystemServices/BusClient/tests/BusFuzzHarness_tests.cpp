// The fuzz harness reaches the data parser: a well-formed data message fed
// through its entry is framed, created by its registered class and read
// whole; the same message cut short is not.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <vector>

#include "KROBBDataMessage.h"
#include "KROBackboneHeader.h"
#include "KROBusFuzzHarness.h"

namespace {

// A "FuzzMsg" message as it travels: the header, then the data written by
// the client's own streaming (one value of each type the class reads).
std::vector<uint8_t> FuzzMessage() {
  KROBBDataMessage* d = new KROBBDataMessage;
  d->BeginStream();
  const double values[2] = {1.25, -3.5};
  d->StreamInt(-5);
  d->StreamUnsigned(7u);
  d->StreamFloat(-1.5f);
  d->StreamDouble(3.25);
  d->StreamString("hello");
  d->StreamVariableDoubleArray(values, 2);
  unsigned int n = 0;
  const char* data = d->EndStream(&n);

  KROBackboneHeader h;
  std::memset(&h, 0, sizeof h);
  h.v = htons(1);
  h.hsz = htons(KRO_BB_HEADER_SIZE);
  for (int i = 0; i < 16; ++i) h.sid[i] = static_cast<unsigned char>(i);
  h.rid = htonl(1);
  std::strcpy(h.msg, "FuzzMsg");
  std::strcpy(h.app, "AppB");
  std::memset(h.answerRoute, 0xFF, sizeof h.answerRoute);
  h.sz = htonl(KRO_BB_HEADER_SIZE + n);
  std::vector<uint8_t> bytes(sizeof h + n);
  std::memcpy(bytes.data(), &h, sizeof h);
  std::memcpy(bytes.data() + sizeof h, data, n);
  d->ResetStreamData();
  d->Release();
  return bytes;
}

}  // namespace

TEST(BusFuzzHarness, AWellFormedDataMessageIsUnstreamedAndACutOneIsNot) {
  KROBusFuzzRegister();
  const std::vector<uint8_t> message = FuzzMessage();
  const long before = KROBusFuzzUnstreamedCount();
  EXPECT_EQ(KROBusFuzzOneInput(message.data(), message.size()), 0);
  EXPECT_EQ(KROBusFuzzUnstreamedCount(), before + 1);
  EXPECT_EQ(KROBusFuzzOneInput(message.data(), message.size() - 1), 0);
  EXPECT_EQ(KROBusFuzzUnstreamedCount(), before + 1);
}
