// The dumps of a run's elements on the generated box (+2) and cylinder
// (+1): reals in fixed widths, a surface rep with its accumulation points
// (their parameters put back on the image give the corners of the offset
// box), the trace dumps of the edge reps, p-curve reps and vertex reps laid
// on a surface rep, the accumulation points of one surface rep, and a
// vertex rep's dump; tags and numbers, never addresses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROCrvParam.h"
#include "KROGeoFactory.h"
#include "KROManThick.h"
#include "KROOffSurAtt.h"
#include "KROPLXOutput.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROhkAccuPt.h"
#include "KROhkContext.h"
#include "KROhkEdgeRep.h"
#include "KROhkGEdge.h"
#include "KROhkHomEdgGen.h"
#include "KROhkHomotp.h"
#include "KROhkSurfRep.h"
#include "KROhkTestPoints.h"
#include "KROhkUtilDump.h"
#include "KROhkUtilOffset.h"
#include "KROhkVertexRep.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::CatchError;

namespace {

struct GeneratedRun : kro_fixtures::OffsetFacesRun {
  int32_t edgeReps = 0;
  GeneratedRun(KROBody* (*make)(KROGeoFactory*), double d, bool edges = true) : OffsetFacesRun(make, d) {
    KROhkHomotp homotopy(&driver, body->GetDomain(1), nullptr);
    homotopy.Init();
    homotopy.Run();
    if (edges) edgeReps = KROhkHomEdgGen2Sur::GenerateAllCouples(&context);
  }
  // The rep of the offset of the face lying where coordinate `axis` has
  // the value.
  KROhkSurfRep* RepOf(int axis, double value) {
    return KROhkSurfRep::Find(&context, KROhkUtilOffset::GetFaceOffsetSurface(&context, FaceAt(axis, value)));
  }
};

// What a call writes on the standard output.
template <class F>
std::string Captured(F f) {
  KROPLXOutput::std_out.BeginCapture();
  f();
  return KROPLXOutput::std_out.EndCapture();
}

// The numbers of the elements whose dump headers (" Name#n:") the text
// holds, in order.
std::vector<int> Headers(const std::string& text, const std::string& name) {
  std::vector<int> numbers;
  const std::regex header("(^|\n) " + name + "#([0-9]+):");
  for (std::sregex_iterator it(text.begin(), text.end(), header), end; it != end; ++it)
    numbers.push_back(std::stoi((*it)[2]));
  return numbers;
}

// Whether the text shows an address: "0x" and digits other than the null
// pointer's (dumps write null as "0x00000000" and an address as
// "<NOT NULL>" while "ShowAddr" is off).
bool HasAddress(const std::string& text) { return std::regex_search(text, std::regex("0x(?!00000000)")); }

struct DoubleCase {
  double value;
  int width;
  const char* text;
};

// Exactly the width in fixed notation: the sign, the integer part (never
// rounded up), the point and the decimals that remain (at most 15, the
// integer part then right-aligned); the integer part and the point when one
// place remains, alone when none, nothing when it does not fit. The
// parameters' forms put it in their fields.
TEST(DumpDouble, FixedWidthsTable) {
  const DoubleCase cases[] = {
      {-1.5, 6, "-1.500"},
      {3.14159265358979, 10, "3.14159265"},
      {-3.14159265358979, 10, "-3.1415927"},
      {0.0, 10, "0.00000000"},
      {1234567.891, 10, "1234567.89"},
      {1e-5, 10, "0.00001000"},
      {12345.0, 6, "12345."},
      {123456.0, 6, "123456"},
      {-12345.0, 6, "-12345"},
      {1234567.0, 6, ""},
      {-123456.0, 6, ""},
      {9.94, 3, "9.9"},
      {9.99, 3, " 9."},
      {2.0, 20, "   2.000000000000000"},
      {-2.0, 20, "-  2.000000000000000"},
      {0.5, 0, ""},
      {std::nan(""), 5, "  nan"},
      {-HUGE_VAL, 5, " -inf"},
      {HUGE_VAL, 2, ""},
  };
  for (const DoubleCase& c : cases) {
    EXPECT_EQ(KROhkUtilDump::FormatDouble(c.value, c.width), c.text) << c.value << " in " << c.width;
    KROPLXOutput::std_out.BeginCapture();
    KROhkUtilDump::DumpDouble(KROPLXOutput::std_out, c.value, c.width);
    EXPECT_EQ(KROPLXOutput::std_out.EndCapture(), c.text);
  }
  // Exactly the width, read back within the last decimal.
  for (double v : {2.0, -0.5, 31.999999999, 1e-4, 123.456789, -7.25}) {
    const std::string s = KROhkUtilDump::FormatDouble(v, 12);
    ASSERT_EQ(s.size(), 12u) << s;
    const size_t point = s.find('.');
    ASSERT_NE(point, std::string::npos) << s;
    EXPECT_NEAR(std::strtod(s.c_str(), nullptr), v, std::pow(10.0, -static_cast<double>(s.size() - point - 1))) << s;
  }
  const std::string crv = Captured([] { KROhkUtilDump::DumpCrvParam(KROPLXOutput::std_out, KROCrvParam(-1.5), 10); });
  EXPECT_EQ(crv, "<w=-1.500>");
  EXPECT_EQ(Captured([] { KROhkUtilDump::DumpCrvParam(KROPLXOutput::std_out, KROCrvParam(1.0), 4); }), "");
  EXPECT_EQ(Captured([] { KROhkUtilDump::DumpSurParam(KROPLXOutput::std_out, KROSurParam(1.25, -2.5), 19); }),
            "<u=1.2500,v=-2.500>");
  EXPECT_EQ(Captured([] { KROhkUtilDump::DumpSurParam(KROPLXOutput::std_out, KROSurParam(1.25, -2.5), 20); }),
            "<u=1.2500, v=-2.500>");
  EXPECT_EQ(Captured([] { KROhkUtilDump::DumpSurParam(KROPLXOutput::std_out, KROSurParam(1.0, 2.0), 8); }), "");
}

// The surface rep of the face z = 30 (+2, image z = 32): its tags, status,
// its 4 accumulation points with their vertex reps and first thick points,
// u and v in 10 columns that put back on the image give the 4 corners of
// the face of the offset box at z = 32 (within the 10 columns' precision),
// its 4 edge reps, its box; no address.
TEST(SurfaceRepDump, TagsPointsEdgeRepsAndBox) {
  GeneratedRun run(kro_fixtures::Box, 2.0);
  ASSERT_EQ(run.edgeReps, 12);
  KROhkSurfRep* rep = run.RepOf(2, 30.0);
  ASSERT_NE(rep, nullptr);
  const std::string dump = kro_fixtures::DumpOf(*rep);
  const std::string init = std::to_string(rep->GetOffSurAtt()->GetInitSurface()->GetPersistentTag());
  const std::string image = std::to_string(rep->GetImage()->GetPersistentTag());
  EXPECT_NE(dump.find("    (surface) initSurf   = (tag) " + init), std::string::npos) << dump;
  EXPECT_NE(dump.find("_Status = Final     "), std::string::npos) << dump;
  EXPECT_NE(dump.find("              _Image      = (tag) " + image), std::string::npos) << dump;
  EXPECT_NE(dump.find("_NbAccuPt = 4   _NbEReps = 4"), std::string::npos) << dump;
  EXPECT_NE(dump.find("   Liste des EReps poses (indice de Pcurve/surface):"), std::string::npos) << dump;
  EXPECT_NE(dump.find("   boite = ["), std::string::npos) << dump;
  EXPECT_FALSE(HasAddress(dump)) << dump;
  const std::regex line("   accupt #([0-9]) : AcPt#([0-9]+) \\(VRep #([0-9]+)\\) 1 Tpt Tp#[0-9]+\\[[0-9]\\] u=(.{10}), v=(.{10})\n");
  std::set<int> corners;
  int lines = 0;
  for (std::sregex_iterator it(dump.begin(), dump.end(), line), end; it != end; ++it, ++lines) {
    const int i = std::stoi((*it)[1]);
    ASSERT_LT(i, 4);
    EXPECT_EQ(std::stoi((*it)[2]), rep->GetAccuPt(i)->GetNumber());
    EXPECT_EQ(std::stoi((*it)[3]), rep->GetAccuPt(i)->GetVRep()->GetNumber());
    const KROMathPoint p = rep->GetImage()->EvalPoint(std::stod((*it)[4]), std::stod((*it)[5]));
    EXPECT_NEAR(p.GetZ(), 32.0, 1e-6);
    EXPECT_NEAR(std::fabs(p.GetX() - 5.0), 7.0, 1e-6) << p.GetX();
    EXPECT_NEAR(std::fabs(p.GetY() - 10.0), 12.0, 1e-6) << p.GetY();
    corners.insert((p.GetX() > 5 ? 1 : 0) + (p.GetY() > 10 ? 2 : 0));
  }
  EXPECT_EQ(lines, 4) << dump;
  EXPECT_EQ(corners.size(), 4u);
  std::set<int> edges;
  const std::regex entry(" ERep#([0-9]+)\\(1\\)");
  for (std::sregex_iterator it(dump.begin(), dump.end(), entry), end; it != end; ++it) edges.insert(std::stoi((*it)[1]));
  std::set<int> laid;
  for (int i = 0; i < rep->GetNbEReps(); ++i) laid.insert(rep->GetERep(i)->GetNumber());
  EXPECT_EQ(edges, laid);
}

// The trace dumps of the rep of z = 30: its 4 edge reps and 4 p-curve reps
// each once; its 4 vertex reps each once through a mark slot of the
// vertex-rep chain, released afterwards; with every slot taken, only the
// line saying so. The accumulation points dumped for the rep are its own.
TEST(SurfaceRepDump, EdgePCurveAndVertexRepsLaidOnTheRep) {
  GeneratedRun run(kro_fixtures::Box, 2.0);
  KROhkSurfRep* rep = run.RepOf(2, 30.0);
  ASSERT_NE(rep, nullptr);
  const std::string edges = Captured([&] { rep->DumpERepsOnSRep(KROPLXOutput::std_out, 0); });
  std::set<int> expected;
  for (int i = 0; i < rep->GetNbEReps(); ++i) expected.insert(rep->GetERep(i)->GetNumber());
  const std::vector<int> dumped = Headers(edges, "ERep");
  EXPECT_EQ(dumped.size(), 4u) << edges;
  EXPECT_EQ(std::set<int>(dumped.begin(), dumped.end()), expected);

  const std::string pcurves = Captured([&] { rep->DumpPCRepsOnSRep(KROPLXOutput::std_out, 0); });
  std::set<int> pcs;
  for (int i = 0; i < rep->GetNbEReps(); ++i) pcs.insert(rep->GetPCRepOfERep(i, 0)->GetNumber());
  const std::vector<int> pcDumped = Headers(pcurves, "PCRep");
  EXPECT_EQ(std::set<int>(pcDumped.begin(), pcDumped.end()), pcs);
  EXPECT_EQ(pcDumped.size(), 4u) << pcurves;

  KROhkChainMaster* vreps = run.context.GetChain(KROhkContext::VRep);
  const std::string vertices = Captured([&] { rep->DumpVRepsOnSRep(KROPLXOutput::std_out, 0); });
  std::set<int> vs;
  for (int i = 0; i < rep->GetNbAccuPts(); ++i) vs.insert(rep->GetAccuPt(i)->GetVRep()->GetNumber());
  const std::vector<int> vDumped = Headers(vertices, "VRep");
  EXPECT_EQ(vDumped.size(), 4u) << vertices;
  EXPECT_EQ(std::set<int>(vDumped.begin(), vDumped.end()), vs);
  EXPECT_EQ(KROhkAlgoElt::FindFreeMark(vreps), 1);
  for (int slot = 1; slot <= 3; ++slot) KROhkAlgoElt::ReserveMark(vreps, slot);
  const std::string saturated = Captured([&] { rep->DumpVRepsOnSRep(KROPLXOutput::std_out, 0); });
  EXPECT_EQ(saturated, "KROhkSurfRep::DumpVRepsOnSRep impossible: ztrs saturees\n");
  KROhkAlgoElt::ReleaseMark(vreps, 0, "test");

  const std::string points = Captured([&] { KROhkAccuPt::DumpAccuPtOnAGivenSRep(rep, KROPLXOutput::std_out); });
  std::set<int> own;
  for (int i = 0; i < rep->GetNbAccuPts(); ++i) own.insert(rep->GetAccuPt(i)->GetNumber());
  const std::vector<int> aDumped = Headers(points, "AcPt");
  EXPECT_EQ(aDumped.size(), 4u) << points;
  EXPECT_EQ(std::set<int>(aDumped.begin(), aDumped.end()), own);
  for (const std::string& text : {edges, pcurves, vertices, points}) EXPECT_FALSE(HasAddress(text)) << text;
  CapturedStreams quiet;
  EXPECT_EQ(CatchError([&] { KROhkAccuPt::DumpAccuPtOnAGivenSRep(nullptr, KROPLXOutput::std_out); }).key,
            "TopOpIntShell");
}

// An accumulation point's dump: its vertex rep, order on its rep, position
// (the box corner (12, 22, 32)), its thick point with its index, no
// adjacent p-curve rep before the edge generation and two after it (the
// face's two edges at the corner), no twins on a plane; the cylinder's
// lateral rep has its seam points in rings of twins.
TEST(AccuPtDump, EntriesAdjacentPCurveRepsAndTwins) {
  for (bool edges : {false, true}) {
    GeneratedRun run(kro_fixtures::Box, 2.0, edges);
    KROhkSurfRep* rep = run.RepOf(2, 30.0);
    ASSERT_NE(rep, nullptr);
    KROhkAccuPt* corner = nullptr;
    for (int i = 0; i < rep->GetNbAccuPts(); ++i)
      if (rep->GetAccuPt(i)->GetPoint().DistanceTo(KROMathPoint(12, 22, 32)) < 1e-9) corner = rep->GetAccuPt(i);
    ASSERT_NE(corner, nullptr);
    const std::string dump = kro_fixtures::DumpOf(*corner);
    EXPECT_NE(dump.find("    _VRep = VRep#" + std::to_string(corner->GetVRep()->GetNumber()) + "\n"), std::string::npos)
        << dump;
    EXPECT_NE(dump.find("    accupt #" + std::to_string(rep->IndexOfAccuPt(corner)) + " de SRep#" +
                        std::to_string(rep->GetNumber())),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("    X=12.0000000 Y=22.0000000 Z=32.0000000"), std::string::npos) << dump;
    int32_t index = -1;
    const KROhkPoint* t = corner->GetThkPoint(0, &index);
    EXPECT_NE(dump.find("      Tp#" + std::to_string(t->GetNumber()) + " indice " + std::to_string(index)),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("    (pas de jumeaux)"), std::string::npos) << dump;
    if (!edges) {
      EXPECT_NE(dump.find("    (aucune PCRep adjacente)"), std::string::npos) << dump;
    } else {
      ASSERT_EQ(corner->GetNbAdjPCReps(), 2);
      EXPECT_NE(dump.find("    PCReps adjacentes : PCRep#" + std::to_string(corner->GetAdjPCRep(0)->GetNumber()) +
                          " PCRep#" + std::to_string(corner->GetAdjPCRep(1)->GetNumber())),
                std::string::npos)
          << dump;
    }
    EXPECT_FALSE(HasAddress(dump)) << dump;
  }
  GeneratedRun cylinder(kro_fixtures::Cylinder, 1.0, false);
  int twins = 0;
  KROhkChainMaster* chain = cylinder.context.GetChain(KROhkContext::AcPt);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e)) {
    const KROhkAccuPt* a = KROhkAccuPt::Cast(e);
    const std::string dump = kro_fixtures::DumpOf(*a);
    if (a->IsAlone()) continue;
    ++twins;
    EXPECT_NE(dump.find("    jumeaux : AcPt#" + std::to_string(a->GetNextTwin()->GetNumber())), std::string::npos)
        << dump;
  }
  EXPECT_GT(twins, 0);
}

// A final vertex rep of the generated box: its ancestor, its thick point,
// its 3 incident edge reps; the initial rep lists the final rep it gave.
TEST(VertexRepDump, AncestorThickPointsAndEdgeReps) {
  GeneratedRun run(kro_fixtures::Box, 2.0);
  for (KROhkVertexRep* final : kro_fixtures::FinalVReps(run.context)) {
    const std::string dump = kro_fixtures::DumpOf(*final);
    KROhkVertexRep* ancestor = final->GetAncestor();
    ASSERT_NE(ancestor, nullptr);
    EXPECT_NE(dump.find("    ancetre = VRep#" + std::to_string(ancestor->GetNumber())), std::string::npos)
        << dump;
    EXPECT_NE(dump.find("    1 point(s) epais : Tp#" + std::to_string(final->GetFirstThkPoint()->GetNumber())),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("    3 ERep(s) incidente(s) :"), std::string::npos) << dump;
    const std::string initial = kro_fixtures::DumpOf(*ancestor);
    EXPECT_NE(initial.find("    1 VRep(s) finale(s) obtenue(s) : VRep#" + std::to_string(final->GetNumber())),
              std::string::npos)
        << initial;
    EXPECT_FALSE(HasAddress(dump)) << dump;
  }
}

}  // namespace
