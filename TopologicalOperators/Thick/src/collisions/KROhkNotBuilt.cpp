// The classes of the edge generation, collisions and rebuild graph that
// are declared but not built yet: each of their operations is a failure point raising
// KROTopOpIntError 14 "TopOpIntNotImplemented" in the unit of its class.
// Constructors raise before their base registers anything in a chain.
#include "KROhkCollisions.h"
#include "KROhkDbgPilot.h"
#include "KROhkGEdge.h"

namespace {

// Raises for the unit; typed so that constructors can call it in their
// base's arguments.
template <class T = KROhkContext*>
T Refuse(const char* unit, int point) {
  KROhkNotImplemented(point, unit);
}

const char kLateCollisions[] = "KROhkLateCollisions";

}  // namespace

// Late collisions made from the face-rep generator alone.
KROhkLateCollisions::KROhkLateCollisions(KROhkFRepGen*) { Refuse<void>(kLateCollisions, 1); }
