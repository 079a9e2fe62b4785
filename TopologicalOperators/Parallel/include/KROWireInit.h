#ifndef KROWireInit_h
#define KROWireInit_h
// The initialisation of the ribbons that follow one guiding wire lying on a
// support shell. It walks the wire edge by edge, finds the face of the
// support shell that carries each edge, asks the ribbon framework for the
// initial nuplets on that (edge, face) pair and keeps the first acceptable
// solution as the seed of a ribbon; an edge already covered by a ribbon,
// or one without a seed on the faces tried so far, moves the search to the
// faces of the next adjacency level or to the next edge.
//
// Concrete initialisations (the parallel's, the corner's) override Init:
// they build their macro tool first. Ribbons are parallel ribbons.
#include <cstdint>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KRORibInit.h"
#include "KRORibLists.h"

class KROBody;
class KROCell;
class KRODomain;
class KROFace;
class KROShell;
class KROTopRibMacroTool;

class KRO_BREPOPS_EXPORT KROWireInit : public KRORibInit {
 public:
  // One support (both sides the same body and shell).
  KROWireInit(KROPLXJournalList* journal, KROBody* ribbonBody, KROBody* wireBody, KRODomain* wire,
              KROBody* supportBody, KROShell* supportShell);
  KROWireInit(KROPLXJournalList* journal, KROBody* ribbonBody, KROBody* wireBody, KRODomain* wire,
              KROBody* firstBody, KROShell* firstShell, KROBody* secondBody, KROShell* secondShell);
  // The initialisation owns its support lists, its solutions and its
  // working body: never copied.
  KROWireInit(const KROWireInit&) = delete;
  KROWireInit& operator=(const KROWireInit&) = delete;
  ~KROWireInit() override;

  // The seed made by Init on the first call; then the ribbons seeded by the
  // further solutions, then by the following edges and faces; null when
  // none is left.
  KROTopRib* GetNextRib() override;
  // The first edge of the wire on the face that carries it.
  void Init() override;

  // The nuplets of the solutions not handed out and the ribbon waiting for
  // its seed go first (they are linked to the macro tool, which deletes
  // the nuplets still linked to it when it goes), then the ribbons and the
  // macro tool; no solution nor ribbon is left.
  void CleanUp() override;

  // Derived initialisations check their inputs here.
  virtual void CheckBodies();
  // Removes the working body.
  virtual void CleanBodies();
  virtual unsigned char FirstFaceInit();
  virtual unsigned char OtherFacesInit();
  // The face of the second support shell carrying the current edge, else
  // its first face.
  virtual KROFace* FindFaceSupport(int16_t* geometryOrientation, int16_t* faceOrientation);
  // A new parallel ribbon on the macro tool.
  virtual KROTopRib* CreateNewRib(KROTopRibMacroTool* macroTool);
  // The 1-based position of the first nuplet of the solution whose solution
  // type on support 2 is inside or along (written to start and end), 0 when
  // none.
  virtual int32_t RibbonAnalysis(KROListPtrKROTopRibNuplet& solution, int32_t& start, int32_t& end);
  // Chooses among the solutions from the first to examine: the first one
  // RibbonAnalysis accepts and no ribbon contains seeds the last ribbon.
  virtual unsigned char InitValidation();

  // The face of the shell carrying the cell: the one whose surface the
  // cell's geometry names (a pcurve of its edge curve, a point on it), else
  // the first face holding the cell's middle point within the resolution.
  // The orientations as FindFaceSupportInShell gives them.
  static KROFace* FaceCarrying(KROCell* cell, KROShell* shell, int16_t* geometryOrientation,
                               int16_t* faceOrientation);
  KROBody* GetWireBody() const { return _wireBody; }
  KRODomain* GetWire() const { return _wire; }
  KROBody* GetFirstSupportBody() const { return _firstBody; }
  KROShell* GetFirstSupportShell() const { return _firstShell; }
  KROBody* GetSupportBody() const { return _secondBody; }
  KROShell* GetSupportShell() const { return _secondShell; }
  KROCell* GetCurrentEdge() const { return _currentEdge; }
  KROFace* GetCurrentFace() const { return _currentFace; }
  int32_t GetChosenSolution() const { return _chosen; }
  int32_t GetNbSolutions() const { return _count; }
  // The ribbons seeded so far, in order (owned by the initialisation).
  const std::vector<KROTopRib*>& GetRibs() const { return _ribs; }

 protected:
  // The scratch body the ribbons put their tracks in, made on first call in
  // the factory of the ribbon body.
  KROBody* GetWorkingBody();
  // The support orientations of the next initial search (edge, face).
  void SetSupportOrientations(int edge, int face) {
    _edgeOrientation = edge;
    _faceOrientation = face;
  }
  // The ribbon waiting for its seed (made by CreateNewRib, not yet kept).
  void SetPendingRib(KROTopRib* rib);
  void SetCurrent(KROCell* edge, KROFace* face) {
    _currentEdge = edge;
    _currentFace = face;
  }
  // The position (from 1) of the current edge in the wire.
  int32_t CurrentEdgeIndex() const;

 private:
  // Initial nuplets on the current edge and the face, appended to the
  // solutions.
  void FindInitialNuplets(KROFace* face);
  // The faces next to the current level across smooth edges, not visited
  // yet; true when there are some.
  bool NewAdjLevelInit(const KROListPtrKROCell& current, const KROListPtrKROCell& visited,
                       KROListPtrKROCell& next) const;
  // Whether one of the nuplets of the solution lies in a ribbon.
  bool BelongToARib(int32_t index) const;
  // Whether the ribbons handed out cover the current edge from end to end.
  bool CellBelongToARib() const;
  void DeleteSolution(int32_t index);
  void DeletePending();
  // Every solution list deleted with its nuplets, the pending ribbon too.
  void DropSolutions();

  KROBody* _wireBody;
  KRODomain* _wire;
  KROBody* _firstBody;
  KROShell* _firstShell;
  KROBody* _secondBody;
  KROShell* _secondShell;
  KROCell* _currentEdge = nullptr;
  KROFace* _currentFace = nullptr;
  int _edgeOrientation = 1;
  int _faceOrientation = 1;
  KROListPtrKROTopRibNuplet* _solutions = nullptr;
  int32_t _count = 0;
  std::vector<int32_t> _firsts, _lasts;
  int32_t _chosen = -1;
  int32_t _firstToExamine = 0;
  int32_t _allFacesDone = 0;
  int32_t _handedOut = 0;
  KROBody* _workingBody = nullptr;
  KROTopRib* _pending = nullptr;
  std::vector<KROTopRib*> _ribs;
};

#endif
