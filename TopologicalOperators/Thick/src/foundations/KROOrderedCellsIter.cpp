// The ordered cells iterator: a depth-first walk handing out each cell once.
#include "KROOrderedCellsIter.h"

#include <algorithm>

#include "KROBody.h"
#include "KROBoundaryIterator.h"
#include "KROCell.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROPLXOutput.h"
#include "KROScopeExit.h"
#include "KROVertex.h"
#include "KROhkDbgPilot.h"

namespace {
const char* const kUnit = "TopologicalOperators\\Thick.m\\src\\KROOrderedCellsIter";
[[noreturn]] void Fail(int number) { KROhkFail(number, kUnit); }

// The unit's row in the debug pilot's table.
const int kDebugRow = 6;

KROPLXOutput& Out() { return KROPLXOutput::std_out; }

// A null pointer gives tag 0, so the traces and the dump can print members that are not set.
int32_t Tag(const KROGeometry* g) { return g ? g->GetPersistentTag() : 0; }
}  // namespace

int16_t KROOrderedCellsIter::TraceLevel() { return KROhkDbgPilot::Get()->GetDbg(kDebugRow); }

// Reads the debug level once and keeps it in _dbg, so a later change in the pilot's table does not
// affect an iterator that already exists. Each constructor calls it after Init().
void KROOrderedCellsIter::TraceConstruction() {
  _dbg = TraceLevel();
  if (_dbg >= 1)
    Out() << "KROOrderedCellsIter::constructeur - Body=" << Tag(_Body) << " InitDom=" << Tag(_InitDom)
          << " _Dim=" << _Dim << "\n";
}

KROOrderedCellsIter::KROOrderedCellsIter(KROBody* body) : _Body(body) {
  Init();
  TraceConstruction();
}
KROOrderedCellsIter::KROOrderedCellsIter(KROBody* body, int16_t dimension)
    : _Body(body), _Dim(dimension), _AllDim(0) {
  Init();
  TraceConstruction();
}
KROOrderedCellsIter::KROOrderedCellsIter(KRODomain* domain) : _InitDom(domain) {
  Init();
  TraceConstruction();
}
KROOrderedCellsIter::KROOrderedCellsIter(KRODomain* domain, int16_t dimension)
    : _InitDom(domain), _Dim(dimension), _AllDim(0) {
  Init();
  TraceConstruction();
}
KROOrderedCellsIter::KROOrderedCellsIter(KROCell* cell) : _InitCell(cell) {
  Init();
  TraceConstruction();
}
KROOrderedCellsIter::KROOrderedCellsIter(KROCell* cell, int16_t dimension)
    : _InitCell(cell), _Dim(dimension), _AllDim(0) {
  Init();
  TraceConstruction();
}

// Copying is refused at run time. The iterator deletes the boundary iterators in _Iter itself, so
// a member-wise copy would make two objects delete the same ones.
KROOrderedCellsIter::KROOrderedCellsIter(const KROOrderedCellsIter&) { Fail(2001); }
KROOrderedCellsIter& KROOrderedCellsIter::operator=(const KROOrderedCellsIter&) { Fail(2002); }

KROOrderedCellsIter::~KROOrderedCellsIter() {
  if (_dbg >= 1) Out() << "KROOrderedCellsIter::destructeur" << "\n";
  // Clean() must run before the three start pointers are nulled, because its trace dump still
  // reads their tags.
  Clean();
  _Body = nullptr;
  _InitDom = nullptr;
  _InitCell = nullptr;
}

// Puts the walk back to "not started" (_Status 0). It leaves _Iter and _seen alone; Reset()
// empties those before calling it.
void KROOrderedCellsIter::Init() {
  _Status = 0;
  _Depth = 0;
  _RetCell = nullptr;
  _HighDom = nullptr;
  _NbHighDoms = 0;
  _CurHighDomIndex = 0;
  _NbCellsInDom = 0;
  _CurHighCellIndex = 0;
  _HighDomDim = -1;
  for (int i = 0; i < 4; ++i) {
    _Cell[i] = nullptr;
    _CellDim[i] = 0;
    _Ori[i] = 0;
  }
}

void KROOrderedCellsIter::Clean() {
  // The dump comes before the deletions so that it shows the state as the walk left it.
  if (_dbg >= 1) {
    Out() << "KROOrderedCellsIter::nettoyage de l'objet suivant:\n";
    DumpOrderedCellsIter(Out(), *this);
  }
  for (auto& it : _Iter) {
    delete it;
    it = nullptr;
  }
  // Swapping with an empty vector gives the memory back, whereas the clear() in Reset() keeps the
  // capacity for the next walk.
  for (auto& s : _seen) std::vector<KROCell*>().swap(s);
}

void KROOrderedCellsIter::SetFilter(SkipFct skip, void* data) {
  _skip = skip;
  _skipData = data;
}

// Restarts the walk from the same start object, with the same dimension and filter. Cells already
// handed out can come again, since the seen lists are emptied.
void KROOrderedCellsIter::Reset() {
  for (auto& s : _seen) s.clear();
  for (auto& it : _Iter) {
    delete it;
    it = nullptr;
  }
  Init();
}

// Like the other setters below, this restarts the walk and drops the filter, so SetFilter() has to
// be called after them.
void KROOrderedCellsIter::SetBody(KROBody* body) {
  Reset();
  SetFilter(nullptr, nullptr);
  _Body = body;
  _InitDom = nullptr;
}

void KROOrderedCellsIter::SetDomain(KRODomain* domain) {
  Reset();
  SetFilter(nullptr, nullptr);
  _InitDom = domain;
  _Body = nullptr;
}

void KROOrderedCellsIter::SetDimension(int16_t dimension) {
  Reset();
  SetFilter(nullptr, nullptr);
  _Dim = dimension;
  _AllDim = 0;
}

void KROOrderedCellsIter::SetAllDimensions() {
  Reset();
  SetFilter(nullptr, nullptr);
  // With -1 no cell dimension falls below _Dim, so the "< _Dim" tests of the walk let every cell
  // through.
  _Dim = -1;
  _AllDim = 1;
}

// Hands out the next cell, or null at the end. _Status goes from 0 (not started) to 1 (walking) to
// 2 (exhausted), and 2 lasts until a Reset(), so further calls keep returning null. The position
// is kept in _Depth, _Cell and _Iter between calls.
KROCell* KROOrderedCellsIter::Next(int16_t* orientation) {
  _RetCell = nullptr;
  if (orientation) *orientation = 0;
  if (_dbg >= 2) {
    Out() << "KROOrderedCellsIter::Next - entree, _Status=" << _Status << " _Depth=" << _Depth << "\n";
    DumpOrderedCellsIter(Out(), *this);
  }
  if (_Status == 2) {
    TraceResult();
    return nullptr;
  }
  {
    // A failed step empties the iterator's own state (not factory objects).
    KROScopeExit undo(KROOnError, [this] { Clean(); });
    if (_Status == 0) {
      // The domain count is read at the first step and then kept for the whole walk. The index
      // starts at -1 because NextHighDomain() increments it before use.
      _NbHighDoms = _Body ? _Body->GetNbDomains() : _InitCell ? _InitCell->GetNbDomains() : 1;
      _CurHighDomIndex = -1;
    }
    _Status = 1;
    NextLow();
    // An orientation is reported only for a cell less than two dimensions below the top cell of
    // the current branch. Under a volume, a face (3 - 2 = 1) gets its sign, while an edge (3 - 1 =
    // 2) leaves the caller's value at 0.
    if (_RetCell && orientation && _CellDim[0] - _RetCell->GetDimension() < 2) {
      for (int d = 0; d < 4; ++d)
        if (_Cell[d] == _RetCell) *orientation = _Ori[d];
    }
  }
  TraceResult();
  return _RetCell;
}

void KROOrderedCellsIter::TraceResult() const {
  if (_dbg >= 1)
    Out() << "KROOrderedCellsIter::Next - sortie, _RetCell= tag" << Tag(_RetCell) << " de dimension ="
          << (_RetCell ? static_cast<int>(_RetCell->GetDimension()) : -1) << "\n";
}

void KROOrderedCellsIter::TraceShunt(const char* step, const KROCell* cell) const {
  if (_dbg >= 1)
    Out() << "KROOrderedCellsIter::" << step << " : shunt de " << "la cellule " << Tag(cell)
          << " dim=" << static_cast<int>(cell->GetDimension()) << "\n";
}

KROVertex* KROOrderedCellsIter::NextVertex(int16_t* o) {
  // The cast below relies on this test: with a single requested dimension, the walk returns cells
  // of that dimension only. NextEdge() and NextFace() follow the same rule.
  if (_AllDim || _Dim != 0) Fail(2901);
  return static_cast<KROVertex*>(Next(o));
}
KROEdge* KROOrderedCellsIter::NextEdge(int16_t* o) {
  if (_AllDim || _Dim != 1) Fail(2902);
  return static_cast<KROEdge*>(Next(o));
}
KROFace* KROOrderedCellsIter::NextFace(int16_t* o) {
  if (_AllDim || _Dim != 2) Fail(2903);
  return static_cast<KROFace*>(Next(o));
}

// The walk runs as a loop over the levels instead of re-entering NextLow,
// so that a long run of hidden or seen cells does not deepen the stack.
void KROOrderedCellsIter::NextLow() {
  // Depth 0 picks a domain, depth 1 a cell of that domain, and depths 2 to 4 a cell on the
  // boundary of the one a level above. Each step goes down, stays, or climbs one level, until a
  // cell is found or the domains run out.
  while (_Status == 1 && !_RetCell) {
    if (_dbg >= 2) Out() << "KROOrderedCellsIter::NextLow - _Depth=" << _Depth << "\n";
    if (_Depth > 4) Fail(7101);
    if (_Depth == 0)
      NextHighDomain();
    else if (_Depth == 1)
      NextHighCell();
    else
      NextCell();
  }
}

void KROOrderedCellsIter::NextHighDomain() {
  if (_dbg >= 2) Out() << "KROOrderedCellsIter::NextHighDomain - _CurHighDomIndex=" << _CurHighDomIndex << "\n";
  _HighDom = nullptr;
  // A start domain takes precedence over a body, and a body over a start cell. It is accepted at
  // index 0 only, so the second visit here ends the walk.
  if (_InitDom) {
    ++_CurHighDomIndex;
    if (_CurHighDomIndex == 0) _HighDom = _InitDom;
  } else {
    while (++_CurHighDomIndex < _NbHighDoms) {
      KRODomain* d = nullptr;
      if (_Body)
        d = _Body->GetDomain(_CurHighDomIndex + 1);
      else if (_InitCell)
        d = _InitCell->GetDomain(_CurHighDomIndex + 1);
      else
        Fail(2103);
      // A domain whose low dimension is below the requested one is passed over whole: when faces
      // are wanted (_Dim 2), a domain of low dimension 1 is not opened.
      _HighDomDim = d->GetLowDimension();
      if (_HighDomDim >= _Dim) {
        _HighDom = d;
        break;
      }
    }
  }
  if (_HighDom) {
    _NbCellsInDom = _HighDom->GetNbCellUses();
    _CurHighCellIndex = -1;
    _Depth = 1;
  } else {
    // No domain is left: this stops the loop in NextLow() with _RetCell still null.
    _Status = 2;
  }
}

void KROOrderedCellsIter::NextHighCell() {
  if (_dbg >= 2) Out() << "KROOrderedCellsIter::NextHighCell - _CurHighCellIndex=" << _CurHighCellIndex << "\n";
  // The slot is cleared first, so if the loop finds nothing RecordCell() sees a null cell and
  // climbs a level.
  _Cell[0] = nullptr;
  _CellDim[0] = -1;
  _Ori[0] = 0;
  while (++_CurHighCellIndex < _NbCellsInDom) {
    int16_t o = 1;
    KROCell* c = _HighDom->GetCell(_CurHighCellIndex + 1, &o);
    if (c->GetDimension() < _Dim) continue;
    // A cell refused by the filter is not flagged as seen, and its boundary is not entered from
    // here. The filter is asked again if the walk meets the cell by another path.
    if (_skip && _skip(c, _skipData)) {
      TraceShunt("NextHighCell()", c);
      continue;
    }
    if (!NotAlreadySeen(c, c->GetDimension())) continue;
    _Cell[0] = c;
    _CellDim[0] = c->GetDimension();
    _Ori[0] = o;
    break;
  }
  RecordCell();
}

void KROOrderedCellsIter::NextCell() {
  const int d = _Depth;
  if (_dbg >= 2) Out() << "KROOrderedCellsIter::NextCell - _Depth=" << d << "\n";
  _Cell[d - 1] = nullptr;
  _CellDim[d - 1] = -1;
  _Ori[d - 1] = 0;
  int16_t o = 0;
  // The iterator at index d - 2 was set on the parent cell by RecordTaken() and keeps its place,
  // so the walk resumes with the next sibling after deeper levels are done.
  while (KROCell* c = _Iter[d - 2]->Next(&o)) {
    if (c->GetDimension() < _Dim) continue;
    if (_skip && _skip(c, _skipData)) {
      TraceShunt("NextCell()", c);
      continue;
    }
    if (!NotAlreadySeen(c, c->GetDimension())) continue;
    _Cell[d - 1] = c;
    _CellDim[d - 1] = c->GetDimension();
    // The orientation is the product of the signs along the path: a parent at -1 and a use at -1
    // give 1. A use that is neither 1 nor -1 gives 0, which then carries down to everything below
    // it.
    _Ori[d - 1] = static_cast<int16_t>(_Ori[d - 2] * (o == 1 || o == -1 ? o : 0));
    break;
  }
  RecordCell();
}

void KROOrderedCellsIter::RecordCell() {
  const int d = _Depth;
  KROCell* c = _Cell[d - 1];
  if (_dbg >= 2) Out() << "KROOrderedCellsIter::RecordCell - _Depth=" << d << " cellule " << Tag(c) << "\n";
  if (_dbg >= 3) DumpOrderedCellsIter(Out(), *this);
  RecordTaken(c, d);
  if (_dbg >= 3) DumpOrderedCellsIter(Out(), *this);
}

// Decides the next move from the cell just chosen. Null climbs one level; a wanted cell is
// returned; a cell above the wanted dimension is opened. With all dimensions requested, a cell is
// both returned and opened, so it comes out before its boundary.
void KROOrderedCellsIter::RecordTaken(KROCell* c, int d) {
  if (!c) {
    --_Depth;
    return;
  }
  const int dim = c->GetDimension();
  // Flagging happens before the descent, so a cell shared by several parents is returned and
  // opened once. An edge common to two faces comes out under the first and is skipped under the
  // second.
  FlagCell(c, dim);
  if (dim == 0 || dim == _Dim || _AllDim) _RetCell = c;
  if (dim != 0 && (!_RetCell || _AllDim)) {
    // Only a vertex may sit at depth 4 when the walk has to go on; opening another level would
    // exceed the four slots.
    if (d >= 4) Fail(7101);
    // One boundary iterator per level is created on first need, then moved to each new cell. It
    // stays owned by this object until Clean() or Reset().
    if (!_Iter[d - 1])
      _Iter[d - 1] = c->CreateBoundaryIterator();
    else
      _Iter[d - 1]->SetElement(c);
    _Iter[d - 1]->Reset();
    ++_Depth;
  }
}

// Compares pointers in a linear search. Keeping one list per dimension limits it to cells of the
// same dimension, but the cost still grows with the number already visited.
bool KROOrderedCellsIter::NotAlreadySeen(KROCell* cell, int dimension) const {
  if (dimension < 0 || dimension > 3) KROhkFail(8101, kUnit);
  const auto& s = _seen[dimension];
  const bool fresh = std::find(s.begin(), s.end(), cell) == s.end();
  if (_dbg >= 2)
    Out() << "KROOrderedCellsIter::NotAlreadySeen - cellule " << Tag(cell) << " dim=" << dimension
          << (fresh ? " non vue" : " deja vue") << "\n";
  return fresh;
}

void KROOrderedCellsIter::FlagCell(KROCell* cell, int dimension) {
  if (dimension < 0 || dimension > 3) Fail(8101);
  auto& s = _seen[dimension];
  // Capacity starts at 50 and doubles when full: 50, 100, 200 and so on.
  if (s.size() == s.capacity()) s.reserve(std::max<size_t>({s.size() + 1, 2 * s.capacity(), 50}));
  s.push_back(cell);
  if (_dbg >= 2) Out() << "KROOrderedCellsIter::FlagCell - cellule " << Tag(cell) << " dim=" << dimension << "\n";
  if (_dbg >= 3) {
    Out() << "         Liste des tags des cellules deja visitees de dim.=" << dimension;
    if (s.empty()) Out() << " vide";
    for (size_t k = 0; k < s.size(); ++k) {
      if (k % 6 == 0) Out() << "\n        ";
      Out() << " (" << static_cast<long>(k) << ")=" << Tag(s[k]);
    }
    Out() << "\n";
  }
}

// Prints cells and domains by persistent tag, and boundary iterators by address. It changes
// nothing in the iterator, so it can be called in the middle of a step.
void KROOrderedCellsIter::DumpOrderedCellsIter(KROPLXOutput& out, const KROOrderedCellsIter& it) {
  const char* const dashes = "------------------------------------------------------------";
  out << dashes << "\n";
  out << "KROOrderedCellsIter: adresse         =" << FormatTraceAddress(&it) << "\n";
  out << "          _Body                    =" << Tag(it._Body) << "\n";
  out << "          _InitDom                 =" << Tag(it._InitDom) << "\n";
  out << "          _Dim                     =" << it._Dim << "\n";
  out << "          _AllDim                  =" << it._AllDim << "\n";
  out << "          _InitCell                =" << Tag(it._InitCell) << " dim="
      << (it._InitCell ? static_cast<int>(it._InitCell->GetDimension()) : -1) << "\n";
  out << "          _Status                  =" << it._Status << "\n";
  out << "          _RetCell                 =" << Tag(it._RetCell) << "\n";
  out << "          _Depth                   =" << it._Depth << "\n";
  out << "          _NbHighDoms              =" << it._NbHighDoms << "\n";
  out << "          _CurHighDomIndex         =" << it._CurHighDomIndex << "\n";
  out << "          _HighDom                 =" << Tag(it._HighDom) << "\n";
  out << "          _HighDomDim              =" << it._HighDomDim << "\n";
  out << "          _NbCellsInDom            =" << it._NbCellsInDom << "\n";
  out << "          _CurHighCellIndex        =" << it._CurHighCellIndex << "\n";
  for (int i = 0; i < 4; ++i)
    out << "          _Cell[" << i << "]=" << Tag(it._Cell[i]) << " _CellDim[" << i << "]=" << it._CellDim[i]
        << " _Ori[" << i << "]=" << it._Ori[i] << " _Iter[" << i << "]=" << FormatTraceAddress(it._Iter[i]) << "\n";
  out << dashes << "\n";
}
