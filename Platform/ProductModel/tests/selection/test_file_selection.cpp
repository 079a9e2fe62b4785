/*
 * Checks a file selection that filters offered paths by extension, accumulates them across calls,
 * and turns them into products under a given root.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KROPrdCommonFileSelection.h"
#include "KROPrdProduct.h"

using Files = std::vector<std::string>;

TEST(FileSelection, KeepsRecognisedFilesOnceAndMakesOneProductEach) {
  auto* s = new KROPrdCommonFileSelection({"3dmap"});
  EXPECT_EQ(s->GetRecognizedPathExtensions(), Files{"3dmap"});
  // Only two paths pass: the others have another extension, an upper-case one, no name before the
  // dot, the extension on a directory, or repeat the first path.
  const Files offered = {"/m/a.3dmap", "/m/b.vzm", "/m/c.3DMAP", "/m/.3dmap", "/m.3dmap/d", "/n/a.3dmap",
                         "/m/a.3dmap"};
  EXPECT_EQ(s->KeepRecognizedFiles(offered), (Files{"/m/a.3dmap", "/n/a.3dmap"}));
  // Only newly kept files are returned, while the selection grows to three.
  EXPECT_EQ(s->KeepRecognizedFiles({"/m/a.3dmap", "e.3dmap"}), Files{"e.3dmap"});
  EXPECT_EQ(s->GetSelectionCount(), 3);

  KROPrdProduct* root = KROPrdProduct::CreateRoot("Assembly");
  const std::vector<KROPrdProduct*> made = s->ExtractProducts(root);
  ASSERT_EQ(made.size(), 3u);
  // Both paths named a.3dmap yield "a"; sibling names must differ, so the second product becomes
  // "a.2" while its part number stays "a".
  const char* names[] = {"a", "a.2", "e"};
  const char* files[] = {"/m/a.3dmap", "/n/a.3dmap", "e.3dmap"};
  for (size_t i = 0; i < made.size(); ++i) {
    EXPECT_EQ(made[i]->GetName(), names[i]);
    EXPECT_EQ(made[i]->GetFather(), root);
    EXPECT_EQ(made[i]->GetReference()->GetRepresentationFile(), files[i]);
  }
  EXPECT_EQ(made[1]->GetReference()->GetPartNumber(), "a");
  EXPECT_EQ(s->GetSelectionCount(), 0);
  EXPECT_TRUE(s->ExtractProducts(nullptr).empty());
  s->KeepRecognizedFiles({"x.3dmap"});
  s->UnkeepAll();
  EXPECT_TRUE(s->GetCurrentFiles().empty());
  root->Release();
  s->Release();
}
