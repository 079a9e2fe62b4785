// The typed data stream: encodings, growth, bounds and the streamer
// interface offered to any component.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "KROBBDataMessage.h"
#include "KROBBServiceMsg.h"
#include "KROIBBStreamer.h"
#include "KROMessageReceiver.h"
#include "KroTestBus.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A data message released at the end of the scope.
struct Data {
  // The message is created with one reference, which the destructor gives back through Release, so
  // a Data must not be copied: two copies would release the same reference twice.
  KROBBDataMessage* m = new KROBBDataMessage;
  ~Data() { m->Release(); }
  KROBBDataMessage* operator->() { return m; }
  // Ends the stream and copies its bytes, so the result stays valid after the message is released.
  // A null buffer from EndStream becomes an empty vector, so writing in the wrong mode shows up as
  // a mismatch and not as a crash.
  Bytes Written() {
    unsigned int n = 0;
    char* b = m->EndStream(&n);
    return b ? Bytes(b, b + n) : Bytes();
  }
};

// Each case is compared with the whole stream, so a stray prefix or padding byte fails just as a
// wrong byte order does. Variable arrays put a four-byte count before their elements and fixed
// arrays do not: three ints take 4 + 12 = 16 bytes, two fixed shorts take 4.
TEST(DataStream, EncodingsAreBigEndianAsLaidDown) {
  const double pi = 3.141592653589793;
  const short shorts[2] = {-2, 0x1234};
  const int ints[3] = {1, -1, 0x01020304};
  const float floats[1] = {-1.5f};
  struct Case {
    const char* what;
    // std::function gives one type to lambdas with and without captures, so all cases fit in one
    // table.
    std::function<HRESULT(KROBBDataMessage*)> write;
    Bytes expected;
  } cases[] = {
      {"byte", [](KROBBDataMessage* m) { return m->StreamByte('\x7f'); }, {0x7f}},
      {"short", [](KROBBDataMessage* m) { return m->StreamShort(-2); }, {0xFF, 0xFE}},
      {"unsigned short", [](KROBBDataMessage* m) { return m->StreamUnsignedShort(0xA1B2); }, {0xA1, 0xB2}},
      {"int", [](KROBBDataMessage* m) { return m->StreamInt(-5); }, {0xFF, 0xFF, 0xFF, 0xFB}},
      {"unsigned", [](KROBBDataMessage* m) { return m->StreamUnsigned(0xFFFFFFFFu); }, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"float", [](KROBBDataMessage* m) { return m->StreamFloat(-1.5f); }, {0xBF, 0xC0, 0x00, 0x00}},
      {"double", [&](KROBBDataMessage* m) { return m->StreamDouble(pi); },
       {0x40, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18}},
      {"string", [](KROBBDataMessage* m) { return m->StreamString("ab"); }, {'a', 'b', 0}},
      {"empty string", [](KROBBDataMessage* m) { return m->StreamString(""); }, {0}},
      {"fixed shorts", [&](KROBBDataMessage* m) { return m->StreamFixedShortArray(shorts, 2); },
       {0xFF, 0xFE, 0x12, 0x34}},
      {"variable ints", [&](KROBBDataMessage* m) { return m->StreamVariableIntArray(ints, 3); },
       {0, 0, 0, 3, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4}},
      {"variable floats", [&](KROBBDataMessage* m) { return m->StreamVariableFloatArray(floats, 1); },
       {0, 0, 0, 1, 0xBF, 0xC0, 0, 0}},
      {"fixed bytes", [](KROBBDataMessage* m) { return m->StreamFixedByteArray("xyz", 3); }, {'x', 'y', 'z'}},
      {"empty variable bytes", [](KROBBDataMessage* m) { return m->StreamVariableByteArray(nullptr, 0); },
       {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // A fresh message for each case keeps the bytes of one case out of the next.
    Data d;
    ASSERT_EQ(d->BeginStream(), S_OK);
    EXPECT_EQ(c.write(d.m), S_OK) << c.what;
    EXPECT_EQ(d.Written(), c.expected) << c.what;
  }
}

// A buffer EndStream handed out stays readable through later streams until
// ResetStreamData (the sanitizer pass reads it after the next BeginStream).
TEST(DataStream, HandedOutBufferLivesUntilReset) {
  Data d;
  d->BeginStream();
  d->StreamString("first");
  // The length counts the terminator: "first" gives 6, which is why the comparison below builds
  // its string from 6 bytes.
  unsigned int n = 0;
  const char* first = d->EndStream(&n);
  ASSERT_NE(first, nullptr);
  d->BeginStream();
  d->StreamString("second, longer than the first");
  const char* second = d->EndStream(nullptr);
  // This third stream is left open on purpose: both earlier buffers are read while it is active,
  // and the reset that follows must succeed in that state too.
  d->BeginStream();
  EXPECT_EQ(std::string(first, n), std::string("first", 6));
  EXPECT_STREQ(second, "second, longer than the first");
  EXPECT_EQ(d->ResetStreamData(), S_OK);
  // Zero capacity shows that the reset gives the storage up and does not merely rewind the
  // position. From here on first and second must not be read.
  EXPECT_EQ(d->GetCapacity(), 0u);
}

TEST(DataStream, BufferGrowsInSteps) {
  Data d;
  d->BeginStream();
  // 256 ints of 4 bytes fill the first step of 1024 bytes exactly, so the buffer must not grow
  // yet. The next int needs byte 1025 and brings the second step.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(d->StreamInt(i), S_OK);
  EXPECT_EQ(d->GetPosition(), 1024u);
  EXPECT_EQ(d->GetCapacity(), 1024u);
  d->StreamInt(256);
  EXPECT_EQ(d->GetCapacity(), 2048u);

  // 1023 characters and the terminator make 1024 bytes, the largest text that fits in one step.
  std::string text(1023, 't');
  Data first;
  first->BeginStream();
  first->StreamString(text.c_str());
  EXPECT_EQ(first->GetPosition(), 1024u);
  EXPECT_EQ(first->GetCapacity(), 1024u);
  Data later;
  later->BeginStream();
  later->StreamFixedByteArray("0123456789", 10);
  EXPECT_EQ(later->GetCapacity(), 1024u);
  // With 10 bytes already written the same text ends at 10 + 1024 = 1034, so the room needed
  // depends on the position and not on the text alone.
  later->StreamString(text.c_str());
  EXPECT_EQ(later->GetCapacity(), 2048u);
  EXPECT_EQ(later->GetPosition(), 1034u);

  // Large arrays grow by their rounded size at once.
  std::vector<double> many(1000, 1.0);
  // The int takes the first 1024 bytes. The array needs 8000 bytes, rounded up to 8192 and added
  // to the existing capacity, which gives 9216, while the position moves only to 4 + 8000 = 8004.
  Data big;
  big->BeginStream();
  big->StreamInt(1);
  big->StreamFixedDoubleArray(many.data(), 1000);
  EXPECT_EQ(big->GetCapacity(), 1024u + 8192u);
  EXPECT_EQ(big->GetPosition(), 8004u);
  // A count whose size overflows is refused and writes nothing.
  EXPECT_EQ(big->StreamFixedDoubleArray(many.data(), 0xFFFFFFFFu), E_FAIL);
  // 0x7FFFFFFF doubles need 0x3FFFFFFF8 bytes, more than 32 bits hold. The variable form must
  // refuse before it writes its count, or the position would be 8008 instead of 8004.
  EXPECT_EQ(big->StreamVariableDoubleArray(many.data(), 0x7FFFFFFFu), E_FAIL);
  EXPECT_EQ(big->GetPosition(), 8004u);
}

// The stream carries no type marks, so both readers have to ask for the values in exactly the
// order written here.
TEST(DataStream, EverythingReadsBackAndAgreesWithAnIndependentReader) {
  const float floats[4] = {0.25f, -1.5f, 3.0e-20f, -0.0f};
  const double doubles[3] = {1e-300, -0.0, 3.25};
  const unsigned short ushorts[2] = {0, 0xFFFF};
  const unsigned int uints[2] = {7, 0x80000000u};
  Data w;
  w->BeginStream();
  w->StreamInt(-5);
  w->StreamUnsigned(0xFFFFFFFFu);
  w->StreamFloat(-1.5f);
  w->StreamDouble(M_PI);
  w->StreamString("hello bus");
  w->StreamVariableDoubleArray(doubles, 3);
  w->StreamFixedFloatArray(floats, 4);
  w->StreamFixedUnsignedShortArray(ushorts, 2);
  w->StreamVariableUnsignedArray(uints, 2);
  w->StreamShort(-300);
  w->StreamByte('q');
  Bytes bytes = w.Written();

  // Independent decoding of the same bytes.
  kro_test_bus::DataReader r(bytes);
  int32_t i;
  uint32_t u, fb;
  uint64_t db;
  std::string s;
  std::vector<uint64_t> arr;
  // The calls run left to right in stream order and stop at the first failure. This reader goes as
  // far as the double array; the values after it are checked by the second reader below.
  ASSERT_TRUE(r.Int(&i) && r.Unsigned(&u) && r.FloatBits(&fb) && r.DoubleBits(&db) && r.String(&s) &&
              r.VariableDoubleBits(&arr));
  EXPECT_EQ(i, -5);
  EXPECT_EQ(u, 0xFFFFFFFFu);
  EXPECT_EQ(fb, 0xBFC00000u);
  double pi = M_PI;
  uint64_t pib;
  // Comparing the copied bits as an integer tells -0.0 from 0.0, which a comparison of doubles
  // would not.
  std::memcpy(&pib, &pi, 8);
  EXPECT_EQ(db, pib);
  EXPECT_EQ(s, "hello bus");
  ASSERT_EQ(arr.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    uint64_t b;
    std::memcpy(&b, &doubles[k], 8);
    EXPECT_EQ(arr[k], b);
  }

  // Our own reader: bit-identical values.
  Data rd;
  ASSERT_EQ(rd->BeginUnstream(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned int>(bytes.size())),
            S_OK);
  int ri;
  unsigned int ru;
  float rf;
  double rdbl;
  char text[32];
  int count;
  double rdoubles[3];
  float rfloats[4];
  unsigned short rus[2];
  unsigned int ruints[2];
  short rs;
  char rb;
  ASSERT_EQ(rd->UnstreamInt(&ri), S_OK);
  ASSERT_EQ(rd->UnstreamUnsigned(&ru), S_OK);
  ASSERT_EQ(rd->UnstreamFloat(&rf), S_OK);
  ASSERT_EQ(rd->UnstreamDouble(&rdbl), S_OK);
  ASSERT_EQ(rd->UnstreamString(text, sizeof text), S_OK);
  // A variable array is read in two calls, first its count and then a fixed read of that many
  // elements. The count is asserted before the fixed read because the destination has room for
  // three doubles only.
  ASSERT_EQ(rd->UnstreamVariableArrayLength(&count), S_OK);
  ASSERT_EQ(count, 3);
  ASSERT_EQ(rd->UnstreamFixedDoubleArray(rdoubles, 3), S_OK);
  ASSERT_EQ(rd->UnstreamFixedFloatArray(rfloats, 4), S_OK);
  ASSERT_EQ(rd->UnstreamFixedUnsignedShortArray(rus, 2), S_OK);
  ASSERT_EQ(rd->UnstreamVariableArrayLength(&count), S_OK);
  ASSERT_EQ(count, 2);
  ASSERT_EQ(rd->UnstreamFixedUnsignedArray(ruints, 2), S_OK);
  ASSERT_EQ(rd->UnstreamShort(&rs), S_OK);
  ASSERT_EQ(rd->UnstreamByte(&rb), S_OK);
  // All 93 bytes must be used up, so a reader that skipped or left a byte is caught even if the
  // values look right.
  EXPECT_EQ(rd->GetPosition(), bytes.size());
  EXPECT_EQ(rd->EndUnstream(), S_OK);
  EXPECT_EQ(ri, -5);
  EXPECT_EQ(ru, 0xFFFFFFFFu);
  EXPECT_EQ(rf, -1.5f);
  EXPECT_EQ(rdbl, M_PI);
  EXPECT_STREQ(text, "hello bus");
  EXPECT_EQ(std::memcmp(rdoubles, doubles, sizeof doubles), 0);  // bit for bit, -0.0 included
  EXPECT_EQ(std::memcmp(rfloats, floats, sizeof floats), 0);
  EXPECT_EQ(rus[1], 0xFFFF);
  EXPECT_EQ(ruints[1], 0x80000000u);
  EXPECT_EQ(rs, -300);
  EXPECT_EQ(rb, 'q');
}

// Every refused read must leave both the destination and the position alone, so the same three
// bytes serve all the attempts.
TEST(DataStream, ReadsNeverGoPastTheDataAndFailuresChangeNothing) {
  const char data[] = {0, 0, 0};  // three bytes
  Data d;
  ASSERT_EQ(d->BeginUnstream(data, 3), S_OK);
  int v = 42;
  EXPECT_EQ(d->UnstreamInt(&v), E_FAIL);
  EXPECT_EQ(v, 42);
  EXPECT_EQ(d->GetPosition(), 0u);
  char bytes[4];
  // A fixed read of zero bytes is a failure, not an empty success, so callers have to skip the
  // call when a count is 0.
  EXPECT_EQ(d->UnstreamFixedByteArray(bytes, 0), E_FAIL);
  EXPECT_EQ(d->UnstreamFixedByteArray(bytes, 4), E_FAIL);
  double dd;
  EXPECT_EQ(d->UnstreamFixedDoubleArray(&dd, 1), E_FAIL);
  EXPECT_EQ(d->UnstreamFixedIntArray(&v, 0x40000001u), E_FAIL);  // count x size past 32 bits
  int count = 9;
  // Three bytes cannot hold a four-byte count, yet the call succeeds with count 0. It uses up
  // nothing, as the read of all three bytes below shows.
  EXPECT_EQ(d->UnstreamVariableArrayLength(&count), S_OK);  // too short: count 0
  EXPECT_EQ(count, 0);
  EXPECT_EQ(d->UnstreamInt(nullptr), E_FAIL);
  EXPECT_EQ(d->UnstreamFixedByteArray(bytes, 3), S_OK);
  EXPECT_EQ(d->GetPosition(), 3u);
  char c;
  EXPECT_EQ(d->UnstreamByte(&c), E_FAIL);

  // Wrong modes.
  Data m;
  // A new message is in neither mode, so ending, writing and reading are all refused until a Begin
  // call.
  EXPECT_EQ(m->EndStream(nullptr), nullptr);
  EXPECT_EQ(m->EndUnstream(), E_FAIL);
  EXPECT_EQ(m->StreamInt(1), E_FAIL);
  EXPECT_EQ(m->UnstreamInt(&v), E_FAIL);
  // While a stream is being written, reading cannot be started, and the refused call leaves the
  // writing mode, 1, in place.
  m->BeginStream();
  EXPECT_EQ(m->BeginUnstream(data, 3), E_FAIL);
  EXPECT_EQ(m->GetMode(), 1);
  EXPECT_EQ(m->StreamString(nullptr), E_FAIL);
}

// The capacity includes the terminator. For "ab" with its terminator 3 bytes are needed and the
// position moves by 3; for "abc" without one 4 are needed, but the position moves only by the 3
// bytes present.
TEST(DataStream, TextsAreCopiedWithinTheDestination) {
  struct Case {
    Bytes data;
    unsigned int capacity;
    HRESULT rc;
    std::string text;
    unsigned int position;
    unsigned int needed;
  } cases[] = {
      {{'a', 'b', 0, 'z'}, 3, S_OK, "ab", 3, 3},
      {{'a', 'b', 0, 'z'}, 2, E_FAIL, "", 0, 3},       // no room for the terminator
      {{'a', 'b', 'c'}, 4, S_OK, "abc", 3, 4},          // no terminator: the rest, terminated
      {{'a', 'b', 'c'}, 3, E_FAIL, "", 0, 4},
      {{0}, 1, S_OK, "", 1, 1},
      {{'x'}, 2, S_OK, "x", 1, 2},
  };
  for (const Case& c : cases) {
    Data d;
    d->BeginUnstream(reinterpret_cast<const char*>(c.data.data()), static_cast<unsigned int>(c.data.size()));
    unsigned int needed = 0;
    // Asking for the needed length must not move the position, or the refused cases would not end
    // at 0.
    EXPECT_EQ(d->UnstreamNeededStringLength(&needed), S_OK);
    EXPECT_EQ(needed, c.needed);
    // The 8 extra marks make out[capacity] a valid element that shows a write one past the
    // capacity.
    std::vector<char> out(c.capacity + 8, '#');
    EXPECT_EQ(d->UnstreamString(out.data(), c.capacity), c.rc);
    if (c.rc == S_OK) EXPECT_EQ(std::string(out.data()), c.text);
    else EXPECT_EQ(out[0], '#');  // untouched
    EXPECT_EQ(out[c.capacity], '#');  // nothing written past the capacity
    EXPECT_EQ(d->GetPosition(), c.position);
  }
}

TEST(DataStream, AnyComponentOffersTheStreamer) {
  KROMessageReceiver* object = new KROMessageReceiver;  // any component
  {
    // The streamer is obtained from the component by constructing the interface variable from it.
    // The inner block releases these variables before the component's own reference is given up at
    // the end.
    KROIBBStreamer_var s(object);
    ASSERT_FALSE(s.IsNull());
    ASSERT_EQ(s->BeginStream(), S_OK);
    s->StreamInt(12345);
    s->StreamString("x");
    unsigned int n = 0;
    char* b = s->EndStream(&n);
    // Four bytes of int, the letter and its terminator make 6.
    ASSERT_EQ(n, 6u);
    // A second query reaches the same data message: its buffer is still there.
    KROIBBStreamer_var again(object);
    ASSERT_EQ(again->BeginUnstream(b, n), S_OK);
    int v = 0;
    EXPECT_EQ(again->UnstreamInt(&v), S_OK);
    EXPECT_EQ(v, 12345);
    EXPECT_EQ(again->EndUnstream(), S_OK);
    // The reset comes after the last read, since b points into the storage it gives up.
    EXPECT_EQ(again->ResetStreamData(), S_OK);
    // Both must lead to the same base object: the streamer counts as part of the component and has
    // no identity of its own.
    EXPECT_TRUE(KROBaseUnknown_var(s) == KROBaseUnknown_var(object));
  }
  object->Release();
}

}  // namespace
