#ifndef KROHybProject_h
#define KROHybProject_h
// Projection of the points or wires of one body onto the shells or wires of
// another, along a direction or, without one, along the normals of the
// support; and the lay-on, which keeps only what already lies on the
// support within the tolerance, so that a wire or a point lying on a shell
// is put onto it topologically. The result holds the projected points as
// vertex domains and the projected curves, cut by the faces they fall on,
// chained into wires; GetDistance answers the largest projection distance
// of a result domain. Run once, then GetResult, then delete.
#include "KROHybOperator.h"

class KROBody;
class KRODomain;
class KROGeoFactory;
class KROMathDirection;
class KROPLXJournalList;

enum KROHybProjectionContext { KROHybProjectionMode = 1, KROHybLayOnMode = 2 };

// The restrictions and the context of a projection operator (reached from
// the operator by dynamic_cast), set before Run: one domain of either
// body (a domain of the wrong dimension makes Run raise KROHybInputError
// 0x20002); the context 2 keeps only the solutions within the tolerance.
class KRO_BREPOPS_EXPORT KROHybProjectDomains {
 public:
  virtual ~KROHybProjectDomains();
  virtual void SetDomainToProject(KRODomain* domain) = 0;
  virtual void SetDomainSupport(KRODomain* domain) = 0;
  virtual void SetContext(KROHybProjectionContext context) = 0;
  // 2 whenever the trace "KROHybProjPos" is on.
  virtual KROHybProjectionContext GetContext() const = 0;
};

// The projection fitting the highest domain dimensions d1 of the body to
// project and d2 of the support: points onto a wire (0, 1), points onto
// shells (0, 2 or 3), wires onto shells (1, 2 or 3). The direction may be
// null (along the support's normals); the operator keeps its own copy.
// Null bodies answer null; the same body twice, another pair of
// dimensions, or a body removed or of another factory raise
// KROHybInputError 0x20002. Returned unrun.
KRO_BREPOPS_EXPORT KROHybOperator* CreateHybProject(KROGeoFactory* factory, KROBody* body, KROBody* support,
                                                   const KROMathDirection* direction, KROPLXJournalList* journal);
// The same in the lay-on context.
KRO_BREPOPS_EXPORT KROHybOperator* CreateHybPoseSur(KROGeoFactory* factory, KROBody* body, KROBody* support,
                                                   const KROMathDirection* direction, KROPLXJournalList* journal);

#endif
