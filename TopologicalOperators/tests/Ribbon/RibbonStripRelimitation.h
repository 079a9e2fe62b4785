#ifndef RibbonStripRelimitation_h
#define RibbonStripRelimitation_h
// The strips on B's edge E relimited by B's faces z = 0 and z = 30 through
// the relimitation driver, seeded as a blend seeds its relimitation: on
// each end face one relimitation ribbon from the strip's vertex where its
// track on x = 10 meets that face, the strip's tracks as stopping edges.
// The seed nuplet then runs from track to track at once, so its ends go
// through the end test before the run. Shared by the strip tests and the
// timings.
#include <memory>

#include "KROBlendRlm.h"
#include "KRORlmMacroTool.h"
#include "KRORlmRib.h"
#include "KROVertex.h"
#include "RibbonStrips.h"
#include "RibbonTestSupport.h"

namespace ribbon_test {

// The strip's vertex where its track on x = 10 meets the end face z = 0
// (end 0) or z = 30 (end 1).
inline KROVertex* StripSeedVertex(const kro_test::Solid& strip, int end) {
  return strip.vertices[end ? 6 : 7];
}

// Appends to the driver the two relimitation ribbons of the strip `sc`
// (support `skin`, 1 or 2) by B's end faces (`bc`, B in the creation
// body), each of orientation -1 (the skin's side beyond the relimiting
// face is the one cut away). Each is solved from its seed vertex on x = 10
// in the one direction that leads towards the track on y = 20 (that of
// the skin's normal crossed with the end face's: +1 for z = 0 with the
// skin as support 1, turned by each swap), the ribbon then propagating
// back, and its ends put through the end test: an end answering 1 or 4
// (joined, or on a stopping edge) is no longer free. Answers 0 when both
// are seeded, else 1 + the end that was not.
inline int SeedStripRelimitation(KROBlendRlm& driver, KRORlmMacroTool* macro, const kro_test::Solid& sc,
                                 const kro_test::Solid& bc, int skin) {
  const int other = 3 - skin;
  for (int end : {0, 1}) {
    auto* ribbon = new KRORlmRib(nullptr, 1);
    ribbon->SetMacroTool(macro);
    ribbon->SetTypeOfRlmRib(4);
    ribbon->SetOrientation(-1);
    driver.Append(ribbon);
    KROVertex* seed = StripSeedVertex(sc, end);
    const int kinds[2] = {2, 2}, solTypes[2] = {1, 1}, types[2] = {0, 0};
    int orientations[2] = {1, 1};
    orientations[skin - 1] = -1;
    KROCell* faces[2] = {nullptr, nullptr};
    faces[skin - 1] = sc.faces[0];
    faces[other - 1] = bc.faces[end ? 5 : 0];
    KROVertex* vertices[2] = {seed, seed};
    KROCell* links[2] = {nullptr, nullptr};
    const int direction = (end ? -1 : 1) * (skin == 1 ? 1 : -1);
    if (!ribbon->MakeAndAddNupletWithInits(direction, kinds, solTypes, orientations, faces, types, vertices, links,
                                           nullptr))
      return 1 + end;
    ribbon->SetDirection(-direction);
    const int index = driver.GetNumberOfRibs();
    for (int d : {1, -1}) {
      const int code = driver.CheckIfEnded(index, d);
      if (code == 1 || code == 4) {
        ribbon->UnsetFreeDir(d);
        ribbon->UnsetDirection(d);
      }
    }
  }
  return 0;
}

// The driver's answer (1 when both ribbons close), -1 when a ribbon could
// not be seeded; the skin is support `skin` (1 or 2). The strip is a
// working body, the creation body, where the relimitation cuts it in
// place (B copied by the macro tool).
inline int RelimitStrip(KROGeoFactory* f, bool blend, int skin, const Placement& place) {
  const double size = 2.0;
  const kro_test::Solid b = PlacedB(f, place);
  const kro_test::Solid strip = blend ? BlendStrip(f, size, place) : FlatStrip(f, size, place);
  strip.body->Freeze(KROBodyFreezeOff);
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  for (int k = 1; k <= 2; ++k) {
    bodies.Append(k == skin ? strip.body : b.body);
    domains.Append(k == skin ? strip.shell : b.shell);
  }
  std::unique_ptr<KRORlmMacroTool> macro(new KRORlmMacroTool(strip.body, skin, 1, bodies, &domains, nullptr));
  const kro_test::Solid bc = InCreationBody(b, *macro);
  KROBlendRlm driver(true);
  driver.SetSplitSkinToRlm();
  driver.SetSelfIntersectMode(0);
  for (KROEdge* e : StripTracks(strip)) driver.SetStoppingEdge(strip.faces[0], e, 1, macro.get());
  if (SeedStripRelimitation(driver, macro.get(), strip, bc, skin)) return -1;
  return driver.Run(nullptr, true, false);
}

}  // namespace ribbon_test

#endif
