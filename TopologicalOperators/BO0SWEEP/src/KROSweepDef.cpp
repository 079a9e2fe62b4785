// The general sweep along a center of curves.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROCrvLimits.h"
#include "KROMathConstants.h"
#include "KROCircle.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KRODynCreate.h"
#include "KRODynOperators.h"
#include "KROExtrapolateBody.h"
#include "KROExtrude.h"
#include "KROGeoFactory.h"
#include "KROMacroPoint.h"
#include "KROCrvParam.h"
#include "KROPointOnEdgeCurve.h"
#include "KROExtruder.h"
#include "KROMathBox.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPlane.h"
#include "KROPoint.h"
#include "KROSweepJournal.h"
#include "KROSweepLimit.h"
#include "KROTopologicalOperator.h"
#include "KROWire.h"
#include "KROSetOfCrvParams.h"
#include "KROSweepKinds.h"
#include "KROSweepSpec.h"
#include "KROTopBodyTools.h"
#include "KROVertex.h"

namespace {

// The element a limit stops at: its propagation body when it closes, else
// its limiting geometry.
KROGeometry* StopElement(const KROSweepLimit* limit) {
  if (limit->GetPropagationFlag() == Closing && limit->GetPropagationBody()) return limit->GetPropagationBody();
  return limit->GetLimit();
}

}  // namespace

KROSweepDefEngine::KROSweepDefEngine(KROGeoFactory* factory, KROBody* profile, KROBody* center,
                                     KROExtrudeDef* definition, KROPLXJournalList* journal)
    : KROSweepEngine(factory, profile, center, journal) {
  _existingOff = 1;
  _geoDef.reset(new KROSweepGeo2Def(_existingOff, definition, nullptr));
}

KROSweepDefEngine::KROSweepDefEngine(KROGeoFactory* factory, KROBody* profile, KROBody* center, KROExtruder* extruder,
                                     KROPLXJournalList* journal)
    : KROSweepEngine(factory, profile, center, journal) {
  _existingOff = 0;
  _geoDef.reset(new KROSweepGeo2Def(_existingOff, nullptr, extruder));
}

KROSweepDefEngine::~KROSweepDefEngine() { ForgetEdgesToBeCut(); }

void KROSweepDefEngine::ForgetEdgesToBeCut() {
  for (int32_t i = 1; i <= _edgesToBeCut.Size(); ++i) {
    delete _edgesToBeCut[i];
    _edgesToBeCut[i] = nullptr;
  }
  _edgesToBeCut = kro_brepops::KROListPtrEdgeToBeCut();
}

void KROSweepDefEngine::Clear() {
  KROSweepEngine::Clear();
  // The frame places the profile at the chain's start again.
  if (_placed && _geoDef) _geoDef->SetPlacement(nullptr);
  _placed = false;
  // A center prolonged or rebuilt for the run goes; the given one stays.
  if (_center && _givenCenter && _center != _givenCenter) {
    if (_factory->IsValidObject(_center)) KROTopologicalOperator(_factory).RemoveBody(_center);
    _center = _givenCenter;
  }
  ForgetEdgesToBeCut();
}

void KROSweepDefEngine::GeoExtrudeLate(kro_brepops::BrepCell* record) {
  KROCell* cell = record ? record->GetBCell() : nullptr;
  if (!cell) return;
  KROCell* pc = record->GetProfSpec()->GetCell();
  KROCell* cc = record->GetCntSpec()->GetCell();
  const bool corner = cc->GetDimension() == 0 && !IsCenterVertexC1(static_cast<KROVertex*>(cc));
  if (cell->GetGeometry() && !corner) return;
  KROSweepEngine::GeoExtrudeLate(record);
  // A profile edge at a corner of the center: its edge is cut where the
  // sweep object asks (an extruder only; a definition has no corners).
  if (!corner || pc->GetDimension() != 1 || cell->GetDimension() != 1 || !record->GetExtrude() ||
      !record->GetExtrude()->GetExtruded())
    return;
  KROSetOfCrvParams* breaks = nullptr;
  record->GetExtrude()->GetCuttingParams(breaks);
  if (breaks && breaks->GetNumberOfParams() > 0)
    _edgesToBeCut.Append(new kro_brepops::EdgeToBeCut(static_cast<KROEdge*>(cell), breaks));
}

void KROSweepDefEngine::NonIsoExtrude() {
  for (int32_t i = 1; i <= _edgesToBeCut.Size(); ++i) {
    const kro_brepops::EdgeToBeCut* record = _edgesToBeCut[i];
    KROEdge* edge = record ? record->GetEdge() : nullptr;
    KROSetOfCrvParams* breaks = record ? record->GetSetOfBreaks() : nullptr;
    if (!edge || !breaks) continue;
    KROCrvParam ps, pe;
    edge->GetVerticesParamsOnEdgeCurve(&ps, &pe);
    const double p = std::min(ps.GetParam(), pe.GetParam()), q = std::max(ps.GetParam(), pe.GetParam());
    std::vector<double> inside;
    for (int k = 1; k <= breaks->GetNumberOfParams(); ++k) {
      const double t = breaks->GetParam(k).GetParam();
      if (t > p && t < q) inside.push_back(t);
    }
    if (inside.empty()) continue;
    // The edge is split in place: an edge the result does not hold cannot be.
    if (!_result || !_result->HoldsCell(edge)) RaiseInternal(16, "TopOpIntBadGeometry");
    KROTopBodyTools::SplitEdge(_factory, _result, edge, inside, GetTopReport());
  }
}

void KROSweepDefEngine::SetCenter() {
  KRODomain* wire = _center->GetDomain(1);
  KROListPtr<KROCurve> curves;
  std::vector<int> orientations;
  for (int32_t i = 1; wire && i <= wire->GetNbCellUses(); ++i) {
    int16_t inWire = 1, onCurve = 1;
    auto* edge = static_cast<KROEdge*>(wire->GetCell(i, &inWire));
    curves.Append(edge->GetCurve(&onCurve));
    orientations.push_back((inWire == -1 ? -1 : 1) * (onCurve == -1 ? -1 : 1));
  }
  _geoDef->SetCenterCurves(curves, orientations);
  if (_placed) _geoDef->SetPlacement(&_placement);
  if (_existingOff) return;
  _geoDef->SetCenterBody(_center);
  _geoDef->SetProfileBody(_profile);
  _corners = KROListPtr<KROVertex>();
  _cornerEdges = KROListPtr<KROEdge>();
  _cornerLimits.clear();
  _geoDef->GetDiscontinuityVerticesOnCenter(_corners, _cornerEdges, _cornerLimits);
}

bool KROSweepDefEngine::IsCenterVertexC1(KROVertex* vertex) { return _corners.Locate(vertex) <= 0; }

void KROSweepDefEngine::GetCenterEdgeLimits(KROEdge* edge, KROCrvLimits& limits) {
  const int32_t at = _cornerEdges.Locate(edge);
  if (at > 0 && static_cast<size_t>(at) <= _cornerLimits.size()) {
    limits = _cornerLimits[static_cast<size_t>(at - 1)];
    return;
  }
  KROSweepEngine::GetCenterEdgeLimits(edge, limits);
}

KROMathTransformation KROSweepDefEngine::FrameAt(const KROMathPoint& point) const {
  if (_existingOff) return _geoDef->GetExtrudeDef()->GetFrame(point);
  return _geoDef->GetExtruder()->GetFrame(point);
}

int KROSweepDefEngine::FrameKind() const {
  if (_existingOff) return _geoDef->GetExtrudeDef() ? _geoDef->GetExtrudeDef()->GetKind() : 0;
  return _geoDef->GetExtruder() ? _geoDef->GetExtruder()->GetDefinition().GetKind() : 0;
}

KROMathBox KROSweepDefEngine::CarriedProfileBox(const KROMathPoint& point) {
  // A moved copy, reported nowhere (the dynamic transformation the
  // deprecated front forwards to, without its warning).
  std::unique_ptr<KRODynTransformation> move(KRODynCreateTransformation(_factory, _profile, nullptr));
  if (!move) RaiseInternal(16, "TopOpIntBadGeometry");
  move->SetReportMode(KRODynTransformation::KRODynReportDefault);
  move->SetTransformation(FrameAt(point));
  move->Run();
  KROBody* moved = move->GetResult();
  if (!moved) RaiseInternal(16, "TopOpIntBadGeometry");
  const KROMathBox box = BoxCalculation(moved);
  KROTopologicalOperator(_factory).RemoveBody(moved);
  return box;
}

void KROSweepDefEngine::CenterExtrapole() {
  SetVerifCenter();
  KROVertex *first = nullptr, *last = nullptr;
  KROEdge *e1 = nullptr, *e2 = nullptr;
  int16_t s1 = 0, s2 = 0;
  GetBodyExtremities(_center, first, e1, s1, last, e2, s2);
  // Offset limits stand at the center's ends; the others need the center
  // prolonged past what they stop at.
  int others = 0;
  for (KROLimit id : {Start, End}) {
    KROSweepLimit* limit = GetLimit(id);
    if (!limit) continue;
    if (limit->GetType() == OffsetFromProfile)
      limit->SetAssociateCell(id == Start ? first : last);
    else
      ++others;
  }
  // The frame is asked along the given center first.
  _placed = false;
  SetCenter();
  KROPLXJournalList* report = GetTopReport();
  _centerReportsFrom = report ? report->GetNbChildren() : 0;
  KROBody* extended = _center;
  // A frame turning about an axis carries the profile along circles about
  // it: the center goes on along its own circle (a straight prolongation
  // has no frame), by the angles the limits met beyond its ends ask.
  double angles[2] = {0.0, 0.0};
  if (others && FrameKind() == 2) {
    AnglesAboutAxis(first, last, angles);
    others = 0;
  }
  if (others) {
    KROExtrapolateBody op(_factory, _center, GetBodyCommonSupport(_center), GetTopReport(), 0.0);
    // The boxes and planes outlive the calls that hand them over.
    KROMathBox around[2], boxes[2];
    KROMathPlane planes[2];
    for (KROLimit id : {Start, End}) {
      KROSweepLimit* limit = GetLimit(id);
      if (!limit || limit->GetType() == OffsetFromProfile) continue;
      KROGeometry* element = StopElement(limit);
      if (!element) RaiseInput(2, "TopOpInInvalidProfileBody");
      KROVertex* vertex = id == Start ? first : last;
      if (!vertex || !vertex->GetPoint()) RaiseInternal(15, "TopOpIntBadTopology");
      const KROMathPoint p = vertex->GetPoint()->GetMathPoint();
      // The profile where the frame carries it at the vertex: its box about
      // the vertex.
      const KROMathBox box = CarriedProfileBox(p);
      const int k = id == Start ? 0 : 1;
      around[k] = KROMathBox(box.GetLow() - (p - KROMathPoint(0, 0, 0)), box.GetHigh() - (p - KROMathPoint(0, 0, 0)));
      if (auto* plane = dynamic_cast<KROPlane*>(element)) {
        planes[k] = plane->GetMathPlane();
        op.SetLimitToExtrapolate(vertex, &around[k], &planes[k], nullptr);
      } else {
        boxes[k] = BoxCalculation(element);
        op.SetLimitToExtrapolate(vertex, &around[k], &boxes[k]);
      }
      // A chain's frame carries the profile from where it lies, the given
      // center's first point: along the run prolonged before it, the frame
      // there translated back along the start tangent.
      if (id == Start && FrameKind() == 4) {
        _placed = true;
        _placement = p;
      }
    }
    op.Run();
    extended = op.GetResult();
  }
  KROBody* rebuilt = RebuildCenter(extended, angles[0], angles[1]);
  _centerReportsTo = report ? report->GetNbChildren() : 0;
  // The intermediate wire goes; the given center stays.
  if (extended != _center && extended != rebuilt) KROTopologicalOperator(_factory).RemoveBody(extended);
  _center = rebuilt;
  // The limits stand at the ends of the center swept. The prolonged wire is
  // a copy: an offset limit's end is there too, as a vertex of the copy.
  if (_center != _givenCenter) {
    GetBodyExtremities(_center, first, e1, s1, last, e2, s2);
    for (KROLimit id : {Start, End})
      if (KROSweepLimit* limit = GetLimit(id)) limit->SetAssociateCell(id == Start ? first : last);
  }
  // The orientation of the swept volumes, in the topological extrusion,
  // already asks the moving frame.
  SetCenter();
}

namespace {

constexpr double kTwoPi = 2.0 * KROPI;

// The angle of x about the axis (origin o, unit direction z) from the
// radial direction e1, turning about z (e2 = z ^ e1); false on the axis.
bool AngleAbout(const KROMathPoint& x, const KROMathPoint& o, const KROMathVector& z, const KROMathVector& e1,
                const KROMathVector& e2, double resolution, double& angle) {
  const KROMathVector w = x - o;
  const KROMathVector radial = w - z * (w * z);
  if (radial.Norm() <= resolution) return false;
  angle = std::atan2(radial * e2, radial * e1);
  return true;
}

// The angular sector [lo, lo + width] that points span about the axis (lo
// in (-pi, pi]): the circle less its widest gap between them. False when
// they surround the axis (no gap wider than a half turn) or one lies on it.
bool SectorAbout(const std::vector<KROMathPoint>& points, const KROMathPoint& o, const KROMathVector& z,
                 const KROMathVector& e1, const KROMathVector& e2, double resolution, double& lo, double& width) {
  std::vector<double> angles;
  for (const KROMathPoint& x : points) {
    double a = 0.0;
    if (!AngleAbout(x, o, z, e1, e2, resolution, a)) return false;
    angles.push_back(a);
  }
  if (angles.empty()) return false;
  std::sort(angles.begin(), angles.end());
  double gap = angles.front() + kTwoPi - angles.back();
  lo = angles.front();
  for (size_t i = 1; i < angles.size(); ++i)
    if (angles[i] - angles[i - 1] > gap) {
      gap = angles[i] - angles[i - 1];
      lo = angles[i];
    }
  if (gap <= KROPI) return false;
  width = kTwoPi - gap;
  return true;
}

std::vector<KROMathPoint> Corners(const KROMathBox& box) {
  std::vector<KROMathPoint> corners;
  for (int i = 0; i < 8; ++i)
    corners.emplace_back((i & 1 ? box.GetHigh() : box.GetLow()).GetX(), (i & 2 ? box.GetHigh() : box.GetLow()).GetY(),
                         (i & 4 ? box.GetHigh() : box.GetLow()).GetZ());
  return corners;
}

// The roots in [from, from + 2 pi) of a cos t + b sin t + c, in increasing
// order (none where the wave does not reach 0).
std::vector<double> WaveRoots(double a, double b, double c, double from) {
  std::vector<double> roots;
  const double r = std::hypot(a, b);
  if (r <= std::fabs(c) || r == 0.0) return roots;
  const double phase = std::atan2(b, a), spread = std::acos(-c / r);
  for (double t : {phase - spread, phase + spread}) {
    t = from + std::fmod(std::fmod(t - from, kTwoPi) + kTwoPi, kTwoPi);
    roots.push_back(t);
  }
  std::sort(roots.begin(), roots.end());
  return roots;
}

}  // namespace

void KROSweepDefEngine::AnglesAboutAxis(KROVertex* first, KROVertex* last, double angles[2]) {
  angles[0] = angles[1] = 0.0;
  const KROExtrudeDef* definition =
      _existingOff ? _geoDef->GetExtrudeDef() : (_geoDef->GetExtruder() ? &_geoDef->GetExtruder()->GetDefinition() : nullptr);
  const auto* circular = dynamic_cast<const KROExtrudeDefCircular*>(definition);
  if (!circular || !first || !last || !first->GetPoint() || !last->GetPoint()) return;
  const double resolution = _factory->GetResolution(0);
  const KROMathPoint o = circular->GetAxis().GetOrigin();
  const KROMathVector z(circular->GetAxis().GetThirdDirection());
  // The center's turn: the arc lengths of its edges over their radii, each
  // edge a circle about the axis.
  KRODomain* wire = _center->GetDomain(1);
  double turn = 0.0;
  KROMathVector travel[2];
  for (int32_t i = 1; wire && i <= wire->GetNbCellUses(); ++i) {
    int16_t inWire = 1, onCurve = 1;
    auto* edge = static_cast<KROEdge*>(wire->GetCell(i, &inWire));
    KROEdgeCurve* curve = edge->GetCurve(&onCurve);
    auto* circle = curve ? dynamic_cast<KROCircle*>(curve->GetReferenceCurve()) : nullptr;
    KROCrvParam ps, pe;
    if (!circle || !edge->GetVerticesParamsOnEdgeCurve(&ps, &pe)) return;
    const KROMathAxis axis = circle->GetAxis();
    if ((KROMathVector(axis.GetThirdDirection()) ^ z).Norm() > _factory->GetResolution(1)) return;
    const KROMathVector off = axis.GetOrigin() - o;
    if ((off - z * (off * z)).Norm() > resolution) return;
    turn += std::fabs(pe.GetParam() - ps.GetParam()) / circle->GetRadius();
    // The way the center runs at its first and last points.
    const double sense = (inWire == -1 ? -1.0 : 1.0) * (onCurve == -1 ? -1.0 : 1.0);
    for (int k : {0, 1}) {
      if ((k == 0 && i != 1) || (k == 1 && i != wire->GetNbCellUses())) continue;
      const KROMathPoint at = (k == 0 ? first : last)->GetPoint()->GetMathPoint();
      KROCrvParam t;
      double d = 0.0;
      if (!curve->GetParamOfPoint(at, t, nullptr, &d) || d > resolution) return;
      travel[k] = curve->EvalFirstDeriv(t) * sense;
    }
  }
  if (turn >= kTwoPi) return;
  double used = turn;
  for (KROLimit id : {End, Start}) {
    KROSweepLimit* limit = GetLimit(id);
    if (!limit || limit->GetType() == OffsetFromProfile) continue;
    KROGeometry* element = StopElement(limit);
    if (!element) RaiseInput(2, "TopOpInInvalidProfileBody");
    const int k = id == Start ? 0 : 1;
    const KROMathPoint p = (k == 0 ? first : last)->GetPoint()->GetMathPoint();
    // Angles grow from the end's point the way the prolongation turns:
    // on at the end, back at the start.
    const KROMathVector w = p - o;
    const KROMathVector radial = w - z * (w * z);
    const double rho = radial.Norm();
    if (rho <= resolution) continue;
    const KROMathVector e1 = radial * (1.0 / rho);
    double way = (z ^ e1) * travel[k];
    if (std::fabs(way) <= resolution) continue;
    way = (way > 0.0) == (k == 1) ? 1.0 : -1.0;
    const KROMathVector zs = z * way;
    const KROMathVector e2 = zs ^ e1;
    // The profile carried to the end: its sector there.
    const KROMathBox carried = CarriedProfileBox(p);
    double alo = 0.0, awidth = 0.0;
    if (!SectorAbout(Corners(carried), o, zs, e1, e2, resolution, alo, awidth)) continue;
    // The end goes past what it is to pass by 0.2 and half the profile's
    // size along the end's circle (the cut of a curved wall by a limit
    // lying closer to the end cap than the profile's size can leave it
    // whole).
    const double margin = (0.2 + 0.5 * (carried.GetHigh() - carried.GetLow()).Norm()) / rho;
    const double ahi = alo + awidth;
    // What is left of a full turn once the center and the profile's width
    // are swept.
    const double room = kTwoPi - used - awidth - margin;
    if (room <= 0.0) continue;
    double needed = 0.0;
    if (auto* plane = dynamic_cast<KROPlane*>(element)) {
      const KROMathPlane mp = plane->GetMathPlane();
      const KROMathVector n(mp.GetNormal());
      const KROMathPoint q = mp.GetOrigin();
      // Each corner of the profile's box turning about the axis: its
      // distance to the plane a cos t + b sin t + c. Met within the
      // center's turn (t in [-turn, 0]) or on both sides at the end: the
      // center is not prolonged there.
      bool met = false, crossed = false;
      int side = 0;
      for (const KROMathPoint& x : Corners(carried)) {
        const KROMathVector xw = x - o;
        const double h = xw * z;
        const KROMathVector xr = xw - z * h;
        const double a = xr * n, b = (zs ^ xr) * n, c = (o + z * h - q) * n;
        const int s = a + c > 0.0 ? 1 : -1;
        if (side != 0 && s != side) met = true;
        side = s;
        for (double t : WaveRoots(a, b, c, -turn))
          if (t <= 0.0) met = true;
        const std::vector<double> ahead = WaveRoots(a, b, c, 0.0);
        if (!ahead.empty()) {
          crossed = true;
          needed = std::max(needed, ahead.front());
        }
      }
      if (met || !crossed) continue;
    } else {
      double blo = 0.0, bwidth = 0.0;
      if (!SectorAbout(Corners(BoxCalculation(element)), o, zs, e1, e2, resolution, blo, bwidth)) continue;
      // The sector from the profile's leading side on: it must not reach
      // back into what the center sweeps.
      blo = ahi + std::fmod(std::fmod(blo - ahi, kTwoPi) + kTwoPi, kTwoPi);
      if (blo + bwidth > alo - turn + kTwoPi) continue;
      needed = blo + bwidth - alo;
    }
    angles[k] = std::min(needed + margin, room);
    used += angles[k];
  }
}

KROBody* KROSweepDefEngine::ProfileExtrapole(KROBody* profile) {
  KROVertex *first = nullptr, *last = nullptr;
  KROEdge *e1 = nullptr, *e2 = nullptr;
  int16_t s1 = 0, s2 = 0;
  GetBodyExtremities(profile, first, e1, s1, last, e2, s2);
  if (first == last) return profile;
  bool extending = false;
  for (KROLimit id : {StartProfile, EndProfile})
    extending = extending || (GetLimit(id) && GetLimit(id)->GetType() != OffsetFromProfile);
  if (!extending) return profile;
  // The frame is asked along the center (before its own extension).
  SetCenter();
  KROVertex *start = nullptr, *end = nullptr;
  GetBodyExtremities(_center, start, e1, s1, end, e2, s2);
  KROBody* current = profile;
  for (KROVertex* at : {start, end}) {
    if (!at || !at->GetPoint()) RaiseInternal(15, "TopOpIntBadTopology");
    // The limits as seen from the profile moved to that end of the center.
    const KROMathTransformation back = FrameAt(at->GetPoint()->GetMathPoint()).Inverse();
    KROBody* next = ProfileExtrapoleBasic(current, back);
    if (current != profile && current != next) KROTopologicalOperator(_factory).RemoveBody(current);
    current = next;
  }
  return current;
}

KROBody* KROSweepDefEngine::ProfileExtrapoleBasic(KROBody* profile, const KROMathTransformation& transformation) {
  KROVertex *first = nullptr, *last = nullptr;
  KROEdge *e1 = nullptr, *e2 = nullptr;
  int16_t s1 = 0, s2 = 0;
  GetBodyExtremities(profile, first, e1, s1, last, e2, s2);
  KROExtrapolateBody op(_factory, profile, GetBodyCommonSupport(profile), GetTopReport(), 0.0);
  // A straight end edge is replaced, as for the sweeps' closures.
  op.SetReplaceMode();
  KROMathBox around(KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 0));
  around.Inflate(0.2);
  // The boxes and planes outlive the calls that hand them over.
  KROMathBox boxes[2];
  KROMathPlane planes[2];
  for (KROLimit id : {StartProfile, EndProfile}) {
    KROSweepLimit* limit = GetLimit(id);
    if (!limit || limit->GetType() == OffsetFromProfile) continue;
    KROGeometry* element = StopElement(limit);
    if (!element) RaiseInput(2, "TopOpInInvalidProfileBody");
    const int k = id == StartProfile ? 0 : 1;
    KROVertex* vertex = k == 0 ? first : last;
    if (auto* plane = dynamic_cast<KROPlane*>(element)) {
      planes[k] = transformation * plane->GetMathPlane();
      op.SetLimitToExtrapolate(vertex, &around, &planes[k], nullptr);
      continue;
    }
    // The box of the element's eight corners moved.
    const KROMathBox box = BoxCalculation(element);
    for (int i = 0; i < 8; ++i) {
      const KROMathPoint corner((i & 1 ? box.GetHigh() : box.GetLow()).GetX(),
                                (i & 2 ? box.GetHigh() : box.GetLow()).GetY(),
                                (i & 4 ? box.GetHigh() : box.GetLow()).GetZ());
      boxes[k].AddInside(transformation * corner);
    }
    op.SetLimitToExtrapolate(vertex, &around, &boxes[k]);
  }
  op.Run();
  return op.GetResult();
}

void KROSweepDefEngine::Report() {
  KROSweepEngine::Report();
  KROPLXJournalList* report = GetTopReport();
  if (!report || _centerReportsTo <= _centerReportsFrom) return;
  // What the center's extension and rebuild reported of center cells that
  // nothing is then made from goes, back along the chain: the journal names
  // only cells the result comes from.
  for (bool dropped = true; dropped;) {
    dropped = false;
    std::vector<const KROGeometry*> origins;
    for (int i = 1; i <= report->GetNbChildren(); ++i) {
      std::vector<KROPLXJournalItem*> items;
      CollectItems(report->GetChild(i), items);
      for (const KROPLXJournalItem* item : items)
        if (item->IsActive())
          for (int32_t k = 1; k <= item->GetOldObjects().Size(); ++k) origins.push_back(item->GetOldObjects()[k]);
    }
    std::sort(origins.begin(), origins.end(), std::less<const KROGeometry*>());
    for (int i = _centerReportsFrom + 1; i <= _centerReportsTo && i <= report->GetNbChildren(); ++i) {
      KROPLXJournalItem* item = report->GetChild(i)->CastToReportItem();
      if (!item || !item->IsActive() || item->GetNewObjects().Size() == 0) continue;
      bool used = false, cells = false;
      for (int32_t k = 1; k <= item->GetNewObjects().Size(); ++k) {
        const KROGeometry* made = item->GetNewObjects()[k];
        if (!dynamic_cast<const KROCell*>(made)) continue;
        cells = true;
        used = used || std::binary_search(origins.begin(), origins.end(), made, std::less<const KROGeometry*>());
      }
      if (cells && !used) {
        item->SetActiveMode(0);
        dropped = true;
      }
    }
  }
  _centerReportsFrom = _centerReportsTo = 0;
}

void KROSweepDefEngine::CollectItems(KROPLXJournal* node, std::vector<KROPLXJournalItem*>& items) {
  if (!node) return;
  if (KROPLXJournalItem* item = node->CastToReportItem()) {
    items.push_back(item);
    return;
  }
  if (KROPLXJournalList* list = node->CastToReportList())
    for (int i = 1; i <= list->GetNbChildren(); ++i) CollectItems(list->GetChild(i), items);
}

KROBody* KROSweepDefEngine::RebuildCenter(KROBody* center, double before, double after) {
  KRODomain* wire = center->GetDomain(1);
  bool reversed = before > 0.0 || after > 0.0;
  for (int32_t i = 1; i <= wire->GetNbCellUses(); ++i) {
    int16_t onCurve = 1;
    static_cast<KROEdge*>(wire->GetCell(i))->GetCurve(&onCurve);
    reversed = reversed || onCurve == -1;
  }
  // The given center with every edge along its curve is swept as it is.
  if (!reversed && center == _givenCenter) return center;
  // A new wire of new edges on the same curves, each running along its
  // curve (entered the other way where the old one ran against it), and
  // new vertices, each reported made from the cell it replaces. A wire the
  // extension built is rebuilt so too: the sweep needs its joints as a
  // wire made of edge curves and points on them binds them.
  KROBody* body = _factory->CreateBody();
  KROWire* rebuilt = body->CreateWire();
  body->AddDomain(rebuilt);
  std::vector<std::pair<KROVertex*, KROVertex*>> made;
  KROEdge* edge = nullptr;
  const auto image = [&](KROVertex* old) {
    for (const auto& pair : made)
      if (pair.first == old) return pair.second;
    KROVertex* fresh = body->CreateVertex();
    fresh->SetPoint(_factory->CreateMacroPoint());
    made.emplace_back(old, fresh);
    // A vertex nothing reported (the free end the extension made) comes
    // from the edge it ends.
    const KROPLXJournalList* report = GetTopReport();
    if (_givenCenter->HoldsCell(old) || (report && report->SearchReportsAbout(old)))
      _journal->AddCreation(old, fresh);
    else
      _journal->AddCreation(edge, fresh);
    return fresh;
  };
  // A prolongation about the frame's axis: a new edge along the circle
  // about the axis from `from` (turning by `angle` the way `to` lies from
  // it, or away from it at the start), reported made from the edge it
  // prolongs, its free end too.
  KROVertex *first = nullptr, *last = nullptr;
  {
    KROEdge *e1 = nullptr, *e2 = nullptr;
    int16_t s1 = 0, s2 = 0;
    GetBodyExtremities(center, first, e1, s1, last, e2, s2);
  }
  const auto prolong = [&](KROVertex* end, double angle, bool atStart) {
    const auto* circular = dynamic_cast<const KROExtrudeDefCircular*>(
        _existingOff ? _geoDef->GetExtrudeDef()
                     : (_geoDef->GetExtruder() ? &_geoDef->GetExtruder()->GetDefinition() : nullptr));
    if (!circular || !end || !end->GetPoint()) RaiseInternal(15, "TopOpIntBadTopology");
    const KROMathPoint o = circular->GetAxis().GetOrigin();
    const KROMathVector z(circular->GetAxis().GetThirdDirection());
    const KROMathPoint p = end->GetPoint()->GetMathPoint();
    const KROMathPoint foot = o + z * ((p - o) * z);
    const KROMathVector radial = p - foot;
    const double rho = radial.Norm();
    // The center's way at the end about z.
    KROEdgeCurve* curve = edge->GetCurve();
    KROCrvParam t;
    double d = 0.0;
    if (rho <= _factory->GetResolution(0) || !curve || !curve->GetParamOfPoint(p, t, nullptr, &d))
      RaiseInternal(16, "TopOpIntBadGeometry");
    int16_t inWire = 1, onCurve = 1;
    for (int32_t i = 1; i <= wire->GetNbCellUses(); ++i)
      if (wire->GetCell(i, &inWire) == edge) break;
    edge->GetCurve(&onCurve);
    const double ccw = ((z ^ radial) * curve->EvalFirstDeriv(t)) * inWire * onCurve;
    // The new edge runs along its circle the way the center runs: from the
    // free end to the start, or from the end on.
    const KROMathVector zs = z * (ccw > 0.0 ? 1.0 : -1.0);
    const KROMathPoint from =
        atStart ? KROMathTransformation::Rotation(foot, KROMathDirection(zs), -angle) * p : p;
    const KROMathDirection e1(from - foot);
    const KROMathDirection e3(zs);
    KROCircle* circle = _factory->CreateCircle(KROMathAxis(foot, e1, KROMathDirection(e3 ^ e1), e3), rho, 0.0, angle);
    KROEdgeCurve* arc = _factory->CreateEdgeCurve(circle, 1);
    KROCrvLimits limits;
    arc->GetLimits(limits);
    KROVertex* free = body->CreateVertex();
    free->SetPoint(_factory->CreateMacroPoint());
    KROVertex* joined = image(end);
    KROVertex* vertices[2] = {atStart ? free : joined, atStart ? joined : free};
    const KROCrvParam ends[2] = {limits.GetLow(), limits.GetHigh()};
    KROEdge* along = body->CreateEdge();
    along->SetCurve(arc, 1);
    for (int k : {0, 1}) {
      KROPointOnEdgeCurve* on = _factory->CreatePointOnEdgeCurve(arc, ends[k], arc);
      static_cast<KROMacroPoint*>(vertices[k]->GetPoint())->AddPoint(on);
      along->AddBoundingCell(vertices[k], static_cast<int16_t>(k == 0 ? 1 : -1), nullptr, on);
    }
    rebuilt->AddCell(along, 1);
    _journal->AddCreation(edge, along);
    _journal->AddCreation(edge, free);
  };
  for (int32_t i = 1; i <= wire->GetNbCellUses(); ++i) {
    int16_t inWire = 1, onCurve = 1;
    edge = static_cast<KROEdge*>(wire->GetCell(i, &inWire));
    if (i == 1 && before > 0.0) prolong(first, before, true);
    KROEdgeCurve* curve = edge->GetCurve(&onCurve);
    KROVertex *from = nullptr, *to = nullptr;
    KROCrvParam atFrom, atTo;
    edge->GetVertices(&from, &to);
    if (!curve || !from || !to || !edge->GetVerticesParamsOnEdgeCurve(&atFrom, &atTo))
      RaiseInternal(15, "TopOpIntBadTopology");
    // Along the curve: from the old start, or from the old end where the
    // old edge ran against it.
    const bool against = onCurve == -1;
    KROVertex* low = image(against ? to : from);
    KROVertex* high = image(against ? from : to);
    KROEdge* along = body->CreateEdge();
    along->SetCurve(curve, 1);
    const KROCrvParam ends[2] = {against ? atTo : atFrom, against ? atFrom : atTo};
    KROVertex* vertices[2] = {low, high};
    for (int k : {0, 1}) {
      KROPointOnEdgeCurve* on = _factory->CreatePointOnEdgeCurve(curve, ends[k], curve);
      static_cast<KROMacroPoint*>(vertices[k]->GetPoint())->AddPoint(on);
      along->AddBoundingCell(vertices[k], static_cast<int16_t>(k == 0 ? 1 : -1), nullptr, on);
    }
    rebuilt->AddCell(along, static_cast<int16_t>(against ? -inWire : inWire));
    _journal->AddCreation(edge, along);
    if (i == wire->GetNbCellUses() && after > 0.0) prolong(last, after, false);
  }
  body->Completed(0, "KROSweepDef::CenterExtrapole()");
  return body;
}
