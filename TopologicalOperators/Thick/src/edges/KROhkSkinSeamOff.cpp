// The offsets of a skin's inner edges between uses of one closed surface.
//
// A skin whose faces close on their surface (one face on both sides of its
// seam, or two faces sharing a cylinder's or a sphere's closing lines)
// meets its offset surface once on both sides of such an edge: the faces'
// vertices there are smooth points of that one surface, which declare no
// couple, so no couple's generation gives the edge its offset. Offset with
// the faces, the edge is the same line of the offset surface (its surface
// keeps the parameters of the input's): its edge rep gets, on the face's
// surface rep, one p-curve rep per use of the edge, each on a line of its
// own with the guesses of its face, so that the offset surface is cut open
// there as the input's surface is.
#include <cmath>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROCurve.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROListPtr.h"
#include "KROMathPoint.h"
#include "KROMathPoint2D.h"
#include "KROOffSurAtt.h"
#include "KROOrderedCellsIter.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROVertex.h"
#include "KROhkAlgoElt.h"
#include "KROhkContext.h"
#include "KROhkEdgeRep.h"
#include "KROhkGEdge.h"
#include "KROhkHomEdgIter.h"
#include "KROhkInitEdgeRep.h"
#include "KROhkSurfRep.h"
#include "KROhkUtil.h"
#include "KROhkUtilAttrib.h"
#include "KROhkUtilOffset.h"
#include "KROhkVertexRep.h"

namespace {

// One use of the edge by a face: the face, the edge's sense in its
// boundary (1: the face on the left of the edge) and its pcurve there.
struct Use {
  KROFace* face = nullptr;
  int16_t side = 0;
  KROPCurve* pcurve = nullptr;
};

// The surface rep of a moved face: its attribute's rep of the face's
// signed offset.
KROhkSurfRep* SurfRepOf(KROhkContext* context, KROFace* face) {
  double d = 0.0;
  if (!face->GetAttribute(context->GetKey(KROhkContext::FaceOffsetKey), d)) return nullptr;
  KROOffSurAtt* att = KROOffSurAtt::Find(context, face->GetSurface());
  return att ? att->GetSurfRep(d * KROhkUtilOffset::GetOffsetSign(context, face), 0) : nullptr;
}

// The final vertex rep of the input vertex standing at the point, within
// the tolerance.
KROhkVertexRep* FinalRepAt(KROhkContext* context, KROVertex* vertex, const KROMathPoint& at, double tolerance) {
  KROhkVertexRep* init = KROhkVertexRep::GetInitVRep(context, vertex);
  if (!init) return nullptr;
  KROhkVertexRep* best = nullptr;
  double nearest = tolerance;
  for (KROhkVertexRep* v : init->GetFinalVReps()) {
    const double d = v->GetBarycenter().DistanceTo(at);
    if (d <= nearest) {
      nearest = d;
      best = v;
    }
  }
  return best;
}

// Whether a live final edge rep of the input edge already stands on the
// surface rep with a p-curve rep of a known face side per use.
bool AlreadyCut(KROhkContext* context, KROhkInitEdgeRep* initERep, KROhkSurfRep* surfRep, size_t uses) {
  KROhkChainMaster* chain = context->GetChain(KROhkContext::ERep);
  for (KROhkAlgoElt* e = KROhkAlgoElt::NextFromOldest(chain, nullptr); e; e = KROhkAlgoElt::NextFromOldest(chain, e)) {
    KROhkEdgeRep* rep = KROhkEdgeRep::Cast(e);
    if (!rep || rep->GetStatus() != KROhkBasicEdgeRep::Final || rep->GetInitERep() != initERep) continue;
    size_t sided = 0;
    for (KROhkPCurveRep* p = rep->GetFirstPCRep(); p; p = p->GetNextInERep())
      if (p->GetSurfRep() == surfRep && (p->GetFaceSideVsERep() == 1 || p->GetFaceSideVsERep() == -1)) ++sided;
    if (sided >= uses) return true;
  }
  return false;
}

}  // namespace

bool KROhkEdgeOff::IsSkinSeam(KROhkContext* context, KROEdge* edge) {
  if (KROhkUtilAttrib::GetTouchFlag(context, edge) == 0) return false;
  KROListPtrKROCell faces;
  edge->GetBnddFaces(context->GetInitialBody(), faces);
  if (faces.Size() < 1 || faces.Size() > 2) return false;
  KROSurface* surface = static_cast<KROFace*>(faces[1])->GetSurface();
  bool inner = faces.Size() == 2;
  if (!inner) {
    int16_t side = 0;
    edge->IsOnBorder(static_cast<KROFace*>(faces[1]), &side);
    inner = side == 2;
  }
  if (!inner || !surface || !(surface->IsUClosed() || surface->IsVClosed())) return false;
  return faces.Size() == 1 || static_cast<KROFace*>(faces[2])->GetSurface() == surface;
}

bool KROhkEdgeOff::IsSkinSeamOffset(KROhkContext* context, KROEdge* edge) {
  KROListPtrKROCell faces;
  edge->GetBnddFaces(context->GetInitialBody(), faces);
  KROhkSurfRep* surfRep = faces.Size() ? SurfRepOf(context, static_cast<KROFace*>(faces[1])) : nullptr;
  KROhkInitEdgeRep* initERep = KROhkInitEdgeRep::Find(context, edge);
  return surfRep && initERep && AlreadyCut(context, initERep, surfRep, 2);
}

int32_t KROhkEdgeOff::OffsetSkinSeams() {
  if (_domain->GetLowDimension() != 2) return 0;
  KROBody* body = _context->GetInitialBody();
  KROGeoFactory* factory = _context->GetFactory();
  const double tolerance = _context->GetTolerance();
  std::vector<KROEdge*> seams;
  {
    KROOrderedCellsIter it(_domain, 1);
    while (KROEdge* edge = it.NextEdge())
      if (IsSkinSeam(_context, edge)) seams.push_back(edge);
  }
  int32_t made = 0;
  for (KROEdge* edge : seams) {
    KROListPtrKROCell faces;
    edge->GetBnddFaces(body, faces);
    std::vector<Use> uses;
    for (int i = 1; i <= faces.Size(); ++i) {
      KROFace* face = static_cast<KROFace*>(faces[i]);
      int16_t side = 0;
      edge->IsOnBorder(face, &side);
      for (int16_t s : {int16_t{1}, int16_t{-1}})
        if (side == s || side == 2) uses.push_back({face, s, edge->GetGeometryOnFace(face, s)});
    }
    if (uses.size() != 2) continue;
    // One surface rep on both sides: the faces moved alike.
    KROhkSurfRep* surfRep = SurfRepOf(_context, uses[0].face);
    if (!surfRep || SurfRepOf(_context, uses[1].face) != surfRep || !surfRep->GetImage()) continue;
    KROSurface* image = surfRep->GetImage();
    KROhkInitEdgeRep* initERep = KROhkInitEdgeRep::Find(_context, edge);
    if (!initERep || AlreadyCut(_context, initERep, surfRep, uses.size())) continue;
    // Each use's line between the edge's ends, at the input's (u, v) on the
    // offset surface; straight lines of the surface only.
    KROVertex* vertices[2] = {nullptr, nullptr};
    edge->GetVertices(&vertices[0], &vertices[1]);
    KROCrvParam at[2];
    KROEdgeCurve* curve = edge->GetCurve();
    if (!curve || !vertices[0] || !vertices[1] || !edge->GetVerticesParamsOnEdgeCurve(&at[0], &at[1])) continue;
    KROSurParam uv[2][2];  // [use][end]
    bool lines = true;
    for (size_t j = 0; j < uses.size() && lines; ++j) {
      lines = uses[j].pcurve && dynamic_cast<KROPLine*>(uses[j].pcurve) != nullptr;
      for (int k = 0; k < 2 && lines; ++k) {
        const KROCrvParam t = curve->GetParamOnCurve(at[k], uses[j].pcurve);
        uv[j][k] = uses[j].pcurve->EvalSurParam(t);
        uv[j][k] = KROSurParam(uv[j][k].GetU(), uv[j][k].GetV(), image);
      }
    }
    if (!lines) continue;
    // The ends: the final reps of the edge's vertices at the lines' ends.
    KROhkVertexRep* ends[2];
    bool found = true;
    for (int k = 0; k < 2; ++k) {
      ends[k] = FinalRepAt(_context, vertices[k], image->EvalPoint(uv[0][k]), tolerance);
      found = ends[k] && image->EvalPoint(uv[1][k]).DistanceTo(ends[k]->GetBarycenter()) <= tolerance && found;
    }
    if (!found || ends[0] == ends[1]) continue;
    // Reps of the edge standing there in part (a couple's seam of one
    // side, lines of both sides merged into one p-curve rep) give way.
    {
      std::vector<KROhkEdgeRep*> partial;
      KROhkChainMaster* chain = _context->GetChain(KROhkContext::ERep);
      for (KROhkAlgoElt* e = KROhkAlgoElt::NextFromOldest(chain, nullptr); e;
           e = KROhkAlgoElt::NextFromOldest(chain, e)) {
        KROhkEdgeRep* rep = KROhkEdgeRep::Cast(e);
        if (rep && rep->GetStatus() == KROhkBasicEdgeRep::Final && rep->GetInitERep() == initERep)
          partial.push_back(rep);
      }
      for (KROhkEdgeRep* rep : partial) {
        surfRep->RemoveEdge(rep);
        rep->SetStatus(KROhkBasicEdgeRep::Dead);
      }
    }
    KROCurve* pieces[2];
    for (size_t j = 0; j < uses.size(); ++j) pieces[j] = factory->CreatePLine(uv[j][0], uv[j][1], image);
    KROEdgeCurve* offset = factory->CreateMergedCurve(2, pieces, nullptr, 0.0);
    KROCrvLimits range;
    offset->GetLimits(range);
    // The merged curve runs along its first line, from the edge's start.
    KROPointOnEdgeCurve* points[2] = {factory->CreatePointOnEdgeCurve(offset, range.GetLow(), offset),
                                      factory->CreatePointOnEdgeCurve(offset, range.GetHigh(), offset)};
    const int16_t first = offset->GetOrientation(pieces[0]) < 0 ? -1 : 1;
    if (first < 0) std::swap(points[0], points[1]);
    KROhkEdgeRep* rep = new KROhkEdgeRep(_context, ends, offset, points, first, initERep, 1, nullptr);
    for (size_t j = 0; j < uses.size(); ++j) {
      KROPCurve* line = static_cast<KROPCurve*>(pieces[j]);
      // Both lines run from the edge's start: along the rep.
      const int16_t orientation = static_cast<int16_t>((offset->GetOrientation(line) < 0 ? -1 : 1) * first);
      // The face on the left of an edge it uses forwards, seen along the
      // surface's own normal; a skin has no matter side.
      int16_t geometric = 1;
      uses[j].face->GetSurface(&geometric);
      const int16_t faceSide = static_cast<int16_t>((geometric < 0 ? -1 : 1) * uses[j].side);
      KROhkPCurveRep* pc = rep->AppendPCurve(line, orientation, faceSide, 0, surfRep, nullptr, uses[j].face, faceSide,
                                             nullptr, -1, 0, 0);
      if (!pc->GetEndAccuPt(0) || !pc->GetEndAccuPt(1)) pc->ComputeEndAccuPts(1);
    }
    rep->SetIsoTopological(0);
    rep->SetStatus(KROhkBasicEdgeRep::Final);
    ++made;
  }
  return made;
}
