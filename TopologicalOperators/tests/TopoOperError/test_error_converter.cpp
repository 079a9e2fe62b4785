/*
 * Drives the error converter the way an operator does and checks what reaches the operator's
 * caller. An inner handler passes the caught error to the converter, which raises a replacement
 * for the classes it recognises and otherwise returns, so that the handler raises the same error
 * again. An outer handler keeps whichever arrives, and the fate of the original is recorded beside
 * it. A table lists the expected replacements by class and number; other tests cover errors that
 * pass through, foreign exceptions, an error that was not raised, and the error log, a global
 * setting that has to be left uninstalled.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "KROGeomAlgosErrors.h"
#include "KROKernelErrors.h"
#include "KROMathErrors.h"
#include "KROPLXErrorLog.h"
#include "KROTopOpErrors.h"

namespace {

// The hybrid operators' errors are raised by a library built on this one; the
// converter knows them by class name only. Stand-ins with those names:
KRO_DECLARE_ERROR_CLASS(KROHybInputError, KROInputError, )
KRO_IMPLEMENT_ERROR_CLASS(KROHybInputError, KROInputError, "Tests")
KRO_DECLARE_ERROR_CLASS(KROHybInternalError, KROInternalError, )
KRO_IMPLEMENT_ERROR_CLASS(KROHybInternalError, KROInternalError, "Tests")

typedef std::function<KROError*(int number, const char* key, const char* catalog)> Maker;

// Lets the tables hold constructors of unrelated classes under one type. The class has to be
// named, as in MakerOf<KROInputError>(), because there is no argument to deduce it from.
template <class C>
Maker MakerOf() {
  return [](int number, const char* key, const char* catalog) -> KROError* { return new C(number, key, catalog); };
}
// Serves the classes whose constructors take the number unsigned. The tables keep numbers as int,
// and the cast makes the change of type explicit.
template <class C>
Maker UnsignedMakerOf() {
  return [](int number, const char* key, const char* catalog) -> KROError* {
    return new C(static_cast<unsigned int>(number), key, catalog);
  };
}

// What reached the caller of an operator that converts what it catches.
struct Outcome {
  KROError* error = nullptr;  // one reference held
  // Set just after the converter call, so it stays false when the converter leaves by raising.
  bool converterReturned = false;
  bool originalFlushed = false;
  // Compares addresses, which tells an error that was raised again from a new one with the same
  // contents.
  bool sameObject = false;
};

// Raises the error inside an operator's try block whose handler applies the
// library's pattern: convert, then raise the caught error again.
Outcome RunThroughOperator(KROError* original) {
  Outcome out;
  // Without this reference the IsFlushed call at the end could read an object that the converter's
  // replacement has already destroyed.
  original->AddRef();  // observe the caught error after the handler
  KRO_TRY {
    KRO_TRY { KRO_THROW(original); }
    KRO_CATCH(KROError, e) {
      // For a class that it converts, this call raises and the two lines after it do not run. The
      // replacement then goes straight to the outer handler.
      KROTopOpErrorConverter(e);
      out.converterReturned = true;
      e->Throw(nullptr, 0, nullptr);
    }
    KRO_ENDTRY
  }
  KRO_CATCH(KROError, e) {
    // Takes the reference that the outcome hands over; the test that receives it has to release
    // it.
    e->AddRef();
    out.error = e;
  }
  KRO_ENDTRY
  out.originalFlushed = original->IsFlushed() != 0;
  out.sameObject = out.error == original;
  // Given back last, after IsFlushed has been read. If the original itself came through, out.error
  // still holds it by a reference of its own.
  original->Release();
  return out;
}

// The number is kept apart from the maker, so one maker can serve several rows that differ in the
// number alone.
struct ConversionCase {
  const char* label;
  Maker make;
  int number;  // of the raised error
  // expected result
  const char* className;
  const char* key;
  const char* catalog;
  int newNumber;
  int blankParameter;  // 1: the result's only parameter is " "
};

// Serves both as the key of the errors raised from the table and as the key expected in the
// platform rows, so a row shows whether the converter kept the key or chose its own.
const char* const kPlatformKey = "PlatformKey";

std::vector<ConversionCase> ConversionCases() {
  auto oldIn = UnsignedMakerOf<TopologicalOperatorsInputError>();
  auto oldInt = UnsignedMakerOf<TopologicalOperatorsInternalError>();
  const char* in = "KROTopOpInError";
  const char* intr = "KROTopOpIntError";
  // An older input error outside 0x20001 to 0x20009 becomes an internal one: 0x20000 and 0x2000a
  // both give TopOpIntAllTopo with number 18. The internal rows probe the ends of ranges: 0x20022
  // still gives TopOpIntAllTopo, 0x20023 and 0x20026 give TopOpIntShell, 0x20027 and 0x20033 give
  // TopOpIntDisconnect, and 0x20034, one past the 51 records, falls back to TopOpIntAllTopo.
  std::vector<ConversionCase> v = {
      // Older input errors of this library, by number.
      {"old input 1", oldIn, 0x20001, in, "TopOpInNull", "BrepOps", 0, 0},
      {"old input 2", oldIn, 0x20002, in, "TopOpInNull", "BrepOps", 0, 0},
      {"old input 3", oldIn, 0x20003, in, "TopOpInNullProfileBody", "BrepOps", 1, 0},
      {"old input 4", oldIn, 0x20004, in, "TopOpInInvalidProfileBody", "BrepOps", 2, 0},
      {"old input 5", oldIn, 0x20005, in, "TopOpInNullCenterBody", "BrepOps", 4, 0},
      {"old input 6", oldIn, 0x20006, in, "TopOpInInvalidCenterDimension", "BrepOps", 8, 0},
      {"old input 7", oldIn, 0x20007, in, "TopOpInNonManifold", "BrepOps", 6, 0},
      {"old input 8", oldIn, 0x20008, in, "TopOpInNonManifold", "BrepOps", 6, 0},
      {"old input 9", oldIn, 0x20009, in, "TopOpInInvalidShellOperand", "BrepOps", 9, 0},
      {"old input past the table", oldIn, 0x2000a, intr, "TopOpIntAllTopo", "BrepOps", 18, 1},
      {"old input before the table", oldIn, 0x20000, intr, "TopOpIntAllTopo", "BrepOps", 18, 1},
      // Older internal errors of this library, by number.
      {"old internal 0x20003", oldInt, 0x20003, intr, "TopOpIntAllTopo", "BrepOps", 18, 1},
      {"old internal 0x20022", oldInt, 0x20022, intr, "TopOpIntAllTopo", "BrepOps", 18, 1},
      {"old internal 0x20023", oldInt, 0x20023, intr, "TopOpIntShell", "BrepOps", 13, 0},
      {"old internal 0x20026", oldInt, 0x20026, intr, "TopOpIntShell", "BrepOps", 13, 0},
      {"old internal 0x20027", oldInt, 0x20027, intr, "TopOpIntDisconnect", "BrepOps", 0, 0},
      {"old internal 0x20033", oldInt, 0x20033, intr, "TopOpIntDisconnect", "BrepOps", 0, 0},
      {"old internal 0x20034", oldInt, 0x20034, intr, "TopOpIntAllTopo", "BrepOps", 18, 1},
  };
  // Platform new-style errors keep their key; the number survives only below 100.
  struct Platform {
    const char* name;
    Maker make;
    // Input classes give an input error here and internal classes an internal one.
    const char* result;
    // The errors are raised with "SomeCatalog", so this name has to be supplied by the converter
    // according to the class.
    const char* catalog;
    // Expected when the raised number is below 100; the raised number itself is not carried over.
    int number;
  };
  const Platform platforms[] = {
      {"KROTopObInError", MakerOf<KROTopObInError>(), in, "BrepKernel", 19},
      {"KROTopObIntError", MakerOf<KROTopObIntError>(), intr, "BrepKernel", 19},
      {"KROGeoOpInError", MakerOf<KROGeoOpInError>(), in, "GeomAlgos", 19},
      {"KROGeoOpIntError", MakerOf<KROGeoOpIntError>(), intr, "GeomAlgos", 19},
      {"KROGeoObInError", MakerOf<KROGeoObInError>(), in, "GeomKernel", 19},
      {"KROGeoObIntError", MakerOf<KROGeoObIntError>(), intr, "GeomKernel", 19},
      {"KROMathIntError", MakerOf<KROMathIntError>(), intr, "MathBase", 17},
      {"KROMathInError", MakerOf<KROMathInError>(), in, "MathBase", 17},
  };
  for (const Platform& p : platforms) {
    // The values 99 and 100 sit on either side of the limit. For KROGeoOpInError, 5 and 99 both
    // become 19, while 100 and 250 become 0; key and catalog are the same in all four rows.
    v.push_back({p.name, p.make, 5, p.result, kPlatformKey, p.catalog, p.number, 0});
    v.push_back({p.name, p.make, 99, p.result, kPlatformKey, p.catalog, p.number, 0});
    v.push_back({p.name, p.make, 100, p.result, kPlatformKey, p.catalog, 0, 0});
    v.push_back({p.name, p.make, 250, p.result, kPlatformKey, p.catalog, 0, 0});
  }
  // Older platform errors and the hybrid operators' errors: summary internal errors.
  struct Summary {
    const char* name;
    Maker make;
    const char* key;
    int number;
  };
  // The difference between input and internal is lost in this group: KROTopObjInputError and
  // KROTopObjInternalError give the same KROTopOpIntError.
  const Summary summaries[] = {
      {"KROTopObjInternalError", MakerOf<KROTopObjInternalError>(), "TopOpIntAllTopo", 18},
      {"KROTopObjInputError", MakerOf<KROTopObjInputError>(), "TopOpIntAllTopo", 18},
      {"KROHybInputError", MakerOf<KROHybInputError>(), "TopOpIntAllTopo", 18},
      {"KROHybInternalError", MakerOf<KROHybInternalError>(), "TopOpIntAllTopo", 18},
      {"KROSubdInternalError", MakerOf<KROSubdInternalError>(), "TopOpIntAllTopo", 18},
      {"GeomKernelInternalError", MakerOf<GeomKernelInternalError>(), "TopOpIntAllGeo", 19},
      {"GeomKernelInputError", MakerOf<GeomKernelInputError>(), "TopOpIntAllGeo", 19},
      {"KROGeoOpeInternError", MakerOf<KROGeoOpeInternError>(), "TopOpIntAllGeo", 19},
      {"KROGeoOpeInputError", MakerOf<KROGeoOpeInputError>(), "TopOpIntAllGeo", 19},
      {"KROMathInternalError", MakerOf<KROMathInternalError>(), "TopOpIntMath", 17},
      {"KROMathInputError", MakerOf<KROMathInputError>(), "TopOpIntMath", 17},
  };
  for (const Summary& s : summaries) {
    v.push_back({s.name, s.make, 3, intr, s.key, "BrepOps", s.number, 1});
    // The number must not matter for these classes. In a TopologicalOperatorsInputError 0x20008
    // means TopOpInNonManifold, so the converter has to settle the class before it reads anything
    // into the number.
    v.push_back({s.name, s.make, 0x20008, intr, s.key, "BrepOps", s.number, 1});
  }
  return v;
}

TEST(TopOpErrorConverter, ConvertsEachFamilyAsTabulated) {
  for (const ConversionCase& c : ConversionCases()) {
    // Platform and summary rows share a label across several numbers, so the number is needed to
    // tell which row failed.
    SCOPED_TRACE(std::string(c.label) + " number " + std::to_string(c.number));
    KROError* original = c.make(c.number, kPlatformKey, "SomeCatalog");
    // This parameter tells three results apart: it stays with a kept platform key, gives way to "
    // " in a summary error, and is dropped for the other BrepOps keys.
    original->AddNLSParameter("detail");
    Outcome out = RunThroughOperator(original);
    ASSERT_NE(out.error, nullptr);
    EXPECT_FALSE(out.converterReturned);
    EXPECT_FALSE(out.sameObject);
    // The replaced error counts as flushed even though RunThroughOperator still held a reference
    // to it when it asked.
    EXPECT_TRUE(out.originalFlushed);
    EXPECT_STREQ(out.error->IsA(), c.className);
    EXPECT_STREQ(out.error->GetMsgId(), c.key);
    EXPECT_STREQ(out.error->GetCatalogName(), c.catalog);
    EXPECT_EQ(out.error->GetId(), c.newNumber);
    // The converter's own position, relative to the source tree.
    EXPECT_STREQ(out.error->GetFileName(), "TopologicalOperators/TopoOperError/src/KROTopOpErrorConverter.cpp");
    // The exact line is left open, so that lines can shift in the converter's source without
    // breaking this test.
    EXPECT_GT(out.error->GetLine(), 0);
    // Rows with a blank parameter have the BrepOps catalog as well, so they must be sorted out
    // first; the next branch would expect no parameter at all.
    if (c.blankParameter) {
      ASSERT_EQ(out.error->GetNLSParameterCount(), 1);
      EXPECT_STREQ(out.error->GetNLSParameter(1), " ");
    } else if (std::string(c.catalog) == "BrepOps") {
      EXPECT_EQ(out.error->GetNLSParameterCount(), 0);
    } else {
      // A platform error keeps its key, and with it the parameters its text uses.
      ASSERT_EQ(out.error->GetNLSParameterCount(), 1);
      EXPECT_STREQ(out.error->GetNLSParameter(1), "detail");
    }
    out.error->Release();
  }
}

// Because the converter's own result classes pass unchanged, an error converted in an inner
// operator survives the handlers of the operators around it. The plain bases KROInputError and
// KROInternalError pass too, so the converter must not treat being of such a kind as reason enough
// to convert.
TEST(TopOpErrorConverter, OtherErrorsComeBackUnchanged) {
  struct PassCase {
    const char* className;
    Maker make;
  };
  const PassCase cases[] = {
      {"KROTopOpInError", UnsignedMakerOf<KROTopOpInError>()},
      {"KROTopOpIntError", UnsignedMakerOf<KROTopOpIntError>()},
      {"KROOperatorError", UnsignedMakerOf<KROOperatorError>()},
      {"KROInputError", MakerOf<KROInputError>()},
      {"KROInternalError", MakerOf<KROInternalError>()},
      {"KROResourceError", MakerOf<KROResourceError>()},
      {"KROError", [](int n, const char* k, const char* c) { return new KROError(n, k, c); }},
  };
  for (const PassCase& c : cases) {
    SCOPED_TRACE(c.className);
    // For KROTopOpInError this is the very number, key and catalog that the converter makes from
    // an older input error 0x20007, so that row raises an already converted error.
    KROError* original = c.make(6, "TopOpInNonManifold", "BrepOps");
    original->AddNLSParameter("kept");
    Outcome out = RunThroughOperator(original);
    ASSERT_NE(out.error, nullptr);
    EXPECT_TRUE(out.converterReturned);
    EXPECT_TRUE(out.sameObject);
    EXPECT_FALSE(out.originalFlushed);
    EXPECT_STREQ(out.error->IsA(), c.className);
    EXPECT_EQ(out.error->GetId(), 6);
    EXPECT_STREQ(out.error->GetMsgId(), "TopOpInNonManifold");
    EXPECT_STREQ(out.error->GetCatalogName(), "BrepOps");
    ASSERT_EQ(out.error->GetNLSParameterCount(), 1);
    EXPECT_STREQ(out.error->GetNLSParameter(1), "kept");
    out.error->Release();
  }
}

TEST(TopOpErrorConverter, ObjectsThatAreNotPlatformErrorsPassTheHandler) {
  bool handled = false;
  std::string what;
  // The plain C++ catch around the macros shows that a foreign exception leaves them with its type
  // and message intact.
  try {
    KRO_TRY { throw std::runtime_error("not a platform error"); }
    KRO_CATCH(KROError, e) {
      handled = true;
      KROTopOpErrorConverter(e);
      e->Throw(nullptr, 0, nullptr);
    }
    KRO_ENDTRY
  } catch (const std::runtime_error& r) {
    what = r.what();
  }
  EXPECT_FALSE(handled);
  EXPECT_EQ(what, "not a platform error");

  // A null error is nothing to convert.
  KROTopOpErrorConverter(nullptr);
}

// A converted error that was never raised is discarded by the converter; the
// replacement is raised all the same.
TEST(TopOpErrorConverter, ConvertsAnErrorThatWasNotRaised) {
  KROError* caught = nullptr;
  KRO_TRY { KROTopOpErrorConverter(new KROGeoOpInError(250, "GeoOpInBadLimits", "GeomAlgos")); }
  // The handler is typed for the replacement, not for the KROGeoOpInError handed to the converter.
  KRO_CATCH(KROTopOpInError, e) {
    e->AddRef();
    caught = e;
  }
  KRO_ENDTRY
  ASSERT_NE(caught, nullptr);
  EXPECT_STREQ(caught->GetMsgId(), "GeoOpInBadLimits");
  EXPECT_STREQ(caught->GetCatalogName(), "GeomAlgos");
  // The number 250 is not below 100, so it gives 0, just as it does for an error that was raised.
  EXPECT_EQ(caught->GetId(), 0);
  caught->Release();
}

// The active log is shared by the whole process, and Set answers the one that was installed
// before. The test starts from none, so it relies on other tests to leave none behind.
TEST(TopOpErrorConverter, ErrorLogReceivesEveryErrorBeforeConversion) {
  EXPECT_EQ(KROPLXErrorLog::Get(), nullptr);
  // Room for two entries, so that the third error below makes the log overflow.
  KROPLXErrorLog log(2);
  EXPECT_EQ(KROPLXErrorLog::Set(&log), nullptr);

  // One error is converted and one passes through, to show that both are logged. The references
  // returned here are held to the end, because kept is sent through the converter again.
  KROError* converted = RunThroughOperator(new TopologicalOperatorsInputError(0x20008u)).error;
  KROError* kept = RunThroughOperator(new KROTopOpIntError(18u, "TopOpIntAllTopo", "BrepOps")).error;
  ASSERT_NE(converted, nullptr);
  ASSERT_NE(kept, nullptr);
  EXPECT_STREQ(converted->GetMsgId(), "TopOpInNonManifold");

  // Two runs give two entries. The replacement adds none, since the outer handler does not call
  // the converter.
  ASSERT_EQ(log.GetCount(), 2);
  // Entries are counted from 1, oldest first. This one shows the class and number of the error as
  // it came in, not those of its replacement.
  const KROPLXErrorLog::Entry* first = log.GetEntry(1);
  EXPECT_EQ(first->text, "Converter");
  EXPECT_EQ(first->className, "TopologicalOperatorsInputError");
  EXPECT_EQ(first->number, 0x20008);
  const KROPLXErrorLog::Entry* second = log.GetEntry(2);
  EXPECT_EQ(second->text, "Converter");
  EXPECT_EQ(second->className, "KROTopOpIntError");
  EXPECT_EQ(second->key, "TopOpIntAllTopo");
  EXPECT_EQ(second->catalog, "BrepOps");
  // A position past the last entry answers null.
  EXPECT_EQ(log.GetEntry(3), nullptr);

  // Full: the oldest entry goes.
  KROTopOpErrorConverter(kept);
  // The converter returns for kept, a KROTopOpIntError, so it can be called outside a try block.
  // The new entry pushes out that of the TopologicalOperatorsInputError: the count stays 2,
  // position 1 moves on to the second error, and one entry counts as dropped.
  ASSERT_EQ(log.GetCount(), 2);
  EXPECT_EQ(log.GetEntry(1)->className, "KROTopOpIntError");
  EXPECT_EQ(log.GetDroppedCount(), 1);

  // Uninstalled, nothing is recorded; a log destroyed while active uninstalls itself.
  EXPECT_EQ(KROPLXErrorLog::Set(nullptr), &log);
  KROTopOpErrorConverter(kept);
  EXPECT_EQ(log.GetCount(), 2);
  {
    KROPLXErrorLog scoped;
    // The log goes out of scope while still installed. If its destructor did not clear the global
    // pointer, later converter calls would write to a destroyed object.
    KROPLXErrorLog::Set(&scoped);
  }
  EXPECT_EQ(KROPLXErrorLog::Get(), nullptr);
  converted->Release();
  kept->Release();
}

}  // namespace
