// The transformation of the dynamic layer: binding of the creator, and the
// newer modeler's operator, which moves a full copy of the body.
//
// Run: check the body and the transformation (a similitude of positive
// ratio); copy the body with its geometry (smart duplication, reporting each
// copied cell into its image unless the report mode is 0), each piece of
// geometry copied moved by the transformation with its parameters kept;
// reset the copy's boxes.
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROBrepOpsSourcePositions.h"
#include "KRODynBinding.h"
#include "KRODynCreate.h"
#include "KROGeoFactory.h"
#include "KROMathLine.h"
#include "KROMathPlane.h"
#include "KROMathTransformation.h"
#include "KROSmartBodyDuplicator.h"
#include "KROTopOpErrorCommon.h"
#include "KROTopOpInError.h"
#include "KROTopOpIntError.h"
#include "KROTopologicalOperator.h"
#include "KROTypeCodes.h"

namespace {

class KRODynSolidTransformationPLX : public KRODynTransformation {
 public:
  KRODynSolidTransformationPLX(KROGeoFactory* factory, KROBody* body, KROPLXJournalList* journal)
      : KRODynTransformation(factory, journal), _body(body) {}

  void SetTranslation(const KROMathVector& vector) override {
    _t = KROMathTransformation::Translation(vector);
  }
  void SetRotation(double angle, const KROMathLine& axis) override {
    _t = KROMathTransformation::Rotation(axis, angle);
  }
  void SetRotation(const KROMathPoint& origin, const KROMathVector& axis, double angle) override {
    _t = KROMathTransformation::Rotation(origin, axis, angle);
  }
  void SetSymmetry(const KROMathPlane& plane) override { _t = KROMathTransformation::Mirror(plane); }
  void SetAffinity(const KROMathPlane& plane, double ratio) override {
    // Scaling by ratio along the plane's normal, the plane fixed.
    const KROMathVector n = plane.GetNormal();
    const KROMathPoint o = plane.GetOrigin();
    const double k = ratio - 1.0;
    auto column = [&](const KROMathVector& e) { return e + n * (k * (n * e)); };
    const KROMathVector c1 = column(KROMathVector(1, 0, 0)), c2 = column(KROMathVector(0, 1, 0)),
                        c3 = column(KROMathVector(0, 0, 1));
    const KROMathTransformation linear(c1, c2, c3, KROMathVector(0, 0, 0));
    _t = KROMathTransformation(c1, c2, c3, (o - KROMathPoint(0, 0, 0)) - linear * (o - KROMathPoint(0, 0, 0)));
  }
  void SetScaling(const KROMathPoint& centre, double ratio) override {
    _t = KROMathTransformation::Scaling(centre, ratio);
  }
  void SetTransformation(const KROMathTransformation& transformation) override { _t = transformation; }
  void SetReportMode(KRODynReportMode mode) override { _reportMode = static_cast<int>(mode); }
  void SetJournalInfo(unsigned char on) override { _journalInfo = on; }
  void SetNewJournal(KROPLXJournalList* journal) override { _newJournal = journal; }

  int Run() override {
    KROGeoFactory* factory = GetFactory();
    if (!_body || !factory->IsValidObject(_body))
      (new KROTopOpInError(1, "TopOpInNullProfileBody", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
    double ratio = 0.0;
    if (!_t.IsSimilitude(ratio) || !(ratio > 0.0))
      (new KROTopOpIntError(14, "TopOpIntNotImplemented", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
    KROPLXJournalList* journal = _reportMode == 0 ? nullptr : (_newJournal ? _newJournal : GetJournal());
    KROBody* copy = factory->CreateBody();
    {
      // Each piece of geometry is copied moved, in one pass: the copy is
      // never walked again to move it.
      std::unique_ptr<KROSmartBodyDuplicator> duplicator(copy->CreateSmartDuplicator(_body, journal));
      duplicator->SetFullDuplication(1);
      duplicator->SetTransformation(_t);
      duplicator->Run();
    }
    KROTopologicalOperator boxes(factory, nullptr, copy);
    boxes.ResetBoxes(copy);
    SetResult(copy);
    return 1;
  }

 private:
  KROBody* _body;
  KROMathTransformation _t;
  int _reportMode = 1;
  unsigned char _journalInfo = 0;
  KROPLXJournalList* _newJournal = nullptr;
};

KROEntryPointFct gOlderTransformation = nullptr;

}  // namespace

KRODynTransformation* KRODynCreateTransformationNUVO(KROGeoFactory* factory, KROBody* body,
                                                     KROPLXJournalList* journal) {
  return new KRODynSolidTransformationPLX(factory, body, journal);
}

KRODynTransformation* KRODynCreateTransformation(KROGeoFactory* factory, KROBody* body,
                                                 KROPLXJournalList* journal) {
  namespace pos = kro_brepops_positions;
  switch (BODynFindMode(factory)) {
    case KROImplementationNewer:
      return KRODynCreateTransformationNUVO(factory, body, journal);
    case KROImplementationOlder: {
      typedef KRODynTransformation* (*Fct)(KROGeoFactory*, KROBody*, KROPLXJournalList*);
      return reinterpret_cast<Fct>(kro_dyn_binding::Lookup(gOlderTransformation, kro_dyn_binding::kLegacyLibrary,
                                                           "KRODynCreateTransformationNOVRA",
                                                           pos::kTransformationLookup))(factory, body, journal);
    }
    default:
      kro_dyn_binding::UnknownBinding(pos::kTransformationUnknownBinding);
  }
}
