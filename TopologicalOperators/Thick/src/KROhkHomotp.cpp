// The vertex homotopy stage of a thickness run and its sharp tri-points.
#include "KROhkHomotp.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "KROBody.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROHomotopy.h"
#include "KROManThick.h"
#include "KROKernelTolerances.h"
#include "KROMathConstants.h"
#include "KROOffSurAtt.h"
#include "KROOrderedCellsIter.h"
#include "KROPLXOutput.h"
#include "KROPoint.h"
#include "KRORadialIterator.h"
#include "KROSharpTriPoint.h"
#include "KROSurface.h"
#include "KROTopOpErrorCommon.h"
#include "KROTopOpIntError.h"
#include "KROVertex.h"
#include "KROhkAccuPt.h"
#include "KROhkBiPoint.h"
#include "KROhkAnomaly.h"
#include "KROhkContext.h"
#include "KROhkDegenPoint.h"
#include "KROhkDistrict.h"
#include "KROhkUniSectorPoint.h"
#include "KROhkDbgPilot.h"
#include "KROhkInitEdgeRep.h"
#include "KROhkSurfRep.h"
#include "KROhkUtilAttrib.h"
#include "KROhkUtilDegen.h"
#include "KROhkUtilOffset.h"
#include "KROhkUtilRun.h"
#include "KROhkVertexRep.h"
#include "KROCrvParam.h"
#include "KROEdgeCurve.h"
#include "KROPCurve.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSurLimits.h"
#include "KROhkUtil.h"

namespace {
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkHomotp";
const int kDebugRow = 37;

[[noreturn]] void NotImplemented(int point) { KROhkNotImplemented(point, kUnit); }

// Takes three values as one test: offsets this small count as no offset at all, which is how the
// runs below detect that nothing is left to do.
bool AllBelowEpsg(const double v[3]) {
  return std::fabs(v[0]) < KROEpsg && std::fabs(v[1]) < KROEpsg && std::fabs(v[2]) < KROEpsg;
}

// The son of a run, Waiting or Stop, checked for its spread under the
// option ActionIfTooBigHomTpt (0 no check; 1, 3 an internal error; 2 no
// son; other values keep it) and recorded as the father's result; a
// Waiting son knows how far each offset goes against its surface. A
// stopped run would be rescued; the rescues are not built yet.
void RecordSon(KROhkPoint* father, KROhkPoint* son, bool waiting, int16_t flag, int tooBigPoint, int stoppedPoint) {
  son->SetStatus(waiting ? KROhkPoint::Waiting : KROhkPoint::Stop);
  if (waiting) KROhkUtilDegen::ClassifyPoint(son);
  // With a flag of 0 a stopped son is simply recorded; a nonzero flag asks for a rescue, and only
  // a son that was kept gets that far.
  if (father->KeepSonAsResult(son, tooBigPoint, kUnit) && !waiting && flag) NotImplemented(stoppedPoint);
}

// A filter answering 1 leaves the cell out. Only faces are judged, so cells of other dimensions
// pass; SkipTouched is its complement on the faces.
int16_t SkipUntouched(KROCell* cell, void* context) {
  return cell->GetDimension() == 2 && !KROhkUtilAttrib::GetTouchFlag(static_cast<KROhkContext*>(context), cell) ? 1 : 0;
}
int16_t SkipTouched(KROCell* cell, void* context) {
  return cell->GetDimension() == 2 && KROhkUtilAttrib::GetTouchFlag(static_cast<KROhkContext*>(context), cell) ? 1 : 0;
}
}  // namespace

// ---------------------------------------------------------------- sharp tri-points

KROSharpTriPoint::KROSharpTriPoint(KROhkContext* context, KROhkPoint* father, KROhkVertexRep* vertexRep,
                                   KROSurface* const surfaces[3], const KROSurParam params[3], const double targets[3],
                                   const double* done)
    : KROhkPoint(context, father, vertexRep, 3) {
  // `done` may be null, which means that no offset has been covered yet; the targets are what
  // remains to be covered from there.
  for (int i = 0; i < 3; ++i) {
    SetSurface(i, surfaces[i], params[i], done ? done[i] : 0.0);
    SetTargetOffset(i, targets[i]);
  }
}

KROSharpTriPoint::~KROSharpTriPoint() = default;

// Any two of the three surfaces count as adjacent; the base is called only for its checks on i and
// j, and its answer is dropped.
int16_t KROSharpTriPoint::AreAdjacent(int i, int j) const {
  KROhkPoint::AreAdjacent(i, j);  // index checks
  return 1;
}

int16_t KROCrvSurTriPoint::AreAdjacent(int i, int j) const {
  KROhkPoint::AreAdjacent(i, j);  // index checks
  return 1;
}

// Filled by Run from the homotopy, one value per surface; the base call checks the index.
int32_t KROSharpTriPoint::GetIsoStop(int i) const {
  KROhkPoint::GetIsoStop(i);
  return _iso[i];
}

// Moves the point along the three offsets together by a homotopy and records where it arrived as a
// son. This point keeps the diagnostic and the iso stops, while the son carries the new
// parameters, the offsets done and those still to do.
void KROSharpTriPoint::Run(int16_t flag) {
  KROhkContext* context = GetContext();
  KROSurface* s[3];
  KROSurParam p[3];
  double target[3], done[3];
  GetRunInputs(3, s, p, target, done);
  // Two identical surfaces go to a sharp bi-point, not built yet.
  if (s[0] == s[1] || s[1] == s[2] || s[0] == s[2]) NotImplemented(6201);
  // Nothing left to move: the son repeats the point. It is Final if no offset was ever done;
  // otherwise it is Waiting, since its parameters still have to be taken over to the offset
  // surfaces.
  if (AllBelowEpsg(target)) {
    KROSharpTriPoint* son = new KROSharpTriPoint(context, this, nullptr, s, p, target, done);
    son->SetStatus(AllBelowEpsg(done) ? Final : Waiting);
    SetResult(son);
    return;
  }
  KROInitialPoint3Sur start;
  for (int i = 0; i < 3; ++i) {
    start.params[i] = p[i];
    start.doneOffsets[i] = done[i];
    start.targetOffsets[i] = target[i];
  }
  std::unique_ptr<KROHomotopy3Sur> homotopy(CreateHomotopy3Sur(context->GetFactory(), s[0], s[1], s[2], start, 1));
  // An extrapolation trigger, or the son of one, runs without the limits, so that it can go past
  // the present bounds of the surfaces.
  const bool trigger = GetStatus() == ExTrigger || (GetFatherTpt() && GetFatherTpt()->GetStatus() == ExTrigger);
  if (!trigger)
    for (int i = 0; i < 3; ++i) {
      KROSurLimits limits;
      if (GetHomotopyLimits(i, limits, false)) homotopy->SetLimits(i, limits);
    }
  homotopy->Run();
  double reached[3], remaining[3], newDone[3];
  for (int i = 0; i < 3; ++i) reached[i] = homotopy->GetReachedOffset(i);
  KROSurParam newParam[3];
  // When no offset was covered the starting parameters are kept, and the homotopy's own are not
  // read.
  const bool moved = std::fabs(reached[0]) + std::fabs(reached[1]) + std::fabs(reached[2]) > KROEpsg;
  // The split of the run: `remaining` becomes the son's target and `newDone` its done offsets,
  // while the answer selects between Waiting and Stop.
  const bool waiting = AdvanceOffsets(3, target, reached, done, remaining, newDone);
  for (int i = 0; i < 3; ++i) {
    newParam[i] = moved ? homotopy->GetReachedParam(i) : p[i];
    // The homotopy numbers its surfaces from 1 for the iso stops, but from 0 for the reached
    // offsets and parameters.
    _iso[i] = homotopy->GetIsoStop(i + 1);
  }
  _diag = homotopy->GetDiagnostic();
  RecordSon(this, new KROSharpTriPoint(context, this, nullptr, s, newParam, remaining, newDone), waiting, flag, 6202,
            6203);
}

void KROSharpTriPoint::Dump(KROPLXOutput& out, int level, int flags) const {
  KROhkPoint::Dump(out, level, flags);
  out << "    _Diag = " << _diag << "\n";
}

// ---------------------------------------------------------------- curve/surface tri-points

KROCrvSurTriPoint::KROCrvSurTriPoint(KROhkContext* context, KROhkPoint* father, KROhkVertexRep* vertexRep,
                                     KROSurface* const surfaces[3], const KROSurParam params[3], KROEdgeCurve* curve,
                                     double curveParam, double curveOffset, const int16_t signs[2],
                                     double surfaceOffset, const double* done)
    : KROhkPoint(context, father, vertexRep, 3), _curve(curve), _curveParam(curveParam), _curveOffset(curveOffset),
      _signs{signs[0], signs[1]} {
  // Surfaces 0 and 1 carry the curve and follow its single offset through their signs: a curve
  // offset of 2 with signs {1, -1} gives targets 2 and -2. Surface 2 has its own target.
  for (int i = 0; i < 3; ++i) {
    SetSurface(i, surfaces[i], params[i], done ? done[i] : 0.0);
    SetTargetOffset(i, i < 2 ? curveOffset * signs[i] : surfaceOffset);
  }
}

KROCrvSurTriPoint::~KROCrvSurTriPoint() = default;

namespace {
// Which end of [lo, hi] (width w) a value lies at: 0 low, 1 high, -1
// neither.
int EndOf(double x, double lo, double hi) {
  // Distances are absolute, so a value slightly outside the range still counts as being at the
  // near end. An end is met when the gap is tiny against the width or against the gap to the other
  // end: in [0, 10], 10 gives 1 and 0 gives 0.
  const double w = hi - lo, dlo = std::fabs(x - lo), dhi = std::fabs(x - hi);
  if (dlo > KROEpsg && (dhi / w < KROEpsg || dhi < kro_tol::kRangeEndRatio * dlo)) return 1;
  if (dhi > KROEpsg && (dlo / w < KROEpsg || dlo < kro_tol::kRangeEndRatio * dhi)) return 0;
  return -1;
}
}  // namespace

// Finds, for a parameter on the curve, the parameters on the two surfaces that carry it. With two
// different surfaces each has its own pcurve; with one surface on both sides, several pcurves may
// lie on it and the right one has to be picked for each side.
void KROCrvSurTriPoint::FindCorrespHomotpParms(double curveParam, KROSurParam params[2]) const {
  const KROCrvParam c(curveParam, _curve);
  // The point may lie past the edge, beyond the surface's current limits:
  // parameters are brought into its maximal limits.
  KROSurLimits max[2];
  GetSurface(0)->GetMaxLimits(max[0]);
  GetSurface(1)->GetMaxLimits(max[1]);
  if (GetSurface(0) != GetSurface(1)) {
    for (int k = 0; k < 2; ++k) {
      const KROPCurve* pc = _curve->GetPCurveOn(GetSurface(k));
      if (!pc) KROhkFail(6204, kUnit);
      KROhkUtil::AdjustPCrvParamInSurface(pc, _curve->GetParamOnCurve(c, pc), params[k], GetSurface(k), &max[k]);
    }
    return;
  }
  KROSurface* s = GetSurface(0);
  KROListPtr<KROPCurve> pcurves;
  _curve->GetPCurvesOn(s, pcurves);
  // A curve without pcurve on its own surface gives no candidate, and the choice below needs at
  // least one.
  if (pcurves.Size() == 0) KROhkFail(6204, kUnit);
  std::vector<KROSurParam> candidates;
  for (int i = 1; i <= pcurves.Size(); ++i) {
    KROSurParam q;
    KROhkUtil::AdjustPCrvParamInSurface(pcurves[i], _curve->GetParamOnCurve(c, pcurves[i]), q, s, &max[0]);
    candidates.push_back(q);
  }
  // Without an offset attribute neither direction counts as closed, so the marks are all 0 and the
  // first pcurve serves both sides.
  const KROOffSurAtt* att = KROOffSurAtt::Find(GetContext(), s);
  const bool closed[2] = {att && att->IsClosed(0, 1) != 0, att && att->IsClosed(1, 1) != 0};
  const KROSurLimits ref = att ? att->GetReferenceLimits() : KROSurLimits();
  // Counts the closed directions in which both parameters lie at the same end of the reference
  // range, from 0 to 2.
  auto marks = [&](const KROSurParam& q, const KROSurParam& r) {
    int n = 0;
    for (int dir = 0; dir < 2; ++dir) {
      if (!closed[dir]) continue;
      const double lo = dir == 0 ? ref.GetUMin() : ref.GetVMin(), hi = dir == 0 ? ref.GetUMax() : ref.GetVMax();
      const int a = EndOf(dir == 0 ? q.GetU() : q.GetV(), lo, hi), b = EndOf(dir == 0 ? r.GetU() : r.GetV(), lo, hi);
      if (a >= 0 && a == b) ++n;
    }
    return n;
  };
  // Each side takes the candidate lying at the same end as the parameter it starts from. On a
  // surface closed in U over [0, 10] with pcurves at U = 0 and U = 10, a side standing at 10
  // scores 0 and 1 and takes the second. On a tie the earlier candidate stays.
  for (int k = 0; k < 2; ++k) {
    const KROSurParam r = GetSurParam(k);
    size_t best = 0;
    for (size_t i = 1; i < candidates.size(); ++i)
      if (marks(candidates[i], r) > marks(candidates[best], r)) best = i;
    params[k] = candidates[best];
  }
}

// The curve joins surfaces 0 and 1 only, in either order; a pair with surface 2 has a sum above 1
// and gets null. The base call serves for its index checks.
KROEdgeCurve* KROCrvSurTriPoint::GetJoiningEdgeCurve(int i, int j) const {
  KROhkPoint::GetJoiningEdgeCurve(i, j);
  return i + j == 1 ? _curve : nullptr;
}

// Answers 0 and leaves `param` as it was when no curve joins the two surfaces.
int16_t KROCrvSurTriPoint::GetJoiningCrvParam(int i, int j, KROCrvParam& param) const {
  if (!GetJoiningEdgeCurve(i, j)) return 0;
  param = KROCrvParam(_curveParam, _curve);
  return 1;
}

// Same scheme as the sharp tri-point, but the homotopy moves a point along the offset of the curve
// against the third surface. The results on the curve are then translated back into parameters and
// offsets of surfaces 0 and 1, so that the son has the same layout as its father.
void KROCrvSurTriPoint::Run(int16_t flag) {
  KROhkContext* context = GetContext();
  KROSurface* s[3];
  KROSurParam p[3];
  double target[3], done[3];
  GetRunInputs(3, s, p, target, done);
  const bool allZero = AllBelowEpsg(target);
  // A curve with a pcurve on the third surface lies on that surface, so no homotopy is run between
  // the two: the son is a copy, and it stops if offsets remain.
  if (allZero || _curve->GetPCurveOn(s[2])) {
    KROCrvSurTriPoint* son =
        new KROCrvSurTriPoint(context, this, nullptr, s, p, _curve, _curveParam, _curveOffset, _signs, target[2], done);
    son->SetStatus(!allZero ? Stop : (AllBelowEpsg(done) ? Final : Waiting));
    SetResult(son);
    return;
  }
  KROInitialPointCrvSur start;
  start.curveParam = _curveParam;
  start.param = p[2];
  // The signs are 1 or -1, so multiplying by one a second time undoes the first: a done offset of
  // -2 on a surface of sign -1 is 2 along the curve.
  start.curveDoneOffset = _signs[0] * done[0];
  start.curveOffset = _curveOffset;
  start.sign0 = _signs[0];
  start.sign1 = _signs[1];
  start.doneOffset = done[2];
  start.targetOffset = target[2];
  // The second carrying surface is handed over only when it differs from the first.
  std::unique_ptr<KROHomotopyCrvSur> homotopy(
      CreateHomotopyCrvSur(context->GetFactory(), _curve, s[0], s[1] == s[0] ? nullptr : s[1], s[2], start, 1));
  KROSurLimits limits;
  if (GetHomotopyLimits(2, limits, false)) homotopy->SetLimits(limits);
  homotopy->Run();
  _diag = homotopy->GetDiagnostic();
  const double t = homotopy->GetReachedCurveParam();
  const double r = homotopy->GetReachedCurveOffset();
  // The one offset reached on the curve is spread over both carrying surfaces through the signs,
  // giving the three values AdvanceOffsets compares with the targets.
  const double reached[3] = {r * _signs[0], r * _signs[1], homotopy->GetReachedOffset()};
  KROSurParam newParam[3];
  // Fills entries 0 and 1 only; the parameter on the third surface comes straight from the
  // homotopy.
  FindCorrespHomotpParms(t, newParam);
  newParam[2] = homotopy->GetReachedParam();
  double remaining[3], newDone[3];
  const bool waiting = AdvanceOffsets(3, target, reached, done, remaining, newDone);
  // The son's curve offset is what remains on surface 0 brought back through its sign, and its
  // constructor derives both carrying targets from that again.
  RecordSon(this,
            new KROCrvSurTriPoint(context, this, nullptr, s, newParam, _curve, t, _signs[0] * remaining[0], _signs,
                                  remaining[2], newDone),
            waiting, flag, 6205, 6206);
}

// ---------------------------------------------------------------- initial thick points

namespace {
// The parameters of face f of a sector: both when it has two.
std::vector<KROSurParam> FaceParams(const KROhkSector* sector, int f) {
  const KROhkSector::FaceRecord& r = sector->GetFace(f);
  std::vector<KROSurParam> params(r.params, r.params + r.nParams);
  // The parameters are bound to their surface here, because the points made from them expect a
  // reference.
  for (KROSurParam& p : params) p.SetReference(r.surface);
  return params;
}

// Sharp tri-points of a vertex: for every triple of sectors that may carry
// one point, every face of each on three different surfaces (unless
// CreateSharp3PtWith2IdentSurf allows two alike) and every combination of
// their parameters, aiming at the faces' offsets.
int SetSharpTriPts(KROhkContext* context, const KROhkDistrict* district, KROhkVertexRep* rep) {
  // Fewer than three sectors give no triple. Elsewhere a < b < c visits each triple once.
  const int n = district->GetNbSectors();
  if (n < 3) return 0;
  int made = 0;
  for (int a = 0; a < n; ++a)
    for (int b = a + 1; b < n; ++b)
      for (int c = b + 1; c < n; ++c) {
        KROhkSector* three[3] = {district->GetSector(a), district->GetSector(b), district->GetSector(c)};
        // Tested once per triple, before the faces are combined, as the answer does not depend on
        // the faces.
        if (!district->AreSectorsCompatible(three, 3)) continue;
        for (int fa = 0; fa < three[0]->GetFaceCount(); ++fa)
          for (int fb = 0; fb < three[1]->GetFaceCount(); ++fb)
            for (int fc = 0; fc < three[2]->GetFaceCount(); ++fc) {
              const int faces[3] = {fa, fb, fc};
              KROSurface* s[3];
              double target[3];
              std::vector<KROSurParam> params[3];
              for (int i = 0; i < 3; ++i) {
                s[i] = three[i]->GetFace(faces[i]).surface;
                target[i] = three[i]->GetFaceOffset(faces[i]);
                params[i] = FaceParams(three[i], faces[i]);
              }
              if (!context->GetPilot().GetCreateSharp3PtWith2IdentSurf() &&
                  (s[0] == s[1] || s[1] == s[2] || s[0] == s[2]))
                continue;
              // One point per combination: with 2 parameters on the first face and 1 on each of
              // the others, two points are made.
              for (const KROSurParam& pa : params[0])
                for (const KROSurParam& pb : params[1])
                  for (const KROSurParam& pc : params[2]) {
                    KROSurParam p[3] = {pa, pb, pc};
                    // The vertex rep given to the constructor is what ties the point to its
                    // vertex; the pointer is not kept here. Without done offsets, the point starts
                    // on the initial surfaces.
                    KROSharpTriPoint* t = new KROSharpTriPoint(context, nullptr, rep, s, p, target);
                    t->SetStatus(KROhkPoint::Initial);
                    ++made;
                  }
            }
      }
  return made;
}

// Curve/surface tri-points of a vertex: for each edge inside a sector
// (between its faces e - 1 and e), the edge's curve carried along the
// offsets of the two faces, against every face and parameter of each other
// sector that may carry one point with it.
int SetCrvSurTriPts(KROhkContext* context, const KROhkDistrict* district, KROhkVertexRep* rep) {
  const int n = district->GetNbSectors();
  if (n < 2) return 0;
  int made = 0;
  // Sectors k and t are taken in both orders, because the curve comes from k and the opposing
  // surface from t, and swapping them gives different points.
  for (int k = 0; k < n; ++k) {
    KROhkSector* sector = district->GetSector(k);
    // Edge 0 is left out, since it has no face e - 1 in the sector; a sector of 3 faces has the
    // inner edges 1 and 2, and one of a single face has none.
    for (int e = 1; e < sector->GetFaceCount(); ++e) {
      const KROhkSector::EdgeRecord& inner = sector->GetEdge(e);
      if (!inner.poec) KROhkFail(6207, kUnit);
      KROEdgeCurve* curve = inner.poec->GetEdgeCurve();
      KROCrvParam c;
      // The curve and the vertex's parameter on it are the starting position of the homotopy, so a
      // point without them cannot be used.
      if (!curve || !inner.poec->GetParamOnCurve(curve, c)) KROhkFail(6207, kUnit);
      const KROhkSector::FaceRecord& before = sector->GetFace(e - 1);
      const KROhkSector::FaceRecord& after = sector->GetFace(e);
      KROSurface* s[3] = {before.surface, after.surface, nullptr};
      KROSurParam p[3];
      for (int i = 0; i < 2; ++i) {
        const KROhkSector::FaceRecord& r = i == 0 ? before : after;
        // A face with two parameters at the vertex starts from their blend at 0.5, since this kind
        // of point takes one parameter per surface.
        p[i] = r.nParams == 2 ? KROSurParam(r.params[0], r.params[1], 0.5) : r.params[0];
        p[i].SetReference(r.surface);
      }
      // The edge moves by the sector's offset along the first face's side.
      const double curveOffset = sector->GetOffset() * before.side;
      // The signs make each face's target the sector offset times its own side. With offset 3 and
      // sides -1 and 1, the curve offset is -3 and the signs are {1, -1}, which gives targets -3
      // and 3.
      const int16_t signs[2] = {1, static_cast<int16_t>(before.side * after.side)};
      for (int t = 0; t < n; ++t) {
        if (t == k) continue;
        KROhkSector* other = district->GetSector(t);
        KROhkSector* two[2] = {sector, other};
        if (!district->AreSectorsCompatible(two, 2)) continue;
        for (int g = 0; g < other->GetFaceCount(); ++g) {
          s[2] = other->GetFace(g).surface;
          for (const KROSurParam& q : FaceParams(other, g)) {
            p[2] = q;
            KROCrvSurTriPoint* point = new KROCrvSurTriPoint(context, nullptr, rep, s, p, curve, c.GetParam(),
                                                             curveOffset, signs, other->GetFaceOffset(g));
            point->SetStatus(KROhkPoint::Initial);
            ++made;
          }
        }
      }
    }
  }
  return made;
}
}  // namespace

// Builds the district of sectors around the vertex and makes the initial points from it. The
// vertex must be set, the district must not exist yet, and the first domain found around the
// vertex must be the given one, if any, and be alone.
void KROhkVertexRep::SetThkPoints(KRODomain* domain) {
  if (!_vertex) KROhkFail(5602, kUnit);
  KROhkContext* context = GetContext();
  KRORadialIterator radial(_vertex, context->GetInitialBody(), KROhkInitEdgeRep::IsSmoothEdge, context);
  int32_t number = 0;
  KRODomain* found = radial.NextDomain(nullptr, number);
  if (!found || (domain && found != domain) || number != 1) KROhkFail(5603, kUnit);
  if (_district) KROhkFail(5605, kUnit);
  // Kept by the vertex rep, as the points are made from its sectors.
  _district.reset(new KROhkDistrict(context, found, &radial, number));
  // Of the kinds of initial points, the uni-normal and multi-normal points
  // and the sharp and curve/surface tri-points are built so far.
  const int made = KROhkUtilDistrict::SetUniNormalPt(context, _district.get(), this, false) +
                   KROhkUtilDistrict::SetMultiNormalPt(context, _district.get(), this) +
                   SetSharpTriPts(context, _district.get(), this) + SetCrvSurTriPts(context, _district.get(), this);
  // A vertex without any point could not be followed further, and RunHomotopy refuses a rep in
  // that state unless it is final.
  if (!made) NotImplemented(5604);
}

// ---------------------------------------------------------------- stage

KROhkHomotp::KROhkHomotp(KROManThick* driver, KRODomain* domain, KROBody* result)
    : _driver(driver), _context(driver ? driver->GetContext() : nullptr), _domain(domain), _result(result) {}

// Only the links are dropped; the objects they lead to are not deleted here.
void KROhkHomotp::Clean() {
  _driver = nullptr;
  _context = nullptr;
  _domain = nullptr;
  _result = nullptr;
}

// Gives the vertices of the domain's edges their vertex reps and answers how many were made. The
// init edge reps must exist before, as an edge without one is an error.
int KROhkHomotp::Init() {
  int made = 0;
  auto reps = [&](KROOrderedCellsIter& it, int16_t final) {
    while (KROEdge* e = it.NextEdge()) {
      if (!KROhkInitEdgeRep::Find(_context, e)) KROhkFail(6301, kUnit);
      KROVertex *v[2] = {nullptr, nullptr};
      e->GetVertices(&v[0], &v[1]);
      // Edges share vertices, so a vertex that already has a current rep is passed over; an absent
      // end vertex is too.
      for (KROVertex* x : v)
        if (x && !KROhkVertexRep::GetCurVRep(_context, x)) {
          new KROhkVertexRep(_context, x, final);
          ++made;
        }
    }
  };
  const bool all = _context->GetPilot().GetTouchAllCells() != 0;
  KROOrderedCellsIter it(_domain, 1);
  if (!all) it.SetFilter(SkipUntouched, _context);
  // The touched side goes first with reps that are not final. A vertex lying also on untouched
  // faces then already has its rep in the second pass and keeps taking part in the homotopy, which
  // it would not if the order were reversed.
  reps(it, 0);
  if (!all) {
    KROOrderedCellsIter untouched(_domain, 1);
    untouched.SetFilter(SkipTouched, _context);
    // Vertices met only here get final reps, which SetInitialThkPoints passes over.
    reps(untouched, 1);
  }
  return made;
}

// The steps depend on each other: the initial points feed the homotopies, these give the final
// points, and CheckConfusions gathers the coincident ones before ComputeVertices walks the
// accumulation points to form the final vertex reps.
void KROhkHomotp::Run() {
  SetInitialThkPoints();
  RunHomotopy();
  RunExtrapolationTriggers();
  CheckConfusions();
  ComputeVertices(_context, KROhkUtilScanAllTpts);
  if (_context->GetPilot().GetCheckTrigger(KROhkPilot::VrepDiameterCheck) >= 1) {
    KROhkAlgoElt::CheckAll(_context->GetChain(KROhkContext::VRep), 1);
    if (KROhkDbgPilot::Get()->GetDbg(kDebugRow)) KROPLXOutput::std_out << "KROhkHomotp::Run: Controle hermeticite des vreps OK\n";
  }
}

namespace {
// 1 when the pcurve runs along a constant parameter of an open direction of
// the surface within the tolerance of that direction's maximal limits.
bool OnOpenBorder(const KROhkContext* context, const KROPCurve* pcurve, KROSurface* surface) {
  // Type 1 reads as constant U and 2 as constant V, so iso - 1 is the number of the direction. A
  // null pcurve or any other type is not on a border.
  double value = 0.0;
  const int iso = pcurve ? pcurve->GetIsoType(&value) : 0;
  if (iso != 1 && iso != 2) return false;
  const KROOffSurAtt* att = KROOffSurAtt::Find(context, surface);
  // A closed direction has no border there. A surface without offset attribute is taken as open.
  if (att && att->IsClosed(iso - 1, 0)) return false;
  KROSurLimits m;
  surface->GetMaxLimits(m);
  const double low = iso == 1 ? m.GetUMin() : m.GetVMin(), high = iso == 1 ? m.GetUMax() : m.GetVMax();
  const double tol = context->GetTolerance();
  return std::fabs(value - low) < tol || std::fabs(value - high) < tol;
}
}  // namespace

// For sharp edges that may need more surface than they have, runs a sharp bi-point from the middle
// of the edge and answers how many were run. The edge must bound exactly two faces.
int KROhkHomotp::RunExtrapolationTriggers() {
  int made = 0;
  KROBody* body = _context->GetInitialBody();
  KROhkChainMaster* chain = _context->GetChain(KROhkContext::IERep);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e)) {
    const KROhkInitEdgeRep* rep = KROhkInitEdgeRep::Cast(e);
    if (!rep || rep->GetSharpness() != KROhkInitEdgeRep::Sharp) continue;
    KROEdge* edge = rep->GetEdge();
    KROListPtrKROCell cells;
    edge->GetBnddFaces(body, cells);
    if (cells.Size() != 2) KROhkFail(6310, kUnit);
    KROSurface* s[2];
    double offsets[2];
    bool onBorder = false, offset = false;
    for (int i = 0; i < 2; ++i) {
      KROFace* face = static_cast<KROFace*>(cells[i + 1]);
      s[i] = face->GetSurface();
      // The border test stands first in the expression, so it is made for both faces whatever the
      // first one gave.
      onBorder = OnOpenBorder(_context, edge->GetGeometryOnFace(face), s[i]) || onBorder;
      offsets[i] = KROhkUtilOffset::GetSignedOffset(_context, face);
      offset = offset || std::fabs(offsets[i]) > KROEpsg;
    }
    // Skipped when neither face moves, or when the edge touches no open border and neither of its
    // ends has the smooth state 2.
    if (!offset || !(rep->GetSmoothEnd(0) == 2 || rep->GetSmoothEnd(1) == 2 || onBorder)) continue;
    KROCrvParam ends[2];
    if (!edge->GetVerticesParamsOnEdgeCurve(&ends[0], &ends[1])) KROhkFail(6311, kUnit);
    KROEdgeCurve* curve = edge->GetCurve();
    // The middle of the parameter range, not of the length: ends at 2 and 6 give 4. The point is
    // then projected to a parameter on each surface.
    const KROMathPoint middle = curve->EvalPoint(0.5 * (ends[0].GetParam() + ends[1].GetParam()));
    KROSurParam p[2];
    for (int i = 0; i < 2; ++i) {
      s[i]->GetParamOfPoint(middle, p[i]);
      p[i].SetReference(s[i]);
    }
    KROhkHomSharpBiPoint* staple = new KROhkHomSharpBiPoint(_context, nullptr, nullptr, s, p, offsets);
    // Set before the run, because the status steers it: in KROSharpTriPoint::Run, for instance, a
    // trigger or the son of one gets no limits.
    staple->SetStatus(KROhkPoint::ExTrigger);
    KROhkSpecialCase::SpecialCase0023(_context, nullptr);
    staple->Run(0);
    ++made;
  }
  return made;
}

void KROhkHomotp::SetInitialThkPoints() {
  KROhkChainMaster* chain = _context->GetChain(KROhkContext::VRep);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e)) {
    KROhkVertexRep* rep = KROhkVertexRep::Cast(e);
    // Final reps need no points, and a rep that already has some keeps them, as SetThkPoints
    // refuses a second call.
    if (rep && !rep->IsFinal() && !rep->GetFirstThkPoint()) rep->SetThkPoints(_domain);
  }
}

// Takes the points from their initial state to the final one. The homotopies run on the initial
// surfaces, the offset surfaces are made with boxes large enough for the waiting points, and these
// points are then updated on them. Degenerate points, untouched surfaces and generated tri-points
// follow, and the final points are recorded last.
void KROhkHomotp::RunHomotopy() {
  const int16_t action = _context->GetPilot().GetActionIfHomFailure();
  KROhkChainMaster* vreps = _context->GetChain(KROhkContext::VRep);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(vreps, nullptr); e; e = KROhkAlgoElt::Next(vreps, e)) {
    KROhkVertexRep* rep = KROhkVertexRep::Cast(e);
    // Either the rep is final or SetInitialThkPoints must have given it points.
    if (!rep->GetFirstThkPoint() && !rep->IsFinal()) KROhkFail(6302, kUnit);
    for (KROhkPoint* p = rep->GetFirstThkPoint(); p; p = p->GetNextFromVRep()) p->Run(action);
  }
  // The boxes the offset surfaces need: where the points waiting for them
  // stand (offset surfaces keep their base's parameters).
  KROhkChainMaster* tpts = _context->GetChain(KROhkContext::Tp);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(tpts, nullptr); e; e = KROhkAlgoElt::Next(tpts, e)) {
    KROhkPoint* p = KROhkPoint::Cast(e);
    if (!p || p->GetStatus() != KROhkPoint::Waiting) continue;
    for (int i = 0; i < p->GetNbSurfaces(); ++i) {
      // Without a done offset the point stays on the initial surface, so it asks nothing of an
      // offset one.
      if (std::fabs(p->GetDoneOffset(i)) < KROEpsg) continue;
      KROOffSurAtt* att = KROhkUtilRun::GetOffSurAtt(_context, p->GetSurface(i), 0);
      KROhkSurfRep* rep = att ? att->GetSurfRep(p->GetDoneOffset(i), 0) : nullptr;
      // Only a rep whose image is not made yet can still grow; this loop therefore has to come
      // before the creation of the surfaces.
      if (rep && !rep->GetImage()) rep->ExtendUVBoxByParam(p->GetSurParam(i));
    }
  }
  _driver->MakeOffSur()->CreateAllOffsetSurfaces();
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(tpts, nullptr); e; e = KROhkAlgoElt::Next(tpts, e)) {
    KROhkPoint* p = KROhkPoint::Cast(e);
    // The waiting points need the images just created, so they cannot be updated any earlier.
    if (p && p->GetStatus() == KROhkPoint::Waiting) p->Update(action);
  }
  KROhkChainMaster* degens = _context->GetChain(KROhkContext::DgPt);
  // Unlike the other loops, this one goes from the oldest to the newest element.
  for (KROhkAlgoElt* e = KROhkAlgoElt::NextFromOldest(degens, nullptr); e; e = KROhkAlgoElt::NextFromOldest(degens, e))
    if (KROhkDegenPoint* d = KROhkDegenPoint::Cast(e)) d->Run();
  KROOffSurAtt::ImportUntouched(_context);
  KROhkTriSurPtGen(_context).Run();
  // Done after all the steps that can still add or finish points, so that the final ones they
  // leave are recorded too.
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(tpts, nullptr); e; e = KROhkAlgoElt::Next(tpts, e)) {
    KROhkPoint* p = KROhkPoint::Cast(e);
    if (!p || p->GetStatus() != KROhkPoint::Final) continue;
    KROhkPoint* f = p->GetFatherTpt();
    // The flag is raised when the father is an initial point that is itself a clone.
    p->RecordAllOffSurParams(f && f->GetStatus() == KROhkPoint::Initial && f->IsClone());
  }
}

void KROhkHomotp::CheckConfusions() {
  const double r = _context->GetTolerance();
  // Points are gathered within the run's tolerance, widened by the maximal diameter factor when
  // the diameter check is on: a tolerance of 0.001 with a factor of 5 gathers within 0.005.
  const double k = _context->GetPilot().GetCheckTrigger(KROhkPilot::VrepDiameterCheck)
                       ? _context->GetPilot().GetHomTptMaxDiam()
                       : 1.0;
  KROhkChainMaster* chain = _context->GetChain(KROhkContext::SRep);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e))
    if (KROhkSurfRep* rep = KROhkSurfRep::Cast(e)) rep->GatherCoincidentThkPoints(k * r);
}

// Adds bi-points between surfaces of a vertex rep that came from different initial vertices and
// that no point of the rep joins yet; answers how many. If the rep's points hold A and B from one
// vertex and C from another, with no point joining C, staples are made for A-C and B-C, but not
// for A-B.
int KROhkHomotp::AddStaples(KROhkContext* context, KROhkVertexRep* vertexRep) {
  // One entry per surface, with the first point found on it and the position of the surface in
  // that point, from which the staple takes its parameter.
  struct Met {
    KROSurface* surface;
    KROhkVertexRep* ancestor;
    KROhkPoint* point;
    int index;
  };
  std::vector<Met> met;
  for (KROhkPoint* p = vertexRep->GetFirstThkPoint(); p; p = p->GetNextFromVRep()) {
    const KROhkPoint* root = KROhkPoint::GetInitialAncestor(p);
    KROhkVertexRep* ancestor = root ? root->GetVertexRep() : nullptr;
    // A point whose ancestry leads to no vertex rep cannot tell where its surfaces come from and
    // is left out.
    if (!ancestor) continue;
    for (int k = 0; k < p->GetNbSurfaces(); ++k) {
      // A surface reached from two different ancestors gets a null ancestor for good. Such a
      // surface belongs to no single vertex, so the same-ancestor test below does not exclude its
      // pairs.
      auto same = std::find_if(met.begin(), met.end(), [&](const Met& m) { return m.surface == p->GetSurface(k); });
      if (same == met.end())
        met.push_back(Met{p->GetSurface(k), ancestor, p, k});
      else if (same->ancestor != ancestor)
        same->ancestor = nullptr;
    }
  }
  // True when one point of the rep lies on both surfaces; the points are read again at each call.
  auto joined = [vertexRep](const KROSurface* a, const KROSurface* b) {
    for (KROhkPoint* p = vertexRep->GetFirstThkPoint(); p; p = p->GetNextFromVRep()) {
      bool onA = false, onB = false;
      for (int k = 0; k < p->GetNbSurfaces(); ++k) {
        onA = onA || p->GetSurface(k) == a;
        onB = onB || p->GetSurface(k) == b;
      }
      if (onA && onB) return true;
    }
    return false;
  };
  std::vector<KROhkSurfRep*> reps;
  int made = 0;
  for (size_t a = 0; a < met.size(); ++a)
    for (size_t b = a + 1; b < met.size(); ++b) {
      if (met[a].ancestor && met[a].ancestor == met[b].ancestor) continue;
      if (joined(met[a].surface, met[b].surface)) continue;
      KROSurface* s[2] = {met[a].surface, met[b].surface};
      for (KROSurface* surface : s) {
        KROhkSurfRep* rep = KROhkSurfRep::Find(context, surface);
        // The import of the untouched points of a surface comes with the
        // import of untouched faces.
        if (!rep) NotImplemented(6312);
        // Each surface rep is listed once, however many staples use it, so that the gathering
        // after the loops runs once per surface.
        if (std::find(reps.begin(), reps.end(), rep) == reps.end()) reps.push_back(rep);
      }
      const KROSurParam p[2] = {met[a].point->GetSurParam(met[a].index), met[b].point->GetSurParam(met[b].index)};
      KROhkBiPoint* staple = new KROhkBiPoint(context, s, p, nullptr, vertexRep);
      // A staple is final from the start: it records where the surfaces already meet and has
      // nothing to run.
      staple->SetStatus(KROhkPoint::Final);
      staple->RecordAllOffSurParams(false);
      ++made;
    }
  // The new points have to join the accumulation points of their surfaces, which is needed only if
  // some were made.
  if (made)
    for (KROhkSurfRep* rep : reps) rep->GatherCoincidentThkPoints(context->GetTolerance());
  return made;
}

// Does nothing when there is no rep to merge into.
void KROhkHomotp::MergeVReps(KROhkVertexRep* into, KROhkVertexRep* other) {
  if (into) into->MergeVReps(other);
}

// Groups the final thick points into vertex reps: points sharing an accumulation point, or twins
// of one, end up in the same rep. Points left alone are then attached through their father's
// neighbours, and staples are added last if the pilot asks for them. `next` decides which points
// are visited and in what order.
void KROhkHomotp::ComputeVertices(KROhkContext* context, NextPointFct next) {
  KROhkChainMaster* tpts = context->GetChain(KROhkContext::Tp);
  const int attached = KROhkAlgoElt::FindFreeMark(tpts);
  if (!attached) KROhkFail(6303, kUnit);
  // The mark is reserved while it is in use and cleared on all points first, since an old value
  // would make a point look attached.
  KROhkAlgoElt::ReserveMark(tpts, attached);
  KROhkAlgoElt::SetMarkOnAll(tpts, attached, 0);
  // The final vertex reps made here and the points without accumulation
  // point, in order; a rep absorbed by another leaves the list.
  std::vector<KROhkVertexRep*> made;
  std::vector<KROhkPoint*> orphans;
  // The absorbed rep must leave `made` before the merge, or the staple loop would go through a rep
  // that is no longer in use.
  auto merge = [&made](KROhkVertexRep* into, KROhkVertexRep* other) {
    made.erase(std::remove(made.begin(), made.end(), other), made.end());
    MergeVReps(into, other);
  };
  try {
    KROhkPoint* last = nullptr;
    // `last` is the cursor of the caller's iteration, starting from null.
    while (KROhkPoint* t = next(context, &last)) {
      // A point attached while an earlier one was treated carries the mark and starts no rep of
      // its own.
      if (t->GetStatus() != KROhkPoint::Final || t->GetMark(attached)) continue;
      KROhkVertexRep* v = new KROhkVertexRep(context, nullptr, 1);
      made.push_back(v);
      int count = 0;
      for (int k = 0; k < t->GetNbSurfaces(); ++k) {
        KROhkAccuPt* a = t->GetAccuPt(k);
        if (!a) continue;
        KROhkAccuPt* twin = a;
        // The twins form a ring, so the walk ends on coming back to its start; an accumulation
        // point without twin has to lead back to itself.
        do {
          for (int e = 0; e < twin->GetNbThkPoints(); ++e) {
            KROhkPoint* p = twin->GetThkPoint(e);
            if (!p) continue;
            KROhkVertexRep* w = p->GetVertexRep();
            if (w) {
              // The neighbour was grouped before: its whole rep is absorbed into the new one. That
              // is how two groups found separately become one when a later point connects them.
              if (w != v) merge(v, w);
            } else {
              p->SetMark(attached, 1);
              p->SetVertexRep(v);
              ++count;
            }
          }
          twin = twin->GetNextTwin();
        } while (twin != a);
      }
      // Nothing was newly attached, as for a point without accumulation point: it gets the new rep
      // for itself and is kept for the second look below.
      if (!count) {
        t->SetMark(attached, 1);
        t->SetVertexRep(v);
        orphans.push_back(t);
      }
      // A rep cloned from its ancestor stands for the ancestor's vertex.
      int16_t clone = 0;
      KROhkVertexRep* source = nullptr;
      KROhkVertexRep* ancestor = v->GetAncestor(&clone, &source);
      if (ancestor && ancestor != v && clone && source == ancestor && ancestor->GetVertex())
        v->SetVertex(ancestor->GetVertex());
    }
    // An orphan joins the final rep that the youngest sons of its father
    // and of the points after it in the father's rep agree on.
    for (auto it = orphans.rbegin(); it != orphans.rend(); ++it) {
      KROhkPoint* t = *it;
      KROhkVertexRep* own = t->GetVertexRep();
      KROhkPoint* father = t->GetFatherTpt();
      // Without a father in a vertex rep there are no neighbours to ask, and the orphan keeps its
      // own rep.
      if (!own || !father || !father->GetVertexRep()) continue;
      KROhkVertexRep* agreed = nullptr;
      bool clash = false;
      for (KROhkPoint* q = father; q; q = q->GetNextFromVRep()) {
        const KROhkPoint* son = q->GetFirstSon();
        KROhkVertexRep* r = son && son != t ? son->GetVertexRep() : nullptr;
        // Sons without a rep and sons in the orphan's own rep say nothing about where it belongs.
        if (!r || r == own) continue;
        // Once two different reps were met the clash stays, whatever follows: sons in R1 and R1
        // attach the orphan to R1, while R1 and R2 leave it alone.
        clash = clash || (agreed && agreed != r);
        agreed = r;
      }
      if (agreed && !clash) merge(agreed, own);
    }
    if (context->GetPilot().GetAddStaples())
      for (KROhkVertexRep* v : made)
        if (v->GetAncestors().size() > 1) AddStaples(context, v);
  } catch (...) {
    // The mark is given back on failure as well, since it would otherwise stay reserved on the
    // chain for the rest of the run.
    KROhkAlgoElt::ReleaseMark(tpts, attached, "KROhkHomotp::ComputeVertices()");
    throw;
  }
  KROhkAlgoElt::ReleaseMark(tpts, attached, "KROhkHomotp::ComputeVertices()");
}
