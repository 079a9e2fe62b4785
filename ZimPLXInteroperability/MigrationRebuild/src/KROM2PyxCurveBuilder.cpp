// Curve builders: the ends, limits and surface parameters of the edge
// curve a rebuilt edge rests on.
#include "KROM2PyxCurveBuilder.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROCurve.h"
#include "KROEdgeCurve.h"
#include "KROEdgeCurveIterator.h"
#include "KROGeoFactory.h"
#include "KROInteropErrors.h"
#include "KROM2PyxEngine.h"
#include "KROM2PyxTrace.h"
#include "KROMassProperties1D.h"
#include "KROMathPoint.h"
#include "KROPCurve.h"
#include "KROPLXFormol.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSurParam.h"
#include "KROTypeCodes.h"

namespace {

// It never returns, so code after a guarded call can count on the guard: past the check in
// GetParamsOn, pcurve is not null.
[[noreturn]] void RaiseInternal(const char* file, int line) {
  (new KROInteropInternalError(KROInteropMiscError))->Setup(file, line)->Throw(file, line);
}

}  // namespace

// Only stores its arguments. The end points come with BuildPoecs, which needs a factory.
KROM2PyxCurveBuilder::KROM2PyxCurveBuilder(KROEdgeCurve* edgeCurve, int orientation)
    : _orientation(orientation), _edgeCurve(edgeCurve) {}

KROM2PyxCurveBuilder::~KROM2PyxCurveBuilder() {
  // The math points are heap copies owned here, so a pointer got from GetMathPoint0 or
  // GetIntersectionPoint dies with the builder.
  delete _point0;
  delete _point1;
  // The builder's points are its own until a vertex takes them: those no
  // vertex took go with it (looked up first, a stale one is left alone),
  // and only they: what they link to (the edge curve and its curves, which
  // others may hold without using them) is held meanwhile.
  if (!_factory) return;
  for (KROPointOnEdgeCurve* p : {_poec0, _poec1}) {
    // IsValidObject has to come before the calls on p, because the factory may already have
    // destroyed the point and p would then dangle.
    if (!p || !_factory->IsValidObject(p) || p->GetUseCount() != 0 || p->GetMode() == 1) continue;
    KROPLXFormol held;
    std::vector<KROGeometry*> links;
    // The links have to be read and locked before Remove, as p can't be asked for them afterwards.
    p->GetLinks(links, 0);
    for (KROGeometry* l : links)
      if (l && _factory->IsValidObject(l)) held.lock(l);
    _factory->Remove(p, 1);
  }
}

// The first curve of the edge curve creates the two points, and each further curve adds its own
// parameter to those same points. A repeated call returns at once, so the points are made only
// once.
void KROM2PyxCurveBuilder::BuildPoecs(KROGeoFactory* factory) {
  if (_poec0 || !_edgeCurve || !factory) return;
  KROEdgeCurveIterator it(_edgeCurve);
  it.SetRepetitions(0);
  int16_t orientation = 1;
  while (KROCurve* c = it.Next(&orientation)) {
    KROCrvLimits limits;
    c->GetLimits(limits);
    KROCrvParam start = limits.GetLow(), end = limits.GetHigh();
    // A curve running against the edge curve has its high limit at the edge curve's start. With
    // limits 0 to 5 and orientation -1, start becomes 5 and end 0.
    if (orientation == -1) std::swap(start, end);
    if (!_poec0) {
      _factory = factory;
      _poec0 = factory->CreatePointOnEdgeCurve(c, start, _edgeCurve);
      _poec1 = factory->CreatePointOnEdgeCurve(c, end, _edgeCurve);
    } else {
      _poec0->AddParamOnCurve(c, start);
      _poec1->AddParamOnCurve(c, end);
    }
  }
  if (!_poec0) return;
  // Both points are kept in the edge curve's own sense. The builder's orientation is applied only
  // when a getter reads them.
  _point0 = new KROMathPoint(_poec0->GetMathPoint());
  _point1 = new KROMathPoint(_poec1->GetMathPoint());
  KROM2PyxTrace* trace = KROM2PyxObject::GetTrace();
  if (trace->IsActive()) {
    trace->Print("CrvBuilder :#%lx entre poec1 %d et poec2 %d\n",
                 static_cast<unsigned long>(reinterpret_cast<uintptr_t>(this)),
                 static_cast<int>(_poec0->GetPersistentTag()), static_cast<int>(_poec1->GetPersistentTag()));
    trace->Print(" poec1", *_point0);
    trace->Print(" poec2\n", *_point1);
  }
}

// Orientation -1 swaps the ends, and every other value counts as forward.
KROPointOnEdgeCurve* KROM2PyxCurveBuilder::GetPoec0() const { return _orientation == -1 ? _poec1 : _poec0; }
KROPointOnEdgeCurve* KROM2PyxCurveBuilder::GetPoec1() const { return _orientation == -1 ? _poec0 : _poec1; }
const KROMathPoint* KROM2PyxCurveBuilder::GetMathPoint0() const { return _orientation == -1 ? _point1 : _point0; }
const KROMathPoint* KROM2PyxCurveBuilder::GetMathPoint1() const { return _orientation == -1 ? _point0 : _point1; }

KROCrvParam KROM2PyxCurveBuilder::GetLimit0() const {
  KROCrvLimits limits;
  _edgeCurve->GetLimits(limits);
  return _orientation == -1 ? limits.GetHigh() : limits.GetLow();
}

KROCrvParam KROM2PyxCurveBuilder::GetLimit1() const {
  KROCrvLimits limits;
  _edgeCurve->GetLimits(limits);
  return _orientation == -1 ? limits.GetLow() : limits.GetHigh();
}

// Returns this builder's own end that lies nearer to either end of the other. There is no
// tolerance, so an end comes back even when the curves don't touch, and callers must measure the
// gap. With ends at 0 and 10 against 10 and 15, the squared distances are 100 from the start and 0
// from the end, giving _point1. A tie also gives _point1.
const KROMathPoint* KROM2PyxCurveBuilder::GetIntersectionPoint(const KROM2PyxCurveBuilder& other) const {
  if (!_point0 || !other._point0) return nullptr;
  const double d00 = (*_point0 - *other._point0).SquareNorm(), d01 = (*_point0 - *other._point1).SquareNorm();
  const double d10 = (*_point1 - *other._point0).SquareNorm(), d11 = (*_point1 - *other._point1).SquareNorm();
  const double fromStart = std::min(d00, d01), fromEnd = std::min(d10, d11);
  return fromStart < fromEnd ? _point0 : _point1;
}

// Works on the stored ends without regard to the orientation. A tie, as on a closed curve whose
// ends coincide, gives _poec1.
KROPointOnEdgeCurve* KROM2PyxCurveBuilder::GetMatchingPoec(const KROMathPoint& point) const {
  if (!_point0) return nullptr;
  return (point - *_point1).SquareNorm() <= (point - *_point0).SquareNorm() ? _poec1 : _poec0;
}

double KROM2PyxCurveBuilder::GetLength() const { return GetCurveLength(_edgeCurve); }

// A null pcurve is looked up on the surface and handed back, so the caller can pass it in again
// and spare the search. The results follow the builder's orientation, so w0 may be the larger
// parameter.
void KROM2PyxCurveBuilder::GetParamsOn(KROSurface* surface, KROPCurve*& pcurve, KROCrvParam& w0, KROCrvParam& w1,
                                       KROSurParam& s0, KROSurParam& s1) const {
  if (!pcurve) {
    KROEdgeCurveIterator it(_edgeCurve);
    it.SetTargetType(KROTypePCurve);
    it.AppendMandatorySurface(surface);
    pcurve = static_cast<KROPCurve*>(it.Next());
    if (!pcurve) {
      KROM2PyxObject::GetErrorTrace()->Print("KROM2PyxCurveBuilder::GetParamsOn: Pb surface\n");
      RaiseInternal(__FILE__, __LINE__);
    }
  }
  // The limits are parameters of the edge curve, and must be carried over to the pcurve before it
  // can be evaluated at them.
  _edgeCurve->TransferParam(_edgeCurve, GetLimit0(), pcurve, w0);
  _edgeCurve->TransferParam(_edgeCurve, GetLimit1(), pcurve, w1);
  s0 = pcurve->EvalSurParam(w0);
  s1 = pcurve->EvalSurParam(w1);
}

// Null limits measure the whole curve.
double KROM2PyxCurveBuilder::GetCurveLength(const KROCurve* curve, const KROCrvLimits* limits) {
  std::unique_ptr<KROMassProperties1D> mass(KRODynCreateMassProperties1D(curve));
  return limits ? mass->GetLength(*limits) : mass->GetLength();
}

// Raises an internal error if either curve is null or the first has no factory.
KROEdgeCurve* KROM2PyxCurveBuilder::MakeBasicEdgeCurve(KROCurve* curve1, int orientation1, KROCurve* curve2,
                                                       int orientation2) {
  KROGeoFactory* factory = curve1 ? curve1->GetFactory() : nullptr;
  if (!factory || !curve2) RaiseInternal(__FILE__, __LINE__);
  KROCrvLimits l1, l2;
  curve1->GetLimits(l1);
  curve2->GetLimits(l2);
  const bool same = orientation1 == orientation2;
  // The values alternate between the curves, each couple naming the same end on both. For limits 0
  // to 1 and 2 to 5 with opposite orientations they are 0, 5, 1, 2.
  const double pairs[4] = {l1.GetLowValue(), same ? l2.GetLowValue() : l2.GetHighValue(), l1.GetHighValue(),
                           same ? l2.GetHighValue() : l2.GetLowValue()};
  return factory->CreateEdgeCurveFromTwoCurves(curve1, l1, curve2, l2, same ? 1 : -1, 1.0, 2, pairs);
}

KROM2PyxCurveBuilders::~KROM2PyxCurveBuilders() = default;
