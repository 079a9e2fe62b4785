#ifndef KROInvariants_h
#define KROInvariants_h
// The invariant harness: each row of its table is an invariant that needs no
// closed form (volumes of booleans that must add up, Pappus for a
// revolution, a round trip through a file), checked on cases drawn from a
// seed. A row registers itself from its own source file:
//
//   static const bool registered = kro_invariants::Register(
//       {"BooleanVolumes", "", kro_invariants::Seeds(1, 12), CheckBooleanVolumes});
//
// Each row is one test of the program (`Invariants.<name>`); a row whose
// second field names a known fault is registered disabled. In CI each row
// runs its fixed seeds; `--seed=S --count=N` runs the seeds S .. S + N - 1
// instead (benchmarks, soak runs). A failure prints the seed, the case drawn
// from it as code of the test fixtures (to paste as a row of a unit test)
// and the command that runs that seed alone.
#include <cmath>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"

namespace kro_invariants {

// A seeded source of numbers, the same on every platform and standard
// library: splitmix64, and the top 53 bits as a fraction.
class Random {
 public:
  explicit Random(uint64_t seed) : _state(seed) {}
  uint64_t Next() {
    uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // In [a, b).
  double Uniform(double a, double b) { return a + (b - a) * static_cast<double>(Next() >> 11) / 9007199254740992.0; }
  // In 0 .. n - 1.
  int Pick(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  bool Coin(double p = 0.5) { return Uniform(0, 1) < p; }
  // A direction spread evenly over the sphere.
  KROMathVector Direction() {
    const double z = Uniform(-1, 1), a = Uniform(0, 2 * KROPI), s = std::sqrt(1 - z * z);
    return KROMathVector(s * std::cos(a), s * std::sin(a), z);
  }
  // A direct orthonormal frame at the origin given, turned at random.
  KROMathAxis Frame(const KROMathPoint& origin) {
    const KROMathVector w = Direction();
    KROMathVector t = std::fabs(w.GetX()) < 0.6 ? KROMathVector(1, 0, 0) : KROMathVector(0, 1, 0);
    KROMathVector u = t - w * (t * w);
    u = u * (1 / u.Norm());
    const double a = Uniform(0, 2 * KROPI);
    const KROMathVector v0 = w ^ u;
    const KROMathVector first = u * std::cos(a) + v0 * std::sin(a);
    return KROMathAxis(origin, first, w ^ first, w);
  }

 private:
  uint64_t _state;
};

// Code of the fixtures' values, exact (17 significant digits).
std::string Code(double x);
std::string Code(const KROMathPoint& p);
std::string Code(const KROMathVector& v);
std::string Code(const KROMathAxis& a);

// One seed's case: its numbers, the description of what it drew and the
// failures of its invariants.
class Case {
 public:
  Case(const std::string& row, uint64_t seed) : _row(row), _seed(seed), _random(seed) {}
  Random& Draw() { return _random; }
  uint64_t GetSeed() const { return _seed; }
  // Adds a line to the reproducer: what was drawn, as code of the fixtures.
  void Describe(const std::string& line) { _description += "  " + line + "\n"; }
  // Records a failed invariant; the test fails with the reproducer.
  void Fail(const std::string& what);
  // Checks |got - expected| <= tolerance, failing with the invariant's name.
  void Near(const std::string& invariant, double got, double expected, double tolerance);
  int GetNbFailures() const { return _failures; }
  // With --verbose: prints what the case measured (to see that a row's
  // cases are not all trivial).
  void Note(const std::string& line) const;

 private:
  std::string _row;
  uint64_t _seed;
  Random _random;
  std::string _description;
  int _failures = 0;
};

struct Invariant {
  std::string name;      // the test's name, Invariants.<name>
  std::string disabled;  // empty, or the known fault that keeps the row off
  std::vector<uint64_t> seeds;  // the seeds CI runs
  std::function<void(Case&)> check;
};

// Adds a row to the table (from a static initialiser of the row's file).
bool Register(Invariant row);
const std::vector<Invariant>& Rows();

// The seeds first, first + 1, ..., first + count - 1.
std::vector<uint64_t> Seeds(uint64_t first, int count);

}  // namespace kro_invariants

#endif
