// The skin cells of a general 2D rebuild: one p-curve rep, or coincident
// p-curve reps of one edge rep, for the region engine.
#include <algorithm>

#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkGEdge.h"
#include "KROhkRebuild2D.h"
#include "KROhkUtil.h"

namespace {
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkSkinCell2D";
}  // namespace

KROhkSkinCell2D::KROhkSkinCell2D(KRODisconnectEngine* engine)
    : _engineCell(engine->AddSkinCell(this)), _engine(engine) {}

KROhkSkinCell2D::~KROhkSkinCell2D() = default;

KROhkPCurveRep* KROhkSkinCell2D::GetPCRep(int16_t index) const {
  if (index < 0 || index >= GetNbPCReps()) KROhkFail(10201, kUnit);
  return _pcReps[static_cast<size_t>(index)];
}

void KROhkSkinCell2D::AppendPCRep(KROhkPCurveRep* pcRep) {
  _pcReps.push_back(pcRep);
  pcRep->SetSkinCell(this);
}

int16_t KROhkSkinCell2D::ContainsPCRep(const KROhkPCurveRep* pcRep) const {
  return std::find(_pcReps.begin(), _pcReps.end(), pcRep) != _pcReps.end() ? 1 : 0;
}

KROhkPCurveRep* KROhkSkinCell2D::FindBestPCRep(const KROhkEdgeRep* edgeRep, int16_t side) const {
  KROhkPCurveRep* best = nullptr;
  int16_t bestCode = -1;
  for (KROhkPCurveRep* p : _pcReps) {
    if (p->GetOwningERep() != edgeRep) continue;
    const int16_t code = KROhkUtil::GetSideCombination(side, p->GetFaceSideVsERep());
    if (code > bestCode) {
      best = p;
      bestCode = code;
    }
  }
  return best;
}
