// Helpers shared by the sweep tests: the body checker's verdict, cell
// counts, volumes, vertex points, open polylines, discs and the worst gap
// between an edge's ends, its vertices and its pcurves.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KRODynMassProperties3DPLX.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROLine.h"
#include "KROLoop.h"
#include "KROMathConstants.h"
#include "KROPCircle.h"
#include "KROPCurve.h"
#include "KROPlane.h"
#include "KROPoint.h"
#include "KROSolidFixtures.h"
#include "KROSurface.h"
#include "KROVertex.h"
#include "KROWire.h"

namespace kro_sweep_test {

inline std::string Defect(KROBody* body) {
  KROBodyChecker checker(body);
  return checker.Run() ? checker.GetKey() : "";
}

inline int Count(KROBody* body, int16_t dim) {
  KROListPtrKROCell cells;
  body->GetAllCells(cells, dim);
  return cells.Size();
}

inline double Volume(KROBody* body) {
  KRODynMassProperties3DPLX mass(body, 1e-9);
  return mass.GetVolume();
}

inline KROMathPoint At(KROCell* vertex) { return static_cast<KROVertex*>(vertex)->GetPoint()->GetMathPoint(); }

// The open wire through the points, in order: one straight edge between
// each two points. The fixture is checked as it is made: the body checker
// passes it and each vertex lies at its point (a failure is reported in the
// test that asked for it).
inline KROBody* Polyline(KROGeoFactory* f, const std::vector<KROMathPoint>& points) {
  KROBody* body = f->CreateBody();
  KROWire* wire = body->CreateWire();
  body->AddDomain(wire);
  std::vector<KROVertex*> v;
  for (size_t i = 0; i < points.size(); ++i) v.push_back(kro_test::NewVertex(f, body));
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    KROEdge* e = body->CreateEdge();
    KROCurve* line = f->CreateLine(points[i], points[i + 1]);
    kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {line}), v[i], v[i + 1]);
    wire->AddCell(e, 1);
  }
  body->Completed(1, "polyline");
  const std::string defect = Defect(body);
  if (!defect.empty()) ADD_FAILURE() << "the polyline fixture fails the body checker: " << defect;
  for (size_t i = 0; i < points.size(); ++i)
    if (At(v[i]).DistanceTo(points[i]) > f->GetResolution(0))
      ADD_FAILURE() << "the polyline fixture's vertex " << i << " is off its point";
  return body;
}

// The open wire through the points (x, 0, z) of the xz-plane, in order.
inline KROBody* XZPolyline(KROGeoFactory* f, const std::vector<std::pair<double, double>>& points) {
  std::vector<KROMathPoint> placed;
  for (const auto& p : points) placed.emplace_back(p.first, 0.0, p.second);
  return Polyline(f, placed);
}

// Every edge's ends meet its vertices, and so do the ends of its pcurve on
// each face it bounds (the vertex's parameters through that pcurve,
// evaluated on the face's surface), every pcurve there when asked; else
// the vertex lies on the face's surface: the worst distance.
inline double WorstGap(KROBody* body, bool withPCurves) {
  double worst = 0.0;
  KROListPtrKROCell edges;
  body->GetAllCells(edges, 1);
  for (int32_t i = 1; i <= edges.Size(); ++i) {
    auto* edge = static_cast<KROEdge*>(edges[i]);
    KROVertex *s = nullptr, *e = nullptr;
    edge->GetVertices(&s, &e);
    KROCrvParam ps, pe;
    edge->GetVerticesParamsOnEdgeCurve(&ps, &pe);
    KROEdgeCurve* curve = edge->GetCurve();
    worst = std::max(worst, (curve->EvalPoint(ps) - At(s)).Norm());
    worst = std::max(worst, (curve->EvalPoint(pe) - At(e)).Norm());
    KROListPtrKROCell faces;
    edge->GetBnddFaces(body, faces);
    for (int32_t k = 1; k <= faces.Size(); ++k) {
      auto* face = static_cast<KROFace*>(faces[k]);
      int16_t side = 1;
      edge->IsOnBorder(face, &side);
      const int16_t use = side < 0 ? -1 : 1;
      KROPCurve* pcurve = nullptr;
      try {
        pcurve = edge->GetGeometryOnFace(face, use);
      } catch (KROError*) {
        pcurve = nullptr;
      }
      for (KROVertex* v : {s, e}) {
        KROSurParam uv;
        if (pcurve && v->GetGeometryOnEdgeAndFace(edge, face, uv, nullptr, use)) {
          KROMathPoint onFace;
          face->GetSurface()->Evaluate(uv.GetU(), uv.GetV(), &onFace);
          worst = std::max(worst, (onFace - At(v)).Norm());
        } else if (withPCurves) {
          worst = 1.0e300;
        } else {
          // Without pcurves: the vertex on the face's surface.
          double d = 1.0e300;
          face->GetSurface()->GetParamOfPoint(At(v), uv, nullptr, &d);
          worst = std::max(worst, d);
        }
      }
    }
  }
  return worst;
}

// The disc of radius r about the origin of the plane (z = 0 by default),
// bounded by one closed edge (a single vertex at parameter (r, 0)).
inline KROBody* Disc(KROGeoFactory* f, double r, KROPlane* on = nullptr) {
  kro_test::Solid s;
  KROPlane* plane = kro_test::StartPlanarSkin(f, s);
  if (on) {
    plane = on;
    s.faces[0]->SetSurface(on, 1);
  }
  KROFace* face = s.faces[0];
  KROLoop* loop = s.body->CreateLoop(1);
  face->AddDomain(loop);
  KROVertex* v = kro_test::NewVertex(f, s.body);
  KROPCircle* circle = f->CreatePCircle(r, KROSurParam(0, 0), 0.0, 2.0 * KROPI, plane);
  KROEdge* e = s.body->CreateEdge();
  kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {static_cast<KROCurve*>(circle)}), v, v);
  face->AddBoundingCell(e, 1, loop, circle);
  loop->Done();
  s.shell->AddCell(face, 1);
  s.body->Completed(1, "disc");
  return s.body;
}

// A point of the model frame, or turned about (1, 2, 3) by 0.7 rad and
// moved by (3, -2, 5).
inline KROMathPoint Placed(const KROMathPoint& p, bool turned) {
  if (!turned) return p;
  const KROMathVector k = KROMathVector(1, 2, 3) * (1.0 / std::sqrt(14.0));
  const KROMathVector x = p - KROMathPoint(0, 0, 0);
  const double c = std::cos(0.7), s = std::sin(0.7);
  const KROMathVector r = x * c + (k ^ x) * s + k * ((k * x) * (1.0 - c));
  return KROMathPoint(3, -2, 5) + r;
}

inline KROMathVector PlacedVector(const KROMathVector& v, bool turned) {
  return Placed(KROMathPoint(0, 0, 0) + v, turned) - Placed(KROMathPoint(0, 0, 0), turned);
}

}  // namespace kro_sweep_test
