// The harness's program: every row of the table becomes the test
// Invariants.<name> (DISABLED_<name> when it names a known fault), run on
// the row's seeds, or on --seed=S --count=N when given.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iomanip>
#include <sstream>
#include <string>

#include "KROError.h"
#include "KROInvariants.h"

namespace kro_invariants {

namespace {

// The vector is built on first call, so a row registered during another source file's static
// initialisation finds it ready, whichever file is initialised first.
std::vector<Invariant>& Table() {
  static std::vector<Invariant> rows;
  return rows;
}

// The seeds of a run given on the command line (count 0: each row's own).
uint64_t g_first = 0;
int g_count = 0;
bool g_verbose = false;

// One test per row, looping over its seeds. It keeps a reference into the table, so the table must
// not grow once tests are registered: a reallocation would leave the reference dangling.
class RowTest : public ::testing::Test {
 public:
  explicit RowTest(const Invariant& row) : _row(row) {}
  void TestBody() override {
    const std::vector<uint64_t> seeds = g_count > 0 ? Seeds(g_first, g_count) : _row.seeds;
    for (uint64_t seed : seeds) {
      Case c(_row.name, seed);
      // Caught per seed, so a check that raises one of these is recorded as a failure and the next
      // seeds still run.
      try {
        _row.check(c);
      } catch (KROErrorThrow& e) {
        c.Fail(std::string("raised ") + e.Get()->GetMsgId() + " " + e.Get()->GetMessageText());
      } catch (std::exception& e) {
        c.Fail(std::string("raised ") + e.what());
      }
    }
  }

 private:
  const Invariant& _row;
};

}  // namespace

// Seventeen significant digits let a double be read back exactly; 0.1 prints as
// 0.10000000000000001.
std::string Code(double x) {
  std::ostringstream s;
  s << std::setprecision(17) << x;
  return s.str();
}
std::string Code(const KROMathPoint& p) {
  return "KROMathPoint(" + Code(p.GetX()) + ", " + Code(p.GetY()) + ", " + Code(p.GetZ()) + ")";
}
std::string Code(const KROMathVector& v) {
  return "KROMathVector(" + Code(v.GetX()) + ", " + Code(v.GetY()) + ", " + Code(v.GetZ()) + ")";
}
std::string Code(const KROMathAxis& a) {
  auto direction = [](const KROMathDirection& d) {
    return "KROMathDirection(" + Code(d.GetX()) + ", " + Code(d.GetY()) + ", " + Code(d.GetZ()) + ")";
  };
  return "KROMathAxis(" + Code(a.GetOrigin()) + ", " + direction(a.GetFirstDirection()) + ", " +
         direction(a.GetSecondDirection()) + ", " + direction(a.GetThirdDirection()) + ")";
}

// ADD_FAILURE is non-fatal and does not leave the caller: a check that cannot go on must return by
// itself after calling this.
void Case::Fail(const std::string& what) {
  // The case and how to run it alone come with the seed's first failure.
  if (++_failures > 1) {
    ADD_FAILURE() << _row << ", seed " << _seed << ": " << what;
    return;
  }
  ADD_FAILURE() << _row << ", seed " << _seed << ": " << what << "\nthe case:\n"
                << _description << "run it alone: KroInvariants --gtest_filter='*" << _row << "' --seed=" << _seed
                << " --count=1";
}

void Case::Near(const std::string& invariant, double got, double expected, double tolerance) {
  // The bound is inclusive, so tolerance 0 asks for equality, as for counts. A NaN compares false
  // and goes on to fail.
  if (std::fabs(got - expected) <= tolerance) return;
  std::ostringstream s;
  s << std::setprecision(12) << invariant << ": " << got << " against " << expected << " (off by "
    << got - expected << ", tolerance " << tolerance << ")";
  Fail(s.str());
}

void Case::Note(const std::string& line) const {
  if (g_verbose) std::printf("  %s, seed %llu: %s\n", _row.c_str(), static_cast<unsigned long long>(_seed), line.c_str());
}

// The returned value lets a namespace-scope constant call this in its initialiser, which fills the
// table before main reads it.
bool Register(Invariant row) {
  Table().push_back(std::move(row));
  return true;
}

const std::vector<Invariant>& Rows() { return Table(); }

// Seeds(1, 4) gives 1, 2, 3, 4; a count of zero or less gives an empty list.
std::vector<uint64_t> Seeds(uint64_t first, int count) {
  std::vector<uint64_t> seeds;
  for (int i = 0; i < count; ++i) seeds.push_back(first + static_cast<uint64_t>(i));
  return seeds;
}

}  // namespace kro_invariants

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // What GoogleTest leaves: --seed=S (the first seed), --count=N and
  // --verbose (each case's measures).
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strncmp(a, "--seed=", 7) == 0) {
      kro_invariants::g_first = std::strtoull(a + 7, nullptr, 10);
      // A seed alone runs one case, while a count already given is kept: --count=3 --seed=7 runs
      // 7, 8 and 9, as does the reverse order.
      if (kro_invariants::g_count == 0) kro_invariants::g_count = 1;
    } else if (std::strncmp(a, "--count=", 8) == 0) {
      kro_invariants::g_count = std::atoi(a + 8);
    } else if (std::strcmp(a, "--verbose") == 0) {
      kro_invariants::g_verbose = true;
    } else {
      std::fprintf(stderr, "unknown argument %s (expected --seed=S --count=N --verbose and GoogleTest's)\n", a);
      return 2;
    }
  }
  // The factory lambda captures the row by reference and is called only inside RUN_ALL_TESTS, so
  // it must refer to the table's own element, not to a copy local to the loop.
  for (const kro_invariants::Invariant& row : kro_invariants::Rows()) {
    // GoogleTest skips names starting with DISABLED_ unless told to run them too; the fault's text
    // is passed as the test's value parameter.
    const std::string name = (row.disabled.empty() ? "" : "DISABLED_") + row.name;
    ::testing::RegisterTest("Invariants", name.c_str(), nullptr, row.disabled.empty() ? nullptr : row.disabled.c_str(),
                            __FILE__, __LINE__,
                            [&row]() -> ::testing::Test* { return new kro_invariants::RowTest(row); });
  }
  return RUN_ALL_TESTS();
}
