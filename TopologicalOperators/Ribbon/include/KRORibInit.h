#ifndef KRORibInit_h
#define KRORibInit_h
// A ribbon initialisation: one input of a ribbon operator (an edge chain,
// a face pair, a wire, a set of faces). It seeds its ribbons, owns them and
// (unless it was given one) their macro tool, and carries the skin options
// the ribbons' faces are built with. Each ribbon-based operation derives
// its own initialisation and implements Init.
//
// The multi-initialisation manager: when a ribbon had several candidate
// initial solutions, it finds, once the ribbon is computed, the other
// solutions that computed ribbons already cover and deletes them, so that
// they do not seed duplicate ribbons.
#include <cstdint>
#include <memory>
#include <vector>

#include "KROBlendParams.h"
#include "KROBody.h"
#include "KROBrepOpsExport.h"
#include "KRODomain.h"
#include "KRORawColl.h"
#include "KRORibLists.h"
#include "KROTopRibObject.h"

class KROCell;
class KROCellHashTable;
class KROEdgeRibbon;
class KROPLXJournalList;
class KRORibTopOp;
class KROTopRib;
class KROTopRibMacroTool;
class KROTopRibNuplet;

class KRO_BREPOPS_EXPORT KRORibInit : public KROTopRibObject {
 public:
  // Skin options 1, 1, 1, 0, 0 with the planar end-shell function; no
  // operator, ribbon, macro tool or edge reporting.
  KRORibInit(KROPLXJournalList* journal, KROBody* body);
  // The initialisation owns its ribbons and its macro tool: never copied.
  KRORibInit(const KRORibInit&) = delete;
  KRORibInit& operator=(const KRORibInit&) = delete;
  // CleanUp. Never raises.
  ~KRORibInit() override;

  // The current ribbon, whatever the index.
  virtual KROTopRib* GetRib(int32_t index);
  // The current ribbon on the first call; afterwards the current ribbon
  // only while StillValidInitalSolution answers true, else null.
  virtual KROTopRib* GetNextRib();
  // Init, once the body is known to be live in its factory (and in the
  // factory of the operator's body when there is an operator): error 23
  // otherwise, before anything is made.
  virtual void Run();
  // Finds the initial nuplets and creates the ribbons.
  virtual void Init() = 0;
  // Deletes the ribbons, the macro tool unless it came from outside, and
  // forgets the macro tool, body, current ribbon, journals and operator.
  virtual void CleanUp();
  // Does nothing.
  virtual void Update(KROPLXJournalList* journal);
  // Moves the edges to keep onto a new body: each is replaced by its first
  // last image (in the journal) that the table holds, the further such
  // images appended. An edge without image raises 0x20006.
  virtual void Update(KROBody* body, KROPLXJournalList* journal, KROCellHashTable* table);
  // Raises 0x20006 (initialisations that support it override it).
  virtual void UpdateSupports(const KROListPtrKROBody& bodies, KROBody* body, const KROListPtrKRODomain& domains,
                              const KROListPtrKRODomain& otherDomains);
  // No edge ribbon here: null, and setting one does nothing.
  virtual KROEdgeRibbon* GetRibbon();
  virtual void SetRibbon(KROEdgeRibbon* ribbon);
  virtual bool IsMatching(KROTopRibNuplet* nuplet);
  virtual int IsCovered(int32_t index, KROTopRib* ribbon);
  virtual int IsInitCell(KROCell* cell);
  virtual bool StillValidInitalSolution(int* out);

  // The operator running the initialisation; its macro tool, when it has
  // no operator yet, takes this one (the owner of the complementary faces).
  void SetRibTopOp(KRORibTopOp* op);
  KRORibTopOp* GetRibTopOp() const { return _ribTopOp; }
  unsigned char Done() const { return _done; }
  void SetDone() { _done = 1; }
  // Copies the five options; the end-shell function and the further option
  // only when given; appends the edges to keep; in skin mode, the skin code
  // is 3 when options 2 and 3 are both 1, else 0.
  void SetSkinOptions(const KROBlendParams& options);
  KROBlendParams& GetSkinOptions() { return _skinOptions; }
  unsigned char GetSkinMode() const { return _skinMode; }
  int32_t GetSkinCode() const { return _skinCode; }
  void SetEdgeReporting(KROPLXJournalList* journal) { _edgeReporting = journal; }
  KROPLXJournalList* GetEdgeReporting() const { return _edgeReporting; }
  // The current ribbon records its inner edges in the journal given, else
  // in the initialisation's journal; error 23 without a current ribbon.
  void RecordInternalEdges(KROPLXJournalList* journal);
  // Uses a macro tool given from outside (not deleted by CleanUp); 0x20006
  // when a macro tool is already set.
  void SetExternalMacroTool(KROTopRibMacroTool* macroTool);
  KROListPtrKROEdge& GetKeepEdges() { return _skinOptions.GetEdgesToKeep(); }

  KROBody* GetBody() const { return _body; }
  KROPLXJournalList* GetJournal() const { return _journal; }
  KROTopRibMacroTool* GetMacroTool() const { return _macroTool; }
  int32_t GetNbRibs() const { return _ribbons.Size(); }

 protected:
  // The derived Init's own macro tool, deleted by CleanUp; 0x20006 when a
  // macro tool is already set.
  void SetMacroTool(KROTopRibMacroTool* macroTool);
  // Takes the ribbon into the initialisation's keeping; it becomes the
  // current ribbon.
  void AddRib(KROTopRib* ribbon);
  void SetSkinMode(unsigned char mode) { _skinMode = mode; }

 private:
  void LinkMacroToolToOperator();
  KRORibTopOp* _ribTopOp = nullptr;
  KROTopRib* _ribbon = nullptr;
  KROBody* _body;
  KROTopRibMacroTool* _macroTool = nullptr;
  int32_t _externalMacroTool = 0;
  KROPLXJournalList* _journal;
  int32_t _skinCode = 0;
  unsigned char _skinMode = 0;
  int32_t _nextRibState = 0;
  KROListPtrKROTopRib _ribbons;
  KROBlendParams _skinOptions;
  KROPLXJournalList* _edgeReporting = nullptr;
  unsigned char _done = 0;
};

// The indices (from 0) of the solution lists that the ribbon covers: those
// of which no nuplet inside its supports (solution bit 1) is missing from
// the ribbon (KROTopRib::Contains, `excluded` passed as its list),
// appended to `indices`.
KRO_BREPOPS_EXPORT void InitalSolutionAnalysis(KROTopRib* ribbon, KROListPtrKROTopRibNuplet* const* lists,
                                               int32_t count, KRORawCollint& indices,
                                               const KROListPtrKROTopRibNuplet* excluded = nullptr);

class KRO_BREPOPS_EXPORT KRORibMultiInitManager {
 public:
  // Takes the index collections and the array of solution lists (made with
  // new[], with their nuplets). Of the other ribbons (when more than one is
  // given) it keeps a copy without the ribbon itself.
  KRORibMultiInitManager(KROTopRib* ribbon, const KROListPtrKROTopRib* others, int32_t count, int32_t chosen,
                         KRORawCollint* firsts, KRORawCollint* lasts, KROListPtrKROTopRibNuplet* lists);
  // The manager owns its collections and lists: never copied.
  KRORibMultiInitManager(const KRORibMultiInitManager&) = delete;
  KRORibMultiInitManager& operator=(const KRORibMultiInitManager&) = delete;
  // CleanUp. Never raises.
  ~KRORibMultiInitManager();

  // Whether every other solution is covered by the ribbon or by one of the
  // other ribbons; the covered ones are deleted. Cleans up when all are
  // covered, or when forced.
  unsigned char CheckAndCleanInits(bool force);
  // Deletes the nuplets of the covered lists (indices into `lists`, from 0,
  // the manager's own lists) and empties them.
  void DestroyRedundantInits(const KRORawCollint& covered, KROListPtrKROTopRibNuplet* const* lists, int32_t count);
  // Forgets the ribbon, frees the collections, deletes the nuplets of every
  // list but the chosen one and frees the lists.
  void CleanUp();

  int32_t GetNbSolutions() const { return _count; }
  int32_t GetChosenSolution() const { return _chosen; }
  KROListPtrKROTopRibNuplet* GetSolution(int32_t index) const;

  // Called by a macro tool being deleted: the nuplets linked to it (`linked`,
  // deleted by it) leave the lists, and the manager stops watching it.
  void ForgetMacroTool(KROTopRibMacroTool* macro, const KROListPtrKROTopRibNuplet& linked);

 private:
  // Watches the macro tools of the nuplets the manager may delete.
  void WatchMacroTools();
  void UnwatchMacroTools();

  KROTopRib* _ribbon;
  std::unique_ptr<KROListPtrKROTopRib> _others;
  int32_t _count;
  int32_t _chosen;
  std::unique_ptr<KRORawCollint> _firsts;
  std::unique_ptr<KRORawCollint> _lasts;
  KROListPtrKROTopRibNuplet* _lists;
  std::vector<KROTopRibMacroTool*> _macroTools;
};

#endif
