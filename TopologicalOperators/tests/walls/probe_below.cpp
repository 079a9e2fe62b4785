// Built with the walls of a module that declares Primitives below it: the
// headers of Primitives and of the modules it declares, their internal
// headers and the library's shared private headers are all within reach.
#include "KROHybTools.h"
#include "KROSkinOperator.h"
#include "KROTopOpArguments.h"
#include "KROTopOperator.h"
