#ifndef KROPyxToZimNonManifold_h
#define KROPyxToZimNonManifold_h
// Which faces around an edge of more than two faces may share one older
// edge: the faces of each domain (shell or lump) holding the edge form one
// selection; faces of different domains never share an older edge, and
// within a domain only the two faces of a manifold pair do. A domain that
// holds the edge on more than two face sides is not paired: each of its
// faces keeps an older edge of its own (no pairing is certain there).
#include <memory>
#include <vector>

class KRODomain;
class KROEdge;
class KROFace;

class NonManifoldEdgeSelect {
 public:
  // A selection of edge in domain, starting with face on side (its
  // orientation in the domain times the side given).
  NonManifoldEdgeSelect(KROEdge* edge, int side, KROFace* face, int sideTimesOrientation, KRODomain* domain);
  void AddFace(int side, KROFace* face, int sideTimesOrientation);
  KROEdge* GetEdge() const { return _edge; }
  KRODomain* GetDomain() const { return _domain; }
  int GetNumberOfAdjacentFaces() const { return static_cast<int>(_faces.size()); }
  // Whether the face sides (fi, si) and (fj, sj) must keep apart: one is
  // in this selection and the other is not, or both are in a selection
  // whose sides are not paired. False when neither is in it.
  bool AreNotMergeable(const KROFace* fi, int si, const KROFace* fj, int sj) const;

 private:
  friend class NonManifoldDomainsOperator;
  bool Holds(const KROFace* face, int side) const;
  KROEdge* _edge;
  KRODomain* _domain;
  std::vector<KROFace*> _faces;
  std::vector<int> _sides;
  std::vector<int> _orientedSides;
  bool _paired = false;
};

class NonManifoldDomainsOperator {
 public:
  // Decides the manifold pairs of each selection: the two face sides of a
  // selection of two are paired; one alone or more than two are not.
  static void ComputeManifoldDomains(std::vector<std::unique_ptr<NonManifoldEdgeSelect>>& selections);
};

#endif
