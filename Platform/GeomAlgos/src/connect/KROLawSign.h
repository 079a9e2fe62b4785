#ifndef KROLawSign_h
#define KROLawSign_h
// Whether a law composed through a mapping law, r(w) = R(M(w)), is
// positive over an interval, decided on the laws' polynomial pieces.
class KROLaw;

namespace kro_platform {

enum class KROLawSign {
  Positive,     // r > 0 on the interval, but for zeros allowed at its ends
  NotPositive,  // r <= 0 somewhere inside (or at an end not allowed zero)
  Undecided     // no certificate reached, or the laws are not polynomial pieces
};

// R(M(w)) over [w0, w1]: each piece of M is bounded (its image, from its
// ends and the roots of its derivative isolated by subdivision), then each
// piece of R over that image is certified positive by its Bernstein
// coefficients on subdivided spans, or found not positive at a span's end.
// A zero of r is allowed at w0 (w1) when zeroAtStart (zeroAtEnd).
KROLawSign DecideLawSign(const KROLaw* radius, const KROLaw* mapping, double w0, double w1, bool zeroAtStart,
                         bool zeroAtEnd);

}  // namespace kro_platform
#endif
