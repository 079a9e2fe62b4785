/*
 * Finds the ribbons from which a parallel to a wire is computed on a support shell. Beginning with
 * the wire's first edge, it locates the face carrying that edge, has a pending ribbon search it
 * for initial nuplets, and turns the first usable solution into a ribbon. If that fails, the
 * search spreads to neighbouring faces and then to later edges of the wire. GetNextRib hands the
 * ribbons out one at a time, using up leftover solutions before it resumes the search. These steps
 * share _solutions, _pending and _ribs, and Init has to run before GetNextRib can return a ribbon.
 */
#include "KROWireInit.h"

#include <memory>

#include "KROBody.h"
#include "KRODomain.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROMathPoint.h"
#include "KROPoint.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROParallelRibbon.h"
#include "KROShell.h"
#include "KROTopRib.h"
#include "KROTopRibMacroTool.h"
#include "KROTopRibNuplet.h"
#include "KROTopologicalOperator.h"
#include "KROTopologicalUtilities.h"
#include "KROVertex.h"

namespace {
// Solution types of a nuplet on a support: inside the support, along it.
constexpr int kSolInside = 1;
constexpr int kSolAlong = 4;
}  // namespace

KROWireInit::KROWireInit(KROPLXJournalList* journal, KROBody* ribbonBody, KROBody* wireBody, KRODomain* wire,
                         KROBody* supportBody, KROShell* supportShell)
    : KROWireInit(journal, ribbonBody, wireBody, wire, supportBody, supportShell, supportBody, supportShell) {}

KROWireInit::KROWireInit(KROPLXJournalList* journal, KROBody* ribbonBody, KROBody* wireBody, KRODomain* wire,
                         KROBody* firstBody, KROShell* firstShell, KROBody* secondBody, KROShell* secondShell)
    : KRORibInit(journal, ribbonBody),
      _wireBody(wireBody),
      _wire(wire),
      _firstBody(firstBody),
      _firstShell(firstShell),
      _secondBody(secondBody),
      _secondShell(secondShell) {}

// Before the base's clean-up (run by its destructor), while the macro tool
// the nuplets are linked to is still there.
KROWireInit::~KROWireInit() { DropSolutions(); }

// CleanUp and the destructor both come here; the null array and zero count left behind make a
// second pass harmless. The lists hold plain pointers, so their nuplets are deleted before the
// array itself.
void KROWireInit::DropSolutions() {
  DeletePending();
  for (int32_t i = 0; i < _count; ++i) DeleteSolution(i);
  delete[] _solutions;
  _solutions = nullptr;
  _count = 0;
  _firsts.clear();
  _lasts.clear();
  _chosen = -1;
  _firstToExamine = 0;
}

void KROWireInit::CleanUp() {
  DropSolutions();
  // The ribbons handed out go with the base's.
  KRORibInit::CleanUp();
  // These pointers were also given to the base through AddRib, so the list is cleared without
  // deleting anything.
  _ribs.clear();
  _handedOut = 0;
}

// The body is created on first request, in the ribbon body's factory. CleanBodies resets the
// pointer, so a later request would create a new one.
KROBody* KROWireInit::GetWorkingBody() {
  if (!_workingBody) _workingBody = GetBody()->GetFactory()->CreateBody();
  return _workingBody;
}

void KROWireInit::CheckBodies() {}

void KROWireInit::CleanBodies() {
  if (!_workingBody) return;
  KROTopologicalOperator topo(_workingBody->GetFactory(), GetJournal());
  topo.RemoveBody(_workingBody);
  _workingBody = nullptr;
}

// The result counts from 1; 0 means the edge is not in the wire, which OtherFacesInit treats as
// the end of the search.
int32_t KROWireInit::CurrentEdgeIndex() const {
  for (int32_t i = 1; i <= _wire->GetNbCellUses(); ++i)
    if (_wire->GetCell(i) == _currentEdge) return i;
  return 0;
}

KROFace* KROWireInit::FaceCarrying(KROCell* cell, KROShell* shell, int16_t* geometryOrientation,
                                   int16_t* faceOrientation) {
  KROFace* face = FindFaceSupportInShell(cell, shell, nullptr, geometryOrientation, faceOrientation);
  if (face || !cell || cell->GetDimension() > 1) return face;
  // A cell whose geometry names no surface of the shell: the face its
  // middle point lies in.
  KROMathPoint middle;
  int16_t oc = 1;
  if (cell->GetDimension() == 1) {
    KROEdge* edge = static_cast<KROEdge*>(cell);
    KROEdgeCurve* curve = edge->GetCurve(&oc);
    KROCrvParam a, b;
    if (!curve || !edge->GetVerticesParamsOnEdgeCurve(&a, &b)) return nullptr;
    // Halfway between the end parameters: 0 and 10 give 5. An end point could lie on several faces
    // at once.
    middle = curve->EvalPoint(KROCrvParam(0.5 * (a.GetParam() + b.GetParam()), curve));
  } else {
    KROVertex* vertex = static_cast<KROVertex*>(cell);
    if (!vertex->GetPoint()) return nullptr;
    middle = vertex->GetPoint()->GetMathPoint();
  }
  KROGeoFactory* factory = cell->GetFactory();
  const double res = factory->GetResolution(0);
  KROTopologicalOperator topo(factory);
  for (int32_t i = 1; i <= shell->GetNbCellUses(); ++i) {
    int16_t of = 1;
    KROFace* f = static_cast<KROFace*>(shell->GetCell(i, &of));
    int16_t os = 1;
    KROSurface* surface = f->GetSurface(&os);
    KROSurParam uv;
    if (!surface || !surface->GetParamOfPoint(middle, uv)) continue;
    // The parameters found are evaluated back into a point, which must fall within the factory's
    // resolution of the original.
    if (surface->EvalPoint(uv).DistanceTo(middle) > res) continue;
    // A surface can extend beyond its face, so lying on the surface is not enough; position 1
    // rejects this face.
    if (topo.CalculatePosition(f, uv) == 1) continue;
    if (geometryOrientation) *geometryOrientation = oc;
    // The face's orientation in the shell and the surface's in the face combine by product: -1 and
    // -1 give 1.
    if (faceOrientation) *faceOrientation = static_cast<int16_t>(of * os);
    return f;
  }
  return nullptr;
}

// When no face is found to carry the edge, the shell's first face serves as a starting place, from
// which OtherFacesInit can spread. Null is left for an empty shell only. The fallback sets no
// orientations, so callers preset both to 1.
KROFace* KROWireInit::FindFaceSupport(int16_t* geometryOrientation, int16_t* faceOrientation) {
  KROFace* face = FaceCarrying(_currentEdge, _secondShell, geometryOrientation, faceOrientation);
  if (!face && _secondShell->GetNbCellUses() > 0) face = static_cast<KROFace*>(_secondShell->GetCell(1));
  return face;
}

void KROWireInit::Init() {
  int16_t o = 1;
  _currentEdge = _wire->GetCell(1, &o);
  int16_t o1 = 1, o2 = 1;
  _currentFace = FindFaceSupport(&o1, &o2);
  if (!_currentFace) return;
  SetSupportOrientations(o * o1, o2);
  SetPendingRib(CreateNewRib(GetMacroTool()));
  if (!FirstFaceInit()) OtherFacesInit();
}

KROTopRib* KROWireInit::CreateNewRib(KROTopRibMacroTool* macroTool) { return new KROParallelRib(macroTool); }

// Takes ownership of the ribbon and deletes a previous one that never received a solution.
void KROWireInit::SetPendingRib(KROTopRib* rib) {
  DeletePending();
  _pending = rib;
}

void KROWireInit::DeletePending() {
  delete _pending;
  _pending = nullptr;
}

// The index counts from 0, the list from 1. The emptied slot stays in the array, so the indices of
// other solutions remain valid and later scans pass over it.
void KROWireInit::DeleteSolution(int32_t index) {
  KROListPtrKROTopRibNuplet& list = _solutions[index];
  for (int32_t k = 1; k <= list.Size(); ++k) delete list[k];
  list.RemoveAll();
}

void KROWireInit::FindInitialNuplets(KROFace* face) {
  if (!_pending) return;
  KRORawCollint orientations, firsts, lasts;
  // The orientations go in the same order as the cells in data: edge first, then face.
  orientations.Append(_edgeOrientation);
  orientations.Append(_faceOrientation);
  const std::vector<void*> data = {_currentEdge, face};
  _pending->FindInitialNuplet(data, &orientations, _count, _solutions, firsts, lasts, false, KROTopRib::ArgCells);
  for (int32_t i = 1; i <= firsts.Size(); ++i) {
    _firsts.push_back(firsts[i]);
    _lasts.push_back(lasts[i]);
  }
}

unsigned char KROWireInit::FirstFaceInit() {
  if (!_currentFace) return 0;
  FindInitialNuplets(_currentFace);
  return InitValidation();
}

// Looks for the first nuplet lying inside or along the second support and sets both start and end
// to its position, counted from 1. The type is tested as bits against 1 | 4 = 5: type 4 passes,
// type 2 does not. An empty list gives 0 and leaves start and end untouched.
int32_t KROWireInit::RibbonAnalysis(KROListPtrKROTopRibNuplet& solution, int32_t& start, int32_t& end) {
  for (int32_t k = 1; k <= solution.Size(); ++k) {
    const int type = solution[k]->GetSolTypeOnSupport(2);
    if (type & (kSolInside | kSolAlong)) {
      start = end = k;
      return k;
    }
  }
  return 0;
}

bool KROWireInit::BelongToARib(int32_t index) const {
  const KROListPtrKROTopRibNuplet& list = _solutions[index];
  for (KROTopRib* rib : _ribs)
    for (int32_t k = 1; k <= list.Size(); ++k)
      if (list[k] && rib->Contains(list[k])) return true;
  return false;
}

// Scans from _firstToExamine, deleting solutions that fail RibbonAnalysis, and stops at the first
// that passes. With three solutions of which only number 1 passes, 0 is deleted, 1 is chosen and 2
// is kept for GetNextRib.
unsigned char KROWireInit::InitValidation() {
  _chosen = -1;
  int32_t start = 0, end = 0;
  for (int32_t i = _firstToExamine; i < _count; ++i) {
    if (RibbonAnalysis(_solutions[i], start, end)) {
      _chosen = i;
      break;
    }
    DeleteSolution(i);
  }
  if (_chosen < 0) return 0;
  // A single nuplet already held by a ribbon is enough to drop the solution, which would otherwise
  // start the same ribbon again.
  if (BelongToARib(_chosen)) {
    DeleteSolution(_chosen);
    _chosen = -1;
    return 0;
  }
  if (!_pending) return 0;
  _pending->SetList(_solutions[_chosen], start, end, 1);
  // Emptied without deleting, because the ribbon now uses these nuplets and DropSolutions must not
  // delete them.
  _solutions[_chosen].RemoveAll();
  KROTopRib* rib = _pending;
  // Cleared before the next SetPendingRib or DeletePending, which would otherwise destroy the
  // ribbon just accepted.
  _pending = nullptr;
  _ribs.push_back(rib);
  AddRib(rib);
  return 1;
}

bool KROWireInit::CellBelongToARib() const {
  if (!_currentEdge || _currentEdge->GetDimension() != 1) return false;
  // The ribbons are asked about the macro tool's image of the edge, not the wire's own edge,
  // whenever there is a macro tool.
  KROCell* image = GetMacroTool() ? GetMacroTool()->GetSupportImage(_currentEdge) : _currentEdge;
  for (KROTopRib* rib : _ribs) {
    KRORawCollint nuplets, supports;
    rib->NupletsUsingCell(image, nuplets, supports);
    if (nuplets.Size() > 0) return true;
  }
  return false;
}

// Collects the next ring of faces around the current ones. The test on visited stops the walk from
// turning back; the test on next keeps a face reached from two current faces from being added
// twice.
bool KROWireInit::NewAdjLevelInit(const KROListPtrKROCell& current, const KROListPtrKROCell& visited,
                                  KROListPtrKROCell& next) const {
  next.RemoveAll();
  for (int32_t i = 1; i <= current.Size(); ++i) {
    KROListPtrKROCell around;
    GetAllAdjacentFaces(_secondBody, static_cast<KROFace*>(current[i]), around, _secondShell, 2);
    for (int32_t k = 1; k <= around.Size(); ++k)
      if (!visited.Locate(around[k]) && !next.Locate(around[k])) next.Append(around[k]);
  }
  return next.Size() > 0;
}

unsigned char KROWireInit::OtherFacesInit() {
  // The faces around the current face, level by level, then the next edge
  // of the wire on the face carrying it.
  unsigned char result = 0;
  KROListPtrKROCell visited, current, next;
  if (_currentFace) {
    visited.Append(_currentFace);
    current.Append(_currentFace);
  }
  while (!result && !_allFacesDone) {
    const bool more = current.Size() > 0 && NewAdjLevelInit(current, visited, next);
    // Once a ribbon uses the current edge, its remaining levels are skipped and the walk moves on
    // to the next edge.
    if (more && !CellBelongToARib()) {
      if (!_pending) SetPendingRib(CreateNewRib(GetMacroTool()));
      for (int32_t k = 1; k <= next.Size() && !result; ++k) {
        FindInitialNuplets(static_cast<KROFace*>(next[k]));
        result = InitValidation();
      }
      for (int32_t k = 1; k <= next.Size(); ++k) visited.Append(next[k]);
      current = next;
      continue;
    }
    const int32_t index = CurrentEdgeIndex();
    if (index <= 0 || index >= _wire->GetNbCellUses()) {
      _allFacesDone = 1;
      break;
    }
    int16_t o = 1;
    _currentEdge = _wire->GetCell(index + 1, &o);
    int16_t o1 = 1, o2 = 1;
    _currentFace = FindFaceSupport(&o1, &o2);
    SetSupportOrientations(o * o1, o2);
    // The rings restart around the new edge's face, so faces visited for the previous edge may be
    // searched again, this time with the new edge.
    visited.RemoveAll();
    current.RemoveAll();
    if (_currentFace) {
      visited.Append(_currentFace);
      current.Append(_currentFace);
    }
    if (!CellBelongToARib()) {
      if (!_pending) SetPendingRib(CreateNewRib(GetMacroTool()));
      result = FirstFaceInit();
    }
  }
  return result;
}

KROTopRib* KROWireInit::GetNextRib() {
  // The first call only returns what Init found. Init has already tried the other faces, so an
  // empty list means there is no ribbon at all.
  if (_handedOut == 0) {
    if (_ribs.empty()) return nullptr;
    ++_handedOut;
    return _ribs.front();
  }
  // Slot 0 needs no look: the validation that gave the first ribbon either took or deleted it.
  for (int32_t i = 1; i < _count; ++i) {
    if (_solutions[i].Size() == 0) continue;
    if (BelongToARib(i)) {
      DeleteSolution(i);
      continue;
    }
    _firstToExamine = i;
    SetPendingRib(CreateNewRib(GetMacroTool()));
    if (InitValidation()) {
      ++_handedOut;
      return _ribs.back();
    }
  }
  if (!_allFacesDone) {
    SetPendingRib(CreateNewRib(GetMacroTool()));
    // Validation now starts past the solutions already present, so only those from the resumed
    // search are considered.
    _firstToExamine = _count;
    if (OtherFacesInit()) {
      ++_handedOut;
      return _ribs.back();
    }
    DeletePending();
  }
  return nullptr;
}
