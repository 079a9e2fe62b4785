// Built with the walls of a module that declares Primitives below it: a
// header of BO0CELLS, a module above Primitives, must not be found.
#include "KROBooleanCell.h"
