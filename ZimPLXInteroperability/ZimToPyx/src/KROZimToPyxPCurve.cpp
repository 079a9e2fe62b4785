// Older edges on their supports' surfaces. On a plane, the edge's 3D curve
// (found along its chains) when it is a line, circle or ellipse of the
// plane becomes a PLine, PCircle or PEllipse in the plane's parameters; on
// a cylinder, cone, sphere or torus the edge is a PLine when
// iso-parametric, else its pcurve mapped onto the surface (or its 3D curve
// projected); everything else goes through the general pcurve conversion.
#include "KROZimToPyxPCurve.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "KROCone.h"
#include "KROCrvLimits.h"
#include "KROCurve.h"
#include "KROCylinder.h"
#include "KROError.h"
#include "KROFrFNurbsMultiForm.h"
#include "KROGeoFactory.h"
#include "KROKnotVector.h"
#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyTypes.h"
#include "KROMassProperties1D.h"
#include "KROMathConstants.h"
#include "KROMathPlane.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPCircle.h"
#include "KROPEllipse.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROPNurbs.h"
#include "KROPlane.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSphere.h"
#include "KROSurface.h"
#include "KROTorus.h"
#include "KROTransfoManager.h"
#include "KROTrace.h"
#include "KROZimToPyxCommon.h"
#include "KROZimToPyxNurbs.h"
#include "KROZimToPyxPNurbs.h"
#include "KROZimToPyxSurface.h"
#include "NOVRAModel.h"

namespace {

using kro_zimtopyx::Bracket;
using kro_zimtopyx::Raise;

// Angles of a normal pair within this many degrees of parallel count as
// the same plane.
constexpr double kParallelDegrees = 1;

// Raises when the surface has no parameters for the point, so callers go on with a valid pair or
// not at all.
KROSurParam ParamOn(KROSurface* surface, const KROMathPoint& p) {
  KROSurParam param;
  if (!surface->GetParamOfPoint(p, param)) Raise(KROInteropMiscError, __FILE__, __LINE__);
  return param;
}

// The angle in the plane of normal n from a to b, in radians, in [0, 2 pi).
double TurnAbout(const KROMathVector& a, const KROMathVector& b, const KROMathVector& n) {
  // AngleTo gives degrees without a sign; the cross product supplies it. A turn against n comes
  // out negative, and the callers shift it into the range they need.
  double rot = a.AngleTo(b) * KRODegreeToRadian;
  if (((a ^ b) * n) < 0) rot = -rot;
  return rot;
}

// Which parameter three points (start, middle, end) share: 0 when U is
// constant (all three within tol), 1 when V is, 2 when undecided.
int IsoDirection(const double* u, const double* v, double tol) {
  // Counts the pairs that agree, 0 to 3. Since closeness within tol does not carry over from pair
  // to pair, all three are compared.
  auto same = [&](const double* x) {
    return (std::fabs(x[0] - x[2]) <= tol) + (std::fabs(x[0] - x[1]) <= tol) + (std::fabs(x[2] - x[1]) <= tol);
  };
  const int sameU = same(u), sameV = same(v);
  // U = {1, 1, 1} with V = {0, 0.5, 1} counts 3 against 0 and answers 0. Three equal pairs in both
  // directions mean the points coincide, which decides nothing.
  if (sameU == sameV || std::max(sameU, sameV) < 3) return 2;
  return sameU > sameV ? 0 : 1;
}

}  // namespace

// Opens no bracket of its own, so the caller must hold one. The outputs are zeroed first and set
// together at the end; a zero curve therefore means that no geometry was found, whatever the
// reason.
void FindCurve(int edge, int& curve, int& type, int& subtype) {
  curve = type = subtype = 0;
  kro_zimtopyx::Level level(" >> FindCurve", edge, " << FindCurve");
  int32_t t = 0, s = 0;
  lectyp(edge, t, s);
  if (t != KROLegacyEdgeUse) return;
  // Along chain 124 past the edge uses.
  int32_t at = edge, next = 0;
  for (;;) {
    // The first step passes 0 and later ones the member just seen. Coming back to the starting
    // edge means the chain has been walked round without leaving the edge uses.
    if (lecchn(KROLegacyChainEdge, edge, at == edge ? 0 : at, next) || next == edge) return;
    lectyp(next, t, s);
    if (t != KROLegacyEdgeUse) break;
    at = next;
  }
  const int32_t record = next;
  // The element after the edge uses has to be a record that holds geometry through its own chain,
  // not a geometry itself.
  if (t <= KROLegacyLastGeometryType) return;
  // Along chain 122 to the first geometric element.
  at = record;
  for (;;) {
    if (lecchn(KROLegacyChainMembers, record, at == record ? 0 : at, next) || next == record) return;
    // TypeOf and not lectyp, because a member may carry its real type in its subtype.
    kro_zimtopyx::TypeOf(next, t, s);
    if (t <= KROLegacyLastGeometryType) break;
    at = next;
  }
  curve = next;
  type = t;
  subtype = s;
}

KROZimToPyxPCurve::KROZimToPyxPCurve(NOVRAModel*& model, int element, KROGeoFactory* factory)
    : KROZimToPyx(model, element, factory) {
  SetPreReqList();
}

// The support surface is the one prerequisite. An edge without support leaves the list empty, and
// Run then ends without a result.
void KROZimToPyxPCurve::SetPreReqList() {
  int32_t support = 0, kind = 0;
  {
    Bracket b(_model);
    recfon(_element, support, kind);
  }
  _prereq.clear();
  if (support) _prereq.push_back(support);
}

// Finds the support's surface, picks the conversion by its kind and by the number of surfaces it
// became, then splits a closed result. An error anywhere on this path ends in the handler, so the
// methods called from here may raise freely.
void KROZimToPyxPCurve::Run(KROZimToPyxHashTable& table) {
  if (RunDone()) return;
  try {
    RunOnPreReqList(table);
    if (_prereq.empty()) return;
    KROZimToPyx* support = table.RetrieveKROZimToPyx(_prereq[0]);
    // The support may still be absent from the table after the prerequisites ran; it is then added
    // and run here, since its results are needed next.
    if (!support) {
      std::vector<KROZimToPyx*> list;
      AddObject(_model, _prereq[0], _factory, table, list);
      if (list.empty()) return;
      support = list.front();
      support->Run(table);
    }
    const KROZimToPyxSurface* surfaceTranslator = dynamic_cast<const KROZimToPyxSurface*>(support);
    // A surface translator can point to another that carries the real result. Both pointers must
    // change together, as the counts below have to describe the surfaces in _support.
    if (surfaceTranslator && surfaceTranslator->GetEffectiveSupport()) {
      KROZimToPyxSurface* effective = surfaceTranslator->GetEffectiveSupport();
      support = effective;
      surfaceTranslator = effective;
    }
    _support = support;
    if (_support->GetResults().empty()) Raise(KROInteropNoResultForSurface, __FILE__, __LINE__);
    // A plane is one surface; other supports say how many they became.
    const int n = surfaceTranslator ? surfaceTranslator->GetNbSurfaceInU() * surfaceTranslator->GetNbSurfaceInV() : 1;
    if (n == 1) {
      KROGeometry* s = _support->GetResults()[0];
      if (KROPlane* plane = dynamic_cast<KROPlane*>(s)) {
        CutAreteOnPlane(plane);
      } else if (IsElementary(s)) {
        int failed = 0;
        // Tries the exact ways first. Projection of the 3D curve is the fallback for when no
        // pcurve is accepted.
        KROZimToPyxPasteEdgeOverConicSurface(dynamic_cast<KROSurface*>(s), failed);
        if (failed) CutAreteOnSurConique(dynamic_cast<KROSurface*>(s), table);
      } else if (KROSurface* surface = dynamic_cast<KROSurface*>(s)) {
        if (IsIsoPar())
          ConvertToPLines(surface);
        else
          ConvertToPNurbs();
      }
    } else if (n > 1) {
      if (dynamic_cast<const KROZimToPyxNurbsSurface*>(surfaceTranslator))
        CutAreteOnSurC2();
      else
        ConvertToPNurbs();
    }
    // Comes last because it looks at the finished results: it splits when there is exactly one.
    Disconnect();
  } catch (const KROErrorThrow&) {
    // Discarded: no result, and the factory loses what this run made.
    DiscardResults();
  }
}

void KROZimToPyxPCurve::DiscardResults() {
  for (KROGeometry* g : _results) kro_zimtopyx::RemoveResult(_factory, g);
  _results.clear();
}

bool KROZimToPyxPCurve::IsElementary(KROGeometry* surface) {
  return dynamic_cast<KROCylinder*>(surface) || dynamic_cast<KROCone*>(surface) ||
         dynamic_cast<KROSphere*>(surface) || dynamic_cast<KROTorus*>(surface);
}

// The points are the edge's start, middle and end. They are filled even when the edge is not
// iso-parametric, which KROZimToPyxEdgeOnConic uses to get the ends. Null outputs are skipped.
int KROZimToPyxPCurve::IsIsoPar(KROMathPoint* points, int* isoKind, double* isoValue) const {
  int32_t kind = 0, patch = 0, other = 0, code = 0;
  double value = 0, p[3][3];
  {
    Bracket b(_model);
    isisop(_element, kind, value, p[0], p[1], p[2], patch, other, code);
  }
  if (code) Raise(KROInteropMiscError, __FILE__, __LINE__);
  if (points)
    for (int i = 0; i < 3; ++i) points[i] = KROMathPoint(p[i][0], p[i][1], p[i][2]);
  if (isoKind) *isoKind = kind;
  if (isoValue) *isoValue = value;
  return kind ? 1 : 0;
}

void KROZimToPyxPCurve::CutAreteOnSurC2() {
  // The older routine breaks the edge's arcs at the support's knots below
  // C2 and tells each arc's block; the conversion joins the arcs block by
  // block and puts each run on the surface its block became.
  ConvertToPNurbs();
}

// The converter is given _support, so Run must have settled the effective support before this is
// called.
void KROZimToPyxPCurve::ConvertToPNurbs() {
  FromZimPCurveToPyxPNurbs convert(_model, _element, _factory, _support);
  convert.Run();
  for (KROGeometry* g : convert.GetPCurves()) Append(g);
}

void KROZimToPyxPCurve::ConvertToPLines(KROSurface* surface) {
  FromZimPCurveToPyxPNurbs convert(_model, _element, _factory, _support);
  convert.Run();
  for (KROGeometry* g : convert.GetPCurves()) {
    KROPCurve* p = dynamic_cast<KROPCurve*>(g);
    KROCrvLimits limits;
    p->GetLimits(limits);
    // Both ends are evaluated before the pcurve is removed. They are enough for the line, as an
    // iso-parametric edge is straight in the parameter plane.
    const KROSurParam a = p->EvalSurParam(limits.GetLowValue()), b = p->EvalSurParam(limits.GetHighValue());
    kro_zimtopyx::RemoveResult(_factory, g);
    Append(_factory->CreatePLine(a, b, surface));
  }
}

// Sets failed to 1 when neither the iso line nor the mapped pcurve could be made; nothing has been
// appended then, so the caller can start over with the projection.
void KROZimToPyxPCurve::KROZimToPyxPasteEdgeOverConicSurface(KROSurface* surface, int& failed) {
  failed = 0;
  KROMathPoint points[3];
  int kind = 0;
  double value = 0;
  if (IsIsoPar(points, &kind, &value) && IsoPLine(surface, points, kind, value)) return;
  const std::vector<KROGeometry*> pcurves = KROZimToPyxEdgeOnConic(surface, _factory->GetResolution(0) * 100);
  if (pcurves.empty()) {
    failed = 1;
    return;
  }
  for (KROGeometry* g : pcurves) Append(g);
  ComputeOrientation();
}

void KROZimToPyxPCurve::CutAreteOnSurConique(KROSurface* surface, KROZimToPyxHashTable& table) {
  KROMathPoint points[3];
  int kind = 0;
  double value = 0;
  // IsoPLine appends just before it answers true, so a failed attempt leaves no half-made result
  // behind.
  if (IsIsoPar(points, &kind, &value) && IsoPLine(surface, points, kind, value)) return;
  // The edge's 3D curve, projected.
  int32_t curve = 0, existing = 0, curveType = 0, code = 0;
  {
    Bracket b(_model);
    gscted(_model, _element, curve, existing, code);
  }
  if (code) Raise(KROInteropMiscError, __FILE__, __LINE__);
  {
    Bracket b(_model);
    girtps(_model, curve, curveType, code);
  }
  if (code) Raise(KROInteropMiscError, __FILE__, __LINE__);
  KROZimToPyx* translator = table.RetrieveKROZimToPyx(curve);
  if (!translator) {
    std::vector<KROZimToPyx*> list;
    AddObject(_model, curve, _factory, table, list);
    if (list.empty()) return;
    translator = list.front();
  }
  // The curve's translator may have been found in the table or made just above; its results are
  // needed in both cases.
  translator->Run(table);
  const double tol = _factory->GetResolution(0) * 100;
  for (KROGeometry* g : translator->GetResults()) {
    KROCurve* c = dynamic_cast<KROCurve*>(g);
    KROPCurve* p = c ? ProjectCurveOnSurface(_factory, c, surface, tol) : nullptr;
    // Stops at the first result that is no curve or cannot be projected; pieces appended before it
    // stay.
    if (!p) break;
    Append(p);
    // Repeated after each piece, because the orientation depends on the start of the first result
    // and the end of the last.
    ComputeOrientation();
  }
}

// Has the edge's pcurve delivered in the newer surface's box, turns it to the newer directions and
// senses, and checks it against the edge. An empty answer means that it was not made or not
// accepted.
std::vector<KROGeometry*> KROZimToPyxPCurve::KROZimToPyxEdgeOnConic(KROSurface* surface, double tolerance) {
  KROSurLimits box;
  surface->GetLimits(box);
  // The older surface's parameters are one span [0, 1] each way, linear in
  // the newer ones: mapped onto the newer box in the directions and senses
  // that three older points show.
  int dir = 2, sense1 = 1, sense2 = 1, ignored = 2;
  // The first call holds the older first parameter and varies the second: dir tells which newer
  // parameter stood still and sense1 how the second one runs. The next call needs just the sense
  // of the first one.
  Cherche_Iso_conique(surface, 0, dir, sense1);
  Cherche_Iso_conique(surface, 1, ignored, sense2);
  double rangeA[2] = {box.GetUMin(), box.GetUMax()}, rangeB[2] = {box.GetVMin(), box.GetVMax()};
  // rangeA belongs to the older first parameter. It is the U range when U stood still (dir 0);
  // with dir 1 the first parameter maps to V and the ranges change places.
  if (dir != 0) std::swap(rangeA, rangeB);
  std::vector<double> poles, weights, knots;
  std::vector<int32_t> mults;
  int32_t degree = 0, code = 0;
  double start = 0, end = 0;
  {
    Bracket b(_model);
    gscned(_model, _element, rangeA, rangeB, poles, weights, knots, mults, degree, start, end, code);
  }
  if (code) Raise(KROInteropMiscError, __FILE__, __LINE__);
  for (size_t i = 0; i + 1 < poles.size(); i += 2) {
    // Mirrors a coordinate within its range: in 2 to 10 a pole at 3 goes to 2 + 10 - 3 = 9. This
    // must come before the swap below, since the ranges are still in the older order.
    if (sense2 == -1) poles[i] = rangeA[0] + rangeA[1] - poles[i];
    if (sense1 == -1) poles[i + 1] = rangeB[0] + rangeB[1] - poles[i + 1];
    if (dir == 1) std::swap(poles[i], poles[i + 1]);
  }
  std::vector<int> m(mults.begin(), mults.end());
  bool rational = false;
  // Weights that are all exactly 1 change nothing, so the form is then built as non-rational.
  for (double w : weights) rational = rational || w != 1.0;
  KROFrFNurbsMultiForm form(2, poles, KROKnotVector(degree, 0, knots, m), rational ? &weights : nullptr);
  form.SetLimits(start, end);
  std::vector<KROGeometry*> out;
  // The conversion may split the form into several pcurves, so the checks below take the start
  // from the front one and the end from the back one.
  for (KROPNurbs* p : ConvertToC2PNurbs(form, surface, _factory)) out.push_back(p);
  if (out.empty()) return out;
  // Accepted when the ends meet the edge's and the length is the edge's.
  KROMathPoint points[3], first, last, ignoredPoint;
  // Called for the points alone; whether the edge is iso-parametric does not matter here.
  IsIsoPar(points);
  GetCurveEnds(dynamic_cast<KROCurve*>(out.front()), first, ignoredPoint);
  GetCurveEnds(dynamic_cast<KROCurve*>(out.back()), ignoredPoint, last);
  bool accepted = first.DistanceTo(points[0]) < tolerance && last.DistanceTo(points[2]) < tolerance;
  if (accepted) {
    // Matching ends are not enough: a pcurve round the other side of a cylinder can join the same
    // two points. The length tells such paths apart when they differ.
    double older = 0;
    {
      Bracket b(_model);
      ysismp(_element, older, code);
    }
    if (code) Raise(KROInteropMiscError, __FILE__, __LINE__);
    double newer = 0;
    for (KROGeometry* g : out) {
      // The pieces are summed because the older length covers the whole edge.
      const std::unique_ptr<KROMassProperties1D> length(KRODynCreateMassProperties1D(dynamic_cast<KROCurve*>(g)));
      newer += length->GetLength();
    }
    accepted = std::fabs(newer - older) <= 20 * _factory->GetResolution(0);
  }
  if (!accepted) {
    // A rejected pcurve must leave the factory too, or it would stay there without an owner among
    // the results.
    for (KROGeometry* g : out) kro_zimtopyx::RemoveResult(_factory, g);
    out.clear();
  }
  return out;
}

// Links the two parameterisations: the older surface gives a 3D point for each pair, and the newer
// surface gives that point's own u and v. Raises if either step fails.
void KROZimToPyxPCurve::Eval3pt(KROSurface* surface, const double params[3][2], double u[3], double v[3]) const {
  KROMathPoint p[3];
  {
    Bracket b(_model);
    for (int i = 0; i < 3; ++i) {
      double values[9];
      int32_t code = 0;
      ypreva(_prereq[0], 1, 1, params[i], 1, values, code);
      if (code) Raise(KROInteropMiscError, __FILE__, __LINE__);
      p[i] = KROMathPoint(values[0], values[1], values[2]);
    }
  }
  // The bracket is closed by now, as this part works on the newer surface alone.
  for (int i = 0; i < 3; ++i) {
    const KROSurParam q = ParamOn(surface, p[i]);
    u[i] = q.GetU();
    v[i] = q.GetV();
  }
}

// For direction 0 the samples are (0.25, 0.25), (0.25, 0.5) and (0.25, 0.75); for direction 1 the
// pairs are reversed. Quarter positions keep away from 0 and 1, where a closed surface has its
// seam.
void KROZimToPyxPCurve::Cherche_Iso_conique(KROSurface* surface, int direction, int& dir, int& sense) const {
  double params[3][2], u[3], v[3];
  for (int i = 0; i < 3; ++i) {
    params[i][0] = direction == 0 ? 0.25 : 0.25 * (i + 1);
    params[i][1] = direction == 0 ? 0.25 * (i + 1) : 0.25;
  }
  Eval3pt(surface, params, u, v);
  dir = IsoDirection(u, v, _factory->GetResolution(0));
  const double* varying = dir == 1 ? u : v;
  // Compares the last sample with the first along the parameter that moves: a rise gives 1, a fall
  // -1.
  sense = varying[2] > varying[0] ? 1 : -1;
}

// The held value stays between 0.1 and 0.75 for an isoValue from 0 to 1: 0 moves to 0.25, 0.5 to
// 0.25 and 1 to 0.75. The newer parameter that stays constant there is constant along the edge as
// well.
void KROZimToPyxPCurve::Cherche_sens_IsoPyx(KROSurface* surface, int isoKind, double isoValue, int& dir,
                                            double& iso) const {
  // An older iso a quarter away from this one, off the seam.
  const double c = isoValue > 0.35 ? isoValue - 0.25 : isoValue + 0.25;
  double params[3][2], u[3], v[3];
  for (int i = 0; i < 3; ++i) {
    // isoKind 1 holds the first older parameter and another kind the second; the three samples run
    // along the other one.
    params[i][isoKind == 1 ? 0 : 1] = c;
    params[i][isoKind == 1 ? 1 : 0] = 0.25 * (i + 1);
  }
  Eval3pt(surface, params, u, v);
  dir = IsoDirection(u, v, _factory->GetResolution(0));
  iso = dir == 0 ? u[1] : v[1];
}

// Compares opposite ends. If the results do not start at the edge's end nor finish at its start,
// they run with the edge and give 1. Otherwise, when both are open, they run against it and give
// -1. A closed edge whose ends all meet passes neither test, and _orientation keeps its value.
void KROZimToPyxPCurve::ComputeOrientation() {
  if (_results.empty()) return;
  KROMathPoint firstStart, firstEnd, lastStart, lastEnd, start, end;
  GetCurveEnds(dynamic_cast<KROCurve*>(_results.front()), firstStart, firstEnd);
  GetCurveEnds(dynamic_cast<KROCurve*>(_results.back()), lastStart, lastEnd);
  GetZimCurveEnds(_model, _element, start, end);
  const double tol = 0.001;
  if (firstStart.DistanceTo(end) > tol && lastEnd.DistanceTo(start) > tol)
    _orientation = 1;
  else if (firstStart.DistanceTo(lastEnd) > tol && end.DistanceTo(start) > tol)
    _orientation = -1;
}

std::vector<std::pair<double, double>> KROZimToPyxPCurve::Arcs(double start, double end) const {
  // In this mode a whole turn becomes two halves, 0 to 2 pi giving 0 to pi and pi to 2 pi. Shorter
  // arcs and other modes give one arc unchanged.
  if (_mode == 1 && std::fabs(end - start - KRO2PI) < _factory->GetResolution(0)) {
    const double mid = (start + end) / 2;
    return {{start, mid}, {mid, end}};
  }
  return {{start, end}};
}

// A circle or ellipse whose plane is tilted leaves converted at 0 and falls through to the general
// conversion, as does a curve of another type or one that was not found.
void KROZimToPyxPCurve::CutAreteOnPlane(KROPlane* plane) {
  int curve = 0, type = 0, subtype = 0;
  {
    Bracket b(_model);
    FindCurve(_element, curve, type, subtype);
  }
  int converted = 0;
  if (type == KROLegacyLine && subtype == 1) {
    ConvertPCurveToPLine(curve, plane);
    converted = 1;
  } else if (type == KROLegacyCircle && subtype == 1) {
    ConvertCirToPCir(curve, plane, converted);
  } else if (type == KROLegacyEllipse && subtype == 1) {
    ConvertEllToPEll(curve, plane, converted);
  }
  if (!converted) ConvertToPNurbs();
}

// Answers false, with nothing appended, when neither parameter can be shown to be constant.
// Otherwise it settles the constant value first, then the two ends of the other parameter, and
// appends one line.
bool KROZimToPyxPCurve::IsoPLine(KROSurface* surface, const KROMathPoint* points, int isoKind, double isoValue) {
  // The surface parameters of the start, middle and end.
  double u[3], v[3];
  for (int i = 0; i < 3; ++i) {
    const KROSurParam p = ParamOn(surface, points[i]);
    u[i] = p.GetU();
    v[i] = p.GetV();
  }
  const double tol = _factory->GetResolution(0);
  int dir = IsoDirection(u, v, tol);
  // On a closed surface the iso seen a quarter away from the edge tells
  // which parameter is constant and, for an edge on the seam, which of the
  // seam's two values it takes: the bound nearer to that iso.
  double seamSide = 0;
  // Stays at 2 on an open surface or when the neighbouring iso decides nothing; the seam
  // correction below is then left out.
  int sideDir = 2;
  if (surface->IsUClosed() || surface->IsVClosed()) {
    Cherche_sens_IsoPyx(surface, isoKind, isoValue, sideDir, seamSide);
    if (sideDir != 2) dir = sideDir;
  }
  if (dir == 2) return false;
  const bool uConstant = dir == 0;
  double* fixed = uConstant ? u : v;
  double* varying = uConstant ? v : u;
  KROSurLimits limits;
  surface->GetLimits(limits);
  if (sideDir != 2) {
    const double fixedLow = uConstant ? limits.GetUMin() : limits.GetVMin();
    const double fixedHigh = uConstant ? limits.GetUMax() : limits.GetVMax();
    // On the seam both bounds describe the same points. With U from 0 to 6.28, an edge read at
    // 6.28 whose neighbouring iso lies at 1.57 is moved to 0.
    if (std::fabs(fixed[1] - fixedLow) <= tol || std::fabs(fixed[1] - fixedHigh) <= tol)
      fixed[1] = std::fabs(seamSide - fixedLow) <= std::fabs(seamSide - fixedHigh) ? fixedLow : fixedHigh;
  }
  // The middle gives the value for both ends, which makes the line exactly iso-parametric; an end
  // may have been read at the opposite bound of the seam.
  fixed[0] = fixed[2] = fixed[1];
  // An end on the seam goes to the side the middle shows.
  const double low = uConstant ? limits.GetVMin() : limits.GetUMin();
  const double high = uConstant ? limits.GetVMax() : limits.GetUMax();
  double quarter = 0;
  // If no quarter point can be had, a closed edge goes on to the rules for a middle above or below
  // both ends.
  if (points[0].DistanceTo(points[2]) <= tol && QuarterAlong(surface, uConstant, quarter) &&
      (std::fabs(varying[0] - low) <= tol || std::fabs(varying[0] - high) <= tol)) {
    // A whole turn: its start and end are one point of the seam and its
    // middle is the far side either way round; the point a quarter along
    // tells which way it turns (the newer parameter may run against the
    // older one, as on a cone whose ends were swapped).
    const bool rising = std::fabs(quarter - low) < std::fabs(quarter - high);
    // With a range from 0 to 6.28, a quarter point at 1.57 is nearer to 0, so the line runs from 0
    // to 6.28; at 4.71 it runs from 6.28 to 0.
    varying[0] = rising ? low : high;
    varying[2] = rising ? high : low;
  } else if (varying[1] > varying[0] && varying[1] > varying[2]) {
    // A middle above both ends means that one end was read on the wrong side of the seam. For {4,
    // 6, 0} in 0 to 6.28 the last value becomes 6.28, and the three then rise evenly in one sense.
    if (std::fabs(varying[2] - low) <= tol)
      varying[2] = high;
    else if (std::fabs(varying[0] - low) <= tol)
      varying[0] = high;
  } else if (varying[1] < varying[0] && varying[1] < varying[2]) {
    // The mirrored case: {2, 1, 6.28} has its last value moved to 0.
    if (std::fabs(varying[2] - high) <= tol)
      varying[2] = low;
    else if (std::fabs(varying[0] - high) <= tol)
      varying[0] = low;
  }
  // The middle has done its work in choosing the sides; the line takes just the start and the end.
  Append(_factory->CreatePLine(KROSurParam(u[0], v[0]), KROSurParam(u[2], v[2]), surface));
  return true;
}

// Gives the parameter that varies, at the point a quarter along the edge. The answer is false if
// that point cannot be evaluated or has no parameters on the surface.
bool KROZimToPyxPCurve::QuarterAlong(KROSurface* surface, bool uConstant, double& value) const {
  double point[3] = {0, 0, 0};
  int32_t code = 0;
  bool found = false;
  {
    Bracket b(_model);
    int curve = 0, type = 0, subtype = 0;
    FindCurve(_element, curve, type, subtype);
    double range[2] = {0, 0};
    // The first evaluation asks for the parameter range and passes no point; the second uses that
    // range to place the quarter.
    if (curve && KROLegacyCurveEval(nullptr, curve, 0, nullptr, nullptr, range, code) == 0 && !code)
      found = KROLegacyCurveEval(nullptr, curve, range[0] + 0.25 * (range[1] - range[0]), point, nullptr, nullptr,
                                 code) == 0 &&
              !code;
    // Taken when no 3D curve was found. A curve that exists but fails to evaluate leaves found
    // false and is not replaced by the pcurve.
    if (!found && !curve) {
      // No 3D curve: the edge is its pcurve on the older support.
      double limits[2] = {0, 0}, uv[2] = {0, 0}, values[9];
      found = KROLegacyFaceUseEval(nullptr, _element, 0, nullptr, nullptr, limits, code) == 0 && !code &&
              KROLegacyFaceUseEval(nullptr, _element, limits[0] + 0.25 * (limits[1] - limits[0]), uv, nullptr, nullptr,
                                   code) == 0 &&
              !code && ypreva(_prereq[0], 1, 1, uv, 1, values, code) == 0 && !code;
      if (found) std::copy(values, values + 3, point);
    }
  }
  if (!found) return false;
  KROSurParam q;
  // Asked directly and not through ParamOn, which would raise: a miss here is an ordinary answer
  // for the caller.
  if (!surface->GetParamOfPoint(KROMathPoint(point[0], point[1], point[2]), q)) return false;
  value = uConstant ? q.GetV() : q.GetU();
  return true;
}

// Values 0 and 1 are the parameters of the two ends, 2 to 4 the direction and 5 to 7 the origin.
// With origin (2, 0, 0), direction (1, 0, 0) and parameters 0 and 5, the line runs from x = 2 to x
// = 7.
void KROZimToPyxPCurve::ConvertPCurveToPLine(int curve, KROPlane* plane) {
  std::vector<double> r;
  int32_t type = 0, code = 0;
  {
    Bracket b(_model);
    girmat(_model, curve, type, r, code);
  }
  // Raised outside the Discarding call below, so a line that cannot be read reaches the handler in
  // Run.
  if (code || r.size() != 8) Raise(KROInteropMiscError, __FILE__, __LINE__);
  const KROMathPoint origin(r[5], r[6], r[7]);
  const KROMathVector direction(r[2], r[3], r[4]);
  Append(kro_zimtopyx::Discarding([&] {
    return _factory->CreatePLine(ParamOn(plane, origin + direction * r[0]), ParamOn(plane, origin + direction * r[1]),
                                 plane);
  }));
}

// Rewrites the circle's angles, measured from its own first direction, as angles from the plane's
// first direction.
void KROZimToPyxPCurve::ConvertCirToPCir(int curve, KROPlane* plane, int& converted) {
  try {
    KROMathPoint centre;
    KROMathPlane circlePlane;
    double radius, start, end;
    ReadCircleData(_model, curve, centre, radius, start, end, circlePlane);
    const KROMathPlane support = plane->GetMathPlane();
    const KROMathVector n = support.GetNormal(), nc = circlePlane.GetNormal();
    const double tilt = n.AngleTo(nc);
    // Normals within a degree of parallel, either way round, are accepted. The return comes before
    // _orientation and converted are touched, so the general conversion starts clean.
    if (tilt > kParallelDegrees && tilt < 180 - kParallelDegrees) return;
    const double rot = TurnAbout(support.GetFirstDirection(), circlePlane.GetFirstDirection(), n);
    if (n * nc <= 0) {
      // Seen from the other side, angles run backwards: 0 to pi / 2 becomes 3 pi / 2 to 2 pi. The
      // arc then runs against the edge, which _orientation records.
      _orientation = -1;
      const double s = start;
      start = KRO2PI - end;
      end = KRO2PI - s;
    }
    const KROSurParam c = ParamOn(plane, centre);
    // A circle looks the same from any direction, so the turn between the two planes can simply be
    // added to the angles.
    start += rot;
    end += rot;
    // Moves both angles by the same whole turn, which brings the start into 0 to 2 pi and keeps
    // the arc's length. The end may lie beyond 2 pi.
    if (start < 0) {
      start += KRO2PI;
      end += KRO2PI;
    } else if (start >= KRO2PI) {
      start -= KRO2PI;
      end -= KRO2PI;
    }
    // Set before the arcs are made: from here on the circle is not handed to the general
    // conversion.
    converted = 1;
    for (const auto& a : Arcs(start, end))
      Append(_factory->CreatePCircle(radius, c, a.first, a.second, plane));
  } catch (const KROErrorThrow&) {
    // Discarded: what was appended stays, and the circle counts as done.
    converted = 1;
  }
}

// Works as for the circle, except that the turn between the planes goes to the factory as the
// axes' rotation. Added to the angles it would choose other points, since the two half axes
// differ.
void KROZimToPyxPCurve::ConvertEllToPEll(int curve, KROPlane* plane, int& converted) {
  try {
    KROMathPoint centre;
    KROMathPlane ellipsePlane;
    double s1, s2, rotation, start, end;
    ReadEllipseData(_model, curve, centre, s1, s2, rotation, start, end, ellipsePlane);
    const KROSurParam c = ParamOn(plane, centre);
    const KROMathPlane support = plane->GetMathPlane();
    const KROMathVector n = support.GetNormal(), ne = ellipsePlane.GetNormal();
    const double tilt = n.AngleTo(ne);
    if (tilt > kParallelDegrees && tilt < 180 - kParallelDegrees) return;
    double rot = TurnAbout(support.GetFirstDirection(), ellipsePlane.GetFirstDirection(), n);
    // TurnAbout can answer a negative angle; the rotation is handed over from 0 up to 2 pi.
    if (rot < 0) rot += KRO2PI;
    if (n * ne <= 0) {
      _orientation = -1;
      const double s = start;
      start = KRO2PI - end;
      end = KRO2PI - s;
    }
    if (rot >= KRO2PI) rot -= KRO2PI;
    // Start and end move together so that the arc keeps its length.
    if (start >= KRO2PI) {
      start -= KRO2PI;
      end -= KRO2PI;
    }
    converted = 1;
    for (const auto& a : Arcs(start, end))
      Append(_factory->CreatePEllipse(s1, s2, rot, c, a.first, a.second, plane));
  } catch (const KROErrorThrow&) {
    // Unlike the circle, a failed ellipse takes back what was appended. It still counts as
    // converted, so the edge ends up without a result and the general conversion is not tried.
    for (KROGeometry* g : _results) kro_zimtopyx::RemoveResult(_factory, g);
    _results.clear();
    converted = 1;
  }
}

// Splits a single closed result into two halves of equal length, so that neither closes on itself.
// An arc that Arcs has already halved gives two results and is left alone.
void KROZimToPyxPCurve::Disconnect() {
  if (_mode != 1 || _results.size() != 1) return;
  KROCurve* curve = dynamic_cast<KROCurve*>(_results[0]);
  if (!curve) return;
  KROCrvLimits limits;
  curve->GetLimits(limits);
  // Measured between the 3D end points, so it can be compared with the model's point tolerance
  // below.
  const double gap = curve->EvalPoint(limits.GetLowValue()).DistanceTo(curve->EvalPoint(limits.GetHighValue()));
  double t1, t2;
  kro_zimtopyx::Tolerances(_model, t1, t2);
  if (gap >= t1) return;
  const std::unique_ptr<KROMassProperties1D> length(KRODynCreateMassProperties1D(curve));
  const double whole = length->GetLength();
  // A curve hardly longer than its gap is not a closed curve but a short one.
  if (!(0.1 * whole > gap)) return;
  // Halved by length and not by parameter, since equal steps of the parameter need not be equal
  // steps along the curve.
  const double half = length->GetParamFromLength(KROCrvParam(limits.GetLowValue()), whole / 2).GetParam();
  KROCloneManager clones(_factory);
  // The second half is copied before the original is cut back to the first half; afterwards the
  // curve's limits would no longer cover it.
  KROGeometry* copy = clones.CloneLimited(curve, KROCrvLimits(half, limits.GetHighValue()));
  curve->SetLimits(KROCrvLimits(limits.GetLowValue(), half));
  // Appended last, so the results stay in order along the curve.
  Append(copy);
}
