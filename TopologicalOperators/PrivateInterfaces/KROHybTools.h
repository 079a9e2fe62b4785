#ifndef KROHybTools_h
#define KROHybTools_h
// Small topology helpers shared by the hybrid operators.
#include <cstdint>
#include <functional>
#include <vector>

#include "KROListPtr.h"

class KROBody;
class KROCell;
class KRODomain;
class KROEdge;
class KROGeometry;
class KROGeoFactory;
class KROPLXJournalInfo;
class KROPLXJournalList;
class KROVertex;

namespace kro_hyb {

// Checks an object handed in by a caller (KROCheckObjectArgument) and
// raises what it finds as this library's input error ("GeoObInForeign",
// "GeoObInRemoved"): a stale or foreign pointer is never read. Null
// objects pass (the callers raise their own error for them).
void CheckArgument(const KROGeometry* object, const char* what);

// The test mode: both variables "ZRT_LOG_NAME" and "QBL_ZRT_OUT" set (read
// once into the caller's cache, -1 until read); then " Mode ZRT Actif ... "
// is written on every call.
int RunningInZrt(int& cache);

// The modeler's replay hook of that name, when one is registered, is handed
// the body or the pair of bodies (a new body holding every domain of the
// bodies of a list for the list forms; it leaves the factory afterwards).
void CallReplayHook(const char* name, KROBody* body);
void CallReplayHook(const char* name, KROBody* body, KROBody* second);
void CallReplayHook(const char* name, KROGeoFactory* factory, const KROListPtr<KROBody>& bodies);

// Highest dimension of the body's domains (0 for none or a null body).
int HighestDimension(const KROBody* body);
// The body's domains of that dimension, in order.
std::vector<KRODomain*> DomainsOf(const KROBody* body, int dimension);
// The shells of a body: its shell domains, and the shells of the volumes
// of its lumps, in order.
std::vector<KRODomain*> ShellsOf(const KROBody* body);

// Number of cells of the body that the cell bounds.
int NbBoundedCells(const KROCell* cell, KROBody* body);

// The vertex where an edge used with `orientation` starts (1) or ends.
KROVertex* StartVertex(KROEdge* edge, int16_t orientation);
KROVertex* EndVertex(KROEdge* edge, int16_t orientation);

// The two ends of an open wire (first edge and start vertex, last edge and
// end vertex); false for a closed wire or another domain.
bool WireEnds(KRODomain* wire, KROEdge*& first, KROVertex*& start, KROEdge*& last, KROVertex*& end);

// The free border of a shell: every edge that bounds one face of the shell
// once (an edge met twice, on two faces or twice on one face, drops out),
// with its face, in the order of the shell's faces and their boundaries.
void ShellBorder(KRODomain* shell, const std::function<void(KROCell* face, KROCell* edge)>& visit);

// One journal item with at most one origin and one result; the journal
// takes the info (deleted when there is no journal).
void ReportItem(KROPLXJournalList* journal, int type, const KROGeometry* origin, const KROGeometry* result,
                KROPLXJournalInfo* info = nullptr);

// The journal walk of a domain's boundary shared by both operator bases:
// the free border of a shell (creation reports the edge from its face,
// keep and deletion report the edge), the two ends of an open wire
// (creation reports each end vertex from its edge, with the infos 1 and 2
// when `numbered`; keep and deletion report the vertices), the one vertex
// of a wire closed on one edge as its end.
void BoundaryOnJournal(int type, KRODomain* domain, bool numbered,
                       const std::function<void(int, KROCell*, KROCell*, KROPLXJournalInfo*)>& report);

// Debug displays. There is no viewer: each display is recorded as the
// object's debug colour (4 bits a component, red highest) and the
// platform's last colour, and written to the trace stream only while the
// general dump of the hybrid operators is on (KROHybDebug).
// A copy of the geometry in the factory (identity transformation), shown
// in the colour and answered.
KROGeometry* VisuElement(KROGeoFactory* factory, KROGeometry* geometry, int r, int g, int b);
// The body shown in the colour (completed first) and answered.
KROBody* VisuBody(KROBody* body, int r, int g, int b);
// A new body of the factory holding the domain's cells (in a new domain
// of the same kind), or the cell alone in a new domain of its dimension,
// shown and answered.
KROBody* VisuDomain(KROGeoFactory* factory, KRODomain* domain, int r, int g, int b);
KROBody* VisuCell(KROGeoFactory* factory, KROCell* cell, int r, int g, int b);
// For a shell: at the centre of each face's parameter box, the line
// from the point along ten times the face's normal in the shell, shown
// in (0, 15, 0).
void VisuDomainOrientation(KROGeoFactory* factory, KRODomain* domain);

}  // namespace kro_hyb

#endif
