#ifndef KROAP203Dictionary_h
#define KROAP203Dictionary_h
#include "StepRuntimeSession.h"

#define KRO_ISOASSEMBLY_EXPORT __attribute__((visibility("default")))

// The CONFIG_CONTROL_DESIGN dictionary. Loading this library registers the
// schema's loader with the dictionary repository; the run time calls it when
// a model of the schema is first made.

// Empty functions kept for the dictionary conventions of the platform.
KRO_EXTERN_C_EXPORT void KROSdaiCONFIG_CONTROL_DESIGNdummy();
KRO_ISOASSEMBLY_EXPORT void CkmLoadDicoCONFIG_CONTROL_DESIGN(CkmDictionary& dictionary);

// The registration number the dictionary repository answered at load.
KRO_ISOASSEMBLY_EXPORT int KROAP203DictionaryRegistration();

#endif
