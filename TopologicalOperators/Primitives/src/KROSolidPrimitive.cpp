/*
 * Gives the solid primitives their groundwork: typed errors, journal reports, the empty cells of a
 * solid and the bounding of an edge, plus a base class that keeps the factory, the result body and
 * the journal. A caller takes bare cells from MakeSolidCells, sets surfaces and curves on them
 * itself, and joins edges to vertices with BoundEdge once the edge curves exist. Closing the loops
 * and completing the body stay with the caller.
 */
#include "KROSolidPrimitive.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "KROBody.h"
#include "KROCartesianPoint.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROLoop.h"
#include "KROMacroPoint.h"
#include "KROMathPoint.h"
#include "KROPLXJournalInfo.h"
#include "KROPLXJournalList.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPrimitivesInternal.h"
#include "KROShell.h"
#include "KROTopOpInError.h"
#include "KROTopOpIntError.h"
#include "KROTypeCodes.h"
#include "KROVertex.h"
#include "KROVolume.h"

// ---------------------------------------------------------------- helpers

namespace kro_prims {

void RaiseNull(const char* file, int line) {
  (new KROTopOpInError(0, "TopOpInNull", KRO_BREPOPS_CATALOG))->Throw(file, line, nullptr);
}

void RaiseInvalidGeometry(const char* file, int line, const char* what) {
  KROTopOpInError* error = new KROTopOpInError(10, "TopOpInInvalidGeometry", KRO_BREPOPS_CATALOG);
  if (what) error->AddNLSParameter(what);
  error->Throw(file, line, nullptr);
}

void RaiseBadTopology(const char* file, int line) {
  (new KROTopOpIntError(15, "TopOpIntBadTopology", KRO_BREPOPS_CATALOG))->Throw(file, line, nullptr);
}

void RaiseBadGeometry(const char* file, int line) {
  (new KROTopOpIntError(16, "TopOpIntBadGeometry", KRO_BREPOPS_CATALOG))->Throw(file, line, nullptr);
}

void ReportWithInfo(KROPLXJournalList* journal, int type, const KROGeometry* origin, const KROGeometry* result,
                    KROPLXJournalInfo* info) {
  if (!journal) {
    // The caller gives info up on calling: without a journal it is freed here, so a freshly made
    // object can be passed straight in.
    delete info;
    return;
  }
  KROListPtrKROGeometry origins, results;
  if (origin) origins.Append(const_cast<KROGeometry*>(origin));
  if (result) results.Append(const_cast<KROGeometry*>(result));
  journal->Report(type, origins, results, info);
}

void Report(KROPLXJournalList* journal, int type, const KROGeometry* origin, const KROGeometry* result, int number) {
  if (!journal) return;
  // Zero is a number like the others; a negative one leaves the report without info.
  ReportWithInfo(journal, type, origin, result, number >= 0 ? new KROPLXJournalInfo(number) : nullptr);
}

double Resolution(KROGeoFactory* factory) { return factory ? factory->GetResolution(0) : 0.001; }

bool IsFinite(const KROMathPoint& p) {
  return std::isfinite(p.GetX()) && std::isfinite(p.GetY()) && std::isfinite(p.GetZ());
}

// Entries with the same index belong together: faces[i] has loops[i] as its domain and vertices[i]
// has points[i] as its point. Edges come without curves or ends. With joinLump false the lump is
// made, but it gets no volume and is not added to the body.
SolidCells MakeSolidCells(KROGeoFactory* factory, int faces, int edges, int vertices, bool joinLump) {
  SolidCells c;
  c.body = factory->CreateBody();
  c.lump = c.body->CreateDomain(3, 3, 3);
  c.volume = c.body->CreateVolume();
  c.shell = c.body->CreateShell(1);
  if (joinLump) {
    c.lump->AddCell(c.volume, 1);
    c.body->AddDomain(c.lump);
  }
  c.volume->AddDomain(c.shell);
  for (int f = 0; f < faces; ++f) {
    c.faces.push_back(c.body->CreateFace());
    c.loops.push_back(c.body->CreateLoop(1));
    c.faces.back()->AddDomain(c.loops.back());
  }
  for (int e = 0; e < edges; ++e) c.edges.push_back(c.body->CreateEdge());
  for (int n = 0; n < vertices; ++n) {
    c.vertices.push_back(c.body->CreateVertex());
    c.points.push_back(factory->CreateMacroPoint());
    c.vertices.back()->SetPoint(c.points.back());
  }
  return c;
}

KROFace* NewFaceWithLoop(KROBody* body, KRODomain*& domain, KROSurface* surface, bool infinite, KROLoop*& loop) {
  // An in-out argument: when null, a new face domain is made and added to the body, and later
  // calls with the same variable put their faces into it.
  if (!domain) {
    domain = body->CreateDomain(2, 3, 3);
    body->AddDomain(domain);
  }
  KROFace* face = body->CreateFace();
  if (infinite) face->SetInfinite(1);
  domain->AddCell(face, 1);
  face->SetSurface(surface, 1);
  loop = body->CreateLoop(1);
  face->AddDomain(loop);
  return face;
}

void BoundEdge(KROGeoFactory* factory, KROEdge* edge, KROEdgeCurve* curve, KROCurve* on, KROVertex* v0,
               KROMacroPoint* m0, KROVertex* v1, KROMacroPoint* m1, KROPointOnEdgeCurve** start,
               KROPointOnEdgeCurve** end) {
  // The end parameters are read from on, so on must run from v0 to v1. Each point goes both to a
  // macro point and to the edge's bound, which ties the vertex to its place on the curve.
  KROPointOnEdgeCurve* p0 = factory->CreatePointOnEdgeCurve(on, on->GetStartParam(), curve);
  KROPointOnEdgeCurve* p1 = factory->CreatePointOnEdgeCurve(on, on->GetEndParam(), curve);
  m0->AddPoint(p0);
  m1->AddPoint(p1);
  edge->AddBoundingCell(v0, 1, nullptr, p0);
  edge->AddBoundingCell(v1, -1, nullptr, p1);
  if (start) *start = p0;
  if (end) *end = p1;
}

}  // namespace kro_prims

// ---------------------------------------------------------------- base

KROSolidPrimitive::KROSolidPrimitive(KROGeoFactory* factory, KROPLXJournalList* journal)
    : _factory(factory), _result(nullptr), _report(journal) {}

KROSolidPrimitive::~KROSolidPrimitive() = default;

void KROSolidPrimitive::AbandonResult() {
  // The body is removed only if the factory still knows it. Clearing the pointer makes a second
  // call do nothing.
  if (_result && _factory && _factory->IsValidObject(_result)) _factory->Remove(_result, 0);
  _result = nullptr;
}
