// Location of vertices on shells and wires.
#include "KROLocationTopology.h"

#include <memory>
#include <vector>

#include "KROFactoryTransaction.h"
#include "KROBrepOpsSourcePositions.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROEdgeCurveIterator.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMacroPoint.h"
#include "KROPCurve.h"
#include "KROPLXOutput.h"
#include "KROPointOnCurve.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPointOnSurface.h"
#include "KROShell.h"
#include "KROTopOpInError.h"
#include "KROTopologicalOperator.h"
#include "KROTypeCodes.h"
#include "KROVertexPoints.h"
#include "KROVertexInVolume.h"
#include "KROWire.h"

namespace {


[[noreturn]] void RaiseInput(unsigned int number, const char* key, int line) {
  KROTopOpInError* e = new KROTopOpInError(number, key, KRO_BREPOPS_CATALOG);
  e->Throw(kro_brepops_positions::kLocationTopologyFile, line, nullptr);
}

using kro_analysis::VertexPoints;

// The parameter of a point on curve carried onto a curve of its edge curve.
bool CarryParam(KROPointOnCurve* pt, KROEdgeCurve* ec, const KROCurve* to, KROCrvParam& out) {
  if (KROPointOnEdgeCurve* pe = dynamic_cast<KROPointOnEdgeCurve*>(pt))
    if (pe->GetEdgeCurve() == ec && pe->GetParamOnCurve(to, out)) return true;
  if (!ec->IsHolding(to)) return false;
  ec->TransferParam(ec, pt->GetCrvParam(), to, out, 1);
  return true;
}

// Arc length between two parameters of the edge's curve, lower parameter first.
double EdgeLength(KROEdge* edge, double a, double b) {
  std::unique_ptr<KRODynMassProperties1DOnEdge> mp(KRODynCreateMassProperties1DOnEdge(edge));
  const KROCrvParam lo(std::min(a, b)), hi(std::max(a, b));
  return mp->GetLengthFromParams(lo, hi);
}

}  // namespace

// ---- base

KROLocationTopology::KROLocationTopology(KROGeoFactory* factory, KROBody* locatedBody, KRODomain* locatedDomain,
                                         KROBody* supportBody, KRODomain* supportDomain, long noLengthCheck)
    : _factory(factory),
      _locatedBody(locatedBody),
      _supportBody(supportBody),
      _supportDomain(supportDomain),
      _noLengthCheck(noLengthCheck) {
  CheckPair(locatedBody, locatedDomain, true);
  CheckPair(supportBody, supportDomain, false);
  if (locatedDomain->GetLowDimension() == 1) _locatedWire = locatedDomain;
  if (locatedDomain->GetLowDimension() == 0 && locatedDomain->GetNbCellUses() > 0)
    _locatedVertex = static_cast<KROVertex*>(locatedDomain->GetCell(1));
}

KROLocationTopology::~KROLocationTopology() {
  _result = nullptr;
  _supportSurfaces.RemoveAll();
  _supportCurves.RemoveAll();
  _supportVertices.RemoveAll();
  _supportEdges.RemoveAll();
  _supportFaces.RemoveAll();
}

KROLocationTopology::KROLocationTopology(const KROLocationTopology& other) = default;
KROLocationTopology& KROLocationTopology::operator=(const KROLocationTopology& other) = default;

void KROLocationTopology::CheckPair(KROBody* body, KRODomain* domain, bool located) {
  (void)located;
  if (!body || !domain) {
    _traceLevel = 1;
    RaiseInput(1, "TopOpInNullProfileBody", __LINE__);
  }
  if (!_factory) {
    _traceLevel = 1;
    RaiseInput(1, "TopOpInNullProfileBody", __LINE__);
  }
  const int d = domain->GetLowDimension();
  bool admissible = false;
  for (int32_t i = 1; i <= body->GetNbDomains() && !admissible; ++i) {
    KRODomain* D = body->GetDomain(i);
    if (!D) continue;
    const int dd = D->GetLowDimension();
    if (dd == d) {
      admissible = D == domain;
    } else if (d > 0 && dd == d + 1) {
      for (int32_t k = 1; k <= D->GetNbCellUses() && !admissible; ++k) {
        KROCell* c = D->GetCell(k);
        for (int32_t j = 1; c && j <= c->GetNbDomains() && !admissible; ++j) admissible = c->GetDomain(j) == domain;
      }
    } else if (d > 0 && dd == d + 2) {
      for (int32_t k = 1; k <= D->GetNbCellUses() && !admissible; ++k) {
        KROCell* c = D->GetCell(k);
        for (int32_t j = 1; c && j <= c->GetNbDomains() && !admissible; ++j) {
          KRODomain* sub = c->GetDomain(j);
          for (int32_t m = 1; sub && m <= sub->GetNbCellUses() && !admissible; ++m) {
            KROCell* cc = sub->GetCell(m);
            for (int32_t q = 1; cc && q <= cc->GetNbDomains() && !admissible; ++q)
              admissible = cc->GetDomain(q) == domain;
          }
        }
      }
    }
  }
  if (!admissible) {
    KROPLXOutput::_std_out << "       (Topology):: " << domain->IsA() << " " << domain->GetPersistentTag()
                           << " is not in KROBody " << body->GetPersistentTag() << "\n";
    _traceLevel = 1;
    RaiseInput(2, "TopOpInInvalidProfileBody", __LINE__);
  }
  if (d == 1 && _noLengthCheck == 0) {
    const double r = _factory->GetResolution(0);
    for (int32_t k = 1; k <= domain->GetNbCellUses(); ++k) {
      KROEdge* e = static_cast<KROEdge*>(domain->GetCell(k));
      std::unique_ptr<KRODynMassProperties1DOnEdge> mp(KRODynCreateMassProperties1DOnEdge(e));
      if (mp->GetLength() < r) {
        KROPLXOutput::_std_out << "       (Topology):: KROEdge " << e->GetPersistentTag() << "'s length is 0.\n";
        _traceLevel = 1;
        RaiseInput(2, "TopOpInInvalidProfileBody", __LINE__);
      }
    }
  }
}

KROVertex* KROLocationTopology::Next(KROVertex* vertex) { return vertex ? nullptr : _locatedVertex; }

void KROLocationTopology::GetResult(KROCell** result) const {
  if (result) *result = _result;
}

int KROLocationTopology::IsInSupport(KROCell* cell) {
  if (!cell) return 0;
  const int d = cell->GetDimension();
  if (d < 0 || d > 2) return 0;
  KROListPtrKROCell* lists[3] = {&_supportVertices, &_supportEdges, &_supportFaces};
  if (!_cellsDone[d]) {
    _supportDomain->GetAllCells(*lists[d], static_cast<int16_t>(d));
    _cellsDone[d] = true;
  }
  return lists[d]->Locate(cell) > 0 ? 1 : 0;
}

int KROLocationTopology::LocateVertexByRecords() {
  if (_runDone) return 0;
  _runDone = 1;
  if (!_locatedVertex) return 0;
  if (IsInSupport(_locatedVertex)) {
    _result = _locatedVertex;
    return 1;
  }
  if (KROCell* c = GetSupportFromLyingOnData(_locatedVertex)) {
    _result = c;
    return 1;
  }
  return -1;
}

KROCell* KROLocationTopology::GetSupportFromLyingOnData(KROCell* /*cell*/) {
  // Cells made by the cutting services carry lying-on records; the kernel
  // keeps none for cells made otherwise, so there is no support to read.
  return nullptr;
}

void KROLocationTopology::GetSupportGeometries(KRODomain* shell, KROListPtrKROSurface& surfaces) {
  for (int32_t i = 1; i <= shell->GetNbCellUses(); ++i) {
    KROCell* c = shell->GetCell(i);
    if (!c || c->GetDimension() != 2) continue;
    KROSurface* s = static_cast<KROFace*>(c)->GetSurface();
    if (s && !surfaces.Locate(s)) surfaces.Append(s);
  }
}

void KROLocationTopology::GetSupportGeometries(KRODomain* domain, KROListPtrKROCurve& curves) {
  KROListPtrKROCell edges;
  domain->GetAllCells(edges, 1);
  for (int i = 1; i <= edges.Size(); ++i) {
    KROCurve* c = static_cast<KROEdge*>(edges[i])->GetCurve();
    if (c && !curves.Locate(c)) curves.Append(c);
  }
}

void KROLocationTopology::GetDomainsOfDomain(KRODomain* domain, KROListPtrKRODomain& domains) {
  for (int32_t i = 1; i <= domain->GetNbCellUses(); ++i) {
    KROCell* c = domain->GetCell(i);
    for (int32_t k = 1; c && k <= c->GetNbDomains(); ++k) {
      KRODomain* d = c->GetDomain(k);
      if (d && !domains.Locate(d)) domains.Append(d);
    }
  }
}

void KROLocationTopology::GatherSupportSurfaces() {
  if (_surfacesDone) return;
  GetSupportGeometries(_supportDomain, _supportSurfaces);
  _surfacesDone = true;
}

void KROLocationTopology::GatherSupportCurves() {
  if (_curvesDone) return;
  GetSupportGeometries(_supportDomain, _supportCurves);
  _curvesDone = true;
}

// ---- vertex on shell

KROLocationVertexOnShell::KROLocationVertexOnShell(KROGeoFactory* factory, KROBody* body,
                                                   KROVertexInVolume* vertexDomain, KROBody* supportBody,
                                                   KROShell* shell)
    : KROLocationTopology(factory, body, vertexDomain, supportBody, shell, 0) {}

KROCell* KROLocationVertexOnShell::SearchPointOnSurface(KROSurface* surface, const KROSurParam& uv) {
  KROTopologicalOperator op(_factory);
  for (int32_t i = 1; i <= _supportDomain->GetNbCellUses(); ++i) {
    KROCell* c = _supportDomain->GetCell(i);
    if (!c || c->GetDimension() != 2) continue;
    KROFace* face = static_cast<KROFace*>(c);
    if (face->GetSurface() != surface) continue;
    KROEdge* edge = nullptr;
    KROCrvParam t;
    const int pos = op.CalculatePosition(face, uv, edge, t);
    if (pos == -1) return face;
    if (pos != 0 || !edge) continue;
    // On a boundary edge: at one of its vertices when within the resolution.
    KROCrvParam ps, pe;
    if (!edge->GetVerticesParamsOnEdgeCurve(&ps, &pe)) return edge;
    const double r = _factory->GetResolution(0);
    const double a = EdgeLength(edge, ps.GetParam(), t.GetParam());
    const double b = EdgeLength(edge, t.GetParam(), pe.GetParam());
    KROVertex *v0 = nullptr, *v1 = nullptr;
    edge->GetVertices(&v0, &v1);
    if (a > r && b > r) return edge;
    if (std::fabs(a) <= r && v0) return v0;
    if (std::fabs(b) <= r && v1) return v1;
    return edge;
  }
  return nullptr;
}

int KROLocationVertexOnShell::Run() {
  const int settled = LocateVertexByRecords();
  if (settled >= 0) return settled;
  GatherSupportSurfaces();
  KROFactoryTransaction scratch(_factory);  // points made for the search, removed at the end
  std::vector<KROPoint*> points;
  VertexPoints(_locatedVertex, points);
  // Points on the support's surfaces, without repetition.
  std::vector<KROPointOnSurface*> onSurface;
  std::vector<KROPointOnCurve*> onPCurve;
  for (KROPoint* p : points) {
    if (p->IsATypeOf(KROTypePointOnSurface)) {
      KROPointOnSurface* ps = static_cast<KROPointOnSurface*>(p);
      bool seen = false;
      for (KROPointOnSurface* q : onSurface) seen = seen || q == ps;
      if (!seen && _supportSurfaces.Locate(ps->GetSurface())) onSurface.push_back(ps);
    }
  }
  // Points on the pcurves of the vertex's curves that lie on the support's
  // surfaces, made for the search.
  for (KROPoint* p : points) {
    if (!p->IsATypeOf(KROTypePointOnCurve)) continue;
    KROPointOnCurve* pc = static_cast<KROPointOnCurve*>(p);
    KROCurve* c = pc->GetCurve();
    if (KROEdgeCurve* ec = dynamic_cast<KROEdgeCurve*>(c)) {
      for (int i = 1; i <= _supportSurfaces.Size(); ++i) {
        KROEdgeCurveIterator it(ec);
        it.SetTargetType(KROTypePCurve);
        it.SetRepetitions(0);
        it.AppendMandatorySurface(_supportSurfaces[i]);
        while (KROCurve* k = it.Next()) {
          KROCrvParam t;
          if (!CarryParam(pc, ec, k, t)) continue;
          KROPointOnCurve* made = _factory->CreatePointOnCurve(k, t);
          onPCurve.push_back(made);
        }
      }
    } else if (KROPCurve* k = dynamic_cast<KROPCurve*>(c)) {
      if (_supportSurfaces.Locate(k->GetSurface())) onPCurve.push_back(pc);
    }
  }
  KROCell* first = nullptr;
  for (KROPointOnSurface* ps : onSurface) {
    first = SearchPointOnSurface(ps->GetSurface(), ps->GetSurParam());
    if (first) break;
  }
  KROCell* second = nullptr;
  for (KROPointOnCurve* pc : onPCurve) {
    KROPCurve* k = static_cast<KROPCurve*>(pc->GetCurve());
    const KROSurParam uv = k->EvalSurParam(pc->GetCrvParam());
    KROPointOnSurface* tmp = _factory->CreatePointOnSurface(k->GetSurface(), uv);
    second = SearchPointOnSurface(tmp->GetSurface(), tmp->GetSurParam());
    if (second) break;
  }
  if (first && second && first != second) return 0;
  _result = first ? first : second;
  return _result ? 1 : 0;
}

// ---- vertex on wire

KROLocationVertexOnWire::KROLocationVertexOnWire(KROGeoFactory* factory, KROBody* body,
                                                 KROVertexInVolume* vertexDomain, KROBody* supportBody,
                                                 KROWire* wire)
    : KROLocationTopology(factory, body, vertexDomain, supportBody, wire, 0) {}

namespace {

// Position of a parameter t on an edge between its extremity parameters:
// 1 inside, 2 at the start vertex, 3 at the end vertex, 0 off the edge.
int ParamPosition(KROEdge* edge, double t, double r) {
  KROCrvParam ps, pe;
  if (!edge->GetVerticesParamsOnEdgeCurve(&ps, &pe)) return 0;
  const double s = ps.GetParam(), e = pe.GetParam();
  const double dir = e >= s ? 1.0 : -1.0;
  const double a = dir * (t >= s ? 1.0 : -1.0) * EdgeLength(edge, s, t);
  const double b = dir * (e >= t ? 1.0 : -1.0) * EdgeLength(edge, t, e);
  if (a > r && b > r) return 1;
  if (std::fabs(a) <= r) return 2;
  if (std::fabs(b) <= r) return 3;
  return 0;
}

}  // namespace

int KROLocationVertexOnWire::Run() {
  const int settled = LocateVertexByRecords();
  if (settled >= 0) return settled;
  GatherSupportCurves();
  const double r = _factory->GetResolution(0);
  std::vector<KROEdge*> edges;
  for (int32_t i = 1; i <= _supportDomain->GetNbCellUses(); ++i) {
    KROCell* c = _supportDomain->GetCell(i);
    if (c && c->GetDimension() == 1) edges.push_back(static_cast<KROEdge*>(c));
  }
  std::vector<KROPoint*> points;
  VertexPoints(_locatedVertex, points);
  KROEdge* found = nullptr;
  int position = 0;
  auto test = [&](KROEdge* e, double t) {
    if (found) return;
    const int p = ParamPosition(e, t, r);
    if (p != 0) {
      found = e;
      position = p;
    }
  };
  for (KROPoint* p : points) {
    if (found) break;
    if (!p->IsATypeOf(KROTypePointOnCurve)) continue;
    KROPointOnCurve* pc = static_cast<KROPointOnCurve*>(p);
    KROCurve* c = pc->GetCurve();
    const KROCrvParam t = pc->GetCrvParam();
    if (KROEdgeCurve* ec = dynamic_cast<KROEdgeCurve*>(c)) {
      // The vertex's edge curve is an edge's curve of the wire.
      if (_supportCurves.Locate(ec))
        for (KROEdge* e : edges)
          if (e->GetCurve() == ec) test(e, t.GetParam());
      // One contains the other.
      for (KROEdge* e : edges) {
        KROEdgeCurve* k = e->GetCurve();
        if (found || !k || k == ec) continue;
        KROCrvParam tk;
        if (ec->IsHolding(k)) {
          ec->TransferParam(ec, t, k, tk, 1);
          test(e, tk.GetParam());
        } else if (k->IsHolding(ec)) {
          k->TransferParam(ec, t, k, tk, 1);
          test(e, tk.GetParam());
        }
      }
      // A curve of the vertex's edge curve held by an edge's curve.
      KROEdgeCurveIterator it(ec);
      it.SetRepetitions(0);
      while (KROCurve* m = it.Next()) {
        if (found) break;
        if (m == ec) continue;
        for (KROEdge* e : edges) {
          KROEdgeCurve* k = e->GetCurve();
          if (found || !k || !k->IsHolding(m)) continue;
          KROCrvParam tm, tk;
          if (!CarryParam(pc, ec, m, tm)) continue;
          k->TransferParam(m, tm, k, tk, 1);
          test(e, tk.GetParam());
        }
      }
    } else {
      for (KROEdge* e : edges) {
        KROEdgeCurve* k = e->GetCurve();
        if (found || !k || !k->IsHolding(c)) continue;
        KROCrvParam tk;
        k->TransferParam(c, t, k, tk, 1);
        test(e, tk.GetParam());
      }
    }
  }
  if (!found) return 0;
  KROVertex *v0 = nullptr, *v1 = nullptr;
  found->GetVertices(&v0, &v1);
  switch (position) {
    case 2:
      _result = v0;
      break;
    case 3:
      _result = v1;
      break;
    case 1:
      _result = found;
      break;
    default:
      _result = nullptr;
  }
  return _result ? 1 : 0;
}
