/*
 * Tests how documents are made by kind, opened into the session, found again by path or name, and
 * removed. The session is shared by the whole process and holds one document per file, while each
 * caller of Open gets a reference of its own. A document therefore leaves in two steps, Remove for
 * the session and Release for the caller. The fixture checks after each test that the session is
 * empty, and a small registered kind stands beside the built-in ones.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "KRODocumentServices.h"
#include "KROSurfacicRep.h"
#include "KROTestTempDir.h"
#include "KROVzmDocument.h"

namespace {

// A vzm file of one triangle at `path`.
void WriteVzm(const std::string& path) {
  auto m = std::make_unique<KROSurfacicRep>();
  m->AddVertex(0, 0, 0);
  m->AddVertex(1, 0, 0);
  m->AddVertex(0, 1, 0);
  m->AddTriangle(0, 1, 2);
  auto bag = std::make_unique<KRO3DBagRep>();
  bag->AddChild(std::move(m));
  KROVzmDocument* d = new KROVzmDocument;
  d->SetBag(std::move(bag));
  // A fatal assertion leaves only this function, so the calling test goes on and fails at its own
  // checks.
  ASSERT_EQ(d->SaveAs(path.c_str()), S_OK);
  // This document never entered the session; the tests need just the file.
  d->Release();
}

// A registered kind whose files hold the text "note".
class KRONoteDocument : public KRODocument {
 public:
  KRONoteDocument() = default;
};
KRODocument* MakeNote() { return new KRONoteDocument; }
HRESULT LoadNote(KRODocument*, const char* path) {
  // Decides by the path alone and never opens the file. So good.note loads and bad.note fails,
  // although neither is written to disk.
  return std::string(path).find("good") != std::string::npos ? S_OK : E_FAIL;
}

class Session : public ::testing::Test {
 protected:
  // Runs while the temporary folder still exists. A document left in the session would be found by
  // later tests, so each test removes what it opened.
  void TearDown() override { EXPECT_EQ(KRODocumentServices::GetSessionCount(), 0); }
  kro_test_support::KROTestTempDir _dir{"document-session"};
};

}  // namespace

TEST(DocumentKinds, CreateMakesEveryKnownKindUnderItsName) {
  KRORegisterDocumentKind("note", MakeNote, LoadNote);
  for (const char* kind : {"KROPart", "KROProduct", "vzm", "note"}) {
    // Create reads nothing: it makes the object and sets its storage name, so the path need not
    // exist. The caller releases the result.
    KRODocument* d = KRODocument::Create(kind, KROUnicodeString("/x/doc"));
    ASSERT_NE(d, nullptr) << kind;
    EXPECT_TRUE(d->IsAKindOf("KRODocument"));
    EXPECT_EQ(d->StorageName().ConvertToUTF8(), "/x/doc");
    d->Release();
  }
  KRORegisterDocumentKind("vzm", MakeNote, LoadNote);  // ignored: a kind of the library itself
  KRORegisterDocumentKind("KROPart", MakeNote, LoadNote);
  // Had the registration above taken effect, Create would give a KRONoteDocument and the check on
  // the kind would fail.
  KRODocument* part = KRODocument::Create("KROPart", KROUnicodeString("p"));
  EXPECT_TRUE(part->IsAKindOf("KROPart"));
  part->Release();
  KRODocument* v = KRODocument::Create("vzm", KROUnicodeString("v"));
  EXPECT_TRUE(v->IsAKindOf("KROVzmDocument"));
  v->Release();
  EXPECT_EQ(KRODocument::Create("unknown", KROUnicodeString("x")), nullptr);
  EXPECT_EQ(KRODocument::Create(nullptr, KROUnicodeString("x")), nullptr);
}

TEST_F(Session, OpenGivesOneDocumentPerFileUntilRemoved) {
  const std::string path = _dir.File("shape.vzm");
  WriteVzm(path);
  KRODocument* a = nullptr;
  ASSERT_EQ(KRODocumentServices::Open(path.c_str(), a), S_OK);
  ASSERT_TRUE(a->IsAKindOf("KROVzmDocument"));
  EXPECT_NE(static_cast<KROVzmDocument*>(a)->GetBag(), nullptr);
  // Another spelling of the same file answers the same document.
  const std::string other = _dir.path() + "/./shape.vzm";
  KRODocument* b = nullptr;
  ASSERT_EQ(KRODocumentServices::Open(other.c_str(), b), S_OK);
  EXPECT_EQ(a, b);
  EXPECT_EQ(KRODocumentServices::GetDocumentInSession(other.c_str()), a);
  EXPECT_EQ(KRODocumentServices::GetSessionCount(), 1);
  // Open gives a reference on every success, also for a document already in session, so b is
  // released although it is the same object as a.
  b->Release();
  // A locked document survives Remove until unlocked.
  KROLockDocument(a);
  EXPECT_EQ(KRODocumentServices::Remove(a), S_FALSE);
  EXPECT_EQ(KRODocumentServices::GetDocumentInSession(path.c_str()), a);
  KROUnlockDocument(a);
  EXPECT_EQ(KRODocumentServices::Remove(a), S_OK);
  // Remove has three answers: S_FALSE for a locked document, S_OK when it is taken out, and E_FAIL
  // when it is not in session. Passing the pointer again is possible because the caller still
  // holds its reference.
  EXPECT_EQ(KRODocumentServices::Remove(a), E_FAIL);
  EXPECT_EQ(KRODocumentServices::GetDocumentInSession(path.c_str()), nullptr);
  a->Release();  // the caller's reference outlived the session's
}

TEST_F(Session, OpenFailsWithoutEnteringAnything) {
  const std::string vzm = _dir.File("shape.vzm");
  WriteVzm(vzm);
  const std::string missing = _dir.File("missing.vzm"), part = _dir.File("shape.KROPart");
  const std::string good = _dir.File("good.note"), bad = _dir.File("bad.note");
  KRORegisterDocumentKind("note", MakeNote, LoadNote);
  struct Case {
    const char* path;
    HRESULT expected;
  };
  // Null and empty paths are bad arguments. The others fail later: two files that do not exist,
  // one refused by the loader of its kind, and a folder.
  const Case cases[] = {{nullptr, E_INVALIDARG}, {"", E_INVALIDARG},   {missing.c_str(), E_FAIL},
                        {part.c_str(), E_FAIL},  {bad.c_str(), E_FAIL}, {_dir.path().c_str(), E_FAIL}};
  for (const Case& c : cases) {
    // A pointer that is neither null nor a document, to show that Open sets null on failure. It
    // must not be dereferenced.
    KRODocument* d = reinterpret_cast<KRODocument*>(this);
    EXPECT_EQ(KRODocumentServices::Open(c.path, d), c.expected) << (c.path ? c.path : "null");
    EXPECT_EQ(d, nullptr);
  }
  EXPECT_EQ(KRODocumentServices::GetSessionCount(), 0);
  KRODocument* n = nullptr;
  // The kind itself works: with a path its loader accepts, the same call succeeds after all those
  // failures.
  ASSERT_EQ(KRODocumentServices::Open(good.c_str(), n), S_OK);
  EXPECT_EQ(KRODocumentServices::Remove(n), S_OK);
  n->Release();
}

TEST_F(Session, FindDocumentPathLooksAtTheNameTheSessionAndTheFolders) {
  const std::string inSession = _dir.File("open.vzm");
  WriteVzm(inSession);
  const std::string folder = _dir.path() + "/lib";
  ASSERT_EQ(system(("mkdir -p '" + folder + "'").c_str()), 0);
  const std::string inFolder = folder + "/stored.vzm";
  WriteVzm(inFolder);
  KRODocument* d = nullptr;
  ASSERT_EQ(KRODocumentServices::Open(inSession.c_str(), d), S_OK);
  // The variable lists folders separated by colons. Before the useful one come a folder that does
  // not exist and an empty entry, and both must be passed over.
  setenv("KROPLT_DOCUMENT_PATH", ("/nonexistent::" + folder).c_str(), 1);
  std::string path = "unchanged";
  // Three ways to find a path, in turn: a full path answers itself, open.vzm is found through the
  // session as its folder is not listed, and stored.vzm is found in the last folder listed.
  EXPECT_EQ(KRODocumentServices::FindDocumentPath(inFolder.c_str(), path), S_OK);
  EXPECT_EQ(path, inFolder);
  EXPECT_EQ(KRODocumentServices::FindDocumentPath("open.vzm", path), S_OK);
  EXPECT_EQ(path, inSession);
  EXPECT_EQ(KRODocumentServices::FindDocumentPath("stored.vzm", path), S_OK);
  EXPECT_EQ(path, inFolder);
  // Set back so that the failures below are seen to leave the output alone. The name x/stored.vzm
  // must not be found by its last part.
  path = "unchanged";
  for (const char* name : {"absent.vzm", "lib", "", "x/stored.vzm"})
    EXPECT_EQ(KRODocumentServices::FindDocumentPath(name, path), E_FAIL) << name;
  EXPECT_EQ(KRODocumentServices::FindDocumentPath(nullptr, path), E_FAIL);
  EXPECT_EQ(path, "unchanged");
  // Documents in session by their file or their file's name; a file
  // found in a folder but not opened is no document in session.
  EXPECT_EQ(PrdFindDocument(inSession.c_str(), 1, 0), d);
  EXPECT_EQ(PrdFindDocument("open.vzm", 1, 0), d);
  EXPECT_EQ(PrdFindDocument("stored.vzm", 1, 0), nullptr);
  EXPECT_EQ(PrdFindDocument(nullptr, 1, 0), nullptr);
  unsetenv("KROPLT_DOCUMENT_PATH");
  // The same name was found before the variable was unset, so its value is not kept from an
  // earlier call.
  EXPECT_EQ(KRODocumentServices::FindDocumentPath("stored.vzm", path), E_FAIL);
  EXPECT_EQ(KRODocumentServices::Remove(d), S_OK);
  EXPECT_EQ(PrdFindDocument(inSession.c_str(), 1, 0), nullptr);  // out of the session
  d->Release();
}
