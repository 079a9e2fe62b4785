/*
 * Creates the classifier outlines and keeps them until the scope ends.
 */
#include "KROTopClassifierScope.h"

#include "KROGeomAlgosCores.h"

KROTopClassifierScope::KROTopClassifierScope() : _outlines(std::make_unique<kro_platform::KROClassifierOutlines>()) {}

KROTopClassifierScope::~KROTopClassifierScope() = default;
