// Faces around an edge told apart by the domains that hold them.
#include "KROPyxToZimNonManifold.h"

// Collects one domain's face sides around an edge; AreNotMergeable can report a pair as mergeable
// only once ComputeManifoldDomains has run after the last AddFace.
NonManifoldEdgeSelect::NonManifoldEdgeSelect(KROEdge* edge, int side, KROFace* face, int sideTimesOrientation,
                                             KRODomain* domain)
    : _edge(edge), _domain(domain) {
  AddFace(side, face, sideTimesOrientation);
}

void NonManifoldEdgeSelect::AddFace(int side, KROFace* face, int sideTimesOrientation) {
  _faces.push_back(face);
  _sides.push_back(side);
  _orientedSides.push_back(sideTimesOrientation);
  // A further side voids any earlier pairing, so ComputeManifoldDomains must run again.
  _paired = false;
}

bool NonManifoldEdgeSelect::Holds(const KROFace* face, int side) const {
  for (size_t i = 0; i < _faces.size(); ++i)
    if (_faces[i] == face && _sides[i] == side) return true;
  return false;
}

bool NonManifoldEdgeSelect::AreNotMergeable(const KROFace* fi, int si, const KROFace* fj, int sj) const {
  const bool i = Holds(fi, si), j = Holds(fj, sj);
  if (i != j) return true;
  return i && !_paired;
}

void NonManifoldDomainsOperator::ComputeManifoldDomains(
    std::vector<std::unique_ptr<NonManifoldEdgeSelect>>& selections) {
  // Counts entries, not distinct faces: one face added on both its sides gives 2 and is paired,
  // while 3 entries all stay apart.
  for (auto& s : selections) s->_paired = s->GetNumberOfAdjacentFaces() == 2;
}
