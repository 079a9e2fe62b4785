// The radius law a fillet request carries over its chain: on B's edge E
// (x = 10, y = 20) radii 1 and 3 at its ends make the radius 2 at mid-edge;
// a constant request; the seamed cylinder's closed top rim; an empty chain;
// a null radius inside the chain.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "KROBlendParams.h"
#include "KROBody.h"
#include "KROCurve.h"
#include "KROEdge.h"
#include "KROEdgeFilletRibbon.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROLaw.h"
#include "KROPoint.h"
#include "KROSolidFixtures.h"
#include "KROVariableFilletLaw.h"
#include "KROVertex.h"
#include "KROWire.h"

namespace {

constexpr double kClose = 1.0e-6;
constexpr int32_t kTangent = KROBody::KROPropagationTangent;

int Raised(const std::function<void()>& call) {
  try {
    call();
  } catch (const KROErrorThrow& x) {
    return x.Get()->GetNumber();
  }
  return -1;
}

class FilletRequestLaw : public ::testing::Test {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    b = kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(0, 20, 0),
                              KROMathPoint(0, 0, 30));
    clean = f->CreateBody();
    for (KROEdge* edge : b.edges) {
      KROVertex *v0 = nullptr, *v1 = nullptr;
      edge->GetVertices(&v0, &v1);
      const KROMathPoint p = v0->GetPoint()->GetMathPoint(), q = v1->GetPoint()->GetMathPoint();
      if (p.GetX() == 10 && q.GetX() == 10 && p.GetY() == 20 && q.GetY() == 20) e = edge;
    }
  }
  void TearDown() override { PLXCloseRootContainer(f); }

  KROGeoFactory* f = nullptr;
  kro_test::Solid b;
  KROBody* clean = nullptr;
  KROEdge* e = nullptr;
};

TEST_F(FilletRequestLaw, VariableOnOneEdge) {
  ASSERT_NE(e, nullptr);
  const double r0 = 0.0, r1 = 1.0;
  KROFilletRadius low(1.0, e, &r0), high(3.0, e, &r1);
  {
    KROEdgeFilletRibbon request(&low, b.body, clean, kTangent, nullptr);
    ASSERT_TRUE(request.AddSpec(&high));
    ASSERT_TRUE(request.IsVariable());
    EXPECT_EQ(request.GetLaw(), nullptr);
    EXPECT_EQ(request.GetCleanEdgesWire(), nullptr);
    EXPECT_EQ(request.GetStartVertexForCleanEdges(), nullptr);
    // Not a clean edge yet: nothing built.
    KROCurve* spine = nullptr;
    KROLaw *radius = nullptr, *mapping = nullptr;
    EXPECT_FALSE(request.GetSubLaw(f, e, spine, radius, mapping));
    EXPECT_EQ(request.GetLaw(), nullptr);
    const KROListPtrKROEdge edges = request.GetCleanEdges(b.body);
    ASSERT_EQ(edges.Size(), 1);
    ASSERT_NE(request.GetLaw(), nullptr);
    EXPECT_EQ(request.IsClosed(), 0);
    KROWire* wire = request.GetCleanEdgesWire();
    ASSERT_NE(wire, nullptr);
    EXPECT_EQ(clean->GetNbDomains(), 1);
    KROVertex *v0 = nullptr, *v1 = nullptr;
    edges[1]->GetVertices(&v0, &v1);
    EXPECT_EQ(request.GetStartVertexForCleanEdges(), v0);
    EXPECT_EQ(request.GetEndVertexForCleanEdges(), v1);
    ASSERT_TRUE(request.GetSubLaw(f, edges[1], spine, radius, mapping));
    EXPECT_EQ(radius, request.GetLaw()->GetRadiusLaw());
    EXPECT_NEAR(mapping->Evaluate(15.0), 0.5, kClose);
    EXPECT_NEAR(radius->Evaluate(mapping->Evaluate(15.0)), 2.0, kClose);
    KROMathPoint mid;
    spine->Evaluate(15.0, &mid);
    EXPECT_NEAR(mid.GetZ(), 15.0, kClose);
    // The law goes, the clean edges stay; asked again it is rebuilt.
    request.CleanProvi();
    EXPECT_EQ(request.GetLaw(), nullptr);
    EXPECT_EQ(request.GetCleanEdgesWire(), wire);
    EXPECT_EQ(request.GetStartVertexForCleanEdges(), nullptr);
    ASSERT_TRUE(request.GetSubLaw(f, edges[1], spine, radius, mapping));
    ASSERT_NE(request.GetLaw(), nullptr);
    EXPECT_NEAR(radius->Evaluate(mapping->Evaluate(15.0)), 2.0, kClose);
    EXPECT_EQ(request.GetCleanEdgesWire(), wire);
    EXPECT_EQ(request.GetCleanEdges(b.body).Size(), 1);
    EXPECT_EQ(clean->GetNbDomains(), 1);
  }
  // The clean wire left the clean-edges body with its request.
  EXPECT_EQ(clean->GetNbDomains(), 0);
}

TEST_F(FilletRequestLaw, ConstantRequest) {
  KROEdgeFilletRibbon request(2.0, e, b.body, clean, kTangent, nullptr);
  KROCurve* spine = nullptr;
  KROLaw *radius = nullptr, *mapping = nullptr;
  EXPECT_FALSE(request.GetSubLaw(f, e, spine, radius, mapping));
  EXPECT_EQ(request.GetLaw(), nullptr);
  // The clean edges build the law all the same: a constant radius.
  EXPECT_EQ(request.GetCleanEdges(b.body).Size(), 1);
  ASSERT_NE(request.GetLaw(), nullptr);
  EXPECT_NEAR(request.GetLaw()->GetRadiusLaw()->Evaluate(0.7), 2.0, kClose);
  // Still constant: no sub-law.
  EXPECT_FALSE(request.GetSubLaw(f, request.GetCleanEdges(b.body)[1], spine, radius, mapping));
}

TEST_F(FilletRequestLaw, ClosedRim) {
  kro_test::Solid c = kro_test::BuildSeamedCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0);
  KROEdgeFilletRibbon request(2.0, c.edges[2], c.body, clean, kTangent, nullptr);
  ASSERT_TRUE(request.ComputeLaw(f));
  EXPECT_EQ(request.IsClosed(), 1);
  KROWire* wire = request.GetCleanEdgesWire();
  ASSERT_NE(wire, nullptr);
  EXPECT_EQ(wire->IsClosed(), 1);
  EXPECT_EQ(request.GetStartVertexForCleanEdges(), request.GetEndVertexForCleanEdges());
}

TEST_F(FilletRequestLaw, BadChainsAndRadii) {
  // No chain: 0x2000c.
  KROEdgeFilletRibbon empty(b.body, clean, kTangent, nullptr);
  EXPECT_EQ(Raised([&] { empty.ComputeLaw(f); }), 0x2000c);
  // A null radius inside the chain: the law's 26, the law kept, no wire.
  const double r0 = 0.0, rm = 0.5, r1 = 1.0;
  KROFilletRadius a(2.0, e, &r0), m(0.0, e, &rm), z(2.0, e, &r1);
  KROEdgeFilletRibbon request(&a, b.body, clean, kTangent, nullptr);
  request.AddSpec(&m);
  request.AddSpec(&z);
  EXPECT_EQ(Raised([&] { request.ComputeLaw(f); }), 26);
  ASSERT_NE(request.GetLaw(), nullptr);
  EXPECT_FALSE(request.GetLaw()->IsValid());
  EXPECT_EQ(request.GetCleanEdgesWire(), nullptr);
  EXPECT_EQ(clean->GetNbDomains(), 0);
}

}  // namespace
