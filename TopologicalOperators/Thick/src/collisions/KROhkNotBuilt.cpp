// The classes of the edge generation, collisions, rebuild graph and
// homotopy rescues that are declared but not built yet: each of their operations is a failure point raising
// KROTopOpIntError 14 "TopOpIntNotImplemented" in the unit of its class.
// Constructors raise before their base registers anything in a chain.
#include "KROhkCollisions.h"
#include "KROhkDbgPilot.h"
#include "KROhkGEdge.h"
#include "KROhkHomRescue.h"

namespace {

// Raises for the unit; typed so that constructors can call it in their
// base's arguments.
template <class T = KROhkContext*>
T Refuse(const char* unit, int point) {
  KROhkNotImplemented(point, unit);
}

const char kLateCollisions[] = "KROhkLateCollisions";
// The rescues report under the rows the debug pilot knows them by.
const char kHomSeamKO[] = "KROhkHomSeamKO";
const char kSeam3SurKO[] = "KROhkSeam3SurKO";
const char kSeamCrvSurKO[] = "KROhkSeamCrvSurKO";

}  // namespace

// Late collisions made from the face-rep generator alone.
KROhkLateCollisions::KROhkLateCollisions(KROhkFRepGen*) { Refuse<void>(kLateCollisions, 1); }

// Homotopy rescues.
KROhkHomSeamKO::KROhkHomSeamKO(KROhkPoint*) : KROhkHomRescue(Refuse<KROhkPoint*>(kHomSeamKO, 1)) {}
void KROhkHomSeamKO::FindSeamEdgeCurveAndParam(int32_t, int16_t, KROSurface*, int16_t, KROSurParam&, KROEdgeCurve*&,
                                               KROCrvParam&) {
  Refuse<void>(kHomSeamKO, 2);
}
void KROhkHomSeamKO::FindClosureEdgeCurveAndParam(int32_t, int16_t, const KROSurParam&, int16_t, KROEdgeCurve*&,
                                                  KROCrvParam&) {
  Refuse<void>(kHomSeamKO, 3);
}

KROhkSeam3SurKO::KROhkSeam3SurKO(KROhkPoint*, int32_t, int16_t, KROEdgeCurve*, KROSurface*, int16_t)
    : KROhkHomSeamKO(Refuse<KROhkPoint*>(kSeam3SurKO, 1)) {}
void KROhkSeam3SurKO::RunRescue() { Refuse<void>(kSeam3SurKO, 2); }
void KROhkSeam3SurKO::RunPartnerRescue(int32_t) { Refuse<void>(kSeam3SurKO, 3); }
void KROhkSeam3SurKO::PoleRescue() { Refuse<void>(kSeam3SurKO, 4); }

KROhkSeamCrvSurKO::KROhkSeamCrvSurKO(KROhkPoint*, const int16_t*, KROEdgeCurve* const*, KROSurface* const*,
                                     const int16_t*)
    : KROhkHomSeamKO(Refuse<KROhkPoint*>(kSeamCrvSurKO, 1)) {}
void KROhkSeamCrvSurKO::RunRescue() { Refuse<void>(kSeamCrvSurKO, 2); }
void KROhkSeamCrvSurKO::RunPartnerRescue(int32_t) { Refuse<void>(kSeamCrvSurKO, 3); }
void KROhkSeamCrvSurKO::CrvSurBiPointRescue() { Refuse<void>(kSeamCrvSurKO, 4); }
void KROhkSeamCrvSurKO::CrvSurTriPointRescue() { Refuse<void>(kSeamCrvSurKO, 5); }
void KROhkSeamCrvSurKO::CreateCrvSurTriPoint(int32_t, int32_t) { Refuse<void>(kSeamCrvSurKO, 6); }
