#ifndef KRODisconnectClass_h
#define KRODisconnectClass_h
// Cell disconnection: every edge, face and volume of two bodies cut along
// the intersection cells lying on it, every piece located inside (-1) or
// outside (1) the other body (0 on the border of a coincident cell).
//
// Errors of the cutting raise KROTopOpIntError "TopOpIntDisconnect"
// (catalog "BrepOps"); after an error the operands' domains leave the result
// body again and every attribute the disconnection put on cells is removed.
#include <cstdint>
#include <memory>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROCell.h"

class KROBody;
class KRODomain;
class KROEdge;
class KROGeoFactory;
class KROGeometry;
class KROInter;
class KROPosition;
struct KRODisconnectWork;

class KRO_BREPOPS_EXPORT KRODisconnectClass {
 public:
  KRODisconnectClass(KROInter* inter, KROBody* bodyA, KROBody* bodyB, KROBody* result);
  virtual ~KRODisconnectClass();
  KRODisconnectClass(const KRODisconnectClass&) = delete;
  KRODisconnectClass& operator=(const KRODisconnectClass&) = delete;

  // Cuts one face or volume and stores its pieces.
  virtual void DisconnectCell(KROCell* cell, KROInter* inter) = 0;
  virtual KRODomain* BuildDomain(KROCell* newCell, KROCell* source, const std::vector<KROCell*>& cells,
                                 int16_t location) = 0;
  virtual void PropagateLocation(int dimension, const std::vector<KROCell*>& cells, KROBody* other, KROInter* inter);

  // Cuts both bodies dimension by dimension and selects the pieces: L1 of A
  // located 1, L2 of B located 1, L3 of A located -1, L4 of B located -1.
  void Run(KROInter* inter, KROListPtrKROCell& l1, KROListPtrKROCell& l2, KROListPtrKROCell& l3,
           KROListPtrKROCell& l4);

  // Per-cell data (public for the cutting helpers of the module).
  int16_t GetCellLocation(const KROCell* cell) const;
  void SetCellLocation(KROCell* cell, int16_t location);
  // The pieces of a cut cell (the cell itself when it was not cut).
  void GetPieces(KROCell* cell, std::vector<KROCell*>& out) const;
  KROPosition* PiecesOf(const KROCell* cell) const;
  void SetPieces(KROCell* cell, const std::vector<KROCell*>& pieces);
  KRODisconnectWork* InitWorkRecord(KROCell* cell);
  void InitWorkRecord(KROCell* cell, bool withBoundary);
  KRODisconnectWork* Work(const KROCell* cell) const;
  int16_t GetCuttingSide(KROCell* cell, KROCell* source, KROInter* inter) const;
  void RecordLyingOn(KROCell* lying, KROCell* ground, KROInter* inter, int16_t side);
  void ReportLyingCell(KROCell* piece, KROCell* source, KROInter* inter);
  std::vector<KROCell*>* NewComponent();
  void ReleaseComponent(std::vector<KROCell*>* list);
  KROBody* GetResultBody() const { return _result; }
  // Puts a new cell where the result body's bounded-cell queries see it.
  void Register(KROCell* cell);
  KROGeoFactory* GetFactory() const { return _factory; }
  // Removes every attribute the disconnection put on the cells of both
  // bodies and frees its records.
  void Clean();
  // Takes the operands' domains out of the result body again.
  void DetachOperands();

 protected:
  void DisconnectCells(KROBody* body, KROInter* inter, int dimension, KROBody* other);
  void DisconnectOneCell(KROCell* cell, int dimension, KROInter* inter);
  void SplitEdge(KROCell* edge, KROInter* inter);
  void PropagateFaceLocation(const std::vector<KROCell*>& faces, KROBody* other, KROInter* inter);
  void PropagateVolumeLocation(const std::vector<KROCell*>& volumes);
  void SelectCellsIn(KROListPtrKROCell& out, KROBody* body, int16_t location);

  KROInter* _inter;
  KROBody* _bodyA;
  KROBody* _bodyB;
  std::vector<KROCell*> _cellsA, _cellsB;
  std::vector<std::unique_ptr<int16_t>> _locations;
  std::vector<std::unique_ptr<KROPosition>> _records;
  std::vector<std::unique_ptr<KRODisconnectWork>> _works;
  std::vector<std::unique_ptr<std::vector<KROCell*>>> _components;
  KROBody* _result;
  KROGeoFactory* _factory;
  // The body the cells being cut are located against.
  KROBody* _other = nullptr;
  bool _attached = false;
  // Working domains of the result body holding the intersection cells and
  // the new cells while the disconnection runs.
  KRODomain* _working[4] = {nullptr, nullptr, nullptr, nullptr};
  // Cells the disconnection made records on beyond the operands' cells.
  std::vector<KROCell*> _touched;
};

// The cutting of faces and volumes.
class KRO_BREPOPS_EXPORT KRODisconnectClass5 : public KRODisconnectClass {
 public:
  using KRODisconnectClass::KRODisconnectClass;
  ~KRODisconnectClass5() override;
  void DisconnectCell(KROCell* cell, KROInter* inter) override;
  KRODomain* BuildDomain(KROCell* newCell, KROCell* source, const std::vector<KROCell*>& cells,
                         int16_t location) override;

 private:
  struct Cut;
  // The edges of the operands an edge of the intersection lies on.
  std::vector<KROEdge*> Holders(KROEdge* edge) const;
};

// The class chosen by the switches "D4" and "D5" (5 in every case: the
// only class there is).
KRO_BREPOPS_EXPORT KRODisconnectClass* CreateDisconnectClass(KROInter* inter, KROBody* bodyA, KROBody* bodyB,
                                                             KROBody* result);
KRO_BREPOPS_EXPORT void Disconnect(KROInter* inter, KROBody* body1, KROBody* body2, KROBody* result,
                                   KROListPtrKROCell& l1, KROListPtrKROCell& l2, KROListPtrKROCell& l3,
                                   KROListPtrKROCell& l4);
KRO_BREPOPS_EXPORT void Disconnect(KROInter* inter, KROBody* body1, KROBody* body2, KROBody* result,
                                   KROListPtrKROCell& l1, KROListPtrKROCell& l2, KROListPtrKROCell& l3);
// Cuts the body along the given cells lying on the geometry (sides of each
// cell), the pieces appended to out.
KRO_BREPOPS_EXPORT void Disconnect(KROBody* body, KROGeometry* geometry, const KROListPtrKROCell& cells,
                                   const int16_t* sides, KROListPtrKROCell& out);

#endif
