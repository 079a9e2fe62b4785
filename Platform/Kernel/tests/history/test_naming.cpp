// Names of result cells and the naming handlers.
#include "HistoryFixture.h"
#include "KROKernelErrors.h"
#include "KROPLXJournalObj.h"
#include "KROPLXJournalOperator.h"

namespace {

// A naming class as the operators' naming family builds them: registered
// under its code, walking a journal item by item.
class TestNaming : public KROPLXJournalOperator {
 public:
  // The code under which the class is registered; GetType answers with it as well, and Create
  // accepts no other.
  enum { Code = 77 };
  // Answers null for a missing name or a foreign code, which is how CreateInstance comes to give
  // null for a null name. A created object belongs to the caller.
  static KROPLXJournalOperator* Create(const char* name, int type) {
    if (!name || type != Code) return nullptr;
    return new TestNaming(name);
  }
  explicit TestNaming(const char* name) : KROPLXJournalOperator(name) {}
  const char* GetTYPE() const override { return "TEST"; }
  int GetType() const override { return Code; }
  int AssignJournalObj(KROPLXOperator*) override { return -1; }

  // Returns the number of items that could not be named, adding up the answers of nested lists, so
  // 0 means that all went well. Items are taken in report order, because a later item builds on
  // the names given by earlier ones: B must be named by the modification before its subdivision is
  // reached.
  int Walk(const KROPLXJournal* j) {
    if (const KROPLXJournalList* l = j->CastToReportList()) {
      int sum = 0;
      for (const KROPLXJournal* c = l->Next(); c; c = l->Next(c)) sum += Walk(c);
      return sum;
    }
    const KROPLXJournalItem* it = j->CastToReportItem();
    switch (it->GetType()) {
      case 21: return Creation(it);
      case 23: return Modification(it);
      case 24: return Subdivision(it);
      case 25: return Absorption(it);
      // A deletion has no new cell to name, so it counts as handled; a type without a handler
      // counts as one failure.
      case 26: return 0;
      default: return 1;
    }
  }
};

// Copies the origins into a vector for comparison. The list counts from 1, and the names
// themselves stay owned elsewhere.
std::vector<const KROPLXJournalObj*> From(const KROPLXJournalObj* n) {
  std::vector<const KROPLXJournalObj*> v;
  for (int i = 1; i <= n->GetFromList().Size(); ++i) v.push_back(n->GetFromList()[i]);
  return v;
}

}  // namespace

TEST_F(HistoryTest, NamingClassesAreCreatedByCode) {
  // Links the code to the creating function, which CreateInstance then finds by the same number.
  KROPLXJournalOperator::SetPLXOperator(TestNaming::Code, &TestNaming::Create);
  KROPLXJournalOperator* op = KROPLXJournalOperator::CreateInstance("Fillet_3", TestNaming::Code, 0);
  ASSERT_NE(op, nullptr);
  EXPECT_STREQ(op->GetName(), "Fillet_3");
  EXPECT_EQ(op->GetType(), TestNaming::Code);
  op->SetBody(body);
  EXPECT_EQ(op->GetBody(), body);
  op->SetName("Other");
  EXPECT_STREQ(op->GetName(), "Other");
  delete op;
  EXPECT_EQ(KROPLXJournalOperator::CreateInstance("x", TestNaming::Code + 1, 0), nullptr);
  EXPECT_EQ(KROPLXJournalOperator::CreateInstance(nullptr, TestNaming::Code, 0), nullptr);
  // Setting null takes the registration back. It is kept outside this test's objects and would
  // otherwise still be there for later tests.
  KROPLXJournalOperator::SetPLXOperator(TestNaming::Code, nullptr);
  EXPECT_EQ(KROPLXJournalOperator::CreateInstance("x", TestNaming::Code, 0), nullptr);
}

TEST_F(HistoryTest, HandlersNameTheNewCellsFromTheOldOnes) {
  auto f = Faces(8);
  KROGeometry *X = f[0], *A = f[1], *B = f[2], *C1 = f[3], *C2 = f[4], *D = f[5], *E = f[6], *G = f[7];
  KROPLXJournalList j;
  j.ReportCreation(X);
  j.Report(23, L({A}), L({B}));
  j.Report(24, L({B}), L({C1, C2}));
  j.Report(25, L({C2, D}), L({E}));
  j.ReportDeletion(G);
  TestNaming naming("Op_1");
  EXPECT_EQ(naming.Walk(&j), 0);  // every item named

  // Nobody named A beforehand. Using it as an old object gave it a primitive name whose text is
  // its persistent tag.
  const KROPLXJournalObj* nA = GetJournalObj(A);
  ASSERT_NE(nA, nullptr);
  EXPECT_EQ(nA->GetKind(), KROPLXJournalObj::PRIMITIVE);
  EXPECT_EQ(std::string(nA->GetText()), std::to_string(A->GetPersistentTag()));
  // Each new cell's name points to the names of its old cells in the order of the report: E comes
  // from C2 and D, so its origins are the subdivision name of C2 and a primitive name for D.
  struct Case {
    KROGeometry* cell;
    int kind;
    std::vector<const KROPLXJournalObj*> from;
  } cases[] = {
      {X, KROPLXJournalObj::CREATION, {}},
      {B, KROPLXJournalObj::MODIFICATION, {nA}},
      {C1, KROPLXJournalObj::SUBDIVISION, {GetJournalObj(B)}},
      {C2, KROPLXJournalObj::SUBDIVISION, {GetJournalObj(B)}},
      {E, KROPLXJournalObj::ABSORPTION, {GetJournalObj(C2), GetJournalObj(D)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell->GetPersistentTag());
    const KROPLXJournalObj* n = GetJournalObj(c.cell);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->GetKind(), c.kind);
    EXPECT_EQ(n->GetOperator(), &naming);
    EXPECT_STREQ(n->GetText(), "Op_1");
    EXPECT_EQ(n->GetObject(), c.cell);
    EXPECT_EQ(From(n), c.from);
  }
  EXPECT_EQ(GetJournalObj(D)->GetKind(), KROPLXJournalObj::PRIMITIVE);
  EXPECT_EQ(GetJournalObj(G), nullptr);  // deletions name nothing

  // Items that cannot be named at all answer 1.
  KROPLXJournalItem* deletion = nullptr;
  // Ends on the last child of j, the deletion. It has no new objects, so the creation handler
  // finds nothing to name and answers 1.
  for (KROPLXJournal* c = j.Next(); c; c = j.Next(c)) deletion = c->CastToReportItem();
  EXPECT_EQ(naming.Creation(deletion), 1);
  EXPECT_EQ(naming.Modification(nullptr), 1);
  EXPECT_EQ(naming.Subdivision(nullptr), 1);
  EXPECT_EQ(naming.Absorption(nullptr), 1);
  KROGeometry* fresh = body->CreateFace();
  KROPLXJournalList off;
  off.ReportCreation(fresh);
  off.SetActiveMode(0);
  // An inactive item is skipped without counting as a failure: the sum is 0, yet the cell stays
  // unnamed.
  EXPECT_EQ(naming.Walk(&off), 0);
  EXPECT_EQ(GetJournalObj(fresh), nullptr);
  // A cell modified in place names its former self.
  const KROPLXJournalObj* before = GetJournalObj(B);
  KROPLXJournalList again;
  again.Report(23, L({B}), L({B}));
  EXPECT_EQ(naming.Walk(&again), 0);
  EXPECT_EQ(From(GetJournalObj(B)), std::vector<const KROPLXJournalObj*>{before});
}

TEST_F(HistoryTest, CellNamesAreCopiedKeptAndComparable) {
  auto f = Faces(4);
  EXPECT_EQ(GetJournalObj(f[0]), nullptr);
  // GiveJournalObj creates a primitive name on the first call and hands out the same one
  // afterwards, while GetJournalObj only looks and may answer null.
  KROPLXJournalObj* p0 = GiveJournalObj(f[0]);
  EXPECT_EQ(GiveJournalObj(f[0]), p0);
  KROPLXJournalObj* p1 = GiveJournalObj(f[1]);
  TestNaming op("Op_2");
  // Declared outside the block so that it is still read after the local name has been destroyed.
  const KROPLXJournalObj* stored = nullptr;
  {
    // An adjacency name made locally: the platform keeps its own copy.
    KROPLXJournalObj local(KROPLXJournalObj::ADJACENCE, &op, f[2]);
    KROListPtrKROPLXJournalObj from;
    from.Append(p0);
    from.Append(p1);
    local.SetFromList(from);
    stored = SetJournalObj(&local, f[2]);
    EXPECT_NE(stored, &local);
    // Comparison goes by content and not by address, so the kept copy equals the local name.
    EXPECT_EQ(op.Compare(stored, &local, 0), 0);
  }
  EXPECT_EQ(GetJournalObj(f[2]), stored);
  EXPECT_EQ(From(stored), (std::vector<const KROPLXJournalObj*>{p0, p1}));

  // Built without a cell and still expected to equal the stored name, so the cell takes no part in
  // the comparison.
  KROPLXJournalObj same(KROPLXJournalObj::ADJACENCE, &op);
  KROListPtrKROPLXJournalObj from;
  from.Append(p0);
  from.Append(p1);
  same.SetFromList(from);
  // Each variant starts as a copy of same and changes one property, so a difference can come from
  // that property alone.
  KROPLXJournalObj otherKind(same);
  otherKind.SetKind(KROPLXJournalObj::CREATION);
  KROPLXJournalObj otherText(same);
  otherText.SetText("Op_3");
  KROPLXJournalObj otherFrom(same);
  // Positions count from 1, so this takes out p1 and leaves p0 as the only origin for otherFrom.
  from.RemovePosition(2);
  otherFrom.SetFromList(from);
  // The sign is that of the stored name against b. "Op_2" sorts before "Op_3", giving -1; two
  // origins rank above one, and any name above null, giving 1.
  struct Case {
    const KROPLXJournalObj* b;
    int mode;
    int sign;
  } cases[] = {{&same, 0, 0}, {&otherKind, 0, 1}, {&otherText, 0, -1}, {&otherFrom, 0, 1},
               {&otherFrom, 1, 0},  // mode 1 leaves origins out
               {nullptr, 0, 1}};
  for (const Case& c : cases) {
    // Only the sign of the result is fixed, not its size, so (r > 0) - (r < 0) reduces it to -1, 0
    // or 1. Swapping the arguments must give the opposite sign.
    int r = KROPLXJournalObj::Compare(stored, c.b, c.mode);
    EXPECT_EQ((r > 0) - (r < 0), c.sign);
    int back = KROPLXJournalObj::Compare(c.b, stored, c.mode);
    EXPECT_EQ((back > 0) - (back < 0), -c.sign);
  }

  // A name is still read through the cell's tombstone, and the names made
  // from it outlive the cell.
  const std::string tag0 = std::to_string(f[0]->GetPersistentTag());
  // The extra reference keeps the removed cell as a tombstone, so its name can still be asked for
  // below; Release then lets it go.
  f[0]->AddRef();
  EXPECT_EQ(factory->Remove(f[0], 0), 1);
  EXPECT_EQ(GetJournalObj(f[0]), p0);
  f[0]->Release();
  // The cell is gone by now, but its name is still an origin of the name of f2 and must remain
  // readable there.
  EXPECT_EQ(From(GetJournalObj(f[2]))[0]->GetText(), tag0);
  // Setting null takes the name off the cell, whereas a null cell, tried below, is refused with an
  // error.
  SetJournalObj(nullptr, f[2]);
  EXPECT_EQ(GetJournalObj(f[2]), nullptr);
  EXPECT_TRUE(CatchKRO<KROGeoObInError>([&] { GiveJournalObj(nullptr); }).caught);
  EXPECT_TRUE(CatchKRO<KROGeoObInError>([&] { SetJournalObj(&same, nullptr); }).caught);
}
