// The makers of a draft's relimitation ribbons.
#include "KROCreatDrftRlmRib.h"

#include <algorithm>

#include "KROBody.h"
#include "KROComplFace.h"
#include "KRODomain.h"
#include "KRODrftRib.h"
#include "KRODrftRlmInitOnClosedRibbon.h"
#include "KROLoop.h"
#include "KRORelimCandidateFaces.h"
#include "KRORibTopOp.h"
#include "KROTopRibUtilities.h"
#include "KROTopSharpness.h"
#include "KROTopTools.h"
#include "KROTopologicalUtilities.h"
#include "KROEdge.h"
#include "KROError.h"
#include "KRORlmMacroTool.h"
#include "KRORlmRib.h"
#include "KROTopOpErrors.h"
#include "KROTopRibMacroTool.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibSupport.h"

namespace {

[[noreturn]] void RaiseBadTopology() {
  (new KROTopOpIntError(15, "TopOpIntBadTopology", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
  __builtin_unreachable();
}

}  // namespace

// Takes the bodies, shell and skin from the ribbon and its macro tool. None of them becomes owned
// here; Clean just drops the pointers.
KROCreatDrftRlmRib::KROCreatDrftRlmRib(KRODrftRib* ribbon, int16_t side, bool closed)
    : _ribbon(ribbon), _side(side), _closed(closed) {
  KROTopRibMacroTool* macro = ribbon->GetMacroTool();
  _creationBody = macro->GetCreationBody();
  _supportBody = macro->GetSupportBody(1);
  _supportShell = macro->GetSupportDomain(1);
  _skin = ribbon->GetSkin();
  // The neutral faces and their equivalents are gathered for ribbon type 0 alone. Run declares
  // them to the macro tool as faces that must not relimit.
  if (ribbon->GetDraftRibbonType() == 0) {
    _neutralFaces = ribbon->GetListOfNeutralFaces();
    for (KROFace* face : ribbon->GetListOfEquivNeutralFaces()) _neutralFaces.push_back(face);
  }
}

// Within this destructor the call reaches this class's Clean, even for a derived object. A derived
// class with more to free has to do so in its own destructor.
KROCreatDrftRlmRib::~KROCreatDrftRlmRib() { Clean(); }

// Hands the tool to the caller, or null if Run worked with a tool set beforehand. The ribbons
// released separately still refer to it, so it must outlive them.
KRORlmMacroTool* KROCreatDrftRlmRib::ReleaseRlmMacroTool() { return _ownMacroTool.release(); }

// The swap leaves _created empty, so Clean no longer deletes the ribbons that the caller now owns.
std::vector<KRORlmRib*> KROCreatDrftRlmRib::ReleaseCreatedRibs() {
  std::vector<KRORlmRib*> ribs;
  ribs.swap(_created);
  return ribs;
}

void KROCreatDrftRlmRib::Clean() {
  _starts.clear();
  _ends.clear();
  // The ribbons before the macro tool they are linked to.
  _firstRibbon.reset();
  for (KRORlmRib* rib : _created) delete rib;
  _created.clear();
  // These are plain pointers to lists held elsewhere; neither the lists nor their nuplets are
  // freed here.
  _lists.clear();
  _bodies.RemoveAll();
  _supportBody = nullptr;
  _supportShell = nullptr;
  _skin = nullptr;
  _macroTool = nullptr;
  _ownMacroTool.reset();
  _parting = nullptr;
}

// Frees what was built before raising. It does not return, so the checks that call it need no exit
// of their own.
void KROCreatDrftRlmRib::CleanAndRaise() {
  Clean();
  RaiseBadTopology();
}

void KROCreatDrftRlmRib::ResetData() {
  _mainCells.RemoveAll();
  _complCells.RemoveAll();
  _draftCells.RemoveAll();
}

// The common sequence of the makers: set up the macro tool, let the derived class supply support
// cells and initial nuplets, then turn the lists into ribbons. Lists, starts and ends are read by
// the same index and must stay parallel.
void KROCreatDrftRlmRib::Run() {
  _bodies.RemoveAll();
  KROListPtrKRODomain domains;
  for (int position = 1; position <= 2; ++position) {
    // The skin to relimit sits at position _skinIndex and the support at the other. With
    // _skinIndex 2, position 1 gets the support body and shell, position 2 the creation body and
    // the skin.
    _bodies.Append(position == _skinIndex ? _creationBody : _supportBody);
    domains.Append(position == _skinIndex ? _skin : _supportShell);
  }
  if (_macroTool) {
    // A tool already present must relimit the same skin with best type 1. A second Run also comes
    // this way with the tool of the first, so the neutral faces are not added twice.
    if (_macroTool->GetSkinToRlm() != _skinIndex || _macroTool->GetBestType() != 1) CleanAndRaise();
  } else {
    _ownMacroTool.reset(new KRORlmMacroTool(_creationBody, _skinIndex, 1, _bodies, &domains, nullptr));
    _macroTool = _ownMacroTool.get();
    for (KROFace* face : _neutralFaces) _macroTool->AddNonRelimitingFace(face);
  }
  // A seed ribbon that carries the macro tool for the search of initial nuplets; it is not among
  // the created ribbons.
  _firstRibbon.reset(new KRORlmRib(nullptr, 0));
  _firstRibbon->SetMacroTool(_macroTool);
  SetSupportCellsAndOrientations();
  UpdateInitialNuplets();
  UpdateRlmMacroTool();
  for (size_t b = 0; b < _lists.size(); ++b) {
    // Without the container, the first usable list gives the sole ribbon and the remaining lists
    // are left alone.
    if (_firstUsed >= 0 && !_useContainer) break;
    if (b >= _starts.size() || b >= _ends.size()) CleanAndRaise();
    KROListPtrKROTopRibNuplet* list = _lists[b];
    if (!list) continue;
    const int32_t s = _starts[b], e = _ends[b];
    // Bounds are 1-based and inclusive. An empty list or a bound of 0, which marks a failed
    // search, is passed over.
    if (s < 1 || e < 1 || s > list->Size() || e > list->Size()) continue;
    bool contained = false;
    // One nuplet of the range found in an earlier ribbon is enough to make this list a duplicate.
    for (KRORlmRib* rib : _created)
      for (int32_t k = s; k <= e && !contained; ++k) contained = rib->Contains((*list)[k]) != 0;
    if (contained) {
      // The whole list is deleted, not just the tested range: with bounds 2 to 4 in a list of 6,
      // all 6 nuplets go.
      for (int32_t k = 1; k <= list->Size(); ++k) delete (*list)[k];
      list->RemoveAll();
    } else {
      std::unique_ptr<KRORlmRib> rib(new KRORlmRib(nullptr, 0));
      rib->SetMacroTool(_macroTool);
      rib->SetList(*list, s, e, 1);
      // With the container in use, the list is emptied once the ribbon has its range, so freeing
      // the lists later does not touch these nuplets.
      if (_useContainer) list->RemoveAll();
      _created.push_back(rib.release());
    }
    // Zero-based index of the first list used; -1 means that none was.
    if (_firstUsed < 0) _firstUsed = static_cast<int32_t>(b);
  }
  if (_created.empty()) _firstRibbon.reset();
  UpdateExportedPart();
  if (_firstUsed >= 0) UpdateInitRibbons();
}

// Orientation is updated first, before it is passed on to the ribbons. An open ribbon has two ends
// and gets both directions; a closed one gets neither.
void KROCreatDrftRlmRib::UpdateInitRibbons() {
  UpdateOrientForRlmRib();
  for (KRORlmRib* rib : _created) {
    if (!_closed) {
      rib->SetDirection(1);
      rib->SetDirection(-1);
    }
    rib->SetTypeOfRlmRib(4);
    rib->SetOrientation(_ribbonOrientation);
  }
}

// Works on the caller's list as a whole: 5 nuplets give the range 1 to 5. A null or empty list
// gives end 0, and Run then creates no ribbon.
KROCreatDrftRlmRibOnOpenRibbon::KROCreatDrftRlmRibOnOpenRibbon(KRODrftRib* ribbon, int16_t side,
                                                               KROListPtrKROTopRibNuplet* nuplets, bool closed,
                                                               int supportIndex)
    : KROCreatDrftRlmRib(ribbon, side, closed) {
  // An explicit support index wins; 0 means that the ribbon chooses by side, convex for 1 and
  // concave otherwise.
  _skinIndex = supportIndex != 0 ? supportIndex
                                 : (side == 1 ? ribbon->GetConvexRlmDrftSpprtIndex() : ribbon->GetConcavRlmDrftSpprtIndex());
  _lists.push_back(nuplets);
  _starts.push_back(1);
  _ends.push_back(nuplets ? nuplets->Size() : 0);
}

// The tool is chosen from the supports of the first nuplet and given to the whole list, which
// therefore has to lie on supports of the same kinds.
void KROCreatDrftRlmRibOnOpenRibbon::UpdateInitialNuplets() {
  KROListPtrKROTopRibNuplet* list = _lists.front();
  if (!list || list->Size() < 1) return;
  KROTopRibNuplet* first = (*list)[1];
  KROTopRibSupport* supports[2] = {first->GetSupp(1), first->GetSupp(2)};
  KROTopRibTool* tool = _macroTool->GetTool(supports, 2);
  for (int32_t k = 1; k <= list->Size(); ++k) (*list)[k]->SetTool(tool);
}

// Declares the tracks at both ends of the list, on the support that is not relimited, as edges for
// out nuplets. This happens before Run builds the ribbon.
void KROCreatDrftRlmRibOnOpenRibbon::UpdateRlmMacroTool() {
  KROListPtrKROTopRibNuplet* list = _lists.front();
  if (!list || list->Size() < 1) return;
  // Swaps the two indices: 1 gives 2 and 2 gives 1.
  const int other = 3 - _skinIndex;
  auto* first = dynamic_cast<KROEdge*>((*list)[1]->GetTrack(other));
  auto* last = dynamic_cast<KROEdge*>((*list)[list->Size()]->GetTrack(other));
  if (first) _macroTool->AddEdgeForOutNuplet(first);
  // A list of one nuplet, or one that ends on its starting edge, registers that edge once.
  if (last && last != first) _macroTool->AddEdgeForOutNuplet(last);
}

void KROCreatDrftRlmRibOnOpenRibbon::UpdateExportedPart() {
  KRORlmRib* rib = GetFirstAndSoleRlmRib();
  if (!rib) return;
  rib->UpdateExportedPart(1, rib->GetStartOfRib(), rib->GetEndOfRib(), false);
}

// ---- the maker on a closed draft ribbon

KROCreatDrftRlmRibOnClosedRibbon::KROCreatDrftRlmRibOnClosedRibbon(KRODrftRib* ribbon, int16_t side, bool closed,
                                                                   KRORibTopOp* ribTopOp)
    : KROCreatDrftRlmRib(ribbon, side, closed), _ribTopOp(ribTopOp), _drftRib(ribbon) {
  _skinIndex = side == 1 ? 1 : 2;
  const std::vector<KROFace*>* extra = nullptr;
  ribbon->GetDraftFacesForRelim(side, &extra);
  if (extra && !extra->empty()) {
    // Faces supplied by the ribbon take precedence. Otherwise the faces under support 1 of its
    // nuplets are collected, without repeats.
    _ribbonFaces = *extra;
  } else {
    for (int32_t k = 1; k <= ribbon->GetNbNuplets(); ++k)
      if (auto* face = dynamic_cast<KROFace*>(ribbon->GetNuplet(k)->GetSupp(1)->GetSuppCell()))
        if (std::find(_ribbonFaces.begin(), _ribbonFaces.end(), face) == _ribbonFaces.end())
          _ribbonFaces.push_back(face);
  }
}

KROCreatDrftRlmRibOnClosedRibbon::~KROCreatDrftRlmRibOnClosedRibbon() {
  // The nuplets and the ribbons go before the macro tool, the macro tool
  // before the complementary faces they roll on.
  Clean();
  // These are plain pointers, some of them into _ownComplFaces, so they are dropped before their
  // owner.
  _complFaces.clear();
  _ownComplFaces.clear();
}

// The found lists are freed first, while _lists still points into them; the base class then
// deletes the ribbons and the macro tool.
void KROCreatDrftRlmRibOnClosedRibbon::Clean() {
  FreeLists();
  KROCreatDrftRlmRib::Clean();
}

// Deletes the nuplets still in the found lists, then the array. The bounds and _firstUsed are
// reset with it, so a new search fills them again from index 0.
void KROCreatDrftRlmRibOnClosedRibbon::FreeLists() {
  for (int32_t j = 0; j < _foundCount; ++j) {
    for (int32_t k = 1; k <= _found[j].Size(); ++k) delete _found[j][k];
    _found[j].RemoveAll();
  }
  delete[] _found;
  _found = nullptr;
  _foundCount = 0;
  _lists.clear();
  _starts.clear();
  _ends.clear();
  _firstUsed = -1;
}

// Gives the caller the array, to be freed with delete[], together with the nuplets left in it.
// Starts and ends match the lists by position, while firstUsed is zero-based, or -1 for none. A
// list already moved into a ribbon comes back empty.
KROListPtrKROTopRibNuplet* KROCreatDrftRlmRibOnClosedRibbon::ReleaseInitialRlmNupletsLists(int32_t& count,
                                                                                          int32_t& firstUsed,
                                                                                          KRORawCollint& starts,
                                                                                          KRORawCollint& ends) {
  count = _foundCount;
  firstUsed = _firstUsed;
  starts.RemoveAll();
  ends.RemoveAll();
  for (int32_t s : _starts) starts.Append(s);
  for (int32_t e : _ends) ends.Append(e);
  KROListPtrKROTopRibNuplet* lists = _found;
  _found = nullptr;
  _foundCount = 0;
  _lists.clear();
  _starts.clear();
  _ends.clear();
  _firstUsed = -1;
  return lists;
}

// Forgets the faces of one attempt before another. _ownComplFaces is kept, so a complementary face
// already made can be found again.
void KROCreatDrftRlmRibOnClosedRibbon::ResetData() {
  _complFaces.clear();
  _initialFaces.clear();
  _types.clear();
  _loops.clear();
  _borderEdges.clear();
  _draftFaces.clear();
  KROCreatDrftRlmRib::ResetData();
}

// Sorts the candidate faces into two types: -1 relimits by the face itself, 1 by the face beyond
// its border. Faces, types, loops and border edges are stored in step. Returns false if no face
// could be classed.
bool KROCreatDrftRlmRibOnClosedRibbon::GetInitFacesFromCandidates() {
  _partingRestricted = false;
  if (!_candidates || _candidates->GetNumberOfBorderEdges() == 0) return false;
  const std::vector<KROFace*>* extra = nullptr;
  const std::vector<KROFace*>& draft = _drftRib->GetDraftFacesForRelim(_side, &extra);
  if (draft.empty()) return false;
  if (extra && !extra->empty()) _ribbonFaces = *extra;
  for (KROFace* face : draft) _draftFaces.push_back(face);
  KROListPtrKROEdge edges;
  KROListPtrKROFace initial, relim;
  _candidates->GetBorderElementsLists(edges, initial, relim);
  // This kernel reads a convex edge's convexity +1, the opposite of the
  // sides' convention (the convex side 1 relimited by faces across concave
  // borders as they are).
  KROTopSharpness global;
  _candidates->GetGlobalSharpness(global);
  // On side 1, a global convexity of -1 gives globalSide 1 and type -1 for all faces; a convexity
  // of +1 gives type 1. Any value matching neither side leaves the choice to the sharpness at each
  // border.
  const int globalSide = -global.convexity;
  bool found = false;
  for (int32_t k = 1; k <= relim.Size(); ++k) {
    int type = 0;
    if (globalSide == _side) {
      type = -1;
    } else if (globalSide == -_side) {
      type = 1;
    } else {
      KROTopSharpness local;
      _candidates->GetLocalSharpness(k, local);
      type = -local.convexity == _side ? -1 : -local.convexity == -_side ? 1 : 0;
    }
    // A border whose own sharpness does not decide either contributes no face.
    if (type == 0) continue;
    KROFace* face = relim[k];
    _initialFaces.push_back(face);
    _types.push_back(type);
    // The loop that holds the border edge; the complementary face is built from it if no
    // neighbouring face is found.
    _loops.push_back(dynamic_cast<KROLoop*>(face->GetDomainOfBorderCell(edges[k])));
    _borderEdges.push_back(edges[k]);
    found = true;
  }
  // The parting element's faces are not read here.
  if (_parting) RaiseBadTopology();
  return found;
}

// Finds the initial faces from the rule line: the ribbon's and neutral faces are given, the
// relimiting faces are the candidates, and the located ones are classed like those of the
// candidate search.
bool KROCreatDrftRlmRibOnClosedRibbon::GetInitFacesFromRuleLine() {
  _partingRestricted = false;
  if (!_rule || !_candidates) return false;
  if (_rule->face) _draftFaces.push_back(_rule->face);
  std::vector<KROFace*> given = _ribbonFaces;
  for (KROFace* face : _neutralFaces) given.push_back(face);
  KROListPtrKROFace relim;
  _candidates->GetListOfRelimFaces(relim);
  std::vector<KROFace*> candidates;
  for (int32_t k = 1; k <= relim.Size(); ++k) candidates.push_back(relim[k]);
  KRODrftRlmInitOnClosedRibbon init(_creationBody, _supportShell, _creationBody->GetFactory(), given, candidates,
                                    _rule->supportFace, _rule->curve, _rule->limits, _rule->side);
  std::vector<KROFace*> faces;
  std::vector<int> locations;
  if (!init.Run(faces, locations)) {
    // A failed search leaves none of the four parallel lists partly filled.
    _initialFaces.clear();
    _types.clear();
    _loops.clear();
    _borderEdges.clear();
    return false;
  }
  for (size_t k = 0; k < faces.size(); ++k) {
    _initialFaces.push_back(faces[k]);
    // Location 1 means the face beyond; any other location keeps the face itself.
    _types.push_back(locations[k] == 1 ? 1 : -1);
    _loops.push_back(dynamic_cast<KROLoop*>(faces[k]->GetDomain(1)));
    // No border edge is known here, so a face of type 1 goes straight to the complementary face
    // instead of looking for a neighbour.
    _borderEdges.push_back(nullptr);
  }
  return !faces.empty();
}

// Tries the border candidates first. If they give no ribbon and a rule line is also present, the
// state of that attempt is reset and the rule line is tried.
void KROCreatDrftRlmRibOnClosedRibbon::Run() {
  bool found = false;
  if (_rule) {
    found = _candidates ? GetInitFacesFromCandidates() : GetInitFacesFromRuleLine();
  } else if (_candidates) {
    found = GetInitFacesFromCandidates();
  } else {
    // Initial faces from the parting element are not built.
    CleanAndRaise();
  }
  if (found) {
    KROCreatDrftRlmRib::Run();
    if (!GetInitialRibsContainer().empty()) return;
  }
  if (_rule && _candidates) {
    ResetData();
    // The lists of the first attempt must go before the next search overwrites _found. No ribbon
    // exists at this point, so none loses its nuplets.
    FreeLists();
    if (GetInitFacesFromRuleLine()) KROCreatDrftRlmRib::Run();
  }
}

// Turns the initial faces into cells with orientations: type -1 fills the main cells, type 1 the
// complementary ones. For type 1 the neighbour across the border is preferred, then a
// complementary face already known, and a new one is made last.
void KROCreatDrftRlmRibOnClosedRibbon::SetSupportCellsAndOrientations() {
  if (!_complFaces.empty()) CleanAndRaise();
  for (size_t k = 0; k < _initialFaces.size(); ++k) {
    KROFace* face = _initialFaces[k];
    KROCell* cell = face;
    KROComplFace* complement = nullptr;
    if (_types[k] == 1) {
      KRODomain* outShell = nullptr;
      KROFace* out = _borderEdges[k] ? _macroTool->GetOutFace(face, _borderEdges[k], outShell) : nullptr;
      if (out) {
        cell = out;
      } else {
        const int32_t at = _ribTopOp && _loops[k] ? _ribTopOp->LocateComplFace(face, _loops[k]) : 0;
        for (const std::unique_ptr<KROComplFace>& own : _ownComplFaces)
          if (own->GetInitialFace() == face && own->GetInitialLoop() == _loops[k]) complement = own.get();
        if (at > 0) {
          complement = _ribTopOp->GetComplFace(at);
        } else if (!complement) {
          if (!_loops[k]) CleanAndRaise();
          std::unique_ptr<KROComplFace> made(new KROComplFace(_creationBody, face, _loops[k]));
          // The plain pointer stays usable after ownership moves to _ribTopOp or _ownComplFaces
          // below.
          complement = made.get();
          if (_ribTopOp) {
            made->AddRef();
            _ribTopOp->AdoptComplFace(made.release());
          } else {
            _ownComplFaces.push_back(std::move(made));
          }
        }
        cell = complement->GetComplementaryFace();
      }
    }
    KROListPtrKROCell& cells = _types[k] == 1 ? _complCells : _mainCells;
    // A repeated cell is skipped before anything is appended, which keeps cells and orientations
    // aligned.
    if (cells.Locate(cell) > 0) continue;
    KRODomain* shell = KROTopTools::GetShell(_supportBody, face);
    if (shell != _supportShell) CleanAndRaise();
    int16_t orientation = 1;
    shell->Owns(face, &orientation);
    // The sign turns over when skin 2 is relimited, and once more for a complementary face. A face
    // owned with orientation 1 thus gives -1 as a main cell and 1 as a complementary one.
    int o = _skinIndex == 2 ? -orientation : orientation;
    cells.Append(cell);
    if (_types[k] == 1) {
      // Null is stored too when a neighbouring face was used, so that position k - 1 here always
      // matches complementary cell k.
      _complFaces.push_back(complement);
      _complOrientations.Append(-o);
    } else {
      _mainOrientations.Append(o);
    }
  }
  for (KROFace* face : _draftFaces) {
    if (_draftCells.Locate(face) > 0) continue;
    _draftCells.Append(face);
    _draftOrientations.Append(_skinIndex == 1 ? 1 : -1);
  }
}

// Offers the draft cells on one support and the main and complementary cells on the other to the
// seed ribbon, which searches for the initial nuplets. The lists found are then recorded with
// their bounds for Run.
void KROCreatDrftRlmRibOnClosedRibbon::UpdateInitialNuplets() {
  const int32_t mains = _mainCells.Size(), compls = _complCells.Size();
  // The choice of one initial face among several, by the draft face its
  // border leads to, is not built.
  if (mains + compls > 1 && compls >= 1 && _candidates && !_partingRestricted) RaiseBadTopology();
  // Several ribbons may be created if main cells are the sole kind, or in the restricted and
  // crossing cases; otherwise Run stops after the first usable list.
  _useContainer = (mains > 0 && compls == 0) || _partingRestricted || _cutAtCrossings;
  // With nothing to offer on one support no list is recorded, and Run ends without a ribbon.
  if (_draftCells.Size() == 0 || mains + compls == 0) return;
  // Owns the supports until this method ends; the alternatives hold plain pointers to them.
  std::vector<std::unique_ptr<KROTopRibSupport>> made;
  std::vector<std::vector<void*>> alternatives(2);
  std::vector<std::vector<int>> alternativeOrientations(2);
  std::vector<int> orientations(2, 0);
  // Zero-based positions: _skinIndex 1 gives skin 0 and other 1, _skinIndex 2 gives skin 1 and
  // other 0.
  const int skin = _skinIndex - 1, other = 2 - _skinIndex;
  // A missing domain, or a side reported as 2, counts as 1 so that the product below keeps its
  // sign.
  auto sideIn = [&](int position, KROCell* cell) {
    KRODomain* domain = _macroTool->GetSupportDomain(position + 1);
    if (!domain) return 1;
    const int16_t s = GetSideCellVsDom(_macroTool->GetSupportBody(position + 1), domain, cell);
    return s == 2 ? 1 : static_cast<int>(s);
  };
  // The first cell of a kind sets the orientation for all its alternatives. Complementary cells
  // differ: they keep their own, and the common value is 0 when there are no main cells.
  orientations[skin] = _draftOrientations[1] * sideIn(skin, _draftCells[1]);
  orientations[other] = mains > 0 ? _mainOrientations[1] * sideIn(other, _mainCells[1]) : 0;
  for (int32_t k = 1; k <= _draftCells.Size(); ++k) {
    made.emplace_back(new KROTopRibSupport(_draftCells[k], _draftOrientations[k], 1, 1));
    alternatives[skin].push_back(made.back().get());
    alternativeOrientations[skin].push_back(orientations[skin]);
  }
  for (int32_t k = 1; k <= mains; ++k) {
    made.emplace_back(new KROTopRibSupport(_mainCells[k], _mainOrientations[k], 1, 1));
    alternatives[other].push_back(made.back().get());
    alternativeOrientations[other].push_back(orientations[other]);
  }
  for (int32_t k = 1; k <= compls; ++k) {
    KROComplFace* complement = _complFaces[static_cast<size_t>(k - 1)];
    if (complement) {
      // On the initial face, switched to the face beyond it.
      made.emplace_back(new KROTopRibSupport(complement->GetInitialFace(), -_complOrientations[k], 1, 1));
      made.back()->SwitchToComplement(complement);
    } else {
      made.emplace_back(new KROTopRibSupport(_complCells[k], _complOrientations[k], 1, 1));
    }
    alternatives[other].push_back(made.back().get());
    alternativeOrientations[other].push_back(_complOrientations[k]);
  }
  std::vector<void*> data(2, nullptr);
  KRORawCollint firsts, lasts;
  _firstRibbon->FindInitialNuplet(data, alternatives, orientations, alternativeOrientations, _foundCount, _found,
                                  firsts, lasts, KROTopRib::ArgSupports, 1);
  for (int32_t j = 0; j < _foundCount; ++j) {
    KROListPtrKROTopRibNuplet& list = _found[j];
    // The bounds are 1-based while j starts at 0. A list without a bound gets 0, which is rejected
    // below.
    const int32_t s = j + 1 <= firsts.Size() ? firsts[j + 1] : 0;
    const int32_t e = j + 1 <= lasts.Size() ? lasts[j + 1] : 0;
    if (s >= 1 && e >= 1 && s <= list.Size() && e <= list.Size()) {
      SetInitialNupletsStatus(list, _skinIndex, _candidates, _partingRestricted);
    } else {
      // The nuplets of a rejected list are deleted, but its slot is still recorded below so that
      // index b in Run means the same list in all three vectors.
      for (int32_t k = 1; k <= list.Size(); ++k) delete list[k];
      list.RemoveAll();
    }
    // Points into the _found array, so it is valid until that array is freed or released.
    _lists.push_back(&list);
    _starts.push_back(s);
    _ends.push_back(e);
  }
}

// The toggle follows the common settings and covers all created ribbons; Run gets here only if a
// list was used.
void KROCreatDrftRlmRibOnClosedRibbon::UpdateInitRibbons() {
  KROCreatDrftRlmRib::UpdateInitRibbons();
  for (KRORlmRib* rib : GetInitialRibsContainer()) rib->ToggleNupletsToCompleteFlag();
}
