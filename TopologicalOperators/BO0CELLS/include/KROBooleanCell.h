#ifndef KROBooleanCell_h
#define KROBooleanCell_h
// Cell-level boolean of two bodies: intersected cell by cell, every cell of
// both cut along the intersection and located against the other body, the
// pieces the type selects kept: 1 union (merged where they continue each
// other), 2 and 4 intersection, 3 the first minus the second. The result
// body lives in the factory.
#include <cstdint>

#include "KROBrepOpsExport.h"
#include "KROCell.h"

class KROBody;
class KROGeoFactory;
class KROPLXJournalList;

class KRO_BREPOPS_EXPORT KROBooleanCell {
 public:
  // type: the numeric value of the kernel's boolean type (KROBoolType).
  KROBooleanCell(KROGeoFactory* factory, KROBody* body1, KROBody* body2, int32_t type,
                 KROPLXJournalList* report = nullptr);
  ~KROBooleanCell();
  KROBooleanCell(const KROBooleanCell&) = default;
  KROBooleanCell& operator=(const KROBooleanCell&) = default;
  // Raises the intersection's and the disconnection's errors unchanged;
  // then nothing it made is left in the factory.
  void Run();
  KROBody* GetResult() const { return _result; }
  KROPLXJournalList* GetTopReport() const { return _report; }

 protected:
  void Simplify(KROGeoFactory* factory, KROListPtrKROCell& cells, KROBody* body);
  // The cell merging two cells that continue each other on one geometry
  // (bounded by both boundaries without their common cells), or null.
  KROCell* Simplify(KROGeoFactory* factory, KROCell* cell1, KROCell* cell2, KROBody* body);
  void Nettoy(KROBody* body);
  void DumpList(const KROListPtrKROCell& cells);

 private:
  KROGeoFactory* _factory;
  KROPLXJournalList* _report;
  KROBody* _body1;
  KROBody* _body2;
  int32_t _type;
  KROBody* _result = nullptr;
};

#endif
