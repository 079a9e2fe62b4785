// Custom representations (lists of graphic primitives) and plane
// representations.
#include <algorithm>
#include <cmath>

#include "KRO3DCustomRep.h"
#include "KRO3DPlanRep.h"
#include "KROMathConstants.h"
#include "KROSceneErrors.h"

namespace {

// Refuses NaN as well as infinities. The constructors need this beside their sign tests, since a
// comparison such as length < 0 is false for NaN.
bool Finite(const float* v, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

bool Finite(const double* v, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

double Norm(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace

// ------------------------------------------------------------ primitives

KROGraphicPrimitive::~KROGraphicPrimitive() = default;

// Keeps the origin as given and the direction at unit length, so that the length alone sets how
// far the tip lies. A direction (0, 3, 4) has norm 5 and is stored as (0, 0.6, 0.8). A length or
// head of 0 is accepted.
KRO3DFixedArrowGP::KRO3DFixedArrowGP(const float origin[3], const float direction[3], float length, float head,
                                     int mode)
    : _length(length), _head(head), _mode(mode) {
  if (!Finite(origin, 3) || !Finite(direction, 3) || !std::isfinite(length) || !std::isfinite(head) ||
      length < 0.0f || head < 0.0f)
    KRORaiseSceneInput("SceneBadPrimitive", "arrow values must be finite, its sizes not negative");
  // Widened to double before squaring: the square of 1e30 overflows a float but not a double, and
  // tiny components do not vanish.
  const double d[3] = {direction[0], direction[1], direction[2]};
  const double n = Norm(d);
  // Only an exactly null direction is refused; dividing by its norm below would give NaN.
  if (n == 0.0) KRORaiseSceneInput("SceneBadPrimitive", "the arrow's direction is null");
  for (int i = 0; i < 3; ++i) {
    _origin[i] = origin[i];
    _direction[i] = static_cast<float>(d[i] / n);
  }
}

void KRO3DFixedArrowGP::GetOrigin(float origin[3]) const { std::copy(_origin, _origin + 3, origin); }
void KRO3DFixedArrowGP::GetDirection(float direction[3]) const { std::copy(_direction, _direction + 3, direction); }

// Adds two points, the origin and the tip; the head size plays no part. The tip is found in the
// arrow's own frame and then placed, so a placement that scales also scales the arrow's length.
void KRO3DFixedArrowGP::AppendPoints(const KROMathTransformation& placement, std::vector<double>& points) const {
  const KROMathPoint o(_origin[0], _origin[1], _origin[2]);
  const KROMathPoint tip = o + KROMathVector(_direction[0], _direction[1], _direction[2]) * double(_length);
  for (const KROMathPoint& p : {o, tip}) {
    const KROMathPoint q = placement * p;
    points.insert(points.end(), {q.GetX(), q.GetY(), q.GetZ()});
  }
}

// A null text becomes an empty string. The position alone is checked; anchor, size and mode are
// stored as given.
KRO3DAnnotationTextGP::KRO3DAnnotationTextGP(const float position[3], const char* text, int anchor, double size,
                                             int mode)
    : _text(text ? text : ""), _anchor(anchor), _size(size), _mode(mode) {
  if (!Finite(position, 3)) KRORaiseSceneInput("SceneBadPrimitive", "the text's position is not finite");
  std::copy(position, position + 3, _position);
}

void KRO3DAnnotationTextGP::GetPosition(float position[3]) const { std::copy(_position, _position + 3, position); }

// The text counts as a single point, whatever its length or size.
void KRO3DAnnotationTextGP::AppendPoints(const KROMathTransformation& placement, std::vector<double>& points) const {
  const KROMathPoint q = placement * KROMathPoint(_position[0], _position[1], _position[2]);
  points.insert(points.end(), {q.GetX(), q.GetY(), q.GetZ()});
}

// ------------------------------------------------------------ custom reps

KRO3DCustomRep::KRO3DCustomRep(const KRO3DCustomRep& other) : KRO3DRep(other) {
  // The primitives are held by unique_ptr and cannot be shared, so each is cloned, in order.
  _primitives.reserve(other._primitives.size());
  for (const auto& p : other._primitives) _primitives.push_back(p->Clone());
}

KRO3DCustomRep& KRO3DCustomRep::operator=(const KRO3DCustomRep& other) {
  if (this != &other) {
    // The clones are made before this representation is touched, so an exception while cloning
    // leaves it as it was. After the swap the old primitives are destroyed with `copy`.
    KRO3DCustomRep copy(other);
    KRO3DRep::operator=(other);
    _primitives.swap(copy._primitives);
  }
  return *this;
}

// Takes ownership. Null is dropped because copying and AppendPoints call through every stored
// pointer without a test.
void KRO3DCustomRep::AddGP(std::unique_ptr<KROGraphicPrimitive> primitive) {
  if (primitive) _primitives.push_back(std::move(primitive));
}

// The index counts from 0. On success the old primitive is destroyed, so a pointer obtained
// earlier from GetGP for that index dangles. On failure the primitive passed in is destroyed too,
// since it was taken by value.
bool KRO3DCustomRep::ReplaceGP(int index, std::unique_ptr<KROGraphicPrimitive> primitive) {
  if (!primitive || index < 0 || index >= GetGPCount()) return false;
  _primitives[static_cast<size_t>(index)] = std::move(primitive);
  return true;
}

// The primitive stays owned by the representation; an index outside the list gives null.
const KROGraphicPrimitive* KRO3DCustomRep::GetGP(int index) const {
  return index >= 0 && index < GetGPCount() ? _primitives[static_cast<size_t>(index)].get() : nullptr;
}

// Points are added after those already in the vector, so one vector can gather several
// representations. With no primitives it is left unchanged.
void KRO3DCustomRep::AppendPoints(const KROMathTransformation& placement, std::vector<double>& points) const {
  for (const auto& p : _primitives) p->AppendPoints(placement, points);
}

// ------------------------------------------------------------ plane reps

KRO3DPlanRep::KRO3DPlanRep(const double origin[3], const double first[3], const double second[3], double size)
    : _size(size) {
  // The size is the full side of the square whose corners AppendPoints gives; 0 is accepted and
  // puts all four on the origin.
  if (!Finite(origin, 3) || !Finite(first, 3) || !Finite(second, 3) || !std::isfinite(size) || size < 0.0)
    KRORaiseSceneInput("SceneBadPlane", "plane values must be finite, its size not negative");
  const double nu = Norm(first);
  if (nu == 0.0) KRORaiseSceneInput("SceneBadPlane", "the first direction is null");
  for (int i = 0; i < 3; ++i) {
    _origin[i] = origin[i];
    _u[i] = first[i] / nu;
  }
  // The second direction without its part along the first; parallel when
  // what is left is small against the second direction itself.
  const double along = _u[0] * second[0] + _u[1] * second[1] + _u[2] * second[2];
  // With first (2, 0, 0) and second (3, 4, 0), _u is (1, 0, 0) and `along` is 3, which leaves v as
  // (0, 4, 0) and _v as (0, 1, 0).
  double v[3];
  for (int i = 0; i < 3; ++i) v[i] = second[i] - along * _u[i];
  const double nv = Norm(v);
  // The threshold follows the second direction's length, so a very short direction at a right
  // angle to the first still passes, while a long one almost along it is refused.
  if (nv == 0.0 || nv <= KROEpsg * Norm(second))
    KRORaiseSceneInput("SceneBadPlane", "the directions are null or parallel");
  for (int i = 0; i < 3; ++i) _v[i] = v[i] / nv;
}

void KRO3DPlanRep::GetOrigin(double origin[3]) const { std::copy(_origin, _origin + 3, origin); }
void KRO3DPlanRep::GetFirstDirection(double direction[3]) const { std::copy(_u, _u + 3, direction); }
void KRO3DPlanRep::GetSecondDirection(double direction[3]) const { std::copy(_v, _v + 3, direction); }

// The cross product of the first direction by the second. Both are unit and perpendicular from
// construction, so the result has unit length up to rounding and is not normalised again.
// Directions along x and y give (0, 0, 1).
void KRO3DPlanRep::GetNormal(double normal[3]) const {
  normal[0] = _u[1] * _v[2] - _u[2] * _v[1];
  normal[1] = _u[2] * _v[0] - _u[0] * _v[2];
  normal[2] = _u[0] * _v[1] - _u[1] * _v[0];
}

void KRO3DPlanRep::AppendPoints(const KROMathTransformation& placement, std::vector<double>& points) const {
  const double h = 0.5 * _size;
  // Bit 0 of the corner picks the sign along _u and bit 1 the sign along _v: (-, -), (+, -), (-,
  // +), (+, +). With size 4, corner 1 is the origin + 2 _u - 2 _v. This order does not go round
  // the outline, as corners 1 and 2 are diagonal; it suits a point cloud, not a polygon.
  for (int corner = 0; corner < 4; ++corner) {
    const double a = (corner & 1) ? h : -h, b = (corner & 2) ? h : -h;
    AppendPoint(placement, _origin[0] + a * _u[0] + b * _v[0], _origin[1] + a * _u[1] + b * _v[1],
                _origin[2] + a * _u[2] + b * _v[2], points);
  }
}

// ------------------------------------------------------------ interfaces

#include "KROI3DGeoVisu.h"
KRO_IMPLEMENT_INTERFACE(KROI3DGeoVisu, KROBaseUnknown, "SceneGraph")
