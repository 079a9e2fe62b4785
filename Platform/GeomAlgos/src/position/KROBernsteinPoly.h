#ifndef KROBernsteinPoly_h
#define KROBernsteinPoly_h

#include <array>
#include <vector>

namespace kro_platform {
namespace ga {

// A polynomial on [0, 1] by its Bernstein coefficients (degree = size - 1).
// Its values lie between its smallest and largest coefficient.
using KROBernstein = std::vector<double>;
// A polynomial vector in space, one polynomial per coordinate (their
// degrees may differ).
using KROBernstein3 = std::array<KROBernstein, 3>;

// Products, sums and differences keep the degree of a factor or term that
// is constant (a weight that does not vary, a zero derivative).
KROBernstein BernsteinProduct(const KROBernstein& a, const KROBernstein& b);
KROBernstein BernsteinSum(const KROBernstein& a, const KROBernstein& b);
// a - b, the lower degree raised first.
KROBernstein BernsteinDifference(const KROBernstein& a, const KROBernstein& b);
// The derivative along [0, 1].
KROBernstein BernsteinDerivative(const KROBernstein& a);
double BernsteinValue(const KROBernstein& a, double t);
// The two halves over [0, 1/2] and [1/2, 1], each reparameterised on [0, 1].
void BernsteinHalves(const KROBernstein& a, KROBernstein& low, KROBernstein& high);

KROBernstein3 BernsteinCross(const KROBernstein3& a, const KROBernstein3& b);
std::array<double, 3> BernsteinValue(const KROBernstein3& a, double t);
// The largest length of the coefficient vectors: a bound of the length.
double BernsteinNormBound(const KROBernstein3& a);
// A lower bound of the length: the smallest component of the coefficient
// vectors along the direction of the value at the middle (0 when that
// value vanishes).
double BernsteinNormFloor(const KROBernstein3& a);

}  // namespace ga
}  // namespace kro_platform

#endif
