// Creation routines: each element is made, checked as gimread checks it,
// and kept only when sound.
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "KROLegacyCreate.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyStore.h"

using kro_legacy::Element;
using kro_legacy::ModelStore;

namespace {

// Fills a new element through fill, checks it and keeps it, or takes it
// back and answers the error word.
template <class Fill>
int32_t Make(NOVRAModel* model, int32_t type, int32_t subtype, int32_t userType, int32_t userSubtype,
             int32_t& element, int32_t& error, Fill fill) {
  // Cleared first, so a caller sees element 0 on each failure path and a real number only once the
  // element is kept.
  element = 0;
  ModelStore* store = kro_legacy::StoreOf(model);
  if (!store) return error = KROLegacyErrNoModel;
  // The candidate is a local object outside the store until the push below, so a failed fill or
  // check needs no undoing: it is simply dropped and the element count stays as it was.
  Element candidate;
  // Numbers start at 1, which leaves 0 free to mean no element: a store holding 7 elements gives
  // the next one number 8. A refused candidate uses up no number.
  candidate.number = static_cast<int32_t>(store->elements.size()) + 1;
  candidate.type = type;
  candidate.subtype = subtype;
  candidate.userType = userType;
  candidate.userSubtype = userSubtype;
  candidate.workspace = store->currentWorkspace;
  // A nonzero word from fill ends the creation before validation, so fill can refuse input that it
  // finds bad halfway through and leave its record partly filled.
  if (int32_t e = fill(candidate)) return error = e;
  // Fill must have set record, links, support and extras by now, since the check sees the
  // candidate as it will be stored. It takes the store's first tolerance.
  if (int32_t e = kro_legacy::ValidateElement(*store, candidate, store->tolerances[0])) return error = e;
  store->elements.push_back(std::move(candidate));
  // Read back from the store because candidate has been moved from.
  element = store->elements.back().number;
  return error = KROLegacyOk;
}

// Shortcut for elements that are a record and nothing more: the user type equals the stored type
// and both subtypes are 1. Elements that need links, a support or extras go through Make with
// their own fill, because those must be in place before validation.
int32_t Plain(NOVRAModel* model, int32_t type, std::vector<double> record, int32_t& element, int32_t& error) {
  return Make(model, type, 1, type, 1, element, error, [&](Element& e) {
    // The lambda holds record by reference and empties it, which is sound because Make calls fill
    // at most once.
    e.record = std::move(record);
    return KROLegacyOk;
  });
}

// Accepts a null pointer only together with a count of 0; a negative count is refused whatever the
// pointer.
bool Counted(int32_t count, const void* values) { return count >= 0 && (count == 0 || values); }

// Distinct knots and multiplicities of a full knot sequence.
void Distinct(const double* knots, int32_t length, std::vector<double>& distinct, std::vector<double>& mults) {
  // Compares each knot exactly with the last distinct one, so only neighbours merge: 0, 0, 1, 1
  // gives knots 0, 1 with multiplicities 2, 2, while 0, 1, 0 gives three knots. Values that differ
  // by rounding stay apart. The output vectors must come in empty, or the first knot could merge
  // with an old entry. Length 0 reads nothing.
  for (int32_t i = 0; i < length; ++i) {
    if (!distinct.empty() && knots[i] == distinct.back())
      mults.back() += 1;
    else {
      distinct.push_back(knots[i]);
      mults.push_back(1);
    }
  }
}

// Poles of 4 values (x, y, z, w; w 0 meaning 1) split into coordinates and
// weights; true when some weight is not 1.
bool SplitPoles(const double* poles, size_t count, std::vector<double>& xyz, std::vector<double>& weights) {
  // Both vectors are appended to, so callers pass them empty. Coordinates are copied as given and
  // are not divided by the weight: (1, 2, 3, 0) yields the point 1, 2, 3 with weight 1 and leaves
  // the result false, whereas a w of 2 makes the whole set rational.
  bool rational = false;
  for (size_t i = 0; i < count; ++i) {
    xyz.insert(xyz.end(), poles + 4 * i, poles + 4 * i + 3);
    const double weight = poles[4 * i + 3] == 0 ? 1.0 : poles[4 * i + 3];
    rational = rational || weight != 1.0;
    weights.push_back(weight);
  }
  return rational;
}

// The header of a NURBS record of dimension 2 or 3, with room made at once
// for the poles, weights, knots and multiplicities that follow (grown
// step by step, each record left its outgrown blocks behind on the heap).
void AppendNurbs(std::vector<double>& r, int dimension, int32_t degree, int32_t poleCount, int32_t knotCount,
                 bool rational, double start, double end) {
  // Six header values, then dimension + 1 values per pole (coordinates and weight) and two per
  // knot. A curve in space with 2 poles and 2 knots takes 6 + 8 + 4 = 18. The counts must be
  // checked positive before the call, since a negative one would turn huge in the cast. The caller
  // then appends poles, weights, knots and multiplicities in that order.
  r.reserve(r.size() + 6 + static_cast<size_t>(dimension + 1) * static_cast<size_t>(poleCount) +
            2 * static_cast<size_t>(knotCount));
  r.push_back(degree);
  r.push_back(poleCount);
  r.push_back(knotCount);
  // The flag tells whether weights were given; the weights themselves are written by the callers
  // in both cases, so the offsets of the later parts do not depend on it.
  r.push_back(rational ? 1 : 0);
  r.push_back(start);
  r.push_back(end);
}

}  // namespace

int32_t giwpt(NOVRAModel* model, double x, double y, double z, int32_t& element, int32_t& error) {
  return Plain(model, KROLegacyPoint, {x, y, z}, element, error);
}

// Sets a flag on an element already in the store. It does not go through Make, so the element is
// not validated again. An element that is not found gives the error word from the lookup.
int32_t KROLegacyKeepUnsaved(NOVRAModel* model, int32_t element, int32_t& error) {
  int32_t err = KROLegacyOk;
  kro_legacy::Element* e = kro_legacy::FindElement(model, element, err);
  if (!e) return error = err;
  e->unsaved = true;
  return error = KROLegacyOk;
}

// The record is start and end parameter, then the direction (values 2 to 4), then the point at
// parameter 0 (values 5 to 7). The box builder fills the same layout by hand.
int32_t giwln(NOVRAModel* model, const double line[8], int32_t& element, int32_t& error) {
  if (!line) return element = 0, error = KROLegacyErrArgument;
  return Plain(model, KROLegacyLine, std::vector<double>(line, line + 8), element, error);
}

int32_t gcwln(NOVRAModel* model, const double first[3], int32_t mode1, const double second[3], int32_t mode2,
              int32_t& element, int32_t& error) {
  if (!first || !second) return element = 0, error = KROLegacyErrArgument;
  // The direction is the full difference, not a unit vector, so parameter 0 is the first point and
  // 1 the second: from (1, 0, 0) to (4, 0, 0) it is (3, 0, 0). Coincident points give a zero
  // direction, which is not tested here but passed on to the validation.
  const double line[8] = {0, 1, second[0] - first[0], second[1] - first[1], second[2] - first[2],
                          first[0], first[1], first[2]};
  return giwln(model, line, element, error);
}

// Lays down 15 values: 9 of axis, 3 of centre, then radius, start and end. Only the pointers are
// tested here; the numbers are left to the validation.
int32_t giwcir(NOVRAModel* model, const double axis[9], const double centre[3], double radius, double start,
               double end, int32_t& element, int32_t& error) {
  if (!axis || !centre) return element = 0, error = KROLegacyErrArgument;
  std::vector<double> r(axis, axis + 9);
  r.insert(r.end(), centre, centre + 3);
  r.insert(r.end(), {radius, start, end});
  return Plain(model, KROLegacyCircle, std::move(r), element, error);
}

// Same opening as the circle's record, but 17 values long: the two radii and the rotation stand
// before start and end.
int32_t giwell(NOVRAModel* model, const double axis[9], const double centre[3], double first, double second,
               double rotation, double start, double end, int32_t& element, int32_t& error) {
  if (!axis || !centre) return element = 0, error = KROLegacyErrArgument;
  std::vector<double> r(axis, axis + 9);
  r.insert(r.end(), centre, centre + 3);
  r.insert(r.end(), {first, second, rotation, start, end});
  return Plain(model, KROLegacyEllipse, std::move(r), element, error);
}

int32_t gcwpln(NOVRAModel* model, const double origin[3], const double first[3], const double second[3],
               int32_t& element, int32_t& error) {
  if (!origin || !first || !second) return element = 0, error = KROLegacyErrArgument;
  // The record is a 3 by 3 matrix stored by rows, one row per coordinate, with the origin, first
  // and second vectors as its columns. Origin (1, 2, 3) with directions x and y becomes 1, 1, 0,
  // 2, 0, 1, 3, 0, 0.
  std::vector<double> r(9);
  for (int i = 0; i < 3; ++i) {
    r[3 * i] = origin[i];
    r[3 * i + 1] = first[i];
    r[3 * i + 2] = second[i];
  }
  return Plain(model, KROLegacyPlane, std::move(r), element, error);
}

// The step comes first and the coordinates follow, so the number of points is not stored but
// follows from the record's length: 4 points make 13 values.
int32_t KROLegacyMakeCloud(NOVRAModel* model, int32_t count, const double* points, double step, int32_t& element,
                           int32_t& error) {
  if (count < 1 || !points) return element = 0, error = KROLegacyErrArgument;
  std::vector<double> r{step};
  r.insert(r.end(), points, points + 3 * static_cast<size_t>(count));
  return Plain(model, KROLegacyCloud, std::move(r), element, error);
}

int32_t KROLegacyMakeNet(NOVRAModel* model, int32_t countU, int32_t countV, const double* points, int32_t& element,
                         int32_t& error) {
  // Both directions need at least two points. The counts lead the record because the length alone
  // could not tell a 2 by 6 net from a 3 by 4 one.
  if (countU < 2 || countV < 2 || !points) return element = 0, error = KROLegacyErrArgument;
  std::vector<double> r{static_cast<double>(countU), static_cast<double>(countV)};
  // The size is worked out in size_t from the first factor on, so large counts do not overflow 32
  // bits.
  r.insert(r.end(), points, points + 3 * static_cast<size_t>(countU) * static_cast<size_t>(countV));
  return Plain(model, KROLegacyNet, std::move(r), element, error);
}

int32_t KROLegacyMakePolynomialCurve(NOVRAModel* model, int32_t type, int32_t arcs, int32_t degree,
                                     const double* coefficients, int32_t& element, int32_t& error) {
  // The type is tested before the other arguments, so a wrong type is the error reported even when
  // the coefficients are missing too.
  if (type != KROLegacyPolynomialCurve && type != KROLegacyParabola && type != KROLegacyHyperbola)
    return element = 0, error = KROLegacyErrWrongType;
  if (arcs < 1 || degree < 1 || !coefficients) return element = 0, error = KROLegacyErrArgument;
  std::vector<double> r{static_cast<double>(arcs), static_cast<double>(degree)};
  // Each arc has degree + 1 coefficients of 3 values: 2 arcs of degree 3 read 24 values from the
  // caller's array, which must hold that many.
  r.insert(r.end(), coefficients, coefficients + static_cast<size_t>(arcs) * (degree + 1) * 3);
  return Plain(model, type, std::move(r), element, error);
}

int32_t KROLegacyMakePolynomialSurface(NOVRAModel* model, int32_t patchesU, int32_t patchesV, int32_t degreeU,
                                       int32_t degreeV, const double* coefficients, int32_t& element,
                                       int32_t& error) {
  if (patchesU < 1 || patchesV < 1 || degreeU < 1 || degreeV < 1 || !coefficients)
    return element = 0, error = KROLegacyErrArgument;
  // Three values per coefficient, (degreeU + 1)(degreeV + 1) coefficients per patch: one patch of
  // degree 3 by 3 needs 48. The leading cast keeps the running product in size_t.
  const size_t count = static_cast<size_t>(patchesU) * patchesV * (degreeU + 1) * (degreeV + 1) * 3;
  // Polynomial surfaces, quadrics, revolutions and tabulated cylinders share the stored type
  // KROLegacySurface, and the surface class block tells them apart. It is set inside the fill so
  // that the validation already sees it, which is why Plain does not serve here.
  return Make(model, KROLegacySurface, 1, KROLegacySurface, 1, element, error, [&](Element& e) {
    e.record = {static_cast<double>(patchesU), static_cast<double>(patchesV), static_cast<double>(degreeU),
                static_cast<double>(degreeV)};
    e.record.insert(e.record.end(), coefficients, coefficients + count);
    e.EditExtras().blocks[KROLegacyBlockSurfaceClass] = {static_cast<double>(KROLegacyPolynomialSurface)};
    return KROLegacyOk;
  });
}

int32_t KROLegacyMakeQuadric(NOVRAModel* model, int32_t kind, const double definition[12], const double limits[4],
                             int32_t& element, int32_t& error) {
  // A range test, so it relies on the quadric kinds having consecutive values from sphere to
  // torus.
  if (kind < KROLegacySphere || kind > KROLegacyTorus) return element = 0, error = KROLegacyErrWrongType;
  if (!definition || !limits) return element = 0, error = KROLegacyErrArgument;
  return Make(model, KROLegacySurface, 1, KROLegacySurface, 1, element, error, [&](Element& e) {
    e.record.assign(definition, definition + 12);
    // The limits go to the extras and not to the record, which keeps the 12 defining values alone
    // in it.
    e.EditExtras().limits.assign(limits, limits + 4);
    e.EditExtras().blocks[KROLegacyBlockSurfaceClass] = {static_cast<double>(kind)};
    return KROLegacyOk;
  });
}

// The profile is held as a link, not copied, so the surface depends on that element. The link
// itself is not looked up here; it goes to the validation with the rest.
int32_t KROLegacyMakeRevolution(NOVRAModel* model, int32_t profile, const double record[11], int32_t& element,
                                int32_t& error) {
  if (!record) return element = 0, error = KROLegacyErrArgument;
  return Make(model, KROLegacySurface, 1, KROLegacySurface, 1, element, error, [&](Element& e) {
    e.record.assign(record, record + 11);
    e.links = {profile};
    e.EditExtras().blocks[KROLegacyBlockSurfaceClass] = {static_cast<double>(KROLegacyRevolution)};
    return KROLegacyOk;
  });
}

int32_t KROLegacyMakeTabulatedCylinder(NOVRAModel* model, int32_t directrix, int32_t pointA, int32_t pointB,
                                       int32_t& element, int32_t& error) {
  return Make(model, KROLegacySurface, 1, KROLegacySurface, 1, element, error, [&](Element& e) {
    // The order of the links carries their meaning: directrix first, then the two points. There is
    // no record at all.
    e.links = {directrix, pointA, pointB};
    e.EditExtras().blocks[KROLegacyBlockSurfaceClass] = {static_cast<double>(KROLegacyTabulatedCylinder)};
    return KROLegacyOk;
  });
}

int32_t KROLegacyMakeNurbsCurve(NOVRAModel* model, int32_t degree, int32_t poleCount, const double* poles,
                                const double* weights, int32_t knotCount, const double* knots,
                                const int32_t* multiplicities, double start, double end, int32_t& element,
                                int32_t& error) {
  // Tests only what is needed to read the arrays. Whether degree, poles and multiplicities agree
  // is left to the validation.
  if (poleCount < 1 || knotCount < 1 || !poles || !knots || !multiplicities)
    return element = 0, error = KROLegacyErrArgument;
  std::vector<double> r;
  // Start and end are the used parameter range and may differ from the outer knots, so they are
  // stored apart from them.
  AppendNurbs(r, 3, degree, poleCount, knotCount, weights != nullptr, start, end);
  r.insert(r.end(), poles, poles + 3 * static_cast<size_t>(poleCount));
  // Without weights a 1 is written per pole, so knots start at the same offset in rational and
  // plain curves; only the flag in the header differs.
  if (weights)
    r.insert(r.end(), weights, weights + poleCount);
  else
    r.insert(r.end(), static_cast<size_t>(poleCount), 1.0);
  r.insert(r.end(), knots, knots + knotCount);
  r.insert(r.end(), multiplicities, multiplicities + knotCount);
  return Plain(model, KROLegacyNurbsCurve, std::move(r), element, error);
}

// Converts the flat form (repeated knots, poles of 4 values) to the form KROLegacyMakeNurbsCurve
// takes. For degree 1 the sequence 0, 0, 5, 5 becomes knots 0, 5 with multiplicities 2, 2. An
// empty sequence gets past the test here but leaves no distinct knot, and the called routine then
// refuses it.
int32_t gscbsp(NOVRAModel* model, int32_t degree, const double* knots, int32_t knotLength, double start,
               double end, int32_t poleCount, const double* poles, int32_t& element, int32_t& error) {
  if (!Counted(knotLength, knots) || poleCount < 1 || !poles) return element = 0, error = KROLegacyErrArgument;
  std::vector<double> distinct, mults;
  Distinct(knots, knotLength, distinct, mults);
  std::vector<double> xyz, w;
  const bool rational = SplitPoles(poles, static_cast<size_t>(poleCount), xyz, w);
  // Distinct counts in doubles, while the creation routine takes 32-bit multiplicities.
  std::vector<int32_t> m(mults.begin(), mults.end());
  // Weights are handed over only when one differs from 1, so a curve given with w of 0 or 1
  // throughout is stored as not rational.
  return KROLegacyMakeNurbsCurve(model, degree, poleCount, xyz.data(), rational ? w.data() : nullptr,
                                 static_cast<int32_t>(distinct.size()), distinct.data(), m.data(), start, end,
                                 element, error);
}

int32_t KROLegacyMakeNurbsSurface(NOVRAModel* model, int32_t degreeU, int32_t degreeV, int32_t countU,
                                  int32_t countV, const double* poles, const double* weights, int32_t knotCountU,
                                  const double* knotsU, const int32_t* multsU, int32_t knotCountV,
                                  const double* knotsV, const int32_t* multsV, const double limits[4],
                                  int32_t& element, int32_t& error) {
  // Tested before anything is read, since the sizes below are built from these counts.
  if (countU < 1 || countV < 1 || knotCountU < 1 || knotCountV < 1 || !poles || !knotsU || !multsU || !knotsV ||
      !multsV || !limits)
    return element = 0, error = KROLegacyErrArgument;
  const size_t n = static_cast<size_t>(countU) * countV;
  std::vector<double> r{static_cast<double>(degreeU),    static_cast<double>(degreeV),
                        static_cast<double>(countU),     static_cast<double>(countV),
                        static_cast<double>(knotCountU), static_cast<double>(knotCountV),
                        weights ? 1.0 : 0.0};
  // Room for 4 limits, 4 values per pole and 2 per knot after the 7 header values: 2 by 2 poles
  // with 2 knots each way make 7 + 4 + 16 + 8 = 35.
  r.reserve(r.size() + 4 + 4 * n + 2 * static_cast<size_t>(knotCountU) + 2 * static_cast<size_t>(knotCountV));
  r.insert(r.end(), limits, limits + 4);
  r.insert(r.end(), poles, poles + 3 * n);
  // Ones stand in for missing weights, as in the curve record, to keep the knots at a fixed
  // offset. All of the U knots and multiplicities come before those of V.
  if (weights)
    r.insert(r.end(), weights, weights + n);
  else
    r.insert(r.end(), n, 1.0);
  r.insert(r.end(), knotsU, knotsU + knotCountU);
  r.insert(r.end(), multsU, multsU + knotCountU);
  r.insert(r.end(), knotsV, knotsV + knotCountV);
  r.insert(r.end(), multsV, multsV + knotCountV);
  return Plain(model, KROLegacyNurbsSurface, std::move(r), element, error);
}

// The surface counterpart of gscbsp: the two knot sequences are reduced separately, and one
// rational flag covers the whole net of poles.
int32_t gssbsp(NOVRAModel* model, int32_t degreeU, int32_t degreeV, const double* knotsU, const double* knotsV,
               double umin, double umax, double vmin, double vmax, int32_t lengthU, int32_t lengthV,
               int32_t countU, int32_t countV, const double* poles, int32_t& element, int32_t& error) {
  if (!Counted(lengthU, knotsU) || !Counted(lengthV, knotsV) || countU < 1 || countV < 1 || !poles)
    return element = 0, error = KROLegacyErrArgument;
  std::vector<double> ku, mu, kv, mv;
  Distinct(knotsU, lengthU, ku, mu);
  Distinct(knotsV, lengthV, kv, mv);
  const size_t n = static_cast<size_t>(countU) * countV;
  std::vector<double> xyz, w;
  const bool rational = SplitPoles(poles, n, xyz, w);
  std::vector<int32_t> iu(mu.begin(), mu.end()), iv(mv.begin(), mv.end());
  // KROLegacyMakeNurbsSurface copies the limits into the record in this order, U range before V
  // range.
  const double limits[4] = {umin, umax, vmin, vmax};
  return KROLegacyMakeNurbsSurface(model, degreeU, degreeV, countU, countV, xyz.data(),
                                   rational ? w.data() : nullptr, static_cast<int32_t>(ku.size()), ku.data(),
                                   iu.data(), static_cast<int32_t>(kv.size()), kv.data(), iv.data(), limits,
                                   element, error);
}

// Links and record run in parallel, one sense per curve. The senses are optional here, and a null
// array stores 0 for each curve.
int32_t gcwccv(NOVRAModel* model, int32_t count, const int32_t* curves, const int32_t* senses, int32_t& element,
               int32_t& error) {
  if (count < 1 || !curves) return element = 0, error = KROLegacyErrArgument;
  return Make(model, KROLegacyComposite, 1, KROLegacyComposite, 1, element, error, [&](Element& e) {
    e.links.reserve(static_cast<size_t>(count));
    e.record.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
      e.links.push_back(curves[i]);
      // Stored as 0 or 1, with any nonzero input counting as 1. This differs from loops, lumps,
      // skins and volumes, whose senses must be 1 or -1.
      e.record.push_back(senses && senses[i] ? 1.0 : 0.0);
    }
    return KROLegacyOk;
  });
}

namespace {

// A pcurve as the edge routines take it.
struct PcurveData {
  // Borrows the caller's arrays and owns nothing. It lives only for the call that builds it,
  // because MakeUse copies the values into the element's record.
  int32_t degree, poleCount;
  const double* poles2d;
  const double* weights;
  int32_t knotCount;
  const double* knots;
  const int32_t* multiplicities;
  double start, end;
};

// A face use (stored 249, user 12/1) on support holding the pcurve.
int32_t MakeUse(NOVRAModel* model, int32_t support, const PcurveData& p, int32_t& element, int32_t& error) {
  // The use comes out unchained; KROLegacyMakeEdge and KROLegacyMakeFaceUse then tie it to an edge
  // record, and erase it if that fails.
  if (p.poleCount < 1 || p.knotCount < 1 || !p.poles2d || !p.knots || !p.multiplicities)
    return element = 0, error = KROLegacyErrArgument;
  return Make(model, KROLegacyEdgeUse, 1, KROLegacyEdge, 1, element, error, [&](Element& e) {
    e.support = support;
    // Same layout as a curve in space, but with 2 coordinates per pole, in the parameters of the
    // support.
    AppendNurbs(e.record, 2, p.degree, p.poleCount, p.knotCount, p.weights != nullptr, p.start, p.end);
    e.record.insert(e.record.end(), p.poles2d, p.poles2d + 2 * static_cast<size_t>(p.poleCount));
    if (p.weights)
      e.record.insert(e.record.end(), p.weights, p.weights + p.poleCount);
    else
      e.record.insert(e.record.end(), static_cast<size_t>(p.poleCount), 1.0);
    e.record.insert(e.record.end(), p.knots, p.knots + p.knotCount);
    e.record.insert(e.record.end(), p.multiplicities, p.multiplicities + p.knotCount);
    return KROLegacyOk;
  });
}

}  // namespace

// Builds three things that belong together: the use with its pcurve, an edge record, and two
// chains. The edge chain joins use and record, and the members chain joins the curve and the
// record. The number handed back is that of the use, not of the record.
int32_t KROLegacyMakeEdge(NOVRAModel* model, int32_t support, int32_t curve, int32_t degree, int32_t poleCount,
                          const double* poles2d, const double* weights, int32_t knotCount, const double* knots,
                          const int32_t* multiplicities, double start, double end, int32_t& element,
                          int32_t& error) {
  element = 0;
  if (poleCount < 1 || knotCount < 1 || !poles2d || !knots || !multiplicities)
    return error = KROLegacyErrArgument;
  ModelStore* store = kro_legacy::StoreOf(model);
  if (!store) return error = KROLegacyErrNoModel;
  const Element* c = store->Find(curve);
  // The curve must exist and have a geometry type. Testing this first means that a bad curve
  // number creates nothing. The pointer is not used after this line, as adding elements may move
  // the stored ones.
  if (!c || c->type > KROLegacyLastGeometryType) return error = KROLegacyErrLink;
  // Make the edge, then its record, and chain them; take everything back
  // when a step fails.
  const PcurveData pcurve{degree, poleCount, poles2d, weights, knotCount, knots, multiplicities, start, end};
  if (MakeUse(model, support, pcurve, element, error)) return error;
  // The record is added directly, without Make, so it gets no validation and has no content of its
  // own beyond its chains.
  Element& record = store->Add(KROLegacyEdgeRecord, 1, KROLegacyEdgeRecord, 1);
  store->Link(KROLegacyChainEdge, record.number, element);
  // Kept as a number so that the undo below does not lean on a reference into the store.
  const int32_t recordNumber = record.number;
  // On failure the record goes before the use, the reverse of the order they were made in. The
  // erase results land in ignored so that the caller gets the word of the failed link.
  if (int32_t e = store->Link(KROLegacyChainMembers, curve, recordNumber)) {
    int32_t ignored;
    gieras(model, recordNumber, ignored);
    gieras(model, element, ignored);
    element = 0;
    return error = e;
  }
  return error = KROLegacyOk;
}

// Adds a further use to an existing edge, for instance where a second face meets it. The caller
// names a use the edge already has; the record is found through that use, and the new use joins
// the same ring.
int32_t KROLegacyMakeFaceUse(NOVRAModel* model, int32_t use, int32_t support, int32_t degree, int32_t poleCount,
                             const double* poles2d, const double* weights, int32_t knotCount, const double* knots,
                             const int32_t* multiplicities, double start, double end, int32_t& element,
                             int32_t& error) {
  element = 0;
  ModelStore* store = kro_legacy::StoreOf(model);
  if (!store) return error = KROLegacyErrNoModel;
  const Element* first = store->Find(use);
  if (!first || first->type != KROLegacyEdgeUse) return error = KROLegacyErrLink;
  // The edge's record: the element of the use's ring 124 that is no use.
  int32_t record = 0;
  // A ring cannot have more members than there are elements, so this bounds the walk even if the
  // links never lead back to the starting use.
  const int32_t bound = static_cast<int32_t>(store->elements.size());
  for (int32_t at = use, steps = 0; !record && steps <= bound; ++steps) {
    const Element* x = store->Find(at);
    const auto link = x->chains.find(KROLegacyChainEdge);
    // Moves at to the next member before comparing, so the walk ends after one full turn. A use
    // with no edge chain stops at once and is reported as not chained.
    if (link == x->chains.end() || (at = link->second.next) == use) break;
    const Element* y = store->Find(at);
    if (!y) break;
    if (y->type >= KROLegacyEdgeRecord && y->type <= KROLegacyEdgeRecordLast) record = at;
  }
  if (!record) return error = KROLegacyErrNotChained;
  const PcurveData pcurve{degree, poleCount, poles2d, weights, knotCount, knots, multiplicities, start, end};
  // On failure MakeUse has already set both error and element 0, and nothing has been chained.
  if (MakeUse(model, support, pcurve, element, error)) return error;
  // If the new use cannot join the ring it is erased, so the edge is left with the uses it had.
  if (int32_t e = store->Link(KROLegacyChainEdge, element, record)) {
    int32_t ignored;
    gieras(model, element, ignored);
    element = 0;
    return error = e;
  }
  return error = KROLegacyOk;
}

namespace {

// Stops at the first value that is not 1 or -1 and leaves the earlier ones in the record. That
// does no harm inside a fill, since the refused candidate is dropped with its record.
bool Senses(int32_t count, const int32_t* senses, std::vector<double>& record) {
  for (int32_t i = 0; i < count; ++i) {
    if (senses[i] != 1 && senses[i] != -1) return false;
    record.push_back(senses[i]);
  }
  return true;
}

// A topological element of stored type/subtype and user type/subtype
// linking count elements, with a record of one sense per link.
int32_t Topological(NOVRAModel* model, int32_t type, int32_t subtype, int32_t userType, int32_t userSubtype,
                    int32_t count, const int32_t* links, const int32_t* senses, int32_t support,
                    int32_t& element, int32_t& error) {
  if (count < 1 || !links) return element = 0, error = KROLegacyErrArgument;
  return Make(model, type, subtype, userType, userSubtype, element, error, [&](Element& e) {
    e.links.assign(links, links + count);
    // The support is a field beside the links, 0 for kinds that have none; of the callers here
    // only the face passes one.
    e.support = support;
    // Null senses mean a kind without them and leave the record empty. Kinds that need senses must
    // test for null before calling, as loop, lump and skin do.
    if (senses && !Senses(count, senses, e.record)) return static_cast<int32_t>(KROLegacyErrArgument);
    return static_cast<int32_t>(KROLegacyOk);
  });
}

}  // namespace

// The uses are given in the order they are walked, and sense i tells whether use i is run along
// its edge (1) or against it (-1), as the box builder does it.
int32_t KROLegacyMakeLoop(NOVRAModel* model, int32_t count, const int32_t* uses, const int32_t* senses,
                          int32_t& element, int32_t& error) {
  if (!senses) return element = 0, error = KROLegacyErrArgument;
  return Topological(model, KROLegacyLoop, 1, KROLegacyLoop, 1, count, uses, senses, 0, element, error);
}

// A face carries its surface as support and its loops as links. It stores no senses.
int32_t KROLegacyMakeFace(NOVRAModel* model, int32_t support, int32_t count, const int32_t* loops,
                          int32_t& element, int32_t& error) {
  return Topological(model, KROLegacyFace, 1, KROLegacyFace, 1, count, loops, nullptr, support, element, error);
}

// Shares the stored type KROLegacySolidRoot with the solids of KROLegacyMakeSolid, so code looking
// for lumps must test the subtype as well.
int32_t KROLegacyMakeLump(NOVRAModel* model, int32_t count, const int32_t* faces, const int32_t* senses,
                          int32_t& element, int32_t& error) {
  if (!senses) return element = 0, error = KROLegacyErrArgument;
  return Topological(model, KROLegacySolidRoot, KROLegacyLumpSubtype, KROLegacySolidRoot, KROLegacyLumpSubtype,
                     count, faces, senses, 0, element, error);
}

int32_t KROLegacyMakeSolid(NOVRAModel* model, int32_t count, const int32_t* lumps, int32_t& element,
                           int32_t& error) {
  // Every member is tested before the solid is made, so a bad list leaves the model unchanged.
  element = 0;
  if (count < 1 || !lumps) return error = KROLegacyErrArgument;
  ModelStore* store = kro_legacy::StoreOf(model);
  if (!store) return error = KROLegacyErrNoModel;
  for (int32_t i = 0; i < count; ++i) {
    const Element* lump = store->Find(lumps[i]);
    // Lumps, sets of isolated points (253/0) and wireframes (253/51).
    const bool member = lump && ((lump->type == KROLegacySolidRoot && lump->subtype == KROLegacyLumpSubtype) ||
                                 (lump->type == KROLegacySolidPart && (lump->subtype == 0 || lump->subtype == 51)));
    if (!member) return error = KROLegacyErrLink;
    if (lump->chains.count(KROLegacyChainMembers)) return error = KROLegacyErrArgument;  // in another solid
    // Refuses a number listed twice: 5, 7, 5 fails at the third entry. The chain test above cannot
    // catch this, because nothing is chained until the whole list has passed.
    for (int32_t j = 0; j < i; ++j)
      if (lumps[j] == lumps[i]) return error = KROLegacyErrArgument;
  }
  // The solid has neither record nor links; its members hang on it by the members chain alone. It
  // must exist before the loop below, which needs its number.
  if (Make(model, KROLegacySolidRoot, KROLegacySolidSubtype, KROLegacySolid, 1, element, error,
           [](Element&) { return static_cast<int32_t>(KROLegacyOk); }))
    return error;
  for (int32_t i = 0; i < count; ++i) store->Link(KROLegacyChainMembers, lumps[i], element);
  return error = KROLegacyOk;
}

// Unlike KROLegacyMakeSolid, this stores the lumps as plain links and sets no chain, so it does
// not keep a lump from being used elsewhere.
int32_t KROLegacyMakeLumpSolid(NOVRAModel* model, int32_t count, const int32_t* lumps, int32_t& element,
                               int32_t& error) {
  return Topological(model, KROLegacySolid, 1, KROLegacySolid, 1, count, lumps, nullptr, 0, element, error);
}

int32_t KROLegacyShellFaceTotal(int32_t shells, const int32_t* facesPerShell, const int32_t* faces,
                                const int32_t* senses, int32_t& total) {
  // Stays 0 on every error path, so a caller cannot pick up a partial sum.
  total = 0;
  if (shells < 1 || !facesPerShell || !faces || !senses) return KROLegacyErrArgument;
  // Summed in 64 bits and compared with 2 to the 30th before narrowing, so the total fits an
  // int32_t. Shells of 4 and 6 faces give 10; a shell with no face is refused.
  int64_t sum = 0;
  for (int32_t i = 0; i < shells; ++i) {
    if (facesPerShell[i] < 1) return KROLegacyErrArgument;
    sum += facesPerShell[i];
  }
  if (sum > (int64_t{1} << 30)) return KROLegacyErrArgument;
  total = static_cast<int32_t>(sum);
  return KROLegacyOk;
}

int32_t KROLegacyMakeVolume(NOVRAModel* model, int32_t shells, const int32_t* facesPerShell, const int32_t* faces,
                            const int32_t* senses, int32_t& element, int32_t& error) {
  element = 0;
  int32_t count = 0;
  // Also vouches for the pointers and counts, so the fill below can read the arrays without
  // testing them again.
  if ((error = KROLegacyShellFaceTotal(shells, facesPerShell, faces, senses, count)) != KROLegacyOk) return error;
  return Make(model, KROLegacyVolume, 1, KROLegacyVolume, 1, element, error, [&](Element& e) {
    // The record is the number of shells, the faces of each shell, then one sense per face. Shells
    // of 4 and 6 faces take 1 + 2 + 10 = 13 values. The faces are linked in one run, so the counts
    // are what divides them into shells.
    e.record.push_back(shells);
    for (int32_t i = 0; i < shells; ++i) e.record.push_back(facesPerShell[i]);
    if (!Senses(count, senses, e.record)) return static_cast<int32_t>(KROLegacyErrArgument);
    e.links.assign(faces, faces + count);
    return static_cast<int32_t>(KROLegacyOk);
  });
}

// A flat list of faces with senses, like a lump, but under its own type and with no division into
// shells.
int32_t KROLegacyMakeSkin(NOVRAModel* model, int32_t count, const int32_t* faces, const int32_t* senses,
                          int32_t& element, int32_t& error) {
  if (!senses) return element = 0, error = KROLegacyErrArgument;
  return Topological(model, KROLegacySkin, 1, KROLegacySkin, 1, count, faces, senses, 0, element, error);
}

namespace {

// One face of a box: its plane's origin corner and the axes of its two
// directions (first x second points out of the box).
struct BoxFace {
  // In the table the entries for the first and second axis are 0, so only the axis across the face
  // can be 1.
  int near[3];  // 1 where the origin is at the far end of that axis
  int first, second;
};

// The order of first and second fixes the normal. The bottom face has axes y and x, and y cross x
// is -z; the top face has x and y, which gives +z. Swapping a pair would turn that face's normal
// into the box and break the common sense given to the lump.
const BoxFace kBoxFaces[6] = {
    {{0, 0, 0}, 1, 0}, {{0, 0, 1}, 0, 1}, {{0, 0, 0}, 0, 2},
    {{0, 1, 0}, 2, 0}, {{0, 0, 0}, 2, 1}, {{1, 0, 0}, 1, 2},
};

// Elements made so far, erased (last first) unless kept.
struct Made {
  // Undo list for a construction in several steps: any early return runs the destructor, which
  // erases what was listed.
  NOVRAModel* model;
  std::vector<int32_t> elements;
  bool kept = false;
  // Goes backwards because later elements refer to earlier ones: a face goes before its loop, the
  // loop before its uses, and those before the plane.
  ~Made() {
    int32_t ignored;
    if (!kept)
      for (auto it = elements.rbegin(); it != elements.rend(); ++it) gieras(model, *it, ignored);
  }
};

// Erases a lump made by the box builder and what it is made of: faces,
// loops, uses, records, lines and planes, each once.
void EraseLump(NOVRAModel* model, int32_t lump, int32_t& error) {
  // The reading routines here take no model, so the lump's model must be the current one when this
  // is called. Everything is collected first and erased afterwards, because the links and chains
  // being followed go away with their elements.
  std::vector<int32_t> order{lump}, faces, loops, uses;
  KROLegacyLinks(lump, faces);
  std::vector<int32_t> supports, records, curves;
  for (int32_t face : faces) {
    order.push_back(face);
    int32_t plane = 0, kind = 0;
    recfon(face, plane, kind);
    supports.push_back(plane);
    KROLegacyLinks(face, loops);
    for (int32_t loop : loops) {
      order.push_back(loop);
      KROLegacyLinks(loop, uses);
      for (int32_t use : uses) {
        order.push_back(use);
        int32_t next = 0;
        // Walks the edge ring from the use until it meets something that is not a use, which is
        // the edge's record; the curve is then read from the record's members chain. The walk also
        // ends when the ring closes.
        for (int32_t at = 0; lecchn(KROLegacyChainEdge, use, at, next) == 0 && next != use; at = next) {
          int32_t type = 0, subtype = 0;
          lectyp(next, type, subtype);
          if (type != KROLegacyEdgeUse) {
            records.push_back(next);
            int32_t curve = 0;
            if (lecchn(KROLegacyChainMembers, next, 0, curve) == 0) curves.push_back(curve);
            break;
          }
        }
      }
    }
  }
  // Records, curves and planes come after the faces, loops and uses that rest on them.
  order.insert(order.end(), records.begin(), records.end());
  order.insert(order.end(), curves.begin(), curves.end());
  order.insert(order.end(), supports.begin(), supports.end());
  // Neighbouring faces share edges, so the 24 uses of a box list its 12 records and 12 curves
  // twice. The set lets each number through once.
  std::set<int32_t> done;
  for (int32_t e : order)
    if (done.insert(e).second) gieras(model, e, error);
}

// Makes a model current for the routines that work on the current one,
// and the former one current again at the end.
class CurrentModel {
 public:
  // The former model is read before the switch. A null model leaves the current one in place.
  explicit CurrentModel(NOVRAModel* model) {
    int32_t ignored;
    giunum(former_, ignored);
    if (model) giuchg(model, ignored);
  }
  ~CurrentModel() {
    int32_t ignored;
    if (former_) giuchg(former_, ignored);
  }
  // A copy would switch the model back a second time, at the end of its own scope.
  CurrentModel(const CurrentModel&) = delete;
  CurrentModel& operator=(const CurrentModel&) = delete;

 private:
  NOVRAModel* former_ = nullptr;
};

// The corner of a box as three bits, one per axis (1 at the far end).
int CornerBits(const int bits[3]) { return bits[0] | bits[1] << 1 | bits[2] << 2; }

}  // namespace

int32_t KROLegacyMakeBoxLump(NOVRAModel* model, const double corner[3], const double lengths[3], int32_t& element,
                             int32_t& error) {
  element = 0;
  if (!corner || !lengths) return error = KROLegacyErrArgument;
  for (int k = 0; k < 3; ++k) {
    // Comes before the sign test so that infinite or NaN lengths are reported as not finite. The
    // next test then refuses zero and negative lengths.
    if (!std::isfinite(corner[k]) || !std::isfinite(lengths[k])) return error = KROLegacyErrNotFinite;
    if (!(lengths[k] > 0)) return error = KROLegacyErrDegenerate;
  }
  if (!kro_legacy::StoreOf(model)) return error = KROLegacyErrNoModel;
  // Declared before made, so it is destroyed after it: when a step fails, the erasing still runs
  // with this model current. The current model is also what lecchn reads below.
  const CurrentModel current(model);
  Made made{model, {}};
  // The first use of each box edge, by its two corners (low corner, axis).
  std::map<std::pair<int, int>, int32_t> firstUses;
  std::vector<int32_t> faces;
  for (const BoxFace& f : kBoxFaces) {
    double origin[3], first[3] = {0, 0, 0}, second[3] = {0, 0, 0};
    // The plane starts at the box corner from which both of its directions run forward. For a box
    // at (0, 0, 0) of lengths 2, 3, 4 the top face starts at (0, 0, 4).
    for (int k = 0; k < 3; ++k) origin[k] = corner[k] + f.near[k] * lengths[k];
    // Unit directions make the plane's parameters plain distances from its origin, which the
    // pcurves below count on.
    first[f.first] = second[f.second] = 1;
    int32_t plane = 0;
    if (gcwpln(model, origin, first, second, plane, error)) return error;
    made.elements.push_back(plane);
    // Counterclockwise about the outer normal in the plane's parameters.
    const int square[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    int32_t uses[4], senses[4];
    for (int i = 0; i < 4; ++i) {
      // a and b are the ends of side i as corners of the box, 0 or 1 per axis. Both start from
      // near, which fixes the axis across the face; the square then sets the other two.
      int a[3] = {f.near[0], f.near[1], f.near[2]}, b[3] = {f.near[0], f.near[1], f.near[2]};
      a[f.first] = square[i][0];
      a[f.second] = square[i][1];
      b[f.first] = square[i + 1][0];
      b[f.second] = square[i + 1][1];
      // Consecutive corners of the square differ in one direction only, and that is the axis the
      // edge runs along.
      const int axis = a[f.first] != b[f.first] ? f.first : f.second;
      // The edge's line runs from its low corner along its axis.
      const bool along = b[axis] > a[axis];
      const int* low = along ? a : b;
      const int* high = along ? b : a;
      const double length = lengths[axis];
      const double lowUV[2] = {low[f.first] * lengths[f.first], low[f.second] * lengths[f.second]};
      const double highUV[2] = {high[f.first] * lengths[f.first], high[f.second] * lengths[f.second]};
      // A straight pcurve of degree 1 from the low to the high corner. Its knots run from 0 to the
      // length, as the line's parameter does, so equal parameters give the same point on the plane
      // and on the line.
      const double poles[4] = {lowUV[0], lowUV[1], highUV[0], highUV[1]}, knots[2] = {0, length};
      const int32_t mults[2] = {2, 2};
      // Both faces at an edge work out the same low corner and axis, whichever way they walk it,
      // so the pair names the edge. Low corner (0, 0, 1) along x gives the key (4, 0).
      const std::pair<int, int> key(CornerBits(low), axis);
      auto found = firstUses.find(key);
      int32_t use = 0;
      // The first face to reach an edge makes its line and the edge; the second finds the use here
      // and only adds its own.
      if (found == firstUses.end()) {
        double line[8] = {0, length, 0, 0, 0, 0, 0, 0};
        // Value 2 + axis is the direction's component on that axis. With a unit direction, the
        // range 0 to length spans the edge from its low corner.
        line[2 + axis] = 1;
        for (int k = 0; k < 3; ++k) line[5 + k] = corner[k] + low[k] * lengths[k];
        int32_t curve = 0;
        if (giwln(model, line, curve, error)) return error;
        made.elements.push_back(curve);
        if (KROLegacyMakeEdge(model, plane, curve, 1, 2, poles, nullptr, 2, knots, mults, 0, length, use, error))
          return error;
        made.elements.push_back(use);
        // KROLegacyMakeEdge hands back only the use, so the record is fetched from the edge chain.
        // It has to be listed in made as well, or a later failure would leave it behind.
        int32_t record = 0;
        if (lecchn(KROLegacyChainEdge, use, 0, record)) return error = KROLegacyErrNotChained;
        made.elements.push_back(record);
        firstUses.emplace(key, use);
      } else {
        // Passes the first use as the way to the edge and this face's plane as support, with the
        // same parameter range as the first pcurve.
        if (KROLegacyMakeFaceUse(model, found->second, plane, 1, 2, poles, nullptr, 2, knots, mults, 0, length,
                                 use, error))
          return error;
        made.elements.push_back(use);
      }
      uses[i] = use;
      senses[i] = along ? 1 : -1;
    }
    int32_t loop = 0, face = 0;
    if (KROLegacyMakeLoop(model, 4, uses, senses, loop, error)) return error;
    made.elements.push_back(loop);
    if (KROLegacyMakeFace(model, plane, 1, &loop, face, error)) return error;
    made.elements.push_back(face);
    faces.push_back(face);
  }
  // Every plane's normal points out of the box.
  const int32_t outward[6] = {-1, -1, -1, -1, -1, -1};
  int32_t lump = 0;
  if (KROLegacyMakeLump(model, 6, faces.data(), outward, lump, error)) return error;
  // Set only once the lump exists. From here on the caller owns the lump and its parts, and
  // undoing it takes EraseLump.
  made.kept = true;
  element = lump;
  return error = KROLegacyOk;
}

int32_t KROLegacyMakeBox(NOVRAModel* model, const double corner[3], const double lengths[3], int32_t& element,
                         int32_t& error) {
  element = 0;
  int32_t lump = 0;
  if (KROLegacyMakeBoxLump(model, corner, lengths, lump, error)) return error;
  // The lump builder has let go of its parts by now, so a failure here must take the lump down
  // explicitly. The model is made current again for that, since the builder restored the former
  // one on return.
  if (KROLegacyMakeSolid(model, 1, &lump, element, error)) {
    const CurrentModel current(model);
    // Keeps the erase results away from error, which still holds the reason the solid was refused.
    int32_t ignored;
    EraseLump(model, lump, ignored);
    return error;
  }
  return error = KROLegacyOk;
}

int32_t KROLegacyMakeRaw(NOVRAModel* model, int32_t storedType, int32_t storedSubtype, int32_t userType,
                         int32_t userSubtype, int32_t count, const double* record, int32_t& element,
                         int32_t& error) {
  // Allows an element without a record: count 0 with a null pointer passes. The types are the
  // caller's choice, but the element still goes through Make and its validation.
  if (!Counted(count, record)) return element = 0, error = KROLegacyErrArgument;
  return Make(model, storedType, storedSubtype, userType, userSubtype, element, error, [&](Element& e) {
    e.record.assign(record, record + count);
    return KROLegacyOk;
  });
}

// Works on the current model, not on one passed in, so the caller must have the right one current.
// The changed element is not validated again.
int32_t KROLegacySetSupport(int32_t element, int32_t support, int32_t& error) {
  ModelStore* store = kro_legacy::Current();
  if (!store) return error = KROLegacyErrNoModel;
  Element* e = store->Find(element);
  if (!e) return error = store->Check(element);
  // The support must exist and may not be the element itself, which would make it refer to itself.
  if (!store->Find(support) || support == element) return error = KROLegacyErrLink;
  e->support = support;
  return error = KROLegacyOk;
}
