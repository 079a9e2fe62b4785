// The older models kept as member files: the builders still write their
// bytes, each file read and saved again gives them back, and their topology
// holds together (every pcurve ends where its edge's curve ends). Forged
// topology is refused by the reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "KROLegacyFixtures.h"
#include "KROLegacyGeom.h"
#include "KROLegacyStore.h"
#include "KROTestTempDir.h"
#include "LegacyFixtures.h"

namespace {

using Records = std::vector<std::vector<unsigned char>>;

// A member's bytes but for its creation date and time, which the member
// format stamps in its header (bytes 160 to 173) at every write.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses around the first argument keep the line from being read as the
  // declaration of a function.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 160 + 14 = 174, so shorter files are left as they are. The stamp is overwritten, not cut out,
  // which keeps the length and the place of the other bytes in the comparison. A file that cannot
  // be opened gives an empty string.
  if (bytes.size() >= 174) bytes.replace(160, 14, 14, '\0');
  return bytes;
}

// Built in a model of the fixture's name and written to path.
void BuildAndWrite(const kro_legacy_fixtures::Fixture& f, const std::string& path) {
  // A model's name is saved with it, so a builder run under another name would not give the kept
  // bytes.
  NOVRAModel* model = NOVRAModel::Create(f.name);
  // Builders answer nonzero when they succeed, the opposite of the error words around them.
  EXPECT_NE(f.build(model), 0) << f.name;
  int32_t err = 0;
  EXPECT_EQ(gimwrite(path.c_str(), model, err), 0) << f.name;
  NOVRAModel::Close(model);
}

// Setting KRO_LEGACY_FIXTURES_RENEW to a directory writes the fixtures
// there instead (to renew the kept files deliberately).
TEST(LegacyFixtureFiles, BuildersWriteTheKeptBytesAndReadingKeepsThem) {
  // With the variable set nothing is compared: the files are written and the test ends as skipped,
  // so a renewing run does not show that the kept files are good.
  if (const char* renew = std::getenv("KRO_LEGACY_FIXTURES_RENEW")) {
    for (const auto& f : kro_legacy_fixtures::Fixtures())
      BuildAndWrite(f, std::string(renew) + "/" + f.name + ".model");
    GTEST_SKIP() << "fixtures written to " << renew;
  }
  kro_test_support::KROTestTempDir dir("kro-legacy-fixtures");
  for (const auto& f : kro_legacy_fixtures::Fixtures()) {
    SCOPED_TRACE(f.name);
    const std::string kept = FileBytes(kro_legacy_fixtures::FixturePath(f.name));
    // An empty string here mostly means that the kept file is missing.
    ASSERT_FALSE(kept.empty());
    const std::string built = dir.File(std::string(f.name) + ".built");
    BuildAndWrite(f, built);
    // EXPECT_TRUE on the comparison, since EXPECT_EQ would print both binary files on a failure.
    EXPECT_TRUE(FileBytes(built) == kept) << "the builder no longer writes the kept file";
    NOVRAModel* read = nullptr;
    int32_t err = 0;
    // Reads the kept file and not the one just built, so old files are still tested when a builder
    // has changed.
    ASSERT_EQ(gimread(kro_legacy_fixtures::FixturePath(f.name).c_str(), read, err), 0);
    const std::string again = dir.File(std::string(f.name) + ".again");
    EXPECT_EQ(gimwrite(again.c_str(), read, err), 0);
    EXPECT_TRUE(FileBytes(again) == kept) << "read and saved, the file changed";
    NOVRAModel::Close(read);
  }
}

// What a face's uses lead to, read from a fixture file.
class FixtureFile : public ::testing::Test {
 protected:
  // Replaces the model pointer without closing what it held. A test that opens a second fixture
  // has to close the first and set the pointer to null before.
  void Open(const char* name) {
    int32_t err = 0;
    ASSERT_EQ(gimread(kro_legacy_fixtures::FixturePath(name).c_str(), model, err), 0);
  }
  void TearDown() override {
    // The pointer is null when the read failed or a test closed its model itself.
    if (model) NOVRAModel::Close(model);
  }
  std::vector<int32_t> Links(int32_t element) {
    std::vector<int32_t> links;
    // No model is passed, so this works on the current one, which is the fixture's model because
    // reading made it current.
    EXPECT_EQ(KROLegacyLinks(element, links), 0);
    return links;
  }
  std::vector<double> Record(int32_t element) {
    std::vector<double> r;
    int32_t type = 0, err = 0;
    EXPECT_EQ(girmat(model, element, type, r, err), 0);
    return r;
  }
  // The edge's 3D curve of a face use.
  int32_t CurveOf(int32_t use) {
    int32_t curve = 0, existing = 0, err = 0;
    EXPECT_EQ(gscted(model, use, curve, existing, err), 0);
    return curve;
  }
  // Checks the face's loops: each use on the face's support, its pcurve
  // ending (through the support) where its curve ends, the loop closing
  // head to tail with the senses; records curve -> faces of its uses.
  void CheckFace(int32_t face, std::map<int32_t, std::vector<int32_t>>& facesOfCurve) {
    // Both ends of each use are checked twice: against the pcurve put through the support, and
    // against the neighbouring use in the loop. Uses are gathered by their 3D curve, so after all
    // faces are checked a curve's list shows which faces share that edge.
    int32_t support = 0, kind = 0, err = 0;
    ASSERT_EQ(recfon(face, support, kind), 0);
    for (int32_t loop : Links(face)) {
      const std::vector<int32_t> uses = Links(loop);
      // A loop's record holds one sense for each use it links, in the same order.
      const std::vector<double> senses = Record(loop);
      ASSERT_EQ(senses.size(), uses.size());
      std::vector<double> ends;  // start and end of each use along the loop
      for (size_t i = 0; i < uses.size(); ++i) {
        int32_t s = 0;
        ASSERT_EQ(recfon(uses[i], s, kind), 0);
        EXPECT_EQ(s, support);
        // Start point in entries 0 to 2, end point in 3 to 5.
        double points[6];
        ASSERT_EQ(tmnext(uses[i], points, err), 0);
        const std::vector<double> pc = Record(uses[i]);
        // The pcurve's record has its pole count in entry 1 and its uv poles from entry 6 on. With
        // two poles the first is at 6 and 7, the last at 8 and 9. Its first and last poles are
        // taken as its ends.
        const size_t n = static_cast<size_t>(pc[1]);
        for (size_t end = 0; end < 2; ++end) {
          const size_t pole = end ? n - 1 : 0;
          const double uv[2] = {pc[6 + 2 * pole], pc[7 + 2 * pole]};
          double values[9];
          // Only the first three values, the point on the support, are used.
          ASSERT_EQ(ypreva(support, 1, 1, uv, 1, values, err), 0);
          for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(values[k], points[3 * end + k], 1e-9);
        }
        if (senses[i] > 0)
          ends.insert(ends.end(), points, points + 6);
        else
          ends.insert(ends.end(), {points[3], points[4], points[5], points[0], points[1], points[2]});
        // Filled once per use, not once per face, so a face that uses a curve twice is listed
        // twice. The cylinder test finds its seam by this.
        facesOfCurve[CurveOf(uses[i])].push_back(face);
        useOfCurve[CurveOf(uses[i])] = uses[i];
      }
      // The end of use i has to meet the start of the next one. The modulo leads the last use back
      // to the first, and makes a loop of a single use, such as a full circle, compare its end
      // with its own start.
      for (size_t i = 0; i < uses.size(); ++i)
        for (size_t k = 0; k < 3; ++k)
          EXPECT_NEAR(ends[6 * i + 3 + k], ends[6 * ((i + 1) % uses.size()) + k], 1e-9) << "loop not closed";
    }
  }

  // Owned by the fixture and closed in TearDown.
  NOVRAModel* model = nullptr;
  std::map<int32_t, int32_t> useOfCurve;  // a face use of each curve met
};

TEST_F(FixtureFile, BoxSolidOfOneLumpWhoseTwelveEdgesAreEachUsedByTwoFaces) {
  Open("B");
  int32_t lump = 0, type = 0, subtype = 0;
  // The solid is the last element made.
  const int32_t solid = static_cast<int32_t>(model->Store().elements.size());
  lectyp(solid, type, subtype);
  ASSERT_EQ(type, KROLegacySolidRoot);
  ASSERT_EQ(subtype, KROLegacySolidSubtype);
  // This kind of solid leads to its lump through its chain of members, so the lump is taken from
  // the ring and not from links.
  ASSERT_EQ(lecchn(KROLegacyChainMembers, solid, 0, lump), 0);
  std::map<int32_t, std::vector<int32_t>> facesOfCurve;
  for (int32_t face : Links(lump)) CheckFace(face, facesOfCurve);
  ASSERT_EQ(facesOfCurve.size(), 12u);
  double total = 0;
  for (const auto& c : facesOfCurve) {
    ASSERT_EQ(c.second.size(), 2u);
    // Two different faces at each edge; the same face twice would be a seam, which a box does not
    // have.
    EXPECT_NE(c.second[0], c.second[1]);
    double length = 0;
    int32_t err = 0;
    // Any use of the curve will do for its length, so the one met last is kept.
    ASSERT_EQ(ysismp(useOfCurve[c.first], length, err), 0);
    total += length;
  }
  // A box has four edges in each direction, so 240 in all means that its three sides add up to 60.
  EXPECT_NEAR(total, 240, 1e-9);
}

TEST_F(FixtureFile, CylinderVolumeOfThreeFacesWithOneSeam) {
  Open("C");
  const int32_t volume = static_cast<int32_t>(model->Store().elements.size());
  int32_t type = 0, subtype = 0;
  lectyp(volume, type, subtype);
  ASSERT_EQ(type, KROLegacyVolume);
  // One shell, three faces in it, then one sense for each face.
  EXPECT_EQ(Record(volume), (std::vector<double>{1, 3, 1, -1, -1}));
  const std::vector<int32_t> faces = Links(volume);
  ASSERT_EQ(faces.size(), 3u);
  std::map<int32_t, std::vector<int32_t>> facesOfCurve;
  for (int32_t face : faces) CheckFace(face, facesOfCurve);
  // Each circle is shared by the wall and one end face, while the seam is used twice by the wall
  // alone. That makes six uses of three curves.
  ASSERT_EQ(facesOfCurve.size(), 3u);  // two circles and the seam
  int seams = 0;
  for (const auto& c : facesOfCurve) {
    ASSERT_EQ(c.second.size(), 2u);
    if (c.second[0] == c.second[1]) {
      ++seams;
      // The face with the seam, the cylinder's wall, is the last one the volume links.
      EXPECT_EQ(c.second[0], faces[2]);
    }
  }
  EXPECT_EQ(seams, 1);
}

TEST_F(FixtureFile, PlateSkinOfTwoLoopsAndFiveEdgesEachUsedOnce) {
  Open("P");
  const int32_t skin = static_cast<int32_t>(model->Store().elements.size());
  int32_t type = 0, subtype = 0;
  lectyp(skin, type, subtype);
  ASSERT_EQ(type, KROLegacySkin);
  const std::vector<int32_t> faces = Links(skin);
  ASSERT_EQ(faces.size(), 1u);
  // One outer loop and one hole.
  EXPECT_EQ(Links(faces[0]).size(), 2u);
  std::map<int32_t, std::vector<int32_t>> facesOfCurve;
  CheckFace(faces[0], facesOfCurve);
  ASSERT_EQ(facesOfCurve.size(), 5u);
  // The skin is open, so no edge has a second face.
  for (const auto& c : facesOfCurve) EXPECT_EQ(c.second.size(), 1u);
}

TEST_F(FixtureFile, SolidOfTwoLumpRecordsAndACompositeTriangle) {
  Open("T");
  const int32_t solid = static_cast<int32_t>(model->Store().elements.size());
  int32_t type = 0, subtype = 0;
  lectyp(solid, type, subtype);
  ASSERT_EQ(type, KROLegacySolid);
  const std::vector<int32_t> lumps = Links(solid);
  ASSERT_EQ(lumps.size(), 2u);
  std::map<int32_t, std::vector<int32_t>> facesOfCurve;
  for (int32_t lump : lumps) {
    lectyp(lump, type, subtype);
    // Lump records share their type with the root of a solid like the box's; only the subtype
    // tells the two apart.
    EXPECT_EQ(type, KROLegacySolidRoot);
    EXPECT_EQ(subtype, KROLegacyLumpSubtype);
    for (int32_t face : Links(lump)) CheckFace(face, facesOfCurve);
  }
  // 24 is twice the 12 edges of a box, so the two lumps share no curve.
  EXPECT_EQ(facesOfCurve.size(), 24u);
  // Closed here because Open would lose the pointer, and set to null so that TearDown cannot close
  // the same model again.
  NOVRAModel::Close(model);
  model = nullptr;
  Open("W");
  const int32_t wire = static_cast<int32_t>(model->Store().elements.size());
  // One sense for each of the three curves.
  EXPECT_EQ(Record(wire), (std::vector<double>{0, 1, 0}));
  double total = 0;
  for (int32_t curve : Links(wire)) {
    const std::vector<double> r = Record(curve);
    // For these lines the parameter is a length, so the difference of the two limits is the side's
    // length.
    total += r[1] - r[0];
    double marked = 0;
    EXPECT_EQ(model->EntityFromJele(curve)->adressDatb(KROLegacyDatumWireComponent, marked), 0);
    EXPECT_EQ(marked, 1);
  }
  EXPECT_DOUBLE_EQ(total, 12);
}

// Forged topology in a fixture's store: refused by the reader with its
// error word, no model made.
struct Forgery {
  const char* name;
  // The fixture that is read afresh for each case.
  const char* fixture;
  int32_t expected;
  // Changes the store directly, past the checks of the builders.
  std::function<void(kro_legacy::ModelStore&)> forge;
};

// A negative subtype matches all subtypes. Without a match the first element of the store is
// returned, so an entry has to name a type its fixture holds.
kro_legacy::Element& First(kro_legacy::ModelStore& s, int32_t type, int32_t subtype = -1) {
  for (auto& e : s.elements)
    if (!e.erased && e.type == type && (subtype < 0 || e.subtype == subtype)) return e;
  return s.elements.front();
}

// Puts element into the ring of owner for code, just after owner.
void Splice(kro_legacy::ModelStore& s, int32_t code, int32_t element, int32_t owner) {
  kro_legacy::Element& o = s.elements[static_cast<size_t>(owner) - 1];
  kro_legacy::Element& e = s.elements[static_cast<size_t>(element) - 1];
  // Read before the owner's link is changed, or the rest of the ring would be lost. The owner must
  // already be in a ring for this code: A, B becomes A, element, B. Both directions are kept
  // right, so only the kind of the new member is at fault.
  const int32_t after = o.chains[code].next;
  e.chains[code] = {owner, after};
  o.chains[code].next = element;
  s.elements[static_cast<size_t>(after) - 1].chains[code].previous = element;
}

// Each entry breaks one rule and leaves the rest of the topology as it was, so the expected error
// can come only from that rule.
const Forgery kForgeries[] = {
    {"loop linking a face", "B", KROLegacyErrLink,
     [](kro_legacy::ModelStore& s) { First(s, KROLegacyLoop).links[0] = First(s, KROLegacyFace).number; }},
    {"loop sense of 0", "B", KROLegacyErrLink, [](kro_legacy::ModelStore& s) { First(s, KROLegacyLoop).record[1] = 0; }},
    {"face on a line", "B", KROLegacyErrLink,
     [](kro_legacy::ModelStore& s) { First(s, KROLegacyFace).support = First(s, KROLegacyLine).number; }},
    {"face without loops", "B", KROLegacyErrLink, [](kro_legacy::ModelStore& s) { First(s, KROLegacyFace).links.clear(); }},
    {"lump of a loop", "B", KROLegacyErrLink,
     [](kro_legacy::ModelStore& s) {
       First(s, KROLegacySolidRoot, KROLegacyLumpSubtype).links[2] = First(s, KROLegacyLoop).number;
     }},
    {"lump senses one short", "B", KROLegacyErrLink,
     [](kro_legacy::ModelStore& s) { First(s, KROLegacySolidRoot, KROLegacyLumpSubtype).record.pop_back(); }},
    {"face use in a solid's lumps", "B", KROLegacyErrLink,
     [](kro_legacy::ModelStore& s) {
       Splice(s, KROLegacyChainMembers, First(s, KROLegacyEdgeUse).number,
              First(s, KROLegacySolidRoot, KROLegacySolidSubtype).number);
     }},
    {"line in an edge's ring of uses", "B", KROLegacyErrLink,
     [](kro_legacy::ModelStore& s) {
       Splice(s, KROLegacyChainEdge, First(s, KROLegacyLine).number, First(s, KROLegacyEdgeRecord).number);
     }},
    {"ring member further on naming a missing element", "B", KROLegacyErrLink,
     [](kro_legacy::ModelStore& s) {
       // The ring runs first use, second use, record. The second use (after
       // both in number) leads nowhere: the walk from the first use, checked
       // first, reaches it.
       kro_legacy::Element& record = First(s, KROLegacyEdgeRecord);
       // The record closes the ring, so the member before it is the second use.
       const int32_t second = record.chains[KROLegacyChainEdge].previous;
       s.elements[static_cast<size_t>(second) - 1].chains[KROLegacyChainEdge].next = 999999;
     }},
    {"volume counting more faces than it links", "C", KROLegacyErrRecordSize,
     [](kro_legacy::ModelStore& s) { First(s, KROLegacyVolume).record[1] = 4; }},
    {"volume of no shell", "C", KROLegacyErrRecordSize,
     [](kro_legacy::ModelStore& s) { First(s, KROLegacyVolume).record[0] = 0; }},
    {"skin linking a loop", "P", KROLegacyErrLink,
     [](kro_legacy::ModelStore& s) { First(s, KROLegacySkin).links[0] = First(s, KROLegacyLoop).number; }},
    {"solid of lump records holding a face", "T", KROLegacyErrLink,
     [](kro_legacy::ModelStore& s) { First(s, KROLegacySolid).links[1] = First(s, KROLegacyFace).number; }},
};

class ForgedTopology : public ::testing::TestWithParam<Forgery> {};

TEST_P(ForgedTopology, RefusedWithoutAModel) {
  const Forgery& f = GetParam();
  NOVRAModel* model = nullptr;
  int32_t err = 0;
  ASSERT_EQ(gimread(kro_legacy_fixtures::FixturePath(f.fixture).c_str(), model, err), 0);
  f.forge(model->Store());
  Records records;
  // The writer has to accept the forged store, since the refusal tested is the reader's.
  ASSERT_EQ(gimwriteRecords(model, records, err), 0);
  // Set to a live model, so the null check shows that the refused read cleared it.
  NOVRAModel* read = model;
  EXPECT_EQ(gimreadRecords(records, read, err), f.expected);
  EXPECT_EQ(read, nullptr);
  // This fixture has no TearDown of its own, so the model is closed here.
  NOVRAModel::Close(model);
}

INSTANTIATE_TEST_SUITE_P(Records, ForgedTopology, ::testing::ValuesIn(kForgeries),
                         legacy_test::CaseName<Forgery>);

// The topology builders refuse what would not read back.
TEST_F(FixtureFile, TopologyBuildersRefuseWrongKindsAndSenses) {
  Open("B");
  const kro_legacy::ModelStore& s = model->Store();
  int32_t face = 0, loop = 0, use = 0, line = 0, lump = 0;
  // Takes the first face, loop, use and line, and the last lump; zero means not found yet, as
  // numbers start at 1.
  for (const auto& e : s.elements) {
    if (e.type == KROLegacyFace && !face) face = e.number;
    if (e.type == KROLegacyLoop && !loop) loop = e.number;
    if (e.type == KROLegacyEdgeUse && !use) use = e.number;
    if (e.type == KROLegacyLine && !line) line = e.number;
    if (e.type == KROLegacySolidRoot && e.subtype == KROLegacyLumpSubtype) lump = e.number;
  }
  const size_t before = s.elements.size();
  int32_t e = 0, err = 0;
  const int32_t plus[1] = {1}, zero[1] = {0};
  EXPECT_EQ(KROLegacyMakeLoop(model, 1, &face, plus, e, err), KROLegacyErrLink);
  EXPECT_EQ(KROLegacyMakeLoop(model, 1, &use, zero, e, err), KROLegacyErrArgument);
  EXPECT_EQ(KROLegacyMakeFace(model, line, 1, &loop, e, err), KROLegacyErrLink);
  EXPECT_EQ(KROLegacyMakeLump(model, 1, &loop, plus, e, err), KROLegacyErrLink);
  EXPECT_EQ(KROLegacyMakeSolid(model, 1, &lump, e, err), KROLegacyErrArgument);  // already in a solid
  EXPECT_EQ(KROLegacyMakeSolid(model, 1, &face, e, err), KROLegacyErrLink);
  EXPECT_EQ(KROLegacyMakeLumpSolid(model, 1, &face, e, err), KROLegacyErrLink);
  const int32_t counts[1] = {0};
  // A shell that counts 0 faces is refused although one face is passed.
  EXPECT_EQ(KROLegacyMakeVolume(model, 1, counts, &face, plus, e, err), KROLegacyErrArgument);
  // Both the support and the edge are of the wrong kind here, a line and a face.
  EXPECT_EQ(KROLegacyMakeFaceUse(model, line, face, 1, 2, nullptr, nullptr, 2, nullptr, nullptr, 0, 1, e, err),
            KROLegacyErrLink);
  // All the calls share e, so one that handed out a number would show here. The count, read from
  // the live store, shows that no refused call left an element behind.
  EXPECT_EQ(e, 0);
  EXPECT_EQ(s.elements.size(), before);
}

}  // namespace
