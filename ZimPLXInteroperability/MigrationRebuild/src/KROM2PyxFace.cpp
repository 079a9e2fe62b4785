// The face migration object: its loops, its grid of C2 surfaces and the
// questions loops and v-edges ask of it.
#include "KROM2PyxFace.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "KROBody.h"
#include "KROCrvParam.h"
#include "KROMathPoint.h"
#include "KROCell.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROInteropErrors.h"
#include "KROIntersectionPCrvPCrv.h"
#include "KROM2PyxBody.h"
#include "KROM2PyxBorder.h"
#include "KROM2PyxSurfaceSkip.h"
#include "KROMathVector.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROShell.h"
#include "KROSurface.h"
#include "KROSurParam.h"

#include "KROM2PyxEdge.h"
#include "KROM2PyxSurface.h"
#include "KROM2PyxTrace.h"
#include "KROM2PyxVEdge.h"
#include "KROM2PyxVFace.h"
#include "KROMMMObject.h"

namespace {

// Meant for printing with %lx: where a long is narrower than a pointer, the upper bits are lost.
unsigned long Address(const void* p) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)); }

// Raises the general error number, the one for which Migrate looks for a more precise cause
// through SelfAnalyze.
[[noreturn]] void RaiseMisc(const char* file, int line) {
  (new KROInteropInternalError(KROInteropMiscError))->Setup(file, line)->Throw(file, line);
}

}  // namespace

// Each face created raises the total against which the engine measures its progress.
KROM2PyxFace::KROM2PyxFace(KROM2PyxEngine* engine, KROMMMFace* face, unsigned id)
    : KROM2PyxMigrObject(engine, face, id) {
  KROM2PyxNbFacesTotal(1);
}

// The face owns its vfaces; the loops are not deleted here.
KROM2PyxFace::~KROM2PyxFace() {
  for (KROM2PyxVFace* v : _vFaces) delete v;
}

// The face takes ownership of the vface and deletes the one it replaces, unless it is the same.
// Outside the grid nothing is stored and the vface stays with the caller. Cells are laid out row
// by row: with 3 columns, row 1 and column 2 give index 5.
void KROM2PyxFace::SetVFace(int row, int col, KROM2PyxVFace* vFace) {
  if (row < 0 || row >= _nbU || col < 0 || col >= _nbV) return;
  _vFaces.resize(static_cast<size_t>(_nbU * _nbV), nullptr);
  KROM2PyxVFace*& slot = _vFaces[static_cast<size_t>(row * _nbV + col)];
  if (slot != vFace) delete slot;
  slot = vFace;
}

// The list can be shorter than the grid before BuildVFaces or SetVFace has sized it, hence the
// second test.
KROM2PyxVFace* KROM2PyxFace::GetVFace(int row, int col) const {
  if (row < 0 || row >= _nbU || col < 0 || col >= _nbV) return nullptr;
  const size_t k = static_cast<size_t>(row * _nbV + col);
  return k < _vFaces.size() ? _vFaces[k] : nullptr;
}

namespace {

// Grid neighbours across the sides: v low the previous column, u high the
// next row, v high the next column, u low the previous row.
bool Across(int side, int& row, int& col) {
  // The step is made without a range check: side 0 from column 0 gives column -1. Callers test the
  // result or pass it to GetSurface or GetVFace, which return null outside the grid.
  switch (side) {
    case 0:
      --col;
      return true;
    case 1:
      ++row;
      return true;
    case 2:
      ++col;
      return true;
    case 3:
      --row;
      return true;
    default:
      return false;
  }
}

}  // namespace

// Tells whether the grid has a cell across that side, not whether a vface exists there. The grid
// does not wrap round: the first and last columns are not neighbours, even on a closed surface.
bool KROM2PyxFace::CanHaveAdjFace(const KROM2PyxVFace* vFace, int side) const {
  int row = 0, col = 0;
  if (!vFace || !GetSurfacePosition(vFace->GetSurface(), row, col) || !Across(side, row, col)) return false;
  return row >= 0 && row < _nbU && col >= 0 && col < _nbV;
}

// Null when the vface's surface is not in the grid, or when the side is on the edge of the grid.
KROSurface* KROM2PyxFace::GetAdjSurface(const KROM2PyxVFace* vFace, int side) const {
  int row = 0, col = 0;
  if (!vFace || !GetSurfacePosition(vFace->GetSurface(), row, col) || !Across(side, row, col)) return nullptr;
  return GetSurface(row, col);
}

KROM2PyxVFace* KROM2PyxFace::GetVFaceOwning(const KROM2PyxVEdge* vEdge) const {
  for (KROM2PyxVFace* v : _vFaces)
    if (v && v->GetContourOwning(vEdge)) return v;
  return nullptr;
}

bool KROM2PyxFace::IsFatherOf(const KROFace* face) const {
  for (KROM2PyxVFace* v : _vFaces)
    if (v && v->IsFatherOf(face)) return true;
  return false;
}

void KROM2PyxFace::GetResultingCells(KROListPtrKROCell& cells) {
  for (KROM2PyxVFace* v : _vFaces)
    if (v) v->GetResultingCells(cells);
}

// First stage of the face: cuts the surface into a grid of patches and then makes the loops. The
// grid comes first so that questions put to the face about its surfaces meet the new patches. A
// face without a surface gets an empty grid.
void KROM2PyxFace::MakeLoops() {
  _surfaces.clear();
  _nbU = _nbV = 0;
  if (_surface) {
    KROListPtr<KROSurface> patches;
    _surface->MakeC2(patches, _nbU, _nbV, _surfOri);
    // The patch list counts from 1 and the grid from 0. Patches must arrive row by row, since
    // GetSurface and GetSurfacePosition compute cells on that basis.
    for (int k = 1; k <= patches.Size(); ++k) _surfaces.push_back(patches[k]);
  }
  for (KROM2PyxLoop* loop : _loops) loop->Make();
}

KROSurface* KROM2PyxFace::GetSurface(int row, int col) const {
  if (row < 0 || row >= _nbU || col < 0 || col >= _nbV) return nullptr;
  const size_t k = static_cast<size_t>(row * _nbV + col);
  return k < _surfaces.size() ? _surfaces[k] : nullptr;
}

// Contains gives the position of the edge in the loop, with 0 for an edge it does not have.
KROM2PyxLoop* KROM2PyxFace::GetLoopOwning(const KROM2PyxEdge* edge) const {
  for (KROM2PyxLoop* loop : _loops)
    if (loop->Contains(edge)) return loop;
  return nullptr;
}

// A loop that holds the edge but gives side 0 does not settle the matter, and the next loop is
// tried. A null edge, or one without a side in the loops, is traced and gives 0.
short KROM2PyxFace::GetOrientation(const KROM2PyxEdge* edge) const {
  for (KROM2PyxLoop* loop : _loops) {
    const int position = edge ? loop->Contains(edge) : 0;
    if (position && loop->GetEdgeSide(position) != 0) return loop->GetEdgeSide(position);
  }
  GetErrorTrace()->Print("erreur dans KROM2PyxFace::GetOrientation\n");
  return 0;
}

// Returns how many surfaces carry the v-edge but stores at most the first two, so the count must
// not be used to index the array. Slots without a surface are left as they were; callers set them
// to null beforehand.
int KROM2PyxFace::GetSurfaceOwning(const KROM2PyxVEdge* vEdge, KROSurface* surfaces[2]) const {
  int count = 0;
  for (KROSurface* surface : _surfaces)
    if (vEdge->IsOnSurface(surface, this)) {
      if (count < 2) surfaces[count] = surface;
      ++count;
    }
  return count;
}

// Inverse of the cell index: with 3 columns, index 5 gives row 1 and column 2. When the surface is
// not found, row and column keep their values. The test on the column count keeps the division
// valid.
bool KROM2PyxFace::GetSurfacePosition(const KROSurface* surface, int& row, int& col) const {
  for (size_t k = 0; k < _surfaces.size() && _nbV > 0; ++k)
    if (_surfaces[k] == surface) {
      row = static_cast<int>(k) / _nbV;
      col = static_cast<int>(k) % _nbV;
      return true;
    }
  return false;
}

// Stops at the first vface that reports a suppression.
short KROM2PyxFace::Suppress(KROM2PyxVEdge* vEdge) {
  for (KROM2PyxVFace* v : _vFaces)
    if (v) {
      const short done = v->Suppress(vEdge);
      if (done) return done;
    }
  return 0;
}

// Marks the face as failed, so that MigrateVFaces does nothing if it has not started. The failure
// is recorded without an error, which leaves room for a later one.
void KROM2PyxFace::Disable(KROM2PyxVEdge* cause) {
  _isOK = 0;
  GetEngine()->AddUnsuccessfullObject(this, nullptr);
  GetTrace()->Print("KROM2PyxFace::Disable: face :#%lx disabled due to edge :#%lx\n", Address(this), Address(cause));
  // The faces made already on the v-edge leave the shell.
  if (!_targetShell) return;
  for (KROM2PyxVFace* v : _vFaces) {
    if (!v) continue;
    for (KROM2PyxVContour* c : v->GetContours()) {
      KROFace* face = c->GetFace();
      if (!face || !c->IsContaining(cause)) continue;
      // The shell gives up the face before the contour does; otherwise it would go on holding a
      // cell that its contour no longer has.
      if (_targetShell->Owns(face)) _targetShell->RemoveCell(face);
      c->RemoveFace();
    }
  }
}

// Prints when no particular surface is asked for and the trace is active.
void KROM2PyxFace::Dump(const KROSurface* surface) const {
  KROM2PyxTrace* trace = GetTrace();
  if (surface || !trace->IsActive()) return;
  trace->Print(" faceZim : %lx\n", Address(this));
  for (KROM2PyxLoop* loop : _loops) loop->Dump(nullptr);
}

// The whole face.

void KROM2PyxFace::Migrate(KROBody* target) {
  KROM2PyxMigrObject::Migrate(target);
  KROM2PyxEngine* engine = GetEngine();
  KROBody* working = engine->GetWorkingBody();
  // The shell is made in the working body, even when the result goes to another target.
  KROShell* shell = working->CreateShell(3);
  // Three stages in a fixed order: the grid and loops, the vfaces built on them, then the faces
  // put in the shell. An error skips the remaining stages and their progress steps.
  KRO_TRY {
    MakeLoops();
    engine->UpdateProgressStatus();
    BuildVFaces();
    engine->UpdateProgressStatus();
    MigrateVFaces(shell);
    engine->UpdateProgressStatus();
  }
  KRO_CATCH(KROInteropInternalError, error) {
    // The general error says little, so the face is examined for edges crossing each other. If it
    // finds one, the input error replaces the original in the record.
    KROError* analysed = error->GetNumber() == KROInteropMiscError ? SelfAnalyze() : nullptr;
    engine->AddUnsuccessfullObject(this, analysed ? analysed : error);
    // The engine took its own reference, so the one from SelfAnalyze is given back.
    if (analysed) analysed->Release();
  }
  KRO_AND_CATCH(KROError, error) { engine->AddUnsuccessfullObject(this, error); }
  KRO_ENDTRY
  KROListPtrKROCell cells;
  // Runs after a failure as well: faces already in the shell are kept as a partial result,
  // although the face is recorded as unsuccessful.
  shell->GetAllCells(cells, 2);
  if (cells.Size() > 0) {
    // A separate target receives the shell as a domain in addition to the working body.
    if (target && target != working) {
      target->Inactivate();
      target->AddDomain(shell);
    }
    working->AddDomain(shell);
  } else {
    // A shell without faces is removed so that it does not remain in the factory.
    GetFactory()->Remove(shell);
  }
}

void KROM2PyxFace::GetEdgesOnSurf(const KROSurface* surface, std::vector<KROM2PyxVEdge*>& out) const {
  for (KROM2PyxLoop* loop : _loops) loop->GetEdgesOnSurf(surface, out);
}

// Fills one list of v-edges for each grid surface, in grid order. The result tells whether some
// neighbour was found on no surface; it is not reset between passes, so a suspicion from an early
// pass stands.
bool KROM2PyxFace::MakeVEdgesLists(std::vector<std::vector<KROM2PyxVEdge*>>& lists) {
  bool gapSuspected = false;
  const size_t n = _surfaces.size();
  lists.assign(n, {});
  // Passes until nothing changes (each change moves or drops a v-edge).
  const int bound = 8;
  bool changed = true;
  // Moving a v-edge may add it to a surface already handled in this pass, which calls for another.
  // The bound ends the search if moves keep occurring; the lists of the last pass are then used.
  for (int pass = 1; changed && pass <= bound; ++pass) {
    changed = false;
    for (size_t k = 0; k < n; ++k) {
      lists[k].clear();
      std::vector<KROM2PyxVEdge*> collected;
      GetEdgesOnSurf(_surfaces[k], collected);
      if (collected.empty()) continue;
      // With several surfaces, v-edges on a shared border have to be given to the right one. A
      // single surface has no neighbour to give them to.
      if (n > 1) {
        // The |= evaluates the call even when changed is already true; a short-circuit || would
        // skip it and leave the list empty.
        changed |= SuppressBorderEdges(collected, lists[k], static_cast<int>(k) / _nbV, static_cast<int>(k) % _nbV,
                                       gapSuspected);
      } else {
        // One surface: a v-edge on a closure gets its pcurve on both sides.
        for (KROM2PyxVEdge* v : collected) v->IsOnSeam(_surfaces[k]);
        lists[k] = collected;
      }
      if (lists[k].size() != collected.size())
        GetTrace()->Print("KROM2PyxFace::MakeVEdgesLists: vface edges =%d  -> %d\n", static_cast<int>(collected.size()),
                          static_cast<int>(lists[k].size()));
    }
  }
  return gapSuspected;
}

// Sorts the v-edges found on one surface: those that stay go to kept. It returns true when at
// least one has been moved to another surface, in which case the lists must be collected again.
bool KROM2PyxFace::SuppressBorderEdges(const std::vector<KROM2PyxVEdge*>& vEdges, std::vector<KROM2PyxVEdge*>& kept,
                                       int row, int col, bool& gapSuspected) {
  KROSurface* s = GetSurface(row, col);
  bool changed = false;
  for (KROM2PyxVEdge* e : vEdges) {
    if (!e->IsOnSurface(s, this)) {
      GetTrace()->Print("KROM2PyxFace::SuppressBorderEdges - vEdge %lx has been excluded from surface %lx\n",
                        Address(e), Address(s));
      continue;
    }
    // Neighbours lying on no grid surface leave a gap the skips may fill.
    KROM2PyxVEdge* p = e->Prev(this);
    KROM2PyxVEdge* q = e->Next(this);
    // Scratch space for the calls below, where just the count matters.
    KROSurface* owning[2] = {nullptr, nullptr};
    const bool pOn = p && p->IsOnSurface(s, this), qOn = q && q->IsOnSurface(s, this);
    // A missing neighbour counts as found, and the whole grid is searched only when the neighbour
    // is not on this surface.
    const bool pFound = !p || pOn || GetSurfaceOwning(p, owning) > 0;
    const bool qFound = !q || qOn || GetSurfaceOwning(q, owning) > 0;
    if (!pFound || !qFound) {
      gapSuspected = true;
      GetTrace()->Print("KROM2PyxFace::SuppressBorderEdges - vEdge %lx  neighbours not on appropriate surface\n",
                        Address(e));
    }
    // Along a side of S the v-edge must have the face's material on S's
    // side; otherwise it belongs to the neighbour across.
    const KROM2PyxSide side = e->IsOnBorder(s);
    // Away from a border, or on a seam where both sides are the same surface, there is no choice
    // to make between neighbours.
    if (side == KROM2PyxSideNone || e->IsOnSeam(s)) {
      kept.push_back(e);
      continue;
    }
    bool moved = false;
    const bool fits = CheckVEdgeVsSide(row, col, e, side, moved);
    // A v-edge that fails the material test is still kept if both its neighbours lie on this
    // surface and no patch lies across: dropping it would open the contour and nothing would take
    // it over.
    if (fits || (pOn && qOn && !SurfaceAcross(row, col, side))) kept.push_back(e);
    changed |= moved;
  }
  return changed;
}

KROSurface* KROM2PyxFace::SurfaceAcross(int row, int col, int side) const {
  if (!Across(side, row, col)) return nullptr;
  return GetSurface(row, col);
}

// Decides whether a v-edge lying on a side of a patch belongs to that patch. If not, it is
// excluded from the patch and, where needed, put on the one across; moved is set in that last case
// alone.
bool KROM2PyxFace::CheckVEdgeVsSide(int row, int col, KROM2PyxVEdge* e, int side, bool& moved) {
  KROSurface* s = GetSurface(row, col);
  KROMathVector matter, out;
  KROSurParam at;
  e->GetMatterVector(this, s, matter, at);
  KROM2PyxSurfaceUtility->GetVectorOut(s, at, static_cast<KROM2PyxSide>(side), out);
  // The material must point against the outward direction. With outward (1, 0, 0) and material
  // (-1, 0, 0) the product is -1 and the v-edge fits. A product of zero does not fit.
  if (matter * out < 0.0) return true;
  KROSurface* adjacent = SurfaceAcross(row, col, side);
  GetTrace()->Print("KROM2PyxFace::CheckVEdgeVsSide - vEdge %lx  doesn't fit contour of face %lx  on surf %lx\n",
                    Address(e), Address(this), Address(s));
  // The high side of one patch is the low side of the next, hence the opposite side. The
  // neighbour's list may already be done, so moved asks for another pass.
  if (adjacent && !e->IsOnSurface(adjacent, this)) {
    e->MigrOnSurface(adjacent, KROM2PyxSurfaceUtility->Opposite(static_cast<KROM2PyxSide>(side)));
    e->SetExcludedSurface(s, this);
    moved = true;
    return false;
  }
  // The neighbour carries the v-edge already and will collect it by itself, so no further pass is
  // requested.
  if (adjacent) {
    e->SetExcludedSurface(s, this);
    return false;
  }
  // In a grid of two, the other patch may carry the v-edge without being across this side, as when
  // the two close on each other. It then keeps it and this patch gives it up.
  if (_surfaces.size() == 2) {
    KROSurface* other = _surfaces[0] == s ? _surfaces[1] : _surfaces[0];
    if (e->IsOnSurface(other, this)) e->SetExcludedSurface(s, this);
  }
  return false;
}

// Looks for places where the contour jumps from one patch to another that does not touch it, and
// asks for the skips needed to cross the patches in between. BuildVFaces calls it when a gap is
// suspected, with the lists in grid order.
void KROM2PyxFace::GetSurfacesSkips(const std::vector<std::vector<KROM2PyxVEdge*>>& lists,
                                    std::unique_ptr<KROListPtr<KROM2PyxSurfaceSkip>[]>& skips) {
  // In a grid of at most 2 by 2, any two patches touch, so no jump can occur.
  if (_nbU <= 2 && _nbV <= 2) return;
  const int n = _nbU * _nbV;
  const auto holds = [&](int k, const KROM2PyxVEdge* v) {
    const std::vector<KROM2PyxVEdge*>& list = lists[static_cast<size_t>(k)];
    return std::find(list.begin(), list.end(), v) != list.end();
  };
  for (int k = 0; k < n; ++k) {
    const int row = k / _nbV, col = k % _nbV;
    for (KROM2PyxVEdge* e : lists[static_cast<size_t>(k)]) {
      // The next v-edge is taken in the face's direction. When it is on the same patch, the
      // contour goes on without leaving it.
      KROM2PyxVEdge* next = e->OrientedNext(this);
      if (!next || holds(k, next)) continue;
      // The neighbours of k: along the row order, across rows, diagonals.
      const int candidates[8][2] = {{0, 1},  {0, -1},  {1, 0},  {-1, 0},  {1, 1},  {1, -1},  {-1, 1},  {-1, -1}};
      bool found = false;
      for (int c = 0; c < 8 && !found; ++c) {
        int m = -1;
        if (c < 2) {
          m = k + candidates[c][1];
          if (m < 0 || m >= n) continue;
        } else {
          // With one column, a step to the next or previous row is the step of one index already
          // tried.
          if (c < 4 && _nbV == 1) continue;
          const int r = row + candidates[c][0], cc = col + candidates[c][1];
          if (r < 0 || r >= _nbU || cc < 0 || cc >= _nbV) continue;
          m = r * _nbV + cc;
        }
        found = holds(m, next);
      }
      if (found) continue;
      // The first patch holding the next v-edge is the far end of the jump. If none holds it,
      // there is nothing to join and the v-edge is passed over.
      int m = -1;
      for (int j = 0; j < n && m < 0; ++j)
        if (holds(j, next)) m = j;
      if (m < 0) continue;
      // Made at the first gap, so a null array means there are no skips at all.
      if (!skips) skips.reset(new KROListPtr<KROM2PyxSurfaceSkip>[static_cast<size_t>(n)]);
      GetTrace()->Print("KROM2PyxFace::AddSurfaceSkip: GAP in face %lx has been detected\n", Address(this));
      KROSurParam e0, e1, n0, n1;
      e->GetSurParams(this, _surfaces[static_cast<size_t>(k)], e0, e1);
      next->GetSurParams(this, _surfaces[static_cast<size_t>(m)], n0, n1);
      // The jump goes from the end of this v-edge to the start of the next, both in the face's
      // direction. For orientation 1 those are e1 and n0; a reversed v-edge swaps its ends.
      const KROSurParam params[2] = {e->GetVEdgeOrientation(this) == 1 ? e1 : e0,
                                     next->GetVEdgeOrientation(this) == 1 ? n0 : n1};
      const int grid[2] = {k, m};
      KROM2PyxSurfaceUtility->GetSurfacesSkip(grid, params, _nbU, _nbV, _surfaces.data(), skips.get());
    }
  }
}

// Second stage, after MakeLoops: makes a vface for each patch that has v-edges or skips, replacing
// earlier ones. The slots follow the grid order of the surfaces.
void KROM2PyxFace::BuildVFaces() {
  std::vector<std::vector<KROM2PyxVEdge*>> lists;
  const bool gap = MakeVEdgesLists(lists);
  std::unique_ptr<KROListPtr<KROM2PyxSurfaceSkip>[]> skips;
  // The skips go with their lists whatever happens.
  const size_t n = _surfaces.size();
  // Declared after the array, so it is destroyed before it and can still reach the lists. The
  // skips die on return, so a vface must not keep pointers to them after its construction.
  struct Skips {
    std::unique_ptr<KROListPtr<KROM2PyxSurfaceSkip>[]>& lists;
    size_t count;
    ~Skips() {
      for (size_t k = 0; lists && k < count; ++k)
        for (int i = 1; i <= lists[k].Size(); ++i) delete lists[k][i];
    }
  } owner{skips, n};
  if (gap) GetSurfacesSkips(lists, skips);
  for (KROM2PyxVFace* v : _vFaces) delete v;
  _vFaces.assign(n, nullptr);
  for (size_t k = 0; k < n; ++k) {
    const KROListPtr<KROM2PyxSurfaceSkip>* skipList = skips ? &skips[k] : nullptr;
    // A patch the contour does not touch keeps a null slot, which BuildAdjFace can fill later.
    if (lists[k].empty() && (!skipList || skipList->Size() == 0)) continue;
    KRO_TRY {
      _vFaces[k] = new KROM2PyxVFace(GetEngine(), this, _surfaces[k], lists[k], _surfOri, skipList);
    }
    KRO_CATCH(KROError, error) {
      (void)error;
      GetErrorTrace()->Print("KROM2PyxFace::BuildVFaces: Unable to build vface.\n");
      // The slots are set to null as well as deleted, or the destructor would delete the same
      // vfaces again. The error then goes on to the caller.
      for (KROM2PyxVFace*& v : _vFaces) {
        delete v;
        v = nullptr;
      }
      KRO_RETHROW;
    }
    KRO_ENDTRY
  }
  // Neighbours are linked once all the vfaces exist, since a link needs both ends.
  SetAdjVFaces();
}

// Both directions of a link get set because the loop visits both vfaces.
void KROM2PyxFace::SetAdjVFaces() {
  for (int row = 0; row < _nbU; ++row)
    for (int col = 0; col < _nbV; ++col) {
      KROM2PyxVFace* v = GetVFace(row, col);
      if (!v) continue;
      for (int side = 0; side < 4; ++side) {
        int r = row, c = col;
        Across(side, r, c);
        if (KROM2PyxVFace* adjacent = GetVFace(r, c)) v->AdjFace(static_cast<KROM2PyxSide>(side), adjacent);
      }
    }
}

// Makes the missing vface across one side of ref. An unknown ref, a cell outside the grid and a
// cell already occupied are each traced, recorded against the face and raised as an error, so the
// result is never null.
KROM2PyxVFace* KROM2PyxFace::BuildAdjFace(KROM2PyxVFace* ref, int side, KROM2PyxCouple*) {
  int row = 0, col = 0;
  const char* problem = nullptr;
  // The order of the tests matters: the first finds the cell of ref, the second moves to the one
  // across, and the third looks at that new cell.
  if (!ref || !GetSurfacePosition(ref->GetSurface(), row, col))
    problem = "KROM2PyxFace::BuildAdjVFace: refVface not found.\n";
  else if (!Across(side, row, col) || row < 0 || row >= _nbU || col < 0 || col >= _nbV)
    problem = "KROM2PyxFace::BuildAdjVFace: Invalid position to build vface.\n";
  else if (GetVFace(row, col))
    problem = "KROM2PyxFace::BuildAdjVFace: vface already exists.\n";
  if (problem) {
    GetErrorTrace()->Print("%s", problem);
    GetEngine()->SetUnsuccessfullObject(this);
    RaiseMisc(__FILE__, __LINE__);
  }
  auto* built = new KROM2PyxVFace(GetEngine(), this, GetSurface(row, col), {}, _surfOri, nullptr);
  // From here the face owns the vface and will delete it, even if a later step fails.
  SetVFace(row, col, built);
  for (int s = 0; s < 4; ++s) {
    int r = row, c = col;
    Across(s, r, c);
    if (KROM2PyxVFace* adjacent = GetVFace(r, c)) {
      built->AdjFace(static_cast<KROM2PyxSide>(s), adjacent);
      // SetAdjVFaces ran before this vface existed, so the neighbours must be told of it too.
      adjacent->AdjFace(KROM2PyxSurfaceUtility->Opposite(static_cast<KROM2PyxSide>(s)), built);
    }
  }
  // Comes after the links are set, so the new vface already knows its neighbours when its v-edges
  // are made.
  built->MakeVEdges();
  return built;
}

// Last stage: turns the vfaces into faces of the shell. A face already disabled adds nothing.
void KROM2PyxFace::MigrateVFaces(KROShell* shell, int orientation) {
  if (!_isOK) return;
  // Noted before any face is made, because Disable uses it to take faces back out.
  _targetShell = shell;
  // The walk goes by index and reads each slot afresh, so a vface that BuildAdjFace puts in a
  // later slot meanwhile is also reached.
  for (size_t k = 0; k < _vFaces.size(); ++k)
    if (_vFaces[k]) _vFaces[k]->MakeVEdges();
  // A separate pass, so that all the vfaces have their v-edges before the first one is made into
  // faces.
  for (size_t k = 0; k < _vFaces.size(); ++k)
    if (_vFaces[k]) {
      _vFaces[k]->Make();
      _vFaces[k]->AddFacesIn(shell, orientation);
    }
}

// Compares the pcurves of the v-edges two by two on each patch and stops at the first crossing.
// Neighbours in the loop are left out because they meet at their common end by construction.
bool KROM2PyxFace::IsSelfCrossed() {
  for (KROSurface* s : _surfaces) {
    std::vector<KROM2PyxVEdge*> on;
    GetEdgesOnSurf(s, on);
    for (size_t i = 0; i < on.size(); ++i)
      for (size_t j = i + 1; j < on.size(); ++j) {
        KROM2PyxVEdge* e = on[i];
        KROM2PyxVEdge* f = on[j];
        // The two uses of a seam lie on one stretch, on either side of the
        // closure: no crossing.
        if (e == f || e->Prev(this) == f || e->Next(this) == f || e->GetTwin() == f) continue;
        KROPCurve* pe = e->GetPCurve(this, s);
        KROPCurve* pf = f->GetPCurve(this, s);
        // Without a pcurve on both sides there is nothing to intersect, and the pair is passed
        // over.
        if (!pe || !pf) continue;
        std::unique_ptr<KROIntersectionPCrvPCrv> crossing(
            CreateIntersection(s->GetFactory(), nullptr, nullptr, pe, nullptr, nullptr, pf, 0));
        // A stretch where the two curves coincide counts as a crossing at once; isolated points
        // count when they are away from the ends.
        if (crossing->GetNumberOfConfusions() == 0 && !CrossAwayFromEnds(*crossing, s, pe, e, f)) continue;
        GetErrorTrace()->Print("KROM2PyxFace::IsSelfCrossed: autocrossing detected on face %lx between edges %lx and %lx.\n",
                               Address(this), Address(e), Address(f));
        e->Dump();
        f->Dump();
        return true;
      }
  }
  return false;
}

bool KROM2PyxFace::CrossAwayFromEnds(KROIntersectionPCrvPCrv& crossing, const KROSurface* surface,
                                     const KROPCurve* pe, const KROM2PyxVEdge* e, const KROM2PyxVEdge* f) const {
  // The intersection is measured on the surface: across a closure, an end
  // at the low side meets the same point at the high side. A point at an
  // end of both v-edges is where they meet, not a crossing.
  const double tolerance = GetEngine()->GetTolerance();
  // A missing end point matches nothing.
  const auto atEnd = [tolerance](const KROMathPoint& p, const KROM2PyxVEdge* v) {
    const KROMathPoint* a = v->GetStartPoint();
    const KROMathPoint* b = v->GetEndPoint();
    return (a && (p - *a).Norm() <= tolerance) || (b && (p - *b).Norm() <= tolerance);
  };
  // Rewinds the intersection before NextPoint goes through its points.
  crossing.BeginningPoint();
  while (crossing.NextPoint()) {
    KROCrvParam onE, onF;
    crossing.GetParams(onE, onF);
    const KROMathPoint p = surface->EvalPoint(pe->EvalSurParam(onE));
    // The point must be at an end of both v-edges to be excused. With a tolerance of 0.001, a
    // point 0.0005 from an end of e but 2 away from the ends of f is a crossing.
    if (!atEnd(p, e) || !atEnd(p, f)) return true;
  }
  return false;
}

// Returns a new error that the caller must release, or null when no crossing was found or the
// analysis failed.
KROError* KROM2PyxFace::SelfAnalyze() {
  // The analysis runs while a failure is being recorded: a face whose edges
  // cannot even be gathered (an empty loop) keeps the failure it had, and
  // the analysis's own error goes no further.
  bool crossed = false;
  KRO_TRY { crossed = IsSelfCrossed(); }
  KRO_CATCH(KROError, error) {
    (void)error;
    GetErrorTrace()->Print("KROM2PyxFace::SelfAnalyze: face %lx could not be analysed.\n", Address(this));
    crossed = false;
  }
  KRO_ENDTRY
  if (!crossed) return nullptr;
  return new KROInteropInputError(KROInteropXFace);
}

// Runs one stage at a time for a caller that leads several faces together. Levels 0, 1 and 2 must
// come in that order, as each uses what the previous one left; another level does nothing. Unlike
// Migrate, it catches no error.
void KROM2PyxFace::Make(int level, KROShell* shell, KROM2PyxShell* shellObject) {
  switch (level) {
    case 0:
      MakeLoops();
      break;
    case 1:
      BuildVFaces();
      break;
    case 2:
      // The orientation is reversed when the shell object gives -1 for this face; without a shell
      // object it is 1.
      MigrateVFaces(shell, shellObject && shellObject->GetFaceOrientation(this) == -1 ? -1 : 1);
      break;
    default:
      break;
  }
}

void KROM2PyxFace::Unlink() {
  for (KROM2PyxLoop* loop : _loops) loop->Unlink();
}
