// Whether two nuplet ends meet, their joining into shared vertices, the
// free border at an end of the ribbon, and the export of the live tracks as
// wires of the creation body.
#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KRODistanceOperators.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMathConstants.h"
#include "KROMathPoint.h"
#include "KROPLXJournalInfo.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROPoint.h"
#include "KRORibErrors.h"
#include "KRORibbonTolerances.h"
#include "KROSupContact.h"
#include "KROTopRib.h"
#include "KROTopRibMacroTool.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibNupletCand.h"
#include "KROTopRibSupport.h"
#include "KROTopTools.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"
#include "KROWire.h"

namespace {

// Two locked solutions that do not share their vertex; a nuplet of more
// supports than the export handles.
constexpr unsigned int kRibInternal = 0x20006;
constexpr int32_t kMaxExportedSupports = 3;
// Status bit of a side whose track is cut at the common cell.
constexpr unsigned int kCutThere = 4;
// Status bit of a side (or the joint) whose track needs a deformation.
constexpr unsigned int kDeformHere = 2;
// Journal info values of a created track and of its end vertices.
constexpr int kInfoTrack = 1;
constexpr int kInfoEnd = 2;

// The vertex both edges are bounded by, when there is exactly one.
KROCell* CommonVertex(KROCell* a, KROCell* b) {
  if (a->GetDimension() != 1 || b->GetDimension() != 1) return nullptr;
  KROVertex *a0 = nullptr, *a1 = nullptr, *b0 = nullptr, *b1 = nullptr;
  static_cast<KROEdge*>(a)->GetVertices(&a0, &a1);
  static_cast<KROEdge*>(b)->GetVertices(&b0, &b1);
  KROCell* found = nullptr;
  int count = 0;
  for (KROVertex* v : {a0, a1})
    if (v && (v == b0 || v == b1) && v != found) {
      found = v;
      ++count;
    }
  return count == 1 ? found : nullptr;
}

// The distance from the vertex to the cell (a vertex, or an edge's curve).
double DistanceToCell(KROVertex* v, KROCell* cell) {
  const KROMathPoint p = v->GetPoint()->GetMathPoint();
  if (cell->GetDimension() == 0) return p.DistanceTo(static_cast<KROVertex*>(cell)->GetPoint()->GetMathPoint());
  if (cell->GetDimension() != 1) return 0.0;
  KROEdge* edge = static_cast<KROEdge*>(cell);
  if (!edge->GetCurve()) return 0.0;
  KRODistanceMinPtCrv distance(edge->GetFactory(), p, edge->GetCurve());
  distance.Run();
  return distance.GetNumberOfSolutions() > 0 ? distance.GetDistance(1) : 0.0;
}

// One surface for two faces, one curve for two edges.
bool SameGeometryOf(KROCell* a, KROCell* b) {
  if (a->GetDimension() != b->GetDimension()) return false;
  if (a->GetDimension() == 2) return static_cast<KROFace*>(a)->GetSurface() == static_cast<KROFace*>(b)->GetSurface();
  if (a->GetDimension() == 1) return static_cast<KROEdge*>(a)->GetCurve() == static_cast<KROEdge*>(b)->GetCurve();
  return false;
}

// The joint named by the tags of the two nuplets' first tracks.
std::string JointTag(KROTopRibNuplet* a, KROTopRibNuplet* b) {
  auto tag = [](KROTopRibNuplet* n) {
    KROCell* t = n->GetDimension() > 0 ? n->GetTrack(1) : nullptr;
    return t ? std::to_string(t->GetPersistentTag()) : std::string("0");
  };
  return tag(a) + "-" + tag(b);
}

}  // namespace

// ------------------------------------------------------------ continuity

unsigned char KROTopRib::CheckContinuity(KROTopRibNuplet* a, int endA, KROTopRibNuplet* b, int endB,
                                         KROTopRibNupletConnexion*& connexion) {
  connexion = nullptr;
  if (!a || !b || a->GetDimension() != b->GetDimension()) return 0;
  const int32_t n = a->GetDimension();
  const double resolution = GetFactory()->GetResolution(0);
  const double errors = a->GetErrorOnTracks(endA) + b->GetErrorOnTracks(endB);
  KROTopRibNupletConnexion* joint = nullptr;
  // The gap between the two ends measured on each support, and the end
  // vertices it was measured between.
  std::vector<double> measured(static_cast<size_t>(n), 0.0);
  std::vector<std::pair<KROVertex*, KROVertex*>> between(static_cast<size_t>(n), {nullptr, nullptr});
  bool continuous = true;
  for (int32_t k = 1; k <= n && continuous; ++k) {
    KROSupContact ca, cb;
    a->GetSupContact(endA, 0, k, ca);
    b->GetSupContact(endB, 0, k, cb);
    KROVertex* va = ca.GetEndVertex();
    KROVertex* vb = cb.GetEndVertex();
    if (va && va == vb) continue;
    if (a->HoldsNoEnd(k) && b->HoldsNoEnd(k)) continue;
    if (!va || !vb) {
      continuous = false;
      break;
    }
    KROCell* sa = a->GetSupp(k)->GetSuppCell();
    KROCell* sb = b->GetSupp(k)->GetSuppCell();
    const bool same = sa == sb || IsOneSupportByGeometry(a, endA, ca, b, endB, cb, k);
    KROCell* xa = same ? ca.GetTrackCell() : ca.GetLinkCell();
    KROCell* xb = same ? cb.GetTrackCell() : cb.GetLinkCell();
    // The cell through which the tracks pass from one support to the next.
    KROCell* common = nullptr;
    if (xa && xa == xb)
      common = xa;
    else if (xa && xb)
      common = CommonVertex(xa, xb);
    else if ((xa || xb) && sa && sb && (xa ? xa : xb)->IsOnBorder(sa) && (xa ? xa : xb)->IsOnBorder(sb))
      common = xa ? xa : xb;
    else if (!xa && !xb && (a->IsTransition() || b->IsTransition()) && sa && sb)
      common = sa->GetDimension() <= sb->GetDimension() ? sa : sb;
    if (!common && !same) {
      continuous = false;
      break;
    }
    KROTopRibSuppConnexion* sc = nullptr;
    auto made = [&]() {
      if (!sc) {
        sc = new KROTopRibSuppConnexion;
        // A vertex common cell is where the two tracks meet.
        sc->SetCell(common, common && common->GetDimension() == 0 ? common : nullptr);
      }
      return sc;
    };
    if (common && (xa != common || xb != common)) {
      // The side whose contact is not on the common cell is cut there; the
      // way from its end vertex to that cell counts as a gap of the side.
      KROVertex* ends[2] = {va, vb};
      const bool cut[2] = {xa != common, xb != common};
      for (int side = 1; side <= 2; ++side) {
        if (!cut[side - 1]) continue;
        made()->Status(side) |= kCutThere;
        const double g = std::max(DistanceToCell(ends[side - 1], common), resolution);
        sc->Gap(side) += g;
        sc->Gap(3) += g;
      }
    }
    // The two vertices meet within ten resolutions or within the tracks'
    // errors; otherwise both sides need a deformation, which the bounds
    // below may still allow. (The way from a cut side's vertex to the
    // common cell is not added to the allowance: a vertex far beyond the
    // common cell would let any two ends meet.)
    const double gap = va->GetPoint()->GetMathPoint().DistanceTo(vb->GetPoint()->GetMathPoint());
    measured[static_cast<size_t>(k - 1)] = gap;
    between[static_cast<size_t>(k - 1)] = {va, vb};
    if (gap > KRORibCoincidenceFactor * resolution && gap > errors) {
      made()->Status(1) |= kDeformHere;
      sc->Status(2) |= kDeformHere;
      sc->Gap(3) += gap;
      sc->Gap(4) = std::max(sc->Gap(4), gap);
    }
    if (sc) {
      if (!joint) joint = new KROTopRibNupletConnexion(n);
      joint->SetSupp(k - 1, sc);
    }
  }
  if (!continuous) {
    delete joint;
    return 0;
  }
  if (!joint) return 1;
  // A support needing a deformation is allowed one below the largest gap of
  // the other supports, the two tracks' errors and the larger of the two
  // nuplets' gaps to their next supports. A support whose ends are the same
  // two vertices (the supports of an intersection share their points) has
  // the same gap, not one of its own: it does not count, or any gap at all
  // would let two ends of a step on the same supports pass for one.
  double gapMaxA = 0.0, gapMaxB = 0.0;
  a->GetGapMax(endA, gapMaxA);
  b->GetGapMax(endB, gapMaxB);
  for (int32_t k = 1; k <= n; ++k) {
    KROTopRibSuppConnexion* sc = joint->GetSupp(k - 1);
    if (!sc || !sc->HasDefGeo()) continue;
    double others = 0.0;
    for (int32_t j = 1; j <= n; ++j)
      if (j != k && between[static_cast<size_t>(j - 1)] != between[static_cast<size_t>(k - 1)])
        others = std::max(others, measured[static_cast<size_t>(j - 1)]);
    const double bound = others + errors + std::max(gapMaxA, gapMaxB);
    if (sc->Gap(4) < bound) {
      for (int w = 1; w <= 3; ++w) sc->Status(w) &= ~kDeformHere;
      joint->UnLock();
    }
  }
  joint->Completed();
  if (joint->GetTangencyGap() > KROEpsg) joint->SetRetained(true);
  if (joint->HasDefGeo()) {
    delete joint;
    return 0;
  }
  if (joint->IsRetained() && KROTopRibObject::GetTraceOption()) {
    KROPLXOutput& out = KROPLXOutput::_std_out;
    out << "Le pointeur de la connexion : " << JointTag(a, b) << "\n";
    out << "KeyForGrepAbC - Flag TopRib For Deformation : Gap tang = " << joint->GetTangencyGap() << "\n";
  }
  connexion = joint;
  return 1;
}

bool KROTopRib::IsOneSupportByGeometry(KROTopRibNuplet* a, int endA, const KROSupContact& ca, KROTopRibNuplet* b,
                                       int endB, const KROSupContact& cb, int32_t k) {
  KROCell* sa = a->GetSupp(k)->GetSuppCell();
  KROCell* sb = b->GetSupp(k)->GetSuppCell();
  if (!sa || !sb || !SameGeometryOf(sa, sb)) return false;
  const bool freeA = (a->GetSupp(k)->GetSolType() & KRORibSolOutside) && !ca.GetLinkCell();
  const bool freeB = (b->GetSupp(k)->GetSolType() & KRORibSolOutside) && !cb.GetLinkCell();
  if (freeA && freeB) return true;
  if (freeA) return HasCandidate(endB, 0, b) == 0;
  if (freeB) return HasCandidate(endA, 0, a) == 0;
  return false;
}

void KROTopRib::ConnectNuplet(KROTopRibNuplet* first, int endA, KROTopRibNuplet* second, int endB,
                              KROTopRibNupletConnexion* connexion) {
  if (!first || !second || first->GetDimension() != second->GetDimension()) return;
  const int32_t n = first->GetDimension();
  KROTopologicalOperator op(GetFactory(), nullptr, GetCreationBody());
  // On a support both nuplets have on one cell: two vertices on one link
  // leave redundant cutting marks at the merged vertex; a contact with a
  // link facing one without makes the latter's contact to be computed
  // again.
  std::vector<char> redundant(static_cast<size_t>(n), 0);
  for (int32_t k = 1; k <= n; ++k) {
    if (first->GetSupp(k)->GetSuppCell() != second->GetSupp(k)->GetSuppCell()) continue;
    KROSupContact ca, cb;
    first->GetSupContact(endA, 0, k, ca);
    second->GetSupContact(endB, 0, k, cb);
    KROCell* la = ca.GetLinkCell();
    KROCell* lb = cb.GetLinkCell();
    if (ca.GetEndVertex() && cb.GetEndVertex() && ca.GetEndVertex() != cb.GetEndVertex() && la && la == lb)
      redundant[static_cast<size_t>(k - 1)] = 1;
    else if (la && !lb)
      second->SetContactType(endB, KROContactUnknown, k);
    else if (lb && !la)
      first->SetContactType(endA, KROContactUnknown, k);
  }
  for (int32_t k = 1; k <= n; ++k) {
    KROVertex* va = first->GetEndVertex(endA, k);
    KROVertex* vb = second->GetEndVertex(endB, k);
    if (!va || !vb || va == vb) continue;
    if (first->HoldsNoEnd(k) && second->HoldsNoEnd(k)) continue;
    const bool lockedA = first->IsSolLocked(k), lockedB = second->IsSolLocked(k);
    if (lockedA && lockedB) KRO_RIB_RAISE(kRibInternal);
    KROVertex* kept = lockedB ? vb : va;
    KROVertex* merged = lockedB ? va : vb;
    // The merge hands the merged vertex's points to the kept one: a point
    // track on the merged vertex keeps its point on its support there, and
    // its track (the vertex under its holder edge) becomes the kept vertex.
    op.MergeVertices(kept, merged);
    if (redundant[static_cast<size_t>(k - 1)]) op.EliminateCuttingRedondancies(kept);
    first->UpdateEndVertex(merged, kept);
    second->UpdateEndVertex(merged, kept);
    first->UpdateGeoNupletOnEndVertex(k);
    second->UpdateGeoNupletOnEndVertex(k);
  }
  for (int32_t k = 1; connexion && k <= n; ++k) {
    KROTopRibSuppConnexion* sc = connexion->GetSupp(k - 1);
    if (!sc || !sc->GetCell()) continue;
    if (sc->Status(1) & kCutThere) first->SetCutting(endA, k, sc->GetCell());
    if (sc->Status(2) & kCutThere) second->SetCutting(endB, k, sc->GetCell());
  }
}

unsigned char KROTopRib::Contains(KROTopRibNuplet* x, const KROListPtrKROTopRibNuplet* list, bool confusion,
                                  KROTopRibNuplet** found) {
  if (found) *found = nullptr;
  if (!x) return 0;
  const bool listed = list && list->Locate(x) != 0;
  KROTopRibNuplet* match = nullptr;
  for (int32_t i = 1; i <= _nuplets.Size(); ++i) {
    KROTopRibNuplet* n = _nuplets[i];
    if (!n || n->GetDimension() != x->GetDimension()) continue;
    if (!listed && !x->IsSolOk(n, false) && !n->IsSolOk(x, false)) continue;
    bool meets[2] = {false, false};
    for (int end : {1, -1}) {
      KROTopRibNupletConnexion* joint = nullptr;
      meets[end == 1 ? 0 : 1] = CheckContinuity(x, end, n, end, joint) != 0;
      delete joint;
    }
    if (listed ? (meets[0] || meets[1]) : (meets[0] && meets[1])) match = n;
  }
  if (match && confusion) {
    if (match->GetDimension() != x->GetDimension()) KRO_RIB_RAISE(KRORibBadTopology);
    for (int32_t k = 1; k <= x->GetDimension() && match; ++k) {
      KROEdge *ex = nullptr, *em = nullptr;
      const bool cx = x->IsConfused(k, &ex), cm = match->IsConfused(k, &em);
      if (cx != cm || ex != em) match = nullptr;
    }
  }
  if (found) *found = match;
  return match ? 1 : 0;
}

unsigned char KROTopRib::IsOnFreeBrdr(int d, int32_t k) {
  KROTopRibNuplet* end = GetEndNuplet(d);
  KRODomain* shell = end ? end->GetSupportDomain(k) : nullptr;
  if (!shell || shell->GetLowDimension() != 2) return 0;
  KROSupContact contact;
  end->GetSupContact(d, 0, k, contact);
  KROCell* link = contact.GetLinkCell();
  if (!(contact.GetContactType() & KROContactOnLink) || !link) return 0;
  auto free = [&](KROCell* edge) {
    KROListPtrKROCell faces;
    KROTopTools::GetBnddFacesOnShell(static_cast<KROEdge*>(edge), shell, faces);
    return faces.Size() < 2;
  };
  if (link->GetDimension() == 1) return free(link) ? 1 : 0;
  KROCell* base = contact.GetBaseCell();
  if (link->GetDimension() != 0 || !base || base->GetDimension() != 2) return 0;
  KROListPtrKROCell edges;
  KROTopTools::GetBnddEdgesOnFace(static_cast<KROVertex*>(link), static_cast<KROFace*>(base), edges);
  for (int i = 1; i <= edges.Size(); ++i)
    if (free(edges[i])) return 1;
  return 0;
}

// ------------------------------------------------------------ export

void KROTopRib::ExportRibbonTracks(KROPLXJournalList* journal, KROListPtrKRODomain*& domains, bool all,
                                   int32_t first, int32_t last) {
  if (_start < 1 || _end < 1) return;
  const int32_t from = std::max(_start, first);
  const int32_t to = last > 0 && last < _end ? last : _end;
  KROBody* body = GetCreationBody();
  KROTopologicalOperator op(GetFactory(), nullptr, body);
  std::vector<KROWire*> wires, made;
  for (int32_t i = from; i <= to; ++i) {
    KROTopRibNuplet* nuplet = _nuplets[i];
    if (!nuplet) continue;
    const int32_t n = nuplet->GetDimension();
    if (n > kMaxExportedSupports) KRO_RIB_RAISE(kRibInternal);
    if (static_cast<int32_t>(wires.size()) < n) wires.resize(static_cast<size_t>(n), nullptr);
    for (int32_t k = 1; k <= n; ++k) {
      KROTopRibSupport* s = nuplet->GetSupp(k);
      KROCell* track = nuplet->GetTrack(k);
      KROWire*& wire = wires[static_cast<size_t>(k - 1)];
      const bool qualifies = (all || (s->GetSupportType() & 1)) && (s->GetSolType() & KRORibSolInside) && track &&
                             track->GetDimension() == 1;
      if (!qualifies) {
        wire = nullptr;
        continue;
      }
      if (!wire) {
        wire = body->CreateWire();
        body->AddDomain(wire);
        if (!domains) domains = new KROListPtrKRODomain;
        domains->Append(wire);
        made.push_back(wire);
      }
      wire->AddCell(track, static_cast<int16_t>(nuplet->GetOrientation()));
      // What the kernel still keeps of the track beside the wire goes (the
      // wire holds the edge and its vertices, so they stay).
      KROEdge* edge = static_cast<KROEdge*>(track);
      KROVertex *v0 = nullptr, *v1 = nullptr;
      edge->GetVertices(&v0, &v1);
      for (KROVertex* v : {v0, v1})
        if (v) op.DestroyVertex(v, 1);
      op.DestroyEdge(edge, 1);
    }
  }
  for (KROWire* wire : made) wire->Done();
  RecordCreatedEdges(journal, 0, true, nullptr);
}

void KROTopRib::RecordCreatedEdges(KROPLXJournalList* journal, int32_t index, bool vertices,
                                   KROListPtrKROCell* edges) {
  if (!journal || _start < 1 || _end < 1) return;
  const int32_t supports = GetMacroTool()->GetNbSupports();
  const int32_t low = index > 0 ? index : 1;
  const int32_t high = index > 0 ? index : supports;
  std::set<KROCell*> reported;
  auto origins = [&](KROTopRibNuplet* nuplet) {
    KROListPtrKROGeometry cells;
    for (int32_t k = low; k <= high && k <= nuplet->GetDimension(); ++k)
      if (KROCell* c = nuplet->GetSupp(k)->GetSuppCell()) cells.Append(c);
    return cells;
  };
  for (int32_t i = _start; i <= _end; ++i) {
    KROTopRibNuplet* nuplet = _nuplets[i];
    if (!nuplet || (nuplet->GetSolType() & KRORibSolOutside)) continue;
    for (int32_t k = low; k <= high && k <= nuplet->GetDimension(); ++k) {
      KROTopRibSupport* s = nuplet->GetSupp(k);
      KROCell* track = nuplet->GetTrack(k);
      if (!track || !(index > 0 || (s->GetSupportType() & 1)) || !(s->GetSolType() & KRORibSolInside)) continue;
      if (!reported.insert(track).second) continue;
      journal->ReportCreation(origins(nuplet), track, new KROPLXJournalInfo(kInfoTrack));
      if (edges) edges->Append(track);
    }
  }
  if (!vertices) return;
  KROTopRibNuplet* head = _nuplets[_start];
  KROTopRibNuplet* tail = _nuplets[_end];
  for (int32_t k = low; k <= high && head && tail && k <= head->GetDimension(); ++k) {
    KROVertex* start = head->GetEndVertex(-1, k);
    KROVertex* end = tail->GetEndVertex(1, k);
    KROListPtrKROGeometry from = origins(head);
    if (KROCell* t = head->GetTrack(k)) from.Append(t);
    if (start) journal->ReportCreation(from, start, new KROPLXJournalInfo(kInfoTrack));
    KROListPtrKROGeometry to = origins(tail);
    if (KROCell* t = tail->GetTrack(k)) to.Append(t);
    if (end && end != start) journal->ReportCreation(to, end, new KROPLXJournalInfo(kInfoEnd));
  }
}

unsigned char KROTopRib::LocateNuplet(KROCell* cell, KROCell* supportCell, int32_t& support, int32_t& index) const {
  if (!cell) return 0;
  const bool vertex = cell->GetDimension() == 0;
  for (int32_t i = std::max<int32_t>(index, 0) + 1; i <= _nuplets.Size(); ++i) {
    KROTopRibNuplet* n = _nuplets[i];
    if (!n) continue;
    for (int32_t k = 1; k <= n->GetDimension(); ++k) {
      KROCell* track = n->GetTrack(k);
      if (supportCell) {
        KROTopRibSupport* s = n->GetSupp(k);
        if ((!s || s->GetSuppCell() != supportCell) && track != supportCell) continue;
      }
      const bool found =
          track == cell || (vertex && (n->GetEndVertex(-1, k) == cell || n->GetEndVertex(1, k) == cell));
      if (found) {
        support = k;
        index = i;
        return 1;
      }
    }
  }
  return 0;
}

unsigned char KROTopRib::TouchRib(KROEdge* edge, KROVertex* vertex, int32_t& support, int32_t& index, int& orientation,
                                  bool raise) const {
  for (int32_t i = 1; edge && i <= _nuplets.Size(); ++i) {
    KROTopRibNuplet* n = _nuplets[i];
    if (!n) continue;
    for (int32_t k = 1; k <= n->GetDimension(); ++k) {
      if (n->GetTrack(k) != edge) continue;
      // The nuplets sharing the edge follow each other on it.
      for (int32_t j = i; j <= _nuplets.Size(); ++j) {
        KROTopRibNuplet* m = _nuplets[j];
        if (!m || k > m->GetDimension() || m->GetTrack(k) != edge) break;
        if (!vertex || m->GetEndVertex(-1, k) == vertex || m->GetEndVertex(1, k) == vertex) {
          support = k;
          index = j;
          orientation = m->GetOrientation();
          return 1;
        }
      }
      if (raise) KRO_RIB_RAISE_INTERNAL();
      return 0;
    }
  }
  if (raise) KRO_RIB_RAISE_INTERNAL();
  return 0;
}
