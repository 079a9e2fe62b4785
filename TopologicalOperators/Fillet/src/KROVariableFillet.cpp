// The variable-radius fillet's initialisation.
#include "KROVariableFillet.h"

#include <algorithm>

#include "FilVarTools.h"
#include "KROBlendRib.h"
#include "KROCurve.h"
#include "KRODomain.h"
#include "KROEdgeFilletRibbon.h"
#include "KROFilletErrors.h"
#include "KROMathPoint.h"
#include "KROPropagationEdge.h"
#include "KROWire.h"
#include "KROVariableFilletLaw.h"
#include "KROTopSharpness.h"
#include "KROTopTools.h"

// Sets up a variable-radius fillet along a chain of edges and starts its computation. Init takes
// the first edge with its two faces, gathers the clean edges, picks the guide among them through
// CleanEdgeAlong and works out on which side of each face the ball lies. It then fills three
// parallel support lists in the order first face, guide, second face, and hands them to the macro
// tool and the rib. InitialCells and GetSupports answer in that same order and need Init to have
// run.
KROVariableFillet::KROVariableFillet(KROEdgeFilletRibbon* request, KROBody* body, KROPLXJournalList* journal)
    : KROFilletEdge(request, body, journal), _variable(request) {}

KROVariableFillet::~KROVariableFillet() = default;

KROEdge* KROVariableFillet::CleanEdgeAlong(KROEdge* edge) const {
  // The spine's parameter at the middle of the edge's stretch of the chain.
  KROVariableFilletLaw* law = _variable->GetLaw();
  // Locate counts from 1 and gives 0 for an edge outside the chain, while the law counts edge
  // starts from 0: edge 3 runs from start 2 to start 3. Without a law or a place, the first clean
  // edge stands in, or null when there is none.
  const int32_t at = _variable->GetMacroEdge().Locate(edge);
  if (!law || at == 0) return _clean.Size() > 0 ? static_cast<KROEdge*>(_clean[1]) : nullptr;
  const KROCrvParam a = law->GetParamAtEdgeStart(at - 1), b = law->GetParamAtEdgeStart(at);
  const double middle = 0.5 * (a.GetParam() + b.GetParam());
  for (int32_t i = 1; i <= _clean.Size(); ++i) {
    auto* clean = static_cast<KROEdge*>(_clean[i]);
    KROCrvParam c, d;
    clean->GetVerticesParamsOnEdgeCurve(&c, &d);
    // The vertices may come in decreasing order, hence the min and max: a middle of 4 is found on
    // a clean edge running from 5 to 3.
    if (middle >= std::min(c.GetParam(), d.GetParam()) && middle <= std::max(c.GetParam(), d.GetParam()))
      return clean;
  }
  return static_cast<KROEdge*>(_clean[1]);
}

void KROVariableFillet::Init() {
  if (!_variable || !_variable->GetSA() || _variable->GetSA()->GetNbEdges() == 0 ||
      _variable->GetInitialEdges().Size() == 0)
    KRO_FILLET_RAISE(KROFilletBadTopology);
  KROFace *f1 = nullptr, *f2 = nullptr;
  KROEdge* edge = _variable->GetInitEdge(f1, f2);
  if (!edge || !f1 || !f2) KRO_FILLET_RAISE(KROFilletBadTopology);
  SetInitialEdge(edge);
  // The clean edges (the law computed here when missing: its null radii
  // raise now).
  _clean.RemoveAll();
  const KROListPtrKROEdge clean = _variable->GetCleanEdges(GetBody());
  for (int32_t i = 1; i <= clean.Size(); ++i)
    if (clean[i]) _clean.Append(clean[i]);
  if (_clean.Size() == 0) KRO_FILLET_RAISE(KROFilletBadTopology);
  _guide = CleanEdgeAlong(edge);
  if (!_guide) KRO_FILLET_RAISE(KROFilletBadTopology);
  SetBoundingFaces(f1, f2);
  const KROListPtrKROFace& bounding = GetBoundingFaces();
  KROFace* first = bounding[1];
  KROFace* second = bounding[2];
  // The ball on the concave side of the edge, as the constant fillet's.
  KROTopSharpness sharpness;
  KROEvalGlobalSharpness(edge, first, second, sharpness);
  const int o1 = sharpness.convexity == 1 ? 1 : -1;
  // The second side is set relative to the first: convexity 1 with a good orientation of -1 gives
  // o1 = 1 and o3 = -1.
  int o3 = o1 * KROTopTools::GetGoodOrientation(first, second, edge);
  if (KRODomain* shell = _variable->GetInitialShell()) {
    int16_t s1 = 0, s2 = 0;
    if (shell->Owns(first, &s1) && shell->Owns(second, &s2) && (s1 == 1 || s1 == -1) && (s2 == 1 || s2 == -1))
      o3 *= s1 * s2;
  }
  SetLeftAndRightAdjCells(first, second);
  KROListPtrKROBody& bodies = SupportBodies();
  KROListPtrKRODomain& domains = SupportDomains();
  KRORawCollint& orientations = SupportOrientations();
  // The three lists are read by common position and passed on by address, so they are emptied
  // together and must keep the same length.
  bodies.RemoveAll();
  domains.RemoveAll();
  orientations.RemoveAll();
  KROWire* wire = _variable->GetCleanEdgesWire();
  bodies.Append(_variable->GetSupportBody());
  bodies.Append(wire && wire->GetNbBodies() > 0 ? wire->GetBody(1) : _variable->GetCleanEdgesBody());
  bodies.Append(_variable->GetSupportBody());
  domains.Append(_variable->GetInitialShell());
  domains.Append(wire);
  domains.Append(_variable->GetInitialShell());
  orientations.Append(o1);
  orientations.Append(2);
  orientations.Append(o3);
  auto* macro = new FilVarMacroTool(_variable, GetBody(), &bodies, &domains, &orientations, GetRibTopOp());
  macro->SetBlendInit(this);
  // These positions index the support lists filled above: the ball rolls on entries 1 and 3 and is
  // guided by entry 2. Reordering the lists means changing them too.
  macro->SetPosRolling(1, 1);
  macro->SetPosRolling(2, 3);
  macro->SetPosGuide(2);
  SetMacroTool(macro);
  int32_t type = 0;
  _variable->GetPropagationMode(type);
  AddRib(new KROBlendRib(macro, static_cast<KROBody::KROPropagationTypePr3>(type), 0));
  RunInitialisation();
}

std::vector<void*> KROVariableFillet::InitialCells() {
  const KROListPtrKROFace& bounding = GetBoundingFaces();
  return {bounding[1], _guide, bounding[2]};
}

void KROVariableFillet::GetSupports(KROListPtrKROCell* left, KROListPtrKROCell* right, KRORawCollPV& supports,
                                    KRORawCollint& orientations) {
  if (GetMacroTool()) orientations = GetMacroTool()->GetSupportOrientation();
  supports.RemoveAll();
  supports.Append(left);
  // The list's own address is handed out, so it is valid only as long as this object lives.
  supports.Append(&_clean);
  supports.Append(right);
}
