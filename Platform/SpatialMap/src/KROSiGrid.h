#ifndef KROSiGrid_h
#define KROSiGrid_h
// Private: the voxel grids behind the maps (OpenVDB), shared by the
// library's translation units.
#include <openvdb/openvdb.h>

#include <array>
#include <memory>
#include <vector>

#include "KROIComputationProgressFeedBack.h"
#include "KROSiTolerances.h"
#include "KROSpatialMapErrors.h"

class KRO3DBagRep;
class KROSurfacicRep;

namespace kro_si {

using BoolGrid = openvdb::BoolGrid;
using BoolTree = openvdb::BoolTree;
using FloatGrid = openvdb::FloatGrid;
using Coord = openvdb::Coord;
using CoordBBox = openvdb::CoordBBox;
using Vec3d = openvdb::Vec3d;

struct MapData {
  BoolGrid::Ptr grid;  // active cells are occupied
  double h = 0.0;      // cell size
  bool hasBox = false;
  CoordBBox box;       // the box the map was made in (union, free space)
  int status = 0;      // 1: an open mesh was taken as a surface

  std::unique_ptr<MapData> Copy() const;
};

// Whether a tree holds no occupied cell (a tree may keep nodes whose cells
// were all switched off, so its own emptiness test does not tell).
inline bool NoCells(const BoolTree& tree) { return tree.activeVoxelCount() == 0; }

// Registers OpenVDB's types once.
void Init();
[[noreturn]] void Raise(const char* key, const char* text = nullptr);
// Checks a cell size (finite, positive).
void CheckCellSize(double h);
// The number of cells a grid may span (KROPLT_SPATIALMAP_MAX_CELLS).
double CellBudget();
// Raises "SiMapOverBudget" when a box of that many cells per axis exceeds the budget.
void CheckBudget(double nx, double ny, double nz);

// The grid's transform: index (i,j,k) at the world point ((i+1/2)h, ...).
openvdb::math::Transform::Ptr MakeTransform(double h);
std::unique_ptr<MapData> MakeEmpty(double h);

// Progress in [0, 100], on a possibly null feedback.
class Progress {
 public:
  explicit Progress(KROIComputationProgressFeedBack* fb) : _fb(fb) {
    if (_fb) _fb->SetRange(0, 100);
  }
  // Moves to `percent` (monotonic).
  void To(int percent) {
    if (_fb && percent > _at) {
      _fb->StepForward(percent - _at);
      _at = percent;
    }
  }
  ~Progress() { To(100); }

 private:
  KROIComputationProgressFeedBack* _fb;
  int _at = 0;
};

// One mesh in world coordinates.
struct WorldMesh {
  std::vector<openvdb::Vec3s> points;
  std::vector<openvdb::Vec3I> triangles;
  bool closed = false;
  double min[3], max[3];
  // Connected sheets of a closed mesh (triangles joined by edges), each with
  // the sign of the volume it encloses (+1 a solid, -1 a cavity).
  std::vector<std::vector<openvdb::Vec3I>> sheets;
  std::vector<int> sheetSigns;
};
// The meshes of a bag in world coordinates, checked (finite, no degenerate
// triangle); raises "SiMapEmptyRep" when there is no triangle. Without
// `ownPlacement` the bag's own placement is left out (its children are taken
// in the bag's frame).
std::vector<WorldMesh> CollectMeshes(const KRO3DBagRep& rep, bool ownPlacement = true);

// Voxelisation (KROSiVoxelize.cpp).
std::unique_ptr<MapData> Voxelize(const std::vector<WorldMesh>& meshes, double h, bool solid, Progress& progress);
// Morphology by the Euclidean ball (KROSiMorphology.cpp).
void Grow(MapData& map, double distance);
// Offset surfaces (KROSiVoxelize.cpp): triangles facing out of the solid
// bounded by the surfaces at the iso-values; `inner` true takes the cells
// below `iso` (the inner surface of a shell), false above.
void OffsetSurface(const std::vector<WorldMesh>& meshes, double h, double iso, bool facingInside, KROSurfacicRep& out,
                   double exBand, double inBand);

// Transfer of cells between grids (KROSiTransfer.cpp).
// An affine map from a target grid's index space to a source grid's
// continuous index space.
struct IndexMap {
  double m[3][3];
  double t[3];
  Vec3d Apply(const Vec3d& p) const {
    return Vec3d(m[0][0] * p[0] + m[0][1] * p[1] + m[0][2] * p[2] + t[0],
                 m[1][0] * p[0] + m[1][1] * p[1] + m[1][2] * p[2] + t[1],
                 m[2][0] * p[0] + m[2][1] * p[1] + m[2][2] * p[2] + t[2]);
  }
};
// The map from the index space of a grid of cell `hTarget` (placed by
// `targetPlacement`, null = identity) to the index space of a grid of cell
// `hSource` placed by `sourcePlacement`.
IndexMap MakeIndexMap(double hTarget, const double* targetPlacement, double hSource, const double* sourcePlacement);
// A parallelepiped in a grid's index space (cell centres inside it count).
struct Clip {
  Vec3d corner;
  double inv[3][3];  // inverse of the edge matrix
  CoordBBox bounds;  // cells whose centres may lie inside
  bool Inside(const Vec3d& p) const;
};
// Builds a clip from twelve numbers (corner, three edges) in world
// coordinates, for a grid of cell h; false for a flat or non-finite box.
bool MakeClip(const double box[12], double h, Clip& clip);

enum class Hit { Centre, Overlap };
// Visits the target cells of `region` and answers whether any of them hits
// an occupied source cell: its centre maps into one (Centre) or its extent
// meets one (Overlap). With `out`, marks the hit cells there; without, stops
// at the first hit. `clip`, when given, restricts the target cells to it.
bool Transfer(const BoolTree& source, const IndexMap& map, const CoordBBox& region, Hit mode, BoolTree* out,
              const Clip* clip);

// Visits the occupied cells and tiles of `regions` (a tree of the target
// grid) as Transfer does each region, with one look-up structure for all;
// without `out`, stops at the first hit.
bool TransferEach(const BoolTree& source, const IndexMap& map, const BoolTree& regions, Hit mode, BoolTree* out);

// Marshalled form (KROSiTransfer.cpp): the same map always gives the same
// bytes; the reader answers null for anything but a whole, unaltered map file
// of ours within the voxel budget.
std::vector<char> Marshal(const MapData& map);
std::unique_ptr<MapData> Unmarshal(const std::vector<char>& bytes);
// The checksum a map file ends with, over the bytes before it.
uint64_t Checksum(const char* data, size_t size);

// The empty cells of `box` (all of them, or only those connected to the
// box's border through empty cells) as a new map of the same grid.
std::unique_ptr<MapData> FreeCells(const MapData& map, const CoordBBox& box, bool borderConnectedOnly);

// The boundary faces of the occupied cells, facing out.
void BoundaryMesh(const MapData& map, KROSurfacicRep& out);

}  // namespace kro_si
#endif
