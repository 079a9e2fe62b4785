// Moving older elements in place and their boxes: the fixture models moved
// by translations and by a turned, scaled placement keep their counts and
// pcurves; every face centre, curve end and box moves with them; moves
// that are no similarity change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "KROLegacyFixtures.h"
#include "KROLegacyGeom.h"
#include "KROLegacyStore.h"
#include "KROLegacyTopology.h"

namespace {

using Point = std::vector<double>;

class Transform : public ::testing::Test {
 protected:
  int32_t Open(const char* name) {
    int32_t err = 0;
    EXPECT_EQ(gimread(kro_legacy_fixtures::FixturePath(name).c_str(), model, err), 0);
    return model ? static_cast<int32_t>(model->Store().elements.size()) : 0;
  }
  void TearDown() override {
    if (model) NOVRAModel::Close(model);
  }
  // Face centres and use ends (3D curve ends) of every face of the model,
  // in element order.
  std::vector<Point> Marks() {
    std::vector<Point> marks;
    int32_t err = 0;
    for (const auto& e : model->Store().elements) {
      if (e.erased) continue;
      double p[6];
      if (e.userType == KROLegacyFace) {
        EXPECT_EQ(facpt(e.number, p, err), 0);
        marks.push_back({p[0], p[1], p[2]});
      } else if (e.type == KROLegacyEdgeUse) {
        EXPECT_EQ(tmnext(e.number, p, err), 0);
        marks.push_back({p[0], p[1], p[2]});
        marks.push_back({p[3], p[4], p[5]});
      } else if (e.userType == KROLegacyLine) {
        std::vector<double> r;
        int32_t type = 0;
        EXPECT_EQ(girmat(model, e.number, type, r, err), 0);
        marks.push_back({r[5] + r[0] * r[2], r[6] + r[0] * r[3], r[7] + r[0] * r[4]});
        marks.push_back({r[5] + r[1] * r[2], r[6] + r[1] * r[3], r[7] + r[1] * r[4]});
      }
    }
    return marks;
  }
  std::vector<double> BoxOf(int32_t element) {
    std::vector<double> b(6);
    int32_t err = 0;
    EXPECT_EQ(tpgbox(element, 0, b.data(), err), 0);
    return b;
  }
  int32_t Move(int32_t element, const double m[12]) {
    int32_t a = 0, b = 0, c = 0, err = 0;
    return ytelfx(element, m, 0, 0, a, b, c, err);
  }

  NOVRAModel* model = nullptr;
};

const double kShift[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3};

Point Shifted(const Point& p) { return {p[0] + 1, p[1] + 2, p[2] + 3}; }

struct Case {
  const char* name;
  const char* fixture;
  std::vector<double> box;  // before
  bool lumpOfSolid;         // move the lump in the solid's chain 122
};

class Translated : public Transform, public ::testing::WithParamInterface<Case> {};

TEST_P(Translated, EveryCentreEndAndBoxMovesByTheShift) {
  const Case& c = GetParam();
  const int32_t top = Open(c.fixture);
  int32_t moved = top;
  if (c.lumpOfSolid) {
    ASSERT_EQ(lecchn(KROLegacyChainMembers, top, 0, moved), 0);
  }
  const std::vector<double> box = BoxOf(top);
  for (size_t k = 0; k < 6; ++k) EXPECT_NEAR(box[k], c.box[k], 1e-12) << k;
  const size_t count = model->Store().elements.size();
  const std::vector<Point> before = Marks();
  ASSERT_EQ(Move(moved, kShift), 0);
  EXPECT_EQ(model->Store().elements.size(), count);
  const std::vector<Point> after = Marks();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i)
    for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(after[i][k], Shifted(before[i])[k], 1e-12) << i;
  const std::vector<double> shifted = BoxOf(top);
  const double offsets[6] = {1, 1, 2, 2, 3, 3};
  for (size_t k = 0; k < 6; ++k) EXPECT_NEAR(shifted[k], c.box[k] + offsets[k], 1e-12) << k;
}

const Case kCases[] = {
    {"box lump", "B", {0, 10, 0, 20, 0, 30}, true},
    {"cylinder volume", "C", {-5, 5, -5, 5, 0, 10}, false},
    {"plate skin", "P", {0, 10, 0, 10, 0, 0}, false},
    {"composite triangle", "W", {0, 3, 0, 4, 0, 0}, false},
    {"solid of two lumps", "T", {0, 60, 0, 20, 0, 30}, false},
};

INSTANTIATE_TEST_SUITE_P(Fixtures, Translated, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name;
                           for (const char* ch = info.param.name; *ch; ++ch) name += *ch == ' ' ? '_' : *ch;
                           return name;
                         });

// A quarter turn about x, doubled, then shifted: (x, y, z) -> 2 (x, -z, y)
// + (1, 2, 3). The cylinder's centres and box follow; its loops keep their
// turns, since the move keeps orientation.
TEST_F(Transform, TurnedScaledCylinderKeepsItsLoopTurns) {
  const int32_t volume = Open("C");
  const double m[12] = {2, 0, 0, 0, 0, -2, 0, 2, 0, 1, 2, 3};
  auto map = [](const Point& p) { return Point{2 * p[0] + 1, -2 * p[2] + 2, 2 * p[1] + 3}; };
  const std::vector<Point> before = Marks();
  ASSERT_EQ(Move(volume, m), 0);
  const std::vector<Point> after = Marks();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i)
    for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(after[i][k], map(before[i])[k], 1e-12) << i;
  const std::vector<double> box = BoxOf(volume);
  const double expected[6] = {-9, 11, -18, 2, -7, 13};
  for (size_t k = 0; k < 6; ++k) EXPECT_NEAR(box[k], expected[k], 1e-12) << k;
  int32_t err = 0;
  for (int32_t face : std::vector<int32_t>(model->Store().elements.back().links)) {
    std::vector<unsigned char> bytes;
    ASSERT_EQ(pptfax(face, bytes, err), 0);
    EXPECT_EQ(bytes, std::vector<unsigned char>{1});
  }
}

TEST_F(Transform, MovesThatAreNoSimilarityChangeNothing) {
  const int32_t volume = Open("C");
  const std::vector<Point> before = Marks();
  const double shear[12] = {1, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  const double mirror[12] = {-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  const double flat[12] = {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
  const double nan[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, std::nan(""), 0, 0};
  for (const double* m : {shear, mirror, flat, nan}) EXPECT_EQ(Move(volume, m), KROLegacyErrArgument);
  EXPECT_EQ(Move(volume, nullptr), KROLegacyErrArgument);
  EXPECT_EQ(Move(999999, kShift), KROLegacyErrNoElement);
  EXPECT_EQ(Marks(), before);
}

}  // namespace

// An element copied with what it is made of: each part once, links to the
// copies, records unchanged; a copied solid of lump records reads back from
// its records (rings and links hold). Containers are not copied.
TEST_F(Transform, CopiesTakeWhatAnElementIsMadeOfOnce) {
  Open("W");
  int32_t composite = 0;
  for (const auto& e : model->Store().elements)
    if (!e.erased && e.type == KROLegacyComposite) composite = e.number;
  ASSERT_NE(composite, 0);
  const size_t before = model->Store().elements.size();
  int32_t copy = 0, err = 0;
  ASSERT_EQ(KROLegacyCopyElement(model, composite, model, copy, err), 0);
  EXPECT_EQ(model->Store().elements.size(), before + 4);  // the composite and its 3 segments
  const kro_legacy::Element& source = model->Store().elements[static_cast<size_t>(composite) - 1];
  const kro_legacy::Element& made = model->Store().elements[static_cast<size_t>(copy) - 1];
  EXPECT_EQ(made.record, source.record);
  ASSERT_EQ(made.links.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_GT(made.links[i], static_cast<int32_t>(before));
    EXPECT_EQ(model->Store().elements[static_cast<size_t>(made.links[i]) - 1].record,
              model->Store().elements[static_cast<size_t>(source.links[i]) - 1].record);
  }
  EXPECT_EQ(KROLegacyCopyElement(model, model->GetCurrentWorkspace(), model, copy, err), KROLegacyErrWrongType);
  EXPECT_EQ(KROLegacyCopyElement(model, 99999, model, copy, err), KROLegacyErrNoElement);
  EXPECT_EQ(model->Store().elements.size(), before + 4);

  NOVRAModel* two = nullptr;
  ASSERT_EQ(gimread(kro_legacy_fixtures::FixturePath("T").c_str(), two, err), 0);
  int32_t solid = 0;
  for (const auto& e : two->Store().elements)
    if (!e.erased && e.type == KROLegacySolid) solid = e.number;
  NOVRAModel* into = NOVRAModel::Create("copies");
  ASSERT_EQ(KROLegacyCopyElement(two, solid, into, copy, err), 0);
  std::vector<std::vector<unsigned char>> records;
  ASSERT_EQ(gimwriteRecords(into, records, err), 0);
  NOVRAModel* again = nullptr;
  EXPECT_EQ(gimreadRecords(records, again, err), 0);
  if (again) NOVRAModel::Close(again);
  NOVRAModel::Close(into);
  NOVRAModel::Close(two);
}

// A copy into a model of a coarser tolerance is checked against it: a line
// long enough in the source but too short in the target is refused, the
// target left as it was; a longer one is copied and the target still reads
// back.
TEST_F(Transform, CopiesTooShortForTheTargetsToleranceAreRefused) {
  model = NOVRAModel::Create("fine");
  int32_t err = 0;
  ASSERT_EQ(gistol(model, 0.00001, 0.00001, 1000, 0.00001, 0.00001, err), 0);
  const double origin[3] = {1, 2, 3}, shortEnd[3] = {1.0005, 2, 3}, longEnd[3] = {1, 2.5, 3};
  const int32_t tiny = kro_legacy_fixtures::MakeLineElement(model, origin, shortEnd);
  const int32_t line = kro_legacy_fixtures::MakeLineElement(model, origin, longEnd);
  ASSERT_NE(tiny, 0);
  ASSERT_NE(line, 0);
  NOVRAModel* coarse = NOVRAModel::Create("coarse");
  const size_t before = coarse->Store().elements.size();
  int32_t copy = 0;
  EXPECT_EQ(KROLegacyCopyElement(model, tiny, coarse, copy, err), KROLegacyErrDegenerate);
  EXPECT_EQ(copy, 0);
  EXPECT_EQ(coarse->Store().elements.size(), before);
  ASSERT_EQ(KROLegacyCopyElement(model, line, coarse, copy, err), 0);
  EXPECT_NE(copy, 0);
  // The same model takes its own short line.
  ASSERT_EQ(KROLegacyCopyElement(model, tiny, model, copy, err), 0);
  std::vector<std::vector<unsigned char>> records;
  ASSERT_EQ(gimwriteRecords(coarse, records, err), 0);
  NOVRAModel* again = nullptr;
  EXPECT_EQ(gimreadRecords(records, again, err), 0);
  if (again) NOVRAModel::Close(again);
  NOVRAModel::Close(coarse);
}
