/*
 * Builds a solid pyramid from an apex and a base, which is either a triangle through three points
 * or a copy of an existing face. Each constructor checks its input, creates the result body and
 * obtains a base face: the triangle gets its edges from CreateLoop, the copy comes from a skin
 * operator run on the face's pcurves. InternalBuild then walks the base boundary in loop order and
 * raises one planar lateral face per base edge, neighbouring faces sharing the lateral edge
 * between them. Both steps take the body from _result, so it must be set before they run.
 */
#include "KROSolidPyramid.h"

#include <cmath>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROBoundaryIterator.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROLoop.h"
#include "KROMacroPoint.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROPLXOutput.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPrimitivesInternal.h"
#include "KROTopOpArguments.h"
#include "KROShell.h"
#include "KROSkinOperator.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROVertex.h"
#include "KROVolume.h"

namespace {

// A null vertex, or one without a point, yields a default-constructed point instead of an error.
KROMathPoint VertexPosition(KROVertex* v) {
  KROPoint* p = v ? v->GetPoint() : nullptr;
  return p ? p->GetMathPoint() : KROMathPoint();
}

// A new vertex of the body with a new macro point as its point.
KROVertex* NewVertex(KROBody* body, KROGeoFactory* factory) {
  KROVertex* v = body->CreateVertex();
  v->SetPoint(factory->CreateMacroPoint());
  return v;
}

// Gives null when the vertex's point is of another kind. Callers use the result directly, so the
// vertices handed in must carry macro points.
KROMacroPoint* MacroPointOf(KROVertex* v) { return dynamic_cast<KROMacroPoint*>(v->GetPoint()); }

}  // namespace

// ---------------------------------------------------------------- over three points

KROSolidPyramid::KROSolidPyramid(KROGeoFactory* factory, const KROMathPoint& p0, const KROMathPoint& p1,
                                 const KROMathPoint& p2, const KROMathPoint& apex, KROPLXJournalList* journal)
    : KROSolidPrimitive(factory, journal) {
  if (!factory) KRO_PRIMS_RAISE_NULL();
  for (const KROMathPoint* p : {&p0, &p1, &p2, &apex})
    if (!kro_prims::IsFinite(*p)) KRO_PRIMS_RAISE_INVALID("a corner or the apex is not a finite point");
  const double res = kro_prims::Resolution(factory);
  const double L = (p1 - p0).Norm();
  // Written as a negated comparison so that a NaN length is rejected too.
  if (!(L > res)) KRO_PRIMS_RAISE_INVALID("two base corners coincide");
  // From the unit first side, so that no product leaves the doubles.
  const KROMathVector e1 = (p1 - p0) / L;
  // As e1 has unit length, the norm of n is the distance of p2 from the line p0-p1, and x is how
  // far along that line p2 lies. For p0 (0,0,0), p1 (4,0,0) and p2 (1,3,0) this gives L = 4, x = 1
  // and y = 3.
  const KROMathVector n = e1 ^ (p2 - p0);
  const double x = (p2 - p0) * e1;
  const double y = n.Norm();
  if (!(y > res)) KRO_PRIMS_RAISE_INVALID("the base corners are aligned");
  // n / y is the unit normal of the base, so the product is the apex's signed height over it.
  if (!(std::fabs((apex - p0) * (n / y)) > res)) KRO_PRIMS_RAISE_INVALID("the apex lies in the base plane");

  kro_prims::GuardedBuild(
      factory,
      [&]() {
        _result = factory->CreateBody();
        KROPlane* plane = factory->CreatePlane(p0, p1, p2);
        KROFace* base = _result->CreateFace();
        base->SetSurface(plane, 1);
        // Corners in the plane's parameters, which relies on the plane measuring lengths from p0
        // with its first direction towards p1: (0,0), (4,0), (1,3) in the example above. The first
        // corner is repeated because CreateLoop reads one entry past each side's start.
        const KROSurParam params[4] = {KROSurParam(0.0, 0.0), KROSurParam(L, 0.0), KROSurParam(x, y),
                                       KROSurParam(0.0, 0.0)};
        CreateLoop(base, params, 3);
        InternalBuild(base, apex);
      },
      [&]() { _result = nullptr; });
}

// ---------------------------------------------------------------- over a face

KROSolidPyramid::KROSolidPyramid(KROGeoFactory* factory, KROFace* face, const KROMathPoint& apex,
                                 KROPLXJournalList* journal)
    : KROSolidPrimitive(factory, journal) {
  if (!factory || !face) KRO_PRIMS_RAISE_NULL();
  KROTopOpCheckArgument(face, "the base face");
  if (!kro_prims::IsFinite(apex)) KRO_PRIMS_RAISE_INVALID("the apex is not a finite point");

  // The pcurves of each loop in order, with the loop's location.
  struct LoopCurves {
    std::vector<KROPCurve*> pcurves;
    int16_t location = 0;
  };
  std::vector<LoopCurves> loops;
  int outer = -1;
  {
    const std::unique_ptr<KROBoundaryIterator> it(face->CreateBoundaryIterator());
    int16_t orientation = 0, newDomain = 0;
    KRODomain* domain = nullptr;
    while (KROCell* cell = it->Next(&orientation, &domain, &newDomain)) {
      // The iterator flags the first edge of each domain; the empty test makes sure there is an
      // entry to write to even if the flag is not set on the very first edge.
      if (newDomain || loops.empty()) {
        loops.emplace_back();
        loops.back().location = domain ? domain->GetLocation() : 0;
        // Location 1 marks the outer loop and -1, tested further down, an inner one.
        if (loops.back().location == 1) outer = static_cast<int>(loops.size()) - 1;
      }
      KROEdge* edge = dynamic_cast<KROEdge*>(cell);
      KROPCurve* pcurve = edge ? edge->GetGeometryOnFace(face, orientation) : nullptr;
      if (pcurve) loops.back().pcurves.push_back(pcurve);
    }
  }
  // Without an outer loop, or with loops missed, nothing is built.
  if (outer < 0 || static_cast<int32_t>(loops.size()) != face->GetNbDomains()) return;

  const double res = kro_prims::Resolution(factory);
  {
    int16_t sense = 1;
    KROSurface* surface = face->GetSurface(&sense);
    KROPCurve* first = loops[outer].pcurves.empty() ? nullptr : loops[outer].pcurves.front();
    if (surface && first) {
      KROSurParam uv = first->EvalSurParam(first->GetStartParam());
      KROMathPoint q;
      surface->Eval(uv, &q);
      KROMathDirection normal;
      // The distance to a plane is the same from any of its points, so one point of the outer loop
      // is enough. The test applies to planar bases only, and the sign of the normal does not
      // matter because of the absolute value.
      if (surface->EvaluateNormal(uv.GetU(), uv.GetV(), normal) && surface->IsATypeOf(KROTypePlane) &&
          std::fabs((apex - q) * normal) <= res)
        KRO_PRIMS_RAISE_INVALID("the apex lies in the plane of the base");
    }
  }

  kro_prims::GuardedBuild(
      factory,
      [&]() {
        // The base: a face on the same pcurves, made by a skin operator.
        LoopCurves& out = loops[outer];
        const std::unique_ptr<KROSkinOperator> skin(new KROSkinOperator(
            factory, static_cast<int>(out.pcurves.size()), out.pcurves.data(), nullptr, KROBodyFreezeOff, nullptr));
        for (size_t l = 0; l < loops.size(); ++l)
          if (static_cast<int>(l) != outer && loops[l].location == -1 && !loops[l].pcurves.empty())
            skin->AddInternalLoop(static_cast<int>(loops[l].pcurves.size()), loops[l].pcurves.data());
        // The inner loops must be added before the run, and the result and shell are read after
        // it.
        skin->Run();
        KROBody* skinBody = skin->GetResult();
        KROShell* shell = skin->GetShell();
        KROFace* base = nullptr;
        // Cells of the shell are counted from 1.
        if (shell && shell->GetNbCellUses() > 0) base = dynamic_cast<KROFace*>(shell->GetCell(1));

        _result = factory->CreateBody();
        if (base) InternalBuild(base, apex);
        // The skin's body goes; the base face, now used by the pyramid, stays.
        if (skinBody && factory->IsValidObject(skinBody)) factory->Remove(skinBody, 0);
      },
      [&]() { _result = nullptr; });
}

KROSolidPyramid::~KROSolidPyramid() = default;

// ---------------------------------------------------------------- steps

KROLoop* KROSolidPyramid::CreateLoop(KROFace* face, const KROSurParam* params, int n) {
  // Makes a closed polygon of n lines on the face. The face must already have its surface, and
  // params must hold n + 1 entries, the last equal to the first.
  KROGeoFactory* factory = _factory;
  KROBody* body = _result;
  KROSurface* surface = face->GetSurface();
  KROLoop* loop = body->CreateLoop(1);
  face->AddDomain(loop);
  std::vector<KROVertex*> vertices(static_cast<size_t>(n));
  // All vertices come first, since each edge also needs the vertex after it.
  for (int i = 0; i < n; ++i) vertices[static_cast<size_t>(i)] = NewVertex(body, factory);
  for (int i = 0; i < n; ++i) {
    KROVertex* vi = vertices[static_cast<size_t>(i)];
    // The last side wraps round: for n = 3 and i = 2 the next vertex is number 0.
    KROVertex* vn = vertices[static_cast<size_t>((i + 1) % n)];
    KROPLine* line = factory->CreatePLine(params[i], params[i + 1], surface);
    KROEdgeCurve* curve = factory->CreateEdgeCurve(line, 1);
    KROPointOnEdgeCurve* start = factory->CreatePointOnEdgeCurve(line, line->GetStartParam(), curve);
    KROPointOnEdgeCurve* end = factory->CreatePointOnEdgeCurve(line, line->GetEndParam(), curve);
    KROEdge* edge = body->CreateEdge();
    edge->AddBoundingCell(vn, -1);
    edge->AddBoundingCell(vi, 1);
    // The edge enters the loop without a pcurve; the line is set on the face below, once the edge
    // has its curve.
    face->AddBoundingCell(edge, 1, loop, nullptr);
    MacroPointOf(vi)->AddPoint(start);
    MacroPointOf(vn)->AddPoint(end);
    vi->SetGeometryOnEdge(edge, 1, start);
    vn->SetGeometryOnEdge(edge, -1, end);
    edge->SetCurve(curve, 1);
    edge->SetGeometryOnFace(face, 1, line);
  }
  loop->Done();
  return loop;
}

// Needs a base whose loops are already bounded and whose edges have pcurves; the lateral faces
// take over its edges rather than making new ones.
void KROSolidPyramid::InternalBuild(KROFace* base, const KROMathPoint& apex) {
  KROGeoFactory* factory = _factory;
  KROBody* body = _result;
  KRODomain* lump = body->CreateDomain(3, 3, 3);
  body->AddDomain(lump);
  KROVolume* volume = body->CreateVolume();
  lump->AddCell(volume, 1);
  KRODomain* shell = body->CreateDomain(2, 3, 1);
  volume->AddDomain(shell);
  KROVertex* top = NewVertex(body, factory);

  // The base's side in the volume, from where the apex lies.
  const std::unique_ptr<KROBoundaryIterator> it(base->CreateBoundaryIterator());
  // Counts the edges over all loops, holes included; there is one lateral edge and one lateral
  // face for each.
  int n = 0;
  while (it->Next()) ++n;
  it->Reset();
  int16_t o1 = 1;
  KROCell* firstCell = it->Next(&o1);
  KROEdge* firstEdge = dynamic_cast<KROEdge*>(firstCell);
  int16_t sF = 1;
  KROSurface* surface = base->GetSurface(&sF);
  KROPCurve* pcurve = firstEdge ? firstEdge->GetGeometryOnFace(base, o1) : nullptr;
  // Without a pcurve or surface the apex side cannot be found: the method reports it and returns
  // before the base is put in the volume and before the body is completed.
  if (!pcurve || !surface) {
    KROPLXOutput::std_err << "Erreur, il manque de la geometrie sur la face support" << "\n";
    KROPLXOutput::std_err << "PCurve=" << static_cast<const void*>(pcurve) << "\n";
    return;
  }
  const KROSurParam uv = pcurve->EvalSurParam(pcurve->GetStartParam());
  KROMathPoint q;
  surface->Eval(uv, &q);
  KROMathDirection normal;
  surface->EvaluateNormal(uv.GetU(), uv.GetV(), normal);
  // Tells whether the apex lies on the side the surface normal points to, seen from the start of
  // the first edge's pcurve.
  const int16_t s = ((apex - q) * normal) >= 0.0 ? 1 : -1;
  // With sF and o1 both 1, an apex on the normal's side gives E = 1 for the base and -1 for the
  // lateral faces; an apex on the other side swaps the two.
  const int16_t E = static_cast<int16_t>(s * sF * o1);
  volume->AddBoundingCell(base, E, shell);

  // Lateral edges from the apex (their start).
  std::vector<KROEdge*> lateral(static_cast<size_t>(n));
  // Only the apex end is set here. The base end is added when the walk below reaches that vertex.
  for (int k = 0; k < n; ++k) {
    lateral[static_cast<size_t>(k)] = body->CreateEdge();
    lateral[static_cast<size_t>(k)]->AddBoundingCell(top, 1);
  }
  // The line of a lateral edge on a lateral face: its edge curve is made
  // from the first one and extended by the second.
  auto attach = [&](KROEdge* edge, KROPLine* line) {
    if (KROEdgeCurve* curve = edge->GetCurve())
      curve->AddCurve(line, 0.0, 1);
    else
      edge->SetCurve(factory->CreateEdgeCurve(line, 1), 1);
  };

  it->Reset();
  // k counts edges across all loops, while k0 keeps the index of the current loop's first lateral
  // edge. After a triangular outer loop, a hole starts with k0 = 3.
  int k = 0, k0 = 0;
  KROVertex* loopFirst = nullptr;
  int16_t o = 0, newDomain = 0;
  KRODomain* domain = nullptr;
  while (KROCell* cell = it->Next(&o, &domain, &newDomain)) {
    KROEdge* c = dynamic_cast<KROEdge*>(cell);
    if (!c || cell->GetDimension() != 1) {
      KROPLXOutput::std_err << " ERROR in Pyramid :: InternalBuild " << "\n";
      break;
    }
    KROVertex* L = nullptr;
    KROVertex* M = nullptr;
    c->GetVertices(&L, &M);
    // V and W are the edge's ends in loop order, so they are swapped when the loop runs against
    // the edge.
    KROVertex* V = o == 1 ? L : M;
    KROVertex* W = o == 1 ? M : L;
    KROEdge* latK = lateral[static_cast<size_t>(k)];
    if (newDomain || k == 0) {
      k0 = k;
      loopFirst = V;
      latK->AddBoundingCell(V, -1);
    }
    KROEdge* latNext = nullptr;
    // Back at the loop's first vertex, the first lateral edge is reused, which closes the ring. In
    // a triangle, faces 0 and 1 open lateral edges 1 and 2, and face 2 returns to edge 0. The
    // index k + 1 stays below n only because each loop ends where it began.
    if (W == loopFirst) {
      latNext = lateral[static_cast<size_t>(k0)];
    } else {
      latNext = lateral[static_cast<size_t>(k + 1)];
      latNext->AddBoundingCell(W, -1);
    }

    // The lateral face over c: its loop runs from the apex to V, along c to
    // W and back to the apex. Its plane goes through the apex, V and W in
    // loop order, so that the loop runs counter-clockwise on it; its normal
    // points out of the solid when the base's does (side -E).
    KROFace* g = body->CreateFace();
    KROLoop* loop = body->CreateLoop(1);
    g->AddDomain(loop);
    volume->AddBoundingCell(g, static_cast<int16_t>(-E), shell);
    const KROMathPoint pv = VertexPosition(V), pw = VertexPosition(W);
    KROPlane* plane = factory->CreatePlane(apex, pv, pw);
    g->SetSurface(plane, 1);
    KROSurParam ua, uvV, uvW;
    plane->GetParamOfPoint(apex, ua);
    plane->GetParamOfPoint(pv, uvV);
    plane->GetParamOfPoint(pw, uvW);
    KROPLine* lineK = factory->CreatePLine(ua, uvV, plane);
    KROPLine* lineNext = factory->CreatePLine(ua, uvW, plane);
    // Must precede the points below, which need the edge curve. In a triangle, lateral edge 0 gets
    // its curve from face 0 and its second line from face 2, while edge 1 gets them from faces 0
    // and 1.
    attach(latK, lineK);
    attach(latNext, lineNext);

    KROEdgeCurve* curveK = latK->GetCurve();
    // End points are made for latK only. Each lateral edge is latK once, so it gets a single pair,
    // and the apex's macro point collects one point per lateral edge.
    KROPointOnEdgeCurve* start = factory->CreatePointOnEdgeCurve(lineK, lineK->GetStartParam(), curveK);
    KROPointOnEdgeCurve* end = factory->CreatePointOnEdgeCurve(lineK, lineK->GetEndParam(), curveK);
    MacroPointOf(top)->AddPoint(start);
    MacroPointOf(V)->AddPoint(end);
    top->SetGeometryOnEdge(latK, 1, start);
    V->SetGeometryOnEdge(latK, -1, end);

    // c's line on the lateral plane runs along c's edge curve.
    int16_t oc = 1;
    KROEdgeCurve* curveC = c->GetCurve(&oc);
    KROSurParam uvL, uvM;
    plane->GetParamOfPoint(VertexPosition(L), uvL);
    plane->GetParamOfPoint(VertexPosition(M), uvM);
    // The direction follows the edge curve, not the loop; the loop's direction is carried by o
    // when c is added to the face.
    KROPLine* lineC = oc == 1 ? factory->CreatePLine(uvL, uvM, plane) : factory->CreatePLine(uvM, uvL, plane);
    if (curveC) curveC->AddCurve(lineC, 0.0, 1);

    // The orientations 1, o and -1 make the loop run from the apex to V, on to W and back to the
    // apex.
    g->AddBoundingCell(latK, 1, loop, lineK);
    latK->SetGeometryOnFace(g, 1, lineK, start, end);
    g->AddBoundingCell(c, o, loop, lineC);
    g->AddBoundingCell(latNext, -1, loop, lineNext);
    loop->Done();
    ++k;
  }
  body->Completed(1, "KROSolidPyramid");
}
