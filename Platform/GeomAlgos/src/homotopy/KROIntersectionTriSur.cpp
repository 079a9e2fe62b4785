/*
 * Finds the points common to three surfaces by intersecting the first two, cutting each resulting
 * curve with the third and polishing each cut with Newton steps on all six surface parameters. Run
 * fills the list of solutions, and the getters read it through At, which checks the run and the
 * index. HoldDomain replaces the search boxes and must be followed by a new Run.
 */
#include "KROIntersectionTriSur.h"

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "KROCrvParam.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROIntersectionCrvSur.h"
#include "KROIntersectionSurSur.h"
#include "KROMathVector.h"
#include "KROSurface.h"
#include "core/KROInputChecks.h"
#include "core/KROLinearSolve.h"
#include "core/KROTolerances.h"

namespace {

const int kNewtonIterations = 20;

// Newton on S0(p0) - S1(p1) = 0 and S0(p0) - S2(p2) = 0 until the gap is
// below the tolerance; false when it does not get there.
bool Refine(KROSurface* const* s, KROSurParam* p, double tolerance) {
  // The gap is tested before a step is taken, so on success p holds exactly the parameters that
  // were measured. On failure p may already have moved.
  for (int it = 0; it < kNewtonIterations; ++it) {
    KROMathPoint q[3];
    KROMathVector su[3], sv[3];
    for (int k = 0; k < 3; ++k) s[k]->Evaluate(p[k].GetU(), p[k].GetV(), &q[k], &su[k], &sv[k]);
    const KROMathVector g1 = q[0] - q[1], g2 = q[0] - q[2];
    if (std::max(g1.Norm(), g2.Norm()) <= tolerance) return true;
    double a[6][6] = {};
    double b[6];
    const double gx[2][3] = {{g1.GetX(), g1.GetY(), g1.GetZ()}, {g2.GetX(), g2.GetY(), g2.GetZ()}};
    for (int e = 0; e < 2; ++e) {
      for (int c = 0; c < 3; ++c) {
        // Rows 0 to 2 are the x, y, z of S0 - S1 and rows 3 to 5 those of S0 - S2. Columns 0 and 1
        // belong to S0, and each other surface has its own pair: for e = 1, c = 2 the row is 5 and
        // S2 fills columns 4 and 5, negated because it is subtracted.
        const int r = 3 * e + c;
        auto comp = [c](const KROMathVector& v) { return c == 0 ? v.GetX() : c == 1 ? v.GetY() : v.GetZ(); };
        a[r][0] = comp(su[0]);
        a[r][1] = comp(sv[0]);
        a[r][2 + 2 * e] = -comp(su[e + 1]);
        a[r][3 + 2 * e] = -comp(sv[e + 1]);
        b[r] = -gx[e][c];
      }
    }
    // b enters as minus the gap and comes back as the six parameter steps, two per surface. Where
    // the three normals lie in one plane the system has no unique solution, and a refusal by the
    // solver ends the refinement.
    if (!kro_platform::ga::SolveLinear(a, b, 6, kro_platform::ga::kRelativeRounding)) return false;
    for (int k = 0; k < 3; ++k) p[k] = KROSurParam(p[k].GetU() + b[2 * k], p[k].GetV() + b[2 * k + 1]);
  }
  return false;
}

}  // namespace

KROIntersectionTriSur::KROIntersectionTriSur(KROGeoFactory* factory, KROSurface* s0, KROSurface* s1,
                                             KROSurface* s2)
    : KROGeoOperator(factory), _s{s0, s1, s2} {
  for (int k = 0; k < 3; ++k) {
    kro_platform::ga::CheckOperatorGeometry(factory, _s[k], "a surface of the intersection");
    _s[k]->GetLimits(_box[k]);
  }
}

void KROIntersectionTriSur::HoldDomain(const KROSurLimits& box0, const KROSurLimits& box1,
                                       const KROSurLimits& box2) {
  // All three boxes are tested before one is stored, so a rejected call leaves the previous boxes
  // in place.
  if (box0.IsEmpty() || box1.IsEmpty() || box2.IsEmpty())
    KRORaiseGeoOpIn("GeoOpInEmptyLimits", "a box of the three-surface intersection is empty");
  _box[0] = box0;
  _box[1] = box1;
  _box[2] = box2;
  SetRun(false);
}

void KROIntersectionTriSur::Run() {
  _solutions.clear();
  KROGeoFactory* f = GetFactory();
  const double tol = GetTolerance();
  // The intersection curves are read first, then cut.
  std::vector<KROEdgeCurve*> curves;
  {
    // The boxes have to be set between creation and Run, hence the creation with skill 1 and the
    // explicit run.
    std::unique_ptr<KROIntersectionSurSur> pair(CreateIntersection(f, _s[0], _s[1], 1));
    pair->HoldDomain(_box[0], _box[1]);
    pair->Run();
    pair->BeginningCurve();
    while (pair->NextCurve()) curves.push_back(pair->GetEdgeCurve());
  }
  for (KROEdgeCurve* curve : curves) {
    std::unique_ptr<KROIntersectionCrvSur> cut(CreateIntersection(f, curve, _s[2], 1));
    cut->HoldDomain(_box[2]);
    cut->Run();
    cut->BeginningPoint();
    while (cut->NextPoint()) {
      Solution s;
      s.point = cut->GetPointPosition();
      cut->GetSurParam(s.p[2]);
      // The cut gives parameters on the third surface only. Projecting the point onto the first
      // two supplies the other starting values for Refine.
      for (int k = 0; k < 2; ++k) _s[k]->GetParamOfPoint(s.point, s.p[k], &_box[k]);
      if (!Refine(_s, s.p, kro_platform::ga::kFineShare * tol)) continue;
      // Refine moved the parameters, so the point is evaluated again to match them.
      s.point = _s[0]->EvalPoint(s.p[0]);
      bool known = false;
      // The same point can be found more than once, for example where two intersection curves meet
      // on the third surface. The first one found is kept: with a tolerance of 0.001, a second
      // point 0.0004 away is dropped.
      for (const Solution& o : _solutions) known = known || o.point.DistanceTo(s.point) <= tol;
      if (!known) _solutions.push_back(s);
    }
  }
  SetRun(true);
}

// Solutions count from 0, so with two of them the valid indices are 0 and 1.
const KROIntersectionTriSur::Solution& KROIntersectionTriSur::At(int i) const {
  CheckRun();
  if (i < 0 || i >= static_cast<int>(_solutions.size()))
    KRORaiseGeoOpIn("GeoOpInIndex", "no solution of the three-surface intersection has that index");
  return _solutions[i];
}

int KROIntersectionTriSur::GetNumberOfSolutions() const {
  CheckRun();
  return static_cast<int>(_solutions.size());
}

KROMathPoint KROIntersectionTriSur::GetSolutionPoint(int i) const { return At(i).point; }

KROSurParam KROIntersectionTriSur::GetSolutionParam(int i, int k) const {
  if (k < 0 || k > 2) KRORaiseGeoOpIn("GeoOpInIndex", "the surface index must be 0, 1 or 2");
  return At(i).p[k];
}

KROIntersectionTriSur* CreateIntersectionTriSur(KROGeoFactory* factory, KROSurface* s0, KROSurface* s1,
                                                KROSurface* s2, KROSkillValue skill) {
  // The unique_ptr frees the operator if Run throws. After release the caller holds the only
  // pointer to it.
  std::unique_ptr<KROIntersectionTriSur> op(new KROIntersectionTriSur(factory, s0, s1, s2));
  if (skill == 0) op->Run();
  return op.release();
}
