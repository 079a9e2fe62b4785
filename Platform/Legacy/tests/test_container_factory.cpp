// An older container (a workspace) as a geometry factory: its tolerances,
// the geometry of the elements it holds by element number, cartesian points
// made as older points of that container, and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "KROCartesianPoint.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROKernelErrors.h"
#include "KROKernelTolerances.h"
#include "KROLegacyBridge.h"
#include "KROMathPoint.h"
#include "KROMathTransformation.h"
#include "KROMathVector.h"
#include "KROPoint.h"
#include "LegacyFixtures.h"

using legacy_test::ModelTest;

namespace {

KROHandle<KROGeoFactory> FactoryOf(NOVRAModel* model, int32_t workspace) {
  return KROHandle<KROGeoFactory>(
      static_cast<KROGeoFactory*>(NOVRABindInterface(workspace, KROGeoFactory::ClassName(), model->GetNumber())), 0);
}

bool Raises(const std::function<void()>& f) {
  bool raised = false;
  KRO_TRY { f(); }
  KRO_CATCH(KROError, e) {
    (void)e;
    raised = true;
  }
  KRO_ENDTRY
  return raised;
}

std::vector<double> Coordinates(NOVRAModel* model, int32_t point) {
  std::vector<double> record;
  int32_t type = 0, err = 0;
  EXPECT_EQ(girmat(model, point, type, record, err), 0);
  record.resize(3);
  return record;
}

}  // namespace

TEST_F(ModelTest, ContainerAnswersAsAGeometryFactory) {
  const int32_t first = model->GetCurrentWorkspace();
  const int32_t p = Point(1, 2, 3);
  KROHandle<KROGeoFactory> factory = FactoryOf(model, first);
  ASSERT_TRUE(factory);
  EXPECT_EQ(factory->GetFactory(), factory.get());
  EXPECT_EQ(factory->GetParentFactory(), nullptr);
  // The model's tolerances.
  EXPECT_EQ(factory->GetResolution(0), 0.001);
  EXPECT_EQ(factory->GetSmallLengthTolerance(), 0.001);
  EXPECT_EQ(factory->GetResolution(1), kro_tol::kRootAngularResolution);
  EXPECT_EQ(factory->GetModelSize(), 1.0e6);
  factory->SetModelSize(5.0e5);
  double t[5];
  int32_t err = 0;
  ASSERT_EQ(girtol(model, t[0], t[1], t[2], t[3], t[4], err), 0);
  EXPECT_EQ(t[2], 5.0e5);
  EXPECT_TRUE(Raises([&] { factory->SetModelSize(-1); }));
  EXPECT_EQ(factory->GetModelSize(), 5.0e5);
  // The element's geometry by its number.
  KROGeometry* g = factory->GetObjectByTag(p);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(factory->GetObjectByTag(p), g);
  EXPECT_EQ(GetNOVRAJele(g), p);
  EXPECT_EQ(factory->IsValidObject(g), 1);
  KROHandle<KROPoint> point(g);
  ASSERT_TRUE(point);
  EXPECT_EQ(point->GetMathPoint().GetZ(), 3);
  EXPECT_EQ(factory->GetObjectByTag(first), nullptr);  // the container itself
  EXPECT_EQ(factory->GetObjectByTag(9999), nullptr);
  EXPECT_EQ(factory->GetNbObjects(), 1);

  // A cartesian point becomes an older point of the container; moved, the
  // older point moves.
  KROCartesianPoint* made = factory->CreateCartesianPoint(KROMathPoint(4, 5, 6));
  ASSERT_NE(made, nullptr);
  const int32_t q = GetNOVRAJele(made);
  EXPECT_GT(q, p);
  EXPECT_EQ(Coordinates(model, q), (std::vector<double>{4, 5, 6}));
  EXPECT_EQ(factory->GetNbObjects(), 2);
  made->Transform(KROMathTransformation::Translation(KROMathVector(1, -1, 2)));
  EXPECT_EQ(Coordinates(model, q), (std::vector<double>{5, 4, 8}));
  EXPECT_EQ(made->GetMathPoint().GetX(), 5);
  // What older containers do not make.
  EXPECT_TRUE(Raises([&] { factory->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0)); }));
  EXPECT_TRUE(Raises([&] { factory->CreateBody(); }));
  EXPECT_EQ(factory->GetNbObjects(), 2);
  // Removed: erased from the model.
  EXPECT_EQ(factory->Remove(made), 1);
  EXPECT_EQ(factory->GetObjectByTag(q), nullptr);
  EXPECT_EQ(model->EntityFromJele(q), nullptr);
  EXPECT_EQ(factory->GetNbObjects(), 1);
}

// Two containers of one model: each holds only its own elements, and
// making a point in one leaves the model's current container as it was.
TEST_F(ModelTest, EachContainerHoldsItsOwnElements) {
  const int32_t first = model->GetCurrentWorkspace();
  const int32_t p = Point(1, 2, 3);
  int32_t second = 0, err = 0;
  ASSERT_EQ(giwwsp(model, second, err), 0);
  KROHandle<KROGeoFactory> one = FactoryOf(model, first), two = FactoryOf(model, second);
  ASSERT_TRUE(one && two);
  EXPECT_EQ(two->GetObjectByTag(p), nullptr);
  EXPECT_EQ(two->IsValidObject(one->GetObjectByTag(p)), 0);
  EXPECT_EQ(two->Remove(one->GetObjectByTag(p)), 0);
  KROCartesianPoint* made = two->CreateCartesianPoint(KROMathPoint(7, 8, 9));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(model->GetCurrentWorkspace(), first);
  EXPECT_EQ(two->GetNbObjects(), 1);
  EXPECT_EQ(one->GetObjectByTag(GetNOVRAJele(made)), nullptr);
  EXPECT_TRUE(Raises([&] { two->CreateCartesianPoint(KROMathPoint(std::nan(""), 0, 0)); }));
  EXPECT_EQ(two->GetNbObjects(), 1);
  // An entity's container and plug: the plug's container answers the factory.
  NOVRAEntity* entity = model->EntityFromJele(GetNOVRAJele(made));
  EXPECT_EQ(entity->GetContainer(), model->EntityFromJele(second));
  EXPECT_EQ(model->EntityFromJele(second)->GetContainer(), model->EntityFromJele(second));
  KROHandle<NOVRAPlug> plug(entity->GetContainer()->GetPlug(), 0);
  ASSERT_TRUE(plug);
  EXPECT_EQ(plug->GetEntity()->GetJele(), second);
  EXPECT_EQ(KROHandle<KROGeoFactory>(plug.get()).get(), two.get());
  // A point is no container.
  EXPECT_FALSE(FactoryOf(model, p));
  // Each element's geometry answers its container's factory.
  EXPECT_EQ(made->GetFactory(), KROLegacyContainerFactoryOf(model->GetNumber(), GetNOVRAJele(made)));
  EXPECT_TRUE(made->GetFactory()->IsValidObject(made));
  EXPECT_EQ(one->GetObjectByTag(p)->GetFactory()->GetObjectByTag(p), one->GetObjectByTag(p));
  EXPECT_EQ(KROLegacyContainerFactoryOf(model->GetNumber(), 9999), nullptr);
}
