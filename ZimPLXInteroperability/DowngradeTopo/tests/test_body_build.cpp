// Older solids assembled from the older lumps of a body's domains; mixed
// kinds refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "KRODowngradeErrors.h"
#include "KRODowngradeRoutines.h"
#include "KROLegacyGeom.h"
#include "KROError.h"
#include "KROLegacyCreate.h"
#include "KROLegacyRoutines.h"
#include "KROLegacySolidBuild.h"
#include "KROLegacyTypes.h"
#include "KROZimBodyBuild.h"
#include "NOVRAModel.h"
#include "KROOlderModelTest.h"

namespace {

// Lengths against their closed forms, as a share.
constexpr double kShare = 1.0e-9;

class BodyBuild : public ::testing::Test {
 protected:
  void SetUp() override { model = NOVRAModel::Create("build"); }
  void TearDown() override { NOVRAModel::Close(model); }
  int Lump(double x) {
    const double corner[3] = {x, 0, 0}, lengths[3] = {10, 20, 30};
    int32_t e = 0, err = 0;
    EXPECT_EQ(KROLegacyMakeBoxLump(model, corner, lengths, e, err), 0);
    return e;
  }
  // The members of the solid's chain 122.
  std::vector<int32_t> Members(int32_t solid) {
    std::vector<int32_t> out;
    model->EntityFromJele(solid)->MakeCurrent();
    int32_t previous = 0, next = 0;
    for (int guard = 0; guard < 100; ++guard) {
      if (lecchn(KROLegacyChainMembers, solid, previous, next) || next == solid) break;
      out.push_back(next);
      previous = next;
    }
    return out;
  }
  int Raised(ZimBodyBuild& build) {
    int id = 0;
    KRO_TRY { build.Build(); }
    KRO_CATCH(PyxToZimGeometryInternalError, e) { id = e->GetNumber(); }
    KRO_ENDTRY
    return id;
  }
  // The older creation error's second number, or -1 when none is raised.
  int CreationCode(ZimBodyBuild& build) {
    int code = -1;
    KRO_TRY { build.Build(); }
    KRO_CATCH(PyxToZimGeometryCreationError, e) {
      EXPECT_EQ(static_cast<int>(e->GetNumber()), 0x20001);
      code = e->GetSecondErrorNumber();
    }
    KRO_ENDTRY
    return code;
  }
  // A point of the placement: p turned a about the axis (1, 1, 1)/sqrt 3
  // when turned, then moved by (3, -2, 5).
  void Place(const double p[3], double out[3]) const {
    if (!turned) {
      for (int k = 0; k < 3; ++k) out[k] = p[k];
      return;
    }
    const double a = 0.7, c = std::cos(a), s = std::sin(a), u = 1 / std::sqrt(3.0);
    const double dot = u * (p[0] + p[1] + p[2]);
    const double cross[3] = {u * (p[2] - p[1]), u * (p[0] - p[2]), u * (p[1] - p[0])};
    for (int k = 0; k < 3; ++k) out[k] = p[k] * c + cross[k] * s + u * dot * (1 - c) + (k == 0 ? 3 : k == 1 ? -2 : 5);
  }
  // An older line from a to b (placed).
  int32_t Line(const double a[3], const double b[3]) {
    double p[3], q[3];
    Place(a, p);
    Place(b, q);
    const double d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const double line[8] = {0, length, d[0] / length, d[1] / length, d[2] / length, p[0], p[1], p[2]};
    int32_t e = 0, err = 0;
    EXPECT_EQ(giwln(model, line, e, err), 0);
    return e;
  }
  // The model as saved.
  std::vector<std::vector<unsigned char>> Saved() {
    std::vector<std::vector<unsigned char>> records;
    int32_t err = 0;
    EXPECT_EQ(gimwriteRecords(model, records, err), 0);
    return records;
  }
  std::vector<int32_t> Links(int32_t element) {
    std::vector<int32_t> links;
    EXPECT_EQ(KROLegacyLinks(element, links), 0);
    return links;
  }
  std::vector<double> Record(int32_t element) {
    std::vector<double> record;
    int32_t type = 0, err = 0;
    EXPECT_EQ(girmat(model, element, type, record, err), 0);
    return record;
  }
  NOVRAModel* model = nullptr;
  bool turned = false;
};

}  // namespace

TEST_F(BodyBuild, LumpsBecomeTheMembersOfOneSolid) {
  const int lumps[2] = {Lump(0), Lump(50)};
  ZimBodyBuild build(model->GetNumber());
  build.SetElements(2, lumps);
  const int solid = build.Build();
  ASSERT_NE(solid, 0);
  int32_t type = 0, subtype = 0;
  lectyp(solid, type, subtype);
  EXPECT_EQ(type, 254);
  EXPECT_EQ(subtype, 1);
  const std::vector<int32_t> members = Members(solid);
  EXPECT_EQ(members, (std::vector<int32_t>{lumps[0], lumps[1]}));
  // A lump already in that solid cannot go into another: no solid.
  ZimBodyBuild again(model->GetNumber());
  again.SetElements(1, lumps);
  EXPECT_EQ(again.Build(), 0);
}

TEST_F(BodyBuild, MixedKindsRefused) {
  int32_t point = 0, err = 0;
  ASSERT_EQ(giwpt(model, 1, 2, 3, point, err), 0);
  const int mixed[2] = {Lump(0), point};
  ZimBodyBuild build(model->GetNumber());
  build.SetElements(2, mixed);
  EXPECT_EQ(Raised(build), 0x20003);
}

TEST_F(BodyBuild, ModelMadeSavesReadsAndSavesToTheSameBytes) {
  const int lumps[1] = {Lump(0)};
  ZimBodyBuild build(model->GetNumber());
  build.SetElements(1, lumps);
  ASSERT_NE(build.Build(), 0);
  ExpectSavesAndReadsBackToTheSameBytes(model);
}

// Wire bodies' edge lists become one wireframe, the single member of the
// solid: an L of lengths 5 and 7 and a closed square of side 3 (its third
// edge given against its line), in place and turned; the lengths add up
// to 12 and the model saves and reads back to the same bytes.
TEST_F(BodyBuild, WireEdgeListsBecomeOneWireframe) {
  for (bool turn : {false, true}) {
    turned = turn;
    const double o[3] = {0, 0, 0}, x5[3] = {5, 0, 0}, x5y7[3] = {5, 7, 0};
    const double s0[3] = {0, 0, 1}, s1[3] = {3, 0, 1}, s2[3] = {3, 3, 1}, s3[3] = {0, 3, 1};
    const int32_t l[2] = {Line(o, x5), Line(x5, x5y7)};
    const int32_t q[4] = {Line(s0, s1), Line(s1, s2), Line(s3, s2), Line(s3, s0)};
    struct Case {
      std::vector<int> edges, senses;
    };
    for (const Case& c : {Case{{l[0], l[1]}, {1, 1}}, Case{{q[0], q[1], q[2], q[3]}, {1, 1, -1, 1}}}) {
      KROListPtrZimWireEdgeList wires;
      ZimWireEdgeList list(static_cast<int>(c.edges.size()), c.edges, c.senses);
      wires.Append(&list);
      ZimBodyBuild build(model->GetNumber());
      build.SetWireEdges(wires);
      const int solid = build.Build();
      ASSERT_NE(solid, 0);
      const std::vector<int32_t> members = Members(solid);
      ASSERT_EQ(members.size(), 1u);
      int32_t type = 0, subtype = 0;
      lectyp(members[0], type, subtype);
      EXPECT_EQ(type, KROLegacySolidPart);
      EXPECT_EQ(subtype, KROLegacyWireframeSubtype);
      const std::vector<int32_t> links = Links(members[0]);
      EXPECT_EQ(links, std::vector<int32_t>(c.edges.begin(), c.edges.end()));
      double total = 0;
      for (int32_t edge : links) {
        // Each line's length from its ends.
        double range[2], a[3], b[3];
        int32_t err = 0;
        ASSERT_EQ(KROLegacyCurveEval(model, edge, 0, nullptr, nullptr, range, err), 0);
        ASSERT_EQ(KROLegacyCurveEval(model, edge, range[0], a, nullptr, nullptr, err), 0);
        ASSERT_EQ(KROLegacyCurveEval(model, edge, range[1], b, nullptr, nullptr, err), 0);
        total += std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) + (b[2] - a[2]) * (b[2] - a[2]));
      }
      EXPECT_NEAR(total, 12, kShare * 12);
    }
  }
  ExpectSavesAndReadsBackToTheSameBytes(model);
}

// Two wires in one list; isolated points as one set; wires whose edges do
// not meet, or a sense that is neither +1 nor -1, raise the creation error
// with the routine's code and leave the model as it was.
TEST_F(BodyBuild, WiresPointsAndRefusals) {
  const double o[3] = {0, 0, 0}, a[3] = {4, 0, 0}, b[3] = {4, 4, 0}, far[3] = {9, 9, 9}, g[3] = {9, 0, 9};
  const int32_t e1 = Line(o, a), e2 = Line(a, b), e3 = Line(far, g);
  {
    ZimWireEdgeList first(2, {e1, e2}, {1, 1}), second(1, {e3}, {-1});
    KROListPtrZimWireEdgeList wires;
    wires.Append(&first);
    wires.Append(&second);
    ZimBodyBuild build(model->GetNumber());
    build.SetWireEdges(wires);
    const int solid = build.Build();
    ASSERT_NE(solid, 0);
    const std::vector<int32_t> members = Members(solid);
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(Record(members[0]), (std::vector<double>{2, 2, 1, 1, 1, -1}));
    EXPECT_EQ(Links(members[0]), (std::vector<int32_t>{e1, e2, e3}));
  }
  {
    int32_t p[2] = {0, 0}, err = 0;
    ASSERT_EQ(giwpt(model, 1, 2, 3, p[0], err), 0);
    ASSERT_EQ(giwpt(model, 4, 5, 6, p[1], err), 0);
    const int points[2] = {p[0], p[1]};
    ZimBodyBuild build(model->GetNumber());
    build.SetElements(2, points);
    const int solid = build.Build();
    ASSERT_NE(solid, 0);
    const std::vector<int32_t> members = Members(solid);
    ASSERT_EQ(members.size(), 1u);
    int32_t type = 0, subtype = 0;
    lectyp(members[0], type, subtype);
    EXPECT_EQ(type, KROLegacySolidPart);
    EXPECT_EQ(subtype, KROLegacyPointSetSubtype);
    EXPECT_EQ(Links(members[0]), (std::vector<int32_t>{p[0], p[1]}));
  }
  struct Refused {
    std::vector<int> edges, senses;
    int code;
  };
  for (const Refused& r : {Refused{{e1, e3}, {1, 1}, KROLegacyErrArgument},   // apart
                           Refused{{e1, e2}, {1, -1}, KROLegacyErrArgument},  // second turned away
                           Refused{{e1, e2}, {1, 0}, KROLegacyErrArgument}}) {
    ZimWireEdgeList list(2, r.edges, r.senses);
    KROListPtrZimWireEdgeList wires;
    wires.Append(&list);
    ZimBodyBuild build(model->GetNumber());
    build.SetWireEdges(wires);
    const auto before = Saved();
    EXPECT_EQ(CreationCode(build), r.code);
    EXPECT_EQ(Saved(), before);
  }
}

// Skins as one open lump: the box's faces split into two skins (each face's
// side the opposite of its sense in the box) give a lump of the six faces
// that closes again (its volume the box's), the skins erased; skins mixed
// with points refused; a skin mixed with a lump refused, the skin kept.
TEST_F(BodyBuild, SkinsBecomeOneOpenLump) {
  const int box = Lump(0);
  const std::vector<int32_t> faces = Links(box);
  const std::vector<double> record = Record(box);
  ASSERT_EQ(faces.size(), 6u);
  ASSERT_EQ(record.size(), 6u);
  auto skin = [&](int from) {
    int32_t s[3];
    for (int i = 0; i < 3; ++i) s[i] = -static_cast<int32_t>(record[static_cast<size_t>(from + i)]);
    int32_t e = 0, err = 0;
    EXPECT_EQ(KROLegacyMakeSkin(model, 3, faces.data() + from, s, e, err), 0);
    return e;
  };
  int32_t point = 0, err = 0;
  ASSERT_EQ(giwpt(model, 1, 2, 3, point, err), 0);
  const int skins[2] = {skin(0), skin(3)};
  const int withPoint[2] = {skins[0], point};
  ZimBodyBuild mixed(model->GetNumber());
  mixed.SetElements(2, withPoint);
  EXPECT_EQ(Raised(mixed), 0x20003);
  const int withLump[2] = {skins[0], Lump(50)};
  ZimBodyBuild refused(model->GetNumber());
  refused.SetElements(2, withLump);
  EXPECT_EQ(CreationCode(refused), KROLegacyErrWrongType);
  int32_t type = 0, subtype = 0;
  EXPECT_EQ(lectyp(skins[0], type, subtype), 0);  // kept
  EXPECT_EQ(type, KROLegacySkin);
  ZimBodyBuild build(model->GetNumber());
  build.SetElements(2, skins);
  const int solid = build.Build();
  ASSERT_NE(solid, 0);
  const std::vector<int32_t> members = Members(solid);
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(Links(members[0]), faces);
  int32_t modifier = 0;
  EXPECT_EQ(KROLegacyTypeModifier(members[0], modifier), 0);
  EXPECT_EQ(modifier, KROZimSkinLumpModifier);
  for (int s : skins) EXPECT_EQ(lectyp(s, type, subtype), KROLegacyErrErased);
  double volume = 0;
  ASSERT_EQ(ansvo(model, solid, volume, nullptr, err), 0);
  EXPECT_NEAR(volume, 6000, 6000 * kShare);
  // Three faces alone are open: no volume.
  ZimBodyBuild half(model->GetNumber());
  const int one[1] = {skin(0)};
  half.SetElements(1, one);
  const int open = half.Build();
  ASSERT_NE(open, 0);
  EXPECT_EQ(ansvo(model, open, volume, nullptr, err), KROLegacyErrWrongType);
}

// The topology check, with its trace on: a box lump's gaps and merges all
// below the point tolerance, nothing invalid; an open lump of three of its
// faces made from a skin is an invalid volume; nothing with the trace off.
TEST_F(BodyBuild, TopologyCheckWritesItsClasses) {
  auto built = [&](int count, const int* elements) {
    testing::internal::CaptureStdout();
    ZimBodyBuild build(model->GetNumber());
    build.SetElements(count, elements);
    EXPECT_NE(build.Build(), 0);
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
  };
  setenv("TestTopology", "3", 1);
  const int box[1] = {Lump(0)};
  const std::string sound = built(1, box);
  EXPECT_NE(sound.find(" Gaps < ZimPointTolerance :  24"), std::string::npos) << sound;
  EXPECT_NE(sound.find(" Merges < ZimPointTolerance :  12"), std::string::npos) << sound;
  EXPECT_EQ(sound.find("ZimInvalid"), std::string::npos) << sound;
  const std::vector<int32_t> faces = Links(Lump(50));
  const int32_t senses[3] = {1, 1, 1};
  int32_t skin = 0, err = 0;
  ASSERT_EQ(KROLegacyMakeSkin(model, 3, faces.data(), senses, skin, err), 0);
  const int skins[1] = {skin};
  const std::string open = built(1, skins);
  EXPECT_NE(open.find(" ZimInvalidVolume"), std::string::npos) << open;
  unsetenv("TestTopology");
  const int other[1] = {Lump(100)};
  EXPECT_EQ(built(1, other), "");
}
