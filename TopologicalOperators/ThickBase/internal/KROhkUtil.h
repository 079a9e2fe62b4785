#ifndef KROhkUtil_h
#define KROhkUtil_h
// Shared helpers of the thickness units.
#include <cstdint>

#include "KROBrepOpsExport.h"

class KROBody;
class KROFace;
class KROPCurve;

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
  // Which of two pcurves is simpler: -1 when a is, 1 when b is, 0 when they
  // rank alike. Ranks: a pline 1, a circle or an ellipse 2, a NURBS pcurve
  // 3 plus its degree, any other kind (or a null pcurve) 999.
  static int ComparePCurveSimplicity(const KROPCurve* a, const KROPCurve* b);
};

#endif
