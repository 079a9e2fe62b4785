// The edge rebuild of a couple of offset surfaces by init edges: the
// seeded intersection of the two surfaces, its solutions matched with the
// input edges and made edge reps.
#include "KROhkXEdgeRebuild.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROIntersectionSurSur.h"
#include "KROMathSetOfPointsND.h"
#include "KROListPtr.h"
#include "KROManThick.h"
#include "KROMathBox.h"
#include "KROPCurve.h"
#include "KROPLXOutput.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROVertex.h"
#include "KROhkAccuPt.h"
#include "KROhkBiPoint.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkHomEdgIter.h"
#include "KROhkInitEdgeRep.h"
#include "KROhkPoint.h"
#include "KROhkSurfRep.h"
#include "KROhkUtil.h"
#include "KROhkUtilOffset.h"
#include "KROhkUtilRun.h"
#include "KROhkVertexRep.h"
#include "KROOffSurAtt.h"
#include "KROPlane.h"

namespace {
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkXEdgeRebuild";
// Growth of the work limits around a surface rep's box, in box sizes.
constexpr double kWorkFactor = 2.0;
}  // namespace

// Accumulation points are kept here by address for both surfaces, so the object follows their
// chain in the context from the start. The context must live until the destructor has taken the
// observer back.
KROhkXEdgeRebuild::KROhkXEdgeRebuild(KROhkContext* context, KROManThick* driver)
    : _context(context), _driver(driver) {
  if (!context) KROhkFail(12901, kUnit);
  _context->GetChain(KROhkContext::AcPt)->AddObserver(this, &KROhkXEdgeRebuild::Observe);
}

KROhkXEdgeRebuild::~KROhkXEdgeRebuild() {
  _context->GetChain(KROhkContext::AcPt)->RemoveObserver(this);
  Clean();
}

// Brings the object back to its state before InitializeFrom. With the operator gone, the next
// RunIntersection computes a new one instead of reading the old solutions again.
void KROhkXEdgeRebuild::Clean() {
  _relatedTpt.clear();
  for (int k = 0; k < 2; ++k) {
    _initAcpt[k].clear();
    _initSurp[k].clear();
    _isInit[k].clear();
    _setPt[k].RemoveAll();
  }
  _connected.clear();
  _signature.clear();
  _tangent.clear();
  _signs.clear();
  _records.clear();
  // Its curves stay with the edge reps that use them; the factory takes
  // the rest when the run's context goes.
  _op.reset();
  _nInits = _nPts = 0;
  // The next MajAllocInits then counts as a first allocation and takes the exact size.
  _allocated = false;
  _tangentInit = 0;
}

// Event 1 brings a replacement in data, which is stored wherever the old accumulation point stood.
// Event 0 brings none, which is accepted only for a point that is not in use here.
int KROhkXEdgeRebuild::Observe(void* client, KROhkAlgoElt* element, int eventCode, void* data) {
  KROhkXEdgeRebuild* self = static_cast<KROhkXEdgeRebuild*>(client);
  if (eventCode != 0 && eventCode != 1) KROhkFail(12902, kUnit);
  KROhkAccuPt* other = eventCode == 1 ? static_cast<KROhkAccuPt*>(data) : nullptr;
  for (int32_t i = 0; i < self->_nPts; ++i)
    for (int k = 0; k < 2; ++k) {
      if (self->_initAcpt[k][i] != static_cast<void*>(element)) continue;
      if (!other) KROhkFail(12903, kUnit);
      self->_initAcpt[k][i] = other;
    }
  return 0;
}

// Keeps the parallel arrays of the points at one common size. Existing entries and their indices
// survive growth, which matters because records and connections refer to points by index.
void KROhkXEdgeRebuild::MajAllocInits(int32_t size) {
  if (_allocated && GetMaxSizeInits() >= size) return;
  // The first allocation is exact and later ones add 50 places, since stop points come one at a
  // time. Four inits take 4 places, and the first stop, asking for 5, brings them to 55.
  const size_t capacity = static_cast<size_t>(_allocated ? size + 50 : size);
  _allocated = true;
  _relatedTpt.resize(capacity, nullptr);
  for (int k = 0; k < 2; ++k) {
    _initAcpt[k].resize(capacity, nullptr);
    _initSurp[k].resize(capacity);
    _isInit[k].resize(capacity, 0);
  }
  _connected.resize(capacity, std::vector<int32_t>{-1, -1});
  _signature.resize(capacity, 0);
  _tangent.resize(capacity);
}

// Takes the surfaces and points from the data and works out each point's signature. UpdateOpInits
// builds the operator's lists from these arrays, so it comes after.
void KROhkXEdgeRebuild::InitializeFrom(const KROhkHomEdgGenData& data) {
  for (int k = 0; k < 2; ++k) {
    _imageSurf[k] = data._ImageSur[k];
    const KROhkSurfRep* rep = KROhkSurfRep::Find(_context, _imageSurf[k]);
    if (!rep) KROhkFail(12904, kUnit);
    _workSurface[k] = rep->GetStatus() == KROhkSurfRep::Work ? 1 : 0;
  }
  if (_workSurface[0] && _workSurface[1]) KROhkFail(12905, kUnit);
  const std::vector<KROhkHomEdgGenData::TptItem>& items = data.GetTptList();
  // Indices below _nInits are the data's points in the data's order. Stop points are added behind
  // them and raise _nPts alone, so comparing an index with _nInits tells the two kinds apart.
  _nInits = _nPts = static_cast<int32_t>(items.size());
  MajAllocInits(_nInits);
  for (int32_t i = 0; i < _nInits; ++i) {
    const KROhkHomEdgGenData::TptItem& item = items[static_cast<size_t>(i)];
    _relatedTpt[i] = item.tpt;
    for (int k = 0; k < 2; ++k) {
      _initSurp[k][i] = item.tpt->GetSurParam(item.ind[k]);
      _initAcpt[k][i] = item.tpt->GetAccuPt(item.ind[k]);
    }
    // The common signature of the init edges the point is an end of at
    // its input vertex: without twins first, then with.
    int16_t signature = 0;
    bool counted = false, differ = false;
    // A point without a place in the vertex list keeps signature 0 and is treated as tangent
    // below.
    if (item.vlistIndex >= 0) {
      const size_t entries = data.GetVertexList().at(static_cast<size_t>(item.vlistIndex)).entries.size();
      // The pass with twins runs only when the first one found no related edge.
      for (int twins = 0; twins < 2 && !counted; ++twins)
        for (size_t e = 0; e < entries && !differ; ++e) {
          int32_t initEdge = -1;
          int16_t side = 0, sign = 0;
          data.GetVertexEdge(item.vlistIndex, static_cast<int32_t>(e), initEdge, side, sign);
          for (int16_t s : {int16_t(1), int16_t(-1)}) {
            int32_t best[2] = {-1, -1};
            if (initEdge < 0 || !data.IsRelatedTo(i, s, initEdge, best, twins, nullptr)) continue;
            if (!counted) {
              signature = sign;
              counted = true;
            } else if (sign != signature) {
              // Two edges of opposite signs leave no common signature. With +1 and +1 the result
              // is 1, with +1 and -1 it is 0, and the search ends there.
              signature = 0;
              differ = true;
              break;
            }
          }
        }
    }
    _signature[i] = signature;
    if (signature == 0) {
      _tangentInit = 1;
      char text[160] = "";
      if (item.initVRep && item.initVRep->GetVertex())
        std::snprintf(text, sizeof text, "%s %d %s %d %s %d", "Tangent init at vertex",
                      static_cast<int>(item.initVRep->GetVertex()->GetPersistentTag()), "between surface(s)",
                      static_cast<int>(_imageSurf[0]->GetPersistentTag()), "and", static_cast<int>(_imageSurf[1]->GetPersistentTag()));
      const char* comment[] = {text, nullptr};
      KROhkSpecialCase::HandleSpecialCase(5, _context, comment);
    }
    _connected[i][0] = _connected[i][1] = -1;
  }
}

// Enters each init twice with the same parameters, once per marching direction: init 3 becomes the
// entries 6 and 7. RunIntersection halves the operator's index to return to the init, so the two
// must be changed together. It has to run before RunIntersection, which hands these lists to the
// operator.
void KROhkXEdgeRebuild::UpdateOpInits() {
  const bool tangentSigns = _context->GetPilot().GetUseStartingVectorsInTangentCases() != 0;
  _signs.assign(static_cast<size_t>(2 * _nInits), KROIntersectionSignNull);
  for (int k = 0; k < 2; ++k) {
    _setPt[k].RemoveAll();
    _setPt[k].SetReference(_imageSurf[k]);
    for (int32_t i = 0; i < _nInits; ++i) {
      _setPt[k].AddParam(_initSurp[k][i]);
      _setPt[k].AddParam(_initSurp[k][i]);
    }
  }
  for (int32_t i = 0; i < _nInits; ++i) {
    // Only a tangent init under the pilot's option gets the sign for both directions, and then in
    // both entries.
    const bool both = tangentSigns && _signature[i] == 0;
    _signs[static_cast<size_t>(2 * i)] = both ? KROIntersectionSignBoth : KROIntersectionSignPositive;
    _signs[static_cast<size_t>(2 * i + 1)] = both ? KROIntersectionSignBoth : KROIntersectionSignNegative;
  }
}

void KROhkXEdgeRebuild::GetWorkLimits(int k, KROSurLimits& limits) const {
  ComputeWorkLimits(_context, _driver, _imageSurf[k], limits);
}

// Limits for the intersection that leave room around what the points reached, without going past
// the surface's own maximal limits. Planes with unbounded limits need the projection further down.
void KROhkXEdgeRebuild::ComputeWorkLimits(KROhkContext* context, KROManThick* driver, KROSurface* surface,
                                          KROSurLimits& limits) {
  KROSurLimits own, box;
  surface->GetMaxLimits(own);
  // The surface rep's box (the parameters its points reached), else the
  // surface's current limits.
  KROhkSurfRep* rep = KROhkSurfRep::Find(context, surface);
  if (rep && !rep->GetUVBox().IsEmpty())
    box = rep->GetUVBox();
  else
    surface->GetLimits(box);
  box.SetReference(surface);
  // The resolution is the least size of a box, so that a box reduced to a point still grows.
  const double r = context->GetFactory()->GetResolution(0);
  const double du = std::max(box.GetUMax() - box.GetUMin(), r), dv = std::max(box.GetVMax() - box.GetVMin(), r);
  // A box flat in one direction (its points in a line, the rim of a cap)
  // takes the other direction's size there.
  const double su = du <= r ? std::max(du, dv) : du, sv = dv <= r ? std::max(du, dv) : dv;
  // Two box sizes are added on either side: a u range of 0 to 1 becomes -2 to 3, then is clipped
  // to the surface's own. For a box flat in u and 4 long in v, u also grows by 8 on either side.
  limits = KROSurLimits(std::max(own.GetUMin(), box.GetUMin() - kWorkFactor * su),
                        std::min(own.GetUMax(), box.GetUMax() + kWorkFactor * su),
                        std::max(own.GetVMin(), box.GetVMin() - kWorkFactor * sv),
                        std::min(own.GetVMax(), box.GetVMax() + kWorkFactor * sv), surface);
  // An unbounded plane: the domain's box (else the rep's) projected on it.
  const double bound = context->GetFactory()->GetModelSize() - context->GetTolerance();
  // One bound of the four within a tolerance of the model size is enough to count as unbounded.
  const auto reaches = [bound](const KROSurLimits& l) {
    return std::fabs(l.GetUMin()) >= bound || std::fabs(l.GetUMax()) >= bound || std::fabs(l.GetVMin()) >= bound ||
           std::fabs(l.GetVMax()) >= bound;
  };
  const bool unbounded = reaches(limits) && dynamic_cast<const KROPlane*>(surface);
  // A plane (or the offset of one, which keeps its parameters) whose own
  // limits are unbounded also works over that projection: the offset of
  // every face lies within the domain's box inflated by the largest
  // offset, however far the offset carries the plane's meeting with the
  // others past the rep's own points (a ball's small cap offset far
  // outwards: the rim's image many times the rim, whose march stopped at
  // the rep's box grown and left the rim in pieces).
  const KROSurface* planar = surface->IsATypeOf(KROTypePlane) ? surface : nullptr;
  // An offset surface is not itself of plane type, so the surface it was offset from is asked.
  if (!planar && rep && rep->GetOffSurAtt() && rep->GetOffSurAtt()->GetInitSurface() &&
      rep->GetOffSurAtt()->GetInitSurface()->IsATypeOf(KROTypePlane))
    planar = rep->GetOffSurAtt()->GetInitSurface();
  // The usual way out: the limits are bounded, and no plane with unbounded limits of its own lies
  // behind them.
  if (!unbounded && !(planar && driver && reaches(own))) return;
  KROSurLimits projected;
  if (driver)
    KROhkUtil::ExtendPlaneLimitsToBox(unbounded ? surface : planar, driver->GetInflatedDomainBox(), projected);
  else if (rep)
    KROhkUtil::ExtendPlaneLimitsToBox(surface, rep->GetBox(), projected);
  // An empty projection leaves the limits found so far.
  if (projected.IsEmpty()) return;
  const double pu = std::max(projected.GetUMax() - projected.GetUMin(), r);
  const double pv = std::max(projected.GetVMax() - projected.GetVMin(), r);
  const KROSurLimits grown(projected.GetUMin() - kWorkFactor * pu, projected.GetUMax() + kWorkFactor * pu,
                           projected.GetVMin() - kWorkFactor * pv, projected.GetVMax() + kWorkFactor * pv, surface);
  // Limits that are themselves unbounded are replaced as a whole. Joining them with the projection
  // would leave them unbounded.
  if (unbounded) {
    limits = grown;
    return;
  }
  // Here the limits may only widen, and stay within the surface's own. With -2 to 3 so far, -10 to
  // 8 projected and -1000 to 5 allowed, the result is -10 to 5.
  limits = KROSurLimits(std::max(own.GetUMin(), std::min(limits.GetUMin(), grown.GetUMin())),
                        std::min(own.GetUMax(), std::max(limits.GetUMax(), grown.GetUMax())),
                        std::max(own.GetVMin(), std::min(limits.GetVMin(), grown.GetVMin())),
                        std::min(own.GetVMax(), std::max(limits.GetVMax(), grown.GetVMax())), surface);
}

// Notes the record at its two points: slot 1 where it leaves, slot 0 where it arrives. A negative
// sign turns it round: with inits 2 and 5 and sign -1 it leaves 5 and arrives at 2. A record of
// sign 0 has no direction and is not connected. An end still at -1 is passed over, so stops must
// be made before the call.
void KROhkXEdgeRebuild::Connect(int32_t j) {
  const Record& r = _records[static_cast<size_t>(j)];
  if (r.sign == 0) return;
  // Slot 1: the record leaves the init in its own orientation.
  const int leaving = r.sign > 0 ? 0 : 1;
  if (r.init[leaving] >= 0) _connected[r.init[leaving]][1] = j;
  if (r.init[1 - leaving] >= 0) _connected[r.init[1 - leaving]][0] = j;
}

// Computes the intersection at the first call and turns its solutions into records. A later call
// keeps the operator and reads the same solutions again, so that stops can be asked for without a
// new march. Records of the earlier call are discarded, with whatever was stored in them.
void KROhkXEdgeRebuild::RunIntersection(int16_t createStops) {
  const KROhkPilot& pilot = _context->GetPilot();
  if (!_op) {
    _op.reset(CreateIntersectionWithInits(_context->GetFactory(), _imageSurf[0], _imageSurf[1], 1));
    KROSurLimits box[2];
    for (int k = 0; k < 2; ++k) {
      if (pilot.GetScaleBoxesForIntersection())
        GetWorkLimits(k, box[k]);
      else
        _imageSurf[k]->GetLimits(box[k]);
    }
    _op->HoldDomain(box[0], box[1]);
    if (_nInits > 0) {
      auto* seeded = static_cast<KROIntersectionSurSurWithInits*>(_op.get());
      seeded->SetConvergeInit(1);
      // Starting vectors at tangent inits are not computed: the operator
      // gets the tangent signs without directions.
      seeded->SetStartingPoints(_setPt[0], _setPt[1], _signs.data(), nullptr, 0);
    }
    _op->Run();
    _stopCreation = -1;
  }
  _records.clear();
  _records.reserve(static_cast<size_t>(4 * _nInits));
  int32_t index = 0;
  _op->BeginningCurve();
  while (_op->NextCurve()) {
    int start = -2, end = -2;
    if (_nInits > 0) _op->GetStartingPointsIndex(start, end);
    // Two entries per init, so entries 4 and 5 both give init 2. A number outside the starting
    // points gives -1, as does the -2 left when there are no inits.
    int32_t s = start >= 0 && start < 2 * _nInits ? start / 2 : -1;
    int32_t e = end >= 0 && end < 2 * _nInits ? end / 2 : -1;
    const int32_t solution = index++;
    if (createStops && (s < 0 || e < 0)) {
      // A solution stopped at an init's place (on the closure of a surface
      // closed in one direction, at the image of an init on the other
      // border, or at once on leaving a border init): the stop point's
      // vertex rep would merge into that init's, so the init stands for
      // it.
      KROEdgeCurve* curve = _op->GetEdgeCurve();
      const KROMathPoint a = curve->EvalPoint(curve->GetStartParam()), b = curve->EvalPoint(curve->GetEndParam());
      if (s < 0) s = InitAt(a);
      if (e < 0) e = InitAt(b);
      // A march that leaves the surface at once (an init on a border of
      // its closure, marching out) stops within two resolutions: its stop
      // would merge into the init's vertex rep, a loop on one rep.
      if (a.DistanceTo(b) <= 2.0 * _context->GetTolerance()) {
        // The unknown end takes the known one, and the solution is then dropped below as going
        // from an init to itself. If both are unknown, both stay so.
        if (s < 0) s = e;
        if (e < 0) e = s;
      }
    }
    // The solution number has already been advanced, so dropping one here does not shift the
    // numbers PositionOn uses for the others.
    if (s >= 0 && s == e) continue;
    Record r;
    r.solution = solution;
    r.init[0] = s;
    r.init[1] = e;
    // The direction is the signature on the first surface. Signs other than positive and negative
    // become 0, and such a record takes no part in connections or paths.
    const KROIntersectionSign sign = _op->GetSignatureOn(_imageSurf[0]);
    r.sign = sign == KROIntersectionSignPositive ? 1 : sign == KROIntersectionSignNegative ? -1 : 0;
    _records.push_back(r);
    // Must happen before the next NextCurve, because CreateStopPoint reads the solution the
    // operator stands on.
    if (createStops)
      for (int k = 0; k < 2; ++k)
        if (_records.back().init[k] < 0) _records.back().init[k] = CreateStopPoint(k);
    // Connected after the stops are made, so that they enter the connections too.
    Connect(static_cast<int32_t>(_records.size() - 1));
  }
  _stopCreation = createStops;
}

// Makes a point where the current solution stops without an init and appends it to the arrays. The
// operator must stand on the solution. The index returned is new even when the point's vertex rep
// was merged into another one.
int32_t KROhkXEdgeRebuild::CreateStopPoint(int end) {
  if (!_op) KROhkFail(12921, kUnit);
  // The solution's parameters at that end on both surfaces.
  KROSurParam params[2];
  // Definition points count from 1 and give u and v on the first surface, then on the second. The
  // p-curves serve when there are none.
  KROMathSetOfPointsNDTwoTangents points;
  _op->GetDefinitionPoints(points);
  const int n = points.GetNumberOfPoints();
  if (n > 0) {
    const double* x = points.GetPoint(end ? n : 1);
    params[0] = KROSurParam(x[0], x[1], _imageSurf[0]);
    params[1] = KROSurParam(x[2], x[3], _imageSurf[1]);
  } else {
    KROEdgeCurve* curve = _op->GetEdgeCurve();
    const KROCrvParam t = end ? curve->GetEndParam() : curve->GetStartParam();
    for (int k = 0; k < 2; ++k) {
      KROPCurve* pcurve = _op->GetPCurve(_imageSurf[k]);
      if (!pcurve) KROhkFail(12922, kUnit);
      KROhkUtil::AdjustPCrvParamInSurface(pcurve, curve->GetParamOnCurve(t, pcurve), params[k], _imageSurf[k]);
    }
  }
  // A bi-point there in a new final vertex rep, its parameters recorded
  // on the surface reps.
  KROhkVertexRep* vrep = new KROhkVertexRep(_context, nullptr, 1);
  KROhkBiPoint* point = new KROhkBiPoint(_context, _imageSurf, params, nullptr, vrep);
  point->SetStatus(KROhkPoint::Final);
  point->RecordAllOffSurParams(false);
  // Coincident accumulation points gathered: the first other vertex rep
  // met on the new point's accumulation point (or its twins) absorbs the
  // new one.
  for (int k = 0; k < 2; ++k) {
    KROhkSurfRep* rep = KROhkSurfRep::Find(_context, _imageSurf[k]);
    if (!rep) KROhkFail(12923, kUnit);
    if (rep->GatherCoincidentThkPoints(_context->GetTolerance()) > 0) {
      KROhkAccuPt* first = point->GetAccuPt(k);
      if (!first) KROhkFail(12924, kUnit);
      bool merged = false;
      KROhkAccuPt* a = first;
      // The twins form a ring, so the walk ends on coming back to the first. One merge is enough
      // for this surface; the point's vertex rep is read afresh for the second, as it may have
      // changed.
      do {
        for (int i = 0; i < a->GetNbThkPoints() && !merged; ++i) {
          KROhkVertexRep* other = a->GetThkPoint(i) ? a->GetThkPoint(i)->GetVertexRep() : nullptr;
          if (!other || other == point->GetVertexRep()) continue;
          KROhkVertexRep* absorbed = point->GetVertexRep();
          other->MergeVReps(absorbed);
          merged = true;
        }
        a = a->GetNextTwin();
      } while (!merged && a && a != first);
    }
    rep->UpdateAccuPtsVReps();
  }
  // Read again after the gathering, which may have put other accumulation points in place of those
  // first made.
  if (!point->GetAccuPt(0) || !point->GetAccuPt(1)) KROhkFail(12925, kUnit);
  // Grown before the index is taken, as the arrays may be exactly full.
  MajAllocInits(_nPts + 1);
  const int32_t i = _nPts++;
  _relatedTpt[i] = point;
  for (int k = 0; k < 2; ++k) {
    _initSurp[k][i] = params[k];
    _initAcpt[k][i] = point->GetAccuPt(k);
    _isInit[k][i] = 0;
  }
  _connected[i][0] = _connected[i][1] = -1;
  // The curve leaves its start and arrives at its end, which gives the stop 1 or -1.
  _signature[i] = static_cast<int16_t>(end ? -1 : 1);
  return i;
}

// Gives the lowest-numbered init whose accumulation point on either surface lies near enough, or
// -1. Stops made earlier are not searched.
int32_t KROhkXEdgeRebuild::InitAt(const KROMathPoint& point) const {
  // Within a vertex rep's size: a stop made there would gather with the
  // init's accumulation points and its vertex rep merge into the init's.
  const double tolerance = _context->GetPilot().GetHomTptMaxDiam() * _context->GetTolerance();
  for (int32_t i = 0; i < _nInits; ++i)
    for (int k = 0; k < 2; ++k)
      if (_initAcpt[k][i] && _initAcpt[k][i]->GetPoint().DistanceTo(point) <= tolerance) return i;
  return -1;
}

// Takes a number counted from 0, so number 0 needs one call of NextCurve. The operator's cursor is
// shared by the methods that read curves and p-curves.
void KROhkXEdgeRebuild::PositionOn(int32_t solution) {
  if (!_op) KROhkFail(12907, kUnit);
  _op->BeginningCurve();
  for (int32_t i = 0; i <= solution; ++i)
    if (!_op->NextCurve()) KROhkFail(12908, kUnit);
}

// The curve is kept in the record because a work surface makes a new edge curve at each release;
// callers must all get the same one. Only the first call moves the operator.
KROEdgeCurve* KROhkXEdgeRebuild::FetchCurve(int32_t j) {
  Record& r = _records[static_cast<size_t>(j)];
  if (!r.curve) {
    PositionOn(r.solution);
    r.curve = _op->GetEdgeCurve();
    if (_workSurface[0] || _workSurface[1]) r.curve = ReleaseWorkSurfaceFromECrv(r.curve);
  }
  return r.curve;
}

KROEdgeCurve* KROhkXEdgeRebuild::ReleaseWorkSurfaceFromECrv(KROEdgeCurve* curve) {
  // A work surface's pcurve is not the result's: a new edge curve of the
  // other surface's pcurve alone.
  if (!_workSurface[0] && !_workSurface[1]) KROhkFail(12919, kUnit);
  KROSurface* other = _imageSurf[_workSurface[0] ? 1 : 0];
  KROListPtr<KROPCurve> pcurves;
  // Exactly one p-curve is expected on the other surface, and the list counts from 1.
  if (curve->GetPCurvesOn(other, pcurves) != 1) KROhkFail(12920, kUnit);
  // The new edge curve keeps the direction of the old one, so that the record's start and end
  // still match its parameters.
  const int16_t orientation = curve->GetOrientation(pcurves[1]) < 0 ? -1 : 1;
  if (orientation < 0) KROhkSpecialCase::SpecialCase0020(_context, nullptr);
  return _context->GetFactory()->CreateEdgeCurve(pcurves[1], orientation);
}

// Asks the data for the input edge, faces, loops and sides of each record, from its two ends and
// its sign.
void KROhkXEdgeRebuild::FindInitEdges(const KROhkHomEdgGenData& data) {
  for (size_t j = 0; j < _records.size(); ++j) {
    Record& r = _records[j];
    int32_t ends[2];
    KROhkVertexRep* vreps[2] = {nullptr, nullptr};
    for (int k = 0; k < 2; ++k) {
      // The data knows its own points only, so a stop is passed as -1. Its vertex rep is still
      // given to the search for the common edge.
      ends[k] = r.init[k] >= 0 && r.init[k] < _nInits ? r.init[k] : -1;
      if (r.init[k] >= 0) vreps[k] = _relatedTpt[r.init[k]]->GetVertexRep();
    }
    data.FindVolSideGuesses(ends, r.volSide);
    // Uses the volume sides found just above, and needs both ends to be points of the data.
    if (ends[0] >= 0 && ends[1] >= 0) data.FindFaceSideGuesses(ends, r.sign, r.volSide, r.faceSide);
    data.FindInitFaces(ends, r.sign, r.initFace);
    data.FindInitLoops(ends, r.sign, r.initLoop);
    int16_t sign = 0, spans = 0;
    r.initEdge = data.FindCommonInitEdge(ends, r.sign, vreps, sign, spans);
    r.relOrientation = sign;
    r.bothSides = spans;
  }
}

// Tells whether the faces found for the record have other offset surfaces than the couple being
// intersected. With a face missing there is nothing to compare and the answer is 0.
int16_t KROhkXEdgeRebuild::HasInitFaceMismatch(int32_t j) const {
  const Record& r = _records[static_cast<size_t>(j)];
  if (!r.initFace[0] || !r.initFace[1]) return 0;
  for (int k = 0; k < 2; ++k) {
    KROFace* face = r.initFace[k];
    KROSurface* offset = KROhkUtilOffset::GetFaceOffsetSurface(_context, face);
    if (!offset) KROhkFail(12910, kUnit);
    if (offset != _imageSurf[k]) return 1;
  }
  return 0;
}

KROhkVertexRep* KROhkXEdgeRebuild::GetEndVRep(int32_t j, int end) const {
  const int32_t i = _records[static_cast<size_t>(j)].init[end];
  return i >= 0 && _relatedTpt[i] ? _relatedTpt[i]->GetVertexRep() : nullptr;
}

int16_t KROhkXEdgeRebuild::IsLoopOnOneVRep(int32_t j, double tolerance) const {
  if (tolerance < 0) tolerance = _context->GetTolerance();
  KROhkVertexRep* a = GetEndVRep(j, 0);
  return a && a == GetEndVRep(j, 1) && tolerance > 0 ? 1 : 0;
}

// The vertex reps the ends come from: that of the point's initial ancestor if it has one, else the
// ancestor of its present vertex rep. An end without a point stays null.
void KROhkXEdgeRebuild::GetEndAncestorVReps(int32_t j, KROhkVertexRep* vreps[2]) const {
  for (int k = 0; k < 2; ++k) {
    vreps[k] = nullptr;
    const int32_t i = _records[static_cast<size_t>(j)].init[k];
    if (i < 0 || !_relatedTpt[i]) continue;
    if (KROhkPoint* ancestor = KROhkPoint::GetInitialAncestor(_relatedTpt[i]))
      vreps[k] = ancestor->GetVertexRep();
    else if (KROhkVertexRep* v = _relatedTpt[i]->GetVertexRep())
      vreps[k] = v->GetAncestor();
  }
}

// Two edges may join the same vertex reps by different ways, like the two halves of a circle, so
// comparing ends is not enough. The middles are compared in space, because the two curves may have
// different parametrizations.
bool KROhkXEdgeRebuild::SameMiddle(KROhkEdgeRep* existing, KROEdgeCurve* curve) const {
  KROEdgeCurve* other = existing->GetEdgeCurve();
  KROCrvParam p0, p1;
  if (!other || !existing->GetEndPOEC(0)->GetParamOnCurve(other, p0) ||
      !existing->GetEndPOEC(1)->GetParamOnCurve(other, p1))
    return false;
  double a = p0.GetParam(), b = p1.GetParam();
  // On a periodic curve the range may run over the seam. With period 10, orientation 1 and ends 9
  // and 1, b becomes 11 and the middle 10, which is the seam; the plain mean of 5 would lie on the
  // opposite side.
  if (existing->GetOriECrvVsERep() * (b - a) < 0 && other->IsPeriodic())
    b += existing->GetOriECrvVsERep() * other->GetPeriod();
  const KROMathPoint m = other->EvalPoint(KROCrvParam(0.5 * (a + b), other));
  const KROMathPoint n =
      curve->EvalPoint(KROCrvParam(0.5 * (curve->GetStartParam().GetParam() + curve->GetEndParam().GetParam()), curve));
  return m.DistanceTo(n) <= _context->GetPilot().GetHomTptMaxDiam() * _context->GetTolerance();
}

// Makes the final edge rep of one record with its p-curves and accumulation points, and stores it
// in the record. Null means that an end is missing or that the same rep was already made. A record
// with one vertex rep at both ends fails, so callers must keep such loops out.
KROhkEdgeRep* KROhkXEdgeRebuild::GenerateERep(int32_t j, const KROhkHomEdgGenData* data) {
  KROhkSurfRep* reps[2];
  for (int k = 0; k < 2; ++k)
    if (!(reps[k] = KROhkSurfRep::Find(_context, _imageSurf[k]))) KROhkFail(12911, kUnit);
  Record& r = _records[static_cast<size_t>(j)];
  if (r.solution < 0) KROhkFail(12912, kUnit);
  if (r.init[0] < 0 || r.init[1] < 0) return nullptr;  // a stop not made
  KROhkVertexRep* ends[2] = {GetEndVRep(j, 0), GetEndVRep(j, 1)};
  if (ends[0] == ends[1]) KROhkFail(12913, kUnit);
  KROGeoFactory* factory = _context->GetFactory();
  // Needed even when the record already has its curve: FetchCurve then leaves the operator where
  // it was, and the p-curves would come from another solution.
  PositionOn(r.solution);
  KROPCurve* pcurves[2] = {_op->GetPCurve(_imageSurf[0]), _op->GetPCurve(_imageSurf[1])};
  KROEdgeCurve* curve = FetchCurve(j);
  int16_t clone[2] = {0, 0};
  for (int k = 0; k < 2; ++k) KROhkPoint::GetInitialAncestor(_relatedTpt[r.init[k]], &clone[k]);
  KROhkInitEdgeRep* initERep = r.initEdge ? KROhkInitEdgeRep::Find(_context, r.initEdge) : nullptr;
  // When both ends are clones, the edge rep already made for the input edge is given back. This
  // needs the data; GenerateAllEReps and GeneratePath pass null and so do not take this way.
  if (clone[0] && clone[1] && data && r.initEdge)
    if (KROhkEdgeRep* existing = KROhkEdgeRep::Find(_context, r.initEdge)) return existing;
  // The same rep made again (a couple delivered again) is not duplicated:
  // a final rep of the init edge between the same vertex reps whose middle
  // lies on the solution's middle.
  int16_t found = 0;
  if (KROhkEdgeRep* existing = KROhkEdgeRep::AlreadyExists(_context, ends[0], ends[1], nullptr, initERep, found))
    if (existing->IsFinal() && initERep && SameMiddle(existing, curve)) return nullptr;
  // Left out when an end has its own point on the edge curve, since that point belongs to the
  // curve being replaced, and when a work surface is present. The record is updated too, so that
  // FetchCurve gives the rebuilt curve later.
  if (!r.specialEnd[0] && !r.specialEnd[1] && !_workSurface[0] && !_workSurface[1])
    if (KROEdgeCurve* rebuilt = KROhkUtilRun::MovePCurvesIntoLimits(_context, curve, pcurves)) curve = r.curve = rebuilt;
  KROPointOnEdgeCurve* poecs[2];
  for (int k = 0; k < 2; ++k) {
    poecs[k] = r.specialEnd[k];
    if (!poecs[k]) {
      const KROCrvParam t = k == 0 ? curve->GetStartParam() : curve->GetEndParam();
      poecs[k] = factory->CreatePointOnEdgeCurve(curve, t, curve);
    }
  }
  KROhkEdgeRep* edgeRep = new KROhkEdgeRep(_context, ends, curve, poecs, 1, initERep,
                                           r.relOrientation ? r.relOrientation : 1, nullptr);
  for (int k = 0; k < 2; ++k) {
    // The curve was rebuilt without the work surface, so the edge rep gets no p-curve there.
    if (_workSurface[k]) continue;
    if (!pcurves[k]) KROhkFail(12918, kUnit);
    KROhkAccuPt* accu[2];
    for (int e = 0; e < 2; ++e) {
      // The pcurve's end parameter decides among the twins (a seam's
      // borders): the init's point when it stands there, else the
      // nearest twin.
      const KROCrvParam t = e == 0 ? curve->GetStartParam() : curve->GetEndParam();
      const KROSurParam uv = pcurves[k]->EvalSurParam(curve->GetParamOnCurve(t, pcurves[k]));
      const KROSurParam at = _initAcpt[k][r.init[e]]->GetSurParam();
      const bool there = std::hypot(uv.GetU() - at.GetU(), uv.GetV() - at.GetV()) <= _context->GetTolerance();
      accu[e] = there ? _initAcpt[k][r.init[e]]
                      : KROhkUtilRun::OptimizeEndAccuptIfNeeded(_initAcpt[k][r.init[e]], poecs[e], pcurves[k]);
      // The accumulation point may have twins at the same place with other parameters. The one
      // nearest to the p-curve's end is taken.
      if (accu[e]) accu[e] = accu[e]->TwinNearestTo(uv);
    }
    const int16_t orientation = curve->GetOrientation(pcurves[k]) < 0 ? -1 : 1;
    // The pair was filled along the edge curve. A reversed p-curve begins where the edge curve
    // ends, so the two change places.
    if (orientation < 0) std::swap(accu[0], accu[1]);
    // The data's loops are domains: the p-curve rep gets no initial loop.
    edgeRep->AppendPCurve(pcurves[k], orientation, r.faceSide[k], r.volSide[k], reps[k], accu, r.initFace[k], 0,
                          nullptr);
  }
  edgeRep->SetStatus(KROhkBasicEdgeRep::Final);
  // GenerateAllEReps and GeneratePath pass over a record that has its edge rep, which lets them
  // run one after the other without making it twice.
  r.edgeRep = edgeRep;
  return edgeRep;
}

// Makes the edge reps still missing and counts them. Without createStops, records with an end that
// is not an init of the data are left. With it, missing ends are made first.
int32_t KROhkXEdgeRebuild::GenerateAllEReps(int16_t createStops) {
  int32_t made = 0;
  for (size_t j = 0; j < _records.size(); ++j) {
    const Record& r = _records[j];
    if (r.edgeRep) continue;
    const bool inits = r.init[0] >= 0 && r.init[0] < _nInits && r.init[1] >= 0 && r.init[1] < _nInits;
    if (!createStops && !inits) continue;
    if (createStops && (r.init[0] < 0 || r.init[1] < 0)) {
      // The operator was left on some other solution, and CreateStopPoint reads the one it stands
      // on.
      PositionOn(r.solution);
      for (int k = 0; k < 2; ++k)
        if (_records[j].init[k] < 0) _records[j].init[k] = CreateStopPoint(k);
      // Repeated because the first Connect passed over the missing ends.
      Connect(static_cast<int32_t>(j));
    }
    KROhkVertexRep* a = GetEndVRep(static_cast<int32_t>(j), 0);
    KROhkVertexRep* b = GetEndVRep(static_cast<int32_t>(j), 1);
    // Both vertex reps must exist and be final before an edge rep may join them.
    if (!a || !b || !a->IsFinal() || !b->IsFinal()) continue;
    if (IsLoopOnOneVRep(static_cast<int32_t>(j)) || HasInitFaceMismatch(static_cast<int32_t>(j))) continue;
    if (GenerateERep(static_cast<int32_t>(j), nullptr)) ++made;
  }
  return made;
}

// Marks the points where the input edge begins, in _isInit[0], and where it ends, in _isInit[1].
// Marks of an earlier edge are cleared, on stops too. The value 1 is a true end of the edge, 2 a
// point reached by PropagateEndPoints, 3 a start already tried by IsEdgeRebuilt.
void KROhkXEdgeRebuild::FindEndPoints(const KROhkHomEdgGenData& data, int32_t initEdge) {
  for (int k = 0; k < 2; ++k) std::fill(_isInit[k].begin(), _isInit[k].begin() + _nPts, int16_t(0));
  const std::vector<KROhkHomEdgGenData::TptItem>& items = data.GetTptList();
  for (int32_t i = 0; i < _nInits; ++i) {
    const int32_t v = items[static_cast<size_t>(i)].vlistIndex;
    if (v < 0) continue;
    const size_t entries = data.GetVertexList().at(static_cast<size_t>(v)).entries.size();
    for (size_t e = 0; e < entries; ++e) {
      int32_t edge = -1;
      int16_t side = 0, sign = 0;
      data.GetVertexEdge(v, static_cast<int32_t>(e), edge, side, sign);
      if (edge != initEdge) continue;
      // An edge closed on one vertex can set both marks on the same point.
      if (sign > 0) _isInit[0][i] = 1;
      if (sign < 0) _isInit[1][i] = 1;
    }
  }
}

// Finds the point at the other side of a record through the connections. A record leaves one point
// by slot 1 and enters the other by slot 0, so the opposite slot is searched. The result is -1 if
// no other point has it, and a record not connected to init fails.
int32_t KROhkXEdgeRebuild::GetOtherEnd(int32_t init, int32_t record) const {
  int slot = -1;
  if (_connected[init][0] == record) slot = 0;
  if (_connected[init][1] == record) slot = 1;
  if (slot < 0) KROhkFail(12915, kUnit);
  for (int32_t i = 0; i < _nPts; ++i)
    if (i != init && _connected[i][1 - slot] == record) return i;
  return -1;
}

// Spreads the start marks forwards along leaving records and the end marks backwards along
// arriving ones. With records 0 to 1 to 2, start 0 and end 2, the starts reach 1 and 2, and the
// ends reach 1 and 0. A point with both marks then shows that a path exists, which is what
// IsEdgeRebuilt asks first.
void KROhkXEdgeRebuild::PropagateEndPoints() {
  bool starts = true, endsChanged = true;
  int64_t passes = 0;
  while (starts || endsChanged) {
    // A mark goes from 0 to 2 once and is not taken back, so the passes come to an end by
    // themselves. The bound guards against a broken graph.
    if (++passes > static_cast<int64_t>(_nPts) * _nPts + 1) KROhkFail(12916, kUnit);
    bool newStarts = false, newEnds = false;
    for (int32_t i = 0; i < _nPts; ++i) {
      if (starts && _isInit[0][i] > 0 && _connected[i][1] >= 0) {
        const int32_t o = GetOtherEnd(i, _connected[i][1]);
        if (o >= 0 && _isInit[0][o] == 0) {
          _isInit[0][o] = 2;
          newStarts = true;
        }
      }
      if (endsChanged && _isInit[1][i] > 0 && _connected[i][0] >= 0) {
        const int32_t o = GetOtherEnd(i, _connected[i][0]);
        if (o >= 0 && _isInit[1][o] == 0) {
          _isInit[1][o] = 2;
          newEnds = true;
        }
      }
    }
    starts = newStarts;
    endsChanged = newEnds;
  }
}

// Looks for a chain of records from a start of the input edge to an end, and gives it in path in
// order. It returns 0 when no point has both marks, so FindEndPoints and PropagateEndPoints must
// have run. When the marks promise a path and none is found, it fails.
int16_t KROhkXEdgeRebuild::IsEdgeRebuilt(std::vector<int32_t>& path) {
  path.clear();
  if (_nPts < 2) return 0;
  bool both = false;
  for (int32_t i = 0; i < _nPts && !both; ++i) both = _isInit[0][i] > 0 && _isInit[1][i] > 0;
  if (!both) return 0;
  for (Record& r : _records) r.pathMark = 0;
  int32_t current = -1;
  bool complete = false;
  const int64_t limit = static_cast<int64_t>(_records.size()) * static_cast<int64_t>(_records.size()) + 1;
  for (int64_t step = 0; step < limit; ++step) {
    if (current < 0) {
      // Takes the next true start not tried yet. The value 3 keeps it from being chosen again and
      // is set back to 1 at the end.
      for (int32_t i = 0; i < _nPts && current < 0; ++i)
        if (_isInit[0][i] == 1) {
          current = i;
          _isInit[0][i] = 3;
        }
      if (current < 0) break;
    }
    // The path must hold a record, or an edge closed on one point would be complete before it
    // began.
    if (_isInit[1][current] == 1 && !path.empty()) {
      complete = true;
      break;
    }
    int32_t next = -1;
    for (size_t j = 0; j < _records.size() && next < 0; ++j) {
      const Record& r = _records[j];
      if (r.pathMark || r.sign == 0) continue;
      if (r.init[r.sign > 0 ? 0 : 1] == current) next = static_cast<int32_t>(j);
    }
    if (next >= 0) {
      path.push_back(next);
      Record& r = _records[static_cast<size_t>(next)];
      // A record is marked when taken and stays so when the path steps back, so that no dead end
      // is entered twice.
      r.pathMark = 1;
      current = r.init[r.sign > 0 ? 1 : 0];
      if (current < 0) current = -1;
    } else if (!path.empty()) {
      // At a dead end the last record is dropped and the search goes on from the point it had
      // left.
      const Record& r = _records[static_cast<size_t>(path.back())];
      path.pop_back();
      current = path.empty() ? -1 : r.init[r.sign > 0 ? 0 : 1];
    } else {
      current = -1;
    }
    if (std::all_of(_records.begin(), _records.end(), [](const Record& x) { return x.pathMark != 0; })) {
      complete = current >= 0 && _isInit[1][current] == 1;
      break;
    }
  }
  for (int32_t i = 0; i < _nPts; ++i)
    if (_isInit[0][i] == 3) _isInit[0][i] = 1;
  if (!complete) KROhkFail(12917, kUnit);
  return 1;
}

// Gives 1 when a true start has no record arriving and a true end has none leaving. Where the
// records close into a ring through those points, both connections are filled and the answer is 0.
int16_t KROhkXEdgeRebuild::HasOpenEnds() const {
  bool openStart = false, openEnd = false;
  for (int32_t i = 0; i < _nPts; ++i) {
    if (_isInit[0][i] == 1 && _connected[i][0] < 0) openStart = true;
    if (_isInit[1][i] == 1 && _connected[i][1] < 0) openEnd = true;
  }
  return openStart && openEnd ? 1 : 0;
}

// Makes the edge reps along a path from IsEdgeRebuilt. Records that have one already, or whose
// faces do not match the surfaces, are passed over and not counted, so the result may be less than
// the path's length.
int32_t KROhkXEdgeRebuild::GeneratePath(const std::vector<int32_t>& path) {
  int32_t made = 0;
  for (int32_t j : path)
    if (!_records[static_cast<size_t>(j)].edgeRep && !HasInitFaceMismatch(j) && GenerateERep(j, nullptr)) ++made;
  return made;
}

void KROhkXEdgeRebuild::Dump(KROPLXOutput& out, int level) const {
  out << "KROhkXEdgeRebuild : surfaces " << (_imageSurf[0] ? static_cast<int>(_imageSurf[0]->GetPersistentTag()) : 0) << " "
      << (_imageSurf[1] ? static_cast<int>(_imageSurf[1]->GetPersistentTag()) : 0) << " ; operateur "
      << (_op ? "oui" : "non") << " ; inits " << _nInits << " , points " << _nPts << "\n";
  for (int32_t i = 0; i < _nPts; ++i) {
    out << "  init " << i << " signe " << _signature[i] << " tpt#"
        << (_relatedTpt[i] ? _relatedTpt[i]->GetNumber() : 0) << " connexions " << _connected[i][0] << " "
        << _connected[i][1] << " vrep#"
        << (_relatedTpt[i] && _relatedTpt[i]->GetVertexRep() ? _relatedTpt[i]->GetVertexRep()->GetNumber() : 0)
        << " isinit " << _isInit[0][i] << " " << _isInit[1][i] << "\n";
  }
  // The points are printed at each level, the solutions from level 1 on.
  if (level <= 0) return;
  out << "  solutions " << static_cast<int32_t>(_records.size()) << "\n";
  for (size_t j = 0; j < _records.size(); ++j) {
    const Record& r = _records[j];
    out << "  [" << static_cast<int32_t>(j) << "] solution " << r.solution << " inits " << r.init[0] << " "
        << r.init[1] << " signe " << r.sign << " arete " << (r.initEdge ? static_cast<int>(r.initEdge->GetPersistentTag()) : 0)
        << " cotes faces " << r.faceSide[0] << " " << r.faceSide[1] << " cotes volume " << r.volSide[0] << " "
        << r.volSide[1] << " erep#" << (r.edgeRep ? r.edgeRep->GetNumber() : 0) << "\n";
  }
}
