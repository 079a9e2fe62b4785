#ifndef KRODomain_h
#define KRODomain_h
#include <cstdint>

#include "KROCell.h"
#include "KROGeometry.h"
#include "KROKernelExport.h"
#include "KROListPtr.h"

class KROBody;
class KRODomain;
class KROMathBox;

KRO_DECLARE_LISTPTR(KRODomain);

// A domain: an ordered list of cell uses (cell, orientation), from 1. Either
// a bounding domain of one cell (the vertices of an edge, a loop of a face,
// a shell of a volume) or a body-level domain (an isolated vertex, a wire, a
// skin shell, a lump of volumes). A body-level domain may be held by
// several bodies at once.
//
// Dimensions: the low dimension is that of the cells held, the high one
// that of the cell or space it lives in (vertex domain of an edge 0/1, loop
// 1/2, shell of a volume 2/3, body-level domains x/3). Location: 1 outer
// (or first) boundary, -1 inner loop or cavity, 3 body level and skins.
class KRO_KERNEL_EXPORT KRODomain : public KROGeometry {
  KRO_DECLARE_INTERFACE(KRODomain)
 public:
  virtual int16_t GetLowDimension() const = 0;
  virtual int16_t GetHighDimension() const = 0;
  virtual int16_t GetLocation() const = 0;
  virtual void SetLocation(int16_t location) = 0;
  // The cell this domain bounds; null for a body-level domain.
  virtual KROCell* GetOwningCell() const = 0;
  // Wires: the last edge ends where the first starts; loops: the edges run
  // head to tail all round; shells: every edge of the faces is used twice
  // with opposite orientations (the faces' orientations in the shell
  // applied).
  virtual int IsClosed() const = 0;

  virtual int32_t GetNbCellUses() const = 0;
  // Use i (1-based): the cell, and its orientation when asked. Raises
  // KROTopObInError "TopObInRank" outside 1..count.
  virtual KROCell* GetCell(int32_t i, int16_t* orientation = nullptr) const = 0;
  // 1 when the domain holds the cell; orientation receives its orientation,
  // or 2 when it is held several times.
  virtual int Owns(const KROCell* cell, int16_t* orientation = nullptr) const = 0;
  // Position of the first use of the cell (0 when absent), with its
  // orientation when asked.
  virtual int32_t GetCellRank(const KROCell* cell, int16_t* orientation = nullptr) const = 0;

  // Appends a use. The cell's dimension must be the domain's low dimension
  // (KROTopObInError "TopObInDimension"); the orientation +1 or -1 ("TopObInOrientation").
  virtual void AddCell(KROCell* cell, int16_t orientation = 1) = 0;
  // Inserts a use at position rank (1..count+1).
  virtual void InsertAt(int32_t rank, KROCell* cell, int16_t orientation = 1) = 0;
  // Removes every use of the cell; answers the number removed.
  virtual int RemoveCell(KROCell* cell) = 0;
  // Reverses the order of the uses and negates every orientation. The
  // geometry registered with each use (an edge's pcurve and end points on a
  // face) stays with its use.
  virtual void Invert() = 0;
  // Closes the domain: for loops and wires checks that the uses run head to
  // tail (KROTopObInError "TopObInNotHeadToTail" for a loop that does not).
  virtual void Done() = 0;
  virtual int IsDone() const = 0;

  // Appends every cell of the given dimension (-1: any) held by the domain
  // or found on the boundaries of its cells, each once, in order of reach.
  virtual void GetAllCells(KROListPtrKROCell& cells, int16_t dim = -1) const = 0;
  // The bodies holding the domain directly (body-level domains).
  virtual int32_t GetNbBodies() const = 0;
  virtual KROBody* GetBody(int32_t i) const = 0;
  // No frozen body holds the domain.
  virtual int IsModifiable() const = 0;
  virtual void GetBoundingBox(KROMathBox& box) const = 0;

 protected:
  KRODomain() = default;
};

#endif
