// Joining of two faces on one surface object along their shared edges,
// without the face splitter: every use of an edge the two faces do not share
// keeps its pcurve and side; the uses of each loop between two shared edges
// make a run, and runs are chained head to tail (a run ending at a vertex
// goes on with the run leaving that vertex at the same place of the
// parameter plane, or across a pole) into the new loops. Loops without a
// shared edge are kept as they are. The outer loop is the kept outer loop,
// the single new loop, or the new loop of positive exact area on a plane.
// Whatever does not fit (a shared edge used twice, a shared edge whose two
// pcurves lie a period apart, a run that cannot be chained in one way, a
// loop of no exact area) answers null: the caller merges through the face
// splitter instead.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROKernelTolerances.h"
#include "KROKindCast.h"
#include "KROLoop.h"
#include "KROMathPoint.h"
#include "KROMathPoint2D.h"
#include "KROPCurve.h"
#include "KROPCurveRun.h"
#include "KROPlane.h"
#include "KROPoint.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopEdgeGeometry.h"
#include "KROTopSimplify.h"
#include "KROVertex.h"

namespace kro_topoops {

namespace {

// A use of an edge in a loop, run the way the loop runs: its pcurve from
// parameter t0 (at vertex `from`, place uv0) to t1 (at `to`, place uv1).
struct JoinUse {
  KROEdge* edge = nullptr;
  int16_t side = 1;
  KROPCurve* pcurve = nullptr;
  // The use's own end points (on an edge curve of its own when the edge's
  // curve does not hold the pcurve), null when it has none.
  KROPointOnEdgeCurve* p0 = nullptr;
  KROPointOnEdgeCurve* p1 = nullptr;
  double t0 = 0.0, t1 = 0.0;
  KROVertex* from = nullptr;
  KROVertex* to = nullptr;
  KROMathPoint2D uv0, uv1;
};

struct JoinLoop {
  std::vector<JoinUse> uses;
  int16_t location = 1;
  bool touched = false;  // holds a shared edge
};

// The parameters on a pcurve of the edge's start and end vertices when the
// pcurve spans the edge exactly: its limits' ends at the two distinct
// vertices, less than a period apart (read without mapping the vertices'
// points onto the pcurve).
bool EndsAtLimits(const KROPCurve* pcurve, const KROVertex* v0, const KROVertex* v1, double resolution, double& r0,
                  double& r1) {
  if (!v0 || !v1 || v0 == v1 || !v0->GetPoint() || !v1->GetPoint()) return false;
  KROCrvLimits limits;
  pcurve->GetLimits(limits);
  const double lo = limits.GetLowValue(), hi = limits.GetHighValue();
  if (pcurve->IsPeriodic() && hi - lo >= pcurve->GetPeriod()) return false;
  const KROMathPoint p0 = v0->GetPoint()->GetMathPoint(), p1 = v1->GetPoint()->GetMathPoint();
  if (p0.DistanceTo(p1) <= resolution) return false;
  KROMathPoint a, b;
  pcurve->Evaluate(lo, &a);
  pcurve->Evaluate(hi, &b);
  if (a.DistanceTo(p0) <= resolution && b.DistanceTo(p1) <= resolution) {
    r0 = lo;
    r1 = hi;
    return true;
  }
  if (a.DistanceTo(p1) <= resolution && b.DistanceTo(p0) <= resolution) {
    r0 = hi;
    r1 = lo;
    return true;
  }
  return false;
}

// The uses of the loops of a face on `surface`; false when a use has no
// pcurve on it or the face holds other domains (isolated vertices).
bool ReadLoops(KROFace* face, KROSurface* surface, double resolution, std::vector<JoinLoop>& loops) {
  for (int32_t d = 1; d <= face->GetNbDomains(); ++d) {
    KRODomain* domain = face->GetDomain(d);
    if (!domain || domain->GetLowDimension() != 1) return false;
    JoinLoop loop;
    loop.location = domain->GetLocation();
    for (int32_t r = 1; r <= domain->GetNbCellUses(); ++r) {
      JoinUse u;
      u.edge = static_cast<KROEdge*>(domain->GetCell(r, &u.side));
      u.pcurve = u.edge->GetGeometryOnFace(face, u.side);
      if (!u.pcurve || u.pcurve->GetSurface() != surface) return false;
      u.edge->GetPointsOnFace(face, u.side, &u.p0, &u.p1);
      KROVertex *v0 = nullptr, *v1 = nullptr;
      u.edge->GetVertices(&v0, &v1);
      double r0 = 0.0, r1 = 0.0;
      if (!EndsAtLimits(u.pcurve, v0, v1, resolution, r0, r1)) {
        KROCrvParam ps, pe;
        u.edge->GetGeometryOnFace(face, u.side, nullptr, &ps, &pe);
        UseParamsOnPCurve(u.edge, u.pcurve, ps, pe, r0, r1);
      }
      u.t0 = u.side > 0 ? r0 : r1;
      u.t1 = u.side > 0 ? r1 : r0;
      u.from = u.side > 0 ? v0 : v1;
      u.to = u.side > 0 ? v1 : v0;
      if (!u.from || !u.to) return false;
      u.pcurve->EvaluateUV(u.t0, &u.uv0);
      u.pcurve->EvaluateUV(u.t1, &u.uv1);
      loop.uses.push_back(u);
    }
    if (loop.uses.empty()) return false;
    loops.push_back(std::move(loop));
  }
  return !loops.empty();
}

// Two places of the parameter plane are one point of the surface with
// nothing between them: equal up to rounding, or the ends of a side that
// collapses to a pole (not two places a period apart).
bool SamePlace(const KROSurface* surface, const KROMathPoint2D& p, const KROMathPoint2D& q) {
  const double du = std::fabs(p.GetX() - q.GetX()), dv = std::fabs(p.GetY() - q.GetY());
  const double scale = 1.0 + std::fabs(p.GetX()) + std::fabs(p.GetY());
  if (du + dv <= kro_tol::kRelativeRounding * scale) return true;
  return surface->IsDegenerateSide(KROSurParam(p.GetX(), p.GetY()), KROSurParam(q.GetX(), q.GetY())) != 0;
}

// Three pairs of places of one point each (within the resolution in
// space), a whole number of periods apart in one periodic direction, the
// same number for each pair and not none.
bool PeriodApart(const KROSurface* surface, double resolution, const KROMathPoint2D& p0, const KROMathPoint2D& q0,
                 const KROMathPoint2D& p1, const KROMathPoint2D& q1, const KROMathPoint2D& p2,
                 const KROMathPoint2D& q2) {
  const KROMathPoint2D* pairs[3][2] = {{&p0, &q0}, {&p1, &q1}, {&p2, &q2}};
  for (int direction = 0; direction < 2; ++direction) {
    const bool periodic = (direction == 0 ? surface->IsUPeriodic() : surface->IsVPeriodic()) != 0;
    const double period = direction == 0 ? surface->GetUPeriod() : surface->GetVPeriod();
    if (!periodic || !(period > 0.0)) continue;
    double turns = 0.0;
    bool apart = true;
    for (int k = 0; k < 3 && apart; ++k) {
      const KROMathPoint2D& p = *pairs[k][0];
      const KROMathPoint2D& q = *pairs[k][1];
      const double n = std::round(((direction == 0 ? p.GetX() - q.GetX() : p.GetY() - q.GetY())) / period);
      if (k == 0) turns = n;
      apart = n != 0.0 && n == turns &&
              surface->EvalPoint(KROSurParam(p.GetX(), p.GetY()))
                      .DistanceTo(surface->EvalPoint(KROSurParam(q.GetX(), q.GetY()))) <= resolution;
    }
    if (apart) return true;
  }
  return false;
}

// A stretch of a loop between two shared edges: uses [first, first + count)
// of the loop, wrapping round.
struct Run {
  const JoinLoop* loop = nullptr;
  size_t first = 0, count = 0;
  const JoinUse& Use(size_t k) const { return loop->uses[(first + k) % loop->uses.size()]; }
  const JoinUse& Front() const { return Use(0); }
  const JoinUse& Back() const { return Use(count - 1); }
};

// The exact signed area of a loop of lines and circles on a plane (times
// the face's orientation); false for any other pcurve.
bool ExactArea(const std::vector<const JoinUse*>& uses, int16_t orientation, double& area) {
  area = 0.0;
  for (const JoinUse* u : uses) {
    KROPCurveRun run;
    if (!KROExactPCurveRun(u->pcurve, u->t0, u->t1, run)) return false;
    area += run.udv;
  }
  area *= orientation;
  return true;
}

// The new face's loops: the outer one first (kept or new), then the kept
// inner loops, then the new inner ones.
void BuildLoops(KROBody* body, KROFace* face, KROSurface* surface, int16_t orientation,
                const std::vector<JoinLoop>& loops, const std::vector<size_t>& kept, int outerKept,
                const std::vector<std::vector<const JoinUse*>>& joined, int outerNew) {
  face->SetSurface(surface, orientation);
  auto addLoop = [&](int16_t location, const std::vector<const JoinUse*>& uses) {
    KROLoop* loop = body->CreateLoop(location);
    face->AddDomain(loop);
    for (const JoinUse* u : uses) {
      KROPointOnEdgeCurve *p0 = u->p0, *p1 = u->p1;
      if (!p0 || !p1) u->edge->GetVerticesPointsOnEdgeCurve(&p0, &p1);
      // The use first, then its geometry on it: nothing stays pending on
      // the edge, which another body may hold.
      face->AddBoundingCell(u->edge, u->side, loop, u->pcurve);
      u->edge->SetGeometryOnFace(face, u->side, u->pcurve, p0, p1);
    }
    loop->Done();
  };
  auto keptUses = [&](size_t l) {
    std::vector<const JoinUse*> uses;
    for (const JoinUse& u : loops[l].uses) uses.push_back(&u);
    return uses;
  };
  if (outerKept >= 0) addLoop(1, keptUses(static_cast<size_t>(outerKept)));
  if (outerNew >= 0) addLoop(1, joined[static_cast<size_t>(outerNew)]);
  for (size_t k : kept)
    if (static_cast<int>(k) != outerKept) addLoop(-1, keptUses(k));
  for (size_t j = 0; j < joined.size(); ++j)
    if (static_cast<int>(j) != outerNew) addLoop(-1, joined[j]);
}

}  // namespace

KROFace* KROTopJoinFaces(KROGeoFactory* factory, KROBody* body, KROFace* a, KROFace* b, bool seams) {
  if (!factory || !body || !a || !b || a == b) return nullptr;
  int16_t oa = 1, ob = 1;
  KROSurface* surface = a->GetSurface(&oa);
  if (!surface || b->GetSurface(&ob) != surface) return nullptr;
  if (oa == 0) oa = 1;
  if (ob == 0) ob = 1;
  if (oa != ob) return nullptr;
  std::vector<JoinLoop> loops;
  const double resolution = factory->GetResolution();
  if (!ReadLoops(a, surface, resolution, loops)) return nullptr;
  const size_t loopsOfA = loops.size();
  if (!ReadLoops(b, surface, resolution, loops)) return nullptr;

  // Edges used by both faces: once in each, run both ways, along one pcurve
  // place (an edge the faces hold on two sides of a seam stays for the
  // splitter).
  struct Uses {
    const JoinUse* inA = nullptr;
    const JoinUse* inB = nullptr;
    int countA = 0, countB = 0;
  };
  std::map<const KROEdge*, Uses> byEdge;
  for (size_t l = 0; l < loops.size(); ++l)
    for (const JoinUse& u : loops[l].uses) {
      Uses& e = byEdge[u.edge];
      if (l < loopsOfA) {
        e.inA = &u;
        ++e.countA;
      } else {
        e.inB = &u;
        ++e.countB;
      }
    }
  bool anyShared = false;
  // Edges shared across a seam, kept as the new face's seams.
  std::set<const KROEdge*> seamEdges;
  for (const auto& entry : byEdge) {
    const Uses& e = entry.second;
    if (!e.countA || !e.countB) continue;
    if (e.countA != 1 || e.countB != 1 || e.inA->side == e.inB->side) return nullptr;
    KROMathPoint2D ma, mb;
    e.inA->pcurve->EvaluateUV(0.5 * (e.inA->t0 + e.inA->t1), &ma);
    e.inB->pcurve->EvaluateUV(0.5 * (e.inB->t0 + e.inB->t1), &mb);
    if (SamePlace(surface, e.inA->uv0, e.inB->uv1) && SamePlace(surface, e.inA->uv1, e.inB->uv0) &&
        SamePlace(surface, ma, mb)) {
      anyShared = true;
      continue;
    }
    if (!seams || !PeriodApart(surface, resolution, e.inA->uv0, e.inB->uv1, e.inA->uv1, e.inB->uv0, ma, mb)) return nullptr;
    seamEdges.insert(entry.first);
  }
  if (!anyShared) return nullptr;
  auto shared = [&](const JoinUse& u) {
    const Uses& e = byEdge.find(u.edge)->second;
    return e.countA && e.countB && !seamEdges.count(u.edge);
  };

  // The runs of the loops holding a shared edge; the loops without one are
  // kept.
  std::vector<Run> runs;
  std::vector<size_t> kept;
  for (size_t l = 0; l < loops.size(); ++l) {
    JoinLoop& loop = loops[l];
    const size_t n = loop.uses.size();
    for (const JoinUse& u : loop.uses) loop.touched = loop.touched || shared(u);
    if (!loop.touched) {
      kept.push_back(l);
      continue;
    }
    for (size_t k = 0; k < n; ++k) {
      // A run starts after a shared use.
      if (shared(loop.uses[k]) || !shared(loop.uses[(k + n - 1) % n])) continue;
      Run run;
      run.loop = &loop;
      run.first = k;
      while (run.count < n && !shared(loop.uses[(k + run.count) % n])) ++run.count;
      runs.push_back(run);
    }
  }

  // Chain the runs: the run after one is the only run leaving its end
  // vertex at the same place.
  std::vector<std::vector<const JoinUse*>> joined;
  std::vector<bool> used(runs.size(), false);
  for (size_t start = 0; start < runs.size(); ++start) {
    if (used[start]) continue;
    std::vector<const JoinUse*> chain;
    for (size_t r = start;;) {
      used[r] = true;
      for (size_t k = 0; k < runs[r].count; ++k) chain.push_back(&runs[r].Use(k));
      const JoinUse& end = runs[r].Back();
      size_t next = runs.size();
      for (size_t c = 0; c < runs.size(); ++c) {
        const JoinUse& front = runs[c].Front();
        if (front.from != end.to || !SamePlace(surface, end.uv1, front.uv0)) continue;
        if (next != runs.size()) return nullptr;  // two ways on
        next = c;
      }
      if (next == runs.size()) return nullptr;
      if (next == start) break;
      if (used[next]) return nullptr;  // joins another chain midway
      r = next;
    }
    joined.push_back(std::move(chain));
  }

  // The outer loop: a kept one, else the only new one, else the one new
  // loop of positive exact area.
  int outerKept = -1;
  for (size_t k : kept)
    if (loops[k].location == 1) {
      if (outerKept >= 0) return nullptr;
      outerKept = static_cast<int>(k);
    }
  int outerNew = -1;
  if (outerKept < 0) {
    if (joined.size() == 1) {
      outerNew = 0;
    } else {
      if (!KROKindCast<KROPlane>(surface)) return nullptr;
      for (size_t j = 0; j < joined.size(); ++j) {
        double area = 0.0;
        if (!ExactArea(joined[j], oa, area)) return nullptr;
        if (area <= 0.0) continue;
        if (outerNew >= 0) return nullptr;
        outerNew = static_cast<int>(j);
      }
      if (outerNew < 0) return nullptr;
    }
  }

  KROFace* face = body->CreateFace();
  try {
    BuildLoops(body, face, surface, oa, loops, kept, outerKept, joined, outerNew);
  } catch (...) {  // the edges refused to join: the face goes, and the splitter decides
    factory->Remove(face, 0);
    return nullptr;
  }
  return face;
}

}  // namespace kro_topoops
