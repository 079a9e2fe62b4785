// Crossings of relimitation ribbons on their skin.
#include "KROSelfIntersect.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "KROBlendRlm.h"
#include "KROBody.h"
#include "KROCell.h"
#include "KROIntersectRib.h"
#include "KROPLXJournalList.h"
#include "KRORelimitationUtilities.h"
#include "KRORibGeomUtilities.h"
#include "KROTopRibTool.h"
#include "KROTopRibUtilities.h"
#include "KROTopologicalOperator.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROMathPoint.h"
#include "KROPoint.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROMathVector.h"
#include "KRORibErrors.h"
#include "KRORibbonTolerances.h"
#include "KRORlmMacroTool.h"
#include "KRORlmRib.h"
#include "KRORlmRibLists.h"
#include "KROSupContact.h"
#include "KROSurParam.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibSupport.h"
#include "KROTopologicalUtilities.h"
#include "KROTopTools.h"

KROSelfIntersect::KROSelfIntersect(KROBlendRlm* driver) : _driver(driver) {
  if (!driver) KRO_RIB_RAISE(KRORibBadTopology);
}

KROSelfIntersect::~KROSelfIntersect() { KROSelfIntersect::PartialClean(); }

void KROSelfIntersect::SetMToolSelfRelim(KRORlmMacroTool* macroTool) { _macroTool.reset(macroTool); }

void KROSelfIntersect::AppendSelfRelimRib(KRORlmRib* ribbon, int direction, int endKind) {
  if (!ribbon) KRO_RIB_RAISE(KRORibBadTopology);
  _ribs.emplace_back(ribbon);
  _directions.push_back(direction);
  if (endKind == 1 || endKind == 2) _endKinds.push_back(endKind);
}

void KROSelfIntersect::PartialClean() {
  _ribs.clear();
  _keptFaces.clear();
  _keptSides.clear();
  _anchorDirections.clear();
  _directions.clear();
  _endKinds.clear();
  _verticesToRemove.reset();
}

bool KROSelfIntersect::CheckTwisted(KROSupContact*, KROTopRib*, KROTopRib*) { return false; }

bool KROSelfIntersect::CheckIntersectRib(KROSupContact*, KROTopRib*, KROTopRib*, bool) { return true; }

namespace {

// The face a support gives on the track face: the face itself, or the
// track face when the support is an edge bumping into it; null otherwise.
KROFace* FaceOfSupport(const KROTopRibSupport* support, KROCell* track) {
  KROCell* cell = support ? support->GetSuppCell() : nullptr;
  if (!cell) return nullptr;
  if (cell->GetDimension() == 2) return static_cast<KROFace*>(cell);
  if (cell->GetDimension() != 1) return nullptr;
  for (int i = 1; i <= support->GetNumberOfBumpers(); ++i)
    if (support->GetBumper(i) == track && track->GetDimension() == 2) return static_cast<KROFace*>(track);
  return nullptr;
}

// The parameter of the vertex on the face through the link cell when it
// lies on the face, else through the face itself.
bool ParamOn(KROFace* face, KROCell* link, KROVertex* v, KROSurParam& uv) {
  if (link && link != face && GetGeometryOn(face, link, v, uv)) return true;
  return GetGeometryOn(face, face, v, uv);
}

}  // namespace

bool KROSelfIntersect::OnSharedBorder(KROCell* a, KROCell* b, KROVertex* v) {
  if (!a || !b || !v || a->GetDimension() != 2 || b->GetDimension() != 2 || !a->GetFactory()) return false;
  KROTopologicalOperator op(a->GetFactory(), nullptr, nullptr);
  // The boundary edge of each face the vertex lies on; one of them must
  // bound the other face too.
  KROEdge* on[2] = {nullptr, nullptr};
  KROCell* faces[2] = {a, b};
  for (int k = 0; k < 2; ++k) {
    auto* face = static_cast<KROFace*>(faces[k]);
    KROSurParam uv;
    KROCrvParam t;
    if (!GetGeometryOn(face, face, v, uv) || op.CalculatePosition(face, uv, on[k], t) != 0 || !on[k]) return false;
  }
  return on[0] == on[1] || on[0]->IsOnBorder(b) || on[1]->IsOnBorder(a);
}

KROEdge* KROSelfIntersect::BaseEdgeOf(const KROSupContact& c) {
  KROCell* base = c.GetBaseCell();
  if (base && base->GetDimension() == 1) return static_cast<KROEdge*>(base);
  KROCell* track = c.GetTrackCell();
  if (base && base->GetDimension() == 2 && track && track->GetDimension() == 1) return static_cast<KROEdge*>(track);
  return nullptr;
}

KROCell* KROSelfIntersect::TrackFaceOf(const KROSupContact& c) {
  KROCell* base = c.GetBaseCell();
  KROCell* track = c.GetTrackCell();
  if (base && base->GetDimension() == 2 && track && track->GetDimension() == 1) return base;
  return track;
}

namespace {

// The tangent of the contact's base edge at its vertex.
bool BaseTangent(const KROSupContact& c, KROMathVector& t) {
  KROCell* base = KROSelfIntersect::BaseEdgeOf(c);
  if (!base || !c.GetEndVertex()) return false;
  return EvalOnCell(c.GetEndVertex(), base, base, KROEvalVector, nullptr, &t, true) && t.Norm() > 0.0;
}

}  // namespace

void KROSelfIntersect::ComputeSelfRelimDirection(KROSupContact* pair, KROTopRibNuplet* first,
                                                 KROTopRibNuplet* second, int firstIndex, int secondIndex,
                                                 int& direction) {
  direction = 0;
  if (!pair || !first || !second) return;
  const KROSupContact& c1 = pair[0];
  const KROSupContact& c2 = pair[1];
  KROCell* track = TrackFaceOf(c1);
  if (!track || track != TrackFaceOf(c2)) return;
  const KROTopRibSupport* s1 = first->GetSupp(firstIndex);
  const KROTopRibSupport* s2 = second->GetSupp(secondIndex);
  KROFace* face = FaceOfSupport(s1, track);
  if (!face || face != FaceOfSupport(s2, track) || face != track) return;
  KROSurParam uv;
  if (!c1.GetEndVertex() || !ParamOn(face, c1.GetLinkCell(), c1.GetEndVertex(), uv)) return;
  KROMathVector n, t1, t2;
  if (!EvalOnFace(uv, face, KROEvalVector, nullptr, &n)) return;
  if (!BaseTangent(c1, t1) || !BaseTangent(c2, t2)) return;
  n = n * static_cast<double>(s1->GetOrientation());
  t1 = t1 * static_cast<double>(first->GetOrientation());
  t2 = t2 * static_cast<double>(second->GetOrientation());
  const KROMathVector cross = t1 ^ t2;
  // Parallel tangents (within the angular tolerance) give no direction.
  if (cross.Norm() <= std::sin(KRORibAngularTolerance) * t1.Norm() * t2.Norm()) return;
  const double b = cross * n;
  if (b < 0.0) direction = 1;
  if (b > 0.0) direction = -1;
}

// ------------------------------------------------------------ crossings

void KROSelfIntersect::Crossings::Erase(size_t i) {
  pairs.erase(pairs.begin() + static_cast<std::ptrdiff_t>(i));
  firsts.erase(firsts.begin() + static_cast<std::ptrdiff_t>(i));
  seconds.erase(seconds.begin() + static_cast<std::ptrdiff_t>(i));
  firstIndices.erase(firstIndices.begin() + static_cast<std::ptrdiff_t>(i));
  secondIndices.erase(secondIndices.begin() + static_cast<std::ptrdiff_t>(i));
}

KROVertex* KROSelfIntersect::EndVertexOf(const KROTopRib* ribbon, int d) {
  KROTopRibNuplet* n = ribbon ? ribbon->GetEndNuplet(d) : nullptr;
  if (!n) return nullptr;
  for (int32_t k = 1; k <= n->GetDimension(); ++k)
    if (KROVertex* v = n->GetEndVertex(d, k)) return v;
  return nullptr;
}

namespace {

using kro_rlm_lists::AddOnce;
using kro_rlm_lists::Holds;
using kro_rlm_lists::RlmToolOf;
using kro_rlm_lists::SkinOf;

// Whether a nuplet of the ribbon at the index ends (either end, any
// support) at the vertex.
bool NupletEndsAt(const KROTopRib* ribbon, int32_t index, const KROVertex* v) {
  if (!ribbon || !v || index < 1 || index > ribbon->GetNbNuplets()) return false;
  KROTopRibNuplet* n = ribbon->GetNuplet(index);
  for (int side : {-1, 1})
    for (int32_t k = 1; k <= n->GetDimension(); ++k)
      if (n->GetEndVertex(side, k) == v) return true;
  return false;
}

// The one edge of `a` that also bounds `b` and runs from `v` to another
// vertex, or null (none, or several).
KROEdge* EdgeBetween(KROFace* a, KROFace* b, KROVertex* v) {
  KROListPtrKROCell edges;
  KROTopTools::GetAllEdges(a, edges);
  KROEdge* found = nullptr;
  for (int32_t k = 1; k <= edges.Size(); ++k) {
    auto* e = static_cast<KROEdge*>(edges[k]);
    KROVertex *p = nullptr, *q = nullptr;
    e->GetVertices(&p, &q);
    if (p == q || (p != v && q != v) || !e->IsOnBorder(b)) continue;
    if (found) return nullptr;
    found = e;
  }
  return found;
}

// The edge between the two faces that ends at the vertex (null when none or
// several), and its unit tangent there pointing along the edge away from the
// vertex.
KROEdge* EdgeLeaving(KROFace* face, KROFace* other, KROVertex* v, KROMathVector& tangent) {
  KROEdge* found = EdgeBetween(face, other, v);
  if (!found) return nullptr;
  KROVertex *a = nullptr, *b = nullptr;
  found->GetVertices(&a, &b);
  KROVertex* far = a == v ? b : a;
  KROMathVector t;
  if (!far || !far->GetPoint() || !v->GetPoint() ||
      !EvalOnCell(v, found, found, KROEvalVector, nullptr, &t, true) || t.Norm() <= 0.0)
    return nullptr;
  t = t / t.Norm();
  if (t * (far->GetPoint()->GetMathPoint() - v->GetPoint()->GetMathPoint()) < 0) t = -t;
  tangent = t;
  return found;
}

// Whether the point lies on the edge: on its curve within the tolerance,
// and between its vertices.
bool OnEdge(KROEdge* edge, const KROMathPoint& at, double tolerance) {
  KROEdgeCurve* curve = edge->GetCurve();
  KROVertex *a = nullptr, *b = nullptr;
  edge->GetVertices(&a, &b);
  if (!curve || !a || !b || !a->GetPoint() || !b->GetPoint()) return false;
  const KROMathPoint pa = a->GetPoint()->GetMathPoint(), pb = b->GetPoint()->GetMathPoint();
  if (at.DistanceTo(pa) <= tolerance || at.DistanceTo(pb) <= tolerance) return true;
  KROCrvParam t, ta, tb;
  if (!curve->GetParamOfPoint(at, t) || !curve->GetParamOfPoint(pa, ta) || !curve->GetParamOfPoint(pb, tb))
    return false;
  KROMathPoint on;
  curve->EvaluateCurve(curve->GetReferenceCurve(), t, &on);
  const double lo = std::min(ta.GetParam(), tb.GetParam()), hi = std::max(ta.GetParam(), tb.GetParam());
  return on.DistanceTo(at) <= tolerance && t.GetParam() > lo && t.GetParam() < hi;
}

// The end points, on `face`, of the tracks of the relimitation ribbons of
// `blend` that run on that face.
std::vector<KROMathPoint> TrackEndsOn(KROBlendRlm* driver, const KROTopRib* blend, KROCell* face) {
  std::vector<KROMathPoint> ends;
  for (int r = 1; r <= driver->GetNumberOfRibs(); ++r) {
    KRORlmRib* rib = driver->GetRlmRib(r);
    const int skin = rib ? SkinOf(rib) : 0;
    if (!rib || rib->GetRibToRelimit() != blend || (skin != 1 && skin != 2)) continue;
    for (int32_t j = 1; j <= rib->GetNbNuplets(); ++j) {
      KROTopRibNuplet* n = rib->GetNuplet(j);
      KROTopRibSupport* support = n ? n->GetSupp(3 - skin) : nullptr;
      if (!support || support->GetSuppCell() != face) continue;
      for (int e : {-1, 1})
        if (KROVertex* q = n->GetEndVertex(e, 3 - skin))
          if (q->GetPoint()) ends.push_back(q->GetPoint()->GetMathPoint());
    }
  }
  return ends;
}

// Two blends of edges meeting at a vertex of a face they share, seen from
// that vertex: each blend's tracks lie on one side of its edge, and when the
// other edge leaves the vertex away from that side for both (a corner of
// the face of more than a half turn, the top of an L-shaped block where its
// re-entrant edge ends), the blends' ends there are each cut by the face
// across them and their ribbons meet only beyond those cuts, behind the
// vertex: crossing each other on the shared face and, for equal sizes,
// touching where their tracks on the two other faces reach the edge between
// those faces. The crossing point is checked to lie behind the vertex along
// both edges, and each blend's track on its other face to reach that edge
// (one point for both, or two for different sizes). Any other
// configuration answers false.
bool MeetBehindCorner(KROBlendRlm* driver, KRORlmRib* first, KRORlmRib* second, const KROMathPoint& at) {
  const KROTopRib* blends[2] = {first->GetRibToRelimit(), second->GetRibToRelimit()};
  if (!blends[0] || !blends[1] || blends[0] == blends[1]) return false;
  // The faces of each blend's first nuplet: the shared one and the others.
  std::vector<KROFace*> faces[2];
  for (int k = 0; k < 2; ++k) {
    KROTopRibNuplet* n = blends[k]->GetNbNuplets() >= 1 ? blends[k]->GetNuplet(1) : nullptr;
    if (!n || n->GetDimension() != 2) return false;
    for (int32_t i = 1; i <= 2; ++i) {
      KROTopRibSupport* support = n->GetSupp(i);
      KROCell* cell = support ? support->GetSuppCell() : nullptr;
      if (!cell || cell->GetDimension() != 2) return false;
      faces[k].push_back(static_cast<KROFace*>(cell));
    }
  }
  KROFace* shared = nullptr;
  KROFace* others[2] = {nullptr, nullptr};
  for (KROFace* f : faces[0])
    if (std::find(faces[1].begin(), faces[1].end(), f) != faces[1].end()) {
      if (shared) return false;
      shared = f;
    }
  if (!shared || !shared->GetFactory()) return false;
  for (int k = 0; k < 2; ++k) others[k] = faces[k][0] == shared ? faces[k][1] : faces[k][0];
  if (others[0] == others[1]) return false;
  const double tolerance = shared->GetFactory()->GetResolution(0);
  auto verticesOf = [](KROFace* f) {
    KROListPtrKROCell edges;
    KROTopTools::GetAllEdges(f, edges);
    std::vector<KROVertex*> out;
    for (int32_t k = 1; k <= edges.Size(); ++k) {
      KROVertex *a = nullptr, *b = nullptr;
      static_cast<KROEdge*>(edges[k])->GetVertices(&a, &b);
      for (KROVertex* x : {a, b})
        if (x && std::find(out.begin(), out.end(), x) == out.end()) out.push_back(x);
    }
    return out;
  };
  const std::vector<KROVertex*> on0 = verticesOf(others[0]), on1 = verticesOf(others[1]);
  std::vector<KROVertex*> corners;
  for (KROVertex* x : verticesOf(shared))
    if (std::find(on0.begin(), on0.end(), x) != on0.end() && std::find(on1.begin(), on1.end(), x) != on1.end())
      corners.push_back(x);
  if (corners.size() != 1 || !corners[0]->GetPoint()) return false;
  KROVertex* v = corners[0];
  const KROMathPoint pv = v->GetPoint()->GetMathPoint();
  KROMathVector t[2];
  for (int k = 0; k < 2; ++k)
    if (!EdgeLeaving(shared, others[k], v, t[k])) return false;
  // Each blend's side of its edge on the shared face: from a track of one
  // of its relimitation ribbons there, the part across the edge.
  KROMathVector side[2];
  for (int k = 0; k < 2; ++k) {
    double best = 0;
    for (const KROMathPoint& q : TrackEndsOn(driver, blends[k], shared)) {
      const KROMathVector w = q - pv;
      const KROMathVector across = w - t[k] * (w * t[k]);
      if (across.Norm() > best) {
        best = across.Norm();
        side[k] = across / best;
      }
    }
    if (best <= tolerance) return false;
  }
  if (!(t[0] * side[1] < 0 && t[1] * side[0] < 0)) return false;
  const KROMathVector d = at - pv;
  if (d * t[0] > tolerance || d * t[1] > tolerance) return false;
  // Only where both blends' tracks on their other faces reach the edge
  // between those faces at the vertex (at one point or, for different
  // sizes, at two): the ends' cuts then meet along that edge. Anything else
  // is left to the crossing as before.
  KROEdge* between = EdgeBetween(others[0], others[1], v);
  if (!between) return false;
  for (int k = 0; k < 2; ++k) {
    bool reached = false;
    for (const KROMathPoint& q : TrackEndsOn(driver, blends[k], others[k]))
      reached = reached || OnEdge(between, q, tolerance);
    if (!reached) return false;
  }
  return true;
}

// The pair's vertices destroyed when no nuplet of either ribbon at the
// crossing ends there.
void DestroyLooseVertices(KROSupContact* pair, KROTopRib* first, int32_t i1, KROTopRib* second, int32_t i2,
                          std::vector<KROVertex*>* gone = nullptr) {
  KROVertex* v[2] = {pair[0].GetEndVertex(), pair[1].GetEndVertex()};
  for (KROVertex* x : v)
    if (NupletEndsAt(first, i1, x) || NupletEndsAt(second, i2, x)) return;
  KROBody* body = first ? first->GetCreationBody() : nullptr;
  if (!body) return;
  KROTopologicalOperator op(body->GetFactory(), nullptr, body);
  for (int k = 0; k < 2; ++k) {
    KROVertex* x = v[k];
    if (!x || (k == 1 && x == v[0])) continue;
    if (gone && std::find(gone->begin(), gone->end(), x) != gone->end()) continue;
    if (op.DestroyVertex(x, 1) && gone) gone->push_back(x);
  }
}

// A crossing that ends both ribbons (their ends meeting on the border
// between their relimiting faces) is one vertex for both: each other end
// vertex of the two nuplets there lying at the crossing is merged into the
// pair's vertex, the driver's ribbons referring to it first.
void UniteEndsAtCrossing(KROBlendRlm* driver, KROSupContact* pair, KROTopRib* first, int32_t i1, KROTopRib* second,
                         int32_t i2, KROBody* body) {
  KROVertex* v = pair[0].GetEndVertex();
  if (!v || pair[1].GetEndVertex() != v || !v->GetPoint() || !body || !body->GetFactory()) return;
  const double tolerance = body->GetFactory()->GetResolution(0);
  const KROMathPoint at = v->GetPoint()->GetMathPoint();
  std::vector<KROVertex*> others;
  const std::pair<KROTopRib*, int32_t> ends[2] = {{first, i1}, {second, i2}};
  for (const auto& e : ends) {
    if (!e.first || e.second < 1 || e.second > e.first->GetNbNuplets()) continue;
    KROTopRibNuplet* n = e.first->GetNuplet(e.second);
    for (int side : {-1, 1})
      for (int32_t k = 1; k <= n->GetDimension(); ++k) {
        KROVertex* u = n->GetEndVertex(side, k);
        if (u && u != v && u->GetPoint() && u->GetPoint()->GetMathPoint().DistanceTo(at) <= tolerance &&
            std::find(others.begin(), others.end(), u) == others.end())
          others.push_back(u);
      }
  }
  if (others.empty()) return;
  KROTopologicalOperator op(body->GetFactory(), nullptr, body);
  // The faces of the relimiting supports keep their cuts at the vertices
  // merged away.
  std::vector<KRODomain*> relimiting;
  for (KROTopRib* r : {first, second}) {
    KRORlmMacroTool* tool = RlmToolOf(r);
    const int skin = tool ? tool->GetSkinToRlm() : 0;
    KRODomain* d = skin == 1 || skin == 2 ? tool->GetSupportDomain(3 - skin) : nullptr;
    if (d && std::find(relimiting.begin(), relimiting.end(), d) == relimiting.end()) relimiting.push_back(d);
  }
  for (KROVertex* u : others) {
    if (!op.CanMergeVertices(v, u)) continue;
    for (KRODomain* d : relimiting) RenameBoundaryCuts(op, d, u, v);
    for (int r = 1; r <= driver->GetNumberOfRibs(); ++r)
      if (KROTopRib* ribbon = driver->GetRib(r))
        for (int32_t j = 1; j <= ribbon->GetNbNuplets(); ++j)
          if (KROTopRibNuplet* n = ribbon->GetNuplet(j)) n->UpdateEndVertex(u, v);
    op.MergeVertices(v, u);
  }
}

int32_t ExitIndexOf(const KROTopRibMacroTool* tool, const KROSupContact* pair) {
  if (!tool) return 0;
  for (int32_t k = 1; k <= tool->GetNbExitContact(); ++k)
    if (tool->GetExitContact(k) == pair) return k;
  return 0;
}

// The step of the ribbon whose track is the edge and runs across the
// vertex inside it: a crossing placed on a track edge between the ends of a
// step (the edge only cut there on its face) lies on no step's end. Among
// the steps on the edge, the one whose range on the edge's curve holds the
// vertex's parameter, else the nearest; 0 when no step runs on the edge or
// the vertex has no parameter on it.
int32_t StepAcross(const KROTopRib* ribbon, KROEdge* edge, KROVertex* v) {
  KROCrvParam t;
  if (!ribbon || !edge || !v || !v->GetParamOnEdgeCurve(edge, t)) return 0;
  int32_t best = 0;
  double gap = 0.0;
  for (int32_t i = 1; i <= ribbon->GetNbNuplets(); ++i) {
    KROTopRibNuplet* n = ribbon->GetNuplet(i);
    for (int32_t k = 1; n && k <= n->GetDimension(); ++k) {
      if (n->GetTrack(k) != edge) continue;
      KROVertex* ends[2] = {n->GetEndVertex(-1, k), n->GetEndVertex(1, k)};
      KROCrvParam a, b;
      if (!ends[0] || !ends[1] || !ends[0]->GetParamOnEdgeCurve(edge, a) || !ends[1]->GetParamOnEdgeCurve(edge, b))
        continue;
      const double lo = std::min(a.GetParam(), b.GetParam()), hi = std::max(a.GetParam(), b.GetParam());
      const double d = t.GetParam() < lo ? lo - t.GetParam() : (t.GetParam() > hi ? t.GetParam() - hi : 0.0);
      if (!best || d < gap) {
        best = i;
        gap = d;
      }
      break;
    }
  }
  return best;
}

// The step of the ribbon whose track on the support runs through the
// point (within the tolerance, between the track's ends), with the point's
// parameter on the track's curve; 0 when none does.
int32_t StepThrough(const KROTopRib* ribbon, int32_t support, const KROMathPoint& at, double tolerance,
                    KROCrvParam& param) {
  for (int32_t i = 1; ribbon && i <= ribbon->GetNbNuplets(); ++i) {
    KROTopRibNuplet* n = ribbon->GetNuplet(i);
    auto* track = n && support <= n->GetDimension() ? dynamic_cast<KROEdge*>(n->GetTrack(support)) : nullptr;
    KROEdgeCurve* curve = track ? track->GetCurve() : nullptr;
    KROVertex *a = nullptr, *b = nullptr;
    if (curve) track->GetVertices(&a, &b);
    if (!a || !b || !a->GetPoint() || !b->GetPoint()) continue;
    KROCrvParam t, pa, pb;
    if (!curve->GetParamOfPoint(at, t) || !curve->GetParamOfPoint(a->GetPoint()->GetMathPoint(), pa) ||
        !curve->GetParamOfPoint(b->GetPoint()->GetMathPoint(), pb))
      continue;
    KROMathPoint on;
    curve->EvaluateCurve(curve->GetReferenceCurve(), t, &on);
    const double lo = std::min(pa.GetParam(), pb.GetParam()), hi = std::max(pa.GetParam(), pb.GetParam());
    if (on.DistanceTo(at) > tolerance || t.GetParam() <= lo || t.GetParam() >= hi) continue;
    param = t;
    return i;
  }
  return 0;
}

// Two ribbons of one border of one blend that meet end to end at a vertex
// (the pieces of a ring closing on itself): the end of one is the start of the other
// there, and they do not cross.
bool MeetEndToEnd(KRORlmRib* a, int32_t ia, KRORlmRib* b, int32_t ib, KROVertex* va, KROVertex* vb) {
  if (!va || va != vb || !a || !b) return false;
  if (a->GetRibToRelimit() != b->GetRibToRelimit() || a->GetNumScar() != b->GetNumScar()) return false;
  const int sa = SkinOf(a), sb = SkinOf(b);
  if (sa < 1 || sa > 2 || sb < 1 || sb > 2) return false;
  for (int d : {-1, 1}) {
    if (ia != a->GetEndNupletIndex(d) || ib != b->GetEndNupletIndex(-d)) continue;
    KROTopRibNuplet* na = a->GetNuplet(ia);
    KROTopRibNuplet* nb = b->GetNuplet(ib);
    if (na && nb && na->GetEndVertex(d, sa) == va && nb->GetEndVertex(-d, sb) == va) return true;
  }
  return false;
}

}  // namespace

// ------------------------------------------------------------ Run

void KROSelfIntersect::Run(int all) {
  Crossings crossings;
  std::vector<KROVertex*> gone;  // vertices of twisted crossings destroyed
  const int n = _driver->GetNumberOfRibs();
  for (int j = 1; j <= n; ++j) {
    for (int k = j; k <= n; ++k) {
      KRORlmRib* rj = _driver->GetRlmRib(j);
      KRORlmRib* rk = _driver->GetRlmRib(k);
      KRORlmMacroTool* tj = RlmToolOf(rj);
      KRORlmMacroTool* tk = RlmToolOf(rk);
      if (!tj || !tk) continue;
      // Ribbons of one border number; or of two blends, whatever their
      // borders (at a corner one blend's second border and another's first
      // can lie on one face and cross there).
      const bool twoBlends = rj->GetRibToRelimit() && rk->GetRibToRelimit() &&
                             rj->GetRibToRelimit() != rk->GetRibToRelimit() && rj->GetNumScar() != 0 &&
                             rk->GetNumScar() != 0;
      if (rj->GetNumScar() != rk->GetNumScar() && !twoBlends) continue;
      if (!all && (rj->GetNumScar() == 0 || rk->GetNumScar() == 0)) continue;
      const int sj = tj->GetSkinToRlm(), sk = tk->GetSkinToRlm();
      if (sj < 1 || sj > 2 || sk < 1 || sk > 2) continue;
      const int32_t aj = all ? rj->GetStartOfRib() : rj->LastExported(-1);
      const int32_t bj = all ? rj->GetEndOfRib() : rj->LastExported(1);
      const int32_t ak = all ? rk->GetStartOfRib() : rk->LastExported(-1);
      const int32_t bk = all ? rk->GetEndOfRib() : rk->LastExported(1);
      // A ribbon that has exported nothing has nothing to look at.
      if (aj < 1 || bj < aj || ak < 1 || bk < ak) continue;
      KROIntersectRib intersection(rj, 1, aj, bj, 3 - sj);
      intersection.SetVsRib(rk, 1, ak, bk, 3 - sk);
      if (rj == rk) intersection.SetSameRib(true);
      std::vector<KROIntersectRib::ContactPair> found;
      KRORawCollint i1, i2;
      intersection.Run(found, i1, i2);
      for (size_t c = 0; c < found.size(); ++c) {
        std::unique_ptr<KROSupContact[]> pair(new KROSupContact[2]);
        pair[0] = found[c].first;
        pair[1] = found[c].second;
        const int32_t x1 = c < static_cast<size_t>(i1.Size()) ? i1[static_cast<int32_t>(c) + 1] : 0;
        const int32_t x2 = c < static_cast<size_t>(i2.Size()) ? i2[static_cast<int32_t>(c) + 1] : 0;
        if (rj != rk && MeetEndToEnd(rj, x1, rk, x2, pair[0].GetEndVertex(), pair[1].GetEndVertex())) continue;
        if (rj != rk && pair[0].GetEndVertex() && pair[0].GetEndVertex()->GetPoint() &&
            MeetBehindCorner(_driver, rj, rk, pair[0].GetEndVertex()->GetPoint()->GetMathPoint())) {
          DestroyLooseVertices(pair.get(), rj, x1, rk, x2, &gone);
          continue;
        }
        if (CheckTwisted(pair.get(), rj, rk)) {
          DestroyLooseVertices(pair.get(), rj, x1, rk, x2, &gone);
          continue;
        }
        _driver->SetSplitSkinToRlm();
        KROBody* body = tj->GetCreationBody();
        if (!_macroTool) {
          KROListPtrKROBody bodies;
          KROListPtrKRODomain domains;
          bodies.Append(tj->GetSupportBody(sj));
          bodies.Append(tk->GetSupportBody(sk));
          domains.Append(tj->GetSupportDomain(sj));
          domains.Append(tk->GetSupportDomain(sk));
          _macroTool.reset(new KRORlmMacroTool(body, 0, 1, bodies, &domains, nullptr));
        }
        pair[0].AddRefOnEndVertex(body);
        if (pair[1].GetEndVertex() != pair[0].GetEndVertex()) pair[1].AddRefOnEndVertex(body);
        KROSupContact* kept = pair.get();
        _macroTool->SetExitContact(kept);  // a refusal leaves the pair to us
        pair.release();
        UniteEndsAtCrossing(_driver, kept, rj, x1, rk, x2, body);
        // A crossing on two track faces only stops the others.
        if (TrackFaceOf(kept[0]) && TrackFaceOf(kept[0]) == TrackFaceOf(kept[1])) {
          crossings.pairs.push_back(kept);
          crossings.firsts.push_back(rj);
          crossings.seconds.push_back(rk);
          crossings.firstIndices.push_back(x1);
          crossings.secondIndices.push_back(x2);
        }
      }
    }
  }
  if (crossings.Size() == 0) return;
  // The joints between connected ribbons stop the self-relimitation
  // ribbons too.
  for (int32_t c = 1; c <= _driver->GetNbConnexion(); ++c) {
    KRORlmRib *a = nullptr, *b = nullptr;
    _driver->GetConnexion(c, a, b);
    KROTopRibNuplet* na = a ? a->GetEndNuplet(1) : nullptr;
    KROTopRibNuplet* nb = b ? b->GetEndNuplet(-1) : nullptr;
    const int sa = SkinOf(a), sb = SkinOf(b);
    if (!na || !nb || !sa || !sb) continue;
    KROSupContact ca, cb;
    na->GetSupContact(1, 0, sa, ca);
    nb->GetSupContact(-1, 0, sb, cb);
    std::unique_ptr<KROSupContact[]> pair(new KROSupContact[2]);
    pair[0] = KROSupContact(ca.GetEndVertex(), ca.GetBaseCell(), ca.GetTrackCell(), nullptr, 16);
    pair[1] = KROSupContact(cb.GetEndVertex(), cb.GetBaseCell(), cb.GetTrackCell(), nullptr, 16);
    KROBody* body = a->GetCreationBody();
    if (pair[0].GetEndVertex()) pair[0].AddRefOnEndVertex(body);
    if (pair[1].GetEndVertex() && pair[1].GetEndVertex() != pair[0].GetEndVertex()) pair[1].AddRefOnEndVertex(body);
    _macroTool->SetExitContact(pair.get());
    pair.release();
  }
  if (CreateIntersectRibs(crossings) == 0) return;
  std::vector<KRORlmRib*> pieces;
  DuplicateRibs(crossings, pieces);
  ComputeRibs(pieces);
}

// ------------------------------------------------------------ self-relimitation ribbons

int KROSelfIntersect::BorderCrossingDirection(const KROSupContact* pair, KROTopRibNuplet* const* nuplets,
                                              const int* skinIndex, KROFace* const* faces,
                                              KROTopRibSupport* const* skins, const KROSurParam* params,
                                              const std::vector<KROMathVector>& directions, bool& border) {
  border = false;
  // The relimiting supports: two faces meeting at the crossing.
  KROCell* relimiting[2] = {nullptr, nullptr};
  for (int k = 0; k < 2; ++k) {
    KROTopRibSupport* s = nuplets[k]->GetSupp(3 - skinIndex[k]);
    relimiting[k] = s ? s->GetSuppCell() : nullptr;
    if (!relimiting[k] || relimiting[k]->GetDimension() != 2) return 0;
  }
  KROVertex* v = pair[0].GetEndVertex();
  if (relimiting[0] == relimiting[1] || !OnSharedBorder(relimiting[0], relimiting[1], v)) return 0;
  border = true;
  KROMathVector n[2];
  KROMathPoint at[2];
  for (int k = 0; k < 2; ++k)
    if (!EvalOnFace(params[k], faces[k], KROEvalPoint | KROEvalVector, &at[k], &n[k])) return 0;
  // The one start direction entering both skin faces.
  KROGeoFactory* factory = faces[0]->GetFactory();
  if (!factory) return 0;
  const double step = kBorderCrossingStep * factory->GetResolution(0);
  KROTopologicalOperator op(factory, nullptr, nullptr);
  const KROMathVector* entering = nullptr;
  for (const KROMathVector& d : directions) {
    bool inside = d.Norm() > 0.0;
    for (int k = 0; k < 2 && inside; ++k) {
      KROSurface* surface = faces[k]->GetSurface();
      KROSurLimits max;
      KROSurParam uv;
      surface->GetMaxLimits(max);
      inside = surface->GetParamOfPoint(at[k] + d * (step / d.Norm()), uv, &max) != 0 &&
               op.CalculatePosition(faces[k], uv) == -1;
    }
    if (!inside) continue;
    if (entering) return 0;
    entering = &d;
  }
  if (!entering) return 0;
  // The intersection of the two skin supports runs along (N1 x N2) with
  // the signature +1 on the first; the ribbon's direction is the one whose
  // expected signature at its initial contact is that of the entering
  // direction (reversed when the supports' orientations agree).
  const double along = (n[0] ^ n[1]) * *entering;
  if (along == 0.0) return 0;
  const int sign = along > 0.0 ? 1 : -1;
  return -sign * skins[0]->GetOrientation() * skins[1]->GetOrientation();
}

// A self-relimitation ribbon run up to another crossing ends on a vertex of
// its own there: that vertex is merged into the crossing's (the ribbon's
// steps referring to it first), so that the ribbon reaches the crossing.
// The end vertex answered: the crossing's, or the ribbon's own when no other
// crossing lies there or the two cannot be merged.
KROVertex* KROSelfIntersect::OntoCrossing(KRORlmRib* self, KROVertex* end, const Crossings& crossings,
                                          size_t from) {
  KROBody* body = self ? self->GetCreationBody() : nullptr;
  if (!end || !end->GetPoint() || !body || !body->GetFactory()) return end;
  const double tolerance = body->GetFactory()->GetResolution(0);
  const KROMathPoint at = end->GetPoint()->GetMathPoint();
  for (size_t o = 0; o < crossings.Size(); ++o) {
    if (o == from) continue;
    const KROSupContact* other = crossings.pairs[o];
    for (int k = 0; k < 2; ++k)
      if (other[k].GetEndVertex() == end) return end;
  }
  for (size_t o = 0; o < crossings.Size(); ++o) {
    if (o == from) continue;
    const KROSupContact* other = crossings.pairs[o];
    for (int k = 0; k < 2; ++k) {
      KROVertex* v = other[k].GetEndVertex();
      if (!v || !v->GetPoint() || v->GetPoint()->GetMathPoint().DistanceTo(at) > tolerance) continue;
      KROTopologicalOperator op(body->GetFactory(), nullptr, body);
      if (!op.CanMergeVertices(v, end)) continue;
      for (int32_t j = 1; j <= self->GetNbNuplets(); ++j)
        if (KROTopRibNuplet* n = self->GetNuplet(j)) n->UpdateEndVertex(end, v);
      op.MergeVertices(v, end);
      return v;
    }
  }
  return end;
}

void KROSelfIntersect::MergeCrossingVertices(Crossings& crossings, size_t i) {
  KROSupContact* pair = crossings.pairs[i];
  KROVertex* kept = pair[0].GetEndVertex();
  KROVertex* gone = pair[1].GetEndVertex();
  if (!kept || !gone || kept == gone || !kept->GetPoint() || !gone->GetPoint()) return;
  KROBody* body = crossings.firsts[i] ? crossings.firsts[i]->GetCreationBody() : nullptr;
  if (!body || !body->GetFactory()) return;
  if (kept->GetPoint()->GetMathPoint().DistanceTo(gone->GetPoint()->GetMathPoint()) >
      body->GetFactory()->GetResolution(0))
    return;
  KROTopologicalOperator op(body->GetFactory(), nullptr, body);
  if (!op.CanMergeVertices(kept, gone)) return;
  // The ribbons and the contacts that name the vertex going take the one
  // kept (a contact keeps what holds its vertex).
  for (KRORlmRib* ribbon : {crossings.firsts[i], crossings.seconds[i]})
    for (int32_t j = 1; ribbon && j <= ribbon->GetNbNuplets(); ++j)
      if (KROTopRibNuplet* n = ribbon->GetNuplet(j)) n->UpdateEndVertex(gone, kept);
  auto image = [&](KROCell* c) -> KROCell* { return c == gone ? kept : c; };
  for (KROSupContact* other : crossings.pairs)
    for (int k = 0; k < 2; ++k) {
      KROSupContact& c = other[k];
      if (c.GetEndVertex() != gone && c.GetLinkCell() != gone && c.GetTrackCell() != gone) continue;
      c = KROSupContact(c.GetEndVertex() == gone ? kept : c.GetEndVertex(), image(c.GetLinkCell()),
                        image(c.GetTrackCell()), c.GetBaseCell(), c.GetContactType());
    }
  op.MergeVertices(kept, gone);
}

int KROSelfIntersect::CreateIntersectRibs(Crossings& crossings) {
  if (!_macroTool) KRO_RIB_RAISE(KRORibBadTopology);
  const size_t count = crossings.Size();
  std::vector<char> done(count, 0), toRemove(count, 0), loose(count, 0), noStart(count, 0);
  int made = 0;
  for (size_t i = 0; i < count; ++i) {
    if (done[i]) continue;
    KROSupContact* pair = crossings.pairs[i];
    KRORlmRib* ribs[2] = {crossings.firsts[i], crossings.seconds[i]};
    MergeCrossingVertices(crossings, i);
    const int32_t indices[2] = {crossings.firstIndices[i], crossings.secondIndices[i]};
    KROTopRibNuplet* nuplets[2] = {nullptr, nullptr};
    KROFace* faces[2] = {nullptr, nullptr};
    KROTopRibSupport* skins[2] = {nullptr, nullptr};
    int skinIndex[2] = {0, 0};
    KROSurParam params[2];
    for (int k = 0; k < 2; ++k) {
      nuplets[k] = ribs[k]->GetNuplet(indices[k]);
      skinIndex[k] = SkinOf(ribs[k]);
      skins[k] = nuplets[k]->GetSupp(skinIndex[k]);
      KROCell* cell = skins[k]->GetSuppCell();
      if (!cell || cell->GetDimension() != 2) KRO_RIB_RAISE(KRORibBadTopology);
      faces[k] = static_cast<KROFace*>(cell);
      if (!BaseEdgeOf(pair[k])) KRO_RIB_RAISE(KRORibBadTopology);
      if (!pair[k].GetEndVertex() || !ParamOn(faces[k], pair[k].GetLinkCell(), pair[k].GetEndVertex(), params[k]))
        KRO_RIB_RAISE(KRORibBadTopology);
    }
    // The start directions and their opposites.
    KROMathVector found[2];
    KROTopSharpness sharpness;
    const int nd = GetInitDataOnIntersection(faces[0]->GetSurface(), params[0], faces[1]->GetSurface(), params[1],
                                             found, sharpness);
    std::vector<KROMathVector> directions;
    for (int d = 0; d < nd && d < 2; ++d) {
      directions.push_back(found[d]);
      directions.push_back(-found[d]);
    }
    // The side records and the neighbour edges of the base edges.
    int16_t records[2][3] = {{0, 0, 0}, {0, 0, 0}};
    KROEdge* neighbours[2] = {nullptr, nullptr};
    for (int k = 0; k < 2; ++k) {
      KROEdge* base = BaseEdgeOf(pair[k]);
      KROVertex* v = pair[k].GetEndVertex();
      KRORlmMacroTool* tool = RlmToolOf(ribs[k]);
      const bool onBorder = base->IsOnBorder(faces[k]) != 0;
      if (!onBorder) {
        const int keep = tool ? tool->GetSideToKeep(skinIndex[k]) : 1;
        records[k][0] = static_cast<int16_t>(keep * skins[k]->GetOrientation() * nuplets[k]->GetOrientation());
      }
      KROVertex *s = nullptr, *e = nullptr;
      base->GetVertices(&s, &e);
      // Only an edge of the face has neighbours in its loops.
      if (onBorder && v && (v == s || v == e)) {
        KROEdge* next = nullptr;
        base->GetNextInLoop(base->GetMatterSide(faces[k]), faces[k], &next);
        KROVertex *ns = nullptr, *ne = nullptr;
        if (next) next->GetVertices(&ns, &ne);
        if (!next || (ns != v && ne != v)) {
          next = nullptr;
          base->GetPreviousInLoop(base->GetMatterSide(faces[k]), faces[k], &next);
        }
        if (!next) KRO_RIB_RAISE(KRORibBadTopology);
        neighbours[k] = next;
      }
    }
    // A crossing on the border between two relimiting faces takes the
    // start entering both skin faces; any other, the one start passing the
    // complement test on both skins.
    bool border = false;
    const int borderDirection =
        BorderCrossingDirection(pair, nuplets, skinIndex, faces, skins, params, directions, border);
    // A crossing at a corner of the two relimiting faces is read on their
    // shared border or not as the kernel places the vertex there (the
    // corner of a D-shaped prism's flat and round sides, drafted, one way
    // in one frame and the other way in another): undecided there, the
    // complement test decides.
    if (border && borderDirection == 0) border = false;
    int counted = 0;
    for (const KROMathVector& d : directions) {
      if (border) break;
      bool both = true;
      for (int k = 0; k < 2 && both; ++k) {
        KROMathVector dk = d;
        int16_t* record = records[k];
        const int code = CheckIfComplementNeeded(pair[k].GetEndVertex(), faces[k], BaseEdgeOf(pair[k]),
                                                 neighbours[k], nullptr, dk, &record);
        both = (code & 1) != 0;
      }
      if (both) ++counted;
    }
    if (border ? borderDirection == 0 : counted != 1) {
      toRemove[i] = 1;
      noStart[i] = 1;
      continue;
    }
    // The supports, the tool and its initial contacts.
    KROTopRibSupport first(faces[0], skins[0]->GetOrientation(), 1, 1);
    KROTopRibSupport second(faces[1], skins[1]->GetOrientation(), 1, 1);
    KROTopRibSupport* supports[2] = {&first, &second};
    const int32_t exitIndex = ExitIndexOf(_macroTool.get(), pair);
    if (exitIndex) _macroTool->ReleaseExitContact(exitIndex);
    // From here the pair is ours until it is an exit contact again.
    std::unique_ptr<KROSupContact[]> released(exitIndex ? pair : nullptr);
    KROTopRibTool* tool = _macroTool->GetTool(supports, 2);
    // The tool takes the copy of the pair as its initial contacts; a
    // contact of the ribbon intersection (on a relimiting face) is read on
    // the skin face as its vertex alone.
    KROSupContact* copy = new KROSupContact[2];
    for (int k = 0; k < 2; ++k) {
      const KROSupContact& c = pair[k];
      const bool onEdge = c.GetBaseCell() && c.GetBaseCell()->GetDimension() == 1;
      copy[k] = onEdge ? KROSupContact(c.GetEndVertex(), c.GetLinkCell(), c.GetTrackCell(), c.GetBaseCell(),
                                       c.GetContactType())
                       : KROSupContact(c.GetEndVertex(), nullptr, nullptr, faces[k], KROContactNone);
    }
    if (tool) {
      tool->SetInitContact(copy, nullptr);
    } else {
      delete[] copy;
      copy = nullptr;
    }
    int s = 0;
    if (copy && border) s = borderDirection;
    if (copy && !border) ComputeSelfRelimDirection(pair, nuplets[0], nuplets[1], 3 - skinIndex[0], 3 - skinIndex[1], s);
    if (s == 0 || !tool) {
      if (released) _macroTool->SetExitContact(released.release());
      KRO_RIB_RAISE(KRORibBadTopology);
    }
    std::unique_ptr<KRORlmRib> self(new KRORlmRib(nullptr, 1));
    self->SetMacroTool(_macroTool.get());
    bool ok = self->MakeAndAddNuplets(s, tool, supports, 2, nullptr, nullptr) != 0;
    bool reached = false;
    if (ok) {
      self->ContinueRibbon(s, 0);
      KROVertex* end = EndVertexOf(self.get(), s);
      if (!end) {
        if (released) _macroTool->SetExitContact(released.release());
        KRO_RIB_RAISE(KRORibBadTopology);
      }
      end = OntoCrossing(self.get(), end, crossings, i);
      for (size_t o = 0; o < count && !reached; ++o) {
        if (o == i) continue;
        KROSupContact* other = crossings.pairs[o];
        if (other[0].GetEndVertex() == end || other[1].GetEndVertex() == end) {
          done[o] = 1;
          // A crossing no ribbon starts from (no start direction passes
          // the complement test there) that this one reaches stays a
          // crossing: the ribbons are cut there all the same.
          if (noStart[o] && !loose[o]) toRemove[o] = 0;
          reached = true;
        }
      }
    }
    if (ok && CheckIntersectRib(pair, ribs[0], ribs[1], reached)) {
      _ribs.push_back(std::move(self));
      _directions.push_back(s);
      _endKinds.push_back(reached ? 2 : 1);
      if (released) _macroTool->SetExitContact(released.release());
      ++made;
      continue;
    }
    self.reset();
    if (released) _macroTool->SetExitContact(released.release());
    for (size_t o = 0; o < count; ++o) {
      if (o == i) continue;
      KROSupContact* other = crossings.pairs[o];
      for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
          if (other[a].GetEndVertex() && other[a].GetEndVertex() == pair[b].GetEndVertex()) done[o] = toRemove[o] = 1;
    }
    toRemove[i] = 1;
    loose[i] = 1;
  }
  // The vertices of the crossings that gave no ribbon go once their pairs
  // (which hold them) are gone, unless a nuplet there ends at them.
  struct Loose {
    KROVertex* vertices[2];
    KRORlmRib* ribs[2];
    int32_t indices[2];
  };
  std::vector<Loose> looseVertices;
  for (size_t i = 0; i < count; ++i)
    if (loose[i])
      looseVertices.push_back({{crossings.pairs[i][0].GetEndVertex(), crossings.pairs[i][1].GetEndVertex()},
                               {crossings.firsts[i], crossings.seconds[i]},
                               {crossings.firstIndices[i], crossings.secondIndices[i]}});
  for (size_t i = count; i-- > 0;) {
    if (!toRemove[i]) continue;
    KROSupContact* pair = crossings.pairs[i];
    const int32_t exitIndex = ExitIndexOf(_macroTool.get(), pair);
    if (exitIndex)
      _macroTool->ClearExitContact(exitIndex);
    else
      delete[] pair;
    crossings.Erase(i);
  }
  std::vector<KROVertex*> gone;
  for (const Loose& l : looseVertices) {
    if (std::find(gone.begin(), gone.end(), l.vertices[0]) != gone.end() &&
        std::find(gone.begin(), gone.end(), l.vertices[1]) != gone.end())
      continue;
    KROSupContact pair[2] = {KROSupContact(l.vertices[0]), KROSupContact(l.vertices[1])};
    DestroyLooseVertices(pair, l.ribs[0], l.indices[0], l.ribs[1], l.indices[1], &gone);
  }
  return made;
}

// ------------------------------------------------------------ the pieces

void KROSelfIntersect::DuplicateRibs(Crossings& crossings, std::vector<KRORlmRib*>& pieces) {
  // Where each ribbon touches its base edge at the crossing's vertex.
  const size_t count = crossings.Size();
  std::vector<int32_t> positions[2];
  for (size_t i = 0; i < count; ++i) {
    KROSupContact* pair = crossings.pairs[i];
    KRORlmRib* ribs[2] = {crossings.firsts[i], crossings.seconds[i]};
    for (int k = 0; k < 2; ++k) {
      int32_t position = 0;
      if (BaseEdgeOf(pair[0]) && BaseEdgeOf(pair[1])) {
        int32_t support = 0;
        int orientation = 0;
        if (!ribs[k]->TouchRib(BaseEdgeOf(pair[k]), pair[k].GetEndVertex(), support, position, orientation, false))
          position = StepAcross(ribs[k], BaseEdgeOf(pair[k]), pair[k].GetEndVertex());
        // A crossing that touches no step of the ribbon is bad topology.
        if (!position) KRO_RIB_RAISE(KRORibBadTopology);
      }
      positions[k].push_back(position);
    }
  }
  const int32_t formerConnexions = _driver->GetNbConnexion();
  std::vector<KRORlmRib*> cut, firstPieces, lastPieces;
  const int n = _driver->GetNumberOfRibs();
  std::vector<KRORlmRib*> ribbons;
  for (int r = 1; r <= n; ++r) ribbons.push_back(_driver->GetRlmRib(r));
  // The far ends of self-relimitation ribbons that reach no crossing.
  _insideEnds.clear();
  std::vector<KROVertex*> farEnds;
  for (size_t i = 0; i < _ribs.size(); ++i) {
    KROVertex* v = i < _endKinds.size() && _endKinds[i] == 1 ? EndVertexOf(_ribs[i].get(), _directions[i]) : nullptr;
    farEnds.push_back(v && v->GetPoint() ? v : nullptr);
  }
  KROBody* body = _macroTool ? _macroTool->GetCreationBody() : nullptr;
  const double tolerance = body && body->GetFactory() ? body->GetFactory()->GetResolution(0) : 0.0;
  for (KRORlmRib* r : ribbons) {
    std::vector<std::pair<int32_t, KROVertex*>> at;
    for (size_t i = 0; i < count; ++i) {
      KROSupContact* pair = crossings.pairs[i];
      if (crossings.firsts[i] == r && positions[0][i]) at.emplace_back(positions[0][i], pair[0].GetEndVertex());
      if (crossings.seconds[i] == r && positions[1][i]) at.emplace_back(positions[1][i], pair[1].GetEndVertex());
    }
    // The ribbon is cut too where such a far end lies inside one of its
    // steps (on its skin track, between the step's ends), beside the
    // crossings' cuts (a far end at one of them is cut there already).
    const int skin = SkinOf(r);
    for (size_t i = 0; tolerance > 0.0 && (skin == 1 || skin == 2) && i < farEnds.size(); ++i) {
      if (!farEnds[i]) continue;
      const KROMathPoint p = farEnds[i]->GetPoint()->GetMathPoint();
      bool atCrossing = false;
      for (const auto& c : at) {
        KROVertex* x = c.second;
        atCrossing = atCrossing || x == farEnds[i] ||
                     (x && x->GetPoint() && x->GetPoint()->GetMathPoint().DistanceTo(p) <= tolerance);
      }
      if (atCrossing) continue;
      KROCrvParam param;
      const int32_t step = StepThrough(r, skin, p, tolerance, param);
      if (!step) continue;
      at.emplace_back(step, farEnds[i]);
      _insideEnds.emplace_back(farEnds[i], i);
      farEnds[i] = nullptr;
    }
    if (at.empty()) {
      firstPieces.push_back(r);
      lastPieces.push_back(r);
      continue;
    }
    std::sort(at.begin(), at.end(),
              [](const std::pair<int32_t, KROVertex*>& a, const std::pair<int32_t, KROVertex*>& b) {
                return a.first < b.first;
              });
    int made = 0;
    std::unique_ptr<KRORlmRib*[]> cuts(_driver->CutRlmRib(r, at, made));
    if (made < 1 || !cuts) KRO_RIB_RAISE(KRORibBadTopology);
    for (int p = 0; p < made; ++p) {
      _driver->Append(cuts[p]);
      pieces.push_back(cuts[p]);
    }
    firstPieces.push_back(cuts[0]);
    lastPieces.push_back(cuts[made - 1]);
    cut.push_back(r);
  }
  // The connexions made before the cuts now join the outer pieces.
  auto pieceOf = [&](KRORlmRib* r, const std::vector<KRORlmRib*>& ends) -> KRORlmRib* {
    for (size_t i = 0; i < ribbons.size(); ++i)
      if (ribbons[i] == r) return ends[i];
    KRO_RIB_RAISE(KRORibBadTopology);
  };
  for (int32_t c = 1; c <= formerConnexions; ++c) {
    KRORlmRib *a = nullptr, *b = nullptr;
    _driver->GetConnexion(c, a, b);
    _driver->SwapConnexion(c, pieceOf(a, lastPieces), pieceOf(b, firstPieces));
  }
  for (KRORlmRib* r : cut) {
    const int32_t at = _driver->Locate(r);
    if (!at) KRO_RIB_RAISE(KRORibBadTopology);
    _driver->RemovePosition(at);
    delete r;
  }
  std::vector<KRORlmRib*> unique;
  for (KRORlmRib* p : pieces) AddOnce(unique, p);
  pieces.swap(unique);
}

void KROSelfIntersect::SelectRibs(std::vector<KRORlmRib*>& pieces, std::vector<KRORlmRib*>& removed,
                                  std::vector<KRORlmRib*>& kept) {
  std::vector<size_t> open;
  for (size_t i = 0; i < _ribs.size(); ++i) {
    const size_t marks = _keptFaces.size();
    if (SelectRibsSingle(_directions[i], _ribs[i].get(), pieces, removed, kept)) continue;
    // Held in place until the others have chosen.
    _keptFaces.resize(marks);
    _keptSides.resize(marks);
    _anchorDirections.resize(marks);
    _keptFaces.push_back(nullptr);
    _keptSides.push_back(1);
    _anchorDirections.push_back(_directions[i]);
    open.push_back(i);
  }
  // A self-relimitation ribbon whose choice resolves nothing, every piece
  // at either end of which the others' choices remove, lies in what they
  // cut away (the mitre of two opposite chamfers at a pyramid's apex, but
  // the point where all four planes meet): it goes. Any other refuses.
  for (size_t k = open.size(); k-- > 0;) {
    const size_t i = open[k];
    int held = 0;
    for (int d : {-1, 1}) {
      KROVertex* v = EndVertexOf(_ribs[i].get(), d);
      for (KRORlmRib* p : pieces)
        if (EndVertexOf(p, -1) == v || EndVertexOf(p, 1) == v) {
          if (!Holds(removed, p)) KRO_RIB_RAISE(KRORibBadTopology);
          ++held;
        }
    }
    if (!held) KRO_RIB_RAISE(KRORibBadTopology);
    const auto at = static_cast<std::ptrdiff_t>(i);
    _ribs.erase(_ribs.begin() + at);
    _directions.erase(_directions.begin() + at);
    if (i < _endKinds.size()) _endKinds.erase(_endKinds.begin() + at);
    _keptFaces.erase(_keptFaces.begin() + at);
    _keptSides.erase(_keptSides.begin() + at);
    _anchorDirections.erase(_anchorDirections.begin() + at);
  }
  if (removed.size() + kept.size() > pieces.size()) KRO_RIB_RAISE(KRORibBadTopology);
}

bool KROSelfIntersect::SelectRibsSingle(int s, KRORlmRib* self, std::vector<KRORlmRib*>& pieces,
                                        std::vector<KRORlmRib*>& removed, std::vector<KRORlmRib*>& kept) {
  KROVertex* vS = EndVertexOf(self, s);
  KROVertex* vG = EndVertexOf(self, -s);
  if (!vS || !vG) KRO_RIB_RAISE(KRORibBadTopology);
  // From the start G first. When every piece at G runs on without
  // reaching S or coming back (each to another crossing's start, as round
  // a closed chain of mitres), the pieces at G are left to their own
  // crossings and the choice is made from S, the self-relimitation ribbon
  // read the other way.
  Selection from = SelectFrom(s, self, vG, vS, pieces, removed, kept);
  if (from.resolved) return Anchor(from, s, false);
  Selection back = SelectFrom(-s, self, vS, vG, pieces, removed, kept);
  if (back.resolved) return Anchor(back, -s, true);
  // No chain at either end resolves (each piece at G runs to a free end
  // no connexion carries on, and no piece reaches S): the side each piece
  // leaves G on decides.
  Selection sides = SelectBySides(self, s, vG, pieces, removed, kept);
  return sides.resolved ? Anchor(sides, s, false) : Anchor(from, s, false);
}

namespace {

// The pieces at a crossing of two ribbons on two skins, read by the side
// each leaves on: a piece leaving v along its track into the side the
// other skin's face points to (outward of what stays) lies in what that
// blend cuts away. Each skin must hold one piece ending at v and one
// starting there, read apart, every reading clear of the angular
// tolerance; false otherwise. `l` a piece going that ends at v, `h` one
// staying that starts there.
bool ReadSides(KROVertex* v, const std::vector<KRORlmRib*>& pieces, std::vector<KRORlmRib*>& going,
               std::vector<KRORlmRib*>& staying, KRORlmRib*& l, KRORlmRib*& h) {
  going.clear();
  staying.clear();
  l = h = nullptr;
  struct At {
    KRORlmRib* piece;
    int end;
    KROTopRibNuplet* nuplet;
    int skin;
    KROCell* face;
  };
  std::vector<At> at;
  std::vector<KROCell*> faces;
  for (KRORlmRib* p : pieces) {
    const bool starts = KROSelfIntersect::EndVertexOf(p, -1) == v, ends = KROSelfIntersect::EndVertexOf(p, 1) == v;
    if (!starts && !ends) continue;
    if (starts && ends) return false;  // a loop at v is no piece to read
    const int end = starts ? -1 : 1;
    const int skin = SkinOf(p);
    KROTopRibNuplet* n = p->GetEndNuplet(end);
    if (!n || (skin != 1 && skin != 2)) return false;
    KROCell* face = n->GetSupp(skin)->GetSuppCell();
    if (!face || face->GetDimension() != 2) return false;
    if (std::find(faces.begin(), faces.end(), face) == faces.end()) faces.push_back(face);
    at.push_back({p, end, n, skin, face});
  }
  if (faces.size() != 2 || at.size() != 4 || !v->GetPoint()) return false;
  KROMathVector normals[2];
  for (int k = 0; k < 2; ++k) {
    auto* face = static_cast<KROFace*>(faces[static_cast<size_t>(k)]);
    KROSurParam uv;
    if (!GetGeometryOn(face, face, v, uv) || !EvalOnFace(uv, face, KROEvalVector, nullptr, &normals[k]) ||
        normals[k].Norm() <= 0.0)
      return false;
  }
  int ending[2] = {0, 0}, starting[2] = {0, 0}, goes[2] = {0, 0};
  for (const At& x : at) {
    const int k = x.face == faces[0] ? 0 : 1;
    // The direction the piece leaves v in: its track's tangent times the
    // nuplet's orientation runs from the ribbon's start to its end.
    KROCell* track = x.nuplet->GetTrack(x.skin);
    KROMathVector t;
    if (!track || track->GetDimension() != 1 || !EvalOnCell(v, track, track, KROEvalVector, nullptr, &t, true) ||
        t.Norm() <= 0.0)
      return false;
    t = t * static_cast<double>(x.nuplet->GetOrientation() * -x.end);
    const KROMathVector& other = normals[1 - k];
    const double along = (t * other) / (t.Norm() * other.Norm());
    if (std::fabs(along) <= std::sin(KRORibAngularTolerance)) return false;
    ++(x.end == 1 ? ending : starting)[k];
    if (along > 0.0) ++goes[k];
    (along > 0.0 ? going : staying).push_back(x.piece);
    if (along > 0.0 && x.end == 1 && !l) l = x.piece;
    if (along < 0.0 && x.end == -1 && !h) h = x.piece;
  }
  for (int k = 0; k < 2; ++k)
    if (ending[k] != 1 || starting[k] != 1 || goes[k] != 1) return false;
  return true;
}

}  // namespace

KROSelfIntersect::Selection KROSelfIntersect::SelectBySides(KRORlmRib* self, int s, KROVertex* vG,
                                                            std::vector<KRORlmRib*>& pieces,
                                                            std::vector<KRORlmRib*>& removed,
                                                            std::vector<KRORlmRib*>& kept) {
  Selection out;
  KROTopRibNuplet* start = self->GetEndNuplet(-s);
  if (!start || start->GetDimension() != 2) return out;
  std::vector<KRORlmRib*> going, staying;
  KRORlmRib *l = nullptr, *h = nullptr;
  if (!ReadSides(vG, pieces, going, staying, l, h)) return out;
  // The pieces lie on the self-relimitation ribbon's two skins (one piece
  // going on each).
  for (KRORlmRib* p : going) {
    KROTopRibNuplet* n = p->GetEndNuplet(EndVertexOf(p, 1) == vG ? 1 : -1);
    KROCell* face = n->GetSupp(SkinOf(p))->GetSuppCell();
    if (face != start->GetSupp(1)->GetSuppCell() && face != start->GetSupp(2)->GetSuppCell()) return out;
  }
  for (KRORlmRib* p : going) AddOnce(removed, p);
  const size_t keptBefore = kept.size();
  for (KRORlmRib* p : staying) AddOnce(kept, p);
  // The anchors as the chains give them: l ends at G and goes, h starts
  // there and stays (one ribbon running from the part cut away into the
  // part kept).
  out.l = l;
  out.h = h;
  out.resolved = true;
  out.keptGrew = kept.size() > keptBefore;
  return out;
}

void KROSelfIntersect::ReadCrossingsBySides(const std::vector<KRORlmRib*>& pieces, std::vector<KRORlmRib*>& removed,
                                            std::vector<KRORlmRib*>& kept) {
  std::vector<KROVertex*> seen;
  for (KRORlmRib* p : pieces) {
    if (Holds(removed, p) || Holds(kept, p)) continue;
    for (int end : {-1, 1}) {
      KROVertex* v = EndVertexOf(p, end);
      if (!v || std::find(seen.begin(), seen.end(), v) != seen.end()) continue;
      seen.push_back(v);
      std::vector<KRORlmRib*> going, staying;
      KRORlmRib *l = nullptr, *h = nullptr;
      if (!ReadSides(v, pieces, going, staying, l, h)) continue;
      // A reading the choice already contradicts is left out.
      bool agrees = true;
      for (KRORlmRib* x : going) agrees = agrees && !Holds(kept, x);
      for (KRORlmRib* x : staying) agrees = agrees && !Holds(removed, x);
      if (!agrees) continue;
      for (KRORlmRib* x : going) AddOnce(removed, x);
      for (KRORlmRib* x : staying) AddOnce(kept, x);
    }
  }
}

bool KROSelfIntersect::Anchor(const Selection& selection, int s, bool fromEnd) {
  // The anchor: the skin face at l's +1 end, else at h's -1 end.
  KRORlmRib* anchor = selection.l ? selection.l : selection.h;
  const int end = selection.l ? 1 : -1;
  if (!anchor) return false;
  KROTopRibNuplet* n = anchor->GetEndNuplet(end);
  const int skin = SkinOf(anchor);
  KROCell* face = n && skin ? n->GetSupp(skin)->GetSuppCell() : nullptr;
  if (!face || face->GetDimension() != 2) return false;
  _keptFaces.push_back(static_cast<KROFace*>(face));
  _anchorDirections.push_back(s);
  KRORlmMacroTool* tool = RlmToolOf(anchor);
  // The side the tool keeps of the skin, for a ribbon of orientation -1
  // (the seeding's); a ribbon running the other way along its track (a
  // blend's relimitation along its first border) keeps the other side.
  _keptSides.push_back(static_cast<int>(tool ? tool->GetSideToKeep(skin) : 1) * -anchor->GetOrientation());
  // From S, the pieces left unresolved run on to other crossings, which
  // choose them: a pass that resolved a piece answers.
  if (fromEnd) return selection.resolved;
  return !selection.unresolved || selection.keptGrew;
}

KROSelfIntersect::Selection KROSelfIntersect::SelectFrom(int s, KRORlmRib* self, KROVertex* vG, KROVertex* vS,
                                                         std::vector<KRORlmRib*>& pieces,
                                                         std::vector<KRORlmRib*>& removed,
                                                         std::vector<KRORlmRib*>& kept) {
  Selection out;
  const size_t keptBefore = kept.size();
  const int bound = _driver->GetNumberOfRibs() + 1;
  for (KRORlmRib* p : pieces) {
    KROVertex* o = EndVertexOf(p, -1);
    KROVertex* m = EndVertexOf(p, 1);
    if (!o || !m) KRO_RIB_RAISE(KRORibBadTopology);
    int d = 0;
    bool loop = false, bridge = false;
    if (o == vG) {
      d = 1;
      loop = m == vG;
      bridge = m == vS;
    } else if (m == vG) {
      d = -1;
      bridge = o == vS;
    } else {
      continue;
    }
    if (loop) {
      AddOnce(removed, _driver->GetNextRib(-1, p, false));
      AddOnce(removed, _driver->GetNextRib(1, p, false));
      AddOnce(kept, p);
      if (!out.l) out.l = _driver->GetNextRib(-1, p, false);
      if (!out.h) out.h = p;
      out.resolved = true;
      continue;
    }
    // The chain from P in direction d up to vS or back to vG.
    std::vector<KRORlmRib*> chain{p};
    bool reachesS = bridge, returns = false;
    if (!bridge) {
      KRORlmRib* r = p;
      for (int step = 0; step < bound; ++step) {
        r = _driver->GetNextRib(d, r, true);
        if (!r || r == p) break;
        chain.push_back(r);
        KROVertex* end = EndVertexOf(r, d);
        if (!end) KRO_RIB_RAISE(KRORibBadTopology);
        if (end == vS) {
          reachesS = true;
          break;
        }
        if (end == vG) {
          returns = true;
          break;
        }
      }
      // A chain stopped on the skin's border where a stopping edge carries
      // vS too reaches vS along that border.
      if (!reachesS && !returns) reachesS = MeetsOnStoppingEdge(chain.back(), d, self, s);
      // A chain whose free end lies on a face of the body that the pieces
      // at vS end on too is closed across that face to vS (the closing
      // ribbon the propagation makes later runs over it).
      if (!reachesS && !returns) reachesS = MeetsAcrossAFace(chain.back(), d, pieces, vS);
      if (!reachesS && !returns) {
        out.unresolved = true;
        continue;
      }
    }
    out.resolved = true;
    KRORlmRib* last = chain.back();
    KRORlmRib* beyond = _driver->GetNextRib(d, last, false);
    KRORlmRib* behind = _driver->GetNextRib(-d, p, false);
    if (reachesS) {
      for (KRORlmRib* r : chain) AddOnce(removed, r);
      AddOnce(kept, beyond);
      AddOnce(kept, behind);
      if (m == vG) {
        if (!out.l) out.l = p;
        if (!out.h) out.h = behind;
      }
    } else {
      AddOnce(removed, beyond);
      AddOnce(removed, behind);
      AddOnce(kept, p);
      AddOnce(kept, last);
      if (!out.l) out.l = d == -1 ? beyond : behind;
      if (!out.h) out.h = d == -1 ? last : p;
    }
  }
  out.keptGrew = kept.size() > keptBefore;
  return out;
}

bool KROSelfIntersect::MeetsOnStoppingEdge(KRORlmRib* ribbon, int d, KRORlmRib* self, int s) const {
  KROListPtrKROEdge* stopping = _driver->GetStoppingEdges();
  const int skin = SkinOf(ribbon);
  KROTopRibNuplet* n = ribbon ? ribbon->GetEndNuplet(d) : nullptr;
  KROTopRibNuplet* m = self ? self->GetEndNuplet(s) : nullptr;
  if (!stopping || !n || !m || (skin != 1 && skin != 2)) return false;
  KROSupContact c;
  n->GetSupContact(d, 0, skin, c);
  KROCell* link = c.GetLinkCell();
  if (!link || link->GetDimension() > 1) return false;
  // The self-relimitation ribbon's end on a stopping edge that is the
  // ribbon's link there, or bounded by its link vertex.
  for (int32_t k = 1; k <= m->GetDimension(); ++k) {
    KROSupContact e;
    m->GetSupContact(s, 0, k, e);
    KROCell* edge = e.GetLinkCell();
    if (!edge || edge->GetDimension() != 1 || stopping->Locate(static_cast<KROEdge*>(edge)) == 0) continue;
    if (link == edge || (link->GetDimension() == 0 && link->IsOnBorder(edge))) return true;
  }
  return false;
}

namespace {

// The cell a ribbon's end links to on its other support (the body's face
// side): an edge or a vertex; null otherwise.
KROCell* BodyLinkAt(KRORlmRib* ribbon, int end) {
  const int skin = SkinOf(ribbon);
  KROTopRibNuplet* n = ribbon ? ribbon->GetEndNuplet(end) : nullptr;
  if (!n || (skin != 1 && skin != 2) || n->GetDimension() < 2) return nullptr;
  KROSupContact c;
  n->GetSupContact(end, 0, 3 - skin, c);
  KROCell* link = c.GetLinkCell();
  return link && link->GetDimension() <= 1 ? link : nullptr;
}

// The faces of the body a link cell bounds: an edge's faces, or those of
// the edges through a vertex.
void FacesAt(KROCell* link, KROBody* body, KROListPtrKROCell& faces) {
  if (!link || !body) return;
  if (link->GetDimension() == 1) {
    link->GetBnddCells(body, faces, 2);
    return;
  }
  KROListPtrKROCell edges;
  link->GetBnddCells(body, edges, 1);
  for (int32_t i = 1; i <= edges.Size(); ++i) {
    KROListPtrKROCell more;
    edges[i]->GetBnddCells(body, more, 2);
    for (int32_t j = 1; j <= more.Size(); ++j)
      if (!faces.Locate(more[j])) faces.Append(more[j]);
  }
}

}  // namespace

bool KROSelfIntersect::MeetsAcrossAFace(KRORlmRib* ribbon, int d, const std::vector<KRORlmRib*>& pieces,
                                        KROVertex* vS) const {
  KROCell* link = BodyLinkAt(ribbon, d);
  KRORlmMacroTool* tool = RlmToolOf(ribbon);
  const int skin = SkinOf(ribbon);
  KROBody* body = tool && (skin == 1 || skin == 2) ? tool->GetSupportBody(3 - skin) : nullptr;
  if (!link || !body || !vS) return false;
  KROListPtrKROCell faces;
  FacesAt(link, body, faces);
  for (KRORlmRib* p : pieces) {
    if (p == ribbon) continue;
    for (int end : {-1, 1}) {
      if (EndVertexOf(p, end) != vS) continue;
      KROCell* at = BodyLinkAt(p, end);
      if (!at) continue;
      KROListPtrKROCell theirs;
      FacesAt(at, body, theirs);
      for (int32_t i = 1; i <= faces.Size(); ++i)
        if (theirs.Locate(faces[i])) return true;
    }
  }
  return false;
}

void KROSelfIntersect::PropagateTilFreeEnd(int d, KRORlmRib* ribbon, int kind, std::vector<KRORlmRib*>& removed,
                                           std::vector<KRORlmRib*>& kept) {
  std::vector<KRORlmRib*> chain;
  KRORlmRib* r = ribbon;
  const int bound = _driver->GetNumberOfRibs() + 1;
  for (int step = 0; step < bound; ++step) {
    r = _driver->GetNextRib(d, r, true);
    if (!r || r == ribbon) break;
    if (Holds(removed, r) || Holds(kept, r)) return;
    chain.push_back(r);
  }
  for (KRORlmRib* c : chain) AddOnce(kind ? kept : removed, c);
}

void KROSelfIntersect::ComputeRibs(std::vector<KRORlmRib*>& pieces) {
  std::vector<KRORlmRib*> removed, kept;
  SelectRibs(pieces, removed, kept);
  // Crossings the choice left unread (no self-relimitation ribbon starts
  // there: its mitre shrinks to the point where the three planes of three
  // chamfers meet) are read by the side each piece leaves on before the
  // classes run on along the chains.
  ReadCrossingsBySides(pieces, removed, kept);
  ReadInsideEnds(pieces, removed, kept);
  // A self-relimitation ribbon every piece at whose ends goes lies in what
  // the other blends cut away (the first and third chamfers' mitre when
  // the second cuts their crossing off): it goes too.
  DropCutAwaySelfRelimRibs(pieces, removed);
  // Nothing kept is refused unless ribbons the crossings left whole stay.
  if (kept.empty()) {
    bool stays = false;
    for (int i = 1; i <= _driver->GetNumberOfRibs() && !stays; ++i)
      stays = !Holds(removed, _driver->GetRlmRib(i)) && !Holds(pieces, _driver->GetRlmRib(i));
    if (!stays) KRO_RIB_RAISE(KRORibBadTopology);
  }
  if (removed.size() + kept.size() < pieces.size()) {
    const std::vector<KRORlmRib*> r0 = removed, k0 = kept;
    for (KRORlmRib* r : r0)
      for (int d : {-1, 1}) PropagateTilFreeEnd(d, r, 0, removed, kept);
    for (KRORlmRib* k : k0)
      for (int d : {-1, 1}) PropagateTilFreeEnd(d, k, 1, removed, kept);
  }
  // The ends of kept ribbons at removed neighbours give up what they
  // shared with them.
  for (int i = 1; i <= _driver->GetNumberOfRibs(); ++i) {
    KRORlmRib* r = _driver->GetRlmRib(i);
    if (!r || Holds(removed, r)) continue;
    for (int c : {-1, 1}) {
      KRORlmRib* nb = _driver->GetNextRib(c, r, false);
      if (!nb || !Holds(removed, nb)) continue;
      KROTopRibNuplet* mine = r->GetEndNuplet(c);
      KROTopRibNuplet* theirs = nb->GetEndNuplet(-c);
      if (!mine || !theirs) continue;
      for (int32_t k = 1; k <= theirs->GetDimension() && k <= mine->GetDimension(); ++k)
        if (theirs->GetTrack(k) && theirs->GetTrack(k) == mine->GetTrack(k)) theirs->SwapTrack(k, nullptr);
      for (int32_t k = 1; k <= theirs->GetDimension(); ++k) theirs->SwapEndVertex(nullptr, k, -c);
    }
  }
  for (int32_t c = _driver->GetNbConnexion(); c >= 1; --c) {
    KRORlmRib *a = nullptr, *b = nullptr;
    _driver->GetConnexion(c, a, b);
    if (Holds(removed, a) || Holds(removed, b)) _driver->RemoveConnexion(c);
  }
  for (size_t i = 0; i < _ribs.size(); ++i)
    UpdateConnexions(_directions[i], _ribs[i].get(), i < _endKinds.size() ? _endKinds[i] : 1, pieces, removed);
  for (KRORlmRib* r : removed) {
    const int32_t at = _driver->Locate(r);
    if (!at) KRO_RIB_RAISE(KRORibBadTopology);
    _driver->RemovePosition(at);
    delete r;
  }
  HoldInsideEnds(kept);
  UpdatePropagations();
}

void KROSelfIntersect::UpdatePropagations() {
  const size_t count = _ribs.size();
  if (count < 2) return;
  KROBody* body = _macroTool ? _macroTool->GetCreationBody() : nullptr;
  KROGeoFactory* factory = body ? body->GetFactory() : nullptr;
  if (!factory) return;
  const double tolerance = factory->GetResolution(0);
  // Where another self-relimitation ribbon's track crosses this one's: the
  // step, the parameter on the step's track and its support, the vertex.
  struct Meet {
    int32_t index = 0;
    int32_t support = 0;
    KROCrvParam param;
    KROVertex* at = nullptr;
  };
  std::vector<std::vector<Meet>> meets(count);
  std::vector<KROVertex*> found;  // the crossings' own vertices
  auto atEnd = [&](const KRORlmRib* r, const KROMathPoint& p) {
    for (int d : {-1, 1}) {
      KROVertex* v = EndVertexOf(r, d);
      if (v && v->GetPoint() && v->GetPoint()->GetMathPoint().DistanceTo(p) <= tolerance) return true;
    }
    return false;
  };
  for (size_t i = 0; i < count; ++i)
    for (size_t j = i + 1; j < count; ++j) {
      KRORlmRib* ribs[2] = {_ribs[i].get(), _ribs[j].get()};
      KROTopRibNuplet* starts[2] = {ribs[0]->GetEndNuplet(-1), ribs[1]->GetEndNuplet(-1)};
      if (!starts[0] || !starts[1]) continue;
      for (int32_t ka = 1; ka <= starts[0]->GetDimension(); ++ka)
        for (int32_t kb = 1; kb <= starts[1]->GetDimension(); ++kb) {
          KROCell* face = starts[0]->GetSupp(ka)->GetSuppCell();
          if (!face || face->GetDimension() != 2 || face != starts[1]->GetSupp(kb)->GetSuppCell()) continue;
          KROIntersectRib intersection(ribs[0], 1, ribs[0]->GetStartOfRib(), ribs[0]->GetEndOfRib(), ka);
          intersection.SetVsRib(ribs[1], 1, ribs[1]->GetStartOfRib(), ribs[1]->GetEndOfRib(), kb);
          std::vector<KROIntersectRib::ContactPair> pairs;
          KRORawCollint ia, ib;
          intersection.Run(pairs, ia, ib);
          for (size_t c = 0; c < pairs.size(); ++c) {
            KROVertex* v[2] = {pairs[c].first.GetEndVertex(), pairs[c].second.GetEndVertex()};
            for (KROVertex* x : v)
              if (x && std::find(found.begin(), found.end(), x) == found.end()) found.push_back(x);
            if (!v[0] || !v[0]->GetPoint()) continue;
            const KROMathPoint p = v[0]->GetPoint()->GetMathPoint();
            // Crossings at a ribbon's own ends (a crossing both start from,
            // or both reach) end nothing.
            if (atEnd(ribs[0], p) || atEnd(ribs[1], p)) continue;
            const int32_t support[2] = {ka, kb};
            for (int k = 0; k < 2; ++k) {
              Meet m;
              m.support = support[k];
              m.at = v[k] ? v[k] : v[0];
              m.index = StepThrough(ribs[k], support[k], p, tolerance, m.param);
              if (m.index) meets[k == 0 ? i : j].push_back(m);
            }
          }
        }
    }
  // Each ribbon keeps the part from its end where kept pieces of the
  // driver meet (its start, or its far crossing when it started from one
  // on the cut-away side) to the crossing nearest that end; the rest lies
  // in what the other ribbon cuts away.
  auto joined = [&](KROVertex* v) {
    for (int r = 1; v && r <= _driver->GetNumberOfRibs(); ++r)
      if (KRORlmRib* rib = _driver->GetRlmRib(r))
        if (EndVertexOf(rib, -1) == v || EndVertexOf(rib, 1) == v) return true;
    return false;
  };
  std::vector<KROVertex*> ends;
  for (size_t i = 0; i < count; ++i) {
    if (meets[i].empty()) continue;
    KRORlmRib* self = _ribs[i].get();
    KROVertex* at[2] = {EndVertexOf(self, -1), EndVertexOf(self, 1)};
    const bool held[2] = {joined(at[0]), joined(at[1])};
    // Neither end or both joined: the crossings lie elsewhere.
    if (held[0] == held[1]) continue;
    const int e = held[0] ? -1 : 1;
    KROVertex* from = at[held[0] ? 0 : 1];
    if (!from || !from->GetPoint()) continue;
    const KROMathPoint g = from->GetPoint()->GetMathPoint();
    const Meet* best = nullptr;
    for (const Meet& m : meets[i]) {
      if (!best || m.index * -e < best->index * -e ||
          (m.index == best->index && m.at->GetPoint()->GetMathPoint().DistanceTo(g) <
                                         best->at->GetPoint()->GetMathPoint().DistanceTo(g)))
        best = &m;
    }
    const int32_t index = best->index;
    int32_t first = 0, second = 0;
    self->Split(index, best->param, best->support, first, second);
    // The tracks are cut at the crossing, the piece beyond handed to the
    // step beyond, and the steps beyond the crossing go.
    const int32_t keep = e == -1 ? (first ? first : index - 1) : (second ? second : index + 1);
    if (keep < 1 || keep > self->GetNbNuplets()) KRO_RIB_RAISE(KRORibBadTopology);
    const int32_t beyond = keep - e;
    KROTopRibNuplet* kept = self->GetNuplet(keep);
    kept->TrimTracks(-e, beyond >= 1 && beyond <= self->GetNbNuplets() ? self->GetNuplet(beyond) : nullptr);
    if (beyond >= 1 && beyond <= self->GetNbNuplets()) self->RemoveFrom(keep, -e, false);
    self->UnsetDirection(-e);
    if (i < _endKinds.size()) _endKinds[i] = 1;
    KROVertex* end = EndVertexOf(self, -e);
    if (!end) KRO_RIB_RAISE(KRORibBadTopology);
    if (std::find(ends.begin(), ends.end(), end) == ends.end()) ends.push_back(end);
  }
  // The ends meeting at one point become one vertex, the crossings' own
  // vertices there merged into it too; the crossings' vertices nothing
  // ends at go.
  KROTopologicalOperator op(factory, nullptr, body);
  std::vector<KROVertex*> merged;
  for (size_t a = 0; a < ends.size(); ++a) {
    KROVertex* keep = ends[a];
    if (std::find(merged.begin(), merged.end(), keep) != merged.end() || !keep->GetPoint()) continue;
    const KROMathPoint p = keep->GetPoint()->GetMathPoint();
    std::vector<KROVertex*> there;
    for (size_t b = a + 1; b < ends.size(); ++b) there.push_back(ends[b]);
    for (KROVertex* x : found) there.push_back(x);
    for (KROVertex* u : there) {
      if (u == keep || std::find(merged.begin(), merged.end(), u) != merged.end() || !u->GetPoint() ||
          u->GetPoint()->GetMathPoint().DistanceTo(p) > tolerance || !op.CanMergeVertices(keep, u))
        continue;
      for (auto& r : _ribs)
        for (int32_t k = 1; k <= r->GetNbNuplets(); ++k)
          if (KROTopRibNuplet* n = r->GetNuplet(k)) n->UpdateEndVertex(u, keep);
      op.MergeVertices(keep, u);
      merged.push_back(u);
    }
  }
  for (KROVertex* x : found) {
    if (std::find(merged.begin(), merged.end(), x) != merged.end() ||
        std::find(ends.begin(), ends.end(), x) != ends.end())
      continue;
    bool used = false;
    for (auto& r : _ribs)
      for (int32_t k = 1; k <= r->GetNbNuplets() && !used; ++k) used = NupletEndsAt(r.get(), k, x);
    if (!used) op.DestroyVertex(x, 1);
  }
}

// ------------------------------------------------------------ reconnection

namespace {

// The end of a piece at a vertex, joined there: the skin support links to
// the vertex (16), the other support to nothing (2).
void JoinEnd(KRORlmRib* piece, int end, KROVertex* vertex) {
  KROTopRibNuplet* n = piece->GetEndNuplet(end);
  const int skin = SkinOf(piece);
  if (!n || !skin) KRO_RIB_RAISE(KRORibBadTopology);
  n->SetLinkCell(end, vertex, skin);
  n->SetContactType(end, 16, skin);
  n->SetLinkCell(end, nullptr, 3 - skin);
  n->SetContactType(end, 2, 3 - skin);
}

}  // namespace

void KROSelfIntersect::UpdateConnexions(int s, KRORlmRib* self, int endKind, std::vector<KRORlmRib*>& pieces,
                                        std::vector<KRORlmRib*>& removed) {
  KROVertex* at[2] = {EndVertexOf(self, -s), nullptr};
  if (!at[0]) KRO_RIB_RAISE(KRORibBadTopology);
  if (endKind == 2) {
    at[1] = EndVertexOf(self, s);
    if (!at[1]) KRO_RIB_RAISE(KRORibBadTopology);
  }
  for (int w = 0; w < 2; ++w) {
    KROVertex* v = at[w];
    if (!v) continue;
    KRORlmRib* ending = nullptr;
    KRORlmRib* starting = nullptr;
    for (KRORlmRib* p : pieces) {
      if (Holds(removed, p)) continue;
      KROVertex* o = EndVertexOf(p, -1);
      KROVertex* m = EndVertexOf(p, 1);
      if (!o || !m) KRO_RIB_RAISE(KRORibBadTopology);
      if (m == v && !ending) ending = p;
      if (o == v && !starting) starting = p;
    }
    // No piece at the vertex: the self-relimitation ribbon meets the
    // skin's border there, not a ribbon.
    if (!ending && !starting) continue;
    if (!ending || !starting) KRO_RIB_RAISE(KRORibBadTopology);
    JoinEnd(ending, 1, v);
    JoinEnd(starting, -1, v);
    int32_t p1 = ending->GetEndOfRib(), p2 = starting->GetStartOfRib();
    ConnectRib(ending, p1, 1, starting, p2, -1, nullptr, nullptr);
    _driver->SetConnexion(ending, starting);
    ending->UnsetDirection(1);
    starting->UnsetDirection(-1);
  }
}

// ------------------------------------------------------------ faces to delete

void KROSelfIntersect::ComputeFacesToDelete(KROPLXJournalList* journal, KROListPtrKROFace& faces) {
  faces.RemoveAll();
  for (size_t i = 0; i < _ribs.size(); ++i) {
    KRORlmRib* self = _ribs[i].get();
    // Read from the anchor's crossing.
    const int s = i < _anchorDirections.size() ? _anchorDirections[i] : _directions[i];
    KROFace* keptFace = i < _keptFaces.size() ? _keptFaces[i] : nullptr;
    KROTopRibNuplet* last = self->GetEndNuplet(-s);
    if (!last) KRO_RIB_RAISE(KRORibBadTopology);
    int32_t a = 0;
    for (int32_t k = 1; k <= last->GetDimension(); ++k)
      if (last->GetSupp(k)->GetSuppCell() == keptFace) a = k;
    if (!a || last->GetDimension() != 2) KRO_RIB_RAISE(KRORibBadTopology);
    const int32_t b = 3 - a;
    for (int32_t j = 1; j <= self->GetNbNuplets(); ++j) {
      KROTopRibNuplet* n = self->GetNuplet(j);
      KROCell* fa = n->GetSupp(a)->GetSuppCell();
      KROCell* fb = n->GetSupp(b)->GetSuppCell();
      KROCell* ta = n->GetTrack(a);
      KROCell* tb = n->GetTrack(b);
      if (!fa || !fb || !ta || fa->GetDimension() != 2 || fb->GetDimension() != 2 || ta->GetDimension() != 1 ||
          ta != tb)
        KRO_RIB_RAISE(KRORibBadTopology);
      KROEdge* track = static_cast<KROEdge*>(ta);
      for (int side = 0; side < 2; ++side) {
        KROCell* face = side == 0 ? fa : fb;
        const int32_t support = side == 0 ? a : b;
        std::vector<KROFace*> images;
        if (journal) {
          KROListPtrKROGeometry lasts = journal->FindLasts(face);
          for (int32_t x = 1; x <= lasts.Size(); ++x) {
            auto* g = dynamic_cast<KROFace*>(lasts[x]);
            if (g && track->IsOnBorder(g)) images.push_back(g);
          }
        }
        if (images.empty()) {
          // Without a journal image: the faces of the support's shell on
          // the face's surface that the track bounds.
          KRODomain* shell = _macroTool ? _macroTool->GetSupportDomain(support) : nullptr;
          KROListPtrKROCell bounded;
          if (shell) KROTopTools::GetBnddFacesOnShell(track, shell, bounded);
          auto* f0 = static_cast<KROFace*>(face);
          for (int32_t x = 1; x <= bounded.Size(); ++x) {
            auto* g = static_cast<KROFace*>(bounded[x]);
            if (g->GetSurface() == f0->GetSurface() && track->IsOnBorder(g)) images.push_back(g);
          }
          if (images.empty() && track->IsOnBorder(f0)) images.push_back(f0);
        }
        if (images.empty()) continue;
        if (images.size() > 2) KRO_RIB_RAISE(KRORibBadTopology);
        // The side the relimitation keeps of the anchor's skin (its left
        // as support 1, its right as support 2) turns the sides read.
        const int kept = i < _keptSides.size() ? _keptSides[i] : 1;
        const int e =
            track->GetSideOnFace(images[0]) * n->GetSupp(support)->GetOrientation() * n->GetOrientation() * kept;
        const int wanted = (s == 1 ? -1 : 1) * (side == 0 ? 1 : -1);
        KROFace* chosen = e == wanted ? images[0] : (images.size() > 1 ? images[1] : nullptr);
        if (chosen && faces.Locate(chosen) == 0) faces.Append(chosen);
      }
    }
    self->UpdateExportedPart(-1, self->GetStartOfRib(), self->GetEndOfRib(), false);
    self->UpdateExportedPart(1, self->GetStartOfRib(), self->GetEndOfRib(), false);
  }
  if (_ribs.empty()) faces.RemoveAll();
}
