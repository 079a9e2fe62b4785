#ifndef KROIntersectionSign_h
#define KROIntersectionSign_h
#include <cstdint>

// The sign of an intersection curve on a surface, and the sign asked of a
// starting point given to the surface/surface intersection.
//
// On a surface S1 met by S2, a curve of tangent T has signature +1 when
// (N1 x N2) . T > 0 (N1, N2 the surfaces' own normals Su x Sv), -1 when it
// is negative, 0 along a tangent contact. As the sign of a starting point:
// the signature of the curve leaving it; 5 both ways; 6 and 8 the signs
// expected at a contact that is not valid mathematically (negative,
// positive); 7 and 9 accepted as negative and positive; 13 never starts a
// curve (exit only); 14 and 15 start along a given tangent pair of non-zero
// and of zero signature.
enum KROIntersectionSign : int32_t {
  KROIntersectionSignNegative = -1,
  KROIntersectionSignNull = 0,
  KROIntersectionSignPositive = 1,
  KROIntersectionSignBoth = 5,
  KROIntersectionSignExpectedNegative = 6,
  KROIntersectionSignAcceptedNegative = 7,
  KROIntersectionSignExpectedPositive = 8,
  KROIntersectionSignAcceptedPositive = 9,
  KROIntersectionSignExitOnly = 13,
  KROIntersectionSignTangentPair = 14,
  KROIntersectionSignTangentPairNull = 15
};
#endif
