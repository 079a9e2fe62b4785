// Curves reversed, cut, laid and projected on planes and made edges; skins
// and volumes whose senses are found from their faces; the volume test and
// the mass analysis; the current workspace set by its number.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KRODowngradeRoutines.h"
#include "KROLegacyCreate.h"
#include "KROLegacyFixtures.h"
#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KROLegacySolidBuild.h"
#include "KROLegacyStore.h"
#include "KROLegacyTypes.h"
#include "NOVRAModel.h"

namespace {

using namespace kro_legacy_fixtures;

constexpr double kTight = 1.0e-9;

class OlderRoutines : public ::testing::Test {
 protected:
  void SetUp() override { model = NOVRAModel::Create("older routines"); }
  void TearDown() override { NOVRAModel::Close(model); }
  const kro_legacy::Element* Find(int32_t n) {
    const auto& all = model->Store().elements;
    if (n < 1 || n > static_cast<int32_t>(all.size()) || all[static_cast<size_t>(n - 1)].erased) return nullptr;
    return &all[static_cast<size_t>(n - 1)];
  }
  void Point(int32_t curve, double t, double p[3]) {
    int32_t err = 0;
    ASSERT_EQ(KROLegacyCurveEval(model, curve, t, p, nullptr, nullptr, err), 0);
  }
  void Range(int32_t curve, double range[2]) {
    int32_t err = 0;
    double p[3];
    ASSERT_EQ(KROLegacyCurveEval(model, curve, 0, p, nullptr, range, err), 0);
  }
  // A cubic NURBS curve with one interior knot, rational, off z = 0.
  int32_t Cubic() {
    const double poles[15] = {0, 0, 1, 2, 3, -1, 4, -1, 2, 6, 2, 0, 8, 0, 3};
    const double weights[5] = {1, 2, 1, 0.5, 1};
    const double knots[3] = {0, 1, 3};
    const int32_t mults[3] = {4, 1, 4};
    int32_t e = 0, err = 0;
    EXPECT_EQ(KROLegacyMakeNurbsCurve(model, 3, 5, poles, weights, 3, knots, mults, 0, 3, e, err), 0);
    return e;
  }
  NOVRAModel* model = nullptr;
};

double Gap(const double a[3], const double b[3]) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

}  // namespace

// Reversing keeps every point, met at the mirrored parameter: lines and
// conics over the negated range, NURBS curves over the mirrored one.
TEST_F(OlderRoutines, ReversedCurvesKeepTheirPoints) {
  const double a[3] = {1, 2, 3}, b[3] = {4, -2, 8}, centre[3] = {1, 1, 1};
  const double axis[9] = {0.6, 0.8, 0, -0.8, 0.6, 0, 0, 0, 1};  // by rows: columns normal, x, y
  int32_t line = MakeLineElement(model, a, b), circle = 0, ellipse = 0, err = 0;
  ASSERT_EQ(giwcir(model, axis, centre, 3, 20, 250, circle, err), 0);
  ASSERT_EQ(giwell(model, axis, centre, 4, 1.5, 0.4, -30, 100, ellipse, err), 0);
  const int32_t nurbs = Cubic();
  for (int32_t curve : {line, circle, ellipse, nurbs}) {
    double before[2], after[2];
    Range(curve, before);
    std::vector<std::vector<double>> points;
    for (int i = 0; i <= 8; ++i) {
      std::vector<double> p(3);
      Point(curve, before[0] + (before[1] - before[0]) * i / 8, p.data());
      points.push_back(p);
    }
    ASSERT_EQ(mnpinv(model, curve, err), 0) << curve;
    Range(curve, after);
    EXPECT_NEAR(after[1] - after[0], before[1] - before[0], kTight) << curve;
    for (int i = 0; i <= 8; ++i) {
      double p[3];
      // The point that was at fraction i / 8 is now at 1 - i / 8.
      Point(curve, after[1] - (after[1] - after[0]) * i / 8, p);
      EXPECT_LT(Gap(p, points[static_cast<size_t>(i)].data()), kTight) << curve << " " << i;
    }
  }
  // Twice: the record as it was.
  const std::vector<double> record = Find(nurbs)->record;
  ASSERT_EQ(mnpinv(model, nurbs, err), 0);
  ASSERT_EQ(mnpinv(model, nurbs, err), 0);
  EXPECT_EQ(Find(nurbs)->record, record);
  // A curve an edge is made of, and a plane, stay as they are.
  const double o[3] = {0, 0, 0}, x[3] = {10, 0, 0};
  const int32_t plane = MakePlaneElement(model, o), edgeLine = MakeLineElement(model, o, x);
  SegmentUse(model, 0, plane, edgeLine, 0, 0, 10, 0, 0, 10);
  const std::vector<double> kept = Find(edgeLine)->record;
  EXPECT_EQ(mnpinv(model, edgeLine, err), KROLegacyErrArgument);
  EXPECT_EQ(Find(edgeLine)->record, kept);
  EXPECT_EQ(mnpinv(model, plane, err), KROLegacyErrWrongType);
}

// Cutting keeps the part on the side asked for; a point off the curve or
// outside its span, and a NURBS curve, are refused and change nothing.
TEST_F(OlderRoutines, CurvesCutAtAPoint) {
  const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, centre[3] = {0, 0, 0};
  // The circle in the plane x = 0 (columns: normal x, then y and z), from
  // +y towards +z.
  const double axis[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const int32_t line = MakeLineElement(model, a, b);
  int32_t circle = 0, err = 0;
  ASSERT_EQ(giwcir(model, axis, centre, 2, 0, 270, circle, err), 0);
  double range[2], p[3];
  const double at[3] = {4, 0, 0};
  ASSERT_EQ(courel(model, line, at, 0, err), 0);
  Range(line, range);
  Point(line, range[0], p);
  EXPECT_LT(Gap(p, at), kTight);
  const double later[3] = {7, 0, 0};
  ASSERT_EQ(courel(model, line, later, 1, err), 0);
  Range(line, range);
  Point(line, range[1], p);
  EXPECT_LT(Gap(p, later), kTight);
  // The circle at its quarter turn (0, 0, 2): 90 degrees.
  const double top[3] = {0, 0, 2};
  ASSERT_EQ(courel(model, circle, top, 1, err), 0);
  const std::vector<double>& r = Find(circle)->record;
  EXPECT_NEAR(r[13], 0, kTight);
  EXPECT_NEAR(r[14], 90, kTight);
  const std::vector<double> kept = r;
  const double off[3] = {0, 1, 1}, outside[3] = {0, 0, -2};
  EXPECT_EQ(courel(model, circle, off, 0, err), KROLegacyErrArgument);
  EXPECT_EQ(courel(model, circle, outside, 0, err), KROLegacyErrArgument);
  EXPECT_EQ(courel(model, circle, top, 2, err), KROLegacyErrArgument);
  EXPECT_EQ(Find(circle)->record, kept);
  const double start[3] = {0, 0, 1};
  EXPECT_EQ(courel(model, Cubic(), start, 0, err), KROLegacyErrWrongType);
}

// A line on an oblique plane laid on it and made an edge: its pcurve, in
// the plane's coordinates, runs between its ends exactly; a line off the
// plane is refused.
TEST_F(OlderRoutines, LineLaidOnAPlaneBecomesAnExactEdge) {
  const double origin[3] = {1, 2, 3}, first[3] = {1, 1, 0}, second[3] = {0, 1, 2};
  int32_t plane = 0, err = 0;
  ASSERT_EQ(gcwpln(model, origin, first, second, plane, err), 0);
  // The points of parameters (2, -1) and (-3, 4).
  const double a[3] = {1 + 2, 2 + 2 - 1, 3 - 2}, b[3] = {1 - 3, 2 - 3 + 4, 3 + 8};
  const int32_t line = MakeLineElement(model, a, b);
  int32_t onPlane = 0, edge = 0;
  ASSERT_EQ(gslplp(model, line, plane, onPlane, err), 0);
  EXPECT_EQ(Find(onPlane)->support, plane);
  int32_t ignored = 0;
  ASSERT_EQ(gieras(model, line, ignored), 0);  // the 3D line goes, the one on the plane stays
  ASSERT_EQ(gisedg(model, onPlane, 0, edge, err), 0);
  double limits[2], uv[2];
  ASSERT_EQ(KROLegacyFaceUseEval(model, edge, 0, uv, nullptr, limits, err), 0);
  ASSERT_EQ(KROLegacyFaceUseEval(model, edge, limits[0], uv, nullptr, nullptr, err), 0);
  EXPECT_NEAR(uv[0], 2, kTight);
  EXPECT_NEAR(uv[1], -1, kTight);
  ASSERT_EQ(KROLegacyFaceUseEval(model, edge, limits[1], uv, nullptr, nullptr, err), 0);
  EXPECT_NEAR(uv[0], -3, kTight);
  EXPECT_NEAR(uv[1], 4, kTight);
  model->EntityFromJele(edge)->MakeCurrent();
  double length = 0;
  ASSERT_EQ(ysismp(edge, length, err), 0);
  EXPECT_NEAR(length, Gap(a, b), kTight);
  // The curve is the edge's now: a second edge of it is refused.
  int32_t again = 0;
  EXPECT_EQ(gisedg(model, onPlane, 0, again, err), KROLegacyErrArgument);
  const double off[3] = {a[0], a[1], a[2] + 1};
  int32_t away = 0;
  EXPECT_EQ(gslplp(model, MakeLineElement(model, off, b), plane, away, err), KROLegacyErrArgument);
  EXPECT_EQ(away, 0);
}

// The line between two points laid on a plane in one call leaves the model
// the three calls leave (gcwln, gslplp, gieras of the first line): the same
// saved bytes, the same answer and the same stage, on an oblique plane and
// a turned one, the ends on the plane, one end off it, and the ends
// together; in a model already holding a box, whose elements stay as they
// were.
TEST(LineOnPlane, LeavesTheModelTheThreeCallsLeave) {
  struct Case {
    const char* name;
    double origin[3], first[3], second[3];
    double a[3], b[3];
    int32_t stage;  // the step that answers, 0 when both succeed
  };
  // The oblique plane of the test above, and a plane turned about z.
  const double c = std::cos(0.7), s = std::sin(0.7);
  const Case cases[] = {
      {"oblique", {1, 2, 3}, {1, 1, 0}, {0, 1, 2}, {3, 3, 1}, {-2, 3, 11}, 0},
      {"turned", {5, -4, 2}, {c, s, 0}, {0, 0, 1}, {5 + 3 * c, -4 + 3 * s, 2 - 1}, {5 - 2 * c, -4 - 2 * s, 2 + 7}, 0},
      {"one end off", {1, 2, 3}, {1, 1, 0}, {0, 1, 2}, {3, 3, 2}, {-2, 3, 11}, 2},
      {"ends together", {1, 2, 3}, {1, 1, 0}, {0, 1, 2}, {3, 3, 1}, {3, 3, 1}, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<std::vector<unsigned char>> bytes[2];
    int32_t answers[2] = {-1, -1}, made[2] = {0, 0}, stages[2] = {0, 0};
    for (int way = 0; way < 2; ++way) {
      NOVRAModel* model = NOVRAModel::Create("line on plane");
      int32_t plane = 0, err = 0;
      ASSERT_NE(MakeB(model), 0);
      ASSERT_EQ(gcwpln(model, k.origin, k.first, k.second, plane, err), 0);
      if (way == 0) {
        int32_t line = 0, ignored = 0;
        answers[0] = gcwln(model, k.a, 1, k.b, 1, line, err);
        stages[0] = answers[0] ? 1 : 0;
        if (!answers[0]) {
          answers[0] = gslplp(model, line, plane, made[0], err);
          stages[0] = answers[0] ? 2 : 0;
          EXPECT_EQ(gieras(model, line, ignored), 0);
        }
      } else {
        answers[1] = KROLegacyLineOnPlane(model, k.a, k.b, plane, made[1], stages[1], err);
        EXPECT_EQ(err, answers[1]);
        if (!answers[1]) stages[1] = 0;
      }
      ASSERT_EQ(gimwriteRecords(model, bytes[way], err), 0);
      NOVRAModel::Close(model);
    }
    EXPECT_EQ(answers[1], answers[0]);
    EXPECT_EQ(stages[1], k.stage);
    EXPECT_EQ(stages[0], k.stage);
    EXPECT_EQ(made[1], made[0]);
    EXPECT_EQ(made[1] != 0, k.stage == 0);
    EXPECT_TRUE(bytes[1] == bytes[0]);
  }
}

// A rational cubic projected onto an oblique plane: each of its points
// goes to its foot on the plane (the projection is affine, so exact), and
// the edge made of it has its pcurve on those feet.
TEST_F(OlderRoutines, CurveProjectedOntoAPlaneAndMadeAnEdge) {
  const double origin[3] = {0, 0, 0.5}, first[3] = {1, 0, 1}, second[3] = {0, 2, 0};
  int32_t plane = 0, err = 0;
  ASSERT_EQ(gcwpln(model, origin, first, second, plane, err), 0);
  const int32_t cubic = Cubic();
  int32_t projected = 0, edge = 0;
  ASSERT_EQ(gscpmb(model, cubic, plane, nullptr, projected, err), 0);
  ASSERT_EQ(gisedg(model, projected, 0, edge, err), 0);
  const double n[3] = {-1 / std::sqrt(2.0), 0, 1 / std::sqrt(2.0)};
  for (int i = 0; i <= 12; ++i) {
    const double t = 3.0 * i / 12;
    double p[3], q[3], uv[2], s[9];
    Point(cubic, t, p);
    Point(projected, t, q);
    const double d = (p[0] - origin[0]) * n[0] + (p[1] - origin[1]) * n[1] + (p[2] - origin[2]) * n[2];
    const double foot[3] = {p[0] - d * n[0], p[1] - d * n[1], p[2] - d * n[2]};
    EXPECT_LT(Gap(q, foot), kTight) << t;
    ASSERT_EQ(KROLegacyFaceUseEval(model, edge, t, uv, nullptr, nullptr, err), 0);
    ASSERT_EQ(KROLegacySupportEval(model, plane, uv[0], uv[1], s, nullptr, nullptr, err), 0);
    EXPECT_LT(Gap(s, foot), kTight) << t;
  }
  // Only planes take a projection.
  const int32_t box = MakeB(model);
  EXPECT_EQ(gscpmb(model, cubic, box, nullptr, projected, err), KROLegacyErrWrongType);
}

// An edge on a NURBS support: the support's knot data must be given as
// they are; the 3D curve made beforehand becomes the edge's.
TEST_F(OlderRoutines, EdgeOnANurbsSupport) {
  // The bilinear patch over [0, 2] x [0, 1]: (u, v) to (u, v, 0), one
  // interior knot in u.
  const double poles[18] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 1, 0, 1, 1, 0, 2, 1, 0};
  const double ku[3] = {0, 1, 2}, kv[2] = {0, 1};
  const int32_t mu[3] = {2, 1, 2}, mv[2] = {2, 2};
  const double limits[4] = {0, 2, 0, 1};
  int32_t surface = 0, err = 0;
  ASSERT_EQ(KROLegacyMakeNurbsSurface(model, 1, 1, 3, 2, poles, nullptr, 3, ku, mu, 2, kv, mv, limits, surface,
                                      err),
            0);
  const double from[3] = {0.5, 0.25, 0}, to[3] = {1.5, 0.75, 0};
  const double line3[6] = {0.5, 0.25, 0, 1.5, 0.75, 0}, knots3[2] = {0, 1};
  const int32_t mults3[2] = {2, 2};
  int32_t space = 0;
  ASSERT_EQ(KROLegacyMakeNurbsCurve(model, 1, 2, line3, nullptr, 2, knots3, mults3, 0, 1, space, err), 0);
  const double uv[4] = {0.5, 0.25, 1.5, 0.75}, full[4] = {0, 0, 1, 1};
  const int32_t totals[2] = {2, 4};
  int32_t curve = 0, edge = 0;
  const int32_t wrong[3] = {2, 2, 2};
  EXPECT_EQ(gcwnen(model, surface, 1, 3, ku, wrong, 1, 2, kv, mv, 2, uv, 1, full, 0, 1, 2, totals, space, curve, edge,
                   err),
            KROLegacyErrKnots);
  EXPECT_EQ(edge, 0);
  ASSERT_EQ(gcwnen(model, surface, 1, 3, ku, mu, 1, 2, kv, mv, 2, uv, 1, full, 0, 1, 2, totals, space, curve, edge,
                   err),
            0);
  EXPECT_EQ(curve, space);
  model->EntityFromJele(edge)->MakeCurrent();
  double ends[6];
  ASSERT_EQ(tmnext(edge, ends, err), 0);
  EXPECT_LT(Gap(ends, from), kTight);
  EXPECT_LT(Gap(ends + 3, to), kTight);
  const int32_t plane = MakePlaneElement(model, from);
  EXPECT_EQ(gcwnen(model, plane, 1, 3, ku, mu, 1, 2, kv, mv, 2, uv, 1, full, 0, 1, 2, totals, space, curve, edge, err),
            KROLegacyErrWrongType);
}

// Skins whose senses follow from their first face: the cylinder's faces
// (a seam on the side face) in mode 1 and 2; two faces sharing no edge are
// refused and make nothing.
TEST_F(OlderRoutines, SkinsOrientedFromTheirFirstFace) {
  const int32_t volume = MakeC(model);
  const kro_legacy::Element* v = Find(volume);
  const std::vector<int32_t> faces(v->links.begin(), v->links.end());
  const std::vector<double> given(v->record.begin() + 2, v->record.end());  // after the shell count and size
  ASSERT_EQ(faces.size(), 3u);
  for (int32_t mode : {1, 2}) {
    int32_t skin = 0, err = 0;
    ASSERT_EQ(gcwski(model, 3, faces.data(), nullptr, mode, skin, err), 0);
    const kro_legacy::Element* s = Find(skin);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->type, KROLegacySkin);
    const double first = mode == 1 ? 1 : -1;
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(s->record[i], given[i] * given[0] * first) << mode << " " << i;
  }
  const int32_t box = MakeB(model);
  int32_t previous = 0, lump = 0, err = 0;
  model->EntityFromJele(box)->MakeCurrent();
  ASSERT_EQ(lecchn(KROLegacyChainMembers, box, previous, lump), 0);
  const std::vector<int32_t> sides(Find(lump)->links.begin(), Find(lump)->links.end());
  const size_t count = model->Store().elements.size();
  int32_t skin = 0;
  // The box's faces: the bottom and the top share no edge.
  int32_t apart[2] = {sides[0], 0};
  for (size_t i = 1; i < sides.size() && !apart[1]; ++i) {
    std::vector<int32_t> sets;
    const int32_t pair[2] = {sides[0], sides[i]};
    ASSERT_EQ(tocxfa(model, 0, 1, 2, pair, sets, err), 0);
    if (sets[0] == 2) apart[1] = sides[i];
  }
  EXPECT_EQ(gcwski(model, 2, apart, nullptr, 1, skin, err), KROLegacyErrArgument);
  EXPECT_EQ(skin, 0);
  EXPECT_EQ(gcwski(model, 3, faces.data(), nullptr, 3, skin, err), KROLegacyErrArgument);
  EXPECT_EQ(model->Store().elements.size(), count);
}

// Volumes whose senses are found: the cylinder's faces given alone, and a
// box with a box-shaped cavity (1000 - 27); an open shell is refused.
TEST_F(OlderRoutines, VolumesFindTheirSenses) {
  const int32_t given = MakeC(model);
  const std::vector<int32_t> faces(Find(given)->links.begin(), Find(given)->links.end());
  const int32_t shell[1] = {3};
  int32_t volume = 0, err = 0;
  ASSERT_EQ(gcwvol(model, 1, shell, faces.data(), volume, err), 0);
  EXPECT_EQ(Find(volume)->record, Find(given)->record);
  double v = 0, centre[3];
  ASSERT_EQ(ansvo(model, volume, v, centre, err), 0);
  EXPECT_NEAR(v, 250 * std::acos(-1.0), 1.0e-6);
  // Outer box [0, 10]^3, cavity [3, 6]^3.
  const double outerCorner[3] = {0, 0, 0}, outerSize[3] = {10, 10, 10};
  const double innerCorner[3] = {3, 3, 3}, innerSize[3] = {3, 3, 3};
  int32_t outer = 0, inner = 0;
  ASSERT_EQ(KROLegacyMakeBoxLump(model, outerCorner, outerSize, outer, err), 0);
  ASSERT_EQ(KROLegacyMakeBoxLump(model, innerCorner, innerSize, inner, err), 0);
  std::vector<int32_t> both(Find(outer)->links.begin(), Find(outer)->links.end());
  both.insert(both.end(), Find(inner)->links.begin(), Find(inner)->links.end());
  const int32_t shells[2] = {6, 6};
  ASSERT_EQ(gcwvol(model, 2, shells, both.data(), volume, err), 0);
  ASSERT_EQ(ansvo(model, volume, v, centre, err), 0);
  EXPECT_NEAR(v, 1000 - 27, 1.0e-9);
  // An open shell (five of the box's faces) is refused.
  const int32_t five[1] = {5};
  const size_t count = model->Store().elements.size();
  EXPECT_NE(gcwvol(model, 1, five, both.data(), volume, err), 0);
  EXPECT_EQ(volume, 0);
  // The elements made for the measure are erased: only erased numbers added.
  for (size_t i = count; i < model->Store().elements.size(); ++i) EXPECT_TRUE(model->Store().elements[i].erased);
}

// The volume test and the mass analysis read once.
TEST_F(OlderRoutines, VolumeTestAndMassAnalysis) {
  const int32_t box = MakeB(model);
  int32_t answer = -1, err = 0;
  ASSERT_EQ(vorvol(model, box, 1, answer, err), 0);
  EXPECT_EQ(answer, 0);
  int32_t previous = 0, lump = 0;
  model->EntityFromJele(box)->MakeCurrent();
  ASSERT_EQ(lecchn(KROLegacyChainMembers, box, previous, lump), 0);
  const kro_legacy::Element* l = Find(lump);
  std::vector<int32_t> five(l->links.begin(), l->links.begin() + 5);
  std::vector<int32_t> senses;
  for (size_t i = 0; i < 5; ++i) senses.push_back(static_cast<int32_t>(l->record[i]));
  int32_t open = 0;
  ASSERT_EQ(KROLegacyMakeLump(model, 5, five.data(), senses.data(), open, err), 0);
  ASSERT_EQ(vorvol(model, open, 1, answer, err), 0);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(vorvol(model, open, 2, answer, err), KROLegacyErrArgument);
  EXPECT_EQ(vorvol(model, five[0], 1, answer, err), KROLegacyErrWrongType);
  int32_t analysis = 0;
  ASSERT_EQ(gsdifv(model, box, 1.0, analysis, err), 0);
  double volume = 0, centre[3];
  ASSERT_EQ(girana(analysis, volume, centre, err), 0);
  EXPECT_NEAR(volume, 6000, 1.0e-6);
  EXPECT_NEAR(centre[0], 5, 1.0e-9);
  EXPECT_NEAR(centre[1], 10, 1.0e-9);
  EXPECT_NEAR(centre[2], 15, 1.0e-9);
  EXPECT_EQ(girana(analysis, volume, centre, err), KROLegacyErrArgument);
  EXPECT_NE(gsdifv(model, open, 1.0, analysis, err), 0);
  EXPECT_EQ(gsdifv(model, box, 0.0, analysis, err), KROLegacyErrArgument);
}

// The workspace named becomes the current one; what is no workspace is
// refused.
TEST_F(OlderRoutines, WorkspaceMadeCurrentByItsNumber) {
  int32_t workspace = 0, err = 0, current = 0;
  ASSERT_EQ(giwwsp(model, workspace, err), 0);
  model->EntityFromJele(workspace)->MakeCurrent();
  ASSERT_EQ(zapges(workspace), 0);
  ASSERT_EQ(gircur(model, current, err), 0);
  EXPECT_EQ(current, workspace);
  const double o[3] = {0, 0, 0};
  const int32_t plane = MakePlaneElement(model, o);
  EXPECT_EQ(Find(plane)->workspace, workspace);
  EXPECT_EQ(zapges(plane), KROLegacyErrWrongType);
  EXPECT_EQ(zapges(99999), KROLegacyErrNoElement);
}

// A skin of the unbounded face of an oblique plane: one face within the
// model's size, its loop the square about the plane's origin, each side a
// line laid on the plane; refusals make nothing.
TEST_F(OlderRoutines, SkinOfAPlaneWithinTheModelSize) {
  double tolerances[5];
  int32_t err = 0;
  ASSERT_EQ(girtol(model, tolerances[0], tolerances[1], tolerances[2], tolerances[3], tolerances[4], err), 0);
  const double size = tolerances[2];
  const double origin[3] = {1, 2, 3}, first[3] = {0, 0.6, 0.8}, second[3] = {1, 0, 0};
  int32_t plane = 0;
  ASSERT_EQ(gcwpln(model, origin, first, second, plane, err), 0);
  int32_t skin = 0;
  const int32_t box = MakeB(model);
  const size_t before = model->Store().elements.size();
  EXPECT_EQ(plnfr2(model, plane, 0, skin, err), KROLegacyErrArgument);
  EXPECT_EQ(plnfr2(model, box, 1, skin, err), KROLegacyErrWrongType);
  EXPECT_EQ(skin, 0);
  EXPECT_EQ(model->Store().elements.size(), before);
  ASSERT_EQ(plnfr2(model, plane, -1, skin, err), 0);
  const kro_legacy::Element* s = Find(skin);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->type, KROLegacySkin);
  EXPECT_EQ(s->record, std::vector<double>{-1});
  ASSERT_EQ(s->links.size(), 1u);
  const kro_legacy::Element* face = Find(s->links[0]);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->support, plane);
  ASSERT_EQ(face->links.size(), 1u);
  const std::vector<int32_t> uses = Find(face->links[0])->links;
  ASSERT_EQ(uses.size(), 4u);
  // The corners in the plane's coordinates, counterclockwise.
  const double corners[4][2] = {{-size, -size}, {size, -size}, {size, size}, {-size, size}};
  for (size_t i = 0; i < 4; ++i) {
    double limits[2], uv[2];
    ASSERT_EQ(KROLegacyFaceUseEval(model, uses[i], 0, uv, nullptr, limits, err), 0);
    ASSERT_EQ(KROLegacyFaceUseEval(model, uses[i], limits[0], uv, nullptr, nullptr, err), 0);
    EXPECT_NEAR(uv[0], corners[i][0], size * kTight);
    EXPECT_NEAR(uv[1], corners[i][1], size * kTight);
  }
  // No 3D line is left beside the four on the plane.
  int lines = 0;
  for (size_t i = before; i < model->Store().elements.size(); ++i) {
    const kro_legacy::Element& e = model->Store().elements[i];
    if (!e.erased && e.userType == KROLegacyLine) {
      ++lines;
      EXPECT_EQ(e.support, plane);
    }
  }
  EXPECT_EQ(lines, 4);
}
