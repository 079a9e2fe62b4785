// The revolution: a profile turned about an axis between two angles; the
// center is a circle of radius 10 about the axis, in two edges for a full
// turn.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "KROBody.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROCrvLimits.h"
#include "KROIntersectionCrvCrv.h"
#include "KROLine.h"
#include "KROCircle.h"
#include "KROKernelTolerances.h"
#include "KROKindCast.h"
#include "KROListPtr.h"
#include "KROPLXJournalList.h"
#include "KROPLXJournal.h"
#include "KROMacroPoint.h"
#include "KROMathConstants.h"
#include "KROMathBox.h"
#include "KROMathBox2D.h"
#include "KROMathPoint2D.h"
#include "KROMathLine.h"
#include "KROPlane.h"
#include "KROPolygon.h"
#include "KROPoint.h"
#include "KROPointOnEdgeCurve.h"
#include "KROScopeExit.h"
#include "KROSweepKinds.h"
#include "KROSweepBoxes.h"
#include "KROSweepGeo2.h"
#include "KROSweepProfileChecks.h"
#include "KROSweepJournal.h"
#include "KROSweepSimplify.h"
#include "KROTopCutPieces.h"
#include "KROVertex.h"
#include "KROSimplifyOperator.h"
#include "KROSweepSpec.h"
#include "KROSweepTrace.h"
#include "KROPLXOutput.h"
#include "KROTopologicalOperator.h"
#include "KROWire.h"

namespace {

// Radius of the circular center.
constexpr double kCenterRadius = 10.0;
// A full turn starts this far (radians) past its start angle.
constexpr double kFullTurnShift = 0.5;

// Whether an edge, between its vertices, reaches farther than the
// resolution before (across < 0) or beyond (across > 0) the axis line
// through `origin` along `along` (taken `reach` either way). Between two of its meetings with the line
// the edge stays on one side: each span between them is judged at its
// middle, halved while that middle lies within the resolution of the
// line; the pieces it overlaps the line along are on neither side.
// `touch` is set when it meets the line away from its vertices (and from
// the stretch along which it leaves a vertex on the line within the
// resolution).
void EdgeSides(KROGeoFactory* factory, KROEdge* edge, const KROMathPoint& origin, const KROMathVector& along,
               const KROMathVector& across, double reach, double resolution, bool& before, bool& beyond,
               bool& touch) {
  KROEdgeCurve* curve = edge->GetCurve();
  KROCrvParam p0, p1;
  if (!curve || !edge->GetVerticesParamsOnEdgeCurve(&p0, &p1)) return;
  double lo = std::min(p0.GetParam(), p1.GetParam()), hi = std::max(p0.GetParam(), p1.GetParam());
  if (hi <= lo) {
    // A closed edge: its vertex at both ends of its curve's limits.
    KROCrvLimits limits;
    curve->GetLimits(limits);
    lo = limits.GetLowValue();
    hi = limits.GetHighValue();
  }
  if (hi <= lo) return;
  // A straight edge lies on the side of its ends: no intersection asked.
  if (kro_brepops::StraightCurve(curve)) {
    for (double t : {lo, hi}) {
      const double side = (curve->EvalPoint(t) - origin) * across;
      before = before || side < -resolution;
      beyond = beyond || side > resolution;
    }
    return;
  }
  std::vector<double> cuts{lo, hi};
  std::vector<std::pair<double, double>> overlaps;
  std::vector<double> meetings;
  KROLine* line = factory->CreateLine(origin - reach * along, origin + reach * along);
  // The line goes again whatever the intersection raises.
  struct Drop {
    KROGeoFactory* factory;
    KROLine* line;
    ~Drop() { factory->Remove(line, 0); }
  } drop{factory, line};
  {
    KROCrvLimits lineLimits;
    line->GetLimits(lineLimits);
    std::unique_ptr<KROIntersectionCrvCrv> meet(
        CreateIntersection(factory, curve, KROCrvLimits(lo, hi), line, lineLimits));
    meet->BeginningPoint();
    while (meet->NextPoint()) {
      KROCrvParam on, onLine;
      meet->GetParams(on, onLine);
      cuts.push_back(on.GetParam());
      meetings.push_back(on.GetParam());
    }
    meet->BeginningCurve();
    while (meet->NextCurve()) {
      KROCrvLimits on, onLine;
      int16_t orientation = 0;
      meet->GetCurveLimits(on, onLine, orientation);
      const double a = on.GetLowValue(), b = on.GetHighValue();
      overlaps.emplace_back(std::min(a, b), std::max(a, b));
    }
  }
  const auto away = [&](double t) { return std::fabs((curve->EvalPoint(t) - origin) * across); };
  // Whether the edge stays within the resolution of the line from a to b
  // (a meeting at a tangent end spreads along it), halving down to chords
  // of the resolution.
  const std::function<bool(double, double, int)> hugs = [&](double a, double b, int depth) {
    const double m = 0.5 * (a + b);
    if (away(m) > resolution) return false;
    if (depth >= 40 || curve->EvalPoint(a).DistanceTo(curve->EvalPoint(b)) <= resolution) return true;
    return hugs(a, m, depth + 1) && hugs(m, b, depth + 1);
  };
  for (double t : meetings) {
    // A meeting on a stretch along the line is no touch (and the stretch
    // is not walked).
    const bool onAxis = std::any_of(overlaps.begin(), overlaps.end(),
                                    [&](const std::pair<double, double>& o) { return t >= o.first && t <= o.second; });
    if (onAxis) continue;
    const bool atEnd = (away(lo) <= resolution && hugs(lo, t, 0)) || (away(hi) <= resolution && hugs(t, hi, 0));
    if (!atEnd) touch = true;
  }
  std::sort(cuts.begin(), cuts.end());
  const std::function<void(double, double, int)> judge = [&](double a, double b, int depth) {
    const double m = 0.5 * (a + b);
    for (const auto& o : overlaps)
      if (m >= o.first && m <= o.second) return;
    const double side = (curve->EvalPoint(m) - origin) * across;
    if (side > resolution) {
      beyond = true;
    } else if (side < -resolution) {
      before = true;
    } else if (depth < 40 && curve->EvalPoint(a).DistanceTo(curve->EvalPoint(b)) > resolution) {
      judge(a, m, depth + 1);
      judge(m, b, depth + 1);
    }
  };
  for (size_t k = 1; k < cuts.size() && !(before && beyond); ++k)
    if (cuts[k] > cuts[k - 1]) judge(cuts[k - 1], cuts[k], 0);
}

bool KeepFullTurnStart() {
  static const bool keep = std::getenv("KRONewRevol360") != nullptr;
  return keep;
}

}  // namespace

KRORevolEngine::KRORevolEngine(KROGeoFactory* factory, KROBody* profile, const KROMathAxis& axis, double start,
                               double end, KROPLXJournalList* journal)
    : KROSweepEngine(factory, profile, nullptr, journal), _axis(axis), _start(start), _end(end), _callerStart(start) {
  _type = KROSweepRevolution;
  _existingOff = 0;
  // Angles that are not numbers stay as given, for the run to refuse (an
  // infinite span would otherwise pass for a full turn).
  const bool finite = std::isfinite(_start) && std::isfinite(_end);
  if (finite && std::fabs(_end - _start - KROPI) <= KROSqrtEpsg) _end = _start + KROPI;
  if (finite && _end - _start >= 2.0 * KROPI - KROSqrtEpsg) MakeFullTurn();
  _givenStart = _start;
  _givenEnd = _end;
  _givenFull = _full;
  _geoDef.reset(new KROSweepGeo2Def(KROSweepRevolution, _axis, _existingOff, factory));
}

KRORevolEngine::~KRORevolEngine() { RemoveCenter(_ownCenter); }

void KRORevolEngine::MakeFullTurn() {
  _full = 1;
  _end = _start + 2.0 * KROPI;
  if (!KeepFullTurnStart()) {
    _start += kFullTurnShift;
    _end += kFullTurnShift;
  }
}

void KRORevolEngine::Clear() {
  KROSweepEngine::Clear();
  RemoveCenter(_ownCenter);
  _start = _givenStart;
  _end = _givenEnd;
  _full = _givenFull;
}

bool KRORevolEngine::RelimitsOnGraph() const {
  for (KROLimit id : {Start, End}) {
    const KROSweepLimit* limit = GetLimit(id);
    if (limit && limit->GetType() != OffsetFromProfile) return true;
  }
  return false;
}

double KRORevolEngine::SplitAngle() const {
  if (!_full) return 0.0;
  const KROSweepLimit* start = GetLimit(Start);
  const KROSweepLimit* end = GetLimit(End);
  const bool startOffset = !start || start->GetType() == OffsetFromProfile;
  const bool endOffset = !end || end->GetType() == OffsetFromProfile;
  if (!startOffset && !endOffset) return KROPI;
  if (!startOffset) return 0.0;
  const double away = std::remainder(_callerStart, 2.0 * KROPI);
  return std::fabs(away) > kro_tol::AngularResolution(_factory) ? away : 0.0;
}

KROBody* KRORevolEngine::SplitAway(std::vector<KROMathPoint>& at, std::vector<KROMathVector>& along,
                                   std::vector<KROMathPoint>& profiles, bool& fromProfile) {
  const double angle = SplitAngle();
  std::vector<KROMathVector> ways;
  if (angle == 0.0 || !SplitAtStart(profiles, ways)) return nullptr;
  const KROMathPoint profile = profiles.front();
  fromProfile = angle == KROPI;
  // The half-plane through the axis at the angle from the profile, past
  // the profile's box.
  const KROMathPoint o = _axis.GetOrigin();
  const KROMathVector e3(_axis.GetThirdDirection());
  const auto turned = [&](const KROMathVector& v) {
    const KROMathVector axial = (v * e3) * e3;
    return axial + std::cos(angle) * (v - axial) + std::sin(angle) * (e3 ^ v);
  };
  const KROMathVector w = profile - o;
  KROMathVector radial = turned(w - (w * e3) * e3);
  radial = radial * (1.0 / radial.Norm());
  KROMathBox box;
  _profile->GetBoundingBox(box);
  double reach = 0.0, low = 0.0, high = 0.0;
  for (int k = 0; k < 8; ++k) {
    const KROMathPoint corner(box.GetMin(0) + ((k & 1) ? box.GetMax(0) - box.GetMin(0) : 0.0),
                              box.GetMin(1) + ((k & 2) ? box.GetMax(1) - box.GetMin(1) : 0.0),
                              box.GetMin(2) + ((k & 4) ? box.GetMax(2) - box.GetMin(2) : 0.0));
    const KROMathVector c = corner - o;
    const double h = c * e3;
    reach = std::max(reach, (c - h * e3).Norm());
    low = k ? std::min(low, h) : h;
    high = k ? std::max(high, h) : h;
  }
  // From the profile box's nearest approach to the axis: a skin reaching
  // in to the axis would meet what lies there, a limit's body included.
  double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
  kro_brepops::BoxFootprint(box, KROMathLine(o, e3)).GetExtremities(u0, u1, v0, v1);
  const double du = std::max({0.0, u0, -u1});
  const double dv = std::max({0.0, v0, -v1});
  if (_splitMargin <= 0.0) _splitMargin = kro_brepops::kSkinMargin;
  const double margin = _splitMargin;
  const double inner = std::max(0.0, std::sqrt(du * du + dv * dv) - margin);
  KROPlane* plane = _factory->CreatePlane(o, radial, e3);
  const KROSurParam corners[4] = {KROSurParam(inner, low - margin), KROSurParam(reach + margin, low - margin),
                                  KROSurParam(reach + margin, high + margin), KROSurParam(inner, high + margin)};
  KROPolygon polygon(_factory, plane, corners, 4, nullptr);
  if (_topReport) {
    KROListPtrKROCell faces;
    _profile->GetAllCells(faces, 2);
    KROListPtrKROGeometry olds, news;
    olds.Append(faces[1]);
    news.Append(polygon.GetFace());
    _topReport->Report(KROPLXJournal::Creation, olds, news);
  }
  // Each domain's profile point turned to the half-plane, and the turn's
  // way there.
  for (size_t k = 0; k < profiles.size(); ++k) {
    at.push_back(o + turned(profiles[k] - o));
    along.push_back(turned(ways[k]));
  }
  return polygon;
}

bool KRORevolEngine::NarrowSplit() {
  if (_splitMargin < 200.0 * _factory->GetResolution(0)) return false;
  _splitMargin *= 0.5;
  return true;
}

bool KRORevolEngine::SplitAtStart(std::vector<KROMathPoint>& at, std::vector<KROMathVector>& along) {
  if (!_full) return false;
  // The turn runs counterclockwise about the axis, the other way when a
  // limit is measured against it.
  double way = 1.0;
  for (KROLimit id : {Start, End}) {
    const KROSweepLimit* limit = GetLimit(id);
    if (limit && limit->GetType() != OffsetFromProfile && limit->IsAxisReverted()) {
      way = -1.0;
      break;
    }
  }
  // A point inside the first face of each domain holding faces.
  for (int32_t d = 1; d <= _profile->GetNbDomains(); ++d) {
    KRODomain* domain = _profile->GetDomain(d);
    KROFace* face = nullptr;
    for (int32_t k = 1; k <= domain->GetNbCellUses() && !face; ++k)
      face = dynamic_cast<KROFace*>(domain->GetCell(k));
    KROSurParam uv;
    KROMathPoint point;
    if (!face) continue;
    if (!KROTopPointInFace(face, _factory->GetResolution(0), uv, point)) RaiseInternal(14, "TopOpIntNotImplemented");
    at.push_back(point);
    along.push_back(way * (KROMathVector(_axis.GetThirdDirection()) ^ (point - _axis.GetOrigin())));
  }
  if (at.empty()) RaiseInternal(14, "TopOpIntNotImplemented");
  return true;
}

void KRORevolEngine::MakeSelfSafe() {
  const KROMathLine axis(_axis.GetOrigin(), _axis.GetThirdDirection());
  const double resolution = _factory->GetResolution(0);
  // A profile whose box the axis misses is safe as it is.
  KROMathBox box;
  _profile->GetBoundingBox(box);
  if (box.IsEmpty()) return;
  box.Inflate(resolution);
  if (!kro_brepops::BoxFootprint(box, axis).IsContaining(KROMathPoint2D(0.0, 0.0))) return;
  const KROMathVector d(_axis.GetThirdDirection());
  // Past the profile's box from the axis origin either way.
  double reach = 1.0;
  for (int k = 0; k < 8; ++k)
    reach = std::max(reach, 2.0 * _axis.GetOrigin().DistanceTo(KROMathPoint(
                                      (k & 1) ? box.GetMax(0) : box.GetMin(0), (k & 2) ? box.GetMax(1) : box.GetMin(1),
                                      (k & 4) ? box.GetMax(2) : box.GetMin(2))));
  KROListPtrKROCell faces;
  _profile->GetAllCells(faces, 2);
  for (int32_t i = 1; i <= faces.Size(); ++i) {
    auto* plane = dynamic_cast<KROPlane*>(static_cast<KROFace*>(faces[i])->GetSurface());
    if (!plane) continue;
    const KROMathVector n(plane->GetNormal());
    if ((n ^ d).Norm() <= kro_tol::AngularResolution(_factory)) RaiseInput(24, "TopOpInProfilePerpendicularToAxis");
    // The axis' shadow on the face's plane (the axis itself when the plane
    // holds it): a face with corners or edges on both of its sides is cut
    // through by the axis, or, in a plane across the axis, pierced by it or
    // turned over itself (its points either side of the shadow at one
    // distance from the axis sweep the same circles).
    const double off = (_axis.GetOrigin() - plane->GetOrigin()) * n;
    const bool holdsAxis = std::fabs(n * d) <= kro_tol::AngularResolution(_factory) && std::fabs(off) <= resolution;
    const KROMathPoint shadow = _axis.GetOrigin() - off * n;
    KROMathVector along = d - (d * n) * n;
    along = along * (1.0 / along.Norm());
    KROMathVector across = d ^ n;
    across = across * (1.0 / across.Norm());
    KROListPtrKROCell corners, sides;
    faces[i]->GetCommonBorderCells(faces[i], corners, 0);
    bool before = false, beyond = false, touch = false;
    for (int32_t k = 1; k <= corners.Size(); ++k) {
      auto* point = static_cast<KROVertex*>(corners[k])->GetPoint();
      if (!point) continue;
      const double side = (point->GetMathPoint() - shadow) * across;
      before = before || side < -resolution;
      beyond = beyond || side > resolution;
    }
    // An edge may bulge across the axis between corners on one side.
    faces[i]->GetCommonBorderCells(faces[i], sides, 1);
    for (int32_t k = 1; k <= sides.Size() && !(before && beyond); ++k)
      EdgeSides(_factory, static_cast<KROEdge*>(sides[k]), shadow, along, across, reach, resolution, before, beyond,
                touch);
    if (before && beyond) RaiseInput(20, "TopOpInAxisProfileIntersection");
    // Touching the axis inside an edge, the face is tangent to it there:
    // a full turn would pinch at that point, and a part of a turn needs the
    // point as a corner of the profile, which is not made here.
    if (touch && holdsAxis) RaiseInput(2, "TopOpInInvalidProfileBody");
  }
  // The cells on the axis: its vertices there, and the edges between two
  // of them whose middle is on it too.
  KROListPtrKROCell vertices, edges;
  _profile->GetAllCells(vertices, 0);
  for (int32_t i = 1; i <= vertices.Size(); ++i) {
    auto* point = static_cast<KROVertex*>(vertices[i])->GetPoint();
    if (point && axis.DistanceTo(point->GetMathPoint()) <= resolution) _degenerate.Append(vertices[i]);
  }
  if (_degenerate.Size() == 0) return;
  _profile->GetAllCells(edges, 1);
  for (int32_t i = 1; i <= edges.Size(); ++i) {
    auto* edge = static_cast<KROEdge*>(edges[i]);
    KROVertex *v0 = nullptr, *v1 = nullptr;
    KROCrvParam p0, p1;
    edge->GetVertices(&v0, &v1);
    if (!IsDegenerate(v0) || !IsDegenerate(v1) || v0 == v1 || !edge->GetCurve() ||
        !edge->GetVerticesParamsOnEdgeCurve(&p0, &p1))
      continue;
    if (axis.DistanceTo(edge->GetCurve()->EvalPoint(0.5 * (p0.GetParam() + p1.GetParam()))) <= resolution)
      _degenerate.Append(edge);
  }
  // Only a planar face may touch the axis, and an edge of a wire on the
  // axis must end the wire.
  for (int32_t i = 1; i <= faces.Size(); ++i) {
    // A planar face may leave a corner on the axis both up and down it: a
    // full turn then pinches there (two cones meeting at their apex), one
    // vertex the body checker counts once per sheet.
    if (dynamic_cast<KROPlane*>(static_cast<KROFace*>(faces[i])->GetSurface())) continue;
    KROListPtrKROCell corners;
    faces[i]->GetCommonBorderCells(faces[i], corners, 0);
    for (int32_t k = 1; k <= corners.Size(); ++k)
      if (IsDegenerate(corners[k])) RaiseInput(2, "TopOpInInvalidProfileBody");
  }
  for (int32_t d = 1; d <= _profile->GetNbDomains(); ++d) {
    KRODomain* wire = _profile->GetDomain(d);
    if (wire->GetLowDimension() != 1) continue;
    for (int32_t k = 1; k <= wire->GetNbCellUses(); ++k) {
      auto* edge = static_cast<KROEdge*>(wire->GetCell(k));
      if (!IsDegenerate(edge)) continue;
      KROVertex *v0 = nullptr, *v1 = nullptr;
      edge->GetVertices(&v0, &v1);
      if (v0->GetNbBoundedCells(_profile) >= 2 && v1->GetNbBoundedCells(_profile) >= 2)
        RaiseInput(2, "TopOpInInvalidProfileBody");
    }
  }
}

bool KRORevolEngine::IsDegenerate(KROCell* cell) { return cell && _degenerate.Locate(cell) > 0; }

bool KRORevolEngine::IsDegenerate(KRODomain* domain) {
  if (!domain || domain->GetLowDimension() > 1 || domain->GetNbCellUses() < 1) return false;
  for (int32_t i = 1; i <= domain->GetNbCellUses(); ++i)
    if (!IsDegenerate(domain->GetCell(i))) return false;
  return true;
}

bool KRORevolEngine::IsRetained(KROCell* cell) const {
  if (!_full) return true;
  if (cell->GetDimension() != 0) return false;
  KROListPtrKROCell edges;
  cell->GetBnddCells(_profile, edges, 1);
  if (edges.Size() < 2) return true;
  for (int32_t i = 1; i <= edges.Size(); ++i)
    if (_degenerate.Locate(edges[i]) <= 0) return true;
  return false;
}

void KRORevolEngine::Detach(KROCell* cell) {
  KROListPtrKROCell bounded;
  cell->GetBnddCells(_result, bounded);
  for (int32_t k = 1; k <= bounded.Size(); ++k) bounded[k]->RemoveBoundingCell(cell);
  for (int32_t d = 1; d <= _result->GetNbDomains(); ++d)
    if (_result->GetDomain(d)->Owns(cell)) _result->GetDomain(d)->RemoveCell(cell);
}

void KRORevolEngine::FixDegenerateCells() {
  if (_degenerate.Size() == 0 || !_result) return;
  // What an on-axis cell sweeps along a center edge is nothing; its copies
  // at the center vertices go unless they are retained.
  std::vector<KROCell*> faces;
  for (int d = 0; d <= 2; ++d)
    for (int c = 1; c >= 0; --c) {
      const int p = d - c;
      kro_brepops::Brep* table = p >= 0 && p <= 2 ? GetTable(c, p) : nullptr;
      for (int32_t i = 0; table && i < table->GetNbOfCell(); ++i) {
        kro_brepops::BrepCell* record = table->GetBCell(i);
        KROCell* cell = record ? record->GetBCell() : nullptr;
        KROCell* pc = cell ? record->GetProfSpec()->GetCell() : nullptr;
        if (!pc || !IsDegenerate(pc) || (c == 0 && IsRetained(pc))) continue;
        Detach(cell);
        record->SetBCell(nullptr);
        if (d < 2) {
          _factory->Remove(cell, 0);
          continue;
        }
        for (int32_t k = 1; k <= cell->GetNbDomains(); ++k)
          std::replace(_loops.begin(), _loops.end(), cell->GetDomain(k), static_cast<KRODomain*>(nullptr));
        faces.push_back(cell);
      }
    }
  for (KROCell* face : faces) _factory->Remove(face, 0);
}

void KRORevolEngine::MergeDegenerateCopies() {
  KROTopologicalOperator op(_factory, nullptr, _result);
  // Edges first: their merge merges their end vertices.
  for (int p : {1, 0})
    for (int32_t i = 1; i <= _degenerate.Size(); ++i) {
      KROCell* pc = _degenerate[i];
      if (pc->GetDimension() != p || !IsRetained(pc)) continue;
      kro_brepops::SpecCell* ps = GetProfile(pc);
      KROCell* image = nullptr;
      for (int32_t k = 0; k < _centerSpec->GetNbOfCell(0); ++k) {
        kro_brepops::BrepCell* record = GetBrepCell(_centerSpec->GetSpecCell(0, k), ps);
        KROCell* cell = record->GetBCell();
        if (!image) {
          image = cell;
          continue;
        }
        if (cell && cell != image) {
          if (p == 1)
            op.MergeEdges(static_cast<KROEdge*>(image), static_cast<KROEdge*>(cell), 0);
          else
            op.MergeVertices(static_cast<KROVertex*>(image), static_cast<KROVertex*>(cell));
        }
        record->SetBCell(image);
      }
    }
}

KROBody* KRORevolEngine::SweepCnt(KROGeoFactory* factory) {
  // A revolution of no angle, or of an angle that is not a finite number,
  // has no volume to make.
  if (!std::isfinite(_start) || !std::isfinite(_end) || _end - _start < kro_tol::AngularResolution(factory))
    RaiseInput(10, "TopOpInInvalidGeometry");
  if (RelimitsOnGraph()) {
    // Extended towards its limits: a full turn split where the profile
    // lies, or at its start angle when the start is an offset away from
    // the profile. Its center starts at that split, so that no seam of the
    // turn lies elsewhere.
    _full = 1;
    _start = SplitAngle() == KROPI ? 0.0 : SplitAngle();
    _end = _start + 2.0 * KROPI;
  }
  KROGeoFactory* scratch = factory->GetImplicitFactory();
  KROBody* body = scratch->CreateBody();
  _ownCenter = body;
  KROWire* wire = body->CreateWire();
  body->AddDomain(wire);
  KROCircle* circle = scratch->CreateCircle(_axis, kCenterRadius, _start, _end);
  const int edges = _full ? 2 : 1;
  const double first = circle->GetStartParam().GetParam(), last = circle->GetEndParam().GetParam();
  const double at[3] = {first, _full ? 0.5 * (first + last) : last, last};
  KROVertex* vertices[3];
  KROMacroPoint* macros[3];
  for (int i = 0; i <= edges; ++i) {
    if (_full && i == 2) {
      vertices[2] = vertices[0];
      macros[2] = macros[0];
      break;
    }
    vertices[i] = body->CreateVertex();
    macros[i] = scratch->CreateMacroPoint();
    vertices[i]->SetPoint(macros[i]);
  }
  for (int k = 0; k < edges; ++k) {
    KROEdgeCurve* curve = scratch->CreateEdgeCurve(circle, 1);
    KROEdge* edge = body->CreateEdge();
    edge->SetCurve(curve, 1);
    wire->AddCell(edge, 1);
    for (int j : {0, 1}) {
      KROPointOnEdgeCurve* on = scratch->CreatePointOnEdgeCurve(circle, KROCrvParam(at[k + j]), curve);
      macros[k + j]->AddPoint(on);
      edge->AddBoundingCell(vertices[k + j], static_cast<int16_t>(j == 0 ? 1 : -1), nullptr, on);
    }
    _journal->AddCenterEdge(0, edge);
  }
  _journal->AddCenterVertex(1, vertices[0]);
  _journal->AddCenterVertex(_full ? 1 : 2, vertices[1]);
  body->Completed(0, "KRORevol::SweepCnt()");
  _givenCenter = body;
  return body;
}

void KRORevolEngine::PostGeoExtrude() {
  KROSweepEngine::PostGeoExtrude();
  if (_degenerate.Size()) MergeDegenerateCopies();
  if (_full) {
    ComputeNewInternalDomains();
    MergePlanarTopBottomFaces();
  }
  else if (_end - _start == KROPI)
    MergePlanarFirstLastFaces();
}

KROCell* KRORevolEngine::FindAnOuterFace(KROCell* volume) const {
  KROListPtrKROCell faces;
  volume->GetCommonBorderCells(volume, faces, 2);
  KROCell* outer = nullptr;
  double reach = -1000000.0;
  for (int32_t i = 1; i <= faces.Size(); ++i) {
    KROMathBox box;
    faces[i]->GetBoundingBox(box);
    if (box.IsEmpty() || box.GetMax(0) <= reach) continue;
    reach = box.GetMax(0);
    outer = faces[i];
  }
  return outer;
}

void KRORevolEngine::ComputeNewInternalDomains() {
  if (!_result) return;
  KROListPtrKROCell volumes;
  _result->GetAllCells(volumes, 3);
  for (int32_t v = 1; v <= volumes.Size(); ++v) {
    KROCell* volume = volumes[v];
    KRODomain* shell = nullptr;
    for (int32_t k = 1; k <= volume->GetNbDomains() && !shell; ++k)
      if (volume->GetDomain(k)->GetLocation() == 1) shell = volume->GetDomain(k);
    if (!shell || shell->GetNbCellUses() < 2) continue;
    // The faces of the shell with their sides, then its components: faces
    // reached from one another through the edges they share.
    std::vector<KROCell*> faces;
    std::vector<int16_t> sides;
    for (int32_t i = 1; i <= shell->GetNbCellUses(); ++i) {
      int16_t side = 1;
      KROCell* face = shell->GetCell(i, &side);
      faces.push_back(face);
      sides.push_back(side);
    }
    std::unordered_map<KROCell*, size_t> index;
    for (size_t i = 0; i < faces.size(); ++i) index.emplace(faces[i], i);
    std::vector<int> component(faces.size(), -1);
    std::unordered_set<KROCell*> edgesSeen;
    int count = 0;
    for (size_t seed = 0; seed < faces.size(); ++seed) {
      if (component[seed] >= 0) continue;
      std::vector<size_t> stack{seed};
      component[seed] = count;
      while (!stack.empty()) {
        KROCell* face = faces[stack.back()];
        stack.pop_back();
        KROListPtrKROCell edges;
        face->GetCommonBorderCells(face, edges, 1);
        for (int32_t e = 1; e <= edges.Size(); ++e) {
          if (!edgesSeen.insert(edges[e]).second) continue;
          KROListPtrKROCell around;
          edges[e]->GetBnddCells(_result, around, 2);
          for (int32_t a = 1; a <= around.Size(); ++a) {
            const auto at = index.find(around[a]);
            if (at == index.end() || component[at->second] >= 0) continue;
            component[at->second] = count;
            stack.push_back(at->second);
          }
        }
      }
      ++count;
    }
    if (count < 2) continue;
    // The component holding the outer face stays outer; the others are
    // cavities.
    KROCell* outerFace = FindAnOuterFace(volume);
    int outer = -1;
    if (const auto at = index.find(outerFace); at != index.end()) outer = component[at->second];
    // Without it no shell would bound the volume from outside: the shell
    // stays as it is.
    if (outer < 0) {
      if (kro_brepops::SweepTraceOn()) KROPLXOutput::_std_out << "Probleme dans KRORevol::ComputeNewInternalDomains\n";
      continue;
    }
    std::vector<KRODomain*> shells(static_cast<size_t>(count), nullptr);
    for (int order : {0, 1})
      for (int c = 0; c < count; ++c) {
        if ((c == outer) != (order == 0)) continue;
        shells[static_cast<size_t>(c)] = _result->CreateDomain(2, 3, static_cast<int16_t>(c == outer ? 1 : -1));
        volume->AddDomain(shells[static_cast<size_t>(c)]);
      }
    for (size_t i = 0; i < faces.size(); ++i) {
      volume->RemoveBoundingCell(faces[i], shell);
      volume->AddBoundingCell(faces[i], sides[i], shells[static_cast<size_t>(component[i])], nullptr);
    }
    volume->RemoveDomain(shell);
    _factory->Remove(shell, 0);
  }
}

namespace {

// Two faces of the body on one plane made one face; null when they stay
// two. Raises "TopOpInInvalidProfileBody" (2) when either became no face
// or several.
KROFace* MergeFaces(KROGeoFactory* factory, KROBody* body, KROFace* a, KROFace* b) {
  KROPLXJournalList journal;
  KROSimplifyOperator simplify(factory, &journal);
  simplify.SetBody(body);
  KROListPtrKROCell pair;
  pair.Append(a);
  pair.Append(b);
  simplify.SimplifyCells(pair);
  simplify.Run();
  return static_cast<KROFace*>(kro_brepops::SingleMergedImage(journal, a, b));
}

}  // namespace

void KRORevolEngine::RelinkMerged(kro_brepops::BrepCell* first, kro_brepops::BrepCell* second, KROFace* merged) {
  for (kro_brepops::BrepCell* record : {first, second}) {
    KROCell* face = record->GetBCell();
    for (int32_t k = 1; face && k <= face->GetNbDomains(); ++k)
      std::replace(_loops.begin(), _loops.end(), face->GetDomain(k), static_cast<KRODomain*>(nullptr));
  }
  first->SetBCell(merged);
  second->SetBCell(merged);
  for (int32_t k = 1; k <= merged->GetNbDomains(); ++k) AddLoop(merged->GetDomain(k));
}

bool KRORevolEngine::NormalToAxis(KROCell* edge) const {
  KROVertex *p = nullptr, *q = nullptr;
  static_cast<KROEdge*>(edge)->GetVertices(&p, &q);
  if (!p || !q || !p->GetPoint() || !q->GetPoint()) return false;
  // The chord's extent along the axis within the resolution.
  const KROMathVector d(_axis.GetThirdDirection());
  return std::fabs((q->GetPoint()->GetMathPoint() - p->GetPoint()->GetMathPoint()) * d) < _factory->GetResolution(0);
}

KROSurface* KRORevolEngine::FirstHalfPlane(kro_brepops::BrepCell* record) {
  KROCell* cell = record ? record->GetBCell() : nullptr;
  if (!_full || !cell || cell->GetDimension() != 2 || !_center || _center->GetNbDomains() < 1) return nullptr;
  KRODomain* wire = _center->GetDomain(1);
  KROCell* profileEdge = record->GetProfSpec()->GetCell();
  if (wire->GetNbCellUses() != 2 || record->GetCntSpec()->GetCell() != wire->GetCell(2) ||
      profileEdge->GetDimension() != 1 || !NormalToAxis(profileEdge))
    return nullptr;
  kro_brepops::BrepCell* twin = GetBrepCell(GetCenter(wire->GetCell(1)), record->GetProfSpec());
  if (!twin || !twin->GetBCell() || !twin->GetExtrude()) return nullptr;
  return KROKindCast<KROPlane>(twin->GetExtrude()->GetResult());
}

void KRORevolEngine::GeoExtrude(kro_brepops::BrepCell* record) {
  KROSurface* plane = FirstHalfPlane(record);
  if (!plane) {
    KROSweepEngine::GeoExtrude(record);
    return;
  }
  // The extruder takes the plane when the half ring lies on it and keeps
  // its own otherwise, the co-operands' surfaces coming after it; the list
  // serves this face only.
  KROListPtr<KROSurface> existing;
  existing.Append(plane);
  existing.Append(_coOperands);
  _geoDef->SetExistingSurfaces(&existing);
  KROScopeExit restore([&] { _geoDef->SetExistingSurfaces(&_coOperands); });
  KROSweepEngine::GeoExtrude(record);
}

void KRORevolEngine::MergePlanarTopBottomFaces() {
  if (!_result || !_center || _center->GetNbDomains() < 1 || _center->GetDomain(1)->GetNbCellUses() != 2) return;
  KRODomain* wire = _center->GetDomain(1);
  kro_brepops::SpecCell* halves[2] = {GetCenter(wire->GetCell(1)), GetCenter(wire->GetCell(2))};
  for (int32_t i = 0; i < _profileSpec->GetNbOfCell(1); ++i) {
    kro_brepops::SpecCell* edge = _profileSpec->GetSpecCell(1, i);
    if (!NormalToAxis(edge->GetCell())) continue;
    kro_brepops::BrepCell* records[2] = {GetBrepCell(halves[0], edge), GetBrepCell(halves[1], edge)};
    auto* a = static_cast<KROFace*>(records[0]->GetBCell());
    auto* b = static_cast<KROFace*>(records[1]->GetBCell());
    if (!a || !b || a == b || !dynamic_cast<KROPlane*>(a->GetSurface()) || !dynamic_cast<KROPlane*>(b->GetSurface()))
      continue;
    if (KROFace* merged = MergeFaces(_factory, _result, a, b)) RelinkMerged(records[0], records[1], merged);
  }
}

void KRORevolEngine::MergePlanarFirstLastFaces() {
  if (!_result || _degenerate.Size() == 0 || _centerSpec->GetNbOfCell(0) != 2) return;
  const KROMathVector d(_axis.GetThirdDirection());
  const double resolution = _factory->GetResolution(0);
  for (int32_t i = 0; i < _profileSpec->GetNbOfCell(2); ++i) {
    kro_brepops::SpecCell* face = _profileSpec->GetSpecCell(2, i);
    // Only a profile face on the axis.
    KROListPtrKROCell corners;
    face->GetCell()->GetCommonBorderCells(face->GetCell(), corners, 0);
    bool touches = false;
    for (int32_t k = 1; k <= corners.Size(); ++k) touches = touches || IsDegenerate(corners[k]);
    if (!touches) continue;
    kro_brepops::BrepCell* records[2] = {GetBrepCell(_centerSpec->GetSpecCell(0, 0), face),
                                         GetBrepCell(_centerSpec->GetSpecCell(0, 1), face)};
    auto* a = static_cast<KROFace*>(records[0]->GetBCell());
    auto* b = static_cast<KROFace*>(records[1]->GetBCell());
    auto* plane = a ? dynamic_cast<KROPlane*>(a->GetSurface()) : nullptr;
    if (!plane || !b || a == b || !dynamic_cast<KROPlane*>(b->GetSurface())) continue;
    // The first copy's plane holds the axis.
    const KROMathVector n(plane->GetNormal());
    if (std::fabs(n * d) > kro_tol::AngularResolution(_factory) ||
        std::fabs((_axis.GetOrigin() - plane->GetOrigin()) * n) > resolution)
      continue;
    if (KROFace* merged = SimplifyAcrossAxis(a, b)) RelinkMerged(records[0], records[1], merged);
  }
}

namespace {

// Whether the segments a and b of a plane (coordinates in lengths) meet at
// a point inside either, farther than the resolution from its ends, or
// overlap along a stretch longer than it.
bool MeetInside(const KROMathPoint2D& a0, const KROMathPoint2D& a1, const KROMathPoint2D& b0,
                const KROMathPoint2D& b1, double resolution) {
  const double dx = a1.GetX() - a0.GetX(), dy = a1.GetY() - a0.GetY();
  const double ex = b1.GetX() - b0.GetX(), ey = b1.GetY() - b0.GetY();
  const double la = std::hypot(dx, dy), lb = std::hypot(ex, ey);
  if (la <= resolution || lb <= resolution) return false;
  const double wx = b0.GetX() - a0.GetX(), wy = b0.GetY() - a0.GetY();
  const double denom = dx * ey - dy * ex;
  // b's spread across a's direction within the resolution: parallel.
  if (std::fabs(denom) <= resolution * la) {
    // Parallel: apart, or on one line overlapping.
    if (std::fabs(wx * dy - wy * dx) / la > resolution) return false;
    const double s0 = (wx * dx + wy * dy) / la;
    const double s1 = ((b1.GetX() - a0.GetX()) * dx + (b1.GetY() - a0.GetY()) * dy) / la;
    return std::min(la, std::max(s0, s1)) - std::max(0.0, std::min(s0, s1)) > resolution;
  }
  const double t = (wx * ey - wy * ex) / denom, u = (wx * dy - wy * dx) / denom;
  if (t < -resolution / la || t > 1.0 + resolution / la || u < -resolution / lb || u > 1.0 + resolution / lb)
    return false;
  const auto inside = [&](double at, double length) {
    return at * length > resolution && (1.0 - at) * length > resolution;
  };
  return inside(t, la) || inside(u, lb);
}

}  // namespace

namespace {

// A piece of a planar chain in the plane's coordinates (lengths): the
// segment a-b, or the arc of centre c and radius r from angle `from`
// turning by `turn` (signed, counter-clockwise positive) when r > 0.
struct Piece {
  KROMathPoint2D a, b;
  KROMathPoint2D c;
  double r = 0.0, from = 0.0, turn = 0.0;
};

// How far along the arc (as an angle in [0, |turn|]) the angle t lies,
// or -1 when it is off the arc by more than `slack`.
double AlongArc(const Piece& p, double t, double slack) {
  const double sense = p.turn < 0.0 ? -1.0 : 1.0;
  double d = std::fmod(sense * (t - p.from), 2.0 * KROPI);
  if (d < 0.0) d += 2.0 * KROPI;
  if (d <= std::fabs(p.turn) + slack) return std::min(d, std::fabs(p.turn));
  if (2.0 * KROPI - d <= slack) return 0.0;
  return -1.0;
}

// Whether the point q, on the line or circle of the piece, lies on it
// inside (farther than the resolution from both ends), on it near an end
// (0), or off it (-1): 1, 0, -1.
int Where(const Piece& p, const KROMathPoint2D& q, double resolution) {
  if (p.r <= 0.0) {
    const double dx = p.b.GetX() - p.a.GetX(), dy = p.b.GetY() - p.a.GetY();
    const double length = std::hypot(dx, dy);
    const double s = ((q.GetX() - p.a.GetX()) * dx + (q.GetY() - p.a.GetY()) * dy) / length;
    if (s < -resolution || s > length + resolution) return -1;
    return s > resolution && length - s > resolution ? 1 : 0;
  }
  const double t = std::atan2(q.GetY() - p.c.GetY(), q.GetX() - p.c.GetX());
  const double along = AlongArc(p, t, resolution / p.r);
  if (along < 0.0) return -1;
  return along * p.r > resolution && (std::fabs(p.turn) - along) * p.r > resolution ? 1 : 0;
}

// The points where the line through a-b (a segment's) meets the circle.
std::vector<KROMathPoint2D> LineCircle(const KROMathPoint2D& a, const KROMathPoint2D& b, const KROMathPoint2D& c,
                                       double r, double resolution) {
  const double dx = b.GetX() - a.GetX(), dy = b.GetY() - a.GetY();
  const double length = std::hypot(dx, dy);
  const double ux = dx / length, uy = dy / length;
  const double s = (c.GetX() - a.GetX()) * ux + (c.GetY() - a.GetY()) * uy;
  const double fx = a.GetX() + s * ux, fy = a.GetY() + s * uy;  // foot of the centre
  const double h = std::hypot(c.GetX() - fx, c.GetY() - fy);
  if (h > r + resolution) return {};
  const double w = std::sqrt(std::max(0.0, r * r - h * h));
  return {KROMathPoint2D(fx - w * ux, fy - w * uy), KROMathPoint2D(fx + w * ux, fy + w * uy)};
}

// Whether two pieces of a planar chain meet at a point inside either, or
// overlap along a stretch longer than the resolution.
bool PiecesMeetInside(const Piece& p, const Piece& q, double resolution) {
  if (p.r <= 0.0 && q.r <= 0.0) return MeetInside(p.a, p.b, q.a, q.b, resolution);
  std::vector<KROMathPoint2D> points;
  if (p.r <= 0.0 || q.r <= 0.0) {
    const Piece& line = p.r <= 0.0 ? p : q;
    const Piece& arc = p.r <= 0.0 ? q : p;
    points = LineCircle(line.a, line.b, arc.c, arc.r, resolution);
  } else {
    const double dx = q.c.GetX() - p.c.GetX(), dy = q.c.GetY() - p.c.GetY();
    const double d = std::hypot(dx, dy);
    if (d <= resolution && std::fabs(p.r - q.r) <= resolution) {
      // One circle: the arcs overlap when either holds a point of the
      // other inside, its ends or middle.
      for (const Piece* one : {&p, &q}) {
        const Piece& other = one == &p ? q : p;
        for (double f : {0.0, 0.5, 1.0}) {
          const double t = other.from + f * other.turn;
          const KROMathPoint2D at(other.c.GetX() + other.r * std::cos(t), other.c.GetY() + other.r * std::sin(t));
          if (Where(*one, at, resolution) == 1) return true;
        }
      }
      return false;
    }
    if (d <= resolution || d > p.r + q.r + resolution || d < std::fabs(p.r - q.r) - resolution) return false;
    const double along = (d * d + p.r * p.r - q.r * q.r) / (2.0 * d);
    const double h = std::sqrt(std::max(0.0, p.r * p.r - along * along));
    const double mx = p.c.GetX() + along * dx / d, my = p.c.GetY() + along * dy / d;
    points = {KROMathPoint2D(mx - h * dy / d, my + h * dx / d), KROMathPoint2D(mx + h * dy / d, my - h * dx / d)};
  }
  for (const KROMathPoint2D& at : points) {
    const int onP = Where(p, at, resolution), onQ = Where(q, at, resolution);
    if (onP >= 0 && onQ >= 0 && (onP == 1 || onQ == 1)) return true;
  }
  return false;
}

}  // namespace

KROBody* KRORevolEngine::ProfileClose(KROBody* profile) {
  // An open wire of straight and circular edges in a plane through the
  // axis, extended to its profile limits, is closed against the axis: an
  // end edge meeting the axis is cut there (the part beyond goes), another
  // end goes perpendicularly to the axis, and the axis joins the two
  // points, into one planar face.
  if (!profile || profile->GetNbDomains() != 1 || profile->GetDomain(1)->GetLowDimension() != 1) return profile;
  const KROMathLine axis(_axis.GetOrigin(), _axis.GetThirdDirection());
  const double resolution = _factory->GetResolution(0);
  KROVertex *first = nullptr, *last = nullptr;
  KROEdge *firstEdge = nullptr, *lastEdge = nullptr;
  int16_t firstSide = 0, lastSide = 0;
  GetBodyExtremities(profile, first, firstEdge, firstSide, last, lastEdge, lastSide);
  if (first == last) return profile;
  // First up to the profile limits, if any; the closed face is reported
  // made from the caller's wire. Step k runs from corner k to k + 1,
  // straight or along arcs[k].
  std::vector<ChainArc> arcs;
  std::vector<KROMathPoint> chain = ExtendedChain(profile, arcs);
  const auto straight = [&](size_t k) { return k >= arcs.size() || (arcs[k].radius <= 0.0 && !arcs[k].curve); };
  // Corners where the chain runs straight on (an end extended by an edge
  // of its own) are dropped: one edge on one line.
  for (size_t i = 1; i + 1 < chain.size();) {
    const KROMathVector a = chain[i] - chain[i - 1], b = chain[i + 1] - chain[i];
    const KROMathVector d = chain[i + 1] - chain[i - 1];
    if (straight(i - 1) && straight(i) && a * b > 0.0 && d.Norm() > resolution &&
        (a ^ d).Norm() / d.Norm() <= resolution) {
      chain.erase(chain.begin() + static_cast<long>(i));
      arcs.erase(arcs.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  const size_t edges = chain.size() - 1;
  bool curved = false;
  for (size_t k = 0; k < edges; ++k) curved = curved || !straight(k);
  // Coordinates in the plane of the axis and the wire: across, from the
  // axis toward the wire's farthest point, and along the axis.
  const KROMathVector along(_axis.GetThirdDirection());
  KROMathVector across;
  std::vector<KROMathPoint> onPlane(chain);
  for (size_t k = 0; k < edges; ++k)
    if (arcs[k].curve) {
      // Its poles are checked against the plane with the face.
      onPlane.push_back(arcs[k].middle);
    } else if (!straight(k)) {
      onPlane.push_back(arcs[k].middle);
      onPlane.push_back(arcs[k].centre);
    }
  for (const KROMathPoint& p : onPlane) {
    const KROMathVector off = p - axis.ProjectPoint(p);
    if (off.Norm() > across.Norm()) across = off;
  }
  if (across.Norm() <= resolution) RaiseInput(2, "TopOpInInvalidProfileBody");
  across = across * (1.0 / across.Norm());
  // The wire's side of the axis: where its middle lies (its ends may run
  // beyond the axis farther than the wire goes on its own side).
  const KROMathPoint middle = edges % 2 == 0 ? chain[edges / 2]
                              : !straight(edges / 2) ? arcs[edges / 2].middle
                                                     : chain[edges / 2] + (chain[edges / 2 + 1] - chain[edges / 2]) * 0.5;
  if ((middle - _axis.GetOrigin()) * across < -resolution) across = -1.0 * across;
  const auto x = [&](const KROMathPoint& p) { return (p - _axis.GetOrigin()) * across; };
  const auto z = [&](const KROMathPoint& p) { return (p - _axis.GetOrigin()) * along; };
  const auto point = [&](double px, double pz) { return _axis.GetOrigin() + across * px + along * pz; };
  for (const KROMathPoint& p : onPlane)
    if (std::fabs((p - _axis.GetOrigin()) * (across ^ along)) > resolution) RaiseInput(2, "TopOpInInvalidProfileBody");
  // The angle of a point about an arc's centre, in the plane's coordinates.
  const auto angleOf = [&](const ChainArc& arc, const KROMathPoint& p) {
    return std::atan2(z(p) - z(arc.centre), x(p) - x(arc.centre));
  };
  const auto ahead = [](double from, double to, double sense) {
    double d = std::fmod(sense * (to - from), 2.0 * KROPI);
    return d < 0.0 ? d + 2.0 * KROPI : d;
  };
  // Each end edge meeting the axis is cut there: its end becomes the
  // meeting point, and the end counts as crossing the axis.
  bool cut[2] = {false, false};
  for (int end : {0, 1}) {
    const size_t step = end == 0 ? 0 : edges - 1;
    KROMathPoint& tip = end == 0 ? chain.front() : chain.back();
    const KROMathPoint& inner = end == 0 ? chain[1] : chain[edges - 1];
    const double xt = x(tip), xi = x(inner);
    if (arcs[step].curve) {
      // An end curve is cut where, going from its end, it first meets the
      // axis.
      if (xt > resolution) continue;
      cut[end] = true;
      if (xt >= -resolution) continue;
      if (!CutChainCurve(arcs[step], end == 0, _axis.GetOrigin(), across, tip))
        RaiseInput(2, "TopOpInInvalidProfileBody");
      continue;
    }
    if (straight(step)) {
      if (std::fabs(xt) > resolution && (xt > 0.0) == (xi > 0.0)) continue;
      // The whole end edge on the axis or beyond it: nothing of it is left.
      if (std::fabs(xi) <= resolution) RaiseInput(2, "TopOpInInvalidProfileBody");
      cut[end] = true;
      if (std::fabs(xt) > resolution) tip = inner + (tip - inner) * (xi / (xi - xt));
      continue;
    }
    // An end arc is cut where, going from its end toward the wire, it
    // first meets the axis, when its end lies on the axis or beyond it.
    if (xt > resolution) continue;
    cut[end] = true;
    if (xt >= -resolution) continue;
    ChainArc& arc = arcs[step];
    const double r = arc.radius, xc = x(arc.centre), zc = z(arc.centre);
    const double at = angleOf(arc, tip), ai = angleOf(arc, inner), am = angleOf(arc, arc.middle);
    // The way from the end through the middle to the inner end.
    const double sense = ahead(at, am, 1.0) < ahead(at, ai, 1.0) ? 1.0 : -1.0;
    const double span = ahead(at, ai, sense);
    double best = -1.0;
    if (std::fabs(xc) <= r) {
      const double c = std::acos(-xc / r);
      for (double t : {c, -c}) {
        const double d = ahead(at, t, sense);
        if (d * r > resolution && (span - d) * r > resolution && (best < 0.0 || d < best)) best = d;
      }
    }
    // No meeting inside: all of the end arc lies beyond the axis.
    if (best < 0.0) RaiseInput(2, "TopOpInInvalidProfileBody");
    const double t = at + sense * best, mid = at + sense * 0.5 * (best + span);
    tip = point(0.0, zc + r * std::sin(t));
    arc.middle = point(xc + r * std::cos(mid), zc + r * std::sin(mid));
  }
  // What is left of the wire must not go beyond the axis: no corner, and
  // no arc through the point of its circle farthest beyond.
  if (curved) {
    for (const KROMathPoint& p : chain)
      if (x(p) < -resolution) RaiseInput(2, "TopOpInInvalidProfileBody");
    for (size_t k = 0; k < edges; ++k) {
      if (arcs[k].curve && ChainCurveLowest(arcs[k], _axis.GetOrigin(), across) < -resolution)
        RaiseInput(2, "TopOpInInvalidProfileBody");
      if (straight(k) || arcs[k].curve) continue;
      const ChainArc& arc = arcs[k];
      const double a0 = angleOf(arc, chain[k]), a1 = angleOf(arc, chain[k + 1]), am = angleOf(arc, arc.middle);
      const double sense = ahead(a0, am, 1.0) < ahead(a0, a1, 1.0) ? 1.0 : -1.0;
      if (x(arc.centre) - arc.radius < -resolution && ahead(a0, KROPI, sense) < ahead(a0, a1, sense))
        RaiseInput(2, "TopOpInInvalidProfileBody");
    }
  }
  // The points on the axis the closure runs between: the ends cut there,
  // else the feet of the perpendiculars from the ends.
  std::vector<KROMathPoint> corners(chain);
  const KROMathPoint head = cut[0] ? chain.front() : axis.ProjectPoint(chain.front());
  const KROMathPoint tail = cut[1] ? chain.back() : axis.ProjectPoint(chain.back());
  if (!cut[1]) corners.push_back(tail);
  if (!cut[0]) corners.push_back(head);
  if (corners.size() < 3 && !curved) RaiseInput(2, "TopOpInInvalidProfileBody");
  if (corners.size() < 2 || head.DistanceTo(tail) <= resolution) RaiseInput(2, "TopOpInInvalidProfileBody");
  // The corners turned into the plane's coordinates, on the wire's side.
  const double sense = x(chain[edges / 2]) < 0.0 ? -1.0 : 1.0;
  across = sense * across;
  std::vector<KROSurParam> uv;
  std::vector<KROMathPoint2D> flat;
  for (const KROMathPoint& p : corners) {
    const KROMathVector v = p - _axis.GetOrigin();
    uv.emplace_back(v * across, v * along);
    flat.emplace_back(v * across, v * along);
  }
  // Segment k runs from corner k to corner k + 1 (the last back to 0): the
  // wire's edges first, then the perpendicular at the tail, the closing
  // along the axis, the perpendicular at the head. The first and last
  // segments of the chain around the closing one and the closing one must
  // not meet any other segment inside.
  const size_t m = corners.size();
  std::vector<Piece> pieces(m);
  for (size_t k = 0; k < m; ++k) {
    Piece& piece = pieces[k];
    piece.a = flat[k];
    piece.b = flat[(k + 1) % m];
    // A curve stands for its chord here.
    if (straight(k) || k >= edges || arcs[k].curve) continue;
    const ChainArc& arc = arcs[k];
    const KROMathVector c = arc.centre - _axis.GetOrigin(), mv = arc.middle - _axis.GetOrigin();
    piece.c = KROMathPoint2D(c * across, c * along);
    piece.r = arc.radius;
    const auto angle = [&](double px, double pz) {
      return std::atan2(pz - piece.c.GetY(), px - piece.c.GetX());
    };
    piece.from = angle(piece.a.GetX(), piece.a.GetY());
    const double to = angle(piece.b.GetX(), piece.b.GetY()), through = angle(mv * across, mv * along);
    const double turnSense = ahead(piece.from, through, 1.0) < ahead(piece.from, to, 1.0) ? 1.0 : -1.0;
    piece.turn = turnSense * ahead(piece.from, to, turnSense);
  }
  const size_t closing = cut[1] ? edges : edges + 1;
  const size_t firstSegment = cut[0] ? 0 : m - 1;
  const size_t lastSegment = cut[1] ? edges - 1 : edges;
  for (size_t i : {firstSegment, lastSegment, closing})
    for (size_t j = 0; j < m; ++j) {
      if (j == i || j == firstSegment || j == closing) continue;
      if (PiecesMeetInside(pieces[i], pieces[j], resolution)) RaiseInput(2, "TopOpInInvalidProfileBody");
    }
  // Corners where the closed chain runs straight on (an end going on to
  // the axis along its own line) are dropped; the step after a dropped
  // corner joins the one before it.
  const KROMathPoint wireEnd = chain.back();
  for (size_t i = 0; corners.size() > 3 && i < corners.size();) {
    const size_t n = corners.size();
    const KROMathPoint& p = corners[(i + n - 1) % n];
    const KROMathPoint& q = corners[(i + 1) % n];
    const KROMathVector a = corners[i] - p, b = q - corners[i], d = q - p;
    if (straight((i + n - 1) % n) && straight(i) && a * b > 0.0 && d.Norm() > resolution &&
        (a ^ d).Norm() / d.Norm() <= resolution) {
      corners.erase(corners.begin() + static_cast<long>(i));
      uv.erase(uv.begin() + static_cast<long>(i));
      if (i < arcs.size()) arcs.erase(arcs.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  const size_t n = corners.size();
  KROBody* closed = nullptr;
  if (!curved) {
    KROPlane* plane = _factory->CreatePlane(_axis.GetOrigin(), across, along);
    closed = KROPolygon(_factory, plane, uv.data(), static_cast<int>(n), nullptr);
  } else {
    // The closing step, from the last corner back to the first, is the
    // axis or a perpendicular: straight.
    KROMathVector normal = across ^ along;
    normal = normal * (1.0 / normal.Norm());
    closed = ClosedProfileFace(corners, normal, 0.0, KROMathVector(), &arcs);
  }
  if (!closed || closed->GetNbDomains() != 1) RaiseInput(2, "TopOpInInvalidProfileBody");
  // The closed face's cells, from the wire's: the closing along the axis
  // from the wire's first edge, a perpendicular at the tail from its last.
  int16_t o = 1;
  auto* face = dynamic_cast<KROFace*>(closed->GetDomain(1)->GetCell(1, &o));
  if (!face) RaiseInput(2, "TopOpInInvalidProfileBody");
  if (_topReport) ReportClosedProfile(profile, face, wireEnd, tail);
  const auto near = [&](const KROMathPoint& a, const KROMathPoint& b) { return a.DistanceTo(b) <= resolution; };
  KROListPtrKROCell faceVertices;
  face->GetCommonBorderCells(face, faceVertices, 0);
  const auto cornerAt = [&](const KROMathPoint& p) -> KROVertex* {
    for (int32_t i = 1; i <= faceVertices.Size(); ++i) {
      auto* v = static_cast<KROVertex*>(faceVertices[i]);
      if (v->GetPoint() && near(v->GetPoint()->GetMathPoint(), p)) return v;
    }
    return nullptr;
  };
  // The profile limits learn the closed profile's vertex where each end
  // reaches the axis, and whether the end crossed it.
  for (int end : {0, 1}) {
    KROSweepLimit* limit = GetLimit(end == 0 ? StartProfile : EndProfile);
    if (!limit) continue;
    if (KROVertex* v = cornerAt(end == 0 ? head : tail)) limit->SetAssociateCell(v);
    if (cut[end]) limit->SetStatus(1);
  }
  return closed;
}
