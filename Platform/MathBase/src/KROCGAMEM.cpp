/*
 * Pool allocator that carves fixed-size nodes out of larger blocks, with one record per pool. A
 * record must go through init before allocate answers anything but null. Nodes given back are
 * chained through their own memory, either on the record's returned list or on one holes chain
 * shared by all pools, and allocate looks there before it uses fresh memory. Blocks go back to the
 * system only in Release. A separate set of node addresses lets logdel report a node that was not
 * logged as allocated.
 */
#include "KROCGAMEM.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "KROMathErrors.h"
#include "KROPLXOutput.h"

static_assert(sizeof(KROCXWord) == 8, "pool words are 8 bytes");

unsigned char KROCGAMEM::needfollow = 0;
KROCGAMEM::KROMemoryStrategy KROCGAMEM::strategy = KROCGAMEM::KeepInClass;
KROCXWord* KROCGAMEM::TheHolesHandbag = nullptr;

namespace {
KROPLXMutex g_holesMutex;   // the holes chain
KROPLXMutex g_followMutex;  // the follow-up set

// The set is created on first use and never deleted, so it can still be used while static objects
// are being destroyed.
std::unordered_set<const void*>& Followed() {
  static std::unordered_set<const void*>* s = new std::unordered_set<const void*>;
  return *s;
}

constexpr size_t kHeaderBytes = 2 * sizeof(KROCXWord);  // words -2 and -1 of a node
// The link needs one pointer, but 16 bytes keep the nodes behind it on 16-byte boundaries.
constexpr size_t kBlockHeader = 16;                     // link to the record's previous block

struct Lock {
  explicit Lock(KROPLXMutex& m) : _m(m) { _m.Lock(); }
  ~Lock() { _m.Unlock(); }
  KROPLXMutex& _m;
};
}  // namespace

KROPLXMutex& KROCGAMEM::HolesMutex() { return g_holesMutex; }

void KROCGAMEM::init(t_KROCXNewMetaBloc* record, unsigned int objectSize, int blockCount, const char* className) {
  if (!record) kro_platform::ThrowMathInError(KROMathErrBadArgument, "KROCGAMEM::init without a pool record");
  // A non-zero size marks a record already set up; later calls leave it unchanged, whatever their
  // arguments.
  if (record->size != 0) return;
  // At least two words, because desallocate writes words 0 and 1 of a returned node.
  size_t object = std::max<size_t>(objectSize, 2 * sizeof(KROCXWord));
  object = (object + 7) & ~size_t(7);
  // The stride includes the two header words and is a multiple of 16, so every node is 16-byte
  // aligned. An objectSize of 20 becomes 24, then (16 + 24 + 15) rounded down to 48 bytes, stored
  // as size 6 in words.
  size_t stride = (kHeaderBytes + object + 15) & ~size_t(15);
  record->objectSize = objectSize;
  record->blockCount = blockCount > 0 ? blockCount : 1;
  std::memset(record->name, 0, sizeof record->name);
  if (className) std::strncpy(record->name, className, sizeof record->name - 1);
  record->size = static_cast<unsigned int>(stride / 8);
}

void KROCGAMEM::Release(t_KROCXNewMetaBloc* record) {
  if (!record) return;
  {
    // The record's holes must leave the shared chain before its blocks are freed, since the chain
    // links lie inside those blocks.
    Lock lock(g_holesMutex);
    KROCXWord** link = &TheHolesHandbag;
    while (KROCXWord* hole = *link) {
      if (hole[1] == reinterpret_cast<KROCXWord>(record))
        *link = reinterpret_cast<KROCXWord*>(hole[0]);
      else
        link = reinterpret_cast<KROCXWord**>(&hole[0]);
    }
  }
  void* block = record->blocks;
  while (block) {
    // The link sits at the start of the block, so it is read before the block is freed.
    void* next = *static_cast<void**>(block);
    std::free(block);
    block = next;
  }
  // Size is zero again, so allocate answers null until init is called anew.
  std::memset(record, 0, sizeof *record);
}

KROCXWord* KROCGAMEM::allocate(t_KROCXNewMetaBloc* record) {
  if (!record || record->size == 0) return nullptr;
  // Nodes given back earlier.
  if (KROCXWord* node = record->returned) {
    // Takes the node returned last. Just the two words used by the chain are cleared; the rest
    // keeps its old content.
    record->returned = reinterpret_cast<KROCXWord*>(node[1]);
    node[0] = node[1] = 0;
    return node;
  }
  // Holes of this record.
  {
    Lock lock(g_holesMutex);
    KROCXWord** link = &TheHolesHandbag;
    while (KROCXWord* hole = *link) {
      if (hole[1] == reinterpret_cast<KROCXWord>(record)) {
        *link = reinterpret_cast<KROCXWord*>(hole[0]);
        // The chain points at the header, two words before the node itself. The node's content is
        // not cleared.
        return hole + 2;
      }
      link = reinterpret_cast<KROCXWord**>(&hole[0]);
    }
  }
  // The rest of the current block.
  if (KROCXWord* node = record->cursor) {
    // Nodes are handed out from the top of the block downwards; a null cursor means that the block
    // is used up.
    record->cursor = (node == record->low) ? nullptr : node - record->size;
    return node;
  }
  // A new block: nodes at base + k * stride + header; the top one is answered.
  size_t stride = size_t(record->size) * 8;
  size_t bytes = kBlockHeader + stride * size_t(record->blockCount);
  void* raw = nullptr;
  // On failure the record is still unchanged, so a later call can try again.
  if (posix_memalign(&raw, 16, bytes) != 0 || !raw) return nullptr;
  std::memset(raw, 0, bytes);
  *static_cast<void**>(raw) = record->blocks;
  record->blocks = raw;
  ++record->nbBlocks;
  char* base = static_cast<char*>(raw) + kBlockHeader;
  KROCXWord* lowest = reinterpret_cast<KROCXWord*>(base + kHeaderBytes);
  // With size 6 and blockCount 3, top is lowest + 12 words; the cursor then serves lowest + 6 and
  // lowest.
  KROCXWord* top = lowest + size_t(record->size) * size_t(record->blockCount - 1);
  record->low = lowest;
  record->cursor = (top == lowest) ? nullptr : top - record->size;
  return top;
}

void KROCGAMEM::desallocate(t_KROCXNewMetaBloc* record, void* node) {
  if (!record || !node) return;
  KROCXWord* n = static_cast<KROCXWord*>(node);
  n[0] = 0;
  // Word 1 holds the link to the node returned before, so the list is last in, first out.
  n[1] = reinterpret_cast<KROCXWord>(record->returned);
  record->returned = n;
}

void KROCGAMEM::lognew(void* node, t_KROCXNewMetaBloc* record) {
  if (!node) return;
  Lock lock(g_followMutex);
  // The counter rises only for a node not yet in the set, so logging it twice counts once.
  if (Followed().insert(node).second && record) ++record->nbFollowed;
}

void KROCGAMEM::logdel(void* node, t_KROCXNewMetaBloc* record) {
  if (!node) return;
  bool known;
  {
    Lock lock(g_followMutex);
    known = Followed().erase(node) != 0;
    if (known && record) --record->nbFollowed;
  }
  if (!known)
    KROPLXOutput::_std_err << "KROCGAMEM::logdel : node " << static_cast<const void*>(node) << " of pool "
                           << (record ? record->name : "") << " was not logged as allocated\n";
}

void KROCGAMEM::PushHole(t_KROCXNewMetaBloc* record, void* node) {
  if (!node) return;
  KROCXWord* n = static_cast<KROCXWord*>(node);
  Lock lock(g_holesMutex);
  // The link and the owning record go into the header words, leaving the node's own content
  // untouched.
  n[-2] = reinterpret_cast<KROCXWord>(TheHolesHandbag);
  n[-1] = reinterpret_cast<KROCXWord>(record);
  TheHolesHandbag = n - 2;
}

// A null record counts the holes of all pools.
int KROCGAMEM::CountHoles(const t_KROCXNewMetaBloc* record) {
  Lock lock(g_holesMutex);
  int count = 0;
  for (KROCXWord* hole = TheHolesHandbag; hole; hole = reinterpret_cast<KROCXWord*>(hole[0]))
    if (!record || hole[1] == reinterpret_cast<KROCXWord>(record)) ++count;
  return count;
}
