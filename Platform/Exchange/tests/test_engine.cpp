// The exchange engine's export walk over a part document and its failures.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "KRODocument.h"
#include "KROError.h"
#include "KROExchangeEngine.h"
#include "KROExchangeMapping.h"
#include "KROExchangeResults.h"
#include "ExchangeTestElement.h"

namespace {

// Bodies: TestElement (a writer takes it), and one no writer takes.
class PlainBody : public KROBaseUnknown {
  KRO_DECLARE_CLASS(PlainBody)
};
// It answers no property interface, so the mapping finds no constructor for it and the engine
// records KROExchangeNoWriter.
KRO_IMPLEMENT_CLASS(PlainBody, KROBaseUnknown, "Tests")

std::vector<const char*>& Written() {
  static std::vector<const char*> written;
  return written;
}

class NameWriter : public KROIExchangeElement {
  KRO_DECLARE_CLASS(NameWriter)
 public:
  // The engine ignores the returned handle. This writer records no result of its own, so the
  // engine's lookup finds none, keeps its preset KROExchangeWritten and records the writer itself.
  KROBaseUnknown_var Create(KROBaseUnknown_var& element, KROIExchangeInterface_var&) override {
    // The cast holds because the writer is registered for the property interface, and TestElement
    // is the one body here that answers it.
    TestElement* body = static_cast<TestElement*>(element.get());
    // Raised before the name is noted, so a failing body never shows in the list; the engine turns
    // the error into KROExchangeError.
    if (body->raises) KRO_THROW(new KROInputError(1, "WriterFailed", "Tests"));
    Written().push_back(body->name);
    return KROBaseUnknown_var();
  }
};
KRO_IMPLEMENT_CLASS(NameWriter, KROIExchangeElement, "Tests")
KROBaseUnknown* MakeNameWriter() { return new NameWriter; }

// An output exchange that registers the writer (or none) and notes its closing.
class FakeOutput : public KROIExchangeInterface {
  KRO_DECLARE_CLASS(FakeOutput)
 public:
  explicit FakeOutput(bool writers) : writers(writers) {}
  HRESULT InitializeAsInput(KRODocument*) override { return E_NOINTERFACE; }
  HRESULT InitializeAsInput(const KROUnicodeString&, const KROUnicodeString&) override { return E_FAIL; }
  HRESULT InitializeAsInput(const KROUnicodeString&) override { return E_FAIL; }
  HRESULT InitializeAsOutput(const KROUnicodeString&) override { return S_OK; }
  HRESULT InitializeMapping(KROExchangeMapping* m) override {
    if (!writers) return E_FAIL;
    m->Add(new KROExchangeInstanceConstructor(KROIExchangeProperty::ClassId(), MakeNameWriter));
    return S_OK;
  }
  HRESULT Close() override {
    // The engine closes the output after the last body, so the count tells a finished export from
    // one refused early.
    ++closed;
    return S_OK;
  }
  HRESULT Clean() override { return S_OK; }
  KROListValKROBaseUnknown_var* GetListOfElements() override { return new KROListValKROBaseUnknown_var; }
  char* GetInfo() override { return nullptr; }
  KROUnicodeString GetDocName() override { return KROUnicodeString("fake"); }
  KRODocument* GetDoc() override { return nullptr; }
  bool writers;
  int closed = 0;
};
KRO_IMPLEMENT_CLASS(FakeOutput, KROIExchangeInterface, "Tests")

// Hands the creation reference of a new object to a handle.
template <class T>
KROBaseUnknown_var Own(T* object) {
  // The handle takes its own reference first; releasing the creation reference then leaves it the
  // sole owner.
  KROBaseUnknown_var handle(object);
  object->Release();
  return handle;
}

TEST(ExchangeEngine, ExportHandsEachBodyToItsWriterAndReportsEveryOutcome) {
  KRODocument* doc = KRODocument::Create("KROPart", KROUnicodeString("part"));
  ASSERT_NE(doc, nullptr);
  KROPart* part = static_cast<KROPart*>(doc);
  // With b after the raising body, the test also shows that one error does not stop the walk.
  KROBaseUnknown_var a = Own(new TestElement("a")), plain = Own(new PlainBody),
                     bad = Own(new TestElement("bad", 0, true)), b = Own(new TestElement("b"));
  for (KROBaseUnknown_var* body : {&a, &plain, &bad, &b}) part->AddBody(body->get());
  FakeOutput* fake = new FakeOutput(true);
  KROIExchangeInterface_var out(fake);
  fake->Release();
  Written().clear();
  {
    // The engine ends with this inner scope; the results and the report are kept outside it and
    // read afterwards.
    KROExchangeEngine engine(doc, out);
    EXPECT_EQ(engine.GetDoc(), doc);
    EXPECT_TRUE(engine.GetOutputInterface() == out);
    ASSERT_EQ(engine.RunTranscription(), S_OK);
  }
  EXPECT_EQ(Written(), (std::vector<const char*>{"a", "b"}));
  EXPECT_EQ(fake->closed, 1);
  const int expected[] = {KROExchangeWritten, KROExchangeNoWriter, KROExchangeError, KROExchangeWritten};
  int i = 0;
  for (KROBaseUnknown_var* body : {&a, &plain, &bad, &b}) {
    // 99 is none of the expected statuses, and a lookup that finds nothing leaves it unchanged, so
    // a missing result fails the comparison.
    int status = 99;
    GetResult(*body, &status);
    EXPECT_EQ(status, expected[i]) << i;
    ASSERT_LT(i, StaticReport()->GetCount());
    EXPECT_EQ(StaticReport()->GetLine(i).status, expected[i]) << i;
    ++i;
  }
  // The plain body counts too: its property handle is null, yet it gets a line of its own.
  EXPECT_EQ(StaticReport()->GetCount(), 4);
  EXPECT_EQ(StaticReport()->GetLine(0).name, "a");
  doc->Release();
  ClearResults();
}

TEST(ExchangeEngine, ExportFailsWithoutAPartOrWriters) {
  FakeOutput* without = new FakeOutput(false);
  KROIExchangeInterface_var none(without);
  without->Release();
  FakeOutput* with = new FakeOutput(true);
  KROIExchangeInterface_var some(with);
  with->Release();
  KRODocument* part = KRODocument::Create("KROPart", KROUnicodeString("p"));
  KRODocument* product = KRODocument::Create("KROProduct", KROUnicodeString("q"));
  KROIExchangeInterface_var empty;
  // Each call meets a different guard: no writers registered, a document that is no part, no
  // document, a null output. Only the first gets as far as asking the output for its mapping.
  EXPECT_EQ(KROExchangeEngine(part, none).RunTranscription(), E_FAIL);
  EXPECT_EQ(KROExchangeEngine(product, some).RunTranscription(), E_FAIL);
  EXPECT_EQ(KROExchangeEngine(nullptr, some).RunTranscription(), E_FAIL);
  EXPECT_EQ(KROExchangeEngine(part, empty).RunTranscription(), E_FAIL);
  EXPECT_EQ(without->closed + with->closed, 0);  // nothing written
  EXPECT_EQ(KRODocument::Create("KROSomething", KROUnicodeString("x")), nullptr);
  EXPECT_TRUE(product->IsAKindOf("KRODocument"));
  EXPECT_FALSE(product->IsAKindOf("KROPart"));
  part->Release();
  product->Release();
}

TEST(ExchangeEngine, AnImportOfAnUnknownTypeMakesNoDocument) {
  // Three strings select the import. The second serves as the class name of the input to create;
  // that fails before a document is made, so document and output both stay null.
  KROExchangeEngine engine(KROUnicodeString("whatever"), KROUnicodeString("no_such_exchange_type"),
                           KROUnicodeString("KROPart"));
  EXPECT_EQ(engine.RunTranscription(), E_FAIL);
  EXPECT_EQ(engine.GetDoc(), nullptr);
  EXPECT_TRUE(engine.GetOutputInterface().IsNull());
}

}  // namespace
