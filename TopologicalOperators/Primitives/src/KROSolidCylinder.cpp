#include "KROSolidCylinder.h"

#include <cmath>

#include <vector>

#include "KROBody.h"
#include "KROCylinder.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROLoop.h"
#include "KROMacroPoint.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROMathPlane.h"
#include "KROMathPoint.h"
#include "KROPCircle.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPrimitivesInternal.h"
#include "KROShell.h"
#include "KROSurParam.h"
#include "KROVertex.h"
#include "KROVolume.h"

namespace {

// Faces: F1 top disc, F2 bottom disc, F3 lateral half 0..pi, F4 pi..2pi.
// Vertices: N1 bottom at 0, N2 bottom at pi, N3 top at 0, N4 top at pi.
// Edges E1..E6: from, to; first face and second face with the edge's
// orientation in each loop.
const int kEnds[6][2] = {{0, 1}, {1, 0}, {2, 3}, {3, 2}, {0, 2}, {1, 3}};
const int kFaces[6][2] = {{1, 2}, {1, 3}, {0, 2}, {0, 3}, {2, 3}, {2, 3}};
const int16_t kSides[6][2] = {{1, 1}, {1, 1}, {1, -1}, {1, -1}, {-1, 1}, {1, -1}};
const int kLoopEdges[4][4] = {{2, 3, -1, -1}, {0, 1, -1, -1}, {0, 5, 2, 4}, {1, 4, 3, 5}};
const int16_t kFaceSides[4] = {-1, 1, -1, -1};

}  // namespace

KROSolidCylinder::KROSolidCylinder(KROGeoFactory* factory, const KROMathPoint& base, const KROMathPoint& top,
                                   const KROMathPoint& pointOnSide, KROPLXJournalList* journal)
    : KROSolidPrimitive(factory, journal) {
  if (!factory) KRO_PRIMS_RAISE_NULL();
  for (const KROMathPoint* p : {&base, &top, &pointOnSide})
    if (!kro_prims::IsFinite(*p)) KRO_PRIMS_RAISE_INVALID("a point of the primitive is not finite");
  const KROMathVector axis = top - base;
  const double h = axis.Norm();
  if (h <= kro_prims::Resolution(factory)) KRO_PRIMS_RAISE_INVALID("the base and top centres coincide");
  const KROMathVector d = axis / h;
  SetUp(base, top, (d ^ (pointOnSide - base)).Norm());
}

KROSolidCylinder::KROSolidCylinder(KROGeoFactory* factory, const KROMathPoint& base, const KROMathPoint& top,
                                   double radius, KROPLXJournalList* journal)
    : KROSolidPrimitive(factory, journal) {
  if (!factory) KRO_PRIMS_RAISE_NULL();
  for (const KROMathPoint* p : {&base, &top})
    if (!kro_prims::IsFinite(*p)) KRO_PRIMS_RAISE_INVALID("a point of the primitive is not finite");
  if (!std::isfinite(radius)) KRO_PRIMS_RAISE_INVALID("the radius is not finite");
  SetUp(base, top, radius);
}

KROSolidCylinder::~KROSolidCylinder() = default;

void KROSolidCylinder::SetUp(const KROMathPoint& base, const KROMathPoint& top, double r) {
  KROGeoFactory* factory = _factory;
  const double res = kro_prims::Resolution(factory);
  const double h = (top - base).Norm();
  if (h <= res) KRO_PRIMS_RAISE_INVALID("the base and top centres coincide");
  if (!(r > res)) KRO_PRIMS_RAISE_INVALID("the radius is not positive");
  const KROMathDirection d = (top - base) / h;

  kro_prims::GuardedBuild(
      factory,
      [&]() {
        const kro_prims::SolidCells cells = kro_prims::MakeSolidCells(factory, 4, 6, 4);
        _result = cells.body;
        const auto& [body, lump, volume, shell, faces, loops, edges, vertices, points] = cells;

        // Surfaces: the two planes normal to the axis, and the lateral
        // cylinder in the bottom plane's frame (angle 0 along its first
        // direction, measured about the axis).
        const KROMathPlane bottomPlane(base, d);
        const KROMathPlane topPlane(top, d);
        KROPlane* pb = factory->CreatePlane(bottomPlane);
        KROPlane* pt = factory->CreatePlane(topPlane);
        const KROMathAxis axes(base, bottomPlane.GetFirstDirection(), bottomPlane.GetSecondDirection(), d);
        KROCylinder* side = factory->CreateCylinder(axes, r, 0.0, h, 0.0, KRO2PI);
        faces[0]->SetSurface(pt, 1);
        faces[1]->SetSurface(pb, 1);
        faces[2]->SetSurface(side, 1);
        faces[3]->SetSurface(side, 1);

        // Pcurves of each edge on its two faces (parameters on the lateral
        // surface: r times the angle, height).
        const double a = KROPI * r, c = KRO2PI * r;
        const KROSurParam centre(0.0, 0.0);
        KROPCurve* pc[6][2];
        pc[0][0] = factory->CreatePCircle(r, centre, 0.0, KROPI, pb);
        pc[0][1] = factory->CreatePLine(KROSurParam(0.0, 0.0), KROSurParam(a, 0.0), side);
        pc[1][0] = factory->CreatePCircle(r, centre, KROPI, KRO2PI, pb);
        pc[1][1] = factory->CreatePLine(KROSurParam(a, 0.0), KROSurParam(c, 0.0), side);
        pc[2][0] = factory->CreatePCircle(r, centre, 0.0, KROPI, pt);
        pc[2][1] = factory->CreatePLine(KROSurParam(0.0, h), KROSurParam(a, h), side);
        pc[3][0] = factory->CreatePCircle(r, centre, KROPI, KRO2PI, pt);
        pc[3][1] = factory->CreatePLine(KROSurParam(a, h), KROSurParam(c, h), side);
        pc[4][0] = factory->CreatePLine(KROSurParam(0.0, 0.0), KROSurParam(0.0, h), side);
        pc[4][1] = factory->CreatePLine(KROSurParam(c, 0.0), KROSurParam(c, h), side);
        pc[5][0] = factory->CreatePLine(KROSurParam(a, 0.0), KROSurParam(a, h), side);
        pc[5][1] = factory->CreatePLine(KROSurParam(a, 0.0), KROSurParam(a, h), side);
        for (int e = 0; e < 6; ++e) {
          KROCurve* members[2] = {pc[e][0], pc[e][1]};
          edges[e]->SetCurve(factory->CreateMergedCurve(2, members, nullptr, 0.0), 1);
        }

        // Points on the edge curves at the edges' ends: the arcs at their
        // circle parameters, the two lines at the ends of their first line.
        KROPointOnEdgeCurve* starts[6];
        KROPointOnEdgeCurve* ends[6];
        for (int e = 0; e < 6; ++e) {
          const int v0 = kEnds[e][0], v1 = kEnds[e][1];
          kro_prims::BoundEdge(factory, edges[e], edges[e]->GetCurve(), pc[e][0], vertices[v0], points[v0], vertices[v1],
                               points[v1], &starts[e], &ends[e]);
        }

        // Loops (bounded without geometry), then each edge's pcurves with
        // their end points.
        for (int f = 0; f < 4; ++f)
          for (int i = 0; i < 4 && kLoopEdges[f][i] >= 0; ++i) {
            const int e = kLoopEdges[f][i];
            const int k = kFaces[e][0] == f ? 0 : 1;
            faces[f]->AddBoundingCell(edges[e], kSides[e][k], loops[f], nullptr);
          }
        for (int e = 0; e < 6; ++e)
          for (int k = 0; k < 2; ++k)
            edges[e]->SetGeometryOnFace(faces[kFaces[e][k]], kSides[e][k], pc[e][k], starts[e], ends[e]);
        for (int f = 0; f < 4; ++f) volume->AddBoundingCell(faces[f], kFaceSides[f], shell);
        for (int f = 0; f < 4; ++f) loops[f]->Done();

        // Reports: the lateral halves first.
        const int order[4] = {2, 3, 0, 1};
        for (int i = 0; i < 4; ++i) kro_prims::Report(_report, 21, nullptr, faces[order[i]], i);
        body->Completed(1, "KROSolidCylinder");
      },
      [&]() { _result = nullptr; });
}
