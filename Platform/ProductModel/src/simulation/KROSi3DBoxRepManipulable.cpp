// The manipulable box: a corner and three edge vectors, its mesh rebuilt
// after every change (eight corners, two triangles per face, turned to face
// outwards when the edges make a left-handed frame).
#include "KROSi3DBoxRepManipulable.h"

#include <algorithm>
#include <cmath>

#include "KROSurfacicRep.h"

KRO_IMPLEMENT_CLASS(KROSi3DBoxRepManipulable, KROBaseUnknown, "SimBase")

namespace {

bool Finite(const double* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

double Length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Corner i of the box: edge k added when bit k of i is set. The faces of a
// right-handed frame, counter-clockwise seen from outside.
const uint32_t kFaces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};

}  // namespace

// A box that is not finite is replaced by a zero one, so the object always starts with a valid box
// and a mesh built for it.
KROSi3DBoxRepManipulable::KROSi3DBoxRepManipulable(const double corner[3], const double first[3],
                                                   const double second[3], const double third[3]) {
  const double zero[3] = {0, 0, 0};
  if (SetBox(corner, first, second, third) != S_OK) SetBox(zero, zero, zero, zero);
}

// The base is built afresh rather than copied from the other object. The mesh comes along with
// _rep, so no rebuild is needed.
KROSi3DBoxRepManipulable::KROSi3DBoxRepManipulable(const KROSi3DBoxRepManipulable& other)
    : KROBaseUnknown(), _rep(other._rep) {
  std::copy(other._corner, other._corner + 3, _corner);
  for (int k = 0; k < 3; ++k) std::copy(other._edges[k], other._edges[k] + 3, _edges[k]);
}

KROSi3DBoxRepManipulable& KROSi3DBoxRepManipulable::operator=(const KROSi3DBoxRepManipulable& other) {
  if (this != &other) {
    std::copy(other._corner, other._corner + 3, _corner);
    for (int k = 0; k < 3; ++k) std::copy(other._edges[k], other._edges[k] + 3, _edges[k]);
    _rep = other._rep;
  }
  return *this;
}

KROSi3DBoxRepManipulable::~KROSi3DBoxRepManipulable() = default;

void KROSi3DBoxRepManipulable::GetBox(double corner[3], double first[3], double second[3], double third[3]) const {
  std::copy(_corner, _corner + 3, corner);
  double* out[3] = {first, second, third};
  for (int k = 0; k < 3; ++k) std::copy(_edges[k], _edges[k] + 3, out[k]);
}

// Everything is checked before anything is written, so a refused box leaves the old one intact.
// Unlike the User methods, it does not call BoxHasBeenManipulated.
HRESULT KROSi3DBoxRepManipulable::SetBox(const double corner[3], const double first[3], const double second[3],
                                         const double third[3]) {
  if (!Finite(corner) || !Finite(first) || !Finite(second) || !Finite(third)) return E_INVALIDARG;
  std::copy(corner, corner + 3, _corner);
  const double* in[3] = {first, second, third};
  for (int k = 0; k < 3; ++k) std::copy(in[k], in[k] + 3, _edges[k]);
  Rebuild();
  return S_OK;
}

HRESULT KROSi3DBoxRepManipulable::UserTranslate(const double motion[3]) {
  if (!Finite(motion)) return E_INVALIDARG;
  const double moved[3] = {_corner[0] + motion[0], _corner[1] + motion[1], _corner[2] + motion[2]};
  // Two finite numbers can still overflow when added, as 1e308 and 1e308 do, so the sum is tested
  // too.
  if (!Finite(moved)) return E_INVALIDARG;
  std::copy(moved, moved + 3, _corner);
  Rebuild();
  BoxHasBeenManipulated();
  return S_OK;
}

// Face numbers pair up by edge: face / 2 selects the edge, an even face lies at the corner and an
// odd one at the far end. Face 5 is thus the far end of the third edge. A positive distance moves
// the face outwards.
HRESULT KROSi3DBoxRepManipulable::UserMoveFace(int face, double distance) {
  if (face < 0 || face > 5 || !std::isfinite(distance)) return E_INVALIDARG;
  double* edge = _edges[face / 2];
  const double length = Length(edge);
  // An edge of zero length has no direction to grow along. Shrinking to exactly zero is accepted,
  // but this method can then no longer move the faces of that edge; SetBox can restore it.
  if (length == 0.0 || length + distance < 0.0) return E_INVALIDARG;
  // For an edge (2, 0, 0) and a distance of 1 the scale is 1.5 and the edge becomes (3, 0, 0). On
  // face 0 a corner at x = 0 also moves to -1, so the opposite face stays at x = 2.
  const double scale = (length + distance) / length;
  double grown[3], corner[3] = {_corner[0], _corner[1], _corner[2]};
  for (int i = 0; i < 3; ++i) {
    grown[i] = edge[i] * scale;
    // The corner's face moves the corner back along the edge.
    if (face % 2 == 0) corner[i] -= grown[i] - edge[i];
  }
  // The new values are worked out in copies and stored only once found finite, so a refusal leaves
  // the box unchanged.
  if (!Finite(grown) || !Finite(corner)) return E_INVALIDARG;
  std::copy(grown, grown + 3, edge);
  std::copy(corner, corner + 3, _corner);
  Rebuild();
  BoxHasBeenManipulated();
  return S_OK;
}

// Must run after each change of the corner or edges, since the mesh holds computed coordinates and
// does not follow them.
void KROSi3DBoxRepManipulable::Rebuild() {
  std::vector<double> xyz;
  xyz.reserve(24);
  // The bits of i choose the edges added: corner 5, binary 101, is the corner plus the first and
  // third edges. The face table relies on this order.
  for (int i = 0; i < 8; ++i)
    for (int c = 0; c < 3; ++c)
      xyz.push_back(_corner[c] + ((i & 1) ? _edges[0][c] : 0.0) + ((i & 2) ? _edges[1][c] : 0.0) +
                    ((i & 4) ? _edges[2][c] : 0.0));
  const double* u = _edges[0];
  const double* v = _edges[1];
  const double* w = _edges[2];
  // Triple product of the edges, negative for a left-handed frame, where swapping two corners
  // turns each triangle round. A flat box gives 0 and keeps the table's order.
  const double det = u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
                     u[2] * (v[0] * w[1] - v[1] * w[0]);
  std::vector<uint32_t> triangles;
  triangles.reserve(36);
  for (const auto& t : kFaces)
    if (det >= 0.0)
      triangles.insert(triangles.end(), {t[0], t[1], t[2]});
    else
      triangles.insert(triangles.end(), {t[0], t[2], t[1]});
  auto mesh = std::make_unique<KROSurfacicRep>(std::move(xyz), std::move(triangles));
  // The mesh is the first child; the others are kept in their order.
  std::vector<std::unique_ptr<KRO3DRep>> kept;
  // On the first build the bag is still empty and there is no old mesh to drop.
  if (_rep.GetChildCount() > 0) _rep.RemoveChild(_rep.GetChild(0));
  while (_rep.GetChildCount() > 0) kept.push_back(_rep.RemoveChild(_rep.GetChild(0)));
  // Added while the bag is empty, so that the next rebuild finds the mesh at index 0 again and
  // removes it rather than another child.
  _rep.AddChild(std::move(mesh));
  for (auto& c : kept) _rep.AddChild(std::move(c));
}
