#ifndef KROInter_h
#define KROInter_h
// Cell-by-cell intersection of two bodies into one result body.
//
// Every pair of cells whose boxes meet is intersected once, after all pairs
// on the borders of the two cells, so that border results seed the inner
// computation. Every result cell records the input cells it lies on, with
// sides (GetIntersectingCells), and every input cell the result cells lying
// on it; the records live as long as the intersection. Its destructor
// removes every attribute it put on the input and result cells.
//
// Use: construct (the cells are numbered here), Run once, CompleteResult
// (gathers the result cells into domains), read, destroy.
#include <cstdint>
#include <memory>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROCell.h"
#include "KROInterBoxes.h"

class KROBody;
class KROGeoFactory;
class KROPLXJournalList;

// The input cells a result cell lies on (or the result cells lying on an
// input cell), with sides: -1 or 1 when the result cell splits the input
// cell (its dimension is one less), 2 otherwise.
class KRO_BREPOPS_EXPORT KROPosition {
 public:
  void Add(KROCell* cell, int16_t side);
  // Count, and the two parallel arrays (not copied).
  int32_t GetCells(KROCell**& cells, int16_t*& sides);

 private:
  std::vector<KROCell*> _cells;
  std::vector<int16_t> _sides;
};

class KRO_BREPOPS_EXPORT KROInter {
 public:
  KROInter(KROGeoFactory* factory, KROBody* body1, KROBody* body2, KROPLXJournalList* callerJournal);
  virtual ~KROInter();
  KROInter(const KROInter&) = delete;
  KROInter& operator=(const KROInter&) = delete;

  void Run();
  KROBody* GetResult() const { return _result; }
  // Removes duplicates and puts the result cells into domains of the result
  // body; only the first call acts.
  void CompleteResult();
  KROPLXJournalList* GetTopReport() const { return _journal; }
  // Every result cell (a cell may appear twice until CompleteResult).
  const KROListPtrKROCell& GetIntersectionCells() const { return _resultCells; }
  // The input cells a result cell lies on; 0 when it carries none.
  int32_t GetIntersectingCells(KROCell* resultCell, KROCell**& cells, int16_t*& sides) const;
  // The result cells lying on an input cell; 0 when none.
  int32_t GetLyingCells(KROCell* inputCell, KROCell**& cells, int16_t*& sides) const;
  int32_t GetKeyGround() const { return _keyGround; }
  int32_t GetKeyLying() const { return _keyLying; }

 protected:
  void BodyInter(KROBody* body1, KROBody* body2);
  // The two domains' boxes widened by the resolution.
  void DomainInter(class KRODomain* domain1, const KROMathBox& box1, class KRODomain* domain2, const KROMathBox& box2);
  InterCell* CellInter(KROCell* c1, int32_t n1, int32_t d1, const KROMathBox& box1, int16_t o1,
                       KROListPtrInterCell& l1, KROCell* c2, int32_t n2, int32_t d2, const KROMathBox& box2,
                       int16_t o2, KROListPtrInterCell& l2);
  InterCell* GeoInter(KROCell* c1, int32_t n1, int16_t o1, int32_t d1, KROListPtrInterCell& l1, KROCell* c2,
                      int32_t n2, int16_t o2, int32_t d2, KROListPtrInterCell& l2);
  InterCell* SetInter(KROCell* c1, int32_t n1, KROCell* c2, int32_t n2, KROListPtrKROCell& cells,
                      KROGCellIntersect* intersector);
  void SetPoseSur(KROCell* result, KROCell* c1, int16_t side1, KROCell* c2, int16_t side2);
  KROPosition* CreatePosition();
  void Clear();

 private:
  KROGeoFactory* _factory;
  KROGeoFactory* _resultFactory;
  KROPLXJournalList* _journal;
  KROPLXJournalList* _callerJournal;
  KROBody* _body1;
  KROBody* _body2;
  std::unique_ptr<Intersection> _boxes;
  KROListPtrKROCell _resultCells;
  std::vector<std::unique_ptr<KROPosition>> _positions;
  bool _completed = false;
  KROBody* _result;
  int32_t _keyGround, _keyLying, _keyBox;
};

// Puts the cells into domains of the body: with lowDimension 0 a domain per
// cell, else one domain per set of cells connected across borders shared by
// exactly two of them, edges chained into ordered wires.
KRO_BREPOPS_EXPORT void CellSort(const KROListPtrKROCell& cells, int16_t lowDimension, KROBody* body);
// Gathers the maximal result cells into domains of the result body and
// completes it.
KRO_BREPOPS_EXPORT void BuildResultDomains(const KROListPtrKROCell& cells, KROBody* result);

#endif
