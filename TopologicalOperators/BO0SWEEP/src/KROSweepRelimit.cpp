// The sweep's relimitation and boolean: the bodies its center limits stop
// at (planes and faces trimmed directly, bodies on the graph of pieces,
// surface limits made skins for it), the profile locations' trims, the
// analysis of what the relimitation leaves to the later steps, and the
// combination with the operand through the kernel's booleans.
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
