#ifndef RibbonStripSewing_h
#define RibbonStripSewing_h
// A strip on B's edge E relimited by the driver and sewn into B in one
// run: the skin is a shell of B's body (as the rolling leaves it, with the
// marks of its tracks on B's faces x = 10 and y = 20), the driver relimits
// it by z = 0 and z = 30 in that body and marks B's end faces, and the
// sewing puts it into B's shell. Shared by the tests and the invariant
// harness.
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "KROBlendRlm.h"
#include "KROCartesianPoint.h"
#include "KROPoint.h"
#include "KRORlmMacroTool.h"
#include "KRORlmRib.h"
#include "KROSewing.h"
#include "KROShell.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"
#include "RibbonSewingSkins.h"
#include "RibbonStrips.h"

namespace ribbon_test {

// B and its strip once sewn.
struct SewnStrip {
  kro_test::Solid b, strip;
  KROFace* face = nullptr;  // the strip's face left by the relimitation
  // The surfaces of B's faces (which the sewing cuts and replaces).
  std::vector<KROSurface*> surfaces;
};

// B placed (its body open to change) with the flat strip at distance
// `size` or the blend strip of that radius on E, the skin as support
// `skin` of the relimitation (its ribbons seeded half way along their
// tracks), relimited and sewn (side 1, into `journal` when given; the
// emptied skin shell removed). Answers 0 when done, else the step that
// failed: 1 a mark of the strip's tracks, 2 a seed, 3 the driver's Run,
// 4 the strip not left as one face.
inline int RelimitAndSewStrip(KROGeoFactory* f, bool blend, double size, int skin, const Placement& place,
                              KROPLXJournalList* journal, SewnStrip& out) {
  const double r = f->GetResolution();
  out.b = kro_test::BuildCuboid(f, place.At(0, 0, 0), place.At(10, 0, 0), place.At(0, 20, 0), place.At(0, 0, 30), 0);
  const kro_test::Solid& b = out.b;
  out.strip = blend ? BlendStrip(f, size, place, b.body) : FlatStrip(f, size, place, b.body);
  const kro_test::Solid& strip = out.strip;
  // The middle edges of the tracks cut B's faces x = 10 and y = 20 inside
  // and their boundaries at both ends.
  {
    KROTopologicalOperator op(f, nullptr, b.body);
    const std::pair<KROEdge*, KROFace*> marks[2] = {{strip.edges[6], b.faces[X10]}, {strip.edges[2], b.faces[Y20]}};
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
  const int other = 3 - skin;
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  for (int k = 1; k <= 2; ++k) {
    bodies.Append(b.body);
    domains.Append(k == skin ? strip.shell : b.shell);
  }
  // The creation body is B's: nothing is copied.
  std::unique_ptr<KRORlmMacroTool> macro(new KRORlmMacroTool(b.body, skin, 1, bodies, &domains, nullptr));
  {
    KROBlendRlm driver(true);
    driver.SetSplitSkinToRlm();
    // The driver's own self-intersection analysis runs first.
    for (KROEdge* e : StripTracks(strip)) driver.SetStoppingEdge(strip.faces[0], e, 1, macro.get());
    const double half = blend ? size * (1 - std::sqrt(0.5)) : size / 2;
    for (int end : {0, 1}) {
      auto* ribbon = new KRORlmRib(nullptr, 1);
      ribbon->SetMacroTool(macro.get());
      ribbon->SetTypeOfRlmRib(4);
      // The skin's side beyond the relimiting face is the one cut away.
      ribbon->SetOrientation(-1);
      driver.Append(ribbon);
      KROVertex* mid = b.body->CreateVertex();
      mid->SetPoint(f->CreateMacroPoint(f->CreateCartesianPoint(place.At(10 - half, 20 - half, end ? 30 : 0))));
      const int kinds[2] = {2, 2}, solTypes[2] = {1, 1}, types[2] = {0, 0};
      int orientations[2] = {1, 1};
      orientations[skin - 1] = -1;
      KROCell* faces[2] = {nullptr, nullptr};
      faces[skin - 1] = strip.faces[0];
      faces[other - 1] = b.faces[end ? Z30 : Z0];
      KROVertex* vertices[2] = {mid, mid};
      KROCell* links[2] = {nullptr, nullptr};
      int seeded = 0;
      for (int d : {1, -1})
        if (!seeded &&
            ribbon->MakeAndAddNupletWithInits(d, kinds, solTypes, orientations, faces, types, vertices, links, nullptr))
          seeded = d;
      if (!seeded) return 2;
      ribbon->SetDirection(-seeded);
    }
    if (driver.Run(nullptr, true, false) != 1) return 3;
  }
  macro.reset();
  KROListPtrKROCell left;
  strip.shell->GetAllCells(left, 2);
  if (left.Size() != 1) return 4;
  out.face = static_cast<KROFace*>(left[1]);
  out.surfaces.clear();
  for (KROFace* x : b.faces) out.surfaces.push_back(x->GetSurface());
  {
    KROSewing sewing(strip.shell, b.shell, b.body, b.body, journal);
    sewing.Run(1);
  }
  b.body->RemoveDomain(strip.shell);
  f->Remove(strip.shell);
  return 0;
}

}  // namespace ribbon_test

#endif
