#ifndef KROExtrapolateBody_h
#define KROExtrapolateBody_h
// Extension of a one-wire body at one or two of its end vertices, straight
// along the end tangent, far enough to pass its limits: boxes to cover, a
// direction, a plane (possibly reached by turning about a line), a limiting
// body or an explicit length.
#include "KROBrepOpsExport.h"
#include "KROMathBox.h"
#include "KROMathDirection.h"
#include "KROMathLine.h"
#include "KROMathPlane.h"
#include "KROMathPoint.h"

#include <vector>

class KROBody;
class KROCell;
class KROCrvParam;
class KROCurve;
class KROEdge;
class KROGeoFactory;
class KROPLXJournalList;
class KROSurface;
class KROVertex;

class KRO_BREPOPS_EXPORT KROExtrapolateBody {
 public:
  // A planar support receives the extensions as p-lines; a non-zero default
  // length is added to every computed length.
  KROExtrapolateBody(KROGeoFactory* factory, KROBody* body, KROSurface* support, KROPLXJournalList* journal,
                     double defaultLength);
  virtual ~KROExtrapolateBody();
  KROExtrapolateBody(const KROExtrapolateBody&) = delete;
  KROExtrapolateBody& operator=(const KROExtrapolateBody&) = delete;

  // A straight end edge is replaced by one straight edge from its far end
  // instead of being prolonged by a second edge.
  void SetReplaceMode() { _replace = 1; }
  // At most two limits; a cell that is not a vertex is ignored.
  void SetLimitToExtrapolate(KROCell* vertex, const KROMathBox* box);
  void SetLimitToExtrapolate(KROCell* vertex, const KROMathBox* box, KROBody* limit);
  void SetLimitToExtrapolate(KROCell* vertex, double length);
  void SetLimitToExtrapolate(KROCell* vertex, const KROMathBox* first, const KROMathBox* second);
  void SetLimitToExtrapolate(KROCell* vertex, const KROMathBox* first, const KROMathPlane* plane,
                             const KROMathLine* line);
  void SetLimitToExtrapolate(KROCell* vertex, const KROMathDirection* direction, const KROMathBox* box);
  // Raises KROTopOpIntError 15 "TopOpIntBadTopology" for a body that is not
  // one wire, a vertex ending no edge or several, an edge without curve, a
  // null end tangent or a limiting body not met; 16 "TopOpIntBadGeometry"
  // for a plane parallel to the extension or a line not cutting its plane.
  void Run();
  KROBody* GetResult() const { return _result; }
  KROPLXJournalList* GetTopReport() const { return _report; }

 protected:
  void DefLimitToExtrapolate(KROCell* vertex, const KROMathBox* first, const KROMathDirection* direction,
                             const KROMathBox* second, const KROMathPlane* plane, const KROMathLine* line,
                             KROBody* limit, double length);
  double ComputeExtrapolationLength(const KROMathPoint& p, const KROMathDirection& d, const KROMathBox* first,
                                    const KROMathDirection* direction, const KROMathBox* second,
                                    const KROMathPlane* plane, const KROMathLine* line);
  void TrimWireOnBody(KROGeoFactory* factory, KROCurve* curve, KROBody* limit, KROCrvParam& param);
  // With a limiting body or a length, what the steps reported into the
  // working journal goes on to the report journal, between the input's
  // cells and the result's: each cell of the result the input does not
  // hold is reported from the input cells it comes from through the
  // working journal (an edge from one edge as that edge's change, 23; what
  // an extension made from a curve from the edge it extends), each
  // extended end vertex as changed (23, information 1) into the wire's new
  // end there, an input cell nothing comes from and the result does not
  // hold as deleted; then a copy (40) of the input into the result, and
  // the report journal is checked against them ("TopObIntJournal" when it
  // does not hold).
  void PassOn(KROPLXJournalList& working);

 private:
  struct Limit {
    KROVertex* vertex = nullptr;
    bool hasFirst = false, hasDirection = false, hasSecond = false, hasPlane = false, hasLine = false;
    KROMathBox first, second;
    KROMathDirection direction;
    KROMathPlane plane;
    KROMathLine line;
    KROBody* body = nullptr;
    double length = 0.0;
  };
  KROGeoFactory* _factory;
  KROSurface* _support;
  KROBody* _body;
  double _default;
  KROBody* _result;
  KROPLXJournalList* _report;
  int16_t _replace = 0;
  int16_t _limited = 0;
  int _count = 0;
  Limit _limits[2];
  // Per extension with a limiting body or a length: the vertex given, the
  // wire's new end, the edge extended and the curve added.
  struct Reached {
    KROVertex* vertex;
    KROCell* end;
    KROEdge* edge;
    KROCurve* made;
  };
  std::vector<Reached> _reached;
};
#endif
