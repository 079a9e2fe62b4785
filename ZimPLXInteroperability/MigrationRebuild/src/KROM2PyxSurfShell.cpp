// Surface shells: a grid of C2 patches rebuilt as one shell of faces
// sharing their edges and vertices.
#include "KROM2PyxSurfShell.h"

#include <utility>

#include "KROBody.h"
#include "KROConfusionCrvCrv.h"
#include "KROCrvLimits.h"
#include "KROCurve.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROInteropErrors.h"
#include "KROLoop.h"
#include "KROM2PyxCurveBuilder.h"
#include "KROM2PyxSurfUtility.h"
#include "KROM2PyxTrace.h"
#include "KROMacroPoint.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROPointOnEdgeCurve.h"
#include "KROShell.h"
#include "KROSkinOperator.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROVertex.h"

namespace {

// The journal type of a pcurve made on a surface.
constexpr int kReportPCurveOnSurface = 21;
// Room for the builders met around one corner.
constexpr int kCornerBuilders = 10;

// Because this is noreturn, callers can test a pointer here and use it on the next line without an
// else branch.
[[noreturn]] void RaiseInternal(const char* file, int line) {
  (new KROInteropInternalError(KROInteropMiscError))->Setup(file, line)->Throw(file, line);
}

}  // namespace

// patches holds nbU * nbV surfaces, with cell (i, j) at i * nbV + j: for nbU = 2 and nbV = 3, cell
// (1, 2) is entry 5. Nothing is built until Run.
KROM2PyxSurfShell::KROM2PyxSurfShell(KROM2PyxEngine* engine, KROSurface* const* patches, int nbU, int nbV, int sense)
    : KROM2PyxObject(engine), _nbU(nbU), _nbV(nbV), _sense(sense) {
  Allocate(patches);
}

// The list counts from 1 and the array from 0. A list shorter than nbU * nbV is refused because
// Allocate reads that many entries; extra ones are ignored.
KROM2PyxSurfShell::KROM2PyxSurfShell(KROM2PyxEngine* engine, const KROListPtr<KROSurface>& patches, int nbU, int nbV,
                                     int sense)
    : KROM2PyxObject(engine), _nbU(nbU), _nbV(nbV), _sense(sense) {
  std::vector<KROSurface*> array(static_cast<size_t>(patches.Size()));
  for (int k = 1; k <= patches.Size(); ++k) array[static_cast<size_t>(k - 1)] = patches[k];
  if (static_cast<int>(array.size()) < nbU * nbV) RaiseInternal(__FILE__, __LINE__);
  Allocate(array.data());
}

KROM2PyxSurfShell::~KROM2PyxSurfShell() = default;

// Refuses counts below 1 before computing sizes from them, since a negative product would become a
// huge size_t. Corners outnumber patches: a 2 by 3 grid has 3 * 4 = 12 vertex slots.
void KROM2PyxSurfShell::Allocate(KROSurface* const* patches) {
  if (_nbU < 1 || _nbV < 1 || !patches) RaiseInternal(__FILE__, __LINE__);
  _patches.assign(static_cast<size_t>(_nbU * _nbV), Patch());
  for (size_t k = 0; k < _patches.size(); ++k) _patches[k].surface = patches[k];
  _vertices.assign(static_cast<size_t>((_nbU + 1) * (_nbV + 1)), nullptr);
  // Row i is closed when it meets itself in v, column j when it meets itself in u.
  // MakeCurveBuilders sets the flags.
  _closedRows.assign(static_cast<size_t>(_nbU), 0);
  _closedColumns.assign(static_cast<size_t>(_nbV), 0);
}

// An error from Make is noted in the error trace and then passed on, so the caller still has to
// handle it. _shell may by then hold part of the faces.
void KROM2PyxSurfShell::Run() {
  KRO_TRY { Make(); }
  KRO_CATCH(KROError, error) {
    const bool internal = dynamic_cast<KROInteropInternalError*>(error) != nullptr;
    KROM2PyxObject::GetErrorTrace()->Print(2, internal
                                                  ? "KROM2PyxSurfShell::Make Error Catchee:KROM2PyxInternalError "
                                                    "Abandon...\n"
                                                  : "KROM2PyxSurfShell::Make Error Catchee:KROError Abandon...\n");
    KRO_RETHROW;
  }
  KRO_ENDTRY
}

// Callers pass the lower parameters first, so a border runs with increasing u or v whichever patch
// it belongs to. MakeCrvBBetween relies on this when it merges two lines.
KROPCurve* KROM2PyxSurfShell::BoxLine(KROSurface* surface, double u0, double v0, double u1, double v1) {
  KROPCurve* line = GetFactory()->CreatePLine(KROSurParam(u0, v0, surface), KROSurParam(u1, v1, surface), surface);
  Report(kReportPCurveOnSurface, surface, line, nullptr);
  return line;
}

void KROM2PyxSurfShell::Make() {
  KROGeoFactory* factory = GetFactory();
  KROBody* body = GetEngine() ? GetEngine()->GetTargetBody() : nullptr;
  if (!factory || !body) RaiseInternal(__FILE__, __LINE__);
  if (_nbU == 1 && _nbV == 1) {
    // One patch: a skin of the whole surface, closures and all.
    KROSkinOperator skin(factory, _patches[0].surface, body, KROBodyFreezeOff, nullptr);
    skin.Run();
    _shell = skin.GetShell();
    if (_sense < 0) _shell->Invert();
    return;
  }
  // Must come before the loops read _nbU and _nbV: halving a closed patch adds a row or column and
  // replaces _patches. A 3 by 1 grid with a closed row gives six faces on three surfaces.
  MakeEdges();
  _shell = body->CreateShell(3);
  KROM2PyxTrace* trace = KROM2PyxObject::GetTrace();
  for (int i = 0; i < _nbU; ++i) {
    for (int j = 0; j < _nbV; ++j) {
      Patch& patch = At(i, j);
      KROFace* face = body->CreateFace();
      face->SetSurface(patch.surface, 1);
      KROLoop* loop = body->CreateLoop(1);
      face->AddDomain(loop);
      // Counterclockwise in the parameter box: the v-low and u-high borders
      // run with their edges, the other two against them.
      for (int k = 0; k < 4; ++k)
        if (patch.edges[k]) face->AddBoundingCell(patch.edges[k], k < 2 ? 1 : -1, loop, patch.pcurves[k]);
      if (trace->IsActive()) {
        trace->Print("Loop: %i->", static_cast<int>(loop->GetPersistentTag()));
        static const char* const kTitles[4] = {" edge1(L): ", " edge2(L):", " edge3(R):", " edge4(R):\n"};
        for (int k = 0; k < 4; ++k) trace->Print(kTitles[k], patch.edges[k]);
      }
      loop->Done();
      _shell->AddCell(face, _sense < 1 ? -1 : 1);
    }
  }
}

// The order matters: vertices are found where the builders' curves meet, and an edge needs its
// curve and both vertices. A new edge is stored at once on both patches along its border, so the
// second patch finds it there and makes none.
void KROM2PyxSurfShell::MakeEdges() {
  MakeCurveBuilders();
  MakeVertices();
  for (int i = 0; i < _nbU; ++i) {
    for (int j = 0; j < _nbV; ++j) {
      Patch& patch = At(i, j);
      KROVertex* c00 = Vertex(i, j);
      KROVertex* c10 = Vertex(i + 1, j);
      KROVertex* c01 = Vertex(i, j + 1);
      KROVertex* c11 = Vertex(i + 1, j + 1);
      // Ends follow the border lines, from low to high parameter, not the loop. Side 2 goes from
      // (i, j + 1) to (i + 1, j + 1), and Make reverses it with the sign -1.
      KROVertex* const ends[4][2] = {{c00, c10}, {c10, c11}, {c01, c11}, {c00, c01}};
      for (int k = 0; k < 4; ++k) {
        if (patch.edges[k] || !patch.builders[k]) continue;
        KROEdge* edge = MakeEdge(patch.builders[k], ends[k][0], ends[k][1]);
        patch.edges[k] = edge;
        // The same edge on the neighbour across the border, across a
        // closure too.
        const bool columnClosed = _closedColumns[static_cast<size_t>(j)] != 0;
        const bool rowClosed = _closedRows[static_cast<size_t>(i)] != 0;
        // Side 1 is side 3 of the next patch in u, and side 2 is side 0 of the next in v. On a
        // closed column with _nbU = 3, side 3 of patch (0, j) is also side 1 of patch (2, j).
        if (k == 1 && i + 1 < _nbU) At(i + 1, j).edges[3] = edge;
        if (k == 1 && i + 1 == _nbU && columnClosed) At(0, j).edges[3] = edge;
        if (k == 2 && j + 1 < _nbV) At(i, j + 1).edges[0] = edge;
        if (k == 2 && j + 1 == _nbV && rowClosed) At(i, 0).edges[0] = edge;
        if (k == 3 && i == 0 && columnClosed) At(_nbU - 1, j).edges[1] = edge;
        if (k == 0 && j == 0 && rowClosed) At(i, _nbV - 1).edges[2] = edge;
      }
    }
  }
}

KROEdge* KROM2PyxSurfShell::MakeEdge(KROM2PyxCurveBuilder* builder, KROVertex* first, KROVertex* second) {
  if (!first || !second) RaiseInternal(__FILE__, __LINE__);
  KROBody* body = GetEngine()->GetTargetBody();
  KROEdge* edge = body->CreateEdge();
  const KROMathPoint p0 = first->GetPoint()->GetMathPoint(), p1 = second->GetPoint()->GetMathPoint();
  KROPointOnEdgeCurve* at0 = builder->GetMatchingPoec(p0);
  KROPointOnEdgeCurve* at1 = builder->GetMatchingPoec(p1);
  edge->SetCurve(builder->GetEdgeCurve(), 1);
  // The curve may run from second to first. When first matches the builder's start point it gets 1
  // and second -1, otherwise the reverse, so the ends have opposite signs either way.
  const int16_t side = at0 == builder->GetPoec0() ? 1 : -1;
  edge->AddBoundingCell(first, side, nullptr, at0);
  edge->AddBoundingCell(second, static_cast<int16_t>(-side), nullptr, at1);
  KROM2PyxTrace* trace = KROM2PyxObject::GetTrace();
  if (trace->IsActive()) {
    trace->Print(" edge: ", edge);
    trace->Print(" = v0: ", first);
    trace->Print("\tv1: \n", second);
    trace->Print(" v0= ", p0);
    trace->Print("\tv1= \n", p1);
  }
  return edge;
}

// Looks for the builder of one side of patch (i, j), walking on in direction while that side has
// none. Directions use the side numbers: 0 towards low v, 1 high u, 2 high v, 3 low u. The result
// counts the entries appended, including null ones, which MakeVertex removes. A start outside the
// grid appends nothing and returns 0, so MakeVertices can ask without checking its indices.
int KROM2PyxSurfShell::GetCrvBOn(int i, int j, int side, int direction, KROListPtr<KROM2PyxCurveBuilder>& builders,
                                 bool& crossed) const {
  crossed = false;
  int found = 0;
  // Across borders without builder (degenerate ones), in the direction
  // given, until a builder or the grid's end; crossed stays set once a
  // border is crossed.
  while (i >= 0 && i < _nbU && j >= 0 && j < _nbV) {
    const Patch& patch = At(i, j);
    if (patch.builders[side]) {
      builders.Append(patch.builders[side]);
      return found + 1;
    }
    // Suppose side 0 is degenerate on patch (0, 0) but not on (1, 0). Walking in direction 1
    // appends side 1 of the first patch, then side 0 of the second, and returns 2 with crossed
    // true.
    crossed = true;
    builders.Append(patch.builders[direction]);
    ++found;
    switch (direction) {
      case 0:
        --j;
        break;
      case 1:
        ++i;
        break;
      case 2:
        ++j;
        break;
      default:
        --i;
        break;
    }
  }
  return found;
}

// Fills the corner slots row by row. A seam corner copies the vertex across the closure, and the
// ends of a degenerate border share the vertex made first. Other corners gather the builders
// around them and get a new vertex. The searches go round the corner: leaving in u, leaving in v,
// arriving in u, arriving in v. MakeVertex depends on this, as it intersects builders that follow
// each other in the list.
void KROM2PyxSurfShell::MakeVertices() {
  const auto closedRow = [&](int r) { return r >= 0 && r < _nbU && _closedRows[static_cast<size_t>(r)] != 0; };
  const auto closedColumn = [&](int c) {
    return c >= 0 && c < _nbV && _closedColumns[static_cast<size_t>(c)] != 0;
  };
  for (int a = 0; a <= _nbU; ++a) {
    for (int i = 0; i <= _nbV; ++i) {
      if (Vertex(a, i)) continue;
      // Patch columns and rows touching the corner, or -1 beyond an open end, for which the
      // lambdas answer false. With _nbV = 4 and row 0 closed, columnBefore at i = 0 is 3.
      const int columnBefore = i > 0 ? i - 1 : (closedRow(0) ? _nbV - 1 : -1);
      const int rowBefore = a > 0 ? a - 1 : (closedColumn(0) ? _nbU - 1 : -1);
      const int columnOf = i < _nbV ? i : (closedRow(0) ? 0 : -1);
      const int rowOf = a < _nbU ? a : (closedColumn(0) ? 0 : -1);
      // Seams first: the corner is the one across the closure.
      if (a == _nbU && i == _nbV && closedRow(_nbU - 1)) {
        Vertex(a, i) = Vertex(_nbU, 0);
        continue;
      }
      if (a < _nbU && i == _nbV && (closedRow(a) || closedRow(rowBefore))) {
        // Vertex(a, 0) was filled earlier in this same pass over i, so the slot copied is not
        // empty.
        Vertex(a, i) = Vertex(a, 0);
        continue;
      }
      if (a == _nbU && i < _nbV && (closedColumn(i) || closedColumn(columnBefore))) {
        Vertex(a, i) = Vertex(0, i);
        // The far corner fails the test i < _nbV above, so it is filled here together with the
        // last column.
        if (i == _nbV - 1) Vertex(_nbU, _nbV) = Vertex(0, _nbV);
        continue;
      }
      KROM2PyxCurveBuilders builders(kCornerBuilders);
      // GetCrvBOn resets the flag it is given, so a second search at one step uses also and is
      // merged afterwards.
      bool crossed = false, also = false;
      // Along the border leaving the corner in u.
      if (a < _nbU) {
        if (i < _nbV)
          GetCrvBOn(a, i, 0, 1, builders, crossed);
        else
          GetCrvBOn(a, _nbV - 1, 2, 1, builders, crossed);
        // A border without a builder was stepped over, so both corners are one point in space. If
        // the next corner has no vertex yet, the search goes on, and that corner can take this
        // one's vertex in its turn.
        if (crossed && Vertex(a + 1, i)) {
          Vertex(a, i) = Vertex(a + 1, i);
          continue;
        }
      }
      // Along the border leaving it in v.
      if (i < _nbV) {
        if (a < _nbU) {
          GetCrvBOn(a, i, 3, 2, builders, crossed);
          // Between a closed column and an open one the seam parts into two borders, so side 1 of
          // the last row is searched besides side 3 of row 0.
          if (a == 0 && !closedColumn(i) && closedColumn(columnBefore)) {
            GetCrvBOn(_nbU - 1, i, 1, 2, builders, also);
            crossed = crossed || also;
          }
        } else {
          GetCrvBOn(_nbU - 1, i, 1, 2, builders, crossed);
        }
        if (crossed && Vertex(a, i + 1)) {
          Vertex(a, i) = Vertex(a, i + 1);
          continue;
        }
      }
      // Along the border arriving at it in u.
      if (i < _nbV) {
        if (a == 0 && (closedColumn(i) || closedColumn(columnBefore))) {
          GetCrvBOn(_nbU - 1, i, 0, 3, builders, crossed);
        } else {
          GetCrvBOn(a - 1, i, 0, 3, builders, crossed);
          if (i == 0 && !closedRow(rowBefore) && closedRow(rowOf)) {
            GetCrvBOn(a - 1, _nbV - 1, 1, 0, builders, also);
            crossed = crossed || also;
          }
        }
      } else if (a == 0 && closedColumn(_nbV - 1)) {
        GetCrvBOn(_nbU - 1, _nbV - 1, 2, 3, builders, crossed);
      } else {
        GetCrvBOn(a - 1, _nbV - 1, 2, 3, builders, crossed);
      }
      if (crossed && a > 0 && Vertex(a - 1, i)) {
        Vertex(a, i) = Vertex(a - 1, i);
        continue;
      }
      // Along the border arriving at it in v.
      if (a < _nbU) {
        if (i == 0 && (closedRow(a) || closedRow(rowBefore))) {
          GetCrvBOn(a, _nbV - 1, 3, 0, builders, crossed);
        } else {
          GetCrvBOn(a, i - 1, 3, 0, builders, crossed);
          if (a == 0 && !closedColumn(columnBefore) && closedColumn(columnOf)) {
            GetCrvBOn(_nbU - 1, i - 1, 1, 0, builders, also);
            crossed = crossed || also;
          }
        }
      } else if (i == 0 && closedRow(_nbU - 1)) {
        GetCrvBOn(_nbU - 1, _nbV - 1, 1, 0, builders, crossed);
      } else {
        GetCrvBOn(_nbU - 1, i - 1, 1, 0, builders, crossed);
      }
      if (crossed && i > 0 && Vertex(a, i - 1)) {
        Vertex(a, i) = Vertex(a, i - 1);
        continue;
      }
      Vertex(a, i) = MakeVertex(builders);
    }
  }
}

// The position is the intersection of the first two builders, so fewer than two, or no
// intersection, is an internal error. The vertex then gets a macro point holding one point per
// builder's curve.
KROVertex* KROM2PyxSurfShell::MakeVertex(KROListPtr<KROM2PyxCurveBuilder>& builders) {
  builders.RemoveNulls();
  if (builders.Size() < 2) RaiseInternal(__FILE__, __LINE__);
  KROBody* body = GetEngine()->GetTargetBody();
  KROVertex* vertex = body->CreateVertex();
  const KROMathPoint* p12 = builders[1]->GetIntersectionPoint(*builders[2]);
  if (!p12) RaiseInternal(__FILE__, __LINE__);
  KROMathPoint position = *p12;
  if (builders.Size() > 2) {
    const KROMathPoint* p23 = builders[2]->GetIntersectionPoint(*builders[3]);
    const KROMathPoint* e0 = builders[2]->GetMathPoint0();
    const KROMathPoint* e1 = builders[2]->GetMathPoint1();
    // Builders 1 and 2 may meet at both ends of builder 2, so p12 can be the wrong end. That is
    // suspected when p12 and p23 are farther apart than about 0.71 of builder 2's chord: with a
    // chord of 10 and a gap of 8, 64 > 50.
    if (p23 && e0 && e1 && (*p12 - *p23).SquareNorm() > 0.5 * (*e0 - *e1).SquareNorm()) {
      const KROMathPoint* p13 = builders[1]->GetIntersectionPoint(*builders[3]);
      if (p13) {
        const double d1223 = (*p12 - *p23).SquareNorm(), d1213 = (*p12 - *p13).SquareNorm();
        const double d2313 = (*p23 - *p13).SquareNorm();
        // p23 wins when p13 confirms it. With p12 at 10, p23 at 0 and p13 at 0.1 on a line, the
        // squares are 100, 98.01 and 0.01, so the vertex goes to 0.
        if (d2313 < d1223 && d2313 < d1213) position = *p23;
      }
    }
  }
  KROMacroPoint* macro = GetFactory()->CreateMacroPoint();
  KROM2PyxTrace* trace = KROM2PyxObject::GetTrace();
  for (int k = 1; k <= builders.Size(); ++k) {
    KROPointOnEdgeCurve* poec = builders[k]->GetMatchingPoec(position);
    macro->AddPoint(poec);
    if (trace->IsActive()) trace->Print("+Poec %d ", static_cast<int>(poec->GetPersistentTag()));
  }
  vertex->SetPoint(macro);
  if (trace->IsActive()) {
    trace->Print(" Vertex =", vertex);
    trace->Print(" \n", position);
  }
  return vertex;
}

// Closures are tested on the whole patches, before any halving. Split clears the lines and
// builders, so builders may be made only after it.
void KROM2PyxSurfShell::MakeCurveBuilders() {
  const double tolerance = GetFactory()->GetResolution(0);
  for (Patch& patch : _patches) MakePatchBoundaries(patch);
  // A row closes when side 0 of its first patch and side 2 of its last coincide. A degenerate
  // border has no line, and AreConfused then answers 0.
  for (int i = 0; i < _nbU; ++i)
    _closedRows[static_cast<size_t>(i)] = AreConfused(At(i, 0).pcurves[0], At(i, _nbV - 1).pcurves[2], tolerance);
  for (int j = 0; j < _nbV; ++j)
    _closedColumns[static_cast<size_t>(j)] =
        AreConfused(At(0, j).pcurves[3], At(_nbU - 1, j).pcurves[1], tolerance);
  bool anyRow = false, anyColumn = false;
  for (short c : _closedRows) anyRow = anyRow || c;
  for (short c : _closedColumns) anyColumn = anyColumn || c;
  // A patch closed on itself is halved so that no edge bounds one face twice.
  if (_nbV == 1 && anyRow)
    Split(1);
  else if (_nbU == 1 && anyColumn)
    Split(0);
  // Each border is made once. A patch makes its sides 1 and 2 and fills in the neighbour's side 3
  // or 0; sides 3 and 0 are made on their own only on an open rim. On a closure the last patch
  // makes the seam with the first.
  for (int i = 0; i < _nbU; ++i) {
    for (int j = 0; j < _nbV; ++j) {
      Patch& patch = At(i, j);
      const bool columnClosed = _closedColumns[static_cast<size_t>(j)] != 0;
      const bool rowClosed = _closedRows[static_cast<size_t>(i)] != 0;
      MakeCrvBBetween(patch, 1, i + 1 < _nbU ? &At(i + 1, j) : (columnClosed ? &At(0, j) : nullptr));
      MakeCrvBBetween(patch, 2, j + 1 < _nbV ? &At(i, j + 1) : (rowClosed ? &At(i, 0) : nullptr));
      if (i == 0 && !columnClosed) MakeCrvBBetween(patch, 3, nullptr);
      if (j == 0 && !rowClosed) MakeCrvBBetween(patch, 0, nullptr);
    }
  }
}

// Beside a neighbour, the edge curve merges the lines of both patches so that their faces can
// share one edge; on the rim it lies on one line. A rim border without a line gets no builder,
// while a missing line beside a neighbour is an internal error.
void KROM2PyxSurfShell::MakeCrvBBetween(Patch& patch, int side, Patch* neighbour) {
  KROGeoFactory* factory = GetFactory();
  KROPCurve* p = patch.pcurves[side];
  if (!p && !neighbour) return;
  const int opposite = (side + 2) % 4;
  KROEdgeCurve* edgeCurve = nullptr;
  if (neighbour) {
    KROPCurve* q = neighbour->pcurves[opposite];
    if (!p || !q) RaiseInternal(__FILE__, __LINE__);
    KROCurve* curves[2] = {p, q};
    // Both lines run with increasing parameter, so neither is reversed.
    const int16_t orientations[2] = {1, 1};
    edgeCurve = factory->CreateMergedCurve(2, curves, orientations, 0);
  } else {
    edgeCurve = factory->CreateEdgeCurve(p, 1);
  }
  _builders.push_back(std::make_unique<KROM2PyxCurveBuilder>(edgeCurve, 1));
  // _builders owns the builder and the patches keep plain pointers. Growth of the vector moves the
  // unique_ptr, not the builder, so those pointers stay valid until _builders is cleared.
  KROM2PyxCurveBuilder* builder = _builders.back().get();
  patch.builders[side] = builder;
  if (neighbour) neighbour->builders[opposite] = builder;
  builder->BuildPoecs(factory);
}

// The patch must be an element of _patches, because its cell is worked out from its address: with
// _nbV = 3, entry 5 is i = 1, j = 2.
void KROM2PyxSurfShell::MakePatchBoundaries(Patch& patch) {
  if (patch.pcurves[0] || patch.pcurves[1] || patch.pcurves[2] || patch.pcurves[3]) return;
  const size_t index = static_cast<size_t>(&patch - _patches.data());
  const int i = static_cast<int>(index) / _nbV, j = static_cast<int>(index) % _nbV;
  KROSurface* s = patch.surface;
  KROSurLimits box;
  s->GetLimits(box);
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  box.GetExtremities(u0, u1, v0, v1);
  const auto trueBorder = [&](double ua, double va, double ub, double vb) {
    return !s->IsDegenerateSide(KROSurParam(ua, va, s), KROSurParam(ub, vb, s));
  };
  // A degenerate border is left out only on the rim of the grid. Inside, the line is made
  // regardless, because MakeCrvBBetween needs one from each neighbour.
  if (j != 0 || trueBorder(u0, v0, u1, v0)) patch.pcurves[0] = BoxLine(s, u0, v0, u1, v0);
  if (i != _nbU - 1 || trueBorder(u1, v0, u1, v1)) patch.pcurves[1] = BoxLine(s, u1, v0, u1, v1);
  if (j != _nbV - 1 || trueBorder(u0, v1, u1, v1)) patch.pcurves[2] = BoxLine(s, u0, v1, u1, v1);
  if (i != 0 || trueBorder(u0, v0, u0, v1)) patch.pcurves[3] = BoxLine(s, u0, v0, u0, v1);
  KROM2PyxTrace* trace = KROM2PyxObject::GetTrace();
  if (trace->IsActive()) {
    KROMathPoint origin, ou, ov;
    KROMathVector du, dv;
    s->Eval(KROSurParam(u0, v0, s), &origin, &du, &dv);
    ou = s->EvalPoint(u1, v0);
    ov = s->EvalPoint(u0, v1);
    trace->Print("Surface Orig=", origin);
    trace->Print(" oX=", ou);
    trace->Print(" oY=\n", ov);
    trace->Print(" dU=", du);
    trace->Print(" dV=", dv);
    const KROMathDirection normal = s->EvalNormal(KROSurParam(u0, v0, s));
    trace->Print(" Normale=\n", static_cast<const KROMathVector&>(normal));
  }
}

// Returns 1 only when the curves coincide over their limits; a partial overlap or a null curve
// gives 0.
short KROM2PyxSurfShell::AreConfused(KROCurve* c1, KROCurve* c2, double tolerance) {
  if (!c1 || !c2) return 0;
  KROGeoFactory* factory = c1->GetFactory();
  if (!factory) RaiseInternal(__FILE__, __LINE__);
  KROCrvLimits l1, l2;
  c1->GetLimits(l1);
  c2->GetLimits(l2);
  KROConfusionCrvCrv confusion(factory, c1, l1, c2, l2, tolerance);
  confusion.Run();
  return confusion.IsTotal() ? 1 : 0;
}

void KROM2PyxSurfShell::Split(int axis) {
  ReAllocate(axis);
  if (axis == 1) {
    for (int i = 0; i < _nbU; ++i) MakeHalfPatchBoundaries(At(i, 0), At(i, 1), 1);
  } else {
    for (int j = 0; j < _nbV; ++j) MakeHalfPatchBoundaries(At(0, j), At(1, j), 0);
  }
}

// The grid must be one patch wide along axis. Only surfaces are carried over, both halves taking
// the same one: old[i] for axis 1, where the old column count is 1, and old[j] for axis 0.
void KROM2PyxSurfShell::ReAllocate(int axis) {
  std::vector<Patch> old = std::move(_patches);
  const int oldV = _nbV;
  if (axis == 1)
    ++_nbV;
  else
    ++_nbU;
  _patches.assign(static_cast<size_t>(_nbU * _nbV), Patch());
  for (int i = 0; i < _nbU; ++i)
    for (int j = 0; j < _nbV; ++j)
      At(i, j).surface = axis == 1 ? old[static_cast<size_t>(i * oldV)].surface : old[static_cast<size_t>(j)].surface;
  _vertices.assign(static_cast<size_t>((_nbU + 1) * (_nbV + 1)), nullptr);
  _builders.clear();
  if (axis == 1)
    _closedColumns.assign(2, _closedColumns[0]);
  else
    _closedRows.assign(2, _closedRows[0]);
}

// Cuts the box at its middle: with v from 0 to 6 and axis 1, first covers 0 to 3 and second 3 to
// 6. Both halves keep the whole surface, and the border lines alone tell them apart.
void KROM2PyxSurfShell::MakeHalfPatchBoundaries(Patch& first, Patch& second, int axis) {
  if (first.surface != second.surface) RaiseInternal(__FILE__, __LINE__);
  KROSurface* s = first.surface;
  KROSurLimits box;
  s->GetLimits(box);
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  box.GetExtremities(u0, u1, v0, v1);
  const double um = (u0 + u1) / 2, vm = (v0 + v1) / 2;
  const auto trueBorder = [&](double ua, double va, double ub, double vb) {
    return !s->IsDegenerateSide(KROSurParam(ua, va, s), KROSurParam(ub, vb, s));
  };
  if (axis == 1) {
    if (trueBorder(u0, v0, u1, v0)) first.pcurves[0] = BoxLine(s, u0, v0, u1, v0);
    // The middle line is made once per half, so that MakeCrvBBetween can merge the two as for any
    // neighbours.
    second.pcurves[0] = BoxLine(s, u0, vm, u1, vm);
    first.pcurves[2] = BoxLine(s, u0, vm, u1, vm);
    // The test is on the whole border, so its two halves are both made or both left out.
    if (trueBorder(u1, v0, u1, v1)) {
      first.pcurves[1] = BoxLine(s, u1, v0, u1, vm);
      second.pcurves[1] = BoxLine(s, u1, vm, u1, v1);
    }
    if (trueBorder(u0, v1, u1, v1)) second.pcurves[2] = BoxLine(s, u0, v1, u1, v1);
    if (trueBorder(u0, v0, u0, v1)) {
      first.pcurves[3] = BoxLine(s, u0, v0, u0, vm);
      second.pcurves[3] = BoxLine(s, u0, vm, u0, v1);
    }
  } else {
    if (trueBorder(u0, v0, u1, v0)) {
      first.pcurves[0] = BoxLine(s, u0, v0, um, v0);
      second.pcurves[0] = BoxLine(s, um, v0, u1, v0);
    }
    first.pcurves[1] = BoxLine(s, um, v0, um, v1);
    second.pcurves[3] = BoxLine(s, um, v0, um, v1);
    if (trueBorder(u1, v0, u1, v1)) second.pcurves[1] = BoxLine(s, u1, v0, u1, v1);
    if (trueBorder(u0, v1, u1, v1)) {
      first.pcurves[2] = BoxLine(s, u0, v1, um, v1);
      second.pcurves[2] = BoxLine(s, um, v1, u1, v1);
    }
    if (trueBorder(u0, v0, u0, v1)) first.pcurves[3] = BoxLine(s, u0, v0, u0, v1);
  }
}
