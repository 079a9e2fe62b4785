#ifndef OperatorTestSupport_h
#define OperatorTestSupport_h
// Shared by the operator test programs: a factory, a clean log book, and a
// small operator whose Run reports what the test asks into its journal and
// stores the result it is given.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "KROBody.h"
#include "KRODynOperator.h"
#include "KROGeoFactory.h"
#include "KROPLXJournalList.h"
#include "KROPLXLogBook.h"
#include "KROPLXLogBookOper.h"
#include "KROPLXOutput.h"

class ProbeOperator : public KRODynOperator {
 public:
  ProbeOperator(KROGeoFactory* factory, KROPLXJournalList* journal) : KRODynOperator(factory, journal) {}
  ~ProbeOperator() override {
    if (destroyed) *destroyed = true;
  }
  ProbeOperator(const ProbeOperator&) = default;
  ProbeOperator& operator=(const ProbeOperator&) = default;

  int Run() override {
    if (report) report(GetJournal());
    SetResult(result);
    if (KROPLXLogBook::JournalKey) SetLog(type);
    return 0;
  }
  using KRODynOperator::SetBooleanJournal;
  using KRODynOperator::SetBooleanResult;
  using KRODynOperator::SetJournal;
  using KROTopOperator::SetLog;
  using KROTopOperator::SetResult;

  KROBody* result = nullptr;
  int32_t type = KROOperEdge;
  std::function<void(KROPLXJournalList*)> report;
  bool* destroyed = nullptr;
};

class OperatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KROPLXLogBook::Reset();
    KROPLXLogBook::JournalKey = 0;
    factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  }
  void TearDown() override {
    KROPLXLogBook::Reset();
    KROPLXLogBook::JournalKey = 0;
    KROPLXLogBook::journal = nullptr;
    PLXCloseRootContainer(factory);
  }
  // Records and opens a log-book item, as an operator's Run does.
  static void OpenItem() {
    KROPLXLogBook::SetRecording(1);
    KROPLXLogBook::BeginItem();
  }
  static std::string Text() { return KROPLXLogBook::GetStream().GetText(); }

  KROGeoFactory* factory = nullptr;
};

#endif
