// The sweep of the dynamic layer: its newer creator lives in the library
// loaded by name, "AdvancedTopoOps.dll"; the older one in the older
// modeler's library, as every creator's.
#include "KRODynSolidBinding.h"
#include "KRODynSolidCreate.h"

namespace {

KROEntryPointFct gOlderSweep = nullptr;
KROEntryPointFct gNewerSweep = nullptr;
constexpr const char* kFile = "TopologicalOperators/BODYNOPE.m/src/KRODynSweepCreate";
constexpr KROSourcePosition kLookup{kFile, 40};
constexpr KROSourcePosition kUnknown{kFile, 48};

}  // namespace

KRODynSweep* KRODynCreateSweep(KROGeoFactory* factory, const KROListPtrKROCurve& center, KROGeometry* reference,
                               const KROListPtrKROCurve& profile, KROPlane* plane,
                               const KROListPtrKROCurve& endProfile, KROPlane* endPlane, KROPLXJournalList* journal) {
  typedef KRODynSweep* (*Fct)(KROGeoFactory*, const KROListPtrKROCurve&, KROGeometry*, const KROListPtrKROCurve&,
                              KROPlane*, const KROListPtrKROCurve&, KROPlane*, KROPLXJournalList*);
  KROEntryPointFct found = nullptr;
  switch (BODynFindMode(factory)) {
    case KROImplementationNewer:
      found = kro_dyn_binding::Lookup(gNewerSweep, "AdvancedTopoOps.dll", "KRODynCreateSweepNUVO", kLookup);
      break;
    case KROImplementationOlder:
      found = kro_dyn_binding::Lookup(gOlderSweep, kro_dyn_binding::kLegacyLibrary, "KRODynCreateSweepNOVRA", kLookup);
      break;
    default:
      kro_dyn_binding::UnknownBinding(kUnknown);
  }
  return reinterpret_cast<Fct>(found)(factory, center, reference, profile, plane, endProfile, endPlane, journal);
}
