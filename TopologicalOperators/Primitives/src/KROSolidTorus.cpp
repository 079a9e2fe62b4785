/*
 * Builds a solid torus body from an axis, a point on the centre circle and a point on the tube.
 * The boundary has a fixed layout of four faces, eight edges and four vertices, cut at angles 0
 * and pi in both directions; constant tables hold that layout and the constructor scales it by the
 * two radii. The constructor does all the work in order: it checks the radii, creates the cells,
 * gives them geometry, then links them up to the body.
 */
#include "KROSolidTorus.h"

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
#include "KROSurParam.h"
#include "KROTorus.h"
#include "KROVertex.h"
#include "KROVolume.h"

namespace {

// Vertices: N1 (theta 0, phi 0), N2 (pi, 0), N3 (0, pi), N4 (pi, pi).
// Edges E1..E8: from, to; then their two lines, first of the merge list
// first: face, orientation in its loop, start and end parameters in units
// of (pi R, pi m).
const int kEnds[8][2] = {{0, 1}, {0, 1}, {2, 3}, {2, 3}, {0, 2}, {0, 2}, {1, 3}, {1, 3}};
// One edge as seen from one face. The line from (u0, v0) to (u1, v1) runs in the edge's own
// direction, and orient tells whether the face's loop follows it or runs against it.
struct Side {
  int face;
  int16_t orient;
  double u0, v0, u1, v1;
};
// The two sides of an edge have opposite orientations. An edge on the seam sits at 0 in one face
// and at 2 in the other: E1 is at v = 0 on face 0 and at v = 2 on face 2.
const Side kLines[8][2] = {
    {{0, 1, 0, 0, 1, 0}, {2, -1, 0, 2, 1, 2}},   // E1
    {{1, -1, 2, 0, 1, 0}, {3, 1, 2, 2, 1, 2}},   // E2
    {{0, -1, 0, 1, 1, 1}, {2, 1, 0, 1, 1, 1}},   // E3
    {{1, 1, 2, 1, 1, 1}, {3, -1, 2, 1, 1, 1}},   // E4 (F2 line first)
    {{0, -1, 0, 0, 0, 1}, {1, 1, 2, 0, 2, 1}},   // E5
    {{2, 1, 0, 2, 0, 1}, {3, -1, 2, 2, 2, 1}},   // E6 (F3 line first)
    {{0, 1, 1, 0, 1, 1}, {1, -1, 1, 0, 1, 1}},   // E7
    {{2, -1, 1, 2, 1, 1}, {3, 1, 1, 2, 1, 1}}};  // E8
// Edges of each face in loop order. Face 0 takes E1, E7, E3, E5 with orientations 1, 1, -1, -1 and
// so walks (0,0), (1,0), (1,1), (0,1) and back.
const int kLoopEdges[4][4] = {{0, 6, 2, 4}, {1, 4, 3, 6}, {0, 5, 2, 7}, {1, 7, 3, 5}};

}  // namespace

KROSolidTorus::KROSolidTorus(KROGeoFactory* factory, const KROMathAxis& axis, const KROMathPoint& pointOnCenterCircle,
                             const KROMathPoint& pointOnTube, KROPLXJournalList* journal)
    : KROSolidPrimitive(factory, journal) {
  if (!factory) KRO_PRIMS_RAISE_NULL();
  const KROMathPoint origin = axis.GetOrigin();
  for (const KROMathPoint* p : {&origin, &pointOnCenterCircle, &pointOnTube})
    if (!kro_prims::IsFinite(*p)) KRO_PRIMS_RAISE_INVALID("a point of the primitive is not finite");
  const KROMathVector z = axis.GetThirdDirection();
  // The cross product gives the distance to the axis: for z = (0,0,1) and an offset of (3,4,7), R
  // is 5 and the height 7 drops out.
  const double R = (z ^ (pointOnCenterCircle - axis.GetOrigin())).Norm();
  const double m = (pointOnTube - pointOnCenterCircle).Norm();
  const double res = kro_prims::Resolution(factory);
  // Testing !(x > res) instead of x <= res also refuses a NaN radius.
  if (!(R > res)) KRO_PRIMS_RAISE_INVALID("the centre circle of the tube has no radius");
  if (!(m > res)) KRO_PRIMS_RAISE_INVALID("the tube has no radius");
  if (!(R - m > res)) KRO_PRIMS_RAISE_INVALID("the tube reaches the axis");

  kro_prims::GuardedBuild(
      factory,
      [&]() {
        const kro_prims::SolidCells cells = kro_prims::MakeSolidCells(factory, 4, 8, 4, false);
        _result = cells.body;
        const auto& [body, lump, volume, shell, faces, loops, edges, vertices, points] = cells;

        KROTorus* tori[4];
        for (int f = 0; f < 4; ++f) {
          tori[f] = factory->CreateTorus(axis, R, 0.0, KRO2PI, m, 0.0, KRO2PI);
          faces[f]->SetSurface(tori[f], 1);
        }
        // Surface parameters are lengths, not angles: with R = 10, du is about 31.42, so E2 on
        // face 1 starts at u = 62.83 and ends at 31.42.
        const double du = KROPI * R, dv = KROPI * m;
        KROPCurve* lines[8][2];
        KROPointOnEdgeCurve* starts[8];
        KROPointOnEdgeCurve* ends[8];
        for (int e = 0; e < 8; ++e) {
          for (int k = 0; k < 2; ++k) {
            const Side& s = kLines[e][k];
            lines[e][k] = factory->CreatePLine(KROSurParam(s.u0 * du, s.v0 * dv), KROSurParam(s.u1 * du, s.v1 * dv),
                                               tori[s.face]);
          }
          KROCurve* members[2] = {lines[e][0], lines[e][1]};
          KROEdgeCurve* curve = factory->CreateMergedCurve(2, members, nullptr, 0.0);
          edges[e]->SetCurve(curve, 1);
          const int v0 = kEnds[e][0], v1 = kEnds[e][1];
          kro_prims::BoundEdge(factory, edges[e], curve, lines[e][0], vertices[v0], points[v0], vertices[v1], points[v1],
                               &starts[e], &ends[e]);
        }

        // Loops bounded without geometry, then each edge's two lines.
        for (int f = 0; f < 4; ++f)
          for (int i = 0; i < 4; ++i) {
            const int e = kLoopEdges[f][i];
            const int k = kLines[e][0].face == f ? 0 : 1;
            faces[f]->AddBoundingCell(edges[e], kLines[e][k].orient, loops[f], nullptr);
          }
        for (int e = 0; e < 8; ++e)
          for (int k = 0; k < 2; ++k)
            edges[e]->SetGeometryOnFace(faces[kLines[e][k].face], kLines[e][k].orient, lines[e][k], starts[e], ends[e]);
        for (int f = 0; f < 4; ++f) volume->AddBoundingCell(faces[f], -1, shell);
        for (int f = 0; f < 4; ++f) loops[f]->Done();
        for (int f = 0; f < 4; ++f) kro_prims::Report(_report, 21, nullptr, faces[f], f);

        // The volume joins the lump, and the lump the body, once the faces are built.
        lump->AddCell(volume, 1);
        body->AddDomain(lump);
        body->Completed(1, "KROSolidTorus");
      },
      [&]() { _result = nullptr; });
}

KROSolidTorus::~KROSolidTorus() = default;
