// The exchange engine over the STEP exchange: imports make a part document
// only from a readable file; an export writes the part through the geometry
// library's writers.
#include "KRODocument.h"
#include "KROExchangeEngine.h"
#include "KROLateTypes.h"
#include "StepExchangeTestSupport.h"

using step_env_test::TempFiles;

namespace {

// The engine gets the base name and the extension apart, and the document's storage name joins
// them again. One loose point is enough for a successful import, but it gives the part no body.
TEST(StepEngine, AReadableFileBecomesAPartDocument) {
  TempFiles files("engine");
  files.Write("stp", "#1=CARTESIAN_POINT('',(0.,0.,0.));\n");
  KROExchangeEngine engine(KROUnicodeString(files.base.c_str()), KROUnicodeString("stp"), KROUnicodeString("KROPart"));
  ASSERT_EQ(engine.RunTranscription(), S_OK);
  KRODocument* doc = engine.GetDoc();
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->IsAKindOf("KROPart"));
  EXPECT_EQ(doc->StorageName(), KROUnicodeString((files.base + ".stp").c_str()));
  KROIExchangeInterface_var out = engine.GetOutputInterface();
  ASSERT_FALSE(out.IsNull());
  EXPECT_EQ(out->GetDoc(), doc);
  EXPECT_EQ(static_cast<KROPart*>(doc)->GetBodyCount(), 0);  // the file holds no shape representation
  SdaiErrorEvent::SetErrorHandler(nullptr);
}

// Covers two failures with one outcome: a file that exists but cannot be parsed, and a path that
// does not exist. Neither may leave a document or an output exchange behind.
TEST(StepEngine, AnUnreadableFileMakesNoDocument) {
  TempFiles files("engine_bad");
  // The quote before "unterminated" has no closing partner before the comma, so the string
  // swallows the rest of the instance.
  files.Write("stp", "#1=CARTESIAN_POINT('unterminated,(0.));\n");
  for (const char* name : {files.base.c_str(), "/no/such/folder/file"}) {
    KROExchangeEngine engine(KROUnicodeString(name), KROUnicodeString("stp"), KROUnicodeString("KROPart"));
    EXPECT_EQ(engine.RunTranscription(), E_FAIL) << name;
    EXPECT_EQ(engine.GetDoc(), nullptr);
    EXPECT_TRUE(engine.GetOutputInterface().IsNull());
  }
  SdaiErrorEvent::SetErrorHandler(nullptr);
}

TEST(StepEngine, AnExportOfAPartWithoutBodiesWritesAFileWithoutShapes) {
  TempFiles files("engine_out");
  files.Track(files.base + ".stp");
  void* made = nullptr;
  ASSERT_EQ(KROCreateClassInstance("stp", nullptr, 0, KROIExchangeInterface::ClassId(), &made), 0);
  KROBaseUnknown* object = static_cast<KROBaseUnknown*>(made);
  KROIExchangeInterface_var out(object);
  // The handle has taken its own reference, so this gives back the one from the creation.
  object->Release();
  ASSERT_EQ(out->InitializeAsOutput(KROUnicodeString(files.base.c_str())), 0);
  KRODocument* part = KRODocument::Create("KROPart", KROUnicodeString("part"));
  EXPECT_EQ(KROExchangeEngine(part, out).RunTranscription(), S_OK);
  // The exchange handle is still alive here, so the file must have been written by
  // RunTranscription itself and not by the exchange's destruction.
  const std::string text = step_env_test::ReadText(files.base + ".stp");
  EXPECT_NE(text.find("PRODUCT_DEFINITION_SHAPE"), std::string::npos);
  // With its opening parenthesis this text also ends longer names such as
  // ADVANCED_BREP_SHAPE_REPRESENTATION, so one search rules them out too.
  // SHAPE_DEFINITION_REPRESENTATION does not contain it.
  EXPECT_EQ(text.find("SHAPE_REPRESENTATION("), std::string::npos);
  part->Release();
  SdaiErrorEvent::SetErrorHandler(nullptr);
}

}  // namespace
