#ifndef KROPieceSide_h
#define KROPieceSide_h
// One object of a pair search (a point, a line segment, a curve or a
// surface over its parameter box) cut into pieces bounded by control hulls:
// the common ground of the searches that decide by subdivision where two
// objects come closest or where their distance is stationary.
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "KROGeomAlgosSolver.h"
#include "core/subdivision/KROHullPieces.h"

namespace kro_platform {

class KROElementaryInverse;
namespace ga {

class PieceSide {
 public:
  PieceSide(const ParamObject& o, double tol);
  ~PieceSide();
  PieceSide(const PieceSide&) = delete;
  PieceSide& operator=(const PieceSide&) = delete;

  struct Node {
    CurvePiece c;  // curves and line segments (a, b: the stretch)
    SurfacePiece s;
    int depth = 0;
  };
  const ParamObject& Object() const { return _o; }
  std::vector<Node> Roots() const;
  HullBox Box(const Node& n) const;
  // The object restricted to the node's stretch, where it is known in the
  // object's own parameters.
  ParamObject Restricted(const Node& n) const;
  bool Splittable(const Node& n) const;
  void Split(const Node& n, Node& l, Node& r) const;
  // Parameters of the middle of a node, inside the object's box.
  void Seed(const Node& n, double* x) const;

  // Directions of the node, for the tests of stationarity: the tangents of
  // a curve or segment; the normals of a surface; the tangents of its
  // first and second parameter lines (in the pieces' own parameters).
  DirectionCone Tangents(const Node& n) const;
  DirectionCone Normals(const Node& n) const;
  // A node kept by the side's memoised subdivision, with its box, the point
  // at its middle (made on first use) and its halves (made on first
  // split). The searches that restart from the roots once per piece of the
  // other object meet the same pieces again and again; each is made once.
  // Kept nodes live as long as the side.
  struct Kept {
    Node node;
    HullBox box;
    mutable bool hasMiddle = false;
    mutable KROMathPoint middle;
    mutable const Kept* halves[2] = {nullptr, nullptr};
  };
  // The kept node equal to n (made and kept when new).
  const Kept& Keep(const Node& n) const;
  const std::vector<const Kept*>& KeptRoots() const;
  // The halves of a kept node, as Split makes them.
  void KeptSplit(const Kept& n, const Kept*& l, const Kept*& r) const;
  // The object's point at the node's middle (Seed's parameters).
  const KROMathPoint& KeptMiddle(const Kept& n) const;

  // The normals' cone from the two tangent cones of an exact piece.
  static DirectionCone NormalsFrom(const DirectionCone& first, const DirectionCone& second);
  bool Exact(const Node& n) const;
  DirectionCone FirstTangents(const Node& n) const;
  DirectionCone SecondTangents(const Node& n) const;
  // The node reaches the border where its first (second) parameter is
  // constant, i.e. a border line running along the other parameter.
  bool OnFirstBorder(const Node& n) const;
  bool OnSecondBorder(const Node& n) const;

 private:
  std::vector<KROMathVector> NetDifferences(const SurfacePiece& p, bool first) const;
  DirectionCone NetTangents(const SurfacePiece& p, bool first) const;
  struct KeyHash {
    size_t operator()(const std::vector<double>& k) const;
  };
  const ParamObject& _o;
  mutable std::deque<Kept> _kept;
  // Kept nodes by their stretch and depth.
  mutable std::unordered_map<std::vector<double>, const Kept*, KeyHash> _byKey;
  mutable std::vector<const Kept*> _keptRoots;
  mutable bool _rootsKept = false;
  std::unique_ptr<CurvePieces> _curve;
  std::unique_ptr<SurfacePieces> _surface;
  std::unique_ptr<KROElementaryInverse> _inverse;
};

// A cone holding every positive combination of the given directions (not
// up to sign): full when they do not fit in an open half space.
DirectionCone PositiveCone(const std::vector<KROMathVector>& dirs);
DirectionCone PositiveCone(const KROMathVector* dirs, size_t count);

// Distance between two boxes (0 when they meet).
double BoxGap(const HullBox& a, const HullBox& b);

}  // namespace ga
}  // namespace kro_platform
#endif
