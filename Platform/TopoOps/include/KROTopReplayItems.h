#ifndef KROTopReplayItems_h
#define KROTopReplayItems_h
#include "KROBody.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROString.h"
#include "KROTopoOpsExport.h"

// Replay text of topology values, in the manner of the log book's own
// KROPLXInitItem overloads: each writes to the log book's stream the
// statements that make its value known to a replay and answers the value's
// replay expression.
//
// A list of faces or edges: a declaration "    KROLISTP(KROFace) <name>;"
// (KROEdge for edges, name drawn with the prefix "ListFace" or "ListEdge"),
// then, for each element in order, what its own KROPLXInitItem writes (the
// body as owner) and "    <name>.Append(<element>);". A null element is
// appended as NULL. Answers the list's name.
KRO_TOPOOPS_EXPORT KROString KROPLXInitItem(const KROListPtrKROFace& faces, const KROBaseUnknown* body);
KRO_TOPOOPS_EXPORT KROString KROPLXInitItem(const KROListPtrKROEdge& edges, const KROBaseUnknown* body);
// A propagation type writes nothing and answers "KROBody::KROPropagationNone"
// or "KROBody::KROPropagationTangent", and for another value a cast of its
// number, "(KROBody::KROPropagationTypePr3) <n>".
KRO_TOPOOPS_EXPORT KROString KROPLXInitItem(KROBody::KROPropagationTypePr3 type);

#endif
