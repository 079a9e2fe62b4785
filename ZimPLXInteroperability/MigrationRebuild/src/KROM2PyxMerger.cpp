// The edge merger: chains of pcurves describing one edge on each face
// using it, cut to one subdivision, paired and merged into edge curves.
#include "KROM2PyxMerger.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROCurve.h"
#include "KRODistanceOperators.h"
#include "KROEdgeCurve.h"
#include "KROEdgeCurveComputation.h"
#include "KROFrFNurbsMultiForm.h"
#include "KROKindCast.h"
#include "KROKnotVector.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROInteropErrors.h"
#include "KROKernelTolerances.h"
#include "KROM2PyxCurveBuilder.h"
#include "KROM2PyxEngine.h"
#include "KROM2PyxSaveModel.h"
#include "KROM2PyxTrace.h"
#include "KROMathConstants.h"
#include "KROMathPoint.h"
#include "KROMathTransformation.h"
#include "KROMathVector.h"
#include "KROMathVector2D.h"
#include "KROPLine.h"
#include "KROPNurbs.h"
#include "KROPSpline.h"
#include "KROPCurve.h"
#include "KROPoint.h"
#include "KROPointOnSurface.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTransfoManager.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Multiples of the tolerance: points matching, pieces worth cutting; long
// chords and chains; chain lengths that must agree when folded.
constexpr double kMatch = 10;
constexpr double kLong = 100;
constexpr double kDeviation = 200;
// Relative length deviation of one stretch; turning back.
constexpr double kSameStretch = 0.1;
// In radians: a turn counts as turning back above pi - 0.1, about 3.04 or 174 degrees.
constexpr double kFold = 0.1;
// Added to the gap pieces are joined within: the rounding of their end
// points when they meet exactly.
constexpr double kJoinRounding = kro_tol::kRelativeRounding;

// Raised when the chains contradict each other: cutting points out of order, folded chains of
// different length, or a basic edge curve whose relative orientation is not the one asked for.
[[noreturn]] void RaiseZEdge(const char* file, int line) {
  (new KROInteropInputError(KROInteropZEdge))->Setup(file, line)->Throw(file, line);
}

// Raised when a step yields nothing usable: a pcurve copy that is null or the original itself, a
// pair that could not be merged, or an empty result list.
[[noreturn]] void RaiseMisc(const char* file, int line) {
  (new KROInteropInternalError(KROInteropMiscError))->Setup(file, line)->Throw(file, line);
}

KROCrvLimits LimitsOf(const KROCurve* c) {
  KROCrvLimits l;
  c->GetLimits(l);
  return l;
}

double Length(const KROCurve* c) { return KROM2PyxCurveBuilder::GetCurveLength(c); }

// A pcurve over its current limits as a B-spline form of the parameter
// plane, in its own parameter; null for a kind that has none.
std::unique_ptr<KROFrFNurbsMultiForm> FormOf(const KROPCurve* c) {
  const double t0 = c->GetStartParam().GetParam(), t1 = c->GetEndParam().GetParam();
  // Written as a negation so that a NaN limit is refused along with an empty or reversed interval.
  if (!(t1 > t0)) return nullptr;
  std::unique_ptr<KROFrFNurbsMultiForm> form;
  std::vector<double> poles;
  if (KROKindCast<const KROPLine>(c)) {
    const KROSurParam a = c->EvalSurParam(t0), b = c->EvalSurParam(t1);
    poles = {a.GetU(), a.GetV(), b.GetU(), b.GetV()};
    // Degree 1 with both end knots doubled: the two poles are the end points, and the form runs
    // linearly from t0 to t1, so it keeps the line's parameter.
    form.reset(new KROFrFNurbsMultiForm(2, poles, KROKnotVector(1, 0, {t0, t1}, {2, 2})));
    return form;
  }
  if (const KROPNurbs* n = KROKindCast<const KROPNurbs>(c)) {
    const KROKnotVector knots = n->GetKnotVector();
    if (knots.IsPeriodic()) return nullptr;
    std::vector<double> weights;
    for (int i = 1; i <= n->GetNbPoles(); ++i) {
      const KROMathPoint2D p = n->GetPole(i);
      poles.push_back(p.GetX());
      poles.push_back(p.GetY());
      weights.push_back(n->GetWeight(i));
    }
    // The weights are collected in any case but handed over only for a rational pcurve; a null
    // pointer makes the form polynomial.
    form.reset(new KROFrFNurbsMultiForm(2, poles, knots, n->IsRational() ? &weights : nullptr));
  } else if (const KROPSpline* sp = KROKindCast<const KROPSpline>(c)) {
    const KROKnotVector knots = sp->GetKnotVector();
    if (knots.IsPeriodic()) return nullptr;
    for (int i = 1; i <= sp->GetNbPoles(); ++i) {
      const KROMathPoint2D p = sp->GetPole(i);
      poles.push_back(p.GetX());
      poles.push_back(p.GetY());
    }
    form.reset(new KROFrFNurbsMultiForm(2, poles, knots));
  } else {
    return nullptr;
  }
  // The form is built over the whole knot range, while the pcurve may be limited to a part of it.
  // Limits outside the knots are refused; limits inside them cut the form, for example knots 0 to
  // 10 with limits 2 to 5 leave a form over 2 to 5.
  double k0 = 0, k1 = 0;
  form->GetLimits(k0, k1);
  if (t0 < k0 || t1 > k1) return nullptr;
  if (t0 > k0 || t1 < k1) form->SetLimits(t0, t1);
  return form;
}

// Whether the end a of one piece meets the start b of the next on the
// surface: within the resolution in space, and in the surface's parameters
// within the resolution carried into u and v at the join, never a tenth of
// the surface's span or more (a jump across a seam or a pole is no join).
// The gap keeps the largest parameter gap met.
bool MeetOnSurface(const KROSurface* s, const KROSurParam& a, const KROSurParam& b, double resolution,
                   double& gap) {
  KROMathPoint p, q;
  KROMathVector su, sv;
  s->Evaluate(a.GetU(), a.GetV(), &p, &su, &sv);
  s->Evaluate(b.GetU(), b.GetV(), &q);
  if (p.DistanceTo(q) > resolution) return false;
  KROSurLimits box;
  s->GetLimits(box);
  // A surface with empty limits has no usable span, so the cap of a tenth of it becomes infinite
  // and the resolution alone decides.
  const double spanU = box.IsEmpty() ? HUGE_VAL : box.GetUMax() - box.GetUMin();
  const double spanV = box.IsEmpty() ? HUGE_VAL : box.GetVMax() - box.GetVMin();
  const double nu = su.Norm(), nv = sv.Norm();
  // The derivative's norm is the distance in space per unit of parameter. With a resolution of
  // 0.001 and a norm of 10, u may differ by 0.0001. Where the derivative vanishes, as at a pole,
  // the quotient would be infinite, and a tenth of the span is what still limits the jump: 0.6 for
  // a span of 6.
  const double ru = std::min(nu > 0 ? resolution / nu : HUGE_VAL, 0.1 * spanU);
  const double rv = std::min(nv > 0 ? resolution / nv : HUGE_VAL, 0.1 * spanV);
  const double du = std::fabs(a.GetU() - b.GetU()), dv = std::fabs(a.GetV() - b.GetV());
  if (du > ru || dv > rv) return false;
  // Updated after both tests have passed, so a refused neighbour does not widen the tolerance its
  // run is joined with.
  gap = std::max(gap, std::hypot(du, dv));
  return true;
}

// The run [first, last] of the chain as one pcurve; null when a piece has
// no B-spline form or the forms do not join.
KROPCurve* JoinRun(KROGeoFactory* factory, const KROListPtr<KROPCurve>& chain, int first, int last, double gap) {
  // The forms own the memory that heads points into, so they must outlive the concatenation call.
  std::vector<std::unique_ptr<KROFrFNurbsMultiForm>> forms;
  std::vector<const KROFrFNurbsMultiForm*> heads;
  for (int k = first; k <= last; ++k) {
    forms.push_back(FormOf(chain[k]));
    if (!forms.back()) return nullptr;
    heads.push_back(forms.back().get());
  }
  // The tolerance is twice the largest gap met in the run plus the rounding term, which keeps it
  // above zero when the pieces meet exactly and the gap is 0.
  std::unique_ptr<KROFrFNurbsMultiForm> joined(
      KROConcatenateNurbsMultiForm(2 * gap + kJoinRounding, static_cast<int>(heads.size()), heads.data(), nullptr));
  if (!joined) return nullptr;
  const std::vector<double> flat = joined->GetPoles();
  std::vector<KROMathPoint2D> poles;
  // The poles come back as one flat array u, v, u, v; the bound i + 1 keeps the read within it.
  for (size_t i = 0; i + 1 < flat.size(); i += 2) poles.emplace_back(flat[i], flat[i + 1]);
  const std::vector<double> weights = joined->GetWeights();
  // The caller forms runs on a single surface, so the first piece's surface stands for the whole
  // run.
  return factory->CreatePNurbs(chain[first]->GetSurface(), joined->GetKnotVector(), poles,
                               joined->IsRational() ? &weights : nullptr);
}

}  // namespace

// Replaces each run of meeting pieces by one pcurve and returns how many joins were made, which is
// how much shorter the chain got. Five pieces of which the first three join give 2 and a chain of
// three. The pieces replaced are not removed from the factory here.
int KROM2PyxJoinPieces(KROGeoFactory* factory, KROListPtr<KROPCurve>& chain) {
  if (!factory || chain.Size() < 2) return 0;
  const double resolution = factory->GetResolution();
  KROListPtr<KROPCurve> joined;
  int joins = 0;
  for (int first = 1; first <= chain.Size();) {
    // The run from first: the following pieces on the same surface meeting
    // the one before them.
    const KROSurface* surface = chain[first]->GetSurface();
    // The surfaces are compared before the ends are evaluated, because parameters can be compared
    // only on one surface. Each piece is tested against its direct predecessor, not against the
    // start of the run.
    int last = first;
    double gap = 0;
    while (last < chain.Size() && chain[last + 1]->GetSurface() == surface &&
           MeetOnSurface(surface, chain[last]->EvalSurParam(chain[last]->GetEndParam()),
                         chain[last + 1]->EvalSurParam(chain[last + 1]->GetStartParam()), resolution, gap))
      ++last;
    KROPCurve* run = nullptr;
    if (last > first) {
      // A run the geometry refuses to join stays in its pieces.
      KRO_TRY { run = JoinRun(factory, chain, first, last, gap); }
      KRO_CATCH(KROError, error) {
        (void)error;
        run = nullptr;
      }
      KRO_ENDTRY
    }
    if (run) {
      joined.Append(run);
      joins += last - first;
    } else {
      for (int k = first; k <= last; ++k) joined.Append(chain[k]);
    }
    // Whether joined or kept in pieces, the whole run is consumed, so the loop moves on and the
    // order of the chain is kept.
    first = last + 1;
  }
  if (joins) chain = joined;
  return joins;
}

KROM2PyxTrace* KROM2PyxMergerNYI::GetTrace() {
  static KROM2PyxTrace* trace = new KROM2PyxTrace("M2ToPyxMerger", "Interoperability Edge Merger", 0, "STDERR");
  return trace;
}

// With one chain there is nothing to pair: each pcurve gets its own edge curve with the chain's
// orientation, appended to what the lists already hold. With two or more the merger empties both
// lists before filling them, and with none they are left as they are.
void CreateMergedCurvesNYI(KROGeoFactory* factory, double tol, KROListPtr<KROPCurve>** chains,
                           const int* orientations, int n, KROListPtr<KROEdgeCurve>& curves, KRORawCollint& orients) {
  if (n == 1) {
    KROM2PyxTrace* trace = KROM2PyxObject::GetTrace();
    KROListPtr<KROPCurve>& chain = *chains[0];
    for (int k = 1; k <= chain.Size(); ++k) {
      if (trace->IsActive()) trace->Print("CreateMergedCurvesNYI:nb=1 Length=%f\n", Length(chain[k]));
      curves.Append(factory->CreateEdgeCurve(chain[k], 1));
      orients.Append(orientations[0]);
    }
    return;
  }
  if (n < 2) return;
  KROM2PyxMergerNYI merger(factory, tol, n, chains, orientations, curves, orients);
  merger.Run();
}

// The lists are copied, so cutting and dropping pieces changes the merger's own lists and not the
// caller's. The pcurves in them are still the caller's until CutListWithClosestPoints replaces one
// by a copy.
KROM2PyxMergerNYI::KROM2PyxMergerNYI(KROGeoFactory* factory, double tol, int n, KROListPtr<KROPCurve>** chains,
                                     const int* orientations, KROListPtr<KROEdgeCurve>& curves,
                                     KRORawCollint& orients)
    : _factory(factory), _tol(tol), _n(n), _orientations(orientations), _curves(curves), _orients(orients) {
  for (int i = 0; i < n; ++i) _chains.push_back(std::make_unique<KROListPtr<KROPCurve>>(*chains[i]));
  GetTrace()->Print(2,
                    "----------------------------------- KROM2PyxMergerNYI::KROM2PyxMergerNYI: Tolerance "
                    "attraction :%g\n",
                    tol);
}

KROM2PyxMergerNYI::~KROM2PyxMergerNYI() {
  // The copies no edge curve took (cut again, dropped as unmatched, or the
  // merge failed) are scratch.
  for (KROPCurve* copy : _copies)
    if (_factory->IsValidObject(copy)) _factory->Remove(copy, 1);
}

// Appends without emptying the target; a caller that reuses a list must clear it first, as
// MergeAllLists does.
void KROM2PyxMergerNYI::ConvertListP(const KROListPtr<KROPCurve>& from, KROListPtr<KROCurve>& to) {
  for (int k = 1; k <= from.Size(); ++k) to.Append(from[k]);
}

void KROM2PyxMergerNYI::ConvertListP(const KROListPtr<KROEdgeCurve>& from, KROListPtr<KROCurve>& to) {
  for (int k = 1; k <= from.Size(); ++k) to.Append(from[k]);
}

// The order matters. Points are taken from every chain before the first cut, since cutting adds
// joints; points common to all chains are dropped; then each chain is cut at the other chains'
// points. With chains of three pieces and one, the first gives two points, which cut the second
// into three. Lengths are compared and pieces paired only after that.
void KROM2PyxMergerNYI::Run() {
  if (_n < 2) return;
  std::vector<KROListPtr<KROPoint>> points(static_cast<size_t>(_n));
  // The cutting points are scratch: removed whatever happens.
  struct Points {
    KROGeoFactory* factory;
    std::vector<KROListPtr<KROPoint>>& lists;
    // Each point is noted here as soon as its list is filled, because SuppressMatchedPoints takes
    // points out of the lists; removing by the lists would leave those in the factory.
    std::vector<KROPoint*> made;
    ~Points() {
      for (KROPoint* p : made) factory->Remove(p);
    }
  } scratch{_factory, points, {}};
  double longest = 0, widest = 0;
  for (int i = 0; i < _n; ++i) {
    double length = 0, angle = 0;
    GetPoints(*_chains[static_cast<size_t>(i)], points[static_cast<size_t>(i)], 1, length, angle);
    for (int k = 1; k <= points[static_cast<size_t>(i)].Size(); ++k) scratch.made.push_back(points[static_cast<size_t>(i)][k]);
    longest = std::max(longest, length);
    if (length > kLong * _tol) widest = std::max(widest, angle);
  }
  // Lengths and angles come from the chords between joints, so a chain of a single pcurve
  // contributes 0 to both and cannot mark the merge as folded.
  _folded = longest > kLong * _tol && widest > kPi - kFold;
  SuppressMatchedPoints(points);
  // A chain is not cut at its own points, as it already has joints there. Later passes work on the
  // pieces that earlier ones left.
  for (int i = 0; i < _n; ++i)
    for (int j = 0; j < _n; ++j)
      if (i != j) CutListWithClosestPoints(*_chains[static_cast<size_t>(i)], points[static_cast<size_t>(j)]);
  if (_folded) RelativeCheck();
  MergeAllLists();
  GetTrace()->Print(2, "----------------------------------- KROM2PyxMergerNYI::Run : FIN\n");
}

// Gives one point per joint, so count - 1 points for count pcurves, and measures the polygon
// through them: length is the sum of its chords, angle the largest turn between successive long
// ones. Direction 1 reads each pcurve from its low limit to its high one, another value the other
// way round.
void KROM2PyxMergerNYI::GetPoints(KROListPtr<KROPCurve>& chain, KROListPtr<KROPoint>& points, int direction,
                                  double& length, double& angle) {
  length = angle = 0;
  const int count = chain.Size();
  if (count < 2) return;
  GetTrace()->Print(2, ">KROM2PyxMergerNYI::GetPoints: compute cutting points from %d curves\n", count);
  const bool along = direction == 1;
  const auto startOf = [&](const KROPCurve* c) { return along ? LimitsOf(c).GetLow() : LimitsOf(c).GetHigh(); };
  const auto endOf = [&](const KROPCurve* c) { return along ? LimitsOf(c).GetHigh() : LimitsOf(c).GetLow(); };
  KROMathPoint reference = chain[1]->EvalPoint(startOf(chain[1]));
  const KROMathPoint last = chain[count]->EvalPoint(endOf(chain[count]));
  KROMathVector previous(0, 0, 0);
  // Each chord adds to the length, but short ones are skipped for the turn, as their direction is
  // mostly noise; the next long chord is compared with the last long one. The first has a zero
  // vector before it and gives no angle. The cosine is clamped because rounding can push it just
  // past 1, where acos returns NaN.
  const auto chord = [&](const KROMathPoint& to) {
    const KROMathVector v = to - reference;
    const double d = v.Norm();
    length += d;
    if (d > kLong * _tol) {
      const double norms = previous.Norm() * d;
      if (norms > 0) angle = std::max(angle, std::acos(std::max(-1.0, std::min(1.0, (previous * v) / norms))));
      previous = v;
    }
    reference = to;
  };
  for (int k = 1; k < count; ++k) {
    KROPCurve* before = chain[k];
    KROPCurve* after = chain[k + 1];
    KROSurface* surface = before->GetSurface();
    KROSurParam end = before->EvalSurParam(endOf(before));
    // Holds when the next pcurve lies on another surface: its parameters mean nothing here, so the
    // end of the earlier pcurve is the joint.
    KROSurParam param = end;
    if (after->GetSurface() == surface) {
      KROSurParam start = after->EvalSurParam(startOf(after));
      KROSurLimits box;
      surface->GetLimits(box);
      // A jump across a periodic seam: the first pair holds.
      if (std::fabs(start.GetU() - end.GetU()) > (box.GetUMax() - box.GetUMin()) / 2 ||
          std::fabs(start.GetV() - end.GetV()) > (box.GetVMax() - box.GetVMin()) / 2)
        start = end;
      // Halfway between the two ends: u of 1.0 and 1.2 give 1.1. Across a seam of a span of 6.28,
      // ends at 6.2 and 0.1 would give 3.15, on the far side of the surface; there start was set
      // to end, and the point stays at 6.2.
      param = KROSurParam((end.GetU() + start.GetU()) / 2, (end.GetV() + start.GetV()) / 2, surface);
    }
    KROPoint* point = _factory->CreatePointOnSurface(surface, param);
    points.Append(point);
    chord(point->GetMathPoint());
  }
  chord(last);
}

// Returns the 1-based position of the one point closer than kMatch tolerances, or 0. Two or more
// candidates also give 0, since the match would be ambiguous. Squares are compared: a tolerance of
// 0.001 asks for a squared distance below 0.0001.
int KROM2PyxMergerNYI::FindMatchedPoint(const KROListPtr<KROPoint>& points, const KROPoint* point, double tol) const {
  const KROMathPoint p = point->GetMathPoint();
  int found = 0;
  for (int k = 1; k <= points.Size(); ++k) {
    if ((points[k]->GetMathPoint() - p).SquareNorm() < kMatch * kMatch * tol * tol) {
      if (found) return 0;
      found = k;
    }
  }
  return found;
}

// A point found in every list marks a joint all chains already have, so no cut is needed there. A
// point that even one list lacks stays in the others, as that chain still has to be cut at it.
void KROM2PyxMergerNYI::SuppressMatchedPoints(std::vector<KROListPtr<KROPoint>>& points) {
  GetTrace()->Print(2, ">KROM2PyxMergerNYI::SuppressMatchedPoints: common to %d lists\n", _n);
  KROListPtr<KROPoint>& first = points[0];
  for (int m = 1; m <= first.Size();) {
    std::vector<int> matches(static_cast<size_t>(_n), 0);
    bool all = true;
    for (int j = 1; j < _n && all; ++j) {
      matches[static_cast<size_t>(j)] = FindMatchedPoint(points[static_cast<size_t>(j)], first[m], _tol);
      all = matches[static_cast<size_t>(j)] != 0;
    }
    if (!all) {
      ++m;
      continue;
    }
    GetTrace()->Print(2, "     --> Removing cutting point \n", first[m]);
    for (int j = 1; j < _n; ++j) points[static_cast<size_t>(j)].RemovePosition(matches[static_cast<size_t>(j)]);
    // The position m is not advanced here: the next point has slid into it.
    first.RemovePosition(m);
  }
}

// Returns the position of the pcurve nearest to the point and sets the parameter on it. When no
// pcurve gives a solution it returns 0 and leaves the parameter as it was.
int KROM2PyxMergerNYI::GetClosestPCurve(const KROListPtr<KROPCurve>& chain, const KROPoint* point,
                                        double& parameter) const {
  double best = HUGE_VAL;
  int position = 0;
  const KROMathPoint p = point->GetMathPoint();
  for (int k = 1; k <= chain.Size(); ++k) {
    KRODistanceMinPtCrv distance(_factory, p, chain[k]);
    distance.Run();
    if (distance.GetNumberOfSolutions() < 1) continue;
    distance.Beginning();
    while (distance.NextSolution()) {
      // Earlier pcurves win ties.
      if (distance.GetDistance() < best) {
        best = distance.GetDistance();
        parameter = distance.GetParam().GetParam();
        position = k;
      }
    }
  }
  GetTrace()->Print(2, " <GetClosestPCurve: PCurve indice :%d\n", position);
  return position;
}

void KROM2PyxMergerNYI::CutListWithClosestPoints(KROListPtr<KROPCurve>& chain, const KROListPtr<KROPoint>& points) {
  if (points.Size() == 0) return;
  GetTrace()->Print(2, " >KROM2PyxMergerNYI::CutListWithClosestPoints: nb points coupants:%d\n", points.Size());
  // The order is checked against the first point, not the previous one, and the direction is fixed
  // by the first point that differs from it. On one pcurve over 0 to 1, points at 0.7 and 0.3 set
  // the direction to -1 and leave three pieces; a third point at 0.9 then falls on piece 3, and as
  // -3 < -1 the edge is refused.
  int firstPosition = 0, direction = 0;
  double firstParameter = 0;
  for (int k = 1; k <= points.Size(); ++k) {
    double parameter = 0;
    const int c = GetClosestPCurve(chain, points[k], parameter);
    if (c == 0) continue;
    // The points must fall along the chain in one order.
    if (firstPosition == 0) {
      firstPosition = c;
      firstParameter = parameter;
    } else if (c == firstPosition) {
      if (direction == 0 && parameter > firstParameter) direction = 1;
      if (direction == 0 && parameter < firstParameter) direction = -1;
      if ((direction == 1 && parameter < firstParameter) || (direction == -1 && parameter > firstParameter))
        RaiseZEdge(__FILE__, __LINE__);
    } else {
      if (direction == 0) direction = c > firstPosition ? 1 : -1;
      if (c * direction < firstPosition * direction) RaiseZEdge(__FILE__, __LINE__);
    }
    KROPCurve* pcurve = chain[c];
    const KROCrvLimits limits = LimitsOf(pcurve);
    // A cut at or beyond a limit would leave one side empty. The point has passed the order check
    // by now, so it counts for the direction even when it cuts nothing.
    if (parameter <= limits.GetLowValue() || parameter >= limits.GetHighValue()) {
      GetTrace()->Print(2, "      --------------------- NO SPLIT FROM Pcrv\n");
      continue;
    }
    const KROCrvLimits head(limits.GetLow(), KROCrvParam(parameter)), tail(KROCrvParam(parameter), limits.GetHigh());
    // Both sides must be longer than kMatch tolerances, 0.01 for a tolerance of 0.001. A sliver
    // would have no counterpart in the other chains and upset the pairing.
    const double l1 = KROM2PyxCurveBuilder::GetCurveLength(pcurve, &head);
    const double l2 = KROM2PyxCurveBuilder::GetCurveLength(pcurve, &tail);
    if (l1 <= kMatch * _tol || l2 <= kMatch * _tol) {
      GetTrace()->Print(2, "      --------------------- NO SPLIT FROM Pcrv\n");
      continue;
    }
    // A pcurve the merger did not make belongs to its caller (the
    // translation hands out the pieces it keeps for later readers): it is
    // never relimited, its head is a copy too.
    if (!Made(pcurve)) {
      KROPCurve* own = Copy(pcurve);
      chain[c] = own;
      pcurve = own;
    }
    // The copy is taken while the pcurve still has its full limits; then one takes the head and
    // the other the tail.
    KROPCurve* copy = Copy(pcurve);
    pcurve->SetLimits(head);
    copy->SetLimits(tail);
    // The tail goes right after its head, which keeps the chain in order and makes both pieces
    // candidates for the points that follow.
    chain.InsertAt(c + 1, copy);
    GetTrace()->Print(2, "      --------------------- ADD a pcrv at position %d/%d\n", c + 1, chain.Size());
  }
}

// Copies by an identity transformation and records the result in _copies, which both Made and the
// destructor rely on. An image that is the pcurve itself is refused, since relimiting it would
// change the original.
KROPCurve* KROM2PyxMergerNYI::Copy(KROPCurve* pcurve) {
  KROTransfoManager copier(KROMathTransformation::Identity(), _factory);
  copier.Add(pcurve);
  copier.Run();
  auto* copy = static_cast<KROPCurve*>(copier.GetImage(pcurve));
  if (!copy || copy == pcurve) RaiseMisc(__FILE__, __LINE__);
  _copies.push_back(copy);
  return copy;
}

// A first cut of a caller's pcurve makes two copies, head and tail; cutting one of those again
// finds it here and makes just one more.
bool KROM2PyxMergerNYI::Made(const KROPCurve* pcurve) const {
  return std::find(_copies.begin(), _copies.end(), pcurve) != _copies.end();
}

void KROM2PyxMergerNYI::ComputeLength(const KROListPtr<KROPCurve>& chain, double& length) {
  length = 0;
  for (int k = 1; k <= chain.Size(); ++k) length += Length(chain[k]);
}

void KROM2PyxMergerNYI::RelativeCheck() {
  double shortest = HUGE_VAL, longest = 0;
  for (const auto& chain : _chains) {
    double length = 0;
    ComputeLength(*chain, length);
    shortest = std::min(shortest, length);
    longest = std::max(longest, length);
  }
  if (shortest > kLong * _tol && longest - shortest > kDeviation * _tol) {
    GetTrace()->Print(2, "ZEDGE deviation %g %g :\n", longest - shortest, longest);
    RaiseZEdge(__FILE__, __LINE__);
  }
}

void KROM2PyxMergerNYI::MergeAllLists() {
  // The chain with the fewest pieces is the reference the others are cut down to, so one pass
  // leaves every list at its size. Of equally short chains the first is taken.
  size_t fewest = 0;
  bool equal = true;
  for (size_t i = 0; i < _chains.size(); ++i) {
    GetTrace()->Print(2, "list[%d] Size:%d  Ori:%d\n", static_cast<int>(i), _chains[i]->Size(), _orientations[i]);
    if (_chains[i]->Size() < _chains[fewest]->Size()) fewest = i;
    equal = equal && _chains[i]->Size() == _chains[0]->Size();
  }
  if (!equal)
    for (size_t i = 0; i < _chains.size(); ++i)
      if (i != fewest) AdjustListPSize(*_chains[fewest], _orientations[fewest], *_chains[i], _orientations[i]);
  // The chains are merged one after another: the first two give edge curves, which are then merged
  // with the third chain, and so on.
  KROListPtr<KROCurve> curves1;
  ConvertListP(*_chains[0], curves1);
  int a = _orientations[0];
  KROListPtr<KROEdgeCurve> result;
  KRORawCollint orients;
  for (int k = 1; k < _n; ++k) {
    result.RemoveAll();
    orients.RemoveAll();
    KROListPtr<KROCurve> curves2;
    ConvertListP(*_chains[static_cast<size_t>(k)], curves2);
    if (curves1.Size() > 0) Merge2Lists(curves1, a, curves2, _orientations[k], result, orients);
    // Also reached when Merge2Lists returned early on lists of different size, which leaves the
    // result empty.
    if (result.Size() == 0) {
      KROM2PyxObject::GetErrorTrace()->Print(2, "KROM2PyxMergerNYI::MergeAllLists: empty result.\n");
      RaiseMisc(__FILE__, __LINE__);
    }
    curves1.RemoveAll();
    ConvertListP(result, curves1);
    // Merge2Lists takes one orientation for a whole list, so that of the first edge curve stands
    // for the entire result in the next round.
    a = orients[1];
  }
  // The output lists are replaced only now, so an error raised earlier leaves them as the caller
  // passed them.
  _curves.RemoveAll();
  _orients.RemoveAll();
  _curves.Append(result);
  _orients.Append(orients);
}

// Walks both chains along the edge, the second from its end when the orientations differ, and
// drops short pieces from the longer list until the sizes agree. Pieces that differ by at most a
// tenth in length count as the same stretch and are stepped over together.
void KROM2PyxMergerNYI::AdjustListPSize(KROListPtr<KROPCurve>& chain1, int orientation1, KROListPtr<KROPCurve>& chain2,
                                        int orientation2) {
  GetTrace()->Print(2, "KROM2PyxMergerNYI::AdjustListPSize INput first list %d/%d  second list %d/%d\n",
                    chain1.Size(), orientation1, chain2.Size(), orientation2);
  if (chain1.Size() == chain2.Size()) return;
  const bool forward = orientation1 == orientation2;
  int p1 = 1, p2 = forward ? 1 : chain2.Size();
  while (p1 >= 1 && p1 <= chain1.Size() && p2 >= 1 && p2 <= chain2.Size() && chain1.Size() != chain2.Size()) {
    const double l1 = Length(chain1[p1]), l2 = Length(chain2[p2]);
    // Positive when the second piece is the shorter: lengths 10 and 9.5 give 0.05, the same
    // stretch, while 10 and 0.05 give 0.995, and with a tolerance of 0.001 the second piece is
    // short enough to drop. A zero l1 gives -1, which marks the first as the shorter and avoids
    // the division.
    const double deviation = l1 > 0 ? 1 - l2 / l1 : -1;
    GetTrace()->Print(2, "Longueur pcrv1[%d]=%f  Longueur pcrv2[%d]=%f  deviation Relative=%f\n", p1, l1, p2, l2,
                      deviation);
    if (std::fabs(deviation) <= kSameStretch) {
      ++p1;
      p2 += forward ? 1 : -1;
    } else if (deviation < 0 && chain1.Size() > chain2.Size() && l1 < kLong * _tol) {
      GetTrace()->Print(2, "first list  removed Pcurve  length:%f\n", l1);
      chain1.RemovePosition(p1);
    } else if (deviation > 0 && chain2.Size() > chain1.Size() && l2 < kLong * _tol) {
      GetTrace()->Print(2, "second list removed Pcurve  length:%f\n", l2);
      chain2.RemovePosition(p2);
      // Walking backwards, the next piece is the one before the removed one. Walking forwards it
      // slides into p2 by itself.
      if (!forward) --p2;
    } else {
      // The lengths differ but neither piece may be dropped, so the two are taken as a pair.
      ++p1;
      p2 += forward ? 1 : -1;
    }
  }
  // A difference the walk did not settle is trimmed at the end of the walk, whatever the length of
  // the pieces: the last ones, or for a second chain read backwards the first ones.
  GetTrace()->Print(2, "bilan partiel:%d/%d\n", chain1.Size(), chain2.Size());
  while (chain1.Size() > chain2.Size()) chain1.RemovePosition(chain1.Size());
  while (chain2.Size() > chain1.Size()) chain2.RemovePosition(forward ? chain2.Size() : 1);
  GetTrace()->Print(2, "AdjustListPSize:: bilan final sz1:%d/sz2:%d\n", chain1.Size(), chain2.Size());
}

void KROM2PyxMergerNYI::Merge2Lists(const KROListPtr<KROCurve>& curves1, int a, const KROListPtr<KROCurve>& curves2,
                                    int b, KROListPtr<KROEdgeCurve>& result, KRORawCollint& orients) {
  const int count = curves1.Size();
  if (count != curves2.Size()) {
    KROM2PyxObject::GetErrorTrace()->Print(2, "KROM2PyxMergerNYI::Run : size PB sz:%d  sz2:%d\n", count,
                                           curves2.Size());
    std::vector<KROGeometry*> both;
    for (int k = 1; k <= count; ++k) both.push_back(curves1[k]);
    for (int k = 1; k <= curves2.Size(); ++k) both.push_back(curves2[k]);
    kro_m2pyx::SaveErrorModel("KROM2PyxMergerNYI::Run_size_PB", both);
    return;
  }
  // The error is raised after the handler has ended. A KROError thrown while merging a pair,
  // including one raised by TryToMerge itself, therefore leaves this method as the misc error.
  bool failed = false;
  KRO_TRY {
    for (int i = 1; i <= count; ++i) {
      // Chains of opposite orientation run along the edge in opposite ways, so the second is read
      // from its end: with three pieces, 1 pairs with 3, 2 with 2 and 3 with 1.
      KROCurve* partner = a * b > 0 ? curves2[i] : curves2[count - i + 1];
      int orientation = 1;
      KROEdgeCurve* merged = TryToMerge(curves1[i], a, partner, b, orientation);
      result.Append(merged);
      // The merged curve's orientation towards the first curve is combined with the chain's: a
      // chain at -1 whose piece runs against the edge curve gives 1.
      orients.Append(a * orientation);
    }
  }
  KRO_CATCH(KROError, error) {
    (void)error;
    KROM2PyxObject::GetErrorTrace()->Print(2, "KROM2PyxMergerNYI::Merge2Lists: MergedCurve creation failed.\n");
    failed = true;
  }
  KRO_ENDTRY
  if (failed) RaiseMisc(__FILE__, __LINE__);
}

// Computes one edge curve for two curves and returns in orientation how curve1 lies on it. A
// computation without result moves on to the next scale, but a thrown error ends the whole series
// and leads straight to the basic edge curve.
KROEdgeCurve* KROM2PyxMergerNYI::TryToMerge(KROCurve* curve1, int a, KROCurve* curve2, int b, int& orientation) {
  KROEdgeCurve* merged = nullptr;
  KRO_TRY {
    // Within the factory's resolution first; pcurves that two fittings
    // left further apart (each face's pcurve of an older edge fitted on its
    // own) are merged within the smallest tolerance, doubling up to the
    // length deviation the merge accepts, that holds them: the edge curve
    // keeps that tolerance.
    for (const double scale : {1.0, 2.0, 4.0, 8.0, 16.0, 32.0, 64.0, kLong}) {
      if (merged) break;
      std::unique_ptr<KROEdgeCurveComputation> computation(CreateEdgeCurveComputation(_factory, curve1, curve2, 1));
      // At scale 1 the computation keeps its own tolerance. With tolerance and resolution both
      // 0.001, the later attempts use 0.002, 0.004 and so on to 0.064, then 0.1.
      if (scale > 1) computation->SetTolerance(scale * std::max(_tol, _factory->GetResolution()));
      computation->Run();
      merged = computation->GetResult();
    }
  }
  KRO_CATCH(KROError, error) {
    (void)error;
    KROM2PyxObject::GetErrorTrace()->Print(
        2, "KROM2PyxMergerNYI::TryToMerge : Throw catche sur CreateEdgeCurveComputation.\n");
    merged = nullptr;
  }
  KRO_ENDTRY
  if (!merged) {
    KROM2PyxObject::GetErrorTrace()->Print(2, "KROM2PyxMergerNYI::TryToMerge : Trying BasicEdgeCurve Computation.\n");
    kro_m2pyx::SaveErrorModel("CreateEdgeCurveComputation_Failed", {curve1, curve2});
    merged = KROM2PyxCurveBuilder::MakeBasicEdgeCurve(curve1, a, curve2, b);
    // The basic curve must reproduce the relative orientation of the chains. For a = 1 and b = -1
    // the product is -1; if both curves come out as 1, the edge curve is removed and the edge
    // refused.
    const int right = merged->GetOrientation(curve1), left = merged->GetOrientation(curve2);
    if (right * left != a * b) {
      _factory->Remove(merged);
      GetTrace()->Print(2, "Error in  Relative Orientation= %d\n", right * left);
      RaiseZEdge(__FILE__, __LINE__);
    }
  }
  orientation = merged->GetOrientation(curve1);
  return merged;
}
