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
  // Sides: 1 left, -1 right, 0 both (in conflict), 2 undetermined.
  // a when a = b, the other when one is undetermined, else 0.
  static int16_t MergeSides(int16_t a, int16_t b);
  // 5 the same definite side on both, 1 opposite definite sides, 4 both in
  // conflict, 2 both undetermined, 3 any other mixture. A value that is no
  // side is an internal error.
  static int16_t GetSideCombination(int16_t a, int16_t b);
  // Orientation of the face in the body: in a skin, its orientation in the
  // shell; in a solid, the opposite of its side in its volume's boundary
  // (negated once more with the invert flag); 0 when the face bounds no
  // domain of the body.
  static int16_t GetFaceOrientationInBody(KROFace* face, KROBody* body, int16_t invert);
};

#endif
