#ifndef KROMathNorm_h
#define KROMathNorm_h
#include <cmath>

// Euclidean length of (x, y, z) without overflow or underflow for finite
// coordinates: the plain sum of squares while it is safely representable,
// otherwise the coordinates are scaled by the largest one first, as hypot
// does. Infinite coordinates give infinity, NaN gives NaN.
inline double KROMathHypot(double x, double y, double z = 0.0) {
  const double s = x * x + y * y + z * z;
  if (s > 1.0e-290 && s < 1.0e290) return std::sqrt(s);
  if (std::isinf(x) || std::isinf(y) || std::isinf(z)) return HUGE_VAL;
  const double m = std::fmax(std::fabs(x), std::fmax(std::fabs(y), std::fabs(z)));
  if (!(m > 0.0)) return s;  // zero, or NaN carried by the sum
  x /= m;
  y /= m;
  z /= m;
  return m * std::sqrt(x * x + y * y + z * z);
}

#endif
