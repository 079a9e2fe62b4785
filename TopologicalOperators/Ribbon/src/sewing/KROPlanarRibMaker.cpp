// Relimitation ribbons along a plane through a vertex of the skin.
#include "KROPlanarRibMaker.h"

#include <algorithm>
#include <cmath>

#include "KROBody.h"
#include "KROCircRib.h"
#include "KROFactoryTransaction.h"
#include "KROFilletSurface.h"
#include "KROGeoFactory.h"
#include "KROMacroPoint.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROMathPlane.h"
#include "KROMathPoint.h"
#include "KROPlane.h"
#include "KROPointOnSurface.h"
#include "KRORibErrors.h"
#include "KRORlmMacroTool.h"
#include "KRORlmRib.h"
#include "KROShell.h"
#include "KROSkinOperator.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibSupport.h"
#include "KROTopRibUtilities.h"
#include "KROTopTools.h"
#include "KROTopologicalOperator.h"
#include "KROTopologicalUtilities.h"
#include "KROTypeCodes.h"
#include "KROVertex.h"

namespace {

// Raised for rejected arguments and for geometry that fails alike, so the code alone doesn't tell
// which check refused.
constexpr unsigned int kBadPosition = 0x20018;

}  // namespace

// The 1-based position becomes the 0-based slot _s, and _other is the slot of the plane: position
// 2 gives _s = 1 and _other = 0. The plane's domain and face stay open until Run has built the
// shell.
KROPlanarRibMaker::KROPlanarRibMaker(KROBody* supportBody, KRODomain* supportDomain, int supportPosition,
                                     KROBody* otherBody, const KROMathVector& planeVector, int direction)
    : _position(supportPosition), _planeVector(planeVector), _endingShell(&KROPlanarRibMaker::CreatePlanarShell),
      _direction(direction) {
  if (supportPosition != 1 && supportPosition != 2) KRO_RIB_RAISE(kBadPosition);
  if (direction != 1 && direction != -1) KRO_RIB_RAISE(KRORibBadDirection);
  if (!supportBody || !supportDomain || !otherBody) KRO_RIB_RAISE_INTERNAL();
  _s = supportPosition - 1;
  _other = 1 - _s;
  _bodies[_s] = supportBody;
  _bodies[_other] = otherBody;
  _domains[_s] = supportDomain;
}

// The macro tool and the planar shell go with the maker even after GetRib has handed the ribbon
// over, so the maker must outlive any use the ribbon makes of them. A ribbon still owned is
// deleted before the tool it was given.
KROPlanarRibMaker::~KROPlanarRibMaker() {
  if (!_ownsRib) (void)_rib.release();
  _rib.reset();
  _macroTool.reset();
  KRODomain* shell = _domains[_other];
  if (shell && shell->IsValid()) {
    KROBody* body = _bodies[_other];
    if (body && body->IsValid() && body->HoldsDomain(shell)) body->RemoveDomain(shell);
    KROTopologicalOperator op(shell->GetFactory(), nullptr, body);
    KROListPtrKROCell cells;
    // The faces are listed before the shell is removed, because the list is read from the shell.
    shell->GetAllCells(cells, 2);
    shell->GetFactory()->Remove(shell);
    // A face that another cell or domain still uses has a use count above zero and stays.
    for (int32_t i = 1; i <= cells.Size(); ++i)
      if (cells[i]->IsValid() && cells[i]->GetUseCount() == 0) shell->GetFactory()->Remove(cells[i]);
  }
}

// Both supports start from the same vertex. The plane's own face is filled in by Run, once it
// exists.
void KROPlanarRibMaker::SetInit(KROVertex* vertex, KROFace* face, KROCell* link, int orientation) {
  _vertices[0] = _vertices[1] = vertex;
  _faces[_s] = face;
  _links[_s] = link;
  _orientations[_s] = orientation;
}

// On the plane's side just the vertex is known at this point; Run completes that contact with the
// planar face. A later call replaces the pair set before.
void KROPlanarRibMaker::SetExit(KROVertex* vertex, KROFace* face, KROCell* link, KROCell* base, int contactType) {
  std::unique_ptr<KROSupContact[]> pair(new KROSupContact[2]);
  pair[_s] = KROSupContact(vertex, link, face, base, contactType);
  pair[_other] = KROSupContact(vertex);
  _exit = std::move(pair);
  _exitVertex = vertex;
}

void KROPlanarRibMaker::SetExit(const KROSupContact& contact) {
  std::unique_ptr<KROSupContact[]> pair(new KROSupContact[2]);
  pair[_s] = contact;
  pair[_other] = KROSupContact(contact.GetEndVertex());
  _exit = std::move(pair);
  _exitVertex = contact.GetEndVertex();
}

// Can be set once, and before Run: without it, Run stores the skin's normal as the second
// direction, after which a call here raises.
void KROPlanarRibMaker::SetSecondDirection(const KROMathVector& direction) {
  if (_second) KRO_RIB_RAISE(kBadPosition);
  _second = std::make_unique<KROMathVector>(direction);
}

// The three lists run in parallel, one entry per stopping edge. Sizes are compared before anything
// is appended, so a refused call leaves the stored lists as they were.
void KROPlanarRibMaker::AddStoppingEdges(const KROListPtrKROFace& faces, const KROListPtrKROEdge& edges,
                                         const KRORawCollint& values) {
  if (faces.Size() != edges.Size() || values.Size() != edges.Size()) KRO_RIB_RAISE(KRORibBadSize);
  for (int32_t i = 1; i <= edges.Size(); ++i) {
    _stopFaces.Append(faces[i]);
    _stopEdges.Append(edges[i]);
    _stopValues.Append(values[i]);
  }
}

namespace {

// The point and normal of the face at the vertex: through the link cell,
// the face itself, or an edge of the face at the vertex.
bool PointOnFace(KROFace* face, KROVertex* v, KROCell* link, KROSurParam& uv) {
  // The first cell that yields a parameter wins; uv counts only when the answer is true.
  if (link && GetGeometryOn(face, link, v, uv)) return true;
  if (GetGeometryOn(face, face, v, uv)) return true;
  KROListPtrKROCell edges;
  KROTopTools::GetBnddEdgesOnFace(v, face, edges);
  for (int32_t i = 1; i <= edges.Size(); ++i)
    if (GetGeometryOn(face, edges[i], v, uv)) return true;
  return false;
}

}  // namespace

// Builds the planar shell, then a ribbon between skin and plane starting at the vertex. Once a run
// has gone through, further calls return at once. With propagate false the ribbon keeps just its
// initial nuplets.
void KROPlanarRibMaker::Run(bool propagate) {
  if (_hasRun) return;
  KROVertex* v = _vertices[_s];
  KROFace* face = dynamic_cast<KROFace*>(_faces[_s]);
  if (!v || !face || !v->GetPoint()) KRO_RIB_RAISE(KRORibFilletBadTopology);
  KROGeoFactory* factory = _bodies[_other]->GetFactory();
  // Covers what the factory creates from here to the Commit near the end; a raise in between
  // leaves without committing.
  KROFactoryTransaction made(factory);

  // The point and the skin's normal there.
  KROSurParam uv;
  if (!PointOnFace(face, v, _links[_s], uv)) KRO_RIB_RAISE(KRORibFilletBadTopology);
  KROMathPoint p;
  KROMathVector n;
  if (!EvalOnFace(uv, face, KROEvalPoint | KROEvalVector, &p, &n)) KRO_RIB_RAISE(KRORibFilletBadTopology);
  // An orientation of -1 reverses the face's normal, so that n follows the support's side in the
  // default direction below and in the later side test.
  n = n * static_cast<double>(_orientations[_s]);
  // With this default, CreatePlanarShell spans the plane by the plane vector and the skin's
  // normal, so it cuts the skin at a right angle at the vertex.
  if (!_second) _second = std::make_unique<KROMathVector>(n);

  // The planar shell.
  KRODomain* shell = nullptr;
  KROFace* plane = nullptr;
  KROSurParam at;
  KROMathVector vector(1, 0, 0);
  // Called through a pointer that the constructor sets to CreatePlanarShell, which ignores the 0
  // or 1 derived from the direction. The vector handed back replaces _planeVector.
  _endingShell(p, _planeVector, *_second, _direction == -1 ? 1 : 0, _bodies[_s], _bodies[_other], shell, plane, at,
               vector);
  if (!shell || !plane) KRO_RIB_RAISE(kBadPosition);
  _domains[_other] = shell;
  _faces[_other] = plane;
  _planeVector = vector;
  KROMathVector n2;
  if (!EvalOnFace(at, plane, KROEvalVector, nullptr, &n2)) KRO_RIB_RAISE(kBadPosition);
  n2 = n2 * static_cast<double>(_orientations[_other]);
  // The vertex must also have a point on the new plane. One is added to its macro point unless the
  // plane is already represented there; a point of another kind is left as it is.
  if (!KROTopRibNuplet::GetPointOnSupport(v, plane))
    if (KROMacroPoint* macro = dynamic_cast<KROMacroPoint*>(v->GetPoint()))
      macro->AddPoint(factory->CreatePointOnSurface(plane->GetSurface(), at));

  // The macro tool on both supports.
  KROListPtrKROBody bodies;
  bodies.Append(_bodies[0]);
  bodies.Append(_bodies[1]);
  KROListPtrKRODomain domains;
  domains.Append(_domains[0]);
  domains.Append(_domains[1]);
  auto macro = std::make_unique<KRORlmMacroTool>(_bodies[_other], 2, static_cast<int16_t>(1), bodies, &domains,
                                                 nullptr);
  // The plane's exit contact can be completed now that its face exists, and the exit vertex gets a
  // point on the plane in the same way as the start vertex.
  if (_exit) {
    _exit[_other] = KROSupContact(_exit[_other].GetEndVertex(), _exit[_other].GetLinkCell(), plane,
                                  _exit[_other].GetBaseCell(), _exit[_other].GetContactType());
    KROVertex* ev = _exit[_other].GetEndVertex();
    if (ev && ev->GetPoint() && !KROTopRibNuplet::GetPointOnSupport(ev, plane)) {
      KROSurParam q;
      if (plane->GetSurface()->GetParamOfPoint(ev->GetPoint()->GetMathPoint(), q))
        if (KROMacroPoint* mp = dynamic_cast<KROMacroPoint*>(ev->GetPoint()))
          mp->AddPoint(factory->CreatePointOnSurface(plane->GetSurface(), q));
    }
    // The pair is released after the call, so that _exit still owns it if the tool raises.
    // WasExitReached relies on _exitVertex, which stays set.
    macro->SetExitContact(_exit.get());
    (void)_exit.release();
  }
  // Stopping edges whose face does not belong to the skin's domain are passed over.
  for (int32_t i = 1; i <= _stopFaces.Size(); ++i)
    if (_domains[_s]->Owns(_stopFaces[i]))
      macro->AddSplittingEdge(_stopFaces[i], _stopEdges[i], static_cast<int16_t>(_stopValues[i]));

  // Forced circularity: the ribbon rolls on only where the plane cuts the
  // skin along circles of one radius (the plane's normal tells which iso
  // lines those are).
  std::unique_ptr<KRORlmRib> rib;
  if (_forceCircularity) {
    rib.reset(new KROCircRib(macro.get(), KROMathDirection(n2)));
  } else {
    rib = std::make_unique<KRORlmRib>(nullptr, 1);
    rib->SetMacroTool(macro.get());
  }

  // The planar support's orientation follows the side the plane vector
  // points to.
  const KROMathVector x = n ^ n2;
  // x runs along the line where the skin and the plane meet, so the sign of j tells which way
  // along it the plane vector points.
  const double j = _planeVector * x;
  const int sign = j > 0.0 ? 1 : (j < 0.0 ? -1 : 0);
  // Position 1 expects sign -1 and position 2 expects +1. For position 1 with j > 0, t is -1:
  // direction 1 flips the plane's orientation and direction -1 keeps it. A zero j matches neither
  // and also gives -1.
  const int t = sign == (_position == 1 ? -1 : 1) ? 1 : -1;
  if (t != _direction) _orientations[_other] = -_orientations[_other];

  const int kinds[2] = {0, 0}, solTypes[2] = {1, 1}, types[2] = {0, 0};
  KROCell* const faces[2] = {_faces[0], _faces[1]};
  KROVertex* const vertices[2] = {_vertices[0], _vertices[1]};
  KROCell* const links[2] = {_links[0], _links[1]};
  KROCell* const none[2] = {nullptr, nullptr};
  // Takes the orientations as adjusted just above, so this call has to come after the flip.
  if (!rib->MakeAndAddNupletWithInits(_direction, kinds, solTypes, _orientations, faces, types, vertices, links,
                                      none))
    KRO_RIB_RAISE(kBadPosition);
  // The ribbon's own nuplets are its exits (a closing ribbon stops on
  // them).
  for (int32_t i = rib->GetStartOfRib(); i >= 1 && i <= rib->GetEndOfRib(); ++i)
    if (KROTopRibNuplet* n = rib->GetNuplet(i)) macro->SetExitNuplet(n, 1, rib.get());
  if (propagate) {
    rib->ContinueRibbon(_direction, 0);
    // The plane is not cut by the ribbon.
    RemoveCutting(rib->GetNupletList(), rib->GetStartOfRib() - 1, _other + 1, 0, 1);
    KROTopologicalOperator op(rib->GetFactory(), nullptr, rib->GetCreationBody());
    // Nuplets are numbered from 1, hence the lower clamp on the start.
    for (int32_t k = std::max<int32_t>(1, rib->GetStartOfRib()); k <= rib->GetEndOfRib(); ++k)
      if (KROTopRibNuplet* n = rib->GetNuplet(k)) {
        KROCell* face = n->GetSupp(_other + 1)->GetSuppCell();
        KROCell* track = n->GetTrack(_other + 1);
        if (face && track && face->GetDimension() == 2) op.UnsetCutting(static_cast<KROFace*>(face), track);
      }
  }
  made.Commit();
  // Moving the unique_ptr leaves the tool at its address, so the raw pointer the ribbon was given
  // stays valid.
  _macroTool = std::move(macro);
  _rib = std::move(rib);
  _ownsRib = true;
  _hasRun = true;
}

// Needs an exit set beforehand and raises without one; before Run it answers false. The exit
// counts as reached when the ribbon's last nuplet ends on that very vertex on the skin, compared
// by identity and not by distance.
bool KROPlanarRibMaker::WasExitReached() const {
  if (!_exitVertex) KRO_RIB_RAISE(kBadPosition);
  if (!_rib) return false;
  KROTopRibNuplet* end = _rib->GetEndNuplet(_direction);
  return end && end->GetEndVertex(_direction, _position) == _exitVertex;
}

// Passes ownership to the caller; the result is null before Run. The maker keeps its pointer, so
// WasExitReached and TrimRib still work while the ribbon lives.
KRORlmRib* KROPlanarRibMaker::GetRib() {
  _ownsRib = false;
  return _rib.get();
}

// Walks from the ribbon's start in its running direction and ends it at the first nuplet that
// stops on a free border of the skin's body. When no nuplet does, the ribbon keeps its length.
void KROPlanarRibMaker::TrimRib() {
  if (!_rib) return;
  int32_t first = 0, last = 0;
  KROTopRibNuplet* from = _rib->GetEndNuplet(-_direction, &first);
  KROTopRibNuplet* to = _rib->GetEndNuplet(_direction, &last);
  // A single nuplet has nothing behind it to cut off.
  if (!from || from == to) return;
  KROTopologicalOperator op(_bodies[_s]->GetFactory(), nullptr, _bodies[_s]);
  for (int32_t i = first;; i += _direction) {
    KROTopRibNuplet* nuplet = _rib->GetNuplet(i);
    if (!nuplet) return;
    KROSupContact contact;
    nuplet->GetSupContact(_direction, 0, _position, contact);
    KROCell* link = contact.GetLinkCell();
    bool free = false;
    if (link && link->GetDimension() == 1) {
      KROListPtrKROCell faces;
      op.GetBoundedCellsOnSide(link, 0, faces, _bodies[_s]);
      // An edge bounded by one face of the body is a free border; an inner edge between two faces
      // gives 2.
      free = faces.Size() == 1;
    } else if (link && link->GetDimension() == 0) {
      KROListPtrKROCell edges;
      op.GetBoundedCellsOnSide(link, 0, edges, _bodies[_s]);
      // At a vertex, one free edge through it is enough.
      for (int32_t k = 1; k <= edges.Size() && !free; ++k) {
        KROListPtrKROCell faces;
        op.GetBoundedCellsOnSide(edges[k], 0, faces, _bodies[_s]);
        free = edges[k]->GetDimension() == 1 && faces.Size() == 1;
      }
    }
    if (free) {
      _rib->SetEndOfRib(i, _direction);
      return;
    }
    // Tested after the step so that the last nuplet is examined too, whichever way the indices
    // run: from 5 to 3 in direction -1 the walk reads 5, 4, 3.
    if (i == last) return;
  }
}

// ---------------------------------------------------------------- statics

void KROPlanarRibMaker::CreatePlanarShell(const KROMathPoint& point, const KROMathVector& first,
                                          const KROMathVector& second, int, KROBody* supportBody,
                                          KROBody* otherBody, KRODomain*& shell, KROFace*& face,
                                          KROSurParam& param, KROMathVector& vector) {
  // The cross product's norm is the product of the lengths times the sine of the angle, so the
  // test refuses nearly parallel directions whatever their lengths. Lengths 2 and 5 give a
  // threshold of 10 * KROEpsg. A zero vector is refused as well, since 0 <= 0.
  if (!supportBody || !otherBody || (first ^ second).Norm() <= KROEpsg * first.Norm() * second.Norm())
    KRO_RIB_RAISE_INTERNAL();
  KROGeoFactory* factory = otherBody->GetFactory();
  KROFactoryTransaction made(factory);
  KROPlane* plane = factory->CreatePlane(KROMathPlane(point, first, second));
  KROMathBox box;
  // The supporting body's box gives the skin operator an extent for the otherwise unbounded plane.
  supportBody->GetBoundingBox(box);
  KROSkinOperator skin(factory, plane, box, otherBody);
  skin.Run();
  KROShell* built = skin.GetShell();
  if (!built || built->GetNbCellUses() == 0) KRO_RIB_RAISE(kBadPosition);
  if (!otherBody->HoldsDomain(built)) otherBody->AddDomain(built);
  KROSurParam at;
  if (!plane->GetParamOfPoint(point, at)) KRO_RIB_RAISE(kBadPosition);
  // The output arguments are written after the commit, so a raise leaves the caller's variables
  // untouched.
  made.Commit();
  shell = built;
  // Cell 1 exists because an empty shell was refused above.
  face = static_cast<KROFace*>(built->GetCell(1));
  param = at;
  vector = first;
}

// Finds, at the vertex, the direction along the fillet's circular section that points into the
// fillet (inside) and the chord to a point further along that section (second). Neither is
// normalised.
void KROPlanarRibMaker::GetFilletInsideDirection(KROTopRib* ribbon, int index, KROVertex* vertex,
                                                 int supportPosition, KROMathVector& inside, KROMathVector& second) {
  if (!ribbon) KRO_RIB_RAISE(kBadPosition);
  // The nuplet read: the exported one nearest the index (the live range
  // while nothing is exported).
  int32_t low = ribbon->LastExported(-1), high = ribbon->LastExported(1);
  if (low < 1 || high < 1) {
    low = ribbon->GetStartOfRib();
    high = ribbon->GetEndOfRib();
  }
  // An index outside the range is moved to the nearest end and the given vertex is dropped for
  // that nuplet's end vertex. With a range of 2 to 5, index 6 reads nuplet 5 at its +1 end and
  // index 1 reads nuplet 2 at its -1 end.
  int32_t at = index;
  KROVertex* v = vertex;
  if (index > high) {
    at = high;
    v = nullptr;
  } else if (index < low) {
    at = low;
    v = nullptr;
  }
  KROTopRibNuplet* nuplet = ribbon->GetNuplet(at);
  if (!nuplet) KRO_RIB_RAISE(kBadPosition);
  if (!v) v = nuplet->GetEndVertex(index > high ? 1 : -1, supportPosition);
  const KROTopRibSupport* support = nuplet->GetSupp(supportPosition);
  KROFace* face = support ? dynamic_cast<KROFace*>(support->GetSuppCell()) : nullptr;
  if (!face || !face->GetSurface() || !v) KRO_RIB_RAISE(kBadPosition);
  KROSurface* s = face->GetSurface();
  // The parameter along which the isos are circles.
  int c = 0;
  if (const KROFilletSurface* fillet = dynamic_cast<const KROFilletSurface*>(s))
    c = fillet->GetCircularIsos() == 2 ? 2 : 1;
  else if (s->IsATypeOf(KROTypeAxialSurface) || s->IsATypeOf(KROTypeRevolutionSurface))
    c = 1;
  // c is 1 when the circles run along u and 2 when they run along v. A surface of another kind has
  // no circular section to follow.
  if (c == 0) KRO_RIB_RAISE(kBadPosition);

  int trackOrientation = 1;
  KROCell* track = nuplet->GetTrack(supportPosition, &trackOrientation);
  KROSurParam p;
  if (!track) KRO_RIB_RAISE(kBadPosition);
  // Through the track's pcurve on the face, else (a track lying on the
  // face's surface without a pcurve registered on the face) the point's
  // parameter on the surface.
  if (!GetGeometryOn(face, track, v, p) && !GetGeometryOn(face, face, v, p)) KRO_RIB_RAISE(kBadPosition);

  // Away from degenerate points: the derivative along c and the chord to a
  // point a quarter of the way along c must not vanish. Each further try
  // moves a hundredth of the way across; past the bound the surface is
  // refused.
  KROSurLimits lim;
  s->GetLimits(lim);
  KROMathVector d, q;
  KROMathPoint m;
  for (int k = 0;; ++k) {
    if (k >= kInsideSearchBound) KRO_RIB_RAISE(kBadPosition);
    const double pu = p.GetU(), pv = p.GetV();
    // Taking the farther limit keeps the quarter point within the surface and clear of the start:
    // u = 2 in 0 to 10 heads for 10 and gives 2 + 0.25 * 8 = 4.
    const double fu = std::fabs(lim.GetUMax() - pu) > std::fabs(lim.GetUMin() - pu) ? lim.GetUMax() : lim.GetUMin();
    const double fv = std::fabs(lim.GetVMax() - pv) > std::fabs(lim.GetVMin() - pv) ? lim.GetVMax() : lim.GetVMin();
    const KROSurParam p1 = c == 1 ? KROSurParam(pu + 0.25 * (fu - pu), pv) : KROSurParam(pu, pv + 0.25 * (fv - pv));
    KROMathVector du, dv;
    s->Eval(p, &m, &du, &dv);
    d = c == 1 ? du : dv;
    q = s->EvalPoint(p1) - m;
    // The threshold grows with the point's distance from the origin, as the rounding of its
    // coordinates does.
    const double scale = KROEpsg * (m - KROMathPoint(0, 0, 0)).Norm();
    if (d.Norm() > scale && q.Norm() > scale) break;
    // The move is along the other parameter, since at a pole the circle itself has shrunk to a
    // point. From v = 0 in 0 to 1 the tries are at 0, 0.01, 0.0199 and so on.
    p = c == 1 ? KROSurParam(pu, pv + 0.01 * (fv - pv)) : KROSurParam(pu + 0.01 * (fu - pu), pv);
  }
  KROMathVector n, t;
  if (!EvalOnFace(p, face, KROEvalVector, nullptr, &n)) KRO_RIB_RAISE(kBadPosition);
  n = n * static_cast<double>(support->GetOrientation());
  // The tangent is read at the vertex even when p has moved away from it, first through the face
  // and then on the track's own curve.
  if (!EvalOnCell(v, track, face, KROEvalVector, nullptr, &t, true) &&
      !EvalOnCell(v, track, track, KROEvalVector, nullptr, &t, true))
    KRO_RIB_RAISE(kBadPosition);
  t = t * static_cast<double>(trackOrientation * nuplet->GetOrientation());
  // x lies in the surface's tangent plane, across the track, so the sign of x * d tells to which
  // side of the track d points.
  const KROMathVector x = t ^ n;
  const double xd = x * d;
  second = q;
  if (std::fabs(xd) <= KROEpsg * x.Norm() * d.Norm()) {
    // The track runs along the circle through the point (a section ribbon's
    // own track): its side tells nothing. The fillet lies where that circle
    // runs on within the surface, towards the quarter point.
    inside = q * d >= 0.0 ? d : d * -1.0;
    return;
  }
  const int sign = xd > 0.0 ? 1 : -1;
  // For position 1, d is kept when xd is negative and reversed when it is positive; position 2
  // does the opposite.
  inside = sign == (supportPosition == 1 ? -1 : 1) ? d : d * -1.0;
}
