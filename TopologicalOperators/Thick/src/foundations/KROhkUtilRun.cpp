// Context look-ups of the thickness stages.
#include "KROhkUtilRun.h"
#include "KROhkRepBreak.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "KROBody.h"
#include "KROBorderForPocketOffset.h"
#include "KROCrvLimits.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROEdgeCurveComputation.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMathConstants.h"
#include "KROMathPlane.h"
#include "KROOffSurAtt.h"
#include "KROOrderedCellsIter.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROPNurbs.h"
#include "KROPSpline.h"
#include "KROMathVector2D.h"
#include "KROSurLimits.h"
#include "KROPLXOutput.h"
#include "KROPlane.h"
#include "KROPointOnEdgeCurve.h"
#include "KROProjectionOperators.h"
#include "KROSurface.h"
#include "KROTopOpErrorCommon.h"
#include "KROTopOpIntError.h"
#include "KROTypeCodes.h"
#include "KROVertex.h"
#include "KROhkAccuPt.h"
#include "KROhkContext.h"
#include "KROhkImport.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkFaceRep.h"
#include "KROhkSubset.h"
#include "KROhkGEdge.h"
#include "KROhkPoint.h"
#include "KROhkSurfRep.h"
#include "KROhkUtil.h"
#include "KROhkVertexRep.h"

namespace {
const char kUnit[] = "TopologicalOperators/ThickBase.m/src/KROhkUtil";
// The unit's row in the debug pilot's table.
const int kDebugRow = 47;

int16_t Trace() { return KROhkDbgPilot::Get()->GetDbg(kDebugRow); }

// The cast is unchecked: it relies on curves holding nothing but a KROBorderForPocketOffset under
// NormalSurfKey.
const KROBorderForPocketOffset* BorderOf(const KROhkContext* context, const KROCurve* curve) {
  return curve ? static_cast<const KROBorderForPocketOffset*>(
                     curve->GetAttribute(context->GetKey(KROhkContext::NormalSurfKey)))
               : nullptr;
}
}  // namespace

// Looks for the cell in the domains of the initial body whose low dimension is 2. An edge that is
// not found itself may be answered by an equivalent edge of the domain, so the result can differ
// from the argument. There is no null return: a cell found nowhere fails with 4726.
KROCell* KROhkUtilRun::FindBoundingCell(const KROhkContext* context, KROCell* cell) {
  KROBody* body = context->GetInitialBody();
  for (int32_t d = 1; d <= body->GetNbDomains(); ++d) {
    KRODomain* domain = body->GetDomain(d);
    if (!domain) KROhkFail(4725, kUnit);
    if (domain->GetLowDimension() != 2) continue;
    KROListPtrKROCell cells;
    domain->GetAllCells(cells);
    for (int32_t i = 1; i <= cells.Size(); ++i)
      if (cells[i] == cell) return cell;
    // Equivalent edges are tried before the next domain is opened, so an equivalent edge in an
    // earlier domain wins over the edge itself in a later one.
    if (!cell || cell->GetDimension() != 1) continue;
    for (int32_t i = 1; i <= cells.Size(); ++i)
      if (cells[i]->GetDimension() == 1 &&
          KROhkUtil::AreEquivalentEdges(static_cast<KROEdge*>(cells[i]), static_cast<KROEdge*>(cell)))
        return cells[i];
  }
  KROhkFail(4726, kUnit);
}

// The attribute found directly for the surface has priority; failing that, it is taken from the
// surface's representation. Callers that pass 0 for required must be ready for null, the others
// get a failure with 4715 instead.
KROOffSurAtt* KROhkUtilRun::GetOffSurAtt(const KROhkContext* context, const KROSurface* surface, int required) {
  KROOffSurAtt* att = KROOffSurAtt::Find(context, surface);
  if (!att) {
    const KROhkSurfRep* rep = KROhkSurfRep::Find(context, surface);
    if (rep) att = rep->GetOffSurAtt();
  }
  if (!att && required) KROhkFail(4715, kUnit);
  return att;
}

// Returns the first plane in chain order that coincides with the given one and whose attribute was
// created in the mode kind, or null. Sharing the plane this way depends on both tests below, on
// distance and on direction.
KROPlane* KROhkUtilRun::FindOffsetPlane(const KROhkContext* context, const KROMathPlane& plane, int16_t kind) {
  KROhkChainMaster* chain = const_cast<KROhkContext*>(context)->GetChain(KROhkContext::OfSur);
  const double r = context->GetTolerance();
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e)) {
    const KROOffSurAtt* att = KROOffSurAtt::Cast(e);
    if (!att || att->GetCreationMode() != kind) continue;
    KROSurface* s = att->GetInitSurface();
    if (!s || !s->IsATypeOf(KROTypePlane)) continue;
    KROPlane* candidate = static_cast<KROPlane*>(s);
    const KROMathPlane m = candidate->GetMathPlane();
    // The distance of one point is not enough, since a tilted plane can pass through the
    // candidate's origin as well; the test on the normals excludes it.
    if (std::fabs(plane.GetSignedDistance(m.GetOrigin())) > r) continue;
    // The cross product vanishes for opposite normals as well as for equal ones, so a plane facing
    // the other way is accepted too.
    const KROMathVector cross = KROMathVector(m.GetNormal()) ^ KROMathVector(plane.GetNormal());
    if (cross.Norm() > KROEpsilon) continue;
    return candidate;
  }
  return nullptr;
}

// Chooses, among the point and its twins, the one closest in surface parameters to the place where
// the p-curve ends at poec, and creates a new twin there when none lies within the tolerance. The
// caller must go on with the returned point, which may not be the one passed in. A null point is
// returned as it is.
KROhkAccuPt* KROhkUtilRun::OptimizeEndAccuptIfNeeded(KROhkAccuPt* point, const KROPointOnEdgeCurve* poec,
                                                     const KROPCurve* pcurve) {
  if (!point) return point;
  KROCrvParam t;
  const bool found = poec && pcurve && poec->GetParamOnCurve(pcurve, t);
  const double r = point->GetContext()->GetTolerance();
  const KROSurface* surface = pcurve ? pcurve->GetSurface() : nullptr;
  KROSurParam uv;
  if (point->IsAlone()) {
    // A point without twins keeps its place, unless the p-curve ends whole
    // periods away from it (faces of one closed surface meeting on its
    // closing line: the vertex's thick point holds the surface once, at
    // one border): it gets its twin there.
    if (!found || !surface) return point;
    uv = pcurve->EvalSurParam(t);
    if (!ArePeriodsApart(surface, uv, point->GetSurParam(), r)) return point;
  } else {
    // With several twins there is no telling which one is meant without the p-curve's parameter,
    // so its absence is an error here, while a lone point is simply returned.
    if (!found) KROhkFail(4727, kUnit);
    // Where the p-curve ends, taken into the surface's limits unless it
    // stands on them within the resolution already (just past the closing
    // border of a periodic surface, the period would bring it to the
    // other border, away from its own twin).
    KROhkUtil::AdjustPCrvParamInSurface(pcurve, t, uv);
    const KROSurParam raw = pcurve->EvalSurParam(t);
    KROSurLimits limits;
    surface->GetLimits(limits);
    // Say u runs from 0 to 10 with period 10, and r is 0.001. A raw u of 10.0005 is kept and
    // matches the twin at 10; brought back by a period it would be 0.0005 and match the twin at 0.
    if (!limits.IsEmpty() && limits.IsContaining(raw, r)) uv = raw;
  }
  // The distance is measured in parameters and not in space, where twins on opposite closing
  // borders would coincide and could not be told apart.
  auto squareDist = [&](const KROhkAccuPt* a) {
    const KROSurParam q = a->GetSurParam();
    const double du = q.GetU() - uv.GetU(), dv = q.GetV() - uv.GetV();
    return du * du + dv * dv;
  };
  KROhkAccuPt* best = point;
  const double initial = squareDist(point);
  double bestSqd = initial;
  // The twins form a ring, so the walk ends on coming back to the starting point. A lone point
  // gets here too, and the loop relies on GetNextTwin giving that point itself.
  for (KROhkAccuPt* a = point->GetNextTwin(); a != point; a = a->GetNextTwin()) {
    const double d = squareDist(a);
    // A twin must be closer by more than KROEpsg to take over, so in a near tie the point passed
    // in, or the twin met first, is kept.
    if (d < bestSqd - KROEpsg) {
      best = a;
      bestSqd = d;
    }
  }
  KROhkAccuPt* created = nullptr;
  // bestSqd is a squared distance, hence the comparison with the square of the tolerance.
  if (bestSqd > r * r) {
    // The new point shares the surface representation of the old one and gets its parameters
    // before it joins the ring, so later calls can find it as a twin.
    created = new KROhkAccuPt(point->GetContext(), point->GetSurfRep(), 1);
    created->SetSurParam(uv);
    created->MergeWithChain(point);
    best = created;
  }
  if (best != point && Trace()) {
    KROPLXOutput::std_out << "KROhkUtil::OptimizeEndAccuptIfNeeded(" << point->GetShortClassName() << "#"
                          << point->GetNumber() << " , pcrv." << pcurve->GetPersistentTag() << " ,poec."
                          << poec->GetPersistentTag() << "\n     -> BestAcpt=" << best->GetNumber()
                          << " CreatedAccupt=" << (created ? created->GetNumber() : 0) << " BestSqd=" << bestSqd
                          << " InitialSqd=" << initial << "\n";
  }
  return best;
}

// True when a and b differ by at least one whole period and, once the periods are taken off, lie
// within the tolerance. Two equal places give false, because nothing was shifted.
// OptimizeEndAccuptIfNeeded uses this to decide whether a lone point needs a twin.
bool KROhkUtilRun::ArePeriodsApart(const KROSurface* surface, const KROSurParam& a, const KROSurParam& b,
                                   double tolerance) {
  if (!surface) return false;
  const double d[2] = {a.GetU() - b.GetU(), a.GetV() - b.GetV()};
  const double period[2] = {surface->IsUPeriodic() ? surface->GetUPeriod() : 0.0,
                            surface->IsVPeriodic() ? surface->GetVPeriod() : 0.0};
  double rest[2];
  bool shifted = false;
  for (int k = 0; k < 2; ++k) {
    // With a u period of 10, a at 10.0002 and b at 0, n is 1 and the rest is 0.0002. In a
    // direction without a period n stays 0, and the whole difference counts as the rest.
    const double n = period[k] > 0.0 ? std::round(d[k] / period[k]) : 0.0;
    rest[k] = d[k] - n * period[k];
    shifted = shifted || n != 0.0;
  }
  return shifted && std::hypot(rest[0], rest[1]) <= tolerance;
}

// Carries poec through the border attached to its p-curve on surface, then looks for a place of
// the thick point on surfaceObject with those parameters. Returns 1 on a match and puts its
// zero-based position in index, which may be null; on 0 index is left as it was.
int KROhkUtilRun::MatchTptSurParam(const KROhkPoint* thickPoint, const KROPointOnEdgeCurve* poec,
                                   const KROSurface* surface, const KROSurface* surfaceObject, int* index) {
  if (!thickPoint || !poec || !surface) return 0;
  const KROhkContext* context = thickPoint->GetContext();
  const KROEdgeCurve* ecrv = poec->GetEdgeCurve();
  if (!ecrv) return 0;
  KROListPtr<KROPCurve> pcurves;
  ecrv->GetPCurvesOn(surface, pcurves);
  for (int k = 1; k <= pcurves.Size(); ++k) {
    const KROBorderForPocketOffset* border = BorderOf(context, pcurves[k]);
    // The first p-curve that has a border decides alone: if it gives no parameter or no match, the
    // answer is 0 and the remaining p-curves are not tried.
    if (!border) continue;
    KROCrvParam t;
    if (!poec->GetParamOnCurve(pcurves[k], t)) return 0;
    const KROSurParam mapped = border->GetSurParam(t.GetParam());
    const double r = context->GetTolerance();
    for (int i = 0; i < thickPoint->GetNbSurfaces(); ++i) {
      if (thickPoint->GetSurface(i) != surfaceObject) continue;
      const KROSurParam p = thickPoint->GetSurParam(i);
      // No period is taken off here, so a place one whole period away does not match.
      if (std::hypot(p.GetU() - mapped.GetU(), p.GetV() - mapped.GetV()) < r) {
        if (index) *index = i;
        return 1;
      }
    }
    return 0;
  }
  return 0;
}

// Widens limits by the box of the curve on the surface and does not reset it, so calls for several
// curves gather one common box. The border is used when it leads to this very surface; otherwise
// the part of the curve between the edge's vertices is projected.
void KROhkUtilRun::GetCurveUVLimitsOnSurface(const KROhkContext* context, KROCurve* curve, KROEdge* edge,
                                             KROSurface* surface, KROSurLimits& limits) {
  const KROBorderForPocketOffset* border = BorderOf(context, curve);
  auto widen = [&](const KROSurLimits& box) {
    if (box.IsEmpty()) return;
    // The reference is read first because the assignment below replaces limits as a whole. One
    // that was already set is put back afterwards, and surface serves when there was none.
    const KROSurface* reference = limits.GetReference();
    if (limits.IsEmpty())
      limits = box;
    else
      limits.Widen(box);
    limits.SetReference(reference ? reference : surface);
  };
  if (border && border->GetSurface() == surface) {
    // The border maps the curve's parameters linearly onto the surface:
    // the box of the segment between the images of the curve's ends.
    KROCrvLimits range;
    curve->GetLimits(range);
    const KROSurParam a = border->GetSurParam(range.GetLow().GetParam());
    const KROSurParam b = border->GetSurParam(range.GetHigh().GetParam());
    widen(KROSurLimits(a, b));
    return;
  }
  // The edge is needed for the projection alone, so a caller may pass null when the border route
  // applies.
  if (!edge) KROhkFail(4717, kUnit);
  KROCrvParam p0, p1;
  const KROEdgeCurve* ecrv = edge->GetCurve();
  if (!ecrv || !edge->GetVerticesParamsOnEdgeCurve(&p0, &p1)) KROhkFail(4717, kUnit);
  KROCrvParam q0 = ecrv->GetParamOnCurve(p0, curve), q1 = ecrv->GetParamOnCurve(p1, curve);
  // The curve may run against the edge curve, which reverses the two parameters, while the range
  // must go from low to high.
  if (q0.GetParam() > q1.GetParam()) std::swap(q0, q1);
  // Refuses a range of zero length; written as a negation, the test also refuses parameters that
  // are not numbers.
  if (!(q1.GetParam() > q0.GetParam())) KROhkFail(4717, kUnit);
  const KROCrvLimits range(q0, q1);
  KROSurLimits within;
  surface->GetLimits(within);
  KROProjectionCrvSur projection(context->GetFactory(), curve, surface);
  projection.SetLimits(range, within);
  projection.Run();
  const int n = projection.GetNumberOfSolutions();
  if (n <= 0) KROhkFail(4718, kUnit);
  for (int i = 1; i <= n; ++i) {
    // Beginning stands before the first solution, so solution i is reached after i steps. Each
    // turn starts again from there, and the boxes of all the solutions are joined in limits.
    projection.Beginning();
    for (int k = 0; k < i; ++k) projection.NextSolution();
    KROSurLimits box;
    projection.GetParamBox(box);
    widen(box);
  }
}

// Brings the body's untouched faces into the run, in the order of the iterator. When stop returns
// true for a face, the whole walk ends before that face, and the faces already copied stay. A null
// stop walks through all of them.
void KROhkUtilRun::CopyInitialFaces(KROBody* body, KROhkContext* context, StopFct stop, void* data) {
  KROOrderedCellsIter it(body, 2);
  while (KROFace* face = it.NextFace()) {
    if (stop && stop(face, data)) return;
    KROOffSurAtt* att = KROOffSurAtt::Find(context, face->GetSurface());
    if (!att) KROhkFail(4708, kUnit);
    // Only the faces still untouched come in: the others are already in
    // the run, offset or copied.
    std::vector<KROFace*> untouched;
    // The list is asked for again at each face, because a face copied earlier in this loop no
    // longer counts as untouched.
    att->GetUntouchedFaces(&untouched);
    if (std::find(untouched.begin(), untouched.end(), face) == untouched.end()) continue;
    // The face is copied where it stands, so its surface must have a representation at offset 0.0
    // before the import.
    if (!att->GetSurfRep(0.0, 1)) KROhkFail(4709, kUnit);
    KROhkImport::CopyInitialFace(context, face, 1);
  }
}

namespace {
// The one initial rep every initial ancestor of the rep comes from; null
// when there are several or none.
const KROhkVertexRep* SingleAncestor(const KROhkVertexRep* rep) {
  if (!rep) return nullptr;
  const std::vector<KROhkVertexRep*> ancestors = rep->GetAncestors();
  return ancestors.size() == 1 ? ancestors.front() : nullptr;
}
}  // namespace

// Returns 1 when start and end follow the edge's own direction, -1 when they run against it, and 0
// when that cannot be told. Note that 1 means not inverted. Each end is traced to its single
// initial ancestor, whose vertex is compared with the edge's vertices.
int16_t KROhkUtilRun::AreInverted(const KROhkVertexRep* start, const KROhkVertexRep* end, const KROEdge* edge) {
  int16_t answer = 0;
  const KROhkVertexRep* a = SingleAncestor(start);
  const KROhkVertexRep* b = SingleAncestor(end);
  // Equal vertices, as on a closed edge, say nothing about the direction, so the answer stays 0.
  if (edge && a && b && a->GetVertex() != b->GetVertex()) {
    KROVertex* first = nullptr;
    KROVertex* last = nullptr;
    edge->GetVertices(&first, &last);
    if (a->GetVertex() == first && b->GetVertex() == last)
      answer = 1;
    else if (a->GetVertex() == last && b->GetVertex() == first)
      answer = -1;
  }
  if (Trace())
    KROPLXOutput::std_out << "KROhkUtil::AreInverted(" << (start ? start->GetNumber() : 0) << "-"
                          << (end ? end->GetNumber() : 0) << ", Edge"
                          << (edge ? edge->GetPersistentTag() : 0) << ") ==> " << answer << "\n";
  return answer;
}

// End 0 of the edge representation is taken as the start and end 1 as the end; exchanging them
// would change the sign of the answer.
int16_t KROhkUtilRun::AreInverted(const KROhkBasicEdgeRep* edgeRep, const KROEdge* edge) {
  if (!edgeRep) KROhkFail(4732, kUnit);
  return AreInverted(edgeRep->GetEndVRep(0), edgeRep->GetEndVRep(1), edge);
}

// Filter with the threshold behind a void pointer: it must point to an int32_t, since it is read
// as one without a check. A level equal to the threshold passes.
bool KROhkUtilRun::TrustLevelFilter(KROhkAlgoElt* faceRep, void* threshold) {
  KROhkFaceRep* f = KROhkFaceRep::Cast(faceRep);
  if (!f || !threshold) KROhkFail(4720, kUnit);
  return f->GetTrustLevel() >= *static_cast<const int32_t*>(threshold);
}

// Passes an edge representation when either of two tests succeeds: its ends share exactly one
// ancestor, or one of its p-curves lies on a surface with a side guess other than 2. The second
// argument is not used.
bool KROhkUtilRun::ERepSideKnownFilter(KROhkAlgoElt* element, void*) {
  if (!element) KROhkFail(4721, kUnit);
  KROhkEdgeRep* edgeRep = KROhkEdgeRep::Cast(element);
  if (!edgeRep) KROhkFail(4721, kUnit);
  // Both ends from one initial vertex rep.
  KROhkVertexRep* a = edgeRep->GetEndVRep(0);
  KROhkVertexRep* b = edgeRep->GetEndVRep(1);
  if (a && b) {
    const std::vector<KROhkVertexRep*> fromA = a->GetAncestors(), fromB = b->GetAncestors();
    int common = 0;
    // Ancestors {3, 5} and {5, 8} have one in common and pass at once. {3, 5} and {3, 5} have two,
    // so the p-curves must decide.
    for (KROhkVertexRep* v : fromA) common += std::count(fromB.begin(), fromB.end(), v) ? 1 : 0;
    if (common == 1) return true;
  }
  for (KROhkPCurveRep* pc = edgeRep->GetFirstPCRep(); pc; pc = pc->GetNextInERep())
    if (edgeRep->GetFaceSideGuess(pc->GetSurface()) != 2) return true;
  return false;
}

// The subset must have been passed as a KROhkAlgoElt pointer, because the void pointer is turned
// back into that type before Cast checks it. The element's own conversion is unchecked: it has to
// be a cell representation.
bool KROhkUtilRun::SubsetMemberFilter(KROhkAlgoElt* element, void* subset) {
  KROhkSubset* s = KROhkSubset::Cast(static_cast<KROhkAlgoElt*>(subset));
  if (!element || !s) KROhkFail(4724, kUnit);
  return s->Contains(static_cast<const KROhkCellRep*>(element)) != 0;
}

// Gives one thick point per call, going through the edge breaks from the oldest, then the points
// of each break, then the thick points of each of those. The cursor holds the place between calls
// and must not be altered by the caller. At the end null is returned and the cursor is reset, so a
// further call starts again.
KROhkPoint* KROhkUtilScanCollisionTpts(KROhkContext* context, KROhkCollisionTptsCursor& cursor) {
  if (Trace())
    KROPLXOutput::std_out << "KROhkUtilScanCollisionTpts (globale) : ioData en entree=<" << cursor.point << ","
                          << cursor.thickPoint << ">\n";
  KROhkChainMaster* chain = context->GetChain(KROhkContext::ERBk);
  KROhkAlgoElt* at = cursor.edgeRepBreak ? cursor.edgeRepBreak : KROhkAlgoElt::NextFromOldest(chain, nullptr);
  int32_t point = cursor.edgeRepBreak ? cursor.point : 0;
  int32_t tpt = cursor.edgeRepBreak ? cursor.thickPoint : 0;
  // The saved positions apply to the first break alone; moving to the next one sets both back to
  // 0.
  for (; at; at = KROhkAlgoElt::NextFromOldest(chain, at), point = 0, tpt = 0) {
    // The result of Cast is used without a test, so the chain must hold nothing but edge breaks.
    const KROhkEdgeRepBreak* b = KROhkEdgeRepBreak::Cast(at);
    for (; point < b->GetNbBkPoecs(); ++point, tpt = 0) {
      const std::vector<KROhkPoint*>& tpts = b->GetBkPoec(point).tpts;
      if (tpt < static_cast<int32_t>(tpts.size())) {
        cursor.edgeRepBreak = at;
        cursor.point = point;
        // The cursor keeps the position of the next thick point. With two at point 0, the calls
        // leave <0,1> and <0,2>; the third finds 2 past the end and goes on with point 1 from 0.
        cursor.thickPoint = tpt + 1;
        if (Trace())
          KROPLXOutput::std_out << "KROhkUtilScanCollisionTpts (globale) : ioData en sortie=<" << cursor.point << ","
                                << cursor.thickPoint << ">\n";
        return tpts[static_cast<size_t>(tpt)];
      }
    }
  }
  cursor = KROhkCollisionTptsCursor();
  if (Trace()) KROPLXOutput::std_out << "KROhkUtilScanCollisionTpts (globale) : ioData en sortie=<0,0>\n";
  return nullptr;
}

// The caller keeps the last point given and passes its address, starting from null, until null
// comes back. As *last is then null too, one more call would start over. With a null last there is
// no memory of the place, and the first point of the chain is returned.
KROhkPoint* KROhkUtilScanAllTpts(KROhkContext* context, KROhkPoint** last) {
  KROhkChainMaster* chain = context->GetChain(KROhkContext::Tp);
  KROhkPoint* next = KROhkPoint::Cast(KROhkAlgoElt::Next(chain, last ? *last : nullptr));
  if (Trace())
    KROPLXOutput::std_out << "KROhkUtilScanAllTpts (globale) : lastTpt=" << (last && *last ? (*last)->GetNumber() : 0)
                          << " -> " << (next ? next->GetNumber() : 0) << "\n";
  if (last) *last = next;
  return next;
}

namespace {

// A p-curve of a periodic surface laid whole periods off the surface's
// limits (an intersection may give the circle of a cylinder at u in
// [-pi r, 0]): the same curve moved into the limits, over the same
// parameters; null when it lies in them already, cannot be brought there
// whole, or is of a kind not moved (a circle or an ellipse in the plane of
// parameters).
KROPCurve* PCurveMovedIntoLimits(KROGeoFactory* factory, KROPCurve* pcurve, double tolerance) {
  if (!pcurve) return nullptr;
  KROSurface* surface = pcurve->GetSurface();
  KROSurLimits limits, box;
  surface->GetLimits(limits);
  pcurve->GetParamBox(box);
  double lo[2], hi[2], a[2], b[2];
  limits.GetExtremities(lo[0], hi[0], lo[1], hi[1]);
  box.GetExtremities(a[0], b[0], a[1], b[1]);
  const bool periodic[2] = {surface->IsUPeriodic() != 0, surface->IsVPeriodic() != 0};
  const double period[2] = {periodic[0] ? surface->GetUPeriod() : 0.0, periodic[1] ? surface->GetVPeriod() : 0.0};
  double shift[2] = {0.0, 0.0};
  for (int d = 0; d < 2; ++d) {
    // A direction already within the limits keeps a shift of 0, even when the other one has to
    // move.
    if (a[d] >= lo[d] - tolerance && b[d] <= hi[d] + tolerance) continue;
    if (!(period[d] > 0.0)) return nullptr;
    // Takes the number of periods that brings the middle of the box nearest to the middle of the
    // limits. For limits 0 to 10, period 10 and a box from -5 to 0, it is 7.5 / 10, rounded to 1,
    // and the box moves to 5 to 10.
    shift[d] = period[d] * std::round((0.5 * (lo[d] + hi[d]) - 0.5 * (a[d] + b[d])) / period[d]);
    // A box lying across a border cannot be brought in whole: from -2 to 3, with the same limits,
    // the shift is 0 and the test fails.
    if (a[d] + shift[d] < lo[d] - tolerance || b[d] + shift[d] > hi[d] + tolerance) return nullptr;
  }
  if (shift[0] == 0.0 && shift[1] == 0.0) return nullptr;
  const KROMathVector2D by(shift[0], shift[1]);
  KROPCurve* moved = nullptr;
  if (auto* line = dynamic_cast<KROPLine*>(pcurve)) {
    const KROSurParam origin = line->GetOrigin();
    moved = factory->CreatePLine(surface, KROSurParam(origin.GetU() + shift[0], origin.GetV() + shift[1]),
                                 line->GetDirection());
  } else if (auto* nurbs = dynamic_cast<KROPNurbs*>(pcurve)) {
    std::vector<KROMathPoint2D> poles;
    std::vector<double> weights;
    for (int i = 1; i <= nurbs->GetNbPoles(); ++i) {
      // Moving all the poles by one vector moves the whole curve by it, and with the same knots
      // and weights each parameter still gives the corresponding point.
      poles.push_back(nurbs->GetPole(i) + by);
      weights.push_back(nurbs->GetWeight(i));
    }
    moved = factory->CreatePNurbs(surface, nurbs->GetKnotVector(), poles, nurbs->IsRational() ? &weights : nullptr);
  } else if (auto* spline = dynamic_cast<KROPSpline*>(pcurve)) {
    std::vector<KROMathPoint2D> poles;
    for (int i = 1; i <= spline->GetNbPoles(); ++i) poles.push_back(spline->GetPole(i) + by);
    moved = factory->CreatePSpline(surface, spline->GetKnotVector(), poles);
  }
  if (!moved) return nullptr;
  KROCrvLimits range;
  pcurve->GetLimits(range);
  // The new curve gets the range of the old one, which is valid because the parameters are the
  // same.
  moved->SetLimits(range);
  return moved;
}

}  // namespace

// An intersection's edge curve rebuilt on its p-curves when one of them lies
// whole periods off its surface's limits, the moved one in its place: the
// 2D rebuild walks each surface within its limits, the closing borders
// joined by twin points. Null when nothing is moved or the rebuild does not
// keep the curve's ends and direction (the solution is then kept).
KROEdgeCurve* KROhkUtilRun::MovePCurvesIntoLimits(KROhkContext* context, KROEdgeCurve* curve, KROPCurve* pcurves[2]) {
  if (!pcurves[0] || !pcurves[1]) return nullptr;
  KROGeoFactory* factory = context->GetFactory();
  const double tolerance = context->GetTolerance();
  KROPCurve* moved[2] = {PCurveMovedIntoLimits(factory, pcurves[0], tolerance),
                         PCurveMovedIntoLimits(factory, pcurves[1], tolerance)};
  if (!moved[0] && !moved[1]) return nullptr;
  // The reference runs the way of the solution's curve.
  const int first = curve->GetOrientation(pcurves[0]) > 0 ? 0 : curve->GetOrientation(pcurves[1]) > 0 ? 1 : -1;
  // Neither p-curve runs the way of the solution's curve, so there is none to serve as reference.
  if (first < 0) return nullptr;
  KROCurve* a = moved[first] ? moved[first] : pcurves[first];
  KROCurve* b = moved[1 - first] ? moved[1 - first] : pcurves[1 - first];
  // A p-curve moved by whole periods runs through the points of the one it
  // replaces at the same parameters, and the solution's curve held the two
  // p-curves within the tolerance: the pair is merged as it is, the
  // factory measuring the gap of the second from the first (a gap past the
  // tolerance, which the factory refuses, keeps the solution).
  const int second = curve->GetOrientation(pcurves[1 - first]);
  KROEdgeCurve* rebuilt = nullptr;
  if (second != 0) {
    // The first entry is the reference, chosen to run the way of the solution's curve, hence its
    // 1; the second tells whether the other p-curve runs with it or against it.
    const int16_t orientations[2] = {1, static_cast<int16_t>(second < 0 ? -1 : 1)};
    KROCurve* merged[2] = {a, b};
    try {
      rebuilt = factory->CreateMergedCurve(2, merged, orientations, tolerance);
    } catch (const KROErrorThrow& e) {
      // These two kinds of error mean that the factory refuses the pair, and the solution is kept.
      // Other errors go on to the caller unchanged.
      if (!e.Get() || !(e.Get()->IsAKindOf("KROGeoObInError") || e.Get()->IsAKindOf("KROGeometricObjectsInputError")))
        throw;
      return nullptr;
    }
  } else {
    // With an orientation of 0 the second p-curve has no direction to give to the merge, so the
    // edge curve is computed from the two curves instead.
    KROEdgeCurveComputation rebuild(factory, a, b);
    rebuild.Run();
    rebuilt = rebuild.GetResult();
  }
  if (!rebuilt) return nullptr;
  // Start is compared with start and end with end, so an open curve rebuilt the other way round is
  // refused even though it covers the same points.
  if (rebuilt->EvalPoint(rebuilt->GetStartParam()).DistanceTo(curve->EvalPoint(curve->GetStartParam())) > tolerance ||
      rebuilt->EvalPoint(rebuilt->GetEndParam()).DistanceTo(curve->EvalPoint(curve->GetEndParam())) > tolerance)
    return nullptr;
  // The caller's p-curves are replaced once the rebuilt curve has been accepted; on the null
  // returns above they are still the ones passed in.
  for (int k = 0; k < 2; ++k)
    if (moved[k]) pcurves[k] = moved[k];
  return rebuilt;
}
