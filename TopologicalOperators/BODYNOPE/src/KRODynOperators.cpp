// Constructors and destructors of the dynamic operator interfaces.
#include "KRODynOperators.h"

// Defines the constructor, which only passes factory and journal on to KRODynOperator, and the
// destructor of one interface. A further interface with this constructor needs just one more line
// below.
#define KRO_DYN_INTERFACE_IMPL(Class)                                                               \
  Class::Class(KROGeoFactory* factory, KROPLXJournalList* journal) : KRODynOperator(factory, journal) {} \
  Class::~Class() = default;

// KRODynReflect is written out after this list because its constructor takes no journal and passes
// null to the base.
KRO_DYN_INTERFACE_IMPL(KRODynBoolean)
KRO_DYN_INTERFACE_IMPL(KRODynChamfer)
KRO_DYN_INTERFACE_IMPL(KRODynDraft)
KRO_DYN_INTERFACE_IMPL(KRODynFillet)
KRO_DYN_INTERFACE_IMPL(KRODynPrism)
KRO_DYN_INTERFACE_IMPL(KRODynRevol)
KRO_DYN_INTERFACE_IMPL(KRODynShell)
KRO_DYN_INTERFACE_IMPL(KRODynShellBody)
KRO_DYN_INTERFACE_IMPL(KRODynSplit)
KRO_DYN_INTERFACE_IMPL(KRODynThickness)
KRO_DYN_INTERFACE_IMPL(KRODynTransformation)
KRO_DYN_INTERFACE_IMPL(KRODynIntersectionCrvBody)
KRO_DYN_INTERFACE_IMPL(KRODynIntersectionSurBody)
KRO_DYN_INTERFACE_IMPL(KRODynSweep)

KRODynReflect::KRODynReflect(KROGeoFactory* factory) : KRODynOperator(factory, nullptr) {}
KRODynReflect::~KRODynReflect() = default;
