#ifndef KROFilletTraces_h
#define KROFilletTraces_h
// The fillet operators' trace switch. The operators are quiet unless a
// trace is on: the ribbon trace (KROTopRibObject::GetTraceOption) or the
// fillet trace level "KROFilTraces", read once when the library is loaded.
#include "KROBrepOpsExport.h"

// The level a "KROFilTraces" text gives: a whole decimal number, read with
// a checked conversion; null, empty, partly numeric or out-of-range text
// gives 0 (off), as does a negative level.
KRO_BREPOPS_EXPORT long KROFilletParseTraceLevel(const char* text);

// The fillet trace level read from "KROFilTraces" at load time.
KRO_BREPOPS_EXPORT long KROFilletTraceLevel();

// Whether the fillet operators write their trace lines: the ribbon trace
// or the fillet trace level is on.
KRO_BREPOPS_EXPORT bool KROFilletTracing();

#endif
