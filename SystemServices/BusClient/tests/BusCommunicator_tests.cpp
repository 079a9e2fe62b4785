// One connection against a scripted peer: the bytes it declares and sends,
// what it receives and refuses, answers, the common wait and the loop.
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BusTestWorld.h"
#include "KROBBMessage.h"
#include "KROBusInternal.h"
#include "KROBusTestMessages.h"
#include "KROCommMsg.h"
#include "KROCommunicator.h"
#include "KROEntryPoint.h"
#include "KROIStreamMsg.h"
#include "KROMessageReceiver.h"
#include "KROSocketConnector.h"
#include "KROSockets.h"
#include "KroTestBus.h"

using kro_test_bus::Bytes;

// A message whose names and bytes the test sets.
class RawMsg : public KROBBMessage {
  KRO_DECLARE_CLASS(RawMsg)
 public:
  std::string payload;
  // Makes StreamData fail, so a test can see what a send does when the message yields no bytes.
  bool fail = false;
  HRESULT UnstreamData(const char* d, int n) {
    payload.assign(d, static_cast<size_t>(n));
    return S_OK;
  }
  // The buffer passes to the caller, who hands it back through FreeStreamData. One byte more than
  // the payload is asked for, because malloc of zero bytes may return null when the payload is
  // empty.
  HRESULT StreamData(char** d, int* n) {
    if (fail) return E_FAIL;
    *d = static_cast<char*>(std::malloc(payload.size() + 1));
    std::memcpy(*d, payload.data(), payload.size());
    *n = static_cast<int>(payload.size());
    return S_OK;
  }
  // Must stay free, the partner of the malloc in StreamData.
  HRESULT FreeStreamData(char* d, int) {
    std::free(d);
    return S_OK;
  }
  HRESULT PrepareToSend() { return S_OK; }
};
KRO_IMPLEMENT_CLASS(RawMsg, KROBBMessage, "BusTests")
KRO_BUS_TIE_STREAMMSG(RawMsg)

namespace {

// A connection to a peer that the test scripts byte by byte.
struct Link {
  KROSocketConnector listener;
  // Owned by this struct, which deletes it; the connection is merely given the pointer.
  KROSockets* client = new KROSockets;
  KROSockets* server = nullptr;
  KROCommunicator* comm = nullptr;
  Link() {
    bus_tests::World::Get();  // settings of the process
    EXPECT_EQ(listener.Declare(), 0);
    // The listening socket queues the connection, so Connect returns before Accept is called and
    // one thread can play both ends. Declare has to come first, since it makes the port that
    // GetPort reports.
    EXPECT_EQ(client->Connect(listener.GetPort(), nullptr), 0);
    EXPECT_EQ(listener.Accept(&server, 2000), 0);
    comm = new KROCommunicator(client, nullptr);
  }
  ~Link() {
    // The connection was built on client, so it is released before that socket is deleted.
    comm->Release();
    delete client;
    delete server;
  }
  // MSG_NOSIGNAL turns a write to a closed peer into an error; without it SIGPIPE would end the
  // whole test process. A failed ASSERT leaves this method but not the test that called it.
  void Send(const Bytes& b) { ASSERT_EQ(::send(server->GetHandler(), b.data(), b.size(), MSG_NOSIGNAL), ssize_t(b.size())); }
  // Shuts the stream down in both directions but keeps the descriptor open, so server still owns
  // it and deletes it later.
  void ClosePeer() { ::shutdown(server->GetHandler(), SHUT_RDWR); }
  // The next message the connection wrote, framed independently; empty when none came.
  Bytes Read(int timeoutMs = 2000) { return ReadFrom(server->GetHandler(), timeoutMs); }
  // Reads the fixed 168 bytes first, then works out the rest from them. The size field counts
  // header and data but not the extension: a size of 172 with a 306-byte extension makes 478 bytes
  // in all, so 310 are still to be read.
  static Bytes ReadFrom(int fd, int timeoutMs) {
    Bytes m(168);
    if (!ReadExactly(fd, m.data(), 168, timeoutMs)) return Bytes();
    kro_test_bus::Header h;
    kro_test_bus::DecodeHeader(m, &h);
    size_t total = h.size + kro_test_bus::ExtensionSize(h.specifiers);
    // A size below 168 could make the unsigned total - 168 wrap round, and the limit of 16 MiB
    // keeps a wrong size field from causing a huge allocation.
    if (h.size < 168 || total > (1u << 24)) return Bytes();
    m.resize(total);
    if (!ReadExactly(fd, m.data() + 168, total - 168, timeoutMs)) return Bytes();
    return m;
  }
  // A stream may hand over a message in pieces, so this loops until n bytes are in. The timeout
  // starts afresh with each piece and is no limit on the whole read.
  static bool ReadExactly(int fd, uint8_t* p, size_t n, int timeoutMs) {
    size_t got = 0;
    while (got < n) {
      pollfd pf = {fd, POLLIN, 0};
      if (poll(&pf, 1, timeoutMs) <= 0) return false;
      ssize_t k = ::recv(fd, p + got, n - got, 0);
      // Zero means the peer closed the stream; a partly read message then counts as none.
      if (k <= 0) return false;
      got += size_t(k);
    }
    return true;
  }
};

// Records the MsgX values it receives and the thread it ran on.
class Catcher : public KROMessageReceiver {
 public:
  // Runs on whichever thread dispatches, so the records are written under the lock. A message that
  // is not a MsgX still counts as a call and records its destination, which means apps can grow
  // longer than ints.
  HRESULT HandleMessage(const KROICommMsg_var& message) override {
    std::lock_guard<std::mutex> g(lock);
    MsgX* m = AsMsgX(message.get());
    if (m) {
      ints.push_back(m->i);
      texts.push_back(m->s);
      blobSizes.push_back(m->blob.size());
      values = m->values;
    }
    apps.push_back(message->GetDestinatorAppClass());
    thread = std::this_thread::get_id();
    ++calls;
    // Lets a handler end the loop that is calling it: with stopAfter 3, the third call clears the
    // flag. A zero stopAfter or a null flag leaves the loop alone.
    if (stopAfter && calls >= stopAfter && flag) __atomic_store_n(flag, 0, __ATOMIC_RELEASE);
    changed.notify_all();
    return S_OK;
  }
  // The predicate covers calls that came before the wait began as well as spurious wake-ups. False
  // means the timeout passed with fewer than n calls.
  bool WaitCalls(int n, int timeoutMs) {
    std::unique_lock<std::mutex> g(lock);
    return changed.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return calls >= n; });
  }
  int Calls() {
    std::lock_guard<std::mutex> g(lock);
    return calls;
  }
  std::mutex lock;
  std::condition_variable changed;
  int calls = 0;
  std::vector<int> ints;
  std::vector<std::string> texts;
  std::vector<size_t> blobSizes;
  std::vector<double> values;
  std::vector<std::string> apps;
  // Thread of the latest call. Tests read it without the lock, after the calls they wait for have
  // come in.
  std::thread::id thread;
  int stopAfter = 0;
  // Belongs to the test, which must keep it alive for as long as messages may arrive.
  int* flag = nullptr;
};

// The fields are written in the order in which MsgX reads them. The values are ones that a lossy
// conversion would spoil: the largest unsigned, a negative zero and a very small double.
Bytes MsgXBytes(const std::string& app, int i, const std::string& text, uint32_t specifiers = 0,
                size_t blob = 0) {
  kro_test_bus::DataWriter w;
  w.Int(i).Unsigned(0xFFFFFFFFu).Float(-1.5f).Double(M_PI).String(text).VariableDoubles({1e-300, -0.0, 3.25});
  w.VariableBytes(Bytes(blob, 7));
  kro_test_bus::MessageSpec s;
  s.msg = "MsgX";
  s.app = app;
  s.data = w.Data();
  s.specifiers = specifiers;
  return kro_test_bus::BuildMessage(s);
}

// A MsgX message of exactly total bytes (header, data) for app.
Bytes MsgXOfSize(const std::string& app, size_t total) {
  // A message with an empty blob measures everything but the blob, which then fills up the rest.
  // The total must not be below the probe's size, or the unsigned subtraction wraps round.
  Bytes probe = MsgXBytes(app, 1, "big", 0, 0);
  return MsgXBytes(app, 1, "big", 0, total - probe.size());
}

KROFunctionAddress MainQueue(const char* symbol) { return KROGetFunctionAddress("MainThreadQueue", symbol); }

int MainQueueCount() {
  KROFunctionAddress f = MainQueue("KROTestMainQueueCount");
  // Minus one tells a queue that could not be found from an empty one; the tests that compare
  // counts check for it first.
  return f.address ? reinterpret_cast<int (*)()>(f.address)() : -1;
}

// Searches the first 64 handles, the room the array has.
bool InCommonWait(int handle) {
  int handles[64];
  int n = KROCommunicator::GetCommonWaitHandles(handles, 64);
  for (int i = 0; i < n; ++i)
    if (handles[i] == handle) return true;
  return false;
}

TEST(Declaration, BytesFollowTheDeclarationLayout) {
  Link link;
  // 40 characters, longer than the 32-byte class field, so the declaration must cut it; the check
  // below compares with the first 32.
  std::string app = "DeclApp-0123456789-0123456789-0123456789";
  // Taken before the declaration, so that the header's time can be checked against a lower and an
  // upper bound instead of one exact second.
  time_t before = std::time(nullptr);
  ASSERT_EQ(link.comm->Declare(app.c_str(), 0x01020304), S_OK);
  Bytes m = link.Read();
  ASSERT_EQ(m.size(), 536u);
  kro_test_bus::Declaration d;
  ASSERT_TRUE(kro_test_bus::DecodeDeclaration(m, &d));
  EXPECT_EQ(d.header.version, 1);
  EXPECT_EQ(d.header.headerSize, 168);
  EXPECT_EQ(d.header.sid, bus_tests::ToId(link.comm->GetSenderId()));
  EXPECT_EQ(d.header.rid, 0u);
  EXPECT_EQ(d.header.msg, "AppToBusInitMsg");
  EXPECT_EQ(d.header.app, "KROPyx_Backbone_Bus");
  EXPECT_EQ(d.header.answerTo, kro_test_bus::Id{});
  kro_test_bus::Id route;
  // A declaration's answer route is 0xFF throughout except for two leading zero bytes. An ordinary
  // request, checked in the sending test, has 0xFF in all 16.
  route.fill(0xFF);
  route[0] = route[1] = 0;
  EXPECT_EQ(d.header.answerRoute, route);
  EXPECT_EQ(d.header.size, 536u);
  EXPECT_EQ(d.header.specifiers, 0u);
  EXPECT_EQ(d.header.check, 0xFFFFFFFFu);
  EXPECT_GE(d.header.time, uint32_t(before));
  EXPECT_LE(d.header.time, uint32_t(std::time(nullptr)));
  // The application type is the one little-endian field.
  EXPECT_EQ(d.appType, 0x01020304);
  // Checks the raw byte as well as the decoded number: 0x01020304 in little-endian order begins
  // with 0x04, where big-endian order would begin with 0x01.
  EXPECT_EQ(m[168], 0x04);
  char host[257] = {0};
  // One byte less than the zeroed array is offered, so the name stays terminated even if it is
  // cut.
  gethostname(host, 256);
  EXPECT_EQ(d.host, host);
  // The host name sits in a 256-byte field, and what lies behind it must be zero rather than
  // leftover memory.
  for (size_t i = d.host.size(); i < 256; ++i) ASSERT_EQ(d.systemInfo[i], 0);
  EXPECT_EQ(d.login, std::string(getpwuid(geteuid())->pw_name));
  EXPECT_EQ(d.appClass, app.substr(0, 32));
  EXPECT_EQ(d.sid, d.header.sid);
  EXPECT_EQ(d.zeroAt526, 0);
  // The port is that of the process's connector, on which answer connections arrive; the answer
  // test connects to it.
  EXPECT_EQ(d.callbackPort, KROCommunicator::GetConnector()->GetPort());
  EXPECT_NE(d.callbackPort, 0);
  EXPECT_EQ(d.tail, Bytes(6, 0));
  // Declarations and sends share the request counter.
  RawMsg* raw = new RawMsg;
  // The first declaration used number 0, so this send carries 1 and the declaration after it 2.
  ASSERT_EQ(link.comm->SendRequest("Anyone", raw), S_OK);
  kro_test_bus::Header h;
  ASSERT_TRUE(kro_test_bus::DecodeHeader(link.Read(), &h));
  EXPECT_EQ(h.rid, 1u);
  ASSERT_EQ(link.comm->Declare("Again", 1), S_OK);
  ASSERT_TRUE(kro_test_bus::DecodeHeader(link.Read(), &h));
  EXPECT_EQ(h.rid, 2u);
  // A declaration that cannot be sent is reported.
  link.client->Close();
  EXPECT_EQ(link.comm->Declare(app.c_str(), 1), E_FAIL);
  // A broken socket is reported to the sender, whereas a message that fails to stream gives S_OK,
  // as the refusals test shows.
  EXPECT_EQ(link.comm->SendRequest("Anyone", raw), E_FAIL);
  raw->Release();
}

TEST(Sending, HeaderFieldsNamesAndExtension) {
  Link link;
  const std::string msg64(64, 'm'), app32(32, 'a');
  struct Case {
    const char* what;
    std::string msgClass, dest, payload;
    unsigned int bits;
    std::string wireMsg, wireApp;
    // Bytes between header and data. The 306 of the user and host case are a 50-byte user field
    // followed by a 256-byte host field, which is why the host is looked for at 168 + 50 = 218.
    size_t extension;
  } cases[] = {
      {"plain", "RawA", "AppB", "payload", 0, "RawA", "AppB", 0},
      {"no data", "RawA", "AppB", "", 0, "RawA", "AppB", 0},
      {"names filling their fields", msg64, app32, "x", 0, msg64, app32, 0},
      {"longer names are cut", msg64 + "XYZ", app32 + "XYZ", "x", 0, msg64, app32, 0},
      {"user and host", "RawA", "AppB", "data", KRO_BB_DEST_USER | KRO_BB_DEST_HOST, "RawA", "AppB", 306},
      {"waits for an answer", "RawA", "AppB", "q", KRO_BB_WAITS_ANSWER | 0x100, "RawA", "AppB", 0},
  };
  for (const Case& c : cases) {
    RawMsg* raw = new RawMsg;
    raw->payload = c.payload;
    KROIGetCommMsg_var get(raw);
    KROCommMsg* cm = get->GetIt();
    cm->SetMessageClass(c.msgClass.c_str());
    if (c.bits & KRO_BB_DEST_USER) cm->SetDestinatorUser("a-user");
    if (c.bits & KRO_BB_DEST_HOST) cm->SetDestinatorHost("a-host");
    cm->SetMessageSpecifiers(c.bits, 0);
    // Read before the send, because the message takes the counter's present value as its request
    // number.
    uint32_t rid = link.comm->GetRequestCounter();
    ASSERT_EQ(link.comm->SendRequest(c.dest.c_str(), raw), S_OK) << c.what;
    Bytes m = link.Read();
    ASSERT_EQ(m.size(), 168 + c.extension + c.payload.size()) << c.what;
    kro_test_bus::Header h;
    kro_test_bus::DecodeHeader(m, &h);
    EXPECT_EQ(h.version, 1) << c.what;
    EXPECT_EQ(h.headerSize, 168) << c.what;
    EXPECT_EQ(h.sid, bus_tests::ToId(link.comm->GetSenderId())) << c.what;
    EXPECT_EQ(h.rid, rid) << c.what;
    EXPECT_EQ(h.msg, c.wireMsg) << c.what;
    EXPECT_EQ(h.app, c.wireApp) << c.what;
    EXPECT_EQ(h.answerTo, kro_test_bus::Id{}) << c.what;
    // With no request to answer, the route stays at 0xFF in every byte and answerTo at zero.
    kro_test_bus::Id ff;
    ff.fill(0xFF);
    EXPECT_EQ(h.answerRoute, ff) << c.what;
    EXPECT_EQ(h.size, 168 + c.payload.size()) << c.what;  // the extension is not counted
    EXPECT_EQ(h.specifiers, c.bits) << c.what;
    EXPECT_EQ(h.check, 0u) << c.what;
    // Counted back from the end, so the same check holds with or without an extension, and for an
    // empty payload.
    EXPECT_EQ(std::string(m.end() - long(c.payload.size()), m.end()), c.payload) << c.what;
    if (c.extension) {
      EXPECT_EQ(kro_test_bus::FieldText(m.data() + 168, 50), "a-user");
      EXPECT_EQ(kro_test_bus::FieldText(m.data() + 218, 256), "a-host");
    }
    get.Reset();
    raw->Release();
  }
}

TEST(Sending, RefusalsAndAnswersSentWithADestination) {
  Link link;
  // Streaming fails: nothing is sent, and the send counts as done.
  RawMsg* raw = new RawMsg;
  raw->fail = true;
  uint32_t counter = link.comm->GetRequestCounter();
  EXPECT_EQ(link.comm->SendRequest("AppB", raw), S_OK);
  // Nothing is expected here, so the wait is short; an empty result means that no full header came
  // within 50 ms.
  EXPECT_TRUE(link.Read(50).empty());
  // A message that fails to stream uses up no request number.
  EXPECT_EQ(link.comm->GetRequestCounter(), counter);
  // A component without KROIStreamMsg cannot be sent.
  KROMessageReceiver* notAMessage = new KROMessageReceiver;
  EXPECT_EQ(link.comm->SendRequest("AppB", notAMessage), E_FAIL);
  EXPECT_EQ(link.comm->SendRequest("AppB", nullptr), E_FAIL);
  notAMessage->Release();
  // An answer sent with a destination keeps its own destination and answer data.
  raw->fail = false;
  KROICommMsg_var m(raw);
  m->SetMessageClass("RawA");
  m->SetDestinatorAppClass("OwnDest");
  // The answer bit is what makes the message's own OwnDest win over the OtherDest given to
  // SendRequest.
  m->SetMessageSpecifiers(KRO_BB_IS_ANSWER, 1);
  ASSERT_EQ(link.comm->SendRequest("OtherDest", raw), S_OK);
  kro_test_bus::Header h;
  ASSERT_TRUE(kro_test_bus::DecodeHeader(link.Read(), &h));
  EXPECT_EQ(h.app, "OwnDest");
  // The three attempts above sent nothing and took no number, so this message still gets the value
  // read at the start.
  EXPECT_EQ(h.rid, counter);
  EXPECT_EQ(h.answerTo, kro_test_bus::Id{});
  m.Reset();
  raw->Release();
}

class ReceivingTest : public testing::Test {
 protected:
  void SetUp() override {
    KROBusSetTraceLevel(1);  // the per-message lines are checked
    catcher = new Catcher;
    ASSERT_EQ(link.comm->DeclareEventManaged("MsgX"), S_OK);
    // Receivers are registered for a pair of application class and message class; the messages
    // these tests build are addressed to AppR to match it.
    ASSERT_EQ(link.comm->AssociateHandler("AppR", "MsgX", KROIMessageReceiver_var(catcher)), S_OK);
  }
  void TearDown() override {
    catcher->Release();
    KROBusSetTraceLevel(0);
  }
  // The link is never declared here, so it does not enter the common wait and no other thread
  // takes the message. EventFromBus can then be called directly, and its result and traces belong
  // to this one message.
  HRESULT Deliver(const Bytes& b, std::string* err = nullptr) {
    link.Send(b);
    // Starts as a value the tests do not expect, so a call that never ran cannot pass for a
    // success or an ordinary failure.
    HRESULT hr = E_UNEXPECTED;
    std::string e = bus_tests::CaptureStderr([&] { hr = link.comm->EventFromBus(); });
    if (err) *err = e;
    return hr;
  }
  Link link;
  Catcher* catcher = nullptr;
};

TEST_F(ReceivingTest, AGoodMessageReachesItsReceiverWithItsTraces) {
  std::string err;
  Bytes b = MsgXBytes("AppR", -5, "hello");
  ASSERT_EQ(Deliver(b, &err), S_OK);
  ASSERT_EQ(catcher->Calls(), 1);
  EXPECT_EQ(catcher->ints[0], -5);
  EXPECT_EQ(catcher->texts[0], "hello");
  EXPECT_EQ(catcher->apps[0], "AppR");
  ASSERT_EQ(catcher->values.size(), 3u);
  // Minus zero compares equal to zero, so only the sign bit shows that it survived the journey.
  EXPECT_TRUE(std::signbit(catcher->values[1]));
  EXPECT_NE(err.find("Receives Message(1): (rc=0x0) l=" + std::to_string(b.size()) + " bytes\n"), std::string::npos);
  EXPECT_NE(err.find("Instanciate Message MsgX: \n"), std::string::npos);
  EXPECT_NE(err.find("Unstream message  MsgX " + std::to_string(b.size() - 168) + " (" + std::to_string(b.size()) +
                     " - 168)\n"),
            std::string::npos);
  EXPECT_NE(err.find("Call receivers \n"), std::string::npos);
  EXPECT_NE(err.find("AppR=>" + std::to_string(KROBusAppClassFind("AppR")) + " = MsgX=>" +
                     std::to_string(KROBusMsgClassFind("MsgX")) + "\n"),
            std::string::npos);
  EXPECT_EQ(err.find("Receives Message(2)"), std::string::npos);
}

TEST_F(ReceivingTest, DataLiesAfterTheExtensionTheReceivedBitsAnnounce) {
  // The two bits make the builder place an extension between header and data. A receiver that did
  // not work out its size from the same bits would read the 0x5A filler as the first field, i,
  // instead of 77.
  Bytes b = MsgXBytes("AppR", 77, "after-extension", KRO_BB_DEST_USER | KRO_BB_DEST_DOMAIN);
  std::fill(b.begin() + 168, b.begin() + 168 + 66, 0x5A);  // extension content is not data
  ASSERT_EQ(Deliver(b), S_OK);
  ASSERT_EQ(catcher->Calls(), 1);
  EXPECT_EQ(catcher->ints[0], 77);
  EXPECT_EQ(catcher->texts[0], "after-extension");
}

TEST_F(ReceivingTest, ALongMessageTakesTheTwoReceivePath) {
  std::string err;
  ASSERT_EQ(Deliver(MsgXOfSize("AppR", 5000), &err), S_OK);
  // The first receive already reports the full 5000 bytes, although they exceed its 4096-byte
  // buffer; its code 0x4009 is followed by a second receive that succeeds.
  EXPECT_NE(err.find("Receives Message(1): (rc=0x4009) l=5000 bytes\n"), std::string::npos);
  EXPECT_NE(err.find("Receives Message(2): (rc=0x0) l=5000 bytes\n"), std::string::npos);
  ASSERT_EQ(catcher->Calls(), 1);
  // More blob bytes than the first buffer could hold, so the later part of the message did arrive.
  EXPECT_GT(catcher->blobSizes[0], 4096u);
  // A message of exactly 4096 bytes still fits the first buffer.
  ASSERT_EQ(Deliver(MsgXOfSize("AppR", 4096), &err), S_OK);
  EXPECT_EQ(err.find("Receives Message(2)"), std::string::npos);
}

TEST_F(ReceivingTest, RefusedMessagesLeaveTheConnectionServing) {
  kro_test_bus::MessageSpec unknown;
  unknown.msg = "NoSuchClass";
  unknown.app = "AppR";
  unknown.data = {1, 2, 3};
  // Differs from the unknown message in its class name alone. It ends in the same trace, so being
  // able to create a class is not enough for its messages to be received.
  kro_test_bus::MessageSpec hidden = unknown;
  hidden.msg = "MsgHidden";
  kro_test_bus::MessageSpec truncatedData = unknown;
  truncatedData.msg = "MsgX";
  // Two bytes cannot hold the four-byte integer with which the data of a MsgX begins.
  truncatedData.data = {0, 0};
  struct Case {
    const char* what;
    Bytes bytes;
    const char* trace;
  } cases[] = {
      {"unknown class", kro_test_bus::BuildMessage(unknown), "class not registered"},
      {"class creatable but not admitted", kro_test_bus::BuildMessage(hidden), "class not registered"},
      {"data the class refuses", kro_test_bus::BuildMessage(truncatedData), "its data was refused"},
  };
  // Number of good messages delivered so far. A refused message must leave the receiver's count at
  // this value, and the good one sent right after it must raise it by one, which shows that the
  // stream is still in step.
  int served = 0;
  for (const Case& c : cases) {
    std::string err;
    EXPECT_EQ(Deliver(c.bytes, &err), E_FAIL) << c.what;
    EXPECT_NE(err.find(c.trace), std::string::npos) << c.what << ": " << err;
    EXPECT_EQ(catcher->Calls(), served) << c.what;
    ASSERT_EQ(Deliver(MsgXBytes("AppR", ++served, "next")), S_OK) << c.what;
    EXPECT_EQ(catcher->Calls(), served) << c.what;
  }
}

TEST(Receiving, BrokenFramesEndTheConnectionButNotTheProcess) {
  Bytes good = MsgXBytes("AppF", 5, "good");
  // 100 of the 168 header bytes, so the receiver never gets a complete header.
  Bytes truncatedHeader(good.begin(), good.begin() + 100);
  Bytes shortSz = good;
  // The big-endian size field lies at offset 152.
  kro_test_bus::PutBe32(shortSz.data() + 152, 100);
  Bytes pastTheBytes = good;
  kro_test_bus::PutBe32(pastTheBytes.data() + 152, uint32_t(good.size() + 500));
  struct Case {
    const char* what;
    Bytes bytes;
    // A receiver that has been promised more bytes goes on waiting for them, so the two short
    // cases need the peer to close. A size below 168 can be refused from the header alone.
    bool closeAfter;
  } cases[] = {
      {"truncated header, peer closes", truncatedHeader, true},
      {"sz smaller than 168", shortSz, false},
      {"sz past the bytes sent, peer closes mid-message", pastTheBytes, true},
  };
  // Shared by the links below, so its count shows that none of the broken frames reached a
  // receiver before the good message raises it to one.
  Catcher* catcher = new Catcher;
  for (const Case& c : cases) {
    Link bad;
    bad.comm->DeclareEventManaged("MsgX");
    bad.comm->AssociateHandler("AppF", "MsgX", KROIMessageReceiver_var(catcher));
    bad.Send(c.bytes);
    if (c.closeAfter) bad.ClosePeer();
    HRESULT hr = S_OK;
    std::string err = bus_tests::CaptureStderr([&] { hr = bad.comm->EventFromBus(); });
    EXPECT_EQ(hr, E_FAIL) << c.what;
    EXPECT_NE(err.find("Error reading socket rc= 0x"), std::string::npos) << c.what;
    // The failed read ended the connection itself: its socket can no longer be waited on and its
    // handle is gone from the common wait.
    EXPECT_EQ(bad.client->Wait(0), KRO_SOCKET_NOT_WAITABLE) << c.what;
    EXPECT_FALSE(InCommonWait(bad.client->GetHandler())) << c.what;
    EXPECT_EQ(catcher->Calls(), 0) << c.what;
  }
  // The process still serves good messages on its other connections.
  Link other;
  other.comm->AssociateHandler("AppF", "MsgX", KROIMessageReceiver_var(catcher));
  other.Send(good);
  EXPECT_EQ(other.comm->EventFromBus(), S_OK);
  EXPECT_EQ(catcher->Calls(), 1);
  catcher->Release();
}

TEST(Answers, OnlyTheMatchingAnswerIsTaken) {
  Link link;
  KROCommMsg* request = nullptr;
  MsgX* req = new MsgX;
  req->i = 10;
  KROIGetCommMsg_var get(req);
  request = get->GetIt();
  // Without the answer bit nothing is awaited; neither for a request never sent.
  KROICommMsg* answer = reinterpret_cast<KROICommMsg*>(1);
  EXPECT_EQ(link.comm->GetRequestAnswer(req, &answer), E_FAIL);
  EXPECT_EQ(answer, nullptr);
  request->SetMessageSpecifiers(KRO_BB_WAITS_ANSWER, 0);
  EXPECT_EQ(link.comm->GetRequestAnswer(req, &answer), E_FAIL);

  ASSERT_EQ(link.comm->SendRequest("AppAnswerer", req), S_OK);
  kro_test_bus::Header h;
  Bytes sent = link.Read();
  ASSERT_TRUE(kro_test_bus::DecodeHeader(sent, &h));
  EXPECT_EQ(h.specifiers & KRO_BB_WAITS_ANSWER, KRO_BB_WAITS_ANSWER);
  // The daemon's part: an answer connection to the call-back port, strays first.
  KROSockets daemonSide;
  // Answers do not come back over the link's own socket: they arrive on a connection made to the
  // process's call-back port.
  ASSERT_EQ(daemonSide.Connect(KROCommunicator::GetConnector()->GetPort(), nullptr), 0);
  // Takes the sender id and answer route from h, so the request must have been sent and decoded
  // before this is called.
  auto answerBytes = [&](uint32_t rid, const kro_test_bus::Id& to, int value, const std::string& cls) {
    kro_test_bus::DataWriter w;
    w.Int(value).Unsigned(0).Float(0).Double(0).String("answer").VariableDoubles({}).VariableBytes({});
    kro_test_bus::MessageSpec s;
    s.msg = cls;
    s.app = "";
    s.data = w.Data();
    s.specifiers = KRO_BB_IS_ANSWER;
    s.rid = rid;
    s.answerTo = to;
    s.answerRoute = h.answerRoute;
    return kro_test_bus::BuildMessage(s);
  };
  kro_test_bus::Id other = h.sid;
  // Flipping every bit of one byte gives an id that is certain to differ from the requester's.
  other[0] ^= 0xFF;
  // One stray has a wrong request number, one the right number but another requester, and one a
  // wrong number and an unknown class. An answer has to match in both number and requester to be
  // taken.
  Bytes strays[] = {answerBytes(h.rid + 1, h.sid, 1, "MsgX"), answerBytes(h.rid, other, 2, "MsgX"),
                    answerBytes(h.rid + 7, h.sid, 3, "NoSuchClass")};
  // The strays and the right answer are sent before anyone waits; they stay in the socket's
  // buffer, so a single thread can play the daemon and the requester.
  for (const Bytes& b : strays) ASSERT_EQ(daemonSide.Send(b.data(), int(b.size())), 0);
  Bytes right = answerBytes(h.rid, h.sid, 1010, "MsgX");
  ASSERT_EQ(daemonSide.Send(right.data(), int(right.size())), 0);
  std::string err = bus_tests::CaptureStderr([&] { EXPECT_EQ(link.comm->GetRequestAnswer(req, &answer), S_OK); });
  ASSERT_NE(answer, nullptr);
  MsgX* got = AsMsgX(answer);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->i, 1010);
  EXPECT_NE(err.find("not the awaited answer"), std::string::npos);
  answer->Release();
  // The answer connection closes: the next wait accepts a new one.
  daemonSide.Close();
  // The closed connection is noticed by this wait, which fails; the wait after it takes up the new
  // connection.
  EXPECT_EQ(link.comm->GetRequestAnswer(req, &answer), E_FAIL);
  KROSockets again;
  ASSERT_EQ(again.Connect(KROCommunicator::GetConnector()->GetPort(), nullptr), 0);
  // The request itself has not changed, so the second answer uses the same number and requester as
  // the first.
  Bytes second = answerBytes(h.rid, h.sid, 2020, "MsgX");
  ASSERT_EQ(again.Send(second.data(), int(second.size())), 0);
  ASSERT_EQ(link.comm->GetRequestAnswer(req, &answer), S_OK);
  EXPECT_EQ(AsMsgX(answer)->i, 2020);
  answer->Release();
  get.Reset();
  req->Release();
}

TEST(CommonWait, ADeclaredConnectionIsWaitedOnOnceAndLeavesWhenClosed) {
  Link link;
  // Read before the declaration, since it is Declare and not the mere connection that adds an
  // entry to the queue.
  int before = MainQueueCount();
  ASSERT_EQ(link.comm->Declare("CwApp", 1), S_OK);
  ASSERT_EQ(link.comm->Declare("CwApp2", 1), S_OK);
  int handle = link.client->GetHandler();
  int handles[64];
  int n = KROCommunicator::GetCommonWaitHandles(handles, 64);
  int seen = 0;
  // Adds one for each match, so a second entry made by the second Declare would show up as 2.
  for (int i = 0; i < n; ++i) seen += handles[i] == handle;
  EXPECT_EQ(seen, 1);
  ASSERT_GE(before, 0) << "the main thread's queue was not loaded";
  EXPECT_EQ(MainQueueCount(), before + 1);
  // The peer closes: the main thread's call-back sees it and takes the connection out.
  link.ClosePeer();
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The removal happens on another thread, so the test polls for it, for five seconds at most.
  while (InCommonWait(handle) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(InCommonWait(handle));
  EXPECT_EQ(MainQueueCount(), before);
}

// A caller may close the socket under the connection: the connection still
// leaves the common wait and the main thread's queue by the handle it entered
// them with, before that number is given to another socket.
TEST(CommonWait, AConnectionWhoseSocketWasClosedUnderItLeavesByItsFirstHandle) {
  int before = -1;
  int handle = -1;
  {
    Link link;
    before = MainQueueCount();
    ASSERT_EQ(link.comm->Declare("CwClosed", 1), S_OK);
    // Saved while the socket is open, because the checks after the close need the number under
    // which the connection was entered.
    handle = link.client->GetHandler();
    ASSERT_TRUE(InCommonWait(handle));
    // Closed behind the connection's back; the end of this block then destroys the link, and
    // leaving the wait and the queue has to work by the remembered handle.
    link.client->Close();
  }
  ASSERT_GE(before, 0) << "the main thread's queue was not loaded";
  EXPECT_FALSE(InCommonWait(handle));
  EXPECT_EQ(MainQueueCount(), before);
}

TEST(Dispatch, OnTheMainThreadOrOnTheLoopThread) {
  Link link;
  Catcher* catcher = new Catcher;
  link.comm->DeclareEventManaged("MsgX");
  link.comm->AssociateHandler("AppD", "MsgX", KROIMessageReceiver_var(catcher));
  ASSERT_EQ(link.comm->Declare("AppD", 1), S_OK);
  // Takes the declaration off the peer's side of the stream.
  link.Read();
  // Main thread (the queue's poll thread stands in for it).
  link.Send(MsgXBytes("AppD", 1, "main"));
  ASSERT_TRUE(catcher->WaitCalls(1, 5000));
  EXPECT_NE(catcher->thread, std::this_thread::get_id());
  std::thread::id mainThread = catcher->thread;
  // The count with this connection still in the main thread's queue; a lower one later shows that
  // the loop has taken it over.
  int queued = MainQueueCount();
  // The waiting loop takes the connection over.
  int keepGoing = 1;
  catcher->flag = &keepGoing;
  // Counts the message already received on the main thread: one there and two in the loop make
  // three.
  catcher->stopAfter = 3;
  HRESULT loopResult = E_UNEXPECTED;
  std::thread::id loopThread;
  std::thread loop([&] {
    loopThread = std::this_thread::get_id();
    loopResult = link.comm->WaitingLoop(0, 20, &keepGoing);
  });
  // Wait until the loop took the connection from the main thread, then send.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // A message sent before the hand-over could still be dispatched by the main thread, and the
  // comparison of threads below would then fail by chance.
  while (MainQueueCount() >= queued && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  link.Send(MsgXBytes("AppD", 2, "loop"));
  link.Send(MsgXBytes("AppD", 3, "loop"));
  EXPECT_TRUE(catcher->WaitCalls(3, 5000));
  __atomic_store_n(&keepGoing, 0, __ATOMIC_RELEASE);  // ends the loop whatever happened
  loop.join();
  // The join makes the loop thread's writes to loopResult and loopThread visible here, so neither
  // needs a lock.
  EXPECT_EQ(loopResult, S_OK);
  EXPECT_EQ(catcher->Calls(), 3);
  EXPECT_EQ(catcher->thread, loopThread);
  EXPECT_NE(catcher->thread, mainThread);
  // One loop per connection for its life.
  EXPECT_EQ(link.comm->WaitingLoop(0, 20, &keepGoing), E_FAIL);
  catcher->Release();
}

TEST(WaitingLoop, WithoutAFlagItEndsWhenTheConnectionEnds) {
  Link link;
  link.ClosePeer();
  // With a null flag there is no way to ask for a stop, so the closed peer is what ends the loop,
  // and the result is E_FAIL. A loop stopped through its flag returns S_OK.
  EXPECT_EQ(link.comm->WaitingLoop(0, 20, nullptr), E_FAIL);
}

TEST(WaitingLoop, CommonDispatchIsHandedOverOncePerProcess) {
  // In this style the child runs the test binary anew, so it starts without the connections and
  // threads of earlier tests. The check that the first link is the default communicator depends on
  // that.
  testing::GTEST_FLAG(death_test_style) = "threadsafe";
  auto child = [] {
    bool ok = false;
    {
      // The links close (and leave the common dispatch) before the child exits.
      Link first;
      Link second;
      // A first argument of 1 asks for the common dispatch. The first connection gets it with
      // S_OK, and the second is refused even though it is a different connection.
      ok = KROCommunicator::GetDefaultCommunicator() == first.comm && first.comm->WaitingLoop(1, 0, nullptr) == S_OK &&
           second.comm->WaitingLoop(1, 0, nullptr) == E_FAIL;
    }
    // Stands outside the inner block because std::exit does not run the destructors of local
    // objects; inside it the links would never be closed.
    std::exit(ok ? 0 : 1);
  };
  EXPECT_EXIT(child(), testing::ExitedWithCode(0), "");
}

}  // namespace
