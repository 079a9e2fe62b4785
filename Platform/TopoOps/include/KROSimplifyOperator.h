#ifndef KROSimplifyOperator_h
#define KROSimplifyOperator_h
// Merges chosen neighbouring faces of a body that lie on one surface, and
// straight edges of a body that lie on one line or circular ones on one
// circle.
#include <set>
#include <vector>

#include "KROBody.h"
#include "KROCell.h"
#include "KROListPtr.h"
#include "KROTopoOpsExport.h"

class KRODomain;
class KROEdge;
class KROFace;
class KROGeoFactory;
class KROPLXJournalList;

// A service object on a geometry factory and a journal (may be null). Given
// a body (and optionally one of its shells or skins) and the faces to
// simplify, Run merges every two of them that share an edge and lie on the
// same surface with the same sense: the merged face carries the first
// face's surface, the shared edges go, and each merge is reported as an
// absorption (journal type 25) of the two faces into the new one. Faces
// that cannot be made one face stay as they are. MergeStraightEdges does
// the same for edges: two straight edges end to end on one line become one.
class KRO_TOPOOPS_EXPORT KROSimplifyOperator {
 public:
  KROSimplifyOperator(KROGeoFactory* factory, KROPLXJournalList* journal);
  ~KROSimplifyOperator();
  KROSimplifyOperator(const KROSimplifyOperator&) = delete;
  KROSimplifyOperator& operator=(const KROSimplifyOperator&) = delete;

  // The body whose faces merge; with a shell (or skin) of it, only there.
  void SetBody(KROBody* body, KRODomain* shell = nullptr);
  // The faces that may merge, and the edges (cells of other dimensions
  // are ignored). Without this call, or with edges alone, every face of
  // the body may merge (Run); without any edge, every edge may
  // (MergeStraightEdges).
  void SimplifyCells(const KROListPtrKROCell& cells);
  // Bodies left as they are: two edges bounding a face one of them holds
  // (a body sharing its faces with the simplified one, as an operand with
  // a boolean's result) are not merged, since the merge edits that face's
  // loops.
  void SetUntouchedBodies(const KROListPtrKROBody& bodies);
  // Two faces sharing, beside an edge at one place of their surface's
  // parameters, an edge across its seam (two pieces of a cylinder side by
  // side across both their rulings) join into one face that keeps that
  // edge as its seam; without this call they stay apart.
  void JoinAcrossSeams() { _seams = true; }
  // Runs the face merges; answers how many were made. Raises
  // KROTopObInError "TopObInNull" without a body.
  int Run();
  // Runs the edge merges: two straight edges (their curve's middle on the
  // chord within the resolution) meeting end to end at a vertex that bounds
  // no other edge of the body, on one line, with the vertex between the
  // far ends, and bounding the same faces once each, become one edge on
  // the line between the far ends (line pcurves on each face's surface),
  // in place of both in every loop; repeatedly, so that a chain of pieces
  // becomes one edge. Each merge is reported as an absorption (type 25) of
  // the two edges, and of the vertex between them when the journal already
  // names it, into the new edge. With a shell given to SetBody and no edge
  // to SimplifyCells, only edges of that shell merge. Answers how many
  // merges were made. Raises KROTopObInError "TopObInNull" without a body.
  int MergeStraightEdges();
  // The same for edges on one circle: two edges meeting at a vertex that
  // bounds no other edge of the body, on one circle (centre, plane and
  // radius within the resolution) and bounding the same faces once each,
  // become one arc between the far ends, with one pcurve on each face joined
  // from theirs (across a seam of the surface where they meet there); the
  // pieces of a whole circle become one edge closing on itself. Each merge
  // is reported as an absorption of those of the two edges the journal
  // already names (pieces made and never reported left out; nothing when
  // it names neither). Restricted as MergeStraightEdges. Answers how many
  // merges were made.
  int MergeCircularEdges();
  // Appends the cells left of the given ones after Run and
  // MergeStraightEdges: the faces (unmerged ones in their order, then the
  // merged faces), then the edges the same way.
  void RegisterOutputCellsInTable(KROListPtrKROCell& cells) const;

 private:
  int MergeEdges(bool circular);

  KROGeoFactory* _factory;
  KROPLXJournalList* _journal;
  KROBody* _body = nullptr;
  KRODomain* _shell = nullptr;
  std::set<KROFace*> _faces;
  std::vector<KROFace*> _order;
  bool _restricted = false;
  bool _seams = false;
  std::set<KROEdge*> _edges;
  std::vector<KROEdge*> _edgeOrder;
  std::vector<const KROBody*> _untouched;
};

#endif
