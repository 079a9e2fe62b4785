// The nuplets of a relimitation ribbon: the entry and the exit nuplet on
// the relimitation nuplet.
#include "KRORlmNuplet.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROComplFace.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROExtandLimits.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROIdentical.h"
#include "KROMathConstants.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPoint.h"
#include "KROPLXOutput.h"
#include "KROMathDirection.h"
#include "KRORibErrors.h"
#include "KRORibbonTolerances.h"
#include "KRORlmClasses.h"
#include "KRORlmRib.h"
#include "KRORlmUtil.h"
#include "KROReportEdgeCrvSur.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROTopTools.h"
#include "KROXParam.h"
#include "KROSupContact.h"
#include "KROTopRibMacroTool.h"
#include "KROTopRibSupport.h"
#include "KROTopRibTool.h"
#include "KROTopologicalOperator.h"
#include "KROTopologicalUtilities.h"
#include "KROVertex.h"

// Manages, for each of the two ends of a nuplet, the data used to extrapolate a relimitation past
// its contact: candidate supports, directions, contact pairs and, on the exit nuplet, an edge
// ribbon with its contact cell and tangents. IsComplete decides whether an end still needs work;
// Complete then finds the vertex to extrapolate from, fills the candidates there and may try them
// one by one until an edge ribbon is built. Per-end data sits in two-entry arrays indexed through
// Slot, and most of it is owned through raw pointers, so replacing or dropping a value goes
// through the setters and destroy methods. Candidates, directions, contacts and tangents are
// parallel lists and must be filled and cleared together. UnsetCompletion undoes this state so
// that the end can be computed again.
KRO_DEFINE_CLASS_POOL(KRORlmInNuplet, 10)
KRO_DEFINE_CLASS_POOL(KRORlmOutNuplet, 10)

namespace {

// The cell bounds the face, directly or (a vertex) through an edge of it.
bool BoundsFace(KROCell* cell, KROFace* face) {
  // A null cell or face counts as not bounding, so callers may pass the result of a failed cast or
  // an empty contact link directly.
  if (!cell || !face) return false;
  if (cell->IsOnBorder(face)) return true;
  // Only a vertex gets the second chance through its edges; an edge that is not itself on the
  // border is refused here.
  if (cell->GetDimension() != 0) return false;
  KROListPtrKROCell edges;
  cell->GetBnddCells(nullptr, edges, 1);
  for (int32_t i = 1; i <= edges.Size(); ++i)
    if (edges[i] && edges[i]->IsOnBorder(face)) return true;
  return false;
}

}  // namespace

// ------------------------------------------------ relimitation nuplet

KRORlmNuplet::~KRORlmNuplet() {
  // Derived destructors have already run by now, so this releases only what the base class owns at
  // both ends.
  DestroyExtrapolData(-1);
  DestroyExtrapolData(1);
}

// Maps an end to its array index: -1 gives 0 and 1 gives 1, so Slot(-end) is the opposite end. Any
// other value raises, which is why some methods call it before touching anything.
int KRORlmNuplet::Slot(int end) {
  if (end != -1 && end != 1) KRO_RIB_RAISE(KRORibBadDirection);
  return end == -1 ? 0 : 1;
}

// Frees a collection whose entries are each an array of KROSupContact made with new[]. The
// collection holds untyped pointers, hence the cast before delete[]; entries are numbered from 1.
void KRORlmNuplet::DeleteContacts(KRORawCollPV* contacts) {
  if (!contacts) return;
  for (int32_t i = 1; i <= contacts->Size(); ++i) delete[] static_cast<KROSupContact*>((*contacts)[i]);
  delete contacts;
}

// The base nuplet has no completion to undo and so reports success for either end; the exit nuplet
// replaces this with real work.
bool KRORlmNuplet::UnsetCompletion(int) { return true; }

// Gives the support number, 1 or 2, of the skin being relimited, read from the macro tool. The
// result is 0 when there is no tool or the macro tool is of another kind, so callers must test it
// before using it as an index.
int KRORlmNuplet::GetSkinIndex() const {
  KROTopRibTool* tool = GetTool();
  KROTopRibMacroTool* macro = tool ? tool->GetMacroTool() : nullptr;
  auto* rlm = dynamic_cast<KRORlmMacroTool*>(static_cast<KROTopRibObject*>(macro));
  return rlm ? rlm->GetSkinToRlm() : 0;
}

// Raises rather than returning null when the index is not 1 or 2 or the support cell is not a
// face, so callers can use the result without a test.
KROFace* KRORlmNuplet::GetSkinFace() const {
  const int k = GetSkinIndex();
  KROTopRibSupport* s = (k == 1 || k == 2) ? GetSupp(k) : nullptr;
  KROFace* face = s ? dynamic_cast<KROFace*>(s->GetSuppCell()) : nullptr;
  if (!face) KRO_RIB_RAISE(KRORibBadTopology);
  return face;
}

KROFace* KRORlmNuplet::GetRlmFace() const {
  const int k = GetSkinIndex();
  // The relimiting support is the other one of the pair: skin 1 gives 3 - 1 = 2, skin 2 gives 1.
  // The range test comes first because an index of 0 would otherwise ask for support 3.
  KROTopRibSupport* s = (k == 1 || k == 2) ? GetSupp(3 - k) : nullptr;
  KROFace* face = s ? dynamic_cast<KROFace*>(s->GetSuppCell()) : nullptr;
  if (!face) KRO_RIB_RAISE(KRORibBadTopology);
  return face;
}

// Takes ownership of an array of two contacts made with new[]. Passing the pointer already held
// leaves it alive, and passing null just frees the old pair.
void KRORlmNuplet::SetContactForExtrapolation(int end, KROSupContact* pair) {
  const int i = Slot(end);
  if (_extrapolationContacts[i] != pair) delete[] _extrapolationContacts[i];
  _extrapolationContacts[i] = pair;
}

// Without copy, the pair returned stays owned by the nuplet and dies at the next set or destroy.
// With copy, the caller gets a new two-entry array and must free it with delete[].
KROSupContact* KRORlmNuplet::GetContactForExtrapolation(int end, bool copy) const {
  KROSupContact* pair = _extrapolationContacts[Slot(end)];
  if (!copy || !pair) return pair;
  auto* copied = new KROSupContact[2];
  copied[0] = pair[0];
  copied[1] = pair[1];
  return copied;
}

// Takes ownership of all three objects at once. Each old one is freed only if it differs from its
// replacement, so a caller may pass back a pointer obtained from GetExtrapolationCandidates.
void KRORlmNuplet::SetExtrapolationCandidates(int end, KROTopRibSupCand* candidates, KRORawCollint* directions,
                                              KRORawCollPV* contacts) {
  const int i = Slot(end);
  if (_candidates[i] != candidates) delete _candidates[i];
  if (_directions[i] != directions) delete _directions[i];
  if (_contacts[i] != contacts) DeleteContacts(_contacts[i]);
  _candidates[i] = candidates;
  _directions[i] = directions;
  _contacts[i] = contacts;
}

KROTopRibSupCand* KRORlmNuplet::GetExtrapolationCandidates(int end, KRORawCollint** directions,
                                                           KRORawCollPV** contacts, bool create) {
  const int i = Slot(end);
  // The two lists are created only together with a new candidate set, and only if the caller asks
  // for them. Asking for the lists when the candidates already exist returns whatever is held,
  // possibly null.
  if (!_candidates[i] && create) {
    _candidates[i] = new KROTopRibSupCand();
    if (directions && !_directions[i]) _directions[i] = new KRORawCollint();
    if (contacts && !_contacts[i]) _contacts[i] = new KRORawCollPV();
  }
  if (directions) *directions = _directions[i];
  if (contacts) *contacts = _contacts[i];
  return _candidates[i];
}

// Frees the candidates, directions and both kinds of contacts of one end. Every pointer is reset
// to null, so the destructor can run after an earlier call without freeing anything twice.
void KRORlmNuplet::DestroyExtrapolData(int end) {
  const int i = Slot(end);
  delete _candidates[i];
  _candidates[i] = nullptr;
  delete _directions[i];
  _directions[i] = nullptr;
  delete[] _extrapolationContacts[i];
  _extrapolationContacts[i] = nullptr;
  DeleteContacts(_contacts[i]);
  _contacts[i] = nullptr;
}

// Classifies the angle between the two support faces at an end of track 1. sharpness[0] is 2 for
// smooth and 1 for sharp; sharpness[1] carries the side, 1 or -1, when the track tangent can be
// evaluated. Both stay 0 if the track, vertex, a face or a normal is missing.
void KRORlmNuplet::EvalSharpness(int end, int16_t sharpness[2]) const {
  sharpness[0] = 0;
  sharpness[1] = 0;
  KROEdge* track = dynamic_cast<KROEdge*>(GetTrack(1));
  KROVertex* v = GetEndVertex(end, 1);
  if (!track || !v) return;
  KROMathVector normals[2];
  for (int k = 1; k <= 2; ++k) {
    KROTopRibSupport* s = GetSupp(k);
    KROFace* face = s ? dynamic_cast<KROFace*>(s->GetSuppCell()) : nullptr;
    if (!face || !EvalOnCell(v, track, face, KROEvalVector, nullptr, &normals[k - 1], true)) return;
    // Each normal is turned by its support's orientation, so that the angle is measured between
    // the oriented supports and not between the raw face normals.
    normals[k - 1] = normals[k - 1] * static_cast<double>(s->GetOrientation());
  }
  const double d = normals[0] * normals[1];
  KROMathVector t;
  if (EvalOnCell(v, track, track, KROEvalVector, nullptr, &t, true)) {
    // The triple product gives the angle a sign relative to the track tangent. With normals
    // (0,0,1) and (0,1,0) and tangent (1,0,0), the cross product is (-1,0,0), triple is -1 and d
    // is 0, so the angle is -KROPI / 2 and the result is {1, 1}.
    const double triple = (normals[0] ^ normals[1]) * t;
    const double angle = std::fabs(d) <= KROEpsilon ? (triple < 0 ? -KROPI / 2 : KROPI / 2) : std::atan2(triple, std::fabs(d));
    const double small = std::sqrt(KROEpsilon);
    // Opposed normals also give an angle near zero, since the absolute value of d is used; the
    // test d > 0 keeps them from being classed as smooth.
    if (std::fabs(angle) <= KRORibAngularTolerance && d > 0) {
      sharpness[0] = 2;
    } else if (angle < -small) {
      sharpness[0] = 1;
      sharpness[1] = 1;
    } else if (angle > small) {
      sharpness[0] = 1;
      sharpness[1] = -1;
    }
    return;
  }
  // Without a tangent there is no sign, so only smooth or sharp is decided and sharpness[1] stays
  // 0. The clamp keeps rounding, such as d slightly above 1, from making acos return NaN.
  const double angle = std::acos(std::max(-1.0, std::min(1.0, d)));
  sharpness[0] = (std::fabs(angle) <= KRORibAngularTolerance && d >= 0) ? 2 : 1;
}

// Goes through contact pairs 0 to the exit count inclusive, so 2 exits mean 3 pairs. For each it
// records whether the contacts exist, then fills the surface parameters on both supports and
// records whether they are usable. A failing pair is marked and does not stop the loop; the method
// returns true regardless.
bool KRORlmNuplet::ComputeInitAndExitData(int direction) {
  KROTopRibTool* tool = GetTool();
  const int32_t exits = tool->GetNbExitContact();
  for (int32_t q = 0; q <= exits; ++q) {
    KROSupContact contacts[2];
    const bool found = tool->GetContacts(q, direction, this, contacts);
    tool->SetTopQuality(q, found);
    if (!found) continue;
    bool valid = true;
    KROFace* faces[2] = {nullptr, nullptr};
    for (int k = 1; k <= 2; ++k) {
      KROTopRibSupport* s = GetSupp(k);
      faces[k - 1] = s ? dynamic_cast<KROFace*>(s->GetSuppCell()) : nullptr;
      KROVertex* v = contacts[k - 1].GetEndVertex();
      if (!faces[k - 1] || !v) {
        valid = false;
        continue;
      }
      // Writes the parameters straight into the tool's contact data. A failure on one side only
      // clears valid, so the other side is still filled.
      if (!contacts[k - 1].GetSurParam(faces[k - 1], tool->GetContactXParam(q, k).GetSurParam())) valid = false;
    }
    // A nuplet that already has its geometry needs no adjustment of the parameters. Otherwise the
    // two surface points are compared, and contacts lying on links are reported through an edge.
    if (valid && !GetGeoNuplet()) {
      KROSurface* a = faces[0]->GetSurface();
      KROSurface* b = faces[1]->GetSurface();
      const KROSurParam& pa = tool->GetContactXParam(q, 1).GetSurParam();
      const KROSurParam& pb = tool->GetContactXParam(q, 2).GetSurParam();
      if (a && b && KROIntersectionIsNull(a, b, pa, pb)) {
        KROMathVector na, nb;
        // Where the surfaces meet, parallel or opposed normals mean tangency. For unit normals the
        // norm of the cross product is the sine of the angle, hence the comparison with the sine
        // of the tolerance.
        if (EvalOnFace(pa, faces[0], KROEvalVector, nullptr, &na) &&
            EvalOnFace(pb, faces[1], KROEvalVector, nullptr, &nb) &&
            (na ^ nb).Norm() <= std::sin(KRORibAngularTolerance))
          tool->SetSingular(q, true);
      } else {
        const bool on1 = (contacts[0].GetContactType() & KROContactOnLink) != 0;
        const bool on2 = (contacts[1].GetContactType() & KROContactOnLink) != 0;
        if (on1 && on2) {
          // With both contacts on links, the one whose link cell is its own end vertex is tried
          // first, and the other only if that fails. If contact 1 qualifies the order is 1 then 2;
          // if neither does, it is 2 then 1.
          const int first = contacts[0].GetLinkCell() == contacts[0].GetEndVertex() ? 1 : 2;
          valid = ReportOnNextByEdge(first, contacts, q) || ReportOnNextByEdge(3 - first, contacts, q);
        } else if (on1 || on2) {
          valid = ReportOnNextByEdge(on1 ? 1 : 2, contacts, q);
        }
      }
    }
    tool->SetMathQuality(q, valid);
  }
  return true;
}

// Starts from contact k, which has passed onto a neighbouring face, and reports an edge between
// that face and support k onto the surface of the other support. On success it overwrites the
// parameters of both contacts at this index; on failure it leaves them untouched and returns
// false.
bool KRORlmNuplet::ReportOnNextByEdge(int k, const KROSupContact* contacts, int32_t index) {
  if ((k != 1 && k != 2) || !contacts) KRO_RIB_RAISE(KRORibBadIndex);
  const int o = 3 - k;
  const KROSupContact& c = contacts[k - 1];
  KROTopRibSupport* sk = GetSupp(k);
  KROTopRibSupport* so = GetSupp(o);
  KROFace* fk = sk ? dynamic_cast<KROFace*>(sk->GetSuppCell()) : nullptr;
  KROFace* fo = so ? dynamic_cast<KROFace*>(so->GetSuppCell()) : nullptr;
  if (!fk || !fo) return false;
  KROListPtrKROCell edges;
  KROVertex* vertex = nullptr;
  KROCell* link = c.GetLinkCell();
  if (link && link->GetDimension() == 1) {
    edges.Append(link);
    vertex = c.GetEndVertex();
  } else if (link && link->GetDimension() == 0) {
    vertex = static_cast<KROVertex*>(link);
  }
  KROFace* on = dynamic_cast<KROFace*>(c.GetTrackCell());
  // If the track lies on the support's own current or former face, no edge has been crossed and
  // there is nothing to report.
  if (!vertex || !on || on == fk || on == sk->GetOldSuppCell()) return false;
  // With a vertex link the edge is not known, so all edges at that vertex on either face become
  // candidates. An edge shared by both faces is collected twice, hence the removal of duplicates.
  if (edges.Size() == 0) {
    KROTopTools::GetBnddEdgesOnFace(vertex, fk, edges);
    KROTopTools::GetBnddEdgesOnFace(vertex, on, edges);
    edges.RemoveDuplicates();
    // The contact's base edge is moved to the end of the list, so it is used only if no other edge
    // gives a solution.
    if (KROCell* base = c.GetBaseCell(); base && base->GetDimension() == 1 && edges.RemoveValue(base))
      edges.Append(base);
  }
  KROSurface* surface = fo->GetSurface();
  KROPoint* point = vertex->GetPoint();
  KROGeoFactory* factory = surface ? surface->GetFactory() : nullptr;
  if (!surface || !point || !factory) return false;
  KROSurLimits box, own, widened;
  fo->Get2DBoundingBox(box);
  surface->GetLimits(own);
  // The search domain is the face's own box enlarged by the extrapolation ratio, which lets a
  // solution be found somewhat outside the face boundary.
  KROExtandSurLimits(box, own, GetExtrapolRatio(), widened);
  for (int32_t i = 1; i <= edges.Size(); ++i) {
    auto* edge = dynamic_cast<KROEdge*>(edges[i]);
    if (!edge) continue;
    KROPCurve* p1 = edge->GetGeometryOnFace(on);
    KROPCurve* p2 = edge->GetGeometryOnFace(fk);
    KROEdgeCurve* curve = edge->GetCurve();
    // Only an edge with a curve on both faces can carry the report, which drops the collected
    // edges that belong to one face alone.
    if (!p1 || !p2 || !curve) continue;
    double gap = 0.0;
    const KROSupContact& co = contacts[o - 1];
    // When the other contact also sits on a link, different from this edge and from its own end
    // vertex, the gaps measured in both directions are added and given to the report. In other
    // cases the gap stays 0.
    if ((co.GetContactType() & KROContactOnLink) && co.GetLinkCell() != edge &&
        co.GetLinkCell() != co.GetEndVertex()) {
      double g1 = 0.0, g2 = 0.0, m1 = 0.0, m2 = 0.0;
      ComputeGap(vertex, edge, fk, co.GetEndVertex(), co.GetLinkCell(), fo, g1, m1);
      ComputeGap(co.GetEndVertex(), co.GetLinkCell(), fo, vertex, edge, fk, g2, m2);
      gap = g1 + g2;
    }
    KROPointOnEdgeCurve *start = nullptr, *end = nullptr;
    edge->GetVerticesPointsOnEdgeCurve(&start, &end);
    KROReportEdgeCrvSur report(factory, curve, start, end, p1, p2, surface, point->GetMathPoint(), gap);
    report.HoldDomain(widened);
    report.Run();
    // The first edge giving an isolated solution wins; the order of the list therefore matters.
    if (!report.IsIsolatedSolution()) continue;
    KROTopRibTool* tool = GetTool();
    report.GetSurParam(tool->GetContactXParam(index, o).GetSurParam());
    GetGeometryOn(fk, vertex, vertex, tool->GetContactXParam(index, k).GetSurParam());
    return true;
  }
  return false;
}

// Where the skin contact at an end is linked to an existing vertex distinct from the end vertex,
// merges the two in the creation body. The link vertex is the one that survives.
void KRORlmNuplet::MergeEndVertexWithLinkCell() {
  const int skin = GetSkinIndex();
  if (skin != 1 && skin != 2) return;
  for (int end : {-1, 1}) {
    KROSupContact c;
    GetSupContact(end, 0, skin, c);
    KROCell* link = c.GetLinkCell();
    KROVertex* v = c.GetEndVertex();
    if (!(c.GetContactType() & KROContactOnLink) || !v || !link || link->GetDimension() != 0 || link == v) continue;
    auto* kept = static_cast<KROVertex*>(link);
    KROBody* body = GetCreationBody();
    KROTopologicalOperator op(body->GetFactory(), nullptr, body);
    if (!op.CanMergeVertices(kept, v)) continue;
    op.MergeVertices(kept, v);
    // Must follow the merge: the nuplet still refers to v, which has just been absorbed, and has
    // to point to the kept vertex instead.
    UpdateEndVertex(v, kept);
  }
}

// ------------------------------------------------ entry nuplet

void KRORlmInNuplet::Complete(int, bool, KRORlmRib*&, int&, int16_t&, bool&) { KRO_RIB_RAISE(KRORibBadTopology); }

// ------------------------------------------------ exit nuplet

KRORlmOutNuplet::~KRORlmOutNuplet() {
  for (int i = 0; i < 2; ++i) {
    delete[] _tangents[i];
    DeleteEdgeRibbon(i);
    delete _switch[i];
  }
}

// Frees an edge ribbon together with its macro tool. The slot is cleared first, and the macro tool
// is read before the ribbon is deleted because it is reached through the ribbon.
void KRORlmOutNuplet::DeleteEdgeRibbon(int slot) {
  KRORlmRib* ribbon = _edgeRibbon[slot];
  _edgeRibbon[slot] = nullptr;
  if (!ribbon) return;
  KROTopRibMacroTool* macro = ribbon->GetMacroTool();
  delete ribbon;
  delete macro;
}

// State 2 means undecided and makes IsComplete work out the answer; with any other state
// IsComplete answers directly, true for 0 and false for the rest.
void KRORlmOutNuplet::SetRelimState(int end, int state) { _state[Slot(end)] = state; }
int KRORlmOutNuplet::GetRelimState(int end) const { return _state[Slot(end)]; }

// Takes ownership of the ribbon, whose macro tool will be freed with it. A non-null ribbon needs a
// direction and an orientation of 1 or -1 each, since Complete later relies on the three being set
// together.
void KRORlmOutNuplet::SetExtrapolationEdgeRibbon(int end, KRORlmRib* ribbon, int direction, int16_t orientation) {
  const int i = Slot(end);
  if (ribbon && ((direction != 1 && direction != -1) || (orientation != 1 && orientation != -1)))
    KRO_RIB_RAISE(KRORibBadTopology);
  if (_edgeRibbon[i] != ribbon) DeleteEdgeRibbon(i);
  _edgeRibbon[i] = ribbon;
  _edgeDirection[i] = direction;
  _edgeOrientation[i] = orientation;
  // A contact cell already flagged as decided is kept. Otherwise it is taken from the nuplet at
  // the ribbon's starting end, on the relimiting side, which is 3 minus the skin number.
  if (!ribbon || _contactFlag[i]) return;
  auto* macro = dynamic_cast<KRORlmMacroTool*>(static_cast<KROTopRibObject*>(ribbon->GetMacroTool()));
  KROTopRibNuplet* n = ribbon->GetEndNuplet(-direction);
  if (!macro || !n) return;
  KROSupContact contact;
  n->GetSupContact(-direction, 0, 3 - macro->GetSkinToRlm(), contact);
  if (contact.GetLinkCell()) SetExtrapolationContactCell(end, contact.GetLinkCell(), true);
}

KRORlmRib* KRORlmOutNuplet::GetExtrapolationEdgeRibbon(int end, int& direction, int16_t& orientation) const {
  const int i = Slot(end);
  direction = _edgeDirection[i];
  orientation = _edgeOrientation[i];
  return _edgeRibbon[i];
}

// Stores the cell from which the end is extrapolated. The flag marks it as settled:
// GetExtrapolationVertex then uses a flagged vertex as it is, without walking along the face.
void KRORlmOutNuplet::SetExtrapolationContactCell(int end, KROCell* cell, bool flag) {
  const int i = Slot(end);
  if (cell && cell->GetDimension() == 1) {
    KROFace* face = GetRlmFace();
    if (!cell->IsOnBorder(face)) {
      KROVertex *a = nullptr, *b = nullptr;
      static_cast<KROEdge*>(cell)->GetVertices(&a, &b);
      if (!a || !b) KRO_RIB_RAISE_INTERNAL();
      const bool onA = BoundsFace(a, face), onB = BoundsFace(b, face);
      // An edge off the relimiting face is replaced by its one vertex that bounds the face. If
      // both vertices or neither do, the choice is ambiguous and the previous cell and flag stay
      // unchanged.
      if (onA == onB) return;
      cell = onA ? a : b;
    }
  }
  _contactCell[i] = cell;
  _contactFlag[i] = flag;
}

KROCell* KRORlmOutNuplet::GetExtrapolationContactCell(int end, bool* flag) const {
  const int i = Slot(end);
  if (flag) *flag = _contactFlag[i];
  return _contactCell[i];
}

// Takes ownership of an array made with new[], with one direction for each candidate support,
// numbered from 0 while the candidates are numbered from 1.
void KRORlmOutNuplet::SetExtrapolationTangents(int end, KROMathDirection* tangents) {
  const int i = Slot(end);
  if (_tangents[i] != tangents) delete[] _tangents[i];
  _tangents[i] = tangents;
}

void KRORlmOutNuplet::IncreaseExtrapolationStrategy(int end) {
  const int i = Slot(end);
  // A candidate has three strategies at most; the caller must set the counter back to 0 before
  // moving on, or this raises.
  if (_strategy[i] >= 3) KRO_RIB_RAISE(KRORibBadDirection);
  ++_strategy[i];
}

void KRORlmOutNuplet::SetSupportForSwitch(int end, KROTopRibSupCand* supports) {
  const int i = Slot(end);
  if (_switch[i] != supports) delete _switch[i];
  _switch[i] = supports;
}

// With take, the slot is emptied and the caller becomes the owner; without it, the nuplet keeps
// the supports and the pointer lasts only until they are replaced.
KROTopRibSupCand* KRORlmOutNuplet::GetSupportForSwitch(int end, bool take) {
  const int i = Slot(end);
  KROTopRibSupCand* s = _switch[i];
  if (take) _switch[i] = nullptr;
  return s;
}

KROCell* KRORlmOutNuplet::GetExtrapolationEdge(int) { KRO_RIB_RAISE(0x20007); }

KROTopRibNuplet* KRORlmOutNuplet::GetLastExtrapolationEdgeNuplet(int end, int32_t* index) const {
  const int i = Slot(end);
  if (index) *index = 0;
  KRORlmRib* ribbon = _edgeRibbon[i];
  if (!ribbon) return nullptr;
  // The last nuplet in the direction of travel is the end of the ribbon for direction 1 and its
  // start otherwise. A number of 0 or less means there is none.
  const int32_t k = _edgeDirection[i] == 1 ? ribbon->GetEndOfRib() : ribbon->GetStartOfRib();
  if (k <= 0) return nullptr;
  if (index) *index = k;
  return ribbon->GetNuplet(k);
}

// The edge extrapolation is done when the ribbon's last nuplet ends on the very vertex that this
// nuplet has at the given end of support 1. The test compares pointers, so vertices must already
// be shared or merged.
bool KRORlmOutNuplet::QueryEdgeExtrapolationDone(int end) {
  const int i = Slot(end);
  if (!_edgeRibbon[i]) return false;
  KROTopRibNuplet* last = GetLastExtrapolationEdgeNuplet(end);
  KROVertex* mine = GetEndVertex(end, 1);
  return last && mine && last->GetEndVertex(_edgeDirection[i], 1) == mine;
}

// Gives the support on which relimitation goes on after the edge ribbon. Bit 2 of flags skips the
// test that the ribbon has arrived; bit 1 returns a new copy that the caller owns. For example,
// flags 3 returns a copy even for an unfinished ribbon.
KROTopRibSupport* KRORlmOutNuplet::GetNextRelimSupport(int end, int flags, int& index) {
  Slot(end);
  index = 0;
  if (!(flags & 2) && !QueryEdgeExtrapolationDone(end)) return nullptr;
  KROTopRibNuplet* last = GetLastExtrapolationEdgeNuplet(end);
  if (!last) return nullptr;
  KROTopRibSupport* relimiting = GetSupp(GetRlmIndex());
  KROTopRibSupport* s = last->GetSupp(1);
  index = 1;
  // The ribbon's last nuplet has two supports. If the first is equivalent to the relimiting one,
  // it would lead back to where the nuplet already is, so the second is taken.
  if (s && relimiting && s->IsEquivalentTo(*relimiting)) {
    s = last->GetSupp(2);
    index = 2;
  }
  if (!s) {
    index = 0;
    return nullptr;
  }
  return (flags & 1) ? new KROTopRibSupport(*s) : s;
}

void KRORlmOutNuplet::DisconnectExtrapolationEdgeRibbon(int end) {
  const int i = Slot(end);
  KRORlmRib* ribbon = _edgeRibbon[i];
  if (!ribbon) return;
  int32_t k = 0;
  if (!GetLastExtrapolationEdgeNuplet(end, &k) || k <= 0) return;
  // The track is split on the last nuplet before the ribbon is cut from there, while the nuplet
  // numbered k still exists in the ribbon.
  ribbon->SplitTrackOnNuplet(_edgeDirection[i], k, false);
  ribbon->RemoveFrom(k, _edgeDirection[i], false);
}

// Returns false only when asked to spare a finished ribbon and the ribbon is finished; having no
// ribbon counts as success. Direction 0 and orientation 2 are the unset values, which Complete
// requires whenever there is no ribbon.
bool KRORlmOutNuplet::RemoveExtrapolationEdgeRibbon(int end, bool onlyIfNotDone) {
  const int i = Slot(end);
  if (onlyIfNotDone && QueryEdgeExtrapolationDone(end)) return false;
  if (_edgeRibbon[i]) {
    DeleteEdgeRibbon(i);
    _edgeDirection[i] = 0;
    _edgeOrientation[i] = 2;
  }
  return true;
}

bool KRORlmOutNuplet::IsCellOnRlmComplLoop(KROCell* cell) const {
  if (!cell) return false;
  KROTopRibSupport* s = GetSupp(GetRlmIndex());
  if (!s) return false;
  // When the support has a complement face, its loop decides alone; the border of the support face
  // is consulted only without one.
  if (KROComplFace* complement = s->GetComplFace()) return complement->IsCellOnLink(cell, false) != nullptr;
  KROFace* face = dynamic_cast<KROFace*>(s->GetSuppCell());
  return BoundsFace(cell, face);
}

// Tells whether the relimiting track runs along the loop itself, in which case IsComplete does not
// accept a finished edge ribbon as enough. Only solutions of the along or unknown type are
// examined.
bool KRORlmOutNuplet::IsConfusedOnComplLoop() const {
  const int k = GetRlmIndex();
  KROTopRibSupport* s = GetSupp(k);
  if (!s || !(s->GetSolType() & (KRORibSolAlong | KRORibSolUnknown))) return false;
  KROCell* track = GetTrack(k);
  KROCell* face = s->GetSuppCell();
  if (!track || !face) return false;
  KROBody* body = GetSupportBody(k);
  if (!body) return false;
  KROTopologicalOperator op(body->GetFactory(), nullptr, body);
  return IsCellOnRlmComplLoop(op.GetCellSupport(track));
}

// Finds the vertex from which this end is extrapolated, with the edges before and after it. A
// flagged contact vertex is returned directly; otherwise the search walks from cell towards the
// opposite contact and gives null if either is missing. It may also fill the contact cell of the
// opposite end.
KROVertex* KRORlmOutNuplet::GetExtrapolationVertex(int end, KROCell*& before, KROCell*& after, KROCell* cell,
                                                   int* location) {
  const int i = Slot(end), o = Slot(-end);
  before = nullptr;
  after = nullptr;
  if (location) *location = 0;
  auto* tool = dynamic_cast<KRORlmTool*>(GetTool());
  if (!tool) KRO_RIB_RAISE_INTERNAL();
  const int r = GetRlmIndex();
  if (!_contactCell[o]) {
    KROSupContact c;
    GetSupContact(-end, 0, r, c);
    KROFace* face = GetRlmFace();
    // IsComplete on the opposite end calls back into this method, but the recursion stops there:
    // it is reached only if this end has a contact cell, and for that inner call this end is the
    // opposite one, so the block is passed over.
    const bool skip = tool->GetExtrapolEdge() && _contactCell[i] && !IsComplete(-end);
    if (!skip && c.GetLinkCell() && BoundsFace(c.GetLinkCell(), face)) {
      _contactCell[o] = c.GetLinkCell();
      // The cell is only borrowed from the contact link, so it is left unflagged and may be
      // replaced later.
      _contactFlag[o] = false;
    }
  }
  std::unique_ptr<KRORlmUtil> util(tool->CreateRlmUtil(this, end));
  KROCell* opposite = _contactCell[o];
  if (_contactCell[i] && _contactCell[i]->GetDimension() == 0 && _contactFlag[i]) {
    auto* v = static_cast<KROVertex*>(_contactCell[i]);
    before = util->GetAdjacentEdge(-1, v);
    after = util->GetAdjacentEdge(1, v);
    if (location && opposite) *location = util->GetCellLocation(cell, v, opposite);
    return v;
  }
  if (!opposite || !cell) return nullptr;
  KROEdge *previous = nullptr, *current = nullptr;
  KROVertex* v = util->GetExtrapolationVertex(cell, previous, current, opposite, location);
  before = previous;
  after = current;
  return v;
}

KROVertex* KRORlmOutNuplet::GetExtrapolationVertex(int end, KROCell* cell, int& location) {
  KROCell *before = nullptr, *after = nullptr;
  return GetExtrapolationVertex(end, before, after, cell, &location);
}

// Tells whether the end needs no further extrapolation. It is not a plain query: it can record the
// contact cell of the end and, through IsIntersecting, create candidates.
bool KRORlmOutNuplet::IsComplete(int end) {
  const int i = Slot(end), o = Slot(-end);
  if (_state[i] != 2) return _state[i] == 0;
  if (QueryEdgeExtrapolationDone(end) && !IsConfusedOnComplLoop()) return true;
  const int r = GetRlmIndex();
  KROFace* face = GetRlmFace();
  KROSupContact here, there;
  GetSupContact(end, 0, r, here);
  GetSupContact(-end, 0, r, there);
  // A cell recorded earlier for the opposite end takes precedence over its current contact link;
  // either is dropped if it does not bound the relimiting face.
  KROCell* opposite = _contactCell[o] ? _contactCell[o] : there.GetLinkCell();
  if (opposite && !BoundsFace(opposite, face)) opposite = nullptr;
  KROCell* link = here.GetLinkCell();
  const bool onLoop = IsCellOnRlmComplLoop(link);
  int location = 0;
  KROCell *before = nullptr, *after = nullptr;
  // A link off the loop of the complement (an edge of the complement's own
  // border, not one of the initial face's) starts no walk along the face.
  KROVertex* vertex = GetExtrapolationVertex(end, before, after, onLoop ? link : nullptr, &location);
  bool complete = true;
  KROCell* record = link;
  if (!onLoop) {
    // With no cell to walk from, a vertex can only come from a flagged contact vertex at this end,
    // which means extrapolation has already begun there.
    complete = vertex == nullptr;
  } else if (opposite) {
    if (location == 1 && vertex) {
      auto* tool = dynamic_cast<KRORlmTool*>(GetTool());
      // When the tool extrapolates edges, a vertex at location 1 leaves the end incomplete.
      // Otherwise the end is complete unless a candidate face intersects.
      complete = tool && tool->GetExtrapolEdge() ? false : !IsIntersecting(end);
    } else if (location == 2 && vertex && vertex == link) {
      // When the walk stops on the link vertex itself, the edge before it is recorded instead of
      // the vertex.
      record = before;
    }
  }
  // Recorded only once: a cell already held for this end is never overwritten here.
  if (complete && !_contactCell[i] && record) SetExtrapolationContactCell(end, record, true);
  return complete;
}

bool KRORlmOutNuplet::IsIntersecting(int end) {
  KRORlmRib* ribbon = nullptr;
  int direction = 0;
  int16_t orientation = 2;
  bool reached = false;
  // Called for its side effects: it settles the contact vertex and fills the candidates, while the
  // false argument keeps it from building an edge ribbon.
  Complete(end, false, ribbon, direction, orientation, reached);
  if (reached) return false;
  KROTopRibSupCand* candidates = GetExtrapolationCandidates(end);
  if (!candidates || candidates->GetNbSupportCandidates() == 0) return false;
  KROCell* cell = _contactCell[Slot(end)];
  auto* vertex = cell && cell->GetDimension() == 0 ? static_cast<KROVertex*>(cell) : nullptr;
  KROFace* face = GetRlmFace();
  if (!vertex) return false;
  KROMathVector d;
  if (!EvalOnCell(vertex, face, face, KROEvalVector, nullptr, &d, true)) return false;
  d = d * static_cast<double>(GetSupp(GetRlmIndex())->GetOrientation());
  for (int k = 1; k <= candidates->GetNbSupportCandidates(); ++k) {
    KROTopRibSupport* s = candidates->ReadSupportCandidate(k);
    // The support's former face, when it has one, is preferred to its current cell for the
    // coverage test.
    KROFace* f = s ? (s->GetOldSuppCell() ? s->GetOldSuppCell() : dynamic_cast<KROFace*>(s->GetSuppCell())) : nullptr;
    if (f && IsCovered(vertex, f, d) == -1) return true;
  }
  return false;
}

// Prepares the extrapolation of one end. It returns the existing edge ribbon if there is one;
// otherwise it finds the vertex, fills the candidates and, if allowed and no support switch is
// available, builds a ribbon. With nothing built, the outputs are null, 0 and 2, and reached tells
// whether the opposite end was met.
void KRORlmOutNuplet::Complete(int end, bool allowEdgeRibbon, KRORlmRib*& ribbon, int& direction,
                               int16_t& orientation, bool& reached) {
  const int i = Slot(end);
  ribbon = nullptr;
  direction = 0;
  orientation = 2;
  reached = false;
  const bool hasRibbon = _edgeRibbon[i] != nullptr;
  const bool hasDirection = _edgeDirection[i] == 1 || _edgeDirection[i] == -1;
  const bool hasOrientation = _edgeOrientation[i] == 1 || _edgeOrientation[i] == -1;
  if (hasRibbon && hasDirection && hasOrientation) {
    ribbon = _edgeRibbon[i];
    direction = _edgeDirection[i];
    orientation = _edgeOrientation[i];
    return;
  }
  // Ribbon, direction and orientation are set or unset as a group; a partial set means the state
  // is inconsistent, so it raises.
  if (hasRibbon || hasDirection || hasOrientation) KRO_RIB_RAISE(KRORibBadTopology);
  const int r = GetRlmIndex();
  KROSupContact here;
  GetSupContact(end, 0, r, here);
  KROCell *before = nullptr, *after = nullptr;
  KROVertex* vertex = GetExtrapolationVertex(end, before, after, here.GetLinkCell(), nullptr);
  if (!vertex) return;
  SetExtrapolationContactCell(end, vertex, true);
  KROSupContact there;
  GetSupContact(-end, 0, r, there);
  // If the vertex is already the opposite end or its link, the two ends have met, and no
  // candidates are created.
  reached = vertex == GetEndVertex(-end, r) || vertex == there.GetLinkCell();
  if (reached) return;
  KRORawCollint* directions = nullptr;
  KRORawCollPV* contacts = nullptr;
  KROTopRibSupCand* candidates = GetExtrapolationCandidates(end, &directions, &contacts, true);
  KROTopRibSupCand* forSwitch = nullptr;
  // The candidates were already made for this vertex. Making them again would append the same
  // supports a second time, so only the stored switch supports are read.
  if (vertex == _previousVertex[i]) {
    forSwitch = GetSupportForSwitch(end, false);
  } else {
    auto* edge = dynamic_cast<KROEdge*>(before);
    auto* edge2 = dynamic_cast<KROEdge*>(after);
    if (!edge || !edge2 || !directions || !contacts) KRO_RIB_RAISE(KRORibBadTopology);
    auto* tool = dynamic_cast<KRORlmTool*>(GetTool());
    if (!tool) KRO_RIB_RAISE_INTERNAL();
    std::unique_ptr<KRORlmUtil> util(tool->CreateRlmUtil(this, end));
    std::vector<int> signs;
    std::vector<KROMathVector> tangents;
    std::vector<std::unique_ptr<KROSupContact>> made;
    std::unique_ptr<KROTopRibSupCand> extra;
    const int first = candidates->GetNbSupportCandidates();
    util->CreateRelimitationSupports(vertex, edge, edge2, *candidates, signs, tangents, made, extra);
    // The tangents of every candidate, those held before kept.
    const int total = candidates->GetNbSupportCandidates();
    // New candidates are appended after the old ones. With 2 held and 3 made, entries 0 and 1 are
    // copied from the old array and 2 to 4 are new; candidate 3 then has directions entry 3 and
    // tangent entry 2. The copy must come before SetExtrapolationTangents frees the old array.
    std::unique_ptr<KROMathDirection[]> all(new KROMathDirection[static_cast<size_t>(total > 0 ? total : 1)]);
    if (KROMathDirection* held = _tangents[i])
      for (int k = 0; k < first; ++k) all[static_cast<size_t>(k)] = held[k];
    for (size_t k = 0; k < made.size(); ++k) {
      directions->Append(signs[k]);
      auto* pair = new KROSupContact[2];
      pair[0] = *made[k];
      pair[1] = *made[k];
      contacts->Append(pair);
      // A null tangent cannot be turned into a direction, so its entry keeps the default value.
      if (!tangents[k].IsNull()) all[static_cast<size_t>(first) + k] = KROMathDirection(tangents[k]);
    }
    SetExtrapolationTangents(end, all.release());
    SetSupportForSwitch(end, extra.release());
    forSwitch = _switch[i];
    _previousVertex[i] = vertex;
  }
  // Switching to another support takes precedence over an edge ribbon, so none is built when
  // switch supports exist.
  if (forSwitch && forSwitch->GetNbSupportCandidates() > 0) return;
  if (!allowEdgeRibbon) return;
  KRORlmRib* found = nullptr;
  int d = 0;
  int16_t o = 2;
  GetNextExtrapolationEdgeRibbon(end, found, d, o);
  if (!found) return;
  SetExtrapolationEdgeRibbon(end, found, d, o);
  ribbon = found;
  direction = d;
  orientation = o;
}

// Tries the candidates until one yields a usable ribbon, which it returns without storing it;
// Complete hands it to SetExtrapolationEdgeRibbon. The strategy counter is kept between calls, so
// a later call goes on with the next strategy of the same candidate.
void KRORlmOutNuplet::GetNextExtrapolationEdgeRibbon(int end, KRORlmRib*& ribbon, int& direction,
                                                     int16_t& orientation) {
  const int i = Slot(end);
  ribbon = nullptr;
  direction = 0;
  orientation = 2;
  KRORawCollint* directions = nullptr;
  KRORawCollPV* contacts = nullptr;
  KROTopRibSupCand* candidates = GetExtrapolationCandidates(end, &directions, &contacts, false);
  if (!candidates) return;
  auto* tool = dynamic_cast<KRORlmTool*>(GetTool());
  if (!tool) KRO_RIB_RAISE_INTERNAL();
  KROCell* cell = _contactCell[i];
  auto* vertex = cell && cell->GetDimension() == 0 ? static_cast<KROVertex*>(cell) : nullptr;
  // Each candidate is tried with three strategies at most: the loop is
  // bounded by three times their number.
  const int bound = 3 * candidates->GetNbSupportCandidates() + 3;
  for (int tries = 0; !ribbon && tries < bound; ++tries) {
    // A counter of 0 asks for a new candidate; any other value stays on the current one to try its
    // next strategy.
    const int position =
        _strategy[i] == 0 ? candidates->HasNewSupport() : candidates->GetCurrentSupportPosition();
    if (position <= 0 || !vertex) return;
    IncreaseExtrapolationStrategy(end);
    int strategy = _strategy[i];
    int d = directions && position <= directions->Size() ? (*directions)[position] : 0;
    KROSupContact* pair =
        contacts && position <= contacts->Size() ? static_cast<KROSupContact*>((*contacts)[position]) : nullptr;
    KROTopRibSupport* support = candidates->GetSupportCandidate(position, GetRlmIndex(), nullptr, end);
    const KROMathDirection* tangent = _tangents[i] ? &_tangents[i][position - 1] : nullptr;
    // The builder receives a private copy of the contacts, freed at the end of each try, so the
    // pair held by the nuplet is untouched.
    std::unique_ptr<KROSupContact[]> exits(GetContactForExtrapolation(end, true));
    if (KROTopRibObject::GetTraceOption() > 0)
      KROPLXOutput::_std_out << "GetNextExtrapolationEdgeRibbon : Strategy for extrapolation is "
                             << std::to_string(strategy).c_str() << "\n";
    std::unique_ptr<KRORlmUtil> util(tool->CreateRlmUtil(this, end));
    KRORlmRib* made = nullptr;
    int side = 2;
    KROVertex* at = vertex;
    if (pair && support) {
      const int before = strategy;
      util->CreateExtrapolationEdgeRibbon(GetCreationBody(), at, support, tangent, d, made, side, pair[0],
                                          dynamic_cast<KROEdge*>(GetTrack(1)), strategy, exits.get());
      // The builder may have moved to another strategy than the one asked for. Storing it makes
      // the next try go on from the one really used.
      if (strategy != before) {
        _strategy[i] = strategy;
        if (KROTopRibObject::GetTraceOption() > 0)
          KROPLXOutput::_std_out << "GetNextExtrapolationEdgeRibbon : Strategy for extrapolation was "
                                 << std::to_string(strategy).c_str() << "\n";
      }
    }
    // A ribbon without a start or an end has no nuplet to work with. It is dropped along with its
    // macro tool, and the loop goes on.
    if (made && (made->GetStartOfRib() <= 0 || made->GetEndOfRib() <= 0)) {
      KROTopRibMacroTool* macro = made->GetMacroTool();
      delete made;
      delete macro;
      made = nullptr;
    }
    if (made) {
      ribbon = made;
      direction = d;
      // Any side other than 1 or -1 becomes 1, because SetExtrapolationEdgeRibbon raises on
      // another orientation.
      orientation = static_cast<int16_t>(side == 1 || side == -1 ? side : 1);
    }
    // After the third strategy the counter returns to 0, so the next try takes a new candidate and
    // IncreaseExtrapolationStrategy does not raise.
    if (_strategy[i] >= 3) _strategy[i] = 0;
  }
}

// Resets an end so that it can be completed again. It refuses, returning false, if the end is not
// complete or its edge ribbon has arrived; otherwise the ribbon is deleted as part of the test
// itself.
bool KRORlmOutNuplet::UnsetCompletion(int end) {
  const int i = Slot(end);
  if (!IsComplete(end) || !RemoveExtrapolationEdgeRibbon(end, true)) return false;
  _contactCell[i] = nullptr;
  _contactFlag[i] = false;
  SetExtrapolationTangents(end, nullptr);
  // Needed because the candidates are destroyed below: if the same vertex were still remembered,
  // Complete would take them as already made and not fill them again.
  _previousVertex[i] = nullptr;
  SetSupportForSwitch(end, nullptr);
  _state[i] = 2;
  DestroyExtrapolData(end);
  return true;
}

void KRORlmOutNuplet::DuplicateContents(KROTopRibNuplet* other) {
  auto* out = dynamic_cast<KRORlmOutNuplet*>(other);
  // Only another exit nuplet can be the source; anything else raises before any content is copied.
  if (!out || out->GetRlmType() != 2) KRO_RIB_RAISE(KRORibBadDirection);
  KROIntRibNuplet::DuplicateContents(other);
  // Of this class's own fields only the states are copied. Edge ribbons, tangents and switch
  // supports belong to their nuplet through raw pointers, and sharing them would free them twice.
  _state[0] = out->_state[0];
  _state[1] = out->_state[1];
}
