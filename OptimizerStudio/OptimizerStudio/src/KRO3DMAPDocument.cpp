// The 3dmap document: a voxel map kept in a voxel-map file; the selection
// of 3dmap files.
#include "KRO3DMAPDocument.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "KRO3DViewer.h"
#include "KRODocumentServices.h"
#include "KROError.h"
#include "KROI3DGeoVisu.h"
#include "KROIPersistent.h"
#include "KROISiVXL3DMapDocument.h"
#include "KROPathElement.h"
#include "KROTie.h"
#include "KROVXL3dmapFileSelection.h"
#include "KROVisManager.h"

// Holds a voxel map together with the representation built from it, and connects both to files,
// windows and the frame. Load and LoadFromMemory pass through SetMap, which swaps the
// representation under a root that stays in place; windows show that root through the
// KROI3DGeoVisu tie. A window holds a reference on the document and enters itself in its window
// list, so Remove can detach the windows before the representation goes. The editor switches the
// frame to the "CD03DMAP" workshop while it is current. Static objects register the document kind
// and its interfaces at library load.
KRO_IMPLEMENT_CLASS(KRO3DMAPDocument, KRODocument, "OptimizerStudio")

const IID IID_KROISiVXL3DMapDocument = {0x488DC3BB, 0x8391, 0x11D2, {0xBC, 0x36, 0x00, 0x60, 0x94, 0xB9, 0x3B, 0xB8}};

const KROMetaClass* KROISiVXL3DMapDocument::MetaObject() {
  static const KROMetaClass* m = fct_RetrieveInterfaceMetaObject(
      "KROISiVXL3DMapDocument", KROBaseUnknown::MetaObject(), &IID_KROISiVXL3DMapDocument, "OptimizerStudio");
  return m;
}
static const KROMetaClass* kro_reg_document __attribute__((unused)) = KROISiVXL3DMapDocument::MetaObject();

namespace {

KRODocument* Make3dmap() { return new KRO3DMAPDocument; }
// The cast relies on the document having been made by Make3dmap, which is registered for the same
// kind.
HRESULT Load3dmap(KRODocument* d, const char* path) { return static_cast<KRO3DMAPDocument*>(d)->Load(path); }

class TIEKROISiVXL3DMapDocumentKRO3DMAPDocument : public KROTieBase<KROISiVXL3DMapDocument> {
 public:
  explicit TIEKROISiVXL3DMapDocumentKRO3DMAPDocument(KROBaseUnknown* o) : KROTieBase<KROISiVXL3DMapDocument>(o) {}
  void LoadFromMemory(const KROSiIn3DMap* map) override {
    // A null map is ignored, so the document keeps the map it had.
    if (map) Doc()->LoadFromMemory(*map);
  }
  const char* GetStorageName() const override { return static_cast<const KRO3DMAPDocument*>(_impl)->GetSavedPath().c_str(); }

 private:
  KRO3DMAPDocument* Doc() { return static_cast<KRO3DMAPDocument*>(_impl); }
};

KROBaseUnknown* CreateTIEKROISiVXL3DMapDocumentKRO3DMAPDocument(KROBaseUnknown* o) {
  return KROMakeTie<TIEKROISiVXL3DMapDocumentKRO3DMAPDocument>(o);
}

const KROFillLateTypeDictionary kro_document_tie("KRO3DMAPDocument", KROISiVXL3DMapDocument::MetaObject(),
                                                 &CreateTIEKROISiVXL3DMapDocumentKRO3DMAPDocument);

class TIEKROI3DGeoVisuKRO3DMAPDocument : public KROTieBase<KROI3DGeoVisu> {
 public:
  explicit TIEKROI3DGeoVisuKRO3DMAPDocument(KROBaseUnknown* o) : KROTieBase<KROI3DGeoVisu>(o) {}
  // Gives the root, not the map's own representation, so what a viewer holds stays valid when
  // SetMap replaces the child below it.
  KRO3DBagRep* GiveRep() override { return static_cast<KRO3DMAPDocument*>(_impl)->GiveRootRep(); }
};

KROBaseUnknown* CreateTIEKROI3DGeoVisuKRO3DMAPDocument(KROBaseUnknown* o) {
  return KROMakeTie<TIEKROI3DGeoVisuKRO3DMAPDocument>(o);
}
const KROFillLateTypeDictionary kro_visu_tie("KRO3DMAPDocument", KROI3DGeoVisu::MetaObject(),
                                             &CreateTIEKROI3DGeoVisuKRO3DMAPDocument);

KROBaseUnknown* CreateTIEKROIPersistentKRO3DMAPDocument(KROBaseUnknown* o) {
  return KROMakeTie<KROPersistentTie<KRO3DMAPDocument>>(o);
}
const KROFillLateTypeDictionary kro_persistent_tie("KRO3DMAPDocument", KROIPersistent::MetaObject(),
                                                   &CreateTIEKROIPersistentKRO3DMAPDocument);

// Known to the document services from the library's load on.
const struct Registration {
  Registration() { KRORegisterDocumentKind("3dmap", Make3dmap, Load3dmap); }
} registration;

}  // namespace

KRO3DMAPDocument::~KRO3DMAPDocument() = default;

// S_FALSE leaves the document and its windows as they were; with any other result, the windows are
// detached and the root is emptied. Windows keep their own references, so the document can outlive
// the final Release here until they are destroyed.
HRESULT KRO3DMAPDocument::Remove() {
  // The session's reference may be the last one: keep the document alive
  // until its representation has gone.
  AddRef();
  const HRESULT hr = KRODocumentServices::Remove(this);
  if (hr == S_FALSE) {  // locked: still in session, still shown
    Release();
    return hr;
  }
  // Every window lets go of the root representation before the map's
  // representation goes, so no viewer keeps a pointer into it.
  for (KRO3DMAPWindow* window : _windows) window->DeleteWindow();
  while (_root.GetChildCount() > 0) _root.RemoveChild(_root.GetChild(0));
  Release();
  return hr;
}

// The editor is made on the first call and owned by the document. Its window name is the storage
// name at that moment; a later SaveAs does not change it.
KRO3DMAPEditor* KRO3DMAPDocument::GetEditor() {
  if (!_editor) {
    const std::string name = StorageName().ConvertToUTF8();
    _editor = std::make_unique<KRO3DMAPEditor>(this, name.c_str());
  }
  return _editor.get();
}

// ------------------------------------------------------------------ editor

KRO3DMAPEditor::KRO3DMAPEditor(KRO3DMAPDocument* document, const char* windowName)
    : _document(document), _windowName(windowName ? windowName : "") {}

KRO3DMAPEditor::~KRO3DMAPEditor() {
  if (KROApplicationFrame::GetFrame()->GetEditor() == this) Deactivate();
}

// wasCurrent is read before the base class activates the editor. The former workshop is stored
// only when the editor was not yet current; otherwise a second Activate would store "CD03DMAP"
// itself and Deactivate could no longer return to the real former one.
void KRO3DMAPEditor::Activate() {
  KROApplicationFrame* frame = KROApplicationFrame::GetFrame();
  const bool wasCurrent = frame->GetEditor() == this;
  KROFrmEditor::Activate();
  if (!wasCurrent) _formerWorkshop = frame->GetCurrentWorkshopName();
  frame->SetCurrentWorkshop("CD03DMAP");
}

void KRO3DMAPEditor::Deactivate() {
  KROApplicationFrame* frame = KROApplicationFrame::GetFrame();
  if (frame->GetEditor() != this) return;
  KROFrmEditor::Deactivate();
  // The former workshop comes back only if the frame is still in "CD03DMAP"; a workshop chosen in
  // the meantime is left alone.
  if (!_formerWorkshop.empty() && std::strcmp(frame->GetCurrentWorkshopName(), "CD03DMAP") == 0)
    frame->SetCurrentWorkshop(_formerWorkshop.c_str());
  _formerWorkshop.clear();
}

std::unique_ptr<KRO3DMAPWindow> KRO3DMAPEditor::CreateDefaultWindow() {
  return std::make_unique<KRO3DMAPWindow>(_windowName.c_str(), _document, GetCommandSelector(), this);
}

// Answers a binary PPM: a text header, then three bytes per pixel, all in the background colour.
// An unknown format or a side outside 1 to 16384 gives an empty vector. For 2 by 1 pixels the
// header "P6", "2 1", "255" takes 11 bytes with its line ends, and the pixels 6, so 17 in all.
std::vector<unsigned char> KRO3DMAPEditor::MemoryDraw(const char* format, int width, int height) const {
  constexpr int kMaxSide = 16384;
  if (!format || std::strcmp(format, "PPM") != 0 || width <= 0 || height <= 0 || width > kMaxSide ||
      height > kMaxSide)
    return {};
  const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  std::vector<unsigned char> image(header.begin(), header.end());
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  image.reserve(image.size() + 3 * pixels);
  // The components come to 0, 77 and 153: 0.3 * 255 is 76.5, which lround takes away from zero,
  // and 0.6 * 255 is 153.
  const unsigned char background[3] = {0, static_cast<unsigned char>(std::lround(0.3 * 255)),
                                       static_cast<unsigned char>(std::lround(0.6 * 255))};
  for (size_t i = 0; i < pixels; ++i) image.insert(image.end(), background, background + 3);
  return image;
}

int KRO3DMAPEditor::CloseDocument() {
  // The document owns this editor, so Remove may destroy it along with the document. No member may
  // be used after this call.
  if (_document) _document->Remove();
  return 0;
}

const KRO3DBagRep* KRO3DMAPDocument::GiveRep() const {
  return _root.GetChildCount() > 0 ? static_cast<const KRO3DBagRep*>(_root.GetChild(0)) : nullptr;
}

// Takes ownership of the map. The old representation leaves the root before the old map is freed.
// A null map empties the document and counts as success; false means that building the
// representation threw, and then the new map is kept with nothing under the root.
bool KRO3DMAPDocument::SetMap(std::unique_ptr<KROSiIn3DMap> map) {
  while (_root.GetChildCount() > 0) _root.RemoveChild(_root.GetChild(0));
  _map = std::move(map);
  if (!_map) return true;
  try {
    std::unique_ptr<KRO3DBagRep> rep(_map->BuildRep(0, 0, nullptr));
    if (rep) _root.AddChild(std::move(rep));
  } catch (const KROErrorThrow&) {
    return false;  // the document shows nothing; the map stays
  }
  return true;
}

// ------------------------------------------------------------------ window

KRO3DMAPWindow::KRO3DMAPWindow(const char* name, KRO3DMAPDocument* document, KROCommand* selector,
                               KRO3DMAPEditor* editor)
    : _name(name ? name : ""), _document(document), _selector(selector), _editor(editor),
      _viewer(new KRONavigation3DViewer(nullptr, "3DViewer", 0, 800, 500)) {
  // Without a document the window has a viewer but no path, and is entered in no list.
  if (!_document) return;
  _document->AddRef();
  _document->_windows.push_back(this);
  _path = new KROPathElement(_document);
  _interfaces.push_back(KROI3DGeoVisu::ClassName());
  // AttachTo answers 0 on success. The result is remembered because DeleteWindow may detach only
  // what was attached here.
  _attached = KROVisManager::GetVisManager()->AttachTo(_path, _viewer->GetMain3DViewpoint(), _interfaces, _selector,
                                                       0, 0, 0) == 0;
  if (_attached && _editor) {
    GetViewpoint()->AttachSet(_editor->GetPSO());
    GetViewpoint()->AttachSet(_editor->GetHSO());
  }
}

// The order matters: detaching needs the viewer's viewpoint, so DeleteWindow precedes the viewer's
// release. The document's reference goes last, since releasing it may destroy the window list
// edited just before.
KRO3DMAPWindow::~KRO3DMAPWindow() {
  DeleteWindow();
  _viewer->Release();
  if (!_document) return;
  auto& windows = _document->_windows;
  windows.erase(std::find(windows.begin(), windows.end(), this));
  _document->Release();
}

KRO3DViewpoint* KRO3DMAPWindow::GetViewpoint() const { return _viewer->GetMain3DViewpoint(); }

// The copy goes through the constructor, so it attaches itself, joins the document's window list
// and holds its own reference; the viewpoint's settings are then copied over.
std::unique_ptr<KRO3DMAPWindow> KRO3DMAPWindow::DuplicateWindow() const {
  auto copy = std::make_unique<KRO3DMAPWindow>(_name.c_str(), _document, _selector, _editor);
  copy->GetViewpoint()->Assign(*GetViewpoint());
  return copy;
}

// Undoes the attachment but leaves the window in the document's list, so Remove can call it while
// looping over that list. The null path makes a second call, such as the destructor's after
// Remove, do nothing.
void KRO3DMAPWindow::DeleteWindow() {
  if (_path) {
    if (_attached) {
      if (_editor) {
        GetViewpoint()->DetachSet(_editor->GetPSO());
        GetViewpoint()->DetachSet(_editor->GetHSO());
      }
      KROVisManager::GetVisManager()->DetachFrom(_path, GetViewpoint());
    }
    _path->Release();
    _path = nullptr;
  }
  _attached = false;
  _interfaces.clear();
}

// The map is copied, so the caller keeps its own. The document becomes dirty even when no
// representation could be built.
void KRO3DMAPDocument::LoadFromMemory(const KROSiIn3DMap& map) {
  SetMap(std::make_unique<KROSiIn3DMap>(map));
  _dirty = true;
}

HRESULT KRO3DMAPDocument::Load(const char* path) {
  std::unique_ptr<KROSiIn3DMap> map;
  if (path && *path) map.reset(CreateKROSiIn3DMapFromMarshalledDataInFile(path));
  _dirty = false;
  // A map whose boundary cannot be built (past the voxel budget) fails the
  // load as an unreadable file does: the document is left empty.
  if (!SetMap(std::move(map))) SetMap(nullptr);
  // Reached with no map for a null or empty path, an unreadable file or a boundary that cannot be
  // built. The former map is already gone by then, but the storage name is unchanged.
  if (!_map) return E_FAIL;
  SetStorageName(KROUnicodeString(path));
  return S_OK;
}

HRESULT KRO3DMAPDocument::SaveAs(const char* path) {
  if (!_map || !path || !*path) return E_FAIL;
  if (_map->SaveToFile(path) != S_OK) return E_FAIL;
  // Name, saved path and dirty flag change only once the file is written, so a failed save leaves
  // the document dirty under its old name. Load sets the storage name but not this path.
  _savedPath = path;
  SetStorageName(KROUnicodeString(path));
  _dirty = false;
  return S_OK;
}

HRESULT KRO3DMAPDocument::Save() {
  // The local copy keeps the path alive while SaveAs sets the storage name anew. An empty storage
  // name makes SaveAs answer E_FAIL.
  const std::string path = StorageName().ConvertToUTF8();
  return SaveAs(path.c_str());
}

KRO_IMPLEMENT_CLASS(KROVXL3dmapFileSelection, KROPrdCommonFileSelection, "OptimizerStudio")

KROVXL3dmapFileSelection::~KROVXL3dmapFileSelection() = default;
