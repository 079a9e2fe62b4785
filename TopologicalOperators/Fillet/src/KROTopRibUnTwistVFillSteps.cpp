// The construction steps of an untwist: the splitting edges of the old
// ribbon, the variable radius's guide, the reconfigured ribbon, the cells
// along which the skin comes apart, the zipping, the straight ribbons, the
// filling face and the removal of the old tracks inside the area.
#include <algorithm>
#include <cmath>
#include <memory>

#include "FilCstTools.h"
#include "FilVarTools.h"
#include "KROBlendNuplet.h"
#include "KROBlendRib.h"
#include "KROBlendTool.h"
#include "KROBody.h"
#include "KROEdgeCurve.h"
#include "KROEdgeCurveQuality.h"
#include "KROEdgeFilletRibbon.h"
#include "KROError.h"
#include "KROFilletErrors.h"
#include "KROFilletTraces.h"
#include "KROGeoFactory.h"
#include "KROInterpolation.h"
#include "KROMacroPoint.h"
#include "KROMathConstants.h"
#include "KROMathSetOfPointsND.h"
#include "KRONurbsCurve.h"
#include "KROPCurve.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROPlanarRibMaker.h"
#include "KROPointOnEdgeCurve.h"
#include "KRORlmRib.h"
#include "KROShell.h"
#include "KROSupContact.h"
#include "KROSurface.h"
#include "KROTopRibGeoNuplet.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibSupport.h"
#include "KROTopRibUnTwistVFill.h"
#include "KROTopRibUtilities.h"
#include "KROTopTools.h"
#include "KROTopologicalOperator.h"
#include "KROWire.h"
#include "KROZipEdges.h"

namespace {

// Replaces the twisted stretch of a blend ribbon by a new ribbon or a filling face. RunReconfigRib
// rolls the new ribbon from two start vertices, with a variable radius when SetEdgeFilletRibbon
// has left a guide behind, and with the splitting edges gathered beforehand by SetSplittingEdges.
// SetDisconnectCells and SetZipEdges collect edges and the faces beside them in parallel member
// lists. ZipReconfigRibbon or FillReconfigRibbon then closes the area from those lists, so the
// collecting must come first. Steps that fail return 0, mostly with the reason in _diagnostic, and
// the Clean methods release the partial results.
int SignOf(double x) { return x > 0.0 ? 1 : (x < 0.0 ? -1 : 0); }

// The journal's creation report of a face from its origins.
constexpr int kCreated = 21;
// The contact type bit of a contact on a border of its support.
constexpr int32_t kBorderContact = 16;
// The per-support values the first step of a reconfigured ribbon gets: a
// rolling support is of kind 1, a guide of kind 2; contacts of type 16.
constexpr int kRollingKind = 1;
constexpr int kGuideKind = 2;
// The edge's join between two faces that the zip must leave: tangent.
constexpr int kSmoothJoin = 2;

// The boundary vertices through the teardown of a ribbon the untwist made
// from them: the removal of the ribbon's tracks takes along the vertices
// nothing else uses, and a boundary vertex is not the ribbon's to take (the
// untwist made it on the old track, or it is a vertex of the skin). Each
// is held by a scratch edge of the creation body while the ribbon goes (a
// use, which both the cascade and a removal of unused objects respect).
class KeepBoundaryVertices {
 public:
  // Without a factory or a body both holders stay null and the destructor has nothing to undo.
  KeepBoundaryVertices(KROGeoFactory* factory, KROBody* body, KROVertex* const vertices[2]) : _factory(factory) {
    if (!factory || !body) return;
    for (int k = 0; k < 2; ++k) {
      KROVertex* v = vertices[k];
      // When both boundary vertices are the same one, a single holder is enough. A vertex that is
      // null or no longer valid in the factory gets none.
      if (!v || (k == 1 && v == vertices[0]) || !factory->IsValidObject(v)) continue;
      _vertices[k] = v;
      _holders[k] = body->CreateEdge();
      _holders[k]->AddBoundingCell(v, 1);
    }
  }
  // The vertex is detached before its holder goes, so that removing the scratch edge cannot take
  // along the vertex it was protecting.
  ~KeepBoundaryVertices() {
    for (int k = 0; k < 2; ++k) {
      if (!_holders[k]) continue;
      _holders[k]->RemoveBoundingCell(_vertices[k]);
      _factory->Remove(_holders[k]);
    }
  }
  KeepBoundaryVertices(const KeepBoundaryVertices&) = delete;
  KeepBoundaryVertices& operator=(const KeepBoundaryVertices&) = delete;

 private:
  KROGeoFactory* _factory;
  KROVertex* _vertices[2] = {nullptr, nullptr};
  // A holder that is not null implies that the vertex of the same index is set; the destructor
  // relies on this.
  KROEdge* _holders[2] = {nullptr, nullptr};
};

}  // namespace

// ------------------------------------------------------------ closed forms

void KROTopRibUnTwistVFill::GetEndRadius(double radius, double slope, double length, double& endRadius,
                                         double& endSlope) {
  // Extends the radius linearly along the guide: radius 10, slope -0.5 and length 4 give 8 with
  // the slope kept. With length 30 the line would reach -5, and a positive kMinEndRadiusRatio
  // replaces that by ten times the ratio. The slope then becomes 0, so that the law arrives flat
  // at the floor instead of heading below it.
  endRadius = radius + length * slope;
  endSlope = slope;
  if (endRadius < kMinEndRadiusRatio * radius) {
    endRadius = kMinEndRadiusRatio * radius;
    endSlope = 0.0;
  }
}

double KROTopRibUnTwistVFill::GetGuideLength(double chord, double phi) {
  // The circular arc turning by phi over the chord: chord (phi / 2) /
  // sin(phi / 2), never shorter than the chord.
  const double half = 0.5 * phi;
  // A zero or negative angle means a straight guide, whose length is the chord.
  if (half <= 0.0) return chord;
  const double s = std::sin(half);
  // For chord 2 and phi equal to pi, half is pi / 2 and the sine is 1, so the length is pi, a half
  // circle of radius 1. The test on s keeps a tiny angle from dividing by nearly zero.
  return s > KROEpsg ? chord * half / s : chord;
}

void KROTopRibUnTwistVFill::GetStepsBetween(int32_t first, int32_t last, int32_t ribbonStart, int32_t ribbonEnd,
                                            KRORawCollint& steps) {
  // A start below 1 or an end before the start marks an empty ribbon, which adds no steps.
  if (ribbonStart < 1 || ribbonEnd < ribbonStart) return;
  // The two given steps are themselves left out. On a ribbon of steps 1 to 8, first 3 and last 6
  // give 4 and 5, while 3 and 4 give nothing. With first 8 the count resumes at the ribbon's
  // start, so first 8 and last 3 give 1 and 2.
  const int32_t from = first + 1 > ribbonEnd ? ribbonStart : first + 1;
  const int32_t to = last - 1 < ribbonStart ? ribbonEnd : last - 1;
  for (int32_t i = from; i <= to; ++i) steps.Append(i);
}

// ------------------------------------------------------------ old ribbon

void KROTopRibUnTwistVFill::SetSplittingEdges(int32_t first, int32_t last) {
  for (int32_t i = first; i <= last; ++i) {
    auto* nuplet = dynamic_cast<KROBlendNuplet*>(_ribbon->GetNuplet(i));
    KROTopRibSupport* support = nuplet ? nuplet->GetSupp(_twistedSide) : nullptr;
    // Steps whose support lacks this bit in its solution type contribute no splitting edge.
    if (!support || !(support->GetSolType() & 1)) continue;
    auto* face = dynamic_cast<KROFace*>(support->GetSuppCell());
    KROFace* blend = nuplet->GetFace(_twistedSide, _borderingSide);
    auto* track = dynamic_cast<KROEdge*>(nuplet->GetTrack(_twistedSide));
    // A step is recorded with its face, track and blend all present or not at all, which keeps the
    // three old lists parallel for RunReconfigRib.
    if (!face || !blend || !track) continue;
    const int16_t side = track->GetSideOnFace(blend);
    int16_t orientation = 0;
    // The face's orientation in the support domain enters the sign below, so a face the domain
    // does not own is an error rather than a step to skip.
    if (!_supportDomain || !_supportDomain->Owns(face, &orientation)) KRO_FILLET_RAISE(KROFilletBadLocation);
    _oldFaces.Append(face);
    _oldEdges.Append(track);
    // A product of three signs: reversing one of them reverses the result. Keeping side 1 with the
    // track on side -1 of the blend and the face reversed in the domain gives 1 * -1 * -1 = 1.
    _oldOrientations.Append(_sideToKeep * side * orientation);
  }
}

// Tries the two exit contacts in turn and answers from the first that has a usable edge, face and
// vertex. The direction is the surface's own normal, not turned by the face's orientation; the
// projection in SetEdgeFilletRibbon comes out the same for either sign. On a return of 0 the point
// may already have been overwritten.
unsigned char KROTopRibUnTwistVFill::GetExitGeometry(KROMathPoint& point, KROMathDirection& direction) const {
  if (!_contact) return 0;
  for (int k = 0; k < 2; ++k) {
    const KROSupContact& c = _contact[k];
    auto* edge = dynamic_cast<KROEdge*>(c.GetLinkCell());
    auto* face = dynamic_cast<KROFace*>(c.GetBaseCell());
    KROVertex* vertex = c.GetEndVertex();
    if (!edge || !face || !vertex) continue;
    KROCrvParam t;
    KROPCurve* pcurve = edge->GetGeometryOnFace(face);
    KROEdgeCurve* curve = edge->GetCurve();
    if (!pcurve || !curve || !vertex->GetParamOnEdgeCurve(edge, t)) continue;
    KROCrvParam onPCurve;
    // The vertex's parameter is known on the edge curve, and the pcurve may run with another
    // parameterization, so it is transferred before the surface is evaluated.
    curve->TransferParam(curve, t, pcurve, onPCurve);
    const KROSurParam uv = pcurve->EvalSurParam(onPCurve);
    KROSurface* surface = pcurve->GetSurface();
    KROMathVector su, sv;
    surface->Evaluate(uv.GetU(), uv.GetV(), &point, &su, &sv);
    const KROMathVector normal = su ^ sv;
    // Where the two derivatives are parallel or vanish there is no normal to make a direction
    // from, so the other contact gets its turn.
    if (normal.Norm() <= KROEpsg) continue;
    direction = KROMathDirection(normal);
    return 1;
  }
  return 0;
}

// ------------------------------------------------------------ variable radius

unsigned char KROTopRibUnTwistVFill::SetEdgeFilletRibbon() {
  KROMathPoint exit;
  KROMathDirection normal;
  // Without an exit there is nothing for the guide to run to. The result of an earlier call is
  // dropped too, so that RunReconfigRib cannot pick up a stale guide.
  if (!GetExitGeometry(exit, normal)) {
    CleanEdgeFilletRibbon();
    return 0;
  }
  CleanEdgeFilletRibbon();
  unsigned char done = 0;
  try {
    // The guide starts one radius away from the first point along the second normal: against it
    // when _signs[1] is 1, along it when it is -1.
    const KROMathPoint start = _points[0] - _normals[1] * (_radius * _signs[1]);
    const KROMathVector d = exit - start;
    // Removes the part of d along the normal, so that the guide arrives in the tangent plane of
    // the exit surface. With d = (3, 0, 4) and normal (0, 0, 1) the end tangent is (3, 0, 0).
    const KROMathVector endTangent = d - normal * (d * normal);
    const KROMathVector startTangent = _direction;
    KROMathSetOfPointsNDTwoTangents set(3);
    const double a[3] = {start.GetX(), start.GetY(), start.GetZ()};
    const double b[3] = {exit.GetX(), exit.GetY(), exit.GetZ()};
    const double ta[3] = {startTangent.GetX(), startTangent.GetY(), startTangent.GetZ()};
    const double tb[3] = {endTangent.GetX(), endTangent.GetY(), endTangent.GetZ()};
    set.AddPoint(a);
    set.AddPoint(b);
    set.SetStartTangent(ta);
    set.SetEndTangent(tb);
    KRONurbsCurve* guide = KROCreateInterpolatedCurve(_factory, set, nullptr, 0, 1, 2);
    double phi = 0.0;
    const double nt = endTangent.Norm();
    // The division normalises the end tangent alone, so _direction has to be of unit length. The
    // clamp keeps a rounding error just past 1 from making acos return NaN. If d runs along the
    // normal the end tangent vanishes, phi stays 0 and the chord serves as length.
    if (nt > KROEpsg) phi = std::acos(std::clamp((startTangent * endTangent) / nt, -1.0, 1.0));
    const double length = GetGuideLength(d.Norm(), phi);
    double endRadius = 0.0, endSlope = 0.0;
    GetEndRadius(_radius, _slope, length, endRadius, endSlope);
    // The guide: a wire of one edge in the creation body.
    _guideBody = _creationBody;
    _guideWire = _guideBody->CreateWire();
    _guideBody->AddDomain(_guideWire);
    KROEdgeCurve* curve = _factory->CreateEdgeCurve(guide, 1);
    _guideEdge = _guideBody->CreateEdge();
    _guideEdge->SetCurve(curve, 1);
    KROCrvLimits limits;
    curve->GetLimits(limits);
    KROVertex* ends[2] = {_guideBody->CreateVertex(), _guideBody->CreateVertex()};
    const KROCrvParam at[2] = {limits.GetLow(), limits.GetHigh()};
    for (int k = 0; k < 2; ++k) {
      // The vertex's macro point and the edge's bound share one point on the curve, so both ends
      // of the guide are tied to exact curve parameters.
      KROPointOnEdgeCurve* p = _factory->CreatePointOnEdgeCurve(curve, at[k], curve);
      ends[k]->SetPoint(_factory->CreateMacroPoint(p));
      _guideEdge->AddBoundingCell(ends[k], static_cast<int16_t>(k == 0 ? 1 : -1), nullptr, p);
    }
    _guideWire->AddCell(_guideEdge, 1);
    // Radius r with the slope at the guide's start, the end radius with
    // the end slope at its end (positions along the edge, then slopes).
    const double positions[2] = {0.0, 1.0};
    const double slopes[2] = {_slope, endSlope};
    _radii[0] = new KROFilletRadius(_radius, _guideEdge, &positions[0], &slopes[0]);
    _radii[1] = new KROFilletRadius(endRadius, _guideEdge, &positions[1], &slopes[1]);
    _edgeRibbon = new KROEdgeFilletRibbon(_radii[0], _guideBody, nullptr, 1, nullptr);
    // The ribbon was constructed with the start radius; it needs the end radius as well before the
    // law can be computed.
    if (_edgeRibbon->AddSpec(_radii[1]) && _edgeRibbon->ComputeLaw(_factory)) {
      const KROListPtrKROEdge clean = _edgeRibbon->GetCleanEdges(_guideBody);
      if (clean.Size() >= 1) {
        // From here on the guide is the edge the ribbon returns after its own cleaning, which may
        // differ from the one created above. RunReconfigRib takes its support and its vertices
        // from this edge.
        _guideEdge = clean[1];
        done = 1;
      }
    }
  } catch (const KROErrorThrow& e) {
    e.Get()->Flush();
  }
  // A failure at whatever stage, thrown or returned, drops the half-built guide. RunReconfigRib
  // then finds the pointers null and rolls with the constant radius.
  if (!done) CleanEdgeFilletRibbon();
  return done;
}

void KROTopRibUnTwistVFill::CleanEdgeFilletRibbon() {
  // The ribbon goes before the radii because it was built on pointers to them.
  delete _edgeRibbon;
  _edgeRibbon = nullptr;
  for (KROFilletRadius*& r : _radii) {
    delete r;
    r = nullptr;
  }
  // The wire leaves the body's domains before it is removed. The body itself is the creation body,
  // so its pointer is just forgotten. With the pointers nulled a second call does nothing.
  if (_guideWire && _guideBody) {
    _guideBody->RemoveDomain(_guideWire);
    _factory->Remove(_guideWire);
  }
  _guideWire = nullptr;
  _guideEdge = nullptr;
  _guideBody = nullptr;
}

// ------------------------------------------------------------ reconfigured ribbon

unsigned char KROTopRibUnTwistVFill::RunReconfigRib() {
  KROMathVector N[2];
  int surfaceOrientation[2] = {1, 1};
  for (int k = 0; k < 2; ++k) {
    // An earlier teardown may have removed a start vertex from the factory, so its validity is
    // tested before it is used.
    if (!_initVertices[k] || !_initEdges[k] || !_initFaces[k] || !_factory->IsValidObject(_initVertices[k])) {
      _diagnostic = KROUnTwistNoStart;
      return 0;
    }
    KROCrvParam t;
    KROEdgeCurve* curve = _initEdges[k]->GetCurve();
    int16_t o = 1;
    KROSurface* surface = _initFaces[k]->GetSurface(&o);
    KROPCurve* pcurve = curve && surface ? curve->GetPCurveOn(surface) : nullptr;
    if (!pcurve) KRO_FILLET_RAISE(KROFilletNoPCurve);
    // A vertex that has no parameter on the edge is projected onto the curve instead, and accepted
    // if it lies within the factory's resolution.
    if (!_initVertices[k]->GetParamOnEdgeCurve(_initEdges[k], t)) {
      double distance = 0.0;
      if (!_initVertices[k]->GetPoint() ||
          !curve->GetParamOfPoint(_initVertices[k]->GetPoint()->GetMathPoint(), t, nullptr, &distance) ||
          distance > _factory->GetResolution())
        KRO_FILLET_RAISE(KROFilletNoPCurve);
    }
    KROCrvParam onPCurve;
    curve->TransferParam(curve, t, pcurve, onPCurve);
    // This normal ignores the face's orientation, which is kept apart in surfaceOrientation and
    // multiplied in when the supports are set.
    N[k] = surface->EvalNormal(pcurve->EvalSurParam(onPCurve));
    surfaceOrientation[k] = o;
  }
  int sign[2];
  // Tells on which side of each surface the opposite point lies. With N = (0, 0, 1) and an
  // opposite point offset by (0, 2, 3) the product is 3 and the sign 1; a point in the tangent
  // plane gives 0.
  for (int k = 0; k < 2; ++k) sign[k] = SignOf(N[k] * (_points[1 - k] - _points[k]));
  const int c = _circularEnd;
  // Decides whether the two starts must swap places for the ribbon to advance along _direction.
  // For c = 0, N = (0, 0, 1) and a chord (1, 0, 1), the sign is 1 and the cross product is (0, 1,
  // 0): direction (0, 1, 0) needs no flip, (0, -1, 0) does.
  _flip = (sign[c] * ((N[c] ^ (_points[1 - c] - _points[c])) * _direction)) < 0.0 ? 1 : 0;
  // Seen from end 1 the chord runs the other way, so the answer is inverted.
  if (c == 1) _flip = _flip ? 0 : 1;
  const bool variable = _variable && _edgeRibbon && _guideEdge && _guideWire;
  // Support positions count from 1. A constant radius uses 1 and 2; a variable one puts the guide
  // at 2 between the rolling supports 1 and 3. In the constant case _guide is set as well but not
  // read in this method.
  _rolling[0] = 1;
  _rolling[1] = variable ? 3 : 2;
  _guide = 2;
  const int count = variable ? 3 : 2;
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  for (int s = 0; s < count; ++s) {
    bodies.Append(_creationBody);
    domains.Append(nullptr);
  }
  int kinds[3] = {0, 0, 0}, solTypes[3] = {1, 1, 1}, orientations[3] = {1, 1, 1}, types[3] = {0, 0, 0};
  KROCell* faces[3] = {nullptr, nullptr, nullptr};
  KROVertex* vertices[3] = {nullptr, nullptr, nullptr};
  KROCell* links[3] = {nullptr, nullptr, nullptr};
  KROCell* tracks[3] = {nullptr, nullptr, nullptr};
  for (int k = 0; k < 2; ++k) {
    // Start k goes to rolling slot k, or to the other one when flipped: with a variable radius and
    // a flip, start 0 lands at position 3, so p is 2. The plain arrays are indexed from 0 and the
    // lists from 1, hence p + 1 for the domains.
    const int p = _rolling[_flip ? 1 - k : k] - 1;
    domains[p + 1] = _initDomains[k];
    kinds[p] = kRollingKind;
    // Turns the side found against the surface's own normal into a side relative to the oriented
    // face.
    orientations[p] = sign[k] * surfaceOrientation[k];
    faces[p] = _initFaces[k];
    types[p] = kBorderContact;
    vertices[p] = _initVertices[k];
    links[p] = _initEdges[k];
  }
  if (variable) {
    const int g = _guide - 1;
    bodies[g + 1] = _guideBody;
    domains[g + 1] = _guideWire;
    kinds[g] = kGuideKind;
    orientations[g] = 1;
    faces[g] = _guideEdge;
    types[g] = kBorderContact;
    KROVertex *first = nullptr, *second = nullptr;
    _guideEdge->GetVertices(&first, &second);
    // The guide is followed from its first vertex, and its second vertex becomes the exit contact
    // further down.
    vertices[g] = first;
    tracks[g] = _guideEdge;
    auto* macro = new FilVarMacroTool(_edgeRibbon, _creationBody, &bodies, &domains, nullptr, nullptr);
    _reconfigMacro.reset(macro);
    macro->SetPosRolling(1, _rolling[0]);
    macro->SetPosRolling(2, _rolling[1]);
    macro->SetPosGuide(_guide);
  } else {
    _reconfigMacro = std::make_unique<FilCstMacroTool>(_radius, _creationBody, &bodies, &domains, nullptr, nullptr);
  }
  std::unique_ptr<KROSupContact[]> exits;
  if (_contact) {
    exits = std::make_unique<KROSupContact[]>(static_cast<size_t>(count));
    // The exit contacts are swapped by the same flip as the starts, so that each support ends at
    // the contact on its own side.
    exits[static_cast<size_t>(_rolling[0] - 1)] = _contact[_flip];
    exits[static_cast<size_t>(_rolling[1] - 1)] = _contact[1 - _flip];
    if (variable) {
      KROVertex *first = nullptr, *second = nullptr;
      _guideEdge->GetVertices(&first, &second);
      exits[static_cast<size_t>(_guide - 1)] = KROSupContact(second, nullptr, nullptr, _guideEdge, 0);
    }
    _reconfigMacro->SetExitContact(exits.get());
    exits.release();  // the macro tool's now
  }
  if (!_defaultStart) {
    for (int32_t i = 1; i <= _oldEdges.Size(); ++i)
      _reconfigMacro->AddSplittingEdge(_oldFaces[i], _oldEdges[i], static_cast<int16_t>(_oldOrientations[i]));
    // The index picks the position holding start 1 - c, the one opposite the circular end, and
    // that support may also roll on the skin.
    _reconfigMacro->SetAdditionalDomain(_rolling[_flip ? c : 1 - c], _skin);
  }
  _reconfigRib = std::make_unique<KROBlendRib>(_reconfigMacro.get(), KROBody::KROPropagationTangent, 0);
  if (!_reconfigRib->MakeAndAddNupletWithInits(1, kinds, solTypes, orientations, faces, types, vertices, links,
                                              tracks)) {
    _diagnostic = KROUnTwistNoStart;
    return 0;
  }
  _reconfigRib->ContinueRibbon(1, 0);
  // The splitting edges were meant for this roll, so they are taken off the macro tool once it has
  // finished.
  if (!_defaultStart) _reconfigMacro->CleanSplittingEdge();
  if (_reconfigRib->IsTwisted()) {
    _diagnostic = KROUnTwistReconfigTwisted;
    return 0;
  }
  KROTopRibNuplet* last = _reconfigRib->GetEndNuplet(1);
  if (!last) {
    _diagnostic = KROUnTwistNoStart;
    return 0;
  }
  KROVertex* ends[2] = {last->GetEndVertex(1, _rolling[0]), last->GetEndVertex(1, _rolling[1])};
  // With no exit contacts the ribbon has to run out to a point, which means both rolling supports
  // end at the very same vertex.
  if (!_contact) {
    if (!ends[0] || ends[0] != ends[1]) {
      _diagnostic = KROUnTwistNotPointed;
      return 0;
    }
  } else {
    // Arrival is judged by vertex identity, not by distance: a ribbon ending at another vertex in
    // the same place counts as a miss.
    for (int k = 0; k < 2; ++k)
      if (_contact[k].GetEndVertex() != ends[_flip ? 1 - k : k]) {
        _diagnostic = KROUnTwistExitMissed;
        return 0;
      }
  }
  // Built, the area is not closed yet: only the zip or the fill closes it.
  _diagnostic = KROUnTwistIncomplete;
  return 1;
}

unsigned char KROTopRibUnTwistVFill::CleanReconfigRib() {
  // The ribbon was built on the raw pointer of the macro tool, so it must go first.
  _reconfigRib.reset();
  _reconfigMacro.reset();
  return 1;
}

// ------------------------------------------------------------ disconnection

void KROTopRibUnTwistVFill::SetDisconnectCells(int k, KROTopRib* ribbon, int32_t position) {
  // The index k selects the side whose contour lists are filled; other values and a null ribbon
  // are ignored.
  if (!ribbon || (k != 0 && k != 1)) return;
  KROTopRibMacroTool* macro = ribbon->GetMacroTool();
  for (int32_t i = ribbon->GetStartOfRib(); i >= 1 && i <= ribbon->GetEndOfRib(); ++i) {
    KROTopRibNuplet* nuplet = ribbon->GetNuplet(i);
    KROTopRibSupport* support = nuplet ? nuplet->GetSupp(position) : nullptr;
    if (!support) continue;
    int orientation = 1;
    auto* face = dynamic_cast<KROFace*>(support->GetSuppCell());
    auto* track = dynamic_cast<KROEdge*>(nuplet->GetTrack(position, &orientation));
    if (track && face) {
      // Tracks on faces of the skin form the contour of side k, while tracks on other faces go to
      // the part lists. FillReconfigRibbon joins them again.
      if (_skin && _skin->Owns(face)) {
        _ribbonEdges[k].Append(track);
        _ribbonFaces[k].Append(face);
        const int keep = macro ? macro->GetSideToKeep(position) : 1;
        // Overwritten at each skin step, so the last one decides. Keeping side 1 with support
        // orientation 1 and track orientation -1 gives 1. FillReconfigRibbon uses the value of
        // side 0 to orient the new face.
        _sideStatus[k] = static_cast<short>(-(keep * support->GetOrientation() * orientation));
      } else {
        _partEdges.Append(track);
        _partFaces.Append(face);
      }
    }
    for (int end : {-1, 1}) {
      if (end == 1 && i != ribbon->GetStartOfRib()) continue;
      if (!(nuplet->ReadContactType(end, position) & kBorderContact)) continue;
      KROVertex* vertex = nuplet->GetEndVertex(end, position);
      auto* link = dynamic_cast<KROEdge*>(nuplet->ReadLinkCell(end, position));
      if (!vertex) continue;
      _splittingVertices.Append(vertex);
      // A link that is not an edge is stored as null, so that vertices and edges stay paired by
      // index.
      _splittingVertexEdges.Append(link);
    }
  }
}

// ------------------------------------------------------------ zipping

void KROTopRibUnTwistVFill::SetZipEdges() {
  // The zip runs either along the old ribbon's twisted side between _start and _end, or along the
  // whole separate zip ribbon at position 1.
  KROTopRib* ribbon = _zipAlongRibbon ? static_cast<KROTopRib*>(_ribbon) : _zipRib.get();
  if (!ribbon) return;
  const int32_t position = _zipAlongRibbon ? _twistedSide : 1;
  const int32_t first = _zipAlongRibbon ? _start : ribbon->GetStartOfRib();
  const int32_t last = _zipAlongRibbon ? _end : ribbon->GetEndOfRib();
  KROTopRibNuplet* previous = nullptr;
  for (int32_t i = first; i >= 1 && i <= last; ++i) {
    KROTopRibNuplet* nuplet = ribbon->GetNuplet(i);
    // The cutting is updated at the joint between this step and the one before, even if the step
    // then yields no zip edge. At the first step previous is null, and the call after the loop
    // closes the chain with a null next step.
    UpdateCutting(previous, 1, nuplet, -1, position);
    previous = nuplet;
    auto* track = dynamic_cast<KROEdge*>(nuplet->GetTrack(position));
    KROTopRibSupport* support = nuplet->GetSupp(position);
    auto* face = dynamic_cast<KROFace*>(support ? support->GetSuppCell() : nullptr);
    if (!track || !face) continue;
    _zipEdges.Append(track);
    _zipFaces.Append(face);
  }
  if (previous) UpdateCutting(previous, 1, nullptr, -1, position);
}

unsigned char KROTopRibUnTwistVFill::ZipReconfigRibbon() {
  if (!_reconfigRib || !_reconfigMacro) return 0;
  // Nothing to zip onto: no zip (a zip of an empty chain changes nothing).
  if (_zipEdges.Size() == 0) {
    _diagnostic = KROUnTwistZipFailed;
    return 0;
  }
  KROListPtrKROEdge start;
  auto* first = dynamic_cast<KROBlendNuplet*>(_reconfigRib->GetNuplet(_reconfigRib->GetStartOfRib()));
  // The chain to zip consists of the transverse edges at the start of the new ribbon, one per
  // surface that has such an edge.
  for (int s = 1; first && s <= _reconfigMacro->GetNbSurface(); ++s) {
    int b1 = 0, b2 = 0;
    _reconfigMacro->GetSurfBrdr(s, b1, b2);
    KROEdge* edge = nullptr;
    KROVertex *va = nullptr, *vb = nullptr;
    first->GetTransEdge(-1, b1, b2, edge, va, vb);
    if (!edge) continue;
    // A flipped ribbon lists its surfaces in the opposite order, so inserting at the front
    // restores the order of the starts.
    if (_flip)
      start.InsertAt(1, edge);
    else
      start.Append(edge);
  }
  KROListPtrKROEdge result;
  try {
    KROZipEdges zip(start, _creationBody, _zipEdges, _creationBody, _factory, _journal);
    zip.SetInit(_initVertices[_circularEnd]);
    zip.Run();
    while (zip.NextEdge())
      if (KROEdge* e = zip.GetEdge()) result.Append(e);
  } catch (const KROErrorThrow& e) {
    e.Get()->Flush();
    _diagnostic = KROUnTwistZipFailed;
    return 0;
  }
  // The smoothness test applies when a fill function exists to fall back on. Without one the zip's
  // result is taken as it is.
  if (_fill) {
    // The zipped edges must join their faces smoothly, else the area is
    // filled instead.
    for (int32_t i = 1; i <= result.Size(); ++i) {
      try {
        KROEdge* edge = result[i];
        KROListPtrKROCell own;
        edge->GetBnddFaces(_creationBody, own);
        auto* a = own.Size() >= 1 ? static_cast<KROFace*>(own[1]) : nullptr;
        KROTopologicalOperator op(_factory);
        KROCell* cell = op.GetCellSupport(edge);
        auto* b = dynamic_cast<KROFace*>(cell);
        // If the support of the edge is itself an edge, the face is looked up among the faces that
        // edge bounds in the support body.
        if (!b)
          if (auto* e2 = dynamic_cast<KROEdge*>(cell)) {
            KROListPtrKROCell others;
            e2->GetBnddFaces(_supportBody, others);
            if (others.Size() >= 1) b = static_cast<KROFace*>(others[1]);
          }
        if (!a || !b) continue;
        KROPCurve* pa = edge->GetGeometryOnFace(a);
        KROPCurve* pb = edge->GetCurve() && b->GetSurface() ? edge->GetCurve()->GetPCurveOn(b->GetSurface()) : nullptr;
        // Stays 0 when one of the two pcurves is missing, so an edge that cannot be measured on
        // both faces rejects the zip.
        int join = 0;
        if (pa && pb) {
          KROEdgeCurveQuality quality(edge->GetCurve(), pa, pb);
          double low = 0.0, high = 0.0;
          if (quality.ComputeMinMaxAngle(low, high) &&
              std::max(std::fabs(low), std::fabs(high)) <= _factory->GetResolution(1))
            join = kSmoothJoin;
        }
        if (join != kSmoothJoin) {
          _diagnostic = KROUnTwistZipFailed;
          return 0;
        }
      } catch (const KROErrorThrow& e) {
        e.Get()->Flush();
      }
    }
  }
  // The edges are added without matching faces. FillReconfigRibbon demands equal counts, so a fill
  // is the alternative to a successful zip, not a step after it.
  _partEdges.Append(result);
  CleanZipRib();
  return 1;
}

// Drops the candidates and the zip ribbon but leaves _zipEdges and _zipFaces as they are.
void KROTopRibUnTwistVFill::CleanZipRib() {
  _candidateEdges.RemoveAll();
  _candidateFaces.RemoveAll();
  _cursor = 0;
  ReleaseRibbon(_zipRib, _zipMaker);
}

void KROTopRibUnTwistVFill::ReleaseRibbon(std::unique_ptr<KRORlmRib>& ribbon,
                                          std::unique_ptr<KROPlanarRibMaker>& maker) {
  if (!ribbon && !maker) return;
  // Must stand before the resets: its destructor runs at the end of the function, when both ribbon
  // and maker are gone and the vertices can be let go.
  KeepBoundaryVertices keep(_factory, _creationBody, _boundaryVertices);
  ribbon.reset();
  maker.reset();
}

// ------------------------------------------------------------ straight ribbons

unsigned char KROTopRibUnTwistVFill::RunStraightRibs() {
  KROMathPoint exit;
  KROMathDirection normal;
  // This also fails when there are no contacts, so both exit contacts exist from here on. The
  // normal is not used.
  if (!GetExitGeometry(exit, normal)) return 0;
  KROMathPoint p[2];
  for (int k = 0; k < 2; ++k) {
    KROVertex* v = _initVertices[k];
    if (!v || !_initEdges[k] || !_initFaces[k] || !_factory->IsValidObject(v) || !v->GetPoint()) {
      _diagnostic = KROUnTwistNoStart;
      return 0;
    }
    p[k] = v->GetPoint()->GetMathPoint();
  }
  const KROMathVector chord = p[1] - p[0];
  const int skin = _ribbon->GetSkinToRlm();
  for (int k = 0; k < 2; ++k) {
    const KROMathVector d = exit - p[k];
    // The sign depends on the twisted side, the skin's position and the start, each reversing it.
    // Twisted side 2 with skin 1 gives -1 for the first ribbon and 1 for the second, so the two
    // always get opposite signs.
    int s = _twistedSide == 1 ? 1 : -1;
    if (skin != 1) s = -s;
    if (k == 1) s = -s;
    unsigned char recorded = 0;
    for (int attempt = 1; attempt <= 2 && !recorded; ++attempt) {
      std::unique_ptr<KROPlanarRibMaker> maker;
      unsigned char reached = 0;
      try {
        maker = std::make_unique<KROPlanarRibMaker>(_creationBody, _initDomains[k], skin, _creationBody, d, s);
        // The second attempt adds a direction perpendicular to both d and the line between the
        // starts, which is the normal of the plane through the two starts and the exit.
        if (attempt == 2) maker->SetSecondDirection(d ^ chord);
        maker->SetInit(_initVertices[k], _initFaces[k], _initEdges[k], 1);
        if (_contact) maker->SetExit(_contact[k]);
        maker->Run(true);
        reached = !_contact || maker->WasExitReached();
      } catch (const KROErrorThrow& e) {
        // A ribbon that cannot begin or roll from this start (the maker
        // refuses the corner it starts at) misses as one that rolls past.
        e.Get()->Flush();
        reached = 0;
      }
      if (reached) {
        // The ribbon and its maker are kept together, because ReleaseRibbon later takes them down
        // as a pair.
        _straightRibs[k].reset(maker->GetRib());
        _straightMakers[k] = std::move(maker);
        // Cells are collected after a ribbon has reached its exit, so a missed attempt leaves no
        // entries in the contour lists.
        SetDisconnectCells(k, _straightRibs[k].get(), skin);
        recorded = 1;
      } else {
        // A miss: the maker and its ribbon go, the start vertex stays.
        std::unique_ptr<KRORlmRib> none;
        ReleaseRibbon(none, maker);
        if (attempt == 2) {
          // If the second ribbon is the one that misses, the first remains in _straightRibs until
          // CleanStraightRibs is called.
          _diagnostic = KROUnTwistStraightMissed;
          return 0;
        }
      }
    }
  }
  return 1;
}

void KROTopRibUnTwistVFill::CleanStraightRibs() {
  for (int k = 0; k < 2; ++k) ReleaseRibbon(_straightRibs[k], _straightMakers[k]);
}

// ------------------------------------------------------------ filling

unsigned char KROTopRibUnTwistVFill::FillReconfigRibbon() {
  if (!_fill) {
    _diagnostic = KROUnTwistNoFillFunction;
    return 0;
  }
  KROListPtrKROEdge edges;
  KROListPtrKROFace faces;
  // Edges and faces are appended in the same order, ribbon sides, zip, then parts, so that index i
  // names an edge and the face beside it. The count check below catches lists that have drifted
  // apart.
  for (int k = 0; k < 2; ++k) {
    edges.Append(_ribbonEdges[k]);
    faces.Append(_ribbonFaces[k]);
  }
  edges.Append(_zipEdges);
  faces.Append(_zipFaces);
  edges.Append(_partEdges);
  faces.Append(_partFaces);
  if (edges.Size() != faces.Size()) {
    _diagnostic = KROUnTwistBadSides;
    return 0;
  }
  if (edges.Size() == 0) {
    _diagnostic = KROUnTwistIncomplete;
    return 0;
  }
  KROListPtrKROCell origins;
  for (int32_t i = 1; i <= faces.Size(); ++i)
    if (faces[i] && !_zipFaces.Locate(faces[i])) origins.Append(faces[i]);
  if (KROFilletTracing()) {
    KROPLXOutput::_std_out << "KROTopRibUnTwistVFill::FillReconfigRibbon  input edges:\n";
    for (int32_t i = 1; i <= edges.Size(); ++i) {
      KROVertex *v0 = nullptr, *v1 = nullptr;
      edges[i]->GetVertices(&v0, &v1);
      KROPLXOutput::_std_out << " Edge=" << edges[i]->GetPersistentTag()
                             << " from Vertex=" << (v0 ? v0->GetPersistentTag() : 0)
                             << " to Vertex=" << (v1 ? v1->GetPersistentTag() : 0)
                             << " on Face=" << (faces[i] ? faces[i]->GetPersistentTag() : 0) << "\n";
    }
  }
  // Starts as a failure, and a throw sets it back to one. Success needs both status 0 and a face.
  int32_t status = -1;
  KROFace* face = nullptr;
  try {
    // The fill function takes plain arrays counted from 0, whereas the lists count from 1.
    std::vector<KROEdge*> e(static_cast<size_t>(edges.Size()));
    std::vector<KROFace*> f(static_cast<size_t>(faces.Size()));
    for (int32_t i = 1; i <= edges.Size(); ++i) {
      e[static_cast<size_t>(i - 1)] = edges[i];
      f[static_cast<size_t>(i - 1)] = faces[i];
    }
    status = _fill(_factory, _creationBody, edges.Size(), e.data(), f.data(), face);
  } catch (const KROErrorThrow& x) {
    x.Get()->Flush();
    status = -1;
  }
  if (status != 0 || !face) {
    _diagnostic = KROUnTwistFillFailed;
    return 0;
  }
  if (KROFilletTracing()) {
    KROPLXOutput::_std_out << "KROTopRibUnTwistVFill::FillReconfigRibbon output edges:\n";
    KROListPtrKROCell bounding;
    KROTopTools::GetAllEdges(face, bounding);
    for (int32_t i = 1; i <= bounding.Size(); ++i) {
      auto* edge = static_cast<KROEdge*>(bounding[i]);
      KROVertex *v0 = nullptr, *v1 = nullptr;
      edge->GetVertices(&v0, &v1);
      KROPLXOutput::_std_out << " Edge=" << edge->GetPersistentTag()
                             << " from Vertex=" << (v0 ? v0->GetPersistentTag() : 0)
                             << " to Vertex=" << (v1 ? v1->GetPersistentTag() : 0)
                             << " Max Gap=" << (edge->GetCurve() ? edge->GetCurve()->GetMaxGap() : 0.0) << "\n";
    }
  }
  if (_ribbonEdges[0].Size() == 0) {
    _diagnostic = KROUnTwistIncomplete;
    return 0;
  }
  // The face must be bounded by the contour: one that is not is no fill,
  // and goes.
  KROListPtrKROCell bounded;
  _ribbonEdges[0][1]->GetBnddFaces(nullptr, bounded);
  if (!bounded.Locate(face)) {
    _factory->Remove(face);
    _diagnostic = KROUnTwistFillFailed;
    return 0;
  }
  const int16_t side = _ribbonEdges[0][1]->GetSideOnFace(face);
  // The first contour edge fixes the orientation: if it lies on the side recorded in
  // _sideStatus[0] the face enters the shell with 1, otherwise with -1.
  if (_newShell) _newShell->AddCell(face, static_cast<int16_t>(_sideStatus[0] == side ? 1 : -1));
  if (_reconfigRib) {
    KROListPtrKROFace old;
    for (int32_t i = _reconfigRib->GetStartOfRib(); i >= 1 && i <= _reconfigRib->GetEndOfRib(); ++i) {
      auto* nuplet = dynamic_cast<KROBlendNuplet*>(_reconfigRib->GetNuplet(i));
      if (!nuplet) continue;
      KROFace* blend = nuplet->GetFace(_rolling[0], _rolling[1]);
      // Several steps can share one blend face, so each is noted once; otherwise it would be
      // removed twice.
      if (blend && !old.Locate(blend)) old.Append(blend);
      // The steps are pointed at the filling face before the old blends are removed, so that no
      // step visited here keeps a face that is gone.
      nuplet->SetFace(face, _rolling[0], _rolling[1]);
    }
    for (int32_t i = 1; i <= old.Size(); ++i) {
      // The shell gives up the face before the factory removes it.
      if (_newShell) _newShell->RemoveCell(old[i]);
      _factory->Remove(old[i]);
    }
  }
  if (_journal) {
    KROListPtrKROGeometry from, to;
    for (int32_t i = 1; i <= origins.Size(); ++i) from.Append(origins[i]);
    to.Append(face);
    _journal->Report(kCreated, from, to);
  }
  return 1;
}

void KROTopRibUnTwistVFill::RemoveExtraCuttingEdges() {
  KRORawCollint steps;
  // The steps at _initial[0] and _initial[1] are excluded and keep their tracks; the steps between
  // them lose theirs.
  GetStepsBetween(_initial[0], _initial[1], _ribbon->GetStartOfRib(), _ribbon->GetEndOfRib(), steps);
  if (steps.Size() == 0) return;
  KROTopologicalOperator op(_factory, nullptr, _creationBody);
  KROTopRibMacroTool* macro = _ribbon->GetMacroTool();
  const int32_t count = macro ? macro->GetNbSupports() : 0;
  for (int32_t a = 1; a <= steps.Size(); ++a) {
    KROTopRibNuplet* nuplet = _ribbon->GetNuplet(steps[a]);
    for (int32_t s = 1; s <= count; ++s) {
      // When the zip ran along the old ribbon, SetZipEdges took these very tracks as zip edges, so
      // they have to survive.
      if (s == _twistedSide && _zipAlongRibbon) continue;
      if (auto* edge = dynamic_cast<KROEdge*>(nuplet->GetTrack(s))) op.DestroyEdge(edge);
    }
  }
}
