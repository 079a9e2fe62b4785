#include "KROSolidSphere.h"

#include <cmath>

#include <vector>

#include "KROBody.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROLoop.h"
#include "KROMacroPoint.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathPoint.h"
#include "KROPLine.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPrimitivesInternal.h"
#include "KROShell.h"
#include "KROSphere.h"
#include "KROSurParam.h"
#include "KROVertex.h"
#include "KROVolume.h"

namespace {

// Vertices: N1 equator at longitude 0, N2 equator at pi, N3 north pole,
// N4 south pole. Edges E1..E6: from, to.
const int kEnds[6][2] = {{0, 2}, {1, 2}, {0, 3}, {1, 3}, {0, 1}, {1, 0}};
// Faces F1..F4: corners (in units of pi r: u, and v in units of pi r / 2)
// c0..c3, and the edges (with their orientation) on the sides c0-c1,
// c1-c2 and c3-c0; the side c2-c3 lies on a pole.
const double kCorners[4][4][2] = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}},
                                  {{1, 0}, {2, 0}, {2, 1}, {1, 1}},
                                  {{1, 0}, {0, 0}, {0, -1}, {1, -1}},
                                  {{2, 0}, {1, 0}, {1, -1}, {2, -1}}};
const int kSideEdges[4][3] = {{4, 1, 0}, {5, 0, 1}, {4, 2, 3}, {5, 3, 2}};
const int16_t kSideOrients[4][3] = {{1, 1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, 1, -1}};
// Corners of each side: c0-c1, c1-c2, c3-c0.
const int kSideCorners[3][2] = {{0, 1}, {1, 2}, {3, 0}};

}  // namespace

KROSolidSphere::KROSolidSphere(KROGeoFactory* factory, const KROMathPoint& center, double r,
                               KROPLXJournalList* journal)
    : KROSolidPrimitive(factory, journal) {
  if (!factory) KRO_PRIMS_RAISE_NULL();
  for (const KROMathPoint* p : {&center})
    if (!kro_prims::IsFinite(*p)) KRO_PRIMS_RAISE_INVALID("a point of the primitive is not finite");
  if (!std::isfinite(r)) KRO_PRIMS_RAISE_INVALID("the radius is not finite");
  if (!(r > kro_prims::Resolution(factory))) KRO_PRIMS_RAISE_INVALID("the radius is not positive");

  kro_prims::GuardedBuild(
      factory,
      [&]() {
        const kro_prims::SolidCells cells = kro_prims::MakeSolidCells(factory, 4, 6, 4);
        _result = cells.body;
        const auto& [body, lump, volume, shell, faces, loops, edges, vertices, points] = cells;

        // Two spheres on the world frame moved to the centre: F1 and F2 on
        // the first, F3 and F4 on the second.
        const KROMathAxis axis(center);
        KROSphere* s1 = factory->CreateSphere(axis, r);
        KROSphere* s2 = factory->CreateSphere(axis, r);
        KROSphere* surfaces[4] = {s1, s1, s2, s2};
        const double du = KROPI * r, dv = KROPI * r / 2.0;

        // The first line made for an edge becomes its edge curve, the second
        // is added to it. Each line runs from the edge's start to its end.
        for (int f = 0; f < 4; ++f) {
          faces[f]->SetSurface(surfaces[f], 1);
          for (int s = 0; s < 3; ++s) {
            const int e = kSideEdges[f][s];
            const int16_t o = kSideOrients[f][s];
            int c1 = kSideCorners[s][0], c2 = kSideCorners[s][1];
            if (o < 0) {
              const int t = c1;
              c1 = c2;
              c2 = t;
            }
            const KROSurParam a(kCorners[f][c1][0] * du, kCorners[f][c1][1] * dv);
            const KROSurParam b(kCorners[f][c2][0] * du, kCorners[f][c2][1] * dv);
            KROPLine* line = factory->CreatePLine(a, b, surfaces[f]);
            if (KROEdgeCurve* curve = edges[e]->GetCurve())
              curve->AddCurve(line, 0.0, 1);
            else
              edges[e]->SetGeometry(factory->CreateEdgeCurve(line, 1), 1);
            faces[f]->AddBoundingCell(edges[e], o, loops[f], line);
          }
          loops[f]->Done();
        }

        for (int e = 0; e < 6; ++e) {
          KROEdgeCurve* curve = edges[e]->GetCurve();
          KROPointOnEdgeCurve* start = factory->CreatePointOnEdgeCurve(curve, curve->GetStartParam(), curve);
          KROPointOnEdgeCurve* end = factory->CreatePointOnEdgeCurve(curve, curve->GetEndParam(), curve);
          edges[e]->AddBoundingCell(vertices[kEnds[e][0]], 1, nullptr, start);
          edges[e]->AddBoundingCell(vertices[kEnds[e][1]], -1, nullptr, end);
          points[kEnds[e][0]]->AddPoint(start);
          points[kEnds[e][1]]->AddPoint(end);
        }

        for (int f = 0; f < 4; ++f) {
          kro_prims::Report(_report, 21, nullptr, faces[f], f + 1);
          volume->AddBoundingCell(faces[f], -1, shell);
        }
        body->Completed(1, "KROSolidSphere");
      },
      [&]() { _result = nullptr; });
}

KROSolidSphere::~KROSolidSphere() = default;
