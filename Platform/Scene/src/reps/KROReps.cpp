/*
 * Implements the geometry of a scene tree: meshes hold indexed triangles, and bags own children
 * under a placement. A bounding sphere comes from one recursive gathering of points, in which a
 * bag multiplies its own placement onto the one it receives before passing it down; ForEachMesh
 * composes placements the same way. The mesh constructor and the Add methods check their input,
 * which lets SignedVolume follow vertex indices unchecked.
 */
#include <cmath>

#include "KRO3DBagRep.h"
#include "KROSceneErrors.h"
#include "KROSurfacicRep.h"

KRO3DRep::~KRO3DRep() = default;

// Starts from the identity, so a bag's own placement counts and the sphere is in its parent's
// frame. AddVertex, AddChild and SetMatrix leave the stored sphere as it was, so call this again
// after them.
const KROBoundingSphere& KRO3DRep::ComputeBoundingElement() {
  std::vector<double> points;
  AppendPoints(KROMathTransformation(), points);
  _sphere = KROSmallestEnclosingSphere(points);
  return _sphere;
}

void KRO3DRep::AppendPoint(const KROMathTransformation& placement, double x, double y, double z,
                           std::vector<double>& points) {
  const KROMathPoint p = placement * KROMathPoint(x, y, z);
  points.insert(points.end(), {p.GetX(), p.GetY(), p.GetZ()});
}

// ------------------------------------------------------------ meshes

KROSurfacicRep::KROSurfacicRep(std::vector<double> coordinates, std::vector<uint32_t> triangles)
    : _coordinates(std::move(coordinates)), _triangles(std::move(triangles)) {
  // Checks the members, since the parameters have already been moved from.
  if (_coordinates.size() % 3 != 0 || _triangles.size() % 3 != 0)
    KRORaiseSceneInput("SceneBadMesh", "counts must be multiples of 3");
  for (double c : _coordinates)
    if (!std::isfinite(c)) KRORaiseSceneInput("SceneBadMesh", "a coordinate is not finite");
  const size_t n = GetVertexCount();
  for (uint32_t i : _triangles)
    if (i >= n) KRORaiseSceneInput("SceneBadMesh", "a vertex index is out of range");
}

std::unique_ptr<KRO3DRep> KROSurfacicRep::Clone() const { return std::make_unique<KROSurfacicRep>(*this); }

// Checks before inserting, so a refused vertex leaves the mesh unchanged. The returned index is
// zero-based, ready for AddTriangle.
uint32_t KROSurfacicRep::AddVertex(double x, double y, double z) {
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
    KRORaiseSceneInput("SceneBadMesh", "a coordinate is not finite");
  _coordinates.insert(_coordinates.end(), {x, y, z});
  return static_cast<uint32_t>(GetVertexCount() - 1);
}

void KROSurfacicRep::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
  const size_t n = GetVertexCount();
  if (a >= n || b >= n || c >= n) KRORaiseSceneInput("SceneBadMesh", "a vertex index is out of range");
  _triangles.insert(_triangles.end(), {a, b, c});
}

// Swapping the last two corners turns (a, b, c) into (a, c, b), which reverses the winding and the
// sign of SignedVolume.
void KROSurfacicRep::Invert() {
  for (size_t t = 0; t + 2 < _triangles.size(); t += 3) std::swap(_triangles[t + 1], _triangles[t + 2]);
}

void KROSurfacicRep::InvertTriangle(size_t index) {
  if (3 * index + 2 < _triangles.size()) std::swap(_triangles[3 * index + 1], _triangles[3 * index + 2]);
}

void KROSurfacicRep::AppendPoints(const KROMathTransformation& placement, std::vector<double>& points) const {
  points.reserve(points.size() + _coordinates.size());
  for (size_t i = 0; i + 2 < _coordinates.size(); i += 3)
    AppendPoint(placement, _coordinates[i], _coordinates[i + 1], _coordinates[i + 2], points);
}

// Sums a . (b x c), six times the signed volume of the tetrahedron each triangle forms with the
// origin. For a closed mesh wound outwards the parts outside cancel and the result is positive;
// the triangle (1,0,0), (0,1,0), (0,0,1) alone gives 1/6.
double KROSurfacicRep::SignedVolume() const {
  double sum = 0.0;
  const double* p = _coordinates.data();
  for (size_t t = 0; t + 2 < _triangles.size(); t += 3) {
    const double* a = p + 3 * _triangles[t];
    const double* b = p + 3 * _triangles[t + 1];
    const double* c = p + 3 * _triangles[t + 2];
    sum += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
  }
  return sum / 6.0;
}

// ------------------------------------------------------------ bags

KRO3DBagRep::KRO3DBagRep() = default;
KRO3DBagRep::~KRO3DBagRep() = default;

// Deep copy: children are duplicated through their virtual Clone, so the two bags share none of
// them.
KRO3DBagRep::KRO3DBagRep(const KRO3DBagRep& other)
    : KRO3DRep(other), _placement(other._placement) {
  _children.reserve(other._children.size());
  for (const auto& c : other._children) _children.push_back(c->Clone());
}

KRO3DBagRep& KRO3DBagRep::operator=(const KRO3DBagRep& other) {
  if (this != &other) {
    // Cloning first leaves this bag unchanged if it throws. The old children live in copy until
    // the block ends, so other may be a bag among them and can still be read below.
    KRO3DBagRep copy(other);
    _children.swap(copy._children);
    KRO3DRep::operator=(other);
    _placement = other._placement;
  }
  return *this;
}

std::unique_ptr<KRO3DRep> KRO3DBagRep::Clone() const { return std::make_unique<KRO3DBagRep>(*this); }

// Null is dropped, so the loops over children dereference without a check.
void KRO3DBagRep::AddChild(std::unique_ptr<KRO3DRep> child) {
  if (child) _children.push_back(std::move(child));
}

KRO3DRep* KRO3DBagRep::GetChild(int index) const {
  if (index < 0 || index >= GetChildCount()) return nullptr;
  return _children[static_cast<size_t>(index)].get();
}

// Looks among direct children only and compares addresses; the caller becomes the owner of what is
// returned.
std::unique_ptr<KRO3DRep> KRO3DBagRep::RemoveChild(const KRO3DRep* child) {
  for (auto it = _children.begin(); it != _children.end(); ++it)
    if (it->get() == child) {
      // Taken out before the erase, which would otherwise delete the child.
      std::unique_ptr<KRO3DRep> taken = std::move(*it);
      _children.erase(it);
      return taken;
    }
  return nullptr;
}

void KRO3DBagRep::AppendPoints(const KROMathTransformation& placement, std::vector<double>& points) const {
  const KROMathTransformation here = placement * _placement;
  for (const auto& c : _children) c->AppendPoints(here, points);
}

void KRO3DBagRep::SetMatrix(const double coefficients[12]) { _placement.SetCoef(coefficients, 12); }
void KRO3DBagRep::GetMatrix(double coefficients[12]) const { _placement.GetCoef(coefficients); }
void KRO3DBagRep::GetInvertedMatrix(double coefficients[12]) const { _placement.Inverse().GetCoef(coefficients); }

// Goes depth first in child order and skips children that are neither mesh nor bag. The visitor
// gets the mesh's own coordinates and the placement still to be applied to them.
void KRO3DBagRep::ForEachMesh(const std::function<void(const KROSurfacicRep&, const KROMathTransformation&)>& visit,
                              const KROMathTransformation& outer) const {
  const KROMathTransformation here = outer * _placement;
  for (const auto& c : _children) {
    if (auto* mesh = dynamic_cast<const KROSurfacicRep*>(c.get()))
      visit(*mesh, here);
    else if (auto* bag = dynamic_cast<const KRO3DBagRep*>(c.get()))
      bag->ForEachMesh(visit, here);
  }
}
