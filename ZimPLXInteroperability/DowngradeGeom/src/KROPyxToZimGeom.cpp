// Newer geometry written into an older model.
#include "KROPyxToZimGeom.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "KROCircle.h"
#include "KROCloudOfPoints.h"
#include "KROCone.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROCurve.h"
#include "KROCylinder.h"
#include "KRODowngradeErrors.h"
#include "KRODowngradeRoutines.h"
#include "KROEllipse.h"
#include "KROFittingOperators.h"
#include "KROFrFNurbsMultiForm.h"
#include "KROGeoFactory.h"
#include "KROKnotVector.h"
#include "KROLegacyBridge.h"
#include "KROLine.h"
#include "KROLegacyCreate.h"
#include "KROLegacyRoutines.h"
#include "KROMassProperties1D.h"
#include "KROMathConstants.h"
#include "KROMathTransformation.h"
#include "KRONurbsCurve.h"
#include "KRONurbsSurface.h"
#include "KROOffsetSurface.h"
#include "KROPCircle.h"
#include "KROPEllipse.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPoint.h"
#include "KROSphere.h"
#include "KROSurLimits.h"
#include "NOVRAModel.h"

namespace {

// Older routine codes this translation tells apart.
constexpr int32_t kPointTooSmall = 2052;
// TranslatePyxLine turns this code of gcwln into PyxToZimElementTooSmall instead of a creation
// error.
constexpr int32_t kNoLine = 2003;
// The one non-zero code of gssbsp that TranslatePyxGenericSurface lets pass: it goes on with the
// element number received.
constexpr int32_t kSurfaceAccepted = 2434;
// Exact-surface type codes.
constexpr int16_t kSphereType = 5;
constexpr int16_t kCylinderType = 7;
constexpr int16_t kConeType = 9;
// Flag of each cloud point.
constexpr unsigned char kCloudFlag = 0x55;

// Callers use the pointer they have just tested right after this call, so [[noreturn]] matters:
// Throw must not come back. File and line are those of the macro's place of use.
[[noreturn]] void RaiseInternal(unsigned id, const char* file, int line) {
  auto* error = new PyxToZimGeometryInternalError(id);
  error->Throw(file, line);
}

// The code goes out as the second error number with the sign it is given; TranslatePyxGenericCurve
// therefore turns the negated code of WriteCurve positive again first.
[[noreturn]] void RaiseCreation(int32_t code, const char* file, int line) {
  auto* error = new PyxToZimGeometryCreationError(PyxToZimMiscError);
  error->SetErrorNumbers(0, code);
  error->Throw(file, line);
}

// A macro and not a function, so that __FILE__ and __LINE__ name the failing check and not a
// helper.
#define KRO_PYXTOZIM_INTERNAL(id) RaiseInternal(id, __FILE__, __LINE__)
// The argument is evaluated once, since it is usually a call that makes an element. The odd local
// name matters: with a local called code, KRO_PYXTOZIM_CHECK(code) would initialise the variable
// from itself. The do/while keeps the macro one statement under an if.
#define KRO_PYXTOZIM_CHECK(code)                          \
  do {                                                    \
    const int32_t kroCode_ = (code);                      \
    if (kroCode_ != 0) RaiseCreation(kroCode_, __FILE__, __LINE__); \
  } while (0)

// Never answers null: an unknown number raises PyxToZimBadArgument, so the translators use the
// result unchecked.
NOVRAModel* ModelOf(int model) {
  NOVRAModel* m = NOVRAModel::FromNumber(model);
  if (!m) KRO_PYXTOZIM_INTERNAL(PyxToZimBadArgument);
  return m;
}

// The model's point tolerance, curve tolerance and size.
struct Tolerances {
  double point = 0.0;
  double curve = 0.0;
  double size = 0.0;
};

// A refused read raises, so the tolerances received are filled in. The routine also wants t4, t5
// and error as outputs; they are dropped here.
Tolerances ReadTolerances(NOVRAModel* m) {
  Tolerances t;
  double t4 = 0.0, t5 = 0.0;
  int32_t error = 0;
  KRO_PYXTOZIM_CHECK(girtol(m, t.point, t.curve, t.size, t4, t5, error));
  return t;
}

// The parameters a curve is written over: its limits or the ones given.
void Range(const KROCurve* curve, int relimit, const KROCrvParam* start, const KROCrvParam* end, double& t0,
           double& t1) {
  KROCrvLimits limits;
  curve->GetLimits(limits);
  t0 = limits.GetLowValue();
  t1 = limits.GetHighValue();
  // With relimit 0 the two pointers are not touched, which lets PyxToZimGeom pass null ones.
  // Otherwise both values replace the limits as they are, neither clamped nor put in order, so t0
  // may lie above t1.
  if (relimit) {
    if (!start || !end) KRO_PYXTOZIM_INTERNAL(PyxToZimBadArgument);
    t0 = start->GetParam();
    t1 = end->GetParam();
  }
}

// Axis array of the older conic routines: by coordinate, the origin's, the
// first direction's and the second direction's.
void AxisArray(const KROMathPoint& origin, const KROMathVector& first, const KROMathVector& second, double axis[9]) {
  const double o[3] = {origin.GetX(), origin.GetY(), origin.GetZ()};
  const double a[3] = {first.GetX(), first.GetY(), first.GetZ()};
  const double b[3] = {second.GetX(), second.GetY(), second.GetZ()};
  for (int k = 0; k < 3; ++k) {
    // Grouped by coordinate and not by vector: origin (1,2,3) with directions (1,0,0) and (0,1,0)
    // gives 1,1,0, 2,0,1, 3,0,0.
    axis[3 * k] = o[k];
    axis[3 * k + 1] = a[k];
    axis[3 * k + 2] = b[k];
  }
}

// The plane a pcurve's conic lies in: its support when a plane, the
// reference plane of an offset plane (d its offset); null otherwise or when
// the support's u and v are scaled unequally.
KROPlane* ConicPlane(const KROPCurve* pcurve, double& scale, double& offset) {
  KROSurface* support = pcurve->GetSurface();
  // Stays 0 for a support that is itself a plane, so callers can add offset times the normal in
  // both cases.
  offset = 0.0;
  KROPlane* plane = dynamic_cast<KROPlane*>(support);
  if (!plane) {
    if (auto* off = dynamic_cast<KROOffsetSurface*>(support)) {
      plane = dynamic_cast<KROPlane*>(off->GetBaseSurface());
      offset = off->GetOffsetValue();
    }
  }
  if (!plane) return nullptr;
  KROMathTransformation1D tu, tv;
  // Taken from the support itself and not from the reference plane, because the pcurve's radii and
  // centre are in the support's parameters.
  support->GetParamTransformations(tu, tv);
  scale = tu.GetMatrix1D();
  // Unequal scales would change the shape: with 2 in u and 1 in v, a circle of radius 5 becomes an
  // ellipse with half-axes 10 and 5. The caller then fits the curve. Written as a negated
  // comparison, so a NaN scale ends in the fitting too.
  if (!(std::fabs(tu.GetMatrix1D() - tv.GetMatrix1D()) < KROEpsg)) return nullptr;
  return plane;
}

// Angles of a conic over [t0, t1] of its parameters [p0, p1] spanning the
// angles [a0, a1], in degrees, the start reduced by 360 below the end.
void Angles(int relimit, double t0, double t1, double p0, double p1, double a0, double a1, double& start,
            double& end) {
  start = a0;
  end = a1;
  // Without relimit the conic's own angles stand. An empty parameter range also keeps them, which
  // avoids a division by zero.
  if (relimit && p1 != p0) {
    // Linear from parameter to angle, so it does not matter whether the parameter is an angle or a
    // length. Parameters 0 to 4 over a full turn put t0 = 3 at 270 degrees and t1 = 1 at 90.
    start = (t0 - p0) / (p1 - p0) * (a1 - a0) + a0;
    end = (t1 - p0) / (p1 - p0) * (a1 - a0) + a0;
  }
  start *= 180.0 / KROPI;
  end *= 180.0 / KROPI;
  // Keeps the arc running upwards across the seam: 270 to 90 becomes -90 to 90. One turn is taken
  // off, once, and equal angles stay as they are.
  if (end < start) start -= 360.0;
}

// Removes a NURBS made by a fitting unless it is the input itself.
struct FittedCurveGuard {
  KROGeoFactory* factory;
  KROGeometry* input;
  KROGeometry* fitted = nullptr;
  ~FittedCurveGuard() {
    // The fitting can answer the input itself when that is already NURBS, and the caller's
    // geometry must survive. Nothing is removed while fitted is null, that is before the fitting
    // has answered.
    if (fitted && fitted != input && factory) factory->Remove(fitted);
  }
};

// The full knot sequence of a knot vector.
std::vector<double> FullKnots(const KROKnotVector& kv) {
  // Each knot is repeated by its multiplicity: 0, 0.5 and 1 with multiplicities 4, 1 and 4 give
  // nine values. Knots are numbered from 1.
  std::vector<double> full;
  for (int i = 1; i <= kv.GetNbKnots(); ++i)
    for (int k = 0; k < kv.GetKnotMultiplicity(i); ++k) full.push_back(kv.GetKnot(i));
  return full;
}

// Answers the element number, or the routine's code negated, so that the caller can look into the
// failure before it raises. This rests on the codes being positive.
int32_t WriteCurve(NOVRAModel* m, KRONurbsCurve* nurbs, double t0, double t1) {
  const KROKnotVector kv = nurbs->GetKnotVector();
  const int d = nurbs->GetDegree();
  std::vector<double> poles;  // dimension values each
  std::vector<double> weights;
  for (int i = 1; i <= nurbs->GetNbPoles(); ++i) {
    const KROMathPoint p = nurbs->GetPole(i);
    poles.insert(poles.end(), {p.GetX(), p.GetY(), p.GetZ()});
    weights.push_back(nurbs->GetWeight(i));
  }
  const bool rational = nurbs->IsRational() != 0;
  // The form works on three coordinates per pole with the weights apart; a null weight pointer
  // makes it non-rational, and then fw below is not read.
  KROFrFNurbsMultiForm form(3, poles, kv, rational ? &weights : nullptr);
  std::vector<double> knots;
  std::vector<double> out;  // x, y, z, w per pole (w 0: 1)
  // More than two distinct knots means at least one interior knot, hence several arcs. A single
  // arc is written as it stands in the other branch.
  if (kv.GetNbKnots() > 2) {
    // Every interior knot at multiplicity d + 1: each arc its own d + 1
    // poles (the pole two arcs share is repeated).
    form.MultipleKnotInsertion();
    const KROKnotVector raised = form.GetKnotVector();
    const std::vector<double> fp = form.GetPoles();
    const std::vector<double> fw = form.GetWeights();
    std::vector<double> distinct;
    std::vector<int> mults;
    for (int i = 1; i <= raised.GetNbKnots(); ++i) {
      distinct.push_back(raised.GetKnot(i));
      mults.push_back(raised.GetKnotMultiplicity(i));
    }
    // Index of the next pole not yet written. The walk counts on the insertion leaving d + 1 poles
    // for the first arc and d new ones for each further arc.
    int pole = 0;
    auto push = [&](int index) {
      out.insert(out.end(), {fp[3 * index], fp[3 * index + 1], fp[3 * index + 2], rational ? fw[index] : 0.0});
    };
    for (int k = 0; k < mults[0]; ++k) knots.push_back(distinct[0]);
    // The first arc's poles.
    for (int k = 0; k <= d; ++k) push(pole++);
    // Degree 3 with knots 0, 0.5, 1 has 7 poles after the insertion. The first arc takes 0 to 3,
    // the second repeats 3 and takes 4 to 6: 8 poles. The knots are 4 + 4 + 4 = 12, which is 8
    // poles + degree + 1, as a B-spline needs.
    for (size_t i = 1; i + 1 < distinct.size(); ++i) {
      // The multiplicity of the raised vector is not used for interior knots: d + 1 is written,
      // one more than the insertion's shared pole stands for. Only the two end knots keep their
      // own.
      for (int k = 0; k < d + 1; ++k) knots.push_back(distinct[i]);
      // The next arc starts at the shared pole, repeated.
      push(pole - 1);
      for (int k = 0; k < d; ++k) push(pole++);
    }
    for (int k = 0; k < mults.back(); ++k) knots.push_back(distinct.back());
  } else {
    knots = FullKnots(kv);
    for (int i = 0; i < nurbs->GetNbPoles(); ++i)
      out.insert(out.end(), {poles[3 * i], poles[3 * i + 1], poles[3 * i + 2], rational ? weights[i] : 0.0});
  }
  int32_t element = 0, error = 0;
  // Knots and poles are those of the whole NURBS; t0 and t1 go beside them as the limits, so a
  // relimited curve is not cut. The pole count is the size over 4, for x, y, z and w.
  const int32_t code = gscbsp(m, d, knots.data(), static_cast<int32_t>(knots.size()), t0, t1,
                              static_cast<int32_t>(out.size() / 4), out.data(), element, error);
  return code != 0 ? -code : element;
}

// Attaches the exact description to a fitted surface and answers the same element, so the
// translators can return the call directly.
int32_t WriteExact(NOVRAModel* m, int32_t element, int16_t type, const std::vector<double>& rest) {
  std::vector<double> values(1, 0.0);
  unsigned char slot[sizeof(double)] = {};
  // The code fills the first two bytes of the slot and the other six stay zero. The resulting
  // double is only a carrier and means nothing as a number; KROPyxToZimExactType reads it back the
  // same way.
  std::memcpy(slot, &type, sizeof(type));
  std::memcpy(&values[0], slot, sizeof(double));
  values.insert(values.end(), rest.begin(), rest.end());
  // defdes and supdes receive an element number but no model, unlike the creating routines, so the
  // element is made current in its own model before them.
  m->EntityFromJele(element)->MakeCurrent();
  int32_t error = 0;
  KRO_PYXTOZIM_CHECK(defdes(element, KROPyxToZimExactDescriptor, static_cast<int32_t>(values.size()), values.data(),
                            error));
  // Nothing to remove is no failure.
  const int32_t code = supdes(element, KROPyxToZimRemovedDescriptor, 0, error);
  // The check macro would raise on any non-zero code, so the one that is tolerated is told apart
  // by hand.
  if (code != 0 && code != KROLegacyErrNoBlock) RaiseCreation(code, __FILE__, __LINE__);
  return element;
}

void Push(std::vector<double>& v, const KROMathPoint& p) { v.insert(v.end(), {p.GetX(), p.GetY(), p.GetZ()}); }
void Push(std::vector<double>& v, const KROMathVector& p) { v.insert(v.end(), {p.GetX(), p.GetY(), p.GetZ()}); }

}  // namespace

// The reverse of the packing in WriteExact: only the first two bytes count, so a value packed with
// 7 answers 7 whatever the double looks like.
int KROPyxToZimExactType(double first) {
  unsigned char slot[sizeof(double)];
  std::memcpy(slot, &first, sizeof(double));
  int16_t type = 0;
  std::memcpy(&type, slot, sizeof(type));
  return type;
}

int TranslatePyxCartesianPoint(KROGeometry* geometry, int& model) {
  auto* point = dynamic_cast<KROPoint*>(geometry);
  if (!point) KRO_PYXTOZIM_INTERNAL(PyxToZimBadArgument);
  NOVRAModel* m = ModelOf(model);
  double x, y, z;
  point->GetCoord(x, y, z);
  int32_t element = 0, error = 0;
  const int32_t code = giwpt(m, x, y, z, element, error);
  // This refusal has its own internal error, so it must be tested before the general check, which
  // would raise a creation error for it.
  if (code == kPointTooSmall) KRO_PYXTOZIM_INTERNAL(PyxToZimPointTooSmall);
  KRO_PYXTOZIM_CHECK(code);
  return element;
}

int TranslatePyxPlane(KROGeometry* geometry, int& model) {
  KROPlane* plane = dynamic_cast<KROPlane*>(geometry);
  if (!plane) {
    // PyxToZimGeom sends only a KROPlane here, so this branch serves direct callers. One level of
    // offset is followed: an offset whose base is not itself a plane ends in PyxToZimBadArgument.
    if (auto* off = dynamic_cast<KROOffsetSurface*>(geometry)) {
      // The plane the offset stands for: its reference moved along its normal.
      if (auto* base = dynamic_cast<KROPlane*>(off->GetBaseSurface())) {
        const KROMathPlane p = base->GetMathPlane();
        const KROMathVector n(p.GetNormal().GetX(), p.GetNormal().GetY(), p.GetNormal().GetZ());
        // The origin moves and the directions stay: origin (0,0,0), normal (0,0,1) and offset 5
        // give a plane through (0,0,5).
        const KROMathPoint o = p.GetOrigin() + off->GetOffsetValue() * n;
        NOVRAModel* m = ModelOf(model);
        const double origin[3] = {o.GetX(), o.GetY(), o.GetZ()};
        const KROMathDirection& a = p.GetFirstDirection();
        const KROMathDirection& b = p.GetSecondDirection();
        const double first[3] = {a.GetX(), a.GetY(), a.GetZ()};
        const double second[3] = {b.GetX(), b.GetY(), b.GetZ()};
        int32_t element = 0, error = 0;
        KRO_PYXTOZIM_CHECK(gcwpln(m, origin, first, second, element, error));
        // modtys takes the element number alone, so the element is made current before its type
        // modifier is set.
        m->EntityFromJele(element)->MakeCurrent();
        KRO_PYXTOZIM_CHECK(modtys(element, 1));
        return element;
      }
    }
    KRO_PYXTOZIM_INTERNAL(PyxToZimBadArgument);
  }
  NOVRAModel* m = ModelOf(model);
  const KROMathPlane p = plane->GetMathPlane();
  const double origin[3] = {p.GetOrigin().GetX(), p.GetOrigin().GetY(), p.GetOrigin().GetZ()};
  const double first[3] = {p.GetFirstDirection().GetX(), p.GetFirstDirection().GetY(), p.GetFirstDirection().GetZ()};
  const double second[3] = {p.GetSecondDirection().GetX(), p.GetSecondDirection().GetY(),
                            p.GetSecondDirection().GetZ()};
  int32_t element = 0, error = 0;
  KRO_PYXTOZIM_CHECK(gcwpln(m, origin, first, second, element, error));
  m->EntityFromJele(element)->MakeCurrent();
  KRO_PYXTOZIM_CHECK(modtys(element, 1));
  return element;
}

int TranslatePyxCloudOfPoints(KROGeometry* geometry, int& model) {
  auto* cloud = dynamic_cast<KROCloudOfPoints*>(geometry);
  if (!cloud) KRO_PYXTOZIM_INTERNAL(PyxToZimMiscError);
  NOVRAModel* m = ModelOf(model);
  std::vector<float> x, y, z;
  // Sets are numbered from 1. Their points are run together into one older cloud, in set order,
  // and the division into sets is not written.
  for (int s = 1; s <= cloud->GetNbSets(); ++s) {
    for (const KROMathPoint& p : cloud->GetSet(s).GetPoints()) {
      // The older cloud routine takes single precision, so coordinates are rounded here and the
      // box below is built from the rounded values, which keeps it in step with them.
      x.push_back(static_cast<float>(p.GetX()));
      y.push_back(static_cast<float>(p.GetY()));
      z.push_back(static_cast<float>(p.GetZ()));
    }
  }
  const int32_t n = static_cast<int32_t>(x.size());
  // Must come before the box, which is seeded from the first point.
  if (n < 1) KRO_PYXTOZIM_INTERNAL(PyxToZimMiscError);
  // The three minima, then the three maxima: points (1,5,0) and (3,2,0) give 1,2,0, 3,5,0.
  // Starting from a real point and not from zero keeps the origin out of the box.
  float box[6] = {x[0], y[0], z[0], x[0], y[0], z[0]};
  for (int32_t i = 0; i < n; ++i) {
    const float c[3] = {x[i], y[i], z[i]};
    for (int k = 0; k < 3; ++k) {
      box[k] = std::fmin(box[k], c[k]);
      box[k + 3] = std::fmax(box[k + 3], c[k]);
    }
  }
  const std::vector<unsigned char> flags(static_cast<size_t>(n), kCloudFlag);
  const float step = static_cast<float>(cloud->GetStep());
  int32_t element = 0, error = 0;
  KRO_PYXTOZIM_CHECK(
      gcwcpt(m, 0, n, x.data(), y.data(), z.data(), box, 1, 1, 0, flags.data(), step, element, error));
  return element;
}

int TranslatePyxLine(KROGeoFactory* factory, KROGeometry* geometry, int& model, int& relimit,
                     const KROCrvParam*& start, const KROCrvParam*& end) {
  if (auto* pline = dynamic_cast<KROPLine*>(geometry)) {
    auto* plane = dynamic_cast<KROPlane*>(pline->GetSurface());
    // A straight line in the parameters of another surface is in general curved in space. Unlike
    // the conics, a line on an offset surface is fitted too, even when the base is a plane.
    if (!plane) return TranslatePyxGenericCurve(factory, geometry, model, relimit, start, end);
    NOVRAModel* m = ModelOf(model);
    double t0, t1;
    Range(pline, relimit, start, end, t0, t1);
    // A line in a plane's parameters is straight in space, so its two end points define it fully.
    // They are not clamped to the model size, as the ends of a space line are.
    const KROMathPoint a = plane->EvalPoint(pline->EvalSurParam(t0));
    const KROMathPoint b = plane->EvalPoint(pline->EvalSurParam(t1));
    const double first[3] = {a.GetX(), a.GetY(), a.GetZ()};
    const double second[3] = {b.GetX(), b.GetY(), b.GetZ()};
    int32_t element = 0, error = 0;
    const int32_t code = gcwln(m, first, 1, second, 1, element, error);
    // No line through the points (the store answers a zero direction, or
    // points closer than its point tolerance).
    if (code == kNoLine || code == KROLegacyErrDirection || code == KROLegacyErrDegenerate)
      KRO_PYXTOZIM_INTERNAL(PyxToZimElementTooSmall);
    KRO_PYXTOZIM_CHECK(code);
    return element;
  }
  auto* line = dynamic_cast<KROLine*>(geometry);
  if (!line) KRO_PYXTOZIM_INTERNAL(PyxToZimBadArgument);
  NOVRAModel* m = ModelOf(model);
  double t0, t1;
  Range(line, relimit, start, end, t0, t1);
  const Tolerances tol = ReadTolerances(m);
  // Each end is limited on its outer side only: with a size of 10000, a line from -1e6 to 50 is
  // written from -10000 to 50.
  if (t0 < -tol.size) t0 = -tol.size;
  if (t1 > tol.size) t1 = tol.size;
  const KROMathPoint o = line->GetOrigin();
  const KROMathDirection d = line->GetDirection();
  // The routine's order is the two parameters, the direction, then the origin.
  const double record[8] = {t0, t1, d.GetX(), d.GetY(), d.GetZ(), o.GetX(), o.GetY(), o.GetZ()};
  int32_t element = 0, error = 0;
  KRO_PYXTOZIM_CHECK(giwln(m, record, element, error));
  return element;
}

int TranslatePyxCircle(KROGeoFactory* factory, KROGeometry* geometry, int& model, int& relimit,
                       const KROCrvParam*& start, const KROCrvParam*& end) {
  double radius = 0.0, a0 = 0.0, a1 = 0.0;
  KROMathPoint origin, centre;
  KROMathVector first, second;
  KROCurve* curve = nullptr;
  if (auto* pcircle = dynamic_cast<KROPCircle*>(geometry)) {
    double scale = 1.0, offset = 0.0;
    KROPlane* plane = ConicPlane(pcircle, scale, offset);
    if (!plane) return TranslatePyxGenericCurve(factory, geometry, model, relimit, start, end);
    // The radius is in the support's parameters, so it takes the scale to become a length in
    // space. The angles need none, since ConicPlane lets only equal scales through.
    radius = pcircle->GetRadius() * scale;
    a0 = pcircle->GetStartAngle();
    a1 = pcircle->GetEndAngle();
    const KROMathPlane p = plane->GetMathPlane();
    const KROMathVector n(p.GetNormal().GetX(), p.GetNormal().GetY(), p.GetNormal().GetZ());
    // The reference plane of an offset surface lies offset away from the curve, so its origin is
    // moved along the normal; the directions are the same on both.
    origin = p.GetOrigin() + offset * n;
    first = KROMathVector(p.GetFirstDirection().GetX(), p.GetFirstDirection().GetY(), p.GetFirstDirection().GetZ());
    second =
        KROMathVector(p.GetSecondDirection().GetX(), p.GetSecondDirection().GetY(), p.GetSecondDirection().GetZ());
    // Evaluated on the support and not on plane: for an offset surface the result already contains
    // the offset, which must not be added again.
    centre = pcircle->GetSurface()->EvalPoint(pcircle->GetCenter());
    curve = pcircle;
  } else if (auto* circle = dynamic_cast<KROCircle*>(geometry)) {
    radius = circle->GetRadius();
    a0 = circle->GetStartAngle();
    a1 = circle->GetEndAngle();
    const KROMathAxis axis = circle->GetAxis();
    origin = axis.GetOrigin();
    centre = axis.GetOrigin();
    const KROMathDirection& f = axis.GetFirstDirection();
    const KROMathDirection& s = axis.GetSecondDirection();
    first = KROMathVector(f.GetX(), f.GetY(), f.GetZ());
    second = KROMathVector(s.GetX(), s.GetY(), s.GetZ());
    curve = circle;
  } else {
    KRO_PYXTOZIM_INTERNAL(PyxToZimBadArgument);
  }
  NOVRAModel* m = ModelOf(model);
  double t0, t1;
  Range(curve, relimit, start, end, t0, t1);
  // Range may have replaced t0 and t1 by the given parameters, and Angles needs the circle's own
  // limits as the scale to place them on.
  KROCrvLimits own;
  curve->GetLimits(own);
  double s0, s1;
  Angles(relimit, t0, t1, own.GetLowValue(), own.GetHighValue(), a0, a1, s0, s1);
  double axis[9];
  AxisArray(origin, first, second, axis);
  const double c[3] = {centre.GetX(), centre.GetY(), centre.GetZ()};
  int32_t element = 0, error = 0;
  KRO_PYXTOZIM_CHECK(giwcir(m, axis, c, radius, s0, s1, element, error));
  return element;
}

int TranslatePyxEllipse(KROGeoFactory* factory, KROGeometry* geometry, int& model, int& relimit,
                        const KROCrvParam*& start, const KROCrvParam*& end) {
  double major = 0.0, minor = 0.0, rotation = 0.0, a0 = 0.0, a1 = 0.0;
  KROMathPoint origin, centre;
  KROMathVector first, second;
  KROCurve* curve = nullptr;
  if (auto* pellipse = dynamic_cast<KROPEllipse*>(geometry)) {
    double scale = 1.0, offset = 0.0;
    KROPlane* plane = ConicPlane(pellipse, scale, offset);
    if (!plane) return TranslatePyxGenericCurve(factory, geometry, model, relimit, start, end);
    major = pellipse->GetMajorRadius() * scale;
    minor = pellipse->GetMinorRadius() * scale;
    // The parameter is the major radius times the angle.
    KROCrvLimits own;
    pellipse->GetLimits(own);
    // Divided by the radius before scaling, because the limits are in the pcurve's own units: a
    // major radius of 10 and limits 0 to 15.708 give 0 to about 1.5708, a quarter turn.
    a0 = own.GetLowValue() / pellipse->GetMajorRadius();
    a1 = own.GetHighValue() / pellipse->GetMajorRadius();
    // Angle of the ellipse's axes within the plane, whose directions are passed unturned. For a
    // space ellipse the rotation stays 0 and the directions of its own axis are passed.
    rotation = pellipse->GetAxisAngle();
    const KROMathPlane p = plane->GetMathPlane();
    const KROMathVector n(p.GetNormal().GetX(), p.GetNormal().GetY(), p.GetNormal().GetZ());
    origin = p.GetOrigin() + offset * n;
    first = KROMathVector(p.GetFirstDirection().GetX(), p.GetFirstDirection().GetY(), p.GetFirstDirection().GetZ());
    second =
        KROMathVector(p.GetSecondDirection().GetX(), p.GetSecondDirection().GetY(), p.GetSecondDirection().GetZ());
    centre = pellipse->GetSurface()->EvalPoint(pellipse->GetCenter());
    curve = pellipse;
  } else if (auto* ellipse = dynamic_cast<KROEllipse*>(geometry)) {
    major = ellipse->GetMajorRadius();
    minor = ellipse->GetMinorRadius();
    a0 = ellipse->GetStartAngle();
    a1 = ellipse->GetEndAngle();
    const KROMathAxis axis = ellipse->GetAxis();
    origin = axis.GetOrigin();
    centre = axis.GetOrigin();
    const KROMathDirection& f = axis.GetFirstDirection();
    const KROMathDirection& s = axis.GetSecondDirection();
    first = KROMathVector(f.GetX(), f.GetY(), f.GetZ());
    second = KROMathVector(s.GetX(), s.GetY(), s.GetZ());
    curve = ellipse;
  } else {
    KRO_PYXTOZIM_INTERNAL(PyxToZimBadArgument);
  }
  NOVRAModel* m = ModelOf(model);
  double t0, t1;
  Range(curve, relimit, start, end, t0, t1);
  KROCrvLimits own;
  curve->GetLimits(own);
  double s0, s1;
  Angles(relimit, t0, t1, own.GetLowValue(), own.GetHighValue(), a0, a1, s0, s1);
  double axis[9];
  AxisArray(origin, first, second, axis);
  const double c[3] = {centre.GetX(), centre.GetY(), centre.GetZ()};
  int32_t element = 0, error = 0;
  // The older ellipse takes its rotation in radians.
  KRO_PYXTOZIM_CHECK(giwell(m, axis, c, major, minor, rotation, s0, s1, element, error));
  return element;
}

int TranslatePyxGenericCurve(KROGeoFactory* factory, KROGeometry* geometry, int& model, int& relimit,
                             const KROCrvParam*& start, const KROCrvParam*& end) {
  auto* curve = dynamic_cast<KROCurve*>(geometry);
  if (!curve) KRO_PYXTOZIM_INTERNAL(PyxToZimBadArgument);
  NOVRAModel* m = ModelOf(model);
  const Tolerances tol = ReadTolerances(m);
  // Declared outside the block of the operator, so the operator is gone before the NURBS it made
  // is removed.
  FittedCurveGuard guard{factory, geometry};
  double t0, t1;
  Range(curve, relimit, start, end, t0, t1);
  KRONurbsCurve* nurbs = nullptr;
  {
    // The operator is given back through its Remove method, hence the deleter in place of a plain
    // delete.
    std::unique_ptr<KROCrvFittingToNurbsCrv, void (*)(KROCrvFittingToNurbsCrv*)> op(
        CreateCrvFittingToNurbsCrv(factory, curve, tol.curve, 0, 1), [](KROCrvFittingToNurbsCrv* o) { o->Remove(); });
    op->SetC2Continuity();
    op->SetMaxDegree(0);
    op->SetParametrisationKept();
    op->SetTolerance(tol.curve);
    op->Run();
    nurbs = op->GetNurbsCurve();
    guard.fitted = nurbs;
    // The given parameters belong to the input curve while the poles and knots belong to the
    // fitted one. The mapping needs the finished fitting, so it comes after Run and before the
    // operator is released.
    t0 = op->MapParameter(t0);
    t1 = op->MapParameter(t1);
  }
  const int32_t written = WriteCurve(m, nurbs, t0, t1);
  // The length is computed only after a refusal, to choose the error: shorter than the point
  // tolerance is an element too small, anything else carries the routine's own code.
  if (written < 0) {
    std::unique_ptr<KROMassProperties1D> length(KRODynCreateMassProperties1D(curve));
    if (length->GetLength() < tol.point) KRO_PYXTOZIM_INTERNAL(PyxToZimElementTooSmall);
    RaiseCreation(-written, __FILE__, __LINE__);
  }
  return written;
}

int TranslatePyxGenericSurface(KROGeoFactory* factory, KROGeometry* geometry, int& model, KRONurbsSurface*& fitted) {
  // Cleared before anything can raise, so that a failure leaves the caller with null and not with
  // an old pointer.
  fitted = nullptr;
  auto* surface = dynamic_cast<KROSurface*>(geometry);
  if (!surface) KRO_PYXTOZIM_INTERNAL(PyxToZimBadArgument);
  NOVRAModel* m = ModelOf(model);
  const Tolerances tol = ReadTolerances(m);
  // The fitted surface goes with a failure: the caller never sees it.
  struct Dismissable {
    KROGeoFactory* factory;
    KROGeometry* input;
    KRONurbsSurface*& fitted;
    bool keep = false;
    ~Dismissable() {
      // fitted is a reference to the caller's pointer, so the next line clears it there. A NURBS
      // input stays in the factory: it may be the fitting's own answer.
      if (!keep && fitted && fitted != input && factory) factory->Remove(fitted);
      if (!keep) fitted = nullptr;
    }
  } guard{factory, geometry, fitted};
  {
    std::unique_ptr<KROSurFittingToNurbsSur, void (*)(KROSurFittingToNurbsSur*)> op(
        CreateSurFittingToNurbsSur(factory, surface, tol.curve, 0, 1), [](KROSurFittingToNurbsSur* o) { o->Remove(); });
    op->SetC2Continuity();
    op->SetParametrisationKept();
    op->SetTolerance(tol.curve);
    op->Run();
    fitted = op->GetNurbsSurface();
  }
  const KROKnotVector ku = fitted->GetUKnotVector(), kv = fitted->GetVKnotVector();
  const std::vector<double> fu = FullKnots(ku), fv = FullKnots(kv);
  const int nu = fitted->GetNbUPoles(), nv = fitted->GetNbVPoles();
  const bool rational = fitted->IsRational() != 0;
  std::vector<double> poles;
  for (int j = 1; j <= nv; ++j) {
    // u runs fastest, four values per pole: with nu = 4, pole (2,3) is the tenth, at value 36. The
    // weight 0 marks a non-rational surface, as for curves.
    for (int i = 1; i <= nu; ++i) {
      const KROMathPoint p = fitted->GetPole(i, j);
      poles.insert(poles.end(), {p.GetX(), p.GetY(), p.GetZ(), rational ? fitted->GetWeight(i, j) : 0.0});
    }
  }
  int32_t element = 0, error = 0;
  // The limits passed are the ends of the knot vectors, so the surface is written over its whole
  // fitted range. Its knots go out with the multiplicities the fitting gave; no arcs are separated
  // as WriteCurve does.
  const int32_t code = gssbsp(m, ku.GetDegree(), kv.GetDegree(), fu.data(), fv.data(), fu.front(), fu.back(),
                              fv.front(), fv.back(), static_cast<int32_t>(fu.size()), static_cast<int32_t>(fv.size()),
                              nu, nv, poles.data(), element, error);
  if (code != 0 && code != kSurfaceAccepted) RaiseCreation(code, __FILE__, __LINE__);
  KRO_PYXTOZIM_CHECK(gicsho(m, element, 0));
  // Set only once the older element is complete, so an error in any step above takes the fitted
  // surface away.
  guard.keep = true;
  return element;
}

namespace {

// The surface's current limits.
void Limits(const KROSurface* surface, double& u0, double& u1, double& v0, double& v1) {
  KROSurLimits limits;
  surface->GetLimits(limits);
  u0 = limits.GetLow().GetU();
  v0 = limits.GetLow().GetV();
  u1 = limits.GetHigh().GetU();
  v1 = limits.GetHigh().GetV();
}

// Only changes the type, for Push and for arithmetic with points; nothing is normalised here.
KROMathVector Unit(const KROMathDirection& d) { return KROMathVector(d.GetX(), d.GetY(), d.GetZ()); }

}  // namespace

int TranslatePyxSphere(KROGeoFactory* factory, KROGeometry* geometry, int& model, KRONurbsSurface*& fitted) {
  auto* sphere = dynamic_cast<KROSphere*>(geometry);
  if (!sphere) KRO_PYXTOZIM_INTERNAL(PyxToZimBadArgument);
  // The fitted surface comes first because the exact description is attached to its element. The
  // cast above has already refused other kinds, so no element is made for them.
  const int32_t element = TranslatePyxGenericSurface(factory, geometry, model, fitted);
  const double r = sphere->GetRadius();
  double u0, u1, v0, v1;
  Limits(sphere, u0, u1, v0, v1);
  const KROMathAxis axis = sphere->GetAxis();
  std::vector<double> v;
  Push(v, axis.GetOrigin());
  v.insert(v.end(), {r, r});
  Push(v, Unit(axis.GetThirdDirection()));
  Push(v, Unit(axis.GetFirstDirection()));
  // u and v are lengths on the sphere, so dividing by r gives angles. v / r counts from the
  // equator and the description from the pole, which swaps the two ends: with r = 2 and v from 0
  // to pi, the angles are 0 to pi/2.
  v.insert(v.end(), {u0 / r, u1 / r, KROPI / 2.0 - v1 / r, KROPI / 2.0 - v0 / r});
  return WriteExact(ModelOf(model), element, kSphereType, v);
}

int TranslatePyxCylinder(KROGeoFactory* factory, KROGeometry* geometry, int& model, KRONurbsSurface*& fitted) {
  auto* cylinder = dynamic_cast<KROCylinder*>(geometry);
  if (!cylinder) KRO_PYXTOZIM_INTERNAL(PyxToZimBadArgument);
  const int32_t element = TranslatePyxGenericSurface(factory, geometry, model, fitted);
  const double r = cylinder->GetRadius();
  double u0, u1, h1, h2;
  Limits(cylinder, u0, u1, h1, h2);
  const KROMathAxis axis = cylinder->GetAxis();
  const KROMathVector z = Unit(axis.GetThirdDirection());
  std::vector<double> v;
  // The description holds the centres of the two end circles, not an origin and a height: limits 2
  // and 12 on the z axis through (0,0,0) give (0,0,2) and (0,0,12).
  Push(v, axis.GetOrigin() + h1 * z);
  Push(v, axis.GetOrigin() + h2 * z);
  // One radius per end circle, both equal here. The cone fills the same places with two different
  // ones, so both kinds share one layout of 13 values after the type code.
  v.insert(v.end(), {r, r});
  Push(v, Unit(axis.GetFirstDirection()));
  v.insert(v.end(), {u0 / r, u1 / r});
  return WriteExact(ModelOf(model), element, kCylinderType, v);
}

int TranslatePyxCone(KROGeoFactory* factory, KROGeometry* geometry, int& model, KRONurbsSurface*& fitted) {
  auto* cone = dynamic_cast<KROCone*>(geometry);
  if (!cone) KRO_PYXTOZIM_INTERNAL(PyxToZimBadArgument);
  const int32_t element = TranslatePyxGenericSurface(factory, geometry, model, fitted);
  const double r0 = cone->GetRadius(), alpha = cone->GetHalfAngle();
  double u0, u1, a, b;
  Limits(cone, u0, u1, a, b);
  // u is r0 times the angle, or the angle itself on a cone whose radius at
  // the axis origin vanishes.
  const double resolution = factory ? factory->GetResolution() : 0.0;
  // A vanishing r0 cannot be divided by, and u is already the angle then, so the scale is 1.
  // Without a factory the threshold is 0.
  const double scale = r0 > resolution ? r0 : 1.0;
  const KROMathAxis axis = cone->GetAxis();
  const KROMathVector z = Unit(axis.GetThirdDirection());
  // v is a length along the slanted side: its sine part changes the radius and its cosine part is
  // the height. With r0 = 10, a half angle of 30 degrees and v from 0 to 20, the radii are 10 and
  // 20 and the heights 0 and about 17.32.
  const double r1 = r0 + a * std::sin(alpha);
  const double r2 = r1 + (b - a) * std::sin(alpha);
  std::vector<double> v;
  Push(v, axis.GetOrigin() + (a * std::cos(alpha)) * z);
  Push(v, axis.GetOrigin() + (b * std::cos(alpha)) * z);
  v.insert(v.end(), {r1, r2});
  Push(v, Unit(axis.GetFirstDirection()));
  v.insert(v.end(), {u0 / scale, u1 / scale});
  return WriteExact(ModelOf(model), element, kConeType, v);
}

KROGeometry* PyxToZimGeom(KROGeoFactory* factory, KROGeometry* geometry, KROGeoFactory* zimContainer, int& element) {
  element = 0;
  if (!geometry || !zimContainer) KRO_PYXTOZIM_INTERNAL(PyxToZimBadArgument);
  // A number of 0 means that no older model stands behind the container; this is refused before
  // any translator runs.
  int model = GetNOVRAMnum(zimContainer);
  if (model == 0) KRO_PYXTOZIM_INTERNAL(PyxToZimBadArgument);
  int relimit = 0;
  // Handed over as both start and end. With relimit 0 Range does not read it, so null is enough.
  const KROCrvParam* none = nullptr;
  const char* name = nullptr;
  KRONurbsSurface* fitted = nullptr;
  int made = 0;
  bool surface = false;
  // The order of the tests matters: a line or conic is also a KROCurve and a sphere also a
  // KROSurface, so the general kinds come after the special ones, which would otherwise all be
  // fitted. Each branch also names the interface to bind.
  if (dynamic_cast<KROPoint*>(geometry)) {
    made = TranslatePyxCartesianPoint(geometry, model);
    name = "KROPoint";
  } else if (dynamic_cast<KROLine*>(geometry) || dynamic_cast<KROPLine*>(geometry)) {
    made = TranslatePyxLine(factory, geometry, model, relimit, none, none);
    name = "KROLine";
  } else if (dynamic_cast<KROCircle*>(geometry) || dynamic_cast<KROPCircle*>(geometry)) {
    made = TranslatePyxCircle(factory, geometry, model, relimit, none, none);
    name = "KROCircle";
  } else if (dynamic_cast<KROEllipse*>(geometry) || dynamic_cast<KROPEllipse*>(geometry)) {
    made = TranslatePyxEllipse(factory, geometry, model, relimit, none, none);
    name = "KROEllipse";
  } else if (dynamic_cast<KROCurve*>(geometry)) {
    made = TranslatePyxGenericCurve(factory, geometry, model, relimit, none, none);
    name = "KROCurve";
  } else if (dynamic_cast<KROCloudOfPoints*>(geometry)) {
    made = TranslatePyxCloudOfPoints(geometry, model);
    name = "KROCloudOfPoints";
  } else if (dynamic_cast<KROPlane*>(geometry)) {
    made = TranslatePyxPlane(geometry, model);
    name = "KROPlane";
  } else if (dynamic_cast<KROSphere*>(geometry)) {
    surface = true;
    made = TranslatePyxSphere(factory, geometry, model, fitted);
    name = "KROSphere";
  } else if (dynamic_cast<KROCylinder*>(geometry)) {
    surface = true;
    made = TranslatePyxCylinder(factory, geometry, model, fitted);
    name = "KROCylinder";
  } else if (dynamic_cast<KROCone*>(geometry)) {
    surface = true;
    made = TranslatePyxCone(factory, geometry, model, fitted);
    name = "KROCone";
  } else if (dynamic_cast<KROSurface*>(geometry)) {
    surface = true;
    made = TranslatePyxGenericSurface(factory, geometry, model, fitted);
    name = "KROSurface";
  } else {
    KRO_PYXTOZIM_INTERNAL(PyxToZimUnknownGeometry);
  }
  // The fitted surface was needed only to write the older one, so it is removed here, unless the
  // fitting answered the input itself.
  if (surface && fitted && fitted != geometry && factory) factory->Remove(fitted);
  // Set only after the translation, so the number stays 0 when an error is raised. It is set even
  // if the binding below answers null.
  element = made;
  // Under the interface of its kind, else (the older element answers only
  // the general one) as geometry.
  if (KROBaseUnknown* bound = NOVRABindInterface(made, name, model)) {
    KROGeometry* geometryView = dynamic_cast<KROGeometry*>(bound);
    if (geometryView) return geometryView;
    // This reference is not handed to the caller, so it is given back before the element is bound
    // again under the general interface.
    bound->Release();
  }
  return static_cast<KROGeometry*>(NOVRABindInterface(made, KROGeometry::ClassName(), model));
}
