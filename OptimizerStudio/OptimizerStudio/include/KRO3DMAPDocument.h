#ifndef KRO3DMAPDocument_h
#define KRO3DMAPDocument_h
#include <memory>
#include <string>
#include <vector>

#include "KRO3DBagRep.h"
#include "KRODocument.h"
#include "KROSiIn3DMap.h"
#include "KROApplicationFrame.h"
#include "OptimizerStudioExport.h"

class KRO3DMAPEditor;
class KRO3DMAPWindow;

// The "3dmap" document: one voxel map, shown by the boundary of its cells,
// stored in a voxel-map file. It answers KROI3DGeoVisu with its root
// representation, which stays the same while the map changes: the map's
// representation is its child. The kind "3dmap" is known to
// KRODocument::Create and KRODocumentServices::Open once this library is
// loaded.
class KRO_OPTIMIZERSTUDIO_EXPORT KRO3DMAPDocument : public KRODocument {
  KRO_DECLARE_CLASS(KRO3DMAPDocument)
 public:
  KRO3DMAPDocument() = default;
  KRO3DMAPDocument(const KRO3DMAPDocument&) = delete;
  KRO3DMAPDocument& operator=(const KRO3DMAPDocument&) = delete;

  // The document's map, or null while it is empty.
  const KROSiIn3DMap* GetMap() const { return _map.get(); }
  // The boundary of the map's cells, or null while the document is empty or
  // when the boundary could not be built.
  const KRO3DBagRep* GiveRep() const;
  // What the document shows in a 3D viewer: the root representation, the
  // map's representation as its only child (none while empty).
  KRO3DBagRep* GiveRootRep() { return &_root; }
  bool IsDirty() const { return _dirty; }
  const char* GiveDocSuffix() const { return "3dmap"; }
  // The path of the last save that succeeded; empty before (also after a
  // Load only).
  const std::string& GetSavedPath() const { return _savedPath; }

  // Takes a copy of `map` (the caller keeps its own), replacing the former
  // map and its representation; the document is then dirty.
  void LoadFromMemory(const KROSiIn3DMap& map);
  // Reads the map from `path`, which becomes the storage name: S_OK, or
  // E_FAIL for a missing, foreign or damaged file or a map whose boundary
  // would exceed the voxel budget, after which the document is empty and
  // clean with the storage name unchanged.
  HRESULT Load(const char* path);
  // Writes the map to the storage name: S_OK and clean, or E_FAIL with the
  // document still dirty (no map, no storage name, a file that cannot be
  // written; the former file stays whole).
  HRESULT Save();
  // Writes the map to `path`, which becomes the storage name on success.
  HRESULT SaveAs(const char* path);

  // Takes the document out of the session (KRODocumentServices::Remove).
  // Once it is out (S_OK, or E_FAIL for a document that was not in
  // session), every window still showing it is detached first, then the
  // map's representation goes; the map itself stays until the next
  // LoadFromMemory. A locked document (S_FALSE) keeps its windows and
  // representation.
  HRESULT Remove();
  // The document's editor, made on first demand (window name: the storage
  // name) and kept for the document's life.
  KRO3DMAPEditor* GetEditor();
  // The windows showing the document, in the order they were made.
  const std::vector<KRO3DMAPWindow*>& GetWindows() const { return _windows; }

 protected:
  ~KRO3DMAPDocument() override;

 private:
  friend class KRO3DMAPWindow;
  // Replaces the map and its representation: false when the map's boundary
  // could not be built (the map is kept, the document shows nothing).
  bool SetMap(std::unique_ptr<KROSiIn3DMap> map);

  std::unique_ptr<KROSiIn3DMap> _map;
  KRO3DBagRep _root;
  std::string _savedPath;
  bool _dirty = false;
  std::unique_ptr<KRO3DMAPEditor> _editor;
  std::vector<KRO3DMAPWindow*> _windows;  // not held: each window holds the document
};

// The editor of a 3dmap document: it makes the document's windows and
// closes the document. It does not hold the document (the document keeps
// its editor).
class KRO_OPTIMIZERSTUDIO_EXPORT KRO3DMAPEditor : public KROFrmEditor {
 public:
  KRO3DMAPEditor(KRO3DMAPDocument* document, const char* windowName);
  KRO3DMAPEditor(const KRO3DMAPEditor&) = delete;
  KRO3DMAPEditor& operator=(const KRO3DMAPEditor&) = delete;
  // An editor going away while current deactivates first.
  ~KRO3DMAPEditor() override;
  // Makes this editor the frame's current one (the former current editor
  // deactivated) and "CD03DMAP" the frame's current workshop.
  void Activate() override;
  // The frame's own editor is current again; the workshop current before
  // the activation comes back when "CD03DMAP" is still the current one.
  void Deactivate() override;
  KRO3DMAPDocument* GetMapDocument() const { return _document; }
  const std::string& GetWindowName() const { return _windowName; }
  // A new window of the window name on the document; the caller shows it.
  std::unique_ptr<KRO3DMAPWindow> CreateDefaultWindow();
  // Removes the document (KRO3DMAPDocument::Remove); answers 0.
  int CloseDocument();
  // A picture of the empty scene, width by height pixels, in the format
  // "PPM" (binary, 8 bits a channel): the windows' background (0, 0.3,
  // 0.6) everywhere. Empty for another format, a side <= 0 or a side past
  // 16384.
  std::vector<unsigned char> MemoryDraw(const char* format, int width, int height) const;

 private:
  KRO3DMAPDocument* _document;
  std::string _windowName;
  std::string _formerWorkshop;  // the frame's workshop before the activation
};
class KRO3DViewpoint;
class KROCommand;
class KRONavigation3DViewer;
class KROPathElement;

// A 3D window on a 3dmap document: its viewer "3DViewer" (800 by 500),
// where the visualisation manager shows the document through
// KROI3DGeoVisu, picks on it standing for the document for the selector.
// DeleteWindow detaches the document; the window's end deletes it and its
// viewer.
class KRO_OPTIMIZERSTUDIO_EXPORT KRO3DMAPWindow {
 public:
  // A null document: an empty window. The window holds the document and is
  // known to it until the window's end, so removing the document detaches
  // the window first.
  // The editor's preselected and highlighted sets are shown in the
  // window's viewpoint with the document.
  KRO3DMAPWindow(const char* name, KRO3DMAPDocument* document, KROCommand* selector = nullptr,
                 KRO3DMAPEditor* editor = nullptr);
  KRO3DMAPWindow(const KRO3DMAPWindow&) = delete;
  KRO3DMAPWindow& operator=(const KRO3DMAPWindow&) = delete;
  ~KRO3DMAPWindow();
  // A new window of the same name, document, selector and editor, its main
  // viewpoint taking this window's view.
  std::unique_ptr<KRO3DMAPWindow> DuplicateWindow() const;
  void DeleteWindow();
  const std::string& GetName() const { return _name; }
  KRONavigation3DViewer* GetViewer() const { return _viewer; }
  KRO3DMAPEditor* GetEditor() const { return _editor; }
  KROCommand* GetSelector() const { return _selector; }
  KRO3DViewpoint* GetViewpoint() const;
  // True while the document is attached to the viewpoint.
  bool IsAttached() const { return _attached; }
  const std::vector<std::string>& GetInterfaces() const { return _interfaces; }

 private:
  std::string _name;
  KRO3DMAPDocument* _document;  // held
  KROCommand* _selector;
  KRO3DMAPEditor* _editor;  // the document's
  KRONavigation3DViewer* _viewer;  // held
  KROPathElement* _path = nullptr;  // held while attached
  std::vector<std::string> _interfaces;
  bool _attached = false;
};

#endif
