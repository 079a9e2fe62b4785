#ifndef KROCell_h
#define KROCell_h
#include <cstdint>

#include "KROGeometry.h"
#include "KROKernelExport.h"
#include "KROListPtr.h"

class KROBody;
class KROCell;
class KRODomain;
class KROBoundaryIterator;
class KROBoundedCellsIterator;
class KROMathBox;

KRO_DECLARE_LISTPTR(KROCell);

// A cell of a B-rep: vertex (0), edge (1), face (2) or volume (3). A cell
// has a geometry with an orientation and bounding domains that hold the
// cells of its boundary (the vertices of an edge, the loops of a face, the
// shells of a volume). A cell used in the bounding domain of another cell
// "bounds" it; the use carries the side (orientation) of the bounding cell
// and its geometry on the bounded cell (a point on the edge curve for a
// vertex on an edge, a pcurve for an edge on a face, nothing for a face on a
// volume).
//
// Sides and orientations: a vertex is +1 at the start of its edge and -1 at
// its end; an edge is +1 in a loop when the loop runs from its +1 vertex to
// its -1 vertex; a face is -1 in a volume when its normal points out of the
// material. 2 answers "unknown or several".
//
// Pointers answered by queries are borrowed (the factory owns every cell);
// AddRef / Release keep a cell alive past the removal of its body.
class KRO_KERNEL_EXPORT KROCell : public KROGeometry {
  KRO_DECLARE_INTERFACE(KROCell)
 public:
  virtual int16_t GetDimension() const = 0;

  // ---- geometry of the cell
  // Vertex: a point (usually a macro point); edge: a curve (usually an edge
  // curve); face: a surface; a volume has none. Raises KROTopObInError
  // "TopObInGeometryKind" for a geometry of the wrong family and
  // "TopObInOrientation" for an orientation other than +1 / -1.
  virtual void SetGeometry(KROGeometry* geometry, int16_t orientation = 1) = 0;
  virtual KROGeometry* GetGeometry(int16_t* orientation = nullptr) const = 0;
  virtual int16_t GetGeometryOrientation() const = 0;
  virtual void SetGeometryOrientation(int16_t orientation) = 0;
  // Geometry of this cell on a cell it bounds, for a side (0: any side):
  // the point on the edge curve of a vertex on an edge, the pcurve of an edge
  // on a face. orientation receives the side of the use found.
  virtual KROGeometry* GetGeometryOnCell(const KROCell* bounded, int16_t side = 0,
                                         int16_t* orientation = nullptr) const = 0;

  // ---- bounding domains, in insertion order, from 1
  // The domain must be free (held by no body and no other cell) and of the
  // dimensions this cell takes: vertex domains for an edge, loops and
  // vertex domains for a face, shells for a volume.
  virtual void AddDomain(KRODomain* domain) = 0;
  virtual void RemoveDomain(KRODomain* domain) = 0;
  virtual int32_t GetNbDomains() const = 0;
  virtual KRODomain* GetDomain(int32_t i) const = 0;  // null outside 1..count
  // The first bounding domain of this cell that holds the given cell.
  virtual KRODomain* GetDomainOfBorderCell(const KROCell* boundingCell) const = 0;

  // ---- bounding relations
  // Records `cell` in `domain` (a bounding domain of this cell, added to it
  // when not yet there) with its side and its geometry on this cell. With
  // a null domain the cell's domain of the right dimension is taken, or
  // created (a vertex domain for vertices; a face gets an outer loop; a
  // volume an outer shell).
  virtual void AddBoundingCell(KROCell* cell, int16_t side, KRODomain* domain, KROGeometry* geometry = nullptr) = 0;
  void AddBoundingCell(KROCell* cell, int16_t side) { AddBoundingCell(cell, side, nullptr, nullptr); }
  // Removes the uses of cell from the given bounding domain (all bounding
  // domains when null). Answers the number of uses removed.
  virtual int RemoveBoundingCell(KROCell* cell, KRODomain* domain = nullptr) = 0;

  // This cell bounds `bounded`; orientation receives its side there (2 when
  // used several times with different sides).
  virtual int IsOnBorder(const KROCell* bounded, int16_t* orientation = nullptr) const = 0;
  // Side of this cell in the boundary of `bounded`; 2 when absent or used
  // with several sides.
  virtual int16_t GetMatterSide(const KROCell* bounded) const = 0;

  // New iterators, owned by the caller (delete).
  virtual KROBoundaryIterator* CreateBoundaryIterator() const = 0;
  // Cells of `body` bounded by this cell (every bounded cell when body is null).
  virtual KROBoundedCellsIterator* CreateBoundedCellsIterator(KROBody* body) const = 0;
  // Number of distinct cells of `body` bounded by this cell (all when null).
  virtual int32_t GetNbBoundedCells(KROBody* body) const = 0;
  // Appends the distinct cells of `body` bounded by this cell, of the given
  // dimension (-1: any), in the order of the bounding relations.
  virtual void GetBnddCells(KROBody* body, KROListPtrKROCell& cells, int16_t dim = -1) const = 0;
  // Appends the cells of the given dimension (-1: any) on the boundary of
  // both this cell and `other` (boundaries of boundaries included), each
  // once, in this cell's boundary order.
  virtual void GetCommonBorderCells(const KROCell* other, KROListPtrKROCell& cells, int16_t dim = -1) const = 0;

  // ---- states
  // Marks the cell as modified in a body; IsTouched with a null body answers
  // whether it is touched in any body. ClearTouch with null clears every mark.
  virtual void Touch(KROBody* body) = 0;
  virtual int IsTouched(KROBody* body = nullptr) const = 0;
  virtual void ClearTouch(KROBody* body = nullptr) = 0;
  // No frozen body holds the cell.
  virtual int IsModifiable() const = 0;
  // Infinite flag (a face of an unbounded surface, a half-line edge).
  virtual void SetInfinite(int infinite) = 0;
  virtual int GetInfinite() const = 0;
  // 3D box of the cell's geometry within its boundary; empty when the cell
  // has no geometry yet.
  virtual void GetBoundingBox(KROMathBox& box) const = 0;

 protected:
  KROCell() = default;
};

#endif
