// Whole exchanges through the loopback daemon: declarations, two client
// processes, requests and answers, named buses and the contact rules.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BusTestWorld.h"
#include "KROBackboneHeader.h"
#include "KROBusInternal.h"
#include "KROBusTestMessages.h"
#include "KROCommMsg.h"
#include "KROCommunicator.h"
#include "KROCommunicatorFactory.h"
#include "KROSocketConnector.h"
#include "KROTestTempDir.h"
#include "KroTestBus.h"

using kro_test_bus::Bytes;

namespace {

// Reaches the implementation behind the interface pointer. Tests also compare GetImpl(0) of two
// pointers to see whether they lead to the same connection.
KROCommunicator* Impl(KROICommunicator* c) { return static_cast<KROCommunicator*>(c->GetImpl(0)); }

// Two lower-case digits for each byte, so text with blanks becomes one word that Field can pick
// out: the letter A gives 41. Empty input gives a dash, because an empty value would make Field
// return the next key instead.
std::string Hex(const void* p, size_t n) {
  std::string s;
  char two[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, "%02x", static_cast<const unsigned char*>(p)[i]);
    s += two;
  }
  return s.empty() ? "-" : s;
}
// Compares numbers by their bits, since decimal text could round them and minus zero equals zero.
// -1.5f gives bfc00000. An integer holding the same bits gives the same text, which lets the
// daemon's raw bits be compared with a float or double.
template <class T>
std::string BitsHex(T v) {
  uint64_t u = 0;
  std::memcpy(&u, &v, sizeof v);
  char b[20];
  std::snprintf(b, sizeof b, sizeof v == 4 ? "%08" PRIx64 : "%016" PRIx64, u);
  return b;
}

// The value after a key in a line of the peer's results.
std::string Field(const std::string& line, const std::string& key) {
  // Splits at blanks and returns the word after the first one equal to key, so neither keys nor
  // values may contain blanks. A missing key or a key at the end of the line gives an empty
  // string.
  std::istringstream in(line);
  std::string word;
  while (in >> word)
    if (word == key && in >> word) return word;
  return "";
}

std::vector<std::string> Lines(const std::string& text, const std::string& prefix) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
  return out;
}

TEST(DaemonExchange, EveryConnectionOpensWithADeclaration) {
  bus_tests::World& w = bus_tests::World::Get();
  KROICommunicator* bus = KROICommunicatorFactory::GetConnection(KROGetDefaultBus());
  ASSERT_NE(bus, nullptr);
  KROICommunicator* again = KROICommunicatorFactory::GetConnection(KROGetDefaultBus());
  // Asking again for the same bus leads to the same connection, whatever interface pointer is
  // handed out.
  EXPECT_EQ(bus->GetImpl(0), again->GetImpl(0));
  EXPECT_EQ(KROBusContactSlot(KROGetDefaultBus()), 0);
  ASSERT_EQ(bus->Declare("AppDecl", 42), S_OK);
  ASSERT_TRUE(w.daemon.WaitForDeclaration("AppDecl", 5000));
  for (const kro_test_bus::Declaration& d : w.daemon.Declarations()) {
    // The daemon keeps the declarations of the whole test process, so those of other tests are
    // passed over.
    if (d.appClass != "AppDecl") continue;
    EXPECT_EQ(d.header.size, 536u);
    EXPECT_EQ(d.appType, 42);
    EXPECT_EQ(d.header.sid, d.sid);
    EXPECT_EQ(d.sid, bus_tests::ToId(Impl(bus)->GetSenderId()));
    EXPECT_EQ(d.callbackPort, KROCommunicator::GetConnector()->GetPort());
  }
  // The first message of each bus connection is a declaration.
  int firsts = 0;
  for (const kro_test_bus::Received& r : w.daemon.Messages()) {
    if (!r.first) continue;
    kro_test_bus::Header h;
    ASSERT_TRUE(kro_test_bus::DecodeHeader(r.bytes, &h));
    if (h.msg == "KROBBServiceMsg") continue;  // a port request has a connection of its own
    kro_test_bus::Declaration d;
    EXPECT_TRUE(kro_test_bus::DecodeDeclaration(r.bytes, &d));
    ++firsts;
  }
  // Without a count, the loop would also pass if it had checked nothing at all.
  EXPECT_GE(firsts, 1);
  again->Release();
  bus->Release();
}

TEST(DaemonExchange, TwoProcessesExchangeATypedMessage) {
  bus_tests::World& w = bus_tests::World::Get();
  std::string result = w.directory + "/typed.txt", err = w.directory + "/typed.err";
  pid_t peer = bus_tests::StartPeer("receive", "AppB", result, 2, err);
  ASSERT_GT(peer, 0);
  // Waits until the daemon knows AppB before anything is addressed to it. The ten seconds leave
  // time for a new process to start.
  ASSERT_TRUE(w.daemon.WaitForDeclaration("AppB", 10000)) << bus_tests::ReadFile(err);

  KROICommunicator* bus = KROICommunicatorFactory::GetConnection(KROGetDefaultBus());
  ASSERT_NE(bus, nullptr);
  ASSERT_EQ(bus->Declare("AppA", 1), S_OK);  // a connection speaks once declared
  MsgX* m = new MsgX;
  m->i = -5;
  m->u = 0xFFFFFFFFu;
  m->f = -1.5f;
  m->d = M_PI;
  m->s = "hello from A";
  m->values = {1e-300, -0.0, 3.25};
  ASSERT_EQ(bus->SendRequest("AppB", m), S_OK);
  // A message of 5000 bytes: 168 header bytes and 4832 of data.
  MsgX* big = new MsgX;
  big->s = "big";
  // 4800 blob bytes, which leaves 32 of the 4832 data bytes for the other fields. A change to
  // those fields, such as a longer s, has to be made up for here.
  big->blob.assign(5000 - 168 - 32, 'b');
  ASSERT_EQ(bus->SendRequest("AppB", big), S_OK);
  // The result file is read after the peer has ended, so it is complete by then. A status other
  // than 0 shows the peer's error output.
  ASSERT_EQ(bus_tests::WaitPeer(peer, 20000), 0) << bus_tests::ReadFile(err);

  std::string out = bus_tests::ReadFile(result);
  std::vector<std::string> msgs = Lines(out, "MSG");
  ASSERT_EQ(msgs.size(), 2u) << out;
  // The receiver of (AppB, MsgX) got bit-identical values; the one of (AppC, MsgX) nothing.
  EXPECT_EQ(Field(msgs[0], "i"), "-5");
  EXPECT_EQ(Field(msgs[0], "u"), "4294967295");
  EXPECT_EQ(Field(msgs[0], "f"), BitsHex(-1.5f));
  EXPECT_EQ(Field(msgs[0], "d"), BitsHex(M_PI));
  EXPECT_EQ(Field(msgs[0], "s"), Hex("hello from A", 12));
  EXPECT_EQ(Field(msgs[0], "v"), BitsHex(1e-300) + "," + BitsHex(-0.0) + "," + BitsHex(3.25));
  EXPECT_EQ(Field(msgs[0], "app"), "AppB");
  EXPECT_EQ(Field(msgs[1], "blob"), std::to_string(big->blob.size()));
  // The first number counts the calls of the receiver for AppB, the second those of the receiver
  // for AppC, which must have had none.
  EXPECT_EQ(Lines(out, "CALLS"), std::vector<std::string>{"CALLS 2 0"});
  // 5000 bytes exceed the 4096 of the first buffer, so the peer, too, has to go through the second
  // receive.
  EXPECT_NE(bus_tests::ReadFile(err).find("Receives Message(2): (rc=0x0) l=5000 bytes"), std::string::npos);

  // The daemon's own decoding of the bytes agrees.
  int seen = 0;
  for (const kro_test_bus::Received& r : w.daemon.Messages()) {
    kro_test_bus::Header h;
    kro_test_bus::DecodeHeader(r.bytes, &h);
    // The daemon's record also holds messages of other tests and connections; the sender's id
    // narrows it to those sent here.
    if (h.app != "AppB" || h.msg != "MsgX" || h.sid != bus_tests::ToId(Impl(bus)->GetSenderId())) continue;
    Bytes bytes = kro_test_bus::MessageData(r.bytes);
    kro_test_bus::DataReader data(bytes);
    int32_t i;
    uint32_t u, fb;
    uint64_t db;
    std::string s;
    std::vector<uint64_t> v;
    // The reads run from left to right and stop at the first failure, so they must keep the order
    // in which the fields were written. The blob comes last and is not read.
    ASSERT_TRUE(data.Int(&i) && data.Unsigned(&u) && data.FloatBits(&fb) && data.DoubleBits(&db) &&
                data.String(&s) && data.VariableDoubleBits(&v));
    // The small message was sent first on this connection and is the first one found; the second
    // one is the 5000-byte message.
    if (seen++ == 0) {
      EXPECT_EQ(i, -5);
      EXPECT_EQ(u, 0xFFFFFFFFu);
      EXPECT_EQ(BitsHex(fb), BitsHex(-1.5f));
      EXPECT_EQ(BitsHex(db), BitsHex(M_PI));
      EXPECT_EQ(s, "hello from A");
      ASSERT_EQ(v.size(), 3u);
      EXPECT_EQ(BitsHex(v[1]), BitsHex(-0.0));
    } else {
      EXPECT_EQ(r.bytes.size(), 5000u);
      EXPECT_EQ(h.size, 5000u);
    }
  }
  // Also guards against a filter that matches nothing, in which case none of the checks in the
  // loop would have run.
  EXPECT_EQ(seen, 2);
  m->Release();
  big->Release();
  bus->Release();
}

TEST(DaemonExchange, AnAnswerCarriesTheRequestsIdentifiers) {
  bus_tests::World& w = bus_tests::World::Get();
  std::string result = w.directory + "/answer.txt", err = w.directory + "/answer.err";
  pid_t peer = bus_tests::StartPeer("answer", "AppAns", result, 1, err);
  ASSERT_GT(peer, 0);
  ASSERT_TRUE(w.daemon.WaitForDeclaration("AppAns", 10000)) << bus_tests::ReadFile(err);
  // Learned from the peer's declaration, and used below to tell the peer's answer from other
  // messages on the wire.
  kro_test_bus::Id peerSid{};
  for (const kro_test_bus::Declaration& d : w.daemon.Declarations())
    if (d.appClass == "AppAns") peerSid = d.sid;

  KROICommunicator* bus = KROICommunicatorFactory::GetConnection(KROGetDefaultBus());
  ASSERT_NE(bus, nullptr);
  ASSERT_EQ(bus->Declare("AppA", 1), S_OK);
  kro_test_bus::Id mySid = bus_tests::ToId(Impl(bus)->GetSenderId());
  // A stray message for this connection with another rid comes first.
  kro_test_bus::DataWriter strayData;
  strayData.Int(-1).Unsigned(0).Float(0).Double(0).String("stray").VariableDoubles({}).VariableBytes({});
  kro_test_bus::MessageSpec stray;
  stray.msg = "MsgX";
  stray.data = strayData.Data();
  stray.specifiers = KRO_BB_IS_ANSWER;
  stray.rid = 0xFFFFFFF0u;
  // The stray has the answer bit and the right requester, so its request number is the one thing
  // that can make the client pass it over.
  stray.answerTo = mySid;
  // The daemon keeps it until an answer comes through and sends it just ahead, so the client is
  // sure to meet it while waiting.
  w.daemon.SendBeforeNextAnswer(kro_test_bus::BuildMessage(stray));

  MsgX* request = new MsgX;
  request->i = 5;
  request->s = "question";
  KROICommMsg_var req(request);
  // Set before the request goes out; without this bit GetRequestAnswer fails at once, as the
  // connection's own tests show.
  req->SetMessageSpecifiers(KRO_BB_WAITS_ANSWER, 0);
  ASSERT_EQ(bus->SendRequest("AppAns", request), S_OK);
  KROICommMsg* answer = nullptr;
  ASSERT_EQ(bus->GetRequestAnswer(request, &answer), S_OK);
  MsgX* a = AsMsgX(answer);
  ASSERT_NE(a, nullptr);
  // The peer answers with 1000 more than it was sent, so 5 comes back as 1005 and cannot be the
  // request itself.
  EXPECT_EQ(a->i, 1005);
  EXPECT_EQ(a->s, "answer to question");
  EXPECT_EQ(answer->GetMessageSpecifiers() & KRO_BB_IS_ANSWER, KRO_BB_IS_ANSWER);
  ASSERT_EQ(bus_tests::WaitPeer(peer, 20000), 0) << bus_tests::ReadFile(err);
  EXPECT_EQ(Lines(bus_tests::ReadFile(result), "ANSWERED"), std::vector<std::string>{"ANSWERED 1"});

  // On the wire: the answer names the request's rid, the requester's sid at
  // 120 and the request's answer route; its own sid is the answerer's.
  kro_test_bus::Header requestHeader, answerHeader;
  bool haveRequest = false, haveAnswer = false;
  for (const kro_test_bus::Received& r : w.daemon.Messages()) {
    kro_test_bus::Header h;
    kro_test_bus::DecodeHeader(r.bytes, &h);
    if (h.msg != "MsgX") continue;
    if (h.sid == mySid && h.app == "AppAns") {
      requestHeader = h;
      haveRequest = true;
    }
    if ((h.specifiers & KRO_BB_IS_ANSWER) && h.sid == peerSid) {
      answerHeader = h;
      haveAnswer = true;
      // Looks at the raw bytes at offset 120 as well, so a decoder with the wrong offset could not
      // hide a misplaced field.
      EXPECT_EQ(std::memcmp(r.bytes.data() + 120, mySid.data(), 16), 0);
    }
  }
  ASSERT_TRUE(haveRequest && haveAnswer);
  EXPECT_EQ(answerHeader.rid, requestHeader.rid);
  EXPECT_EQ(answerHeader.answerTo, mySid);
  EXPECT_EQ(answerHeader.answerRoute, requestHeader.answerRoute);
  EXPECT_NE(answerHeader.rid, stray.rid);
  answer->Release();
  req.Reset();
  request->Release();
  bus->Release();
}

TEST(Contacts, NamedBusesAskTheDefaultDaemonForTheirPort) {
  bus_tests::World& w = bus_tests::World::Get();
  static kro_test_bus::Daemon* second = new kro_test_bus::Daemon;  // kept: its contact lives for the process
  ASSERT_TRUE(second->Start(0));
  w.daemon.SetBusPort("BusT1", second->Port());
  KROCommunicatorFactory* f = new KROCommunicatorFactory;
  KROBusDescriptor t1 = f->GetBusDescriptor("BusT1", "anyhost");
  // Other tests may already have asked for ports, so the checks below count from this value.
  int requests = w.daemon.PortRequests();
  KROICommunicator* bus = f->GetConnection(t1);
  ASSERT_NE(bus, nullptr);
  EXPECT_EQ(w.daemon.PortRequests(), requests + 1);
  EXPECT_EQ(KROBusContactSlot(KROGetDefaultBus()), 0);
  // The default contact holds slot 0, since it has to exist before the daemon can be asked for
  // another bus's port.
  EXPECT_GT(KROBusContactSlot(t1), 0);
  KROICommunicator* again = f->GetConnection(t1);
  EXPECT_EQ(again->GetImpl(0), bus->GetImpl(0));
  EXPECT_EQ(w.daemon.PortRequests(), requests + 1);  // the port is not asked again
  // The port request as the daemon read it.
  bool found = false;
  for (const kro_test_bus::Received& r : w.daemon.Messages()) {
    kro_test_bus::Header h;
    kro_test_bus::DecodeHeader(r.bytes, &h);
    if (h.msg != "KROBBServiceMsg") continue;
    Bytes data = kro_test_bus::MessageData(r.bytes);
    // The data of a port request is 276 bytes: 8 bytes of leading fields, the 12-byte bus name and
    // 256 bytes that stay zero. With the 168-byte header this makes the 444 checked below.
    if (data.size() != 276 || kro_test_bus::FieldText(data.data() + 8, 12) != "BusT1") continue;
    found = true;
    EXPECT_EQ(h.app, "KROPyx_Backbone_Bus");
    EXPECT_EQ(h.size, 444u);
    EXPECT_EQ(kro_test_bus::Be16(data.data()), 1);
    EXPECT_EQ(kro_test_bus::Be32(data.data() + 4), 0u);
    EXPECT_EQ(Bytes(data.begin() + 20, data.end()), Bytes(256, 0));
  }
  EXPECT_TRUE(found);
  ASSERT_EQ(bus->Declare("AppOnT1", 3), S_OK);
  EXPECT_TRUE(second->WaitForDeclaration("AppOnT1", 5000));

  // A bus whose daemon does not answer gives no connection and no contact.
  w.daemon.SetBusPort("BusDead", kro_test_bus::RefusingPort());
  KROBusDescriptor dead = f->GetBusDescriptor("BusDead", nullptr);
  EXPECT_EQ(f->GetConnection(dead), nullptr);
  // Minus one means that the failed attempt left no entry behind, so it takes up none of the
  // process's contacts.
  EXPECT_EQ(KROBusContactSlot(dead), -1);
  EXPECT_EQ(f->GetConnection(dead), nullptr);  // tried afresh
  // One request for BusT1 and one for each of the two attempts on BusDead: a port is remembered
  // after a successful contact but not after a failed one.
  EXPECT_EQ(w.daemon.PortRequests(), requests + 3);
  again->Release();
  bus->Release();
  f->Release();
}

// The tests below change what the process knows of its buses: each runs in a
// child process of its own.
class ContactsInChild : public testing::Test {
 protected:
  // The child runs the test binary anew instead of continuing a copy of this process, so it begins
  // with no contacts.
  void SetUp() override { testing::GTEST_FLAG(death_test_style) = "threadsafe"; }
};

// A new folder in the child's private folder, which is removed when the
// child exits.
std::string NewDirectory() {
  // Static because std::exit runs the destructors of static objects but not of locals; the tests
  // here end their child that way.
  static kro_test_support::KROTestTempDir folder("kro-bus-child");
  static int made = 0;
  const std::string dir = folder.File(std::to_string(++made));
  // Status 3 marks a failure of the preparation, while 1 is used where the behaviour under test is
  // wrong.
  if (folder.path().empty() || mkdir(dir.c_str(), 0700) != 0) std::exit(3);
  return dir;
}

TEST_F(ContactsInChild, WithoutTheServiceTheDefaultBusIsOnPort6666) {
  // The services table names the start service but not novrapyxbb, so the port falls back to 6666,
  // where the child has put its own daemon. The start service's port refuses connections, so
  // nothing else could have brought a daemon up.
  EXPECT_EXIT(
      {
        kro_test_bus::Daemon d;
        if (!d.Start(6666)) {
          // Another program may hold the fixed port. That says nothing about the client, so the
          // child ends with 0 and the test passes unchecked.
          std::fprintf(stderr, "port 6666 busy: nothing to check\n");
          std::exit(0);
        }
        bus_tests::UseServices(NewDirectory() + "/services", {{"novrapyxrun", kro_test_bus::RefusingPort()}});
        KROICommunicator* bus = KROICommunicatorFactory::GetConnection(KROGetDefaultBus());
        bool ok = bus && KROBusDefaultPort() == 6666 && bus->Declare("On6666", 1) == S_OK &&
                  d.WaitForDeclaration("On6666", 5000);
        if (bus) bus->Release();
        std::exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(ContactsInChild, NoDaemonAndNoStartServiceGivesNoConnection) {
  // Both services point to refusing ports: the daemon cannot be reached and nobody can start it.
  // The child checks for a null connection and no slot, and the parent matches the message on
  // stderr, in which the two blanks after the port number belong to the text.
  EXPECT_EXIT(
      {
        bus_tests::UseServices(NewDirectory() + "/services",
                               {{"novrapyxbb", kro_test_bus::RefusingPort()}, {"novrapyxrun", kro_test_bus::RefusingPort()}});
        KROICommunicator* bus = KROICommunicatorFactory::GetConnection(KROGetDefaultBus());
        std::exit(bus == nullptr && KROBusContactSlot(KROGetDefaultBus()) == -1 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "Unable to contact Backbone demon \\(rc=[0-9a-f]+\\) on Port [0-9]+  and host ");
}

TEST_F(ContactsInChild, AStartServiceThatStartsNothingIsTriedABoundedTime) {
  // The start service accepts the connection but has been given nothing to run, so the daemon's
  // port goes on refusing. The number of retries is set in the environment before the first
  // GetConnection. One start request is expected however many tries follow it.
  EXPECT_EXIT(
      {
        kro_test_bus::StartService starter;
        if (!starter.Start(nullptr)) std::exit(3);
        uint16_t port = kro_test_bus::RefusingPort();
        bus_tests::UseServices(NewDirectory() + "/services", {{"novrapyxbb", port}, {"novrapyxrun", starter.Port()}});
        setenv("KROPLT_BUS_START_RETRIES", "5", 1);
        auto start = std::chrono::steady_clock::now();
        KROICommunicator* bus = KROICommunicatorFactory::GetConnection(KROGetDefaultBus());
        long ms = long(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                           .count());
        // The start service counts its connection on a thread of its own: on a
        // loaded machine it may not have run yet.
        for (int i = 0; i < 100 && starter.Connections() == 0; ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Five tries a tenth of a second apart; the default hundred would take
        // ten seconds at least, which the upper bound tells apart however
        // loaded the machine is.
        bool ok = bus == nullptr && starter.Connections() == 1 && ms >= 500 && ms < 9500;
        std::fprintf(stderr, "elapsed %ld ms, %d start requests\n", ms, starter.Connections());
        std::exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "Unable to contact Backbone demon \\(rc=[0-9a-f]+\\) on Port [0-9]+  and host ");
}

TEST_F(ContactsInChild, TheStartServiceBringsTheDaemonUp) {
  // The daemon's port is unused at first, so the client has to call the start service and keep
  // trying. A time of at least 300 ms shows that it waited for the late daemon rather than finding
  // one already there.
  EXPECT_EXIT(
      {
        uint16_t port = kro_test_bus::UnusedPort();
        kro_test_bus::Daemon daemon;
        std::thread late;
        kro_test_bus::StartService starter;
        starter.Start([&] {
          // A thread of its own lets the start service's callback return at once while the daemon
          // comes up later. It uses port and daemon by reference, so it must be joined before they
          // go.
          late = std::thread([&] {
            // About three tries at a tenth of a second each, far below the default hundred.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            daemon.Start(port);
          });
        });
        bus_tests::UseServices(NewDirectory() + "/services", {{"novrapyxbb", port}, {"novrapyxrun", starter.Port()}});
        auto start = std::chrono::steady_clock::now();
        KROICommunicator* bus = KROICommunicatorFactory::GetConnection(KROGetDefaultBus());
        long ms = long(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                           .count());
        bool ok = bus != nullptr && starter.Connections() == 1 && ms >= 300 && bus->Declare("Late", 1) == S_OK &&
                  daemon.WaitForDeclaration("Late", 5000);
        if (bus) bus->Release();
        starter.Stop();  // its thread made the late one: stopped first, then the late one joined
        if (late.joinable()) late.join();
        daemon.Stop();
        std::exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(ContactsInChild, AskingForANamedBusFirstMakesTheDefaultContactFirst) {
  // The daemon answers the unknown name with its own port, so both buses lead to one daemon but
  // through separate connections. Asking for the named bus first must still put the default
  // contact in slot 0 and the named one in slot 1.
  EXPECT_EXIT(
      {
        bus_tests::World& w = bus_tests::World::Get();
        w.daemon.SetDefaultBusReply(w.daemon.Port());
        KROCommunicatorFactory* f = new KROCommunicatorFactory;
        KROBusDescriptor named = f->GetBusDescriptor("FirstAsked", nullptr);
        KROICommunicator* bus = f->GetConnection(named);
        bool ok = bus && KROBusContactSlot(KROGetDefaultBus()) == 0 && KROBusContactSlot(named) == 1;
        // The port request's connection went: the first lasting connection is the default one.
        ok = ok && KROCommunicator::GetDefaultCommunicator() == Impl(bus);
        KROICommunicator* def = f->GetConnection(KROGetDefaultBus());
        ok = ok && def && KROCommunicator::GetDefaultCommunicator() != Impl(def);
        if (bus) bus->Release();
        if (def) def->Release();
        f->Release();
        std::exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(ContactsInChild, AProcessHasAtMostOneHundredContacts) {
  // The default contact, made on the way to the first named bus, and Bus0 to Bus98 add up to 100.
  // Bus99 would be the 101st and gets null, while Bus42 and the default bus are still found in the
  // full table.
  EXPECT_EXIT(
      {
        bus_tests::World& w = bus_tests::World::Get();
        w.daemon.SetDefaultBusReply(w.daemon.Port());  // every named bus answers on the default daemon
        KROCommunicatorFactory* f = new KROCommunicatorFactory;
        std::vector<KROICommunicator*> buses;
        for (int i = 0; i < 99; ++i) {
          KROICommunicator* c = f->GetConnection(f->GetBusDescriptor(("Bus" + std::to_string(i)).c_str(), nullptr));
          // Status 2 tells a bus refused before the limit from a failed check after it, which ends
          // with 1.
          if (!c) {
            for (KROICommunicator* b : buses) b->Release();
            f->Release();
            std::exit(2);
          }
          buses.push_back(c);
        }
        bool ok = f->GetConnection(f->GetBusDescriptor("Bus99", nullptr)) == nullptr;
        KROICommunicator* known = f->GetConnection(f->GetBusDescriptor("Bus42", nullptr));
        ok = ok && known && known->GetImpl(0) == buses[42]->GetImpl(0) && KROBusContactSlot(KROGetDefaultBus()) == 0;
        KROICommunicator* def = f->GetConnection(KROGetDefaultBus());
        ok = ok && def != nullptr;
        for (KROICommunicator* b : buses) b->Release();
        if (known) known->Release();
        if (def) def->Release();
        f->Release();
        std::exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
