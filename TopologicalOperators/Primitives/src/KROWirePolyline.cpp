/*
 * Builds a body with one wire of straight edges through a row of points, all within the
 * constructor. Each pass of the loop makes a line, its edge curve and an edge, and hands its end
 * vertex and macro point to the next pass, so neighbouring edges share a vertex. When the last
 * point falls on the first, the last edge ends on the first vertex and the wire closes. The input
 * checks come before the build, which runs in GuardedBuild so that a failure leaves no objects
 * behind.
 */
#include "KROWirePolyline.h"

#include "KROBody.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROLine.h"
#include "KROMacroPoint.h"
#include "KROMathPoint.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPrimitivesInternal.h"
#include "KROVertex.h"
#include "KROWire.h"

KROWirePolyline::KROWirePolyline(KROGeoFactory* factory, int count, KROMathPoint* const* points,
                                 KROPLXJournalList* journal)
    : KROSolidPrimitive(factory, journal) {
  // Fewer than two points build nothing and raise nothing, even with a null factory, since this
  // test comes first.
  if (count <= 1) return;
  if (!factory || !points) KRO_PRIMS_RAISE_NULL();
  const double res = kro_prims::Resolution(factory);
  for (int i = 0; i < count; ++i)
    if (!points[i]) KRO_PRIMS_RAISE_NULL();
  for (int i = 0; i + 1 < count; ++i)
    if (points[i]->DistanceTo(*points[i + 1]) <= res) KRO_PRIMS_RAISE_INVALID("two consecutive points coincide");
  // Two points cannot get here as closed, because the check above has already raised. Five points
  // with the last on the first give 4 edges and 4 vertices; left open they give 4 edges and 5
  // vertices.
  const bool closed = points[0]->DistanceTo(*points[count - 1]) < res;

  kro_prims::GuardedBuild(
      factory,
      [&]() {
        _result = factory->CreateBody();
        KROBody* body = _result;
        KROWire* wire = body->CreateWire();
        body->AddDomain(wire);
        KROVertex* firstVertex = nullptr;
        KROMacroPoint* firstMacro = nullptr;
        KROVertex* previousVertex = nullptr;
        KROMacroPoint* previousMacro = nullptr;
        for (int i = 0; i + 1 < count; ++i) {
          KROLine* line = factory->CreateLine(*points[i], *points[i + 1]);
          KROEdgeCurve* curve = factory->CreateEdgeCurve(line, 1);
          KROPointOnEdgeCurve* start = factory->CreatePointOnEdgeCurve(line, line->GetStartParam(), curve);
          KROPointOnEdgeCurve* end = factory->CreatePointOnEdgeCurve(line, line->GetEndParam(), curve);
          KROVertex* startVertex = previousVertex;
          KROMacroPoint* startMacro = previousMacro;
          if (i == 0) {
            startMacro = firstMacro = factory->CreateMacroPoint();
            startVertex = firstVertex = body->CreateVertex();
            startVertex->SetPoint(startMacro);
          }
          // An inner macro point gathers two points: the end on the edge before and the start on
          // this one.
          startMacro->AddPoint(start);
          KROVertex* endVertex = nullptr;
          KROMacroPoint* endMacro = nullptr;
          // i stops at count - 2, so i + 2 == count picks out the last edge.
          if (closed && i + 2 == count) {
            endVertex = firstVertex;
            endMacro = firstMacro;
          } else {
            endMacro = factory->CreateMacroPoint();
            endVertex = body->CreateVertex();
            endVertex->SetPoint(endMacro);
          }
          endMacro->AddPoint(end);
          KROEdge* edge = body->CreateEdge();
          edge->SetCurve(curve, 1);
          edge->AddBoundingCell(startVertex, 1);
          edge->AddBoundingCell(endVertex, -1);
          wire->AddCell(edge, 1);
          startVertex->SetGeometryOnEdge(edge, 1, start);
          endVertex->SetGeometryOnEdge(edge, -1, end);
          previousVertex = endVertex;
          previousMacro = endMacro;
        }
        body->Completed(1, "KROWirePolyline");
      },
      [&]() { _result = nullptr; });
}

KROWirePolyline::~KROWirePolyline() = default;
