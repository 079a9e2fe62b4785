// Surface and pcurve migration objects: the C2 decompositions of the
// intermediate geometry, a surface's shell, pcurve pieces that fold back.
#include "KROM2PyxSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROCrvLimits.h"
#include "KROError.h"
#include "KROFactoryTransaction.h"
#include "KROInteropErrors.h"
#include "KROM2PyxCurveBuilder.h"
#include "KROM2PyxSurfShell.h"
#include "KROM2PyxTrace.h"
#include "KROMMMObject.h"
#include "KROMathVector.h"
#include "KROPCurve.h"
#include "KROShell.h"
#include "KROSurface.h"

namespace {

// Consecutive pieces turning back within this of pi fold the pcurve.
constexpr double kFoldAngle = 0.1;
constexpr double kPi = 3.14159265358979323846;

}  // namespace

// The id and the migrated object go straight to the base class; the methods below get the object
// back through GetInterface and cast it to the surface type passed here.
KROM2PyxSurface::KROM2PyxSurface(KROM2PyxEngine* engine, KROMMMSurface* surface, unsigned id)
    : KROM2PyxMigrObject(engine, surface, id) {}

KROM2PyxSurface::KROM2PyxSurface(KROM2PyxEngine* engine) : KROM2PyxMigrObject(engine, nullptr, 0) {}

KROM2PyxSurface::~KROM2PyxSurface() = default;

// Asks the intermediate surface for its decomposition into a grid of nbU by nbV patches. Any
// orientation other than 1 becomes sense -1. Negative counts, or a list shorter than nbU * nbV,
// are raised as errors, so on normal return the list can be indexed over the whole grid. An early
// failure leaves sense unwritten, so callers must initialise it.
void KROM2PyxSurface::MakeC2(KROListPtr<KROSurface>& patches, int& nbU, int& nbV, int& sense) {
  KRO_TRY {
    auto* surface = static_cast<KROMMMSurface*>(GetInterface());
    if (!surface) (new KROInteropInternalError(KROInteropMiscError))->Throw(__FILE__, __LINE__);
    int16_t orientation = 1;
    nbU = nbV = 0;
    surface->MakeC2(patches, nbU, nbV, orientation);
    sense = orientation == 1 ? 1 : -1;
    if (nbU < 0 || nbV < 0 || patches.Size() < nbU * nbV)
      (new KROInteropInternalError(KROInteropMiscError))->Throw(__FILE__, __LINE__);
  }
  // A failure does not reach the caller: it is recorded against this object and shows only as zero
  // counts, which callers must test before using the list.
  KRO_CATCH(KROError, error) {
    nbU = nbV = 0;
    GetEngine()->AddUnsuccessfullObject(this, error);
  }
  KRO_ENDTRY
}

// Array form of the decomposition. The caller owns the new array and must release it with
// delete[]; that frees the pointers, not the surfaces. With no patches the array pointer is left
// untouched, so it must start as null.
void KROM2PyxSurface::MakeC2(KROSurface**& patches, int& nbU, int& nbV, int& sense) {
  KROListPtr<KROSurface> list;
  MakeC2(list, nbU, nbV, sense);
  if (nbU * nbV <= 0) return;
  patches = new KROSurface*[static_cast<size_t>(nbU * nbV)];
  // The list counts from 1 and the array from 0: a 2 by 3 grid copies list[1] to list[6] into
  // patches[0] to patches[5].
  for (int k = 0; k < nbU * nbV; ++k) patches[k] = list[k + 1];
}

void KROM2PyxSurface::Migrate(KROBody* body) {
  KROM2PyxMigrObject::Migrate(body);
  KROSurface** array = nullptr;
  int nbU = 0, nbV = 0, sense = 1;
  MakeC2(array, nbU, nbV, sense);
  // Takes over the array at once, so each way out of this method releases it, the early return
  // included.
  const std::unique_ptr<KROSurface*[]> patches(array);
  KROM2PyxTrace* trace = KROM2PyxObject::GetTrace();
  if (trace->IsActive()) {
    trace->Print(2, "Migrate M2PyxSurface: decomposition");
    for (int k = 0; patches && k < nbU * nbV; ++k)
      trace->Print(" surf[%d]:%lx;", k, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(patches[k])));
    trace->Print("\n");
  }
  // Reached when the decomposition failed or came back empty. Only a message is written here,
  // because MakeC2 has already recorded the error if there was one.
  if (!patches || nbU * nbV <= 0) {
    KROM2PyxObject::GetErrorTrace()->Print(2, "KROM2PyxSurface:Migrate: no surfs provided by MakeC2\n");
    return;
  }
  KROBody* target = GetEngine()->GetTargetBody();
  // A shell that fails leaves nothing of itself.
  KROFactoryTransaction transaction(GetFactory());
  // Commit comes last, so an error in building the shell or adding it to the target skips it. The
  // shell is added as a domain only while it belongs to no body, which avoids attaching it a
  // second time.
  KRO_TRY {
    KROM2PyxSurfShell shell(GetEngine(), patches.get(), nbU, nbV, sense);
    shell.Run();
    if (shell.GetShell()->GetNbBodies() == 0) target->AddDomain(shell.GetShell());
    transaction.Commit();
  }
  KRO_CATCH(KROError, error) { GetEngine()->AddUnsuccessfullObject(this, error); }
  KRO_ENDTRY
}

KROM2PyxPCurve::KROM2PyxPCurve(KROM2PyxEngine* engine, KROMMMPCurve* pcurve, unsigned id)
    : KROM2PyxMigrObject(engine, pcurve, id) {}

KROM2PyxPCurve::~KROM2PyxPCurve() = default;

// Unlike the surface version this one catches nothing: a missing pcurve or a rejected
// decomposition throws to the caller, possibly with the pieces already filled in.
void KROM2PyxPCurve::MakeC2(KROListPtr<KROPCurve>& pieces, int& sense) {
  auto* pcurve = static_cast<KROMMMPCurve*>(GetInterface());
  if (!pcurve) (new KROInteropInternalError(KROInteropMiscError))->Throw(__FILE__, __LINE__);
  sense = 1;
  pcurve->MakeC2(pieces, sense);
  CheckQuality(pieces, sense);
}

// Looks at each joint between consecutive pieces for a tangent that nearly reverses, and remembers
// the span from the first fold to the latest one. The pieces themselves are not changed; the
// outcome is either a normal return or a throw.
void KROM2PyxPCurve::CheckQuality(const KROListPtr<KROPCurve>& pieces, int sense) const {
  const int count = pieces.Size();
  // Two folds are needed to set both ends of the span, and fewer than three pieces have at most
  // one joint.
  if (count < 3) return;
  KROM2PyxTrace* trace = KROM2PyxObject::GetTrace();
  trace->Print(2, ">KROM2PyxPCurve::CheckQuality: comput G1 deviation from %d curves\n", count);
  const double confusion = GetEngine() ? GetEngine()->GetConfusion() : 0;
  // Piece numbers counted from 1, with -1 for not found. The first fold sets only first; later
  // ones move last to the piece after the joint.
  int first = -1, last = -1;
  for (int k = 1; k < count; ++k) {
    KROPCurve* before = pieces[k];
    KROPCurve* after = pieces[k + 1];
    KROCrvLimits lb, la;
    before->GetLimits(lb);
    after->GetLimits(la);
    KROMathVector db, da;
    // The tangents must be taken where the pieces meet: the high end of one and the low end of the
    // next when sense is 1, the opposite ends when the pieces run backwards.
    if (sense == 1) {
      before->Eval(lb.GetHigh(), nullptr, &db);
      after->Eval(la.GetLow(), nullptr, &da);
    } else {
      before->Eval(lb.GetLow(), nullptr, &db);
      after->Eval(la.GetHigh(), nullptr, &da);
    }
    const double nb = db.Norm(), na = da.Norm();
    // A zero derivative has no direction and would divide by zero below. A dot product of zero or
    // more means a turn of at most a right angle, so it cannot be a fold.
    if (nb <= 0 || na <= 0 || db * da >= 0) continue;
    // Rounding can push the cosine slightly past -1, where acos would return NaN, hence the clamp.
    const double angle = std::acos(std::max(-1.0, std::min(1.0, (db * da) / (nb * na))));
    const double lengthBefore = KROM2PyxCurveBuilder::GetCurveLength(before);
    const double lengthAfter = KROM2PyxCurveBuilder::GetCurveLength(after);
    // The turn must exceed about 3.04 radians, and both pieces must be longer than the confusion,
    // so tiny pieces do not count as folds.
    if (lengthBefore > confusion && lengthAfter > confusion && angle > kPi - kFoldAngle && angle < kPi + kFoldAngle) {
      trace->Print(2, "ZEDGE warning deviation %g radians between pcurve %i  et %i   :\n", angle, k, k + 1);
      if (first < 0)
        first = k;
      else
        last = k + 1;
    }
  }
  // A single fold leaves last at -1 and is accepted.
  if (first >= 0 && last >= 0) {
    trace->Print(2, "ZEDGE deviation found from pcurves %i to %i:\n", first, last);
    trace->Print(2, "CheckQuality Removing Pcurves From %i to  %i :\n", first + 1, last - 1);
    // Folds are tolerated only when their span covers the whole pcurve. With 3 pieces folding at
    // joints 1 and 2, the span 1 to 3 equals the count and passes; with 5 pieces folding at joints
    // 2 and 3, the span 2 to 4 holds 3 pieces and throws.
    if (last - first + 1 != count) (new KROInteropInputError(KROInteropZEdge))->Throw(__FILE__, __LINE__);
  }
}
