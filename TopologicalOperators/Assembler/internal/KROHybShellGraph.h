#ifndef KROHybShellGraph_h
#define KROHybShellGraph_h
// The sewing passes of the shell assembly on its graph of face nodes:
// vertices merged by packs of neighbours or pairwise, edges merged around
// their vertices and by packs of neighbours, faces that no edge merge
// links joined to their neighbours, and the contour search that sews the
// remaining free edges by walking from each around its vertices, records
// closed contours as loops and joins loops that still hold mergeable
// edges. The graph owns its face nodes; nodes taken out of the graph stay
// readable until the graph is destroyed.
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROHybCell.h"

class KROBody;
class KROFace;
class KROPLXJournalList;
class KROShell;
class KROVertex;
class KROHybOperator;

class KRO_BREPOPS_EXPORT KROHybShellGraph {
 public:
  explicit KROHybShellGraph(KROHybOperator& assembly);
  ~KROHybShellGraph();
  KROHybShellGraph(const KROHybShellGraph&) = delete;
  KROHybShellGraph& operator=(const KROHybShellGraph&) = delete;

  // A face node for the face with its orientation in its shell.
  KROHybFace* AddFace(KROFace* face, short orientation);
  KROHybCells& GetFaces() { return _faces; }
  KROHybCells* GetUnlinkedFaces() const { return _unlinkedFaces.get(); }
  KROHybCellss& GetLoops() { return _loops; }

  // Edges whose two vertices are to become one (their cells reported
  // deleted, 26) by DeleteDegeneratedEdges.
  void AddDegeneratedEdge(KROHybEdge* edge);
  void DeleteDegeneratedEdges();

  // Drops the degenerate faces (no edge; one closed edge that cannot be
  // cut in two; two edges on one curve), reporting their edges and
  // themselves deleted (26); loops that lost degenerated edges are closed
  // again.
  void CheckHybTopo();
  // Vertices: with `packs`, every pack of neighbouring vertices (points on
  // their edges within the tolerance) becomes its first vertex, without
  // the match test; otherwise every two matching vertices merge.
  void MergeVertices(bool packs);
  void MakeMergesAroundVx();
  void MakeObviousMerges();
  void LinkRemainingFaces();
  // The contour search (MergeEdges), then the joining of loops (MakeLoops).
  void MergeEdges();
  void MakeLoops();
  // Runs the steps in order, each after its banner line ("\n", the owner,
  // "::", the step's name, "\n") on the standard output stream when asked.
  typedef std::pair<const char*, std::function<void()>> Step;
  static void RunSteps(const char* owner, bool banner, const std::vector<Step>& steps);

  // Number of distinct shell numbers among the face nodes.
  int GetNbShells() const;

  // Writes the result into the body: a new face for every face node (on
  // its input face's surface, its loops running through the edge nodes in
  // order), a new edge for every edge node and a new vertex for every
  // vertex node, and answers the shells of connected faces (not added to
  // the body), the shell of the first face first, each face keeping the
  // orientation of its node. Reports: each input face into its new face
  // (23), each input edge into the edges that stand for it (23 one, 24
  // several), the input vertices into their vertex (23 one, 25 several) and
  // vertices made by the merges from nothing (21).
  void Write(KROBody* body, KROPLXJournalList* journal, std::vector<KROShell*>& shells, bool inputOrientation);

 private:
  std::vector<KROHybVertex*> CollectVertices() const;
  KROHybFace* NextUnlinkedFace(KROHybFace* previous) const;
  void TryToLinkFace(KROHybFace* face, class KROHybNeighbFace& neighbours);
  short FindMergingEdge(KROHybEdge* edge, KROHybVertex* pivot);
  KROHybEdge* MergeWithStack(KROHybEdge* edge);
  void AddLoop(const KROHybCells& edges);
  KROHybCells* RemoveLoop(KROHybCells* loop);
  void TryToMergeLoops(std::vector<KROHybCells*>& removed);

  KROHybOperator& _assembly;
  KROHybCells _faces;
  std::unique_ptr<KROHybCells> _unlinkedFaces;
  KROHybCellss _loops;
  std::vector<std::unique_ptr<KROHybCells>> _loopStore;
  KROHybEdge* _startEdge = nullptr;
  KROHybCells _mergedEdges;
  KROHybCells _stack;
  std::unique_ptr<KROHybCells> _degeneratedEdges;
  std::vector<std::pair<KROVertex*, KROHybVertex*>> _inputVertices;
  std::map<const KROHybFace*, short> _inputOrientations;
};

#endif
