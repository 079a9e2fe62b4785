#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "KROCGAMEM.h"
#include "KROPLXMutex.h"

namespace {

// A pooled class written the way the modeler's pooled classes are: the pool
// record, the class mutex and the class-level allocation and release. Each
// test that depends on the pool's state takes a class (a tag) of its own, so
// that the tests pass in any order and in one process.
template <int Tag>
struct PooledClass {
  double payload[5];
  static t_KROCXNewMetaBloc cganew;
  static KROPLXMutex mutex;

  static void* operator new(size_t size) {
    int mt = KROPLXThreadManager::_mode;
    if (mt) mutex.Lock();
    KROCXWord* node = nullptr;
    if (cganew.cursor) {
      node = cganew.cursor;
      cganew.cursor = (node == cganew.low) ? nullptr : node - cganew.size;
    } else if (cganew.freeList) {
      node = cganew.freeList;
      cganew.freeList = reinterpret_cast<KROCXWord*>(node[1]);
    } else {
      if (cganew.size == 0) KROCGAMEM::init(&cganew, static_cast<unsigned int>(size), 4, "Pooled");
      node = KROCGAMEM::allocate(&cganew);
    }
    if (node) {
      ++cganew.nbNew;
      if (KROCGAMEM::needfollow == 1) KROCGAMEM::lognew(node, &cganew);
    }
    if (mt) mutex.Unlock();
    return node;
  }

  static void operator delete(void* p) {
    int mt = KROPLXThreadManager::_mode;
    if (mt) mutex.Lock();
    int live = cganew.nbNew - cganew.nbDelete;
    if (live > cganew.maxUsed) cganew.maxUsed = live;
    ++cganew.nbDelete;
    if (KROCGAMEM::needfollow == 1) KROCGAMEM::logdel(p, &cganew);
    KROCXWord* node = static_cast<KROCXWord*>(p);
    switch (KROCGAMEM::strategy) {
      case KROCGAMEM::KeepInClass:
        node[0] = KROCX_FREE_NODE_MARKER;
        node[1] = reinterpret_cast<KROCXWord>(cganew.freeList);
        cganew.freeList = node;
        break;
      case KROCGAMEM::GiveBack:
        KROCGAMEM::desallocate(&cganew, node);
        break;
      default:
        KROCGAMEM::PushHole(&cganew, node);
        break;
    }
    if (mt) mutex.Unlock();
  }
};
template <int Tag>
t_KROCXNewMetaBloc PooledClass<Tag>::cganew;
template <int Tag>
KROPLXMutex PooledClass<Tag>::mutex;
using Pooled = PooledClass<0>;

// Restores the process-wide settings a test changes.
struct Settings {
  KROCGAMEM::KROMemoryStrategy strategy = KROCGAMEM::strategy;
  unsigned char follow = KROCGAMEM::needfollow;
  int mode = KROPLXThreadManager::_mode;
  ~Settings() {
    KROCGAMEM::strategy = strategy;
    KROCGAMEM::needfollow = follow;
    KROPLXThreadManager::_mode = mode;
  }
};

}  // namespace

TEST(ClassPools, InitAndBlockLayout) {
  t_KROCXNewMetaBloc rec{};
  EXPECT_EQ(KROCGAMEM::allocate(&rec), nullptr);  // not initialised
  KROCGAMEM::init(&rec, 20, 3, "Layout");
  ASSERT_NE(rec.size, 0u);
  EXPECT_STREQ(rec.name, "Layout");
  EXPECT_EQ(rec.blockCount, 3);
  // The stride holds the object and the two words in front of the node.
  EXPECT_GE(rec.size * 8u, 20u + 2 * sizeof(KROCXWord));
  KROCXWord* top = KROCGAMEM::allocate(&rec);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(top) % 16, 0u);
  EXPECT_EQ(rec.cursor, top - rec.size);
  EXPECT_EQ(rec.low, top - 2 * rec.size);
  // The two words in front of every node are writable, the node holds the object.
  for (KROCXWord* n = rec.low; n <= top; n += rec.size) {
    n[-2] = 1;
    n[-1] = 2;
    std::memset(n, 0xAB, 20);
  }
  KROCGAMEM::init(&rec, 999, 7, "Again");  // an initialised record stays as it is
  EXPECT_STREQ(rec.name, "Layout");
  // A block of one node leaves no cursor.
  t_KROCXNewMetaBloc one{};
  KROCGAMEM::init(&one, 8, 1, "One");
  KROCXWord* n1 = KROCGAMEM::allocate(&one);
  EXPECT_EQ(one.cursor, nullptr);
  EXPECT_EQ(one.low, n1);
  EXPECT_NE(KROCGAMEM::allocate(&one), n1);
  EXPECT_EQ(one.nbBlocks, 2);
  KROCGAMEM::Release(&one);
  EXPECT_EQ(one.size, 0u);
  EXPECT_EQ(one.blocks, nullptr);
  KROCGAMEM::Release(&rec);
}

TEST(ClassPools, KeepStrategyReusesTheLastReleasedNode) {
  Settings keep;
  KROCGAMEM::strategy = KROCGAMEM::KeepInClass;
  std::vector<Pooled*> objects;
  std::set<Pooled*> distinct;
  for (int i = 0; i < 10; ++i) {
    objects.push_back(new Pooled);
    distinct.insert(objects.back());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(objects.back()) % 16, 0u);
  }
  EXPECT_EQ(distinct.size(), 10u);
  // Within a block the cursor walks down.
  EXPECT_LT(reinterpret_cast<char*>(objects[1]), reinterpret_cast<char*>(objects[0]));
  Pooled* victim = objects[3];
  delete victim;
  EXPECT_EQ(reinterpret_cast<KROCXWord*>(victim)[0], KROCX_FREE_NODE_MARKER);
  // Finish the current block so that the next allocation reads the free list.
  std::vector<Pooled*> rest;
  while (Pooled::cganew.cursor) rest.push_back(new Pooled);
  Pooled* again = new Pooled;
  EXPECT_EQ(again, victim);
  objects[3] = again;
  EXPECT_GE(Pooled::cganew.maxUsed, 10);
  for (Pooled* p : objects) delete p;
  for (Pooled* p : rest) delete p;
  EXPECT_EQ(KROCGAMEM::GetNumberInUse(&Pooled::cganew), 0);
}

TEST(ClassPools, GiveBackAndHolesStrategiesHandNodesBackToTheManager) {
  using Pooled = PooledClass<1>;
  Settings keep;
  t_KROCXNewMetaBloc rec{};
  KROCGAMEM::init(&rec, 32, 2, "Manager");
  KROCXWord* a = KROCGAMEM::allocate(&rec);
  KROCXWord* b = KROCGAMEM::allocate(&rec);  // from the cursor
  ASSERT_NE(a, b);
  KROCGAMEM::desallocate(&rec, a);
  EXPECT_EQ(KROCGAMEM::allocate(&rec), a);  // given back, then reused

  int before = KROCGAMEM::CountHoles();
  KROCGAMEM::PushHole(&rec, b);
  EXPECT_EQ(KROCGAMEM::CountHoles(&rec), 1);
  EXPECT_EQ(KROCGAMEM::CountHoles(), before + 1);
  EXPECT_EQ(KROCGAMEM::TheHolesHandbag, b - 2);
  EXPECT_EQ(b[-1], reinterpret_cast<KROCXWord>(&rec));
  EXPECT_EQ(KROCGAMEM::allocate(&rec), b);  // the record's hole is reused
  EXPECT_EQ(KROCGAMEM::CountHoles(&rec), 0);
  // Releasing a record takes its holes off the chain.
  KROCGAMEM::PushHole(&rec, a);
  EXPECT_EQ(KROCGAMEM::CountHoles(), before + 1);
  KROCGAMEM::Release(&rec);
  EXPECT_EQ(KROCGAMEM::CountHoles(), before);

  // Through a pooled class: strategy 2 and the holes strategy.
  KROCGAMEM::strategy = KROCGAMEM::GiveBack;
  Pooled* p = new Pooled;
  delete p;
  KROCGAMEM::strategy = KROCGAMEM::Holes;
  Pooled* q = new Pooled;
  delete q;
  EXPECT_EQ(KROCGAMEM::CountHoles(&Pooled::cganew), 1);
  while (Pooled::cganew.cursor) {
    // Use up the block so that later nodes come from the manager.
    Pooled* r = new Pooled;
    (void)r;
  }
  // Nodes given back come first, then the record's holes.
  Pooled* fromGiveBack = new Pooled;
  EXPECT_EQ(fromGiveBack, p);
  Pooled* fromHole = new Pooled;
  EXPECT_EQ(fromHole, q);
  EXPECT_EQ(KROCGAMEM::CountHoles(&Pooled::cganew), 0);
}

TEST(ClassPools, FollowUpCountsLiveNodes) {
  using Pooled = PooledClass<2>;
  Settings keep;
  KROCGAMEM::needfollow = 1;
  int before = Pooled::cganew.nbFollowed;
  Pooled* a = new Pooled;
  Pooled* b = new Pooled;
  EXPECT_EQ(Pooled::cganew.nbFollowed, before + 2);
  delete a;
  EXPECT_EQ(Pooled::cganew.nbFollowed, before + 1);
  delete b;
  EXPECT_EQ(Pooled::cganew.nbFollowed, before);
}

TEST(ClassPools, MultiThreadModeLocksTheClassMutex) {
  using Pooled = PooledClass<3>;
  Settings keep;
  KROPLXThreadManager::_mode = 1;
  KROCGAMEM::strategy = KROCGAMEM::KeepInClass;
  int inUse = KROCGAMEM::GetNumberInUse(&Pooled::cganew);
  auto work = [] {
    for (int round = 0; round < 200; ++round) {
      Pooled* mine[8];
      for (Pooled*& p : mine) {
        p = new Pooled;
        p->payload[0] = round;
      }
      for (Pooled* p : mine) {
        EXPECT_EQ(p->payload[0], round);
        delete p;
      }
    }
  };
  std::thread t1(work), t2(work), t3(work);
  t1.join();
  t2.join();
  t3.join();
  EXPECT_EQ(KROCGAMEM::GetNumberInUse(&Pooled::cganew), inUse);
}
