// The root of the ribbon objects, its trace and check levels, the debug
// switches and the class node pools.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KROError.h"
#include "KROPLXDebug.h"
#include "KROPLXOutput.h"
#include "KRORibVisualDebug.h"
#include "KROTopOpIntError.h"
#include "KROTopRibObject.h"
#include "KROTopRibPool.h"
#include "KROTrace.h"

namespace {

// The error a call raises: its number and key, or -1 and "" when it returns.
struct Raised {
  int number = -1;
  std::string key;
};
template <class F>
Raised RaisedBy(F&& call) {
  Raised r;
  try {
    call();
  } catch (const KROErrorThrow& e) {
    r.number = e.Get()->GetNumber();
    r.key = e.Get()->GetMsgId();
  }
  return r;
}

// Puts the levels and a switch back as they were.
struct LevelsGuard {
  unsigned int trace = KROTopRibObject::_TraceOption;
  unsigned int check = KROTopRibObject::_CheckOption;
  ~LevelsGuard() {
    KROTopRibObject::_TraceOption = trace;
    KROTopRibObject::_CheckOption = check;
    for (int i = 0; i < KROTRibNbSwitches; ++i) GetTopRibSwitch(i)->GetTrace()->SetActivation(0);
  }
};

class Dumped : public KROTopRibObject {
 public:
  void Dump(KROPLXOutput& out) override { out << "<dumped>"; }
};

}  // namespace

TEST(RibbonRoot, DumpCheckAndInternalError) {
  KROTopRibObject root;
  KROPLXOutput& out = KROPLXOutput::_std_out;
  out.BeginCapture();
  root.Dump(out);
  root.Check();
  EXPECT_EQ(out.EndCapture(), "Method Dump not implemented for this class.\n");
  Raised r = RaisedBy([] { KROTopRibObject::ThrowInternalError(); });
  EXPECT_EQ(r.number, 23);
  EXPECT_EQ(r.key, "TopOpIntRibbonInternalError");
}

TEST(RibbonRoot, FailedCheckRaisesOnlyAboveLevelOne) {
  LevelsGuard guard;
  Dumped d;
  struct Case {
    unsigned int level;
    bool raises;
  } cases[] = {{0, false}, {1, false}, {2, true}, {0xffffffffu, true}};  // the last reads as -1
  for (const Case& c : cases) {
    KROTopRibObject::_CheckOption = c.level;
    KROPLXOutput::_std_out.BeginCapture();
    Raised r = RaisedBy([&] { d.CheckKO("bad count"); });
    std::string text = KROPLXOutput::_std_out.EndCapture();
    EXPECT_EQ(text, "Check failed (bad count) for this KROTopRibObject: <dumped>") << c.level;
    EXPECT_EQ(r.number, c.raises ? 23 : -1) << c.level;
  }
}

TEST(RibbonRoot, SwitchesRaiseTheLevelsOnce) {
  LevelsGuard guard;
  KROTopRibObject::_TraceOption = 0;
  KROTopRibObject::_CheckOption = 0;
  EXPECT_EQ(KROTopRibObject::GetCheckOption(), 0);
  EXPECT_EQ(KROTopRibObject::GetTraceOption(), 0);
  GetTopRibSwitch(KROTRibCheck)->GetTrace()->SetActivation(1);
  GetTopRibSwitch(KROTRibTracks)->GetTrace()->SetActivation(1);
  EXPECT_EQ(KROTopRibObject::GetCheckOption(), 2);
  EXPECT_EQ(KROTopRibObject::GetTraceOption(), 1);
  // Once raised, the levels stay when the switches go off.
  GetTopRibSwitch(KROTRibCheck)->GetTrace()->SetActivation(0);
  GetTopRibSwitch(KROTRibTracks)->GetTrace()->SetActivation(0);
  EXPECT_EQ(KROTopRibObject::GetCheckOption(), 2);
  EXPECT_EQ(KROTopRibObject::GetTraceOption(), 1);
  // A check level read from the environment is kept as it is.
  KROTopRibObject::_CheckOption = 1;
  GetTopRibSwitch(KROTRibCheck)->GetTrace()->SetActivation(1);
  EXPECT_EQ(KROTopRibObject::GetCheckOption(), 1);
}

TEST(RibbonSwitches, NamesAndLookUp) {
  LevelsGuard guard;
  const char* names[] = {"KROTRib",     "KROTRibFacFac",  "KROTRibSewing",  "KROTRibExport",
                         "KROTRibExtra", "KROTRibInit",    "KROTRibR4A",     "KROTRibCheck",
                         "KROTRibRwTrack", "KROTRibLastSol", "KROTRibRlm"};
  for (int i = 0; i < KROTRibNbSwitches; ++i) {
    ASSERT_NE(GetTopRibSwitch(i), nullptr);
    EXPECT_STREQ(GetTopRibSwitch(i)->GetTrace()->GetName(), names[i]);
    EXPECT_EQ(GetTopRibDebug(i), nullptr) << i;  // none active in the test environment
  }
  EXPECT_EQ(GetTopRibDebug(11), nullptr);
  EXPECT_EQ(GetTopRibDebug(-1), nullptr);
  EXPECT_EQ(GetTopRibSwitch(11), nullptr);
  int mode = KROPLXActivateDebug::GetDebugMode();
  GetTopRibSwitch(KROTRibExport)->GetTrace()->SetActivation(1);
  KROPLXActivateDebug* dbg = GetTopRibDebug(KROTRibExport);
  ASSERT_NE(dbg, nullptr);
  EXPECT_STREQ(dbg->GetName(), "TopRib");
  EXPECT_EQ(KROPLXActivateDebug::GetDebugMode(), 1);
  EXPECT_EQ(GetTopRibDebug(KROTRibRlm), nullptr);
  KROPLXActivateDebug::SetDebugMode(mode);
}

namespace {

// Pooled classes as the framework writes them; each test takes its own.
struct PoolSettings {
  KROCGAMEM::KROMemoryStrategy strategy = KROCGAMEM::strategy;
  int mode = KROPLXThreadManager::_mode;
  ~PoolSettings() {
    KROCGAMEM::strategy = strategy;
    KROPLXThreadManager::_mode = mode;
  }
};

class PooledA {
  KRO_DECLARE_CLASS_POOL(PooledA)
  double payload[3] = {1, 2, 3};
};
KRO_DEFINE_CLASS_POOL(PooledA, 4)

class PooledB {
  KRO_DECLARE_CLASS_POOL(PooledB)
  virtual ~PooledB() = default;
  double payload[2] = {0, 0};
};
KRO_DEFINE_CLASS_POOL(PooledB, 3)
// Larger than its base and without a pool of its own.
class Grown : public PooledB {
 public:
  double more[8] = {};
};

class PooledC {
  KRO_DECLARE_CLASS_POOL(PooledC)
  double payload[4] = {};
};
KRO_DEFINE_CLASS_POOL(PooledC, 2)

}  // namespace

TEST(RibbonPools, FirstAllocationFixesTheElementAndReuseIsLastInFirstOut) {
  PoolSettings settings;
  KROCGAMEM::strategy = KROCGAMEM::KeepInClass;
  EXPECT_EQ(PooledA::cganew.size, 0u);
  std::vector<PooledA*> live;
  live.push_back(new PooledA);
  EXPECT_EQ(PooledA::cganew.objectSize, sizeof(PooledA));
  EXPECT_EQ(PooledA::cganew.blockCount, 4);
  EXPECT_STREQ(PooledA::cganew.name, "PooledA");
  // The block is handed out from the cursor downwards.
  while (PooledA::cganew.cursor) {
    KROCXWord* expected = PooledA::cganew.cursor;
    live.push_back(new PooledA);
    EXPECT_EQ(reinterpret_cast<KROCXWord*>(live.back()), expected);
  }
  EXPECT_EQ(live.size(), 4u);
  PooledA* first = live[1];
  PooledA* second = live[2];
  delete first;
  delete second;
  EXPECT_EQ(reinterpret_cast<KROCXWord*>(second)[0], KROCX_FREE_NODE_MARKER);
  EXPECT_EQ(new PooledA, second);  // most recently freed first
  EXPECT_EQ(new PooledA, first);
  for (PooledA* p : live) delete p;
  EXPECT_EQ(PooledA::cganew.nbNew, 6);
  EXPECT_EQ(PooledA::cganew.nbDelete, 6);
  EXPECT_EQ(PooledA::cganew.maxUsed, 4);
}

// A derived class without a pool of its own, larger than the element the
// first allocation fixed, comes from the heap and goes back there: the
// pool neither counts it nor hands its nodes out for it, and a later object
// of the pool's size is served from the pool again (two operators of
// different derived classes, run one after the other in one process,
// failed before with 23 on the second).
TEST(RibbonPools, AnObjectOfAnotherSizeComesFromTheHeap) {
  PoolSettings settings;
  PooledB* b = new PooledB;
  const int before = PooledB::cganew.nbNew, deletes = PooledB::cganew.nbDelete;
  KROCXWord* cursor = PooledB::cganew.cursor;
  PooledB* grown = new Grown;
  EXPECT_EQ(PooledB::cganew.nbNew, before);
  EXPECT_EQ(PooledB::cganew.cursor, cursor);
  static_cast<Grown*>(grown)->more[7] = 8.0;  // the whole object is its own
  delete grown;                               // through the base: the sized delete
  EXPECT_EQ(PooledB::cganew.nbDelete, deletes);
  PooledB* again = new PooledB;
  EXPECT_EQ(PooledB::cganew.nbNew, before + 1);
  delete again;
  delete b;
  EXPECT_EQ(KROCGAMEM::GetNumberInUse(&PooledB::cganew), 0);
}

TEST(RibbonPools, HolesAndGiveBackReturnNodesToTheManager) {
  PoolSettings settings;
  KROPLXThreadManager::_mode = 1;  // the class mutex is taken and released
  KROCGAMEM::strategy = KROCGAMEM::Holes;
  PooledC* a = new PooledC;
  PooledC* b = new PooledC;  // the block's last node
  EXPECT_EQ(PooledC::cganew.cursor, nullptr);
  delete a;
  EXPECT_EQ(KROCGAMEM::CountHoles(&PooledC::cganew), 1);
  EXPECT_EQ(reinterpret_cast<KROCXWord*>(a)[-1], reinterpret_cast<KROCXWord>(&PooledC::cganew));
  PooledC* refilled = new PooledC;
  EXPECT_EQ(refilled, a);  // the manager hands the hole back
  KROCGAMEM::strategy = KROCGAMEM::GiveBack;
  delete b;
  EXPECT_EQ(PooledC::cganew.freeList, nullptr);
  PooledC* again = new PooledC;
  EXPECT_EQ(again, b);
  EXPECT_TRUE(PooledC::GetPoolMutex().TryLock());
  PooledC::GetPoolMutex().Unlock();
  delete refilled;
  delete again;
  EXPECT_EQ(KROCGAMEM::GetNumberInUse(&PooledC::cganew), 0);
}
