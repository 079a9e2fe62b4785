// The prism and the revolution of the dynamic layer: binding, and the newer
// modeler's operators over the sweeps.
//
// Run: the profile curves become a face on the profile plane (chained,
// checked, faced), the sweep runs on it with the caller's limits, closure
// and boolean, and the scratch profile leaves the factory. The result's
// faces and volumes are reported created into the operator's journal; the
// boolean result gets a journal of its own, handed over with
// GetBooleanJournal. Everything happens in one factory transaction.
#include <memory>

#include "KROBody.h"
#include "KRODynProfile.h"
#include "KRODynSolidBinding.h"
#include "KRODynSolidCreate.h"
#include "KROFactoryTransaction.h"
#include "KROGeoFactory.h"
#include "KROMathAxis.h"
#include "KROMathDirection.h"
#include "KROPLXJournalList.h"
#include "KROPLXLogBook.h"
#include "KROPLXLogBookOper.h"
#include "KROSweep.h"
#include "KROTopologicalOperator.h"
#include "KROTypeCodes.h"
#include "TopologicalOperatorsInputError.h"

namespace {

using kro_dyn_solid::MakeProfileFace;
using kro_dyn_solid::ReportCreated;

// Only the three listed types are translated; any other value becomes OffsetFromProfile.
// SweepOptions::Apply skips that type, so such a limit acts through the start and end values given
// to the sweep's constructor.
KROLimitType SweepLimitType(KRODynLimitType type) {
  switch (type) {
    case KROLimUntil:
      return Until;
    case KROLimNextAlongAxis:
      return NextAlongAxis;
    case KROLimLastAlongAxis:
      return LastAlongAxis;
    default:
      return OffsetFromProfile;
  }
}

// Anything other than extrapolated or closing propagation falls back to Single.
KROPropagationType SweepPropagation(KRODynPropagationType propagation) {
  return propagation == KROPropagExtrapolated ? Extrapolated : propagation == KROPropagClosing ? Closing : Single;
}

// What the prism and the revolution share: the limits given, the boolean,
// the closure, the run around the sweep.
struct SweepOptions {
  // One entry per end of the sweep, start at 0 and end at 1. SetLimit indexes the array with
  // KRODynLimit and Apply casts the same index to KROLimit, so both enums must number the two ends
  // alike.
  struct Limit {
    bool set = false;
    KROLimitType type = OffsetFromProfile;
    unsigned char reverted = 0;
    double value = 0.0;
    KROGeometry* object = nullptr;
    KROGeometry* support = nullptr;
    KROPropagationType propagation = Single;
  } limits[2];
  // Any value but KROBoolNone makes trim mandatory, which RunSweep checks before it builds
  // anything.
  KRODynBooleanType operation = KROBoolNone;
  // Serves both the boolean and the profile closure. It may stay null when no boolean is asked
  // for.
  KROBody* trim = nullptr;
  unsigned char closure = 0;
  // Read only when there is no boolean; with one, Apply asks for both results whatever the caller
  // chose.
  unsigned char both = 0;

  // Moves the stored options onto a freshly built sweep, so it has to come before the sweep's Run.
  void Apply(KROSweep& sweep) const {
    for (int id = 0; id < 2; ++id) {
      const Limit& l = limits[id];
      // Plain offsets were already passed to the sweep's constructor as start and end. Only limits
      // that depend on geometry need a call here.
      if (!l.set || l.type == OffsetFromProfile) continue;
      // A support that is not a body is replaced by null, because the cast to KROBody is valid
      // only after the type test. For example, an end limit of type KROLimUntil arrives here as id
      // 1 with type Until.
      sweep.SetLimit(static_cast<KROLimit>(id), l.type, l.reverted, l.value, l.object,
                     l.support && l.support->IsATypeOf(KROTypeBody) ? static_cast<KROBody*>(l.support) : nullptr, l.propagation, 0);
    }
    // The operation is virtual: the result stays the swept solid and the
    // boolean result comes beside it.
    if (operation != KROBoolNone) {
      sweep.SetBoolean(operation, trim);
      sweep.SetVirtualBoolean(1);
      sweep.SetBothResult(1);
    } else {
      sweep.SetBothResult(both);
    }
    if (closure) sweep.SetProfileClosure(closure, trim);
  }
};

// Runs a sweep made on the profile face, keeps its result (and boolean
// result), reports them, removes the scratch profile.
template <class Op, class MakeSweep>
void RunSweep(Op& op, const KROListPtrKROCurve& curves, KROPlane* plane, const SweepOptions& options,
              MakeSweep makeSweep, int32_t logType) {
  KROGeoFactory* factory = op.GetFactory();
  // Refused before the transaction and the profile face exist, so a missing trim body leaves
  // nothing to undo.
  if (options.operation != KROBoolNone && (!options.trim || !factory->IsValidObject(options.trim)))
    (new TopologicalOperatorsInputError(0x20002))->Throw(__FILE__, __LINE__, nullptr);
  // Opened before the profile is made, so that its mark comes before all the scratch geometry that
  // RemoveScratchSince looks for below.
  KROFactoryTransaction made(factory);
  const kro_dyn_solid::Profile profile = MakeProfileFace(factory, curves, plane);
  // The sweep writes to this private journal, and the caller's journal receives only what
  // ReportCreated adds at the end. It is declared before the sweep so that it outlives it, also
  // when an exception unwinds.
  KROPLXJournalList scratch;
  std::unique_ptr<KROSweep> sweep(makeSweep(factory, profile.face, &scratch));
  options.Apply(*sweep);
  sweep->Run();
  // Both results must be read before the sweep is destroyed two lines below.
  KROBody* result = sweep->GetResult();
  KROBody* boolean = options.operation != KROBoolNone ? sweep->GetBooleanResult() : nullptr;
  // The sweep goes first because it was built on the profile face that the next step removes.
  sweep.reset();
  kro_dyn_solid::RemoveProfile(factory, profile, curves, plane);
  kro_dyn_solid::RemoveScratchSince(factory, made.GetMark());
  // The clean-up belongs to the same transaction as the sweep. The journal and the operator's
  // results are touched only after the commit, so a failure before it leaves them as they were.
  made.Commit();
  ReportCreated(result, op.GetJournal());
  op.SetSweepResult(result, boolean);
  if (KROPLXLogBook::JournalKey) op.Log(logType);
}

// The prism's and the revolution's common end: the result, and the boolean
// result with a journal of its own.
template <class Interface>
class SweepOperator : public Interface {
 public:
  SweepOperator(KROGeoFactory* factory, KROPLXJournalList* journal) : Interface(factory, journal) {}
  // A null boolean body means none was requested or none came out. In that case neither a boolean
  // result nor a boolean journal is set.
  void SetSweepResult(KROBody* result, KROBody* boolean) {
    this->SetResult(result);
    if (!boolean) return;
    // Allocated on the heap because it is handed on through SetBooleanJournal and has to outlive
    // this call.
    auto* journal = new KROPLXJournalList;
    ReportCreated(boolean, journal);
    this->SetBooleanJournal(journal);
    this->SetBooleanResult(boolean);
  }
  // Gives the free function RunSweep a public way to reach SetLog of the interface.
  void Log(int32_t type) { this->SetLog(type); }
};

// Collects direction, profile and options through its setters and does no geometry until Run. The
// setters only store values, so their order does not matter, but they must come before Run.
class KRODynSolidPrismPLX : public SweepOperator<KRODynPrism> {
 public:
  // The direction is copied, so the caller's object may go away after creation. A null direction
  // is accepted here and refused in Run. The curve list is copied too, but the curves and the
  // plane are kept as pointers and must still exist when Run starts.
  KRODynSolidPrismPLX(KROGeoFactory* factory, const KROMathDirection* direction, const KROListPtrKROCurve& curves,
                      KROPlane* plane, KROPLXJournalList* journal)
      : SweepOperator<KRODynPrism>(factory, journal), _curves(curves), _plane(plane) {
    if (direction) _direction.reset(new KROMathDirection(*direction));
  }

  void SetLimit(KRODynLimit limit, KRODynLimitType type, unsigned char flag, double offset, KROGeometry* object,
                KROGeometry* support, KRODynPropagationType propagation) override {
    // Any limit other than start or end is silently ignored, which also keeps the index inside the
    // two-element array.
    if (limit != KROLimStart && limit != KROLimEnd) return;
    // Replaces the whole entry, so a second call for the same end leaves nothing of the first.
    _options.limits[limit] = {true, SweepLimitType(type), flag, offset, object, support, SweepPropagation(propagation)};
  }
  void SetOperation(KRODynBooleanType operation) override { _options.operation = operation; }
  void SetTrim(KROBody* body) override { _options.trim = body; }
  void SetClosure(unsigned char closure) override { _options.closure = closure; }
  // Stored only; Run passes both values to the prism before the common options are applied.
  void SetStiffenerMode(unsigned char mode, unsigned char flag) override {
    _stiffener = mode;
    _stiffenerSide = flag;
  }
  void SetBothResult(unsigned char both) override { _options.both = both; }

  int Run() override {
    if (!_direction) (new TopologicalOperatorsInputError(0x20001))->Throw(__FILE__, __LINE__, nullptr);
    // An end that was never set counts as 0.0. With only KROLimEnd set to an offset of 30, the
    // prism is built with start 0.0 and end 30.0. The value is passed for geometric limits as
    // well, and Apply then sends it again with the limit's type.
    const double start = _options.limits[0].set ? _options.limits[0].value : 0.0;
    const double end = _options.limits[1].set ? _options.limits[1].value : 0.0;
    RunSweep(*this, _curves, _plane, _options,
             [&](KROGeoFactory* f, KROBody* profile, KROPLXJournalList* journal) {
               auto* prism = new KROPrism(f, profile, *_direction, start, end, journal);
               prism->SetStiffenerMode(_stiffener, _stiffenerSide);
               return prism;
             },
             KROOperPrism);
    return 1;
  }

 private:
  // Empty when the caller gave no direction, which is what Run tests.
  std::unique_ptr<KROMathDirection> _direction;
  KROListPtrKROCurve _curves;
  KROPlane* _plane;
  SweepOptions _options;
  unsigned char _stiffener = 0;
  unsigned char _stiffenerSide = 1;
};

// Works like the prism, except that the angles come with the constructor and SetLimit may change
// them later. The axis is copied.
class KRODynSolidRevolPLX : public SweepOperator<KRODynRevol> {
 public:
  KRODynSolidRevolPLX(KROGeoFactory* factory, const KROListPtrKROCurve& curves, const KROMathAxis& axis,
                      double start, double end, KROPlane* plane, KROPLXJournalList* journal)
      : SweepOperator<KRODynRevol>(factory, journal), _curves(curves), _axis(axis), _start(start), _end(end), _plane(plane) {}

  void SetLimit(KRODynLimit limit, KRODynLimitType type, double angle, KROGeometry* object, KROGeometry* support,
                KRODynPropagationType propagation) override {
    if (limit != KROLimStart && limit != KROLimEnd) return;
    _options.limits[limit] = {true, SweepLimitType(type), 0, angle, object, support, SweepPropagation(propagation)};
    // Only a plain offset replaces the constructor's angle. If the operator was created with 0 to
    // 90 and the end is then set to KROLimUntil with angle 45, _end stays 90 and 45 reaches the
    // sweep through Apply.
    if (type == KROLimOffsetFromProfile) (limit == KROLimStart ? _start : _end) = angle;
  }
  void SetOperation(KRODynBooleanType operation) override { _options.operation = operation; }
  void SetTrim(KROBody* body) override { _options.trim = body; }
  void SetClosure(unsigned char closure) override { _options.closure = closure; }
  void SetBothResult(unsigned char both) override { _options.both = both; }

  // The angles are tested after all SetLimit calls, in their final state. Descending angles such
  // as 90 to 0 pass. A NaN fails both comparisons and is refused like equal angles.
  int Run() override {
    // Equal angles sweep nothing.
    if (!(_start < _end) && !(_start > _end))
      (new TopologicalOperatorsInputError(0x20001))->Throw(__FILE__, __LINE__, nullptr);
    RunSweep(*this, _curves, _plane, _options,
             [&](KROGeoFactory* f, KROBody* profile, KROPLXJournalList* journal) {
               return new KRORevol(f, profile, _axis, _start, _end, journal);
             },
             KROOperRevol);
    return 1;
  }

 private:
  KROListPtrKROCurve _curves;
  KROMathAxis _axis;
  double _start, _end;
  KROPlane* _plane;
  SweepOptions _options;
};

// Both pointers start null and are handed to Bind with the matching site below.
KROEntryPointFct gOlderPrism = nullptr;
KROEntryPointFct gOlderRevol = nullptr;
constexpr const char* kPrismFile = "TopologicalOperators/BODYNOPE.m/src/KRODynPrismCreate";
constexpr const char* kRevolFile = "TopologicalOperators/BODYNOPE.m/src/KRODynRevolCreate";
const kro_dyn_solid::CreatorSite kPrismSite{"KRODynCreatePrismNOVRA", {kPrismFile, 40}, {kPrismFile, 48}};
const kro_dyn_solid::CreatorSite kRevolSite{"KRODynCreateRevolNOVRA", {kRevolFile, 40}, {kRevolFile, 48}};

}  // namespace

KRODynPrism* KRODynCreatePrismNUVO(KROGeoFactory* factory, const KROMathDirection* direction,
                                   const KROListPtrKROCurve& curves, KROPlane* plane, KROPLXJournalList* journal) {
  // The cast gives the lambda the interface as its return type, so Build hands back a KRODynPrism
  // pointer and the concrete class stays private to this namespace.
  return kro_dyn_solid::Build([&] {
    return static_cast<KRODynPrism*>(new KRODynSolidPrismPLX(factory, direction, curves, plane, journal));
  });
}

KRODynPrism* KRODynCreatePrism(KROGeoFactory* factory, const KROMathDirection* direction,
                               const KROListPtrKROCurve& curves, KROPlane* plane, KROPLXJournalList* journal) {
  // The template arguments are spelled out so that the curve list stays a const reference. They
  // must follow the parameter list of KRODynCreatePrismNUVO exactly, so change both together.
  return kro_dyn_solid::Bind<KRODynPrism, KROGeoFactory*, const KROMathDirection*, const KROListPtrKROCurve&,
                             KROPlane*, KROPLXJournalList*>(gOlderPrism, kPrismSite, &KRODynCreatePrismNUVO,
                                                            factory, direction, curves, plane, journal);
}

KRODynRevol* KRODynCreateRevolNUVO(KROGeoFactory* factory, const KROListPtrKROCurve& curves,
                                   const KROMathAxis& axis, double start, double end, KROPlane* plane,
                                   KROPLXJournalList* journal) {
  return kro_dyn_solid::Build([&] {
    return static_cast<KRODynRevol*>(new KRODynSolidRevolPLX(factory, curves, axis, start, end, plane, journal));
  });
}

KRODynRevol* KRODynCreateRevol(KROGeoFactory* factory, const KROListPtrKROCurve& curves, const KROMathAxis& axis,
                               double start, double end, KROPlane* plane, KROPLXJournalList* journal) {
  // As for the prism, the explicit types mirror the parameters of KRODynCreateRevolNUVO, here with
  // both the curves and the axis as const references.
  return kro_dyn_solid::Bind<KRODynRevol, KROGeoFactory*, const KROListPtrKROCurve&, const KROMathAxis&, double,
                             double, KROPlane*, KROPLXJournalList*>(gOlderRevol, kRevolSite, &KRODynCreateRevolNUVO,
                                                                    factory, curves, axis, start, end, plane,
                                                                    journal);
}
