#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <typeinfo>
#include <utility>
#include <vector>

#include "KROCircle.h"
#include "KROGeoFactory.h"
#include "KROKindCast.h"
#include "KROLine.h"
#include "KROMathPlane.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROSurParam.h"

namespace {

// A small tree with second bases (targets at a non-zero offset), a sibling
// branch (casts that fail), and more classes than the cast keeps per pair of
// types, so that remembered answers are replaced while the test runs.
struct Root {
  virtual ~Root() = default;
  int root = 0;
};
struct Side {
  virtual ~Side() = default;
  double side = 0;
};
struct A : Root {
  int a = 1;
};
struct B : A, Side {
  int b = 2;
};
struct C : Root, Side {
  int c = 3;
};
struct D : B {
  int d = 4;
};
struct E : C {
  int e = 5;
};
struct F : Side, A {
  int f = 6;
};
struct G : F {};
struct H : E {};
struct I : D {};
struct J : G {};
// Leaves under two branches: with them the tree has more classes than the
// cast keeps answers for.
template <int N>
struct LeafOfB : B {};
template <int N>
struct LeafOfE : E {};

template <int... N>
std::vector<Root*> Leaves(std::integer_sequence<int, N...>) {
  return {new LeafOfB<N>()..., new LeafOfE<N>()...};
}

// While Probe's base part is built, its object is only a ProbeBase: both
// casts must say so, and again once the object is whole.
struct ProbeBase : Root {
  ProbeBase();
  bool castWhileBuilding = true, dynamicWhileBuilding = true;
};
struct Probe : ProbeBase {};
ProbeBase::ProbeBase() {
  Root* self = this;
  castWhileBuilding = KROKindCast<Probe>(self) != nullptr;
  dynamicWhileBuilding = dynamic_cast<Probe*>(self) != nullptr;
}

template <class To>
void ExpectSameAsDynamicCast(const std::vector<Root*>& objects, int rounds) {
  for (int round = 0; round < rounds; ++round) {
    for (size_t k = 0; k < objects.size(); ++k) {
      // Both directions through the list, so each vtable meets the others'
      // remembered answers in its slot.
      Root* r = objects[round % 2 ? objects.size() - 1 - k : k];
      EXPECT_EQ(KROKindCast<To>(r), dynamic_cast<To*>(r)) << typeid(*r).name() << " as " << typeid(To).name();
      const Root* cr = r;
      EXPECT_EQ(KROKindCast<const To>(cr), dynamic_cast<const To*>(cr));
    }
  }
}

TEST(KindCast, AnswersAsDynamicCastOnEveryPairOfClasses) {
  A a;
  B b;
  C c;
  D d;
  E e;
  F f;
  G g;
  H h;
  I i;
  J j;
  std::vector<Root*> objects = {&a, &b, &c, &d, &e, &f, &g, &h, &i, &j};
  const std::vector<Root*> leaves = Leaves(std::make_integer_sequence<int, 40>());
  objects.insert(objects.end(), leaves.begin(), leaves.end());
  ExpectSameAsDynamicCast<Root>(objects, 3);
  ExpectSameAsDynamicCast<A>(objects, 3);
  ExpectSameAsDynamicCast<B>(objects, 3);
  ExpectSameAsDynamicCast<C>(objects, 3);
  ExpectSameAsDynamicCast<D>(objects, 3);
  ExpectSameAsDynamicCast<E>(objects, 3);
  ExpectSameAsDynamicCast<F>(objects, 3);
  ExpectSameAsDynamicCast<I>(objects, 3);
  ExpectSameAsDynamicCast<J>(objects, 3);
  // Cross casts to the second base, which sits away from the object's start.
  ExpectSameAsDynamicCast<Side>(objects, 3);
  Side* side = KROKindCast<Side>(static_cast<Root*>(&b));
  ASSERT_NE(side, nullptr);
  EXPECT_EQ(side, static_cast<Side*>(&b));
  EXPECT_NE(static_cast<void*>(side), static_cast<void*>(&b));
  // And back from the second base.
  Side* sides[] = {&b, &c, &d, &e, &f, &g, &h, &i, &j};
  for (int round = 0; round < 2; ++round)
    for (Side* s : sides) {
      EXPECT_EQ(KROKindCast<Root>(s), dynamic_cast<Root*>(s));
      EXPECT_EQ(KROKindCast<A>(s), dynamic_cast<A*>(s));
      EXPECT_EQ(KROKindCast<E>(s), dynamic_cast<E*>(s));
    }
  for (Root* leaf : leaves) delete leaf;
}

TEST(KindCast, NullAndObjectsUnderConstruction) {
  Root* none = nullptr;
  EXPECT_EQ(KROKindCast<A>(none), nullptr);
  for (int k = 0; k < 2; ++k) {
    Probe p;
    EXPECT_FALSE(p.dynamicWhileBuilding);
    EXPECT_EQ(p.castWhileBuilding, p.dynamicWhileBuilding);
    Root* whole = &p;
    EXPECT_EQ(KROKindCast<Probe>(whole), &p);
  }
}

// The answers are shared by every thread: threads casting the same objects
// at once, each walking the list its own way, must each get dynamic_cast's
// answer while the others replace the remembered ones.
TEST(KindCast, ThreadsCastingAtOnceGetDynamicCastsAnswers) {
  const std::vector<Root*> leaves = Leaves(std::make_integer_sequence<int, 40>());
  B b;
  E e;
  F f;
  J j;
  std::vector<Root*> objects = {&b, &e, &f, &j};
  objects.insert(objects.end(), leaves.begin(), leaves.end());
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&objects, &wrong, t] {
      for (int round = 0; round < 200; ++round)
        for (size_t k = 0; k < objects.size(); ++k) {
          Root* r = objects[(k * (2 * t + 1) + static_cast<size_t>(round)) % objects.size()];
          if (KROKindCast<Side>(r) != dynamic_cast<Side*>(r) || KROKindCast<B>(r) != dynamic_cast<B*>(r) ||
              KROKindCast<E>(r) != dynamic_cast<E*>(r))
            ++wrong;
        }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
  for (Root* leaf : leaves) delete leaf;
}

// The factory's objects, through the interfaces callers hold them by.
TEST(KindCast, FactoryObjectsThroughTheirInterfaces) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  ASSERT_NE(f, nullptr);
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROLine* line = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(1, 2, 3));
  KROPLine* pline = f->CreatePLine(KROSurParam(0, 0), KROSurParam(1, 1), plane);
  KROCircle* circle = f->CreateCircle(2.0, KROMathPlane(), 0.0, 1.0);
  const std::vector<KROGeometry*> objects = {plane, line, pline, circle};
  for (int round = 0; round < 3; ++round)
    for (KROGeometry* g : objects) {
      EXPECT_EQ(KROKindCast<KROCurve>(g), dynamic_cast<KROCurve*>(g));
      EXPECT_EQ(KROKindCast<KROPCurve>(g), dynamic_cast<KROPCurve*>(g));
      EXPECT_EQ(KROKindCast<KROLine>(g), dynamic_cast<KROLine*>(g));
      EXPECT_EQ(KROKindCast<KROSurface>(g), dynamic_cast<KROSurface*>(g));
      EXPECT_EQ(KROKindCast<const KROPlane>(static_cast<const KROGeometry*>(g)),
                dynamic_cast<const KROPlane*>(static_cast<const KROGeometry*>(g)));
    }
  EXPECT_EQ(KROKindCast<KROLine>(static_cast<KROGeometry*>(line)), line);
  EXPECT_EQ(KROKindCast<KROPLine>(static_cast<KROCurve*>(pline)), pline);
  EXPECT_EQ(KROKindCast<KROLine>(static_cast<KROCurve*>(pline)), nullptr);
  PLXCloseRootContainer(f);
}

}  // namespace
