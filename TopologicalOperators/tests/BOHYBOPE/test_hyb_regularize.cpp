// Regularisation, inversion and wire simplification against closed forms:
// a box with a box cavity rebuilt as one volume of the outer volume minus
// the inner one; a polyline assembled again; a wire and a box skin
// reversed; straight edges of a polyline merged.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KRODomain.h"
#include "KRODynMassProperties2D.h"
#include "KRODynMassProperties3D.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROHybRegularize.h"
#include "KROHybTestShapes.h"
#include "KROMathDirection.h"
#include "KROPLXJournalList.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidFixtures.h"
#include "KROSurface.h"
#include "KROWire.h"
#include "KROWireStatus.h"

using namespace kro_fixtures;

namespace {

class HybRegularizeTest : public kro_hyb_test::CheckedJournalTest {};

double Volume(KROBody* body) {
  std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(body));
  return mp->GetVolume();
}

// A polyline whose body the operators may change.
KROBody* OpenPolyline(KROGeoFactory* f, std::vector<KROMathPoint> points) {
  KROBody* body = MakePolyline(f, std::move(points));
  body->Freeze(KROBodyFreezeOff);
  return body;
}

double WireLength(KRODomain* wire) { return KROWireStatus(static_cast<KROWire*>(wire)).GetLength(); }

// The signed volume a shell of planar faces bounds, by the divergence
// theorem: the sum over its faces of (P . n) A / 3, n the unit normal of
// the face's plane as the shell uses the face (its orientation in the
// shell), P a point of the plane, A the face's area. Outward normals give
// the volume, inward ones its opposite.
double SignedVolume(KRODomain* shell) {
  double v = 0.0;
  for (int32_t i = 1; i <= shell->GetNbCellUses(); ++i) {
    int16_t o = 1;
    KROFace* face = static_cast<KROFace*>(shell->GetCell(i, &o));
    int16_t sense = 1;
    KROSurface* plane = face->GetSurface(&sense);
    KROMathPoint p;
    plane->Evaluate(0.0, 0.0, &p);
    KROMathDirection n;
    plane->EvaluateNormal(0.0, 0.0, n);
    std::unique_ptr<KRODynMassProperties2D> mp(KRODynCreateMassProperties2D(face));
    const KROMathVector& normal = n;
    v += o * sense * ((p - KROMathPoint()) * normal) * mp->GetArea() / 3.0;
  }
  return v;
}

// The 10 x 20 x 30 box with the cavity [2, 6] x [3, 9] x [4, 14]: one
// volume bounded by two shells, of volume 6000 - 240.
TEST_F(HybRegularizeTest, SolidWithCavity) {
  FactoryScope f;
  kro_test::Solid s = kro_test::BuildBoxWithCavity(
      f, KROMathPoint(0, 0, 0), KROMathVector(10, 0, 0), KROMathVector(0, 20, 0), KROMathVector(0, 0, 30),
      KROMathPoint(2, 3, 4), KROMathVector(4, 0, 0), KROMathVector(0, 6, 0), KROMathVector(0, 0, 10));
  ASSERT_NEAR(Volume(s.body), 5760.0, 1e-6);
  const TopologyCounts input = CountTopology(s.body);
  const int before = f.Get()->GetNbObjects();
  std::unique_ptr<KROHybOperator> op(CreateHybRegularize(f, s.body, nullptr));
  ASSERT_NE(op, nullptr);
  op->Run();
  KROBody* result = op->GetResult();
  ASSERT_NE(result, nullptr);
  EXPECT_NEAR(Volume(result), 5760.0, 1e-6);
  const TopologyCounts c = CountTopology(result);
  EXPECT_EQ(c.lumps, 1);
  EXPECT_EQ(c.faces, 12);
  KROListPtrKROCell volumes;
  result->GetAllCells(volumes, 3);
  ASSERT_EQ(volumes.Size(), 1);
  EXPECT_EQ(volumes[1]->GetNbDomains(), 2);
  ExpectValid(result);
  // The input is unchanged; once the result goes, nothing of the run stays.
  EXPECT_EQ(CountTopology(s.body).faces, input.faces);
  EXPECT_EQ(CatchError([&] { op->Run(); }).number, 0x20008);
  op.reset();
  f.Get()->Remove(result, 0);
  EXPECT_EQ(f.Get()->GetNbObjects(), before);
}

// A wire body is assembled again into a wire of the same length.
TEST_F(HybRegularizeTest, WireAssembledAgain) {
  FactoryScope f;
  KROBody* wire = MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(3, 0, 0), KROMathPoint(3, 4, 0)});
  KROPLXJournalList journal;
  std::unique_ptr<KROHybOperator> op(CreateHybRegularize(f, wire, &journal));
  op->Run();
  KROBody* result = op->GetResult();
  ASSERT_NE(result, nullptr);
  ASSERT_EQ(result->GetNbDomains(), 1);
  EXPECT_NEAR(WireLength(result->GetDomain(1)), 7.0, 1e-12);
}

TEST_F(HybRegularizeTest, RegularizeBadInput) {
  FactoryScope f;
  KROBody* empty = f.Get()->CreateBody();
  EXPECT_EQ(CreateHybRegularize(f, empty, nullptr), nullptr);
  EXPECT_EQ(CatchError([&] { delete CreateHybRegularize(f, nullptr, nullptr); }).number, 0x20001);
  EXPECT_EQ(CatchError([&] { delete CreateHybRegularize(nullptr, empty, nullptr); }).number, 0x20001);
  FactoryScope g;
  KROBody* foreign = MakePolyline(g, {KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0)});
  EXPECT_EQ(CatchError([&] { delete CreateHybRegularize(f, foreign, nullptr); }).number, 0x20002);
}

// A wire of edges e1, e2, e3 reversed: e3, e2, e1, each used the other
// way, the cells shared with the input; a closed box skin (faces used
// either way) reversed: every face the other way.
TEST_F(HybRegularizeTest, InvertReversesEveryCell) {
  FactoryScope f;
  KROBody* polyline = OpenPolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0), KROMathPoint(1, 1, 0),
                                       KROMathPoint(0, 1, 0)});
  KRODomain* w = polyline->GetDomain(1);
  std::vector<std::pair<KROCell*, int16_t>> uses;
  for (int32_t i = 1; i <= w->GetNbCellUses(); ++i) {
    int16_t o = 1;
    KROCell* c = w->GetCell(i, &o);
    uses.emplace_back(c, o);
  }
  ASSERT_EQ(uses.size(), 3u);
  KROPLXJournalList journal;
  std::unique_ptr<KROHybOperator> op(CreateHybInvert(f, polyline, nullptr, 0, &journal));
  KROBody* result = op->GetResult();
  ASSERT_NE(result, nullptr);
  KRODomain* r = result->GetDomain(1);
  ASSERT_EQ(r->GetNbCellUses(), 3);
  for (int32_t i = 1; i <= 3; ++i) {
    int16_t o = 1;
    KROCell* c = r->GetCell(i, &o);
    EXPECT_EQ(c, uses[3 - static_cast<size_t>(i)].first);
    EXPECT_EQ(o, -uses[3 - static_cast<size_t>(i)].second);
  }

  KROBody* box = MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30));
  KROListPtrKROCell volumes;
  box->GetAllCells(volumes, 3);
  ASSERT_EQ(volumes.Size(), 1);
  KRODomain* shell = volumes[1]->GetDomain(1);
  box->Freeze(KROBodyFreezeOff);
  KROBody* skin = f.Get()->CreateBody();
  KRODomain* outer = skin->CreateShell(3);
  skin->AddDomain(outer);
  for (int32_t i = 1; i <= shell->GetNbCellUses(); ++i) {
    int16_t o = 1;
    KROCell* face = shell->GetCell(i, &o);
    outer->AddCell(face, o);
  }
  std::unique_ptr<KROHybOperator> inv(CreateHybInvert(f, skin, outer, 0, nullptr));
  KROBody* reversed = inv->GetResult();
  ASSERT_NE(reversed, nullptr);
  KRODomain* back = reversed->GetDomain(1);
  // The volume the skin bounds changes sign.
  EXPECT_NEAR(std::fabs(SignedVolume(outer)), 6000.0, 1e-9 * 6000.0);
  EXPECT_NEAR(SignedVolume(back), -SignedVolume(outer), 1e-9 * 6000.0);
  ASSERT_EQ(back->GetNbCellUses(), outer->GetNbCellUses());
  const int32_t n = outer->GetNbCellUses();
  for (int32_t i = 1; i <= n; ++i) {
    int16_t o = 1, p = 1;
    KROCell* a = outer->GetCell(i, &o);
    KROCell* b = back->GetCell(n + 1 - i, &p);
    EXPECT_EQ(a, b);
    EXPECT_EQ(p, -o);
  }
}

TEST_F(HybRegularizeTest, InvertBadInput) {
  FactoryScope f;
  KROBody* two = OpenPolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0)});
  KROBody* other = MakePolyline(f, {KROMathPoint(0, 1, 0), KROMathPoint(1, 1, 0)});
  two->AddDomain(other->GetDomain(1));
  const int before = f.Get()->GetNbObjects();
  EXPECT_EQ(CatchError([&] { delete CreateHybInvert(f, nullptr, nullptr, 0, nullptr); }).number, 0x20002);
  EXPECT_EQ(CatchError([&] { delete CreateHybInvert(f, two, nullptr, 0, nullptr); }).number, 0x20002);
  KROBody* third = MakePolyline(f, {KROMathPoint(0, 2, 0), KROMathPoint(1, 2, 0)});
  const int withThird = f.Get()->GetNbObjects();
  EXPECT_EQ(CatchError([&] { delete CreateHybInvert(f, two, third->GetDomain(1), 0, nullptr); }).number, 0x20002);
  EXPECT_EQ(f.Get()->GetNbObjects(), withThird);
  EXPECT_GT(withThird, before);
}

// Straight edges on one line merge (option 2): the polyline
// (0,0,0)-(1,0,0)-(2,0,0)-(2,1,0) keeps two edges and its length 3.
TEST_F(HybRegularizeTest, WireSimplification) {
  FactoryScope f;
  KROBody* wire = OpenPolyline(
      f, {KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0), KROMathPoint(2, 0, 0), KROMathPoint(2, 1, 0)});
  std::unique_ptr<KROHybOperator> op(CreateHybWireSimplification(f, wire, nullptr, nullptr, 2));
  op->Run();
  EXPECT_EQ(wire->GetDomain(1)->GetNbCellUses(), 2);
  EXPECT_NEAR(WireLength(wire->GetDomain(1)), 3.0, 1e-12);
  // Nothing left to merge: a second run changes nothing.
  op->Run();
  EXPECT_EQ(wire->GetDomain(1)->GetNbCellUses(), 2);
}

TEST_F(HybRegularizeTest, WireSimplificationBadInput) {
  FactoryScope f;
  KROBody* wire = OpenPolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0), KROMathPoint(2, 0, 0)});
  KROBody* square = kro_hyb_test::Square(f);
  const int before = f.Get()->GetNbObjects();
  auto number = [](auto call) { return CatchError(call).number; };
  EXPECT_EQ(number([&] { delete CreateHybWireSimplification(f, nullptr, nullptr, nullptr, 1); }), 0x20002);
  EXPECT_EQ(number([&] { delete CreateHybWireSimplification(f, square, nullptr, nullptr, 1); }), 0x20002);
  EXPECT_EQ(number([&] { delete CreateHybWireSimplification(f, wire, nullptr, nullptr, 4); }), 0x20007);
  EXPECT_EQ(f.Get()->GetNbObjects(), before);
  EXPECT_EQ(wire->GetDomain(1)->GetNbCellUses(), 2);
}

}  // namespace
