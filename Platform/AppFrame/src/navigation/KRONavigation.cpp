/*
 * Builds a tree of navigation nodes from a list of root objects, and connects navigation with the
 * application frame. Roots arrive through AddRoot, directly or by way of the graph's container,
 * and each arrival rebuilds the tree. Expand asks an object for its labels and children through
 * KROINavigateObject, descends into the children, and finally lets the node's own kind adjust the
 * display. Because Refresh replaces the nodes, a node pointer should not be kept across it.
 */
#include "KRONavigation.h"

#include "KROApplicationFrame.h"
#include "KROPathElement.h"

KRO_IMPLEMENT_INTERFACE(KROINavigateObject, KROBaseUnknown, "GraphViews")
KRO_IMPLEMENT_INTERFACE(KROINavigModify, KROBaseUnknown, "GraphViews")
KRO_IMPLEMENT_INTERFACE(KROINavigContainer, KROBaseUnknown, "GraphViews")
KRO_IMPLEMENT_INTERFACE(KROIUIActivate, KROBaseUnknown, "AppShell")
KRO_IMPLEMENT_INTERFACE(KROInPlaceSite, KROBaseUnknown, "AppShell")
KRO_IMPLEMENT_CLASS_KIND(KROExtensionAdapter, KROExtension, KROMetaKindExtension, "KRONull", "GraphViews")
KRO_IMPLEMENT_CLASS_KIND(KRONodeExtension, KROExtension, KROMetaKindExtension, "KRONull", "GraphViews")
KRO_IMPLEMENT_CLASS_KIND(KROExtIUIActivate, KROExtension, KROMetaKindExtension, "KRONull", "AppShell")
KRO_IMPLEMENT_CLASS_KIND(KROExtInPlaceSite, KROExtension, KROMetaKindExtension, "KRONull", "AppShell")
KRO_IMPLEMENT_CLASS(KRONavigViewer, KRODialog, "GraphViews")
KRO_IMPLEMENT_CLASS(KROFrmWindow, KRODialog, "AppShellViews")

KROExtensionAdapter::KROExtensionAdapter() = default;
KROExtensionAdapter::~KROExtensionAdapter() = default;
KRONodeExtension::KRONodeExtension() = default;
KRONodeExtension::~KRONodeExtension() = default;
KROExtInPlaceSite::KROExtInPlaceSite() = default;
KROExtInPlaceSite::~KROExtInPlaceSite() = default;
KROExtIUIActivate::KROExtIUIActivate() = default;
KROExtIUIActivate::~KROExtIUIActivate() = default;

void KROExtIUIActivate::UIActivate(KROPathElement* path) {
  KROApplicationFrame* frame = KROApplicationFrame::GetFrame();
  // The default command starts only if its workshop could be made current and its name is not
  // empty. The object below becomes UI-active in either case.
  if (frame->SetCurrentWorkshop(GetWorkshop()) && *GetDefaultCommand()) frame->StartCommand(GetDefaultCommand());
  frame->GetEditor()->SetUIActiveObject(path);
}

// ---------------------------------------------------------------- the graph

namespace {
// The navigation container of a graph: roots handed to it join the graph.
class NavigContainer : public KROINavigContainer {
 public:
  explicit NavigContainer(KROGraphView* graph) : _graph(graph) {}
  const KROMetaClass* GetMetaObject() const override { return KROINavigContainer::MetaObject(); }
  void AddRoot(KROBaseUnknown* object) override {
    if (_graph) _graph->AddRoot(object);
  }
  // Others may still hold the container when the graph goes; after this call AddRoot does nothing
  // instead of reaching a destroyed graph.
  void Detach() { _graph = nullptr; }

 private:
  KROGraphView* _graph;
};

const int kMaxDepth = 256;  // a tree deeper than this is taken as a loop
}  // namespace

KROGraphView::~KROGraphView() {
  if (_container) {
    // Detaching comes first because the release may not be the last one.
    static_cast<NavigContainer*>(_container)->Detach();
    _container->Release();
  }
}

KROBaseUnknown* KROGraphView::GraphViewsBindInterface(const char*, const char* interfaceName) {
  // Made on first demand and kept for the graph's lifetime. The query below adds a reference to
  // what it returns, which the caller has to release.
  if (!_container) _container = new NavigContainer(this);
  void* out = nullptr;
  if (!interfaceName || _container->QueryInterface(interfaceName, &out) < 0) return nullptr;
  return static_cast<KROBaseUnknown*>(out);
}

void KROGraphView::AddRoot(KROBaseUnknown* object) {
  if (!object) return;
  // Nothing checks for duplicates: an object added twice appears as two roots.
  _objects.Append(KROBaseUnknown_var(object));
  Refresh();
}

KRONavigInstance* KROGraphView::GetRoot(int position) const {
  // Positions count from 1 while the vector counts from 0; a position out of range gives null.
  return position >= 1 && position <= GetNbRoots() ? _roots[static_cast<size_t>(position - 1)].get() : nullptr;
}

void KROGraphView::Refresh() {
  _roots.clear();
  for (int i = 1; i <= _objects.Size(); ++i) {
    KROBaseUnknown* o = _objects[i].get();
    _roots.emplace_back(new KRONavigInstance(o, KRONodeLateTypeOf(o).c_str()));
    Expand(_roots.back().get(), 1);
  }
}

// Fills one node and, by recursion, all below it; roots are at level 1. An object that does not
// answer KROINavigateObject stays a leaf without labels from here, but its node can still adjust
// its display.
void KROGraphView::Expand(KRONavigInstance* node, int level) {
  KROBaseUnknown* o = node->GetReferenceObject();
  void* out = nullptr;
  if (o && o->QueryInterface(KROINavigateObject::ClassId(), &out) >= 0 && out) {
    KROINavigateObject* nav = static_cast<KROINavigateObject*>(static_cast<KROBaseUnknown*>(out));
    KROListValKROUnicodeString* texts = nav->GetIdentificators();
    if (texts) node->SetIdentificators(*texts);
    // The label list belongs to the caller, like the list of children below; deleting a null
    // pointer has no effect.
    delete texts;
    const int depth = _viewer ? _viewer->GetNavigController()->GetDepth() : -1;
    // A negative depth means no limit from the viewer. With depth 2, roots at level 1 get their
    // children, while those at level 2 are not expanded; depths 0 and 1 both show the roots alone.
    if ((depth < 0 || level < depth) && level < kMaxDepth) {
      KROListValKROBaseUnknown_var* children = nav->GetChildren();
      for (int i = 1; children && i <= children->Size(); ++i) {
        KROBaseUnknown* c = (*children)[i].get();
        Expand(node->AddChild(c, KRONodeLateTypeOf(c).c_str()), level + 1);
      }
      delete children;
    }
    nav->Release();
  }
  // The node's kind may change its display.
  void* modify = nullptr;
  // The node's implementation is asked here, not the model object. This comes after the recursion,
  // so UpdateElem finds the children already in place.
  if (node->GetNodeImpl()->QueryInterface(KROINavigModify::ClassId(), &modify) >= 0 && modify) {
    KROINavigModify* m = static_cast<KROINavigModify*>(static_cast<KROBaseUnknown*>(modify));
    m->UpdateElem(node);
    m->Release();
  }
}

// --------------------------------------------------------------- the viewer

KRONavigViewer::KRONavigViewer(KRODialog* parent, const char* name, const char* navigationStyle, int style, int width,
                               int height, void*)
    : KRODialog(parent, name, style), _navStyle(navigationStyle ? navigationStyle : ""), _width(width),
      _height(height), _graph(new KROGraphView(this)) {}

KRONavigViewer::~KRONavigViewer() = default;

// --------------------------------------------------------------- the window

KROFrmWindow::KROFrmWindow(const char* name, KROFrmEditor* editor)
    : KRODialog(KROApplicationFrame::GetFrame()->GetMainWindow(), name, 0), _editor(editor), _viewerFrame(nullptr),
      _baseName(name ? name : "") {
  // The frame joins this window's children, and the tree holds its creation reference, so the
  // member merely points to it.
  _viewerFrame = new KRODlgFrame(this, "ViewerFrame", 0);
}

KROFrmWindow::~KROFrmWindow() = default;
