// The element store: creation, types, records, chains, flags, data blocks,
// erasing, sets and workspaces, work areas, brackets, and the error words
// of bad input.
#include <algorithm>
#include <map>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>

#include "KROLegacyStore.h"
#include "LegacyFixtures.h"

using legacy_test::ModelTest;

namespace {

// NaN compares false with everything, so a range test such as "radius <= 0" would let it through.
// The bad-input cases use these two to show that finiteness is judged by itself.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// lectyp takes no model and reads the current one, so the model to be counted must be current
// here. With no current model lectyp answers KROLegacyErrNoModel and the loop has nothing to stop
// it. Erased numbers answer KROLegacyErrErased and so still count.
int32_t ElementCount(NOVRAModel* model) {
  // Elements are numbered from 1 without gaps: the first number lectyp
  // refuses with "no such element" is the count + 1.
  int32_t n = 1, type, subtype;
  while (lectyp(n, type, subtype) != KROLegacyErrNoElement) ++n;
  // With three elements n stops at 4 and the answer is 3.
  return n - 1;
}

}  // namespace

TEST_F(ModelTest, ModelsByNumberAndCurrent) {
  EXPECT_EQ(NOVRAModel::FromNumber(model->GetNumber()), model);
  NOVRAModel* current = nullptr;
  int32_t err = 0;
  EXPECT_EQ(giunum(current, err), 0);
  EXPECT_EQ(current, model);
  // Creating a model also makes it the current one, as the next giunum shows.
  NOVRAModel* other = NOVRAModel::Create("other");
  EXPECT_NE(other->GetNumber(), model->GetNumber());
  giunum(current, err);
  EXPECT_EQ(current, other);
  const int32_t number = other->GetNumber();
  // Close takes its pointer by reference and nulls it, so a copy is kept to test how a pointer to
  // a closed model is answered.
  NOVRAModel* stale = other;
  NOVRAModel::Close(other);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(NOVRAModel::FromNumber(number), nullptr);
  // A closed model's pointer is refused, never read through.
  double t[5];
  int32_t word = 0;
  EXPECT_EQ(girtol(stale, t[0], t[1], t[2], t[3], t[4], word), KROLegacyErrNoModel);
  EXPECT_EQ(giuchg(stale, word), KROLegacyErrNoModel);
  // No current model: the routines without a model answer that.
  int32_t type, subtype;
  EXPECT_EQ(lectyp(1, type, subtype), KROLegacyErrNoModel);
  // Closing the current model leaves none current and does not fall back to the earlier one. The
  // fixture's model has to be chosen again before lectyp can read it.
  EXPECT_EQ(giuchg(model, err), 0);
  // Element 1 exists although this test has made nothing: a new model already holds its workspace,
  // so a test's own elements start above 1.
  EXPECT_EQ(lectyp(1, type, subtype), 0);
  EXPECT_EQ(type, KROLegacyWorkspace);
}

TEST_F(ModelTest, RecordsReadBackInTheirLayouts) {
  const int32_t p = Point(1, 2, 3);
  const int32_t l = Line(-1, 2, {1, 0, 0}, {0, 0, 0});
  const int32_t c = Circle({1, 2, 3}, {0, 1, 0}, {0, 0, 1}, 5, 0, 400);
  int32_t type = 0, err = 0;
  std::vector<double> r;
  EXPECT_EQ(girmat(model, p, type, r, err), 0);
  EXPECT_EQ(type, KROLegacyPoint);
  EXPECT_EQ(r, (std::vector<double>{1, 2, 3}));
  girmat(model, l, type, r, err);
  // A line's record is its two parameter limits, then its direction, then its point.
  EXPECT_EQ(r, (std::vector<double>{-1, 2, 1, 0, 0, 0, 0, 0}));
  girmat(model, c, type, r, err);
  ASSERT_EQ(r.size(), 15u);
  // Column 1 of the matrix (indices 1, 4, 7) is the first direction.
  EXPECT_EQ(r[1], 0);
  EXPECT_EQ(r[4], 1);
  EXPECT_EQ(r[8], 1);
  EXPECT_EQ(r[12], 5);
  // The end angle is in degrees and is kept as given: 400 is not brought back to 40.
  EXPECT_EQ(r[14], 400);
  int32_t stored, sub;
  lectyp(c, stored, sub);
  EXPECT_EQ(stored, KROLegacyCircle);
  // lectyp and giuuty agree on a plain curve. They part on topology, where an edge is stored under
  // another type, as OlderEdgeIsWalkedToItsCurve shows.
  giuuty(c, stored, sub);
  EXPECT_EQ(stored, KROLegacyCircle);
  EXPECT_EQ(sub, 1);
}

TEST_F(ModelTest, QuadricsAnswerTheirDefinitionAndKind) {
  const int32_t cyl = Cylinder();
  int32_t kind = -1, err = 0;
  EXPECT_EQ(gstisf3(model, cyl, kind, err), 0);
  EXPECT_EQ(kind, KROLegacyCylinder);
  EXPECT_EQ(gsspro(model, cyl, err), 0);
  std::vector<double> r;
  EXPECT_EQ(ymrdes(cyl, 51, 0, r, err), 0);
  // Slot 7 of a cylinder's definition is its radius. The "cylinder of radius 0" case below puts
  // its 0 in the same slot.
  EXPECT_EQ(r[7], 5);
  // Code 52 answers four values, as many as the limits given to KROLegacyMakeQuadric. Code 53 is
  // the first one past these two and is refused.
  EXPECT_EQ(ymrdes(cyl, 52, 0, r, err), 0);
  EXPECT_EQ(r.size(), 4u);
  EXPECT_EQ(ymrdes(cyl, 53, 0, r, err), KROLegacyErrArgument);
  const int32_t p = Point(0, 0, 0);
  EXPECT_EQ(ymrdes(p, 51, 0, r, err), KROLegacyErrWrongType);
  // The error comes back twice, as the return value and in the error word, and the two must agree.
  EXPECT_EQ(err, KROLegacyErrWrongType);
  // Revolution and tabulated cylinder.
  const int32_t profile = Line(0, 1, {0, 0, 1}, {3, 0, 0});
  // The last slot is a full turn in radians, unlike the circle's angles, which are in degrees. It
  // is compared exactly below, so it must be stored as given.
  const double rev[11] = {0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 6.283185307179586};
  int32_t s = 0;
  ASSERT_EQ(KROLegacyMakeRevolution(model, profile, rev, s, err), 0);
  int32_t out = 0, prof = 0;
  EXPECT_EQ(gsctis(model, s, out, 1, 0.0, prof, err), 0);
  EXPECT_EQ(prof, profile);
  EXPECT_EQ(bmcano(s, r, err), 0);
  EXPECT_EQ(r[10], rev[10]);
  // A tabulated cylinder refers to its profile and two points by element number, so they are made
  // first. gsgots must give back those same numbers, not copies.
  const int32_t a = Point(0, 0, 0), b = Point(0, 0, 7);
  int32_t tab = 0;
  ASSERT_EQ(KROLegacyMakeTabulatedCylinder(model, profile, a, b, tab, err), 0);
  int32_t dir = 0, pa = 0, pb = 0;
  EXPECT_EQ(gsgots(model, tab, dir, pa, pb, err), 0);
  EXPECT_EQ(dir, profile);
  EXPECT_EQ(pa, a);
  EXPECT_EQ(pb, b);
}

// Bad records: each is refused with its error word and adds no element.
struct BadCase {
  const char* name;
  int32_t expected;
  // A plain function pointer is enough because the lambdas in the table capture nothing. Anything
  // a case needs is built inside its own lambda.
  int32_t (*make)(NOVRAModel*, int32_t&, int32_t&);
};

class BadInput : public ModelTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadInput, RefusedWithItsErrorWord) {
  // The count is taken before the call, so that a refused record which still used up a number
  // would show.
  const int32_t before = ElementCount(model);
  // The start value is -1 so that the 0 expected below proves the routine wrote it. A failed
  // creation clears the element number and does not leave it untouched.
  int32_t element = -1, err = 0;
  const int32_t answer = GetParam().make(model, element, err);
  EXPECT_EQ(answer, GetParam().expected) << GetParam().name;
  EXPECT_EQ(err, answer);
  EXPECT_EQ(element, 0);
  EXPECT_EQ(ElementCount(model), before);
}

namespace {

// The directions are columns 1 and 2 of this row-by-row matrix: slots 1, 4, 7 give (1,0,0) and
// slots 2, 5, 8 give (0,1,0). Cases that test a radius or an angle share it, so the plane is not
// what gets refused.
const double kAxis[9] = {0, 1, 0, 0, 0, 1, 0, 0, 0};
const double kCentre[3] = {0, 0, 0};

// Multiplicities must add up to poles + degree + 1, here 5 + 2 + 1 = 8. The sets {3,1,1,3} and
// {4,1,3} both give 8, so those cases fail on the falling knot and on 4 being above degree + 1.
// The set {3,1,3} gives 7 and fails on the sum.
int32_t NurbsWith(NOVRAModel* m, int32_t& e, int32_t& err, std::vector<double> knots, std::vector<int32_t> mults,
                  int32_t degree, int32_t poles) {
  std::vector<double> p;
  // The poles lie on a parabola, (0,0), (1,1), (2,4) and so on, so they are distinct and finite
  // and leave the knots or multiplicities as the cause of refusal.
  for (int i = 0; i < poles; ++i) p.insert(p.end(), {double(i), double(i * i), 0});
  // The limits are the first and last knots, so the knot list must not be empty, and mults needs
  // one entry per knot because one count is passed for both.
  return KROLegacyMakeNurbsCurve(m, degree, poles, p.data(), nullptr, static_cast<int32_t>(knots.size()),
                                 knots.data(), mults.data(), knots.front(), knots.back(), e, err);
}

const BadCase kBadCases[] = {
    {"NaN point", KROLegacyErrNotFinite,
     [](NOVRAModel* m, int32_t& e, int32_t& err) { return giwpt(m, kNaN, 0, 0, e, err); }},
    {"infinite line", KROLegacyErrNotFinite,
     [](NOVRAModel* m, int32_t& e, int32_t& err) {
       const double l[8] = {0, kInf, 1, 0, 0, 0, 0, 0};
       return giwln(m, l, e, err);
     }},
    {"zero-length line", KROLegacyErrDegenerate,
     [](NOVRAModel* m, int32_t& e, int32_t& err) {
       // Both limits are 1, so the line has no length although its direction is good. The next
       // case is the reverse, with good limits and a zero direction.
       const double l[8] = {1, 1, 1, 0, 0, 0, 0, 0};
       return giwln(m, l, e, err);
     }},
    {"line of zero direction", KROLegacyErrDirection,
     [](NOVRAModel* m, int32_t& e, int32_t& err) {
       const double l[8] = {0, 1, 0, 0, 0, 0, 0, 0};
       return giwln(m, l, e, err);
     }},
    {"circle of radius 0", KROLegacyErrRadius,
     [](NOVRAModel* m, int32_t& e, int32_t& err) { return giwcir(m, kAxis, kCentre, 0, 0, 90, e, err); }},
    {"circle of negative radius", KROLegacyErrRadius,
     [](NOVRAModel* m, int32_t& e, int32_t& err) { return giwcir(m, kAxis, kCentre, -2, 0, 90, e, err); }},
    {"arc collapsed to a point", KROLegacyErrDegenerate,
     [](NOVRAModel* m, int32_t& e, int32_t& err) { return giwcir(m, kAxis, kCentre, 3, 40, 40, e, err); }},
    {"circle in a zero plane", KROLegacyErrDirection,
     [](NOVRAModel* m, int32_t& e, int32_t& err) {
       // Column 1 is (1,0,0) and column 2 is (2,0,0). They are parallel, so they span no plane.
       const double axis[9] = {0, 1, 2, 0, 0, 0, 0, 0, 0};
       return giwcir(m, axis, kCentre, 3, 0, 90, e, err);
     }},
    {"ellipse with a zero semi-axis", KROLegacyErrRadius,
     [](NOVRAModel* m, int32_t& e, int32_t& err) { return giwell(m, kAxis, kCentre, 6, 0, 0, 0, 90, e, err); }},
    {"plane of parallel directions", KROLegacyErrDirection,
     [](NOVRAModel* m, int32_t& e, int32_t& err) {
       // b is -2 times a: opposite and of another length, but still parallel, so a test for equal
       // directions would miss it.
       const double o[3] = {0, 0, 0}, a[3] = {1, 0, 0}, b[3] = {-2, 0, 0};
       return gcwpln(m, o, a, b, e, err);
     }},
    {"decreasing knots", KROLegacyErrKnots,
     [](NOVRAModel* m, int32_t& e, int32_t& err) { return NurbsWith(m, e, err, {0, 2, 1, 3}, {3, 1, 1, 3}, 2, 5); }},
    {"multiplicity above degree + 1", KROLegacyErrMultiplicity,
     [](NOVRAModel* m, int32_t& e, int32_t& err) { return NurbsWith(m, e, err, {0, 1, 2}, {4, 1, 3}, 2, 5); }},
    {"multiplicities not matching the poles", KROLegacyErrMultiplicity,
     [](NOVRAModel* m, int32_t& e, int32_t& err) { return NurbsWith(m, e, err, {0, 1, 2}, {3, 1, 3}, 2, 5); }},
    {"cylinder of radius 0", KROLegacyErrRadius,
     [](NOVRAModel* m, int32_t& e, int32_t& err) {
       const double def[12] = {0, 0, 0, 0, 0, 0, 10, 0, 0, 1, 0, 0};
       const double lim[4] = {0, 1, 0, 0};
       return KROLegacyMakeQuadric(m, KROLegacyCylinder, def, lim, e, err);
     }},
    {"sphere without a pole axis", KROLegacyErrDirection,
     [](NOVRAModel* m, int32_t& e, int32_t& err) {
       const double def[12] = {0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0};
       const double lim[4] = {0, 1, 0, 1};
       return KROLegacyMakeQuadric(m, KROLegacySphere, def, lim, e, err);
     }},
    {"torus whose angle-0 point is on its axis", KROLegacyErrDirection,
     [](NOVRAModel* m, int32_t& e, int32_t& err) {
       const double def[12] = {0, 1, 2, 3, 1, 5, 0, 0, 2, 1, 2, 8};
       const double lim[4] = {0, 1, 0, 1};
       return KROLegacyMakeQuadric(m, KROLegacyTorus, def, lim, e, err);
     }},
    {"net of one row", KROLegacyErrArgument,
     [](NOVRAModel* m, int32_t& e, int32_t& err) {
       const double points[6] = {0, 0, 0, 1, 0, 0};
       // The builder refuses the count as a bad argument, while the same net handed over as a raw
       // record is answered as a bad record size in the next case.
       return KROLegacyMakeNet(m, 2, 1, points, e, err);
     }},
    {"net record of one row", KROLegacyErrRecordSize,
     [](NOVRAModel* m, int32_t& e, int32_t& err) {
       // A net's record is its two counts and then three coordinates a point: 2 + 3 * 2 * 1 = 8.
       // The length agrees with the counts, so what is refused is the single row.
       const double record[8] = {2, 1, 0, 0, 0, 1, 0, 0};
       return KROLegacyMakeRaw(m, KROLegacyNet, 1, KROLegacyNet, 1, 8, record, e, err);
     }},
    {"net record too short", KROLegacyErrRecordSize,
     [](NOVRAModel* m, int32_t& e, int32_t& err) {
       // Counts of 2 by 2 call for 2 + 3 * 4 = 14 values, and 11 are given.
       const double record[11] = {2, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0};
       return KROLegacyMakeRaw(m, KROLegacyNet, 1, KROLegacyNet, 1, 11, record, e, err);
     }},
    {"net of one point", KROLegacyErrDegenerate,
     [](NOVRAModel* m, int32_t& e, int32_t& err) {
       const double points[12] = {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3};
       return KROLegacyMakeNet(m, 2, 2, points, e, err);
     }},
    {"net with a NaN point", KROLegacyErrNotFinite,
     [](NOVRAModel* m, int32_t& e, int32_t& err) {
       // The NaN sits in the last point, so a check that stopped after the first points would let
       // it through.
       const double points[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, kNaN, 0};
       return KROLegacyMakeNet(m, 2, 2, points, e, err);
     }},
    {"polynomial curve too short", KROLegacyErrRecordSize,
     [](NOVRAModel* m, int32_t& e, int32_t& err) {
       const double coefficients[6] = {0, 0, 0, 1, 0, 0};
       // The array holds six values but the length passed is 5, so the record ends in the middle
       // of a point.
       return KROLegacyMakeRaw(m, 3, 1, 3, 1, 5, coefficients, e, err);
     }},
    {"composite of a missing curve", KROLegacyErrLink,
     [](NOVRAModel* m, int32_t& e, int32_t& err) {
       const int32_t curves[1] = {999};
       return gcwccv(m, 1, curves, nullptr, e, err);
     }},
    {"box of a zero side", KROLegacyErrDegenerate,
     [](NOVRAModel* m, int32_t& e, int32_t& err) {
       const double corner[3] = {0, 0, 0}, lengths[3] = {10, 0, 30};
       return KROLegacyMakeBox(m, corner, lengths, e, err);
     }},
    {"box of a NaN side", KROLegacyErrNotFinite,
     [](NOVRAModel* m, int32_t& e, int32_t& err) {
       // A NaN side must be answered as not finite, not as a zero side, so the finiteness check
       // has to come before the size check or stand apart from it.
       const double corner[3] = {0, 0, 0}, lengths[3] = {10, kNaN, 30};
       return KROLegacyMakeBox(m, corner, lengths, e, err);
     }},
    {"edge on a missing support", KROLegacyErrLink,
     [](NOVRAModel* m, int32_t& e, int32_t& err) {
       // The pcurve itself is well formed: two poles of degree 1 need multiplicities adding up to
       // 2 + 1 + 1 = 4, and 2 + 2 gives that. The refusal therefore comes from the elements the
       // edge names.
       const double poles[4] = {0, 0, 1, 0}, knots[2] = {0, 1};
       const int32_t mults[2] = {2, 2};
       return KROLegacyMakeEdge(m, 999, 1, 1, 2, poles, nullptr, 2, knots, mults, 0, 1, e, err);
     }},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Records, BadInput, ::testing::ValuesIn(kBadCases),
                         legacy_test::CaseName<BadCase>);

TEST_F(ModelTest, ChainsAreRings) {
  const int32_t a = Point(0, 0, 0), b = Point(1, 0, 0), c = Point(2, 0, 0);
  int32_t next = -1, size = 0;
  // Passing 0 as the current element means starting from the owner. An element that was never
  // chained has its own error word, distinct from the end of a chain.
  EXPECT_EQ(lecchn(KROLegacyChainMembers, a, 0, next), KROLegacyErrNotChained);
  ASSERT_EQ(ajochn(KROLegacyChainMembers, b, a), 0);
  // ajochn adds at the end of the ring, so b stays ahead of c.
  ASSERT_EQ(ajochn(KROLegacyChainMembers, c, a), 0);
  // From the owner: b, then c, then back to the owner.
  EXPECT_EQ(lecchn(KROLegacyChainMembers, a, 0, next), 0);
  EXPECT_EQ(next, b);
  EXPECT_EQ(lecchn(KROLegacyChainMembers, a, b, next), 0);
  EXPECT_EQ(next, c);
  // The end of a chain is reported by an error word, with the owner in next instead of 0. Walks
  // may therefore stop on either, and WalkToCurve below compares next with its starting element.
  EXPECT_EQ(lecchn(KROLegacyChainMembers, a, c, next), KROLegacyErrChainEnd);
  EXPECT_EQ(next, a);
  EXPECT_EQ(recchn(b, KROLegacyChainMembers, size), 0);
  // The size counts the owner too, and it may be asked from any element of the ring: a, b and c
  // make 3 when asked from b.
  EXPECT_EQ(size, 3);
  // Another code is another ring.
  EXPECT_EQ(recchn(b, KROLegacyChainEdge, size), KROLegacyErrNotChained);
  EXPECT_EQ(supchn(KROLegacyChainMembers, b), 0);
  EXPECT_EQ(lecchn(KROLegacyChainMembers, a, 0, next), 0);
  EXPECT_EQ(next, c);
  EXPECT_EQ(supchn(KROLegacyChainMembers, c), 0);
  // A ring of one is no ring.
  EXPECT_EQ(recchn(a, KROLegacyChainMembers, size), KROLegacyErrNotChained);
  EXPECT_EQ(ajochn(KROLegacyChainMembers, a, a), KROLegacyErrArgument);
  EXPECT_EQ(ajochn(KROLegacyChainMembers, 999, a), KROLegacyErrNoElement);
}

// The walk from an older edge to its curve: chain 124 past the edge uses to
// the edge record, then chain 122 to the first geometric element.
int32_t WalkToCurve(int32_t edge) {
  int32_t type, subtype;
  if (lectyp(edge, type, subtype) || type != KROLegacyEdgeUse) return 0;
  int32_t current = edge, next = 0;
  // Other uses of the same edge may come before its record in the ring, as on a box, where each
  // edge has two uses. They are passed over until an element of another type turns up.
  do {
    lecchn(KROLegacyChainEdge, edge, current == edge ? 0 : current, next);
    if (next == edge) return 0;
    lectyp(next, type, subtype);
    current = next;
  } while (type == KROLegacyEdgeUse);
  // Types up to KROLegacyLastGeometryType are geometry. An edge record lies above them, so
  // geometry found here means the ring does not have the expected shape.
  if (type <= KROLegacyLastGeometryType) return 0;
  const int32_t record = current;
  current = record;
  do {
    lecchn(KROLegacyChainMembers, record, current == record ? 0 : current, next);
    if (next == record) return 0;
    lectyp(next, type, subtype);
    current = next;
  } while (type > KROLegacyLastGeometryType);
  return current;
}

TEST_F(ModelTest, OlderEdgeIsWalkedToItsCurve) {
  const int32_t cyl = Cylinder();
  // The circle has the cylinder's radius of 5 and lies at height 4, so it runs on the support
  // given to the edge.
  const int32_t circle = Circle({0, 0, 4}, {1, 0, 0}, {0, 1, 0}, 5, 0, 360);
  const int32_t edge = Edge(cyl, circle);
  ASSERT_NE(edge, 0);
  int32_t type, subtype;
  lectyp(edge, type, subtype);
  EXPECT_EQ(type, KROLegacyEdgeUse);
  // lectyp answers the stored type, an edge use, while giuuty answers the type and subtype a
  // caller works with, an edge of subtype 1. Code that tests types must know which of the two it
  // asked for.
  giuuty(edge, type, subtype);
  EXPECT_EQ(type, KROLegacyEdge);
  EXPECT_EQ(subtype, 1);
  int32_t support = 0, kind = 0;
  EXPECT_EQ(recfon(edge, support, kind), 0);
  EXPECT_EQ(support, cyl);
  EXPECT_EQ(kind, KROLegacySurface);
  EXPECT_EQ(WalkToCurve(edge), circle);
  // An edge's curve cannot be erased while its support lives, but the
  // support cannot go while the edge stands on it.
  int32_t err = 0;
  EXPECT_EQ(gieras(model, cyl, err), KROLegacyErrLink);
  EXPECT_EQ(gieras(model, edge, err), 0);
  EXPECT_EQ(gieras(model, cyl, err), 0);
}

// A box solid: its lump (254/0) in the solid's chain 122, 6 faces on
// planes, a loop of 4 face uses each. The box's 12 edges are 12 lines of
// total length 240, each with one record and two face uses whose loops run
// it opposite ways; with their senses the loops close head to tail and
// turn counterclockwise about the outer normals; each pcurve maps onto its
// line through its plane.
TEST_F(ModelTest, BoxSolidOfSixFacesSharingEachEdge) {
  const double corner[3] = {1, 2, 3}, lengths[3] = {10, 20, 30};
  int32_t solid = 0, err = 0;
  ASSERT_EQ(KROLegacyMakeBox(model, corner, lengths, solid, err), 0);
  int32_t type, subtype;
  lectyp(solid, type, subtype);
  EXPECT_EQ(type, KROLegacySolidRoot);
  EXPECT_EQ(subtype, KROLegacySolidSubtype);
  giuuty(solid, type, subtype);
  EXPECT_EQ(type, KROLegacySolid);
  int32_t lump = 0, next = 0;
  EXPECT_EQ(lecchn(KROLegacyChainMembers, solid, 0, lump), 0);
  // Asking for the element after the lump must give the end of the chain, which proves that the
  // solid holds a single lump.
  EXPECT_EQ(lecchn(KROLegacyChainMembers, solid, lump, next), KROLegacyErrChainEnd);
  lectyp(lump, type, subtype);
  EXPECT_EQ(type, KROLegacySolidRoot);
  EXPECT_EQ(subtype, KROLegacyLumpSubtype);
  std::vector<int32_t> faces;
  ASSERT_EQ(KROLegacyLinks(lump, faces), 0);
  ASSERT_EQ(faces.size(), 6u);
  std::vector<double> lumpRecord;
  ASSERT_EQ(girmat(model, lump, type, lumpRecord, err), 0);
  // The lump's record holds one sense per face, in the order of its links, and a box's are all -1.
  EXPECT_EQ(lumpRecord, std::vector<double>(6, -1.0));
  // The corner plus half the lengths: 1 + 5, 2 + 10, 3 + 15.
  const double centre[3] = {6, 12, 18};
  std::map<int32_t, std::vector<int>> usesOfLine;  // line -> senses of its uses
  std::map<int32_t, double> lineLength;
  for (int32_t face : faces) {
    int32_t plane = 0, kind = 0;
    ASSERT_EQ(recfon(face, plane, kind), 0);
    EXPECT_EQ(kind, KROLegacyPlane);
    std::vector<double> p;
    ASSERT_EQ(girmat(model, plane, type, p, err), 0);
    std::vector<int32_t> loops, uses;
    ASSERT_EQ(KROLegacyLinks(face, loops), 0);
    ASSERT_EQ(loops.size(), 1u);
    ASSERT_EQ(KROLegacyLinks(loops[0], uses), 0);
    ASSERT_EQ(uses.size(), 4u);
    std::vector<double> senses;
    ASSERT_EQ(girmat(model, loops[0], type, senses, err), 0);
    ASSERT_EQ(senses.size(), 4u);
    std::vector<std::vector<double>> loop;
    for (size_t u = 0; u < 4; ++u) {
      int32_t support = 0;
      ASSERT_EQ(recfon(uses[u], support, kind), 0);
      EXPECT_EQ(support, plane);
      const int32_t line = WalkToCurve(uses[u]);
      ASSERT_NE(line, 0);
      std::vector<double> r;
      ASSERT_EQ(girmat(model, line, type, r, err), 0);
      ASSERT_EQ(type, KROLegacyLine);
      std::vector<double> ends(6);
      for (size_t k = 0; k < 3; ++k) {
        // An end is the line's point plus a limit times its direction. With point (1,2,3),
        // direction (1,0,0) and limits 0 and 10 the ends are (1,2,3) and (11,2,3).
        ends[k] = r[5 + k] + r[0] * r[2 + k];
        ends[3 + k] = r[5 + k] + r[1] * r[2 + k];
      }
      // The pcurve's poles, through the plane, are the line's ends.
      std::vector<double> pc;
      ASSERT_EQ(girmat(model, uses[u], type, pc, err), 0);
      // The two poles are (u,v) pairs at slots 6-7 and 8-9. The plane's record has its origin in
      // column 0 and its u and v directions in columns 1 and 2. Pole 0 must land on the line's
      // start, so the pcurve runs the same way as the line.
      for (size_t end = 0; end < 2; ++end)
        for (size_t k = 0; k < 3; ++k)
          EXPECT_NEAR(p[3 * k] + pc[6 + 2 * end] * p[3 * k + 1] + pc[7 + 2 * end] * p[3 * k + 2], ends[3 * end + k],
                      1e-12);
      usesOfLine[line].push_back(static_cast<int>(senses[u]));
      // The span of the limits equals the length only while the line's direction has length 1. The
      // total of 240 checked below depends on that.
      lineLength[line] = r[1] - r[0];
      // The ends are swapped only after the pcurve check, which compares them in the line's own
      // direction. From here on they run the way the loop does.
      if (senses[u] < 0) ends = {ends[3], ends[4], ends[5], ends[0], ends[1], ends[2]};
      loop.push_back(ends);
    }
    // Closed, and turning counterclockwise about the normal pointing away
    // from the box's centre.
    double normal[3] = {0, 0, 0};
    for (size_t i = 0; i < 4; ++i) {
      const std::vector<double>& a = loop[i];
      const std::vector<double>& b = loop[(i + 1) % 4];
      // Equality is exact, not within a tolerance: neighbouring lines must meet at the very same
      // corner. The index modulo 4 joins the last line back to the first.
      for (size_t k = 0; k < 3; ++k) EXPECT_EQ(a[3 + k], b[k]);
      // Adding the cross products of each line's start and end gives a vector along the face's
      // normal, twice its area long, wherever the origin lies. A 10 by 20 face gives length 400,
      // and its sign follows the turn of the loop.
      normal[0] += a[1] * a[5] - a[2] * a[4];
      normal[1] += a[2] * a[3] - a[0] * a[5];
      normal[2] += a[0] * a[4] - a[1] * a[3];
    }
    // Any corner will do, since all corners of a face lie equally far from the centre along its
    // normal. For the bottom, z is 3 - 18 = -15 and an outward normal has z = -400, which gives
    // 6000.
    EXPECT_GT((loop[0][0] - centre[0]) * normal[0] + (loop[0][1] - centre[1]) * normal[1] +
                  (loop[0][2] - centre[2]) * normal[2],
              0);
  }
  // Six faces of four uses make 24 uses, two for each of 12 lines. Were an edge's line made once
  // per face, there would be 24 lines here.
  ASSERT_EQ(usesOfLine.size(), 12u);
  double total = 0;
  for (const auto& l : usesOfLine) {
    // Four lines of each length: 4 * (10 + 20 + 30) = 240.
    total += lineLength[l.first];
    EXPECT_EQ(l.second.size(), 2u);
    EXPECT_EQ(std::count(l.second.begin(), l.second.end(), 1), 1);
    int32_t record = 0, ring = 0;
    // The line and its record share a ring, so starting from the line leads back to the record,
    // the reverse of the last step of WalkToCurve.
    ASSERT_EQ(lecchn(KROLegacyChainMembers, l.first, 0, record), 0);
    ASSERT_EQ(recchn(record, KROLegacyChainEdge, ring), 0);
    EXPECT_EQ(ring, 3);  // the record and its two uses
  }
  EXPECT_DOUBLE_EQ(total, 240.0);
  // The box holds together: its faces cannot go while the lump links them.
  EXPECT_EQ(gieras(model, faces[0], err), KROLegacyErrLink);
}

TEST_F(ModelTest, FlagsToleranceBlocksDescriptorsAndData) {
  const int32_t p = Point(0, 0, 0);
  int32_t word = 0, flag = 0, err = 0;
  EXPECT_EQ(lecivi(p, word), 0);
  velshp(word, flag);
  EXPECT_EQ(flag, KROLegacyShown);
  EXPECT_EQ(ecrivi(p, 0x3400), 0);  // hidden, other bytes kept
  lecivi(p, word);
  velshp(word, flag);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(word, 0x3400);

  double t[5];
  EXPECT_EQ(girtol(model, t[0], t[1], t[2], t[3], t[4], err), 0);
  EXPECT_EQ(t[0], 0.001);
  EXPECT_EQ(t[2], 1.0e6);
  EXPECT_EQ(gistol(model, 0.01, 0.02, 1000, 0.01, 0.01, err), 0);
  girtol(model, t[0], t[1], t[2], t[3], t[4], err);
  EXPECT_EQ(t[1], 0.02);
  // A refused call must leave the earlier tolerances in place. The second value still reads 0.02
  // after both the negative one and the NaN.
  EXPECT_EQ(gistol(model, 0.01, -1, 1000, 0.01, 0.01, err), KROLegacyErrArgument);
  EXPECT_EQ(gistol(model, 0.01, kNaN, 1000, 0.01, 0.01, err), KROLegacyErrNotFinite);
  girtol(model, t[0], t[1], t[2], t[3], t[4], err);
  EXPECT_EQ(t[1], 0.02);

  // An identity matrix in nine values, then a shift of (5,6,7), so the 7 read back below is the
  // last of the twelve.
  const double twelve[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7};
  const double* address = nullptr;
  int32_t length = 0;
  EXPECT_EQ(adresc(p, KROLegacyBlockTransformation, address, length), KROLegacyErrNoBlock);
  EXPECT_EQ(ecresc(p, KROLegacyBlockTransformation, 12, twelve), 0);
  EXPECT_EQ(adresc(p, KROLegacyBlockTransformation, address, length), 0);
  ASSERT_EQ(length, 12);
  EXPECT_EQ(address[11], 7);
  const int32_t cyl = Cylinder();
  // This block is answered although nobody wrote it, and ecresc refuses to write it, so the class
  // cannot be made to disagree with the surface.
  EXPECT_EQ(adresc(cyl, KROLegacyBlockSurfaceClass, address, length), 0);
  EXPECT_EQ(address[0], KROLegacyCylinder);
  EXPECT_EQ(ecresc(cyl, KROLegacyBlockSurfaceClass, 1, twelve), KROLegacyErrArgument);

  const double exact[4] = {1, 2, 3, 4};
  std::vector<double> values;
  EXPECT_EQ(defdes(cyl, KROLegacyDescriptorExact, 4, exact, err), 0);
  EXPECT_EQ(lecdes(cyl, KROLegacyDescriptorExact, values, err), 0);
  EXPECT_EQ(values.size(), 4u);
  EXPECT_EQ(supdes(cyl, KROLegacyDescriptorExact, 0, err), 0);
  // Removing a descriptor twice is an error and not a silent success.
  EXPECT_EQ(supdes(cyl, KROLegacyDescriptorExact, 0, err), KROLegacyErrNoBlock);

  NOVRAEntity* entity = model->EntityFromJele(p);
  ASSERT_NE(entity, nullptr);
  EXPECT_EQ(entity->GetJele(), p);
  double datum = -1;
  EXPECT_EQ(entity->adressDatb(KROLegacyDatumWireComponent, datum), KROLegacyErrNoBlock);
  EXPECT_EQ(entity->defineDatb(KROLegacyDatumWireComponent, 1.0), 0);
  EXPECT_EQ(entity->adressDatb(KROLegacyDatumWireComponent, datum), 0);
  EXPECT_EQ(datum, 1.0);
  EXPECT_EQ(model->EntityFromJele(999), nullptr);
}

TEST_F(ModelTest, ErasedNumbersAreNeverGivenAgain) {
  const int32_t a = Point(0, 0, 0);
  int32_t err = 0;
  EXPECT_EQ(gieras(model, a, err), 0);
  EXPECT_EQ(gieras(model, a, err), KROLegacyErrErased);
  int32_t type, subtype;
  EXPECT_EQ(lectyp(a, type, subtype), KROLegacyErrErased);
  // The type is cleared to 0 for an erased element, so a caller that ignores the error word does
  // not read an old type.
  EXPECT_EQ(type, 0);
  const int32_t b = Point(1, 1, 1);
  EXPECT_GT(b, a);
  // A sub-curve stays while its composite lives.
  const int32_t l = Line(0, 1, {1, 0, 0}, {0, 0, 0});
  const int32_t curves[1] = {l};
  int32_t ccv = 0;
  ASSERT_EQ(gcwccv(model, 1, curves, nullptr, ccv, err), 0);
  // The composite refers to the line by number, so the line may go only after the composite has,
  // as the next two calls show.
  EXPECT_EQ(mbueff(l, err), KROLegacyErrLink);
  EXPECT_EQ(mbueff(ccv, err), 0);
  EXPECT_EQ(mbueff(l, err), 0);
  EXPECT_EQ(gieras(model, 999, err), KROLegacyErrNoElement);
}

// Elements keep their place while others are added (a reference taken
// before an addition stays good), are found by number, and walk in number
// order either way, across the store's blocks.
TEST_F(ModelTest, ElementsKeepTheirPlaceAsTheModelGrows) {
  using kro_legacy::ElementTable;
  auto& elements = model->Store().elements;
  const int32_t first = Point(1, 2, 3);
  // Numbers start at 1 and indices at 0, so element n is at index n - 1.
  const kro_legacy::Element* held = &elements[static_cast<size_t>(first) - 1];
  // Two and a half blocks, so the additions cross two block boundaries and leave the last block
  // partly filled.
  const int32_t count = static_cast<int32_t>(2 * ElementTable::kBlockSize + ElementTable::kBlockSize / 2);
  // The loop starts at 1 because the point held above is the first of the count.
  for (int32_t i = 1; i < count; ++i) Point(i, -i, 0.5 * i);
  ASSERT_EQ(elements.size(), static_cast<size_t>(first + count - 1));
  EXPECT_EQ(&elements[static_cast<size_t>(first) - 1], held);
  EXPECT_EQ(held->number, first);
  EXPECT_EQ(held->record, (std::vector<double>{1, 2, 3}));
  int32_t expected = 1;
  for (const auto& e : elements) EXPECT_EQ(e.number, expected++);
  // The forward walk leaves expected one past the last number, so it is lowered before each
  // comparison. With three elements it goes from 4 to 3, 2, 1 and ends at 1, which shows that none
  // was skipped.
  for (auto e = elements.rbegin(); e != elements.rend(); ++e) EXPECT_EQ(e->number, --expected);
  EXPECT_EQ(expected, 1);
  // A last point read back through the routines, past the first block.
  int32_t type = 0, err = 0;
  std::vector<double> r;
  ASSERT_EQ(girmat(model, static_cast<int32_t>(elements.size()), type, r, err), 0);
  EXPECT_EQ(r, (std::vector<double>{count - 1.0, 1.0 - count, 0.5 * (count - 1)}));
}

TEST_F(ModelTest, SetsAndWorkspaces) {
  int32_t first = 0, err = 0;
  EXPECT_EQ(gircur(model, first, err), 0);
  EXPECT_NE(first, 0);
  int32_t second = 0;
  ASSERT_EQ(giwwsp(model, second, err), 0);
  EXPECT_EQ(model->ChangeWsp(model->EntityFromJele(second)), 0);
  // The point is made after the change of workspace and must belong to the second one, which shows
  // that new elements go to the current workspace.
  const int32_t p = Point(0, 0, 0);
  int32_t wsp = 0;
  recwsp(p, wsp);
  EXPECT_EQ(wsp, second);
  EXPECT_EQ(model->ChangeWsp(model->EntityFromJele(p)), KROLegacyErrWrongType);
  int32_t set = 0;
  ASSERT_EQ(giwset(model, set, err), 0);
  const int32_t q = Point(1, 0, 0);
  EXPECT_EQ(gisadd(model, set, q, err), 0);
  EXPECT_EQ(gisadd(model, set, p, err), 0);
  EXPECT_EQ(gisadd(model, set, 999, err), KROLegacyErrLink);
  int32_t next = 0, end = 0, word = 0;
  EXPECT_EQ(gisset(model, 0, next, end, word), 0);
  EXPECT_EQ(next, set);
  EXPECT_EQ(end, 0);
  // The end flag comes with the call after the last set, not together with the last set itself.
  gisset(model, set, next, end, word);
  EXPECT_EQ(end, 1);
  std::vector<int32_t> members;
  int32_t at = 0;
  for (;;) {
    ASSERT_EQ(gisels(model, set, at, next, end, word), 0);
    // The end has to be tested before next is used, because the call that reports it brings no
    // member. Each member found is then the place from which the next call goes on.
    if (end) break;
    members.push_back(at = next);
  }
  // Members come in the order they were added, not by number: q before p although p was made
  // first. The refused 999 has left nothing behind.
  EXPECT_EQ(members, (std::vector<int32_t>{q, p}));
  // Erasing a member takes it out of the set.
  EXPECT_EQ(gieras(model, q, err), 0);
  gisels(model, set, 0, next, end, word);
  EXPECT_EQ(next, p);
}

TEST(LegacyWorkAreas, AreasAreIndicesReleasedByDetes) {
  const int32_t before = KROLegacyWorkAreaCount();
  KROLegacyWorkArea area;
  // A work area that was never filled has no address, and releasing it is an error that leaves the
  // count of live areas alone.
  EXPECT_EQ(lecwai(area), nullptr);
  EXPECT_EQ(detes(area), KROLegacyErrWorkArea);
  EXPECT_EQ(KROLegacyWorkAreaCount(), before);
}

TEST(LegacyBrackets, AutfonAutfofBalance) {
  // The bracket calls take no object, so their counters are shared with whatever ran earlier in
  // the process. Starting values are kept and differences compared.
  const int32_t depth = KROLegacyBracketDepth(), misuses = KROLegacyBracketMisuses();
  autfon();
  autfon();
  EXPECT_EQ(KROLegacyBracketDepth(), depth + 2);
  autfof();
  autfof();
  EXPECT_EQ(KROLegacyBracketDepth(), depth);
  // The surplus autfof is tried only at depth 0. With a bracket still open from elsewhere it would
  // close that one and not count as a misuse.
  if (depth == 0) {
    autfof();
    // A surplus close is counted, but the depth stays at 0 and does not go negative, so a later
    // autfon still opens at depth 1.
    EXPECT_EQ(KROLegacyBracketDepth(), 0);
    EXPECT_EQ(KROLegacyBracketMisuses(), misuses + 1);
  }
}
