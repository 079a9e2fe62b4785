// Sewing loose faces into shells.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "KROHybridFixtures.h"
#include "KROPrimitiveFixtures.h"
#include "KROHybAssembly.h"
#include "KROHybErrors.h"
#include "KROPLXJournalList.h"
#include "KROTopCheckJournal.h"
#include "KROTopOpInError.h"
#include "KROLoop.h"
#include "KROPLXDebug.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROSmartBodyDuplicator.h"
#include "KROTopBodyTools.h"
#include "KROShell.h"
#include "KROSoftwareConfiguration.h"
#include "KROSurLimits.h"
#include "KROWire.h"

using namespace hyb_test;
using namespace kro_fixtures;

namespace {

struct Sewn {
  std::unique_ptr<KROHybOperator> op;
  KROBody* result = nullptr;
};

Sewn SewList(KROGeoFactory* f, KROListPtrKROBody& bodies, KROPLXJournalList* journal) {
  Sewn s;
  s.op.reset(CreateHybSkinAssembly(f, &bodies, journal));
  s.op->Run();
  s.result = s.op->GetResult();
  return s;
}

int FacesBoundedTwice(KROBody* body) {
  KROListPtrKROCell edges;
  body->GetAllCells(edges, 1);
  int n = 0;
  for (int i = 1; i <= edges.Size(); ++i) n += edges[i]->GetNbBoundedCells(body) == 2 ? 1 : 0;
  return n;
}

}  // namespace

// The six faces of a box sewn: one closed shell when the top face is off by
// less than the tolerance, two shells when it is off by much more.
struct BoxCase {
  double lift;  // in tolerances
  int shells;
};

class BoxSewing : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoxSewing, ShellsEdgesAndVertices) {
  FactoryScope f;
  const double tol = f.Get()->GetResolution(0);
  std::vector<KROBody*> inputs = BoxFaceBodies(f, GetParam().lift * tol);
  KROListPtrKROBody bodies;
  for (KROBody* b : inputs) bodies.Append(b);
  KROPLXJournalList journal;
  Sewn s = SewList(f, bodies, &journal);
  ASSERT_NE(s.result, nullptr);
  ASSERT_EQ(s.result->GetNbDomains(), GetParam().shells);
  ExpectValid(s.result);
  if (GetParam().shells == 1) {
    EXPECT_EQ(s.result->GetDomain(1)->GetNbCellUses(), 6);
    EXPECT_EQ(CountCells(s.result, 1), 12);
    EXPECT_EQ(FacesBoundedTwice(s.result), 12);
    EXPECT_EQ(CountCells(s.result, 0), 8);
    EXPECT_TRUE(s.result->GetDomain(1)->IsClosed());
    // A closed shell has no boundary.
    try {
      std::unique_ptr<KROHybOperator> b(CreateHybBoundary(f, s.result, nullptr, nullptr, KROHybPropagateAll, 0, nullptr));
      ADD_FAILURE() << "a closed shell has a boundary";
    } catch (KROErrorThrow& t) {
      EXPECT_STREQ(t.Get()->GetMsgId(), "TopOpInBoundaryClosedBody");
    }
  } else {
    // The five faces sewn together; their free border is the rim of the
    // open box, one wire of length 2 (10 + 20).
    KRODomain* five = s.result->GetDomain(1)->GetNbCellUses() == 5 ? s.result->GetDomain(1) : s.result->GetDomain(2);
    ASSERT_EQ(five->GetNbCellUses(), 5);
    std::unique_ptr<KROHybOperator> b(CreateHybBoundary(f, s.result, five, nullptr, KROHybPropagateAll, 0, nullptr));
    KROBody* border = b->GetResult();
    ASSERT_NE(border, nullptr);
    ASSERT_EQ(border->GetNbDomains(), 1);
    EXPECT_EQ(border->GetDomain(1)->GetNbCellUses(), 4);
    EXPECT_NEAR(DomainLength(border->GetDomain(1)), 60.0, 10 * tol);
    EXPECT_TRUE(border->GetDomain(1)->IsClosed());
  }
  // The journal names every result face and vertex from the inputs and
  // passes the checker.
  KROTopCheckJournal checker(&journal, s.result);
  for (KROBody* b : inputs) checker.AddInputBody(b, 1);
  EXPECT_NO_THROW(checker.Check());
  KROListPtrKROCell faces;
  s.result->GetAllCells(faces, 2);
  for (int i = 1; i <= faces.Size(); ++i) {
    KROListPtrKROGeometry firsts = journal.FindFirsts(faces[i]);
    ASSERT_EQ(firsts.Size(), 1);
    bool fromInput = false;
    for (KROBody* b : inputs) fromInput = fromInput || b->HoldsCell(static_cast<KROCell*>(firsts[1]));
    EXPECT_TRUE(fromInput);
  }
}

INSTANTIATE_TEST_SUITE_P(Lifts, BoxSewing,
                         ::testing::Values(BoxCase{0.0, 1}, BoxCase{0.5, 1}, BoxCase{20.0, 2}));

// The docked form on an array of faces sews the same box; the input faces
// and bodies are left as they were.
TEST(SkinAssembly, DockedFormOnFaceArray) {
  FactoryScope f;
  std::vector<KROBody*> inputs = BoxFaceBodies(f);
  std::vector<KROFace*> faces;
  for (KROBody* b : inputs) {
    KROListPtrKROCell c;
    b->GetAllCells(c, 2);
    faces.push_back(static_cast<KROFace*>(c[1]));
  }
  std::unique_ptr<KROHybOperator> op(CreateHybSkinAssembly(f, faces.data(), 6, 0, nullptr));
  KROBody* result = op->GetResult();
  ASSERT_NE(result, nullptr);
  ASSERT_EQ(result->GetNbDomains(), 1);
  EXPECT_EQ(FacesBoundedTwice(result), 12);
  for (KROBody* b : inputs) {
    EXPECT_EQ(CountCells(b, 1), 4);
    EXPECT_EQ(CountCells(b, 0), 4);
  }
}

// Bad input: the creation functions refuse it before anything is made.
TEST(SkinAssembly, BadInput) {
  FactoryScope f;
  KROFace* none[1] = {nullptr};
  KROListPtrKROFace empty;
  const int objects = f.Get()->GetNbObjects();
  auto key = KeyOf;
  EXPECT_EQ(key([&] { delete CreateHybSkinAssembly(nullptr, none, 1, 0, nullptr); }), "UnexpectedGeometry");
  EXPECT_EQ(key([&] { delete CreateHybSkinAssembly(f, static_cast<KROFace**>(nullptr), 1, 0, nullptr); }),
            "UnexpectedGeometry");
  EXPECT_EQ(key([&] { delete CreateHybSkinAssembly(f, none, 0, 0, nullptr); }), "UnexpectedGeometry");
  EXPECT_EQ(key([&] { delete CreateHybSkinAssembly(f, empty, 0, nullptr); }), "UnexpectedGeometry");
  EXPECT_EQ(key([&] { delete CreateHybSkinAssembly(f, static_cast<KROBody*>(nullptr), 0, nullptr); }),
            "UnexpectedGeometry");
  // A body without shells gives no face: "UnexpectedOperatorInput", and the
  // operator and its bodies are gone.
  KROBody* bare = f.Get()->CreateBody();
  const int withBare = f.Get()->GetNbObjects();
  EXPECT_EQ(key([&] { delete CreateHybSkinAssembly(f, bare, 0, nullptr); }), "UnexpectedOperatorInput");
  EXPECT_EQ(f.Get()->GetNbObjects(), withBare);
  EXPECT_GT(withBare, objects);
  // The list form raises at Run.
  KROListPtrKROBody list;
  std::unique_ptr<KROHybOperator> op(CreateHybSkinAssembly(f, &list, nullptr));
  EXPECT_EQ(key([&] { op->Run(); }), "UnexpectedOperatorInput");
}

// Unfit faces and tolerances are refused before anything is made.
TEST(SkinAssembly, UnfitFacesAndTolerance) {
  FactoryScope f;
  std::vector<KROBody*> inputs = BoxFaceBodies(f);
  KROBody* loopless = f.Get()->CreateBody();
  KROShell* shell = loopless->CreateShell(3);
  KROFace* bare = loopless->CreateFace();
  bare->SetSurface(f.Get()->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1)), 1);
  shell->AddCell(bare, 1);
  loopless->AddDomain(shell);
  KROListPtrKROBody bodies;
  for (KROBody* b : inputs) bodies.Append(b);
  bodies.Append(loopless);
  const int objects = f.Get()->GetNbObjects();
  std::unique_ptr<KROHybOperator> op(CreateHybSkinAssembly(f, &bodies, nullptr));
  EXPECT_EQ(KeyOf([&] { op->Run(); }), "UnexpectedOperatorInput");
  op.reset();
  EXPECT_EQ(f.Get()->GetNbObjects(), objects);
  KROFace* faces[1] = {bare};
  EXPECT_EQ(KeyOf([&] { delete CreateHybSkinAssembly(f, faces, 1, 0, nullptr); }), "UnexpectedOperatorInput");
  EXPECT_EQ(f.Get()->GetNbObjects(), objects);
  // A tolerance that is not positive.
  bodies.RemoveValue(loopless);
  std::unique_ptr<KROHybOperator> zero(CreateHybSkinAssembly(f, &bodies, nullptr));
  zero->SetTolerance(0.0);
  EXPECT_EQ(KeyOf([&] { zero->Run(); }), "UnexpectedOperatorInput");
  std::unique_ptr<KROHybOperator> wires(CreateHybWireAssembly(f, &bodies, nullptr));
  wires->SetTolerance(-1.0);
  EXPECT_EQ(KeyOf([&] { wires->Run(); }), "UnexpectedOperatorInput");
}

// The newer orientation behaviour is recorded as the level applied.
TEST(SkinAssembly, LevelOfOrientationBehaviour) {
  FactoryScope f;
  std::vector<KROBody*> inputs = BoxFaceBodies(f);
  KROListPtrKROBody bodies;
  for (KROBody* b : inputs) bodies.Append(b);
  std::unique_ptr<KROHybOperator> op(CreateHybSkinAssembly(f, &bodies, nullptr));
  EXPECT_EQ(op->GetLevel(), -1);
  op->Run();
  EXPECT_EQ(op->GetLevel(), 1);
  // The reference face keeps the orientation it had in its input shell.
  KROBody* result = op->GetResult();
  int16_t o = 0;
  result->GetDomain(1)->GetCell(1, &o);
  EXPECT_EQ(o, 1);
}

// Lone faces made from bounded surfaces, sewn where their borders meet.
TEST(SkinAssembly, FillShellFromSurfaces) {
  FactoryScope f;
  KROPlane* xz = f.Get()->CreatePlane(KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0), KROMathPoint(0, 0, 1));
  KROPlane* yz = f.Get()->CreatePlane(KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 1), KROMathPoint(0, 1, 0));
  KROPlane* far = f.Get()->CreatePlane(KROMathPoint(5, 5, 5), KROMathPoint(6, 5, 5), KROMathPoint(5, 6, 5));
  for (KROPlane* p : {xz, yz, far}) p->SetLimits(KROSurLimits(KROSurParam(0, 0), KROSurParam(1, 1)));
  KROSurface* surfaces[3] = {xz, yz, far};
  std::unique_ptr<KROHybOperator> op(CreateHybFillShell(f, surfaces, 3, 0, nullptr));
  KROBody* result = op->GetResult();
  ASSERT_NE(result, nullptr);
  ASSERT_EQ(result->GetNbDomains(), 2);
  EXPECT_EQ(result->GetDomain(1)->GetNbCellUses(), 2);
  EXPECT_EQ(result->GetDomain(2)->GetNbCellUses(), 1);
  EXPECT_EQ(FacesBoundedTwice(result), 1);
}

// A border split differently on two sides: the long edge of one face is
// cut where the two faces along it meet, and each piece is sewn.
TEST(SkinAssembly, BorderSplitDifferently) {
  FactoryScope f;
  using P = KROMathPoint;
  std::vector<KROBody*> inputs = {
      PlanarPolygonBody(f, {P(0, 0, 0), P(20, 0, 0), P(20, 10, 0), P(0, 10, 0)}),
      PlanarPolygonBody(f, {P(10, 0, 0), P(0, 0, 0), P(0, 0, -5), P(10, 0, -5)}),
      PlanarPolygonBody(f, {P(20, 0, 0), P(10, 0, 0), P(10, 0, -5), P(20, 0, -5)})};
  KROListPtrKROBody bodies;
  for (KROBody* b : inputs) bodies.Append(b);
  KROPLXJournalList journal;
  Sewn s = SewList(f, bodies, &journal);
  ASSERT_NE(s.result, nullptr);
  ASSERT_EQ(s.result->GetNbDomains(), 1);
  EXPECT_EQ(s.result->GetDomain(1)->GetNbCellUses(), 3);
  EXPECT_EQ(FacesBoundedTwice(s.result), 3);
  EXPECT_EQ(CountCells(s.result, 1), 10);
  EXPECT_EQ(CountCells(s.result, 0), 8);
  ExpectValid(s.result);
  KROTopCheckJournal checker(&journal, s.result);
  for (KROBody* b : inputs) checker.AddInputBody(b, 1);
  EXPECT_NO_THROW(checker.Check());
}

// The faces of a solid, each copied into a body of its own with its own
// edges and vertices, sewn back into one closed shell like the solid's.
void ExpectSewnBack(KROGeoFactory* f, const char* name, KROBody* solid) {
  KROListPtrKROCell faces;
  solid->GetAllCells(faces, 2);
  KROListPtrKROBody bodies;
  for (int i = 1; i <= faces.Size(); ++i) {
    KROListPtrKROCell one;
    one.Append(faces[i]);
    KROBody* alone = KROTopBodyTools::BuildBody(f, one);
    KROSmartBodyDuplicator copy(alone, nullptr);
    copy.SetFullDuplication(1);
    copy.Run();
    bodies.Append(copy.GetResult());
  }
  Sewn s = SewList(f, bodies, nullptr);
  ASSERT_NE(s.result, nullptr) << name;
  EXPECT_EQ(s.result->GetNbDomains(), 1) << name;
  EXPECT_EQ(CountCells(s.result, 2), faces.Size()) << name;
  EXPECT_EQ(CountCells(s.result, 1), CountCells(solid, 1)) << name;
  EXPECT_EQ(CountCells(s.result, 0), CountCells(solid, 0)) << name;
  EXPECT_TRUE(s.result->GetDomain(1)->IsClosed()) << name;
  ExpectValid(s.result);
}

// Curved faces with a seam, and slanted planar faces.
TEST(SkinAssembly, FacesOfPrimitivesSewnBack) {
  FactoryScope f;
  ExpectSewnBack(f, "cylinder", MakeCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 5), 2.0));
  ExpectSewnBack(f, "pyramid",
                 MakePyramid(f, KROMathPoint(0, 0, 0), KROMathPoint(4, 0, 0), KROMathPoint(0, 4, 0), KROMathPoint(1, 1, 5)));
}

// Faces with poles and doubly periodic faces: their edge curves hold pcurves
// whose comparison the curve confusion does not decide yet.
TEST(SkinAssembly, DISABLED_FacesOfSphereAndTorusSewnBack) {
  FactoryScope f;
  ExpectSewnBack(f, "sphere", MakeSphere(f, KROMathPoint(1, 2, 3), 4.0));
  ExpectSewnBack(f, "torus", MakeTorus(f, KROMathPoint(0, 0, 0), 6.0, 1.5));
}

// With the platform's journal checking on, every hand-over verifies the
// journal against the inputs.
TEST(SkinAssembly, JournalCheckedAtHandOver) {
  FactoryScope f;
  const int saved = KROTopCheckJournal::CheckOn;
  KROTopCheckJournal::CheckOn = 1;
  std::vector<KROBody*> inputs = BoxFaceBodies(f, 0.5 * f.Get()->GetResolution(0));
  KROListPtrKROBody bodies;
  for (KROBody* b : inputs) bodies.Append(b);
  KROPLXJournalList journal;
  std::unique_ptr<KROHybOperator> list(CreateHybSkinAssembly(f, &bodies, &journal));
  list->Run();
  EXPECT_NE(list->GetResult(), nullptr);
  // One body holding the six shells, assembled by the docked form.
  KROBody* all = f.Get()->CreateBody();
  for (KROBody* b : inputs) all->AddDomain(b->GetDomain(1));
  KROPLXJournalList docked;
  std::unique_ptr<KROHybOperator> one;
  EXPECT_EQ(KeyOf([&] { one.reset(CreateHybSkinAssembly(f, all, 0, &docked)); }), "");
  ASSERT_NE(one, nullptr);
  EXPECT_NE(one->GetResult(), nullptr);
  KROTopCheckJournal::CheckOn = saved;
}

// A sliver (a face bounded by two coinciding edges) is dropped and reported
// deleted with its edges; a face given twice is taken once.
TEST(SkinAssembly, SliversDroppedAndRepeatsTakenOnce) {
  FactoryScope f;
  std::vector<KROBody*> inputs = BoxFaceBodies(f);
  // The sliver: the segment from (0,0,0) to (10,0,0) there and back.
  KROPlane* plane = f.Get()->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  KROBody* sliver = f.Get()->CreateBody();
  KROShell* shell = sliver->CreateShell(3);
  KROFace* face = sliver->CreateFace();
  face->SetSurface(plane, 1);
  KROLoop* loop = sliver->CreateLoop(1);
  face->AddDomain(loop);
  KROSurParam a, b;
  plane->GetParamOfPoint(KROMathPoint(0, 0, 0), a);
  plane->GetParamOfPoint(KROMathPoint(10, 0, 0), b);
  KROPLine* there = f.Get()->CreatePLine(a, b, plane);
  KROPLine* back = f.Get()->CreatePLine(b, a, plane);
  KROVertex *v0 = nullptr, *v1 = nullptr;
  KROEdge* e1 = hyb_test::PCurveEdge(f, sliver, there, v0, v1);
  KROEdge* e2 = hyb_test::PCurveEdge(f, sliver, back, v1, v0);
  face->AddBoundingCell(e1, 1, loop, there);
  face->AddBoundingCell(e2, 1, loop, back);
  loop->Done();
  shell->AddCell(face, 1);
  sliver->AddDomain(shell);
  KROListPtrKROBody bodies;
  for (KROBody* in : inputs) bodies.Append(in);
  bodies.Append(inputs[0]);  // given twice
  bodies.Append(sliver);
  KROPLXJournalList journal;
  Sewn s = SewList(f, bodies, &journal);
  ASSERT_NE(s.result, nullptr);
  ASSERT_EQ(s.result->GetNbDomains(), 1);
  EXPECT_EQ(s.result->GetDomain(1)->GetNbCellUses(), 6);
  EXPECT_EQ(journal.FindLasts(face).Size(), 0);  // deleted
  KROTopCheckJournal checker(&journal, s.result);
  for (KROBody* in : inputs) checker.AddInputBody(in, 1);
  checker.AddInputBody(sliver, 1);
  EXPECT_NO_THROW(checker.Check());
}

namespace {

struct Hook : KROCX_NPLXDebugEntry {
  void Run(KROBaseUnknown* object, KROBaseUnknown*, const char*, int) override {
    ++calls;
    domains = static_cast<KROBody*>(object)->GetNbDomains();
  }
  int calls = 0;
  int domains = 0;
};

}  // namespace

// A registered replay hook is handed the inputs: the body of the one-body
// forms, a body holding every domain of the list forms' bodies.
TEST(SkinAssembly, ReplayHook) {
  FactoryScope f;
  Hook hook;
  KROCX_NPLX::SetDebug("CreateHybSkinAssembly", &hook);
  std::vector<KROBody*> inputs = BoxFaceBodies(f);
  KROListPtrKROBody bodies;
  for (KROBody* b : inputs) bodies.Append(b);
  std::unique_ptr<KROHybOperator> list(CreateHybSkinAssembly(f, &bodies, nullptr));
  EXPECT_EQ(hook.calls, 1);
  EXPECT_EQ(hook.domains, 6);
  std::unique_ptr<KROHybOperator> one(CreateHybSkinAssembly(f, inputs[0], 1, nullptr));
  EXPECT_EQ(hook.calls, 2);
  EXPECT_EQ(hook.domains, 1);
  KROCX_NPLX::SetDebug("CreateHybSkinAssembly", nullptr);
  // The body made for the hook is gone; the domains stay with their bodies.
  for (KROBody* b : inputs) {
    EXPECT_EQ(b->GetNbDomains(), 1);
    EXPECT_EQ(b->GetDomain(1)->GetNbBodies(), 1);
  }
}

// Two squares side by side whose faces' own normals are opposite (+z and
// -z): sewn into one consistent shell, they take opposite orientations.
// With the newer behaviour the reference face (the first input) keeps its
// input orientation, here -1; with the older one it is +1.
TEST(SkinAssembly, ReferenceFaceOrientationByLevel) {
  using P = KROMathPoint;
  for (int level : {1, 0}) {
    FactoryScope f;
    KROBody* first = PlanarPolygonBody(f, {P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0)});
    KROBody* second = PlanarPolygonBody(f, {P(1, 0, 0), P(1, 1, 0), P(2, 1, 0), P(2, 0, 0)});
    // The first face is held reversed by its own shell.
    KROBody* reversed = f.Get()->CreateBody();
    KROShell* shell = reversed->CreateShell(3);
    shell->AddCell(first->GetDomain(1)->GetCell(1), -1);
    reversed->AddDomain(shell);
    KROListPtrKROBody bodies;
    bodies.Append(reversed);
    bodies.Append(second);
    KROSoftwareConfiguration config;
    config.SetModificationLevel("AssembleShellOrientation", level);
    std::unique_ptr<KROHybOperator> op(CreateHybSkinAssembly(f, &bodies, nullptr));
    op->SetSoftwareConfiguration(&config);
    op->Run();
    EXPECT_EQ(op->GetLevel(), level);
    KROBody* result = op->GetResult();
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetNbDomains(), 1);
    KRODomain* sewn = result->GetDomain(1);
    ASSERT_EQ(sewn->GetNbCellUses(), 2);
    int16_t o1 = 0, o2 = 0;
    sewn->GetCell(1, &o1);
    sewn->GetCell(2, &o2);
    EXPECT_EQ(o1, level == 1 ? -1 : 1) << "level " << level;
    EXPECT_EQ(o1, -o2) << "level " << level;
    ExpectValid(result);
  }
}
