// NURBS curves: the knots below C2 become cuts, limited to the curve's
// limits; the older curve is cut there and each piece between the limits
// becomes one newer NURBS curve. The older pieces go with the translator.
#include "KROZimToPyxNurbs.h"

#include "KROZimToPyxCommon.h"

#include <algorithm>
#include <cmath>

#include "KROGeoFactory.h"
#include "KROInteropErrors.h"
#include "KROKnotVector.h"
#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KROMathConstants.h"
#include "KROMathPoint.h"
#include "KRONurbsCurve.h"
#include "NOVRAModel.h"

namespace {

using kro_zimtopyx::Bracket;

[[noreturn]] void RaiseMisc(const char* file, int line) { kro_zimtopyx::Raise(KROInteropMiscError, file, line); }

// Poles are flat x, y, z triples. Knots are distinct values with their multiplicities beside them,
// and start and end are the curve's limits, which may lie inside the knot range.
struct NurbsData {
  std::vector<double> poles, weights, knots;
  std::vector<int32_t> mults;
  int32_t degree = 0, rational = 0;
  double start = 0, end = 0;
};

// The second call runs after the first succeeds and both report in code, so one test after the
// bracket covers the two. The rational flag comes from the first call, the arrays and limits from
// the second.
NurbsData Read(NOVRAModel* model, int element) {
  NurbsData d;
  int32_t poles, dim, knots, flat, code = 0;
  {
    Bracket b(model);
    gslnbc(model, element, d.rational, poles, dim, d.degree, knots, flat, code);
    if (!code) girnbc(model, element, d.poles, d.weights, d.degree, d.mults, d.knots, d.start, d.end, code);
  }
  if (code) RaiseMisc(__FILE__, __LINE__);
  return d;
}

}  // namespace

KROZimToPyxNurbsCurve::KROZimToPyxNurbsCurve(NOVRAModel*& model, int element, KROGeoFactory* factory)
    : KROZimToPyx(model, element, factory) {}

KROZimToPyxNurbsCurve::~KROZimToPyxNurbsCurve() {
  // A failed erase is traced and the others still go; nothing is raised.
  for (int piece : _made) kro_zimtopyx::EraseMade(_model, piece, "the NURBS piece");
}

// Turns the knot cuts into the cuts to make, adding a limit that falls inside the knot range. With
// knots from 0 to 10, cuts {3, 6}, start 1 and end 8, the end step gives {3, 6, 8} and the start
// step {1, 3, 6, 8}. Both flags are then 0, which tells Run that the first and last pieces lie
// outside the limits. The knots must not be empty.
void KROZimToPyxNurbsCurve::ConstructNodalCut(double start, double end, int nbKnots, const double* knots,
                                              std::vector<double>& cuts, int& startOnKnot, int& endOnKnot) {
  const double eps = KROEpsg;
  std::sort(cuts.begin(), cuts.end());
  // End limit.
  if (std::fabs(knots[nbKnots - 1] - end) <= eps) {
    endOnKnot = 1;
  } else {
    endOnKnot = 0;
    std::vector<double> kept;
    bool placed = false;
    // Goes down from the largest cut and stops at the first one not beyond the end, so larger cuts
    // drop out.
    for (size_t i = cuts.size(); i-- > 0;) {
      if (std::fabs(cuts[i] - end) <= eps) {
        // A cut within eps of the end stands for the end itself; adding both would ask for a piece
        // of almost no length.
        kept.assign(cuts.begin(), cuts.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        placed = true;
        break;
      }
      if (end > cuts[i]) {
        kept.assign(cuts.begin(), cuts.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        kept.push_back(end);
        placed = true;
        break;
      }
    }
    // No cut lies at or below the end: cuts {5} with end 3 become {3}.
    cuts = placed ? kept : std::vector<double>{end};
  }
  // Start limit.
  if (std::fabs(start - knots[0]) <= eps) {
    startOnKnot = 1;
  } else {
    startOnKnot = 0;
    // The first cut already marks the start. The flag stays 0, because the piece before that cut
    // is still outside the limits.
    if (!cuts.empty() && std::fabs(cuts.front() - start) <= eps) return;
    // Cuts below the start match neither branch of the loop and fall away. One within eps replaces
    // the start, so the cut is made at the knot's own value.
    std::vector<double> kept{start};
    for (double c : cuts) {
      if (std::fabs(c - start) <= eps)
        kept.front() = c;
      else if (c > start)
        kept.push_back(c);
    }
    cuts = kept;
  }
}

// Serves both the whole element and each piece cut from it. A null weights pointer tells the
// factory that the curve is not rational.
KROGeometry* KROZimToPyxNurbsCurve::ComputeNurbsToPyx(int element) {
  const NurbsData d = Read(_model, element);
  std::vector<KROMathPoint> poles;
  for (size_t i = 0; i + 2 < d.poles.size(); i += 3) poles.emplace_back(d.poles[i], d.poles[i + 1], d.poles[i + 2]);
  const std::vector<int> mults(d.mults.begin(), d.mults.end());
  return _factory->CreateNurbsCurve(KROKnotVector(d.degree, 0, d.knots, mults), poles,
                                    d.rational ? &d.weights : nullptr);
}

void KROZimToPyxNurbsCurve::Run(KROZimToPyxHashTable& table) {
  if (RunDone()) return;
  RunOnPreReqList(table);
  const NurbsData d = Read(_model, _element);
  int32_t nbCuts = 0, code = 0;
  std::vector<int32_t> indices;
  std::vector<double> cuts;
  contcn(2, d.degree, static_cast<int32_t>(d.knots.size()), d.mults.data(), d.knots.data(), nbCuts, indices, cuts,
         code);
  if (code) RaiseMisc(__FILE__, __LINE__);
  int startOnKnot = 1, endOnKnot = 1;
  if (nbCuts > 0) {
    ConstructNodalCut(d.start, d.end, static_cast<int>(d.knots.size()), d.knots.data(), cuts, startOnKnot,
                      endOnKnot);
    nbCuts = static_cast<int32_t>(cuts.size());
  }
  // Without a knot below C2 there is nothing to cut, and the element is converted whole.
  if (nbCuts <= 0) {
    Append(ComputeNurbsToPyx(_element));
    return;
  }
  int32_t done = 0;
  std::vector<int32_t> pieces;
  {
    Bracket b(_model);
    gsclnc(_model, _element, 1, nbCuts, cuts.data(), done, pieces, code);
  }
  if (code) RaiseMisc(__FILE__, __LINE__);
  // Recorded before the checks below, so the destructor erases the pieces even when Run returns or
  // raises there.
  _made.assign(pieces.begin(), pieces.end());
  if (!done) return;
  if (pieces.size() != static_cast<size_t>(nbCuts) + 1) RaiseMisc(__FILE__, __LINE__);
  // n cuts give n + 1 pieces, numbered from 0. With cuts {1, 3, 6, 8} and both flags 0, pieces 1
  // to 3 are kept: 1 to 3, 3 to 6 and 6 to 8.
  const int first = startOnKnot ? 0 : 1, last = endOnKnot ? nbCuts : nbCuts - 1;
  // Counts the pieces between the limits, including one skipped below, so it can exceed the number
  // of results.
  _pieces = last - first + 1;
  for (int i = first; i <= last; ++i) {
    if (!pieces[static_cast<size_t>(i)]) continue;
    try {
      Append(ComputeNurbsToPyx(pieces[static_cast<size_t>(i)]));
    } catch (const KROErrorThrow&) {
      // A piece that does not convert is skipped.
    }
  }
}
