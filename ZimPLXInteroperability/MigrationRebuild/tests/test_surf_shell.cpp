// Surface shells over grids of patches: a cylinder in three patches closed
// across its seam, a torus patch closed both ways split in two, an open
// grid of plane patches, and a grid whose borders disagree.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "KROBody.h"
#include "KROCell.h"
#include "KROCylinder.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROFace.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROInteropErrors.h"
#include "KROM2PyxCurveBuilder.h"
#include "KROM2PyxEngine.h"
#include "KROM2PyxSurfShell.h"
#include "KROM2PyxTrace.h"
#include "KROTrace.h"
#include "KROMathAxis.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPlane.h"
#include "KROPoint.h"
#include "KROShell.h"
#include "KROSurLimits.h"
#include "KROTorus.h"
#include "KROVertex.h"

namespace {

constexpr double kResolution = 0.001;
// Lengths agree with their closed forms to this.
constexpr double kClose = 1.0e-6;
constexpr double kPi = 3.14159265358979323846;
// Areas agree with their closed forms to this share.
constexpr double kArea = 1.0e-6;

class M2PyxSurfShell : public ::testing::Test {
 protected:
  void SetUp() override {
    factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
    engine = std::make_unique<KROM2PyxEngine>(factory, kResolution, 100 * kResolution);
    body = factory->CreateBody();
    engine->SetTargetBody(body);
  }
  void TearDown() override {
    engine.reset();
    PLXCloseRootContainer(factory);
  }
  // Counts of the shell: faces, edges, the edges bounded by two faces (the
  // others by one), vertices, none two at one place.
  void Expect(KROShell* shell, int faces, int edges, int shared, int vertices, double area,
              std::vector<double>* lengths = nullptr) {
    ASSERT_NE(shell, nullptr);
    body->AddDomain(shell);
    KROListPtrKROCell cells;
    shell->GetAllCells(cells, 2);
    cells.RemoveDuplicates();
    EXPECT_EQ(cells.Size(), faces);
    KROListPtrKROFace asFaces;
    for (int k = 1; k <= cells.Size(); ++k) asFaces.Append(static_cast<KROFace*>(cells[k]));
    std::unique_ptr<KRODynMassProperties2D> mass(KRODynCreateMassProperties2D(asFaces));
    EXPECT_NEAR(mass->GetArea(), area, kArea * area);
    cells.RemoveAll();
    shell->GetAllCells(cells, 1);
    cells.RemoveDuplicates();
    EXPECT_EQ(cells.Size(), edges);
    int twice = 0;
    for (int k = 1; k <= cells.Size(); ++k) {
      auto* edge = static_cast<KROEdge*>(cells[k]);
      const int bounded = edge->GetNbBoundedCells(body);
      EXPECT_TRUE(bounded == 1 || bounded == 2) << k;
      twice += bounded == 2;
      if (lengths) lengths->push_back(KROM2PyxCurveBuilder::GetCurveLength(edge->GetCurve()));
    }
    EXPECT_EQ(twice, shared);
    cells.RemoveAll();
    shell->GetAllCells(cells, 0);
    cells.RemoveDuplicates();
    EXPECT_EQ(cells.Size(), vertices);
    // No two vertices at one place.
    for (int a = 1; a <= cells.Size(); ++a)
      for (int b = a + 1; b <= cells.Size(); ++b) {
        const KROMathPoint pa = static_cast<KROVertex*>(cells[a])->GetPoint()->GetMathPoint();
        const KROMathPoint pb = static_cast<KROVertex*>(cells[b])->GetPoint()->GetMathPoint();
        EXPECT_GT((pa - pb).Norm(), kResolution) << a << " " << b;
      }
  }
  KROGeoFactory* factory = nullptr;
  std::unique_ptr<KROM2PyxEngine> engine;
  KROBody* body = nullptr;
};

KROMathAxis Oblique() {
  const KROMathDirection z(KROMathVector(1, 2, 2)), x(KROMathVector(2, -1, 0));
  return KROMathAxis(KROMathPoint(1, -2, 3), x, KROMathDirection(z ^ x), z);
}

TEST_F(M2PyxSurfShell, CylinderInThreePatchesClosedAcrossItsSeam) {
  // r = 5, h = 10 about an oblique axis, three patches of 120 degrees in u.
  std::vector<KROSurface*> patches;
  for (int k = 0; k < 3; ++k) patches.push_back(factory->CreateCylinder(Oblique(), 5, 0, 10, k * 2 * kPi / 3, (k + 1) * 2 * kPi / 3));
  KROM2PyxSurfShell shell(engine.get(), patches.data(), 3, 1, 1);
  shell.Run();
  EXPECT_TRUE(shell.IsColumnClosed(0));
  EXPECT_FALSE(shell.IsRowClosed(0));
  EXPECT_EQ(shell.GetNbU(), 3);
  EXPECT_EQ(shell.GetNbV(), 1);
  std::vector<double> lengths;
  Expect(shell.GetShell(), 3, 9, 3, 6, 100 * kPi, &lengths);
  // Three lines of 10 and six arcs of a third of the circle.
  std::multiset<long> rounded;
  for (double l : lengths) rounded.insert(std::lround(l * 1000));
  EXPECT_EQ(rounded.count(10000), 3u);
  EXPECT_EQ(rounded.count(std::lround(10 * kPi / 3 * 1000)), 6u);
  for (double l : lengths) EXPECT_TRUE(std::fabs(l - 10) < kClose || std::fabs(l - 10 * kPi / 3) < kClose) << l;
}

TEST_F(M2PyxSurfShell, SameShellWithTracesOn) {
  struct On {
    On() {
      KROM2PyxObject::GetTrace()->GetSysTrace()->SetActivation(2);
      KROM2PyxObject::GetErrorTrace()->GetSysTrace()->SetActivation(2);
    }
    ~On() {
      KROM2PyxObject::GetTrace()->GetSysTrace()->SetActivation(0);
      KROM2PyxObject::GetErrorTrace()->GetSysTrace()->SetActivation(0);
    }
  } on;
  std::vector<KROSurface*> patches;
  for (int k = 0; k < 3; ++k)
    patches.push_back(factory->CreateCylinder(Oblique(), 5, 0, 10, k * 2 * kPi / 3, (k + 1) * 2 * kPi / 3));
  KROM2PyxSurfShell shell(engine.get(), patches.data(), 3, 1, 1);
  shell.Run();
  Expect(shell.GetShell(), 3, 9, 3, 6, 100 * kPi);
}

TEST_F(M2PyxSurfShell, OpenGridOfPlanePatchesAndReversedSense) {
  // Four unit squares of one turned plane, 2 x 2: 4 faces, 12 edges, 9
  // vertices; the outer edges are bounded once.
  KROPlane* plane = factory->CreatePlane(KROMathPoint(1, 2, 3), KROMathVector(0, 1, 1), KROMathVector(1, 0, 0));
  std::vector<KROSurface*> patches;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      KROSurface* p = factory->CreatePlane(KROMathPoint(1, 2, 3), KROMathVector(0, 1, 1), KROMathVector(1, 0, 0));
      p->SetLimits(KROSurLimits(i, i + 1, j, j + 1, p));
      patches.push_back(p);
    }
  (void)plane;
  KROM2PyxSurfShell shell(engine.get(), patches.data(), 2, 2, -1);
  shell.Run();
  KROShell* s = shell.GetShell();
  ASSERT_NE(s, nullptr);
  body->AddDomain(s);
  KROListPtrKROCell cells;
  s->GetAllCells(cells, 2);
  cells.RemoveDuplicates();
  EXPECT_EQ(cells.Size(), 4);
  int16_t orientation = 0;
  s->GetCell(1, &orientation);
  EXPECT_EQ(orientation, -1);
  cells.RemoveAll();
  s->GetAllCells(cells, 1);
  cells.RemoveDuplicates();
  EXPECT_EQ(cells.Size(), 12);
  int inner = 0;
  for (int k = 1; k <= cells.Size(); ++k) inner += static_cast<KROEdge*>(cells[k])->GetNbBoundedCells(body) == 2;
  EXPECT_EQ(inner, 4);
  cells.RemoveAll();
  s->GetAllCells(cells, 0);
  cells.RemoveDuplicates();
  EXPECT_EQ(cells.Size(), 9);
}

TEST_F(M2PyxSurfShell, TorusPatchClosedBothWaysIsHalved) {
  // One row of three torus patches, each whole in v: rows closed in v, the
  // column closed in u; the single column is split in two.
  std::vector<KROSurface*> patches;
  for (int k = 0; k < 3; ++k)
    patches.push_back(factory->CreateTorus(Oblique(), 6, k * 2 * kPi / 3, (k + 1) * 2 * kPi / 3, 2, 0, 2 * kPi));
  KROM2PyxSurfShell shell(engine.get(), patches.data(), 3, 1, 1);
  shell.Run();
  EXPECT_EQ(shell.GetNbV(), 2);
  EXPECT_TRUE(shell.IsRowClosed(0));
  EXPECT_TRUE(shell.IsColumnClosed(0));
  Expect(shell.GetShell(), 6, 12, 12, 6, 48 * kPi * kPi);
}

TEST_F(M2PyxSurfShell, EmptyGridsRefused) {
  unsigned raised = 0;
  KRO_TRY { KROM2PyxSurfShell none(engine.get(), static_cast<KROSurface* const*>(nullptr), 0, 0, 1); }
  KRO_CATCH(KROInteropInternalError, e) { raised = static_cast<unsigned>(e->GetNumber()); }
  KRO_ENDTRY
  EXPECT_EQ(raised, 0x20001u);
}

}  // namespace
