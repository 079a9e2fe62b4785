// Result codes of caught errors, by exact class and number.
#include <gtest/gtest.h>

#include "KRODowngradeErrors.h"
#include "KROError.h"
#include "KROPyxToZimPart.h"

namespace {

// One instance per error class gives plain functions of the same signature, which the table can
// hold as pointers. The number is read before Flush, after which the error is no longer used.
template <class E>
int Code(unsigned id) {
  E* error = new E(id);
  const int code = PyxToZimGetErrorNum(error);
  error->Flush();
  return code;
}

}  // namespace

// The same id can give different codes by class: 0x20001 gives 5 for both geometry errors, 20 for
// the internal transformation error and 24 for the creation one.
TEST(PyxToZimErrorNum, CodesByClassAndNumber) {
  struct Row {
    int (*code)(unsigned);
    unsigned id;
    int expected;
  };
  const Row rows[] = {
      {&Code<PyxToZimGeometryInternalError>, 0x20009, 2},
      {&Code<PyxToZimGeometryInternalError>, 0x2000a, 3},
      {&Code<PyxToZimGeometryInternalError>, 0x2000b, 4},
      {&Code<PyxToZimGeometryInternalError>, 0x20001, 5},
      {&Code<PyxToZimGeometryInternalError>, 0x20008, 5},
      {&Code<PyxToZimGeometryCreationError>, 0x20001, 5},
      {&Code<PyxToZimGeometryCreationError>, 0x20007, 5},
      {&Code<PyxToZimTransformationInternalError>, 0x20001, 20},
      {&Code<PyxToZimTransformationInternalError>, 0x20002, 21},
      {&Code<PyxToZimTransformationInternalError>, 0x20003, 22},
      {&Code<PyxToZimTransformationInternalError>, 0x20004, 22},
      {&Code<PyxToZimTransformationInternalError>, 0x20006, 22},
      {&Code<PyxToZimTransformationInternalError>, 0x20005, 23},
      {&Code<PyxToZimTransformationInternalError>, 0x20007, 25},
      {&Code<PyxToZimTransformationInternalError>, 0x20008, 24},
      {&Code<PyxToZimTransformationCreationError>, 0x20001, 24},
  };
  for (const Row& r : rows) EXPECT_EQ(r.code(r.id), r.expected) << std::hex << r.id;
  // Any other class, and none.
  KROError* other = new KROInternalError(0x20006);
  // As a PyxToZimTransformationInternalError, 0x20006 gives 22; here it gives 1, so the class
  // counts and not the id alone.
  EXPECT_EQ(PyxToZimGetErrorNum(other), 1);
  other->Flush();
  EXPECT_EQ(PyxToZimGetErrorNum(nullptr), 1);
}

TEST(PyxToZimErrorNum, CreationErrorCarriesTheRoutineCode) {
  auto* error = new PyxToZimGeometryCreationError(0x20001);
  error->SetErrorNumbers(0, 1011);
  EXPECT_EQ(error->GetFirstErrorNumber(), 0);
  EXPECT_EQ(error->GetSecondErrorNumber(), 1011);
  // The second number must also reach the message text, not just its getter.
  EXPECT_NE(error->GetMessageText().find("1011"), std::string::npos);
  // The trace nesting level never goes below 0.
  const int level = PyxToZimRgIncr(0);
  // PyxToZimRgIncr answers the level after the change, so an increment of 0 only reads it.
  EXPECT_EQ(PyxToZimRgIncr(1), level + 1);
  EXPECT_EQ(PyxToZimRgIncr(-1), level);
  // Runs level + 1 times, one step more than is needed to reach 0: from level 2, three steps give
  // 1, 0 and 0 again.
  for (int i = 0; i <= level; ++i) PyxToZimRgIncr(-1);
  EXPECT_EQ(PyxToZimRgIncr(-1), 0);
  error->Flush();
}
