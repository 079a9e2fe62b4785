// The region engine's questions on one surface rep: whether a skin cell
// lies inside a cycle (a point-in-loop test in the parameter plane) and
// whether a cycle holds matter (it runs counter-clockwise).
#include <vector>

#include "KROMathConstants.h"
#include "KROPCurve.h"
#include "KROSurface.h"
#include "KROPLXOutput.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPositionOperators.h"
#include "KROTopOpIntError.h"
#include "KROhkAccuPt.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkGEdge.h"
#include "KROhkRebuild2D.h"
#include "KROhkSurfRep.h"

namespace {
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkDisconnect2D";
// The row of the 2D disconnection in the debug pilot's unit table.
const int kDisconnect2DRow = 79;

int16_t Trace() { return KROhkDbgPilot::Get()->GetDbg(kDisconnect2DRow); }

const KROhkPCurveRep* Reference(void* clientId) { return KROhkSkinCell2D::FromClientId(clientId)->GetPCRep(0); }
}  // namespace

KROhkDisconnect2D::KROhkDisconnect2D(KROhkContext* context, const KROhkRebuild2D* rebuild)
    : _context(context), _rebuild(rebuild) {}

KROhkDisconnect2D::~KROhkDisconnect2D() { _context = nullptr; }

KROhkConnector2D* KROhkDisconnect2D::ConnectorAt(const KROhkAccuPt* accuPt) const {
  return _rebuild ? _rebuild->GetConnectorOf(accuPt) : nullptr;
}

int16_t KROhkDisconnect2D::GetSide(int32_t index, void** cells, int32_t count) const {
  if (count == 1) return 1;
  const KROhkPCurveRep* s = Reference(cells[index]);
  const KROhkPCurveRep* t = Reference(cells[(index + 1) % count]);
  const KROhkConnector2D* a = ConnectorAt(s->GetEndAccuPt(0));
  const KROhkConnector2D* b = ConnectorAt(s->GetEndAccuPt(1));
  const KROhkConnector2D* c = ConnectorAt(t->GetEndAccuPt(0));
  const KROhkConnector2D* d = ConnectorAt(t->GetEndAccuPt(1));
  if (count == 2) {
    if (index == 0) return 1;
    if (b == c && a == d) return 1;
    if (a == c && b == d) return -1;
    KROhkFail(7904, kUnit);
  }
  int16_t side = 2;
  if (b == c || b == d) side = 1;
  if (a == c || a == d) side = -1;
  return side;
}

long KROhkDisconnect2D::IsContainedCB(void* tested, long count, void** cycle) const {
  const double tolerance = 0.5 * _context->GetTolerance();
  const KROhkPCurveRep* p = Reference(tested);
  KROhkEdgeRep* e = p->GetOwningERep();
  KROPCurve* pcurve = p->GetPCurve();
  const int32_t n = static_cast<int32_t>(count);
  std::vector<KROPCurve*> pcurves;
  std::vector<KROCrvParam> starts, ends;
  // The cycle's box in the parameter plane: a point outside it is outside
  // the cycle, even where a closed surface brings it back onto the cycle
  // in space (the two sides of a seam).
  KROSurLimits box;
  for (int32_t i = 0; i < n; ++i) {
    KROhkPCurveRep* c = KROhkSkinCell2D::FromClientId(cycle[i])->GetPCRep(0);
    // The other side of a seam edge the cycle already runs along lies on
    // the cycle in space, whatever periods its p-curves were made in: it
    // bounds the region across the seam, never one nested in the cycle.
    if (e && c != p && c->GetOwningERep() == e) return 0;
    const bool forwards = GetSide(i, cycle, n) == 1;
    pcurves.push_back(c->GetPCurve());
    starts.push_back(c->GetEndCrvParm(forwards ? 0 : 1));
    ends.push_back(c->GetEndCrvParm(forwards ? 1 : 0));
    box.Widen(c->GetUVLimits());
  }
  if (!box.IsEmpty()) {
    const double margin = KROEpsg * ((box.GetUMax() - box.GetUMin()) + (box.GetVMax() - box.GetVMin()));
    box.Inflate(margin, margin);
  }
  // The edge rep's range on the p-curve, from its end points when it has
  // them, else the p-curve rep's own ends.
  double range[2];
  for (int k = 0; k < 2; ++k) {
    KROCrvParam t = p->GetEndCrvParm(k);
    KROPointOnEdgeCurve* end = e ? e->GetEndPOEC(k) : nullptr;
    if (end) end->GetParamOnCurve(pcurve, t);
    range[k] = t.GetParam();
  }
  KROhkEdgeRep* along = nullptr;
  int position = 0;
  for (double ratio : {0.5, 0.1, 0.9, 0.3, 0.7}) {
    const KROSurParam uv = pcurve->EvalSurParam(range[0] + ratio * (range[1] - range[0]));
    KROPositionPtLoop op(_context->GetFactory(), uv, n, pcurves.data(), starts.data(), ends.data(), tolerance);
    op.SetBoxUV(box);
    op.Run();
    position = op.GetPosition();
    if (Trace())
      KROPLXOutput::std_out << "KROhkDisconnect2D::IsContainedCB( " << (e ? e->GetNumber() : 0) << " dans un cycle de "
                            << n << " ereps " << " sur surface " << pcurve->GetSurface()->GetPersistentTag()
                            << ")\n    pt milieu de pCurve " << pcurve->GetPersistentTag() << ":   U=" << uv.GetU()
                            << " , V=" << uv.GetV() << "\n   => "
                            << (position == 1 ? " IN" : position == -1 ? " OUT" : " SUR LE BORD (pb)") << "\n";
    if (position != 0) break;
    int element = -1;
    KROCrvParam at;
    if (op.GetPositionOnFrontier(element, at) && element >= 0 && element < n)
      along = Reference(cycle[element])->GetOwningERep();
  }
  if (position == 0) {
    // Along the cycle for its whole range: the pair is left for the
    // instantiation, which tells this error from the others.
    if (KROhkSurfRep* s = KROhkSurfRep::Find(_context, pcurve->GetSurface())) s->SetContainmentFailure(e, along);
    KRObftier(7901, kUnit, KROErrThrower, new KROTopOpIntError(41, "TopOpIntShell", KRO_BREPOPS_CATALOG));
  }
  return position == 1 ? 1 : 0;
}

long KROhkDisconnect2D::IsMatterInsideCB(long count, void** cells, int* flags) const {
  const int32_t n = static_cast<int32_t>(count);
  // The cycle must chain through its vertex reps.
  std::vector<const KROhkVertexRep*> starts, ends;
  for (int32_t i = 0; i < n; ++i) {
    const KROhkPCurveRep* r = Reference(cells[i]);
    const KROhkAccuPt* a = r->GetEndAccuPt(0);
    const KROhkAccuPt* b = r->GetEndAccuPt(1);
    if (!a || !b || !a->GetVRep() || !b->GetVRep()) KROhkFail(7902, kUnit);
    starts.push_back(a->GetVRep());
    ends.push_back(b->GetVRep());
  }
  for (int32_t i = 1; i < n; ++i) {
    const KROhkVertexRep* a = starts[static_cast<size_t>(i - 1)];
    const KROhkVertexRep* b = ends[static_cast<size_t>(i - 1)];
    const KROhkVertexRep* d = starts[static_cast<size_t>(i)];
    const KROhkVertexRep* e = ends[static_cast<size_t>(i)];
    const bool chained = flags[i] == flags[i - 1] ? (d == b || e == a) : (d == a || e == b);
    if (!chained) KROhkFail(7903, kUnit);
  }
  const long answer = IsMatterInsideNumerical(n, cells, flags);
  if (Trace()) KROPLXOutput::std_out << "                   IsMatterInsideCB rend " << answer << "\n";
  return answer;
}

int16_t KROhkDisconnect2D::IsLoopReversed(int32_t count, void** cells, const int* flags) const {
  if (count < 3) return 0;
  const KROhkPCurveRep* first = Reference(cells[0]);
  const KROhkPCurveRep* second = Reference(cells[1]);
  const KROhkPCurveRep* last = Reference(cells[count - 1]);
  const int a = flags[0] ? 1 : 0, b = flags[1] ? 1 : 0, d = flags[count - 1] ? 1 : 0;
  const KROhkConnector2D* e = ConnectorAt(first->GetEndAccuPt(0));
  const KROhkConnector2D* f = ConnectorAt(first->GetEndAccuPt(1));
  const KROhkConnector2D* g = ConnectorAt(second->GetEndAccuPt(0));
  const KROhkConnector2D* h = ConnectorAt(second->GetEndAccuPt(1));
  const KROhkConnector2D* l = ConnectorAt(last->GetEndAccuPt(0));
  const KROhkConnector2D* m = ConnectorAt(last->GetEndAccuPt(1));
  const bool normal = (a == 1 && ((f == g && b == 1) || (f == h && b == 0))) ||
                      (a == 0 && ((e == g && b == 1) || (e == h && b == 0))) ||
                      (a == 1 && ((e == l && d == 0) || (e == m && d == 1))) ||
                      (a == 0 && ((f == l && d == 0) || (f == m && d == 1)));
  return normal ? 0 : 1;
}

long KROhkDisconnect2D::IsMatterInsideNumerical(int32_t count, void** cells, const int* flags) const {
  const int16_t reversed = IsLoopReversed(count, cells, flags);
  std::vector<KROPCurve*> pcurves;
  std::vector<KROCrvParam> starts, ends;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t j = reversed ? count - 1 - i : i;
    const KROhkPCurveRep* r = Reference(cells[j]);
    const bool forwards = flags[j] != 0;
    pcurves.push_back(r->GetPCurve());
    starts.push_back(r->GetEndCrvParm(forwards ? 0 : 1));
    ends.push_back(r->GetEndCrvParm(forwards ? 1 : 0));
  }
  KROOrientationLoop op(_context->GetFactory(), count, pcurves.data(), starts.data(), ends.data());
  op.Run();
  const long answer = op.GetOrientation() == 1 ? 1 : 0;
  if (Trace()) KROPLXOutput::std_out << "isMatterInsideNumerique = " << answer << "\n";
  return answer;
}

void KROhkDisconnect2D::DumpCB(void* clientId) const {
  if (clientId) KROPLXOutput::std_out << " PCr" << Reference(clientId)->GetNumber();
}
