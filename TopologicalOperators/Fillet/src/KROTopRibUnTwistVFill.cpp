// The untwisting of one twisted area of a blend ribbon.
#include "KROTopRibUnTwistVFill.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "KROBlendNuplet.h"
#include "KROBlendRib.h"
#include "KROCircRib.h"
#include "KROCrvLimits.h"
#include "KROCurveAffineSupport.h"
#include "KROEdgeFilletRibbon.h"
#include "KROError.h"
#include "KROMacroPoint.h"
#include "KROMathPlane.h"
#include "KROPlanarRibMaker.h"
#include "KROPointOnEdgeCurve.h"
#include "KRORlmRib.h"
#include "KROTopRibGeoNuplet.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibSupport.h"
#include "KROTopTools.h"
#include <vector>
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
#include "KROShell.h"
#include "KROSupContact.h"
#include "KROSurface.h"

// Untwists one area by rolling a new ribbon between its two ends and joining it to the old one.
// FindInitForReconfigRib maps the area's ends to boundary vertices and chooses a start: the
// touching circle at those ends, or a circular ribbon rolled on the twisted support. Run then
// builds the reconfigured ribbon and closes the gap by a zip or a filling, with straight ribbons
// plus a filling as the last resort. The steps share the member state for start, radius and zip,
// so SetDefaultInit must reset it before the last resort. _diagnostic becomes KROUnTwistDone only
// when one of these routes succeeds.
KRO_DEFINE_CLASS_POOL(KROTopRibUnTwistVFill, 10)

namespace {

int Sign(double x) { return x > 0.0 ? 1 : (x < 0.0 ? -1 : 0); }

// A vertex's parameter on an edge's curve: its binding to the edge, else
// its point on that curve, else the projection of its point within the
// resolution.
bool ParamOnEdge(KROVertex* vertex, KROEdge* edge, KROCrvParam& t) {
  if (!vertex || !edge) return false;
  // The cheapest and most exact source comes first. The projection is last, and it counts only if
  // the vertex lies on the curve within the resolution; t may have been written even when the
  // result is false.
  if (vertex->GetParamOnEdgeCurve(edge, t)) return true;
  KROEdgeCurve* curve = edge->GetCurve();
  if (!curve) return false;
  if (auto* macro = dynamic_cast<KROMacroPoint*>(vertex->GetPoint()))
    if (KROPointOnEdgeCurve* on = macro->GetPointOnEdgeCurve(curve)) {
      on->GetParam(t);
      return true;
    }
  KROGeoFactory* f = curve->GetFactory();
  double distance = 0.0;
  if (!vertex->GetPoint() || !curve->GetParamOfPoint(vertex->GetPoint()->GetMathPoint(), t, nullptr, &distance))
    return false;
  return f && distance <= f->GetResolution();
}

}  // namespace

// Takes ownership of the contact array. If a raise below leaves the constructor, its destructor
// does not run and KROTopRibUnTwist still has a null filling, so the contact is then freed there,
// once.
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
  // Finds the surface bordered by the twisted side and keeps its other border; GetBlendFace needs
  // the pair to pick the blend face. The search stops at the first match.
  for (int s = 1; s <= macro->GetNbSurface() && !_borderingSide; ++s) {
    int b1 = 0, b2 = 0;
    macro->GetSurfBrdr(s, b1, b2);
    if (twistedSide == b1) _borderingSide = b2;
    else if (twistedSide == b2) _borderingSide = b1;
  }
  if (!_borderingSide) KRO_FILLET_RAISE(KROFilletBadRollingSide);
}

KROTopRibUnTwistVFill::~KROTopRibUnTwistVFill() {
  CleanStraightRibs();
  CleanReconfigRib();
  CleanEdgeFilletRibbon();
  CleanZipRib();
  delete[] _contact;
  _contact = nullptr;
  _ribbon = nullptr;
  _skin = _newShell = nullptr;
  _journal = nullptr;
}

// Tries the routes in order of preference: reconfigured ribbon with zip, the same ribbon with
// filling, then straight ribbons with filling. An error thrown on the way leaves this method and
// is retained by KROTopRibUnTwist::Run.
void KROTopRibUnTwistVFill::Run() {
  if (FindInitForReconfigRib()) {
    CheckZip();
    // A circular start leaves the old ribbon beyond the circular ribbon in
    // place: its tracks split the skin.
    if (!_defaultStart) {
      // The circular ribbon starts at end _circularEnd, so the old ribbon's part beyond the
      // opposite end is the one that splits the skin: up to _initial[0] when it starts at end 1,
      // from _initial[1] on when it starts at end 0.
      if (_circularEnd == 1)
        SetSplittingEdges(_ribbon->GetStartOfRib(), _initial[0]);
      else
        SetSplittingEdges(_initial[1], _ribbon->GetEndOfRib());
    }
    // Without an edge fillet ribbon to carry it, the variable radius is given up and the rolling
    // goes on with a constant one.
    if (_variable && !SetEdgeFilletRibbon()) _variable = 0;
    unsigned char built = 0;
    // Each pass either succeeds, takes the next candidate start, or drops
    // the variable radius once: bounded by the candidates plus one.
    for (;;) {
      if (RunReconfigRib()) {
        built = 1;
        break;
      }
      // The failed ribbon must go before the next attempt, which builds into the same member.
      CleanReconfigRib();
      KROEdge* edge = nullptr;
      KROFace* face = nullptr;
      if (!_defaultStart && GetInitFromCandidates(edge, face)) {
        // Only the end opposite the circular start takes a candidate; the other end keeps its
        // start on the old ribbon.
        _initEdges[1 - _circularEnd] = edge;
        _initFaces[1 - _circularEnd] = face;
        continue;
      }
      // When the candidates run out, GetInitFromCandidates has put the cursor back to 0. A pass
      // without the variable radius therefore first reuses the last candidate taken, then walks
      // the list again. A second exhaustion finds _variable at 0 and ends the loop.
      const unsigned char wasVariable = _variable;
      _variable = 0;
      if (!wasVariable) break;
    }
    if (built) {
      SetZipEdges();
      if (_zip && KROTopRibUnTwist::KROTopRibUnTwistConfig != 2) {
        // The zip works on the exported ribbon, so export and removal of unused nuplets come
        // before the disconnect cells are set. A ribbon that is itself twisted is not zipped and
        // goes on to the filling.
        _reconfigRib->ExportSkinBlend(_newShell, _journal, 1);
        _reconfigRib->RemoveUnusedNuplets(0);
        for (int k = 0; k < 2; ++k) SetDisconnectCells(k, _reconfigRib.get(), _rolling[k]);
        if (!_reconfigRib->IsTwisted() && ZipReconfigRibbon()) _diagnostic = KROUnTwistDone;
      } else {
        for (int k = 0; k < 2; ++k) SetDisconnectCells(k, _reconfigRib.get(), _rolling[k]);
      }
      // Reached both when no zip was wanted and when the zip failed.
      if (_diagnostic != KROUnTwistDone && FillReconfigRibbon()) _diagnostic = KROUnTwistDone;
    }
  }
  if (_diagnostic != KROUnTwistDone) {
    if (_fill) {
      // A circular start may have replaced the initial vertices, edges and domains; the straight
      // ribbons start from the old ribbon's boundaries again.
      SetDefaultInit();
      if (RunStraightRibs()) {
        // The zip ribbon of the failed attempt is discarded and the zip edges are set anew along
        // the old ribbon, so that the filling is bounded by the straight ribbons' surroundings.
        _zipAlongRibbon = 1;
        CleanZipRib();
        SetZipEdges();
        if (FillReconfigRibbon())
          _diagnostic = KROUnTwistDone;
        else
          CleanStraightRibs();
      }
    } else {
      _diagnostic = KROUnTwistNoFillFunction;
    }
    if (_diagnostic != KROUnTwistDone) return;
  }
  // Reached on success alone; after a failure the cutting edges stay as they are.
  RemoveExtraCuttingEdges();
}

KROTopRibUnTwistDiagnostic KROTopRibUnTwistVFill::GetDiagnostic() const {
  if (_diagnostic != KROUnTwistDone && KROFilletTracing())
    KROPLXOutput::_std_out << "KROTopRibUnTwistVFill::GetDiagnostic returns " << static_cast<int>(_diagnostic)
                           << "\n";
  return _diagnostic;
}

// Support is 0 or 1 here, an array index and not a side number. Another value gives status 2 and
// leaves the list unchanged.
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
    // The cross product of the first derivatives is kept unnormalised as well, because the
    // derivative of the unit normal below needs it.
    raw[k] = su[k] ^ sv[k];
    const double norm = raw[k].Norm();
    if (norm <= KROEpsg) return 0;  // no normal: no touching circle
    N[k] = raw[k] * (1.0 / norm);
  }
  int sign[2];
  KROMathVector n[2];
  for (int k = 0; k < 2; ++k) {
    // Each normal is turned towards the other contact point, so that both point to the side where
    // a common centre can lie.
    sign[k] = Sign(N[k] * (p[1 - k] - p[k]));
    n[k] = N[k] * static_cast<double>(sign[k]);
  }
  const KROMathVector d = n[0] - n[1];
  const double dd = d * d;
  if (dd <= KROEpsg) return 0;
  // A common centre needs p1 - p0 = r (n0 - n1), solved here by least squares. With p0 = (1,0,0),
  // p1 = (0,1,0), n0 = (-1,0,0) and n1 = (0,-1,0), d is (-1,1,0), dd is 2 and r is 2 / 2 = 1; both
  // centres fall on the origin.
  const double r = ((p[1] - p[0]) * d) / dd;
  const KROMathPoint c0 = p[0] + n[0] * r, c1 = p[1] + n[1] * r;
  // The least squares radius exists even when no circle touches both points; the distance between
  // the two centres tells the cases apart. Up to here nothing has been written to the outputs, so
  // a refusal leaves circle and direction unchanged.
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
    // The parameter whose derivative has the larger part along the direction is used, which keeps
    // the division below well conditioned.
    const bool alongU = std::fabs(au) > std::fabs(av);
    const double a = alongU ? au : av;
    if (std::fabs(a) <= KROEpsg) {
      circle.slope = 0.0;
      circle.variable = 0;
      return 1;  // the direction leaves the support: no step along it
    }
    // Scales the step to advance by exactly 1 along the direction on both supports, so the two
    // changes are comparable.
    const double t = 1.0 / a;
    T[k] = (alongU ? su[k] : sv[k]) * t;
    // Product rule on su ^ sv, for a step in u or in v.
    const KROMathVector draw = (alongU ? (suu[k] ^ sv[k]) + (su[k] ^ suv[k]) : (suv[k] ^ sv[k]) + (su[k] ^ svv[k])) * t;
    dn[k] = KRODerivNormedVector(raw[k], draw) * static_cast<double>(sign[k]);
  }
  // Comes from differentiating p1 - p0 = r d along the axis and projecting on d, where T holds the
  // changes of the points and dn those of the turned normals. A slope within slopeResolution
  // counts as a constant radius.
  circle.slope = -(((T[0] - T[1]) + (dn[0] - dn[1]) * r) * d) / dd;
  circle.variable = std::fabs(circle.slope) > slopeResolution ? 1 : 0;
  return 1;
}

// Turns vertices on edges into surface parameters through the edges' pcurves, then runs the
// geometric test. On success it also replaces _direction by the circle's axis. A missing pcurve or
// parameter is an error, not a refusal.
unsigned char KROTopRibUnTwistVFill::CheckInit(KROVertex* const vertices[2], KROEdge* const edges[2],
                                               KROFace* const faces[2], TouchingCircle& circle) {
  const KROSurface* surfaces[2] = {nullptr, nullptr};
  KROSurParam params[2];
  for (int k = 0; k < 2; ++k) {
    KROCrvParam t;
    KROEdgeCurve* curve = edges[k] ? edges[k]->GetCurve() : nullptr;
    KROSurface* surface = faces[k] ? faces[k]->GetSurface() : nullptr;
    KROPCurve* pcurve = curve && surface ? curve->GetPCurveOn(surface) : nullptr;
    if (!pcurve || !ParamOnEdge(vertices[k], edges[k], t))
      KRO_FILLET_RAISE(KROFilletNoPCurve);
    KROCrvParam onPCurve;
    // The vertex parameter belongs to the edge curve; the pcurve may be parametrised differently,
    // so it is transferred before evaluation.
    curve->TransferParam(curve, t, pcurve, onPCurve);
    params[k] = pcurve->EvalSurParam(onPCurve);
    surfaces[k] = surface;
  }
  return CheckInit(surfaces, params, _factory->GetResolution(0), _factory->GetResolution(1), _direction, circle);
}

// Returns how many isoparametric circles pass through the point, 0 to 2, with a radius, a tangent
// and a second derivative direction for each. Tangent ^ second gives the normal of the circle's
// plane, which is how FindInitForReconfigRib uses them.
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
    // The larger curvature means the smaller radius: with ku 0.1 and kv 0.5 the radii are 10 and
    // 2, and v comes first. The small margin keeps rounding from deciding a tie.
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
    // The radius of the exact iso circle is preferred to the estimate from the curvature, which
    // remains when no such circle can be created.
    radii[i] = exact ? exact->GetRadius() : found[i].radius;
    const double nt = found[i].tangent.Norm(), ns = found[i].second.Norm();
    tangents[i] = nt > KROEpsg ? found[i].tangent * (1.0 / nt) : found[i].tangent;
    seconds[i] = ns > KROEpsg ? found[i].second * (1.0 / ns) : found[i].second;
  }
  return count;
}

// Measures how far the contact circle leaves the plane of the twisted tracks, and accepts the zip
// when that is within the resolution.
unsigned char KROTopRibUnTwistVFill::CheckZip(const KROMathVector& planeNormal, const TouchingCircle& circle,
                                              double resolution) {
  const KROMathVector rn = circle.normals[0] * (circle.radius * circle.signs[0]);
  double h = std::fabs(planeNormal * rn);
  // Rounding can push the product of two unit vectors just past 1, where acos gives NaN.
  const double cosine = std::clamp(circle.normals[0] * circle.normals[1], -1.0, 1.0);
  const double c = std::cos(0.5 * std::acos(cosine));
  // With perpendicular normals the half angle is 45 degrees, c is about 0.707 and the factor about
  // 0.414. A radius of 10 lying wholly along the plane normal gives 4.14, and a radius within the
  // plane gives 0.
  if (c != 0.0) h *= (1.0 - c) / c;
  return h <= resolution ? 1 : 0;
}

// ------------------------------------------------------------ the search


KROFace* KROTopRibUnTwistVFill::GetBlendFace(int32_t index) const {
  auto* nuplet = dynamic_cast<KROBlendNuplet*>(_ribbon->GetNuplet(index));
  KROFace* face = nuplet ? nuplet->GetFace(_twistedSide, _borderingSide) : nullptr;
  if (!face) KRO_FILLET_RAISE(KROFilletBadNuplet);
  return face;
}

// Puts both starts at the boundaries on the old ribbon, in the skin, and empties the candidates.
// It reads _boundaryVertices and _initial, so these must be set before, and it raises if a blend
// face is missing.
void KROTopRibUnTwistVFill::SetDefaultInit() {
  _zipAlongRibbon = 1;
  _candidateEdges.RemoveAll();
  _candidateFaces.RemoveAll();
  _cursor = 0;
  for (int k = 0; k < 2; ++k) {
    _initVertices[k] = _boundaryVertices[k];
    KROTopRibNuplet* nuplet = _ribbon->GetNuplet(_initial[k]);
    _initEdges[k] = dynamic_cast<KROEdge*>(nuplet ? nuplet->GetTrack(_twistedSide) : nullptr);
    _initFaces[k] = GetBlendFace(_initial[k]);
    _initDomains[k] = _skin;
  }
}

unsigned char KROTopRibUnTwistVFill::GetInitFromCandidates(KROEdge*& edge, KROFace*& face) {
  // The cursor stands on the last candidate taken, with 0 before the first. At the end it returns
  // to 0 and leaves edge and face unchanged. A candidate without a matching face gets a null one.
  if (++_cursor > _candidateEdges.Size()) {
    _cursor = 0;
    return 0;
  }
  edge = _candidateEdges[_cursor];
  face = _cursor <= _candidateFaces.Size() ? _candidateFaces[_cursor] : nullptr;
  return 1;
}

// The members change only when the circle exists, so a refused start leaves the previous radius,
// normals and signs in place.
unsigned char KROTopRibUnTwistVFill::CheckInitAndStore(KROVertex* const vertices[2], KROEdge* const edges[2],
                                                       KROFace* const faces[2]) {
  TouchingCircle circle;
  if (!CheckInit(vertices, edges, faces, circle)) return 0;
  _radius = circle.radius;
  _slope = circle.slope;
  _variable = circle.variable;
  for (int k = 0; k < 2; ++k) {
    _points[k] = circle.points[k];
    _normals[k] = circle.normals[k];
    _signs[k] = circle.signs[k];
  }
  return 1;
}

// Maps a parameter on a nuplet's twisted track to a boundary vertex, a surface point and a unit
// conormal, the direction in the support perpendicular to the track. A sign of -1 looks at the
// nuplet's start, 1 at its end. A nuplet without support face, track or pcurve raises an error.
void KROTopRibUnTwistVFill::MapNupletParam(int32_t index, const KROCrvParam& param, int sign, KROVertex*& vertex,
                                           unsigned char& atEndVertex, KROEdge*& edge, KROFace*& face,
                                           KROSurface*& surface, KROSurParam& surParam,
                                           KROMathVector& direction) {
  KROTopRibNuplet* nuplet = index >= 1 && index <= _ribbon->GetNbNuplets() ? _ribbon->GetNuplet(index) : nullptr;
  KROTopRibSupport* support = nuplet ? nuplet->GetSupp(_twistedSide) : nullptr;
  face = dynamic_cast<KROFace*>(support ? support->GetSuppCell() : nullptr);
  KROTopRibGeoNuplet* geo = nuplet ? nuplet->GetGeoNuplet() : nullptr;
  if (!face || !geo) KRO_FILLET_RAISE(KROFilletBadNuplet);
  int16_t surfaceOrientation = 1;
  surface = face->GetSurface(&surfaceOrientation);
  const int faceOrientation = surfaceOrientation * support->GetOrientation();
  auto* track = dynamic_cast<KROCurve*>(geo->GetTrack(_twistedSide - 1));
  int trackOrientation = 1;
  edge = dynamic_cast<KROEdge*>(nuplet->GetTrack(_twistedSide, &trackOrientation));
  // The pcurve of the track on the support's surface: the track itself,
  // one its edge curve holds, or one the track edge's curve holds.
  KROPCurve* pcurve = nullptr;
  KROEdgeCurve* holder = nullptr;
  if (auto* own = dynamic_cast<KROPCurve*>(track); own && own->GetSurface() == surface) pcurve = own;
  if (!pcurve)
    if (auto* ec = dynamic_cast<KROEdgeCurve*>(track)) {
      pcurve = ec->GetPCurveOn(surface);
      holder = ec;
    }
  if (!pcurve && edge && edge->GetCurve() && track && edge->GetCurve()->IsHolding(track)) {
    pcurve = edge->GetCurve()->GetPCurveOn(surface);
    holder = edge->GetCurve();
  }
  if (!track || !surface || !pcurve) KRO_FILLET_RAISE(KROFilletBadNuplet);
  KROCrvParam onPCurve = param;
  int pcurveSense = 1;
  if (holder) {
    holder->TransferParam(track, param, pcurve, onPCurve);
    // The pcurve and the track can run in opposite senses along the edge curve that holds both;
    // the product of their orientations is -1 in that case.
    pcurveSense = holder->GetOrientation(pcurve) * holder->GetOrientation(track);
  }
  KROMathVector2D d;
  pcurve->EvalUV(onPCurve, surParam, &d);
  KROMathVector su, sv;
  surface->Evaluate(surParam.GetU(), surParam.GetV(), nullptr, &su, &sv);
  // The factor 3 - 2 * side is 1 for side 1 and -1 for side 2. Together with the orientations of
  // track, face and pcurve it makes the conormal independent of how the curves happen to be
  // directed.
  const int s = Sign(static_cast<double>((3 - 2 * _twistedSide) * trackOrientation * geo->GetCommonTrackOrientation() *
                                         faceOrientation * pcurveSense));
  // Turns the pcurve's derivative by a quarter turn in the parameter plane: a track running along
  // u, with d = (1, 0), gives sv.
  const KROMathVector raw = (sv * d.GetX() - su * d.GetY()) * static_cast<double>(s);
  const double norm = raw.Norm();
  direction = norm > KROEpsg ? raw * (1.0 / norm) : raw;
  // The boundary: the step's own end vertex when the parameter is its
  // end, else a new vertex on the track there.
  KROCrvParam endParam;
  KROCurve* endCurve = nullptr;
  KROVertex* endVertex = nuplet->GetEndVertex(sign, _twistedSide);
  if (!nuplet->GetEndParam(sign, _twistedSide, endParam, endCurve) || endCurve != track)
    KRO_FILLET_RAISE(KROFilletBadNuplet);
  if (track->CompareParams(param, endParam) == 2 || !endVertex) {
    KROEdgeCurve* curve = edge ? edge->GetCurve() : nullptr;
    if (!curve) KRO_FILLET_RAISE(KROFilletBadNuplet);
    // The new vertex carries a point on the edge curve, so its parameter must be expressed on that
    // curve and not on the track. ParamOnEdge can read it back from this point.
    const KROCrvParam onCurve = curve == track ? param : curve->GetParamFromCurve(track, param);
    KROPointOnEdgeCurve* point = _factory->CreatePointOnEdgeCurve(curve, onCurve, curve);
    vertex = _creationBody->CreateVertex();
    vertex->SetPoint(_factory->CreateMacroPoint(point));
    atEndVertex = 0;
  } else {
    vertex = endVertex;
    atEndVertex = 1;
  }
}

// Settles everything Run needs to start: boundaries, mean direction, default or circular start,
// and whether a zip is possible. Returns 0 with KROUnTwistNoInit when neither kind of start works.
unsigned char KROTopRibUnTwistVFill::FindInitForReconfigRib() {
  const int32_t indices[2] = {_start, _end};
  const KROCrvParam* params[2] = {&_startParam, &_endParam};
  KROSurface* surfaces[2] = {nullptr, nullptr};
  KROSurParam uv[2];
  KROMathVector conormals[2];
  for (int k = 0; k < 2; ++k) {
    const int sign = k == 0 ? -1 : 1;
    unsigned char atEnd = 0;
    MapNupletParam(indices[k], *params[k], sign, _boundaryVertices[k], atEnd, _boundaryEdges[k], _boundaryFaces[k],
                   surfaces[k], uv[k], conormals[k]);
    _initial[k] = indices[k];
    if (atEnd)
      if (const int32_t next = _ribbon->GetAdjacentNupletIndex(sign, indices[k])) _initial[k] = next;
  }
  // The area's mean direction: against the mean of the two conormals.
  if (conormals[0].Norm() > KROEpsg) _direction = KROMathDirection(conormals[0]);
  // Conormals that cancel out give no mean; the direction then stays that of the first one.
  const KROMathVector mean = (conormals[0] + conormals[1]) * -0.5;
  if (mean.Norm() > KROEpsg) _direction = KROMathDirection(mean);

  _circularEnd = 0;
  _defaultStart = 1;
  _zip = 1;
  // Must follow the loop above, which sets the boundary vertices and initial indices it reads.
  SetDefaultInit();
  unsigned char found = 0;
  if (CheckInitAndStore(_boundaryVertices, _boundaryEdges, _boundaryFaces)) {
    // The zip needs the twisted tracks in one plane.
    std::vector<KROCurve*> curves;
    std::vector<KROCrvLimits> limits;
    for (int32_t i = _start; i <= _end; ++i) {
      auto* track = dynamic_cast<KROEdge*>(_ribbon->GetNuplet(i)->GetTrack(_twistedSide));
      KROEdgeCurve* curve = track ? track->GetCurve() : nullptr;
      KROCrvParam a, b;
      if (!curve || !track->GetVerticesParamsOnEdgeCurve(&a, &b)) continue;
      curves.push_back(curve);
      // An edge can run against its curve, so its two parameters are put in rising order.
      limits.emplace_back(std::min(a.GetParam(), b.GetParam()), std::max(a.GetParam(), b.GetParam()));
    }
    _zip = 0;
    if (!curves.empty()) {
      std::unique_ptr<KROCurveAffineSupport> affine(CreateCurveAffineSupport(
          _factory, static_cast<int>(curves.size()), curves.data(), limits.data(), 0.0, 1));
      affine->Run();
      // A plane is taken only for a result of dimension 2; otherwise _zip stays 0 and _planeNormal
      // is not set here.
      if (affine->GetDimension() == 2) {
        KROMathPlane plane;
        affine->GetPlane(plane);
        const KROMathVector normal = plane.GetNormal();
        if (normal.Norm() > KROEpsg) {
          _planeNormal = normal * (1.0 / normal.Norm());
          _zip = 1;
        }
      }
    }
    found = 1;
  } else {
    // No circle touches both boundary points, so one end has to move. The circles on the twisted
    // support at the first boundary show along which section to roll.
    double radii[2];
    KROMathVector tangents[2], seconds[2];
    const int count = FindCircularities(surfaces[0], uv[0], radii, tangents, seconds);
    const KROMathPoint points[2] = {surfaces[0]->EvalPoint(uv[0]), surfaces[1]->EvalPoint(uv[1])};
    for (int i = 0; i < count && !found; ++i) {
      KROMathVector normal = tangents[i] ^ seconds[i];
      if (normal.Norm() <= KROEpsg) continue;
      if (normal * _direction < 0.0) normal = normal * -1.0;
      _planeNormal = normal * (1.0 / normal.Norm());
      // Signed distance of the second boundary point from the circle's plane, counted along
      // _direction.
      const double height = _planeNormal * (points[1] - points[0]);
      if (std::fabs(height) < _factory->GetResolution(0)) {
        found = 1;  // both boundary points on one circle: the default start
        break;
      }
      // The sign picks the end from which the circular ribbon rolls: a height of 5 chooses end 0,
      // a height of -5 end 1.
      _circularEnd = height <= 0.0 ? 1 : 0;
      const int c = _circularEnd;
      double radiiAt[2];
      KROMathVector tangentsAt[2], secondsAt[2];
      // The same circle number i must also exist at the chosen end, since its tangent there starts
      // the ribbon.
      if (FindCircularities(surfaces[c], uv[c], radiiAt, tangentsAt, secondsAt) <= i) continue;
      normal = tangentsAt[i] ^ secondsAt[i];
      if (normal.Norm() <= KROEpsg) continue;
      _planeNormal = normal * (1.0 / normal.Norm());
      // The ribbon must roll towards the other boundary point, so a tangent pointing away is
      // reversed.
      if (tangentsAt[i] * (points[1 - c] - points[c]) < 0.0) tangentsAt[i] = tangentsAt[i] * -1.0;
      if (TryCircularity(tangentsAt[i], secondsAt[i])) {
        _defaultStart = 0;
        found = 1;
      }
    }
    if (!found) {
      _circularEnd = 0;
      // A failed TryCircularity may have overwritten the initial data, which the straight ribbons
      // would otherwise inherit.
      SetDefaultInit();
    }
  }
  if (!found) {
    _diagnostic = KROUnTwistNoInit;
    return 0;
  }
  // A circular start zips onto the circular ribbon's track; the default
  // start keeps the old ribbon's twisted track as the zip's other chain.
  if (!_defaultStart) _zipAlongRibbon = 0;
  return 1;
}

// Rolls a circular ribbon on the twisted support from the boundary at _circularEnd and takes its
// far end as the other start. Returns 0, with the zip ribbon cleaned up, when the ribbon is empty,
// closes on itself or raises an error.
unsigned char KROTopRibUnTwistVFill::TryCircularity(const KROMathVector& tangent, const KROMathVector& second) {
  const int c = _circularEnd;
  try {
    CleanZipRib();
    auto maker = std::make_unique<KROPlanarRibMaker>(_supportBody, _supportDomain, 1, _creationBody, tangent, 1);
    maker->SetSecondDirection(second);
    maker->ForceCircularity();
    maker->SetInit(_boundaryVertices[c], _boundaryFaces[c], _boundaryEdges[c], 1);
    maker->Run(true);
    _zipRib.reset(maker->GetRib());
    // The maker is kept beside its ribbon as a member, not destroyed at the end of this block.
    _zipMaker = std::move(maker);
    if (!_zipRib || _zipRib->GetNbNuplets() == 0) {
      CleanZipRib();
      return 0;
    }
    _zipRib->UpdateExportedPart(1, _zipRib->GetStartOfRib(), _zipRib->GetEndOfRib(), false);
    _zipAlongRibbon = 1;
    // The circular ribbon's end: its end vertex on its support, its last
    // support face and edge there, and the cells it refused to roll onto
    // at that vertex (the candidates for the reconfigured ribbon's start).
    auto* circular = dynamic_cast<KROCircRib*>(_zipRib.get());
    KROTopRibNuplet* last = _zipRib->GetEndNuplet(1);
    KROVertex* end = last ? last->GetEndVertex(1, 1) : nullptr;
    if (!circular || !end) {
      CleanZipRib();
      return 0;
    }
    // Back round on its own start: the circle lies wholly on the twisted
    // support and leaves it nowhere, so there is no other start. Refused
    // here, while the ribbon still holds its end.
    KROVertex* start = _boundaryVertices[c];
    // The same vertex or two vertices at one place both count as closed. The point test is needed
    // because the ribbon can end on a new vertex at its starting point.
    const bool closed = end == start || (end->GetPoint() && start && start->GetPoint() &&
                                         end->GetPoint()->GetMathPoint().DistanceTo(start->GetPoint()->GetMathPoint()) <=
                                             _factory->GetResolution(0));
    if (closed) {
      CleanZipRib();
      return 0;
    }
    KROEdge* lastEdge = nullptr;
    KROFace* lastFace = nullptr;
    circular->GetLastSupport(1, lastEdge, lastFace);
    _candidateEdges.RemoveAll();
    _candidateFaces.RemoveAll();
    _cursor = 0;
    // Needs the ribbon's end vertex, so it runs after the checks above. The first candidate is
    // taken below and the others wait for Run to ask for them after a failed attempt.
    circular->GetNextSupports(end, _candidateEdges, _candidateFaces);
    KROTopRibNuplet* own = _ribbon->GetNuplet(_initial[c]);
    _initVertices[c] = _boundaryVertices[c];
    _initEdges[c] = dynamic_cast<KROEdge*>(own ? own->GetTrack(_twistedSide) : nullptr);
    _initFaces[c] = GetBlendFace(_initial[c]);
    _initDomains[c] = _skin;
    _initVertices[1 - c] = end;
    _initEdges[1 - c] = nullptr;
    _initFaces[1 - c] = nullptr;
    GetInitFromCandidates(_initEdges[1 - c], _initFaces[1 - c]);
    // The moved start lies on the support's own domain, while the start at the boundary lies on
    // the skin.
    _initDomains[1 - c] = _supportDomain;
    KROEdge* edges[2];
    KROFace* faces2[2];
    // The touching circle is checked on the twisted support at both ends, with the last edge and
    // face the circular ribbon rolled on. The candidate cells in _initEdges and _initFaces serve
    // the later rolling instead.
    edges[c] = _boundaryEdges[c];
    faces2[c] = _boundaryFaces[c];
    edges[1 - c] = lastEdge;
    faces2[1 - c] = lastFace;
    return CheckInitAndStore(_initVertices, edges, faces2);
  } catch (const KROErrorThrow& e) {
    // This circularity gives no start: the next one is tried.
    CleanZipRib();
    // Flushed because it is dealt with here; the caller just sees a start that did not work.
    e.Get()->Flush();
    return 0;
  }
}

// Decides whether the zip stays possible for the start chosen, and builds a planar zip ribbon when
// the twisted track does not lie in the right plane. Run calls it before the reconfigured ribbon
// is built.
void KROTopRibUnTwistVFill::CheckZip() {
  if (!_zip) return;
  TouchingCircle circle;
  circle.radius = _radius;
  for (int k = 0; k < 2; ++k) {
    circle.normals[k] = _normals[k];
    circle.signs[k] = _signs[k];
    circle.points[k] = _points[k];
  }
  _zip = CheckZip(_planeNormal, circle, _factory->GetResolution(0));
  // After a circular start the answer stands as it is: the zip ribbon exists already and is not
  // replaced by a planar one.
  if (_zip || !_zipAlongRibbon) return;
  // The twisted track leaves the circle's plane: a planar zip ribbon from
  // the first start across to the end step's contact.
  CleanZipRib();
  unsigned char reached = 0;
  try {
    const KROMathVector chord = _points[1] - _points[0];
    KROTopRibNuplet* endNuplet = _ribbon->GetNuplet(_end);
    // The contact at the end of the area's last nuplet, on the twisted side, is where the planar
    // ribbon has to arrive.
    KROSupContact exit(endNuplet->GetEndVertex(1, _twistedSide), endNuplet->ReadLinkCell(1, _twistedSide),
                       endNuplet->GetTrack(_twistedSide), endNuplet->GetSupp(_twistedSide)->GetSuppCell(),
                       endNuplet->ReadContactType(1, _twistedSide));
    auto maker = std::make_unique<KROPlanarRibMaker>(_supportBody, _supportDomain, 1, _creationBody, chord, 1);
    // The chord is the rolling direction, and the cross product with the mean direction gives the
    // second one.
    maker->SetSecondDirection(chord ^ _direction);
    maker->SetInit(_initVertices[0], _boundaryFaces[0], _boundaryEdges[0], 1);
    maker->SetExit(exit);
    maker->Run(true);
    // A planar ribbon that stops elsewhere would not join the two ends, so it is kept only when it
    // reached the exit contact.
    if (maker->WasExitReached()) {
      _zipRib.reset(maker->GetRib());
      _zipMaker = std::move(maker);
      _zipRib->UpdateExportedPart(1, _zipRib->GetStartOfRib(), _zipRib->GetEndOfRib(), false);
      reached = 1;
    } else {
      std::unique_ptr<KRORlmRib> none;
      ReleaseRibbon(none, maker);
    }
  } catch (const KROErrorThrow& e) {
    e.Get()->Flush();
    CleanZipRib();
  }
  if (reached) {
    // The zip now runs along the planar ribbon and no longer along the old ribbon's track, with
    // the mean direction as plane normal.
    _zipAlongRibbon = 0;
    _zip = 1;
    _planeNormal = _direction;
  } else {
    // With a filling function at hand the zip is given up in favour of the filling. Without one it
    // is still attempted, along the old ribbon's track.
    _zip = _fill ? 0 : 1;
    CleanZipRib();
  }
}
