#include "KROSolidCuboid.h"

#include <cmath>
#include <vector>

#include "KROBody.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROLoop.h"
#include "KROMacroPoint.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPrimitivesInternal.h"
#include "KROShell.h"
#include "KROSurParam.h"
#include "KROVertex.h"
#include "KROVolume.h"

namespace {

// Vertices N1..N8 (indices 0..7): O, O+u, O+v, O+w, O+u+v, O+u+w, O+v+w, C.
// Faces F1..F6: the three corners of their plane.
const int kFaceCorners[6][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {7, 5, 4}, {7, 4, 6}, {7, 6, 5}};
// Edges E1..E12: start and end vertex; first and second face with the
// edge's orientation in each loop.
const int kEdgeEnds[12][2] = {{1, 0}, {4, 1}, {2, 4}, {0, 2}, {5, 3}, {7, 5},
                              {7, 6}, {3, 6}, {0, 3}, {1, 5}, {6, 2}, {4, 7}};
const int kEdgeFaces[12][2] = {{0, 1}, {0, 3}, {0, 4}, {0, 2}, {1, 5}, {3, 5},
                               {5, 4}, {2, 5}, {2, 1}, {1, 3}, {2, 4}, {3, 4}};
const int16_t kEdgeSides[2] = {1, -1};
// Loops: edges in order.
const int kLoops[6][4] = {{3, 2, 1, 0}, {0, 9, 4, 8}, {8, 7, 10, 3}, {5, 9, 1, 11}, {11, 2, 10, 6}, {6, 7, 4, 5}};

}  // namespace

KROSolidCuboid::KROSolidCuboid(KROGeoFactory* factory, const KROMathPoint& origin, const KROMathPoint& p1,
                               const KROMathPoint& p2, const KROMathPoint& p3, KROPLXJournalList* journal)
    : KROSolidPrimitive(factory, journal) {
  if (!factory) KRO_PRIMS_RAISE_NULL();
  for (const KROMathPoint* p : {&origin, &p1, &p2, &p3})
    if (!kro_prims::IsFinite(*p)) KRO_PRIMS_RAISE_INVALID("a point of the primitive is not finite");
  KROMathVector u = p1 - origin, v = p2 - origin, w = p3 - origin;
  double triple = (u ^ v) * w;
  // A left-handed frame: P1 and P2 exchanged.
  if (triple < 0.0) {
    KROMathVector x = u;
    u = v;
    v = x;
    triple = -triple;
  }
  // Each height of the parallelepiped over a face must exceed the resolution.
  const double res = kro_prims::Resolution(factory);
  const double areas[3] = {(u ^ v).Norm(), (v ^ w).Norm(), (w ^ u).Norm()};
  for (double a : areas)
    if (!(a > 0.0) || triple / a <= res) KRO_PRIMS_RAISE_INVALID("a flat or empty parallelepiped");

  kro_prims::GuardedBuild(
      factory,
      [&]() {
        const KROMathPoint corners[8] = {origin,         origin + u,     origin + v,     origin + w,
                                         origin + u + v, origin + u + w, origin + v + w, origin + u + v + w};
        const kro_prims::SolidCells cells = kro_prims::MakeSolidCells(factory, 6, 12, 8);
        _result = cells.body;
        const auto& [body, lump, volume, shell, faces, loops, edges, vertices, points] = cells;

        KROPlane* planes[6];
        for (int f = 0; f < 6; ++f) {
          planes[f] = factory->CreatePlane(corners[kFaceCorners[f][0]], corners[kFaceCorners[f][1]],
                                           corners[kFaceCorners[f][2]]);
          faces[f]->SetSurface(planes[f], 1);
        }
        // Each edge side is a line between the plane parameters of its end
        // corners, from the edge's start to its end; the edge curve merges
        // the two lines.
        KROPCurve* pcurves[12][2];
        for (int e = 0; e < 12; ++e) {
          for (int k = 0; k < 2; ++k) {
            KROPlane* plane = planes[kEdgeFaces[e][k]];
            KROSurParam a, b;
            plane->GetParamOfPoint(corners[kEdgeEnds[e][0]], a);
            plane->GetParamOfPoint(corners[kEdgeEnds[e][1]], b);
            pcurves[e][k] = factory->CreatePLine(a, b, plane);
          }
          KROCurve* members[2] = {pcurves[e][0], pcurves[e][1]};
          KROEdgeCurve* curve = factory->CreateMergedCurve(2, members, nullptr, 0.0);
          edges[e]->SetCurve(curve, 1);
        }
        for (int e = 0; e < 12; ++e) {
          KROEdgeCurve* curve = edges[e]->GetCurve();
          const int v0 = kEdgeEnds[e][0], v1 = kEdgeEnds[e][1];
          kro_prims::BoundEdge(factory, edges[e], curve, curve, vertices[v0], points[v0], vertices[v1], points[v1]);
        }
        for (int f = 0; f < 6; ++f)
          for (int i = 0; i < 4; ++i) {
            const int e = kLoops[f][i];
            const int k = kEdgeFaces[e][0] == f ? 0 : 1;
            faces[f]->AddBoundingCell(edges[e], kEdgeSides[k], loops[f], pcurves[e][k]);
          }
        for (int f = 0; f < 6; ++f) volume->AddBoundingCell(faces[f], -1, shell);
        for (int f = 0; f < 6; ++f) loops[f]->Done();
        for (int f = 0; f < 6; ++f) kro_prims::Report(_report, 21, nullptr, faces[f], f + 1);
        body->Completed(1, "KROSolidCuboid");
      },
      [&]() { _result = nullptr; });
}

KROSolidCuboid::~KROSolidCuboid() = default;
