// Chains of the bookkeeping objects of a thickness run: numbering, links,
// mark slots, observers, dumps.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KROPLXOutput.h"
#include "KROPrimitiveFixtures.h"
#include "KROhkAlgoElt.h"
#include "KROhkUtil.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::CatchError;
using kro_fixtures::CaughtError;

namespace {

// Checks the chain that links the numbered objects of a run, and the side helpers of KROhkUtil.
// Elt is the smallest concrete element: building one joins it to its chain master as the newest,
// and deleting it unlinks it and tells the observers. Mark slots are reserved on the chain, while
// their values are kept per element. Misuse is checked through FailurePoint, which turns a raised
// error into the number printed after BFTIER.
class Elt : public KROhkAlgoElt {
 public:
  explicit Elt(KROhkChainMaster* chain) : KROhkAlgoElt(nullptr, chain) {}
  void Dump(KROPLXOutput& out, int level, int) const override { DumpHeader(out, level); }
};

std::vector<int32_t> Numbers(const KROhkChainMaster& chain) {
  std::vector<int32_t> n;
  // A null element starts the walk at the root, the newest, so numbers come out in falling order.
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(&chain, nullptr); e; e = KROhkAlgoElt::Next(&chain, e))
    n.push_back(e->GetNumber());
  return n;
}

// The failure point a call raises, with its error.
int FailurePoint(const std::function<void()>& call) {
  // The capture must end before its text is read, and it keeps the expected message out of the
  // test log.
  CapturedStreams quiet;
  const CaughtError e = CatchError(call);
  quiet.End();
  // Any other error, or none, gives -1, which matches none of the expected points.
  if (!e.raised || e.key != "TopOpIntShell" || e.number != 13) return -1;
  const size_t at = quiet.out.find("BFTIER ");
  // The tag and its blank are 7 characters; stoi stops at the first non-digit, so "BFTIER 1405 in"
  // gives 1405.
  return at == std::string::npos ? -1 : std::stoi(quiet.out.substr(at + 7));
}

TEST(ThickChains, NumbersLinksAndDeleteAll) {
  KROhkChainMaster chain(2, "ERep");
  EXPECT_EQ(chain.GetNewestNumber(), 0);
  EXPECT_EQ(KROhkAlgoElt::Next(&chain, nullptr), nullptr);
  Elt* e1 = new Elt(&chain);
  Elt* e2 = new Elt(&chain);
  Elt* e3 = new Elt(&chain);
  EXPECT_EQ(Numbers(chain), (std::vector<int32_t>{3, 2, 1}));
  EXPECT_EQ(KROhkAlgoElt::NextFromOldest(&chain, nullptr), e1);
  // Deleting from the middle joins e1 and e3 directly. Number 2 is not given out again, so the
  // next element gets 4.
  delete e2;
  EXPECT_EQ(e3->GetOlder(), e1);
  EXPECT_EQ(e1->GetNewer(), e3);
  Elt* e4 = new Elt(&chain);
  EXPECT_EQ(e4->GetNumber(), 4);
  EXPECT_EQ(KROhkAlgoElt::FindByNumber(&chain, 3), e3);
  EXPECT_EQ(chain.FindByNumber(2), nullptr);
  // Elements 4, 3 and 1 remain: the count follows the live elements, not the last number.
  EXPECT_EQ(KROhkAlgoElt::GetNbElements(&chain), 3);
  // Deleting the root hands the root to its older neighbour.
  delete e4;
  EXPECT_EQ(chain.GetRoot(), e3);
  delete e1;
  EXPECT_EQ(chain.GetOldest(), e3);
  delete e3;
  EXPECT_EQ(chain.GetRoot(), nullptr);
  EXPECT_EQ(chain.GetOldest(), nullptr);
  new Elt(&chain);
  new Elt(&chain);
  // DeleteAll frees the elements and also restarts the numbering, so the next one is 1 again.
  KROhkAlgoElt::DeleteAll(&chain);
  EXPECT_EQ(KROhkAlgoElt::GetNbElements(&chain), 0);
  Elt* again = new Elt(&chain);
  EXPECT_EQ(again->GetNumber(), 1);
  // A copy joins the chain as its root with a new number and the marks.
  KROhkAlgoElt::ReserveMark(&chain, 1);
  again->SetMark(1, 7);
  Elt* copy = new Elt(*again);
  EXPECT_EQ(copy->GetNumber(), 2);
  EXPECT_EQ(copy->GetMark(1), 7);
  EXPECT_EQ(chain.GetRoot(), copy);
  KROhkAlgoElt::DeleteAll(&chain);
  EXPECT_EQ(chain.IsMarkReserved(1), 0);
}

TEST(ThickChains, MarkSlots) {
  KROhkChainMaster one(1, "AcPt");
  // Slots count from 1, so 0 can mean that none is free.
  EXPECT_EQ(KROhkAlgoElt::FindFreeMark(&one), 1);
  KROhkAlgoElt::ReserveMark(&one, 1);
  EXPECT_EQ(KROhkAlgoElt::FindFreeMark(&one), 0);
  EXPECT_EQ(FailurePoint([&] { KROhkAlgoElt::ReserveMark(&one, 1); }), 1405);
  EXPECT_EQ(FailurePoint([&] { KROhkAlgoElt::ReserveMark(&one, 2); }), 1404);
  // Slot 0 is no slot of its own; the release here frees slot 1.
  KROhkAlgoElt::ReleaseMark(&one, 0, "test");
  EXPECT_EQ(KROhkAlgoElt::FindFreeMark(&one), 1);

  KROhkChainMaster three(3, "VRep");
  // Declared after the chain, the elements are destroyed before it and unlink from a live master.
  Elt a(&three), b(&three);
  // Slot 0 sets every slot, without any reservation.
  KROhkAlgoElt::SetMarkOnAll(&three, 0, 5);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(a.GetMark(i), 5);
    EXPECT_EQ(b.GetMark(i), 5);
  }
  KROhkAlgoElt::SetMarkOnAll(&three, 2, -1);
  EXPECT_EQ(a.GetMark(2), -1);
  EXPECT_EQ(a.GetMark(3), 5);
  EXPECT_EQ(FailurePoint([&] { KROhkAlgoElt::SetMarkOnAll(&three, 4, 0); }), 1403);
  EXPECT_EQ(FailurePoint([&] { KROhkAlgoElt::ReleaseMark(&three, -1, "test"); }), 1406);
  EXPECT_EQ(FailurePoint([&] { a.SetMark(4, 0); }), 1001);
  // For a single element 0 is not a wildcard: its slots run from 1 to 3 here.
  EXPECT_EQ(FailurePoint([&] { a.GetMark(0); }), 1002);
  // Numbers start at 1, so 0 raises, whereas an unused number merely finds nothing.
  EXPECT_EQ(FailurePoint([&] { KROhkAlgoElt::FindByNumber(&three, 0); }), 1408);
}

int g_events = 0;
int Count(void* client, KROhkAlgoElt*, int eventCode, void*) {
  // Event 0 is the one sent on deletion; the client pointer must point to an int counter.
  if (eventCode == 0) ++*static_cast<int*>(client);
  ++g_events;
  return 0;
}

TEST(ThickChains, ObserversAreCalledOnDeath) {
  KROhkChainMaster chain(1, "Tp");
  int onChain = 0, onElement = 0;
  chain.AddObserver(&onChain, Count);
  Elt* a = new Elt(&chain);
  Elt* b = new Elt(&chain);
  b->AddObserver(&onElement, Count);
  b->AddObserver(&onChain, Count);
  // Without this removal the death of b would count twice in onChain, once from the chain and once
  // from b.
  b->RemoveObserver(&onChain);
  delete a;
  EXPECT_EQ(onChain, 1);
  delete b;
  EXPECT_EQ(onChain, 2);
  EXPECT_EQ(onElement, 1);
  chain.RemoveObserver(&onChain);
  delete new Elt(&chain);
  EXPECT_EQ(onChain, 2);

  // The list grows by ten entries and keeps the order of registration.
  KROhkObserverList list(nullptr, &chain);
  int clients[11];
  for (int& c : clients) list.Add(&c, Count);
  // The eleventh entry overflows the first ten, so the capacity becomes 20.
  EXPECT_EQ(list.GetCapacity(), 20);
  EXPECT_EQ(list.FindClient(&clients[3], 0), 3);
  // The second argument is the index where the search starts, and client 3 lies before 4.
  EXPECT_EQ(list.FindClient(&clients[3], 4), -1);
  list.RemoveAt(0);
  EXPECT_EQ(list.FindClient(&clients[3], 0), 2);
}

TEST(ThickChains, Dumps) {
  KROhkChainMaster empty(1, nullptr);
  EXPECT_STREQ(empty.GetShortClassName(), "Algo?-");
  KROPLXOutput::std_out.BeginCapture();
  KROhkAlgoElt::DumpClass(&empty, 0);
  EXPECT_NE(KROPLXOutput::std_out.EndCapture().find(" classe vide (_Root = NULL)\n"), std::string::npos);

  KROhkChainMaster longName(1, "ABCDEFGHIJKLMNOPQRSTUVWXY");
  // The 25 letters are cut to the first 19.
  EXPECT_STREQ(longName.GetShortClassName(), "ABCDEFGHIJKLMNOPQRS");

  KROhkChainMaster chain(2, "ERep");
  Elt e(&chain);
  KROhkAlgoElt::ReserveMark(&chain, 2);
  e.SetMark(2, 9);
  KROPLXOutput::std_out.BeginCapture();
  chain.Dump(KROPLXOutput::std_out);
  KROhkAlgoElt::DumpClass(&chain, 0);
  const std::string text = KROPLXOutput::std_out.EndCapture();
  // Tags, not addresses, unless asked.
  EXPECT_NE(text.find(" KROhkChainMaster <ERep> : _Root=ERep#   1 : _Oldest=ERep#   1 _LastId=1 _NbZtr=2"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("====> 1 objet(s) au plus\n ERep#1:"), std::string::npos) << text;
  EXPECT_NE(text.find("              Ztravs:  ZT2: 9\n"), std::string::npos) << text;
  KROhkAlgoElt::CheckAll(&chain, 1);
}

}  // namespace

namespace {

// Two sides, then the expected merge and combination code.
struct SideCase {
  int16_t a, b, merged, combination;
};

class ThickSides : public ::testing::TestWithParam<SideCase> {};

TEST_P(ThickSides, MergeAndCombination) {
  const SideCase c = GetParam();
  EXPECT_EQ(KROhkUtil::MergeSides(c.a, c.b), c.merged);
  EXPECT_EQ(KROhkUtil::GetSideCombination(c.a, c.b), c.combination);
  // Both are symmetric in their sides.
  EXPECT_EQ(KROhkUtil::MergeSides(c.b, c.a), c.merged);
  EXPECT_EQ(KROhkUtil::GetSideCombination(c.b, c.a), c.combination);
}

// Equal sides merge to themselves, 1 and -1 cancel to 0, and 2 gives way to 1 or 0. The codes are
// 1 for opposite sides, 2 for two 2s, 4 for two 0s, 5 for equal sides of 1 or -1, and 3 for the
// mixed pairs.
INSTANTIATE_TEST_SUITE_P(Table, ThickSides,
                         ::testing::Values(SideCase{1, 1, 1, 5}, SideCase{1, -1, 0, 1}, SideCase{0, 0, 0, 4},
                                           SideCase{2, 2, 2, 2}, SideCase{2, 1, 1, 3}, SideCase{-1, -1, -1, 5},
                                           SideCase{0, 2, 0, 3}, SideCase{0, -1, 0, 3}));

TEST(ThickSideErrors, NoSideIsAnInternalError) {
  // The bad side is tried in each position.
  EXPECT_EQ(FailurePoint([] { KROhkUtil::GetSideCombination(3, 1); }), 4714);
  EXPECT_EQ(FailurePoint([] { KROhkUtil::GetSideCombination(1, -2); }), 4714);
}

}  // namespace
