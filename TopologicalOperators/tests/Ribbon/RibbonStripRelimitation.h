#ifndef RibbonStripRelimitation_h
#define RibbonStripRelimitation_h
// The strips on B's edge E relimited by B's faces z = 0 and z = 30 through
// the relimitation driver, seeded as the strip tests seed them: on each end
// face one relimitation ribbon from the point of its track half way between
// the strip's tracks, the strip's tracks as stopping edges. Shared by the
// timings.
#include <cmath>
#include <memory>

#include "KROBlendRlm.h"
#include "KROCartesianPoint.h"
#include "KROPoint.h"
#include "KRORlmMacroTool.h"
#include "KRORlmRib.h"
#include "KROVertex.h"
#include "RibbonStrips.h"
#include "RibbonTestSupport.h"

namespace ribbon_test {

// The driver's answer (1 when both ribbons close), -1 when a ribbon could
// not be seeded; the skin is support `skin` (1 or 2).
inline int RelimitStrip(KROGeoFactory* f, bool blend, int skin, const Placement& place) {
  const double size = 2.0;
  const kro_test::Solid b = PlacedB(f, place);
  const kro_test::Solid strip = blend ? BlendStrip(f, size, place) : FlatStrip(f, size, place);
  const int other = 3 - skin;
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  for (int k = 1; k <= 2; ++k) {
    bodies.Append(k == skin ? strip.body : b.body);
    domains.Append(k == skin ? strip.shell : b.shell);
  }
  std::unique_ptr<KRORlmMacroTool> macro(new KRORlmMacroTool(f->CreateBody(), skin, 1, bodies, &domains, nullptr));
  const kro_test::Solid sc = InCreationBody(strip, *macro);
  const kro_test::Solid bc = InCreationBody(b, *macro);
  KROBlendRlm driver;
  driver.SetSelfIntersectMode(0);
  for (KROEdge* e : StripTracks(sc)) driver.SetStoppingEdge(sc.faces[0], e, 1, macro.get());
  const double half = blend ? size * (1 - std::sqrt(0.5)) : size / 2;
  for (int end : {0, 1}) {
    auto* ribbon = new KRORlmRib(nullptr, 1);
    ribbon->SetMacroTool(macro.get());
    ribbon->SetTypeOfRlmRib(4);
    driver.Append(ribbon);
    KROVertex* mid = macro->GetCreationBody()->CreateVertex();
    mid->SetPoint(f->CreateMacroPoint(f->CreateCartesianPoint(place.At(10 - half, 20 - half, end ? 30 : 0))));
    const int kinds[2] = {2, 2}, solTypes[2] = {1, 1}, types[2] = {0, 0};
    int orientations[2] = {1, 1};
    orientations[skin - 1] = -1;
    KROCell* faces[2] = {nullptr, nullptr};
    faces[skin - 1] = sc.faces[0];
    faces[other - 1] = bc.faces[end ? 5 : 0];
    KROVertex* vertices[2] = {mid, mid};
    KROCell* links[2] = {nullptr, nullptr};
    int seeded = 0;
    for (int d : {1, -1})
      if (!seeded &&
          ribbon->MakeAndAddNupletWithInits(d, kinds, solTypes, orientations, faces, types, vertices, links, nullptr))
        seeded = d;
    if (!seeded) return -1;
    ribbon->SetDirection(-seeded);
  }
  return driver.Run(nullptr, true, false);
}

}  // namespace ribbon_test

#endif
