// The operator base: report journals with and without the log-book key,
// replay text of the results, and the boolean result of dynamic operators.
#include "KROOperatorTestSupport.h"

#include "KRODynOperators.h"

namespace {

class TopOperatorTest : public OperatorTest {};

TEST_F(TopOperatorTest, WithoutKeyReportsGoToTheCallersJournal) {
  KROPLXJournalList caller;
  ProbeOperator op(factory, &caller);
  ProbeOperator alone(factory, nullptr);
  EXPECT_EQ(caller.GetNbChildren(), 0);  // no private journal
  EXPECT_EQ(op.GetJournal(), &caller);
  EXPECT_EQ(alone.GetJournal(), nullptr);
  OpenItem();
  EXPECT_EQ(op.GetJournal(), &caller);
  KROBody* body = factory->CreateBody();
  op.result = body;
  op.report = [&](KROPLXJournalList* j) { j->ReportCreation(body->CreateFace()); };
  op.Run();
  EXPECT_EQ(caller.GetNbChildren(), 1);
  EXPECT_EQ(caller.GetChild(1)->CastToReportItem()->GetType(), KROPLXJournal::Creation);
}

TEST_F(TopOperatorTest, KeyedWithCallersJournalReportsIntoChainedPrivateJournals) {
  KROPLXLogBook::JournalKey = 1;
  KROPLXJournalList caller;
  KROBody* body = factory->CreateBody();
  {
    ProbeOperator op(factory, &caller);
    ASSERT_EQ(caller.GetNbChildren(), 1);
    KROPLXJournal* first = caller.GetChild(1);
    EXPECT_EQ(op.GetJournal(), &caller);  // no log-book item open: the caller's journal
    OpenItem();
    EXPECT_EQ(op.GetJournal(), first);
    EXPECT_EQ(first->GetParent(), &caller);

    op.result = body;
    op.report = [&](KROPLXJournalList* j) { j->ReportCreation(body->CreateFace()); };
    op.Run();
    EXPECT_EQ(KROPLXLogBook::journal, &caller);
    ASSERT_EQ(caller.GetNbChildren(), 2);  // a fresh private journal after SetLog
    EXPECT_EQ(op.GetJournal(), caller.GetChild(2));
    ASSERT_NE(first->CastToReportList(), nullptr);
    EXPECT_EQ(first->CastToReportList()->GetNbChildren(), 1);  // the report went into the first one
    op.Run();
    EXPECT_EQ(caller.GetNbChildren(), 3);
  }
  // The operator deleted none of them.
  EXPECT_EQ(caller.GetNbChildren(), 3);
  EXPECT_EQ(caller.GetChild(1)->CastToReportList()->GetNbChildren(), 1);
}

TEST_F(TopOperatorTest, KeyedWithoutCallersJournalOwnsItsPrivateJournal) {
  KROPLXLogBook::JournalKey = 1;
  OpenItem();
  KROBody* body = factory->CreateBody();
  ProbeOperator op(factory, nullptr);
  KROPLXJournalList* own = op.GetJournal();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->GetParent(), nullptr);
  op.Run();  // no result: the journal stays
  EXPECT_EQ(op.GetJournal(), own);
  op.result = body;
  op.Run();  // with a result: the journal is deleted and reports stop
  EXPECT_EQ(op.GetJournal(), nullptr);

  // Never logged: the destructor deletes it (the sanitizer build checks for
  // leaks), also for a copy, which reports into it but does not own it.
  ProbeOperator* other = new ProbeOperator(factory, nullptr);
  ProbeOperator* copy = new ProbeOperator(*other);
  EXPECT_EQ(copy->GetJournal(), other->GetJournal());
  delete copy;
  delete other;

  // Assignments move no ownership: each private journal is deleted once.
  ProbeOperator a(factory, nullptr), b(factory, nullptr);
  ProbeOperator c(a);
  a = c;  // c reports into a's journal: a keeps it
  EXPECT_EQ(a.GetJournal(), c.GetJournal());
  b = a;  // b's own journal goes; b now reports into a's
  EXPECT_EQ(b.GetJournal(), a.GetJournal());
}

TEST_F(TopOperatorTest, KeySetAfterConstructionKeepsTheCallersJournal) {
  KROPLXJournalList caller;
  ProbeOperator op(factory, &caller);
  KROPLXLogBook::JournalKey = 1;
  EXPECT_EQ(op.GetJournal(), &caller);
  OpenItem();
  EXPECT_EQ(op.GetJournal(), &caller);
}

TEST_F(TopOperatorTest, GetResultWritesTheReplayLines) {
  KROBody* body = factory->CreateBody();
  ProbeOperator op(factory, nullptr);
  op.SetOperatorId("Oper_7");
  KROPLXLogBook::SetRecording(1);

  EXPECT_EQ(op.GetResult(), nullptr);
  EXPECT_EQ(Text(), "    /* WARNING EMPTY RESULT */ Oper_7->GetResult();\n");
  KROPLXLogBook::GetStream().Clear();

  op.SetResult(body);
  const std::string name = KROPLXLogBook::GetPersistentId(body).str();
  EXPECT_EQ(op.GetResult(), body);
  EXPECT_EQ(op.GetResult(), body);
  EXPECT_EQ(Text(), "    KROBody *" + name + ";\n    " + name + " = Oper_7->GetResult();\n    " + name +
                        " = Oper_7->GetResult();\n");
  EXPECT_EQ(KROPLXLogBook::IsLogged(body), 1);
}

TEST_F(TopOperatorTest, GetResultOfAKnownBodyWritesOnlyTheAssignment) {
  KROBody* body = factory->CreateBody();
  KROPLXLogBook::StoreRef(body, "known");
  ProbeOperator op(factory, nullptr);
  op.SetOperatorId("Oper_1");
  op.SetResult(body);
  KROPLXLogBook::SetRecording(1);
  op.GetResult();
  EXPECT_EQ(Text(), "    known = Oper_1->GetResult();\n");
}

TEST_F(TopOperatorTest, GetResultWritesNothingInsideAnItemOrWhenNotRecording) {
  KROBody* body = factory->CreateBody();
  ProbeOperator op(factory, nullptr);
  op.SetOperatorId("Oper_1");
  op.SetResult(body);
  EXPECT_EQ(op.GetResult(), body);  // not recording
  OpenItem();
  EXPECT_EQ(op.GetResult(), body);  // an item is open
  ProbeOperator empty(factory, nullptr);
  EXPECT_EQ(empty.GetResult(), nullptr);
  EXPECT_EQ(Text(), "");
}

TEST_F(TopOperatorTest, BaseResultIsAlwaysConsistent) {
  ProbeOperator op(factory, nullptr);
  int32_t diagnosis = 5;
  KROError* dummy[1] = {nullptr};
  KROError** errors = dummy;
  EXPECT_EQ(op.HasConsistentResult(diagnosis, errors), 1);
  EXPECT_EQ(diagnosis, 0);
  EXPECT_EQ(errors, nullptr);
}

TEST_F(TopOperatorTest, BooleanResultReplayDeclaresTheBodyEveryTime) {
  KROBody* body = factory->CreateBody();
  ProbeOperator op(factory, nullptr);
  op.SetOperatorId("Prism_2");
  KROPLXLogBook::SetRecording(1);
  EXPECT_EQ(op.GetBooleanResult(), nullptr);
  EXPECT_EQ(Text(), "    /* WARNING EMPTY BOOLEAN RESULT */Prism_2->GetBooleanResult();\n");
  KROPLXLogBook::GetStream().Clear();

  op.SetBooleanResult(body);
  const std::string name = KROPLXLogBook::GetPersistentId(body).str();
  EXPECT_EQ(op.GetBooleanResult(), body);
  EXPECT_EQ(op.GetBooleanResult(), body);
  const std::string twice = "    KROBody *" + name + ";\n    " + name + " = Prism_2->GetBooleanResult();\n";
  EXPECT_EQ(Text(), twice + twice);
  EXPECT_EQ(KROPLXLogBook::IsLogged(body), 1);
}

TEST_F(TopOperatorTest, BooleanJournalPassesToTheCallerOnRequest) {
  KROPLXJournalList* handed = new KROPLXJournalList;
  {
    ProbeOperator op(factory, nullptr);
    op.SetBooleanJournal(handed);
    EXPECT_EQ(op.GetBooleanJournal(), handed);
    EXPECT_EQ(op.GetBooleanJournal(), handed);
  }
  // The operator no longer owned it: deleting it here is the only delete.
  handed->ReportCreation(factory->CreateBody());
  delete handed;

  // A journal never handed over goes with the operator (checked for leaks
  // by the sanitizer build), and a copy never deletes it.
  ProbeOperator* op = new ProbeOperator(factory, nullptr);
  KROPLXJournalList* kept = new KROPLXJournalList;
  op->SetBooleanJournal(kept);
  ProbeOperator* copy = new ProbeOperator(*op);
  EXPECT_EQ(copy->GetBooleanJournal(), kept);  // the copy's hand-over leaves the source owner
  delete copy;
  delete op;
}

TEST_F(TopOperatorTest, RemoveDeletesThroughTheVirtualDestructor) {
  KRODynOperator* none = nullptr;
  Remove(none);
  EXPECT_EQ(none, nullptr);
  bool destroyed = false;
  ProbeOperator* probe = new ProbeOperator(factory, nullptr);
  probe->destroyed = &destroyed;
  KRODynOperator* op = probe;
  Remove(op);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(op, nullptr);
}

// An implementation of a dynamic interface, deleted through the bases.
class FilletImpl : public KRODynFillet {
 public:
  FilletImpl(KROGeoFactory* f, bool* flag) : KRODynFillet(f, nullptr), _flag(flag) {}
  ~FilletImpl() override { *_flag = true; }
  int Run() override { return 0; }
  void Append(KRODynRemoveFaceFilletRibbon* r) override { removeFace = r; }
  void Append(KRODynEdgeFilletRibbon* r) override { edge = r; }
  void Append(KRODynFaceFaceFilletRibbon* r) override { faceFace = r; }
  void SetPrevisualizationOnly() override {}
  KRODynRemoveFaceFilletRibbon* removeFace = nullptr;
  KRODynEdgeFilletRibbon* edge = nullptr;
  KRODynFaceFaceFilletRibbon* faceFace = nullptr;

 private:
  bool* _flag;
};

TEST_F(TopOperatorTest, InterfacesAreDeletedThroughEitherBase) {
  bool destroyed = false;
  KROTopOperator* top = new FilletImpl(factory, &destroyed);
  EXPECT_EQ(top->GetResult(), nullptr);
  EXPECT_EQ(top->GetJournal(), nullptr);
  delete top;
  EXPECT_TRUE(destroyed);

  destroyed = false;
  KRODynOperator* dyn = new FilletImpl(factory, &destroyed);
  KRODynFillet* fillet = static_cast<KRODynFillet*>(dyn);
  KRODynEdgeFilletRibbon ribbon;
  fillet->Append(&ribbon);
  EXPECT_EQ(static_cast<FilletImpl*>(fillet)->edge, &ribbon);  // the record's address, not a copy
  Remove(dyn);
  EXPECT_TRUE(destroyed);
}

}  // namespace
