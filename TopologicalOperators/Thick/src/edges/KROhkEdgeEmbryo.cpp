// Edge embryos: the solutions (or segments of solutions) of the rebuild by
// segments, on their way to edge reps.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROInclusionOperators.h"
#include "KROIntersectionSurSur.h"
#include "KROListPtr.h"
#include "KROMathSetOfLongs.h"
#include "KROPCurve.h"
#include "KROPLXOutput.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROhkAccuPt.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkInitEdgeRep.h"
#include "KROhkPoint.h"
#include "KROhkSurfRep.h"
#include "KROhkUtil.h"
#include "KROhkUtilRun.h"
#include "KROhkVertexRep.h"
#include "KROhkX2SRebuild.h"

namespace {
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkEdgeEmbryo";
// Row of the debug pilot that IsCutting asks before it composes its message.
const int kEmbryoRow = 123;
// Start of the search for the nearest crossed parameter.
constexpr double kFarAway = 1e80;

// The surface parameter of the edge curve's parameter t on the p-curve,
// brought into the surface's maximal limits (a solution may run past the
// current ones, within the work limits).
KROSurParam OnPCurve(KROEdgeCurve* curve, KROPCurve* pcurve, const KROCrvParam& t, KROSurface* surface) {
  KROSurLimits limits;
  surface->GetMaxLimits(limits);
  KROSurParam uv;
  KROhkUtil::AdjustPCrvParamInSurface(pcurve, curve->GetParamOnCurve(t, pcurve), uv, surface, &limits);
  return uv;
}
}  // namespace

// The end vertex reps and the edge start null; SetEnd fills the ends in later. _original points at
// the embryo itself, and since the copy constructor hands that pointer on, a segment of a segment
// still names the first embryo of its solution.
KROhkEdgeEmbryo::KROhkEdgeEmbryo(KROhkContext* context, KROhkChainMaster* chain, KROhkX2SRebuild* owner,
                                 KROIntersectionSurSurWithInits* op, int32_t solution, int16_t signature)
    : KROhkBasicEdgeRep(context, chain, nullptr, nullptr),
      _owner(owner),
      _op(op),
      _original(this),
      _solution(solution),
      _signature(signature) {}

// The copy enters the same chain as its source and shares its curve, p-curves and solution number.
// The crossed and singular parameter sets are not copied: they are caches, and the copy fetches
// its own on first use.
KROhkEdgeEmbryo::KROhkEdgeEmbryo(const KROhkEdgeEmbryo& other)
    : KROhkBasicEdgeRep(other.GetContext(), other.GetChain(), nullptr, nullptr),
      _iEdgeRep(other._iEdgeRep),
      _bothInitSidesConnected(other._bothInitSidesConnected),
      _initEdgeRelOri(other._initEdgeRelOri),
      _owner(other._owner),
      _op(other._op),
      _original(other._original),
      _solution(other._solution),
      _curve(other._curve),
      _signature(other._signature),
      _orientation(other._orientation),
      _existing(other._existing) {
  SetStatus(other.GetStatus());
  for (int k = 0; k < 2; ++k) {
    _initFace[k] = other._initFace[k];
    _initLoop[k] = other._initLoop[k];
    _volSide[k] = other._volSide[k];
    _facSide[k] = other._facSide[k];
    _pcurve[k] = other._pcurve[k];
    _specialEnd[k] = other._specialEnd[k];
    // Goes through SetEnd instead of copying the pointer, so that the base's end vertex rep is set
    // along with the end point.
    SetEnd(k, other._end[k]);
  }
}

KROhkEdgeEmbryo::~KROhkEdgeEmbryo() { Clean(); }

// Forgets the pointers without deleting what they point to; only the two parameter sets are freed.
// The parameter getters then give empty sets, as _op is null, but the curve getters must not be
// called any more: Fetch would go through the null _owner.
void KROhkEdgeEmbryo::Clean() {
  _crossed.reset();
  _singular.reset();
  _curve = nullptr;
  _existing = nullptr;
  _iEdgeRep = nullptr;
  _owner = nullptr;
  _op = nullptr;
}

KROhkEdgeEmbryo* KROhkEdgeEmbryo::Cast(KROhkAlgoElt* element) { return dynamic_cast<KROhkEdgeEmbryo*>(element); }

// Keeps the end point and the base's end vertex rep in step; a null point clears both. The vertex
// rep is read at this moment, so one given to the point later is not seen here, which is why
// GenerateERep asks the points again.
void KROhkEdgeEmbryo::SetEnd(int k, KROhkInitExit* point) {
  _end[k] = point;
  SetEndVRep(k, point ? point->GetRelatedVRep() : nullptr);
}

void KROhkEdgeEmbryo::Fetch() {
  // The curve doubles as the "already fetched" mark, so the p-curves are filled in the same pass,
  // and a segment copied after the fetch does not go back to the operator.
  if (_curve) return;
  _owner->PositionOn(_solution);
  KROIntersectionSurSurWithInits* op = _owner->GetOperator();
  _curve = op->GetEdgeCurve();
  for (int k = 0; k < 2; ++k) _pcurve[k] = op->GetPCurve(_owner->GetImageSurface(k));
  // A work surface's p-curve is not the result's: the curve of the other
  // surface's p-curve alone.
  const int work = _owner->GetIsASurfWork(0) ? 0 : _owner->GetIsASurfWork(1) ? 1 : -1;
  // Without a work surface the operator's own curve and both p-curves are kept as they are.
  if (work < 0) return;
  KROListPtr<KROPCurve> pcurves;
  if (_curve->GetPCurvesOn(_owner->GetImageSurface(1 - work), pcurves) != 1) KROhkFail(12978, kUnit);
  // The sense the p-curve had in the solution's curve is handed to the new curve. A reversed one
  // is also reported as a special case.
  const int16_t orientation = _curve->GetOrientation(pcurves[1]) < 0 ? -1 : 1;
  if (orientation < 0) KROhkSpecialCase::SpecialCase0020(GetContext(), nullptr);
  _curve = GetContext()->GetFactory()->CreateEdgeCurve(pcurves[1], orientation);
  // Only the result's side is replaced. The work surface's p-curve stays in its slot, so the users
  // of _pcurve must test GetIsASurfWork themselves, as IsCutting and GenerateERep do.
  _pcurve[1 - work] = pcurves[1];
}

KROEdgeCurve* KROhkEdgeEmbryo::GetEdgeCurve() {
  Fetch();
  return _curve;
}

// k is 0 or 1, in the order of the owner's image surfaces.
KROPCurve* KROhkEdgeEmbryo::GetPCurve(int k) {
  Fetch();
  return _pcurve[k];
}

// Asked of the operator once, then answered from the cache. An embryo with a negative solution
// number or no operator gets an empty set, not a failure.
const KROSetOfCrvParams& KROhkEdgeEmbryo::GetCrossedCParms() {
  if (!_crossed) {
    _crossed = std::make_unique<KROSetOfCrvParams>();
    if (_solution >= 0 && _op) {
      _owner->PositionOn(_solution);
      _op->GetExitPoints(*_crossed);
    }
  }
  return *_crossed;
}

const KROSetOfCrvParams& KROhkEdgeEmbryo::GetSingularCParms() {
  if (!_singular) {
    _singular = std::make_unique<KROSetOfCrvParams>();
    if (_solution >= 0 && _op) {
      _owner->PositionOn(_solution);
      if (_op->AreThereSingularities()) _op->GetSingularPoints(*_singular);
    }
  }
  return *_singular;
}

// Numbers of the init points on this solution, in the operator's order. Nothing is cached here, so
// each call positions the owner again.
void KROhkEdgeEmbryo::GetExitNumero(std::vector<int32_t>& numbers) {
  numbers.clear();
  if (_solution < 0 || !_op) return;
  _owner->PositionOn(_solution);
  KROMathSetOfLongs set;
  _op->GetExitNumero(set);
  for (int i = 1; i <= set.GetNumberOfLongs(); ++i) numbers.push_back(set.GetLong(i));
}

// Finds which crossing of the solution belongs to init point n, as a 0-based index, or -1 when
// there are no crossings. For each crossing the squared distances to the point on both surfaces
// are added and the smallest sum wins: sums of 4, 0.01 and 9 give index 1. On a tie the earlier
// crossing is kept.
int32_t KROhkEdgeEmbryo::FindCrossedIndex(int32_t n) {
  if (n < 0) KROhkFail(12971, kUnit);
  KROhkInitExit* point = _owner->InitOfOpInit(n);
  if (!point) KROhkFail(12972, kUnit);
  const KROSetOfCrvParams& crossed = GetCrossedCParms();
  // Called for its effect: it makes sure _pcurve is filled before the loop reads it.
  GetEdgeCurve();
  // The crossings are parameters of the solution's own curve, which holds
  // both p-curves (a curve released from a work surface does not).
  _owner->PositionOn(_solution);
  // The two calls above may have answered from their caches and left the operator on another
  // solution, hence the positioning just before this read.
  KROEdgeCurve* curve = _op ? _op->GetEdgeCurve() : _curve;
  int32_t best = -1;
  double nearest = kFarAway;
  for (int i = 1; i <= crossed.GetNumberOfParams(); ++i) {
    double sum = 0.0;
    for (int k = 0; k < 2; ++k) {
      if (!_pcurve[k]) continue;
      // Measured in space: across a seam the two places of one point are a
      // period apart in (u, v).
      KROSurface* image = _owner->GetImageSurface(k);
      const KROSurParam uv = OnPCurve(curve, _pcurve[k], crossed.GetParam(i), image);
      sum += image->EvalPoint(uv).SquareDistanceTo(image->EvalPoint(point->GetInitSurp(k)));
    }
    if (sum < nearest) {
      nearest = sum;
      best = i - 1;
    }
  }
  return best;
}

// Rank of init point n among the singular points of the solution, counted from 0. With numbers 4,
// 7, 9 of which 4 and 9 are singular, n = 9 counts two and gives 1. A number that is not on the
// solution is a failure.
int32_t KROhkEdgeEmbryo::FindSingularIndex(int32_t n) {
  std::vector<int32_t> numbers;
  GetExitNumero(numbers);
  int32_t count = 0;
  for (int32_t number : numbers) {
    KROhkInitExit* point = _owner->InitOfOpInit(number);
    if (!point) KROhkFail(12973, kUnit);
    if (point->IsSingular()) ++count;
    if (number == n) return count - 1;
  }
  KROhkFail(12974, kUnit);
}

// Tells whether the solution passes through the point. With sameVRep set, another init point
// related to the same vertex rep counts too; points without a vertex rep match by identity only.
int16_t KROhkEdgeEmbryo::IsCrossing(KROhkInitExit* point, int16_t sameVRep) {
  if (!point) return 0;
  std::vector<int32_t> numbers;
  GetExitNumero(numbers);
  for (int32_t number : numbers) {
    KROhkInitExit* p = _owner->InitOfOpInit(number);
    if (p == point) return 1;
    if (sameVRep && p && p->GetRelatedVRep() && p->GetRelatedVRep() == point->GetRelatedVRep()) return 1;
  }
  return 0;
}

// Tests whether the point lies on both p-curves within the context's tolerance. If so, gives the
// point on the edge curve and its parameter there, in the form CutAtPoints takes; otherwise
// returns null and leaves param untouched.
KROPointOnEdgeCurve* KROhkEdgeEmbryo::IsCutting(KROhkInitExit* point, double& param) {
  KROhkContext* context = GetContext();
  KROGeoFactory* factory = context->GetFactory();
  KROEdgeCurve* curve = GetEdgeCurve();
  KROCrvParam at[2];
  for (int k = 0; k < 2; ++k) {
    if (!_pcurve[k]) return nullptr;
    std::unique_ptr<KROInclusionPtPCrv> inclusion(
        CreateInclusion(factory, point->GetInitSurp(k), _pcurve[k], context->GetTolerance(), 0));
    if (inclusion->GetNumberOfSolutions() <= 0) return nullptr;
    // Only the first solution of the inclusion is used, even if the p-curve passes the point more
    // than once.
    inclusion->GetParam(1, at[k]);
  }
  // A curve released from a work surface holds the other p-curve only.
  KROCurve* curves[2] = {_pcurve[0], _pcurve[1]};
  int held = 2;
  for (int k = 0; k < 2; ++k)
    if (_owner->GetIsASurfWork(k)) {
      // The remaining p-curve moves to slot 0 with its parameter, since only the first "held"
      // entries are given to the factory. With surface 0 as work surface, slot 0 takes p-curve 1.
      curves[0] = _pcurve[1 - k];
      at[0] = at[1 - k];
      held = 1;
    }
  KROPointOnEdgeCurve* poec = factory->CreatePointOnEdgeCurve(curve, held, curves, at);
  KROCrvParam t;
  poec->GetParamOnCurve(curve, t);
  param = t.GetParam();
  char text[160] = "";
  const char* comment[] = {nullptr, nullptr};
  if (KROhkDbgPilot::Get()->GetDbg(kEmbryoRow)) {
    std::snprintf(text, sizeof text, "%s %d %s %d", "Missed init between surfaces ",
                  static_cast<int>(_owner->GetImageSurface(0)->GetPersistentTag()), " and ",
                  static_cast<int>(_owner->GetImageSurface(1)->GetPersistentTag()));
    comment[0] = text;
  }
  // The special case is raised with or without the debug row; the row only decides whether the
  // surface tags go with it. The text lives on the stack, so it serves for this call only.
  KROhkSpecialCase::HandleSpecialCase(1, context, comment[0] ? comment : nullptr);
  return poec;
}

// Replaces the embryo by the segments between its cuts. Cuts at 0.7 and 0.3 are sorted first and
// give three segments: start to 0.3, 0.3 to 0.7, and 0.7 to the end. Without cuts the embryo stays
// alive as it is.
void KROhkEdgeEmbryo::CutAtPoints(std::vector<Cut>& cuts) {
  if (cuts.empty()) return;
  std::stable_sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) { return a.param < b.param; });
  const size_t count = cuts.size();
  for (size_t i = 0; i <= count; ++i) {
    KROhkInitExit* from = i == 0 ? _end[0] : cuts[i - 1].point;
    KROPointOnEdgeCurve* fromPoec = i == 0 ? _specialEnd[0] : cuts[i - 1].poec;
    KROhkInitExit* to = i == count ? _end[1] : cuts[i].point;
    KROPointOnEdgeCurve* toPoec = i == count ? _specialEnd[1] : cuts[i].poec;
    // Two neighbours with the same point, such as a cut at an end of the embryo or a point listed
    // twice, would bound a segment of no extent.
    if (from == to) continue;
    KROhkEdgeEmbryo* segment = new KROhkEdgeEmbryo(*this);
    // A segment is just a part of the solution, so it must not pass for the whole initial edge:
    // with this flag at 0, GenerateERep cannot reuse that edge's rep.
    segment->_bothInitSidesConnected = 0;
    segment->_existing = nullptr;
    // These points replace the curve's own start and end in GenerateERep. A null one means the
    // segment still ends where the curve does.
    segment->_specialEnd[0] = fromPoec;
    segment->_specialEnd[1] = toPoec;
    segment->SetEnd(0, from);
    segment->SetEnd(1, to);
  }
  // Must come after the loop: the copy constructor takes over the status, so an embryo killed
  // earlier would give birth to dead segments.
  SetStatus(Dead);
}

int16_t KROhkEdgeEmbryo::HasStopEnd() const {
  return (_end[0] && _end[0]->IsStopPoint()) || (_end[1] && _end[1]->IsStopPoint()) ? 1 : 0;
}

// Turns the embryo into an edge rep, either by reusing the rep of the initial edge or by building
// a new one. The result is kept in _existing, with _orientation telling how the embryo runs along
// it. Both end points must already have vertex reps.
KROhkEdgeRep* KROhkEdgeEmbryo::GenerateERep() {
  KROhkContext* context = GetContext();
  KROhkVertexRep* ends[2];
  for (int k = 0; k < 2; ++k)
    if (!_end[k] || !(ends[k] = _end[k]->GetRelatedVRep())) KROhkFail(12975, kUnit);
  _existing = nullptr;
  // Both ends fell on one vertex rep, so there is no edge to make. The caller gets null and
  // _existing stays null.
  if (ends[0] == ends[1]) return nullptr;
  int16_t clone[2] = {0, 0};
  for (int k = 0; k < 2; ++k) KROhkPoint::GetInitialAncestor(_end[k]->GetRelatedTpt(), &clone[k]);
  // The initial edge's rep serves again only if both init sides are connected and the clone flag
  // came back set for both ends. If that edge has no rep yet, the code goes on to build one.
  if (_iEdgeRep && _bothInitSidesConnected && clone[0] && clone[1]) {
    if (KROhkEdgeRep* found = KROhkEdgeRep::Find(context, _iEdgeRep->GetEdge())) {
      // The found rep must have the same two vertex reps. Same order gives 1, swapped order gives
      // -1, anything else is a failure.
      if (found->GetEndVRep(0) == ends[0] && found->GetEndVRep(1) == ends[1])
        _orientation = 1;
      else if (found->GetEndVRep(0) == ends[1] && found->GetEndVRep(1) == ends[0])
        _orientation = -1;
      else
        KROhkFail(12976, kUnit);
      _existing = found;
      return found;
    }
  }
  KROhkSurfRep* reps[2];
  for (int k = 0; k < 2; ++k)
    if (!(reps[k] = KROhkSurfRep::Find(context, _owner->GetImageSurface(k)))) KROhkFail(12977, kUnit);
  // Fetches the p-curves as well, which the move into the limits and the loop over the two sides
  // need.
  KROEdgeCurve* curve = GetEdgeCurve();
  // A p-curve laid whole periods off its closed surface is moved into the
  // surface's limits, the curve rebuilt with it.
  if (!_specialEnd[0] && !_specialEnd[1] && !_owner->GetIsASurfWork(0) && !_owner->GetIsASurfWork(1))
    if (KROEdgeCurve* rebuilt = KROhkUtilRun::MovePCurvesIntoLimits(context, curve, _pcurve)) curve = _curve = rebuilt;
  KROGeoFactory* factory = context->GetFactory();
  KROPointOnEdgeCurve* poecs[2];
  for (int k = 0; k < 2; ++k) {
    // Made only after the possible rebuild of the curve, because the end points must refer to the
    // curve the edge rep gets. Embryos with special ends skip that rebuild, as their points
    // already belong to the present curve.
    poecs[k] = _specialEnd[k];
    if (!poecs[k]) poecs[k] = factory->CreatePointOnEdgeCurve(curve, k == 0 ? curve->GetStartParam() : curve->GetEndParam(), curve);
  }
  // The rep is built in the sense of the curve, start vertex rep first, hence the _orientation of
  // 1 set at the end. An unset relation to the initial edge counts as same sense.
  KROhkEdgeRep* edgeRep =
      new KROhkEdgeRep(context, ends, curve, poecs, 1, _iEdgeRep, _initEdgeRelOri ? _initEdgeRelOri : 1, nullptr);
  edgeRep->SetStatus(KROhkBasicEdgeRep::Final);
  edgeRep->SetIsoTopological(_bothInitSidesConnected);
  for (int k = 0; k < 2; ++k) {
    // A work surface's p-curve is not the result's.
    if (_owner->GetIsASurfWork(k) || !_pcurve[k]) continue;
    KROhkAccuPt* accu[2];
    for (int e = 0; e < 2; ++e) {
      // The end point's accumulation point when it stands at the p-curve's
      // end (a seam's borders tell the twins apart), else optimised.
      KROCrvParam t;
      poecs[e]->GetParamOnCurve(curve, t);
      const KROSurParam uv = OnPCurve(curve, _pcurve[k], t, _owner->GetImageSurface(k));
      KROhkAccuPt* own = _end[e]->GetInitAcpt(k);
      const KROSurParam at = own ? own->GetSurParam() : uv;
      // The gap is measured in (u, v): offsets of 0.0003 and 0.0004 give 0.0005, which counts as
      // "there" under a tolerance of 0.001.
      const bool there = own && std::hypot(uv.GetU() - at.GetU(), uv.GetV() - at.GetV()) <= context->GetTolerance();
      accu[e] = there || !own ? own : KROhkUtilRun::OptimizeEndAccuptIfNeeded(own, poecs[e], _pcurve[k]);
      // The twin where the p-curve ends (a seam's borders).
      if (accu[e]) accu[e] = accu[e]->TwinNearestTo(_pcurve[k]->EvalSurParam(curve->GetParamOnCurve(t, _pcurve[k])));
    }
    const int16_t orientation = curve->GetOrientation(_pcurve[k]) < 0 ? -1 : 1;
    // The two points were collected in the order of the edge curve, while AppendPCurve takes them
    // in the order of the p-curve, so a reversed p-curve needs them exchanged.
    if (orientation < 0) std::swap(accu[0], accu[1]);
    edgeRep->AppendPCurve(_pcurve[k], orientation, _facSide[k], _volSide[k], reps[k], accu, _initFace[k], 0, nullptr);
  }
  _orientation = 1;
  _existing = edgeRep;
  return edgeRep;
}

// A number of 0 stands for a missing end point, and the origin is printed only for a segment.
void KROhkEdgeEmbryo::Dump(KROPLXOutput& out, int level, int flags) const {
  KROhkBasicEdgeRep::Dump(out, level, flags);
  out << "  <Embryo>   _OpeGeo = " << (_op ? "oui" : "non") << " solution " << _solution << " signature "
      << _signature << " debut #" << (_end[0] ? _end[0]->GetNumber() : 0) << " fin #"
      << (_end[1] ? _end[1]->GetNumber() : 0);
  if (_original != this && _original) out << " embryon d origine #" << _original->GetNumber();
  out << "\n";
  if (_existing) out << "  erep#" << _existing->GetNumber() << " orientation " << _orientation << "\n";
  if (_iEdgeRep)
    out << "  init-edge-rep#" << _iEdgeRep->GetNumber() << " connexe " << _bothInitSidesConnected << " ori "
        << _initEdgeRelOri << "\n";
  else
    out << " - Pas d Init-Edge-Rep ni init-faces\n";
  for (int k = 0; k < 2; ++k)
    out << "  cote " << k << " face " << (_initFace[k] ? "oui" : "non") << " _VolSide " << _volSide[k]
        << " _FacSide " << _facSide[k] << "\n";
}
