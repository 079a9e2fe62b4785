// The tree of states: the window and its viewer, what each state tells the
// tree (texts, children), the pictures of state nodes, activation of a state
// and in-place requests.
#include <memory>

#include "KROCSPFrmWindow.h"
#include "KROICSPMetaState.h"
#include "KROIGraphNode.h"
#include "KROPathElement.h"
#include "KROTie.h"
#include "PhaseUITrace.h"
#include "PhaseWorkshopExport.h"

// ------------------------------------------------------------ window, viewer

KROCSPViewer::KROCSPViewer(KRODialog* parent, KROListValKROBaseUnknown_var* roots)
    : KRONavigViewer(parent, "StatesViewer", "ObjNavDefault", 0x40000, 500, 300, nullptr),
      _trace(phase_ui::OpenTrace("Trace -> Viewer Sequentiel")) {
  GetNavigController()->SetDereferencing(0);
  GetNavigController()->SetDepth(-1);
  SetBackgroundColor(173.0f, 173.0f, 173.0f);
  // The reference obtained here is given back by the Release after the loop. Without the container
  // interface the viewer stays without roots.
  KROBaseUnknown* bound = GetGraph()->GraphViewsBindInterface("ObjNavDefault", KROINavigContainer::MetaObject()->ClassName());
  if (!bound) return;
  KROINavigContainer* container = static_cast<KROINavigContainer*>(bound);
  // These lists count from 1, so the loop includes Size(): two roots are read at 1 and 2. A null
  // list adds no root.
  for (int i = 1; roots && i <= roots->Size(); ++i) container->AddRoot((*roots)[i].get());
  bound->Release();
}

KROCSPViewer::~KROCSPViewer() = default;

KROCSPFrmWindow::KROCSPFrmWindow(const KROUnicodeString& name, KROListValKROBaseUnknown_var* roots,
                                 KROFrmEditor* editor)
    : KROFrmWindow(name.ConvertToUTF8().c_str(), editor), _trace(phase_ui::OpenTrace("Trace concernant KROCSPFrmWindow")),
      _editor(editor), _roots(roots), _viewer(nullptr) {
  // The viewer is made first because the calls below link it to its graph, to the window and to
  // the frame that is its parent.
  _viewer = new KROCSPViewer(GetViewerFrame(), roots);
  _viewer->GetGraph()->SetAssociatedViewer(_viewer);
  SetViewer(_viewer);
  GetViewerFrame()->Attach4Sides(_viewer);
  _viewer->SetSelectable(1);
  // Ties the tree to the editor's own HSO, so this window and its duplicates share one set.
  // Without an editor the step is skipped.
  if (editor) _viewer->GetNavigController()->AttachTo(editor->GetHSO());
}

KROCSPFrmWindow::~KROCSPFrmWindow() = default;

// Builds a second window with a viewer of its own over the same list and editor. The list is read
// again here, so the copy starts from the roots it holds at this moment.
KROFrmWindow* KROCSPFrmWindow::DuplicateWindow() {
  KROCSPFrmWindow* w = new KROCSPFrmWindow("KROFrmWindowTag", _roots, _editor);
  // The copy is created under a fixed name, so the base name has to be carried over for both
  // windows to have the same one.
  w->SetBaseName(GetBaseName());
  return w;
}

// ------------------------------------------------------------- extensions

class KROINavigateObject_State : public KROExtensionAdapter {
  KRO_DECLARE_CLASS(KROINavigateObject_State)
 public:
  KROINavigateObject_State() : _trace(phase_ui::OpenTrace("KROINavigateObject_State")) {}
  static KROBaseUnknown* CreateItself() { return new KROINavigateObject_State; }
  // Returns a new list with one text, a space followed by the label, so a state labelled A1 reads
  // " A1" in the tree. An object without the state interface gives an empty list rather than null.
  virtual KROListValKROUnicodeString* GetIdentificators() {
    auto* texts = new KROListValKROUnicodeString;
    KROICSPState_var state(GetExtendedObject());
    if (!state.IsNull()) texts->Append(KROUnicodeString(" ") + state->GetLabel());
    return texts;
  }
  // Asks for children under the type "State", which takes in AndState, OrState and BasicState as
  // well. A leaf, or an object without the meta state interface, gets a new empty list, so the
  // caller has a list to own in either case.
  virtual KROListValKROBaseUnknown_var* GetChildren() {
    KROICSPMetaState_var meta(GetExtendedObject());
    if (!meta.IsNull() && meta->GetNumberOfStateChildren("State") != 0) return meta->GetListOfStateChild("State");
    return new KROListValKROBaseUnknown_var;
  }

 protected:
  ~KROINavigateObject_State() override = default;

 private:
  std::unique_ptr<KROTrace> _trace;
};
KRO_IMPLEMENT_CLASS_KIND(KROINavigateObject_State, KROExtensionAdapter, KROMetaKindExtension, "State", "PhaseModelUI")

class KROINavigModify_StateNode : public KRONodeExtension {
  KRO_DECLARE_CLASS(KROINavigModify_StateNode)
 public:
  KROINavigModify_StateNode() : _trace(phase_ui::OpenTrace("StateNode -> KROINavigModify")) {}
  static KROBaseUnknown* CreateItself() { return new KROINavigModify_StateNode; }
  // Joins two sides of a tree entry: the graph node that is drawn and the state it refers to. Both
  // must be present, or the node is left as it was.
  virtual void UpdateElem(KRONavigInstance* instance) {
    if (!instance) return;
    KROIGraphNode_var node(instance->GetNodeImpl());
    KROICSPState_var state(instance->GetReferenceObject());
    if (node.IsNull() || state.IsNull()) return;
    const KROUnicodeString type = state->GetType();
    // The number is set for whatever type the state has, the picture just for the three types
    // tested below. An OrState gets 60 and "Or_St"; a state of another type would get 60 and keep
    // its picture.
    node->SetNumber(60);
    if (type == "AndState")
      node->SetPictureName("And_St");
    else if (type == "OrState")
      node->SetPictureName("Or_St");
    else if (type == "BasicState")
      node->SetPictureName("State");
  }

 protected:
  ~KROINavigModify_StateNode() override = default;

 private:
  std::unique_ptr<KROTrace> _trace;
};
// The macro names a single node type; the initializer that follows adds the other two.
KRO_IMPLEMENT_CLASS_KIND(KROINavigModify_StateNode, KRONodeExtension, KROMetaKindExtension, "AndState_node",
                         "PhaseModelUI")
static const bool kro_node_late_types __attribute__((unused)) = [] {
  // Runs during static initialisation, before a tree can be built; the bool it returns exists only
  // to trigger it. The cast is needed because MetaObject() gives a const pointer and AddLateType
  // changes the object behind it.
  KROMetaClass* m = const_cast<KROMetaClass*>(KROINavigModify_StateNode::MetaObject());
  m->AddLateType("OrState_node");
  m->AddLateType("BasicState_node");
  return true;
}();

// Binds the activation of a state to the workshop WSSTATE. The constructor stores the workshop and
// the default command in the base class, whose UIActivate then uses them to switch the frame.
class KROIUIActivate_State : public KROExtIUIActivate {
  KRO_DECLARE_CLASS(KROIUIActivate_State)
 public:
  KROIUIActivate_State() : _trace(phase_ui::OpenTrace("Trace concernant KROIUIActivate_State")) {
    SetWorkshop("WSSTATE");
    SetDefaultCommand("SelectHeader");
  }
  static KROBaseUnknown* CreateItself() { return new KROIUIActivate_State; }
  void UIActivate(KROPathElement* path) override {
    // The base class goes first because it is what changes the editor's active object. The
    // comparison after it only decides whether a trace line is written.
    KROExtIUIActivate::UIActivate(path);
    KROPathElement* active = KROFrmEditor::GetCurrentEditor()->GetUIActiveObject();
    if (path && active && path->IsEqual(*active)) phase_ui::Line(_trace.get(), "-- >Un state est UIActif");
  }

 protected:
  ~KROIUIActivate_State() override = default;

 private:
  std::unique_ptr<KROTrace> _trace;
};
KRO_IMPLEMENT_CLASS_KIND(KROIUIActivate_State, KROExtIUIActivate, KROMetaKindExtension, "State", "PhaseModelUI")

class KROInPlaceSite_State : public KROExtInPlaceSite {
  KRO_DECLARE_CLASS(KROInPlaceSite_State)
 public:
  KROInPlaceSite_State() : _trace(phase_ui::OpenTrace("Trace concernant KROInPlaceSite_State")) {}
  static KROBaseUnknown* CreateItself() { return new KROInPlaceSite_State; }
  int CanInPlaceActivate() override { return Accept("KROInPlaceSite_State::CanInPlaceActivate"); }
  int OnInPlaceActivate() override { return Accept("KROInPlaceSite_State::OnInPlaceActivate"); }
  int OnInPlaceDeactivate() override { return Accept("KROInPlaceSite_State::OnInPlaceDeactivate"); }
  int OnUIActivate() override { return Accept("KROInPlaceSite_State::OnUIActivate"); }
  int OnUIDeactivate() override { return Accept("KROInPlaceSite_State::OnUIDeactivate"); }

 protected:
  ~KROInPlaceSite_State() override = default;

 private:
  // Common answer to the five in-place requests: it traces the caller's name and returns 1, so a
  // state refuses none of them.
  int Accept(const char* name) {
    phase_ui::Line(_trace.get(), name);
    return 1;
  }
  std::unique_ptr<KROTrace> _trace;
};
KRO_IMPLEMENT_CLASS_KIND(KROInPlaceSite_State, KROExtInPlaceSite, KROMetaKindExtension, "State", "PhaseModelUI")

// ------------------------------------------------------------------- adapters

namespace {

// Offers the interface to callers and passes each call unchanged to the extension in _ext, which
// does the work. The three ties after it are built the same way for their own interfaces.
class NavigateTie : public KROExtTie<KROINavigateObject, KROINavigateObject_State> {
 public:
  explicit NavigateTie(KROBaseUnknown* o) : KROExtTie<KROINavigateObject, KROINavigateObject_State>(o) {}
  KROListValKROUnicodeString* GetIdentificators() override { return _ext->GetIdentificators(); }
  KROListValKROBaseUnknown_var* GetChildren() override { return _ext->GetChildren(); }
};

// Serves graph nodes, not states: the object it is made for is of one of the three "_node" types
// registered below.
class ModifyTie : public KROExtTie<KROINavigModify, KROINavigModify_StateNode> {
 public:
  explicit ModifyTie(KROBaseUnknown* o) : KROExtTie<KROINavigModify, KROINavigModify_StateNode>(o) {}
  void UpdateElem(KRONavigInstance* i) override { _ext->UpdateElem(i); }
};

class ActivateTie : public KROExtTie<KROIUIActivate, KROIUIActivate_State> {
 public:
  explicit ActivateTie(KROBaseUnknown* o) : KROExtTie<KROIUIActivate, KROIUIActivate_State>(o) {}
  void UIActivate(KROPathElement* p) override { _ext->UIActivate(p); }
};

class InPlaceTie : public KROExtTie<KROInPlaceSite, KROInPlaceSite_State> {
 public:
  explicit InPlaceTie(KROBaseUnknown* o) : KROExtTie<KROInPlaceSite, KROInPlaceSite_State>(o) {}
  int CanInPlaceActivate() override { return _ext->CanInPlaceActivate(); }
  int OnInPlaceActivate() override { return _ext->OnInPlaceActivate(); }
  int OnUIActivate() override { return _ext->OnUIActivate(); }
  int OnInPlaceDeactivate() override { return _ext->OnInPlaceDeactivate(); }
  int OnUIDeactivate() override { return _ext->OnUIDeactivate(); }
};

}  // namespace

// The result is typed only as KROBaseUnknown*, so the tie chosen here must be the one for the
// interface named in the dictionary entry that uses this function. The same holds for the three
// functions below.
KRO_PHASEWORKSHOP_EXPORT KROBaseUnknown* CreateTIEKROINavigateObjectKROINavigateObject_State(KROBaseUnknown* o) {
  return KROMakeTie<NavigateTie>(o);
}
KRO_PHASEWORKSHOP_EXPORT KROBaseUnknown* CreateTIEKROINavigModifyKROINavigModify_StateNode(KROBaseUnknown* o) {
  return KROMakeTie<ModifyTie>(o);
}
KRO_PHASEWORKSHOP_EXPORT KROBaseUnknown* CreateTIEKROIUIActivateKROIUIActivate_State(KROBaseUnknown* o) {
  return KROMakeTie<ActivateTie>(o);
}
KRO_PHASEWORKSHOP_EXPORT KROBaseUnknown* CreateTIEKROInPlaceSiteKROInPlaceSite_State(KROBaseUnknown* o) {
  return KROMakeTie<InPlaceTie>(o);
}

// Each entry links a type and an interface to the function that makes the tie. Entries for "State"
// also serve the derived types, which is why AndState and the others need none of their own.
static KROFillLateTypeDictionary kro_nav("State", KROINavigateObject::MetaObject(),
                                         &CreateTIEKROINavigateObjectKROINavigateObject_State);
// Three node types share one function, as UpdateElem tells them apart by the state's type. A
// further kind needs an entry here, a late type on the extension and a picture in UpdateElem.
static KROFillLateTypeDictionary kro_mod_and("AndState_node", KROINavigModify::MetaObject(),
                                             &CreateTIEKROINavigModifyKROINavigModify_StateNode);
static KROFillLateTypeDictionary kro_mod_or("OrState_node", KROINavigModify::MetaObject(),
                                            &CreateTIEKROINavigModifyKROINavigModify_StateNode);
static KROFillLateTypeDictionary kro_mod_basic("BasicState_node", KROINavigModify::MetaObject(),
                                               &CreateTIEKROINavigModifyKROINavigModify_StateNode);
static KROFillLateTypeDictionary kro_act("State", KROIUIActivate::MetaObject(),
                                         &CreateTIEKROIUIActivateKROIUIActivate_State);
static KROFillLateTypeDictionary kro_inplace("State", KROInPlaceSite::MetaObject(),
                                             &CreateTIEKROInPlaceSiteKROInPlaceSite_State);
