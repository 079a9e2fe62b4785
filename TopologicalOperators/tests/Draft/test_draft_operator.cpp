// The draft operators: the queue of drafts on a body, what each refuses
// and with which error, and that a refused or failed draft leaves the
// bodies, the caller's journal and the factory as they were. B =
// [0,10]x[0,20]x[0,30], the sphere R = 10, the seamed cylinder R = 5,
// h = 10, in place and turned 30 degrees
// about (1, 2, 3) / sqrt(14), moved by (7, -4, 2).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DraftTestSupport.h"
#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KROCellHashTable.h"
#include "KRODomain.h"
#include "KRODraft.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROEdge.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROLump.h"
#include "KROMathAxis.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROMathVector.h"
#include "KROMultiDraft.h"
#include "KROPLXJournalInfo.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPoint.h"
#include "KROSmartBodyDuplicator.h"
#include "KROSolidFixtures.h"
#include "KROSurface.h"
#include "KROShell.h"
#include "KROSurParam.h"
#include "KROTopCheckJournal.h"
#include "KROTopOpErrors.h"
#include "KROTopTools.h"
#include "KROVertex.h"
#include "KROVolume.h"

namespace {

using draft_test::Raise;
using draft_test::Raised;

class DraftOperator : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    if (GetParam()) {
      kro_test::TurnedTestFrame(x, y, z, o);
    }
  }
  void TearDown() override { PLXCloseRootContainer(f); }
  kro_test::Solid Box(const KROMathPoint& at) {
    return kro_test::BuildCuboid(f, at, at + x * 10.0, at + y * 20.0, at + z * 30.0, 0);
  }
  // The body's shells with their faces, edges and vertices.
  struct Census {
    int domains = 0, faces = 0, uses = 0, objects = 0;
    bool operator==(const Census& c) const {
      return domains == c.domains && faces == c.faces && uses == c.uses && objects == c.objects;
    }
  };
  Census Count(const kro_test::Solid& solid) const {
    Census c;
    c.domains = solid.body->GetNbDomains();
    c.faces = solid.shell->GetNbCellUses();
    for (int32_t u = 1; u <= c.faces; ++u) {
      KROCell* face = solid.shell->GetCell(u);
      for (int32_t d = 1; d <= face->GetNbDomains(); ++d) c.uses += face->GetDomain(d)->GetNbCellUses();
    }
    c.objects = f->GetNbObjects();
    return c;
  }
  KROGeoFactory* f = nullptr;
  KROMathPoint o{0, 0, 0};
  KROMathVector x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
};

}  // namespace

// What the queue refuses when a draft is appended: neutral or parting
// data without faces, a bi draft whose data do not match (no parting data
// or neutral elements, types that differ, a neutral element that is not
// the parting element, a side that is neither 1 nor -1), a second draft
// without journal: TopologicalOperatorsInternalError 0x20002 and nothing
// queued. A parting element other than the neutral element that does not
// stop the draft is not built (23; see test_draft_parting_until.cpp for the
// drafts that stop at one). A queue that was refused still runs what it
// holds.
TEST_P(DraftOperator, AppendsRefused) {
  const kro_test::Solid box = Box(o);
  const std::vector<KROFace*> sides = {box.faces[1], box.faces[2], box.faces[3], box.faces[4]};
  const std::vector<KROFace*> bottom = {box.faces[0]}, top = {box.faces[5]};
  const Census before = Count(box);
  KROMultiDraft multi(box.body, box.body, nullptr);
  KROMultiDraft::KRONeutralData neutral{box.body, &bottom}, noFaces{box.body, nullptr}, other{box.body, &top};
  KROMultiDraft::KROPartingData parting;
  parting.body = box.body;
  parting.faces = &bottom;
  parting.side = 1;
  KROMultiDraft::KROPartingData partingNoFaces = parting;
  partingNoFaces.faces = nullptr;
  auto internal = [](const Raise& r) { return r.internal && r.number == 0x20002; };
  EXPECT_TRUE(internal(Raised([&] { multi.AppendMonoDraft(sides, z, 5.0, KRODraft::Neutral, nullptr, &noFaces); })));
  EXPECT_TRUE(
      internal(Raised([&] { multi.AppendMonoDraft(sides, z, 5.0, KRODraft::Neutral, &partingNoFaces, &neutral); })));
  const KROMathVector pulls[2] = {z, z * -1.0};
  const double angles[2] = {5.0, 5.0};
  const KRODraft::KRODraftType same[2] = {KRODraft::Neutral, KRODraft::Neutral};
  const KRODraft::KRODraftType mixed[2] = {KRODraft::Neutral, KRODraft::Reflect};
  const KROMultiDraft::KRONeutralData* both[2] = {&neutral, &neutral};
  const KROMultiDraft::KRONeutralData* apart[2] = {&neutral, &other};
  const KROMultiDraft::KRONeutralData* missing[2] = {&neutral, nullptr};
  const KROMultiDraft::KRONeutralData* faceless[2] = {&neutral, &noFaces};
  KROMultiDraft::KROPartingData computed = parting;
  computed.side = 2;
  EXPECT_TRUE(internal(Raised([&] { multi.AppendBiDraft(sides, pulls, angles, same, nullptr, both); })));
  EXPECT_TRUE(internal(Raised([&] { multi.AppendBiDraft(sides, pulls, angles, same, &parting, nullptr); })));
  EXPECT_TRUE(internal(Raised([&] { multi.AppendBiDraft(sides, pulls, angles, same, &parting, missing); })));
  EXPECT_TRUE(internal(Raised([&] { multi.AppendBiDraft(sides, pulls, angles, mixed, &parting, both); })));
  EXPECT_TRUE(internal(Raised([&] { multi.AppendBiDraft(sides, pulls, angles, same, &parting, apart); })));
  EXPECT_TRUE(internal(Raised([&] { multi.AppendBiDraft(sides, pulls, angles, same, &parting, faceless); })));
  EXPECT_TRUE(internal(Raised([&] { multi.AppendBiDraft(sides, pulls, angles, same, &computed, both); })));
  KROMultiDraft::KROPartingData elsewhere = parting;
  elsewhere.faces = &top;
  EXPECT_EQ(Raised([&] { multi.AppendMonoDraft(sides, z, 5.0, KRODraft::Neutral, &elsewhere, &neutral); }).number,
            23);
  EXPECT_EQ(multi.GetNbQueued(), 0);
  // Queued on the neutral element, then a bi draft; a third draft without
  // journal is refused.
  multi.AppendMonoDraft(sides, z, 5.0, KRODraft::Neutral, &parting, &neutral);
  EXPECT_EQ(multi.GetNbQueued(), 1);
  EXPECT_TRUE(internal(Raised([&] { multi.AppendBiDraft(sides, pulls, angles, same, &parting, both); })));
  EXPECT_TRUE(internal(Raised([&] { multi.AppendMonoDraft(sides, z, 5.0, KRODraft::Neutral, nullptr, &neutral); })));
  EXPECT_EQ(multi.GetNbQueued(), 1);
  EXPECT_EQ(Count(box), before);
  // An empty queue runs and completes the result body.
  KROMultiDraft empty(box.body, box.body, nullptr);
  empty.Run(0);
  EXPECT_TRUE(box.body->IsCompleted());
  EXPECT_TRUE(empty.GetDraftLumps().empty());
}

// The parting element on the neutral element (same faces, any order) is
// that element; a side not given is computed from the first face against
// the pull (B's bottom looks down, against +z: -1; along -z: 1). A bi
// draft needs the side given. A third direction is refused.
TEST_P(DraftOperator, PartingOnTheNeutralElement) {
  const kro_test::Solid box = Box(o);
  const std::vector<KROFace*> sides = {box.faces[1], box.faces[2]};
  const std::vector<KROFace*> neutral = {box.faces[0], box.faces[5]}, reversed = {box.faces[5], box.faces[0]};
  for (double sense : {1.0, -1.0}) {
    KRODraft draft(box.body, box.body, sides, KRODraft::Neutral, nullptr);
    draft.AddDirection(z * sense, 5.0, box.body, &neutral);
    draft.SetPartingElement(box.body, nullptr, reversed, 2, 2, false);
    EXPECT_EQ(draft.GetPartingMode(), 2);
    EXPECT_EQ(draft.GetSide(), sense > 0 ? -1 : 1);
  }
  KRODraft bi(box.body, box.body, sides, KRODraft::Neutral, nullptr);
  bi.AddDirection(z, 5.0, box.body, &neutral);
  bi.AddDirection(z * -1.0, 5.0, box.body, &neutral);
  EXPECT_EQ(Raised([&] { bi.SetPartingElement(box.body, nullptr, neutral, 0, 1, false); }).number, 0x20002);
  EXPECT_EQ(bi.GetPartingMode(), 0);
  EXPECT_EQ(Raised([&] { bi.AddDirection(z, 5.0, nullptr, nullptr); }).number, 0x20002);
  EXPECT_EQ(bi.GetNbDirections(), 2);
}

// Drafts that fail, each with the error of its own kind or of the phase
// that meets the fault, leaving the solid (its volume too), the caller's
// journal and the factory as they were, the queue empty: a face of another
// body (the ribbon is not made: 39), no direction (35), the reflect draft
// of the sphere within half a degree of 0 (the angle is analysed with the
// ribbon: 39), B narrowed by 10 degrees, whose x faces would meet at
// z = 5 / tan 10 degrees = 28.356409 below its top (38, never a body), an
// angle inside the range of the faces' inclinations (the add/remove input
// error as it is), a bi draft about B's bottom (38), the pin r = 0.5,
// h = 10 narrowed by 5 degrees, whose cone's apex at z = 0.5 / tan 5
// degrees = 5.7150262 lies below its top (38, never a body); B's
// opposite sides x = 0 and x = 10 widened, requested twice: the
// first request holds on the copies, the second finds its faces drafted
// (39), and the queue leaves B as it was.
TEST_P(DraftOperator, FailuresLeaveEverythingAsItWas) {
  const kro_test::Solid box = Box(o);
  const kro_test::Solid other = Box(o + x * 20.0);
  const kro_test::Solid sphere = kro_test::BuildSphere(f, KROMathAxis(o + x * 60.0, x, y, z), 10.0, 0);
  const kro_test::Solid pin = kro_test::BuildSeamedCylinder(f, o + y * 60.0, o + y * 60.0 + z * 10.0, 0.5, 0);
  const std::vector<KROFace*> sides = {box.faces[1], box.faces[2], box.faces[3], box.faces[4]};
  struct Row {
    const char* name;
    const kro_test::Solid* solid;
    std::vector<KROFace*> faces;
    KRODraft::KRODraftType type;
    double angle;
    int expected;
    const char* key;
    KROFace* neutral;
    double volume;
  };
  const Row rows[] = {
      {"another body", &box, {box.faces[1], other.faces[2]}, KRODraft::Neutral, 5.0, 39, "TopOpIntDraftInitialization",
       box.faces[0], 6000.0},
      {"sphere +0.5", &sphere, sphere.faces, KRODraft::Reflect, 0.5, 39, "TopOpIntDraftInitialization", nullptr,
       4000.0 * KROPI / 3.0},
      {"sphere -0.5", &sphere, sphere.faces, KRODraft::Reflect, -0.5, 39, "TopOpIntDraftInitialization", nullptr,
       4000.0 * KROPI / 3.0},
      {"collapsing top", &box, sides, KRODraft::Neutral, 10.0, 38, "TopOpIntDraftRelimitation", box.faces[0], 6000.0},
      {"pin", &pin, {pin.faces[2]}, KRODraft::Neutral, 5.0, 38, "TopOpIntDraftRelimitation", pin.faces[1],
       2.5 * KROPI},
      {"two opposite sides widened", &box, {box.faces[2], box.faces[3]}, KRODraft::Neutral, -5.0, 39,
       "TopOpIntDraftInitialization", box.faces[0], 6000.0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const Census before = Count(*r.solid);
    KROPLXJournalList journal;
    KROMultiDraft multi(r.solid->body, r.solid->body, &journal);
    const std::vector<KROFace*> neutralFaces = {r.neutral};
    KROMultiDraft::KRONeutralData neutral{r.solid->body, &neutralFaces};
    multi.AppendMonoDraft(r.faces, z, r.angle, r.type, nullptr, r.neutral ? &neutral : nullptr);
    // A second draft queued behind it goes with the queue, leaving nothing.
    multi.AppendMonoDraft(r.faces, z, r.angle, r.type, nullptr, r.neutral ? &neutral : nullptr);
    const Raise raised = Raised([&] { multi.Run(1); });
    EXPECT_EQ(raised.number, r.expected);
    EXPECT_EQ(raised.key, r.key);
    EXPECT_EQ(multi.GetNbQueued(), 0);
    EXPECT_TRUE(multi.GetDraftLumps().empty());
    EXPECT_EQ(journal.GetNbChildren(), 0);
    EXPECT_EQ(Count(*r.solid), before);
    std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(r.solid->body));
    EXPECT_NEAR(mass->GetVolume(), r.volume, 1e-6 * r.volume);
  }
  // An angle inside the range of the faces' inclinations would add and
  // remove matter: the frustum (bottom 20 x 20, height 10) whose x sides
  // lean 10 degrees and y sides 30, drafted by 20 degrees from its bottom,
  // raises the input error "TopOpInDraftAddRemove_ERR_6150" as it is (not
  // a draft error of the phase), with everything as it was.
  {
    const double a = 10.0 * std::tan(10.0 * KROPI / 180.0), b = 10.0 * std::tan(30.0 * KROPI / 180.0);
    auto at = [&](double u, double v, double w) { return o + y * 40.0 + x * u + y * v + z * w; };
    const kro_test::Solid frustum = kro_test::BuildPolyhedron(
        f, {at(0, 0, 0), at(20, 0, 0), at(0, 20, 0), at(a, b, 10), at(20, 20, 0), at(20 - a, b, 10), at(a, 20 - b, 10),
            at(20 - a, 20 - b, 10)},
        kro_test::BoxFaces(), 0);
    const Census before = Count(frustum);
    KROPLXJournalList journal;
    KROMultiDraft multi(frustum.body, frustum.body, &journal);
    const std::vector<KROFace*> base = {frustum.faces[0]};
    KROMultiDraft::KRONeutralData neutral{frustum.body, &base};
    multi.AppendMonoDraft({frustum.faces[1], frustum.faces[2], frustum.faces[3], frustum.faces[4]}, z, 20.0,
                          KRODraft::Neutral, nullptr, &neutral);
    const Raise raised = Raised([&] { multi.Run(1); });
    EXPECT_EQ(raised.key, "TopOpInDraftAddRemove_ERR_6150");
    EXPECT_FALSE(raised.internal);
    EXPECT_EQ(journal.GetNbChildren(), 0);
    EXPECT_EQ(Count(frustum), before);
  }
  // A bi draft of B's sides about its bottom, which is both directions'
  // neutral element and the parting element: its ribbon is shared by both
  // directions and both skins are built, the first one's faces moved into
  // the second; it stops where B's ribbon meets itself (38).
  {
    const Census before = Count(box);
    KROPLXJournalList journal;
    KROMultiDraft multi(box.body, box.body, &journal);
    const std::vector<KROFace*> bottom = {box.faces[0]};
    KROMultiDraft::KRONeutralData neutral{box.body, &bottom};
    const KROMultiDraft::KRONeutralData* both[2] = {&neutral, &neutral};
    KROMultiDraft::KROPartingData parting;
    parting.body = box.body;
    parting.faces = &bottom;
    parting.side = 1;
    const KROMathVector pulls[2] = {z, z * -1.0};
    const double angles[2] = {5.0, 5.0};
    const KRODraft::KRODraftType types[2] = {KRODraft::Neutral, KRODraft::Neutral};
    multi.AppendBiDraft(sides, pulls, angles, types, &parting, both);
    const Raise raised = Raised([&] { multi.Run(1); });
    EXPECT_EQ(raised.number, 38);
    EXPECT_EQ(multi.GetNbQueued(), 0);
    EXPECT_EQ(journal.GetNbChildren(), 0);
    EXPECT_EQ(Count(box), before);
  }
  // No direction.
  const Census before = Count(box);
  KRODraft draft(box.body, box.body, sides, KRODraft::Neutral, nullptr);
  const Raise raised = Raised([&] { draft.Run(1); });
  EXPECT_EQ(raised.number, 35);
  EXPECT_EQ(raised.key, "TopOpIntDraftInternalError");
  EXPECT_EQ(Count(box), before);
}

// A queued draft remapped after an earlier one: faces the earlier draft
// left alone stay; a face it changed into one face takes that face, unless
// that face was drafted (reported with the information 1) or is not in
// the new body; a face gone, or split without information, stops the
// draft (the latter refused with 0x20002); a face split with another
// information is dropped; the neutral faces follow their images.
TEST_P(DraftOperator, UpdateAfterAnEarlierDraft) {
  const kro_test::Solid box = Box(o);
  const kro_test::Solid other = Box(o + x * 20.0);
  const std::vector<KROFace*> bottom = {box.faces[0]};
  KROListPtrKROCell cells;
  for (KROFace* face : {box.faces[0], box.faces[3], box.faces[4], other.faces[1], other.faces[2], other.faces[3]})
    cells.Append(face);
  const KROCellHashTable table(cells);
  auto report = [](KROPLXJournalList& journal, KROFace* from, std::vector<KROFace*> to, int info) {
    KROListPtrKROGeometry olds, news;
    olds.Append(from);
    for (KROFace* face : to) news.Append(face);
    journal.Report(to.size() == 1 ? 23 : 24, olds, news, info ? new KROPLXJournalInfo(info) : nullptr);
  };
  struct Row {
    const char* name;
    std::vector<KROFace*> faces;
    std::vector<KROFace*> to;  // the images of faces[0]
    int info;
    bool canRun;
    std::vector<KROFace*> after;
    int raised;
  };
  const Row rows[] = {
      {"untouched", {box.faces[3], box.faces[4]}, {}, 0, true, {box.faces[3], box.faces[4]}, -1},
      {"replaced", {box.faces[1], box.faces[3]}, {other.faces[1]}, 2, true, {other.faces[1], box.faces[3]}, -1},
      {"drafted", {box.faces[1]}, {other.faces[1]}, 1, false, {}, -1},
      {"image gone", {box.faces[1]}, {other.faces[4]}, 2, false, {}, -1},
      {"split, other info", {box.faces[1], box.faces[3]}, {other.faces[1], other.faces[2]}, 2, true, {box.faces[3]},
       -1},
      {"split, drafted", {box.faces[1]}, {other.faces[1], other.faces[2]}, 1, false, {}, -1},
      {"split, no info", {box.faces[1]}, {other.faces[1], other.faces[2]}, 0, true, {}, 0x20002}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    KROPLXJournalList journal;
    if (!r.to.empty()) report(journal, r.faces[0], r.to, r.info);
    KRODraft draft(box.body, box.body, r.faces, KRODraft::Neutral, nullptr);
    draft.AddDirection(z, 5.0, box.body, &bottom);
    EXPECT_EQ(Raised([&] { draft.Update(other.body, &journal, table); }).number, r.raised);
    if (r.raised != -1) continue;
    EXPECT_EQ(draft.CanRun(), r.canRun);
    EXPECT_EQ(draft.GetInitialBody(), other.body);
    if (r.canRun) EXPECT_EQ(draft.GetFacesToDraft(), r.after);
    ASSERT_NE(draft.GetNeutralFaces(0), nullptr);
    EXPECT_EQ(*draft.GetNeutralFaces(0), bottom);
  }
  // The neutral face replaced: it follows; gone: the draft stops.
  KROPLXJournalList journal;
  report(journal, box.faces[0], {other.faces[3]}, 2);
  KRODraft draft(box.body, box.body, {box.faces[3]}, KRODraft::Neutral, nullptr);
  draft.AddDirection(z, 5.0, box.body, &bottom);
  draft.Update(other.body, &journal, table);
  EXPECT_TRUE(draft.CanRun());
  EXPECT_EQ(*draft.GetNeutralFaces(0), std::vector<KROFace*>({other.faces[3]}));
  KROPLXJournalList gone;
  KROListPtrKROGeometry olds;
  olds.Append(box.faces[0]);
  gone.Report(26, olds, KROListPtrKROGeometry());
  KRODraft stopped(box.body, box.body, {box.faces[3]}, KRODraft::Neutral, nullptr);
  stopped.AddDirection(z, 5.0, box.body, &bottom);
  stopped.Update(other.body, &gone, table);
  EXPECT_FALSE(stopped.CanRun());
}


// The seamed cylinder R = 5, h = 10 whose lateral face is drafted by 5
// degrees about one of its discs (the bottom under +z, the top under -z)
// gives the frustum of the cone of half-angle 5 degrees through that
// disc's circle: narrowed, the far radius r = 5 - 10 tan 5 degrees =
// 4.1251134, V = pi h / 3 (R^2 + R r + r^2) = 655.986821; widened (-5
// degrees: the far disc's plane beyond the disc joins it), r = 5.8748866,
// V = 930.840564. One closed shell, the neutral disc kept, the far disc of
// radius r, the other faces leaning 5 degrees from the pull, each an image
// of the lateral face, the draft's lump the cylinder's; the same draft
// queued again is skipped. The widened row runs in place only (the merge
// of the skin's faces with their neighbours compares the two halves of
// the cone by subdivision, slow under the sanitizers).
namespace {

struct FrustumRow {
  const char* name;
  bool fromTop;
  double angle, far, volume;
  bool halves = false;  // the lateral face in two halves, not seamed
  double top = -1.0;    // the top disc's radius before the draft (a frustum)
};

void CheckCylinderFrustum(KROGeoFactory* f, const KROMathPoint& o, const KROMathVector& x, const KROMathVector& y,
                          const KROMathVector& z, const FrustumRow& row) {
  const double t = std::tan(5.0 * KROPI / 180.0);
  SCOPED_TRACE(row.name);
  const kro_test::Solid cylinder = row.halves ? kro_test::BuildCylinder(f, o, o + z * 10.0, 5.0, 0, row.top)
                                              : kro_test::BuildSeamedCylinder(f, o, o + z * 10.0, 5.0, 0);
  KROFace* neutralFace = cylinder.faces[row.fromTop ? 0 : 1];
  std::vector<KROFace*> lateral(cylinder.faces.begin() + 2, cylinder.faces.end());
  const KROMathVector pull = row.fromTop ? z * -1.0 : z;
  KROPLXJournalList journal;
  KROMultiDraft multi(cylinder.body, cylinder.body, &journal);
  const std::vector<KROFace*> neutralFaces = {neutralFace};
  KROMultiDraft::KRONeutralData neutral{cylinder.body, &neutralFaces};
  multi.AppendMonoDraft(lateral, pull, row.angle, KRODraft::Neutral, nullptr, &neutral);
  // The same draft queued behind it finds the lateral face drafted (its
  // images carry the information 1 through their cut along the
  // relimitation) and is skipped.
  multi.AppendMonoDraft(lateral, pull, row.angle, KRODraft::Neutral, nullptr, &neutral);
  multi.Run(1);
  EXPECT_EQ(multi.GetNbQueued(), 0);
  EXPECT_TRUE(cylinder.body->IsCompleted());
  ASSERT_EQ(cylinder.body->GetNbDomains(), 1);
  ASSERT_EQ(multi.GetDraftLumps().size(), 1u);
  EXPECT_EQ(multi.GetDraftLumps().front(), cylinder.body->GetDomain(1));
  const double r = row.angle > 0.0 ? 5.0 - 10.0 * t : 5.0 + 10.0 * t;
  EXPECT_NEAR(r, row.far, 1e-7);
  const double frustum = KROPI * 10.0 / 3.0 * (25.0 + 5.0 * r + r * r);
  EXPECT_NEAR(frustum, row.volume, 1e-6);
  std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(cylinder.body));
  EXPECT_NEAR(mass->GetVolume(), frustum, 1e-7 * frustum);
  // Every vertex on the neutral circle (radius 5) or on the far one; the
  // faces: the neutral disc as it was, the far disc, the others leaning.
  auto height = [&](const KROMathPoint& p) {
    const double h = KROMathVector(p.GetX() - o.GetX(), p.GetY() - o.GetY(), p.GetZ() - o.GetZ()) * z;
    return row.fromTop ? 10.0 - h : h;
  };
  auto radius = [&](const KROMathPoint& p) {
    const KROMathVector d(p.GetX() - o.GetX(), p.GetY() - o.GetY(), p.GetZ() - o.GetZ());
    return std::hypot(d * x, d * y);
  };
  EXPECT_EQ(cylinder.shell->Owns(neutralFace), 1);
  int leaning = 0, discs = 0;
  for (int32_t u = 1; u <= cylinder.shell->GetNbCellUses(); ++u) {
    auto* face = static_cast<KROFace*>(cylinder.shell->GetCell(u));
    KROListPtrKROCell edges;
    KROTopTools::GetAllEdges(face, edges);
    double lowest = 1e300, highest = -1e300;
    for (int32_t e = 1; e <= edges.Size(); ++e) {
      KROVertex *a = nullptr, *b = nullptr;
      static_cast<KROEdge*>(edges[e])->GetVertices(&a, &b);
      for (KROVertex* v : {a, b}) {
        const KROMathPoint p = v->GetPoint()->GetMathPoint();
        EXPECT_NEAR(radius(p), height(p) < 5.0 ? 5.0 : r, 1e-7);
        lowest = std::min(lowest, height(p));
        highest = std::max(highest, height(p));
      }
    }
    if (highest - lowest < 1e-9) {
      ++discs;
      continue;
    }
    ++leaning;
    EXPECT_NEAR(lowest, 0.0, 1e-9);
    EXPECT_NEAR(highest, 10.0, 1e-9);
    // On the cone: the normal at 5 degrees from the pull's normal plane
    // (at the point of the surface nearest the face's box centre).
    KROMathBox box;
    face->GetBoundingBox(box);
    KROSurParam uv;
    const KROMathPoint centre(0.5 * (box.GetMin(0) + box.GetMax(0)), 0.5 * (box.GetMin(1) + box.GetMax(1)),
                              0.5 * (box.GetMin(2) + box.GetMax(2)));
    ASSERT_TRUE(face->GetSurface()->GetParamOfPoint(centre, uv));
    KROMathDirection n;
    ASSERT_TRUE(face->EvalNormal(uv, n));
    EXPECT_NEAR(std::fabs(KROMathVector(n) * z), std::sin(5.0 * KROPI / 180.0), 1e-9);
    const KROListPtrKROGeometry firsts = journal.FindFirsts(face);
    EXPECT_TRUE(std::any_of(lateral.begin(), lateral.end(), [&](KROFace* l) { return firsts.Locate(l) >= 1; }));
  }
  EXPECT_EQ(discs, 2);
  EXPECT_GE(leaning, 1);
  // Each lateral face reported as tilted (23, information 1) into a face.
  std::vector<const KROPLXJournalItem*> items;
  std::function<void(const KROPLXJournalList&)> gather = [&](const KROPLXJournalList& list) {
    for (int c = 1; c <= list.GetNbChildren(); ++c) {
      const KROPLXJournal* child = list.GetChild(c);
      if (const KROPLXJournalItem* item = child->CastToReportItem()) items.push_back(item);
      if (const KROPLXJournalList* nested = child->CastToReportList()) gather(*nested);
    }
  };
  gather(journal);
  for (KROFace* l : lateral) {
    const bool tilted = std::any_of(items.begin(), items.end(), [&](const KROPLXJournalItem* item) {
      return item->GetType() == 23 && item->GetInfo() && item->GetInfo()->GetNumber() == 1 &&
             item->GetOldObjects().Locate(l) >= 1 && item->GetNewObjects().Size() >= 1;
    });
    EXPECT_TRUE(tilted);
  }
}

}  // namespace

TEST_P(DraftOperator, CylinderDraftedIsAFrustum) {
  CheckCylinderFrustum(f, o, x, y, z, {"narrowed from the bottom", false, 5.0, 4.1251134, 655.986821});
  if (!GetParam()) CheckCylinderFrustum(f, o, x, y, z, {"widened from the bottom", false, -5.0, 5.8748866, 930.840564});
}

// The same from the top disc under -z: the mirror, the same frustum.
// The cylinder whose lateral face is two halves (meeting along two
// rulings) drafts to the same frustums: each half's track along its bottom
// edge, carried on past the edge's ends along the disc's circle, runs at
// most once round it and is outside the half beyond its vertices, so the
// ribbon rolls from one half onto the other and closes on the first. A
// cone frustum's lateral face in two halves (its top radius 6 or 3: the top
// disc shrinks or grows) gives the same cone of half-angle 5 degrees
// through the bottom circle. Widened, from the top and the frustums run in
// place only (time under the sanitizers).
TEST_P(DraftOperator, CylinderInTwoHalvesDraftedIsAFrustum) {
  CheckCylinderFrustum(f, o, x, y, z, {"halves narrowed", false, 5.0, 4.1251134, 655.986821, true});
  if (GetParam()) return;
  const FrustumRow rows[] = {
      {"halves widened", false, -5.0, 5.8748866, 930.840564, true},
      {"halves narrowed from the top", true, 5.0, 4.1251134, 655.986821, true},
      {"frustum widening to 6, narrowed", false, 5.0, 4.1251134, 655.986821, true, 6.0},
      {"frustum narrowing to 3, narrowed", false, 5.0, 4.1251134, 655.986821, true, 3.0},
  };
  for (const FrustumRow& row : rows) CheckCylinderFrustum(f, o, x, y, z, row);
}

TEST_P(DraftOperator, CylinderDraftedFromItsTopIsAFrustum) {
  CheckCylinderFrustum(f, o, x, y, z, {"narrowed from the top", true, 5.0, 4.1251134, 655.986821});
}

INSTANTIATE_TEST_SUITE_P(Placements, DraftOperator, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Turned" : "InPlace"; });

namespace {

// B's four sides drafted about the plane's face in both directions as one
// bi draft: the first along the pull z (its faces on the element's side
// 1), the second against it, both at the angle. The draft's data live as
// long as this object.
struct BiDraftOfSides {
  BiDraftOfSides(KROMultiDraft& multi, const kro_test::Solid& box, const kro_test::Solid& plane,
                 const KROMathVector& z, double angle)
      : sides{box.faces[1], box.faces[2], box.faces[3], box.faces[4]},
        element{plane.faces[0]},
        neutral{plane.body, &element} {
    parting.body = plane.body;
    parting.faces = &element;
    parting.side = 1;
    const KROMultiDraft::KRONeutralData* both[2] = {&neutral, &neutral};
    const KROMathVector pulls[2] = {z, z * -1.0};
    const double angles[2] = {angle, angle};
    const KRODraft::KRODraftType types[2] = {KRODraft::Neutral, KRODraft::Neutral};
    multi.AppendBiDraft(sides, pulls, angles, types, &parting, both);
  }
  BiDraftOfSides(const BiDraftOfSides&) = delete;
  BiDraftOfSides& operator=(const BiDraftOfSides&) = delete;
  const std::vector<KROFace*> sides, element;
  KROMultiDraft::KRONeutralData neutral;
  KROMultiDraft::KROPartingData parting;
};

struct BiDraftRow {
  const char* name;
  double angle, turn, volume;  // turn: degrees about the pull
  bool exact, moved, oblique;  // exact: a half turn by -1 and 0
};

class BiDraftAboutAPlaneThroughTheMiddle : public ::testing::TestWithParam<BiDraftRow> {};

}  // namespace

// The bi draft of B = [0,10]x[0,20]x[-15,15] about the skin z = 0 over
// [-40,50]x[-40,50] (a body of its own, the neutral and parting element,
// the parting side 1: the first direction's faces above it), pulled +z
// above and -z below: its ribbon, shared by both directions, closes round
// B's middle; each side becomes two faces hinged on its line z = 0,
// leaning by the angle away from it. Each half is the frustum of height
// h = 15, V = h (ab - (a + b) h t + 4/3 h^2 t^2), both narrowing away from
// the element (end faces 7.3753401 x 17.3753401, 4887.791439) or both
// widening (-5 degrees, 7249.985354); 10 faces, 20 edges, 12 vertices,
// each leaning face reported from the side it tilts; the element's shell
// does not stay in B's body. The box moved along the element, turned
// about the pull (half a turn exactly and as computed, with a sine of
// 1e-16; 35 degrees, where the ribbon's step on a side at its corner no
// longer passes for the next step), and in the turned frame (an oblique
// pull, the element's plane across it) turned by 35 degrees about the
// pull, in rows of their own.
TEST_P(BiDraftAboutAPlaneThroughTheMiddle, TwoFrustums) {
  const BiDraftRow& row = GetParam();
  {
    KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    {
      // The element's frame (X, Y, z through the middle m), then B's sides
      // turned about the pull z.
      KROMathVector X(1, 0, 0), Y(0, 1, 0), z(0, 0, 1);
      KROMathPoint m(row.moved ? 3.0 : 0.0, row.moved ? -2.0 : 0.0, 0.0);
      if (row.oblique) kro_test::TurnedTestFrame(X, Y, z, m);
      const double c = row.exact ? (row.turn == 180.0 ? -1.0 : 1.0) : std::cos(row.turn * KROPI / 180.0);
      const double s = row.exact ? 0.0 : std::sin(row.turn * KROPI / 180.0);
      const KROMathVector x = X * c + Y * s, y = Y * c - X * s;
      const KROMathPoint o = m - z * 15.0;
      const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + x * 10.0, o + y * 20.0, o + z * 30.0, 0);
      const kro_test::Solid plane = kro_test::BuildRectangleSkin(f, -40.0, -40.0, 50.0, 50.0, m, X, Y);
      KROPLXJournalList journal;
      KROMultiDraft multi(box.body, box.body, &journal);
      const BiDraftOfSides draft(multi, box, plane, z, row.angle);
      const std::vector<KROFace*>& sides = draft.sides;
      multi.Run(1);
      EXPECT_EQ(multi.GetNbQueued(), 0);
      ASSERT_EQ(box.body->GetNbDomains(), 1);
      ASSERT_EQ(multi.GetDraftLumps().size(), 1u);
      EXPECT_EQ(multi.GetDraftLumps().front(), box.body->GetDomain(1));
      const double t = std::tan(row.angle * KROPI / 180.0), h = 15.0;
      const double half = h * (200.0 - 30.0 * h * t + 4.0 / 3.0 * h * h * t * t);
      EXPECT_NEAR(2.0 * half, row.volume, 1e-6);
      std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(box.body));
      EXPECT_NEAR(mass->GetVolume(), 2.0 * half, 1e-9 * 2.0 * half);
      // The cells: every vertex on the middle at B's corners, or on an end
      // face inset by h t.
      KROListPtrKROCell faces, edges, vertices;
      for (int32_t u = 1; u <= box.shell->GetNbCellUses(); ++u) faces.Append(box.shell->GetCell(u));
      for (int32_t k = 1; k <= faces.Size(); ++k) {
        KROListPtrKROCell of;
        KROTopTools::GetAllEdges(static_cast<KROFace*>(faces[k]), of);
        for (int32_t e = 1; e <= of.Size(); ++e)
          if (edges.Locate(of[e]) == 0) edges.Append(of[e]);
      }
      for (int32_t e = 1; e <= edges.Size(); ++e) {
        KROVertex *p = nullptr, *q = nullptr;
        static_cast<KROEdge*>(edges[e])->GetVertices(&p, &q);
        for (KROVertex* v : {p, q})
          if (vertices.Locate(v) == 0) vertices.Append(v);
      }
      EXPECT_EQ(faces.Size(), 10);
      EXPECT_EQ(edges.Size(), 20);
      EXPECT_EQ(vertices.Size(), 12);
      for (int32_t k = 1; k <= vertices.Size(); ++k) {
        const KROMathVector d = static_cast<KROVertex*>(vertices[k])->GetPoint()->GetMathPoint() - m;
        const double px = d * x, py = d * y, pz = d * z;
        const bool end = std::fabs(std::fabs(pz) - h) < 1e-9;
        EXPECT_TRUE(end || std::fabs(pz) < 1e-9) << pz;
        const double inset = end ? h * t : 0.0;
        EXPECT_NEAR(std::min(std::fabs(px - inset), std::fabs(px - (10.0 - inset))), 0.0, 1e-9);
        EXPECT_NEAR(std::min(std::fabs(py - inset), std::fabs(py - (20.0 - inset))), 0.0, 1e-9);
      }
      if (row.angle > 0.0) EXPECT_NEAR(10.0 - 2.0 * h * t, 7.3753401, 1e-7);
      // Each leaning face at the angle from the pull, reported from one
      // side.
      int leaning = 0;
      for (int32_t k = 1; k <= faces.Size(); ++k) {
        auto* face = static_cast<KROFace*>(faces[k]);
        KROMathBox bounds;
        face->GetBoundingBox(bounds);
        KROSurParam uv;
        const KROMathPoint centre(0.5 * (bounds.GetMin(0) + bounds.GetMax(0)), 0.5 * (bounds.GetMin(1) + bounds.GetMax(1)),
                                  0.5 * (bounds.GetMin(2) + bounds.GetMax(2)));
        ASSERT_TRUE(face->GetSurface()->GetParamOfPoint(centre, uv));
        KROMathDirection n;
        ASSERT_TRUE(face->EvalNormal(uv, n));
        if (std::fabs(std::fabs(KROMathVector(n) * z) - 1.0) < 1e-9) continue;  // an end face
        ++leaning;
        EXPECT_NEAR(std::fabs(KROMathVector(n) * z), std::sin(std::fabs(row.angle) * KROPI / 180.0), 1e-9);
        int from = 0;
        for (KROFace* side : sides) from += journal.FindFirsts(face).Locate(side) >= 1 ? 1 : 0;
        EXPECT_EQ(from, 1);
      }
      EXPECT_EQ(leaning, 8);
    }
    PLXCloseRootContainer(f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BiDraftAboutAPlaneThroughTheMiddle,
    ::testing::Values(BiDraftRow{"Narrowing", 5.0, 0.0, 4887.791439, true, false, false},
                      BiDraftRow{"Widening", -5.0, 0.0, 7249.985354, true, false, false},
                      BiDraftRow{"NarrowingMoved", 5.0, 0.0, 4887.791439, true, true, false},
                      BiDraftRow{"NarrowingHalfATurn", 5.0, 180.0, 4887.791439, true, false, false},
                      BiDraftRow{"NarrowingHalfATurnComputed", 5.0, 180.0, 4887.791439, false, false, false},
                      BiDraftRow{"NarrowingTurned35", 5.0, 35.0, 4887.791439, false, false, false},
                      BiDraftRow{"WideningTurned35", -5.0, 35.0, 7249.985354, false, true, false},
                      BiDraftRow{"NarrowingObliquePull", 5.0, 35.0, 4887.791439, false, false, true},
                      BiDraftRow{"WideningObliquePull", -5.0, 35.0, 7249.985354, false, false, true}),
    [](const ::testing::TestParamInfo<BiDraftRow>& i) { return std::string(i.param.name); });

// B's four sides drafted about its bottom, which is also the parting
// element: the side is read against the bottom's normal turned into B's
// shell (pointing into B), so side 1 (as the side computed from the pull
// +z) keeps the faces above the bottom, along the pull: B's frustum,
// 3913.359670. Side -1 puts them below it, where nothing relimits them:
// 38, B as it was.
TEST(DraftOperatorApart, MonoDraftPartedOnItsNeutralElement) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  {
    const double t = std::tan(5.0 * KROPI / 180.0), h = 30.0;
    const double frustum = h * (200.0 - 30.0 * h * t + 4.0 / 3.0 * h * h * t * t);
    EXPECT_NEAR(frustum, 3913.359670, 1e-6);
    struct Row {
      int side;
      int raised;
      double volume;
    };
    int at = 0;
    for (const Row& row : {Row{2, -1, frustum}, Row{1, -1, frustum}, Row{-1, 38, 6000.0}}) {
      SCOPED_TRACE(row.side);
      const KROMathPoint o(100.0 * at++, 0.0, 0.0);
      const KROMathVector x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
      const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + x * 10.0, o + y * 20.0, o + z * 30.0, 0);
      const std::vector<KROFace*> sides = {box.faces[1], box.faces[2], box.faces[3], box.faces[4]};
      const std::vector<KROFace*> bottom = {box.faces[0]};
      KROPLXJournalList journal;
      KROMultiDraft multi(box.body, box.body, &journal);
      KROMultiDraft::KRONeutralData neutral{box.body, &bottom};
      KROMultiDraft::KROPartingData parting;
      parting.body = box.body;
      parting.faces = &bottom;
      parting.side = row.side;  // 2: computed
      multi.AppendMonoDraft(sides, z, 5.0, KRODraft::Neutral, &parting, &neutral);
      EXPECT_EQ(Raised([&] { multi.Run(1); }).number, row.raised);
      EXPECT_EQ(box.shell->GetNbCellUses(), 6);
      std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(box.body));
      EXPECT_NEAR(mass->GetVolume(), row.volume, 1e-9 * row.volume);
      if (row.raised != -1) EXPECT_EQ(journal.GetNbChildren(), 0);
    }
  }
  PLXCloseRootContainer(f);
}

// A queue whose second draft fails after the first would have been sewn
// into the body (the top disc drafted about the bottom one: 39): the queue
// is tried whole on a copy first, so the body keeps its shell, faces and
// volume, the journal stays empty, the factory holds exactly its former
// objects, and the queue is empty. The first draft alone then runs.
TEST(DraftOperatorApart, AFailedQueueLeavesEverythingAsItWas) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  {
    const KROMathPoint o(0.0, 0.0, 0.0);
    const KROMathVector z(0, 0, 1);
    const kro_test::Solid cylinder = kro_test::BuildSeamedCylinder(f, o, o + z * 10.0, 5.0, 0);
    const int objects = f->GetNbObjects();
    std::vector<std::pair<KROCell*, int16_t>> uses;
    for (int32_t i = 1; i <= cylinder.shell->GetNbCellUses(); ++i) {
      int16_t side = 0;
      KROCell* face = cylinder.shell->GetCell(i, &side);
      uses.emplace_back(face, side);
    }
    KROPLXJournalList journal;
    KROMultiDraft multi(cylinder.body, cylinder.body, &journal);
    const std::vector<KROFace*> bottom = {cylinder.faces[1]};
    KROMultiDraft::KRONeutralData neutral{cylinder.body, &bottom};
    multi.AppendMonoDraft({cylinder.faces[2]}, z, 5.0, KRODraft::Neutral, nullptr, &neutral);
    multi.AppendMonoDraft({cylinder.faces[0]}, z, 5.0, KRODraft::Neutral, nullptr, &neutral);
    const Raise raised = Raised([&] { multi.Run(1); });
    EXPECT_EQ(raised.number, 39);
    EXPECT_EQ(raised.key, "TopOpIntDraftInitialization");
    EXPECT_EQ(multi.GetNbQueued(), 0);
    EXPECT_EQ(multi.GetDraftLumps().size(), 0u);
    EXPECT_EQ(journal.GetNbChildren(), 0);
    EXPECT_EQ(f->GetNbObjects(), objects);
    ASSERT_EQ(cylinder.shell->GetNbCellUses(), static_cast<int32_t>(uses.size()));
    for (int32_t i = 1; i <= cylinder.shell->GetNbCellUses(); ++i) {
      int16_t side = 0;
      EXPECT_EQ(cylinder.shell->GetCell(i, &side), uses[static_cast<size_t>(i - 1)].first);
      EXPECT_EQ(side, uses[static_cast<size_t>(i - 1)].second);
    }
    {
      std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(cylinder.body));
      EXPECT_NEAR(mass->GetVolume(), KROPI * 25.0 * 10.0, 1e-7 * KROPI * 250.0);
    }
    // The body is whole: the first draft alone gives the frustum.
    multi.AppendMonoDraft({cylinder.faces[2]}, z, 5.0, KRODraft::Neutral, nullptr, &neutral);
    multi.Run(1);
    EXPECT_EQ(multi.GetDraftLumps().size(), 1u);
    const double r = 5.0 - 10.0 * std::tan(5.0 * KROPI / 180.0);
    const double frustum = KROPI * 10.0 / 3.0 * (25.0 + 5.0 * r + r * r);
    std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(cylinder.body));
    EXPECT_NEAR(mass->GetVolume(), frustum, 1e-7 * frustum);
  }
  PLXCloseRootContainer(f);
}

// A box's four sides drafted about its bottom face, pulled along its
// height: each side on the plane through its bottom edge at the angle to
// the pull, neighbouring sides meeting along the line where their planes
// cross, the top cut down (narrowing) or widened to the rectangle
// [ht, a - ht] x [ht, b - ht] (t the tangent of the signed angle), V =
// h (ab - (a + b) h t + 4/3 h^2 t^2); 6 faces, 12 edges, 8 vertices, each
// drafted face reported from the side it tilts with the information 1,
// the draft's lump the box's. B = [0,10]x[0,20]x[0,30] at 5 degrees
// (3913.359670 narrowing, 8637.747500 widening) and 9 degrees (the x
// sides meet at z = 5 / tan 9 = 31.57, above the top: 2626.702825; by
// 9.4 degrees at 30.19, just above it: 2516.811079), the
// square box [0,20]^2 x [0,10] at 10 degrees (3336.147016, 4746.762862),
// in place and turned.
namespace {

struct BoxRow {
  const char *name;
  double a, b, h, angle, volume;
};

void CheckBoxDrafted(KROGeoFactory *f, const KROMathPoint &o,
                     const KROMathVector &x, const KROMathVector &y,
                     const KROMathVector &z, const BoxRow &row) {
  SCOPED_TRACE(row.name);
  const double t = std::tan(row.angle * KROPI / 180.0);
  const kro_test::Solid box = kro_test::BuildCuboid(
      f, o, o + x * row.a, o + y * row.b, o + z * row.h, 0);
  const std::vector<KROFace *> sides = {box.faces[1], box.faces[2],
                                        box.faces[3], box.faces[4]};
  const std::vector<KROFace *> bottom = {box.faces[0]};
  KROPLXJournalList journal;
  KROMultiDraft multi(box.body, box.body, &journal);
  KROMultiDraft::KRONeutralData neutral{box.body, &bottom};
  multi.AppendMonoDraft(sides, z, row.angle, KRODraft::Neutral, nullptr,
                        &neutral);
  multi.Run(1);
  EXPECT_EQ(multi.GetNbQueued(), 0);
  ASSERT_EQ(box.body->GetNbDomains(), 1);
  ASSERT_EQ(multi.GetDraftLumps().size(), 1u);
  EXPECT_EQ(multi.GetDraftLumps().front(), box.body->GetDomain(1));
  const double h = row.h,
               closed = h * (row.a * row.b - (row.a + row.b) * h * t +
                             4.0 / 3.0 * h * h * t * t);
  EXPECT_NEAR(closed, row.volume, 1e-6);
  std::unique_ptr<KRODynMassProperties3D> mass(
      KRODynCreateMassProperties3D(box.body));
  EXPECT_NEAR(mass->GetVolume(), closed, 1e-9 * closed);
  // The cells: every vertex a bottom corner or a corner of the top.
  ASSERT_EQ(box.shell->GetNbCellUses(), 6);
  KROListPtrKROCell faces, edges, vertices;
  for (int32_t u = 1; u <= box.shell->GetNbCellUses(); ++u)
    faces.Append(box.shell->GetCell(u));
  for (int32_t k = 1; k <= faces.Size(); ++k) {
    KROListPtrKROCell of;
    KROTopTools::GetAllEdges(static_cast<KROFace *>(faces[k]), of);
    for (int32_t e = 1; e <= of.Size(); ++e)
      if (edges.Locate(of[e]) == 0)
        edges.Append(of[e]);
  }
  for (int32_t e = 1; e <= edges.Size(); ++e) {
    KROVertex *p = nullptr, *q = nullptr;
    static_cast<KROEdge *>(edges[e])->GetVertices(&p, &q);
    for (KROVertex *v : {p, q})
      if (vertices.Locate(v) == 0)
        vertices.Append(v);
  }
  EXPECT_EQ(edges.Size(), 12);
  EXPECT_EQ(vertices.Size(), 8);
  for (int32_t k = 1; k <= vertices.Size(); ++k) {
    const KROVertex *v = static_cast<KROVertex *>(vertices[k]);
    const KROMathVector d = v->GetPoint()->GetMathPoint() - o;
    const double px = d * x, py = d * y, pz = d * z;
    const bool top = std::fabs(pz - h) < 1e-9;
    EXPECT_TRUE(top || std::fabs(pz) < 1e-9) << pz;
    const double inset = top ? h * t : 0.0;
    EXPECT_NEAR(
        std::min(std::fabs(px - inset), std::fabs(px - (row.a - inset))), 0.0,
        1e-9);
    EXPECT_NEAR(
        std::min(std::fabs(py - inset), std::fabs(py - (row.b - inset))), 0.0,
        1e-9);
  }
  // The drafted faces lean by the angle from the pull, each reported from
  // the side it tilts.
  int leaning = 0;
  for (int32_t k = 1; k <= faces.Size(); ++k) {
    auto *face = static_cast<KROFace *>(faces[k]);
    if (face == box.faces[0])
      continue;
    KROMathBox bounds;
    face->GetBoundingBox(bounds);
    KROSurParam uv;
    const KROMathPoint centre(0.5 * (bounds.GetMin(0) + bounds.GetMax(0)),
                              0.5 * (bounds.GetMin(1) + bounds.GetMax(1)),
                              0.5 * (bounds.GetMin(2) + bounds.GetMax(2)));
    ASSERT_TRUE(face->GetSurface()->GetParamOfPoint(centre, uv));
    KROMathDirection n;
    ASSERT_TRUE(face->EvalNormal(uv, n));
    if (std::fabs(std::fabs(KROMathVector(n) * z) - 1.0) < 1e-9)
      continue; // the top
    ++leaning;
    EXPECT_NEAR(std::fabs(KROMathVector(n) * z),
                std::sin(std::fabs(row.angle) * KROPI / 180.0), 1e-9);
    int from = 0;
    for (KROFace *side : sides)
      from += journal.FindFirsts(face).Locate(side) >= 1 ? 1 : 0;
    EXPECT_EQ(from, 1);
  }
  EXPECT_EQ(leaning, 4);
}

} // namespace

TEST_P(DraftOperator, BoxSidesDrafted) {
  const BoxRow rows[] = {
      {"B narrowed by 5", 10.0, 20.0, 30.0, 5.0, 3913.359670},
      {"B widened by 5", 10.0, 20.0, 30.0, -5.0, 8637.747500},
      {"B narrowed by 9", 10.0, 20.0, 30.0, 9.0, 2626.702825},
                         {"B narrowed by 9.4", 10.0, 20.0, 30.0, 9.4, 2516.811079},
      {"square box narrowed by 10", 20.0, 20.0, 10.0, 10.0, 3336.147016},
      {"square box widened by 10", 20.0, 20.0, 10.0, -10.0, 4746.762862}};
  for (const BoxRow &row : rows)
    CheckBoxDrafted(f, o + x * 100.0 * static_cast<double>(&row - rows), x, y,
                    z, row);
}

// B and its pull turned 40 degrees about x, then 25 degrees about z: the
// same volumes, the top corners the turned images.
TEST(DraftOperatorApart, TurnedBoxSidesDrafted) {
  KROGeoFactory *f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  {
    const double a = 40.0 * KROPI / 180.0, c = 25.0 * KROPI / 180.0;
    auto turn = [&](const KROMathVector &v) {
      const KROMathVector r(v.GetX(),
                            v.GetY() * std::cos(a) - v.GetZ() * std::sin(a),
                            v.GetY() * std::sin(a) + v.GetZ() * std::cos(a));
      return KROMathVector(r.GetX() * std::cos(c) - r.GetY() * std::sin(c),
                           r.GetX() * std::sin(c) + r.GetY() * std::cos(c),
                           r.GetZ());
    };
    const KROMathVector x = turn(KROMathVector(1, 0, 0)),
                        y = turn(KROMathVector(0, 1, 0)),
                        z = turn(KROMathVector(0, 0, 1));
    CheckBoxDrafted(f, KROMathPoint(0, 0, 0), x, y, z,
                    {"narrowed", 10.0, 20.0, 30.0, 5.0, 3913.359670});
    CheckBoxDrafted(f, KROMathPoint(100, 0, 0), x, y, z,
                    {"widened", 10.0, 20.0, 30.0, -5.0, 8637.747500});
  }
  PLXCloseRootContainer(f);
}

namespace {
// B ([0,10] x [0,20] x [0,30]) and a second lump, the box [20,30] x [0,10]
// x [0,10], in one body: the second lump's faces follow B's six in
// `solid.faces`, in the same order; answers the second lump's shell (and
// its lump when asked).
KROShell *BWithASecondLump(KROGeoFactory *f, kro_test::Solid &solid, KRODomain **secondLump = nullptr) {
  kro_test::StartSolid(f, solid);
  const KROMathVector x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  kro_test::AddPolyhedronShell(f, solid, solid.shell,
                               kro_test::BoxCorners(KROMathPoint(0, 0, 0), x * 10.0, y * 20.0, z * 30.0),
                               kro_test::BoxFaces());
  KRODomain *lump = solid.body->CreateDomain(3, 3, 3);
  KROVolume *volume = solid.body->CreateVolume();
  KROShell *shell = solid.body->CreateShell(1);
  lump->AddCell(volume, 1);
  solid.body->AddDomain(lump);
  volume->AddDomain(shell);
  KROVolume *first = solid.volume;
  solid.volume = volume;  // the volume the added shell bounds
  kro_test::AddPolyhedronShell(f, solid, shell,
                               kro_test::BoxCorners(KROMathPoint(20, 0, 0), x * 10.0, y * 10.0, z * 10.0),
                               kro_test::BoxFaces());
  solid.volume = first;
  solid.body->Completed(0, "KROTestTwoLumps");
  if (secondLump) *secondLump = lump;
  return shell;
}
}  // namespace

// B with a second lump [20,30]x[0,10]x[0,10] in its body: B's sides
// drafted give 4913.359670 narrowing, 9637.747500 widening; the other
// lump keeps its faces and the draft's lumps are B's only. A draft of
// B's side x = 0 queued behind the four sides' finds it drafted and is
// skipped: the result is the first's.
TEST(DraftOperatorApart, SecondLumpUntouchedAndQueuedDraftSkipped) {
  KROGeoFactory *f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  for (double angle : {5.0, -5.0}) {
    SCOPED_TRACE(angle);
    kro_test::Solid solid;
    const KROMathVector z(0, 0, 1);
    KRODomain *lump = nullptr;
    KROShell *shell = BWithASecondLump(f, solid, &lump);
    std::vector<KROCell *> others;
    for (int32_t u = 1; u <= shell->GetNbCellUses(); ++u)
      others.push_back(shell->GetCell(u));
    const std::vector<KROFace *> sides = {solid.faces[1], solid.faces[2],
                                          solid.faces[3], solid.faces[4]};
    const std::vector<KROFace *> bottom = {solid.faces[0]};
    KROPLXJournalList journal;
    KROMultiDraft multi(solid.body, solid.body, &journal);
    KROMultiDraft::KRONeutralData neutral{solid.body, &bottom};
    multi.AppendMonoDraft(sides, z, angle, KRODraft::Neutral, nullptr,
                          &neutral);
    multi.AppendMonoDraft({solid.faces[2]}, z, angle, KRODraft::Neutral,
                          nullptr, &neutral);
    multi.Run(1);
    EXPECT_EQ(multi.GetNbQueued(), 0);
    ASSERT_EQ(solid.body->GetNbDomains(), 2);
    ASSERT_EQ(multi.GetDraftLumps().size(), 1u);
    EXPECT_NE(multi.GetDraftLumps().front(), lump);
    ASSERT_EQ(shell->GetNbCellUses(), static_cast<int32_t>(others.size()));
    for (int32_t u = 1; u <= shell->GetNbCellUses(); ++u)
      EXPECT_EQ(shell->GetCell(u), others[static_cast<size_t>(u - 1)]);
    const double t = std::tan(angle * KROPI / 180.0), h = 30.0;
    const double drafted =
        h * (200.0 - 30.0 * h * t + 4.0 / 3.0 * h * h * t * t);
    EXPECT_NEAR(drafted + 1000.0, angle > 0.0 ? 4913.359670 : 9637.747500,
                1e-6);
    std::unique_ptr<KRODynMassProperties3D> mass(
        KRODynCreateMassProperties3D(solid.body));
    EXPECT_NEAR(mass->GetVolume(), drafted + 1000.0, 1e-9 * (drafted + 1000.0));
  }
  PLXCloseRootContainer(f);
}

// B with a second lump [20,30]x[0,10]x[0,10] in its body: B's side x = 0
// and the second lump's side x = 20 in one draft about their bottoms lie
// in two shells, which one draft refuses (39, not drafted lump by lump),
// the body and the factory as they were, nothing queued after the run.
TEST(DraftOperatorApart, FacesOfTwoShellsRefused) {
  KROGeoFactory *f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  {
    kro_test::Solid solid;
    const KROMathVector z(0, 0, 1);
    KROShell *shell = BWithASecondLump(f, solid);
    const size_t before = 6;
    ASSERT_EQ(solid.faces.size(), before + 6);
    // The second lump's faces follow B's in the same order: its bottom,
    // then its side x = 20.
    KROFace *otherBottom = solid.faces[before], *otherSide = solid.faces[before + 2];
    const std::vector<KROFace *> bottoms = {solid.faces[0], otherBottom};
    const int objects = f->GetNbObjects(), uses = solid.shell->GetNbCellUses() + shell->GetNbCellUses();
    KROPLXJournalList journal;
    KROMultiDraft multi(solid.body, solid.body, &journal);
    KROMultiDraft::KRONeutralData neutral{solid.body, &bottoms};
    multi.AppendMonoDraft({solid.faces[2], otherSide}, z, 5.0, KRODraft::Neutral, nullptr, &neutral);
    EXPECT_EQ(multi.GetNbQueued(), 1);
    const Raise raised = Raised([&] { multi.Run(1); });
    EXPECT_EQ(raised.number, 39);
    EXPECT_EQ(raised.key, "TopOpIntDraftInitialization");
    EXPECT_EQ(multi.GetNbQueued(), 0);
    EXPECT_EQ(journal.GetNbChildren(), 0);
    EXPECT_EQ(f->GetNbObjects(), objects);
    EXPECT_EQ(solid.shell->GetNbCellUses() + shell->GetNbCellUses(), uses);
    std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(solid.body));
    EXPECT_NEAR(mass->GetVolume(), 7000.0, 7000.0 * 1e-9);
  }
  PLXCloseRootContainer(f);
}

namespace {
// A box with some of its sides drafted: its volume by the mass properties
// against the closed form, the body checker's pass, 6 faces, 12 edges and
// 8 vertices, and each drafted face reported `reports` times as made into
// one of the faces; answers the vertices' points.
std::vector<KROMathPoint> CheckDraftedBox(const kro_test::Solid& box, const std::vector<KROFace*>& drafted,
                                          KROPLXJournalList& journal, double volume, int reports,
                                          bool traced = false) {
  std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(box.body));
  EXPECT_NEAR(mass->GetVolume(), volume, 1e-9 * volume);
  KROBodyChecker checker(box.body);
  EXPECT_EQ(checker.Run(), 0) << checker.GetKey() << " " << checker.GetMessage();
  EXPECT_EQ(box.shell->GetNbCellUses(), 6);
  KROListPtrKROCell edges, vertices;
  std::vector<int> reported(drafted.size(), 0);
  for (int32_t u = 1; u <= box.shell->GetNbCellUses(); ++u) {
    auto* face = static_cast<KROFace*>(box.shell->GetCell(u));
    KROListPtrKROCell of;
    KROTopTools::GetAllEdges(face, of);
    for (int32_t e = 1; e <= of.Size(); ++e)
      if (edges.Locate(of[e]) == 0) edges.Append(of[e]);
    for (size_t k = 0; k < drafted.size(); ++k)
      if (journal.FindFirsts(face).Locate(drafted[k]) >= 1) ++reported[k];
  }
  for (int count : reported) EXPECT_EQ(count, reports);
  // Each drafted face reported as tilted (23, information 1) into a face
  // when the draft reports into the journal; traced, from the face an
  // earlier draft of the queue made of it.
  std::vector<const KROPLXJournalItem*> items;
  std::function<void(const KROPLXJournalList&)> gather = [&](const KROPLXJournalList& list) {
    for (int c = 1; c <= list.GetNbChildren(); ++c) {
      const KROPLXJournal* child = list.GetChild(c);
      if (const KROPLXJournalItem* item = child->CastToReportItem()) items.push_back(item);
      if (const KROPLXJournalList* nested = child->CastToReportList()) gather(*nested);
    }
  };
  gather(journal);
  for (KROFace* side : reports > 0 ? drafted : std::vector<KROFace*>{})
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [&](const KROPLXJournalItem* item) {
      return item->GetType() == 23 && item->GetInfo() && item->GetInfo()->GetNumber() == 1 &&
             item->GetNewObjects().Size() >= 1 &&
             (item->GetOldObjects().Locate(side) >= 1 ||
              (traced && item->GetOldObjects().Size() == 1 &&
               journal.FindFirsts(item->GetOldObjects()[1]).Locate(side) >= 1));
    }));
  for (int32_t e = 1; e <= edges.Size(); ++e) {
    KROVertex *p = nullptr, *q = nullptr;
    static_cast<KROEdge*>(edges[e])->GetVertices(&p, &q);
    for (KROVertex* v : {p, q})
      if (vertices.Locate(v) == 0) vertices.Append(v);
  }
  EXPECT_EQ(edges.Size(), 12);
  EXPECT_EQ(vertices.Size(), 8);
  // The faces the draft cut went at its commit: each edge bounds its two
  // faces and no face a cut replaced.
  for (int32_t e = 1; e <= edges.Size(); ++e) {
    KROListPtrKROCell bounded;
    edges[e]->GetBnddCells(nullptr, bounded, 2);
    EXPECT_EQ(bounded.Size(), 2) << "edge " << e;
  }
  std::vector<KROMathPoint> points;
  for (int32_t k = 1; k <= vertices.Size(); ++k)
    points.push_back(static_cast<KROVertex*>(vertices[k])->GetPoint()->GetMathPoint());
  return points;
}
}  // namespace

// One side of a box drafted about its bottom face, narrowing, two adjacent
// ones, or three in one chain: each drafted side on the plane through its
// bottom edge leaning by the angle into the box, its neighbours and the top
// cut along those planes, two drafted sides meeting along the line where
// their planes cross. With t the tangent of the angle, each drafted side
// takes a wedge h^2 t / 2 across its width and each drafted corner gives
// back the pyramid h^3 t^2 / 3 counted twice: one side x = 0 of B by 5
// degrees 5212.602028, by 9 degrees 4574.540037, of the square box
// [0,20]^2 x [0,10] by 10 degrees 3823.673019; B's sides x = 0 and y = 20
// by 5 degrees 4887.791439 (B's bi draft's half), y = 0 and x = 10 the
// same; x = 0, y = 0 and x = 10, abh - (2b + a) h^2 t / 2 + 2 h^3 t^2 / 3
// = 4169.281863. Widened (t negative) the same formulas hold, the
// neighbours and the top grown onto their planes and two widened sides
// meeting along their leaning corner line: B's x = 0 and y = 20 by 5
// degrees 7249.985354, y = 0 and x = 10 by 9 8363.960623, the square
// box's x = 0 and y = 0 by 10 4363.017696, three sides x = 0, y = 0, x =
// 10 by 5 8106.271722 and y = 20, x = 0, y = 0 7712.572736 (each also the
// volume of the hexahedron on the eight corners). The sides are given in
// an order whose first face starts the chain at either end or in its
// middle, so that the chain is followed both ways from where it starts.
// 6 faces, 12 edges, 8 vertices (the top corners on a drafted side inset
// by h t, outset when widened), the body checker's pass, each drafted
// face reported from its side with the information 1; in place and turned
// about an oblique axis.
TEST_P(DraftOperator, OneOrTwoAdjacentSidesDrafted) {
  // The cuboid's faces: 1 y = 0, 2 x = 0, 3 x = a, 4 y = b.
  enum { Y0 = 1, X0 = 2, XA = 3, YB = 4 };
  struct SideRow {
    BoxRow box;
    std::vector<int> sides;
  };
  const SideRow sideRows[] = {
      {{"B narrowed by 5", 10.0, 20.0, 30.0, 5.0, 5212.602028}, {X0}},
      {{"B narrowed by 9", 10.0, 20.0, 30.0, 9.0, 4574.540037}, {X0}},
      {{"square box narrowed by 10", 20.0, 20.0, 10.0, 10.0, 3823.673019}, {X0}},
      {{"B's sides x = 0 and y = 20 by 5", 10.0, 20.0, 30.0, 5.0, 4887.791439}, {X0, YB}},
      {{"B's sides y = 0 and x = 10 by 5", 10.0, 20.0, 30.0, 5.0, 4887.791439}, {Y0, XA}},
      {{"B's sides x = 0, y = 0, x = 10 by 5", 10.0, 20.0, 30.0, 5.0, 4169.281863}, {X0, Y0, XA}},
      {{"B's sides y = 0, x = 10, x = 0 by 5", 10.0, 20.0, 30.0, 5.0, 4169.281863}, {Y0, XA, X0}},
      {{"B widened by 5", 10.0, 20.0, 30.0, -5.0, 6787.397972}, {X0}},
      {{"B widened by 9", 10.0, 20.0, 30.0, -9.0, 7425.459963}, {X0}},
      {{"square box widened by 10", 20.0, 20.0, 10.0, -10.0, 4176.326981}, {X0}},
      {{"B's side x = 10 widened by 5", 10.0, 20.0, 30.0, -5.0, 6787.397972}, {XA}},
      {{"B's side y = 0 widened by 5", 10.0, 20.0, 30.0, -5.0, 6393.698986}, {Y0}},
      {{"B's sides x = 0 and y = 20 widened by 5", 10.0, 20.0, 30.0, -5.0, 7249.985354}, {X0, YB}},
      {{"B's sides y = 0 and x = 10 widened by 9", 10.0, 20.0, 30.0, -9.0, 8363.960623}, {Y0, XA}},
      {{"square box's sides x = 0 and y = 0 widened by 10", 20.0, 20.0, 10.0, -10.0, 4363.017696}, {X0, Y0}},
      {{"B's sides x = 0, y = 0, x = 10 widened by 5", 10.0, 20.0, 30.0, -5.0, 8106.271722}, {X0, Y0, XA}},
      {{"B's sides y = 0, x = 10, x = 0 widened by 5", 10.0, 20.0, 30.0, -5.0, 8106.271722}, {Y0, XA, X0}},
      {{"B's sides y = 20, x = 0, y = 0 widened by 5", 10.0, 20.0, 30.0, -5.0, 7712.572736}, {YB, X0, Y0}}};
  for (const SideRow& sideRow : sideRows) {
    const BoxRow& row = sideRow.box;
    SCOPED_TRACE(row.name);
    const KROMathPoint at = o + x * 100.0 * static_cast<double>(&sideRow - sideRows);
    const double t = std::tan(row.angle * KROPI / 180.0), h = row.h;
    const kro_test::Solid box = kro_test::BuildCuboid(f, at, at + x * row.a, at + y * row.b, at + z * h, 0);
    const std::vector<KROFace*> bottom = {box.faces[0]};
    std::vector<KROFace*> drafted;
    for (int side : sideRow.sides) drafted.push_back(box.faces[static_cast<size_t>(side)]);
    KROPLXJournalList journal;
    KROMultiDraft multi(box.body, box.body, &journal);
    KROMultiDraft::KRONeutralData neutral{box.body, &bottom};
    multi.AppendMonoDraft(drafted, z, row.angle, KRODraft::Neutral, nullptr, &neutral);
    multi.Run(1);
    EXPECT_EQ(multi.GetNbQueued(), 0);
    ASSERT_EQ(multi.GetDraftLumps().size(), 1u);
    auto has = [&](int side) { return std::count(sideRow.sides.begin(), sideRow.sides.end(), side) ? 1.0 : 0.0; };
    const double acrossB = has(X0) + has(XA), acrossA = has(Y0) + has(YB);
    const double corners = (has(X0) + has(XA)) * (has(Y0) + has(YB));
    const double closed =
        row.a * row.b * h - (acrossB * row.b + acrossA * row.a) * h * h * t / 2.0 + corners * h * h * h * t * t / 3.0;
    EXPECT_NEAR(closed, row.volume, 1e-6);
    const std::vector<KROMathPoint> points = CheckDraftedBox(box, drafted, journal, closed, 1);
    ASSERT_EQ(points.size(), 8u);
    for (const KROMathPoint& corner : points) {
      const KROMathVector d = corner - at;
      const double px = d * x, py = d * y, pz = d * z;
      const bool top = std::fabs(pz - h) < 1e-9;
      const double inset = top ? h * t : 0.0;
      EXPECT_TRUE(top || std::fabs(pz) < 1e-9) << pz;
      EXPECT_NEAR(std::min(std::fabs(px - has(X0) * inset), std::fabs(px - (row.a - has(XA) * inset))), 0.0, 1e-9);
      EXPECT_NEAR(std::min(std::fabs(py - has(Y0) * inset), std::fabs(py - (row.b - has(YB) * inset))), 0.0, 1e-9);
    }
  }
}

// Adjacent sides of a prism over the trapezoid (0,0), (20,0), (15,10),
// (0,10), h = 20, meeting at oblique corners (the slanted side makes 63.4
// degrees with y = 0 and 116.6 with y = 10), drafted in one draft about
// the bottom, widening and narrowing: the slanted side with y = 0, with
// y = 10, and the three of them. Each drafted side's line moves out (or
// in) by z |t| at the height z, so the section is the quadrilateral of the
// moved lines, its area quadratic in z and V = h (A(0) + 4 A(h/2) + A(h))
// / 6 exactly: by -5 degrees 4073.508710, 3975.814358, 4353.692469, by 5
// 2982.338204, 3059.621179, 2737.589982, by -9 4579.210792, 4387.378844,
// 5112.431260. 6 faces, 12 edges, 8 vertices, the top corners those of the
// section at h, the body checker, each drafted face reported from its
// side; in place and turned.
TEST_P(DraftOperator, AdjacentSidesOfATrapezoidPrismDrafted) {
  // The prism's faces: 1 y = 0, 2 x = 0, 3 the slanted side, 4 y = 10.
  enum { Y0 = 1, X0 = 2, SLANT = 3, Y10 = 4 };
  const double h = 20.0;
  const double base[4][2] = {{0, 0}, {20, 0}, {15, 10}, {0, 10}};
  const int sideOf[4] = {Y0, SLANT, Y10, X0};  // the side along base[i] -> base[i + 1]
  // The section at the height z: the sides drafted moved out by -z t
  // along their outer normals, the others where they are; its corners,
  // each where two consecutive lines cross.
  auto section = [&](double z, double t, const std::vector<int>& sides) {
    std::vector<std::array<double, 2>> corners(4);
    double points[4][2], directions[4][2];
    for (int i = 0; i < 4; ++i) {
      const double* a = base[i];
      const double* b = base[(i + 1) % 4];
      const double dx = b[0] - a[0], dy = b[1] - a[1], length = std::hypot(dx, dy);
      const double shift = std::count(sides.begin(), sides.end(), sideOf[i]) ? -z * t : 0.0;
      points[i][0] = a[0] + dy / length * shift;
      points[i][1] = a[1] - dx / length * shift;
      directions[i][0] = dx;
      directions[i][1] = dy;
    }
    for (int i = 0; i < 4; ++i) {
      const int p = (i + 3) % 4;
      const double* d = directions[p];
      const double* e = directions[i];
      const double s = ((points[i][0] - points[p][0]) * e[1] - (points[i][1] - points[p][1]) * e[0]) /
                       (d[0] * e[1] - d[1] * e[0]);
      corners[static_cast<size_t>(i)] = {points[p][0] + s * d[0], points[p][1] + s * d[1]};
    }
    return corners;
  };
  auto area = [&](double z, double t, const std::vector<int>& sides) {
    const std::vector<std::array<double, 2>> c = section(z, t, sides);
    double twice = 0.0;
    for (size_t i = 0; i < 4; ++i) twice += c[i][0] * c[(i + 1) % 4][1] - c[(i + 1) % 4][0] * c[i][1];
    return twice / 2.0;
  };
  struct Row {
    const char* name;
    double angle;
    std::vector<int> sides;
    double volume;
  };
  const Row rows[] = {{"slanted side and y = 0 widened by 5", -5.0, {SLANT, Y0}, 4073.508710},
                      {"slanted side and y = 10 widened by 5", -5.0, {SLANT, Y10}, 3975.814358},
                      {"y = 0, slanted side, y = 10 widened by 5", -5.0, {Y0, SLANT, Y10}, 4353.692469},
                      {"slanted side and y = 0 narrowed by 5", 5.0, {SLANT, Y0}, 2982.338204},
                      {"slanted side and y = 10 narrowed by 5", 5.0, {SLANT, Y10}, 3059.621179},
                      {"y = 0, slanted side, y = 10 narrowed by 5", 5.0, {Y0, SLANT, Y10}, 2737.589982},
                      {"slanted side and y = 0 widened by 9", -9.0, {SLANT, Y0}, 4579.210792},
                      {"slanted side and y = 10 widened by 9", -9.0, {SLANT, Y10}, 4387.378844},
                      {"y = 10, slanted side, y = 0 widened by 9", -9.0, {Y10, SLANT, Y0}, 5112.431260}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const KROMathPoint at = o + x * 100.0 * static_cast<double>(&row - rows);
    auto local = [&](double u, double v, double w) { return at + x * u + y * v + z * w; };
    const kro_test::Solid prism = kro_test::BuildPolyhedron(
        f, {local(0, 0, 0), local(20, 0, 0), local(0, 10, 0), local(0, 0, h), local(15, 10, 0), local(20, 0, h),
            local(0, 10, h), local(15, 10, h)},
        kro_test::BoxFaces(), 0);
    const double t = std::tan(row.angle * KROPI / 180.0);
    const double closed = h * (area(0.0, t, row.sides) + 4.0 * area(h / 2.0, t, row.sides) + area(h, t, row.sides)) / 6.0;
    EXPECT_NEAR(closed, row.volume, 1e-6);
    const std::vector<KROFace*> bottom = {prism.faces[0]};
    std::vector<KROFace*> drafted;
    for (int side : row.sides) drafted.push_back(prism.faces[static_cast<size_t>(side)]);
    KROPLXJournalList journal;
    KROMultiDraft multi(prism.body, prism.body, &journal);
    KROMultiDraft::KRONeutralData neutral{prism.body, &bottom};
    multi.AppendMonoDraft(drafted, z, row.angle, KRODraft::Neutral, nullptr, &neutral);
    const Raise raised = Raised([&] { multi.Run(1); });
    EXPECT_EQ(raised.number, -1) << raised.key;
    if (raised.number != -1) continue;
    const std::vector<KROMathPoint> points = CheckDraftedBox(prism, drafted, journal, closed, 1);
    ASSERT_EQ(points.size(), 8u);
    std::vector<KROMathPoint> expected;
    for (const auto& c : section(0.0, t, row.sides)) expected.push_back(local(c[0], c[1], 0.0));
    for (const auto& c : section(h, t, row.sides)) expected.push_back(local(c[0], c[1], h));
    for (const KROMathPoint& corner : expected)
      EXPECT_TRUE(std::any_of(points.begin(), points.end(),
                              [&](const KROMathPoint& p) { return p.DistanceTo(corner) < 1e-9; }));
  }
}

namespace {

// The volume of the hexahedron on eight corners, the bottom quadrilateral
// b0 b1 b2 b3 (counterclockwise seen from above) and the top t0 t1 t2 t3
// over it, its six faces planar: the sum over the faces' triangles of the
// signed volumes of the tetrahedra they make with the first corner.
double HexahedronVolume(const std::array<KROMathPoint, 8>& c) {
  const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
  double volume = 0.0;
  for (const auto& q : faces)
    for (int k : {1, 2}) {
      const KROMathVector p = c[static_cast<size_t>(q[0])] - c[0], r = c[static_cast<size_t>(q[k])] - c[0],
                          s = c[static_cast<size_t>(q[k + 1])] - c[0];
      volume += (p * (r ^ s)) / 6.0;
    }
  return volume;
}

}  // namespace

// Two adjacent sides of B, x = 0 and y = 20, each a draft of its own in
// one queue (x = 0 first, or y = 20 first), by angles that differ in size
// or in sign: x = 0 onto x = z t1 and y = 20 onto y = 20 - z t2 (t the
// tangent of the signed angle), the second draft's neighbour already
// leaning. Each section is the rectangle (a - z t1) x (b - z t2), V = abh -
// (b t1 + a t2) h^2 / 2 + t1 t2 h^3 / 3, the volume of the hexahedron on
// the eight corners as well: widened by 9 then 5 degrees 7943.870536, by 5
// then 3 7064.498758, by 5 then 9 7624.839540 (the second side's end at
// the first one's plane, y = 24.75 at the top, beyond the extent the first
// draft surface was built to), x = 0 narrowed by 5 and y = 20 widened by 5
// 5537.412618, or by 9 5800.620423, the other way round 6324.810590; y =
// 20 first, by 9 then x = 0 by 5, 7624.839540, by 5 then x = 0 by 9
// 7943.870536, narrowed by 5 then x = 0 widened by 9 6907.049390. 6 faces,
// 12 edges, 8 vertices, the top corners at (h t1, 0, h), (a, 0, h), (a, b -
// h t2, h), (h t1, b - h t2, h), the body checker's pass, each drafted face
// reported from its side (the second from the face the first draft made of
// it); on a full copy of the box reported from it, the journal checker; in
// place and turned.
TEST_P(DraftOperator, AdjacentSidesByDifferentAnglesOneAfterAnother) {
  struct Row {
    const char* name;
    double angleX0, angleYB, volume;
    bool yFirst;  // y = 20 drafted first, then x = 0
  };
  const Row rows[] = {{"widened by 9 and 5", -9.0, -5.0, 7943.870536, false},
                      {"widened by 5 and 3", -5.0, -3.0, 7064.498758, false},
                      {"widened by 5 and 9", -5.0, -9.0, 7624.839540, false},
                      {"narrowed by 5, widened by 5", 5.0, -5.0, 5537.412618, false},
                      {"narrowed by 5, widened by 9", 5.0, -9.0, 5800.620423, false},
                      {"widened by 5, narrowed by 5", -5.0, 5.0, 6324.810590, false},
                      {"y = 20 widened by 9, then x = 0 by 5", -5.0, -9.0, 7624.839540, true},
                      {"y = 20 widened by 5, then x = 0 by 9", -9.0, -5.0, 7943.870536, true},
                      {"y = 20 narrowed by 5, then x = 0 widened by 9", -9.0, 5.0, 6907.049390, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const KROMathPoint at = o + x * 100.0 * static_cast<double>(&row - rows);
    const double a = 10.0, b = 20.0, h = 30.0;
    const double t1 = std::tan(row.angleX0 * KROPI / 180.0), t2 = std::tan(row.angleYB * KROPI / 180.0);
    auto local = [&](double u, double v, double w) { return at + x * u + y * v + z * w; };
    const std::array<KROMathPoint, 8> corners = {local(0, 0, 0),          local(a, 0, 0),
                                                 local(a, b, 0),          local(0, b, 0),
                                                 local(h * t1, 0, h),     local(a, 0, h),
                                                 local(a, b - h * t2, h), local(h * t1, b - h * t2, h)};
    const double closed = a * b * h - (b * t1 + a * t2) * h * h / 2.0 + t1 * t2 * h * h * h / 3.0;
    EXPECT_NEAR(closed, row.volume, 1e-6);
    EXPECT_NEAR(HexahedronVolume(corners), closed, 1e-9 * closed);
    const kro_test::Solid box = kro_test::BuildCuboid(f, at, at + x * a, at + y * b, at + z * h, 0);
    const std::vector<KROFace*> bottom = {box.faces[0]}, drafted = {box.faces[2], box.faces[4]};
    KROPLXJournalList journal;
    KROMultiDraft multi(box.body, box.body, &journal);
    KROMultiDraft::KRONeutralData neutral{box.body, &bottom};
    if (row.yFirst) multi.AppendMonoDraft({box.faces[4]}, z, row.angleYB, KRODraft::Neutral, nullptr, &neutral);
    multi.AppendMonoDraft({box.faces[2]}, z, row.angleX0, KRODraft::Neutral, nullptr, &neutral);
    if (!row.yFirst) multi.AppendMonoDraft({box.faces[4]}, z, row.angleYB, KRODraft::Neutral, nullptr, &neutral);
    const Raise raised = Raised([&] { multi.Run(1); });
    EXPECT_EQ(raised.number, -1) << raised.key;
    EXPECT_EQ(multi.GetNbQueued(), 0);
    if (raised.number != -1) continue;
    const std::vector<KROMathPoint> points = CheckDraftedBox(box, drafted, journal, closed, 1, true);
    ASSERT_EQ(points.size(), 8u);
    for (const KROMathPoint& expected : corners)
      EXPECT_TRUE(std::any_of(points.begin(), points.end(),
                              [&](const KROMathPoint& p) { return p.DistanceTo(expected) < 1e-9; }));
    // The same queue on a full copy of a fresh box whose every reportable
    // cell is reported as changed into its copy: the journal checker passes
    // the queue's journal against the box.
    const kro_test::Solid fresh = kro_test::BuildCuboid(f, at, at + x * a, at + y * b, at + z * h, 0);
    KROBody* copy = f->CreateBody();
    std::unique_ptr<KROSmartBodyDuplicator> images(copy->CreateSmartDuplicator(fresh.body, nullptr));
    images->SetFullDuplication(1);
    images->Run();
    KROPLXJournalList copied;
    KROListPtrKROCell all;
    fresh.body->GetAllCells(all, -1);
    for (int32_t i = 1; i <= all.Size(); ++i) {
      if (all[i]->GetNbBoundedCells(fresh.body) > 1) continue;
      KROListPtrKROGeometry from, to;
      from.Append(all[i]);
      to.Append(images->GetDuplicateCell(all[i]));
      copied.Report(23, from, to);
    }
    auto image = [&](KROFace* face) { return static_cast<KROFace*>(images->GetDuplicateCell(face)); };
    const std::vector<KROFace*> copyBottom = {image(fresh.faces[0])};
    KROMultiDraft onCopy(copy, copy, &copied);
    KROMultiDraft::KRONeutralData copyNeutral{copy, &copyBottom};
    auto queue = [&](int side, double angle) {
      onCopy.AppendMonoDraft({image(fresh.faces[static_cast<size_t>(side)])}, z, angle, KRODraft::Neutral, nullptr,
                             &copyNeutral);
    };
    if (row.yFirst) queue(4, row.angleYB);
    queue(2, row.angleX0);
    if (!row.yFirst) queue(4, row.angleYB);
    const Raise onCopyRaised = Raised([&] { onCopy.Run(1); });
    ASSERT_EQ(onCopyRaised.number, -1) << onCopyRaised.key;
    std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(copy));
    EXPECT_NEAR(mass->GetVolume(), closed, 1e-9 * closed);
    KROBodyChecker checker(copy);
    EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
    KROTopCheckJournal journalChecker(&copied, copy, fresh.body, 0);
    const Raise checked = Raised([&] { journalChecker.Check(); });
    EXPECT_EQ(checked.number, -1) << checked.key;
  }
}

// B's sides drafted one after another, each a draft of its own in one
// queue, narrowing by 5 degrees: x = 0 then x = 10 give the prism of the
// trapezoid narrowed on both sides, V = 6000 - 2 x 20 x 30^2 t / 2 =
// 4425.204057 (the two opposite sides, which one draft refuses); with
// y = 0 and y = 20 behind them the frustum of B's four sides, 3913.359670.
// 6 faces, the body checker's pass; in place and turned.
TEST_P(DraftOperator, SidesDraftedOneAfterAnother) {
  struct Row {
    const char* name;
    std::vector<int> sides;
    double volume;
  };
  const Row rows[] = {{"x = 0, x = 10", {2, 3}, 4425.204057}, {"x = 0, x = 10, y = 0, y = 20", {2, 3, 1, 4}, 3913.359670}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const kro_test::Solid box = Box(o + x * 100.0 * static_cast<double>(&row - rows));
    const std::vector<KROFace*> bottom = {box.faces[0]};
    KROPLXJournalList journal;
    KROMultiDraft multi(box.body, box.body, &journal);
    KROMultiDraft::KRONeutralData neutral{box.body, &bottom};
    for (int side : row.sides) multi.AppendMonoDraft({box.faces[side]}, z, 5.0, KRODraft::Neutral, nullptr, &neutral);
    multi.Run(1);
    EXPECT_EQ(multi.GetNbQueued(), 0);
    const double t = std::tan(5.0 * KROPI / 180.0);
    const double closed = row.sides.size() == 2 ? 6000.0 - 20.0 * 900.0 * t : 30.0 * (200.0 - 30.0 * 30.0 * t + 1200.0 * t * t);
    EXPECT_NEAR(closed, row.volume, 1e-6);
    std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(box.body));
    EXPECT_NEAR(mass->GetVolume(), closed, 1e-9 * closed);
    EXPECT_EQ(box.shell->GetNbCellUses(), 6);
    KROBodyChecker checker(box.body);
    EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
  }
}

// Two opposite sides of a box in one draft about its bottom, narrowing or
// widening:
// their faces are two chains apart, each drafted in turn about the bottom
// as a single side is, the prism of the trapezoid narrowed on both sides,
// V = abh - b h^2 t (the sides along b drafted; t the tangent of the
// angle): B's x = 0 and x = 10 by 5 degrees 4425.204057, by 9 degrees
// 3149.080074, the square box [0,20]^2 x [0,10]'s y = 0 and y = 20 by 10
// degrees 3647.346039; widened (t negative: each chain the widened single
// side) 7574.795943, 8850.919926 and 4352.653961. One draft queued; 6
// faces, 12 edges, 8 vertices (the top corners inset by h t on both
// drafted sides, outset when widened), the body checker's
// pass, each drafted face reported once from its side; with the caller's
// journal and without one; in place and turned about an oblique axis.
TEST_P(DraftOperator, OppositeSidesInOneDraft) {
  struct Row {
    BoxRow box;
    bool alongX;  // the sides x = 0 and x = a drafted, else y = 0 and y = b
    bool journaled;
  };
  const Row rows[] = {{{"B's x sides by 5", 10.0, 20.0, 30.0, 5.0, 4425.204057}, true, true},
                      {{"B's x sides by 5, no journal", 10.0, 20.0, 30.0, 5.0, 4425.204057}, true, false},
                      {{"B's x sides by 9", 10.0, 20.0, 30.0, 9.0, 3149.080074}, true, true},
                      {{"square box's y sides by 10", 20.0, 20.0, 10.0, 10.0, 3647.346039}, false, true},
                      {{"B's x sides widened by 5", 10.0, 20.0, 30.0, -5.0, 7574.795943}, true, true},
                      {{"B's x sides widened by 5, no journal", 10.0, 20.0, 30.0, -5.0, 7574.795943}, true, false},
                      {{"B's x sides widened by 9", 10.0, 20.0, 30.0, -9.0, 8850.919926}, true, true},
                      {{"square box's y sides widened by 10", 20.0, 20.0, 10.0, -10.0, 4352.653961}, false, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.box.name);
    const KROMathPoint at = o + x * 100.0 * static_cast<double>(&row - rows);
    const double a = row.box.a, b = row.box.b, h = row.box.h, t = std::tan(row.box.angle * KROPI / 180.0);
    const kro_test::Solid box = kro_test::BuildCuboid(f, at, at + x * a, at + y * b, at + z * h, 0);
    const std::vector<KROFace*> bottom = {box.faces[0]};
    const std::vector<KROFace*> drafted =
        row.alongX ? std::vector<KROFace*>{box.faces[2], box.faces[3]} : std::vector<KROFace*>{box.faces[1], box.faces[4]};
    KROPLXJournalList journal;
    KROMultiDraft multi(box.body, box.body, row.journaled ? &journal : nullptr);
    KROMultiDraft::KRONeutralData neutral{box.body, &bottom};
    multi.AppendMonoDraft(drafted, z, row.box.angle, KRODraft::Neutral, nullptr, &neutral);
    EXPECT_EQ(multi.GetNbQueued(), 1);
    multi.Run(1);
    EXPECT_EQ(multi.GetNbQueued(), 0);
    ASSERT_EQ(multi.GetDraftLumps().size(), 1u);
    const double closed = a * b * h - (row.alongX ? b : a) * h * h * t;
    EXPECT_NEAR(closed, row.box.volume, 1e-6);
    const std::vector<KROMathPoint> corners = CheckDraftedBox(box, drafted, journal, closed, row.journaled ? 1 : 0);
    ASSERT_EQ(corners.size(), 8u);
    for (const KROMathPoint& corner : corners) {
      const KROMathVector d = corner - at;
      const double px = d * x, py = d * y, pz = d * z;
      const bool top = std::fabs(pz - h) < 1e-9;
      EXPECT_TRUE(top || std::fabs(pz) < 1e-9) << pz;
      const double insetX = top && row.alongX ? h * t : 0.0, insetY = top && !row.alongX ? h * t : 0.0;
      EXPECT_NEAR(std::min(std::fabs(px - insetX), std::fabs(px - (a - insetX))), 0.0, 1e-9);
      EXPECT_NEAR(std::min(std::fabs(py - insetY), std::fabs(py - (b - insetY))), 0.0, 1e-9);
    }
  }
}

// The seamed cylinder R = 5, h = 10 whose lateral face is drafted about its
// bottom disc by 20 degrees along a pull leaning 20 degrees off its axis:
// the geometry kernel raises an internal error while the draft's skin is
// built (its surface fitting). A single draft is tried on copies first
// like a queue, and the failure reaches the caller as the draft's own
// refusal, 35 "TopOpIntDraftInternalError" (not the kernel's error), with
// the cylinder's cells, the factory's objects, the caller's journal and
// the volume pi r^2 h = 785.398163 as they were, and the body checker's
// pass; in place and turned.
TEST(DraftOperatorApart, ASingleDraftFailingInItsRunLeavesEverythingAsItWas) {
  for (bool turned : {false, true}) {
    SCOPED_TRACE(turned);
    KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    {
      KROMathPoint o(0, 0, 0);
      KROMathVector x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
      if (turned) kro_test::TurnedTestFrame(x, y, z, o);
      const double r = 5.0, h = 10.0, lean = 20.0 * KROPI / 180.0;
      const kro_test::Solid cylinder = kro_test::BuildSeamedCylinder(f, o, o + z * h, r, 0);
      KROListPtrKROCell before;
      cylinder.body->GetAllCells(before, -1);
      const int objects = f->GetNbObjects();
      KROPLXJournalList journal;
      KROMultiDraft multi(cylinder.body, cylinder.body, &journal);
      const std::vector<KROFace*> bottom = {cylinder.faces[1]};
      KROMultiDraft::KRONeutralData neutral{cylinder.body, &bottom};
      multi.AppendMonoDraft({cylinder.faces[2]}, z * std::cos(lean) + x * std::sin(lean), 20.0, KRODraft::Neutral,
                            nullptr, &neutral);
      const Raise raised = Raised([&] { multi.Run(1); });
      EXPECT_EQ(raised.number, 35);
      EXPECT_EQ(raised.key, "TopOpIntDraftInternalError");
      EXPECT_FALSE(raised.internal);
      EXPECT_EQ(multi.GetNbQueued(), 0);
      EXPECT_TRUE(multi.GetDraftLumps().empty());
      EXPECT_EQ(journal.GetNbChildren(), 0);
      EXPECT_EQ(f->GetNbObjects(), objects);
      KROListPtrKROCell after;
      cylinder.body->GetAllCells(after, -1);
      EXPECT_TRUE(after == before);
      std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(cylinder.body));
      EXPECT_NEAR(mass->GetVolume(), KROPI * r * r * h, 1e-9 * KROPI * r * r * h);
      KROBodyChecker checker(cylinder.body);
      EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
    }
    PLXCloseRootContainer(f);
  }
}

// B's sides widened by 5 degrees in one draft, run on a full copy of B
// whose every reportable cell is reported as changed into its copy: one
// side x = 0 or y = 0, two adjacent sides x = 0 and y = 20, three sides
// x = 0, y = 0, x = 10. The journal checker passes the draft's journal
// against B, the body checker the result, whose volume is abh - (n_b b +
// n_a a) h^2 t / 2 + c h^3 t^2 / 3 with t the negative tangent, n_b and n_a
// the sides drafted across b and across a, c the drafted corners
// (6787.397972 for x = 0, 6393.698986 for y = 0, 7249.985354 for x = 0 and
// y = 20, 8106.271722 for the three); in place and turned.
TEST_P(DraftOperator, SidesWidenedPassTheJournalChecker) {
  const double t = std::tan(-5.0 * KROPI / 180.0), a = 10.0, b = 20.0, h = 30.0;
  enum { Y0 = 1, X0 = 2, XA = 3, YB = 4 };
  struct Row {
    const char* name;
    std::vector<int> sides;
    double volume;
  };
  const Row rows[] = {{"x = 0", {X0}, 6787.397972},
                      {"y = 0", {Y0}, 6393.698986},
                      {"x = 0 and y = 20", {X0, YB}, 7249.985354},
                      {"x = 0, y = 0, x = 10", {X0, Y0, XA}, 8106.271722}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const kro_test::Solid box = Box(o + x * 100.0 * static_cast<double>(&row - rows));
    KROBody* copy = f->CreateBody();
    std::unique_ptr<KROSmartBodyDuplicator> images(copy->CreateSmartDuplicator(box.body, nullptr));
    images->SetFullDuplication(1);
    images->Run();
    KROPLXJournalList journal;
    KROListPtrKROCell all;
    box.body->GetAllCells(all, -1);
    for (int32_t i = 1; i <= all.Size(); ++i) {
      if (all[i]->GetNbBoundedCells(box.body) > 1) continue;
      KROListPtrKROGeometry from, to;
      from.Append(all[i]);
      to.Append(images->GetDuplicateCell(all[i]));
      journal.Report(23, from, to);
    }
    auto image = [&](KROFace* face) { return static_cast<KROFace*>(images->GetDuplicateCell(face)); };
    const std::vector<KROFace*> bottom = {image(box.faces[0])};
    std::vector<KROFace*> drafted;
    for (int side : row.sides) drafted.push_back(image(box.faces[static_cast<size_t>(side)]));
    KROMultiDraft multi(copy, copy, &journal);
    KROMultiDraft::KRONeutralData neutral{copy, &bottom};
    multi.AppendMonoDraft(drafted, z, -5.0, KRODraft::Neutral, nullptr, &neutral);
    multi.Run(1);
    ASSERT_EQ(multi.GetDraftLumps().size(), 1u);
    auto has = [&](int side) { return std::count(row.sides.begin(), row.sides.end(), side) ? 1.0 : 0.0; };
    const double acrossB = has(X0) + has(XA), acrossA = has(Y0) + has(YB), corners = acrossB * acrossA;
    const double volume = a * b * h - (acrossB * b + acrossA * a) * h * h * t / 2.0 + corners * h * h * h * t * t / 3.0;
    EXPECT_NEAR(volume, row.volume, 1e-6);
    std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(copy));
    EXPECT_NEAR(mass->GetVolume(), volume, 1e-9 * volume);
    KROBodyChecker checker(copy);
    EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
    KROTopCheckJournal journalChecker(&journal, copy, box.body, 0);
    const Raise r = Raised([&] { journalChecker.Check(); });
    EXPECT_EQ(r.number, -1) << r.key;
  }
}

// A side between neighbours that lean out, widened alone: the prism whose
// bottom is [0,10]x[0,20] and top [0,10]x[-3,23] at z = 30 (its y sides on
// y = -z / 10 and y = 20 + z / 10, V = a (b h + h^2 / 10) = 6900), its side
// x = 0 drafted about the bottom by -5 degrees onto x = z t (t negative):
// each section grows by the strip of width z |t| across b + z / 5, V = 6900
// + |t| (b h^2 / 2 + h^3 / 15) = 7844.877566; 6 faces, 12 edges, 8
// vertices, the drafted face's top corners (h t, -3, h) and (h t, 23, h)
// where its plane crosses the leaning sides and the top, the body checker,
// the drafted face reported from its side; in place and turned.
TEST_P(DraftOperator, SideBetweenLeaningNeighboursWidened) {
  auto at = [&](double u, double v, double w) { return o + x * u + y * v + z * w; };
  const kro_test::Solid prism = kro_test::BuildPolyhedron(
      f, {at(0, 0, 0), at(10, 0, 0), at(0, 20, 0), at(0, -3, 30), at(10, 20, 0), at(10, -3, 30), at(0, 23, 30),
          at(10, 23, 30)},
      kro_test::BoxFaces(), 0);
  const double t = std::tan(-5.0 * KROPI / 180.0), h = 30.0;
  const double volume = 6900.0 - t * (20.0 * h * h / 2.0 + h * h * h / 15.0);
  EXPECT_NEAR(volume, 7844.877566, 1e-6);
  const std::vector<KROFace*> bottom = {prism.faces[0]}, drafted = {prism.faces[2]};
  KROPLXJournalList journal;
  KROMultiDraft multi(prism.body, prism.body, &journal);
  KROMultiDraft::KRONeutralData neutral{prism.body, &bottom};
  multi.AppendMonoDraft(drafted, z, -5.0, KRODraft::Neutral, nullptr, &neutral);
  multi.Run(1);
  ASSERT_EQ(multi.GetDraftLumps().size(), 1u);
  const std::vector<KROMathPoint> corners = CheckDraftedBox(prism, drafted, journal, volume, 1);
  for (const KROMathPoint& expected : {at(h * t, -3.0, h), at(h * t, 23.0, h)})
    EXPECT_TRUE(std::any_of(corners.begin(), corners.end(),
                            [&](const KROMathPoint& p) { return p.DistanceTo(expected) < 1e-9; }));
}
