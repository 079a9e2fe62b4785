#ifndef KROBoolType_h
#define KROBoolType_h
#include <cstdint>

// Boolean operation of an operand: none, union, intersection, removal (the
// operand minus the other body). The value 4, without a name, marks an
// operand contributed by a limit. The dynamic operators' boolean type is
// this same enumeration (KRODynBooleanType), so that the item names exist
// once at global scope.
enum KROBoolType : int32_t { KROBoolNone = 0, KROBoolUnion = 1, KROBoolIntersection = 2, KROBoolRemoval = 3 };

#endif
