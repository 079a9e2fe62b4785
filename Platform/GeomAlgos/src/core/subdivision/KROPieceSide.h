#ifndef KROPieceSide_h
#define KROPieceSide_h
// One object of a pair search (a point, a line segment, a curve or a
// surface over its parameter box) cut into pieces bounded by control hulls:
// the common ground of the searches that decide by subdivision where two
// objects come closest or where their distance is stationary.
#include <memory>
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
  const ParamObject& _o;
  std::unique_ptr<CurvePieces> _curve;
  std::unique_ptr<SurfacePieces> _surface;
  std::unique_ptr<KROElementaryInverse> _inverse;
};

// A cone holding every positive combination of the given directions (not
// up to sign): full when they do not fit in an open half space.
DirectionCone PositiveCone(const std::vector<KROMathVector>& dirs);

// Distance between two boxes (0 when they meet).
double BoxGap(const HullBox& a, const HullBox& b);

}  // namespace ga
}  // namespace kro_platform
#endif
