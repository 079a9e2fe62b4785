// Face confusion: faces of the cut cells lying wholly on the support of an
// intersection replace what the intersection made on them.
#include <algorithm>
#include <vector>

#include "KROBody.h"
#include "KRODomain.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROTopBodyTools.h"
#include "KROTopCutting.h"
#include "KROTopCuttingContext.h"
#include "KROTopMarksTools.h"
#include "KROTopSimplify.h"

namespace {

bool Has(const std::vector<KROFace*>& list, const KROCell* cell) {
  return std::find(list.begin(), list.end(), cell) != list.end();
}

}  // namespace

KROBody* KROTopBooleanOperator::BuildFaceConfusion(KROBody* result, KROBody* cells) {
  KROGeoFactory* f = GetFactory();
  kro_topoops::KROTopCheckArgument(result, "the intersection result", f);
  kro_topoops::KROTopCheckArgument(cells, "the cut cells", f);
  // The faces of the cut cells, with their orientations in their shells.
  std::vector<KROFace*> faces;
  std::vector<int16_t> sides;
  for (int32_t i = 1; i <= cells->GetNbDomains(); ++i) {
    const KRODomain* d = cells->GetDomain(i);
    for (int32_t k = 1; d && k <= d->GetNbCellUses(); ++k) {
      int16_t o = 1;
      KROFace* face = dynamic_cast<KROFace*>(d->GetCell(k, &o));
      if (face && !Has(faces, face)) {
        faces.push_back(face);
        sides.push_back(o == -1 ? int16_t(-1) : int16_t(1));
      }
    }
  }
  // The cells of the result, and the faces of the support they lie on (the
  // faces they lie on that are not the cut cells').
  std::vector<KROCell*> made;
  std::vector<int16_t> madeSides;
  std::vector<KROFace*> support;
  std::vector<KROTopEngineSupport> lying;
  for (int32_t i = 1; i <= result->GetNbDomains(); ++i) {
    const KRODomain* d = result->GetDomain(i);
    for (int32_t k = 1; d && k <= d->GetNbCellUses(); ++k) {
      int16_t o = 1;
      KROCell* c = d->GetCell(k, &o);
      if (!c || std::find(made.begin(), made.end(), c) != made.end()) continue;
      made.push_back(c);
      madeSides.push_back(o == -1 ? int16_t(-1) : int16_t(1));
      kro_topoops::KROTopGetLyingOn(c, lying);
      for (const KROTopEngineSupport& s : lying) {
        KROFace* face = dynamic_cast<KROFace*>(s.cell);
        if (face && !cells->HoldsCell(face) && !Has(support, face)) support.push_back(face);
      }
    }
  }
  // The faces of the cut cells lying on the support.
  std::vector<KROFace*> joined;
  std::vector<int16_t> joinedSides;
  for (size_t i = 0; i < faces.size(); ++i)
    for (KROFace* s : support)
      if (kro_topoops::KROTopCoincidentSupports(f, faces[i], s)) {
        joined.push_back(faces[i]);
        joinedSides.push_back(sides[i]);
        break;
      }
  if (joined.empty()) return result;
  // The joined faces, then the cells of the result that lie on none of them
  // (on its inside or on its boundary).
  KROListPtrKROCell kept;
  std::vector<int16_t> orientations;
  for (size_t i = 0; i < joined.size(); ++i) {
    kept.Append(joined[i]);
    orientations.push_back(joinedSides[i]);
  }
  for (size_t i = 0; i < made.size(); ++i) {
    bool onJoined = Has(joined, made[i]);
    kro_topoops::KROTopGetLyingOn(made[i], lying);
    for (const KROTopEngineSupport& s : lying)
      for (KROFace* face : joined)
        if (!onJoined && s.cell && kro_topoops::KROTopBounds(s.cell, face)) onJoined = true;
    // A cell of the joined faces' own boundary stays with them.
    for (KROFace* face : joined)
      if (!onJoined && kro_topoops::KROTopBounds(made[i], face)) onJoined = true;
    if (onJoined) continue;
    kept.Append(made[i]);
    orientations.push_back(made[i]->GetDimension() == 1 ? madeSides[i] : int16_t(2));
  }
  return KROTopBodyTools::BuildBody(f, kept, orientations.data(), nullptr, KROBodyFreezeOff, nullptr);
}
