#include <gtest/gtest.h>

#include "KROGeoFactory.h"
#include "KROKernelErrors.h"
#include "KROTypeCodes.h"

TEST(TypeCodes, KindTestFollowsTheCodePath) {
  struct Case {
    int32_t own, code;
    bool expected;
  } cases[] = {
      {KROTypeCylinder, KROTypeAxialSurface, true},  {KROTypeCylinder, KROTypeSurface, true},
      {KROTypeCylinder, KROTypeCylinder, true},      {KROTypeAxialSurface, KROTypeCylinder, false},
      {KROTypePLine, KROTypeCurve, false},           {KROTypePLine, KROTypeCurveFamily, true},
      {KROTypeEdgeCurveMerged, KROTypeCurve, true},  {KROTypePlane, KROTypeAxialSurface, false},
      {KROTypeLoop, KROTypeDomain, true},            {KROTypeLoop, KROTypeCell, false},
  };
  for (const Case& c : cases) EXPECT_EQ(KROIsATypeOf(c.own, c.code), c.expected) << std::hex << c.own << " " << c.code;
}

TEST(Factory, RootContainerAnswersItsImplementationName) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0);
  ASSERT_NE(f, nullptr);
  EXPECT_STREQ(f->GetImpl(0)->IsA(), "KRORootContainerPLX");
  EXPECT_DOUBLE_EQ(f->GetResolution(0), 0.001);
  EXPECT_DOUBLE_EQ(f->GetResolution(1), 0.001);
  EXPECT_DOUBLE_EQ(f->GetModelSize(), 1.0e6);
  KROGeoFactory* scratch = f->GetImplicitFactory();
  EXPECT_EQ(scratch, f->GetImplicitFactory());
  EXPECT_DOUBLE_EQ(scratch->GetResolution(0), 0.001);
  EXPECT_THROW(f->Remove(nullptr, 0), KROErrorThrow);
  PLXCloseRootContainer(f);
}

TEST(Factory, BadTypeNameIsRefused) {
  bool raised = false;
  KRO_TRY { PLXCreateRootContainer(nullptr, "Other", 0.01); }
  KRO_CATCH(KROGeoObInError, e) { raised = true; }
  KRO_ENDTRY
  EXPECT_TRUE(raised);
}
