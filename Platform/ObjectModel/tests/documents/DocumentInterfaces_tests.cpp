/*
 * Tests what documents offer beyond their own class: the list of other documents saved along with
 * an owner, the interfaces asked for through handles, the storage names and hints as separated
 * strings, and the shape managers made by kind. Documents are filled with a one-triangle bag,
 * written to a temporary folder and judged by return code, dirty mark and file content. Many
 * checks pair a refusal with a look at the state around it, because a refused call must change
 * nothing.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "KRODocumentInterfaces.h"
#include "KROShapeManager.h"
#include "KROStorageName.h"
#include "KROSurfacicRep.h"
#include "KROTie.h"
#include "KROTestTempDir.h"
#include "KROVzmDocument.h"

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty string, the same as an empty file.
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) { return std::ifstream(path).good(); }

// Callers pass a different z each time they replace a bag, so the contents differ from one save to
// the next.
std::unique_ptr<KRO3DBagRep> Triangle(double z) {
  auto m = std::make_unique<KROSurfacicRep>();
  m->AddVertex(0, 0, z);
  m->AddVertex(1, 0, z);
  m->AddVertex(0, 1, z);
  m->AddTriangle(0, 1, 2);
  auto bag = std::make_unique<KRO3DBagRep>();
  bag->AddChild(std::move(m));
  return bag;
}

// A document the test holds one reference on.
template <class D>
struct Held {
  D* d = new D;
  // Gives back the one reference that came with new. A document also held by an owner lives on
  // after this, so the order in which the locals are destroyed does not matter.
  ~Held() { d->Release(); }
};

}  // namespace

TEST(DocumentInterfaces, SavingADocumentSavesTheDocumentsGivenToItOnceAndRefusesCycles) {
  const kro_test_support::KROTestTempDir dir("doc-to-save");
  Held<KROVzmDocument> owner, first, second, third;
  first.d->SetStorageName(KROUnicodeString(dir.File("first.vzm")));
  first.d->SetBag(Triangle(1));
  second.d->SetStorageName(KROUnicodeString(dir.File("second.vzm")));
  second.d->SetBag(Triangle(2));
  ASSERT_EQ(SetDocumentToSave(owner.d, first.d), S_OK);
  ASSERT_EQ(SetDocumentToSave(owner.d, first.d), S_OK);  // kept once
  ASSERT_EQ(SetDocumentToSave(owner.d, second.d), S_OK);
  // The links are now owner to first, owner to second and second to third. The third document has
  // no bag and no name and serves for the longer cycle below.
  ASSERT_EQ(SetDocumentToSave(second.d, third.d), S_OK);
  EXPECT_EQ(owner.d->GetDocumentsToSave().size(), 2u);
  // Refused, nothing changed: null, itself, and the cycles direct and through another.
  EXPECT_EQ(SetDocumentToSave(owner.d, nullptr), E_INVALIDARG);
  EXPECT_EQ(SetDocumentToSave(nullptr, first.d), E_INVALIDARG);
  EXPECT_EQ(SetDocumentToSave(owner.d, owner.d), E_INVALIDARG);
  // This would close owner, first, owner. The next call would close owner, second, third, owner,
  // which shows only when the links are followed through second.
  EXPECT_EQ(SetDocumentToSave(first.d, owner.d), E_INVALIDARG);
  EXPECT_EQ(SetDocumentToSave(third.d, owner.d), E_INVALIDARG);
  EXPECT_TRUE(first.d->GetDocumentsToSave().empty());
  EXPECT_TRUE(third.d->GetDocumentsToSave().empty());

  ASSERT_EQ(owner.d->SaveDocumentsToSave(), S_OK);
  EXPECT_FALSE(first.d->IsDirty());
  EXPECT_FALSE(second.d->IsDirty());
  EXPECT_EQ(Read(dir.File("first.vzm")).empty(), false);
  // A clean document is not written again; a dirty one without a storage
  // name fails the save and stops it before the later ones.
  std::remove(dir.File("first.vzm").c_str());
  // Both documents become dirty, but first loses its name. As it was given to the owner before
  // second, the save fails on it and never reaches second, which therefore stays dirty.
  second.d->SetBag(Triangle(3));
  first.d->SetBag(Triangle(4));
  first.d->SetStorageName(KROUnicodeString());
  EXPECT_EQ(owner.d->SaveDocumentsToSave(), E_FAIL);
  EXPECT_TRUE(first.d->IsDirty());
  EXPECT_TRUE(second.d->IsDirty());
  // With its name back, the same call goes through and makes the file removed above again.
  first.d->SetStorageName(KROUnicodeString(dir.File("first.vzm")));
  EXPECT_EQ(owner.d->SaveDocumentsToSave(), S_OK);
  EXPECT_TRUE(Exists(dir.File("first.vzm")));
  EXPECT_FALSE(second.d->IsDirty());

  // The owner keeps its documents alive until it forgets them.
  KROVzmDocument* kept = new KROVzmDocument;
  ASSERT_EQ(SetDocumentToSave(owner.d, kept), S_OK);
  // From here on the owner's reference alone keeps this document alive, so the IsAKindOf call
  // below works only if the owner took one.
  kept->Release();
  ASSERT_EQ(owner.d->GetDocumentsToSave().size(), 3u);
  EXPECT_TRUE(owner.d->GetDocumentsToSave()[2]->IsAKindOf("KROVzmDocument"));
  EXPECT_EQ(ForgetDocumentToSave(owner.d, first.d), S_OK);
  // Forgetting a document that is not in the list, or null, is no error but answers S_FALSE.
  EXPECT_EQ(ForgetDocumentToSave(owner.d, first.d), S_FALSE);
  EXPECT_EQ(ForgetDocumentToSave(owner.d, nullptr), S_FALSE);
  ASSERT_EQ(owner.d->GetDocumentsToSave().size(), 2u);
  EXPECT_EQ(owner.d->GetDocumentsToSave()[0], second.d);  // the order kept
  // A forgotten document is no longer saved with the owner.
  first.d->SetBag(Triangle(5));
  EXPECT_EQ(owner.d->SaveDocumentsToSave(), S_OK);
  EXPECT_TRUE(first.d->IsDirty());
}

namespace {
// The finder is a plain function without state of its own, so the test tells it through these two
// which document is shown and by which editor.
KROBaseUnknown* gShown = nullptr;
KROBaseUnknown* gEditor = nullptr;
KROBaseUnknown* FindEditor(KRODocument* document) { return document == gShown ? gEditor : nullptr; }
}  // namespace

TEST(DocumentInterfaces, DocumentsAnswerTheirEditorRootsAndThemselvesAsLinkable) {
  Held<KROVzmDocument> vzm;
  Held<KROPart> part;
  Held<KROVzmDocument> editor;  // any component stands for the editor here
  // The casts give both documents one common type, which the list in braces needs.
  for (KRODocument* d : {static_cast<KRODocument*>(vzm.d), static_cast<KRODocument*>(part.d)}) {
    // Building a handle from a document asks it for that interface. IsNull tells that the document
    // does not offer it, as KROPart does not offer the edit interface in the next test.
    KROILinkableObject_var linkable(d);
    ASSERT_FALSE(linkable.IsNull());
    EXPECT_EQ(linkable->GetDocument(), d);
    KROIDocRoots_var roots(d);
    ASSERT_FALSE(roots.IsNull());
    // The caller owns the list, hence the unique_ptr. A document without roots answers an empty
    // list, not a null one.
    const std::unique_ptr<KROListValKROBaseUnknown_var> list(roots->GiveDocRoots());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Size(), 0);  // no object tree in these kinds
    KROIEditor_var ed(d);
    ASSERT_FALSE(ed.IsNull());
    EXPECT_EQ(ed->GetEditor(), nullptr);  // no finder registered
  }
  gShown = vzm.d;
  gEditor = editor.d;
  // The two globals are set first, so the finder has its answer ready as soon as it can be called.
  KRORegisterEditorFinder(&FindEditor);
  EXPECT_EQ(KROIEditor_var(vzm.d)->GetEditor(), editor.d);
  EXPECT_EQ(KROIEditor_var(part.d)->GetEditor(), nullptr);  // shown by no editor
  // The finder serves the whole process. It is taken out again because the loop above counts on
  // none being registered, and because it reads globals that are about to be cleared.
  KRORegisterEditorFinder(nullptr);
  EXPECT_EQ(KROIEditor_var(vzm.d)->GetEditor(), nullptr);
  gShown = gEditor = nullptr;
}

TEST(DocumentInterfaces, OnlyTheVzmDocumentTakesARepresentationAndNeverANullOne) {
  Held<KROVzmDocument> vzm;
  Held<KROPart> part;
  EXPECT_TRUE(KROIVZMDocumentEditRep_var(part.d).IsNull());
  KROIVZMDocumentEditRep_var edit(vzm.d);
  ASSERT_FALSE(edit.IsNull());
  // Null is tried twice: here on an empty document, which must stay empty and clean, and below on
  // a filled one, which must keep its bag.
  EXPECT_EQ(edit->SetRep(nullptr), E_INVALIDARG);
  EXPECT_EQ(vzm.d->GetBag(), nullptr);
  EXPECT_FALSE(vzm.d->IsDirty());
  ASSERT_EQ(edit->SetRep(Triangle(7)), S_OK);
  ASSERT_NE(vzm.d->GetBag(), nullptr);
  EXPECT_TRUE(vzm.d->IsDirty());
  EXPECT_EQ(edit->SetRep(nullptr), E_INVALIDARG);
  EXPECT_NE(vzm.d->GetBag(), nullptr);  // kept
}

TEST(StorageNames, SplitIntoFilesAndHintsAndMadeBackTheSame) {
  // S separates the four parts of a storage name and H the four parts of a hint. A whole hint can
  // stand as the fourth part of a name, which is why the two separators differ.
  const std::string S = "\x1f", H = "\x1e";
  struct Case {
    std::string name;
    bool ok;
    std::string parts[4];
  };
  // A name has either no S at all, and is then just a file, or exactly three. In the third case
  // the two S in a row give an empty third part, and the H signs stay inside the fourth. One, two
  // or four S are refused.
  const Case names[] = {
      {"/models/a.vzm", true, {"/models/a.vzm", "", "", ""}},
      {"", true, {"", "", "", ""}},
      {"/m/a.vzm" + S + "x" + S + "" + S + "vzm" + H + "doc" + H + H, true, {"/m/a.vzm", "x", "", "vzm" + H + "doc" + H + H}},
      {"a" + S + "b", false, {}},              // too few parts
      {"a" + S + "b" + S + "c", false, {}},    // still too few
      {"a" + S + "b" + S + "c" + S + "d" + S + "e", false, {}},  // too many
  };
  for (const Case& c : names) {
    // Filled beforehand so that a refused name is seen to clear all four parts.
    std::string parts[4] = {"x", "x", "x", "x"};
    EXPECT_EQ(KROSplitName_B(c.name, parts), c.ok) << c.name;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(parts[i], c.ok ? c.parts[i] : std::string()) << c.name << " " << i;
    EXPECT_EQ(GetFileFromName_B(c.name), c.ok ? c.parts[0] : std::string()) << c.name;
    // The way back is checked only for names with a hint, here the third case.
    if (!c.ok || c.parts[3].empty()) continue;
    std::string made;
    ASSERT_TRUE(KROMakeStorageName_B(c.parts, made));
    EXPECT_EQ(made, c.name);
  }
  // A hint has no short form: it needs exactly three H. The empty string, accepted above as a
  // storage name, is therefore refused here, and so are two or four separators.
  const Case hints[] = {
      {"KROProduct" + H + "/m/p.KROProduct" + H + "" + H + "", true, {"KROProduct", "/m/p.KROProduct", "", ""}},
      {"vzm" + H + "d" + H + "3", false, {}},
      {"vzm", false, {}},
      {"", false, {}},
      {H + H + H + H, false, {}},
  };
  for (const Case& c : hints) {
    std::string parts[4] = {"x", "x", "x", "x"};
    EXPECT_EQ(KROSplitHint_B(c.name, parts), c.ok) << c.name;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(parts[i], c.ok ? c.parts[i] : std::string());
    std::string made;
    if (c.ok) {
      ASSERT_TRUE(KROMakeHint_B(c.parts, made));
      EXPECT_EQ(made, c.name);
    }
  }
  // A part holding a separator cannot be joined; a fourth part that is no hint neither.
  std::string made = "untouched";
  const std::string withSeparator[4] = {"a" + S + "b", "", "", ""};
  EXPECT_FALSE(KROMakeStorageName_B(withSeparator, made));
  const std::string hintSeparator[4] = {"a" + H, "", "", ""};
  EXPECT_FALSE(KROMakeStorageName_B(hintSeparator, made));
  EXPECT_FALSE(KROMakeHint_B(hintSeparator, made));
  const std::string notAHint[4] = {"a", "", "", "plain"};
  EXPECT_FALSE(KROMakeStorageName_B(notAHint, made));
  // A refused join leaves its output as it was, unlike a refused split, which clears the parts.
  EXPECT_EQ(made, "untouched");
}

TEST(ShapeManagers, OnlyListedKindsAreMadeAndTheVzmOneCopiesItsDocument) {
  // Anything but the listed names, exactly, is refused before any lookup.
  for (const char* kind : {"", "VZM", "vzm ", "ShapeMng_vzm", "../vzm", "vzm/../KROProduct", "KROPart", "3dmap"}) {
    // A change of case, a trailing space, a prefix or a path makes another name. KROPart is a kind
    // of document but not of shape manager.
    EXPECT_FALSE(KROIsShapeManagerKind(kind)) << kind;
    EXPECT_EQ(KROCreateShapeManager(kind), nullptr) << kind;
  }
  EXPECT_EQ(KROCreateShapeManager(nullptr), nullptr);
  EXPECT_TRUE(KROIsShapeManagerKind("KROProduct"));  // listed; its maker comes with the product library

  const kro_test_support::KROTestTempDir dir("shape-manager");
  const std::string source = dir.File("source.vzm"), copy = dir.File("copy.vzm");
  Held<KROVzmDocument> doc;
  doc.d->SetBag(Triangle(0.5));
  ASSERT_EQ(doc.d->SaveAs(source.c_str()), S_OK);
  KROIShapeManager_var manager = KROAdopt(KROCreateShapeManager("vzm"));
  ASSERT_FALSE(manager.IsNull());
  EXPECT_EQ(manager->WriteTessellation(source.c_str(), copy.c_str()), S_OK);
  // The copy has the same bytes as its source, not just the same shape.
  EXPECT_EQ(Read(copy), Read(source));
  const std::string missing = dir.File("missing.vzm"), none = dir.File("none.vzm");
  // A source that cannot be read must not leave a target file behind. Null or empty paths are told
  // apart from this by E_INVALIDARG.
  EXPECT_EQ(manager->WriteTessellation(missing.c_str(), none.c_str()), E_FAIL);
  EXPECT_FALSE(Exists(none));
  EXPECT_EQ(manager->WriteTessellation("", none.c_str()), E_INVALIDARG);
  EXPECT_EQ(manager->WriteTessellation(source.c_str(), nullptr), E_INVALIDARG);
}
