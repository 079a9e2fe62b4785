// The rescues of a stopped homotopy: the base, and the internal rescue of a
// run that found no intersection.
#include "KROhkHomRescue.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <cstdlib>
#include <vector>

#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROOffSurAtt.h"
#include "KROPLXOutput.h"
#include "KROPlane.h"
#include "KROTopOpIntError.h"
#include "KROVertex.h"
#include "KROSharpTriPoint.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROhkBiPoint.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkPoint.h"
#include "KROhkSurfRep.h"
#include "KROhkVertexRep.h"

namespace {
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkHomRescue";
// Two normals within half a degree are one direction.
constexpr double kHalfDegree = 0.0087266463;

// Whether a father up the chain from the point is at work.
bool FatherAtWork(KROhkPoint* point) {
  // The walk starts at the father, so the point's own Work status does not count. A null point
  // gives false at once.
  for (KROhkPoint* f = point ? KROhkPoint::GetFather(point) : nullptr; f; f = KROhkPoint::GetFather(f))
    if (f->GetStatus() == KROhkPoint::Work) return true;
  return false;
}

// The border rescue the point makes for one border of one surface.
KROhkHomRescue* BorderRescueOf(KROhkPoint* point, int k, int16_t border) {
  // The sides array has one slot per surface, with 0 for no border: for k = 1 and border 3 the
  // point is asked for {0, 3, 0}. The result is null when the point is neither kind of tri-point,
  // so callers have to test it before use.
  int16_t sides[3] = {0, 0, 0};
  sides[k] = border;
  if (auto* sharp = dynamic_cast<KROSharpTriPoint*>(point)) return sharp->CreateRescue(sides);
  if (auto* crvSur = dynamic_cast<KROCrvSurTriPoint*>(point)) return crvSur->CreateRescue(sides);
  return nullptr;
}
}  // namespace

// Sets up what the derived rescues work from: the context, the father and the stopped result, held
// as plain pointers. Two or three surfaces are accepted and nothing else, which keeps loops up to
// _n inside the arrays of three in the derived classes. The father is not checked here, so code
// that needs it has to test it.
KROhkHomRescue::KROhkHomRescue(KROhkPoint* result) {
  if (!result || (result->GetNbSurfaces() != 2 && result->GetNbSurfaces() != 3)) KROhkFail(11301, kUnit);
  _context = result->GetContext();
  _father = result->GetFatherTpt();
  _result = result;
  _n = result->GetNbSurfaces();
}

// The copy works on the same father and result as the source, not on duplicates of them.
KROhkHomRescue::KROhkHomRescue(const KROhkHomRescue& other)
    : _context(other._context), _father(other._father), _result(other._result), _n(other._n) {
  if (!other._result || !other._context) KROhkFail(11302, kUnit);
}

KROhkHomIntKO::KROhkHomIntKO(KROhkPoint* result) : KROhkHomRescue(result) {}

// RunRescue goes through the pairs of surfaces itself, so being asked for one partner is an error
// here.
void KROhkHomIntKO::RunPartnerRescue(int32_t) { KROhkFail(11303, kUnit); }

// Takes the pairs of usable surfaces in turn, with three surfaces 0-1, 0-2 and 1-2. A pair with
// nearly parallel normals gives no bi-point, a pair stopped on a border goes to the father's
// border rescue, and what remains becomes a sharp bi-point unless an equivalent one exists.
void KROhkHomIntKO::RunRescue() {
  _nbSharp = 0;
  if (_result->GetStatus() == KROhkPoint::Waiting) _result->SetStatus(KROhkPoint::Stop);
  bool usable[3] = {true, true, _n == 3};
  // With three surfaces this asks for the curve joining surfaces 0 and 1; with two it asks for the
  // pair -1 and 0.
  KROEdgeCurve* curve = _result->GetJoiningEdgeCurve(_n - 3, _n - 2);
  if (curve) {
    // On a curve: the last surface takes no part, nor the first two when
    // the father stopped at the curve's end.
    usable[_n - 1] = false;
    // The last surface is out already, so this leaves no usable pair and the loops below make
    // nothing.
    if (_father && _father->GetCurveStop(0) != 0) usable[0] = usable[1] = false;
  } else if (_n == 3 && dynamic_cast<KROPlane*>(_result->GetSurface(2)) && FatherAtWork(_result)) {
    // Leaves 0-1 as the one pair to look at.
    usable[2] = false;
  }
  if (_n == 2) {
    // A curve/surface bi-point goes on as a uni-normal point on its curve
    // (not built yet); without curve nothing is made.
    if (curve) KROhkNotImplemented(11305, kUnit);
    return;
  }
  // The normals at the result's parameters.
  KROMathDirection normal[3];
  for (int i = 0; i < _n; ++i) normal[i] = _result->GetSurface(i)->EvalNormal(_result->GetSurParam(i));
  const double resolution = _context->GetTolerance();
  KROhkPoint* initial = KROhkPoint::GetInitialAncestor(_result);
  std::vector<KROhkPoint*> sharp;
  for (int i = 0; i < _n; ++i)
    for (int j = i + 1; j < _n; ++j) {
      if (!usable[i] || !usable[j]) continue;
      const double cosine =
          normal[i].GetX() * normal[j].GetX() + normal[i].GetY() * normal[j].GetY() + normal[i].GetZ() * normal[j].GetZ();
      // The absolute value makes opposite normals count as one direction, and the clamp keeps a
      // cosine rounded to just above 1 from giving a NaN. A cosine of -0.99999 gives about 0.0045
      // rad, below kHalfDegree, so the pair is tangent.
      const double angle = std::acos(std::max(-1.0, std::min(1.0, std::fabs(cosine))));
      if (angle <= kHalfDegree) {
        // Tangent along the curve: a uni-normal point on it (not built
        // yet); without curve none.
        if (curve && i == 0 && j == 1) KROhkNotImplemented(11304, kUnit);
        continue;
      }
      // A stop on a border of either surface: its border rescue with the
      // other surface of the pair.
      bool rescued = false;
      // Both surfaces of the pair are tried, and one standing in a corner can start two rescues.
      // The index k is used on the result and on the father alike, so both must hold their
      // surfaces in the same order.
      for (int k : {i, j}) {
        if (!_father) break;
        KROSurLimits limits;
        if (!_father->GetHomotopyLimits(k, limits, true)) {
          // Without limits kept by the homotopy, the surface's own borders are used, but just for
          // a surface that closes in U or V; otherwise this surface gives no border rescue.
          const KROOffSurAtt* att = KROOffSurAtt::Find(_context, _result->GetSurface(k));
          if (!att || (!att->IsClosed(0, 1) && !att->IsClosed(1, 1))) continue;
          _result->GetSurface(k)->GetLimits(limits);
        }
        const KROSurParam p = _result->GetSurParam(k);
        const double bounds[4] = {limits.GetUMin(), limits.GetUMax(), limits.GetVMin(), limits.GetVMax()};
        for (int16_t border = 1; border <= 4; ++border) {
          const double value = border <= 2 ? p.GetU() : p.GetV();
          // Either the father's stop mask names the border or the parameter lies on it within
          // tolerance. Border 3 tests the mask bit of value 4 and compares V with bounds[2], the
          // lower V limit.
          const bool counts =
              (_father->GetIsoStop(k) & (1 << (border - 1))) || std::fabs(value - bounds[border - 1]) <= resolution;
          if (!counts) continue;
          std::unique_ptr<KROhkHomRescue> rescue(BorderRescueOf(_father, k, border));
          // No rescue leaves the flag unset, so the pair can still become a sharp bi-point below.
          if (!rescue) continue;
          rescue->RunPartnerRescue(k == i ? j : i);
          rescued = true;
        }
      }
      if (rescued) continue;
      KROSurface* const surfaces[2] = {_result->GetSurface(i), _result->GetSurface(j)};
      const KROSurParam params[2] = {_result->GetSurParam(i), _result->GetSurParam(j)};
      const double targets[2] = {_result->GetTargetOffset(i), _result->GetTargetOffset(j)};
      const double done[2] = {_result->GetDoneOffset(i), _result->GetDoneOffset(j)};
      // The done offsets come before the targets here, while the bi-point constructor takes the
      // targets first. Both are arrays of double, so the compiler would not notice a swap.
      if (KROhkPoint::ExistsEquivalent(_context, 2, surfaces, params, done, targets, initial)) continue;
      KROhkHomSharpBiPoint* b = new KROhkHomSharpBiPoint(_context, _father, nullptr, surfaces, params, targets, done);
      b->UnsetFather(true);
      b->Run(1);
      sharp.push_back(b);
    }
  _nbSharp = static_cast<int32_t>(sharp.size());
  // Two different pairs out of three surfaces share one surface, as 0-1 and 1-2 share 1, which is
  // what the merge builds on. One or three bi-points stay as they are.
  if (sharp.size() == 2) MergeSharpBiPoints(sharp[0], sharp[1]);
}

// Replaces two bi-points by one sharp tri-point on the father's three surfaces when their results
// agree on the surface they share. Any condition that fails returns quietly and leaves the
// bi-points standing.
void KROhkHomIntKO::MergeSharpBiPoints(KROhkPoint* first, KROhkPoint* second) {
  if (!_father || _father->GetNbSurfaces() != 3) return;
  KROhkPoint* results[2] = {first ? first->GetResult() : nullptr, second ? second->GetResult() : nullptr};
  for (KROhkPoint* r : results)
    if (!r || r->GetNbSurfaces() != 2 ||
        (r->GetStatus() != KROhkPoint::Waiting && r->GetStatus() != KROhkPoint::Final))
      return;
  const double resolution = _context->GetTolerance();
  KROSurface* surfaces[3];
  KROSurParam params[3];
  double targets[3] = {0, 0, 0}, done[3] = {0, 0, 0};
  int matches[3] = {0, 0, 0};
  int in[3] = {-1, -1, -1};  // the bi-point a surface appears in (2: both)
  for (int f = 0; f < 3; ++f) surfaces[f] = _father->GetSurface(f);
  for (int b = 0; b < 2; ++b)
    for (int s = 0; s < 2; ++s)
      for (int f = 0; f < 3; ++f) {
        if (results[b]->GetSurface(s) != surfaces[f]) continue;
        const KROSurParam p = results[b]->GetSurParam(s);
        const double t = results[b]->GetTargetOffset(s), d = results[b]->GetDoneOffset(s);
        // The first sighting of a surface supplies the values for the tri-point; a second one
        // counts if its offsets and parameters agree with them.
        if (matches[f] == 0) {
          params[f] = p;
          targets[f] = t;
          done[f] = d;
          ++matches[f];
          in[f] = b;
        } else if (std::fabs(t - targets[f]) <= KROEpsg && std::fabs(d - done[f]) <= KROEpsg &&
                   std::fabs(p.GetU() - params[f].GetU()) <= resolution &&
                   std::fabs(p.GetV() - params[f].GetV()) <= resolution) {
          ++matches[f];
          in[f] = 2;
        }
        // A surface is credited to the first father slot that holds it. If the father has one
        // surface in two slots, the later slot stays at 0 and the merge is given up below.
        break;
      }
  // Four sightings with no surface left out mean counts of 1, 1 and 2: bi-points on A-B and B-C
  // give 1, 2, 1. If they disagree on B, its count stays 1, the sum is 3 and nothing is merged.
  if (matches[0] == 0 || matches[1] == 0 || matches[2] == 0 || matches[0] + matches[1] + matches[2] != 4) return;
  KROhkSpecialCase::SpecialCase0004(_context, nullptr);
  KROSharpTriPoint* tri = new KROSharpTriPoint(_context, _father, nullptr, surfaces, params, targets, done);
  tri->Run(1);
  KROhkPoint* r = tri->GetResult();
  if (!r || (r->GetStatus() != KROhkPoint::Waiting && r->GetStatus() != KROhkPoint::Final)) return;
  // Done after the tri-point has proved usable; changing the status earlier would alter the
  // bi-points even when the merge fails.
  for (KROhkPoint* b : results) b->SetStatus(KROhkPoint::Work);
  // The two surfaces that each appear in one bi-point only meet smoothly.
  auto* sharpResult = dynamic_cast<KROSharpTriPoint*>(r);
  if (!sharpResult || r->GetNbSurfaces() != 3) return;
  int once[2], k = 0;
  for (int f = 0; f < 3 && k < 2; ++f)
    if (in[f] != 2) once[k++] = f;
  if (k == 2) {
    int a = -1, c = -1;
    // The slots are looked up by surface, so the result need not keep the order of the father.
    for (int s = 0; s < 3; ++s) {
      if (r->GetSurface(s) == surfaces[once[0]]) a = s;
      if (r->GetSurface(s) == surfaces[once[1]]) c = s;
    }
    if (a >= 0 && c >= 0) sharpResult->SetPairSharpness(a, c, -1);
  }
}

// ------------------------------------------------------ extrapolation rescues

namespace {
const char* const kBorderNames[] = {"", "Umin", "Umax", "Vmin", "Vmax"};

// The abort keeps the noreturn promise should KRObftier come back.
[[noreturn]] void RaiseExtrapolation(int point) {
  KRObftier(point, kUnit, KROErrThrower,
            new KROTopOpIntError(20, "TopOpIntShellSurfaceExtrapolation", KRO_BREPOPS_CATALOG));
  std::abort();
}
}  // namespace

KROhkHomExtKO::KROhkHomExtKO(KROhkPoint* result, int32_t surfIndex, int16_t border)
    : KROhkHomRescue(result), _surfIndex(surfIndex), _border(border) {
  // Checked before the index and border are stored for use: ReportAndCheck reads arrays with both.
  if (surfIndex < 0 || surfIndex >= _n || border < 1 || border > 4) KROhkFail(11306, kUnit);
  for (int i = 0; i < _n; ++i) {
    _surfaces[i] = result->GetSurface(i);
    _done[i] = result->GetDoneOffset(i);
    _target[i] = result->GetTargetOffset(i);
  }
}

// Run by the derived constructors, so a rescue whose offset surface is not at work is refused
// before it can be run. The report is written first, so it stands even when the error is raised.
void KROhkHomExtKO::ReportAndCheck(const char* heading, const char* extra, const char* vertexLine) {
  KROPLXOutput& err = KROPLXOutput::std_err;
  KROSurface* stopped = _surfaces[_surfIndex];
  err << heading << "Extrapolation not computed on " << (dynamic_cast<KROPlane*>(stopped) ? "KROPlane" : "KROSurface")
      << " - Tag :" << static_cast<int>(stopped->GetPersistentTag()) << "\nfor isopare " << kBorderNames[_border]
      << "\n";
  if (extra) err << extra << "\n";
  KROhkPoint* initial = KROhkPoint::GetInitialAncestor(_result);
  KROhkVertexRep* v = initial ? initial->GetVertexRep() : nullptr;
  if (v && v->GetVertex()) err << vertexLine << static_cast<int>(v->GetVertex()->GetPersistentTag()) << "\n";
  // The offset reached must be a surface at work (it extends).
  const KROOffSurAtt* att = KROOffSurAtt::Find(_context, stopped);
  // The surface is looked up at the full offset of the point: with 2 done and 3 to go, at 5.
  KROhkSurfRep* rep = att ? const_cast<KROOffSurAtt*>(att)->GetSurfRep(_done[_surfIndex] + _target[_surfIndex], 0)
                          : nullptr;
  if (!rep || rep->GetStatus() != KROhkSurfRep::Work) RaiseExtrapolation(11307);
}

KROhkExt3SurKO::KROhkExt3SurKO(KROhkPoint* result, int32_t surfIndex, int16_t border)
    : KROhkHomExtKO(result, surfIndex, border) {
  if (_n != 3) KROhkFail(11308, kUnit);
  ReportAndCheck("\nKROhkExt3SurKO::Constructor (post Homotopy3Sur)\n", nullptr,
                 "Vertex to make Homotopy3Sur - Tag :");
}

// The offset surface is not extended here: the stopped result stays.
void KROhkExt3SurKO::RunRescue() {}
void KROhkExt3SurKO::RunPartnerRescue(int32_t) { KROhkFail(11309, kUnit); }

// A surface before the last one is reported as adjacent to the curve, the last as the third
// surface. Two surfaces are accepted as well as three, unlike in KROhkExt3SurKO.
KROhkExtCrvSurKO::KROhkExtCrvSurKO(KROhkPoint* result, int32_t surfIndex, int16_t border)
    : KROhkHomExtKO(result, surfIndex, border) {
  ReportAndCheck("\nKROhkExtCrvSurKO::Constructor (post HomotopyCrvSur)\n",
                 surfIndex < _n - 1 ? "Surface adjacent to the EdgeCurve" : "Case Of The Third Surface",
                 "Vertex to make HomotopyCrvSur - Tag :");
}

// As for three surfaces, the constructor has done the report and the check, and a run adds
// nothing.
void KROhkExtCrvSurKO::RunRescue() {}
void KROhkExtCrvSurKO::RunPartnerRescue(int32_t) { KROhkFail(11310, kUnit); }
