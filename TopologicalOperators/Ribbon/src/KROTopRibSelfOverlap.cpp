// The removal of the part of a ribbon that runs back over itself: a nuplet
// near an end lying on the same geometry as a nuplet of the rest of the
// ribbon, and holding that nuplet's facing end on its tracks, becomes the
// new end.
#include <memory>
#include <vector>

#include "KROCell.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROIdentical.h"
#include "KRORibErrors.h"
#include "KROSurface.h"
#include "KROTopRib.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibNupletCand.h"
#include "KROTopRibSupport.h"

namespace {

// At most this many ends are examined at once.
constexpr int kMaxEnds = 2;

// Whether two surfaces are one geometry: the same object, or two of one
// kind lying on each other.
bool SameSurface(KROGeoFactory* f, KROSurface* a, KROSurface* b) {
  if (a == b) return true;
  if (!a || !b || a->GetTypeCode() != b->GetTypeCode()) return false;
  std::unique_ptr<KROIdentical> same(CreateIdentical(f, a, b, 1));
  same->Run();
  return same->IsIdentical() != 0;
}

// Whether every support of the two nuplets carries the same geometry.
bool SameSupportGeometry(KROGeoFactory* f, KROTopRibNuplet* a, KROTopRibNuplet* b) {
  for (int32_t k = 1; k <= a->GetDimension(); ++k) {
    KROCell* ca = a->GetSupp(k) ? a->GetSupp(k)->GetSuppCell() : nullptr;
    KROCell* cb = b->GetSupp(k) ? b->GetSupp(k)->GetSuppCell() : nullptr;
    if (!ca || !cb) return false;
    if (ca == cb) continue;
    if (ca->GetDimension() != cb->GetDimension()) return false;
    if (ca->GetDimension() == 2) {
      if (!SameSurface(f, static_cast<KROFace*>(ca)->GetSurface(), static_cast<KROFace*>(cb)->GetSurface()))
        return false;
    } else if (ca->GetDimension() == 1) {
      if (static_cast<KROEdge*>(ca)->GetCurve() != static_cast<KROEdge*>(cb)->GetCurve()) return false;
    } else {
      return false;
    }
  }
  return true;
}

// A range of nuplet indices read in a direction.
struct Range {
  int direction = 0;
  int32_t first = 0;
  int32_t last = 0;
  bool Empty() const { return direction * (last - first) < 0; }
};

}  // namespace

unsigned char KROTopRib::RemoveSelfIntersecting(int count, const int* directions, int32_t* ranges, bool) {
  if (count < 1 || count > kMaxEnds || !directions || !ranges) return 0;
  // Every argument is checked before anything changes.
  Range given[kMaxEnds];
  for (int e = 0; e < count; ++e) {
    const int d = directions[e];
    if (d != 1 && d != -1) KRO_RIB_RAISE(KRORibBadDirection);
    given[e] = Range{d, ranges[2 * e], ranges[2 * e + 1]};
    if (given[e].Empty()) continue;
    for (int32_t i : {given[e].first, given[e].last})
      if (i < 1 || i > _nuplets.Size()) KRO_RIB_RAISE(KRORibBadNuplet);
  }
  if (_start < 1 || _end < 1) return 0;
  // The nuplets at the bounds of the ranges, to find them again after the
  // cut.
  KROTopRibNuplet* bounds[2 * kMaxEnds] = {};
  for (int e = 0; e < count; ++e)
    if (!given[e].Empty()) {
      bounds[2 * e] = _nuplets[given[e].first];
      bounds[2 * e + 1] = _nuplets[given[e].last];
    }
  KROGeoFactory* f = GetFactory();
  const bool twoEnds = count == 2;
  // Whether P (at p) runs over Q (at q), Q lying before P in the direction
  // d; P's end d then moves onto Q's end -d (`unchanged` when that end is
  // P's own end -d: P lies wholly over Q).
  auto overlaps = [&](int d, int32_t p, int32_t q, bool& unchanged) {
    KROTopRibNuplet* P = _nuplets[p];
    KROTopRibNuplet* Q = _nuplets[q];
    if (!P || !Q || P == Q || P->GetDimension() != Q->GetDimension()) return false;
    if (!P->GetGeoNuplet() || P->GetGeoNuplet() == Q->GetGeoNuplet()) return false;
    if (!SameSupportGeometry(f, P, Q)) return false;
    if (twoEnds && (!P->IsSolOk(Q, false) || !Q->IsSolOk(P, false))) return false;
    // Neighbours touch at their joint: there the continuity decides.
    if (q == p - d) {
      KROTopRibNupletConnexion* joint = nullptr;
      const bool continuous =
          (d == 1 ? CheckContinuity(Q, 1, P, -1, joint) : CheckContinuity(P, 1, Q, -1, joint)) != 0;
      delete joint;
      if (continuous) return false;
    }
    return P->IncludeEndNuplet(-d, Q, d, nullptr, nullptr, nullptr, &unchanged);
  };
  for (int e = 0; e < count; ++e) {
    const Range& r = given[e];
    if (r.Empty()) continue;
    const int d = r.direction;
    // The nuplets P is compared with, nearest first.
    Range others;
    if (twoEnds) {
      others = given[1 - e];
      if (others.Empty()) continue;
    } else {
      others = Range{-d, r.first - d, GetEndNupletIndex(-d)};
      if (others.Empty() || others.first < 1 || others.first > _nuplets.Size()) continue;
    }
    for (int32_t p = r.first;; p += d) {
      for (int32_t q = others.first;; q += others.direction) {
        bool unchanged = false;
        if (d * (p - q) > 0 && overlaps(d, p, q, unchanged)) {
          const int32_t newEnd = unchanged ? p - d : p;
          SetEndOfRib(newEnd, d);
          bool closed = false;
          if (twoEnds) {
            SetEndOfRib(q, -d);
            closed = CheckIfClosed(1, true) != 0;
          }
          if (!closed) {
            RemoveUnusedNuplets(d);
            if (twoEnds) RemoveUnusedNuplets(-d);
          } else if (!unchanged) {
            SplitTrackOnNuplet(d, GetEndNupletIndex(d), false);
          }
          // The ranges in the new indices, within the live range.
          for (int g = 0; g < count; ++g) {
            if (given[g].Empty()) continue;
            const int dg = given[g].direction;
            for (int b = 0; b < 2; ++b) {
              const int32_t at = bounds[2 * g + b] ? _nuplets.Locate(bounds[2 * g + b]) : 0;
              const int32_t end = GetEndNupletIndex(dg);
              ranges[2 * g + b] = at == 0 || dg * (at - end) > 0 ? end : at;
            }
          }
          return 1;
        }
        if (q == others.last) break;
      }
      if (p == r.last) break;
    }
  }
  return 0;
}
