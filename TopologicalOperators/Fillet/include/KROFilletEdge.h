#ifndef KROFilletEdge_h
#define KROFilletEdge_h
// The initialisation of an edge fillet: from the request's initial edge and
// its two faces it makes the constant fillet's macro tool, asks the ribbon
// framework for the first steps rolling between the two faces, sorts each
// solution's steps into packets, keeps the solution whose steps match the
// request's edges best and puts the matching steps into a blend ribbon
// ready to propagate. An initial edge that gives nothing hands over to the
// next untried edge of the chain.
//
// Errors (TopologicalOperatorsInternalError): 0x20002 a request without
// radius, without initial edge, or whose initial or next edge does not
// have exactly two faces; 0x20006 a match asked without initial edge or
// request. KROTopOpIntError 23 for a confusion update without ribbon.
#include <cstdint>
#include <memory>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KRORawColl.h"
#include "KRORibInit.h"

class KROBlendRib;
class KROEdgeRibbon;

// One packet of consecutive candidate steps (1-based indices into the
// candidates, 0 when unset).
struct KROFilletPaquage {
  int32_t first = 0, last = 0, firstIn = 0, lastIn = 0, firstConfused = 0, lastConfused = 0;
};

class KRO_BREPOPS_EXPORT KROFilletEdge : public KRORibInit {
 public:
  KROFilletEdge(KROEdgeRibbon* request, KROBody* body, KROPLXJournalList* journal);
  ~KROFilletEdge() override;

  void Init() override;
  void CleanUp() override;
  void Update(KROPLXJournalList* journal) override;
  // The edges to keep follow the journal into the table, then the request
  // moves onto the new body (`KROEdgeRibbon::Set`).
  void Update(KROBody* body, KROPLXJournalList* journal, KROCellHashTable* table) override;
  KROEdgeRibbon* GetRibbon() override { return _request; }
  void SetRibbon(KROEdgeRibbon* ribbon) override { _request = ribbon; }
  // A step not out matching the initial edge, else an edge of the chain
  // walked from it (+1, then -1).
  bool IsMatching(KROTopRibNuplet* nuplet) override;
  // 8 when the ribbon's end covers the chain there, 4 when the end step
  // lies on the pair of faces the scan starts from, 0 otherwise.
  int IsCovered(int32_t end, KROTopRib* ribbon) override;
  // The cell's 1-based index among the left adjacent cells, else among the
  // right ones, else 0.
  int IsInitCell(KROCell* cell) override;
  void UpdateSupports(const KROListPtrKROBody& bodies, KROBody* body, const KROListPtrKRODomain& domains,
                      const KROListPtrKRODomain& otherDomains) override;

  // The search proper: between the initial edge's faces, edge after edge;
  // then between faces reached from them across smooth edges; then a
  // secondary solution. True when a ribbon was seeded.
  bool RunInitialisation();
  // The next untried edge of the chain (+1 side first): 1 when there is
  // none, else 0 with the edge and its faces current.
  int FindNextInitialEdge(int& counter);
  bool AdjacentFacesInit();
  // Where no ball fits between the edges' own faces, it may touch a face
  // beyond one of them across a smooth edge (a tube split along its
  // equator, a side split below the rim): the faces reached from the left
  // and right cells across smooth edges, level after level on each side,
  // are paired (the nearer levels first) until a pair gives steps inside
  // their faces that match an edge of the chain within the ball's
  // diameter. Constant fillets only. True when a ribbon was seeded.
  bool TangentFacesInit();
  // Records the pair as adjacent cells: 1 as given, 2 reversed (seen on
  // the opposite sides before), 4 nothing (both already opposite).
  int SetLeftAndRightAdjCells(KROCell* first, KROCell* second);
  // 0 no match, 1 a match on steps inside their supports, 2 on confused
  // steps only; `distance` and `second` the best so far, updated.
  int RibbonAnalysis(const KROListPtrKROEdge& edges, int32_t count, KROListPtrKROTopRibNuplet& candidates,
                     int32_t start, int32_t end, double& distance, double& second, int32_t& first, int32_t& last,
                     int32_t& firstChosen, int32_t& lastChosen);
  // The packets of candidates start..end; the number of steps inside and
  // the packet (1-based) of the last run inside.
  static std::vector<KROFilletPaquage> SortListOfNuplets(KROListPtrKROTopRibNuplet& candidates, int32_t start,
                                                         int32_t end, int32_t& inCount, int32_t& lastInPacket);
  void LocalConfusionUpdate(KROBlendRib* ribbon);

  KROEdge* GetInitialEdge() const { return _initialEdge; }
  int GetOrientationTuning() const { return _orientationTuning; }
  const KROListPtrKROFace& GetBoundingFaces();
  const KROListPtrKROCell& GetLeftAdjCells() const { return _left; }
  const KROListPtrKROCell& GetRightAdjCells() const { return _right; }

 protected:
  // The constant fillet's macro tool on the initial edge's faces.
  virtual void CreateMacroTool(double radius, int o1, int o2);
  // The cells the first step's supports are sought on, in support order:
  // the two bounding faces.
  virtual std::vector<void*> InitialCells();
  void SetInitialEdge(KROEdge* edge) { _initialEdge = edge; }
  void SetBoundingFaces(KROFace* first, KROFace* second);
  KROListPtrKROBody& SupportBodies() { return _bodies; }
  KROListPtrKRODomain& SupportDomains() { return _domains; }
  KRORawCollint& SupportOrientations() { return _orientations; }

 private:
  // Puts the chosen solution's steps first..last into a ribbon (the current
  // one when empty, else a new one); the other solutions' steps go.
  void SetInitSolution(int32_t count, KROListPtrKROTopRibNuplet* solutions, const std::vector<int32_t>& firsts,
                       const std::vector<int32_t>& lasts, int32_t chosen, bool secondary);
  KROBlendRib* NewRibbon();
  void DeleteSecondaryRibbons();

  KROEdgeRibbon* _request;
  KROEdge* _initialEdge = nullptr;
  int _orientationTuning = 0;
  KROListPtrKROFace _bounding;
  KROListPtrKROCell _left, _right;
  KROListPtrKROEdge _tried;
  std::vector<std::unique_ptr<KROBlendRib>> _secondary;
  KROListPtrKROBody _bodies;
  KROListPtrKRODomain _domains;
  KRORawCollint _orientations;
};

#endif
