#include "KROParallelRibbon.h"

#include <algorithm>
#include <cmath>

#include "KROBody.h"
#include "KROKindCast.h"
#include "KROMathBox.h"
#include "KROTopTools.h"
#include "KROTopologicalOperator.h"
#include "KROConnect.h"
#include "KROConnectPiece.h"
#include "KROConnectTool.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROLaw.h"
#include "KROMacroPoint.h"
#include "KROMathConstants.h"
#include "KROPCurve.h"
#include "KROPoint.h"
#include "KROShell.h"
#include "KROSupContact.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopOpErrors.h"
#include "KROTopRibSupport.h"
#include "KROTopologicalUtilities.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "KROWireAnalysis.h"
#include "KROXParam.h"
#include "TopologicalOperatorsInternalError.h"

namespace {

// Bisection steps mapping a guide parameter back to a piece's parameter:
// each halves the interval, so 64 reach the double's precision on any
// range.
constexpr int kBisectionSteps = 64;
// A piece of a track inside its face.
constexpr int kSolInsideCode = 1;

[[noreturn]] void RaiseInternal(unsigned int number) {
  (new TopologicalOperatorsInternalError(number))->Throw(__FILE__, __LINE__, nullptr);
  __builtin_unreachable();
}

}  // namespace

// ---------------------------------------------------------------- init

KROParallelInit::KROParallelInit(KROPLXJournalList* journal, KROBody* ribbonBody, KROBody* wireBody, KROWire* wire,
                                 KROBody* supportBody, KROShell* supportShell, double distance, int side)
    : KROWireInit(journal, ribbonBody, wireBody, wire, supportBody, supportShell),
      _parallelWire(wire),
      _distance(distance),
      _law(nullptr),
      _edgeLaws(nullptr),
      _side(side) {}

KROParallelInit::KROParallelInit(KROPLXJournalList* journal, KROBody* ribbonBody, KROBody* wireBody, KROWire* wire,
                                 KROBody* supportBody, KROShell* supportShell, KROLaw* law, KROLaw** edgeLaws,
                                 int side)
    : KROWireInit(journal, ribbonBody, wireBody, wire, supportBody, supportShell),
      _parallelWire(wire),
      _distance(-1.0),
      _law(law),
      _edgeLaws(edgeLaws),
      _side(side) {}

KROParallelInit::~KROParallelInit() {
  _parallelWire = nullptr;
  _law = nullptr;
  _edgeLaws = nullptr;
}

void KROParallelInit::CheckBodies() {
  KROWireAnalysis analysis(_parallelWire, nullptr);
  if (analysis.IsG1()) return;
  // A closed wire broken only where it closes is one piece: its ends are
  // joined afterwards.
  if (_parallelWire->IsClosed() && analysis.GetBreakIndex() >= _parallelWire->GetNbCellUses()) return;
  KROTopOpInError* e = new KROTopOpInError(100, "TopOpInDiscontinuousGeometry", KRO_BREPOPS_CATALOG);
  for (const char* p : {"KROWire", "0", "KROParallel", "1"}) e->AddNLSParameter(p);
  e->Throw(__FILE__, __LINE__, nullptr);
}

void KROParallelInit::Init() {
  int16_t o = 1;
  KROCell* edge = _parallelWire->GetCell(1, &o);
  int16_t o1 = 1, o2 = 1;
  KROFace* face = FaceCarrying(edge, GetSupportShell(), &o1, &o2);
  if (!face) return;
  SetCurrent(edge, face);
  KROListPtrKROBody bodies;
  bodies.Append(GetWireBody());
  bodies.Append(GetSupportBody());
  KROListPtrKRODomain domains;
  domains.Append(_parallelWire);
  domains.Append(GetSupportShell());
  KRORawCollint orientations;
  orientations.Append(o * o1);
  orientations.Append(o2);
  SetSupportOrientations(o * o1, o2);
  KROBody* creation = GetWorkingBody();
  KROGeoFactory* factory = creation->GetFactory();
  KROParallelMacroTool* macro =
      _law ? new KROParallelMacroTool(factory, _law, _edgeLaws, _side, creation, bodies, domains, orientations, nullptr)
           : new KROParallelMacroTool(factory, _distance, _side, creation, bodies, domains, orientations, nullptr);
  if (_checkCurvature == 0) macro->SetCheckCurvature(0);
  SetMacroTool(macro);
  SetPendingRib(CreateNewRib(macro));
  if (!FirstFaceInit()) OtherFacesInit();
}

// --------------------------------------------------------- corner init

KROCornerInit::KROCornerInit(KROPLXJournalList* journal, KROBody* ribbonBody, KROBody* pointBody, KRODomain* centre,
                             KROBody* supportBody, KROShell* supportShell, double radius)
    : KROWireInit(journal, ribbonBody, pointBody, centre, supportBody, supportShell),
      _radius(radius),
      _centre(centre) {}

KROCornerInit::~KROCornerInit() { _centre = nullptr; }

void KROCornerInit::SetStartingPoints(const std::vector<std::vector<double>>& points) {
  _startingPoints.insert(_startingPoints.end(), points.begin(), points.end());
}

void KROCornerInit::Init() {
  int16_t o = 1;
  KROCell* vertex = _centre->GetCell(1, &o);
  int16_t og = 1, of = 1;
  KROFace* face = FaceCarrying(vertex, GetSupportShell(), &og, &of);
  if (!face) return;
  SetCurrent(vertex, face);
  KROListPtrKROBody bodies;
  bodies.Append(GetWireBody());
  bodies.Append(GetSupportBody());
  KROListPtrKRODomain domains;
  domains.Append(_centre);
  domains.Append(GetSupportShell());
  KRORawCollint orientations;
  orientations.Append(o * og);
  orientations.Append(of);
  SetSupportOrientations(o * og, of);
  KROBody* creation = GetWorkingBody();
  KROParallelMacroTool* macro = new KROParallelMacroTool(creation->GetFactory(), _radius, _side, creation, bodies,
                                                         domains, orientations, nullptr);
  if (!_startingPoints.empty()) macro->SetStartingPoints(&_startingPoints);
  SetMacroTool(macro);
  SetPendingRib(CreateNewRib(macro));
  if (!FirstFaceInit()) OtherFacesInit();
}

// ---------------------------------------------------------- macro tool

KROParallelMacroTool::KROParallelMacroTool(KROGeoFactory* factory, KROLaw* law, KROLaw** edgeLaws, int side,
                                           KROBody* creationBody, const KROListPtrKROBody& bodies,
                                           const KROListPtrKRODomain& domains, const KRORawCollint& orientations,
                                           const KRORawCollint* flags)
    : KROTopRibMacroTool(creationBody, 2, bodies, &domains, &orientations, flags),
      _law(law),
      _edgeLaws(edgeLaws),
      _side(side),
      _factory(factory) {
  PassSharpEdges();
  if (!_edgeLaws) {
    MakeIdentityLaws();
    _ownership = 1;
  }
}

KROParallelMacroTool::KROParallelMacroTool(KROGeoFactory* factory, double distance, int side,
                                           KROBody* creationBody, const KROListPtrKROBody& bodies,
                                           const KROListPtrKRODomain& domains, const KRORawCollint& orientations,
                                           const KRORawCollint* flags)
    : KROTopRibMacroTool(creationBody, 2, bodies, &domains, &orientations, flags),
      _law(factory->CreateConstantLaw(distance)),
      _edgeLaws(nullptr),
      _side(side),
      _ownership(2),
      _factory(factory) {
  PassSharpEdges();
  MakeIdentityLaws();
}

void KROParallelMacroTool::PassSharpEdges() {
  // A parallel runs on over the shell's sharp edges (a box's top onto its
  // wall) and from edge to edge of the guide at its tangent joints.
  SetSuppPropagType(1, 1);
  SetSuppPropagType(2, 1);
}

void KROParallelMacroTool::MakeIdentityLaws() {
  KRODomain* guide = GetSupportDomain(1);
  const int32_t n = std::max<int32_t>(1, guide ? guide->GetNbCellUses() : 1);
  KROLaw* identity = _factory->CreateLinearLaw();
  _ownedEdgeLaws.assign(static_cast<size_t>(n), identity);
  _edgeLaws = _ownedEdgeLaws.data();
}

KROParallelMacroTool::~KROParallelMacroTool() {
  _connects.clear();
  if (_ownership == 2 && _law) _factory->Remove(_law);
  if (_ownership > 0 && !_ownedEdgeLaws.empty()) _factory->Remove(_ownedEdgeLaws.front());
}

KROTopRibTool* KROParallelMacroTool::GetTool(KROTopRibSupport**, int32_t) {
  if (_tool) {
    _tool->Clear();
    return _tool;
  }
  _tool = new KROParallelTool(_factory, _law, _edgeLaws, _side, this, GetCreationBody(), GetSupportBody(),
                              GetSupportDomain());
  if (_checkCurvature == 0) _tool->SetCheckCurvature(0);
  AddTool(_tool);
  return _tool;
}

void KROParallelMacroTool::SaveConnect(KROConnect* connect) { _connects.emplace_back(connect); }

// ---------------------------------------------------------------- tool

KROParallelTool::KROParallelTool(KROGeoFactory* factory, KROLaw* law, KROLaw** edgeLaws, int side,
                                 KROParallelMacroTool* macro, KROBody* creationBody, const KROListPtrKROBody& bodies,
                                 const KROListPtrKRODomain& domains)
    : KROTopRibTool(macro, creationBody, bodies, domains), _factory(factory), _macro(macro), _side(side == -1 ? -1 : 1) {
  KRODomain* guide = domains.Size() > 0 ? domains[1] : nullptr;
  const int32_t n = guide ? guide->GetNbCellUses() : 0;
  const bool wire = guide && guide->GetLowDimension() == 1;
  double radius = 0.0;
  if (!wire && law) law->IsConstant(&radius);
  for (int32_t i = 0; i < n; ++i) {
    if (wire)
      _connectTools.emplace_back(new KROEuclidianParallelTool(static_cast<int>(_side), law, edgeLaws[i]));
    else
      _connectTools.emplace_back(new KROEuclidianCornerTool(static_cast<int>(_side), radius));
  }
}

KROParallelTool::~KROParallelTool() = default;

KROTopRibNuplet* KROParallelTool::CreateNuplet() {
  KROParallelNuplet* nuplet = new KROParallelNuplet;
  if (const std::vector<std::vector<double>>* points = _macro->GetStartingPoints()) nuplet->SetStartingPoints(points);
  return nuplet;
}

KROConnectTool* KROParallelTool::GetConnectTool(long index) const {
  if (_connectTools.empty()) return nullptr;
  const size_t i = index <= 1 ? 0 : static_cast<size_t>(index - 1);
  return i < _connectTools.size() ? _connectTools[i].get() : nullptr;
}

void KROParallelTool::SetCheckCurvature(long check) {
  if (check != 0) return;
  for (const std::unique_ptr<KROConnectTool>& t : _connectTools)
    if (KROEuclidianParallelTool* p = KROKindCast<KROEuclidianParallelTool>(t.get())) p->SetCheckTwist(0);
}

void KROParallelTool::SaveConnect(KROConnect* connect) { _macro->SaveConnect(connect); }

// -------------------------------------------------- geometric solution

KROParallelGeoNuplet::KROParallelGeoNuplet(KROConnectPiece* piece, KROGeoFactory* factory, KROEdgeCurve* guide,
                                           long orientation)
    : _mode(1), _piece(piece), _factory(factory), _orientation(orientation) {
  _curveTracks[0] = guide;
}

KROParallelGeoNuplet::KROParallelGeoNuplet(KROConnectPiece* piece, KROGeoFactory* factory, KROMacroPoint* point,
                                           long orientation)
    : _mode(0), _piece(piece), _factory(factory), _orientation(orientation) {
  _pointTracks[0] = point;
}

KROParallelGeoNuplet::~KROParallelGeoNuplet() = default;

KROGeometry* KROParallelGeoNuplet::BuildTrack(int i) {
  if (i == 1) return _piece->BuildTrack(1);
  return _mode == 1 ? _curveTracks[0] : _pointTracks[0];
}

KROGeometry* KROParallelGeoNuplet::GetTrack(int i) {
  if (i < 0 || i > 1) return nullptr;
  if (_curveTracks[i]) return _curveTracks[i];
  if (_pointTracks[i]) return _pointTracks[i];
  KROGeometry* g = BuildTrack(i);
  if (KROKindCast<KROCurve>(g))
    _curveTracks[i] = g;
  else
    _pointTracks[i] = g;
  return g;
}

KROPCurve* KROParallelGeoNuplet::GetReference(int i) {
  if (_mode != 1) return nullptr;
  KROEdgeCurve* ec = KROKindCast<KROEdgeCurve>(GetTrack(i));
  if (!ec) return KROKindCast<KROPCurve>(GetTrack(i));
  for (int k = 1; k <= ec->GetNbCurves(); ++k)
    if (KROPCurve* p = KROKindCast<KROPCurve>(ec->GetCurve(k))) return p;
  return nullptr;
}

int16_t KROParallelGeoNuplet::GetTrackDimension(int i) {
  GetTrack(i);
  return _curveTracks[i] ? 1 : 0;
}

void KROParallelGeoNuplet::SetTrack(int i, KROGeometry* track) {
  if (!KROKindCast<KROCurve>(track) || i < 0 || i > 1)
    (new KROTopOpIntError(51, "TopOpIntInvalidInput", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
  _curveTracks[i] = track;
  _pointTracks[i] = nullptr;
}

int32_t KROParallelGeoNuplet::GetSide(int) { return _orientation == 1 ? -1 : 1; }

int16_t KROParallelGeoNuplet::GetTrackOrientation(int i) {
  if (i != 0 || _mode != 1) return 1;
  double w0, w1;
  _piece->GetRange(w0, w1);
  const double t0 = _piece->GetPointOnTrack(0, w0).GetU(), t1 = _piece->GetPointOnTrack(0, w1).GetU();
  return t1 < t0 ? -1 : 1;
}

KROCrvParam* KROParallelGeoNuplet::GetEndParam(int i, int side) {
  if (_mode == 0 && i == 0) return nullptr;
  double w0, w1;
  _piece->GetRange(w0, w1);
  const double w = side * GetTrackOrientation(1) == 1 ? w1 : w0;
  KROCurve* track = KROKindCast<KROCurve>(GetTrack(1));
  KROCrvParam one(w, track);
  std::unique_ptr<KROCrvParam> p(new KROCrvParam(one));
  if (i == 0) {
    // Track 0's end on that side is where the guide is at that end of the
    // parallel, ordered along the guide.
    const double t0 = _piece->GetPointOnTrack(0, w0).GetU(), t1 = _piece->GetPointOnTrack(0, w1).GetU();
    const double t = side == -1 ? std::min(t0, t1) : std::max(t0, t1);
    p.reset(new KROCrvParam(t, static_cast<KROCurve*>(_curveTracks[0])));
  }
  // Callers keep the pointer while the nuplet lives; an end asked for again
  // (the piece unchanged) gets the object handed out before, so the list
  // holds each distinct end once rather than growing with the calls.
  for (const std::unique_ptr<KROCrvParam>& r : _returned)
    if (r->GetReference() == p->GetReference() && r->GetParam() == p->GetParam()) return r.get();
  _returned.push_back(std::move(p));
  return _returned.back().get();
}

void KROParallelGeoNuplet::GetPointOnTrack(int i, const KROCrvParam& p, int j, KROCrvParam& q) {
  if (i == j) {
    q = p;
    return;
  }
  if (GetTrackDimension(i) != 1 || GetTrackDimension(j) != 1) return;
  double w0, w1;
  _piece->GetRange(w0, w1);
  KROCurve* target = static_cast<KROCurve*>(GetTrack(j));
  // A piece on the guide's own parameter maps it affinely both ways.
  double scale = 1.0, offset = 0.0;
  const bool affine = _piece->GetParameterMap(0, scale, offset) == 1;
  if (i == 1) {
    const double w = std::min(std::max(p.GetParam(), w0), w1);
    q = KROCrvParam(affine ? (w - offset) / scale : _piece->GetPointOnTrack(0, w).GetU(), target);
    return;
  }
  if (affine) {
    q = KROCrvParam(std::min(std::max(scale * p.GetParam() + offset, w0), w1), target);
    return;
  }
  // From the guide to the parallel: the guide's parameter is monotone along
  // a piece (the piece ends where the parallel turns back), bisected.
  const double t = p.GetParam();
  double a = w0, b = w1;
  const double ta = _piece->GetPointOnTrack(0, a).GetU(), tb = _piece->GetPointOnTrack(0, b).GetU();
  const bool rising = tb >= ta;
  if ((rising && t <= ta) || (!rising && t >= ta)) {
    q = KROCrvParam(w0, target);
    return;
  }
  if ((rising && t >= tb) || (!rising && t <= tb)) {
    q = KROCrvParam(w1, target);
    return;
  }
  for (int k = 0; k < kBisectionSteps && b - a > 0.0; ++k) {
    const double m = 0.5 * (a + b);
    const double tm = _piece->GetPointOnTrack(0, m).GetU();
    if ((tm < t) == rising)
      a = m;
    else
      b = m;
  }
  q = KROCrvParam(0.5 * (a + b), target);
}

void KROParallelGeoNuplet::SetEndParam(long track, int side, const KROCrvParam& param) {
  if (track != 0) return;
  (side == -1 ? _trackStart : _trackEnd).reset(new KROCrvParam(param));
}

void KROParallelGeoNuplet::Deform(int side, const KROSurParam& target) {
  const KROSurParam* none[2] = {nullptr, nullptr};
  const KROSurParam* moved[2] = {nullptr, &target};
  const int end = side * GetTrackOrientation(1);
  _piece->Deform(end == -1 ? moved : none, end == -1 ? none : moved);
  _curveTracks[1] = nullptr;
  _onlyPiece = false;
}

// --------------------------------------------------------------- nuplet

KROParallelNuplet::KROParallelNuplet() : KROTopRibNuplet(2, _nupletSlots) {}

KROParallelNuplet::~KROParallelNuplet() { _startingPoints = nullptr; }

KROParallelTool* KROParallelNuplet::GetParallelTool() const { return static_cast<KROParallelTool*>(GetTool()); }

void KROParallelNuplet::Deform(int side, const KROSurParam& target) {
  if (KROParallelGeoNuplet* g = KROKindCast<KROParallelGeoNuplet>(GetGeoNuplet())) g->Deform(side, target);
}

KROConnect* KROParallelNuplet::CreateOpConnect() {
  KROParallelTool* tool = GetParallelTool();
  KROGeoFactory* factory = tool->GetParallelMacroTool()->GetCreationBody()->GetFactory();
  KROFace* face = static_cast<KROFace*>(GetSupp(2)->GetSuppCell());
  int16_t os = 1, of = 1;
  KROSurface* surface = face->GetSurface(&os);
  KRODomain* shell = tool->GetParallelMacroTool()->GetSupportDomain(2);
  if (!shell || !shell->Owns(face, &of) || (of != 1 && of != -1)) of = 1;
  const int sgn = of * os;
  KROSurLimits faceLimits;
  surface->GetLimits(faceLimits);
  KROCell* guide = GetSupp(1)->GetSuppCell();
  KROConnect* connect = nullptr;
  if (guide->GetDimension() == 1) {
    KROEdge* edge = static_cast<KROEdge*>(guide);
    int16_t oc = 1, oe = 1;
    KROEdgeCurve* curve = edge->GetCurve(&oc);
    KRODomain* wire = tool->GetParallelMacroTool()->GetSupportDomain(1);
    long k = 1;
    for (int32_t i = 1; i <= wire->GetNbCellUses(); ++i) {
      int16_t o = 1;
      if (wire->GetCell(i, &o) == edge) {
        k = i;
        oe = o;
        break;
      }
    }
    const int orient = oe * oc;
    KROCrvParam a, b;
    edge->GetVerticesParamsOnEdgeCurve(&a, &b);
    const double lo = std::min(a.GetParam(), b.GetParam()), hi = std::max(a.GetParam(), b.GetParam());
    KROEuclidianParallelTool* ct = static_cast<KROEuclidianParallelTool*>(tool->GetConnectTool(k));
    _side = sgn * orient < 0 ? -tool->GetSide() : tool->GetSide();
    ct->SetSide(static_cast<int>(_side));
    SetOrientation(orient);
    connect = CreateConnect(factory, curve, 1, surface, 1, ct, 1);
    tool->SaveConnect(connect);
    connect->SetLimits(0, KROCrvLimits(lo, hi));
  } else {
    KROVertex* vertex = static_cast<KROVertex*>(guide);
    KROEuclidianCornerTool* ct = static_cast<KROEuclidianCornerTool*>(tool->GetConnectTool(0));
    _side = sgn < 0 ? -tool->GetSide() : tool->GetSide();
    ct->SetSide(static_cast<int>(_side));
    connect = CreateConnect(factory, vertex->GetPoint()->GetMathPoint(), surface, 1, ct, 1);
    tool->SaveConnect(connect);
    if (_startingPoints) connect->SetStartPoints(*_startingPoints, KROConnect::kCutAtStartPoints);
  }
  connect->SetLimits(1, faceLimits);
  return connect;
}

KROTopRibGeoNuplet* KROParallelNuplet::CreateGeoNuplet(KROConnectPiece* piece) {
  KROGeoFactory* factory = GetParallelTool()->GetParallelMacroTool()->GetCreationBody()->GetFactory();
  KROCell* guide = GetSupp(1)->GetSuppCell();
  const bool loop = piece->IsClosed() != 0;
  KROParallelGeoNuplet* solution = nullptr;
  if (guide->GetDimension() == 1) {
    int16_t oc = 1;
    KROEdgeCurve* curve = static_cast<KROEdge*>(guide)->GetCurve(&oc);
    solution = new KROParallelGeoNuplet(piece, factory, curve, GetOrientation());
  } else {
    KROPoint* point = static_cast<KROVertex*>(guide)->GetPoint();
    KROMacroPoint* macro = KROKindCast<KROMacroPoint>(point);
    if (!macro) macro = factory->CreateMacroPoint(point);
    solution = new KROParallelGeoNuplet(piece, factory, macro, 1);
  }
  // A whole circle about a point closes on itself.
  if (loop) solution->SetClosed();
  return solution;
}

bool KROParallelNuplet::RepeatsWholeStepBefore() const {
  KROTopRibNuplet* before = GetTool() ? GetTool()->GetPrevNuplet() : nullptr;
  if (!before || before == this) return false;
  for (int32_t k = 1; k <= 2; ++k) {
    KROTopRibSupport *mine = GetSupp(k), *theirs = before->GetSupp(k);
    if (!mine || !theirs || !mine->GetSuppCell() || mine->GetSuppCell() != theirs->GetSuppCell()) return false;
  }
  KROCell* guide = GetSupp(1)->GetSuppCell();
  if (guide->GetDimension() != 1) return false;
  const KROParallelGeoNuplet* geo = KROKindCast<KROParallelGeoNuplet>(before->GetGeoNuplet());
  if (!geo || !geo->IsOnlyPiece() || geo->GetMode() != 1) return false;
  // The step's guide track ends at the edge's two distinct vertices.
  KROVertex *first = nullptr, *second = nullptr;
  static_cast<KROEdge*>(guide)->GetVertices(&first, &second);
  if (!first || !second || !first->GetPoint() || !second->GetPoint()) return false;
  const double res = GetFactory()->GetResolution(0);
  const KROMathPoint a = first->GetPoint()->GetMathPoint(), b = second->GetPoint()->GetMathPoint();
  if (!(a.DistanceTo(b) > 2.0 * res)) return false;
  KROVertex* ends[2] = {before->GetEndVertex(-1, 1), before->GetEndVertex(1, 1)};
  if (!ends[0] || !ends[1] || !ends[0]->GetPoint() || !ends[1]->GetPoint()) return false;
  const KROMathPoint p = ends[0]->GetPoint()->GetMathPoint(), q = ends[1]->GetPoint()->GetMathPoint();
  return (p.DistanceTo(a) <= res && q.DistanceTo(b) <= res) || (p.DistanceTo(b) <= res && q.DistanceTo(a) <= res);
}

void KROParallelNuplet::ComputeSolOnNuplet(int, KROListPtrKROTopRibNuplet*& further, int32_t& usedInit,
                                           int32_t& usedExit) {
  further = nullptr;
  usedInit = usedExit = -1;
  if (RepeatsWholeStepBefore()) return;
  KROConnect* connect = CreateOpConnect();
  connect->Run();
  const int n = connect->GetNumberOfSolutions();
  if (n == 0) return;
  if (n > 1) {
    further = new KROListPtrKROTopRibNuplet;
    further->Append(this);
  }
  for (int i = 0; i < n; ++i) {
    KROTopRibGeoNuplet* solution = CreateGeoNuplet(connect->GetPiece(i));
    static_cast<KROParallelGeoNuplet*>(solution)->SetOnlyPiece(n == 1);
    if (i == 0) {
      SetGeoNuplet(solution);
      continue;
    }
    KROParallelNuplet* copy = new KROParallelNuplet;
    copy->DuplicateContents(this);
    copy->UnsetGeoNuplet();
    copy->SetGeoNuplet(solution);
    further->Append(copy);
  }
}

void KROLocateWireStepContacts(KROTopRibNuplet* nuplet, int end) {
  KROTopRibTool* tool = nuplet->GetTool();
  const int32_t exits = tool->GetNbExitContact();
  KROSupContact contacts[2];
  for (int32_t k = 0; k <= exits; ++k) {
    const bool found = tool->GetContacts(k, end, nuplet, contacts);
    tool->SetTopQuality(k, found);
    if (!found) continue;
    bool located = true;
    for (int i = 1; i <= 2 && located; ++i) {
      const KROSupContact& c = contacts[i - 1];
      KROCell* cell = nuplet->GetSupp(i)->GetSuppCell();
      KROXParam& point = tool->GetContactXParam(k, i);
      if (!c.GetEndVertex() || !cell)
        located = false;
      else if (cell->GetDimension() == 2)
        located = c.GetSurParam(static_cast<KROFace*>(cell), point.GetSurParam()) != 0;
      else if (cell->GetDimension() == 1)
        located = c.GetCrvParam(static_cast<KROEdge*>(cell), point.GetCrvParam()) != 0;
    }
    tool->SetMathQuality(k, located);
  }
}

KROCell* KROWireStepEndAt(KROTopRibNuplet* nuplet, int side, KROEdge* edge, KROVertex* vertex) {
  if (!edge || !vertex || !vertex->GetPoint()) return nullptr;
  KROVertex *first = nullptr, *second = nullptr;
  edge->GetVertices(&first, &second);
  KROVertex* end = side * nuplet->GetOrientation() < 0 ? first : second;
  if (!end || !end->GetPoint()) return nullptr;
  const double res = nuplet->GetFactory()->GetResolution(0);
  return end->GetPoint()->GetMathPoint().DistanceTo(vertex->GetPoint()->GetMathPoint()) <= res ? end : nullptr;
}

bool KROParallelNuplet::ComputeInitAndExitData(int end) {
  if (GetSupp(1)->GetSuppCell()->GetDimension() == 0) return true;
  KROLocateWireStepContacts(this, end);
  return true;
}

KROCell* KROParallelNuplet::SupportBrdrContact(int side, KROTopRibSupport* support, KROVertex* vertex) {
  KROCell* cell = support->GetSuppCell();
  if (!cell || cell->GetDimension() != 1) return KROTopRibNuplet::SupportBrdrContact(side, support, vertex);
  return KROWireStepEndAt(this, side, static_cast<KROEdge*>(cell), vertex);
}

void KROParallelNuplet::CutEdgeWithFace(KROEdge* track, KROCurve* curve, KROFace* face, KROListPtrKROCell& pieces,
                                        KRORawCollint& codes, KRODomain* loop) {
  KROGeoFactory* f = GetFactory();
  const double res = f->GetResolution(0);
  KROMathBox box;
  track->GetBoundingBox(box);
  KROListPtrKROCell edges;
  if (loop) {
    for (int32_t i = 1; i <= loop->GetNbCellUses(); ++i) edges.Append(loop->GetCell(i));
  } else {
    KROTopTools::GetAllEdges(face, edges);
  }
  bool apart = !box.IsEmpty() && edges.Size() > 0;
  for (int32_t i = 1; i <= edges.Size() && apart; ++i) {
    KROMathBox around;
    edges[i]->GetBoundingBox(around);
    apart = !around.IsEmpty() && !box.IsIntersecting(around, 2.0 * res);
  }
  KROCrvParam a, b;
  if (apart && track->GetCurve() && track->GetVerticesParamsOnEdgeCurve(&a, &b)) {
    const KROMathPoint middle = track->GetCurve()->EvalPoint(0.5 * (a.GetParam() + b.GetParam()));
    KROSurface* surface = face->GetSurface();
    KROSurParam uv;
    if (surface && surface->GetParamOfPoint(middle, uv) && surface->EvalPoint(uv).DistanceTo(middle) <= res &&
        KROTopologicalOperator(f).CalculatePosition(face, uv) == -1) {
      pieces.Append(track);
      codes.Append(kSolInsideCode);
      return;
    }
  }
  KROTopRibNuplet::CutEdgeWithFace(track, curve, face, pieces, codes, loop);
}

// --------------------------------------------------------------- ribbon

KROParallelRib::KROParallelRib(KROTopRibMacroTool* macroTool) { SetMacroTool(macroTool); }

KROParallelRib::~KROParallelRib() = default;

void KROParallelRib::Run() {
  if (GetStartOfRib() == 0) RaiseInternal(0x20006);
  // A seed that is a whole loop inside its face (a circle about a point)
  // is the whole ribbon: nothing to propagate (its wire's two ends meet).
  KROTopRibGeoNuplet* seed = GetNuplet(GetStartOfRib())->GetGeoNuplet();
  if (GetNbNuplets() == 1 && seed && seed->IsClosed()) return;
  ContinueRibbon(1, 0);
  ContinueRibbon(-1, 0);
}

int KROParallelRib::HasSolutions() const {
  int32_t first = 0, last = 0;
  if (!PartToExport(1, first, last)) return 0;
  return last - first + 1;
}

void KROParallelRib::ExportWires(KROPLXJournalList* journal, std::vector<KRODomain*>& wires) {
  // The caller's list: the export may raise after filling it.
  KROListPtrKRODomain list;
  KROListPtrKRODomain* domains = &list;
  ExportRibbonTracks(journal, domains, false, 0, 0);
  for (int32_t w = 1; w <= list.Size(); ++w) wires.push_back(list[w]);
}
