// The spread check of an edge curve's curves when one pcurve of a cap arc
// is moved in its plane, and the addresses of the context's dump when the
// debug pilot's "ShowAddr" is on.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "KROBody.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMathPoint.h"
#include "KROPCircle.h"
#include "KROPCurve.h"
#include "KROPLXOutput.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidFixtures.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTypeCodes.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkUtil.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::FactoryScope;

namespace {

// A cap arc of a cylinder and its cap face.
KROEdge* CapArc(KROBody* cyl, KROFace** cap) {
  for (KROCell* c : kro_fixtures::CellsOf(cyl, 1)) {
    KROListPtrKROCell faces;
    static_cast<KROEdge*>(c)->GetBnddFaces(cyl, faces);
    for (int i = 1; i <= faces.Size(); ++i) {
      KROFace* face = static_cast<KROFace*>(faces[i]);
      if (face->GetSurface()->IsATypeOf(KROTypePlane)) {
        *cap = face;
        return static_cast<KROEdge*>(c);
      }
    }
  }
  return nullptr;
}

// The cap arc of the cylinder r = 5: its curves agree, the answer is the
// circle point. The same curves with the cap's pcurve translated by ten
// resolutions in the plane's parameters spread by ten resolutions: 0, the
// report on the error output naming both components, and at the ends the
// barycentre moved by its share of the shift; a spread allowed past ten
// resolutions accepts it.
TEST(ThickGaps, CapArcWithItsPCurveMovedInThePlane) {
  FactoryScope f;
  const double res = 0.001;
  KROBody* cyl = kro_fixtures::MakeCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0);
  KROFace* cap = nullptr;
  KROEdge* arc = CapArc(cyl, &cap);
  ASSERT_NE(arc, nullptr);
  KROEdgeCurve* ec = arc->GetCurve();
  KROSurface* plane = cap->GetSurface();
  KROCrvParam start, end;
  arc->GetVerticesParamsOnEdgeCurve(&start, &end);

  // The members again, the cap's pcurve replaced by its translated copy.
  const double shift = 10 * res;
  std::vector<KROCurve*> members;
  std::vector<int16_t> orientations;
  int moved = 0;
  for (int i = 1; i <= ec->GetNbCurves(); ++i) {
    KROCurve* c = ec->GetCurve(i);
    if (c->IsATypeOf(KROTypePCircle) && static_cast<KROPCurve*>(c)->GetSurface() == plane) {
      KROPCircle* pc = static_cast<KROPCircle*>(c);
      const KROSurParam centre = pc->GetCenter();
      c = f.Get()->CreatePCircle(pc->GetRadius(), KROSurParam(centre.GetU() + shift, centre.GetV(), plane),
                                 pc->GetStartAngle(), pc->GetEndAngle(), plane);
      ++moved;
    }
    members.push_back(c);
    orientations.push_back(ec->GetCurveOrientation(i));
  }
  ASSERT_EQ(moved, 1);
  ASSERT_GE(members.size(), 2u);
  KROEdgeCurve* bad = f.Get()->CreateMergedCurve(static_cast<int>(members.size()), members.data(),
                                                 orientations.data(), 0.0);
  // The 3D shift of one parameter step of the plane.
  const KROMathPoint o = plane->EvalPoint(KROSurParam(0.0, 0.0, plane));
  const double step = o.DistanceTo(plane->EvalPoint(KROSurParam(shift, 0.0, plane)));
  EXPECT_NEAR(step, shift, 1e-12);

  for (double r : {0.0, 0.37, 1.0}) {
    const KROCrvParam t(start, end, r);
    KROMathPoint p;
    CapturedStreams good;
    EXPECT_EQ(KROhkUtil::GetXYZFromCrvParm(t, ec, p, res, 1.0), 1) << r;
    good.End();
    EXPECT_TRUE(good.err.empty()) << good.err;
    EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), 5.0, 1e-9) << r;
    EXPECT_LT(p.DistanceTo(ec->EvalPoint(t)), 1e-9) << r;

    const KROCrvParam tb(t.GetParam(), bad);
    KROMathPoint q;
    CapturedStreams captured;
    EXPECT_EQ(KROhkUtil::GetXYZFromCrvParm(tb, bad, q, res, 1.0), 0) << r;
    captured.End();
    EXPECT_TRUE(captured.out.empty()) << captured.out;
    for (const char* line : {"Non matching parameters on ", "    Direct Evaluation on ",
                             "    Barycenter of evaluations on PCurves gives XYZ =(",
                             "    Maximum distance is found betwen the two following components:\n",
                             "    Equivalent parm on ", "    Distance is ", " times the model resolution \n"})
      EXPECT_NE(captured.err.find(line), std::string::npos) << r << " " << line << "\n" << captured.err;
    // Only the moved pcurve departs: at the arc's ends, where every map is
    // fixed, the barycentre is off the circle point by the shift over the
    // number of curves (inside, the other curves follow the moved one
    // through the merged curve's own map).
    if (r == 0.0 || r == 1.0) {
      EXPECT_NEAR(q.DistanceTo(p), shift / static_cast<double>(members.size()), 1e-9) << r;
    }
    CapturedStreams loose;
    EXPECT_EQ(KROhkUtil::GetXYZFromCrvParm(tb, bad, q, res, 10.5), 1) << r;
    loose.End();
    EXPECT_TRUE(loose.err.empty()) << loose.err;
  }
}

// In a process whose pilot names "ShowAddr" 1, the context's dump writes
// the addresses of the context and of its factory where it otherwise
// writes tags; FormatTraceAddress follows its own switch.
void DumpWithAddressesAndExit() {
  FactoryScope f;
  KROhkDbgPilot debug(1, 0);
  KROBody* box = kro_fixtures::MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30));
  int status = 0;
  {
    KROhkContext context(box, 1, &debug);
    KROPLXOutput::std_out.BeginCapture();
    context.Dump(KROPLXOutput::std_out);
    const std::string dump = KROPLXOutput::std_out.EndCapture();
    char own[64], factory[64];
    std::snprintf(own, sizeof own, "adresse         =0x%016" PRIxPTR "\n", reinterpret_cast<uintptr_t>(&context));
    std::snprintf(factory, sizeof factory, "_Factory        =0x%016" PRIxPTR "\n",
                  reinterpret_cast<uintptr_t>(context.GetFactory()));
    if (!KROhkDbgPilot::ShowAddresses()) status |= 1;
    if (dump.find(own) == std::string::npos) status |= 2;
    if (dump.find(factory) == std::string::npos) status |= 4;
    if (dump.find("<KROhkContext>") != std::string::npos || dump.find("<KROGeoFactory>") != std::string::npos)
      status |= 8;
  }
  std::fflush(nullptr);
  std::_Exit(status);
}

TEST(ThickGapsDeathTest, ShowAddrOnPrintsAddresses) {
  // The process-wide pilot reads its file when the process starts: the
  // dump runs in a new process started with the pilot named.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const bool child = std::getenv("KROPLXDebugThickFile") != nullptr;
  std::string path;
  if (!child) {
    path = ::testing::TempDir() + "/kro_thick_showaddr_" + std::to_string(getpid()) + ".txt";
    std::ofstream(path) << "begin ShowAddr\n1\nend \n";
    setenv("KROPLXDebugThickPilot", "on", 1);
    setenv("KROPLXDebugThickFile", path.c_str(), 1);
  }
  EXPECT_EXIT(DumpWithAddressesAndExit(), ::testing::ExitedWithCode(0), "");
  if (child) return;
  unsetenv("KROPLXDebugThickPilot");
  unsetenv("KROPLXDebugThickFile");
  std::remove(path.c_str());

  // Here, without the pilot: tags only.
  EXPECT_FALSE(KROhkDbgPilot::ShowAddresses());
  FactoryScope f;
  KROhkDbgPilot debug(1, 0);
  KROhkContext context(kro_fixtures::MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30)), 1, &debug);
  KROPLXOutput::std_out.BeginCapture();
  context.Dump(KROPLXOutput::std_out);
  const std::string dump = KROPLXOutput::std_out.EndCapture();
  EXPECT_NE(dump.find("adresse         =<KROhkContext>\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("_Factory        =<KROGeoFactory>\n"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("0x"), std::string::npos) << dump;

  // The formatted form: "0x" and eight or more uppercase hexadecimal digits
  // only while KROhkShowAddr is set.
  const int16_t was = KROhkShowAddr;
  const void* some = reinterpret_cast<const void*>(static_cast<uintptr_t>(0xABCDEF12u));
  KROhkShowAddr = 0;
  EXPECT_EQ(FormatTraceAddress(some), "<NOT NULL>");
  EXPECT_EQ(FormatTraceAddress(nullptr), "0x00000000");
  KROhkShowAddr = 1;
  EXPECT_EQ(FormatTraceAddress(some), "0xABCDEF12");
  EXPECT_EQ(FormatTraceAddress(nullptr), "0x00000000");
  KROhkShowAddr = was;
}

}  // namespace
