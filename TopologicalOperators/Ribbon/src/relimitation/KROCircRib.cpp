// The circular relimitation ribbon: a relimitation ribbon that rolls on
// the skin only onto faces the plane cuts along circles of the radius met
// first.
//
// The radius of a face at a vertex: the vertex's parameter on the link
// edge's pcurve in the face gives (u, v); the surface derivative that runs
// further along the plane's normal marks the parameter that is constant on
// the section (v when |D.Sv| >= |D.Su|: the iso at constant v, kind 2;
// else kind 1). When the surface reports that kind's isos as circles, the
// radius is the exact iso circle's, or, where the surface gives none, the
// radius of curvature of its iso line at the vertex (an iso curve made in
// the factory for the reading and removed after it). A candidate whose
// radius differs from the ribbon's by KROEpsg relatively or more, or that
// has none, is recorded as a stop and refused. The circle counts only when
// the plane through the vertex holds it: the plane's normal along the
// circle's axis (the iso line's binormal where the surface gives no exact
// circle) within the angular resolution, and the circle's centre on the
// plane within the resolution; an oblique plane cuts another curve.

#include "KROCircRib.h"

#include <cmath>
#include <memory>

#include "KROCrvParam.h"
#include "KROGeoFactory.h"
#include "KROIsoCurve.h"
#include "KROLocalAnalysis1D.h"
#include "KROMathCircle.h"
#include "KROMathConstants.h"
#include "KROMathVector.h"
#include "KRORibErrors.h"
#include "KROSupContact.h"
#include "KROSurParam.h"
#include "KROScopeExit.h"
#include "KROSurface.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibSupport.h"
#include "KROTopologicalUtilities.h"

KRO_DEFINE_CLASS_POOL(KROCircRib, 10)

namespace {

// The iso kinds of a surface (KROSurface::GetCircularIsos): the lines at
// constant u, at constant v.
constexpr int kIsoAtConstantU = 1;
constexpr int kIsoAtConstantV = 2;

// The face the support stands on, or null.
KROFace* FaceOf(KROCell* cell) {
  return cell && cell->GetDimension() == 2 ? static_cast<KROFace*>(cell) : nullptr;
}

KROEdge* EdgeOf(KROCell* cell) {
  return cell && cell->GetDimension() == 1 ? static_cast<KROEdge*>(cell) : nullptr;
}

// The vertex's parameter on the face, read through the edge's pcurve there;
// a vertex the ribbon made on the edge whose point the pcurve does not
// know is placed by its point on the face's surface (an edge of the face
// lies on it).
bool ParamOnFace(KROVertex* vertex, KROEdge* edge, KROFace* face, KROSurParam& uv) {
  if (!vertex || !edge || !face || !edge->IsOnBorder(face)) return false;
  if (vertex->GetGeometryOnEdgeAndFace(edge, face, uv)) return true;
  KROCrvParam t;
  return vertex->GetParamOnEdgeCurve(edge, t) && GetGeometryOn(face, face, vertex, uv);
}

}  // namespace

KROCircRib::KROCircRib(KROTopRibMacroTool* macroTool, const KROMathDirection& direction)
    : KRORlmRib(nullptr, 0), _direction(direction) {
  SetMacroTool(macroTool);
}

KROCircRib::~KROCircRib() = default;

double KROCircRib::CheckCircularity(KROVertex* vertex, KROEdge* edge, KROFace* face,
                                    const KROMathDirection& direction) {
  KROSurface* surface = face ? face->GetSurface() : nullptr;
  KROGeoFactory* factory = surface ? surface->GetFactory() : nullptr;
  KROSurParam uv;
  if (!factory || !ParamOnFace(vertex, edge, face, uv)) return 0.0;
  KROMathPoint point;
  KROMathVector su, sv, suu, suv, svv;
  surface->Evaluate(uv.GetU(), uv.GetV(), &point, &su, &sv, &suu, &suv, &svv);
  const KROMathVector d(direction);
  const int kind = std::fabs(d * sv) >= std::fabs(d * su) ? kIsoAtConstantV : kIsoAtConstantU;
  if (!(surface->GetCircularIsos() & kind)) return 0.0;
  const double resolution = factory->GetResolution(0), angular = factory->GetResolution(1);
  // The plane through the vertex holds the circle of that centre and axis.
  auto holds = [&](const KROMathPoint& centre, const KROMathVector& axis) {
    return (d ^ axis).Norm() <= angular && std::fabs(d * (centre - point)) <= resolution;
  };
  if (std::unique_ptr<KROMathCircle> exact{surface->CreateIsoCircle(kind, uv)})
    return holds(exact->GetCenter(), KROMathVector(exact->GetNormal())) ? exact->GetRadius() : 0.0;
  // No exact circle there: the iso line's own curvature at the vertex, in
  // its osculating plane (the normal of which is the line's binormal).
  const KROMathVector& tangent = kind == kIsoAtConstantV ? su : sv;
  const KROMathVector binormal = tangent ^ (kind == kIsoAtConstantV ? suu : svv);
  if (binormal.Norm() <= KROEpsg * tangent.Norm() * tangent.Norm()) return 0.0;
  KROIsoCurve* iso = KROCreateIsoCurve(factory, surface, kind, uv);
  KROScopeExit removeIso([&] { factory->Remove(iso); });
  const double curvature = KROLocalAnalysis1D::GetCurvature(iso, iso->GetEquivalentParam(uv).GetParam());
  if (!(curvature > 0.0)) return 0.0;
  const KROMathVector b = binormal * (1.0 / binormal.Norm());
  KROMathVector inward = b ^ tangent;
  inward = inward * (1.0 / inward.Norm());
  return holds(point + inward * (1.0 / curvature), b) ? 1.0 / curvature : 0.0;
}

unsigned char KROCircRib::IsNextRolling(int, KROTopRibNuplet* nuplet, int32_t index, const KROSupContact& contact,
                                        KROCell* candidate, int, int& orientation) {
  orientation = 0;
  // The plane never rolls: its one face holds the whole section.
  if (index != 1) return 0;
  KROVertex* vertex = contact.GetEndVertex();
  KROEdge* link = EdgeOf(contact.GetLinkCell());
  if (_radius == 0.0) {
    const KROTopRibSupport* support = nuplet ? nuplet->GetSupp(1) : nullptr;
    KROFace* face = support ? FaceOf(support->GetSuppCell()) : nullptr;
    if (!face || !link) KRO_RIB_RAISE(KRORibFilletBadTopology);
    _radius = CheckCircularity(vertex, link, face, _direction);
  }
  KROFace* next = FaceOf(candidate);
  if (!link || !next) KRO_RIB_RAISE(KRORibFilletBadTopology);
  const double radius = CheckCircularity(vertex, link, next, _direction);
  if (radius > 0.0 && std::fabs(_radius - radius) < KROEpsg * _radius) {
    // The candidate keeps the support's orientation when the link edge
    // bounds it and the face the contact stands on in opposite senses
    // (and across a seam, where the face meets itself).
    KROFace* base = FaceOf(contact.GetBaseCell());
    int16_t onBase = 0, onNext = 0;
    const bool bounds = base && link->IsOnBorder(base, &onBase) && link->IsOnBorder(next, &onNext);
    orientation = base == next || !bounds || onBase == -onNext ? 1 : -1;
    return 1;
  }
  RecordStop(vertex, link, next);
  return 0;
}

void KROCircRib::RecordStop(KROVertex* vertex, KROEdge* edge, KROFace* face) {
  // The propagation may ask about one candidate more than once.
  for (int32_t i = 1; i <= _stopFaces.Size(); ++i)
    if (_stopVertices[i] == vertex && _stopEdges[i] == edge && _stopFaces[i] == face) return;
  _stopVertices.Append(vertex);
  _stopEdges.Append(edge);
  _stopFaces.Append(face);
}

void KROCircRib::GetNextSupports(const KROVertex* vertex, KROListPtrKROEdge& edges, KROListPtrKROFace& faces) const {
  for (int32_t i = 1; i <= _stopVertices.Size(); ++i)
    if (_stopVertices[i] == vertex) {
      edges.Append(_stopEdges[i]);
      faces.Append(_stopFaces[i]);
    }
}

void KROCircRib::GetLastSupport(int side, KROEdge*& edge, KROFace*& face) {
  KROTopRibNuplet* end = GetEndNuplet(side);
  if (!end) KRO_RIB_RAISE(KRORibFilletBadTopology);
  KROSupContact contact;
  end->GetSupContact(side, 0, 1, contact);
  KROFace* base = FaceOf(contact.GetBaseCell());
  KROEdge* link = EdgeOf(contact.GetLinkCell());
  if (!base || !link) KRO_RIB_RAISE(KRORibFilletBadTopology);
  edge = link;
  face = base;
}
