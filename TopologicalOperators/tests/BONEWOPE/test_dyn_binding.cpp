// Binding of the solid creators to the modeler owning the factory: on the
// newer modeler without lookups (but the reflect line's, which fails), on
// a factory of the older store through the stand-in library (its boolean
// gets the same arguments; its chamfer is missing, every call), and the
// unknown binding.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "KROBody.h"
#include "KRODynCreate.h"
#include "KRODynSolidCreate.h"
#include "KROMathDirection.h"
#include "KROOlderFactoryDouble.h"
#include "KROOperatorTestSupport.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROSolidFixtures.h"
#include "KROTestRaised.h"

KRO_IMPLEMENT_CLASS(KROSOLCR, KROGeoFactory, "BrepOpsTests")

namespace {

using DynBindingTest = OperatorTest;

std::string ErrorLines(const std::function<void()>& f, std::string* raised) {
  KROPLXOutput::_std_err.BeginCapture();
  *raised = kro_test_support::RaisedError(f);
  return KROPLXOutput::_std_err.EndCapture();
}

std::string LookupFailure(const char* symbol, const char* library) {
  return std::string("** GeoOperator Dynamic Binding ERROR : \n** cannot find symbol ") + symbol + " of library " +
         library + "\n";
}

TEST_F(DynBindingTest, TheOlderStoresFactoryBindsToTheStandInLibrary) {
  KROSOLCR older;
  EXPECT_EQ(BODynFindMode(&older), KROImplementationOlder);
  kro_test::Solid a = kro_test::BuildCuboid(factory, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0),
                                            KROMathPoint(0, 1, 0), KROMathPoint(0, 0, 1));
  kro_test::Solid b = kro_test::BuildCuboid(factory, KROMathPoint(2, 0, 0), KROMathPoint(3, 0, 0),
                                            KROMathPoint(2, 1, 0), KROMathPoint(2, 0, 1));
  KROPLXJournalList journal;
  for (int round = 0; round < 2; ++round) {
    std::unique_ptr<KRODynBoolean> op(KRODynCreateBoolean(&older, KROBoolRemoval, a.body, b.body, &journal));
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->GetFactory(), &older);
    EXPECT_EQ(op->GetJournal(), &journal);
    EXPECT_EQ(op->Run(), static_cast<int>(KROBoolRemoval));
    EXPECT_EQ(op->GetResult(), b.body);
  }
  // The stand-in has no chamfer: both lookup lines and the binding error,
  // at every call.
  for (int round = 0; round < 2; ++round) {
    std::string raised;
    EXPECT_EQ(ErrorLines([&] { delete KRODynCreateChamfer(&older, a.body, nullptr); }, &raised),
              LookupFailure("KRODynCreateChamferNOVRA", "DynamicOpsLegacy.dll"));
    EXPECT_EQ(raised, "TopologicalOperatorsInternalError:");
  }
}

TEST_F(DynBindingTest, TheNewerModelerBindsDirectlyButTheReflectLineIsMissing) {
  kro_test::Solid a = kro_test::BuildCuboid(factory, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0),
                                            KROMathPoint(0, 1, 0), KROMathPoint(0, 0, 1));
  KROPLXOutput::_std_err.BeginCapture();
  std::unique_ptr<KRODynFillet> fillet(KRODynCreateFillet(factory, a.body, nullptr));
  std::unique_ptr<KRODynChamfer> chamfer(KRODynCreateChamfer(factory, a.body, nullptr));
  std::unique_ptr<KRODynDraft> draft(KRODynCreateDraft(factory, a.body, KRODynDraftDefault, nullptr));
  std::unique_ptr<KRODynShell> shell(KRODynCreateShell(factory, a.body, -1.0, 0.0, nullptr));
  std::unique_ptr<KRODynThickness> thickness(KRODynCreateThickness(factory, a.body, nullptr));
  EXPECT_EQ(KROPLXOutput::_std_err.EndCapture(), "");
  // Inputs are taken; run without records, the fillet, chamfer and draft
  // refuse with the older-style input error, which has no key (they run:
  // see test_dyn_fillet_draft; the shell and the thickness: see
  // test_dyn_thickness).
  fillet->Append(static_cast<KRODynEdgeFilletRibbon*>(nullptr));
  fillet->Append(static_cast<KRODynRemoveFaceFilletRibbon*>(nullptr));
  fillet->Append(static_cast<KRODynFaceFaceFilletRibbon*>(nullptr));
  EXPECT_EQ(fillet->GetResult(), nullptr);
  EXPECT_NE(shell, nullptr);
  EXPECT_NE(thickness, nullptr);
  for (KRODynOperator* op : {static_cast<KRODynOperator*>(fillet.get()), static_cast<KRODynOperator*>(chamfer.get()),
                             static_cast<KRODynOperator*>(draft.get())})
    EXPECT_EQ(kro_test_support::RaisedError([&] { op->Run(); }), "TopologicalOperatorsInputError:");

  std::string raised;
  EXPECT_EQ(ErrorLines([&] { delete KRODynCreateReflect(factory, a.faces[0], KROMathDirection(0, 0, 1), 0.1, 0); },
                       &raised),
            LookupFailure("KRODynCreateReflectNUVO", "BrepOps.dll"));
  EXPECT_EQ(raised, "TopologicalOperatorsInternalError:");
}

TEST_F(DynBindingTest, AFactoryOfNoKnownModelerIsAnUnknownBinding) {
  std::string raised;
  EXPECT_EQ(ErrorLines([&] { delete KRODynCreateShellBody(nullptr, KROListPtrKROFace(), nullptr); }, &raised),
            "** GeoOperator Dynamic Binding ERROR : unknown binding \n");
  EXPECT_EQ(raised, "TopologicalOperatorsInternalError:");
}

}  // namespace
