/*
 * Keeps the shared state of a group of tracks and answers questions about points on them: whether
 * two points coincide, whether a stretch of a track has shrunk to nothing, and where a track
 * starts and ends. A point is carried from one track to another by keeping its parameter value,
 * and both the equality test and the merging of neighbouring points build on that. The end
 * parameters are null here, so the curve limits stand in for them. The dump and the check walk the
 * tracks by index from zero.
 */
#include "KROTopRibGeoNuplet.h"

#include <cmath>
#include <vector>

#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROCurve.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROGeometry.h"
#include "KROKindCast.h"
#include "KROMathConstants.h"
#include "KROPLXOutput.h"
#include "KROTopOpIntError.h"
#include "KROTopRibObject.h"
#include "KROTopologicalUtilities.h"
#include "KROTypeCodes.h"
#include "KROVertex.h"
#include "TopologicalOperatorsInternalError.h"

namespace {

KROCurve* CurveOf(KROGeometry* g) { return (g && g->IsATypeOf(KROTypeCurve)) ? static_cast<KROCurve*>(g) : nullptr; }

// A curve of any kind (3D curve or pcurve) of a track.
KROCurve* AnyCurveOf(KROGeometry* g) { return KROKindCast<KROCurve>(g); }

}  // namespace

// The copy starts with no users, since those counted on the source hold the source and not the
// copy. A null source gives orientation 2, not closed, and -1 for both used indices.
KROTopRibGeoNuplet::KROTopRibGeoNuplet(const KROTopRibGeoNuplet* o)
    : _users(0),
      _orientation(o ? o->_orientation : 2),
      _closed(o ? o->_closed : 0),
      _usedInit(o ? o->_usedInit : -1),
      _usedExit(o ? o->_usedExit : -1) {}

KROTopRibGeoNuplet::~KROTopRibGeoNuplet() {
  if (_users > 0) KROReportMisuse(new TopologicalOperatorsInternalError(0x20002));
}

KROPCurve* KROTopRibGeoNuplet::GetReference(int) { return nullptr; }
int32_t KROTopRibGeoNuplet::GetSuppReference() { return 0; }
KROCrvParam* KROTopRibGeoNuplet::GetEndParam(int, int) { return nullptr; }
void KROTopRibGeoNuplet::SetCommonTrackOrientation(int16_t o) { _orientation = o; }
int16_t KROTopRibGeoNuplet::GetCommonTrackOrientation() { return _orientation; }
int16_t KROTopRibGeoNuplet::GetTrackOrientation(int) { return 1; }
// Only the value 1 counts as closed; any other value of the field answers 0.
unsigned char KROTopRibGeoNuplet::IsClosed() { return _closed == 1 ? 1 : 0; }

void KROTopRibGeoNuplet::GetPointOnTrack(int, const KROCrvParam& p, int j, KROCrvParam& q) {
  // The parameter value is kept and only its reference curve changes, so the answer holds when
  // both tracks run with the same parameter. Without a curve on track j, q keeps p's own
  // reference.
  q = p;
  if (KROCurve* c = AnyCurveOf(GetTrack(j))) q.SetReference(c);
}

unsigned char KROTopRibGeoNuplet::IsEqual(const KROCrvParam& p, int a, const KROCrvParam& q, int b) {
  KROCurve* ca = GetTrackDimension(a) == 1 ? AnyCurveOf(GetTrack(a)) : nullptr;
  KROCurve* cb = GetTrackDimension(b) == 1 ? AnyCurveOf(GetTrack(b)) : nullptr;
  // A track that is no curve leaves its flag true and so cannot refute equality. If neither track
  // is a curve, the points count as equal.
  bool onA = true, onB = true;
  if (ca) {
    KROCrvParam mapped;
    GetPointOnTrack(b, q, a, mapped);
    onA = ca->CompareParams(p, mapped) != 2;
  }
  if (cb) {
    KROCrvParam mapped;
    GetPointOnTrack(a, p, b, mapped);
    onB = cb->CompareParams(mapped, q) != 2;
  }
  // On one shared curve both tests compare the same pair, so one success is enough; on two
  // different curves both must agree.
  if (ca && cb && ca == cb) return (onA || onB) ? 1 : 0;
  return (onA && onB) ? 1 : 0;
}

unsigned char KROTopRibGeoNuplet::IsEqual(KROBody* body, KROVertex* v1, KROVertex* v2) {
  if (!v1 || !v2) return 0;  // a point without vertex is compared by its parameter only
  if (v1 == v2) return 1;
  KROListPtrKROCell l1, l2;
  GetAllLastSupportCells(body, v1, l1);
  GetAllLastSupportCells(body, v2, l2);
  // Different vertices match only when each has exactly one last support cell and it is the same
  // one. An empty or longer list is no match.
  return (l1.Size() == 1 && l2.Size() == 1 && l1[1] == l2[1]) ? 1 : 0;
}

void KROTopRibGeoNuplet::AnalyzeParams(KROBody* body, int count, const KROCrvParam* params,
                                       KROVertex* const* vertices, const int* tracks, int& runs, int*& runPositions,
                                       KROCrvParam*& merged) {
  // With tracks {0, 1, -1, 2} and coinciding points, entry 2 is skipped and one run {0, 3}
  // results, with one merged parameter. Both arrays stay null when no run is found; otherwise they
  // come from new[] and pass to the caller.
  runs = 0;
  runPositions = nullptr;
  merged = nullptr;
  int previous = -1;
  bool open = false;
  auto close = [&]() {
    const int first = runPositions[2 * runs], last = runPositions[2 * runs + 1];
    KROCrvParam lastOnFirst;
    // The last point is first brought onto the first point's track, because the midpoint needs
    // both parameters on one curve.
    GetPointOnTrack(tracks[last], params[last], tracks[first], lastOnFirst);
    merged[runs] = KROCrvParam(params[first], lastOnFirst, 0.5);
    ++runs;
    open = false;
  };
  for (int k = 0; k < count; ++k) {
    if (tracks[k] < 0) continue;
    if (previous < 0) {
      previous = k;
      continue;
    }
    bool same = false;
    // Neighbours on the same track are not merged, even at equal parameters, and such a pair ends
    // an open run.
    if (tracks[k] != tracks[previous])
      same = IsEqual(params[previous], tracks[previous], params[k], tracks[k]) ||
             IsEqual(body, vertices[previous], vertices[k]);
    if (same) {
      if (!runPositions) {
        // A run takes at least two entries, so there are at most count / 2 runs and both arrays
        // are large enough.
        runPositions = new int[2 * count];
        merged = new KROCrvParam[count];
      }
      if (!open) {
        runPositions[2 * runs] = previous;
        open = true;
      }
      runPositions[2 * runs + 1] = k;
    } else if (open) {
      close();
    }
    // The next entry is compared with this one, not with the first of the run, so small
    // differences can add up along a long run.
    previous = k;
  }
  if (open) close();
}

unsigned char KROTopRibGeoNuplet::IsDegenerate(int i, const KROCrvParam& p, const KROCrvParam& q) {
  const int16_t dim = GetTrackDimension(i);
  if (dim == 0) return 1;
  if (dim != 1) return 0;
  KROGeometry* track = GetTrack(i);
  // A 3D curve compares the two parameters itself; the other curve kinds go through the length
  // estimate below.
  if (KROCurve* c = CurveOf(track)) return c->CompareParams(p, q) != 2 ? 1 : 0;
  KROCurve* c = AnyCurveOf(track);
  if (!c) return 0;
  KROGeoFactory* factory = c->GetFactory();
  if (!factory) ThrowInternalError();
  // The length is estimated as the parameter span times the speed at the middle: a span of 0.001
  // at speed 2 gives 0.002, which is then held against the factory's resolution.
  const double estimate =
      std::fabs(q.GetParam() - p.GetParam()) * c->EvalFirstDeriv(KROCrvParam(p, q, 0.5)).Norm();
  return estimate < factory->GetResolution() ? 1 : 0;
}

void KROTopRibGeoNuplet::GetParamsForInclusionTest(int i, KROCrvParam& start, KROCrvParam& end) {
  KROCurve* c = AnyCurveOf(GetTrack(i));
  // Both outputs stay as the caller set them when the track is not a one-dimensional curve.
  if (!c || GetTrackDimension(i) != 1) return;
  KROCrvLimits limits;
  c->GetLimits(limits);
  const bool reversed = GetTrackOrientation(i) == -1;
  KROCrvParam* s = GetEndParam(i, -1);
  KROCrvParam* e = GetEndParam(i, 1);
  // An end parameter takes precedence over the curve's limit. For limits 0 to 10 and orientation
  // -1, the missing ends become start 10 and end 0.
  start = s ? *s : (reversed ? limits.GetHigh() : limits.GetLow());
  end = e ? *e : (reversed ? limits.GetLow() : limits.GetHigh());
}

int32_t KROTopRibGeoNuplet::Deform(KROCrvParam*, KROCrvParam*, KROSurParam*, KROSurParam*, KROMathVector2D*,
                                   KROMathVector2D*, KROMathVector2D*, KROMathVector2D*) {
  if (KROTopRibObject::GetTraceOption() > 0)
    KROPLXOutput::_std_out << "SetDeformationData: Not implemented yet for that type of Ribbon." << "\n";
  (new TopologicalOperatorsInternalError(0x20003))->Throw(__FILE__, __LINE__, nullptr);
}

void KROTopRibGeoNuplet::Dump(KROPLXOutput& out) {
  const int n = GetDimension();
  out << " Dimension=" << n << " Type=" << _closed << " CommonTrackOrientation=" << _orientation
      << " NbOfUsers=" << _users << " IndexOfUsedExit=" << _usedExit << "\n";
  for (int i = 0; i < n; ++i) {
    out << " Track " << i << " = ";
    if (KROGeometry* g = GetTrack(i))
      out << g->IsA() << " " << g->GetPersistentTag();
    else
      out << "NULL";
    KROCrvParam* s = GetEndParam(i, -1);
    KROCrvParam* e = GetEndParam(i, 1);
    out << " from";
    if (s)
      out << " " << s->GetParam();
    else
      out << " undefined";
    out << " to";
    if (e)
      out << " " << e->GetParam();
    else
      out << " undefined";
    out << "\n";
  }
}

void KROTopRibGeoNuplet::Check() {
  for (int i = 0; i < GetDimension(); ++i) {
    KROCurve* c = CurveOf(GetTrack(i));
    if (!c) continue;
    if (!c->IsValid()) {
      CheckKO("Wrong Geometric Track");
      // The limits of an invalid curve are not examined.
      continue;
    }
    // The maximum limits are used rather than the current ones, so an end parameter beyond the
    // current limits still passes if the curve can reach it.
    KROCrvLimits max;
    c->GetMaxLimits(max);
    for (int side : {-1, 1}) {
      KROCrvParam* p = GetEndParam(i, side);
      if (p && !max.IsContaining(*p, KROEpsilon)) CheckKO("End param is not inside track max limits");
    }
  }
}
