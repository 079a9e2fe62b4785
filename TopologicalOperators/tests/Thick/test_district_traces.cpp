// The traces of the districts and their sectors under the debug pilot's
// levels of their rows (sectors 92, districts 93): nothing at level 0; the
// district's summary and its sectors' dumps (tags, never addresses); the
// normal angles between sectors (a box corner's right angles); a pole and
// a vertex without constant normal on the faces of a sphere and a cone;
// the angle and the parameter references at higher levels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <string>

#include <unistd.h>

#include "KROBody.h"
#include "KROCell.h"
#include "KROGeoFactory.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROPLXOutput.h"
#include "KRORadialIterator.h"
#include "KROSolidFixtures.h"
#include "KROVertex.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkDistrict.h"
#include "KROhkInitEdgeRep.h"
#include "KROhkTestPoints.h"
#include "KROhkUtilAttrib.h"

using kro_fixtures::CapturedStreams;

namespace {

const int kSectorRow = 92;
const int kDistrictRow = 93;

// The rows' levels for the life of the object.
struct TraceLevels {
  int16_t saved[2];
  TraceLevels(int16_t sector, int16_t district) {
    KROhkDbgPilot* pilot = KROhkDbgPilot::Get();
    saved[0] = pilot->GetDbg(kSectorRow);
    saved[1] = pilot->GetDbg(kDistrictRow);
    pilot->SetDbg(kSectorRow, sector);
    pilot->SetDbg(kDistrictRow, district);
  }
  ~TraceLevels() {
    KROhkDbgPilot::Get()->SetDbg(kSectorRow, saved[0]);
    KROhkDbgPilot::Get()->SetDbg(kDistrictRow, saved[1]);
  }
};

KROBody* Sphere(KROGeoFactory* f) { return kro_fixtures::MakeSphere(f, KROMathPoint(0, 0, 0), 10.0); }
KROBody* Cone(KROGeoFactory* f) {
  return kro_test::BuildCone(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0).body;
}

// A run on a body whose faces get the offset the rule gives their box.
struct DistrictRun : kro_fixtures::ThickRun {
  template <class Rule>
  DistrictRun(KROBody* (*make)(KROGeoFactory*), Rule rule) : ThickRun(make) {
    KROhkUtilAttrib::CreateInitEdgeReps(&context, body);
    kro_fixtures::SetOffsetsByBox(context, body, rule);
  }
  KROVertex* VertexAt(const KROMathPoint& p) const {
    for (KROCell* c : kro_fixtures::CellsOf(body, 0))
      if (kro_fixtures::VertexPoint(c).DistanceTo(p) < 1e-9) return static_cast<KROVertex*>(c);
    return nullptr;
  }
  // What building the district of the vertex at p writes on the trace
  // stream (its error stream in `err`).
  std::string TraceOf(const KROMathPoint& p, std::string* err = nullptr) {
    KROVertex* v = VertexAt(p);
    EXPECT_NE(v, nullptr);
    KRORadialIterator radial(v, body, KROhkInitEdgeRep::IsSmoothEdge, &context);
    int32_t number = 0;
    KRODomain* domain = radial.NextDomain(nullptr, number);
    CapturedStreams streams;
    { KROhkDistrict district(&context, domain, &radial, number); }
    streams.End();
    if (err) *err = streams.err;
    return streams.out;
  }
};

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A box corner (+2): quiet at level 0; at district level 1 the summary,
// no bi-offset edge and the three sectors' dumps in district order (each
// with the vertex's tag, open, sharp ends); the angles between the
// sectors' normals only from level 2, each a right angle.
TEST(DistrictTraces, BoxCornerSummaryAndSectorDumps) {
  DistrictRun run(kro_fixtures::Box, [](const KROMathBox&) { return 2.0; });
  const KROMathPoint corner(10, 20, 30);
  const std::string tag = std::to_string(run.VertexAt(corner)->GetPersistentTag());
  {
    TraceLevels levels(0, 0);
    EXPECT_EQ(run.TraceOf(corner), "");
  }
  {
    TraceLevels levels(0, 1);
    const std::string out = run.TraceOf(corner);
    EXPECT_EQ(out.find("KROhkDistrict : sommet (tag) " + tag + " : 3 secteur(s), normale commune = 0, uni-normal = 0\n"),
              0u)
        << out;
    EXPECT_EQ(Count(out, "  secteur "), 3) << out;
    EXPECT_EQ(Count(out, " Sector#"), 3) << out;
    EXPECT_EQ(Count(out, "    Vertex #" + tag + " _NbFaces=1 OUVERT !"), 3) << out;
    EXPECT_EQ(Count(out, " VIVE !"), 6) << out;
    EXPECT_EQ(out.find("arete bi-offset"), std::string::npos);
    EXPECT_EQ(out.find("angle"), std::string::npos);
    EXPECT_EQ(out.find("0x"), std::string::npos);
  }
  {
    TraceLevels levels(0, 2);
    const std::string out = run.TraceOf(corner);
    // The walk stops at the first sector whose normal leaves the first's.
    const std::regex angle("KROhkDistrict::ComputeCommonNormal : angle du secteur 1 a la normale du premier = ([^ ]+) rad\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, angle)) << out;
    EXPECT_NEAR(std::stod(m[1]), KROPI / 2, 1e-6);
    EXPECT_EQ(Count(out, "ComputeCommonNormal"), 1);
  }
}

// The cylinder's lateral halves at 0 and 1 (caps at 1): at a rim vertex
// the district names its pocket edge with the sectors around it.
TEST(DistrictTraces, PocketEdgeOfTheCylinderHalves) {
  DistrictRun run(kro_fixtures::Cylinder, [](const KROMathBox& b) {
    if (b.GetMax(2) - b.GetMin(2) < 1e-9) return 1.0;
    return b.GetMin(1) > -1e-9 ? 0.0 : 1.0;
  });
  TraceLevels levels(0, 1);
  const std::string out = run.TraceOf(KROMathPoint(5, 0, 10));
  EXPECT_NE(out.find("KROhkDistrict : sommet (tag) "), std::string::npos) << out;
  const std::regex pocket("  arete bi-offset \\(tag\\) [0-9]+ : secteur avant Sector#([0-9]+) , apres Sector#([0-9]+) , "
                          "cote non nul = ([01]) , secteur normal Sector#([0-9]+)\n");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, pocket)) << out;
  EXPECT_NE(m[1], m[2]);
  EXPECT_NE(std::stoi(m[4]), 0);
  EXPECT_EQ(out.find("0x"), std::string::npos);
}

// The sphere's pole (0, 0, 10): each of its two faces keeps the pole's two
// (u, v) images (a pole traced per face), one normal; the cone's apex: two
// images and two normals per face (no constant normal). The angle from
// sector level 2 (0 at the sphere's pole, the cone's half-aperture turned
// around the axis otherwise), the parameter references from level 3.
TEST(DistrictTraces, PolesAndVerticesWithoutConstantNormal) {
  {
    DistrictRun run(Sphere, [](const KROMathBox&) { return 2.0; });
    TraceLevels levels(1, 0);
    const std::string out = run.TraceOf(KROMathPoint(0, 0, 10));
    EXPECT_EQ(Count(out, "KROhkSector::FindFaceInformations : pole sur la face (tag) "), 2) << out;
    EXPECT_EQ(out.find("normale constante"), std::string::npos) << out;
    EXPECT_EQ(out.find("angle des normales"), std::string::npos) << out;
    EXPECT_EQ(out.find("KROhkDistrict"), std::string::npos) << out;
  }
  {
    DistrictRun run(Sphere, [](const KROMathBox&) { return 2.0; });
    TraceLevels levels(3, 0);
    const std::string out = run.TraceOf(KROMathPoint(0, 0, 10));
    const std::regex angle("angle des normales = ([^ ]+) rad\n");
    int angles = 0;
    for (std::sregex_iterator it(out.begin(), out.end(), angle), end; it != end; ++it, ++angles)
      EXPECT_NEAR(std::stod((*it)[1]), 0.0, 1e-6);
    EXPECT_EQ(angles, 2) << out;
    EXPECT_EQ(Count(out, "KROhkSector::FindFaceInformations : parametre "), 4) << out;
  }
  {
    DistrictRun run(Cone, [](const KROMathBox&) { return 2.0; });
    TraceLevels levels(1, 0);
    std::string err;
    const std::string out = run.TraceOf(KROMathPoint(0, 0, 10), &err);
    const std::string tag = std::to_string(run.VertexAt(KROMathPoint(0, 0, 10))->GetPersistentTag());
    EXPECT_EQ(Count(out, "KROhkSector::FindFaceInformations : le sommet (tag) " + tag +
                             " n'a pas de normale constante sur la face (tag) "),
              2)
        << out;
    EXPECT_EQ(err, "");
  }
  // A box corner has one image per face: no pole, no angle.
  DistrictRun box(kro_fixtures::Box, [](const KROMathBox&) { return 2.0; });
  TraceLevels levels(2, 0);
  EXPECT_EQ(box.TraceOf(KROMathPoint(0, 0, 0)), "");
}

// With the diameter check above 1 the two images of the vertex on a face
// are compared in 3D: at the sphere's pole they are one point, no hole.
TEST(DistrictTraces, NoHoleAtThePoleUnderTheDiameterCheck) {
  const std::string path =
      ::testing::TempDir() + "/kro_thick_district_traces_" + std::to_string(getpid()) + ".txt";
  std::ofstream(path) << "begin VrepDiameterCheck\n2\nend \n";
  setenv("KROPLXDebugThickPilot", "on", 1);
  setenv("KROPLXDebugThickFile", path.c_str(), 1);
  {
    DistrictRun run(Sphere, [](const KROMathBox&) { return 2.0; });
    unsetenv("KROPLXDebugThickPilot");
    unsetenv("KROPLXDebugThickFile");
    ASSERT_EQ(run.context.GetPilot().GetCheckTrigger(KROhkPilot::VrepDiameterCheck), 2);
    TraceLevels levels(1, 0);
    const std::string out = run.TraceOf(KROMathPoint(0, 0, 10));
    EXPECT_EQ(Count(out, "pole sur la face"), 2) << out;
    EXPECT_EQ(out.find("Trou detecte par evaluation 3 dim"), std::string::npos) << out;
  }
  std::remove(path.c_str());
}

}  // namespace
