// The instantiation of a surface rep: its face reps by the 2D rebuild, and
// their trust levels and simplifiable partners.
#include <algorithm>
#include <memory>

#include "KROError.h"
#include "KROPCurve.h"
#include "KROPLXOutput.h"
#include "KROSurface.h"
#include "KROTopOpIntError.h"
#include "KROhkAccuPt.h"
#include "KROhkCollisions.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkFaceRep.h"
#include "KROhkGEdge.h"
#include "KROhkRebuild2D.h"
#include "KROhkSubset.h"
#include "KROhkSurfRep.h"
#include "KROhkUtilRun.h"
#include "KROhkVertexRep.h"

namespace {
// The row of the instantiation in the debug pilot's unit table.
const int kSurfRepInstRow = 46;

int16_t Trace() { return KROhkDbgPilot::Get()->GetDbg(kSurfRepInstRow); }
}  // namespace

int16_t KROhkSurfRep::Instanciation(KROhkRebuild2D*& rebuild, KROhkSubset* allowed) {
  SetContainmentFailure(nullptr, nullptr);
  KROhkContext* context = GetContext();
  const int16_t trace = Trace();
  KROPLXOutput& out = KROPLXOutput::std_out;
  if (trace) out << "KROhkSurfRep::Instanciation de " << GetNumber() << "\n";
  struct OwnedSubset {
    KROhkSubset1DOnSRep* subset;
    ~OwnedSubset() { delete subset; }
  } subset{new KROhkSubset1DOnSRep(context, this)};
  subset.subset->Initialize(KROhkUtilRun::SubsetMemberFilter, allowed);
  if (!rebuild)
    rebuild = new KROhkRebuild2D(context, subset.subset);
  else
    rebuild->SetSubset(subset.subset);
  if (KROhkPilotCollisions(context->GetPilot().GetSearchCollisions()).CollisionsRequired(context))
    GatherCoincidentThkPoints(context->GetTolerance());
  int16_t result = rebuild->Run(KROhkRebuild2D::Simple);
  if (trace)
    out << "KROhkSurfRep::Instanciation de " << GetNumber() << " InstanciationForSimpleCase => result=" << result
        << "\n";
  if (!result) {
    KRO_TRY {
      result = rebuild->Run(KROhkRebuild2D::General);
      MarkSimplifiableFaces();
      if (trace) out << " InstanciationForGeneralCase => result=" << result << "\n";
    }
    KRO_CATCH(KROTopOpIntError, e) {
      // The containment failure leaves the rebuild empty; any other error
      // goes on to the caller.
      if (e->GetId() != 41) KRO_RETHROW;
    }
    KRO_ENDTRY
  }
  ResetFaceReps();
  for (int32_t i = 0; i < rebuild->GetNbFaceReps(); ++i) AddFaceRep(rebuild->GetFaceRep(i));
  result = GetContainmentFailure(0) || GetContainmentFailure(1) ? 0 : 1;
  if (result && context->GetPilot().GetSetCurLimitsToAllSurfaces()) SetCurrentLimits();
  // The rebuild keeps no pointer to the subset that goes.
  rebuild->SetSubset(nullptr);
  return result;
}

void KROhkSurfRep::SetCurrentLimits() {
  KROSurface* surface = GetImage();
  if (!surface || GetUVBox().IsEmpty()) return;
  KROSurLimits limits;
  surface->GetLimits(limits);
  limits.Widen(GetUVBox());
  KROSurLimits max;
  surface->GetMaxLimits(max);
  if (!max.IsEmpty()) limits.Intersect(max);
  surface->SetLimits(limits);
}

void KROhkSurfRep::ComputeTrustLevels() {
  if (GetStatus() != Final) return;
  for (int i = 0; i < GetNbFaceReps(); ++i) {
    KROhkFaceRep* f = GetFaceRep(i);
    if (f->GetTrustLevel() <= 0) continue;
    if (f->IsIsoTopological() == 1) {
      f->SetTrustLevel(4);
      continue;
    }
    const int16_t relative = f->GetInitMatterRelativeOri();
    f->SetTrustLevel(relative == -1 || relative == -2 ? 1 : relative != 0 ? 3 : 2);
  }
}

void KROhkSurfRep::DowngradeTrustAtVertices(KROhkContext* context) {
  KROhkChainMaster* chain = context->GetChain(KROhkContext::SRep);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e)) {
    KROhkSurfRep* s = KROhkSurfRep::Cast(e);
    if (!s || s->GetStatus() != Final) continue;
    for (int i = 0; i < s->GetNbFaceReps(); ++i) {
      KROhkFaceRep* f = s->GetFaceRep(i);
      if (f->GetTrustLevel() <= 0) continue;
      if (f->GetFace() && f->GetFace() == f->GetSingleAncestorFace()) continue;
      KROhkVertexRep* v = f->GetCommonSkinBorderVRep();
      if (!v) continue;
      if (!f->IsAroundSkinBorderVRep(v))
        f->SetTrustLevel(0);
      else if (f->GetTrustLevel() == 1)
        f->SetTrustLevel(2);
    }
  }
}

void KROhkSurfRep::MarkSimplifiableFaces() {
  KROSurface* surface = GetImage();
  for (int i = 0; i < GetNbEReps(); ++i) {
    KROhkEdgeRep* e = GetERep(i);
    if (!e || !e->CanMergeFaces()) continue;
    KROhkFaceRep* found[2] = {nullptr, nullptr};
    int n = 0;
    for (KROhkPCurveRep* p = e->GetFirstPCRep(); p && n < 2; p = p->GetNextInERep())
      for (int side : {1, -1}) {
        KROhkFaceRep* f = p->GetFRepOnSurf(side);
        if (!f || n >= 2 || f->GetSurface() != surface || f->GetTrustLevel() == 0 || f == found[0]) continue;
        found[n++] = f;
      }
    if (n < 2) continue;
    found[0]->AddSimplifiableFace(found[1]);
    found[1]->AddSimplifiableFace(found[0]);
  }
}

void KROhkSurfRep::SetMarkOnAccuPts(int mark, int32_t value) {
  for (int i = 0; i < GetNbAccuPts(); ++i) GetAccuPt(i)->SetMark(mark, value);
}
