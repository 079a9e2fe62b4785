#ifndef KROExtendedSuperEdge_h
#define KROExtendedSuperEdge_h
// The unit the ordering of fillets at shared vertices works on: one chain
// of edges of the body covered by one or more edge fillet requests, with
// its radius, the super edges to be done before it, those it stops at, the
// face at which each end stops, and a wire id shared by the super edges
// joined into one wire.
#include <cstdint>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROEdge.h"
#include "KROEdgeRibbon.h"
#include "KROFace.h"
#include "KRORawColl.h"
#include "KROVertex.h"

class KROBody;
class KRODomain;

class KRO_BREPOPS_EXPORT KROExtendedSuperEdge {
 public:
  // A fresh wire id, no lists, no stops, not null, radius 0, empty chain.
  KROExtendedSuperEdge();
  // The same with the request in the request list (the chain stays empty).
  explicit KROExtendedSuperEdge(KROEdgeRibbon* ribbon);
  // Every field; the copy has its own lists (of the same super edges) and
  // its own chain.
  KROExtendedSuperEdge(const KROExtendedSuperEdge& other);
  // Merges the other into this one (nothing with itself): its requests are
  // appended; a null other makes this one null; otherwise its predecessors,
  // stopping super edges, radius, stop faces and wire id are taken. The
  // chain stays.
  KROExtendedSuperEdge& operator=(const KROExtendedSuperEdge& other);
  ~KROExtendedSuperEdge() = default;

  int32_t getID() const { return _id; }
  void setID(int32_t id) { _id = id; }
  double getRadius() const { return _radius; }
  void SetRadius(double r) { _radius = r; }
  int IsNull() const { return _null; }
  const KROListPtrKROEdgeRibbon& GetRibbons() const { return _ribbons; }
  // Appends the request; its chain's edges join the chain (which copies
  // the request's chain when still empty).
  void SetRibbon(KROEdgeRibbon* ribbon);
  void SetRibbons(const KROListPtrKROEdgeRibbon& ribbons);
  // Appends the edge at the chain's end (or prepends it at its start) when
  // it continues the chain there, with its orientation along the chain; 1
  // when added, 0 otherwise.
  int AddEdge(KROEdge* edge);

  // The chain's edges (null for a null super edge), faces (first, second),
  // orientations, ends, body, shell.
  const KROListPtrKROEdge* getListOfEdge() const { return _null ? nullptr : &_edges; }
  const KROListPtrKROFace& getListOfFace1() const { return _faces1; }
  const KROListPtrKROFace& getListOfFace2() const { return _faces2; }
  const KRORawCollint& getListOfOrientation() const { return _orientations; }
  KROVertex* getStartVertex() const { return _start; }
  KROVertex* getEndVertex() const { return _end; }
  KROBody* getBody() const { return _body; }
  KRODomain* getShell() const { return _shell; }
  // The convexity of the chain: that of its first edge between its two
  // faces (0 without chain).
  int GetSharpness() const;

  // Created empty on first request.
  std::vector<KROExtendedSuperEdge*>& getListOfSATraversed() { return _before; }
  std::vector<KROExtendedSuperEdge*>& getListOfSAStopping() { return _stopping; }
  // The other is to be done before this one (recorded once).
  void isDoneAfter(KROExtendedSuperEdge* other);
  // This one is to be done before the other.
  void isDoneBefore(KROExtendedSuperEdge* other);

  // The stop face at the end (1) or the start (0): the first face of the
  // shell around that end vertex other than the two faces of the end edge.
  void SetStop(int end);
  // At the vertex's end (both ends for a chain closed there): 1, or -1 for
  // a vertex that is neither end.
  int SetStop(KROVertex* vertex);
  void SetStop(KROVertex* vertex, KROFace* face);
  int isStop(int end) const { return (end == 1 ? _stopEnd : _stopStart) != nullptr ? 1 : 0; }
  int isStop() const { return _stopEnd && _stopStart ? 1 : 0; }
  // 1 / 0 at an end vertex (both ends for a chain closed there), -1 for
  // another vertex.
  int isStop(KROVertex* vertex) const;
  KROFace* getStopingFace(int end) const { return end == 1 ? _stopEnd : _stopStart; }
  // Merged into another: null, no predecessors, no stops, a fresh wire id,
  // radius 0.
  void SetNull();

 private:
  void FacesOf(KROEdge* edge, int16_t orientation, KROFace*& first, KROFace*& second) const;

  int32_t _id;
  std::vector<KROExtendedSuperEdge*> _before;
  std::vector<KROExtendedSuperEdge*> _stopping;
  double _radius = 0.0;
  KROFace* _stopEnd = nullptr;
  KROFace* _stopStart = nullptr;
  int _null = 0;
  KROListPtrKROEdgeRibbon _ribbons;
  // The chain.
  KROListPtrKROEdge _edges;
  KROListPtrKROFace _faces1, _faces2;
  KRORawCollint _orientations;
  KROVertex* _start = nullptr;
  KROVertex* _end = nullptr;
  KROBody* _body = nullptr;
  KRODomain* _shell = nullptr;
};

#endif
