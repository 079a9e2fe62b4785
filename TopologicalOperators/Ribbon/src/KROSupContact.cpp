/*
 * Resolves where a contact lies on an edge or a face, taking the link cell first, then the track,
 * then the cell passed in, with the end vertex as the point to evaluate. AddRefOnEndVertex ties
 * the end vertex to an edge made for that purpose, and the destructor takes that edge away again
 * through ReleaseHoldingEdge. Queries that cannot be answered return 0, or 2 for the side.
 */
#include "KROSupContact.h"

#include "KROBody.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROSurParam.h"
#include "KROTopOpIntError.h"
#include "KROTopologicalUtilities.h"
#include "KROVertex.h"

KROSupContact::KROSupContact(const KROSupContact& o)
    : KROTopRibObject(o), _link(o._link), _endVertex(o._endVertex), _track(o._track), _base(o._base), _type(o._type) {}

// The holding edge is not assigned: it belongs to the contact that created it, and sharing it
// would have it removed twice.
KROSupContact& KROSupContact::operator=(const KROSupContact& o) {
  _link = o._link;
  _endVertex = o._endVertex;
  _track = o._track;
  _base = o._base;
  _type = o._type;
  return *this;
}

void KROSupContact::ReleaseHoldingEdge() {
  KROEdge* edge = _holding;
  // Cleared before any call that can raise, so the edge is not released a second time.
  _holding = nullptr;
  KROGeoFactory* factory = edge->GetFactory();
  if (!factory) {
    // A destructor never raises: the misuse is reported instead.
    KROReportMisuse(new KROTopOpIntError(23, "TopOpIntRibbonInternalError", KRO_BREPOPS_CATALOG));
    return;
  }
  KROVertex *start = nullptr, *end = nullptr;
  edge->GetVertices(&start, &end);
  if (start) edge->RemoveBoundingCell(start);
  factory->Remove(edge, 1);
}

KROSupContact::~KROSupContact() {
  if (_holding) {
    try {
      ReleaseHoldingEdge();
    } catch (const KROErrorThrow& e) {
      KROReportMisuse(e.Get()->CloneSelf());
    }
  }
  _link = _track = _base = nullptr;
  _endVertex = nullptr;
}

int KROSupContact::GetCrvParam(KROEdge* edge, KROCrvParam& param) const {
  KROCell* c = _link ? _link : (_track ? _track : edge);
  // A link or track of dimension 0 is itself the vertex to evaluate; otherwise the end vertex is
  // used.
  KROVertex* v = (c && c->GetDimension() == 0) ? static_cast<KROVertex*>(c) : _endVertex;
  return (v && edge) ? v->GetParamOnEdgeCurve(edge, param) : 0;
}

int KROSupContact::GetSurParam(KROFace* face, KROSurParam& param) const {
  KROCell* c = _link ? _link : (_track ? _track : face);
  if (c && c->GetDimension() == 0 && _track && !c->IsOnBorder(face) &&
      GetGeometryOn(face, _track, static_cast<KROVertex*>(c), param))
    return 1;
  if (_endVertex && GetGeometryOn(face, c, _endVertex, param)) return 1;
  // A vertex without a point on the link edge (made on another curve that
  // meets it) is seen through the nearest point of the face's surface.
  return (_endVertex && c != face && GetGeometryOn(face, face, _endVertex, param)) ? 1 : 0;
}

int16_t KROSupContact::GetLinkCellSideVsBaseCell() const {
  // The answer 2 means undetermined; a side exists just for an edge link on a face base.
  if (!_link || !_base || _link->GetDimension() != 1 || _base->GetDimension() != 2) return 2;
  try {
    return static_cast<KROEdge*>(_link)->GetSideOnFace(static_cast<KROFace*>(_base));
  } catch (const KROErrorThrow&) {
    return 2;  // the kernel could not tell
  }
}

void KROSupContact::AddRefOnEndVertex(KROBody* body) {
  // A second call changes nothing, so one contact holds at most one edge.
  if (_holding || !_endVertex || !body) return;
  KROEdge* edge = body->CreateEdge();
  KROGeoFactory* factory = edge->GetFactory();
  if (!factory) ThrowInternalError();
  edge->AddBoundingCell(_endVertex, 1);
  _holding = edge;
  factory->Remove(_endVertex, 1);
}
