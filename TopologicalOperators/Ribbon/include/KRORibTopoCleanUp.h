#ifndef KRORibTopoCleanUp_h
#define KRORibTopoCleanUp_h
// Removal of topology made or left behind by ribbons (a face with its
// edges, a whole shell, the faces on the wrong side of splitting edges, the
// disconnection of a shell along relimitation ribbons), and operations on
// cutting edges and on the cells around a vertex. They act through the
// kernel's topological operator on the body's factory.
#include <cstdint>

#include "KROBrepOpsExport.h"
#include "KROCell.h"
#include "KROEdge.h"
#include "KROListPtr.h"
#include "KROVertex.h"

class KROBlendRlm;
class KROBody;
class KRODomain;
class KROFace;
class KROPLXJournalList;
class KROTopologicalOperator;

// Destroys the face's edges that neither keep list holds (each leaves the
// face, and the factory when nothing else holds it), then removes the face
// from the factory. With the report flag the edges destroyed are reported
// in the journal (edge reports on, face reports off).
KRO_BREPOPS_EXPORT void CleanAndRemove(KROBody* body, KROFace* face, const KROListPtrKROEdge* keep1,
                                       const KROListPtrKROEdge* keep2, KROPLXJournalList* journal, int report);
// Removes every face of the shell (each reported deleted in the journal
// when given) as above, then the shell from the volume it bounds (a skin
// from the body) and from the factory.
KRO_BREPOPS_EXPORT void CleanAndRemove(KROBody* body, KRODomain* shell, KROPLXJournalList* journal);

// Removes from the shell the faces on the wrong side of groups of edges:
// for group g of orientation og, a face using one of its edges with the
// side og is bad, with the other side good (og 0: every face using them is
// bad); a face both good and bad raises 0x20006 and nothing is removed.
// Edges of groups with og != 0 are kept. The extra faces are bad too; with
// a disconnecting operator, so is every face reached from a bad face
// without crossing a disconnecting cell. Each bad face is reported deleted
// (with a journal), leaves the shell and is cleaned and removed keeping
// the kept edges and `keep`. Answers the number of faces removed.
KRO_BREPOPS_EXPORT int RemoveBadFaces(KROBody* body, KRODomain* shell, KROListPtrKROEdge* const* groups,
                                      const int16_t* orientations, int32_t n, KROPLXJournalList* journal,
                                      const KROListPtrKROEdge& keep, KROTopologicalOperator* disconnector,
                                      const KROListPtrKROCell* extraFaces, int report);

// Disconnects the shell along its marks and removes the faces on the wrong
// side of the relimitations' splitting edges and of the edges given with
// orientations +1, -1 and 0.
KRO_BREPOPS_EXPORT int DisconnectionShell(KRODomain* shell, KROBody* body, KROBlendRlm** relimitations, int32_t n,
                                          const KROListPtrKROEdge* plus, const KROListPtrKROEdge* minus,
                                          const KROListPtrKROEdge* zero, KROPLXJournalList* journal, int disconnect,
                                          int report, const KROListPtrKROEdge* keep);

// Removes from the factory the faces that a cut replaced by their pieces:
// faces no domain holds any longer whose loops still use an edge of the
// body (the kernel's disconnection leaves them, so that a caller may still
// read them or put them back; left, an edge they share with a piece bounds
// both). What only they used goes with them. Answers how many went. A step
// that may still be undone keeps them; its commit calls this.
KRO_BREPOPS_EXPORT int RemoveReplacedFaces(KROBody* body);

// Splits the cutting edge e1 of the face where the cutting edge e2 crosses
// it (with a choice, only the best crossing on e2 on the side it gives is
// kept). `pieces` (delete[]) and `types` (delete[]) receive the pieces and,
// with more than one, their types against the orientation o: 1 opposite
// sides, 2 the same side, 8 otherwise; count their number.
KRO_BREPOPS_EXPORT void SplitWithCuttingEdges(KROBody* body, KROFace* face, KROEdge* e1, int16_t o, KROEdge* e2,
                                              KROEdge**& pieces, int*& types, int& count, int* choice = nullptr);

// Keeps, of the vertices first..last (1-based, out-of-range bounds taken
// as the list's ends), the one lying farthest along the edge towards the
// side (the smallest parameter for side -1 on an edge running with its
// curve); the others are destroyed. Answers the vertex kept and its index.
KRO_BREPOPS_EXPORT void KeepOnlyBestVertexOnEdge(KROBody* body, KROFace* face, KROEdge* edge,
                                                 KROListPtrKROVertex vertices, int side, KROVertex*& best,
                                                 int32_t first, int32_t last, int32_t* index = nullptr);

// The edges and faces around V in the body, in the order of the walk round
// it (from E and F when E is given): a gap in the fan (a free edge) ends
// the walk with `stop`, otherwise a null face marks it and the part of the
// fan beyond is turned round when F is met again.
KRO_BREPOPS_EXPORT void SortBnddCells(KROVertex* v, KROEdge* e, KROFace* f, KROBody* body, bool stop,
                                      KROListPtrKROCell& edges, KROListPtrKROCell& faces);

#endif
