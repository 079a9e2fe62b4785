// Readers of the geometric data of older elements, knot continuity and the
// cutting of NURBS curves (on the kernel's curve forms).
#include <cmath>
#include <memory>

#include "KROError.h"
#include "KROFrFNurbsMultiForm.h"
#include "KROLegacyCreate.h"
#include "KROLegacyForms.h"
#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyStore.h"

using kro_legacy::Element;
using kro_legacy::ModelStore;

namespace {

// The live element, of user type `type` unless type is 0.
Element* Find(NOVRAModel* model, int32_t number, int32_t type, int32_t& error, ModelStore** storeOut = nullptr) {
  // FindElement reports a missing element through error itself, so the null return passes through
  // unchanged and callers only have to return error. When storeOut is given it is handed on, for
  // callers that go on to work on the store.
  Element* e = kro_legacy::FindElement(model, number, error, storeOut);
  if (e && type && e->userType != type) {
    error = KROLegacyErrWrongType;
    return nullptr;
  }
  return e;
}

// The three user types whose records girclg and gircrv hand out as they stand. giwcrv makes only
// the first of them.
bool Polynomial(const Element& e) {
  return e.userType == KROLegacyPolynomialCurve || e.userType == KROLegacyParabola ||
         e.userType == KROLegacyHyperbola;
}

}  // namespace

int32_t girclg(NOVRAModel* model, int32_t element, int32_t& count, int32_t& error) {
  count = 0;
  Element* e = Find(model, element, 0, error);
  if (!e) return error;
  if (!Polynomial(*e)) return error = KROLegacyErrWrongType;
  // The length in doubles of the whole record, arc count and degree included; gircrv wants exactly
  // this number back.
  count = static_cast<int32_t>(e->record.size());
  return error = KROLegacyOk;
}

int32_t gircrv(NOVRAModel* model, int32_t element, int32_t count, std::vector<double>& values, int32_t& error) {
  values.clear();
  Element* e = Find(model, element, 0, error);
  if (!e) return error;
  if (!Polynomial(*e)) return error = KROLegacyErrWrongType;
  // A count that differs either way is refused rather than cut or padded, and values stays empty.
  if (count != static_cast<int32_t>(e->record.size())) return error = KROLegacyErrRecordSize;
  values = e->record;
  return error = KROLegacyOk;
}

// The range tests on the first two values are written negated so that a NaN, which fails every
// comparison, is refused too. They also keep both values small enough to convert to integers.
int32_t giwcrv(NOVRAModel* model, const std::vector<double>& values, int32_t& element, int32_t& error) {
  element = 0;
  // Arc count and degree first; the checks of the creation bound the rest.
  if (values.size() < 2 || !(values[0] >= 1 && values[0] <= 1.0e6) || !(values[1] >= 1 && values[1] <= 30))
    return error = KROLegacyErrRecordSize;
  return KROLegacyMakeRaw(model, KROLegacyPolynomialCurve, 1, KROLegacyPolynomialCurve, 1,
                          static_cast<int32_t>(values.size()), values.data(), element, error);
}

// A cloud record is one leading value followed by coordinates in threes: 13 doubles give (13 - 1)
// / 3 = 4 points.
int32_t iwqcpt(int32_t element, int32_t& count, double& value, int32_t& error) {
  count = 0;
  value = 0;
  Element* e = Find(nullptr, element, KROLegacyCloud, error);
  if (!e) return error;
  count = static_cast<int32_t>((e->record.size() - 1) / 3);
  value = e->record[0];
  return error = KROLegacyOk;
}

int32_t iwgdou(int32_t element, std::vector<double>& points, std::vector<double>& second, int32_t& error) {
  points.clear();
  second.clear();
  Element* e = Find(nullptr, element, KROLegacyCloud, error);
  if (!e) return error;
  // Skips the leading value that iwqcpt returns, leaving 3 doubles per point.
  points.assign(e->record.begin() + 1, e->record.end());
  // The record holds a single set of coordinates, so both outputs receive the same one.
  second = points;
  return error = KROLegacyOk;
}

// The sizes are those of the record as written. CurveForm may lower multiplicities and drop
// repeated poles, so its form of the same curve can have fewer poles than are reported here.
int32_t gslnbc(NOVRAModel* model, int32_t element, int32_t& rational, int32_t& poleCount, int32_t& dimension,
               int32_t& degree, int32_t& knotCount, int32_t& flatLength, int32_t& error) {
  rational = poleCount = dimension = degree = knotCount = flatLength = 0;
  Element* e = Find(model, element, KROLegacyNurbsCurve, error);
  if (!e) return error;
  kro_legacy::NurbsCurveData d;
  // The assignment inside the test is intended: any non-zero code is stored and returned, with the
  // outputs still at their zeros.
  if ((error = kro_legacy::ReadNurbsCurve(e->record, 3, d))) return error;
  rational = d.rational ? 1 : 0;
  poleCount = d.poleCount;
  dimension = 3;
  degree = d.degree;
  knotCount = d.knotCount;
  // Length of the knot sequence with each knot repeated by its multiplicity: 4 poles of degree 3
  // give 4 + 3 + 1 = 8.
  flatLength = d.poleCount + d.degree + 1;
  return error = KROLegacyOk;
}

int32_t girnbc(NOVRAModel* model, int32_t element, std::vector<double>& poles, std::vector<double>& weights,
               int32_t& degree, std::vector<int32_t>& multiplicities, std::vector<double>& knots, double& start,
               double& end, int32_t& error) {
  poles.clear();
  weights.clear();
  multiplicities.clear();
  knots.clear();
  degree = 0;
  start = end = 0;
  Element* e = Find(model, element, KROLegacyNurbsCurve, error);
  if (!e) return error;
  kro_legacy::NurbsCurveData d;
  if ((error = kro_legacy::ReadNurbsCurve(e->record, 3, d))) return error;
  poles.assign(d.poles, d.poles + 3 * d.poleCount);
  // One weight per pole is given whether or not the curve is rational; gslnbc is what tells the
  // two apart.
  weights.assign(d.weights, d.weights + d.poleCount);
  knots.assign(d.knots, d.knots + d.knotCount);
  for (int32_t i = 0; i < d.knotCount; ++i) multiplicities.push_back(static_cast<int32_t>(d.multiplicities[i]));
  degree = d.degree;
  start = d.start;
  end = d.end;
  return error = KROLegacyOk;
}

// A knot of multiplicity m on a curve of degree p guarantees only p - m continuous derivatives, so
// the interior knots where that falls below the wanted continuity become cuts. The parameters come
// out strictly increasing, as gsclnc requires of its cuts.
int32_t contcn(int32_t continuity, int32_t degree, int32_t knotCount, const int32_t* multiplicities,
               const double* knots, int32_t& cutCount, std::vector<int32_t>& cutIndices,
               std::vector<double>& cutParams, int32_t& error) {
  cutCount = 0;
  cutIndices.clear();
  cutParams.clear();
  if (degree < 1 || knotCount < 2 || continuity < 0 || !multiplicities || !knots)
    return error = KROLegacyErrArgument;
  // The first and last knots are ends of the curve, never cuts, so the loop leaves them out; with
  // two knots it does not run and the result is empty.
  for (int32_t i = 1; i + 1 < knotCount; ++i) {
    if (!(knots[i] > knots[i - 1])) return error = KROLegacyErrKnots;
    if (multiplicities[i] < 1 || multiplicities[i] > degree + 1) return error = KROLegacyErrMultiplicity;
    // For degree 3 and continuity 2 the limit is 1: a simple knot passes and a double one is cut.
    // With continuity equal to the degree the limit is 0, so even simple knots are cut.
    if (multiplicities[i] > degree - continuity) {
      // Indices are given counting from 1, so the second knot, i = 1, is reported as 2.
      cutIndices.push_back(i + 1);
      cutParams.push_back(knots[i]);
    }
  }
  cutCount = static_cast<int32_t>(cutIndices.size());
  return error = KROLegacyOk;
}

int32_t gsclnc(NOVRAModel* model, int32_t element, int32_t mode, int32_t cutCount, const double* cutParams,
               int32_t& done, std::vector<int32_t>& pieces, int32_t& error) {
  done = 0;
  pieces.clear();
  ModelStore* store = nullptr;
  Element* e = Find(model, element, KROLegacyNurbsCurve, error, &store);
  if (!e) return error;
  kro_legacy::NurbsCurveData d;
  if ((error = kro_legacy::ReadNurbsCurve(e->record, 3, d))) return error;
  if (cutCount < 0 || (cutCount > 0 && !cutParams)) return error = KROLegacyErrArgument;
  // The whole curve over its knots is cut, whatever its limits.
  const double first = d.knots[0], last = d.knots[d.knotCount - 1];
  std::vector<double> cuts(cutParams, cutParams + cutCount);
  // Cuts must rise strictly and lie strictly inside the knot range. Over knots 0 to 1, the cuts
  // 0.25, 0.5 pass, while 0, 1 or a repeated 0.5 are refused; the negated tests refuse NaN as
  // well.
  for (int32_t i = 0; i < cutCount; ++i)
    if (!(cuts[i] > (i ? cuts[i - 1] : first)) || !(cuts[i] < last)) return error = KROLegacyErrArgument;
  std::vector<KROFrFNurbsMultiForm> forms;
  try {
    // CurveForm first brings interior knots of multiplicity degree + 1 down to the degree where
    // the two poles agree. A curve really broken at such a knot makes the kernel raise its error,
    // which becomes a return code here.
    forms = kro_legacy::CurveForm(d, 3).Explode(cuts);
  } catch (const KROErrorThrow&) {
    return error = KROLegacyErrArgument;
  }
  // Cuts closer than the geometric tolerance would make a piece of no length:
  // the caller counts one piece per interval, so such cuts are refused.
  if (forms.size() != static_cast<size_t>(cutCount) + 1) return error = KROLegacyErrArgument;
  // Every piece is made, or none.
  std::vector<int32_t> made;
  // The loop works from the forms alone and no longer reads e or d, since new elements are being
  // added to the model meanwhile.
  for (const KROFrFNurbsMultiForm& f : forms) {
    const KROKnotVector k = f.GetKnotVector();
    double s, t;
    f.GetLimits(s, t);
    // Kept in locals so that the pointers passed to the creation stay valid during the call.
    const std::vector<double> p = f.GetPoles(), w = f.GetWeights();
    std::vector<int32_t> m(k.GetMultiplicities().begin(), k.GetMultiplicities().end());
    int32_t piece = 0;
    KROLegacyMakeNurbsCurve(model, k.GetDegree(), f.GetNbPoles(), p.data(), f.IsRational() ? w.data() : nullptr,
                            k.GetNbKnots(), k.GetKnots().data(), m.data(), s, t, piece, error);
    if (error) {
      // If the third piece fails, the first two are erased again. The erasing reports into its own
      // variable, so the caller gets the error of the failed creation.
      int32_t ignored;
      for (int32_t n : made) gieras(model, n, ignored);
      return error;
    }
    made.push_back(piece);
  }
  // Set only once every piece exists, so done = 1 goes with cutCount + 1 numbers in curve order;
  // without cuts that is one new element for the whole curve.
  pieces = made;
  done = 1;
  return error = KROLegacyOk;
}

int32_t gslnbs(NOVRAModel* model, int32_t element, int32_t& rational, int32_t& countU, int32_t& countV,
               int32_t& degreeU, int32_t& degreeV, int32_t& knotCountU, int32_t& knotCountV, double limits[4],
               int32_t& error) {
  // The limits are not reset here: on an error the caller's four values stay as they were.
  rational = countU = countV = degreeU = degreeV = knotCountU = knotCountV = 0;
  Element* e = Find(model, element, KROLegacyNurbsSurface, error);
  if (!e) return error;
  kro_legacy::NurbsSurfaceData d;
  if ((error = kro_legacy::ReadNurbsSurface(e->record, d))) return error;
  rational = d.rational ? 1 : 0;
  countU = d.count[0];
  countV = d.count[1];
  degreeU = d.degree[0];
  degreeV = d.degree[1];
  knotCountU = d.knotCount[0];
  knotCountV = d.knotCount[1];
  for (int i = 0; i < 4; ++i) limits[i] = d.limits[i];
  return error = KROLegacyOk;
}

// Poles and weights keep the record's order, U running fastest, unlike the rows of constant u that
// SurfaceForm builds. With 4 poles along U, the pole u = 1, v = 2 has index 2 * 4 + 1 = 9, so its
// coordinates start at 27 and its weight is at 9.
int32_t girnbs(NOVRAModel* model, int32_t element, std::vector<double>& poles, std::vector<double>& weights,
               std::vector<double>& knotsU, std::vector<int32_t>& multsU, std::vector<double>& knotsV,
               std::vector<int32_t>& multsV, double limits[4], int32_t& error) {
  poles.clear();
  weights.clear();
  knotsU.clear();
  multsU.clear();
  knotsV.clear();
  multsV.clear();
  Element* e = Find(model, element, KROLegacyNurbsSurface, error);
  if (!e) return error;
  kro_legacy::NurbsSurfaceData d;
  if ((error = kro_legacy::ReadNurbsSurface(e->record, d))) return error;
  // Widened before multiplying, so that the product is not formed in 32 bits.
  const size_t n = static_cast<size_t>(d.count[0]) * static_cast<size_t>(d.count[1]);
  poles.assign(d.poles, d.poles + 3 * n);
  weights.assign(d.weights, d.weights + n);
  knotsU.assign(d.knots[0], d.knots[0] + d.knotCount[0]);
  knotsV.assign(d.knots[1], d.knots[1] + d.knotCount[1]);
  for (int32_t i = 0; i < d.knotCount[0]; ++i) multsU.push_back(static_cast<int32_t>(d.multiplicities[0][i]));
  for (int32_t i = 0; i < d.knotCount[1]; ++i) multsV.push_back(static_cast<int32_t>(d.multiplicities[1][i]));
  for (int i = 0; i < 4; ++i) limits[i] = d.limits[i];
  return error = KROLegacyOk;
}

int32_t gsntcc(NOVRAModel* model, int32_t element, int32_t& count, int32_t& error) {
  count = 0;
  Element* e = Find(model, element, KROLegacyComposite, error);
  if (!e) return error;
  // The number gsctcc expects as its count.
  count = static_cast<int32_t>(e->links.size());
  return error = KROLegacyOk;
}

// The numbers returned are those of fresh copies, not of the members themselves, so each
// successful call adds one element per link to the store.
int32_t gsctcc(NOVRAModel* model, int32_t element, int32_t count, std::vector<int32_t>& curves, int32_t& error) {
  curves.clear();
  ModelStore* store = nullptr;
  Element* e = Find(model, element, KROLegacyComposite, error, &store);
  if (!e) return error;
  if (count != static_cast<int32_t>(e->links.size())) return error = KROLegacyErrArgument;
  const std::vector<int32_t> links = e->links;  // copies below may move the table
  for (int32_t sub : links) {
    // Looked up anew on each pass, because the push_back below may move the elements; s must not
    // be used after it.
    const Element* s = store->Find(sub);
    if (!s) return error = KROLegacyErrLink;
    Element copy;
    // Element n sits at index n - 1 of the table, so the next number is the size plus one. It
    // holds only if nothing is added before the push_back.
    copy.number = static_cast<int32_t>(store->elements.size()) + 1;
    copy.type = s->type;
    copy.subtype = s->subtype;
    copy.userType = s->userType;
    copy.userSubtype = s->userSubtype;
    copy.visual = s->visual;
    copy.workspace = s->workspace;
    copy.record = s->record;
    copy.links = s->links;
    // The extras are opened for editing only if one of the four lists has something to copy.
    // Fields not set here, chains among them, keep the defaults of a new element, so the copy does
    // not join the member's chains.
    const kro_legacy::ElementExtras& extras = s->Extras();
    if (!extras.limits.empty() || !extras.blocks.empty() || !extras.descriptors.empty() || !extras.data.empty()) {
      kro_legacy::ElementExtras& to = copy.EditExtras();
      to.limits = extras.limits;
      to.blocks = extras.blocks;
      to.descriptors = extras.descriptors;
      to.data = extras.data;
    }
    store->elements.push_back(std::move(copy));
    // Read from the stored element, since copy has been moved from.
    curves.push_back(store->elements.back().number);
  }
  return error = KROLegacyOk;
}

// Position counts from 1 along the record. Any non-zero entry gives sense 1, a negative one
// included. Errors come back only as the return value, with sense left at 0.
int32_t ccvsen(int32_t element, int32_t position, int32_t& sense) {
  sense = 0;
  int32_t error;
  Element* e = Find(nullptr, element, KROLegacyComposite, error);
  if (!e) return error;
  if (position < 1 || position > static_cast<int32_t>(e->record.size())) return KROLegacyErrArgument;
  sense = e->record[static_cast<size_t>(position) - 1] != 0 ? 1 : 0;
  return KROLegacyOk;
}
