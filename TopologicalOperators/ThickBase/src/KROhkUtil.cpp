// Shared helpers of the thickness units: orientations of faces in bodies.
#include "KROhkUtil.h"

#include "KROBody.h"
#include "KRODomain.h"
#include "KROFace.h"

int16_t KROhkUtil::InvertSide(int16_t side) { return side == 1 ? -1 : side == -1 ? 1 : side; }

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
