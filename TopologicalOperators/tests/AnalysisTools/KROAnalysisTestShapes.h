#ifndef KROAnalysisTestShapes_h
#define KROAnalysisTestShapes_h
// Shapes the analysis tools' tests share.
#include <vector>

#include "KROBody.h"
#include "KROCartesianPoint.h"
#include "KRODomain.h"
#include "KROGeoFactory.h"
#include "KROMacroPoint.h"
#include "KROVertex.h"

namespace kro_analysis_test {

// One vertex domain per point, added to the body (a new one when null).
inline KROBody* PointsBody(KROGeoFactory* f, const std::vector<KROMathPoint>& points, KROBody* body = nullptr) {
  if (!body) body = f->CreateBody();
  for (const KROMathPoint& p : points) {
    KRODomain* d = body->CreateDomain(0, 3, 3);
    KROVertex* v = body->CreateVertex();
    v->SetPoint(f->CreateMacroPoint(f->CreateCartesianPoint(p)));
    d->AddCell(v, 1);
    body->AddDomain(d);
  }
  return body;
}

}  // namespace kro_analysis_test

#endif
