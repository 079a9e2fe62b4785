#ifndef LegacyFixtures_h
#define LegacyFixtures_h
// Older models for the tests: a fresh model per test and builders of the
// usual elements.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "KROLegacyCreate.h"
#include "KROLegacyRoutines.h"
#include "NOVRAModel.h"

namespace legacy_test {

// Test names of a table whose rows have a name: its letters and digits.
template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name;
  for (const char* c = info.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
}

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override { model = NOVRAModel::Create("test"); }
  void TearDown() override { NOVRAModel::Close(model); }

  // Helpers that expect success and answer the element.
  int32_t Point(double x, double y, double z) {
    int32_t e = 0, err = 0;
    EXPECT_EQ(giwpt(model, x, y, z, e, err), 0);
    return e;
  }
  int32_t Line(double t0, double t1, const std::vector<double>& dir, const std::vector<double>& origin) {
    const double line[8] = {t0, t1, dir[0], dir[1], dir[2], origin[0], origin[1], origin[2]};
    int32_t e = 0, err = 0;
    EXPECT_EQ(giwln(model, line, e, err), 0);
    return e;
  }
  // Circle of radius r about centre in the plane of directions d1, d2.
  int32_t Circle(const std::vector<double>& centre, const std::vector<double>& d1, const std::vector<double>& d2,
                 double r, double a0, double a1) {
    const double axis[9] = {0, d1[0], d2[0], 0, d1[1], d2[1], 0, d1[2], d2[2]};
    int32_t e = 0, err = 0;
    EXPECT_EQ(giwcir(model, axis, centre.data(), r, a0, a1, e, err), 0);
    return e;
  }
  // A cubic B-spline of 13 poles over knots 0..10.
  int32_t CubicCurve() {
    std::vector<double> poles;
    for (int i = 0; i < 13; ++i) {
      poles.push_back(2.0 * i);
      poles.push_back(std::sin(1.3 * i) * 2);
      poles.push_back(std::cos(0.7 * i));
    }
    std::vector<double> knots;
    std::vector<int32_t> mults;
    for (int i = 0; i <= 10; ++i) {
      knots.push_back(i);
      mults.push_back(i == 0 || i == 10 ? 4 : 1);
    }
    int32_t e = 0, err = 0;
    EXPECT_EQ(KROLegacyMakeNurbsCurve(model, 3, 13, poles.data(), nullptr, 11, knots.data(), mults.data(), 0, 10,
                                      e, err),
              0);
    return e;
  }
  // Cylinder r = 5 from (0,0,0) to (0,0,10), angle 0 along x.
  int32_t Cylinder() {
    const double def[12] = {0, 0, 0, 0, 0, 0, 10, 5, 0, 1, 0, 0};
    const double lim[4] = {0, 6.283185307179586, 0, 0};
    int32_t e = 0, err = 0;
    EXPECT_EQ(KROLegacyMakeQuadric(model, KROLegacyCylinder, def, lim, e, err), 0);
    return e;
  }
  // An edge on support along curve, its pcurve a 2D line segment.
  int32_t Edge(int32_t support, int32_t curve) {
    const double poles[4] = {0, 4, 31.4, 4};
    const double knots[2] = {0, 1};
    const int32_t mults[2] = {2, 2};
    int32_t e = 0, err = 0;
    EXPECT_EQ(KROLegacyMakeEdge(model, support, curve, 1, 2, poles, nullptr, 2, knots, mults, 0, 1, e, err), 0);
    return e;
  }

  NOVRAModel* model = nullptr;
};

}  // namespace legacy_test

#endif
