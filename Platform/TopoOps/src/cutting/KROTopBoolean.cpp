// Booleans of bodies: the intersection engine gives the cells where the two
// bodies meet; the edges of both bodies are split at the intersection
// vertices, coincident vertices and edges of the two bodies become one,
// every face met is cut by the face splitter, each piece is classified
// against the other body (inside, outside, or lying on one of its faces
// with agreeing or opposite normals), the pieces of the operation are
// selected and sewn into shells and volumes (or skins), coplanar
// neighbours are merged and the journal is completed.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KROBoundaryIterator.h"
#include "KROCell.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROFactoryTransaction.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosCores.h"
#include "KROKernelErrors.h"
#include "KROKernelTolerances.h"
#include "KROListPtr.h"
#include "KROMacroPoint.h"
#include "KROMathBox.h"
#include "KROCrvLimits.h"
#include "KROCartesianPoint.h"
#include "KROPCurve.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalList.h"
#include "KROPoint.h"
#include "KROSurface.h"
#include "KROTopCutting.h"
#include "KROTopEdgeGeometry.h"
#include "KROTopEngineRegistry.h"
#include "KROTopFaceSplitter.h"
#include "KROTopSimplify.h"
#include "KROTopologicalOperator.h"
#include "KROTypeCodes.h"
#include "KROVertex.h"
#include "KROVolume.h"
#include "KROWire.h"

namespace kro_topoops {

namespace {

KROMathPoint PointOf(const KROVertex* v) {
  KROPoint* p = v ? v->GetPoint() : nullptr;
  return p ? p->GetMathPoint() : KROMathPoint();
}

// Points of a piece tried when its first lies on the other operand's
// boundary.
constexpr size_t kOtherPiecePoints = 16;

// A piece without a point clear of its boundary by the tolerance is sought
// a point at this share of it, to tell a small piece from one without
// interior; a piece whose points all lie within the tolerance of the other
// operand's boundary is placed against it at this share of it.
constexpr double kSmallPieceShare = 0.01;

// The place of a piece against the other operand: inside, outside, lying on
// a face of it, or dropped (a piece without interior).
enum class PiecePosition { Inside, On, Outside, Dropped };

// A piece of a face of one operand, with its use and its place against the
// other operand (when lying on a face of it, `orientation` is +1 when their
// outward normals agree, -1 otherwise).
struct Piece {
  KROTopFaceUse use;
  KROFace* origin = nullptr;
  int operand = 0;
  PiecePosition position = PiecePosition::Outside;
  int orientation = 0;
  KROFace* onFace = nullptr;  // the other body's face it lies on
};

class Boolean {
 public:
  Boolean(KROTopologicalOperator& op, int operation, KROBody* a, KROBody* b, std::vector<KROTopEngineCell>* lyingOn)
      : _op(op), _f(op.GetFactory()), _operation(operation), _lyingOn(lyingOn) {
    _body[0] = a;
    _body[1] = b;
  }
  KROBody* Run();

 private:
  void CheckInput();
  void Intersect();
  void CoincidentFaces();
  void CoincidentCuts();
  void IdentifyVertices();
  KROVertex* Rep(KROVertex* v) const {
    auto it = _vrep.find(v);
    return it == _vrep.end() ? v : it->second;
  }
  void SplitEdges();
  void IdentifyEdges();
  void CutFaces();
  void Classify();
  void PlaceSmallPieces();
  std::vector<KROTopFaceUse> Select();
  std::vector<KROTopFaceUse> SelectCells();
  void BuildResult(const std::vector<KROTopFaceUse>& kept);
  void Report(const std::vector<KROTopFaceUse>& kept, const std::vector<KROCell*>& volumes);
  void ReportEdges();
  bool Shared(const KROCell* c) const { return _body[0]->HoldsCell(c) && _body[1]->HoldsCell(c); }

  void CollectLyingOn();
  void RemoveUnusedSince(int32_t mark);

  KROTopologicalOperator& _op;
  KROGeoFactory* _f;
  int _operation;
  std::vector<KROTopEngineCell>* _lyingOn;
  std::unique_ptr<KROPLXJournalList> _journal;  // this boolean's reports
  KROBody* _body[2];
  int _dim[2] = {-1, -1};
  double _tol = 0.0;
  KROBody* _result = nullptr;
  KROTopEngineIntersection _inter;
  std::vector<KROTopFaceUse> _uses[2];
  std::vector<KROEdge*> _edges[2];
  std::map<KROVertex*, KROVertex*> _vrep;
  // Inner vertices of input edges with their parameters on the edge curve.
  std::map<KROEdge*, std::vector<std::pair<double, KROVertex*>>> _onEdge;
  // Images of input edges (pieces in the edge's direction), and the edge
  // every edge stands for after identification.
  std::map<KROEdge*, std::vector<KROTopEdgePiece>> _image;
  std::map<KROEdge*, KROTopEdgePiece> _erep;
  std::map<KROEdge*, std::vector<KROEdge*>> _sources;  // representative -> the edges it stands for
  std::map<KROFace*, std::vector<KROTopCuttingEdge>> _cuts;
  std::map<KROFace*, std::vector<KROFace*>> _facePieces;
  std::vector<Piece> _pieces;
  std::vector<KROEdge*> _interEdges;  // intersection edges after identification
  // Faces of the two bodies lying on one surface: vertices made where their
  // boundaries meet, and the spans of boundary edges lying inside the other
  // face, which cut it.
  struct Span {
    KROEdge* edge;
    KROPCurve* pcurve;
    double a, b;
    KROFace* face;
  };
  std::vector<KROVertex*> _ownVertices;
  std::vector<Span> _spans;
};

void Boolean::CoincidentFaces() {
  std::vector<KROMathBox> boxes[2];
  for (int k = 0; k < 2; ++k)
    for (const KROTopFaceUse& u : _uses[k]) {
      KROMathBox box;
      u.face->GetBoundingBox(box);
      boxes[k].push_back(box);
    }
  std::set<std::pair<KROFace*, KROFace*>> done;
  for (size_t i = 0; i < _uses[0].size(); ++i)
    for (size_t j = 0; j < _uses[1].size(); ++j) {
      KROFace* faces[2] = {_uses[0][i].face, _uses[1][j].face};
      if (faces[0] == faces[1] || !boxes[0][i].IsIntersecting(boxes[1][j], _tol)) continue;
      if (!done.insert({faces[0], faces[1]}).second) continue;
      if (!KROTopCoincidentSupports(_f, faces[0], faces[1])) continue;
      for (int k = 0; k < 2; ++k) {
        KROFace* x = faces[k];
        KROFace* y = faces[1 - k];
        std::unique_ptr<KROBoundaryIterator> it(x->CreateBoundaryIterator());
        std::set<KROEdge*> seen;
        const kro_platform::KROClassifier2D region(y, _tol);
        while (KROCell* c = it->Next()) {
          if (c->GetDimension() != 1) continue;
          KROEdge* e = static_cast<KROEdge*>(c);
          if (!seen.insert(e).second || Shared(e)) continue;
          KROPCurve* pc = PCurveOnSurface(_f, e, y->GetSurface());
          if (!pc) continue;
          double a = 0.0, b = 0.0;
          EdgeParamsOnPCurve(e, pc, a, b);
          std::vector<double> cuts;
          std::vector<int> positions;
          KROTopSplitSpanByFace(pc, a, b, y, _tol, cuts, positions, &region);
          std::vector<double> ends = {a};
          KROEdgeCurve* ec = e->GetCurve();
          for (double t : cuts) {
            ends.push_back(t);
            const KROMathPoint p = pc->EvalPoint(t);
            KROVertex* v = _result->CreateVertex();
            v->SetPoint(_f->CreateMacroPoint(_f->CreateCartesianPoint(p)));
            _ownVertices.push_back(v);
            KROCrvParam onEdge;
            if (ec && ec->GetParamOfPoint(p, onEdge)) _onEdge[e].push_back({onEdge.GetParam(), v});
          }
          ends.push_back(b);
          for (size_t q = 0; q < positions.size(); ++q)
            if (positions[q] == -1) _spans.push_back({e, pc, ends[q], ends[q + 1], y});
        }
      }
    }
}

// The pieces of boundary edges lying inside a face of the other body cut it.
void Boolean::CoincidentCuts() {
  for (const Span& sp : _spans) {
    std::vector<KROTopEdgePiece> pieces = {{sp.edge, 1}};
    auto im = _image.find(sp.edge);
    if (im != _image.end()) pieces = im->second;
    const double lo = std::min(sp.a, sp.b), hi = std::max(sp.a, sp.b);
    const KROCrvLimits range(KROCrvParam(lo, sp.pcurve), KROCrvParam(hi, sp.pcurve));
    for (const KROTopEdgePiece& p : pieces) {
      KROCrvParam t0, t1, t;
      KROEdgeCurve* ec = p.edge->GetCurve();
      if (!ec || !p.edge->GetVerticesParamsOnEdgeCurve(&t0, &t1)) continue;
      const KROMathPoint mid = ec->EvalPoint(0.5 * (t0.GetParam() + t1.GetParam()));
      double d = 0.0;
      if (!sp.pcurve->GetParamOfPoint(mid, t, &range, &d) || d > _tol) continue;
      if (t.GetParam() <= lo || t.GetParam() >= hi) continue;
      auto& cuts = _cuts[sp.face];
      if (std::any_of(cuts.begin(), cuts.end(), [&](const KROTopCuttingEdge& x) { return x.edge == p.edge; }))
        continue;
      cuts.push_back({p.edge, sp.pcurve});
    }
  }
}

void Boolean::CheckInput() {
  for (int k = 0; k < 2; ++k) {
    KROTopCheckArgument(_body[k], "a body of the boolean", _f);
    _dim[k] = KROTopBodyDimension(_body[k]);
    if (_dim[k] < 2) KRORaiseTopObIn("TopObInDimension", "a body of the boolean is neither a solid nor a skin");
  }
  if (_body[0] == _body[1]) KRORaiseTopObIn("TopObInSameBody", "the two bodies of the boolean are the same body");
}

void Boolean::Intersect() {
  KROTopEngineRegistry::Get()->Intersect(_f, _body[0], _body[1], nullptr, _inter);
}

// Vertices within the resolution of one another are one: the first of the
// first operand, else of the second, else the intersection's.
void Boolean::IdentifyVertices() {
  std::vector<KROVertex*> all;
  for (int k = 0; k < 2; ++k) {
    KROListPtrKROCell cells;
    _body[k]->GetAllCells(cells, 0);
    for (int i = 1; i <= cells.Size(); ++i) all.push_back(static_cast<KROVertex*>(cells[i]));
  }
  for (const KROTopEngineCell& c : _inter.cells)
    if (c.cell && c.cell->GetDimension() == 0) all.push_back(static_cast<KROVertex*>(c.cell));
  // The ends of intersection edges the engine made on its own (a closed
  // section split in two): two sections along one curve share them.
  for (const KROTopEngineCell& c : _inter.cells) {
    if (!c.cell || c.cell->GetDimension() != 1) continue;
    KROVertex *a = nullptr, *b = nullptr;
    static_cast<KROEdge*>(c.cell)->GetVertices(&a, &b);
    for (KROVertex* v : {a, b})
      if (v) all.push_back(v);
  }
  all.insert(all.end(), _ownVertices.begin(), _ownVertices.end());
  std::vector<KROMathPoint> points;
  std::vector<KROVertex*> reps;
  for (KROVertex* v : all) {
    if (_vrep.count(v)) continue;
    const KROMathPoint p = PointOf(v);
    KROVertex* found = nullptr;
    for (size_t i = 0; i < reps.size() && !found; ++i)
      if ((points[i] - p).Norm() <= _tol) found = reps[i];
    if (!found) {
      reps.push_back(v);
      points.push_back(p);
      found = v;
    }
    _vrep[v] = found;
  }
}

void Boolean::SplitEdges() {
  // Intersection vertices lying inside input edges.
  for (const KROTopEngineCell& c : _inter.cells) {
    if (!c.cell || c.cell->GetDimension() != 0) continue;
    KROVertex* v = Rep(static_cast<KROVertex*>(c.cell));
    for (const KROTopEngineSupport& s : c.supports) {
      if (!s.cell || s.cell->GetDimension() != 1) continue;
      KROEdge* e = static_cast<KROEdge*>(s.cell);
      KROVertex *v0 = nullptr, *v1 = nullptr;
      e->GetVertices(&v0, &v1);
      if (Rep(v0) == v || Rep(v1) == v) continue;
      KROCrvParam t;
      KROEdgeCurve* ec = e->GetCurve();
      if (!ec || !ec->GetParamOfPoint(PointOf(v), t)) continue;
      auto& list = _onEdge[e];
      if (std::none_of(list.begin(), list.end(), [&](const std::pair<double, KROVertex*>& x) { return x.second == v; }))
        list.push_back({t.GetParam(), v});
    }
  }
  // Ends of intersection edges the engine made without reporting them (a
  // closed section split in two), inside a closed boundary edge of a face
  // the section lies on, the section running along that edge: the edge is
  // split there, so that the section and the edge become one edge.
  std::set<KROCell*> reported;
  for (const KROTopEngineCell& c : _inter.cells)
    if (c.cell && c.cell->GetDimension() == 0) reported.insert(c.cell);
  for (const KROTopEngineCell& c : _inter.cells) {
    if (!c.cell || c.cell->GetDimension() != 1) continue;
    KROVertex *a = nullptr, *b = nullptr;
    KROEdge* section = static_cast<KROEdge*>(c.cell);
    section->GetVertices(&a, &b);
    KROEdgeCurve* sc = section->GetCurve();
    KROCrvParam s0, s1;
    if (!sc || !section->GetVerticesParamsOnEdgeCurve(&s0, &s1)) continue;
    KROMathPoint mid;
    KROMathVector tangent;
    sc->Evaluate(0.5 * (s0.GetParam() + s1.GetParam()), &mid, &tangent);
    for (KROVertex* end : {a, b}) {
      if (!end || reported.count(end)) continue;
      KROVertex* v = Rep(end);
      const KROMathPoint p = PointOf(v);
      for (const KROTopEngineSupport& s : c.supports) {
        if (!s.cell || s.cell->GetDimension() != 2) continue;
        std::unique_ptr<KROBoundaryIterator> it(static_cast<KROFace*>(s.cell)->CreateBoundaryIterator());
        while (KROCell* bc = it->Next()) {
          if (bc->GetDimension() != 1) continue;
          KROEdge* e = static_cast<KROEdge*>(bc);
          KROVertex *v0 = nullptr, *v1 = nullptr;
          e->GetVertices(&v0, &v1);
          if (v0 != v1 || Rep(v0) == v) continue;
          KROEdgeCurve* ec = e->GetCurve();
          KROCrvParam t0, t1, t;
          double distance = 0.0;
          if (!ec || !e->GetVerticesParamsOnEdgeCurve(&t0, &t1) || !ec->GetParamOfPoint(p, t, nullptr, &distance) ||
              distance > _tol)
            continue;
          KROCrvParam tm;
          if (!ec->GetParamOfPoint(mid, tm, nullptr, &distance) || distance > _tol) continue;
          const double lo = std::min(t0.GetParam(), t1.GetParam()), hi = std::max(t0.GetParam(), t1.GetParam());
          double u = t.GetParam();
          if (ec->IsPeriodic() && ec->GetPeriod() > 0.0)
            u = lo + std::fmod(std::fmod(u - lo, ec->GetPeriod()) + ec->GetPeriod(), ec->GetPeriod());
          if (u <= lo || u >= hi) continue;
          auto& list = _onEdge[e];
          if (std::none_of(list.begin(), list.end(), [&](const std::pair<double, KROVertex*>& x) { return x.second == v; }))
            list.push_back({u, v});
        }
      }
    }
  }
  for (int k = 0; k < 2; ++k) {
    for (KROEdge* e : _edges[k]) {
      KROVertex *v0 = nullptr, *v1 = nullptr;
      e->GetVertices(&v0, &v1);
      auto found = _onEdge.find(e);
      const bool inner = found != _onEdge.end() && !found->second.empty();
      if (!inner && Rep(v0) == v0 && Rep(v1) == v1) continue;
      std::vector<std::pair<double, KROVertex*>> cuts;
      if (inner)
        for (const auto& c : found->second) {
          KROVertex* v = Rep(c.second);
          if (v == Rep(v0) || v == Rep(v1)) continue;
          if (std::none_of(cuts.begin(), cuts.end(), [v](const std::pair<double, KROVertex*>& x) { return x.second == v; }))
            cuts.push_back({c.first, v});
        }
      int16_t oe = 1;
      e->GetCurve(&oe);
      std::sort(cuts.begin(), cuts.end(), [oe](const std::pair<double, KROVertex*>& a,
                                               const std::pair<double, KROVertex*>& b) {
        return oe > 0 ? a.first < b.first : a.first > b.first;
      });
      std::vector<KROVertex*> vertices = {Rep(v0)};
      std::vector<double> params;
      for (const auto& c : cuts) {
        vertices.push_back(c.second);
        params.push_back(c.first);
      }
      vertices.push_back(Rep(v1));
      std::vector<KROTopEdgePiece> image;
      for (KROEdge* piece : MakeEdgePieces(_f, _result, e, vertices, params)) image.push_back({piece, 1});
      _image[e] = image;
    }
  }
}

// Edges between the same vertices along the same curve are one: the first
// of the first operand, else of the second, else the intersection's.
void Boolean::IdentifyEdges() {
  std::vector<KROEdge*> candidates;
  for (int k = 0; k < 2; ++k)
    for (KROEdge* e : _edges[k]) {
      auto it = _image.find(e);
      if (it == _image.end())
        candidates.push_back(e);
      else
        for (const KROTopEdgePiece& p : it->second) candidates.push_back(p.edge);
    }
  for (const KROTopEngineCell& c : _inter.cells)
    if (c.cell && c.cell->GetDimension() == 1) candidates.push_back(static_cast<KROEdge*>(c.cell));
  struct Known {
    KROEdge* edge;
    KROVertex* v0;
    KROVertex* v1;
  };
  std::vector<Known> known;
  for (KROEdge* e : candidates) {
    if (_erep.count(e)) continue;
    KROVertex *a = nullptr, *b = nullptr;
    e->GetVertices(&a, &b);
    a = Rep(a);
    b = Rep(b);
    KROTopEdgePiece rep{e, 1};
    KROCrvParam t0, t1;
    KROMathPoint mid, tangent;
    KROMathVector d1;
    KROEdgeCurve* ec = e->GetCurve();
    const bool hasMid = ec && e->GetVerticesParamsOnEdgeCurve(&t0, &t1);
    if (hasMid) {
      KROMathVector d;
      ec->Evaluate(0.5 * (t0.GetParam() + t1.GetParam()), &mid, &d);
      int16_t oe = 1;
      e->GetCurve(&oe);
      d1 = d * oe;
    }
    for (const Known& k : known) {
      const bool same = k.v0 == a && k.v1 == b, reversed = k.v0 == b && k.v1 == a;
      if (!same && !reversed) continue;
      if (!hasMid) continue;
      KROCrvParam t;
      double distance = 0.0;
      KROEdgeCurve* kc = k.edge->GetCurve();
      if (!kc || !kc->GetParamOfPoint(mid, t, nullptr, &distance) || distance > _tol) continue;
      // Within the known edge's span (on a periodic curve, in the period
      // starting at the span's low end): two arcs of one circle between the
      // same two vertices are two edges.
      KROCrvParam k0, k1;
      if (k.v0 != k.v1 && k.edge->GetVerticesParamsOnEdgeCurve(&k0, &k1)) {
        const double lo = std::min(k0.GetParam(), k1.GetParam()), hi = std::max(k0.GetParam(), k1.GetParam());
        const double period = kc->IsPeriodic() ? kc->GetPeriod() : 0.0;
        double u = t.GetParam();
        if (period > 0.0) u = lo + std::fmod(std::fmod(u - lo, period) + period, period);
        if (u < lo || u > hi) continue;
      }
      // Orientation: by the vertices, or for a closed edge by the tangents.
      int16_t o = same ? 1 : -1;
      if (a == b) {
        KROMathPoint q;
        KROMathVector d;
        kc->Evaluate(t.GetParam(), &q, &d);
        int16_t ok = 1;
        k.edge->GetCurve(&ok);
        o = (d * ok) * d1 >= 0.0 ? 1 : -1;
      }
      rep = {k.edge, o};
      break;
    }
    _erep[e] = rep;
    _sources[rep.edge].push_back(e);
    if (rep.edge == e) known.push_back({e, a, b});
  }
  // Images through the representatives.
  for (int k = 0; k < 2; ++k)
    for (KROEdge* e : _edges[k]) {
      std::vector<KROTopEdgePiece> image;
      auto it = _image.find(e);
      if (it == _image.end()) image.push_back({e, 1});
      else image = it->second;
      bool changed = it != _image.end();
      for (KROTopEdgePiece& p : image) {
        const KROTopEdgePiece& r = _erep[p.edge];
        if (r.edge != p.edge) changed = true;
        p = {r.edge, static_cast<int16_t>(p.orientation * r.orientation)};
      }
      if (changed) _image[e] = image;
    }
}

void Boolean::CutFaces() {
  // Intersection edges cut the faces they lie on, unless they lie on cells
  // shared by both operands only.
  for (const KROTopEngineCell& c : _inter.cells) {
    if (!c.cell || c.cell->GetDimension() != 1) continue;
    if (!c.supports.empty() &&
        std::all_of(c.supports.begin(), c.supports.end(), [&](const KROTopEngineSupport& s) { return Shared(s.cell); }))
      continue;
    KROEdge* r = static_cast<KROEdge*>(c.cell);
    const KROTopEdgePiece rep = _erep.count(r) ? _erep[r] : KROTopEdgePiece{r, 1};
    if (std::find(_interEdges.begin(), _interEdges.end(), rep.edge) == _interEdges.end())
      _interEdges.push_back(rep.edge);
    for (const KROTopEngineSupport& s : c.supports) {
      if (!s.cell || s.cell->GetDimension() != 2) continue;
      KROFace* face = static_cast<KROFace*>(s.cell);
      // Not when the edge is (a piece of) the face's boundary.
      bool onBoundary = false;
      std::unique_ptr<KROBoundaryIterator> it(face->CreateBoundaryIterator());
      while (KROCell* b = it->Next()) {
        if (b->GetDimension() != 1) continue;
        KROEdge* be = static_cast<KROEdge*>(b);
        auto im = _image.find(be);
        if (im == _image.end()) {
          onBoundary = onBoundary || be == rep.edge;
        } else {
          for (const KROTopEdgePiece& p : im->second) onBoundary = onBoundary || p.edge == rep.edge;
        }
      }
      if (onBoundary) continue;
      auto& cuts = _cuts[face];
      if (std::any_of(cuts.begin(), cuts.end(), [&](const KROTopCuttingEdge& x) { return x.edge == rep.edge; }))
        continue;
      KROSurface* surface = face->GetSurface();
      KROPCurve* pc = PCurveOfEdgeOn(r, surface);
      for (KROEdge* src : _sources[rep.edge])
        if (!pc) pc = PCurveOfEdgeOn(src, surface);
      if (!pc) pc = PCurveOnSurface(_f, rep.edge, surface);
      if (!pc) KRORaiseTopObInt("TopObIntNoPCurve", "an intersection edge has no pcurve on a face it cuts");
      cuts.push_back({rep.edge, pc});
    }
  }
  for (int k = 0; k < 2; ++k)
    for (const KROTopFaceUse& u : _uses[k]) {
      if (_facePieces.count(u.face)) continue;
      KROTopFaceCut cut;
      cut.face = u.face;
      // The result shares the operands' uncut edges and their pieces share
      // the operands' edge curves: a pcurve a piece needs on such an edge
      // (the other operand's face on an edge standing for its coincident
      // edge) goes on an edge curve of the piece's own.
      cut.ownEdgeCurves = true;
      bool changed = false;
      std::unique_ptr<KROBoundaryIterator> it(u.face->CreateBoundaryIterator());
      while (KROCell* b = it->Next()) {
        if (b->GetDimension() != 1) continue;
        auto im = _image.find(static_cast<KROEdge*>(b));
        if (im == _image.end()) continue;
        cut.pieces[static_cast<KROEdge*>(b)] = im->second;
        changed = true;
      }
      auto cuts = _cuts.find(u.face);
      if (cuts != _cuts.end()) {
        cut.cuts = cuts->second;
        changed = true;
      }
      _facePieces[u.face] = changed ? KROTopSplitFace(_f, _result, cut) : std::vector<KROFace*>{u.face};
    }
  for (int k = 0; k < 2; ++k)
    for (const KROTopFaceUse& u : _uses[k])
      for (KROFace* p : _facePieces[u.face]) {
        Piece piece;
        piece.use = u;
        piece.use.face = p;
        piece.origin = u.face;
        piece.operand = k;
        _pieces.push_back(piece);
      }
}

void Boolean::Classify() {
  // The other operand's faces as regions (solids) or as faces (skins).
  std::vector<std::unique_ptr<kro_platform::KROClassifier2D>> classifiers[2];
  for (int k = 0; k < 2; ++k)
    for (const KROTopFaceUse& u : _uses[k]) classifiers[k].emplace_back(new kro_platform::KROClassifier2D(u.face, _tol));
  // The other operand's volumes, each prepared once for every piece.
  std::map<KROCell*, std::unique_ptr<kro_platform::KROPreparedVolume>> prepared, preparedFine;
  const double fine = kSmallPieceShare * _tol;
  for (Piece& p : _pieces) {
    const int other = 1 - p.operand;
    KROSurParam uv;
    KROMathPoint point;
    if (!KROTopInteriorPoint(p.use.face, _tol, uv, point)) {
      p.position = PiecePosition::Dropped;
      continue;
    }
    const KROMathVector normal = KROTopOutwardNormal(p.use, uv);
    // Lying on a face of the other operand?
    int on = -1;
    KROSurParam onUV;
    for (size_t i = 0; i < _uses[other].size() && on < 0; ++i) {
      const KROTopFaceUse& g = _uses[other][i];
      KROSurface* s = g.face->GetSurface();
      KROSurParam guv;
      double d = 0.0;
      if (!s || !s->GetParamOfPoint(point, guv, nullptr, &d) || d > _tol) continue;
      if (classifiers[other][i]->Classify(guv) < 0) continue;
      // The surfaces must be tangent there (a crossing face is not lying on).
      const KROMathVector n = KROTopOutwardNormal(g, guv);
      if (std::fabs(std::fabs(n * normal) - 1.0) > kro_tol::ParallelNormalGap(_f)) continue;
      on = static_cast<int>(i);
      onUV = guv;
    }
    if (on >= 0) {
      const KROMathVector n = KROTopOutwardNormal(_uses[other][static_cast<size_t>(on)], onUV);
      p.position = PiecePosition::On;
      p.orientation = n * normal > 0.0 ? 1 : -1;
      p.onFace = _uses[other][static_cast<size_t>(on)].face;
      continue;
    }
    if (_dim[other] < 3) {
      p.position = PiecePosition::Outside;
      continue;
    }
    p.position = PiecePosition::Outside;
    std::set<KROCell*> volumes;
    for (const KROTopFaceUse& g : _uses[other])
      if (g.volume) volumes.insert(g.volume);
    // Inside a volume, outside all, or on a boundary (a point of a face
    // nearly tangent to the other operand, near where they cross).
    const auto place = [&](const KROMathPoint& at, bool finer = false) {
      int where = -1;
      for (KROCell* v : volumes) {
        std::unique_ptr<kro_platform::KROPreparedVolume>& pv = (finer ? preparedFine : prepared)[v];
        if (!pv) pv.reset(new kro_platform::KROPreparedVolume(static_cast<KROVolume*>(v), finer ? fine : _tol));
        where = std::max(where, pv->Classify(at));
      }
      return where;
    };
    int where = place(point);
    // On the other operand's boundary without lying on one of its faces
    // (the faces nearly tangent where they cross): the piece is told by
    // another of its points, the clearest of its own boundary first.
    if (where == 0) {
      std::vector<std::pair<KROSurParam, KROMathPoint>> others;
      KROTopInteriorPoints(p.use.face, _tol, others);
      for (size_t i = 0; i < others.size() && i < kOtherPiecePoints && where == 0; ++i) where = place(others[i].second);
    }
    // A piece that small (a corner of the other operand poking through the
    // face by less than a few tolerances) has every point within the
    // tolerance of the other operand's boundary. It does not cross that
    // boundary (the cuts run along every crossing), so its points clear of
    // its own boundary at a finer tolerance lie on its side: the piece is
    // told by them rather than taken for outside.
    if (where == 0) {
      std::vector<std::pair<KROSurParam, KROMathPoint>> others;
      KROTopInteriorPoints(p.use.face, fine, others);
      for (size_t i = 0; i < others.size() && i < kOtherPiecePoints && where == 0; ++i)
        where = place(others[i].second, true);
    }
    if (where == 1) p.position = PiecePosition::Inside;
  }
  PlaceSmallPieces();
}

void Boolean::PlaceSmallPieces() {
  // A piece too small to hold a point clear of its boundary by the
  // tolerance (a corner cut off a face near one of its vertices) lies on the
  // side of the other operand where its neighbours across an edge of its own
  // operand lie: that edge does not meet the other operand. A piece with no
  // interior even at a finer tolerance stays dropped.
  if (std::none_of(_pieces.begin(), _pieces.end(),
                   [](const Piece& p) { return p.position == PiecePosition::Dropped; }))
    return;
  std::set<KROEdge*> own[2];
  for (int k = 0; k < 2; ++k)
    for (const KROTopFaceUse& u : _uses[k]) {
      std::unique_ptr<KROBoundaryIterator> it(u.face->CreateBoundaryIterator());
      while (KROCell* b = it->Next()) {
        if (b->GetDimension() != 1) continue;
        auto im = _image.find(static_cast<KROEdge*>(b));
        if (im == _image.end()) {
          own[k].insert(static_cast<KROEdge*>(b));
        } else {
          for (const KROTopEdgePiece& piece : im->second) own[k].insert(piece.edge);
        }
      }
    }
  for (KROEdge* e : _interEdges)
    for (int k = 0; k < 2; ++k) own[k].erase(e);
  std::map<KROEdge*, std::vector<const Piece*>> bounding;
  for (const Piece& p : _pieces) {
    if (p.position != PiecePosition::Inside && p.position != PiecePosition::Outside) continue;
    std::unique_ptr<KROBoundaryIterator> it(p.use.face->CreateBoundaryIterator());
    while (KROCell* b = it->Next())
      if (b->GetDimension() == 1 && own[p.operand].count(static_cast<KROEdge*>(b)))
        bounding[static_cast<KROEdge*>(b)].push_back(&p);
  }
  for (Piece& p : _pieces) {
    if (p.position != PiecePosition::Dropped) continue;
    KROSurParam uv;
    KROMathPoint point;
    if (!KROTopInteriorPoint(p.use.face, kSmallPieceShare * _tol, uv, point)) continue;
    int inside = 0, outside = 0;
    std::unique_ptr<KROBoundaryIterator> it(p.use.face->CreateBoundaryIterator());
    while (KROCell* b = it->Next()) {
      if (b->GetDimension() != 1 || !own[p.operand].count(static_cast<KROEdge*>(b))) continue;
      auto found = bounding.find(static_cast<KROEdge*>(b));
      if (found == bounding.end()) continue;
      for (const Piece* q : found->second) {
        if (q->operand != p.operand || q->origin == p.origin) continue;
        (q->position == PiecePosition::Inside ? inside : outside) += 1;
      }
    }
    if (inside && !outside) p.position = PiecePosition::Inside;
    if (outside && !inside) p.position = PiecePosition::Outside;
  }
}

std::vector<KROTopFaceUse> Boolean::Select() {
  if (_operation == KROTopCellsOfBoth) return SelectCells();
  std::vector<KROTopFaceUse> kept;
  const bool solids = _dim[0] == 3 && _dim[1] == 3;
  for (const Piece& p : _pieces) {
    if (p.position == PiecePosition::Dropped) continue;
    KROTopFaceUse u = p.use;
    bool keep = false;
    const bool first = p.operand == 0;
    if (solids) {
      switch (_operation) {
        case 1:
          keep =
              p.position == PiecePosition::Outside || (first && p.position == PiecePosition::On && p.orientation > 0);
          break;
        case 2:
          keep = p.position == PiecePosition::Inside || (first && p.position == PiecePosition::On && p.orientation > 0);
          break;
        default:
          keep = first
                     ? (p.position == PiecePosition::Outside || (p.position == PiecePosition::On && p.orientation < 0))
                     : p.position == PiecePosition::Inside;
          if (!first) u.side = static_cast<int16_t>(-u.side);
          break;
      }
    } else {
      // A skin with a skin or with a solid: pieces of a skin are kept by the
      // rules of skins; a solid operand is kept whole by union and by the
      // difference of it minus a skin.
      const int dim = _dim[p.operand];
      if (dim == 3) {
        keep = _operation == 1 || (_operation == 3 && first);
        if (keep) keep = p.position != PiecePosition::On || first;
      } else if (_dim[1 - p.operand] == 3) {
        // A skin's pieces against a solid.
        switch (_operation) {
          case 1:
            keep = p.position == PiecePosition::Outside;
            break;
          case 2:
            keep = p.position == PiecePosition::Inside || p.position == PiecePosition::On;
            break;
          default:
            keep = first && p.position == PiecePosition::Outside;
            break;
        }
      } else {
        switch (_operation) {
          case 1:
            keep = p.position != PiecePosition::On || first;
            break;
          case 2:
            keep = p.position == PiecePosition::On && first;
            break;
          default:
            keep = first && p.position != PiecePosition::On;
            break;
        }
      }
    }
    if (keep) kept.push_back(u);
  }
  return kept;
}

// Every piece on the sides where it bounds a region: a piece of the first
// body on its own side, and on the other too when it lies inside the second
// (unless the first body holds that face on both sides already) or on a
// face of it with opposite normals; a piece of the second not lying on the
// first, on its own side, and on both when inside the first (a skin's
// pieces outside go). Then pieces with a free edge go, until none is left.
std::vector<KROTopFaceUse> Boolean::SelectCells() {
  std::map<const KROFace*, int> usesOfFace;
  KROCell* volume = nullptr;
  for (const KROTopFaceUse& u : _uses[0]) {
    ++usesOfFace[u.face];
    if (!volume) volume = u.volume;
  }
  std::vector<KROTopFaceUse> kept;
  const auto bothSides = [&kept](KROTopFaceUse u) {
    kept.push_back(u);
    u.side = static_cast<int16_t>(-u.side);
    kept.push_back(u);
  };
  for (const Piece& p : _pieces) {
    if (p.position == PiecePosition::Dropped) continue;
    KROTopFaceUse u = p.use;
    if (!u.volume) u.volume = volume;
    if (p.operand == 0) {
      const bool inside = p.position == PiecePosition::Inside ||
                          (p.position == PiecePosition::On && p.orientation < 0 && _dim[1] == 3);
      if (inside && usesOfFace[p.origin] == 1) bothSides(u);
      else kept.push_back(u);
    } else if (p.position == PiecePosition::Inside) {
      bothSides(u);
    } else if (p.position == PiecePosition::Outside && _dim[1] == 3) {
      kept.push_back(u);
    }
  }
  for (;;) {
    std::map<const KROCell*, std::set<const KROFace*>> facesOfEdge;
    for (const KROTopFaceUse& u : kept) {
      std::unique_ptr<KROBoundaryIterator> it(u.face->CreateBoundaryIterator());
      while (KROCell* c = it->Next())
        if (c->GetDimension() == 1) facesOfEdge[c].insert(u.face);
    }
    // An edge bounding one face only is free, unless it is a seam of that
    // face (used once with each side).
    std::set<const KROFace*> free;
    for (const auto& e : facesOfEdge) {
      if (e.second.size() != 1) continue;
      const KROFace* face = *e.second.begin();
      if (static_cast<const KROEdge*>(e.first)->GetSideOnFace(const_cast<KROFace*>(face)) == 2) continue;
      free.insert(face);
    }
    if (free.empty()) break;
    kept.erase(std::remove_if(kept.begin(), kept.end(), [&](const KROTopFaceUse& u) { return free.count(u.face) > 0; }),
               kept.end());
  }
  return kept;
}

void Boolean::BuildResult(const std::vector<KROTopFaceUse>& kept) {
  std::vector<KROTopFaceUse> solid, skin;
  for (const KROTopFaceUse& u : kept) (u.volume ? solid : skin).push_back(u);
  std::vector<KROCell*> volumes;
  if (!solid.empty()) volumes = KROTopBuildVolumes(_f, _result, solid);
  if (!skin.empty()) KROTopBuildSkins(_result, skin);
  // Skins: the intersection keeps the edges where the faces cross or touch
  // (a wire per edge) and the points where they meet alone.
  if (_operation == 2 && (_dim[0] < 3 || _dim[1] < 3)) {
    for (KROEdge* e : _interEdges) {
      if (_result->HoldsCell(e)) continue;
      KRODomain* wire = _result->CreateWire();
      _result->AddDomain(wire);
      wire->AddCell(e, 1);
    }
    for (const KROTopEngineCell& c : _inter.cells) {
      if (!c.cell || c.cell->GetDimension() != 0) continue;
      KROVertex* v = Rep(static_cast<KROVertex*>(c.cell));
      if (_result->HoldsCell(v)) continue;
      KRODomain* point = _result->CreateDomain(0, 3, 3);
      _result->AddDomain(point);
      point->AddCell(v, 1);
    }
  }
  Report(kept, volumes);
}

// Edges cut into pieces or standing for another body's edge, with their
// images in the final result (after faces merged).
void Boolean::ReportEdges() {
  KROPLXJournalList* journal = _journal.get();
  if (!journal) return;
  // Edges cut into pieces, with their pieces in the result.
  for (int k = 0; k < 2; ++k)
    for (KROEdge* e : _edges[k]) {
      auto im = _image.find(e);
      if (im == _image.end()) continue;
      KROListPtrKROGeometry olds, news;
      olds.Append(e);
      for (const KROTopEdgePiece& p : im->second)
        if (p.edge != e && _result->HoldsCell(p.edge) && news.Locate(p.edge) == 0) news.Append(p.edge);
      if (news.Size() > 0) journal->Report(KROPLXJournal::Subdivision, olds, news);
    }
  // An edge of a solid bounding one face only (a seam) stands for itself in
  // the journal: when neither it nor a piece of it is left, it is deleted.
  for (int k = 0; k < 2; ++k)
    for (KROEdge* e : _edges[k]) {
      if (_dim[k] != 3) break;
      if (_result->HoldsCell(e)) continue;
      auto im = _image.find(e);
      if (im != _image.end() &&
          std::any_of(im->second.begin(), im->second.end(),
                      [&](const KROTopEdgePiece& p) { return p.edge != e && _result->HoldsCell(p.edge); }))
        continue;
      KROListPtrKROCell faces;
      e->GetBnddFaces(_body[k], faces);
      if (faces.Size() > 1) continue;
      KROListPtrKROGeometry olds, news;
      olds.Append(e);
      journal->Report(KROPLXJournal::Deletion, olds, news);
    }
}

void Boolean::Report(const std::vector<KROTopFaceUse>& kept, const std::vector<KROCell*>& volumes) {
  KROPLXJournalList* journal = _journal.get();
  if (!journal) return;
  journal->ReportCopy(KROPLXJournal::CopyInherited, _body[0], _result);
  journal->ReportCopy(KROPLXJournal::CopyOther, _body[1], _result);
  // Faces: cut faces into their kept pieces, faces without a kept piece
  // deleted.
  std::set<const KROFace*> keptFaces;
  for (const KROTopFaceUse& u : kept) keptFaces.insert(u.face);
  for (int k = 0; k < 2; ++k)
    for (const KROTopFaceUse& u : _uses[k]) {
      KROListPtrKROGeometry olds, news;
      olds.Append(u.face);
      for (KROFace* p : _facePieces[u.face])
        if (keptFaces.count(p) && _result->HoldsCell(p)) news.Append(p);
      const std::vector<KROFace*>& pieces = _facePieces[u.face];
      const bool cut = !(pieces.size() == 1 && pieces.front() == u.face);
      if (news.Size() == 0)
        journal->Report(KROPLXJournal::Deletion, olds, news);
      else if (cut)
        journal->Report(KROPLXJournal::Subdivision, olds, news);
    }
  // Intersection edges kept in the result, from the cells they lie on.
  for (const KROTopEngineCell& c : _inter.cells) {
    if (!c.cell || c.cell->GetDimension() != 1 || !_result->HoldsCell(c.cell)) continue;
    KROListPtrKROGeometry olds, news;
    for (const KROTopEngineSupport& s : c.supports) olds.Append(s.cell);
    news.Append(c.cell);
    journal->Report(KROPLXJournal::Creation, olds, news);
  }
  // Volumes: each input volume into the result volumes holding its faces.
  std::map<KROCell*, std::set<KROCell*>> into;
  for (KROCell* v : volumes) {
    std::unique_ptr<KROBoundaryIterator> it(v->CreateBoundaryIterator());
    while (KROCell* face = it->Next())
      for (const Piece& p : _pieces)
        if (p.use.face == face && p.use.volume) into[p.use.volume].insert(v);
  }
  for (int k = 0; k < 2; ++k) {
    std::set<KROCell*> seen;
    for (const KROTopFaceUse& u : _uses[k]) {
      if (!u.volume || !seen.insert(u.volume).second) continue;
      KROListPtrKROGeometry olds, news;
      olds.Append(u.volume);
      for (KROCell* v : into[u.volume]) news.Append(v);
      journal->Report(news.Size() ? KROPLXJournal::Subdivision : KROPLXJournal::Deletion, olds, news);
    }
  }
}

// The input cells every cell of the result made by the intersection, or
// lying on both bodies, lies on.
void Boolean::CollectLyingOn() {
  if (!_lyingOn) return;
  for (const KROTopEngineCell& c : _inter.cells) {
    if (!c.cell) continue;
    KROCell* cell = c.cell;
    if (cell->GetDimension() == 0) cell = Rep(static_cast<KROVertex*>(cell));
    if (cell->GetDimension() == 1 && _erep.count(static_cast<KROEdge*>(cell))) cell = _erep[static_cast<KROEdge*>(cell)].edge;
    if (!_result->HoldsCell(cell)) continue;
    KROTopEngineCell r;
    r.cell = cell;
    r.supports = c.supports;
    _lyingOn->push_back(r);
  }
  for (const Piece& p : _pieces) {
    if (p.position != PiecePosition::On || !p.onFace || !_result->HoldsCell(p.use.face)) continue;
    KROTopEngineCell r;
    r.cell = p.use.face;
    r.supports.push_back({p.origin, 2});
    r.supports.push_back({p.onFace, 2});
    _lyingOn->push_back(r);
  }
}

void Boolean::RemoveUnusedSince(int32_t mark) {
  for (int32_t tag = _f->GetLastTag(); tag > mark; --tag) {
    KROGeometry* g = _f->GetObjectByTag(tag);
    if (!g || !g->IsValid() || g == _result || g->IsATypeOf(KROTypeBody) || g->GetMode() == 1 || g->GetUseCount() > 0)
      continue;
    _f->Remove(g, 1);
  }
}

KROBody* Boolean::Run() {
  CheckInput();
  _tol = _f->GetResolution();
  for (int k = 0; k < 2; ++k) {
    KROTopGetFaceUses(_body[k], _uses[k]);
    KROListPtrKROCell cells;
    _body[k]->GetAllCells(cells, 1);
    for (int i = 1; i <= cells.Size(); ++i) _edges[k].push_back(static_cast<KROEdge*>(cells[i]));
  }
  // Everything made from here on goes again if the boolean fails; reports
  // go to a journal of their own, handed to the operator's at the end.
  KROFactoryTransaction made(_f);
  {
    // The faces' loops are outlined once for every classifier of the
    // intersection, the cut, the selection and the merge: no pcurve changes
    // meanwhile, and none made meanwhile is taken for one removed.
    const kro_platform::KROClassifierOutlines outlines;
    Intersect();
    _result = _f->CreateBody();
    if (_op.GetJournal() && _op.GetJournalReporting()) _journal = std::make_unique<KROPLXJournalList>();
    CoincidentFaces();
    IdentifyVertices();
    SplitEdges();
    IdentifyEdges();
    CoincidentCuts();
    CutFaces();
    Classify();
    const std::vector<KROTopFaceUse> kept = Select();
    BuildResult(kept);
    if (!_lyingOn && _operation != KROTopCellsOfBoth) KROTopMergeFaces(_f, _result, _journal.get());
  }
  ReportEdges();
  // The operands' faces the result holds as they are keep their loops.
  const std::vector<const KROBody*> operands = {_body[0], _body[1]};
  if (!_lyingOn) KROTopMergeEdges(_f, _result, _journal.get(), &operands);
  CollectLyingOn();
  // Pieces lost on the way (a cut the face splitter could not join to the
  // face's boundary leaves the face whole) leave a solid's shell open: the
  // boolean fails rather than answer a body that is no solid.
  if (_dim[0] == 3 && _dim[1] == 3 && _operation != KROTopCellsOfBoth) {
    KROBodyChecker checker(_result);
    checker.SetGeometricChecks(0);
    if (checker.Run() && std::string(checker.GetKey()) == "TopObIntOpenShell")
      KRORaiseTopObInt("TopObIntOpenShell", "the pieces of the boolean do not close its shells");
  }
  if (_inter.result) _f->Remove(_inter.result, 0);
  // The pieces the selection dropped (faces of the cut no domain holds) and
  // what only they used go: nothing of the result or of the lying-on
  // answer uses them.
  if (!_lyingOn) RemoveUnusedSince(made.GetMark());
  made.Commit();
  if (_journal) _op.GetJournal()->InsertJournal(_journal.release());
  _result->Completed(_op.GetFreezeResultBody(), "KROTopBoolean");
  return _result;
}

}  // namespace

KROBody* KROTopBoolean(KROTopologicalOperator& op, int operation, KROBody* first, KROBody* second,
                       std::vector<KROTopEngineCell>* lyingOn) {
  Boolean b(op, operation, first, second, lyingOn);
  return b.Run();
}

}  // namespace kro_topoops
