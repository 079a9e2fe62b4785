// Ribbon initialisations and the manager of several candidate initial
// solutions. An initialisation keeps the ribbons it seeds (the last one
// current) and the macro tool they share; cleaning up deletes the ribbons
// before the macro tool, since the ribbons' nuplets use its tools. The
// manager's coverage test: a candidate solution is covered when each of
// its nuplets inside its supports is already held by a computed ribbon.
#include "KRORibInit.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "KROCellHashTable.h"
#include "KROError.h"
#include "KROPLXJournalList.h"
#include "KRORibErrors.h"
#include "KRORibInputs.h"
#include "KRORibTopOp.h"
#include "KRORlmClasses.h"
#include "KROTopRib.h"
#include "KROTopRibMacroTool.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibTool.h"

namespace {

// "FilletInternalError": an edge to keep without image, supports that
// cannot be updated, a second macro tool.
constexpr unsigned int kRibInternal = 0x20006;

}  // namespace

KRORibInit::KRORibInit(KROPLXJournalList* journal, KROBody* body) : _body(body), _journal(journal) {
  _skinOptions.SetOption(3, 1);
  // These defaults hold until SetSkinOptions: the end shell function is replaced if a new one is
  // given, while the numbered options are overwritten in any case.
  _skinOptions.SetEndShellFunction(&KROPlanarRibMaker::CreatePlanarShell);
}

KRORibInit::~KRORibInit() {
  // An exception leaving a destructor would end the program, so a KRO error is cloned and reported
  // instead. The call is qualified because the derived part of the object is already gone at this
  // point.
  try {
    KRORibInit::CleanUp();
  } catch (const KROErrorThrow& e) {
    KROReportMisuse(e.Get()->CloneSelf());
  }
}

KROTopRib* KRORibInit::GetRib(int32_t) { return _ribbon; }

// The first call hands out the current ribbon. Later ones depend on StillValidInitalSolution,
// whose version here answers false, so the sequence is one ribbon and then null.
KROTopRib* KRORibInit::GetNextRib() {
  if (_nextRibState == 0) {
    _nextRibState = 1;
    return _ribbon;
  }
  return StillValidInitalSolution(nullptr) ? _ribbon : nullptr;
}

void KRORibInit::Run() {
  // The body the ribbons roll on: live in its factory and, with an
  // operator, in the factory of the operator's body; checked before
  // anything is made.
  KROGeoFactory* factory = _body ? _body->GetFactory() : nullptr;
  if (_ribTopOp && _ribTopOp->GetBody()) factory = _ribTopOp->GetBody()->GetFactory();
  // A null body is refused here as well, since KRORibIsLive answers false for it.
  if (!KRORibIsLive(_body, factory)) KRO_RIB_RAISE_INTERNAL();
  Init();
}

void KRORibInit::CleanUp() {
  for (int32_t i = 1; i <= _ribbons.Size(); ++i) {
    delete _ribbons[i];
    _ribbons[i] = nullptr;
  }
  _ribbons.RemoveAll();
  // A macro tool set from outside belongs to the caller and is merely forgotten; one given through
  // SetMacroTool is deleted. With the pointers reset and the list emptied, the destructor can run
  // this again after an explicit call.
  if (!_externalMacroTool) delete _macroTool;
  _macroTool = nullptr;
  _externalMacroTool = 0;
  _body = nullptr;
  _ribbon = nullptr;
  _edgeReporting = nullptr;
  _journal = nullptr;
  _ribTopOp = nullptr;
}

void KRORibInit::Update(KROPLXJournalList*) {}

void KRORibInit::Update(KROBody*, KROPLXJournalList* journal, KROCellHashTable* table) {
  KROListPtrKROEdge& edges = GetKeepEdges();
  // The count is taken before the loop because images are appended to the same list, and these
  // must not be looked up in the journal themselves.
  const int32_t n = edges.Size();
  for (int32_t i = 1; i <= n; ++i) {
    const KROListPtrKROGeometry images = journal ? journal->FindLasts(edges[i]) : KROListPtrKROGeometry();
    if (images.Size() == 0) KRO_RIB_RAISE(kRibInternal);
    bool replaced = false;
    for (int32_t k = 1; k <= images.Size(); ++k) {
      KROEdge* image = dynamic_cast<KROEdge*>(images[k]);
      if (!image || !table || !table->Locate(image)) continue;
      // The first image found in the table takes the place of the old edge and the others go to
      // the end. If E became A, B and C, the list (E, F) turns into (A, F, B, C) before F is
      // handled.
      if (!replaced) {
        edges[i] = image;
        replaced = true;
      } else {
        edges.Append(image);
      }
    }
  }
}

void KRORibInit::UpdateSupports(const KROListPtrKROBody&, KROBody*, const KROListPtrKRODomain&,
                                const KROListPtrKRODomain&) {
  KRO_RIB_RAISE(kRibInternal);
}

KROEdgeRibbon* KRORibInit::GetRibbon() { return nullptr; }
void KRORibInit::SetRibbon(KROEdgeRibbon*) {}
bool KRORibInit::IsMatching(KROTopRibNuplet*) { return false; }
int KRORibInit::IsCovered(int32_t, KROTopRib*) { return 0; }
int KRORibInit::IsInitCell(KROCell*) { return 0; }
bool KRORibInit::StillValidInitalSolution(int*) { return false; }

void KRORibInit::SetSkinOptions(const KROBlendParams& options) {
  for (int i = 1; i <= KROBlendParams::NbOptions; ++i) _skinOptions.SetOption(i, options.GetOption(i));
  // Functions replace the current ones when they are given, and edges to keep are added to those
  // already present. A second call therefore accumulates edges.
  if (options.GetEndShellFunction()) _skinOptions.SetEndShellFunction(options.GetEndShellFunction());
  if (options.GetReconfigFillFunction()) _skinOptions.SetReconfigFillFunction(options.GetReconfigFillFunction());
  if (options.GetEdgesToKeep().Size() > 0) _skinOptions.GetEdgesToKeep().Append(options.GetEdgesToKeep());
  // The code is worked out after the merge, from the final values of options 2 and 3: both must be
  // 1 to give 3. Outside skin mode it is left alone.
  if (_skinMode) _skinCode = _skinOptions.GetOption(2) == 1 && _skinOptions.GetOption(3) == 1 ? 3 : 0;
}

void KRORibInit::RecordInternalEdges(KROPLXJournalList* journal) {
  if (!_ribbon) KRO_RIB_RAISE_INTERNAL();
  // A journal passed in takes precedence over the one kept from the constructor.
  _ribbon->SetRecordInnerEdges(journal ? journal : _journal);
}

void KRORibInit::SetRibTopOp(KRORibTopOp* op) {
  _ribTopOp = op;
  LinkMacroToolToOperator();
}

void KRORibInit::LinkMacroToolToOperator() {
  // All three setters call this, so the operator and the macro tool may be set in either order. A
  // tool already linked to an operator keeps that link.
  if (_ribTopOp && _macroTool && !_macroTool->GetRibTopOp()) _macroTool->SetRibTopOp(_ribTopOp);
}

void KRORibInit::SetExternalMacroTool(KROTopRibMacroTool* macroTool) {
  if (_macroTool) KRO_RIB_RAISE(kRibInternal);
  _macroTool = macroTool;
  _externalMacroTool = 1;
  LinkMacroToolToOperator();
}

void KRORibInit::SetMacroTool(KROTopRibMacroTool* macroTool) {
  if (_macroTool) KRO_RIB_RAISE(kRibInternal);
  _macroTool = macroTool;
  _externalMacroTool = 0;
  LinkMacroToolToOperator();
}

void KRORibInit::AddRib(KROTopRib* ribbon) {
  if (!ribbon) KRO_RIB_RAISE_INTERNAL();
  // A ribbon already listed just becomes current again. Listing it twice would make CleanUp delete
  // it twice.
  if (_ribbons.Locate(ribbon) == 0) _ribbons.Append(ribbon);
  _ribbon = ribbon;
}

// ---- covered solutions

void InitalSolutionAnalysis(KROTopRib* ribbon, KROListPtrKROTopRibNuplet* const* lists, int32_t count,
                            KRORawCollint& indices, const KROListPtrKROTopRibNuplet* excluded) {
  if (!ribbon) KRO_RIB_RAISE_INTERNAL();
  // Indices are 0-based and appended without clearing, so several ribbons can add to one result. A
  // null or empty list counts as covered.
  for (int32_t k = 0; k < count; ++k) {
    const KROListPtrKROTopRibNuplet* list = lists[k];
    bool covered = true;
    for (int32_t i = 1; list && covered && i <= list->Size(); ++i) {
      KROTopRibNuplet* n = (*list)[i];
      // The inside bit is tested on its own: a solution type of 5 (inside and along) must be held
      // by the ribbon, while 4 (along) is passed over.
      if (n && (n->GetSolType() & KRORibSolInside) && !ribbon->Contains(n, excluded)) covered = false;
    }
    if (covered) indices.Append(k);
  }
}

KRORibMultiInitManager::KRORibMultiInitManager(KROTopRib* ribbon, const KROListPtrKROTopRib* others, int32_t count,
                                               int32_t chosen, KRORawCollint* firsts, KRORawCollint* lasts,
                                               KROListPtrKROTopRibNuplet* lists)
    : _ribbon(ribbon), _count(count), _chosen(chosen), _firsts(firsts), _lasts(lasts), _lists(lists) {
  // The main ribbon is left out of the copy because CheckAndCleanInits analyses it separately. A
  // list of one ribbon is not kept at all.
  if (others && others->Size() > 1) {
    _others.reset(new KROListPtrKROTopRib);
    for (int32_t i = 1; i <= others->Size(); ++i)
      if ((*others)[i] && (*others)[i] != ribbon) _others->Append((*others)[i]);
  }
  WatchMacroTools();
}

void KRORibMultiInitManager::WatchMacroTools() {
  for (int32_t k = 0; _lists && k < _count; ++k) {
    if (k == _chosen) continue;
    const KROListPtrKROTopRibNuplet& list = _lists[k];
    for (int32_t i = 1; i <= list.Size(); ++i) {
      KROTopRibNuplet* n = list[i];
      if (!n || !n->HasTool()) continue;
      KROTopRibMacroTool* macro = n->GetTool()->GetMacroTool();
      // Several nuplets can share a macro tool, and this test registers the manager once per tool.
      if (std::find(_macroTools.begin(), _macroTools.end(), macro) != _macroTools.end()) continue;
      _macroTools.push_back(macro);
      macro->WatchInits(this);
    }
  }
}

void KRORibMultiInitManager::UnwatchMacroTools() {
  for (KROTopRibMacroTool* macro : _macroTools) macro->UnwatchInits(this);
  _macroTools.clear();
}

void KRORibMultiInitManager::ForgetMacroTool(KROTopRibMacroTool* macro, const KROListPtrKROTopRibNuplet& linked) {
  // The tool leaves the list first, so that UnwatchMacroTools does not call it later.
  _macroTools.erase(std::remove(_macroTools.begin(), _macroTools.end(), macro), _macroTools.end());
  std::unordered_set<const KROTopRibNuplet*> gone;
  for (int32_t i = 1; i <= linked.Size(); ++i)
    if (linked[i]) gone.insert(linked[i]);
  if (gone.empty()) return;
  for (int32_t k = 0; _lists && k < _count; ++k) {
    if (k == _chosen) continue;
    KROListPtrKROTopRibNuplet& list = _lists[k];
    // Going backwards keeps the positions still to be visited valid while entries are removed. The
    // nuplets are taken off the lists here, not deleted.
    for (int32_t i = list.Size(); i >= 1; --i)
      if (gone.count(list[i]) != 0) list.RemovePosition(i);
  }
}

KRORibMultiInitManager::~KRORibMultiInitManager() {
  try {
    CleanUp();
  } catch (const KROErrorThrow& e) {
    KROReportMisuse(e.Get()->CloneSelf());
  }
}

KROListPtrKROTopRibNuplet* KRORibMultiInitManager::GetSolution(int32_t index) const {
  // The pointer leads into the manager's own array and no longer holds after CleanUp.
  return _lists && index >= 0 && index < _count ? &_lists[index] : nullptr;
}

namespace {

void DeleteNuplets(KROListPtrKROTopRibNuplet& list) {
  for (int32_t i = 1; i <= list.Size(); ++i) {
    delete list[i];
    list[i] = nullptr;
  }
  list.RemoveAll();
}

}  // namespace

unsigned char KRORibMultiInitManager::CheckAndCleanInits(bool force) {
  // The other solutions, by their position among all.
  std::vector<KROListPtrKROTopRibNuplet*> others;
  // The chosen solution is skipped, so positions in this vector differ from those in _lists: with
  // four solutions and _chosen = 1, position 1 is solution 2. The covered indices refer to this
  // vector, and DestroyRedundantInits must receive the same one.
  for (int32_t k = 0; _lists && k < _count; ++k)
    if (k != _chosen) others.push_back(&_lists[k]);
  const int32_t n = static_cast<int32_t>(others.size());
  bool all = true;
  if (n > 0) {
    KRORawCollint covered;
    if (_ribbon) InitalSolutionAnalysis(_ribbon, others.data(), n, covered);
    // The other ribbons are consulted when the main one leaves a solution uncovered. A solution
    // counts when one ribbon covers it entirely; parts held by different ribbons are not added up.
    if (covered.Size() < n && _others) {
      for (int32_t r = 1; r <= _others->Size(); ++r)
        if ((*_others)[r]) InitalSolutionAnalysis((*_others)[r], others.data(), n, covered);
      // Several ribbons may cover the same solution, and duplicates would spoil the comparison
      // with n below.
      covered.RemoveDuplicates();
    }
    all = covered.Size() == n;
    DestroyRedundantInits(covered, others.data(), n);
  }
  // With force the manager is emptied even if some solutions are uncovered, and the return value
  // still reports that. Without other solutions the answer is 1.
  if (all || force) CleanUp();
  return all ? 1 : 0;
}

void KRORibMultiInitManager::DestroyRedundantInits(const KRORawCollint& covered,
                                                   KROListPtrKROTopRibNuplet* const* lists, int32_t count) {
  for (int32_t i = 1; i <= covered.Size(); ++i) {
    const int32_t k = covered[i];
    if (k >= 0 && k < count && lists[k]) DeleteNuplets(*lists[k]);
  }
}

void KRORibMultiInitManager::CleanUp() {
  // The macro tools are told first, while their list is intact and before nuplets are deleted.
  UnwatchMacroTools();
  _ribbon = nullptr;
  _others.reset();
  _firsts.reset();
  _lasts.reset();
  if (_lists) {
    // The chosen solution's nuplets survive; just the array that listed them is freed.
    for (int32_t k = 0; k < _count; ++k)
      if (k != _chosen) DeleteNuplets(_lists[k]);
    delete[] _lists;
    _lists = nullptr;
  }
  // With these values and null lists, GetSolution returns null and the call from the destructor
  // finds nothing more to delete.
  _chosen = -1;
  _count = 0;
}
