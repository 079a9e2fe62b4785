#ifndef TranslatorFixture_h
#define TranslatorFixture_h
// A fresh older model, a newer factory and a translator table per test.
#include <gtest/gtest.h>

#include <memory>

#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROGeomZimToPyx.h"
#include "KROZimToPyx.h"
#include "NOVRAModel.h"

class TranslatorFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    model = NOVRAModel::Create("translation");
    factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  }
  // The translators go before the model and the factory they work on.
  void TearDown() override {
    table.reset();
    PLXCloseRootContainer(factory);
    NOVRAModel::Close(model);
  }
  // The results of the element's translator, run once.
  std::vector<KROGeometry*> Translate(int32_t element) {
    std::vector<KROZimToPyx*> list;
    AddObject(model, element, factory, *table, list);
    EXPECT_EQ(list.size(), 1u);
    if (list.empty()) return {};
    list[0]->Run(*table);
    return list[0]->GetResults();
  }

  // The pcurves of an edge through a fresh front, with its orientation.
  std::vector<KROGeometry*> Transfer(int32_t edge, int& orientation, KROGeomZimToPyx::TransfertMode mode) {
    KROGeomZimToPyx front(model, factory);
    int element = edge;
    orientation = 0;
    return front.TransfertEdge(element, orientation, mode);
  }

  NOVRAModel* model = nullptr;
  KROGeoFactory* factory = nullptr;
  std::unique_ptr<KROZimToPyxHashTable> table{new KROZimToPyxHashTable};
};

// The number of the KROInteropInternalError f raises (0 when none).
template <class F>
inline int InternalErrorOf(F f) {
  try {
    f();
  } catch (const KROErrorThrow& t) {
    return t.Get()->IsAKindOf("KROInteropInternalError") ? t.Get()->GetId() : -1;
  }
  return 0;
}

#endif
