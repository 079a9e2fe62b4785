// The prism: a profile swept along a straight direction between a start and
// an end offset; the center segment is built here from the two limits.
#include <algorithm>
#include <cmath>
#include <memory>

#include "KROBody.h"
#include "KRODynCreate.h"
#include "KROMathAxis.h"
#include "KROMathTransformation.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROLine.h"
#include "KROMacroPoint.h"
#include "KROMathBox.h"
#include "KROMathBox2D.h"
#include "KROMathLine.h"
#include "KROPointOnEdgeCurve.h"
#include "KROScopeExit.h"
#include "KROSweepKinds.h"
#include "KROKernelTolerances.h"
#include "KROTopologicalOperator.h"
#include "KROPLXJournalList.h"
#include "KROPLXJournal.h"
#include "KROFace.h"
#include "KROPolygon.h"
#include "KROPlane.h"
#include "KROMathPlane.h"
#include "KROSweepBoxes.h"
#include "KROSweepJournal.h"
#include "KROVertex.h"
#include "KROWire.h"

namespace {

// GetLength answers the extent this far in from each end.
constexpr double kLengthInset = 0.1;

}  // namespace

// Both limits begin as plain offsets holding the given start and end. Unless a limit is set to
// another type before the run, CenterExtrapole just reads these two values back and never measures
// the profile.
KROPrismEngine::KROPrismEngine(KROGeoFactory* factory, KROBody* profile, const KROMathDirection& direction,
                               double start, double end, KROPLXJournalList* journal)
    : KROSweepEngine(factory, profile, nullptr, journal), _direction(direction), _start(start), _end(end) {
  _type = KROSweepPrism;
  _existingOff = 0;
  SetLimit(Start, OffsetFromProfile, 0, start, nullptr, nullptr, Single, 0);
  SetLimit(End, OffsetFromProfile, 0, end, nullptr, nullptr, Single, 0);
  _geoDef.reset(new KROSweepGeo2Def(KROSweepPrism, KROMathAxis(), _existingOff, factory));
}

KROPrismEngine::~KROPrismEngine() { RemoveCenter(_ownCenter); }

// _start and _end are not reset here: CenterExtrapole writes both again from the limits on the
// next SweepCnt.
void KROPrismEngine::Clear() {
  KROSweepEngine::Clear();
  RemoveCenter(_ownCenter);
}

// Turns the two limits into the distances _start and _end along the direction. Offsets are read
// directly; other types are evaluated against the profile's box, which is why offsets are settled
// first: the opposite limit may be calculated from them.
void KROPrismEngine::CenterExtrapole() {
  int others = 0;
  for (KROLimit id : {Start, End}) {
    KROSweepLimit* limit = GetLimit(id);
    if (limit->GetType() != OffsetFromProfile) {
      ++others;
      continue;
    }
    // A reverted limit counts against the direction: an offset of 20 becomes -20.
    const double value = limit->IsAxisReverted() ? -limit->GetOffset() : limit->GetOffset();
    limit->SetExtraValue(value);
    (id == Start ? _start : _end) = value;
  }
  if (!others) return;
  const KROMathBox box = BoxCalculation(_profile);
  const KROMathLine axis(kro_brepops::BoxCenter(box), _direction);
  double a = 0.0, b = 0.0;
  kro_brepops::BoxRangeOnLine(box, axis, a, b);
  // The added 1.0 keeps the length positive for a flat profile square to the direction, where b -
  // a is 0.
  const double length = b - a + 1.0;
  const KROMathBox2D footprint = kro_brepops::BoxFootprint(box, axis);
  double low[2], high[2], result[2];
  // Index 0 must be the start and 1 the end, as the branches below read low, high and result that
  // way.
  for (int id : {0, 1})
    result[id] = GetLimit(id)->ExtraEvaluation(&footprint, &axis, length, low[id], high[id]);
  KROSweepLimit* start = GetLimit(Start);
  KROSweepLimit* end = GetLimit(End);
  const bool startOffset = start->GetType() == OffsetFromProfile, endOffset = end->GetType() == OffsetFromProfile;
  if (startOffset) {
    _end = end->ExtraCalculation(_start, low[1], high[1], result[1]);
    end->SetExtraValue(_end);
  } else if (endOffset) {
    _start = start->ExtraCalculation(_end, low[0], high[0], result[0]);
    start->SetExtraValue(_start);
  } else {
    // With no offset to lean on, the center covers both ranges: lows -30 and 2 with highs 10 and
    // 50 give -30 to 50.
    _start = std::min(low[0], low[1]);
    _end = std::max(high[0], high[1]);
    for (KROSweepLimit* limit : {start, end})
      if (limit->GetType() == NextAlongAxis || limit->GetType() == ThruNextAlongAxis ||
          limit->GetType() == LastAlongAxis)
        limit->SetExtraValue(limit->IsAxisReverted() ? _start : _end);
  }
}

// Builds the center as one straight edge through the world origin, not through the profile; only
// its direction and its two signed distances matter. The end may lie below the start, since only
// the absolute length is checked.
KROBody* KROPrismEngine::SweepCnt(KROGeoFactory* factory) {
  CenterExtrapole();
  // Offsets that are not finite numbers bound no prism.
  if (!std::isfinite(_start) || !std::isfinite(_end)) RaiseInput(10, "TopOpInInvalidGeometry");
  // Offsets kept inside the model space.
  const double bound = factory->GetModelSize() + factory->GetSmallLengthTolerance();
  // Each distance is scaled down until its largest component fits the bound. With bound 1000,
  // direction (0.6, 0.8, 0) and distance 2000, x allows 1666.7 and y allows 1250, so 1250 stays.
  // The factor is positive, so the sign is kept.
  for (double* t : {&_start, &_end}) {
    const KROMathVector at = *t * KROMathVector(_direction);
    for (double c : {at.GetX(), at.GetY(), at.GetZ()})
      if (std::fabs(c) > bound) {
        const double candidate = bound / std::fabs(c) * *t;
        if (std::fabs(candidate) < std::fabs(*t)) *t = candidate;
      }
  }
  // A prism of no length has no volume to make.
  if (std::fabs(_end - _start) <= factory->GetResolution(0)) RaiseInput(10, "TopOpInInvalidGeometry");
  KROGeoFactory* scratch = factory->GetImplicitFactory();
  const KROMathPoint origin(0.0, 0.0, 0.0);
  const KROMathPoint p0 = origin + _start * KROMathVector(_direction);
  const KROMathPoint p1 = origin + _end * KROMathVector(_direction);
  KROBody* body = scratch->CreateBody();
  // Recorded before anything is added, so Clear or the destructor can remove the body even when a
  // later step raises.
  _ownCenter = body;
  KROWire* wire = body->CreateWire();
  body->AddDomain(wire);
  KROLine* line = scratch->CreateLine(p0, p1);
  KROEdgeCurve* curve = scratch->CreateEdgeCurve(line, 1);
  KROEdge* edge = body->CreateEdge();
  edge->SetCurve(curve, 1);
  wire->AddCell(edge, 1);
  KROVertex* vertices[2];
  const KROCrvParam params[2] = {line->GetStartParam(), line->GetEndParam()};
  for (int i : {0, 1}) {
    vertices[i] = body->CreateVertex();
    KROMacroPoint* macro = scratch->CreateMacroPoint();
    vertices[i]->SetPoint(macro);
    KROPointOnEdgeCurve* on = scratch->CreatePointOnEdgeCurve(line, params[i], curve);
    macro->AddPoint(on);
    // The edge leaves its first vertex (1) and arrives at its second (-1), matching the order of
    // p0 and p1.
    edge->AddBoundingCell(vertices[i], static_cast<int16_t>(i == 0 ? 1 : -1), nullptr, on);
  }
  // For sweep type 5 the edge is left out of the journal; the two vertices are recorded
  // regardless.
  if (GetSweepType() != 5) _journal->AddCenterEdge(0, edge);
  _journal->AddCenterVertex(1, vertices[0]);
  _journal->AddCenterVertex(2, vertices[1]);
  for (KROLimit id : {Start, End}) {
    KROSweepLimit* limit = GetLimit(id);
    // The comparison is exact: a limit whose extra value equals neither distance gets no vertex
    // here.
    if (limit->GetExtraValue() == _start) limit->SetAssociateCell(vertices[0]);
    if (limit->GetExtraValue() == _end) limit->SetAssociateCell(vertices[1]);
  }
  body->Completed(0, "KROPrism::SweepCnt()");
  _givenCenter = body;
  return body;
}

void KROSweepEngine::LengthAlong(const KROMathPoint& point, const KROMathDirection& direction, double& min,
                                 double& max) const {
  // Measured in the frame of the point and the direction: a moved copy of
  // the result, whose box along z is the result's extent along the
  // direction (the world box's shadow on the direction is longer for any
  // direction off the world axes).
  const KROMathVector g(direction);
  // The helper axis is chosen away from the unit direction so the cross product cannot vanish: its
  // length is above 0.8 with the x axis and at least 0.6 with the y axis.
  KROMathVector first = std::fabs(g.GetX()) < 0.6 ? KROMathVector(1, 0, 0) ^ g : KROMathVector(0, 1, 0) ^ g;
  first = first * (1.0 / first.Norm());
  const KROMathVector second = g ^ first;
  const KROMathTransformation frame =
      KROMathTransformation::FromAxis(KROMathAxis(point, KROMathDirection(first), KROMathDirection(second),
                                                  direction))
          .Inverse();
  std::unique_ptr<KRODynTransformation> move(KRODynCreateTransformation(_factory, GetResult(), nullptr));
  if (!move) RaiseInternal(16, "TopOpIntBadGeometry");
  move->SetReportMode(KRODynTransformation::KRODynReportDefault);
  move->SetTransformation(frame);
  move->Run();
  KROBody* moved = move->GetResult();
  if (!moved) RaiseInternal(16, "TopOpIntBadGeometry");
  KROMathBox box;
  moved->GetBoundingBox(box);
  // The moved copy served only for its box, so it goes before the answer is formed.
  KROTopologicalOperator(_factory).RemoveBody(moved);
  // An extent from 0 to 50 is answered as 0.1 to 49.9.
  min = box.GetMin(2) + kLengthInset;
  max = box.GetMax(2) - kLengthInset;
}

// True when a limit stops on a body, or for a stiffener or cutting closure; RelimitByLimits then
// leaves the whole trim to RelimitByGraph.
bool KROPrismEngine::RelimitsOnGraph() const {
  return IsStiffener() || ClosureCuts() || StopBody(GetLimit(Start)) || StopBody(GetLimit(End));
}

// Trims the result in two passes, planes first and then faces, with the end limit working on _top
// and the start limit on _bottom.
void KROPrismEngine::RelimitByLimits() {
  if (RelimitsOnGraph()) {
    RelimitByGraph();
    return;
  }
  for (KROLimit id : {Start, End}) {
    KROPlane* plane = UntilPlane(GetLimit(id));
    if (!plane || !_result) continue;
    const KROMathVector d(_direction), n(plane->GetMathPlane().GetNormal());
    // A plane along the direction bounds nothing.
    if (std::fabs(n * d) <= kro_tol::AngularResolution(_factory)) RaiseInput(10, "TopOpInInvalidGeometry");
    // A skin of the plane over the result's shadow along the direction
    // (reported made from the plane) trims the result: the cells holding a
    // piece of the cap swept beyond it go.
    KROBody* skin = PlaneSkin(plane, d);
    KROListPtrKROCell faces;
    skin->GetAllCells(faces, 2);
    KROTopologicalOperator op(_factory);
    // Declared after op, which it uses, so the skin is removed on leaving the pass, even if the
    // trim raises.
    KROScopeExit dropSkin([&] { op.RemoveBody(skin); });
    TrimByFace(static_cast<KROFace*>(faces[1]), id == End ? _top : _bottom);
  }
  // A limit's own face trims directly, so there is no skin to build or remove.
  for (KROLimit id : {Start, End}) {
    KROFace* face = UntilFace(GetLimit(id));
    if (face && _result) TrimByFace(face, id == End ? _top : _bottom);
  }
}
