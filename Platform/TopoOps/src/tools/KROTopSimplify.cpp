// Merging of neighbouring faces on one support.
#include "KROTopSimplify.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROBoundaryIterator.h"
#include "KROCell.h"
#include "KROCone.h"
#include "KROCylinder.h"
#include "KROPCircle.h"
#include "KROCurveSecondBound.h"
#include "KRODomain.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROIdentical.h"
#include "KROKindCast.h"
#include "KROListPtr.h"
#include "KROMathAxis.h"
#include "KROLoop.h"
#include "KROMathBase.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalList.h"
#include "KROPlane.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROTopCutting.h"
#include "KROTopEdgeGeometry.h"
#include "KROTopFaceSplitter.h"
#include "KROTorus.h"
#include "KROTypeCodes.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROMathPoint2D.h"
#include "KROKernelTolerances.h"
#include "KROPoint.h"
#include "KROPointOnEdgeCurve.h"
#include "KROVertex.h"

namespace kro_topoops {

namespace {

// Normals of face uses with their interior points, found once per face use
// while the faces do not change.
using UseNormals = std::map<std::pair<KROFace*, int16_t>, std::pair<KROMathVector, KROMathPoint>>;

// Normal of a face use at the middle of its parameter box.
KROMathVector UseNormal(KROFace* f, int16_t side, bool inVolume, KROMathPoint* at = nullptr) {
  KROSurParam uv;
  KROMathPoint p;
  const KROSurface* surface = f->GetSurface();
  // The classifier finds a point well inside at the resolution: a finer
  // tolerance only polygonises the boundary more finely for the same answer.
  const double margin = kro_tol::LengthResolution(surface ? surface->GetFactory() : nullptr);
  if (!KROTopInteriorPoint(f, margin, uv, p)) return KROMathVector();
  if (at) *at = p;
  KROTopFaceUse u;
  u.face = f;
  u.side = side;
  u.volume = inVolume ? f : nullptr;  // only the presence matters
  return KROTopOutwardNormal(u, uv);
}

double Area(KROFace* f) {
  double a = 0.0;
  for (int32_t d = 1; d <= f->GetNbDomains(); ++d) a += static_cast<KROLoop*>(f->GetDomain(d))->CalcArea();
  return a;
}

// A face's area, from the known ones (found once per face).
double KnownArea(KROFace* f, std::map<KROFace*, double>& known) {
  auto it = known.find(f);
  if (it == known.end()) it = known.emplace(f, Area(f)).first;
  return it->second;
}

// A volume face use's normal and interior point, from the known ones when
// given.
KROMathVector KnownUseNormal(KROFace* f, int16_t side, KROMathPoint& at, UseNormals* known) {
  if (!known) return UseNormal(f, side, true, &at);
  auto it = known->find({f, side});
  if (it == known->end()) {
    KROMathPoint p;
    const KROMathVector n = UseNormal(f, side, true, &p);
    it = known->emplace(std::make_pair(f, side), std::make_pair(n, p)).first;
  }
  at = it->second.second;
  return it->second.first;
}

// A cylinder of the geometry, parameters and sense of face a's, long
// enough to carry face b's too: faces on two coincident cylinders of
// different heights are joined on it. Null unless both faces lie on
// cylinders, different ones.
KROSurface* WiderCylinder(KROGeoFactory* factory, KROFace* a, KROFace* b) {
  auto* ca = KROKindCast<KROCylinder>(a->GetSurface());
  auto* cb = KROKindCast<KROCylinder>(b->GetSurface());
  if (!ca || !cb || ca == cb) return nullptr;
  const KROMathAxis axis = ca->GetAxis(), other = cb->GetAxis();
  const KROMathVector along(axis.GetThirdDirection());
  const double shift = (other.GetOrigin() - axis.GetOrigin()) * along;
  const double sense = KROMathVector(other.GetThirdDirection()) * along > 0.0 ? 1.0 : -1.0;
  KROSurLimits la, lb;
  ca->GetLimits(la);
  cb->GetLimits(lb);
  const double b0 = shift + sense * lb.GetVMin(), b1 = shift + sense * lb.GetVMax();
  const double r = ca->GetRadius();
  return factory->CreateCylinder(axis, r, std::min({la.GetVMin(), b0, b1}), std::max({la.GetVMax(), b0, b1}),
                                 la.GetUMin() / r, la.GetUMax() / r);
}

// The faces of a shell about their edges: a pair (edge, face) for each
// use of an edge in a face's boundary, grouped by edge (the groups in the
// order the edges were made, the faces of a group in shell order). The
// order decides which merge is tried first and so the faces left: it
// never depends on where the cells lie in memory.
struct EdgeFaces {
  using Range = std::pair<size_t, size_t>;
  std::vector<std::pair<KROCell*, KROFace*>> uses;
  std::vector<Range> groups;
  void Group() {
    std::stable_sort(uses.begin(), uses.end(), [](const std::pair<KROCell*, KROFace*>& x,
                                                  const std::pair<KROCell*, KROFace*>& y) {
      return x.first->GetPersistentTag() < y.first->GetPersistentTag();
    });
    for (size_t i = 0; i < uses.size();) {
      size_t j = i + 1;
      while (j < uses.size() && uses[j].first == uses[i].first) ++j;
      groups.push_back({i, j});
      i = j;
    }
  }
  bool Holds(const Range& group, const KROFace* face) const {
    for (size_t k = group.first; k < group.second; ++k)
      if (uses[k].second == face) return true;
    return false;
  }
};

// Whether the merged face's area is the sum of the two faces'.
bool AreasAdd(KROFace* merged, KROFace* a, KROFace* b, std::map<KROFace*, double>& areas) {
  const double areaA = KnownArea(a, areas), areaB = KnownArea(b, areas);
  const double scale = std::max(1.0, std::fabs(areaA) + std::fabs(areaB));
  return std::fabs(KnownArea(merged, areas) - areaA - areaB) <= kro_tol::kAccumulatedRounding * scale;
}

// The edges of a face's loops.
std::set<KROCell*> EdgesOf(KROFace* f) {
  std::set<KROCell*> edges;
  std::unique_ptr<KROBoundaryIterator> it(f->CreateBoundaryIterator());
  while (KROCell* e = it->Next())
    if (e->GetDimension() == 1) edges.insert(e);
  return edges;
}

// Whether the merged face keeps every edge of the two faces but those
// between them. The area alone does not tell: on a surface closed both
// ways a loop going once round a period (a whole meridian of a torus) adds
// no area, and a merge through the splitter can lose it.
bool KeepsOuterEdges(KROFace* merged, KROFace* a, KROFace* b) {
  const std::set<KROCell*> kept = EdgesOf(merged), ofA = EdgesOf(a), ofB = EdgesOf(b);
  for (const std::set<KROCell*>* edges : {&ofA, &ofB})
    for (KROCell* e : *edges)
      if (!(ofA.count(e) && ofB.count(e)) && !kept.count(e)) return false;
  return true;
}

}  // namespace

int KROTopCoincidentSupports(KROGeoFactory* factory, KROFace* a, KROFace* b) {
  KROSurface* sa = a->GetSurface();
  KROSurface* sb = b->GetSurface();
  if (!sa || !sb) return 0;
  if (sa == sb) return 1;
  const double tol = factory->GetResolution();
  if (KROKindCast<KROPlane>(sa) && KROKindCast<KROPlane>(sb)) {
    KROMathDirection n1, n2;
    sa->EvaluateNormal(0.0, 0.0, n1);
    sb->EvaluateNormal(0.0, 0.0, n2);
    if (1.0 - std::fabs(KROMathVector(n1) * KROMathVector(n2)) > 1.0 - std::cos(factory->GetResolution(1))) return 0;
    KROMathPoint oa, ob;
    sa->Evaluate(0.0, 0.0, &oa);
    sb->Evaluate(0.0, 0.0, &ob);
    return std::fabs((ob - oa) * KROMathVector(n1)) <= tol ? 1 : 0;
  }
  if (sa->GetTypeCode() != sb->GetTypeCode()) return 0;
  // Two objects of one sphere or torus (bounded: every point within the
  // radii of the origin) are read from their definitions.
  if ((sa->IsATypeOf(KROTypeSphere) || sa->IsATypeOf(KROTypeTorus)) && SameParametrisation(sa, sb, 0.0, tol)) return 1;
  std::unique_ptr<KROIdentical> same(CreateIdentical(factory, sa, sb, 1));
  same->Run();
  return same->IsIdentical() ? 1 : 0;
}

namespace {

// Faces on one support with the same sense: the geometry first, then the
// senses at a point of each face (found once per face use when given).
int SameSupport(KROGeoFactory* factory, KROFace* a, int16_t sideA, KROFace* b, int16_t sideB, UseNormals* known) {
  int16_t oa = 1, ob = 1;
  KROSurface* sa = a->GetSurface(&oa);
  KROSurface* sb = b->GetSurface(&ob);
  if (!sa || !sb) return 0;
  if (sa == sb) return oa * sideA == ob * sideB ? 1 : 0;
  if (!KROTopCoincidentSupports(factory, a, b)) return 0;
  // Two objects of one sphere or torus with one parametrisation have the
  // same normal at the same parameters: the senses are read from the faces'
  // orientations (a point inside a face reaching round a pole or a seam is
  // not needed).
  if ((sa->IsATypeOf(KROTypeSphere) || sa->IsATypeOf(KROTypeTorus)) &&
      SameParametrisation(sa, sb, 0.0, factory->GetResolution()))
    return oa * sideA == ob * sideB ? 1 : 0;
  // A plane has one normal: no point inside the faces is needed.
  if (KROKindCast<KROPlane>(sa) && KROKindCast<KROPlane>(sb)) {
    KROMathDirection da, db;
    a->EvalNormal(KROSurParam(0.0, 0.0), da);
    b->EvalNormal(KROSurParam(0.0, 0.0), db);
    const double sides = (sideA > 0 ? -1.0 : 1.0) * (sideB > 0 ? -1.0 : 1.0);
    return sides * (KROMathVector(da) * KROMathVector(db)) > 0.0 ? 1 : 0;
  }
  KROMathPoint pa, pb;
  const KROMathVector na = KnownUseNormal(a, sideA, pa, known), nb = KnownUseNormal(b, sideB, pb, known);
  return !na.IsNull() && !nb.IsNull() && na * nb > 0.0 ? 1 : 0;
}

}  // namespace

int KROTopSameSupport(KROGeoFactory* factory, KROFace* a, int16_t sideA, KROFace* b, int16_t sideB) {
  return SameSupport(factory, a, sideA, b, sideB, nullptr);
}

int KROTopMergeFaces(KROGeoFactory* factory, KROBody* body, KROPLXJournalList* journal, std::set<KROFace*>* only,
                     const KRODomain* onlyShell, bool seams) {
  int merges = 0;
  // Pairs already found on different supports or not mergeable as one
  // piece: faces never change once made, so they are not tried again after
  // another merge.
  std::set<std::pair<KROFace*, KROFace*>> refused;
  // Each face's normal found once: a merge forgets those of the two faces
  // it replaces (the new face is new to it).
  UseNormals normals;
  // Each face's area found once, forgotten with the face.
  std::map<KROFace*, double> areas;
  for (bool again = true; again;) {
    again = false;
    // Nothing left to merge among the chosen faces.
    if (only && only->size() < 2) break;
    // Shells of the body: those of its volumes and its skins.
    std::vector<std::pair<KRODomain*, KROCell*>> shells;
    for (int32_t i = 1; i <= body->GetNbDomains(); ++i) {
      KRODomain* d = body->GetDomain(i);
      if (!d) continue;
      if (d->GetLowDimension() == 2) shells.push_back({d, nullptr});
      if (d->GetLowDimension() != 3) continue;
      for (int32_t k = 1; k <= d->GetNbCellUses(); ++k) {
        KROCell* v = d->GetCell(k);
        for (int32_t s = 1; v && s <= v->GetNbDomains(); ++s) shells.push_back({v->GetDomain(s), v});
      }
    }
    for (const auto& sh : shells) {
      KRODomain* shell = sh.first;
      if (onlyShell && shell != onlyShell) continue;
      EdgeFaces facesOfEdge;
      std::map<KROFace*, int16_t> sideOf;
      for (int32_t k = 1; k <= shell->GetNbCellUses(); ++k) {
        int16_t side = 1;
        KROCell* c = shell->GetCell(k, &side);
        if (!c || c->GetDimension() != 2) continue;
        KROFace* f = static_cast<KROFace*>(c);
        sideOf[f] = side;
        std::unique_ptr<KROBoundaryIterator> it(f->CreateBoundaryIterator());
        while (KROCell* e = it->Next())
          if (e->GetDimension() == 1) facesOfEdge.uses.push_back({e, f});
      }
      facesOfEdge.Group();
      for (const EdgeFaces::Range& entry : facesOfEdge.groups) {
        if (entry.second - entry.first != 2) continue;
        KROFace* a = facesOfEdge.uses[entry.first].second;
        KROFace* b = facesOfEdge.uses[entry.first + 1].second;
        if (a == b || refused.count({a, b})) continue;
        if (only && (!only->count(a) || !only->count(b))) continue;
        if (!SameSupport(factory, a, sideOf[a], b, sideOf[b], &normals)) {
          refused.insert({a, b});
          continue;
        }
        // Two objects of one torus in different frames (a swept wall and
        // its prolongation, each from its own start): the splitter would
        // carry b's loops into a's parameters, where a's limits need not
        // hold them, and the merged face would cover the wrong part of the
        // torus with the right parametric area. Both faces stay.
        if (a->GetSurface() != b->GetSurface() && KROKindCast<KROTorus>(a->GetSurface()) &&
            !SameParametrisation(a->GetSurface(), b->GetSurface(), 0.0, factory->GetResolution())) {
          refused.insert({a, b});
          continue;
        }
        KROTopFaceCut cut;
        cut.face = a;
        cut.joined.push_back(b);
        // The edges of the two faces may be another body's (a boolean's
        // result holds its operands' uncut cells): their curves stay as
        // they are.
        cut.ownEdgeCurves = true;
        std::vector<KROFace*> merged;
        // Faces of one surface object join their loops directly; the others
        // go through the face splitter, on a's surface, or when b reaches
        // past its limits on a wider one.
        KROFace* joined = nullptr;
        try {
          joined = KROTopJoinFaces(factory, body, a, b, seams);
        } catch (...) {  // the loops refused to join directly: the splitter decides
          joined = nullptr;
        }
        if (joined) merged.push_back(joined);
        KROSurface* wider = nullptr;
        for (int attempt = 0; attempt < 2 && merged.empty(); ++attempt) {
          if (attempt == 1 && !(cut.surface = wider = WiderCylinder(factory, a, b))) break;
          try {
            merged = KROTopSplitFace(factory, body, cut);
          } catch (...) {  // not mergeable as one piece: both faces stay
            merged.clear();
          }
        }
        if (merged.empty()) {
          if (wider) factory->Remove(wider, 0);
          refused.insert({a, b});
          continue;
        }
        // One face covering both, or nothing (two faces of a closed
        // surface meeting along two separate edges make no single face);
        // joined loops cover both faces by construction.
        if (!joined && (merged.size() != 1 || !AreasAdd(merged.front(), a, b, areas) ||
                        !KeepsOuterEdges(merged.front(), a, b))) {
          for (KROFace* m : merged) {
            areas.erase(m);
            factory->Remove(m, 0);
          }
          if (wider) factory->Remove(wider, 0);
          refused.insert({a, b});
          continue;
        }
        KROFace* m = merged.front();
        if (only) {
          only->erase(a);
          only->erase(b);
          only->insert(m);
        }
        const int16_t side = sideOf[a];
        areas.erase(a);
        areas.erase(b);
        // Refusals about the two faces go with them: a face made later may
        // take the place in memory of one of them.
        for (auto it = refused.begin(); it != refused.end();)
          it = it->first == a || it->first == b || it->second == a || it->second == b ? refused.erase(it)
                                                                                      : std::next(it);
        for (auto it = normals.begin(); it != normals.end();)
          it = it->first.first == a || it->first.first == b ? normals.erase(it) : std::next(it);
        if (sh.second) {
          sh.second->RemoveBoundingCell(a, shell);
          sh.second->RemoveBoundingCell(b, shell);
          sh.second->AddBoundingCell(m, side, shell);
        } else {
          shell->RemoveCell(a);
          shell->RemoveCell(b);
          shell->AddCell(m, side);
        }
        if (journal) {
          KROListPtrKROGeometry olds, news;
          olds.Append(a);
          olds.Append(b);
          // The edges between the two faces that the merged face no longer
          // holds and that the journal reported (an edge made where the
          // faces were cut, a contact line) are absorbed with them.
          for (const EdgeFaces::Range& other : facesOfEdge.groups) {
            KROCell* edge = facesOfEdge.uses[other.first].first;
            if (facesOfEdge.Holds(other, a) && facesOfEdge.Holds(other, b) &&
                (!factory->IsValidObject(edge) || !body->HoldsCell(edge)) && journal->SearchReportsAbout(edge))
              olds.Append(edge);
          }
          news.Append(m);
          journal->Report(KROPLXJournal::Absorption, olds, news);
        }
        ++merges;
        again = true;
        break;
      }
      if (again) break;
    }
  }
  return merges;
}

namespace {

KROMathPoint VertexPoint(const KROVertex* v) { return v && v->GetPoint() ? v->GetPoint()->GetMathPoint() : KROMathPoint(); }

// Distance from x to the segment [p, q].
double ToSegment(const KROMathPoint& x, const KROMathPoint& p, const KROMathPoint& q) {
  const KROMathVector d = q - p;
  const double dd = d * d;
  const double s = dd > 0.0 ? std::min(1.0, std::max(0.0, ((x - p) * d) / dd)) : 0.0;
  return (x - (p + d * s)).Norm();
}

// Whether the middle of the edge's curve lies within tol of the segment
// between its vertices: a quick necessary test of straightness.
bool MiddleOnChord(KROEdge* e, double tol) {
  KROEdgeCurve* ec = e->GetCurve();
  KROCrvParam a, b;
  KROVertex *v0 = nullptr, *v1 = nullptr;
  e->GetVertices(&v0, &v1);
  if (!ec || !v0 || !v1 || v0 == v1 || !e->GetVerticesParamsOnEdgeCurve(&a, &b)) return false;
  const KROMathPoint mid = ec->EvalPoint(0.5 * (a.GetParam() + b.GetParam()));
  return ToSegment(mid, VertexPoint(v0), VertexPoint(v1)) <= tol;
}

// Most pieces of an edge's range in the proof below.
constexpr int kMostStraightPieces = 4096;

// Whether every point of the edge's curve between its vertices lies within
// tol of the segment [p, q], proven by pieces: the distance to a segment is
// convex and 1-Lipschitz, so over a piece of length h it stays within the
// larger distance at the piece's ends plus h^2/8 sup |C''| (the curve's
// bound over the piece); pieces are halved until each is proven. A point
// beyond tol refutes; no bound for the curve (rational and offset
// geometry) or the work bound reached answers false: the edge stays.
bool WithinSegment(KROEdge* e, const KROMathPoint& p, const KROMathPoint& q, double tol) {
  KROEdgeCurve* ec = e->GetCurve();
  KROCrvParam a, b;
  if (!ec || !e->GetVerticesParamsOnEdgeCurve(&a, &b)) return false;
  kro_platform::KROCurveSecondBound bounds;
  if (!bounds.Init(ec)) return false;
  auto gap = [&](double t) { return ToSegment(ec->EvalPoint(t), p, q); };
  struct Piece {
    double t0, t1, g0, g1;
  };
  const double lo = std::min(a.GetParam(), b.GetParam()), hi = std::max(a.GetParam(), b.GetParam());
  std::vector<Piece> todo = {{lo, hi, gap(lo), gap(hi)}};
  for (int pieces = 1; !todo.empty();) {
    const Piece c = todo.back();
    todo.pop_back();
    const double ends = std::max(c.g0, c.g1);
    if (ends > tol) return false;
    const double h = c.t1 - c.t0;
    if (ends + 0.125 * h * h * bounds.Over(c.t0, c.t1) <= tol) continue;
    if (++pieces > kMostStraightPieces) return false;
    const double m = 0.5 * (c.t0 + c.t1), gm = gap(m);
    todo.push_back({c.t0, m, c.g0, gm});
    todo.push_back({m, c.t1, gm, c.g1});
  }
  return true;
}

// The parameters on the face's surface of the end `v` (at p) of the edge:
// read from the edge's pcurve on that face, so that the side of a seam the
// face lies on is kept; from the point when the edge has none.
bool EndParams(KROEdge* e, KROFace* face, KROVertex* v, const KROMathPoint& p, double tol, KROSurParam& uv) {
  KROSurface* s = face->GetSurface();
  KROCrvParam ps, pe;
  KROPCurve* pc = e->GetGeometryOnFace(face, 0, nullptr, &ps, &pe);
  if (pc && pc->GetSurface() == s) {
    double r0 = 0.0, r1 = 0.0;
    UseParamsOnPCurve(e, pc, ps, pe, r0, r1);
    KROVertex *v0 = nullptr, *v1 = nullptr;
    e->GetVertices(&v0, &v1);
    KROMathPoint2D m;
    pc->EvaluateUV(v == v0 ? r0 : r1, &m);
    KROMathPoint q;
    s->Evaluate(m.GetX(), m.GetY(), &q);
    if (q.DistanceTo(p) <= tol) {
      uv = KROSurParam(m.GetX(), m.GetY());
      return true;
    }
  }
  double d = 0.0;
  return s && s->GetParamOfPoint(p, uv, nullptr, &d) && d <= tol;
}

// The uses of an edge in the loops of a face: (loop, rank, orientation).
struct Use {
  KRODomain* loop;
  int32_t rank;
  int16_t orientation;
};

std::vector<Use> UsesIn(KROFace* face, KROEdge* e) {
  std::vector<Use> uses;
  for (int32_t d = 1; d <= face->GetNbDomains(); ++d) {
    KRODomain* loop = face->GetDomain(d);
    for (int32_t r = 1; r <= loop->GetNbCellUses(); ++r) {
      int16_t o = 1;
      if (loop->GetCell(r, &o) == e) uses.push_back({loop, r, o});
    }
  }
  return uses;
}

// The faces two edges both bound in the body (the same ones, each edge used
// once in each), none held by an untouched body; false otherwise.
bool SharedFaces(KROBody* body, KROEdge* e1, KROEdge* e2, const std::vector<const KROBody*>* untouched,
                 std::vector<KROFace*>& faces) {
  KROListPtrKROCell faces1, faces2;
  e1->GetBnddFaces(body, faces1);
  e2->GetBnddFaces(body, faces2);
  if (faces1.Size() == 0 || faces1.Size() != faces2.Size()) return false;
  for (int k = 1; k <= faces1.Size(); ++k) {
    auto* face = static_cast<KROFace*>(faces1[k]);
    if (faces2.Locate(face) <= 0 || UsesIn(face, e1).size() != 1 || UsesIn(face, e2).size() != 1) return false;
    if (untouched)
      for (const KROBody* other : *untouched)
        if (other && other->HoldsCell(face)) return false;
    faces.push_back(face);
  }
  return true;
}

// Puts one new edge on `ec` in place of e1 and e2 (meeting at v, their far
// ends va on e1 and vb on e2) in every loop of the faces, with its pcurve
// on each face, and reports the merge as an absorption of the two (and of
// v when the journal names it); with `namedOnly`, of those of the two the
// journal already names, and not at all when it names neither. The new
// edge runs from va to vb along its curve, or from vb to va when
// `reversed`.
void ReplaceByMergedEdge(KROGeoFactory* factory, KROBody* body, KROPLXJournalList* journal, KROEdgeCurve* ec,
                         KROEdge* e1, KROEdge* e2, KROVertex* v, KROVertex* va, KROVertex* vb, bool reversed,
                         const std::vector<KROFace*>& faces, const std::vector<KROCurve*>& pcurves,
                         std::set<KROEdge*>* only, bool namedOnly) {
  KROVertex *a0 = nullptr, *a1 = nullptr;
  e1->GetVertices(&a0, &a1);
  KROPointOnEdgeCurve* p0 = factory->CreatePointOnEdgeCurve(ec, ec->GetStartParam(), ec);
  KROPointOnEdgeCurve* p1 = factory->CreatePointOnEdgeCurve(ec, ec->GetEndParam(), ec);
  KROEdge* e = body->CreateEdge();
  e->SetCurve(ec, 1);
  e->AddBoundingCell(reversed ? vb : va, 1, nullptr, p0);
  e->AddBoundingCell(reversed ? va : vb, -1, nullptr, p1);
  for (size_t k = 0; k < faces.size(); ++k) {
    KROFace* face = faces[k];
    const Use u1 = UsesIn(face, e1).front();
    // The loop runs from va to vb along e1 when e1 leaves va there.
    const bool e1FromVa = (u1.orientation > 0) == (a0 == va);
    const int16_t o = e1FromVa != reversed ? 1 : -1;
    KRODomain* loop = u1.loop;
    loop->RemoveCell(e1);
    const Use u2 = UsesIn(face, e2).front();
    loop->RemoveCell(e2);
    const int32_t at = std::min(u1.rank, u2.rank);
    KROPCurve* pc = static_cast<KROPCurve*>(pcurves[k]);
    e->SetGeometryOnFace(face, o, pc, p0, p1);
    loop->InsertAt(std::min(at, loop->GetNbCellUses() + 1), e, o);
  }
  if (journal) {
    KROListPtrKROGeometry olds, news;
    // A journal held by an operator's caller names what the caller reported.
    const auto named = [&](const KROGeometry* object) {
      for (const KROPLXJournalList* j = journal; j; j = j->GetParent())
        if (j->SearchReportsAbout(object)) return true;
      return false;
    };
    for (KROEdge* piece : {e1, e2})
      if (!namedOnly || named(piece)) olds.Append(piece);
    // The vertex between them goes with them when the journal reported
    // it (a vertex made where the edge was cut).
    if (olds.Size() > 0 && (namedOnly ? named(v) : journal->SearchReportsAbout(v) != 0)) olds.Append(v);
    news.Append(e);
    if (olds.Size() > 0) journal->Report(KROPLXJournal::Absorption, olds, news);
  }
  if (only) {
    only->erase(e1);
    only->erase(e2);
    only->insert(e);
  }
}

void DropCurves(KROGeoFactory* factory, const std::vector<KROCurve*>& curves) {
  for (KROCurve* c : curves) factory->Remove(c, 0);
}

// The edge curve merging the pcurves, or null with the pcurves removed
// when the factory refuses them.
KROEdgeCurve* MergedCurveOrDropped(KROGeoFactory* factory, const std::vector<KROCurve*>& pcurves,
                                   const int16_t* orientations, double tolerance) {
  KROEdgeCurve* ec = nullptr;
  try {
    ec = factory->CreateMergedCurve(static_cast<int>(pcurves.size()), pcurves.data(), orientations, tolerance);
  } catch (KROErrorThrow&) {
    ec = nullptr;
  }
  if (!ec) DropCurves(factory, pcurves);
  return ec;
}

}  // namespace

int KROTopMergeEdges(KROGeoFactory* factory, KROBody* body, KROPLXJournalList* journal,
                     const std::vector<const KROBody*>* untouched, std::set<KROEdge*>* only,
                     const std::set<const KROCell*>* at) {
  const double tol = factory->GetResolution();
  int merges = 0;
  for (bool again = true; again;) {
    again = false;
    KROListPtrKROCell vertices;
    body->GetAllCells(vertices, 0);
    for (int i = 1; i <= vertices.Size() && !again; ++i) {
      KROVertex* v = static_cast<KROVertex*>(vertices[i]);
      if (at && !at->count(v)) continue;
      KROListPtrKROCell edges;
      v->GetBnddCells(body, edges, 1);
      if (edges.Size() != 2) continue;
      KROEdge* e1 = static_cast<KROEdge*>(edges[1]);
      KROEdge* e2 = static_cast<KROEdge*>(edges[2]);
      if (e1 == e2 || (only && (!only->count(e1) || !only->count(e2))) || !MiddleOnChord(e1, tol) ||
          !MiddleOnChord(e2, tol))
        continue;
      KROVertex *a0 = nullptr, *a1 = nullptr, *b0 = nullptr, *b1 = nullptr;
      e1->GetVertices(&a0, &a1);
      e2->GetVertices(&b0, &b1);
      KROVertex* va = a0 == v ? a1 : a0;  // far end of e1
      KROVertex* vb = b0 == v ? b1 : b0;  // far end of e2
      if (va == vb || va == v || vb == v) continue;
      const KROMathPoint pa = VertexPoint(va), pb = VertexPoint(vb), pv = VertexPoint(v);
      const KROMathVector axis = pb - pa;
      const double len = axis.Norm();
      if (len <= tol || ((pv - pa) ^ axis).Norm() / len > tol || (pv - pa) * axis <= 0.0 || (pb - pv) * axis <= 0.0)
        continue;
      // Both edges lie within the resolution of the line that replaces
      // them, proven.
      if (!WithinSegment(e1, pa, pb, tol) || !WithinSegment(e2, pa, pb, tol)) continue;
      std::vector<KROFace*> faces;
      if (!SharedFaces(body, e1, e2, untouched, faces)) continue;
      // Line pcurves from va to vb on every face's surface.
      std::vector<KROCurve*> pcurves;
      bool ok = true;
      for (size_t k = 0; k < faces.size() && ok; ++k) {
        KROSurface* s = faces[k]->GetSurface();
        KROSurParam ua, ub;
        ok = s && EndParams(e1, faces[k], va, pa, tol, ua) && EndParams(e2, faces[k], vb, pb, tol, ub);
        if (ok) pcurves.push_back(factory->CreatePLine(ua, ub, s));
      }
      if (!ok) {
        for (KROCurve* c : pcurves) factory->Remove(c, 0);
        continue;
      }
      // The factory proves the lines on the faces run together within the
      // resolution, or refuses them: then the edges stay as they are (two
      // arcs of a ball's closing meridian meeting at its pole are straight
      // to the resolution, but the lines on its two faces run across the
      // parameter window from opposite sides of it).
      KROEdgeCurve* ec = MergedCurveOrDropped(factory, pcurves, nullptr, 0.0);
      if (!ec) continue;
      ReplaceByMergedEdge(factory, body, journal, ec, e1, e2, v, va, vb, false, faces, pcurves, only, false);
      ++merges;
      again = true;
    }
  }
  return merges;
}

namespace {

// A circle in space: its centre, the unit normal of its plane, its radius.
struct SpaceCircle {
  KROMathPoint centre;
  KROMathVector normal;
  double radius = 0.0;
};

// The parameters on its surface of the pcurve of an edge's use in a face
// at the edge's start and end vertices, and at the middle of the use.
struct UseOnFace {
  KROPCurve* pcurve = nullptr;
  KROSurParam start, middle, end;
};

bool ReadUse(KROEdge* e, KROFace* face, UseOnFace& use) {
  KROCrvParam ps, pe;
  use.pcurve = e->GetGeometryOnFace(face, 0, nullptr, &ps, &pe);
  if (!use.pcurve || use.pcurve->GetSurface() != face->GetSurface()) return false;
  double r0 = 0.0, r1 = 0.0;
  UseParamsOnPCurve(e, use.pcurve, ps, pe, r0, r1);
  KROMathPoint2D a, m, b;
  use.pcurve->EvaluateUV(r0, &a);
  use.pcurve->EvaluateUV(0.5 * (r0 + r1), &m);
  use.pcurve->EvaluateUV(r1, &b);
  use.start = KROSurParam(a.GetX(), a.GetY());
  use.middle = KROSurParam(m.GetX(), m.GetY());
  use.end = KROSurParam(b.GetX(), b.GetY());
  return true;
}

KROMathPoint At(KROSurface* s, const KROSurParam& uv) {
  KROMathPoint p;
  s->Evaluate(uv.GetU(), uv.GetV(), &p);
  return p;
}

// The circle a use's pcurve runs on, where its kind makes its image one: a
// circle of a plane's parameters (a plane's parameters are lengths along
// two orthonormal directions), or a line on a cylinder or cone whose ends
// lie at one height on the axis and one distance from it (along a line of
// their parameters both change linearly, so then neither changes).
bool CircleOfUse(const UseOnFace& use, double tol, SpaceCircle& circle) {
  KROSurface* s = use.pcurve->GetSurface();
  if (const auto* pc = KROKindCast<KROPCircle>(use.pcurve)) {
    const auto* plane = KROKindCast<KROPlane>(s);
    if (!plane) return false;
    circle.centre = At(s, pc->GetCenter());
    circle.normal = KROMathVector(plane->GetNormal());
    circle.radius = pc->GetRadius();
    return true;
  }
  if (!KROKindCast<KROPLine>(use.pcurve) || !(KROKindCast<KROCylinder>(s) || KROKindCast<KROCone>(s))) return false;
  const KROMathAxis axis = static_cast<const KROAxialSurface*>(s)->GetAxis();
  const KROMathVector along(axis.GetThirdDirection());
  const KROMathPoint a = At(s, use.start), b = At(s, use.end);
  const double ha = KROMathVector(a - axis.GetOrigin()) * along, hb = KROMathVector(b - axis.GetOrigin()) * along;
  const KROMathPoint ca = axis.GetOrigin() + along * ha, cb = axis.GetOrigin() + along * hb;
  const double ra = a.DistanceTo(ca), rb = b.DistanceTo(cb);
  if (std::fabs(ha - hb) > tol || std::fabs(ra - rb) > tol || ra <= tol) return false;
  circle.centre = ca;
  circle.normal = along;
  circle.radius = ra;
  return true;
}

bool SameCircle(const SpaceCircle& a, const SpaceCircle& b, double tol) {
  return a.centre.DistanceTo(b.centre) <= tol && std::fabs(a.radius - b.radius) <= tol &&
         (a.normal ^ b.normal).Norm() * std::max(a.radius, b.radius) <= tol;
}

double Angle(const KROSurParam& centre, const KROSurParam& p) {
  return std::atan2(p.GetV() - centre.GetV(), p.GetU() - centre.GetU());
}

// The signed turn of a circle's use from its start through its middle to
// its end (each half less than half a turn).
double Turn(const KROSurParam& centre, const UseOnFace& use) {
  const double a = Angle(centre, use.start), m = Angle(centre, use.middle), b = Angle(centre, use.end);
  return std::remainder(m - a, 2.0 * KROPI) + std::remainder(b - m, 2.0 * KROPI);
}

// One pcurve on the face's surface for the uses of e1 (from va to v) and e2
// (from v to vb), run from va to vb (`orientation` +1) or against
// (-1): a line for two collinear lines, a circle for two arcs of one
// circle of the parameters. e2's use is first moved by the difference of
// the two uses' parameters at v, so that across a seam of the surface the
// joined pcurve carries on where e1's leaves off (the move must keep its
// points where they are). Null where the uses do not join this way.
KROCurve* JoinedPCurve(KROGeoFactory* factory, const UseOnFace& u1, const UseOnFace& u2, bool closes, double tol,
                       int16_t& orientation) {
  KROSurface* s = u1.pcurve->GetSurface();
  if (u2.pcurve->GetSurface() != s) return nullptr;
  const double du = u1.end.GetU() - u2.start.GetU(), dv = u1.end.GetV() - u2.start.GetV();
  const auto moved = [&](const KROSurParam& p) { return KROSurParam(p.GetU() + du, p.GetV() + dv); };
  if (At(s, moved(u2.end)).DistanceTo(At(s, u2.end)) > tol || At(s, moved(u2.middle)).DistanceTo(At(s, u2.middle)) > tol)
    return nullptr;
  orientation = 1;
  const auto* c1 = KROKindCast<KROPCircle>(u1.pcurve);
  const auto* c2 = KROKindCast<KROPCircle>(u2.pcurve);
  if (KROKindCast<KROPLine>(u1.pcurve) && KROKindCast<KROPLine>(u2.pcurve)) {
    // The two lines turn nowhere but at v: v, moved onto the joined line,
    // stays within the resolution of where it is.
    const KROSurParam a = u1.start, m = u1.end, b = moved(u2.end);
    const KROMathVector2D d1(m.GetU() - a.GetU(), m.GetV() - a.GetV()), d2(b.GetU() - m.GetU(), b.GetV() - m.GetV());
    const KROMathVector2D d = d1 + d2;
    const double dd = d * d;
    if (d1 * d2 <= 0.0 || dd <= 0.0) return nullptr;
    const double f = (d1 * d) / dd;
    const KROSurParam foot(a.GetU() + d.GetX() * f, a.GetV() + d.GetY() * f);
    if (At(s, foot).DistanceTo(At(s, m)) > tol) return nullptr;
    return factory->CreatePLine(a, b, s);
  }
  if (!c1 || !c2 || std::fabs(c1->GetRadius() - c2->GetRadius()) > tol) return nullptr;
  const KROSurParam centre = c1->GetCenter(), other = moved(c2->GetCenter());
  if (std::hypot(centre.GetU() - other.GetU(), centre.GetV() - other.GetV()) > tol) return nullptr;
  const double t1 = Turn(centre, u1), t2 = Turn(centre, u2);
  double turn = t1 + t2;
  const double slack = tol / c1->GetRadius();
  if (t1 * t2 <= 0.0 || std::fabs(turn) > 2.0 * KROPI + slack) return nullptr;
  // A circle closing on itself turns exactly once; a piece that does not
  // close stops short of a turn.
  if (closes != (std::fabs(turn) >= 2.0 * KROPI - slack)) return nullptr;
  if (closes) turn = std::copysign(2.0 * KROPI, turn);
  const double from = Angle(centre, u1.start);
  if (turn > 0.0) return factory->CreatePCircle(c1->GetRadius(), centre, from, from + turn, s);
  orientation = -1;
  return factory->CreatePCircle(c1->GetRadius(), centre, from + turn, from, s);
}

}  // namespace

int KROTopMergeCircularEdges(KROGeoFactory* factory, KROBody* body, KROPLXJournalList* journal,
                             const std::vector<const KROBody*>* untouched, std::set<KROEdge*>* only) {
  const double tol = factory->GetResolution();
  int merges = 0;
  for (bool again = true; again;) {
    again = false;
    KROListPtrKROCell vertices;
    body->GetAllCells(vertices, 0);
    for (int i = 1; i <= vertices.Size() && !again; ++i) {
      KROVertex* v = static_cast<KROVertex*>(vertices[i]);
      KROListPtrKROCell edges;
      v->GetBnddCells(body, edges, 1);
      if (edges.Size() != 2) continue;
      KROEdge* e1 = static_cast<KROEdge*>(edges[1]);
      KROEdge* e2 = static_cast<KROEdge*>(edges[2]);
      if (e1 == e2 || (only && (!only->count(e1) || !only->count(e2)))) continue;
      KROVertex *a0 = nullptr, *a1 = nullptr, *b0 = nullptr, *b1 = nullptr;
      e1->GetVertices(&a0, &a1);
      e2->GetVertices(&b0, &b1);
      KROVertex* va = a0 == v ? a1 : a0;  // far end of e1
      KROVertex* vb = b0 == v ? b1 : b0;  // far end of e2
      if (!va || !vb || va == v || vb == v) continue;
      // Two pieces of one circle from a vertex round to it again close it.
      const bool closes = va == vb;
      std::vector<KROFace*> faces;
      if (!SharedFaces(body, e1, e2, untouched, faces)) continue;
      // Each use read from va through v to vb; both edges on one circle,
      // which every use of either runs on where its kind shows it.
      std::vector<UseOnFace> uses1(faces.size()), uses2(faces.size());
      bool ok = true;
      bool found = false;
      SpaceCircle circle;
      for (size_t k = 0; k < faces.size() && ok; ++k) {
        ok = ReadUse(e1, faces[k], uses1[k]) && ReadUse(e2, faces[k], uses2[k]);
        if (!ok) break;
        if (a0 == v) std::swap(uses1[k].start, uses1[k].end);
        if (b0 != v) std::swap(uses2[k].start, uses2[k].end);
        for (const UseOnFace* use : {&uses1[k], &uses2[k]}) {
          SpaceCircle c;
          if (!CircleOfUse(*use, tol, c)) continue;
          ok = ok && (!found || SameCircle(circle, c, tol));
          if (!found) circle = c;
          found = true;
        }
      }
      // Both edges known to lie on the circle: each shows it on some face.
      for (KROEdge* e : {e1, e2}) {
        bool shown = false;
        for (size_t k = 0; k < faces.size() && ok && !shown; ++k) {
          SpaceCircle c;
          shown = CircleOfUse(e == e1 ? uses1[k] : uses2[k], tol, c);
        }
        ok = ok && shown;
      }
      if (!ok || !found) continue;
      std::vector<KROCurve*> pcurves;
      std::vector<int16_t> orientations;
      for (size_t k = 0; k < faces.size() && ok; ++k) {
        int16_t o = 1;
        KROCurve* pc = JoinedPCurve(factory, uses1[k], uses2[k], closes, tol, o);
        ok = pc != nullptr;
        if (ok) {
          pcurves.push_back(pc);
          orientations.push_back(o);
        }
      }
      // The edge runs along its first pcurve: against it, from vb to va.
      const bool reversed = ok && orientations.front() < 0;
      for (int16_t& o : orientations) o = static_cast<int16_t>(reversed ? -o : o);
      // The factory measures the pcurves' images against the first.
      KROEdgeCurve* ec = ok ? MergedCurveOrDropped(factory, pcurves, orientations.data(), tol) : nullptr;
      if (!ec) {
        if (!ok) DropCurves(factory, pcurves);
        continue;
      }
      ReplaceByMergedEdge(factory, body, journal, ec, e1, e2, v, va, vb, reversed, faces, pcurves, only, true);
      ++merges;
      again = true;
    }
  }
  return merges;
}

}  // namespace kro_topoops
