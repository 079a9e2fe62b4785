// The macro tool and the tool of every blend.
#include "KROBlendTool.h"

#include "KROBlendNuplet.h"

#include "KROBlendGeoNuplet.h"
#include "KROConnect.h"
#include "KROEdgeRibbon.h"
#include "KROFace.h"
#include "KROTopOpIntError.h"
#include "KRORibInit.h"
#include "KROTopologicalUtilities.h"

// Tells which supports border each blend surface, stores connection laws, and finds the cells two
// supports share. A KROBlendTool forwards support, law and edge questions to its macro tool and
// keeps only a law's index, so the macro tool must outlive it. Surfaces lie between consecutive
// rolling supports, and this pairing also decides which side of a support is kept. Edge chain and
// kept edges come from the initialisation, and both queries cope with its absence.
KROBlendMacroTool::KROBlendMacroTool(KROBody* creationBody, int n, KROListPtrKROBody* supportBodies,
                                     KROListPtrKRODomain* supportDomains, KRORawCollint* orientations,
                                     KRORawCollint* propagationTypes, KRORibTopOp* op)
    : KROTopRibMacroTool(creationBody, n, supportBodies ? *supportBodies : KROListPtrKROBody(), supportDomains,
                         orientations, nullptr, op) {
  if (propagationTypes)
    for (int32_t i = 1; i <= propagationTypes->Size() && i <= GetNbSupports(); ++i)
      SetSuppPropagType(i, (*propagationTypes)[i]);
}

KROBlendMacroTool::~KROBlendMacroTool() {
  _connects.clear();
  _init = nullptr;
}

int KROBlendMacroTool::GetNbSurface() { return GetNbRollingSupp() - 1; }

void KROBlendMacroTool::GetSurfBrdr(int s, int& b1, int& b2) {
  b1 = GetPosRolling(s);
  b2 = GetPosRolling(s + 1);
}

// A support is given a side only if it borders exactly one surface: 1 as first border, -1 as
// second. With rolling supports at 1, 2 and 3, support 1 gives 1, support 3 gives -1, and support
// 2 borders both surfaces and gives 2. SewBlendRibbon turns 2 into 0 and skips that support.
int16_t KROBlendMacroTool::GetSideToKeep(int32_t support) {
  if (GetSupportType(support) != 1) return 2;
  int first = 0, second = 0;
  for (int s = 1; s <= GetNbSurface(); ++s) {
    int b1 = 0, b2 = 0;
    GetSurfBrdr(s, b1, b2);
    if (b1 == support) ++first;
    if (b2 == support) ++second;
  }
  if (first + second != 1) return 2;
  return first == 1 ? 1 : -1;
}

KROEdgeRibbon* KROBlendMacroTool::GetSA() { return _init ? _init->GetRibbon() : nullptr; }

void KROBlendMacroTool::GetMacroEdge(KROListPtrKROEdge& edges, KRORawCollint& orientations) {
  KROEdgeRibbon* ribbon = GetSA();
  // Without a ribbon both output lists stay as the caller passed them.
  if (!ribbon) return;
  edges = ribbon->GetMacroEdge();
  orientations = ribbon->GetOriEdge();
}

// The macro tool takes ownership of the law. The returned index is the new count, so it starts at
// 1 and leaves 0 free to mean no law in KROBlendTool.
int KROBlendMacroTool::SaveConnect(KROConnect* law) {
  if (!law)
    (new KROTopOpIntError(23, "TopOpIntRibbonInternalError", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
  _connects.emplace_back(law);
  return static_cast<int>(_connects.size());
}

KROConnect* KROBlendMacroTool::GetConnect(int index) const {
  if (index < 1 || index > static_cast<int>(_connects.size())) return nullptr;
  return _connects[static_cast<size_t>(index - 1)].get();
}

bool KROBlendMacroTool::HasKeepEdge(KROEdge* edge) {
  if (!_init) return false;
  KROListPtrKROEdge& keep = _init->GetKeepEdges();
  return keep.Size() > 0 && keep.Locate(edge) != 0;
}

KROBlendTool::KROBlendTool(KROBlendMacroTool* macroTool, KROBody* const creationBody,
                           const KROListPtrKROBody& supportBodies, const KROListPtrKRODomain& supportDomains)
    : KROTopRibTool(macroTool, creationBody, supportBodies, supportDomains), _macro(macroTool) {}

KROBlendTool::~KROBlendTool() = default;

// The lists in _commonCells stay allocated and are reused by GetCommonCells, so a list obtained
// before this call may be emptied and refilled afterwards. The law itself stays with the macro
// tool.
void KROBlendTool::Clear() {
  _firstCells.RemoveAll();
  _secondCells.RemoveAll();
  _connectIndex = 0;
  KROTopRibTool::Clear();
}

KROBlendGeoNuplet* KROBlendTool::CreateGeoNuplet(KROConnectPiece* const piece, KROGeoFactory* factory) {
  return new KROBlendGeoNuplet(piece, factory, GetDimension());
}

int KROBlendTool::GetNbRollingSupp() { return _macro->GetNbRollingSupp(); }
int KROBlendTool::GetNbGuideSupp() { return _macro->GetNbGuideSupp(); }
int KROBlendTool::GetPosRolling(int i) { return _macro->GetPosRolling(i); }
int KROBlendTool::GetPosGuide(int i) { return _macro->GetPosGuide(i); }
int KROBlendTool::GetDimension() { return GetNbGuideSupp() + GetNbRollingSupp(); }
void KROBlendTool::SetPrevNuplet(KROTopRibNuplet* nuplet) {
  KROBlendNuplet* blend = dynamic_cast<KROBlendNuplet*>(nuplet);
  // A twisted nuplet that has geometry is not handed to the base, so the previous nuplet stays the
  // last one accepted. Null goes through to the base.
  if (blend && blend->GetGeoNuplet() && blend->IsTwisted() != 0) return;
  KROTopRibTool::SetPrevNuplet(nuplet);
}

void KROBlendTool::SaveConnect(KROConnect* law) { _connectIndex = _macro->SaveConnect(law); }
KROConnect* KROBlendTool::GetConnect() const { return _connectIndex ? _macro->GetConnect(_connectIndex) : nullptr; }
void KROBlendTool::GetMacroEdge(KROListPtrKROEdge& edges, KRORawCollint& orientations) {
  _macro->GetMacroEdge(edges, orientations);
}
KROEdgeRibbon* KROBlendTool::GetSA() { return _macro->GetSA(); }
bool KROBlendTool::HasKeepEdge(KROEdge* edge) { return _macro->HasKeepEdge(edge); }

KROListPtrKROCell* KROBlendTool::GetCommonCells(KROCell* c1, KROCell* c2, KROBody* b1, KRODomain* d1, KROBody* b2,
                                                KRODomain* d2) {
  // The two cells in this order are the whole key: swapped cells make a new entry, while other
  // bodies or domains do not. Entry k, counted from 1, has its list at k - 1.
  for (int32_t k = 1; k <= _firstCells.Size(); ++k)
    if (_firstCells[k] == c1 && _secondCells[k] == c2) return _commonCells[static_cast<size_t>(k - 1)].get();
  _firstCells.Append(c1);
  _secondCells.Append(c2);
  const size_t at = static_cast<size_t>(_firstCells.Size() - 1);
  if (at < _commonCells.size())
    _commonCells[at]->RemoveAll();
  else
    _commonCells.emplace_back(new KROListPtrKROCell);
  KROListPtrKROCell* list = _commonCells[at].get();
  if (!c1 || !c2) return list;
  // Cells of equal dimension give their shared border cells. Otherwise the cell bounding the other
  // is the answer: an edge on the border of a face gives that edge.
  if (c1->GetDimension() == c2->GetDimension())
    c1->GetCommonBorderCells(c2, *list);
  else if (c1->IsOnBorder(c2))
    list->Append(c1);
  else if (c2->IsOnBorder(c1))
    list->Append(c2);
  if (list->Size() > 0) return list;
  // A face of a support answers through a neighbour on its surface.
  struct Side {
    KROCell* cell;
    KROCell* other;
    KROBody* body;
    KRODomain* domain;
    bool first;
  };
  const Side sides[2] = {{c1, c2, b1, d1, true}, {c2, c1, b2, d2, false}};
  for (const Side& side : sides) {
    KROFace* face = side.cell->GetDimension() == 2 ? static_cast<KROFace*>(side.cell) : nullptr;
    if (!face || !side.body || !side.domain) continue;
    KROListPtrKROCell neighbours;
    GetAllAdjacentFaces(side.body, face, neighbours, side.domain);
    for (int32_t k = 1; k <= neighbours.Size(); ++k) {
      KROFace* next = static_cast<KROFace*>(neighbours[k]);
      // The surface must be the same object, not just an equal shape. The first such neighbour
      // decides the result, even if its list is empty, and the argument order is kept so that the
      // key still matches the first and second support.
      if (next == face || next->GetSurface() != face->GetSurface()) continue;
      return side.first ? GetCommonCells(next, side.other) : GetCommonCells(side.other, next);
    }
  }
  return list;
}
