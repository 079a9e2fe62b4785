#ifndef RibbonCrossingRelimitation_h
#define RibbonCrossingRelimitation_h
// Two flat strips d = 2 (or, asked, blend strips r = 2: quarter cylinders
// about x = 8, y = 18 and about x = 8, z = 28, meeting along a quarter
// ellipse in the plane y - z = -10 between the same points) crossing at
// B's corner (10, 20, 30) (of another size when given), relimited by
// the driver in B's body: the strip on E (the plane x + y = 28, between
// its tracks (10, 18, z) on x = 10 and (8, 20, z) on y = 20) and the strip
// on the edge x = 10, z = 30 (the plane x + z = 38, between (10, y, 28) on
// x = 10 and (8, y, 30) on z = 30), each running 3 beyond its edge's ends,
// are one skin shell of B's body. Each strip is relimited by B's two faces
// at its edge's ends, its ribbons seeded where its track on x = 10 meets
// them; the strips cross each other along (10, 18, 28)-(8, 20, 30), and
// the ribbons by z = 30 and by y = 20 meet only at (8, 20, 30), on B's
// edge between those faces.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "KROBlendRlm.h"
#include "KRORlmMacroTool.h"
#include "KRORibTopoCleanUp.h"
#include "KRORlmRib.h"
#include "KROSelfIntersect.h"
#include "KROSewing.h"
#include "KROShell.h"
#include "KROTopRibNuplet.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"
#include "RibbonSewingSkins.h"
#include "RibbonStrips.h"

namespace ribbon_test {

struct CrossingStrips {
  kro_test::Solid b;
  kro_test::Solid strips[2];  // on E, on the edge x = 10, z = 30
  KROShell* skin = nullptr;   // the shell of both strips' faces
  // Per ribbon (z = 0, z = 30, y = 20, y = 0): its nuplets and free ends
  // once seeded and put through the end test.
  int nuplets[4] = {0, 0, 0, 0};
  int freeEnds[4] = {0, 0, 0, 0};
  // Once the crossings are examined: the self-relimitation ribbons made,
  // the first one's track ends on either support and its end kind, and the
  // driver's ribbons left.
  int selfRelimitations = 0;
  KROMathPoint selfEnds[2][2];
  int selfEndKind = 0;
  int ribbonsLeft = 0;
};

// The second strip's placement: its E is B's edge x = 10, z = 30 run from
// y = 20 to y = 0.
inline Placement SecondStripPlacement(const Placement& place) {
  Placement p;
  p.origin = place.At(0, 20, 10);
  p.ex = place.ex;
  p.ey = place.ez;
  p.ez = place.ey * -1.0;
  return p;
}

// Builds the scene in B's body (placed) and relimits both strips, the
// ribbons of the scar number given. Answers 0 when the driver's Run
// answers 1, else the step that failed: 1 a mark of a strip's tracks, 2 a
// seed, 3 the run, 4 a self-relimitation ribbon without track. Once the ribbons are seeded, `seeded` (when given) is
// called with the driver; the run is left out when it answers false.
inline int RelimitCrossingStrips(KROGeoFactory* f, const Placement& place, CrossingStrips& out, int scar = 0,
                                 const std::function<bool(KROBlendRlm&)>& seeded = nullptr, bool blend = false,
                                 double size = 2.0) {
  const double r = f->GetResolution();
  out.b = kro_test::BuildCuboid(f, place.At(0, 0, 0), place.At(10, 0, 0), place.At(0, 20, 0), place.At(0, 0, 30), 0);
  const kro_test::Solid& b = out.b;
  out.strips[0] = blend ? BlendStrip(f, size, place, b.body) : FlatStrip(f, size, place, b.body);
  out.strips[1] = blend ? BlendStrip(f, size, SecondStripPlacement(place), b.body, 20)
                        : FlatStrip(f, size, SecondStripPlacement(place), b.body, 20);
  // One skin: the second strip's face joins the first strip's shell.
  out.skin = out.strips[0].shell;
  KROShell* second = out.strips[1].shell;
  second->RemoveCell(out.strips[1].faces[0]);
  out.skin->AddCell(out.strips[1].faces[0], 1);
  b.body->RemoveDomain(second);
  f->Remove(second);
  out.strips[1].shell = out.skin;
  // The faces of B each strip's tracks lie on (x = 10, then y = 20 or
  // z = 30) and the faces relimiting it (at its seeds z = 0 and z = 30, or
  // y = 20 and y = 0).
  const int onTracks[2][2] = {{X10, Y20}, {X10, Z30}};
  const int relimiting[2][2] = {{Z0, Z30}, {Y20, Y0}};
  {
    KROTopologicalOperator op(f, nullptr, b.body);
    for (int s = 0; s < 2; ++s) {
      const kro_test::Solid& strip = out.strips[s];
      const std::pair<KROEdge*, KROFace*> marks[2] = {{strip.edges[6], b.faces[onTracks[s][0]]},
                                                      {strip.edges[2], b.faces[onTracks[s][1]]}};
      for (const auto& m : marks) {
        op.SetCutting(m.second, m.first, nullptr);
        for (bool start : {true, false}) {
          KROVertex* end = End(m.first, start);
          KROEdge* cut = EdgeThrough(m.second, At(end), r);
          if (!cut) return 1;
          op.SetCutting(m.second, cut, 2, end, nullptr, m.first);
        }
      }
    }
  }
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  bodies.Append(b.body);
  bodies.Append(b.body);
  domains.Append(out.skin);
  domains.Append(b.shell);
  std::unique_ptr<KRORlmMacroTool> macro(new KRORlmMacroTool(b.body, 1, 1, bodies, &domains, nullptr));
  {
    KROBlendRlm driver(true);
    driver.SetSplitSkinToRlm();
    for (const kro_test::Solid& strip : out.strips)
      for (KROEdge* e : StripTracks(strip)) driver.SetStoppingEdge(strip.faces[0], e, 1, macro.get());
    for (int s = 0; s < 2; ++s) {
      const kro_test::Solid& strip = out.strips[s];
      for (int end : {0, 1}) {
        auto* ribbon = new KRORlmRib(nullptr, 1);
        ribbon->SetMacroTool(macro.get());
        ribbon->SetTypeOfRlmRib(4);
        ribbon->SetOrientation(-1);
        ribbon->SetNumScar(scar);
        driver.Append(ribbon);
        // Solved from the strip's vertex on x = 10 towards its other track.
        KROVertex* seed = strip.vertices[end ? 6 : 7];
        const int kinds[2] = {2, 2}, solTypes[2] = {1, 1}, types[2] = {0, 0};
        int orientations[2] = {-1, 1};
        KROCell* faces[2] = {strip.faces[0], b.faces[relimiting[s][end]]};
        KROVertex* vertices[2] = {seed, seed};
        KROCell* links[2] = {nullptr, nullptr};
        const int direction = end ? -1 : 1;
        if (!ribbon->MakeAndAddNupletWithInits(direction, kinds, solTypes, orientations, faces, types, vertices,
                                               links, nullptr))
          return 2;
        ribbon->SetDirection(-direction);
        const int index = driver.GetNumberOfRibs();
        for (int d : {1, -1}) {
          const int code = driver.CheckIfEnded(index, d);
          if (code == 1 || code == 4) {
            ribbon->UnsetFreeDir(d);
            ribbon->UnsetDirection(d);
          }
        }
        out.nuplets[index - 1] = ribbon->GetNbNuplets();
        out.freeEnds[index - 1] = (ribbon->HasFreeEnd(-1) ? 1 : 0) + (ribbon->HasFreeEnd(1) ? 1 : 0);
      }
    }
    if (seeded && !seeded(driver)) return 0;
    // Closed, the ribbons are examined for crossings over their whole
    // range, the skin is relimited, and the skin faces the
    // self-relimitation cuts away go, as a host does.
    if (driver.Run(nullptr, true, true) != 1) return 3;
    driver.RemoveSelfIntersecting(1);
    KROSelfIntersect* self = driver.GetSelfIntersect();
    out.selfRelimitations = self ? self->GetNumberOfSelfRelimRibs() : 0;
    out.ribbonsLeft = driver.GetNumberOfRibs();
    if (out.selfRelimitations > 0) {
      KRORlmRib* r = self->GetSelfRelimRib(1);
      out.selfEndKind = self->GetSelfRelimEndKind(1);
      KROTopRibNuplet* n = r->GetNuplet(r->GetStartOfRib());
      for (int k = 0; k < 2; ++k) {
        KROCell* track = n ? n->GetTrack(k + 1) : nullptr;
        if (!track || track->GetDimension() != 1) return 4;
        out.selfEnds[k][0] = At(End(static_cast<KROEdge*>(track), true));
        out.selfEnds[k][1] = At(End(static_cast<KROEdge*>(track), false));
      }
    }
    driver.RelimitSkin(nullptr, nullptr, false);
    KROListPtrKROFace away;
    driver.ComputeSelfRelimFacesToDelete(nullptr, away);
    if (away.Size() > 0) {
      KROListPtrKROCell extra;
      for (int32_t i = 1; i <= away.Size(); ++i) extra.Append(away[i]);
      const KROListPtrKROEdge keep;
      RemoveBadFaces(b.body, out.skin, nullptr, nullptr, 0, nullptr, keep, nullptr, &extra, 0);
    }
  }
  return 0;
}

// The relimited skin sewn into B's shell, the skin's shell then gone.
inline void SewCrossingStrips(KROGeoFactory* f, CrossingStrips& scene) {
  const kro_test::Solid& b = scene.b;
  {
    KROSewing sewing(scene.skin, b.shell, b.body, b.body, nullptr);
    sewing.Run(1);
  }
  b.body->RemoveDomain(scene.skin);
  f->Remove(scene.skin);
  scene.skin = nullptr;
}

}  // namespace ribbon_test

#endif
