// The sweep operator: settings, the run's pipeline and its clean-up, the
// mapping between operand cells and generated cells, the journal.
#include "KROSweep.h"
#include "KROSweepKinds.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFactoryTransaction.h"
#include "KROGeoFactory.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROMathBox.h"
#include "KROPLXJournal.h"
#include "KROPlane.h"
#include "KROPolygon.h"
#include "KROPoint.h"
#include "KROFace.h"
#include "KROScopeExit.h"
#include "KROTopBodyTools.h"
#include "KROSearchPointOnFaces.h"
#include "KROSimplifyOperator.h"
#include "KROSweepBoxes.h"
#include "KROSweepJournal.h"
#include "KROSweepProfileChecks.h"
#include "KROSurface.h"
#include "KROSweepRelimit2.h"
#include "KROSweepSpec.h"
#include "KROSweepTrace.h"
#include "KROError.h"
#include "KROTopOpErrorCommon.h"
#include "KROTopOpInError.h"
#include "KROTopOpIntError.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"
#include "TopologicalOperatorsInternalError.h"

using kro_brepops::Brep;
using kro_brepops::BrepCell;
using kro_brepops::Spec;
using kro_brepops::SpecCell;

int32_t KRODebugSweep::ParseLevel(const char* text) {
  if (!text || !*text) return 0;
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (errno || *end || value < INT32_MIN || value > INT32_MAX) return 0;
  return static_cast<int32_t>(value);
}

int32_t KRODebugSweep::TraceOn = KRODebugSweep::ParseLevel(std::getenv("KROSWEEPTRACE"));

void KRODebugSweep::SetTraceLevel(int32_t level) {
  KROPLXOutput::_std_out << (level ? "*******  Dynamic Sweep Trace Activation   *******\n"
                                   : "******* Dynamic Sweep Trace Desactivation *******\n");
  TraceOn = level;
}

void KROSweepEngine::RaiseInput(int number, const char* key) {
  (new KROTopOpInError(number, key, KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
}

void KROSweepEngine::RaiseInternal(int number, const char* key) {
  (new KROTopOpIntError(number, key, KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
}

KROSweepEngine::KROSweepEngine(KROGeoFactory* factory, KROBody* profile, KROBody* center, KROPLXJournalList* journal)
    : _factory(factory), _givenProfile(profile), _givenCenter(center), _profile(profile), _center(center) {
  if (_factory) _result = _factory->CreateBody();
  _journal.reset(new kro_brepops::Journal(journal));
  _topReport = _journal->GetReport();
  SetLimit(Start, OffsetFromProfile, 0, 0.0, nullptr, nullptr, Single, 0);
  SetLimit(End, OffsetFromProfile, 0, 0.0, nullptr, nullptr, Single, 0);
  SetProfileClosure(0, nullptr);
}

KROSweepEngine::~KROSweepEngine() { RemoveClosedProfile(); }

void KROSweepEngine::SetProfile(KROBody* profile) { _profile = _givenProfile = profile; }

void KROSweepEngine::SetLimit(KROLimit id, KROLimitType type, unsigned char axisReverted, double offset,
                              KROGeometry* limit, KROBody* propagationBody, KROPropagationType propagation,
                              unsigned char thickness) {
  if (id < Start || id > EndProfile) return;
  _limits[id].reset(new KROSweepLimit(id, type, axisReverted, offset, limit, propagationBody, propagation, thickness));
}

void KROSweepEngine::SetLimit(KROLimit id, KROLimitType type, unsigned char axisReverted, double offset,
                              KROListPtrKROCell& cells, KROBody* propagationBody, KROPropagationType propagation,
                              unsigned char thickness) {
  if (id < Start || id > EndProfile) return;
  _limits[id].reset(new KROSweepLimit(id, type, axisReverted, offset, cells, propagationBody, propagation, thickness));
}

KROSweepLimit* KROSweepEngine::GetLimit(int id) const { return id >= 0 && id <= 3 ? _limits[id].get() : nullptr; }

void KROSweepEngine::SetProfileClosure(unsigned char closure, KROBody* body) {
  _closure = closure;
  if (GetSweepType() == KROSweepRevolution) return;
  for (KROLimit id : {StartProfile, EndProfile}) {
    if (closure)
      SetLimit(id, LastAlongAxis, 0, 0.0, body, body, Closing, 0);
    else
      _limits[id].reset();
  }
}

void KROSweepEngine::SetBoolean(KROBoolType type, KROBody* operand) {
  _operand.reset(new kro_brepops::SweepOper(type, operand));
}

KROBody* KROSweepEngine::GetBoolean(int& type) const {
  type = _operand ? _operand->GetType() : 0;
  return _operand ? static_cast<KROBody*>(_operand->GetBody()) : nullptr;
}

KROSweepType KROSweepEngine::GetSweepType() const {
  switch (_type) {
    case 0:
      return KROSweepGeneral;
    case 1:
    case 2:
    case 3:
    case 5:
      return static_cast<KROSweepType>(_type);
    default:
      return static_cast<KROSweepType>(0);
  }
}

namespace {

bool HoldsCells(KROBody* body) {
  if (!body) return false;
  for (int32_t i = 1; i <= body->GetNbDomains(); ++i)
    if (body->GetDomain(i)->GetNbCellUses() > 0) return true;
  return false;
}

}  // namespace

KROBody* KROSweepEngine::GetResult() const {
  if (!HoldsCells(_result)) RaiseInput(10, "TopOpInInvalidGeometry");
  return _result;
}

KROBody* KROSweepEngine::GetBooleanResult() const {
  if (!HoldsCells(_booleanResult))
    (new TopologicalOperatorsInternalError(0x20005, "BadSweepTopology", "TopologicalOperators"))
        ->Throw(__FILE__, __LINE__, nullptr);
  return _booleanResult;
}

// ---------------------------------------------------------------- run

void KROSweepEngine::Run() {
  // What needs the relimitation (limits other than offsets, an operand)
  // or the thickness is refused before anything is built.
  // A limit stopping on a body needs one.
  for (const auto& limit : _limits)
    if (limit && limit->GetType() != OffsetFromProfile && !limit->GetLimit() && !limit->GetListOfLimitCells() &&
        !(limit->GetType() != Until && limit->GetPropagationBody()))
      RaiseInput(2, "TopOpInInvalidProfileBody");
  // Cells other than faces stand for no body without a propagation body.
  for (const auto& limit : _limits)
    if (limit && limit->GetType() == Until && CellsWithoutBody(limit.get())) RaiseInput(2, "TopOpInInvalidProfileBody");
  // Every kind stops at planes, faces and bodies.
  int active = 0, planes = 0;
  for (const auto& limit : _limits) {
    if (limit && limit->GetThickness()) RaiseInternal(14, "TopOpIntNotImplemented");
    // The closure consumes the profile limits it sets on its body.
    if (limit && _closure && limit->GetId() >= StartProfile && limit->GetPropagationFlag() == Closing) continue;
    if (limit && limit->GetType() != OffsetFromProfile) ++active;
    if (UntilPlane(limit.get()) || UntilFace(limit.get()) || UntilSurface(limit.get()) || UntilFaces(limit.get()) ||
        StopBody(limit.get()))
      ++planes;
  }
  if (active && !_extrapolationOnly && planes != active) RaiseInternal(14, "TopOpIntNotImplemented");
  // The analysis of the limits' bodies, a plane or a face standing for the
  // skin made of it. Locations (Until limits on bodies besides the
  // reference) are remembered for the relimitation, which splits them off;
  // the limits keep their types. A location among the profile limits trims
  // the result by its body after the relimitation, the swept body kept
  // until then.
  KROLimitType types[4];
  for (int id = Start; id <= EndProfile; ++id) types[id] = _limits[id] ? _limits[id]->GetType() : OffsetFromProfile;
  _analysis = RelimitAnalyse(true);
  _keepSwept = false;
  for (int id = Start; id <= EndProfile; ++id) {
    _location[id] = _limits[id] && _limits[id]->GetType() != types[id];
    if (_location[id]) _limits[id]->SetType(types[id]);
    if (_location[id] && id >= StartProfile) _keepSwept = true;
  }
  _combinedOnGraph = false;
  _invariant = 0;
  // What a failed run made goes with it; a run that ends keeps it.
  KROFactoryTransaction made(_factory);
  {
    KROScopeExit failed(KROOnError, [&] {
      ReleaseSwept();
      RestoreSurfaceLimits();
      for (bool& location : _location) location = false;
      Clear2();
      Clear();
      // A run that fails leaves the result empty, not half built, and none
      // of the objects it made.
      try {
        made.RollBack();
      } catch (...) {  // NOLINT: the run's own error is the one raised
      }
      if (!_factory->IsValidObject(_result)) _result = _factory->CreateBody();
      if (_booleanResult && !_factory->IsValidObject(_booleanResult)) _booleanResult = nullptr;
      if (_closedProfile && !_factory->IsValidObject(_closedProfile)) _closedProfile = nullptr;
      made.Commit();
    });
    // The surfaces of the other operands, which the geometric extrusion
    // takes in place of identical swept ones.
    if (!_existingOff) {
      _coOperands.RemoveAll();
      CoOperandsSurface(_coOperands);
      _geoDef->SetExistingSurfaces(&_coOperands);
    }
    _profile = SweepProf(_factory);
    _center = SweepCnt(_factory);
    MakeSelfSafe();
    SetVerifCenter();
    SetVerifProfile();
    _profileSpec.reset(new Spec(_profile));
    _centerSpec.reset(new Spec(_center));
    CreateBrep();
    _result = TopoExtrude(_center, _profile);
    FixDegenerateCells();
    GeoExtrude();
    PostGeoExtrude();
    SetLimitBrep();
    CloseLoops();
    HoldPCurves();
    Report();
    NonIsoExtrude();
    Clear2();
    if (_simplification) SimplifyBySurface();
    if (_result) _result->Completed(_freeze ? 1 : 0, "KROSweep");
    PrepareLimitSkins();
    if (RelimitsOnGraph()) PrepareSurfaceLimits();
    RelimitByLimits();
    TrimAtProfileLocations();
    ReleaseSwept();
    RelimitBoolean();
    made.Commit();
  }
  RestoreSurfaceLimits();
  for (bool& location : _location) location = false;
  Clear();
  // The relimitation and the booleans build new bodies: they are frozen as
  // the swept body was, also where they hold an operand's cells.
  for (KROBody* body : {_result, _booleanResult})
    if (_freeze && body && _factory->IsValidObject(body) && body->GetFreezeMode() == KROBodyFreezeOff) body->Freeze();
}

void KROSweepEngine::CoOperandsSurface(KROListPtr<KROSurface>& surfaces) {
  std::vector<KROBody*> bodies;
  const auto scan = [&bodies](KROBody* body) {
    if (body && std::find(bodies.begin(), bodies.end(), body) == bodies.end()) bodies.push_back(body);
  };
  if (_operand) scan(dynamic_cast<KROBody*>(_operand->GetBody()));
  for (const auto& limit : _limits) {
    if (!limit || limit->GetType() == OffsetFromProfile) continue;
    KROGeometry* element = limit->GetLimit();
    if (auto* body = dynamic_cast<KROBody*>(element)) scan(body);
    scan(limit->GetPropagationBody());
    if (auto* surface = dynamic_cast<KROSurface*>(element))
      if (surfaces.Locate(surface) <= 0) surfaces.Append(surface);
  }
  for (KROBody* body : bodies) CoOperandsSurface(body, surfaces);
}

void KROSweepEngine::CoOperandsSurface(KROBody* body, KROListPtr<KROSurface>& surfaces) {
  if (!body) return;
  KROListPtrKROCell faces;
  body->GetAllCells(faces, 2);
  for (int32_t i = 1; i <= faces.Size(); ++i) {
    KROSurface* surface = static_cast<KROFace*>(faces[i])->GetSurface();
    if (surface && surfaces.Locate(surface) <= 0) surfaces.Append(surface);
  }
}

KROBody* KROSweepEngine::StopBody(const KROSweepLimit* limit) {
  if (!limit || (limit->GetId() != Start && limit->GetId() != End)) return nullptr;
  const KROLimitType type = limit->GetType();
  if (type != NextAlongAxis && type != ThruNextAlongAxis && type != LastAlongAxis && type != Until) return nullptr;
  if (auto* body = dynamic_cast<KROBody*>(limit->GetLimit())) return body;
  return limit->GetPropagationBody();
}

bool KROSweepEngine::StopsOnGraph(const KROSweepLimit* limit) {
  return StopBody(limit) || UntilPlane(limit) || UntilFace(limit);
}

bool KROSweepEngine::RelimitsOnGraph() const {
  return ClosureCuts() || StopsOnGraph(GetLimit(Start)) || StopsOnGraph(GetLimit(End));
}

bool KROSweepEngine::SplitAtStart(std::vector<KROMathPoint>&, std::vector<KROMathVector>&) { return false; }

KROBody* KROSweepEngine::SplitAway(std::vector<KROMathPoint>&, std::vector<KROMathVector>&, std::vector<KROMathPoint>&,
                                   bool&) {
  return nullptr;
}

void KROSweepEngine::PrepareSurfaceLimits() {
  for (KROLimit id : {Start, End}) {
    KROSweepLimit* limit = GetLimit(id);
    KROPlane* plane = UntilPlane(limit);
    KROFace* face = UntilFace(limit);
    if ((!plane && !face) || (face && limit->GetPropagationBody())) continue;
    KROBody* skin = nullptr;
    for (const PreparedLimit& done : _prepared)
      if (done.given == limit->GetLimit()) skin = done.skin;
    if (!skin && plane) skin = PlaneSkin(plane, KROMathVector(plane->GetMathPlane().GetNormal()));
    if (!skin) {
      // The caller's face itself, in a skin of its own.
      KROListPtrKROCell faces;
      faces.Append(face);
      skin = KROTopBodyTools::BuildBody(_factory, faces);
    }
    _prepared.push_back(PreparedLimit{limit, limit->GetLimit(), limit->GetLimitInitial(), skin});
    limit->SetLimit(skin);
  }
}

void KROSweepEngine::RestoreSurfaceLimits() {
  KROTopologicalOperator op(_factory);
  std::vector<KROBody*> removed;
  for (const PreparedLimit& done : _prepared) {
    done.limit->RestoreLimit(done.given, done.initial);
    if (std::find(removed.begin(), removed.end(), done.skin) != removed.end()) continue;
    removed.push_back(done.skin);
    if (dynamic_cast<KROSurface*>(done.given) && _factory->IsValidObject(done.skin))
      kro_brepops::ReportUnusedSkinFaces(_topReport, done.skin);
    if (_factory->IsValidObject(done.skin)) op.RemoveBody(done.skin);
  }
  _prepared.clear();
}

void KROSweepEngine::RelimitByGraph() {
  if (!_result) return;
  KROBody* relimited = nullptr;
  KROBody* split = nullptr;
  KROTopologicalOperator op(_factory);
  const int reported = _topReport ? _topReport->GetNbChildren() : 0;
  {
    // On an error nothing of the swept body stays: the result is left
    // empty, after the split goes.
    KROScopeExit empty(KROOnError, [&] {
      op.RemoveBody(_result);
      _result = _factory->CreateBody();
    });
    KROScopeExit dropSplit([&] { op.RemoveBody(split); });
    for (;;) {
      try {
        relimited = RelimitOnce(split);
        break;
      } catch (KROErrorThrow& raised) {
        // A split skin crossing a limit's body outside the sweep fails the
        // cut: a narrower one is tried, what the failed try reported gone.
        const KROError* error = raised.Get();
        if (!split || !error || std::string(error->GetMsgId()) != "TopOpIntShell" || !NarrowSplit()) throw;
        op.RemoveBody(split);
        split = nullptr;
        DropReportsSince(reported);
      }
    }
  }
  ReplaceResult(relimited);
}

KROBody* KROSweepEngine::RelimitOnce(KROBody*& split) {
  KROTopologicalOperator op(_factory);
  KROSweepRelimit2 relimit(_factory, this, _result, _topReport);
  for (KROLimit id : {Start, End}) relimit.SetLimitBody(id, StopBody(GetLimit(id)));
  bool fromProfile = false;
  // Where the split lies in each profile domain, the sweep's way there and,
  // for a split away from the profile, the profile's point.
  std::vector<KROMathPoint> starts, profiles;
  std::vector<KROMathVector> ways;
  if ((split = SplitAway(starts, ways, profiles, fromProfile))) {
    relimit.SetSplit(split, starts.front(), ways.front());
    if (fromProfile) relimit.SetReference(profiles.front());
    for (size_t k = 1; k < starts.size(); ++k)
      relimit.AddSplitPoint(starts[k], ways[k], fromProfile ? &profiles[k] : nullptr);
  } else if (SplitAtStart(starts, ways)) {
    relimit.SetSplit(_profile, starts.front(), ways.front());
    for (size_t k = 1; k < starts.size(); ++k) relimit.AddSplitPoint(starts[k], ways[k], nullptr);
  } else {
    relimit.SetEnds(_bottom, _top);
  }
  // The operand is combined in the same cut: in place of the relimited
  // sweep, or, for a virtual boolean with both results, beside it.
  KROBody* operand = _operand ? dynamic_cast<KROBody*>(_operand->GetBody()) : nullptr;
  const int type = _operand ? _operand->GetType() : 0;
  if (operand && (!_virtual || _both) && type >= KROBoolUnion && type <= KROBoolRemoval) {
    // The old shape turns the two results off where the relimitation
    // alone would give them; where the analysis leaves the combination to
    // a step of its own, that step still gives the boolean result.
    const bool oldShape = _virtual && _analysis == 0 && (_oldShape || KROSweepLimit::OldShapeOn);
    if (_virtual && !oldShape) {
      _ownBooleanReport.reset(new KROPLXJournalList());
      _booleanReport = _ownBooleanReport.get();
    }
    relimit.SetOperand(operand, type, _virtual, _booleanReport);
    relimit.SetOldShapeRequested(oldShape ? 1 : 0);
    _combinedOnGraph = true;
  }
  KROBody* relimited = relimit.Run();
  _invariant = relimit.InvariantResult() ? 1 : 0;
  const bool both = _combinedOnGraph && _virtual && relimit.IsBothResultMode();
  if (both) _booleanResult = relimit.GetBooleanResult();
  if (both && !HoldsCells(_booleanResult)) {
    op.RemoveBody(_booleanResult);
    _booleanResult = nullptr;
    op.RemoveBody(relimited);
    RaiseInput(10, "TopOpInInvalidGeometry");
  }
  return relimited;
}

void KROSweepEngine::ReplaceResult(KROBody* body) {
  KROTopologicalOperator op(_factory);
  if (_keepSwept && !_sweptKept)
    _sweptKept = _result;
  else
    op.RemoveBody(_result);
  _result = body;
  if (!HoldsCells(_result)) {
    op.RemoveBody(_result);
    _result = _factory->CreateBody();
    RaiseInput(10, "TopOpInInvalidGeometry");
  }
}

KROPlane* KROSweepEngine::UntilPlane(const KROSweepLimit* limit) {
  if (!limit || limit->GetType() != Until || limit->GetOffset() != 0.0 ||
      (limit->GetId() != Start && limit->GetId() != End))
    return nullptr;
  return dynamic_cast<KROPlane*>(limit->GetLimit());
}

KROFace* KROSweepEngine::UntilFace(const KROSweepLimit* limit) {
  if (!limit || limit->GetType() != Until || limit->GetOffset() != 0.0 ||
      (limit->GetId() != Start && limit->GetId() != End))
    return nullptr;
  const KROListPtrKROCell* cells = limit->GetListOfLimitCells();
  return cells && cells->Size() > 1 ? nullptr : dynamic_cast<KROFace*>(limit->GetLimit());
}

void KROSweepEngine::RelimitByLimits() {
  if (RelimitsOnGraph()) {
    RelimitByGraph();
    return;
  }
  for (KROLimit id : {Start, End}) {
    const KROListPtrKROCell& beyond = id == End ? _top : _bottom;
    if (KROFace* face = UntilFace(GetLimit(id))) {
      if (_result) TrimByFace(face, beyond);
      continue;
    }
    KROPlane* plane = UntilPlane(GetLimit(id));
    if (!plane || !_result) continue;
    KROBody* skin = PlaneSkin(plane, KROMathVector(plane->GetMathPlane().GetNormal()));
    KROListPtrKROCell faces;
    skin->GetAllCells(faces, 2);
    KROTopologicalOperator op(_factory);
    KROScopeExit dropSkin([&] { op.RemoveBody(skin); });
    TrimByFace(static_cast<KROFace*>(faces[1]), beyond);
  }
}

KROBody* KROSweepEngine::PlaneSkin(KROPlane* plane, const KROMathVector& along) {
  const KROMathPlane frame = plane->GetMathPlane();
  const KROMathVector n(frame.GetNormal());
  KROMathBox box;
  _result->GetBoundingBox(box);
  box.Inflate(kro_brepops::kSkinMargin);
  double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
  for (int k = 0; k < 8; ++k) {
    const KROMathPoint corner(box.GetMin(0) + ((k & 1) ? box.GetMax(0) - box.GetMin(0) : 0.0),
                              box.GetMin(1) + ((k & 2) ? box.GetMax(1) - box.GetMin(1) : 0.0),
                              box.GetMin(2) + ((k & 4) ? box.GetMax(2) - box.GetMin(2) : 0.0));
    // The corner's shadow along the direction on the plane.
    const KROMathPoint on = corner + along * (((frame.GetOrigin() - corner) * n) / (along * n));
    const double u = (on - frame.GetOrigin()) * KROMathVector(frame.GetFirstDirection());
    const double v = (on - frame.GetOrigin()) * KROMathVector(frame.GetSecondDirection());
    u0 = k ? std::min(u0, u) : u;
    u1 = k ? std::max(u1, u) : u;
    v0 = k ? std::min(v0, v) : v;
    v1 = k ? std::max(v1, v) : v;
  }
  KROPlane* support = _factory->CreatePlane(frame.GetOrigin(), KROMathVector(frame.GetFirstDirection()),
                                            KROMathVector(frame.GetSecondDirection()));
  const KROSurParam corners[4] = {KROSurParam(u0, v0), KROSurParam(u1, v0), KROSurParam(u1, v1), KROSurParam(u0, v1)};
  KROPolygon skin(_factory, support, corners, 4, nullptr);
  if (_topReport) {
    KROListPtrKROGeometry olds, news;
    olds.Append(plane);
    news.Append(skin.GetFace());
    _topReport->Report(KROPLXJournal::Creation, olds, news);
  }
  return skin;
}

void KROSweepEngine::TrimByFace(KROFace* face, const KROListPtrKROCell& beyond) {
  // Without a far end nothing marks the side to drop.
  if (beyond.Size() == 0) RaiseInput(10, "TopOpInInvalidGeometry");
  KROListPtrKROCell faces;
  faces.Append(face);
  KROBody* skin = KROTopBodyTools::BuildBody(_factory, faces);
  KROPLXJournalList work;
  KROTopologicalOperator op(_factory, _topReport ? &work : nullptr);
  KROListPtrKROBody toTrim, tools;
  toTrim.Append(_result);
  tools.Append(skin);
  const KROListPtrKROCell none;
  KROBody* trimmed = nullptr;
  {
    KROScopeExit dropSkin([&] { op.RemoveBody(skin); });
    trimmed = op.Trim(toTrim, tools, beyond, none);
    kro_brepops::Journal::Transfer(work, _topReport, _result, _topReport);
  }
  ReplaceResult(trimmed);
}

void KROSweepEngine::ReleaseSwept() {
  _keepSwept = false;
  if (_sweptKept && _sweptKept != _result && _factory->IsValidObject(_sweptKept))
    KROTopologicalOperator(_factory).RemoveBody(_sweptKept);
  _sweptKept = nullptr;
}

void KROSweepEngine::TrimAtProfileLocations() {
  for (KROLimit id : {StartProfile, EndProfile}) {
    KROSweepLimit* limit = GetLimit(id);
    if (!_location[id] || !limit || !_result) continue;
    auto* body = dynamic_cast<KROBody*>(limit->GetLimit());
    if (!body) body = limit->GetPropagationBody();
    if (!body) RaiseInternal(14, "TopOpIntNotImplemented");
    // The cells the limit generated mark the side beyond its body: a piece
    // of an edge or a face of them always goes, a piece holding only one of
    // their vertices (a limit cell degenerate on the axis among them) goes
    // while another piece stays. Opposite an offset every one of them is of
    // the second kind.
    const KROSweepLimit* opposite = GetLimit(id == StartProfile ? EndProfile : StartProfile);
    const bool offset = !opposite || opposite->GetType() == OffsetFromProfile;
    KROListPtrKROCell cellsA, cellsB;
    const KROListPtrKROCell generated = limit->GetBrepCellList();
    // A corner of the swept body at the limit (a prism's) stands with the
    // edges it swept along the center, those of the swept body bounding
    // no cap face: once the ends are trimmed or relimited the corner is no
    // longer where the result is, its edge still is.
    KROBody* swept = _sweptKept ? _sweptKept : _result;
    KROListPtrKROCell caps;
    for (const KROListPtrKROCell* ends : {&_top, &_bottom})
      for (int32_t i = 1; i <= ends->Size(); ++i)
        if ((*ends)[i] && (*ends)[i]->GetDimension() == 2) caps.Append((*ends)[i]);
    for (int32_t i = 1; i <= generated.Size(); ++i) {
      KROCell* cell = generated[i];
      if (!cell) continue;
      if (offset || cell->GetDimension() == 0)
        cellsB.Append(cell);
      else
        cellsA.Append(cell);
      if (cell->GetDimension() != 0 || GetSweepType() != KROSweepPrism || !swept->HoldsCell(cell)) continue;
      KROListPtrKROCell edges;
      cell->GetBnddCells(swept, edges, 1);
      for (int32_t k = 1; k <= edges.Size(); ++k) {
        KROListPtrKROCell faces;
        edges[k]->GetBnddCells(swept, faces, 2);
        bool onCap = false;
        for (int32_t f = 1; f <= faces.Size() && !onCap; ++f) onCap = caps.Locate(faces[f]) > 0;
        if (!onCap) (offset ? cellsB : cellsA).Append(edges[k]);
      }
    }
    // A vertex the result no longer holds (degenerate on the axis, merged
    // into a cap) stands by the face its point lies on.
    KROListPtrKROCell held, faces;
    _result->GetAllCells(held, 0);
    _result->GetAllCells(faces, 2);
    KROListPtrKROFace candidates;
    for (int32_t i = 1; i <= faces.Size(); ++i) candidates.Append(static_cast<KROFace*>(faces[i]));
    for (int32_t i = cellsB.Size(); i >= 1; --i) {
      if (cellsB[i]->GetDimension() != 0 || held.Locate(cellsB[i]) > 0) continue;
      KROSurParam uv;
      long found = 0;
      KROCrvParam on;
      KROEdge* edge = nullptr;
      KROSearchPointOnFaces(_factory, &candidates, static_cast<KROVertex*>(cellsB[i]), &uv, &found, &on, &edge);
      if (found > 0) cellsB.Append(candidates[static_cast<int32_t>(found)]);
    }
    if (cellsA.Size() == 0 && cellsB.Size() == 0) RaiseInput(10, "TopOpInInvalidGeometry");
    KROPLXJournalList work;
    KROTopologicalOperator op(_factory, _topReport ? &work : nullptr);
    KROListPtrKROBody toTrim, tools;
    toTrim.Append(_result);
    tools.Append(body);
    KROBody* trimmed = op.Trim(toTrim, tools, cellsA, cellsB);
    MergeTrimmedEdges(trimmed, body, _topReport ? &work : nullptr);
    kro_brepops::Journal::Transfer(work, _topReport, _result, _topReport);
    ReplaceResult(trimmed);
  }
}

void KROSweepEngine::MergeTrimmedEdges(KROBody* trimmed, KROBody* tool, KROPLXJournalList* journal) {
  if (!trimmed) return;
  // The trim splits the straight edges the tool's faces cross, also where
  // what lay beyond went: the pieces left end to end on one line become
  // one edge again, as after the relimitation's cut. The bodies the
  // trimmed one may share faces with stay as they are.
  KROListPtrKROBody untouched;
  for (KROBody* body : {tool, _result, _sweptKept})
    if (body && body != trimmed && untouched.Locate(body) <= 0) untouched.Append(body);
  KROSimplifyOperator simplify(_factory, journal);
  simplify.SetBody(trimmed);
  simplify.SetUntouchedBodies(untouched);
  const int merges = simplify.MergeStraightEdges();
  if (kro_brepops::SweepTraceOn() && merges)
    KROPLXOutput::_std_out << "TrimAtProfileLocations : " << merges << " aretes fusionnees\n";
}

void KROSweepEngine::RelimitBoolean() {
  if (!_operand || !_result) return;
  const int type = _operand->GetType();
  if (type < KROBoolUnion || type > KROBoolRemoval || (_virtual && !_both) || _combinedOnGraph) return;
  auto* operand = dynamic_cast<KROBody*>(_operand->GetBody());
  if (!operand) RaiseInput(2, "TopOpInInvalidProfileBody");
  KROPLXJournalList* journal = _topReport;
  if (_virtual) {
    _ownBooleanReport.reset(new KROPLXJournalList());
    journal = _booleanReport = _ownBooleanReport.get();
  }
  KROTopologicalOperator op(_factory);
  KROBody* combined = Combine(static_cast<KROBoolType>(type), operand, _result, journal);
  if (!HoldsCells(combined)) {
    op.RemoveBody(combined);
    if (!_virtual) {
      op.RemoveBody(_result);
      _result = _factory->CreateBody();
    }
    RaiseInput(10, "TopOpInInvalidGeometry");
  }
  if (_virtual) {
    _booleanResult = combined;
    return;
  }
  op.RemoveBody(_result);
  _result = combined;
}

int KROSweepEngine::RelimitAnalyse(bool surfacesAsBodies) {
  std::vector<KROGeometry*> bodies;
  KROBody* operand = _operand ? dynamic_cast<KROBody*>(_operand->GetBody()) : nullptr;
  KROGeometry* reference = operand;
  KROGeometry* found = nullptr;
  int untils = 0;
  bool thickness = false;
  const auto bodyOf = [surfacesAsBodies](const KROSweepLimit* limit) -> KROGeometry* {
    auto* body = dynamic_cast<KROBody*>(limit->GetLimit());
    if (body) return body;
    if (limit->GetPropagationBody()) return limit->GetPropagationBody();
    // A plane or a face stands for the skin that will be made of it.
    if (surfacesAsBodies && limit->GetType() == Until &&
        (UntilPlane(limit) || UntilFace(limit) || UntilSurface(limit) || UntilFaces(limit)))
      return limit->GetLimit();
    return nullptr;
  };
  for (int id = Start; id <= EndProfile; ++id) {
    const KROSweepLimit* limit = GetLimit(id);
    if (!limit) continue;
    if (limit->GetThickness()) thickness = true;
    const KROLimitType type = limit->GetType();
    const bool axis = type == NextAlongAxis || type == ThruNextAlongAxis || type == LastAlongAxis;
    if (!axis && type != Until) continue;
    const bool cells = type == Until && (limit->GetListOfLimitCells() || dynamic_cast<KROCell*>(limit->GetLimit()));
    KROGeometry* body = bodyOf(limit);
    if (!body && !limit->GetLimit()) body = found;
    if (!body) RaiseInput(2, "TopOpInInvalidProfileBody");
    found = body;
    if ((axis || cells) && !reference) reference = body;
    if (!axis && !cells) ++untils;
    if (std::find(bodies.begin(), bodies.end(), body) == bodies.end()) bodies.push_back(body);
  }
  const auto mark = [&]() {
    for (int id = Start; id <= EndProfile; ++id) {
      KROSweepLimit* limit = GetLimit(id);
      if (limit && limit->GetType() == Until && bodyOf(limit) && bodyOf(limit) != reference)
        limit->SetType(LocationAlongAxis);
    }
    return 2;
  };
  if (bodies.empty()) return 0;
  if (bodies.size() == 1) {
    if (!operand) return thickness ? 1 : 0;
    if (operand == bodies.front()) return thickness ? 2 : 0;
    return thickness ? 2 : 1;
  }
  if (operand) {
    if (std::find(bodies.begin(), bodies.end(), operand) != bodies.end()) return mark();
    return thickness ? 2 : 1;
  }
  return untils == 2 ? 1 : mark();
}

KROBody* KROSweepEngine::Combine(KROBoolType type, KROBody* a, KROBody* b, KROPLXJournalList* journal) {
  KROPLXJournalList work;
  KROTopologicalOperator op(_factory, &work);
  KROBody* combined = type == KROBoolUnion          ? op.Union(a, b)
                      : type == KROBoolIntersection ? op.Inter(a, b)
                                                    : op.Diff(a, b);
  // The combination leaves a as it was when none of its faces comes from
  // b's alone: a union whose b lies inside a, a removal whose b does not
  // enter a (an intersection leaves something of both, or nothing).
  _invariant = type != KROBoolIntersection;
  KROListPtrKROCell faces;
  if (combined) combined->GetAllCells(faces, 2);
  for (int32_t i = 1; _invariant && i <= faces.Size(); ++i) {
    bool fromA = false, fromB = false;
    const KROListPtrKROGeometry firsts = work.FindFirsts(faces[i]);
    for (int32_t k = 1; k <= firsts.Size(); ++k) {
      auto* cell = dynamic_cast<KROCell*>(firsts[k]);
      fromA = fromA || (cell && a->HoldsCell(cell));
      fromB = fromB || (cell && b->HoldsCell(cell));
    }
    if (fromB && !fromA) _invariant = 0;
  }
  kro_brepops::Journal::Transfer(work, journal, _result, _topReport);
  return combined;
}

KROBody* KROSweepEngine::SweepProf(KROGeoFactory* factory) {
  if (!_profile) RaiseInput(2, "TopOpInInvalidProfileBody");
  if (_closure) {
    RemoveClosedProfile();
    _givenProfile = _profile;
    KROBody* faces = FaceProfile(_profile);
    return faces != _profile ? faces : ProfileClose(_profile);
  }
  (void)factory;
  return _profile;
}

void KROSweepEngine::GetProfileCell(KROListPtrKROCell& added, KROListPtrKROCell& given) {
  KROBody* swept = _closedProfile ? _closedProfile : _profile;
  if (!_closure || !swept || !_givenProfile) return;
  const double resolution = _factory->GetResolution(0);
  auto ends = [](KROCell* cell, KROMathPoint& a, KROMathPoint& b) {
    KROVertex *v0 = nullptr, *v1 = nullptr;
    static_cast<KROEdge*>(cell)->GetVertices(&v0, &v1);
    if (!v0 || !v1 || !v0->GetPoint() || !v1->GetPoint()) RaiseInput(2, "TopOpInInvalidProfileBody");
    a = v0->GetPoint()->GetMathPoint();
    b = v1->GetPoint()->GetMathPoint();
  };
  KROListPtrKROCell givenEdges, sweptEdges;
  _givenProfile->GetAllCells(givenEdges, 1);
  swept->GetAllCells(sweptEdges, 1);
  for (int32_t i = 1; i <= sweptEdges.Size(); ++i) {
    KROMathPoint a, b;
    ends(sweptEdges[i], a, b);
    bool kept = false;
    for (int32_t j = 1; j <= givenEdges.Size() && !kept; ++j) {
      KROMathPoint c, d;
      ends(givenEdges[j], c, d);
      kept = (a.DistanceTo(c) <= resolution && b.DistanceTo(d) <= resolution) ||
             (a.DistanceTo(d) <= resolution && b.DistanceTo(c) <= resolution);
    }
    (kept ? given : added).Append(sweptEdges[i]);
  }
}

KROBody* KROSweepEngine::SweepCnt(KROGeoFactory*) {
  if (!_center) RaiseInput(2, "TopOpInInvalidProfileBody");
  _givenCenter = _center;
  CenterExtrapole();
  return _center;
}

void KROSweepEngine::SetVerifCenter() {
  if (!_center || _center->GetNbDomains() != 1 || _center->GetDomain(1)->GetLowDimension() != 1)
    RaiseInput(8, "TopOpInInvalidCenterDimension");
  // A center crossing itself is no manifold wire: the sweep would run
  // through itself.
  if (kro_brepops::CrossingWire(_factory, _center)) RaiseInput(8, "TopOpInInvalidCenterDimension");
}

void KROSweepEngine::SetVerifProfile() {
  if (!_profile) RaiseInput(2, "TopOpInInvalidProfileBody");
  for (int32_t i = 1; i <= _profile->GetNbDomains(); ++i)
    if (_profile->GetDomain(i)->GetLowDimension() == 3) RaiseInput(7, "TopOpInInvalidDimension");
  // A face of no area, or bounded by edges crossing each other, sweeps no
  // solid.
  if (kro_brepops::FlatOrCrossingFace(_factory, _profile)) RaiseInput(2, "TopOpInInvalidProfileBody");
}

void KROSweepEngine::Clear() {
  // Frees only what the run made: the limits, the operand and the closed
  // profile's initial state stay for the getters until deletion.
  _profileSpec.reset();
  _centerSpec.reset();
  // The extruder forgets the co-operand surfaces, which the caller may
  // remove once the run is over.
  if (!_existingOff && _geoDef) _geoDef->SetExistingSurfaces(nullptr);
  // A closed profile stays for GetProfileCell until the next run or the
  // sweep's deletion.
  if (_profile != _givenProfile) _closedProfile = _profile;
  _profile = _givenProfile;
}

void KROSweepEngine::RemoveClosedProfile() {
  if (_closedProfile && _closedProfile != _givenProfile && _factory && _factory->IsValidObject(_closedProfile))
    _factory->Remove(_closedProfile, 0);
  _closedProfile = nullptr;
}

void KROSweepEngine::RemoveCenter(KROBody*& center) {
  KROGeoFactory* scratch = _factory ? _factory->GetImplicitFactory() : nullptr;
  if (center && scratch && scratch->IsValidObject(center)) scratch->Remove(center, 0);
  if (_center == center) _center = nullptr;
  center = nullptr;
}

void KROSweepEngine::Clear2() {
  for (auto& table : _tables) table.reset();
}

// ---------------------------------------------------------------- mapping

namespace {

// The numbered cell of an operand; none is an internal error.
SpecCell* OperandCell(const Spec* spec, const KROCell* cell, const char* trace) {
  SpecCell* found = spec ? spec->GetSpecCell(cell) : nullptr;
  if (!found) {
    if (kro_brepops::SweepTraceOn()) KROPLXOutput::_std_out << trace;
    (new KROTopOpIntError(16, "TopOpIntBadGeometry", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
  }
  return found;
}

}  // namespace

SpecCell* KROSweepEngine::GetCenter(const KROCell* cell) const {
  return OperandCell(_centerSpec.get(), cell, "erreur Get SpecCell sur la center curve\n");
}

SpecCell* KROSweepEngine::GetProfile(const KROCell* cell) const {
  return OperandCell(_profileSpec.get(), cell, "erreur Get SpecCell sur le profile body\n");
}

void KROSweepEngine::CreateBrep() {
  for (int c = 0; c <= 1; ++c)
    for (int p = 0; p <= 2; ++p)
      _tables[3 * c + p].reset(new Brep(_centerSpec->GetNbOfCell(c), _profileSpec->GetNbOfCell(p)));
}

BrepCell* KROSweepEngine::GetBrepCell(SpecCell* center, SpecCell* profile) {
  return GetTable(center->GetCell()->GetDimension(), profile->GetCell()->GetDimension())->GetBCell(center, profile);
}

BrepCell* KROSweepEngine::GetBrepCell(const KROCell* generated) const {
  const int d = generated ? generated->GetDimension() : -1;
  for (int c = d < 1 ? d : 1; c >= 0; --c) {
    const int p = d - c;
    if (p < 0 || p > 2 || !GetTable(c, p)) continue;
    if (BrepCell* record = GetTable(c, p)->SearchBrepCell(generated)) return record;
  }
  if (kro_brepops::SweepTraceOn()) KROPLXOutput::_std_out << "erreur Get BrepCell \n";
  RaiseInternal(16, "TopOpIntBadGeometry");
}

KROCell* KROSweepEngine::GetAssociateCntBrep(KRODomain* profileDomain, KROCell* center) {
  if (!profileDomain || profileDomain->GetNbCellUses() < 1) RaiseInput(2, "TopOpInInvalidProfileBody");
  return GetBrepCell(GetCenter(center), GetProfile(profileDomain->GetCell(1)))->GetBCell();
}

KROCell* KROSweepEngine::GetAssociateProfBrep(KROCell* profile) {
  const int32_t k = _centerSpec->GetNbOfCell(1) > 0 ? 1 : 0;
  SpecCell* vertex = _centerSpec->GetSpecCell(0, k);
  return vertex ? GetBrepCell(vertex, GetProfile(profile))->GetBCell() : nullptr;
}

void KROSweepEngine::GetBodyExtremities(KROBody* body, KROVertex*& first, KROEdge*& firstEdge, int16_t& firstSide,
                                        KROVertex*& last, KROEdge*& lastEdge, int16_t& lastSide) const {
  first = last = nullptr;
  if (!body || body->GetNbDomains() != 1) {
    if (body && body == _center) RaiseInput(3, "TopOpInNonConnexCenterBody ");
    RaiseInput(2, "TopOpInInvalidProfileBody");
  }
  KRODomain* wire = body->GetDomain(1);
  const int32_t n = wire->GetNbCellUses();
  if (wire->GetLowDimension() != 1 || n < 1) RaiseInput(2, "TopOpInInvalidProfileBody");
  int16_t o1 = 1, on = 1;
  firstEdge = static_cast<KROEdge*>(wire->GetCell(1, &o1));
  lastEdge = static_cast<KROEdge*>(wire->GetCell(n, &on));
  KROVertex *s = nullptr, *e = nullptr;
  if (n == 1) {
    // A wire running against its one edge starts at the edge's end.
    firstEdge->GetVertices(&first, &last);
    firstSide = 1;
    lastSide = -1;
    if (o1 == -1) {
      std::swap(first, last);
      std::swap(firstSide, lastSide);
    }
    return;
  }
  firstEdge->GetVertices(&s, &e);
  first = o1 == -1 ? e : s;
  firstSide = o1 == -1 ? -1 : 1;
  lastEdge->GetVertices(&s, &e);
  last = on == -1 ? s : e;
  lastSide = on == -1 ? 1 : -1;
}

void KROSweepEngine::GetCenterExtremities(KROVertex*& start, KROVertex*& end) const {
  KROEdge *e1 = nullptr, *e2 = nullptr;
  int16_t s1 = 0, s2 = 0;
  GetBodyExtremities(_center, start, e1, s1, end, e2, s2);
}

void KROSweepEngine::SetLimitBrep() {
  const int32_t domains = _profile->GetNbDomains();
  for (KROLimit id : {Start, End}) {
    KROSweepLimit* limit = _limits[id].get();
    if (!limit || !limit->GetAssociateCell()) continue;
    limit->SetBrepCellList(domains);
    for (int32_t i = 1; i <= domains; ++i)
      limit->SetBrepCell(i, GetAssociateCntBrep(_profile->GetDomain(i), limit->GetAssociateCell()));
  }
  for (KROLimit id : {StartProfile, EndProfile}) {
    KROSweepLimit* limit = _limits[id].get();
    if (!limit || !limit->GetAssociateCell()) continue;
    limit->SetBrepCellList(1);
    limit->SetBrepCell(1, GetAssociateProfBrep(limit->GetAssociateCell()));
  }
  KROVertex *start = nullptr, *end = nullptr;
  GetCenterExtremities(start, end);
  // A closed center (a full turn) has no ends.
  if (start == end) return;
  for (int32_t i = 1; i <= domains; ++i) {
    if (start) _bottom.Append(GetAssociateCntBrep(_profile->GetDomain(i), start));
    if (end) _top.Append(GetAssociateCntBrep(_profile->GetDomain(i), end));
  }
}

// ---------------------------------------------------------------- journal

void KROSweepEngine::Report() {
  // The faces a prism's extrusion found around its edges serve the report
  // alone, and only this run's.
  struct Forget {
    KROSweepEngine* sweep;
    ~Forget() {
      sweep->_pcurvesKnown = false;
      sweep->_edgeFaces.clear();
    }
  } forget{this};
  if (!_journal || !_result) return;
  // The number of faces an edge bounds: from that list when it holds the
  // edge (the faces of an edge are one run of it).
  const auto boundedCount = [this](KROCell* cell) {
    if (_pcurvesKnown) {
      auto f = _edgeFaces.begin();
      while (f != _edgeFaces.end() && f->edge != cell) ++f;
      if (f != _edgeFaces.end()) {
        int32_t count = 0;
        for (; f != _edgeFaces.end() && f->edge == cell; ++f)
          if (f->face) ++count;
        return count;
      }
    }
    return cell->GetNbBoundedCells(_result);
  };
  bool points = false;
  for (KROBody* body : {_givenProfile, _givenCenter})
    for (int32_t i = 1; body && i <= body->GetNbDomains(); ++i)
      if (body->GetDomain(i)->GetLowDimension() == 0) points = true;
  KROListPtrKROCell faces, others;
  for (int c = 0; c <= 1; ++c)
    for (int p = 0; p <= 2; ++p) {
      Brep* table = GetTable(c, p);
      const int d = c + p;
      // Volumes are named too, so that every cell of a swept solid has an
      // origin in the journal.
      if (!table || (d == 0 && !points)) continue;
      for (int32_t i = 0; i < table->GetNbOfCell(); ++i) {
        BrepCell* record = table->GetBCell(i);
        KROCell* cell = record ? record->GetBCell() : nullptr;
        // A prism's records' cells are all its result's until a cell is
        // removed after the extrusion.
        if (!cell || (!_pcurvesKnown && !_result->HoldsCell(cell))) continue;
        KROListPtrKROCell& done = d >= 2 ? faces : others;
        if (done.Locate(cell) > 0) continue;
        if (d < 2 && (d == 1 ? boundedCount(cell) : cell->GetNbBoundedCells(_result)) >= 2) continue;
        done.Append(cell);
        _journal->AddItem(record->GetCntSpec()->GetCell(), record->GetProfSpec()->GetCell(), cell);
      }
    }
  // A volume no record holds (the one a full turn's halves merge into)
  // comes from the center's first edge and the profile's first face.
  // The profile's faces are read only for such a volume. A prism's volumes
  // are its records' unless its extrusion merged them.
  KROListPtrKROCell volumes, profileFaces;
  if (!_pcurvesKnown || _mergedVolume) _result->GetAllCells(volumes, 3);
  bool profileRead = false;
  KRODomain* wire = _center && _center->GetNbDomains() ? _center->GetDomain(1) : nullptr;
  KROCell* centerEdge = wire && wire->GetNbCellUses() ? wire->GetCell(1) : nullptr;
  for (int32_t i = 1; i <= volumes.Size(); ++i) {
    if (faces.Locate(volumes[i]) != 0 || !centerEdge) continue;
    if (!profileRead && _profile) _profile->GetAllCells(profileFaces, 2);
    profileRead = true;
    if (profileFaces.Size()) _journal->AddItem(centerEdge, profileFaces[1], volumes[i]);
  }
  _journal->DropUnusedCenterCells();
  _journal->DropUnusedProfileCells(_result);
}
