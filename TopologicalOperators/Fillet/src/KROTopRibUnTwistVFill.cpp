// The untwisting of one twisted area of a blend ribbon.
#include "KROTopRibUnTwistVFill.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "KROBlendRib.h"
#include "KROBlendTool.h"
#include "KROBody.h"
#include "KROEdgeCurve.h"
#include "KROFilletErrors.h"
#include "KROFilletTraces.h"
#include "KROGeoFactory.h"
#include "KROLocalAnalysis2D.h"
#include "KROMathCircle.h"
#include "KROMathConstants.h"
#include "KROMathVector2D.h"
#include "KROPCurve.h"
#include "KROPLXOutput.h"
#include "KROSupContact.h"
#include "KROSurface.h"

KRO_DEFINE_CLASS_POOL(KROTopRibUnTwistVFill, 10)

namespace {

int Sign(double x) { return x > 0.0 ? 1 : (x < 0.0 ? -1 : 0); }

}  // namespace

KROTopRibUnTwistVFill::KROTopRibUnTwistVFill(KROBlendRib* ribbon, short sideToKeep, KROShell* skin,
                                             KROShell* newShell, int start, const KROCrvParam& startParam, int end,
                                             const KROCrvParam& endParam, KROSupContact* contact, int twistedSide,
                                             KROFillingFunction fill, KROPLXJournalList* journal)
    : _ribbon(ribbon),
      _sideToKeep(sideToKeep),
      _skin(skin),
      _twistedSide(twistedSide),
      _contact(contact),
      _newShell(newShell),
      _journal(journal),
      _start(start),
      _end(end),
      _startParam(startParam),
      _endParam(endParam),
      _fill(fill) {
  KROBlendMacroTool* macro = ribbon ? ribbon->GetBlendMacroTool() : nullptr;
  if (!macro) KRO_FILLET_RAISE(KROFilletBadRollingSide);
  _macroTool = macro;
  _supportBody = macro->GetSupportBody(twistedSide);
  _supportDomain = macro->GetSupportDomain(twistedSide);
  _creationBody = macro->GetCreationBody();
  _factory = _creationBody ? _creationBody->GetFactory() : nullptr;
  const int n = macro->GetNbRollingSupp();
  if (twistedSide == macro->GetPosRolling(1))
    _otherSide = macro->GetPosRolling(n);
  else if (twistedSide == macro->GetPosRolling(n))
    _otherSide = macro->GetPosRolling(1);
  else
    KRO_FILLET_RAISE(KROFilletBadRollingSide);
  for (int s = 1; s <= macro->GetNbSurface() && !_borderingSide; ++s) {
    int b1 = 0, b2 = 0;
    macro->GetSurfBrdr(s, b1, b2);
    if (twistedSide == b1) _borderingSide = b2;
    else if (twistedSide == b2) _borderingSide = b1;
  }
  if (!_borderingSide) KRO_FILLET_RAISE(KROFilletBadRollingSide);
}

KROTopRibUnTwistVFill::~KROTopRibUnTwistVFill() {
  delete[] _contact;
  _contact = nullptr;
  _ribbon = nullptr;
  _skin = _newShell = nullptr;
  _journal = nullptr;
}

void KROTopRibUnTwistVFill::Run() {
  // The reconfigured ribbon and the straight ribbons are not built: the
  // area is not completed, and without a filling function it cannot be.
  if (_diagnostic != KROUnTwistDone && !_fill) _diagnostic = KROUnTwistNoFillFunction;
}

KROTopRibUnTwistDiagnostic KROTopRibUnTwistVFill::GetDiagnostic() const {
  if (_diagnostic != KROUnTwistDone && KROFilletTracing())
    KROPLXOutput::_std_out << "KROTopRibUnTwistVFill::GetDiagnostic returns " << static_cast<int>(_diagnostic)
                           << "\n";
  return _diagnostic;
}

short KROTopRibUnTwistVFill::GetSplittingEdgesOnRibbon(short support, KROListPtrKROEdge& edges) const {
  if (support != 0 && support != 1) return 2;
  edges.Append(_ribbonEdges[support]);
  return _sideStatus[support];
}

void KROTopRibUnTwistVFill::GetSplittingVerticesOnRibbon(KROListPtrKROVertex& vertices,
                                                         KROListPtrKROEdge& edges) const {
  vertices.Append(_splittingVertices);
  edges.Append(_splittingVertexEdges);
}

// ------------------------------------------------------------ initialisation

unsigned char KROTopRibUnTwistVFill::CheckInit(const KROSurface* const surfaces[2], const KROSurParam params[2],
                                               double resolution, double slopeResolution,
                                               KROMathDirection& direction, TouchingCircle& circle) {
  KROMathPoint p[2];
  KROMathVector su[2], sv[2], suu[2], suv[2], svv[2], raw[2], N[2];
  for (int k = 0; k < 2; ++k) {
    surfaces[k]->Evaluate(params[k].GetU(), params[k].GetV(), &p[k], &su[k], &sv[k], &suu[k], &suv[k], &svv[k]);
    raw[k] = su[k] ^ sv[k];
    const double norm = raw[k].Norm();
    if (norm <= KROEpsg) return 0;  // no normal: no touching circle
    N[k] = raw[k] * (1.0 / norm);
  }
  int sign[2];
  KROMathVector n[2];
  for (int k = 0; k < 2; ++k) {
    sign[k] = Sign(N[k] * (p[1 - k] - p[k]));
    n[k] = N[k] * static_cast<double>(sign[k]);
  }
  const KROMathVector d = n[0] - n[1];
  const double dd = d * d;
  if (dd <= KROEpsg) return 0;
  const double r = ((p[1] - p[0]) * d) / dd;
  const KROMathPoint c0 = p[0] + n[0] * r, c1 = p[1] + n[1] * r;
  if (c0.DistanceTo(c1) > resolution) return 0;
  circle.radius = r;
  circle.centre = KROMathPoint(0.5 * (c0.GetX() + c1.GetX()), 0.5 * (c0.GetY() + c1.GetY()),
                               0.5 * (c0.GetZ() + c1.GetZ()));
  for (int k = 0; k < 2; ++k) {
    circle.points[k] = p[k];
    circle.normals[k] = N[k];
    circle.signs[k] = sign[k];
  }
  // The circle's axis, in the sense of the direction given (parallel
  // supports give none: the direction stays).
  KROMathVector axis = N[0] ^ N[1];
  if (axis.Norm() > KROEpsg) {
    if (axis * direction < 0.0) axis = axis * -1.0;
    direction = KROMathDirection(axis);
  }
  // The change of the radius along the axis: each support stepped along
  // the direction in the parameter that follows it better.
  KROMathVector T[2], dn[2];
  for (int k = 0; k < 2; ++k) {
    const double au = direction * su[k], av = direction * sv[k];
    const bool alongU = std::fabs(au) > std::fabs(av);
    const double a = alongU ? au : av;
    if (std::fabs(a) <= KROEpsg) {
      circle.slope = 0.0;
      circle.variable = 0;
      return 1;  // the direction leaves the support: no step along it
    }
    const double t = 1.0 / a;
    T[k] = (alongU ? su[k] : sv[k]) * t;
    const KROMathVector draw = (alongU ? (suu[k] ^ sv[k]) + (su[k] ^ suv[k]) : (suv[k] ^ sv[k]) + (su[k] ^ svv[k])) * t;
    dn[k] = KRODerivNormedVector(raw[k], draw) * static_cast<double>(sign[k]);
  }
  circle.slope = -(((T[0] - T[1]) + (dn[0] - dn[1]) * r) * d) / dd;
  circle.variable = std::fabs(circle.slope) > slopeResolution ? 1 : 0;
  return 1;
}

unsigned char KROTopRibUnTwistVFill::CheckInit(KROVertex* const vertices[2], KROEdge* const edges[2],
                                               KROFace* const faces[2], TouchingCircle& circle) {
  const KROSurface* surfaces[2] = {nullptr, nullptr};
  KROSurParam params[2];
  for (int k = 0; k < 2; ++k) {
    KROCrvParam t;
    KROEdgeCurve* curve = edges[k] ? edges[k]->GetCurve() : nullptr;
    KROSurface* surface = faces[k] ? faces[k]->GetSurface() : nullptr;
    KROPCurve* pcurve = curve && surface ? curve->GetPCurveOn(surface) : nullptr;
    if (!pcurve || !vertices[k] || !vertices[k]->GetParamOnEdgeCurve(edges[k], t))
      KRO_FILLET_RAISE(KROFilletNoPCurve);
    KROCrvParam onPCurve;
    curve->TransferParam(curve, t, pcurve, onPCurve);
    params[k] = pcurve->EvalSurParam(onPCurve);
    surfaces[k] = surface;
  }
  return CheckInit(surfaces, params, _factory->GetResolution(0), _factory->GetResolution(1), _direction, circle);
}

int KROTopRibUnTwistVFill::FindCircularities(const KROSurface* surface, const KROSurParam& param, double radii[2],
                                             KROMathVector tangents[2], KROMathVector seconds[2]) {
  const int isos = surface ? surface->GetCircularIsos() : 0;
  if (!isos) return 0;
  const KROLocalAnalysis2D local(surface, param.GetU(), param.GetV());
  const double ku = std::fabs(local.GetCurvatureAlongDirection(KROMathVector2D(1.0, 0.0)));
  const double kv = std::fabs(local.GetCurvatureAlongDirection(KROMathVector2D(0.0, 1.0)));
  KROMathVector su, sv, suu, svv;
  surface->Evaluate(param.GetU(), param.GetV(), nullptr, &su, &sv, &suu, nullptr, &svv);
  struct Circle {
    double radius;
    KROMathVector tangent, second;
    int kind;  // the iso's kind: 1 at constant u (runs along v), 2 at constant v
  };
  auto radiusOf = [](double k) { return k > KROEpsg ? 1.0 / k : KROMathInfinite; };
  const Circle alongU{radiusOf(ku), su, suu, 2}, alongV{radiusOf(kv), sv, svv, 1};
  Circle found[2];
  int count = 0;
  if (isos == 3) {
    // The smaller radius first, u on a tie (curvatures equal to the
    // parameter tolerance, relatively: a sphere's).
    const bool vFirst = kv > ku * (1.0 + KROSqrtEpsg);
    found[0] = vFirst ? alongV : alongU;
    found[1] = vFirst ? alongU : alongV;
    count = 2;
  } else if (isos == 1) {
    found[count++] = alongV;
  } else if (isos == 2) {
    found[count++] = alongU;
  }
  for (int i = 0; i < count; ++i) {
    std::unique_ptr<KROMathCircle> exact(surface->CreateIsoCircle(found[i].kind, param));
    radii[i] = exact ? exact->GetRadius() : found[i].radius;
    const double nt = found[i].tangent.Norm(), ns = found[i].second.Norm();
    tangents[i] = nt > KROEpsg ? found[i].tangent * (1.0 / nt) : found[i].tangent;
    seconds[i] = ns > KROEpsg ? found[i].second * (1.0 / ns) : found[i].second;
  }
  return count;
}

unsigned char KROTopRibUnTwistVFill::CheckZip(const KROMathVector& planeNormal, const TouchingCircle& circle,
                                              double resolution) {
  const KROMathVector rn = circle.normals[0] * (circle.radius * circle.signs[0]);
  double h = std::fabs(planeNormal * rn);
  const double cosine = std::clamp(circle.normals[0] * circle.normals[1], -1.0, 1.0);
  const double c = std::cos(0.5 * std::acos(cosine));
  if (c != 0.0) h *= (1.0 - c) / c;
  return h <= resolution ? 1 : 0;
}
