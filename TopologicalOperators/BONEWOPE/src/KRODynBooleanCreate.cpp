// The boolean of the dynamic layer: binding, and the newer modeler's
// operator over the kernel's booleans of bodies.
#include <memory>

#include "KROBody.h"
#include "KRODynSolidBinding.h"
#include "KRODynSolidCreate.h"
#include "KROFactoryTransaction.h"
#include "KROGeoFactory.h"
#include "KROPLXLogBook.h"
#include "KROPLXLogBookOper.h"
#include "KROTopologicalOperator.h"
#include "TopologicalOperatorsInputError.h"
#include "TopologicalOperatorsInternalError.h"

namespace {

// Holds the two operands and the operation until Run, which checks them, picks the matching call
// of KROTopologicalOperator and keeps the body it returns with SetResult. The constructor checks
// nothing, so a bad operand shows up only when Run is called.
class KRODynSolidBooleanPLX : public KRODynBoolean {
 public:
  KRODynSolidBooleanPLX(KROGeoFactory* factory, KRODynBooleanType type, KROBody* first, KROBody* second,
                        KROPLXJournalList* journal)
      : KRODynBoolean(factory, journal), _type(type), _first(first), _second(second) {}

  // Hints of the older modeler: the union finds contacts itself and always
  // simplifies what it builds.
  void SetContactFacesForUnion(KROBody*, const KROListPtrKROFace&) override {}
  // Empty because simplification is not optional here, so a caller's request to skip it changes
  // nothing.
  void NoSimplif() override {}

  int Run() override {
    KROGeoFactory* factory = GetFactory();
    // Both operands must be non-null and known to the factory. Either one failing gives the same
    // error number.
    for (KROBody* body : {_first, _second})
      if (!body || !factory->IsValidObject(body))
        (new TopologicalOperatorsInputError(0x20002))->Throw(__FILE__, __LINE__, nullptr);
    // Checked before the transaction opens. It also lets the choice below treat whatever is
    // neither union nor intersection as a removal.
    if (_type != KROBoolUnion && _type != KROBoolIntersection && _type != KROBoolRemoval)
      (new TopologicalOperatorsInternalError(0x20003))->Throw(__FILE__, __LINE__, nullptr);
    KROFactoryTransaction made(factory);
    KROTopologicalOperator op(factory, GetJournal());
    KROBody* result = _type == KROBoolUnion          ? op.Union(_first, _second)
                      : _type == KROBoolIntersection ? op.Inter(_first, _second)
                                                     : op.Diff(_first, _second);
    // An exception from the operator skips both this commit and SetResult, so no result is
    // recorded for a failed run.
    made.Commit();
    SetResult(result);
    if (KROPLXLogBook::JournalKey) SetLog(KROOperBoolean);
    return 1;
  }

 private:
  KRODynBooleanType _type;
  KROBody* _first;
  KROBody* _second;
};

KROEntryPointFct gOlderBoolean = nullptr;
constexpr const char* kFile = "TopologicalOperators/BODYNOPE.m/src/KRODynBooleanCreate";
const kro_dyn_solid::CreatorSite kSite{"KRODynCreateBooleanNOVRA", {kFile, 40}, {kFile, 48}};

}  // namespace

KRODynBoolean* KRODynCreateBooleanNUVO(KROGeoFactory* factory, KRODynBooleanType type, KROBody* first,
                                       KROBody* second, KROPLXJournalList* journal) {
  // The lambda delays construction until Build calls it. It captures the arguments by reference,
  // so it must run before this function returns.
  return kro_dyn_solid::Build(
      [&] { return static_cast<KRODynBoolean*>(new KRODynSolidBooleanPLX(factory, type, first, second, journal)); });
}

KRODynBoolean* KRODynCreateBoolean(KROGeoFactory* factory, KRODynBooleanType type, KROBody* first, KROBody* second,
                                   KROPLXJournalList* journal) {
  return kro_dyn_solid::Bind(gOlderBoolean, kSite, &KRODynCreateBooleanNUVO, factory, type, first, second, journal);
}
