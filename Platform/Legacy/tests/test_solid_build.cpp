// Faces chained from loose face uses, edges merged across faces, lumps,
// edge codes, and the volume of closed elements by the divergence theorem
// (boxes in place and turned, a cylinder).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "KRODowngradeRoutines.h"
#include "KROLegacyCreate.h"
#include "KROLegacyFixtures.h"
#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KROLegacySolidBuild.h"
#include "KROLegacyStore.h"
#include "KROLegacyTopology.h"
#include "KROLegacyTypes.h"
#include "KROMathConstants.h"
#include "NOVRAModel.h"

namespace {

using namespace kro_legacy_fixtures;

// Measures against their closed forms, as a share of the box's size.
constexpr double kShare = 1.0e-9;

class SolidBuild : public ::testing::Test {
 protected:
  void SetUp() override { model = NOVRAModel::Create("solid build"); }
  void TearDown() override { NOVRAModel::Close(model); }
  int32_t Live() {
    int32_t n = 0;
    for (const auto& e : model->Store().elements) n += !e.erased;
    return n;
  }
  // An element of the model's store (read directly: the test sees records).
  const kro_legacy::Element* Find(int32_t n) {
    const auto& all = model->Store().elements;
    if (n < 1 || n > static_cast<int32_t>(all.size()) || all[static_cast<size_t>(n - 1)].erased) return nullptr;
    return &all[static_cast<size_t>(n - 1)];
  }
  int32_t Plane(const double origin[3], const double first[3], const double second[3]) {
    int32_t e = 0, err = 0;
    EXPECT_EQ(gcwpln(model, origin, first, second, e, err), 0);
    return e;
  }
  NOVRAModel* model = nullptr;
};

// The square [0, 10]^2 of z = 0 as four loose uses (lines of their own)
// given round the square but with pcurves running either way.
struct Square {
  int32_t plane = 0;
  int32_t uses[4] = {0, 0, 0, 0};
};

Square MakeSquare(NOVRAModel* model, bool clockwise) {
  Square s;
  const double o[3] = {0, 0, 0};
  s.plane = MakePlaneElement(model, o);
  const double c[4][3] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  for (int i = 0; i < 4; ++i) {
    const int j = clockwise ? (4 - i) % 4 : i, k = clockwise ? (j + 3) % 4 : (j + 1) % 4;
    // Every other pcurve against the way round.
    const double* a = i % 2 ? c[k] : c[j];
    const double* b = i % 2 ? c[j] : c[k];
    const int32_t line = MakeLineElement(model, a, b);
    s.uses[i] = SegmentUse(model, 0, s.plane, line, a[0], a[1], b[0], b[1], 0, 10);
  }
  return s;
}

}  // namespace

TEST_F(SolidBuild, BoxVolumeAndCentreInPlaceAndTurned) {
  const int32_t box = MakeB(model);
  double volume = 0, centre[3];
  int32_t err = 0;
  ASSERT_EQ(ansvo(model, box, volume, centre, err), 0);
  EXPECT_NEAR(volume, 6000, 6000 * kShare);
  EXPECT_NEAR(centre[0], 5, kShare * 30);
  EXPECT_NEAR(centre[1], 10, kShare * 30);
  EXPECT_NEAR(centre[2], 15, kShare * 30);
  // Its lump alone gives the same.
  std::vector<int32_t> lumps;
  int32_t previous = 0, next = 0;
  model->EntityFromJele(box)->MakeCurrent();
  ASSERT_EQ(lecchn(KROLegacyChainMembers, box, previous, next), 0);
  double lumpVolume = 0;
  ASSERT_EQ(ansvo(model, next, lumpVolume, nullptr, err), 0);
  EXPECT_NEAR(lumpVolume, 6000, 6000 * kShare);
  // Turned about an oblique axis and moved: the same volume, the centre moved.
  const double axis[3] = {1 / std::sqrt(3.0), 1 / std::sqrt(3.0), 1 / std::sqrt(3.0)}, angle = 0.7;
  const double cs = std::cos(angle), sn = std::sin(angle), t = 1 - cs;
  const double& x = axis[0];
  const double& y = axis[1];
  const double& z = axis[2];
  const double m[12] = {t * x * x + cs,     t * x * y - sn * z, t * x * z + sn * y, t * x * y + sn * z,
                        t * y * y + cs,     t * y * z - sn * x, t * x * z - sn * y, t * y * z + sn * x,
                        t * z * z + cs,     3,                  -4,                 7};
  int32_t a = 0, b = 0, c = 0;
  ASSERT_EQ(ytelfx(box, m, 0, 0, a, b, c, err), 0);
  ASSERT_EQ(ansvo(model, box, volume, centre, err), 0);
  EXPECT_NEAR(volume, 6000, 6000 * kShare);
  const double moved[3] = {m[0] * 5 + m[1] * 10 + m[2] * 15 + m[9], m[3] * 5 + m[4] * 10 + m[5] * 15 + m[10],
                           m[6] * 5 + m[7] * 10 + m[8] * 15 + m[11]};
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(centre[k], moved[k], kShare * 30) << k;
}

TEST_F(SolidBuild, CylinderVolumeAndCentre) {
  // The closed cylinder r = 5, h = 10 (two discs and the lateral face
  // across its seam): 250 pi, centre (0, 0, 5).
  const int32_t cylinder = MakeC(model);
  double volume = 0, centre[3];
  int32_t err = 0;
  ASSERT_EQ(ansvo(model, cylinder, volume, centre, err), 0);
  const double pi = std::acos(-1.0);
  EXPECT_NEAR(volume, 250 * pi, 250 * pi * kShare);
  EXPECT_NEAR(centre[0], 0, 10 * kShare);
  EXPECT_NEAR(centre[1], 0, 10 * kShare);
  EXPECT_NEAR(centre[2], 5, 10 * kShare);
}

TEST_F(SolidBuild, VolumeRefusals) {
  double volume = 1;
  int32_t err = 0;
  const double o[3] = {0, 0, 0};
  EXPECT_EQ(ansvo(model, MakePlaneElement(model, o), volume, nullptr, err), KROLegacyErrWrongType);
  EXPECT_EQ(ansvo(model, 9999, volume, nullptr, err), KROLegacyErrNoElement);
}

TEST_F(SolidBuild, FaceChainedAndTurnedMatterOnTheLeft) {
  for (bool clockwise : {false, true}) {
    Square s = MakeSquare(model, clockwise);
    const int32_t size[1] = {4};
    int32_t face = 0, diagnostic = -1, err = 0;
    ASSERT_EQ(crefa2(model, 1, size, s.uses, s.plane, KROLegacyPlane, face, diagnostic, err), 0) << clockwise;
    EXPECT_EQ(diagnostic, 0);
    // The loop: the four uses, chained, counterclockwise about +z.
    const kro_legacy::Element* f = Find(face);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->links.size(), 1u);
    const kro_legacy::Element* loop = Find(f->links[0]);
    ASSERT_EQ(loop->links.size(), 4u);
    double area = 0;
    double previous[2] = {0, 0};
    for (size_t k = 0; k < 4; ++k) {
      double limits[2], from[2], to[2];
      ASSERT_EQ(KROLegacyFaceUseEval(model, loop->links[k], 0, nullptr, nullptr, limits, err), 0);
      const bool along = loop->record[k] > 0;
      KROLegacyFaceUseEval(model, loop->links[k], limits[along ? 0 : 1], from, nullptr, nullptr, err);
      KROLegacyFaceUseEval(model, loop->links[k], limits[along ? 1 : 0], to, nullptr, nullptr, err);
      if (k) EXPECT_LT(std::hypot(from[0] - previous[0], from[1] - previous[1]), kShare) << k;
      area += (from[0] * to[1] - to[0] * from[1]) / 2;
      previous[0] = to[0];
      previous[1] = to[1];
    }
    EXPECT_NEAR(area, 100, 100 * kShare) << clockwise;
  }
}

TEST_F(SolidBuild, FaceRefusalsMakeNothing) {
  Square s = MakeSquare(model, false);
  const int32_t before = Live();
  int32_t face = 0, diagnostic = 0, err = 0;
  // Three sides: the loop does not close.
  const int32_t three[1] = {3};
  EXPECT_EQ(crefa2(model, 1, three, s.uses, s.plane, KROLegacyPlane, face, diagnostic, err), 1);
  EXPECT_EQ(diagnostic, KROLegacyFaceOpenLoop);
  // Sides 1 and 3 only: they do not meet.
  const int32_t apart[2] = {s.uses[0], s.uses[2]}, two[1] = {2};
  EXPECT_EQ(crefa2(model, 1, two, apart, s.plane, KROLegacyPlane, face, diagnostic, err), 1);
  EXPECT_EQ(diagnostic, KROLegacyFaceOpenLoop);
  // A use on another plane.
  const double o[3] = {0, 0, 5};
  const int32_t other = MakePlaneElement(model, o);
  const int32_t four[1] = {4};
  EXPECT_EQ(crefa2(model, 1, four, s.uses, other, KROLegacyPlane, face, diagnostic, err), 1);
  EXPECT_EQ(diagnostic, KROLegacyFaceForeignUse);
  EXPECT_EQ(face, 0);
  EXPECT_EQ(Live(), before + 1);  // the other plane only
}

TEST_F(SolidBuild, EdgesMergedWhenTheirCurvesCoincide) {
  // The x axis from 0 to 10 on z = 0 and on y = 0, each an edge of its own.
  const double o[3] = {0, 0, 0}, ex[3] = {1, 0, 0}, ez[3] = {0, 0, 1}, end[3] = {10, 0, 0};
  const int32_t floor = MakePlaneElement(model, o), wall = Plane(o, ex, ez);
  const int32_t first = SegmentUse(model, 0, floor, MakeLineElement(model, o, end), 0, 0, 10, 0, 0, 10);
  const int32_t second = SegmentUse(model, 0, wall, MakeLineElement(model, o, end), 0, 0, 10, 0, 0, 10);
  // The y axis on z = 0: another curve.
  const double ey[3] = {0, 10, 0};
  const int32_t third = SegmentUse(model, 0, floor, MakeLineElement(model, o, ey), 0, 0, 0, 10, 0, 10);
  int32_t curve1 = 0, curve2 = 0, existing = 0, err = 0, merged = -1;
  ASSERT_EQ(gscted(model, first, curve1, existing, err), 0);
  ASSERT_EQ(gscted(model, second, curve2, existing, err), 0);
  const int32_t before = Live();
  ASSERT_EQ(klumer(model, third, first, merged, err), 0);
  EXPECT_EQ(merged, 0);
  EXPECT_EQ(Live(), before);
  ASSERT_EQ(klumer(model, second, first, merged, err), 0);
  EXPECT_EQ(merged, 1);
  EXPECT_EQ(Live(), before - 2);  // the second record and its curve
  int32_t curve = 0;
  ASSERT_EQ(gscted(model, second, curve, existing, err), 0);
  EXPECT_EQ(curve, curve1);
  int32_t type = 0, subtype = 0;
  model->EntityFromJele(first)->MakeCurrent();
  EXPECT_NE(lectyp(curve2, type, subtype), 0);  // erased
  // Once merged, asking again changes nothing.
  ASSERT_EQ(klumer(model, second, first, merged, err), 0);
  EXPECT_EQ(merged, 1);
  EXPECT_EQ(Live(), before - 2);
  // Edge codes live on the curve.
  int32_t code = 0;
  ASSERT_EQ(soacvf(model, curve1, 1, 2, 126, err), 0);
  ASSERT_EQ(KROLegacyEdgeCode(model, curve1, code, err), 0);
  EXPECT_EQ(code, 126);
  EXPECT_EQ(soacvf(model, first, 1, 2, 123, err), KROLegacyErrWrongType);
}

TEST_F(SolidBuild, LumpOfShellsThenSolid) {
  // The box's six faces taken again into a lump of their own senses.
  const double corner[3] = {0, 0, 0}, lengths[3] = {4, 5, 6};
  int32_t source = 0, err = 0;
  ASSERT_EQ(KROLegacyMakeBoxLump(model, corner, lengths, source, err), 0);
  const kro_legacy::Element* s = Find(source);
  std::vector<int32_t> faces(s->links), senses;
  for (double r : s->record) senses.push_back(static_cast<int32_t>(r));
  const int32_t shells[1] = {6};
  int32_t lump = 0;
  ASSERT_EQ(crevel(model, 0, 1, 1, shells, faces.data(), senses.data(), lump, err), 0);
  double volume = 0;
  ASSERT_EQ(ansvo(model, lump, volume, nullptr, err), 0);
  EXPECT_NEAR(volume, 120, 120 * kShare);
  const int32_t none[1] = {0};
  EXPECT_EQ(crevel(model, 0, 1, 1, none, faces.data(), senses.data(), lump, err), KROLegacyErrArgument);
  EXPECT_EQ(lump, 0);
}

// Wireframes and sets of isolated points: what they refuse, and a solid
// holding one as its member (a face is still no member).
TEST_F(SolidBuild, WireframeAndPointSetRefusals) {
  const double o[3] = {0, 0, 0}, a[3] = {2, 0, 0}, b[3] = {2, 2, 0};
  const int32_t l1 = MakeLineElement(model, o, a), l2 = MakeLineElement(model, a, b);
  int32_t p = 0, plane = 0, e = 0, err = 0;
  ASSERT_EQ(giwpt(model, 1, 1, 1, p, err), 0);
  plane = MakePlaneElement(model, o);
  const int32_t before = Live();
  const int32_t one[1] = {1}, two[1] = {2}, plus[2] = {1, 1};
  const int32_t withPoint[2] = {l1, p}, withPlane[2] = {l1, plane}, lines[2] = {l1, l2};
  EXPECT_EQ(crefr1(model, 1, two, 2, withPoint, 255, plus, e, err), KROLegacyErrWrongType);
  EXPECT_EQ(crefr1(model, 1, two, 2, withPlane, 255, plus, e, err), KROLegacyErrWrongType);
  EXPECT_EQ(crefr1(model, 1, one, 2, lines, 255, plus, e, err), KROLegacyErrArgument);  // counts
  EXPECT_EQ(crefr1(model, 1, two, 2, lines, 255, nullptr, e, err), KROLegacyErrArgument);
  const int32_t twice[2] = {p, p}, notPoints[2] = {p, l1};
  EXPECT_EQ(crefr0(model, 2, twice, e, err), KROLegacyErrArgument);
  EXPECT_EQ(crefr0(model, 2, notPoints, e, err), KROLegacyErrLink);
  EXPECT_EQ(crefr0(model, 0, twice, e, err), KROLegacyErrArgument);
  EXPECT_EQ(Live(), before);
  // Two wires, the second of one line turned.
  const int32_t counts[2] = {1, 1}, senses[2] = {1, -1};
  int32_t frame = 0, solid = 0;
  ASSERT_EQ(crefr1(model, 2, counts, 2, lines, 255, senses, frame, err), 0);
  ASSERT_NE(Find(frame), nullptr);
  EXPECT_EQ(Find(frame)->record, (std::vector<double>{2, 1, 1, 1, -1}));
  // Read back: per wire its edge count, then each edge and its sense.
  int32_t wires = 0;
  KROLegacyWorkArea area;
  ASSERT_EQ(expfr1(frame, wires, area, err), 0);
  EXPECT_EQ(wires, 2);
  ASSERT_EQ(area.words[3], 6);
  const std::vector<int32_t> read(lecwai(area), lecwai(area) + 6);
  EXPECT_EQ(read, (std::vector<int32_t>{1, l1, 1, 1, l2, -1}));
  EXPECT_EQ(detes(area), 0);
  EXPECT_EQ(expfr1(l1, wires, area, err), KROLegacyErrWrongType);
  EXPECT_EQ(wires, 0);
  EXPECT_EQ(area.words[0], 0);
  // A record that no longer matches its links.
  model->Store().elements[static_cast<size_t>(frame) - 1].record[1] = 2;
  EXPECT_EQ(expfr1(frame, wires, area, err), KROLegacyErrRecordSize);
  model->Store().elements[static_cast<size_t>(frame) - 1].record[1] = 1;
  ASSERT_EQ(KROLegacyMakeSolid(model, 1, &frame, solid, err), 0);
  EXPECT_EQ(KROLegacyMakeSolid(model, 1, &frame, e, err), KROLegacyErrArgument);  // already in a solid
  // Not closed: no volume.
  double volume = 0, centre[3];
  EXPECT_NE(ansvo(model, solid, volume, centre, err), 0);
}

// The validity check: a box's lump and its solid are sound, every loop's
// gaps and every shared edge's merges below the point tolerance; three of
// its faces as a lump are open (an invalid volume), as a skin sound; a
// face use moved off its loop by 0.002 shows as two gaps of its class and
// an invalid face; refusals.
TEST_F(SolidBuild, ValidityCheckCountsGapsAndMerges) {
  const double corner[3] = {1, 2, 3}, lengths[3] = {10, 20, 30};
  int32_t lump = 0, solid = 0, err = 0;
  ASSERT_EQ(KROLegacyMakeBoxLump(model, corner, lengths, lump, err), 0);
  ASSERT_EQ(KROLegacyMakeSolid(model, 1, &lump, solid, err), 0);
  int32_t gaps[5], merges[5], status = -1;
  for (int32_t element : {lump, solid}) {
    ASSERT_EQ(valvom(model, element, 1, gaps, merges, status, err), 0);
    EXPECT_EQ(std::vector<int32_t>(gaps, gaps + 5), (std::vector<int32_t>{24, 0, 0, 0, 0}));
    EXPECT_EQ(std::vector<int32_t>(merges, merges + 5), (std::vector<int32_t>{12, 0, 0, 0, 0}));
    EXPECT_EQ(status, 0);
  }
  const kro_legacy::Element* box = Find(lump);
  ASSERT_NE(box, nullptr);
  const std::vector<int32_t> faces(box->links.begin(), box->links.begin() + 3);
  const int32_t senses[3] = {static_cast<int32_t>(box->record[0]), static_cast<int32_t>(box->record[1]),
                             static_cast<int32_t>(box->record[2])};
  int32_t open = 0, skin = 0;
  ASSERT_EQ(KROLegacyMakeLump(model, 3, faces.data(), senses, open, err), 0);
  ASSERT_EQ(valvom(model, open, 1, gaps, merges, status, err), 0);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(gaps[0], 12);
  ASSERT_EQ(KROLegacyMakeSkin(model, 3, faces.data(), senses, skin, err), 0);
  ASSERT_EQ(valvom(model, skin, 1, gaps, merges, status, err), 0);
  EXPECT_EQ(status, 0);
  // A square whose last side is moved by 0.002 off its corners.
  Square s = MakeSquare(model, false);
  int32_t face = 0, diagnostic = 0;
  const int32_t four = 4;
  ASSERT_EQ(crefa2(model, 1, &four, s.uses, s.plane, KROLegacyPlane, face, diagnostic, err), 0);
  const double a[3] = {0, 10.002, 0}, b[3] = {0, 0.002, 0};
  const int32_t line = MakeLineElement(model, a, b);
  const int32_t moved = SegmentUse(model, 0, s.plane, line, a[0], a[1], b[0], b[1], 0, 10);
  kro_legacy::Element& loop = model->Store().elements[static_cast<size_t>(Find(face)->links[0] - 1)];
  for (size_t k = 0; k < loop.links.size(); ++k)
    if (loop.links[k] == s.uses[3]) {
      loop.links[k] = moved;
      loop.record[k] = 1;  // the outer loop runs counterclockwise: down the side x = 0
    }
  int32_t flat = 0;
  const int32_t one = 1;
  ASSERT_EQ(KROLegacyMakeSkin(model, 1, &face, &one, flat, err), 0);
  ASSERT_EQ(valvom(model, flat, 1, gaps, merges, status, err), 0);
  EXPECT_EQ(std::vector<int32_t>(gaps, gaps + 5), (std::vector<int32_t>{2, 0, 0, 0, 2}));
  EXPECT_EQ(status, 2);
  EXPECT_EQ(valvom(model, lump, 2, gaps, merges, status, err), KROLegacyErrArgument);
  EXPECT_EQ(valvom(model, line, 1, gaps, merges, status, err), KROLegacyErrWrongType);
}

// A merge whose record and curve are handed out instead of erased, then
// erased in one walk with other elements: a plane a use stands on and a
// workspace stay, a free line goes and the set listing it forgets it.
TEST_F(SolidBuild, MergesHandOutWhatTheyGiveUpForOneErasure) {
  const double o[3] = {0, 0, 0}, ex[3] = {1, 0, 0}, ez[3] = {0, 0, 1}, end[3] = {10, 0, 0}, far[3] = {0, 5, 5};
  const int32_t floor = MakePlaneElement(model, o), wall = Plane(o, ex, ez);
  const int32_t first = SegmentUse(model, 0, floor, MakeLineElement(model, o, end), 0, 0, 10, 0, 0, 10);
  const int32_t second = SegmentUse(model, 0, wall, MakeLineElement(model, o, end), 0, 0, 10, 0, 0, 10);
  int32_t curve2 = 0, existing = 0, err = 0, merged = -1;
  ASSERT_EQ(gscted(model, second, curve2, existing, err), 0);
  const int32_t before = Live();
  std::vector<int32_t> erasable;
  ASSERT_EQ(klumer(model, second, first, merged, err, &erasable), 0);
  EXPECT_EQ(merged, 1);
  ASSERT_EQ(erasable.size(), 2u);
  EXPECT_EQ(erasable[1], curve2);
  EXPECT_EQ(Live(), before);  // nothing erased yet
  int32_t curve = 0;
  ASSERT_EQ(gscted(model, second, curve, existing, err), 0);
  EXPECT_NE(curve, curve2);  // the use is on the first edge already
  const int32_t free = MakeLineElement(model, o, far);
  int32_t set = 0, workspace = 0;
  ASSERT_EQ(giwset(model, set, err), 0);
  ASSERT_EQ(gisadd(model, set, free, err), 0);
  ASSERT_EQ(giwwsp(model, workspace, err), 0);
  erasable.insert(erasable.end(), {free, wall, workspace});
  ASSERT_EQ(KROLegacyEraseAll(model, erasable, err), 0);
  EXPECT_EQ(Find(erasable[0]), nullptr);
  EXPECT_EQ(Find(curve2), nullptr);
  EXPECT_EQ(Find(free), nullptr);
  EXPECT_NE(Find(wall), nullptr);  // the second use stands on it
  EXPECT_NE(Find(workspace), nullptr);
  EXPECT_TRUE(Find(set)->links.empty());
  EXPECT_EQ(Live(), before);  // the line, the set and the workspace made, three erased
}

// What the list's erasure keeps, a table over one model of lines: p stands
// on q and q on r (supports), k is the composite of s and t (links). An
// element outside the list made of a listed one keeps it, and a kept one
// keeps in turn what it is made of; numbers listed twice, beyond the model
// or below 1 change nothing.
TEST_F(SolidBuild, EraseAllKeepsWhatStayingElementsAreMadeOf) {
  struct Case {
    const char* name;
    std::vector<char> listed;  // letters of the elements listed
    std::vector<int32_t> extra;  // numbers listed besides: 0, -3, beyond
    const char* erased;  // letters erased
  };
  const Case cases[] = {
      {"the chain's foot", {'r'}, {}, ""},
      {"the chain's foot and middle", {'q', 'r'}, {}, ""},
      {"the whole chain", {'p', 'q', 'r'}, {}, "pqr"},
      {"the whole chain, twice and odd numbers", {'r', 'p', 'q', 'p'}, {0, -3, 1000000}, "pqr"},
      {"a composite's parts", {'s', 't'}, {}, ""},
      {"a composite and one part", {'k', 's'}, {}, "ks"},
      {"a composite's part and the chain's top", {'t', 'p'}, {}, "p"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NOVRAModel* m = NOVRAModel::Create("erase all");
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {1, 1, 0}, z[3] = {1, 1, 1};
    std::map<char, int32_t> n;
    n['r'] = MakeLineElement(m, o, x);
    n['q'] = MakeLineElement(m, o, y);
    n['p'] = MakeLineElement(m, o, z);
    n['s'] = MakeLineElement(m, o, x);
    n['t'] = MakeLineElement(m, x, y);
    int32_t err = 0;
    ASSERT_EQ(KROLegacySetSupport(n['p'], n['q'], err), 0);
    ASSERT_EQ(KROLegacySetSupport(n['q'], n['r'], err), 0);
    const int32_t parts[2] = {n['s'], n['t']};
    ASSERT_EQ(gcwccv(m, 2, parts, nullptr, n['k'], err), 0);
    std::vector<int32_t> list(c.extra);
    for (char l : c.listed) list.push_back(n[l]);
    ASSERT_EQ(KROLegacyEraseAll(m, list, err), 0);
    const auto& all = m->Store().elements;
    for (const auto& e : n) {
      SCOPED_TRACE(std::string(1, e.first));
      EXPECT_EQ(all[static_cast<size_t>(e.second - 1)].erased, std::strchr(c.erased, e.first) != nullptr);
    }
    // A kept element's support and links are as they were.
    if (!all[static_cast<size_t>(n['p'] - 1)].erased) EXPECT_EQ(all[static_cast<size_t>(n['p'] - 1)].support, n['q']);
    if (!all[static_cast<size_t>(n['k'] - 1)].erased)
      EXPECT_EQ(all[static_cast<size_t>(n['k'] - 1)].links, std::vector<int32_t>(parts, parts + 2));
    NOVRAModel::Close(m);
  }
}

// Connected sets of faces: a box's six faces are one set; two faces that
// share no edge are two; a non-face is refused.
TEST_F(SolidBuild, ConnectedSetsOfFaces) {
  const double corner[3] = {0, 0, 0}, lengths[3] = {10, 20, 30};
  int32_t lump = 0, err = 0;
  ASSERT_EQ(KROLegacyMakeBoxLump(model, corner, lengths, lump, err), 0);
  const std::vector<int32_t> faces(Find(lump)->links.begin(), Find(lump)->links.end());
  ASSERT_EQ(faces.size(), 6u);
  std::vector<int32_t> sets;
  ASSERT_EQ(tocxfa(model, 0, 1, 6, faces.data(), sets, err), 0);
  EXPECT_EQ(sets, (std::vector<int32_t>{1, 6, 1, 2, 3, 4, 5, 6}));
  // The faces sharing no edge with the first.
  std::vector<int32_t> apart;
  for (size_t i = 1; i < faces.size(); ++i) {
    const int32_t pair[2] = {faces[0], faces[i]};
    ASSERT_EQ(tocxfa(model, 0, 1, 2, pair, sets, err), 0);
    if (sets[0] == 2) apart.push_back(faces[i]);
  }
  ASSERT_EQ(apart.size(), 1u);  // the opposite face
  const int32_t pair[2] = {faces[0], apart[0]};
  ASSERT_EQ(tocxfa(model, 0, 1, 2, pair, sets, err), 0);
  EXPECT_EQ(sets, (std::vector<int32_t>{2, 1, 1, 1, 2}));
  const int32_t notFace[1] = {lump};
  EXPECT_EQ(tocxfa(model, 0, 1, 1, notFace, sets, err), KROLegacyErrWrongType);
}
