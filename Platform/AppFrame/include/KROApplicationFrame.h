#ifndef KROApplicationFrame_h
#define KROApplicationFrame_h
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "KROAppFrameExport.h"
#include "KROBaseUnknown.h"
#include "KROListVal.h"

class KROCmdWorkshop;
class KROCommand;
class KROCommandHeader;
class KRODialog;
class KROIWorkshop;
class KROPathElement;
class KROStateCommand;
class KRONotification;

// A selection set: paths, in the order they were added.
class KRO_APPFRAME_EXPORT KROSO {
 public:
  void AddElement(KROPathElement* path);
  void Empty() { _paths.RemoveAll(); }
  int GetSize() const { return _paths.Size(); }
  KROPathElement* GetElement(int position) const;  // from 1; no reference for the caller

 private:
  KROListValKROBaseUnknown_var _paths;
};
typedef KROSO KROCSO;
typedef KROSO KROHSO;
typedef KROSO KROPSO;

// The hide/show state of an editor's viewer: whether it shows the show space
// (what is shown) or the no-show space (what is hidden).
class KRO_APPFRAME_EXPORT KROIHideShow : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIHideShow)
 public:
  // 1 while the viewer shows the show space, 0 in the no-show space.
  virtual int IsInShowSpace() = 0;
  // Switches the viewer to the show space (1) or the no-show space (0), as
  // the user does: the window's callbacks follow the switch.
  virtual void SwapSpace(int show) = 0;
};
KRO_DECLARE_HANDLER(KROIHideShow);

// The editor of the current document: its document, its current, highlighted
// and preselected sets, and the object that is UI-active.
class KRO_APPFRAME_EXPORT KROFrmEditor {
 public:
  // The frame's current editor (KROApplicationFrame::GetEditor).
  static KROFrmEditor* GetCurrentEditor();
  KROFrmEditor();
  KROFrmEditor(const KROFrmEditor&) = default;
  KROFrmEditor& operator=(const KROFrmEditor&) = default;
  virtual ~KROFrmEditor();
  // Makes this editor the frame's current one, deactivating the current
  // editor first when it is another one.
  virtual void Activate();
  // Leaves the frame with no current editor of its own choosing: the
  // frame's own editor becomes current again (when this one was current).
  virtual void Deactivate();
  // The editor as a component, to ask its interfaces of (borrowed): it
  // answers KROIHideShow for its viewer, the current window of the layout.
  // An editor made without a viewer (`SetViewerless`) answers nothing.
  KROBaseUnknown* GetComponent() const { return _component.get(); }
  void SetViewerless();
  KROBaseUnknown* GetDocument() const { return _document.get(); }
  void SetDocument(KROBaseUnknown* document) { _document = KROBaseUnknown_var(document); }
  KROCSO* GetCSO() { return &_cso; }
  KROHSO* GetHSO() { return &_hso; }
  KROPSO* GetPSO() { return &_pso; }
  void SetUIActiveObject(KROPathElement* path);
  KROPathElement* GetUIActiveObject() const;  // no reference for the caller
  // The command that takes picks in the editor's windows (borrowed; null
  // for none): the windows the editor makes attach their documents with it.
  void SetCommandSelector(KROCommand* selector) { _selector = selector; }
  KROCommand* GetCommandSelector() const { return _selector; }

 private:
  KROBaseUnknown_var _document;
  KROCommand* _selector = nullptr;
  KROCSO _cso;
  KROHSO _hso;
  KROPSO _pso;
  KROBaseUnknown_var _uiActive;
  KROBaseUnknown_var _component;
};

// The application frame, one per process: its main window (the parent of
// panels), its command headers, its workshops, the running command and the
// current editor. It is a component of late type "AppShell", so workshop
// factories are data extensions of it.
//
// Tests stand for the user: StartCommand (a header's starter), PostPick,
// notifications sent by widgets, CancelCurrentCommand, and
// ProcessDelayedDestructions for the releases the frame does after an event.
class KRO_APPFRAME_EXPORT KROApplicationFrame : public KROBaseUnknown {
  KRO_DECLARE_CLASS(KROApplicationFrame)
 public:
  static KROApplicationFrame* GetFrame();
  // Back to a fresh frame: no headers, workshops, commands or panels.
  void Reset();

  KRODialog* GetMainWindow() const { return _mainWindow; }
  // Without a main window, commands build no graph (a frame with no user interface).
  void SetMainWindowAvailable(bool available);
  void SetBusyCursor(int on) { _busy = on; }
  int IsBusy() const { return _busy; }
  // The current editor: the one last made current, else the frame's own.
  KROFrmEditor* GetEditor() { return _currentEditor ? _currentEditor : &_editor; }
  // Makes `editor` current (borrowed: an editor leaving while current must
  // deactivate first); null gives the frame's own editor back.
  void SetCurrentEditor(KROFrmEditor* editor) { _currentEditor = editor == &_editor ? nullptr : editor; }
  KROFrmEditor* GetOwnEditor() { return &_editor; }

  // Headers (owned once made known; the latest of an identifier is the one found).
  void AddHeader(KROCommandHeader* header);
  KROCommandHeader* FindHeader(const char* id) const;

  // Workshops: the one of the name, loaded through the factory interface
  // "KROI<name>WorkshopFactory" of the frame (Support, then Create of
  // "KROIWorkshop"): its headers made, its access tree kept. Null when no
  // factory supports the name.
  KROCmdWorkshop* LoadWorkshop(const char* name);
  // Makes the named workshop current (loading it); answers false when unknown.
  bool SetCurrentWorkshop(const char* name);
  KROCmdWorkshop* GetCurrentWorkshop() const { return _currentWorkshop; }
  const char* GetCurrentWorkshopName() const { return _currentWorkshopName.c_str(); }

  // Starts the command of a header (the running one is cancelled first).
  // Answers the command, or null when the header is unknown or makes nothing.
  KROCommand* StartCommand(const char* headerId);
  KROCommand* GetCurrentCommand() const { return _current; }
  // Gives a pick to the running command; answers true when an agent took it.
  bool PostPick(KROPathElement* path);
  void CancelCurrentCommand();
  // Called by a state command that reached its end.
  void CommandEnded(KROCommand* command);
  // The agents of the running command waiting for this notification take it.
  bool DispatchToAgents(KROCommand* sender, KRONotification* notification);
  void RequestDelayedDestruction(KROCommand* command);
  void ProcessDelayedDestructions();

 protected:
  ~KROApplicationFrame() override;

 private:
  KROApplicationFrame();
  KRODialog* _mainWindow;
  int _busy;
  KROFrmEditor _editor;
  KROFrmEditor* _currentEditor = nullptr;
  std::vector<std::unique_ptr<KROCommandHeader>> _headers;
  struct Loaded {
    KROBaseUnknown_var workshop;
    std::unique_ptr<KROCmdWorkshop> tree;
  };
  std::map<std::string, Loaded> _workshops;
  KROCmdWorkshop* _currentWorkshop;
  std::string _currentWorkshopName;
  KROCommand* _current;  // holds the creation reference
  std::vector<KROCommand*> _delayed;
};

#endif
