// Reading the older topology of the fixture models: links, skins, volumes,
// the loops of a face as work stacks, loop turns, face centres, and the
// side rule they make together: minus a face's sense in its shell times
// its normal (geometry orientation times the surface's normal) points out
// of the matter.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "KROLegacyBridge.h"
#include "KROLegacyCreate.h"
#include "KROLegacyFixtures.h"
#include "KROLegacyGeom.h"
#include "KROLegacyStore.h"
#include "KROLegacyTopology.h"

namespace {

class Topology : public ::testing::Test {
 protected:
  int32_t Open(const char* name) {
    int32_t err = 0;
    EXPECT_EQ(gimread(kro_legacy_fixtures::FixturePath(name).c_str(), model, err), 0);
    // The fixture's element is the last one made.
    return model ? static_cast<int32_t>(model->Store().elements.size()) : 0;
  }
  void TearDown() override {
    if (model) NOVRAModel::Close(model);
  }
  std::vector<int32_t> PointedTo(int32_t element) {
    int32_t n = 0;
    EXPECT_EQ(lectp0(element, n), 0);
    std::vector<int32_t> out(static_cast<size_t>(n));
    EXPECT_EQ(lectp1(element, n, out.data()), 0);
    return out;
  }
  // The face's geometry orientation from its loop turns.
  int Orientation(int32_t face) {
    std::vector<unsigned char> bytes;
    int32_t err = 0;
    EXPECT_EQ(pptfax(face, bytes, err), 0);
    EXPECT_FALSE(bytes.empty());
    return !bytes.empty() && bytes[0] == 1 ? 1 : -1;
  }
  // Checks the side rule on a face: its surface's normal n at params,
  // where the surface passes through the face's centre; inside a point of
  // the matter on the near side.
  void ExpectOutward(int32_t face, int sense, const double params[2], const double inside[3],
                     const double expectedCentre[3]) {
    int32_t support = 0, kind = 0, err = 0;
    ASSERT_EQ(recfon(face, support, kind), 0);
    double centre[3], values[9];
    ASSERT_EQ(facpt(face, centre, err), 0);
    ASSERT_EQ(ypreva(support, 1, 1, params, 3, values, err), 0);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(centre[k], expectedCentre[k], 1e-9);
      EXPECT_NEAR(values[k], centre[k], 1e-9);
    }
    const double* ds = values + 3;
    const double* dt = values + 6;
    const double n[3] = {ds[1] * dt[2] - ds[2] * dt[1], ds[2] * dt[0] - ds[0] * dt[2], ds[0] * dt[1] - ds[1] * dt[0]};
    const int g = Orientation(face);
    double side = 0;
    for (int k = 0; k < 3; ++k) side += -sense * g * (g * n[k]) * (centre[k] - inside[k]);
    EXPECT_GT(side, 0) << "face " << face;
  }

  NOVRAModel* model = nullptr;
};

TEST_F(Topology, BoxFacesPointOutAtTheirCentres) {
  const int32_t solid = Open("B");
  int32_t lump = 0;
  ASSERT_EQ(lecchn(KROLegacyChainMembers, solid, 0, lump), 0);
  const std::vector<int32_t> faces = PointedTo(lump);
  ASSERT_EQ(faces.size(), 6u);
  std::vector<double> senses;
  int32_t type = 0, err = 0;
  ASSERT_EQ(girmat(model, lump, type, senses, err), 0);
  // Centres in the order the box builder makes its faces, and the plane
  // parameters of each (half its two side lengths).
  const double centres[6][3] = {{5, 10, 0}, {5, 10, 30}, {5, 0, 15}, {5, 20, 15}, {0, 10, 15}, {10, 10, 15}};
  const double params[6][2] = {{10, 5}, {5, 10}, {5, 15}, {15, 5}, {15, 10}, {10, 15}};
  const double inside[3] = {5, 10, 15};
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(PointedTo(faces[i]).size(), 1u);
    ExpectOutward(faces[i], static_cast<int>(senses[i]), params[i], inside, centres[i]);
  }
}

TEST_F(Topology, CylinderVolumeShellsSensesAndLoopStacks) {
  const int32_t volume = Open("C");
  int32_t shells = 0, uses = 0, other = 0, err = 0;
  ASSERT_EQ(gsrvol(model, volume, shells, uses, err), 0);
  ASSERT_EQ(shells, 1);
  ASSERT_EQ(uses, 3);
  int32_t perShell[1], faces[3], senses[3];
  ASSERT_EQ(gsvofa(model, volume, other, perShell, faces, senses, err), 0);
  EXPECT_EQ(perShell[0], 3);
  EXPECT_EQ(std::vector<int32_t>(senses, senses + 3), (std::vector<int32_t>{1, 2, 2}));
  // The discs about the axis, the lateral face's centre at half turn and
  // half height.
  const double bottom[3] = {0, 0, 0}, top[3] = {0, 0, 10}, lateral[3] = {-5, 0, 5}, axis[3] = {0, 0, 5};
  const double origin[2] = {0, 0}, half[2] = {0.5, 0.5};
  ExpectOutward(faces[0], 1, origin, axis, bottom);
  ExpectOutward(faces[1], -1, origin, axis, top);
  ExpectOutward(faces[2], -1, half, axis, lateral);
  // The lateral loop as work stacks: one loop of 4 uses, the seam's two
  // uses once each way.
  const int32_t areas = KROLegacyWorkAreaCount();
  int32_t loops = 0, value = 0;
  KROLegacyWorkArea counts, useStack, senseStack;
  ASSERT_EQ(gsfaed(model, faces[2], loops, other, counts, useStack, senseStack, err), 0);
  ASSERT_EQ(loops, 1);
  EXPECT_EQ(lecpil(counts, 1, value), 0);
  EXPECT_EQ(value, 4);
  std::vector<int32_t> s;
  for (int32_t i = 1; i <= 4; ++i) {
    EXPECT_EQ(lecpil(senseStack, i, value), 0);
    s.push_back(value);
  }
  EXPECT_EQ(s, (std::vector<int32_t>{1, 1, -1, -1}));
  EXPECT_EQ(lecpil(useStack, 5, value), KROLegacyErrArgument);
  EXPECT_EQ(lecpil(useStack, 0, value), KROLegacyErrArgument);
  int32_t curve[2], existing = 0;
  for (int32_t i = 0; i < 2; ++i) {
    int32_t use = 0;
    ASSERT_EQ(lecpil(useStack, 2 + 2 * i, use), 0);
    ASSERT_EQ(gscted(model, use, curve[i], existing, err), 0);
  }
  EXPECT_EQ(curve[0], curve[1]);
  EXPECT_EQ(finpil(counts), 0);
  EXPECT_EQ(finpil(useStack), 0);
  EXPECT_EQ(finpil(senseStack), 0);
  EXPECT_EQ(KROLegacyWorkAreaCount(), areas);
}

TEST_F(Topology, PlateHoleTurnsClockwiseAndTheCentreIsTheHoleCentre) {
  const int32_t skin = Open("P");
  int32_t count = 0, face = 0, other = 0, err = 0;
  int16_t orientation = 0;
  ASSERT_EQ(skifac(skin, count), 0);
  ASSERT_EQ(count, 1);
  ASSERT_EQ(skirfa(skin, 1, face, orientation, other, err), 0);
  EXPECT_EQ(orientation, 1);
  std::vector<unsigned char> bytes;
  ASSERT_EQ(pptfax(face, bytes, err), 0);
  EXPECT_EQ(bytes, (std::vector<unsigned char>{1, 0}));
  double centre[3];
  ASSERT_EQ(facpt(face, centre, err), 0);
  EXPECT_NEAR(centre[0], 5, 1e-9);
  EXPECT_NEAR(centre[1], 5, 1e-9);
  EXPECT_EQ(centre[2], 0);
  // Errors: out of range, wrong kinds.
  EXPECT_EQ(skirfa(skin, 2, face, orientation, other, err), KROLegacyErrArgument);
  EXPECT_EQ(face, 0);
  EXPECT_EQ(skirfa(skin, 0, face, orientation, other, err), KROLegacyErrArgument);
  ASSERT_EQ(skirfa(skin, 1, face, orientation, other, err), 0);
  int32_t shells = 0, uses = 0;
  EXPECT_EQ(gsrvol(model, skin, shells, uses, err), KROLegacyErrWrongType);
  EXPECT_EQ(pptfax(skin, bytes, err), KROLegacyErrWrongType);
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(skifac(face, count), KROLegacyErrWrongType);
  int32_t support = 0, kind = 0;
  ASSERT_EQ(recfon(face, support, kind), 0);
  EXPECT_EQ(lectp0(support, count), KROLegacyErrWrongType);
  int32_t two[2];
  EXPECT_EQ(lectp1(face, 3, two), KROLegacyErrArgument);
}

// A face's loop turn and centre from straight pcurves however they run:
// a rational one (its speed uneven), one of two spans, one trimmed inside
// its knots and one the loop runs against, on an oblique plane. The truth
// is the polygon's own area and centroid.
TEST(LoopMoments, StraightPCurvesOfAnyParametrisationGiveThePolygonsCentre) {
  NOVRAModel* m = NOVRAModel::Create("polygon");
  int32_t err = 0;
  giuchg(m, err);
  const double origin[3] = {1, 2, 3}, first[3] = {1, 0, 0}, second[3] = {0, 0.6, 0.8};
  int32_t plane = 0;
  ASSERT_EQ(gcwpln(m, origin, first, second, plane, err), 0);
  const double corners[5][2] = {{0, 0}, {6, 0}, {6, 2}, {2, 4}, {0, 4}};
  auto point = [&](const double uv[2], double p[3]) {
    for (int k = 0; k < 3; ++k) p[k] = origin[k] + uv[0] * first[k] + uv[1] * second[k];
  };
  // One use per row: the pcurve's poles, weights, knots, multiplicities,
  // limits, and the loop's sense along it.
  struct Use {
    int32_t poleCount;
    std::vector<double> poles, weights, knots;
    std::vector<int32_t> mults;
    double start, end;
    int32_t sense;
    int from, to;
  };
  const Use uses[] = {
      {2, {0, 0, 6, 0}, {1, 3}, {0, 1}, {2, 2}, 0, 1, 1, 0, 1},
      {3, {6, 0, 6, 2, 2, 4}, {1, 1, 1}, {0, 0.3, 1}, {2, 1, 2}, 0, 1, 1, 1, 3},
      {2, {3, 4, -1, 4}, {1, 1}, {0, 4}, {2, 2}, 1, 3, 1, 3, 4},
      {2, {0, 0, 0, 4}, {2, 0.5}, {-1, 2}, {2, 2}, -1, 2, -1, 4, 0},
  };
  std::vector<int32_t> useIds, senses;
  for (const Use& u : uses) {
    double a[3], b[3];
    point(corners[u.from], a);
    point(corners[u.to], b);
    if (u.sense < 0) std::swap(a, b);
    int32_t line = 0, use = 0;
    ASSERT_EQ(gcwln(m, a, 1, b, 1, line, err), 0);
    ASSERT_EQ(KROLegacyMakeEdge(m, plane, line, 1, u.poleCount, u.poles.data(), u.weights.data(),
                                static_cast<int32_t>(u.knots.size()), u.knots.data(), u.mults.data(), u.start, u.end,
                                use, err),
              0);
    useIds.push_back(use);
    senses.push_back(u.sense);
  }
  int32_t loop = 0, face = 0;
  ASSERT_EQ(KROLegacyMakeLoop(m, 4, useIds.data(), senses.data(), loop, err), 0);
  ASSERT_EQ(KROLegacyMakeFace(m, plane, 1, &loop, face, err), 0);
  double area = 0, cu = 0, cv = 0;
  for (int i = 0; i < 5; ++i) {
    const double* p = corners[i];
    const double* q = corners[(i + 1) % 5];
    const double cross = p[0] * q[1] - q[0] * p[1];
    area += cross / 2;
    cu += (p[0] + q[0]) * cross / 6;
    cv += (p[1] + q[1]) * cross / 6;
  }
  std::vector<unsigned char> turns;
  ASSERT_EQ(pptfax(face, turns, err), 0);
  EXPECT_EQ(turns, (std::vector<unsigned char>{1}));
  double centre[3], expected[3];
  const double uv[2] = {cu / area, cv / area};
  point(uv, expected);
  ASSERT_EQ(facpt(face, centre, err), 0);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(centre[k], expected[k], 1e-12) << k;
  NOVRAModel::Close(m);
}

TEST_F(Topology, SolidOfLumpRecordsPointsToItsLumps) {
  const int32_t solid = Open("T");
  const std::vector<int32_t> lumps = PointedTo(solid);
  ASSERT_EQ(lumps.size(), 2u);
  double centre[3];
  int32_t err = 0;
  // The second lump's bottom face is the first's moved by 50 along x.
  ASSERT_EQ(facpt(PointedTo(lumps[1])[0], centre, err), 0);
  EXPECT_NEAR(centre[0], 55, 1e-9);
  EXPECT_NEAR(centre[1], 10, 1e-9);
  EXPECT_NEAR(centre[2], 0, 1e-9);
}

}  // namespace

namespace {

std::vector<int32_t> Values(KROLegacyWorkArea& area) {
  std::vector<int32_t> v;
  for (int32_t i = 1;; ++i) {
    int32_t x = 0;
    if (lecpil(area, i, x)) break;
    v.push_back(x);
  }
  EXPECT_EQ(finpil(area), 0);
  return v;
}

struct StructureCase {
  const char* fixture;
  std::vector<int32_t> facesPerShell;
  std::vector<int32_t> orientations;
  int32_t closed;  // istch23
  size_t edges;    // distinct edge records
};

class Structure : public Topology, public ::testing::WithParamInterface<StructureCase> {};

// The shells, faces, loops and edges of each fixture as the older
// topology structure gives them; every use of one edge refers to its one
// record.
TEST_P(Structure, ShellsFacesLoopsAndEdgeRecords) {
  const StructureCase& c = GetParam();
  const int32_t element = Open(c.fixture);
  const int32_t areas = KROLegacyWorkAreaCount();
  int32_t structure = 0, err = 0, shells = 0;
  ASSERT_EQ(istini(), 0);
  ASSERT_EQ(istchx(element, 0, 0, structure, 3, err), 0);
  EXPECT_EQ(istch23(structure), c.closed);
  EXPECT_EQ(istch3(structure), 0);
  EXPECT_EQ(iss052(structure), 0);
  KROLegacyWorkArea counts, faces, numbers, orientations;
  ASSERT_EQ(topfr2(structure, shells, counts, faces, numbers, orientations, err), 0);
  EXPECT_EQ(shells, static_cast<int32_t>(c.facesPerShell.size()));
  EXPECT_EQ(Values(counts), c.facesPerShell);
  const std::vector<int32_t> faceElements = Values(faces), faceNumbers = Values(numbers);
  EXPECT_EQ(Values(orientations), c.orientations);
  std::map<int32_t, int> usesOfRecord;
  for (size_t i = 0; i < faceNumbers.size(); ++i) {
    EXPECT_EQ(faceNumbers[i], static_cast<int32_t>(i) + 1);
    int32_t loops = 0;
    KROLegacyWorkArea area;
    ASSERT_EQ(topfad(faceNumbers[i], loops, area, err), 0);
    const std::vector<int32_t> v = Values(area);
    EXPECT_EQ(loops, static_cast<int32_t>(PointedTo(faceElements[i]).size()));
    // Loop heads, then the uses, then their orientations.
    size_t total = 0;
    for (int32_t l = 0; l < loops; ++l) {
      total += static_cast<size_t>(v[2 * static_cast<size_t>(l)]);
      EXPECT_EQ(v[2 * static_cast<size_t>(l) + 1], l == 0 ? 1 : -1);
    }
    ASSERT_EQ(v.size(), 2 * static_cast<size_t>(loops) + 2 * total);
    const size_t first = 2 * static_cast<size_t>(loops);
    for (size_t u = 0; u < total; ++u) {
      int32_t record = 0;
      ASSERT_EQ(recbig(v[first + u], KROLegacyChainEdge, record), 0);
      ++usesOfRecord[record];
      const int32_t o = v[first + total + u];
      EXPECT_TRUE(o == 1 || o == 0xFFFF) << o;
    }
  }
  EXPECT_EQ(usesOfRecord.size(), c.edges);
  KROLegacyWorkArea none;
  int32_t loops = 0;
  EXPECT_EQ(topfad(static_cast<int32_t>(faceNumbers.size()) + 1, loops, none, err), KROLegacyErrArgument);
  EXPECT_EQ(istdel(structure), 0);
  EXPECT_EQ(KROLegacyStructureCount(), 0);
  EXPECT_EQ(KROLegacyWorkAreaCount(), areas);
}

const StructureCase kStructures[] = {
    {"B", {6}, {-1, -1, -1, -1, -1, -1}, 0, 12},
    {"C", {3}, {1, -1, -1}, 0, 3},
    {"P", {1}, {1}, -1, 5},
    {"T", {6, 6}, std::vector<int32_t>(12, -1), 0, 24},
};

INSTANTIATE_TEST_SUITE_P(Fixtures, Structure, ::testing::ValuesIn(kStructures),
                         [](const ::testing::TestParamInfo<StructureCase>& info) {
                           return std::string(info.param.fixture);
                         });

// A face's own structure nests in a shell's: topfad reads the last one
// started; structures end last first; misuse is refused.
TEST_F(Topology, StructuresNestAndEndLastFirst) {
  const int32_t volume = Open("C");
  const std::vector<int32_t> faces = PointedTo(volume);
  int32_t outer = 0, inner = 0, err = 0, loops = 0;
  EXPECT_EQ(istchx(volume, 0, 0, outer, 3, err), KROLegacyErrArgument);  // not started
  ASSERT_EQ(istini(), 0);
  EXPECT_EQ(istchx(volume, 0, 0, outer, 5, err), KROLegacyErrArgument);
  EXPECT_EQ(istchx(volume, 0, 0, outer, 2, err), KROLegacyErrWrongType);
  ASSERT_EQ(istchx(volume, 0, 0, outer, 3, err), 0);
  int32_t again = -1;
  EXPECT_EQ(istchx(volume, 0, 0, again, 3, err), KROLegacyErrArgument);  // already built
  EXPECT_EQ(again, 0);
  ASSERT_EQ(istini(), 0);
  ASSERT_EQ(istchx(faces[2], 0, 0, inner, 2, err), 0);
  EXPECT_NE(inner, outer);
  KROLegacyWorkArea area;
  ASSERT_EQ(topfad(1, loops, area, err), 0);  // the lateral face's one loop of 4
  EXPECT_EQ(Values(area)[0], 4);
  EXPECT_EQ(topfad(2, loops, area, err), KROLegacyErrArgument);
  EXPECT_EQ(istdel(outer), KROLegacyErrArgument);
  EXPECT_EQ(istdel(inner), 0);
  ASSERT_EQ(topfad(2, loops, area, err), 0);  // the top disc's circle
  EXPECT_EQ(Values(area)[0], 1);
  EXPECT_EQ(istdel(outer), 0);
  EXPECT_EQ(istdel(outer), KROLegacyErrArgument);
  EXPECT_EQ(KROLegacyStructureCount(), 0);
  // 0 ends the last structure started, also one left unbuilt.
  ASSERT_EQ(istini(), 0);
  EXPECT_EQ(istchx(faces[0], 0, 0, inner, 3, err), KROLegacyErrWrongType);
  EXPECT_EQ(istdel(0), 0);
  EXPECT_EQ(istdel(0), KROLegacyErrArgument);
  EXPECT_EQ(KROLegacyStructureCount(), 0);
  int32_t record = 0, support = 0, kind = 0;
  ASSERT_EQ(recfon(faces[0], support, kind), 0);
  EXPECT_EQ(recbig(support, KROLegacyChainEdge, record), KROLegacyErrNotChained);
  std::vector<int32_t> uses = PointedTo(PointedTo(faces[0])[0]);
  EXPECT_EQ(recbig(uses[0], KROLegacyChainMembers, record), KROLegacyErrArgument);
  EXPECT_EQ(record, 0);
}

}  // namespace

namespace {

// Late types of the fixtures' elements: the solid container's elements
// carry its name, lumps outside it "_", every other type none.
TEST_F(Topology, LateTypesNameTheSolidContainer) {
  struct Row {
    const char* fixture;
    const char* top;
    const char* part;  // late type of the first element the top points to (or its first lump)
  };
  const Row rows[] = {
      {"B", "KROKROSOLCR_254_1", "KROKROSOLCR_254_0"},
      {"T", "KRO_17_1", "KRO__254_0"},
      {"C", "KRO_7_1", "KRO_6_1"},
      {"P", "KRO_13_1", "KRO_6_1"},
      {"W", "KRO_24_1", "KRO_2_1"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.fixture);
    if (model) NOVRAModel::Close(model);
    model = nullptr;
    const int32_t top = Open(r.fixture);
    std::string late;
    int32_t err = 0, part = 0;
    ASSERT_EQ(KROLegacyLateType(model, top, late, err), 0);
    EXPECT_EQ(late, r.top);
    if (lecchn(KROLegacyChainMembers, top, 0, part) != 0) part = PointedTo(top)[0];
    ASSERT_EQ(KROLegacyLateType(nullptr, part, late, err), 0);
    EXPECT_EQ(late, r.part);
  }
  std::string late = "x";
  int32_t err = 0;
  EXPECT_EQ(KROLegacyLateType(model, 999999, late, err), KROLegacyErrNoElement);
  EXPECT_TRUE(late.empty());
}

}  // namespace

namespace {

// Common edges of face lists: the top and the y = 0 face of B share the
// line (0,0,30)-(10,0,30); a face of neither lump of T is refused with 27.
TEST_F(Topology, CommonEdgesOfFaceLists) {
  const int32_t solid = Open("B");
  int32_t lump = 0, err = 0, type = 0;
  ASSERT_EQ(lecchn(KROLegacyChainMembers, solid, 0, lump), 0);
  const std::vector<int32_t> faces = PointedTo(lump);  // bottom, top, y = 0, y = 20, x = 0, x = 10
  const int32_t areas = KROLegacyWorkAreaCount();
  KROLegacyWorkArea edges, values;
  ASSERT_EQ(itmxfa(solid, &faces[1], 1, &faces[2], 1, edges, values, err), 0);
  const std::vector<int32_t> common = Values(edges);
  EXPECT_EQ(Values(values), std::vector<int32_t>{2});
  ASSERT_EQ(common.size(), 1u);
  std::vector<double> r;
  ASSERT_EQ(girmat(model, common[0], type, r, err), 0);
  ASSERT_EQ(type, KROLegacyLine);
  const double ends[6] = {r[5] + r[0] * r[2], r[6] + r[0] * r[3], r[7] + r[0] * r[4],
                          r[5] + r[1] * r[2], r[6] + r[1] * r[3], r[7] + r[1] * r[4]};
  const double expected[6] = {0, 0, 30, 10, 0, 30};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(ends[k], expected[k]);
  // Opposite faces share none; the whole lump against one face: its 4.
  ASSERT_EQ(itmxfa(solid, &faces[0], 1, &faces[1], 1, edges, values, err), 0);
  EXPECT_TRUE(Values(edges).empty());
  Values(values);
  ASSERT_EQ(itmxfa(lump, faces.data(), 6, &faces[4], 1, edges, values, err), 0);
  EXPECT_EQ(Values(edges).size(), 4u);
  Values(values);
  EXPECT_EQ(KROLegacyWorkAreaCount(), areas);
  NOVRAModel::Close(model);
  model = nullptr;
  const int32_t two = Open("T");
  const double corner[3] = {0, 100, 0}, lengths[3] = {1, 1, 1};
  int32_t other = 0;
  ASSERT_EQ(KROLegacyMakeBoxLump(model, corner, lengths, other, err), 0);
  const std::vector<int32_t> lumps = PointedTo(two);
  const int32_t inside = PointedTo(lumps[0])[0], outside = PointedTo(other)[0];
  EXPECT_EQ(itmxfa(two, &inside, 1, &outside, 1, edges, values, err), KROLegacyErrNotInSolid);
  EXPECT_EQ(err, 27);
  EXPECT_EQ(itmxfa(inside, &inside, 1, &inside, 1, edges, values, err), KROLegacyErrWrongType);
  EXPECT_EQ(KROLegacyWorkAreaCount(), areas);
}

}  // namespace

namespace {

TEST_F(Topology, LumpRecordsOfASolidWalkedToTheirEnd) {
  const int32_t solid = Open("T");
  std::vector<int32_t> walked;
  int32_t previous = 0, next = 0, end = 0, err = 0;
  for (int guard = 0; guard < 10; ++guard) {
    ASSERT_EQ(sofrsa(solid, -1, previous, next, end, err), 0);
    if (end) break;
    walked.push_back(next);
    previous = next;
  }
  EXPECT_EQ(walked, PointedTo(solid));
  EXPECT_EQ(next, 0);
  EXPECT_EQ(sofrsa(solid, -1, solid, next, end, err), KROLegacyErrArgument);  // not one of its lumps
  EXPECT_EQ(sofrsa(walked[0], -1, 0, next, end, err), KROLegacyErrWrongType);
  EXPECT_EQ(end, 1);
}

}  // namespace
