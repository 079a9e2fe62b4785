// History queries of report journals: images, origins, tracking.
#include <unordered_set>
#include <utility>

#include "KROJournalHistory.h"
#include "KROPLXJournalList.h"

using History = KROPLXJournalList::History;

namespace {
// The set rejects repeats while the vector keeps first-seen order, so a, b, a gives a, b.
void AddOnce(std::vector<const KROGeometry*>& v, std::unordered_set<const KROGeometry*>& seen, const KROGeometry* g) {
  if (seen.insert(g).second) v.push_back(g);
}
}  // namespace

void History::Build(const std::vector<const KROPLXJournalItem*>& items) {
  // Arcs are kept once each: remember the pairs already added.
  struct PairHash {
    size_t operator()(const std::pair<const KROGeometry*, const KROGeometry*>& p) const {
      // The factor 31 on the first pointer makes direction count: (a, b) and (b, a) are different
      // arcs and should rarely share a bucket.
      return std::hash<const void*>()(p.first) * 31u ^ std::hash<const void*>()(p.second);
    }
  };
  std::unordered_set<std::pair<const KROGeometry*, const KROGeometry*>, PairHash> arcs;
  for (const KROPLXJournalItem* it : items) {
    const KROListPtrKROGeometry& olds = it->GetOldObjects();
    const KROListPtrKROGeometry& news = it->GetNewObjects();
    // operator[] creates an empty node, so an object is known to Find even when its item adds
    // neither arc nor flag.
    for (int i = 1; i <= olds.Size(); ++i) nodes[olds[i]];
    for (int j = 1; j <= news.Size(); ++j) nodes[news[j]];
    const int type = it->GetType();
    if (kro_history::IsArcType(type)) {
      for (int i = 1; i <= olds.Size(); ++i)
        for (int j = 1; j <= news.Size(); ++j) {
          const KROGeometry* o = olds[i];
          const KROGeometry* n = news[j];
          // An object listed as both old and new gets no arc to itself. With one, its arc list
          // would no longer be empty, and Walk would find only an already visited target and
          // return nothing instead of the object.
          if (o == n || !arcs.insert({o, n}).second) continue;
          nodes[o].out.push_back(n);
          nodes[n].in.push_back(o);
        }
      for (int j = 1; j <= news.Size(); ++j) {
        Node& n = nodes[news[j]];
        // Items come in report order, so the last one wins here, while creation below keeps the
        // first.
        n.lastChange = it;
        if (type == KROPLXJournal::Creation) {
          if (!n.creation) n.creation = it;
          if (olds.Size() == 0) n.createdFromNothing = true;
        }
      }
    } else if (type == KROPLXJournal::Deletion) {
      for (int i = 1; i <= olds.Size(); ++i) nodes[olds[i]].deleted = true;
    } else if (type == KROPLXJournal::Keep) {
      for (int i = 1; i <= olds.Size(); ++i) nodes[olds[i]].kept = true;
    }
  }
}

// Follows arcs to their ends, forwards for images and backwards for origins. If A became B and C,
// and C was then deleted, the forward walk from A gives only B.
void History::Walk(const KROGeometry* start, bool forward, KROListPtrKROGeometry& out) const {
  std::vector<const KROGeometry*> result;
  std::unordered_set<const KROGeometry*> inResult, visited;
  // Depth first, arcs in report order, each object visited once.
  struct Frame {
    const KROGeometry* g;
    size_t next;
  };
  std::vector<Frame> stack;
  auto enter = [&](const KROGeometry* g) {
    // Also ends cycles: with arcs A to B and B to A, the second visit to A stops here.
    if (!visited.insert(g).second) return;
    const Node* n = Find(g);
    if (!n) {  // untouched: its own image and its own origin
      AddOnce(result, inResult, g);
      return;
    }
    const std::vector<const KROGeometry*>& arcsOut = forward ? n->out : n->in;
    // A kept object is a result even when arcs lead on from it: A kept and also modified into B
    // gives A, then B.
    if (n->kept) AddOnce(result, inResult, g);
    if (arcsOut.empty()) {
      // End of a branch: a deletion (forwards) or a creation from nothing
      // (backwards) gives nothing.
      const bool nothing = forward ? n->deleted : n->createdFromNothing;
      if (!nothing) AddOnce(result, inResult, g);
      return;
    }
    stack.push_back({g, 0});
  };
  enter(start);
  while (!stack.empty()) {
    Frame& f = stack.back();
    const Node* n = Find(f.g);
    const std::vector<const KROGeometry*>& arcsOut = forward ? n->out : n->in;
    if (f.next >= arcsOut.size()) {
      stack.pop_back();
      continue;
    }
    // The index must advance before enter, which may push a frame and move the stack's storage; f
    // must not be used after that call.
    const KROGeometry* t = arcsOut[f.next++];
    enter(t);
  }
  for (const KROGeometry* g : result) out.Append(const_cast<KROGeometry*>(g));
}

const History& KROPLXJournalList::GetHistory() const {
  // Built on the first query and reused until DropHistory. The nodes point to the journal's items
  // and the returned reference to the cache, so neither may be used once its target is gone.
  if (!_history) {
    std::vector<const KROPLXJournalItem*> items;
    CollectItems(items, true);
    History* h = new History;
    h->Build(items);
    _history = h;
  }
  return *_history;
}

void KROPLXJournalList::DropHistory() const {
  delete _history;
  _history = nullptr;
}

KROListPtrKROGeometry KROPLXJournalList::FindLasts(const KROGeometry* object, int) const {
  KROListPtrKROGeometry out;
  // An object that no item mentions comes back as its own image; a null object gives an empty
  // list.
  if (object) GetHistory().Walk(object, true, out);
  return out;
}

KROListPtrKROGeometry KROPLXJournalList::FindFirsts(const KROGeometry* object, int) const {
  KROListPtrKROGeometry out;
  if (object) GetHistory().Walk(object, false, out);
  return out;
}

int KROPLXJournalList::SearchReportsAbout(const KROGeometry* object) const {
  return object && GetHistory().Find(object) ? 1 : 0;
}

KROPLXJournalInfo* KROPLXJournalList::TrackObjectInfo(const KROGeometry* object) const {
  const History::Node* n = object ? GetHistory().Find(object) : nullptr;
  // lastChange is set only on new objects of arc items, so an object that was merely deleted or
  // kept gives null.
  return n && n->lastChange ? n->lastChange->GetInfo() : nullptr;
}

KROPLXJournalItem* KROPLXJournalList::TrackObjectCreation(const KROGeometry* object) const {
  const History::Node* n = object ? GetHistory().Find(object) : nullptr;
  return n ? const_cast<KROPLXJournalItem*>(n->creation) : nullptr;
}
