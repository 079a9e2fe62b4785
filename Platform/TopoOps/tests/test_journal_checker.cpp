// The journal checker on journals shaped like those of the engine
// operations: copies of the operands, subdivisions of cut cells, creations
// of intersection cells, deletions and absorptions; each broken rule is
// named.
#include <gtest/gtest.h>

#include <string>

#include "KROCubeFixture.h"
#include "KROError.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalList.h"
#include "KROTopCheckJournal.h"

namespace {

class JournalCheckerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    input = kro_fixtures::BuildCube(f);
  }
  void TearDown() override { PLXCloseRootContainer(f); }
  // The result: a new body sharing the input's shell faces but face 0,
  // which is replaced by two new faces (not geometrically meaningful: the
  // checker reads cells and bodies only).
  KROBody* Result(KROFace*& piece1, KROFace*& piece2) {
    KROBody* r = f->CreateBody();
    KRODomain* skin = r->CreateShell(3);
    r->AddDomain(skin);
    for (int i = 1; i < 6; ++i) skin->AddCell(input.faces[i], 1);
    piece1 = r->CreateFace();
    piece2 = r->CreateFace();
    skin->AddCell(piece1, 1);
    skin->AddCell(piece2, 1);
    return r;
  }
  static void Add(KROPLXJournalList& j, int type, std::initializer_list<KROGeometry*> olds,
                  std::initializer_list<KROGeometry*> news) {
    KROListPtrKROGeometry o, n;
    for (KROGeometry* g : olds) o.Append(g);
    for (KROGeometry* g : news) n.Append(g);
    j.Report(type, o, n);
  }
  // The number of the first broken rule, 0 when the journal passes.
  int Broken(KROPLXJournalList& j, KROBody* result) {
    KROTopCheckJournal checker(&j, result, input.body, 1);
    try {
      checker.Check();
    } catch (KROErrorThrow& e) {
      return e.Get()->GetId();
    }
    return 0;
  }
  KROGeoFactory* f = nullptr;
  kro_fixtures::Cube input;
};

TEST_F(JournalCheckerTest, EngineShapedJournals) {
  struct Case {
    const char* name;
    int broken;
  };
  KROFace *p1 = nullptr, *p2 = nullptr;
  KROBody* r = Result(p1, p2);
  KROFace* stray = f->CreateBody()->CreateFace();
  const Case cases[] = {
      {"copy, subdivision of the cut face, volume deleted", 0},
      {"the cut face not reported: its pieces are unaccounted for", 3},
      {"a piece not in the result", 2},
      {"an old cell from nowhere", 1},
      {"a kept face also subdivided", 5},
      {"pieces absorbed into a face of the result", 0},
  };
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(cases[k].name);
    KROPLXJournalList j;
    j.ReportCopy(KROPLXJournal::CopyInherited, input.body, r);
    if (k != 1) Add(j, KROPLXJournal::Subdivision, {input.faces[0]}, {p1, p2});
    Add(j, KROPLXJournal::Deletion, {input.volume}, {});
    if (k == 2) Add(j, KROPLXJournal::Subdivision, {input.edges[0]}, {stray});
    if (k == 3) Add(j, KROPLXJournal::Creation, {stray}, {p1});
    if (k == 4) {
      Add(j, KROPLXJournal::Keep, {input.faces[1]}, {});
      Add(j, KROPLXJournal::Subdivision, {input.faces[1]}, {p1});
    }
    if (k == 5) {
      // The two pieces merged into one face that replaces them.
      KROFace* merged = r->CreateFace();
      r->GetDomain(1)->RemoveCell(p1);
      r->GetDomain(1)->RemoveCell(p2);
      r->GetDomain(1)->AddCell(merged, 1);
      Add(j, KROPLXJournal::Absorption, {p1, p2}, {merged});
    }
    EXPECT_EQ(Broken(j, r), cases[k].broken);
  }
  // An input face dropped from the result without a deletion.
  KROFace *q1 = nullptr, *q2 = nullptr;
  KROBody* r2 = Result(q1, q2);
  r2->GetDomain(1)->RemoveCell(input.faces[1]);
  KROPLXJournalList j;
  j.ReportCopy(KROPLXJournal::CopyInherited, input.body, r2);
  Add(j, KROPLXJournal::Subdivision, {input.faces[0]}, {q1, q2});
  Add(j, KROPLXJournal::Deletion, {input.volume}, {});
  EXPECT_EQ(Broken(j, r2), 4);
  Add(j, KROPLXJournal::Deletion, {input.faces[1]}, {});
  EXPECT_EQ(Broken(j, r2), 0);
}

}  // namespace
