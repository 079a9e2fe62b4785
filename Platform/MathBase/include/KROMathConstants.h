#ifndef KROMathConstants_h
#define KROMathConstants_h
#include <cfloat>

// Numeric tolerances and constants shared by the whole modeler. Changing one
// of these values changes results everywhere: they are pinned by a test.

// Numeric zero of values, offsets, dot products and relative ratios.
constexpr double KROEpsg = 1.0e-10;
// Parameter and derivative tolerance (square root of KROEpsg).
constexpr double KROSqrtEpsg = 1.0e-5;
// Zero of squared lengths (square of KROEpsg).
constexpr double KROSquareEpsg = 1.0e-20;
// Small distance tolerance of the mathematics library; also its global tolerance.
constexpr double KROEpsilon = 1.0e-7;
constexpr double KROSquareEpsilon = 1.0e-14;
// "Infinite" value: law domains, search starts.
constexpr double KROMathInfinite = 1.0e100;
constexpr double KROdoubleMax = DBL_MAX;

constexpr double KROPI = 3.14159265358979323846;
constexpr double KRO2PI = 6.28318530717958647692;
constexpr double KROPIBY2 = 1.57079632679489661923;
constexpr double KRODegreeToRadian = KROPI / 180.0;
constexpr double KRORadianToDegree = 180.0 / KROPI;

#endif
