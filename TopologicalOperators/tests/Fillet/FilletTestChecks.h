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
// reported created from the given faces, 23 when an image of one of them,
// 0 when the journal does not account for it.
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

}  // namespace fillet_test

#endif
