// How the sweeps follow the merges of their generated cells: the records
// of a generated-cell table relinked from a merge's journal (nested lists,
// inactive items, chains), and the one image two merged faces must have.
// The simplification the sweeps run reports a clean merge of the two faces
// and never a face split or gone, so the refusal is reached here through the
// look-up itself, on journals written by hand.
#include <gtest/gtest.h>

#include <string>

#include "KROBody.h"
#include "KROOperatorTestSupport.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalList.h"
#include "KROSolidFixtures.h"
#include "KROSweepGeo2.h"
#include "KROSweepSimplify.h"
#include "KROSweepSpec.h"
#include "KROTestRaised.h"

namespace {

using kro_brepops::Brep;
using kro_brepops::BrepCell;
using kro_brepops::Spec;

using SweepMergeTest = OperatorTest;

KROListPtrKROGeometry List(std::initializer_list<KROGeometry*> objects) {
  KROListPtrKROGeometry list;
  for (KROGeometry* g : objects) list.Append(g);
  return list;
}

kro_test::Solid Box(KROGeoFactory* f) {
  return kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0), KROMathPoint(0, 1, 0),
                               KROMathPoint(0, 0, 1));
}

// Records of a (vertex, edge) table holding the box's edges 0, 1 and 2, and
// 3 for a fourth. The merge's journal: edges 0 and 1 absorbed into edge 4
// in a nested list (as an operator reporting into a child list), then 4
// and 5 into 6 at the top (a chain), edge 2 absorbed into 7 by an item set
// inactive, and edge 3 made into 8 by a creation (not a merge). The records
// of 0 and 1 end on 6 (two relinks each), those of 2 and 3 stay, and the
// nested item is now at the top of the journal.
TEST_F(SweepMergeTest, RecordsFollowEveryMergeOfTheJournal) {
  kro_test::Solid box = Box(factory);
  Spec spec(box.body);
  Brep table(spec.GetNbOfCell(0), spec.GetNbOfCell(1));
  BrepCell* records[4];
  for (int i = 0; i < 4; ++i) {
    records[i] = table.GetBCell(spec.GetSpecCell(0, i), spec.GetSpecCell(1, i));
    records[i]->SetBCell(box.edges[static_cast<size_t>(i)]);
  }
  const auto& e = box.edges;
  KROPLXJournalList journal;
  auto* nested = new KROPLXJournalList(&journal);
  nested->Report(KROPLXJournal::Absorption, List({e[0], e[1]}), List({e[4]}));
  journal.Report(KROPLXJournal::Absorption, List({e[4], e[5]}), List({e[6]}));
  journal.Report(KROPLXJournal::Absorption, List({e[2]}), List({e[7]}));
  journal.GetChild(journal.GetNbChildren())->SetActiveMode(0);
  journal.Report(KROPLXJournal::Creation, List({e[3]}), List({e[8]}));
  kro_brepops::HeldCells held = kro_brepops::HeldCellsOf(&table);
  ASSERT_EQ(held.size(), 4u);
  EXPECT_EQ(kro_brepops::RelinkAbsorbed(journal, held), 4);
  EXPECT_EQ(records[0]->GetBCell(), e[6]);
  EXPECT_EQ(records[1]->GetBCell(), e[6]);
  EXPECT_EQ(records[2]->GetBCell(), e[2]);
  EXPECT_EQ(records[3]->GetBCell(), e[3]);
  // The merged edge points back to one of its records.
  const BrepCell* back = table.SearchBrepCell(e[6]);
  EXPECT_TRUE(back == records[0] || back == records[1]);
  EXPECT_EQ(table.SearchBrepCell(e[0]), nullptr);
  // Normalised: the nested absorption came up, the inactive item went.
  int absorptions = 0;
  for (int i = 1; i <= journal.GetNbChildren(); ++i)
    if (KROPLXJournalItem* item = journal.GetChild(i)->CastToReportItem())
      absorptions += item->GetType() == KROPLXJournal::Absorption ? 1 : 0;
  EXPECT_EQ(absorptions, 2);
  // Nothing absorbed: nothing relinked.
  KROPLXJournalList none;
  kro_brepops::HeldCells again = kro_brepops::HeldCellsOf(&table);
  EXPECT_EQ(kro_brepops::RelinkAbsorbed(none, again), 0);
  EXPECT_EQ(records[2]->GetBCell(), e[2]);
}

// Faces 0 and 1 of the box, and what a merge's journal says they became:
// - absorbed together into face 2: face 2;
// - untouched (no merge), or each absorbed into a face of its own: null,
//   the faces left as they are;
// - one of them gone, or split into two faces, or absorbed into one face
//   and then split: "TopOpInInvalidProfileBody".
struct ImageCase {
  const char* name;
  void (*write)(KROPLXJournalList&, const kro_test::Solid&);
  int expected;  // the face index of the image, -1 for null, -2 for the refusal
};

class MergedImage : public SweepMergeTest, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(MergedImage, OneFaceForBoth) {
  const ImageCase& c = GetParam();
  kro_test::Solid box = Box(factory);
  KROPLXJournalList journal;
  c.write(journal, box);
  KROCell* image = nullptr;
  const std::string raised =
      kro_test_support::RaisedError([&] { image = kro_brepops::SingleMergedImage(journal, box.faces[0], box.faces[1]); });
  if (c.expected == -2) {
    EXPECT_EQ(raised, "KROTopOpInError:TopOpInInvalidProfileBody");
    return;
  }
  EXPECT_EQ(raised, "");
  EXPECT_EQ(image, c.expected < 0 ? nullptr : box.faces[static_cast<size_t>(c.expected)]);
}

INSTANTIATE_TEST_SUITE_P(
    Journals, MergedImage,
    ::testing::Values(
        ImageCase{"Merged",
                  [](KROPLXJournalList& j, const kro_test::Solid& b) {
                    j.Report(KROPLXJournal::Absorption, List({b.faces[0], b.faces[1]}), List({b.faces[2]}));
                  },
                  2},
        ImageCase{"Untouched", [](KROPLXJournalList&, const kro_test::Solid&) {}, -1},
        ImageCase{"ApartEach",
                  [](KROPLXJournalList& j, const kro_test::Solid& b) {
                    j.Report(KROPLXJournal::Absorption, List({b.faces[0]}), List({b.faces[2]}));
                    j.Report(KROPLXJournal::Absorption, List({b.faces[1]}), List({b.faces[3]}));
                  },
                  -1},
        ImageCase{"OneGone",
                  [](KROPLXJournalList& j, const kro_test::Solid& b) { j.ReportDeletion(b.faces[1]); }, -2},
        ImageCase{"OneSplit",
                  [](KROPLXJournalList& j, const kro_test::Solid& b) {
                    j.ReportUnspecModify(List({b.faces[0]}), List({b.faces[2], b.faces[3]}));
                  },
                  -2},
        ImageCase{"MergedThenSplit",
                  [](KROPLXJournalList& j, const kro_test::Solid& b) {
                    j.Report(KROPLXJournal::Absorption, List({b.faces[0], b.faces[1]}), List({b.faces[2]}));
                    j.ReportUnspecModify(List({b.faces[2]}), List({b.faces[3], b.faces[4]}));
                  },
                  -2}),
    [](const ::testing::TestParamInfo<ImageCase>& info) { return std::string(info.param.name); });

}  // namespace
