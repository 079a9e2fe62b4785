// Cell disconnection: cutting edges, locating pieces, selecting them.
#include "KRODisconnectClass.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <set>

#include "KROAttributeStore.h"
#include "KROBody.h"
#include "KROBoundaryIterator.h"
#include "KROBoundedCellsIterator.h"
#include "KROCellLocationData.h"
#include "KRODiscTrace.h"
#include "KRODisconnectWork.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROInter.h"
#include "KROKernelTolerances.h"
#include "KROMacroPoint.h"
#include "KROPLXJournalInfo.h"
#include "KROPLXJournalList.h"
#include "KROPLXDebug.h"
#include "KROPLXOutput.h"
#include "KROPointOnEdgeCurve.h"
#include "KROScopeExit.h"
#include "KROSurface.h"
#include "KROTopOpIntError.h"
#include "KROVertex.h"
#include "KROVolume.h"

namespace {
const int32_t g_locationKey = KROGiveUniqueAttributeKey();
const int32_t g_piecesKey = KROGiveUniqueAttributeKey();
const int32_t g_workKey = KROGiveUniqueAttributeKey();

unsigned Tag(const KROCell* c) { return c ? static_cast<unsigned>(c->GetPersistentTag()) : 0u; }

void Trace(const std::string& text) {
  if (!KRODiscTrace().IsActive()) return;
  KRODiscTrace().traput(1, text.c_str());
  KRODiscTrace().TraPutLN();
}

std::vector<KROCell*> AllCells(KROBody* body, int dim = -1) {
  KROListPtrKROCell cells;
  body->GetAllCells(cells, static_cast<int16_t>(dim));
  std::vector<KROCell*> out;
  for (int i = 1; i <= cells.Size(); ++i) out.push_back(cells[i]);
  return out;
}

// The unit normal of the face's surface at a point of it, 0 where undefined.
bool SurfaceNormal(KROCell* cell, const KROMathPoint& at, KROMathVector& n, int16_t* orientation = nullptr) {
  KROSurface* surface = static_cast<KROFace*>(cell)->GetSurface(orientation);
  KROSurParam uv;
  KROMathDirection d;
  if (!surface || !surface->GetParamOfPoint(at, uv) || !surface->EvaluateNormal(uv.GetU(), uv.GetV(), d))
    return false;
  n = d;
  return true;
}

// The normal of a face at a point of it, pointing out of the volume of the
// body it bounds.
bool OutwardNormal(KROCell* face, KROBody* body, const KROMathPoint& at, KROMathVector& n) {
  int16_t onSurface = 1, inVolume = 1;
  if (!SurfaceNormal(face, at, n, &onSurface)) return false;
  KROListPtrKROCell above;
  face->GetBnddCells(body, above, 3);
  if (above.Size() > 0) face->IsOnBorder(above[1], &inVolume);
  n = n * static_cast<double>(onSurface * inVolume);
  return true;
}

// Whether the surfaces of two faces cross at an angle along an edge lying on
// both (neither tangent nor coincident at its middle).
bool CrossesTransversally(KROGeoFactory* factory, KROCell* a, KROCell* b, KROCell* edge) {
  const KROMathPoint at = KROCellRepresentativePoint(edge);
  KROMathVector na, nb;
  if (!SurfaceNormal(a, at, na) || !SurfaceNormal(b, at, nb)) return false;
  return 1.0 - std::fabs(na * nb) > kro_tol::ParallelNormalGap(factory);
}
}  // namespace

int32_t KRODisconnectWorkKey() { return g_workKey; }

int16_t KRODisconnectFacing(KROCell* piece, KROCell* face) {
  int16_t op = 1, of = 1;
  KROSurface* sp = static_cast<KROFace*>(piece)->GetSurface(&op);
  KROSurface* sf = static_cast<KROFace*>(face)->GetSurface(&of);
  if (sp == sf) return static_cast<int16_t>(op * of);
  const KROMathPoint at = KROCellRepresentativePoint(piece);
  KROMathVector np, nf;
  if (!SurfaceNormal(piece, at, np) || !SurfaceNormal(face, at, nf)) return 1;
  return (np * nf) * op * of < 0.0 ? -1 : 1;
}

[[noreturn]] void KRODisconnectRaise(unsigned number, int line) {
  (new KROTopOpIntError(number, "TopOpIntDisconnect", KRO_BREPOPS_CATALOG))->Throw(__FILE__, line, nullptr);
}

void KRODisconnectWarning(const char* name, const char* text) {
  if (KROPLXDebug::TraceOn <= 0) return;
  KROPLXOutput::std_err << "\n" << " Disconnect WARNING " << "\n" << name << ": " << text << "\n";
}

// ------------------------------------------------------------------- class

KRODisconnectClass::KRODisconnectClass(KROInter* inter, KROBody* bodyA, KROBody* bodyB, KROBody* result)
    : _inter(inter), _bodyA(bodyA), _bodyB(bodyB), _result(result), _factory(result->GetFactory()) {
  // A failure while attaching leaves the result body as it was. The
  // operands' domains were attached to the existing result body: a change to
  // older objects, which a factory transaction does not undo.
  KROScopeExit detach(KROOnError, [&] {
    _attached = true;
    DetachOperands();
  });
  for (KROBody* body : {bodyA, bodyB}) {
    if ((body == bodyB && bodyB == bodyA) || body == result) continue;
    for (int32_t d = 1; d <= body->GetNbDomains(); ++d) result->AddDomain(body->GetDomain(d));
  }
  _attached = true;
  const KROListPtrKROCell& found = inter->GetIntersectionCells();
  for (int i = 1; i <= found.Size(); ++i) Register(found[i]);
  _cellsA = AllCells(bodyA);
  _cellsB = AllCells(bodyB);
  for (auto* cells : {&_cellsA, &_cellsB})
    for (KROCell* c : *cells) c->DeleteAttribute(g_locationKey);
}

KRODisconnectClass::~KRODisconnectClass() {
  Clean();
  DetachOperands();
}

void KRODisconnectClass::Register(KROCell* cell) {
  const int d = cell->GetDimension();
  if (d < 1 || d > 3 || _result->HoldsCell(cell)) return;
  if (!_working[d]) {
    _working[d] = _result->CreateDomain(static_cast<int16_t>(d), 3, 3);
    _result->AddDomain(_working[d]);
  }
  _working[d]->AddCell(cell, 1);
}

void KRODisconnectClass::DetachOperands() {
  if (!_attached) return;
  _attached = false;
  for (KRODomain*& w : _working) {
    if (!w) continue;
    while (w->GetNbCellUses() > 0) w->RemoveCell(w->GetCell(1));
    _result->RemoveDomain(w);
    _factory->Remove(w, 0);
    w = nullptr;
  }
  for (KROBody* body : {_bodyA, _bodyB}) {
    if ((body == _bodyB && _bodyB == _bodyA) || body == _result) continue;
    for (int32_t d = 1; d <= body->GetNbDomains(); ++d)
      if (_result->HoldsDomain(body->GetDomain(d))) _result->RemoveDomain(body->GetDomain(d));
  }
}

int16_t KRODisconnectClass::GetCellLocation(const KROCell* cell) const {
  auto* v = static_cast<int16_t*>(cell->GetAttribute(g_locationKey));
  return v ? *v : 10;
}

void KRODisconnectClass::SetCellLocation(KROCell* cell, int16_t location) {
  if (auto* v = static_cast<int16_t*>(cell->GetAttribute(g_locationKey))) {
    *v = location;
  } else {
    _locations.push_back(std::make_unique<int16_t>(location));
    cell->PutAttribute(g_locationKey, static_cast<void*>(_locations.back().get()));
    _touched.push_back(cell);
  }
  if (KRODiscTrace().IsActive())
    Trace("SetCellLocation cell=" + std::to_string(Tag(cell)) + " location=" + std::to_string(location));
}

KROPosition* KRODisconnectClass::PiecesOf(const KROCell* cell) const {
  return static_cast<KROPosition*>(cell->GetAttribute(g_piecesKey));
}

void KRODisconnectClass::GetPieces(KROCell* cell, std::vector<KROCell*>& out) const {
  KROPosition* p = PiecesOf(cell);
  if (!p) {
    out.push_back(cell);
    return;
  }
  KROCell** cells = nullptr;
  int16_t* sides = nullptr;
  const int32_t n = p->GetCells(cells, sides);
  out.insert(out.end(), cells, cells + n);
}

void KRODisconnectClass::SetPieces(KROCell* cell, const std::vector<KROCell*>& pieces) {
  _records.push_back(std::make_unique<KROPosition>());
  for (KROCell* p : pieces) _records.back()->Add(p, 0);
  cell->PutAttribute(g_piecesKey, static_cast<void*>(_records.back().get()));
  _touched.push_back(cell);
}

KRODisconnectWork* KRODisconnectClass::Work(const KROCell* cell) const {
  return static_cast<KRODisconnectWork*>(cell->GetAttribute(g_workKey));
}

KRODisconnectWork* KRODisconnectClass::InitWorkRecord(KROCell* cell) {
  KRODisconnectWork* w = Work(cell);
  if (!w) {
    _works.push_back(std::make_unique<KRODisconnectWork>());
    w = _works.back().get();
    cell->PutAttribute(g_workKey, static_cast<void*>(w));
    _touched.push_back(cell);
  }
  w->cell = cell;
  w->bounding = 0;
  w->side = 2;
  w->contour = 2;
  w->domainLocation = 10;
  w->component = nullptr;
  return w;
}

void KRODisconnectClass::InitWorkRecord(KROCell* cell, bool withBoundary) {
  if (KRODisconnectWork* w = Work(cell)) {
    w->cell = cell;
    w->bounding = 0;
    w->contour = 2;
  } else {
    InitWorkRecord(cell);
  }
  if (!withBoundary || cell->GetDimension() == 0) return;
  std::unique_ptr<KROBoundaryIterator> it(cell->CreateBoundaryIterator());
  while (KROCell* b = it->Next()) InitWorkRecord(b, false);
}

std::vector<KROCell*>* KRODisconnectClass::NewComponent() {
  _components.push_back(std::make_unique<std::vector<KROCell*>>());
  return _components.back().get();
}

void KRODisconnectClass::ReleaseComponent(std::vector<KROCell*>* list) {
  for (auto& c : _components) {
    if (c.get() == list) {
      c.reset();
      return;
    }
  }
}

int16_t KRODisconnectClass::GetCuttingSide(KROCell* cell, KROCell* source, KROInter* inter) const {
  KROCell** cells = nullptr;
  int16_t* sides = nullptr;
  const int32_t n = inter->GetIntersectingCells(cell, cells, sides);
  for (int32_t k = 0; k < n; ++k)
    if (cells[k] == source) return sides[k];
  return 2;
}

void KRODisconnectClass::RecordLyingOn(KROCell* lying, KROCell* ground, KROInter* inter, int16_t side) {
  auto* onGround = static_cast<KROPosition*>(ground->GetAttribute(inter->GetKeyLying()));
  if (!onGround) {
    _records.push_back(std::make_unique<KROPosition>());
    onGround = _records.back().get();
    ground->PutAttribute(inter->GetKeyLying(), static_cast<void*>(onGround));
    _touched.push_back(ground);
  }
  onGround->Add(lying, side);
  _records.push_back(std::make_unique<KROPosition>());
  _records.back()->Add(ground, side);
  lying->PutAttribute(inter->GetKeyGround(), static_cast<void*>(_records.back().get()));
  _touched.push_back(lying);
}

void KRODisconnectClass::PropagateLocation(int dimension, const std::vector<KROCell*>& cells, KROBody* other,
                                           KROInter* inter) {
  if (dimension == 2) PropagateFaceLocation(cells, other, inter);
  if (dimension == 3) PropagateVolumeLocation(cells);
}

void KRODisconnectClass::Run(KROInter* inter, KROListPtrKROCell& l1, KROListPtrKROCell& l2, KROListPtrKROCell& l3,
                             KROListPtrKROCell& l4) {
  for (int d = 1; d <= 3; ++d) {
    Trace("Disconnect des cellules de dimension " + std::to_string(d) + " - bodyA");
    DisconnectCells(_bodyA, inter, d, _bodyB);
    Trace("Disconnect des cellules de dimension " + std::to_string(d) + " - bodyB");
    DisconnectCells(_bodyB, inter, d, _bodyA);
  }
  DetachOperands();
  SelectCellsIn(l1, _bodyA, 1);
  SelectCellsIn(l2, _bodyB, 1);
  SelectCellsIn(l3, _bodyA, -1);
  SelectCellsIn(l4, _bodyB, -1);
  Clean();
}

void KRODisconnectClass::DisconnectCells(KROBody* body, KROInter* inter, int dimension, KROBody* other) {
  const std::vector<KROCell*> cells = AllCells(body, dimension);
  _other = other;
  for (KROCell* c : cells) {
    Trace("Disconnect cell " + std::to_string(Tag(c)));
    DisconnectOneCell(c, dimension, inter);
  }
  PropagateLocation(dimension, cells, other, inter);
}

void KRODisconnectClass::DisconnectOneCell(KROCell* cell, int dimension, KROInter* inter) {
  InitWorkRecord(cell);
  if (dimension == 1)
    SplitEdge(cell, inter);
  else
    DisconnectCell(cell, inter);
  KROPLXJournalList* journal = inter->GetTopReport();
  KROPosition* pieces = PiecesOf(cell);
  if (journal && pieces) {
    KROCell** cells = nullptr;
    int16_t* sides = nullptr;
    const int32_t n = pieces->GetCells(cells, sides);
    if (n > 0) {
      KROListPtrKROGeometry olds, news;
      olds.Append(cell);
      for (int32_t k = 0; k < n; ++k) news.Append(cells[k]);
      journal->Report(24, olds, news, new KROPLXJournalInfo(n));
    }
  }
}

void KRODisconnectClass::SplitEdge(KROCell* edgeCell, KROInter* inter) {
  auto* edge = static_cast<KROEdge*>(edgeCell);
  KROCell** lying = nullptr;
  int16_t* sides = nullptr;
  const int32_t n = inter->GetLyingCells(edge, lying, sides);
  KROVertex *v1 = nullptr, *v2 = nullptr;
  edge->GetVertices(&v1, &v2);
  // An end of the edge lying on the other body has its image there: the
  // pieces start and end at the image, never at the end itself, so no piece
  // of zero length joins the two.
  // An image made where an edge lying on the other body ends at a vertex of
  // this edge may be known to this edge only (as a vertex lying on it): a
  // vertex lying on the edge at the place of one of its ends stands for it.
  const double resolution = _factory->GetResolution();
  const auto image = [inter, lying, n, resolution](KROVertex* v) {
    KROCell** on = nullptr;
    int16_t* onSides = nullptr;
    const int32_t m = inter->GetLyingCells(v, on, onSides);
    for (int32_t k = 0; k < m; ++k)
      if (on[k]->GetDimension() == 0) return static_cast<KROVertex*>(on[k]);
    const KROMathPoint at = v->GetPoint()->GetMathPoint();
    for (int32_t k = 0; k < n; ++k)
      if (lying[k]->GetDimension() == 0 && lying[k] != v &&
          static_cast<KROVertex*>(lying[k])->GetPoint()->GetMathPoint().DistanceTo(at) <= resolution)
        return static_cast<KROVertex*>(lying[k]);
    return v;
  };
  KROVertex* const end1 = image(v1);
  KROVertex* const end2 = image(v2);
  if (n == 0 && end1 == v1 && end2 == v2) return;
  int16_t o = 1;
  KROEdgeCurve* curve = edge->GetCurve(&o);
  if (KRODiscTrace().IsActive()) Trace("EdgeOrientation " + std::to_string(o));
  struct Entry {
    double t1, t2;
    KROCell* cell;
    KROVertex* first;
    KROVertex* second;
    KROPointOnEdgeCurve* p1;
    KROPointOnEdgeCurve* p2;
    int16_t side;
  };
  std::vector<Entry> entries;
  std::set<KROCell*> edgeVertices;
  const auto pointOn = [&](KROVertex* v) -> KROPointOnEdgeCurve* {
    auto* m = dynamic_cast<KROMacroPoint*>(v->GetPoint());
    KROPointOnEdgeCurve* p = m ? m->GetPointOnEdgeCurve(curve) : dynamic_cast<KROPointOnEdgeCurve*>(v->GetPoint());
    if (p && p->GetEdgeCurve() != curve) {
      KROCrvParam t(0.0);
      if (!p->GetParamOnCurve(curve, t)) p = nullptr;
      else p = _factory->CreatePointOnEdgeCurve(curve, t, curve);
    }
    return p;
  };
  const auto paramOf = [&](KROPointOnEdgeCurve* p) {
    KROCrvParam t(0.0);
    p->GetParamOnCurve(curve, t);
    return t.GetParam();
  };
  // An edge of the intersection lying along this one is listed once for
  // each pair that found it (an edge lying along an edge of the other body
  // is made once and taken by the pairs of its other faces): it is one piece.
  std::set<KROCell*> lyingEdges;
  for (int32_t k = 0; k < n; ++k) {
    if (lying[k]->GetDimension() != 1 || !lyingEdges.insert(lying[k]).second) continue;
    auto* m = static_cast<KROEdge*>(lying[k]);
    KROVertex *a = nullptr, *b = nullptr;
    m->GetVertices(&a, &b);
    KROPointOnEdgeCurve* pa = pointOn(a);
    KROPointOnEdgeCurve* pb = pointOn(b);
    if (!pa || !pb) KRODisconnectRaise(2, __LINE__);
    Entry e{paramOf(pa), paramOf(pb), m, a, b, pa, pb, sides[k]};
    if (e.t2 < e.t1) {
      std::swap(e.first, e.second);
      std::swap(e.p1, e.p2);
      std::swap(e.t1, e.t2);
    }
    edgeVertices.insert(a);
    edgeVertices.insert(b);
    entries.push_back(e);
  }
  for (int32_t k = 0; k < n; ++k) {
    if (lying[k]->GetDimension() != 0 || edgeVertices.count(lying[k])) continue;
    auto* v = static_cast<KROVertex*>(lying[k]);
    if (v == v1 || v == v2 || v == end1 || v == end2) continue;
    KROPointOnEdgeCurve* p = pointOn(v);
    if (!p) KRODisconnectRaise(2, __LINE__);
    const double t = paramOf(p);
    entries.push_back({t, t, v, v, v, p, p, sides[k]});
  }
  // Walk order along the edge: increasing curve parameter when the edge runs
  // along its curve, decreasing otherwise; at a tie a vertex comes first.
  std::stable_sort(entries.begin(), entries.end(), [o](const Entry& a, const Entry& b) {
    const double ka = o == 1 ? a.t1 : -a.t2, kb = o == 1 ? b.t1 : -b.t2;
    if (ka != kb) return ka < kb;
    return a.cell->GetDimension() < b.cell->GetDimension();
  });
  std::vector<KROCell*> pieces;
  const auto endPoint = [&](KROVertex* end, KROVertex* v, int16_t side) {
    KROPointOnEdgeCurve* p = end != v ? pointOn(end) : nullptr;
    return p ? p : v->GetGeometryOnEdge(edge, side);
  };
  KROVertex* current = end1;
  KROPointOnEdgeCurve* currentPoint = endPoint(end1, v1, 1);
  const auto newEdge = [&](KROVertex* to, KROPointOnEdgeCurve* toPoint) {
    KROEdge* e = _result->CreateEdge();
    e->SetCurve(curve, o);
    e->AddBoundingCell(current, 1, nullptr, currentPoint);
    e->AddBoundingCell(to, -1, nullptr, toPoint);
    pieces.push_back(e);
    InitWorkRecord(e);
    Register(e);
  };
  for (Entry& en : entries) {
    KROVertex* enter = o == 1 ? en.first : en.second;
    KROVertex* leave = o == 1 ? en.second : en.first;
    KROPointOnEdgeCurve* enterPoint = o == 1 ? en.p1 : en.p2;
    KROPointOnEdgeCurve* leavePoint = o == 1 ? en.p2 : en.p1;
    if (en.cell->GetDimension() == 0) {
      if (enter == current) continue;
      newEdge(enter, enterPoint);
      current = enter;
      currentPoint = enterPoint;
    } else {
      if (enter != current) newEdge(enter, enterPoint);
      pieces.push_back(en.cell);
      SetCellLocation(en.cell, -1);
      InitWorkRecord(en.cell);
      current = leave;
      currentPoint = leavePoint;
    }
  }
  if (current != end2) newEdge(end2, endPoint(end2, v2, -1));
  SetPieces(edge, pieces);
}

void KRODisconnectClass::ReportLyingCell(KROCell* q, KROCell* source, KROInter* inter) {
  if (q->GetDimension() == 3) {
    bool outside = false;
    std::unique_ptr<KROBoundaryIterator> it(q->CreateBoundaryIterator());
    while (KROCell* f = it->Next())
      if (GetCellLocation(f) == 1) outside = true;
    SetCellLocation(q, outside ? 1 : -1);
    return;
  }
  if (q->GetDimension() != 2) return;
  KROCell** cells = nullptr;
  int16_t* sides = nullptr;
  // A piece lying on a face of the other body (the two surfaces coincide
  // there) bounds the common part when both faces look the same way, and
  // separates the two bodies when they look opposite ways.
  const int32_t m = inter->GetIntersectingCells(q, cells, sides);
  // Pieces of one solid keep the faces no cut reached: a face both bodies
  // hold bounds the common part when both volumes lie on the same side of
  // it. Its piece lies on no other face, and a point of it is on the other
  // body's border, so it was taken for outside, and with it the common
  // volume (an empty intersection, reported as success).
  if (_other) {
    KROBody* own = _other == _bodyA ? _bodyB : _bodyA;
    KROListPtrKROCell mine, theirs;
    source->GetBnddCells(own, mine, 3);
    source->GetBnddCells(_other, theirs, 3);
    if (mine.Size() == 1 && theirs.Size() == 1) {
      const int16_t s1 = source->GetMatterSide(mine[1]), s2 = source->GetMatterSide(theirs[1]);
      if ((s1 == 1 || s1 == -1) && (s2 == 1 || s2 == -1)) {
        SetCellLocation(q, s1 == s2 ? -1 : 1);
        return;
      }
    }
  }
  for (int32_t k = 0; k < m; ++k) {
    if (cells[k] == source || cells[k]->GetDimension() != 2) continue;
    const KROMathPoint at = KROCellRepresentativePoint(q);
    KROMathVector n1, n2;
    if (OutwardNormal(source, _result, at, n1) && OutwardNormal(cells[k], _result, at, n2)) {
      SetCellLocation(q, n1 * n2 > 0 ? -1 : 1);
      return;
    }
  }
  // Else the side of a real crossing on its boundary: an edge cutting the
  // source across its interior where a face of the other body crosses it
  // transversally away from that face's border. Coincident faces, and faces
  // touching the source only along their own border, tell nothing.
  std::unique_ptr<KROBoundaryIterator> it(q->CreateBoundaryIterator());
  int16_t o = 1;
  while (KROCell* e = it->Next(&o)) {
    const int32_t n = inter->GetIntersectingCells(e, cells, sides);
    int16_t gSide = 2;
    KROCell* opposite = nullptr;
    bool onEdge = false;
    for (int32_t k = 0; k < n; ++k) {
      if (cells[k] == source)
        gSide = sides[k];
      else if (cells[k]->GetDimension() == 1)
        onEdge = true;
      else if (cells[k]->GetDimension() == 2 && sides[k] != 2 && !opposite)
        opposite = cells[k];
    }
    if (onEdge || !opposite || gSide == 2 || !CrossesTransversally(_factory, source, opposite, e)) continue;
    if (gSide == o) {
      KROListPtrKROCell above;
      opposite->GetBnddCells(_result, above, 3);
      if (above.Size() > 0) RecordLyingOn(q, above[1], inter, 0);
      SetCellLocation(q, -1);
    } else {
      SetCellLocation(q, 1);
    }
    return;
  }
  // No crossing tells: a point inside the piece against the other body.
  if (_other) {
    const KROMathPoint at = KROCellRepresentativePoint(q);
    for (KROCell* v : AllCells(_other, 3)) {
      std::unique_ptr<CellLocationData> data(BuildCellLocationData(_factory, v));
      if (data && data->GetLocation(at) == -1) {
        RecordLyingOn(q, v, inter, 0);
        SetCellLocation(q, -1);
        return;
      }
    }
  }
  SetCellLocation(q, 1);
}

void KRODisconnectClass::PropagateFaceLocation(const std::vector<KROCell*>& faces, KROBody* other, KROInter* inter) {
  std::vector<KROCell*> pieces;
  for (KROCell* f : faces) GetPieces(f, pieces);
  std::set<KROCell*> unvisited(pieces.begin(), pieces.end());
  std::deque<KROCell*> queue;
  size_t located = 0;
  for (KROCell* p : pieces) {
    if (GetCellLocation(p) != 10) {
      queue.push_back(p);
      ++located;
    }
  }
  std::vector<KROCell*> volumes = AllCells(other, 3);
  while (located < pieces.size() || !queue.empty()) {
    if (queue.empty()) {
      // A piece no propagation reached: one point-in-volume test.
      KROCell* first = nullptr;
      for (KROCell* p : pieces)
        if (unvisited.count(p) && GetCellLocation(p) == 10) {
          first = p;
          break;
        }
      if (!first) break;
      int16_t location = 1;
      for (KROCell* v : volumes) {
        std::unique_ptr<CellLocationData> data(BuildCellLocationData(_factory, v));
        if (data && data->GetLocation(first) != 1) {
          KROListPtrKROCell bounded;
          first->GetBnddCells(_result, bounded);
          // The volume's piece on the face's side of matter takes the face
          // as the face's own volume does (a solid lying whole inside the
          // other: the piece of the other inside it encloses it the same way).
          int16_t s = 1;
          if (bounded.Size() > 0) first->IsOnBorder(bounded[1], &s);
          RecordLyingOn(first, v, inter, s);
          location = -1;
          break;
        }
      }
      SetCellLocation(first, location);
      ++located;
      queue.push_back(first);
    }
    KROCell* x = queue.front();
    queue.pop_front();
    const int16_t loc = GetCellLocation(x);
    if (loc == 10) continue;
    unvisited.erase(x);
    KROCell* g = nullptr;
    int16_t gSide = 0;
    if (loc == -1) {
      KROCell** cells = nullptr;
      int16_t* sides = nullptr;
      if (inter->GetIntersectingCells(x, cells, sides) > 0) {
        g = cells[0];
        gSide = sides[0];
      }
    }
    std::unique_ptr<KROBoundaryIterator> it(x->CreateBoundaryIterator());
    int16_t o = 1;
    while (KROCell* e = it->Next(&o)) {
      if (GetCellLocation(e) == 0) continue;
      std::unique_ptr<KROBoundedCellsIterator> around(e->CreateBoundedCellsIterator(_result));
      int16_t t = 1;
      while (KROCell* c = around->Next(&t)) {
        if (c == x || !unvisited.count(c) || GetCellLocation(c) != 10) continue;
        SetCellLocation(c, loc);
        if (loc == -1 && g) RecordLyingOn(c, g, inter, static_cast<int16_t>(-(t * o * gSide)));
        Trace("Propagation de " + std::to_string(Tag(x)) + " a " + std::to_string(Tag(c)) + " via " +
              std::to_string(Tag(e)));
        queue.push_back(c);
        ++located;
      }
    }
  }
}

void KRODisconnectClass::PropagateVolumeLocation(const std::vector<KROCell*>& volumes) {
  for (KROCell* v : volumes) {
    if (PiecesOf(v)) continue;
    std::unique_ptr<KROBoundaryIterator> it(v->CreateBoundaryIterator());
    if (KROCell* f = it->Next()) SetCellLocation(v, GetCellLocation(f));
  }
}

void KRODisconnectClass::SelectCellsIn(KROListPtrKROCell& out, KROBody* body, int16_t location) {
  for (int32_t d = 1; d <= body->GetNbDomains(); ++d) {
    KRODomain* domain = body->GetDomain(d);
    for (int32_t i = 1; i <= domain->GetNbCellUses(); ++i) {
      std::vector<KROCell*> pieces;
      GetPieces(domain->GetCell(i), pieces);
      for (KROCell* p : pieces)
        if (GetCellLocation(p) == location) out.Append(p);
    }
  }
}

void KRODisconnectClass::Clean() {
  std::set<KROCell*> done;
  for (auto* cells : {&_cellsA, &_cellsB, &_touched}) {
    for (KROCell* c : *cells) {
      if (!done.insert(c).second || !_factory->IsValidObject(c)) continue;
      std::vector<KROCell*> pieces;
      if (PiecesOf(c)) GetPieces(c, pieces);
      pieces.push_back(c);
      for (KROCell* p : pieces) {
        if (!_factory->IsValidObject(p)) continue;
        p->DeleteAttribute(g_workKey);
        p->DeleteAttribute(g_locationKey);
      }
      c->DeleteAttribute(g_piecesKey);
      if (_inter) {
        // Records this disconnection made: they leave with it.
        for (const auto& r : _records) {
          if (c->GetAttribute(_inter->GetKeyLying()) == r.get()) c->DeleteAttribute(_inter->GetKeyLying());
          if (c->GetAttribute(_inter->GetKeyGround()) == r.get()) c->DeleteAttribute(_inter->GetKeyGround());
        }
      }
    }
  }
  _touched.clear();
  _locations.clear();
  _records.clear();
  _works.clear();
  _components.clear();
}

// ------------------------------------------------------------------- front

KRODisconnectClass* CreateDisconnectClass(KROInter* inter, KROBody* bodyA, KROBody* bodyB, KROBody* result) {
  // Class 5 is the only class: "D4", or any other switch, falls back to it.
  const int number = std::getenv("D4") ? 4 : 5;
  if (KROPLXDebug::TraceOn > 0) KROPLXOutput::std_out << "DISCO CLASS = " << number << "\n";
  return new KRODisconnectClass5(inter, bodyA, bodyB, result);
}

void Disconnect(KROInter* inter, KROBody* body1, KROBody* body2, KROBody* result, KROListPtrKROCell& l1,
                KROListPtrKROCell& l2, KROListPtrKROCell& l3, KROListPtrKROCell& l4) {
  std::unique_ptr<KRODisconnectClass> c(CreateDisconnectClass(inter, body1, body2, result));
  // On an error the class's destructor takes the operands' domains out of
  // the result body and removes every attribute it set.
  c->Run(inter, l1, l2, l3, l4);
}

void Disconnect(KROInter* inter, KROBody* body1, KROBody* body2, KROBody* result, KROListPtrKROCell& l1,
                KROListPtrKROCell& l2, KROListPtrKROCell& l3) {
  KROListPtrKROCell l4;
  Disconnect(inter, body1, body2, result, l1, l2, l3, l4);
}

void Disconnect(KROBody* body, KROGeometry* geometry, const KROListPtrKROCell& cells, const int16_t* sides,
                KROListPtrKROCell& out) {
  if (cells.Size() == 0) return;
  KROGeoFactory* factory = body->GetFactory();
  auto inter = std::make_unique<KROInter>(factory, body, body, nullptr);
  std::unique_ptr<KRODisconnectClass> c(CreateDisconnectClass(inter.get(), body, body, body));
  KROCell* t = body->CreateCell(static_cast<int16_t>(cells[1]->GetDimension() + 1));
  if (geometry) t->SetGeometry(geometry, 1);
  std::vector<std::unique_ptr<KROPosition>> records;
  records.push_back(std::make_unique<KROPosition>());
  KROPosition* onT = records.back().get();
  for (int i = 1; i <= cells.Size(); ++i) {
    onT->Add(cells[i], 2);
    records.push_back(std::make_unique<KROPosition>());
    records.back()->Add(t, sides ? sides[i - 1] : 1);
    cells[i]->PutAttribute(inter->GetKeyGround(), static_cast<void*>(records.back().get()));
  }
  t->PutAttribute(inter->GetKeyLying(), static_cast<void*>(onT));
  KRODomain* domain = body->CreateDomain(cells[1]->GetDimension(), 3, 3);
  for (int i = 1; i <= cells.Size(); ++i) domain->AddCell(cells[i], 1);
  body->AddDomain(domain);
  c->DisconnectCell(t, inter.get());
  std::vector<KROCell*> pieces;
  if (c->PiecesOf(t)) c->GetPieces(t, pieces);
  for (KROCell* p : pieces) out.Append(p);
  body->RemoveDomain(domain);
  c.reset();
  for (int i = 1; i <= cells.Size(); ++i) cells[i]->DeleteAttribute(inter->GetKeyGround());
  t->DeleteAttribute(inter->GetKeyLying());
  inter.reset();
  factory->Remove(t, 0);
}
