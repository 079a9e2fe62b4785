#ifndef KROBoundingSphere_h
#define KROBoundingSphere_h
#include <vector>

#include "KROSceneExport.h"

// A sphere enclosing a representation: centre and radius in the frame of the
// representation's parent. A negative radius marks an empty sphere (nothing
// to enclose); a single point gives radius 0.
struct KRO_SCENE_EXPORT KROBoundingSphere {
  double center[3] = {0.0, 0.0, 0.0};
  double radius = -1.0;

  KROBoundingSphere() = default;
  KROBoundingSphere(const double c[3], double r) : center{c[0], c[1], c[2]}, radius(r) {}
  bool IsEmpty() const { return radius < 0.0; }
};

// The smallest sphere that holds every point (coordinates three by three).
// An empty list gives the empty sphere. The points' order does not change
// the answer. Raises KROSceneInputError "SceneBadPoints" when the count is
// not a multiple of 3 or a coordinate is not finite.
KRO_SCENE_EXPORT KROBoundingSphere KROSmallestEnclosingSphere(const std::vector<double>& points);

#endif
