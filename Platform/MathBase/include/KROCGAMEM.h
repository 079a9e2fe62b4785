#ifndef KROCGAMEM_h
#define KROCGAMEM_h
#include <cstdint>
#include "KROMathBaseExport.h"
#include "KROPLXMutex.h"

// Memory manager of the class node pools.
//
// A pooled class keeps a static pool record (t_KROCXNewMetaBloc, zero in
// static data) and serves its objects from it: the rest of the current block
// first (the cursor walks down from the top node to the lowest one), then
// its own free list, then a node from KROCGAMEM::allocate.
//
// Words. Every word of the layout is pointer-sized (KROCXWord). A node is
// aligned on 16 bytes and preceded by two writable words (word -2 and
// word -1, the hole header). Nodes of one block follow each other at a
// stride of size * 8 bytes, where size is the record's node size in 8-byte
// units (header included), so "cursor - size words" is the next node down.
// A node holds at least two words (the free-list marker and link).
typedef intptr_t KROCXWord;

// Marker written in word 0 of a node kept on a class free list.
#define KROCX_FREE_NODE_MARKER ((KROCXWord)0xfacade17)

struct t_KROCXNewMetaBloc {
  // Fields read and written by the pool code of the classes.
  unsigned int size;       // node stride in 8-byte units; 0 until init
  KROCXWord* low;          // lowest node of the current block
  KROCXWord* cursor;       // next node to hand out; null when none
  KROCXWord* freeList;     // head of the class free list (word 1 links)
  int nbDelete;            // releases
  int nbNew;               // successful allocations
  int maxUsed;             // largest number of nodes in use seen at a release
  // Fields of the manager.
  unsigned int objectSize; // size asked by the first allocation, in bytes
  int blockCount;          // nodes per block
  char name[64];           // class name
  KROCXWord* returned;     // nodes given back by desallocate (word 1 links)
  void* blocks;            // chain of the blocks of this record
  int nbBlocks;
  int nbFollowed;          // nodes logged by lognew and not yet by logdel
};

class KRO_MATHBASE_EXPORT KROCGAMEM {
 public:
  // Release strategy read by the pools on every release: 1 keep the node on
  // the class free list, 2 give it back (desallocate), any other value push
  // it on the holes chain.
  enum KROMemoryStrategy { KeepInClass = 1, GiveBack = 2, Holes = 3 };

  // Prepares a record for objects of objectSize bytes, blockCount nodes per
  // block (at least 1), named className. The node size is non-zero after the
  // call. A record initialised earlier is left as it is.
  static void init(t_KROCXNewMetaBloc* record, unsigned int objectSize, int blockCount, const char* className);
  // A node of the record's size, or null (record not initialised or memory
  // exhausted). Nodes given back and holes of this record are reused first;
  // otherwise a new block is opened: the answer is its top node, the record's
  // low end becomes its lowest node and the cursor the node below the answer
  // (null for a block of one node).
  static KROCXWord* allocate(t_KROCXNewMetaBloc* record);
  // Takes a node back for later allocations of the same record.
  static void desallocate(t_KROCXNewMetaBloc* record, void* node);
  // Follow-up of allocations (when needfollow is 1): the manager counts the
  // nodes of each record that were logged new and not yet deleted.
  static void lognew(void* node, t_KROCXNewMetaBloc* record);
  static void logdel(void* node, t_KROCXNewMetaBloc* record);

  // Pushes a released node on the holes chain under the chain's mutex:
  // word -2 gets the previous head, word -1 the record, and the head becomes
  // the address of word -2. Pools that write the words themselves must hold
  // HolesMutex() while they do.
  static void PushHole(t_KROCXNewMetaBloc* record, void* node);
  static KROPLXMutex& HolesMutex();
  // Number of holes of a record (all records for null) on the chain.
  static int CountHoles(const t_KROCXNewMetaBloc* record = nullptr);

  // Frees every block of a record, takes its holes off the chain and makes
  // the record uninitialised again. Nodes of the record still in use become
  // invalid: call it only for a pool that is no longer used.
  static void Release(t_KROCXNewMetaBloc* record);

  // Nodes in use of a record: allocations minus releases.
  static int GetNumberInUse(const t_KROCXNewMetaBloc* record) { return record->nbNew - record->nbDelete; }

  static unsigned char needfollow;
  static KROMemoryStrategy strategy;
  static KROCXWord* TheHolesHandbag;

  // Reference forms of the same services.
  static void init(t_KROCXNewMetaBloc& r, unsigned int s, int n, const char* c) { init(&r, s, n, c); }
  static KROCXWord* allocate(t_KROCXNewMetaBloc& r) { return allocate(&r); }
  static void desallocate(t_KROCXNewMetaBloc& r, void* node) { desallocate(&r, node); }
  static void lognew(void* node, t_KROCXNewMetaBloc& r) { lognew(node, &r); }
  static void logdel(void* node, t_KROCXNewMetaBloc& r) { logdel(node, &r); }
};

#endif
