// Shared helpers of the thickness units: orientations of faces in bodies.
#include "KROhkUtil.h"

#include "KROBody.h"
#include "KRODomain.h"
#include "KROFace.h"
#include "KROPCurve.h"
#include "KROPNurbs.h"
#include "KROTypeCodes.h"
#include "KROhkDbgPilot.h"

namespace {

const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkUtil";

// Index of a side in the combination table: 2, 0, 1, -1.
int SideIndex(int16_t side) {
  switch (side) {
    case 2: return 0;
    case 0: return 1;
    case 1: return 2;
    case -1: return 3;
    default: KROhkFail(4714, kUnit);
  }
}

}  // namespace

int16_t KROhkUtil::InvertSide(int16_t side) { return side == 1 ? -1 : side == -1 ? 1 : side; }

int16_t KROhkUtil::MergeSides(int16_t a, int16_t b) {
  if (a == b || b == 2) return a;
  if (a == 2) return b;
  return 0;
}

int16_t KROhkUtil::GetSideCombination(int16_t a, int16_t b) {
  static const int16_t kTable[4][4] = {{2, 3, 3, 3}, {3, 4, 3, 3}, {3, 3, 5, 1}, {3, 3, 1, 5}};
  return kTable[SideIndex(a)][SideIndex(b)];
}

int16_t KROhkUtil::GetFaceOrientationInBody(KROFace* face, KROBody* body, int16_t invert) {
  for (int32_t d = 1; d <= body->GetNbDomains(); ++d) {
    KRODomain* domain = body->GetDomain(d);
    int16_t result = 0;
    for (int32_t i = 1; i <= domain->GetNbCellUses() && result == 0; ++i) {
      int16_t o = 0;
      KROCell* cell = domain->GetCell(i, &o);
      if (cell == face) {
        result = o;
      } else if (cell->GetDimension() == 3) {
        int16_t side = 0;
        if (face->IsOnBorder(cell, &side) && (side == 1 || side == -1)) {
          result = InvertSide(side);
          if (invert) result = InvertSide(result);
        }
      }
    }
    if (result != 0) return result;
  }
  return 0;
}

namespace {

// Simplicity rank of a pcurve (lower is simpler).
int SimplicityRank(const KROPCurve* c) {
  if (!c) return 999;
  if (c->IsATypeOf(KROTypePLine)) return 1;
  if (c->IsATypeOf(KROTypePCircle) || c->IsATypeOf(KROTypePEllipse)) return 2;
  if (c->IsATypeOf(KROTypePNurbs)) return 3 + static_cast<const KROPNurbs*>(c)->GetDegree();
  return 999;
}

}  // namespace

int KROhkUtil::ComparePCurveSimplicity(const KROPCurve* a, const KROPCurve* b) {
  const int ra = SimplicityRank(a), rb = SimplicityRank(b);
  return ra < rb ? -1 : (rb < ra ? 1 : 0);
}
