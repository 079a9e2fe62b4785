#ifndef KROHybIntersect_h
#define KROHybIntersect_h
// Intersection of two wire or shell bodies as a new body: the curves where
// two shells meet, the points where a wire crosses a shell, the points where
// two wires cross. The kernel intersects each pair of domains chosen here;
// the domains it answers are gathered into the result body and the wires
// among them reported as created. Run once, then GetResult (the result body
// or null when nothing meets), then delete.
#include "KROHybOperator.h"

class KROBody;
class KRODomain;
class KROGeoFactory;
class KROPLXJournalList;

// The domain restriction of an intersection operator (reached from the
// operator by dynamic_cast): one domain of either body, before Run; a domain
// of the wrong dimension makes Run raise KROHybInputError 0x20002.
class KRO_BREPOPS_EXPORT KROHybIntersectDomains {
 public:
  virtual ~KROHybIntersectDomains();
  virtual void SetFirstDomainToIntersect(KRODomain* domain) = 0;
  virtual void SetSecondDomainToIntersect(KRODomain* domain) = 0;
};

// The intersection operator fitting the highest domain dimensions d1, d2
// of the bodies: shell-shell (d1, d2 in {2, 3}), wire-wire (d1 = d2 = 1) or
// wire-shell (one 1, the other 2 or 3: the wire body goes first). Null
// bodies answer null; the same body twice, any other pair of dimensions, or
// a body removed from its factory or of another factory raise
// KROHybInputError 0x20002 ("UnexpectedOperatorInput"). Returned unrun.
KRO_BREPOPS_EXPORT KROHybOperator* CreateHybIntersect(KROGeoFactory* factory, KROBody* first,
                                                     KROBody* second, KROPLXJournalList* journal);

#endif
