#ifndef KROhkUtil_h
#define KROhkUtil_h
// Shared helpers of the thickness units.
#include <cstdint>

#include "KROBrepOpsExport.h"

class KROBody;
class KROFace;

class KRO_BREPOPS_EXPORT KROhkUtil {
 public:
  // -1 for 1, 1 for -1, the side unchanged otherwise.
  static int16_t InvertSide(int16_t side);
  // Orientation of the face in the body: in a skin, its orientation in the
  // shell; in a solid, the opposite of its side in its volume's boundary
  // (negated once more with the invert flag); 0 when the face bounds no
  // domain of the body.
  static int16_t GetFaceOrientationInBody(KROFace* face, KROBody* body, int16_t invert);
};

#endif
