// Location of a wire on a shell.
#include "KROLocationWireOnShell.h"

#include <memory>
#include <vector>

#include "KROFactoryTransaction.h"
#include "KROBoundaryIterator.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROEdgeCurveIterator.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROIntersectionPCrvPCrv.h"
#include "KROKernelTolerances.h"
#include "KROMacroPoint.h"
#include "KROPCurve.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSearchPointOnFaces.h"
#include "KROShell.h"
#include "KROTopologicalOperator.h"
#include "KROTypeCodes.h"
#include "KROVertexInVolume.h"
#include "KROWire.h"

KROLocationWireOnShell::KROLocationWireOnShell(KROGeoFactory* factory, KROBody* body, KROWire* wire,
                                               KROBody* supportBody, KROShell* shell, long noLengthCheck)
    : KROLocationTopology(factory, body, wire, supportBody, shell, noLengthCheck) {}

KROLocationWireOnShell::~KROLocationWireOnShell() = default;
KROLocationWireOnShell::KROLocationWireOnShell(const KROLocationWireOnShell& other) = default;
KROLocationWireOnShell& KROLocationWireOnShell::operator=(const KROLocationWireOnShell& other) = default;

// The walk keeps its place by rank in the wire: null gives the first edge, and an edge gives the
// one at its rank plus one. In a wire of three edges, passing the second returns the third and
// sets _currentIndex to 3; passing the third sets it to 0 and returns null. GetResult reads that
// index, so each call here changes which edge it answers for.
KROEdge* KROLocationWireOnShell::Next(KROEdge* edge, short* orientation) {
  if (!_locatedWire) return nullptr;
  int32_t rank = 0;
  if (edge) {
    rank = _locatedWire->GetCellRank(edge);
    if (rank <= 0) {
      _currentIndex = 0;
      return nullptr;
    }
  }
  if (rank + 1 > _locatedWire->GetNbCellUses()) {
    _currentIndex = 0;
    return nullptr;
  }
  int16_t o = 1;
  KROCell* c = _locatedWire->GetCell(rank + 1, &o);
  if (orientation) *orientation = o;
  _currentIndex = rank + 1;
  return static_cast<KROEdge*>(c);
}

void KROLocationWireOnShell::GetResult(KROCell** edgeSupport, KROVertex** startVertex, KROCell** startSupport,
                                       KROVertex** endVertex, KROCell** endSupport) const {
  const int i = _currentIndex;
  // Ranks start at 1 and the bound is the number of edges fully located. When the walk has ended,
  // or for an edge that Run did not complete, the caller's pointers stay as they were, so they
  // need a value beforehand.
  if (i < 1 || i > _edgeSupports.Size()) return;
  if (edgeSupport) *edgeSupport = _edgeSupports[i];
  if (startVertex) *startVertex = _startVertices[i];
  if (startSupport) *startSupport = _startSupports[i];
  if (endVertex) *endVertex = _endVertices[i];
  if (endSupport) *endSupport = _endSupports[i];
}

// Returns the cell that the vertex-on-shell location finds, or null when that location fails. Run
// treats a null as failure for the whole wire.
KROCell* KROLocationWireOnShell::LocateVertex(KROVertex* vertex) {
  // The vertex is located from a temporary body holding it in a domain of
  // its own; the body, the domain and what the location made go at the end
  // (the vertex, older, stays).
  KROFactoryTransaction scratch(_factory);
  KROBody* tmp = _factory->CreateBody();
  KROVertexInVolume* domain = tmp->CreateVertexInVolume();
  domain->AddCell(vertex, 1);
  tmp->AddDomain(domain);
  KROCell* support = nullptr;
  KROLocationVertexOnShell loc(_factory, tmp, domain, _supportBody, static_cast<KROShell*>(_supportDomain));
  if (loc.Run()) loc.GetResult(&support);
  return support;
}

namespace {

// The edge duplicated on the pcurve into the body: new vertices and a new
// edge whose edge curve is made from the pcurve, its ends at the lower and
// higher of the edge's extremity parameters carried onto the pcurve.
KROEdge* DuplicateOnPCurve(KROGeoFactory* f, KROBody* body, KROEdge* edge, KROPCurve* pcurve) {
  KROEdgeCurve* ec = edge->GetCurve();
  KROCrvParam ps, pe;
  edge->GetVerticesParamsOnEdgeCurve(&ps, &pe);
  const double a = ec->GetParamOnCurve(ps, pcurve).GetParam(), b = ec->GetParamOnCurve(pe, pcurve).GetParam();
  KROEdgeCurve* nec = f->CreateEdgeCurve(pcurve, 1);
  // The pcurve may run against the edge curve, so a and b come in either order: 5 and 2 give lo =
  // 2 and hi = 5. The copy then runs against the original edge, and nothing may be concluded from
  // its start and end.
  const KROCrvParam lo(std::min(a, b), pcurve), hi(std::max(a, b), pcurve);
  // Creation follows the dependencies: the points refer to the new edge curve, the macro points
  // wrap the points, and the vertices and the edge take both.
  KROPointOnEdgeCurve* p0 = f->CreatePointOnEdgeCurve(pcurve, lo, nec);
  KROPointOnEdgeCurve* p1 = f->CreatePointOnEdgeCurve(pcurve, hi, nec);
  KROVertex* v0 = body->CreateVertex();
  KROVertex* v1 = body->CreateVertex();
  KROMacroPoint* m0 = f->CreateMacroPoint(p0);
  KROMacroPoint* m1 = f->CreateMacroPoint(p1);
  v0->SetPoint(m0);
  v1->SetPoint(m1);
  KROEdge* e = body->CreateEdge();
  e->SetCurve(nec, 1);
  e->SetGeometryOnSupport(pcurve, 1, p0, p1);
  e->AddBoundingCell(v0, 1, nullptr, p0);
  e->AddBoundingCell(v1, -1, nullptr, p1);
  return e;
}

}  // namespace

// Answers 1 when the edge goes through the inside of the face, 2 when it only follows the boundary
// and 0 when it is not on the face. Run takes the face itself as support for 1, and looks for a
// boundary edge for 2.
int KROLocationWireOnShell::FaceTest(KROEdge* edge, KROPCurve* pcurve, KROFace* face) {
  // Surfaces are compared by pointer, since parameters on the pcurve mean something for the face
  // only on the very same surface.
  if (pcurve->GetSurface() != face->GetSurface()) return 0;
  const double r = _factory->GetResolution(0);
  // Everything made here goes with the test.
  std::vector<int16_t> positions;
  {
    // This transaction closes with the block, so only plain numbers leave it through positions. No
    // pointer to the copy, its vertices or the pieces may be kept beyond it.
    KROFactoryTransaction made(_factory);
    KROBody* tmp = _factory->CreateBody();
    KROEdge* copy = DuplicateOnPCurve(_factory, tmp, edge, pcurve);
    std::unique_ptr<KRODynMassProperties1DOnEdge> mp(KRODynCreateMassProperties1DOnEdge(copy));
    if (mp->GetLength() >= r) {
      KROTopologicalOperator op(_factory, nullptr, tmp);
      int count = 0;
      int16_t* pos = nullptr;
      KROEdge** pieces = op.SplitEdge(copy, face, count, pos, 0, 0, 0, nullptr);
      for (int k = 0; k < count; ++k) {
        positions.push_back(pos[k]);
      }
      // Only the arrays are freed here; the edges they point to are left to the transaction.
      delete[] pieces;
      delete[] pos;
    } else {
      // Too short to cut: the position of its vertices on the shell's faces.
      KROListPtrKROFace faces;
      for (int32_t i = 1; i <= _supportDomain->GetNbCellUses(); ++i) {
        KROCell* c = _supportDomain->GetCell(i);
        if (c && c->GetDimension() == 2) faces.Append(static_cast<KROFace*>(c));
      }
      KROVertex *v0 = nullptr, *v1 = nullptr;
      copy->GetVertices(&v0, &v1);
      // Starts as 1, outside, until a vertex is found: a boundary edge gives 0 and a hit without
      // one gives -1. A first vertex at -1 settles the answer, so the second is not searched.
      int16_t position = 1;
      for (KROVertex* v : {v0, v1}) {
        if (v == v1 && position == -1) break;
        KROSurParam uv;
        long index = 0;
        KROCrvParam t;
        KROEdge* be = nullptr;
        KROSearchPointOnFaces(_factory, &faces, v, &uv, &index, &t, &be);
        if (be)
          position = 0;
        else if (index > 0)
          position = -1;
      }
      positions.push_back(position);
    }
  }
  bool any[3] = {false, false, false};  // -1, 0, 1
  for (int16_t p : positions)
    if (p >= -1 && p <= 1) any[p + 1] = true;
  // One piece outside rules out the face, and one piece inside outweighs those on the boundary:
  // {-1, 1} gives 0, {-1, 0} gives 1, {0} gives 2. An empty list gives 0.
  if (any[2]) return 0;
  if (any[0]) return 1;
  if (any[1]) return 2;
  return 0;
}

// Tells whether the edge runs along the boundary edge. On a shared pcurve, comparing parameter
// ranges is enough and the boundary's range must contain the whole of the edge's. On two different
// pcurves an intersection is computed, and an overlap of part of the edge suffices.
bool KROLocationWireOnShell::IsDrowned(KROEdge* edge, KROPCurve* pcurve, KROEdge* boundary,
                                       KROPCurve* boundaryPCurve) {
  // Carries both vertex parameters of an edge onto the given pcurve, so that edges with different
  // edge curves can be compared.
  auto limitsOn = [](KROEdge* e, KROPCurve* pc) {
    KROEdgeCurve* ec = e->GetCurve();
    KROCrvParam ps, pe;
    e->GetVerticesParamsOnEdgeCurve(&ps, &pe);
    return KROCrvLimits(ec->GetParamOnCurve(ps, pc), ec->GetParamOnCurve(pe, pc), 1);
  };
  const KROCrvLimits located = limitsOn(edge, pcurve), along = limitsOn(boundary, boundaryPCurve);
  if (pcurve == boundaryPCurve) {
    // The tolerance grows with the range: a length of 9 gives 10 times kAccumulatedRounding, and a
    // length near 0 still gives about one times it.
    const double tol = kro_tol::kAccumulatedRounding * (1.0 + std::fabs(along.GetLength()));
    return along.IsContaining(located, tol) ? true : false;
  }
  // The pcurve / pcurve intersection between the edges' vertex points:
  // drowned when the two overlap somewhere.
  KROPointOnEdgeCurve *a0 = nullptr, *a1 = nullptr, *b0 = nullptr, *b1 = nullptr;
  edge->GetVerticesPointsOnEdgeCurve(&a0, &a1);
  boundary->GetVerticesPointsOnEdgeCurve(&b0, &b1);
  std::unique_ptr<KROIntersectionPCrvPCrv> inter(
      CreateIntersection(_factory, a0, a1, pcurve, b0, b1, boundaryPCurve, 0));
  return inter->GetNumberOfConfusions() > 0;
}

// Compares the edge only with boundary pcurves on the surface of its own pcurve, where both share
// one parameter space. The first match wins; null means that no boundary edge carries it, which
// Run counts as a failure.
KROEdge* KROLocationWireOnShell::FindDrowningEdge(KROEdge* edge, KROPCurve* pcurve, KROFace* face) {
  KROSurface* s = pcurve->GetSurface();
  std::unique_ptr<KROBoundaryIterator> it(face->CreateBoundaryIterator());
  while (KROCell* c = it->Next()) {
    if (c->GetDimension() != 1) continue;
    KROEdge* b = static_cast<KROEdge*>(c);
    KROEdgeCurve* bec = b->GetCurve();
    if (!bec) continue;
    KROEdgeCurveIterator eit(bec);
    eit.SetTargetType(KROTypePCurve);
    eit.SetRepetitions(0);
    eit.AppendMandatorySurface(s);
    while (KROCurve* q = eit.Next())
      if (IsDrowned(edge, pcurve, b, static_cast<KROPCurve*>(q))) return b;
  }
  return nullptr;
}

// Handles the edges in wire order and stores each result at the edge's rank, where GetResult finds
// it. An edge is tried first as a cell of the support, then through its lying-on data, then by a
// search over the faces. The first edge or vertex without a support ends the run with 0, while the
// results of earlier edges stay readable.
int KROLocationWireOnShell::Run() {
  // An object runs once: a second call returns 0 even after a success, and does not append the
  // results again.
  if (_runDone) return 0;
  _runDone = 1;
  if (!_locatedWire) return 0;
  GatherSupportSurfaces();
  const int32_t n = _locatedWire->GetNbCellUses();
  for (int32_t k = 1; k <= n; ++k) {
    int16_t o = 1;
    KROEdge* edge = static_cast<KROEdge*>(_locatedWire->GetCell(k, &o));
    KROVertex *v0 = nullptr, *v1 = nullptr;
    edge->GetVertices(&v0, &v1);
    // The vertices are stored before the edge is located, so after a failure these two arrays are
    // one entry longer than the support arrays. GetResult therefore takes its bound from
    // _edgeSupports.
    _startVertices.Append(v0);
    _endVertices.Append(v1);
    // Vertex supports: the vertex shared with the previous edge keeps the
    // support found for it; the others are located afresh.
    auto vertexSupports = [&](KROCell*& s0, KROCell*& s1) {
      KROCell* shared = nullptr;
      if (k > 1) {
        int16_t po = 1;
        _locatedWire->GetCell(k - 1, &po);
        const int last = _startSupports.Size();
        // Here last is k - 1, the previous edge. Walked forward it leaves by its end vertex,
        // walked backward by its start vertex. If it was reversed and this edge is forward, s0
        // takes the previous start support.
        shared = po == 1 ? _endSupports[last] : _startSupports[last];
      }
      if (k > 1 && o == 1) {
        s0 = shared;
        s1 = LocateVertex(v1);
      } else if (k > 1) {
        s1 = shared;
        s0 = LocateVertex(v0);
      } else {
        s0 = LocateVertex(v0);
        s1 = LocateVertex(v1);
      }
      return s0 && s1;
    };
    KROCell* support = nullptr;
    KROCell *s0 = nullptr, *s1 = nullptr;
    // An edge that already belongs to the support is its own support, and its vertices are theirs,
    // so nothing is computed.
    if (IsInSupport(edge)) {
      support = edge;
      s0 = v0;
      s1 = v1;
    } else if ((support = GetSupportFromLyingOnData(edge)) != nullptr) {
      if (!vertexSupports(s0, s1)) return 0;
    } else {
      // Face search through the edge's pcurves on the support's surfaces.
      KROFace* face = nullptr;
      KROPCurve* boundaryPCurve = nullptr;
      KROEdgeCurve* ec = edge->GetCurve();
      // The first face that answers 1 or 2 stops all the loops. Without an edge curve the search
      // is not entered, and the edge counts as not located.
      for (int i = 1; ec && i <= _supportSurfaces.Size() && !face; ++i) {
        KROEdgeCurveIterator it(ec);
        it.SetTargetType(KROTypePCurve);
        it.SetRepetitions(0);
        it.AppendMandatorySurface(_supportSurfaces[i]);
        while (KROCurve* q = it.Next()) {
          KROPCurve* pc = static_cast<KROPCurve*>(q);
          if (!_supportSurfaces.Locate(pc->GetSurface())) continue;
          for (int32_t f = 1; f <= _supportDomain->GetNbCellUses() && !face; ++f) {
            KROCell* c = _supportDomain->GetCell(f);
            if (!c || c->GetDimension() != 2) continue;
            const int ans = FaceTest(edge, pc, static_cast<KROFace*>(c));
            if (ans == 1 || ans == 2) {
              face = static_cast<KROFace*>(c);
              if (ans == 2) boundaryPCurve = pc;
            }
          }
          if (face) break;
        }
      }
      if (!face) return 0;
      // A pcurve was recorded only for answer 2. The support is then the boundary edge rather than
      // the face, so the lower-dimensional cell is reported.
      if (boundaryPCurve) {
        KROEdge* b = FindDrowningEdge(edge, boundaryPCurve, face);
        if (!b) return 0;
        support = b;
      } else {
        support = face;
      }
      // The vertices come after the edge's own support, so a failed face search costs no vertex
      // location.
      if (!vertexSupports(s0, s1)) return 0;
    }
    // The three arrays must grow together, once per edge: the next pass reads their last entries
    // for the shared vertex, and a skipped entry would shift the later ranks.
    _edgeSupports.Append(support);
    _startSupports.Append(s0);
    _endSupports.Append(s1);
  }
  return 1;
}
