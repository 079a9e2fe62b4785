// Boxes of sphere patches and of their offsets, read in closed form: each
// must hold every point of its patch and agree with the toolkit's general
// patch box (the extreme points and the four border arcs, the offset's the
// basis's widened by the offset's size).
#include <BndLib_AddSurface.hxx>
#include <Bnd_Box.hxx>
#include <GeomAdaptor_Surface.hxx>

#include <string>
#include <vector>

#include "GeomTestUtil.h"
#include "KROGeomOCCT.h"
#include "KROMathBox.h"
#include "KROOffsetSurface.h"
#include "KROSphere.h"
#include "KROSurLimits.h"

namespace {

using SphereBoxTest = GeomTest;

// A patch as shares of the surface's whole range in u and in v.
struct Patch {
  std::string name;
  double u0, u1, v0, v1;
};

TEST_F(SphereBoxTest, PatchBoxesHoldThePatchAndMatchTheGeneralBox) {
  const std::vector<Patch> patches = {
      {"whole", 0.0, 1.0, 0.0, 1.0},
      {"corner patch", 0.1, 0.35, 0.2, 0.6},
      {"lune pole to pole", 0.6, 0.95, 0.0, 1.0},
      {"cap round the upper pole", 0.0, 1.0, 0.85, 1.0},
      {"half cap at the lower pole", 0.2, 0.7, 0.0, 0.3},
      {"thin band across the equator", 0.3, 0.9, 0.48, 0.52},
      {"all but a sliver of the turn", 0.01, 0.99, 0.1, 0.9},
  };
  KROSurface* turned = f->CreateSphere(TiltedAxis(KROMathPoint(1.0, -2.0, 3.0)), 2.5);
  KROSurface* level = f->CreateSphere(KROMathPoint(-4.0, 0.5, 2.0), 7.0);
  struct Surface {
    std::string name;
    KROSurface* surface;
  };
  const std::vector<Surface> surfaces = {
      {"turned sphere", turned},
      {"level sphere", level},
      {"turned sphere offset outwards", f->CreateOffsetSurface(turned, 0.7)},
      {"level sphere offset inwards", f->CreateOffsetSurface(level, -1.5)},
  };
  for (const Surface& s : surfaces) {
    KROSurLimits whole;
    s.surface->GetLimits(whole);
    for (const Patch& p : patches) {
      SCOPED_TRACE(s.name + ", " + p.name);
      const KROSurParam a = whole.GetParamAtRatio(p.u0, p.v0), b = whole.GetParamAtRatio(p.u1, p.v1);
      const KROSurLimits patch(a.GetU(), b.GetU(), a.GetV(), b.GetV(), s.surface);
      KROMathBox box;
      s.surface->GetBoundingBox(box, &patch);

      Bnd_Box general;
      Handle(GeomAdaptor_Surface) adaptor = kro_platform::KROMakeSurfaceAdaptor(s.surface, &patch);
      BndLib_AddSurface::Add(*adaptor, adaptor->FirstUParameter(), adaptor->LastUParameter(),
                             adaptor->FirstVParameter(), adaptor->LastVParameter(), 0.0, general);
      double g[6];
      general.Get(g[0], g[1], g[2], g[3], g[4], g[5]);
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(box.GetMin(i), g[i], 1e-12 * std::max(1.0, std::fabs(g[i]))) << i;
        EXPECT_NEAR(box.GetMax(i), g[i + 3], 1e-12 * std::max(1.0, std::fabs(g[i + 3]))) << i;
      }
      const int n = 60;
      for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
          const KROSurParam q = patch.GetParamAtRatio(static_cast<double>(i) / n, static_cast<double>(j) / n);
          EXPECT_TRUE(box.IsContaining(s.surface->EvalPoint(q.GetU(), q.GetV()), 1e-12)) << i << " " << j;
        }
    }
  }
}

}  // namespace
