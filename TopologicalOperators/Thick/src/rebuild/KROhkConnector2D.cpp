// The connectors of a general 2D rebuild: accumulation points taken as one
// meeting point, with the skin cells that start or end there.
#include <algorithm>

#include "KROPLXOutput.h"
#include "KROhkAccuPt.h"
#include "KROhkEdgeRep.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkGEdge.h"
#include "KROhkRebuild2D.h"
#include "KROhkSubset.h"
#include "KROhkSurfRep.h"
#include "KROhkVertexRep.h"

namespace {
// Works out which skin cells a connector bounds and on which side. ComputeBoundedSkinCells goes
// from the accumulation points to their p-curve reps and on to the skin cells, and
// AddBoundedSkinCell stores cell and side in two parallel arrays. The accumulation points have to
// be in place before that, and they must share one surface rep.
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkConnector2D";
}  // namespace

KROhkConnector2D::KROhkConnector2D(KROhkContext* context, KROhkRebuild2D* owner)
    : KROhkAlgoElt(context, context->GetChain(KROhkContext::GAcPt)), _owner(owner) {}

KROhkAccuPt* KROhkConnector2D::GetAccuPt(int16_t index) const {
  if (index < 0 || index >= GetNbAccuPts()) KROhkFail(10101, kUnit);
  return _accuPts[static_cast<size_t>(index)];
}

int16_t KROhkConnector2D::ContainsAccuPt(const KROhkAccuPt* accuPt) const {
  return std::find(_accuPts.begin(), _accuPts.end(), accuPt) != _accuPts.end() ? 1 : 0;
}

KROhkVertexRep* KROhkConnector2D::GetVertexRep() const {
  KROhkVertexRep* found = nullptr;
  // Points without a vertex rep are passed over, so one known vertex rep answers for the whole
  // connector. Two different ones fail, and null means that no point has one.
  for (const KROhkAccuPt* a : _accuPts) {
    KROhkVertexRep* v = a->GetVRep();
    if (!v) continue;
    if (found && v != found) KROhkFail(10107, kUnit);
    found = v;
  }
  return found;
}

void KROhkConnector2D::ComputeBoundedSkinCells() {
  const KROhkSurfRep* surfRep = nullptr;
  for (size_t i = 0; i < _accuPts.size(); ++i) {
    KROhkAccuPt* a = _accuPts[i];
    if (i == 0)
      surfRep = a->GetSurfRep();
    else if (a->GetSurfRep() != surfRep)
      KROhkFail(10102, kUnit);
    for (int k = 0; k < a->GetNbAdjPCReps(); ++k) {
      KROhkPCurveRep* p = a->GetAdjPCRep(k);
      KROhkEdgeRep* e = p->GetOwningERep();
      // Edge reps outside the owner's subset take no part; without an owner or a subset nothing is
      // collected.
      if (!e || !_owner || !_owner->GetSubset() || !_owner->GetSubset()->Contains(e)) continue;
      const KROhkAccuPt* s = p->GetEndAccuPt(0);
      const KROhkAccuPt* t = p->GetEndAccuPt(1);
      if (s && t && s->GetSurfRep() != t->GetSurfRep()) KROhkFail(10103, kUnit);
      KROhkSkinCell2D* cell = p->GetSkinCell();
      if (!cell) continue;
      // The side is read on the cell's p-curve rep 0 and not on the one being walked, so a cell
      // reached through several p-curve reps gets the same side.
      const KROhkPCurveRep* ref = cell->GetPCRep(0);
      int16_t side = 0;
      // End 1 is tested first: a cell that ends here gets -1, one that starts here gets 1, and one
      // with both ends in this connector gets -1.
      if (ContainsAccuPt(ref->GetEndAccuPt(1)))
        side = -1;
      else if (ContainsAccuPt(ref->GetEndAccuPt(0)))
        side = 1;
      else
        KROhkFail(10104, kUnit);
      AddBoundedSkinCell(cell, side);
    }
  }
}

KROhkSkinCell2D* KROhkConnector2D::GetBoundedSkinCell(int32_t index, int16_t* side) const {
  if (index < 0 || index >= GetNbBoundedSkinCells()) KROhkFail(10105, kUnit);
  if (side) *side = _sides[static_cast<size_t>(index)];
  return _boundedSkinCells[static_cast<size_t>(index)];
}

void KROhkConnector2D::AddBoundedSkinCell(KROhkSkinCell2D* skinCell, int16_t side) {
  const auto it = std::find(_boundedSkinCells.begin(), _boundedSkinCells.end(), skinCell);
  // A cell may be reached again from another point or p-curve rep. The repeat adds nothing, but it
  // must agree on the side.
  if (it != _boundedSkinCells.end()) {
    if (_sides[static_cast<size_t>(it - _boundedSkinCells.begin())] != side) KROhkFail(10106, kUnit);
    return;
  }
  _boundedSkinCells.push_back(skinCell);
  _sides.push_back(side);
}

void KROhkConnector2D::Dump(KROPLXOutput& out, int level, int) const {
  DumpHeader(out, level);
  const KROhkSurfRep* s = _owner ? _owner->GetSurfRep() : nullptr;
  out << (s ? s->GetNumber() : 0) << "  _NbAccuPt =" << GetNbAccuPts()
      << "  _NbBoundedSkinCells =" << GetNbBoundedSkinCells() << "\n              _AccuPt = ";
  const KROhkVertexRep* v = nullptr;
  for (const KROhkAccuPt* a : _accuPts) {
    out << a->GetNumber() << " ";
    // The first vertex rep found is shown without calling GetVertexRep, which fails on conflicting
    // ones, so an inconsistent connector can still be dumped.
    if (!v) v = a->GetVRep();
  }
  out << "\n             VertexRep = ";
  if (v)
    out << v->GetNumber();
  else
    out << "UNKNOWN";
  out << "\n              _BoundedSkinCells = \n";
  for (size_t i = 0; i < _boundedSkinCells.size(); ++i)
    out << "              _BoundedSkinCells[] = skin-cell " << FormatTraceAddress(_boundedSkinCells[i]).c_str()
        << " <=> " << _boundedSkinCells[i]->GetPCRep(0)->GetNumber() << " side = "
        << KROhkPCurveRep::SideLetter(_sides[i]) << ")\n";
}

KROPLXOutput& KROhkConnector2D::DumpConnector(KROPLXOutput& out, const KROhkConnector2D* connector) {
  if (connector) connector->Dump(out, 1, 0);
  return out;
}
