#ifndef HistoryFixture_h
#define HistoryFixture_h
// A factory with a body whose cells serve as journal objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KROBody.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROPLXJournalList.h"

class HistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    body = factory->CreateBody();
  }
  void TearDown() override { PLXCloseRootContainer(factory); }

  // n new faces of the body (in no domain).
  std::vector<KROGeometry*> Faces(int n) {
    std::vector<KROGeometry*> v;
    for (int i = 0; i < n; ++i) v.push_back(body->CreateFace());
    return v;
  }
  static KROListPtrKROGeometry L(std::initializer_list<KROGeometry*> objects) {
    KROListPtrKROGeometry l;
    for (KROGeometry* g : objects) l.Append(g);
    return l;
  }
  static std::vector<KROGeometry*> V(const KROListPtrKROGeometry& l) {
    std::vector<KROGeometry*> v;
    for (int i = 1; i <= l.Size(); ++i) v.push_back(l[i]);
    return v;
  }

  KROGeoFactory* factory = nullptr;
  KROBody* body = nullptr;
};

// What a call raised: caught as Kind (by class), with its key and number.
struct Raised {
  bool caught = false;
  std::string key;
  int number = 0;
};
template <class Kind, class F>
Raised CatchKRO(F f) {
  Raised r;
  KRO_TRY { f(); }
  KRO_CATCH(Kind, e) {
    r.caught = true;
    r.key = e->GetMsgId();
    r.number = e->GetNumber();
  }
  KRO_ENDTRY
  return r;
}
#endif
