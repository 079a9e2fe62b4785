// The generations of the collision vertices on one candidate pair, and the
// steps of a collision pass over the run's edge-rep breaks.
#include <memory>
#include <set>
#include <vector>

#include "KROBody.h"
#include "KROCrossingInterEdgeCrvSur.h"
#include "KRODistanceOperators.h"
#include "KROSurfaceClosure.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROListPtr.h"
#include "KROMathConstants.h"
#include "KROMathPoint.h"
#include "KROPCurve.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopologicalOperator.h"
#include "KROhkAlgoElt.h"
#include "KROhkCollVert.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkGEdge.h"
#include "KROhkHomEdgIter.h"
#include "KROhkHomotp.h"
#include "KROhkImport.h"
#include "KROhkInitEdgCrv.h"
#include "KROhkPoint.h"
#include "KROhkPolygon.h"
#include "KROhkRepBreak.h"
#include "KROhkSurfRep.h"
#include "KROhkUtil.h"
#include "KROhkUtilAttrib.h"
#include "KROhkUtilRun.h"
#include "KROhkVertexRep.h"

namespace {

// Works on one candidate pair held in the shared data, a surface used as the knife and either a
// vertex rep or an edge-curve rep, then on the breaks of the whole run. The vertex path cuts the
// vertex rep's polygons by the surface; the edge path crosses the edge reps with it and records
// break points, or p-curves and confused curves where the curve lies on the knife. Both import
// untouched faces on demand, which can give the data its surface rep. The steps that take a
// context then sort the recorded points, give them thick points and vertex reps, and break and
// merge the edge reps.
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkCollVertGen";

// Kept squared so that callers compare it with a squared tolerance: a distance of 0.02 gives
// 0.0004, below the 0.0009 of a tolerance of 0.03.
double SquaredDistance(const KROMathPoint& a, const KROMathPoint& b) {
  const double d = a.DistanceTo(b);
  return d * d;
}

// A null point, or one without a parameter on this curve, ends in KROhkFail rather than in an
// evaluation at an unset parameter.
KROMathPoint PointOf(KROEdgeCurve* curve, KROPointOnEdgeCurve* point) {
  KROCrvParam t;
  if (!point || !point->GetParamOnCurve(curve, t)) KROhkFail(12440, kUnit);
  return curve->EvalPoint(t);
}

}  // namespace

KROhkCollVertGen::KROhkCollVertGen(KROhkContext* context, KROhkCollVertGenData* data)
    : _context(context), _data(data) {
  if (!context || !data) KROhkFail(12441, kUnit);
}

// Returns 1 as soon as one polygon of the vertex rep is cut by the surface, yet still tries the
// others, since each cut adds its own accumulation point.
int16_t KROhkCollVertGen::GenerateConfusionVReps(const KROSurLimits& limits) {
  KROSurface* surface = _data->GetSurface();
  KROhkVertexRep* vertexRep = _data->GetVRep();
  if (!surface || !vertexRep) KROhkFail(12442, kUnit);
  std::vector<KROhkPoint*> points;
  for (KROhkPoint* p = KROhkPoint::NextInVRep(nullptr, vertexRep); p; p = KROhkPoint::NextInVRep(p, vertexRep))
    points.push_back(p);
  // Coinciding thick points: the first one speaks for all.
  if (points.size() > 1 && vertexRep->GetMaxDistToBarycenter() < KROEpsg) points.resize(1);
  int16_t cut = 0;
  // Remembers that a thick point descending from a clone was skipped, so that the vertex rep can
  // still be tried as a whole after the loop.
  bool passedOver = false;
  for (KROhkPoint* p : points) {
    int16_t clone = 0;
    if (KROhkPoint::GetInitialAncestor(p, &clone) && clone) {
      passedOver = true;
      continue;
    }
    // A polygon is built once per thick point and found again for the next surface; the cut itself
    // is computed on each call.
    KROhkPolygon* polygon = vertexRep->GetPolygon(p);
    if (!polygon) {
      polygon = new KROhkPolygon(_context, vertexRep, p);
      vertexRep->AppendPolygon(p, polygon);
    }
    if (CutPolygon(polygon, surface, &limits)) cut = 1;
  }
  // The polygon filed under the null point stands for the whole vertex rep. It is made only for a
  // rep with a vertex, and one already present is not cut again here.
  if (passedOver && vertexRep->GetVertex() && !vertexRep->GetPolygon(nullptr)) {
    KROhkPolygon* polygon = new KROhkPolygon(_context, vertexRep, nullptr);
    vertexRep->AppendPolygon(nullptr, polygon);
    if (CutPolygon(polygon, surface, &limits)) cut = 1;
  }
  return cut;
}

// Turns a polygon cut into an accumulation point on the surface rep and cuts the edge reps through
// the vertex rep. Null limits mean the surface's own limits, and then no face is imported, so the
// data must already hold a surface rep.
int16_t KROhkCollVertGen::CutPolygon(KROhkPolygon* polygon, KROSurface* surface, const KROSurLimits* limits) {
  KROSurLimits own;
  if (!limits) surface->GetLimits(own);
  if (!polygon->IntersectSurface(surface, limits ? limits : &own)) return 0;
  int32_t count = 0;
  KROSurParam mean;
  polygon->GetMeanCutParam(surface, count, mean);
  // Only for the imports it makes.
  if (limits) IsInCollisionZone(&mean, nullptr);
  // Read after the zone test, not before: the import made there may be what supplies the rep.
  KROhkSurfRep* rep = _data->GetSRep();
  if (!rep) KROhkFail(12450, kUnit);
  KROhkVertexRep* vertexRep = polygon->GetVertexRep();
  KROhkVertexRepBreak* vBreak = vertexRep->GetBreak();
  if (!vBreak) vBreak = new KROhkVertexRepBreak(_context, vertexRep);
  // The mean of the cut parameters becomes the single accumulation point of this polygon, tied to
  // its thick point, which is null for the whole-vertex polygon.
  vBreak->AddAccuPt(rep, mean, polygon->GetThkPoint());
  if (vBreak->GetNbAccuPts() > 0) vBreak->CutERepsThroughVRep(0);
  return 1;
}

void KROhkCollVertGen::Import(KROFace* face) {
  KROhkSurfRep* rep = _data->GetSRep();
  KROhkImport::ImportFace(_context, face, rep, 1);
  // The rep coming out of the import is stored only when the data had none, because SetSRep fails
  // on an attempt to replace a rep by another.
  if (!_data->GetSRep() && rep) _data->SetSRep(rep);
}

// Tells whether a parameter or a box meets the region of the knife still open to collision,
// importing the untouched faces it hits. Exactly one of the two arguments must be given; both or
// neither fails.
int16_t KROhkCollVertGen::IsInCollisionZone(const KROSurParam* param, const KROSurLimits* box) {
  if ((param == nullptr) == (box == nullptr)) KROhkFail(12443, kUnit);
  KROSurface* knife = _data->GetSurface();
  int16_t found = 0;
  for (KROFace* face : _data->GetUntouchedFaces()) {
    if (face->GetSurface() != knife) KROhkFail(12444, kUnit);
    // A face with a nonzero touch flag is left out, so a face is not imported again once its flag
    // has been raised.
    if (KROhkUtilAttrib::GetTouchFlag(_context, face) != 0) continue;
    bool hit = false;
    if (param) {
      KROTopologicalOperator position(_context->GetFactory());
      const int p = position.CalculatePosition(face, *param);
      hit = p == -1 || p == 2;
    } else {
      KROSurLimits limits;
      face->Get2DBoundingBox(limits);
      // A face without a 2D box cannot be excluded and counts as hit.
      hit = limits.IsEmpty() || limits.Intersect(*box);
    }
    if (!hit) continue;
    Import(face);
    found = 1;
    // One face is enough for a point, whereas a box may span several faces and all those it meets
    // are imported.
    if (param) break;
  }
  // With no untouched face hit, the answer comes from the limits of the surface rep. Without a rep
  // it stays 0.
  if (!found && _data->GetSRep()) {
    KROSurLimits limits;
    _data->GetSurLimits(limits);
    if (param) {
      found = limits.IsContaining(*param) == 1 ? 1 : 0;
    } else {
      found = limits.Intersect(*box) ? 1 : 0;
    }
  }
  return found;
}

// Imports the faces of the initial body bounded by this edge whose touch flag is still 0. A null
// edge is accepted and does nothing, so callers pass the initial edge unchecked.
void KROhkCollVertGen::ImportFacesAroundEdge(KROEdge* edge) {
  if (!edge) return;
  KROListPtrKROCell faces;
  edge->GetBnddFaces(_context->GetInitialBody(), faces);
  // The cell list is indexed from 1 to Size() inclusive.
  for (int i = 1; i <= faces.Size(); ++i) {
    KROFace* face = static_cast<KROFace*>(faces[i]);
    if (KROhkUtilAttrib::GetTouchFlag(_context, face) == 0) Import(face);
  }
}

// Needs an edge-curve rep and no vertex rep in the data. An edge rep takes one of two routes: a
// curve that already has a p-curve on the knife gets p-curve reps, any other curve is intersected
// with the knife. The result counts retained crossing points only, so 0 does not mean that nothing
// was appended.
int32_t KROhkCollVertGen::GenerateCollisionVReps() {
  KROhkEdgCrvRep* curveRep = _data->GetECrvRep();
  if (!curveRep || _data->GetVRep()) KROhkFail(12445, kUnit);
  KROSurface* knife = _data->GetSurface();
  KROGeoFactory* factory = _context->GetFactory();
  if (!factory) KROhkFail(12446, kUnit);
  const double tol2 = _context->GetTolerance() * _context->GetTolerance();
  KROEdgeCurve* curve = curveRep->GetFinalECrv();
  KROPCurve* onKnife = curve->GetPCurveOn(knife);
  KROSurLimits box;
  // The box serves the intersection route alone; with a p-curve on the knife it stays unset and
  // unread.
  if (!onKnife) _data->GetSurLimits(box);
  // The ring as it stands: the generation adds no rep to it.
  std::vector<KROhkEdgeRep*> reps;
  KROhkEdgeRep* root = KROhkEdgeRep::Cast(curveRep->GetRootERep());
  for (KROhkEdgeRep* e = root; e;) {
    reps.push_back(e);
    e = e->GetNextInRing();
    if (e == root) break;
  }
  int32_t recorded = 0;
  for (KROhkEdgeRep* e : reps) {
    // Only final edge reps are examined; the others in the ring keep their state.
    if (e->GetStatus() != KROhkBasicEdgeRep::Final) continue;
    if (onKnife) {
      bool lies = false;
      for (KROhkPCurveRep* pc = e->GetFirstPCRep(); pc; pc = pc->GetNextInERep())
        lies = lies || pc->GetPCurve()->GetSurface() == knife;
      // An edge rep that already has a p-curve on the knife would otherwise receive a second one.
      if (lies) continue;
      // The p-curve is shared by the whole ring, so it is trimmed to this edge rep first; the box
      // read next would otherwise cover another span.
      KROhkUtil::SetECrvLimitsFromPoecs(onKnife, e->GetEndPOEC(0), e->GetEndPOEC(1));
      KROSurLimits span;
      onKnife->GetParamBox(span);
      if (!IsInCollisionZone(nullptr, &span)) continue;
      ImportFacesAroundEdge(e->GetInitEdge());
      // The product of two signs: a p-curve running against the curve (-1) under an edge rep also
      // running against it (-1) gives 1, and one reversal alone gives -1.
      const int16_t orientation =
          static_cast<int16_t>((curve->GetOrientation(onKnife) < 0 ? -1 : 1) * e->GetOriECrvVsERep());
      KROhkAccuPt* none[2] = {nullptr, nullptr};
      e->AppendPCurve(onKnife, orientation, 2, 2, _data->GetSRep(), none, nullptr, 2, nullptr);
      continue;
    }
    auto crossing =
        std::make_unique<KROCrossingInterEdgeCrvSur>(factory, curve, e->GetEndPOEC(0), e->GetEndPOEC(1), knife, &box);
    crossing->Run();
    // The pieces of the curve lying on the knife: their ends become break
    // points and the piece a confused curve between them.
    for (int i = 1; i <= crossing->GetNbCurves(); ++i) {
      KROPointOnEdgeCurve* pieceEnds[2] = {crossing->GetCurveEnd(i, 0), crossing->GetCurveEnd(i, 1)};
      KROPointOnEdgeCurve* related[2] = {nullptr, nullptr};
      int ownEnds = 0;
      for (int k = 0; k < 2; ++k) {
        const int r = crossing->GetCurveEndRelated(i, k);
        related[k] = r == KROCrossingInterEdgeCrvSur::kStartEnd ? e->GetEndPOEC(0)
                     : r == KROCrossingInterEdgeCrvSur::kEndEnd ? e->GetEndPOEC(1)
                                                                 : nullptr;
        if (related[k]) ++ownEnds;
      }
      // A piece is kept when both its ends are ends of the edge rep or neither is; with exactly
      // one related end it is passed over, as it is when an end is missing.
      if (!pieceEnds[0] || !pieceEnds[1] || ownEnds == 1) continue;
      KROPCurve* piecePCurve = crossing->GetCurvePCurve(i);
      KROSurLimits pieceBox;
      if (piecePCurve) piecePCurve->GetParamBox(pieceBox);
      if (piecePCurve && !IsInCollisionZone(nullptr, &pieceBox)) continue;
      ImportFacesAroundEdge(e->GetInitEdge());
      // A piece on a closure of the knife (not rebuilt onto one side of
      // its limits here).
      int closureSide = 0;
      if (piecePCurve && KROPositionVsSurfaceBorder::GetClosureNumber(piecePCurve, &closureSide) != 0)
        KROhkNotImplemented(12447, kUnit);
      KROhkEdgeRepBreak* cut = e->GetBreak();
      if (!cut) cut = new KROhkEdgeRepBreak(_context, e);
      int32_t records[2];
      for (int k = 0; k < 2; ++k) {
        const KROSurParam onKnife = crossing->GetCurveEndKnifeParam(i, k);
        KROhkVertexRep* endRep = nullptr;
        // An end of the piece that is an end of the edge rep reuses the vertex rep there; an
        // interior end leaves it null for the later vertex step.
        if (related[k]) endRep = e->GetEndVRep(related[k] == e->GetEndPOEC(0) ? 0 : 1);
        // The piece's end on the owner's curve.
        KROCrvParam t;
        KROPointOnEdgeCurve* onOwner = pieceEnds[k];
        // A break point must carry a parameter on the owner's curve. When the piece's end has
        // none, the nearest point on that curve is computed and a new point made from it.
        if (!onOwner->GetParamOnCurve(curve, t)) {
          KRODistanceMinPtCrv nearest(factory, PointOf(crossing->GetCurve(i), pieceEnds[k]), curve);
          nearest.Run();
          onOwner = factory->CreatePointOnEdgeCurve(curve, nearest.GetParam(), curve);
        }
        records[k] = cut->AppendPoec(onOwner, related[k], knife, &onKnife, nullptr, 0, _data->GetSRep(), endRep, 0);
      }
      // The two record numbers returned by AppendPoec tie the confused curve to its bounding break
      // points, so both ends are appended first.
      cut->AppendConfCrv(crossing->GetCurve(i), records[0], records[1], knife, pieceEnds);
      // The edge rep no longer matches its input edge once a piece lies on the knife, so it lets
      // go of that edge, whose touch flag is updated.
      if (e->GetCurEdge() && e->GetCurEdge() == e->GetInitEdge()) {
        KROEdge* input = e->GetInitEdge();
        e->SetCurEdge(nullptr);
        KROhkUtilAttrib::UpdateTouchFlag(_context, input, 6);
      }
    }
    const KROMathPoint ends[2] = {PointOf(curve, e->GetEndPOEC(0)), PointOf(curve, e->GetEndPOEC(1))};
    int32_t retained = 0;
    for (int n = 1; n <= crossing->GetNbPoints(); ++n) {
      const KROMathPoint p = crossing->GetPoint(n);
      const bool near0 = SquaredDistance(p, ends[0]) < tol2, near1 = SquaredDistance(p, ends[1]) < tol2;
      // Near exactly one end gives that end's index. Near both, as on an edge rep shorter than the
      // tolerance, gives -1 like an interior point, since neither end can be preferred.
      const int nearEnd = near0 != near1 ? (near0 ? 0 : 1) : -1;
      KROhkVertexRep* endRep = nearEnd >= 0 ? e->GetEndVRep(nearEnd) : nullptr;
      if (endRep) {
        int16_t byCollision = 0;
        // The end's vertex rep already belongs to the knife, so a break point here would repeat a
        // known contact.
        if (endRep->BelongsTo(knife, &byCollision, nullptr)) continue;
      }
      // Where the knife may be touched, by the point's parameter on it.
      const KROSurParam onSurface = crossing->GetKnifeParam(n);
      if (!IsInCollisionZone(&onSurface, nullptr)) continue;
      ImportFacesAroundEdge(e->GetInitEdge());
      KROhkEdgeRepBreak* cut = e->GetBreak();
      if (!cut) cut = new KROhkEdgeRepBreak(_context, e);
      // The break point receives a plain pointer to the crossing and the number of its solution,
      // so the crossing has to outlive this loop.
      cut->AppendPoec(crossing->GetPointOnEdgeCurve(n), nearEnd >= 0 ? e->GetEndPOEC(nearEnd) : nullptr, knife,
                      nullptr, crossing.get(), n, _data->GetSRep(), endRep, 0);
      ++retained;
    }
    if (retained > 0) {
      KROhkEdgeRepBreak* cut = e->GetBreak();
      // Ownership passes to the break, which keeps the crossing alive for the points that refer to
      // it; the local pointer must not be used afterwards.
      cut->KeepCrossing(std::move(crossing));
      // Two crossings in a row may bound a piece lying on the knife: a
      // confused curve, which is not built.
      if (retained > 1) {
        // Sorting comes first because only then are records i and i + 1 neighbours along the
        // curve.
        cut->SortPoecs();
        for (int32_t i = 0; i + 1 < cut->GetNbBkPoecs(); ++i) {
          const KROhkEdgeRepBreak::BreakPoint& a = cut->GetBkPoec(i);
          const KROhkEdgeRepBreak::BreakPoint& b = cut->GetBkPoec(i + 1);
          // Both neighbours must come from a crossing with this knife. Ends of pieces were
          // appended without a crossing, and their confused curve is already recorded.
          if (a.surf != knife || b.surf != knife || !a.crossing || !b.crossing) continue;
          KROConfusionEdgeCurveSur confusion(factory, curve, a.poec, b.poec, knife, &box);
          confusion.Run();
          for (int c = 1; c <= confusion.GetNbConfusions(); ++c)
            cut->AppendConfCrv(confusion.GetConfusion(c), i, i + 1, knife, nullptr);
        }
      }
    }
    recorded += retained;
  }
  return recorded;
}

// Prepares the breaks of the run that have an owner. Points that cannot be separated are gathered
// under the pilot's sticky setting before the sort, so the order is settled on the gathered set.
void KROhkCollVertGen::SortAllBreakPoecs(KROhkContext* context) {
  const int16_t sticky = context->GetPilot().GetStickyVerticesForCollisions();
  KROhkChainMaster* chain = context->GetChain(KROhkContext::ERBk);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e)) {
    KROhkEdgeRepBreak* cut = KROhkEdgeRepBreak::Cast(e);
    if (!cut || !cut->GetOwner()) continue;
    cut->GatherNonSeparablePoecs(sticky);
    cut->SortPoecs();
  }
}

namespace {
// The walk over the breaks' thick points, in the form the vertex step
// asks for: a null last point starts it again.
KROhkCollisionTptsCursor g_collisionCursor;
// The cursor is shared by the whole file, so two walks cannot be interleaved: starting one resets
// the other.
KROhkPoint* NextCollisionTpt(KROhkContext* context, KROhkPoint** last) {
  if (!*last) g_collisionCursor = KROhkCollisionTptsCursor();
  *last = KROhkUtilScanCollisionTpts(context, g_collisionCursor);
  return *last;
}
}  // namespace

// Completes the recorded break points in a fixed order: thick points, their gathering on surface
// reps, vertices, vertex-rep breaks, then the cuts through them. Each stage reads what the one
// before has made.
void KROhkCollVertGen::CreateMissingTptAndVReps(KROhkContext* context) {
  std::vector<KROhkEdgeRepBreak*> cuts;
  KROhkChainMaster* chain = context->GetChain(KROhkContext::ERBk);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e))
    if (KROhkEdgeRepBreak* cut = KROhkEdgeRepBreak::Cast(e); cut && cut->GetOwner()) cuts.push_back(cut);
  // The new thick points of the crossings, gathered on the surface reps
  // that received break points.
  int32_t made = 0;
  std::set<KROhkSurfRep*> touched;
  for (KROhkEdgeRepBreak* cut : cuts) {
    made += cut->CreateCollisionTpts();
    for (int32_t i = 0; i < cut->GetNbBkPoecs(); ++i)
      if (cut->GetBkPoec(i).srep) touched.insert(cut->GetBkPoec(i).srep);
  }
  for (KROhkSurfRep* rep : touched) rep->GatherCoincidentThkPoints(context->GetTolerance());
  // Skipped when no thick point was made, as there is then no new vertex to compute.
  if (made > 0) KROhkHomotp::ComputeVertices(context, NextCollisionTpt);
  // The vertex-rep breaks of the new vertices, the surface reps they
  // reach gathered again, then the edge reps through them cut.
  KROhkChainMaster* vBreaks = context->GetChain(KROhkContext::VRBk);
  // Taken before the new breaks exist, as it separates them from the old: with 12 here, breaks 13
  // and 14 are new and 12 is not.
  const int32_t newest = vBreaks->GetNewestNumber();
  std::vector<KROhkSurfRep*> reached;
  int32_t created = 0;
  for (KROhkEdgeRepBreak* cut : cuts) {
    int32_t vRepBreaks = 0;
    cut->CreateVRepBreaks(vRepBreaks, &reached);
    created += vRepBreaks;
    // From here on a break point without a vertex rep is an error, so it fails at once instead of
    // reaching the cutting step.
    for (int32_t i = 0; i < cut->GetNbBkPoecs(); ++i)
      if (!cut->GetBkPoec(i).vrep) KROhkFail(12449, kUnit);
  }
  if (created == 0) return;
  std::set<KROhkSurfRep*> once(reached.begin(), reached.end());
  for (KROhkSurfRep* rep : once) rep->GatherCoincidentThkPoints(context->GetTolerance());
  std::vector<KROhkVertexRepBreak*> fresh;
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(vBreaks, nullptr); e; e = KROhkAlgoElt::Next(vBreaks, e))
    if (e->GetNumber() > newest) fresh.push_back(KROhkVertexRepBreak::Cast(e));
  // The new breaks were listed beforehand, so the chain is not being walked while the edge reps
  // are cut.
  for (KROhkVertexRepBreak* b : fresh) b->CutERepsThroughVRep(1);
}

// Breaks the edge reps that have something to cut and returns the sum of what BreakERep reports.
// The list of breaks is taken first, so the loop does not depend on the chain.
int32_t KROhkCollVertGen::CutEReps(KROhkContext* context) {
  std::vector<KROhkEdgeRepBreak*> cuts;
  KROhkChainMaster* chain = context->GetChain(KROhkContext::ERBk);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e))
    if (KROhkEdgeRepBreak* cut = KROhkEdgeRepBreak::Cast(e)) cuts.push_back(cut);
  int32_t modified = 0;
  // The status is read just before each cut, so an edge rep that has stopped being final in the
  // meantime is left alone.
  for (KROhkEdgeRepBreak* cut : cuts)
    if (cut->GetOwner() && cut->GetOwner()->GetStatus() == KROhkBasicEdgeRep::Final && !cut->HasNothingToCut())
      modified += cut->BreakERep();
  return modified;
}

void KROhkCollVertGen::MergeEReps(KROhkContext* context) { KROhkEdgeOff::MergeEReps(context); }
