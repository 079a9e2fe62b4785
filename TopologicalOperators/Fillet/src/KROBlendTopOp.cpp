#include "KROBlendTopOp.h"

#include "KROBlendFillCorner.h"
#include "KROBodyChecker.h"
#include "KROBlendRib.h"
#include "KROBlendTool.h"
#include "KROEdgeRibbon.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROIntersectRib.h"
#include "KROFilletErrors.h"
#include "KRORibInit.h"
#include "KRORlmBlend.h"
#include "KRORibTopoCleanUp.h"
#include "KRORlmMacroTool.h"
#include "KROSewing.h"
#include "KROShell.h"
#include "KROTopOpIntError.h"
#include "KROTopTools.h"
#include "KROVertex.h"

namespace {

[[noreturn]] void RaiseRibbon(int number, const char* key, const char* file, int line) {
  (new KROTopOpIntError(number, key, KRO_BREPOPS_CATALOG))->Throw(file, line, nullptr);
}

KROBlendMacroTool* BlendMacroTool(const KROBlendRib* rib) {
  return rib ? dynamic_cast<KROBlendMacroTool*>(rib->GetMacroTool()) : nullptr;
}

// Whether a shell bounds a volume (closed).
bool IsVolume(KRODomain* d) {
  auto* shell = dynamic_cast<KROShell*>(d);
  return shell && shell->IsClosed();
}

}  // namespace

KROBlendTopOp::KROBlendTopOp(KROPLXJournalList* journal, KROBody* body) : KRORibTopOp(journal, body) {}

KROBlendTopOp::~KROBlendTopOp() {
  ReleaseRelimitation();
  ReleaseCorner();
}

KROBlendRib* KROBlendTopOp::GetCurrentBlendRib() const { return dynamic_cast<KROBlendRib*>(GetCurrentRib()); }

KROBlendRib* KROBlendTopOp::GetBlendRib(int32_t index) const { return dynamic_cast<KROBlendRib*>(GetRib(index)); }

void KROBlendTopOp::ReleaseRelimitation() {
  // The driver first: its ribbons use the macro tools.
  _relimitation.reset();
  _rlmTools.clear();
  _rlmDomains.RemoveAll();
  _sidesToKeep.clear();
}

void KROBlendTopOp::ReleaseCorner() {
  _corner.reset();
  _cornerEdges.clear();
}

void KROBlendTopOp::CleanUp() {
  ReleaseRelimitation();
  ReleaseCorner();
  KRORibTopOp::CleanUp();
}

void KROBlendTopOp::ComputeRibbon() { ComputeBlendRibbon(); }

void KROBlendTopOp::CreateRibbon() {
  // The relimitation lives for the run only: it holds the ribbons, which
  // the initialisations free when the run ends, well or not.
  struct Release {
    KROBlendTopOp* op;
    ~Release() { op->ReleaseRelimitation(); }
  } release{this};
  CreateBlendRibbon();
  // Ribbons closing round a vertex leave the corner to the filler: without
  // its filling face the relimitation cannot close round the vertex, and
  // the corner is refused before anything is cut.
  if (_corner && !_corner->GetFillingFace()) RaiseRibbon(26, "TopOpIntRibbonRelimitation", __FILE__, __LINE__);
  _sidesToKeep.clear();
  if (KROBlendRib* rib = GetCurrentBlendRib())
    if (KROBlendMacroTool* macro = BlendMacroTool(rib))
      for (int32_t i = 1; i <= macro->GetNbSupports(); ++i) _sidesToKeep.push_back(rib->GetSideToKeep(i));
  RelimitBlendRibbon();
  DisconnectBlendRibbon();
  SewBlendRibbon(0, _sewingOption);
  // Steps that gave up on an error along the way may leave a body that does
  // not hold together: the run ends with the body check.
  if (_deliveryMode != 2 && GetBody()) {
    KROBodyChecker checker(GetBody());
    if (checker.Run()) RaiseRibbon(26, "TopOpIntRibbonRelimitation", __FILE__, __LINE__);
  }
}

KROTopRib* KROBlendTopOp::GetNextRibBlend() {
  for (int32_t i = _currentInit < 1 ? 1 : _currentInit; i <= GetNbRibInits(); ++i) {
    KRORibInit* init = GetRibInit(i);
    if (!init) continue;
    if (!init->Done()) {
      init->Run();
      init->SetDone();
    }
    KROTopRib* rib = init->GetNextRib();
    // A ribbon the initialisation seeded with no step (no ball fits
    // between the faces anywhere along the edge) gives nothing.
    if (rib && rib->GetNbNuplets() == 0) rib = nullptr;
    if (rib) {
      _currentInit = i;
      Append(rib);
      return rib;
    }
  }
  _currentInit = GetNbRibInits() + 1;
  return nullptr;
}

void KROBlendTopOp::ComputeBlendRibbon() {
  AddDomainsToKeep();
  KROTopRib* previous = nullptr;
  int32_t count = 0;
  bool returned = false;
  for (;;) {
    KROTopRib* rib = GetNextRibBlend();
    if (!rib) break;
    if (rib == previous) {
      returned = true;
      break;
    }
    previous = rib;
    ++count;
    auto* blend = dynamic_cast<KROBlendRib*>(rib);
    if (!blend) KRO_FILLET_RAISE(KROFilletInternal);
    if (KROTopRibMacroTool* macro = blend->GetMacroTool())
      for (int32_t k = 1; k <= macro->GetNbSupports(); ++k)
        if (KRODomain* d = macro->GetSupportDomain(k)) AddShellToDelete(d);
    blend->Run(0, 0);
    // Each initialisation gives its ribbon once: the next one comes from
    // the next initialisation.
    ++_currentInit;
  }
  if (returned) ++count;
  if (count == 0 || (GetNbRibInits() == 1 && count > 1))
    RaiseRibbon(28, "TopOpIntRibbonInitialization", __FILE__, __LINE__);
}

KROShell* KROBlendTopOp::CreateBlendRibbon() {
  KROBody* body = GetBody();
  if (!_skin) {
    _skin = body->CreateShell(3);
    body->AddDomain(_skin);
    AddShellToDelete(_skin);
  }
  for (int32_t i = 1; i <= GetNbRib(); ++i) {
    KROBlendRib* rib = GetBlendRib(i);
    if (!rib) RaiseRibbon(27, "TopOpIntRibbonLocalReorder", __FILE__, __LINE__);
    const int32_t before = _skin->GetNbCellUses();
    rib->ExportSkinBlend(_skin, GetJournal(), 1);
    if (_skin->GetNbCellUses() == before) RaiseRibbon(27, "TopOpIntRibbonLocalReorder", __FILE__, __LINE__);
    rib->RemoveUnusedNuplets(-1);
    rib->RemoveUnusedNuplets(1);
  }
  if (GetNbRib() > 1) ManageIntersection();
  return _skin;
}

bool KROBlendTopOp::ManageIntersection() {
  ReleaseCorner();
  const int32_t n = GetNbRib();
  KROBlendRib* first = n > 1 ? GetBlendRib(1) : nullptr;
  KROBlendMacroTool* macro = BlendMacroTool(first);
  KROEdgeRibbon* chain = macro ? macro->GetSA() : nullptr;
  if (!chain) return false;
  // The vertex every chain ends at (the first chain's start, or its end
  // when the second chain meets that).
  KROVertex* v = chain->GetStartVertex();
  KROVertex* const w = chain->GetEndVertex();
  for (int32_t i = 2; i <= n && v; ++i) {
    KROBlendRib* rib = GetBlendRib(i);
    KROBlendMacroTool* its = BlendMacroTool(rib);
    KROEdgeRibbon* other = its ? its->GetSA() : nullptr;
    if (!other) return false;
    KROVertex* s = other->GetStartVertex();
    KROVertex* t = other->GetEndVertex();
    if (s == v || t == v) continue;
    v = i == 2 && (s == w || t == w) ? w : nullptr;
  }
  KRODomain* domain = macro ? macro->GetSupportDomain(1) : nullptr;
  if (!v || !domain) return false;
  // The faces at the vertex, as many as the ribbons.
  std::vector<KROFace*> faces;
  for (int32_t i = 1; i <= domain->GetNbCellUses(); ++i) {
    auto* face = dynamic_cast<KROFace*>(domain->GetCell(i));
    if (!face) continue;
    KROListPtrKROCell through;
    KROTopTools::GetBnddEdgesOnFace(v, face, through);
    if (through.Size() > 0) faces.push_back(face);
  }
  if (static_cast<int32_t>(faces.size()) != n) return false;
  // The support at which a ribbon's steps first use a face, 0 when none do.
  auto supportOn = [](KROBlendRib* rib, KROFace* face) -> int32_t {
    KRORawCollint nuplets, supports;
    rib->NupletsUsingCell(face, nuplets, supports);
    return supports.Size() > 0 ? supports[1] : 0;
  };
  KROBlendRib* cornerRib = nullptr;
  for (int32_t i = 1; i <= n && !cornerRib; ++i)
    if (supportOn(GetBlendRib(i), faces[0]) && supportOn(GetBlendRib(i), faces[1])) cornerRib = GetBlendRib(i);
  if (!cornerRib) return false;
  auto edgeOf = [&](KROBlendRib* rib) -> KROBlendRibCornerEdge* {
    for (auto& edge : _cornerEdges)
      if (edge->GetRibbon() == rib) return edge.get();
    _cornerEdges.push_back(std::make_unique<KROBlendRibCornerEdge>());
    _cornerEdges.back()->SetRibbon(rib);
    return _cornerEdges.back().get();
  };
  KROListPtrKROBlendCornerEdge corner;
  KROBlendRib* previous = nullptr;
  for (KROFace* face : faces) {
    KROBlendRib *current = nullptr, *other = nullptr;
    int32_t sc = 0, so = 0;
    for (int32_t i = 1; i <= n && !current; ++i) {
      KROBlendRib* rib = GetBlendRib(i);
      if (rib == previous || (!previous && rib != cornerRib)) continue;
      if ((sc = supportOn(rib, face)) != 0) current = rib;
    }
    for (int32_t i = 1; i <= n && current && !other; ++i) {
      KROBlendRib* rib = GetBlendRib(i);
      if (rib != current && (so = supportOn(rib, face)) != 0) other = rib;
    }
    if (!current || !other) {
      ReleaseCorner();
      return false;
    }
    // The two ribbons' tracks on the face cross once.
    KROIntersectRib crossing(current, 1, current->GetStartOfRib(), current->GetEndOfRib(), sc);
    crossing.SetVsRib(other, 1, other->GetStartOfRib(), other->GetEndOfRib(), so);
    std::vector<KROIntersectRib::ContactPair> found;
    KRORawCollint mine, theirs;
    crossing.Run(found, mine, theirs);
    if (found.size() != 1 || !found[0].first.GetEndVertex()) {
      ReleaseCorner();
      return false;
    }
    KROVertex* at = found[0].first.GetEndVertex();
    edgeOf(current)->SetFirstEnd(at, mine.Size() > 0 ? mine[1] : 0, sc);
    edgeOf(other)->SetSecondEnd(at, theirs.Size() > 0 ? theirs[1] : 0, so);
    corner.Append(edgeOf(current));
    previous = current;
  }
  if (corner.Size() != n) {
    ReleaseCorner();
    return false;
  }
  _corner = std::make_unique<KROBlendFillCorner>(GetBody());
  _corner->Set(corner, v);
  _corner->Run();
  return true;
}

void KROBlendTopOp::GetRlmMacroTool(KRORawCollPV& tools, int32_t index) {
  if (_rlmTools.empty()) {
    for (int32_t i = 1; i <= GetNbRib(); ++i) {
      KROBlendRib* rib = GetBlendRib(i);
      KROBlendMacroTool* macro = BlendMacroTool(rib);
      if (!macro) KRO_FILLET_RAISE(KROFilletBadTopology);
      const int s = rib->GetSkinToRlm();
      KROListPtrKROBody bodies;
      KROListPtrKRODomain domains;
      for (int k = 1; k <= 2; ++k) {
        bodies.Append(macro->GetCreationBody());
        domains.Append(_skin);
      }
      for (int surface = 1; surface <= macro->GetNbSurface(); ++surface) {
        int borders[2] = {0, 0};
        macro->GetSurfBrdr(surface, borders[0], borders[1]);
        for (int border : borders) {
          KRODomain* d = macro->GetSupportDomain(border);
          if (!d || _rlmDomains.Locate(d) != 0) continue;
          bodies[3 - s] = macro->GetSupportBody(border);
          domains[3 - s] = d;
          std::unique_ptr<KRORlmMacroTool> tool(
              new KRORlmMacroTool(macro->GetCreationBody(), s, 1, bodies, &domains, nullptr));
          tool->SetRibTopOp(this);
          tool->SetExtrapolEdge(false);
          _rlmDomains.Append(d);
          _rlmTools.push_back(std::move(tool));
        }
      }
    }
  }
  KROBlendRib* rib = index == 0 ? GetCurrentBlendRib() : GetBlendRib(index);
  KROBlendMacroTool* macro = BlendMacroTool(rib);
  if (!macro) KRO_FILLET_RAISE(KROFilletBadTopology);
  tools.RemoveAll();
  for (int32_t k = 1; k <= macro->GetNbSupports(); ++k) tools.Append(nullptr);
  for (int surface = 1; surface <= macro->GetNbSurface(); ++surface) {
    int borders[2] = {0, 0};
    macro->GetSurfBrdr(surface, borders[0], borders[1]);
    for (int border : borders) {
      const int32_t at = _rlmDomains.Locate(macro->GetSupportDomain(border));
      if (at == 0) KRO_FILLET_RAISE(KROFilletBadTopology);
      tools[border] = _rlmTools[static_cast<size_t>(at - 1)].get();
    }
  }
}

bool KROBlendTopOp::RelimitBlendRibbon() {
  _relimitation.reset(new KRORlmBlend(1, this));
  for (int32_t i = 1; i <= GetNbRib(); ++i) {
    KRORawCollPV tools;
    GetRlmMacroTool(tools, i);
    GetBlendRib(i)->GetNupletOfRlm(_relimitation.get(), tools, 0, 1);
  }
  bool result = _relimitation->Run(GetJournal(), true, false) == 1;
  if (!result && _deliveryMode != 2) RaiseRibbon(26, "TopOpIntRibbonRelimitation", __FILE__, __LINE__);
  if (!result) return false;
  _relimitation->UpdateCuttingsAndMerge();
  // Ribbons crossing each other (fillets meeting at a corner) are cut along
  // their crossing: the skin's faces the self-relimitation cuts away go.
  KROListPtrKROFace away;
  _relimitation->ComputeSelfRelimFacesToDelete(GetJournal(), away);
  if (away.Size() > 0) {
    KROListPtrKROCell extra;
    for (int32_t i = 1; i <= away.Size(); ++i) extra.Append(away[i]);
    const KROListPtrKROEdge keep;
    RemoveBadFaces(GetBody(), _skin, nullptr, nullptr, 0, GetJournal(), keep, nullptr, &extra, 0);
  }
  return result;
}

void KROBlendTopOp::DisconnectBlendRibbon() {
  // Edge fillets are not in skin mode and leave no skin to split beyond
  // what the relimitation cut: nothing to do yet.
}

void KROBlendTopOp::SewBlendRibbon(int32_t first, int flip) {
  KROBlendRib* rib = GetCurrentBlendRib();
  KROBlendMacroTool* macro = BlendMacroTool(rib);
  if (!macro || _deliveryMode == 2) return;
  const int32_t from = first ? first : 1, to = first ? first : macro->GetNbSupports();
  for (int32_t i = from; i <= to; ++i) {
    int side = static_cast<size_t>(i) <= _sidesToKeep.size() ? _sidesToKeep[static_cast<size_t>(i - 1)]
                                                             : rib->GetSideToKeep(i);
    if (side == 2) side = 0;
    if (!side) continue;
    if (!_sewn) _sewn = _skin;
    KRODomain* support = macro->GetSupportDomain(i);
    bool rolling = false;
    for (int j = 1; j <= macro->GetNbRollingSupp() && !rolling; ++j) rolling = macro->GetPosRolling(j) == i;
    if (!support || support == _sewn || !rolling) continue;
    side *= _sewingSign;
    const bool volume = IsVolume(support);
    {
      KROSewing sewing(_sewn, support, GetBody(), macro->GetSupportBody(i), GetJournal());
      if (_relimitation) sewing.SetComplement(_relimitation->GetCompl());
      if (_edgeJournal) sewing.SetEdgeReporting(_edgeJournal);
      sewing.Run(flip && _sewn == _skin ? -side : side);
    }
    if (volume && !IsVolume(support)) RaiseRibbon(26, "TopOpIntRibbonRelimitation", __FILE__, __LINE__);
    AddShellToDelete(_sewn);
    RemoveShellToDelete(support);
    _sewn = support;
    _sewingSign = -side;
  }
}
