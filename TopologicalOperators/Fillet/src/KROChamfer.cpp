// The chamfer initialisation.
#include "KROChamfer.h"

#include <utility>

#include "FilCstTools.h"
#include "KROEdgeFilletRibbon.h"
#include "KROFilletErrors.h"

KRO_DEFINE_CLASS_POOL(KROChamfer, 10)

KROChamfer::KROChamfer(KROChamferRibbon* request, KROBody* body, KROPLXJournalList* journal)
    : KROFilletEdge(request, body, journal), _chamfer(request) {}

// Checks the request before the base class starts, so a bad chamfer raises KROFilletBadTopology
// here. Both radius entries must exist because CreateMacroTool dereferences them without testing
// again; the list counts from 1.
void KROChamfer::Init() {
  if (!_chamfer) KRO_FILLET_RAISE(KROFilletBadTopology);
  KROListPtrKROFilletRadius values;
  _chamfer->GetRadii(values);
  if (values.Size() < 2 || !values[1] || !values[2]) KRO_FILLET_RAISE(KROFilletBadTopology);
  const KROListPtrKROEdge& chain = _chamfer->GetMacroEdge();
  KROEdge* edge = _chamfer->GetInitialEdges().Size() > 0 ? _chamfer->GetInitEdge() : nullptr;
  // An empty chain passes, but a chain that has edges must contain the initial one.
  if (!edge || (chain.Size() > 0 && chain.Locate(edge) == 0)) KRO_FILLET_RAISE(KROFilletBadTopology);
  KROFilletEdge::Init();
}

void KROChamfer::CreateMacroTool(double, int o1, int o2) {
  KROListPtrKROFilletRadius radii;
  _chamfer->GetRadii(radii);
  double values[2] = {radii[1]->GetRadius(), radii[2]->GetRadius()};
  // An inversed chamfer swaps its two values: radii 2 and 5 are handed over as 5 and 2.
  if (_chamfer->IsInversed()) std::swap(values[0], values[1]);
  SupportBodies().RemoveAll();
  SupportDomains().RemoveAll();
  SupportOrientations().RemoveAll();
  // Both supports share one body and one shell, so each is appended twice to keep these lists as
  // long as the orientation list.
  for (int i = 0; i < 2; ++i) {
    SupportBodies().Append(_chamfer->GetSupportBody());
    SupportDomains().Append(_chamfer->GetInitialShell());
  }
  SupportOrientations().Append(o1);
  SupportOrientations().Append(o2);
  auto* macro = new ChamferMacroTool(values, _chamfer->GetChamferType(), GetBody(), &SupportBodies(),
                                     &SupportDomains(), &SupportOrientations(), GetRibTopOp());
  macro->SetBlendInit(this);
  SetMacroTool(macro);
}
