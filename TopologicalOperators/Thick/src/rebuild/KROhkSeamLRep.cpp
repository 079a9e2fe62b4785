// Loop sewing at the points where several closed loops of one face rep
// meet: the loops passing there are sewn into the absorbing one, each
// inserted at the shared point, in the order the curves turn around it.
#include <algorithm>
#include <vector>

#include "KROPCurve.h"
#include "KROPLXOutput.h"
#include "KRORadialSortOperator.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkFaceRep.h"
#include "KROhkGEdge.h"
#include "KROhkLoopRep.h"
#include "KROhkRebuild2D.h"

namespace {
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkSeamLRep";
const char kOwner[] = "KROhkFaceRep::MinimizeNumberOfLoopsInNonManifoldSituations";
// The row of the loop sewing in the debug pilot's unit table.
const int kSeamRow = 109;

int16_t Trace() { return KROhkDbgPilot::Get()->GetDbg(kSeamRow); }

// One end of a passage of a loop through the point.
struct Entry {
  KROhkLoopRep* loop;
  KROhkPCurveRep* pcRep;
  // Product of the sign found by Contains and the one the cell's pcurve lookup gives; ReplaceLoop
  // flips it when the loop is sewn in reversed.
  int16_t ori;
  int16_t sense;  // 1 arriving, -1 leaving
  // The sense as seen once the loop has the matter side of the absorbing loop: the same as sense
  // when both sides agree, the opposite otherwise. ReplaceLoop leaves it alone, since it already
  // describes the sewn loop.
  int16_t arrivingInFutureLoop;
  KROhkPCurveRep* arriving;
  int16_t from;  // the point at its start (1) or end (-1)
  int16_t absorb;
  // Index into the same entries vector, -1 until the ordering pass sets it. No entry is added or
  // removed after that pass, so the index stays good during the sewing.
  int32_t next;
};

struct RadialEdge {
  KROhkConnector2D* connector;
  std::vector<Entry> entries;
  bool sewn = false;
  int16_t futureLoopMatterSide = 2;
  // Relabels the entries of a loop that has just been sewn into another, so that later points see
  // the loop which now holds the curves. A factor of -1 means it was inserted reversed, which
  // swaps arriving and leaving in its own sense.
  void ReplaceLoop(KROhkLoopRep* oldLoop, KROhkLoopRep* newLoop, int16_t factor) {
    for (Entry& e : entries)
      if (e.loop == oldLoop) {
        e.loop = newLoop;
        e.absorb = 1;
        e.ori = static_cast<int16_t>(e.ori * factor);
        e.sense = static_cast<int16_t>(e.sense * factor);
      }
  }
  void Dump(KROPLXOutput& out) const {
    // A sewn point shows its entry count negated: four entries print as 4 before the sewing and as
    // -4 after it.
    out << "  RadialEdge: _nbEdges = " << (sewn ? -static_cast<int32_t>(entries.size()) : static_cast<int32_t>(entries.size()))
        << "  ( _nbAllocatedEdges = " << static_cast<int32_t>(entries.capacity()) << ")\n"
        << "              _futureLoopMatterSide = " << KROhkPCurveRep::SideLetter(futureLoopMatterSide) << "\n";
    for (const Entry& e : entries)
      out << "      AdjEdg: " << e.pcRep->GetNumber() << " ori " << e.ori << " in " << e.loop->GetNumber()
          << " (absorb=" << e.absorb << ") _arriving=" << e.arriving->GetNumber() << " from " << e.from
          << "\n               _next=" << e.next << " _arrivingInFutureLoop=" << e.arrivingInFutureLoop << "\n";
  }
};

// The first entry of the loop arriving in the future loop; -1 when none.
int32_t FirstArrivingOfLoop(const RadialEdge& r, const KROhkLoopRep* loop) {
  for (size_t k = 0; k < r.entries.size(); ++k)
    if (r.entries[k].loop == loop && r.entries[k].arrivingInFutureLoop == 1) return static_cast<int32_t>(k);
  return -1;
}
}  // namespace

// Works in three passes: collect the loop ends at each shared point and choose the absorbing loop,
// link each entry to the one that follows it in the future loop, then walk those links and insert
// the loops. The linking is finished for all points before the first insertion, because it
// compares the loops as they were at the start.
void KROhkFaceRep::MinimizeNumberOfLoopsInNonManifoldSituations(int16_t flatten, const KROhkRebuild2D* rebuild) {
  if (GetNbLoops() < 2 || !rebuild) return;
  const int16_t trace = Trace();
  KROPLXOutput& out = KROPLXOutput::std_out;
  if (trace >= 2) {
    out << " face-rep en entree :\n";
    Dump(out, 0, 0);
  }
  KROhkChainMaster* chain = GetContext()->GetChain(KROhkContext::GAcPt);
  const int mark = KROhkAlgoElt::FindFreeMark(chain);
  KROhkAlgoElt::ReserveMark(chain, mark);
  KROhkAlgoElt::SetMarkOnAll(chain, mark, 0);
  // Its destructor clears and frees the mark slot on the early return as well as at the normal
  // end. The slot must not be released by hand as well.
  struct Release {
    KROhkChainMaster* chain;
    int mark;
    ~Release() {
      KROhkAlgoElt::SetMarkOnAll(chain, mark, 0);
      KROhkAlgoElt::ReleaseMark(chain, mark, kOwner);
    }
  } release{chain, mark};

  // The radial edges of the points where two loops or more pass.
  std::vector<RadialEdge> radial;
  int32_t maxPassages = 0;
  const std::vector<KROhkConnector2D*>& connectors = rebuild->GetConnectors();
  for (auto c = connectors.rbegin(); c != connectors.rend(); ++c) {
    KROhkConnector2D* connector = *c;
    // Two passages have two ends each, so a point with fewer than four bounded cells cannot join
    // two loops.
    if (connector->GetNbBoundedSkinCells() <= 3) continue;
    RadialEdge r{connector, {}};
    r.entries.reserve(10);
    for (int32_t j = 0; j < connector->GetNbBoundedSkinCells(); ++j) {
      int16_t s = 0;
      KROhkSkinCell2D* cell = connector->GetBoundedSkinCell(j, &s);
      KROhkPCurveRep* p = cell->GetPCRep(0);
      int16_t k = 0;
      // A cell met with sign -1 is taken by its last pcurve and counts as arriving, any other by
      // its first pcurve and counts as leaving. With s = -1 and k = -1 the curve runs against the
      // cell, so the point lies at its start: from = 1.
      KROhkPCurveRep* at = s == -1 ? p->GetLastPCRep(k) : p->GetPCRep(0, k);
      const int16_t from = k < 0 ? static_cast<int16_t>(-s) : s;
      const int16_t m = s == -1 ? int16_t{1} : int16_t{-1};
      for (KROhkLoopRep* loop : _loops) {
        if (loop->IsClosed() != 1) continue;
        int16_t l = 0, oa = 0, ob = 0;
        KROhkGEdge* a = nullptr;
        KROhkGEdge* b = nullptr;
        if (!loop->Contains(at, l, a, b, oa, ob)) continue;
        r.entries.push_back(Entry{loop, p, static_cast<int16_t>(l * k), static_cast<int16_t>(l * m), 0, at, from, 0, -1});
      }
    }
    // A closed loop that passes the point both arrives and leaves, so the entries come in pairs;
    // an odd count means that an end was missed.
    if (r.entries.size() % 2) KROhkFail(10901, kUnit);
    const int32_t passages = static_cast<int32_t>(r.entries.size() / 2);
    // One loop passing twice has nothing to absorb there.
    const bool oneLoop = std::all_of(r.entries.begin(), r.entries.end(),
                                     [&](const Entry& e) { return e.loop == r.entries.front().loop; });
    if (passages < 2 || oneLoop) continue;
    int32_t absorbing = -1;
    // The first loop of rank 1 is preferred, because such a loop may not be absorbed: the final
    // cleanup fails on one.
    for (size_t k = 0; k < r.entries.size() && absorbing < 0; ++k)
      if (LoopRank(r.entries[k].loop) == 1) absorbing = static_cast<int32_t>(k);
    if (absorbing < 0) {
      KROhkVertexRep* v = connector->GetVertexRep();
      // Without a loop of rank 1, a loop that starts at this vertex is taken; if several do, the
      // last entry wins. Entry 0 is the fallback when there is none.
      for (size_t k = 0; k < r.entries.size(); ++k)
        if (v && r.entries[k].loop->GetStartVRep() == v) absorbing = static_cast<int32_t>(k);
    }
    if (absorbing < 0) absorbing = 0;
    KROhkLoopRep* a = r.entries[static_cast<size_t>(absorbing)].loop;
    r.futureLoopMatterSide = GetLoopMatterSide(a);
    for (Entry& e : r.entries) {
      if (e.loop == a) e.absorb = 1;
      // A loop whose matter side differs from that of the absorbing loop will be run backwards.
      // With sides 1 and -1, an entry of sense 1 becomes -1 in the future loop: its arrival turns
      // into a departure.
      const int16_t factor = GetLoopMatterSide(e.loop) != r.futureLoopMatterSide ? int16_t{-1} : int16_t{1};
      e.arrivingInFutureLoop = static_cast<int16_t>(e.sense * factor);
    }
    // The mark is the index in radial plus one, so it has to be set before the push_back; 0 stays
    // free for points that have no radial edge.
    connector->SetMark(mark, static_cast<int32_t>(radial.size()) + 1);
    maxPassages = std::max(maxPassages, passages);
    radial.push_back(std::move(r));
  }
  if (radial.empty()) return;
  if (trace) {
    out << " apres init des structures :\n";
    for (const RadialEdge& r : radial) r.Dump(out);
  }

  // The entry each entry continues with in the sewn loop.
  for (RadialEdge& r : radial) {
    std::vector<Entry>& entries = r.entries;
    // Four entries need no sorting, as there is just one way to cross over. With A arriving 0, A
    // leaving 1, B arriving 2 and B leaving 3, the links run 0 to 3 to 2 to 1 to 0: in by A, round
    // B, back out by A.
    if (entries.size() == 4) {
      for (Entry& e : entries) {
        int32_t next = -1;
        for (size_t k = 0; k < entries.size() && next < 0; ++k) {
          const Entry& f = entries[k];
          if (e.arrivingInFutureLoop < 1 ? (f.loop == e.loop && f.arrivingInFutureLoop == 1)
                                         : (f.loop != e.loop && f.arrivingInFutureLoop == -1))
            next = static_cast<int32_t>(k);
        }
        if (next < 0) KROhkFail(10902, kUnit);
        e.next = next;
      }
      continue;
    }
    KRORadialSortOperator sort(_surface);
    // The sign tells the two ends of a curve apart. A curve numbered 12 with both its ends at the
    // point gives the keys 12 and -12, which the sort can place separately.
    auto keyOf = [](const Entry& e) {
      return e.from == 1 ? e.arriving->GetNumber() : -e.arriving->GetNumber();
    };
    for (const Entry& e : entries) {
      const KROCrvParam t = e.arriving->GetEndCrvParm(e.from == 1 ? 0 : 1);
      sort.AppendEdge(e.arriving->GetPCurve(), e.from == 1 ? int16_t{1} : int16_t{-1}, t.GetParam(), keyOf(e));
    }
    sort.SetCCW(-1);
    if (trace) out << "KROhkFaceRep::MinimizeNum.. - rsop avant Run =\n";
    if (!sort.Run()) KROhkFail(10903, kUnit);
    if (trace) out << "KROhkFaceRep::MinimizeNum.. - rsop apres Run =\n";
    const std::vector<int32_t>& keys = sort.GetSortedKeys();
    for (Entry& e : entries) {
      // A leaving entry continues with the arrival of its own loop, since going round that loop
      // leads back to the point. Only arriving entries need the radial order.
      if (e.arrivingInFutureLoop < 1) {
        const int32_t next = FirstArrivingOfLoop(r, e.loop);
        if (next < 0) KROhkFail(10905, kUnit);
        e.next = next;
        continue;
      }
      const int32_t key = keyOf(e);
      if (std::find(keys.begin(), keys.end(), key) == keys.end()) KROhkFail(10903, kUnit);
      const int32_t following = sort.Next(key);
      int32_t next = -1;
      bool seen = false;
      // Several loops may share the following curve end and so have the same key. The one kept
      // must belong to another loop and leave in the future loop; 10904 reports a key found
      // without such an entry, 10905 a key that no entry has.
      for (size_t k = 0; k < entries.size() && next < 0; ++k) {
        const Entry& f = entries[k];
        if (keyOf(f) != following) continue;
        seen = true;
        if (f.loop != e.loop && f.arrivingInFutureLoop == -1) next = static_cast<int32_t>(k);
      }
      if (next < 0) KROhkFail(seen ? 10904 : 10905, kUnit);
      e.next = next;
    }
  }
  if (trace) {
    out << " apres ordonnancement :\n";
    for (const RadialEdge& r : radial) r.Dump(out);
  }

  // Sewing, one point after another.
  const int32_t bound = GetNbLoops() * static_cast<int32_t>(radial.size()) * 2;
  std::vector<KROhkLoopRep*> absorbed;
  int32_t rounds = 0;
  for (;;) {
    RadialEdge* work = nullptr;
    for (RadialEdge& r : radial)
      if (!r.sewn && r.entries.size() > 2) {
        work = &r;
        break;
      }
    if (!work) break;
    if (++rounds > bound) KROhkFail(10909, kUnit);
    std::vector<Entry>& entries = work->entries;
    int32_t start = -1;
    // Starts from an arrival of the absorbing loop, or of a loop that already took part in a
    // sewing at an earlier point, whose entries ReplaceLoop flagged too.
    for (size_t k = 0; k < entries.size(); ++k)
      if (entries[k].absorb == 1 && entries[k].arrivingInFutureLoop == 1) start = static_cast<int32_t>(k);
    if (start < 0) KROhkFail(10902, kUnit);
    KROhkLoopRep* o = entries[static_cast<size_t>(start)].loop;
    // Each loop still to be absorbed gets its closure at the curve by which it leaves this point,
    // before any insertion. The test uses sense, the loop's own direction, because the loop has
    // not been turned yet.
    for (const Entry& e : entries)
      if (e.absorb != 1 && e.sense == -1) e.loop->SetClosure(e.pcRep);
    int16_t ignored = 0;
    int32_t insertAt = o->Find(entries[static_cast<size_t>(start)].pcRep, ignored);
    if (insertAt < 0) KROhkFail(10906, kUnit);
    // Insertion goes just after the arriving curve. Found at 1 of 5 components it gives 2; found
    // at 4 it gives 5, which wraps to 0.
    if (++insertAt >= o->GetNbComponents()) insertAt = 0;
    int32_t steps = 0;
    int32_t e = start;
    do {
      if (++steps > bound) KROhkFail(10908, kUnit);
      const Entry& here = entries[static_cast<size_t>(e)];
      if (here.next < 0) KROhkFail(10902, kUnit);
      const Entry& next = entries[static_cast<size_t>(here.next)];
      // A loop is inserted when the walk first crosses into it. ReplaceLoop then relabels its
      // entries as o, so a second crossing into the same loop inserts nothing.
      if (here.arrivingInFutureLoop == 1 && next.loop != o) {
        KROhkLoopRep* x = next.loop;
        absorbed.push_back(x);
        if (static_cast<int32_t>(absorbed.size()) > GetNbLoops()) KROhkFail(10907, kUnit);
        // The next entry has to leave in the future loop. If it already leaves in its own loop,
        // the direction is kept; if it arrives there, the loop goes in reversed.
        const int16_t factor = next.sense < 1 ? int16_t{1} : int16_t{-1};
        o->Insert(x, factor, insertAt, 1, 0);
        if (flatten) {
          // The count is read before the replacement, while x still stands as a single component
          // of o. With insertAt at 2 and three parts, the next loop goes in at 5, behind the
          // curves of this one.
          const int32_t parts = x->GetNbComponents();
          o->ReplaceComponent(x);
          insertAt += parts;
        } else {
          insertAt += 1;
        }
        // All points are updated, the current one included, because the absorbed loop may pass
        // through others still to be sewn.
        for (RadialEdge& r : radial) r.ReplaceLoop(x, o, factor);
        if (trace >= 2) {
          out << " apres mise a jour des autres radialedge:\n";
          for (const RadialEdge& r : radial) r.Dump(out);
        }
      }
      e = here.next;
    } while (e != start);
    work->sewn = true;
  }

  if (!absorbed.empty()) {
    KROhkSpecialCase::SpecialCase0015(GetContext(), nullptr);
    for (KROhkLoopRep* x : absorbed) {
      if (LoopRank(x) == 1) KROhkFail(10910, kUnit);
      // Only now does the list shrink: GetNbLoops served as a limit during the sewing. The loop
      // rep is taken off the list here, not deleted.
      _loops.erase(std::remove(_loops.begin(), _loops.end(), x), _loops.end());
    }
    _uvValid = false;
    if (trace) {
      out << " face-rep en sortie :\n";
      Dump(out, 0, 0);
    }
  }
}
