/*
 * Constructors that store the blend options and a fillet radius's values as given, with no range
 * check.
 */
#include "KROBlendParams.h"

KROBlendParams::KROBlendParams() : _options{1, 1, 2, 0, 0} {}

KROBlendParams::KROBlendParams(int32_t segmentation, int32_t relimitation, int32_t maxRelimitation, int32_t sewing,
                               int32_t edgeReporting, KROEndShellFunction endShell)
    : _options{segmentation, relimitation, maxRelimitation, sewing, edgeReporting}, _endShell(endShell) {}

// A null ratio or direction is stored as 0.0 with its flag 0; a pointed-to 0.0 sets the flag to 1,
// so only the flag tells them apart.
KROFilletRadius::KROFilletRadius(double value, KROCell* cell, const double* ratio, const double* direction)
    : _value(value),
      _cell(cell),
      _ratio(ratio ? *ratio : 0.0),
      _direction(direction ? *direction : 0.0),
      _hasRatio(ratio ? 1 : 0),
      _hasDirection(direction ? 1 : 0) {}
