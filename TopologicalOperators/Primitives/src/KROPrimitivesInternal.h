#ifndef KROPrimitivesInternal_h
#define KROPrimitivesInternal_h
// Helpers shared by the operators that build topology from geometry.
#include <cstdint>

#include "KROError.h"
#include "KROGuardedBuild.h"
#include "KROListPtr.h"
#include "KROTopOpErrorConverter.h"

#include <functional>
#include <memory>
#include <vector>

class KROBody;
class KROCurve;
class KRODomain;
class KROEdge;
class KROIntersectionCrvCrv;
class KROEdgeCurve;
class KROFace;
class KROGeometry;
class KROGeoFactory;
class KROLoop;
class KROMacroPoint;
class KROPointOnEdgeCurve;
class KROShell;
class KROVertex;
class KROVolume;
class KROMathBox;
class KROMathPoint;
class KROPCurve;
class KROPLXJournalInfo;
class KROPLXJournalList;
class KROPlane;
class KROSurParam;
class KROSurface;

namespace kro_prims {

// KROTopOpInError "TopOpInNull" (0), catalog "BrepOps".
[[noreturn]] void RaiseNull(const char* file, int line);
// KROTopOpInError "TopOpInInvalidGeometry" (10) with one message parameter
// saying what is wrong.
[[noreturn]] void RaiseInvalidGeometry(const char* file, int line, const char* what);
// KROTopOpIntError "TopOpIntBadTopology" (15).
[[noreturn]] void RaiseBadTopology(const char* file, int line);
// KROTopOpIntError "TopOpIntBadGeometry" (16).
[[noreturn]] void RaiseBadGeometry(const char* file, int line);

// One journal item (type, one origin or none, one result) with an
// information object carrying `number` (none when number < 0). Nothing is
// done without a journal.
void Report(KROPLXJournalList* journal, int type, const KROGeometry* origin, const KROGeometry* result,
            int number = -1);
// The same with the information object given (owned by the journal; deleted
// here when there is no journal).
void ReportWithInfo(KROPLXJournalList* journal, int type, const KROGeometry* origin, const KROGeometry* result,
                    KROPLXJournalInfo* info);

// The intersection of two edges over their ranges on their edge curves
// (run at once); null when an edge has no curve or no vertex parameters.
std::unique_ptr<KROIntersectionCrvCrv> IntersectEdges(KROGeoFactory* factory, KROEdge* a, KROEdge* b);

// The factory's length resolution.
double Resolution(KROGeoFactory* factory);

// Every coordinate is a finite number.
bool IsFinite(const KROMathPoint& point);

// A line pcurve on the surface from parameter a to parameter b. A side
// longer than the model size (the sides of a whole plane) is made from its
// middle, its parameter running from minus to plus half its length, since a
// line's parameter is bounded by the model size.
KROPCurve* SideLine(KROGeoFactory* factory, const KROSurParam& a, const KROSurParam& b, KROSurface* surface);

// The sides of the rectangle of parameters from low to high as line pcurves
// on the surface (SideLine), counter-clockwise from low, leaving out the
// sides on which the surface degenerates; made() is told each side as soon
// as it is made. Answers how many sides there are (at most four).
int RectangleSides(KROGeoFactory* factory, KROSurface* surface, const KROSurParam& low, const KROSurParam& high,
                   std::unique_ptr<KROPCurve*[]>& sides, const std::function<void(KROPCurve*)>& made);

// The polygon in which a plane meets a box, as line pcurves on the plane
// running counter-clockwise in its parameters (the first one closes the
// polygon from the last corner to the first): the box's twelve edge lines
// are cut by the plane, the points inside the box inflated by the
// resolution are kept (traces on the standard and error streams), sorted by
// angle about their mean, and points nearer than the resolution to the
// previous one are skipped. A plane that misses the box writes "Error in
// KROFaceOperator : Plan does not cross the box " on the error stream; it
// and a plane that meets no box edge inside the box raise KROTopOpInError
// "TopOpInNull" (0).
void PlaneBoxPolygon(KROGeoFactory* factory, KROPlane* plane, const KROMathBox& box,
                     std::vector<KROPCurve*>& pcurves);
// Only the crossing test and its message (raises as above).
void CheckPlaneCrossesBox(KROPlane* plane, const KROMathBox& box);

// The cells of a solid of one volume before its geometry: a body with one
// lump, volume and shell, faces each holding one loop, edges, and vertices
// each on its own macro point.
struct SolidCells {
  KROBody* body = nullptr;
  KRODomain* lump = nullptr;
  KROVolume* volume = nullptr;
  KROShell* shell = nullptr;
  std::vector<KROFace*> faces;
  std::vector<KROLoop*> loops;
  std::vector<KROEdge*> edges;
  std::vector<KROVertex*> vertices;
  std::vector<KROMacroPoint*> points;
};
// Makes the cells, in this order: body, lump, volume, shell, then the faces
// with their loops, the edges, the vertices with their points. With
// joinLump the volume joins the lump and the lump the body right away;
// without it the caller joins them once the faces are built.
SolidCells MakeSolidCells(KROGeoFactory* factory, int faces, int edges, int vertices, bool joinLump = true);

// A new face of the body on the surface (side 1), infinite when asked, in
// the shell `domain` (made and added to the body first when there is none
// yet), holding one new loop, handed back in `loop`.
KROFace* NewFaceWithLoop(KROBody* body, KRODomain*& domain, KROSurface* surface, bool infinite, KROLoop*& loop);

// Bounds an edge by two vertices: points at the start and end parameters of
// `on` (the edge curve `curve` itself or one of its members) are made on
// `curve`, join the macro points m0 and m1, and v0 bounds the edge at its
// start, v1 at its end. The points are handed back when asked for.
void BoundEdge(KROGeoFactory* factory, KROEdge* edge, KROEdgeCurve* curve, KROCurve* on, KROVertex* v0,
               KROMacroPoint* m0, KROVertex* v1, KROMacroPoint* m1, KROPointOnEdgeCurve** start = nullptr,
               KROPointOnEdgeCurve** end = nullptr);

// Log-book item of one replayed operation: opened by the constructor
// (Records answers whether lines are to be written), closed by the
// destructor when this object opened it.
class LogItem {
 public:
  LogItem();
  ~LogItem();
  LogItem(const LogItem&) = delete;
  LogItem& operator=(const LogItem&) = delete;
  bool Records() const { return _status != 0; }
  bool Opened() const { return _status == 1; }

 private:
  int _status;
};

}  // namespace kro_prims

#define KRO_PRIMS_RAISE_NULL() ::kro_prims::RaiseNull(__FILE__, __LINE__)
#define KRO_PRIMS_RAISE_INVALID(what) ::kro_prims::RaiseInvalidGeometry(__FILE__, __LINE__, what)
#define KRO_PRIMS_RAISE_BAD_TOPOLOGY() ::kro_prims::RaiseBadTopology(__FILE__, __LINE__)
#define KRO_PRIMS_RAISE_BAD_GEOMETRY() ::kro_prims::RaiseBadGeometry(__FILE__, __LINE__)

#endif
