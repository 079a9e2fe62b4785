#ifndef KROJournalHistory_h
#define KROJournalHistory_h
// The arcs of a journal tree, built on demand from its active items and
// dropped whenever the tree below (or an item's active state) changes.
#include <unordered_map>
#include <vector>

#include "KROPLXJournalList.h"

struct KROPLXJournalList::History {
  struct Node {
    std::vector<const KROGeometry*> out;  // arcs to other objects, in report order, each once
    std::vector<const KROGeometry*> in;   // arcs from other objects, in report order, each once
    bool deleted = false;                 // old object of an active deletion
    bool kept = false;                    // old object of an active keep
    bool createdFromNothing = false;      // new object of an active creation without origins
    const KROPLXJournalItem* creation = nullptr;  // first active creation naming it new
    const KROPLXJournalItem* lastChange = nullptr;  // last active 21..25 item naming it new
  };
  std::unordered_map<const KROGeometry*, Node> nodes;  // every object an active item names

  void Build(const std::vector<const KROPLXJournalItem*>& activeItems);
  const Node* Find(const KROGeometry* g) const {
    auto it = nodes.find(g);
    return it == nodes.end() ? nullptr : &it->second;
  }
  // forward: FindLasts; otherwise FindFirsts.
  void Walk(const KROGeometry* start, bool forward, KROListPtrKROGeometry& out) const;
};

namespace kro_history {
// True for the item types that add arcs (creation, modifications,
// subdivision, absorption).
inline bool IsArcType(int type) { return type >= KROPLXJournal::Creation && type <= KROPLXJournal::Absorption; }
}  // namespace kro_history
#endif
