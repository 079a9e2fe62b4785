#ifndef KRORibbonTolerances_h
#define KRORibbonTolerances_h
// Named tolerances of the ribbon toolkit.

// Angles compare within half a degree, directly or through its sine.
constexpr double KRORibAngularTolerance = 0.0087266463;
// Two vertex configurations coincide within this many factory resolutions.
constexpr double KRORibCoincidenceFactor = 10.0;
// Longest chain of cells lying on one another that is followed.
constexpr int KRORibMaxSupportDepth = 64;
// Inner control points of a joining cubic, as a share of the chord.
constexpr double KRORibCubicInner = 0.34;
// Relative widening of curve and surface limits.
constexpr double KRORibLimitRatio = 0.2;

#endif
