// Propagation of a ribbon at its ends: the candidate supports next to the
// end nuplet's contacts, the step that solves a new nuplet on them and
// attaches the first continuous solution, the closure of the ribbon on
// itself and the guard against endless repetition.
#include <memory>
#include <vector>

#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KRODistanceOperators.h"
#include "KROEdgeCurve.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KRORibErrors.h"
#include "KRORibbonTolerances.h"
#include "KROGeoFactory.h"
#include "KROPoint.h"
#include "KROSupContact.h"
#include "KROTopRib.h"
#include "KROTopRibGeoNuplet.h"
#include "KROTopRibMacroTool.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibNupletCand.h"
#include "KROTopRibSupport.h"
#include "KROTopRibTool.h"
#include "KROTopSharpness.h"
#include "KROTopTools.h"
#include "KROTopologicalUtilities.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"

namespace {

// Endless repetition, a bumper query on a support that is no edge.
constexpr unsigned int kRibInternal = 0x20006;
// Repeated steps allowed after a repetition is first seen.
constexpr int32_t kMaxRepeatedSteps = 17;
// Answer of the continuity tests for a smooth joint.
constexpr int kContinuous = 2;
// Macro tool propagation type that refuses non-smooth passages.
constexpr int kSmoothOnly = 2;
// Solution flag of a support whose track runs along a cutting edge.
constexpr int kAlongCutting = KRORibSolAlong;
// Default solution type that stops the fallbacks of a step.
constexpr int kUnknownType = KRORibSolUnknown;

// A face track ending within its face, on none of its boundary cells (a
// face closing on a seam, whose section comes in several curves): the
// support goes on over the same face.
bool EndsWithinItsFace(const KROSupContact& contact) {
  KROCell* base = contact.GetBaseCell();
  KROCell* track = contact.GetTrackCell();
  return !contact.GetLinkCell() && contact.GetEndVertex() && base && base->GetDimension() == 2 && track &&
         track->GetDimension() == 1;
}

// The vertex of its edge support at which a track along the edge ends,
// when the contact names no link or the edge itself: the track's cut by the
// edge support makes a vertex of its own there that records no cell it lies
// on, so it is read as lying on the edge's vertex within ten resolutions.
KROVertex* EdgeVertexAtEnd(const KROSupContact& contact, double resolution) {
  KROCell* base = contact.GetBaseCell();
  KROVertex* end = contact.GetEndVertex();
  if ((contact.GetLinkCell() && contact.GetLinkCell() != base) || !end || !end->GetPoint() || !base ||
      base->GetDimension() != 1)
    return nullptr;
  KROVertex* ends[2] = {nullptr, nullptr};
  static_cast<KROEdge*>(base)->GetVertices(&ends[0], &ends[1]);
  for (KROVertex* v : ends)
    if (v && (v == end || (v->GetPoint() && v->GetPoint()->GetMathPoint().DistanceTo(end->GetPoint()->GetMathPoint()) <=
                                                 KRORibCoincidenceFactor * resolution)))
      return v;
  return nullptr;
}

// Whether the point lies on the curve within the resolution, over its
// maximal limits.
bool OnCurve(KROGeoFactory* f, const KROMathPoint& x, KROCurve* curve) {
  KROCrvLimits max;
  curve->GetMaxLimits(max);
  KRODistanceMinPtCrv distance(f, x, curve, &max);
  distance.Run();
  return distance.GetNumberOfSolutions() > 0 && distance.GetDistance(1) <= f->GetResolution(0);
}

// A point of the edge at a share of the way between its vertices.
bool PointOfEdge(KROEdge* edge, double share, KROMathPoint& x) {
  KROCrvParam a, b;
  KROEdgeCurve* curve = edge ? edge->GetCurve() : nullptr;
  if (!curve || !edge->GetVerticesParamsOnEdgeCurve(&a, &b)) return false;
  x = curve->EvalPoint(KROCrvParam(a.GetParam() + share * (b.GetParam() - a.GetParam()), curve));
  return true;
}

// Whether two edges carry one curve: the same edge curve, or the second's
// curve (over its maximal limits) holds the first edge's ends and middle.
bool CarrySameCurve(KROGeoFactory* f, KROEdge* a, KROEdge* b) {
  if (!a || !b || !a->GetCurve() || !b->GetCurve()) return false;
  if (a->GetCurve() == b->GetCurve()) return true;
  for (double share : {0.0, 0.5, 1.0}) {
    KROMathPoint x;
    if (!PointOfEdge(a, share, x) || !OnCurve(f, x, b->GetCurve())) return false;
  }
  return true;
}

void FreeLists(KROListPtrKROTopRibNuplet*& lists, int32_t& count) {
  for (int32_t j = 0; lists && j < count; ++j)
    for (int32_t p = 1; p <= lists[j].Size(); ++p) delete lists[j][p];
  delete[] lists;
  lists = nullptr;
  count = 0;
}

}  // namespace

// ------------------------------------------------------------ the loop

unsigned char KROTopRib::ContinueRibbon(int d, int m) {
  LoopGuard guard;
  unsigned char added = 0;
  while (GetNewNuplets(d, m) != 0) {
    added = 1;
    if (m == 1) break;
    CheckInfiniteLoop(d, guard);
  }
  return added;
}

unsigned char KROTopRib::StepOver(int d, int count) {
  unsigned char added = 0;
  for (int k = 0; k < count; ++k) {
    if (GetNewNuplets(d, 0) == 0) break;
    added = 1;
  }
  return added;
}

void KROTopRib::CheckInfiniteLoop(int d, LoopGuard& guard) {
  const int32_t current = GetEndNupletIndex(d);
  if (current < 1 || current > _nuplets.Size()) return;
  if (guard.repeated == 0) {
    guard.endAtFind = current;
    const int32_t from = GetEndNupletIndex(-d);
    if (from < 1) return;
    KROTopRibGeoNuplet* before = nullptr;
    for (int32_t k = from; k != current; k += d) {
      KROTopRibNuplet* n = _nuplets[k];
      KROTopRibGeoNuplet* geo = n ? n->GetGeoNuplet() : nullptr;
      const bool sameSolution = k != from && geo && geo == before;
      before = geo;
      if (sameSolution || CompareNuplets(k, current)) continue;
      guard.repeated = k;
      guard.count = 1;
      return;
    }
    return;
  }
  const int32_t partner = current - guard.endAtFind + guard.repeated;
  if (partner >= 1 && partner <= _nuplets.Size() && !CompareNuplets(current, partner)) {
    if (guard.count >= kMaxRepeatedSteps) KRO_RIB_RAISE(kRibInternal);
    ++guard.count;
  } else {
    guard.repeated = 0;
  }
}

unsigned char KROTopRib::CompareNuplets(int32_t first, int32_t second) {
  if (first == second) return 0;
  KROTopRibNuplet* a = GetNuplet(first);
  KROTopRibNuplet* b = GetNuplet(second);
  if (a == b) return 0;
  for (int32_t k = 1; k <= a->GetDimension(); ++k) {
    if (k > b->GetDimension()) return 1;
    KROTopRibSupport* sa = a->GetSupp(k);
    KROTopRibSupport* sb = b->GetSupp(k);
    if (sa != sb && !sa->IsEquivalentTo(*sb)) return 1;
  }
  return 0;
}

int32_t KROTopRib::GetNewNuplets(int d, int m) {
  if (d != 1 && d != -1) KRO_RIB_RAISE(KRORibBadDirection);
  int32_t E = GetEndNupletIndex(d);
  if (E < 1 || CheckIfEnded(d, m, E)) return 0;
  if (m == 1) {
    ExtrapolWithExtraNuplets(d);
    E = GetEndNupletIndex(d);
  }
  KROTopRibMacroTool* macro = GetMacroTool();
  if (!macro) ThrowInternalError();
  int32_t result = 0;
  bool retried = false;
  bool retry = false;
  for (;;) {
    KROTopRibNuplet* end = _nuplets[E];
    const int32_t n = end->GetDimension();
    KROTopRibNupletCand* candidates = GetSupportCandidates(d, m, end);
    KROTopRibSupport** tuple = nullptr;
    bool drawn = candidates && candidates->GetNextCandidate(tuple);
    KROTopRibNuplet* candidate = nullptr;
    KROListPtrKROTopRibNuplet* lists = nullptr;
    int32_t count = 0;
    bool fresh = false;
    int32_t chosenList = -1, chosenPos = 0, attach = 0;
    KROTopRibNupletConnexion* connexion = nullptr;
    while ((drawn || retry) && chosenList < 0 && result == 0) {
      if (!retry) {
        KROTopRibTool* tool = macro->GetTool(tuple, n);
        if (candidate && candidate->GetTool() != tool) {
          delete candidate;
          candidate = nullptr;
        }
        tool->Clear();
        tool->SetPrevNuplet(end);
        if (!candidate) {
          candidate = tool->CreateNuplet(tuple, n);
        } else {
          for (int32_t k = 0; k < n; ++k)
            if (tuple[k]) candidate->SetSupport(k + 1, tuple[k]);
        }
        candidate->SetTool(tool);
        result = AddSolIfFound(d, E, candidate);
        if (result != 0) break;
        candidate->ComputeNuplets(d, count, lists);
        fresh = true;
      } else {
        delete candidate;
        candidate = end;
        // The solutions kept from a step in the other direction run the
        // other way: read in the sense of this step, the piece reached first
        // is the one continuing the end, the pieces before it lie behind.
        OrderLastSolFor(d);
        lists = _lastSol;
        count = _nbLastSol;
        fresh = false;
      }
      // The first continuous nuplet of each list; the last list with one
      // wins.
      for (int32_t j = 0; j < count; ++j) {
        for (int32_t p = 1; p <= lists[j].Size(); ++p) {
          KROTopRibNuplet* x = lists[j][p];
          if (!x || !x->IsSolOk(candidate, false)) continue;
          KROTopRibNupletConnexion* joint = nullptr;
          const int32_t at = AdvCheckContinuity(E, d, 3, x, joint);
          if (at == 0) {
            delete joint;
            continue;
          }
          x->SetSolType(*candidate);
          delete connexion;
          connexion = joint;
          chosenList = j;
          chosenPos = p;
          attach = at;
          break;
        }
      }
      if (chosenList >= 0) break;
      delete connexion;
      connexion = nullptr;
      if (fresh) FreeLists(lists, count);
      lists = nullptr;
      count = 0;
      if (retry) {
        retry = false;
        break;
      }
      drawn = candidates->GetNextCandidate(tuple);
      if (!drawn && FindOtherCandidates(d, m, E)) drawn = candidates->GetNextCandidate(tuple);
    }
    if (chosenList >= 0) {
      KROListPtrKROTopRibNuplet& chosen = lists[chosenList];
      KROTopRibNuplet* x = chosen[chosenPos];
      for (int32_t p = chosenPos - 1; p >= 1; --p) {
        if (chosen[p]) x->SetExtraNuplet(-d, chosen[p]);
        chosen[p] = nullptr;
      }
      result = InsertAt(attach, d, connexion, chosen, chosenPos, chosen.Size());
      connexion = nullptr;
      chosen.RemoveAll();
      if (fresh) {
        SetLastSolNuplet(lists, count, true, d);
        lists = nullptr;
        count = 0;
      } else if (GetNbLastSolNuplet() == 0) {
        RemoveLastSolNuplet();
      }
    }
    delete connexion;
    if (fresh) FreeLists(lists, count);
    if (candidate != end) delete candidate;
    if (result != 0 || macro->GetDefaultTypeSol() == kUnknownType) break;
    int32_t first = 0, last = 0;
    GetConfusedPart(d, E, first, last);
    if (d * last >= d * first) {
      E += d;
      continue;
    }
    E = GetEndNupletIndex(d);
    const int32_t next = E + d;
    if (next >= 1 && next <= _nuplets.Size() && _nuplets[next]) {
      KROTopRibNuplet* beyond = _nuplets[next];
      if (!(_nuplets[E]->GetSolType() & KRORibSolUnknown) && beyond->IsSolOk(_nuplets[E], false)) {
        TransferComplementData(d, _nuplets[E], beyond);
        SetEndOfRib(next, d);
        UpdateLocation(d, next);
        return next;
      }
    }
    if (_lastSol && GetNbLastSolNuplet() > 0 && !retried) {
      retried = true;
      retry = true;
      continue;
    }
    break;
  }
  return result;
}

void KROTopRib::RemoveUnusedNuplets(int d) {
  for (int end : {-1, 1}) {
    if (d != 0 && d != end) continue;
    const int32_t at = GetEndNupletIndex(end);
    if (at < 1 || at > _nuplets.Size() || !_nuplets[at]) continue;
    // The nuplet beyond, which becomes an extra nuplet, takes the pieces
    // beyond the cut when it shared the end nuplet's track (after a split),
    // so that it never keeps a track the cut replaced.
    const int32_t next = at + end;
    _nuplets[at]->TrimTracks(end, next >= 1 && next <= _nuplets.Size() ? _nuplets[next] : nullptr);
    RemoveFrom(at, end, true);
  }
  if (d == 0)
    for (int32_t i = GetEndNupletIndex(-1); i >= 1 && i <= GetEndNupletIndex(1); ++i)
      if (KROTopRibNuplet* n = GetNuplet(i)) n->RemoveExtraNuplets();
  RemoveLastSolNuplet();
}

unsigned char KROTopRib::CanContinue(int d) {
  KROTopRibNuplet* end = GetEndNuplet(d);
  if (!end) return 0;
  if (HasCandidate(d, 0, end)) return 1;
  const int32_t next = GetEndNupletIndex(d) + d;
  if (next < 1 || next > _nuplets.Size() || !_nuplets[next]) return 0;
  return (_nuplets[next]->GetSolType() & (KRORibSolInside | KRORibSolAlong)) ? 1 : 0;
}

unsigned char KROTopRib::HasCandidate(int d, int m, KROTopRibNuplet* nuplet) {
  KROTopRibNupletCand* c = nuplet ? GetSupportCandidates(d, m, nuplet) : nullptr;
  return c && c->HasCandidate() ? 1 : 0;
}

// ------------------------------------------------------------ candidates

KROTopRibNupletCand* KROTopRib::GetSupportCandidates(int d, int m, KROTopRibNuplet* nuplet) {
  KROTopRibNupletCand* candidates = nuplet->GetNupletCand(d);
  if (!candidates || candidates->IsUpToDate(m)) return candidates;
  for (int32_t k = 1; k <= nuplet->GetDimension(); ++k) {
    KROTopRibSupCand* set = nuplet->GetSupCand(d, k);
    KROSupContact contact;
    nuplet->GetSupContact(d, m, k, contact);
    if (set && ((!set->IsUpToDate(m) && (contact.GetContactType() != KROContactNone || EndsWithinItsFace(contact) ||
                                         EdgeVertexAtEnd(contact, GetFactory()->GetResolution(0)))) ||
                m == 1))
      GetSupportCandidates(d, m, nuplet, contact, k, set);
  }
  candidates->Lock(m);
  return candidates;
}

void KROTopRib::GetSupportCandidates(int d, int m, KROTopRibNuplet* nuplet, const KROSupContact& given,
                                     int32_t k, KROTopRibSupCand* set) {
  KROTopRibMacroTool* macro = GetMacroTool();
  if (!macro->HasToPropag(k)) return;
  // A track along an edge support ending at one of the edge's vertices
  // leaves through that vertex.
  KROSupContact atVertex;
  if (KROVertex* v = EdgeVertexAtEnd(given, GetFactory()->GetResolution(0)))
    atVertex = KROSupContact(given.GetEndVertex(), v, given.GetTrackCell(), given.GetBaseCell(),
                             (given.GetContactType() & ~KROContactOnBase) | KROContactOnLink);
  if (atVertex.GetLinkCell()) {
    nuplet->SetLinkCell(d, atVertex.GetLinkCell(), k);
    nuplet->SetContactType(d, atVertex.GetContactType(), k);
  }
  const KROSupContact& contact = atVertex.GetLinkCell() ? atVertex : given;
  KROTopRibSupport* current = nuplet->GetSupp(k);
  KROCell* link = contact.GetLinkCell();
  KROCell* own = current->GetSuppCell();
  const int type = contact.GetContactType();
  KROListPtrKROCell edges, faces, aroundEdges;
  KROBody* body = nuplet->GetSupportBody(k);
  // A track that lies on its support cell (the cell itself, or a cell the
  // kernel records as lying on it) keeps that support first: the set is
  // frozen.
  if (KROCell* track = contact.GetTrackCell(); track && own && set) {
    bool on = track == own;
    if (!on) {
      KROListPtrKROCell under;
      KROTopologicalOperator op(nuplet->GetFactory(), nullptr, nuplet->GetCreationBody());
      op.GetAllCellSupports(track, under);
      on = under.Locate(own) != 0;
    }
    if (on) set->Freeze();
  }
  // A track along an edge passing on at the link vertex to an edge of the
  // same curve keeps its support: the set is frozen.
  if (link && link->GetDimension() == 0 && (type & KROContactOnLink) && set &&
      macro->GetSideToKeep(k) != 2 && (current->GetSolType() & kAlongCutting)) {
    KROSupContact onward = contact;
    KROEdge* along = nullptr;
    int sense = 0;
    if (FindEdgeAsLink(d, nuplet, k, macro->GetSideToKeep(k), onward, &sense, &along) && along &&
        CarrySameCurve(GetFactory(), along, static_cast<KROEdge*>(onward.GetLinkCell())))
      set->Freeze();
  }
  // Whether no other face of the support's domain lies across these faces
  // (those an edge of the support's face bounds).
  auto bordersNothing = [&](const KROListPtrKROCell& across) {
    for (int i = 1; i <= across.Size(); ++i)
      if (across[i] && across[i] != own && macro->IsInGoodDomain(k, across[i])) return false;
    return true;
  };
  // The link lies on a free border of the support's face: the link edge,
  // or an edge of the face through the link vertex, bounds no other face.
  bool onFreeBorder = false;
  if (link && link->GetDimension() == 1 && (type & (KROContactOnLink | KROContactOnBase)) && body) {
    // Across the link edge: the faces it bounds in the support body (the
    // tool's walk across the edge, which adds the parting element's
    // candidates there).
    KROEdge* edge = static_cast<KROEdge*>(link);
    KROFace* ownFace = own && own->GetDimension() == 2 ? static_cast<KROFace*>(own) : nullptr;
    KROListPtrKROCell across;
    if (KROTopRibTool* tool = nuplet->GetTool())
      tool->GetAdjacentCells(body, edge, ownFace, across, faces);
    else
      edge->GetBnddFaces(body, faces);
    if (CanAcceptCandidate(edge) && ownFace) edges.Append(edge);
    for (int i = 1; i <= across.Size(); ++i)
      if (across[i] != edge && across[i] && edges.Locate(across[i]) == 0 &&
          CanAcceptCandidate(static_cast<KROEdge*>(across[i])))
        edges.Append(across[i]);
    onFreeBorder = bordersNothing(faces);
  } else if (link && link->GetDimension() == 0 && (type & KROContactOnLink) && body && own &&
             own->GetDimension() == 2) {
    // Around the link vertex: the faces across the edges of the face
    // through it, then every other face round the vertex (the tool's walk),
    // so that a face the support only touches at the vertex is reached too.
    KROVertex* vertex = static_cast<KROVertex*>(link);
    KROListPtrKROCell through;
    KROTopTools::GetBnddEdgesOnFace(vertex, static_cast<KROFace*>(own), through);
    for (int i = 1; i <= through.Size(); ++i) {
      KROListPtrKROCell across;
      static_cast<KROEdge*>(through[i])->GetBnddFaces(body, across);
      for (int j = 1; j <= across.Size(); ++j)
        if (across[j] != own && faces.Locate(across[j]) == 0) faces.Append(across[j]);
      if (CanAcceptCandidate(static_cast<KROEdge*>(through[i]))) edges.Append(through[i]);
      if (bordersNothing(across)) onFreeBorder = true;
    }
    if (KROTopRibTool* tool = nuplet->GetTool()) {
      KROListPtrKROCell around;
      tool->GetAdjacentCells(body, vertex, true, nullptr, static_cast<KROFace*>(own), false, k, aroundEdges, around);
      for (int i = 1; i <= around.Size(); ++i)
        if (around[i] && around[i] != own && faces.Locate(around[i]) == 0) faces.Append(around[i]);
    }
  } else if (link && link->GetDimension() == 0 && (type & KROContactOnLink) && body && own &&
             own->GetDimension() == 1) {
    // An edge support round its link vertex: the faces and edges of the
    // tool's walk round the vertex; the edges the ribbon admits as
    // candidates of their own come first.
    if (KROTopRibTool* tool = nuplet->GetTool()) {
      KROListPtrKROCell around;
      tool->GetAdjacentCells(body, static_cast<KROVertex*>(link), true, static_cast<KROEdge*>(own), nullptr, false, k,
                             aroundEdges, around);
      for (int i = 1; i <= around.Size(); ++i)
        if (around[i] && faces.Locate(around[i]) == 0) faces.Append(around[i]);
      for (int i = 1; i <= aroundEdges.Size(); ++i)
        if (aroundEdges[i] && aroundEdges[i] != own && CanAcceptCandidate(static_cast<KROEdge*>(aroundEdges[i])))
          edges.Append(aroundEdges[i]);
    }
  }
  for (int i = 1; i <= edges.Size(); ++i) {
    int orientation = 0;
    if (!IsNextRolling(d, nuplet, k, contact, edges[i], 0, orientation)) continue;
    set->AddIfNew(new KROTopRibSupport(edges[i], (orientation ? orientation : 1) * current->GetOrientation(),
                                       current->GetSupportType(), current->GetSolType()),
                  false);
  }
  // Whether the macro tool admits the candidate for support k, met from
  // the support's cell through the link (support domain, additional
  // domain, parting element).
  auto inGoodDomain = [&](KROCell* candidate) {
    bool inDomain = false;
    return macro->IsInGoodDomain(k, candidate, own, link, inDomain);
  };
  for (int i = 1; i <= faces.Size(); ++i) {
    KROCell* face = faces[i];
    if (!face || !IsValidAsNext(k, current, contact, face) || !inGoodDomain(face)) continue;
    int orientation = 0;
    if (!IsNextRolling(d, nuplet, k, contact, face, 0, orientation)) continue;
    // A passage whose sense the kernel cannot tell keeps the support's.
    const int sense = orientation != 0 ? orientation : 1;
    set->AddIfNew(new KROTopRibSupport(face, sense * current->GetOrientation(), current->GetSupportType(),
                                       current->GetSolType()),
                  false);
  }
  // The edges round a link vertex that carry the support on (an edge
  // support of kind 2, an edge the macro tool types, or a support domain of
  // edges), each in the support's sense of travel along it.
  if (link && link->GetDimension() == 0) {
    KRODomain* domain = macro->GetSupportDomain(k);
    const bool wire = macro->GetSupportType(k) != 0 && domain && domain->GetLowDimension() == 1;
    for (int i = 1; i <= aroundEdges.Size(); ++i) {
      KROCell* edge = aroundEdges[i];
      if (!edge || edges.Locate(edge) != 0 || !IsValidAsNext(k, current, contact, edge) || !inGoodDomain(edge))
        continue;
      if (!((current->GetSupportType() == 2 && own && own->GetDimension() == 1) || macro->GetCellType(edge) != 0 ||
            wire))
        continue;
      int orientation = 0;
      if (!IsNextRolling(d, nuplet, k, contact, edge, 0, orientation)) continue;
      set->AddIfNew(new KROTopRibSupport(edge, (orientation ? orientation : 1) * current->GetOrientation(),
                                         current->GetSupportType(), current->GetSolType()),
                    false);
    }
  }
  // A face support that is not stopped by free edges goes on past a free
  // border reached at an edge or a vertex: the support itself, outside its
  // face, which the candidate set switches to the face's complement across
  // the link cell. A support already switched goes no further.
  if (onFreeBorder && (type & KROContactOnLink) && own && own->GetDimension() == 2 && !current->GetComplFace() &&
      (current->GetSolType() & KRORibSolInside) && !macro->IsStoppedByFreeEdge(k))
    set->AddIfNew(new KROTopRibSupport(own, current->GetOrientation(), current->GetSupportType(), KRORibSolOutside),
                  false);
  const bool within = EndsWithinItsFace(contact) && own && macro->IsInGoodDomain(k, own);
  if (within)
    set->AddIfNew(new KROTopRibSupport(own, current->GetOrientation(), current->GetSupportType(), current->GetSolType()),
                  false);
  if (m == 1 && ((type & KROContactOnLink) || !(current->GetSolType() & KRORibSolInside)))
    set->AddIfNew(KROTopRibSupport::Create(*current, contact), false);
  if (link || within) set->Lock(m);
}

bool KROTopRib::FindEdgeAsLink(int a, KROTopRibNuplet* nuplet, int32_t s, int16_t b, KROSupContact& contact,
                               int* orientation, KROEdge** edge) {
  if (edge) *edge = nullptr;
  KROCell* link = contact.GetLinkCell();
  KROCell* track = contact.GetTrackCell();
  if (!nuplet || !(contact.GetContactType() & KROContactOnLink) || !link || link->GetDimension() != 0 || !track ||
      track->GetDimension() != 1)
    return false;
  KROVertex* v = static_cast<KROVertex*>(link);
  KROTopRibSupport* support = nuplet->GetSupp(s);
  KROTopRibTool* tool = nuplet->GetTool();
  if (!support || !tool) return false;
  KROGeoFactory* f = nuplet->GetFactory();
  KROCell* base = contact.GetBaseCell();
  KROFace* face = base && base->GetDimension() == 2 ? static_cast<KROFace*>(base) : nullptr;
  // The edge the track runs along through the vertex.
  KROEdge* along = nullptr;
  if ((support->GetSolType() & kAlongCutting) && face) {
    KROListPtrKROCell under;
    KROTopologicalOperator op(f, nullptr, tool->GetCreationBody());
    op.GetAllCellSupports(track, under);
    for (int i = 1; i <= under.Size() && !along; ++i) {
      if (!under[i]) ThrowInternalError();
      if (under[i]->GetDimension() == 1 && v->IsOnBorder(under[i])) along = static_cast<KROEdge*>(under[i]);
    }
    // A track the kernel records on no cell (made by the family on its own
    // curve): the edge of the face through the vertex whose curve holds it.
    if (!along && under.Size() == 0) {
      KROListPtrKROCell through;
      KROTopTools::GetBnddEdgesOnFace(v, face, through);
      for (int i = 1; i <= through.Size() && !along; ++i)
        if (CarrySameCurve(f, static_cast<KROEdge*>(track), static_cast<KROEdge*>(through[i])))
          along = static_cast<KROEdge*>(through[i]);
    }
    if (edge) *edge = along;
  } else if ((support->GetSolType() & kAlongCutting) && base && base->GetDimension() == 1) {
    along = static_cast<KROEdge*>(base);
  }
  // The faces examined, each with its sign.
  KROBody* body = nuplet->GetSupportBody(s);
  KROTopRibMacroTool* macro = tool->GetMacroTool();
  KRODomain* domain = macro->GetSupportDomain(s);
  std::vector<std::pair<KROFace*, int>> examined;
  if (along) {
    KROListPtrKROCell faces;
    along->GetBnddFaces(body, faces);
    for (int i = 1; i <= faces.Size(); ++i) {
      if (!faces[i] || (domain && !domain->Owns(faces[i]))) continue;
      if (support->GetComplFace() && faces[i] == support->GetInitialFace()) continue;
      examined.push_back({static_cast<KROFace*>(faces[i]), 0});
    }
  }
  if (examined.empty() && face) {
    if (support->GetComplFace() && support->GetInitialFace())
      examined.push_back({support->GetInitialFace(), -1});
    else
      examined.push_back({face, 1});
  }
  for (const auto& [candidate, sign] : examined) {
    int sigma = sign != 0 ? sign : 1;
    if (sign == 0 && candidate != face) {
      if (face) {
        sigma = KROTopTools::GetGoodOrientation(face, candidate, along);
      } else {
        int16_t side = 0;
        along->IsOnBorder(candidate, &side);
        sigma = side == b ? -1 : 1;
      }
    }
    const int target = sigma * support->GetOrientation() * -b;
    KROListPtrKROCell through;
    KROTopTools::GetBnddEdgesOnFace(v, candidate, through);
    KROEdge* found = nullptr;
    for (int i = 1; i <= through.Size(); ++i) {
      KROEdge* e = static_cast<KROEdge*>(through[i]);
      if (e == along) continue;
      int16_t use = 0;
      e->IsOnBorder(candidate, &use);
      KROVertex *start = nullptr, *stop = nullptr;
      e->GetVertices(&start, &stop);
      const int sense = (a == 1 ? start : stop) == v ? use : -use;
      if (sense != target) continue;
      if (found) KRO_RIB_RAISE(kRibInternal);
      found = e;
    }
    if (!found) continue;
    contact = KROSupContact(v, found, track, candidate, contact.GetContactType());
    if (orientation) *orientation = sigma;
    return true;
  }
  return false;
}

unsigned char KROTopRib::FindOtherCandidates(int d, int m, int32_t end) {
  KROTopRibNuplet* n = GetNuplet(end);
  double gapMax = 0.0;
  if (!n || !n->GetGapMax(d, gapMax)) return 0;
  unsigned char added = 0;
  // A track that left its face through an edge near one of the edge's
  // vertices: the cells round that vertex are candidates as well.
  for (int32_t k = 1; k <= n->GetDimension(); ++k) {
    KROSupContact contact;
    n->GetSupContact(d, m, k, contact);
    KROCell* link = contact.GetLinkCell();
    KROVertex* at = contact.GetEndVertex();
    const int type = contact.GetContactType();
    KROTopRibSupCand* set = n->GetSupCand(d, k);
    if (!set || !at || !link || link->GetDimension() != 1 || !(type & KROContactOnLink) || (type & KROContactOnBase))
      continue;
    KROVertex* ends[2] = {nullptr, nullptr};
    static_cast<KROEdge*>(link)->GetVertices(&ends[0], &ends[1]);
    for (int j = 0; j < 2; ++j) {
      KROVertex* vertex = ends[j];
      if (!vertex || (j == 1 && vertex == ends[0])) continue;
      double gap = 0.0, unused = 0.0;
      const bool meets = vertex == at || ComputeGap(at, link, link, vertex, link, link, gap, unused);
      if (!meets && !(gap < gapMax)) continue;
      KROSupContact moved(vertex, vertex, contact.GetTrackCell(), contact.GetBaseCell(), type);
      KROTopRibSupCand found;
      GetSupportCandidates(d, m, n, moved, k, &found);
      if (found.GetNbSupportCandidates() > 0 && set->AddIfNew(*found.GetSupportCandidatesList(), false) > 0)
        added = 1;
    }
  }
  if (added) return added;
  // A degenerate nuplet beyond the end that is not a solution on the same
  // supports: what follows it is tried from here.
  const int32_t next = end + d;
  KROTopRibNuplet* beyond = next >= 1 && next <= _nuplets.Size() ? _nuplets[next] : nullptr;
  if (!beyond || beyond->GetDimension() != n->GetDimension() || !beyond->IsDegenerate(gapMax) ||
      beyond->IsSolOk(n, true))
    return 0;
  KROTopRibNupletCand* further = GetSupportCandidates(d, m, beyond);
  for (int32_t k = 1; further && k <= n->GetDimension(); ++k) {
    KROTopRibSupCand* from = further->ReadSupCandidate(static_cast<int>(k - 1));
    KROTopRibSupCand* set = n->GetSupCand(d, k);
    if (from && set && from->GetNbSupportCandidates() > 0 && set->AddIfNew(*from->GetSupportCandidatesList(), true) > 0)
      added = 1;
  }
  return added;
}

unsigned char KROTopRib::IsNextRolling(int, KROTopRibNuplet* nuplet, int32_t k, const KROSupContact& contact,
                                       KROCell* c, int, int& orientation) {
  orientation = 0;
  KROCell* s = contact.GetBaseCell();
  KROCell* x = contact.GetLinkCell();
  KROVertex* e = contact.GetEndVertex();
  if (!s || !c) return 0;
  const int ds = s->GetDimension(), dc = c->GetDimension();
  if (ds == dc) {
    bool ok = false;
    if (ds == 1) {
      if (x && x->GetDimension() == 0) {
        KROEdge* from = static_cast<KROEdge*>(s);
        KROEdge* to = static_cast<KROEdge*>(c);
        KROVertex* through = static_cast<KROVertex*>(x);
        ok = KROTopTools::CheckTangencyContinuity(from, to, through) == kContinuous;
        // The sense of travel: the two edges run the same way through the
        // vertex when one ends there and the other starts there.
        KROVertex *a = nullptr, *b = nullptr, *p = nullptr, *q = nullptr;
        from->GetVertices(&a, &b);
        to->GetVertices(&p, &q);
        const bool endsThere = b == through && a != through, startsThere = p == through && q != through;
        const bool startsFrom = a == through && b != through, endsAt = q == through && p != through;
        orientation = (endsThere && startsThere) || (startsFrom && endsAt) || a == b || p == q ? 1 : -1;
      } else {
        ok = static_cast<KROEdge*>(s)->GetCurve() == static_cast<KROEdge*>(c)->GetCurve();
      }
    } else if (ds == 2) {
      KROFace* fs = static_cast<KROFace*>(s);
      KROFace* fc = static_cast<KROFace*>(c);
      if (x && x->GetDimension() == 0) {
        ok = KROTopTools::CheckNormalContinuity(fs, fc, static_cast<KROVertex*>(x)) == kContinuous;
      } else if (x && x->GetDimension() == 1) {
        KROEdge* edge = static_cast<KROEdge*>(x);
        KROCrvParam at;
        KROTopSharpness sharpness;
        const bool located = e && e->GetParamOnEdgeCurve(edge, at);
        const int found = located ? KROEvalSharpness(edge, fs, fc, at, sharpness)
                                  : KROEvalGlobalSharpness(edge, fs, fc, sharpness);
        ok = found && sharpness.sharpness == kContinuous;
        if (ok) orientation = sharpness.convexity >= 0 ? 1 : -1;
      }
    } else {
      KRO_RIB_RAISE(KRORibBadDimension);
    }
    return ok || GetMacroTool()->GetSuppPropagType(k) != kSmoothOnly ? 1 : 0;
  }
  if (dc == 2 && ds == 1) {
    KROTopRibSupport* support = nuplet->GetSupp(k);
    for (int b = 1; b <= support->GetNumberOfBumpers(); ++b) {
      int side = 2;
      if (support->GetBumper(b, &side) == c) {
        orientation = side == 2 ? 0 : side;
        return 1;
      }
    }
    return 0;
  }
  if (dc == 1 && ds == 2) {
    if (c == x) return 1;
    if (x && x->GetDimension() == 1 && e)
      return KROTopTools::CheckTangencyContinuity(static_cast<KROEdge*>(x), static_cast<KROEdge*>(c), e) ==
                     kContinuous
                 ? 1
                 : 0;
    return 0;
  }
  return 0;
}

unsigned char KROTopRib::IsValidAsNext(int32_t k, KROTopRibSupport* support, const KROSupContact& contact,
                                       KROCell* c) {
  KROCell* base = contact.GetBaseCell();
  if (!c || c == base || (support && c == support->GetSuppCell())) return 0;
  KROCell* track = contact.GetTrackCell();
  if (!base || base->GetDimension() != 2 || !support || !(support->GetSolType() & kAlongCutting) || !track ||
      track->GetDimension() != 1)
    return 1;
  KROTopologicalOperator op(GetFactory(), nullptr, GetCreationBody());
  KROListPtrKROCell carriers;
  op.GetAllCellSupports(track, carriers);
  if (c->GetDimension() == 1) return carriers.Locate(c) == 0 ? 1 : 0;
  if (GetMacroTool()->GetSideToKeep(k) == 2) return 1;
  for (int i = 1; i <= carriers.Size(); ++i)
    if (carriers[i] && carriers[i]->GetDimension() == 1 && carriers[i]->IsOnBorder(c)) return 0;
  return 1;
}

// ------------------------------------------------------------ ends and closure

unsigned char KROTopRib::CheckIfEnded(int, int m, int32_t) { return CheckIfClosed(m, true); }

unsigned char KROTopRib::CheckIfClosed(int m, bool connect) {
  if (_type == TypeOpen && m == 1) _type = TypeUnknown;
  bool succeeded = false;
  if (_type == TypeUnknown && _start >= 1 && _end >= 1) {
    KROTopRibNuplet* first = _nuplets[_start];
    KROTopRibNuplet* last = _nuplets[_end];
    KROTopRibGeoNuplet* shared = first ? first->GetGeoNuplet() : nullptr;
    if (!first || !last || first == last || (shared && shared == last->GetGeoNuplet() && !shared->IsClosed())) {
      _type = TypeOpen;
    } else if ((!last->IsSolOk(first, false) && (m == 0 || HasCandidate(-1, m, first))) ||
               (!first->IsSolOk(last, false) && (m == 0 || HasCandidate(1, m, last)))) {
      _type = TypeOpen;
    } else {
      int32_t near = 0, far = 0;
      GetConfusedPart(-1, _start, near, far);
      const int32_t from = far < _start ? far : _start;
      for (int32_t i = from; i <= _start; ++i) {
        KROTopRibNupletConnexion* joint = nullptr;
        const int32_t at = AdvCheckContinuity(_end, 1, 3, _nuplets[i], joint);
        if (at == 0 || (joint && joint->HasDefGeo())) {
          delete joint;
          _type = TypeOpen;
          continue;
        }
        if (connect) {
          ConnectNuplet(_nuplets[at], 1, _nuplets[i], -1, joint);
          _type = TypeClosed;
          // The tracks of both nuplets end where the ribbon closes: a
          // track the solver ran past the joint (a seeded step's track on
          // a support without a border there) is cut at it, as the tracks
          // of nuplets joined at an end are.
          SplitTrackOnNuplet(1, at, true);
          SplitTrackOnNuplet(-1, i, true);
          // A joint kept for the deformation of its tracks stays with the
          // nuplet after it, as every other joint does.
          if (joint && joint->IsRetained()) {
            FreeConnexion(i);
            _connexions[i] = joint;
            joint = nullptr;
          }
        } else {
          succeeded = true;
        }
        delete joint;
        break;
      }
    }
  }
  return _type == TypeClosed || succeeded ? 1 : 0;
}

int32_t KROTopRib::AddSolIfFound(int d, int32_t end, KROTopRibNuplet* nuplet) {
  const int32_t next = end + d;
  if (next < 1 || next > _nuplets.Size() || !_nuplets[next] || !_nuplets[next]->IsSolOk(nuplet, true)) return 0;
  SetEndOfRib(next, d);
  UpdateLocation(d, next);
  return next;
}

int32_t KROTopRib::ExtrapolWithExtraNuplets(int d) {
  KROTopRibNuplet* end = GetEndNuplet(d);
  if (!end) return 0;
  KROListPtrKROTopRibNuplet extra;
  for (KROTopRibNuplet* n = end->ExtractExtraNuplet(d); n; n = n->ExtractExtraNuplet(d)) extra.Append(n);
  if (extra.Size() == 0) return 0;
  InsertAt(GetEndNupletIndex(d), d, nullptr, extra, 1, extra.Size());
  return extra.Size();
}

int32_t KROTopRib::AdvCheckContinuity(int32_t E, int d, int what, KROTopRibNuplet* x,
                                      KROTopRibNupletConnexion*& connexion) {
  connexion = nullptr;
  auto joins = [&](int32_t i) {
    if (i < 1 || i > _nuplets.Size() || !_nuplets[i]) return false;
    KROTopRibNupletConnexion* joint = nullptr;
    const bool ok = d == 1 ? CheckContinuity(_nuplets[i], 1, x, -1, joint) != 0
                           : CheckContinuity(x, 1, _nuplets[i], -1, joint) != 0;
    if (ok) {
      connexion = joint;
    } else {
      delete joint;
    }
    return ok;
  };
  if (what & 1) {
    int32_t near = 0, far = 0;
    GetConfusedPart(d, E, near, far);
    if (d * far >= d * near)
      for (int32_t i = far;; i -= d) {
        if (joins(i)) return i;
        if (i == near) break;
      }
  }
  if ((what & 2) && joins(E)) return E;
  return 0;
}
