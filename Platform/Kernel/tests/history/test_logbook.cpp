// The log book: items, identifiers and replay text.
#include "HistoryFixture.h"
#include "KROMathBox.h"
#include "KROMathDirection.h"
#include "KROPLXLogBook.h"
#include "KROPLXOutput.h"
#include "KROTestTempDir.h"

namespace {
// The log book is static and shared by the whole program, so each test resets it before and after.
// The literal names in the tests, such as var_1, depend on the numbering starting afresh.
class LogBookTest : public HistoryTest {
 protected:
  void SetUp() override {
    HistoryTest::SetUp();
    KROPLXLogBook::Reset();
  }
  void TearDown() override {
    KROPLXLogBook::Reset();
    HistoryTest::TearDown();
  }
  static std::string Text() { return KROPLXLogBook::GetStream().GetText(); }
  static void Clear() { KROPLXLogBook::GetStream().Clear(); }

  // The replay lines of reading an operator's result, as a topological
  // operator writes them.
  static void WriteGetResult(KROBody* result, const char* op) {
    KROString name = KROPLXLogBook::GetPersistentId(result);
    KROPLXOutput& s = KROPLXLogBook::GetStream();
    // The declaration is written only for a body not yet logged. StoreRef with a null name marks
    // it as logged and leaves its default identifier, so a second call writes the assignment alone
    // and the replay text does not declare the variable twice.
    if (!KROPLXLogBook::IsLogged(result)) {
      s << "    KROBody *" << name.c_str() << ";\n";
      KROPLXLogBook::StoreRef(result, nullptr);
    }
    s << "    " << name.c_str() << " = " << op << "->GetResult();\n";
  }
};
}  // namespace

TEST_F(LogBookTest, ItemsNestOnlyWhileRecording) {
  EXPECT_EQ(KROPLXLogBook::IsRecording(), 0);
  // Without recording nothing is opened: the answer is 0 and the status stays 0.
  EXPECT_EQ(KROPLXLogBook::BeginItem(), 0);
  EXPECT_EQ(KROPLXLogBook::GetStatus(), 0);
  KROPLXLogBook::SetRecording(1);
  // While recording, BeginItem answers with the new depth, so a caller who gets 1 knows that it
  // opened the outermost item.
  EXPECT_EQ(KROPLXLogBook::BeginItem(), 1);
  EXPECT_EQ(KROPLXLogBook::GetStatus(), 1);
  EXPECT_EQ(KROPLXLogBook::BeginItem(), 2);  // nested: the caller does not close it
  EXPECT_EQ(KROPLXLogBook::GetStatus(), 2);
  KROPLXLogBook::CloseItem(nullptr);
  KROPLXLogBook::CloseItem();
  EXPECT_EQ(KROPLXLogBook::GetStatus(), 0);
  KROPLXLogBook::CloseItem();  // nothing open: stays 0
  EXPECT_EQ(KROPLXLogBook::GetStatus(), 0);
}

TEST_F(LogBookTest, TemporaryAndPersistentIdentifiers) {
  EXPECT_EQ(KROPLXLogBook::GetTemporaryId("var").str(), "var_1");
  EXPECT_EQ(KROPLXLogBook::GetTemporaryId("DraftDomain").str(), "DraftDomain_2");
  // One counter serves all prefixes: the second var gets 3 because DraftDomain took 2.
  EXPECT_EQ(KROPLXLogBook::GetTemporaryId("var").str(), "var_3");

  const std::string tag = std::to_string(body->GetPersistentTag());
  EXPECT_EQ(KROPLXLogBook::GetPersistentId(body).str(), "Body" + tag);
  EXPECT_EQ(KROPLXLogBook::IsLogged(body), 0);
  // Reading a result twice declares the body once and assigns it twice.
  WriteGetResult(body, "Op_1");
  WriteGetResult(body, "Op_1");
  EXPECT_EQ(Text(), "    KROBody *Body" + tag + ";\n    Body" + tag + " = Op_1->GetResult();\n    Body" + tag +
                        " = Op_1->GetResult();\n");
  EXPECT_EQ(KROPLXLogBook::IsLogged(body), 1);
  // A name given later replaces the default identifier, even though the body is already logged.
  KROPLXLogBook::StoreRef(body, "myBody");
  EXPECT_EQ(KROPLXLogBook::GetPersistentId(body).str(), "myBody");
  // Objects of a second factory carry its number.
  KROGeoFactory* other = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.01);
  KROBody* b = other->CreateBody();
  // The suffix keeps identifiers apart when bodies of two factories happen to have the same tag.
  // The first factory's body above has no suffix.
  EXPECT_EQ(KROPLXLogBook::GetPersistentId(b).str(), "Body" + std::to_string(b->GetPersistentTag()) + "f2");
  KROPLXLogBook::StoreRef(b, nullptr);
  EXPECT_EQ(KROPLXLogBook::IsLogged(b), 1);
  PLXCloseRootContainer(other);
  EXPECT_EQ(KROPLXLogBook::IsLogged(b), 0);  // forgotten with its factory
  EXPECT_EQ(KROPLXLogBook::GetPersistentId(nullptr).str(), "NULL");
}

TEST_F(LogBookTest, InitItemWritesDeclarationsOnce) {
  KROGeometry* face = body->CreateFace();
  const std::string ftag = std::to_string(face->GetPersistentTag());
  const std::string btag = std::to_string(body->GetPersistentTag());
  // Declaring the face first needs its body, and the body needs its factory. They are written in
  // that order and take the numbers 1, 2 and 3, which is why the face becomes KROFace_3.
  KROString f1 = KROPLXInitItem(face, body);
  EXPECT_EQ(f1.str(), "KROFace_3");
  EXPECT_EQ(Text(),
            "      KROGeoFactory * KROGeoFactory_1 = PLXCreateRootContainer(NULL, \"KROGeoFactory\", 0.001);\n"
            "      KROBody * KROBody_2 = (KROBody *) KROGeoFactory_1->GetObjectByTag(" +
                btag +
                ");\n"
                "      KROFace * KROFace_3 = (KROFace *) KROBody_2->GetFactory()->GetObjectByTag(" +
                ftag + ");\n");
  Clear();
  EXPECT_EQ(KROPLXInitItem(face).str(), "KROFace_3");  // known: nothing written
  EXPECT_EQ(KROPLXInitItem(static_cast<KROBaseUnknown*>(nullptr)).str(), "NULL");
  EXPECT_EQ(Text(), "");

  // The array mixes a known face, a null and a new face. The new face is declared first as
  // KROFace_4, and the array then takes number 5 and lists the null as NULL.
  KROGeometry* faces[] = {face, nullptr, body->CreateFace()};
  KROString arr = KROPLXInitItem(faces, 3);
  EXPECT_EQ(arr.str(), "KROFace_5");
  EXPECT_NE(Text().find("KROFace * KROFace_4 = "), std::string::npos);
  EXPECT_NE(Text().find("      KROFace * KROFace_5[3] = {KROFace_3,NULL,KROFace_4};\n"), std::string::npos);
  // An empty array answers NULL and uses up no number, as the direction below gets 6.
  EXPECT_EQ(KROPLXInitItem(faces, 0).str(), "NULL");
  Clear();

  // The replay text holds the normalised direction: the length of (0, 0.5, -2) is about 2.0616,
  // which gives 0.2425 and -0.9701.
  EXPECT_EQ(KROPLXInitItem(KROMathDirection(0, 0.5, -2)).str(), "KROMathDirection_6");
  EXPECT_EQ(KROPLXInitItem(KROMathBox(0, 1, -2, 2, 0.25, 3)).str(), "KROMathBox_7");
  // A default box is declared without arguments, unlike the one before it.
  EXPECT_EQ(KROPLXInitItem(KROMathBox()).str(), "KROMathBox_8");
  // Declares a pointer without a value. Storing the new face under that name afterwards writes
  // nothing more, so the text ends with the bare declaration.
  KROString v = KROPLXDeclarItem("KROFace");
  KROPLXStoreItem(body->CreateFace(), v);
  EXPECT_EQ(Text(),
            "      KROMathDirection KROMathDirection_6(0,0.242535625036333,-0.970142500145332);\n"
            "      KROMathBox KROMathBox_7(0,1,-2,2,0.25,3);\n"
            "      KROMathBox KROMathBox_8;\n"
            "      KROFace * KROFace_9;\n");
  EXPECT_EQ(v.str(), "KROFace_9");
}

TEST_F(LogBookTest, StreamCanBeMirroredToADebugFile) {
  kro_test_support::KROTestTempDir dir("kro-logbook");
  ASSERT_FALSE(dir.path().empty());
  // The mirror file is created in the directory named by this variable, so it has to be set before
  // MirrorToFile is called.
  setenv("KROPLT_DEBUG_DIR", dir.path().c_str(), 1);
  ASSERT_EQ(KROPLXLogBook::MirrorToFile("replay.txt"), 1);
  KROPLXLogBook::GetStream() << "    Op_1->Run();\n";
  // A null name ends the mirroring. The line written next goes to the stream only, and the file
  // can be read back with its full content.
  KROPLXLogBook::MirrorToFile(nullptr);
  KROPLXLogBook::GetStream() << "    not copied\n";
  std::string path = dir.File("replay.txt");
  FILE* f = fopen(path.c_str(), "r");
  ASSERT_NE(f, nullptr);
  char buf[128] = {0};
  // Reading one byte less than the buffer holds leaves a closing zero, and building the string
  // from n compares exactly the bytes read.
  size_t n = fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  EXPECT_EQ(std::string(buf, n), "    Op_1->Run();\n");
  unsetenv("KROPLT_DEBUG_DIR");
}
