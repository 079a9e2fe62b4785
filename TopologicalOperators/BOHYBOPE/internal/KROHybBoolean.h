#ifndef KROHybBoolean_h
#define KROHybBoolean_h
// The base of the hybrid split, trim and disconnection operators: the
// operands and the cutting element are duplicated into private bodies, the
// duplicated shells or wires are cut along the duplicated cutting cells by
// the kernel, and the pieces are gathered into groups of connected cells
// lying on one side of the cut, each group numbered with its side.
#include <initializer_list>
#include <vector>

#include "KROBody.h"
#include "KROHybOperatorImp.h"

class KROFace;
class KROShell;
class KROSmartBodyDuplicator;
class KROWire;

class KRO_BREPOPS_EXPORT KROHybBoolean : public KROHybOperatorImp {
 public:
  KROHybBoolean(KROGeoFactory* factory, KROPLXJournalList* journal);
  ~KROHybBoolean() override;

  // The body goes from the factory with the operator.
  void SetRemoveBody(KROBody* body);

  // The shells to cut in a body: its shell domains and the shells of the
  // volumes of its lumps; or its wire domains.
  static std::vector<KRODomain*> ShellsOfBody(KROBody* body);
  static std::vector<KRODomain*> WiresOfBody(KROBody* body);

 protected:
  void SmartDuplicateCutting(KROBody* cutting);
  void SmartDuplicateOperandes(KROBody* first, KROBody* second);
  // The image of the shell (wire) in the operands' copy, cut along the
  // active cutting data.
  KRODomain* MakeDisconnection(KROBody* body, KRODomain* domain);
  // Gathers the faces (edges) of the cut domain into groups that do not
  // cross the disconnector (the cut itself when null), numbers each group
  // and keeps the groups of side `side` (every group for 10; groups of
  // undetermined side when `keepUndetermined`), appending them with their
  // orientations; the groups dropped are reported deleted. Answers the
  // number of cells kept. Raises KROHybInternalError 0x2000a (0x20009) for
  // a shell without faces (a wire without edges).
  int SeparateDomains(KRODomain* domain, short side, short keepUndetermined, KROBody* disconnector,
                      KROListPtrKROCell& kept, std::vector<int>& orientations);
  // Groups the cut does not reach (location 10) are kept on every side,
  // unless placement is asked for before the separation: they then wait
  // until every domain is separated, and `PlaceUntouchedGroups` puts each on
  // the side of the pieces of the cut lying on its side of the body
  // `against` (a shell body); where that cannot be told, on every side.
  void PlaceUntouchedLater() { _PlaceUntouched = true; }
  int PlaceUntouchedGroups(KROBody* against, short side, KROListPtrKROCell& kept, std::vector<int>& orientations);
  void StoreCell(KROCell* cell, int side, int pack);
  void DumpSeparateLists();
  int FindCorrespondingSide(KROCell* cell) const;
  int FindCorrespondingPackNumber(KROCell* cell) const;
  short IsBooleanDisconnectErrorActive() const;
  int CheckCuttingBodyValidity(KROBody* body);
  int CheckCuttingVertexValidity(KROBody* body, KROVertex* vertex);
  // Whether the duplicated cutting body asks for cutting activation against
  // the body; when it does, the context is activated.
  bool ActivateAgainst(KROBody* body);
  // Cleans the temporary boolean data of the bodies (null ones skipped).
  void CleanTemporary(std::initializer_list<KROBody*> bodies);
  // Reports the cut cells (the duplicated cutting body's edges for shells,
  // vertices for wires): deleted when they are not to report in the
  // target, created when the report knows nothing of them.
  void ReportCutCells(int dimension);
  void ForgetOriginalCuts(KRODomain* image);
  // The duplicated cutting cells marked the inputs' faces when they were
  // copied: those marks go at the end of a run, failed or not, with the
  // marks of the cutting element's own cells.
  void ForgetDuplicateCuts(std::initializer_list<KROBody*> inputs);
  // The marks the cells of the cutting bodies left on the inputs' faces.
  void ForgetCuts(std::initializer_list<KROBody*> cutting, std::initializer_list<KROBody*> inputs);

  // A group of cells met by the separation, with its location code and
  // number (and the cells' orientations in their domain, when needed).
  struct Group {
    std::vector<KROCell*> cells;
    std::vector<int> orientations;
    int location = 0;
    int pack = 0;
  };
  // Keeps the group (appending it with its orientations and storing its
  // cells with its side) or reports it deleted; answers the cells kept.
  int TakeGroup(const Group& group, bool retained, KROListPtrKROCell& kept, std::vector<int>& orientations);

  KROBody* _OriginalCuttingBody = nullptr;
  KROBody* _DuplicatedCuttingBody = nullptr;
  KROBody* _DisconnectBody = nullptr;
  KROSmartBodyDuplicator* _OperandDuplicator = nullptr;
  KROSmartBodyDuplicator* _CuttingDuplicator = nullptr;
  KROListPtrKROCell _UndeterminedCells;
  KROListPtrKROCell _SeparatedCells;
  std::vector<int> _CellSides;
  std::vector<int> _CellPackNumbers;
  KROListPtrKROBody _BodiesToRemove;
  short _PackNumber = 0;
  // The vertices where the cut closed wires close, reported made.
  std::vector<KROCell*> _ClosureVertices;
  bool _PlaceUntouched = false;
  std::vector<Group> _SidedGroups;
  std::vector<Group> _UntouchedGroups;
  // Faces of the copies replaced by their pieces.
  std::vector<KROFace*> _ReplacedFaces;
};

#endif
