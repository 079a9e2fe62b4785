/*
 * Checks the type code hierarchy and the root container: its defaults, its implicit factory and
 * its refusal of bad input. Errors are observed either as a thrown KROErrorThrow or through the
 * KRO_TRY and KRO_CATCH macros, which give access to the message key and text. Each test that
 * opens a container successfully closes it at its end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "KROGeoFactory.h"
#include "KROLine.h"
#include "KROMathPoint.h"
#include "KROSurParam.h"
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
  // The relation runs from the specific kind to the general one: a cylinder is an axial surface,
  // but an axial surface is not a cylinder. A PLine belongs to the curve family without being a
  // curve.
  for (const Case& c : cases) EXPECT_EQ(KROIsATypeOf(c.own, c.code), c.expected) << std::hex << c.own << " " << c.code;
}

TEST(Factory, RootContainerAnswersItsImplementationName) {
  // A resolution of 0 selects the default, which the checks below expect to be 0.001.
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0);
  ASSERT_NE(f, nullptr);
  EXPECT_STREQ(f->GetImpl(0)->IsA(), "KRORootContainerPLX");
  EXPECT_DOUBLE_EQ(f->GetResolution(0), 0.001);
  EXPECT_DOUBLE_EQ(f->GetResolution(1), 0.001);
  EXPECT_DOUBLE_EQ(f->GetModelSize(), 1.0e6);
  // Asking twice must give the same factory, which has the resolution of its parent.
  KROGeoFactory* scratch = f->GetImplicitFactory();
  EXPECT_EQ(scratch, f->GetImplicitFactory());
  EXPECT_DOUBLE_EQ(scratch->GetResolution(0), 0.001);
  EXPECT_THROW(f->Remove(nullptr, 0), KROErrorThrow);
  PLXCloseRootContainer(f);
}

TEST(Factory, BadTypeNameIsRefused) {
  // Set in the handler alone, so it stays false if the call returns normally.
  bool raised = false;
  KRO_TRY { PLXCreateRootContainer(nullptr, "Other", 0.01); }
  KRO_CATCH(KROGeoObInError, e) { raised = true; }
  KRO_ENDTRY
  EXPECT_TRUE(raised);
}

TEST(Factory, NullAndForeignObjectsAreRefusedWithAClearMessageAndNothingIsLost) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  KROGeoFactory* other = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  KROLine* mine = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0));
  KROLine* foreign = other->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0));
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* key;
    const char* words;  // in the message
  } cases[] = {
      {"remove null", [&] { f->Remove(nullptr, 0); }, "GeoObInNull", "null"},
      {"remove foreign", [&] { f->Remove(foreign, 1); }, "GeoObInForeign", "another factory"},
      {"edge curve on a foreign curve", [&] { f->CreateEdgeCurve(foreign); }, "GeoObInForeign",
       "another factory"},
      {"point on a null surface", [&] { f->CreatePointOnSurface(nullptr, KROSurParam(0, 0)); }, "GeoObInNull",
       "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string key, text;
    KRO_TRY { c.call(); }
    // A call that raises nothing leaves key empty, and the comparison below then fails.
    KRO_CATCH(KROGeoObInError, e) {
      key = e->GetMsgId();
      // The parameter may be null, and a std::string must not be assigned from a null pointer.
      text = e->GetNLSParameter(1) ? e->GetNLSParameter(1) : "";
    }
    KRO_ENDTRY
    EXPECT_EQ(key, c.key);
    EXPECT_NE(text.find(c.words), std::string::npos) << text;
    // Each factory still holds just the one line made at the start, so a refused call neither adds
    // an object nor removes the foreign one.
    EXPECT_EQ(f->GetNbObjects(), 1);
    EXPECT_EQ(other->GetNbObjects(), 1);
  }
  EXPECT_EQ(f->IsValidObject(foreign), 0);
  EXPECT_EQ(f->IsValidObject(mine), 1);
  EXPECT_EQ(foreign->IsValid(), 1);
  PLXCloseRootContainer(other);
  PLXCloseRootContainer(f);
}
