#ifndef KROInterBoxes_h
#define KROInterBoxes_h
// Bookkeeping of the cell-by-cell intersection of two bodies: the active
// boxes where the bodies may meet, the numbering of the cells that lie
// there, the outcome of every cell pair, and the partition of two
// coincident faces along closed chains of edges.
#include <cstdint>
#include <memory>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROCell.h"
#include "KROListPtr.h"
#include "KROMathBox.h"

class KROBody;
class KROFace;
class KROGCellIntersect;
class InterCell;
class Cellule;
KRO_DECLARE_LISTPTR(InterCell);
KRO_DECLARE_LISTPTR(Cellule);
typedef KROListPtr<KROMathBox> KROListPtrKROMathBox;

// One numbered cell: its dimension, the numbers of its numbered border
// cells (boundary order) and its box.
class KRO_BREPOPS_EXPORT Cellule {
 public:
  Cellule(KROCell* cell, int32_t dimension, std::vector<int32_t> borders, const KROMathBox& box)
      : _cell(cell), _dimension(dimension), _borders(std::move(borders)), _box(box) {}
  KROCell* GetCell() const { return _cell; }
  int32_t GetDimension() const { return _dimension; }
  const std::vector<int32_t>& GetList() const { return _borders; }
  const KROMathBox& GetBox() const { return _box; }
  void Dump(int32_t number) const;

 private:
  KROCell* _cell;
  int32_t _dimension;
  std::vector<int32_t> _borders;
  KROMathBox _box;
};

// Outcome of one cell pair with result cells: the result cells, the
// geometric intersector that made them (owned) and the outcomes found on
// the borders of each cell (not owned).
class KRO_BREPOPS_EXPORT InterCell {
 public:
  InterCell(KROCell* cell1, KROCell* cell2) : _cell1(cell1), _cell2(cell2) {}
  ~InterCell();
  InterCell(const InterCell&) = delete;
  InterCell& operator=(const InterCell&) = delete;
  int GetBCells(KROCell**& cells) {
    cells = _results.data();
    return static_cast<int>(_results.size());
  }
  void SetBCells(int count, KROCell* const* cells) { _results.assign(cells, cells + count); }
  void GetCells(KROCell*& cell1, KROCell*& cell2) const {
    cell1 = _cell1;
    cell2 = _cell2;
  }
  void SetBGeo(KROGCellIntersect* geometry);
  KROGCellIntersect* GetBGeo() const { return _geometry; }
  void SetLists(const KROListPtrInterCell& list1, const KROListPtrInterCell& list2) {
    _list1.Append(list1);
    _list2.Append(list2);
  }
  const KROListPtrInterCell& GetList1() const { return _list1; }
  const KROListPtrInterCell& GetList2() const { return _list2; }
  void Dump() const;

 private:
  KROCell* _cell1;
  KROCell* _cell2;
  std::vector<KROCell*> _results;
  KROGCellIntersect* _geometry = nullptr;
  KROListPtrInterCell _list1, _list2;
};

// The box structure of one intersection of body1 with body2. Numbers and
// cached boxes live as attributes on the input cells while it lives; its
// destructor removes them (and the data the geometric intersection cached
// on the input cells).
class KRO_BREPOPS_EXPORT Intersection {
 public:
  Intersection(KROBody* body1, KROBody* body2);
  ~Intersection();
  Intersection(const Intersection&) = delete;
  Intersection& operator=(const Intersection&) = delete;

  // True when the box meets an active box.
  bool IsIntersecting(const KROMathBox& box) const;
  int32_t GetKeyBox() const { return _keyBox; }
  int IsPartage() const { return _shared ? 1 : 0; }
  int32_t GetNum1(const KROCell* cell) const;
  int32_t GetNum2(const KROCell* cell) const;
  const Cellule* GetCellule(int bodyIndex, int32_t number) const;
  int32_t GetCount(int bodyIndex) const { return bodyIndex == 0 ? _count1 : _count2; }
  // Outcome of a pair: null records "computed, empty".
  void SetBCell(int32_t n1, int32_t n2, InterCell* interCell);
  void SetBCell0(int32_t n1, int32_t n2) { SetBCell(n1, n2, nullptr); }
  // 0 not computed, 1 computed and empty, 2 an InterCell (returned).
  int GetBCell(int32_t n1, int32_t n2, InterCell*& interCell) const;
  // Forgets a pair and the pairs of all their border cells.
  void ResetBCell(KROCell* cell1, int32_t n1, KROCell* cell2, int32_t n2);
  const std::vector<KROMathBox>& GetActiveBoxes() const { return _activeBoxes; }
  int32_t GetInterCellCount() const { return static_cast<int32_t>(_interCells.size()); }
  void Dump() const;
  // The box of a cell cached under keyBox.
  static KROMathBox GetCachedCellBox(int32_t keyBox, KROCell* cell);

 private:
  void ListOfActiveBox();
  int32_t Numerote(int bodyIndex, KROCell* cell);
  void Denumerote(KROBody* body, int32_t key);

  int32_t _key1, _key2, _keyBox;
  KROBody* _body1;
  KROBody* _body2;
  std::vector<std::unique_ptr<Cellule>> _cellules[2];
  bool _shared = false;
  int32_t _count1 = 0, _count2 = 0;
  // Pair outcomes, row-major by the number in body1: 0 not computed, 1
  // empty, k + 2 the InterCell at k. 32 bits wide.
  std::vector<uint32_t> _matrix;
  std::vector<std::unique_ptr<InterCell>> _interCells;
  std::vector<KROMathBox> _activeBoxes;
};

// Cuts two coincident faces into new faces along the closed chains of the
// edges (orientations 1 or -1): one face on each input face per closed
// chain that lies in no other chain; open chains make nothing.
KRO_BREPOPS_EXPORT void KROPartitionnement(KROBody* body, KROFace* face1, KROFace* face2,
                                           const KROListPtrKROCell& edges, const std::vector<int16_t>& orientations,
                                           KROListPtrKROCell& newFaces1, KROListPtrKROCell& newFaces2);

#endif
