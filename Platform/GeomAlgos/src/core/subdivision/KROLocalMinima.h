#ifndef KROLocalMinima_h
#define KROLocalMinima_h
// Where the distance between two objects may be stationary, decided by
// subdivision: pairs of pieces bounded by their control hulls are dropped
// when the cone of the vectors joining their boxes cannot be normal to
// both pieces (a curve's tangents, a surface's normals; a surface's border
// lines for the minima held by the border), and halved otherwise, down to
// the resolution. Each pair that stays gives a seed for a local solver, so
// no stationary place is left without a seed, whatever the shapes.
#include <functional>
#include <memory>
#include <vector>

#include "KROGeomAlgosSolver.h"

namespace kro_platform {
namespace ga {

struct PairSeedOptions {
  // Only pairs whose boxes come within this distance (none when negative).
  double reach = -1.0;
  // Only the points where the distance is stationary inside both boxes;
  // otherwise also those where a border of a surface holds a minimum.
  bool interiorOnly = false;
  // Local solver on a pair of pieces (the objects restricted to them) from
  // the parameters in x: true when it settles on a stationary point inside
  // them, x then holding it. A pair whose pieces are nearly straight or
  // flat and on which it settles is not split further.
  std::function<bool(const ParamObject&, const ParamObject&, double*)> settles;
};

// A pair of pieces left by the search: the parameters of their middles
// (A's, then B's) and their boxes.
struct PairSeed {
  double x[4] = {0.0, 0.0, 0.0, 0.0};
  double loA[3], hiA[3], loB[3], hiB[3];
  // The solution's two points lie in the boxes (grown by tol): a seed
  // whose pair already holds a solution found adds nothing.
  bool Holds(const PairSolution& s, double tol) const;
};

// Seeds of every pair of pieces that may hold a stationary point of
// |A - B|, neighbours one after the other; lines given by origin and
// direction are handled as segments. The ends and corners of the boxes
// are not included.
std::vector<PairSeed> PairSeeds(const ParamObject& a, const ParamObject& b, double tol,
                                const PairSeedOptions& options);

class PieceSide;
// The same with A's pieces already made (for a, with tol): the searches of
// one object against several others make them once.
std::vector<PairSeed> PairSeeds(const PieceSide& sideA, const ParamObject& b, double tol,
                                const PairSeedOptions& options);

// The feet of the normals from a point to an analytic curve or surface
// (line, conic, plane, cylinder, cone, sphere, torus) inside its box, in
// closed form. False when the object is not analytic or the feet are not
// isolated (the point on an axis or at a centre).
bool ClosedFormFeet(const KROMathPoint& p, const ParamObject& b, double tol, std::vector<PairSolution>& feet);

// A curve that is a straight segment: a line, a line of a plane's
// parameters, a generatrix of a cylinder or a cone given as a line of its
// parameters.
bool IsStraightCurve(const ParamObject& o);

// While a memo is open on a thread (the outermost one serving), the closed
// forms of the searches read each curve's line or circle once per curve
// object (told apart by its factory's tag) and box. The curves must not
// change while it is open: one search, or one object's searches against
// several others.
class CarrierMemo {
 public:
  CarrierMemo();
  ~CarrierMemo();
  CarrierMemo(const CarrierMemo&) = delete;
  CarrierMemo& operator=(const CarrierMemo&) = delete;
  struct Data;

 private:
  friend class CarrierMemoScope;
  std::unique_ptr<Data> _d;
};

// Opens the memo on this thread while it lives, unless one is open.
class CarrierMemoScope {
 public:
  explicit CarrierMemoScope(CarrierMemo& memo);
  ~CarrierMemoScope();
  CarrierMemoScope(const CarrierMemoScope&) = delete;
  CarrierMemoScope& operator=(const CarrierMemoScope&) = delete;

 private:
  bool _opened = false;
};

// A place of two curves (A's parameter, then B's) and its distance.
struct PairSeedPlace {
  double x[2] = {0.0, 0.0};
  double distance = 0.0;
};

// Seeds of every local minimum of the distance between two curves that are
// arcs of lines and circles (not two lines), in closed form: the stationary
// points inside both boxes, the ends with their feet on the other curve,
// the corners; between a point and an arc of a circle, its nearest point
// and the ends (the curve's parameter first); with a non-negative `reach`,
// only those within that distance. Two coaxial arcs of circles, whose
// least distance runs along a continuum, are seeded at their borders only:
// the ends facing the other arc stand for the continuum. False when a curve
// is of another kind or the minima are not isolated otherwise (a line on a
// circle's axis, a point of one curve on the other circle's axis).
bool ClosedFormPairSeeds(const ParamObject& a, const ParamObject& b, double reach, std::vector<PairSeedPlace>& seeds);

}  // namespace ga
}  // namespace kro_platform
#endif
