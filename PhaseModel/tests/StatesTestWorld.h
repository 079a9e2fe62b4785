// A states container initialised with its types, for the tests.
#ifndef StatesTestWorld_h
#define StatesTestWorld_h
#include "KROFeatureSpecs.h"
#include "KROICSPMetaState.h"
#include "KROICSPStateFactory.h"
#include "KROInit.h"

// Builds a states container, runs Init on it with the given flag, creates states through its
// factory and removes the container at the end; with false no types exist and Create gives null
// handles.
struct StatesWorld {
  explicit StatesWorld(bool init = true) : container(KROCreateSpecContainer("StatesContainer"), 0) {
    KROInit_var i(container.get());
    if (i) i->Init(init);
    factory = KROICSPStateFactory_var(container.get());
  }
  ~StatesWorld() { KRORemoveSpecContainer(container); }
  KROICSPState_var Create(const char* type) { return factory->CreateState(type); }
  KROIContainer_var container;
  KROICSPStateFactory_var factory;
};

#endif
