// Report journals: recording, history queries, ownership, normalisation.
#include <functional>
#include <typeinfo>

#include "HistoryFixture.h"
#include "KROKernelErrors.h"
#include "KROPLXJournalFilter.h"
#include "KROPLXLogBook.h"
#include "KROPLXOutput.h"

namespace {

// An information kind of an operator, counting its live objects.
class CountedInfo : public KROPLXJournalInfo {
 public:
  // Each constructor raises live and the destructor lowers it, so live is the number of
  // CountedInfo objects in existence and a leaked or twice deleted information shows up as a wrong
  // count.
  explicit CountedInfo(int n) : KROPLXJournalInfo(n) { ++live; }
  CountedInfo(const CountedInfo& o) : KROPLXJournalInfo(o) { ++live; }
  ~CountedInfo() override { --live; }
  // A copy made through a base pointer keeps the CountedInfo type and passes through the counting
  // copy constructor. The ownership test relies on both: its typeid check and its count of 4 would
  // fail if this returned a plain KROPLXJournalInfo.
  KROPLXJournalInfo* Copy() const override { return new CountedInfo(*this); }
  static int live;
};
int CountedInfo::live = 0;

// Flattens a journal depth first, so a list holding a, (b, c), d gives a, b, c, d. Inactive items
// are included as well. The pointers are borrowed from the journal and must not be used after it
// is deleted or changed.
std::vector<const KROPLXJournalItem*> Items(const KROPLXJournalList& l) {
  std::vector<const KROPLXJournalItem*> out;
  for (const KROPLXJournal* c = l.Next(); c; c = l.Next(c)) {
    // A null answer here means that the child is a list, which is why the else branch dereferences
    // CastToReportList without a test of its own.
    if (const KROPLXJournalItem* it = c->CastToReportItem())
      out.push_back(it);
    else
      for (const KROPLXJournalItem* sub : Items(*c->CastToReportList())) out.push_back(sub);
  }
  return out;
}

}  // namespace

// The reports use the named types while the expected table holds plain numbers, so the test also
// pins the values: Creation is 21, Modification 23, Subdivision 24 and Absorption 25.
TEST_F(HistoryTest, ReportsBecomeItemsInReportOrder) {
  auto f = Faces(6);
  KROPLXJournalList j;
  // The journal takes over the information object passed to it, so the test never deletes one.
  j.Report(KROPLXJournal::Creation, L({}), L({f[0]}), new KROPLXJournalInfo(1));
  j.Report(KROPLXJournal::Modification, L({f[0]}), L({f[1]}));
  j.Report(KROPLXJournal::Subdivision, L({f[1]}), L({f[2], f[3]}), new KROPLXJournalInfo(4));
  j.Report(KROPLXJournal::Absorption, L({f[2], f[4]}), L({f[5]}));
  struct Expected {
    int type;
    std::vector<KROGeometry*> olds, news;
    int info;  // -1: none
  } expected[] = {
      {21, {}, {f[0]}, 1}, {23, {f[0]}, {f[1]}, -1}, {24, {f[1]}, {f[2], f[3]}, 4}, {25, {f[2], f[4]}, {f[5]}, -1}};
  auto items = Items(j);
  // A fatal check, because the loop below indexes the expected table by the item's position and
  // would run past its four rows if there were more items.
  ASSERT_EQ(items.size(), 4u);
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i]->CastToReportList(), nullptr);
    EXPECT_EQ(items[i]->GetType(), expected[i].type);
    EXPECT_EQ(V(items[i]->GetOldObjects()), expected[i].olds);
    EXPECT_EQ(V(items[i]->GetNewObjects()), expected[i].news);
    EXPECT_EQ(items[i]->GetInfo() ? items[i]->GetInfo()->GetNumber() : -1, expected[i].info);
    EXPECT_TRUE(items[i]->IsActive());
  }
  // Shorthands.
  KROPLXJournalList s;
  // The creation shorthand comes in two forms: with a list of old objects, and with the new object
  // alone, which leaves the old list empty. Both give type 21.
  s.ReportCreation(L({f[0], f[1]}), f[2], new KROPLXJournalInfo(7));
  s.ReportCreation(f[3]);
  s.ReportDeletion(f[4]);
  s.ReportKeep(f[5]);
  s.ReportUnspecModify(L({f[0]}), L({f[1]}));
  // The body stands on both sides only to fill the two places; a copy is recorded as an ordinary
  // item, here with type 40.
  s.ReportCopy(KROPLXJournal::CopyInherited, body, body);
  auto si = Items(s);
  ASSERT_EQ(si.size(), 6u);
  EXPECT_EQ(si[0]->GetType(), 21);
  EXPECT_EQ(V(si[0]->GetOldObjects()), (std::vector<KROGeometry*>{f[0], f[1]}));
  EXPECT_EQ(si[0]->GetInfo()->GetNumber(), 7);
  EXPECT_EQ(si[1]->GetOldObjects().Size(), 0);
  EXPECT_EQ(si[2]->GetType(), 26);
  EXPECT_EQ(si[2]->GetNewObjects().Size(), 0);
  EXPECT_EQ(si[3]->GetType(), 27);
  EXPECT_EQ(si[4]->GetType(), 22);
  EXPECT_EQ(si[5]->GetType(), 40);
  EXPECT_EQ(V(si[5]->GetOldObjects()), std::vector<KROGeometry*>{body});
}

// Two operations: a subdivision F -> G1, G2, then G1 -> H and G2 + K -> M.
// Both layouts (two journals, one inserted under the other; one journal
// with nested lists) answer the same.
TEST_F(HistoryTest, FindLastsAndFirstsFollowAChainOfTwoOperations) {
  auto f = Faces(6);
  KROGeometry *F = f[0], *G1 = f[1], *G2 = f[2], *H = f[3], *K = f[4], *M = f[5];
  for (int layout = 0; layout < 2; ++layout) {
    SCOPED_TRACE(layout);
    KROPLXJournalList root;
    // Constructing a list with a parent attaches it there at once, so op1 comes before op2 among
    // the children of root in both layouts.
    KROPLXJournalList* op1 = new KROPLXJournalList(&root);
    op1->Report(24, L({F}), L({G1, G2}));
    KROPLXJournalList* op2;
    if (layout == 0) {
      // Built without a parent and filled first, so the insertion below has to bring its items
      // along with it.
      op2 = new KROPLXJournalList();  // the second operator's own journal
      op2->Report(23, L({G1}), L({H}));
      op2->Report(25, L({G2, K}), L({M}));
      // The list itself is hung under root, not a copy of it: op2 answers with root as its parent
      // afterwards.
      root.InsertJournal(op2);
    } else {
      op2 = new KROPLXJournalList(&root);
      KROPLXJournalList* inner = new KROPLXJournalList(op2);
      inner->Report(23, L({G1}), L({H}));
      op2->Report(25, L({G2, K}), L({M}));
    }
    EXPECT_EQ(op2->GetParent(), &root);
    // F gives G1 and G2, G1 goes on to H, and G2 together with K ends in M, so the search crosses
    // from the first operation into the second. The comparison is ordered: H comes before M as G1
    // comes before G2.
    EXPECT_EQ(V(root.FindLasts(F, 0)), (std::vector<KROGeometry*>{H, M}));
    // The second argument makes no difference for this chain; both values must give the same
    // answer.
    EXPECT_EQ(V(root.FindLasts(F, 1)), (std::vector<KROGeometry*>{H, M}));
    EXPECT_EQ(V(root.FindLasts(G2)), std::vector<KROGeometry*>{M});
    // Going back from M reaches G2 and K. G2 leads on to F, while nothing made K, so K is an
    // origin itself.
    EXPECT_EQ(V(root.FindFirsts(M)), (std::vector<KROGeometry*>{F, K}));
    EXPECT_EQ(V(root.FindFirsts(H, 1)), std::vector<KROGeometry*>{F});
    // A sub-journal knows only its own part of the history.
    EXPECT_EQ(V(op1->FindLasts(F)), (std::vector<KROGeometry*>{G1, G2}));
  }
}

TEST_F(HistoryTest, HistoryRulesForUntouchedDeletedKeptAndInactive) {
  auto f = Faces(6);
  KROGeometry *A = f[0], *B = f[1], *C = f[2], *D = f[3], *E = f[4], *X = f[5];
  KROPLXJournalList j;
  j.Report(24, L({A}), L({B, C}));  // A split in two, C then deleted
  j.ReportDeletion(C);
  j.ReportDeletion(D);               // deleted only
  j.ReportKeep(E);                   // kept
  j.ReportCreation(X);               // made from nothing
  // FindLasts follows an object forward and FindFirsts follows it back. C is deleted, so it has no
  // lasts, yet the split still leads it back to A. X was created from nothing and so has no origin
  // at all, whereas D and E, which no item produces, are their own origins.
  struct Case {
    KROGeometry* object;
    std::vector<KROGeometry*> lasts, firsts;
  } cases[] = {
      {A, {B}, {A}},  // the deleted branch gives nothing
      {C, {}, {A}},   {D, {}, {D}}, {E, {E}, {E}}, {X, {X}, {}},
      {body, {body}, {body}},  // untouched: itself both ways
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object->GetPersistentTag());
    EXPECT_EQ(V(j.FindLasts(c.object)), c.lasts);
    EXPECT_EQ(V(j.FindFirsts(c.object)), c.firsts);
  }
  // An inactive item takes no part; switching it on again restores it.
  KROPLXJournalItem* split = j.Next()->CastToReportItem();
  split->SetActiveMode(0);
  EXPECT_EQ(V(j.FindLasts(A)), std::vector<KROGeometry*>{A});
  EXPECT_EQ(V(j.FindFirsts(B)), std::vector<KROGeometry*>{B});
  // The item still names B, but an inactive item does not count as a report about it.
  EXPECT_EQ(j.SearchReportsAbout(B), 0);
  split->SetActiveMode(1);
  EXPECT_EQ(V(j.FindLasts(A)), std::vector<KROGeometry*>{B});
  // On a list the mode applies to every item below it.
  KROPLXJournalList root;
  KROPLXJournalList* sub = new KROPLXJournalList(&root);
  sub->Report(23, L({A}), L({B}));
  // An empty list in the tree, so that setting the mode has to cope with a branch that holds no
  // items.
  new KROPLXJournalList(sub);
  // The mode is set on the items present at the time of the call. It does not stay behind on the
  // lists, so a later report into the same list starts out active.
  root.SetActiveMode(0);
  sub->Report(23, L({B}), L({C}));  // reported afterwards: active
  // With A -> B switched off, A counts as untouched and answers with itself, while B still follows
  // the active item to C.
  EXPECT_EQ(V(root.FindLasts(A)), std::vector<KROGeometry*>{A});
  EXPECT_EQ(V(root.FindLasts(B)), std::vector<KROGeometry*>{C});
}

TEST_F(HistoryTest, TrackingAndSearch) {
  auto f = Faces(5);
  KROPLXJournalList j;
  j.Report(21, L({f[0]}), L({f[1]}), new KROPLXJournalInfo(1));
  j.Report(23, L({f[1]}), L({f[2]}), new KROPLXJournalInfo(2));
  j.Report(23, L({f[3]}), L({f[1]}), new KROPLXJournalInfo(3));  // f1 changed again later
  j.Report(23, L({f[0]}), L({f[4]}));
  // Two items give f1 as a new object, with information 1 and 3; the later one decides.
  EXPECT_EQ(j.TrackObjectInfo(f[1])->GetNumber(), 3);
  EXPECT_EQ(j.TrackObjectInfo(f[2])->GetNumber(), 2);
  EXPECT_EQ(j.TrackObjectInfo(f[4]), nullptr);  // changed by an item without information
  EXPECT_EQ(j.TrackObjectInfo(f[0]), nullptr);  // never made
  ASSERT_NE(j.TrackObjectCreation(f[1]), nullptr);
  // Only the creation item answers here, even though a later modification produced f1 again: the
  // information is 1, not the 3 found by TrackObjectInfo.
  EXPECT_EQ(j.TrackObjectCreation(f[1])->GetInfo()->GetNumber(), 1);
  // f2 comes out of a modification alone, so there is no creation to find.
  EXPECT_EQ(j.TrackObjectCreation(f[2]), nullptr);
  // The answer is a flag and not a count: f1 stands in three of the items and still gives 1. Old
  // and new objects both qualify, as f3 occurs only as an old one.
  for (KROGeometry* g : f) EXPECT_EQ(j.SearchReportsAbout(g), 1);
  EXPECT_EQ(j.SearchReportsAbout(body), 0);
}

TEST_F(HistoryTest, InformationIsOwnedAndCopiedWithItsKind) {
  auto f = Faces(2);
  // The counter is static and shared by the whole program, so it starts from a known value here.
  CountedInfo::live = 0;
  {
    // The inner block ends the life of j before the last count, so the final 0 covers what the
    // journal's destructor releases.
    KROPLXJournalList j;
    j.Report(23, L({f[0]}), L({f[1]}), new CountedInfo(5));
    j.ReportCreation(f[1], new CountedInfo(6));
    EXPECT_EQ(CountedInfo::live, 2);
    KROPLXJournalList* copy = j.Duplicate();
    // Duplicate copies the informations along with the items: two in j and two in the copy make 4.
    EXPECT_EQ(CountedInfo::live, 4);
    auto items = Items(*copy);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_NE(items[0]->GetInfo(), Items(j)[0]->GetInfo());
    // typeid of a dereferenced pointer to a polymorphic class gives the dynamic type, so an
    // information reduced to its base class in the copy would fail the next check.
    const KROPLXJournalInfo* info = items[0]->GetInfo();
    EXPECT_EQ(typeid(*info), typeid(CountedInfo));
    EXPECT_EQ(items[1]->GetInfo()->GetNumber(), 6);
    // Only the informations are new objects; the copied items still name the same faces, so f0
    // leads to f1 in the copy too.
    EXPECT_EQ(V(copy->FindLasts(f[0])), std::vector<KROGeometry*>{f[1]});
    // The caller owns the duplicate. Deleting it must drop its own two informations and leave
    // those of j alone.
    delete copy;
    EXPECT_EQ(CountedInfo::live, 2);
    // A refused report still takes (and drops) its information.
    EXPECT_TRUE(CatchKRO<KROGeoObInError>([&] { j.Report(40, L({f[0]}), L({f[1]}), new CountedInfo(9)); }).caught);
    // The refused report built a third information, so a count still at 2 shows that it was
    // deleted on the error path. A caller must not delete it again after the exception.
    EXPECT_EQ(CountedInfo::live, 2);
  }
  EXPECT_EQ(CountedInfo::live, 0);
  KROPLXJournalInfo base(3);
  // Copy hands ownership to the caller, hence the delete below.
  KROPLXJournalInfo* c = base.Copy();
  EXPECT_EQ(c->GetNumber(), 3);
  delete c;
}

TEST_F(HistoryTest, BadReportsRaiseAndAddNothing) {
  auto f = Faces(2);
  KROPLXJournalList j;
  // One good item and one empty child list form the baseline. It is why the loop below expects two
  // direct children but only one item after each refused call.
  j.Report(23, L({f[0]}), L({f[1]}));
  KROPLXJournalList* child = new KROPLXJournalList(&j);
  // The key tells the reasons for a refusal apart: a type the call does not accept, a null object,
  // or an insertion that would make a list its own ancestor.
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* key;
  } cases[] = {
      {"type 20", [&] { j.Report(20, L({f[0]}), L({f[1]})); }, "GeoObInJournalType"},
      {"copy type in Report", [&] { j.Report(41, L({body}), L({body})); }, "GeoObInJournalType"},
      {"null old", [&] { j.Report(23, L({f[0], nullptr}), L({f[1]})); }, "GeoObInNull"},
      {"null new", [&] { j.Report(24, L({f[0]}), L({nullptr})); }, "GeoObInNull"},
      {"null creation", [&] { j.ReportCreation(nullptr); }, "GeoObInNull"},
      {"null deletion", [&] { j.ReportDeletion(static_cast<KROGeometry*>(nullptr)); }, "GeoObInNull"},
      {"copy type 23", [&] { j.ReportCopy(23, body, body); }, "GeoObInJournalType"},
      {"copy without target", [&] { j.ReportCopy(40, body, nullptr); }, "GeoObInNull"},
      {"insert null", [&] { j.InsertJournal(nullptr); }, "GeoObInNull"},
      {"insert itself", [&] { j.InsertJournal(&j); }, "GeoObInJournalCycle"},
      {"insert a parent below its child", [&] { child->InsertJournal(&j); }, "GeoObInJournalCycle"},
  };
  // The cases share one journal, and the counts are checked after each call, so a partly added
  // item shows up under the case that caused it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Raised r = CatchKRO<KROGeoObInError>(c.call);
    EXPECT_TRUE(r.caught);
    EXPECT_EQ(r.key, c.key);
    // GetNbChildren counts direct children, lists included, while Items counts the items at every
    // depth. Together they catch a stray addition to j or to child.
    EXPECT_EQ(j.GetNbChildren(), 2);
    EXPECT_EQ(Items(j).size(), 1u);
  }
}

TEST_F(HistoryTest, TassFlattensDropsAndMerges) {
  auto f = Faces(5);
  KROPLXJournalList j;
  j.Report(23, L({f[0]}), L({f[1]}), new KROPLXJournalInfo(1));
  KROPLXJournalList* nested = new KROPLXJournalList(&j);
  nested->Report(24, L({f[1]}), L({f[2], f[3]}));
  // Same type, objects and information number as the first report although it sits in another
  // list, so merging has to look across the nesting.
  nested->Report(23, L({f[0]}), L({f[1]}), new KROPLXJournalInfo(1));  // same as the first
  KROPLXJournalList* deeper = new KROPLXJournalList(nested);
  deeper->Report(23, L({f[0]}), L({f[1]}), new KROPLXJournalInfo(2));  // other information: kept
  deeper->Report(21, L({}), L({}));                                     // empty
  deeper->Report(26, L({f[4]}), L({}));
  KROPLXJournalItem* off = nullptr;
  // The loop runs to the end and leaves off at the last child, which is the deletion. The cast
  // cannot give null, as deeper holds items only.
  for (KROPLXJournal* c = deeper->Next(); c; c = deeper->Next(c)) off = c->CastToReportItem();
  off->SetActiveMode(0);  // the deletion: inactive, dropped
  // Taken before the clean-up to show that it leaves the history alone: f0 leads through f1 to f2
  // and f3 both times.
  auto before = V(j.FindLasts(f[0]));
  j.Tass();
  auto items = Items(j);
  // Six items were reported. The repeated modification, the empty creation and the inactive
  // deletion go, which leaves three in their report order.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0]->GetType(), 23);
  EXPECT_EQ(items[0]->GetInfo()->GetNumber(), 1);
  EXPECT_EQ(items[1]->GetType(), 24);
  EXPECT_EQ(items[2]->GetInfo()->GetNumber(), 2);
  // The surviving items now hang directly under j, whatever list they were reported to.
  for (const KROPLXJournalItem* it : items) EXPECT_EQ(it->GetParent(), &j);
  EXPECT_EQ(V(j.FindLasts(f[0])), before);
  // The deletion of f4 was inactive and is now gone, so f4 counts as untouched.
  EXPECT_EQ(V(j.FindLasts(f[4])), std::vector<KROGeometry*>{f[4]});
  // The emptied lists stay usable by whoever holds them.
  EXPECT_EQ(nested->GetParent(), &j);
  // The list is still linked into j, so a report made through the old pointer becomes part of the
  // history: f2 now goes on to f4, which takes its place before f3 in the answer.
  deeper->Report(23, L({f[2]}), L({f[4]}));
  EXPECT_EQ(V(j.FindLasts(f[0])), (std::vector<KROGeometry*>{f[4], f[3]}));
  // The free function does the same work through a pointer. The three kept items and the new one
  // all differ, so four remain; a null pointer, passed below, is accepted.
  Tass(&j);
  EXPECT_EQ(Items(j).size(), 4u);
  Tass(nullptr);
}

TEST_F(HistoryTest, DumpWritesOneLinePerItem) {
  auto f = Faces(3);
  KROPLXJournalList j;
  j.Report(24, L({f[0]}), L({f[1], f[2]}), new KROPLXJournalInfo(2));
  KROPLXJournalList* sub = new KROPLXJournalList(&j);
  sub->ReportDeletion(f[1]);
  // Switches the deletion off so that the output shows how an inactive item is marked.
  sub->SetActiveMode(0);
  KROPLXOutput out;
  j.Dump(out);
  const std::string t0 = std::to_string(f[0]->GetPersistentTag()), t1 = std::to_string(f[1]->GetPersistentTag()),
                    t2 = std::to_string(f[2]->GetPersistentTag());
  // Objects are written by their persistent tags, and a missing information as a dash. The nested
  // list has no line of its own and shows only as the two spaces before its item.
  EXPECT_EQ(out.GetText(), "Report 24 info=2 old=(" + t0 + ") new=(" + t1 + "," + t2 + ")\n" + "  Report 26 info=- old=(" +
                               t1 + ") new=() inactive\n");
}

TEST_F(HistoryTest, FilteredJournalKeepsTheFollowedObjectsAndTheirImages) {
  auto f = Faces(6);
  // Declared before the journal, so it is destroyed after it; the journal refers to this very
  // object, as GetFilter shows.
  KROPLXJournalFilter filter(2);
  filter.Insert(f[0]);
  // Inserting an object a second time changes nothing, so the count stays at 1.
  filter.Insert(f[0]);
  EXPECT_EQ(filter.GetNbObjects(), 1);
  KROPLXJournalList edges(&filter);
  EXPECT_EQ(edges.GetFilter(), &filter);
  edges.Report(23, L({f[0]}), L({f[1]}));                            // followed
  edges.Report(23, L({f[2]}), L({f[3]}), new KROPLXJournalInfo(1));  // not followed: dropped
  // f1 was never inserted by hand. It passes only because the first report made it the image of
  // f0, so the order of the reports matters.
  edges.Report(24, L({f[1]}), L({f[4], f[5]}));                      // image of a followed object
  auto items = Items(edges);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1]->GetType(), 24);
  // The chain is complete for the followed object: f0 leads to f1, and f1 to f4 and f5.
  EXPECT_EQ(V(edges.FindLasts(f[0])), (std::vector<KROGeometry*>{f[4], f[5]}));
  filter.Empty();
  EXPECT_EQ(filter.GetNbObjects(), 0);
  EXPECT_EQ(filter.Contains(f[0]), 0);
  EXPECT_TRUE(CatchKRO<KROGeoObInError>([&] { filter.Insert(nullptr); }).caught);
}

TEST_F(HistoryTest, ExtractKeepsTheItemsNamingTheObjects) {
  auto f = Faces(5);
  KROPLXJournalList j;
  j.Report(23, L({f[0]}), L({f[1]}), new KROPLXJournalInfo(1));
  KROPLXJournalList* sub = new KROPLXJournalList(&j);
  // Names neither f1 nor anything made from it, so it is the one item missing from the extract.
  sub->Report(23, L({f[2]}), L({f[3]}));
  sub->Report(21, L({f[4]}), L({f[1]}), new KROPLXJournalInfo(3));
  // Switches off both items of the sub-list. The extract must still pick up the one that names f1
  // and keep it inactive.
  sub->SetActiveMode(0);
  // The result is a new list that belongs to the caller, who deletes it at the end of the test.
  KROPLXJournalList* e = KROPLXExtractJournal(&j, L({f[1]}));
  auto items = Items(*e);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->GetInfo()->GetNumber(), 1);
  EXPECT_EQ(items[1]->GetInfo()->GetNumber(), 3);
  EXPECT_FALSE(items[1]->IsActive());
  EXPECT_EQ(e->GetNbChildren(), 2);  // flat
  delete e;
}

TEST_F(HistoryTest, TreeNavigationAndSlots) {
  KROPLXJournalList root;
  KROPLXJournalList* a = new KROPLXJournalList(&root);
  KROPLXJournalList* b = new KROPLXJournalList(&root);
  KROPLXJournalList* c = new KROPLXJournalList(a);
  EXPECT_EQ(root.Next(), a);
  EXPECT_EQ(root.Next(a), b);
  EXPECT_EQ(root.Next(b), nullptr);
  EXPECT_EQ(root.Next(c), nullptr);  // not a child
  root.InsertJournal(c);             // moves c from a to root
  EXPECT_EQ(a->GetNbChildren(), 0);
  // Positions count from 1: a, b and then the newly moved c.
  EXPECT_EQ(root.GetChild(3), c);
  delete b;  // a deleted child leaves its list
  EXPECT_EQ(root.Next(a), c);
  // Only a and c are left, so position 3 lies past the end and raises instead of giving null.
  EXPECT_TRUE(CatchKRO<KROGeoObInError>([&] { root.GetChild(3); }).caught);
  KROPLXJournalList* current = new KROPLXJournalList;
  KROPLXJournalList::SetJournal(current);
  // The log book has a journal pointer of its own, set here separately from the one behind
  // SetJournal.
  KROPLXLogBook::journal = current;
  EXPECT_EQ(KROPLXJournalList::GetJournal(), current);
  // Deleting the current journal clears both pointers, so neither is left pointing at a destroyed
  // list.
  delete current;
  EXPECT_EQ(KROPLXJournalList::GetJournal(), nullptr);
  EXPECT_EQ(KROPLXLogBook::journal, nullptr);
}

// A journal keeps the objects it names readable: a removed cell stays a
// tombstone while the journal names it, and a journal may outlive its factory.
TEST_F(HistoryTest, JournalsKeepTheirObjectsAndOutliveTheirFactory) {
  auto f = Faces(2);
  // Held on the heap so that the test decides when the journal ends, before or after the objects
  // it names.
  KROPLXJournalList* j = new KROPLXJournalList;
  j->Report(23, L({f[0]}), L({f[1]}));
  EXPECT_EQ(factory->Remove(f[0], 0), 1);
  EXPECT_EQ(f[0]->IsValid(), 0);  // still readable
  // The removed face can still be used as a key: the journal finds its item and follows it to f1.
  EXPECT_EQ(V(j->FindLasts(f[0])), std::vector<KROGeometry*>{f[1]});
  delete j;  // lets the tombstone go

  KROGeoFactory* other = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  KROBody* b = other->CreateBody();
  KROGeometry* g = b->CreateFace();
  // Read while the factory is open, as the text is compared only after it has been closed.
  const int32_t tag = g->GetPersistentTag();
  KROPLXJournalList* late = new KROPLXJournalList;
  // The item names bodies of two factories, and only the one holding b is closed before the dump.
  late->ReportCopy(41, b, body);
  late->ReportDeletion(g);
  PLXCloseRootContainer(other);
  KROPLXOutput out;
  // Writing the items reads the tags of b and g, whose factory is already closed, so this works
  // only if the journal has kept them readable.
  late->Dump(out);
  EXPECT_NE(out.GetText().find("Report 26 info=- old=(" + std::to_string(tag) + ")"), std::string::npos);
  delete late;
}
