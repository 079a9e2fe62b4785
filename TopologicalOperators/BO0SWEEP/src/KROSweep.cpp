// The sweep operator: settings, the run's pipeline and its clean-up, the
// mapping between operand cells and generated cells, the journal (the
// relimitation and the boolean in KROSweepRelimit.cpp).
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

bool KROSweepEngine::HoldsCells(KROBody* body) {
  if (!body) return false;
  for (int32_t i = 1; i <= body->GetNbDomains(); ++i)
    if (body->GetDomain(i)->GetNbCellUses() > 0) return true;
  return false;
}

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
