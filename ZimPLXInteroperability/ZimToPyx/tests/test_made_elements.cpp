// Older elements a translator makes for itself (polynomial copies of conics,
// NURBS pieces, composite sub-curve copies, the surface made from a net) go
// with the translator, even when one of them is already gone: that erase is
// traced and the others still go, nothing raises from the destructor.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "KROGeoFactory.h"
#include "KROLegacyCreate.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyTypes.h"
#include "KROZimToPyx.h"
#include "LegacyGeometryFixtures.h"
#include "TranslatorFixture.h"
#include "NOVRAModel.h"

namespace {

struct MadeCase {
  const char* name;
  int32_t (*make)(NOVRAModel*);
  size_t results;
};

class MadeElements : public TranslatorFixture, public ::testing::WithParamInterface<MadeCase> {};

// The live elements numbered after last.
std::vector<int32_t> LiveAfter(int32_t last) {
  std::vector<int32_t> live;
  int32_t type, subtype;
  for (int32_t e = last + 1; e < last + 64; ++e)
    if (lectyp(e, type, subtype) == 0) live.push_back(e);
  return live;
}

int32_t Conic(NOVRAModel* model, int32_t type) {
  // One quadratic arc (4y = x^2 over x in [-2, 2]): the copy is made from the
  // coefficients whatever the conic's kind.
  const double arc[9] = {-2, 1, 0, 4, -4, 0, 0, 4, 0};
  int32_t e = 0, err = 0;
  EXPECT_EQ(KROLegacyMakePolynomialCurve(model, type, 1, 2, arc, e, err), 0);
  return e;
}

int32_t QuadraticNurbs(NOVRAModel* model) {
  // A quadratic over 0..3 with the knot 2 doubled: cut at its knots 1 (C1)
  // and 2 (C0), three pieces.
  const double poles[18] = {0, 0, 0, 1, 2, 0, 2, 0, 0, 3, -1, 0, 4, 1, 0, 5, 0, 0};
  const double knots[4] = {0, 1, 2, 3};
  const int32_t mults[4] = {3, 1, 2, 3};
  int32_t e = 0, err = 0;
  EXPECT_EQ(KROLegacyMakeNurbsCurve(model, 2, 6, poles, nullptr, 4, knots, mults, 0, 3, e, err), 0);
  return e;
}

const MadeCase kMade[] = {
    {"parabola_copy", [](NOVRAModel* m) { return Conic(m, KROLegacyParabola); }, 1},
    {"hyperbola_copy", [](NOVRAModel* m) { return Conic(m, KROLegacyHyperbola); }, 1},
    {"nurbs_pieces", QuadraticNurbs, 3},
    {"composite_copies", Composite345, 3},
    {"surface_of_a_net", GraphNet, 1},
};

}  // namespace

TEST_P(MadeElements, GoWithTheTranslatorEvenWhenOneIsAlreadyGone) {
  const int32_t element = GetParam().make(model);
  std::vector<int32_t> made;
  {
    std::unique_ptr<KROZimToPyxHashTable> own(new KROZimToPyxHashTable);
    std::vector<KROZimToPyx*> list;
    AddObject(model, element, factory, *own, list);
    ASSERT_EQ(list.size(), 1u);
    list[0]->Run(*own);
    EXPECT_EQ(list[0]->GetResults().size(), GetParam().results);
    made = LiveAfter(element);
    ASSERT_FALSE(made.empty());
    // One made element erased behind the translator's back.
    int32_t err = 0;
    ASSERT_EQ(gieras(model, made.front(), err), 0);
    EXPECT_NO_THROW(own.reset());
  }
  int32_t type, subtype;
  for (int32_t e : made) EXPECT_EQ(lectyp(e, type, subtype), KROLegacyErrErased) << e;
  EXPECT_EQ(lectyp(element, type, subtype), 0);
  EXPECT_EQ(KROLegacyBracketDepth(), 0);
}

INSTANTIATE_TEST_SUITE_P(Translators, MadeElements, ::testing::ValuesIn(kMade),
                         [](const ::testing::TestParamInfo<MadeCase>& info) { return info.param.name; });
