// The stages declared but not built yet (edge reps, skin-border offsets,
// import of untouched faces, breaks, collisions, polygons, graph edges,
// homotopy rescues): each entry point a run can reach raises
// KROTopOpIntError 14 "TopOpIntNotImplemented", and a refused constructor
// leaves no element in any chain of the run.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KROSurParam.h"
#include "KROhkCollisions.h"
#include "KROhkContext.h"
#include "KROhkEdgeRep.h"
#include "KROhkGEdge.h"
#include "KROhkHomRescue.h"
#include "KROhkRepBreak.h"
#include "KROhkSkinBorder.h"
#include "KROhkTestPoints.h"

using kro_fixtures::CapturedStreams;

namespace {

struct DeclaredCase {
  const char* name;
  std::function<void(KROhkContext*)> call;
};

int CountElements(KROhkContext& context) {
  int n = 0;
  for (int c = 0; c < KROhkContext::NbChains; ++c)
    n += KROhkAlgoElt::GetNbElements(context.GetChain(static_cast<KROhkContext::Chain>(c)));
  return n;
}

TEST(DeclaredStages, EveryEntryRaisesNotImplemented) {
  const std::vector<DeclaredCase> cases = {
      {"dangling edge reps", [](KROhkContext* c) { KROhkEdgeRep::MarkDanglingEReps(c); }},
      {"late collisions", [](KROhkContext*) { KROhkLateCollisions late(nullptr); }},
  };
  kro_fixtures::ThickRun run(kro_fixtures::Box);
  const int before = CountElements(run.context);
  for (const DeclaredCase& entry : cases) {
    SCOPED_TRACE(entry.name);
    CapturedStreams quiet;
    const kro_fixtures::CaughtError e = kro_fixtures::CatchError([&] { entry.call(&run.context); });
    quiet.End();
    EXPECT_EQ(e.className, "KROTopOpIntError");
    EXPECT_EQ(e.number, 14);
    EXPECT_EQ(e.key, "TopOpIntNotImplemented");
    EXPECT_EQ(CountElements(run.context), before);
  }
}

// The vertex-rep break and the internal, extrapolation and seam rescues
// are built: without owner, asked to cut without p-curve rep or vertex rep, or
// without result, they raise the internal error and leave no element
// behind.
TEST(DeclaredStages, VertexRepBreakRefusesMissingReps) {
  const std::vector<DeclaredCase> cases = {
      {"vertex-rep break", [](KROhkContext* c) { KROhkVertexRepBreak b(c, nullptr); }},
      {"cut of edge reps by a vertex rep",
       [](KROhkContext* c) { KROhkVertexRepBreak::CheckIfERepCut(c, nullptr, nullptr, nullptr, 1); }},
      {"rescue of a run without intersection on no result", [](KROhkContext*) { KROhkHomIntKO r(nullptr); }},
      {"extrapolation rescue of a tri-point on no result",
       [](KROhkContext*) { KROhkExt3SurKO r(nullptr, 0, KROhkHomRescue::UMin); }},
      {"extrapolation rescue of a curve/surface point on no result",
       [](KROhkContext*) { KROhkExtCrvSurKO r(nullptr, 1, KROhkHomRescue::VMax); }},
      {"seam rescue of a tri-point on no result",
       [](KROhkContext*) { KROhkSeam3SurKO r(nullptr, 2, KROhkHomRescue::UMax, nullptr, nullptr, 1); }},
      {"seam rescue of a curve/surface point on no result",
       [](KROhkContext*) {
         const int16_t borders[] = {KROhkHomRescue::VMin, 0};
         KROEdgeCurve* const curves[] = {nullptr, nullptr};
         KROSurface* const partners[] = {nullptr, nullptr};
         const int16_t signs[] = {1, 1};
         KROhkSeamCrvSurKO r(nullptr, borders, curves, partners, signs);
       }},
  };
  kro_fixtures::ThickRun run(kro_fixtures::Box);
  const int before = CountElements(run.context);
  for (const DeclaredCase& entry : cases) {
    SCOPED_TRACE(entry.name);
    CapturedStreams quiet;
    const kro_fixtures::CaughtError e = kro_fixtures::CatchError([&] { entry.call(&run.context); });
    quiet.End();
    EXPECT_EQ(e.className, "KROTopOpIntError");
    EXPECT_EQ(e.number, 13);
    EXPECT_EQ(CountElements(run.context), before);
  }
}

}  // namespace
