// Member-name candidates, the substitution filter and the file-name check.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>

#include "KRONamingFilter.h"
#include "MemberTestSupport.h"

namespace {

// A slash becomes 0xB4 in both candidates, and a blank adds a second candidate in which it becomes
// 0xB1, so "A B/C" gives two names and "a/b" one. The unused second slot must be an empty string,
// not null. The expected literals are split before "C" and "B" because a hex escape would
// otherwise take those letters as further digits.
TEST(NameCandidates, BlanksAndSlashes) {
  struct Case {
    const char* name;
    int count;
    const char* first;
    const char* second;
  } cases[] = {{"PLAIN", 1, "PLAIN", ""},
               {"A B/C", 2, "A B\xB4" "C", "A\xB1" "B\xB4" "C"},
               {"a/b", 1, "a\xB4" "b", ""},
               {" ", 2, " ", "\xB1"},
               {"", 1, "", ""}};
  for (const Case& c : cases) {
    const KROZimCandidates* r = KROZimNamingFilter(c.name);
    EXPECT_EQ(r->Count, c.count) << c.name;
    EXPECT_STREQ(r->Name[0], c.first) << c.name;
    EXPECT_STREQ(r->Name[1], c.second) << c.name;
  }
  // 100 characters are cut to 80.
  const std::string longName(100, 'L');
  EXPECT_EQ(std::strlen(KROZimNamingFilter(longName.c_str())->Name[0]), 80u);
}

class FilterFile : public member_test::ModelDir {
 protected:
  // The temporary stream is destroyed at the end of its statement, which flushes and closes the
  // file before LoadFilter opens it.
  int Load(KRONamingFilter* f, const std::string& text, int* count) {
    std::ofstream(Path("filter.txt")) << text;
    return f->LoadFilter(Path("filter.txt").c_str(), count);
  }
  // The caller owns the array ChangeName returns; the result is copied into a string before
  // `owned` frees it.
  std::string Change(const KRONamingFilter& f, const char* name) {
    char* out = nullptr;
    EXPECT_EQ(f.ChangeName(name, &out), 0);
    std::unique_ptr<char[]> owned(out);
    return out ? out : "";
  }
};

// The count includes the line that failed: with a bad second line of three, loading stops there
// and reports 2.
TEST_F(FilterFile, LinesAreCheckedAndCounted) {
  struct Case {
    const char* text;
    int result;
    int count;
  } cases[] = {
      {"20\t \tblank\n2a\t*\tstar\n", 0, 2},
      {"20\t \tblank\n41\tA\tletter\n2a\t*\tstar\n", -1, 2},
      {"3f\t?\tq?mark\n", -1, 1},
      {"3f\t?\tc:olon\n", 0, 1},
      {"ff\t.\tlast\n", 0, 1},
      {"100\t.\tbig\n", -1, 1},
      {"1ff\t.\tbig\n", -1, 1},
      {"80\t.\thigh\xE9\n", -1, 1},
      {"zz\t.\tx\n", -1, 1},
      {"20\t \t\n", -1, 1},
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    KRONamingFilter f;
    // -7 is a value no load produces, so it shows whether the count was written; a missing file
    // leaves it alone.
    int count = -7;
    EXPECT_EQ(Load(&f, c.text, &count), c.result) << c.text;
    EXPECT_EQ(count, c.count) << c.text;
  }
  KRONamingFilter f;
  int count = -7;
  EXPECT_EQ(f.LoadFilter(Path("missing.txt").c_str(), &count), -2);
  EXPECT_EQ(count, -7);
}

TEST_F(FilterFile, NamesAreChanged) {
  KRONamingFilter none;
  EXPECT_EQ(Change(none, "a*b"), "a*b") << "no table: no change";
  // Starts non-null, and is never dereferenced, to prove that a null name resets the output.
  char* out = reinterpret_cast<char*>(1);
  EXPECT_EQ(none.ChangeName(nullptr, &out), -1);
  EXPECT_EQ(out, nullptr);

  KRONamingFilter f;
  int count = 0;
  ASSERT_EQ(f.LoadFilter(Path("missing.txt").c_str(), &count), -2);
  EXPECT_EQ(Change(f, "a*b?c:d\\e"), "axb_c_d_e") << "defaults stand even without a file";
  // The hex code selects the byte, not the second column: "ff" with "." still replaces 0xFF. The
  // "?" keeps its default "_" beside the loaded entries.
  ASSERT_EQ(Load(&f, "20\t \t_sp_\n2a\t*\tSTAR\nff\t.\tFF\nb1\t.\tB1\n", &count), 0);
  EXPECT_EQ(Change(f, "x y*z\xFF\xB1?"), "x_sp_ySTARzFFB1_");
  // Copies own their table.
  KRONamingFilter copy(f);
  KRONamingFilter assigned;
  assigned = f;
  // Reloading the source would show up in both copies if they shared its table.
  ASSERT_EQ(Load(&f, "2a\t*\tother\n", &count), 0);
  EXPECT_EQ(Change(f, "*"), "other");
  EXPECT_EQ(Change(copy, "*"), "STAR");
  EXPECT_EQ(Change(assigned, " "), "_sp_");
}

// A colon after the drive prefix fails even in a directory, while a tab in the drive position
// passes.
TEST(CheckFileName, LeafCharactersAndSpecials) {
  struct Case {
    const char16_t* name;
    HRESULT result;
  } cases[] = {{u"C:\\dir\\file.txt", 0},
               {u"file.txt", 0},
               {u"C:\\dir\\fi\tle", STG_E_INVALIDNAME},
               {u"C:\\dir\\caf\u00e9", STG_E_INVALIDNAME},
               {u"C:\\d:ir\\file", STG_E_INVALIDNAME},
               {u"C:\\dir\\a*b", STG_E_INVALIDNAME},
               {u"a?b", STG_E_INVALIDNAME},
               {u"\t:\\ok", 0},
               {u"x\u0141y", 0}};  // the low 8 bits of U+0141 are 'A'
  for (const Case& c : cases) {
    const KROUnicodeString name(c.name);
    char* text = nullptr;
    EXPECT_EQ(CheckFileName(&name, &text), c.result);
    std::unique_ptr<char[]> owned(text);
    // Text is handed out on success only.
    EXPECT_EQ(text != nullptr, c.result == 0);
  }
  const KROUnicodeString low(u"x\u0141y");
  char* text = nullptr;
  ASSERT_EQ(CheckFileName(&low, &text), 0);
  std::unique_ptr<char[]> owned(text);
  EXPECT_STREQ(text, "xAy");
  EXPECT_EQ(CheckFileName(nullptr, &text), -1);
}

}  // namespace
