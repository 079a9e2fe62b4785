#ifndef KROLawPieces_h
#define KROLawPieces_h
// The polynomial pieces of a law of the kernel over an interval, for
// callers that decide a law's sign or bounds exactly (root isolation on
// each piece) instead of sampling it.
#include <vector>

#include "KROKernelExport.h"
#include "KROMathPolynomX.h"

class KROLaw;

struct KROLawPieces {
  // n + 1 increasing values from the interval's low end to its high end;
  // polynomial i gives the law on [knots[i], knots[i + 1]].
  std::vector<double> knots;
  std::vector<KROMathPolynomX> polynomials;
  // The law is the polynomials' value held within [low, high] (an extended
  // law's clamp; infinite bounds otherwise).
  double low = 0.0, high = 0.0;
  bool clamped = false;
};

// The pieces of the law over [from, to] (from < to, finite): 1 with the
// pieces, 0 (pieces empty) when the law is not made of polynomials there.
// Every law the factory makes is: constant, linear, spline, polynomial,
// piecewise polynomial, from a spline and extended.
KRO_KERNEL_EXPORT int KROGetLawPieces(const KROLaw* law, double from, double to, KROLawPieces& pieces);

#endif
