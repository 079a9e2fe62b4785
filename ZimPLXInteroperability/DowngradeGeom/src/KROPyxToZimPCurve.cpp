// Newer pcurves written as older edges.
#include "KROPyxToZimPCurve.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "KROCrvLimits.h"
#include "KRODowngradeErrors.h"
#include "KRODowngradeRoutines.h"
#include "KROFittingOperators.h"
#include "KROFrFNurbsMultiForm.h"
#include "KROGeoFactory.h"
#include "KROKnotVector.h"
#include "KROCircle.h"
#include "KROEllipse.h"
#include "KROLegacyBridge.h"
#include "KROLegacyCreate.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyTypes.h"
#include "KROMassProperties1D.h"
#include "KRONurbsCurve.h"
#include "KROMathPoint2D.h"
#include "KROMathTransformation.h"
#include "KROPCircle.h"
#include "KROPEllipse.h"
#include "KROLine.h"
#include "KROPLine.h"
#include "KROPyxToZimGeom.h"
#include "KROPNurbs.h"
#include "KROSurface.h"
#include "NOVRAModel.h"

namespace {

// Knot count past which the fitting is told the pcurve has many knots.
constexpr int kManyKnots = 50;
// Share of the model's curve tolerance the fitting starts from.
constexpr double kFittingShare = 0.1;
// Older codes of a pcurve too small to make an edge of.
constexpr int32_t kTooSmallA = 2437;
constexpr int32_t kTooSmallB = 2997;

// Throw does not come back, so a caller may go on after its test as if the argument were good,
// with no return value to check.
[[noreturn]] void RaiseInternal(unsigned id, const char* file, int line) {
  auto* error = new PyxToZimGeometryInternalError(id);
  error->Throw(file, line);
}

// The older store's code travels as the second error number, the first staying 0, so whoever
// catches the error can still tell which older call failed and why.
[[noreturn]] void RaiseCreation(int32_t code, const char* file, int line) {
  auto* error = new PyxToZimGeometryCreationError(PyxToZimMiscError);
  error->SetErrorNumbers(0, code);
  error->Throw(file, line);
}

// Turns a model number into the model and raises a bad argument when there is none, so callers
// never test the result for null.
NOVRAModel* ModelOf(int model) {
  NOVRAModel* m = NOVRAModel::FromNumber(model);
  if (!m) RaiseInternal(PyxToZimBadArgument, __FILE__, __LINE__);
  return m;
}

// Has a side effect: the support's entity is made current and stays so. lectyp is given the
// element alone, with no model, so the entity must be made current before the type is read.
int32_t SupportType(NOVRAModel* m, int support) {
  NOVRAEntity* entity = m->EntityFromJele(support);
  if (!entity) RaiseInternal(PyxToZimBadArgument, __FILE__, __LINE__);
  entity->MakeCurrent();
  int32_t type = 0, subtype = 0;
  lectyp(support, type, subtype);
  return type;
}

// Restores a pcurve's limits when the fitting ends, also on error.
struct LimitsKeeper {
  // Null means there is nothing to restore. It is set only once the limits have been saved, so an
  // error in reading them cannot write back empty ones.
  KROPCurve* pcurve = nullptr;
  KROCrvLimits saved;
  ~LimitsKeeper() {
    if (pcurve) pcurve->SetLimits(saved);
  }
};

// Removes what the fitting made, also on error.
struct FittingCleanup {
  KROGeoFactory* factory = nullptr;
  KROCrvFittingToNurbsCrv* op = nullptr;
  KROGeometry* input = nullptr;
  KROGeometry* made = nullptr;
  KROGeometry* madeSpace = nullptr;
  // The operator goes first, then its results. The fitting may hand back the very pcurve it was
  // given, and the comparison with the input keeps the caller's own geometry from being removed.
  ~FittingCleanup() {
    if (op) op->Remove();
    if (made && made != input && factory) factory->Remove(made);
    if (madeSpace && madeSpace != input && factory) factory->Remove(madeSpace);
  }
};

// The knot data of an older NURBS surface's record (degree U, degree V,
// pole counts, knot counts, rational flag, limits, poles, weights, then the
// U and V knots and multiplicities).
struct SupportKnots {
  int32_t degree[2] = {0, 0};
  std::vector<double> knots[2];
  std::vector<int32_t> mults[2];
  // Stays false until the record's length agrees with its own counts; the arrays must not be used
  // before this is checked.
  bool valid = false;
  explicit SupportKnots(const std::vector<double>& r) {
    constexpr size_t kHeader = 11;  // degrees, counts, knot counts, rational, limits
    constexpr size_t kKnotCounts = 4;
    if (r.size() < kHeader) return;
    const auto nu = static_cast<size_t>(r[2]), nv = static_cast<size_t>(r[3]);
    const size_t ku = static_cast<size_t>(r[kKnotCounts]), kv = static_cast<size_t>(r[kKnotCounts + 1]);
    // Weights take up room whatever the rational flag says. With 4 by 4 poles and 2 knots each
    // way, the knots start at 11 + 48 + 16 = 75 and the record must hold 75 + 4 + 4 = 83 numbers;
    // any other length is refused.
    size_t at = kHeader + 3 * nu * nv + nu * nv;
    if (r.size() != at + 2 * ku + 2 * kv) return;
    const size_t counts[2] = {ku, kv};
    for (int dir = 0; dir < 2; ++dir) {
      degree[dir] = static_cast<int32_t>(r[static_cast<size_t>(dir)]);
      const size_t k = counts[dir];
      knots[dir].assign(r.begin() + static_cast<std::ptrdiff_t>(at), r.begin() + static_cast<std::ptrdiff_t>(at + k));
      for (size_t i = 0; i < k; ++i) mults[dir].push_back(static_cast<int32_t>(r[at + k + i]));
      // Each direction stores its knots and then its multiplicities, so the next one begins two
      // runs further on. In the 83 number example U has its knots at 75 and its multiplicities at
      // 77, and V starts at 79.
      at += 2 * k;
    }
    valid = true;
  }
  int32_t count(int dir) const { return static_cast<int32_t>(knots[dir].size()); }
};

// The edge on an older surface that is no plane: its 3D curve (the fit in
// space, inverted for sense -1, over [t1, t2]) and the pcurve given.
int32_t SpaceEdge(NOVRAModel* m, int support, KRONurbsCurve* space, short sense, int d, const std::vector<double>& uv,
                  const std::vector<double>& full, const std::vector<int32_t>& totals, double t1, double t2,
                  int32_t& curve, int32_t& edge) {
  // Both outputs are cleared first, and every failure below puts the curve back to 0, so a caller
  // never sees the number of an erased element.
  curve = edge = 0;
  if (!space) return KROLegacyErrArgument;
  std::vector<double> poles, weights;
  for (int i = 1; i <= space->GetNbPoles(); ++i) {
    const KROMathPoint p = space->GetPole(i);
    poles.insert(poles.end(), {p.GetX(), p.GetY(), p.GetZ()});
    weights.push_back(space->GetWeight(i));
  }
  const bool rational = space->IsRational() != 0;
  KROFrFNurbsMultiForm form(3, poles, space->GetKnotVector(), rational ? &weights : nullptr);
  // Only the form is turned, the fitted curve staying as it is. The caller has already mirrored t1
  // and t2 and turned the pcurve, so the curve in space must be turned too or the two would run in
  // opposite directions.
  if (sense == -1) form.Invert();
  const KROKnotVector kv = form.GetKnotVector();
  const std::vector<double> fp = form.GetPoles(), fw = form.GetWeights();
  const std::vector<double> knots = kv.GetKnots();
  const std::vector<int>& mlt = kv.GetMultiplicities();
  const std::vector<int32_t> mults(mlt.begin(), mlt.end());
  int32_t error = 0;
  if (int32_t code = KROLegacyMakeNurbsCurve(m, form.GetDegree(), form.GetNbPoles(), fp.data(),
                                             rational ? fw.data() : nullptr, kv.GetNbKnots(), knots.data(),
                                             mults.data(), t1, t2, curve, error))
    return curve = 0, code;
  // The support's degrees, distinct knots and multiplicities, read from
  // its own record (the older parameters the pcurve is written in).
  std::vector<double> record;
  int32_t type = 0;
  // From here on the 3D curve is already in the model, so each failure erases it before returning.
  // The erasing has its own error variable, which keeps the first error's code as the one
  // reported.
  if (int32_t code = girmat(m, support, type, record, error)) {
    int32_t ignored = 0;
    gieras(m, curve, ignored);
    return curve = 0, code;
  }
  const SupportKnots own(record);
  if (!own.valid) {
    int32_t ignored = 0;
    gieras(m, curve, ignored);
    return curve = 0, KROLegacyErrRecordSize;
  }
  int32_t made = 0;
  if (int32_t code = gcwnen(m, support, own.degree[0], own.count(0), own.knots[0].data(), own.mults[0].data(),
                            own.degree[1], own.count(1), own.knots[1].data(), own.mults[1].data(),
                            static_cast<int32_t>(uv.size() / 2), uv.data(), d, full.data(), t1, t2,
                            static_cast<int32_t>(totals.size()), totals.data(), curve, made, edge, error)) {
    int32_t ignored = 0;
    gieras(m, curve, ignored);
    curve = 0;
    return code;
  }
  return KROLegacyOk;
}

// Fits the pcurve with a NURBS in the same parameter, rewrites the fit so that each arc has its
// own poles, maps these into the support's parameters and makes the edge. When relimit is set,
// start and end must not be null; otherwise they are not read.
ZimEdgeFittingResult PyxToZimEdgeFitting(KROGeoFactory* factory, int model, KROPCurve* pcurve, int support,
                                         KRONurbsSurface* nurbs, KROMathTransformation1D* tu,
                                         KROMathTransformation1D* tv, int makeCurve, short sense, int relimit,
                                         const KROCrvParam* start, const KROCrvParam* end) {
  ZimEdgeFittingResult result;
  NOVRAModel* m = ModelOf(model);
  double pointTolerance = 0, curveTolerance = 0, size = 0, t4 = 0, t5 = 0;
  int32_t error = 0;
  if (int32_t code = girtol(m, pointTolerance, curveTolerance, size, t4, t5, error))
    RaiseCreation(code, __FILE__, __LINE__);
  // Declared ahead of the fitting so that it outlives every use of the fitted curves below. They
  // are removed on return, so nothing that points to them may be handed out.
  FittingCleanup cleanup;
  cleanup.factory = factory;
  cleanup.input = pcurve;
  KROPNurbs* fitted = nullptr;
  KRONurbsCurve* space = nullptr;
  {
    // The keeper lives in this inner block so that the pcurve has its own limits back before they
    // are read again and before any length is measured on it.
    LimitsKeeper keeper;
    if (relimit) {
      pcurve->GetLimits(keeper.saved);
      keeper.pcurve = pcurve;
      pcurve->SetLimits(KROCrvLimits(*start, *end));
    }
    cleanup.op = CreateCrvFittingToNurbsCrv(factory, pcurve, kFittingShare * curveTolerance, 0, 1);
    cleanup.op->SetMaxDegree(0);
    // Needed because t1 and t2 below are parameters of the input pcurve used directly on the knots
    // of the fit. With another parametrisation they would cut the edge at other points.
    cleanup.op->SetParametrisationKept();
    auto* given = dynamic_cast<KROPNurbs*>(pcurve);
    if (given && given->GetKnotVector().GetNbKnots() > kManyKnots) cleanup.op->SetC2Continuity();
    cleanup.op->SetTolerance(curveTolerance);
    cleanup.op->Run();
    fitted = cleanup.op->GetNurbsPCurve();
    cleanup.made = fitted;
    // On a support that is no older plane the edge's 3D curve is fitted
    // too, in the same parameter.
    if (SupportType(m, support) != KROLegacyPlane) {
      // Left null on a plane. The later choice between the two edge calls makes the same test on
      // the support, so the call that needs this curve is reached only when it was asked for.
      space = cleanup.op->GetNurbsCurve();
      cleanup.madeSpace = space;
    }
  }
  double t1 = 0, t2 = 0;
  {
    KROCrvLimits own;
    pcurve->GetLimits(own);
    t1 = relimit ? start->GetParam() : own.GetLowValue();
    t2 = relimit ? end->GetParam() : own.GetHighValue();
  }
  // The fit as a form of its own (never the input pcurve itself, which
  // stays as it is in every sense).
  const KROKnotVector kv = fitted->GetKnotVector();
  std::vector<double> poles;
  std::vector<double> weights;
  for (int i = 1; i <= fitted->GetNbPoles(); ++i) {
    const KROMathPoint2D p = fitted->GetPole(i);
    poles.insert(poles.end(), {p.GetX(), p.GetY()});
    weights.push_back(fitted->GetWeight(i));
  }
  // Neither edge call takes weights for the pcurve, so a rational fit could not be written without
  // changing its shape; it is refused instead.
  if (fitted->IsRational()) RaiseInternal(PyxToZimMiscError, __FILE__, __LINE__);
  KROFrFNurbsMultiForm form(2, poles, kv);
  const double firstKnot = kv.GetKnot(1), lastKnot = kv.GetKnot(kv.GetNbKnots());
  // Turning keeps the knot range, so a parameter t becomes first + last - t. With knots from 0 to
  // 4, the part [1, 3.5] becomes 3 and 0.5, and the swap puts them in rising order as [0.5, 3].
  if (sense == -1) {
    form.Invert();
    t1 = firstKnot + lastKnot - t1;
    t2 = firstKnot + lastKnot - t2;
    if (t1 > t2) std::swap(t1, t2);
  }
  // With two knots there is a single arc and nothing to insert. Otherwise the walk below counts on
  // neighbouring arcs sharing just one pole, which means interior knots at multiplicity d.
  if (form.GetKnotVector().GetNbKnots() > 2) form.MultipleKnotInsertion();
  // Interior knots at degree + 1: the pole two arcs share repeated.
  const KROKnotVector raised = form.GetKnotVector();
  const std::vector<double> fp = form.GetPoles();
  const int d = form.GetDegree();
  std::vector<double> uv;
  std::vector<double> full;
  std::vector<int32_t> totals;
  // A missing transformation counts as the identity, scale 1 and shift 0. U and V are mapped
  // separately, from the pcurve's coordinates to those of the support.
  const double au = tu ? tu->GetMatrix1D() : 1.0, bu = tu ? tu->GetVector1D() : 0.0;
  const double av = tv ? tv->GetMatrix1D() : 1.0, bv = tv ? tv->GetVector1D() : 0.0;
  auto push = [&](int index) { uv.insert(uv.end(), {fp[2 * index] * au + bu, fp[2 * index + 1] * av + bv}); };
  const int k = raised.GetNbKnots();
  int pole = 0;
  // A cubic with knots 0, 1, 2 has 7 poles here. The first knot gives poles 0 to 3, the middle one
  // repeats pole 3 and adds 4 to 6, the last adds none: 8 poles in all. The full knots number 12,
  // which is 8 + d + 1, and the running totals are 4, 8, 12.
  for (int i = 1; i <= k; ++i) {
    const bool interior = i > 1 && i < k;
    const int mult = interior ? d + 1 : raised.GetKnotMultiplicity(i);
    for (int j = 0; j < mult; ++j) full.push_back(raised.GetKnot(i));
    totals.push_back(static_cast<int32_t>(full.size()));
    if (i == 1) {
      for (int j = 0; j <= d; ++j) push(pole++);
    } else if (interior) {
      push(pole - 1);
      for (int j = 0; j < d; ++j) push(pole++);
    }
  }
  if (k == 2) {
    // One arc: its poles as they are.
    uv.clear();
    for (int i = 0; i < form.GetNbPoles(); ++i) push(i);
  }
  // Clamped to the knots.
  if (t1 < full.front()) t1 = full.front();
  if (t2 > full.back()) t2 = full.back();
  const int32_t count = static_cast<int32_t>(uv.size() / 2);
  int32_t curve = 0, edge = 0;
  int32_t code = 0;
  // A plane has no knots to describe, hence the zeros and nulls, and this call yields the curve
  // along with the edge. The other branch has to make the curve first.
  if (SupportType(m, support) == KROLegacyPlane) {
    code = gcwned(m, support, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, count, uv.data(), d, full.data(), t1,
                  t2, static_cast<int32_t>(totals.size()), totals.data(), curve, edge, error);
  } else {
    // On the fitted support, whose parameters are the newer surface's: the
    // 3D fit written as the edge's curve over the same parameters, then the
    // edge.
    (void)nurbs;
    code = SpaceEdge(m, support, space, sense, d, uv, full, totals, t1, t2, curve, edge);
  }
  if (code != 0) {
    const bool small = code == kTooSmallA || code == kTooSmallB || code == KROLegacyErrDegenerate;
    // These codes alone do not prove the pcurve is too short, so its length decides. With a point
    // tolerance of 0.001, a length of 0.0004 raises the too small error, while 0.5 falls through
    // to the creation error with the older code.
    if (small) {
      std::unique_ptr<KROMassProperties1D> length(KRODynCreateMassProperties1D(pcurve));
      // The absolute value makes the order of start and end irrelevant to the test.
      const double l = relimit ? std::fabs(length->GetLengthFromParams(start->GetParam(), end->GetParam()))
                               : length->GetLength();
      if (l < pointTolerance) RaiseInternal(PyxToZimElementTooSmall, __FILE__, __LINE__);
    }
    RaiseCreation(code, __FILE__, __LINE__);
  }
  result.edge = edge;
  // The curve is in the model either way; without makeCurve its number is merely left out of the
  // result.
  result.curve = makeCurve ? curve : 0;
  return result;
}

}  // namespace

PyxToZimPCurveConvert::PyxToZimPCurveConvert(KROGeoFactory* factory, int model, KROPCurve* pcurve, short sense,
                                             int support, KRONurbsSurface* nurbs, KROMathTransformation1D* u,
                                             KROMathTransformation1D* v)
    : _pcurve(pcurve), _nurbs(nurbs), _u(u), _v(v), _relimit(0), _model(model), _support(support),
      _factory(factory), _sense(sense) {}

PyxToZimPCurveConvert::PyxToZimPCurveConvert(KROGeoFactory* factory, int model, KROPCurve* pcurve, int support,
                                             KRONurbsSurface* nurbs, KROMathTransformation1D* u,
                                             KROMathTransformation1D* v)
    : PyxToZimPCurveConvert(factory, model, pcurve, 1, support, nurbs, u, v) {}

PyxToZimPCurveConvert::PyxToZimPCurveConvert(KROGeoFactory* factory, int model, KROPCurve* pcurve, short sense,
                                             const KROCrvParam& start, const KROCrvParam& end, int support,
                                             KRONurbsSurface* nurbs, KROMathTransformation1D* u,
                                             KROMathTransformation1D* v)
    : _pcurve(pcurve), _nurbs(nurbs), _u(u), _v(v), _relimit(1), _model(model), _start(start), _end(end),
      _support(support), _factory(factory), _sense(sense) {}

// Must be called before EdgeConvert, which reads the flag. The edge is made in both cases; only
// the curve's number is then reported as 0.
void PyxToZimPCurveConvert::SetEdgeOnly() { _makeCurve = 0; }

// A line on a plane is written exactly, through its two end points in space; every other pairing
// of pcurve and support goes through the fitting.
void PyxToZimPCurveConvert::EdgeConvert() {
  NOVRAModel* m = ModelOf(_model);
  if (!_pcurve) RaiseInternal(PyxToZimBadArgument, __FILE__, __LINE__);
  const bool plane = SupportType(m, _support) == KROLegacyPlane;
  auto* line = dynamic_cast<KROPLine*>(_pcurve);
  // Cleared before any work, so a conversion that raises does not leave the numbers of an earlier
  // one behind.
  _edge = _curve = 0;
  if (plane && line) {
    // The older line between the pcurve's ends, laid on the plane.
    KROCrvLimits own;
    line->GetLimits(own);
    const double t0 = _relimit ? _start.GetParam() : own.GetLowValue();
    const double t1 = _relimit ? _end.GetParam() : own.GetHighValue();
    KROSurface* surface = line->GetSurface();
    const KROMathPoint a = surface->EvalPoint(line->EvalSurParam(t0));
    const KROMathPoint b = surface->EvalPoint(line->EvalSurParam(t1));
    const double first[3] = {a.GetX(), a.GetY(), a.GetZ()};
    const double second[3] = {b.GetX(), b.GetY(), b.GetZ()};
    // The line between the pcurve's ends laid on the plane (the 3D line
    // through them made and erased), and the edge made of the line on the
    // plane (its pcurve the line in the plane's coordinates).
    int32_t curve = 0, error = 0, onPlane = 0, stage = 0;
    int32_t code = KROLegacyLineOnPlane(m, first, second, _support, onPlane, stage, error);
    // No line through the ends: a zero direction, or ends closer than the
    // store's point tolerance.
    if (stage == 1 && (code == 2003 || code == KROLegacyErrDirection || code == KROLegacyErrDegenerate))
      RaiseInternal(PyxToZimElementTooSmall, __FILE__, __LINE__);
    if (code) RaiseCreation(code, __FILE__, __LINE__);
    curve = onPlane;
    int32_t edge = 0;
    // The line already lies in the model when the edge fails, so it is erased before the error is
    // raised, which still carries the edge call's code.
    if ((code = gisedg(m, curve, 0, edge, error))) {
      int32_t ignored = 0;
      gieras(m, curve, ignored);
      RaiseCreation(code, __FILE__, __LINE__);
    }
    _edge = edge;
    _curve = _makeCurve ? curve : 0;
    return;
  }
  const KROCrvParam* start = _relimit ? &_start : nullptr;
  const KROCrvParam* end = _relimit ? &_end : nullptr;
  const ZimEdgeFittingResult r = PyxToZimEdgeFitting(_factory, _model, _pcurve, _support, _nurbs, _u, _v, _makeCurve,
                                                     _sense, _relimit, start, end);
  _edge = r.edge;
  _curve = r.curve;
}

namespace {

// Asks for a curve first and falls back on plain geometry. An interface that turns out to be no
// geometry is released before the second request, since its reference would otherwise be lost. The
// pointer returned carries a reference that the caller has to release.
KROGeometry* BindCurve(int element, int model) {
  if (KROBaseUnknown* bound = NOVRABindInterface(element, "KROCurve", model)) {
    if (auto* g = dynamic_cast<KROGeometry*>(bound)) return g;
    bound->Release();
  }
  return static_cast<KROGeometry*>(NOVRABindInterface(element, KROGeometry::ClassName(), model));
}

}  // namespace

// A pcurve given with a NURBS surface becomes an edge on the support; everything else, a pcurve
// without that surface included, goes to the translator for its kind. Both ways end in binding the
// new element as newer geometry.
KROGeometry* CreateZimRelimitedCurve(KROGeoFactory* factory, KROGeoFactory* zimContainer, const KROCurve* curve,
                                     short sense, int relimit, KROCrvParam*& start, KROCrvParam*& end, int edgeOnly,
                                     int support, KRONurbsSurface* nurbs, KROMathTransformation1D* u,
                                     KROMathTransformation1D* v, int& element) {
  element = 0;
  if (!curve || !zimContainer || (relimit && (!start || !end)))
    RaiseInternal(PyxToZimBadArgument, __FILE__, __LINE__);
  int model = GetNOVRAMnum(zimContainer);
  if (model == 0) RaiseInternal(PyxToZimBadArgument, __FILE__, __LINE__);
  auto* pcurve = dynamic_cast<KROPCurve*>(const_cast<KROCurve*>(curve));
  if (pcurve && nurbs) {
    std::unique_ptr<PyxToZimPCurveConvert> convert;
    if (relimit)
      convert.reset(new PyxToZimPCurveConvert(factory, model, pcurve, sense, *start, *end, support, nurbs, u, v));
    else
      convert.reset(new PyxToZimPCurveConvert(factory, model, pcurve, sense, support, nurbs, u, v));
    if (edgeOnly) convert->SetEdgeOnly();
    convert->EdgeConvert();
    // Must match the flag set above: in edge only mode the converter reports its curve as 0, and
    // binding that would name no element.
    element = edgeOnly ? convert->GetZimEdge() : convert->GetZimCurve();
    return BindCurve(element, model);
  }
  // The part between the two parameters, made as it is rather than made
  // whole and cut.
  auto* geometry = const_cast<KROCurve*>(curve);
  int one = relimit ? 1 : 0;
  // Local copies of the pointers, so the swap below leaves the caller's start and end as they
  // were.
  const KROCrvParam* a = relimit ? start : nullptr;
  const KROCrvParam* b = relimit ? end : nullptr;
  // On a closed conic the order of the pair matters: from 300 degrees to 60 is the arc of 120
  // degrees through 0, written as -60 to 60. Swapped, it would name the other 240 degrees.
  const bool conic = dynamic_cast<KROCircle*>(geometry) || dynamic_cast<KROEllipse*>(geometry) ||
                     dynamic_cast<KROPCircle*>(geometry) || dynamic_cast<KROPEllipse*>(geometry);
  // Off a conic, a reversed pair names the same part.
  if (relimit && !conic && a->GetParam() > b->GetParam()) std::swap(a, b);
  if (dynamic_cast<KROLine*>(geometry) || dynamic_cast<KROPLine*>(geometry))
    element = TranslatePyxLine(factory, geometry, model, one, a, b);
  else if (dynamic_cast<KROCircle*>(geometry) || dynamic_cast<KROPCircle*>(geometry))
    element = TranslatePyxCircle(factory, geometry, model, one, a, b);
  else if (dynamic_cast<KROEllipse*>(geometry) || dynamic_cast<KROPEllipse*>(geometry))
    element = TranslatePyxEllipse(factory, geometry, model, one, a, b);
  else
    element = TranslatePyxGenericCurve(factory, geometry, model, one, a, b);
  return BindCurve(element, model);
}
