#ifndef KROSweepBoxes_h
#define KROSweepBoxes_h
// Boxes and projections shared by the sweeps and their relimitation
// (exported for the module's tests).
#include "KROBrepOpsExport.h"
#include "KROListPtr.h"
#include "KROMathBox.h"
#include "KROMathBox2D.h"
#include "KROMathLine.h"
#include "KROCell.h"

class KROBody;
class KROMathPlane;

namespace kro_brepops {

// The skin of a limiting plane reaches this far past the swept body's box.
constexpr double kSkinMargin = 0.2;

KRO_BREPOPS_EXPORT KROMathPoint BoxCenter(const KROMathBox& box);
// Lowest and highest parameter of the box's eight corners on the line.
KRO_BREPOPS_EXPORT void BoxRangeOnLine(const KROMathBox& box, const KROMathLine& line, double& low, double& high);
KRO_BREPOPS_EXPORT void BoxMeanOnLine(const KROMathBox& box, const KROMathLine& line, double& mean);
// The box of the corners' coordinates in the footprint plane of the line
// (through its origin, normal to it; axes from FootprintAxes).
KRO_BREPOPS_EXPORT KROMathBox2D BoxFootprint(const KROMathBox& box, const KROMathLine& line);
KRO_BREPOPS_EXPORT void FootprintAxes(const KROMathLine& line, KROMathVector& e1, KROMathVector& e2);
// The line through the footprint point (u, v) along the line's direction.
KRO_BREPOPS_EXPORT KROMathLine FootprintLine(const KROMathLine& line, double u, double v);
// -1 behind the plane, +1 ahead, 0 on it or across it (mean 0 across); mean
// the mean signed distance of the body's vertices.
KRO_BREPOPS_EXPORT int BodyVsPlane(const KROMathPlane& plane, KROBody* body, double& mean);
// The cells' points projected on the line: edge number 1, mean, min, max
// and the cells at min and max; false for an empty list (min 1e10, max
// -1e10, mean 0). Reports at modeler trace level -10 or lower.
KRO_BREPOPS_EXPORT bool ProjectOnCenterLine(const KROListPtrKROCell& cells, const KROMathLine& line, int& edge, double& mean,
                         double& min, double& max, KROCell*& atMin, KROCell*& atMax);

// The same on the center wire of a general sweep: the edge receiving the
// most normal projections of the cells' points (one edge: edge 1; ties keep
// the lower number), every projection on it counted; reversed values when
// the edge runs against its curve in the wire. Works in a scratch factory.
KRO_BREPOPS_EXPORT bool ProjectOnCenterCurve(const KROListPtrKROCell& cells, KROBody* center, int& edge,
                                             double& mean, double& min, double& max, KROCell*& atMin,
                                             KROCell*& atMax);

}  // namespace kro_brepops
#endif
