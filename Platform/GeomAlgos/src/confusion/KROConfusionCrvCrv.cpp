// Confusion of two curves, on the coincidence tester.
#include "KROConfusionCrvCrv.h"

#include <algorithm>
#include <cmath>

#include "KROCurve.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROMathVector.h"
#include "KROGeomAlgosErrors.h"
#include "KROCoincidence.h"
#include "core/KROTolerances.h"

namespace {

// Empty limits stand for the curve's current ones. The curve is dereferenced here, so the
// constructor checks both for null first.
KROCrvLimits OrCurrent(const KROCurve* c, const KROCrvLimits& l) {
  if (!l.IsEmpty()) return l;
  KROCrvLimits own;
  c->GetLimits(own);
  return own;
}

}  // namespace

KROConfusionCrvCrv::KROConfusionCrvCrv(KROGeoFactory* factory, KROCurve* first, const KROCrvLimits& firstLimits,
                                       KROCurve* second, const KROCrvLimits& secondLimits, double tolerance)
    : KROGeoOperator(factory), _a(first), _b(second) {
  if (!first || !second) KRORaiseGeoOpIn("GeoOpInNullCurve", "a curve to compare is null");
  // Zero or a negative value is ignored rather than refused, and the operator keeps the tolerance
  // it already has.
  if (tolerance > 0.0) SetTolerance(tolerance);
  _la = OrCurrent(first, firstLimits);
  _lb = OrCurrent(second, secondLimits);
}

KROConfusionCrvCrv::~KROConfusionCrvCrv() = default;

void KROConfusionCrvCrv::Run() {
  _pieces.clear();
  kro_platform::KROCoincidenceCrvCrv core(_a, _la, _b, _lb, GetTolerance());
  core.Run();
  for (int i = 0; i < core.GetNbRanges(); ++i) {
    const kro_platform::KROCoincidenceRange& r = core.GetRange(i);
    _pieces.push_back({r.a0, r.a1, r.b0, r.b1, r.orientation});
  }
  SetRun(true);
}

int KROConfusionCrvCrv::GetNumberOfPieces() const {
  CheckRun();
  return static_cast<int>(_pieces.size());
}

// Pieces are numbered from 1, so i = 1 reads _pieces[0]; an index out of range raises the error
// before any output is written.
void KROConfusionCrvCrv::GetPiece(int i, double& a0, double& a1, double& b0, double& b1, int& orientation) const {
  CheckRun();
  if (i < 1 || i > static_cast<int>(_pieces.size())) KRORaiseGeoOpIn("GeoOpInNoSolution", "there is no such piece");
  const Piece& p = _pieces[static_cast<size_t>(i - 1)];
  a0 = p.a0;
  a1 = p.a1;
  b0 = p.b0;
  b1 = p.b1;
  orientation = p.orientation;
}

// Total means one single piece whose ends reach the limits of both curves; several pieces that
// together cover them still give 0.
int KROConfusionCrvCrv::IsTotal() const {
  CheckRun();
  if (_pieces.size() != 1) return 0;
  const Piece& p = _pieces.front();
  // Ends compared in parameter, at the resolution mapped by the speed of
  // each curve at that end.
  auto near = [&](const KROCurve* c, double t, double target) {
    KROMathVector d1;
    c->Evaluate(t, nullptr, &d1);
    const double speed = std::max(d1.Norm(), kro_platform::ga::kRelativeRounding);
    // Parameter gap times speed approximates a length: at speed 10 a gap of 0.001 counts as 0.01,
    // which passes from a tolerance of 0.005 up. The floor on the speed keeps a null derivative
    // from hiding the gap entirely.
    return std::fabs(t - target) * speed <= 2.0 * GetTolerance();
  };
  // b0 may be the larger end, so the two are sorted before they are matched with the low and high
  // limits.
  const double blo = std::min(p.b0, p.b1), bhi = std::max(p.b0, p.b1);
  return near(_a, p.a0, _la.GetLowValue()) && near(_a, p.a1, _la.GetHighValue()) &&
                 near(_b, blo, _lb.GetLowValue()) && near(_b, bhi, _lb.GetHighValue())
             ? 1
             : 0;
}

KROEdgeCurve* KROTryConfusionCrvCrv(KROGeoFactory* factory, KROCurve* first, const KROCrvLimits& firstLimits,
                                    KROCurve* second, const KROCrvLimits& secondLimits, double tolerance) {
  if (!factory) KRORaiseGeoOpIn("GeoOpInNullFactory", "the factory is null");
  KROConfusionCrvCrv op(factory, first, firstLimits, second, secondLimits, tolerance);
  op.Run();
  // No piece or several give nullptr, but the single piece need not be total: the edge curve
  // covers just the shared stretch.
  if (op.GetNumberOfPieces() != 1) return nullptr;
  double a0, a1, b0, b1;
  int orientation;
  op.GetPiece(1, a0, a1, b0, b1, orientation);
  const KROCrvLimits la(KROCrvParam(a0, first), KROCrvParam(a1, first));
  // With b0 = 3 and b1 = 1 the limits become 1 to 3, so the direction is passed on by the
  // orientation alone.
  const KROCrvLimits lb(KROCrvParam(std::min(b0, b1), second), KROCrvParam(std::max(b0, b1), second));
  return factory->CreateEdgeCurveFromTwoCurves(first, la, second, lb, static_cast<int16_t>(orientation));
}
