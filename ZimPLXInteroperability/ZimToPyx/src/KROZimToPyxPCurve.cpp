// Older edges on planes: the edge's 3D curve (found along its chains) is a
// line, circle or ellipse whose plane is the support's or its opposite; it
// becomes a PLine, PCircle or PEllipse in the plane's parameters.
#include "KROZimToPyxPCurve.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "KROCrvLimits.h"
#include "KROCurve.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyTypes.h"
#include "KROMassProperties1D.h"
#include "KROMathConstants.h"
#include "KROMathPlane.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPCircle.h"
#include "KROPEllipse.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTransfoManager.h"
#include "KROTrace.h"
#include "KROZimToPyxCommon.h"
#include "KROZimToPyxSurface.h"
#include "NOVRAModel.h"

namespace {

using kro_zimtopyx::Bracket;
using kro_zimtopyx::Raise;

// Angles of a normal pair within this many degrees of parallel count as
// the same plane.
constexpr double kParallelDegrees = 1;

KROSurParam ParamOn(KROSurface* surface, const KROMathPoint& p) {
  KROSurParam param;
  if (!surface->GetParamOfPoint(p, param)) Raise(KROInteropMiscError, __FILE__, __LINE__);
  return param;
}

// The angle in the plane of normal n from a to b, in radians, in [0, 2 pi).
double TurnAbout(const KROMathVector& a, const KROMathVector& b, const KROMathVector& n) {
  double rot = a.AngleTo(b) * KRODegreeToRadian;
  if (((a ^ b) * n) < 0) rot = -rot;
  return rot;
}

}  // namespace

void FindCurve(int edge, int& curve, int& type, int& subtype) {
  curve = type = subtype = 0;
  kro_zimtopyx::Level level(" >> FindCurve", edge, " << FindCurve");
  int32_t t = 0, s = 0;
  lectyp(edge, t, s);
  if (t != KROLegacyEdgeUse) return;
  // Along chain 124 past the edge uses.
  int32_t at = edge, next = 0;
  for (;;) {
    if (lecchn(KROLegacyChainEdge, edge, at == edge ? 0 : at, next) || next == edge) return;
    lectyp(next, t, s);
    if (t != KROLegacyEdgeUse) break;
    at = next;
  }
  const int32_t record = next;
  if (t <= KROLegacyLastGeometryType) return;
  // Along chain 122 to the first geometric element.
  at = record;
  for (;;) {
    if (lecchn(KROLegacyChainMembers, record, at == record ? 0 : at, next) || next == record) return;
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

void KROZimToPyxPCurve::SetPreReqList() {
  int32_t support = 0, kind = 0;
  {
    Bracket b(_model);
    recfon(_element, support, kind);
  }
  _prereq.clear();
  if (support) _prereq.push_back(support);
}

void KROZimToPyxPCurve::Run(KROZimToPyxHashTable& table) {
  if (RunDone()) return;
  try {
    RunOnPreReqList(table);
    _support = _prereq.empty() ? nullptr : table.RetrieveKROZimToPyx(_prereq[0]);
    if (!_support) return;
    if (_support->GetResults().empty()) Raise(KROInteropNoResultForSurface, __FILE__, __LINE__);
    // A plane is one surface; other supports say how many they became.
    const KROZimToPyxSurface* split = dynamic_cast<const KROZimToPyxSurface*>(_support);
    if (split && split->GetNbSurfaceInU() * split->GetNbSurfaceInV() != 1) return;
    if (KROPlane* plane = dynamic_cast<KROPlane*>(_support->GetResults()[0]))
      CutAreteOnPlane(plane);
    else if (KROSurface* surface = dynamic_cast<KROSurface*>(_support->GetResults()[0]))
      CutAreteOnIsoPar(surface, table);
    Disconnect();
  } catch (const KROErrorThrow&) {
    // Discarded: no result, and the factory loses what this run made.
    for (KROGeometry* g : _results) _factory->Remove(g, 0);
    _results.clear();
  }
}

std::vector<std::pair<double, double>> KROZimToPyxPCurve::Arcs(double start, double end) const {
  if (_mode == 1 && std::fabs(end - start - KRO2PI) < _factory->GetResolution(0)) {
    const double mid = (start + end) / 2;
    return {{start, mid}, {mid, end}};
  }
  return {{start, end}};
}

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
}

void KROZimToPyxPCurve::CutAreteOnIsoPar(KROSurface* surface, KROZimToPyxHashTable& table) {
  int curve = 0, type = 0, subtype = 0;
  {
    Bracket b(_model);
    FindCurve(_element, curve, type, subtype);
  }
  if (!curve) return;
  // The edge's start, middle and end, on its 3D curve's translation.
  std::vector<KROZimToPyx*> list;
  AddObject(_model, curve, _factory, table, list);
  if (list.empty()) return;
  list.front()->Run(table);
  std::vector<KROCurve*> curves;
  for (KROGeometry* g : list.front()->GetResults())
    if (KROCurve* c = dynamic_cast<KROCurve*>(g)) curves.push_back(c);
  if (curves.empty()) return;
  KROCrvLimits first, middle, last;
  curves.front()->GetLimits(first);
  curves[curves.size() / 2]->GetLimits(middle);
  curves.back()->GetLimits(last);
  const KROMathPoint points[3] = {curves.front()->EvalPoint(first.GetLowValue()),
                                  curves[curves.size() / 2]->EvalPoint(middle.GetParamAtRatio(0.5)),
                                  curves.back()->EvalPoint(last.GetHighValue())};
  // Their surface parameters: start, middle, end.
  double u[3], v[3];
  for (int i = 0; i < 3; ++i) {
    const KROSurParam p = ParamOn(surface, points[i]);
    u[i] = p.GetU();
    v[i] = p.GetV();
  }
  const double tol = _factory->GetResolution(0);
  auto same = [&](const double* x) {
    return (std::fabs(x[0] - x[2]) <= tol) + (std::fabs(x[0] - x[1]) <= tol) + (std::fabs(x[2] - x[1]) <= tol);
  };
  const int sameU = same(u), sameV = same(v);
  // Iso-parametric only when the three points share the parameter.
  if (sameU == sameV || std::max(sameU, sameV) < 3) return;
  const bool uConstant = sameU > sameV;
  double* fixed = uConstant ? u : v;
  double* varying = uConstant ? v : u;
  fixed[0] = fixed[2] = fixed[1];
  // An end on the seam goes to the side the middle shows.
  KROSurLimits limits;
  surface->GetLimits(limits);
  const double low = uConstant ? limits.GetVMin() : limits.GetUMin();
  const double high = uConstant ? limits.GetVMax() : limits.GetUMax();
  if (varying[1] > varying[0] && varying[1] > varying[2]) {
    if (std::fabs(varying[2] - low) <= tol)
      varying[2] = high;
    else if (std::fabs(varying[0] - low) <= tol)
      varying[0] = high;
  } else if (varying[1] < varying[0] && varying[1] < varying[2]) {
    if (std::fabs(varying[2] - high) <= tol)
      varying[2] = low;
    else if (std::fabs(varying[0] - high) <= tol)
      varying[0] = low;
  }
  Append(_factory->CreatePLine(KROSurParam(u[0], v[0]), KROSurParam(u[2], v[2]), surface));
}

void KROZimToPyxPCurve::ConvertPCurveToPLine(int curve, KROPlane* plane) {
  std::vector<double> r;
  int32_t type = 0, code = 0;
  {
    Bracket b(_model);
    girmat(_model, curve, type, r, code);
  }
  if (code || r.size() != 8) Raise(KROInteropMiscError, __FILE__, __LINE__);
  const KROMathPoint origin(r[5], r[6], r[7]);
  const KROMathVector direction(r[2], r[3], r[4]);
  Append(kro_zimtopyx::Discarding([&] {
    return _factory->CreatePLine(ParamOn(plane, origin + direction * r[0]), ParamOn(plane, origin + direction * r[1]),
                                 plane);
  }));
}

void KROZimToPyxPCurve::ConvertCirToPCir(int curve, KROPlane* plane, int& converted) {
  try {
    KROMathPoint centre;
    KROMathPlane circlePlane;
    double radius, start, end;
    ReadCircleData(_model, curve, centre, radius, start, end, circlePlane);
    const KROMathPlane support = plane->GetMathPlane();
    const KROMathVector n = support.GetNormal(), nc = circlePlane.GetNormal();
    const double tilt = n.AngleTo(nc);
    if (tilt > kParallelDegrees && tilt < 180 - kParallelDegrees) return;
    const double rot = TurnAbout(support.GetFirstDirection(), circlePlane.GetFirstDirection(), n);
    if (n * nc <= 0) {
      _orientation = -1;
      const double s = start;
      start = KRO2PI - end;
      end = KRO2PI - s;
    }
    const KROSurParam c = ParamOn(plane, centre);
    start += rot;
    end += rot;
    if (start < 0) {
      start += KRO2PI;
      end += KRO2PI;
    } else if (start >= KRO2PI) {
      start -= KRO2PI;
      end -= KRO2PI;
    }
    converted = 1;
    for (const auto& a : Arcs(start, end))
      Append(_factory->CreatePCircle(radius, c, a.first, a.second, plane));
  } catch (const KROErrorThrow&) {
    // Discarded: what was appended stays, and the circle counts as done.
    converted = 1;
  }
}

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
    if (rot < 0) rot += KRO2PI;
    if (n * ne <= 0) {
      _orientation = -1;
      const double s = start;
      start = KRO2PI - end;
      end = KRO2PI - s;
    }
    if (rot >= KRO2PI) rot -= KRO2PI;
    if (start >= KRO2PI) {
      start -= KRO2PI;
      end -= KRO2PI;
    }
    converted = 1;
    for (const auto& a : Arcs(start, end))
      Append(_factory->CreatePEllipse(s1, s2, rot, c, a.first, a.second, plane));
  } catch (const KROErrorThrow&) {
    for (KROGeometry* g : _results) _factory->Remove(g, 0);
    _results.clear();
    converted = 1;
  }
}

void KROZimToPyxPCurve::Disconnect() {
  if (_mode != 1 || _results.size() != 1) return;
  KROCurve* curve = dynamic_cast<KROCurve*>(_results[0]);
  if (!curve) return;
  KROCrvLimits limits;
  curve->GetLimits(limits);
  const double gap = curve->EvalPoint(limits.GetLowValue()).DistanceTo(curve->EvalPoint(limits.GetHighValue()));
  double t1, t2;
  kro_zimtopyx::Tolerances(_model, t1, t2);
  if (gap >= t1) return;
  const std::unique_ptr<KROMassProperties1D> length(KRODynCreateMassProperties1D(curve));
  const double whole = length->GetLength();
  // A curve hardly longer than its gap is not a closed curve but a short one.
  if (!(0.1 * whole > gap)) return;
  const double half = length->GetParamFromLength(KROCrvParam(limits.GetLowValue()), whole / 2).GetParam();
  KROCloneManager clones(_factory);
  KROGeometry* copy = clones.CloneLimited(curve, KROCrvLimits(half, limits.GetHighValue()));
  curve->SetLimits(KROCrvLimits(limits.GetLowValue(), half));
  Append(copy);
}
