// Voxelisation of meshes and offset surfaces: the distance-field half of the
// voxel maps. OpenVDB's level-set tools do the work; this file
// is one of the two that include them, to keep the build lean.
#include <openvdb/tools/Composite.h>
#include <openvdb/tools/LevelSetUtil.h>
#include <openvdb/tools/MeshToVolume.h>
#include <openvdb/tools/VolumeToMesh.h>

#include <cmath>

#include "KROSiGrid.h"
#include "KROSurfacicRep.h"

namespace kro_si {

namespace {

// The number of cells along each axis of the meshes' box, grown by `margin`
// (a distance) on each side.
void CheckMeshBudget(const std::vector<WorldMesh>& meshes, double h, double margin) {
  double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (const WorldMesh& m : meshes)
    for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], m.min[a]), hi[a] = std::max(hi[a], m.max[a]);
  double n[3];
  for (int a = 0; a < 3; ++a) n[a] = (hi[a] - lo[a] + 2.0 * margin) / h + 3.0;
  CheckBudget(n[0], n[1], n[2]);
}

// The signed distance of one closed mesh (or the unsigned distance of an
// open one) in bands of the given widths, in cells.
FloatGrid::Ptr Distance(const WorldMesh& m, const openvdb::math::Transform& xf, bool signedField, float exBand,
                        float inBand) {
  const std::vector<openvdb::Vec4I> noQuads;
  if (signedField)
    return openvdb::tools::meshToSignedDistanceField<FloatGrid>(xf, m.points, m.triangles, noQuads, exBand, inBand);
  return openvdb::tools::meshToUnsignedDistanceField<FloatGrid>(xf, m.points, m.triangles, noQuads, exBand);
}

}  // namespace

namespace {

// The cells inside the solid a closed mesh bounds. Each sheet (connected
// part) counts +1 inside when it encloses a solid and -1 when it bounds a
// cavity (faces inwards); a cell is inside when its count is positive, so a
// solid with a closed cavity keeps the cavity empty.
BoolGrid::Ptr Inside(const WorldMesh& m, const openvdb::math::Transform& xf) {
  const std::vector<openvdb::Vec4I> noQuads;
  if (m.sheets.size() == 1 && m.sheetSigns[0] > 0) {
    FloatGrid::Ptr field =
        openvdb::tools::meshToSignedDistanceField<FloatGrid>(xf, m.points, m.triangles, noQuads, 2.0f, 2.0f);
    return openvdb::tools::sdfInteriorMask(*field, 0.0f);
  }
  openvdb::Int32Grid::Ptr count = openvdb::Int32Grid::create(0);
  for (size_t s = 0; s < m.sheets.size(); ++s) {
    // A cavity's sheet faces inwards: its own inside is found with the
    // triangles turned over.
    std::vector<openvdb::Vec3I> tris = m.sheets[s];
    if (m.sheetSigns[s] < 0)
      for (auto& t : tris) std::swap(t[1], t[2]);
    FloatGrid::Ptr field =
        openvdb::tools::meshToSignedDistanceField<FloatGrid>(xf, m.points, tris, noQuads, 2.0f, 2.0f);
    BoolGrid::Ptr in = openvdb::tools::sdfInteriorMask(*field, 0.0f);
    openvdb::Int32Grid::Ptr add = openvdb::Int32Grid::create(
        openvdb::Int32Tree::Ptr(new openvdb::Int32Tree(in->tree(), 0, m.sheetSigns[s], openvdb::TopologyCopy())));
    openvdb::tools::compSum(*count, *add);
  }
  BoolGrid::Ptr cells = BoolGrid::create(false);
  for (auto it = count->tree().cbeginValueOn(); it; ++it) {
    if (*it <= 0) continue;
    CoordBBox b;
    it.getBoundingBox(b);
    cells->tree().fill(b, true, true);
  }
  return cells;
}

}  // namespace

std::unique_ptr<MapData> Voxelize(const std::vector<WorldMesh>& meshes, double h, bool solid, Progress& progress) {
  CheckCellSize(h);
  CheckMeshBudget(meshes, h, h);
  auto map = MakeEmpty(h);
  const openvdb::math::Transform::Ptr xf = MakeTransform(h);
  int done = 0;
  for (const WorldMesh& m : meshes) {
    BoolGrid::Ptr cells;
    if (solid && m.closed) {
      cells = Inside(m, *xf);
    } else {
      // No inside: the centres within half a cell of the triangles.
      if (!m.closed) map->status = 1;
      FloatGrid::Ptr field = Distance(m, *xf, false, 2.0f, 2.0f);
      cells = openvdb::tools::sdfInteriorMask(*field, float(0.5 * h));
    }
    map->grid->tree().topologyUnion(cells->tree());
    progress.To(static_cast<int>(100.0 * ++done / meshes.size()));
  }
  map->grid->tree().prune();
  return map;
}

void OffsetSurface(const std::vector<WorldMesh>& meshes, double h, double iso, bool facingInside, KROSurfacicRep& out,
                   double exBand, double inBand) {
  CheckCellSize(h);
  CheckMeshBudget(meshes, h, exBand * h);
  const openvdb::math::Transform::Ptr xf = MakeTransform(h);
  FloatGrid::Ptr field;
  for (const WorldMesh& m : meshes) {
    if (!m.closed) Raise("SiMapBadArgument", "an offset needs closed meshes");
    FloatGrid::Ptr d = Distance(m, *xf, true, float(exBand), float(inBand));
    if (!field)
      field = d;
    else
      openvdb::tools::csgUnion(*field, *d);
  }
  std::vector<openvdb::Vec3s> points;
  std::vector<openvdb::Vec3I> triangles;
  std::vector<openvdb::Vec4I> quads;
  openvdb::tools::volumeToMesh(*field, points, triangles, quads, iso, 0.0);
  KROSurfacicRep surface;
  for (const auto& p : points) surface.AddVertex(p[0], p[1], p[2]);
  for (const auto& t : triangles) surface.AddTriangle(t[0], t[1], t[2]);
  for (const auto& q : quads) {
    surface.AddTriangle(q[0], q[1], q[2]);
    surface.AddTriangle(q[0], q[2], q[3]);
  }
  // The surface faces out of the solid it bounds (positive enclosed volume),
  // or into the cavity for the inner surface of a shell.
  const double volume = surface.SignedVolume();
  if ((volume < 0.0) != facingInside) surface.Invert();
  // Appended to the output mesh.
  const uint32_t base = static_cast<uint32_t>(out.GetVertexCount());
  const std::vector<double>& c = surface.GetCoordinates();
  for (size_t i = 0; i + 2 < c.size(); i += 3) out.AddVertex(c[i], c[i + 1], c[i + 2]);
  const std::vector<uint32_t>& t = surface.GetTriangles();
  for (size_t i = 0; i + 2 < t.size(); i += 3) out.AddTriangle(base + t[i], base + t[i + 1], base + t[i + 2]);
}

}  // namespace kro_si
