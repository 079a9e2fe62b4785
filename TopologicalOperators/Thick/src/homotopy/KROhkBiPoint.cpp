// Bi-points: plain, curve/surface and sharp.
#include "KROhkBiPoint.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "KROAxialSurface.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROHomotopy.h"
#include "KROMathConstants.h"
#include "KROMathPlane.h"
#include "KROMathVector.h"
#include "KROOffSurAtt.h"
#include "KROPLXOutput.h"
#include "KROPlane.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSharpTriPoint.h"
#include "KROSurface.h"
#include "KROTopOpErrorCommon.h"
#include "KROTopOpIntError.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkHomRescue.h"
#include "KROhkStopAnalysis.h"
#include "KROhkUtil.h"
#include "KROhkUtilDegen.h"
#include "KROhkUtilRun.h"
#include "KROhkVertexRep.h"
#include "KROVertex.h"

namespace {
// Moves points that lie on two surfaces towards their target offsets, either along an edge curve
// or along the crossing of two surfaces. A Run reads the start state through GetRunInputs,
// advances it, and leaves a new bi-point as the result, whose status tells whether it is finished,
// waits to be put on its offset surfaces, or stopped. The curve/surface kind drives a homotopy and
// keeps it, because the stop queries and the rescue choice read it afterwards. The sharp kind adds
// a work plane as third surface, runs a sharp tri-point and turns that point's descendants back
// into bi-points.
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkBiPoint";

// Two directions closer than half a degree are taken as parallel, a curve
// closer than that to a surface's tangent plane as tangent to it.
constexpr double kHalfDegree = 0.0087266463;

// KROhkFail does not come back, so code after this check can use the index on two-element arrays
// directly.
void CheckBiIndex(int i) {
  if (i != 0 && i != 1) KROhkFail(7201, kUnit);
}

// True when the point lies in the tree below the root.
bool IsBelow(const KROhkPoint* point, const KROhkPoint* root) {
  // The walk starts at the father, so a point is not below itself, and a null point is below
  // nothing.
  for (const KROhkPoint* p = point ? point->GetFatherTpt() : nullptr; p; p = p->GetFatherTpt())
    if (p == root) return true;
  return false;
}

// On the axis of an axial surface (an apex, a pole) the surface's normal
// is not defined: the axis direction stands for it, a special case.
bool AxisNormal(KROhkContext* context, const KROSurface* surface, const KROMathPoint& at, KROMathVector& normal) {
  if (!surface->IsATypeOf(KROTypeAxialSurface)) return false;
  const KROMathAxis axis = static_cast<const KROAxialSurface*>(surface)->GetAxis();
  const KROMathVector direction(axis.GetThirdDirection());
  const KROMathVector fromOrigin = at - axis.GetOrigin();
  // The norm of the cross product is the distance to the axis times the length of the direction.
  // Scaling the tolerance by that length makes this a plain distance test even if the direction is
  // not a unit vector.
  if ((fromOrigin ^ direction).Norm() > context->GetTolerance() * direction.Norm()) return false;
  normal = direction;
  KROhkSpecialCase::SpecialCase0031(context, nullptr);
  return true;
}

bool BothBelowEpsg(const double v[2]) { return std::fabs(v[0]) < KROEpsg && std::fabs(v[1]) < KROEpsg; }

[[noreturn]] void Raise(int point, int number, const char* key) {
  KRObftier(point, kUnit, KROErrThrower, new KROTopOpIntError(number, key, KRO_BREPOPS_CATALOG));
  // Keeps the noreturn promise should the throwing macro come back.
  std::abort();
}
}  // namespace

// ---------------------------------------------------------------- plain bi-points

KROhkBiPoint::KROhkBiPoint(KROhkContext* context, KROSurface* const surfaces[2], const KROSurParam params[2],
                           KROhkPoint* father, KROhkVertexRep* vertexRep)
    : KROhkPoint(context, father, vertexRep, 2) {
  // Done offsets start at zero here; the homotopic constructor sets the surfaces a second time
  // with the real values.
  for (int i = 0; i < 2; ++i) KROhkPoint::SetSurface(i, surfaces[i], params[i], 0.0);
}

KROhkBiPoint::KROhkBiPoint(const KROhkBiPoint& other) : KROhkPoint(other), _slots(other._slots) {}

KROhkBiPoint::~KROhkBiPoint() = default;

KROhkBiPoint* KROhkBiPoint::Cast(KROhkAlgoElt* element) {
  return dynamic_cast<KROhkBiPoint*>(KROhkPoint::Cast(element));
}

// A plain bi-point has nothing to advance, so running it leaves it without a new result. The
// homotopic kinds below override this.
void KROhkBiPoint::Run(int16_t) {}

double KROhkBiPoint::GetTargetOffset(int) const { KROhkFail(7208, kUnit); }

int32_t KROhkBiPoint::GetPairSharpness(int i, int j) const {
  CheckBiIndex(i);
  CheckBiIndex(j);
  return 0;
}

int16_t KROhkBiPoint::AreAdjacent(int i, int j) const {
  CheckBiIndex(i);
  CheckBiIndex(j);
  return 1;
}

void KROhkBiPoint::SetSurParam(int i, const KROSurParam& param) {
  CheckBiIndex(i);
  // The surface and its done offset are read back and passed again, since the base setter takes
  // the three together and would otherwise lose them.
  KROhkPoint::SetSurface(i, GetSurface(i), param, GetDoneOffset(i));
}

void KROhkBiPoint::SetSurf(int i, KROSurface* surface) {
  CheckBiIndex(i);
  KROhkPoint::SetSurface(i, surface, GetSurParam(i), GetDoneOffset(i));
}

void KROhkBiPoint::SetPoec(int i, KROPointOnEdgeCurve* const poecs[2], const int16_t sides[4]) {
  CheckBiIndex(i);
  _slots.Set(i, poecs, sides);
}

KROPointOnEdgeCurve* KROhkBiPoint::GetPoec(int i, int end) const {
  CheckBiIndex(i);
  CheckBiIndex(end);
  return _slots.poec[i][end];
}

KROEdgeCurve* KROhkBiPoint::GetJoiningEdgeCurve(int, int) const { return nullptr; }

int16_t KROhkBiPoint::GetJoiningCrvParam(int, int, KROCrvParam&) const { return 0; }

KROPointOnEdgeCurve* KROhkBiPoint::GetCommonPoec(int i) const {
  CheckBiIndex(i);
  return _slots.Common(i);
}

// Steps through the four slots, surface first and end second: iterator 2 is surface 1, end 0. The
// iterator is advanced before the slot is read, so a caller starts at 0 and passes the same
// variable back until null is returned. Empty slots are skipped.
KROPointOnEdgeCurve* KROhkBiPoint::NextPoec(int& iterator, int indexes[2], int16_t sides[2]) const {
  while (iterator >= 0 && iterator < 4) {
    const int b = iterator / 2, end = iterator % 2;
    ++iterator;
    KROPointOnEdgeCurve* p = _slots.poec[b][end];
    if (!p) continue;
    // Index -1 with side 2 means that no surface was found for that place. Place 1 is for the
    // surface holding the point at its end 0, place 0 for the one holding it at its end 1.
    indexes[0] = indexes[1] = -1;
    sides[0] = sides[1] = 2;
    const int other = 1 - b;
    if (end == 0) {
      indexes[1] = b;
      sides[1] = _slots.side[b][0][1];
      // A shared point is looked for at the opposite end of the other surface. With the same point
      // in slots [0][0] and [1][1], iterator 0 gives indexes {1, 0}.
      if (_slots.poec[other][1] == p) {
        indexes[0] = other;
        sides[0] = _slots.side[other][1][0];
      }
    } else {
      indexes[0] = b;
      sides[0] = _slots.side[b][1][0];
      if (_slots.poec[other][0] == p) {
        indexes[1] = other;
        sides[1] = _slots.side[other][0][1];
      }
    }
    return p;
  }
  return nullptr;
}

void KROhkBiPoint::Dump(KROPLXOutput& out, int level, int flags) const {
  KROhkPoint::Dump(out, level, flags);
  out << "KROhkBiPoint :\n";
  for (int i = 0; i < 2; ++i) {
    KROSurface* s = GetSurface(i);
    out << "      surface #" << i << " ->";
    if (s)
      out << " (tag =" << s->GetPersistentTag() << ")";
    else
      out << " (degeneree)";
    const KROSurParam p = GetSurParam(i);
    out << " U= " << p.GetU() << " V= " << p.GetV() << " & _AccuPt[" << i << "]=";
    KROhkTraceAddress(out, GetAccuPt(i), "<AccuPt>");
    out << "\n";
  }
  KROMathPoint centre;
  double diameter = 0.0;
  CheckDiameter(&centre, &diameter);
  out << "      X=" << centre.GetX() << ", Y=" << centre.GetY() << ", Z=" << centre.GetZ() << "\n      (diametre="
      << diameter << ")\n";
}

// ---------------------------------------------------------------- homotopic bi-points

KROhkHomBiPoint::KROhkHomBiPoint(KROhkContext* context, KROhkPoint* father, KROhkVertexRep* vertexRep,
                                 KROSurface* const surfaces[2], const KROSurParam params[2], const double targets[2],
                                 const double* done)
    : KROhkBiPoint(context, surfaces, params, father, vertexRep) {
  for (int i = 0; i < 2; ++i) {
    // A null done array means that nothing has been offset yet. This call replaces the zero done
    // offsets set by the base constructor.
    KROhkPoint::SetSurface(i, surfaces[i], params[i], done ? done[i] : 0.0);
    SetTargetOffset(i, targets[i]);
  }
}

double KROhkHomBiPoint::GetTargetOffset(int i) const {
  CheckBiIndex(i);
  return KROhkPoint::GetTargetOffset(i);
}

int32_t KROhkHomBiPoint::GetPairSharpness(int i, int j) const {
  // Called for its index checks; its value is dropped because a homotopic pair counts as sharp.
  KROhkBiPoint::GetPairSharpness(i, j);
  return 1;
}

// ---------------------------------------------------------------- curve/surface bi-points

KROhkHomCrvSurBiPoint::KROhkHomCrvSurBiPoint(KROhkContext* context, KROhkPoint* father, KROhkVertexRep* vertexRep,
                                             KROSurface* const surfaces[2], const KROSurParam params[2],
                                             KROEdgeCurve* curve, double curveParam, const double targets[2],
                                             const double* done)
    : KROhkHomBiPoint(context, father, vertexRep, surfaces, params, targets, done),
      _curve(curve),
      _crvParam(curveParam, curve) {}

// The homotopy is not carried over, so a copy answers the stop queries with 0 until it is run
// itself.
KROhkHomCrvSurBiPoint::KROhkHomCrvSurBiPoint(const KROhkHomCrvSurBiPoint& other)
    : KROhkHomBiPoint(other), _curve(other._curve), _crvParam(other._crvParam) {}

KROhkHomCrvSurBiPoint::~KROhkHomCrvSurBiPoint() = default;

void KROhkHomCrvSurBiPoint::Run(int16_t flag) {
  KROhkContext* context = GetContext();
  KROSurface* s[2];
  KROSurParam p[2];
  double target[2], done[2];
  GetRunInputs(2, s, p, target, done);
  const bool still = BothBelowEpsg(target);
  // No homotopy is run when both targets are negligible, or when the curve has a pcurve on surface
  // 1 and so lies on it instead of crossing it.
  if (still || _curve->GetPCurveOn(s[1])) {
    KROhkHomCrvSurBiPoint* son = new KROhkHomCrvSurBiPoint(*this);
    // An offset still to go means Stop. With targets {0, 0}, done offsets {0, 0} give Final since
    // the point is already in place, while {2, 2} give Waiting because it must still be put on the
    // offset surfaces.
    son->SetStatus(!still ? Stop : (BothBelowEpsg(done) ? Final : Waiting));
    SetResult(son);
    return;
  }
  KROInitialPointCrvSur start;
  start.curveParam = _crvParam.GetParam();
  start.param = p[1];
  // Index 0 feeds the curve's offsets and index 1 those of the crossed surface. The reached values
  // are read back in the same order below.
  start.curveDoneOffset = done[0];
  start.curveOffset = target[0];
  start.doneOffset = done[1];
  start.targetOffset = target[1];
  _homotopy.reset(CreateHomotopyCrvSur(context->GetFactory(), _curve, s[0], nullptr, s[1], start, 1));
  KROSurLimits limits;
  // Limits are set before the homotopy runs, and just for surface 1, the one the curve crosses.
  if (GetHomotopyLimits(1, limits, false)) _homotopy->SetLimits(limits);
  _homotopy->Run();
  const double t = _homotopy->GetReachedCurveParam();
  const double reached[2] = {_homotopy->GetReachedCurveOffset(), _homotopy->GetReachedOffset()};
  const KROSurParam newParam[2] = {_homotopy->GetReachedParam0(), _homotopy->GetReachedParam()};
  double remaining[2], newDone[2];
  // Splits the targets into what was reached and what remains. The outcome decides between a
  // Waiting son and a stopped one.
  const bool waiting = AdvanceOffsets(2, target, reached, done, remaining, newDone);
  KROhkHomCrvSurBiPoint* son =
      new KROhkHomCrvSurBiPoint(context, this, nullptr, s, newParam, _curve, t, remaining, newDone);
  son->SetStatus(waiting ? Waiting : Stop);
  if (waiting) KROhkUtilDegen::ClassifyPoint(son);
  // The stop analysis below needs a kept son that did not get through and a homotopy that reported
  // a reason; otherwise the run ends here.
  if (!KeepSonAsResult(son, 7202, kUnit) || waiting || _homotopy->GetDiagnostic() == 0) return;
  const int end = _homotopy->GetReachedCurveEnd();
  if (_homotopy->GetIsoStop(1) == 0 && end != 0) {
    // The point left the edge curve at one of its ends while still inside
    // surface 0: the curve itself would have to go on.
    const KROhkPoint* root = GetInitialAncestor(this);
    const KROhkVertexRep* rep = root ? root->GetVertexRep() : nullptr;
    KROPLXOutput::std_err << "\nKROhkHomCrvSurBiPoint::Run (post HomotopyCrvSur)\n"
                          << "Case Of Extrapolation Of EdgeCurve necessary\n"
                          << "without extrapolation of the adjacent surface\n"
                          << "Extrapolation not computed on " << _curve->IsA() << " - Tag :"
                          << _curve->GetPersistentTag() << "\nfor " << (end == 1 ? "Start" : " End ") << " extremity\n";
    if (rep && rep->GetVertex())
      KROPLXOutput::std_err << "Vertex to make HomotopyCrvSur - Tag :" << rep->GetVertex()->GetPersistentTag() << "\n";
    // Without the flag the curve end is merely reported on the error stream, and the stopped son
    // stays as the result.
    if (!flag) return;
    const KROMathDirection tangent = KROhkUtil::GetTangentDirection(_curve, _crvParam);
    const KROMathDirection normal = s[1]->EvalNormal(p[1]);
    // Both are unit directions, so the product is the sine of the angle between curve and surface.
    // Near zero the curve runs in the tangent plane and the stop is accepted; beyond the tolerance
    // the internal error is raised.
    if (std::fabs(KROMathVector(normal) * KROMathVector(tangent)) > context->GetTolerance())
      Raise(7203, 21, "TopOpIntShellCurveExtrapolation");
    return;
  }
  AnalyzeStop(flag);
}

void KROhkHomCrvSurBiPoint::AnalyzeStop(int16_t flag) { KROhkAnalyzeStop(this, flag, 7206, kUnit); }

// Chooses how to go on after a stop on one side of one surface. It needs a run that left a result,
// and exactly one non-zero side. A stop on surface 0 is handled just when the curve itself reached
// an end; otherwise null is returned.
KROhkHomRescue* KROhkHomCrvSurBiPoint::CreateRescue(const int16_t sides[2]) {
  if ((sides[0] != 0) == (sides[1] != 0)) KROhkFail(7207, kUnit);
  if (sides[0] != 0 && (!_homotopy || _homotopy->GetReachedCurveEnd() == 0)) return nullptr;
  KROhkPoint* result = GetResult();
  if (!result) KROhkFail(7207, kUnit);
  const int i = sides[0] != 0 ? 0 : 1;
  const int16_t side = sides[i];
  if (side < 1 || side > 4) KROhkFail(7207, kUnit);
  KROhkContext* context = GetContext();
  KROOffSurAtt* att = KROhkUtilRun::GetOffSurAtt(context, result->GetSurface(i), 0);
  // Sides count from 1 and seam data from 0. Sides {0, 3} select surface 1, seam 2 and, further
  // down, direction 1.
  KROEdgeCurve* seam = att ? att->GetSeamEdgeCurve(side - 1) : nullptr;
  KROSurface* across = att ? att->GetSeamSurface(side - 1) : nullptr;
  int16_t sign = att ? att->GetSeamSign(side - 1) : 0;
  if (!across) {
    const int direction = side <= 2 ? 0 : 1;
    // With no seam neighbour, a surface that has limits or is closed in this direction is its own
    // neighbour, hence sign 1.
    if (GetLimits(i) || (att && att->IsClosed(direction, 1))) {
      across = result->GetSurface(i);
      sign = 1;
    }
  }
  // Nothing lies across this side, so the rescue is an extrapolation instead of a passage over a
  // seam.
  if (!across) return new KROhkExtCrvSurKO(result, i, side);
  KROEdgeCurve* curves[2] = {nullptr, nullptr};
  KROSurface* partners[2] = {nullptr, nullptr};
  int16_t signs[2] = {0, 0};
  curves[i] = seam;
  partners[i] = across;
  signs[i] = sign;
  KROhkHomRescue* rescue = new KROhkSeamCrvSurKO(result, sides, curves, partners, signs);
  // A seam curve can come from nowhere but the attribute, so the attribute is not null here.
  if (seam) att->SetSeamImportRequest(side - 1, 1);
  return rescue;
}

KROhkHomRescue* KROhkHomCrvSurBiPoint::CreateIntRescue() { return new KROhkHomIntKO(GetResult()); }

// Index -1 stands for the curve's other side, which has no surface in this point. The sum is -1
// for the pair (0, -1) in either order; (0, 1) and (1, -1) give null.
KROEdgeCurve* KROhkHomCrvSurBiPoint::GetJoiningEdgeCurve(int i, int j) const { return i + j == -1 ? _curve : nullptr; }

int16_t KROhkHomCrvSurBiPoint::GetJoiningCrvParam(int i, int j, KROCrvParam& param) const {
  if (!GetJoiningEdgeCurve(i, j)) return 0;
  param = _crvParam;
  return 1;
}

int32_t KROhkHomCrvSurBiPoint::GetDiag() const {
  if (!_homotopy) return 0;
  int32_t d = _homotopy->GetDiagnostic();
  const KROhkPoint* result = GetResult();
  // Done on the homotopy's own bits, before NoIntersection is worked out again below, so HomStop
  // stays even if that bit is then cleared.
  if ((d & (SpecifiedLimits | SeamLimits | NoIntersection)) && !(d & HomStop)) d |= HomStop;
  if (!result) return d;
  const KROMathVector t = _curve->EvalFirstDeriv(KROCrvParam(_homotopy->GetReachedCurveParam(), _curve));
  const KROMathVector n(result->GetSurface(1)->EvalNormal(result->GetSurParam(1)));
  const double a = n.GetAngleTo(t);
  // The curve is tangent to the surface when it is square to the normal. An angle of 89.7 degrees
  // is 0.3 off and sets the bit; 88 degrees is 2 off and clears it, whatever the homotopy had
  // reported.
  if (std::fabs(0.5 * KROPI - a) <= kHalfDegree)
    d |= NoIntersection;
  else
    d &= ~NoIntersection;
  return d;
}

int32_t KROhkHomCrvSurBiPoint::GetIsoStop(int i) const {
  KROhkPoint::GetIsoStop(i);
  // The homotopy keeps the stop of surface 0 under index 1 and that of surface 1 under index 3;
  // Run reads index 1 in the same sense.
  return _homotopy ? _homotopy->GetIsoStop(i == 0 ? 1 : 3) : 0;
}

int32_t KROhkHomCrvSurBiPoint::GetCurveStop(int i) const {
  // The curve is asked for by index -1, as in GetJoiningEdgeCurve; the two surfaces have no curve
  // stop.
  if (i != -1) return 0;
  return _homotopy ? _homotopy->GetReachedCurveEnd() : 0;
}

void KROhkHomCrvSurBiPoint::Dump(KROPLXOutput& out, int level, int flags) const {
  KROhkBiPoint::Dump(out, level, flags);
  out << "      _EdgeCurve (tag) = " << (_curve ? _curve->GetPersistentTag() : 0)
      << "  _CrvParam = " << _crvParam.GetParam() << "  _HomotpCSur = ";
  KROhkTraceAddress(out, _homotopy.get(), "<HomotopyCrvSur>");
  out << "\n";
}

// ---------------------------------------------------------------- sharp bi-points

KROhkHomSharpBiPoint::KROhkHomSharpBiPoint(KROhkContext* context, KROhkPoint* father, KROhkVertexRep* vertexRep,
                                           KROSurface* const surfaces[2], const KROSurParam params[2],
                                           const double targets[2], const double* done)
    : KROhkHomBiPoint(context, father, vertexRep, surfaces, params, targets, done) {}

void KROhkHomSharpBiPoint::Run(int16_t flag) {
  KROhkContext* context = GetContext();
  KROSurface* s[2];
  KROSurParam p[2];
  double target[2], done[2];
  GetRunInputs(2, s, p, target, done);
  KROhkHomSharpBiPoint* copy = new KROhkHomSharpBiPoint(*this);
  // The copy becomes the result before the early returns, so they need only set its status. It is
  // replaced at the end if the tri-point's own result is turned into a bi-point.
  SetResult(copy);
  if (BothBelowEpsg(target)) {
    copy->SetStatus(BothBelowEpsg(done) ? Final : Waiting);
    return;
  }
  copy->SetStatus(Work);
  KROMathPoint at[2];
  KROMathVector normal[2];
  for (int i = 0; i < 2; ++i) {
    at[i] = s[i]->EvalPoint(p[i]);
    // The axis test comes first because at an apex or pole the surface's own normal cannot be
    // used.
    normal[i] = AxisNormal(context, s[i], at[i], normal[i]) ? normal[i] : KROMathVector(s[i]->EvalNormal(p[i]));
  }
  double a = normal[0].GetAngleTo(normal[1]);
  // Opposite normals count as parallel too: 179.8 degrees folds to 0.2, which is under the half
  // degree and stops the point.
  if (a > 0.5 * KROPI) a = KROPI - a;
  // Nearly parallel normals span no plane, so the work plane below could not be built.
  if (a < kHalfDegree) {
    copy->SetStatus(Stop);
    return;
  }
  const KROMathPoint middle((at[0].GetX() + at[1].GetX()) / 2, (at[0].GetY() + at[1].GetY()) / 2,
                            (at[0].GetZ() + at[1].GetZ()) / 2);
  // Spanned by both normals, the plane cuts the surfaces' common curve squarely and fixes the
  // point's place along it.
  const KROMathPlane across(middle, normal[0], normal[1]);
  // An existing offset plane is preferred; a new one is made just when none is found.
  _workPlane = KROhkUtilRun::FindOffsetPlane(context, across, KROOffSurAtt::ForHomotopy);
  if (!_workPlane) _workPlane = context->GetFactory()->CreatePlane(middle, normal[0], normal[1]);
  if (!KROOffSurAtt::Find(context, _workPlane)) new KROOffSurAtt(context, _workPlane, KROOffSurAtt::ForHomotopy);
  KROSurParam onPlane;
  _workPlane->GetParamOfPoint(middle, onPlane);
  onPlane.SetReference(_workPlane);
  KROSurface* three[3] = {s[0], s[1], _workPlane};
  const KROSurParam params[3] = {p[0], p[1], onPlane};
  // The plane has nothing to offset, so the point stays in it while the two surfaces move.
  const double targets[3] = {target[0], target[1], 0.0};
  const double dones[3] = {done[0], done[1], 0.0};
  _homolog = new KROSharpTriPoint(context, this, nullptr, three, params, targets, dones);
  _homolog->SetStatus(Work);
  _homolog->Run(flag);
  KROhkPoint* triResult = _homolog->GetResult();
  // The tree is listed before it is changed, since the bi-points made in the loop join the same
  // tree and would disturb the walk.
  std::vector<KROhkPoint*> tree;
  for (KROhkPoint* l = KROhkPoint::NextInTree(_homolog, true); l && IsBelow(l, _homolog);
       l = KROhkPoint::NextInTree(l, true))
    tree.push_back(l);
  for (KROhkPoint* l : tree) {
    const int32_t status = l->GetStatus();
    if (status == Stop) continue;
    if (status != Final && status != Waiting) {
      l->SetStatus(Work);
      continue;
    }
    // Surfaces {s0, plane, s1} give a count of 1 and others {0, 2}. The positions are looked up
    // because a descendant need not keep the order of the starting tri-point.
    int onPlaneCount = 0;
    int others[3] = {-1, -1, -1};
    int nOthers = 0;
    for (int i = 0; i < l->GetNbSurfaces(); ++i) {
      if (l->GetSurface(i) == _workPlane)
        ++onPlaneCount;
      else if (nOthers < 3)
        others[nOthers++] = i;
    }
    if (onPlaneCount > 1) KROhkFail(7205, kUnit);
    // A point that has left the work plane is a full point by itself and keeps its status.
    if (onPlaneCount == 0) continue;
    // Work retires the tri-point; the bi-point made below takes its place.
    l->SetStatus(Work);
    if (nOthers != 2) continue;
    KROSurface* two[2] = {l->GetSurface(others[0]), l->GetSurface(others[1])};
    const KROSurParam twoParams[2] = {l->GetSurParam(others[0]), l->GetSurParam(others[1])};
    const double twoTargets[2] = {l->GetTargetOffset(others[0]), l->GetTargetOffset(others[1])};
    const double twoDone[2] = {l->GetDoneOffset(others[0]), l->GetDoneOffset(others[1])};
    // Sons of the tri-point are hung under the copy, so that the new bi-points descend from this
    // point's own result; deeper ones keep their father.
    KROhkPoint* father = l->GetFatherTpt() == _homolog ? copy : l->GetFatherTpt();
    KROhkHomSharpBiPoint* bi = new KROhkHomSharpBiPoint(context, father, nullptr, two, twoParams, twoTargets, twoDone);
    bi->SetStatus(GetStatus() == ExTrigger ? ExTrigger : Waiting);
    // Degeneration states are carried over by the matching surface position, as the constructor
    // does not take them.
    for (int k = 0; k < 2; ++k) bi->SetOffsetDegenState(k, l->GetOffsetDegenState(others[k]));
    if (l == triResult) SetResult(bi);
  }
}

int32_t KROhkHomSharpBiPoint::GetDiag() const { return _homolog ? _homolog->GetDiag() : 0; }

int32_t KROhkHomSharpBiPoint::GetIsoStop(int i) const {
  KROhkPoint::GetIsoStop(i);
  // The index passes through unchanged because the tri-point was built with the two surfaces first
  // and the plane last.
  return _homolog ? _homolog->GetIsoStop(i) : 0;
}

void KROhkHomSharpBiPoint::Dump(KROPLXOutput& out, int level, int flags) const {
  KROhkBiPoint::Dump(out, level, flags);
  out << "      _WorkPlane (tag) = " << (_workPlane ? _workPlane->GetPersistentTag() : 0) << "  _Homolog3Pt = #"
      << (_homolog ? _homolog->GetNumber() : 0) << "\n";
}
