#ifndef KRONavigation_h
#define KRONavigation_h
#include <memory>
#include <string>
#include <vector>
#include "KRODialog.h"
#include "KROLateTypes.h"
#include "KROListVal.h"
#include "KRONavigInstance.h"

class KROFrmEditor;
class KROPathElement;
class KROSO;

// What a navigation tree asks an object: the texts that identify it (a new
// list the caller owns) and its children (a new list the caller owns).
class KRO_APPFRAME_EXPORT KROINavigateObject : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROINavigateObject)
 public:
  virtual KROListValKROUnicodeString* GetIdentificators() = 0;
  virtual KROListValKROBaseUnknown_var* GetChildren() = 0;
};

// What a tree node lets its kind change: its display.
class KRO_APPFRAME_EXPORT KROINavigModify : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROINavigModify)
 public:
  virtual void UpdateElem(KRONavigInstance* instance) = 0;
};

// The roots of a navigation tree.
class KRO_APPFRAME_EXPORT KROINavigContainer : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROINavigContainer)
 public:
  virtual void AddRoot(KROBaseUnknown* object) = 0;
};

// Activation of an object by the user (a double click on it).
class KRO_APPFRAME_EXPORT KROIUIActivate : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIUIActivate)
 public:
  virtual void UIActivate(KROPathElement* path) = 0;
};

// In-place activation requests.
class KRO_APPFRAME_EXPORT KROInPlaceSite : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROInPlaceSite)
 public:
  virtual int CanInPlaceActivate() = 0;
  virtual int OnInPlaceActivate() = 0;
  virtual int OnUIActivate() = 0;
  virtual int OnInPlaceDeactivate() = 0;
  virtual int OnUIDeactivate() = 0;
};

KRO_DECLARE_HANDLER(KROINavigateObject);
KRO_DECLARE_HANDLER(KROINavigModify);
KRO_DECLARE_HANDLER(KROINavigContainer);
KRO_DECLARE_HANDLER(KROIUIActivate);
KRO_DECLARE_HANDLER(KROInPlaceSite);

// Bases of the data extensions that serve these interfaces.
class KRO_APPFRAME_EXPORT KROExtensionAdapter : public KROExtension {
  KRO_DECLARE_CLASS(KROExtensionAdapter)
 public:
  KROExtensionAdapter();

 protected:
  ~KROExtensionAdapter() override;
};

class KRO_APPFRAME_EXPORT KRONodeExtension : public KROExtension {
  KRO_DECLARE_CLASS(KRONodeExtension)
 public:
  KRONodeExtension();

 protected:
  ~KRONodeExtension() override;
};

// Activation that leads to a workshop: makes the workshop current, starts its
// default command and makes the activated path the editor's UI-active object.
class KRO_APPFRAME_EXPORT KROExtIUIActivate : public KROExtension {
  KRO_DECLARE_CLASS(KROExtIUIActivate)
 public:
  KROExtIUIActivate();
  virtual void UIActivate(KROPathElement* path);
  virtual const char* GetWorkshop() const { return _workshop.c_str(); }
  virtual const char* GetDefaultCommand() const { return _defaultCommand.c_str(); }
  void SetWorkshop(const char* name) { _workshop = name ? name : ""; }
  void SetDefaultCommand(const char* headerId) { _defaultCommand = headerId ? headerId : ""; }

 protected:
  ~KROExtIUIActivate() override;

 private:
  std::string _workshop, _defaultCommand;
};

class KRO_APPFRAME_EXPORT KROExtInPlaceSite : public KROExtension {
  KRO_DECLARE_CLASS(KROExtInPlaceSite)
 public:
  KROExtInPlaceSite();
  virtual int CanInPlaceActivate() { return 0; }
  virtual int OnInPlaceActivate() { return 0; }
  virtual int OnInPlaceDeactivate() { return 0; }
  virtual int OnUIActivate() { return 0; }
  virtual int OnUIDeactivate() { return 0; }

 protected:
  ~KROExtInPlaceSite() override;
};

// Follows a selection set (the viewer's highlight), how deep to expand and
// how to dereference objects.
class KRO_APPFRAME_EXPORT KRONavigController {
 public:
  void SetDereferencing(int mode) { _dereferencing = mode; }
  int GetDereferencing() const { return _dereferencing; }
  void SetDepth(int depth) { _depth = depth; }  // -1: every level
  int GetDepth() const { return _depth; }
  void AttachTo(KROSO* set) { _set = set; }
  KROSO* GetAttachedSet() const { return _set; }

 private:
  int _dereferencing = 1, _depth = 1;
  KROSO* _set = nullptr;
};

class KRONavigViewer;

// The graph behind a navigation viewer: its roots and their tree.
class KRO_APPFRAME_EXPORT KROGraphView {
 public:
  explicit KROGraphView(KRONavigViewer* viewer) : _viewer(viewer) {}
  ~KROGraphView();
  // The navigation container of the graph for a style, answered as the
  // interface named (one reference for the caller), or null.
  KROBaseUnknown* GraphViewsBindInterface(const char* style, const char* interfaceName);
  void AddRoot(KROBaseUnknown* object);
  // Rebuilds the tree: texts from KROINavigateObject, children to the
  // controller's depth, then KROINavigModify of each node's kind.
  void Refresh();
  int GetNbRoots() const { return static_cast<int>(_roots.size()); }
  KRONavigInstance* GetRoot(int position) const;  // from 1
  void SetAssociatedViewer(KRONavigViewer* viewer) { _associated = viewer; }
  KRONavigViewer* GetAssociatedViewer() const { return _associated; }

 private:
  void Expand(KRONavigInstance* node, int level);
  KRONavigViewer* _viewer;
  KRONavigViewer* _associated = nullptr;
  KROListValKROBaseUnknown_var _objects;
  std::vector<std::unique_ptr<KRONavigInstance>> _roots;
  KROBaseUnknown* _container = nullptr;
};

// A viewer of navigation trees.
class KRO_APPFRAME_EXPORT KRONavigViewer : public KRODialog {
  KRO_DECLARE_CLASS(KRONavigViewer)
 public:
  KRONavigViewer(KRODialog* parent, const char* name, const char* navigationStyle, int style, int width,
                 int height, void* viewpoint = nullptr);
  KRONavigController* GetNavigController() { return &_controller; }
  KROGraphView* GetGraph() { return _graph.get(); }
  const char* GetNavigationStyle() const { return _navStyle.c_str(); }
  void SetBackgroundColor(float r, float g, float b) {
    _background[0] = r;
    _background[1] = g;
    _background[2] = b;
  }
  const float* GetBackgroundColor() const { return _background; }
  int GetWidth() const { return _width; }
  int GetHeight() const { return _height; }
  void SetSelectable(int on) { _selectable = on; }
  int IsSelectable() const { return _selectable; }

 protected:
  ~KRONavigViewer() override;

 private:
  std::string _navStyle;
  int _width, _height, _selectable = 0;
  float _background[3] = {0, 0, 0};
  KRONavigController _controller;
  std::unique_ptr<KROGraphView> _graph;
};

// A window of the frame on an editor, with a frame for its viewer.
class KRO_APPFRAME_EXPORT KROFrmWindow : public KRODialog {
  KRO_DECLARE_CLASS(KROFrmWindow)
 public:
  KROFrmWindow(const char* name, KROFrmEditor* editor);
  virtual KROFrmWindow* DuplicateWindow() { return nullptr; }
  KRODialog* GetViewerFrame() const { return _viewerFrame; }
  void SetViewer(KRODialog* viewer) { _viewer = viewer; }
  KRODialog* GetViewer() const { return _viewer; }
  void SetBaseName(const char* name) { _baseName = name ? name : ""; }
  const char* GetBaseName() const { return _baseName.c_str(); }
  KROFrmEditor* GetEditor() const { return _editor; }

 protected:
  ~KROFrmWindow() override;

 private:
  KROFrmEditor* _editor;
  KRODialog* _viewerFrame;
  KRODialog* _viewer = nullptr;
  std::string _baseName;
};

#endif
