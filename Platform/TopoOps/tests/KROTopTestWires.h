/*
 * Builds an open chain for tests, each new vertex ending one edge and starting the next, so
 * neighbouring edges share it.
 */
#ifndef KROTopTestWires_h
#define KROTopTestWires_h
// A wire body through points, one straight edge between each two.
#include <vector>

#include "KROLine.h"
#include "KROSolidFixtures.h"

// The caller's body pointer is replaced. Repeating the first point last still makes a separate
// vertex, so the wire stays open.
inline KROWire* KROTopTestPolyline(KROGeoFactory* f, KROBody*& body, const std::vector<KROMathPoint>& points) {
  body = f->CreateBody();
  KROWire* w = body->CreateWire();
  body->AddDomain(w);
  KROVertex* previous = kro_test::NewVertex(f, body);
  for (size_t i = 1; i < points.size(); ++i) {
    KROVertex* next = kro_test::NewVertex(f, body);
    KROEdge* e = body->CreateEdge();
    kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {static_cast<KROCurve*>(f->CreateLine(points[i - 1], points[i]))}),
                       previous, next);
    w->AddCell(e, 1);
    previous = next;
  }
  return w;
}

#endif
