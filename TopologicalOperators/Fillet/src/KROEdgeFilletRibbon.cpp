// Fillet and chamfer requests along chains of edges.
#include "KROEdgeFilletRibbon.h"

#include "KROFilletErrors.h"
#include "KROPLXOutput.h"

KRO_DEFINE_CLASS_POOL(KROEdgeFilletRibbon, 10)
KRO_DEFINE_CLASS_POOL(KROChamferRibbon, 10)

namespace {

// The edge a specification is placed on; 0x20020 without specification.
KROEdge* SpecEdge(KROFilletRadius* radius) {
  if (!radius) KRO_FILLET_RAISE(KROFilletNullCell);
  return dynamic_cast<KROEdge*>(radius->GetLocation());
}

}  // namespace

KROEdgeFilletRibbon::KROEdgeFilletRibbon(KROBody* support, KROBody* cleanEdgesBody, int32_t propagationType,
                                         KROBlendParams* params)
    : KROEdgeRibbon(support, cleanEdgesBody, propagationType, params) {
  SetRibbonType(RibbonFillet);
}

KROEdgeFilletRibbon::KROEdgeFilletRibbon(KROFilletRadius* radius, KROBody* support, KROBody* cleanEdgesBody,
                                         int32_t propagationType, KROBlendParams* params)
    : KROEdgeRibbon(SpecEdge(radius), support, cleanEdgesBody, propagationType, params) {
  SetRibbonType(RibbonFillet);
  AddSpec(radius);
  SetConstant(radius->HasRatio() ? 0 : 1);
}

KROEdgeFilletRibbon::KROEdgeFilletRibbon(double radius, KROEdge* edge, KROBody* support, KROBody* cleanEdgesBody,
                                         int32_t propagationType, KROBlendParams* params)
    : KROEdgeRibbon(edge, support, cleanEdgesBody, propagationType, params) {
  SetRibbonType(RibbonFillet);
  AddSpec(radius, edge);
}

bool KROEdgeFilletRibbon::Contains(KROEdgeRibbon* other) {
  if (!KROEdgeRibbon::Contains(other)) return false;
  if (other->GetRibbonType() != GetRibbonType()) KRO_FILLET_RAISE(KROFilletBadInput);
  if (IsVariable()) return true;
  KROListPtrKROFilletRadius mine, theirs;
  GetRadii(mine);
  other->GetRadii(theirs);
  if (mine.Size() != theirs.Size()) KRO_FILLET_RAISE(KROFilletBadInput);
  for (int32_t k = 1; k <= mine.Size(); ++k)
    if (mine[k]->GetRadius() != theirs[k]->GetRadius()) KRO_FILLET_RAISE(KROFilletBadInput);
  return true;
}

KROChamferRibbon::KROChamferRibbon(KROBody* support, KROBody* cleanEdgesBody, KRODynTypeChamfer type,
                                   int32_t propagationType, KROBlendParams* params)
    : KROEdgeRibbon(support, cleanEdgesBody, propagationType, params), _type(type) {
  SetRibbonType(RibbonChamfer);
}

KROChamferRibbon::KROChamferRibbon(KROFilletRadius* value, KROBody* support, KROBody* cleanEdgesBody,
                                   KRODynTypeChamfer type, int32_t propagationType, KROBlendParams* params)
    : KROEdgeRibbon(SpecEdge(value), support, cleanEdgesBody, propagationType, params), _type(type) {
  SetRibbonType(RibbonChamfer);
  AddSpec(value);
  SetConstant(value->HasRatio() ? 0 : 1);
}

KROChamferRibbon::KROChamferRibbon(double value, KROEdge* edge, KROBody* support, KROBody* cleanEdgesBody,
                                   KRODynTypeChamfer type, int32_t propagationType, KROBlendParams* params)
    : KROEdgeRibbon(edge, support, cleanEdgesBody, propagationType, params), _type(type) {
  SetRibbonType(RibbonChamfer);
  AddSpec(value, edge);
}

bool KROChamferRibbon::SwapSup(KROListPtrKROFace& faces) {
  KROListPtrKROFace* refs = GetRefElements();
  if (!refs || faces.Size() < 2) return false;
  const bool first = refs->Locate(faces[1]) != 0;
  const bool second = refs->Locate(faces[2]) != 0;
  bool swap = second && !first;
  if (first == second) {
    KROPLXOutput& out = KROPLXOutput::_std_out;
    out << "\n";
    out << "KROChamferRibbon : Attention chanfrein sans face de reference coherente !";
    out << "\n";
    out << "\n";
    if (first) KRO_FILLET_RAISE(KROFilletBadTopology);
  }
  if (_type == KRODynd2a2) swap = !swap;
  if (swap) {
    KROFace* f0 = faces[1];
    faces[1] = faces[2];
    faces[2] = f0;
  }
  return swap;
}
