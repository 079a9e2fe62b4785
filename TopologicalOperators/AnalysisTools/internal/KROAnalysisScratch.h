#ifndef KROAnalysisScratch_h
#define KROAnalysisScratch_h
// Working bodies of the analysis tools made on cells of the caller's bodies.
#include "KROBody.h"
#include "KRODomain.h"
#include "KROGeoFactory.h"
#include "KROTopologicalOperator.h"

namespace kro_analysis {

// Removes a body made on cells of other bodies (KROTopBodyTools::BuildBody
// on the caller's faces, say): its domains leave without their cells, which
// go back to their own bodies untouched.
inline void ReleaseBody(KROGeoFactory* factory, KROBody* body) {
  while (body->GetNbDomains() > 0) {
    KRODomain* d = body->GetDomain(1);
    for (int32_t i = d->GetNbCellUses(); i >= 1; --i) d->RemoveCell(d->GetCell(i));
    body->RemoveDomain(d);
    factory->Remove(d, 0);
  }
  KROTopologicalOperator(factory).RemoveBody(body);
}

}  // namespace kro_analysis

#endif
