// The geometric extrusion: each generated cell's geometry from its sweep
// object, set with the pair's orientation, and the pieces tied together
// (pcurves of generated edges on generated faces, points of generated
// vertices on generated edges).
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "KROAddCurveAlong.h"
#include "KROBody.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROExtrude.h"
#include "KROExtruder.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROKindCast.h"
#include "KROPCurve.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSweepKinds.h"
#include "KROSweepSpec.h"
#include "KROVertex.h"

using kro_brepops::Brep;
using kro_brepops::BrepCell;
using kro_brepops::SpecCell;

namespace {

int16_t Unit(int16_t orientation) { return orientation == -1 ? -1 : 1; }

// Parameters of an edge's two vertices on its curve, in increasing order.
KROCrvLimits VertexLimits(KROCell* cell) {
  KROCrvParam s, e;
  static_cast<KROEdge*>(cell)->GetVerticesParamsOnEdgeCurve(&s, &e);
  return s.GetParam() <= e.GetParam() ? KROCrvLimits(s, e) : KROCrvLimits(e, s);
}

// Side (1 start, -1 end) of a vertex on an edge; 0 when neither end.
int16_t VertexSide(KROCell* edge, KROCell* vertex) {
  KROVertex *s = nullptr, *e = nullptr;
  static_cast<KROEdge*>(edge)->GetVertices(&s, &e);
  if (s == vertex) return 1;
  if (e == vertex) return -1;
  return 0;
}

// The vertex is both ends of the edge.
bool IsClosedOn(KROCell* edge, KROCell* vertex) {
  KROVertex *s = nullptr, *e = nullptr;
  static_cast<KROEdge*>(edge)->GetVertices(&s, &e);
  return s == vertex && e == vertex;
}

// The table order of the geometric passes: generated dimension 2, 1, 0;
// center dimension 1 then 0; profile dimension 2, 1, 0.
struct Pass {
  int c;
  int p;
};
constexpr Pass kPassOrder[] = {{1, 1}, {0, 2}, {1, 0}, {0, 1}, {0, 0}};

}  // namespace

KROGeometry* KROSweepEngine::LinkingGeometry(BrepCell* a, BrepCell* b) {
  if (a->GetProfSpec() == b->GetProfSpec()) return a->GetCntSpec()->GetCell()->GetGeometryOnCell(b->GetCntSpec()->GetCell());
  if (a->GetCntSpec() == b->GetCntSpec()) return a->GetProfSpec()->GetCell()->GetGeometryOnCell(b->GetProfSpec()->GetCell());
  return nullptr;
}

void KROSweepEngine::GetCenterEdgeLimits(KROEdge* edge, KROCrvLimits& limits) { limits = VertexLimits(edge); }

void KROSweepEngine::GeoExtrude() {
  SetCenter();
  // The passes below leave the profile and center edges as they are: the
  // limits of each are read once (released however the passes end).
  // Nor do they move the profile's and center's points: the swept cells
  // read the position of each once.
  std::vector<EdgeLimits> edgeLimits;
  std::vector<VertexUses> vertexUses;
  const KROExtrudeDef* def = _geoDef->GetExtrudeDef();
  if (!def && _geoDef->GetExtruder()) def = &_geoDef->GetExtruder()->GetDefinition();
  struct Scope {
    std::vector<EdgeLimits>*& limits;
    std::vector<VertexUses>*& uses;
    const KROExtrudeDef* def;
    ~Scope() {
      limits = nullptr;
      uses = nullptr;
      if (def) def->KeepPointPositions(false);
    }
  } scope{_edgeLimits, _vertexUses, def};
  if (def) def->KeepPointPositions(true);
  // One entry per profile and center vertex.
  if (_profileSpec && _centerSpec)
    vertexUses.reserve(static_cast<size_t>(_profileSpec->GetNbOfCell(0) + _centerSpec->GetNbOfCell(0)));
  _edgeLimits = &edgeLimits;
  _vertexUses = &vertexUses;
  // A prism's pcurves all come from the passes below; a revolution merges
  // faces afterwards and a general sweep sets pcurves of its own.
  _setPCurves.clear();
  _edgeFaces.clear();
  _pcurvesKnown = GetSweepType() == KROSweepPrism;
  if (_pcurvesKnown && _profileSpec && _centerSpec) {
    // Room for the usual case: each generated edge of the last pass
    // bounds two faces, with a pcurve on each.
    const auto n = [](const kro_brepops::Spec* spec, int dim) { return static_cast<size_t>(spec->GetNbOfCell(dim)); };
    const kro_brepops::Spec *c = _centerSpec.get(), *p = _profileSpec.get();
    const size_t edges = n(c, 1) * n(p, 0) + n(c, 0) * n(p, 1);
    _edgeFaces.reserve(2 * edges);
    _setPCurves.reserve(2 * edges);
  }
  bool postponed = false;
  auto lateVertex = [&](BrepCell* r) {
    return r->GetCntSpec()->GetCell()->GetDimension() == 0 &&
           !IsCenterVertexC1(static_cast<KROVertex*>(r->GetCntSpec()->GetCell()));
  };
  for (const auto& [c, p] : kPassOrder) {
    Brep* table = GetTable(c, p);
    if (!table) continue;
    for (int32_t i = 0; i < table->GetNbOfCell(); ++i)
      if (BrepCell* r = table->GetBCell(i)) GeoExtrude(r);
    for (int32_t i = 0; i < table->GetNbOfCell(); ++i) {
      BrepCell* r = table->GetBCell(i);
      if (!r) continue;
      if (c == 0 && p == 1 && lateVertex(r)) {
        postponed = true;
        continue;
      }
      GeoExtrudeLate(r);
    }
  }
  if (postponed)
    for (int p : {2, 1, 0}) {
      Brep* table = GetTable(0, p);
      for (int32_t i = 0; table && i < table->GetNbOfCell(); ++i)
        if (BrepCell* r = table->GetBCell(i); r && lateVertex(r)) GeoExtrudeLate(r);
    }
  // Pcurves still missing on the generated faces. A prism's edges are
  // bound into its faces by the topological extrusion alone: their faces
  // and sides are the ones noted then, the kernel's answer otherwise.
  struct FaceSide {
    KROFace* face;
    int16_t side;
  };
  std::vector<FaceSide> faces;
  faces.reserve(2);
  for (const auto& [c, p] : kPassOrder) {
    Brep* table = GetTable(c, p);
    if (!table || c + p != 1) continue;
    for (int32_t i = 0; i < table->GetNbOfCell(); ++i) {
      BrepCell* r = table->GetBCell(i);
      KROCell* cell = r ? r->GetBCell() : nullptr;
      if (!cell || !r->GetExtrude() || !KROKindCast<KROEdgeCurve>(cell->GetGeometry())) continue;
      auto* edge = static_cast<KROEdge*>(cell);
      faces.clear();
      if (_pcurvesKnown && r->GetNbBoundFaces() >= 0) {
        for (int k = 0; k < r->GetNbBoundFaces(); ++k) {
          const BrepCell::BoundFace& b = r->GetBoundFace(k);
          faces.push_back({static_cast<KROFace*>(b.face), Unit(b.side)});
        }
#ifndef NDEBUG
        KROListPtrKROCell held;
        edge->GetBnddFaces(_result, held);
        assert(held.Size() == static_cast<int32_t>(faces.size()));
        for (int32_t k = 1; k <= held.Size(); ++k) {
          int16_t side = 1;
          edge->IsOnBorder(held[k], &side);
          const FaceSide& mine = faces[static_cast<size_t>(k - 1)];
          assert(held[k] == mine.face && Unit(side) == mine.side);
        }
#endif
      } else {
        KROListPtrKROCell held;
        edge->GetBnddFaces(_result, held);
        for (int32_t k = 1; k <= held.Size(); ++k) {
          int16_t side = 1;
          edge->IsOnBorder(held[k], &side);
          faces.push_back({static_cast<KROFace*>(held[k]), Unit(side)});
        }
      }
      if (_pcurvesKnown) {
        for (const FaceSide& use : faces) _edgeFaces.push_back({edge, use.face});
        if (faces.empty()) _edgeFaces.push_back({edge, nullptr});
      }
      for (const FaceSide& use : faces) {
        KROFace* face = use.face;
        const int16_t side = use.side;
        if (_pcurvesKnown && KnownPCurve(edge, face, side)) continue;
        KROPCurve* existing = nullptr;
        try {
          existing = edge->GetGeometryOnFace(face, side);
        } catch (KROError*) {
          existing = nullptr;
        }
        if (existing) continue;
        BrepCell* f = GetBrepCell(face);
        KROGeometry* link = LinkingGeometry(r, f);
        KROGeometry *g1 = nullptr, *g2 = nullptr;
        if (f->GetProfSpec() == r->GetProfSpec()) {
          g1 = r->GetProfSpec()->GetCell()->GetGeometry();
          g2 = link;
        } else if (f->GetCntSpec() == r->GetCntSpec()) {
          g1 = link;
          g2 = r->GetCntSpec()->GetCell()->GetGeometry();
        }
        auto* pcurve =
            f->GetExtrude() ? KROKindCast<KROPCurve>(r->GetExtrude()->GetResult(g1, g2, f->GetExtrude(), link))
                            : nullptr;
        if (!pcurve) RaiseInternal(16, "TopOpIntBadGeometry");
        SetPCurveOn(edge, face, side, pcurve);
      }
    }
  }
}

void KROSweepEngine::GeoExtrude(BrepCell* record) {
  KROCell* cell = record ? record->GetBCell() : nullptr;
  if (!cell) return;
  KROCell* pc = record->GetProfSpec()->GetCell();
  KROCell* cc = record->GetCntSpec()->GetCell();
  // Only an extrusion definition reads the neighbours; an extruder makes
  // each cell from its own profile and center, and is given empty lists
  // made once.
  static const KROListPtr<KROSweepGeo2> noNeighbours;
  static const KROListPtr<KROGeometry> noGeometries;
  static const std::vector<int> noSigns;
  const bool around = cell->GetDimension() <= 1 && _geoDef->GetExtrudeDef();
  std::optional<KROListPtr<KROSweepGeo2>> neighbours;
  std::optional<KROListPtr<KROGeometry>> geometries;
  std::vector<int> signs;
  if (around) {
    neighbours.emplace();
    geometries.emplace();
    KROListPtrKROCell bounded;
    cell->GetBnddCells(_result, bounded);
    for (int32_t k = 1; k <= bounded.Size(); ++k) {
      BrepCell* other = GetBrepCell(bounded[k]);
      if (!other->GetExtrude()) continue;
      int16_t s = 1;
      cell->IsOnBorder(bounded[k], &s);
      neighbours->Append(other->GetExtrude());
      geometries->Append(LinkingGeometry(record, other));
      signs.push_back(Unit(bounded[k]->GetGeometryOrientation()) * Unit(s));
    }
  }
  auto limitsOf = [this](KROCell* edge, bool center, KROCrvLimits& limits) {
    if (_edgeLimits)
      for (const EdgeLimits& known : *_edgeLimits)
        if (known.edge == edge && known.center == center) {
          limits = known.limits;
          return;
        }
    if (center)
      GetCenterEdgeLimits(static_cast<KROEdge*>(edge), limits);
    else
      limits = VertexLimits(edge);
    if (_edgeLimits) _edgeLimits->push_back({edge, center, limits});
  };
  KROCrvLimits profileLimits, centerLimits;
  if (pc->GetDimension() == 1) limitsOf(pc, false, profileLimits);
  if (cc->GetDimension() == 1) limitsOf(cc, true, centerLimits);
  const unsigned char c1 = cc->GetDimension() == 0 ? IsCenterVertexC1(static_cast<KROVertex*>(cc)) : 1;
  KROSweepGeo2* object =
      record->MakeExtrude(pc->GetDimension(), pc->GetGeometry(), profileLimits, cc->GetDimension(), cc->GetGeometry(),
                          centerLimits, c1, around ? *neighbours : noNeighbours,
                          around ? *geometries : noGeometries, around ? signs : noSigns, *_geoDef);
  if (_existingOff && (_type != 0 || cell->GetDimension() != 2)) {
    KROGeometry* g = object->GetResult();
    if (!g) RaiseInternal(16, "TopOpIntBadGeometry");
    int16_t o = static_cast<int16_t>(Unit(cc->GetGeometryOrientation()) * Unit(pc->GetGeometryOrientation()));
    if (object->IsOrientationChanged()) o = static_cast<int16_t>(-o);
    cell->SetGeometry(g, o);
  }
}

void KROSweepEngine::GeoExtrudeLate(BrepCell* record) {
  KROCell* cell = record ? record->GetBCell() : nullptr;
  if (!cell || cell->GetGeometry() || !record->GetExtrude()) return;
  KROCell* pc = record->GetProfSpec()->GetCell();
  KROCell* cc = record->GetCntSpec()->GetCell();
  KROSweepGeo2* object = record->GetExtrude();
  KROGeometry* g = object->GetResult();
  if (!g) return;
  int16_t o = static_cast<int16_t>(Unit(cc->GetGeometryOrientation()) * Unit(pc->GetGeometryOrientation()));
  if (object->IsOrientationChanged()) o = static_cast<int16_t>(-o);
  cell->SetGeometry(g, o);
  if (_existingOff) return;
  const int dc = cc->GetDimension(), dp = pc->GetDimension();
  // The geometry linking two cells is read by general sweeps only: the
  // prism's and the revolution's cells trace without it.
  const bool linked = GetSweepType() == KROSweepGeneral;
  auto linking = [&](BrepCell* other) { return linked ? LinkingGeometry(record, other) : nullptr; };
  // A pcurve of this edge on the face of `other`, when it makes one.
  auto pcurveOn = [&](BrepCell* other, KROGeometry* g1, KROGeometry* g2, int16_t useSide) {
    KROCell* face = other->GetBCell();
    if (!face) return;
    if (face->GetDimension() != 2 || !other->GetExtrude()) RaiseInternal(16, "TopOpIntBadGeometry");
    KROGeometry* result = object->GetResult(g1, g2, other->GetExtrude(), linking(other));
    if (!result) return;
    auto* pcurve = KROKindCast<KROPCurve>(result);
    if (!pcurve) RaiseInternal(16, "TopOpIntBadGeometry");
    int16_t side = useSide;
    if (!side) cell->IsOnBorder(face, &side);
    SetPCurveOn(static_cast<KROEdge*>(cell), static_cast<KROFace*>(face), Unit(side), pcurve);
  };
  // The point of this vertex on the edge of `other`.
  auto pointOn = [&](BrepCell* other, KROGeometry* g1, KROGeometry* g2, bool required, int16_t useSide) {
    KROCell* edge = other->GetBCell();
    if (!edge) return;
    if (edge->GetDimension() != 1 || !other->GetExtrude()) RaiseInternal(16, "TopOpIntBadGeometry");
    KROGeometry* result = object->GetResult(g1, g2, other->GetExtrude(), linking(other));
    if (!result && !required) return;
    auto* point = KROKindCast<KROPointOnEdgeCurve>(result);
    // A prism's edges keep the ends the topological extrusion gave them.
    int16_t side = useSide;
    if (!side && _pcurvesKnown) {
      side = other->NotedEndSide(cell);
      assert(!side || side == VertexSide(edge, cell));
    }
    if (!side) side = VertexSide(edge, cell);
    if (!point || !side) RaiseInternal(16, "TopOpIntBadGeometry");
    static_cast<KROVertex*>(cell)->SetGeometryOnEdge(static_cast<KROEdge*>(edge), side, point);
  };
  if (dc == 1 && dp == 0) {
    std::vector<VertexUse> scratch;
    for (const VertexUse& u : UsesAround(pc, false, scratch))
      pcurveOn(GetBrepCell(record->GetCntSpec(), GetProfile(u.edge)), u.onEdge, cc->GetGeometry(),
               static_cast<int16_t>(-u.side));
  } else if (dc == 0 && dp == 1) {
    std::vector<VertexUse> scratch;
    for (const VertexUse& u : UsesAround(cc, true, scratch))
      pcurveOn(GetBrepCell(GetCenter(u.edge), record->GetProfSpec()), pc->GetGeometry(), u.onEdge, 0);
  } else if (dc == 0 && dp == 0) {
    std::vector<VertexUse> scratch;
    for (const VertexUse& u : UsesAround(pc, false, scratch))
      pointOn(GetBrepCell(record->GetCntSpec(), GetProfile(u.edge)), u.onEdge, cc->GetGeometry(), true, u.side);
    for (const VertexUse& u : UsesAround(cc, true, scratch))
      pointOn(GetBrepCell(GetCenter(u.edge), record->GetProfSpec()), pc->GetGeometry(), u.onEdge, false, 0);
  }
}

const std::vector<KROSweepEngine::VertexUse>& KROSweepEngine::UsesAround(KROCell* vertex, bool center,
                                                                         std::vector<VertexUse>& scratch) {
  if (_vertexUses)
    for (const VertexUses& known : *_vertexUses)
      if (known.vertex == vertex && known.center == center) return known.uses;
  std::vector<VertexUse>& uses = _vertexUses ? _vertexUses->emplace_back(VertexUses{vertex, center, {}}).uses : scratch;
  uses.clear();
  KROListPtrKROCell around;
  vertex->GetBnddCells(center ? _center : _profile, around, 1);
  uses.reserve(static_cast<size_t>(around.Size()));
  for (int32_t k = 1; k <= around.Size(); ++k) {
    KROCell* edge = around[k];
    // A center edge gives the vertex's geometry on it; a profile edge
    // closed on the vertex gives both ends (the two uses of a seam), each
    // with its side.
    if (!center && IsClosedOn(edge, vertex)) {
      for (int16_t s : {int16_t(1), int16_t(-1)}) uses.push_back({edge, s, vertex->GetGeometryOnCell(edge, s)});
    } else {
      uses.push_back({edge, 0, vertex->GetGeometryOnCell(edge)});
    }
  }
  return uses;
}

void KROSweepEngine::SetPCurveOn(KROEdge* edge, KROFace* face, int16_t side, KROPCurve* pcurve) {
  edge->SetGeometryOnFace(face, side, pcurve);
  if (_pcurvesKnown) _setPCurves.push_back({edge, face, side, pcurve});
}

KROPCurve* KROSweepEngine::KnownPCurve(const KROCell* edge, const KROCell* face, int16_t side) const {
  // The last one set on the use is the edge's.
  for (auto it = _setPCurves.rbegin(); it != _setPCurves.rend(); ++it)
    if (it->edge == edge && it->face == face && it->side == side) return it->pcurve;
  return nullptr;
}

void KROSweepEngine::HoldPCurves() {
  // The pcurves of the generated edges join their edge curves, where the
  // kernel's operators look for them. The pcurves of one edge join
  // together: the edge curve's own evaluation is then done once for all of
  // them.
  const double resolution = _factory->GetResolution(0);
  std::vector<KROCurve*> pcurves;
  auto join = [&](KROEdgeCurve* curve) {
    if (!pcurves.empty())
      KROAddCurvesAlong(curve, pcurves.data(), static_cast<int>(pcurves.size()), resolution);
  };
  if (_pcurvesKnown) {
    // A prism's pcurves are the ones its extrusion set, its edges those the
    // extrusion's last pass went through (the others have no edge curve)
    // with their faces: all read from its lists, not asked of the edges
    // again, the edges taken in the body's order (their tags') without
    // walking it.
    std::vector<std::pair<int32_t, size_t>> runs;  // (tag, first entry of the edge's faces)
    for (size_t i = 0; i < _edgeFaces.size(); ++i)
      if (i == 0 || _edgeFaces[i].edge != _edgeFaces[i - 1].edge)
        runs.emplace_back(_edgeFaces[i].edge->GetPersistentTag(), i);
    std::sort(runs.begin(), runs.end(), [](const std::pair<int32_t, size_t>& a, const std::pair<int32_t, size_t>& b) {
      return a.first < b.first;
    });
    // The pcurves set, by edge, each edge's in the order set.
    std::vector<const SetPCurve*> set;
    set.reserve(_setPCurves.size());
    for (const SetPCurve& p : _setPCurves) set.push_back(&p);
    const auto byEdge = [](const SetPCurve* a, const SetPCurve* b) {
      return std::less<const KROCell*>()(a->edge, b->edge);
    };
    std::stable_sort(set.begin(), set.end(), byEdge);
    for (const auto& run : runs) {
      auto* edge = static_cast<KROEdge*>(_edgeFaces[run.second].edge);
      KROEdgeCurve* curve = edge->GetCurve();
      if (!curve) continue;
      const SetPCurve key{edge, nullptr, 0, nullptr};
      const auto own = std::equal_range(set.begin(), set.end(), &key, byEdge);
      pcurves.clear();
      for (size_t j = run.second; j < _edgeFaces.size() && _edgeFaces[j].edge == edge; ++j) {
        if (!_edgeFaces[j].face) continue;
        for (int16_t side : {1, -1}) {
          // The last one set on the use is the edge's.
          KROPCurve* pcurve = nullptr;
          for (auto p = own.first; p != own.second; ++p)
            if ((*p)->face == _edgeFaces[j].face && (*p)->side == side) pcurve = (*p)->pcurve;
          if (!pcurve || curve->IsHolding(pcurve)) continue;
          pcurves.push_back(pcurve);
        }
      }
      join(curve);
    }
  } else {
    KROListPtrKROCell edges;
    _result->GetAllCells(edges, 1);
    for (int32_t i = 1; i <= edges.Size(); ++i) {
      auto* edge = static_cast<KROEdge*>(edges[i]);
      KROEdgeCurve* curve = edge->GetCurve();
      if (!curve) continue;
      KROListPtrKROCell faces;
      edge->GetBnddFaces(_result, faces);
      pcurves.clear();
      for (int32_t k = 1; k <= faces.Size(); ++k)
        for (int16_t side : {1, -1}) {
          KROPCurve* pcurve = nullptr;
          try {
            pcurve = edge->GetGeometryOnFace(static_cast<KROFace*>(faces[k]), side);
          } catch (KROError*) {
            pcurve = nullptr;
          }
          if (!pcurve || curve->IsHolding(pcurve)) continue;
          pcurves.push_back(pcurve);
        }
      join(curve);
    }
  }
  // The report reads the edges' faces next.
  _setPCurves.clear();
}

void KROSweepEngine::PostGeoExtrude() {
  if (!_result) return;
  // A prism's edges and faces are all its records' cells: when each has
  // its geometry, there is nothing to remove and no need to walk the body.
  if (_pcurvesKnown) {
    bool complete = true;
    for (int c = 0; c <= 1 && complete; ++c)
      for (int p = 0; p <= 2 && complete; ++p) {
        const Brep* table = c + p == 1 || c + p == 2 ? GetTable(c, p) : nullptr;
        for (int32_t i = 0; table && i < table->GetNbOfCell() && complete; ++i)
          if (const BrepCell* r = table->GetBCell(i))
            if (KROCell* cell = r->GetBCell()) complete = cell->GetGeometry() != nullptr;
      }
    if (complete) return;
  }
  // One walk for both dimensions: removing an edge leaves the faces as
  // they are.
  KROListPtrKROCell cells;
  _result->GetAllCells(cells);
  std::vector<KROCell*> edges, faces;
  for (int32_t i = 1; i <= cells.Size(); ++i) {
    KROCell* cell = cells[i];
    if (cell->GetGeometry()) continue;
    if (cell->GetDimension() == 1) edges.push_back(cell);
    if (cell->GetDimension() == 2) faces.push_back(cell);
  }
  // The pcurves set on removed cells' uses are no longer the edges'.
  if (!edges.empty() || !faces.empty()) _pcurvesKnown = false;
  for (KROCell* edge : edges) {
    KROListPtrKROCell bounded;
    edge->GetBnddCells(_result, bounded);
    for (int32_t k = 1; k <= bounded.Size(); ++k) bounded[k]->RemoveBoundingCell(edge);
    for (int32_t d = 1; d <= _result->GetNbDomains(); ++d) _result->GetDomain(d)->RemoveCell(edge);
    _factory->Remove(edge, 0);
  }
  for (KROCell* face : faces) {
    for (int32_t k = 1; k <= face->GetNbDomains(); ++k)
      std::replace(_loops.begin(), _loops.end(), face->GetDomain(k), static_cast<KRODomain*>(nullptr));
    KROListPtrKROCell bounded;
    face->GetBnddCells(_result, bounded);
    for (int32_t k = 1; k <= bounded.Size(); ++k) bounded[k]->RemoveBoundingCell(face);
    for (int32_t d = 1; d <= _result->GetNbDomains(); ++d) _result->GetDomain(d)->RemoveCell(face);
    _factory->Remove(face, 0);
  }
}
