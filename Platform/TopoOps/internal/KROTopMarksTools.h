#ifndef KROTopMarksTools_h
#define KROTopMarksTools_h
// Small readers shared by the marks and disconnection services.
#include <vector>

class KROBody;
class KROCell;
class KRODomain;
class KROEdge;
class KROFace;
class KROGeoFactory;
class KROPointOnEdgeCurve;
class KROVertex;

namespace kro_topoops {

// A body holding the cell: `preferred` (then `second`) when it holds it,
// else the oldest body of the factory that does (found from the cell, not
// by a scan of the factory); null when none.
KROBody* KROTopBodyHolding(const KROCell* cell, KROBody* preferred = nullptr, KROBody* second = nullptr);

// The parameter on the edge's curve of a point on it (null: the vertex's
// own parameter on the edge when it bounds it, else the vertex's point
// projected onto the curve). Answers 0 when none can be read.
int KROTopParamOnEdge(const KROEdge* edge, const KROVertex* vertex, const KROPointOnEdgeCurve* point, double& param);

// The faces of a shell (or the faces of a face-holding domain), in order.
void KROTopFacesOf(const KRODomain* shell, std::vector<KROFace*>& faces);

// Whether `border` is `cell` or lies on its boundary (at any depth).
bool KROTopBounds(const KROCell* border, const KROCell* cell);

}  // namespace kro_topoops
#endif
