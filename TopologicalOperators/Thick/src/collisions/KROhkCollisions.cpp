// The collision pilot (whether the collision pass runs, and on which
// surfaces and edge-curve reps) and the rejection tests of candidate pairs
// that cannot collide.
#include "KROhkCollisions.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

#include "KROCurve.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROInclusionOperators.h"
#include "KROMathBox.h"
#include "KROPCurve.h"
#include "KROPLXOutput.h"
#include "KROSurface.h"
#include "KROhkAccuPt.h"
#include "KROhkAnomaly.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkGEdge.h"
#include "KROhkInitEdgCrv.h"
#include "KROhkInitEdgeRep.h"
#include "KROhkMultiERep.h"
#include "KROhkRepBreak.h"
#include "KROhkSurfRep.h"
#include "KROhkVertexRep.h"

namespace {
// Decides whether collisions are searched and discards pairs that cannot collide, before any
// intersection is computed. A nonzero search setting answers the pilot's questions by itself; at
// zero, the trigger anomalies of the run and the surface reps next to them decide. The rejection
// tests look for an existing link between the two sides and then compare boxes. The late
// collisions work on couples of edge reps assumed to coincide: they cut each at the ends of the
// other and then have the resulting edge reps merged.
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkPilotCollisions";

// The collision-trigger anomalies of the run, newest first.
template <class Visit>
bool AnyTrigger(KROhkContext* context, Visit visit) {
  // The walk ends at the first trigger the visitor accepts; anomalies that are not collision
  // triggers do not reach it.
  KROhkChainMaster* chain = context->GetChain(KROhkContext::Anomaly);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e)) {
    KROhkAnomaly* a = KROhkAnomaly::Cast(e);
    if (a && a->IsCollisionTrigger() && visit(a)) return true;
  }
  return false;
}
}  // namespace

KROhkPilotCollisions::KROhkPilotCollisions(int16_t searchCollisions) : _search(searchCollisions) {}

// A nonzero setting is returned unchanged. Otherwise a single trigger anomaly is enough to require
// the pass, and it is reported as a special case.
int16_t KROhkPilotCollisions::CollisionsRequired(KROhkContext* context) const {
  if (_search) return _search;
  KROhkAnomaly* trigger = nullptr;
  AnyTrigger(context, [&](KROhkAnomaly* a) {
    // Returning true at the first visit keeps the newest trigger.
    trigger = a;
    return true;
  });
  if (!trigger) return 0;
  char text[96];
  // The fixed text has 29 characters and a 32-bit number at most 11, so with the final zero 41 of
  // the 96 bytes can be used.
  std::snprintf(text, sizeof text, "Collisions Trigger Anomaly : %d", trigger->GetNumber());
  const char* comment[] = {text, nullptr};
  KROhkSpecialCase::SpecialCase0026(context, comment);
  return 1;
}

// With the setting at zero, a surface qualifies when it is the image of a surface rep neighbouring
// some trigger.
int16_t KROhkPilotCollisions::CheckSurfaceForCollisions(KROhkContext* context, KROSurface* surface) const {
  if (_search) return _search;
  return AnyTrigger(context, [&](KROhkAnomaly* a) {
           for (const KROhkSurfRep* s : a->GetNeighbourSReps())
             if (s && s->GetImage() == surface) return true;
           return false;
         })
             ? 1
             : 0;
}

// One edge rep with p-curve reps represents the whole ring. All the surfaces it lies on must
// qualify: with p-curves on two surfaces and a trigger beside only one of them, the result is 0.
int16_t KROhkPilotCollisions::CheckEdgCrvRepForCollisions(KROhkEdgCrvRep* edgeCurveRep) const {
  if (_search) return _search;
  if (!edgeCurveRep) KROhkFail(11701, kUnit);
  // The first edge rep of the ring that has p-curve reps.
  KROhkEdgeRep* first = KROhkEdgeRep::Cast(edgeCurveRep->GetRootERep());
  KROhkEdgeRep* withPCReps = nullptr;
  for (KROhkEdgeRep* e = first; e && !withPCReps;) {
    if (e->GetFirstPCRep()) withPCReps = e;
    e = e->GetNextInRing();
    if (e == first) break;
  }
  // Without p-curve reps there is no surface to check, and the edge-curve rep is no candidate.
  if (!withPCReps) return 0;
  for (KROhkPCurveRep* p = withPCReps->GetFirstPCRep(); p; p = p->GetNextInERep()) {
    KROSurface* surface = p->GetPCurve() ? p->GetPCurve()->GetSurface() : nullptr;
    if (!surface) KROhkFail(11702, kUnit);
    if (!CheckSurfaceForCollisions(withPCReps->GetContext(), surface)) return 0;
  }
  return 1;
}

// As in the other rejection tests, 1 means that the pair can be dropped and 0 that it needs a
// closer look, not that it collides.
int16_t KROhkUtilCollisions::RejectVRepBySRep(KROhkSurfRep* surfRep, KROhkVertexRep* vertexRep, int16_t noBox) {
  // An accumulation point of this vertex rep on the surface rep means that they already meet. This
  // holds for skin-border candidates too, so it comes before the box shortcut.
  for (int i = 0; i < surfRep->GetNbAccuPts(); ++i)
    if (surfRep->GetAccuPt(i)->GetVRep() == vertexRep) return 1;
  if (noBox) return 0;
  const KROMathBox& box = surfRep->GetBox();
  // An empty box proves nothing and does not reject; otherwise the barycenter must lie outside the
  // box by more than the tolerance.
  return !box.IsEmpty() && !box.IsContaining(vertexRep->GetBarycenter(), surfRep->GetContext()->GetTolerance()) ? 1
                                                                                                                  : 0;
}

// A vertex rep whose ancestor is a clone is rejected before any box is looked at, even when the
// box test is switched off.
int16_t KROhkUtilCollisions::RejectVRepByFace(KROFace* face, KROhkVertexRep* vertexRep, int16_t noBox) {
  int16_t clone = 0;
  vertexRep->GetAncestor(&clone);
  if (clone) return 1;
  if (noBox) return 0;
  KROMathBox box;
  face->GetBoundingBox(box);
  return !box.IsContaining(vertexRep->GetBarycenter(), vertexRep->GetContext()->GetTolerance()) ? 1 : 0;
}

// An edge rep with a p-curve rep on this surface rep already lies there. Otherwise two known,
// disjoint boxes are needed to reject it.
int16_t KROhkUtilCollisions::RejectERepBySRep(KROhkSurfRep* surfRep, KROhkEdgeRep* edgeRep, int16_t noBox) {
  for (KROhkPCurveRep* p = edgeRep->GetFirstPCRep(); p; p = p->GetNextInERep())
    if (p->GetSurfRep() == surfRep) return 1;
  if (noBox) return 0;
  const KROMathBox& a = surfRep->GetBox();
  const KROMathBox& b = edgeRep->GetBoundingBox();
  return !a.IsEmpty() && !b.IsEmpty() && !a.IsIntersecting(b) ? 1 : 0;
}

int16_t KROhkUtilCollisions::RejectERepByFace(KROFace* face, KROhkEdgeRep* edgeRep, int16_t noBox) {
  // An edge rep that still stands on its input edge is not tested against input faces.
  if (edgeRep->GetCurEdge() && edgeRep->GetCurEdge() == edgeRep->GetInitEdge()) return 1;
  if (noBox) return 0;
  const KROMathBox& b = edgeRep->GetBoundingBox();
  KROMathBox box;
  face->GetBoundingBox(box);
  return !b.IsEmpty() && !box.IsIntersecting(b) ? 1 : 0;
}

// Compares boxes alone, so with noBox set it rejects nothing; existing links are looked for later,
// on each edge rep of the curve.
int16_t KROhkUtilCollisions::RejectEdgeCurveBySRep(KROhkSurfRep* surfRep, KROCurve* curve, int16_t noBox) {
  if (noBox) return 0;
  const KROMathBox& a = surfRep->GetBox();
  KROMathBox b;
  curve->GetBoundingBox(b);
  return !a.IsEmpty() && !a.IsIntersecting(b) ? 1 : 0;
}

int16_t KROhkUtilCollisions::RejectEdgeCurveByFace(KROFace* face, KROCurve* curve, int16_t noBox) {
  if (noBox) return 0;
  KROMathBox a, b;
  face->GetBoundingBox(a);
  curve->GetBoundingBox(b);
  return !a.IsIntersecting(b) ? 1 : 0;
}

int16_t KROhkUtilCollisions::RejectEdgeBySRep(KROhkSurfRep* surfRep, KROEdge* edge, int16_t noBox) {
  if (noBox) return 0;
  const KROMathBox& a = surfRep->GetBox();
  KROMathBox b;
  edge->GetBoundingBox(b);
  return !a.IsEmpty() && !a.IsIntersecting(b) ? 1 : 0;
}

// ------------------------------------------------------------- late collisions

namespace {
const char kLateUnit[] = "TopologicalOperators/Thick.m/src/KROhkLateCollisions";
}  // namespace

KROhkLateCollisions::KROhkLateCollisions(KROhkContext* context, KROhkFRepGen* father)
    : _context(context), _father(father) {
  if (!context) KROhkFail(11710, kLateUnit);
}

// Drops the couples and the link to the father; neither is deleted here.
void KROhkLateCollisions::Clean() {
  _couples.clear();
  _father = nullptr;
}

// The three pointers are required, which lets the processing use them without testing again.
void KROhkLateCollisions::AppendAssumedConfEReps(KROhkEdgeRep* first, KROhkEdgeRep* second, KROhkSurfRep* surfRep) {
  if (!first || !second || !surfRep) KROhkFail(11711, kLateUnit);
  _couples.push_back({first, second, surfRep});
}

// Carries the ends of each edge rep of a couple over to the other, breaks the edge reps, then
// merges. Returns 1 only if every attempted cut was accepted and at least one final edge rep came
// out.
int16_t KROhkLateCollisions::ProcessMergeableEReps() {
  KROGeoFactory* factory = _context->GetFactory();
  const double resolution = _context->GetTolerance();
  bool missed = false;
  int32_t appended = 0;
  for (const Couple& couple : _couples) {
    KROhkSurfRep* s = couple.surfRep;
    // Both orders are tried, as the ends of the first may fall inside the second and the reverse.
    KROhkEdgeRep* pair[2][2] = {{couple.first, couple.second}, {couple.second, couple.first}};
    for (auto& xy : pair) {
      KROhkEdgeRep* x = xy[0];
      KROhkEdgeRep* y = xy[1];
      for (int end = 0; end < 2; ++end) {
        KROhkVertexRep* v = x->GetEndVRep(end);
        // An end vertex rep shared with the other edge rep needs no cut.
        if (!v || v == y->GetEndVRep(0) || v == y->GetEndVRep(1)) continue;
        // The nearest inclusion of one of v's accumulation points on s in
        // one of y's p-curve reps there, within its span.
        KROhkAccuPt* bestAccu = nullptr;
        KROhkPCurveRep* bestRep = nullptr;
        double best = std::numeric_limits<double>::max();
        for (int a = 0; a < s->GetNbAccuPts(); ++a) {
          KROhkAccuPt* accu = s->GetAccuPt(a);
          if (!accu || accu->GetVRep() != v) continue;
          for (KROhkPCurveRep* pc = y->GetFirstPCRep(); pc; pc = pc->GetNextInERep()) {
            if (pc->GetSurfRep() != s || !pc->GetPCurve()) continue;
            std::unique_ptr<KROInclusionPtPCrv> inclusion(
                CreateInclusion(factory, accu->GetSurParam(), pc->GetPCurve(), resolution, 1));
            const double t0 = pc->GetEndCrvParm(0).GetParam(), t1 = pc->GetEndCrvParm(1).GetParam();
            // The end parameters may run backwards: 5 and 2 give the limits 2 to 5.
            inclusion->SetLimits(KROCrvLimits(std::min(t0, t1), std::max(t0, t1)));
            inclusion->Run();
            for (int i = 1; i <= inclusion->GetNumberOfSolutions(); ++i)
              if (inclusion->GetDistance(i) < best) {
                best = inclusion->GetDistance(i);
                bestAccu = accu;
                bestRep = pc;
              }
          }
        }
        // No inclusion within the span means that this end does not fall on the other edge rep; it
        // is skipped and does not count as missed.
        if (!bestAccu) continue;
        KROhkVertexRepBreak* vBreak = v->GetBreak();
        if (!vBreak) vBreak = new KROhkVertexRepBreak(_context, v);
        // The vertex rep receives the accumulation point found on the surface rep before the cut
        // of the other edge rep is asked for.
        vBreak->AddAccuPt(s, bestAccu->GetSurParam(), nullptr);
        const KROMathPoint at = bestAccu->GetPoint();
        const int32_t n = KROhkVertexRepBreak::CheckIfERepCut(_context, bestRep, v, &at, 1);
        // A refused cut makes the final result 0 but does not stop the work on the other ends and
        // couples.
        if (n == 0) missed = true;
        appended += n;
      }
    }
  }
  int32_t made = 0;
  if (appended > 0) {
    std::vector<KROhkEdgeRepBreak*> cuts;
    KROhkChainMaster* chain = _context->GetChain(KROhkContext::ERBk);
    for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e))
      if (KROhkEdgeRepBreak* cut = KROhkEdgeRepBreak::Cast(e)) cuts.push_back(cut);
    // Goes over the breaks of the whole run, not just those of the couples, so pending cuts on
    // other final edge reps are made as well.
    for (KROhkEdgeRepBreak* cut : cuts) {
      if (!cut->GetOwner() || cut->GetOwner()->GetStatus() != KROhkBasicEdgeRep::Final || cut->HasNothingToCut())
        continue;
      // Only the growth is counted, since a break may hold segments from an earlier pass: 2 before
      // and 5 after add 3.
      const size_t before = cut->GetSegments().size();
      cut->BreakERep();
      made += static_cast<int32_t>(cut->GetSegments().size() - before);
    }
  }
  // A couple whose reps already end at the same vertex reps needs no cut:
  // it is merged as it stands.
  bool joined = false;
  for (const Couple& couple : _couples) {
    KROhkVertexRep* const a[2] = {couple.first->GetEndVRep(0), couple.first->GetEndVRep(1)};
    KROhkVertexRep* const b[2] = {couple.second->GetEndVRep(0), couple.second->GetEndVRep(1)};
    // The ends may match in the same or in the opposite order, because the two edge reps can run
    // in opposite directions.
    if (a[0] && a[1] && ((a[0] == b[0] && a[1] == b[1]) || (a[0] == b[1] && a[1] == b[0]))) joined = true;
  }
  int32_t finals = 0;
  // With no new segment and no couple sharing its ends there is nothing to merge, and the result
  // is 0.
  if (made > 0 || joined) {
    KROhkMultiERep::Initialize(_context);
    finals = KROhkMultiERep::MakeAllFinalEReps(_context);
  }
  return !missed && finals > 0 ? 1 : 0;
}
