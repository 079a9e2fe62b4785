/*
 * Completes the edge reps of a homotopic couple where offsetting leaves the input edge in place.
 * For the init edges whose two adjacent faces store no offset, Generate reuses the edge's own
 * curve and p-curves and takes its ends from the vertex reps of final points, which it reaches
 * through the sons of cloned thick points. It finds or makes the rep, appends one p-curve per
 * side, then sets the rep final. The generation data is held by pointer, so it has to outlive the
 * generator.
 */
#include "KROhkHomEdgClone.h"

#include <cmath>
#include <utility>

#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROMathConstants.h"
#include "KROPCurve.h"
#include "KROPLXOutput.h"
#include "KROPointOnEdgeCurve.h"
#include "KROVertex.h"
#include "KROhkAccuPt.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkHomEdgIter.h"
#include "KROhkInitEdgeRep.h"
#include "KROhkPoint.h"
#include "KROhkSurfRep.h"
#include "KROhkUtilRun.h"
#include "KROhkVertexRep.h"

namespace {

const char* const kUnit = "KROhkHomEdgClone";

// The offset stored on the face, 0 when none.
double StoredOffset(const KROhkContext* context, const KROFace* face) {
  double d = 0.0;
  if (face) face->GetAttribute(context->GetKey(KROhkContext::FaceOffsetKey), d);
  return d;
}

// From the end thick point, the thick point of its vertex rep that is a
// clone whose first son is final: that son.
KROhkPoint* FinalSonOfClone(const KROhkPoint* end) {
  // The caller dereferences the result without testing it, so a missing vertex rep, or one with no
  // clone whose first son is final, has to end in KROhkFail.
  if (!end || !end->GetVertexRep()) KROhkFail(12631, kUnit);
  for (KROhkPoint* p = end->GetVertexRep()->GetFirstThkPoint(); p; p = p->GetNextFromVRep()) {
    if (!p->IsClone()) continue;
    KROhkPoint* son = p->GetFirstSon();
    if (son && son->GetStatus() == KROhkPoint::Final) return son;
  }
  KROhkFail(12632, kUnit);
}

// The index of the surface in the thick point, -1 when not there.
int32_t SurfaceIndex(const KROhkPoint* point, const KROSurface* surface) {
  for (int32_t i = 0; i < point->GetNbSurfaces(); ++i)
    if (point->GetSurface(i) == surface) return i;
  return -1;
}

}  // namespace

KROhkHomEdgClone::KROhkHomEdgClone(int32_t number, KROhkContext* context, const KROhkHomEdgGenData* data)
    : KROhkEdgGen(number, context), _data(data) {
  if (!context || !data) KROhkFail(12630, kUnit);
}

void KROhkHomEdgClone::Generate() {
  KROhkContext* context = GetContext();
  const KROhkHomEdgGenData& data = *_data;
  for (const KROhkHomEdgGenData::InitEdgItem& item : data.GetInitEdgList()) {
    KROEdge* edge = item.edge;
    KROhkInitEdgeRep* initERep = KROhkInitEdgeRep::Find(context, edge);
    if (!initERep) KROhkFail(12633, kUnit);
    int16_t edgeSign = 1;
    KROEdgeCurve* curve = edge->GetCurve(&edgeSign);
    edgeSign = edgeSign < 0 ? -1 : 1;
    // The test is on both faces and comes before a rep is looked up or made, so an edge with one
    // really offset side is skipped without leaving a half-filled rep.
    if (std::fabs(StoredOffset(context, item._InitAdjFace[0])) > KROEpsg ||
        std::fabs(StoredOffset(context, item._InitAdjFace[1])) > KROEpsg)
      continue;
    KROPointOnEdgeCurve* edgePoints[2] = {nullptr, nullptr};
    edge->GetVerticesPointsOnEdgeCurve(&edgePoints[0], &edgePoints[1]);
    KROhkPoint* sons[2] = {nullptr, nullptr};
    KROhkVertexRep* ends[2] = {nullptr, nullptr};
    KROPointOnEdgeCurve* poecs[2] = {nullptr, nullptr};
    for (int k = 0; k < 2; ++k) {
      sons[k] = FinalSonOfClone(item.tpts[k]);
      ends[k] = sons[k]->GetVertexRep();
      if (!ends[k]) KROhkFail(12634, kUnit);
      KROVertex* vertex = ends[k]->GetVertex();
      if (!vertex) KROhkFail(12635, kUnit);
      // The edge's index is computed from the item's address in the list, so the loop variable
      // must stay a reference: the address of a copy would give a meaningless index.
      const int16_t side = data.GetEdgeSideAtVertex(vertex, static_cast<int32_t>(&item - data.GetInitEdgList().data()));
      // Side 1 takes the edge's first point and side -1 its second. With another value the side
      // does not tell, and the item's own order k decides.
      poecs[k] = side == 1 ? edgePoints[0] : side == -1 ? edgePoints[1] : edgePoints[k];
    }
    // An edge rep recorded for the edge (the homotopy's rep of an untouched
    // edge) is completed; otherwise a new one is made and counted.
    KROhkEdgeRep* rep = KROhkEdgeRep::Find(context, edge);
    if (!rep) {
      rep = new KROhkEdgeRep(context, ends, curve, poecs, edgeSign, initERep, 1, edge);
      rep->SetIsoTopological(1);
      ++_made;
    }
    for (int w = 0; w < 2; ++w) {
      KROhkSurfRep* srep = data._Srep[w];
      KROPCurve* pcurve = item.pcurve[w];
      if (!pcurve) KROhkFail(12636, kUnit);
      // Both signs are relative to the edge curve, so their product gives the p-curve against the
      // edge: a reversed p-curve (-1) on a reversed edge (-1) gives 1.
      const int16_t pcurveSign = static_cast<int16_t>(curve->GetOrientation(pcurve) * edgeSign);
      KROhkAccuPt* accu[2] = {nullptr, nullptr};
      if (!srep) {
        // A face of null offset that nothing touches has no surface rep:
        // its p-curve rep stands alone, without accumulation points.
        rep->AppendPCurve(pcurve, pcurveSign, item.FacSide[w], item.VolSide[w], nullptr, accu, item._InitAdjFace[w],
                          item.FacSide[w], nullptr, -1, 0, 0);
        continue;
      }
      for (int k = 0; k < 2; ++k) {
        const int32_t i = SurfaceIndex(sons[k], srep->GetImage());
        if (i >= 0) accu[k] = sons[k]->GetAccuPt(i);
      }
      // The accumulation points were gathered in the order of the ends; AppendPCurve gets them in
      // the p-curve's order. After this swap the point on the edge curve must be picked with 1 -
      // k: for sign -1, accu[0] came from sons[1] and goes with poecs[1].
      if (pcurveSign < 0) std::swap(accu[0], accu[1]);
      for (int k = 0; k < 2; ++k) {
        if (accu[k]) accu[k] = KROhkUtilRun::OptimizeEndAccuptIfNeeded(accu[k], poecs[pcurveSign < 0 ? 1 - k : k], pcurve);
        // A son that does not know the surface leaves a null here, which is an error once the side
        // has a surface rep.
        if (!accu[k] || accu[k]->GetSurfRep() != srep) KROhkFail(12637, kUnit);
      }
      rep->AppendPCurve(pcurve, pcurveSign, item.FacSide[w], item.VolSide[w], srep, accu, item._InitAdjFace[w],
                        item.FacSide[w], nullptr, -1, 0, 0);
    }
    rep->SetStatus(KROhkBasicEdgeRep::Final);
  }
}

void KROhkHomEdgClone::Dump(KROPLXOutput& output, int level) const {
  output << "KROhkHomEdgClone #" << GetNumber() << " : " << _made << " edge reps\n";
  _data->Dump(output, level > 0);
}
