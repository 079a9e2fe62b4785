// The simulation stubs: replays, their simulations and shuttles, and the
// motion a shuttle records for the products it carries.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KROMathTransformation.h"
#include "KROPrdDocument.h"
#include "KROPrdProduct.h"
#include "KROPrdSimulation.h"

namespace {

typedef NOVRASiSiLaw::Position Position;

const Position kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

Position Moved(double x, double y, double z) {
  Position p = kIdentity;
  p[9] = x, p[10] = y, p[11] = z;
  return p;
}

// A quarter turn about the z axis through the origin, then a move.
Position QuarterTurn(double x, double y, double z) {
  Position p = {0, 1, 0, -1, 0, 0, 0, 0, 1, x, y, z};
  return p;
}

KROMathTransformation Absolute(const KROPrdProduct* p) { return p->GetAbsolutePosition(); }

void ExpectSame(const KROMathTransformation& a, const KROMathTransformation& b, const char* what) {
  double ca[12], cb[12];
  a.GetCoef(ca);
  b.GetCoef(cb);
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(ca[i], cb[i], 1e-12) << what << " coefficient " << i;
}

struct Assembly {
  KROPrdProduct* root = KROPrdProduct::CreateRoot("Assembly");
  KROPrdProduct* sub = root->AddProduct(nullptr, "Sub", "Sub");
  KROPrdProduct* a = sub->AddProduct(nullptr, "A", "A");
  KROPrdProduct* b = root->AddProduct(nullptr, "B", "B");
  Assembly() {
    // The sub-assembly turned a quarter about z and moved: a carried
    // product's motion in the root's frame must come out under its father.
    const Position sub_ = QuarterTurn(0, 5, 0);
    sub->SetPosition(sub_.data());
    const Position a_ = Moved(1, 0, 0), b_ = Moved(0, 0, 2);
    a->SetPosition(a_.data());
    b->SetPosition(b_.data());
  }
  ~Assembly() { root->Release(); }
};

}  // namespace

TEST(SimulationStubs, AShuttleMovesItsProductsAsOneBodyInTheRootsFrame) {
  Assembly asm_;
  KROSiShuttle* shuttle = new KROSiShuttle("Shuttle.1");
  shuttle->AddProduct(asm_.a);
  shuttle->AddProduct(asm_.b);
  shuttle->AddProduct(asm_.a);  // once
  ASSERT_EQ(shuttle->GetList()->GetSize(), 2);
  EXPECT_EQ(shuttle->GetList()->GetObject(1), asm_.a);
  EXPECT_EQ(shuttle->GetList()->GetObject(3), nullptr);
  EXPECT_EQ(shuttle->GetAlias(), "Shuttle.1");
  // Found as a shuttle by its interface's name, as picks look for it.
  void* out = nullptr;
  ASSERT_GE(shuttle->QueryInterface("KROISiShuttle", &out), 0);
  static_cast<KROBaseUnknown*>(out)->Release();
  EXPECT_GE(shuttle->QueryInterface("NOVRASiSiDrivableObject", &out), 0);
  static_cast<KROBaseUnknown*>(out)->Release();

  const KROMathTransformation a0 = Absolute(asm_.a), b0 = Absolute(asm_.b);
  NOVRAReplay* replay = new NOVRAReplay;
  NOVRASiSiStoryBoard* board = replay->GetStoryBoard();
  // B is already driven: its motion goes to the same object.
  const int bObject = board->AddObject(asm_.b, "Position");
  // Bad motions record nothing.
  EXPECT_EQ(shuttle->RecordMotion(board, {0.0}, {kIdentity, Moved(1, 0, 0)}, {}), 0);
  Position scaled = Moved(1, 0, 0);
  scaled[0] = 2;
  EXPECT_EQ(shuttle->RecordMotion(board, {0.0, 10.0}, {kIdentity, scaled}, {}), 0);
  EXPECT_EQ(shuttle->RecordMotion(board, {10.0, 0.0}, {kIdentity, Moved(1, 0, 0)}, {}), 0);
  EXPECT_EQ(shuttle->RecordMotion(nullptr, {0.0, 10.0}, {kIdentity, Moved(1, 0, 0)}, {}), 0);
  EXPECT_EQ(board->GetObjectCount(), 1);

  // Moved by (10, 0, 0) and then turned a quarter about z: every carried
  // product's absolute position follows the displacement.
  ASSERT_EQ(shuttle->RecordMotion(board, {0.0, 10.0, 20.0}, {kIdentity, Moved(10, 0, 0), QuarterTurn(10, 0, 0)},
                                  {5.0, 10.0, 20.0}),
            2);
  ASSERT_EQ(board->GetObjectCount(), 2);
  EXPECT_EQ(board->GetObject(2), asm_.a);
  EXPECT_EQ(board->GetAttributeName(2), "Position");
  EXPECT_EQ(board->GetLawCount(bObject), 1);
  NOVRASiSiLaw* lawA = board->GetLaw(2, 1);
  NOVRASiSiLaw* lawB = board->GetLaw(bObject, 1);
  ASSERT_NE(lawA, nullptr);
  ASSERT_NE(lawB, nullptr);
  EXPECT_EQ(lawA->GetNextSample(0.0), 5.0);
  const struct {
    double t;
    Position displacement;
  } cases[] = {{0.0, kIdentity}, {5.0, Moved(5, 0, 0)}, {10.0, Moved(10, 0, 0)}, {20.0, QuarterTurn(10, 0, 0)}};
  for (const auto& c : cases) {
    lawA->Apply(c.t);
    lawB->Apply(c.t);
    const KROMathTransformation d(c.displacement.data());
    ExpectSame(Absolute(asm_.a), d * a0, "A");
    ExpectSame(Absolute(asm_.b), d * b0, "B");
    // The law reads the position under the father back.
    double under[12];
    asm_.a->GetPosition(under);
    for (int k = 1; k <= 12; ++k) EXPECT_EQ(lawA->GetPositionCoefficient(k), under[k - 1]);
  }
  lawA->Release();
  lawB->Release();

  // The replay's simulations, numbered from 0, hold the shuttle.
  KROISiMuSimulate* simulation = new KROISiMuSimulate;
  simulation->AddDrivableObject(shuttle);
  simulation->AddDrivableObject(nullptr);
  replay->AddSimulation(simulation);
  replay->AddSimulation(nullptr);
  ASSERT_EQ(replay->GetSimulationCount(), 1);
  EXPECT_EQ(replay->GetSimulation(0), simulation);
  EXPECT_EQ(replay->GetSimulation(1), nullptr);
  ASSERT_EQ(simulation->GetDrivableObjectCount(), 1);
  EXPECT_EQ(simulation->GetDrivableObject(0), static_cast<NOVRASiSiDrivableObject*>(shuttle));
  EXPECT_EQ(simulation->GetDrivableObject(-1), nullptr);
  simulation->Release();
  shuttle->Release();
  replay->Release();
}

TEST(SimulationStubs, ProductsMadeFromAPartDocumentAreTold) {
  Assembly asm_;
  EXPECT_FALSE(KROPrdIsAProductFromKROPart(asm_.a));
  asm_.a->GetReference()->SetPartDocument("/parts/A.KROPart");
  EXPECT_TRUE(KROPrdIsAProductFromKROPart(asm_.a));
  EXPECT_EQ(asm_.a->GetReference()->GetPartDocument(), "/parts/A.KROPart");
  EXPECT_FALSE(KROPrdIsAProductFromKROPart(asm_.b));
  EXPECT_FALSE(KROPrdIsAProductFromKROPart(nullptr));
  KROSiShuttle* shuttle = new KROSiShuttle("S");
  EXPECT_FALSE(KROPrdIsAProductFromKROPart(shuttle));  // not a product
  shuttle->Release();
  // The mark is a change of the reference.
  const unsigned long before = asm_.root->GetRevision();
  asm_.a->GetReference()->SetPartDocument("");
  EXPECT_GT(asm_.root->GetRevision(), before);
  EXPECT_FALSE(KROPrdIsAProductFromKROPart(asm_.a));
}
