/*
 * Builds the tree of dialogs and supplies the notifications they send. A parent owns its children
 * through the reference each was created with, and gives it up in RemoveChild or on its own
 * destruction. As the parent is also the father in the command chain, notifications from a widget
 * climb the same tree. Visibility, sensitivity and state are plain stored values here.
 */
#include "KRODialog.h"

#include <algorithm>
#include <cstring>

KRO_IMPLEMENT_CLASS(KRODialog, KROCommand, "WidgetKit")
KRO_IMPLEMENT_CLASS(KRODlgDialog, KRODialog, "WidgetKit")
KRO_IMPLEMENT_CLASS(KROFrmDialog, KRODlgDialog, "WidgetKit")
KRO_IMPLEMENT_CLASS(KRODlgFrame, KRODialog, "WidgetKit")
KRO_IMPLEMENT_CLASS(KRODlgEditor, KRODialog, "WidgetKit")

namespace {
// Every dialog gets the same object for a given name, and these objects are never released. A name
// outside the five gives null.
KRONotification* Named(const char* name) {
  // One notification object per name for the process.
  static KRONotification* ok = new KRONotification("KRODiaOKNotification");
  static KRONotification* apply = new KRONotification("KRODiaAPPLYNotification");
  static KRONotification* cancel = new KRONotification("KRODiaCANCELNotification");
  static KRONotification* close = new KRONotification("KROWindCloseNotification");
  static KRONotification* modify = new KRONotification("KROEditModifyNotification");
  for (KRONotification* n : {ok, apply, cancel, close, modify})
    if (std::strcmp(n->GetName(), name) == 0) return n;
  return nullptr;
}
}  // namespace

KRODialog::KRODialog(KRODialog* parent, const char* name, int style)
    : KROCommand(parent, name), _parent(parent), _style(style), _visibility(KROVisibilityHide),
      _sensitivity(KROSensitivityOn), _state(KROStateClear) {
  if (_parent) _parent->_children.push_back(this);  // the parent takes the creation reference
}

KRODialog::~KRODialog() {
  std::vector<KRODialog*> children;
  // The list is emptied first, so releasing a child can't disturb the loop.
  children.swap(_children);
  for (KRODialog* c : children) {
    // A child that someone else still references outlives this dialog; without these two resets it
    // would point to a destroyed parent and send its notifications there.
    c->_parent = nullptr;
    c->SetFather(nullptr);
    c->Release();
  }
}

KRODialog* KRODialog::GetChild(int position) const {
  return position >= 1 && position <= GetChildCount() ? _children[static_cast<size_t>(position - 1)] : nullptr;
}

// Searches depth first: a match anywhere below the first child wins over a direct child that comes
// later.
KRODialog* KRODialog::FindChild(const char* name) const {
  if (!name) return nullptr;
  for (KRODialog* c : _children) {
    if (std::strcmp(c->GetName(), name) == 0) return c;
    if (KRODialog* d = c->FindChild(name)) return d;
  }
  return nullptr;
}

void KRODialog::SetVisibility(int v) {
  // Other values are ignored and the previous one stays; the two setters below do the same.
  if (v == KROVisibilityShow || v == KROVisibilityHide) _visibility = v;
}
void KRODialog::SetSensitivity(int s) {
  if (s == KROSensitivityOn || s == KROSensitivityOff) _sensitivity = s;
}
void KRODialog::SetState(int mode) {
  if (mode == KROStateSet || mode == KROStateClear) _state = mode;
}

void KRODialog::Attach4Sides(KRODialog* child) {
  // Only direct children are accepted, which lets RemoveChild clear the attachment along with the
  // child.
  if (child && child->_parent == this) _attached.push_back(child);
}
int KRODialog::IsAttached4Sides(const KRODialog* child) const {
  return std::find(_attached.begin(), _attached.end(), child) != _attached.end() ? 1 : 0;
}

void KRODialog::RemoveChild(KRODialog* child) {
  auto it = std::find(_children.begin(), _children.end(), child);
  if (it == _children.end()) return;
  _children.erase(it);
  _attached.erase(std::remove(_attached.begin(), _attached.end(), child), _attached.end());
  child->_parent = nullptr;
  child->SetFather(nullptr);
  // Comes last because it may destroy the child, which must by then be out of both lists.
  child->Release();
}

std::string KRODialog::GetResourceFilename(int level) const { return level == 0 ? "KRODialog" : ""; }

KRODlgDialog::KRODlgDialog(KRODialog* parent, const char* name, int style) : KRODialog(parent, name, style) {}
KRONotification* KRODlgDialog::GetDiaOKNotification() const { return Named("KRODiaOKNotification"); }
KRONotification* KRODlgDialog::GetDiaAPPLYNotification() const { return Named("KRODiaAPPLYNotification"); }
KRONotification* KRODlgDialog::GetDiaCANCELNotification() const { return Named("KRODiaCANCELNotification"); }
KRONotification* KRODlgDialog::GetWindCloseNotification() const { return Named("KROWindCloseNotification"); }
// Each class answers level 0 with its own name and passes the rest up, one level less. Here 0
// gives KRODlgDialog, 1 gives KRODialog, and 2 an empty string.
std::string KRODlgDialog::GetResourceFilename(int level) const {
  return level == 0 ? "KRODlgDialog" : KRODialog::GetResourceFilename(level - 1);
}

KRONotification* KRODlgEditor::GetEditModifyNotification() const { return Named("KROEditModifyNotification"); }
// The text is set before the notification goes out, so call-backs find the new text in place.
void KRODlgEditor::UserSetText(const char* text) {
  SetText(text);
  SendNotification(this, GetEditModifyNotification());
}
