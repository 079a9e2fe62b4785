/*
 * Builds one face on a surface, bounded by edges laid on pcurves, with optional inner loops. The
 * constructors from a surface or from pcurves only store the boundary, and Run or the first
 * AddInternalLoop builds the face through MakeFace; the constructor from a plane and a box builds
 * it at once. Init creates the face and its loop, then a fill method adds edges, vertices and
 * points and calls OrientLoop, so Init has to come first. _done keeps Run from building the face
 * again. CheckCrossing is a separate diagnostic on the face.
 */
#include "KROFaceOperator.h"

#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROBoundaryIterator.h"
#include "KROConfusionOnSurface.h"
#include "KRODomain.h"
#include "KRODynInitItem.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROIntersectionPCrvPCrv.h"
#include "KROLoop.h"
#include "KROMacroPoint.h"
#include "KROMathBox.h"
#include "KROPCurve.h"
#include "KROPLXLogBook.h"
#include "KROPLXLogBookOper.h"
#include "KROPLXOutput.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPrimitivesInternal.h"
#include "KROTopOpArguments.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopologicalOperator.h"
#include "KROTopOpIntError.h"
#include "KROVertex.h"

namespace {

// The macro point starts empty and comes back through the reference, because the callers add the
// edge points to it later, once they know which edges meet at the vertex.
KROVertex* NewVertex(KROBody* body, KROGeoFactory* factory, KROMacroPoint*& macro) {
  macro = factory->CreateMacroPoint();
  KROVertex* v = body->CreateVertex();
  v->SetGeometry(macro, 1);
  return v;
}

// The edges of a loop of pcurves before they are joined: for each pcurve an
// edge on its own edge curve, a vertex on its own macro point, and the
// points at the pcurve's start (S) and end (E). With checkNull a missing
// pcurve raises KROTopOpInError "TopOpInNull".
struct LoopEdges {
  std::vector<KROEdge*> edges;
  std::vector<KROVertex*> vertices;
  std::vector<KROMacroPoint*> macros;
  std::vector<KROPointOnEdgeCurve*> S, E;
};

LoopEdges MakeLoopEdges(KROBody* body, KROGeoFactory* factory, size_t n, KROPCurve* const* pcurves, bool checkNull) {
  LoopEdges l;
  l.edges.resize(n);
  l.vertices.resize(n);
  l.macros.resize(n);
  l.S.resize(n);
  l.E.resize(n);
  // S and E follow each pcurve's own parameters, whatever way the loop will run. No vertex is
  // bound to an edge yet; the fill methods do that.
  for (size_t i = 0; i < n; ++i) {
    KROPCurve* pc = pcurves[i];
    if (checkNull && !pc) KRO_PRIMS_RAISE_NULL();
    KROEdgeCurve* curve = factory->CreateEdgeCurve(pc, 1);
    l.edges[i] = body->CreateEdge();
    l.edges[i]->SetGeometry(curve, 1);
    l.vertices[i] = NewVertex(body, factory, l.macros[i]);
    l.S[i] = factory->CreatePointOnEdgeCurve(pc, pc->GetStartParam(), curve);
    l.E[i] = factory->CreatePointOnEdgeCurve(pc, pc->GetEndParam(), curve);
  }
  return l;
}

[[noreturn]] void RaiseHole(const char* text) {
  KROPLXOutput::std_err << text << "\n";
  KRO_PRIMS_RAISE_BAD_TOPOLOGY();
}

}  // namespace

// ---------------------------------------------------------------- constructors

void KROFaceOperator::WriteBanner() const {
  KROPLXOutput::std_err << "\033[41m******************* WARNING *******************\033[0m" << "\n";
  KROPLXOutput::std_err << "\033[41mKROFaceOperator will disappear soon. " << "Use KROSkinOperator instead.\033[0m"
                        << "\n";
  KROPLXOutput::std_err << "\033[41m***********************************************\033[0m" << "\n";
}

KROFaceOperator::KROFaceOperator(KROGeoFactory* factory, KROSurface* surface, KROBody* target,
                                 KROBodyFreezeMode freeze, KROPLXJournalList* journal)
    : KROGeoToTopOperator(factory, target, freeze, journal) {
  if (surface) KROTopOpCheckArgument(surface, "the surface of the face");
  kro_prims::LogItem item;
  NameOperator("KROFaceOperator");
  if (item.Records()) {
    const KROString f = KROPLXInitItem(factory), s = KROPLXInitItem(surface), t = KROPLXInitItem(target),
                    m = KROPLXInitItem(freeze);
    KROPLXLogBook::GetStream() << "    KROFaceOperator *" << Identifier() << " = new KROFaceOperator(" << f.c_str()
                               << ", " << s.c_str() << ", " << t.c_str() << ", " << m.c_str() << ", Report);"
                               << "\n";
  }
  DropFreshResult();
  WriteBanner();
  if (!surface) KRO_PRIMS_RAISE_NULL();
  _surface = surface;
  KROSurLimits current, maximal;
  surface->GetLimits(current);
  surface->GetMaxLimits(maximal);
  // Only a plane still at its maximal limits counts as infinite, and Init hands this on when it
  // creates the face. A trimmed plane or another kind of surface leaves the flag as it was.
  if (surface->IsAKindOf("KROPlane") && current.IsEqual(maximal)) _infinite = 1;
  // The limits of the surface give the boundary. _automatic then sends MakeFace to FillLoopAuto,
  // which joins the sides in sequence without comparing their end points.
  _count = GetSurfaceBoundaries(surface, _boundary);
  _automatic = 1;
}

KROFaceOperator::KROFaceOperator(KROGeoFactory* factory, int count, KROPCurve* const* pcurves, KROBody* target,
                                 KROBodyFreezeMode freeze, KROPLXJournalList* journal)
    : KROGeoToTopOperator(factory, target, freeze, journal) {
  KROTopOpCheckArguments(count, pcurves, "a pcurve of the face");
  kro_prims::LogItem item;
  NameOperator("KROFaceOperator");
  if (item.Records()) {
    const KROString f = KROPLXInitItem(factory), a = KROPLXInitItem(pcurves, count), t = KROPLXInitItem(target),
                    m = KROPLXInitItem(freeze);
    KROPLXLogBook::GetStream() << "    KROFaceOperator *" << Identifier() << " = new KROFaceOperator(" << f.c_str()
                               << ", " << count << ", (KROPCurve**)" << a.c_str() << ", " << t.c_str() << ", "
                               << m.c_str() << ", Report);" << "\n";
  }
  DropFreshResult();
  WriteBanner();
  // The first pcurve is tested ahead of the loop because its surface is the reference for the
  // others. The comparison is by pointer, so two equal surfaces that are distinct objects are
  // refused.
  if (count <= 0 || !pcurves || !pcurves[0] || !pcurves[0]->GetSurface()) KRO_PRIMS_RAISE_NULL();
  _surface = pcurves[0]->GetSurface();
  for (int i = 0; i < count; ++i) {
    if (!pcurves[i]) KRO_PRIMS_RAISE_NULL();
    if (pcurves[i]->GetSurface() != _surface) {
      KROPLXOutput::std_err << "Error in KROFaceOperator : PCurves are not on the same surface " << "\n";
      KRO_PRIMS_RAISE_BAD_GEOMETRY();
    }
  }
  _boundary.reset(new KROPCurve*[static_cast<size_t>(count)]);
  // The pointers are copied, so the caller's array need not outlive the constructor; the pcurves
  // themselves must still exist when the face is built.
  for (int i = 0; i < count; ++i) _boundary[i] = pcurves[i];
  _count = count;
}

KROFaceOperator::KROFaceOperator(KROGeoFactory* factory, KROPlane* plane, const KROMathBox& box, KROBody* target,
                                 KROBodyFreezeMode freeze, KROPLXJournalList* journal)
    : KROGeoToTopOperator(factory, target, freeze, journal) {
  if (plane) KROTopOpCheckArgument(plane, "the plane of the face");
  kro_prims::LogItem item;
  NameOperator("KROFaceOperator");
  if (item.Records()) {
    const KROString f = KROPLXInitItem(factory), p = KROPLXInitItem(plane), b = KROPLXInitItem(box),
                    t = KROPLXInitItem(target), m = KROPLXInitItem(freeze);
    KROPLXLogBook::GetStream() << "    KROFaceOperator *" << Identifier() << " = new KROFaceOperator(" << f.c_str()
                               << ", " << p.c_str() << ", " << b.c_str() << ", " << t.c_str() << ", " << m.c_str()
                               << ", Report);" << "\n";
  }
  DropFreshResult();
  WriteBanner();
  // A refused plane or box leaves nothing behind; the platform's errors
  // reach the caller as this library's.
  kro_prims::GuardedBuild(
      factory,
      [&]() {
        // The check stands before Init, which creates the face and the loop that FillLoop needs.
        // FillLoop is used rather than FillLoopAuto, so the sides of the polygon are matched by
        // their ends.
        kro_prims::CheckPlaneCrossesBox(plane, box);
        _surface = plane;
        Init(plane);
        std::vector<KROPCurve*> polygon;
        kro_prims::PlaneBoxPolygon(factory, plane, box, polygon);
        FillLoop(_loop, static_cast<int>(polygon.size()), polygon.data());
      },
      [] {});
  _done = 1;
  Report(KROPLXJournal::Creation, plane, _face, nullptr);
}

KROFaceOperator::~KROFaceOperator() = default;

// ---------------------------------------------------------------- steps

int KROFaceOperator::GetSurfaceBoundaries(KROSurface* surface, std::unique_ptr<KROPCurve*[]>& boundary) {
  KROSurLimits limits;
  surface->GetLimits(limits);
  KROSurParam low = limits.GetLow(), high = limits.GetHigh();
  return kro_prims::RectangleSides(GetFactory(), surface, low, high, boundary, [&](KROPCurve* side) {
    Report(KROPLXJournal::Creation, surface, side, nullptr);
  });
}

void KROFaceOperator::Init(KROSurface* surface) {
  kro_prims::LogItem item;
  if (item.Records()) {
    const KROString s = KROPLXInitItem(surface);
    KROPLXLogBook::GetStream() << "    " << Identifier() << "->Init(" << s.c_str() << ");" << "\n";
  }
  _face = kro_prims::NewFaceWithLoop(_workingBody, _builtDomain, surface, _infinite != 0, _loop);
}

void KROFaceOperator::MakeFace() {
  kro_prims::LogItem item;
  if (item.Records()) KROPLXLogBook::GetStream() << "    " << Identifier() << "->MakeFace();" << "\n";
  Init(_surface);
  if (_automatic)
    FillLoopAuto(_loop, _count, _boundary.get());
  else
    FillLoop(_loop, _count, _boundary.get());
  // Set only after the fill has returned, so an error raised on the way leaves the face marked as
  // not built.
  _done = 1;
}

// Needs all the edges in the loop already, since the area depends on them. Location 1 keeps an
// area of 0 or more, location -1 an area of 0 or less: -6 at location 1 and 6 at location -1 are
// inverted, 0 is not. Written as a negation, the first test also inverts an area that is not a
// number.
void KROFaceOperator::OrientLoop(KROLoop* loop) {
  loop->Done();
  const double area = loop->CalcArea();
  const int16_t location = loop->GetLocation();
  if ((location == 1 && !(area >= 0.0)) || (location == -1 && area > 0.0)) loop->Invert();
}

// A single closed pcurve is cut at its halfway parameter into two edges on one edge curve, so that
// each edge has two distinct vertices. For parameters 0 to 10, e1 runs from 0 to 5 and e2 from 5
// to 10.
void KROFaceOperator::FillClosedLoop(KROLoop* loop, KROPCurve* pcurve) {
  kro_prims::LogItem item;
  if (item.Records()) {
    const KROString l = KROPLXInitItem(loop), p = KROPLXInitItem(pcurve);
    KROPLXLogBook::GetStream() << "    " << Identifier() << "->FillClosedLoop(" << l.c_str() << ", " << p.c_str()
                               << ");" << "\n";
  }
  if (!pcurve) KRO_PRIMS_RAISE_NULL();
  const KROCrvParam start = pcurve->GetStartParam(), end = pcurve->GetEndParam();
  // The ends may lie up to the tolerance apart. The test comes before the first vertex or edge is
  // created, so an open pcurve adds none to the body.
  if (pcurve->EvalPoint(start).DistanceTo(pcurve->EvalPoint(end)) > _tolerance) KRO_PRIMS_RAISE_BAD_TOPOLOGY();
  KROGeoFactory* factory = GetFactory();
  KROMacroPoint* m1 = nullptr;
  KROMacroPoint* m2 = nullptr;
  KROVertex* v1 = NewVertex(_workingBody, factory, m1);
  KROVertex* v2 = NewVertex(_workingBody, factory, m2);
  KROEdge* e1 = _workingBody->CreateEdge();
  KROEdge* e2 = _workingBody->CreateEdge();
  KROEdgeCurve* curve = factory->CreateEdgeCurve(pcurve, 1);
  e1->SetGeometry(curve, 1);
  e2->SetGeometry(curve, 1);
  KROPointOnEdgeCurve* a = factory->CreatePointOnEdgeCurve(pcurve, start, curve);
  KROPointOnEdgeCurve* mid = factory->CreatePointOnEdgeCurve(pcurve, KROCrvParam(start, end, 0.5), curve);
  KROPointOnEdgeCurve* b = factory->CreatePointOnEdgeCurve(pcurve, end, curve);
  // The start and end points both go to m1, which makes v1 the place where the pcurve closes. m2
  // needs only one point, as both edges share mid.
  m1->AddPoint(a);
  m1->AddPoint(b);
  m2->AddPoint(mid);
  // The side -1 is provisional: OrientLoop inverts the loop if its area has the wrong sign. No
  // pcurve is passed here, so SetGeometryOnFace supplies it below, with the same -1.
  _face->AddBoundingCell(e1, -1, loop, nullptr);
  _face->AddBoundingCell(e2, -1, loop, nullptr);
  e1->AddBoundingCell(v1, 1, nullptr, a);
  e1->AddBoundingCell(v2, -1, nullptr, mid);
  e2->AddBoundingCell(v2, 1, nullptr, mid);
  e2->AddBoundingCell(v1, -1, nullptr, b);
  e1->SetGeometryOrientation(1);
  e2->SetGeometryOrientation(1);
  e1->SetGeometryOnFace(_face, -1, pcurve);
  e2->SetGeometryOnFace(_face, -1, pcurve);
  OrientLoop(loop);
  Report(KROPLXJournal::Creation, pcurve, e1, nullptr);
  Report(KROPLXJournal::Creation, pcurve, e2, nullptr);
  Report(KROPLXJournal::Creation, e1, _face, nullptr);
  Report(KROPLXJournal::Creation, e2, _face, nullptr);
}

void KROFaceOperator::FillLoop(KROLoop* loop, int count, KROPCurve* const* pcurves) {
  kro_prims::LogItem item;
  if (item.Records()) {
    const KROString l = KROPLXInitItem(loop), a = KROPLXInitItem(pcurves, count);
    KROPLXLogBook::GetStream() << "    " << Identifier() << "->FillLoop(" << l.c_str() << ", " << count << ", "
                               << a.c_str() << ");" << "\n";
  }
  if (count <= 0 || !pcurves) KRO_PRIMS_RAISE_NULL();
  if (count == 1) {
    FillClosedLoop(loop, pcurves[0]);
    return;
  }
  KROGeoFactory* factory = GetFactory();
  const size_t n = static_cast<size_t>(count);
  LoopEdges made = MakeLoopEdges(_workingBody, factory, n, pcurves, true);
  const std::vector<KROEdge*>& edges = made.edges;
  const std::vector<KROVertex*>& vertices = made.vertices;
  const std::vector<KROMacroPoint*>& macros = made.macros;
  const std::vector<KROPointOnEdgeCurve*>& S = made.S;
  const std::vector<KROPointOnEdgeCurve*>& E = made.E;
  auto meets = [&](KROPointOnEdgeCurve* p, KROPointOnEdgeCurve* q) {
    return p->GetMathPoint().DistanceTo(q->GetMathPoint()) < _tolerance;
  };
  const char* hole = "<<< ERROR : KROFaceOperator::FillLoop >>>  J'ai trouve un trou ";
  // The direction of the first pcurve, from the second.
  bool backwards = false;
  // If the start of the first pcurve touches the second, the first is travelled from end to start.
  // With two pcurves A to B and B to A both ends touch and this test wins: edge 0 goes from B to
  // A, edge 1 is entered at its end A, and the loop closes at B.
  if (meets(S[0], S[1]) || meets(S[0], E[1]))
    backwards = true;
  else if (!(meets(E[0], S[1]) || meets(E[0], E[1])))
    RaiseHole(hole);
  _face->AddBoundingCell(edges[0], 1, loop, pcurves[0]);
  KROVertex* first = nullptr;
  KROPointOnEdgeCurve* firstPoint = nullptr;
  KROVertex* cur = nullptr;
  KROPointOnEdgeCurve* currentPoint = nullptr;
  if (!backwards) {
    edges[0]->AddBoundingCell(vertices[0], 1, nullptr, S[0]);
    edges[0]->AddBoundingCell(vertices[1], -1, nullptr, E[0]);
    edges[0]->SetGeometryOrientation(1);
    first = vertices[0];
    firstPoint = S[0];
    cur = vertices[1];
    currentPoint = E[0];
  } else {
    edges[0]->AddBoundingCell(vertices[0], -1, nullptr, S[0]);
    edges[0]->AddBoundingCell(vertices[1], 1, nullptr, E[0]);
    edges[0]->SetGeometryOrientation(-1);
    first = vertices[1];
    firstPoint = E[0];
    cur = vertices[0];
    currentPoint = S[0];
  }
  // Vertex 0 lies on S[0] and vertex 1 on E[0] in both directions; only the sides on the edge
  // differ between the two branches.
  macros[0]->AddPoint(S[0]);
  macros[1]->AddPoint(E[0]);
  for (size_t i = 1; i < n; ++i) {
    _face->AddBoundingCell(edges[i], 1, loop, pcurves[i]);
    // The last edge returns to the first vertex instead of taking a new one, which closes the
    // loop, so n edges use n vertices.
    KROVertex* next = i + 1 < n ? vertices[i + 1] : first;
    KROMacroPoint* nextMacro = dynamic_cast<KROMacroPoint*>(next->GetPoint());
    KROMacroPoint* curMacro = dynamic_cast<KROMacroPoint*>(cur->GetPoint());
    // S is tried before E, so a pcurve whose two ends both meet the current point is taken along
    // its own direction. currentPoint then moves to the opposite end, for the next pcurve to meet.
    if (meets(S[i], currentPoint)) {
      edges[i]->AddBoundingCell(cur, 1, nullptr, S[i]);
      edges[i]->AddBoundingCell(next, -1, nullptr, E[i]);
      edges[i]->SetGeometryOrientation(1);
      curMacro->AddPoint(S[i]);
      nextMacro->AddPoint(E[i]);
      currentPoint = E[i];
    } else if (meets(E[i], currentPoint)) {
      edges[i]->AddBoundingCell(cur, 1, nullptr, E[i]);
      edges[i]->AddBoundingCell(next, -1, nullptr, S[i]);
      edges[i]->SetGeometryOrientation(-1);
      curMacro->AddPoint(E[i]);
      nextMacro->AddPoint(S[i]);
      currentPoint = S[i];
    } else {
      RaiseHole(hole);
    }
    cur = next;
  }
  // The last edge was tied to the first vertex without comparing points, so closure is tested
  // here. Sides A to B, B to C and C to D pass one by one and then raise, because D is not A.
  if (firstPoint->GetMathPoint().DistanceTo(currentPoint->GetMathPoint()) > _tolerance)
    RaiseHole("<<< ERROR : KROFaceOperator::FillLoop >>>  J'ai trouve un trou entre le debut et la fin ");
  for (size_t i = 0; i < n; ++i) {
    Report(KROPLXJournal::Creation, pcurves[i], edges[i], nullptr);
    Report(KROPLXJournal::Creation, edges[i], _face, nullptr);
  }
  OrientLoop(loop);
}

void KROFaceOperator::FillLoopAuto(KROLoop* loop, int count, KROPCurve* const* pcurves) {
  kro_prims::LogItem item;
  if (item.Records()) {
    const KROString l = KROPLXInitItem(loop), a = KROPLXInitItem(pcurves, count);
    KROPLXLogBook::GetStream() << "    " << Identifier() << "->FillLoopAuto(" << l.c_str() << ", " << count << ", "
                               << a.c_str() << ");" << "\n";
  }
  if (count <= 0 || !pcurves) KRO_PRIMS_RAISE_NULL();
  if (count == 1) {
    FillClosedLoop(loop, pcurves[0]);
    _automatic = 0;
    return;
  }
  KROGeoFactory* factory = GetFactory();
  const size_t n = static_cast<size_t>(count);
  LoopEdges made = MakeLoopEdges(_workingBody, factory, n, pcurves, false);
  const std::vector<KROEdge*>& edges = made.edges;
  const std::vector<KROVertex*>& vertices = made.vertices;
  const std::vector<KROMacroPoint*>& macros = made.macros;
  const std::vector<KROPointOnEdgeCurve*>& S = made.S;
  const std::vector<KROPointOnEdgeCurve*>& E = made.E;
  // The pcurves must come head to tail, each in the loop's direction, as no end points are
  // compared. With n = 4, edge 0 runs from vertex 0 to vertex 1, and vertex 0 gathers E[3] and
  // S[0].
  for (size_t i = 0; i < n; ++i) {
    const size_t next = (i + 1) % n;
    const size_t previous = (i + n - 1) % n;
    edges[i]->AddBoundingCell(vertices[i], 1, nullptr, S[i]);
    edges[i]->AddBoundingCell(vertices[next], -1, nullptr, E[i]);
    macros[i]->AddPoint(E[previous]);
    macros[i]->AddPoint(S[i]);
    _face->AddBoundingCell(edges[i], 1, loop, pcurves[i]);
  }
  for (size_t i = 0; i < n; ++i) {
    Report(KROPLXJournal::Creation, pcurves[i], edges[i], nullptr);
    Report(KROPLXJournal::Creation, edges[i], _face, nullptr);
  }
  OrientLoop(loop);
  _automatic = 0;
}

// ---------------------------------------------------------------- public operations

int KROFaceOperator::Run() {
  return RunRecorded(KROOperFace, [this]() {
    // A face built by the box constructor or by AddInternalLoop is kept. Otherwise the surface and
    // the pcurves are checked again, since they may have been removed from the factory after the
    // constructor.
    if (_done) return;
    KROTopOpCheckArgument(_surface, "the surface of the face");
    KROTopOpCheckArguments(_count, _boundary.get(), "a pcurve of the face");
    MakeFace();
  });
}

KROFace* KROFaceOperator::GetFace() const {
  kro_prims::LogItem item;
  KROString name;
  if (item.Records()) {
    name = KROPLXDeclarItem("KROFace");
    KROPLXLogBook::GetStream() << "    " << name.c_str() << " = " << Identifier() << "->GetFace();" << "\n";
  }
  FreezeResult("KROFaceOperator");
  if (item.Opened() && _face) KROPLXStoreItem(_face, name);
  return _face;
}

void KROFaceOperator::AddInternalLoop(int count, KROPCurve* const* pcurves) {
  KROTopOpCheckArguments(count, pcurves, "a pcurve of the inner loop");
  kro_prims::LogItem item;
  if (item.Records()) {
    const KROString a = KROPLXInitItem(pcurves, count);
    KROPLXLogBook::GetStream() << "    " << Identifier() << "->AddInternalLoop(" << count << ", " << a.c_str()
                               << ");" << "\n";
  }
  if (!GetFactory() || count <= 0 || !pcurves) KRO_PRIMS_RAISE_NULL();
  // An inner loop needs a face to belong to, so the outer boundary is built now if that has not
  // happened yet, and a later Run has nothing left to build.
  if (!_done) MakeFace();
  // OrientLoop wants no positive area at location -1. The loop joins the face before it is filled,
  // because FillLoop binds each edge to the face and the loop together.
  KROLoop* inner = _workingBody->CreateLoop(-1);
  _face->AddDomain(inner);
  FillLoop(inner, count, pcurves);
  HandOver();
}

// ---------------------------------------------------------------- crossing diagnostic

void KROFaceOperator::CheckCrossing() const {
  kro_prims::LogItem item;
  if (item.Records()) KROPLXLogBook::GetStream() << "    " << Identifier() << "->CheckCrossing();" << "\n";
  if (!_face) return;
  std::unique_ptr<KROBoundaryIterator> it(_face->CreateBoundaryIterator());
  KROTopologicalOperator dumper(GetFactory(), nullptr, nullptr);
  KROPLXOutput::std_out << " Dump de la face :" << "\n";
  dumper.Dump(_face, &KROPLXOutput::std_out);
  int16_t o1 = 0;
  while (KROCell* c1 = it->Next(&o1)) {
    if (c1->GetDimension() != 1) continue;
    // A duplicate is walked so that the outer iterator keeps its place. Both are freed by their
    // unique_ptr when CrossingEdge raises, which also ends the search at the first crossing.
    std::unique_ptr<KROBoundaryIterator> inner(it->Duplicate());
    int16_t o2 = 0;
    while (KROCell* c2 = inner->Next(&o2)) {
      if (c2->GetDimension() != 1) continue;
      KROPLXOutput::std_out << "Recherche Crossing Edge :" << "\n";
      dumper.Dump(c1, &KROPLXOutput::std_out);
      dumper.Dump(c2, &KROPLXOutput::std_out);
      if (c1 != c2) CrossingEdge(static_cast<KROEdge*>(c1), o1, static_cast<KROEdge*>(c2), o2);
    }
  }
}

void KROFaceOperator::CrossingEdge(KROEdge* first, int16_t firstOrientation, KROEdge* second,
                                   int16_t secondOrientation) const {
  kro_prims::LogItem item;
  if (item.Records()) {
    const KROString a = KROPLXInitItem(first), b = KROPLXInitItem(second);
    KROPLXLogBook::GetStream() << "    " << Identifier() << "->CrossingEdge(" << a.c_str() << ", " << firstOrientation
                               << ", " << b.c_str() << "," << secondOrientation << ");" << "\n";
  }
  KROEdge* edges[2] = {first, second};
  const int16_t orientations[2] = {firstOrientation, secondOrientation};
  KROPCurve* pcurves[2] = {nullptr, nullptr};
  KROPointOnEdgeCurve* starts[2] = {nullptr, nullptr};
  KROPointOnEdgeCurve* ends[2] = {nullptr, nullptr};
  for (int k = 0; k < 2; ++k) {
    KROEdge* e = edges[k];
    pcurves[k] = e->GetGeometryOnFace(_face, orientations[k]);
    KROVertex* v1 = nullptr;
    KROVertex* v2 = nullptr;
    e->GetVertices(&v1, &v2);
    // Start and end follow the direction of the edge in the loop, so at -1 the two vertices change
    // places. The side passed to GetGeometryOnEdge stays with the vertex, 1 for v1 and -1 for v2,
    // as in the fill methods.
    if (orientations[k] == 1) {
      starts[k] = v1 ? v1->GetGeometryOnEdge(e, 1) : nullptr;
      ends[k] = v2 ? v2->GetGeometryOnEdge(e, -1) : nullptr;
    } else if (orientations[k] == -1) {
      starts[k] = v2 ? v2->GetGeometryOnEdge(e, -1) : nullptr;
      ends[k] = v1 ? v1->GetGeometryOnEdge(e, 1) : nullptr;
    } else {
      KROPLXOutput::std_out << (k == 0 ? "CrossingEdge : Bad orientation 1" : "CrossingEdge : Bad orientation 2")
                            << "\n";
      KRO_PRIMS_RAISE_BAD_TOPOLOGY();
    }
    if (!pcurves[k]) KRO_PRIMS_RAISE_BAD_TOPOLOGY();
  }
  KROGeoFactory* factory = GetFactory();
  KROSurface* surface = _face->GetSurface();
  KROIntersectionPCrvPCrv* intersection =
      CreateIntersection(factory, starts[0], ends[0], pcurves[0], starts[1], ends[1], pcurves[1]);
  // A missing point is confused with nothing, so an intersection is never excused by an end that
  // has no point. The answer is read before the operator is removed.
  auto confused = [&](KROPoint* a, KROPoint* b) {
    if (!a || !b) return false;
    KROConfusionOnSurface* c = CreateConfusionOnSurface(a, b, _tolerance > 0.0 ? _tolerance : 0.0, surface);
    const bool answer = c->IsConfused() != 0;
    c->Remove();
    return answer;
  };
  bool crossing = false;
  intersection->BeginningPoint();
  while (!crossing && intersection->NextPoint()) {
    KROPLXOutput::std_out << " ---> CrossingEdge : Intersection entre les Edges ... " << "\n";
    KROPointOnEdgeCurve* point = intersection->GetPointOnEdgeCurve();
    // Neighbouring edges meet at their common vertex, so a point on an end of the first edge is
    // allowed. The ends of the second edge are not compared.
    if (confused(point, ends[0])) {
      KROPLXOutput::std_out << "                     Intersection = end POEC ... " << "\n";
    } else if (confused(point, starts[0])) {
      KROPLXOutput::std_out << "                     Intersection = start POEC ... " << "\n";
    } else {
      KROPLXOutput::std_out << ">>>>>>>>>>>>> CrossingEdge : il y a Crossing" << "\n";
      crossing = true;
    }
    // The point is removed even when it is a crossing, as the raise waits until after the
    // clean-up. IsValidObject passes over a point that is already gone.
    if (point && factory->IsValidObject(point)) factory->Remove(point, 1);
  }
  if (!crossing) {
    intersection->BeginningConfusion();
    // Edges that lie on each other over a stretch count as crossing too, and one such stretch is
    // enough. The search is skipped when a crossing point was found.
    if (intersection->NextConfusion()) {
      KROPLXOutput::std_out << ">>>>>>>>>>>>> CrossingEdge : Confusion entre les Edges ... " << "\n";
      crossing = true;
    }
  }
  // The operator is removed before the raise; otherwise the error path would leave it behind.
  intersection->Remove();
  if (crossing) KRO_PRIMS_RAISE_BAD_TOPOLOGY();
}
