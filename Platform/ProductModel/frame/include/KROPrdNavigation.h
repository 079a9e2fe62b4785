#ifndef KROPrdNavigation_h
#define KROPrdNavigation_h
#include "KROProductFrameExport.h"

class KROINavigateObject;
class KROSO;

// Products and replays in navigation trees. Loading this library makes
// them answer KROINavigateObject (the frame's navigation interface):
// - a product: its identifiers are its instance name, then its part
//   number; its children are its child products in the order added, and,
//   for the root product of a product document, then the document's
//   replays in the order added;
// - a replay (NOVRAReplay): its identifier is its alias; no children.

// Finds, in the navigation tree from `from` down (`from` itself included,
// depth first, children in their order), every object whose implementation
// is of the class named or derived from it, and adds to `found` a path from
// `from` down to each, each object once. Answers how many were added: 0
// for a null argument or nothing found. The walk visits each object once,
// so a tree that leads back to an object it crossed ends there.
KRO_PRODUCTFRAME_EXPORT int KROVMKLookFor(KROINavigateObject* from, const char* className, KROSO* found);
#endif
