#ifndef KRORibbonHomotopy_h
#define KRORibbonHomotopy_h
// The start section of a connect at a point of a sharp edge: the edge's two
// faces, the sides of them the connect lies on and the point's parameters
// on the edge's pcurves, handed to the geometric operators' connect-start
// homotopy, which grows the section from the edge point.
//
// Errors: KROTopOpIntError 16 "TopOpIntBadGeometry" for an edge bounding a
// third face (or fewer than two), faces without a common domain, or an
// edge that is not sharp between them; nothing is built then.
#include <memory>

#include "KROBrepOpsExport.h"
#include "KROMathPoint.h"

class KROBody;
class KROConnectStartHomotopy;
class KROConnectTool;
class KROCurve;
class KROEdge;
class KROGeoFactory;

class KRO_BREPOPS_EXPORT KRORibbonHomotopy {
 public:
  // The homotopy at the point of the edge nearest `point` (within the edge
  // curve's limits), not run yet.
  KRORibbonHomotopy(KROBody* body, KROEdge* edge, KROMathPoint point, KROGeoFactory* factory,
                    const KROConnectTool* tool);
  // The homotopy belongs to one object: not copied.
  KRORibbonHomotopy(const KRORibbonHomotopy&) = delete;
  KRORibbonHomotopy& operator=(const KRORibbonHomotopy&) = delete;
  ~KRORibbonHomotopy();

  void Run();
  // The start section (the homotopy's; null unless the diagnostic is 0).
  KROCurve* GetCurve();
  // The homotopy's diagnostic: 0 full size, 1 a contact left its face, 2
  // not followed.
  long GetDiagnostic() const;

 private:
  KROBody* _body;
  KROEdge* _edge;
  KROMathPoint _point;
  std::unique_ptr<KROConnectStartHomotopy> _homotopy;
  KROGeoFactory* _factory;
};

#endif
