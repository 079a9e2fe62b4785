// The radial iterator: the fan of edges and faces around a vertex.
#include "KRORadialIterator.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "KROBody.h"
#include "KROBoundedCellsIterator.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMathConstants.h"
#include "KROPLXOutput.h"
#include "KRORadialSortOperator.h"
#include "KROScopeExit.h"
#include "KROSurface.h"
#include "KROTopSharpness.h"
#include "KROVertex.h"
#include "KROhkDbgPilot.h"
#include "KROhkUtil.h"

namespace {

// Orders the edges and faces of a body that meet at one vertex into a fan and lets callers step
// through it. Build makes a blade from each edge end at the vertex, turns it so that the fan
// enters from the face in slot 0 and leaves into the one in slot 1, and chains blades through
// shared faces. The result is a list alternating edge and face, with parallel lists for sides and
// sharpness. Queries work with 1-based positions, edges on the odd ones, while the shared cursor
// _CurEdgeIndex is 0-based and rests on an edge. Several queries move that cursor, so the order of
// calls matters.
const char* const kUnit = "TopologicalOperators\\Thick.m\\src\\KRORadialIterator";

[[noreturn]] void Fail(int number) { KROhkFail(number, kUnit); }

// The neighbour, `direction` steps along the loop, of the use of `edge`
// with the orientation `orientation`, and its orientation. A seam edge is
// used twice in its face's loop, once with each orientation: the use picks
// the right one. False when the loop holds no such use.
bool NeighbourOfUse(const KRODomain* loop, const KROEdge* edge, int16_t orientation, int16_t direction,
                    KROEdge** neighbour, int16_t* neighbourOrientation) {
  const int32_t n = loop->GetNbCellUses();
  for (int32_t r = 1; r <= n; ++r) {
    int16_t o = 0;
    if (loop->GetCell(r, &o) != edge || o != orientation) continue;
    // The use number is shifted to 0 for the modulo, and n is added because % keeps the sign of a
    // negative operand. With n = 4, r = 1 and direction -1 this gives (-1 + 4) % 4 + 1 = 4, the
    // last use.
    const int32_t k = ((r - 1 + direction) % n + n) % n + 1;
    *neighbour = static_cast<KROEdge*>(loop->GetCell(k, neighbourOrientation));
    return true;
  }
  return false;
}

// One edge end at the vertex with the faces on either side. Build fills the slots in the order the
// faces come, then swaps them so that slot 0 is the face the fan comes from and slot 1 the face it
// goes on into. A null slot marks a border.
struct Blade {
  KROFace* fac[2] = {nullptr, nullptr};
  KRODomain* loo[2] = {nullptr, nullptr};
  int16_t faceInBody[2] = {0, 0};
  // 2 stands for a side that is not set, here as in the side lists and output arguments.
  int16_t edgVersusFac[2] = {2, 2};
  KROEdge* edg = nullptr;
  int16_t vertexSide = 2;
  // -1 until classified, then 0 smooth, 1 sharp or 2 border. The walk sets -2 once the blade is
  // placed, so its test for negative values also catches a second visit.
  int32_t sha = -1;
  int uses = 0;
};

// Whether a cell of the domain is, or is bounded through, the given cell.
bool IsCellInDomain(KROCell* cell, KRODomain* domain) {
  // Ownership answers directly when the domain is made of cells of the wanted dimension. Otherwise
  // the search goes down through the boundaries, for a vertex from faces to loops to edges and
  // their end vertices.
  if (domain->GetLowDimension() == cell->GetDimension()) return domain->Owns(cell) != 0;
  for (int32_t i = 1; i <= domain->GetNbCellUses(); ++i) {
    KROCell* c = domain->GetCell(i);
    if (c->GetDimension() == cell->GetDimension()) {
      if (c == cell) return true;
    } else if (c->GetDimension() < cell->GetDimension()) {
      continue;
    } else if (c->GetDimension() == 1 && cell->GetDimension() == 0) {
      KROVertex *a = nullptr, *b = nullptr;
      static_cast<KROEdge*>(c)->GetVertices(&a, &b);
      if (a == cell || b == cell) return true;
    } else {
      for (int32_t d = 1; d <= c->GetNbDomains(); ++d)
        if (IsCellInDomain(cell, c->GetDomain(d))) return true;
    }
  }
  return false;
}

// Sharp unless the edge's global sharpness between its two faces is smooth.
bool IsSharp(const Blade& b) {
  // Needs both faces, so Build calls it only for a blade with two uses.
  KROTopSharpness sharpness;
  KROEvalGlobalSharpness(b.edg, b.fac[0], b.fac[1], sharpness);
  return sharpness.sharpness != 2;
}

// The unit's row in the debug pilot's table.
const int kDebugRow = 7;

KROPLXOutput& Out() { return KROPLXOutput::std_out; }

int32_t Tag(const KROGeometry* g) { return g ? g->GetPersistentTag() : 0; }

const char* SideLetter(int v) { return v == 1 ? "L" : v == -1 ? "R" : v == 0 ? "F" : v == 2 ? "U" : "X"; }

void WriteBlade(const Blade& b) {
  Out() << " [ _fac=[" << Tag(b.fac[0]) << "," << Tag(b.fac[1]) << "] _loo=[" << Tag(b.loo[0]) << ","
        << Tag(b.loo[1]) << "] _edg=[" << Tag(b.edg) << "," << SideLetter(b.vertexSide) << "] _edgVersusFac=["
        << SideLetter(b.edgVersusFac[0]) << SideLetter(b.edgVersusFac[1]) << "] _sha=" << b.sha << " ]";
}

}  // namespace

KRORadialIterator::KRORadialIterator(KROVertex* vertex, KROBody* body, SmoothFct smooth, void* data)
    : _Body(body), _Vertex(vertex), _dbg(KROhkDbgPilot::Get()->GetDbg(kDebugRow)) {
  if (_dbg >= 1) Out() << "KRORadialIterator::constructeur - entree _Vertex=" << " tag" << Tag(vertex) << "\n";
  {
    // A failed build leaves the iterator's own lists (not factory objects) empty.
    KROScopeExit clean(KROOnError, [this] { Clean(); });
    Build(smooth, data);
  }
  if (_dbg >= 2) {
    Out() << "KRORadialIterator::constructeur - sortie \n";
    DumpRadialIterator(Out(), *this);
  }
}

KRORadialIterator::~KRORadialIterator() {
  if (_dbg >= 2) Out() << "KRORadialIterator::destructeur - entree \n";
  Clean();
}

void KRORadialIterator::Clean() {
  _CurEdgeIndex = -1;
  _List.clear();
  _SideList.clear();
  _Viv.clear();
  _VtxSideList.clear();
  delete _edgIter;
  _edgIter = nullptr;
}

void KRORadialIterator::Build(SmoothFct smooth, void* data) {
  if (!_Vertex) Fail(701);
  if (!_Body) Fail(702);
  // A sole domain is taken without a search; among several, the first that contains the vertex is
  // used.
  if (_Body->GetNbDomains() == 1) {
    _Domain = _Body->GetDomain(1);
  } else {
    for (int32_t d = 1; d <= _Body->GetNbDomains() && !_Domain; ++d)
      if (IsCellInDomain(_Vertex, _Body->GetDomain(d))) _Domain = _Body->GetDomain(d);
  }
  if (!_Domain) Fail(703);
  _edgIter = _Vertex->CreateBoundedCellsIterator(_Body);
  int n = 0;
  while (_edgIter->Next()) ++n;
  _edgIter->Reset();
  std::vector<Blade> blades;
  // Twice the edge count, because an edge reported with side 0 contributes two blades.
  blades.reserve(static_cast<size_t>(2 * n));
  int first = -1, lastSharp = -1, borders = 0;
  int16_t s0 = 0;
  while (KROCell* c = _edgIter->Next(&s0)) {
    if (s0 != 1 && s0 != -1 && s0 != 0) Fail(720);
    // Side 0 is treated as the vertex bounding the edge at both ends: the edge is handled twice,
    // as 1 and as -1. Any other side takes a single pass.
    const int16_t passes[2] = {static_cast<int16_t>(s0 == 0 ? 1 : s0), -1};
    for (int p = 0; p < (s0 == 0 ? 2 : 1); ++p) {
      if (c->GetDimension() != 1) continue;
      const int16_t s = passes[p];
      blades.emplace_back();
      Blade& b = blades.back();
      b.edg = static_cast<KROEdge*>(c);
      b.vertexSide = s;
      std::unique_ptr<KROBoundedCellsIterator> faces(c->CreateBoundedCellsIterator(_Body));
      int16_t o0 = 0;
      KRODomain* loop = nullptr;
      while (KROCell* f = faces->Next(&o0, &loop)) {
        if (f->GetDimension() != 2) continue;
        if (o0 != 1 && o0 != -1 && o0 != 0) Fail(721);
        // Orientation 0 is likewise split into two uses, as along a seam, and the same face then
        // fills both slots.
        const int16_t uses[2] = {static_cast<int16_t>(o0 == 0 ? 1 : o0), -1};
        for (int u = 0; u < (o0 == 0 ? 2 : 1); ++u) {
          if (b.uses >= 2) Fail(704);
          if (!loop || loop->GetLowDimension() != 1) Fail(705);
          const int k = b.uses++;
          b.fac[k] = static_cast<KROFace*>(f);
          b.loo[k] = loop;
          b.faceInBody[k] = KROhkUtil::GetFaceOrientationInBody(b.fac[k], _Body, 0);
          b.edgVersusFac[k] = uses[u];
        }
      }
      // An edge without faces stays in the array with sha at -1. Its null slots keep the walk from
      // reaching it through a face, and a walk that starts on it fails with 710.
      if (b.uses == 0) continue;
      if (b.uses == 1) {
        if (++borders > 2) Fail(706);
        // The product tells on which side of the edge the face lies, seen from the vertex: 1 is
        // after the edge, -1 before it. With face in body 1, edge against face -1 and vertex side
        // -1 it is 1, so the face moves to slot 1 and this blade starts the fan. The other border
        // keeps its face in slot 0 and ends the walk.
        if (b.faceInBody[0] * b.edgVersusFac[0] * s == 1) {
          // Its only face follows the edge: the fan starts here.
          std::swap(b.fac[0], b.fac[1]);
          std::swap(b.loo[0], b.loo[1]);
          std::swap(b.faceInBody[0], b.faceInBody[1]);
          std::swap(b.edgVersusFac[0], b.edgVersusFac[1]);
          first = static_cast<int>(blades.size()) - 1;
        }
        b.sha = 2;
        continue;
      }
      const int w1 = b.faceInBody[0] * b.edgVersusFac[0], w2 = b.faceInBody[1] * b.edgVersusFac[1];
      // With their orientation in the body included, the two faces must run along the edge in
      // opposite directions. Equal signs or a zero would leave no before and after.
      if (w1 * w2 >= 0) Fail(707);
      if (w1 * s == 1) {
        std::swap(b.fac[0], b.fac[1]);
        std::swap(b.loo[0], b.loo[1]);
        std::swap(b.faceInBody[0], b.faceInBody[1]);
        std::swap(b.edgVersusFac[0], b.edgVersusFac[1]);
      }
      // The callback answers whether the edge is smooth, so 0 means sharp. Without a callback the
      // geometry decides.
      if (smooth)
        b.sha = smooth(b.edg, data) == 0 ? 1 : 0;
      else
        b.sha = IsSharp(b) ? 1 : 0;
      if (b.sha == 1) {
        ++_NSharp;
        lastSharp = static_cast<int>(blades.size()) - 1;
      }
    }
  }
  if (_dbg >= 3)
    Out() << "           nbords=" << borders << "\n" << "          edgeViv=" << _NSharp
          << " nbBlades=" << static_cast<int>(blades.size()) << " rgFirstBlade=" << first << " rgSharp=" << lastSharp
          << "\n";
  if (_dbg >= 2)
    for (size_t k = 0; k < blades.size(); ++k) {
      Out() << "          trip[" << static_cast<long>(k) << "] =";
      WriteBlade(blades[k]);
      Out() << "\n";
    }
  int start;
  if (borders == 2) {
    _Full = 0;
    // An open fan has to start at the border with no face before it, or the walk would miss the
    // cells in front.
    start = first;
  } else if (borders == 1) {
    Fail(709);
  } else {
    _Full = 1;
    // A closed fan could start anywhere. A sharp edge is preferred so that position 1 opens a
    // sector, which NextFaceInSector and GetNFacesInSector rely on.
    start = lastSharp >= 0 ? lastSharp : 0;
  }
  const int count = static_cast<int>(blades.size());
  if (count == 0 || start < 0) Fail(712);
  _List.assign(static_cast<size_t>(2 * count), nullptr);
  _SideList.assign(static_cast<size_t>(2 * count), 2);
  _Viv.assign(static_cast<size_t>(count), 0);
  _VtxSideList.assign(static_cast<size_t>(count), 2);
  // Radial sorts of the faces met three or more times at the vertex, kept
  // for the rest of the walk.
  std::map<KROFace*, std::unique_ptr<KRORadialSortOperator>> sorts;
  int current = start, placed = 0;
  bool done = false;
  if (_dbg >= 3) Out() << "          debut=" << start << "\n";
  for (int step = 0; step < count && !done; ++step) {
    Blade& b = blades[static_cast<size_t>(current)];
    if (b.sha < 0) Fail(710);
    KROFace* f = b.fac[1];
    int next = -1;
    if (!f) {
      done = true;
    } else if (sorts.count(f)) {
      next = sorts[f]->Next(current);
    } else {
      // Candidates are the blades the fan can reach out of f. One candidate settles it; with more,
      // the face touches the vertex several times and the number of loops involved decides how to
      // choose.
      std::vector<int> leaving;
      std::vector<KRODomain*> loops;
      for (int i = 0; i < count; ++i) {
        if (blades[static_cast<size_t>(i)].fac[0] != f) continue;
        leaving.push_back(i);
        KRODomain* l = blades[static_cast<size_t>(i)].loo[0];
        if (std::find(loops.begin(), loops.end(), l) == loops.end()) loops.push_back(l);
      }
      if (leaving.size() == 1) {
        next = leaving[0];
      } else if (loops.size() <= 1) {
        // The neighbour of the current edge in that loop that shares the
        // vertex: the loop arrives at the vertex along the edge when its
        // orientation in the loop times the vertex side is -1, and then goes
        // on along the next edge; otherwise it left along the edge and came
        // by the previous one.
        const int16_t o = b.edgVersusFac[1];
        const bool arrives = o * b.vertexSide == -1;
        KROEdge* neighbour = nullptr;
        int16_t no = o;
        // Searching the loop by use tells the two uses of a seam apart; the edge's own neighbour
        // query is the fallback when that finds nothing.
        if (!b.loo[1] || !NeighbourOfUse(b.loo[1], b.edg, o, arrives ? 1 : -1, &neighbour, &no))
          b.edg->GetNextInLoop(arrives ? 1 : -1, f, &neighbour, &no);
        // Along the next edge the loop leaves the vertex, so orientation times side is 1 and the
        // side equals no; along the previous edge the product is -1 and the side is -no. The edge
        // alone would not identify the blade, since an edge met at both ends has two.
        const int16_t side = arrives ? no : static_cast<int16_t>(-no);
        for (int i : leaving) {
          const Blade& c = blades[static_cast<size_t>(i)];
          if (c.edg == neighbour && c.vertexSide == side) {
            if (next >= 0) Fail(722);
            next = i;
          }
        }
        if (next < 0) Fail(722);
      } else if (loops.size() == 2) {
        if (leaving.size() != 2) Fail(723);
        // Each of the two loops passes the vertex once and the face lies between them, so the fan
        // crosses from the loop it came in on to the other one.
        for (int i : leaving)
          if (blades[static_cast<size_t>(i)].loo[0] != b.loo[1]) {
            if (next >= 0) Fail(724);
            next = i;
          }
        if (next < 0) Fail(724);
      } else {
        // Three or more loops of the face meet at the vertex: the edges of
        // the face about the vertex in angular order, turning the way the
        // face runs round its material.
        int16_t surfaceInFace = 1;
        auto sort = std::make_unique<KRORadialSortOperator>(f->GetSurface(&surfaceInFace));
        for (int i = 0; i < count; ++i) {
          const Blade& c = blades[static_cast<size_t>(i)];
          // Blades entering and leaving the face both take part, tagged with their index, since
          // the sort has to find current as well as its successor.
          if (c.fac[0] == f || c.fac[1] == f) sort->AppendEdge(c.edg, c.vertexSide, i);
        }
        const int16_t fo = b.faceInBody[1];
        sort->SetCCW(surfaceInFace * fo);
        if (!sort->Run()) Fail(725);
        if (_dbg >= 3) Out() << "          tri radial necesaire: rsop =\n";
        // Read before the move below, which leaves the local pointer empty.
        next = sort->Next(current);
        sorts[f] = std::move(sort);
      }
    }
    // The same checks whether the continuation came from a sort kept from an
    // earlier pass through the face or was found just now.
    if (f) {
      if (next < 0 || next >= count) Fail(711);
      // Back at the first blade, the closed fan is complete.
      if (next == start) done = true;
    }
    const size_t i = static_cast<size_t>(placed);
    _List[2 * i] = b.edg;
    // The edge's slot keeps its side against the face after it, and the face's slot the side of
    // the following edge against that same face. GetBorderEdges and GetAdjFaces depend on this
    // pairing.
    _SideList[2 * i] = b.edgVersusFac[1];
    if (f) {
      _List[2 * i + 1] = f;
      _SideList[2 * i + 1] = blades[static_cast<size_t>(next)].edgVersusFac[0];
    }
    _Viv[i] = b.sha;
    _VtxSideList[i] = b.vertexSide;
    if (_dbg >= 3) {
      Out() << "          cur=" << current << " nextcur=" << next << " fin=" << (done ? 1 : 0) << " niter=" << step
            << "\n";
      Out() << "          _List[" << static_cast<long>(2 * i + 1) << "] :=tag " << Tag(_List[2 * i]) << "  _SideList["
            << static_cast<long>(2 * i + 1) << "] :=" << SideLetter(_SideList[2 * i]) << "\n";
      if (f)
        Out() << "          _List[" << static_cast<long>(2 * i + 2) << "] :=tag " << Tag(_List[2 * i + 1])
              << "  _SideList[" << static_cast<long>(2 * i + 2) << "] :=" << SideLetter(_SideList[2 * i + 1]) << "\n";
      Out() << "          _Viv[" << static_cast<long>(i + 1) << "] :=" << _Viv[i] << "\n";
    }
    // Done after sha has gone into _Viv. Returning to this blade in a later step then fails with
    // 710 instead of writing it twice.
    b.sha = -2;
    ++placed;
    if (!done) current = next;
  }
  if (!done) Fail(712);
  // An open fan ends on an edge with no face after it: three edges give 5 cells, or 6 when closed.
  // This count, not the size of the lists, bounds the valid entries.
  _Ncells = 2 * placed - (_Full ? 0 : 1);
  // Two sharp edges cut a closed fan into two sectors, and none leaves one; in an open fan a
  // single sharp edge already makes two.
  _NSectors = _Full ? std::max(_NSharp, 1) : _NSharp + 1;
  delete _edgIter;
  _edgIter = _Vertex->CreateBoundedCellsIterator(_Body);
}

KROCell* KRORadialIterator::GetCell(int32_t position) const {
  return position >= 1 && position <= _Ncells ? _List[static_cast<size_t>(position - 1)] : nullptr;
}

// Returns a position, or 0 if the cell is absent. The cell right behind the edge index in after is
// tried first, because a face can occur several times in the fan and the current occurrence is
// wanted. With after = 2 the test reads index 3 and answers position 4.
int32_t KRORadialIterator::Find(const KROCell* cell, int32_t after) const {
  if (after >= 0 && after + 1 < _Ncells && _List[static_cast<size_t>(after + 1)] == cell) return after + 2;
  for (int32_t p = 1; p <= _Ncells; ++p)
    if (_List[static_cast<size_t>(p - 1)] == cell) return p;
  return 0;
}

// Finds the first edge strictly after position, where 0 stands before the start. A closed fan
// wraps: with 6 cells, going on from 5 passes the face at 6 and returns 1. The walk may take
// _Ncells steps, so a lone sharp edge in a closed fan finds itself again.
int32_t KRORadialIterator::NextEdgeRange(int32_t position, int16_t sharpOnly) const {
  int32_t p = position;
  for (int32_t step = 0; step < _Ncells; ++step) {
    ++p;
    if (p > _Ncells) {
      if (!_Full) return 0;
      p = 1;
    }
    if (p % 2 == 0) continue;
    // Borders hold 2 in _Viv, so they qualify as sharp here.
    if (!sharpOnly || _Viv[static_cast<size_t>((p - 1) / 2)] >= 1) return p;
  }
  return 0;
}

// Expects an odd p with p + 1 within _Ncells. When the face is the last cell of a closed fan, the
// edge after it is the first cell: p = 5 of 6 takes index 0.
KROFace* KRORadialIterator::FaceAfter(int32_t p, KROEdge** edges) {
  // The face after the edge at p, the cursor on that edge, and the edges
  // before and after the face.
  _CurEdgeIndex = p - 1;
  if (edges) {
    edges[0] = static_cast<KROEdge*>(_List[static_cast<size_t>(p - 1)]);
    edges[1] = static_cast<KROEdge*>(p + 2 <= _Ncells ? _List[static_cast<size_t>(p + 1)] : _List[0]);
  }
  return static_cast<KROFace*>(_List[static_cast<size_t>(p)]);
}

int32_t KRORadialIterator::SkipEdges(int32_t start, int16_t sharpOnly, int32_t nSkips) const {
  // From the start, the first edge; otherwise nSkips + 1 steps to the next
  // qualifying edge.
  if (start == 0 && nSkips == 0) return _Ncells > 0 ? 1 : 0;
  int32_t p = start;
  // Stops as soon as p is 0, since another step from 0 would begin again at the first edge.
  for (int32_t k = 0; k <= nSkips && p != 0; ++k) p = NextEdgeRange(p, sharpOnly);
  return p;
}

KRODomain* KRORadialIterator::NextDomain(KRODomain* previous, int32_t& number) {
  if (_dbg >= 1) Out() << "KRORadialIterator::NextDomain - (entree) iPrev=" << Tag(previous) << "\n";
  if (!previous) {
    number = 1;
    return _Domain;
  }
  number = 0;
  return nullptr;
}

// Steps on from iFac, or from the cursor without it, and leaves the cursor on the edge returned.
// In a closed fan the search wraps, so without iSharpOnly it never returns null and the caller has
// to recognise the first edge.
KROEdge* KRORadialIterator::NextEdge(KRODomain*, int32_t, KROFace* iFac, int16_t iSharpOnly, int32_t nSkips,
                                     int16_t* vertexSide) {
  if (vertexSide) *vertexSide = 2;
  if (_dbg >= 3) {
    Out() << "KRORadialIterator::NextEdge - entree\n";
    DumpRadialIterator(Out(), *this);
  }
  int32_t start = _CurEdgeIndex >= 0 ? _CurEdgeIndex + 1 : 0;
  if (iFac) {
    start = Find(iFac, _CurEdgeIndex);
    if (start == 0) Fail(713);
    if (_dbg >= 3) Out() << "KRORadialIterator::NextEdgeRange -" << " rang identifie de iFac=" << start << "\n";
  }
  const int32_t p = SkipEdges(start, iSharpOnly, nSkips);
  if (p == 0) {
    // Resetting the cursor makes the next call without a face start over.
    _CurEdgeIndex = -1;
    return nullptr;
  }
  _CurEdgeIndex = p - 1;
  if (vertexSide) *vertexSide = _VtxSideList[static_cast<size_t>((p - 1) / 2)];
  return static_cast<KROEdge*>(_List[static_cast<size_t>(p - 1)]);
}

// Gives the edge before face, or without a face the one under the cursor, which goes to the first
// edge if it was unset. A face at position 2 puts the cursor on index 0. The side returned is the
// one against the face after the edge.
KROEdge* KRORadialIterator::LastEdge(KRODomain*, int32_t, KROFace* face, int16_t* side, int16_t* vertexSide) {
  if (vertexSide) *vertexSide = 2;
  if (face) {
    const int32_t p = Find(face, -1);
    if (p == 0) Fail(714);
    _CurEdgeIndex = p - 2;
  } else if (_CurEdgeIndex < 0) {
    _CurEdgeIndex = 0;
  }
  if (_Ncells == 0) return nullptr;
  const size_t i = static_cast<size_t>(_CurEdgeIndex);
  if (side) *side = _SideList[i];
  if (vertexSide) *vertexSide = _VtxSideList[i / 2];
  return static_cast<KROEdge*>(_List[i]);
}

KROFace* KRORadialIterator::NextFace(KRODomain* domain, int32_t number, KROFace* iPrev, int16_t iSharpOnly,
                                     int32_t nSkips, KROEdge** edges) {
  if (_dbg >= 1)
    Out() << "KRORadialIterator::NextFace( domaine=" << Tag(domain) << "\n"
          << "          numero=" << number << "\n"
          << "          iPrev=" << Tag(iPrev) << "\n"
          << "          iSharpOnly=" << iSharpOnly << "\n"
          << "          nSkips=" << nSkips << " )\n";
  if (_dbg >= 2) {
    Out() << "    Contenu de l'iterateur :\n";
    DumpRadialIterator(Out(), *this);
  }
  // The contents are dumped before this call because it moves the cursor.
  KROFace* face = NextFaceFound(domain, number, iPrev, iSharpOnly, nSkips, edges);
  if (_dbg >= 2) Out() << "KRORadialIterator::NextFace rend la face " << Tag(face) << "\n";
  return face;
}

KROFace* KRORadialIterator::NextFaceFound(KRODomain* domain, int32_t number, KROFace* iPrev, int16_t iSharpOnly,
                                          int32_t nSkips, KROEdge** edges) {
  if (domain != _Domain || number != 1) Fail(715);
  if (edges) edges[0] = edges[1] = nullptr;
  // The cursor is on the edge before the current face, and adding 2 gives that face's position.
  // From index 0 the start is 2, so the next edge is at 3.
  int32_t start = _CurEdgeIndex >= 0 ? _CurEdgeIndex + 2 : 0;
  if (iPrev) {
    start = Find(iPrev, _CurEdgeIndex);
    if (start == 0) Fail(716);
    if (_dbg >= 3) Out() << "KRORadialIterator::NextEdgeRange -" << " rang identifie de iPrev=" << start << "\n";
  }
  const int32_t p = SkipEdges(start, iSharpOnly, nSkips);
  if (p == 0) return nullptr;
  // The closing border of an open fan has no face after it.
  if (p + 1 > _Ncells) {
    _CurEdgeIndex = -1;
    return nullptr;
  }
  return FaceAfter(p, edges);
}

KROFace* KRORadialIterator::NextFaceInSector(KRODomain* domain, int32_t number, int32_t iSector, KROFace* iPrev,
                                             KROEdge** edges) {
  if (edges) edges[0] = edges[1] = nullptr;
  if (_dbg >= 3) {
    Out() << "KRORadialIterator::NextFaceInSector - entree iSector=" << iSector << "\n";
    DumpRadialIterator(Out(), *this);
  }
  if (domain != _Domain || number != 1 || iSector < 1 || _Ncells == 0) return nullptr;
  int32_t first = 1;
  // Sector 1 opens at position 1, and each further sector takes one step to a sharp edge. With 8
  // cells and sharp edges at 1 and 5, sector 2 starts at 5 and its first face is at 6.
  for (int32_t k = 1; k < iSector && first != 0; ++k) first = NextEdgeRange(first, 1);
  int32_t p = first;
  if (iPrev) {
    const int32_t at = Find(iPrev, _CurEdgeIndex);
    if (at == 0) Fail(717);
    p = NextEdgeRange(at, 0);
    // A sector ends at a sharp edge, or back at its first edge when it
    // turns fully around the vertex (a closed fan without sharp edge).
    if (p == 0 || p == first || _Viv[static_cast<size_t>((p - 1) / 2)] >= 1) return nullptr;
  }
  if (p == 0 || p + 1 > _Ncells) return nullptr;
  return FaceAfter(p, edges);
}

// Gives the edges before and after a face with their sides against it. Without a face it takes the
// one after the cursor, or the first face if the cursor is unset. Where there is no such face, the
// outputs stay null and 2.
void KRORadialIterator::GetBorderEdges(KRODomain* domain, int32_t number, KROFace* face, KROEdge** edges,
                                       int16_t* sides) {
  if (domain != _Domain || number != 1) Fail(718);
  edges[0] = edges[1] = nullptr;
  sides[0] = sides[1] = 2;
  const int32_t p = face ? Find(face, _CurEdgeIndex) : (_CurEdgeIndex >= 0 ? _CurEdgeIndex + 2 : 2);
  if (p == 0 || p % 2 != 0 || p > _Ncells) return;
  edges[0] = static_cast<KROEdge*>(_List[static_cast<size_t>(p - 2)]);
  sides[0] = _SideList[static_cast<size_t>(p - 2)];
  edges[1] = static_cast<KROEdge*>(p + 1 <= _Ncells ? _List[static_cast<size_t>(p)] : _List[0]);
  sides[1] = _SideList[static_cast<size_t>(p - 1)];
}

// Gives the faces before and after an edge, or after and before the cursor's edge when none is
// passed. At a border of an open fan the missing face stays null with side 2.
void KRORadialIterator::GetAdjFaces(KRODomain* domain, int32_t number, KROEdge* edge, KROFace** faces,
                                    int16_t* sides) {
  if (domain != _Domain || number != 1) Fail(719);
  faces[0] = faces[1] = nullptr;
  sides[0] = sides[1] = 2;
  int32_t p;
  if (edge) {
    p = Find(edge, _CurEdgeIndex);
    if (p == 0) return;
  } else {
    if (_CurEdgeIndex < 0) Fail(720);
    p = _CurEdgeIndex + 1;
  }
  if (p > 1) {
    faces[0] = static_cast<KROFace*>(_List[static_cast<size_t>(p - 2)]);
    sides[0] = _SideList[static_cast<size_t>(p - 2)];
  } else if (_Full) {
    // The first edge of a closed fan is preceded by the last cell, which is a face.
    faces[0] = static_cast<KROFace*>(_List[static_cast<size_t>(_Ncells - 1)]);
    sides[0] = _SideList[static_cast<size_t>(_Ncells - 1)];
  }
  if (p + 1 <= _Ncells) {
    faces[1] = static_cast<KROFace*>(_List[static_cast<size_t>(p)]);
    sides[1] = _SideList[static_cast<size_t>(p - 1)];
  }
}

int32_t KRORadialIterator::GetNFacesInSector(KRODomain* domain, int32_t number, int32_t sector) {
  if (domain != _Domain || number != 1 || _Ncells == 0) return 0;
  int32_t p = 0;
  // p is 0 before the first step as well as after a failed one, hence the test on k. Without sharp
  // edges any edge qualifies, so that sector 1 has a start.
  for (int32_t k = 0; k < sector && (k == 0 || p != 0); ++k) p = NextEdgeRange(p, _NSharp != 0 ? 1 : 0);
  if (p == 0) return 0;
  const int32_t startEdge = p;
  int32_t count = 0;
  for (int32_t guard = 0; guard < _Ncells; ++guard) {
    if (p + 1 > _Ncells) break;
    // With 8 cells and sharp edges at 1 and 5, sector 1 counts the faces at 2 and 4 and stops on
    // reaching 5.
    ++count;
    p = NextEdgeRange(p, 0);
    if (p == 0 || p == startEdge || _Viv[static_cast<size_t>((p - 1) / 2)] >= 1) break;
  }
  return count;
}

int32_t KRORadialIterator::GetNSectors(KRODomain* domain, int32_t number) const {
  return domain == _Domain && number == 1 ? _NSectors : 0;
}

// Borders are not included, although NextEdgeRange lets them pass as sharp.
int32_t KRORadialIterator::GetNSharp(KRODomain*, int32_t) const { return _NSharp; }

int16_t KRORadialIterator::IsOnBorder(KRODomain*, int32_t) const { return _Full ? 0 : 1; }

int16_t KRORadialIterator::GetSideVsCentralVertex() const {
  // Edges sit on even indices, so half the cursor is the edge's entry in _VtxSideList.
  return _CurEdgeIndex >= 0 ? _VtxSideList[static_cast<size_t>(_CurEdgeIndex / 2)] : 2;
}

void KRORadialIterator::DumpRadialIterator(KROPLXOutput& out, const KRORadialIterator& it) {
  const auto letter = [](int16_t v) { return SideLetter(v); };
  out << "KRORadialIterator: adresse  =" << FormatTraceAddress(&it) << "\n";
  out << "          _Body=" << Tag(it._Body) << " _Domain=" << Tag(it._Domain) << " _Vertex=" << Tag(it._Vertex)
      << "\n";
  out << "          _CurEdgeIndex=" << it._CurEdgeIndex << " _edgIter=" << FormatTraceAddress(it._edgIter)
      << " _Ncells=" << it._Ncells << " _Full=" << it._Full << " _NSharp=" << it._NSharp
      << " _NSectors=" << it._NSectors << "\n";
  for (int32_t p = 1; p <= it._Ncells; ++p) {
    const KROCell* c = it._List[static_cast<size_t>(p - 1)];
    const unsigned tag = c ? static_cast<unsigned>(c->GetPersistentTag()) : 0u;
    if (p % 2 == 0) {
      out << "         _List[" << p << "]= fac " << tag << " Side<- edg suivante) = "
          << letter(it._SideList[static_cast<size_t>(p - 1)]) << "\n";
    } else {
      out << "         _List[" << p << "]= edg " << tag << " Side-> face suivante = "
          << letter(it._SideList[static_cast<size_t>(p - 1)]) << " _Viv[" << it._Viv[static_cast<size_t>((p - 1) / 2)]
          << " _VtxSideList= " << letter(it._VtxSideList[static_cast<size_t>((p - 1) / 2)]) << "\n";
    }
  }
}
