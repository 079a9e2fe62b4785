// The newer modeler's sweep of the dynamic layer, found by name.
//
// Run: the center curves are chained into a wire, the profile curves faced
// on their plane, and the general sweep runs along the center with the
// rotation-minimising frame. The scratch bodies and whatever the run left
// unused go; the result's faces and volumes are reported created.
#include <memory>

#include "KROBody.h"
#include "KRODynOperators.h"
#include "KRODynProfile.h"
#include "KROExtruder.h"
#include "KROFactoryTransaction.h"
#include "KROGeoFactory.h"
#include "KROPLXJournalList.h"
#include "KROPLXLogBook.h"
#include "KROPLXLogBookOper.h"
#include "KROPlane.h"
#include "KROSweep.h"
#include "KROTopOpErrorCommon.h"
#include "KROTopOpIntError.h"
#include "KROTopologicalOperator.h"

namespace {

class KRODynSolidSweepPLX : public KRODynSweep {
 public:
  KRODynSolidSweepPLX(KROGeoFactory* factory, const KROListPtrKROCurve& center, const KROListPtrKROCurve& profile,
                      KROPlane* plane, const KROListPtrKROCurve& endProfile, KROPlane* endPlane,
                      KROPLXJournalList* journal)
      : KRODynSweep(factory, journal),
        _center(center),
        _profile(profile),
        _plane(plane),
        _hasEnd(endProfile.Size() > 0 || endPlane) {}

  void SetOperation(KRODynBooleanType operation) override { _operation = operation; }
  void SetTrim(KROBody* body) override { _trim = body; }
  void SetClosure(unsigned char closure) override { _closure = closure; }
  void SetBothResult(unsigned char both) override { _both = both; }
  void SetLimit(KRODynLimit limit, double value) override {
    if (limit == KROLimStart || limit == KROLimEnd) _offsets[limit] = value;
  }

  int Run() override {
    // An end profile would morph the section along the center, which the
    // general sweep does not do.
    if (_hasEnd)
      (new KROTopOpIntError(14, "TopOpIntNotImplemented", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
    KROGeoFactory* factory = GetFactory();
    KROFactoryTransaction made(factory);
    KROBody* center = kro_dyn_solid::MakeCenterWire(factory, _center);
    const kro_dyn_solid::Profile profile = kro_dyn_solid::MakeProfileFace(factory, _profile, _plane);
    KROExtruderBySweep extruder(factory);
    KROPLXJournalList scratch;
    KROBody* result = nullptr;
    KROBody* boolean = nullptr;
    {
      KROSweepDef sweep(factory, profile.face, center, &extruder, &scratch);
      for (int id = 0; id < 2; ++id)
        if (_offsets[id] != 0.0)
          sweep.SetLimit(static_cast<KROLimit>(id), OffsetFromProfile, 0, _offsets[id], nullptr, nullptr, Single, 0);
      if (_operation != KROBoolNone) {
        sweep.SetBoolean(_operation, _trim);
        sweep.SetVirtualBoolean(1);
        sweep.SetBothResult(1);
      } else {
        sweep.SetBothResult(_both);
      }
      if (_closure) sweep.SetProfileClosure(_closure, _trim);
      sweep.Run();
      result = sweep.GetResult();
      if (_operation != KROBoolNone) boolean = sweep.GetBooleanResult();
    }
    kro_dyn_solid::RemoveProfile(factory, profile, _profile, _plane);
    {
      KROTopologicalOperator op(factory);
      op.RemoveBody(center);
    }
    kro_dyn_solid::RemoveScratchSince(factory, made.GetMark());
    made.Commit();
    kro_dyn_solid::ReportCreated(result, GetJournal());
    SetResult(result);
    if (boolean) {
      auto* journal = new KROPLXJournalList;
      kro_dyn_solid::ReportCreated(boolean, journal);
      SetBooleanJournal(journal);
      SetBooleanResult(boolean);
    }
    if (KROPLXLogBook::JournalKey) SetLog(KROOperSweep);
    return 1;
  }

 private:
  KROListPtrKROCurve _center;
  KROListPtrKROCurve _profile;
  KROPlane* _plane;
  bool _hasEnd;
  KRODynBooleanType _operation = KROBoolNone;
  KROBody* _trim = nullptr;
  unsigned char _closure = 0;
  unsigned char _both = 0;
  double _offsets[2] = {0.0, 0.0};
};

}  // namespace

// Arguments as the dynamic layer's sweep creator reads them: center curves,
// reference geometry (the frame is the rotation-minimising one, whatever is
// given), profile curves and plane, end-profile curves and plane (refused
// when given), journal.
extern "C" __attribute__((visibility("default"))) KRODynSweep* KRODynCreateSweepNUVO(
    KROGeoFactory* factory, const KROListPtrKROCurve& center, KROGeometry* reference,
    const KROListPtrKROCurve& profile, KROPlane* plane, const KROListPtrKROCurve& endProfile, KROPlane* endPlane,
    KROPLXJournalList* journal) {
  (void)reference;
  return new KRODynSolidSweepPLX(factory, center, profile, plane, endProfile, endPlane, journal);
}
