// The state interfaces: identifiers and metaobjects.
#include "KROICSPMetaState.h"
#include "KROICSPStateFactory.h"

// A namespace-scope const is local to its file unless already declared extern, so the two headers
// included above are what make these identifiers visible to other files. Each interface needs a
// value of its own.
const IID IID_KROICSPState = {0x6f1e2a01, 0x3c5b, 0x4d10, {0x9a, 0x31, 0x52, 0x68, 0x0b, 0x7e, 0x41, 0xc1}};
const IID IID_KROICSPMetaState = {0x6f1e2a02, 0x3c5b, 0x4d10, {0x9a, 0x31, 0x52, 0x68, 0x0b, 0x7e, 0x41, 0xc2}};
const IID IID_KROICSPStateFactory = {0x6f1e2a03, 0x3c5b, 0x4d10, {0x9a, 0x31, 0x52, 0x68, 0x0b, 0x7e, 0x41, 0xc3}};
const IID IID_KROICSPStateMgt = {0x6f1e2a04, 0x3c5b, 0x4d10, {0x9a, 0x31, 0x52, 0x68, 0x0b, 0x7e, 0x41, 0xc4}};

// The static inside MetaObject makes the metaobject once, on the first call; the file-level static
// forces that call at load time. Base::MetaObject() is evaluated as an argument, so a base is
// registered before its derived interface whatever the order of the lines below.
#define PHASE_INTERFACE(Interface, Base)                                                                         \
  const KROMetaClass* Interface::MetaObject() {                                                                  \
    static const KROMetaClass* m =                                                                               \
        fct_RetrieveInterfaceMetaObject(#Interface, Base::MetaObject(), &IID_##Interface, "PhaseModel");         \
    return m;                                                                                                    \
  }                                                                                                              \
  static const KROMetaClass* phase_registration_##Interface __attribute__((unused)) = Interface::MetaObject();

PHASE_INTERFACE(KROICSPState, KROBaseUnknown)
PHASE_INTERFACE(KROICSPMetaState, KROICSPState)
PHASE_INTERFACE(KROICSPStateFactory, KROBaseUnknown)
PHASE_INTERFACE(KROICSPStateMgt, KROBaseUnknown)
