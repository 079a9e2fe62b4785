// The relimitation classes the framework compiles against (every operation
// raises the ribbon internal error until it is defined), the skin options
// and radius specifications.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "RibbonTestSupport.h"
#include "KROBlendParams.h"
#include "KROError.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KRORlmClasses.h"
#include "KROSurParam.h"

namespace {

using ribbon_test::Raised;

// The tests only compare this function's address and never call it, so the 7 is not checked. Its
// signature has to stay one that SetReconfigFillFunction accepts.
int32_t MarkerFill(KROGeoFactory*, KROBody*, int32_t, KROEdge**, KROFace**, KROFace*&) { return 7; }

}  // namespace

// Each operation sits in a lambda without arguments, so one loop can pass them all to Raised and
// compare the code it returns with 23. An operation that gets a real definition has to leave this
// list.
TEST(RibbonRelimitationClasses, EveryOperationRaisesTheInternalError) {
  KROParting parting;
  KROListPtrKROEdge edges;
  KROListPtrKROCell cells, faces;
  // The output pointers start null so that a write made before the error is raised shows up in the
  // checks after the loop.
  KROCell* cell = nullptr;
  KRODomain* shell = nullptr;
  KROEdge *e1 = nullptr, *e2 = nullptr;
  KROFace *f1 = nullptr, *f2 = nullptr, *f3 = nullptr, *f4 = nullptr;
  KROSurParam uv;
  KROMathVector d;
  const std::vector<std::function<void()>> calls = {
      [&] { parting.IsPartingShell(nullptr); },
      [&] { parting.IsPartingFace(nullptr); },
      [&] { parting.GetPartingShell(nullptr); },
      [&] { parting.GetInitialShell(); },
      [&] { parting.GetBodyOfInitialShell(); },
      [&] { parting.IsCuttingEdge(nullptr, cell); },
      [&] { parting.GetCuttingEdges(nullptr, cells, nullptr, nullptr); },
      [&] { parting.GetOutPartingFace(nullptr, nullptr, shell); },
      [&] { parting.GetRelativeOrientation(1); },
      [&] { parting.GetSupportCandidatesOfInitialShell(nullptr, cells, faces); },
      [&] { parting.GetSurroundingCandidatesOfInitialShell(nullptr, nullptr, 1, e1, f1, f2); },
      [&] { parting.GetDataForExtrSupport(nullptr, nullptr, nullptr, nullptr, e1, e2, f3, f4); },
      [&] {
        KROPlanarRibMaker::CreatePlanarShell(KROMathPoint(0, 0, 0), d, d, 0, nullptr, nullptr, shell, f1, uv, d);
      },
  };
  // The index printed on failure counts from 0 in list order, so 12 is CreatePlanarShell. EXPECT
  // lets the loop go on to the remaining calls after a mismatch.
  for (size_t k = 0; k < calls.size(); ++k) EXPECT_EQ(Raised(calls[k]), 23) << k;
  // Nothing was written through the outputs.
  EXPECT_EQ(shell, nullptr);
  EXPECT_EQ(f1, nullptr);
  EXPECT_EQ(edges.Size(), 0);
}

TEST(RibbonSkinOptions, DefaultsCopiesAndRadii) {
  KROBlendParams p;
  const int32_t defaults[5] = {1, 1, 2, 0, 0};
  // Options are numbered from 1 and the array from 0: option 3 is compared with defaults[2], which
  // is 2. The array needs an entry for each of the NbOptions options.
  for (int i = 1; i <= KROBlendParams::NbOptions; ++i) EXPECT_EQ(p.GetOption(i), defaults[i - 1]);
  EXPECT_EQ(p.GetEndShellFunction(), nullptr);
  EXPECT_EQ(p.GetReconfigFillFunction(), nullptr);
  EXPECT_EQ(p.GetEdgesToKeep().Size(), 0);
  // The planar end-shell maker fits the end-shell function.
  p.SetEndShellFunction(&KROPlanarRibMaker::CreatePlanarShell);
  // The default here is 2, so reading 1 from a copy proves the value was carried over and not set
  // afresh.
  p.SetOption(3, 1);
  int marker = 0;
  p.SetReconfigFillFunction(&MarkerFill);
  // The address of a local int stands in for an edge. It is only stored and compared, and must not
  // be dereferenced.
  KROEdge* fake = reinterpret_cast<KROEdge*>(&marker);
  p.GetEdgesToKeep().Append(fake);
  // One object goes through the copy constructor and the other through assignment, both before p's
  // list is emptied below.
  KROBlendParams copy(p);
  KROBlendParams assigned;
  assigned = p;
  for (const KROBlendParams* c : {&copy, &assigned}) {
    EXPECT_EQ(c->GetOption(3), 1);
    EXPECT_EQ(c->GetEndShellFunction(), &KROPlanarRibMaker::CreatePlanarShell);
    EXPECT_EQ(c->GetReconfigFillFunction(), &MarkerFill);
    // This has to be an ASSERT: the next line reads element 1, the first of a list counted from 1,
    // which an empty list lacks.
    ASSERT_EQ(c->GetEdgesToKeep().Size(), 1);
    EXPECT_EQ(c->GetEdgesToKeep()[1], fake);
  }
  // The copies hold lists of their own.
  p.GetEdgesToKeep().RemoveAll();
  EXPECT_EQ(copy.GetEdgesToKeep().Size(), 1);

  KROFilletRadius r(2.5, nullptr);
  EXPECT_EQ(r.GetRadius(), 2.5);
  EXPECT_EQ(r.GetLocation(), nullptr);
  KROListPtrKROFilletRadius radii;
  radii.Append(&r);
  // Copying the list copies the pointers, not the radii, so the entry is still the address of the
  // local r.
  KROListPtrKROFilletRadius radiiCopy(radii);
  EXPECT_EQ(radiiCopy[1], &r);
  KROListPtrKRORibInit inits;
  EXPECT_EQ(inits.Size(), 0);
}

TEST(RibbonSkinOptions, FiveOptionsAndEndShellGiven) {
  // Every option given differs from its default (2, 2, 4, 1, 1 against 1, 1, 2, 0, 0), so an
  // ignored argument would be seen. The fill function and the edges to keep are not passed and
  // stay empty.
  const KROBlendParams p(2, 2, 4, 1, 1, &KROPlanarRibMaker::CreatePlanarShell);
  const int32_t given[5] = {2, 2, 4, 1, 1};
  for (int i = 1; i <= KROBlendParams::NbOptions; ++i) EXPECT_EQ(p.GetOption(i), given[i - 1]) << i;
  EXPECT_EQ(p.GetEndShellFunction(), &KROPlanarRibMaker::CreatePlanarShell);
  EXPECT_EQ(p.GetReconfigFillFunction(), nullptr);
  EXPECT_EQ(p.GetEdgesToKeep().Size(), 0);
}

// Ratio and direction are passed by pointer, and null means not given. The getter returns 0.0 both
// for null and for a pointed zero, so only HasRatio and HasDirection tell the two apart.
TEST(RibbonSkinOptions, RadiusRatioAndDirectionFlags) {
  int cellMarker = 0;
  KROCell* cell = reinterpret_cast<KROCell*>(&cellMarker);
  const double zero = 0.0, ratio = 0.25, direction = -1.5;
  struct Row {
    const double* ratio;
    const double* direction;
    double r, d;
    bool hasR, hasD;
  };
  // The second and fourth rows give an explicit zero for one value and null for the other, which
  // also shows that the two flags are set independently.
  const Row rows[] = {{nullptr, nullptr, 0.0, 0.0, false, false},
                      {&zero, nullptr, 0.0, 0.0, true, false},
                      {&ratio, &direction, 0.25, -1.5, true, true},
                      {nullptr, &zero, 0.0, 0.0, false, true}};
  for (const Row& row : rows) {
    const KROFilletRadius r(3.0, cell, row.ratio, row.direction);
    EXPECT_EQ(r.GetRadius(), 3.0);
    EXPECT_EQ(r.GetLocation(), cell);
    EXPECT_EQ(r.GetRatio(), row.r);
    EXPECT_EQ(r.HasRatio(), row.hasR);
    EXPECT_EQ(r.GetDirection(), row.d);
    EXPECT_EQ(r.HasDirection(), row.hasD);
    // Copies are member-wise; the pointed values are not kept.
    const KROFilletRadius copy(r);
    EXPECT_EQ(copy.GetRatio(), row.r);
    EXPECT_EQ(copy.HasRatio(), row.hasR);
  }
}
