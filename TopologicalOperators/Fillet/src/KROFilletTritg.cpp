// The initialisation of a tritangent fillet.
#include "KROFilletTritg.h"

#include <memory>
#include <vector>

#include "FilTritgTools.h"
#include "KROBlendNuplet.h"
#include "KROBlendRib.h"
#include "KROEdge.h"
#include "KROFilletErrors.h"
#include "KROFilletTraces.h"
#include "KROPLXOutput.h"
#include "KROTopOpErrorCommon.h"
#include "KROTopOpIntError.h"
#include "KROTopRibNuplet.h"
#include "KROTopSharpness.h"
#include "KROTopTools.h"

namespace {

void Trace(const char* text, long value) {
  if (KROFilletTracing()) KROPLXOutput::_std_out << text << value << "\n";
}

// 1 for a solid's shell, 3 for a skin; 0x20008 otherwise.
int KindOf(KRODomain* domain) {
  const int location = domain->GetLocation();
  if (location == 1 || location == -1) return 1;
  if (location == 3) return 3;
  KRO_FILLET_RAISE(KROFilletBadLocation);
}

// The face's side in the shell, 1 when the shell does not tell.
int SideIn(KRODomain* shell, KROFace* face) {
  int16_t side = 0;
  if (shell && shell->Owns(face, &side) && (side == 1 || side == -1)) return side;
  return 1;
}

// The first edge two faces share, scanning the first set then the second;
// null when no pair shares one.
KROEdge* FirstCommonEdge(const KROListPtrKROFace& a, const KROListPtrKROFace& b, KROFace*& fa, KROFace*& fb) {
  for (int32_t i = 1; i <= a.Size(); ++i)
    for (int32_t j = 1; j <= b.Size(); ++j) {
      if (a[i] == b[j]) continue;
      KROListPtrKROCell common;
      a[i]->GetCommonBorderCells(b[j], common, 1);
      for (int32_t k = 1; k <= common.Size(); ++k)
        if (KROEdge* edge = dynamic_cast<KROEdge*>(common[k])) {
          fa = a[i];
          fb = b[j];
          return edge;
        }
    }
  return nullptr;
}

}  // namespace

KROFilletTritg::KROFilletTritg(KROBody* body, const FaceSet& left, const FaceSet& guide, const FaceSet& right,
                               KROPLXJournalList* journal, const KRORawCollint* orientations,
                               KROBody::KROPropagationTypePr3 propagation)
    : KRORibInit(journal, body), _left(left), _guide(guide), _right(right), _propagation(propagation) {
  if (!_left.domain || !_right.domain || !_guide.domain) KRO_FILLET_RAISE(KROFilletBadInput);
  const int kind = KindOf(_left.domain);
  if (KindOf(_right.domain) != kind || KindOf(_guide.domain) != kind) KRO_FILLET_RAISE(KROFilletBadLocation);
  SetSkinMode(kind == 3 ? 1 : 0);
  if (orientations && kind == 3) {
    bool meaningful = false;
    for (int32_t i = 1; i <= orientations->Size(); ++i)
      meaningful = meaningful || ((*orientations)[i] != 0 && (*orientations)[i] != 2);
    if (meaningful) _given = *orientations;
  }
}

KROFilletTritg::~KROFilletTritg() {
  try {
    CleanUp();
  } catch (const KROErrorThrow&) {
    // A destructor never raises.
  }
}

void KROFilletTritg::CheckSet(FaceSet& set, bool maySpanLeft, KROListPtrKROBody& bodies,
                              KROListPtrKRODomain& domains) {
  for (int32_t i = 1; i <= set.faces.Size(); ++i)
    if (!set.faces[i] || KROTopTools::GetShell(set.body, set.faces[i]) != set.domain)
      KRO_FILLET_RAISE(KROFilletBadTopology);
  bodies.Append(set.body);
  domains.Append(set.domain);
  if (set.faces.Size() > 0) return;
  // An empty middle or right set stands for a whole other shell.
  if (!maySpanLeft && set.domain == _left.domain) KRO_FILLET_RAISE(KROFilletBadInput);
  KROListPtrKROCell cells;
  set.domain->GetAllCells(cells, 2);
  for (int32_t i = 1; i <= cells.Size(); ++i)
    if (KROFace* face = dynamic_cast<KROFace*>(cells[i])) set.faces.Append(face);
}

void KROFilletTritg::InitLocals(KROListPtrKROBody& bodies, KROListPtrKRODomain& domains,
                                KRORawCollint& orientations, int& tuning) {
  bodies.RemoveAll();
  domains.RemoveAll();
  orientations.RemoveAll();
  CheckSet(_left, true, bodies, domains);
  CheckSet(_guide, false, bodies, domains);
  CheckSet(_right, false, bodies, domains);
  tuning = 1;
  if (_given.Size() > 0) {
    orientations = _given;
    tuning = 0;
    return;
  }
  int o[3] = {1, 1, 1};
  KROFace *left = nullptr, *guide = nullptr, *middle = nullptr, *right = nullptr;
  KROEdge* e = nullptr;
  KROEdge* f = nullptr;
  if (_left.domain == _guide.domain && _guide.domain == _right.domain) {
    e = FirstCommonEdge(_left.faces, _guide.faces, left, guide);
    f = FirstCommonEdge(_guide.faces, _right.faces, middle, right);
  }
  if (e && f) {
    // The ball on the concave side of the left face's edge, then carried
    // face to face; the framework multiplies each by its face's side in
    // the shell, which the relative factors carry.
    KROTopSharpness sharpness;
    KROEvalGlobalSharpness(e, left, guide, sharpness);
    KRODomain* shell = _left.domain;
    o[0] = sharpness.convexity == 1 ? 1 : -1;
    o[1] = o[0] * KROTopTools::GetGoodOrientation(left, guide, e) * SideIn(shell, left) * SideIn(shell, guide);
    o[2] = o[1] * KROTopTools::GetGoodOrientation(middle, right, f) * SideIn(shell, middle) * SideIn(shell, right);
    tuning = 0;
  }
  for (int v : o) orientations.Append(v);
  Trace("KROFilletTritg::InitLocals tuning ", tuning);
}

void KROFilletTritg::Init() {
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  KRORawCollint orientations;
  InitLocals(bodies, domains, orientations, _tuning);
  auto* macro = new TritgMacroTool(GetBody(), &bodies, &domains, &orientations, GetRibTopOp());
  macro->SetBlendInit(this);
  SetMacroTool(macro);
  auto* ribbon = new KROBlendRib(macro, _propagation, 0);
  AddRib(ribbon);
  ribbon->SetToBeSimplified();
  if (GetSkinMode()) ribbon->SetSkinMode();
  // Every triple of faces of the three sets, each searched once.
  const KRORawCollint& search = macro->GetSupportOrientation();
  std::vector<KROListPtrKROTopRibNuplet> found;
  for (int32_t i = 1; i <= _left.faces.Size(); ++i)
    for (int32_t j = 1; j <= _guide.faces.Size(); ++j)
      for (int32_t k = 1; k <= _right.faces.Size(); ++k) {
        KROFace* triple[3] = {_left.faces[i], _guide.faces[j], _right.faces[k]};
        if (triple[0] == triple[1] || triple[1] == triple[2] || triple[0] == triple[2]) continue;
        const std::vector<void*> data = {triple[0], triple[1], triple[2]};
        int32_t count = 0;
        KROListPtrKROTopRibNuplet* solutions = nullptr;
        KRORawCollint firsts, lasts;
        ribbon->FindInitialNuplet(data, &search, count, solutions, firsts, lasts, _tuning != 0,
                                  KROTopRib::ArgCells);
        std::unique_ptr<KROListPtrKROTopRibNuplet[]> owned(solutions);
        for (int32_t s = 0; s < count; ++s) found.push_back(solutions[s]);
      }
  // The first solution with steps inside the sets that match seeds the
  // ribbon with its run from the first to the last such step.
  int32_t chosen = -1, first = 0, last = 0;
  for (size_t s = 0; s < found.size() && chosen < 0; ++s) {
    KROListPtrKROTopRibNuplet& list = found[s];
    int32_t a = 0, b = 0;
    for (int32_t i = 1; i <= list.Size(); ++i)
      if ((list[i]->GetSolType() & KROBlendNuplet::SolIn) && IsMatching(list[i])) {
        if (!a) a = i;
        b = i;
      }
    if (a) {
      chosen = static_cast<int32_t>(s);
      first = a;
      last = b;
    }
  }
  Trace("KROFilletTritg::Init solutions ", static_cast<long>(found.size()));
  for (size_t s = 0; s < found.size(); ++s) {
    if (static_cast<int32_t>(s) == chosen) continue;
    for (int32_t i = 1; i <= found[s].Size(); ++i) delete found[s][i];
  }
  if (chosen < 0) return;
  KROListPtrKROTopRibNuplet& list = found[static_cast<size_t>(chosen)];
  // A step outside the sets next to each end goes in too, up to the first
  // one whose contacts have all left their faces: the relimitation's tracks
  // across the faces the blend ends on are then the blend face's own end
  // edges.
  const auto outside = [&](int32_t i) {
    return i >= 1 && i <= list.Size() && !(list[i]->GetSolType() & KROBlendNuplet::SolIn);
  };
  const auto allOut = [&](int32_t i) {
    for (int32_t k = 1; k <= list[i]->GetDimension(); ++k)
      if (list[i]->GetSolTypeOnSupport(k) & KROBlendNuplet::SolIn) return false;
    return true;
  };
  int32_t before = 0, after = 0;
  while (outside(first - 1)) {
    --first;
    ++before;
    if (allOut(first)) break;
  }
  while (outside(last + 1)) {
    ++last;
    ++after;
    if (allOut(last)) break;
  }
  KROListPtrKROTopRibNuplet kept;
  for (int32_t i = 1; i <= list.Size(); ++i) {
    if (i >= first && i <= last)
      kept.Append(list[i]);
    else
      delete list[i];
  }
  // A run broken by a step outside the sets does not seed a ribbon.
  for (int32_t i = 1 + before; i <= kept.Size() - after; ++i)
    if (!(kept[i]->GetSolType() & KROBlendNuplet::SolIn)) {
      for (int32_t k = 1; k <= kept.Size(); ++k) delete kept[k];
      (new KROTopOpIntError(28, "TopOpIntRibbonInitialization", KRO_BREPOPS_CATALOG))
          ->Throw(__FILE__, __LINE__, nullptr);
    }
  const int32_t n = kept.Size();
  ribbon->SetList(kept, 1, n, 1);
  if (ribbon->GetNbNuplets() > 1 && ribbon->GetStartOfRib() && ribbon->GetEndOfRib()) ribbon->UpdateLocation();
  if (before || after) {
    ribbon->SetStartOfRib(1);
    ribbon->SetEndOfRib(n, 1);
  }
}

void KROFilletTritg::Update(KROBody*, KROPLXJournalList*, KROCellHashTable*) {}

void KROFilletTritg::UpdateSupports(const KROListPtrKROBody& bodies, KROBody* body, const KROListPtrKRODomain& domains,
                                    const KROListPtrKRODomain& otherDomains) {
  for (FaceSet* set : {&_left, &_guide, &_right}) {
    if (bodies.Locate(set->body)) set->body = body;
    if (const int32_t i = domains.Locate(set->domain); i > 0 && i <= otherDomains.Size()) set->domain = otherDomains[i];
  }
}

bool KROFilletTritg::IsMatching(KROTopRibNuplet* nuplet) {
  auto* blend = dynamic_cast<KROBlendNuplet*>(nuplet);
  if (!blend || !(blend->GetGlobalSolType() & KROBlendNuplet::SolIn)) return false;
  return blend->FaceMatching(_left.faces, _right.faces, _guide.faces);
}
