#include "KROBlendParams.h"

KROBlendParams::KROBlendParams() : _options{1, 1, 2, 0, 0} {}

KROFilletRadius::KROFilletRadius(double value, KROCell* cell, void*, void*) : _value(value), _cell(cell) {}
