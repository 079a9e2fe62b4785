// Writer mapping, result registry, report and platform level.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>

#include "KROExchangeMapping.h"
#include "KROExchangeResults.h"
#include "ExchangeTestElement.h"

// Checks the parts an export leans on, one at a time: the choice of a writer, the result kept for
// an element and the report's lines, then the level read from the environment. Results and report
// are shared by the whole program, so the tests clear them around their use. TestElement is
// implemented here once for the tests that include its header.
KRO_IMPLEMENT_CLASS(TestElement, KROIExchangeProperty, "Tests")

namespace {

class TestWriter : public KROIExchangeElement {
  KRO_DECLARE_CLASS(TestWriter)
 public:
  explicit TestWriter(int tag) : tag(tag) {}
  KROBaseUnknown_var Create(KROBaseUnknown_var&, KROIExchangeInterface_var&) override { return KROBaseUnknown_var(); }
  int tag;
};
KRO_IMPLEMENT_CLASS(TestWriter, KROIExchangeElement, "Tests")

KROBaseUnknown* MakeWriter1() { return new TestWriter(1); }
KROBaseUnknown* MakeWriter2() { return new TestWriter(2); }
KROBaseUnknown* MakeNothing() { return nullptr; }

TEST(Exchange, TheFirstConstructorWhoseInterfaceTheElementAnswersMakesTheWriter) {
  KROExchangeMapping m;
  // The element does not answer the first interface, so that entry is passed over; the second and
  // third both match, and the earlier one wins, giving tag 1 and not 2.
  m.Add(new KROExchangeInstanceConstructor(KROIExchangeInterface::ClassId(), MakeWriter2));
  m.Add(new KROExchangeInstanceConstructor(KROIExchangeProperty::ClassId(), MakeWriter1));
  m.Add(new KROExchangeInstanceConstructor(KROIExchangeProperty::ClassId(), MakeWriter2));
  TestElement* e = new TestElement;
  KROBaseUnknown_var element(e);
  e->Release();
  KROIExchangeElement_var w = m.Construct(element);
  ASSERT_FALSE(w.IsNull());
  EXPECT_EQ(static_cast<TestWriter*>(w.get())->tag, 1);
  // The handle must be the only owner: a higher count would mean the creation reference was never
  // released.
  EXPECT_EQ(w->GetRefCount(), 1u);
  KROExchangeMapping none;
  none.Add(new KROExchangeInstanceConstructor(KROIExchangeProperty::ClassId(), MakeNothing));
  EXPECT_TRUE(none.Construct(element).IsNull());
  KROBaseUnknown_var empty;
  EXPECT_TRUE(m.Construct(empty).IsNull());
}

TEST(Exchange, ResultsAreRecordedPerElementAndReplaced) {
  TestElement* e = new TestElement;
  KROBaseUnknown_var element(e), other;
  e->Release();
  KROBaseUnknown* w = new TestWriter(3);
  KROBaseUnknown_var writer(w);
  w->Release();
  int status = 99;
  EXPECT_TRUE(GetResult(element, &status).IsNull());
  // A lookup without an entry leaves the status alone; the engine's export relies on this to keep
  // its preset value.
  EXPECT_EQ(status, 99);
  PutResult(element, writer, KROExchangeWritten);
  EXPECT_TRUE(GetResult(element, &status) == writer);
  EXPECT_EQ(status, 1);
  // The second record replaces the first, even with a null object, so only the status tells this
  // from no record.
  PutResult(element, other, KROExchangeSubElementFailed);
  EXPECT_TRUE(GetResult(element, &status).IsNull());
  EXPECT_EQ(status, 4);
  ClearResults();
  EXPECT_TRUE(GetResult(element).IsNull());
}

TEST(Exchange, TheReportKeepsOneLinePerElement) {
  TestElement* e = new TestElement;
  KROIExchangeProperty_var p(e);
  e->Release();
  StaticReport()->Clear();
  StaticReport()->PutReport(p, KROExchangeFailed, 2);
  ASSERT_EQ(StaticReport()->GetCount(), 1);
  EXPECT_EQ(StaticReport()->GetLine(0).name, "elem");
  EXPECT_EQ(StaticReport()->GetLine(0).detail, 2);
}

TEST(Exchange, ThePlatformLevelComesFromTheEnvironment) {
  ::unsetenv("KROPLT_NOVRA_LEVEL");
  EXPECT_EQ(KRODXGetNovraLevel(), 5);
  ::setenv("KROPLT_NOVRA_LEVEL", "3", 1);
  // The new value is seen at once, so the level must not be cached between calls.
  EXPECT_EQ(KRODXGetNovraLevel(), 3);
  ::unsetenv("KROPLT_NOVRA_LEVEL");
}

}  // namespace
