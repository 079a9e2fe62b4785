// Files: a model written as member records and read back by gimread is the
// same bit for bit; damaged records, missing links and chains that do not
// close are refused without making a model.
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "KROLegacyCreate.h"
#include "KROLegacyStore.h"
#include "KROTestKill.h"
#include "KROTestTempDir.h"
#include "LegacyFixtures.h"

using legacy_test::ModelTest;
using Records = std::vector<std::vector<unsigned char>>;

namespace {

// Builds models in memory, writes them as records or member files, reads them back and compares
// the two stores element by element. The round-trip, killed-write and damage tests all start from
// BuildAll, and the damage cases then look up its elements by type or by their place in the
// records, so a change to what it makes, or in which order, can change what those cases hit.
// Records written in memory are compared instead of file bytes, because a member's header changes
// with each write. Damage is done either to the store before writing or to the records after it,
// and the reader has to refuse both.
class FileTest : public ModelTest {
 protected:
  // A model of every kind of element the store holds, with chains, flags,
  // data blocks, two workspaces and a set.
  void BuildAll() {
    int32_t err = 0;
    // Five different values, so that two tolerances swapped on the way through the file would show
    // when they are compared after reading.
    ASSERT_EQ(gistol(model, 0.001, 0.002, 1.0e6, 0.0005, 0.0007, err), 0);
    const int32_t p = Point(1, 2, 3);
    Line(-1, 2, {1, 0, 0}, {0, 0, 0});
    const int32_t circle = Circle({1, 2, 3}, {0, 1, 0}, {0, 0, 1}, 5, 0, 400);
    const double axis[9] = {0, 1, 0, 0, 0, 1, 0, 0, 0};
    const double centre[3] = {0, 0, 0};
    int32_t e = 0;
    ASSERT_EQ(giwell(model, axis, centre, 6, 3, 0.3, 30, 150, e, err), 0);
    const double o[3] = {0, 0, 0}, d1[3] = {1, 0, 0}, d2[3] = {0, 1, 0};
    ASSERT_EQ(gcwpln(model, o, d1, d2, e, err), 0);
    // A parabola as one quadratic arc: x = -2 + 4s, y = x^2 / 4.
    const double parabola[9] = {-2, 1, 0, 4, -4, 0, 0, 4, 0};
    // The nine numbers are three xyz coefficients by rising power of s: (-2, 1, 0), (4, -4, 0) and
    // (0, 4, 0). So y = 1 - 4s + 4s^2, which is (-2 + 4s)^2 / 4; at s = 0.5 both x and y are 0.
    ASSERT_EQ(KROLegacyMakePolynomialCurve(model, KROLegacyParabola, 1, 2, parabola, e, err), 0);
    const int32_t cubic = CubicCurve();
    // Bilinear 1x1 patch.
    const double patch[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Four coefficients, the constant first and that of the product of both parameters last: (0,
    // 0, 1) makes z that product.
    ASSERT_EQ(KROLegacyMakePolynomialSurface(model, 1, 1, 1, 1, patch, e, err), 0);
    const int32_t cyl = Cylinder();
    const double sphere[12] = {0, 0, 0, 0, 3, 0, 0, 0, 1, 1, 0, 0};
    const double sphereLimits[4] = {0, 1.5707963267948966, 0, 1.5707963267948966};
    ASSERT_EQ(KROLegacyMakeQuadric(model, KROLegacySphere, sphere, sphereLimits, e, err), 0);
    const double torus[12] = {0, 1, 2, 3, 1, 5, 0, 0, 1, 6, 2, 3};
    // The numbers are laid out as the record is: centre (1, 2, 3) from entry 1, axis (0, 0, 1)
    // from entry 6 and the angle-0 point (6, 2, 3) from entry 9. That point has to lie off the
    // axis, which a damage case later breaks.
    ASSERT_EQ(KROLegacyMakeQuadric(model, KROLegacyTorus, torus, sphereLimits, e, err), 0);
    const double net[18] = {0, 0, 0, 1, 0, 0, 2, 0, 1, 0, 1, 0, 1, 1, 1, 2, 1, 0};
    ASSERT_EQ(KROLegacyMakeNet(model, 3, 2, net, e, err), 0);
    // Sphere octant as a rational biquadratic NURBS.
    const double h = std::sqrt(0.5);
    std::vector<double> poles, weights;
    for (int v = 0; v < 3; ++v)
      for (int u = 0; u < 3; ++u) {
        poles.insert(poles.end(), {double(u), double(v), double(u * v)});
        // Each weight is the product of one factor per direction, 1, h, 1, so the middle pole gets
        // h * h = 0.5.
        weights.push_back((u == 1 ? h : 1.0) * (v == 1 ? h : 1.0));
      }
    const double knots[2] = {0, 1};
    // Two knots of multiplicity 3 make 6, which is what 3 poles of degree 2 need in each direction
    // (3 + 2 + 1).
    const int32_t mults[2] = {3, 3};
    const double limits[4] = {0, 1, 0, 1};
    ASSERT_EQ(KROLegacyMakeNurbsSurface(model, 2, 2, 3, 3, poles.data(), weights.data(), 2, knots, mults, 2, knots,
                                        mults, limits, e, err),
              0);
    const int32_t seg = Line(0, 3, {1, 0, 0}, {0, 0, 0});
    // Starts at (3, 0, 0), where the first segment of length 3 along x ends, so the composite's
    // curves meet.
    const int32_t seg2 = Line(0, 4, {0, 1, 0}, {3, 0, 0});
    const int32_t curves[2] = {seg, seg2}, senses[2] = {0, 1};
    int32_t ccv = 0;
    ASSERT_EQ(gcwccv(model, 2, curves, senses, ccv, err), 0);
    // Set with defineDatb, so it is written to the records; a value set with markDatb would not
    // be.
    ASSERT_EQ(model->EntityFromJele(seg)->defineDatb(KROLegacyDatumWireComponent, 1), 0);
    const double cloud[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    ASSERT_EQ(KROLegacyMakeCloud(model, 3, cloud, 0.5, e, err), 0);
    Edge(cyl, circle);
    // Puts the cubic and the point into one ring of members. The damage cases for chains redirect
    // the cubic's link in this ring.
    ASSERT_EQ(ajochn(KROLegacyChainMembers, cubic, p), 0);
    ASSERT_EQ(ecrivi(p, 0x1200), 0);
    const double twelve[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7};
    // Twelve numbers: the nine of an identity matrix, then the shift (5, 6, 7).
    ASSERT_EQ(ecresc(cubic, KROLegacyBlockTransformation, 12, twelve), 0);
    const double exact[3] = {1, 2, 3};
    ASSERT_EQ(defdes(cyl, KROLegacyDescriptorExact, 3, exact, err), 0);
    int32_t wsp = 0, set = 0;
    ASSERT_EQ(giwwsp(model, wsp, err), 0);
    // The second workspace becomes current before the last elements are made, so the current
    // workspace to be read back is not the one the model started with.
    ASSERT_EQ(model->ChangeWsp(model->EntityFromJele(wsp)), 0);
    Point(9, 9, 9);
    ASSERT_EQ(giwset(model, set, err), 0);
    ASSERT_EQ(gisadd(model, set, cubic, err), 0);
    ASSERT_EQ(gisadd(model, set, ccv, err), 0);
    // An erased element keeps its number.
    const int32_t gone = Point(4, 4, 4);
    // This is the last element made and the only one erased here. Damage cases that need an erased
    // element find it by its flag, and those that need the last live one have to step over it.
    ASSERT_EQ(gieras(model, gone, err), 0);
  }

  Records Write(NOVRAModel* m) {
    Records records;
    int32_t err = 0;
    // EXPECT and not ASSERT, since a fatal assertion can only stand in a function that returns
    // void.
    EXPECT_EQ(gimwriteRecords(m, records, err), 0);
    return records;
  }
};

// Compares bits, not values: 0.0 and -0.0 count as different, and a NaN equals itself if its bits
// are the same. A failed ASSERT leaves only this helper, and the caller goes on with its next
// check.
void ExpectSameBits(const std::vector<double>& a, const std::vector<double>& b) {
  ASSERT_EQ(a.size(), b.size());
  // The data pointer of an empty vector may be null, which memcmp must not be given even for a
  // length of 0.
  if (!a.empty()) {
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(double)), 0);
  }
}

void ExpectSameElements(const kro_legacy::ModelStore& a, const kro_legacy::ModelStore& b) {
  // The loop reads b at the indexes of a, so unequal counts have to stop the comparison here.
  // Erased elements are in both lists and are compared like the others.
  ASSERT_EQ(a.elements.size(), b.elements.size());
  for (size_t i = 0; i < a.elements.size(); ++i) {
    const kro_legacy::Element& x = a.elements[i];
    const kro_legacy::Element& y = b.elements[i];
    SCOPED_TRACE(x.number);
    EXPECT_EQ(x.number, y.number);
    EXPECT_EQ(x.erased, y.erased);
    EXPECT_EQ(x.type, y.type);
    EXPECT_EQ(x.subtype, y.subtype);
    EXPECT_EQ(x.userType, y.userType);
    EXPECT_EQ(x.userSubtype, y.userSubtype);
    EXPECT_EQ(x.visual, y.visual);
    EXPECT_EQ(x.workspace, y.workspace);
    EXPECT_EQ(x.support, y.support);
    ExpectSameBits(x.record, y.record);
    ExpectSameBits(x.Extras().limits, y.Extras().limits);
    EXPECT_EQ(x.links, y.links);
    // With equal counts, finding each key of x in y proves that both hold the same chains. The
    // count check inside the loop also keeps at() from throwing.
    ASSERT_EQ(x.chains.size(), y.chains.size());
    for (const auto& c : x.chains) {
      ASSERT_EQ(y.chains.count(c.first), 1u);
      EXPECT_EQ(c.second.previous, y.chains.at(c.first).previous);
      EXPECT_EQ(c.second.next, y.chains.at(c.first).next);
    }
    EXPECT_EQ(x.Extras().blocks, y.Extras().blocks);
    EXPECT_EQ(x.Extras().descriptors, y.Extras().descriptors);
    EXPECT_EQ(x.Extras().data, y.Extras().data);
  }
}

}  // namespace

// Takes the full model through a file twice. The first reading is compared with the model in
// memory, the second with the records of both, so a loss that shows only when a read model is
// saved is found as well.
TEST_F(FileTest, MemberRoundTripIsBitForBit) {
  BuildAll();
  kro_test_support::KROTestTempDir dir("kro-legacy");
  ASSERT_FALSE(dir.path().empty());
  const std::string path = dir.File("part.model");
  int32_t err = -1;
  ASSERT_EQ(gimwrite(path.c_str(), model, err), 0);
  EXPECT_EQ(err, 0);
  NOVRAModel* read = nullptr;
  ASSERT_EQ(gimread(path.c_str(), read, err), 0);
  ASSERT_NE(read, nullptr);
  // A read model gets a number of its own but keeps the name it was saved with.
  EXPECT_NE(read->GetNumber(), model->GetNumber());
  EXPECT_STREQ(read->GetName(), "test");
  NOVRAModel* current = nullptr;
  giunum(current, err);
  // A successful read also makes the new model the current one.
  EXPECT_EQ(current, read);
  ExpectSameElements(model->Store(), read->Store());
  double a[5], b[5];
  girtol(model, a[0], a[1], a[2], a[3], a[4], err);
  girtol(read, b[0], b[1], b[2], b[3], b[4], err);
  EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
  EXPECT_EQ(read->GetCurrentWorkspace(), model->GetCurrentWorkspace());
  // Saved again (over the same member), the same records.
  ASSERT_EQ(gimwrite(path.c_str(), read, err), 0);
  NOVRAModel* again = nullptr;
  ASSERT_EQ(gimread(path.c_str(), again, err), 0);
  EXPECT_EQ(Write(again), Write(model));
  NOVRAModel::Close(again);
  NOVRAModel::Close(read);
}

// Marks and the views' own elements stay out of the records: at the end
// they are not written, between kept elements their numbers are written as
// erased; once a kept element refers to one, it is kept. A mark that
// defineDatb sets again is kept.
TEST_F(FileTest, MarksAndUnsavedElementsStayOutOfTheRecords) {
  const int32_t a = Point(1, 2, 3);
  const int32_t line = Line(0, 1, {1, 0, 0}, {0, 0, 0});
  // The baseline is taken before the mark and before u and v exist. Equal records further down
  // therefore show that neither left a trace.
  const Records plain = Write(model);
  int32_t err = 0;
  ASSERT_EQ(model->EntityFromJele(line)->markDatb(KROLegacyDatumWireComponent, 1), 0);
  double value = 0;
  EXPECT_EQ(model->EntityFromJele(line)->adressDatb(KROLegacyDatumWireComponent, value), 0);
  EXPECT_EQ(value, 1);
  const int32_t u = Point(4, 5, 6), v = Point(7, 8, 9);
  ASSERT_EQ(KROLegacyKeepUnsaved(model, u, err), 0);
  ASSERT_EQ(KROLegacyKeepUnsaved(model, v, err), 0);
  // v is the last element made, so v + 1 names none.
  EXPECT_EQ(KROLegacyKeepUnsaved(model, v + 1, err), KROLegacyErrNoElement);
  EXPECT_EQ(Write(model), plain);
  // A kept element after them: u and v written as erased numbers.
  const int32_t b = Point(0, 0, 1);
  Records records = Write(model);
  NOVRAModel* read = nullptr;
  ASSERT_EQ(gimreadRecords(records, read, err), 0);
  // Numbers start at 1 and element n lies at index n - 1, so the count equals the last number. It
  // would fall short of b if u and v were dropped instead of written as erased.
  ASSERT_EQ(read->Store().elements.size(), static_cast<size_t>(b));
  EXPECT_TRUE(read->Store().elements[static_cast<size_t>(u) - 1].erased);
  EXPECT_TRUE(read->Store().elements[static_cast<size_t>(v) - 1].erased);
  EXPECT_FALSE(read->Store().elements[static_cast<size_t>(a) - 1].erased);
  // The mark was set on the line before this write, yet the line comes back without data.
  EXPECT_TRUE(read->Store().elements[static_cast<size_t>(line) - 1].Extras().data.empty());
  NOVRAModel::Close(read);
  // A set listing v keeps it; the mark set for good is kept.
  int32_t set = 0;
  ASSERT_EQ(giwset(model, set, err), 0);
  // Only v is listed in the set, so u has to stay erased while v comes back live.
  ASSERT_EQ(gisadd(model, set, v, err), 0);
  ASSERT_EQ(model->EntityFromJele(line)->defineDatb(KROLegacyDatumWireComponent, 1), 0);
  records = Write(model);
  ASSERT_EQ(gimreadRecords(records, read, err), 0);
  EXPECT_TRUE(read->Store().elements[static_cast<size_t>(u) - 1].erased);
  EXPECT_FALSE(read->Store().elements[static_cast<size_t>(v) - 1].erased);
  EXPECT_EQ(read->Store().elements[static_cast<size_t>(line) - 1].Extras().data.count(KROLegacyDatumWireComponent), 1u);
  NOVRAModel::Close(read);
  // A mark over a saved value: answered, the saved value written.
  NOVRAEntity* entity = model->EntityFromJele(a);
  ASSERT_EQ(entity->defineDatb(KROLegacyDatumWireComponent, 0), 0);
  // These records hold the saved value 0. The mark of 1 set next changes what adressDatb answers
  // but not what is written, so the later records must equal these.
  const Records saved = Write(model);
  ASSERT_EQ(entity->markDatb(KROLegacyDatumWireComponent, 1), 0);
  EXPECT_EQ(entity->adressDatb(KROLegacyDatumWireComponent, value), 0);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(Write(model), saved);
  // A value set for good replaces the mark as well, so the answer is now 2 and no longer the
  // mark's 1.
  ASSERT_EQ(entity->defineDatb(KROLegacyDatumWireComponent, 2), 0);
  EXPECT_EQ(entity->adressDatb(KROLegacyDatumWireComponent, value), 0);
  EXPECT_EQ(value, 2);
}

// What a member file holds: the records of the model read from it (the
// member's header carries the time of the write), or "<unreadable>".
std::string Content(const std::string& path) {
  NOVRAModel* read = nullptr;
  int32_t err = 0;
  // A failed read leaves no model to close, so returning here leaks nothing. The text returned
  // cannot equal real content, which starts with a digit when there are records.
  if (gimread(path.c_str(), read, err) != 0 || !read) return "<unreadable>";
  Records records;
  gimwriteRecords(read, records, err);
  NOVRAModel::Close(read);
  std::string out;
  // The size in front of each record keeps its borders visible: "ab" and "c" give "2:ab1:c", while
  // "a" and "bc" give "1:a2:bc". Without it both would read "abc".
  for (const auto& r : records) out += std::to_string(r.size()) + ":" + std::string(r.begin(), r.end());
  return out;
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A write killed at random moments leaves the old file or the new one whole
// (never rewritten in place), and what it leaves beside the file is gone
// after the next write of the same file.
TEST_F(FileTest, AKilledWriteLeavesTheOldOrTheNewFileWhole) {
  BuildAll();
  kro_test_support::KROTestTempDir dir("kro-legacy-killed");
  const std::string path = dir.File("part.model");
  int32_t err = 0;
  ASSERT_EQ(gimwrite(path.c_str(), model, err), 0);
  // Taken from a write that ran to its end, as the measure for the killed ones.
  const std::string newContent = Content(path);
  // The old file: the model of a single point.
  NOVRAModel* small = NOVRAModel::Create("small");
  int32_t p = 0;
  ASSERT_EQ(giwpt(small, 1, 2, 3, p, err), 0);
  ASSERT_EQ(gimwrite(path.c_str(), small, err), 0);
  NOVRAModel::Close(small);
  // The bytes are for putting the old file back exactly; the content is for telling afterwards
  // which of the two models the file holds.
  const std::string oldBytes = FileBytes(path), oldContent = Content(path);
  // If both contents were equal, or the old one unreadable, the check after each kill could not
  // tell a whole file from a damaged one.
  ASSERT_NE(oldContent, newContent);
  ASSERT_NE(oldContent, "<unreadable>");
  // Empties the folder and puts the old file back, so that each run starts from the same state and
  // nothing left by an earlier kill can hide or cause a failure.
  auto reset = [&] {
    std::error_code ignored;
    for (const auto& e : std::filesystem::directory_iterator(dir.path(), ignored))
      std::filesystem::remove_all(e.path(), ignored);
    // The temporary stream is closed at the end of the statement, so the old bytes are in the file
    // before the writer starts.
    std::ofstream(path, std::ios::binary) << oldBytes;
  };
  auto writer = [&](int fd) {
    int32_t error = 0;
    // The signal is given right before the write, with no other work between the two.
    kro_test_support::KROKillSignal(fd);
    gimwrite(path.c_str(), model, error);
  };
  int news = 0;
  const std::vector<int64_t> delays = kro_test_support::KROKillDelays(writer, reset, 40);
  for (int64_t delay : delays) {
    reset();
    pid_t pid;
    kro_test_support::KROKillRun(writer, delay, &pid);
    // Read before anything else touches the file, since the next write would replace what the kill
    // left.
    const std::string now = Content(path);
    // Half-written content equals neither model, and a file that cannot be read gives
    // "<unreadable>", so both fail here. Only 20 characters are shown because the content is
    // binary.
    ASSERT_TRUE(now == oldContent || now == newContent) << now.substr(0, 20) << ", killed after " << delay << " us";
    // Counted for the report only. How many kills come too late to stop the new file depends on
    // timing, so no number is expected.
    news += now == newContent ? 1 : 0;
    // What the killed write left goes with the next write of the file.
    ASSERT_EQ(gimwrite(path.c_str(), model, err), 0);
    EXPECT_EQ(Content(path), newContent);
    size_t entries = 0;
    // Counts whatever lies in the folder beside the file itself, under any name, so leftovers are
    // found without knowing how the writer names them.
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) entries += e.path() == path ? 0 : 1;
    EXPECT_EQ(entries, 0u) << "killed after " << delay << " us";
  }
  RecordProperty("kills", std::to_string(delays.size()) + ", " + std::to_string(news) + " new");
  // Stale files of a killed write named as the writer names them.
  for (const std::string& stale : {path + "~", path + "~_4242", path + "~.ulk", path + ".tmp"})
    std::ofstream(stale, std::ios::binary) << "left by a killed writer";
  // A single write has to remove all four names, although this process did not make them through
  // the writer.
  ASSERT_EQ(gimwrite(path.c_str(), model, err), 0);
  for (const std::string& stale : {path + "~", path + "~_4242", path + "~.ulk", path + ".tmp"})
    EXPECT_FALSE(std::filesystem::exists(stale)) << stale;
  NOVRAModel* read = nullptr;
  ASSERT_EQ(gimread(path.c_str(), read, err), 0);
  EXPECT_EQ(Write(read), Write(model));
  NOVRAModel::Close(read);
}

TEST_F(FileTest, MissingOrForeignMembersAreRefused) {
  kro_test_support::KROTestTempDir dir("kro-legacy");
  // Starts as a real model, so the null check below shows that a failed read clears the pointer
  // and does not just leave it.
  NOVRAModel* read = model;
  int32_t err = 0;
  EXPECT_EQ(gimread(dir.File("none.model").c_str(), read, err), KROLegacyErrFile);
  EXPECT_EQ(read, nullptr);
  EXPECT_EQ(gimread(nullptr, read, err), KROLegacyErrArgument);
  EXPECT_EQ(gimwrite(dir.File("x.model").c_str(), nullptr, err), 0);  // the current model
  EXPECT_EQ(gimwrite("/nonexistent-folder/x.model", model, err), KROLegacyErrFile);
}

// Damaged records: each mutation of a sound model's records is refused with
// its error word; no model is made and the current model stays.
struct Damage {
  // Names the fault, in the failure message as well.
  const char* name;
  // Expected both as the return value and in err.
  int32_t expected;
  // Changes the model's store (bypassing the checks) or the records.
  std::function<void(kro_legacy::ModelStore&)> store;
  // Runs on the finished records, for faults that no store could produce, such as a record cut
  // short. Each case uses one of the two functions and leaves the other null.
  std::function<void(Records&)> bytes;
};

// Joins the model-building fixture with a table entry, so each kind of damage runs on a freshly
// built model.
class DamagedFile : public FileTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedFile, RefusedWithoutAModel) {
  BuildAll();
  const Damage& d = GetParam();
  // Store damage has to come before the write and record damage after it. Write expects success
  // even for a damaged store, so the refusal tested here is the reader's alone.
  if (d.store) d.store(model->Store());
  Records records = Write(model);
  if (d.bytes) d.bytes(records);
  NOVRAModel* read = model;
  int32_t err = 0;
  EXPECT_EQ(gimreadRecords(records, read, err), d.expected) << d.name;
  EXPECT_EQ(err, d.expected);
  EXPECT_EQ(read, nullptr);
  NOVRAModel* current = nullptr;
  giunum(current, err);
  // Reading makes a model current only when it succeeds; here the damaged source model has to stay
  // current.
  EXPECT_EQ(current, model);
}

namespace {

// Gives the first live element of the type. If there is none it falls back to the first element of
// the store, so a new case should only name types that BuildAll makes. The reference points into
// the vector and does not outlive a push_back.
kro_legacy::Element& OfType(kro_legacy::ModelStore& s, int32_t userType) {
  for (auto& e : s.elements)
    if (!e.erased && e.userType == userType) return e;
  return s.elements.front();
}

void PutInt(std::vector<unsigned char>& bytes, size_t at, int32_t v) {
  // Lowest byte first: 2 written at 8 sets bytes 8 to 11 to 2, 0, 0, 0. The cast to unsigned makes
  // the shifts well defined for negative values too.
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * i));
}

// Entries are name, expected error, store change, record change. Those that edit records rely on
// their order: the header with its version number at byte 8 comes first, the trailer last, and
// r[2] is the point.
const Damage kDamages[] = {
    {"no records", KROLegacyErrFormat, nullptr, [](Records& r) { r.clear(); }},
    {"foreign header", KROLegacyErrFormat, nullptr, [](Records& r) { r[0][0] = 'X'; }},
    {"newer version", KROLegacyErrVersion, nullptr, [](Records& r) { PutInt(r[0], 8, 2); }},
    {"element record cut short", KROLegacyErrFormat, nullptr, [](Records& r) { r[3].pop_back(); }},
    {"element record too long", KROLegacyErrFormat, nullptr, [](Records& r) { r[3].push_back(0); }},
    {"missing trailer", KROLegacyErrFormat, nullptr, [](Records& r) { r.pop_back(); }},
    {"element count beyond the records", KROLegacyErrFormat, nullptr,
     [](Records& r) { r.erase(r.begin() + 2); }},
    {"huge record count", KROLegacyErrFormat, nullptr,
     [](Records& r) {
       // The point's record count (after nine integers).
       PutInt(r[2], 36, 0x7FFFFFFF);
     }},
    {"elements out of order", KROLegacyErrFormat, nullptr, [](Records& r) { std::swap(r[2], r[3]); }},
    {"NaN in a record", KROLegacyErrNotFinite, [](kro_legacy::ModelStore& s) {
       OfType(s, KROLegacyPoint).record[1] = std::nan("");
     }, nullptr},
    {"infinite limit", KROLegacyErrNotFinite, [](kro_legacy::ModelStore& s) {
       OfType(s, KROLegacySurface).EditExtras().limits.assign(4, HUGE_VAL);
     }, nullptr},
    {"radius not above zero", KROLegacyErrRadius, [](kro_legacy::ModelStore& s) {
       OfType(s, KROLegacyCircle).record[12] = 0;
     }, nullptr},
    {"zero direction", KROLegacyErrDirection, [](kro_legacy::ModelStore& s) {
       auto& r = OfType(s, KROLegacyLine).record;
       // All three components have to go, since a direction along an axis already has two zeros.
       r[2] = r[3] = r[4] = 0;
     }, nullptr},
    {"torus whose angle-0 point is on its axis", KROLegacyErrDirection, [](kro_legacy::ModelStore& s) {
       // Quadrics are told apart by their surface class block, so the torus is found through it.
       // With centre (1, 2, 3) and axis (0, 0, 1) its angle-0 point becomes (1, 2, 7), which gives
       // no direction to measure angles from.
       for (auto& e : s.elements)
         if (!e.erased && e.Extras().blocks.count(KROLegacyBlockSurfaceClass) &&
             e.Extras().blocks.at(KROLegacyBlockSurfaceClass) == std::vector<double>{KROLegacyTorus}) {
           // Q = centre + 4 x axis.
           for (int i = 0; i < 3; ++i) e.record[9 + i] = e.record[1 + i] + 4 * e.record[6 + i];
         }
     }, nullptr},
    {"net of one row", KROLegacyErrRecordSize, [](kro_legacy::ModelStore& s) {
       OfType(s, KROLegacyNet).record[1] = 1;
     }, nullptr},
    {"record too short", KROLegacyErrRecordSize, [](kro_legacy::ModelStore& s) {
       OfType(s, KROLegacyEllipse).record.pop_back();
     }, nullptr},
    {"decreasing knots", KROLegacyErrKnots, [](kro_legacy::ModelStore& s) {
       // The knots start at entry 6 + 39 + 13 = 58, so the swap exchanges entries 61 and 62, the
       // fourth and fifth knots.
       auto& r = OfType(s, KROLegacyNurbsCurve).record;
       // Knots follow the header (6), poles (39) and weights (13).
       std::swap(r[6 + 39 + 13 + 3], r[6 + 39 + 13 + 4]);
     }, nullptr},
    {"multiplicity above degree + 1", KROLegacyErrMultiplicity, [](kro_legacy::ModelStore& s) {
       auto& r = OfType(s, KROLegacyNurbsCurve).record;
       // Eleven knots come before the multiplicities, so this is the first one. For a cubic at
       // most 3 + 1 = 4 is allowed.
       r[6 + 39 + 13 + 11] = 5;
     }, nullptr},
    {"link to a missing element", KROLegacyErrLink, [](kro_legacy::ModelStore& s) {
       OfType(s, KROLegacyComposite).links[1] = 999;
     }, nullptr},
    {"link to an erased element", KROLegacyErrLink, [](kro_legacy::ModelStore& s) {
       // Looked up by its flag, so the case does not depend on the number BuildAll gave it.
       int32_t erased = 0;
       for (auto& e : s.elements)
         if (e.erased) erased = e.number;
       OfType(s, KROLegacyComposite).links[0] = erased;
     }, nullptr},
    {"composite curves that contain each other", KROLegacyErrLink, [](kro_legacy::ModelStore& s) {
       // A second composite holding the first, which now holds it.
       kro_legacy::Element other = OfType(s, KROLegacyComposite);
       // A new element's number has to be its index plus one, otherwise the reader would meet
       // another fault before the one meant.
       other.number = static_cast<int32_t>(s.elements.size()) + 1;
       // The copy would otherwise claim places in rings whose members do not name it.
       other.chains.clear();
       other.links = {OfType(s, KROLegacyComposite).number};
       // One entry for the one link, as a composite holds a sense for each of its curves.
       other.record = {0};
       OfType(s, KROLegacyComposite).links[0] = other.number;
       s.elements.push_back(other);
     }, nullptr},
    {"composite curves nested past 64 levels", KROLegacyErrArgument, [](kro_legacy::ModelStore& s) {
       // Each new composite holds the one before, the first the model's.
       int32_t inner = OfType(s, KROLegacyComposite).number;
       for (int k = 0; k < 70; ++k) {
         // The template is always the composite of BuildAll, the first of its type; only inner
         // moves on. After 70 rounds the chain is 71 composites deep, well past 64.
         kro_legacy::Element next = OfType(s, KROLegacyComposite);
         next.number = static_cast<int32_t>(s.elements.size()) + 1;
         next.chains.clear();
         next.links = {inner};
         next.record = {0};
         s.elements.push_back(next);
         inner = next.number;
       }
     }, nullptr},
    {"support missing", KROLegacyErrLink, [](kro_legacy::ModelStore& s) {
       OfType(s, KROLegacyEdge).support = 0;
     }, nullptr},
    {"chain naming a missing element", KROLegacyErrLink, [](kro_legacy::ModelStore& s) {
       OfType(s, KROLegacyEdge).chains[KROLegacyChainEdge].next = 999;
     }, nullptr},
    {"chain that loops without closing", KROLegacyErrChainLoop, [](kro_legacy::ModelStore& s) {
       // The cubic's member chain now leads to the edge's record, whose
       // own ring never comes back to the cubic.
       kro_legacy::Element& cubic = OfType(s, KROLegacyNurbsCurve);
       cubic.chains[KROLegacyChainMembers].next = OfType(s, KROLegacyEdgeRecord).number;
     }, nullptr},
    {"chain through itself", KROLegacyErrChainLoop, [](kro_legacy::ModelStore& s) {
       kro_legacy::Element& cubic = OfType(s, KROLegacyNurbsCurve);
       cubic.chains[KROLegacyChainMembers].next = cubic.number;
     }, nullptr},
    {"current workspace not a workspace", KROLegacyErrLink, [](kro_legacy::ModelStore& s) {
       // The point exists and is live, so it is refused for its kind and not as a missing element.
       s.currentWorkspace = OfType(s, KROLegacyPoint).number;
     }, nullptr},
    {"tolerance not above zero", KROLegacyErrFormat, [](kro_legacy::ModelStore& s) { s.tolerances[1] = 0; },
     nullptr},
    // Two faults, the bad record first in the model: the reader answers
    // the fault of the check that comes first (workspaces, then erased
    // elements and rings, then records), wherever it lies in the model.
    {"bad record, then an element in no workspace", KROLegacyErrLink, [](kro_legacy::ModelStore& s) {
       kro_legacy::Element& line = OfType(s, KROLegacyLine);
       line.record[2] = line.record[3] = line.record[4] = 0;
       // Searched from the end so that the element lies after the line with the bad record. Its
       // workspace is then the line, a live element of the wrong kind, and the link error has to
       // win over the direction error.
       for (auto e = s.elements.rbegin(); e != s.elements.rend(); ++e)
         if (!e->erased) {
           e->workspace = line.number;
           break;
         }
     }, nullptr},
    {"bad record, then a ring that does not close", KROLegacyErrChainLoop, [](kro_legacy::ModelStore& s) {
       kro_legacy::Element& line = OfType(s, KROLegacyLine);
       line.record[2] = line.record[3] = line.record[4] = 0;
       kro_legacy::Element& cubic = OfType(s, KROLegacyNurbsCurve);
       // The ring fault has to be reported although the line's zero direction is still there.
       cubic.chains[KROLegacyChainMembers].next = OfType(s, KROLegacyEdgeRecord).number;
     }, nullptr},
    {"bad record, then an erased element holding a record", KROLegacyErrFormat, [](kro_legacy::ModelStore& s) {
       kro_legacy::Element& line = OfType(s, KROLegacyLine);
       line.record[2] = line.record[3] = line.record[4] = 0;
       for (auto e = s.elements.rbegin(); e != s.elements.rend(); ++e)
         if (e->erased) {
           // An erased element must hold no record, so a single number is enough for the format
           // error.
           e->record = {1};
           break;
         }
     }, nullptr},
};

}  // namespace

// Makes a separate test of each table entry, named by CaseName.
INSTANTIATE_TEST_SUITE_P(Records, DamagedFile, ::testing::ValuesIn(kDamages),
                         legacy_test::CaseName<Damage>);
