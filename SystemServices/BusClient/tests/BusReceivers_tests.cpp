// Name tables, receiver tables and dispatch.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KROBusInternal.h"
#include "KROBusTestMessages.h"
#include "KROCommunicator.h"
#include "KROMessageReceiver.h"

namespace {

// Records its number in a log when called; may run an action too.
class Recorder : public KROMessageReceiver {
 public:
  // The log is borrowed and must outlive the recorder.
  Recorder(std::vector<int>* log, int id) : _log(log), _id(id) {}
  HRESULT HandleMessage(const KROICommMsg_var&) override {
    _log->push_back(_id);
    // The number is logged before the action runs, so the log keeps the call order even when the
    // action changes the table. An empty function tests false and is skipped.
    if (action) action();
    return S_OK;
  }
  std::function<void()> action;

 private:
  std::vector<int>* _log;
  int _id;
};

// The tests keep their own reference beside this handle and release it at the end.
KROIMessageReceiver_var Handle(KROMessageReceiver* r) { return KROIMessageReceiver_var(r); }

TEST(NameTables, NamesGetStableIndicesComparedOverTheirWidth) {
  // The table is shared by the whole process, so the test relies on a valid index, not on a
  // particular one.
  int a = KROBusAppClassAddOrFind("NT_App");
  EXPECT_GE(a, 0);
  EXPECT_EQ(KROBusAppClassAddOrFind("NT_App"), a);
  EXPECT_EQ(KROBusAppClassFind("NT_App"), a);
  EXPECT_EQ(KROBusAppClassFind("nt_app"), -1);  // case matters
  EXPECT_EQ(KROBusAppClassFind("NT_Never"), -1);
  std::string longName(32, 'L');
  // "-one" and "-two" lie beyond the 32 compared characters, so both names get the same index.
  int l = KROBusAppClassAddOrFind((longName + "-one").c_str());
  EXPECT_EQ(KROBusAppClassFind((longName + "-two").c_str()), l);  // compared over 32 characters
  EXPECT_EQ(KROBusAppClassFind(longName.c_str()), l);

  // The message-class table grows by 64 cells and keeps every index.
  int first = KROBusMsgClassAddOrFind("NT_FirstMsg");
  int capacity = KROBusMsgClassCapacity();
  ASSERT_GE(capacity, 64);
  int last = first;
  // Names are added until one receives the index equal to the old capacity, the first that needs
  // new cells: with 64 cells that is index 64, and the capacity becomes 128. The limit of 200
  // stops the loop if no index ever gets there.
  for (int i = 0; last < capacity && i < 200; ++i)
    last = KROBusMsgClassAddOrFind(("NT_Grow_" + std::to_string(i)).c_str());
  EXPECT_EQ(last, capacity);
  EXPECT_EQ(KROBusMsgClassCapacity(), capacity + 64);
  EXPECT_EQ(KROBusMsgClassFind("NT_FirstMsg"), first);
  // Nothing was added between the two names, so their indices are adjacent.
  EXPECT_EQ(KROBusMsgClassFind("NT_Grow_0"), first + 1);
  std::string msg64(64, 'M');
  int m = KROBusMsgClassAddOrFind((msg64 + "tail").c_str());
  EXPECT_EQ(KROBusMsgClassFind(msg64.c_str()), m);
}

TEST(NameTables, TheSixtyFifthApplicationClassHasNoIndex) {
  // This style runs the child by starting the test program again, so it does not inherit the names
  // the other tests have added.
  testing::GTEST_FLAG(death_test_style) = "threadsafe";
  // In a child process: the table is process-wide and never empties.
  EXPECT_EXIT(
      {
        int n = 0;
        while (KROBusAppClassAddOrFind(("Full_" + std::to_string(n)).c_str()) >= 0 && n < 100) ++n;
        bool ok = KROBusAppClassAddOrFind("Full_0") >= 0 && KROBusAppClassFind("Full_1") >= 0 &&
                  KROBusAppClassAddOrFind("Full_extra") == -1 && KROBusAppClassFind("Full_extra") == -1;
        // A registration for a further application class is refused.
        KROCommunicator* c = new KROCommunicator(nullptr, nullptr);
        KROMessageReceiver* r = new KROMessageReceiver;
        c->DeclareEventManaged("MsgX");
        ok = ok && c->AssociateHandler("Full_extra", "MsgX", KROIMessageReceiver_var(r)) == E_FAIL &&
             c->AssociateHandler("Full_0", "MsgX", KROIMessageReceiver_var(r)) == S_OK;
        std::exit(ok && n >= 1 && n <= 64 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(ReceiverTable, ReceiversAreCalledInRegistrationOrderAndCellsGrowByFive) {
  int a = KROBusAppClassAddOrFind("RT_AppA");
  int b = KROBusAppClassAddOrFind("RT_AppB");
  int m = KROBusMsgClassAddOrFind("RT_Msg");
  KROBusReceiverTable table;
  std::vector<int> log;
  std::vector<KROMessageReceiver*> receivers;
  for (int i = 1; i <= 6; ++i) {
    receivers.push_back(new Recorder(&log, i));
    ASSERT_EQ(table.Add(a, m, Handle(receivers.back())), S_OK);
    // Room is the space reserved in a cell, not its count: 5 for the first five receivers, 10 once
    // the sixth arrives.
    EXPECT_EQ(table.Room(a, m), i <= 5 ? 5u : 10u) << i;
  }
  EXPECT_EQ(table.Count(a, m), 6u);
  MsgX* msg = new MsgX;
  KROICommMsg_var handle(msg);
  EXPECT_EQ(table.Dispatch("RT_AppA", "RT_Msg", handle), 0);
  EXPECT_EQ(log, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  // The same message class for another application class reaches nobody.
  log.clear();
  // The application class is known, so the result is 0 although nobody is called; 0 does not mean
  // that a receiver ran.
  EXPECT_EQ(table.Dispatch("RT_AppB", "RT_Msg", handle), 0);
  EXPECT_TRUE(log.empty());
  (void)b;
  // Unknown application classes give -1 but still enter the message class.
  EXPECT_EQ(table.Dispatch("RT_NeverRegistered", "RT_FreshMsg", handle), -1);
  EXPECT_GE(KROBusMsgClassFind("RT_FreshMsg"), 0);
  handle.Reset();
  msg->Release();
  for (auto* r : receivers) r->Release();
}

TEST(ReceiverTable, GrowingKeepsEveryCell) {
  KROBusReceiverTable table;
  std::vector<int> log;
  KROMessageReceiver* r = new Recorder(&log, 1);
  ASSERT_EQ(table.Add(0, 1, Handle(r)), S_OK);
  // The table grows to the highest index plus one in each direction: cell (0, 1) needs 1 row and 2
  // columns, and (2, 0) then needs 3 rows but no new column.
  EXPECT_EQ(table.Rows(), 1);
  EXPECT_EQ(table.Columns(), 2);
  ASSERT_EQ(table.Add(2, 0, Handle(r)), S_OK);
  EXPECT_EQ(table.Rows(), 3);
  EXPECT_EQ(table.Columns(), 2);
  EXPECT_EQ(table.Count(0, 1), 1u);
  EXPECT_EQ(table.Count(2, 0), 1u);
  EXPECT_EQ(table.Count(1, 1), 0u);
  ASSERT_EQ(table.Add(1, 4, Handle(r)), S_OK);
  EXPECT_EQ(table.Columns(), 5);
  EXPECT_EQ(table.Count(0, 1), 1u);
  EXPECT_EQ(table.Count(2, 0), 1u);
  // Counting outside the table gives 0 and does not fail.
  EXPECT_EQ(table.Count(7, 7), 0u);
  // -1 is what the name tables return for a name without an index, so Add has to refuse it.
  EXPECT_EQ(table.Add(-1, 0, Handle(r)), E_FAIL);
  r->Release();
}

TEST(ReceiverTable, AReceiverRegisteredDuringDispatchIsCalledFromTheNextMessage) {
  int a = KROBusAppClassAddOrFind("RT_SnapApp");
  int m = KROBusMsgClassAddOrFind("RT_SnapMsg");
  KROBusReceiverTable table;
  std::vector<int> log;
  Recorder* first = new Recorder(&log, 1);
  Recorder* second = new Recorder(&log, 2);
  // The flag limits the registration to the first call; otherwise the second message would
  // register the receiver again.
  bool added = false;
  first->action = [&] {
    if (!added) table.Add(a, m, Handle(second));
    added = true;
  };
  table.Add(a, m, Handle(first));
  MsgX* msg = new MsgX;
  KROICommMsg_var handle(msg);
  table.Dispatch("RT_SnapApp", "RT_SnapMsg", handle);
  // Although second joined the cell while it was being dispatched, this message reaches only
  // first. The next one calls both in order, adding 1 and 2 to the log.
  EXPECT_EQ(log, (std::vector<int>{1}));
  table.Dispatch("RT_SnapApp", "RT_SnapMsg", handle);
  EXPECT_EQ(log, (std::vector<int>{1, 1, 2}));
  handle.Reset();
  msg->Release();
  first->Release();
  second->Release();
}

}  // namespace
