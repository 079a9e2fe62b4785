// The ribbon's walk on a face loop with the parting element of drafts:
// without a parting element it stops exactly where the base walk stops,
// for every rule and both directions, on a box's face, an L-shaped face
// (one re-entrant corner) and a lone rectangle (no stop at all); given a
// parting element it asks it at once (the relimitation does not define it
// yet: error 23).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KRORibGeomUtilities.h"
#include "KRORibVertexOnFaceIterator.h"
#include "KRORlmClasses.h"
#include "KROSolidFixtures.h"
#include "KROTopTools.h"
#include "RibbonTestBodies.h"
#include "RibbonTestSupport.h"

namespace {

using ribbon_test::Raised;

struct WalkCase {
  const char* name;
  std::function<kro_test::Solid(KROGeoFactory*)> solid;
  int face;
  // The rules' stops counted over one turn from the base walk, to show
  // the case exercises them.
  int minStops;
};

class RibbonPartingWalk : public ribbon_test::WithFactory<::testing::TestWithParam<WalkCase>> {};

TEST_P(RibbonPartingWalk, WithoutPartingElementAsTheBaseWalk) {
  const WalkCase& c = GetParam();
  kro_test::Solid s = c.solid(f);
  KROFace* face = s.faces[static_cast<size_t>(c.face)];
  KROListPtrKROCell edges;
  KROTopTools::GetAllEdges(face, edges);
  KROEdge* start = static_cast<KROEdge*>(edges[1]);
  int stops = 0;
  for (int rules = 0; rules < 32; ++rules) {
    const unsigned char r[5] = {static_cast<unsigned char>(rules & 1), static_cast<unsigned char>((rules >> 1) & 1),
                                static_cast<unsigned char>((rules >> 2) & 1),
                                static_cast<unsigned char>((rules >> 3) & 1),
                                static_cast<unsigned char>((rules >> 4) & 1)};
    for (int direction : {1, -1}) {
      KROVertexOnFaceIterator base(s.body, s.shell, start, face, nullptr, direction, r[0], r[1], r[2], r[3], r[4]);
      KRORibVertexOnFaceIterator ribbon(s.body, s.shell, start, face, nullptr, direction, r[0], r[1], r[2], r[3], r[4],
                                        nullptr);
      EXPECT_EQ(ribbon.GetParting(), nullptr);
      EXPECT_EQ(ribbon.IsOnPartingShell(), 0);
      // At most one turn of the loop (each stop is a vertex of it).
      for (int32_t k = 0; k <= edges.Size(); ++k) {
        int a = 7, b = 7;
        KROVertex* expected = base.GetNextVertex(start, &a);
        KROVertex* got = ribbon.GetNextVertex(start, &b);
        EXPECT_EQ(got, expected) << rules << " " << direction << " " << k;
        EXPECT_EQ(b, a) << rules << " " << direction << " " << k;
        EXPECT_EQ(ribbon.GetCurrentEdge(), base.GetCurrentEdge());
        if (!expected) break;
        ++stops;
      }
    }
  }
  EXPECT_GE(stops, c.minStops);
}

INSTANTIATE_TEST_SUITE_P(
    Faces, RibbonPartingWalk,
    ::testing::Values(WalkCase{"BoxFace", [](KROGeoFactory* g) { return ribbon_test::BoxB(g); }, 0, 4},
                      WalkCase{"LFace", ribbon_test::LBlock, 0, 6},
                      WalkCase{"LoneRectangle",
                               [](KROGeoFactory* g) { return kro_test::BuildRectangleSkin(g, 0, 0, 3, 2); }, 0, 0}),
    [](const ::testing::TestParamInfo<WalkCase>& i) { return std::string(i.param.name); });

// A parting element is asked at construction whether the shell is its own;
// the relimitation's element answers the ribbon internal error until it is
// defined, whatever the rules.
TEST(RibbonPartingWalkElement, ThePartingElementIsAsked) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  {
    kro_test::Solid b = ribbon_test::BoxB(f);
    KROListPtrKROCell edges;
    KROTopTools::GetAllEdges(b.faces[0], edges);
    KROParting parting;
    for (unsigned char smoothNext : {0, 1})
      EXPECT_EQ(Raised([&] {
                  KRORibVertexOnFaceIterator walk(b.body, b.shell, edges[1], b.faces[0], nullptr, 1, 1, 0, 0, 0,
                                                  smoothNext, &parting);
                }),
                23);
  }
  PLXCloseRootContainer(f);
}

}  // namespace
