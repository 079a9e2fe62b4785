// Removal of bodies, domains and cells; freeze and completion.
#include "BrepFixture.h"

#include <functional>
#include <string>
#include <vector>

#include "KROBodyChecker.h"
#include "KROCubeFixture.h"
#include "KROKernelErrors.h"
#include "KROTopBodyTools.h"
#include "KROWire.h"

namespace {

class BrepLifecycleTest : public BrepTest {
 protected:
  std::vector<int32_t> Tags() const {
    KROGeometryVector all;
    factory->GetObjects(all);
    std::vector<int32_t> tags;
    for (KROGeometry* g : all) tags.push_back(g->GetPersistentTag());
    return tags;
  }
};

TEST_F(BrepLifecycleTest, RemovingABodyRemovesWhatOnlyItHeld) {
  kro_fixtures::Cube c = kro_fixtures::BuildCube(factory, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0),
                                                  KROMathPoint(0, 1, 0), KROMathPoint(0, 0, 1), false);
  KROFace* orphan = c.body->CreateFace();  // made through the body, never used
  (void)orphan;
  const std::vector<int32_t> tags = Tags();
  ASSERT_GT(tags.size(), 50u);
  EXPECT_EQ(factory->Remove(c.body, 0), 1);
  // Topology and geometry alike: nothing is left, every tag answers none.
  EXPECT_EQ(factory->GetNbObjects(), 0);
  for (int32_t t : tags) EXPECT_EQ(factory->GetObjectByTag(t), nullptr) << t;
}

TEST_F(BrepLifecycleTest, CellsKeptByAReferenceSurviveAsTombstones) {
  kro_fixtures::Cube c = kro_fixtures::BuildCube(factory);
  KROFace* face = c.faces[0];
  KROEdge* edge = c.edges[0];
  face->AddRef();
  edge->AddRef();
  factory->Remove(c.body, 0);
  EXPECT_EQ(face->IsValid(), 0);
  EXPECT_EQ(factory->IsValidObject(face), 0);
  EXPECT_EQ(face->GetNbDomains(), 0);
  EXPECT_EQ(edge->IsValid(), 0);
  EXPECT_EQ(edge->GetNbBoundedCells(nullptr), 0);
  EXPECT_EQ(factory->GetNbObjects(), 0);
  // A removed cell is refused as an argument.
  KROBody* other = factory->CreateBody();
  EXPECT_EQ(InputErrorKey([&] { other->CreateLoop(1)->AddCell(edge, 1); }), "TopObInRemoved");
  face->Release();
  edge->Release();
}

TEST_F(BrepLifecycleTest, ADomainHeldByAnotherBodyStaysWithItsCells) {
  kro_fixtures::Cube c = kro_fixtures::BuildCube(factory);
  KROBody* other = factory->CreateBody();
  other->AddDomain(c.lump);
  EXPECT_EQ(c.lump->GetNbBodies(), 2);
  factory->Remove(c.body, 0);
  EXPECT_EQ(c.lump->IsValid(), 1);
  EXPECT_EQ(c.lump->GetNbBodies(), 1);
  EXPECT_EQ(c.lump->GetBody(1), other);
  for (KROFace* f : c.faces) EXPECT_EQ(f->IsValid(), 1);
  EXPECT_EQ(c.planes[0]->IsValid(), 1);
  EXPECT_NO_THROW(other->Check());
  factory->Remove(other, 1);
  EXPECT_EQ(factory->GetNbObjects(), 0);
}

// The body of a cell, read from the cell (through its shell, loop, edges):
// the oldest of the bodies that hold it, whatever the factory holds beside.
TEST_F(BrepLifecycleTest, TheFirstBodyHoldingACellIsTheOldestLiveOne) {
  KROBody* before = factory->CreateBody();  // older, holding nothing
  kro_fixtures::Cube c = kro_fixtures::BuildCube(factory);
  for (KROCell* cell : {static_cast<KROCell*>(c.volume), static_cast<KROCell*>(c.faces[3]),
                        static_cast<KROCell*>(c.edges[7]), static_cast<KROCell*>(c.vertices[5])})
    EXPECT_EQ(KROFirstBodyHoldingCell(cell), c.body);
  // A second holder: the older body answers, then the other once it goes.
  KROBody* other = factory->CreateBody();
  other->AddDomain(c.lump);
  before->AddDomain(c.lump);
  EXPECT_EQ(KROFirstBodyHoldingCell(c.edges[7]), before);
  factory->Remove(before, 0);
  EXPECT_EQ(KROFirstBodyHoldingCell(c.edges[7]), c.body);
  factory->Remove(c.body, 0);
  EXPECT_EQ(KROFirstBodyHoldingCell(c.vertices[5]), other);
  // A cell no body holds, and no cell.
  KROVertex* loose = other->CreateVertex();
  EXPECT_EQ(KROFirstBodyHoldingCell(loose), nullptr);
  EXPECT_EQ(KROFirstBodyHoldingCell(nullptr), nullptr);
}

TEST_F(BrepLifecycleTest, AFaceTakenOverByAnotherShellStays) {
  kro_fixtures::Cube c = kro_fixtures::BuildCube(factory);
  KROListPtrKROCell base;
  base.Append(c.faces[0]);
  KROBody* skin = KROTopBodyTools::BuildBody(factory, base);
  KROBody* taker = factory->CreateBody();
  KROVolume* volume = taker->CreateVolume();
  KROShell* shell = taker->CreateShell(1);
  volume->AddDomain(shell);
  volume->AddBoundingCell(c.faces[0], -1, shell);
  KRODomain* lump = taker->CreateLump();
  lump->AddCell(volume);
  taker->AddDomain(lump);
  factory->Remove(skin, 0);
  factory->Remove(c.body, 0);
  EXPECT_EQ(c.faces[0]->IsValid(), 1);
  EXPECT_EQ(c.loops[0]->IsValid(), 1);
  for (int e : {0, 1, 2, 3}) EXPECT_EQ(c.edges[e]->IsValid(), 1);
  KROListPtrKROCell cells;
  taker->GetAllCells(cells);
  EXPECT_EQ(cells.Size(), 1 + 1 + 4 + 4);  // volume, face, edges, vertices
  EXPECT_EQ(c.edges[0]->GetNbBoundedCells(taker), 1);
}

TEST_F(BrepLifecycleTest, ModeOneKeepsWhatIsStillUsed) {
  kro_fixtures::Cube c = kro_fixtures::BuildCube(factory, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0),
                                                  KROMathPoint(0, 1, 0), KROMathPoint(0, 0, 1), false);
  EXPECT_EQ(factory->Remove(c.edges[0], 1), 0);   // bounds two faces
  EXPECT_EQ(factory->Remove(c.curves[0], 1), 0);  // held by a live edge
  EXPECT_EQ(factory->Remove(c.faces[0], 1), 0);   // bounds the volume
  EXPECT_EQ(c.curves[0]->IsValid(), 1);
  // Mode 0 takes the edge out of both loops; its vertices stay with the
  // other edges.
  EXPECT_EQ(factory->Remove(c.edges[0], 0), 1);
  EXPECT_EQ(c.loops[0]->GetNbCellUses(), 3);
  EXPECT_EQ(c.loops[1]->GetNbCellUses(), 3);
  EXPECT_EQ(c.vertices[0]->IsValid(), 1);
  EXPECT_EQ(c.vertices[0]->GetNbBoundedCells(c.body), 2);
  // Removing a loop empties its face.
  factory->Remove(c.loops[2], 0);
  EXPECT_EQ(c.faces[2]->GetNbDomains(), 0);
}

TEST_F(BrepLifecycleTest, GeometryOfALiveEdgeSurvivesTheRemovalOfTheOtherBody) {
  kro_fixtures::Cube c = kro_fixtures::BuildCube(factory);
  // An edge of another body on the cube's first edge curve.
  KROBody* other = factory->CreateBody();
  KROEdge* live = other->CreateEdge();
  live->SetCurve(c.curves[0], 1);
  KROEdgeCurve* kept = c.curves[0];
  KROPlane* far = c.planes[5];  // under no pcurve of that edge curve
  far->AddRef();                 // an outside reference: the removed plane stays readable
  factory->Remove(c.body, 1);
  // The edge curve, its pcurves and the planes under them stay.
  EXPECT_EQ(kept->IsValid(), 1);
  for (int i = 1; i <= 2; ++i) EXPECT_EQ(kept->GetCurve(i)->IsValid(), 1);
  EXPECT_EQ(c.planes[0]->IsValid(), 1);
  EXPECT_EQ(c.planes[1]->IsValid(), 1);
  EXPECT_LT(kept->EvalPoint(kept->GetStartParam()).DistanceTo(c.corners[1]), 1e-12);
  // What nothing else used is gone; the other plane answers invalid through
  // its tombstone, and the factory no longer lists it.
  EXPECT_EQ(far->IsValid(), 0);
  EXPECT_EQ(factory->IsValidObject(far), 0);
  EXPECT_EQ(factory->GetObjectByTag(far->GetPersistentTag()), nullptr);
  far->Release();
  // Once the live edge goes, its geometry goes with it.
  kept->AddRef();
  factory->Remove(other, 0);
  EXPECT_EQ(kept->IsValid(), 0);
  EXPECT_EQ(factory->GetNbObjects(), 0);
  kept->Release();
}

TEST_F(BrepLifecycleTest, AFrozenBodyRefusesChangesButNotMarks) {
  kro_fixtures::Cube c = kro_fixtures::BuildCube(factory);  // completed and frozen
  ASSERT_EQ(c.body->GetFreezeMode(), KROBodyFreezeOn);
  KROBody* free = factory->CreateBody();
  KROLoop* freeLoop = free->CreateLoop(1);
  KROShell* freeShell = free->CreateShell(3);
  const std::vector<std::pair<const char*, std::function<void()>>> refused = {
      {"create a face", [&] { c.body->CreateFace(); }},
      {"create a domain", [&] { c.body->CreateDomain(2, 3, 3); }},
      {"add a domain", [&] { c.body->AddDomain(freeShell); }},
      {"remove a domain", [&] { c.body->RemoveDomain(c.lump); }},
      {"change a surface", [&] { c.faces[0]->SetSurface(c.planes[1], 1); }},
      {"bound a face", [&] { c.faces[0]->AddBoundingCell(c.edges[5], 1, c.loops[0]); }},
      {"unbound a face", [&] { c.faces[0]->RemoveBoundingCell(c.edges[0]); }},
      {"add to a loop", [&] { c.loops[0]->AddCell(c.edges[5], 1); }},
      {"invert a loop", [&] { c.loops[0]->Invert(); }},
      {"remove from the shell", [&] { c.shell->RemoveCell(c.faces[0]); }},
      {"pcurve on a face", [&] { c.edges[0]->SetGeometryOnFace(c.faces[0], 1, nullptr); }},
      {"flip a side", [&] { c.edges[0]->SetSideOnFace(c.faces[0], -1); }},
      {"rebind a loop", [&] { c.faces[0]->AddDomain(freeLoop); }},
      {"remove a face from the factory", [&] { factory->Remove(c.faces[0], 0); }},
      {"remove a loop from the factory", [&] { factory->Remove(c.loops[0], 0); }},
  };
  const int before = factory->GetNbObjects();
  for (const auto& r : refused) EXPECT_EQ(InputErrorKey(r.second), "TopObInFrozen") << r.first;
  EXPECT_EQ(factory->GetNbObjects(), before);
  EXPECT_EQ(c.loops[0]->GetNbCellUses(), 4);
  EXPECT_EQ(c.faces[0]->IsValid(), 1);
  EXPECT_EQ(c.faces[0]->GetNbDomains(), 1);
  EXPECT_EQ(c.faces[0]->IsModifiable(), 0);
  EXPECT_EQ(c.loops[0]->IsModifiable(), 0);
  EXPECT_EQ(c.body->IsCompleted(), 1);
  EXPECT_EQ(c.edges[0]->IsCompleted(), 1);
  // Marks and attributes remain allowed, and other bodies may use the cells.
  c.faces[0]->Touch(c.body);
  EXPECT_EQ(c.faces[0]->IsTouched(c.body), 1);
  EXPECT_EQ(c.faces[0]->IsTouched(free), 0);
  c.faces[0]->ClearTouch(nullptr);
  EXPECT_EQ(c.faces[0]->IsTouched(), 0);
  c.faces[0]->PutAttribute(KROGiveUniqueAttributeKey(), int32_t(5));
  KROShell* skin = free->CreateShell(3);
  skin->AddCell(c.faces[0], 1);
  free->AddDomain(skin);
  EXPECT_EQ(free->HoldsCell(c.edges[0]), 1);
  // Unfrozen, it is editable again.
  c.body->Freeze(KROBodyFreezeOff);
  EXPECT_EQ(c.faces[0]->IsModifiable(), 1);
  EXPECT_NO_THROW(c.loops[0]->Invert());
}

// Whether a frozen body holds a cell follows every change of the relations
// between it and the bodies: freezing and thawing either of two bodies
// sharing cells, a cell joining and leaving a frozen body's shell, a loop
// leaving and rejoining its face, a body removed while frozen.
TEST_F(BrepLifecycleTest, TheFrozenCheckFollowsTheRelationsAsTheyChange) {
  kro_fixtures::Cube c = kro_fixtures::BuildCube(factory);  // completed and frozen
  c.body->Freeze(KROBodyFreezeOff);
  KROBody* other = factory->CreateBody();
  KROShell* skin = other->CreateShell(3);
  skin->AddCell(c.faces[0], 1);
  other->AddDomain(skin);
  // A second face of the other body, bounded by an edge of the cube.
  KROFace* face = other->CreateFace();
  KROLoop* loop = other->CreateLoop(1);
  face->AddDomain(loop);
  face->AddBoundingCell(c.edges[5], 1, loop);
  skin->AddCell(face, 1);
  auto frozen = [](KROCell* cell) { return cell->IsModifiable() == 0; };
  auto refusal = [](KROCell* cell) { return InputErrorKey([&] { cell->SetGeometryOrientation(1); }); };
  struct Step {
    const char* what;
    std::function<void()> change;
    bool cubeFace0, cubeFace1, sharedEdge, face;
  };
  const std::vector<Step> steps = {
      {"nothing frozen", [] {}, false, false, false, false},
      {"the other body frozen", [&] { other->Freeze(KROBodyFreezeOn); }, true, false, true, true},
      {"the cube frozen too", [&] { c.body->Freeze(KROBodyFreezeOn); }, true, true, true, true},
      {"the other body thawed", [&] { other->Freeze(KROBodyFreezeOff); }, true, true, true, false},
      {"the cube thawed", [&] { c.body->Freeze(KROBodyFreezeOff); }, false, false, false, false},
      {"the cube's face out of the skin, the other body frozen",
       [&] {
         skin->RemoveCell(c.faces[0]);
         other->Freeze(KROBodyFreezeOn);
       },
       false, false, true, true},
      {"the loop out of its face",
       [&] {
         other->Freeze(KROBodyFreezeOff);
         face->RemoveDomain(loop);
         other->Freeze(KROBodyFreezeOn);
       },
       false, false, false, true},
      {"the loop back, the cube's face back",
       [&] {
         other->Freeze(KROBodyFreezeOff);
         face->AddDomain(loop);
         skin->AddCell(c.faces[0], 1);
         other->Freeze(KROBodyFreezeOn);
       },
       true, false, true, true},
      {"the other body removed while frozen", [&] { factory->Remove(other, 0); }, false, false, false, false},
  };
  for (const Step& s : steps) {
    s.change();
    EXPECT_EQ(frozen(c.faces[0]), s.cubeFace0) << s.what;
    EXPECT_EQ(frozen(c.faces[1]), s.cubeFace1) << s.what;
    EXPECT_EQ(frozen(c.edges[5]), s.sharedEdge) << s.what;
    EXPECT_EQ(c.loops[0]->IsModifiable() == 0, s.cubeFace0) << s.what;
    if (face->IsValid()) EXPECT_EQ(frozen(face), s.face) << s.what;
    EXPECT_EQ(refusal(c.edges[5]), s.sharedEdge ? "TopObInFrozen" : "") << s.what;
  }
}

TEST_F(BrepLifecycleTest, CompletionClosesLoopsAndChecksThem) {
  KROBody* body = factory->CreateBody();
  KROFace* face = body->CreateFace();
  KROLoop* loop = body->CreateLoop(1);
  face->AddDomain(loop);
  KROVertex* v[3];
  for (KROVertex*& x : v) x = body->CreateVertex();
  KROEdge* e[3];
  for (int i = 0; i < 3; ++i) {
    e[i] = body->CreateEdge();
    e[i]->AddBoundingCell(v[i], 1);
    e[i]->AddBoundingCell(v[(i + 1) % 3], -1);
    face->AddBoundingCell(e[i], 1, loop);
  }
  KROShell* skin = body->CreateShell(3);
  skin->AddCell(face);
  body->AddDomain(skin);
  EXPECT_EQ(loop->IsDone(), 0);
  EXPECT_EQ(loop->IsClosed(), 1);
  body->Completed(0, "Triangle");
  EXPECT_EQ(loop->IsDone(), 1);
  EXPECT_EQ(body->GetFreezeMode(), KROBodyFreezeOff);
  EXPECT_STREQ(body->GetName(), "Triangle");
  // A loop that is not head to tail cannot be closed.
  e[1]->SetSideOnFace(face, -1);
  EXPECT_EQ(loop->IsClosed(), 0);
  EXPECT_EQ(InputErrorKey([&] { loop->Done(); }), "TopObInNotHeadToTail");
  EXPECT_EQ(InputErrorKey([&] { body->Completed(1, "Triangle"); }), "TopObInNotHeadToTail");
}

// The loops a completion closes are taken in the order of their faces'
// tags, however the body's domains lead to them: of two faces whose loops
// are not head to tail, the refusal names the edges of the older face, and
// the younger face's loop is left open. Once both are mended, every edge is
// completed.
TEST_F(BrepLifecycleTest, CompletionClosesLoopsInTheOrderOfTheirFaces) {
  KROBody* body = factory->CreateBody();
  struct Triangle {
    KROFace* face;
    KROLoop* loop;
    KROEdge* e[3];
  };
  auto triangle = [&] {
    Triangle t{};
    t.face = body->CreateFace();
    t.loop = body->CreateLoop(1);
    t.face->AddDomain(t.loop);
    KROVertex* v[3];
    for (KROVertex*& x : v) x = body->CreateVertex();
    for (int i = 0; i < 3; ++i) {
      t.e[i] = body->CreateEdge();
      t.e[i]->AddBoundingCell(v[i], 1);
      t.e[i]->AddBoundingCell(v[(i + 1) % 3], -1);
      // The second edge runs backwards: its start is not the first's end.
      t.face->AddBoundingCell(t.e[i], i == 1 ? -1 : 1, t.loop);
    }
    return t;
  };
  const Triangle older = triangle(), younger = triangle();
  ASSERT_LT(older.face->GetPersistentTag(), younger.face->GetPersistentTag());
  // The younger face first in the skin: a walk of the body meets it first.
  KROShell* skin = body->CreateShell(3);
  skin->AddCell(younger.face);
  skin->AddCell(older.face);
  body->AddDomain(skin);
  std::string key, text;
  KRO_TRY { body->Completed(0, "Two triangles"); }
  KRO_CATCH(KROTopObInError, e) {
    key = e->GetMsgId();
    text = e->GetMessageText();
  }
  KRO_ENDTRY
  EXPECT_EQ(key, "TopObInNotHeadToTail");
  const std::string named = "edges " + std::to_string(older.e[0]->GetPersistentTag()) + " and " +
                            std::to_string(older.e[1]->GetPersistentTag()) + " do not share a vertex";
  EXPECT_NE(text.find(named), std::string::npos) << text;
  EXPECT_EQ(younger.loop->IsDone(), 0);
  EXPECT_EQ(body->IsCompleted(), 0);
  for (const Triangle* t : {&older, &younger}) {
    t->e[1]->SetSideOnFace(t->face, 1);
    ASSERT_EQ(t->loop->IsClosed(), 1);
  }
  body->Completed(0, "Two triangles");
  EXPECT_EQ(body->IsCompleted(), 1);
  for (const Triangle* t : {&older, &younger}) {
    EXPECT_EQ(t->loop->IsDone(), 1);
    for (KROEdge* e : t->e) EXPECT_EQ(e->IsCompleted(), 1) << e->GetPersistentTag();
  }
}

TEST_F(BrepLifecycleTest, BadArgumentsRaiseInputErrorsAndMakeNothing) {
  kro_fixtures::Cube c = kro_fixtures::BuildCube(factory, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0),
                                                  KROMathPoint(0, 1, 0), KROMathPoint(0, 0, 1), false);
  KROGeoFactory* foreign = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  KROBody* alien = foreign->CreateBody();
  KROEdge* alienEdge = alien->CreateEdge();
  const std::vector<std::pair<std::function<void()>, const char*>> cases = {
      {[&] { c.faces[0]->AddBoundingCell(nullptr, 1, c.loops[0]); }, "TopObInNull"},
      {[&] { c.faces[0]->AddBoundingCell(alienEdge, 1, c.loops[0]); }, "TopObInForeign"},
      {[&] { c.faces[0]->AddBoundingCell(c.edges[4], 0, c.loops[0]); }, "TopObInOrientation"},
      {[&] { c.faces[0]->AddBoundingCell(c.volume, 1); }, "TopObInDimension"},
      {[&] { c.faces[0]->AddBoundingCell(c.edges[4], 1, c.loops[1]); }, "TopObInDomainOwner"},
      {[&] { c.faces[0]->AddBoundingCell(c.edges[4], 1, c.loops[0], c.planes[0]); }, "TopObInGeometryKind"},
      {[&] { c.edges[0]->SetGeometry(c.planes[0]); }, "TopObInGeometryKind"},
      {[&] { c.volume->SetGeometry(c.planes[0]); }, "TopObInGeometryKind"},
      {[&] { c.loops[0]->AddCell(c.faces[1]); }, "TopObInDimension"},
      {[&] { c.loops[0]->InsertAt(7, c.edges[4]); }, "TopObInRank"},
      {[&] { c.loops[0]->GetCell(5); }, "TopObInRank"},
      {[&] { c.body->CreateDomain(2, 2, 3); }, "TopObInDomainKind"},
      {[&] { c.body->CreateDomain(1, 3, 0); }, "TopObInDomainKind"},
      {[&] { c.body->CreateLoop(3); }, "TopObInDomainKind"},
      {[&] { c.body->CreateCell(4); }, "TopObInDimension"},
      {[&] { c.body->AddDomain(c.loops[0]); }, "TopObInDomainOwner"},
      {[&] { c.body->RemoveDomain(c.shell); }, "TopObInNotInBody"},
      {[&] { c.faces[1]->AddDomain(c.loops[0]); }, "TopObInDomainOwner"},
      {[&] { c.faces[1]->AddDomain(c.lump); }, "TopObInDomainHeld"},
      {[&] { c.edges[0]->GetSideOnFace(c.faces[5]); }, "TopObInNotBounding"},
      {[&] { c.edges[0]->GetNextInLoop(2, c.faces[0], nullptr); }, "TopObInDirection"},
      {[&] { c.edges[0]->GetNextInLoop(1, c.faces[5], nullptr); }, "TopObInNotBounding"},
      {[&] { KROTopBodyTools::BuildBody(factory, KROListPtrKROCell(), nullptr, alien, KROBodyFreezeOff); },
       "TopObInForeign"},
  };
  const int before = factory->GetNbObjects();
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(InputErrorKey(cases[i].first), cases[i].second) << "case " << i;
  EXPECT_EQ(factory->GetNbObjects(), before);
  EXPECT_EQ(c.loops[0]->GetNbCellUses(), 4);
  EXPECT_EQ(InputErrorKey([&] { c.body->Check(); }), "");
  PLXCloseRootContainer(foreign);
}

}  // namespace
