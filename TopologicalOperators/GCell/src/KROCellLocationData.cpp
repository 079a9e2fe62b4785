// Location of points and cells against faces, shells and volumes.
#include "KROCellLocationData.h"

#include <algorithm>

#include "KROBody.h"
#include "KROBoundaryIterator.h"
#include "KROBoundedCellsIterator.h"
#include "KRODiscTrace.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMathConstants.h"
#include "KROPCurve.h"
#include "KROPLXDebug.h"
#include "KROPLXOutput.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPositionOperators.h"
#include "KROSurface.h"
#include "KROTopOpIntError.h"
#include "KROVertex.h"
#include "KROVolume.h"

namespace {

[[noreturn]] void RaiseDisconnect(int line) {
  (new KROTopOpIntError(12, "TopOpIntDisconnect", KRO_BREPOPS_CATALOG))->Throw(__FILE__, line, nullptr);
}

void TraceLocation(KROCell* cell, int16_t location) {
  if (!KRODiscTrace().IsActive()) return;
  KRODiscTrace().TraPrint(1, " cell=%u location=%d", static_cast<unsigned>(cell->GetPersistentTag()), location);
  KRODiscTrace().TraPutLN();
}

// The pcurve of a use of an edge in a face and its parameters along the use
// (from where the loop enters the edge to where it leaves).
bool UseOnFace(KROEdge* edge, KROFace* face, int16_t orientation, KROPCurve*& pcurve, KROCrvParam& start,
               KROCrvParam& end) {
  KROCrvParam s, e;
  pcurve = edge->GetGeometryOnFace(face, orientation, nullptr, &s, &e);
  if (!pcurve) return false;
  start = orientation == -1 ? e : s;
  end = orientation == -1 ? s : e;
  return true;
}

KROMathPoint VertexPoint(KROCell* vertex) {
  KROPoint* p = static_cast<KROVertex*>(vertex)->GetPoint();
  return p ? p->GetMathPoint() : KROMathPoint(0, 0, 0);
}

}  // namespace

bool KROParamOnEdgePCurve(const KROPointOnEdgeCurve* p, const KROPCurve* pc, bool project, KROCrvParam& t) {
  if (p->GetParamOnCurve(pc, t)) return true;
  if (!project) return false;
  const double res = pc->GetFactory()->GetResolution();
  KROCrvLimits l;
  pc->GetLimits(l);
  const KROMathPoint at = p->GetMathPoint();
  KROMathPoint low, high;
  pc->Evaluate(l.GetLowValue(), &low);
  pc->Evaluate(l.GetHighValue(), &high);
  if (low.DistanceTo(high) <= res && low.DistanceTo(at) <= res) return false;
  double dist = 0.0;
  return pc->GetParamOfPoint(at, t, &l, &dist) && dist <= res;
}

std::vector<KROPCurve*> KROPCurvesLentOn(KROEdge* held, const KROSurface* surface) {
  std::vector<KROPCurve*> out;
  const auto add = [&out](KROPCurve* pc) {
    if (pc && std::find(out.begin(), out.end(), pc) == out.end()) out.push_back(pc);
  };
  KROEdgeCurve* curve = held ? held->GetCurve() : nullptr;
  if (!curve || !surface) return out;
  KROListPtr<KROPCurve> own;
  curve->GetPCurvesOn(surface, own);
  for (int k = 1; k <= own.Size(); ++k) add(own[k]);
  std::unique_ptr<KROBoundedCellsIterator> it(held->CreateBoundedCellsIterator(nullptr));
  int16_t o = 1;
  while (KROCell* c = it->Next(&o)) {
    if (c->GetDimension() != 2) continue;
    auto* face = static_cast<KROFace*>(c);
    if (face->GetSurface() != surface) continue;
    if (o == 0) {
      add(held->GetGeometryOnFace(face, 1));
      add(held->GetGeometryOnFace(face, -1));
    } else {
      add(held->GetGeometryOnFace(face, o));
    }
  }
  return out;
}

CellLocationData::~CellLocationData() = default;

// ------------------------------------------------------------------- faces

struct FaceLocationData::Loop {
  int16_t location = 1;
  std::vector<KROPCurve*> pcurves;
  std::vector<KROCrvParam> starts, ends;
  std::unique_ptr<KROPositionPtLoop> op;
};

FaceLocationData::FaceLocationData(KROGeoFactory* factory, KROFace* face)
    : CellLocationData(factory, nullptr), _surface(face->GetSurface()) {
  for (int32_t d = 1; d <= face->GetNbDomains(); ++d) {
    KRODomain* domain = face->GetDomain(d);
    if (domain->GetLowDimension() != 1) continue;
    auto loop = std::make_unique<Loop>();
    loop->location = domain->GetLocation() == -1 ? -1 : 1;
    for (int32_t i = 1; i <= domain->GetNbCellUses(); ++i) {
      int16_t o = 1;
      auto* edge = static_cast<KROEdge*>(domain->GetCell(i, &o));
      KROPCurve* pc = nullptr;
      KROCrvParam s, e;
      if (!UseOnFace(edge, face, o, pc, s, e)) continue;
      loop->pcurves.push_back(pc);
      loop->starts.push_back(s);
      loop->ends.push_back(e);
    }
    if (!loop->pcurves.empty()) _loops.push_back(std::move(loop));
  }
}

FaceLocationData::FaceLocationData(KROGeoFactory* factory, const KROListPtrKROCell& edges, KROSurface* surface,
                                   KROBody* body, const KROEdgeHolders& holders)
    : CellLocationData(factory, body), _surface(surface) {
  FillUpWithInitialSide(1, edges, holders);
}

FaceLocationData::~FaceLocationData() = default;

void FaceLocationData::FillUpWithInitialSide(int16_t side, const KROListPtrKROCell& edges,
                                             const KROEdgeHolders& holders) {
  auto loop = std::make_unique<Loop>();
  loop->location = side;
  if (edges.Size() == 0) return;
  // An edge on the closing line of a closed surface carries a pcurve on each
  // side of the parameter window, and the first one listed may lie a period
  // away from the rest of the loop; a polygon jumping across the window put
  // every point of the region outside (a circle inside a ball's face, in the
  // piece next to the ball's closing meridian, was dropped from every piece).
  // Each edge's copies are kept, and once the loop is walked each edge takes
  // the copy meeting its neighbours best at both ends: nearness at one end
  // says nothing where that end is a pole.
  struct Use {
    std::vector<KROPCurve*> pcurves;
    std::vector<KROCrvParam> starts, ends;
    size_t chosen = 0;
  };
  std::vector<Use> uses;
  auto* current = static_cast<KROEdge*>(edges[1]);
  int16_t orientation = 1;
  for (int n = 0; n < edges.Size() && current; ++n) {
    KROVertex *first = nullptr, *second = nullptr;
    current->GetVertices(&first, &second);
    KROPointOnEdgeCurve *p1 = nullptr, *p2 = nullptr;
    current->GetVerticesPointsOnEdgeCurve(&p1, &p2);
    if (!p1 || !p2) RaiseDisconnect(__LINE__);
    KROListPtr<KROPCurve> pcurves;
    current->GetCurve()->GetPCurvesOn(_surface, pcurves);
    Use use;
    const auto take = [&](KROPCurve* pc, bool borrowed) {
      KROCrvParam t1(0.0), t2(0.0);
      if (!KROParamOnEdgePCurve(p1, pc, borrowed, t1) || !KROParamOnEdgePCurve(p2, pc, borrowed, t2)) return;
      use.pcurves.push_back(pc);
      use.starts.push_back(orientation == 1 ? t1 : t2);
      use.ends.push_back(orientation == 1 ? t2 : t1);
    };
    for (int k = 1; k <= pcurves.Size(); ++k) take(pcurves[k], false);
    // A piece of an edge it lies on (the intersection's edge along a
    // meridian two pieces of one ball share) runs on a curve of its own
    // with no pcurve on the surface: the pcurves of the edge it lies on
    // carry it, its ends read on them by projection.
    if (use.pcurves.empty() && holders)
      for (KROEdge* held : holders(current))
        for (KROPCurve* borrowed : KROPCurvesLentOn(held, _surface)) take(borrowed, true);
    if (use.pcurves.empty()) RaiseDisconnect(__LINE__);
    uses.push_back(std::move(use));
    KROVertex* endVertex = orientation == 1 ? second : first;
    // The next edge: the first other edge of the set that the end vertex bounds.
    KROEdge* next = nullptr;
    // Every cell the vertex bounds (the given edges need not be gathered in
    // a domain of the body yet); the set of edges selects.
    std::unique_ptr<KROBoundedCellsIterator> it(endVertex->CreateBoundedCellsIterator(nullptr));
    while (KROCell* c = it->Next()) {
      if (c != current && c->GetDimension() == 1 && edges.Locate(c) > 0) {
        next = static_cast<KROEdge*>(c);
        break;
      }
    }
    if (!next) break;
    KROVertex* nf = nullptr;
    next->GetVertices(&nf, nullptr);
    orientation = nf == endVertex ? 1 : -1;
    current = next;
  }
  const auto point = [](KROPCurve* pc, const KROCrvParam& t) {
    KROMathPoint2D q;
    pc->EvaluateUV(t.GetParam(), &q);
    return q;
  };
  // The copies are chosen together: those whose gaps at the joins add up
  // least around the ring (for each copy of the first use, the cheapest
  // chain to each copy of the next, use after use). Chosen one edge at a
  // time against its neighbours, two pieces of a closing meridian in a row
  // up to a pole tied at the first (each copy meeting one neighbour and
  // missing the other by a period), the second then followed the first's
  // wrong copy, its pole end saying nothing, and the ring jumped across the
  // window: a circle inside the region was placed in none.
  const size_t count = uses.size();
  const auto gap = [&](size_t i, size_t a, size_t j, size_t b) {
    return point(uses[i].pcurves[a], uses[i].ends[a]).DistanceTo(point(uses[j].pcurves[b], uses[j].starts[b]));
  };
  double bestTotal = 0.0;
  bool found = false;
  std::vector<size_t> bestChoice(count, 0);
  for (size_t first = 0; count > 0 && first < uses[0].pcurves.size(); ++first) {
    // cost[k]: the least sum of the joins from the first use (its copy
    // `first`) to use i taking copy k; from[i][k]: the copy of use i - 1
    // it came from.
    std::vector<double> cost{0.0};
    std::vector<std::vector<size_t>> from(count);
    for (size_t i = 1; i < count; ++i) {
      std::vector<double> next(uses[i].pcurves.size(), 0.0);
      from[i].assign(uses[i].pcurves.size(), 0);
      for (size_t b = 0; b < uses[i].pcurves.size(); ++b) {
        for (size_t a = 0; a < cost.size(); ++a) {
          const double total = cost[a] + gap(i - 1, i == 1 ? first : a, i, b);
          if (a == 0 || total < next[b]) {
            next[b] = total;
            from[i][b] = a;
          }
        }
      }
      cost = next;
    }
    size_t last = 0;
    double total = 0.0;
    for (size_t b = 0; b < cost.size(); ++b) {
      const double closed = cost[b] + gap(count - 1, count == 1 ? first : b, 0, first);
      if (b == 0 || closed < total) {
        total = closed;
        last = b;
      }
    }
    if (found && !(total < bestTotal)) continue;
    found = true;
    bestTotal = total;
    bestChoice[count - 1] = count == 1 ? first : last;
    for (size_t i = count - 1; i >= 2; --i) bestChoice[i - 1] = from[i][bestChoice[i]];
    bestChoice[0] = first;
  }
  for (size_t i = 0; i < count; ++i) uses[i].chosen = bestChoice[i];
  for (const Use& u : uses) {
    loop->pcurves.push_back(u.pcurves[u.chosen]);
    loop->starts.push_back(u.starts[u.chosen]);
    loop->ends.push_back(u.ends[u.chosen]);
  }
  _loops.push_back(std::move(loop));
}

int16_t FaceLocationData::GetLocation(const KROSurParam& uv) {
  const double tol = _factory->GetResolution();
  // A face on a closed surface whose region lies across the closing line
  // may have an outer loop at each end of the parameter window (both
  // counterclockwise, each closed by the seam): the point is in the face
  // when it is in one of its outer loops and in none of its holes. Each
  // loop read as the whole border put a point of one part outside the
  // other part's loop, and so outside the face.
  bool outer = false, inOuter = false;
  for (auto& loop : _loops) {
    if (!loop->op) {
      loop->op = std::make_unique<KROPositionPtLoop>(_factory, uv, static_cast<int>(loop->pcurves.size()),
                                                     loop->pcurves.data(), loop->starts.data(), loop->ends.data(), tol);
    } else {
      loop->op->SetUV(uv);
    }
    loop->op->Run();
    const int p = loop->op->GetPosition();
    if (p == 0) return 2;
    // The loop answers 1 inside it, -1 outside; the face answers the
    // other way round (-1 in the face, 1 outside it).
    if (loop->location == -1) {
      // A hole: its inside is outside the face.
      if (p == 1) return 1;
      continue;
    }
    outer = true;
    if (p == 1) inOuter = true;
  }
  return outer && !inOuter ? 1 : -1;
}

int16_t FaceLocationData::GetLocation(const KROMathPoint& point) {
  KROSurParam uv;
  if (!_surface->GetParamOfPoint(point, uv)) return 10;
  return GetLocation(uv);
}

int16_t FaceLocationData::GetLocation(KROCell* cell) {
  if (cell->GetDimension() == 0) {
    KROPoint* p = static_cast<KROVertex*>(cell)->GetPoint();
    KROSurParam uv;
    if (p && p->GetSurParamOn(_surface, uv)) return GetLocation(uv);
    return GetLocation(VertexPoint(cell));
  }
  if (cell->GetDimension() != 1) return 10;
  auto* edge = static_cast<KROEdge*>(cell);
  KROPointOnEdgeCurve *p1 = nullptr, *p2 = nullptr;
  edge->GetVerticesPointsOnEdgeCurve(&p1, &p2);
  KROEdgeCurve* curve = edge->GetCurve();
  int16_t location = 10;
  KROPCurve* pc = curve ? curve->GetPCurveOn(_surface) : nullptr;
  KROCrvParam t1(0.0), t2(0.0);
  if (pc && p1 && p2 && p1->GetParamOnCurve(pc, t1) && p2->GetParamOnCurve(pc, t2)) {
    KROMathPoint2D uv;
    pc->EvaluateUV(0.3 * t1.GetParam() + 0.7 * t2.GetParam(), &uv);
    location = GetLocation(KROSurParam(uv.GetX(), uv.GetY(), _surface));
  } else if (curve && p1 && p2) {
    KROCrvParam c1(0.0), c2(0.0);
    p1->GetParam(c1);
    p2->GetParam(c2);
    KROMathPoint m;
    curve->Evaluate(0.3 * c1.GetParam() + 0.7 * c2.GetParam(), &m);
    location = GetLocation(m);
  }
  TraceLocation(cell, location);
  return location;
}

// ------------------------------------------------------------------- shells

ShellLocationData::ShellLocationData(KROGeoFactory* factory, const KROListPtrKROCell& faces, const KROMathBox& box,
                                     KROBody* body)
    : CellLocationData(factory, body), _box(box) {
  for (int i = 1; i <= faces.Size(); ++i)
    if (faces[i]->GetDimension() == 2) _faces.push_back(static_cast<KROFace*>(faces[i]));
}

ShellLocationData::~ShellLocationData() = default;

void ShellLocationData::InitOperator() {
  if (_initialised) return;
  _initialised = true;
  size_t expected = 0;
  for (KROFace* face : _faces) {
    int count = 0;
    for (int32_t d = 1; d <= face->GetNbDomains(); ++d) {
      KRODomain* loop = face->GetDomain(d);
      if (loop->GetLowDimension() != 1) continue;
      expected += static_cast<size_t>(loop->GetNbCellUses());
      for (int32_t i = 1; i <= loop->GetNbCellUses(); ++i) {
        int16_t o = 1;
        auto* edge = static_cast<KROEdge*>(loop->GetCell(i, &o));
        KROPCurve* pc = nullptr;
        KROCrvParam s, e;
        if (!UseOnFace(edge, face, o, pc, s, e)) continue;
        _pcurves.push_back(pc);
        _starts.push_back(s);
        _ends.push_back(e);
        ++count;
      }
    }
    _edgeCounts.push_back(count);
    KROSurLimits box;
    face->Get2DBoundingBox(box);
    _faceBoxes.push_back(box);
  }
  if (_pcurves.size() != expected && KROPLXDebug::TraceOn > 0) KROPLXOutput::std_err << "Erreur in ShellLocationData" << "\n";
}

int16_t ShellLocationData::GetLocation(const KROMathPoint& point) {
  if (!_box.IsContaining(point, KROEpsilon)) return 1;
  InitOperator();
  if (_op) {
    _op->SetPoint(point);
  } else {
    _op = std::make_unique<KROPositionPtVol>(_factory, static_cast<int>(_faces.size()), _edgeCounts.data(),
                                             _pcurves.data(), _starts.data(), _ends.data(), _faceBoxes.data(), point,
                                             KROEpsilon);
  }
  _op->Run();
  const int p = _op->GetPosition();
  return p == 0 ? 2 : p == -1 ? 1 : -1;
}

namespace {
int16_t LocateCell(CellLocationData& data, KROCell* cell) {
  int16_t location = data.GetLocation(KROCellRepresentativePoint(cell));
  if (location == 2 && cell->GetDimension() == 2) {
    KROMathBox box;
    cell->GetBoundingBox(box);
    location = data.GetLocation(box.GetHigh());
    if (location == 2) location = data.GetLocation(box.GetLow());
  }
  TraceLocation(cell, location);
  return location;
}
}  // namespace

int16_t ShellLocationData::GetLocation(KROCell* cell) { return LocateCell(*this, cell); }

// ------------------------------------------------------------------- volumes

struct VolumeLocationData::Shell {
  KRODomain* shell = nullptr;
  int16_t location = 1;
  std::unique_ptr<ShellLocationData> data;
};

VolumeLocationData::VolumeLocationData(KROGeoFactory* factory, KROVolume* volume) : CellLocationData(factory, nullptr) {
  for (int32_t d = 1; d <= volume->GetNbDomains(); ++d) {
    KRODomain* domain = volume->GetDomain(d);
    if (domain->GetLowDimension() != 2) continue;
    auto s = std::make_unique<Shell>();
    s->shell = domain;
    s->location = domain->GetLocation() == -1 ? -1 : 1;
    _shells.push_back(std::move(s));
  }
}

VolumeLocationData::VolumeLocationData(KROGeoFactory* factory, const KROListPtrKROCell& faces, KROBody* body)
    : CellLocationData(factory, body) {
  KROMathBox box;
  for (int i = 1; i <= faces.Size(); ++i) {
    KROMathBox b;
    faces[i]->GetBoundingBox(b);
    box += b;
  }
  auto s = std::make_unique<Shell>();
  s->data = std::make_unique<ShellLocationData>(factory, faces, box, body);
  _shells.push_back(std::move(s));
}

VolumeLocationData::~VolumeLocationData() = default;

int16_t VolumeLocationData::GetLocation(const KROMathPoint& point) {
  if (KRODiscTrace().IsActive()) {
    KRODiscTrace().TraPrint(1, "Recherche de la position de %g %g %g", point.GetX(), point.GetY(), point.GetZ());
    KRODiscTrace().TraPutLN();
  }
  if (_shells.empty()) return 10;
  for (auto& s : _shells) {
    if (!s->data) {
      KROListPtrKROCell faces;
      s->shell->GetAllCells(faces, 2);
      KROMathBox box;
      s->shell->GetBoundingBox(box);
      if (box.IsEmpty()) {
        for (int i = 1; i <= faces.Size(); ++i) {
          KROMathBox b;
          faces[i]->GetBoundingBox(b);
          box += b;
        }
      }
      s->data = std::make_unique<ShellLocationData>(_factory, faces, box, _body);
    }
    const int16_t p = s->data->GetLocation(point);
    if ((p == -1 && s->location == -1) || (p == 1 && s->location != -1)) return 1;
    if (p == 2) return 2;
  }
  return -1;
}

int16_t VolumeLocationData::GetLocation(KROCell* cell) { return LocateCell(*this, cell); }

// ------------------------------------------------------------------- builders

CellLocationData* BuildCellLocationData(KROGeoFactory* factory, const KROListPtrKROCell& cells, KROCell* cell,
                                        KROBody* body, const KROEdgeHolders& holders) {
  if (KRODiscTrace().IsActive()) {
    KRODiscTrace().traput(1, " In BuildCellLocationData ");
    KRODiscTrace().TraPutLN();
  }
  if (cells.Size() == 0 || !cell) return nullptr;
  if (cell->GetDimension() == 2)
    return new FaceLocationData(factory, cells, static_cast<KROFace*>(cell)->GetSurface(), body, holders);
  if (cell->GetDimension() == 3) return new VolumeLocationData(factory, cells, body);
  return nullptr;
}

CellLocationData* BuildCellLocationData(KROGeoFactory* factory, KROCell* cell) {
  if (!cell) return nullptr;
  if (KRODiscTrace().IsActive()) {
    KRODiscTrace().TraPrint(1, " In BuildCellLocationData cell=%u", static_cast<unsigned>(cell->GetPersistentTag()));
    KRODiscTrace().TraPutLN();
  }
  if (cell->GetDimension() == 2) return new FaceLocationData(factory, static_cast<KROFace*>(cell));
  if (cell->GetDimension() == 3) return new VolumeLocationData(factory, static_cast<KROVolume*>(cell));
  return nullptr;
}

KROMathPoint KROCellRepresentativePoint(KROCell* cell) {
  switch (cell->GetDimension()) {
    case 0:
      return VertexPoint(cell);
    case 1: {
      auto* edge = static_cast<KROEdge*>(cell);
      KROCrvParam a(0.0), b(0.0);
      KROEdgeCurve* curve = edge->GetCurve();
      KROMathPoint m(0, 0, 0);
      if (curve && edge->GetVerticesParamsOnEdgeCurve(&a, &b)) curve->Evaluate(0.5 * (a.GetParam() + b.GetParam()), &m);
      return m;
    }
    case 2: {
      // A point of the surface inside the face: the centre of its parameter
      // box when it is inside, else the middle of a segment across the box.
      auto* face = static_cast<KROFace*>(cell);
      KROSurLimits box;
      face->Get2DBoundingBox(box);
      KROSurParam lo = box.GetLow(), hi;
      box.GetHigh(hi);
      FaceLocationData data(face->GetFactory(), face);
      KROMathPoint p(0, 0, 0);
      const double du = hi.GetU() - lo.GetU(), dv = hi.GetV() - lo.GetV();
      face->GetSurface()->Evaluate(lo.GetU() + du / 2, lo.GetV() + dv / 2, &p);
      // Dyadic grids of the box, finer and finer, until a point is inside.
      for (int k = 1; k <= 64; k *= 2) {
        for (int i = 1; i < 2 * k; i += 2) {
          for (int j = 1; j < 2 * k; j += 2) {
            const KROSurParam uv(lo.GetU() + du * i / (2.0 * k), lo.GetV() + dv * j / (2.0 * k), face->GetSurface());
            if (data.GetLocation(uv) == -1) {
              face->GetSurface()->Evaluate(uv.GetU(), uv.GetV(), &p);
              return p;
            }
          }
        }
      }
      return p;
    }
    default: {
      KROMathBox b;
      cell->GetBoundingBox(b);
      return b.GetCenter();
    }
  }
}

void DumpCellTree(KROPLXOutput& out, KROCell* cell) {
  const auto tag = [](KROCell* c) { return static_cast<unsigned>(c->GetPersistentTag()); };
  switch (cell->GetDimension()) {
    case 0:
      out << "Vertex " << tag(cell);
      break;
    case 1: {
      KROVertex *a = nullptr, *b = nullptr;
      static_cast<KROEdge*>(cell)->GetVertices(&a, &b);
      out << "Edge " << tag(cell) << "  (" << "Vertex " << (a ? tag(a) : 0u) << ", " << "Vertex " << (b ? tag(b) : 0u)
          << ")";
      break;
    }
    default: {
      out << (cell->GetDimension() == 2 ? "Face " : "Volume ") << tag(cell) << "\n";
      std::unique_ptr<KROBoundaryIterator> it(cell->CreateBoundaryIterator());
      while (KROCell* b = it->Next()) {
        out << " ";
        DumpCellTree(out, b);
        out << "\n";
      }
    }
  }
}
