// Closing open skins into solids, against closed forms: a box without its
// top (10 x 20 x 30: volume 6000, one new face), an open tube (radius 2,
// height 10: volume 40 pi, two new planar discs), a closed skin (no new
// face); a saddle-shaped opening is refused and leaves nothing behind.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROCloseOperator.h"
#include "KROCylinder.h"
#include "KRODynMassProperties3D.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROFace.h"
#include "KROHybAssembly.h"
#include "KROHybridFixtures.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROPlane.h"
#include "KROPLXJournalList.h"
#include "KROPrimitiveFixtures.h"
#include "KROTopCheckJournal.h"

using namespace kro_fixtures;
using hyb_test::BoxFaceBodies;

namespace {

double Volume(KROBody* body) {
  std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(body));
  return mp->GetVolume();
}

int PlanarFaces(KROBody* body) {
  KROListPtrKROCell faces;
  body->GetAllCells(faces, 2);
  int n = 0;
  for (int i = 1; i <= faces.Size(); ++i)
    if (static_cast<KROFace*>(faces[i])->GetSurface()->IsATypeOf(KROTypePlane)) ++n;
  return n;
}

// The journal accounts for every face of the solid from the skin.
void ExpectJournalChecks(KROPLXJournalList& journal, KROBody* solid, KROBody* skin) {
  KROTopCheckJournal check(&journal, solid);
  check.AddInputBody(skin, 1);
  try {
    check.Check();
  } catch (KROErrorThrow& e) {
    ADD_FAILURE() << e.Get()->GetMessageText();
  }
}

KROBody* OpenBox(KROGeoFactory* f) {
  std::vector<KROBody*> faces = BoxFaceBodies(f);
  KROListPtrKROBody five;
  for (int i = 0; i < 5; ++i) five.Append(faces[static_cast<size_t>(i)]);
  std::unique_ptr<KROHybOperator> op(CreateHybSkinAssembly(f, &five, nullptr));
  op->Run();
  return op->GetResult();
}

TEST(CloseOperator, OpenBoxBecomesItsSolid) {
  FactoryScope f;
  KROBody* skin = OpenBox(f);
  ASSERT_NE(skin, nullptr);
  const TopologyCounts before = CountTopology(skin);
  KROPLXJournalList journal;
  KROCloseOperator op(f, skin, &journal);
  EXPECT_EQ(op.Run(), 0);
  KROBody* solid = op.GetResult();
  ASSERT_NE(solid, nullptr);
  EXPECT_NEAR(Volume(solid), 6000.0, 1e-6);
  ExpectJournalChecks(journal, solid, skin);
  ExpectValid(solid);
  const TopologyCounts c = CountTopology(solid);
  EXPECT_EQ(c.lumps, 1);
  EXPECT_EQ(c.faces, 6);
  EXPECT_EQ(op.GetBooleanResult(), nullptr);
  // The skin is unchanged.
  const TopologyCounts after = CountTopology(skin);
  EXPECT_EQ(after.faces, before.faces);
  EXPECT_EQ(after.lumps, 0);
}

TEST(CloseOperator, OpenTubeGetsTwoDiscs) {
  FactoryScope f;
  KROBody* tube = MakeSurfaceSkin(f, f.Get()->CreateCylinder(KROMathAxis(), 2.0, 0.0, 10.0, 0.0, 2.0 * KROPI));
  const int sides = CountTopology(tube).faces;
  KROPLXJournalList journal;
  KROCloseOperator op(f, tube, &journal);
  op.Run();
  KROBody* solid = op.GetResult();
  ASSERT_NE(solid, nullptr);
  ExpectJournalChecks(journal, solid, tube);
  EXPECT_NEAR(Volume(solid), 40.0 * KROPI, 1e-6);
  ExpectValid(solid);
  EXPECT_EQ(CountTopology(solid).faces, sides + 2);
  EXPECT_EQ(PlanarFaces(solid), 2);
}

// With a union against the box [5,15] x [1,19] x [1,29], which sticks out
// of the closed box by 5 in x: 6000 + 5 x 18 x 28. The closed body itself
// stays the result.
TEST(CloseOperator, UnionWithAnOperand) {
  FactoryScope f;
  KROBody* operand = MakeBox(f, KROMathPoint(5, 1, 1), KROMathPoint(15, 19, 29));
  KROCloseOperator op(f, OpenBox(f), nullptr);
  op.SetBooleanOperation(KROBoolUnion, operand, nullptr);
  op.Run();
  ASSERT_NE(op.GetBooleanResult(), nullptr);
  EXPECT_NEAR(Volume(op.GetBooleanResult()), 6000.0 + 5.0 * 18.0 * 28.0, 1e-6);
  EXPECT_NEAR(Volume(op.GetResult()), 6000.0, 1e-6);
}

TEST(CloseOperator, ClosedSkinAndBadOpenings) {
  FactoryScope f;
  // Six faces: nothing to close, one lump.
  std::vector<KROBody*> faces = BoxFaceBodies(f);
  KROListPtrKROBody six;
  for (KROBody* b : faces) six.Append(b);
  std::unique_ptr<KROHybOperator> sew(CreateHybSkinAssembly(f, &six, nullptr));
  sew->Run();
  KROCloseOperator closed(f, sew->GetResult(), nullptr);
  closed.Run();
  EXPECT_NEAR(Volume(closed.GetResult()), 6000.0, 1e-6);
  EXPECT_EQ(CountTopology(closed.GetResult()).faces, 6);
  // Two adjacent faces of the box: their border is one loop of six edges
  // that is not planar.
  KROListPtrKROBody two;
  two.Append(BoxFaceBodies(f)[0]);
  two.Append(BoxFaceBodies(f)[4]);
  std::unique_ptr<KROHybOperator> fold(CreateHybSkinAssembly(f, &two, nullptr));
  fold->Run();
  KROBody* bent = fold->GetResult();
  const int objects = f.Get()->GetNbObjects();
  KROCloseOperator op(f, bent, nullptr);
  EXPECT_EQ(CatchError([&] { op.Run(); }).key, "TopOpInCloseNonPlanarOpening");
  EXPECT_EQ(op.GetResult(), nullptr);
  EXPECT_EQ(f.Get()->GetNbObjects(), objects);
}

}  // namespace
