// Shared helpers of the thickness units: sides, orientations of faces in
// bodies, evaluation on edge curves and pcurves, closures of faces.
#include "KROhkUtil.h"

#include <cmath>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROBoundedCellsIterator.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROKernelTolerances.h"
#include "KROPCurve.h"
#include "KROPLXOutput.h"
#include "KROPNurbs.h"
#include "KROPointOnEdgeCurve.h"
#include "KROScopeExit.h"
#include "KROSurface.h"
#include "KROTypeCodes.h"
#include "KROVertex.h"
#include "KROhkAlgoElt.h"
#include "KROhkDbgPilot.h"

namespace {

const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkUtil";
// The unit's row in the debug pilot's table: its trace flag.
const int kDebugRow = 47;
// Asks the pilot at each call, so a level changed during the run takes effect at once.
int16_t Trace() { return KROhkDbgPilot::Get()->GetDbg(kDebugRow); }
// "X" marks a value outside the four sides 1, -1, 0 and 2.
const char* SideLetter(int16_t v) { return v == 1 ? "L" : v == -1 ? "R" : v == 0 ? "F" : v == 2 ? "U" : "X"; }
long TagOf(const KROGeometry* object) { return object ? static_cast<long>(object->GetPersistentTag()) : 0L; }
// Error allowed on the distance between a point of an edge curve and its
// image on the offset edge curve, in run resolutions.
const double kOffsetCheckFactor = 30.0;

// Index of a side in the combination table: 2, 0, 1, -1.
int SideIndex(int16_t side) {
  // This order is that of the rows and columns of kTable in GetSideCombination; the two must
  // change together.
  switch (side) {
    case 2: return 0;
    case 0: return 1;
    case 1: return 2;
    case -1: return 3;
    default: KROhkFail(4714, kUnit);
  }
}

}  // namespace

// Only 1 and -1 change places; 0 and 2 stay as they are.
int16_t KROhkUtil::InvertSide(int16_t side) { return side == 1 ? -1 : side == -1 ? 1 : side; }

// A 2 gives way to the other side, equal sides stay, and sides that disagree give 0: (1, 2) gives
// 1, and (1, -1) gives 0.
int16_t KROhkUtil::MergeSides(int16_t a, int16_t b) {
  if (a == b || b == 2) return a;
  if (a == 2) return b;
  return 0;
}

int16_t KROhkUtil::GetSideCombination(int16_t a, int16_t b) {
  // Symmetric, so the order of the sides does not matter. Equal sides give 2 for side 2, 4 for
  // side 0 and 5 for 1 or -1; the pair 1 and -1 gives 1, found at row 2, column 3; the other
  // mixtures give 3. A side outside the four fails in SideIndex.
  static const int16_t kTable[4][4] = {{2, 3, 3, 3}, {3, 4, 3, 3}, {3, 3, 5, 1}, {3, 3, 1, 5}};
  return kTable[SideIndex(a)][SideIndex(b)];
}

namespace {

// The same vertex, or two vertices on one point geometry.
bool SameOrEquivalentVertex(const KROVertex* a, const KROVertex* b) {
  // Two null vertices count as the same, so edges without vertices can still be matched.
  if (a == b) return true;
  if (!a || !b) return false;
  const KROPoint* p = a->GetPoint();
  // The point must exist: two vertices that both lack one are not equivalent.
  return p && p == b->GetPoint();
}

}  // namespace

bool KROhkUtil::AreEquivalentEdges(const KROEdge* e, const KROEdge* f) {
  if (!e || !f) return false;
  // Two different edges must share one curve object; curves that merely coincide in space do not
  // count.
  if (e != f) {
    const KROEdgeCurve* curve = e->GetCurve();
    if (!curve || curve != f->GetCurve()) return false;
  }
  KROVertex *es = nullptr, *ee = nullptr, *fs = nullptr, *fe = nullptr;
  e->GetVertices(&es, &ee);
  f->GetVertices(&fs, &fe);
  // The ends may match straight or crossed, so the direction of the edges plays no part in the
  // answer.
  return (SameOrEquivalentVertex(es, fs) && SameOrEquivalentVertex(ee, fe)) ||
         (SameOrEquivalentVertex(es, fe) && SameOrEquivalentVertex(ee, fs));
}

// Takes the first domain that gives a nonzero answer and returns 0 if none does. A face used
// directly by a domain answers with the orientation of that use; a face bounding a volume answers
// with the side turned round. The invert flag acts on the volume case only.
int16_t KROhkUtil::GetFaceOrientationInBody(KROFace* face, KROBody* body, int16_t invert) {
  for (int32_t d = 1; d <= body->GetNbDomains(); ++d) {
    KRODomain* domain = body->GetDomain(d);
    int16_t result = 0;
    for (int32_t i = 1; i <= domain->GetNbCellUses() && result == 0; ++i) {
      int16_t o = 0;
      KROCell* cell = domain->GetCell(i, &o);
      if (cell == face) {
        result = o;
      } else if (cell->GetDimension() == 3) {
        int16_t side = 0;
        if (face->IsOnBorder(cell, &side) && (side == 1 || side == -1)) {
          // A volume on side 1 gives -1, or 1 again when invert is set.
          result = InvertSide(side);
          if (invert) result = InvertSide(result);
        }
      }
    }
    if (result != 0) return result;
  }
  return 0;
}

namespace {

// Simplicity rank of a pcurve (lower is simpler).
int SimplicityRank(const KROPCurve* c) {
  if (!c) return 999;
  if (c->IsATypeOf(KROTypePLine)) return 1;
  if (c->IsATypeOf(KROTypePCircle) || c->IsATypeOf(KROTypePEllipse)) return 2;
  // The degree is added to 3, so a cubic ranks 6 and even degree 1 ranks 4, behind the circle and
  // the ellipse at 2.
  if (c->IsATypeOf(KROTypePNurbs)) return 3 + static_cast<const KROPNurbs*>(c)->GetDegree();
  // Other types share the last rank with a null pcurve.
  return 999;
}

}  // namespace

// Returns -1 when the first is simpler, 1 when the second is, and 0 for equal ranks, which
// includes two null pcurves.
int KROhkUtil::ComparePCurveSimplicity(const KROPCurve* a, const KROPCurve* b) {
  const int ra = SimplicityRank(a), rb = SimplicityRank(b);
  return ra < rb ? -1 : (rb < ra ? 1 : 0);
}

// ------------------------------------------------------------ parameters and evaluation

KROSurParam KROhkUtil::GetSurParamFromPCrvParm(const KROCurve* curve, const KROCrvParam& param) {
  // A null curve or one that is not a pcurve fails here, before the cast below relies on the type.
  if (!curve || !curve->IsATypeOf(KROTypePCurve)) KROhkFail(4705, kUnit);
  const KROPCurve* p = static_cast<const KROPCurve*>(curve);
  KROMathPoint2D uv;
  p->EvaluateUV(param.GetParam(), &uv);
  // The result refers to the pcurve's own surface and is not fitted to its limits;
  // AdjustPCrvParamInSurface does that.
  return KROSurParam(uv.GetX(), uv.GetY(), p->GetSurface());
}

void KROhkUtil::SetSurParamOnLimitSide(const KROSurface* surface, const KROSurParam& param, int side,
                                       KROSurParam& out, const KROSurLimits* limits) {
  // Starts from the given parameter, so the coordinate not tied to the side is kept, and an
  // unknown side returns the parameter unchanged.
  out = param;
  KROSurLimits own;
  if (!limits) {
    surface->GetLimits(own);
    limits = &own;
  }
  // Sides run low U, high U, low V, high V, the same order as the arrays filled by
  // FindClosureEdgeCurves.
  switch (side) {
    case 0: out.SetU(limits->GetUMin()); break;
    case 1: out.SetU(limits->GetUMax()); break;
    case 2: out.SetV(limits->GetVMin()); break;
    case 3: out.SetV(limits->GetVMax()); break;
    default: break;
  }
}

KROMathDirection KROhkUtil::GetTangentDirection(const KROCurve* curve, const KROCrvParam& param) {
  KROMathVector d[3];
  curve->Evaluate(param.GetParam(), nullptr, &d[0], &d[1], &d[2]);
  // Where the first derivative vanishes the next one gives the direction: for (t*t, 0, 0) at t = 0
  // the first is null and the second is (2, 0, 0). If the three are null the call fails.
  for (const KROMathVector& v : d)
    if (v.SquareNorm() > KROEpsg) return KROMathDirection(v);
  KROhkFail(4711, kUnit);
}

// Evaluates the parameter on each component curve and answers the mean of the points. Returns 1 if
// the points lie within maxDiam resolutions of one another; otherwise it reports the two farthest
// apart and returns 0, with the mean still stored.
int KROhkUtil::GetXYZFromCrvParm(const KROCrvParam& param, const KROEdgeCurve* curve, KROMathPoint& point,
                                 double resolution, double maxDiam, KROPLXOutput* errors) {
  if (!curve) KROhkFail(4707, kUnit);
  // A parameter without a reference is accepted; one that refers to another curve is not.
  if (param.GetReference() && param.GetReference() != curve) KROhkFail(4706, kUnit);
  const KROMathPoint direct = curve->EvalPoint(param);
  struct Sub {
    const KROCurve* curve;
    KROCrvParam param;
    KROMathPoint point;
  };
  std::vector<Sub> subs;
  for (int i = 1; i <= curve->GetNbCurves(); ++i) {
    const KROCurve* c = curve->GetCurve(i);
    const KROCrvParam q = curve->GetParamOnCurve(param, c);
    subs.push_back({c, q, c->EvalPoint(q)});
  }
  // With no component curves there is nothing to compare, so the direct evaluation is the answer.
  if (subs.empty()) {
    point = direct;
    return 1;
  }
  KROMathVector sum(0, 0, 0);
  for (const Sub& s : subs) sum = sum + s.point.ToVector();
  point = KROMathPoint(0, 0, 0) + sum / static_cast<double>(subs.size());
  // Starts below zero so that a pair of identical points is still taken; with a single component
  // no pair exists and the distance becomes 0.
  double worst = -1.0;
  size_t a = 0, b = 0;
  for (size_t i = 0; i < subs.size(); ++i)
    for (size_t j = i + 1; j < subs.size(); ++j) {
      const double d2 = subs[i].point.SquareDistanceTo(subs[j].point);
      if (d2 > worst) {
        worst = d2;
        a = i;
        b = j;
      }
    }
  const double d = worst > 0.0 ? std::sqrt(worst) : 0.0;
  if (Trace())
    KROPLXOutput::std_out << "KROhkUtil::GetXYZFromCrvParm(iParm=" << param.GetParam() << ", iCrv="
                          << TagOf(curve) << ")\n    gives max distance=" << d << "\n";
  // With maxDiam 10 and a resolution of 0.001, a spread up to 0.01 is accepted.
  if (d <= maxDiam * resolution) return 1;
  KROPLXOutput& out = errors ? *errors : KROPLXOutput::std_err;
  auto xyz = [&out](const KROMathPoint& p) { out << "(" << p.GetX() << ", " << p.GetY() << ", " << p.GetZ() << ")"; };
  out << "Non matching parameters on " << curve->IsA() << " " << curve->GetPersistentTag()
      << " for edge-curve parameter=" << param.GetParam() << " :\n";
  out << "    Direct Evaluation on " << curve->GetPersistentTag() << " gives XYZ =";
  xyz(direct);
  out << "\n    Barycenter of evaluations on PCurves gives XYZ =";
  xyz(point);
  out << "\n    Maximum distance is found betwen the two following components:\n";
  for (size_t k : {a, b}) {
    out << "    Equivalent parm on " << subs[k].curve->IsA() << " " << subs[k].curve->GetPersistentTag() << " is "
        << subs[k].param.GetParam() << " and gives XYZ=";
    xyz(subs[k].point);
    out << "\n";
  }
  out << "    Distance is " << d << " equal to " << d / resolution << " times the model resolution \n";
  return 0;
}

// Compares the tangents at the closest pair of ends, measured in UV, so both pcurves must lie on
// the same surface. Returns 1 when they run the same way, -1 when they run opposite ways, and 0
// when neither can be told from that pair.
int KROhkUtil::GetRelativeOrientation(const KROPCurve* first, const KROCrvLimits& firstLimits,
                                      const KROPCurve* second, const KROCrvLimits& secondLimits) {
  KROMathPoint2D p1[2], p2[2];
  KROMathVector2D t1[2], t2[2];
  first->EvaluateUV(firstLimits.GetLowValue(), &p1[0], &t1[0]);
  first->EvaluateUV(firstLimits.GetHighValue(), &p1[1], &t1[1]);
  second->EvaluateUV(secondLimits.GetLowValue(), &p2[0], &t2[0]);
  second->EvaluateUV(secondLimits.GetHighValue(), &p2[1], &t2[1]);
  int bi = 0, bj = 0;
  double best = -1.0;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      const double dx = p1[i].GetX() - p2[j].GetX(), dy = p1[i].GetY() - p2[j].GetY();
      const double d2 = dx * dx + dy * dy;
      // The strict comparison keeps the first pair found when distances are equal.
      if (best < 0.0 || d2 < best) {
        best = d2;
        bi = i;
        bj = j;
      }
    }
  const double dot = t1[bi].GetX() * t2[bj].GetX() + t1[bi].GetY() * t2[bj].GetY();
  // Like ends meet: the curves run alongside each other only if their tangents agree.
  if (bi == bj) return dot > 0.0 ? 1 : 0;
  // Unlike ends meet: (0,0) to (1,0) against (1,0) to (0,0) has opposite tangents and gives -1,
  // while a second curve from (1,0) to (2,0) merely continues the first and gives 0.
  return dot < 0.0 ? -1 : 0;
}

double KROhkUtil::EdgeTangentDotAtVertex(const KROEdge* edge, int selector, const KROMathVector& v) {
  int16_t orientation = 1;
  KROEdgeCurve* curve = edge->GetCurve(&orientation);
  KROCrvParam start, end;
  edge->GetVerticesParamsOnEdgeCurve(&start, &end);
  const KROMathVector d1 = curve->EvalFirstDeriv(selector == 1 ? start : end);
  // The signs turn the derivative so that it points from the chosen vertex into the edge; the
  // curve may run against the edge, hence the orientation factor. The derivative is not
  // normalized, so the sign of the result is meaningful but its size depends on the
  // parametrization.
  return (selector == 1 ? 1.0 : -1.0) * orientation * (d1 * v);
}

// Returns 1 if the limits grew. They may come in empty, in which case the first usable corner
// starts them.
int KROhkUtil::ExtendPlaneLimitsToBox(const KROSurface* plane, const KROMathBox& box, KROSurLimits& limits) {
  if (!plane || !plane->IsATypeOf(KROTypePlane) || box.IsEmpty()) return 0;
  KROSurLimits max;
  plane->GetMaxLimits(max);
  KROMathPoint corners[8];
  box.GetCorners(corners);
  int grew = 0;
  for (const KROMathPoint& c : corners) {
    KROSurParam p;
    // A corner without a parameter inside the plane's maximum limits is passed over, so the limits
    // may end up not covering the whole box.
    if (!plane->GetParamOfPoint(c, p, &max)) continue;
    if (!limits.IsEmpty() && limits.IsContaining(p)) continue;
    if (limits.IsEmpty())
      limits = KROSurLimits(p, p);
    else
      limits.Widen(p);
    grew = 1;
  }
  return grew;
}

// Finds the two edges of the face that run along the surface's closures and sorts them into low
// and high side. Returns 0, with the caller's arguments untouched, unless both are found and are
// of the same kind.
int KROhkUtil::FindClosureEdgeCurves(const KROFace* face, KROSurLimits& limits, KROEdgeCurve* curves[4],
                                     KROSurClosure closures[4], int16_t signs[4]) {
  KROSurface* surface = face ? face->GetSurface() : nullptr;
  if (!surface) return 0;
  const int n = KROSurClosure::GetNbClosures(surface);
  if (n == 0) return 0;
  struct Found {
    KROSurClosure closure;
    KROEdgeCurve* curve = nullptr;
    const KROPCurve* pcurve = nullptr;
    KROSurParam start;
    int16_t sign = 0;
  } found[2];
  // With one closure both indices are 0, and the search runs twice for its two borders.
  const int indices[2] = {0, n - 1};
  for (int k = 0; k < 2; ++k) {
    found[k].closure = KROSurClosure::Get(surface, indices[k]);
    // The face's edge whose pcurve on the surface runs along the closure.
    // When both are one closure (a surface closed in one direction), the
    // second is the seam's other border: another pcurve, so that a face
    // that does not span the closure gets nothing.
    const KROPCurve* taken = (k == 1 && indices[1] == indices[0]) ? found[0].pcurve : nullptr;
    for (int32_t d = 1; d <= face->GetNbDomains() && !found[k].curve; ++d) {
      KRODomain* loop = face->GetDomain(d);
      if (!loop || loop->GetLowDimension() != 1) continue;
      for (int32_t i = 1; i <= loop->GetNbCellUses() && !found[k].curve; ++i) {
        int16_t use = 0;
        KROCell* c = loop->GetCell(i, &use);
        if (!c || c->GetDimension() != 1) continue;
        KROEdge* edge = static_cast<KROEdge*>(c);
        // The pcurve of this use of the edge by the face (a seam edge is
        // used twice, once on each border).
        const KROPCurve* pcurve = edge->GetGeometryOnFace(const_cast<KROFace*>(face), use);
        int sense = 0;
        if (!pcurve || pcurve == taken || pcurve->GetSurface() != surface ||
            !found[k].closure.IsCarriedBy(pcurve, &sense))
          continue;
        KROCrvLimits l;
        pcurve->GetLimits(l);
        found[k].curve = edge->GetCurve();
        found[k].pcurve = pcurve;
        // The low end is enough, because below only the coordinate that the closure holds fixed is
        // read from it.
        found[k].start = GetSurParamFromPCrvParm(pcurve, KROCrvParam(l.GetLowValue(), pcurve));
        found[k].sign = static_cast<int16_t>(sense);
      }
    }
    if (!found[k].curve) return 0;
  }
  const int kind = found[0].closure.GetIsoKind();
  if (found[1].closure.GetIsoKind() != kind) return 0;
  auto value = [kind](const KROSurParam& p) { return kind == 1 ? p.GetU() : p.GetV(); };
  const double a = value(found[0].start), b = value(found[1].start);
  // The closure of smaller value takes the low side; on equal values the
  // second one does.
  const int lowIndex = a < b ? 0 : 1;
  // U closures fill slots 0 and 1, V closures slots 2 and 3. The other two slots are not written,
  // so the caller must set them beforehand.
  const int base = kind == 1 ? 0 : 2;
  KROSurLimits l;
  surface->GetLimits(l);
  double u0, u1, v0, v1;
  l.GetExtremities(u0, u1, v0, v1);
  const double lo = std::min(a, b), hi = std::max(a, b);
  if (kind == 1)
    limits = KROSurLimits(lo, hi, v0, v1, surface);
  else
    limits = KROSurLimits(u0, u1, lo, hi, surface);
  for (int k = 0; k < 2; ++k) {
    // For U values 5 and 0, lowIndex is 1: the second closure goes to slot 0, the first to slot 1,
    // and the limits run from 0 to 5 in U.
    const int side = base + (k == lowIndex ? 0 : 1);
    curves[side] = found[k].curve;
    closures[side] = found[k].closure;
    signs[side] = found[k].sign;
  }
  return 1;
}

// Returns the nonzero answer of the surface's own adjustment, which works on the result in place;
// a zero answer fails. Without a surface the pcurve's is used, and without limits the surface's.
int KROhkUtil::AdjustPCrvParamInSurface(const KROPCurve* pcurve, const KROCrvParam& param, KROSurParam& out,
                                        const KROSurface* surface, const KROSurLimits* limits) {
  if (!surface) surface = pcurve->GetSurface();
  if (!surface || !surface->GetFactory()) KROhkFail(4730, kUnit);
  out = GetSurParamFromPCrvParm(pcurve, param);
  KROSurLimits own;
  if (!limits) {
    surface->GetLimits(own);
    limits = &own;
  }
  const int answer = surface->AdjustParamInSurface(out, limits);
  if (!answer) KROhkFail(4712, kUnit);
  return answer;
}

void KROhkUtil::GetPCrvTangentAtECrvParm(const KROPointOnEdgeCurve* point, const KROPCurve* pcurve,
                                         KROSurParam& param, KROMathVector2D& tangent) {
  KROCrvParam t;
  if (!point || !pcurve || !point->GetParamOnCurve(pcurve, t)) KROhkFail(4729, kUnit);
  // The parameter handed back is fitted to the surface, while the tangent comes from the pcurve as
  // it stands.
  AdjustPCrvParamInSurface(pcurve, t, param);
  KROMathPoint2D uv;
  pcurve->EvaluateUV(t.GetParam(), &uv, &tangent);
}

int KROhkUtil::CheckECrvOffsetParm(const KROCrvParam& param, const KROEdgeCurve* curve,
                                   const KROCrvParam& offsetParam, const KROEdgeCurve* offsetCurve, double offset,
                                   double resolution, double maxDiam, KROPLXOutput* errors) {
  KROMathPoint p, q;
  // Both points must first be consistent on their own curves; if one is not, GetXYZFromCrvParm has
  // already reported it.
  if (!GetXYZFromCrvParm(param, curve, p, resolution, maxDiam, errors)) return 0;
  if (!GetXYZFromCrvParm(offsetParam, offsetCurve, q, resolution, maxDiam, errors)) return 0;
  // A distance has no sign, so the offset must be given as a positive value: with distance 2, an
  // offset of -2 would count as an error of 4.
  const double distance = p.DistanceTo(q), error = std::fabs(distance - offset);
  // With a resolution of 0.001 the error may reach 0.03, so a distance of 2.02 for an offset of 2
  // passes.
  if (error <= kOffsetCheckFactor * resolution) return 1;
  KROPLXOutput& out = errors ? *errors : KROPLXOutput::std_err;
  out << "Parameter " << param.GetParam() << " on (smooth) edge-curve tag " << curve->GetPersistentTag()
      << " gives point (" << p.GetX() << ", " << p.GetY() << ", " << p.GetZ() << ")\n  Offset param. "
      << offsetParam.GetParam() << " on offset edge-curve tag " << offsetCurve->GetPersistentTag() << " gives point ("
      << q.GetX() << ", " << q.GetY() << ", " << q.GetZ() << ")  Distance between the two previous points is "
      << distance << " but should be equal to " << offset << " (local offset).\n   Error is " << error / resolution
      << " times model resolution\n";
  return 0;
}

void KROhkUtil::SetECrvLimitsFromPoecs(KROCurve* curve, const KROPointOnEdgeCurve* first,
                                       const KROPointOnEdgeCurve* second) {
  KROCrvParam a, b;
  if (!first || !second || !first->GetParamOnCurve(curve, a) || !second->GetParamOnCurve(curve, b))
    KROhkFail(4728, kUnit);
  // The two points may come in either order: parameters 7 and 3 give limits from 3 to 7.
  const double lo = std::min(a.GetParam(), b.GetParam()), hi = std::max(a.GetParam(), b.GetParam());
  curve->SetLimits(KROCrvLimits(KROCrvParam(lo, curve), KROCrvParam(hi, curve)));
}

// Returns the next edge that joins the two vertices, or null. The place in the walk is held by the
// iterator and not by the previous edge, so a caller who wants more than the first edge must pass
// the same iterator each time.
KROEdge* KROhkUtil::NextBetweenVertices(KROVertex* v1, KROVertex* v2, KROBody* body, KROEdge* previous,
                                        int16_t* orientation, KROPointOnEdgeCurve** p1, KROPointOnEdgeCurve** p2,
                                        KROBoundedCellsIterator* iterator) {
  // With a previous edge but no iterator, a fresh walk would find the first edge again.
  if (previous && !iterator) KROhkFail(4701, kUnit);
  KROBoundedCellsIterator* own = nullptr;
  if (!iterator) {
    own = v1->CreateBoundedCellsIterator(body);
    iterator = own;
  } else if (!previous) {
    // No previous edge means a new search, so the caller's iterator is set back to its start.
    iterator->Reset();
  }
  KROEdge* found = nullptr;
  int16_t sense = 0;
  {
    // The iterator made here goes however the walk ends.
    std::unique_ptr<KROBoundedCellsIterator> owned(own);
    int16_t side = 0;
    while (KROCell* c = iterator->Next(&side)) {
      if (c->GetDimension() != 1) continue;
      KROEdge* e = static_cast<KROEdge*>(c);
      KROVertex *start = nullptr, *end = nullptr;
      e->GetVertices(&start, &end);
      KROVertex* far = nullptr;
      if (start == v1) {
        // Side -1 at the start vertex is a contradiction, except on a closed edge, which has the
        // vertex at both ends.
        if (side == -1 && end != v1) KROhkFail(4702, kUnit);
        far = end;
        // The start is tested first, so a closed edge gets sense 1.
        sense = 1;
      } else if (end == v1) {
        if (side == 1) KROhkFail(4703, kUnit);
        far = start;
        sense = -1;
      } else {
        KROhkFail(4704, kUnit);
      }
      if (far == v2) {
        found = e;
        break;
      }
    }
  }
  // The sense may be left over from an edge that was passed over, so it counts only when an edge
  // was found.
  if (orientation) *orientation = found ? sense : 0;
  KROPointOnEdgeCurve* g1 = found ? static_cast<KROPointOnEdgeCurve*>(v1->GetGeometryOnCell(found, sense)) : nullptr;
  // The second vertex sits at the other end of the edge, hence the opposite sense.
  KROPointOnEdgeCurve* g2 = found ? static_cast<KROPointOnEdgeCurve*>(v2->GetGeometryOnCell(found, -sense)) : nullptr;
  if (p1) *p1 = g1;
  if (p2) *p2 = g2;
  if (Trace())
    KROPLXOutput::std_out << " NextBetweenVertices - iV1=tag" << TagOf(v1) << " iV2=tag" << TagOf(v2)
                          << " iPrevEdge=tag" << TagOf(previous) << " -> Edge=tag" << TagOf(found)
                          << " Ori=" << (found ? sense : int16_t{0}) << " P1=tag" << TagOf(g1) << " P2=tag"
                          << TagOf(g2) << "\n";
  return found;
}

void KROhkUtil::GetVtxGeomOnEdgAndFace(const KROVertex* vertex, int16_t vertexSide, const KROEdge* edge,
                                       int16_t edgeSide, KROFace* face, KROPCurve** pcurve, KROCrvParam& param) {
  int16_t o = 1;
  KROCrvParam atStart, atEnd;
  KROPCurve* p = edge->GetGeometryOnFace(face, edgeSide, &o, &atStart, &atEnd);
  if (!p) KROhkFail(4710, kUnit);
  // A mismatch is only reported; the parameters are used all the same.
  if ((atStart.GetReference() && atStart.GetReference() != p) || (atEnd.GetReference() && atEnd.GetReference() != p))
    KROPLXOutput::std_err << "Parameter Reference Mismatch after KROEdge::GetGeometryOnFace\n";
  // The parameters answered are those at the edge's start and end, the
  // pcurve running either way (a pcurve against the edge, o < 0, has the
  // edge's start at its own end).
  if (vertexSide == 1) {
    param = atStart;
  } else if (vertexSide == -1) {
    param = atEnd;
  } else {
    KROVertex *start = nullptr, *end = nullptr;
    edge->GetVertices(&start, &end);
    // Without a side the vertex itself decides, and one that is not the start is taken as the end.
    // On a closed edge this gives the start, so the caller must pass the side to reach the other
    // end.
    param = vertex == start ? atStart : atEnd;
  }
  *pcurve = p;
  if (Trace())
    KROPLXOutput::std_out << "KROhkUtil::GetVtxGeomOnEdgAndFace iVtx=" << TagOf(vertex) << " iEdge=" << TagOf(edge)
                          << " iFace=" << TagOf(face) << " -> PCurve=" << TagOf(p) << " iVtxSide="
                          << SideLetter(vertexSide) << " iEdgSide=" << SideLetter(edgeSide) << "\n";
}

// Strictly greater: an element whose number is n itself is not newer.
bool KROhkUtil::IsNewerThan(const KROhkAlgoElt* element, int32_t n) {
  if (!element) KROhkFail(4719, kUnit);
  return element->GetNumber() > n;
}

// The data is three int32_t: a dimension, negative to accept every one, an attribute, and 1 to
// keep cells that have it or 0 to keep those that lack it. With {2, a, 0} a face without attribute
// a gives 1 and one with it gives 0. Null data rejects the cell.
int KROhkUtilCellAttributeFilter(const KROGeometry* cell, void* data) {
  const int32_t* d = static_cast<const int32_t*>(data);
  if (!cell || !d) return 0;
  if (d[0] >= 0 && cell->IsATypeOf(KROTypeCell) &&
      static_cast<const KROCell*>(cell)->GetDimension() != d[0])
    return 0;
  return cell->HasAttribute(d[1]) ? d[2] : 1 - d[2];
}

// Has the same signature as the attribute filter, so the two can stand in the same place.
int KROhkUtilRejectAll(const KROGeometry*, void*) { return 0; }
int KROhkUtilAcceptAll(const KROGeometry*, void*) { return 1; }
