// The box built cell by cell, and the topology checker on it.
#include "BrepFixture.h"

#include <cmath>
#include <functional>
#include <string>

#include "KROBodyChecker.h"
#include "KROBoundedCellsIterator.h"
#include "KROCubeFixture.h"
#include "KROKernelErrors.h"
#include "KROMathBox.h"
#include "KROMathDirection.h"
#include "KROSurLimits.h"

namespace {

// Builds boxes from four corner points and holds them against what the checker, the loops and the
// iterators answer: cell counts, orientations, areas and volumes. CheckerKey turns a checker run
// into a string, so that sound and broken bodies are compared in the same way, "" standing for a
// valid one. The tests that damage a box build it with a last argument of false, change its cells
// through the fixture's arrays, and then expect a given defect. The factory comes from the base
// fixture and is made anew for each test.
class BrepCubeTest : public BrepTest {};

// Key and number of the first defect, or "" when valid.
std::string CheckerKey(KROBody* body, bool geometric = true) {
  KROBodyChecker checker(body);
  // Without the geometric checks a defect can come out under another key: an inverted loop answers
  // TopObIntLoopArea with them and TopObIntShellOrientation without.
  checker.SetGeometricChecks(geometric ? 1 : 0);
  return checker.Run() == 0 ? std::string() : std::string(checker.GetKey());
}

TEST_F(BrepCubeTest, CellByCellBoxPassesTheChecker) {
  kro_fixtures::Cube c = kro_fixtures::BuildCube(factory);
  EXPECT_EQ(CheckerKey(c.body), "");
  EXPECT_NO_THROW(c.body->Check());
  for (int dim = 0; dim <= 3; ++dim) {
    KROListPtrKROCell cells;
    c.body->GetAllCells(cells, static_cast<int16_t>(dim));
    // Indexed by dimension: vertices, edges, faces, and the one volume.
    const int expected[4] = {8, 12, 6, 1};
    EXPECT_EQ(cells.Size(), expected[dim]) << "dimension " << dim;
    // The list counts from 1, so the first pair is cells 1 and 2. Strictly rising tags also prove
    // that a cell shared by several others is listed once.
    for (int i = 2; i <= cells.Size(); ++i) EXPECT_LT(cells[i - 1]->GetPersistentTag(), cells[i]->GetPersistentTag());
  }
  EXPECT_EQ(KROBodyChecker::GetEulerCharacteristic(c.shell), 2);  // V - E + F = 8 - 12 + 6
  EXPECT_NEAR(KROBodyChecker::ComputeVolume(c.body), 1.0, 1e-9);
  EXPECT_TRUE(c.shell->IsClosed());
  EXPECT_EQ(c.body->GetFreezeMode(), KROBodyFreezeOn);
  EXPECT_STREQ(c.body->GetName(), "KROSolidCuboid");
  KROMathBox box;
  c.body->GetBoundingBox(box);
  EXPECT_NEAR(box.GetMin(0), 0.0, 1e-9);
  EXPECT_NEAR(box.GetMax(2), 1.0, 1e-9);
}

TEST_F(BrepCubeTest, EveryEdgeBoundsTwoFacesWithOppositeLoopOrientations) {
  kro_fixtures::Cube c = kro_fixtures::BuildCube(factory);
  for (KROEdge* e : c.edges) {
    KROBoundedCellsIterator* it = e->CreateBoundedCellsIterator(c.body);
    int16_t sides[3] = {0, 0, 0};
    KRODomain* loops[3] = {};
    int n = 0;
    // Slot 2 takes a third use and any later one, so that a wrong count cannot write past the
    // arrays; n still counts them all.
    while (KROCell* f = it->Next(&sides[n < 2 ? n : 2], &loops[n < 2 ? n : 2])) {
      EXPECT_EQ(f->GetDimension(), 2);
      EXPECT_EQ(loops[n < 2 ? n : 2]->GetOwningCell(), f);
      ++n;
    }
    // The caller owns the iterator. It is deleted before the ASSERT below, which leaves the test
    // at once when it fails.
    delete it;
    ASSERT_EQ(n, 2);
    EXPECT_EQ(sides[0], -sides[1]);
    // The face normals agree with the sides: each face's outward normal is
    // its plane's normal (side -1), pointing away from the box centre.
  }
  for (int f = 0; f < 6; ++f) {
    KROMathDirection n;
    ASSERT_TRUE(c.faces[f]->EvalNormal(KROSurParam(0.5, 0.5), n));
    KROMathPoint p = c.planes[f]->EvalPoint(0.5, 0.5);
    // The product is the distance from the centre to the face's plane along the normal: 0.5 on the
    // unit cube when the normal points outward, -0.5 when it points inward.
    EXPECT_GT(n * (p - KROMathPoint(0.5, 0.5, 0.5)), 0.4) << "face " << f;
  }
}

TEST_F(BrepCubeTest, OuterLoopsHavePositiveAreaInFaceParameters) {
  // A box of sides 2, 3 and 5: each loop's area is the face's area.
  kro_fixtures::Cube c = kro_fixtures::BuildCube(factory, KROMathPoint(1, 1, 1), KROMathPoint(3, 1, 1),
                                                  KROMathPoint(1, 4, 1), KROMathPoint(1, 1, 6));
  // Opposite faces are 0 and 5, 1 and 4, 2 and 3: 2 x 3 = 6, 2 x 5 = 10, 3 x 5 = 15.
  const double areas[6] = {6, 10, 15, 15, 10, 6};
  for (int f = 0; f < 6; ++f) EXPECT_NEAR(c.loops[f]->CalcArea(), areas[f], 1e-9) << "face " << f;
  EXPECT_NEAR(KROBodyChecker::ComputeVolume(c.body), 30.0, 1e-8);
  EXPECT_EQ(CheckerKey(c.body), "");
}

TEST_F(BrepCubeTest, LeftHandedCornersGiveTheSameBox) {
  // P1 and P2 exchanged: still six faces of side -1 and a positive volume.
  kro_fixtures::Cube c = kro_fixtures::BuildCube(factory, KROMathPoint(0, 0, 0), KROMathPoint(0, 1, 0),
                                                  KROMathPoint(1, 0, 0), KROMathPoint(0, 0, 1));
  EXPECT_EQ(CheckerKey(c.body), "");
  EXPECT_NEAR(KROBodyChecker::ComputeVolume(c.body), 1.0, 1e-9);
}

TEST_F(BrepCubeTest, ParallelepipedVolumeFollowsTheTripleProduct) {
  kro_fixtures::Cube c = kro_fixtures::BuildCube(factory, KROMathPoint(0, 0, 0), KROMathPoint(2, 0, 0),
                                                  KROMathPoint(1, 1, 0), KROMathPoint(0.5, 0.5, 3));
  EXPECT_EQ(CheckerKey(c.body), "");
  // (2, 0, 0) . ((1, 1, 0) x (0.5, 0.5, 3)) = (2, 0, 0) . (3, -3, 0) = 6.
  EXPECT_NEAR(KROBodyChecker::ComputeVolume(c.body), 6.0, 1e-8);
}

// One broken orientation (or relation) per case; the checker names it.
TEST_F(BrepCubeTest, BrokenOrientationsAreReportedByKey) {
  struct Case {
    const char* name;
    std::function<void(kro_fixtures::Cube&)> breakIt;
    bool geometric;
    const char* key;
  };
  // One flipped face disagrees with its neighbours, whereas six flipped together still agree with
  // one another, so only the face side gives them away. A missing face leaves its edges with one
  // use and a doubled face gives them three; both count as an open shell.
  const Case cases[] = {
      {"face side flipped", [](kro_fixtures::Cube& c) {
         // The face is removed first, since adding it again would leave two uses, as in the "face
         // twice" row.
         c.volume->RemoveBoundingCell(c.faces[2]);
         c.volume->AddBoundingCell(c.faces[2], 1, c.shell);
       }, true, "TopObIntShellOrientation"},
      {"every face side flipped", [](kro_fixtures::Cube& c) {
         for (KROFace* f : c.faces) c.volume->RemoveBoundingCell(f);
         for (KROFace* f : c.faces) c.volume->AddBoundingCell(f, 1, c.shell);
       }, true, "TopObIntFaceSide"},
      {"loop inverted", [](kro_fixtures::Cube& c) { c.loops[0]->Invert(); }, true, "TopObIntLoopArea"},
      {"loop inverted, topology only", [](kro_fixtures::Cube& c) { c.loops[0]->Invert(); }, false,
       "TopObIntShellOrientation"},
      {"edge reversed in a loop", [](kro_fixtures::Cube& c) { c.edges[0]->SetSideOnFace(c.faces[0], -1); }, true,
       "TopObIntNotHeadToTail"},
      {"face missing", [](kro_fixtures::Cube& c) { c.volume->RemoveBoundingCell(c.faces[5]); }, true,
       "TopObIntOpenShell"},
      {"face twice", [](kro_fixtures::Cube& c) { c.volume->AddBoundingCell(c.faces[5], -1, c.shell); }, true,
       "TopObIntOpenShell"},
      {"vertex missing", [](kro_fixtures::Cube& c) { c.edges[3]->RemoveBoundingCell(c.vertices[0]); }, true,
       "TopObIntEdgeVertices"},
      {"cavity first", [](kro_fixtures::Cube& c) { c.shell->SetLocation(-1); }, true, "TopObIntShellLocation"},
  };
  for (const Case& k : cases) {
    kro_fixtures::Cube c = kro_fixtures::BuildCube(factory, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0),
                                                    KROMathPoint(0, 1, 0), KROMathPoint(0, 0, 1), false);
    // Proves the box sound before the damage, so that the key found afterwards comes from breakIt
    // alone.
    ASSERT_EQ(CheckerKey(c.body), "") << k.name;
    k.breakIt(c);
    EXPECT_EQ(CheckerKey(c.body, k.geometric), k.key) << k.name;
    // Check raises the internal error with the same key and a message.
    bool raised = false;
    // Check takes no flag to leave out geometry, so the topology-only row is skipped: its inverted
    // loop would raise TopObIntLoopArea, as in the row before it.
    if (k.geometric) {
      KRO_TRY { c.body->Check(); }
      KRO_CATCH(KROTopObIntError, e) {
        raised = true;
        EXPECT_STREQ(e->GetMsgId(), k.key) << k.name;
        EXPECT_STREQ(e->GetCatalogName(), "BrepKernel") << k.name;
        // A second run on the unchanged body must answer the number that the error carries.
        KROBodyChecker again(c.body);
        EXPECT_EQ(e->GetNumber(), again.Run()) << k.name;
        EXPECT_STRNE(e->GetNLSParameter(1), "") << k.name;
      }
      KRO_ENDTRY
      EXPECT_TRUE(raised) << k.name;
    }
  }
}

TEST_F(BrepCubeTest, CheckerMessageNamesTheDefectiveCell) {
  kro_fixtures::Cube c = kro_fixtures::BuildCube(factory, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0),
                                                  KROMathPoint(0, 1, 0), KROMathPoint(0, 0, 1), false);
  c.volume->RemoveBoundingCell(c.faces[1]);
  c.volume->AddBoundingCell(c.faces[1], 1, c.shell);
  KROBodyChecker checker(c.body);
  EXPECT_EQ(checker.Run(), 9);
  // The first edge of the flipped face met in the shell's order.
  KROGeometry* faulty = checker.GetFaultyObject();
  // Stops here on null, as the lines below dereference the object.
  ASSERT_NE(faulty, nullptr);
  EXPECT_NE(std::string(checker.GetMessage()).find("edge " + std::to_string(faulty->GetPersistentTag())),
            std::string::npos)
      << checker.GetMessage();
  // Domains count from 1. The cast down to a cell relies on the faulty object being an edge, as
  // the message is expected to say.
  EXPECT_TRUE(c.faces[1]->GetDomain(1)->Owns(static_cast<KROCell*>(faulty)));
}

}  // namespace
