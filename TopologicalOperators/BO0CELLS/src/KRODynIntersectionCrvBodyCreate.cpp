// Curve/body intersection of the dynamic layer over the kernel-level
// curve/body intersection.
#include "KRODynIntersectionCrvBodyCreate.h"

#include <memory>

#include "KROBrepOpsSourcePositions.h"
#include "KROCrvParam.h"
#include "KRODynBinding.h"
#include "KRODynCreate.h"
#include "KROIntersectionBodyBody.h"
#include "KROTopOpErrorCommon.h"
#include "KROTopOpInError.h"

namespace {

// Adapts the kernel-level curve/body operator to the dynamic interface, with two creation
// functions below that choose the implementation. Run must come first: it builds the operator,
// computes, and rewinds the point cursor. NextSolution then steps that cursor and GetSolution
// reads the parameter at it, while Beginning rewinds for another pass without computing again.
// Before Run, stepping returns 0 and reading does nothing. The curve and the body are borrowed;
// only the operator is owned.
class KRODynIntersectionCrvBodyPLX : public KRODynIntersectionCrvBody {
 public:
  KRODynIntersectionCrvBodyPLX(KROGeoFactory* factory, KROCurve* curve, KROBody* body, KROPLXJournalList* journal)
      : KRODynIntersectionCrvBody(factory, journal), _curve(curve), _body(body) {}

  int Run() override {
    // Null arguments are accepted at construction and raise an input error only here.
    if (!_curve || !_body)
      (new KROTopOpInError(2, "TopOpInInvalidProfileBody", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
    // A second Run drops the previous operator and its solutions and computes afresh.
    _op.reset(new KROIntersectionCurveBody(GetFactory(), _curve, _body));
    _op->Run();
    _op->BeginningPoint();
    _started = false;
    return 1;
  }
  void Beginning() override {
    if (_op) _op->BeginningPoint();
    _started = false;
  }
  unsigned char NextSolution() override {
    if (!_op) return 0;
    _started = true;
    return _op->NextPoint() ? 1 : 0;
  }
  void GetSolution(KROCrvParam& param) override {
    // Leaves param untouched until NextSolution has been called at least once since the last Run
    // or Beginning.
    if (_op && _started) _op->GetCrvParam(param);
  }

 private:
  KROCurve* _curve;
  KROBody* _body;
  std::unique_ptr<KROIntersectionCurveBody> _op;
  bool _started = false;
};

KROEntryPointFct gOlderIntersection = nullptr;

}  // namespace

KRODynIntersectionCrvBody* KRODynCreateIntersectionCrvBodyNUVO(KROGeoFactory* factory, KROCurve* curve,
                                                               KROBody* body, KROPLXJournalList* journal) {
  return new KRODynIntersectionCrvBodyPLX(factory, curve, body, journal);
}

KRODynIntersectionCrvBody* KRODynCreateIntersectionCrvBody(KROGeoFactory* factory, KROCurve* curve,
                                                           KROBody* body, KROPLXJournalList* journal) {
  namespace pos = kro_brepops_positions;
  switch (BODynFindMode(factory)) {
    case KROImplementationNewer:
      return KRODynCreateIntersectionCrvBodyNUVO(factory, curve, body, journal);
    case KROImplementationOlder: {
      typedef KRODynIntersectionCrvBody* (*Fct)(KROGeoFactory*, KROCurve*, KROBody*, KROPLXJournalList*);
      // The looked-up entry point is cast to Fct, so its signature must match that typedef
      // exactly; the call is undefined otherwise.
      return reinterpret_cast<Fct>(kro_dyn_binding::Lookup(gOlderIntersection, kro_dyn_binding::kLegacyLibrary,
                                                           "KRODynCreateIntersectionCrvBodyNOVRA",
                                                           pos::kIntersectionCrvBodyLookup))(factory, curve, body,
                                                                                             journal);
    }
    default:
      kro_dyn_binding::UnknownBinding(pos::kIntersectionCrvBodyUnknownBinding);
  }
}
