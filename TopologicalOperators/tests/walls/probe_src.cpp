// Built with the walls of a module that declares Primitives below it: the
// private header of Primitives' sources must not be found.
#include "KROPrimitivesInternal.h"
