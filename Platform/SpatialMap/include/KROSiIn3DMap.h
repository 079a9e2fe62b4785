#ifndef KROSiIn3DMap_h
#define KROSiIn3DMap_h
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "KROBaseUnknown.h"
#include "KROIComputationProgressFeedBack.h"
#include "KROSpatialMapErrors.h"
#include "KROSpatialMapExport.h"

class KRO3DBagRep;
class KROSurfacicRep;
namespace kro_si {
struct MapData;
}

// A voxel map: the cells of a regular grid of cubes that a shape occupies.
//
// Grid. Cell (i, j, k) is the cube [i h, (i+1) h) x [j h, (j+1) h) x
// [k h, (k+1) h) of side h, the cell size; its centre is ((i+1/2) h, ...).
// Every map of one cell size shares this grid, so maps of the same cell size
// combine cell for cell.
//
// Occupancy. A map built from triangle meshes holds, for every closed mesh
// (each edge shared by two triangles of opposite directions), the cells whose
// centre lies inside the solid the mesh bounds, decided by the sign of its
// signed distance; this keeps volumes unbiased (cell count times h^3 tends to
// the solid's volume). An open or non-manifold mesh has no inside: it holds
// the cells whose centre lies within h/2 of its triangles (a layer one cell
// thick), and the map's build status says so. A map of several meshes is the
// union of their cells. With the solid flag 0 every mesh is taken as a
// surface, as open meshes are.
//
// Placements. A placement is twelve numbers in the order of
// KROMathTransformation: the three columns of the rotation matrix, then the
// translation; null stands for the identity. A placed map occupies the
// images of its cells: a cell of one map meets a cell of another when the
// image of its centre lies in that cell.
//
// Progress. Computations that take a progress feedback give it the range
// [0, 100] and step through it; a null feedback is allowed everywhere.
class KRO_SPATIALMAP_EXPORT KROSiIn3DMap {
 public:
  // The map of the meshes of `rep` (with their placements) at cell size
  // `cellSize`. The axes are 1, 2, 3 (or 0, 1, 2, as the swept-volume
  // command numbers them): the map's grid axes are the representation's x,
  // y, z. `box`, when given, is a parallelepiped (corner, then three edge
  // vectors: twelve numbers) outside which no cell is kept; `progress` may be
  // null; `solid` 1 fills closed meshes, 0 keeps surfaces only.
  // Raises KROSiMapError: "SiMapEmptyRep", "SiMapBadCoordinates",
  // "SiMapDegenerateTriangle", "SiMapBadCellSize", "SiMapOverBudget",
  // "SiMapBadArgument" (axes, solid flag).
  KROSiIn3DMap(const KRO3DBagRep* rep, int axis1, int axis2, int axis3, double cellSize, const double* box,
               KROIComputationProgressFeedBack* progress, int solid);
  KROSiIn3DMap(const KROSiIn3DMap& other);
  KROSiIn3DMap& operator=(const KROSiIn3DMap& other);
  ~KROSiIn3DMap();

  // Grows the map in place by the Euclidean ball of radius `distance`: the
  // occupied region (the union of its cells) is dilated by the ball and the
  // cells whose centre lies in the result are occupied, so a face of cells
  // moves out by `distance` and edges and corners round off. A negative
  // distance erodes: the occupied cells whose centre lies closer than
  // |distance| to the region's boundary are dropped. Raises
  // "SiMapBadArgument" for a distance that is not finite, "SiMapOverBudget"
  // when the grown grid would exceed the budget.
  void ExpandGrow(double distance);
  // The cell size h.
  double GetUnitSize() const;
  // The byte size of the map's marshalled data (the content SaveToFile
  // writes); with a buffer (`flags` 0), also copies that data into it.
  size_t ExportData(int flags, void* buffer) const;
  // Writes the map to `path` (through a temporary file renamed over it):
  // S_OK, or E_FAIL when it cannot be written. The same map always gives the
  // same bytes, also once read back.
  HRESULT SaveToFile(const char* path) const;
  // The boundary of the occupied cells as a triangle mesh (each exposed cell
  // face two triangles facing out), in a new bag the caller owns. The two
  // integers and the attributes are accepted and unused. Raises
  // "SiMapOverBudget", before the mesh is allocated, when it would take more
  // memory than the voxel budget's cells at a bit each (64 bytes an exposed
  // cell face).
  KRO3DBagRep* BuildRep(int unused1, int unused2, const void* attributes) const;

  // Queries.
  // Number of occupied cells.
  uint64_t GetCellCount() const;
  // Occupied volume: cell count times h^3.
  double GetVolume() const;
  // Whether the cell that contains the point is occupied.
  bool IsOccupied(double x, double y, double z) const;
  // Index box (inclusive) of the occupied cells; false when the map is empty.
  bool GetCellBox(int32_t min[3], int32_t max[3]) const;
  // 0 when every mesh was closed, 1 when an open mesh was taken as a surface.
  int GetBuildStatus() const;

  // Internal form (for the library's own functions).
  explicit KROSiIn3DMap(std::unique_ptr<kro_si::MapData> data);
  const kro_si::MapData& Data() const { return *_data; }

 private:
  std::unique_ptr<kro_si::MapData> _data;
};

// A new map read from a file written by SaveToFile, or null when the file
// cannot be read or is not a whole, unaltered map file of ours (truncated,
// foreign, a byte changed: the file ends with a checksum over the rest). Every
// count is checked against the bytes left, and the cells, their extent and
// the memory their grid needs against the voxel budget, before anything is
// allocated for them.
KRO_SPATIALMAP_EXPORT KROSiIn3DMap* CreateKROSiIn3DMapFromMarshalledDataInFile(const char* path);
// The map resampled at another cell size, or null for a bad size: coarser, a
// cell is occupied when any finer cell it meets is; finer, a cell is
// occupied when its centre lies in an occupied coarse cell.
KRO_SPATIALMAP_EXPORT KROSiIn3DMap* CreateKROSiIn3DMapVoxsizeChange(const KROSiIn3DMap* map, double cellSize);

// Positive (1) when an occupied cell of one map, placed, meets an occupied
// cell of the other, placed; 0 when they do not meet; -1 for a null map. The
// smaller map's cells are mapped into the larger map's grid.
KRO_SPATIALMAP_EXPORT int KROSiIn3DMapClash(const KROSiIn3DMap* first, const double* firstPlacement,
                                            const KROSiIn3DMap* second, const double* secondPlacement);
// The union of the placed maps inside the box (corner, then three edge
// vectors), at the finest of their cell sizes: the cells whose centre lies
// in the box and in a placed map's cell. The box becomes the map's box (for
// KROSiIn3DMapFreeSpace). Null for no map, a null map or a flat box.
KRO_SPATIALMAP_EXPORT KROSiIn3DMap* KROSiIn3DMapUnion(int count, const KROSiIn3DMap* const* maps, int placementCount,
                                                     const double* const* placements, const double box[12]);
// The free space of a map inside its box (the box of its union, else the box
// of its occupied cells): mode 0 every empty cell of the box; mode 1 only
// the empty cells connected to the box's border through empty cells (faces
// shared), so closed cavities are left out. Null for a bad mode or map.
KRO_SPATIALMAP_EXPORT KROSiIn3DMap* KROSiIn3DMapFreeSpace(int mode, const KROSiIn3DMap* map);
// Compares two representations on a common grid of cell `accuracy`: the
// added map holds the cells of the new one that the old one lacks, the
// removed map the cells of the old one the new one lacks. The two display
// outputs, when given, receive the boundaries of the added and removed maps
// (BuildRep); the two volume outputs, when given, their volumes. `solid` 0
// takes every mesh as a surface. With `positionOption` 1 the placements of
// the two bags themselves are left out (each shape compared in its own
// frame; the placements inside the bags still apply); otherwise the shapes
// are compared where their bags place them. Answers 1 with both maps set
// (the caller owns them), 0 on failure with both null.
KRO_SPATIALMAP_EXPORT int KROSiIn3DMapCompar2(const KRO3DBagRep* oldRep, const KRO3DBagRep* newRep, double accuracy,
                                              KRO3DBagRep** addedRep, KRO3DBagRep** removedRep, KROSiIn3DMap** added,
                                              KROSiIn3DMap** removed, double* addedVolume, double* removedVolume,
                                              int solid, int positionOption,
                                              KROIComputationProgressFeedBack* progress);

// Offsets of a representation, computed on the signed distance of its
// meshes (closed meshes) sampled on a grid and surfaced by marching cubes.
// Mode 0: the surface at signed distance d1 (outwards when positive), on a
// grid of cell |d1|/4. Mode 2: the shell between the surfaces at the signed
// distances d1 and d2 (either order; 2 and -2 give a shell of thickness 4
// centred on the surface), its inner surface facing the cavity, on a grid of
// cell a quarter of the smallest of the shell's thickness and the non-zero
// |d1|, |d2|; where the inner surface vanishes (a part thinner than twice
// a negative distance) the shell is solid. The result is a new bag with one
// mesh whose triangles face out of the offset solid. With a non-zero
// inversion value the meshes are first oriented consistently
// (InversionNormalesBagRep). Null for bad input (d1 = d2 in mode 2, d1 = 0
// in mode 0) or an empty result.
KRO_SPATIALMAP_EXPORT KRO3DBagRep* ComputeOffset(const KRO3DBagRep* rep, double d1, double d2, int mode,
                                                 KROIComputationProgressFeedBack* progress, double inversionValue);

// A constraint on the orientation of a representation's triangles: near the
// point, the triangles must face the direction. Laid out as six floats (point,
// direction), a float the caller sets to 0 and two the caller leaves unset.
struct KROSiOffsetConst {
  float point[3];
  float direction[3];
  float zero;
  float unset[2];
};

// A copy of the representation whose triangles face consistently: in every
// mesh, triangles joined by an edge are turned to run that edge in opposite
// directions, and each closed part then faces outwards (positive enclosed
// volume). A constraint whose point lies within `tolerance` of a triangle
// then decides the orientation of that triangle's part instead: when the
// nearest triangle faces against the direction the part is turned over, and
// the triangles within the tolerance of the point go, as one mesh, into the
// warning bag (when given): the constraint overruled the outward rule. `status` (when given) answers 0 when nothing was
// turned, 1 when triangles were turned, 2 when the warning bag was filled;
// `value` (when given) the number of triangles turned. The caller owns the
// copy. Null for bad input (null representation, a tolerance that is not
// positive, a negative count, non-finite records).
KRO_SPATIALMAP_EXPORT KRO3DBagRep* InversionNormalesBagRep(const KRO3DBagRep* rep, double tolerance,
                                                           const KROSiOffsetConst* records, int count, int* status,
                                                           KRO3DBagRep* warningBag,
                                                           KROIComputationProgressFeedBack* progress, int* value);

// The visual hull of a representation seen along the given directions
// (`count` triples): the cells of its box at cell `grain` whose centre, seen
// along every direction, falls on the shadow of the representation's map
// (the shadow of a cell is its projected cube). Surfaced as the boundary of
// those cells in a new bag; the map and its volume go to the outputs when
// they are given (the caller owns the map). Null for bad input.
KRO_SPATIALMAP_EXPORT KRO3DBagRep* ComputeSilhouette(const KRO3DBagRep* rep, double grain, const double* directions,
                                                     int count, KROSiIn3DMap** hull, double* volume,
                                                     KROIComputationProgressFeedBack* progress);

// The envelope of a representation: its map at cell `grain`, closed by the
// ball of radius `radius` (grown by it, then eroded by it), with the closed
// cavities that remain filled. Surfaced as the boundary of its cells in a
// new bag; the map and its volume go to the outputs when given. `unused` is
// accepted. Null for bad input.
KRO_SPATIALMAP_EXPORT KRO3DBagRep* ComputeEnveloppe(const KRO3DBagRep* rep, double grain, double radius,
                                                    KROSiIn3DMap** envelope, double* volume, const void* unused,
                                                    KROIComputationProgressFeedBack* progress);

// The volume swept by a representation moving through `count` placements
// (twelve numbers each): between consecutive placements the translation
// moves linearly and the rotation along the shortest arc (spherical
// interpolation of unit quaternions), in steps small enough that no point of
// the representation's box moves more than a cell between two steps. The
// cell is the representation's largest box extent / 32. Surfaced as the
// boundary of the swept cells in a new bag. The four integers are accepted.
// Null for bad input (fewer than one placement, a placement that is not a
// rotation); raises "SiMapOverBudget" (as ComputeElbowsRep does) when the
// swept cells' box would exceed the voxel budget.
KRO_SPATIALMAP_EXPORT KRO3DBagRep* ComputeInterpolationRep(const KRO3DBagRep* rep, int count, const double* positions,
                                                           int a, int b, int c, int d,
                                                           KROIComputationProgressFeedBack* progress);
// The union of the representation placed at each of the `count` placements
// only (the elbows of a path), at the same cell as ComputeInterpolationRep.
// Both keep the last representation's cells made on the calling thread, so
// the elbows and the interpolation of one path voxelise it once.
KRO_SPATIALMAP_EXPORT KRO3DBagRep* ComputeElbowsRep(const KRO3DBagRep* rep, int count, const double* positions, int a,
                                                    int b, int c, KROIComputationProgressFeedBack* progress);

// A mesh of a representation with the placement that takes it to the frame
// of the start matrix.
struct KROSiRepTransf {
  const KROSurfacicRep* surface;  // owned by the representation
  double placement[12];
};
// Lists every mesh of the representation, depth first in child order, with
// the placement start * (bag placements); `unused` is accepted. Answers the
// number of records, or -1 for a null representation.
KRO_SPATIALMAP_EXPORT int ListeTransfSurfacicRep(const KRO3DBagRep* rep, const double start[12], int unused,
                                                 std::vector<KROSiRepTransf>& records);

// Vector helpers on float triples.
KRO_SPATIALMAP_EXPORT float NormeVect(const float v[3]);
KRO_SPATIALMAP_EXPORT float ProdScal(const float a[3], const float b[3]);
// Makes v unit length; a null vector stays null.
KRO_SPATIALMAP_EXPORT void NormaliseVect(float v[3]);
#endif
