#ifndef TranslatorFixture_h
#define TranslatorFixture_h
// A fresh older model, a newer factory and a translator table per test.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "KROError.h"
#include "KROFrFNurbsMultiForm.h"
#include "KROGeoFactory.h"
#include "KROGeomZimToPyx.h"
#include "KROKnotVector.h"
#include "KROLegacyCreate.h"
#include "KROMathConstants.h"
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

  int32_t Quadric(KROLegacySurfaceKind kind, const std::vector<double>& def, const std::vector<double>& lim) {
    int32_t e = 0, err = 0;
    EXPECT_EQ(KROLegacyMakeQuadric(model, kind, def.data(), lim.data(), e, err), 0);
    return e;
  }
  // An edge on support whose pcurve is the 2D form (its 3D curve, read only
  // by the projection, is curve).
  int32_t Edge(int32_t support, int32_t curve, const KROFrFNurbsMultiForm& pcurve) {
    const KROKnotVector k = pcurve.GetKnotVector();
    const std::vector<int> m = k.GetMultiplicities();
    const std::vector<int32_t> mults(m.begin(), m.end());
    const std::vector<double> poles = pcurve.GetPoles();
    double a, b;
    pcurve.GetLimits(a, b);
    int32_t e = 0, err = 0;
    EXPECT_EQ(KROLegacyMakeEdge(model, support, curve, pcurve.GetDegree(), pcurve.GetNbPoles(), poles.data(),
                                nullptr, k.GetNbKnots(), k.GetKnots().data(), mults.data(), a, b, e, err),
              0);
    return e;
  }
  // On the cone of radius 10 at (0,0,0) and 5 at (0,0,10) over a quarter
  // turn, the edge whose 3D curve is the circle of radius 7.5 at height 5
  // (a straight 3D segment across the generators lies on no cone) and
  // whose pcurve, which should be t = 0.5, bulges to t = 0.7 mid-way: its
  // NURBS rebuild fails the length check, and the circle is projected.
  int32_t BulgingConeEdge() {
    const int32_t cone = Quadric(KROLegacyCone, {0, 0, 0, 0, 0, 0, 10, 10, 5, 1, 0, 0}, {0, KROPIBY2, 0, 0});
    const double axis[9] = {0, 1, 0, 0, 0, 1, 0, 0, 0}, centre[3] = {0, 0, 5};
    int32_t circle = 0, err = 0;
    EXPECT_EQ(giwcir(model, axis, centre, 7.5, 0, 90, circle, err), 0);
    return Edge(cone, circle, KROFrFNurbsMultiForm(2, {0, 0.5, 0.5, 0.9, 1, 0.5}, KROKnotVector(2, 0, {0, 1}, {3, 3})));
  }
  // The straight pcurve from a to b.
  static KROFrFNurbsMultiForm Straight(double a0, double a1, double b0, double b1) {
    return KROFrFNurbsMultiForm(2, {a0, a1, b0, b1}, KROKnotVector(1, 0, {0, 1}, {2, 2}));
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
