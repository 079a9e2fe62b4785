// The batch transfer of an older model file into a file of newer geometry,
// in place and turned 30 degrees about (1,2,3)/sqrt(14) and moved by
// (7,-4,2): the objects read back equal the older elements at 50
// parameters, the file saved again gives the same bytes; the result codes;
// the output names; damaged files of newer geometry refused, the factory
// left as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "KROCartesianPoint.h"
#include "KROCrvLimits.h"
#include "KROCircle.h"
#include "KROCloudOfPoints.h"
#include "KROCurve.h"
#include "KROEllipse.h"
#include "KROMathPoint2D.h"
#include "KROMathSetOfPoints.h"
#include "KROPCircle.h"
#include "KROPEllipse.h"
#include "KROPLine.h"
#include "KROPNurbs.h"
#include "KROMathTransformation.h"
#include "KROSurParam.h"
#include "KROCone.h"
#include "KROCylinder.h"
#include "KROLine.h"
#include "KROOffsetSurface.h"
#include "KROSphere.h"
#include "KROTorus.h"
#include "KRONurbsCurve.h"
#include "KROPlane.h"
#include "KROKnotVector.h"
#include "KROMathAxis.h"
#include "KROMathPlane.h"
#include "KROGeoFactory.h"
#include "KROLegacyCreate.h"
#include "KROLegacyFixtures.h"
#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyTypes.h"
#include "KROMathConstants.h"
#include "KRONurbsSurface.h"
#include "KROPLXContainerFile.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROTestTempDir.h"
#include "KROZimTransfert.h"
#include "NOVRAModel.h"

namespace {

// Equal to the older elements within this.
constexpr double kClose = 1.0e-9;
// Parameters compared along each curve and each way of a surface.
constexpr int kSamples = 50;

// The stream opens in binary so that no byte is translated on the way in. A file that cannot be
// opened gives an empty vector rather than an error, so callers that compare bytes check for
// emptiness first.
std::vector<unsigned char> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The rotation of 30 degrees about (1,2,3)/sqrt(14), then (7,-4,2).
void Turned(double m[12]) {
  // The length of (1,2,3) is sqrt(1 + 4 + 9) = sqrt(14); dividing by it gives the unit axis that
  // the rotation formula below needs. KROPI / 6 is 30 degrees in radians.
  const double n = std::sqrt(14.0), a = KROPI / 6;
  const double x = 1 / n, y = 2 / n, z = 3 / n, c = std::cos(a), s = std::sin(a), t = 1 - c;
  // Axis-angle rotation matrix, row by row in entries 0 to 8, with the translation in entries 9 to
  // 11. Entries 2, 5 and 8 form the third column, the image of the z axis, and 9 to 11 are the
  // image of the origin; the cylinder test reads both.
  const double r[12] = {t * x * x + c,     t * x * y - s * z, t * x * z + s * y, t * x * y + s * z,
                        t * y * y + c,     t * y * z - s * x, t * x * z - s * y, t * y * z + s * x,
                        t * z * z + c,     7,                 -4,                2};
  for (int i = 0; i < 12; ++i) m[i] = r[i];
}

// The tests fill model with the older elements and hand read to the transfer, which opens the file
// again into it. elements keeps the handles in the order of creation, which the tests match
// against the order of the objects read back.
class Transfert : public ::testing::Test {
 protected:
  // Runs even when a failed ASSERT has left a test early, so models still open at that point are
  // closed here.
  void TearDown() override {
    if (read) NOVRAModel::Close(read);
    if (model) NOVRAModel::Close(model);
  }
  // 3 points, 2 lines and a bicubic B-spline surface of 5 x 4 poles with
  // an inner knot in u (C2), all moved by the placement when turned.
  void Build(bool turned) {
    // Handles go into elements as 0 to 2 for the points, 3 and 4 for the lines and 5 for the
    // surface. The tests index by these positions, so a new element belongs at the end, with the
    // expected count of 6 raised.
    model = NOVRAModel::Create("batch");
    int32_t e = 0, err = 0;
    const double points[3][3] = {{1, 2, 3}, {-4, 0.5, 2}, {10, -3, 7}};
    for (const auto& p : points) {
      ASSERT_EQ(giwpt(model, p[0], p[1], p[2], e, err), 0);
      elements.push_back(e);
    }
    const double l1[8] = {0, 5, 0.6, 0.8, 0, 1, 1, 1}, l2[8] = {-2, 3, 0, 0, 1, 4, -1, 2};
    for (const double* l : {l1, l2}) {
      ASSERT_EQ(giwln(model, l, e, err), 0);
      elements.push_back(e);
    }
    double poles[60];
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 5; ++i) {
        // The first index runs fastest, three doubles to a pole. Pole i = 2, j = 1 starts at 3 *
        // (5 + 2) = 21 and holds (4, 3, sin 2.7); the sine keeps the surface from being flat.
        double* p = poles + 3 * (5 * j + i);
        p[0] = 2 * i;
        p[1] = 3 * j;
        p[2] = std::sin(i + 0.7 * j);
      }
    const double ku[3] = {0, 0.4, 1}, kv[2] = {0, 1};
    // Multiplicities must add up to poles + degree + 1: in u 4 + 1 + 4 = 9 = 5 + 3 + 1, in v 4 + 4
    // = 8 = 4 + 3 + 1. The single inner knot at degree 3 is what leaves the surface C2 there.
    const int32_t mu[3] = {4, 1, 4}, mv[2] = {4, 4};
    const double box[4] = {0, 1, 0, 1};
    ASSERT_EQ(KROLegacyMakeNurbsSurface(model, 3, 3, 5, 4, poles, nullptr, 3, ku, mu, 2, kv, mv, box, e, err), 0);
    elements.push_back(e);
    if (turned) {
      double m[12];
      Turned(m);
      // Elements are moved after they are made, each by the same matrix. The tests take their
      // expected values from the moved model itself, so they need no second set of numbers for the
      // turned case.
      for (int32_t element : elements) {
        int32_t a = 0, b = 0, c = 0;
        ASSERT_EQ(ytelfx(element, m, 0, 0, a, b, c, err), 0);
      }
    }
  }
  NOVRAModel* model = nullptr;
  NOVRAModel* read = nullptr;
  std::vector<int32_t> elements;
};

// The older curve's point at the ratio r of its range.
KROMathPoint OlderCurve(NOVRAModel* model, int32_t curve, double r) {
  double range[2], p[3], d[3];
  int32_t err = 0;
  // This first call passes null for point and derivative and asks for the range alone; the second
  // evaluates inside it. A range of -2 to 3 with r = 0.5 gives the parameter 0.5. EXPECT is used
  // because ASSERT cannot return from a function that gives a value.
  EXPECT_EQ(KROLegacyCurveEval(model, curve, 0, nullptr, nullptr, range, err), 0);
  EXPECT_EQ(KROLegacyCurveEval(model, curve, range[0] + r * (range[1] - range[0]), p, d, nullptr, err), 0);
  return KROMathPoint(p[0], p[1], p[2]);
}

// Writes the model to disk, transfers it, reads the output into a factory of its own and compares
// each object with its older element by evaluation. Encoding the objects once more must then
// reproduce the file.
TEST_F(Transfert, PointsLinesAndASplineSurfaceReadBackEqualAndSaveToTheSameBytes) {
  for (bool turned : {false, true}) {
    SCOPED_TRACE(turned);
    kro_test_support::KROTestTempDir dir("transfert");
    ASSERT_FALSE(dir.path().empty());
    // Build only appends. Without this the second pass would still find the first pass's handles
    // at positions 0 to 5, and those belong to a model already closed.
    elements.clear();
    Build(turned);
    const std::string path = dir.File("part.model");
    int32_t err = 0;
    ASSERT_EQ(gimwrite(path.c_str(), model, err), 0);
    ASSERT_EQ(TransfertZimToPyx(path.c_str(), read), KROZimTransfertDone);
    ASSERT_NE(read, nullptr);
    // The transfer takes no output path: it writes beside the input, with the extension replaced.
    const std::string output = dir.File("part.NPLX");
    const std::vector<unsigned char> bytes = Bytes(output);
    ASSERT_FALSE(bytes.empty());

    KROGeoFactory* factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    std::vector<KROGeometry*> made;
    std::string why;
    ASSERT_EQ(KROReadPLXContainer(output.c_str(), factory, made, &why), 0) << why;
    // Three points, two lines and one surface, in the order of elements; every comparison below
    // pairs made[k] with elements[k].
    ASSERT_EQ(made.size(), 6u);
    // The points.
    for (int k = 0; k < 3; ++k) {
      auto* p = dynamic_cast<KROCartesianPoint*>(made[k]);
      ASSERT_NE(p, nullptr);
      std::vector<double> record;
      int32_t type = 0;
      ASSERT_EQ(girmat(model, elements[k], type, record, err), 0);
      // The first three numbers of a point's record are its coordinates, taken after any move.
      EXPECT_LT(p->GetMathPoint().DistanceTo(KROMathPoint(record[0], record[1], record[2])), kClose);
    }
    // The lines, at 50 parameters evenly over their ranges.
    for (int k = 3; k < 5; ++k) {
      auto* c = dynamic_cast<KROCurve*>(made[k]);
      ASSERT_NE(c, nullptr);
      KROCrvLimits limits;
      c->GetLimits(limits);
      for (int i = 0; i < kSamples; ++i) {
        // Dividing by kSamples - 1 brings in both ends: i = 0 gives 0 and i = 49 gives 1. Each
        // curve turns the ratio into a parameter of its own range, so the two ranges need not have
        // the same bounds.
        const double r = i / (kSamples - 1.0);
        const KROMathPoint p = c->EvalPoint(limits.GetLowValue() + r * limits.GetLength());
        EXPECT_LT(p.DistanceTo(OlderCurve(model, elements[k], r)), kClose) << k << " " << r;
      }
    }
    // The surface, at 50 x 50 parameters.
    auto* s = dynamic_cast<KRONurbsSurface*>(made[5]);
    ASSERT_NE(s, nullptr);
    KROSurLimits limits;
    s->GetLimits(limits);
    for (int i = 0; i < kSamples; ++i)
      for (int j = 0; j < kSamples; ++j) {
        const double a = i / (kSamples - 1.0), b = j / (kSamples - 1.0);
        double p[9];
        // The surface was built on the box 0 to 1 in both directions, so a and b are ratios and
        // parameters at once. Only the first three of the nine doubles, the point, are compared.
        ASSERT_EQ(KROLegacySupportEval(model, elements[5], a, b, p, nullptr, nullptr, err), 0);
        EXPECT_LT(s->EvalPoint(limits.GetParamAtRatio(a, b)).DistanceTo(KROMathPoint(p[0], p[1], p[2])), kClose);
      }
    // Saved again: the same bytes.
    std::vector<unsigned char> again;
    ASSERT_EQ(KROEncodePLXContainer(made, again), 0);
    // Stricter than the sampled comparison: order, counts and every stored double must come back
    // bit for bit.
    EXPECT_EQ(again, bytes);
    PLXCloseRootContainer(factory);
    NOVRAModel::Close(read);
    NOVRAModel::Close(model);
  }
}

// C's model (a cylinder, two planes, two circles, a seam line, their
// faces and volume), in place and turned: its geometry saved and read back,
// the cylinder 5 from its axis.
TEST_F(Transfert, CylinderModelIsSaved) {
  for (bool turned : {false, true}) {
    SCOPED_TRACE(turned);
    kro_test_support::KROTestTempDir dir("transfert");
    model = NOVRAModel::Create("C");
    const int32_t c = kro_legacy_fixtures::MakeC(model);
    double m[12];
    Turned(m);
    int32_t a = 0, b = 0, d = 0, err = 0;
    // One call on the handle MakeC returned, where Build moves its elements one by one; the checks
    // below expect the cylinder to have moved with it.
    if (turned) ASSERT_EQ(ytelfx(c, m, 0, 0, a, b, d, err), 0);
    const std::string path = dir.File("c.model");
    ASSERT_EQ(gimwrite(path.c_str(), model, err), 0);
    ASSERT_EQ(TransfertZimToPyx(path.c_str(), read), KROZimTransfertDone);
    KROGeoFactory* factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    std::vector<KROGeometry*> made;
    std::string why;
    ASSERT_EQ(KROReadPLXContainer(dir.File("c.NPLX").c_str(), factory, made, &why), 0) << why;
    int cylinders = 0, circles = 0;
    // The older cylinder stands on the z axis through the origin. Turned, the origin goes to the
    // translation m[9..11] and the z direction to the third column m[2], m[5], m[8], which has
    // length 1 as a column of a rotation.
    const KROMathPoint o = turned ? KROMathPoint(m[9], m[10], m[11]) : KROMathPoint(0, 0, 0);
    const KROMathVector axis = turned ? KROMathVector(m[2], m[5], m[8]) : KROMathVector(0, 0, 1);
    for (KROGeometry* g : made) {
      if (auto* cy = dynamic_cast<KROCylinder*>(g)) {
        ++cylinders;
        KROSurLimits l;
        cy->GetLimits(l);
        // Ratios 0 and 1 put samples on the borders of the cylinder's limits as well as inside.
        for (double u : {0.0, 0.3, 1.0})
          for (double v : {0.0, 0.6, 1.0}) {
            const KROMathVector q = cy->EvalPoint(l.GetParamAtRatio(u, v)) - o;
            // Taking away the part of q along the axis leaves its distance from the axis, which
            // holds only for an axis of unit length. With the z axis and q = (3, 4, 7), q * axis
            // is 7, the rest is (3, 4, 0) and its norm 5.
            EXPECT_NEAR((q - axis * (q * axis)).Norm(), 5, kClose);
          }
      }
      if (auto* ci = dynamic_cast<KROCircle*>(g)) {
        ++circles;
        EXPECT_NEAR(ci->GetRadius(), 5, kClose);
      }
    }
    // The loop above checks only what it finds, so without these counts an output lacking the
    // cylinder or a circle would pass.
    EXPECT_EQ(cylinders, 1);
    EXPECT_EQ(circles, 2);
    PLXCloseRootContainer(factory);
    NOVRAModel::Close(read);
    NOVRAModel::Close(model);
  }
}

// Codes: an unreadable file 1; a model without geometry 3; a name without
// extension 6 (nothing written). The output names.
TEST_F(Transfert, CodesAndOutputNames) {
  kro_test_support::KROTestTempDir dir("transfert");
  EXPECT_EQ(TransfertZimToPyx(dir.File("missing.model").c_str(), read), KROZimTransfertUnread);
  EXPECT_EQ(read, nullptr);
  {
    std::ofstream junk(dir.File("junk.model"), std::ios::binary);
    junk << "not a model";
  }
  EXPECT_EQ(TransfertZimToPyx(dir.File("junk.model").c_str(), read), KROZimTransfertUnread);
  EXPECT_EQ(read, nullptr);

  model = NOVRAModel::Create("empty");
  int32_t err = 0, set = 0;
  // The set makes this a model that can be written and read but has nothing to transfer, which
  // separates this code from the unread one.
  ASSERT_EQ(giwset(model, set, err), 0);
  ASSERT_EQ(gimwrite(dir.File("empty.model").c_str(), model, err), 0);
  EXPECT_EQ(TransfertZimToPyx(dir.File("empty.model").c_str(), read), KROZimTransfertNoGeometry);
  // This result still comes after a successful read, so read is closed before the next call takes
  // it again.
  NOVRAModel::Close(read);

  int32_t point = 0;
  // The same model now holds a point, so the geometry check no longer stops the transfer and the
  // missing extension alone decides the result.
  ASSERT_EQ(giwpt(model, 1, 2, 3, point, err), 0);
  // The store writes members with a type only: renamed without it.
  ASSERT_EQ(gimwrite(dir.File("plain.model").c_str(), model, err), 0);
  std::filesystem::rename(dir.File("plain.model"), dir.File("plain"));
  EXPECT_EQ(TransfertZimToPyx(dir.File("plain").c_str(), read), KROZimTransfertNoExtension);
  EXPECT_EQ(read, nullptr);
  EXPECT_FALSE(std::ifstream(dir.File("plain.NPLX")).good());

  // Only the last dot of the last path part counts. The dot in "dir.d/name" belongs to the
  // directory and a leading dot, as in ".model", starts no extension: both give an empty name.
  // "n." has an extension, though an empty one, and "two.dots.model" loses only its last piece.
  const struct {
    const char* path;
    const char* output;
  } names[] = {{"a/b.model", "a/b.NPLX"}, {"x.12345", "x.NPLX"},   {"dir.d/name", ""},
               {".model", ""},            {"a/.hidden", ""},       {"c:\\p\\q.r", "c:\\p\\q.NPLX"},
               {"n.", "n.NPLX"},          {"two.dots.model", "two.dots.NPLX"}};
  for (const auto& row : names) EXPECT_EQ(KROZimTransfertOutputName(row.path), row.output) << row.path;
}

// Damaged files of newer geometry: every truncation, a count beyond the
// bytes, an unknown kind or version, a bad knot vector, trailing bytes: -1,
// nothing left in the factory.
TEST_F(Transfert, DamagedGeometryFilesAreRefusedLeavingTheFactory) {
  KROGeoFactory* source = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  // Knot multiplicities 4 + 1 + 4 = 9 match the 5 poles at degree 3 (5 + 3 + 1), so the undamaged
  // file is valid and each refusal below comes from the damage alone.
  const KROKnotVector k(3, 0, {0, 0.5, 1}, {4, 1, 4});
  const std::vector<KROMathPoint> poles{{0, 0, 0}, {1, 2, 0}, {2, 2, 1}, {3, 0, 1}, {4, -1, 2}};
  const std::vector<double> weights{1, 2, 0.5, 1, 1};
  // The order matters: the byte offsets patched below count on the point coming first and the
  // NURBS curve second.
  std::vector<KROGeometry*> objects{
      static_cast<KROGeometry*>(source->CreateCartesianPoint(KROMathPoint(1, 2, 3))),
      static_cast<KROGeometry*>(source->CreateNurbsCurve(k, poles, &weights)),
      static_cast<KROGeometry*>(source->CreateCircle(2, KROMathPlane(), 0.5, 2)),
      static_cast<KROGeometry*>(source->CreatePlane(KROMathPoint(0, 0, 1), KROMathVector(0, 1, 1)))};
  std::vector<unsigned char> bytes;
  ASSERT_EQ(KROEncodePLXContainer(objects, bytes), 0);
  KROGeoFactory* factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  std::vector<KROGeometry*> made;
  ASSERT_EQ(KRODecodePLXContainer(bytes.data(), bytes.size(), factory, made), 0);
  ASSERT_EQ(made.size(), 4u);
  std::vector<unsigned char> again;
  ASSERT_EQ(KROEncodePLXContainer(made, again), 0);
  EXPECT_EQ(again, bytes);
  // Counted after a successful decode, so the factory already holds objects. A refused file must
  // remove what it had made and nothing else; clearing the whole factory would change this number
  // too.
  const int held = factory->GetNbObjects();

  // One check for every kind of damage: the result -1, no objects handed out, a reason given and
  // the factory's count unchanged. The bytes come by value, so bytes itself stays whole for the
  // next case.
  auto refused = [&](std::vector<unsigned char> b, const char* what) {
    std::vector<KROGeometry*> none;
    std::string why;
    EXPECT_EQ(KRODecodePLXContainer(b.data(), b.size(), factory, none, &why), -1) << what;
    EXPECT_TRUE(none.empty()) << what;
    EXPECT_FALSE(why.empty()) << what;
    EXPECT_EQ(factory->GetNbObjects(), held) << what;
  };
  // Starts with an empty buffer and stops one byte short of the full file, which is the length
  // that decodes.
  for (size_t n = 0; n < bytes.size(); ++n)
    refused(std::vector<unsigned char>(bytes.begin(), bytes.begin() + static_cast<long>(n)), "truncated");
  auto patched = [&](size_t at, uint32_t word) {
    std::vector<unsigned char> b = bytes;
    // Writes the word with its lowest byte first, the file's byte order. The word 99 at offset 16
    // becomes 0x63, 0, 0, 0.
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<unsigned char>(word >> (8 * i));
    return b;
  };
  // The offsets follow the layout: version at 8, object count at 12, then the first object from 16
  // with its kind, its integer count at 20 and, for the point, its coordinates from 28.
  refused(patched(8, 2), "version");
  refused(patched(12, 0xFFFFFFFFu), "count");
  refused(patched(16, 99), "kind");
  // Such a count of 4-byte integers needs 2^32 bytes, a size that wraps to 0 in 32-bit arithmetic,
  // so the decoder must hold the count against the bytes that are left.
  refused(patched(20, 0x40000000u), "integer count");
  // The NURBS curve's degree (its first integer) made 0.
  const size_t curve = 16 + 12 + 3 * 8;
  refused(patched(curve + 12, 0), "degree");
  // A complete file followed by one zero byte: the decoder has to use up its input exactly.
  std::vector<unsigned char> longer = bytes;
  longer.push_back(0);
  refused(longer, "trailing");
  std::vector<unsigned char> magic = bytes;
  magic[0] = 'X';
  refused(magic, "magic");
  // A point whose coordinate is not finite: the factory refuses it.
  std::vector<unsigned char> nan = bytes;
  // Eight bytes of 0xFF are a NaN as an IEEE double. Offset 28 is the point's first coordinate,
  // after the 16 bytes of the file's head and the 12 of the object's.
  for (int i = 0; i < 8; ++i) nan[28 + static_cast<size_t>(i)] = 0xFF;
  refused(nan, "not finite");
  // A plane whose direction has finite coordinates but a norm beyond the
  // doubles (a file the fuzzer wrote): refused, never normalised to nothing.
  const char* overflowing =
      "4b524f504c5843310100000002000000010000000000000003000000000000000000f03f000000000000004000000000000008bd"
      "06000000000000000a00000000000000080000000000030000000100000004000000010000000400000000000000000000000000"
      "0000ffffffffff7aff0000e0413f000000000000f03f00ffffffffffffffefff0000000000004000ffff";
  std::vector<unsigned char> plane;
  // Takes two hex digits to a byte and stops at the end of the string.
  for (const char* c = overflowing; c[0] && c[1]; c += 2)
    plane.push_back(static_cast<unsigned char>(std::stoi(std::string(c, 2), nullptr, 16)));
  {
    KROGeoFactory* fresh = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    // Taken before the decode rather than assumed to be zero, so the check does not depend on what
    // a new factory already holds.
    const int before = fresh->GetNbObjects();
    std::vector<KROGeometry*> none;
    std::string why;
    EXPECT_EQ(KRODecodePLXContainer(plane.data(), plane.size(), fresh, none, &why), -1);
    // The text of the reason is checked as well, since a refusal for some other cause, such as a
    // broken layout, would also return -1.
    EXPECT_NE(why.find("GeoObInValue"), std::string::npos) << why;
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(fresh->GetNbObjects(), before);
    PLXCloseRootContainer(fresh);
  }

  // An object of a kind the file does not hold: nothing encoded.
  KROGeometry* offset = static_cast<KROGeometry*>(
      source->CreateOffsetSurface(static_cast<KROSurface*>(objects[3]), 0.5, nullptr));
  std::string why;
  // bytes still holds the good encoding from above; finding it empty afterwards shows that a
  // failed encode clears its output instead of leaving old content behind.
  EXPECT_EQ(KROEncodePLXContainer({offset}, bytes, &why), -1);
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(why.empty());
  PLXCloseRootContainer(factory);
  PLXCloseRootContainer(source);
}

}  // namespace

namespace {

// Quadrics, conics and clouds, in place and turned: read back they evaluate
// as the saved ones over their limits, and save to the same bytes.
TEST(PLXContainerFile, QuadricsConicsAndCloudsRoundTrip) {
  const KROMathVector axis(1, 2, 3);
  // The first placement is the identity and the second the turned one; at.IsIdentity() at the end
  // of the loop decides how strictly the bytes are compared.
  for (const KROMathTransformation& at :
       {KROMathTransformation(), KROMathTransformation::Translation(KROMathVector(7, -4, 2)) *
                                     KROMathTransformation::Rotation(KROMathPoint(0, 0, 0),
                                                                     axis * (1 / axis.Norm()), KROPI / 6)}) {
    KROGeoFactory* source = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    // The objects are placed by this frame, by the plane drawn from it or by points moved with at,
    // so both passes build the same shapes in different places.
    const KROMathAxis frame(at * KROMathPoint(1, -1, 2), KROMathDirection(at * KROMathVector(1, 0, 0)),
                            KROMathDirection(at * KROMathVector(0, 1, 0)), KROMathDirection(at * KROMathVector(0, 0, 1)));
    const KROMathPlane plane(frame.GetOrigin(), frame.GetFirstDirection(), frame.GetSecondDirection());
    std::vector<KROMathSetOfPoints> sets(2);
    sets[0].AddPoint(at * KROMathPoint(0, 0, 0));
    sets[0].AddPoint(at * KROMathPoint(1, 2, 3));
    sets[1].AddPoint(at * KROMathPoint(-1, 4, 2));
    // Positions 0 to 3 are surfaces, 4 to 6 curves and 7 the cloud. The loops below rely on that
    // with unchecked static_casts, so an object added here means changing their bounds.
    const std::vector<KROGeometry*> objects{
        static_cast<KROGeometry*>(source->CreateCylinder(frame, 2, -1, 3, 0.2, 5.9)),
        static_cast<KROGeometry*>(source->CreateCone(frame, 1.5, 1.1, 0, KRO2PI, 0.5, 4)),
        static_cast<KROGeometry*>(source->CreateSphere(frame, 3, 0.5, 4, -1, 1.2)),
        static_cast<KROGeometry*>(source->CreateTorus(frame, 5, 0, KRO2PI, 1, -2, 2)),
        static_cast<KROGeometry*>(source->CreateEllipse(4, 1.5, plane, -0.5, 3)),
        static_cast<KROGeometry*>(source->CreateCircle(frame, 2.5, 0, KRO2PI)),
        static_cast<KROGeometry*>(source->CreateLine(at * KROMathPoint(0, 0, 0), at * KROMathPoint(3, 4, 0))),
        static_cast<KROGeometry*>(source->CreateCloudOfPoints(sets, 0.5))};
    // Pcurves on the cylinder, alone in their list: the cylinder is
    // written before them and read back first.
    auto* support = static_cast<KROSurface*>(objects[0]);
    // Degree 2 with multiplicities 3 + 3 = 6 = 3 poles + 2 + 1, fitting the three points of the
    // CreatePNurbs call.
    const KROKnotVector quadratic(2, 0, {0, 1}, {3, 3});
    const std::vector<KROGeometry*> pcurves{
        static_cast<KROGeometry*>(
            source->CreatePLine(KROSurParam(1, 0, support), KROSurParam(9, 2, support), support)),
        static_cast<KROGeometry*>(source->CreatePCircle(0.5, KROSurParam(4, 1, support), 0, 3, support)),
        static_cast<KROGeometry*>(source->CreatePEllipse(0.8, 0.3, 0.4, KROSurParam(6, 0, support), 1, 4, support)),
        static_cast<KROGeometry*>(source->CreatePNurbs(
            support, quadratic, {KROMathPoint2D(1, -0.5), KROMathPoint2D(5, 2), KROMathPoint2D(10, 0)}))};
    std::vector<unsigned char> bytes, again;
    ASSERT_EQ(KROEncodePLXContainer(pcurves, bytes), 0);
    {
      KROGeoFactory* factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
      std::vector<KROGeometry*> made;
      ASSERT_EQ(KRODecodePLXContainer(bytes.data(), bytes.size(), factory, made), 0);
      // Four pcurves and the cylinder they share, which is written once although each of them
      // refers to it. It takes position 0, so made[k] answers to pcurves[k - 1].
      ASSERT_EQ(made.size(), 5u);
      ASSERT_NE(dynamic_cast<KROCylinder*>(made[0]), nullptr);
      for (size_t k = 1; k < 5; ++k) {
        auto* p = static_cast<KROCurve*>(pcurves[k - 1]);
        auto* q = dynamic_cast<KROCurve*>(made[k]);
        ASSERT_NE(q, nullptr) << k;
        KROCrvLimits l;
        p->GetLimits(l);
        for (int i = 0; i < kSamples; ++i) {
          // Both curves are evaluated at the same parameter, not at the same ratio, so a pcurve
          // that kept its shape but changed its parametrisation would fail.
          const double t = l.GetLowValue() + l.GetLength() * i / (kSamples - 1.0);
          EXPECT_LT(p->EvalPoint(t).DistanceTo(q->EvalPoint(t)), kClose) << k;
        }
      }
      PLXCloseRootContainer(factory);
    }
    // Reuses bytes, which still holds the pcurves' file; the encoder has to replace that content,
    // not add to it.
    ASSERT_EQ(KROEncodePLXContainer(objects, bytes), 0);
    KROGeoFactory* factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    std::vector<KROGeometry*> made;
    std::string why;
    ASSERT_EQ(KRODecodePLXContainer(bytes.data(), bytes.size(), factory, made, &why), 0) << why;
    // None of these objects needs a support written ahead of it, so the counts agree and position
    // k means the same object in both lists.
    ASSERT_EQ(made.size(), objects.size());
    for (size_t k = 0; k < 4; ++k) {
      auto* s = static_cast<KROSurface*>(objects[k]);
      auto* t = dynamic_cast<KROSurface*>(made[k]);
      ASSERT_NE(t, nullptr) << k;
      // The cast above accepts a surface of whatever kind; the type code makes sure that a cone,
      // say, comes back as a cone.
      EXPECT_EQ(t->GetTypeCode(), s->GetTypeCode()) << k;
      KROSurLimits l;
      s->GetLimits(l);
      // Steps of 7 visit 0, 7, up to 49, so the last ratio is exactly 1 and both borders are
      // covered with 8 x 8 points instead of 50 x 50.
      for (int i = 0; i < kSamples; i += 7)
        for (int j = 0; j < kSamples; j += 7) {
          const KROSurParam p = l.GetParamAtRatio(i / (kSamples - 1.0), j / (kSamples - 1.0));
          // The surface read back gets the bare u and v, as p was made from the limits of the
          // saved surface.
          EXPECT_LT(s->EvalPoint(p).DistanceTo(t->EvalPoint(p.GetU(), p.GetV())), kClose) << k;
        }
    }
    for (size_t k = 4; k < 7; ++k) {
      auto* c = static_cast<KROCurve*>(objects[k]);
      auto* d = dynamic_cast<KROCurve*>(made[k]);
      ASSERT_NE(d, nullptr) << k;
      KROCrvLimits l;
      c->GetLimits(l);
      for (int i = 0; i < kSamples; ++i) {
        const double t = l.GetLowValue() + l.GetLength() * i / (kSamples - 1.0);
        EXPECT_LT(c->EvalPoint(t).DistanceTo(d->EvalPoint(t)), kClose) << k;
      }
    }
    auto* cloud = dynamic_cast<KROCloudOfPoints*>(made[7]);
    ASSERT_NE(cloud, nullptr);
    // Matches the sets filled above, two points in the first and one in the second; the
    // coordinates are covered in place by the byte comparison below.
    EXPECT_EQ(cloud->GetNbSets(), 2);
    EXPECT_EQ(cloud->GetNbPoints(), 3);
    // Saved again: the same bytes in place; turned, the frames'
    // directions normalised again may differ in their last bits.
    ASSERT_EQ(KROEncodePLXContainer(made, again), 0);
    // The size must agree in both passes, since rounding alters the value of a double but never
    // the number of bytes it takes.
    ASSERT_EQ(again.size(), bytes.size());
    if (at.IsIdentity()) EXPECT_EQ(again, bytes);
    PLXCloseRootContainer(factory);
    PLXCloseRootContainer(source);
  }
}

}  // namespace
