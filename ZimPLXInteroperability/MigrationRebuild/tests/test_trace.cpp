// The migration traces: texts and geometric values after their titles.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROCircle.h"
#include "KROCylinder.h"
#include "KROEnvironment.h"
#include "KROGeoFactory.h"
#include "KROKnotVector.h"
#include "KROLine.h"
#include "KROM2PyxEngine.h"
#include "KROM2PyxTrace.h"
#include "KROMathAxis.h"
#include "KROMathPlane.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KRONurbsCurve.h"
#include "KRONurbsSurface.h"
#include "KROPlane.h"
#include "KROSphere.h"
#include "KROSurLimits.h"
#include "KROTestTempDir.h"
#include "KROSurParam.h"
#include "KROTrace.h"

namespace {

// What f writes on a trace of the error stream, written at once.
template <class F>
std::string Written(F f, bool on = true) {
  KROM2PyxTrace trace("M2PyxTraceTest", "", 1, "STDERR");
  if (on) trace.GetSysTrace()->SetActivation(2);
  testing::internal::CaptureStderr();
  f(trace);
  return testing::internal::GetCapturedStderr();
}

TEST(M2PyxTrace, ValuesAfterTheirTitles) {
  const KROMathPoint p(1, 2, 3);
  EXPECT_EQ(Written([&](KROM2PyxTrace& t) { t.Print(2, "pt\n", p); }), "pt (1.00,2.00,3.00)\n");
  EXPECT_EQ(Written([&](KROM2PyxTrace& t) { t.Print("pt", p); }), "pt(1.00,2.00,3.00)");
  EXPECT_EQ(Written([&](KROM2PyxTrace& t) { t.Print(" v:", KROMathVector(-1, 0.5, 0)); }), " v:(-1.00,0.50,0.00)");
  EXPECT_EQ(Written([&](KROM2PyxTrace& t) { t.Print("c ", KROCrvParam(0.25)); }), "c (0,0.25)");
  EXPECT_EQ(Written([&](KROM2PyxTrace& t) { t.Print("s\n", KROSurParam(2, 0.5, 3, 0.75)); }),
            "s [u(2,0.50):v(3,0.75)]\n");
  EXPECT_EQ(Written([&](KROM2PyxTrace& t) { t.Print("lim\n", KROCrvLimits(0.0, 1.0)); }),
            "lim s:(0,0.00) e:(0,1.00) \n");
  EXPECT_EQ(Written([&](KROM2PyxTrace& t) { t.Print("g", static_cast<const KROGeometry*>(nullptr)); }), "g ");
  EXPECT_EQ(Written([&](KROM2PyxTrace& t) { t.Print(2, "Element already stored :%u\n", 7u); }),
            "Element already stored :7\n");
  // Off: nothing written, 0 answered.
  int answered = -1;
  EXPECT_EQ(Written([&](KROM2PyxTrace& t) { answered = t.Print("pt", p); }, false), "");
  EXPECT_EQ(answered, 0);
}

TEST(M2PyxTrace, TheTwoMigrationTraces) {
  EXPECT_EQ(KROM2PyxObject::KROM2PyxTracesInit(), 1);
  KROM2PyxTrace* out = KROM2PyxObject::GetTrace();
  KROM2PyxTrace* err = KROM2PyxObject::GetErrorTrace();
  ASSERT_TRUE(out && err);
  EXPECT_STREQ(out->GetSysTrace()->GetName(), "M2ToPyx");
  if (out != err) {
    EXPECT_STREQ(err->GetSysTrace()->GetName(), "M2ToPyxError");
    EXPECT_STREQ(err->GetSysTrace()->GetTitle(), "Interoperability errors");
  }
  EXPECT_EQ(out->IsActive(), 0);
}

// With "KROM2PyxTracesInFile" set when the library loads (a run of its
// own, see CMakeLists.txt), the two traces are one, written to
// "FICm2pyxout.txt" in the debug directory: a new file of mode 0600, never
// one in the working directory.
TEST(M2PyxTraceFile, OneTraceWrittenToTheDebugDirectory) {
  if (!KROGetEnv("KROM2PyxTracesInFile")) GTEST_SKIP() << "runs with KROM2PyxTracesInFile set";
  KROM2PyxTrace* out = KROM2PyxObject::GetTrace();
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out, KROM2PyxObject::GetErrorTrace());
  EXPECT_STREQ(out->GetSysTrace()->GetName(), "M2ToPyx");
  EXPECT_STREQ(out->GetSysTrace()->GetOutput(), "FICm2pyxout.txt");
  out->GetSysTrace()->SetActivation(1);
  out->Print(1, "written %d\n", 1);
  out->GetSysTrace()->Flush();
  const std::filesystem::path path(out->GetSysTrace()->GetFilePath());
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.parent_path(), std::filesystem::path(KROGetDebugDirectory()));
  EXPECT_EQ(path.filename().string().compare(0, std::strlen("FICm2pyxout"), "FICm2pyxout"), 0);
  struct stat st;
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(std::filesystem::exists("FICm2pyxout.txt"));
  out->GetSysTrace()->SetActivation(0);
  std::filesystem::remove(path);
}

// Curves and surfaces dumped on a trace: their ends, length, corners and
// normals against closed forms.
class M2PyxDump : public ::testing::Test {
 protected:
  void SetUp() override { factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution); }
  void TearDown() override { PLXCloseRootContainer(factory); }
  // The length a curve's dump writes.
  static double WrittenLength(const std::string& text) {
    const size_t at = text.find(" length :");
    double length = -1;
    if (at != std::string::npos) std::sscanf(text.c_str() + at, " length :%lf", &length);
    return length;
  }
  static constexpr double kResolution = 0.001;
  KROGeoFactory* factory = nullptr;
};

TEST_F(M2PyxDump, CurvesTheirLengthAndEnds) {
  constexpr double kPi = 3.14159265358979323846;
  // A quadratic arc from (0,0,0) through the pole (1,1,0) to (2,0,0): y = x - x^2/2,
  // of length sqrt(2) + asinh(1).
  const KROKnotVector quadratic(2, 0, {0.0, 1.0}, {3, 3});
  const std::vector<KROMathPoint> arc = {KROMathPoint(0, 0, 0), KROMathPoint(1, 1, 0), KROMathPoint(2, 0, 0)};
  const struct {
    const char* name;
    KROCurve* curve;
    double length;
    const char* ends;
  } rows[] = {
      {"line", factory->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0)), 10.0,
       " -- Start(0.00,0.00,0.00) End (10.00,0.00,0.00)\n"},
      {"quarter circle r 5 about (1,2,3)",
       factory->CreateCircle(KROMathAxis(KROMathPoint(1, 2, 3)), 5.0, 0.0, kPi / 2), 5.0 * kPi / 2,
       " -- Start(6.00,2.00,3.00) End (1.00,7.00,3.00)\n"},
      {"parabolic B-spline", factory->CreateNurbsCurve(quadratic, arc), std::sqrt(2.0) + std::asinh(1.0),
       " -- Start(0.00,0.00,0.00) End (2.00,0.00,0.00)\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_NE(row.curve, nullptr);
    const std::string text = Written([&](KROM2PyxTrace& t) { KROM2PyxDumpCurve(row.curve, &t); });
    // The curve as the geometry form writes it, its length, its ends.
    const std::string head = std::string(" ") + row.curve->IsA();
    EXPECT_EQ(text.compare(0, head.size(), head), 0) << text;
    EXPECT_NE(text.find(" #"), std::string::npos) << text;
    EXPECT_NEAR(WrittenLength(text), row.length, 2e-6) << text;
    const std::string ends = row.ends;
    ASSERT_GE(text.size(), ends.size());
    EXPECT_EQ(text.substr(text.size() - ends.size()), ends) << text;
    // Off, or nothing to dump: nothing written.
    EXPECT_EQ(Written([&](KROM2PyxTrace& t) { KROM2PyxDumpCurve(row.curve, &t); }, false), "");
  }
  EXPECT_EQ(Written([&](KROM2PyxTrace& t) { KROM2PyxDumpCurve(nullptr, &t); }), "");
}

TEST_F(M2PyxDump, SurfacesTheirCornersAndNormals) {
  // The plane through (1,2,3) of directions x and y over [0,10] x [0,20].
  KROPlane* plane = factory->CreatePlane(KROMathPoint(1, 2, 3), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  plane->SetLimits(KROSurLimits(0, 10, 0, 20));
  EXPECT_EQ(Written([&](KROM2PyxTrace& t) { KROM2PyxDumpSurface(plane, &t); }),
            "== (0,0)=[u(0,0.00):v(0,0.00)] pt (1.00,2.00,3.00) N  (0.00,0.00,1.00)\n"
            "== (U,0)=[u(0,10.00):v(0,0.00)] pt (11.00,2.00,3.00) N  (0.00,0.00,1.00)\n"
            "== (0,V)=[u(0,0.00):v(0,20.00)] pt (1.00,22.00,3.00) N  (0.00,0.00,1.00)\n"
            "== (U,V)=[u(0,10.00):v(0,20.00)] pt (11.00,22.00,3.00) N  (0.00,0.00,1.00)\n"
            "== (.5,0)=[u(0,5.00):v(0,0.00)] pt  (6.00,2.00,3.00)\n");
  EXPECT_EQ(Written([&](KROM2PyxTrace& t) { KROM2PyxDumpSurface(plane, &t); }, false), "");
  EXPECT_EQ(Written([&](KROM2PyxTrace& t) { KROM2PyxDumpSurface(nullptr, &t); }), " surface=NULL");

  // A quarter of the cylinder r 5 about z, heights 0 to 10: the corners on
  // the x and y axes, the normals radial, the middle of the first side at
  // 45 degrees.
  constexpr double kPi = 3.14159265358979323846;
  KROCylinder* cylinder = factory->CreateCylinder(KROMathAxis(), 5.0, 0.0, 10.0, 0.0, kPi / 2);
  const std::string round = Written([&](KROM2PyxTrace& t) { KROM2PyxDumpSurface(cylinder, &t); });
  const std::regex corner(R"(== \((0|U),(0|V)\)=\[[^\]]*\] pt \(([-0-9.]+),([-0-9.]+),([-0-9.]+)\) N  \(([-0-9.]+),([-0-9.]+),([-0-9.]+)\)\n)");
  int corners = 0;
  for (std::sregex_iterator it(round.begin(), round.end(), corner), end; it != end; ++it, ++corners) {
    const std::smatch& m = *it;
    const double x = std::stod(m[3]), y = std::stod(m[4]), z = std::stod(m[5]);
    EXPECT_NEAR(std::hypot(x, y), 5.0, 0.01) << m[0];
    EXPECT_TRUE(std::fabs(z) < 0.01 || std::fabs(z - 10) < 0.01) << m[0];
    // Outward radial normal, on the x or y axis.
    EXPECT_NEAR(std::stod(m[6]), x / 5, 0.01) << m[0];
    EXPECT_NEAR(std::stod(m[7]), y / 5, 0.01) << m[0];
    EXPECT_NEAR(std::stod(m[8]), 0.0, 0.01) << m[0];
  }
  EXPECT_EQ(corners, 4) << round;
  EXPECT_NE(round.find(" pt  (3.54,3.54,0.00)\n"), std::string::npos) << round;

  // A clamped spline surface passes through its corner poles, and its
  // normal there is the cross product of the corner's two pole legs.
  const KROKnotVector two(2, 0, {0.0, 1.0}, {3, 3});
  std::vector<KROMathPoint> poles;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) poles.emplace_back(4.0 * i, 3.0 * j, (i == 1 && j == 1) ? 5.0 : 0.5 * i * j);
  KROSurface* spline = factory->CreateNurbsSurface(two, two, poles);
  ASSERT_NE(spline, nullptr);
  const std::string patch = Written([&](KROM2PyxTrace& t) { KROM2PyxDumpSurface(spline, &t); });
  // (0,0): legs (4,0,0) and (0,3,0); (U,V) at (8,6,2): legs back (-4,0,-1) and (0,-3,-1).
  EXPECT_NE(patch.find("== (0,0)=[u(0,0.00):v(0,0.00)] pt (0.00,0.00,0.00) N  (0.00,0.00,1.00)\n"),
            std::string::npos)
      << patch;
  const KROMathVector n = KROMathVector(-4, 0, -1) ^ KROMathVector(0, -3, -1);
  char high[128];
  std::snprintf(high, sizeof high, " pt (8.00,6.00,2.00) N  (%.2f,%.2f,%.2f)\n", n.GetX() / n.Norm(),
                n.GetY() / n.Norm(), n.GetZ() / n.Norm());
  EXPECT_NE(patch.find(high), std::string::npos) << patch << high;
  EXPECT_NE(patch.find("== (U,0)=[u(0,1.00):v(0,0.00)] pt (8.00,0.00,0.00)"), std::string::npos) << patch;
  EXPECT_NE(patch.find("== (0,V)=[u(0,0.00):v(0,1.00)] pt (0.00,6.00,0.00)"), std::string::npos) << patch;

  // A sphere's parameter box starts at its south pole, where the normal is
  // not defined by the parametrisation: the dump goes on past it.
  KROSphere* sphere = factory->CreateSphere(KROMathAxis(), 2.0);
  const std::string ball = Written([&](KROM2PyxTrace& t) { KROM2PyxDumpSurface(sphere, &t); });
  EXPECT_NE(ball.find(" pt (0.00,0.00,-2.00) N "), std::string::npos) << ball;
  EXPECT_NE(ball.find("== (.5,0)="), std::string::npos) << ball;
}

// Without a trace given, the dumps go to the migration output trace; a
// trace on a file writes it in the debug directory.
TEST_F(M2PyxDump, OnTheOutputTraceAndOnAFile) {
  KROLine* line = factory->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(0, 3, 4));
  KROM2PyxTrace* out = KROM2PyxObject::GetTrace();
  ASSERT_NE(out, nullptr);
  if (out->IsActive()) GTEST_SKIP() << "the output trace is switched on from outside";
  testing::internal::CaptureStderr();
  KROM2PyxDumpCurve(line);
  KROM2PyxDumpSurface(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  // The debug directory of this test alone, so that none is left behind.
  kro_test_support::KROTestTempDir debug("m2pyx-dump");
  ASSERT_FALSE(debug.path().empty());
  const char* before = std::getenv("KROPLT_DEBUG_DIR");
  const std::string kept = before ? before : "";
  ::setenv("KROPLT_DEBUG_DIR", debug.path().c_str(), 1);
  std::filesystem::path path;
  {
    KROM2PyxTrace file("M2PyxDumpFile", "", 0, "M2PyxDump.txt");
    file.GetSysTrace()->SetActivation(2);
    KROM2PyxDumpCurve(line, &file);
    file.GetSysTrace()->Flush();
    path = file.GetSysTrace()->GetFilePath();
  }
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.parent_path(), std::filesystem::path(debug.path()));
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find(" length :5.000000 -- Start(0.00,0.00,0.00) End (0.00,3.00,4.00)\n"), std::string::npos)
      << text.str();
  if (before)
    ::setenv("KROPLT_DEBUG_DIR", kept.c_str(), 1);
  else
    ::unsetenv("KROPLT_DEBUG_DIR");
}

}  // namespace
