// The intersection nuplet's path along the edges its two faces share: the
// curve where the faces meet is known there, the edges' own curves. One
// solution per distinct curve, bounded by the edges' vertices where a
// neighbouring common edge continues the curve and carried on along the
// edge's pcurves on both surfaces where none does.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "KROCell.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROExtandLimits.h"
#include "KROExtrapolation.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROIntRib.h"
#include "KROIntRibNuplet.h"
#include "KROMathConstants.h"
#include "KROMathPoint2D.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROPoint.h"
#include "KRORibErrors.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROTopRibSupport.h"
#include "KROTopRibTool.h"
#include "KROTopologicalOperator.h"
#include "KROTopologicalUtilities.h"
#include "KROVertex.h"

namespace {

constexpr unsigned int kNoCommonEdge = 0x2000c;
constexpr unsigned int kBadDirection = 0x20013;
constexpr unsigned int kBadEdgeSide = 0x20016;
// Raised when the track edges passed to CreateNupletsBetweenCommonEdges do not all lie on one
// common curve with one orientation, or when that curve is null.
constexpr unsigned int kOtherCommonCurve = 0x20009;

// Gives null for a null support and for a cell that is not of dimension 2, which keeps the
// static_cast valid. ComputeSimpleGeoNuplet and GetRawLimits dereference the result directly, so
// both supports must carry faces before they run.
KROFace* FaceOfSupport(KROTopRibSupport* s) {
  KROCell* c = s ? s->GetSuppCell() : nullptr;
  return c && c->GetDimension() == 2 ? static_cast<KROFace*>(c) : nullptr;
}

// The index j counts from 1, as the list does, while the vectors of solutions and neighbours count
// from 0: edge j belongs to slot j - 1. Cells that are not of dimension 1 give null and the loops
// pass over them.
KROEdge* EdgeAt(const KROListPtrKROCell& edges, int32_t j) {
  KROCell* c = edges[j];
  return c && c->GetDimension() == 1 ? static_cast<KROEdge*>(c) : nullptr;
}

// The length, in the edge curve's parameter, of one turn round the closed
// curve the edge lies on, read from a pcurve of the edge that closes (a
// periodic pcurve, or a line across a periodic direction of its surface);
// 0 when none closes. The edge's two vertices give the ratio of the
// parameters.
double ClosedRunPeriod(KROEdge* edge, KROEdgeCurve* curve, KROFace* const faces[2], const KROCrvParam atVertex[2]) {
  double best = 0.0;
  for (int i = 0; i < 2; ++i) {
    KROPCurve* pcurve = faces[i] ? edge->GetGeometryOnFace(faces[i]) : nullptr;
    if (!pcurve || !curve->GetPCurveOn(faces[i]->GetSurface())) continue;
    KROCrvParam q[2];
    for (int k = 0; k < 2; ++k) curve->TransferParam(curve, atVertex[k], pcurve, q[k], 0);
    // The edge's extent in the pcurve's own parameter. It is a divisor further down, so a face on
    // which both vertices fall on the same parameter is skipped.
    const double own = std::fabs(q[1].GetParam() - q[0].GetParam());
    if (own <= 0.0) continue;
    double turn = pcurve->IsPeriodic() ? pcurve->GetPeriod() : 0.0;
    if (turn <= 0.0) {
      // A line of the surface's parameters along a periodic direction.
      KROSurface* surface = faces[i]->GetSurface();
      KROMathPoint2D a, b;
      pcurve->EvaluateUV(q[0].GetParam(), &a);
      pcurve->EvaluateUV(q[1].GetParam(), &b);
      // Only a straight pcurve running along one periodic direction can be scaled to a full turn.
      // For example, a line covering half of the U period with an extent of 4 gives a turn of 8 in
      // the pcurve's parameter.
      const bool line = dynamic_cast<KROPLine*>(pcurve) != nullptr;
      const double du = std::fabs(b.GetX() - a.GetX()), dv = std::fabs(b.GetY() - a.GetY());
      if (line && surface->IsUPeriodic() && dv <= KROEpsg * du)
        turn = surface->GetUPeriod() * own / du;
      else if (line && surface->IsVPeriodic() && du <= KROEpsg * dv)
        turn = surface->GetVPeriod() * own / dv;
    }
    if (turn <= 0.0) continue;
    // Converts the turn from the pcurve's parameter to the edge curve's by the ratio of the two
    // extents between the vertices. With a turn of 8, an extent of 4 on the pcurve and 10 on the
    // edge curve, the result is 8 * 10 / 4 = 20.
    const double onEdge = turn * std::fabs(atVertex[1].GetParam() - atVertex[0].GetParam()) / own;
    // When both faces give a period, the smaller one is kept, so the cut made with it in
    // GetRawLimits is the stricter of the two.
    if (best == 0.0 || onEdge < best) best = onEdge;
  }
  return best;
}

}  // namespace

void KROIntRibNuplet::RemoveUselessCommonEdges(KROListPtrKROCell& edges) {
  // Every common edge is kept: its curve is read and nothing more.
  for (int32_t j = 1; j <= edges.Size(); ++j)
    if (KROEdge* e = EdgeAt(edges, j)) (void)e->GetCurve();
}

// Works in two stages: ComputeSimpleGeoNuplet fills one geometric solution per distinct curve,
// with its surfaces, sides and end parameters, then CreateSimpleNuplets turns these into nuplets,
// adding to lists and count. Both vectors run parallel to the edges. When _computeSimple is off,
// geos stays empty and count remains 0.
void KROIntRibNuplet::ComputeSimpleNuplets(int direction, KROListPtrKROCell& edges, int32_t& count,
                                           KROListPtrKROTopRibNuplet*& lists) {
  if (direction != 1 && direction != -1) KRO_RIB_RAISE(kBadDirection);
  if (edges.Size() < 1) KRO_RIB_RAISE(kNoCommonEdge);
  count = 0;
  std::vector<KROIntRibGeoNuplet*> geos;
  std::vector<std::pair<int, int>> pairs(static_cast<size_t>(edges.Size()), std::make_pair(-1, -1));
  if (_computeSimple) ComputeSimpleGeoNuplet(direction, edges, geos, pairs);
  CreateSimpleNuplets(direction, edges, geos, pairs, count, lists);
  // A solution that no nuplet took up has no user and is deleted here; one with users is left to
  // them. Null slots are normal: they stand for edges whose curve another solution holds, or whose
  // solution was dropped as covered.
  for (KROIntRibGeoNuplet* g : geos)
    if (g && g->GetNbOfUsers() == 0) delete g;
}

// Flips the track orientation already stored in the solution when the edge's side on the first
// face and that support's orientation have opposite signs. With side 1 and support orientation -1
// the product is -1, so a stored 1 becomes -1. Calling it twice for the same solution would undo
// the flip.
void KROIntRibNuplet::UpdateSimpleCommonTrackOrientation(KROEdge* edge, KROIntRibGeoNuplet* geo) {
  KROFace* face = FaceOfSupport(GetSupp(1));
  const int16_t side = edge->GetSideOnFace(face);
  if (side != 1 && side != -1) KRO_RIB_RAISE(kBadEdgeSide);
  if (side * GetSupp(1)->GetOrientation() == -1)
    geo->SetCommonTrackOrientation(static_cast<int16_t>(-geo->GetCommonTrackOrientation()));
}

// The first loop creates the solutions and the second bounds them. An edge whose curve is held by
// an earlier solution keeps a null slot, yet it still counts as a possible neighbour in the second
// loop, since that search goes through the edges and not through the solutions.
void KROIntRibNuplet::ComputeSimpleGeoNuplet(int direction, KROListPtrKROCell& edges,
                                             std::vector<KROIntRibGeoNuplet*>& geos,
                                             std::vector<std::pair<int, int>>& pairs) {
  if (direction != 1 && direction != -1) KRO_RIB_RAISE(kBadDirection);
  const int32_t n = edges.Size();
  if (n < 1) KRO_RIB_RAISE(kNoCommonEdge);
  KROGeoFactory* factory = GetFactory();
  KROFace* faces[2] = {FaceOfSupport(GetSupp(1)), FaceOfSupport(GetSupp(2))};
  int16_t faceOrientation[2] = {2, 2};
  KROSurface* surfaces[2] = {faces[0]->GetSurface(&faceOrientation[0]), faces[1]->GetSurface(&faceOrientation[1])};
  const int o1 = GetSupp(1)->GetOrientation(), o2 = GetSupp(2)->GetOrientation();
  geos.assign(static_cast<size_t>(n), nullptr);
  pairs.assign(static_cast<size_t>(n), std::make_pair(-1, -1));
  std::vector<bool> made(static_cast<size_t>(n), false);
  for (int32_t j = 1; j <= n; ++j) {
    KROEdge* e = EdgeAt(edges, j);
    if (!e) continue;
    const int16_t side1 = e->GetSideOnFace(faces[0]);
    const int16_t side2 = e->GetSideOnFace(faces[1]);
    int16_t eo = 2;
    KROEdgeCurve* curve = e->GetCurve(&eo);
    bool held = false;
    for (KROIntRibGeoNuplet* g : geos)
      if (g && g->IsContaining(curve)) held = true;
    if (held) continue;
    // Both sides follow one rule: minus the product of the edge's side on the face, the curve
    // orientation eo and the support's orientation. With all orientations at 1, an edge with side
    // 1 on the first face and -1 on the second gives left = -1 and right = 1. Any other side gives
    // 0, which raises the error below.
    const int left = side1 == 1 ? -(eo * o1) : side1 == -1 ? eo * o1 : 0;
    const int right = side2 == -1 ? eo * o2 : side2 == 1 ? -(eo * o2) : 0;
    if ((left != 1 && left != -1) || (right != 1 && right != -1)) KRO_RIB_RAISE(kBadEdgeSide);
    KROIntRibGeoNuplet* g = CreateGeoNuplet();
    g->SetCommonTrackOrientation(eo);
    g->SetGeoFactory(factory);
    g->SetLeftSurface(surfaces[0]);
    g->SetRightSurface(surfaces[1]);
    g->SetLeftSurfaceOrientation(faceOrientation[0] * o1);
    g->SetRightSurfaceOrientation(faceOrientation[1] * o2);
    g->SetEdgeCurve(curve);
    g->SetMatterSideOnLeftSurface(left);
    g->SetMatterSideOnRightSurface(right);
    geos[static_cast<size_t>(j - 1)] = g;
    made[static_cast<size_t>(j - 1)] = true;
    // Has to come after SetCommonTrackOrientation, because it negates the value stored there
    // instead of setting one.
    UpdateSimpleCommonTrackOrientation(e, g);
  }
  for (int32_t j = 1; j <= n; ++j) {
    KROIntRibGeoNuplet* g = geos[static_cast<size_t>(j - 1)];
    KROEdge* e = EdgeAt(edges, j);
    if (!g || !e) continue;
    const int r = g->GetRelativeOrientation(e);
    int freeEnds = 2;
    KROVertex* ends[2] = {nullptr, nullptr};
    e->GetVertices(&ends[0], &ends[1]);
    for (int s = 0; s < 2; ++s) {
      // Slot 0 is the neighbour before the start of the solution's path and slot 1 the one after
      // its end. An edge with relative orientation -1 exchanges them: its first vertex (s = 0)
      // then fills slot 1.
      const int slot = r == -1 ? 1 - s : s;
      int& neighbour = slot == 0 ? pairs[static_cast<size_t>(j - 1)].first : pairs[static_cast<size_t>(j - 1)].second;
      if (neighbour < 0) {
        // Looking at later edges is enough for a link found from an earlier solution, because that
        // one has already written itself into this edge's slot through the back link. Vertices are
        // compared by pointer, so two edges are neighbours only when they share the same vertex
        // object.
        for (int32_t k = j + 1; k <= n && neighbour < 0; ++k) {
          KROEdge* other = EdgeAt(edges, k);
          if (!other || !ends[s]) continue;
          KROVertex *a = nullptr, *b = nullptr;
          other->GetVertices(&a, &b);
          if (a == ends[s] || b == ends[s]) {
            neighbour = k - 1;
            // The back link takes the opposite slot: if edge k follows edge j on the path, then
            // edge j precedes edge k.
            int& back = slot == 0 ? pairs[static_cast<size_t>(k - 1)].second : pairs[static_cast<size_t>(k - 1)].first;
            back = j - 1;
          }
        }
      }
      if (neighbour >= 0) {
        // freeEnds codes which vertices of the edge have no neighbour: 2 for both, -1 for the
        // first alone, 1 for the second alone, 0 for none. A neighbour at the first vertex turns 2
        // into 1, and another at the second then turns 1 into 0.
        if (s == 0) freeEnds = freeEnds == 2 ? 1 : (freeEnds == -1 ? 0 : freeEnds);
        else freeEnds = freeEnds == 2 ? -1 : (freeEnds == 1 ? 0 : freeEnds);
      }
    }
    KROCrvParam start, end;
    GetRawLimits(e, g, start, end, freeEnds);
    g->SetEndParam(-1, start);
    g->SetEndParam(1, end);
  }
}

// Finds the solution's start and end parameters on the edge curve. Each end starts from the
// curve's own limit, then takes the vertex parameter when a neighbour continues there, or the
// furthest point reached by extrapolation when the end is free. As a side effect, _boxes receives
// the faces' 2D bounding boxes before they are extended.
void KROIntRibNuplet::GetRawLimits(KROEdge* edge, KROIntRibGeoNuplet* geo, KROCrvParam& start, KROCrvParam& end,
                                   int freeEnds) {
  int16_t eo = 2;
  KROEdgeCurve* curve = edge->GetCurve(&eo);
  KROCrvLimits limits;
  curve->GetLimits(limits);
  KROCrvParam raw[2] = {limits.GetLow(), limits.GetHigh()};
  KROGeoFactory* factory = GetFactory();
  KROVertex* vertices[2] = {nullptr, nullptr};
  edge->GetVertices(&vertices[0], &vertices[1]);
  // The vertex at the curve's start and at its end.
  if (eo == -1) std::swap(vertices[0], vertices[1]);
  KROCrvParam atVertex[2];
  edge->GetVerticesParamsOnEdgeCurve(&atVertex[0], &atVertex[1]);
  // From here on index 0 means the curve's start and index 1 its end, for both vertices and
  // parameters. Both arrays must be swapped together, or an end would be extrapolated from the
  // wrong vertex.
  if (eo == -1) std::swap(atVertex[0], atVertex[1]);
  KROSurLimits boxes[2];
  KROFace* faces[2] = {FaceOfSupport(GetSupp(1)), FaceOfSupport(GetSupp(2))};
  for (int i = 0; i < 2; ++i) {
    KROSurLimits box, max;
    faces[i]->Get2DBoundingBox(box);
    _boxes[i] = box;
    faces[i]->GetSurface()->GetMaxLimits(max);
    KROExtandSurLimits(box, max, GetExtrapolRatio(), boxes[i]);
  }
  for (int k = 0; k < 2; ++k) {
    // The edge's side of this end of the curve: -1 at its start, +1 at its
    // end, exchanged when the edge runs against its curve.
    const int l = (k == 0 ? -1 : 1) * eo;
    KROCrvParam& p = raw[k];
    if (freeEnds != 2 && freeEnds != l) {
      p = atVertex[k];
      continue;
    }
    // Without a vertex point there is nothing to extrapolate from, and the end keeps the curve's
    // own limit. The same happens when neither face yields a usable pcurve and a valid end
    // parameter.
    if (!vertices[k] || !vertices[k]->GetPoint()) continue;
    bool first = true;
    for (int i = 0; i < 2; ++i) {
      KROPCurve* pcurve = edge->GetGeometryOnFace(faces[i]);
      if (!pcurve || !curve->GetPCurveOn(faces[i]->GetSurface())) continue;
      std::unique_ptr<KROExtrapolEdgeCrv> run(CreateExtrapolation(factory, curve, pcurve,
                                                                  vertices[k]->GetPoint()->GetMathPoint(),
                                                                  k == 0 ? -1 : 1, faces[i]->GetSurface(), boxes[i]));
      run->Run();
      const KROCrvParam reached = run->ComputeEndParam();
      if (!reached.IsValuable()) continue;
      const bool further = k == 0 ? reached < p : reached > p;
      // The first valid result replaces the curve's limit even if it lies inside it; the second
      // face's result counts only if it goes further. At the start, results of -3 and then -5 give
      // -5, while -5 and then -3 also give -5.
      if (first || further) p = reached;
      first = false;
    }
  }
  // A run on a closed curve goes at most once round it: the edge's
  // extrapolation past both free ends (a half of a cylinder's side along
  // its disc's circle) would otherwise come back over the edge itself, and
  // the track would pass the edge's vertices twice.
  const double period = ClosedRunPeriod(edge, curve, faces, atVertex);
  const double low = std::min(atVertex[0].GetParam(), atVertex[1].GetParam());
  const double high = std::max(atVertex[0].GetParam(), atVertex[1].GetParam());
  const double below = std::max(0.0, low - raw[0].GetParam()), above = std::max(0.0, raw[1].GetParam() - high);
  if (period > 0.0 && high - low < period && below + above > period - (high - low)) {
    // Both overshoots shrink by the same factor, so that the total run is exactly one turn. With a
    // period of 10, an edge from 0 to 6 and raw limits of -3 and 9, the overshoots add up to 6
    // where 4 are left; the share is 4/6 and the limits become -2 and 8.
    const double share = (period - (high - low)) / (below + above);
    raw[0] = KROCrvParam(low - below * share, curve);
    raw[1] = KROCrvParam(high + above * share, curve);
  }
  start = raw[0];
  end = raw[1];
}

// Takes the solutions in the order of their edges, because a solution's tracks can make later ones
// needless. Each becomes the current geometric nuplet before ComputeIntersectionNuplets runs for
// it.
void KROIntRibNuplet::CreateSimpleNuplets(int direction, KROListPtrKROCell& edges,
                                          std::vector<KROIntRibGeoNuplet*>& geos,
                                          std::vector<std::pair<int, int>>&, int32_t& count,
                                          KROListPtrKROTopRibNuplet*& lists) {
  if (direction != 1 && direction != -1) KRO_RIB_RAISE(kBadDirection);
  KROTopologicalOperator op(GetFactory(), nullptr, GetCreationBody());
  KROFace* face1 = FaceOfSupport(GetSupp(1));
  for (size_t g = 0; g < geos.size(); ++g) {
    KROIntRibGeoNuplet* geo = geos[g];
    if (!geo) continue;
    SetGeoNuplet(geo);
    // Remembers where this solution's lists begin, so that the search for covered edges looks at
    // the new tracks alone.
    const int32_t before = count;
    ComputeIntersectionNuplets(direction, count, lists);
    // A later common edge under one of the tracks just made needs no
    // solution of its own.
    for (size_t k = g + 1; k < geos.size(); ++k) {
      if (!geos[k]) continue;
      KROEdge* e = EdgeAt(edges, static_cast<int32_t>(k + 1));
      bool covered = false;
      for (int32_t j = before; j < count && !covered; ++j)
        for (int32_t m = 1; m <= lists[j].Size() && !covered; ++m) {
          KROTopRibNuplet* n = lists[j][m];
          KROCell* track = n ? n->GetTrack(1) : nullptr;
          if (track && op.GetCellSupport(track, face1) == e) covered = true;
        }
      if (covered) {
        if (geos[k]->GetNbOfUsers() == 0) delete geos[k];
        // The slot is cleared whether or not the solution was deleted. The outer loop then passes
        // over it, and ComputeSimpleNuplets does not delete it a second time.
        geos[k] = nullptr;
      }
    }
    ClearOutputs();
  }
}

void KROIntRibNuplet::GetTrackCurveForEdgeOnFace(KROCurve* curve, int orientation, KROCurve*& out,
                                                 int& outOrientation) {
  out = curve;
  outOrientation = orientation;
}

// Finds one curve able to carry both the support edge and the track: the track itself if they are
// already the same object, otherwise a merge of the two within the factory's resolution. It
// returns false, with out null, when they cannot be merged, and the caller then makes no track
// edge on that support.
bool KROIntRibNuplet::GetTrackCurveForEdgeOnEdge(KROCurve* supportCurve, KROCurve* track, int orientation,
                                                 KROCurve*& out, int& outOrientation) {
  out = nullptr;
  outOrientation = orientation;
  if (supportCurve == track) {
    out = track;
    return true;
  }
  KROEdgeCurve* made = nullptr;
  try {
    KROCurve* const curves[2] = {supportCurve, track};
    made = GetFactory()->CreateMergedCurve(2, curves, nullptr, GetFactory()->GetResolution(0));
  } catch (const KROErrorThrow&) {
    return false;
  }
  if (!made) return false;
  int relative = 0;
  // This local solution serves only to ask how the track runs relative to the merged curve. The
  // answer multiplies the orientation: a track orientation of -1 on a merged curve running the
  // other way (-1) becomes 1.
  KROIntRibGeoNuplet probe;
  probe.SetEdgeCurve(made);
  if (!probe.IsContaining(track, &relative) || relative == 0) return false;
  out = made;
  outOrientation = orientation * relative;
  return true;
}

// Makes track edges on the common edges, from index first onwards, that the solution's curve can
// follow. Solutions that later edges held for themselves are then dropped, and remaining ends as
// the number of solutions still in the vector.
void KROIntRibNuplet::CreateSimpleTrackEdges(KROIntRibGeoNuplet* geo, int32_t first,
                                             std::vector<KROIntRibGeoNuplet*>& geos, KROListPtrKROCell& edges,
                                             int32_t& remaining, KROListPtrKROSmplIntEdge& simple) {
  remaining = 0;
  for (KROIntRibGeoNuplet* g : geos)
    if (g) ++remaining;
  if (!geo || !geo->GetEdgeCurve()) return;
  for (int32_t j = std::max<int32_t>(1, first); j <= edges.Size(); ++j) {
    KROEdge* e = EdgeAt(edges, j);
    if (!e || !CreateSimpleTrackEdge(geo->GetEdgeCurve(), geo->GetCommonTrackOrientation(), e, simple)) continue;
    if (j > first && static_cast<size_t>(j - 1) < geos.size() && geos[static_cast<size_t>(j - 1)]) {
      KROIntRibGeoNuplet*& own = geos[static_cast<size_t>(j - 1)];
      // The solution being processed may stand in a later slot too, and it must survive because
      // its curve is still in use by this loop.
      if (own != geo) {
        if (own->GetNbOfUsers() == 0) delete own;
        own = nullptr;
        --remaining;
      }
    }
  }
}

bool KROIntRibNuplet::CreateSimpleTrackEdge(KROCurve* track, int orientation, KROEdge* support,
                                            KROListPtrKROSmplIntEdge& simple) {
  KROSmplIntEdge* previous = simple.Size() > 0 ? simple[simple.Size()] : nullptr;
  KROCurve* curve = nullptr;
  int o = orientation;
  if (!GetTrackCurveForEdgeOnEdge(support->GetCurve(), track, orientation, curve, o)) return false;
  std::unique_ptr<KROSmplIntEdge> made(new KROSmplIntEdge);
  made->CreateNewEdge(GetCreationBody(), curve, o, support, FaceOfSupport(GetSupp(1)), previous);
  made->SetParametersOnCommonCurve(track);
  made->InsertInList(simple);
  // The pointer is released only after InsertInList has returned, so an exception while the edge
  // is being built still frees the object.
  made.release();
  return true;
}

// Makes one nuplet per new track edge, using the same edge as track on both supports, and groups
// consecutive ones into lists. There can be at most as many groups as track edges, which is why
// the array is sized with n.
void KROIntRibNuplet::CreateNupletsOnCommonEdges(KROListPtrKROSmplIntEdge& simple, KROIntRibGeoNuplet* geo,
                                                 KROListPtrKROTopRibNuplet*& lists, int32_t& count) {
  const int32_t n = simple.Size();
  count = 0;
  lists = n > 0 ? new KROListPtrKROTopRibNuplet[static_cast<size_t>(n)] : nullptr;
  if (n == 0) return;
  // Every support is inside while the nuplets are made.
  int saved[2] = {GetSupp(1)->GetSolType(), GetSupp(2)->GetSolType()};
  GetSupp(1)->SetSolType(KRORibSolInside);
  GetSupp(2)->SetSolType(KRORibSolInside);
  KROVertex* end = nullptr;
  for (int32_t i = 1; i <= n; ++i) {
    KROSmplIntEdge* s = simple[i];
    if (!s || !s->GetNewEdge()) continue;
    // A new list begins when the edge does not start at the vertex where the last one ended. Edges
    // v1-v2, v2-v3 and v5-v6 give two lists: the first two edges together, then the third.
    if (count == 0 || s->GetNewStartVertex() != end) ++count;
    KROTopRibNuplet* made = GetTool()->CreateNuplet();
    made->DuplicateContents(this);
    made->SetGeoNuplet(geo);
    if (auto* in = dynamic_cast<KROIntRibNuplet*>(made)) in->SetCommonEdge(s->GetSupportEdge());
    made->SwapTrack(1, s->GetNewEdge());
    made->SwapTrack(2, s->GetNewEdge());
    lists[count - 1].Append(made);
    end = s->GetNewEndVertex();
  }
  // The supports are shared with the rest of the computation, so their solution types are put back
  // once the nuplets exist.
  GetSupp(1)->SetSolType(saved[0]);
  GetSupp(2)->SetSolType(saved[1]);
}

// Fills the parts of the path that the track edges leave open. With n edges there are up to n + 1
// gaps: before the first, between neighbours and after the last. Gaps that are closed or shorter
// than the resolution are skipped, so count may end below n + 1.
void KROIntRibNuplet::CreateNupletsBetweenCommonEdges(KROListPtrKROSmplIntEdge& simple, KROIntRibGeoNuplet* geo,
                                                      KROListPtrKROTopRibNuplet*& lists, int32_t& count) {
  const int32_t n = simple.Size();
  count = 0;
  lists = new KROListPtrKROTopRibNuplet[static_cast<size_t>(n + 1)];
  if (!geo || !geo->GetEdgeCurve() || n == 0) return;
  KROEdgeCurve* ec = geo->GetEdgeCurve();
  const int o = geo->GetCommonTrackOrientation();
  KROCurve* common = simple[1]->GetCommonCurve();
  const int co = simple[1]->GetCommonOrientation();
  for (int32_t i = 2; i <= n; ++i)
    if (simple[i]->GetCommonCurve() != common || simple[i]->GetCommonOrientation() != co)
      KRO_RIB_RAISE(kOtherCommonCurve);
  if (!common) KRO_RIB_RAISE(kOtherCommonCurve);
  // On the common edges' path both supports are computed.
  SetType(TypeComputed);
  // A parameter of the common curve on the solution's edge curve.
  auto onEdgeCurve = [&](const KROCrvParam& t) {
    if (static_cast<KROCurve*>(ec) == common) return t;
    if (ec->GetOrientation(common) != 0) return ec->GetParamFromCurve(common, t);
    KROMathPoint p;
    common->Eval(t, &p);
    KROCrvParam q;
    ec->GetParamOfPoint(p, q);
    return q;
  };
  KROCrvLimits limits;
  common->GetLimits(limits);
  KROCrvParam first = onEdgeCurve(limits.GetLow()), last = onEdgeCurve(limits.GetHigh());
  // Combined with the choice of ps and pe in the loop, this swap makes the path start at the
  // common curve's low limit when co is 1 and at its high limit when co is -1, whatever o is. With
  // o = -1 and co = 1, for instance, last holds the low limit and is taken as the start.
  if (o != co) std::swap(first, last);
  KROGeoFactory* factory = GetFactory();
  KROBody* body = GetCreationBody();
  KROCurve* track = nullptr;
  int trackOrientation = o;
  GetTrackCurveForEdgeOnFace(ec, o, track, trackOrientation);
  KROEdgeCurve* trackCurve = dynamic_cast<KROEdgeCurve*>(track);
  if (!trackCurve) trackCurve = ec;
  KROFace* faces[2] = {FaceOfSupport(GetSupp(1)), FaceOfSupport(GetSupp(2))};
  for (int32_t k = 0; k <= n; ++k) {
    KROSmplIntEdge* before = k > 0 ? simple[k] : nullptr;
    KROSmplIntEdge* after = k < n ? simple[k + 1] : nullptr;
    const KROCrvParam ps = before ? onEdgeCurve(before->GetCommonEnd()) : (o == -1 ? last : first);
    const KROCrvParam pe = after ? onEdgeCurve(after->GetCommonStart()) : (o == -1 ? first : last);
    if (before && after && before->GetNewEndVertex() == after->GetNewStartVertex()) continue;
    // An empty gap (the points within the resolution) makes nothing.
    KROMathPoint xs, xe;
    ec->EvaluateCurve(ec->GetReferenceCurve(), ps, &xs);
    ec->EvaluateCurve(ec->GetReferenceCurve(), pe, &xe);
    if (xs.DistanceTo(xe) <= factory->GetResolution(0)) continue;
    // The neighbouring track edges' vertices are reused, so the new edges join up with them
    // topologically. A new vertex is created only where the path begins or ends.
    KROVertex* vs = before ? before->GetNewEndVertex() : body->CreateVertex();
    KROVertex* ve = after ? after->GetNewStartVertex() : body->CreateVertex();
    KROPointOnEdgeCurve *qs = nullptr, *qe = nullptr;
    UpdateVertexOnEdgeCurve(factory, vs, trackCurve, ps, nullptr, qs);
    UpdateVertexOnEdgeCurve(factory, ve, trackCurve, pe, nullptr, qe);
    KROEdge* edges[2] = {nullptr, nullptr};
    // Both supports get their own edge, but on the same curve and between the same two vertices.
    for (int i = 0; i < 2; ++i)
      edges[i] = CreateEdge(body, trackCurve, static_cast<int16_t>(trackOrientation), qs, vs, qe, ve, faces[i]);
    if (GetGeoNuplet() != geo) {
      if (GetGeoNuplet()) UnsetGeoNuplet();
      SetGeoNuplet(geo);
    }
    for (int i = 1; i <= 2; ++i) {
      SwapTrack(i, edges[i - 1]);
      if (before && before->GetEndCell()) SetCutting(-1, i, before->GetEndCell());
      if (after && after->GetStartCell()) SetCutting(1, i, after->GetStartCell());
    }
    // Each gap that is kept gets its own list. Since count never exceeds k here, the n + 1 lists
    // allocated above are enough.
    CutAndSynchronize(1, lists[count]);
    ++count;
  }
}
