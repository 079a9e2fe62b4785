// Tri-points: the base with its poecs, sharp tri-points and curve/surface
// tri-points.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "KROCrvParam.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROHomotopy.h"
#include "KROKernelTolerances.h"
#include "KROMathConstants.h"
#include "KROMathVector.h"
#include "KROOffSurAtt.h"
#include "KROPCurve.h"
#include "KROPLXOutput.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSharpTriPoint.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROTopOpErrorCommon.h"
#include "KROTopOpIntError.h"
#include "KROVertex.h"
#include "KROhkBiPoint.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkHomRescue.h"
#include "KROhkStopAnalysis.h"
#include "KROhkUtil.h"
#include "KROhkUtilDegen.h"
#include "KROhkUtilRun.h"
#include "KROhkVertexRep.h"

namespace {
// Follows a point that lies on three surfaces while those surfaces are offset, either as the
// meeting of three surfaces or as the meeting of an edge curve, offset with the two surfaces
// beside it, and a third surface. A run gathers the remaining and done offsets, then either copies
// the point to a son when there is nothing to follow, or sets up a homotopy, gives it limits, runs
// it and makes a son where it ended. The son becomes the result of its father, and a run that
// stopped with a diagnostic may go on to the stop analysis. The homotopy stays with the point
// after the run, because the diagnostic, stop and rescue methods read it together with the result;
// without a homotopy the first two answer 0.
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROTriPoint";

// Two directions closer than half a degree are taken as parallel, a curve
// closer than that to a surface's tangent plane as tangent to it.
constexpr double kHalfDegree = 0.0087266463;

// Each component is tested by itself, so offsets of opposite sign cannot cancel out. The test is
// strict: a value of exactly KROEpsg still counts as an offset to be done.
bool AllBelowEpsg(const double v[3]) {
  return std::fabs(v[0]) < KROEpsg && std::fabs(v[1]) < KROEpsg && std::fabs(v[2]) < KROEpsg;
}

void CheckTriIndex(int i) {
  if (i < 0 || i > 2) KROhkFail(6208, kUnit);
}

// HomStop joins a stop on limits or without intersection.
int32_t WithHomStop(int32_t d) {
  // A diagnostic of 0 passes through unchanged, so 0 still reads as a run without a stop.
  if ((d & (KROhkPoint::SpecifiedLimits | KROhkPoint::SeamLimits | KROhkPoint::NoIntersection)) &&
      !(d & KROhkPoint::HomStop))
    d |= KROhkPoint::HomStop;
  return d;
}

// The bit is cleared as well as set: the geometry at the result overrules what the homotopy
// reported. A HomStop joined earlier because of NoIntersection stays.
int32_t WithNoIntersection(int32_t d, bool none) {
  return none ? d | KROhkPoint::NoIntersection : d & ~KROhkPoint::NoIntersection;
}

// The son of a run, Waiting or Stop, checked for its spread under the
// option ActionIfTooBigHomTpt (0 no check; 1, 3 an internal error; 2 no
// son; other values keep it) and recorded as the father's result; a
// Waiting son knows how far each offset goes against its surface. True
// when the son was kept.
bool RecordSon(KROhkPoint* father, KROhkPoint* son, bool waiting, int tooBigPoint) {
  // The status goes in first, so that both the classification and the check of the spread receive
  // a son already marked Waiting or Stop.
  son->SetStatus(waiting ? KROhkPoint::Waiting : KROhkPoint::Stop);
  if (waiting) KROhkUtilDegen::ClassifyPoint(son);
  return father->KeepSonAsResult(son, tooBigPoint, kUnit);
}
}  // namespace

// ---------------------------------------------------------------- tri-points

KROTriPoint::KROTriPoint(KROhkContext* context, KROhkPoint* father, KROhkVertexRep* vertexRep)
    : KROhkPoint(context, father, vertexRep, 3) {}

// The dynamic cast lets both kinds of tri-point through and gives null for a point of another
// class, so callers have to test the answer.
KROTriPoint* KROTriPoint::Cast(KROhkAlgoElt* element) {
  return dynamic_cast<KROTriPoint*>(KROhkPoint::Cast(element));
}

// Slot i belongs to surface i and has two ends, each with a poec and two sides. NextPoec reads the
// first side as the one on surface i and the second as the one on the neighbour at that end.
void KROTriPoint::SetPoec(int i, KROPointOnEdgeCurve* const poecs[2], const int16_t sides[4]) {
  CheckTriIndex(i);
  _slots.Set(i, poecs, sides);
}

// An end may hold no poec, in which case the answer is null.
KROPointOnEdgeCurve* KROTriPoint::GetPoec(int i, int end) const {
  CheckTriIndex(i);
  if (end != 0 && end != 1) KROhkFail(6208, kUnit);
  return _slots.poec[i][end];
}

KROPointOnEdgeCurve* KROTriPoint::GetCommonPoec(int i) const {
  CheckTriIndex(i);
  return _slots.Common(i);
}

// Walks six slots, three surfaces with two ends each; the caller starts the iterator at 0 and
// hands it back unchanged. Iterator 3, for example, is end 1 of surface 1. Empty slots are passed
// over. A poec shared by two neighbouring surfaces comes out twice, once from each slot, with the
// same pair of indexes both times.
KROPointOnEdgeCurve* KROTriPoint::NextPoec(int& iterator, int indexes[2], int16_t sides[2]) const {
  indexes[0] = indexes[1] = -1;
  // Index -1 and side 2 mean "no surface known here". They remain for a neighbour that does not
  // hold the same poec, and for both places once the walk is over.
  sides[0] = sides[1] = 2;
  while (iterator >= 0 && iterator < 6) {
    const int c = iterator / 2, end = iterator % 2;
    ++iterator;
    KROPointOnEdgeCurve* p = _slots.poec[c][end];
    if (!p) continue;
    const int16_t* stored = _slots.side[c][end];
    if (end == 0) {
      // End 0 of a surface faces end 1 of the surface before it, cyclically: for c = 0 the
      // neighbour is 2, and a shared poec is reported as (2, 0).
      const int previous = (c + 2) % 3;
      indexes[1] = c;
      sides[1] = stored[0];
      if (_slots.poec[previous][1] == p) {
        indexes[0] = previous;
        sides[0] = stored[1];
      }
    } else {
      // End 1 faces end 0 of the next surface: for c = 2 that is surface 0, so a shared poec gives
      // (2, 0) here too, and the order of the pair does not depend on the slot it was met in.
      const int next = (c + 1) % 3;
      indexes[0] = c;
      sides[0] = stored[0];
      if (_slots.poec[next][0] == p) {
        indexes[1] = next;
        sides[1] = stored[1];
      }
    }
    return p;
  }
  return nullptr;
}

// Sons are built from surfaces, parameters and offsets alone, so a son that stays in place gets
// its poecs through this copy. All slots are replaced, the empty ones too.
void KROTriPoint::CopyPoecsFrom(const KROTriPoint& other) { _slots = other._slots; }

// Around a point of three surfaces each surface touches the other two, so no table is needed.
int16_t KROTriPoint::AreAdjacent(int i, int j) const {
  KROhkPoint::AreAdjacent(i, j);  // index checks
  return 1;
}

// Tells whether three normals fail to span space, in which case the surfaces do not cross in a
// clear point. Two parallel normals are enough, and so is a third normal lying in the plane of the
// other two.
bool KROTriPoint::AreDegenerateNormals(const KROMathVector normals[3]) {
  for (int i = 0; i < 3; ++i) {
    double a = normals[i].GetAngleTo(normals[(i + 1) % 3]);
    // Folds the angle so that opposite normals count as parallel: 179.8 degrees becomes 0.2 and is
    // caught.
    if (a > 0.5 * KROPI) a = KROPI - a;
    if (a <= kHalfDegree) return true;
  }
  // The pair test above has to come first: it ensures that these two normals are not parallel, so
  // their cross product has a usable direction. With normals along X, Y and X+Y the product is
  // along Z, at 90 degrees to the third, and the set is degenerate; with X, Y and Z the angle is 0
  // and it is not.
  const KROMathVector across = normals[0] ^ normals[1];
  return std::fabs(0.5 * KROPI - across.GetAngleTo(normals[2])) < kHalfDegree;
}

void KROTriPoint::Dump(KROPLXOutput& out, int level, int flags) const {
  KROhkPoint::Dump(out, level, flags);
  int iterator = 0, indexes[2];
  int16_t sides[2];
  if (!NextPoec(iterator, indexes, sides)) {
    out << "      _Poec [3][2] = Non Renseignes\n";
    return;
  }
  // The call above was only a probe and has moved the iterator past the first poec, so the walk
  // starts again from 0.
  iterator = 0;
  while (const KROPointOnEdgeCurve* p = NextPoec(iterator, indexes, sides)) {
    out << "      _Poec ";
    KROhkTraceAddress(out, p, "<Poec>");
    out << " surfaces (" << indexes[0] << ", " << indexes[1] << ") cotes (" << sides[0] << ", " << sides[1] << ")\n";
  }
}

// ---------------------------------------------------------------- sharp tri-points

KROSharpTriPoint::KROSharpTriPoint(KROhkContext* context, KROhkPoint* father, KROhkVertexRep* vertexRep,
                                   KROSurface* const surfaces[3], const KROSurParam params[3], const double targets[3],
                                   const double* done)
    : KROTriPoint(context, father, vertexRep) {
  // The targets are what is still to go, not totals; the offsets already covered come separately
  // in done, and a null done stands for three zeros.
  for (int i = 0; i < 3; ++i) {
    SetSurface(i, surfaces[i], params[i], done ? done[i] : 0.0);
    SetTargetOffset(i, targets[i]);
  }
}

KROSharpTriPoint::~KROSharpTriPoint() = default;

// The homotopy counts its surfaces from 1, hence i + 1. The base method is called for its effect
// on a bad index only, its answer being dropped.
int32_t KROSharpTriPoint::GetIsoStop(int i) const {
  KROhkPoint::GetIsoStop(i);
  return _homotopy ? _homotopy->GetIsoStop(i + 1) : 0;
}

namespace {
// The index of the pair (0, 1), (1, 2), (2, 0) in either order; -1 for
// any other.
int PairIndex(int i, int j) {
  // Once equal and out-of-range indexes are gone, the sum alone names the pair: 1 is (0, 1), 3 is
  // (1, 2) and 2 is (0, 2). Pair k is therefore (k, k + 1 modulo 3), which the copy in Run relies
  // on.
  if (i < 0 || i > 2 || j < 0 || j > 2 || i == j) return -1;
  if (i + j == 1) return 0;
  if (i + j == 3) return 1;
  return 2;
}
}  // namespace

// The table is made at the first call and filled with 1, the value GetPairSharpness gives without
// a table, so setting one pair does not change the answer for the other two. Returns the pair's
// index, or -1 with nothing stored for a wrong pair.
int KROSharpTriPoint::SetPairSharpness(int i, int j, int16_t value) {
  const int pair = PairIndex(i, j);
  if (pair < 0) return -1;
  if (!_pairSharpness) {
    _pairSharpness.reset(new int16_t[3]);
    for (int k = 0; k < 3; ++k) _pairSharpness[k] = 1;
  }
  _pairSharpness[pair] = value;
  return pair;
}

// A wrong pair gives 0, while a pair that was never set gives 1.
int32_t KROSharpTriPoint::GetPairSharpness(int i, int j) const {
  const int pair = PairIndex(i, j);
  if (pair < 0) return 0;
  return _pairSharpness ? _pairSharpness[pair] : 1;
}

// Combines the homotopy's diagnostic with a test of the normals where the run ended, not where
// this point started.
int32_t KROSharpTriPoint::GetDiag() const {
  if (!_homotopy) return 0;
  int32_t d = WithHomStop(_homotopy->GetDiagnostic());
  const KROhkPoint* result = GetResult();
  // Without a result on three surfaces there are no three normals to compare, and the homotopy's
  // word stands.
  if (!result || result->GetNbSurfaces() != 3) return d;
  KROMathVector normals[3];
  for (int i = 0; i < 3; ++i) normals[i] = KROMathVector(result->GetSurface(i)->EvalNormal(result->GetSurParam(i)));
  return WithNoIntersection(d, AreDegenerateNormals(normals));
}

// Three cases are tried in order: two of the surfaces identical, no offset left to go, and the
// true homotopy. The first comes before the second, so a point on identical surfaces goes that way
// even with zero targets.
void KROSharpTriPoint::Run(int16_t flag) {
  KROhkContext* context = GetContext();
  KROSurface* s[3];
  KROSurParam p[3];
  double target[3], done[3];
  GetRunInputs(3, s, p, target, done);
  // Makes a son at the same place with the same offsets. Poecs, degeneration states and pair
  // sharpness are not arguments of the constructor and have to be carried over one by one.
  auto copy = [&](int32_t status) {
    KROSharpTriPoint* son = new KROSharpTriPoint(context, this, nullptr, s, p, target, done);
    son->CopyPoecsFrom(*this);
    for (int i = 0; i < 3; ++i) son->SetOffsetDegenState(i, GetOffsetDegenState(i));
    if (_pairSharpness)
      for (int k = 0; k < 3; ++k) son->SetPairSharpness(k, (k + 1) % 3, _pairSharpness[k]);
    son->SetStatus(status);
    SetResult(son);
  };
  if (s[0] == s[1] || s[1] == s[2] || s[0] == s[2]) {
    // Two faces of one surface: the point is where that surface's offset
    // meets the other's, a sharp bi-point.
    copy(Stop);
    // The Stop copy is already the result at this point. With flag set, the bi-point is made only
    // for a pilot value of 2; without flag it is made whatever the pilot says.
    if (flag && context->GetPilot().GetCreateSharp3PtWith2IdentSurf() != 2) return;
    // Surface 0 is kept and paired with one that differs from it: if 0 and 1 are the same the pair
    // is (0, 2); if 1 and 2, or 0 and 2, are the same it is (0, 1).
    const int other = s[0] == s[1] ? 2 : 1;
    KROSurface* two[2] = {s[0], s[other]};
    const KROSurParam params[2] = {p[0], p[other]};
    const double targets[2] = {target[0], target[other]};
    const double dones[2] = {done[0], done[other]};
    KROhkHomSharpBiPoint* bi = new KROhkHomSharpBiPoint(context, this, nullptr, two, params, targets, dones);
    // ExTrigger is passed on to the bi-point; any other status of this point becomes Work.
    bi->SetStatus(GetStatus() == ExTrigger ? ExTrigger : Work);
    bi->Run(1);
    return;
  }
  if (AllBelowEpsg(target)) {
    // With nothing done either, the point has not moved and is Final; offsets covered by earlier
    // runs make it Waiting.
    copy(AllBelowEpsg(done) ? Final : Waiting);
    return;
  }
  KROInitialPoint3Sur start;
  for (int i = 0; i < 3; ++i) {
    start.params[i] = p[i];
    start.doneOffsets[i] = done[i];
    start.targetOffsets[i] = target[i];
  }
  _homotopy.reset(CreateHomotopy3Sur(context->GetFactory(), s[0], s[1], s[2], start, 1));
  // A trigger point, or the son of one, runs without the limits set below, so they do not stop it.
  const bool trigger = GetStatus() == ExTrigger || (GetFatherTpt() && GetFatherTpt()->GetStatus() == ExTrigger);
  if (!trigger)
    for (int i = 0; i < 3; ++i) {
      // A surface for which GetHomotopyLimits answers false is left without limits.
      KROSurLimits limits;
      if (GetHomotopyLimits(i, limits, false)) _homotopy->SetLimits(i, limits);
    }
  _homotopy->Run();
  double reached[3], remaining[3], newDone[3];
  for (int i = 0; i < 3; ++i) reached[i] = _homotopy->GetReachedOffset(i);
  KROSurParam newParam[3];
  // Offsets reached are summed by absolute value so that opposite signs cannot hide a move. If the
  // run did not advance, the starting parameters are kept instead of those of the homotopy.
  const bool moved = std::fabs(reached[0]) + std::fabs(reached[1]) + std::fabs(reached[2]) > KROEpsg;
  const bool waiting = AdvanceOffsets(3, target, reached, done, remaining, newDone);
  for (int i = 0; i < 3; ++i) newParam[i] = moved ? _homotopy->GetReachedParam(i) : p[i];
  KROSharpTriPoint* son = new KROSharpTriPoint(context, this, nullptr, s, newParam, remaining, newDone);
  // The son is recorded before the stop is analysed, since GetDiag evaluates the normals at the
  // result and CreateRescue fails without one.
  RecordSon(this, son, waiting, 6202);
  // A run that reached its targets has nothing to rescue, whatever its
  // normals there.
  if (_homotopy->GetDiagnostic() != 0) KROhkAnalyzeStop(this, flag, 6203, kUnit);
}

// Sides hold 0 for a surface not concerned, or a border from 1 to 4: 1 and 2 belong to U, 3 and 4
// to V. Exactly one surface must be named: (0, 3, 0) picks surface 1 and border 3, while (0, 0, 0)
// and (1, 3, 0) fail. The answer is null when there is nothing to rescue.
KROhkHomRescue* KROSharpTriPoint::CreateRescue(const int16_t sides[3]) {
  int a = -1;
  for (int i = 0; i < 3; ++i) {
    if (!sides[i]) continue;
    if (a >= 0) KROhkFail(6214, kUnit);
    a = i;
  }
  if (a < 0 || sides[a] < 1 || sides[a] > 4) KROhkFail(6214, kUnit);
  KROhkPoint* result = GetResult();
  if (!result) KROhkFail(6214, kUnit);
  const int16_t side = sides[a];
  KROSurface* surface = result->GetSurface(a);
  KROOffSurAtt* att = KROhkUtilRun::GetOffSurAtt(GetContext(), surface, 0);
  // Borders count from 1 and the attribute's seams from 0, so border 3 reads entry 2.
  KROEdgeCurve* seam = att ? att->GetSeamEdgeCurve(side - 1) : nullptr;
  KROSurface* across = att ? att->GetSeamSurface(side - 1) : nullptr;
  int16_t sign = att ? att->GetSeamSign(side - 1) : 0;
  // With no neighbour recorded, a surface closed in the direction of the border is its own
  // neighbour, with sign 1. A surface without attribute always ends here with a failure, so the
  // attribute exists in all that follows.
  if (!across) {
    if (!att) KROhkFail(6215, kUnit);
    if (att->IsClosed(side <= 2 ? 0 : 1, 0)) {
      across = surface;
      sign = 1;
    }
  }
  if (!across) {
    // An open border: nothing to do for a point under computation or a
    // run that went to a pole; else the surface is to be extended.
    if (GetStatus() == Work || (_homotopy && (_homotopy->GetDiagnostic() & GoToPole))) return nullptr;
    return new KROhkExt3SurKO(result, a, side);
  }
  KROhkHomRescue* rescue = new KROhkSeam3SurKO(result, a, side, seam, across, sign);
  // The import is requested only for a seam that has an edge curve; a surface closing on itself
  // without one needs no request.
  if (seam) att->SetSeamImportRequest(side - 1, 1);
  return rescue;
}

KROhkHomRescue* KROSharpTriPoint::CreateIntRescue() { return new KROhkHomIntKO(GetResult()); }

void KROSharpTriPoint::Dump(KROPLXOutput& out, int level, int flags) const {
  KROTriPoint::Dump(out, level, flags);
  out << "    _Target = (" << GetTargetOffset(0) << ", " << GetTargetOffset(1) << ", " << GetTargetOffset(2)
      << ")  _DoneOffset = (" << GetDoneOffset(0) << ", " << GetDoneOffset(1) << ", " << GetDoneOffset(2)
      << ")\n    _Homotp3S = ";
  KROhkTraceAddress(out, _homotopy.get(), "<Homotopy3Sur>");
  // The diagnostic is worked out afresh here, so dumping evaluates the normals at the result.
  out << "  _Diag = " << GetDiag() << "\n";
}

// ---------------------------------------------------------------- curve/surface tri-points

KROCrvSurTriPoint::KROCrvSurTriPoint(KROhkContext* context, KROhkPoint* father, KROhkVertexRep* vertexRep,
                                     KROSurface* const surfaces[3], const KROSurParam params[3], KROEdgeCurve* curve,
                                     double curveParam, double curveOffset, const int16_t signs[2],
                                     double surfaceOffset, const double* done)
    : KROTriPoint(context, father, vertexRep), _curve(curve), _curveParam(curveParam), _curveOffset(curveOffset),
      _signs{signs[0], signs[1]} {
  // Surfaces 0 and 1 lie beside the curve and share its offset through their signs; surface 2 has
  // its own. A curve offset of 2 with signs 1 and -1 and a surface offset of 3 gives the targets
  // 2, -2 and 3.
  for (int i = 0; i < 3; ++i) {
    SetSurface(i, surfaces[i], params[i], done ? done[i] : 0.0);
    SetTargetOffset(i, i < 2 ? curveOffset * signs[i] : surfaceOffset);
  }
}

KROCrvSurTriPoint::~KROCrvSurTriPoint() = default;

namespace {
// Which end of [lo, hi] (width w) a value lies at: 0 low, 1 high, -1
// neither.
int EndOf(double x, double lo, double hi) {
  // A value is at an end if its distance is tiny against the width, or against the distance to the
  // other end. The guards on dlo and dhi come first: a value sitting on both ends of a collapsed
  // range gives -1 before any division by the zero width. On [0, 10] the value 10 gives 1 and 5
  // gives -1.
  const double w = hi - lo, dlo = std::fabs(x - lo), dhi = std::fabs(x - hi);
  if (dlo > KROEpsg && (dhi / w < KROEpsg || dhi < kro_tol::kRangeEndRatio * dlo)) return 1;
  if (dhi > KROEpsg && (dlo / w < KROEpsg || dlo < kro_tol::kRangeEndRatio * dhi)) return 0;
  return -1;
}
}  // namespace

namespace {
// The parameter on the surface of the pcurve's point at the parameter,
// brought into the maximal limits. A pcurve running on past a pole (a
// border of its direction collapsed to a point, the other direction
// periodic) goes on over the pole: the same point reached from the other
// side, the other parameter turned by half its period.
void AdjustOverPole(const KROPCurve* pcurve, const KROCrvParam& param, KROSurParam& out, const KROSurface* surface,
                    const KROSurLimits& max, const KROhkContext* context) {
  out = KROhkUtil::GetSurParamFromPCrvParm(pcurve, param);
  const double resolution = context->GetTolerance();
  const double lo = max.GetVMin(), hi = max.GetVMax(), u0 = max.GetUMin(), u1 = max.GetUMax();
  const double v = out.GetV();
  if (surface->IsUPeriodic() && (v > hi + resolution || v < lo - resolution)) {
    const double pole = v > hi ? hi : lo;
    // The border is collapsed if two of its points coincide within tolerance. The second is taken
    // halfway along U, because the two ends of a full period are the same point on any border.
    const KROMathPoint a = surface->EvalPoint(KROSurParam(u0, pole, surface));
    const KROMathPoint b = surface->EvalPoint(KROSurParam(0.5 * (u0 + u1), pole, surface));
    if (a.DistanceTo(b) <= resolution) {
      // V is mirrored at the pole and U turned by half a period: with the pole at V = 90 and a U
      // period of 360, (10, 100) becomes (190, 80).
      out.SetV(2.0 * pole - v);
      out.SetU(out.GetU() + 0.5 * surface->GetUPeriod());
    }
  }
  // This comes after the turn, since half a period added to U may lead out of the maximal limits.
  // A copy is handed over because the limits received are constant.
  KROSurLimits limits = max;
  if (!surface->AdjustParamInSurface(out, &limits)) KROhkFail(6204, kUnit);
}
}  // namespace

// Finds the parameters on surfaces 0 and 1 of the curve's point at the given parameter. Only two
// entries are written; the caller supplies the one for surface 2 itself.
void KROCrvSurTriPoint::FindCorrespHomotpParms(double curveParam, KROSurParam params[2]) const {
  const KROCrvParam c(curveParam, _curve);
  // The point may lie past the edge, beyond the surface's current limits:
  // parameters are brought into its maximal limits.
  KROSurLimits max[2];
  GetSurface(0)->GetMaxLimits(max[0]);
  GetSurface(1)->GetMaxLimits(max[1]);
  if (GetSurface(0) != GetSurface(1)) {
    for (int k = 0; k < 2; ++k) {
      const KROPCurve* pc = _curve->GetPCurveOn(GetSurface(k));
      if (!pc) KROhkFail(6204, kUnit);
      AdjustOverPole(pc, _curve->GetParamOnCurve(c, pc), params[k], GetSurface(k), max[k], GetContext());
    }
    return;
  }
  // Both sides of the curve are on one surface, as along a seam, so the surface alone cannot tell
  // which pcurve belongs to which side. All pcurves are evaluated and the point's present
  // parameters decide.
  KROSurface* s = GetSurface(0);
  KROListPtr<KROPCurve> pcurves;
  _curve->GetPCurvesOn(s, pcurves);
  if (pcurves.Size() == 0) KROhkFail(6204, kUnit);
  std::vector<KROSurParam> candidates;
  for (int i = 1; i <= pcurves.Size(); ++i) {
    KROSurParam q;
    AdjustOverPole(pcurves[i], _curve->GetParamOnCurve(c, pcurves[i]), q, s, max[0], GetContext());
    candidates.push_back(q);
  }
  // Without an attribute no direction counts as closed, all candidates score 0, and both sides
  // take the first one.
  const KROOffSurAtt* att = KROOffSurAtt::Find(GetContext(), s);
  const bool closed[2] = {att && att->IsClosed(0, 1) != 0, att && att->IsClosed(1, 1) != 0};
  const KROSurLimits ref = att ? att->GetReferenceLimits() : KROSurLimits();
  // Counts the closed directions, 0 to 2, in which both parameters lie at the same end of the
  // reference limits. With U closed on [0, 10], U = 10 against U = 10 scores 1 and U = 0 against U
  // = 10 scores 0.
  auto marks = [&](const KROSurParam& q, const KROSurParam& r) {
    int n = 0;
    for (int dir = 0; dir < 2; ++dir) {
      if (!closed[dir]) continue;
      const double lo = dir == 0 ? ref.GetUMin() : ref.GetVMin(), hi = dir == 0 ? ref.GetUMax() : ref.GetVMax();
      const int a = EndOf(dir == 0 ? q.GetU() : q.GetV(), lo, hi), b = EndOf(dir == 0 ? r.GetU() : r.GetV(), lo, hi);
      if (a >= 0 && a == b) ++n;
    }
    return n;
  };
  for (int k = 0; k < 2; ++k) {
    // Comparing with the position before the move keeps each side on its own border. With
    // candidates at U = 0 and U = 10, a side that was at 10 takes the second and the side that was
    // at 0 the first; on a tie the earlier candidate wins.
    const KROSurParam r = GetSurParam(k);
    size_t best = 0;
    for (size_t i = 1; i < candidates.size(); ++i)
      if (marks(candidates[i], r) > marks(candidates[best], r)) best = i;
    params[k] = candidates[best];
  }
}

// Only surfaces 0 and 1, in either order, are joined by the curve; the third surface just crosses
// it.
KROEdgeCurve* KROCrvSurTriPoint::GetJoiningEdgeCurve(int i, int j) const {
  KROhkPoint::GetJoiningEdgeCurve(i, j);
  return i + j == 1 ? _curve : nullptr;
}

// The parameter is the one this point started from, not the one its run reached. It is left
// untouched when the answer is 0.
int16_t KROCrvSurTriPoint::GetJoiningCrvParam(int i, int j, KROCrvParam& param) const {
  if (!GetJoiningEdgeCurve(i, j)) return 0;
  param = KROCrvParam(_curveParam, _curve);
  return 1;
}

void KROCrvSurTriPoint::Run(int16_t flag) {
  KROhkContext* context = GetContext();
  KROSurface* s[3];
  KROSurParam p[3];
  double target[3], done[3];
  GetRunInputs(3, s, p, target, done);
  const bool allZero = AllBelowEpsg(target);
  // A curve with a pcurve on the third surface lies on that surface and has no single crossing to
  // follow. Such a point is copied in place as Stop, unless its targets are all zero, which
  // decides between Final and Waiting.
  if (allZero || _curve->GetPCurveOn(s[2])) {
    KROCrvSurTriPoint* son =
        new KROCrvSurTriPoint(context, this, nullptr, s, p, _curve, _curveParam, _curveOffset, _signs, target[2], done);
    son->CopyPoecsFrom(*this);
    for (int i = 0; i < 3; ++i) son->SetOffsetDegenState(i, GetOffsetDegenState(i));
    son->SetStatus(!allZero ? Stop : (AllBelowEpsg(done) ? Final : Waiting));
    SetResult(son);
    return;
  }
  KROInitialPointCrvSur start;
  start.curveParam = _curveParam;
  start.param = p[2];
  // Done offsets are stored per surface, so the curve's own is won back through the sign: with
  // sign -1 a curve offset of 2 is stored as -2, and -1 times -2 is 2 again.
  start.curveDoneOffset = _signs[0] * done[0];
  start.curveOffset = _curveOffset;
  start.sign0 = _signs[0];
  start.sign1 = _signs[1];
  start.doneOffset = done[2];
  start.targetOffset = target[2];
  // When both sides of the curve are on one surface, the second surface is passed as null.
  _homotopy.reset(
      CreateHomotopyCrvSur(context->GetFactory(), _curve, s[0], s[1] == s[0] ? nullptr : s[1], s[2], start, 1));
  KROSurLimits limits;
  // Limits are given for the third surface only. The surfaces beside the curve are followed
  // through the curve, and their parameters are found after the run.
  if (GetHomotopyLimits(2, limits, false)) _homotopy->SetLimits(limits);
  _homotopy->Run();
  const double t = _homotopy->GetReachedCurveParam();
  const double r = _homotopy->GetReachedCurveOffset();
  // The curve moves by one offset, so both its surfaces advance by the same length, each with its
  // own sign.
  const double reached[3] = {r * _signs[0], r * _signs[1], _homotopy->GetReachedOffset()};
  KROSurParam newParam[3];
  FindCorrespHomotpParms(t, newParam);
  newParam[2] = _homotopy->GetReachedParam();
  double remaining[3], newDone[3];
  const bool waiting = AdvanceOffsets(3, target, reached, done, remaining, newDone);
  // The constructor expects an offset of the curve, so the remainder on surface 0 is multiplied by
  // its sign once more.
  KROCrvSurTriPoint* son = new KROCrvSurTriPoint(context, this, nullptr, s, newParam, _curve, t,
                                                 _signs[0] * remaining[0], _signs, remaining[2], newDone);
  // Only a Stop son that was kept and whose homotopy reported something goes further; in the other
  // cases there is no stop to treat.
  if (!RecordSon(this, son, waiting, 6205) || waiting || _homotopy->GetDiagnostic() == 0) return;
  const int end = _homotopy->GetReachedCurveEnd();
  // Entries 1 and 2 of the homotopy are surfaces 0 and 1. An end of 1 is the start of the curve,
  // any other nonzero value its far end.
  if (end != 0 && _homotopy->GetIsoStop(1) == 0 && _homotopy->GetIsoStop(2) == 0) {
    // The point left the edge curve at one of its ends while still inside
    // the faces beside it: the curve itself would have to go on.
    const KROhkPoint* root = GetInitialAncestor(this);
    const KROhkVertexRep* rep = root ? root->GetVertexRep() : nullptr;
    KROPLXOutput::std_err << "Case Of Extrapolation Of EdgeCurve necessary\n"
                          << "without extrapolation of the 2 adjacent surfaces\n"
                          << "Extrapolation not computed on " << _curve->GetPersistentTag() << "\nfor "
                          << (end == 1 ? "Start" : " End ") << " extremity\n"
                          << "Vertex to make HomotopyCrvSur - Tag :"
                          << (rep && rep->GetVertex() ? rep->GetVertex()->GetPersistentTag() : 0) << "\n";
    if (!flag) return;
    const KROMathVector tangent(KROhkUtil::GetTangentDirection(_curve, KROCrvParam(t, _curve)));
    const KROMathVector normal(s[2]->EvalNormal(newParam[2]));
    // A tangent at right angles to the normal runs along the surface, and the stop is then
    // accepted. Otherwise the curve would cross the surface further on, which is raised as an
    // error.
    if (std::fabs(tangent * normal) > context->GetTolerance()) {
      KRObftier(6209, kUnit, KROErrThrower,
                new KROTopOpIntError(21, "TopOpIntShellCurveExtrapolation", KRO_BREPOPS_CATALOG));
      std::abort();
    }
    return;
  }
  // Every other stop goes to the analysis of the stop and its rescues.
  KROhkAnalyzeStop(this, flag, 6206, kUnit);
  // A stop on no border and at no end of the curve, which the analysis
  // leaves as it is (a catch-up whose curve meets the apex of its
  // surfaces, where the curve's side has no normal), waits for the curve's
  // extension: not built yet.
  if (!flag || GetResult() != son || son->GetStatus() != Stop || (GetDiag() & NoIntersection)) return;
  for (int i = 0; i < 3; ++i)
    if (GetIsoStop(i) != 0) return;
  KROhkNotImplemented(6206, kUnit);
}

// The borders named must belong either to the curve's surfaces, one or both, or to the third
// surface: (1, 2, 0) and (0, 0, 3) are accepted, (1, 0, 3) and (0, 0, 0) fail.
KROhkHomRescue* KROCrvSurTriPoint::CreateRescue(const int16_t sides[3]) {
  const bool onCurve = sides[0] != 0 || sides[1] != 0;
  if ((onCurve && sides[2] != 0) || (!onCurve && sides[2] == 0)) KROhkFail(6216, kUnit);
  for (int c = 0; c < 3; ++c)
    if (sides[c] < 0 || sides[c] > 4) KROhkFail(6216, kUnit);
  // A border of a surface of the curve matters only where the curve ends.
  if (onCurve && GetCurveStop(0) == 0) return nullptr;
  KROhkPoint* result = GetResult();
  if (!result) KROhkFail(6216, kUnit);
  KROOffSurAtt* atts[3] = {nullptr, nullptr, nullptr};
  KROEdgeCurve* seams[3] = {nullptr, nullptr, nullptr};
  KROSurface* across[3] = {nullptr, nullptr, nullptr};
  int16_t signs[3] = {0, 0, 0};
  const bool toPole = _homotopy && (_homotopy->GetDiagnostic() & GoToPole);
  for (int c = 0; c < 3; ++c) {
    const int16_t side = sides[c];
    if (!side) continue;
    KROSurface* surface = result->GetSurface(c);
    KROOffSurAtt* att = KROhkUtilRun::GetOffSurAtt(GetContext(), surface, 0);
    atts[c] = att;
    if (att) {
      seams[c] = att->GetSeamEdgeCurve(side - 1);
      across[c] = att->GetSeamSurface(side - 1);
      signs[c] = att->GetSeamSign(side - 1);
    }
    if (!across[c]) {
      // A surface for which the point holds limits counts as its own neighbour without asking the
      // attribute. Otherwise it must be closed in the direction of the border, or the run must
      // have gone to a pole.
      bool itself = GetLimits(c) != nullptr;
      if (!itself) {
        if (!att) KROhkFail(6217, kUnit);
        itself = att->IsClosed(side <= 2 ? 0 : 1, 1) != 0 || toPole;
      }
      if (itself) {
        across[c] = surface;
        signs[c] = 1;
      }
    }
    // The first border with nothing across ends the search with an extension of that surface
    // alone.
    if (!across[c]) return new KROhkExtCrvSurKO(result, c, side);
  }
  KROhkHomRescue* rescue = new KROhkSeamCrvSurKO(result, sides, seams, across, signs);
  // Imports are requested only after all borders are settled, so leaving the loop for an extension
  // makes no request. A seam is read from an attribute, so the attribute is present wherever there
  // is a seam.
  for (int c = 0; c < 3; ++c)
    if (sides[c] && seams[c]) atts[c]->SetSeamImportRequest(sides[c] - 1, 1);
  return rescue;
}

KROhkHomRescue* KROCrvSurTriPoint::CreateIntRescue() { return new KROhkHomIntKO(GetResult()); }

int32_t KROCrvSurTriPoint::GetDiag() const {
  if (!_homotopy) return 0;
  const int32_t d = WithHomStop(_homotopy->GetDiagnostic());
  const KROhkPoint* result = GetResult();
  if (!result || result->GetNbSurfaces() != 3) return d;
  // The tangent is taken at the curve parameter reached and compared with the third surface's
  // normal at the result: at 89.8 degrees the curve counts as tangent and NoIntersection is set,
  // at 85 degrees it is cleared.
  const KROMathVector t = _curve->EvalFirstDeriv(KROCrvParam(_homotopy->GetReachedCurveParam(), _curve));
  const KROMathVector n(result->GetSurface(2)->EvalNormal(result->GetSurParam(2)));
  return WithNoIntersection(d, std::fabs(0.5 * KROPI - n.GetAngleTo(t)) <= kHalfDegree);
}

int32_t KROCrvSurTriPoint::GetIsoStop(int i) const {
  KROhkPoint::GetIsoStop(i);
  return _homotopy ? _homotopy->GetIsoStop(i + 1) : 0;
}

// There is one curve, so only index 0 can answer: 0 means that the run ended inside it, or that
// there was no homotopy.
int32_t KROCrvSurTriPoint::GetCurveStop(int i) const {
  return i == 0 && _homotopy ? _homotopy->GetReachedCurveEnd() : 0;
}

// The pair of the curve's own surfaces gives -1, any other 0. The product is needed because a sum
// of 1 alone would also accept (2, -1).
int32_t KROCrvSurTriPoint::GetPairSharpness(int i, int j) const { return i + j == 1 && i * j == 0 ? -1 : 0; }

void KROCrvSurTriPoint::Dump(KROPLXOutput& out, int level, int flags) const {
  KROTriPoint::Dump(out, level, flags);
  out << "    _Target = (" << GetTargetOffset(0) << ", " << GetTargetOffset(1) << ", " << GetTargetOffset(2)
      << ")  _DoneOffset = (" << GetDoneOffset(0) << ", " << GetDoneOffset(1) << ", " << GetDoneOffset(2)
      << ")\n    _EdgCrv (tag) = " << (_curve ? _curve->GetPersistentTag() : 0) << "  _CrvParam = " << _curveParam
      << "\n    _HomotpCSur = ";
  KROhkTraceAddress(out, _homotopy.get(), "<HomotopyCrvSur>");
  out << "  _Diag = " << GetDiag() << "\n";
}
