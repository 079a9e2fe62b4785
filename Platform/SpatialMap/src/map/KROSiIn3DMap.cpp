// The voxel map object and the free functions on maps.
#include "KROSiIn3DMap.h"

#include <openvdb/tools/LevelSetUtil.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "KRO3DBagRep.h"
#include "KRODurableFile.h"
#include "KROSiGrid.h"
#include "KROStatus.h"
#include "KROSurfacicRep.h"

using namespace kro_si;

// Holds a map of occupied cells behind an object, and resamples, combines, compares and stores
// such maps. A map starts from collected meshes that are voxelized, or from a MapData built
// elsewhere, and owns that data alone. The free functions leave their source maps unchanged: they
// fill a new MapData through Transfer or tree set operations and hand it over in a new map that
// the caller owns. The constructor raises on bad arguments, while the free functions answer them
// with null, -1 or 0.
KRO_IMPLEMENT_INTERFACE(KROIComputationProgressFeedBack, KROBaseUnknown, "SpatialMap")

namespace {

// Null passes and stands for no placement. Otherwise the twelve numbers need only be finite; that
// they form a rotation is not tested.
bool Placed(const double* p) {
  if (!p) return true;
  for (int i = 0; i < 12; ++i)
    if (!std::isfinite(p[i])) return false;
  return true;
}

// Both corners belong to the box, so a single cell has equal min and max, and the far face of the
// last cell lies at max + 1.
CoordBBox ActiveBox(const MapData& m) { return m.grid->evalActiveVoxelBoundingBox(); }

std::unique_ptr<KRO3DBagRep> MeshBag(std::unique_ptr<KROSurfacicRep> mesh) {
  auto bag = std::make_unique<KRO3DBagRep>();
  bag->AddChild(std::move(mesh));
  return bag;
}

}  // namespace

// ------------------------------------------------------------ the map

KROSiIn3DMap::KROSiIn3DMap(const KRO3DBagRep* rep, int axis1, int axis2, int axis3, double cellSize,
                           const double* box, KROIComputationProgressFeedBack* progress, int solid) {
  // The axes are only checked, never used to permute coordinates: the natural order is accepted,
  // counted from 1 or from 0.
  const bool oneBased = axis1 == 1 && axis2 == 2 && axis3 == 3;
  const bool zeroBased = axis1 == 0 && axis2 == 1 && axis3 == 2;
  if (!oneBased && !zeroBased) Raise("SiMapBadArgument", "the axes are 1, 2, 3 or 0, 1, 2");
  if (solid != 0 && solid != 1) Raise("SiMapBadArgument", "the solid flag is 0 or 1");
  if (!rep) Raise("SiMapEmptyRep", "no representation");
  CheckCellSize(cellSize);
  Clip clip;
  // The box is tested before the meshes are collected, so a bad one fails ahead of the costly
  // work.
  if (box && !MakeClip(box, cellSize, clip)) Raise("SiMapBadArgument", "the box is flat or not finite");
  const std::vector<WorldMesh> meshes = CollectMeshes(*rep);
  Progress steps(progress);
  _data = Voxelize(meshes, cellSize, solid == 1, steps);
  if (box) {
    // Keep the cells whose centre lies in the box.
    auto kept = MakeEmpty(cellSize);
    // Equal cell sizes and no placements on either side, so each cell maps to itself and the
    // transfer only applies the clip.
    const IndexMap same = MakeIndexMap(cellSize, nullptr, cellSize, nullptr);
    Transfer(_data->grid->tree(), same, ActiveBox(*_data), Hit::Centre, &kept->grid->tree(), &clip);
    // MakeEmpty starts a fresh status, so the mark left by an open mesh has to be carried over.
    kept->status = _data->status;
    _data = std::move(kept);
  }
}

KROSiIn3DMap::KROSiIn3DMap(std::unique_ptr<MapData> data) : _data(std::move(data)) {}
KROSiIn3DMap::KROSiIn3DMap(const KROSiIn3DMap& other) : _data(other._data->Copy()) {}
KROSiIn3DMap& KROSiIn3DMap::operator=(const KROSiIn3DMap& other) {
  // The copy is complete before the old data is let go, so a failure while copying leaves this map
  // as it was.
  if (this != &other) _data = other._data->Copy();
  return *this;
}
// Defaulted here because deleting through the unique_ptr needs the full definition of MapData.
KROSiIn3DMap::~KROSiIn3DMap() = default;

void KROSiIn3DMap::ExpandGrow(double distance) { Grow(*_data, distance); }
double KROSiIn3DMap::GetUnitSize() const { return _data->h; }

// Meant to be called twice: first with a null buffer for the size, then with a buffer of at least
// that many bytes. The map must not change in between. With flags other than 0 nothing is written,
// though the size still comes back.
size_t KROSiIn3DMap::ExportData(int flags, void* buffer) const {
  const std::vector<char> bytes = Marshal(*_data);
  if (buffer && flags == 0) std::copy(bytes.begin(), bytes.end(), static_cast<char*>(buffer));
  return bytes.size();
}

HRESULT KROSiIn3DMap::SaveToFile(const char* path) const {
  if (!path || !*path) return E_FAIL;
  const std::vector<char> bytes = Marshal(*_data);
  // A durable replacement: the old file stays whole until the new one is.
  return KROReplaceFile(path, bytes.data(), bytes.size(), 0644) == 0 ? S_OK : E_FAIL;
}

// The three arguments are ignored. The caller owns the returned bag, which holds one mesh even
// when the map has no cells.
KRO3DBagRep* KROSiIn3DMap::BuildRep(int, int, const void*) const {
  auto mesh = std::make_unique<KROSurfacicRep>();
  BoundaryMesh(*_data, *mesh);
  return MeshBag(std::move(mesh)).release();
}

uint64_t KROSiIn3DMap::GetCellCount() const { return _data->grid->activeVoxelCount(); }
// The count goes to double before multiplying. Eight cells of size 0.5 give 8 * 0.125 = 1.
double KROSiIn3DMap::GetVolume() const { return double(GetCellCount()) * _data->h * _data->h * _data->h; }

bool KROSiIn3DMap::IsOccupied(double x, double y, double z) const {
  const double h = _data->h;
  // floor, since a cast would round towards zero: with h = 1, x = -0.5 belongs to cell -1, not 0.
  // A point on a shared face counts for the upper cell. The quotients must fit an int.
  const Coord c(int(std::floor(x / h)), int(std::floor(y / h)), int(std::floor(z / h)));
  return _data->grid->tree().isValueOn(c);
}

// Gives the first and last occupied cell on each axis, both included. The arrays stay untouched
// when the answer is false.
bool KROSiIn3DMap::GetCellBox(int32_t min[3], int32_t max[3]) const {
  if (NoCells(_data->grid->tree())) return false;
  const CoordBBox b = ActiveBox(*_data);
  for (int i = 0; i < 3; ++i) min[i] = b.min()[i], max[i] = b.max()[i];
  return true;
}

// Voxelize sets 1 when it meets a mesh that is not closed. Clipping and resampling pass the value
// on, and a union takes the highest of its sources.
int KROSiIn3DMap::GetBuildStatus() const { return _data->status; }

// ------------------------------------------------------------ files and resampling

KROSiIn3DMap* CreateKROSiIn3DMapFromMarshalledDataInFile(const char* path) {
  if (!path) return nullptr;
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Unmarshal answers null for bytes it does not accept, and that becomes a null map here.
  std::unique_ptr<MapData> data = Unmarshal(bytes);
  return data ? new KROSiIn3DMap(std::move(data)) : nullptr;
}

// A source without cells still gives a map, empty and at the new cell size; null is kept for bad
// arguments and an exceeded budget.
KROSiIn3DMap* CreateKROSiIn3DMapVoxsizeChange(const KROSiIn3DMap* map, double cellSize) {
  if (!map || !(std::isfinite(cellSize) && cellSize > 0.0)) return nullptr;
  const MapData& from = map->Data();
  auto to = MakeEmpty(cellSize);
  to->status = from.status;
  if (!NoCells(from.grid->tree())) {
    // The target cells that can meet the source's occupied cells.
    const CoordBBox b = ActiveBox(from);
    // Turns source cells into target cells. Cells 0 to 3 of size 1 going to size 2 have s = 0.5,
    // so the region runs from 0 - 1 = -1 to 4 * 0.5 + 1 = 3.
    const double s = from.h / cellSize;
    const CoordBBox region(Coord(int(std::floor(b.min()[0] * s)) - 1, int(std::floor(b.min()[1] * s)) - 1,
                                 int(std::floor(b.min()[2] * s)) - 1),
                           Coord(int(std::ceil((b.max()[0] + 1) * s)) + 1, int(std::ceil((b.max()[1] + 1) * s)) + 1,
                                 int(std::ceil((b.max()[2] + 1) * s)) + 1));
    const Coord d = region.dim();
    try {
      CheckBudget(d[0], d[1], d[2]);
    } catch (...) {  // over the cell budget: this call answers no map, it does not raise
      return nullptr;
    }
    // Maps target indices to source indices, because the transfer asks of each target cell what
    // the source holds there.
    const IndexMap m = MakeIndexMap(cellSize, nullptr, from.h, nullptr);
    // Larger target cells can step over the source: at size 4 the centres lie at 2 and 6, so a
    // source cell from 0 to 1 holds none and a centre test would lose it. At equal or smaller
    // sizes the centre decides.
    Transfer(from.grid->tree(), m, region, cellSize > from.h ? Hit::Overlap : Hit::Centre, &to->grid->tree(), nullptr);
  }
  return new KROSiIn3DMap(std::move(to));
}

// ------------------------------------------------------------ combinations

int KROSiIn3DMapClash(const KROSiIn3DMap* first, const double* firstPlacement, const KROSiIn3DMap* second,
                      const double* secondPlacement) {
  // Answers -1 for bad arguments, 0 when the maps are apart and 1 when they share space.
  if (!first || !second || !Placed(firstPlacement) || !Placed(secondPlacement)) return -1;
  const MapData* a = &first->Data();
  const MapData* b = &second->Data();
  const double* pa = firstPlacement;
  const double* pb = secondPlacement;
  // The map with fewer cells becomes the one walked. Its placement has to swap with it, or each
  // map would be tested at the other's position.
  if (a->grid->activeVoxelCount() > b->grid->activeVoxelCount()) std::swap(a, b), std::swap(pa, pb);
  if (NoCells(a->grid->tree()) || NoCells(b->grid->tree())) return 0;
  const IndexMap m = MakeIndexMap(a->h, pa, b->h, pb);
  // Same grid, placed alike: the maps meet where their cells do.
  bool same = a->h == b->h;
  // The matrix must be exactly the identity and the shift almost zero. Equal grids that lie a
  // whole cell apart therefore take the general route below.
  for (int i = 0; i < 3 && same; ++i)
    for (int j = 0; j < 3 && same; ++j)
      same = m.m[i][j] == (i == j ? 1.0 : 0.0) && std::fabs(m.t[i]) < kro_si::kCellRounding;
  if (same) {
    // A copy, because the intersection changes the tree it is called on and the map belongs to the
    // caller.
    BoolTree common(a->grid->tree());
    common.topologyIntersection(b->grid->tree());
    return common.activeVoxelCount() == 0 ? 0 : 1;
  }
  // Otherwise each occupied cell or tile of the smaller map, its centres
  // mapped into the other.
  return TransferEach(b->grid->tree(), m, a->grid->tree(), Hit::Centre, nullptr) ? 1 : 0;
}

// The result takes the finest cell size among the maps and covers only the given box. Null
// placements leave every map where it is.
KROSiIn3DMap* KROSiIn3DMapUnion(int count, const KROSiIn3DMap* const* maps, int placementCount,
                                const double* const* placements, const double box[12]) {
  if (count <= 0 || !maps || !box) return nullptr;
  if (placementCount != 0 && placementCount != count) return nullptr;
  double h = HUGE_VAL;
  for (int i = 0; i < count; ++i) {
    if (!maps[i]) return nullptr;
    if (placements && i < placementCount && !Placed(placements[i])) return nullptr;
    // The smallest size wins, so maps at 2 and 0.5 give a union at 0.5 and the finer one loses no
    // detail.
    h = std::min(h, maps[i]->GetUnitSize());
  }
  Clip clip;
  if (!MakeClip(box, h, clip)) return nullptr;
  const Coord d = clip.bounds.dim();
  try {
    // The budget is measured on the box, before any cell is transferred, so the extent of the maps
    // does not matter.
    CheckBudget(d[0], d[1], d[2]);
  } catch (...) {  // over the cell budget: this call answers no map, it does not raise
    return nullptr;
  }
  auto out = MakeEmpty(h);
  // The box is recorded so that a later free-space call covers its empty margins too, not just the
  // part around the occupied cells.
  out->hasBox = true;
  out->box = clip.bounds;
  for (int i = 0; i < count; ++i) {
    const MapData& src = maps[i]->Data();
    const double* p = placements && i < placementCount ? placements[i] : nullptr;
    const IndexMap m = MakeIndexMap(h, nullptr, src.h, p);
    // All maps write into the same tree, so cells covered several times are simply set again.
    Transfer(src.grid->tree(), m, clip.bounds, Hit::Centre, &out->grid->tree(), &clip);
    out->status = std::max(out->status, src.status);
  }
  // Only the cells whose centre lies in the box are the box's.
  return new KROSiIn3DMap(std::move(out));
}

namespace kro_si {

// Starts from a full box and takes the occupied cells away, so source cells outside the box have
// no effect. The result records the box and keeps the source's cell size.
std::unique_ptr<MapData> FreeCells(const MapData& src, const CoordBBox& box, bool borderConnectedOnly) {
  auto free = MakeEmpty(src.h);
  free->hasBox = true;
  free->box = box;
  free->grid->tree().fill(box, true, true);
  free->grid->tree().topologyDifference(src.grid->tree());
  free->grid->tree().prune();
  if (!borderConnectedOnly || NoCells(free->grid->tree())) return free;
  // Keep the connected parts that reach the border of the box: a part's
  // cell box reaches a side exactly when one of its cells lies on it.
  std::vector<BoolGrid::Ptr> parts;
  // Splits the free cells into connected parts; an enclosed cavity becomes a part of its own and
  // is dropped below.
  openvdb::tools::segmentActiveVoxels(*free->grid, parts);
  auto kept = MakeEmpty(src.h);
  kept->hasBox = true;
  kept->box = box;
  for (const BoolGrid::Ptr& part : parts) {
    const CoordBBox b = part->evalActiveVoxelBoundingBox();
    bool border = false;
    // Equality is enough since no part leaves the box. In a box from 0 to 9, a part spanning 3 to
    // 9 on one axis reaches the border, while one spanning 3 to 8 on all three does not.
    for (int i = 0; i < 3; ++i) border = border || b.min()[i] == box.min()[i] || b.max()[i] == box.max()[i];
    if (border) kept->grid->tree().topologyUnion(part->tree());
  }
  return kept;
}

}  // namespace kro_si

// Mode 0 gives all free cells, mode 1 only those connected to the border of the region.
KROSiIn3DMap* KROSiIn3DMapFreeSpace(int mode, const KROSiIn3DMap* map) {
  if (!map || (mode != 0 && mode != 1)) return nullptr;
  const MapData& src = map->Data();
  // With neither a recorded box nor a cell there is no region to take the free space of. An empty
  // map with a box is accepted and comes out entirely free.
  if (!src.hasBox && NoCells(src.grid->tree())) return nullptr;
  return new KROSiIn3DMap(FreeCells(src, src.hasBox ? src.box : ActiveBox(src), mode == 1));
}

int KROSiIn3DMapCompar2(const KRO3DBagRep* oldRep, const KRO3DBagRep* newRep, double accuracy, KRO3DBagRep** addedRep,
                        KRO3DBagRep** removedRep, KROSiIn3DMap** added, KROSiIn3DMap** removed, double* addedVolume,
                        double* removedVolume, int solid, int positionOption,
                        KROIComputationProgressFeedBack* progress) {
  // The pointers are cleared before any test, so they are null after an early return. The volumes
  // are written only once both differences are known.
  if (added) *added = nullptr;
  if (removed) *removed = nullptr;
  if (addedRep) *addedRep = nullptr;
  if (removedRep) *removedRep = nullptr;
  // The two map outputs are required; the representations and volumes are optional.
  if (!oldRep || !newRep || !added || !removed) return 0;
  try {
    CheckCellSize(accuracy);
    // Option 1 compares the shapes in their own frames: the placements the
    // two bags carry are left out.
    const bool placed = positionOption != 1;
    Progress steps(progress);
    // The voxelizations report to this silent object, so their own 0 to 100 does not mix with the
    // 40 and 80 given here.
    Progress none(nullptr);
    // Both shapes use the same cell size and grid origin, so their cells line up and can be
    // subtracted directly.
    KROSiIn3DMap before(Voxelize(CollectMeshes(*oldRep, placed), accuracy, solid != 0, none));
    steps.To(40);
    KROSiIn3DMap after(Voxelize(CollectMeshes(*newRep, placed), accuracy, solid != 0, none));
    steps.To(80);
    // Subtraction works on a copy because the second difference still needs the full new map.
    auto plus = after.Data().Copy();
    plus->grid->tree().topologyDifference(before.Data().grid->tree());
    plus->grid->tree().prune();
    auto minus = before.Data().Copy();
    minus->grid->tree().topologyDifference(after.Data().grid->tree());
    minus->grid->tree().prune();
    auto a = std::make_unique<KROSiIn3DMap>(std::move(plus));
    auto r = std::make_unique<KROSiIn3DMap>(std::move(minus));
    if (addedRep) *addedRep = a->BuildRep(0, 0, nullptr);
    if (removedRep) *removedRep = r->BuildRep(0, 0, nullptr);
    if (addedVolume) *addedVolume = a->GetVolume();
    if (removedVolume) *removedVolume = r->GetVolume();
    *added = a.release();
    *removed = r.release();
    // Success means the comparison ran, not that anything differs: equal shapes give 1 with two
    // empty maps.
    return 1;
  } catch (const KROErrorThrow&) {
    return 0;
  }
}

// ------------------------------------------------------------ offsets

KRO3DBagRep* ComputeOffset(const KRO3DBagRep* rep, double d1, double d2, int mode, KROIComputationProgressFeedBack* progress,
                           double inversionValue) {
  // Mode 0 makes one surface at d1; mode 2 makes a shell between d1 and d2, in either order. A
  // positive distance lies outside the solid. d2 must be finite even in mode 0.
  if (!rep || !std::isfinite(d1) || !std::isfinite(d2)) return nullptr;
  if (mode != 0 && mode != 2) return nullptr;
  // Either case would make the reach, and with it the cell size, zero.
  if (mode == 0 ? d1 == 0.0 : d1 == d2) return nullptr;
  try {
    // With an inversion value the triangles are first made to face
    // consistently outwards.
    std::unique_ptr<KRO3DBagRep> oriented;
    // Only whether the value is zero matters; its size is not used. The reoriented copy has to
    // live as long as rep points to it.
    if (inversionValue != 0.0) {
      oriented.reset(InversionNormalesBagRep(rep, 5.0, nullptr, 0, nullptr, nullptr, nullptr, nullptr));
      if (!oriented) return nullptr;
      rep = oriented.get();
    }
    Progress steps(progress);
    const std::vector<WorldMesh> meshes = CollectMeshes(*rep);
    // The outer surface (the larger signed distance) and, for a shell, the
    // inner one; the grid resolves the smallest of the distances and of the
    // shell's thickness.
    const double outer = mode == 0 ? d1 : std::max(d1, d2);
    const double inner = std::min(d1, d2);
    // For d1 = 2 and d2 = -1 in mode 2, the thickness is 3, then 2 and 1 are tried, so the reach
    // ends at 1 and h is 0.25. A distance of 0 is skipped, as it would leave no cell size.
    double reach = std::fabs(d1);
    if (mode == 2) {
      reach = outer - inner;
      for (double d : {d1, d2})
        if (d != 0.0) reach = std::min(reach, std::fabs(d));
    }
    const double h = reach / 4.0;
    auto mesh = std::make_unique<KROSurfacicRep>();
    // The bands are in cells and must contain both surfaces, with three cells to spare. In the
    // example above the outer band is 2 / 0.25 + 3 = 11 and the inner one 1 / 0.25 + 3 = 7.
    const double exBand = std::max(outer, 0.0) / h + 3.0;
    const double inBand = std::max(-(mode == 2 ? inner : outer), 0.0) / h + 3.0;
    OffsetSurface(meshes, h, outer, false, *mesh, exBand, inBand);
    steps.To(50);
    // The inner surface is appended to the same mesh, facing the cavity, so the two together bound
    // the shell's material. Both calls share h and the bands.
    if (mode == 2) OffsetSurface(meshes, h, inner, true, *mesh, exBand, inBand);
    // An inward offset deeper than the solid leaves nothing to mesh.
    if (mesh->GetTriangleCount() == 0) return nullptr;
    return MeshBag(std::move(mesh)).release();
  } catch (const KROErrorThrow&) {
    // An open mesh, an exceeded budget and an empty representation all end here, so the caller
    // cannot tell them apart.
    return nullptr;
  }
}

// ------------------------------------------------------------ vectors

float NormeVect(const float v[3]) { return std::hypot(v[0], v[1], v[2]); }
float ProdScal(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void NormaliseVect(float v[3]) {
  // A vector of zero length is left as it is, which avoids dividing by zero.
  const float n = NormeVect(v);
  if (n > 0.0f)
    for (int i = 0; i < 3; ++i) v[i] /= n;
}
