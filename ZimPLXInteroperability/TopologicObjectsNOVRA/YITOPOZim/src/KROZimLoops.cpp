// The loops of an older face read from the store as work stacks.
#include "KROZimLoops.h"

#include "KROLegacyRoutines.h"
#include "KROLegacyTopology.h"
#include "KROZimTopErrors.h"
#include "KROZimTopGeometry.h"
#include "NOVRAModel.h"

namespace {

// An integer work stack ended with the guard.
struct Stack {
  KROLegacyWorkArea area;
  Stack() = default;
  Stack(const Stack&) = delete;
  Stack& operator=(const Stack&) = delete;
  ~Stack() { finpil(area); }
  // Indexes start at 1, as the callers below count them. A failed read raises, so no default value
  // is passed on as data.
  int32_t At(int32_t index) const {
    int32_t value = 0;
    if (lecpil(area, index, value) != 0) KROZimRaiseTopologyError(KROZimErrUses);
    return value;
  }
};

// Makes the element's model current as well as returning it, because the chain routines used
// afterwards take no model.
NOVRAModel* CurrentModelOf(int32_t model, int32_t element) {
  NOVRAModel* m = NOVRAModel::FromNumber(model);
  NOVRAEntity* entity = m ? m->EntityFromJele(element) : nullptr;
  if (!entity) KROZimRaiseTopologyError(KROZimErrNoElement);
  entity->MakeCurrent();
  return m;
}

// Goes from the use to the record that heads its chain 124, then to the first member of that
// record's chain 122, which is the edge. Getting the record itself back means that chain is empty.
// The right model must already be current.
int32_t EdgeOfUse(int32_t use) {
  int32_t record = 0, curve = 0;
  if (recbig(use, 124, record) != 0 || record == 0 || lecchn(122, record, 0, curve) != 0 || curve == record)
    KROZimRaiseTopologyError(KROZimErrNoEdgeRecord);
  return curve;
}

}  // namespace

int32_t KROZimUseEdge(int32_t model, int32_t use) {
  CurrentModelOf(model, use);
  return EdgeOfUse(use);
}

std::vector<KROZimFaceLoop> KROZimFaceLoops(int32_t model, int32_t face) {
  NOVRAModel* m = CurrentModelOf(model, face);
  int32_t loops = 0, other = 0, error = 0;
  Stack counts, uses, senses;
  // The first stack has one count for each loop. The other two are flat lists over all loops, with
  // use and sense at the same index.
  if (gsfaed(m, face, loops, other, counts.area, uses.area, senses.area, error) != 0 || error != 0)
    KROZimRaiseTopologyError(error ? error : KROZimErrUses);
  std::vector<KROZimFaceLoop> result(static_cast<size_t>(loops));
  // Runs on from loop to loop and is not reset. With counts 4 and 2, the first loop reads indexes
  // 1 to 4 and the second 5 and 6.
  int32_t at = 1;
  for (int32_t l = 0; l < loops; ++l) {
    KROZimFaceLoop& loop = result[static_cast<size_t>(l)];
    const int32_t count = counts.At(l + 1);
    for (int32_t i = 0; i < count; ++i, ++at) {
      const int32_t use = uses.At(at);
      loop.uses.push_back(use);
      loop.edges.push_back(EdgeOfUse(use));
      loop.senses.push_back(static_cast<int16_t>(senses.At(at)));
    }
  }
  return result;
}

// Only the first loop holding the edge is looked at, and the step starts from the edge's first
// place in it. An edge found in no loop raises the same error as a direction other than 1 or -1.
int32_t KROZimNextInLoop(int32_t model, int32_t edge, int32_t face, int16_t direction, int16_t* orientation) {
  const std::vector<KROZimFaceLoop> loops = KROZimFaceLoops(model, face);
  for (const KROZimFaceLoop& loop : loops) {
    const int32_t n = static_cast<int32_t>(loop.edges.size());
    int32_t rank = 0, held = 0;
    int16_t sense = 0;
    for (int32_t i = 0; i < n; ++i) {
      if (loop.edges[static_cast<size_t>(i)] != edge) continue;
      if (!held) {
        rank = i + 1;
        sense = loop.senses[static_cast<size_t>(i)];
      }
      ++held;
    }
    if (!held) continue;
    if (direction != 1 && direction != -1) KROZimRaiseTopologyError(KROZimErrLoopDirection);
    // Ranks start at 1 and wrap at both ends. In a loop of 4, rank 4 with direction 1 gives 5 and
    // so 1, while rank 1 with direction -1 gives 0 and so 4.
    int32_t next = rank + direction;
    if (next == 0) next = n;
    if (next == n + 1) next = 1;
    // An edge met more than once in the loop has no single sense, so 2 is reported for it.
    if (orientation) *orientation = held > 1 ? 2 : sense;
    return loop.edges[static_cast<size_t>(next - 1)];
  }
  KROZimRaiseTopologyError(KROZimErrLoopDirection);
}
