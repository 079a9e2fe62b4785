// The box a user drags in a 3D viewer: its corner and edge vectors, and its
// representation, the six faces of the parallelepiped as twelve triangles.
#include "KROSi3DBoxRepManipulable.h"

#include <algorithm>
#include <cmath>

#include "KRO3DViewer.h"
#include "KROSurfacicRep.h"

KRO_IMPLEMENT_CLASS(KROSi3DBoxRepManipulable, KROCommand, "ProductFrame")

namespace {
bool Finite(const double box[12]) {
  return std::all_of(box, box + 12, [](double v) { return std::isfinite(v); });
}
}  // namespace

KROSi3DBoxRepManipulable::KROSi3DBoxRepManipulable(KROCommand* father, const char* name,
                                                   KRONavigation3DViewer* viewer, const double box[12])
    : KROCommand(father, name ? name : ""), _viewer(viewer) {
  static const double unit[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::copy(unit, unit + 12, _box);
  if (box && Finite(box)) std::copy(box, box + 12, _box);
  BuildRep();
  if (_viewer) {
    _viewer->AddRef();
    _viewer->AddRep(_rep.get());
  }
}

KROSi3DBoxRepManipulable::~KROSi3DBoxRepManipulable() {
  if (_viewer) {
    _viewer->RemoveRep(_rep.get());
    _viewer->Release();
  }
}

void KROSi3DBoxRepManipulable::GetBox(double box[12]) const { std::copy(_box, _box + 12, box); }

bool KROSi3DBoxRepManipulable::SetBox(const double box[12]) {
  if (!box || !Finite(box)) return false;
  std::copy(box, box + 12, _box);
  BuildRep();  // the same bag, so the viewer keeps showing it
  return true;
}

void KROSi3DBoxRepManipulable::UserDrag(const double box[12]) {
  if (box && Finite(box) && !std::equal(box, box + 12, _box) && SetBox(box)) BoxHasBeenManipulated();
}

void KROSi3DBoxRepManipulable::BuildRep() {
  if (!_rep) {
    // The unit cube's vertices i + 2 j + 4 k at (i, j, k), each face two
    // triangles turned outwards.
    auto mesh = std::make_unique<KROSurfacicRep>();
    for (int n = 0; n < 8; ++n) mesh->AddVertex(n & 1 ? 1 : 0, n & 2 ? 1 : 0, n & 4 ? 1 : 0);
    static const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces) {
      mesh->AddTriangle(f[0], f[1], f[2]);
      mesh->AddTriangle(f[0], f[2], f[3]);
    }
    _rep = std::make_unique<KRO3DBagRep>();
    _rep->AddChild(std::move(mesh));
  }
  // The cube placed by the edge vectors (the columns) and the corner.
  const double placement[12] = {_box[3], _box[4],  _box[5],  _box[6], _box[7], _box[8],
                                _box[9], _box[10], _box[11], _box[0], _box[1], _box[2]};
  _rep->SetMatrix(placement);
}
