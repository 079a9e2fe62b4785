#ifndef KROCloneManager_h
#define KROCloneManager_h
// The clone manager is declared with the transformation manager.
#include "KROTransfoManager.h"
#endif
