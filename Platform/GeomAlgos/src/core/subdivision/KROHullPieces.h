#ifndef KROHullPieces_h
#define KROHullPieces_h
// Curves and surfaces cut into pieces bounded by control hulls, for the
// operators that decide by subdivision what exists (intersection points,
// coincidence, largest distances).
//
// A NURBS curve or surface is split at its knots into polynomial (or
// rational) spans whose control points bound them (weights are positive);
// a span is halved by de Casteljau. A line is its segment; an arc of a
// circle or an ellipse of at most a quarter turn is bounded by its ends and
// the meeting point of its end tangents. Analytic surfaces, and sweeps and
// offsets the geometry toolkit converts exactly, are cut into the rational
// patches of that conversion. Other curves and surfaces (edge curves,
// pcurves, offsets of spline patches, sweeps of offset curves) get pieces
// bounded by their samples and a margin from their measured bending: not a
// proof, but it shrinks with the piece. A piece always names its stretch in
// the object's own parameters.
#include <type_traits>
#include <utility>
#include <vector>

#include "KROMathPoint.h"
#include "KROMathVector.h"

class KROCurve;
class KROSurface;

namespace kro_platform {
namespace ga {

// An axis-aligned box; empty when lo > hi.
struct HullBox {
  double lo[3] = {1.0e300, 1.0e300, 1.0e300};
  double hi[3] = {-1.0e300, -1.0e300, -1.0e300};
  void Add(const KROMathPoint& p);
  void Grow(double d);
  bool Meets(const HullBox& o) const;
  double Diagonal() const;
  KROMathPoint Centre() const;
};

// A cone of directions: every direction d of the piece has d . axis >=
// cos(halfAngle) |d|, up to sign when `lines` (a double cone). `full` when
// no such cone narrower than a half space exists.
struct DirectionCone {
  KROMathVector axis;
  double halfAngle = 0.0;
  bool full = true;
};
// True when no direction of a is parallel to a direction of b (either
// sense): two curves whose tangent cones are separated meet at most once.
bool ConesSeparated(const DirectionCone& a, const DirectionCone& b);

struct CurvePiece {
  double a = 0.0, b = 0.0;    // stretch of the curve's own parameter, a < b
  std::vector<double> hp;     // control points, homogeneous (x w, y w, z w, w)
  bool exact = true;          // the hull bounds the piece
  int depth = 0;
};

class CurvePieces {
 public:
  // The curve over [lo, hi] (lo < hi). `tolerance` sizes the margins of
  // pieces without an exact hull.
  CurvePieces(const KROCurve* curve, double lo, double hi, double tolerance);
  const std::vector<CurvePiece>& Spans() const { return _spans; }
  // The two halves of a piece (at its parameter midpoint).
  void Split(const CurvePiece& p, CurvePiece& left, CurvePiece& right) const;
  HullBox Box(const CurvePiece& p) const;
  // How far a piece may stray from the hull of its points: 0 for exact
  // hulls, the bending margin of sampled pieces.
  double Margin(const CurvePiece& p) const;
  // Cone of the tangents of the piece.
  DirectionCone Tangents(const CurvePiece& p) const;
  // Control points of the piece (the hull's vertices).
  std::vector<KROMathPoint> Points(const CurvePiece& p) const;
  const KROCurve* GetCurve() const { return _curve; }

 private:
  enum Kind { kNurbs, kLine, kConic, kOther };
  CurvePiece Make(double a, double b, int depth) const;
  const KROCurve* _curve;
  double _tol;
  double _scale = 1.0;  // parameter per radian of a conic
  Kind _kind = kOther;
  std::vector<CurvePiece> _spans;
};

struct SurfacePiece {
  double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;  // parameters of the surface; for
                                                  // converted surfaces the converted ones
  int nu = 0, nv = 0;                             // control points in u and v
  std::vector<double> hp;                         // (i, j) at 4 (i nv + j), homogeneous
  bool exact = true;
  int depth = 0;
};

class SurfacePieces {
 public:
  // The surface over its box. For the largest distance only the points
  // matter: analytic surfaces are converted to rational spans whose own
  // parameters are not the surface's (see Own()).
  SurfacePieces(const KROSurface* surface, double u0, double u1, double v0, double v1, double tolerance);
  const std::vector<SurfacePiece>& Spans() const { return _spans; }
  // Halves across the longer side (in space).
  void Split(const SurfacePiece& p, SurfacePiece& first, SurfacePiece& second) const;
  HullBox Box(const SurfacePiece& p) const;
  std::vector<KROMathPoint> Points(const SurfacePiece& p) const;
  // A point of the surface inside the piece (its middle).
  KROMathPoint Middle(const SurfacePiece& p) const;
  // Cone of the normals of the piece (from its control net's cross
  // products, or sampled normals for inexact pieces).
  DirectionCone Normals(const SurfacePiece& p) const;
  // True when the pieces' parameters are the surface's own.
  bool Own() const { return _own; }
  // True when the pieces are sampled (bounds widened by their bending, not
  // certain), not the surface's exact spans.
  bool Sampled() const { return _sampled; }
  // The whole box in the pieces' parameters (the surface's own ones, or
  // those of its conversion when Own() is false).
  void Bounds(double& u0, double& u1, double& v0, double& v1) const {
    u0 = _bounds[0];
    u1 = _bounds[1];
    v0 = _bounds[2];
    v1 = _bounds[3];
  }

 private:
  SurfacePiece Make(double u0, double u1, double v0, double v1, int depth) const;
  const KROSurface* _surface;
  double _tol;
  bool _own = true;
  bool _sampled = false;
  double _bounds[4] = {0.0, 0.0, 0.0, 0.0};
  std::vector<SurfacePiece> _spans;
};

// Which stretches of a curve may come within a distance of a point: the
// curve's pieces, halved until their tangents turn by less than a right
// angle, each bounded by the segment joining its ends thickened by the
// largest deviation of its control points (a "fat segment").
class CurveNearness {
 public:
  CurveNearness(const KROCurve* curve, double lo, double hi, double tolerance);
  // True when some piece may hold a point within d of p; `stretches` (when
  // given) receives their parameter stretches.
  bool MayBeWithin(const KROMathPoint& p, double d, std::vector<std::pair<double, double>>* stretches = nullptr) const;
  // Distance from p to the curve when it is at most d (t then receives the
  // parameter of the foot, found by local projections on the near
  // stretches only); a value above d otherwise.
  double DistanceWithin(const KROMathPoint& p, double d, double& t) const;
  // True when every piece that may come within d of the box has its
  // tangents at least `angle` away from every direction of the cone (the
  // curve then crosses the box's stretch, never runs along it).
  bool CrossesOnly(const HullBox& box, double d, const DirectionCone& cone, double angle) const;

 private:
  const KROCurve* _curve;
  struct Fat {
    KROMathPoint a, b;
    double thickness;
    double t0, t1;
    DirectionCone tangents;
  };
  std::vector<Fat> _fats;
};

// One step of a subdivision over pairs of pieces: the larger piece of the
// pair (by its box's diagonal) is halved and both new pairs are queued.
// Job holds the pair as `a` and `b`.
template <class PiecesA, class PiecesB, class Job>
void SplitLarger(const PiecesA& pa, const PiecesB& pb, Job&& j, double diagonalA, double diagonalB,
                 std::vector<typename std::decay<Job>::type>& jobs) {
  if (diagonalA >= diagonalB) {
    decltype(j.a) l, r;
    pa.Split(j.a, l, r);
    jobs.push_back({std::move(l), j.b});
    jobs.push_back({std::move(r), std::move(j.b)});
  } else {
    decltype(j.b) l, r;
    pb.Split(j.b, l, r);
    jobs.push_back({j.a, std::move(l)});
    jobs.push_back({std::move(j.a), std::move(r)});
  }
}

// The depth past which no piece is split: the pieces are then far below
// the resolution on any sensible model.
const int kMaxSplitDepth = 48;

// The proof that a curve lies within a tolerance of another object splits
// at most this many pieces, that a surface does at most the second (each of
// its pieces projects nine points or more on a surface, some milliseconds
// in a sanitised build); past it the answer is "not proven".
const int kCurveWithinPieceBudget = 1 << 17;
const int kSurfaceWithinPieceBudget = 1 << 14;
// A piece whose box's diagonal is below this share of the tolerance, with
// its middle within the tolerance, lies within tol (1 + this share).
const double kSettledPieceShare = 0.05;
// A bound that bounds nothing (a point whose distance is unknown, a
// curvature with no bound).
const double kUnboundedBound = 1.0e300;
// A span or patch whose differences (or cross products) still fit in no
// cone after this many halvings gets no curvature bound.
const int kBendingSplitDepth = 10;
// A curvature bound is refined (its worst piece halved) while it exceeds
// this ratio of the largest curvature met, at most the second number of
// halvings; then the worst bound left stands, however loose.
const double kBendingSettledRatio = 1.5;
const int kBendingPieceBudget = 1024;
// The refinement also stops, its worst bound standing, when a run of this
// many halvings has not lowered the worst bound below the second number
// times what it was (a rational patch's bound closes on its curvature
// slowly: the halvings would be spent for little).
const int kBendingStallRun = 64;
const double kBendingStallRatio = 0.9;

}  // namespace ga
}  // namespace kro_platform
#endif
