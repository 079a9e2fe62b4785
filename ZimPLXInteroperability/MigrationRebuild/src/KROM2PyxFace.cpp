// The face migration object: its loops, its grid of C2 surfaces and the
// questions loops and v-edges ask of it.
#include "KROM2PyxFace.h"

#include <cstdint>

#include "KROM2PyxEdge.h"
#include "KROM2PyxSurface.h"
#include "KROM2PyxTrace.h"
#include "KROM2PyxVEdge.h"
#include "KROM2PyxVFace.h"
#include "KROMMMObject.h"

namespace {

unsigned long Address(const void* p) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

KROM2PyxFace::KROM2PyxFace(KROM2PyxEngine* engine, KROMMMFace* face, unsigned id)
    : KROM2PyxMigrObject(engine, face, id) {
  KROM2PyxNbFacesTotal(1);
}

KROM2PyxFace::~KROM2PyxFace() {
  for (KROM2PyxVFace* v : _vFaces) delete v;
}

void KROM2PyxFace::SetVFace(int row, int col, KROM2PyxVFace* vFace) {
  if (row < 0 || row >= _nbU || col < 0 || col >= _nbV) return;
  _vFaces.resize(static_cast<size_t>(_nbU * _nbV), nullptr);
  KROM2PyxVFace*& slot = _vFaces[static_cast<size_t>(row * _nbV + col)];
  if (slot != vFace) delete slot;
  slot = vFace;
}

KROM2PyxVFace* KROM2PyxFace::GetVFace(int row, int col) const {
  if (row < 0 || row >= _nbU || col < 0 || col >= _nbV) return nullptr;
  const size_t k = static_cast<size_t>(row * _nbV + col);
  return k < _vFaces.size() ? _vFaces[k] : nullptr;
}

namespace {

// Grid neighbours across the sides: v low the previous column, u high the
// next row, v high the next column, u low the previous row.
bool Across(int side, int& row, int& col) {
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

bool KROM2PyxFace::CanHaveAdjFace(const KROM2PyxVFace* vFace, int side) const {
  int row = 0, col = 0;
  if (!vFace || !GetSurfacePosition(vFace->GetSurface(), row, col) || !Across(side, row, col)) return false;
  return row >= 0 && row < _nbU && col >= 0 && col < _nbV;
}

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

void KROM2PyxFace::MakeLoops() {
  _surfaces.clear();
  _nbU = _nbV = 0;
  if (_surface) {
    KROListPtr<KROSurface> patches;
    _surface->MakeC2(patches, _nbU, _nbV, _surfOri);
    for (int k = 1; k <= patches.Size(); ++k) _surfaces.push_back(patches[k]);
  }
  for (KROM2PyxLoop* loop : _loops) loop->Make();
}

KROSurface* KROM2PyxFace::GetSurface(int row, int col) const {
  if (row < 0 || row >= _nbU || col < 0 || col >= _nbV) return nullptr;
  const size_t k = static_cast<size_t>(row * _nbV + col);
  return k < _surfaces.size() ? _surfaces[k] : nullptr;
}

KROM2PyxLoop* KROM2PyxFace::GetLoopOwning(const KROM2PyxEdge* edge) const {
  for (KROM2PyxLoop* loop : _loops)
    if (loop->Contains(edge)) return loop;
  return nullptr;
}

short KROM2PyxFace::GetOrientation(const KROM2PyxEdge* edge) const {
  for (KROM2PyxLoop* loop : _loops) {
    const int position = edge ? loop->Contains(edge) : 0;
    if (position && loop->GetEdgeSide(position) != 0) return loop->GetEdgeSide(position);
  }
  GetErrorTrace()->Print("erreur dans KROM2PyxFace::GetOrientation\n");
  return 0;
}

int KROM2PyxFace::GetSurfaceOwning(const KROM2PyxVEdge* vEdge, KROSurface* surfaces[2]) const {
  int count = 0;
  for (KROSurface* surface : _surfaces)
    if (vEdge->IsOnSurface(surface, this)) {
      if (count < 2) surfaces[count] = surface;
      ++count;
    }
  return count;
}

bool KROM2PyxFace::GetSurfacePosition(const KROSurface* surface, int& row, int& col) const {
  for (size_t k = 0; k < _surfaces.size() && _nbV > 0; ++k)
    if (_surfaces[k] == surface) {
      row = static_cast<int>(k) / _nbV;
      col = static_cast<int>(k) % _nbV;
      return true;
    }
  return false;
}

short KROM2PyxFace::Suppress(KROM2PyxVEdge* vEdge) {
  for (KROM2PyxVFace* v : _vFaces)
    if (v) {
      const short done = v->Suppress(vEdge);
      if (done) return done;
    }
  return 0;
}

void KROM2PyxFace::Disable(KROM2PyxVEdge* cause) {
  _isOK = 0;
  GetEngine()->AddUnsuccessfullObject(this, nullptr);
  GetTrace()->Print("KROM2PyxFace::Disable: face :#%lx disabled due to edge :#%lx\n", Address(this), Address(cause));
}

void KROM2PyxFace::Dump(const KROSurface* surface) const {
  KROM2PyxTrace* trace = GetTrace();
  if (surface || !trace->IsActive()) return;
  trace->Print(" faceZim : %lx\n", Address(this));
  for (KROM2PyxLoop* loop : _loops) loop->Dump(nullptr);
}
