#ifndef KROVertexPoints_h
#define KROVertexPoints_h
// The points of a vertex's geometry: the members of its macro point, or
// the point itself.
#include <vector>

#include "KROPoint.h"
#include "KROTypeCodes.h"
#include "KROVertex.h"

namespace kro_analysis {

inline void VertexPoints(KROVertex* v, std::vector<KROPoint*>& out) {
  KROPoint* p = v ? v->GetPoint() : nullptr;
  if (!p) return;
  if (p->IsATypeOf(KROTypeMacroPoint)) {
    for (int i = 1; i <= p->GetNbRepresentations(); ++i)
      if (KROPoint* r = p->GetRepresentation(i)) out.push_back(r);
  } else {
    out.push_back(p);
  }
}

}  // namespace kro_analysis

#endif
