/*
 * Builds the ribbon of drafted faces for one pull direction, then relimits the resulting skin
 * against the neighbouring faces of the body. ComputeRibbon creates, seeds and propagates the
 * ribbon; GetDrftSkin makes the skin from it and records the support indices the relimitation
 * depends on, so it has to run before Relimitation. Relimitation sorts the border of the draft
 * faces into candidate sets, seeds ribbons from the contact lists, cuts the skin where drafted
 * faces cross, and then seeds ribbons against the free borders. The domain owns the draft ribbon,
 * the macro tools and the candidate sets, while relimitation ribbons go to the convex or concave
 * driver passed in and are merely pointed at from here.
 */
#include "KRODrftSelfIntersect.h"
// The part of a draft that belongs to one pull direction.
#include "KRODrftDomain.h"

#include <algorithm>
#include <cmath>

#include "KROBlendDrftRlm.h"
#include "KROBody.h"
#include "KROCreatDrftRlmRib.h"
#include "KROLoop.h"
#include "KRORelimCandidateFaces.h"
#include "KRORlmMacroTool.h"
#include "KRORlmRib.h"
#include "KROScopeExit.h"
#include "KROSupContact.h"
#include "KROTopSharpness.h"
#include "KROCell.h"
#include "KRODomain.h"
#include "KRODrftRib.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROPoint.h"
#include "KROSurface.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KRORibInit.h"
#include "KRORibLists.h"
#include "KRORibTopoCleanUp.h"
#include "KRORlmNuplet.h"
#include "KROTopOpErrors.h"
#include "KROTopRibMacroTool.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibSupport.h"
#include "KROTopRibUtilities.h"
#include "KROTopTools.h"
#include "KROTopologicalOperator.h"
#include "KROTopologicalUtilities.h"
#include "KROVertex.h"

namespace {

// Callers count on this not returning: they dereference the pointers they have just tested without
// testing them again.
[[noreturn]] void RaiseBadTopology() {
  (new KROTopOpIntError(15, "TopOpIntBadTopology", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
  // Throw is not known to the compiler as a call that never returns; this keeps the noreturn
  // promise. If Throw did return, the behaviour from here on would be undefined.
  __builtin_unreachable();
}

// The shell of the body holding every face; none, or a face elsewhere,
// raises 15.
KRODomain* ShellOfAll(KROBody* body, const std::vector<KROFace*>& faces) {
  // The first face picks the shell, so it is tested for null ahead of the loop that tests all of
  // them against that shell.
  if (!body || faces.empty() || !faces.front()) RaiseBadTopology();
  KRODomain* shell = KROTopTools::GetShell(body, faces.front());
  if (!shell) RaiseBadTopology();
  for (KROFace* face : faces)
    if (!face || !shell->Owns(face)) RaiseBadTopology();
  return shell;
}

// The middle of a contact track of the driver on the face (the track of
// an entry step, where the drafted face hinges on the body).
bool ContactMiddleOnFace(KROBlendDrftRlm* relimitation, KROFace* face, KROMathPoint& middle) {
  // Ribbons, steps and supports are numbered from 1 throughout, hence the loops that include the
  // count.
  for (int r = 1; r <= relimitation->GetNumberOfRibs(); ++r) {
    KRORlmRib* ribbon = relimitation->GetRlmRib(r);
    for (int32_t j = 1; ribbon && j <= ribbon->GetNbNuplets(); ++j) {
      auto* nuplet = dynamic_cast<KRORlmNuplet*>(ribbon->GetNuplet(j));
      // A step of another kind gives skin 0, and the range test below then skips it before the
      // null nuplet is dereferenced.
      const int skin = nuplet ? nuplet->GetSkinIndex() : 0;
      // The last test looks at the lowest bit of the type: types 1 and 3 pass, type 2 is skipped.
      if (skin < 1 || skin > nuplet->GetDimension() || !(nuplet->GetRlmType() & 1)) continue;
      if (nuplet->GetSupp(skin)->GetSuppCell() != face) continue;
      auto* edge = dynamic_cast<KROEdge*>(nuplet->GetTrack(skin));
      if (edge && GetEdgeMiddle(edge, middle)) return true;
    }
  }
  return false;
}

// The side of the track on the face that holds the point: 1 its left (seen
// along the track from the side the face's normal points to), -1 its
// right, 0 undecided.
int16_t SideOfTrack(KROFace* face, KROEdge* track, const KROMathPoint& point) {
  // The sense of the edge relative to its curve. It multiplies the derivative below so that the
  // tangent runs along the edge and not along the curve; without it, left and right would swap on
  // a reversed edge.
  int16_t sense = 1;
  KROEdgeCurve* curve = track->GetCurve(&sense);
  KROCrvParam a, b;
  if (!curve || !track->GetVerticesParamsOnEdgeCurve(&a, &b)) return 0;
  // The two vertex parameters may come in descending order, while the limits need the lower one
  // first: 5 and 2 give the range 2 to 5.
  const KROCrvLimits limits(std::min(a.GetParam(), b.GetParam()), std::max(a.GetParam(), b.GetParam()));
  KROCrvParam t;
  if (!curve->GetParamOfPoint(point, t, &limits)) return 0;
  const KROMathPoint foot = curve->EvalPoint(t);
  const KROMathVector tangent = static_cast<double>(sense) * curve->EvalFirstDeriv(t);
  KROSurParam uv;
  KROMathPoint onFace;
  KROMathVector normal;
  if (!face->GetSurface() || !face->GetSurface()->GetParamOfPoint(point, uv) ||
      !EvalOnFace(uv, face, KROEvalPoint | KROEvalVector, &onFace, &normal))
    return 0;
  // A triple product whose sign gives the side. With tangent (1,0,0), the point at (0,1,0) from
  // its foot and normal (0,0,1), the cross product is (0,0,1) and turn is 1, so the point is on
  // the left.
  const double turn = (tangent ^ (point - foot)) * normal;
  // The tangent is not normalised, so turn is no distance, and nothing but its sign leaves this
  // function. A point on the track gives 0 and stays undecided.
  if (std::fabs(turn) <= KROEpsg) return 0;
  return turn > 0.0 ? 1 : -1;
}

// Runs after the skin has been cut in SolveDraftFaces, and again at the end of
// JoinAtSelfRelimitation once the trimmed tracks have replaced the former ones. A driver without a
// self-intersection analysis, or a side without a macro tool, is left alone.
void StopAtSelfRelimitation(KROBlendDrftRlm* relimitation, KRORlmMacroTool* macro) {
  // The self-relimitation ribbons cut the drafted faces that cross: a
  // relimitation ribbon of the driver (a drafted face against the top, say)
  // stops where it meets one of their tracks, keeping the side of the track
  // where the drafted face hinges on the body. Without the contact track on
  // a face the side is unknown and the track stays as it is.
  KRODrftSelfIntersect* analysis = relimitation ? relimitation->GetDrftSelfIntersect() : nullptr;
  if (!analysis || !macro) return;
  for (int i = 1; i <= analysis->GetNumberOfSelfRelimRibs(); ++i) {
    KRORlmRib* self = analysis->GetSelfRelimRib(i);
    // A null ribbon, or one whose range starts below 1, gives k = 0 and the loop body never runs.
    for (int32_t k = self ? self->GetStartOfRib() : 0; k >= 1 && k <= self->GetEndOfRib(); ++k) {
      KROTopRibNuplet* n = self->GetNuplet(k);
      for (int32_t j = 1; n && j <= n->GetDimension(); ++j) {
        KROCell* face = n->GetSupp(j)->GetSuppCell();
        KROCell* track = n->GetTrack(j);
        // The static casts below rely on these dimension tests: 2 for a face, 1 for an edge.
        if (!face || !track || face->GetDimension() != 2 || track->GetDimension() != 1) continue;
        KROMathPoint hinge;
        if (!ContactMiddleOnFace(relimitation, static_cast<KROFace*>(face), hinge)) continue;
        const int16_t side = SideOfTrack(static_cast<KROFace*>(face), static_cast<KROEdge*>(track), hinge);
        // Side 0 means the hinge could not be placed left or right of the track; registering it
        // would name a side to keep without grounds.
        if (side) relimitation->SetStoppingEdge(static_cast<KROFace*>(face), static_cast<KROEdge*>(track), side, macro);
      }
    }
  }
}

// Whether the vertex's point lies on the edge within the resolution.
bool OnEdge(KROVertex* v, KROEdge* e) {
  KROEdgeCurve* curve = e ? e->GetCurve() : nullptr;
  KROCrvParam a, b, t;
  if (!v || !v->GetPoint() || !curve || !e->GetVerticesParamsOnEdgeCurve(&a, &b)) return false;
  const KROMathPoint x = v->GetPoint()->GetMathPoint();
  const KROCrvLimits limits(std::min(a.GetParam(), b.GetParam()), std::max(a.GetParam(), b.GetParam()));
  // Finding a parameter is not enough, since a point off the curve can have a foot on it too; the
  // distance from the point to that foot decides.
  return curve->GetParamOfPoint(x, t, &limits) &&
         curve->EvalPoint(t).DistanceTo(x) <= e->GetFactory()->GetResolution(0);
}

// The ends of the driver's relimitation ribbons seeded against a
// self-relimitation track (their tracks cut there when they were made, as
// the drafted flat side's and the drafted cone's tracks on the top, each
// cut where the two drafted faces cross): those ends are neither free nor
// to propagate; the ends at one point become one vertex, and the
// self-relimitation track ends there, its part beyond (past the faces
// relimiting the drafted faces) cut off. A track run from one crossing to
// the other and met at two points (a taller D-prism's parabola, cut twice
// by the top below its apex) is cut at both, the part between them going
// and the part beyond the second becoming a ribbon of its own; a track met
// at more points, or one ending elsewhere met at two, is left as it is.
void JoinAtSelfRelimitation(KROBlendDrftRlm* relimitation, KRORlmMacroTool* macro, KROBody* body) {
  // Works in three stages: collect the ribbon ends lying on each stopping edge, group them by
  // point and merge them, then trim the self-relimitation step that carries the edge. It needs the
  // contact ribbons and the free ribbons both in place, which is why Relimitation calls it last.
  const KROListPtrKROEdge* stopping = relimitation ? relimitation->GetStoppingEdges() : nullptr;
  KRODrftSelfIntersect* analysis = relimitation ? relimitation->GetDrftSelfIntersect() : nullptr;
  if (!stopping || !analysis || !body) return;
  // The ends met on each stopping edge.
  std::vector<std::pair<KROEdge*, std::vector<KROVertex*>>> met;
  for (int i = 1; i <= relimitation->GetNumberOfRibs(); ++i) {
    KRORlmRib* ribbon = relimitation->GetRlmRib(i);
    // This is the ribbon's own macro tool and hides the parameter of the same name, which is used
    // again after the loops to rebuild the stopping edges.
    auto* macro = ribbon ? dynamic_cast<KRORlmMacroTool*>(ribbon->GetMacroTool()) : nullptr;
    const int skin = macro ? macro->GetSkinToRlm() : 0;
    if (!macro || (skin != 1 && skin != 2) || ribbon->GetStartOfRib() < 1) continue;
    // Direction -1 looks at the start of the ribbon and 1 at its end.
    for (int d : {-1, 1}) {
      KROTopRibNuplet* n = ribbon->GetNuplet(d == 1 ? ribbon->GetEndOfRib() : ribbon->GetStartOfRib());
      KROVertex* v = n ? n->GetEndVertex(d, skin) : nullptr;
      KROEdge* on = nullptr;
      // The first stopping edge that holds the end is taken; the loop stops as soon as one is
      // found.
      for (int32_t k = 1; v && k <= stopping->Size() && !on; ++k)
        if (OnEdge(v, (*stopping)[k])) on = (*stopping)[k];
      if (!on) continue;
      if (ribbon->HasToPropag(d)) ribbon->UnsetDirection(d);
      if (ribbon->HasFreeEnd(d)) ribbon->UnsetFreeDir(d);
      KROVertex *a = nullptr, *b = nullptr;
      on->GetVertices(&a, &b);
      // An end already on a vertex of the track needs no cut there. Its flags are cleared above,
      // but it is not counted among the ends met.
      if (v == a || v == b) continue;
      auto at = std::find_if(met.begin(), met.end(), [on](const auto& m) { return m.first == on; });
      if (at == met.end()) {
        met.push_back({on, {}});
        at = met.end() - 1;
      }
      if (std::find(at->second.begin(), at->second.end(), v) == at->second.end()) at->second.push_back(v);
    }
  }
  const double resolution = body->GetFactory()->GetResolution(0);
  KROTopologicalOperator op(body->GetFactory(), nullptr, body);
  // The ends at one point become the first one's vertex.
  auto merge = [&](const std::vector<KROVertex*>& ends) {
    // The front vertex of the group survives, so callers can go on using front() after the merge.
    KROVertex* kept = ends.front();
    bool merged = true;
    for (KROVertex* u : ends) {
      if (u == kept) continue;
      // A refused merge does not stop the others, but the false result tells the caller not to cut
      // the track at this group.
      if (!op.CanMergeVertices(kept, u)) {
        merged = false;
        continue;
      }
      // Steps ending at u are moved to the kept vertex before u is merged into it; in the other
      // order they would still name u after the merge.
      for (int r = 1; r <= relimitation->GetNumberOfRibs(); ++r)
        if (KROTopRib* ribbon = relimitation->GetRib(r))
          for (int32_t j = 1; j <= ribbon->GetNbNuplets(); ++j)
            if (KROTopRibNuplet* n = ribbon->GetNuplet(j)) n->UpdateEndVertex(u, kept);
      op.MergeVertices(kept, u);
    }
    return merged;
  };
  for (auto& m : met) {
    // The ends met, grouped by point.
    std::vector<std::vector<KROVertex*>> points;
    for (KROVertex* u : m.second) {
      const KROMathPoint x = u->GetPoint()->GetMathPoint();
      // Each vertex is compared with the first one of a group, not with its nearest member. With a
      // resolution of 0.001, ends at 0, 0.0008 and 0.0016 give two groups: the third is 0.0016
      // from the first and starts its own.
      auto at = std::find_if(points.begin(), points.end(), [&](const std::vector<KROVertex*>& p) {
        return p.front()->GetPoint()->GetMathPoint().DistanceTo(x) <= resolution;
      });
      if (at == points.end())
        points.push_back({u});
      else
        at->push_back(u);
    }
    if (points.size() != 1 && points.size() != 2) continue;
    // The self-relimitation step whose track the ends meet.
    KRORlmRib* self = nullptr;
    int32_t index = 0, support = 0;
    int direction = 0, which = 0;
    // The three nested loops all test self, so the first step having this edge as a track ends the
    // search with its ribbon, step and support numbers kept.
    for (int i = 1; i <= analysis->GetNumberOfSelfRelimRibs() && !self; ++i) {
      KRORlmRib* r = analysis->GetSelfRelimRib(i);
      for (int32_t k = r ? r->GetStartOfRib() : 0; k >= 1 && k <= r->GetEndOfRib() && !self; ++k)
        for (int32_t j = 1; j <= r->GetNuplet(k)->GetDimension() && !self; ++j)
          if (r->GetNuplet(k)->GetTrack(j) == m.first) {
            self = r;
            index = k;
            support = j;
            which = i;
            direction = analysis->GetSelfRelimDirection(i);
          }
    }
    if (!self || (direction != 1 && direction != -1)) continue;
    if (points.size() == 2) {
      // A track run from one crossing to the other and met at two points
      // (the top cuts the parabola where a taller D-prism's drafted faces
      // cross twice, below its apex): cut at both, the part between them
      // (beyond the top) dropped, each part ending at its point.
      if (analysis->GetSelfRelimEndKind(which) != 2) continue;
      KROTopRibNuplet* n = self->GetNuplet(index);
      KROVertex* start = n->GetEndVertex(-1, support);
      // Both groups have to shrink to one vertex before the cut, since CutAcross takes a single
      // vertex for each point.
      if (!start || !merge(points[0]) || !merge(points[1])) continue;
      const KROMathPoint s = start->GetPoint()->GetMathPoint();
      KROVertex* low = points[0].front();
      KROVertex* high = points[1].front();
      // Orders the two points by straight distance from the start of the step. With distances 7
      // and 3 they are swapped, so low is the one at 3 and the part dropped lies between low and
      // high.
      if (low->GetPoint()->GetMathPoint().DistanceTo(s) > high->GetPoint()->GetMathPoint().DistanceTo(s))
        std::swap(low, high);
      analysis->CutAcross(which, index, support, low, high);
      continue;
    }
    KROVertex* kept = points.front().front();
    // Cut at them on the side away from where its ribbon starts.
    if (!merge(points.front())) continue;
    KROTopRibNuplet* n = self->GetNuplet(index);
    // The end is changed on all supports of the step, not just on the one whose track was met, so
    // that they still end at a common vertex when the tracks are trimmed.
    for (int32_t j = 1; j <= n->GetDimension(); ++j) n->SwapEndVertex(kept, j, direction);
    n->TrimTracks(direction);
    // The trimmed step becomes the last one of the ribbon, or the first one when the direction is
    // -1, which leaves the steps beyond it outside the ribbon's range.
    if (direction == 1)
      self->SetEndOfRib(index, 1);
    else
      self->SetStartOfRib(index);
  }
  // The cut tracks replace the ones they were cut from (gone) as stopping
  // edges.
  if (!met.empty() && macro) {
    // The former edges are withdrawn before the ribbons are read again; otherwise they would stay
    // registered beside the trimmed ones.
    relimitation->UnsetStoppingEdge(macro);
    StopAtSelfRelimitation(relimitation, macro);
  }
}

// Managers of initial solutions the domain has not handed on go with it.
struct Managers {
  // Whatever is still listed when the scope ends is deleted, on a normal return and on a throw
  // alike. A manager deleted elsewhere must leave the list first, or it would be deleted twice.
  std::vector<KRORibMultiInitManager*> list;
  ~Managers() {
    for (KRORibMultiInitManager* m : list) delete m;
  }
};

}  // namespace

// The sorted border of the draft faces and the kind of start chosen for each side. Relimitation
// drops it and builds it afresh, and the stages in between share it, including the marks on sets
// already used.
struct KRODrftDomain::RelimData {
  RelimInitType convexType = NoClosedInit;
  RelimInitType concaveType = NoClosedInit;
  // The faces to draft come first, followed for the reflect types by the faces the reflect lines
  // cover.
  std::vector<KROFace*> draftFaces;
  // Indexed by CandidateClass, with one set per chain of border edges. The sets are held by
  // pointer so that their addresses stay valid while the vectors grow; the macro tools are given
  // those addresses.
  std::vector<std::unique_ptr<KRORelimCandidateFaces>> sets[4];
};

KRODrftDomain::Made::Made() = default;
KRODrftDomain::Made::Made(Made&&) noexcept = default;
KRODrftDomain::Made& KRODrftDomain::Made::operator=(Made&&) noexcept = default;
KRODrftDomain::Made::~Made() {
  // The ribbon before its macro tool.
  ribbon.reset();
  macroTool.reset();
}

// Stores the inputs without building anything; ComputeRibbon does the work. A neutral element
// counts as present when both its body and its faces are given, and as separate when its body is
// not the initial one.
KRODrftDomain::KRODrftDomain(KROBody* creationBody, KROBody* initialBody, const std::vector<KROFace*>& facesToDraft,
                             KRORibTopOp* ribTopOp, const KROMathVector& pull, double angle, int draftType,
                             KROPLXJournalList* journal, KROParting* parting, KROBody* neutralBody,
                             const std::vector<KROFace*>* neutralFaces)
    : _initialBody(initialBody),
      _creationBody(creationBody),
      _neutralBody(neutralBody),
      _faces(facesToDraft),
      _hasNeutral(neutralBody != nullptr && neutralFaces != nullptr),
      _pull(pull),
      _angle(angle),
      _parting(parting),
      _journal(journal),
      _ribTopOp(ribTopOp),
      _type(draftType),
      _separateNeutral(neutralBody != nullptr && neutralBody != initialBody) {
  // The flag is true only when the pointer is not null. A neutral body without faces leaves the
  // list empty.
  if (_hasNeutral) _neutralFaces = *neutralFaces;
}

KRODrftDomain::~KRODrftDomain() {
  // The macro tools have been given raw pointers to the candidate sets, so they go before the data
  // that owns those sets.
  CleanUpAllRibbonsAndMacroTools();
  FreeRelimitationData();
}

// Gives null until ComputeRibbon has settled on its ribbon, and again after the clean-up.
KROTopRibMacroTool* KRODrftDomain::GetMacroTool2() const { return _ribbon ? _ribbon->GetMacroTool() : nullptr; }

// Fills three parallel lists for the ribbon: entry 1 is the body to draft, and a neutral draft
// adds entry 2 for the neutral element. The ribbon is only constructed here; seeding and
// propagation follow in ComputeRibbon.
void KRODrftDomain::CreateDrftRibs() {
  _ribbonsMade = true;
  KRODomain* shell = ShellOfAll(_initialBody, _faces);
  const bool neutral = _type == KRODrftRib::NeutralDraft;
  KRODomain* neutralShell = nullptr;
  if (neutral && _hasNeutral) neutralShell = ShellOfAll(_neutralBody, _neutralFaces);
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  KRORawCollint orientations;
  bodies.Append(_initialBody);
  domains.Append(shell);
  orientations.Append(1);
  if (neutral) {
    int orientation = 1;
    // The second support is turned to -1 in one case: the neutral faces lie on the same shell of
    // the same body and their common edges with the faces to draft give convexity -1. A neutral
    // element elsewhere keeps 1.
    if (neutralShell == shell && _neutralBody == _initialBody) {
      KROListPtrKROCell a, b;
      for (KROFace* face : _faces) a.Append(face);
      for (KROFace* face : _neutralFaces) b.Append(face);
      if (GetCommonEdgesAndSharpnesses(_initialBody, shell, a, b, nullptr, nullptr).convexity == -1) orientation = -1;
    }
    // A neutral draft without a neutral body repeats the initial body here, and its shell entry
    // stays null because no neutral shell was looked up.
    bodies.Append(_neutralBody ? _neutralBody : _initialBody);
    domains.Append(neutralShell);
    orientations.Append(orientation);
  }
  Made made;
  made.ribbon.reset(new KRODrftRib(_creationBody, _faces, bodies, domains, &orientations, _pull, _angle, _type,
                                   _parting, _neutralFaces));
  // The macro tool is held beside the ribbon and not by it, which lets the destructor of Made
  // destroy them in the order it needs.
  made.macroTool.reset(made.ribbon->GetMacroTool());
  // A second support shell that differs from the one passed in shows that the macro tool works on
  // a shell of its own.
  if (neutral && _hasNeutral) _ownNeutralShell = made.macroTool->GetSupportDomain(2) != neutralShell;
  if (_ribTopOp) made.macroTool->SetRibTopOp(_ribTopOp);
  _ribbons.push_back(std::move(made));
}

// Leaves exactly one propagated ribbon in _ribbon or raises. The local managers hold the initial
// solutions through the whole loop, so a throw on the way still deletes those left in the list.
void KRODrftDomain::ComputeRibbon() {
  CreateDrftRibs();
  Managers managers;
  // The index advances at the bottom of the loop and not here: after an erase the next ribbon has
  // moved into position k and must be looked at without a step forward.
  for (size_t k = 0; k < _ribbons.size();) {
    KRODrftRib& ribbon = *_ribbons[k].ribbon;
    bool included = false;
    // A neutral ribbon already covered by an earlier one is dropped before it is seeded; the
    // earlier ones have been propagated by then, so the comparison is with their full extent.
    if (ribbon.GetDraftRibbonType() == KRODrftRib::NeutralDraft)
      for (size_t j = 0; j < k && !included; ++j) included = ribbon.IsIncludedIn(*_ribbons[j].ribbon);
    if (included) {
      _ribbons.erase(_ribbons.begin() + static_cast<std::ptrdiff_t>(k));
      continue;
    }
    ribbon.FindInitialNuplet(managers.list);
    // No first step was found, so there is nothing to propagate from; the pending initial
    // solutions are cleaned before raising.
    if (ribbon.GetNbNuplets() < 1) {
      CheckAndCleanMultipleInits(managers.list, true);
      RaiseBadTopology();
    }
    ribbon.Propagate(managers.list);
    ++k;
  }
  if (!CheckAndCleanMultipleInits(managers.list, true)) RaiseBadTopology();
  if (_ribbons.size() != 1) RaiseBadTopology();
  // This raw pointer stays valid as long as _ribbons holds its one entry;
  // CleanUpAllRibbonsAndMacroTools resets it along with the list.
  _ribbon = _ribbons.front().ribbon.get();
  // Done before the skin is made and cut, which later redirects supports to new faces; the sorting
  // of the border asks the ribbon for its initial supports.
  for (Made& made : _ribbons) made.ribbon->StoreInitialSupports();
}

// Hands the domain's pull direction and angle to the ribbon again. The ribbon must exist, so
// ComputeRibbon comes first.
void KRODrftDomain::UpdateMacroTool() {
  if (!_ribbon) RaiseBadTopology();
  _ribbon->UpdateMacroTool(_pull, _angle);
}

// The indices and counts are read after CreateSkin and kept, slot 0 for the convex side and slot 1
// for the concave one. InitializeOpenOuterRelim and GetSuppOrientOfRlm use these kept values and
// do not ask the ribbon again.
KRODomain* KRODrftDomain::GetDrftSkin() {
  if (!_ribbon) RaiseBadTopology();
  _ribbon->CreateSkin(_journal);
  _supportIndex[0] = _ribbon->GetConvexRlmDrftSpprtIndex();
  _supportIndex[1] = _ribbon->GetConcavRlmDrftSpprtIndex();
  _listCount[0] = _ribbon->GetNbOfInitialConvexRelimNupletLists();
  _listCount[1] = _ribbon->GetNbOfInitialConcavRelimNupletLists();
  _skin = _ribbon->GetSkin();
  return _skin;
}

// Here side is a slot, 0 convex or 1 concave, unlike the 1 and -1 taken by the relimitation
// methods; passing -1 would index outside the arrays. The answer comes from the first step of the
// first list.
int KRODrftDomain::GetSuppOrientOfRlm(int side) const {
  if (!_ribbon || _listCount[side] < 1) RaiseBadTopology();
  // The lists are counted from 0 while the steps inside them are counted from 1.
  KROListPtrKROTopRibNuplet* list =
      side == 0 ? _ribbon->GetInitialConvexRelimNuplet(0) : _ribbon->GetInitialConcavRelimNuplet(0);
  if (!list || list->Size() < 1 || !(*list)[1]) RaiseBadTopology();
  return (*list)[1]->GetSupp(_supportIndex[side])->GetOrientation();
}

// Refreshes the neutral faces and, when the neutral body is not the initial one, takes the neutral
// shell out of the creation body. Without a ribbon it does nothing.
void KRODrftDomain::CleanBody() {
  if (!_ribbon) return;
  KROTopologicalOperator op(_creationBody->GetFactory(), nullptr, _creationBody);
  if (_hasNeutral)
    for (KROFace* face : _neutralFaces) op.RecalculateTouched(face);
  if (!_separateNeutral) return;
  const int index = _ribbon->GetNeutralIndex();
  KROTopRibMacroTool* macro = _ribbon->GetMacroTool();
  if (index < 1 || !macro) return;
  KRODomain* shell = macro->GetSupportDomain(index);
  if (!shell) return;
  // The shell is removed only if the creation body lists it among its domains; a shell held
  // elsewhere is left to its holder.
  bool inBody = false;
  for (int32_t d = 1; d <= _creationBody->GetNbDomains() && !inBody; ++d) inBody = _creationBody->GetDomain(d) == shell;
  if (inBody) _creationBody->RemoveDomain(shell);
  // A neutral shell of its own is the macro tool's copy of the neutral
  // element, held (frozen) by the macro tool, which removes it.
}

// Undoes the cutting recorded for tracks that are not to cut their support. Mode 2 picks confused
// tracks, on the initial side for edge type 2 or on a neutral side with a shell apart; mode 1
// picks neutral tracks by solution type. Another mode is ignored.
void KRODrftDomain::CleanTracks(int mode) {
  if (!_ribbon || (mode != 1 && mode != 2)) return;
  KROTopRibMacroTool* macro = _ribbon->GetMacroTool();
  KROTopologicalOperator op(_creationBody->GetFactory(), nullptr, _creationBody);
  const int initial = _ribbon->GetInitialIndex();
  // Without a neutral side the index is -1, which no support number equals, so the neutral tests
  // below all fail.
  const int neutral = _hasNeutral || _type == KRODrftRib::NeutralDraft ? _ribbon->GetNeutralIndex() : -1;
  const bool apart = neutral > 0 && macro->GetSupportDomain(initial) != macro->GetSupportDomain(neutral);
  for (int32_t k = _ribbon->GetStartOfRib(); k <= _ribbon->GetEndOfRib(); ++k) {
    KROTopRibNuplet* nuplet = _ribbon->GetNuplet(k);
    const int32_t n = nuplet->GetDimension();
    if (n > 2) RaiseBadTopology();
    for (int32_t s = 1; s <= n; ++s) {
      bool clean = false;
      if (mode == 2) {
        if (nuplet->IsInOrTotallyConfused(s, nullptr))
          clean = (s == initial && _ribbon->GetEdgeType(nuplet) == 2) || (s == neutral && apart);
      } else {
        // Cleans when bit 2 of the solution type is clear: type 5 gives 5 & 2 = 0 and is cleaned,
        // type 6 gives 2 and is kept.
        clean = s == neutral && (nuplet->GetSolType() & 2) == 0;
      }
      if (!clean) continue;
      auto* face = dynamic_cast<KROFace*>(nuplet->GetSupp(s)->GetSuppCell());
      auto* track = dynamic_cast<KROEdge*>(nuplet->GetTrack(s));
      if (!face || !track) RaiseBadTopology();
      // The cut is undone on the cell the track was recorded on, which may be an edge of the face
      // and not the face itself. With no support there is nothing to undo.
      if (KROCell* support = op.GetCellSupport(track, face)) {
        if (auto* edge = dynamic_cast<KROEdge*>(support))
          op.UnsetCutting(edge, track);
        else
          op.UnsetCutting(face, track);
      }
      // The end vertices are undone for the neutral side alone; on the initial side just the track
      // is.
      if (s != neutral) continue;
      KROVertex *ends[2] = {nullptr, nullptr};
      track->GetVertices(&ends[0], &ends[1]);
      for (KROVertex* vertex : ends) {
        if (!vertex) continue;
        // A vertex whose support is neither an edge nor another vertex matches neither cast and is
        // left as it is, and so is one without a support.
        KROCell* support = op.GetCellSupport(vertex, face);
        if (auto* edge = dynamic_cast<KROEdge*>(support))
          op.UnsetCutting(face, edge, 2, vertex);
        else if (auto* onVertex = dynamic_cast<KROVertex*>(support))
          op.UnsetCutting(face, onVertex, vertex);
      }
    }
  }
}

// Since a ribbon has to go before its macro tool, the drivers must have let go of their
// relimitation ribbons by the time this runs. The skin is forgotten here, not deleted.
void KRODrftDomain::CleanUpAllRibbonsAndMacroTools() {
  // The relimitation ribbons are their drivers'; their macro tools go.
  for (int k : {0, 1}) {
    _relimRibs[k].clear();
    _relimMacroTools[k].clear();
  }
  _ribbons.clear();
  _ribbonsMade = false;
  _ribbon = nullptr;
  _skin = nullptr;
}

// ---- the relimitation of the skin

void KRODrftDomain::FreeRelimitationData() { _relimData.reset(); }

// Builds the data on the first call and keeps it afterwards. The contact stage and the free stage
// both call it, and the second call must not lose the marks on sets already used.
void KRODrftDomain::InitializeRelimitationData() {
  if (_relimData) return;
  if (!_ribbon) RaiseBadTopology();
  _relimData.reset(new RelimData);
  GetListsOfRelimCandidateFaces();
  // Has to follow the sorting of the border, because the choice of start looks at whether there
  // are free outer sets.
  _relimData->convexType = GetRelimInitType(1);
  _relimData->concaveType = GetRelimInitType(-1);
}

// The reference lasts until the relimitation data is freed, which a new call of Relimitation does
// at once. Asking before the data exists raises.
const std::vector<KROFace*>& KRODrftDomain::GetRelimDraftFaces() const {
  if (!_relimData) RaiseBadTopology();
  return _relimData->draftFaces;
}

const std::vector<std::unique_ptr<KRORelimCandidateFaces>>& KRODrftDomain::GetRelimCandidateFaces(
    CandidateClass c) const {
  if (!_relimData) RaiseBadTopology();
  return _relimData->sets[c];
}

// Gathers the faces to draft, finds the border around them and splits it into chains. Each chain
// becomes one candidate set, classed by whether it holds a contact edge and whether it lies on an
// outer or an inner loop.
void KRODrftDomain::GetListsOfRelimCandidateFaces() {
  KRODrftRib& ribbon = *_ribbon;
  std::vector<KROFace*>& draft = _relimData->draftFaces;
  std::vector<KROFace*> reflect;
  // Keeps the order of first appearance and drops repeats; a null cell or one that is not a face
  // is ignored.
  auto add = [&](KROCell* cell) {
    auto* face = dynamic_cast<KROFace*>(cell);
    if (face && std::find(draft.begin(), draft.end(), face) == draft.end()) draft.push_back(face);
  };
  for (KROTopRibSupport* support : ribbon.GetListOfInitialSupports()) {
    KROCell* cell = support->GetSuppCell();
    if (dynamic_cast<KROFace*>(cell)) {
      add(cell);
    } else if (dynamic_cast<KROEdge*>(cell)) {
      // A support that is an edge has no face of its own to offer, so its bumpers stand in, at
      // most the first two of them.
      for (int b = 1; b <= std::min(2, support->GetNumberOfBumpers()); ++b) add(support->GetBumper(b));
    }
  }
  if (_type != KRODrftRib::NeutralDraft) {
    // The faces the reflect lines cover, apart from the draft faces.
    std::vector<KROFace*> supports = draft, covered;
    std::vector<int> positions;
    ribbon.SearchDRLCoveredFaces(supports, covered, positions);
    for (KROFace* face : covered)
      if (std::find(draft.begin(), draft.end(), face) == draft.end() &&
          std::find(reflect.begin(), reflect.end(), face) == reflect.end())
        reflect.push_back(face);
    // Added after the search has ended, so the covered faces do not take part in it. From here on
    // both kinds count as draft faces, and an edge between them is no border.
    for (KROFace* face : reflect) draft.push_back(face);
  }
  auto isDraftOrReflect = [&](KROCell* cell) {
    auto* face = dynamic_cast<KROFace*>(cell);
    return face && std::find(draft.begin(), draft.end(), face) != draft.end();
  };
  const std::vector<KROEdge*>& contacts = ribbon.GetListOfContactEdges();
  auto isContact = [&](KROCell* cell) {
    return std::find(contacts.begin(), contacts.end(), static_cast<KROEdge*>(cell)) != contacts.end();
  };
  KROTopRibMacroTool* macro = ribbon.GetMacroTool();
  const int initial = ribbon.GetInitialIndex();
  KROBody* body = macro->GetSupportBody(initial);
  KRODomain* shell = macro->GetSupportDomain(initial);
  // The border of the draft faces, without the edges to skip.
  KROListPtrKROCell faces, border;
  for (KROFace* face : draft) faces.Append(face);
  body->SelectEdgesFromFaces(faces, border);
  // The list may be null, and Locate gives 0 for an edge that is not on the border, so such an
  // edge is passed over.
  if (const std::vector<KROEdge*>* skip = ribbon.GetBorderEdgesToSkipInRCF())
    for (KROEdge* edge : *skip)
      if (const int32_t at = border.Locate(edge)) border.RemovePosition(at);
  if (_parting) RaiseBadTopology();  // the parting element's cut edges are not read here
  // The chains of border edges, each sorted into its class.
  KROListPtrKROCell grouped;
  KRORawColllong counts;
  if (border.Size() > 0) KROTopTools::GroupCells(border, grouped, counts);
  // The chains lie one after another in a flat list, and this position runs on across them: counts
  // of 3 and 2 take cells 1 to 3 for the first chain and 4 to 5 for the second.
  int32_t at = 1;
  for (int32_t g = 1; g <= counts.Size(); ++g) {
    std::vector<KROEdge*> chain;
    for (long k = 0; k < counts[g]; ++k) chain.push_back(static_cast<KROEdge*>(grouped[at++]));
    // One contact edge is enough to put the whole chain in a contact class.
    bool contact = false;
    for (KROEdge* edge : chain) contact = contact || isContact(edge);
    // An outer loop wins: finding 1 ends the search, while -1 is provisional and the remaining
    // edges are still looked at. If no edge gives either, the chain cannot be classed and the
    // value 0 raises.
    int location = 0;
    for (KROEdge* edge : chain) {
      KROListPtrKROCell bounded;
      KROTopTools::GetBnddFacesOnShell(edge, shell, bounded);
      for (int32_t b = 1; b <= std::min<int32_t>(2, bounded.Size()) && location != 1; ++b) {
        if (!isDraftOrReflect(bounded[b])) continue;
        // The loop of the draft face that holds the edge tells where the chain lies, so faces
        // outside the draft are skipped.
        KRODomain* loop = bounded[b]->GetDomainOfBorderCell(edge);
        if (!loop) continue;
        if (loop->GetLocation() == 1)
          location = 1;
        else if (loop->GetLocation() == -1)
          location = -1;
      }
      if (location == 1) break;
    }
    if (location == 0) (new TopologicalOperatorsInternalError(0x20002))->Throw(__FILE__, __LINE__, nullptr);
    const CandidateClass c = contact ? (location == 1 ? ContactOuter : ContactInner)
                                     : (location == 1 ? FreeOuter : FreeInner);
    // One candidate set per chain: each edge between its draft face and
    // the face it relimits.
    std::unique_ptr<KRORelimCandidateFaces> set(new KRORelimCandidateFaces);
    set->SetBody(body);
    set->SetShell(shell);
    set->SetParting(_parting);
    for (KROEdge* edge : chain) {
      KROListPtrKROCell bounded;
      edge->GetBnddCells(body, bounded, 2);
      KROFace *draftFace = nullptr, *relimFace = nullptr;
      for (int32_t b = 1; b <= bounded.Size(); ++b) {
        auto* face = dynamic_cast<KROFace*>(bounded[b]);
        if (!face || !shell->Owns(face)) continue;
        // The reference picks which of the two places this face fills. An edge with two draft
        // faces, or with two faces outside the draft on this shell, finds its place taken and
        // raises; after the loop both must be filled.
        KROFace*& slot = isDraftOrReflect(face) ? draftFace : relimFace;
        if (slot) RaiseBadTopology();
        slot = face;
      }
      if (!draftFace || !relimFace) RaiseBadTopology();
      set->AddBorderElement(edge, draftFace, relimFace, nullptr);
    }
    set->SortBorderElements(1);
    _relimData->sets[c].push_back(std::move(set));
  }
}

// A ribbon that is not closed never gets a closed start. With one list it is ClosedOnItself if the
// list ends on the vertex it started from, else FromOuterFreeSets if all inside steps are used and
// free outer sets exist. With two or more lists the free outer sets alone decide, and with none
// there is no closed start.
KRODrftDomain::RelimInitType KRODrftDomain::GetRelimInitType(int16_t side) const {
  if (!_ribbon || _ribbon->IsClosed() != 1) return NoClosedInit;
  const bool outerFree = _relimData && !_relimData->sets[FreeOuter].empty();
  const int32_t n =
      side == 1 ? _ribbon->GetNbOfInitialConvexRelimNupletLists() : _ribbon->GetNbOfInitialConcavRelimNupletLists();
  if (n == 1) {
    KROListPtrKROTopRibNuplet* list =
        side == 1 ? _ribbon->GetInitialConvexRelimNuplet(0) : _ribbon->GetInitialConcavRelimNuplet(0);
    if (list && list->Size() > 0 && (*list)[1] && (*list)[list->Size()]) {
      KROVertex* start = (*list)[1]->GetEndVertex(-1, 1);
      // Compares the vertices themselves: two vertices at the same point that have not been merged
      // do not close the list.
      if (start && start == (*list)[list->Size()]->GetEndVertex(1, 1)) return ClosedOnItself;
    }
    return _ribbon->RelimUsesAllInsideNuplets(side) && outerFree ? FromOuterFreeSets : NoClosedInit;
  }
  if (n >= 2) return outerFree ? FromOuterFreeSets : NoClosedInit;
  return NoClosedInit;
}

// Gives a tool only when the side holds exactly one. None or several give null, and the callers
// then pass no tool to the creator.
KRORlmMacroTool* KRODrftDomain::GetRlmMacroTool(int16_t side) const {
  const auto& tools = _relimMacroTools[side == 1 ? 0 : 1];
  return tools.size() == 1 ? tools.front().get() : nullptr;
}

// Turns one list of initial steps into a relimitation ribbon on the given side and appends it to
// the driver. Side is 1 for convex and -1 for concave, stored in slots 0 and 1.
void KRODrftDomain::InitializeOpenOuterRelim(int16_t side, KROListPtrKROTopRibNuplet* nuplets,
                                             KROBlendDrftRlm* relimitation, bool closed) {
  if ((side != 1 && side != -1) || !_ribbon || !relimitation) RaiseBadTopology();
  const int k = side == 1 ? 0 : 1;
  KROCreatDrftRlmRibOnOpenRibbon creator(_ribbon, side, nuplets, closed, _supportIndex[k]);
  creator.SetParting(_parting, false);
  // A second list on the same side reuses the tool the first one left, so the side goes on having
  // a single tool that GetRlmMacroTool can return.
  if (KRORlmMacroTool* own = GetRlmMacroTool(side)) creator.SetRlmMacroTool(own);
  creator.Run();
  std::unique_ptr<KRORlmMacroTool> taken(creator.ReleaseRlmMacroTool());
  if (taken && _ribTopOp) taken->SetRibTopOp(_ribTopOp);
  std::vector<KRORlmRib*> made = creator.ReleaseCreatedRibs();
  // Made macro tool kept first: the ribbons go before it whatever happens.
  if (taken) _relimMacroTools[k].push_back(std::move(taken));
  // The creator has given up its ribbons and only the first is used, so the others are deleted
  // here or they would leak.
  for (size_t r = 1; r < made.size(); ++r) delete made[r];
  if (made.empty()) return;
  KRORlmRib* rib = made.front();
  _ribbon->UpdateRibToRelimit(rib);
  // From here the driver holds the ribbon; _relimRibs keeps a plain pointer for later lookup and
  // must not delete it.
  relimitation->Append(rib);
  // Connecting the ribbon to itself joins its end to its own start, which closes the ring.
  if (closed) relimitation->SetConnexion(rib, rib);
  if (KRORlmMacroTool* macro = GetRlmMacroTool(side)) macro->SetPropagateBeforeCompletion(rib);
  _relimMade[k] = true;
  _relimRibs[k].push_back(rib);
}

// Resets the exit step and exit contact of the tools on both sides; the tools themselves stay.
void KRODrftDomain::CleanMacroTools() {
  for (const auto& tools : _relimMacroTools)
    for (const std::unique_ptr<KRORlmMacroTool>& tool : tools) {
      tool->ClearExitNuplet();
      tool->ClearExitContact(0);
    }
}

// Tells the side's tool about the candidate sets: first all sets one by one, then the sets of each
// class as a group. A side without a single tool is skipped, so calling it for both sides is
// harmless when one has no ribbon.
void KRODrftDomain::FeedMacroTool(int16_t side) {
  KRORlmMacroTool* macro = GetRlmMacroTool(side);
  if (!macro || !_relimData) return;
  for (CandidateClass c : {ContactOuter, ContactInner, FreeOuter, FreeInner})
    for (const std::unique_ptr<KRORelimCandidateFaces>& set : _relimData->sets[c]) macro->AddRelimCandidateFaces(set.get());
  for (CandidateClass c : {ContactOuter, ContactInner, FreeOuter, FreeInner}) {
    // The order within a class is kept from the sorting of the border. This array lives for one
    // pass of the loop, whereas the sets it points to belong to _relimData.
    std::vector<KRORelimCandidateFaces*> sets;
    for (const std::unique_ptr<KRORelimCandidateFaces>& set : _relimData->sets[c]) sets.push_back(set.get());
    if (!sets.empty()) macro->SetIsotopoInfoForOutNuplet(sets.data(), static_cast<int32_t>(sets.size()));
  }
}

// Seeds a ribbon from every initial list of the chosen sides. Sides 1 means convex alone and 2
// concave alone; another value takes both.
void KRODrftDomain::InitializeContactRelimitation(int sides, KROBlendDrftRlm* convex, KROBlendDrftRlm* concave) {
  InitializeRelimitationData();
  // Collects the first-support tracks of the steps without repeats, for both sides together, so
  // each driver learns the edges of the other side too.
  std::unique_ptr<KROListPtrKROEdge> kept(new KROListPtrKROEdge);
  auto collect = [&](KROListPtrKROTopRibNuplet* list) {
    for (int32_t k = 1; k <= list->Size(); ++k) {
      KROTopRibNuplet* nuplet = (*list)[k];
      if (!nuplet) continue;
      if (auto* edge = dynamic_cast<KROEdge*>(nuplet->GetTrack(1)))
        if (kept->Locate(edge) == 0) kept->Append(edge);
    }
  };
  // Each list's tracks are read before the relimitation ribbon takes its
  // nuplets.
  if (sides != 2)
    for (int32_t i = 0; i < _ribbon->GetNbOfInitialConvexRelimNupletLists(); ++i) {
      KROListPtrKROTopRibNuplet* list = _ribbon->GetInitialConvexRelimNuplet(i);
      if (!list) continue;
      collect(list);
      InitializeOpenOuterRelim(1, list, convex, _relimData->convexType == ClosedOnItself);
    }
  if (sides != 1)
    for (int32_t i = 0; i < _ribbon->GetNbOfInitialConcavRelimNupletLists(); ++i) {
      KROListPtrKROTopRibNuplet* list = _ribbon->GetInitialConcavRelimNuplet(i);
      if (!list) continue;
      collect(list);
      InitializeOpenOuterRelim(-1, list, concave, _relimData->concaveType == ClosedOnItself);
    }
  // Follows the seeding because a side has no macro tool before its first ribbon is made.
  FeedMacroTool(1);
  FeedMacroTool(-1);
  // Each driver receives a list of its own: a copy for the convex one, the original for the
  // concave one. The copy has to come first, since release() leaves kept null.
  if (convex) convex->AddEdgeToKeep(new KROListPtrKROEdge(*kept));
  if (concave) concave->AddEdgeToKeep(kept.release());
}

// Finds neighbouring steps whose drafted faces cross; firsts[i] and seconds[i] form a pair. The
// result is false when there is no pair, and SolveDraftFaces then leaves the skin uncut.
bool KRODrftDomain::SearchInitsForSelfXRibs(std::vector<KROTopRibNuplet*>& firsts,
                                            std::vector<KROTopRibNuplet*>& seconds) {
  firsts.clear();
  seconds.clear();
  if (!_ribbon) RaiseBadTopology();
  const bool neutral = _type == KRODrftRib::NeutralDraft;
  _ribbon->SetSelfXType(neutral ? 0 : 2);
  const int32_t start = _ribbon->GetStartOfRib(), end = _ribbon->GetEndOfRib();
  // A ribbon of one step has no neighbour to cross.
  if (start == end) return false;
  if (neutral) {
    // The support that is not the initial one, out of 1 and 2: 3 - 1 = 2 and 3 - 2 = 1.
    const int other = 3 - _ribbon->GetInitialIndex();
    auto vertexOf = [](const KROSupContact& contact) {
      // A vertex the contact links to is preferred; the end vertex serves when the link cell is
      // missing or is not a vertex.
      auto* link = dynamic_cast<KROVertex*>(contact.GetLinkCell());
      return link ? link : contact.GetEndVertex();
    };
    // Whether the ribbon passes from one step to the next across a sharp
    // corner: both end on one vertex of the other support, rolling on
    // different faces to draft without carrying on from one onto the
    // other.
    auto acrossACorner = [&](KROTopRibNuplet* before, KROTopRibNuplet* after) {
      KROSupContact atEnd, atStart;
      before->GetSupContact(1, 0, other, atEnd);
      after->GetSupContact(-1, 0, other, atStart);
      KROVertex* v = vertexOf(atStart);
      // Two missing vertices would compare equal, so a null one is ruled out first and does not
      // count as a corner.
      return v && v == vertexOf(atEnd);
    };
    // A ribbon closed across a corner between two planes had its faces
    // built closed there: nothing crosses.
    if (_ribbon->IsClosed() == 1 && !_ribbon->IsSmoothlyClosed() && !_ribbon->IsClosedAtACorner()) {
      KROTopRibNuplet* first = _ribbon->GetNuplet(start);
      KROTopRibNuplet* last = _ribbon->GetNuplet(end);
      if (acrossACorner(last, first)) {
        // At the closure the last step comes before the first, so the pair is stored in the
        // ribbon's running order like the pairs found below.
        firsts.push_back(last);
        seconds.push_back(first);
      }
    }
    // Across an inner corner the drafted faces of the two sides cross
    // each other as they do at a closure, unless they are two planes that
    // share the line where they meet.
    for (int32_t j = start; j < end; ++j) {
      KROTopRibNuplet* before = _ribbon->GetNuplet(j);
      KROTopRibNuplet* after = _ribbon->GetNuplet(j + 1);
      const int initial = _ribbon->GetInitialIndex();
      // Four tests let a pair through: the steps roll on different cells of the initial support,
      // no plane corner starts at the second, the ribbon does not simply carry on between them,
      // and both end on one vertex.
      if (before->GetSupp(initial)->GetSuppCell() == after->GetSupp(initial)->GetSuppCell()) continue;
      if (_ribbon->StartsAtAPlaneCorner(j + 1)) continue;
      if (_ribbon->CheckPropagationBetweenAdjacentNuplets(1, before, after)) continue;
      if (!acrossACorner(before, after)) continue;
      firsts.push_back(before);
      seconds.push_back(after);
    }
  } else {
    for (int32_t j = start; j <= end; ++j) {
      KROTopRibNuplet* a = _ribbon->GetNuplet(j);
      // The last step is paired with the first: steps 1 to 4 give the pairs 1-2, 2-3, 3-4 and 4-1.
      KROTopRibNuplet* b = _ribbon->GetNuplet(j == end ? start : j + 1);
      const bool ka = _ribbon->IsSpecialKeepEdge(a), kb = _ribbon->IsSpecialKeepEdge(b);
      // A crossing is looked for only where exactly one of the two is a special keep edge; the
      // special-face test is then put to that one.
      if (ka == kb) continue;
      if (_ribbon->WithSpecialFace(ka ? a : b)) {
        firsts.push_back(a);
        seconds.push_back(b);
      }
    }
  }
  return !firsts.empty();
}

// Runs the skin against one candidate set, or against none when candidates is null. True means the
// driver has received at least one ribbon; false leaves the set unmarked, so it can still be tried
// for the other side.
bool KRODrftDomain::InitializeClosedRelim(int16_t side, KROBlendDrftRlm* relimitation,
                                          KRORelimCandidateFaces* candidates,
                                          std::vector<KRORibMultiInitManager*>* managers, bool closed) {
  if ((side != 1 && side != -1) || !_ribbon || !relimitation) RaiseBadTopology();
  const int k = side == 1 ? 0 : 1;
  KROCreatDrftRlmRibOnClosedRibbon creator(_ribbon, side, closed, _ribTopOp);
  if (KRORlmMacroTool* own = GetRlmMacroTool(side)) creator.SetRlmMacroTool(own);
  // Negating the side gives the opposite one. Its tool may be null, for instance while that side
  // has no ribbon yet.
  creator.SetOtherRlmMacroTool(GetRlmMacroTool(static_cast<int16_t>(-side)));
  creator.SetRuleLine(side == 1 ? _ribbon->GetRuleLineForHighRelim() : _ribbon->GetRuleLineForLowRelim());
  if (candidates) creator.AddRelimCandidates(candidates);
  // Where the driver cut the skin at its crossings, each piece of the skin
  // runs against the relimiting faces on its own.
  KRODrftSelfIntersect* crossings = relimitation->GetDrftSelfIntersect();
  creator.SetSkinCutAtCrossings(crossings && crossings->GetNumberOfSelfRelimRibs() > 0);
  creator.Run();
  std::unique_ptr<KRORlmMacroTool> taken(creator.ReleaseRlmMacroTool());
  if (taken && _ribTopOp) taken->SetRibTopOp(_ribTopOp);
  std::vector<KRORlmRib*> made = creator.ReleaseCreatedRibs();
  if (made.empty()) return false;
  // The macro tool outlives the ribbons: kept before they go anywhere.
  _relimMade[k] = true;
  if (taken) _relimMacroTools[k].push_back(std::move(taken));
  // InitializeFreeRelimitation skips marked sets, so a set used for the convex side, which runs
  // first, is not used again for the concave one.
  if (candidates) candidates->SetHasBeenUsed(true);
  // In this mode all the ribbons are wanted and go to the driver together; in the other one the
  // first is kept and the rest are alternatives that are deleted.
  if (creator.UseInitsContainer()) {
    UseInitsBlendRlmContainer(made, side, relimitation);
    return true;
  }
  KRORlmRib* rib = made.front();
  for (size_t r = 1; r < made.size(); ++r) delete made[r];
  _ribbon->UpdateRibToRelimit(rib);
  relimitation->Append(rib);
  if (closed) relimitation->SetConnexion(rib, rib);
  _relimRibs[k].push_back(rib);
  // Passes the alternative starting lists to a manager that the caller receives. The release()
  // calls hand the arrays over to it, so they are not freed at the end of this block.
  if (managers) {
    int32_t count = 0, firstUsed = -1;
    std::unique_ptr<KRORawCollint> firsts(new KRORawCollint), lasts(new KRORawCollint);
    KROListPtrKROTopRibNuplet* lists = creator.ReleaseInitialRlmNupletsLists(count, firstUsed, *firsts, *lasts);
    KROListPtrKROTopRib others;
    for (KRORlmRib* convex : _relimRibs[0]) others.Append(convex);
    managers->push_back(
        new KRORibMultiInitManager(rib, &others, count, firstUsed, firsts.release(), lasts.release(), lists));
  }
  return true;
}

// Appends several ribbons of one side to the driver and connects them. A temporary driver works
// out which ribbon follows which; the result is kept as positions in the vector and replayed on
// the real driver.
void KRODrftDomain::UseInitsBlendRlmContainer(std::vector<KRORlmRib*>& ribbons, int16_t side,
                                              KROBlendDrftRlm* relimitation) {
  const int k = side == 1 ? 0 : 1;
  // Which ribbon follows which, as a driver of their own joins them.
  std::vector<int> predecessor(ribbons.size(), -1);
  {
    KROBlendRlm scratch(false);
    // Declared after the temporary driver, so it runs before that driver's destructor and empties
    // it; the ribbons are still needed by the real driver.
    KROScopeExit release([&] { scratch.RemoveAll(); });
    // Ribbons that reach no driver go.
    KROScopeExit lost(KROOnError, [&] {
      for (KRORlmRib* rib : ribbons) delete rib;
      ribbons.clear();
    });
    for (KRORlmRib* rib : ribbons) {
      _ribbon->UpdateRibToRelimit(rib);
      scratch.Append(rib);
    }
    // The driver counts ribbons from 1 and the vector from 0, hence the i - 1 below.
    for (int i = 1; i <= static_cast<int>(ribbons.size()); ++i)
      for (int s : {-1, 1}) {
        const int ended = scratch.CheckIfEnded(i, s);
        if (ended == 1 || ended == 4) {
          ribbons[static_cast<size_t>(i - 1)]->UnsetFreeDir(s);
          ribbons[static_cast<size_t>(i - 1)]->SetTouched();
        }
      }
    // Connexions are turned into positions: one from ribbon 0 to ribbon 1 sets predecessor[1] = 0.
    // A ribbon that follows none keeps -1.
    for (int32_t c = 1; c <= scratch.GetNbConnexion(); ++c) {
      KRORlmRib *first = nullptr, *second = nullptr;
      scratch.GetConnexion(c, first, second);
      const auto a = std::find(ribbons.begin(), ribbons.end(), first);
      const auto b = std::find(ribbons.begin(), ribbons.end(), second);
      if (a != ribbons.end() && b != ribbons.end()) predecessor[static_cast<size_t>(b - ribbons.begin())] = static_cast<int>(a - ribbons.begin());
    }
  }
  // All ribbons are appended before any is connected, because a predecessor may come later in the
  // vector: in a ring of three, predecessor[0] is 2.
  for (KRORlmRib* rib : ribbons) {
    _ribbon->UpdateRibToRelimit(rib);
    relimitation->Append(rib);
    _relimRibs[k].push_back(rib);
  }
  for (size_t r = 0; r < ribbons.size(); ++r)
    if (predecessor[r] >= 0) relimitation->SetConnexion(ribbons[static_cast<size_t>(predecessor[r])], ribbons[r]);
}

// Seeds the ribbons that run against free borders, convex side first. It relies on the contact
// stage and the crossings being done: the first marks the lists and tools, the second tells the
// creator whether the skin is already in pieces.
void KRODrftDomain::InitializeFreeRelimitation(int sides, KROBlendDrftRlm* convex, KROBlendDrftRlm* concave,
                                               std::vector<KRORibMultiInitManager*>* managers) {
  InitializeRelimitationData();
  for (int16_t side : {static_cast<int16_t>(1), static_cast<int16_t>(-1)}) {
    if ((side == 1 && sides == 2) || (side == -1 && sides == 1)) continue;
    KROBlendDrftRlm* relimitation = side == 1 ? convex : concave;
    const RelimInitType type = side == 1 ? _relimData->convexType : _relimData->concaveType;
    const bool lists = (side == 1 ? _ribbon->GetNbOfInitialConvexRelimNupletLists()
                                  : _ribbon->GetNbOfInitialConcavRelimNupletLists()) > 0;
    // A ribbon lying completely outside is run against the candidate sets even when it has no
    // initial lists.
    const bool outside = _ribbon->IsRibbonCompletelyOutside();
    auto& outer = _relimData->sets[FreeOuter];
    if (outer.empty()) {
      // With no free outer border there is nothing to run against, so only a start closed by its
      // own lists is tried, without candidates.
      if ((type == ClosedOnItself || type == FromOuterFreeSets) && lists)
        InitializeClosedRelim(side, relimitation, nullptr, managers, false);
    } else if (lists || outside) {
      for (const std::unique_ptr<KRORelimCandidateFaces>& set : outer)
        if (set->GetNumberOfBorderEdges() > 0 && !set->HasBeenUsed())
          InitializeClosedRelim(side, relimitation, set.get(), managers, false);
    }
    // Inner loops are run after the outer ones and with no managers, so no alternative starting
    // lists are kept for them.
    if (lists || outside)
      for (const std::unique_ptr<KRORelimCandidateFaces>& set : _relimData->sets[FreeInner])
        if (set->GetNumberOfBorderEdges() > 0 && !set->HasBeenUsed())
          InitializeClosedRelim(side, relimitation, set.get(), nullptr, false);
  }
  // Repeated after the contact stage because a side may have received its first macro tool just
  // above. The initial steps are completed after that, when the tools know the candidate sets.
  FeedMacroTool(1);
  FeedMacroTool(-1);
  if (convex) convex->CompleteInitialNuplets();
  if (concave) concave->CompleteInitialNuplets();
}

// Makes one ribbon from the part of the outer contact chain that does not touch the neutral faces.
// It gives null unless the ribbon is open, there is no parting, and the outer border is a single
// contact chain with no free one.
KRORlmRib* KRODrftDomain::SeedBeyondContactChain(int16_t side, KROBlendDrftRlm* relimitation) {
  if (!_relimData || !_ribbon || !relimitation || _ribbon->IsClosed() == 1 || _parting) return nullptr;
  const auto& contacts = _relimData->sets[ContactOuter];
  if (contacts.size() != 1 || !_relimData->sets[FreeOuter].empty()) return nullptr;
  // The vertices of the neutral faces.
  std::vector<KROVertex*> neutral;
  for (KROFace* face : _neutralFaces) {
    KROListPtrKROCell edges;
    KROTopTools::GetAllEdges(face, edges);
    for (int32_t e = 1; e <= edges.Size(); ++e) {
      KROVertex *a = nullptr, *b = nullptr;
      static_cast<KROEdge*>(edges[e])->GetVertices(&a, &b);
      for (KROVertex* v : {a, b})
        if (v && std::find(neutral.begin(), neutral.end(), v) == neutral.end()) neutral.push_back(v);
    }
  }
  if (neutral.empty()) return nullptr;
  KRORelimCandidateFaces& chain = *contacts.front();
  KROListPtrKROEdge edges;
  KROListPtrKROFace initial, relim;
  chain.GetListOfBorderEdges(edges);
  chain.GetListOfInitialFaces(initial);
  chain.GetListOfRelimFaces(relim);
  // The three lists are read in parallel below, so differing sizes mean the edges cannot be
  // matched to their faces.
  if (initial.Size() != edges.Size() || relim.Size() != edges.Size()) return nullptr;
  KROTopRibMacroTool* macro = _ribbon->GetMacroTool();
  const int index = _ribbon->GetInitialIndex();
  std::unique_ptr<KRORelimCandidateFaces> beyond(new KRORelimCandidateFaces);
  beyond->SetBody(macro->GetSupportBody(index));
  beyond->SetShell(macro->GetSupportDomain(index));
  for (int32_t e = 1; e <= edges.Size(); ++e) {
    KROVertex *a = nullptr, *b = nullptr;
    edges[e]->GetVertices(&a, &b);
    // One end on a neutral face is enough to leave the edge out; what remains is the part of the
    // chain clear of the neutral element.
    if (std::find(neutral.begin(), neutral.end(), a) != neutral.end() ||
        std::find(neutral.begin(), neutral.end(), b) != neutral.end())
      continue;
    beyond->AddBorderElement(edges[e], initial[e], relim[e], nullptr);
  }
  if (beyond->GetNumberOfBorderEdges() == 0) return nullptr;
  beyond->SortBorderElements(1);
  const int before = relimitation->GetNumberOfRibs();
  // The plain pointer is taken before the move empties the owner. _beyondSets keeps the set alive
  // for the tools that are given its address, and holds it before the creator runs.
  KRORelimCandidateFaces* set = beyond.get();
  _beyondSets.push_back(std::move(beyond));
  if (!InitializeClosedRelim(side, relimitation, set, nullptr, false)) return nullptr;
  // Exactly one ribbon must have been added. Numbering starts at 1, so with 2 ribbons before, the
  // new one is number 3.
  if (relimitation->GetNumberOfRibs() != before + 1) return nullptr;
  return relimitation->GetRlmRib(before + 1);
}

// The order matters. Contact ribbons come first because the crossings are solved with their
// tracks; the crossings come before the free stage, which asks whether the skin is in pieces; ends
// are joined last, when both kinds of ribbon exist. Both drivers must be given whatever sides
// says, as the last loop calls GetSide on each.
void KRODrftDomain::Relimitation(int sides, KROBlendDrftRlm* convex, KROBlendDrftRlm* concave,
                                 std::vector<KRORibMultiInitManager*>* managers) {
  FreeRelimitationData();
  InitializeRelimitationData();
  InitializeContactRelimitation(sides, convex, concave);
  SolveDraftFaces(convex, concave);
  InitializeFreeRelimitation(sides, convex, concave, managers);
  for (KROBlendDrftRlm* relimitation : {convex, concave})
    JoinAtSelfRelimitation(relimitation, GetRlmMacroTool(relimitation->GetSide()), _creationBody);
}

// Cuts the skin once with both drivers, then repairs the supports and registers the cut tracks as
// stopping edges. Without crossing pairs it returns before needing either the drivers or the skin.
void KRODrftDomain::SolveDraftFaces(KROBlendDrftRlm* convex, KROBlendDrftRlm* concave) {
  std::vector<KROTopRibNuplet*> firsts, seconds;
  if (!SearchInitsForSelfXRibs(firsts, seconds)) return;
  if (!convex || !concave) (new TopologicalOperatorsInternalError(0x20002))->Throw(__FILE__, __LINE__, nullptr);
  for (KROBlendDrftRlm* relimitation : {convex, concave}) {
    relimitation->SetDrftRib(_ribbon);
    relimitation->RelimitSelfIntersectingPairs(firsts, seconds);
  }
  if (!_skin) RaiseBadTopology();
  KROBlendRlm* both[2] = {convex, concave};
  DisconnectionShell(_skin, _creationBody, both, 2, nullptr, nullptr, nullptr, _journal, 0, 0, nullptr);
  // Must come between the cut and the stopping edges: the hinge search matches faces by pointer,
  // so the relimitation steps and the self-relimitation steps must already name the new faces.
  MajSkinAndNuplets(convex, concave);
  for (KROBlendDrftRlm* relimitation : {convex, concave})
    StopAtSelfRelimitation(relimitation, GetRlmMacroTool(relimitation->GetSide()));
}

// Puts the steps back in agreement with the skin after the cut. A skin face with a relimitation
// track on its loop takes over that step's support; a face with none is removed. The pairs of old
// and new faces are then applied to the self-relimitation ribbons and to the draft ribbon.
void KRODrftDomain::MajSkinAndNuplets(KROBlendDrftRlm* convex, KROBlendDrftRlm* concave) {
  if (!convex || !concave) (new TopologicalOperatorsInternalError(0x20002))->Throw(__FILE__, __LINE__, nullptr);
  if (!_skin || !_ribbon) RaiseBadTopology();
  // The skin tracks of every relimitation step, convex first.
  std::vector<std::pair<KROEdge*, KROTopRibNuplet*>> tracks;
  for (KROBlendDrftRlm* relimitation : {convex, concave})
    for (int r = 1; r <= relimitation->GetNumberOfRibs(); ++r) {
      KRORlmRib* ribbon = relimitation->GetRlmRib(r);
      for (int32_t j = 1; ribbon && j <= ribbon->GetNbNuplets(); ++j) {
        auto* nuplet = dynamic_cast<KRORlmNuplet*>(ribbon->GetNuplet(j));
        const int skin = nuplet ? nuplet->GetSkinIndex() : 0;
        if (skin < 1 || skin > nuplet->GetDimension()) continue;
        if (auto* edge = dynamic_cast<KROEdge*>(nuplet->GetTrack(skin))) tracks.emplace_back(edge, nuplet);
      }
    }
  std::vector<KROFace*> oldFaces, newFaces;
  KROListPtrKROCell bad;
  for (int32_t u = 1; u <= _skin->GetNbCellUses(); ++u) {
    KROCell* cell = _skin->GetCell(u);
    if (!cell || cell->GetDimension() != 2)
      (new TopologicalOperatorsInternalError(0x20002))->Throw(__FILE__, __LINE__, nullptr);
    auto* face = static_cast<KROFace*>(cell);
    const KROListPtrKROCell loop = GetPseudoLoop(face);
    const std::pair<KROEdge*, KROTopRibNuplet*>* found = nullptr;
    // The first track found on the loop decides, so a convex step takes precedence over a concave
    // one.
    for (const auto& track : tracks)
      if (loop.Locate(track.first) != 0) {
        found = &track;
        break;
      }
    if (!found) {
      bad.Append(face);
      continue;
    }
    auto* nuplet = static_cast<KRORlmNuplet*>(found->second);
    KROTopRibSupport* support = nuplet->GetSupp(nuplet->GetSkinIndex());
    KROCell* former = support ? support->GetSuppCell() : nullptr;
    // A face the cut left unchanged is still the step's support and makes no pair.
    if (former && former->GetDimension() == 2 && former != face) {
      support->SetSuppCell(face);
      oldFaces.push_back(static_cast<KROFace*>(former));
      newFaces.push_back(face);
    }
  }
  // The faces are removed after the walk over the skin, since removing them during it would shift
  // the cells being counted.
  if (bad.Size() > 0) {
    KROListPtrKROEdge keep;
    RemoveBadFaces(_creationBody, _skin, nullptr, nullptr, 0, _journal, keep, nullptr, &bad, 0);
  }
  // The self-relimitation ribbons run on the skin faces as they were
  // before the cut: they follow them onto the faces that replace them.
  for (KROBlendDrftRlm* relimitation : {convex, concave}) {
    KRODrftSelfIntersect* analysis = relimitation->GetDrftSelfIntersect();
    for (int i = 1; analysis && i <= analysis->GetNumberOfSelfRelimRibs(); ++i) {
      KRORlmRib* ribbon = analysis->GetSelfRelimRib(i);
      for (int32_t j = 1; ribbon && j <= ribbon->GetNbNuplets(); ++j) {
        KROTopRibNuplet* nuplet = ribbon->GetNuplet(j);
        for (int32_t k = 1; nuplet && k <= nuplet->GetDimension(); ++k) {
          KROTopRibSupport* support = nuplet->GetSupp(k);
          KROCell* cell = support ? support->GetSuppCell() : nullptr;
          // The two lists run in parallel, so the position in one is the position in the other. If
          // a former face appears twice because two pieces replaced it, the first piece found is
          // used.
          const auto at = std::find(oldFaces.begin(), oldFaces.end(), cell);
          if (at != oldFaces.end()) support->SetSuppCell(newFaces[static_cast<size_t>(at - oldFaces.begin())]);
        }
      }
    }
  }
  _ribbon->MajDraftFacesForRelim(oldFaces, newFaces);
}
