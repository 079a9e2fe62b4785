// A second client process for the bus client's tests.
//
//   BusClient_peer <mode> <appClass> <resultFile> <messages>
//
// Connects to the default bus, declares appClass, registers a receiver for
// (appClass, "MsgX") and one for ("AppC", "MsgX"), and runs its waiting loop
// until <messages> messages reached the first receiver. Mode "answer" also
// answers every request with a MsgX whose int is the request's plus 1000.
// Each received message is written to resultFile as one line; the last line
// counts the calls of both receivers. Exits 0 on success, 2 on a failure,
// and is stopped by an alarm after 30 seconds whatever happens.
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "KROBusTestMessages.h"
#include "KROCommMsg.h"
#include "KROCommunicatorFactory.h"
#include "KROMessageReceiver.h"

namespace {

int g_keepGoing = 1;
int g_mainCalls = 0;
int g_otherCalls = 0;
int g_expected = 1;
bool g_answer = false;
FILE* g_out = nullptr;

std::string Hex(const void* p, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  const unsigned char* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) {
    s += digits[b[i] >> 4];
    s += digits[b[i] & 15];
  }
  return s.empty() ? "-" : s;
}

class MainReceiver : public KROMessageReceiver {
 public:
  HRESULT HandleMessage(const KROICommMsg_var& message) override {
    ++g_mainCalls;
    MsgX* m = AsMsgX(message.get());
    if (m && g_out) {
      uint32_t fbits;
      uint64_t dbits;
      std::memcpy(&fbits, &m->f, 4);
      std::memcpy(&dbits, &m->d, 8);
      std::string values;
      for (double v : m->values) {
        uint64_t b;
        std::memcpy(&b, &v, 8);
        char one[20];
        std::snprintf(one, sizeof one, "%016" PRIx64, b);
        values += values.empty() ? one : std::string(",") + one;
      }
      std::fprintf(g_out, "MSG i %d u %u f %08x d %016" PRIx64 " s %s v %s blob %zu app %s bits %x\n", m->i, m->u,
                   fbits, dbits, Hex(m->s.data(), m->s.size()).c_str(), values.empty() ? "-" : values.c_str(),
                   m->blob.size(), message->GetDestinatorAppClass(), message->GetMessageSpecifiers());
      std::fflush(g_out);
    }
    if (m && g_answer && (message->GetMessageSpecifiers() & 0x08)) {
      MsgX* answer = new MsgX;
      answer->i = m->i + 1000;
      answer->s = "answer to " + m->s;
      KROICommMsg_var a(static_cast<KROBaseUnknown*>(answer));
      HRESULT hr = message->Answers(a);
      std::fprintf(g_out, "ANSWERED %d\n", hr == S_OK ? 1 : 0);
      std::fflush(g_out);
      a.Reset();
      answer->Release();
    }
    if (g_mainCalls >= g_expected) __atomic_store_n(&g_keepGoing, 0, __ATOMIC_RELEASE);
    return S_OK;
  }
};

class OtherReceiver : public KROMessageReceiver {
 public:
  HRESULT HandleMessage(const KROICommMsg_var&) override {
    ++g_otherCalls;
    return S_OK;
  }
};

}  // namespace

int main(int argc, char** argv) {
  alarm(30);
  if (argc != 5) {
    std::fprintf(stderr, "usage: BusClient_peer receive|answer <appClass> <resultFile> <messages>\n");
    return 2;
  }
  g_answer = std::strcmp(argv[1], "answer") == 0;
  const char* app = argv[2];
  g_expected = std::atoi(argv[4]);
  g_out = std::fopen(argv[3], "w");
  if (!g_out) return 2;
  KROICommunicator* bus = KROICommunicatorFactory::GetConnection(KROGetDefaultBus());
  if (!bus) return 2;
  KROICommunicatorLoop_var loop(static_cast<KROBaseUnknown*>(bus));
  KROMessageReceiver* main = new MainReceiver;
  KROMessageReceiver* other = new OtherReceiver;
  bool ok = bus->DeclareEventManaged("MsgX") == S_OK &&
            bus->AssociateHandler(app, "MsgX", KROIMessageReceiver_var(main)) == S_OK &&
            bus->AssociateHandler("AppC", "MsgX", KROIMessageReceiver_var(other)) == S_OK &&
            bus->Declare(app, 7) == S_OK && !loop.IsNull();
  if (ok) ok = loop->WaitingLoop(0, 100, &g_keepGoing) == S_OK;
  std::fprintf(g_out, "CALLS %d %d\n", g_mainCalls, g_otherCalls);
  std::fclose(g_out);
  loop.Reset();
  main->Release();
  other->Release();
  bus->Release();
  return ok ? 0 : 2;
}
