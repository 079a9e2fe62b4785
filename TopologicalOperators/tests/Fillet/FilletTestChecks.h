#ifndef FilletTestChecks_h
#define FilletTestChecks_h
// Checks the fillet driver's tests share: what a call raised, where the
// report journal says a face comes from, how far a face's surface strays
// from the surface it should lie on.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "KROError.h"
#include "KROFace.h"
#include "KROMathPoint.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROTopOpErrors.h"

namespace fillet_test {

// The error class and number a call raised; ("", -1) when it raised none.
inline std::pair<std::string, int> Kind(const std::function<void()>& call) {
  try {
    call();
  } catch (const KROErrorThrow& x) {
    const char* kind = x.Get()->IsAKindOf("KROTopOpIntError")                    ? "KROTopOpIntError"
                       : x.Get()->IsAKindOf("KROTopOpInError")                   ? "KROTopOpInError"
                       : x.Get()->IsAKindOf("TopologicalOperatorsInternalError") ? "TopologicalOperatorsInternalError"
                                                                                 : "other";
    return {kind, static_cast<int>(x.Get()->GetNumber())};
  }
  return {"", -1};
}

// Where the journal says a face comes from: 21 when (an image of) a face
// reported created from the given faces, 23 when an image of one of them
// (or the absorption, 25, of images of given faces), 0 when the journal
// does not account for it.
inline int JournalOrigin(KROPLXJournalList& journal, KROGeometry* face, const std::vector<KROFace*>& faces,
                         int depth = 0) {
  auto given = [&](KROGeometry* g) { return std::find(faces.begin(), faces.end(), g) != faces.end(); };
  for (KROPLXJournal* child = journal.Next(); child && depth < 16; child = journal.Next(child)) {
    const KROPLXJournalItem* item = child->CastToReportItem();
    if (!item || item->GetNewObjects().Locate(face) == 0) continue;
    const KROListPtrKROGeometry& old = item->GetOldObjects();
    if (item->GetType() == 21) {
      bool fromGiven = old.Size() > 0;
      for (int32_t k = 1; k <= old.Size(); ++k)
        fromGiven = fromGiven && (given(old[k]) || JournalOrigin(journal, old[k], faces, depth + 1));
      return fromGiven ? 21 : 0;
    }
    if ((item->GetType() == 23 || item->GetType() == 24) && old.Size() == 1)
      return given(old[1]) ? 23 : JournalOrigin(journal, old[1], faces, depth + 1);
    if (item->GetType() == 25) {
      bool images = old.Size() > 0;
      for (int32_t k = 1; k <= old.Size(); ++k)
        images = images && (given(old[k]) || JournalOrigin(journal, old[k], faces, depth + 1) == 23);
      return images ? 23 : 0;
    }
  }
  return 0;
}

// The largest |off| over a 9 x 9 grid of the face's surface limits, each
// point read in the test's frame (`local`).
inline double WorstOnSurface(KROFace* face, const std::function<double(const KROMathPoint&)>& off,
                             const std::function<KROMathPoint(const KROMathPoint&)>& local) {
  const KROSurface* surface = face->GetSurface();
  KROSurLimits limits;
  surface->GetLimits(limits);
  double worst = 0;
  for (int i = 0; i <= 8; ++i)
    for (int j = 0; j <= 8; ++j) {
      const double u = limits.GetUMin() + (limits.GetUMax() - limits.GetUMin()) * i / 8;
      const double v = limits.GetVMin() + (limits.GetVMax() - limits.GetVMin()) * j / 8;
      KROMathPoint p;
      surface->Evaluate(u, v, &p);
      worst = std::max(worst, std::fabs(off(local(p))));
    }
  return worst;
}

// The integral of g over [a, b] by adaptive Simpson to the tolerance.
inline double Integrate(const std::function<double(double)>& g, double a, double b, double tolerance) {
  std::function<double(double, double, double, double, double, double, int)> step =
      [&](double x0, double x1, double f0, double fm, double f1, double whole, int depth) {
        const double m = 0.5 * (x0 + x1), l = 0.5 * (x0 + m), r = 0.5 * (m + x1);
        const double fl = g(l), fr = g(r);
        const double left = (m - x0) / 6 * (f0 + 4 * fl + fm), right = (x1 - m) / 6 * (fm + 4 * fr + f1);
        if (depth <= 0 || std::fabs(left + right - whole) <= 15 * tolerance)
          return left + right + (left + right - whole) / 15;
        return step(x0, m, f0, fl, fm, left, depth - 1) + step(m, x1, fm, fr, f1, right, depth - 1);
      };
  const double fa = g(a), fm = g(0.5 * (a + b)), fb = g(b);
  return step(a, b, fa, fm, fb, (b - a) / 6 * (fa + 4 * fm + fb), 40);
}

}  // namespace fillet_test

#endif
