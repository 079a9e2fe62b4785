// The relimitation driver's end test: after each step, whether the end that
// grew is joined to another ribbon's end (or its own other end), stopped
// by a stopping edge, lying on a special nuplet, or still to propagate.
#include <cstddef>
#include <memory>
#include <utility>
#include <set>

#include "KROBlendRlm.h"
#include "KROCell.h"
#include "KROEdge.h"
#include "KRORibErrors.h"
#include "KRORlmMacroTool.h"
#include "KRORlmNuplet.h"
#include "KRORlmRib.h"
#include "KROSupContact.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibNupletCand.h"
#include "KROTopRibSupport.h"
#include "KROTopRibUtilities.h"
#include "KROVertex.h"

namespace {

// Decides, after a ribbon end has grown, whether it must go on propagating, and makes the
// connection when it has met something. CheckIfEnded leads: it tries the held mitre ends, then
// stopping edges and candidate ribbons for the nuplets at the end, then CheckIfValid, and last the
// nuplets lying past the live end. Direction 1 is a ribbon's end and -1 its start, so a partner is
// met on its -s side. Results are 1 for a ribbon closed on itself, 4 for joined or stopped, 8 for
// carry on and 16 for an invalid end, while a special nuplet supplies its own code. In a join, the
// ribbon that ends at the junction is passed first and the one that starts there second.
KRORlmNuplet* AsRlm(KROTopRibNuplet* n) { return dynamic_cast<KRORlmNuplet*>(n); }
KRORlmMacroTool* RlmTool(KROTopRib* r) { return r ? dynamic_cast<KRORlmMacroTool*>(r->GetMacroTool()) : nullptr; }

}  // namespace

// Records a piece end for JoinAtMitreEnd to consume later. A null piece or vertex, or an end other
// than 1 or -1, is dropped silently.
void KROBlendRlm::AddMitreEnd(KRORlmRib* piece, int end, KROVertex* vertex) {
  if (!piece || !vertex || (end != 1 && end != -1)) return;
  _mitreEnds.push_back({piece, end, vertex});
  _heldMitreEnds = true;
}

// Returns 4 after joining the ribbon to a held piece, or 0 with nothing changed so that
// CheckIfEnded continues its own tests. The skin must be 1 or 2 because the other one is computed
// as 3 - skin.
int KROBlendRlm::JoinAtMitreEnd(KRORlmRib* r, int s) {
  KRORlmMacroTool* t = RlmTool(r);
  KROTopRibNuplet* n = r ? r->GetEndNuplet(s) : nullptr;
  const int skin = t ? t->GetSkinToRlm() : 0;
  if (!n || (skin != 1 && skin != 2)) return 0;
  for (size_t k = 0; k < _mitreEnds.size(); ++k) {
    const MitreEnd m = _mitreEnds[k];
    // A candidate must be a different ribbon, face the opposite way, use the same macro tool and
    // still be found by Locate. With s = 1, for example, an entry whose end is 1 is passed over
    // and one whose end is -1 is considered.
    if (m.piece == r || m.end != -s || RlmTool(m.piece) != t || !Locate(m.piece)) continue;
    bool at = false;
    for (int32_t j = 1; j <= n->GetDimension() && !at; ++j) at = n->GetEndVertex(s, j) == m.vertex;
    if (!at) continue;
    // The piece's end and the ribbon's end meet at the vertex: the skin
    // supports link to it (16), the others to nothing (2).
    KRORlmRib* ending = s == -1 ? m.piece : r;
    KRORlmRib* starting = s == -1 ? r : m.piece;
    for (const std::pair<KRORlmRib*, int>& e : {std::make_pair(ending, 1), std::make_pair(starting, -1)}) {
      KROTopRibNuplet* x = e.first->GetEndNuplet(e.second);
      if (!x) KRO_RIB_RAISE(KRORibBadTopology);
      x->SetLinkCell(e.second, m.vertex, skin);
      x->SetContactType(e.second, 16, skin);
      x->SetLinkCell(e.second, nullptr, 3 - skin);
      x->SetContactType(e.second, 2, 3 - skin);
    }
    int32_t p1 = ending->GetEndOfRib(), p2 = starting->GetStartOfRib();
    ConnectRib(ending, p1, 1, starting, p2, -1, nullptr, nullptr);
    SetConnexion(ending, starting);
    m.piece->UnsetFreeDir(-s);
    m.piece->SetTouched();
    // A held end serves one join, so its entry goes once the connection is made. The loop is left
    // at once, so the shifted indices are not used.
    _mitreEnds.erase(_mitreEnds.begin() + static_cast<std::ptrdiff_t>(k));
    return 4;
  }
  return 0;
}

// Besides the result code, this changes topology: it may connect, duplicate, trim or extend
// ribbons and set end states. A ribbon without a relimitation tool, or with a skin other than 1 or
// 2, gives 8 before anything is touched.
int KROBlendRlm::CheckIfEnded(int i, int s) {
  KRORlmRib* r = GetRlmRib(i);
  KRORlmMacroTool* t = RlmTool(r);
  if (!r || !t) return 8;
  const int skin = t->GetSkinToRlm();
  if (skin != 1 && skin != 2) return 8;
  if (const int joined = JoinAtMitreEnd(r, s)) return joined;
  int result = 8;
  const int32_t e = EndIndex(r, s);
  int32_t near = 0, f = e;
  r->GetConfusedPart(s, e, near, f);
  // The walk starts at the far side of the confused part and comes back to the live end. With s =
  // 1, e = 10 and f = 12 it visits 12, 11, 10; with s = -1, e = 5 and f = 3 it visits 3, 4, 5.
  for (int32_t cur = f; s * cur >= s * e; cur -= s) {
    KROTopRibNuplet* n = r->GetNuplet(cur);
    KROSupContact c;
    n->GetSupContact(s, 0, skin, c);
    int origin = 0;
    bool byVertex = false;
    bool continuityAllowed = true;
    KROCell* link = c.GetLinkCell();
    if (c.GetContactType() & 16) {
      // This comes before the search for a partner, so a stopping edge wins over a possible join.
      // The call trims the ribbon itself, hence the immediate return.
      if (IsStoppedByCuttingEdges(s, r, cur, c)) return 4;
      if (link && link->GetDimension() == 0) {
        // A vertex link with a known original ribbon narrows the search to that ribbon and starts
        // with the continuity test. Without one, the ribbons are all candidates and the track test
        // is allowed. An edge link allows the track test in either case.
        origin = t->GetOriginalRib(static_cast<KROVertex*>(link), -s);
        if (!origin) byVertex = true;
      } else if (link && link->GetDimension() == 1) {
        origin = t->GetOriginalRib(c.GetEndVertex(), -s);
        byVertex = true;
      }
    } else {
      origin = t->GetOriginalRib(c.GetEndVertex(), -s);
    }
    const int from = origin ? origin : 1;
    const int to = origin ? origin : _ribs.Size();
    for (int x = from; x <= to; ++x) {
      KRORlmRib* xr = GetRlmRib(x);
      if (!xr || xr->GetTypeOfRlmRib() == 0 || !HasCompatibleNumScar(r, xr)) continue;
      bool joined = false;
      int32_t j = 0;
      KROTopRibNupletConnexion* connexion = nullptr;
      // With a single nuplet, both ends of the ribbon are the same nuplet, so continuity with
      // itself would prove nothing. The later readiness check is skipped along with it.
      if (xr == r && r->GetStartOfRib() == r->GetEndOfRib()) continuityAllowed = false;
      if (continuityAllowed && xr->HasValidEndExceptFor(-s, 1)) {
        const int32_t k = EndIndex(xr, -s);
        const int32_t found = xr->AdvCheckContinuity(k, -s, 3, n, connexion);
        if (found) j = found;
        // A continuity hit whose connexion carries DefGeo does not count as a join. The connexion
        // is then deleted and nulled, which keeps the later deletes harmless.
        joined = found != 0 && !(connexion && connexion->HasDefGeo());
        if (!joined) {
          delete connexion;
          connexion = nullptr;
          if (x == i && cur == e) r->SetType(8);
          if (origin) byVertex = true;
        } else {
          byVertex = false;
        }
      }
      if (byVertex) {
        const int32_t lo = xr->GetStartOfRib(), hi = xr->GetEndOfRib();
        // The scan begins at the partner's facing end and moves inward, so the nearest matching
        // nuplet is taken. For s = 1 it climbs from the start; for s = -1 it descends from the
        // end.
        for (int32_t k = EndIndex(xr, -s); !joined && k >= lo && k <= hi; k += s) {
          KROTopRibNuplet* m = xr->GetNuplet(k);
          if (!m || !n->IsOnTrack(s, m, 0, 0)) continue;
          const int dim = link ? link->GetDimension() : -1;
          const int code = CanBeConnected(r, n, s, xr, m, -s, true);
          // Code 8 means the nuplet is not ready: the contact is prepared for extrapolation and
          // propagation goes on, without joining.
          if (code == 8) {
            if (dim == 0) r->ConnectNuplet(n, s, m, -s, nullptr);
            SetContactForExtrapolation(s, r, cur, x, k);
            delete connexion;
            return 8;
          }
          if (code != 4) {
            r->SetInvalidEnd(s, 2);
            delete connexion;
            return 16;
          }
          // Landing on the partner's facing end through a vertex needs no copy. Landing inside it,
          // or on an edge, may leave a part on the near side that is still wanted, and
          // DuplicateRlmRib decides whether to keep it as a separate ribbon.
          if (dim != 0 || (k != xr->GetStartOfRib() && s == 1) || (k != xr->GetEndOfRib() && s == -1))
            DuplicateRlmRib(-s, xr, k, r, cur);
          if (dim == 1) {
            const int other = 3 - skin;
            m->SwapEndVertex(c.GetEndVertex(), other, -s);
            m->SwapEndVertex(c.GetEndVertex(), skin, -s);
          } else {
            byVertex = false;
          }
          joined = true;
          j = k;
        }
      }
      if (joined && xr->GetTypeOfRlmRib() == 4) {
        int32_t pr = cur, px = j;
        if (s == 1)
          ConnectRib(r, pr, 1, xr, px, -1, connexion, nullptr);
        else
          ConnectRib(xr, px, 1, r, pr, -1, connexion, nullptr);
        KROTopRibNuplet* nj = xr->GetNuplet(px);
        n = r->GetNuplet(pr);
        // The flag survives to this point only for a track join through an edge link, since the
        // other joins cleared it. The edge link is replaced by the partner's vertex, and both
        // nuplets take contact type 128 on the other skin.
        if (byVertex) {
          n->SetLinkCell(s, nj->GetEndVertex(-s, skin), skin);
          n->SetContactType(s, 128, 3 - skin);
          nj->SetContactType(-s, 128, 3 - skin);
        }
        // Readiness is tested again on the nuplets read back after the connection. If it fails,
        // the end stays open with an extrapolation contact and no connexion is recorded between
        // the ribbons.
        if (continuityAllowed && CanBeConnected(r, n, s, xr, nj, -s, false) != 4) {
          delete connexion;
          SetContactForExtrapolation(s, r, pr, x, px);
          return 8;
        }
        // ConnectRib has finished with the connexion, and it is still owned here, so each way out
        // must delete it.
        delete connexion;
        xr->UnsetFreeDir(-s);
        if (xr->IsInactiveBecauseOfSpecs(-s)) {
          std::set<KRORlmRib*> passed;
          KRORlmRib* y = xr;
          // Follows the chain of joined ribbons in direction s to its open end. The set of visited
          // ribbons stops the walk on a closed chain, where nothing is reactivated. At an open
          // end, the last ribbon gets its direction back if specifications had made it inactive.
          for (;;) {
            passed.insert(y);
            KRORlmRib* next = GetNextRib(s, y, false);
            if (!next || next == xr || passed.count(next) || next == y) {
              if (!next) {
                if (y->IsInactiveBecauseOfSpecs(s)) y->SetDirection(s);
                if (y != xr) xr->UnsetInactiveBecauseOfSpecs(s);
              }
              break;
            }
            y = next;
          }
        }
        if (xr->IsInactiveBecauseOfSpecs(-s)) xr->UnsetInactiveBecauseOfSpecs(-s);
        xr->SetTouched();
        if (s == 1)
          SetConnexion(r, xr);
        else
          SetConnexion(xr, r);
        return x == i ? 1 : 4;
      }
      delete connexion;
    }
  }
  // No ribbon joined.
  KRORlmNuplet* ne = AsRlm(r->GetNuplet(e));
  if (ne && ne->IsComplete(s)) {
    KROSupContact c;
    ne->GetSupContact(s, 0, skin, c);
    const int code = CheckIfValid(s, t, r, e, ne, c);
    // Zero from CheckIfValid means it found nothing, so the result stays 8 and the search
    // continues past the live end.
    if (code != 0) result = code;
  }
  if (result != 8) return result;
  // The ribbon's extension beyond its live end landing on another ribbon.
  KROListPtrKROTopRibNuplet& list = r->GetNupletList();
  const int32_t nIndex = s == -1 ? 1 : list.Size();
  int origin = 0;
  KROTopRibNuplet* p = nullptr;
  KROVertex* v = nullptr;
  // Only nuplets beyond the confused part count here. With s = 1, f = 7 and ten nuplets, number 10
  // is examined; with f = 10 there is no extension and the result stands.
  if (s * nIndex > s * f) {
    p = list[nIndex];
    KROSupContact c;
    p->GetSupContact(s, 0, skin, c);
    v = c.GetEndVertex();
    origin = t->GetOriginalRib(v, -s);
  }
  if (!origin || !p) return result;
  int32_t g0 = 0, g = nIndex;
  r->GetConfusedPart(-s, nIndex, g0, g);
  const int32_t h = nIndex;
  if ((s == -1 && g == list.Size()) || (s == 1 && g == 1)) return result;
  // True when the outermost run begins right after the confused part. With s = 1 and f = 7, a run
  // starting at g = 8 gives 8 >= 8 and the end test is repeated after the transfer; with g = 9 a
  // nuplet lies between and it is not.
  const bool redo = s * (f + s) >= s * g;
  bool ok = (p->GetSolType() & KRORibSolInside) != 0;
  if (!ok && g > h) ok = (list[g - s]->GetSolType() & KRORibSolInside) != 0;
  KRORlmNuplet* pr = AsRlm(p);
  if (!ok || !pr || !pr->IsComplete(s)) return result;
  KRORlmRib* y = GetRlmRib(origin);
  if (!y) return result;
  const int32_t k = EndIndex(y, -s);
  const KROListPtrKRORlmRib& joins = s == -1 ? _firsts : _seconds;
  // The partner's facing end can be joined once, so a partner already listed on that side is left
  // alone.
  const bool already = joins.Locate(y) != 0;
  KROTopRibNuplet* yk = y->GetNuplet(k);
  if (yk && yk->GetEndVertex(-s, 1) == v && !already) {
    // Y takes copies of R's outermost run (read from H towards G); R keeps
    // its own nuplets as extra nuplets beyond G - s.
    KROListPtrKROTopRibNuplet copies;
    for (int32_t m = h; s * m >= s * g; m -= s)
      if (KROTopRibNuplet* x = list[m]) copies.Append(x->GetTool()->CloneNuplet(x));
    y->InsertAt(k, -s, nullptr, copies, 1, copies.Size());
    y->SetExit(s, nullptr, origin);
    r->RemoveFrom(g - s, s, true);
    if (redo) result = CheckIfEnded(i, s);
  }
  return result;
}

// Returns 4 when the nuplets may be joined, 8 when the first is not ready and 16 when a ribbon
// would run into its own exported part. A type 1 nuplet asks for completion only against a type 2
// partner; other relimitation nuplets must be complete on side da.
int KROBlendRlm::CanBeConnected(KRORlmRib* a, KROTopRibNuplet* na, int da, KRORlmRib* b, KROTopRibNuplet* nb, int,
                                bool check) {
  KRORlmNuplet* ra = AsRlm(na);
  KRORlmNuplet* rb = AsRlm(nb);
  bool ready = true;
  if (ra && ra->GetRlmType() == 1) {
    if (rb && rb->GetRlmType() == 2) ready = !a->InNupletHasToBeCompleted(da, ra, nullptr, rb);
  } else if (ra) {
    ready = ra->IsComplete(da);
  }
  if (!ready) return 8;
  if (check && a == b) {
    const int32_t p = b->GetNupletIndex(nb);
    // With nuplets 3 to 7 exported, meeting number 5 gives 16 and meeting number 8 gives 4. A
    // lower bound under 1 means no exported range, so the test does not apply.
    if (b->LastExported(-1) <= p && p <= b->LastExported(1) && b->LastExported(-1) >= 1) return 16;
  }
  return 4;
}

// Compatibility here is simply sharing the same macro tool object.
int KROBlendRlm::HasCompatibleNumScar(KRORlmRib* a, KRORlmRib* b) {
  return a && b && a->GetMacroTool() == b->GetMacroTool() ? 1 : 0;
}

// Returns 1 and marks the end invalid with 2 when a complete nuplet lies on the track of an
// exported one. The nuplet at the facing limit of the range is tested with s and the rest with -s:
// for s = 1 and range 3 to 6, number 3 uses 1 and numbers 4 to 6 use -1.
int KROBlendRlm::CheckIfYetExported(KRORlmNuplet* n, KRORlmRib* r, int s) {
  if (!n || !r || !n->IsComplete(s) || r->LastExported(-1) < 1) return 0;
  const int32_t lo = r->LastExported(-1), hi = r->LastExported(1);
  for (int32_t k = lo; k <= hi; ++k) {
    const bool facing = (s == -1 && k == hi) || (s == 1 && k == lo);
    if (n->IsOnTrack(s, r->GetNuplet(k), facing ? s : -s, 0)) {
      r->SetInvalidEnd(s, 2);
      return 1;
    }
  }
  return 0;
}

// Special nuplets are tested first and take priority over a ribbon found through the end vertex.
// Zero means neither applied; otherwise the end has been marked invalid or the join has been made.
int KROBlendRlm::CheckIfValid(int s, KRORlmMacroTool* t, KRORlmRib* r, int32_t, KROTopRibNuplet* n,
                              const KROSupContact& c) {
  if (s != 1 && s != -1) KRO_RIB_RAISE(KRORibBadDirection);
  if (!t || !r || !n) return 0;
  for (int32_t k = 1; k <= t->GetNbSpecialNuplet(); ++k) {
    int32_t values[3] = {0, 0, 0};
    KROTopRibNuplet* special = t->GetSpecialNuplet(k, values);
    if (special && n->IsOnTrack(s, special, 0, 0)) {
      r->SetInvalidEnd(s, 1);
      return values[1];
    }
  }
  const int origin = t->GetOriginalRib(c.GetEndVertex(), -s);
  if (!origin) return 0;
  KRORlmRib* y = GetRlmRib(origin);
  if (!y) return 0;
  int32_t f = 0;
  for (int32_t k = std::max<int32_t>(1, y->GetStartOfRib()); k <= y->GetEndOfRib() && !f; ++k)
    if (KROTopRibNuplet* m = y->GetNuplet(k))
      if (c.GetEndVertex() && m->GetEndVertex(-s, 1) == c.GetEndVertex()) f = k;
  if (!f) return 0;
  bool taken = s == 1 ? (_firsts.Locate(r) || _seconds.Locate(y)) : (_firsts.Locate(y) || _seconds.Locate(r));
  // Joining at f cuts away what lies before it on the partner's facing side, which is refused if
  // that part was exported. With s = 1 and export starting at 3, f = 5 is refused with 16, while f
  // = 3 is accepted.
  if (!taken) taken = (s == 1 && f > y->LastExported(-1) && y->LastExported(-1) >= 1) ||
                      (s == -1 && f < y->LastExported(1));
  if (taken) {
    r->SetInvalidEnd(s, 4);
    return 16;
  }
  y->SplitTrackOnNuplet(-s, f, false);
  y->RemoveFrom(f, -s, true);
  // The list renumbered when the start lost nuplets.
  y->UnsetFreeDir(-s);
  y->SetTouched();
  if (s == 1)
    SetConnexion(r, y);
  else
    SetConnexion(y, r);
  return y == r ? 1 : 4;
}

// Returns 1 after trimming the ribbon at the stopping edge, or 0 with it unchanged. An edge link
// must be the stopping edge itself; a vertex link may be either of its end vertices. The index is
// passed by value, so the caller's copy must not be reused after a hit.
int KROBlendRlm::IsStoppedByCuttingEdges(int s, KRORlmRib* r, int32_t cur, const KROSupContact& c, KROEdge** hit) {
  KROCell* link = c.GetLinkCell();
  if (!_stoppingEdges || !link || !r) return 0;
  KROEdge* found = nullptr;
  for (int32_t k = 1; k <= _stoppingEdges->Size() && !found; ++k) {
    KROEdge* g = (*_stoppingEdges)[k];
    if (!g) continue;
    if (link->GetDimension() == 1) {
      if (link == g) found = g;
    } else if (link->GetDimension() == 0) {
      KROVertex *a = nullptr, *b = nullptr;
      g->GetVertices(&a, &b);
      if (link == a || link == b) found = g;
    }
  }
  if (!found) return 0;
  if (hit) *hit = found;
  r->SplitTrackOnNuplet(s, cur, false);
  // Removing the nuplets before it renumbers the list.
  KROTopRibNuplet* kept = r->GetNuplet(cur);
  r->RemoveFrom(cur, s, true);
  cur = r->GetNupletIndex(kept);
  r->UpdateLocation(s, cur);
  if (s == 1)
    r->SetEndOfRib(cur, 1);
  else
    r->SetStartOfRib(cur);
  r->UnsetFreeDir(s);
  if (auto* out = dynamic_cast<KRORlmOutNuplet*>(r->GetNuplet(cur))) out->RemoveExtrapolationEdgeRibbon(s, true);
  return 1;
}

// Keeps the part of x on side t of nuplet k as a new ribbon, when something else still needs it,
// before x is joined to r. If nothing does, it returns with x untouched.
void KROBlendRlm::DuplicateRlmRib(int t, KRORlmRib* x, int32_t k, KRORlmRib* r, int32_t c) {
  // Cleared when k lies beyond the exported range on side t, or sits at its limit with the end
  // vertices already coinciding. With t = 1 and export up to 6, k = 8 clears it.
  bool covered = true;
  if ((t == -1 && k < x->LastExported(-1)) || (t == 1 && k > x->LastExported(1))) covered = false;
  if (k == x->LastExported(t)) {
    KROTopRibNuplet* xk = x->GetNuplet(k);
    KROTopRibNuplet* rc = r->GetNuplet(c);
    if (xk && rc && xk->GetEndVertex(t, 1) && xk->GetEndVertex(t, 1) == rc->GetEndVertex(-t, 1)) covered = false;
  }
  bool needed = false;
  if (x->HasToPropag(t) && x->HasValidEnd(t, 0) && covered) {
    for (int j = 1; j <= _ribs.Size() && !needed; ++j) {
      KRORlmRib* z = GetRlmRib(j);
      if (!z || z == x || z == r) continue;
      needed = z->HasFreeEnd(-t);
      if (!z->HasToPropag(-1) && !z->HasToPropag(1) && z->IsInactiveBecauseOfSpecs(-1) &&
          z->IsInactiveBecauseOfSpecs(1))
        needed = false;
    }
  }
  KROListPtrKRORlmRib& sideList = t == 1 ? _firsts : _seconds;
  KROListPtrKRORlmRib& partners = t == 1 ? _seconds : _firsts;
  const int pos = sideList.Locate(x);
  // The two lists are parallel, so the same position gives the current partner. A connection to a
  // ribbon other than r must survive, and the copy takes over x's slot below.
  if (pos && partners[pos] != r) needed = true;
  if (!needed && covered)
    for (int j = 1; j <= _ribs.Size() && !needed; ++j) {
      KRORlmRib* z = GetRlmRib(j);
      if (z && z != x && z != r && z->HasToPropag(-t)) needed = true;
    }
  if (!needed) return;
  std::unique_ptr<KRORlmRib> d(x->CloneRlmRib());
  if (pos) {
    sideList[pos] = d.get();
    d->UnsetFreeDir(-t);
  }
  if (t == 1) {
    // The bound never falls below k, the copy's first nuplet: with export up to 6, k = 4 gives 6
    // and k = 8 gives 8.
    const int32_t e = std::max(x->LastExported(1), k);
    d->UpdateExportedPart(1, 0, e, false);
    d->UpdateExportedPart(-1, 1, 0, false);
    if (x->LastExported(-1) != 0)
      x->UpdateExportedPart(1, 0, x->GetNbNuplets(), false);
    else if (k < x->GetNbNuplets())
      x->UpdateExportedPart(1, k + 1, x->GetNbNuplets(), false);
    d->SetStartOfRib(k);
  } else {
    d->UpdateExportedPart(1, 0, d->GetNbNuplets(), false);
    const int32_t e = std::min(std::max<int32_t>(x->LastExported(-1), 1), k);
    d->UpdateExportedPart(-1, e, 0, false);
    if (x->LastExported(1) != 0)
      x->UpdateExportedPart(-1, 1, 0, false);
    else if (k > 1)
      x->UpdateExportedPart(1, 1, k - 1, false);
    d->SetEndOfRib(k, 1);
  }
  d->SetFreeEnd(-t);
  d->UnsetDirection(-t);
  d->RemoveUnusedNuplets(-t);
  // The copy is handed over last, once its range, exported part and free end are settled.
  Append(d.release());
}

// Builds two contacts for a nuplet that cannot be joined yet: the first keeps its own track and
// the support of the other skin, the second aims at the partner's support with type 16.
void KROBlendRlm::SetContactForExtrapolation(int s, KRORlmRib* r, int32_t c, int x, int32_t j) {
  KRORlmNuplet* n = AsRlm(r->GetNuplet(c));
  KRORlmRib* xr = GetRlmRib(x);
  KRORlmMacroTool* t = RlmTool(r);
  if (!n || !xr || !t) return;
  KROTopRibNuplet* m = xr->GetNuplet(j);
  const int skin = t->GetSkinToRlm();
  const int other = 3 - skin;
  KROSupContact c0;
  n->GetSupContact(s, 0, skin, c0);
  KROVertex* v = c0.GetEndVertex();
  // Without a link cell the end vertex stands in, so the partner's track is then used as for a
  // vertex link. An edge link leaves that track null.
  KROCell* link = c0.GetLinkCell() ? c0.GetLinkCell() : v;
  std::unique_ptr<KROSupContact[]> pair(new KROSupContact[2]);
  pair[0] = KROSupContact(v, nullptr, c0.GetTrackCell(), n->GetSupp(other)->GetSuppCell(), 0);
  KROCell* track = link && link->GetDimension() == 0 && m ? m->GetTrack(other) : nullptr;
  pair[1] = KROSupContact(v, link, track, m ? m->GetSupp(skin)->GetSuppCell() : nullptr, 16);
  // Ownership of the array leaves this method here.
  n->SetContactForExtrapolation(s, pair.release());
  // Ties the vertex to the partner in the tool that CheckIfEnded queries for original ribbons.
  t->SetOriginalRibForVertex(x, v);
}
