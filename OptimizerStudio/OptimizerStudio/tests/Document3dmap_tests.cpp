#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "KRO3DMAPDocument.h"
#include "KRO3DViewer.h"
#include "KROCommand.h"
#include "KROManipulator.h"
#include "KROPathElement.h"
#include "KROVisManager.h"
#include "KRODocumentServices.h"
#include "KROIPersistent.h"
#include "KROISiVXL3DMapDocument.h"
#include "KROVXLInterfaces.h"
#include "KROMeshFixtures.h"
#include "KROSurfacicRep.h"
#include "KROTestTempDir.h"
#include "KROVXL3dmapFileSelection.h"

namespace {

using kro_test_support::BoxBag;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A 4 x 2 x 2 block of unit cells.
std::unique_ptr<KROSiIn3DMap> Block() {
  const auto bag = BoxBag(0, 0, 0, 4, 2, 2);
  return std::make_unique<KROSiIn3DMap>(bag.get(), 1, 2, 3, 1.0, nullptr, nullptr, 1);
}

// Triangles of the meshes in a bag, or 0 for none.
size_t Triangles(const KRO3DBagRep* bag) {
  size_t n = 0;
  for (int i = 0; bag && i < bag->GetChildCount(); ++i)
    if (const auto* m = dynamic_cast<const KROSurfacicRep*>(bag->GetChild(i))) n += m->GetTriangleCount();
  return n;
}

struct Doc {
  KRO3DMAPDocument* d = new KRO3DMAPDocument;
  ~Doc() { d->Release(); }
};

// The block saved to `path` and opened in session (one reference for the
// caller), or null.
KRODocument* OpenSavedBlock(const std::string& path) {
  Doc saved;
  saved.d->LoadFromMemory(*Block());
  KRODocument* opened = nullptr;
  if (saved.d->SaveAs(path.c_str()) != S_OK || KRODocumentServices::Open(path.c_str(), opened) != S_OK) return nullptr;
  return opened;
}

}  // namespace

TEST(Document3dmap, SavedLoadedAndSavedAgainGivesTheSameBytes) {
  const kro_test_support::KROTestTempDir dir("3dmap-document");
  const std::string first = dir.File("first.3dmap"), second = dir.File("second.3dmap");
  Doc a;
  EXPECT_EQ(a.d->GiveRep(), nullptr);
  EXPECT_STREQ(a.d->GiveDocSuffix(), "3dmap");
  {
    const auto block = Block();
    a.d->LoadFromMemory(*block);
  }  // the document keeps its own copy
  ASSERT_NE(a.d->GetMap(), nullptr);
  EXPECT_EQ(a.d->GetMap()->GetCellCount(), 16u);
  ASSERT_NE(a.d->GiveRep(), nullptr);
  EXPECT_TRUE(a.d->IsDirty());
  EXPECT_EQ(a.d->Save(), E_FAIL);  // no storage name yet
  EXPECT_TRUE(a.d->IsDirty());
  EXPECT_EQ(a.d->SaveAs(dir.File("absent/x.3dmap").c_str()), E_FAIL);
  EXPECT_TRUE(a.d->IsDirty());
  EXPECT_TRUE(a.d->GetSavedPath().empty());
  ASSERT_EQ(a.d->SaveAs(first.c_str()), S_OK);
  EXPECT_FALSE(a.d->IsDirty());
  EXPECT_EQ(a.d->GetSavedPath(), first);
  EXPECT_EQ(a.d->StorageName().ConvertToUTF8(), first);

  Doc b;
  ASSERT_EQ(b.d->Load(first.c_str()), S_OK);
  EXPECT_FALSE(b.d->IsDirty());
  EXPECT_TRUE(b.d->GetSavedPath().empty());
  ASSERT_NE(b.d->GetMap(), nullptr);
  EXPECT_EQ(b.d->GetMap()->GetCellCount(), 16u);
  EXPECT_EQ(b.d->GetMap()->GetUnitSize(), 1.0);
  ASSERT_EQ(b.d->SaveAs(second.c_str()), S_OK);
  EXPECT_EQ(Read(first), Read(second));
}

TEST(Document3dmap, ReplacingAndFailedLoadsLeaveNothingBehind) {
  const kro_test_support::KROTestTempDir dir("3dmap-document");
  const std::string good = dir.File("good.3dmap"), bad = dir.File("bad.3dmap");
  {
    std::ofstream(bad, std::ios::binary) << "not a voxel map";
  }
  Doc a;
  a.d->LoadFromMemory(*Block());
  ASSERT_EQ(a.d->SaveAs(good.c_str()), S_OK);
  // A second map replaces the first and its representation.
  const auto bag = BoxBag(0, 0, 0, 1, 1, 1);
  const KROSiIn3DMap one(bag.get(), 1, 2, 3, 1.0, nullptr, nullptr, 1);
  EXPECT_EQ(Triangles(a.d->GiveRep()), 2u * (2 * 4 + 4 * 8));  // 40 exposed cell faces, two triangles each
  a.d->LoadFromMemory(one);
  EXPECT_EQ(a.d->GetMap()->GetCellCount(), 1u);
  EXPECT_EQ(Triangles(a.d->GiveRep()), 12u);
  for (const std::string& path : {bad, dir.File("missing.3dmap"), std::string()}) {
    EXPECT_EQ(a.d->Load(path.c_str()), E_FAIL) << path;
    EXPECT_EQ(a.d->GetMap(), nullptr);
    EXPECT_EQ(a.d->GiveRep(), nullptr);
    EXPECT_FALSE(a.d->IsDirty());
    EXPECT_EQ(a.d->StorageName().ConvertToUTF8(), good);
  }
  EXPECT_EQ(a.d->Save(), E_FAIL);  // nothing to save
}

TEST(Document3dmap, AMapWhoseBoundaryPassesTheBudgetFailsTheLoad) {
  const kro_test_support::KROTestTempDir dir("3dmap-budget");
  const std::string big = dir.File("big.3dmap");
  {
    // 60^3 cells: 6 x 60^2 = 21600 exposed faces.
    const auto bag = BoxBag(0, 0, 0, 60, 60, 60);
    Doc saved;
    saved.d->LoadFromMemory(KROSiIn3DMap(bag.get(), 1, 2, 3, 1.0, nullptr, nullptr, 1));
    ASSERT_NE(saved.d->GiveRep(), nullptr);
    ASSERT_EQ(saved.d->SaveAs(big.c_str()), S_OK);
  }
  // A budget of 10^7 cells reads the file but allows its mesh 19531 faces.
  const char* former = std::getenv("KROPLT_SPATIALMAP_MAX_CELLS");
  const std::string kept = former ? former : "";
  setenv("KROPLT_SPATIALMAP_MAX_CELLS", "10000000", 1);
  Doc a;
  a.d->LoadFromMemory(*Block());
  EXPECT_EQ(a.d->Load(big.c_str()), E_FAIL);
  EXPECT_EQ(a.d->GetMap(), nullptr);
  EXPECT_EQ(a.d->GiveRep(), nullptr);
  EXPECT_EQ(a.d->GiveRootRep()->GetChildCount(), 0);
  EXPECT_FALSE(a.d->IsDirty());
  KRODocument* opened = nullptr;
  EXPECT_EQ(KRODocumentServices::Open(big.c_str(), opened), E_FAIL);
  EXPECT_EQ(opened, nullptr);
  if (former) setenv("KROPLT_SPATIALMAP_MAX_CELLS", kept.c_str(), 1);
  else unsetenv("KROPLT_SPATIALMAP_MAX_CELLS");
  EXPECT_EQ(a.d->Load(big.c_str()), S_OK);
  EXPECT_EQ(Triangles(a.d->GiveRep()), 2u * 6u * 60u * 60u);
}

TEST(Document3dmap, TheKindIsKnownToTheDocumentServices) {
  const kro_test_support::KROTestTempDir dir("3dmap-document");
  const std::string path = dir.File("map.3dmap");
  KRODocument* made = KRODocument::Create("3dmap", KROUnicodeString(path.c_str()));
  ASSERT_NE(made, nullptr);
  ASSERT_TRUE(made->IsAKindOf("KRO3DMAPDocument"));
  auto* doc = static_cast<KRO3DMAPDocument*>(made);
  doc->LoadFromMemory(*Block());
  ASSERT_EQ(doc->Save(), S_OK);  // to the name it was made with
  made->Release();

  KRODocument* opened = nullptr;
  ASSERT_EQ(KRODocumentServices::Open(path.c_str(), opened), S_OK);
  ASSERT_TRUE(opened->IsAKindOf("KRO3DMAPDocument"));
  EXPECT_EQ(static_cast<KRO3DMAPDocument*>(opened)->GetMap()->GetCellCount(), 16u);
  EXPECT_EQ(KRODocumentServices::GetDocumentInSession(path.c_str()), opened);
  EXPECT_EQ(KRODocumentServices::Remove(opened), S_OK);
  opened->Release();
  EXPECT_EQ(KRODocumentServices::GetSessionCount(), 0);
}

TEST(Document3dmap, AnsweredThroughItsInterface) {
  const kro_test_support::KROTestTempDir dir("3dmap-document");
  KRODocument* made = KRODocument::Create("3dmap", KROUnicodeString(""));
  ASSERT_NE(made, nullptr);
  {
    KROISiVXL3DMapDocument_var itf(static_cast<KROBaseUnknown*>(made));
    ASSERT_FALSE(itf.IsNull());
    itf->LoadFromMemory(nullptr);  // ignored
    EXPECT_EQ(static_cast<KRO3DMAPDocument*>(made)->GetMap(), nullptr);
    const auto block = Block();
    itf->LoadFromMemory(block.get());
    EXPECT_EQ(static_cast<KRO3DMAPDocument*>(made)->GetMap()->GetCellCount(), 16u);
    EXPECT_STREQ(itf->GetStorageName(), "");
    const std::string path = dir.File("saved.3dmap");
    ASSERT_EQ(static_cast<KRO3DMAPDocument*>(made)->SaveAs(path.c_str()), S_OK);
    EXPECT_EQ(itf->GetStorageName(), path);
  }
  KROPart* part = new KROPart;
  EXPECT_TRUE(KROISiVXL3DMapDocument_var(static_cast<KROBaseUnknown*>(part)).IsNull());
  part->Release();
  made->Release();
}

TEST(Document3dmap, TheFileSelectionKeepsOnly3dmapFiles) {
  auto* s = new KROVXL3dmapFileSelection;
  EXPECT_EQ(s->GetRecognizedPathExtensions(), std::vector<std::string>{"3dmap"});
  EXPECT_EQ(s->KeepRecognizedFiles({"a.vzm", "b.3dmap", "c.KROPart"}), std::vector<std::string>{"b.3dmap"});
  s->Release();
}

TEST(Document3dmap, AnswersItsOwnInterfacesOnly) {
  KRODocument* made = KRODocument::Create("3dmap", KROUnicodeString(""));
  ASSERT_NE(made, nullptr);
  EXPECT_FALSE(KROISiVXL3DMapDocument_var(made).IsNull());
  EXPECT_FALSE(KROIPersistent_var(made).IsNull());
  // Declared for other libraries; nothing here implements them.
  EXPECT_TRUE(KROISiVXLFreeSpace_var(made).IsNull());
  EXPECT_TRUE(KROISiVXLThickness_var(made).IsNull());
  EXPECT_STREQ(KROISiVXLFreeSpace::ClassName(), "KROISiVXLFreeSpace");
  EXPECT_TRUE(KROISiVXLThickness::ClassId() == IID_KROISiVXLThickness);
  EXPECT_STREQ(KROVXLData::VXL_EVENT(), KROVXLDataVXL_EVENTEvt::ClassName());
  EXPECT_EQ(KROVXLDataVXL_EVENTEvt::CreateItself(), nullptr);
  made->Release();
}

// A window shows the document through the visualisation manager: the
// document's root representation in the window's viewer, the map's
// representation inside it (replaced in place when the map changes); picks
// on the map's cells stand for the document. A duplicate takes the view;
// deleting a window detaches the document from its viewpoint only.
TEST(Window3dmap, AttachesTheDocumentThroughTheVisualisationManager) {
  Doc doc;
  KROVisManager* vis = KROVisManager::GetVisManager();
  {
    // An empty document is attached all the same and shows its map once
    // it has one.
    KRO3DMAPWindow window("Block.3dmap", doc.d);
    ASSERT_TRUE(window.IsAttached());
    EXPECT_EQ(window.GetInterfaces(), (std::vector<std::string>{"KROI3DGeoVisu"}));
    EXPECT_STREQ(window.GetViewer()->GetName(), "3DViewer");
    EXPECT_EQ(window.GetViewer()->GetWidth(), 800);
    EXPECT_EQ(window.GetViewer()->GetHeight(), 500);
    EXPECT_EQ(vis->GetAttachmentCount(window.GetViewpoint()), 1);
    ASSERT_EQ(window.GetViewer()->GetReps().size(), 1u);
    const KRO3DBagRep* shown = window.GetViewer()->GetReps()[0];
    EXPECT_EQ(shown, doc.d->GiveRootRep());
    EXPECT_EQ(shown->GetChildCount(), 0);
    doc.d->LoadFromMemory(*Block());
    ASSERT_EQ(shown->GetChildCount(), 1);
    EXPECT_EQ(shown->GetChild(0), doc.d->GiveRep());
    EXPECT_EQ(Triangles(doc.d->GiveRep()), Triangles(static_cast<const KRO3DBagRep*>(shown->GetChild(0))));

    // A pick on one of the map's meshes is the document's.
    const KRO3DRep* mesh = doc.d->GiveRep()->GetChild(0);
    KROPickPath pick;
    pick.AddRep(shown);
    pick.AddRep(doc.d->GiveRep());
    pick.AddRep(mesh);
    ASSERT_TRUE(vis->CompletePick(window.GetViewpoint(), pick));
    ASSERT_NE(pick.GetObjectPath(), nullptr);
    EXPECT_EQ(pick.GetObjectPath()->GetLeaf(), static_cast<KROBaseUnknown*>(doc.d));

    // A duplicate shows the same document under the same view.
    const double eye[3] = {2, -20, 1}, target[3] = {2, 1, 1}, up[3] = {0, 0, 1};
    window.GetViewpoint()->SetView(eye, target, up);
    std::unique_ptr<KRO3DMAPWindow> copy = window.DuplicateWindow();
    ASSERT_TRUE(copy->IsAttached());
    EXPECT_EQ(copy->GetName(), "Block.3dmap");
    double e[3], t[3], u[3];
    copy->GetViewpoint()->GetView(e, t, u);
    EXPECT_EQ((std::vector<double>(e, e + 3)), (std::vector<double>(eye, eye + 3)));
    EXPECT_EQ(copy->GetViewer()->GetReps(), window.GetViewer()->GetReps());

    // Deleting the first window leaves the copy attached.
    window.DeleteWindow();
    EXPECT_FALSE(window.IsAttached());
    EXPECT_TRUE(window.GetViewer()->GetReps().empty());
    EXPECT_EQ(vis->GetAttachmentCount(window.GetViewpoint()), 0);
    EXPECT_FALSE(vis->CompletePick(window.GetViewpoint(), pick));
    EXPECT_EQ(vis->GetAttachmentCount(copy->GetViewpoint()), 1);
    window.DeleteWindow();  // twice: nothing more
  }
  // A window without a document shows nothing.
  KRO3DMAPWindow empty("Empty", nullptr);
  EXPECT_FALSE(empty.IsAttached());
  EXPECT_TRUE(empty.GetViewer()->GetReps().empty());
}

// Removing a document that open windows show: a locked document stays
// shown; once out of the session every window is detached before the map's
// representation goes (the windows outlive the removal and close cleanly
// afterwards), and the map stays. The editor is made once, names its
// windows after the file and closes the document the same way.
TEST(Window3dmap, RemovingTheDocumentDetachesEveryWindowFirst) {
  const kro_test_support::KROTestTempDir dir("3dmap-remove");
  const std::string path = dir.File("Block.3dmap");
  KRODocument* opened = OpenSavedBlock(path);
  ASSERT_NE(opened, nullptr);
  auto* doc = static_cast<KRO3DMAPDocument*>(opened);
  KROVisManager* vis = KROVisManager::GetVisManager();

  KRO3DMAPEditor* editor = doc->GetEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(doc->GetEditor(), editor);
  EXPECT_EQ(editor->GetMapDocument(), doc);
  EXPECT_EQ(editor->GetWindowName(), path);
  std::unique_ptr<KRO3DMAPWindow> first = editor->CreateDefaultWindow();
  std::unique_ptr<KRO3DMAPWindow> second = first->DuplicateWindow();
  EXPECT_EQ(first->GetName(), path);
  EXPECT_EQ(doc->GetWindows(), (std::vector<KRO3DMAPWindow*>{first.get(), second.get()}));
  const std::vector<KROSO*> sets{editor->GetPSO(), editor->GetHSO()};
  for (const KRO3DMAPWindow* w : {first.get(), second.get()}) {
    EXPECT_EQ(w->GetEditor(), editor);
    EXPECT_EQ(w->GetViewpoint()->GetAttachedSets(), sets);
  }
  ASSERT_NE(doc->GiveRep(), nullptr);
  const KRO3DRep* mesh = doc->GiveRep()->GetChild(0);

  KROLockDocument(opened);
  EXPECT_EQ(doc->Remove(), S_FALSE);
  for (const KRO3DMAPWindow* w : {first.get(), second.get()}) {
    EXPECT_TRUE(w->IsAttached());
    EXPECT_EQ(vis->GetAttachmentCount(w->GetViewpoint()), 1);
    EXPECT_EQ(w->GetViewpoint()->GetAttachedSets(), sets);
  }
  EXPECT_NE(doc->GiveRep(), nullptr);
  KROUnlockDocument(opened);

  EXPECT_EQ(editor->CloseDocument(), 0);
  EXPECT_EQ(KRODocumentServices::GetDocumentInSession(path.c_str()), nullptr);
  for (const KRO3DMAPWindow* w : {first.get(), second.get()}) {
    EXPECT_FALSE(w->IsAttached());
    EXPECT_EQ(vis->GetAttachmentCount(w->GetViewpoint()), 0);
    EXPECT_TRUE(w->GetViewpoint()->GetAttachedSets().empty());
    EXPECT_TRUE(w->GetViewer()->GetReps().empty());
    // A pick on the cells that were shown reaches nothing.
    KROPickPath pick;
    pick.AddRep(doc->GiveRootRep());
    pick.AddRep(mesh);
    EXPECT_FALSE(vis->CompletePick(w->GetViewpoint(), pick));
  }
  EXPECT_EQ(doc->GiveRep(), nullptr);
  EXPECT_EQ(doc->GiveRootRep()->GetChildCount(), 0);
  ASSERT_NE(doc->GetMap(), nullptr);
  EXPECT_EQ(doc->GetMap()->GetCellCount(), 16u);

  // The caller lets go before the windows do; the last window's end frees
  // the document.
  opened->Release();
  first.reset();
  EXPECT_EQ(doc->GetWindows(), (std::vector<KRO3DMAPWindow*>{second.get()}));
  second.reset();
  EXPECT_EQ(KRODocumentServices::GetSessionCount(), 0);
}

// The session may hold the only reference: the removal still finishes on a
// live document (checked under the address sanitizer). A document never in
// session is cleared all the same.
TEST(Window3dmap, RemovingTheLastReferenceIsSound) {
  const kro_test_support::KROTestTempDir dir("3dmap-remove");
  const std::string path = dir.File("Only.3dmap");
  KRODocument* opened = OpenSavedBlock(path);
  ASSERT_NE(opened, nullptr);
  auto* doc = static_cast<KRO3DMAPDocument*>(opened);
  doc->GetEditor();
  opened->Release();  // the session's reference is left
  EXPECT_EQ(doc->Remove(), S_OK);
  EXPECT_EQ(KRODocumentServices::GetSessionCount(), 0);

  Doc loose;
  loose.d->LoadFromMemory(*Block());
  KRO3DMAPWindow window("Loose", loose.d);
  EXPECT_EQ(loose.d->Remove(), E_FAIL);
  EXPECT_FALSE(window.IsAttached());
  EXPECT_EQ(loose.d->GiveRep(), nullptr);
  // Loaded again, it shows in a new window.
  loose.d->LoadFromMemory(*Block());
  KRO3DMAPWindow again("Again", loose.d);
  ASSERT_TRUE(again.IsAttached());
  ASSERT_EQ(again.GetViewer()->GetReps().size(), 1u);
  EXPECT_EQ(again.GetViewer()->GetReps()[0]->GetChildCount(), 1);
}

// The editor's picture of the empty scene is a binary PPM image of the
// windows' background; a format it cannot write or a side out of range
// gives nothing.
TEST(Window3dmap, TheEditorDrawsTheEmptySceneIntoMemory) {
  Doc doc;
  KRO3DMAPEditor* editor = doc.d->GetEditor();
  const std::vector<unsigned char> image = editor->MemoryDraw("PPM", 3, 2);
  const std::string header = "P6\n3 2\n255\n";
  ASSERT_EQ(image.size(), header.size() + 3 * 2 * 3);
  EXPECT_EQ(std::string(image.begin(), image.begin() + static_cast<long>(header.size())), header);
  for (size_t i = header.size(); i < image.size(); i += 3) {
    EXPECT_EQ(image[i], 0);
    EXPECT_EQ(image[i + 1], 77);   // 0.3 of 255
    EXPECT_EQ(image[i + 2], 153);  // 0.6 of 255
  }
  struct Bad {
    const char* format;
    int width, height;
  };
  for (const Bad& b : {Bad{"JPEG", 3, 2}, Bad{"ppm", 3, 2}, Bad{nullptr, 3, 2}, Bad{"PPM", 0, 2}, Bad{"PPM", 3, -1},
                       Bad{"PPM", 16385, 1}, Bad{"PPM", 1, 1 << 30}})
    EXPECT_TRUE(editor->MemoryDraw(b.format, b.width, b.height).empty()) << (b.format ? b.format : "null");
  EXPECT_EQ(editor->MemoryDraw("PPM", 16384, 1).size(), std::string("P6\n16384 1\n255\n").size() + 3 * 16384u);
}

// Activating a 3dmap editor makes it the frame's current editor and
// "CD03DMAP" the current workshop; another editor's activation deactivates
// it; deactivating (or the editor going away) gives the frame's own editor
// back.
TEST(Editor3dmap, ActivationSwitchesTheFramesEditorAndWorkshop) {
  KROApplicationFrame* frame = KROApplicationFrame::GetFrame();
  frame->Reset();
  KROFrmEditor* own = frame->GetEditor();
  ASSERT_EQ(own, frame->GetOwnEditor());
  EXPECT_STREQ(frame->GetCurrentWorkshopName(), "");

  Doc first, second;
  KRO3DMAPEditor* a = first.d->GetEditor();
  KRO3DMAPEditor* b = second.d->GetEditor();
  a->Activate();
  EXPECT_EQ(frame->GetEditor(), a);
  EXPECT_EQ(KROFrmEditor::GetCurrentEditor(), a);
  EXPECT_STREQ(frame->GetCurrentWorkshopName(), "CD03DMAP");
  ASSERT_NE(frame->GetCurrentWorkshop(), nullptr);
  a->Activate();  // again: still current
  EXPECT_EQ(frame->GetEditor(), a);

  b->Deactivate();  // not current: nothing changes
  EXPECT_EQ(frame->GetEditor(), a);
  b->Activate();
  EXPECT_EQ(frame->GetEditor(), b);
  a->Deactivate();  // no longer current: nothing changes
  EXPECT_EQ(frame->GetEditor(), b);
  b->Deactivate();
  EXPECT_EQ(frame->GetEditor(), own);
  // No workshop was current before: "CD03DMAP" stays.
  EXPECT_STREQ(frame->GetCurrentWorkshopName(), "CD03DMAP");

  // An editor going away while current leaves no dangling current editor.
  {
    Doc gone;
    gone.d->GetEditor()->Activate();
    EXPECT_EQ(frame->GetEditor(), gone.d->GetEditor());
  }
  EXPECT_EQ(frame->GetEditor(), own);
  // Making the frame's own editor current is the same as none.
  frame->SetCurrentEditor(own);
  EXPECT_EQ(frame->GetEditor(), own);
  frame->Reset();
}

// The windows an editor makes take its command selector (none by default),
// and their duplicates keep it.
TEST(Editor3dmap, WindowsTakeTheEditorsSelector) {
  Doc doc;
  doc.d->LoadFromMemory(*Block());
  KRO3DMAPEditor* editor = doc.d->GetEditor();
  EXPECT_EQ(editor->CreateDefaultWindow()->GetSelector(), nullptr);
  KROCommand* selector = new KROCommand(nullptr, "Selector");
  editor->SetCommandSelector(selector);
  {
    std::unique_ptr<KRO3DMAPWindow> window = editor->CreateDefaultWindow();
    ASSERT_TRUE(window->IsAttached());
    EXPECT_EQ(window->GetSelector(), selector);
    EXPECT_EQ(window->DuplicateWindow()->GetSelector(), selector);
  }
  editor->SetCommandSelector(nullptr);
  selector->Release();
}
