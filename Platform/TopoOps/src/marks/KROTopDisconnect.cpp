// Disconnection of faces and shells along their active cutting marks.
//
// For one face: (1) the marks of active contexts on the face, and the cuts
// of the shells holding it along its boundary edges, are read; (2) a linked
// vertex is merged into the face's vertex, and a track running along a
// boundary edge gets, at each end lying on a vertex of that edge, that
// vertex; (3) each boundary edge is split at its marked vertices (in its
// direction) and a track along it replaces the piece between the track's
// ends; (4) the face splitter cuts the face along the cutting edges and the
// tracks and puts the pieces in its place; (5) with data kept, every
// cutting edge records the side of each piece it bounds. Everything made
// goes again if the split fails.
#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "KROBody.h"
#include "KROBoundaryIterator.h"
#include "KROCrvParam.h"
#include "KROEdgeCurve.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROFactoryTransaction.h"
#include "KROGeoFactory.h"
#include "KROKernelErrors.h"
#include "KROPCurve.h"
#include "KROPoint.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSurface.h"
#include "KROTopCutting.h"
#include "KROTopCuttingMarks.h"
#include "KROTopEdgeGeometry.h"
#include "KROTopFaceSplitter.h"
#include "KROTopMarksTools.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"

using kro_topoops::KROTopCheckArgument;
using kro_topoops::KROTopMark;

namespace {

// Edges in the order they were made: the edges of a face are cut in this
// order, so the pieces (and what later steps read from their order) never
// depend on where the edges lie in memory.
struct ByTag {
  bool operator()(const KROEdge* a, const KROEdge* b) const { return a->GetPersistentTag() < b->GetPersistentTag(); }
};

KROVertex* VertexOf(KROCell* c) { return dynamic_cast<KROVertex*>(c); }

void Ends(const KROEdge* e, KROVertex*& v0, KROVertex*& v1) {
  v0 = v1 = nullptr;
  e->GetVertices(&v0, &v1);
}

double Distance(const KROVertex* a, const KROVertex* b) {
  const KROPoint* p = a ? a->GetPoint() : nullptr;
  const KROPoint* q = b ? b->GetPoint() : nullptr;
  if (!p || !q) return std::numeric_limits<double>::max();
  return p->GetMathPoint().DistanceTo(q->GetMathPoint());
}

// A mark of a track along a boundary edge, with the track's ends once the
// ends lying on the edge's vertices were merged into them.
struct Along {
  KROEdge* edge = nullptr;
  KROEdge* track = nullptr;
  KROGeometry* points[2] = {nullptr, nullptr};
  KROCell* ends[2] = {nullptr, nullptr};
};

class FaceDisconnection {
 public:
  FaceDisconnection(KROTopologicalOperator& op, KROFace* face) : _op(op), _f(op.GetFactory()), _face(face) {}

  void ReplaceIn(const KRODomain* only) { _only = only; }

  // The marks and the cutting edges; no change yet.
  void Read(const KROListPtrKROCell* lying) {
    kro_topoops::KROTopGetActiveMarks(_face, _marks);
    std::vector<KROGeometry*> carriers;
    kro_topoops::KROTopGetCarriers(_f, carriers);
    for (KROGeometry* c : carriers) {
      KRODomain* shell = dynamic_cast<KRODomain*>(c);
      if (!shell || !shell->Owns(_face)) continue;
      std::vector<KROTopMark> marks;
      kro_topoops::KROTopGetActiveMarks(shell, marks);
      for (const KROTopMark& m : marks)
        if (m.kind == kro_topoops::KROTopMarkShellCut && m.along && m.along->IsOnBorder(_face)) {
          _marks.push_back(m);
          _shellMarks.push_back({shell, m});
        }
    }
    if (lying)
      for (int i = 1; i <= lying->Size(); ++i) {
        KROCell* c = (*lying)[i];
        KROTopCheckArgument(c, "a cell lying on the face", _f);
        if (c->GetDimension() != 1) KRORaiseTopObIn("TopObInDimension", "a cell lying on the face is not an edge");
        KROTopMark m;
        m.kind = kro_topoops::KROTopMarkInside;
        m.cell = c;
        _marks.push_back(m);
      }
  }

  bool Empty() const { return _marks.empty(); }

  std::vector<KROFace*> Run(KROPLXJournalList* journal, bool reportEdges, bool reportFace) {
    _body = kro_topoops::KROTopBodyHolding(_face, _op.GetBody(), _op.GetCreationBody());
    if (!_body) KRORaiseTopObIn("TopObInNotBounding", "no body holds the face to disconnect");
    if (!_face->IsModifiable()) KRORaiseTopObIn("TopObInFrozen", "a frozen body holds the face to disconnect");
    Link();
    Split();
    return kro_topoops::KROTopDisconnectFace(_f, _body, _cut, journal, _only, reportEdges, reportFace);
  }

  // The marks used: removed from the face and the shells.
  void Consume() {
    kro_topoops::KROTopClearMarks(_face);
    for (const auto& s : _shellMarks) {
      const KROTopMark used = s.second;
      kro_topoops::KROTopRemoveMarksIf(s.first, [&](const KROTopMark& m) {
        return m.kind == used.kind && m.cell == used.cell && m.along == used.along;
      });
    }
  }

  // Sides of the pieces on every cutting edge.
  void KeepSides(const std::vector<KROFace*>& pieces) {
    for (const auto& c : _sideOf)
      for (KROFace* p : pieces) {
        if (!c.first->IsOnBorder(p)) continue;
        int16_t o = 2;
        c.first->IsOnBorder(p, &o);
        if (o != 1 && o != -1) continue;
        kro_topoops::KROTopAddDisconnectSide(c.first, {p, static_cast<int16_t>(o * c.second), 0});
      }
  }

 private:
  void Merge(KROVertex* kept, KROVertex* merged) {
    if (!kept || !merged || kept == merged) return;
    _op.MergeVertices(kept, merged);
  }

  // Links, and tracks along boundary edges whose ends lie on the edges'
  // vertices.
  void Link() {
    for (const KROTopMark& m : _marks) {
      if (m.kind == kro_topoops::KROTopMarkLink) Merge(VertexOf(m.cell), VertexOf(m.other));
      if (m.kind != kro_topoops::KROTopMarkAlong && m.kind != kro_topoops::KROTopMarkShellCut) continue;
      KROEdge* e = dynamic_cast<KROEdge*>(m.along);
      KROEdge* t = dynamic_cast<KROEdge*>(m.cell);
      if (!e || !t) continue;
      KROVertex *e0, *e1;
      Ends(e, e0, e1);
      for (KROCell* end : {m.other, m.other2}) {
        KROVertex* v = VertexOf(end);
        if (!v || (v != e0 && v != e1)) continue;
        KROVertex *t0, *t1;
        Ends(t, t0, t1);
        if (t0 == v || t1 == v) continue;
        Merge(v, Distance(t0, v) <= Distance(t1, v) ? t0 : t1);
      }
    }
  }

  void Split() {
    _cut.face = _face;
    // The tracks are another body's edges (the creation body's, a wire the
    // caller gave) and the pieces of a boundary edge share its curve, which
    // other bodies holding the face's edges may share too: a pcurve on the
    // face that such a curve does not hold goes on an edge curve of the
    // piece's use, the curves staying as they are.
    _cut.ownEdgeCurves = true;
    KROSurface* surface = _face->GetSurface();
    // Inner vertices of the boundary edges, and the tracks along them.
    std::map<KROEdge*, std::vector<std::pair<double, KROVertex*>>, ByTag> inner;
    std::vector<Along> along;
    auto addInner = [&](KROEdge* e, KROVertex* v, const KROGeometry* point) {
      KROVertex *e0, *e1;
      Ends(e, e0, e1);
      if (!v || v == e0 || v == e1) return;
      auto& list = inner[e];
      for (const auto& x : list)
        if (x.second == v) return;
      double t = 0.0;
      if (!kro_topoops::KROTopParamOnEdge(e, v, dynamic_cast<const KROPointOnEdgeCurve*>(point), t))
        KRORaiseTopObIn("TopObInNoCurve", "a marked vertex has no point on the boundary edge");
      list.push_back({t, v});
    };
    for (const KROTopMark& m : _marks) {
      switch (m.kind) {
        case kro_topoops::KROTopMarkInside: {
          KROEdge* e = dynamic_cast<KROEdge*>(m.cell);
          if (!e) break;
          // An edge marked twice (its mark carried over a split, then set
          // again) cuts once.
          if (std::any_of(_cut.cuts.begin(), _cut.cuts.end(),
                          [e](const kro_topoops::KROTopCuttingEdge& c) { return c.edge == e; }))
            break;
          KROPCurve* pc = dynamic_cast<KROPCurve*>(m.geometry);
          if (!pc) pc = kro_topoops::PCurveOnSurface(_f, e, surface);
          _cut.cuts.push_back({e, pc});
          _sideOf.push_back({e, m.side == -1 ? -1 : 1});
          break;
        }
        case kro_topoops::KROTopMarkBoundaryCut: {
          KROEdge* e = dynamic_cast<KROEdge*>(m.along);
          if (e && e->IsOnBorder(_face)) addInner(e, VertexOf(m.cell), m.geometry);
          break;
        }
        case kro_topoops::KROTopMarkAlong:
        case kro_topoops::KROTopMarkShellCut: {
          Along a;
          a.edge = dynamic_cast<KROEdge*>(m.along);
          a.track = dynamic_cast<KROEdge*>(m.cell);
          if (!a.edge || !a.track || !a.edge->IsOnBorder(_face)) break;
          KROVertex *t0, *t1;
          Ends(a.track, t0, t1);
          // The track's ends, matched with the mark's points.
          KROGeometry* pts[2] = {m.geometry, m.geometry2};
          KROCell* ends[2] = {m.other, m.other2};
          const bool swap = (ends[0] == t1 || ends[1] == t0) ||
                            (ends[0] != t0 && ends[1] != t1 && Distance(VertexOf(ends[0]), t1) < Distance(VertexOf(ends[0]), t0));
          a.ends[0] = t0;
          a.ends[1] = t1;
          a.points[0] = pts[swap ? 1 : 0];
          a.points[1] = pts[swap ? 0 : 1];
          for (int k = 0; k < 2; ++k) addInner(a.edge, static_cast<KROVertex*>(a.ends[k]), a.points[k]);
          along.push_back(a);
          _sideOf.push_back({a.track, m.side == -1 ? -1 : 1});
          break;
        }
        default:
          break;
      }
    }
    CutSeamsAtTrackEnds(inner, addInner);
    for (auto& entry : inner) {
      KROEdge* e = entry.first;
      int16_t oe = 1;
      e->GetCurve(&oe);
      auto& list = entry.second;
      std::sort(list.begin(), list.end(), [oe](const std::pair<double, KROVertex*>& a,
                                               const std::pair<double, KROVertex*>& b) {
        return oe > 0 ? a.first < b.first : a.first > b.first;
      });
      KROVertex *e0, *e1;
      Ends(e, e0, e1);
      std::vector<KROVertex*> vertices{e0};
      std::vector<double> params;
      for (const auto& x : list) {
        vertices.push_back(x.second);
        params.push_back(x.first);
      }
      vertices.push_back(e1);
      std::vector<kro_topoops::KROTopEdgePiece> pieces;
      for (KROEdge* p : kro_topoops::MakeEdgePieces(_f, _body, e, vertices, params)) pieces.push_back({p, 1});
      _cut.pieces[e] = pieces;
    }
    // A track along an edge stands for the piece between its ends.
    for (const Along& a : along) {
      auto it = _cut.pieces.find(a.edge);
      if (it == _cut.pieces.end()) {
        KROVertex *e0, *e1;
        Ends(a.edge, e0, e1);
        const int16_t o = (a.ends[0] == e0) ? 1 : -1;
        _cut.pieces[a.edge] = {{a.track, o}};
        continue;
      }
      for (kro_topoops::KROTopEdgePiece& p : it->second) {
        KROVertex *p0, *p1;
        Ends(p.edge, p0, p1);
        if (p0 == a.ends[0] && p1 == a.ends[1]) p = {a.track, 1};
        else if (p0 == a.ends[1] && p1 == a.ends[0]) p = {a.track, -1};
      }
    }
  }

  // A track closing on a periodic face's seam (a ring about a cylinder,
  // cut at a vertex that lies on the seam) has no mark for the seam: the
  // seam is cut where a cutting edge ends on it, so that the track joins
  // the seam's two sides there and the face comes apart.
  template <class Inner, class AddInner>
  void CutSeamsAtTrackEnds(const Inner& inner, AddInner& addInner) {
    std::map<KROEdge*, int, ByTag> uses;
    {
      std::unique_ptr<KROBoundaryIterator> it(_face->CreateBoundaryIterator());
      while (KROCell* c = it->Next())
        if (c->GetDimension() == 1) ++uses[static_cast<KROEdge*>(c)];
    }
    std::vector<KROEdge*> seams;
    for (const auto& u : uses)
      if (u.second == 2) seams.push_back(u.first);
    if (seams.empty()) return;
    const double tol = _f->GetResolution();
    for (const KROTopMark& m : _marks) {
      if (m.kind != kro_topoops::KROTopMarkInside) continue;
      KROEdge* cut = dynamic_cast<KROEdge*>(m.cell);
      if (!cut) continue;
      KROVertex *c0 = nullptr, *c1 = nullptr;
      Ends(cut, c0, c1);
      for (KROVertex* v : {c0, c1}) {
        if (!v || !v->GetPoint() || kro_topoops::KROTopBounds(v, _face)) continue;
        const KROMathPoint at = v->GetPoint()->GetMathPoint();
        for (KROEdge* e : seams) {
          KROEdgeCurve* ec = e->GetCurve();
          KROCrvParam a, b;
          double t = 0.0;
          if (!ec || !e->GetVerticesParamsOnEdgeCurve(&a, &b) || !kro_topoops::KROTopParamOnEdge(e, v, nullptr, t))
            continue;
          const double lo = std::min(a.GetParam(), b.GetParam()), hi = std::max(a.GetParam(), b.GetParam());
          if (t <= lo || t >= hi) continue;
          KROMathPoint p;
          ec->Evaluate(t, &p);
          if (p.DistanceTo(at) > tol) continue;
          KROVertex *e0 = nullptr, *e1 = nullptr;
          Ends(e, e0, e1);
          if (Distance(v, e0) <= tol || Distance(v, e1) <= tol) continue;
          // A seam already cut there (a mark of its own) is not cut again.
          auto marked = inner.find(e);
          if (marked != inner.end() &&
              std::any_of(marked->second.begin(), marked->second.end(),
                          [&](const std::pair<double, KROVertex*>& x) { return Distance(x.second, v) <= tol; }))
            continue;
          addInner(e, v, nullptr);
        }
      }
    }
  }

  KROTopologicalOperator& _op;
  KROGeoFactory* _f;
  KROFace* _face;
  // The one domain whose use of the face the pieces replace (all when null).
  const KRODomain* _only = nullptr;
  KROBody* _body = nullptr;
  std::vector<KROTopMark> _marks;
  std::vector<std::pair<KRODomain*, KROTopMark>> _shellMarks;
  std::vector<std::pair<KROEdge*, int16_t>> _sideOf;
  kro_topoops::KROTopFaceCut _cut;
};

}  // namespace

namespace kro_topoops {

// Cuts one face; answers its pieces (the face alone when it has no marks).
std::vector<KROFace*> KROTopDisconnectOneFace(KROTopologicalOperator& op, KROFace* face, const KROListPtrKROCell* lying,
                                              bool keepSides, const KRODomain* only = nullptr) {
  FaceDisconnection d(op, face);
  d.ReplaceIn(only);
  d.Read(lying);
  if (d.Empty()) return {face};
  KROFactoryTransaction made(op.GetFactory());
  // The boundary edges cut are reported with edge reporting, the face with
  // face reporting.
  KROPLXJournalList* journal = op.GetJournal() && op.GetJournalReporting() ? op.GetJournal() : nullptr;
  std::vector<KROFace*> pieces = d.Run(journal, op.GetEdgeReporting() != 0, op.GetFaceReporting() != 0);
  made.Commit();
  d.Consume();
  if (keepSides) d.KeepSides(pieces);
  return pieces;
}

}  // namespace kro_topoops

KROFace** KROTopologicalOperator::DisconnectFace(KROFace* face, int& count, const KROListPtrKROCell* lyingCells) {
  return DisconnectFace(face, nullptr, count, lyingCells);
}

KROFace** KROTopologicalOperator::DisconnectFace(KROFace* face, KRODomain* domain, int& count,
                                                 const KROListPtrKROCell* lyingCells) {
  count = 0;
  KROTopCheckArgument(face, "the face to disconnect", _factory);
  if (domain) {
    KROTopCheckArgument(domain, "the domain the face is disconnected in", _factory);
    if (!domain->Owns(face)) KRORaiseTopObIn("TopObInNotBounding", "the domain does not hold the face to disconnect");
  }
  std::vector<KROFace*> pieces = kro_topoops::KROTopDisconnectOneFace(*this, face, lyingCells, true, domain);
  KROFace** out = new KROFace*[pieces.size()];
  std::copy(pieces.begin(), pieces.end(), out);
  count = static_cast<int>(pieces.size());
  return out;
}

int KROTopologicalOperator::DisconnectShell(KRODomain* shell, int mode, KROBody*, KROBody*) {
  KROTopCheckArgument(shell, "the shell to disconnect", _factory);
  if (shell->GetLowDimension() != 2) KRORaiseTopObIn("TopObInDimension", "the domain to disconnect is not a shell");
  if (mode != 0 && mode != 1) KRORaiseTopObIn("TopObInMode", "the disconnection mode is neither 0 nor 1");
  std::vector<KROFace*> faces;
  kro_topoops::KROTopFacesOf(shell, faces);
  int cut = 0;
  for (KROFace* f : faces) {
    const std::vector<KROFace*> pieces = kro_topoops::KROTopDisconnectOneFace(*this, f, nullptr, mode == 1);
    if (pieces.size() != 1 || pieces.front() != f) ++cut;
  }
  return cut;
}

int KROTopologicalOperator::GetDisconnectSide(KROEdge* edge, KROFace* piece, int16_t& side) {
  side = 0;
  KROTopCheckArgument(edge, "the cutting edge", _factory);
  KROTopCheckArgument(piece, "the piece", _factory);
  std::vector<kro_topoops::KROTopDisconnectSide> data;
  kro_topoops::KROTopGetDisconnectSides(edge, data);
  for (const auto& d : data)
    if (d.piece == piece) {
      side = d.side;
      return 1;
    }
  return 0;
}

void KROTopologicalOperator::CleanDisconnectInfo(KRODomain* shell) {
  KROTopCheckArgument(shell, "the shell whose disconnection data is removed", _factory);
  KROListPtrKROCell cells;
  shell->GetAllCells(cells, -1);
  for (int i = 1; i <= cells.Size(); ++i) kro_topoops::KROTopClearDisconnectData(cells[i]);
}

void KROTopologicalOperator::CleanDisconnectInfo(KROCell* edge, int, int) {
  KROTopCheckArgument(edge, "the edge whose disconnection data is removed", _factory);
  kro_topoops::KROTopClearDisconnectData(edge);
}
