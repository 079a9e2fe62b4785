// Faces bounded by polygons of line pcurves, and faces moved onto a new
// surface.
#include "KROPolygon.h"

#include <memory>

#include "KROBody.h"
#include "KROBoundaryIterator.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROLoop.h"
#include "KROMacroPoint.h"
#include "KROMathBase.h"
#include "KROPCurve.h"
#include "KROPLXDebug.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalInfo.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROPLine.h"
#include "KROPointOnEdgeCurve.h"
#include "KROProjectionOperators.h"
#include "KROSmartBodyDuplicator.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROVertex.h"
#include "TopologicalOperatorsInternalError.h"

KROPolygon::KROPolygon(KROGeoFactory* factory, KROPLXJournalList* journal) : KROPolygon(factory, nullptr, journal) {}

// Sets up the nesting body, shell, face, without any boundary yet. The body is not completed here,
// because SetVertices still has to add the loop and edges and completes it at its end.
KROPolygon::KROPolygon(KROGeoFactory* factory, KROSurface* surface, KROPLXJournalList* journal)
    : _factory(factory), _surface(surface), _report(journal) {
  _body = factory->CreateBody();
  _face = _body->CreateFace();
  if (surface) _face->SetSurface(surface, 1);
  _shell = _body->CreateDomain(2, 3, 3);
  _shell->AddCell(_face, 1);
  _body->AddDomain(_shell);
}

KROPolygon::KROPolygon(KROGeoFactory* factory, KROSurface* surface, const KROSurParam* params, int n,
                       KROPLXJournalList* journal)
    : KROPolygon(factory, surface, journal) {
  SetVertices(params, n, nullptr);
}

KROPolygon::KROPolygon(KROGeoFactory* factory, KROSurface* surface, const KROSurParam* params, int n,
                       const int* senses, KROPLXJournalList* journal)
    : KROPolygon(factory, surface, journal) {
  SetVertices(params, n, senses);
}

KROPolygon::~KROPolygon() = default;

// Builds one loop of n edges, edge i joining vertex i to vertex i+1 and the last one returning to
// vertex 0. Without a surface, parameters or a positive n it returns silently and the face stays
// unbounded. A null senses array means 1 for each edge.
void KROPolygon::SetVertices(const KROSurParam* params, int n, const int* senses) {
  if (!_surface || n <= 0 || !params) return;
  KROLoop* loop = _body->CreateLoop(1);
  _face->AddDomain(loop);
  std::vector<KROVertex*> vertices;
  std::vector<KROMacroPoint*> points;
  // All vertices exist before the first edge, since each edge also needs the vertex after it, and
  // neighbouring edges must share the same vertex and macro point.
  for (int i = 0; i < n; ++i) {
    points.push_back(_factory->CreateMacroPoint());
    vertices.push_back(_body->CreateVertex());
    vertices.back()->SetPoint(points.back());
  }
  for (int i = 0; i < n; ++i) {
    const int s = senses ? senses[i] : 1;
    if (s != 1 && s != -1) {
      KROPLXOutput::std_err << " >>>>>>>>>>> KROPolygon Grossen ERROR sensof param must be 1 or -1 instead of " << s
                            << "\n";
      (new KROInternalError(475))->Throw(__FILE__, __LINE__, nullptr);
    }
    // A sense of -1 reverses the line but not the path of the loop. With n = 4, i = 1 and s = -1,
    // the line runs from params[2] to params[1], so start = 2 and end = 1, and the face uses the
    // edge with orientation -1, still going from 1 to 2.
    const int j = (i + 1) % n;
    const KROSurParam& from = s == 1 ? params[i] : params[j];
    const KROSurParam& to = s == 1 ? params[j] : params[i];
    // The parameters are rebuilt on the polygon's own surface, whatever surface the caller's
    // values refer to.
    KROPLine* line = _factory->CreatePLine(KROSurParam(from.GetU(), from.GetV(), _surface),
                                           KROSurParam(to.GetU(), to.GetV(), _surface), _surface);
    KROEdge* edge = _body->CreateEdge();
    KROEdgeCurve* ec = _factory->CreateEdgeCurve(line, 1);
    KROPointOnEdgeCurve* p0 = _factory->CreatePointOnEdgeCurve(line, line->GetStartParam(), ec);
    KROPointOnEdgeCurve* p1 = _factory->CreatePointOnEdgeCurve(line, line->GetEndParam(), ec);
    const int start = s == 1 ? i : j, end = s == 1 ? j : i;
    edge->SetCurve(ec, 1);
    edge->AddBoundingCell(vertices[static_cast<size_t>(start)], 1, nullptr, p0);
    edge->AddBoundingCell(vertices[static_cast<size_t>(end)], -1, nullptr, p1);
    _face->AddBoundingCell(edge, static_cast<int16_t>(s), loop, line);
    // Each macro point gathers the ends of the edges meeting there. With n = 4 and senses of 1,
    // point 1 receives the end of edge 0 and then the start of edge 1.
    points[static_cast<size_t>(start)]->AddPoint(p0);
    points[static_cast<size_t>(end)]->AddPoint(p1);
    vertices[static_cast<size_t>(start)]->SetGeometryOnEdge(edge, 1, p0);
    vertices[static_cast<size_t>(end)]->SetGeometryOnEdge(edge, -1, p1);
    edge->SetGeometryOnFace(_face, static_cast<int16_t>(s), line);
    if (_report) {
      KROListPtrKROGeometry olds, news;
      news.Append(edge);
      // Edges are reported with numbers from 1, in the order of the parameters.
      _report->Report(KROPLXJournal::Creation, olds, news, new KROPLXJournalInfo(i + 1));
    }
  }
  loop->Done();
  // Orientation: the polygon's turning about the surface normal at P0.
  std::vector<KROMathPoint> q;
  for (int i = 0; i < n; ++i) {
    KROMathPoint p;
    _surface->Evaluate(params[i].GetU(), params[i].GetV(), &p);
    q.push_back(p);
  }
  KROMathVector sum(0, 0, 0);
  // Adds the cross products of successive sides. For a flat unit square (0,0), (1,0), (1,1), (0,1)
  // the two terms are +1 each along z, so the sum is 2 and agrees with a +z normal; listed the
  // other way round it gives -2 and the loop is inverted.
  for (int i = 0; i + 2 < n; ++i) sum = sum + ((q[i + 1] - q[i]) ^ (q[i + 2] - q[i + 1]));
  KROMathDirection normal;
  _surface->EvaluateNormal(params[0].GetU(), params[0].GetV(), normal);
  if (n >= 3 && sum * normal < 0.0) loop->Invert();
  _body->Completed(1, "KROPolygon");
}

// Passes no journal, so the edges of a triangle are not reported.
KROTriangle::KROTriangle(KROGeoFactory* factory, KROSurface* surface, const KROSurParam& p0, const KROSurParam& p1,
                         const KROSurParam& p2)
    : KROPolygon(factory, surface, nullptr) {
  SetVertices(p0, p1, p2);
}

KROTriangle::KROTriangle(KROGeoFactory* factory, KROSurface* surface, double u0, double v0, double u1, double v1,
                         double u2, double v2)
    : KROPolygon(factory, surface, nullptr) {
  const KROSurParam p[3] = {KROSurParam(u0, v0, surface), KROSurParam(u1, v1, surface), KROSurParam(u2, v2, surface)};
  // The qualified name is needed because the SetVertices of KROTriangle hides the one of the base
  // class.
  KROPolygon::SetVertices(p, 3, nullptr);
}

void KROTriangle::SetVertices(const KROSurParam& p0, const KROSurParam& p1, const KROSurParam& p2) {
  const KROSurParam p[3] = {KROSurParam(p0.GetU(), p0.GetV(), _surface), KROSurParam(p1.GetU(), p1.GetV(), _surface),
                            KROSurParam(p2.GetU(), p2.GetV(), _surface)};
  KROPolygon::SetVertices(p, 3, nullptr);
}

// Returns the copy of the face in b2, lying on the new surface. The original edges and face supply
// the old pcurves and vertex positions, while the duplicates receive the new geometry; the
// duplicator links one to the other.
KROFace* SwappSurface(KROBody* b1, KROFace* face, KROBody* b2, KROSurface* surface, KROPLXJournalList* journal,
                      unsigned char complete) {
  KROGeoFactory* factory = b2->GetFactory();
  // 1. The vertices of the face's edges are touched in b1.
  std::vector<std::pair<KROEdge*, int16_t>> uses;
  {
    std::unique_ptr<KROBoundaryIterator> it(face->CreateBoundaryIterator());
    int16_t o = 1;
    while (KROCell* c = it->Next(&o)) {
      if (c->GetDimension() != 1) continue;
      KROEdge* e = static_cast<KROEdge*>(c);
      // The orientation is kept with the edge because it selects the pcurve on the face later: an
      // edge met under both orientations has one use, and one projection, for each.
      uses.push_back({e, o});
      KROVertex *v0 = nullptr, *v1 = nullptr;
      e->GetVertices(&v0, &v1);
      if (v0) v0->Touch(b1);
      if (v1) v1->Touch(b1);
    }
  }
  // 2. Full duplication into b2.
  KROSmartBodyDuplicator duplicator(b1, b2, journal);
  duplicator.SetFullDuplication(1);
  duplicator.Run();
  b2->Check();
  KROFace* f2 = static_cast<KROFace*>(duplicator.GetDuplicateCell(face));
  int16_t orientation = 1;
  // The new surface takes over the orientation the old one had on the original face.
  face->GetSurface(&orientation);
  f2->SetSurface(surface, orientation);
  // 4. The first vertex of each edge along the loop gets a fresh point.
  for (const auto& u : uses) {
    KROEdge* e2 = static_cast<KROEdge*>(duplicator.GetDuplicateCell(u.first));
    KROVertex *v0 = nullptr, *v1 = nullptr;
    e2->GetVertices(&v0, &v1);
    // Taking the first vertex in the direction of travel reaches each corner of a closed loop
    // once. If edge A runs P to Q with orientation 1 and edge B runs R to Q with -1, the first
    // vertices are P and Q. The macro points edited in step 5 are then these copies.
    KROVertex* first = u.second == 1 ? v0 : v1;
    if (first && first->GetPoint()) first->SetPoint(factory->CreatePointCopy(first->GetPoint()));
  }
  // 5. Each boundary pcurve projected onto the new surface.
  KROSurLimits surfaceLimits;
  surface->GetLimits(surfaceLimits);
  for (const auto& u : uses) {
    KROEdge* e = u.first;
    KROEdge* e2 = static_cast<KROEdge*>(duplicator.GetDuplicateCell(e));
    int16_t o2 = 1;
    KROEdgeCurve* g = e2->GetCurve(&o2);
    KROPCurve* c = e->GetGeometryOnFace(face, u.second);
    KROCrvLimits cl;
    if (c) c->GetLimits(cl);
    std::unique_ptr<KROProjectionCrvSur> projection(
        c ? KRODynCreateProjection(factory, c, &cl, surface, &surfaceLimits) : nullptr);
    if (projection) projection->Run();
    // A missing pcurve leaves the projection null and so ends here too, like a projection without
    // a solution. The message depends on the trace level, the exception does not.
    if (!projection || projection->GetNumberOfSolutions() < 1) {
      if (KROPLXDebug::TraceOn <= -10)
        KROPLXOutput::std_out << "ERROR ; OldPCurve [" << (c ? c->GetPersistentTag() : 0)
                              << "] ne peut etre projete sur iNewSurface [" << surface->GetPersistentTag() << "]\n";
      (new TopologicalOperatorsInternalError(0x20001))->Throw(__FILE__, __LINE__, nullptr);
    }
    // Solutions count from 1; the first is taken and others are ignored.
    KROPCurve* c2 = projection->GetPCurve(1);
    // The new edge curve is built from the one the edge has now, read afresh for each use, so a
    // second use of the same edge builds on the result of the first.
    KROEdgeCurve* ec = factory->CreateEdgeCurveWithPCurve(g, c2, 1, 0.0);
    e2->SetCurve(ec, o2);
    e2->SetGeometryOnFace(f2, u.second, c2);
    KROVertex *w0 = nullptr, *w1 = nullptr, *v0 = nullptr, *v1 = nullptr;
    e2->GetVertices(&w0, &w1);
    e->GetVertices(&v0, &v1);
    KROPLXOutput& out = KROPLXOutput::std_out;
    out << "==============================================================================================\n";
    out << "NEWEDGE  : [" << e2->GetPersistentTag() << "]\n";
    out << "OldEdge : [" << (v0 ? v0->GetPersistentTag() : 0) << "," << (v1 ? v1->GetPersistentTag() : 0) << "]\n";
    out << "NewEdge : [" << (w0 ? w0->GetPersistentTag() : 0) << "," << (w1 ? w1->GetPersistentTag() : 0) << "]\n";
    KROCell* d0 = v0 ? duplicator.GetDuplicateCell(v0) : nullptr;
    KROCell* d1 = v1 ? duplicator.GetDuplicateCell(v1) : nullptr;
    out << "equivalent OldEdge : [" << (d0 ? d0->GetPersistentTag() : 0) << "," << (d1 ? d1->GetPersistentTag() : 0)
        << "]\n";
    int index = 0;
    for (int16_t side : {int16_t(1), int16_t(-1)}) {
      KROVertex* w = side == 1 ? w0 : w1;
      KROVertex* v = side == 1 ? v0 : v1;
      if (!w || !v) continue;
      KROMacroPoint* mp = dynamic_cast<KROMacroPoint*>(w->GetPoint());
      KROCrvParam t;
      double d = 0.0;
      KROPointOnEdgeCurve* old = w->GetGeometryOnEdge(e2, side);
      // The old point belongs to the edge curve just replaced, so it leaves the macro point before
      // its successor on the new pcurve goes in.
      if (mp && old) mp->RemovePoint(old);
      // The parameter comes from the position of the original vertex; the distance d is not
      // examined.
      if (v->GetPoint()) c2->GetParamOfPoint(v->GetPoint()->GetMathPoint(), t, nullptr, &d);
      KROPointOnEdgeCurve* poec = factory->CreatePointOnEdgeCurve(c2, t, ec);
      if (mp) mp->AddPoint(poec);
      w->SetGeometryOnEdge(e2, side, poec);
      out << "---------------------------------------------\n";
      out << "NewVertex[" << index << "] : [" << w->GetPersistentTag() << "]\n";
      out << "NewMPoint[" << index << "] : [" << (mp ? mp->GetPersistentTag() : 0) << "]\n";
      out << "NewPOEC[" << index << "] : [" << poec->GetPersistentTag() << "]\n";
      ++index;
    }
  }
  // With a zero flag b2 is left uncompleted, and completing it falls to the caller.
  if (complete) b2->Completed(1, "Primitives_SwappSurface");
  return f2;
}
