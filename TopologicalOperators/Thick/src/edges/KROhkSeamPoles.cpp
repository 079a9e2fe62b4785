// The seams carried over a pole of their surface, cut there.
//
// A seam's edge rep comes from the couple of a face's offset surface with
// itself: its two p-curve reps are the closure's lines u = c at the two
// borders. When the offset carries a seam vertex over a pole of the
// surface (a ball cut by a plane past its centre, offset outwards: the
// plane's offset leaves the poles inside the result's faces), the edge rep
// runs on over the pole down the far meridian u = c + half a turn, where
// no line u = c follows it. The edge rep is cut at each pole it passes: a
// vertex rep at the pole, the piece between the poles on the closure's
// lines as before, each piece past a pole on the far meridian in both
// p-curve reps (the two faces meeting along it are the two sides of the
// closure, as along the seam), so that the faces of both sides turn about
// the pole as a face holding a pole does. Either end or both may be
// carried: a plane tilted towards a pole carries one end over it and the
// other stays on its closing borders, where the edge rep's piece keeps its
// twin accumulation points. Carried far enough, an end goes on past the far
// meridian's middle into the other pole's half (with both poles passed,
// both ends may lie in one half): its piece still runs from the pole it
// went over.
#include <cmath>
#include <utility>
#include <vector>

#include "KROCrvLimits.h"
#include "KROCurve.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROMathPoint2D.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROhkAccuPt.h"
#include "KROhkAlgoElt.h"
#include "KROhkBiPoint.h"
#include "KROhkContext.h"
#include "KROhkEdgeRep.h"
#include "KROhkGEdge.h"
#include "KROhkHomEdgIter.h"
#include "KROhkSurfRep.h"
#include "KROhkUtil.h"
#include "KROhkVertexRep.h"

namespace {

// The constant u of a p-curve that is a line u = c of its surface, within
// the tolerance; false for any other p-curve.
bool ConstantU(const KROPCurve* pcurve, double tolerance, double& u) {
  KROCrvLimits l;
  pcurve->GetLimits(l);
  KROMathPoint2D a, b, m;
  pcurve->EvaluateUV(l.GetLowValue(), &a);
  pcurve->EvaluateUV(l.GetHighValue(), &b);
  pcurve->EvaluateUV(0.5 * (l.GetLowValue() + l.GetHighValue()), &m);
  if (std::fabs(a.GetX() - b.GetX()) > tolerance || std::fabs(a.GetX() - m.GetX()) > tolerance) return false;
  u = m.GetX();
  return true;
}

// The accumulation point of the surface rep at the vertex rep among the
// p-curve rep's ends.
KROhkAccuPt* EndOn(const KROhkPCurveRep* pc, const KROhkVertexRep* v) {
  for (int end = 0; end < 2; ++end)
    if (KROhkAccuPt* a = pc->GetEndAccuPt(end))
      if (a->GetVRep() == v) return a;
  return nullptr;
}

}  // namespace

int32_t KROhkEdgeOff::CutSeamsAtPoles(KROhkContext* context) {
  std::vector<KROhkEdgeRep*> candidates;
  KROhkChainMaster* chain = context->GetChain(KROhkContext::ERep);
  for (KROhkAlgoElt* e = KROhkAlgoElt::NextFromOldest(chain, nullptr); e; e = KROhkAlgoElt::NextFromOldest(chain, e)) {
    KROhkEdgeRep* rep = KROhkEdgeRep::Cast(e);
    if (rep && rep->GetStatus() == KROhkBasicEdgeRep::Final && rep->GetNbPCReps() == 2 && !rep->GetCurEdge())
      candidates.push_back(rep);
  }
  KROGeoFactory* factory = context->GetFactory();
  const double tolerance = context->GetTolerance();
  int32_t cut = 0;
  for (KROhkEdgeRep* rep : candidates) {
    KROhkPCurveRep* pc[2] = {rep->GetFirstPCRep(), rep->GetFirstPCRep()->GetNextInERep()};
    KROhkSurfRep* surfRep = pc[0]->GetSurfRep();
    KROSurface* surface = pc[0]->GetPCurve()->GetSurface();
    if (!surfRep || pc[1]->GetSurfRep() != surfRep || pc[1]->GetPCurve()->GetSurface() != surface) continue;
    KROSurLimits limits;
    surface->GetMaxLimits(limits);
    double u0, u1, v0, v1;
    limits.GetExtremities(u0, u1, v0, v1);
    const double turn = u1 - u0;
    double c[2];
    if (!ConstantU(pc[0]->GetPCurve(), tolerance, c[0]) || !ConstantU(pc[1]->GetPCurve(), tolerance, c[1])) continue;
    // The two lines on the closing borders.
    if (std::fabs(std::fabs(c[0] - c[1]) - turn) > tolerance) continue;
    // Each end of the edge rep: on the closing borders, one accumulation
    // point per border (its twins); carried over a pole, one on the far
    // meridian that both p-curve reps end on.
    KROhkVertexRep* ends[2] = {rep->GetEndVRep(0), rep->GetEndVRep(1)};
    KROhkAccuPt* at[2][2];  // [end][p-curve rep]
    bool found = true;
    for (int k = 0; k < 2; ++k)
      for (int j = 0; j < 2; ++j) found = (at[k][j] = EndOn(pc[j], ends[k])) != nullptr && found;
    if (!found) continue;
    // Where the edge rep runs along the closure's line, unwrapped: its
    // reference curve is a line u = c of the surface, and the surface's
    // formula carries the line on past a pole down the far meridian, so
    // the line's v at the edge rep's ends tells the poles the edge rep
    // passes (those strictly between) and the pole each carried end went
    // over (the one nearer it along the line; not always the pole of its
    // half: carried far enough, an end goes on past the far meridian's
    // middle, and with both poles passed both ends may lie in one half).
    auto* reference = dynamic_cast<KROPCurve*>(rep->GetEdgeCurve()->GetReferenceCurve());
    double lineU = 0.0;
    if (!reference || !ConstantU(reference, tolerance, lineU) ||
        (std::fabs(lineU - c[0]) > tolerance && std::fabs(lineU - c[1]) > tolerance))
      continue;
    double along[2];
    bool onLine = true;
    for (int k = 0; k < 2; ++k) {
      KROCrvParam t;
      KROMathPoint2D uv;
      onLine = rep->GetEndPOEC(k)->GetParamOnCurve(reference, t) && onLine;
      reference->EvaluateUV(t.GetParam(), &uv);
      along[k] = uv.GetY();
    }
    if (!onLine) continue;
    std::vector<double> passed;  // the v of each pole passed
    for (const double v : {v0, v1})
      if (std::fmin(along[0], along[1]) < v - tolerance && v + tolerance < std::fmax(along[0], along[1]) &&
          surface->IsDegenerateSide(KROSurParam(u0, v, surface), KROSurParam(u1, v, surface)))
        passed.push_back(v);
    // An end on the far meridian, half a turn from the closing borders, was
    // carried over a pole.
    bool carried[2] = {false, false};
    double pole[2] = {0.0, 0.0};
    for (int k = 0; k < 2 && !passed.empty(); ++k) {
      if (at[k][0] != at[k][1]) continue;
      const KROSurParam p = at[k][0]->GetSurParam();
      const double off = std::fmod(std::fabs(p.GetU() - c[0]), turn);
      if (std::fabs(off - 0.5 * turn) > tolerance) continue;
      carried[k] = true;
      pole[k] = passed.front();
      for (const double v : passed)
        if (std::fabs(v - along[k]) < std::fabs(pole[k] - along[k])) pole[k] = v;
      // An end carried on past the far meridian's middle, into the other
      // pole's half, is cut the same way: its piece runs down the far
      // meridian from the pole it went over, past the middle, to the end.
    }
    if (!carried[0] && !carried[1]) continue;
    // A carried end on its own, the other on the closing borders; or both
    // carried, over the two poles.
    if ((!carried[0] && at[0][0] == at[0][1]) || (!carried[1] && at[1][0] == at[1][1])) continue;
    if (carried[0] && carried[1] && pole[0] == pole[1]) continue;
    // A vertex rep at each pole passed: a bi-point of the surface with
    // itself on the two closing borders; the far meridian's point there
    // joins its ring.
    KROhkVertexRep* poleRep[2] = {nullptr, nullptr};
    KROhkAccuPt* onBorder[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};
    KROhkAccuPt* onFar[2] = {nullptr, nullptr};
    for (int k = 0; k < 2; ++k) {
      if (!carried[k]) continue;
      poleRep[k] = new KROhkVertexRep(context, nullptr, 1);
      KROSurface* const pair[2] = {surface, surface};
      const KROSurParam params[2] = {KROSurParam(c[0], pole[k], surface), KROSurParam(c[1], pole[k], surface)};
      KROhkBiPoint* point = new KROhkBiPoint(context, pair, params, nullptr, poleRep[k]);
      point->SetStatus(KROhkPoint::Final);
      point->RecordAllOffSurParams(false);
      for (int j = 0; j < 2; ++j) {
        onBorder[k][j] = point->GetAccuPt(j);
        if (!onBorder[k][j]) onBorder[k][j] = KROhkAccuPt::CreateAcptFromTpt(context, surfRep, point, j, 0);
      }
      onFar[k] = new KROhkAccuPt(context, surfRep, 1);
      onFar[k]->SetSurParam(KROSurParam(at[k][0]->GetSurParam().GetU(), pole[k], surface));
      onFar[k]->SetVRep(poleRep[k]);
    }
    // The pieces along the edge rep: each a new edge curve of two lines of
    // the surface (one per side), run the edge rep's way.
    auto piece = [&](KROhkVertexRep* from, KROhkVertexRep* to, const KROSurParam* a, const KROSurParam* b,
                     KROhkAccuPt* const* accuFrom, KROhkAccuPt* const* accuTo) {
      KROCurve* lines[2];
      for (int j = 0; j < 2; ++j) lines[j] = static_cast<KROPCurve*>(factory->CreatePLine(a[j], b[j], surface));
      KROEdgeCurve* curve = factory->CreateMergedCurve(2, lines, nullptr, 0.0);
      KROCrvLimits range;
      curve->GetLimits(range);
      KROPointOnEdgeCurve* points[2] = {factory->CreatePointOnEdgeCurve(curve, range.GetLow(), curve),
                                        factory->CreatePointOnEdgeCurve(curve, range.GetHigh(), curve)};
      KROhkVertexRep* const reps[2] = {from, to};
      KROhkEdgeRep* segment =
          new KROhkEdgeRep(context, reps, curve, points, 1, rep->GetInitERep(), rep->GetOriVsInitERep(), nullptr);
      for (int j = 0; j < 2; ++j) {
        KROPCurve* line = static_cast<KROPCurve*>(lines[j]);
        const int16_t orientation = curve->GetOrientation(line) < 0 ? -1 : 1;
        KROPointOnEdgeCurve* const sense[2] = {points[orientation > 0 ? 0 : 1], points[orientation > 0 ? 1 : 0]};
        KROhkAccuPt* const accu[2] = {orientation > 0 ? accuFrom[j] : accuTo[j], orientation > 0 ? accuTo[j] : accuFrom[j]};
        // The guesses as the seam's p-curve rep had them along the edge rep.
        const int16_t face = pc[j]->GetFaceSideVsERep();
        const int16_t vol =
            pc[j]->GetOriVsERep() < 0 ? KROhkUtil::InvertSide(pc[j]->GetVolSideGuess()) : pc[j]->GetVolSideGuess();
        KROhkPCurveRep* copy = new KROhkPCurveRep(context, sense, line, orientation > 0 ? face : KROhkUtil::InvertSide(face),
                                                  orientation > 0 ? vol : KROhkUtil::InvertSide(vol), accu, nullptr, 0,
                                                  nullptr);
        for (int side : {1, -1}) {
          const int mine = (pc[j]->GetOriVsERep() < 0) == (orientation < 0) ? side : -side;
          copy->SetInitFace(mine, pc[j]->GetInitFace(side));
          copy->SetInitLoop(mine, pc[j]->GetInitLoop(side));
        }
        segment->AttachPCRep(copy, orientation);
        surfRep->AppendEdgeAndPCRep(segment, copy);
      }
      segment->SetStatus(KROhkBasicEdgeRep::Final);
    };
    // The middle piece on the closing borders, between the poles passed or
    // the edge rep's ends.
    KROSurParam from[2], to[2];
    KROhkAccuPt* accuFrom[2];
    KROhkAccuPt* accuTo[2];
    for (int j = 0; j < 2; ++j) {
      from[j] = KROSurParam(c[j], carried[0] ? pole[0] : at[0][j]->GetSurParam().GetV(), surface);
      to[j] = KROSurParam(c[j], carried[1] ? pole[1] : at[1][j]->GetSurParam().GetV(), surface);
      accuFrom[j] = carried[0] ? onBorder[0][j] : at[0][j];
      accuTo[j] = carried[1] ? onBorder[1][j] : at[1][j];
    }
    piece(carried[0] ? poleRep[0] : ends[0], carried[1] ? poleRep[1] : ends[1], from, to, accuFrom, accuTo);
    // The pieces past the poles, on the far meridian.
    if (carried[0]) {
      const KROSurParam a[2] = {at[0][0]->GetSurParam(), at[0][0]->GetSurParam()};
      const KROSurParam b[2] = {onFar[0]->GetSurParam(), onFar[0]->GetSurParam()};
      KROhkAccuPt* const fa[2] = {at[0][0], at[0][0]};
      KROhkAccuPt* const fb[2] = {onFar[0], onFar[0]};
      piece(ends[0], poleRep[0], a, b, fa, fb);
    }
    if (carried[1]) {
      const KROSurParam a[2] = {onFar[1]->GetSurParam(), onFar[1]->GetSurParam()};
      const KROSurParam b[2] = {at[1][0]->GetSurParam(), at[1][0]->GetSurParam()};
      KROhkAccuPt* const fa[2] = {onFar[1], onFar[1]};
      KROhkAccuPt* const fb[2] = {at[1][0], at[1][0]};
      piece(poleRep[1], ends[1], a, b, fa, fb);
    }
    surfRep->RemoveEdge(rep);
    rep->SetStatus(KROhkBasicEdgeRep::Dead);
    ++cut;
  }
  return cut;
}
