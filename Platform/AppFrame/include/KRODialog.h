#ifndef KRODialog_h
#define KRODialog_h
#include <string>
#include <vector>
#include "KROCommand.h"

// Widget values of visibility, sensitivity and state bits.
enum { KROVisibilityShow = 2, KROVisibilityHide = 4 };
enum { KROSensitivityOn = 8, KROSensitivityOff = 16 };
enum { KROStateSet = 0x40000, KROStateClear = 0x80000 };

// A widget: a named node of a widget tree under its parent, with a style
// word, visibility (hidden until shown), sensitivity (on by default), state
// bits and the attachments of its children. A widget made under a parent
// belongs to it (the parent holds the creation reference) and dies with it.
class KRO_APPFRAME_EXPORT KRODialog : public KROCommand {
  KRO_DECLARE_CLASS(KRODialog)
 public:
  KRODialog(KRODialog* parent, const char* name, int style = 0);
  KRODialog* GetParent() const { return _parent; }
  int GetStyle() const { return _style; }
  int GetChildCount() const { return static_cast<int>(_children.size()); }
  KRODialog* GetChild(int position) const;  // from 1
  // The first widget of the name below this one (depth first), or null.
  KRODialog* FindChild(const char* name) const;

  void SetVisibility(int visibility);  // KROVisibilityShow or KROVisibilityHide
  int GetVisibility() const { return _visibility; }
  int IsVisible() const { return _visibility == KROVisibilityShow; }
  void SetSensitivity(int sensitivity);  // KROSensitivityOn or KROSensitivityOff
  int GetSensitivity() const { return _sensitivity; }
  void SetState(int mode);  // KROStateSet or KROStateClear
  int GetState() const { return _state; }
  // Attaches a child to the four sides of this widget.
  void Attach4Sides(KRODialog* child);
  int IsAttached4Sides(const KRODialog* child) const;
  // Takes a child out of the tree and releases it (the frame's delayed destruction).
  void RemoveChild(KRODialog* child);
  // Name of the resource file of the texts, at a level of the class chain.
  virtual std::string GetResourceFilename(int level) const;

 protected:
  ~KRODialog() override;

 private:
  KRODialog* _parent;
  int _style;
  int _visibility, _sensitivity, _state;
  std::vector<KRODialog*> _children;
  std::vector<const KRODialog*> _attached;
};

// A panel: notifies OK, Apply, Cancel and window close (posted by tests
// through Notify).
class KRO_APPFRAME_EXPORT KRODlgDialog : public KRODialog {
  KRO_DECLARE_CLASS(KRODlgDialog)
 public:
  KRODlgDialog(KRODialog* parent, const char* name, int style = 0);
  KRONotification* GetDiaOKNotification() const;
  KRONotification* GetDiaAPPLYNotification() const;
  KRONotification* GetDiaCANCELNotification() const;
  KRONotification* GetWindCloseNotification() const;
  // The user's action on the panel: sends the notification from the panel.
  void Notify(KRONotification* notification) { SendNotification(this, notification); }
  std::string GetResourceFilename(int level) const override;
  // The sensitivity of the OK and Apply buttons (KROSensitivityOn at first).
  void SetOKSensitivity(int sensitivity) { _okSensitivity = sensitivity; }
  int GetOKSensitivity() const { return _okSensitivity; }
  void SetApplySensitivity(int sensitivity) { _applySensitivity = sensitivity; }
  int GetApplySensitivity() const { return _applySensitivity; }

 protected:
  ~KRODlgDialog() override = default;

 private:
  int _okSensitivity = KROSensitivityOn, _applySensitivity = KROSensitivityOn;
};

// The frame's panels (children of the main window).
class KRO_APPFRAME_EXPORT KROFrmDialog : public KRODlgDialog {
  KRO_DECLARE_CLASS(KROFrmDialog)
 public:
  KROFrmDialog(KRODialog* parent, const char* name, int style = 0) : KRODlgDialog(parent, name, style) {}

 protected:
  ~KROFrmDialog() override = default;
};

// A frame grouping widgets.
class KRO_APPFRAME_EXPORT KRODlgFrame : public KRODialog {
  KRO_DECLARE_CLASS(KRODlgFrame)
 public:
  KRODlgFrame(KRODialog* parent, const char* name, int style = 0) : KRODialog(parent, name, style) {}

 protected:
  ~KRODlgFrame() override = default;
};

// A one-line text editor; it starts empty. UserSetText stands for the user's
// typing: it sets the text and sends the modification notification.
class KRO_APPFRAME_EXPORT KRODlgEditor : public KRODialog {
  KRO_DECLARE_CLASS(KRODlgEditor)
 public:
  KRODlgEditor(KRODialog* parent, const char* name, int style = 0) : KRODialog(parent, name, style) {}
  void SetText(const char* text) { _text = text ? text : ""; }
  const char* GetText() const { return _text.c_str(); }
  void SetVisibleTextWidth(int characters) { _width = characters; }
  int GetVisibleTextWidth() const { return _width; }
  void UserSetText(const char* text);
  KRONotification* GetEditModifyNotification() const;

 protected:
  ~KRODlgEditor() override = default;

 private:
  std::string _text;
  int _width = 0;
};

#endif
