/*
 * Tests the saving and loading of a vzm document and what a failure leaves behind. A saved bag
 * must come back bit for bit and give the same bytes when saved again. A failed load empties the
 * document but keeps its storage name, whereas a failed save keeps the bag, the dirty mark, the
 * name and the former file.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "KROSurfacicRep.h"
#include "KROTestTempDir.h"
#include "KROVzmDocument.h"

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::unique_ptr<KRO3DBagRep> Tetrahedron(double x) {
  auto m = std::make_unique<KROSurfacicRep>();
  m->AddVertex(0, 0, 0);
  m->AddVertex(1, 0, 0);
  m->AddVertex(0, 1, 0);
  m->AddVertex(0, 0, 1);
  // The four faces close the surface: each edge is used twice, in opposite directions, such as 2
  // to 1 here and 1 to 2 in the last face.
  m->AddTriangle(0, 2, 1);
  m->AddTriangle(0, 1, 3);
  m->AddTriangle(0, 3, 2);
  m->AddTriangle(1, 2, 3);
  auto bag = std::make_unique<KRO3DBagRep>();
  bag->AddChild(std::move(m));
  // The parameter x goes to index 9, which the first test reads back. A third has no exact binary
  // value, so any rounding through decimal text would show.
  const double at[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, x, 0.25, -3};
  bag->SetMatrix(at);
  return bag;
}

struct Doc {
  KROVzmDocument* d = new KROVzmDocument;
  ~Doc() { d->Release(); }
};

}  // namespace

TEST(VzmDocument, SavedLoadedAndSavedAgainGivesTheSameBytes) {
  const kro_test_support::KROTestTempDir dir("vzm-document");
  auto Path = [&](const char* name) { return dir.File(name); };
  const std::string first = Path("first.vzm"), second = Path("second.vzm");
  Doc a;
  EXPECT_FALSE(a.d->IsDirty());
  a.d->SetBag(Tetrahedron(1.0 / 3.0));
  EXPECT_TRUE(a.d->IsDirty());
  EXPECT_EQ(a.d->Save(), E_FAIL);  // no storage name yet
  EXPECT_TRUE(a.d->IsDirty());
  ASSERT_EQ(a.d->SaveAs(first.c_str()), S_OK);
  EXPECT_FALSE(a.d->IsDirty());
  EXPECT_EQ(a.d->StorageName().ConvertToUTF8(), first);
  Doc b;
  ASSERT_EQ(b.d->Load(first.c_str()), S_OK);
  EXPECT_FALSE(b.d->IsDirty());
  ASSERT_TRUE(b.d->GetBag());
  double m[12];
  b.d->GetBag()->GetMatrix(m);
  EXPECT_EQ(m[9], 1.0 / 3.0);  // bit for bit
  ASSERT_EQ(b.d->SaveAs(second.c_str()), S_OK);
  // The two documents have different storage names, so equal bytes also mean that the name is not
  // written into the file.
  EXPECT_EQ(Read(second), Read(first));
  EXPECT_TRUE(a.d->IsAKindOf("KRODocument"));
}

TEST(VzmDocument, AFailedLoadLeavesTheDocumentEmptyAndClean) {
  const kro_test_support::KROTestTempDir dir("vzm-document");
  auto Path = [&](const char* name) { return dir.File(name); };
  const std::string good = Path("good.vzm"), bad = Path("bad.vzm");
  Doc a;
  a.d->SetBag(Tetrahedron(0));
  ASSERT_EQ(a.d->SaveAs(good.c_str()), S_OK);
  const std::string bytes = Read(good);
  std::string foreign = bytes;
  foreign[0] = 'X';
  // Four bad contents: a changed first byte, the first half, the first nine bytes and nothing at
  // all.
  for (const std::string& content : {foreign, bytes.substr(0, bytes.size() / 2), bytes.substr(0, 9), std::string()}) {
    std::ofstream(bad, std::ios::binary | std::ios::trunc) << content;
    Doc d;
    // The document starts with a name, a bag and a dirty mark, so that the checks can tell what
    // the failed load clears from what it keeps.
    d.d->SetStorageName("kept");
    d.d->SetBag(Tetrahedron(0));
    EXPECT_EQ(d.d->Load(bad.c_str()), E_FAIL) << content.size();
    EXPECT_EQ(d.d->GetBag(), nullptr);
    EXPECT_FALSE(d.d->IsDirty());
    EXPECT_EQ(d.d->StorageName().ConvertToUTF8(), "kept");
  }
  Doc d;
  EXPECT_EQ(d.d->Load(Path("missing.vzm").c_str()), E_FAIL);
  EXPECT_EQ(d.d->Load(nullptr), E_FAIL);
}

TEST(VzmDocument, AFailedSaveKeepsTheDirtyMarkAndTheFormerFile) {
  const kro_test_support::KROTestTempDir dir("vzm-document");
  auto Path = [&](const char* name) { return dir.File(name); };
  const std::string path = Path("kept.vzm");
  Doc a;
  a.d->SetBag(Tetrahedron(0));
  ASSERT_EQ(a.d->SaveAs(path.c_str()), S_OK);
  const std::string before = Read(path);
  a.d->SetBag(Tetrahedron(5));
  // The new name is taken over only when the save succeeds, so the document still points to its
  // former file.
  EXPECT_EQ(a.d->SaveAs(Path("no-such-folder/x.vzm").c_str()), E_FAIL);
  EXPECT_TRUE(a.d->IsDirty());
  EXPECT_EQ(a.d->StorageName().ConvertToUTF8(), path);
  EXPECT_EQ(Read(path), before);
  a.d->SetBag(nullptr);
  // The storage name is still set, so it is the missing bag that makes this fail, and it must do
  // so before the file is touched.
  EXPECT_EQ(a.d->Save(), E_FAIL);  // nothing to save
  EXPECT_EQ(Read(path), before);
}
