// Crossings of a ribbon's tracks with an edge or with another ribbon's
// tracks.
#include "KROIntersectRib.h"

#include <memory>

#include "KROBody.h"
#include "KROCartesianPoint.h"
#include "KROMacroPoint.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROListPtr.h"
#include "KROMathPoint.h"
#include "KROPoint.h"
#include "KRORibErrors.h"
#include "KRORibTopoCleanUp.h"
#include "KROTopRib.h"
#include "KROTopRibMacroTool.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibSupport.h"
#include "KROTopologicalOperator.h"
#include "KROTopologicalUtilities.h"
#include "KROVertex.h"

namespace {

KROFace* FaceOf(KROCell* c) { return c && c->GetDimension() == 2 ? static_cast<KROFace*>(c) : nullptr; }
KROEdge* EdgeOf(KROCell* c) { return c && c->GetDimension() == 1 ? static_cast<KROEdge*>(c) : nullptr; }

// A crossing found on a nuplet.
struct Crossing {
  // Starts as the vertex made by the intersection and may be replaced in Run by an existing end
  // vertex lying at the same place.
  KROVertex* vertex;
  KROTopRibNuplet* nuplet;
  // The index reported to the caller. For a nuplet reached beyond the walked range it is the index
  // of the nuplet at that end of the range, so several crossings can carry the same one.
  int32_t index;
  KROEdge* track;
  KROFace* face;
};

// The end vertex of a or b lying at the crossing (within ten resolutions),
// or null.
KROVertex* Carrier(KROVertex* v, KROVertex* const* candidates, int count, double tolerance) {
  const KROMathPoint x = v->GetPoint()->GetMathPoint();
  for (int k = 0; k < count; ++k) {
    KROVertex* c = candidates[k];
    // The vertex itself is excluded, so a crossing that already is one of the ends is not merged
    // with itself. The first match wins, which puts the track's ends before the edge's in the
    // order Run passes them.
    if (c && c != v && c->GetPoint() && c->GetPoint()->GetMathPoint().DistanceTo(x) <= tolerance) return c;
  }
  return nullptr;
}

// Whether the cell bounds the face: an edge of its loops, or a vertex of
// one of them.
bool BoundsFace(const KROCell* cell, const KROFace* face) {
  if (!cell || !face) return false;
  if (cell->IsOnBorder(face)) return true;
  if (cell->GetDimension() != 0) return false;
  // A vertex may not be reported as bordering the face directly, so the edges of its loops are
  // tried one by one. Domains whose low dimension is not 1 are not made of edges and are passed
  // over.
  for (int32_t d = 1; d <= face->GetNbDomains(); ++d) {
    KRODomain* loop = face->GetDomain(d);
    if (!loop || loop->GetLowDimension() != 1) continue;
    for (int32_t u = 1; u <= loop->GetNbCellUses(); ++u)
      if (cell->IsOnBorder(loop->GetCell(u))) return true;
  }
  return false;
}

// The crossings of the track on its support face with an edge lying on
// another face (its ends, their link cells when known, and that face
// given): each cell carrying the track or one of its ends on the border of
// the support face that also carries the edge or one of its ends is a
// crossing when it is a vertex, or when the two ends on it coincide (the
// gap test); a new vertex there cuts the support face's border for the
// track.
void BorderCrossings(KROTopologicalOperator& op, KROBody* body, KROEdge* edge, KROVertex* edgeStart,
                     KROVertex* edgeEnd, KROCell* startLink, KROCell* endLink, KROFace* edgeFace, KROTopRibNuplet* n,
                     int32_t support, int32_t index, KROEdge* track, KROFace* face, std::vector<Crossing>& found) {
  // The cells carrying the edge and its ends on the support face (the
  // link cells when known), and those carrying the track and its ends.
  auto on = [&](KROCell* c) -> KROCell* {
    // A support equal to the face itself means the cell lies in its interior, which is no border
    // crossing and gives null.
    KROCell* s = c ? op.GetCellSupport(c, face) : nullptr;
    return s && s != face && BoundsFace(s, face) ? s : nullptr;
  };
  auto link = [&](KROCell* given, KROVertex* v) -> KROCell* {
    // A known link cell is decisive: if it does not bound this face the result is null, and the
    // vertex is not looked up instead.
    if (given) return given != face && BoundsFace(given, face) ? given : nullptr;
    return on(v);
  };
  KROVertex* const edgeEnds[2] = {edgeStart, edgeEnd};
  // Slot 0 is for the edge as a whole, slots 1 and 2 for its start and end. The track's array
  // below has the same layout, so index minus one gives the matching end vertex in both.
  KROCell* const edgeCells[3] = {on(edge), link(startLink, edgeStart), link(endLink, edgeEnd)};
  if (!edgeCells[0] && !edgeCells[1] && !edgeCells[2]) return;
  // The track's ends: the nuplet's end vertices on the support with their
  // contacts' link cells.
  KROSupContact c0, c1;
  n->GetSupContact(-1, 0, support, c0);
  n->GetSupContact(1, 0, support, c1);
  KROVertex* const trackEnds[2] = {c0.GetEndVertex(), c1.GetEndVertex()};
  KROCell* const trackCells[3] = {on(track), link(c0.GetLinkCell(), trackEnds[0]),
                                  link(c1.GetLinkCell(), trackEnds[1])};
  KROGeoFactory* factory = body->GetFactory();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      KROCell* cell = trackCells[i];
      if (!cell || cell != edgeCells[j]) continue;
      // The point: an end of the track, else an end of the edge; two
      // carriers alone give none.
      KROVertex* at = i > 0 ? trackEnds[i - 1] : (j > 0 ? edgeEnds[j - 1] : nullptr);
      if (!at) continue;
      if (cell->GetDimension() != 0) {
        // On a border edge, sharing the cell does not yet mean meeting: the two may touch it at
        // different places. So an end of each is required and their gap is tested. The check of j
        // comes before edgeEnds is indexed with j - 1.
        if (i == 0 || j == 0 || !edgeEnds[j - 1]) continue;
        double gap = 0.0, gapMax = 0.0;
        if (!ComputeGap(trackEnds[i - 1], cell, face, edgeEnds[j - 1], cell, edgeFace ? edgeFace : face, gap, gapMax))
          continue;
      }
      KROVertex* v = body->CreateVertex();
      v->SetPoint(factory->CreateMacroPoint(factory->CreateCartesianPoint(at->GetPoint()->GetMathPoint())));
      // The cut is recorded according to what carries it: an existing border vertex is linked to
      // the new one, while a border edge is cut at it.
      if (cell->GetDimension() == 0)
        op.SetCutting(face, static_cast<KROVertex*>(cell), v, track);
      else
        op.SetCutting(face, static_cast<KROEdge*>(cell), 2, v, nullptr, track);
      found.push_back({v, n, index, track, face});
    }
}

}  // namespace

// Slot 0 describes the ribbon to be walked; slot 1 is filled by SetVsRib, SetVsEdge or
// SetVsEdgeOfNuplet, one of which has to be called before Run. A step of 0 means an undirected
// search over the whole range, and any other step stops the walk at the first nuplet that meets.
KROIntersectRib::KROIntersectRib(KROTopRib* ribbon, int step, int32_t start, int32_t end, int32_t support)
    : _ribbons{ribbon, nullptr}, _steps{step, 0}, _starts{start, 0}, _ends{end, 0}, _supports{support, 0} {}

// The pointers are cleared and nothing is deleted, since the ribbons, edges, vertices and cells
// are only borrowed.
KROIntersectRib::~KROIntersectRib() {
  _ribbons[0] = _ribbons[1] = nullptr;
  _nuplet = nullptr;
  _edge = nullptr;
  _edgeStart = _edgeEnd = nullptr;
  _face = nullptr;
  _startLink = _endLink = nullptr;
}

void KROIntersectRib::SetVsRib(KROTopRib* ribbon, int step, int32_t start, int32_t end, int32_t support) {
  _ribbons[1] = ribbon;
  _steps[1] = step;
  _starts[1] = start;
  _ends[1] = end;
  _supports[1] = support;
}

void KROIntersectRib::SetVsEdge(KROEdge* edge, int step, KROVertex* start, KROVertex* end, KROFace* face) {
  _edge = edge;
  _steps[1] = _edgeStep = step;
  _edgeStart = start;
  _edgeEnd = end;
  _face = face;
}

// Takes a nuplet's track on the given support as the edge to intersect. In a directed search the
// ends are ordered along the step: with step = -1 the start is the contact at side 1 and the end
// the one at side -1, and their link cells are kept for BorderCrossings.
void KROIntersectRib::SetVsEdgeOfNuplet(KROTopRibNuplet* nuplet, int32_t support, int step) {
  _nuplet = nuplet;
  int o = 1;
  _edge = EdgeOf(nuplet->GetTrack(support, &o));
  _supports[1] = support;
  // Expresses the walking direction along the edge itself: a step of -1 on a track with
  // orientation -1 runs with the edge and gives 1.
  _steps[1] = _edgeStep = step * o;
  if (step != 0) {
    KROSupContact before, after;
    nuplet->GetSupContact(-step, 0, support, before);
    nuplet->GetSupContact(step, 0, support, after);
    _edgeStart = before.GetEndVertex();
    _startLink = before.GetLinkCell();
    _edgeEnd = after.GetEndVertex();
    _endLink = after.GetLinkCell();
    // The face the contact lies on (its base cell), else the support's.
    _face = FaceOf(after.GetBaseCell());
    if (!_face) _face = FaceOf(after.GetTrackCell());
    if (!_face) _face = FaceOf(nuplet->GetSupp(support)->GetSuppCell());
  } else {
    _face = FaceOf(nuplet->GetSupp(support)->GetSuppCell());
    _edgeStart = nuplet->GetEndVertex(-1, support);
    _edgeEnd = nuplet->GetEndVertex(1, support);
  }
}

// The range is given with start not above end in both directions. A range from 2 to 5 with step -1
// yields 5, 4, 3, 2, and step 0 walks like 1. If start lies above end the result is empty.
std::vector<int32_t> KROIntersectRib::WalkedIndices(int which) const {
  std::vector<int32_t> indices;
  const int step = _steps[which] == 0 ? 1 : _steps[which];
  const int32_t start = _starts[which], end = _ends[which];
  if (step > 0)
    for (int32_t k = start; k <= end; k += step) indices.push_back(k);
  else
    for (int32_t k = end; k >= start; k += step) indices.push_back(k);
  return indices;
}

// The support number is checked against the nuplet's dimension before it is used to fetch the
// support, so the order of these tests matters. Run relies on the result when it casts the track
// to an edge and the support cell to a face.
bool KROIntersectRib::Qualifies(KROTopRibNuplet* n, int32_t support) const {
  if (!n || n->IsTransition() || support < 1 || support > n->GetDimension()) return false;
  KROTopRibSupport* s = n->GetSupp(support);
  if (!FaceOf(s->GetSuppCell()) || (n->GetSolTypeOnSupport(support) & 2)) return false;
  return EdgeOf(n->GetTrack(support)) != nullptr;
}

// Returns the nuplets in walking order with a parallel vector of indices. When extrapolation is
// on, extra nuplets are added beyond both ends until the first one that is not usable. Walking 3
// and 4 with one extra before and two after gives the indices 3, 3, 4, 4, 4.
std::vector<KROTopRibNuplet*> KROIntersectRib::WalkedNuplets(int which, std::vector<int32_t>& indices) const {
  indices = WalkedIndices(which);
  std::vector<KROTopRibNuplet*> nuplets;
  for (int32_t k : indices) nuplets.push_back(_ribbons[which]->GetNuplet(k));
  if (!_extrapolate || indices.empty()) return nuplets;
  const int step = _steps[which] == 0 ? 1 : _steps[which];
  const int32_t support = _supports[which];
  KROBody* body = _ribbons[which]->GetCreationBody();
  KROTopologicalOperator op(body->GetFactory(), nullptr, body);
  auto usable = [&](KROTopRibNuplet* e) {
    KROCell* track = e->GetTrack(support);
    return (e->GetSolTypeOnSupport(support) & 1) && track && op.GetCellSupport(track) != nullptr;
  };
  std::vector<KROTopRibNuplet*> before, after;
  std::vector<int32_t> beforeIndex, afterIndex;
  for (KROTopRibNuplet* e = nuplets.front()->NextExtraNuplet(-step); e && usable(e); e = e->NextExtraNuplet(-step)) {
    // Inserting at the front keeps the walking order, since this loop moves away from the range
    // and meets the nearest extra nuplet first.
    before.insert(before.begin(), e);
    beforeIndex.insert(beforeIndex.begin(), indices.front());
  }
  for (KROTopRibNuplet* e = nuplets.back()->NextExtraNuplet(step); e && usable(e); e = e->NextExtraNuplet(step)) {
    after.push_back(e);
    afterIndex.push_back(indices.back());
  }
  before.insert(before.end(), nuplets.begin(), nuplets.end());
  before.insert(before.end(), after.begin(), after.end());
  beforeIndex.insert(beforeIndex.end(), indices.begin(), indices.end());
  beforeIndex.insert(beforeIndex.end(), afterIndex.begin(), afterIndex.end());
  indices = beforeIndex;
  return before;
}

// Walks the first ribbon and collects the crossings of its tracks with the edge, narrows several
// down to the best one along the edge, merges the crossing with a nearby end vertex and then
// writes a pair of contacts and an index for it. The body and factory come from the second ribbon
// if one is set, otherwise from the first.
void KROIntersectRib::Run(std::vector<ContactPair>& contacts, KRORawCollint& indices) {
  KROTopRib* owner = _ribbons[1] ? _ribbons[1] : _ribbons[0];
  KROTopRibMacroTool* macro = owner ? owner->GetMacroTool() : nullptr;
  KROBody* body = macro ? macro->GetCreationBody() : nullptr;
  if (!body || !body->GetFactory() || !_edge) KRO_RIB_RAISE_INTERNAL();
  KROGeoFactory* factory = body->GetFactory();
  const double tolerance = 10.0 * factory->GetResolution(0);
  KROTopologicalOperator op(factory, nullptr, body);
  const int32_t support = _supports[0];
  const bool directed = _steps[0] != 0;
  std::vector<int32_t> walkedIndex;
  const std::vector<KROTopRibNuplet*> walked = WalkedNuplets(0, walkedIndex);
  std::vector<Crossing> found;
  for (size_t w = 0; w < walked.size(); ++w) {
    KROTopRibNuplet* n = walked[w];
    if (!Qualifies(n, support)) continue;
    KROEdge* track = EdgeOf(n->GetTrack(support));
    KROFace* face = FaceOf(n->GetSupp(support)->GetSuppCell());
    KROVertex *t0 = nullptr, *t1 = nullptr;
    track->GetVertices(&t0, &t1);
    // Within one ribbon, tracks that share an end vertex with the edge are its neighbours, or the
    // edge itself. They meet it there by construction, and this is not a crossing.
    if (_same && (t0 == _edgeStart || t0 == _edgeEnd || t1 == _edgeStart || t1 == _edgeEnd)) continue;
    if (face != _face) {
      // The edge lies on another face: the crossings on the border of the
      // support face (a cell both carry, at their ends).
      const size_t before = found.size();
      BorderCrossings(op, body, _edge, _edgeStart, _edgeEnd, _startLink, _endLink, _face, n, support, walkedIndex[w],
                      track, face, found);
      if (directed && found.size() > before) break;
      continue;
    }
    int count = 0;
    std::unique_ptr<KROVertex*[]> vertices(op.IntersectCuttingEdges(face, track, _edge, count));
    if (count == 0) continue;
    KROListPtrKROVertex list;
    for (int k = 0; k < count; ++k) list.Append(vertices[k]);
    if (count > 1 && directed) {
      KROVertex* best = nullptr;
      // Several vertices on one track are reduced to one, chosen along the edge against its step,
      // or with -1 when it has none. An undirected search keeps them all at this point.
      KeepOnlyBestVertexOnEdge(body, face, _edge, list, _edgeStep == 0 ? -1 : -_edgeStep, best, 1, count);
      list.RemoveAll();
      list.Append(best);
    }
    for (int k = 1; k <= list.Size(); ++k) found.push_back({list[k], n, walkedIndex[w], track, face});
    if (directed) break;
  }
  if (found.size() > 1) {
    KROListPtrKROVertex list;
    for (const Crossing& c : found) list.Append(c.vertex);
    KROVertex* best = nullptr;
    int32_t at = 0;
    KeepOnlyBestVertexOnEdge(body, found.front().face, _edge, list, _edgeStep == 0 ? -1 : -_edgeStep, best, 1,
                             list.Size(), &at);
    for (const Crossing& c : found)
      if (c.vertex == best) {
        // The crossing is copied before the vector is overwritten, because c refers to an element
        // inside it.
        const Crossing kept = c;
        found.assign(1, kept);
        break;
      }
  }
  for (Crossing& c : found) {
    KROVertex *t0 = nullptr, *t1 = nullptr;
    c.track->GetVertices(&t0, &t1);
    KROVertex* const ends[4] = {t0, t1, _edgeStart, _edgeEnd};
    if (KROVertex* at = Carrier(c.vertex, ends, 4, tolerance)) {
      // The existing end vertex survives and the crossing's own is merged into it, so c.vertex has
      // to be changed before the contacts below are built from it.
      op.MergeVertices(at, c.vertex);
      c.vertex = at;
      op.EliminateCuttingRedondancies(at);
    }
    contacts.emplace_back(KROSupContact(c.vertex, _edge, c.track, c.face, KROContactOnLink),
                          KROSupContact(c.vertex, c.track, _edge, c.face, KROContactOnLink));
    indices.Append(c.index);
    c.nuplet->SetContactType(-1, KROTopRibNuplet::ContactNotComputed, support);
    c.nuplet->SetContactType(1, KROTopRibNuplet::ContactNotComputed, support);
  }
}

// Turns each walked nuplet's track into the edge of a smaller search against the other ribbon.
// Ribbon 1 is walked only when it has a direction and ribbon 0 has none, so that the walk follows
// a directed ribbon whenever there is one.
void KROIntersectRib::Run(std::vector<ContactPair>& contacts, KRORawCollint& indices0, KRORawCollint& indices1) {
  const int walkedRib = _steps[0] == 0 && _steps[1] != 0 ? 1 : 0;
  const int other = 1 - walkedRib;
  _same = _ribbons[0] == _ribbons[1] && _starts[0] == _starts[1] && _ends[0] == _ends[1];
  const int32_t support = _supports[walkedRib];
  const int step = _steps[walkedRib];
  const bool directed = step != 0;
  std::vector<int32_t> walkedIndex;
  const std::vector<KROTopRibNuplet*> walked = WalkedNuplets(walkedRib, walkedIndex);
  bool met = false;
  for (size_t w = 0; w < walked.size(); ++w) {
    KROTopRibNuplet* n = walked[w];
    if (!Qualifies(n, support)) continue;
    const int32_t index = walkedIndex[w];
    if (_same && index == (step >= 0 ? _ends[walkedRib] : _starts[walkedRib])) continue;
    // Within a single ribbon the inner range begins at the current index, so a pair is not met
    // again from its other side. For a range from 1 to 4 with step 1, index 1 is tried against 1
    // to 4 and index 3 against 3 to 4, while index 4 is skipped above.
    const int32_t from = _same ? index : _starts[other];
    KROIntersectRib sub(_ribbons[other], _steps[other], from, _ends[other], _supports[other]);
    sub.SetVsEdgeOfNuplet(n, support, step);
    sub.SetExtrapol(_extrapolate);
    sub.SetSameRib(_same);
    // The inner search takes its body from the second ribbon, which SetVsEdgeOfNuplet does not
    // set.
    sub._ribbons[1] = _ribbons[walkedRib];
    std::vector<ContactPair> pairs;
    KRORawCollint otherIndices;
    sub.Run(pairs, otherIndices);
    for (size_t k = 0; k < pairs.size(); ++k) {
      // The sub-run lists the other ribbon's contact first.
      if (walkedRib == 0) {
        // The pair is turned round so that ribbon 0's contact comes first whichever ribbon was
        // walked. The two index lists follow the same order, and they count from 1 where pairs
        // counts from 0.
        contacts.emplace_back(pairs[k].second, pairs[k].first);
        indices0.Append(index);
        indices1.Append(otherIndices[static_cast<int>(k) + 1]);
      } else {
        contacts.push_back(pairs[k]);
        indices0.Append(otherIndices[static_cast<int>(k) + 1]);
        indices1.Append(index);
      }
    }
    if (!pairs.empty()) met = true;
    // met stays true once set, so in an undirected walk the qualifying nuplets after the first
    // meeting are marked as well.
    if (met) {
      n->SetContactType(-1, KROTopRibNuplet::ContactNotComputed, support);
      n->SetContactType(1, KROTopRibNuplet::ContactNotComputed, support);
    }
    if (met && directed) break;
  }
}
