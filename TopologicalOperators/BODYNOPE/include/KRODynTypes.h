#ifndef KRODynTypes_h
#define KRODynTypes_h
#include <cstdint>

#include "KROBoolType.h"

// Enumerations of the dynamic operator layer: options of the solid
// operators and of their input records. All have a fixed 32-bit underlying
// type, so that any value can be stored and passed on (the replay writers
// answer an empty text for a value outside an enumeration).

enum KRODynEdgeCrossing : int32_t { KRODynRolling = 0, KRODynRelimit = 1 };

enum KRODynLimit : int32_t { KROLimStart = 0, KROLimEnd = 1 };

enum KRODynLimitType : int32_t {
  KROLimOffsetFromProfile = 0,
  KROLimUntil = 1,
  KROLimNextAlongAxis = 2,
  KROLimLastAlongAxis = 3
};

enum KRODynPropagationType : int32_t { KROPropagSingle = 0, KROPropagExtrapolated = 1, KROPropagClosing = 2 };

// The boolean type of the dynamic operators is the kernel's KROBoolType
// (same items, same values).
typedef KROBoolType KRODynBooleanType;

// Chamfer inputs: d distances, a angles.
enum KRODynTypeChamfer : int32_t {
  KRODynd1d2 = 0,
  KRODyna1a2 = 1,
  KRODynd1a1 = 2,
  KRODynd1a2 = 3,
  KRODyna1d2 = 4,
  KRODynd2a2 = 5,
  KRODynda1 = 6,
  KRODynda2 = 7
};

enum KRODynDraftDomainType : int32_t {
  KRODynDraftDomainAdd = 0,
  KRODynDraftDomainRemove = 1,
  KRODynDraftDomainReflect = 2,
  KRODynDraftDomainNeutral = 3,
  KRODynDraftDomainReflectKeepEdge = 4
};

// Fillet ribbon options.
enum KRODynSegmentationMode : int32_t { KRODynSegmentationDefault = 0 };
enum KRODynRelimitationMode : int32_t { KRODynRelimitationDefault = 0 };
enum KRODynMaxRelimitationOption : int32_t { KRODynMaxRelimitationDefault = 2 };
enum KRODynSewingOption : int32_t { KRODynSewingDefault = 0 };
enum KRODynEdgeReporting : int32_t { KRODynEdgeReportingDefault = 0 };

// Creator arguments of the draft and split operators.
enum KRODynDraftType : int32_t { KRODynDraftDefault = 0 };
enum KRODynSplitType : int32_t { KRODynSplitDefault = 0 };

#endif
