/*
 * Checks how message texts are found and filled in. Catalogs written to a temporary folder are
 * looked up by catalog name and key, and the parameters replace /p1, /p2 and so on. An error takes
 * its text from its catalog, then from the error table of its class, and last from a line built
 * out of its own identifiers and parameters. Loaded catalogs are cached for the whole process, so
 * the helper class resets them after each write and when it goes away.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "KROError.h"
#include "KROListPtr.h"
#include "KROMsgCatalog.h"
#include "KROTestTempDir.h"
#include "KROUnicodeString.h"

namespace {

class TempCatalogs {
 public:
  // Runs before the folder member is destroyed, so that texts read from it do not stay cached for
  // later tests.
  ~TempCatalogs() { KROMsgCatalog::Reset(); }
  void Write(const char* catalog, const std::string& content) {
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // reset lets it be read again.
    std::ofstream(_dir.File(std::string(catalog) + ".msgcat")) << content;
    KROMsgCatalog::Reset();
  }
  const std::string& path() const { return _dir.path(); }

 private:
  kro_test_support::KROTestTempDir _dir{"kro-msgcat"};
};

// Returns the error with a reference that the caller must release, or null when nothing was
// raised. The parameter is a plain function pointer, so only lambdas without captures fit.
KROError* Caught(void (*raise)()) {
  KROError* kept = nullptr;
  KRO_TRY { raise(); }
  KRO_CATCH(KROError, e) {
    e->AddRef();
    kept = e;
  }
  KRO_ENDTRY
  return kept;
}

TEST(MessageCatalogs, InstalledCatalogGivesTheTextOfPlatformErrors) {
  // The platform core's own catalog is installed beside the libraries.
  KROError* e = Caught([] {
    KROListPtr<int> l;
    // The list is empty and positions count from 1, so position 2 fails the range check and raises
    // the error.
    l.RemovePosition(2);
  });
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetMessageText(), "Position 2 is out of range (size 0): the check \"iPos > 0 && iPos <= _Size\" failed.");
  e->Release();
}

TEST(MessageCatalogs, FileFormatParametersAndDefaults) {
  TempCatalogs dir;
  // Added before Write, whose Reset drops loaded catalogs; the lookups below work only because the
  // search directories survive it.
  KROMsgCatalog::AddSearchDirectory(dir.path().c_str());
  dir.Write("KROTestCatalog",
            "# comment line\n"
            "\n"
            "BannerNewProduct   =   New product /p1 in /p2  \n"
            "Escapes = a\\tb\\nc\\\\d\\x\n"
            "Twice = first\n"
            "Twice = second\n"
            "NoParams = /p1 and /p12 and /p0 stay\n" +
                std::string(5000, 'L') + " = too long\n" + "  Spaced Key = ok\r\n" + "NoEquals\n" + "Last = end");
  const KROUnicodeString params[] = {KROUnicodeString("Pump"), KROUnicodeString("Assembly \xC3\xA9")};
  // The same two parameters go to every row and the count decides how many are used: with 1, /p2
  // stays in the text. A repeated key keeps its first text, and a line without an equals sign
  // defines nothing. For a missing key an empty default gives an empty text, but a null default
  // gives the key itself.
  struct Case {
    const char* key;
    const char* catalog;
    const char* defaultText;
    int nbParams;
    const char* expected;
  } cases[] = {
      {"BannerNewProduct", "KROTestCatalog", "", 2, "New product Pump in Assembly \xC3\xA9"},
      {"BannerNewProduct", "KROTestCatalog", "", 1, "New product Pump in /p2"},
      {"Escapes", "KROTestCatalog", "", 0, "a\tb\nc\\d\\x"},
      {"Twice", "KROTestCatalog", "", 0, "first"},
      {"NoParams", "KROTestCatalog", "", 0, "/p1 and /p12 and /p0 stay"},
      {"Spaced Key", "KROTestCatalog", "", 0, "ok"},
      {"Last", "KROTestCatalog", "", 0, "end"},
      {"NoEquals", "KROTestCatalog", "fallback /p1", 1, "fallback Pump"},
      {"Missing", "KROTestCatalog", "", 0, ""},
      {"Missing", "KROTestCatalog", nullptr, 0, "Missing"},
      {"BannerNewProduct", "NoSuchCatalog", "default", 0, "default"},
      {"BannerNewProduct", "../KROTestCatalog", "refused", 0, "refused"},
      {"BannerNewProduct", "", "refused", 0, "refused"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KROMsgCatalog::BuildMessage(c.key, c.catalog, c.defaultText, c.nbParams, params).ConvertToUTF8(),
              c.expected)
        << c.key << " in " << c.catalog;
  // Given a value beforehand to show that a failed lookup leaves the caller's string alone.
  std::string text = "untouched";
  EXPECT_EQ(KROMsgCatalog::GetMessage("KROTestCatalog", std::string(5000, 'L').c_str(), text), 0);
  EXPECT_EQ(text, "untouched");

  // Catalogs are read once: a changed file shows only after Reset.
  std::ofstream(dir.path() + "/KROTestCatalog.msgcat") << "Last = changed\n";
  EXPECT_EQ(KROMsgCatalog::BuildMessage("Last", "KROTestCatalog", "").ConvertToUTF8(), "end");
  KROMsgCatalog::Reset();
  EXPECT_EQ(KROMsgCatalog::BuildMessage("Last", "KROTestCatalog", "").ConvertToUTF8(), "changed");
}

// An error class with an error table of its own.
class TestTableError : public KROInputError {
  KRO_DECLARE_CLASS(TestTableError)
 public:
  explicit TestTableError(int number, const char* key = nullptr) : KROInputError(number, key, "KROTestTables") {}
  void GetErrorTable(int& count, const KROErrDsc*& table) const override {
    // Static, because the caller receives a pointer to the entries and uses it after this function
    // returns. The count set below must match the number of entries.
    static const KROErrDsc entries[] = {{3, "TableKey", "Table text for /p1", "Advice"}, {4, "Other", "Other text", ""}};
    count = 2;
    table = entries;
  }
};
KRO_IMPLEMENT_CLASS(TestTableError, KROInputError, "Tests")

TEST(MessageCatalogs, ErrorTextsFromCatalogThenTableThenFallback) {
  TempCatalogs dir;
  KROMsgCatalog::AddSearchDirectory(dir.path().c_str());
  dir.Write("KROTestErrors", "BadDimension = Expected dimension /p1, got /p2.\n");

  KROError* fromCatalog = new KROInputError(7, "BadDimension", "KROTestErrors");
  KROUnicodeString one, two;
  one.BuildFromNum(1, "%d");
  two.BuildFromNum(2, "%d");
  fromCatalog->SetNLSParameters(2, &one, &two);
  EXPECT_EQ(fromCatalog->GetMessageText(), "Expected dimension 1, got 2.");
  fromCatalog->Flush();

  KROError* fromTable = new TestTableError(3, "TableKey");
  fromTable->AddNLSParameter("edge");
  // No catalog named KROTestTables was written, so the text comes from the class's table, with its
  // parameter filled in.
  EXPECT_EQ(fromTable->GetMessageText(), "Table text for edge");
  fromTable->Flush();
  // Without a key the entry is found by its number, 4.
  KROError* byNumber = new TestTableError(4);
  EXPECT_EQ(byNumber->GetMessageText(), "Other text");
  byNumber->Flush();

  KROError* plain = new KROInternalError(5, "UnknownKey", "KROTestErrors");
  const KROUnicodeString params[] = {KROUnicodeString("a"), KROUnicodeString("b"), KROUnicodeString("c")};
  plain->SetNLSParameters(3, &params[0], &params[1], &params[2]);
  // The catalog exists but lacks this key, so the text is put together as catalog, key, number and
  // the parameters in order.
  EXPECT_EQ(plain->GetMessageText(), "KROTestErrors.UnknownKey (5): a, b, c");
  // This form takes an array, and it replaces the earlier parameters instead of adding to them:
  // the count drops from 3 to 2.
  plain->SetNLSParameters(2, params);
  EXPECT_EQ(plain->GetNLSParameterCount(), 2);
  EXPECT_STREQ(plain->GetNLSParameter(2), "b");
  plain->Flush();
}

}  // namespace
