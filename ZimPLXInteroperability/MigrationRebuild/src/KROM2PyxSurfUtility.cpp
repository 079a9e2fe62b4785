// Surface parameter utilities: sides of a surface's parameter box, the
// vectors along and across them, resolutions and confusions with them.
#include "KROM2PyxSurfUtility.h"

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <memory>
#include <vector>

#include "KROConfusionCrvCrv.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KRODistanceOperators.h"
#include "KROGeoFactory.h"
#include "KROInteropErrors.h"
#include "KROM2PyxEngine.h"
#include "KROM2PyxSurfaceSkip.h"
#include "KROM2PyxTrace.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathTransformation.h"
#include "KROMathVector.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROSurfaceClosure.h"
#include "KROTypeCodes.h"

namespace {

// A parameter within this of a box limit lies on that side.
constexpr double kSideTolerance = 0.0001;
// A pcurve thinner than kSideTolerance across a side and within this of it
// runs along the side.
constexpr double kPCurveSideReach = 0.0002;
// The share of a span within which a thin pcurve is near a side, and its floor.
constexpr double kNearSideShare = 0.05;
// The floor applies to spans below 0.02: for a span of 0.01 the share gives 0.0005, and 0.001 is
// used instead.
constexpr double kNearSideFloor = 0.001;
// A squared derivative below this is a vanishing one.
constexpr double kNullSquareNorm = 0.00000000001;
// The largest tolerance the search of a confused side grows to.
constexpr double kConfusionCeiling = 0.1;
// A confusion covers a pcurve when it reaches its limits within this.
constexpr double kCoverage = 0.00001;

// Prints the message, if there is one, before raising. It goes through "%s" so that a percent sign
// in it is not read as a format.
[[noreturn]] void RaiseInternal(const char* message, const char* file, int line) {
  if (message) KROM2PyxObject::GetErrorTrace()->Print(2, "%s", message);
  (new KROInteropInternalError(KROInteropMiscError))->Setup(file, line)->Throw(file, line);
}

// Raises on a null surface or a missing factory, so callers use the result unchecked.
KROGeoFactory* FactoryOf(const KROSurface* surface) {
  KROGeoFactory* factory = surface ? surface->GetFactory() : nullptr;
  if (!factory) RaiseInternal(nullptr, __FILE__, __LINE__);
  return factory;
}


struct Box {
  double uMin, uMax, vMin, vMax;
};

Box BoxOf(const KROSurface* surface) {
  KROSurLimits limits;
  surface->GetLimits(limits);
  Box b{};
  limits.GetExtremities(b.uMin, b.uMax, b.vMin, b.vMax);
  return b;
}

// The box of the surface parameters a pcurve covers over its limits.
Box BoxOf(const KROPCurve* pcurve) {
  KROSurLimits limits;
  pcurve->GetParamBox(limits);
  Box b{};
  limits.GetExtremities(b.uMin, b.uMax, b.vMin, b.vMax);
  return b;
}

// Removes a p-line made for one question when the question ends, keeping
// its surface even when nothing else uses it.
struct Scratch {
  KROGeoFactory* factory;
  KROPLine* line;
  KROSurface* surface;
  // Mode 1 is set around the removal alone, and the surface's own mode is put back afterwards. A
  // Scratch must not be copied, as both copies would remove the same line. A null line is left
  // alone.
  ~Scratch() {
    if (!line) return;
    const int mode = surface->GetMode();
    surface->SetMode(1);
    factory->Remove(line);
    surface->SetMode(mode);
  }
};

}  // namespace

KROM2PyxSurfUtility::~KROM2PyxSurfUtility() = default;

// Sides are numbered round the box: VMin 0, UMax 1, VMax 2, UMin 3, so two steps on is the facing
// side. None is returned as it is, because the arithmetic would make a real side of it.
KROM2PyxSide KROM2PyxSurfUtility::Opposite(KROM2PyxSide side) const {
  return side == KROM2PyxSideNone ? side : static_cast<KROM2PyxSide>((side + 2) % 4);
}

void KROM2PyxSurfUtility::GetGlobalExtremities(const KROSurface* surface, double low[2], double high[2]) const {
  const Box b = BoxOf(surface);
  low[0] = b.uMin;
  low[1] = b.vMin;
  high[0] = b.uMax;
  high[1] = b.vMax;
}

// The corners go counterclockwise and side s runs from corner s to corner s + 1. VMax therefore
// runs from uMax down to uMin, and UMin from vMax down to vMin. For None, start and end are left
// untouched.
void KROM2PyxSurfUtility::GetSurfBorderParams(const KROSurface* surface, KROM2PyxSide side, KROSurParam& start,
                                              KROSurParam& end) const {
  const Box b = BoxOf(surface);
  const KROSurParam corners[4] = {KROSurParam(b.uMin, b.vMin, surface), KROSurParam(b.uMax, b.vMin, surface),
                                  KROSurParam(b.uMax, b.vMax, surface), KROSurParam(b.uMin, b.vMax, surface)};
  if (side == KROM2PyxSideNone) return;
  start = corners[side];
  end = corners[(side + 1) % 4];
}

// A corner belongs to the side that starts there. On a box from 0 to 1 in both directions, (0, 0)
// gives VMin, (1, 0) UMax, (1, 1) VMax and (0, 1) UMin. On a span under twice the tolerance, half
// the span is used, so the two bands meet in the middle without overlapping. Parameters beyond a
// limit count as on it.
KROM2PyxSide KROM2PyxSurfUtility::GetSide(const KROSurface* surface, const KROSurParam& param) const {
  const Box b = BoxOf(surface);
  const double uSpan = b.uMax - b.uMin, vSpan = b.vMax - b.vMin;
  const double tu = uSpan < 2 * kSideTolerance ? uSpan / 2 : kSideTolerance;
  const double tv = vSpan < 2 * kSideTolerance ? vSpan / 2 : kSideTolerance;
  const double u = param.GetU(), v = param.GetV();
  if (v - b.vMin <= tv && b.uMax - u > tu) return KROM2PyxSideVMin;
  if (b.uMax - u <= tu && b.vMax - v > tv) return KROM2PyxSideUMax;
  if (b.vMax - v <= tv && u - b.uMin > tu) return KROM2PyxSideVMax;
  if (u - b.uMin <= tu) return KROM2PyxSideUMin;
  return KROM2PyxSideNone;
}

// The cheap test in parameters comes first; the search in space is left for a parameter on no
// side.
KROM2PyxSide KROM2PyxSurfUtility::GetNearestSide(KROSurface* surface, const KROSurParam& param) const {
  const KROM2PyxSide side = GetSide(surface, param);
  if (side != KROM2PyxSideNone) return side;
  KROSurParam projected;
  return ComputeNearestSide(surface, param, projected);
}

// Tries the sides within the resolution, turned into u and v steps at param, and falls back on
// distances in space to the four borders. projected is param moved onto the side returned, its
// other coordinate unchanged.
KROM2PyxSide KROM2PyxSurfUtility::ComputeNearestSide(KROSurface* surface, const KROSurParam& param,
                                                     KROSurParam& projected) const {
  KROGeoFactory* factory = FactoryOf(surface);
  projected = param;
  const Box b = BoxOf(surface);
  const double u = param.GetU(), v = param.GetV();
  const double r = factory->GetResolution();
  double ru = r, rv = r;
  GetUVResolution(surface, param, r, ru, rv);
  // Capped at the distance to the nearer limit, so that a coarse resolution does not catch both.
  // For u = 0.3 in a box from 0 to 1 and ru = 0.8, the cap is just over 0.3: uMin passes, and uMax
  // at 0.7 does not.
  ru = std::min(ru, std::min(u - b.uMin, b.uMax - u) + KROEpsg);
  rv = std::min(rv, std::min(v - b.vMin, b.vMax - v) + KROEpsg);

  int candidates = 0;
  KROM2PyxSide side = KROM2PyxSideNone;
  if (v - b.vMin < rv) {
    ++candidates;
    side = KROM2PyxSideVMin;
  }
  if (b.uMax - u < ru) {
    ++candidates;
    side = KROM2PyxSideUMax;
  }
  if (b.vMax - v < rv) {
    ++candidates;
    side = KROM2PyxSideVMax;
  }
  if (u - b.uMin < ru) {
    ++candidates;
    // The later tests override the earlier ones, which gives a corner to the side starting there.
    // The corner (uMin, vMin) needs this exception, since its side, VMin, was tested first.
    if (side != KROM2PyxSideVMin) side = KROM2PyxSideUMin;
  }
  if (candidates == 1 || candidates == 2) {
    AttractToSide(surface, projected, side);
    return side;
  }

  // No side within the resolution, or a box smaller than it: the side
  // nearest in space.
  KROPLine* sides[4] = {};
  GetSurfaceBoundaries(surface, sides);
  const Scratch keep[4] = {
      {factory, sides[0], surface}, {factory, sides[1], surface}, {factory, sides[2], surface}, {factory, sides[3], surface}};
  const KROMathPoint point = surface->EvalPoint(param);
  double distances[4];
  // A starting bound that any useful distance beats. If no side gives a solution below it, nearest
  // stays -1 and an error is raised.
  double best = 10 * factory->GetModelSize();
  int nearest = -1;
  for (int s = 0; s < 4; ++s) {
    KRODistanceMinPtCrv distance(factory, point, sides[s]);
    distance.Run();
    distances[s] = HUGE_VAL;
    distance.Beginning();
    while (distance.NextSolution()) distances[s] = std::min(distances[s], distance.GetDistance());
    if (distances[s] < best) {
      best = distances[s];
      nearest = s;
    }
  }
  if (nearest < 0) RaiseInternal("KROM2PyxSurfUtility::ComputeNearestSide bug GetDistance", __FILE__, __LINE__);
  side = static_cast<KROM2PyxSide>(nearest);
  const int next = (nearest + 1) % 4, previous = (nearest + 3) % 4;
  // Again a corner goes to the side starting there. At (uMax, vMin), VMin and UMax are both at
  // distance 0 and the strict comparison keeps VMin; next is UMax, within r, so UMax is returned.
  // If the previous side is within r too, the nearest stays.
  if (distances[next] <= r && !(distances[previous] <= r)) side = static_cast<KROM2PyxSide>(next);
  AttractToSide(surface, projected, side);
  return side;
}

// Moves one coordinate onto the side's limit and keeps the other. The parameter is first tied to
// this surface, even for None.
void KROM2PyxSurfUtility::AttractToSide(const KROSurface* surface, KROSurParam& param, KROM2PyxSide side) const {
  if (param.GetReference() != surface) param.SetReference(surface);
  const Box b = BoxOf(surface);
  switch (side) {
    case KROM2PyxSideVMin:
      param.SetV(b.vMin);
      break;
    case KROM2PyxSideUMax:
      param.SetU(b.uMax);
      break;
    case KROM2PyxSideVMax:
      param.SetV(b.vMax);
      break;
    case KROM2PyxSideUMin:
      param.SetU(b.uMin);
      break;
    case KROM2PyxSideNone:
      break;
  }
}

// The pcurve must be longer along the side than across it. With du = 0.00005, dv = 2 and uMax
// 0.00015 short of the surface's, the answer is UMax. A box with equal extents, such as a single
// point, gives None.
KROM2PyxSide KROM2PyxSurfUtility::GetSide(const KROPCurve* pcurve) const {
  const Box s = BoxOf(pcurve->GetSurface());
  const Box c = BoxOf(pcurve);
  const double du = c.uMax - c.uMin, dv = c.vMax - c.vMin;
  if (du < dv && du < kSideTolerance) {
    if (std::fabs(c.uMax - s.uMax) <= kPCurveSideReach) return KROM2PyxSideUMax;
    if (std::fabs(c.uMin - s.uMin) <= kPCurveSideReach) return KROM2PyxSideUMin;
  } else if (dv < du && dv < kSideTolerance) {
    if (std::fabs(c.vMax - s.vMax) <= kPCurveSideReach) return KROM2PyxSideVMax;
    if (std::fabs(c.vMin - s.vMin) <= kPCurveSideReach) return KROM2PyxSideVMin;
  }
  return KROM2PyxSideNone;
}

// Looser than GetSide: thin means under 5% of the span, 0.2 for a span of 4, and the closer of the
// two sides is taken however far it is. A tie goes to the high side.
KROM2PyxSide KROM2PyxSurfUtility::GetNearestSide(const KROPCurve* pcurve) const {
  const Box s = BoxOf(pcurve->GetSurface());
  const Box c = BoxOf(pcurve);
  const double tu = std::max(kNearSideShare * (s.uMax - s.uMin), kNearSideFloor);
  const double tv = std::max(kNearSideShare * (s.vMax - s.vMin), kNearSideFloor);
  const double du = c.uMax - c.uMin, dv = c.vMax - c.vMin;
  if (du < dv && du < tu)
    return std::fabs(c.uMax - s.uMax) <= std::fabs(c.uMin - s.uMin) ? KROM2PyxSideUMax : KROM2PyxSideUMin;
  if (dv < du && dv < tv)
    return std::fabs(c.vMax - s.vMax) <= std::fabs(c.vMin - s.vMin) ? KROM2PyxSideVMax : KROM2PyxSideVMin;
  return KROM2PyxSideNone;
}

// Gives the derivative along the side in the counterclockwise sense, not normalized. On a
// degenerate side that derivative would vanish, so the next side's direction is used instead. None
// leaves vector untouched.
void KROM2PyxSurfUtility::GetDirectBorderVector(KROSurface* surface, const KROSurParam& param, KROM2PyxSide side,
                                                KROMathVector& vector) const {
  if (side == KROM2PyxSideNone) return;
  if (ComputeDegeneration(surface, side)) side = static_cast<KROM2PyxSide>((side + 1) % 4);
  KROMathVector du, dv;
  surface->Eval(param, nullptr, &du, &dv);
  switch (side) {
    case KROM2PyxSideVMin:
      vector = du;
      break;
    case KROM2PyxSideUMax:
      vector = dv;
      break;
    case KROM2PyxSideVMax:
      vector = -du;
      break;
    default:
      vector = -dv;
      break;
  }
}

// Gives the derivative pointing out of the box across side, not normalized. None falls to the
// default case and gives -dv, as VMin does.
void KROM2PyxSurfUtility::GetVectorOut(const KROSurface* surface, const KROSurParam& param, KROM2PyxSide side,
                                       KROMathVector& vector) const {
  static const char* const kNoVector = "KROM2PyxSurfUtility::GetVectorOut Unable to compute vector out of surface";
  KROMathVector du, dv;
  surface->Eval(param, nullptr, &du, &dv);
  // Captures du and dv by reference, so the second call picks up the rebuilt one.
  const auto choose = [&]() {
    switch (side) {
      case KROM2PyxSideUMax:
        vector = du;
        break;
      case KROM2PyxSideVMax:
        vector = dv;
        break;
      case KROM2PyxSideUMin:
        vector = -du;
        break;
      default:
        vector = -dv;
        break;
    }
  };
  choose();
  if (vector.SquareNorm() >= kNullSquareNorm) return;
  // A vanishing derivative (a pole): rebuilt across the other one from the normal.
  KROMathDirection n;
  if (!surface->EvaluateNormal(param.GetU(), param.GetV(), n)) RaiseInternal(kNoVector, __FILE__, __LINE__);
  const KROMathVector normal = n;
  if (normal.SquareNorm() < kNullSquareNorm) RaiseInternal(kNoVector, __FILE__, __LINE__);
  const double nu = du.SquareNorm(), nv = dv.SquareNorm();
  // The longer derivative is kept and the other made perpendicular to it and the normal. With du
  // along x and the normal along z, normal ^ du lies along y, the sense dv has on a regular
  // surface. If both vanish or have equal length, nothing can be rebuilt and an error is raised.
  if (nu > nv && nu > kNullSquareNorm) {
    dv = normal ^ du;
  } else if (nv > nu && nv > kNullSquareNorm) {
    du = dv ^ normal;
  } else {
    RaiseInternal(kNoVector, __FILE__, __LINE__);
  }
  choose();
  if (vector.SquareNorm() < kNullSquareNorm) RaiseInternal(kNoVector, __FILE__, __LINE__);
}

// A given start or end replaces that corner of the side; with both given, side is not used. If one
// is missing and side is None, the answer is false.
bool KROM2PyxSurfUtility::ComputeDegeneration(KROSurface* surface, KROM2PyxSide side, const KROSurParam* start,
                                              const KROSurParam* end, const double* tolerance) const {
  KROSurParam a, b;
  if (!start || !end) {
    if (side == KROM2PyxSideNone) return false;
    GetSurfBorderParams(surface, side, a, b);
  }
  if (start) a = *start;
  if (end) b = *end;
  const double t = tolerance ? *tolerance : FactoryOf(surface)->GetResolution();
  const KROMathPoint pa = surface->EvalPoint(a), pb = surface->EvalPoint(b);
  if ((pa - pb).Norm() >= t) return false;
  // Coinciding ends may also mean a closed border. On a full circle of radius 5 the ends meet but
  // the middle is 10 away, so it is not degenerate.
  const KROMathPoint middle =
      surface->EvalPoint((a.GetU() + b.GetU()) / 2, (a.GetV() + b.GetV()) / 2);
  return (middle - pa).Norm() < t;
}

void KROM2PyxSurfUtility::GetClosure(KROSurface* surface, int& closedInU, int& closedInV) const {
  KROSurfaceClosure closure(FactoryOf(surface), surface, nullptr, 1);
  closedInU = closure.IsClosedG0();
  // The same object answers for both directions, so the isopar type has to change before the
  // second question.
  closure.SetIsoparType(2);
  closedInV = closure.IsClosedG0();
}

// The line holds param's coordinate along the side and spans the whole box in the other: at v for
// UMin and UMax, at u for VMin and VMax. For None it is the box's diagonal, whatever param is.
KROPLine* KROM2PyxSurfUtility::CreateNormalUVPLine(KROSurface* surface, const KROSurParam& param,
                                                   KROM2PyxSide side) const {
  KROGeoFactory* factory = FactoryOf(surface);
  const Box b = BoxOf(surface);
  const double u = param.GetU(), v = param.GetV();
  double from[2] = {b.uMin, b.vMin}, to[2] = {b.uMax, b.vMax};
  switch (side) {
    case KROM2PyxSideUMax:
      from[1] = to[1] = v;
      break;
    case KROM2PyxSideUMin:
      std::swap(from[0], to[0]);
      from[1] = to[1] = v;
      break;
    case KROM2PyxSideVMin:
      from[0] = to[0] = u;
      break;
    case KROM2PyxSideVMax:
      std::swap(from[1], to[1]);
      from[0] = to[0] = u;
      break;
    case KROM2PyxSideNone:
      break;
  }
  return factory->CreatePLine(KROSurParam(from[0], from[1], surface), KROSurParam(to[0], to[1], surface), surface);
}

// The lines come in side order and follow one another round the box. They are new objects in the
// factory, so a caller with a passing need must remove them, as ComputeNearestSide does through
// Scratch.
int KROM2PyxSurfUtility::GetSurfaceBoundaries(KROSurface* surface, KROPLine* sides[4]) const {
  KROGeoFactory* factory = FactoryOf(surface);
  for (int s = 0; s < 4; ++s) {
    KROSurParam start, end;
    GetSurfBorderParams(surface, static_cast<KROM2PyxSide>(s), start, end);
    sides[s] = factory->CreatePLine(start, end, surface);
  }
  return 4;
}

namespace {

// The parameter scales of planes and cylinders, whose parameters measure
// length or angle uniformly; false for other surfaces.
bool UniformScales(const KROSurface* surface, double& su, double& sv) {
  if (!surface->IsATypeOf(KROTypePlane) && !surface->IsATypeOf(KROTypeCylinder)) return false;
  KROMathTransformation1D tu, tv;
  surface->GetParamTransformations(tu, tv);
  // A reversed parameter has a negative factor, but a scale needs only its size.
  su = std::fabs(tu.GetMatrix1D());
  sv = std::fabs(tv.GetMatrix1D());
  return true;
}

}  // namespace

// Divides a length by the length covered per unit of parameter: with a resolution of 0.001 and du
// of norm 50, ru is 0.00002.
void KROM2PyxSurfUtility::GetUVResolution(const KROSurface* surface, const KROSurParam& param, double resolution,
                                          double& ru, double& rv) const {
  ru = rv = resolution;
  double su = 1, sv = 1;
  if (!UniformScales(surface, su, sv)) {
    KROMathVector du, dv;
    surface->Eval(param, nullptr, &du, &dv);
    su = du.Norm();
    sv = dv.Norm();
  }
  // A vanishing scale (a pole) leaves the resolution as it is.
  if (su > KROEpsg) ru /= su;
  if (sv > KROEpsg) rv /= sv;
}

// On planes and cylinders the scale is exact. Elsewhere the larger derivative at the pcurve's two
// ends is used, and only to widen the resolution: a squared norm of 0.01 gives ten times the
// resolution, while 1 or more leaves it unchanged.
void KROM2PyxSurfUtility::GetUVResolution(const KROSurface* surface, const KROPCurve* pcurve, double resolution,
                                          double& ru, double& rv) const {
  ru = rv = resolution;
  double su = 1, sv = 1;
  if (UniformScales(surface, su, sv)) {
    if (su > KROEpsg) ru /= su;
    if (sv > KROEpsg) rv /= sv;
    return;
  }
  KROCrvLimits limits;
  pcurve->GetLimits(limits);
  double nu = 0, nv = 0;
  for (const KROCrvParam& end : {limits.GetLow(), limits.GetHigh()}) {
    KROMathVector du, dv;
    surface->Eval(pcurve->EvalSurParam(end), nullptr, &du, &dv);
    nu = std::max(nu, du.SquareNorm());
    nv = std::max(nv, dv.SquareNorm());
  }
  if (nu > KROEpsg && nu < 1) ru /= std::sqrt(nu);
  if (nv > KROEpsg && nv < 1) rv /= std::sqrt(nv);
}

// Finds a side whose band holds the pcurve's whole parameter box. Returns its number with a new
// p-line in border, which the caller must remove, or -1 with border null. This is a test in
// parameters only; ComputeConfusedSide checks the curves themselves.
int KROM2PyxSurfUtility::GetPotentiallyConfusedEdge(const KROPCurve* pcurve, KROSurface* surface,
                                                    KROPLine*& border) const {
  border = nullptr;
  KROGeoFactory* factory = FactoryOf(surface);
  const Box s = BoxOf(surface);
  const Box c = BoxOf(pcurve);
  double tolerance = factory->GetResolution();
  double ru = tolerance, rv = tolerance;
  GetUVResolution(surface, pcurve, tolerance, ru, rv);
  // Never so wide that the pcurve reaches the far side of the box too.
  ru = std::min(ru, std::max(c.uMin - s.uMin, s.uMax - c.uMax) + KROEpsg);
  rv = std::min(rv, std::max(c.vMin - s.vMin, s.vMax - c.vMax) + KROEpsg);
  // The bands widen tenfold per round together with tolerance, so the closest fit is met first.
  // Within a round, the order of the tests decides at a corner.
  for (; tolerance <= kConfusionCeiling; tolerance *= 10, ru *= 10, rv *= 10) {
    int side = -1;
    if (c.vMin - s.vMin <= rv && c.vMax - s.vMin <= rv) {
      side = KROM2PyxSideVMin;
    } else if (s.uMax - c.uMin <= ru && s.uMax - c.uMax <= ru) {
      side = KROM2PyxSideUMax;
    } else if (s.vMax - c.vMin <= rv && s.vMax - c.vMax <= rv) {
      side = KROM2PyxSideVMax;
    } else if (c.uMin - s.uMin <= ru && c.uMax - s.uMin <= ru) {
      side = KROM2PyxSideUMin;
    }
    if (side >= 0) {
      KROSurParam start, end;
      GetSurfBorderParams(surface, static_cast<KROM2PyxSide>(side), start, end);
      border = FactoryOf(surface)->CreatePLine(start, end, surface);
      return side;
    }
  }
  return -1;
}

// Takes the candidate side and confirms it by a confusion of the pcurve with that border within
// tolerance. keep removes the border line on whichever return is taken.
KROM2PyxSide KROM2PyxSurfUtility::ComputeConfusedSide(KROPCurve* pcurve, double tolerance) const {
  KROSurface* surface = pcurve->GetSurface();
  KROPLine* border = nullptr;
  const int side = GetPotentiallyConfusedEdge(pcurve, surface, border);
  if (side < 0) return KROM2PyxSideNone;
  KROGeoFactory* factory = FactoryOf(surface);
  const Scratch keep{factory, border, surface};
  KROCrvLimits own, theirs;
  pcurve->GetLimits(own);
  border->GetLimits(theirs);
  KROConfusionCrvCrv confusion(factory, pcurve, own, border, theirs, tolerance);
  confusion.Run();
  if (confusion.GetNumberOfPieces() < 1) return KROM2PyxSideNone;
  double a0 = 0, a1 = 0, b0 = 0, b1 = 0;
  int orientation = 0;
  // The piece may come reversed, hence min and max. Its limits must reach both ends of the pcurve:
  // a piece from 0 to 9.5 on limits 0 to 10 gives None.
  confusion.GetPiece(1, a0, a1, b0, b1, orientation);
  const bool covers = std::fabs(std::min(a0, a1) - own.GetLowValue()) <= kCoverage &&
                      std::fabs(std::max(a0, a1) - own.GetHighValue()) <= kCoverage;
  return covers ? static_cast<KROM2PyxSide>(side) : KROM2PyxSideNone;
}

// Distance is the sum of the u and v differences. A tie keeps the earlier candidate, and an empty
// list is an error.
void KROM2PyxSurfUtility::GetNearestUVOppositeParam(const double param[2], int n, const double (*candidates)[2],
                                                    double nearest[2]) const {
  if (n < 1 || !candidates)
    RaiseInternal("KROM2PyxSurfUtility::GetNearestOppositeParam: GetNearestOppositeParam error\n", __FILE__,
                  __LINE__);
  int best = 0;
  double bestDistance = HUGE_VAL;
  for (int i = 0; i < n; ++i) {
    const double d = std::fabs(candidates[i][0] - param[0]) + std::fabs(candidates[i][1] - param[1]);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  nearest[0] = candidates[best][0];
  nearest[1] = candidates[best][1];
}

// Finds where the way from param to the nearest candidate leaves surface. Where the grid positions
// differ, the coordinate goes to the limit facing the other surface: flag 1 for high, 0 for low.
// Where they agree, the flag is 10 and the coordinate is interpolated. Agreement in both
// directions is an error; in neither, out is a corner.
void KROM2PyxSurfUtility::GetParamNearOppositeSurface(const double param[2], const KROSurface* surface,
                                                      const int position[2], int n, const double (*candidates)[2],
                                                      const KROSurface* /*other*/, const int otherPosition[2],
                                                      KROSurParam& out, int flags[2]) const {
  double q[2];
  GetNearestUVOppositeParam(param, n, candidates, q);
  const Box b = BoxOf(surface);
  const double low[2] = {b.uMin, b.vMin}, high[2] = {b.uMax, b.vMax};
  double result[2] = {param[0], param[1]};
  int equal = -1;
  for (int i = 0; i < 2; ++i) {
    if (position[i] < otherPosition[i]) {
      flags[i] = 1;
      result[i] = high[i];
    } else if (position[i] > otherPosition[i]) {
      flags[i] = 0;
      result[i] = low[i];
    } else {
      flags[i] = 10;
      if (equal >= 0)
        RaiseInternal("KROM2PyxSurfUtility::GetParamNearOppositeSurface: Surface cut error\n", __FILE__, __LINE__);
      equal = i;
    }
  }
  if (equal >= 0) {
    const int other = 1 - equal;
    // From param (2, 3) to q (12, 8), leaving at u = 10, v is 3 + 5 * 8 / 10 = 7. If the box ends
    // at v = 6, v becomes 6 and its flag changes from 10 to 1. When q is level with param, the
    // coordinate stays.
    const double denominator = q[other] - param[other];
    double x = std::fabs(denominator) < KROEpsg
                   ? param[equal]
                   : param[equal] + (q[equal] - param[equal]) * (result[other] - param[other]) / denominator;
    if (x > high[equal]) {
      x = high[equal];
      flags[equal] = 1;
    } else if (x < low[equal]) {
      x = low[equal];
      flags[equal] = 0;
    }
    result[equal] = x;
  }
  out = KROSurParam(result[0], result[1], surface);
}

// The point of the line through first and last whose coordinate index equals x. From (0, 0) to
// (10, 20), index 0 and x = 4 give (4, 8). An x outside the segment extrapolates.
void KROM2PyxSurfUtility::ComputeOnBorder(const double first[2], const double last[2], int index, double x,
                                          double point[2]) const {
  const int other = 1 - index;
  point[index] = x;
  const double extent = last[index] - first[index];
  point[other] = std::fabs(extent) < KROEpsg ? first[other]
                                             : first[other] + (last[other] - first[other]) * (x - first[index]) / extent;
}

// Follows the segment from params[0] to params[1] over the grid and records, on each surface
// passed over between source and target, where it enters and leaves. grid holds the two surface
// indices, row by row: with 4 columns, 6 is row 1, column 2. Rows go with u and columns with v.
// skips must have an entry for every surface index.
void KROM2PyxSurfUtility::GetSurfacesSkip(const int grid[2], const KROSurParam params[2], int rows, int columns,
                                          KROSurface* const* surfaces, KROListPtr<KROM2PyxSurfaceSkip>* skips) const {
  if (rows < 1 || columns < 1) return;
  const int from[2] = {grid[0] / columns, grid[0] % columns}, to[2] = {grid[1] / columns, grid[1] % columns};
  const int step[2] = {to[0] > from[0] ? 1 : to[0] < from[0] ? -1 : 0, to[1] > from[1] ? 1 : to[1] < from[1] ? -1 : 0};
  const double first[2] = {params[0].GetU(), params[0].GetV()}, last[2] = {params[1].GetU(), params[1].GetV()};
  struct Crossing {
    double point[2];
    int direction;
    int line;
  };
  std::vector<Crossing> crossings;
  for (int d = 0; d < 2; ++d) {
    for (int line = from[d] + step[d]; step[d] != 0 && line != to[d] + step[d]; line += step[d]) {
      // The surface entered beyond the grid line, in the source column or row.
      const int row = d == 0 ? line : from[0], column = d == 0 ? from[1] : line;
      const Box b = BoxOf(surfaces[row * columns + column]);
      // The entered surface is met at its low limit going up and at its high limit going down.
      const double x = d == 0 ? (step[d] > 0 ? b.uMin : b.uMax) : (step[d] > 0 ? b.vMin : b.vMax);
      Crossing c{{0, 0}, d, line};
      ComputeOnBorder(first, last, d, x, c.point);
      crossings.push_back(c);
    }
  }
  // Along the segment: by u when more rows than columns are crossed.
  const int key = std::abs(to[0] - from[0]) > std::abs(to[1] - from[1]) ? 0 : 1;
  // Going down, the coordinate falls along the segment, so the comparison is reversed to keep the
  // order of travel.
  const int order = step[key] < 0 ? -1 : 1;
  for (size_t i = 0; i < crossings.size(); ++i)
    for (size_t j = i + 1; j < crossings.size(); ++j)
      if (order * (crossings[j].point[key] - crossings[i].point[key]) < 0) std::swap(crossings[i], crossings[j]);
  // Entering across a v line going up is through side 0, leaving across it
  // going down too; likewise sides 3 and 1 across u lines.
  const auto sideOf = [&](const Crossing& c, bool entering) {
    const bool low = (entering && step[c.direction] > 0) || (!entering && step[c.direction] < 0);
    if (c.direction == 1) return low ? KROM2PyxSideVMin : KROM2PyxSideVMax;
    return low ? KROM2PyxSideUMin : KROM2PyxSideUMax;
  };
  int position[2] = {from[0], from[1]};
  // Between two crossings the segment lies on one surface. The last crossing enters the target,
  // which is not passed over, so neighbouring surfaces with a single crossing record nothing.
  for (size_t m = 0; m + 1 < crossings.size(); ++m) {
    const Crossing& c = crossings[m];
    const Crossing& next = crossings[m + 1];
    position[c.direction] = c.line;
    if (std::fabs(next.point[key] - c.point[key]) > KROEpsg) {
      const int index = position[0] * columns + position[1];
      KROSurface* surface = surfaces[index];
      skips[index].Append(new KROM2PyxSurfaceSkip(KROSurParam(c.point[0], c.point[1], surface), sideOf(c, true),
                                                  KROSurParam(next.point[0], next.point[1], surface),
                                                  sideOf(next, false)));
    } else {
      // A corner: on to the diagonal neighbour, nothing passed over.
      const int other = 1 - c.direction;
      // Both crossings are at the same point, so the surface between them has no length to record.
      position[other] += step[other];
    }
  }
}

KROM2PyxSurfaceSkip::~KROM2PyxSurfaceSkip() = default;

namespace {
KROM2PyxSurfUtility theSurfaceUtility;
}  // namespace

// One shared instance for the whole program, reached through a pointer that is itself constant.
KROM2PyxSurfUtility* const KROM2PyxSurfaceUtility = &theSurfaceUtility;
