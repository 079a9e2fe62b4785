// Polygons at vertex reps: their sides around a thick point or an input
// vertex, their cuts by knife surfaces, and their dump.
#include "KROhkPolygon.h"

#include <memory>

#include "KROCell.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROIntersectionVertexSur.h"
#include "KROPCurve.h"
#include "KROPLXOutput.h"
#include "KRORadialIterator.h"
#include "KROSurface.h"
#include "KROVertex.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkInitEdgeRep.h"
#include "KROhkPoint.h"
#include "KROhkUtil.h"
#include "KROhkUtilDump.h"
#include "KROhkVertexRep.h"

namespace {
// Builds a closed or open ring of surface sides around a point and records where knife surfaces
// cut it. The constructor fills the sides either from a thick point or by walking the fan of cells
// around the input vertex; both ways put two parameters per surface in one flat array.
// Intersection calls then append to a shared list of cuts, which the mean, the accessors and the
// dump read back. Sides must exist before an intersection, and cuts pile up from one knife to the
// next until the polygon is cleaned.
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkPolygon";

int32_t TagOf(const KROGeometry* g) { return g ? g->GetPersistentTag() : 0; }
}  // namespace

KROhkPolygon::KROhkPolygon(KROhkContext* context, KROhkVertexRep* vertexRep, KROhkPoint* thickPoint)
    : _context(context), _vertexRep(vertexRep), _tpt(thickPoint) {
  if (!context || !vertexRep) KROhkFail(10901, kUnit);
  if (thickPoint) {
    // The number is kept apart from the pointer because the dump prints it without touching the
    // thick point.
    _tptNumber = thickPoint->GetNumber();
    const int n = thickPoint->GetNbSurfaces();
    _surfaces.reserve(static_cast<size_t>(n));
    _params.reserve(2 * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      _surfaces.push_back(thickPoint->GetSurface(i));
      const KROSurParam p = thickPoint->GetSurParam(i);
      // A side here shrinks to one point, so the same parameter is stored as both ends. This keeps
      // the layout of two entries per surface: 3 surfaces give 6 parameters.
      _params.push_back(p);
      _params.push_back(p);
    }
    return;
  }
  BuildAroundVertex();
}

KROhkPolygon::~KROhkPolygon() { Clean(); }

void KROhkPolygon::BuildAroundVertex() {
  KROVertex* vertex = _vertexRep->GetVertex();
  if (!vertex) KROhkFail(10902, kUnit);
  KRORadialIterator radial(vertex, _context->GetInitialBody(), KROhkInitEdgeRep::IsSmoothEdge, _context);
  int32_t number = 0;
  KRODomain* domain = radial.NextDomain(nullptr, number);
  if (!domain) KROhkFail(10903, kUnit);
  // The fan alternates edge, face, edge, face from position 1; a closed fan
  // ends on a face followed again by its first edge.
  const int32_t cells = radial.GetNCells();
  // Faces sit at the even positions. With 6 cells the loop reads 2, 4 and 6 and makes three sides;
  // with 5 cells, an open fan ending on an edge, it reads 2 and 4 and makes two.
  for (int32_t p = 2; p <= cells; p += 2) {
    KROFace* face = static_cast<KROFace*>(radial.GetCell(p));
    if (!face) break;
    KROEdge* edges[2] = {nullptr, nullptr};
    int16_t sides[2] = {2, 2};
    radial.GetBorderEdges(domain, number, face, edges, sides);
    if (!edges[0] || !edges[1]) KROhkFail(10904, kUnit);
    KROSurParam ends[2];
    for (int k = 0; k < 2; ++k) {
      KROPCurve* pcurve = nullptr;
      KROCrvParam t;
      // The vertex is read on the p-curve of each border edge of the face, then turned into a
      // surface parameter. The two results are the start and end of this face's side.
      KROhkUtil::GetVtxGeomOnEdgAndFace(vertex, 0, edges[k], sides[k], face, &pcurve, t);
      KROhkUtil::AdjustPCrvParamInSurface(pcurve, t, ends[k], face->GetSurface());
    }
    _surfaces.push_back(face->GetSurface());
    _params.push_back(ends[0]);
    _params.push_back(ends[1]);
  }
}

// Runs one operator on the whole polygon against the knife and turns its solutions into cuts,
// returning 1 when at least one was added. Earlier cuts stay, so a second call with the same knife
// appends its cuts again and they weigh in the mean.
int16_t KROhkPolygon::IntersectSurface(KROSurface* knife, const KROSurLimits* limits) {
  if (!knife || _surfaces.empty()) KROhkFail(10905, kUnit);
  std::unique_ptr<KROIntersectionVertexSur> op(CreateIntersection(
      _context->GetFactory(), static_cast<int>(_surfaces.size()), _surfaces.data(), _params.data(), knife, 1));
  if (limits) op->HoldDomain(*limits);
  op->Run();
  const size_t before = _cuts.size();
  // A vertex solution is recorded as one cut and ends the call, so the three point lists below are
  // not read for it.
  if (op->IsVertexSolution()) {
    Cut c;
    c.knife = knife;
    op->GetSurfaceParam(c.onKnife);
    c.vertexSolution = 1;
    _cuts.push_back(c);
    return 1;
  }
  KROIntersectionSign sign;
  op->BeginningVBFPoint();
  while (op->NextVBFPoint()) {
    Cut c;
    c.knife = knife;
    int side = -1;
    op->GetVBFPoint(side, c.onSide, sign);
    // The knife parameter belongs to the operator's current point, so it is read inside the loop,
    // before the next step moves on.
    op->GetSurfaceParam(c.onKnife);
    c.vbfSide = side;
    _cuts.push_back(c);
  }
  op->BeginningVBEPoint();
  while (op->NextVBEPoint()) {
    Cut c;
    c.knife = knife;
    int index = -1;
    op->GetVBEPoint(index, sign);
    op->GetSurfaceParam(c.onKnife);
    c.vbeIndex = index;
    _cuts.push_back(c);
  }
  op->BeginningMixedPoint();
  while (op->NextMixedPoint()) {
    Cut c;
    c.knife = knife;
    int index = -1;
    op->GetMixedPoint(index, sign);
    op->GetSurfaceParam(c.onKnife);
    c.mixedIndex = index;
    _cuts.push_back(c);
  }
  return _cuts.size() > before ? 1 : 0;
}

// Averages u and v over the cuts made by this knife. Cuts at (1, 2) and (3, 4) give a count of 2
// and the mean (2, 3); with no cut the result is 0 and the parameter is (0, 0) on the knife.
int16_t KROhkPolygon::GetMeanCutParam(KROSurface* knife, int32_t& count, KROSurParam& meanParam) const {
  count = 0;
  double u = 0.0, v = 0.0;
  for (const Cut& c : _cuts) {
    if (c.knife != knife) continue;
    ++count;
    u += c.onKnife.GetU();
    v += c.onKnife.GetV();
  }
  if (count > 0) {
    u /= count;
    v /= count;
  }
  meanParam = KROSurParam(u, v, knife);
  return count > 0 ? 1 : 0;
}

// Gives the memory back as well as emptying the lists. The context and vertex rep stay, but an
// intersection afterwards fails with 10905 because no side is left.
void KROhkPolygon::Clean() {
  _surfaces.clear();
  _surfaces.shrink_to_fit();
  _params.clear();
  _params.shrink_to_fit();
  _cuts.clear();
  _cuts.shrink_to_fit();
  _tpt = nullptr;
  _tptNumber = 0;
}

KROSurface* KROhkPolygon::GetSurface(int32_t side) const {
  if (side < 0 || side >= GetNbSurf()) KROhkFail(10906, kUnit);
  return _surfaces[static_cast<size_t>(side)];
}

const KROSurParam& KROhkPolygon::GetSideParam(int32_t side, int end) const {
  if (side < 0 || side >= GetNbSurf() || end < 0 || end > 1) KROhkFail(10906, kUnit);
  // Side i owns entries 2i and 2i + 1, so side 3, end 1 is entry 7.
  return _params[2 * static_cast<size_t>(side) + static_cast<size_t>(end)];
}

// The reference points into the cut list, so a later intersection that appends cuts, or a clean,
// can leave it dangling.
const KROhkPolygon::Cut& KROhkPolygon::GetCut(int32_t index) const {
  if (index < 0 || index >= GetCutsSize()) KROhkFail(10907, kUnit);
  return _cuts[static_cast<size_t>(index)];
}

void KROhkPolygon::Dump(KROPLXOutput& out, int withCuts) const {
  out << "KROhkPolygon : _Tpt = ";
  if (_tptNumber)
    out << "Tp#" << _tptNumber;
  else
    out << "(sommet initial)";
  out << " VRep#" << (_vertexRep ? _vertexRep->GetNumber() : 0) << " _NbSurf = " << GetNbSurf()
      << " _CutsSize = " << GetCutsSize() << "\n";
  for (int32_t i = 0; i < GetNbSurf(); ++i) {
    out << "   cote " << i << " : surface (tag) " << TagOf(_surfaces[static_cast<size_t>(i)]) << " ";
    KROhkUtilDump::DumpSurParam(out, _params[2 * static_cast<size_t>(i)], 25);
    out << " -> ";
    KROhkUtilDump::DumpSurParam(out, _params[2 * static_cast<size_t>(i) + 1], 25);
    out << "\n";
  }
  if (!withCuts) return;
  for (const Cut& c : _cuts) {
    out << "   {Knife " << TagOf(c.knife) << " en ";
    KROhkUtilDump::DumpSurParam(out, c.onKnife, 25);
    // The kind of a cut is told by the first test that holds, in this order, and the mixed case is
    // what remains. Each index must therefore be negative when it does not apply.
    if (c.vertexSolution) {
      out << " (Solution unique)";
    } else if (c.vbfSide >= 0) {
      out << " = VBF (surface#" << c.vbfSide << ") ";
      KROhkUtilDump::DumpSurParam(out, c.onSide, 25);
    } else if (c.vbeIndex >= 0) {
      out << " = VBE (surface#" << c.vbeIndex << ")";
    } else {
      out << " = Mixed (surparam#" << c.mixedIndex << ")";
    }
    out << "}\n";
  }
}

KROPLXOutput& operator<<(KROPLXOutput& output, const KROhkPolygon& polygon) {
  polygon.Dump(output, 0);
  return output;
}
