// Where the ends of a nuplet meet its supports' boundaries (contacts), the
// gaps there with the next supports, and the split of a nuplet at a
// parameter of its tracks.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "KROBody.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROMathBox.h"
#include "KROTopTools.h"
#include "KROPoint.h"
#include "KRODistanceOperators.h"
#include "KROComplFace.h"
#include "KROCrvLimits.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMacroPoint.h"
#include "KROPointOnEdgeCurve.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KRORibErrors.h"
#include "KROSupContact.h"
#include "KROTopRibGeoNuplet.h"
#include "KROTopRibMacroTool.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibNupletCand.h"
#include "KROTopRibSupport.h"
#include "KROTopRibTool.h"
#include "KROTopologicalOperator.h"
#include "KROTopologicalUtilities.h"
#include "KROVertex.h"

namespace {


// Solution-type bit of a track running along a cutting edge.
// Support kind of a support the nuplet rolls along.
constexpr int kKindRolling = 1;

// The boundary cell of the face at the vertex's place, for a vertex that
// no cut recorded there (a track ending where the face ends): a bounding
// vertex of the face within the resolution, else a bounding edge.
KROCell* BoundaryCellAt(KROFace* face, KROVertex* vertex) {
  // A vertex without a point, or a point without a factory, gives no answer, because the factory
  // supplies the resolution that both searches below compare against.
  KROPoint* point = vertex->GetPoint();
  KROGeoFactory* f = point ? point->GetFactory() : nullptr;
  if (!f) return nullptr;
  const KROMathPoint x = point->GetMathPoint();
  const double resolution = f->GetResolution(0);
  KROListPtrKROCell edges;
  KROTopTools::GetAllEdges(face, edges);
  // A bounding vertex there comes before any edge: the vertices are looked
  // at first, so that no edge's box or distance is computed when one is.
  for (int i = 1; i <= edges.Size(); ++i) {
    // Both ends of each edge are tested in turn and the first within the resolution is returned,
    // so with two vertices that close together the edge order of the face decides.
    KROVertex *a = nullptr, *b = nullptr;
    static_cast<KROEdge*>(edges[i])->GetVertices(&a, &b);
    for (KROVertex* end : {a, b})
      if (end && end->GetPoint() && end->GetPoint()->GetMathPoint().DistanceTo(x) <= resolution) return end;
  }
  for (int i = 1; i <= edges.Size(); ++i) {
    KROEdge* e = static_cast<KROEdge*>(edges[i]);
    KROVertex *a = nullptr, *b = nullptr;
    e->GetVertices(&a, &b);
    KROEdgeCurve* curve = e->GetCurve();
    KROCrvParam ta, tb;
    // An edge without a curve, an end vertex or an end parameter is skipped: the distance below
    // needs a bounded stretch of curve to measure against.
    if (!curve || !a || !b || !a->GetParamOnEdgeCurve(e, ta) || !b->GetParamOnEdgeCurve(e, tb)) continue;
    // An edge whose box holds no point within the resolution of the
    // vertex is not where it lies.
    KROMathBox box;
    e->GetBoundingBox(box);
    if (!box.IsEmpty() && !box.IsContaining(x, resolution)) continue;
    // The parameters of a and b come in no fixed order, so they are sorted: 5 and 2 give the
    // limits 2 to 5. The limits keep the search from finding a point on the curve beyond the edge.
    const KROCrvLimits limits(std::min(ta.GetParam(), tb.GetParam()), std::max(ta.GetParam(), tb.GetParam()));
    KRODistanceMinPtCrv distance(f, x, curve, &limits);
    distance.Run();
    // The distance is read only once a solution exists. An edge that is too far away does not end
    // the search; the next edge is tried.
    if (distance.GetNumberOfSolutions() > 0 && distance.GetDistance(1) <= resolution) return e;
  }
  return nullptr;
}

}  // namespace

// ------------------------------------------------------------ contacts

KROVertex* KROTopRibNuplet::GetSupportContact(int side, KROTopRibSupport* support, KROCell*& track) {
  // The contact of a support is found from its track: a track that is a vertex is the contact
  // itself on both sides, while an edge track gives the nuplet's end vertex on the asked side. The
  // track is handed back as well, also when the answer is null.
  if (side != 1 && side != -1) KRO_RIB_RAISE(KRORibBadDirection);
  int32_t index = 0;
  // Supports are compared by pointer and the search stops at the first match, so a support held in
  // two slots answers for the lower index.
  for (int i = 1; i <= _n && index == 0; ++i)
    if (SupportSlot(i) == support) index = i;
  if (index == 0) KRO_RIB_RAISE(KRORibBadIndex);
  track = GetTrack(index);
  // A support without a track is no error. The null vertex makes GetSupContact skip the search for
  // a link.
  if (!track) return nullptr;
  if (track->GetDimension() == 0) return static_cast<KROVertex*>(track);
  if (track->GetDimension() != 1) KRO_RIB_RAISE(KRORibBadDimension);
  KROVertex* v = GetEndVertex(side, index);
  if (!v) KRO_RIB_RAISE(KRORibNullCell);
  return v;
}

// Each search runs only when those before it found nothing: the kernel's support of the vertex,
// then the vertex itself if it bounds the cell, then for a face the geometric search of
// BoundaryCellAt. Several kernel answers are first narrowed to one common vertex. The side is
// unnamed and has no influence on the result.
KROCell* KROTopRibNuplet::SupportBrdrContact(int, KROTopRibSupport* support, KROVertex* vertex) {
  KROCell* cell = support ? support->GetSuppCell() : nullptr;
  if (!vertex || !cell) return nullptr;
  KROTopologicalOperator op(GetFactory(), nullptr, GetCreationBody());
  KROCell* found = nullptr;
  int count = 0;
  // Only the call for a face asks for a count. For other cells the count stays 0, so the choice
  // among several cells below is not entered.
  if (cell->GetDimension() == 2) {
    found = op.GetCellSupport(vertex, cell, &count);
  } else {
    found = op.GetCellSupport(vertex);
    // An edge cannot bound another edge, so an edge found for an edge support is dropped and the
    // vertex itself gets its chance further down.
    if (found && cell->GetDimension() == 1 && found->GetDimension() == 1) found = nullptr;
  }
  if (count > 1) {
    // Several cells of the face: the vertex of the boundary that lies on
    // every one of them.
    found = nullptr;
    KROListPtrKROCell all;
    op.GetAllCellSupports(vertex, all);
    // Of all supports of the vertex, only a vertex that bounds this cell can be chosen. With two
    // edges and their common corner in the list, the corner passes since it bounds both; a vertex
    // that misses one of the edges does not.
    for (int k = 1; k <= all.Size() && !found; ++k) {
      KROCell* c = all[k];
      if (c->GetDimension() != 0 || !c->IsOnBorder(cell)) continue;
      bool onAll = true;
      for (int j = 1; j <= all.Size() && onAll; ++j) onAll = all[j] == c || c->IsOnBorder(all[j]);
      if (onAll) found = c;
    }
  }
  if (!found && vertex->IsOnBorder(cell)) found = vertex;
  if (!found && cell->GetDimension() == 2) found = BoundaryCellAt(static_cast<KROFace*>(cell), vertex);
  return found;
}

// The contact is read from the type and link slots or worked out anew and written back to them.
// Other methods here, such as GetGapMax and SetCutting, ask with propagation 0 and so take a
// stored answer when there is one.
void KROTopRibNuplet::GetSupContact(int side, int propagation, int32_t index, KROSupContact& contact) {
  KROTopRibSupport* s = GetSupp(index);
  KROCell* base = s->GetSuppCell();
  // Any propagation other than 0 skips the stored answer and searches again, even if the type has
  // been computed before.
  if (propagation == 0 && ReadContactType(side, index) != ContactNotComputed) {
    contact = KROSupContact(GetEndVertex(side, index), ReadLinkCell(side, index), GetTrack(index), base,
                            ReadContactType(side, index));
    return;
  }
  KROCell* track = nullptr;
  KROVertex* v = GetSupportContact(side, s, track);
  KROCell* link = v ? SupportBrdrContact(side, s, v) : nullptr;
  int32_t type = link ? KROContactOnLink : KROContactNone;
  // A rolling support below face dimension, such as an edge, can be left without any boundary cell
  // being met. When the nuplet no longer rolls there, the support cell itself stands in as link,
  // and the KROContactOnBase bit tells this case from a link on the boundary.
  if (base && base->GetDimension() < 2 && s->GetSupportType() == kKindRolling && !link &&
      !IsStillRolling(side, index)) {
    link = base;
    type |= KROContactOnBase;
  }
  contact = KROSupContact(v, link, track, base, type);
  // A modifiable link goes to the caller but not into the slots, which keep what they held before
  // the call.
  if (link && link->IsModifiable()) return;
  TypeSlot(side, index) = type;
  LinkSlot(side, index) = link;
}

// The array must hold one contact per support in support order: contacts[0] belongs to support 1
// and contacts[_n - 1] to the last. A null array changes nothing.
void KROTopRibNuplet::SetInitOrExitVertices(int side, const KROSupContact* contacts) {
  if (!contacts) return;
  // Contacts given on the support bodies' cells are read on their copies
  // in the creation body, where the nuplet rolls.
  const KROTopRibMacroTool* macro = _tool ? _tool->GetMacroTool() : nullptr;
  for (int i = 1; i <= _n; ++i) {
    // This side must still be free on each support. The test is made support by support, so those
    // before the offending one have already been written when the error is raised.
    if (GetEndVertex(side, i)) KRO_RIB_RAISE(KRORibBadNuplet);
    KROVertex* end = contacts[i - 1].GetEndVertex();
    KROCell* link = contacts[i - 1].GetLinkCell();
    if (macro) {
      end = macro->GetSupportImage(end);
      link = macro->GetSupportImage(link);
    }
    AddEndVertex(side, end, i);
    SetLinkCell(side, link, i);
    // The type is written after the vertex and the link, so this value is the one that stays
    // whatever those two calls do with the slot.
    TypeSlot(side, i) = KROContactNone;
  }
}

// An index from 1 to _n tests that support alone; any other value tests them all, and one hit is
// enough. An otherSide of 0 stands for the opposite of side. The contact handed back is that of
// the first support tested, which need not be the one that gives the hit.
bool KROTopRibNuplet::IsOnTrack(int side, KROTopRibNuplet* other, int otherSide, int32_t index,
                                KROSupContact* contact) {
  if (!other) return false;
  if (otherSide == 0) otherSide = -side;
  const int first = index >= 1 && index <= _n ? index : 1;
  const int last = index >= 1 && index <= _n ? index : _n;
  bool given = contact != nullptr;
  for (int i = first; i <= last; ++i) {
    KROSupContact c;
    GetSupContact(side, 0, i, c);
    if (given) {
      *contact = c;
      given = false;
    }
    // Without a boundary link there is nothing to compare, and a support number beyond the other
    // nuplet's count has no counterpart there.
    if (!(c.GetContactType() & KROContactOnLink) || i > other->_n) continue;
    KROCell* link = c.GetLinkCell();
    // Meeting the other's end vertex settles the question at once. Otherwise the link has to be
    // the very cell of the other's track.
    if (link && link == other->GetEndVertex(otherSide, i)) return true;
    KROCell* track = other->GetTrack(i);
    if (!link || link != track) continue;
    // On the other's edge track: rejected beyond its cut ends.
    unsigned char b0 = 1, b1 = 1;
    GetEndVertex(-1, i, &b0);
    GetEndVertex(1, i, &b1);
    KROCrvParam p0, p1, at;
    KROCurve* curve = nullptr;
    KROEdge* edge = track->GetDimension() == 1 ? static_cast<KROEdge*>(track) : nullptr;
    // The range test needs an edge track, both end parameters and the contact's own parameter.
    // When one of these cannot be had the test is passed over, and the match of link and track
    // alone gives the answer.
    if (edge && (b0 == 0 || b1 == 0) && other->GetEndParam(-1, i, p0, curve) && other->GetEndParam(1, i, p1, curve) &&
        c.GetEndVertex() && c.GetEndVertex()->GetParamOnEdgeCurve(edge, at)) {
      KROEdgeCurve* ec = edge->GetCurve();
      // The end parameters belong to the curve that GetEndParam returned. A contact parameter on a
      // different edge curve is converted first, as numbers from two parametrizations cannot be
      // compared.
      const double t = curve && ec && ec != curve ? ec->GetParamOnCurve(at, curve).GetParam() : at.GetParam();
      const double lo = std::min(p0.GetParam(), p1.GetParam()), hi = std::max(p0.GetParam(), p1.GetParam());
      // The bounds are inclusive and have no tolerance: with ends at 2 and 8, a contact at 8
      // counts and one at 8.5 does not. A miss only moves on to the next support.
      if (t < lo || t > hi) continue;
    }
    return true;
  }
  return false;
}

// ------------------------------------------------------------ gaps

unsigned char KROTopRibNuplet::GetGapMax(int side, int32_t index, int what, double& distance, double& angle) {
  // The nuplet's end is compared with every candidate support that shares the link, and the
  // largest mismatch is kept. Both outputs are also 0 when nothing could be measured, so only the
  // return value tells that case from a perfect fit.
  distance = angle = 0.0;
  KROSupContact contact;
  GetSupContact(side, 0, index, contact);
  if (!(contact.GetContactType() & KROContactOnLink)) return 0;
  KROMathPoint p;
  KROMathVector v;
  EvalOnNuplet(side, index, what, &p, &v);
  KROTopRibSupCand* candidates = GetSupCand(side, index);
  KROCell* link = contact.GetLinkCell();
  KROCell* own = GetSupp(index)->GetSuppCell();
  bool measured = false;
  for (int k = 1; candidates && k <= candidates->GetNbSupportCandidates(); ++k) {
    KROTopRibSupport* candidate = candidates->ReadSupportCandidate(k);
    KROCell* c = candidate ? candidate->GetSuppCell() : nullptr;
    // The link and the nuplet's own support are no next supports, and a candidate that the link
    // does not bound does not touch the nuplet at this place.
    if (!c || c == link || c == own || !link->IsOnBorder(c)) continue;
    KROMathPoint q;
    KROMathVector normal;
    if (!EvalOnCell(contact.GetEndVertex(), link, c, what, &q, &normal, true)) continue;
    double d = q.DistanceTo(p);
    double a = 0.0;
    // Against a face the mismatch is the length of the cross product, which is 0 for parallel
    // vectors. Against an edge next to a face it is the absolute scalar product, which is 0 for
    // perpendicular ones. Other pairs keep 0.
    if (what & 2) {
      if (c->GetDimension() == 2)
        a = (normal ^ v).Norm();
      else if (c->GetDimension() == 1 && own && own->GetDimension() == 2)
        a = std::fabs(normal * v);
      // With bit 2 set the distance is a combined measure: 0.01 apart with a direction mismatch of
      // 0.02 counts as 0.03, while the angle output gets the 0.02 alone.
      d += a;
    }
    // The two maxima are taken separately, so the distance and the angle handed back may come from
    // different candidates.
    distance = std::max(distance, d);
    angle = std::max(angle, a);
    measured = true;
  }
  return measured ? 1 : 0;
}

unsigned char KROTopRibNuplet::GetGapMax(int side, int32_t index, double& gap) {
  double angle = 0.0;
  // The value 1 leaves out bit 2, so no direction term enters the gap, and the angle is dropped.
  return GetGapMax(side, index, 1, gap, angle);
}

unsigned char KROTopRibNuplet::GetGapMax(int side, double& gap) {
  gap = 0.0;
  unsigned char any = 0;
  for (int i = 1; i <= _n; ++i) {
    double g = 0.0;
    // A support where nothing could be measured is left out instead of counting as a gap of 0. The
    // return value is 0 only when no support was measured.
    if (GetGapMax(side, i, g)) {
      gap = any ? std::max(gap, g) : g;
      any = 1;
    }
  }
  return any;
}

// ------------------------------------------------------------ splitting

unsigned char KROTopRibNuplet::CheckSplitAtParamOnSupport(const KROCrvParam& param, int32_t a, int32_t i,
                                                          int& degenerateEnd, KROCell** firstCells,
                                                          KROCell** secondCells, KROCrvParam* params) {
  // The parameter, given on the track of support a, is carried to the track of support i and
  // judged there without changing the nuplet. The result is 1 for a cut within the track. The two
  // cells tell what each half would hold: the track itself, or an end vertex where that half
  // shrinks to a point.
  KROCell* track = GetTrack(i);
  auto give = [&](KROCell* first, KROCell* second) {
    if (firstCells) firstCells[i - 1] = first;
    if (secondCells) secondCells[i - 1] = second;
  };
  if (!track || !_geo) return 0;
  // A track that is a point cannot be cut, so both halves hold it and no parameter is written.
  if (track->GetDimension() == 0) {
    give(track, track);
    return 0;
  }
  if (track->GetDimension() != 1) return 0;
  KROCrvParam mapped;
  // The geometric nuplet counts supports from 0 and this class from 1, hence the shift on both
  // indices.
  _geo->GetPointOnTrack(a - 1, param, i - 1, mapped);
  if (params) params[i - 1] = mapped;
  KROCrvParam low, high;
  KROCurve* curve = nullptr;
  if (!GetEndParam(-1, i, low, curve) || !GetEndParam(1, i, high, curve)) return 0;
  // The cut falls on an end when the stretch between that end and the mapped parameter is
  // degenerate. The start is looked at first, so a track too short on both stretches counts as cut
  // at its start.
  const bool atStart = _geo->IsDegenerate(i - 1, low, mapped) != 0;
  const bool atEnd = _geo->IsDegenerate(i - 1, mapped, high) != 0;
  if (atStart) {
    give(GetEndVertex(-1, i), track);
    // Only a value of 0 is replaced, so across several supports the first degenerate one decides.
    // The caller has to set it to 0 before the first call.
    if (degenerateEnd == 0) degenerateEnd = -1;
    return 0;
  }
  if (atEnd) {
    give(track, GetEndVertex(1, i));
    if (degenerateEnd == 0) degenerateEnd = 1;
    return 0;
  }
  give(track, track);
  // The end parameters may run downwards, so they are sorted: for ends 10 and 4 a cut at 7 gives 1
  // and a cut at 11 gives 0.
  const double t = mapped.GetParam();
  return t >= std::min(low.GetParam(), high.GetParam()) && t <= std::max(low.GetParam(), high.GetParam()) ? 1 : 0;
}

void KROTopRibNuplet::SplitAtParam(const KROCrvParam& param, int32_t a, KROTopRibNuplet*& second,
                                   int& degenerateEnd) {
  // This nuplet keeps the part before the cut and the second one gets the part after it. A nuplet
  // passed in is used for the second half, otherwise a clone is made. When there is no split,
  // second comes back null even if a nuplet was given.
  KROTopRibNuplet* given = second;
  second = nullptr;
  degenerateEnd = 0;
  std::vector<KROCell*> first(static_cast<size_t>(_n)), after(static_cast<size_t>(_n));
  std::vector<KROCrvParam> params(static_cast<size_t>(_n));
  unsigned char split = 0;
  for (int i = 1; i <= _n; ++i) {
    int same = 0;
    // Supports may share one edge as track. The later ones copy the result of the first, so that
    // all of them agree on the pieces and on the parameter.
    for (int j = 1; j < i && same == 0; ++j)
      if (GetTrack(j) && GetTrack(j) == GetTrack(i)) same = j;
    if (same) {
      first[static_cast<size_t>(i - 1)] = first[static_cast<size_t>(same - 1)];
      after[static_cast<size_t>(i - 1)] = after[static_cast<size_t>(same - 1)];
      params[static_cast<size_t>(i - 1)] = params[static_cast<size_t>(same - 1)];
      continue;
    }
    split = CheckSplitAtParamOnSupport(param, a, i, degenerateEnd, first.data(), after.data(), params.data());
  }
  // Up to here the tracks have only been examined, so returning now leaves the nuplet as it was,
  // with degenerateEnd telling whether the cut fell on an end.
  if (!split) return;
  second = given ? given : GetTool()->CloneNuplet(this);
  std::vector<KROVertex*> made(static_cast<size_t>(_n), nullptr);
  for (int i = 1; i <= _n; ++i) {
    KROCell* track = GetTrack(i);
    KROCell* f = first[static_cast<size_t>(i - 1)];
    KROCell* s = after[static_cast<size_t>(i - 1)];
    // Where the cut falls on an end, one half gets the end vertex as its track: this nuplet for a
    // cut at the start, the second for a cut at the end.
    if (f && f != track) SwapTrack(i, f);
    if (s && s != track) second->SwapTrack(i, s);
    if (!(f == track && s == track && track && track->GetDimension() == 1)) continue;
    KROVertex* v = nullptr;
    // A shared edge gets a single vertex: if supports 1 and 3 run on the same track, the vertex
    // made for 1 is used again for 3. A second vertex at the same place would pull the two
    // supports apart.
    for (int j = 1; j < i && !v; ++j)
      if (GetTrack(j) == track) v = made[static_cast<size_t>(j - 1)];
    if (!v) {
      KROEdge* edge = static_cast<KROEdge*>(track);
      KROEdgeCurve* ec = edge->GetCurve();
      KROCurve* curve = _geo ? dynamic_cast<KROCurve*>(_geo->GetTrack(i - 1)) : nullptr;
      const KROCrvParam& p = params[static_cast<size_t>(i - 1)];
      KROTopologicalOperator op(GetFactory(), nullptr, GetCreationBody());
      // The parameter was computed on the geometric track. It is converted when the edge has a
      // curve of its own, since the vertex is placed by the edge curve's parameter.
      v = op.CreateVertexOnEdge(edge, curve && ec && ec != curve ? ec->GetParamFromCurve(curve, p) : p);
    }
    made[static_cast<size_t>(i - 1)] = v;
    // The same vertex ends this nuplet and starts the second one, which keeps the halves joined
    // while both still hold the whole edge as their track.
    AddEndVertex(1, v, i);
    second->AddEndVertex(-1, v, i);
  }
}

// ------------------------------------------------------------ cutting marks

namespace {

// The faces a support cell stands for: itself, or the faces of the body
// that a support edge bounds.
void SupportFaces(KROCell* cell, KROBody* body, KROListPtrKROCell& faces) {
  // A cell that is neither face nor edge adds nothing to the list, and SetCutting then has no face
  // to mark.
  if (cell->GetDimension() == 2)
    faces.Append(cell);
  else if (cell->GetDimension() == 1)
    static_cast<KROEdge*>(cell)->GetBnddFaces(body, faces);
}

// Whether the cell lies on the boundary of the support cell: the kernel's
// answer, and for a vertex (which the kernel does not see on a face's
// border) whether it bounds an edge of the face, or the edge itself.
bool OnBoundary(KROCell* cell, KROCell* support) {
  if (cell->IsOnBorder(support)) return true;
  // The second look is for vertices only; for an edge or a face the kernel's answer is final.
  if (cell->GetDimension() != 0) return false;
  KROListPtrKROCell edges;
  if (support->GetDimension() == 2)
    KROTopTools::GetAllEdges(static_cast<KROFace*>(support), edges);
  else if (support->GetDimension() == 1)
    edges.Append(support);
  for (int i = 1; i <= edges.Size(); ++i)
    if (cell->IsOnBorder(edges[i])) return true;
  return false;
}

// Removes the mark of an end on the face: along a boundary edge or at a
// boundary vertex.
void UnsetMark(KROTopologicalOperator& op, KROFace* face, KROCell* link, KROVertex* vertex) {
  // SetCutting calls this for each face of a support edge, and the old link need not bound all of
  // them. A face it does not bound is left alone.
  if (!link || !vertex || !OnBoundary(link, face)) return;
  if (link->GetDimension() == 1)
    op.UnsetCutting(face, static_cast<KROEdge*>(link), 2, vertex);
  else if (link->GetDimension() == 0)
    op.UnsetCutting(face, static_cast<KROVertex*>(link), vertex);
}

}  // namespace

void KROTopRibNuplet::SetCutting(int side, int32_t index, KROCell* cell) {
  // The old marks of this end are taken off the faces, the new ones set, and then the slots
  // changed. The old contact must be read first, because removing its marks needs the old link. A
  // null cell only removes.
  KROTopRibSupport* s = GetSupp(index);
  KROCell* support = s->GetSuppCell();
  if (!support) return;
  KROTopologicalOperator op(GetFactory(), nullptr, GetCreationBody());
  // A cell that is not on the boundary itself is still accepted when its own support is the
  // support cell or bounds it. Any other cell ends the call before anything changes.
  if (cell && !OnBoundary(cell, support)) {
    KROCell* on = op.GetCellSupport(cell);
    if (!on || (on != support && !on->IsOnBorder(support))) return;
  }
  KROSupContact contact;
  GetSupContact(side, 0, index, contact);
  const bool marked = (contact.GetContactType() & KROContactOnLink) != 0;
  if (cell && marked && cell == contact.GetLinkCell()) return;
  KROVertex* vertex = contact.GetEndVertex();
  // An end vertex is not a link to itself: giving it has the same effect as giving null, so old
  // marks go and no new one is set.
  if (cell == vertex) cell = nullptr;
  KROCell* trackCell = contact.GetTrackCell();
  KROEdge* track = trackCell && trackCell->GetDimension() == 1 ? static_cast<KROEdge*>(trackCell) : nullptr;
  KROListPtrKROCell faces;
  SupportFaces(support, GetSupportBody(index), faces);
  // A face support makes one pass, a support edge one for each face of the support body that it
  // bounds. On each face the old mark is removed before the new one is set.
  for (int k = 1; k <= faces.Size(); ++k) {
    KROFace* face = static_cast<KROFace*>(faces[k]);
    if (marked) UnsetMark(op, face, contact.GetLinkCell(), vertex);
    if (!cell || !vertex || !OnBoundary(cell, face)) continue;
    if (cell->GetDimension() == 1)
      op.SetCutting(face, static_cast<KROEdge*>(cell), 2, vertex, nullptr, track);
    else if (cell->GetDimension() == 0)
      op.SetCutting(face, static_cast<KROVertex*>(cell), vertex, track);
  }
  // These slots are what GetSupContact reads with propagation 0, so they have to follow the marks;
  // a stale link would make the next SetCutting remove the wrong mark.
  TypeSlot(side, index) = cell ? KROContactOnLink : KROContactNone;
  LinkSlot(side, index) = cell;
  if (KROTopRibSupCand* c = HasSupCand(side, index)) c->UnLock();
}

int KROTopRibNuplet::GetCuttingStatus(int side, int32_t index) {
  KROTopRibSupport* s = GetSupp(index);
  KROCell* cell = s->GetSuppCell();
  // The status exists only for a face support whose solution type has bit 4. Without that bit, a
  // link or an end vertex the answer is 0.
  if (!(s->GetSolType() & 4) || !cell || cell->GetDimension() != 2) return 0;
  KROSupContact contact;
  GetSupContact(side, 0, index, contact);
  KROCell* link = contact.GetLinkCell();
  if (!(contact.GetContactType() & KROContactOnLink) || !link || !contact.GetEndVertex()) return 0;
  KROTopologicalOperator op(GetFactory(), nullptr, GetCreationBody());
  KROFace* face = static_cast<KROFace*>(cell);
  int status = 0;
  if (link->GetDimension() == 1)
    status = op.RetrieveCuttingStatus(face, static_cast<KROEdge*>(link), 2, contact.GetEndVertex());
  else if (link->GetDimension() == 0)
    status = op.RetrieveCuttingStatus(face, static_cast<KROVertex*>(link), contact.GetEndVertex());
  // Only the low byte is returned: a status of 0x102 comes back as 2.
  return status & 0xff;
}

void KROTopRibNuplet::ReportCutting(int32_t index) {
  const int first = index == 0 ? 1 : index;
  const int last = index == 0 ? _n : index;
  KROTopologicalOperator op(GetFactory(), nullptr, GetCreationBody());
  for (int i = first; i <= last; ++i) {
    KROCell* track = GetTrack(i);
    // A missing track is an error even with the trace off, since it is tested before the option.
    // Index 0 runs over all supports, so one gap among them raises.
    if (!track) KRO_RIB_RAISE_INTERNAL();
    if (track->GetDimension() == 1 && GetTraceOption()) op.ReportContents(track);
  }
}

void KROTopRibNuplet::SwitchCuttingOnSupport(int32_t index, KROComplFace* complement) {
  // When a support has moved from its old face to the current one, the track and its ends are
  // marked on the current face according to where they lay on the old one. Only an edge track on a
  // face support is treated.
  KROTopRibSupport* s = GetSupp(index);
  KROCell* current = s->GetSuppCell();
  KROCell* trackCell = GetTrack(index);
  if (!current || current->GetDimension() != 2 || !trackCell || trackCell->GetDimension() != 1) return;
  KROFace* old = s->GetOldSuppCell();
  // The old face recorded by the support comes first; the complement is asked only when there is
  // none.
  if (!old && complement) old = complement->GetComplementaryFace();
  if (!old || old == current) return;
  KROFace* face = static_cast<KROFace*>(current);
  KROEdge* track = static_cast<KROEdge*>(trackCell);
  KROTopologicalOperator op(GetFactory(), nullptr, GetCreationBody());
  KROVertex* ends[2] = {GetEndVertex(-1, index), GetEndVertex(1, index)};
  // The supports of the track and of its end vertices on the old and on the
  // current face.
  KROCell* onOld = op.GetCellSupport(track, old);
  KROCell* onFace = op.GetCellSupport(track, face);
  // Before the track counts as absent from the current face, the full list of its supports is
  // searched too. Otherwise a track already lying there would be marked a second time.
  if (!onFace) {
    KROListPtrKROCell all;
    op.GetAllCellSupports(track, all);
    if (all.Locate(face) != 0) onFace = face;
  }
  KROCell* endsOnOld[2] = {nullptr, nullptr};
  KROCell* endsOnFace[2] = {nullptr, nullptr};
  for (int j = 0; j < 2; ++j)
    if (ends[j]) {
      endsOnOld[j] = op.GetCellSupport(ends[j], old);
      endsOnFace[j] = op.GetCellSupport(ends[j], face);
    }
  // Besides the answer, this writes the side on which the cell bounds the current face, so it has
  // to run before side is used. The side starts at 2 for a cell that is null or does not bound the
  // face.
  auto bounding = [&](KROCell* cell, int16_t& side) {
    side = 2;
    return cell && cell->IsOnBorder(face, &side) != 0;
  };
  // A track along a boundary edge common to both faces is marked along that edge. One with no
  // support on the old face is marked with its own geometry on the current face. For any other
  // support on the old face no mark is set for the track.
  if (!onFace) {
    int16_t side = 2;
    if (onOld && onOld->GetDimension() == 1 && bounding(onOld, side)) {
      // Along the old face's boundary edge, between the supports of the end
      // vertices on it (the end vertices themselves where those are no
      // vertices), in the nuplet's order.
      auto endOn = [&](int j) -> KROVertex* {
        KROCell* c = endsOnOld[j];
        return c && c->GetDimension() == 0 ? static_cast<KROVertex*>(c) : ends[j];
      };
      // The end on side -1 comes first only for orientation 1; otherwise the two are swapped.
      KROVertex* first = GetOrientation() == 1 ? endOn(0) : endOn(1);
      KROVertex* second = GetOrientation() == 1 ? endOn(1) : endOn(0);
      if (first && second)
        op.SetCutting(face, static_cast<KROEdge*>(onOld), side, track, first, second, nullptr, nullptr);
    } else if (!onOld) {
      op.SetCutting(face, track, track->GetGeometryOnFace(face));
    }
  }
  for (int j = 0; j < 2; ++j) {
    KROCell* c = endsOnOld[j];
    // An end gets a mark only if it had a support on the old face and has none on the current one.
    if (!ends[j] || !c || endsOnFace[j]) continue;
    int16_t side = 2;
    if (!bounding(c, side) && !(c->GetDimension() == 0 && OnBoundary(c, face))) continue;
    // The side found by the test above is needed for an edge only. A vertex that is its own
    // support is left out, since it cannot be marked on itself.
    if (c->GetDimension() == 1)
      op.SetCutting(face, static_cast<KROEdge*>(c), side, ends[j], nullptr, track);
    else if (c->GetDimension() == 0 && c != ends[j])
      op.SetCutting(face, static_cast<KROVertex*>(c), ends[j], track);
  }
}

// ------------------------------------------------------------ cutting a track at an end

KROVertex* KROTopRibNuplet::IsTrackToSplit(int side, int32_t index) {
  // An end vertex that lies within its edge track, instead of bounding it, is returned as the
  // place to cut. Null means there is nothing to split, which is how SplitTrackOnSupport reads it.
  KROTopRibSupport* s = GetSupp(index);
  KROCell* cell = s->GetSuppCell();
  if (!(s->GetSupportType() & kKindRolling) && !(cell && cell->GetDimension() == 2)) return nullptr;
  unsigned char bounding = 1;
  KROVertex* v = GetEndVertex(side, index, &bounding);
  KROCell* track = GetTrack(index);
  return v && bounding == 0 && track && track->GetDimension() == 1 ? v : nullptr;
}

KROVertex* KROTopRibNuplet::SplitTrackOnSupport(int side, int32_t index, KROEdge*& kept, KROEdge*& cutOff,
                                                KROVertex* vertex) {
  // The kept piece is the one on the nuplet's side of the vertex, and cutOff the one beyond its
  // end. A vertex passed in skips the test of IsTrackToSplit; without one, a null return tells
  // that there was nothing to split.
  kept = cutOff = nullptr;
  if (!vertex) vertex = IsTrackToSplit(side, index);
  if (!vertex) return nullptr;
  KROCell* trackCell = GetTrack(index);
  if (!trackCell || trackCell->GetDimension() != 1) return nullptr;
  KROCell* cell = GetSupp(index)->GetSuppCell();
  if (!cell || (cell->GetDimension() != 1 && cell->GetDimension() != 2)) KRO_RIB_RAISE(KRORibNullCell);
  KROEdge* track = static_cast<KROEdge*>(trackCell);
  KROVertex *start = nullptr, *end = nullptr;
  track->GetVertices(&start, &end);
  // This says which way the edge runs at the asked side. Orientation -1 on side 1 gives -1: the
  // nuplet then leaves through the edge's start, so the piece after the vertex is the one to keep.
  const int o = _orientation * side;
  bool splitAtPoint = false;
  // At an end of the edge no cut is needed. With o equal to 1 and the vertex at the edge's end,
  // the whole track is kept; at the edge's start it all lies beyond, kept stays null and the error
  // below is raised.
  if (vertex == start || vertex == end) {
    if ((o == 1 && vertex == end) || (o != 1 && vertex == start))
      kept = track;
    else
      cutOff = track;
  } else {
    KROEdgeCurve* ec = track->GetCurve();
    KROCrvParam t;
    bool found = ec && vertex->GetParamOnEdgeCurve(track, t);
    // The vertex may carry its place only as a point on one of the curves. The edge curve is tried
    // first, then the solution's track, whose parameter must be converted to the edge curve on
    // which the split is made.
    if (!found && ec) {
      KROMacroPoint* macro = dynamic_cast<KROMacroPoint*>(vertex->GetPoint());
      KROCurve* curve = _geo ? dynamic_cast<KROCurve*>(_geo->GetTrack(index - 1)) : nullptr;
      for (KROCurve* c : {static_cast<KROCurve*>(ec), curve}) {
        KROPointOnEdgeCurve* p = macro && c && !found ? macro->GetPointOnEdgeCurve(c) : nullptr;
        if (p && p->GetParamOnCurve(c, t)) {
          if (c != ec) t = ec->GetParamFromCurve(c, t);
          found = true;
        }
      }
    }
    if (!found) KRO_RIB_RAISE(KRORibBadGeometry);
    KROTopologicalOperator op(GetFactory(), nullptr, GetCreationBody());
    KROEdge *first = nullptr, *second = nullptr;
    op.SplitEdge(track, KROCrvParam(t.GetParam(), ec), &first, &second);
    kept = o == -1 ? second : first;
    cutOff = o == -1 ? first : second;
    splitAtPoint = true;
  }
  if (!kept) KRO_RIB_RAISE(KRORibNullCell);
  // The piece beyond goes to the first extra nuplet there that takes it.
  int rank = 0;
  // Once an extra nuplet has taken the piece, cutOff is null and the walk ends. The caller then
  // sees no piece left to place or remove.
  for (KROTopRibNuplet* e = NextExtraNuplet(side); e && cutOff; e = e->NextExtraNuplet(side)) {
    ++rank;
    if (e->GetTrack(index) != track) continue;
    e->SwapTrack(index, cutOff, track);
    // Only the extra nuplet right next to this one has its near end at the cut, so only its end
    // vertex is cleared.
    if (rank == 1) e->AddEndVertex(-side, nullptr, index);
    cutOff = nullptr;
  }
  if (splitAtPoint) {
    KROVertex *a = nullptr, *b = nullptr;
    kept->GetVertices(&a, &b);
    // The kept piece meets the cut at its start when o is -1 and at its end otherwise. If the
    // split put another vertex there, it is merged with the contact vertex, so that edge and
    // nuplet share one.
    KROVertex* bound = o == -1 ? a : b;
    if (bound && bound != vertex) {
      KROTopologicalOperator op(GetFactory(), nullptr, GetCreationBody());
      op.MergeVertices(vertex, bound);
    }
  }
  return vertex;
}

// Each track is cut at the end on this side, then the kept piece goes to the chain, the piece
// beyond to the neighbour, and a piece that no nuplet took is removed. The removal has to come
// last, after the references are settled.
void KROTopRibNuplet::TrimTracks(int side, KROTopRibNuplet* neighbour) {
  // A track shared by several supports is split once: the later supports
  // on it take the pieces the first split made (the split edge is gone).
  std::vector<std::array<KROCell*, 3>> split;
  for (int i = 1; i <= _n; ++i) {
    KROCell* old = GetTrack(i);
    KROEdge *kept = nullptr, *cutOff = nullptr;
    auto done = std::find_if(split.begin(), split.end(),
                             [old](const std::array<KROCell*, 3>& s) { return old && s[0] == old; });
    if (done != split.end()) {
      kept = static_cast<KROEdge*>((*done)[1]);
      cutOff = static_cast<KROEdge*>((*done)[2]);
    } else {
      // Nothing is recorded when there was nothing to split, so a later support on the same track
      // is examined for itself.
      if (!SplitTrackOnSupport(side, i, kept, cutOff)) continue;
      split.push_back({old, kept, cutOff});
    }
    // The chain (this nuplet and its extra nuplets) keeps the kept piece
    // where it had the old track.
    if (kept != old) {
      // Both directions are searched, as extra nuplets on either side may still hold the old edge,
      // which has been replaced by its pieces.
      for (int dir : {-1, 1})
        for (KROTopRibNuplet* e = NextExtraNuplet(dir); e; e = e->NextExtraNuplet(dir))
          if (e->GetTrack(i) == old) e->AddTrack(kept, i);
      AddTrack(kept, i);
    }
    // The kept edge now ends at the contact, so the separately stored end vertex is cleared.
    AddEndVertex(side, nullptr, i);
    // The piece beyond goes to the neighbour on the old track, or goes
    // unless a nuplet uses it.
    if (cutOff && neighbour && neighbour != this && neighbour->GetTrack(i) == old) {
      neighbour->AddTrack(cutOff, i);
      neighbour->AddEndVertex(-side, nullptr, i);
    }
    if (cutOff && GetNbReferences(cutOff) == 0) {
      GetFactory()->Remove(cutOff, 1);
      // The record must forget a removed piece, or a later support sharing the old track would
      // pick up an edge that is gone.
      for (std::array<KROCell*, 3>& s : split)
        if (s[2] == cutOff) s[2] = nullptr;
    }
  }
}

// ------------------------------------------------------------ tracks along boundaries

bool KROTopRibNuplet::IsConfused(int32_t index, KROEdge** edge) {
  // The track counts as running along an edge when the solution says so and the kernel's support
  // of the track on the face is an edge. That edge is handed back, so a null edge pointer gives
  // false.
  if (index < 1 || index > _n) KRO_RIB_RAISE(KRORibBadTopology);
  KROTopRibSupport* s = GetSupp(index);
  KROCell* cell = s->GetSuppCell();
  KROCell* track = GetTrack(index);
  if (!edge || !(s->GetSolType() & KRORibSolAlong) || !track || track->GetDimension() != 1 || !cell ||
      cell->GetDimension() != 2)
    return false;
  KROTopologicalOperator op(GetFactory(), nullptr, GetCreationBody());
  KROCell* on = op.GetCellSupport(track, cell);
  // A support that is not an edge, such as the face itself, means the track does not run along a
  // boundary.
  if (!on || on->GetDimension() != 1) return false;
  *edge = static_cast<KROEdge*>(on);
  return true;
}

bool KROTopRibNuplet::IsInOrTotallyConfused(int32_t index, KROListPtrKROCell* cells) {
  // The list is filled up to _n entries first, because results are written by support number.
  // Entries without a result stay null if they were added here.
  if (cells)
    while (cells->Size() < _n) cells->Append(nullptr);
  const int first = index >= 1 && index <= _n ? index : 1;
  const int last = index >= 1 && index <= _n ? index : _n;
  bool answer = true;
  for (int i = first; i <= last && answer; ++i) {
    KROTopRibSupport* s = GetSupp(i);
    const int type = s->GetSolType();
    // Each tested support needs bit 1 or the KRORibSolAlong bit. The first one without either ends
    // the loop, though edges found before it stay in the list.
    if (!(type & (1 | KRORibSolAlong))) answer = false;
    if (!answer || !cells || !(type & KRORibSolAlong)) continue;
    KROCell* cell = s->GetSuppCell();
    KROCell* track = GetTrack(i);
    if (!cell || (cell->GetDimension() != 2 && cell->GetDimension() != 1)) KRO_RIB_RAISE(KRORibBadDimension);
    if (!track || (track->GetDimension() != 1 && track->GetDimension() != 0)) KRO_RIB_RAISE(KRORibBadDimension);
    KROEdge* along = nullptr;
    // A track that turns out not to run along an edge leaves its entry alone and does not change
    // the answer.
    if (!IsConfused(i, &along)) continue;
    KROCell* a = ReadLinkCell(-1, i);
    KROCell* b = ReadLinkCell(1, i);
    KROVertex *v0 = nullptr, *v1 = nullptr;
    along->GetVertices(&v0, &v1);
    // The edge is covered in full when the links on the two sides are its two end vertices, in
    // either order. Equal links are turned down, so a closed edge with one vertex does not count.
    if (a && b && a != b && ((a == v0 && b == v1) || (a == v1 && b == v0))) (*cells)[i] = along;
  }
  return answer;
}
