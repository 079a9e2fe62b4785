// Import of untouched faces: the thick points of their vertices recorded on
// the surface rep of offset 0, and copies of whole faces whose edge reps
// stand on the faces' own edges and p-curves.
#include "KROhkImport.h"

#include <utility>
#include <vector>

#include "KROBody.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROListPtr.h"
#include "KROOffSurAtt.h"
#include "KROOrderedCellsIter.h"
#include "KROPCurve.h"
#include "KROPLXOutput.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROTopTools.h"
#include "KROVertex.h"
#include "KROhkAccuPt.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkGEdge.h"
#include "KROhkInitEdgeRep.h"
#include "KROhkPoint.h"
#include "KROhkRepBreak.h"
#include "KROhkSurfRep.h"
#include "KROhkUtil.h"
#include "KROhkUtilAttrib.h"
#include "KROhkVertexRep.h"

namespace {

// Brings faces of the input body into the run at offset zero, on their own surfaces. One path
// walks the faces lying on a given surface and records their vertices' thick points on that
// surface's rep; the other copies one listed face and, on request, gives its edges edge reps and
// p-curve reps. Both mark the face and share the same vertex step, which has to precede the edge
// work because it can put new vertex reps at the edges' ends. Coincident thick points are gathered
// last, once the rep has received them.
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkImport";
// The import's row in the debug pilot's table.
const int kImportRow = 116;

// Touch codes of the import: thick points imported, face copied.
const int16_t kTouchImported = 6;
const int16_t kTouchCopied = 10;

// Any orientation other than -1 comes back as 1, so callers can multiply by it without meeting 0.
KROSurface* SurfaceOf(const KROFace* face, int16_t* orientation = nullptr) {
  int16_t o = 1;
  KROSurface* s = face->GetSurface(&o);
  if (orientation) *orientation = o == -1 ? -1 : 1;
  return s;
}

// The offset value 0 and the initial surface written on an imported face.
void MarkImported(KROhkContext* context, KROFace* face, KROSurface* surface) {
  // OffsetOf reads this key when edges are classified, so an imported face counts there as having
  // no offset.
  face->PutAttribute(context->GetKey(KROhkContext::FaceOffsetKey), 0.0);
  face->PutAttribute(context->GetKey(KROhkContext::ImageSurfaceKey), static_cast<void*>(surface));
}

// The side of the face along the edge, as the couples read it: 1 when the
// face lies on the left of the edge's direction, -1 on its right.
int16_t FaceSideOfEdge(KROEdge* edge, KROFace* face) {
  // The sign from IsOnBorder is turned round: 1 gives -1, -1 gives 1, and anything else, the
  // starting 0 included, gives 0.
  int16_t side = 0;
  edge->IsOnBorder(face, &side);
  return side == 1 ? -1 : side == -1 ? 1 : 0;
}

}  // namespace

// Skips faces that already carry a touch flag or lie on another surface. With filterECrv set, a
// face must also have an edge on that edge curve.
void KROhkImport::ImportUntouchedTpts(KROhkContext* context, KROSurface* initSurf, int16_t newVertexRep,
                                      KROEdgeCurve* filterECrv) {
  if (!context || !initSurf) KROhkFail(1, kUnit);
  KROOffSurAtt* att = KROOffSurAtt::Find(context, initSurf);
  if (!att) KROhkFail(2, kUnit);
  if (att->GetNbUntouchedFaces() == 0) return;
  // Asked with 0 here and with 1 below: the rep may still be null, and is requested again once a
  // first face has passed the filters.
  KROhkSurfRep* rep = att->GetSurfRep(0.0, 0);
  const int16_t trace = KROhkDbgPilot::Get()->GetDbg(kImportRow);
  KROOrderedCellsIter it(context->GetInitialBody(), 2);
  while (KROFace* face = it.NextFace()) {
    if (KROhkUtilAttrib::GetTouchFlag(context, face) != 0 || SurfaceOf(face) != initSurf) continue;
    if (filterECrv) {
      bool bounded = false;
      KROOrderedCellsIter edges(face, 1);
      while (KROEdge* edge = edges.NextEdge()) bounded = bounded || edge->GetCurve() == filterECrv;
      if (!bounded) {
        if (trace) KROPLXOutput::std_out << "KROhkImport::ImportUntouchedTpts - face filtree par iFilterECrv\n";
        continue;
      }
    }
    KROhkUtilAttrib::UpdateTouchFlag(context, face, kTouchImported);
    KROhkUtilAttrib::UpdateTouchFlag(context, initSurf, kTouchImported);
    MarkImported(context, face, initSurf);
    if (!rep) rep = att->GetSurfRep(0.0, 1);
    AppendThkPtsOnFace(context, rep, face, newVertexRep);
  }
  // Gathered once after the loop, so points coming from different faces of the surface are
  // compared too; rep is null if no face passed and none existed.
  if (rep) rep->GatherCoincidentThkPoints(context->GetTolerance());
}

// For each vertex, picks the rep whose thick points count: the current one if it has points or is
// not final, else one filled by running the initial points. Asking for new reps while the current
// one is not final is an error.
void KROhkImport::AppendThkPtsOnFace(KROhkContext* context, KROhkSurfRep* surfRep, KROFace* face,
                                     int16_t newVertexRep) {
  if (!context || !surfRep || !face) KROhkFail(10, kUnit);
  KROSurLimits box;
  face->Get2DBoundingBox(box);
  if (!box.IsEmpty()) {
    box.SetReference(surfRep->GetImage());
    surfRep->ExtendUVBox(box);
  }
  KROOrderedCellsIter it(face, 0);
  while (KROVertex* vertex = it.NextVertex()) {
    KROhkVertexRep* v = KROhkVertexRep::GetCurVRep(context, vertex);
    if (!v) KROhkFail(11, kUnit);
    KROhkVertexRep* use = v;
    if (v->IsFinal()) {
      if (!v->GetFirstThkPoint()) {
        // The vertex's initial thick points, run at once: each must be a
        // clone with a final result.
        v->SetFinal(0);
        // The new rep collects the results of the initial points; v keeps the initial points
        // themselves.
        KROhkVertexRep* w = newVertexRep ? new KROhkVertexRep(context, nullptr, 1) : nullptr;
        v->SetThkPoints(nullptr);
        for (KROhkPoint* p = v->GetFirstThkPoint(); p; p = p->GetNextFromVRep()) {
          p->Run(1);
          KROhkPoint* result = p->GetResult();
          if (!result || result->GetStatus() != KROhkPoint::Final || !p->IsClone()) KROhkFail(12, kUnit);
          if (w) result->SetVertexRep(w);
        }
        // Without a new rep the results stay where they are: nothing is
        // recorded for the vertex.
        use = w;
        if (w) {
          w->SetVertex(vertex);
          // Edge reps that ended at v must now end at w, or they would stay tied to a rep without
          // the results.
          KROhkEdgeRep::ReplaceEndVRep(context, v, w);
        }
      }
    } else if (newVertexRep) {
      KROhkFail(13, kUnit);
    }
    if (!use) continue;
    // A point is recorded once per index at which it names this image: with surfaces A, B, A and
    // image A it is appended with i = 0 and i = 2.
    for (KROhkPoint* p = use->GetFirstThkPoint(); p; p = p->GetNextFromVRep())
      for (int32_t i = 0; i < p->GetNbSurfaces(); ++i)
        if (p->GetSurface(i) == surfRep->GetImage()) surfRep->AppendThkPoint(p, i, 1);
  }
}

// Copies one face from the untouched list of its surface. The vertex step runs with new reps
// requested, so a vertex whose current rep is not final stops the copy.
void KROhkImport::CopyInitialFace(KROhkContext* context, KROFace* face, int16_t withEdges) {
  if (!context || !face) KROhkFail(20, kUnit);
  KROSurface* surface = SurfaceOf(face);
  KROOffSurAtt* att = KROOffSurAtt::Find(context, surface);
  if (!att) KROhkFail(21, kUnit);
  // A face that is not among the untouched ones is refused before anything
  // is written on it.
  std::vector<KROFace*> untouched;
  att->GetUntouchedFaces(&untouched);
  bool listed = false;
  for (KROFace* f : untouched) listed = listed || f == face;
  if (!listed) KROhkFail(23, kUnit);
  KROhkUtilAttrib::UpdateTouchFlag(context, face, kTouchCopied);
  // An untouched face has no surface rep of its own until imported: the
  // rep of offset 0 on its surface is made here.
  KROhkSurfRep* rep = KROhkSurfRep::Find(context, surface);
  if (!rep) rep = att->GetSurfRep(0.0, 1);
  if (!rep) KROhkFail(22, kUnit);
  // Takes the face off the list that the check above reads.
  att->RemoveUntouchedFace(face);
  MarkImported(context, face, surface);
  AppendThkPtsOnFace(context, rep, face, 1);
  if (withEdges) {
    KROBody* body = context->GetInitialBody();
    KRODomain* shell = KROTopTools::GetShell(body, face);
    KROOrderedCellsIter edges(face, 1);
    while (KROEdge* edge = edges.NextEdge()) {
      KROhkEdgeRep* e = KROhkEdgeRep::Find(context, edge);
      KROhkInitEdgeRep* initERep = KROhkInitEdgeRep::Find(context, edge);
      KROVertex* vertices[2] = {nullptr, nullptr};
      edge->GetVertices(&vertices[0], &vertices[1]);
      int16_t sign = 1;
      KROEdgeCurve* curve = edge->GetCurve(&sign);
      sign = sign < 0 ? -1 : 1;
      KROPointOnEdgeCurve* poecs[2] = {nullptr, nullptr};
      edge->GetVerticesPointsOnEdgeCurve(&poecs[0], &poecs[1]);
      KROhkVertexRep* ends[2] = {nullptr, nullptr};
      for (int k = 0; k < 2; ++k) {
        // Read after AppendThkPtsOnFace, so a rep it has just put in place is the one found here.
        // A vertex without a rep is an error.
        ends[k] = vertices[k] ? KROhkVertexRep::GetCurVRep(context, vertices[k]) : nullptr;
        if (!ends[k]) KROhkFail(24, kUnit);
      }
      if (!e) {
        int16_t orientation = 0;
        // An edge rep with the same ends and curve is reused instead of doubled. A match that
        // comes back with orientation 0 is dropped and a new rep is built.
        e = KROhkEdgeRep::AlreadyExists(context, ends[0], ends[1], curve, initERep, orientation);
        if (e && orientation == 0) {
          KROhkSpecialCase::SpecialCase0024(context, nullptr);
          e = nullptr;
        }
        if (!e) {
          e = new KROhkEdgeRep(context, ends, curve, poecs, sign, initERep, 1, edge);
          e->SetIsoTopological(1);
        }
      }
      e->SetStatus(KROhkBasicEdgeRep::Final);
      // P-curve reps are made for every face around the edge at once. If faces F and G share it,
      // copying F builds both, and copying G later finds them and skips this block.
      if (!e->GetFirstPCRep()) {
        KROListPtrKROCell faces;
        edge->GetBnddFaces(body, faces);
        for (int i = 1; i <= faces.Size(); ++i) {
          KROFace* g = static_cast<KROFace*>(faces[i]);
          KROSurface* gs = SurfaceOf(g);
          KROhkSurfRep* grep = KROhkSurfRep::Find(context, gs);
          if (!grep && g == face) grep = rep;
          KROPCurve* pcurve = curve->GetPCurveOn(gs);
          if (!pcurve) KROhkFail(25, kUnit);
          int16_t inShell = 0;
          // Each face around the edge must belong to the same shell as the copied face; a missing
          // shell fails as well.
          if (!shell || !shell->Owns(g, &inShell)) KROhkFail(26, kUnit);
          KROhkPCurveRep* pc = CreatePCurveRep(context, e, pcurve, grep, nullptr, g, FaceSideOfEdge(edge, g));
          // A neighbour whose surface has no rep yet still gets its p-curve rep on the edge rep;
          // just the surface side is left out.
          if (grep) grep->AppendEdgeAndPCRep(e, pc);
        }
      }
      KROhkPCurveRep* own = nullptr;
      for (KROhkPCurveRep* pc = e->GetFirstPCRep(); pc && !own; pc = pc->GetNextInERep())
        if (pc->GetPCurve() && pc->GetPCurve()->GetSurface() == surface) own = pc;
      if (!own) KROhkFail(27, kUnit);
      own->ComputeEndAccuPts(1);
      // Also covers an edge whose p-curve reps existed beforehand, for which the block above did
      // not run.
      rep->AppendEdgeAndPCRep(e, own);
      // A vertex rep that is no clone of an initial one may cut the copied
      // edge where one of its accumulation points lies.
      for (KROhkVertexRep* v : rep->GetVReps()) {
        int16_t clone = 0;
        v->GetAncestor(&clone);
        if (clone) continue;
        for (int a = 0; a < rep->GetNbAccuPts(); ++a) {
          KROhkAccuPt* accu = rep->GetAccuPt(a);
          if (!accu || accu->GetVRep() != v) continue;
          const KROMathPoint point = accu->GetPoint();
          KROhkVertexRepBreak::CheckIfERepCut(context, own, v, &point, 0);
        }
      }
    }
  }
  rep->GatherCoincidentThkPoints(context->GetTolerance());
}

// Returns what the last gathering returns. A null surfRep is replaced by the rep of offset 0 and
// handed back to the caller.
int32_t KROhkImport::ImportFace(KROhkContext* context, KROFace* face, KROhkSurfRep*& surfRep, int16_t withEdges) {
  if (!context || !face) KROhkFail(30, kUnit);
  KROOffSurAtt* att = KROOffSurAtt::Find(context, SurfaceOf(face));
  if (!att) KROhkFail(31, kUnit);
  if (!surfRep) surfRep = att->GetSurfRep(0.0, 1);
  if (!surfRep) KROhkFail(32, kUnit);
  KROhkUtilAttrib::UpdateTouchFlag(context, face, kTouchCopied);
  CopyInitialFace(context, face, withEdges);
  // A second gathering with a scaled tolerance: a factor of 10 and a tolerance of 0.001 would
  // merge within 0.01.
  return surfRep->GatherCoincidentThkPoints(context->GetPilot().GetHomTptMaxDiam() * context->GetTolerance());
}

// Returns the edge rep's existing p-curve rep for this p-curve, or builds and attaches one
// oriented along the p-curve.
KROhkPCurveRep* KROhkImport::CreatePCurveRep(KROhkContext* context, KROhkEdgeRep* edgeRep, KROPCurve* pcurve,
                                             KROhkSurfRep* surfRep, KROLoop* loop, KROFace* face, int16_t faceSide) {
  if (!context || !edgeRep || !pcurve) KROhkFail(40, kUnit);
  (void)surfRep;
  KROhkPCurveRep* found = nullptr;
  // No early exit on a match, because the end accumulation points of all the reps are brought up
  // to date here.
  for (KROhkPCurveRep* pc = edgeRep->GetFirstPCRep(); pc; pc = pc->GetNextInERep()) {
    pc->ComputeEndAccuPts(1);
    if (pc->GetPCurve() == pcurve && !found) found = pc;
  }
  if (found) return found;
  int16_t b = 1;
  if (face) SurfaceOf(face, &b);
  const int16_t c = static_cast<int16_t>(edgeRep->GetEdgeCurve()->GetOrientation(pcurve) < 0 ? -1 : 1);
  // Direction of the p-curve against the edge rep, by way of the edge curve: opposed at one of the
  // two steps gives -1, at both gives 1.
  const int16_t vsERep = static_cast<int16_t>(c * edgeRep->GetOriECrvVsERep());
  KROPointOnEdgeCurve* ends[2] = {edgeRep->GetEndPOEC(0), edgeRep->GetEndPOEC(1)};
  // The ends are stored in the p-curve's order, not the edge rep's.
  if (vsERep < 0) std::swap(ends[0], ends[1]);
  int16_t side = faceSide;
  // The side flips with the p-curve's direction and again with the face's orientation on its
  // surface. With vsERep = -1 and b = 1 it is inverted; with both at -1 it is kept, although the
  // ends were swapped.
  if (vsERep * b < 0) side = KROhkUtil::InvertSide(side);
  // Starts at -1, is 1 for a face reversed in the body, then changes sign if the face is reversed
  // on its surface; two reversals give -1 again.
  int16_t volSide = -1;
  if (face && KROhkUtil::GetFaceOrientationInBody(face, context->GetInitialBody(), 0) == -1) volSide = 1;
  if (b == -1) volSide = static_cast<int16_t>(-volSide);
  KROhkAccuPt* accu[2] = {nullptr, nullptr};
  auto* pc = new KROhkPCurveRep(context, ends, pcurve, side, volSide, accu, face, side, loop);
  // Attached first, since the end accumulation points are computed on a rep that belongs to its
  // edge rep.
  edgeRep->AttachPCRep(pc, vsERep);
  pc->ComputeEndAccuPts(1);
  return pc;
}
