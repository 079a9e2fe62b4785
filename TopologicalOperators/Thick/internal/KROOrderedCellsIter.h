#ifndef KROOrderedCellsIter_h
#define KROOrderedCellsIter_h
// Depth-first walk over the cells of a body, of one domain, or of the
// domains that bound one cell, handing out every cell once: only the cells
// of one dimension, or every cell met in pre-order (all-dimension mode). A
// skip call-back hides chosen cells and what is reachable only through them.
// Failures raise KROTopOpIntError 13 "TopOpIntShell" (catalog "BrepOps").
#include <cstdint>
#include <vector>

#include "KROBrepOpsExport.h"

class KROBody;
class KROBoundaryIterator;
class KROCell;
class KRODomain;
class KROEdge;
class KROFace;
class KROPLXOutput;
class KROVertex;

class KRO_BREPOPS_EXPORT KROOrderedCellsIter {
 public:
  typedef int16_t (*SkipFct)(KROCell* cell, void* data);

  explicit KROOrderedCellsIter(KROBody* body);
  KROOrderedCellsIter(KROBody* body, int16_t dimension);
  explicit KROOrderedCellsIter(KRODomain* domain);
  KROOrderedCellsIter(KRODomain* domain, int16_t dimension);
  explicit KROOrderedCellsIter(KROCell* cell);
  KROOrderedCellsIter(KROCell* cell, int16_t dimension);
  ~KROOrderedCellsIter();
  // Copies are refused (failure points 2001 and 2002).
  KROOrderedCellsIter(const KROOrderedCellsIter& other);
  KROOrderedCellsIter& operator=(const KROOrderedCellsIter& other);

  void SetFilter(SkipFct skip, void* data);
  void Reset();
  void SetBody(KROBody* body);
  void SetDomain(KRODomain* domain);
  void SetDimension(int16_t dimension);
  void SetAllDimensions();
  // The next cell, null at the end; orientation (may be null) receives the
  // cell's orientation relative to the domain it was reached from, or 0.
  KROCell* Next(int16_t* orientation = nullptr);
  KROVertex* NextVertex(int16_t* orientation = nullptr);
  KROEdge* NextEdge(int16_t* orientation = nullptr);
  KROFace* NextFace(int16_t* orientation = nullptr);
  static void DumpOrderedCellsIter(KROPLXOutput& out, const KROOrderedCellsIter& iterator);

 private:
  void Init();
  void Clean();
  void NextLow();
  void NextHighDomain();
  void NextHighCell();
  void NextCell();
  void RecordCell();
  void RecordTaken(KROCell* cell, int depth);
  bool NotAlreadySeen(KROCell* cell, int dimension) const;
  void FlagCell(KROCell* cell, int dimension);
  // Trace lines, by the unit's debug level read at construction.
  static int16_t TraceLevel();
  void TraceConstruction();
  void TraceResult() const;
  void TraceShunt(const char* step, const KROCell* cell) const;

  KROBody* _Body = nullptr;
  KRODomain* _InitDom = nullptr;
  KROCell* _InitCell = nullptr;
  int16_t _Dim = -1;
  int16_t _AllDim = 1;
  int16_t _Status = 0;
  SkipFct _skip = nullptr;
  void* _skipData = nullptr;
  KROCell* _RetCell = nullptr;
  int16_t _Depth = 0;
  int32_t _NbHighDoms = 0;
  int32_t _CurHighDomIndex = -1;
  KRODomain* _HighDom = nullptr;
  int16_t _HighDomDim = -1;
  int32_t _NbCellsInDom = 0;
  int32_t _CurHighCellIndex = -1;
  KROCell* _Cell[4] = {};
  int16_t _CellDim[4] = {-1, -1, -1, -1};
  int16_t _Ori[4] = {};
  KROBoundaryIterator* _Iter[4] = {};
  std::vector<KROCell*> _seen[4];
  int16_t _dbg = 0;
};

#endif
